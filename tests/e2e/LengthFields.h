// Every length field of the program walked by one table: a value typed finer
// than the field shows, one typed at the shown precision, and the value left
// unchanged and passed with Enter several times; each edit ended as the
// field allows, saved, the window closed and opened again. What the field
// showed once its edit ended is what it shows after reopening, and a value
// left unchanged never changes; in German with millimetres and in English
// with inches.
//
// A window family adds its fields as rows, each from its own file:
// OrderLengthFields() (length_fields_order.cpp: the parts list, the order
// settings and the margin control) and the material window, configuration
// dialog and export window (length_fields_app.cpp). A row drives its window
// only through the walk it is handed.
#pragma once

#include "Walk.h"

#include "controls/MmInch.h"

#include <functional>
#include <string>
#include <vector>

namespace velto::testing {

// How the user ends an edit of the field.
enum class TLengthEnd {
    Enter, // Enter (a grid moves on to its next cell)
    Leave, // left without Enter: Tab, or a tap on another cell or field
    Save,  // not ended at all: the window is saved straight away
};

// One value typed into the field and how its edit ends. Shown: what the
// field shows once the edit ended (for Save: after the save), and what it
// shows again after the window was closed and opened again.
struct TLengthCase {
    std::string Typed;
    TLengthEnd End = TLengthEnd::Enter;
    std::string Shown;
};

class TLengthWalk;

// A length field of a window. Every step acts as the user does (taps, keys,
// the menus and buttons of the window) on the running program.
struct TLengthField {
    std::string Name; // the window and the field, for the test's messages
    // The cases in millimetres (German) and in inches (English).
    std::vector<TLengthCase> CasesMM, CasesInch;
    // Prepares the program folder before the window opens (a file the row
    // needs); may be empty. The folder's shipped data is fresh each time.
    std::function<void(TLengthWalk&)> Prepare;
    // Opens the window and brings the field into view (its page, its panel).
    std::function<void(TLengthWalk&)> Open;
    // Puts the cursor or the focus on the field, as a tap does.
    std::function<void(TLengthWalk&)> Focus;
    // Ends the edit of the focused field (typed into or not) as End says;
    // TLengthEnd::Save leaves it as it is.
    std::function<void(TLengthWalk&, TLengthEnd)> End;
    // What the field shows now.
    std::function<std::string(TLengthWalk&)> Shown;
    // Saves what the window holds, as the window's save command does.
    std::function<void(TLengthWalk&)> Save;
    // Closes the window (nothing more is saved).
    std::function<void(TLengthWalk&)> Close;
};

// A row of a millimetre/inch edit: tapped, its edit ended with Enter or
// left with Tab (which drops what was typed); it shows the text typed while
// it has the focus, otherwise its value.
TLengthField NumberEdit(std::string Name, std::function<void(TLengthWalk&)> Open,
                        std::function<TMmInch*(TLengthWalk&)> Field, std::function<void(TLengthWalk&)> Save,
                        std::function<void(TLengthWalk&)> Close, std::vector<TLengthCase> MM,
                        std::vector<TLengthCase> Inch);

// The rows of each window family.
std::vector<TLengthField> OrderLengthFields();
std::vector<TLengthField> MaterialLengthFields();
std::vector<TLengthField> KonfigLengthFields();
std::vector<TLengthField> ExportLengthFields();

// The walk the rows drive: the running program with the steps of Walk open
// to them.
class TLengthWalk : public Walk {
public:
    using Walk::Click;
    using Walk::Menu;
    using Walk::OpenOrder;
    using Walk::SaveOrderAs;
    using Walk::Type;
    using Walk::ui;

    TFormMain* Main() const { return main_; }
    const std::string& Folder() const { return folder_; }
    // The answers the next message boxes get (Yes when none is left).
    std::deque<int>& Answers() { return answers_; }
    std::vector<std::string>& Messages() { return messages_; }
    // The name the next touch file dialog types or picks.
    void TypeInFileDialog(const std::string& Name) { typed_ = Name; }
    // A key pressed on whatever has the focus.
    static void Press(Qt::Key Key) { QTest::keyClick(QApplication::focusWidget(), Key); }

protected:
    void TearDown() override
    {
        Walk::TearDown();
        LoadMasseinheit();
    }
};

} // namespace velto::testing
