// The controls of the configuration dialog as tables: what each control is,
// its name, what it sits on and where, the language text it shows and the
// setting it edits. Each page of the dialog (and its folder picker) builds
// its controls from its own rows, in the rows' order (which is also the
// order the Tab key takes), sets their texts and moves the settings in and
// out through the same rows.
#pragma once

#include "app/KonfigSettings.h"
#include "app/TextKey.h"
#include "controls/ZEQSeiten.h"

#include <QRect>

#include <cstddef>
#include <functional>
#include <string>
#include <variant>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class QTreeView;

namespace velto {

class TMmInch;
class TZEQCheckbox;
class TZEQRadioButton;
class TZEQRPanelClickBm;

// How a control looks and behaves beyond its class.
enum class TKonfigKind {
    PageControl,   // pages in the page colour
    Page,          // a page of the page control it sits on
    Group,         // a framed group with a title
    Label,
    Picture,       // a label that scales its picture to its size
    Edit,          // a text field; Enter moves on to the next control
    ConfirmedEdit, // a text field whose typed text stays only when Enter confirmed it
    Number,        // a number field with range and decimals
    Length,        // a number field holding millimetres and showing the configured unit,
                   // with the unit beside it
    Combo,         // an editable choice that adds no typed entries
    Button,        // a touch button
    ColorButton,   // a button that shows a colour; the focus is a frame
    Check,
    Radio,
    Grid,          // the grid of the input options
    FolderTree,    // a tree of the folders
};

// The member that holds the control; its type is the control's class.
using TKonfigSlot = std::variant<TZEQSeiteControl**, TZEQSeite**, QGroupBox**, QLabel**, QLineEdit**, TMmInch**,
                                 QComboBox**, TZEQRPanelClickBm**, TZEQCheckbox**, TZEQRadioButton**,
                                 QTableWidget**, QTreeView**>;

// One of the ten material info texts (TKonfigSettings::Info).
struct TInfoText {
    std::size_t Index;
};

// The value a control edits: a text field a text, a check box a switch, a
// number field a length or a whole number, a group of radio buttons the
// index of the chosen one.
using TKonfigSetting = std::variant<std::monostate, std::string TKonfigSettings::*, bool TKonfigSettings::*,
                                    double TKonfigSettings::*, int TKonfigSettings::*, TInfoText>;

// Number fields: smallest and largest value, decimals. Text fields: Max is
// the longest text (0: no limit).
struct TKonfigLimits {
    double Min = 0;
    double Max = 0;
    int Decimals = 0;
};

struct TKonfigControl {
    TKonfigKind Kind;
    TKonfigSlot Slot;
    const char* Name;
    const char* Parent; // the name of the control it sits on; "" the page (or panel) itself
    QRect Geometry;     // empty: its parent places it
    TTextKey Caption = {}; // the language text it shows; none without a key
    TKonfigSetting Setting = {};
    TKonfigLimits Limits = {};
};

// The controls of one page, built from its rows and driven through them.
class TKonfigControlSet {
public:
    // Creates the rows' controls on Root, in the rows' order, and the unit
    // labels beside the length fields.
    void Build(std::vector<TKonfigControl> Rows, QWidget* Root);
    // Captions from the language file; the unit labels show the unit.
    void ApplyCaptions() const;
    // The controls that edit a setting show its value, or take it back.
    void ShowSettings(const TKonfigSettings& Settings) const;
    void TakeSettings(TKonfigSettings& Settings) const;
    // The length fields hold millimetres: only what they show follows the unit.
    void ShowLengthsInDisplayUnit() const;
    // Filter sees the key and focus events of every text field.
    void WatchEdits(QObject* Filter) const;
    // Edit is a text field that keeps typed text only when confirmed.
    bool ConfirmsEdit(const QObject* Edit) const;

private:
    std::vector<TKonfigControl> rows_;
    std::vector<QLabel*> unitLabels_;
};

// One page of the configuration dialog: its controls, their captions and
// the settings they edit.
class TKonfigPage : public TZEQSeite {
    Q_OBJECT
public:
    TKonfigPage(TZEQSeiteControl* Pages, const char* Name, TTextKey Caption);

    virtual void ApplyLanguageTexts();
    virtual void LoadSettings(const TKonfigSettings& Settings);
    virtual void SaveSettings(TKonfigSettings& Settings) const;
    void ShowLengthsInDisplayUnit() const { controls_.ShowLengthsInDisplayUnit(); }
    void WatchEdits(QObject* Filter) const { controls_.WatchEdits(Filter); }
    bool ConfirmsEdit(const QObject* Edit) const { return controls_.ConfirmsEdit(Edit); }

protected:
    TKonfigControlSet controls_;

private:
    TTextKey caption_;
};

// Shows a picture instead of a caption on a touch button (OK, Cancel).
void ShowButtonPicture(TZEQRPanelClickBm* Button, const char* Picture);

// The colour dialog of the configuration: gets the current colour (BGR),
// returns True with the confirmed colour in it. Replaceable for headless
// runs.
using TColorChooser = std::function<bool(int& Color)>;
void SetKonfigColorChooser(TColorChooser Chooser);
bool ChooseKonfigColor(int& Color, QWidget* Parent);

} // namespace velto
