// The keys of the material window's grids: how an edit ends; Ctrl+Tab and
// Ctrl+Shift+Tab leave a grid; the list columns open on the same keys as
// the parts-list grid's; and the scroll panels come and go without
// disturbing the page's picture.
#include "MatFixture.h"
#include "tests/support/MatWindowProbe.h"
#include "tests/support/OrderWindowProbe.h"

#include "controls/GridKeys.h"
#include "controls/MmInch.h"
#include "controls/ZEQCheckbox.h"
#include "controls/ZEQRadioButton.h"
#include "controls/ZEQPages.h"
#include "controls/ZEQSeiten.h"
#include "order/AuftrForm.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>

using namespace velto;
using namespace velto::testing;
using Probe = TMatWindowProbe;

namespace {

// How an edit of a cell ends.
enum class End {
    Enter, Tab, Backtab, OtherCell, Button, OtherPage, KeyNotTaken, KeyNotTakenThenOtherCell, Escape, Save,
    CloseNo, CloseYes, CloseCancel,
};

const char* Name(End e)
{
    switch (e) {
    case End::Enter: return "Enter";
    case End::Tab: return "Tab";
    case End::Backtab: return "Shift+Tab";
    case End::OtherCell: return "a click on another cell";
    case End::Button: return "a click on a button of the window";
    case End::OtherPage: return "a click on the other page's tab";
    case End::KeyNotTaken: return "a letter in a number column";
    case End::KeyNotTakenThenOtherCell: return "a letter in a number column, then a click on another cell";
    case End::Escape: return "Escape";
    case End::Save: return "a save, then a click on another cell";
    case End::CloseNo: return "closing, No";
    case End::CloseYes: return "closing, Yes";
    case End::CloseCancel: return "closing, Cancel";
    }
    return "";
}

// Whether the typed value is in the record (and a save writes it) once the
// edit ended so.
bool Kept(End e)
{
    switch (e) {
    case End::Enter:
    case End::Button:
    case End::OtherPage:
    case End::KeyNotTaken:
    case End::Save:
    case End::CloseYes:
    case End::CloseCancel: return true;
    default: return false;
    }
}

bool Closing(End e) { return e == End::CloseNo || e == End::CloseYes || e == End::CloseCancel; }

} // namespace

// Each column kind of both grids, typed into and left every way. The record
// follows the text as it is typed, within the column's limits. Choosing
// another cell (a click, Tab, Shift+Tab) while the last key was not Enter
// puts the cell's value from before the edit back, and so does Escape;
// Enter keeps the value by the column's Enter rule. Leaving the grid for a
// button or another page keeps what was typed, and so does a key the column
// does not take, which closes the editor and is lost (a click on another
// cell afterwards still puts the old value back, while after leaving the
// grid it does not). A save ends the edit: what it wrote stays. Closing
// asks each time whether to save: Yes writes what was typed, No leaves the
// file, Cancel keeps the window with what was typed. A length typed finer
// than the cell shows is kept at the file's tenths of a millimetre however
// its edit ends, so the cell shows what the file gives back.
TEST_F(MatTest, MaterialGridTypedValuesAndHowTheirEditEnds)
{
    struct Column {
        bool filler;
        int key;
        bool number;
        const char* typed;
        const char* keptMM;
        const char* keptInch; // null: the column is the same in inches
    };
    const Column columns[] = {
        {false, BoardLange, true, "1234", "1234.0", "1234.000"},
        {false, BoardBreite, true, "12", "12.0", "12.000"},
        // Above the length limit: 99999 mm in the display unit, saved as
        // 99999 mm in both units.
        {false, BoardLange, true, "150000", "99999.0", "3936.968"},
        // Finer than shown: 2070.45 mm keeps 2070.5 mm; 2070.45 in is
        // 52589.43 mm and keeps 52589.4 mm; 0.0414 in keeps 1.1 mm.
        {false, BoardLange, true, "2070,45", "2070.5", "2070.449"},
        {true, FillerBreite, true, "0,0414", "0.0", "0.043"},
        {false, BoardPrioritat, true, "7", "7", nullptr},
        {false, BoardPrioritat, true, "1500", "100", nullptr},
        {false, BoardBezeichnung, false, "Lager", "Lager", nullptr},
        {true, FillerNr, true, "9", "9", nullptr},
        {true, FillerBreite, true, "450", "450.0", "450.000"},
        {true, FillerIst, true, "4", "4", nullptr},
    };
    const End ends[] = {End::Enter,  End::Tab,       End::Backtab,     End::OtherCell,
                        End::Button, End::OtherPage, End::KeyNotTaken, End::KeyNotTakenThenOtherCell,
                        End::Escape, End::Save,      End::CloseNo,     End::CloseYes,
                        End::CloseCancel};
    const std::string path = MatFile("A.vmf");
    const std::string original = Lines(FixtureLines());
    for (const bool inch : {false, true})
        for (const Column& c : columns) {
            if (inch && !c.keptInch)
                continue;
            if (inch)
                InchMode();
            for (const End end : ends) {
                if ((end == End::KeyNotTaken || end == End::KeyNotTakenThenOtherCell) && !c.number)
                    continue;
                SCOPED_TRACE(std::string(c.filler ? "F" : "STD") + std::to_string(c.key) + " \"" + c.typed + "\", "
                             + Name(end) + (inch ? ", inch" : ", mm"));
                WriteAll(path, original);
                messages_.clear();
                TFormMat* w = Open(path);
                if (c.filler)
                    Probe::PageControl1(w)->SetActivePage(Probe::TabSheet3(w));
                TMatGrid* g = c.filler ? Probe::FGrid(w) : Probe::STDGrid(w);
                const int col = Col(g, c.key);
                const std::string before = Cell(g, 0, col);
                const std::string kept = inch ? c.keptInch : c.keptMM;
                Select(g, 0, col);
                Type(g, c.typed);
                ASSERT_TRUE(g->Editing());
                // The record follows the text as it is typed.
                EXPECT_EQ(g->Model()->Text(0, col), kept);
                switch (end) {
                case End::Enter: Key(g, Qt::Key_Return); break;
                case End::Tab: Key(g, Qt::Key_Tab); break;
                case End::Backtab: QTest::keyClick(Target(g), Qt::Key_Backtab, Qt::ShiftModifier); break;
                case End::OtherCell: ClickCell(g, 1, col); break;
                case End::Button:
                    // The rotation already chosen; the filler-use box ticked
                    // off and on again.
                    if (c.filler) {
                        QTest::mouseClick(Probe::Fverwenden(w), Qt::LeftButton);
                        QTest::mouseClick(Probe::Fverwenden(w), Qt::LeftButton);
                    } else {
                        ASSERT_TRUE(Probe::Drehbarkeitja(w)->Checked());
                        QTest::mouseClick(Probe::Drehbarkeitja(w), Qt::LeftButton);
                    }
                    // The grid was left: a click on another cell after it
                    // puts nothing back.
                    ClickCell(g, 1, col);
                    break;
                case End::OtherPage: {
                    const TZEQSeite* other = c.filler ? static_cast<TZEQSeite*>(Probe::TabSheet1(w))
                                                      : static_cast<TZEQSeite*>(Probe::TabSheet3(w));
                    QTest::mouseClick(Probe::PageControl1(w), Qt::LeftButton, {}, other->TabRect().center());
                    break;
                }
                case End::KeyNotTaken: Type(g, "a"); break;
                case End::KeyNotTakenThenOtherCell:
                    Type(g, "a");
                    EXPECT_EQ(Cell(g, 0, col), kept);
                    ClickCell(g, 1, col);
                    break;
                case End::Escape: Key(g, Qt::Key_Escape); break;
                case End::Save: {
                    int h = w->GetFileHandle();
                    ASSERT_TRUE(w->WriteMaterialFile(std::string(), h));
                    EXPECT_FALSE(g->Editing());
                    ClickCell(g, 1, col);
                    break;
                }
                case End::CloseNo:
                case End::CloseYes:
                case End::CloseCancel:
                    answer_ = end == End::CloseYes ? IDYES : end == End::CloseNo ? IDNO : IDCANCEL;
                    EXPECT_EQ(w->close(), end != End::CloseCancel);
                    answer_ = IDNO;
                    break;
                }
                QCoreApplication::processEvents();
                if (Closing(end)) {
                    EXPECT_EQ(messages_, std::vector<std::string>{LangText("Mat", "SpeichernAsk")});
                    EXPECT_EQ(MatFormCount, end == End::CloseCancel ? 1 : 0);
                } else {
                    EXPECT_TRUE(messages_.empty()) << messages_.front();
                }
                if (!Closing(end) || end == End::CloseCancel) {
                    EXPECT_FALSE(g->Editing());
                    EXPECT_EQ(Cell(g, 0, col), Kept(end) ? kept : before);
                }
                if (!Closing(end)) {
                    int h = w->GetFileHandle();
                    ASSERT_TRUE(w->WriteMaterialFile(std::string(), h));
                }
                delete w;
                if (!Kept(end) || end == End::CloseCancel) {
                    EXPECT_EQ(ReadAll(path), original);
                    continue;
                }
                TFormMat* again = Open(path);
                TMatGrid* ag = c.filler ? Probe::FGrid(again) : Probe::STDGrid(again);
                EXPECT_EQ(Cell(ag, 0, Col(ag, c.key)), kept);
                delete again;
            }
        }
}

// Ctrl+Tab and Ctrl+Shift+Tab take the focus out of a grid to the controls
// beside it, keeping what was typed; Tab alone stays in the grid. The
// designation box, when left so, gives its text to its cell.
TEST_F(MatTest, CtrlTabLeavesTheMaterialGrids)
{
    TFormMat* w = OpenFixture();
    TMatGrid* g = Probe::STDGrid(w);
    QGroupBox* boards = Probe::GroupBox1(w);
    auto outside = [](QWidget* area) {
        QWidget* f = QApplication::focusWidget();
        return f && f != area && !area->isAncestorOf(f);
    };

    Select(g, 0, Col(g, 3));
    Key(g, Qt::Key_Tab);
    EXPECT_TRUE(g->hasFocus());
    EXPECT_EQ(g->currentColumn(), Col(g, 4));
    Type(g, "99");
    QTest::keyClick(Target(g), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), Probe::Matstarke(w)); // the first setting below the grid
    EXPECT_EQ(Cell(g, 0, Col(g, 4)), "99");
    EXPECT_EQ(w->Mat().Platten[0].Stuck, Currency::fromInt(99));

    // Backward from the grid, the first control of the page before it is
    // the last one of the page: the tenth info text.
    Select(g, 0, Col(g, 3));
    QTest::keyClick(g, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), Probe::INfo(w, 10));
    Select(g, 0, Col(g, 3));
    QTest::keyClick(g, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), Probe::INfo(w, 10));
    EXPECT_TRUE(outside(boards));

    Probe::PageControl1(w)->SetActivePage(Probe::TabSheet3(w));
    TMatGrid* f = Probe::FGrid(w);
    Select(f, 0, Col(f, FillerLange));
    QTest::keyClick(f, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), Probe::Fverwenden(w));
    Select(f, 0, Col(f, FillerBezeichnung));
    Type(f, "Blende");
    ASSERT_TRUE(Probe::Bezeichnung(w)->isVisible());
    QTest::keyClick(Target(f), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_FALSE(Probe::Bezeichnung(w)->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), Probe::Fverwenden(w));
    EXPECT_EQ(w->Mat().Fullteile[0].Bezeichnung.str(), "Blende");
    delete w;
}

// One key rule for the list columns of both grids: the filler grid's
// designation column and the parts-list grid's material column open their
// list on the same keys, and a modifier or lock key pressed alone opens
// neither.
TEST_F(MatTest, ListColumnsOfBothGridsOpenOnTheSameKeys)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* text; // what the key types
        bool opens;
    };
    const Case cases[] = {
        {Qt::Key_A, Qt::NoModifier, "a", true},
        {Qt::Key_5, Qt::NoModifier, "5", true},
        {Qt::Key_Space, Qt::NoModifier, " ", true},
        {Qt::Key_Backspace, Qt::NoModifier, "\b", true},
        {Qt::Key_F2, Qt::NoModifier, "", true},
        {Qt::Key_A, Qt::ShiftModifier, "A", true},
        {Qt::Key_AltGr, Qt::NoModifier, "", false},
        {Qt::Key_CapsLock, Qt::NoModifier, "", false},
        {Qt::Key_NumLock, Qt::NoModifier, "", false},
        {Qt::Key_Shift, Qt::ShiftModifier, "", false},
        {Qt::Key_Control, Qt::ControlModifier, "", false},
        {Qt::Key_Alt, Qt::AltModifier, "", false},
        {Qt::Key_Meta, Qt::MetaModifier, "", false},
        {Qt::Key_A, Qt::ControlModifier, "\x01", false},
        {Qt::Key_Left, Qt::NoModifier, "", false},
        {Qt::Key_Down, Qt::NoModifier, "", false},
        {Qt::Key_Tab, Qt::NoModifier, "\t", false},
        {Qt::Key_Escape, Qt::NoModifier, "\x1b", false},
    };
    auto press = [](QWidget* target, const Case& c) {
        QTest::sendKeyEvent(QTest::Click, target, c.key, QString::fromLatin1(c.text), c.modifiers);
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpensCellList(c.key, c.modifiers), c.opens) << QKeySequence(c.key | c.modifiers).toString().toStdString();

    TFormMat* w = OpenFixture();
    Probe::PageControl1(w)->SetActivePage(Probe::TabSheet3(w));
    TMatGrid* f = Probe::FGrid(w);
    QComboBox* designations = Probe::Bezeichnung(w);

    // An order with one row, its material typed into the parts-list grid.
    auto* o = new TFormAuftr(nullptr);
    o->setAttribute(Qt::WA_DeleteOnClose, false);
    o->NewOrder(UnbekanntName);
    o->resize(1000, 700);
    o->show();
    o->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(o));
    TStklGrid* s = TOrderWindowProbe::STKLGrid(o);
    QComboBox* materials = TOrderWindowProbe::Material(o);
    s->setFocus();
    s->setCurrentCell(0, o->StklPage()->GridColumn(StklStuck));
    QTest::keyClicks(s, QStringLiteral("2"));
    QTest::keyClick(s, Qt::Key_Return);
    ASSERT_EQ(o->RowCount(), 1);

    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        Select(f, 0, Col(f, FillerBezeichnung));
        press(f, c);
        EXPECT_EQ(designations->isVisible(), c.opens) << "filler grid";
        designations->hidePopup();
        designations->hide();

        o->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(o));
        s->setFocus();
        s->setCurrentCell(0, o->StklPage()->GridColumn(StklPlakb));
        press(s, c);
        EXPECT_EQ(materials->isVisible(), c.opens) << "parts-list grid";
        materials->hidePopup();
        materials->hide();
    }
    delete o;
    delete w;
}

// A material with more boards than the grid shows brings up the grid's
// scroll panels. They appear once the grid has laid out its rows, never
// from within its painting (the grid lays out pending rows when it is
// painted), which would move the settings below the grid in the middle of
// a paint and leave their old picture on the screen.
TEST_F(MatTest, ScrollPanelsNeverChangeWhileTheGridPaints)
{
    TFormMat* w = OpenFixture();
    w->resize(800, 556);
    QCoreApplication::processEvents();
    TMatGrid* g = Probe::STDGrid(w);
    TZEQRPanel* panel = Probe::VScroll(Probe::Boards(w));
    ASSERT_FALSE(panel->isVisible());

    // Paints the grid itself (passing its paint event on from within) and
    // notes a panel shown or hidden meanwhile.
    struct PaintWatch : QObject {
        QWidget* grid = nullptr;
        QWidget* panel = nullptr;
        bool painting = false;
        bool changedWhilePainting = false;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (o == grid && e->type() == QEvent::Paint && !painting) {
                painting = true;
                QCoreApplication::sendEvent(grid, e);
                painting = false;
                return true;
            }
            if (o == panel && painting && (e->type() == QEvent::Show || e->type() == QEvent::Hide))
                changedWhilePainting = true;
            return false;
        }
    } watch;
    watch.grid = g;
    watch.panel = panel;
    g->installEventFilter(&watch);
    panel->installEventFilter(&watch);
    // Thirty more boards, and the grid painted before it had a chance to
    // lay them out.
    for (int i = 0; i < 30; ++i)
        w->Mat().Platten.push_back(w->Mat().Platten.front());
    w->Boards()->Reset();
    g->repaint();
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(watch.changedWhilePainting);
    g->removeEventFilter(&watch);
    panel->removeEventFilter(&watch);
    delete w;
}
