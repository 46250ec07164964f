#include "tests/support/OrderWinFixture.h"

#include "common/FileMessages.h"
#include "common/LineReader.h"
#include "common/Units.h"
#include "controls/MmInch.h"
#include "order/StklEditor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSplitter>

#include <sys/stat.h>
#include <unistd.h>

using namespace velto;
using namespace velto::orderwin;

namespace {

class EditorTest : public OrderWinTest {};


} // namespace

TEST_F(EditorTest, OpenShowsRowsEditWithKeysSaveWritesFiles)
{
    TFormAuftr* w = OpenRun1();
    ASSERT_EQ(w->RowCount(), 3);
    EXPECT_EQ(Probe::STKLGrid(w)->model()->rowCount(), 4); // the rows and one empty row
    EXPECT_EQ(CellAt(w, 0, StklElnr), "100");
    EXPECT_EQ(CellAt(w, 0, StklPlakb), "Eiche 19");
    EXPECT_EQ(CellAt(w, 0, StklStuck), "4");
    EXPECT_EQ(CellAt(w, 0, StklZuslange), "800.0");
    // Rows in their saved list order.
    EXPECT_EQ(CellAt(w, 1, StklPlakb), "Buche 16");
    EXPECT_EQ(CellAt(w, 2, StklElnr), "101");
    EXPECT_NE(Probe::Label151(w)->text().toStdString().find("3 "), std::string::npos);
    EXPECT_EQ(w->Doc().Ord.Materialien.size(), 2u);

    // Quantity of the first row: 7, committed with Enter.
    Go(w, 0, StklStuck);
    Type(w, "7");
    Key(w, Qt::Key_Return);
    EXPECT_EQ(w->Doc().Ord.Elemente[0]->stuck, 7);
    EXPECT_EQ(Probe::STKLGrid(w)->currentColumn(), w->StklPage()->GridColumn(StklZuslange));
    // The length of the second row in display units.
    Go(w, 1, StklZuslange);
    Type(w, "612,5");
    Key(w, Qt::Key_Return);
    EXPECT_EQ(CellAt(w, 1, StklZuslange), "612.5");
    EXPECT_EQ(w->Doc().Ord.Elemente[1]->Zuslange, Currency::fromRaw(6125000));
    EXPECT_EQ(w->Doc().Ord.Elemente[1]->Optlange, Currency::fromRaw(6125000));

    ASSERT_TRUE(w->SaveOrder());
    const std::string s01 = ReadAll(Stucklistenpfad + "Run1.S01");
    EXPECT_NE(s01.find("E 10 100 \"Pos 1\" 7 8000 4000 "), std::string::npos) << s01;
    const std::string s02 = ReadAll(Stucklistenpfad + "Run1.S02");
    EXPECT_NE(s02.find("E 12 100 \"Pos 3\" 1 6125 3000 "), std::string::npos) << s02;
}

TEST_F(EditorTest, TypingLimitsAndFilters)
{
    TFormAuftr* w = OpenRun1();
    Go(w, 0, StklElnr);
    Type(w, "12345");
    EXPECT_EQ(CellAt(w, 0, StklElnr), "10000");
    EXPECT_EQ(w->Doc().Ord.Elemente[0]->ElNr, 10000);

    Go(w, 0, StklStuck);
    Type(w, "123456");
    EXPECT_EQ(CellAt(w, 0, StklStuck), "99999");

    // Letters and the minus sign are refused in an integer column.
    Go(w, 1, StklElnr);
    Type(w, "1a");
    EXPECT_EQ(CellAt(w, 1, StklElnr), "1");
    Type(w, "-");
    EXPECT_EQ(CellAt(w, 1, StklElnr), "1");

    // A length above 99999.0 mm.
    Go(w, 1, StklZusbreite);
    Type(w, "123456");
    EXPECT_EQ(CellAt(w, 1, StklZusbreite), "99999");

    // Text columns are kept to 35 characters.
    Go(w, 1, StklAufpos);
    Type(w, "0123456789012345678901234567890123456789");
    EXPECT_EQ(CellAt(w, 1, StklAufpos), "01234567890123456789012345678901234");
}

TEST(StklCells, EnterCommitsIntegerAndLengthCells)
{
    struct Case {
        const char* text;
        const char* remembered;
        const char* result;
        bool movesOnly;
    } const cases[] = {
        {"", "12", "12", true},
        {"-5", "12", "0", false},
        {" 42 ", "12", "42", false},
        {"99999999999", "12", "12", false},
    };
    for (const Case& c : cases) {
        bool moves = false;
        EXPECT_EQ(CommitIntegerText(c.text, c.remembered, moves), c.result) << c.text;
        EXPECT_EQ(moves, c.movesOnly) << c.text;
    }
    bool moves = false;
    EXPECT_EQ(CommitLengthText("12,25", "1", moves), "12.3");
    EXPECT_EQ(CommitLengthText("", "1.0", moves), "1.0");
    EXPECT_TRUE(moves);
}

TEST_F(EditorTest, EnterPathFollowsLayoutSkipFlagsAndHiddenColumns)
{
    struct Case {
        const char* layout; // extra [Auftrag] keys
        int from;           // logical column
        int toRowOffset;
        int to;             // logical column, 0: grid column 0
    } const cases[] = {
        {"", 1, 0, 2},
        {"", 7, 0, 8},
        {"", 8, 1, 0},
        {"IOL3=2 1\r\n", 2, 0, 4},
        {"IOL8=2 1\r\n", 7, 1, 0},
        {"STKL2=2 -1\r\n", 3, 0, 8},
    };
    for (const Case& c : cases) {
        WriteAll(DesktopPfad, std::string("[Auftrag]\r\n") + c.layout);
        TFormAuftr* w = OpenRun1();
        Go(w, 0, c.from);
        // Enter in the material column opens its combo unless Ctrl is held.
        Key(w, Qt::Key_Return, c.from == StklPlakb ? Qt::ControlModifier : Qt::NoModifier);
        EXPECT_EQ(Probe::STKLGrid(w)->currentRow(), c.toRowOffset) << c.layout << " from " << c.from;
        EXPECT_EQ(Probe::STKLGrid(w)->currentColumn(), c.to == 0 ? 0 : w->StklPage()->GridColumn(c.to))
            << c.layout << " from " << c.from;
        DeleteWindow(w);
    }
}

TEST_F(EditorTest, TypingOnTheEmptyRowCreatesAPrefilledRow)
{
    WriteAll(DesktopPfad, "[Auftrag]\r\nIOL1=1 -1\r\nIOL3=1 -1\r\nIOL5=0 -1\r\n");
    TFormAuftr* w = OpenRun1();
    const int before = static_cast<int>(w->Doc().Ord.Elemente.size());
    Go(w, before, StklTeilbez + 1); // the designation column would open its combo
    Key(w, Qt::Key_Return);
    ASSERT_EQ(w->RowCount(), before + 1);
    const TSTKL& r = *w->Doc().Ord.Elemente.back();
    EXPECT_EQ(r.ElNr, 102);                  // the element number above + 1
    EXPECT_EQ(r.Plakb.str(), "Eiche 19");    // copied from above
    EXPECT_EQ(r.stuck, DefSTKL.stuck);       // standard value
    EXPECT_EQ(CellAt(w, before, StklAufpos), ""); // empty
    // The last row in list order has id 11, but 12 is taken: a new row
    // gets an id of its own.
    EXPECT_EQ(r.Nr, 13);
    EXPECT_TRUE(r.drehbar); // "Eiche 19" has P1

    // A digit typed on the empty row of a new order makes the first row.
    TFormAuftr* n = NewOrder();
    Go(n, 0, StklStuck);
    Type(n, "3");
    ASSERT_EQ(n->RowCount(), 1);
    EXPECT_EQ(n->Doc().Ord.Elemente[0]->stuck, 3);
    EXPECT_EQ(n->Doc().Ord.Elemente[0]->Nr, 1);
}

TEST_F(EditorTest, CopyPasteAppendsAndInsertsWithFreshIds)
{
    TFormAuftr* w = OpenRun1();
    Go(w, 0, StklElnr);
    w->StklPage()->KopieZeileClick();
    Go(w, 3, StklElnr); // the empty row: append
    w->StklPage()->PasteZeileClick();
    ASSERT_EQ(w->RowCount(), 4);
    EXPECT_EQ(w->Doc().Ord.Elemente[3]->ElNr, 100);
    // Before row 2 (grid row 3): insert, and a second paste of the same
    // rows still gives every row its own id.
    Go(w, 2, StklElnr);
    w->StklPage()->PasteZeileClick();
    ASSERT_EQ(w->RowCount(), 5);
    EXPECT_EQ(w->Doc().Ord.Elemente[2]->ElNr, 100);
    EXPECT_EQ(w->Doc().Ord.Elemente[3]->ElNr, 101);
    EXPECT_EQ(w->Doc().Ord.Elemente[4]->ElNr, 100);
    std::vector<int> ids;
    for (const auto& r : w->Doc().Ord.Elemente)
        ids.push_back(r->Nr);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());

    // Rows copied in one window paste into another.
    TFormAuftr* other = NewOrder();
    other->StklPage()->PasteZeileClick();
    ASSERT_EQ(other->RowCount(), 1);
    EXPECT_EQ(other->Doc().Ord.Materialien.size(), 1u);
}

// An order holds at most MaxOrderRows rows: a row pasted or typed past
// them is refused with a message, as an order saved with it could not be
// opened again.
TEST_F(EditorTest, NoRowIsAddedPastTheRowsTheProgramHolds)
{
    TFormAuftr* w = OpenRun1();
    Go(w, 0, StklElnr);
    w->StklPage()->KopieZeileClick();
    auto& rows = w->Doc().Ord.Elemente;
    while (rows.size() < MaxOrderRows)
        rows.push_back(std::make_unique<TSTKL>(*rows[0]));
    w->StklPage()->FillStklGrid();
    const int full = static_cast<int>(MaxOrderRows);
    Go(w, full, StklElnr);
    w->StklPage()->PasteZeileClick();
    Go(w, full, StklStuck);
    Type(w, "3");
    EXPECT_EQ(w->RowCount(), full);
    EXPECT_EQ(messages_, std::vector<std::string>(2, TooManyRowsAddedMessage(MaxOrderRows + 1)));

    // With room for the row it is pasted.
    rows.pop_back();
    w->StklPage()->FillStklGrid();
    messages_.clear();
    Go(w, full - 1, StklElnr);
    w->StklPage()->PasteZeileClick();
    EXPECT_EQ(w->RowCount(), full);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(EditorTest, DeleteKeepsBlockRowsWithAMessageEach)
{
    TFormAuftr* w = OpenRun1();
    w->Doc().Ord.Elemente[1]->Blockteil = true;
    Probe::STKLGrid(w)->setCurrentCell(0, 0);
    const QAbstractItemModel* m = Probe::STKLGrid(w)->model();
    Probe::STKLGrid(w)->selectionModel()->select(QItemSelection(m->index(0, 0), m->index(2, 7)), QItemSelectionModel::Select);
    answers_ = {IDYES};
    Key(w, Qt::Key_Delete);
    ASSERT_EQ(w->RowCount(), 1);
    EXPECT_EQ(w->Doc().Ord.Elemente[0]->Nr, 12);
    ASSERT_EQ(messages_.size(), 2u); // the question, one block message
    EXPECT_EQ(messages_[1], ElistBlockteil);
    // The material no row uses any more lost its record.
    ASSERT_EQ(w->Doc().Ord.Materialien.size(), 1u);
    EXPECT_EQ(w->Doc().Ord.Materialien[0]->Material.str(), "Buche 16");

    // No answers "No": nothing goes.
    answers_ = {IDNO};
    w->StklPage()->DelZeileClick();
    EXPECT_EQ(w->RowCount(), 1);
}

TEST_F(EditorTest, SortingIsStableAndTextsPutPrefixesFirst)
{
    TFormAuftr* w = NewOrder();
    const char* designations[] = {"B", "AB", "", "A"};
    const int counts[] = {2, 1, 2, 1};
    for (int i = 0; i < 4; ++i) {
        auto r = std::make_unique<TSTKL>();
        r->Nr = i + 1;
        r->Teilbez = designations[i];
        r->stuck = counts[i];
        r->Plakb = "M";
        w->Doc().Ord.Elemente.push_back(std::move(r));
    }
    w->StklPage()->FillStklGrid();
    auto order = [&] {
        std::string s;
        for (const auto& r : w->Doc().Ord.Elemente)
            s += std::to_string(r->Nr);
        return s;
    };
    // The cursor stays on its part ("B", then "AB").
    auto cursorOn = [&] { return w->Doc().Ord.Elemente[static_cast<std::size_t>(Probe::STKLGrid(w)->currentRow())]->Nr; };
    Go(w, 0, StklTeilbez);
    w->StklPage()->Sortierenabsteigend1Click();
    EXPECT_EQ(order(), "3142"); // "", B, A, AB
    EXPECT_EQ(cursorOn(), 1);
    EXPECT_EQ(Probe::STKLGrid(w)->currentColumn(), w->StklPage()->GridColumn(StklTeilbez));
    w->StklPage()->Sortieren1Click();
    EXPECT_EQ(order(), "3421"); // "", A, AB, B
    EXPECT_EQ(cursorOn(), 1);
    Go(w, 2, StklStuck);
    w->StklPage()->Sortieren1Click();
    EXPECT_EQ(order(), "4231"); // 1, 1, 2, 2 in their previous order
    EXPECT_EQ(cursorOn(), 2);
    // On the empty last row the cursor stays there.
    Go(w, 4, StklStuck);
    w->StklPage()->Sortierenabsteigend1Click();
    EXPECT_EQ(Probe::STKLGrid(w)->currentRow(), 4);
}

TEST_F(EditorTest, AfterSortingTheCursorsPartIsInView)
{
    TFormAuftr* w = NewOrder();
    for (int i = 0; i < 40; ++i) {
        auto r = std::make_unique<TSTKL>();
        r->Nr = i + 1;
        r->stuck = i == 0 ? 99 : 1; // the first row sorts last
        r->Plakb = "M";
        w->Doc().Ord.Elemente.push_back(std::move(r));
    }
    w->StklPage()->FillStklGrid();
    w->resize(800, 400);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    Go(w, 0, StklStuck);
    w->StklPage()->Sortieren1Click();
    ASSERT_EQ(Probe::STKLGrid(w)->currentRow(), 39);
    EXPECT_TRUE(Probe::STKLGrid(w)->viewport()->rect().intersects(Probe::STKLGrid(w)->visualRect(Probe::STKLGrid(w)->currentIndex())));
}

TEST_F(EditorTest, MaterialComboMakesAndDropsRecordsAndReadsRotation)
{
    TFormAuftr* w = OpenRun1();
    Go(w, 1, StklPlakb); // the only "Buche 16" row
    w->Doc().Ord.Elemente[1]->drehbar = false;
    Key(w, Qt::Key_A);
    ASSERT_TRUE(Probe::Material(w)->isVisible() || !Probe::Material(w)->isHidden());
    // A file with P2 makes the row rotatable.
    std::string vmf = ReadAll(Materiallistenpfad + "Eiche 19.vmf");
    vmf.replace(vmf.find("P1"), 2, "P2");
    WriteAll(Materiallistenpfad + "Kiefer 22.vmf", vmf);
    Probe::Material(w)->setEditText(QStringLiteral("Kiefer 22"));
    QTest::keyClick(Probe::Material(w)->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(Probe::Material(w)->isHidden());
    EXPECT_EQ(w->Doc().Ord.Elemente[1]->Plakb.str(), "Kiefer 22");
    EXPECT_TRUE(w->Doc().Ord.Elemente[1]->drehbar);
    EXPECT_EQ(CellAt(w, 1, StklDrehbar), "X");
    std::vector<std::string> names;
    for (const auto& m : w->Doc().Ord.Materialien)
        names.push_back(m->Material.str());
    EXPECT_EQ(names, (std::vector<std::string>{"Eiche 19", "Kiefer 22"}));
}

TEST_F(EditorTest, RotationOfAMaterialIsNotWaitedForFromAPipe)
{
    // A pipe standing at the material file's name is read as empty: no
    // rotation, and the window goes on.
    const std::string pipe = Materiallistenpfad + "Rohr 9.vmf";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(ReadMaterialRotation("Rohr 9"), -1);
    ::unlink(pipe.c_str());
}

TEST_F(EditorTest, TickKeysAndDesignationCombo)
{
    TFormAuftr* w = OpenRun1();
    Go(w, 1, StklDrehbar);
    WriteAll(StatusDatei, "[Auftrag]\r\nSTKL8=4\r\n");
    w->ReloadLayout();
    Go(w, 1, StklDrehbar);
    const bool was = w->Doc().Ord.Elemente[1]->drehbar;
    Key(w, Qt::Key_Space);
    EXPECT_EQ(w->Doc().Ord.Elemente[1]->drehbar, !was);
    Key(w, Qt::Key_0);
    EXPECT_FALSE(w->Doc().Ord.Elemente[1]->drehbar);
    EXPECT_EQ(CellAt(w, 1, StklDrehbar), "");
    Key(w, Qt::Key_1);
    EXPECT_EQ(CellAt(w, 1, StklDrehbar), "X");

    // The designation column opens its combo; Enter takes the text and
    // adds it to the list, which the window writes back when it closes.
    Go(w, 0, StklTeilbez);
    Key(w, Qt::Key_S);
    ASSERT_FALSE(Probe::Bezeichnung(w)->isHidden());
    Probe::Bezeichnung(w)->setEditText(QStringLiteral("Schublade"));
    QTest::keyClick(Probe::Bezeichnung(w)->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(w->Doc().Ord.Elemente[0]->Teilbez.str(), "Schublade");
    EXPECT_EQ(Probe::Bezeichnung(w)->findText(QStringLiteral("Schublade")), 0);
    answers_ = {IDNO};
    w->close();
    EXPECT_EQ(ReadAll(BezeichnungDatei), "Schublade\r\n");
}

TEST_F(EditorTest, ExtraDataPanelStoresTheRowsInfo)
{
    TFormAuftr* w = OpenRun1();
    Go(w, 1, StklElnr);
    w->StklPage()->PumZuInfClick();
    ASSERT_FALSE(Probe::Zusatzdaten(w)->isHidden());
    EXPECT_EQ(w->StklPage()->ExtraDataRow(), 2);
    // The splitter above the panel comes with it.
    EXPECT_FALSE(Probe::Splitter5(w)->handle(1)->isHidden());
    Probe::Info1(w)->setText(QStringLiteral("Kante vorne"));
    // Keys on the grid are locked while the panel is open.
    Type(w, "9");
    EXPECT_EQ(CellAt(w, 1, StklElnr), "100");
    w->StklPage()->ZusatzdatenButton1Click();
    EXPECT_TRUE(Probe::Zusatzdaten(w)->isHidden());
    EXPECT_TRUE(Probe::Splitter5(w)->handle(1)->isHidden());
    EXPECT_EQ(w->Doc().Ord.Elemente[1]->TInfo1.str(), "Kante vorne");
}

TEST_F(EditorTest, CollectiveOrderLocksEditing)
{
    TFormAuftr* w = OpenRun1();
    w->Doc().CollectiveShown = true;
    Go(w, 0, StklStuck);
    Type(w, "9");
    EXPECT_EQ(CellAt(w, 0, StklStuck), "4");
    w->Doc().CollectiveShown = false;
    w->StklPage()->KopieZeileClick();
    w->Doc().CollectiveShown = true;
    w->StklPage()->PasteZeileClick();
    EXPECT_EQ(w->RowCount(), 3);
}


TEST_F(EditorTest, AnEditLeftWithoutEnterIsUndoneInGridAndRow)
{
    TFormAuftr* w = OpenRun1();
    Go(w, 0, StklStuck);
    Type(w, "9");
    EXPECT_EQ(w->Doc().Ord.Elemente[0]->stuck, 9); // committed while typing
    Go(w, 1, StklStuck);
    EXPECT_EQ(CellAt(w, 0, StklStuck), "4");
    EXPECT_EQ(w->Doc().Ord.Elemente[0]->stuck, 4);
    // With Enter the value stays.
    Go(w, 0, StklStuck);
    Type(w, "8");
    Key(w, Qt::Key_Return);
    Go(w, 2, StklStuck);
    EXPECT_EQ(CellAt(w, 0, StklStuck), "8");
    EXPECT_EQ(w->Doc().Ord.Elemente[0]->stuck, 8);
    // A length being typed shows as typed while the row (and the model)
    // hold its value; leaving the cell brings the remembered text back.
    Go(w, 0, StklZuslange);
    Type(w, "12,");
    EXPECT_EQ(CellAt(w, 0, StklZuslange), "12,");
    EXPECT_EQ(w->Doc().Ord.Elemente[0]->Zuslange, Currency::fromInt(12));
    const QModelIndex length = Probe::STKLGrid(w)->model()->index(0, w->StklPage()->GridColumn(StklZuslange));
    EXPECT_EQ(length.data().toString(), QStringLiteral("12.0"));
    Go(w, 1, StklZuslange);
    EXPECT_EQ(CellAt(w, 0, StklZuslange), "800.0");
    EXPECT_EQ(w->Doc().Ord.Elemente[0]->Zuslange, Currency::fromInt(800));
}

// The parts-list cells keep their own rule, not the length fields' one:
// the row takes a cell's text as it is typed; moving the cursor to another
// cell without Enter (Tab, a click, a cursor key) gives the cell (and the
// row) its remembered text back, while Enter commits it and the focus
// leaving the grid keeps it.
TEST_F(EditorTest, ACellIsUndoneOnlyWhenTheCursorMovesOnWithoutEnter)
{
    struct Case {
        const char* how;
        void (*leave)(TFormAuftr* w);
        bool kept;
    } const cases[] = {
        {"Enter", [](TFormAuftr* w) { Key(w, Qt::Key_Return); }, true},
        {"Tab", [](TFormAuftr* w) { Key(w, Qt::Key_Tab); }, false},
        {"a click on another cell",
         [](TFormAuftr* w) {
             TStklGrid* g = Probe::STKLGrid(w);
             const QRect cell = g->visualRect(g->model()->index(2, w->StklPage()->GridColumn(StklStuck)));
             QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
         },
         false},
        {"the cursor key Down", [](TFormAuftr* w) { Key(w, Qt::Key_Down); }, false},
        {"the focus leaving the grid", [](TFormAuftr* w) { w->FocusPages(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        TFormAuftr* w = OpenRun1();
        w->show();
        QApplication::setActiveWindow(w);
        Probe::STKLGrid(w)->setFocus();
        Go(w, 0, StklZuslange);
        Type(w, "612,5");
        c.leave(w);
        EXPECT_EQ(w->Doc().Ord.Elemente[0]->Zuslange, c.kept ? Currency::fromRaw(6125000) : Currency::fromInt(800));
        const std::string shown = CellAt(w, 0, StklZuslange);
        EXPECT_EQ(shown == "612.5" || shown == "612,5", c.kept) << shown;
        DeleteWindow(w);
    }
}
