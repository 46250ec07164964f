// Table layouts: the columns a layout gives a grid, and the main window's
// panels that save, load and delete layout files.
#include "tests/support/AppFixture.h"

#include "app/DeskLayout.h"
#include "platform/PathUtil.h"
#include "tests/support/OrderWindowProbe.h"

#include <QComboBox>
#include <QLineEdit>
#include <QHeaderView>
#include <QTableWidget>

using namespace velto;
using namespace velto::testing;
using Probe = TOrderWindowProbe;

TEST(DeskGrid, ColumnsFromEntries)
{
    // Lowest key wins a shared position; a position beyond N widens the grid.
    const TGridColumns c = LayoutColumns({{3, 80}, {1, 60}, {1, 70}, {5, -1}});
    ASSERT_EQ(c.Key.size(), 5u);
    EXPECT_EQ(c.Key[0], 2);
    EXPECT_EQ(c.Width[0], 60);
    EXPECT_EQ(c.Key[1], -1);
    EXPECT_EQ(c.Key[2], 1);
    EXPECT_EQ(c.Width[2], 80);
    EXPECT_EQ(c.Key[3], -1);
    EXPECT_EQ(c.Key[4], 4);
    EXPECT_EQ(c.Width[4], -1);

    // A position no grid has (a damaged file) claims no column and does not
    // widen the grid; the largest allowed one still does.
    for (int far : {MaxLayoutColumns + 1, 100000, 2000000000}) {
        const TGridColumns d = LayoutColumns({{2, 80}, {far, 60}, {1, 50}});
        ASSERT_EQ(d.Key.size(), 2u) << far;
        EXPECT_EQ(d.Key[0], 3);
        EXPECT_EQ(d.Key[1], 1);
    }
    EXPECT_EQ(LayoutColumns({{MaxLayoutColumns, 60}}).Key.size(), static_cast<std::size_t>(MaxLayoutColumns));
}

TEST_F(AppTest, GridLayoutAppliedAndSavedBack)
{
    InitPaths(folder_);
    const std::string desk = folder_ + "Daten/G.desk";
    // A layout file whose lines end with CR alone reads the same.
    for (const std::string end : {"\r\n", "\r"}) {
        SCOPED_TRACE(end == "\r" ? "CR" : "CR LF");
        WriteAll(desk,
                 "[Material]" + end + "STD1=2 50" + end + "STD2=1 90" + end + "STD3=3 -1" + end + "STD4=x" + end);
        QTableWidget grid;
        TGridLayout layout{"Material", "STD", 4, {}, {}};
        LoadGridLayout(grid, layout, desk);
        // STD4 is not a number: position -1, never shown; columns 1..3.
        ASSERT_EQ(grid.columnCount(), 3);
        EXPECT_EQ(grid.horizontalHeaderItem(0)->text(), QString::fromStdString(LangText("Konfig", "STD2")));
        EXPECT_EQ(grid.columnWidth(0), 90);
        EXPECT_EQ(grid.columnWidth(1), 50);
        EXPECT_TRUE(grid.isColumnHidden(2));

        // The user drags column 0 behind column 1 and widens it.
        grid.horizontalHeader()->moveSection(0, 1);
        grid.setColumnWidth(0, 100);
        ASSERT_TRUE(SaveGridLayout(grid, layout, desk));
        EXPECT_EQ(ReadIniStr("Material", "STD1", "", desk), "1 50");
        EXPECT_EQ(ReadIniStr("Material", "STD2", "", desk), "2 100");
        EXPECT_EQ(ReadIniStr("Material", "STD3", "", desk), "3 -1"); // hidden stays hidden
        EXPECT_EQ(ReadIniStr("Material", "STD4", "", desk), "-1 60");
    }
}

TEST_F(AppTest, LayoutsAreSavedLoadedAndDeletedThroughTheirPanels)
{
    TFormMain* w = Start();
    ShowActive();
    const std::string former = DesktopPfad;
    WriteAll(former, "[Material]\nSTD1=1 77\n[Auftrag]\nSTKL1=1 60\n");

    // Saving needs an order or material window.
    w->MMHilfeParaubernahmeClick();
    EXPECT_FALSE(ui().Panel2->isVisible());
    TFormAuftr* order = w->CreateOrderWindow();
    Probe::STKLGrid(order)->setColumnWidth(0, 120);
    w->MMHilfeParaubernahmeClick();
    ASSERT_TRUE(ui().Panel2->isVisible());
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus == ui().ComboBox1 || ui().ComboBox1->isAncestorOf(focus));
    ui().ComboBox1->setEditText(QStringLiteral("Neu"));
    ui().ZEQRPanelClickBm3->Click();
    EXPECT_FALSE(ui().Panel2->isVisible());

    // A copy of the former layout (CR LF) with the order window's keys.
    const std::string neu = folder_ + "Daten/Neu.desk";
    ASSERT_TRUE(fileExists(neu));
    EXPECT_EQ(DesktopPfad, neu);
    EXPECT_EQ(ReadIniStr("System", "DesktopPfad", "", Konfig()), neu);
    const std::string text = ReadAll(neu);
    EXPECT_NE(text.find("[Material]\r\nSTD1=1 77\r\n"), std::string::npos) << text;
    EXPECT_EQ(ReadIniStr("Auftrag", "STKL1", "", neu), "1 120");
    EXPECT_EQ(ReadIniStr("Auftrag", "MVL12", "", neu), "12 60");

    // Loading another layout rebuilds the active window's grids from it.
    WriteAll(folder_ + "Daten/Schmal.desk", "[Auftrag]\r\nSTKL1=1 40\r\nSTKL2=2 -1\r\n");
    w->MMKonfigLoadTabClick();
    ASSERT_TRUE(ui().Panel3->isVisible());
    EXPECT_GE(ui().ComboBox2->findText(QStringLiteral("Schmal")), 0);
    EXPECT_EQ(ui().ComboBox2->currentText(), QStringLiteral("Neu")); // the current layout is selected
    ui().ComboBox2->setEditText(QStringLiteral("Schmal"));
    ui().ZEQRPanelClickBm6->Click();
    EXPECT_EQ(DesktopPfad, folder_ + "Daten/Schmal.desk");
    EXPECT_EQ(Probe::STKLGrid(order)->columnWidth(0), 40);
    EXPECT_TRUE(Probe::STKLGrid(order)->isColumnHidden(1));

    // A name without a file keeps the current layout but rebuilds.
    Probe::STKLGrid(order)->setColumnWidth(0, 10);
    ui().ComboBox2->setEditText(QStringLiteral("Fehlt"));
    w->ZEQRPanelClickBm6Click();
    EXPECT_EQ(DesktopPfad, folder_ + "Daten/Schmal.desk");
    EXPECT_EQ(Probe::STKLGrid(order)->columnWidth(0), 40);

    // Delete asks; No keeps the file, Yes removes file and entry.
    w->MMKonfigLoadTabClick();
    ui().ComboBox2->setEditText(QStringLiteral("Neu"));
    answer_ = IDNO;
    ui().ZEQRPanelClickBm10->Click();
    EXPECT_EQ(answers_, 1);
    EXPECT_EQ(lastMessage_, LangText("FormMain", "Dateiloschen1") + " Neu");
    EXPECT_TRUE(fileExists(neu));
    answer_ = IDYES;
    ui().ComboBox2->setEditText(QStringLiteral("Neu"));
    ui().ZEQRPanelClickBm10->Click();
    EXPECT_FALSE(fileExists(neu));
    EXPECT_EQ(ui().ComboBox2->findText(QStringLiteral("Neu")), -1);
    EXPECT_TRUE(ui().Panel3->isVisible());
}

TEST_F(AppTest, LayoutNamesThatLeaveTheDataFolderAreRefused)
{
    TFormMain* w = Start();
    w->CreateOrderWindow();
    for (const char* bad : {"../x", "a/b", "", " ", "x:y"}) {
        answers_ = 0;
        ui().ComboBox1->setEditText(QString::fromUtf8(bad));
        w->ZEQRPanelClickBm3Click();
        EXPECT_EQ(answers_, 1) << bad;
        EXPECT_EQ(lastMessage_, LangText("FormMain", "DesknameUngueltig"));
    }
    EXPECT_FALSE(fileExists(folder_ + "x.desk"));
    EXPECT_FALSE(IsValidLayoutName(".."));
    EXPECT_TRUE(IsValidLayoutName("Werkstatt 2"));
}
