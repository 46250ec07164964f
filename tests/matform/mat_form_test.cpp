// The material window: reading a file into the grids and controls, editing
// boards, filler parts and settings by keys however an edit ends, the cell
// rules, the column layout, saving, reopening and closing.
#include "MatFixture.h"
#include "tests/support/MatWindowProbe.h"
#include "tests/support/MaterialLists.h"

#include "common/FileMessages.h"
#include "common/Ini.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "controls/MmInch.h"
#include "controls/ZEQCheckbox.h"
#include "controls/ZEQPages.h"
#include "controls/ZEQRadioButton.h"
#include "controls/ZEQSeiten.h"
#include "materials/MaterialFile.h"
#include "platform/CodePage.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>

#include <cmath>
#include <functional>

#include <sys/stat.h>

using namespace velto;
using namespace velto::testing;
using Probe = TMatWindowProbe;

namespace {

// Every row a grid shows equals the record the file holds in that place.
void ExpectGridsShowTheFile(TFormMat* w, const std::string& path)
{
    TMatDat file;
    ASSERT_TRUE(ReadMaterialFile(path, file));
    TMatGrid* g = Probe::STDGrid(w);
    ASSERT_EQ(g->rowCount(), static_cast<int>(file.Platten.size()) + 1);
    for (std::size_t i = 0; i < file.Platten.size(); ++i)
        for (int key = 1; key <= BoardKeys; ++key)
            EXPECT_EQ(g->Cell(static_cast<int>(i), g->Model()->ColumnOf(key)), BoardCellText(file.Platten[i], key))
                << "board " << i << " key " << key;
    TMatGrid* f = Probe::FGrid(w);
    ASSERT_EQ(f->rowCount(), static_cast<int>(file.Fullteile.size()) + 1);
    for (std::size_t i = 0; i < file.Fullteile.size(); ++i)
        for (int key = 1; key <= FillerKeys; ++key)
            EXPECT_EQ(f->Cell(static_cast<int>(i), f->Model()->ColumnOf(key)), FillerCellText(file.Fullteile[i], key))
                << "filler part " << i << " key " << key;
}

std::string Tenths(double typed, bool inch) { return std::to_string(std::llround(typed * (inch ? 254.0 : 10.0))); }

} // namespace

TEST_F(MatTest, ReadShowsTheFileAndHoldsIt)
{
    const std::string path = MatFile("Spanplatte.vmf");
    WriteAll(path, Lines(FixtureLines()));
    TFormMat* w = Open(path);
    TMatGrid* g = Probe::STDGrid(w);

    EXPECT_EQ(w->windowTitle().toStdString(), w->MatCaption + " Spanplatte");
    EXPECT_EQ(w->Mat().Name.str(), "Spanplatte");
    ASSERT_EQ(g->rowCount(), 3); // two boards and the empty row
    EXPECT_EQ(Cell(g, 0, Col(g, 1)), "1");
    EXPECT_EQ(Cell(g, 0, Col(g, 2)), "2800.0");
    EXPECT_EQ(Cell(g, 0, Col(g, 4)), "5");
    EXPECT_EQ(Cell(g, 1, Col(g, 4)), "5.5");
    EXPECT_EQ(Cell(g, 0, Col(g, 11)), "X");
    EXPECT_EQ(Cell(g, 1, Col(g, 11)), "");
    EXPECT_EQ(Cell(g, 1, Col(g, 12)), "Rest");
    EXPECT_EQ(Cell(g, 2, Col(g, 2)), "");
    EXPECT_EQ(Cell(Probe::FGrid(w), 1, Col(Probe::FGrid(w), 2)), "Streifen");
    EXPECT_EQ(Probe::Matstarke(w)->Value(), 1.5);
    EXPECT_EQ(Probe::MmInch1(w)->Value(), -2.0);
    EXPECT_EQ(Probe::MmInch2(w)->Value(), 2.0);
    EXPECT_EQ(Probe::Plattenpreism(w)->Value(), 12.5);
    EXPECT_TRUE(Probe::Drehbarkeitja(w)->Checked());
    EXPECT_EQ(Probe::INfo(w, 10)->text().toStdString(), "Lager 3");
    EXPECT_TRUE(Probe::Fverwenden(w)->Checked());
    EXPECT_TRUE(FileRegistry::instance().isOpen(path));
    EXPECT_FALSE(FileRegistry::instance().mayWrite(path)); // held deny-write
    EXPECT_TRUE(messages_.empty());
    delete w;
    EXPECT_FALSE(FileRegistry::instance().isOpen(path));
    EXPECT_EQ(MatFormCount, 0);
}

// Boards, filler parts and settings typed by keys, each edit ended another
// way (Enter, Tab, a click elsewhere), saved, and read back into a new
// window: the file holds what was taken, in millimetres (in the grids what
// was ended with Enter or left for another control), and every row shown is
// the row the file holds.
TEST_F(MatTest, BothUnitsTypedValuesAreSavedAsTheirEditEnded)
{
    for (const bool inch : {false, true}) {
        SCOPED_TRACE(inch ? "inch" : "mm");
        if (inch)
            InchMode();
        const std::string path = MatFile(inch ? "Inch.vmf" : "Mm.vmf");
        WriteAll(path, Lines(FixtureLines()));
        TFormMat* w = Open(path);
        TMatGrid* g = Probe::STDGrid(w);

        // Board 1: length with Enter and the left trim left for another
        // control take their typing; width with Tab, count by a click on
        // another cell and the designation with Tab keep their values.
        Select(g, 0, Col(g, 2));
        Type(g, "100");
        Key(g, Qt::Key_Return);
        EXPECT_EQ(g->currentColumn(), Col(g, 3)); // moved on
        Type(g, "50");
        Key(g, Qt::Key_Tab);
        EXPECT_EQ(g->currentColumn(), Col(g, 4));
        Type(g, "7");
        ClickCell(g, 1, Col(g, 6));
        Select(g, 0, Col(g, 7));
        Type(g, "0.5");
        QTest::mouseClick(Probe::INfo(w, 3), Qt::LeftButton);
        Select(g, 0, Col(g, 12));
        Type(g, "Lager");
        Key(g, Qt::Key_Tab);
        EXPECT_EQ(Cell(g, 0, Col(g, 2)), inch ? "100.000" : "100.0");
        EXPECT_EQ(Cell(g, 0, Col(g, 4)), "5");

        // Settings: each number edit left another way; only the one
        // confirmed with Enter takes its typing.
        QTest::mouseClick(Probe::Matstarke(w), Qt::LeftButton);
        Type(Probe::Matstarke(w), "2");
        Key(Probe::Matstarke(w), Qt::Key_Tab);
        QTest::mouseClick(Probe::MmInch1(w), Qt::LeftButton);
        Type(Probe::MmInch1(w), "-1");
        QTest::mouseClick(Probe::Plattenpreism(w), Qt::LeftButton); // a click on the next field
        Type(Probe::Plattenpreism(w), "15.75");
        Key(Probe::Plattenpreism(w), Qt::Key_Tab);
        QTest::mouseClick(Probe::MmInch2(w), Qt::LeftButton);
        Type(Probe::MmInch2(w), "1.5");
        Key(Probe::MmInch2(w), Qt::Key_Return);
        QTest::mouseClick(Probe::INfo(w, 2), Qt::LeftButton);
        Type(Probe::INfo(w, 2), "zweite");
        Key(Probe::INfo(w, 2), Qt::Key_Tab);
        QTest::mouseClick(Probe::Drehbarkeitwahlfrei(w), Qt::LeftButton);

        // Filler parts: the designation typed into its box (leaving the box
        // takes it), the sizes with Tab and a click (dropped), the maximum
        // count with Enter, a new part made by a key in the empty row.
        Probe::PageControl1(w)->SetActivePage(Probe::TabSheet3(w));
        TMatGrid* f = Probe::FGrid(w);
        Select(f, 0, Col(f, 2));
        Type(f, "Sockel");
        ASSERT_TRUE(Probe::Bezeichnung(w)->isVisible());
        Key(f, Qt::Key_Tab);
        EXPECT_FALSE(Probe::Bezeichnung(w)->isVisible());
        EXPECT_EQ(f->currentColumn(), Col(f, 3));
        Type(f, "40");
        Key(f, Qt::Key_Tab);
        Type(f, "8");
        ClickCell(f, 0, Col(f, 5));
        Type(f, "12");
        Key(f, Qt::Key_Return);
        Select(f, 2, Col(f, 3));
        Type(f, "20");
        Key(f, Qt::Key_Tab);
        QTest::mouseClick(Probe::Fverwenden(w), Qt::LeftButton);
        QApplication::processEvents();

        int h = w->GetFileHandle();
        ASSERT_TRUE(w->WriteMaterialFile(std::string(), h));
        EXPECT_TRUE(messages_.empty()) << messages_.front();
        std::vector<std::string> expected = FixtureLines();
        expected[0] = "O1000 15 -20 1250 " + Tenths(1.5, inch) + " 10";
        expected[1] = "P2";
        expected[3] = "2 \"zweite\"";
        expected[12] = "Q5000 250 100 -20 50 20 \"21100000000000000000\" 100 10";
        expected[14] = "M" + Tenths(100, inch) + " 20700 50 0 " + Tenths(0.5, inch) + " 100 150 150 0 0 \"Platte\"";
        expected[17] = "F3 \"Sockel\" 5000 1000 12 0 1 0";
        const TFullteil& d = DefFullteil;
        expected.push_back("F8 \"" + d.Bezeichnung.str() + "\" " + std::to_string(d.Lange.toTenths()) + " "
                           + std::to_string(d.Breite.toTenths()) + " " + std::to_string(d.MaxStuckzahl) + " "
                           + std::to_string(d.IstStuckzahl) + " " + (d.Drehbar ? "1" : "0") + " "
                           + (d.Fverwenden ? "0" : "1"));
        EXPECT_EQ(ReadAll(path), encodeCodePage(Lines(expected), systemCodePage()));
        delete w;

        TFormMat* again = Open(path);
        ExpectGridsShowTheFile(again, path);
        EXPECT_EQ(Probe::Plattenpreism(again)->Value(), 12.5);
        EXPECT_TRUE(Probe::Drehbarkeitwahlfrei(again)->Checked());
        delete again;
    }
}

TEST_F(MatTest, BothUnitsUntouchedValuesStayExact)
{
    for (const bool inch : {false, true}) {
        SCOPED_TRACE(inch ? "inch" : "mm");
        if (inch)
            InchMode();
        const std::string path = MatFile("A.vmf");
        WriteAll(path, Lines(FixtureLines()));
        TFormMat* w = Open(path);
        TMatGrid* g = Probe::STDGrid(w);
        EXPECT_EQ(Cell(g, 0, Col(g, 2)), inch ? "110.236" : "2800.0");
        EXPECT_EQ(Probe::MmInch3(w)->TextVal(), inch ? "0.039" : "1.0");
        // Cells and edits entered and left without a change, an unrelated
        // edit, then a save: 2800 mm and the 2 mm tolerance stay.
        Select(g, 0, Col(g, 2));
        Key(g, Qt::Key_Backspace);
        Type(g, inch ? "110.236" : "2800.0");
        Key(g, Qt::Key_Tab);
        QTest::mouseClick(Probe::MmInch2(w), Qt::LeftButton);
        Key(Probe::MmInch2(w), Qt::Key_Tab);
        Select(g, 0, Col(g, 6));
        Type(g, "3");
        Key(g, Qt::Key_Return);
        int h = w->GetFileHandle();
        ASSERT_TRUE(w->WriteMaterialFile(std::string(), h));
        std::vector<std::string> expected = FixtureLines();
        expected[14] = "M28000 20700 50 3 100 100 150 150 0 0 \"Platte\"";
        EXPECT_EQ(ReadAll(path), Lines(expected));
        // The edits' limits are millimetres: 999 mm whatever the unit.
        QTest::mouseClick(Probe::Matstarke(w), Qt::LeftButton);
        Type(Probe::Matstarke(w), inch ? "39.5" : "999.9");
        Key(Probe::Matstarke(w), Qt::Key_Return);
        EXPECT_EQ(Probe::Matstarke(w)->Value(), 999);
        delete w;
    }
}

TEST_F(MatTest, EscapeDropsAnEditAndAKeyAColumnDoesNotTakeEndsIt)
{
    const std::string path = MatFile("A.vmf");
    WriteAll(path, Lines(FixtureLines()));
    TFormMat* w = Open(path);
    TMatGrid* g = Probe::STDGrid(w);
    Select(g, 0, Col(g, 3));
    Type(g, "99");
    Key(g, Qt::Key_Escape);
    EXPECT_EQ(Cell(g, 0, Col(g, 3)), "2070.0");
    EXPECT_EQ(w->Mat().Platten[0].Breite, Currency::fromInt(2070));
    // A letter in a length column closes the editor and the cell shows the
    // material again, which holds the digits typed before it.
    Type(g, "12x");
    EXPECT_FALSE(g->Editing());
    EXPECT_EQ(w->Mat().Platten[0].Breite, Currency::fromInt(12));
    // Without an open edit the letter is simply lost.
    Type(g, "y");
    EXPECT_FALSE(g->Editing());
    EXPECT_EQ(Cell(g, 0, Col(g, 3)), "12.0");
    delete w;
}

TEST_F(MatTest, EnterAndCellLimits)
{
    const std::string path = MatFile("A.vmf");
    WriteAll(path, Lines(FixtureLines()));
    TFormMat* w = Open(path);
    TMatGrid* g = Probe::STDGrid(w);
    struct Case {
        int key;
        const char* typed;
        const char* cell;
    };
    const Case cases[] = {
        {5, "12", "12"},            // integer column
        {2, "2070,55", "2070.6"},   // length column, decimal comma
        {6, "1500", "100"},         // priority limit while typing
        {7, "1500", "999.0"},       // trim limit, then formatted
        {2, "150000", "99999.0"},   // length limit
        {4, "150000", "99999"},     // a count is limited as a count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const int col = Col(g, c.key);
        Select(g, 0, col);
        Type(g, c.typed);
        Key(g, Qt::Key_Return);
        EXPECT_EQ(Cell(g, 0, col), c.cell);
    }
    EXPECT_EQ(w->Mat().Platten[0].Resstuck, 12);
    EXPECT_EQ(w->Mat().Platten[0].Prioritat, 100);
    EXPECT_EQ(w->Mat().Platten[0].Blinks, Currency::fromInt(999));
    EXPECT_EQ(w->Mat().Platten[0].Lange, Currency::fromInt(99999));
    EXPECT_EQ(w->Mat().Platten[0].Stuck, Currency::fromInt(99999));

    // A designation longer than 20 characters is refused with a beep: the
    // cell keeps the 20 characters typed before; a click on another cell
    // then puts the designation from before the edit back.
    const int bez = Col(g, 12);
    Select(g, 1, bez);
    Type(g, "123456789012345678901");
    EXPECT_EQ(Beeps, 1);
    EXPECT_FALSE(g->Editing());
    EXPECT_EQ(Cell(g, 1, bez), "12345678901234567890");
    EXPECT_EQ(w->Mat().Platten[1].Bezeichnung, "12345678901234567890");
    ClickCell(g, 0, bez);
    EXPECT_EQ(Cell(g, 1, bez), "Rest");
    EXPECT_EQ(w->Mat().Platten[1].Bezeichnung, "Rest");
    delete w;
}

TEST_F(MatTest, CheckColumnsToggleBySpaceDigitsAndDoubleClick)
{
    const std::string path = MatFile("A.vmf");
    WriteAll(path, Lines(FixtureLines()));
    TFormMat* w = Open(path);
    TMatGrid* g = Probe::STDGrid(w);
    const int use = Col(g, 11);
    Select(g, 0, use);
    Key(g, Qt::Key_Space);
    EXPECT_FALSE(w->Mat().Platten[0].STDverwenden);
    EXPECT_EQ(Cell(g, 0, use), "");
    QTest::keyClick(g, Qt::Key_1, Qt::KeypadModifier);
    EXPECT_TRUE(w->Mat().Platten[0].STDverwenden);
    Key(g, Qt::Key_0);
    EXPECT_FALSE(w->Mat().Platten[0].STDverwenden);
    const QRect r = g->visualRect(g->model()->index(1, use));
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    EXPECT_TRUE(w->Mat().Platten[1].STDverwenden);

    TMatGrid* f = Probe::FGrid(w);
    Probe::PageControl1(w)->SetActivePage(Probe::TabSheet3(w));
    const QRect fr = f->visualRect(f->model()->index(0, Col(f, 7)));
    QTest::mouseDClick(f->viewport(), Qt::LeftButton, Qt::NoModifier, fr.center());
    EXPECT_FALSE(w->Mat().Fullteile[0].Drehbar);
    delete w;
}

TEST_F(MatTest, NewMaterialTakesOneBoardAndRefusesASecondVisibly)
{
    auto* w = new TFormMat(nullptr);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(1200, 800);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->NewMaterial();
    TMatGrid* g = Probe::STDGrid(w);
    EXPECT_EQ(w->windowTitle().toStdString(), w->MatCaption + " " + UnbekanntName);
    EXPECT_EQ(w->GetFileHandle(), -1);
    EXPECT_EQ(g->rowCount(), 1);
    Select(g, 0, Col(g, 6));
    Type(g, "5");
    ASSERT_EQ(w->Mat().Platten.size(), 1u);
    EXPECT_EQ(w->Mat().Platten[0].Nr, 1);
    EXPECT_EQ(w->Mat().Platten[0].Lange, DefSTD.Lange);
    EXPECT_EQ(Cell(g, 0, Col(g, 2)), "2800.0");
    Key(g, Qt::Key_Return);
    EXPECT_EQ(w->Mat().Platten[0].Prioritat, 5);
    EXPECT_EQ(g->rowCount(), 2);

    // The empty row takes no second board: the key is refused with a
    // message, no row shows a board that would not be saved.
    for (const std::function<void()>& attempt :
         {std::function<void()>([&] { Select(g, 1, Col(g, 6)); Type(g, "7"); }),
          std::function<void()>([&] {
              QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(1, 2)).center());
          })}) {
        messages_.clear();
        attempt();
        ASSERT_TRUE(QTest::qWaitFor([&] { return messages_.size() == 1u; }));
        EXPECT_EQ(messages_[0], LangText("Mat", "KeinStandardformat"));
        EXPECT_EQ(w->Mat().Platten.size(), 1u);
        EXPECT_EQ(g->rowCount(), 2);
        EXPECT_FALSE(g->Editing());
        EXPECT_EQ(Cell(g, 1, Col(g, 6)), "");
    }
    delete w;
}

TEST_F(MatTest, FillerPartsTakeTheNextNumberAndKeepTheirOwn)
{
    std::vector<std::string> lines = FixtureLines();
    const std::string path = MatFile("A.vmf");
    WriteAll(path, Lines(lines));
    TFormMat* w = Open(path);
    TMatGrid* f = Probe::FGrid(w);
    Probe::PageControl1(w)->SetActivePage(Probe::TabSheet3(w));
    // Parts numbered 3 and 7: typing in the empty row makes part 8.
    Select(f, 2, Col(f, 5));
    Type(f, "4");
    ASSERT_EQ(w->Mat().Fullteile.size(), 3u);
    EXPECT_EQ(w->Mat().Fullteile[2].Nr, 8);
    EXPECT_EQ(Cell(f, 2, Col(f, 2)), DefFullteil.Bezeichnung.str());
    EXPECT_EQ(Cell(f, 2, Col(f, 3)), "600.0");
    Key(f, Qt::Key_Return);
    EXPECT_EQ(w->Mat().Fullteile[2].MaxStuckzahl, 4);

    // A number that another part has is refused on Enter with a message;
    // left with Tab it is not taken at all.
    for (Qt::Key end : {Qt::Key_Return, Qt::Key_Tab}) {
        messages_.clear();
        Select(f, 2, Col(f, 1));
        Type(f, "3");
        Key(f, end);
        QCoreApplication::processEvents();
        if (end == Qt::Key_Return) {
            ASSERT_EQ(messages_.size(), 1u);
            EXPECT_EQ(messages_[0], LangText("MAT", "Fnummerexist"));
        } else {
            EXPECT_TRUE(messages_.empty());
        }
        EXPECT_EQ(w->Mat().Fullteile[2].Nr, 8);
        EXPECT_EQ(Cell(f, 2, Col(f, 1)), "8");
    }
    delete w;
}

TEST_F(MatTest, DeleteRemovesOnlyRowsThatHoldRecords)
{
    const std::string path = MatFile("A.vmf");
    std::vector<std::string> lines = FixtureLines();
    lines.push_back("F9 \"Dritter\" 3000 500 5 0 0 1");
    WriteAll(path, Lines(lines));
    TFormMat* w = Open(path);
    TMatGrid* f = Probe::FGrid(w);
    Probe::PageControl1(w)->SetActivePage(Probe::TabSheet3(w));
    ASSERT_EQ(f->rowCount(), 4);
    auto selectRows = [&] {
        f->setFocus();
        f->setCurrentCell(1, 0);
        f->selectionModel()->select(QItemSelection(f->model()->index(1, 0), f->model()->index(3, 0)),
                                    QItemSelectionModel::Select);
    };
    selectRows();
    answer_ = IDNO;
    Key(f, Qt::Key_Delete);
    EXPECT_EQ(w->Mat().Fullteile.size(), 3u);
    answer_ = IDYES;
    selectRows();
    Key(f, Qt::Key_Delete);
    ASSERT_EQ(w->Mat().Fullteile.size(), 1u);
    EXPECT_EQ(w->Mat().Fullteile[0].Nr, 3);
    EXPECT_EQ(f->rowCount(), 2);
    EXPECT_EQ(messages_.size(), 2u);
    delete w;
}

TEST_F(MatTest, ColumnsMoveHideAndSaveAsALayout)
{
    const std::string path = MatFile("A.vmf");
    WriteAll(path, Lines(FixtureLines()));
    TFormMat* w = Open(path);
    TMatGrid* g = Probe::STDGrid(w);
    QHeaderView* header = g->horizontalHeader();
    // Dragging the title at position 2 to position 5: the keys at 3, 4 and
    // 5 move to 2, 3 and 4.
    header->moveSection(1, 4);
    // Hidden through its entry: width -1; shown again: 60.
    QAction* width = Probe::Columns(Probe::Boards(w))->findChild<QAction*>(QStringLiteral("STDp3"));
    ASSERT_NE(width, nullptr);
    g->setColumnWidth(Col(g, 3), 90);
    width->trigger();
    EXPECT_TRUE(g->isColumnHidden(Col(g, 3)));
    EXPECT_FALSE(width->isChecked());
    w->SaveLayout(DesktopPfad);
    EXPECT_EQ(ReadIniStr("Material", "STD2", "", DesktopPfad).substr(0, 2), "5 ");
    EXPECT_EQ(ReadIniStr("Material", "STD3", "", DesktopPfad), "2 -1");
    EXPECT_EQ(ReadIniStr("Material", "STD4", "", DesktopPfad).substr(0, 2), "3 ");
    width->trigger();
    EXPECT_FALSE(g->isColumnHidden(Col(g, 3)));
    EXPECT_EQ(g->columnWidth(Col(g, 3)), 60);

    // Applying the layout again keeps one entry per column, in grid order.
    w->LoadLayout();
    w->LoadLayout();
    ASSERT_EQ(Probe::Columns(Probe::Boards(w))->actions().size(), 12);
    EXPECT_EQ(Probe::Columns(Probe::Fillers(w))->actions().size(), 8);
    EXPECT_EQ(Probe::Columns(Probe::Boards(w))->actions()[1]->objectName().toStdString(), "STDp3");
    EXPECT_EQ(Cell(g, 0, header->logicalIndex(4)), "2800.0"); // the length now shown at position 5
    // The fixed first column only shows.
    Select(g, 0, header->logicalIndex(0));
    Type(g, "9");
    EXPECT_FALSE(g->Editing());
    delete w;
}

TEST_F(MatTest, UnknownRotationShowsNoChoiceAndIsKept)
{
    std::vector<std::string> lines = FixtureLines();
    lines[1] = "P7";
    const std::string path = MatFile("A.vmf");
    WriteAll(path, Lines(lines));
    TFormMat* w = Open(path);
    EXPECT_FALSE(Probe::Drehbarkeitnein(w)->Checked() || Probe::Drehbarkeitja(w)->Checked() || Probe::Drehbarkeitwahlfrei(w)->Checked());
    int h = w->GetFileHandle();
    ASSERT_TRUE(w->WriteMaterialFile(std::string(), h));
    EXPECT_EQ(ReadAll(path), Lines(lines));
    QTest::mouseClick(Probe::Drehbarkeitnein(w), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(w->Mat().Param.Drehbarkeit, 0);
    delete w;
}

TEST_F(MatTest, SettingsFollowTheirControls)
{
    const std::string path = MatFile("A.vmf");
    WriteAll(path, Lines(FixtureLines()));
    TFormMat* w = Open(path);
    Probe::Matstarke(w)->SetValue(3.0);
    Probe::INfo(w, 2)->setText(QStringLiteral("zweite \"Zeile\""));
    w->ReadBackSettings();
    EXPECT_EQ(w->Mat().Param.Materialstarke, Currency::fromInt(3));
    int h = w->GetFileHandle();
    ASSERT_TRUE(w->WriteMaterialFile(std::string(), h));
    const std::string bytes = ReadAll(path);
    EXPECT_EQ(bytes.substr(0, 25), "O1000 30 -20 1250 20 10\r\n");
    // The format has no escape for a double quote.
    EXPECT_NE(bytes.find("2 \"zweite 'Zeile'\"\r\n"), std::string::npos);
    delete w;
}

// The settings edits in both units: a value typed finer than the material
// file keeps (three inch decimals are finer than its tenths of a
// millimetre; a pasted text may be finer in millimetres, or than the
// price's hundredths) is kept at the file's precision, rounded as the edit
// shows it, an exact half away from zero, below zero too. The edit shows
// what it kept, a save writes it, a reopened window shows it again, and
// Enter on the value unchanged keeps it exactly.
TEST_F(MatTest, BothUnitsSettingsShowWhatTheFileKeeps)
{
    struct Case {
        bool inch;
        TMmInch* (*edit)(const TFormMat*);
        const char* typed;
        bool pasted;
        const char* shown;
        std::size_t value; // of the O line: 2 margin, 3 gap, 4 price, 5 and 6 tolerances
        const char* file;
    } const cases[] = {
        {true, Probe::Matstarke, "0.050", false, "0.051", 2, "13"}, // 1.27 mm keeps 1.3 mm
        {true, Probe::MmInch1, "0.041", false, "0.039", 3, "10"},
        {true, Probe::MmInch2, "0.250", false, "0.252", 5, "64"}, // 6.35 mm, a half
        {true, Probe::MmInch2, "0.039", false, "0.039", 5, "10"},
        {true, Probe::MmInch3, "-0.039", false, "-0.039", 6, "-10"},
        {true, Probe::MmInch3, "-0.035", false, "-0.035", 6, "-9"},
        {false, Probe::Matstarke, "2.5", false, "2.5", 2, "25"},
        {false, Probe::MmInch1, "10.45", true, "10.5", 3, "105"},
        {false, Probe::MmInch3, "-0.35", true, "-0.4", 6, "-4"},
        {false, Probe::Plattenpreism, "0.125", true, "0.13", 4, "13"},
    };
    const std::string path = MatFile("A.vmf");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.pasted ? " pasted" : " typed") + (c.inch ? ", inch" : ", mm"));
        InchMode(c.inch);
        WriteAll(path, Lines(FixtureLines()));
        TFormMat* w = Open(path);
        TMmInch* e = c.edit(w);
        QTest::mouseClick(e, Qt::LeftButton);
        if (c.pasted) {
            QApplication::clipboard()->setText(QString::fromLatin1(c.typed));
            QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        } else {
            Type(e, c.typed);
        }
        Key(e, Qt::Key_Return);
        EXPECT_EQ(e->TextVal(), c.shown);
        const double kept = e->Value();
        for (int round = 0; round < 3; ++round) {
            QTest::mouseClick(e, Qt::LeftButton);
            Key(e, Qt::Key_Return);
        }
        EXPECT_EQ(e->Value(), kept);
        int h = w->GetFileHandle();
        ASSERT_TRUE(w->WriteMaterialFile(std::string(), h));
        delete w;
        const std::string saved = ReadAll(path);
        std::istringstream first(saved.substr(0, saved.find('\r')));
        std::vector<std::string> values;
        for (std::string v; first >> v;)
            values.push_back(v);
        ASSERT_EQ(values.size(), 6u);
        EXPECT_EQ(values[c.value - 1], c.file);
        TFormMat* again = Open(path);
        EXPECT_EQ(c.edit(again)->TextVal(), c.shown);
        delete again;
    }
}

TEST_F(MatTest, AWriteProtectedFileIsLeftAsItWasAndReported)
{
    const std::string path = MatFile("A.vmf");
    const std::string original = Lines(FixtureLines());
    WriteAll(path, original);
    TFormMat* w = Open(path);
    ::chmod(path.c_str(), 0444);
    TMatGrid* g = Probe::STDGrid(w);
    Select(g, 0, Col(g, 6));
    Type(g, "4");
    Key(g, Qt::Key_Return);
    int h = w->GetFileHandle();
    EXPECT_FALSE(w->WriteMaterialFile(std::string(), h));
    EXPECT_EQ(h, -1);
    EXPECT_EQ(w->GetFileHandle(), -1);
    EXPECT_EQ(ReadAll(path), original);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], path + " " + Writeprotect1);
    ::chmod(path.c_str(), 0644);
    delete w;
}

// A save that another save of the same file overtook (both renamed a whole
// file in, the other right after this one) says so: the user checks the
// file and saves again. The window keeps what was typed.
TEST_F(MatTest, ASaveThatAnotherSaveReplacedSaysSo)
{
    const std::string path = MatFile("A.vmf");
    WriteAll(path, Lines(FixtureLines()));
    TFormMat* w = Open(path);
    Probe::Matstarke(w)->SetValue(3.0);
    // The writer's hook stands in for the other save's rename.
    int h = w->GetFileHandle();
    {
        const SafeFileWriteHook otherSave([&](const std::string& File) { return File == path ? SavedMeanwhileError : 0; });
        EXPECT_FALSE(w->WriteMaterialFile(std::string(), h));
    }
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], SavedMeanwhileMessage(path));
    EXPECT_EQ(messages_[0], path + " " + LangText("ERROR", "GleichzeitigErsetzt"));
    w->ReadBackSettings();
    EXPECT_EQ(w->Mat().Param.Materialstarke, Currency::fromInt(3));
    // Saved again, the file holds what the window holds.
    h = w->GetFileHandle();
    EXPECT_TRUE(w->WriteMaterialFile(std::string(), h));
    EXPECT_EQ(ReadAll(path).substr(0, 25), "O1000 30 -20 1250 20 10\r\n");
    delete w;
}

// A file with as many boards, remnants and filler parts as the window takes
// is saved whole; one line more is said on opening, and no save writes a
// shorter file.
TEST_F(MatTest, AFileBeyondTheListsIsNeverWrittenShorter)
{
    for (const test::ListCounts& c : test::ListLimitCases()) {
        SCOPED_TRACE(c.name());
        const std::vector<std::string> fixture = FixtureLines();
        std::vector<std::string> lines(fixture.begin(), fixture.begin() + 14); // O ... B
        const std::string path = MatFile("Big.vmf");
        const std::string original = Lines(lines) + test::ListLines(c);
        WriteAll(path, original);
        messages_.clear();
        TFormMat* w = Open(path);
        const std::string warning = "Big.vmf " + LangText("Mat", "ZuVieleZeilen");
        EXPECT_EQ(w->Overflowed(), c.over);
        EXPECT_EQ(messages_, c.over ? std::vector<std::string>{warning} : std::vector<std::string>{});
        int h = w->GetFileHandle();
        EXPECT_EQ(w->WriteMaterialFile(std::string(), h), !c.over);
        EXPECT_EQ(ReadAll(path), original);
        // Save as onto a new name is refused as well.
        h = -1;
        EXPECT_EQ(w->WriteMaterialFile(MatFile("Copy.vmf"), h), !c.over);
        EXPECT_EQ(fileExists(MatFile("Copy.vmf")), !c.over);
        ::unlink(MatFile("Copy.vmf").c_str());
        // A refused save keeps the window when closing is answered Yes.
        if (c.over) {
            EXPECT_EQ(messages_.back(), warning);
            Probe::INfo(w, 1)->setText(QStringLiteral("x"));
            answer_ = IDYES;
            EXPECT_FALSE(w->close());
            answer_ = IDNO;
        }
        delete w;
        EXPECT_EQ(ReadAll(path), original);
    }
}

// Closing asks each time, changed or not: Cancel keeps the window, No
// closes it without saving, Yes saves what the grids hold (also a number
// still being typed) and closes. A new material that has no file to save
// to stays open on Yes.
TEST_F(MatTest, ClosingAsksToSave)
{
    const std::string path = MatFile("A.vmf");
    const std::string original = Lines(FixtureLines());
    const std::vector<std::string> question{LangText("Mat", "SpeichernAsk")};
    WriteAll(path, original);
    TFormMat* u = Open(path);
    answer_ = IDCANCEL;
    EXPECT_FALSE(u->close());
    EXPECT_EQ(messages_, question);
    EXPECT_EQ(MatFormCount, 1);
    EXPECT_TRUE(FileRegistry::instance().isOpen(path));
    messages_.clear();
    answer_ = IDNO;
    EXPECT_TRUE(u->close());
    EXPECT_EQ(messages_, question);
    EXPECT_EQ(MatFormCount, 0);
    EXPECT_FALSE(FileRegistry::instance().isOpen(path));
    EXPECT_EQ(ReadAll(path), original);
    delete u;

    TFormMat* w = Open(path);
    TMatGrid* g = Probe::STDGrid(w);
    Select(g, 0, Col(g, 6));
    Type(g, "4");
    ASSERT_TRUE(g->Editing());
    messages_.clear();
    answer_ = IDYES;
    EXPECT_TRUE(w->close());
    EXPECT_EQ(messages_, question);
    EXPECT_EQ(MatFormCount, 0);
    EXPECT_FALSE(FileRegistry::instance().isOpen(path));
    EXPECT_NE(ReadAll(path).find("M28000 20700 50 4 "), std::string::npos);
    delete w;

    auto* n = new TFormMat(nullptr);
    n->setAttribute(Qt::WA_DeleteOnClose, false);
    n->NewMaterial();
    answer_ = IDYES;
    EXPECT_FALSE(n->close());
    answer_ = IDNO;
    EXPECT_TRUE(n->close());
    EXPECT_EQ(MatFormCount, 0);
    delete n;
}

TEST_F(MatTest, DesignationBoxTakesWhatIsTypedAndKeepsNewNames)
{
    WriteAll(BezeichnungDatei, "Leiste\r\nSockel\r\n");
    const std::string path = MatFile("A.vmf");
    WriteAll(path, Lines(FixtureLines()));
    TFormMat* w = Open(path);
    QComboBox* box = Probe::Bezeichnung(w);
    EXPECT_EQ(box->count(), 2);
    TMatGrid* f = Probe::FGrid(w);
    Probe::PageControl1(w)->SetActivePage(Probe::TabSheet3(w));
    // The first key typed is the first letter of the new text.
    Select(f, 1, Col(f, 2));
    Type(f, "Füllteil");
    ASSERT_TRUE(box->isVisible());
    Key(f, Qt::Key_Return);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(w->Mat().Fullteile[1].Bezeichnung.str(), "Füllteil");
    EXPECT_EQ(Cell(f, 1, Col(f, 2)), "Füllteil");
    // A click on another cell takes the text into the box's own row.
    Select(f, 0, Col(f, 2));
    Type(f, "Blende");
    ClickCell(f, 1, Col(f, 5));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !box->isVisible(); }));
    EXPECT_EQ(w->Mat().Fullteile[0].Bezeichnung.str(), "Blende");
    EXPECT_EQ(f->currentRow(), 1);
    // Escape drops it; a name already in the list (trimmed, any case) is
    // not added twice.
    Select(f, 0, Col(f, 2));
    Type(f, "x");
    Key(f, Qt::Key_Escape);
    EXPECT_EQ(w->Mat().Fullteile[0].Bezeichnung.str(), "Blende");
    Select(f, 0, Col(f, 2));
    Type(f, " sockel ");
    Key(f, Qt::Key_Return);
    EXPECT_EQ(box->count(), 4);
    answer_ = IDYES;
    int h = w->GetFileHandle();
    ASSERT_TRUE(w->WriteMaterialFile(std::string(), h));
    EXPECT_NE(ReadAll(path).find("F7 \"F\xFCllteil\" 3000"), std::string::npos);
    answer_ = IDNO;
    EXPECT_TRUE(w->close());
    EXPECT_EQ(ReadAll(BezeichnungDatei), "Leiste\r\nSockel\r\nF\xFCllteil\r\nBlende\r\n");
    delete w;
}

TEST_F(MatTest, ScrollButtonsMoveTheCurrentCellWithinTheGrid)
{
    std::vector<std::string> lines = FixtureLines();
    for (int i = 10; i < 40; ++i)
        lines.push_back("F" + std::to_string(i) + " \"T\" 3000 500 5 0 0 1");
    const std::string path = MatFile("A.vmf");
    WriteAll(path, Lines(lines));
    TFormMat* w = Open(path);
    Probe::PageControl1(w)->SetActivePage(Probe::TabSheet3(w));
    QApplication::processEvents();
    TMatGridPanel* s = Probe::Fillers(w);
    TMatGrid* f = s->Grid();
    s->UpdateScrollers();
    EXPECT_TRUE(Probe::VScroll(s)->isVisible());
    auto button = [&](const char* name) { return w->findChild<TZEQRPanelClickBm*>(QLatin1String(name)); };
    f->setCurrentCell(0, 0);
    button("ZEQRPanelClickBm10")->Click(); // one row down
    EXPECT_EQ(f->currentRow(), 1);
    button("ZEQRPanelClickBm21")->Click(); // 7 rows down
    EXPECT_EQ(f->currentRow(), 8);
    button("ZEQRPanelClickBm11")->Click(); // 7 rows up
    button("ZEQRPanelClickBm11")->Click();
    EXPECT_EQ(f->currentRow(), 0); // not above the first row
    button("ZEQRPanelClickBm25")->Click(); // 7 columns right
    EXPECT_EQ(f->currentColumn(), 7);
    button("ZEQRPanelClickBm24")->Click(); // one column left
    EXPECT_EQ(f->currentColumn(), 6);
    // The vertical gauge counts from the bottom.
    EXPECT_EQ(Probe::VGauge(s)->Maxvalue(), f->rowCount());
    EXPECT_EQ(Probe::VGauge(s)->Progress(), f->rowCount() - 1);
    EXPECT_EQ(f->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    for (const char* name : {"ZEQRPanelClickBm10", "ZEQRPanelClickBm21", "ZEQRPanelClickBm24", "ZEQRPanelClickBm12",
                             "ZEQRPanelClickBm19"})
        EXPECT_EQ(button(name)->BmpIndex(), 0) << name;
    f->setCurrentCell(5, 2);
    EXPECT_EQ(Probe::VGauge(s)->Progress(), f->rowCount() - 6);
    EXPECT_EQ(Probe::HGauge(s)->Progress(), 2);
    delete w;
}

TEST_F(MatTest, APriceAboveThePriceEditsMaximumIsKeptWhenNotEdited)
{
    std::vector<std::string> lines = FixtureLines();
    lines[0] = "O1000 15 -20 12500 20 10";
    const std::string path = MatFile("A.vmf");
    WriteAll(path, Lines(lines));
    TFormMat* w = Open(path);
    QTest::mouseClick(Probe::Plattenpreism(w), Qt::LeftButton);
    Key(Probe::Plattenpreism(w), Qt::Key_Tab);
    int h = w->GetFileHandle();
    ASSERT_TRUE(w->WriteMaterialFile(std::string(), h));
    EXPECT_EQ(ReadAll(path), Lines(lines));
    delete w;
}

TEST_F(MatTest, TheMaterialPageFitsAnEightHundredBySixHundredScreenInBothLanguagesAndUnits)
{
    const std::string path = MatFile("A.vmf");
    WriteAll(path, Lines(FixtureLines()));
    const LanguageFileScope language;
    const std::string german = SprachDatei;
    for (const bool english : {false, true})
        for (const int unit : {0, 1}) {
            SprachDatei = english ? std::string(VELTO_SOURCE_DIR) + "/data/SPRACHEN/English.txt" : german;
            ReloadLanguageFile();
            Masseinheit = unit;
            MassText = unit ? "inch" : "mm";
            MassDezimal = unit ? 3 : 1;
            TFormMat* w = Open(path);
            // The window's client area in an 800 x 600 main window.
            w->resize(800, 556);
            QCoreApplication::processEvents();
            const QString where = QStringLiteral("%1 %2").arg(english ? "English" : "German", MassText.c_str());
            TMatBoardPage* p = Probe::TabSheet1(w);
            // Every settings control gets at least the room it needs, and
            // none lies under the board grid or beyond the page.
            for (QWidget* c : p->findChildren<QWidget*>()) {
                if (!c->isVisible() || c->isAncestorOf(Probe::GroupBox1(w)) || Probe::GroupBox1(w)->isAncestorOf(c) || c == Probe::GroupBox1(w))
                    continue;
                if (!qobject_cast<TMmInch*>(c) && !qobject_cast<TZEQRadioButton*>(c) && !qobject_cast<QLineEdit*>(c))
                    continue;
                const QRect r(c->mapTo(p, QPoint(0, 0)), c->size());
                EXPECT_GE(c->height(), c->minimumSizeHint().height()) << where.toStdString() << " " << c->objectName().toStdString();
                EXPECT_GT(r.top(), Probe::GroupBox1(w)->geometry().bottom()) << where.toStdString() << " " << c->objectName().toStdString();
                EXPECT_LE(r.bottom(), p->height()) << where.toStdString() << " " << c->objectName().toStdString();
            }
            delete w;
        }
}
