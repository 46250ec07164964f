// The material window: reading a file into the grids and controls, editing
// boards and filler parts by keys, the cell rules, the column layout, saving
// and closing.
#include "MatFixture.h"

#include "materials/MaterialFile.h"
#include "common/Ini.h"
#include "controls/MmInch.h"
#include "controls/ZEQCheckbox.h"
#include "controls/ZEQPages.h"
#include "order/AuftrForm.h"
#include "controls/ZEQRadioButton.h"
#include "controls/ZEQSeiten.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>

#include <sys/stat.h>

using namespace velto;
using namespace velto::testing;

TEST_F(MatTest, ReadShowsTheFileAndAnEditEndedWithEnterIsSavedByteExactly)
{
    const std::string path = MatFile("Spanplatte.vmf");
    WriteAll(path, Lines(FixtureLines()));
    TFormMat* w = Open(path);
    TMatGrid* g = w->STDGrid;

    EXPECT_EQ(w->windowTitle().toStdString(), w->MatCaption + " Spanplatte");
    EXPECT_EQ(w->Mat().Name.str(), "Spanplatte");
    ASSERT_EQ(g->rowCount(), 3); // two boards and the empty row
    EXPECT_EQ(Cell(g, 0, Col(w, g, 1)), "1");
    EXPECT_EQ(Cell(g, 0, Col(w, g, 2)), "2800.0");
    EXPECT_EQ(Cell(g, 0, Col(w, g, 4)), "5");
    EXPECT_EQ(Cell(g, 1, Col(w, g, 4)), "5.5");
    EXPECT_EQ(Cell(g, 0, Col(w, g, 11)), "X");
    EXPECT_EQ(Cell(g, 1, Col(w, g, 11)), "");
    EXPECT_EQ(Cell(g, 1, Col(w, g, 12)), "Rest");
    EXPECT_EQ(w->FGrid->rowCount(), 3);
    EXPECT_EQ(Cell(w->FGrid, 1, Col(w, w->FGrid, 2)), "Streifen");
    EXPECT_EQ(w->Matstarke->Value(), 1.5);
    EXPECT_EQ(w->MmInch1->Value(), -2.0);
    EXPECT_EQ(w->MmInch2->Value(), 2.0);
    EXPECT_EQ(w->Plattenpreism->Value(), 12.5);
    EXPECT_TRUE(w->Drehbarkeitja->Checked());
    EXPECT_EQ(w->INfo[10]->text().toStdString(), "Lager 3");
    EXPECT_TRUE(w->Fverwenden->Checked());
    EXPECT_TRUE(FileRegistry::instance().isOpen(path));
    EXPECT_FALSE(FileRegistry::instance().mayWrite(path)); // held deny-write

    // The length of board 1: typed, ended with Enter.
    Select(g, 0, Col(w, g, 2));
    Type(g, "2500");
    Key(g, Qt::Key_Return);
    EXPECT_EQ(Cell(g, 0, Col(w, g, 2)), "2500.0");
    EXPECT_EQ(w->Mat().Platten[0].Lange, Currency::fromInt(2500));
    EXPECT_EQ(g->currentColumn(), Col(w, g, 2) + 1); // moved on

    int h = w->GetFileHandle();
    ASSERT_TRUE(w->WriteMaterialFile(std::string(), h));
    std::vector<std::string> expected = FixtureLines();
    expected[14] = "M25000 20700 50 0 100 100 150 150 0 0 \"Platte\"";
    EXPECT_EQ(ReadAll(path), Lines(expected));
    EXPECT_GE(h, 0);
    EXPECT_EQ(h, w->GetFileHandle());
    EXPECT_TRUE(FileRegistry::instance().isOpen(path));
    delete w;
    EXPECT_FALSE(FileRegistry::instance().isOpen(path));
    EXPECT_EQ(MatFormCount, 0);
}

TEST_F(MatTest, AnEditLeftWithoutEnterIsUndoneWhenAnotherCellIsChosen)
{
    const std::string path = MatFile("A.vmf");
    WriteAll(path, Lines(FixtureLines()));
    TFormMat* w = Open(path);
    TMatGrid* g = w->STDGrid;
    Select(g, 0, Col(w, g, 3));
    Type(g, "99");
    // A click elsewhere ends the edit without Enter.
    g->setCurrentCell(1, Col(w, g, 5));
    EXPECT_EQ(Cell(g, 0, Col(w, g, 3)), "2070.0");
    EXPECT_EQ(w->Mat().Platten[0].Breite, Currency::fromInt(2070));
    delete w;
}

TEST_F(MatTest, EnterAndCellLimits)
{
    const std::string path = MatFile("A.vmf");
    WriteAll(path, Lines(FixtureLines()));
    TFormMat* w = Open(path);
    TMatGrid* g = w->STDGrid;
    struct Case {
        int key;
        const char* text;
        const char* cell;
    };
    // Text put into the cell as the editor would, then Enter.
    const Case cases[] = {
        {5, "12a", "0"},           // integer column: not all digits
        {2, "2070,55", "2070.6"},  // length column, decimal comma
        {6, "1500", "100"},        // priority limit
        {7, "1500", "999.0"},      // trim limit, then formatted
        {2, "150000", "99999.0"},  // length limit, then formatted
        {1, "5000", "1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const int col = Col(w, g, c.key);
        Select(g, 0, col);
        g->item(0, col)->setText(QString::fromLatin1(c.text));
        Key(g, Qt::Key_Return);
        EXPECT_EQ(Cell(g, 0, col), c.cell);
    }
    EXPECT_EQ(w->Mat().Platten[0].Resstuck, 0);
    EXPECT_EQ(w->Mat().Platten[0].Prioritat, 100);
    EXPECT_EQ(w->Mat().Platten[0].Blinks, Currency::fromInt(999));
    EXPECT_EQ(w->Mat().Platten[0].Lange, Currency::fromInt(99999));
    EXPECT_EQ(w->Mat().Platten[0].Nr, 1000);

    // A designation longer than 20 characters is refused with a beep.
    const int bez = Col(w, g, 12);
    Select(g, 1, bez);
    g->item(1, bez)->setText(QStringLiteral("123456789012345678901"));
    EXPECT_EQ(Beeps, 1);
    EXPECT_EQ(Cell(g, 1, bez), "Rest");
    EXPECT_EQ(w->Mat().Platten[1].Bezeichnung, "Rest");

    // A key an integer column does not take is lost.
    Select(g, 0, Col(w, g, 6));
    Type(g, "x");
    EXPECT_FALSE(g->Editing());
    EXPECT_EQ(Cell(g, 0, Col(w, g, 6)), "100");
    delete w;
}

TEST_F(MatTest, CheckColumnsToggleBySpaceDigitsAndDoubleClick)
{
    const std::string path = MatFile("A.vmf");
    WriteAll(path, Lines(FixtureLines()));
    TFormMat* w = Open(path);
    TMatGrid* g = w->STDGrid;
    const int use = Col(w, g, 11);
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

    TMatGrid* f = w->FGrid;
    w->PageControl1->SetActivePage(w->TabSheet3);
    const QRect fr = f->visualRect(f->model()->index(0, Col(w, f, 7)));
    QTest::mouseDClick(f->viewport(), Qt::LeftButton, Qt::NoModifier, fr.center());
    EXPECT_FALSE(w->Mat().Fullteile[0].Drehbar);
    delete w;
}

TEST_F(MatTest, NewMaterialAddsOneBoardFromTheDefaultsAndFillerPartsAfterTheHighestNumber)
{
    auto* w = new TFormMat(nullptr);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(1200, 800);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->NewMaterial();
    TMatGrid* g = w->STDGrid;
    EXPECT_EQ(w->windowTitle().toStdString(), w->MatCaption + " " + UnbekanntName);
    EXPECT_EQ(w->GetFileHandle(), -1);
    EXPECT_EQ(g->rowCount(), 1);
    Select(g, 0, Col(w, g, 6));
    Type(g, "5");
    ASSERT_EQ(w->Mat().Platten.size(), 1u);
    EXPECT_EQ(w->Mat().Platten[0].Nr, 1);
    EXPECT_EQ(w->Mat().Platten[0].Lange, DefSTD.Lange);
    EXPECT_EQ(Cell(g, 0, Col(w, g, 2)), "2800.0");
    Key(g, Qt::Key_Return);
    EXPECT_EQ(w->Mat().Platten[0].Prioritat, 5);
    // The next empty row takes no second board.
    Select(g, 1, Col(w, g, 6));
    Type(g, "7");
    EXPECT_EQ(w->Mat().Platten.size(), 1u);

    // Filler parts numbered 3 and 7: typing in the empty row makes part 8.
    TFullteil a = DefFullteil, b = DefFullteil;
    a.Nr = 3;
    b.Nr = 7;
    w->Mat().Fullteile = {a, b};
    w->ShowMaterial();
    TMatGrid* f = w->FGrid;
    w->PageControl1->SetActivePage(w->TabSheet3);
    Select(f, 2, Col(w, f, 5));
    Type(f, "4");
    ASSERT_EQ(w->Mat().Fullteile.size(), 3u);
    EXPECT_EQ(w->Mat().Fullteile[2].Nr, 8);
    EXPECT_EQ(Cell(f, 2, Col(w, f, 2)), DefFullteil.Bezeichnung.str());
    EXPECT_EQ(Cell(f, 2, Col(w, f, 3)), "600.0");

    // A number that another part has is refused on Enter.
    Key(f, Qt::Key_Escape);
    Select(f, 2, Col(w, f, 1));
    f->item(2, Col(w, f, 1))->setText(QStringLiteral("3"));
    Key(f, Qt::Key_Return);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], LangText("MAT", "Fnummerexist"));
    EXPECT_EQ(w->Mat().Fullteile[2].Nr, 8);
    delete w;
}

TEST_F(MatTest, DeleteRemovesOnlyRowsThatHoldRecords)
{
    const std::string path = MatFile("A.vmf");
    std::vector<std::string> lines = FixtureLines();
    lines.push_back("F9 \"Dritter\" 3000 500 5 0 0 1");
    WriteAll(path, Lines(lines));
    TFormMat* w = Open(path);
    TMatGrid* f = w->FGrid;
    w->PageControl1->SetActivePage(w->TabSheet3);
    ASSERT_EQ(f->rowCount(), 4);
    f->setFocus();
    f->setCurrentCell(1, 0);
    f->setRangeSelected(QTableWidgetSelectionRange(1, 0, 3, 0), true);
    answer_ = IDNO;
    Key(f, Qt::Key_Delete);
    EXPECT_EQ(w->Mat().Fullteile.size(), 3u);
    answer_ = IDYES;
    f->setRangeSelected(QTableWidgetSelectionRange(1, 0, 3, 0), true);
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
    TMatGrid* g = w->STDGrid;
    // Dragging the title at position 2 to position 5.
    w->ColumnMoved(g, 1, 4);
    QApplication::processEvents();
    const auto& t = w->ColumnTable(g);
    EXPECT_EQ(t[1].Pos, 5);
    EXPECT_EQ(t[2].Pos, 2);
    EXPECT_EQ(t[3].Pos, 3);
    EXPECT_EQ(t[4].Pos, 4);
    EXPECT_EQ(Cell(g, 0, 4), "2800.0"); // the length now in grid column 4
    EXPECT_EQ(Cell(g, 0, 1), "2070.0");

    // Hidden through its entry: width -1; shown again: 60.
    const int widthCol = w->ColumnOfKey(g, 3);
    g->setColumnWidth(widthCol, 90);
    w->ColumnEntryClick(g, 3);
    EXPECT_TRUE(g->isColumnHidden(widthCol));
    w->SaveLayout(DesktopPfad);
    EXPECT_EQ(ReadIniStr("Material", "STD3", "", DesktopPfad), "2 -1");
    EXPECT_EQ(ReadIniStr("Material", "STD2", "", DesktopPfad), "5 60");
    w->ColumnEntryClick(g, 3);
    EXPECT_FALSE(g->isColumnHidden(widthCol));
    EXPECT_EQ(g->columnWidth(widthCol), 60);

    // Applying the layout again keeps one entry per column.
    w->LoadLayout();
    w->LoadLayout();
    EXPECT_EQ(w->STDSpaltenea->actions().size(), 12);
    EXPECT_EQ(w->FSpaltenea->actions().size(), 8);
    EXPECT_EQ(w->ColumnTable(g)[1].Pos, 5);
    delete w;
}

TEST_F(MatTest, InchModeKeepsUntouchedValuesExact)
{
    Masseinheit = 1;
    MassDezimal = 3;
    MassText = "inch";
    const std::string path = MatFile("A.vmf");
    WriteAll(path, Lines(FixtureLines()));
    TFormMat* w = Open(path);
    TMatGrid* g = w->STDGrid;
    EXPECT_EQ(Cell(g, 0, Col(w, g, 2)), "110.236");
    // An unrelated edit, then a save: 2800 mm and the 2 mm tolerance stay.
    Select(g, 0, Col(w, g, 6));
    Type(g, "3");
    Key(g, Qt::Key_Return);
    int h = w->GetFileHandle();
    ASSERT_TRUE(w->WriteMaterialFile(std::string(), h));
    std::vector<std::string> expected = FixtureLines();
    expected[14] = "M28000 20700 50 3 100 100 150 150 0 0 \"Platte\"";
    EXPECT_EQ(ReadAll(path), Lines(expected));
    delete w;
}

TEST_F(MatTest, SettingsFollowTheirControls)
{
    const std::string path = MatFile("A.vmf");
    WriteAll(path, Lines(FixtureLines()));
    TFormMat* w = Open(path);
    w->Matstarke->SetValue(3.0);
    w->Drehbarkeitwahlfrei->SetChecked(true);
    w->Drehbarkeitja->SetChecked(false);
    w->INfo[2]->setText(QStringLiteral("zweite \"Zeile\""));
    w->ReadBackSettings();
    EXPECT_EQ(w->Mat().Param.Materialstarke, Currency::fromInt(3));
    EXPECT_EQ(w->Mat().Param.Drehbarkeit, 2);
    int h = w->GetFileHandle();
    ASSERT_TRUE(w->WriteMaterialFile(std::string(), h));
    const std::string bytes = ReadAll(path);
    EXPECT_EQ(bytes.substr(0, 25), "O1000 30 -20 1250 20 10\r\n");
    EXPECT_NE(bytes.find("P2\r\n"), std::string::npos);
    // The format has no escape for a double quote.
    EXPECT_NE(bytes.find("2 \"zweite 'Zeile'\"\r\n"), std::string::npos);
    delete w;
}

TEST_F(MatTest, AWriteProtectedFileIsLeftAsItWasAndReported)
{
    const std::string path = MatFile("A.vmf");
    const std::string original = Lines(FixtureLines());
    WriteAll(path, original);
    TFormMat* w = Open(path);
    ::chmod(path.c_str(), 0444);
    Select(w->STDGrid, 0, Col(w, w->STDGrid, 6));
    Type(w->STDGrid, "4");
    Key(w->STDGrid, Qt::Key_Return);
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

TEST_F(MatTest, ClosingAsksToSave)
{
    const std::string path = MatFile("A.vmf");
    const std::string original = Lines(FixtureLines());
    WriteAll(path, original);
    // Nothing changed: closed without a question.
    TFormMat* u = Open(path);
    EXPECT_TRUE(u->close());
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(MatFormCount, 0);
    delete u;

    TFormMat* w = Open(path);
    ASSERT_EQ(MatFormCount, 1);
    Select(w->STDGrid, 0, Col(w, w->STDGrid, 6));
    Type(w->STDGrid, "4");
    Key(w->STDGrid, Qt::Key_Return);

    answer_ = IDCANCEL;
    EXPECT_FALSE(w->close());
    EXPECT_EQ(MatFormCount, 1);
    EXPECT_TRUE(FileRegistry::instance().isOpen(path));

    answer_ = IDYES;
    EXPECT_TRUE(w->close());
    EXPECT_EQ(MatFormCount, 0);
    EXPECT_FALSE(FileRegistry::instance().isOpen(path));
    EXPECT_NE(ReadAll(path), original);
    EXPECT_NE(ReadAll(path).find("M28000 20700 50 4 "), std::string::npos);
    delete w;
    EXPECT_EQ(MatFormCount, 0);

    // A changed new material has no file to save to: Yes keeps it open.
    auto* n = new TFormMat(nullptr);
    n->setAttribute(Qt::WA_DeleteOnClose, false);
    n->NewMaterial();
    n->resize(1200, 800);
    n->show();
    n->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(n));
    Select(n->STDGrid, 0, Col(n, n->STDGrid, 6));
    Type(n->STDGrid, "4");
    Key(n->STDGrid, Qt::Key_Return);
    answer_ = IDYES;
    EXPECT_FALSE(n->close());
    answer_ = IDNO;
    EXPECT_TRUE(n->close());
    EXPECT_EQ(MatFormCount, 0);
    delete n;
}

TEST_F(MatTest, DesignationBoxNamesAFillerPartAndKeepsNewNames)
{
    WriteAll(BezeichnungDatei, "Leiste\r\nSockel\r\n");
    const std::string path = MatFile("A.vmf");
    WriteAll(path, Lines(FixtureLines()));
    TFormMat* w = Open(path);
    EXPECT_EQ(w->Bezeichnung->count(), 2);
    TMatGrid* f = w->FGrid;
    w->PageControl1->SetActivePage(w->TabSheet3);
    Select(f, 1, Col(w, f, 2));
    Type(f, "x"); // any key on the designation column opens the box
    ASSERT_TRUE(w->Bezeichnung->isVisible());
    w->Bezeichnung->hidePopup();
    w->Bezeichnung->setEditText(QStringLiteral("Blende"));
    QTest::keyClick(w->Bezeichnung->lineEdit(), Qt::Key_Return);
    EXPECT_FALSE(w->Bezeichnung->isVisible());
    EXPECT_EQ(w->Mat().Fullteile[1].Bezeichnung.str(), "Blende");
    EXPECT_EQ(Cell(f, 1, Col(w, f, 2)), "Blende");
    // A name already in the list (trimmed, any case) is not added twice.
    Select(f, 0, Col(w, f, 2));
    Type(f, "x");
    w->Bezeichnung->hidePopup();
    w->Bezeichnung->setEditText(QStringLiteral(" sockel "));
    QTest::keyClick(w->Bezeichnung->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(w->Bezeichnung->count(), 3);
    answer_ = IDNO;
    EXPECT_TRUE(w->close());
    EXPECT_EQ(ReadAll(BezeichnungDatei), "Leiste\r\nSockel\r\nBlende\r\n");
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
    w->PageControl1->SetActivePage(w->TabSheet3);
    QApplication::processEvents();
    TMatGrid* f = w->FGrid;
    w->UpdateScrollers(f);
    EXPECT_TRUE(w->FVScroll->isVisible());
    f->setCurrentCell(0, 0);
    w->ZEQRPanelClickBm10->Click(); // one row down
    EXPECT_EQ(f->currentRow(), 1);
    w->ZEQRPanelClickBm21->Click(); // 7 rows down
    EXPECT_EQ(f->currentRow(), 8);
    w->ZEQRPanelClickBm11->Click(); // 7 rows up
    w->ZEQRPanelClickBm11->Click();
    EXPECT_EQ(f->currentRow(), 0); // not above the first row
    w->ZEQRPanelClickBm25->Click(); // 7 columns right
    EXPECT_EQ(f->currentColumn(), 7);
    w->ZEQRPanelClickBm24->Click(); // one column left
    EXPECT_EQ(f->currentColumn(), 6);
    // The vertical gauge counts from the bottom.
    EXPECT_EQ(w->Gauge5->Maxvalue(), f->rowCount());
    EXPECT_EQ(w->Gauge5->Progress(), f->rowCount() - 1);
    // The strips stand in for Qt's bars, their buttons show arrows, and the
    // gauges follow the cursor however it moves.
    EXPECT_EQ(f->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(f->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    for (TZEQRPanelClickBm* b : {w->ZEQRPanelClickBm10, w->ZEQRPanelClickBm21, w->ZEQRPanelClickBm24,
                                 w->ZEQRPanelClickBm12, w->ZEQRPanelClickBm19})
        EXPECT_EQ(b->BmpIndex(), 0) << b->objectName().toStdString();
    f->setCurrentCell(5, 2);
    EXPECT_EQ(w->Gauge5->Progress(), f->rowCount() - 6);
    EXPECT_EQ(w->Gauge6->Progress(), 2);
    delete w;
}

TEST_F(MatTest, APriceAboveThePriceEditsMaximumIsKeptWhenNotEdited)
{
    std::vector<std::string> lines = FixtureLines();
    lines[0] = "O1000 15 -20 12500 20 10";
    const std::string path = MatFile("A.vmf");
    WriteAll(path, Lines(lines));
    TFormMat* w = Open(path);
    w->ReadBackSettings();
    int h = w->GetFileHandle();
    ASSERT_TRUE(w->WriteMaterialFile(std::string(), h));
    EXPECT_EQ(ReadAll(path), Lines(lines));
    delete w;
}
