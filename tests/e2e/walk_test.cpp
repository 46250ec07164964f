// The main road as a user walks it: a material made in the material window,
// an order typed into the grid and saved through the touch file dialog, the
// run with the real kernel, the plans on the results page, the order closed
// and opened again, the plans printed to a PDF file, the booking, two child
// windows under one menu bar, and the shipped sample order.
#include "Walk.h"
#include "tests/support/MatWindowProbe.h"
#include "tests/support/PdfPages.h"
#include "tests/support/PreviewWindowProbe.h"
#include "tests/support/PrintSelectionProbe.h"

#include "app/MatGridModel.h"
#include "controls/MmInch.h"
#include "common/Defaults.h"
#include "common/Units.h"
#include "materials/MaterialFile.h"
#include "print/PrintSelection.h"
#include "print/PrintPreview.h"
#include "order/files/OrderFiles.h"
#include "order/ErrorPanel.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

#include <sys/stat.h>

using namespace velto;
using namespace velto::testing;
using MatProbe = TMatWindowProbe;

namespace {

// The print dialog answered OK for all pages.
class PrintAll : public TPrintUi {
public:
    bool RunPrintDialog(QWidget*, QPrinter&, bool, int&, int&, bool& all) override
    {
        all = true;
        return true;
    }
    std::string ChoosePreviewFile(QWidget*) override { return {}; }
};

// Value i of the first standard board of a material file: 0 its length,
// 2 its count (tenths of a board).
long BoardValue(const std::string& vmf, int i)
{
    std::istringstream in(vmf);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] == 'M') {
            std::istringstream values(line.substr(1));
            long v = -1;
            for (int k = 0; k <= i; ++k)
                values >> v;
            return v;
        }
    return -1;
}

struct Row {
    const char* material;
    const char* count;
    const char* length;
    const char* width;
};

} // namespace

class WalkTest : public Walk {
protected:
    // A material as the user makes one: Material, New material; the
    // standard board's count typed into the grid; Save as through the
    // touch file dialog.
    void MakeMaterial(const std::string& name, const char* boards)
    {
        Menu(ui().MMMat, ui().MMMatNeu);
        auto* m = qobject_cast<TFormMat*>(main_->ActiveChild());
        ASSERT_NE(m, nullptr);
        TMatGrid* g = MatProbe::STDGrid(m);
        g->setFocus();
        g->setCurrentCell(0, g->Model()->ColumnOf(BoardStuck));
        Type(boards);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        typed_ = name;
        Menu(ui().MMMat, ui().MMMatSaveAs);
        ASSERT_TRUE(QFile::exists(QString::fromStdString(folder_ + "Material/" + name + ".vmf")));
        Menu(ui().MMMat, ui().MMMatExit);
    }

    // Rows typed into the grid of a new order, cell by cell, with keys.
    void TypeRows(TFormAuftr* w, const std::vector<Row>& rows)
    {
        TStklGrid* g = Probe::STKLGrid(w);
        g->setFocus();
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const int row = static_cast<int>(r);
            g->setCurrentCell(row, w->GridColumn(StklStuck));
            QTest::keyClicks(g, QString::fromLatin1(rows[r].count));
            QTest::keyClick(g, Qt::Key_Return);
            QTest::keyClicks(g, QString::fromLatin1(rows[r].length));
            QTest::keyClick(g, Qt::Key_Return);
            QTest::keyClicks(g, QString::fromLatin1(rows[r].width));
            QTest::keyClick(g, Qt::Key_Return);
            // The material column opens its box on a key; the name is typed
            // into it and confirmed.
            g->setCurrentCell(row, w->GridColumn(StklPlakb));
            QTest::keyClick(g, Qt::Key_A);
            ASSERT_FALSE(Probe::Material(w)->isHidden());
            QLineEdit* e = Probe::Material(w)->lineEdit();
            e->selectAll();
            QTest::keyClicks(e, QString::fromLatin1(rows[r].material));
            QTest::keyClick(e, Qt::Key_Return);
        }
    }

    const std::vector<Row> rows_{
        {"Eiche 19", "2", "720", "560"}, {"Eiche 19", "1", "564", "560"}, {"Eiche 19", "4", "564", "100"},
        {"Eiche 19", "1", "716", "596"}, {"Buche 16", "3", "500", "400"},
    };
};

TEST_F(WalkTest, MaterialsOrderRunPlansPrintAndBooking)
{
    Open();
    MakeMaterial("Eiche 19", "20");
    MakeMaterial("Buche 16", "10");
    EXPECT_EQ(BoardValue(Material("Eiche 19"), 2), 200);
    EXPECT_EQ(MatFormCount, 0);

    // The order: new, its rows typed, saved through the touch file dialog.
    Menu(ui().MMAuftr, ui().MMAuftrNeu);
    auto* w = qobject_cast<TFormAuftr*>(main_->ActiveChild());
    ASSERT_NE(w, nullptr);
    TypeRows(w, rows_);
    ASSERT_EQ(w->RowCount(), static_cast<int>(rows_.size()));
    SaveOrderAs("Kommode");
    EXPECT_TRUE(QFile::exists(QString::fromStdString(folder_ + "Auftraege/Kommode.S01")));
    EXPECT_EQ(w->OrderName(), "Kommode");

    // The run on the shipped settings: plans for both materials.
    ASSERT_TRUE(RunOrder(w)) << (messages_.empty() ? "" : messages_.back());
    EXPECT_TRUE(w->ResultsShown());
    EXPECT_EQ(Probe::Page(w)->ActivePage(), w->ResultsPage());
    const std::vector<int> plans = PlansShown(w);
    ASSERT_EQ(plans.size(), 2u);
    EXPECT_GT(plans[0], 0);
    EXPECT_GT(plans[1], 0);

    // The cutting plans printed: Print, Cutting plans, the selection's
    // print button, the preview's print button, to a PDF file.
    const std::string pdf = folder_ + "plans.pdf";
    SetPrintUi(std::make_unique<PrintAll>());
    CurrentPrinter().setOutputFormat(QPrinter::PdfFormat);
    CurrentPrinter().setOutputFileName(QString::fromStdString(pdf));
    Menu(ui().MMFenst, ui().AMSchnitt);
    auto* selection = w->findChild<TPrintSelection*>();
    ASSERT_NE(selection, nullptr);
    ASSERT_TRUE(selection->isVisible());
    Click(TPrintSelectionProbe::Button1(selection));
    TPPForm* preview = w->findChild<TPPForm*>();
    ASSERT_NE(preview, nullptr);
    EXPECT_GT(preview->Preview()->TotalPages(), 0);
    // Every piece drawn carries its label in 10 point Arial, one line gap
    // (1 mm in the shipped layout) inside its top left corner.
    TPageCanvas& canvas = preview->Preview()->Canvas();
    canvas.SetFontName("Arial");
    canvas.SetFontSize(10);
    const int labelPixels = canvas.Font().pixelSize();
    int pieces = 0;
    for (int p = 0; p < preview->Preview()->TotalPages(); ++p) {
        const TPreviewPage& page = preview->Preview()->Page(p);
        for (const TPageOp& piece : page.Ops) {
            if (piece.Kind != TPageOp::opRect)
                continue;
            ++pieces;
            const auto label = std::find_if(page.Ops.begin(), page.Ops.end(), [&](const TPageOp& op) {
                return op.Kind == TPageOp::opText && op.Box.topLeft() == piece.Box.topLeft() + QPoint(100, 100) &&
                       QRegularExpression("^[EBFR][0-9]+$").match(op.Text).hasMatch();
            });
            ASSERT_NE(label, page.Ops.end()) << "page " << p + 1 << ", piece at " << piece.Box.left() << ","
                                             << piece.Box.top();
            EXPECT_EQ(label->Font.pixelSize(), labelPixels) << label->Text.toStdString();
        }
    }
    EXPECT_GE(pieces, static_cast<int>(rows_.size()));
    Click(TPreviewWindowProbe::ZEQRPanelBm1(preview));
    EXPECT_GT(test::PdfPageCount(QString::fromStdString(pdf)), 0);

    // Booking: the boards used are taken off the length of each material's
    // first board (boards of the table's length each).
    const std::string before = Material("Eiche 19");
    Probe::Page(w)->SetActivePage(w->SettingsPage());
    ASSERT_FALSE(w->BookingGroup()->isHidden());
    ASSERT_EQ(Probe::BuchungsMaterialien(w)->count(), 2);
    // Both materials ticked (touched in the list and Space), then Book.
    for (int i = 0; i < Probe::BuchungsMaterialien(w)->count(); ++i) {
        Probe::BuchungsMaterialien(w)->setCurrentRow(i);
        if (Probe::BuchungsMaterialien(w)->item(i)->checkState() != Qt::Checked)
            QTest::keyClick(Probe::BuchungsMaterialien(w), Qt::Key_Space);
    }
    Click(Probe::BuchenButton(w));
    EXPECT_EQ(BoardValue(before, 0), 28000);
    EXPECT_LT(BoardValue(Material("Eiche 19"), 0), 28000);
    EXPECT_LT(BoardValue(Material("Buche 16"), 0), 28000);
    // After booking nothing is ticked any more; a second booking of the same
    // material is refused by the booking itself.
    for (int i = 0; i < Probe::BuchungsMaterialien(w)->count(); ++i)
        EXPECT_EQ(Probe::BuchungsMaterialien(w)->item(i)->checkState(), Qt::Unchecked);

    // Closed: the order file holds every typed value.
    Menu(ui().MMAuftr, ui().MMAuftrExit);
    ASSERT_EQ(AuftrFormCount, 0);
    TOrderDoc doc;
    ASSERT_TRUE(OpenOrderFiles(doc, folder_ + "Auftraege/Kommode.S01", nullptr));
    ASSERT_EQ(doc.Ord.Elemente.size(), rows_.size());
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const TSTKL& e = *doc.Ord.Elemente[r];
        EXPECT_EQ(e.Plakb.str(), rows_[r].material) << r;
        EXPECT_EQ(e.stuck, std::stoi(rows_[r].count)) << r;
        EXPECT_EQ(e.Zuslange, Currency::fromInt(std::stoi(rows_[r].length))) << r;
        EXPECT_EQ(e.Zusbreite, Currency::fromInt(std::stoi(rows_[r].width))) << r;
    }
}

// Closed and opened again, the order shows the plans of its last run.
TEST_F(WalkTest, AReopenedOrderShowsTheSamePlans)
{
    Open();
    TFormAuftr* w = OpenOrder("Unterschrank.S01");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(RunOrder(w));
    const std::vector<int> plans = PlansShown(w);
    Menu(ui().MMAuftr, ui().MMAuftrSave);
    Menu(ui().MMAuftr, ui().MMAuftrExit);
    EXPECT_EQ(AuftrFormCount, 0);

    w = OpenOrder("Unterschrank.S01");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->ResultsShown());
    // The operator turns to the results page.
    Probe::Page(w)->SetActivePage(w->ResultsPage());
    EXPECT_EQ(PlansShown(w), plans);
}

TEST_F(WalkTest, TheSampleOrderRunsOnTheShippedSettings)
{
    Open();
    TFormAuftr* w = OpenOrder("Unterschrank.S01");
    ASSERT_NE(w, nullptr) << dialogs_ << " " << (messages_.empty() ? "" : messages_.back());
    EXPECT_EQ(w->OrderName(), "Unterschrank");
    EXPECT_GE(w->RowCount(), 10);
    EXPECT_LE(w->RowCount(), 20);
    ASSERT_TRUE(RunOrder(w)) << (messages_.empty() ? "" : messages_.back());
    EXPECT_TRUE(w->ResultsShown());
    for (int n : PlansShown(w))
        EXPECT_GT(n, 0);
    EXPECT_EQ(PlansShown(w).size(), 2u);
}

TEST_F(WalkTest, EachMenuCommandActsOnTheActiveOfTwoWindows)
{
    Open();
    // A material window and the sample order, the order active.
    typed_ = "Spanplatte 19.vmf";
    Menu(ui().MMMat, ui().MMMatOffnen);
    auto* mat = qobject_cast<TFormMat*>(main_->ActiveChild());
    ASSERT_NE(mat, nullptr);
    TFormAuftr* order = OpenOrder("Unterschrank.S01");
    ASSERT_NE(order, nullptr);

    // Order, Save: the order is written, the material stays behind.
    const std::string s01 = folder_ + "Auftraege/Unterschrank.S01";
    std::filesystem::remove(s01);
    Menu(ui().MMAuftr, ui().MMAuftrSave);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(s01)));
    EXPECT_EQ(main_->ActiveChild(), order);

    // Print: the order's reports are offered, the material's list is not.
    QTest::mouseClick(ui().MMFenst, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(ui().AMStuckl->isVisible());
    EXPECT_FALSE(ui().MatMPPrint->isVisible());
    QTest::mouseClick(ui().MMFenst, Qt::LeftButton, {}, QPoint(10, 10));

    // The material active: Material, Save writes the material file; Order,
    // Save writes nothing.
    ui().MDIClient->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(mat->parentWidget()));
    const std::string vmf = folder_ + "Material/Spanplatte 19.vmf";
    const std::string bytes = ReadAll(vmf);
    std::filesystem::remove(vmf);
    Menu(ui().MMMat, ui().MMMatSave);
    EXPECT_EQ(ReadAll(vmf), bytes);
    EXPECT_EQ(main_->ActiveChild(), mat);
    std::filesystem::remove(s01);
    Menu(ui().MMAuftr, ui().MMAuftrSave);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(s01)));
    EXPECT_EQ(main_->ActiveChild(), mat);

    // Close acts on the active window only; the material window asks
    // whether to save.
    answers_ = {IDNO};
    Menu(ui().MMMat, ui().MMMatExit);
    EXPECT_EQ(MatFormCount, 0);
    EXPECT_EQ(AuftrFormCount, 1);
    EXPECT_EQ(main_->ActiveChild(), order);
    EXPECT_EQ(messages_, std::vector<std::string>{LangText("Mat", "SpeichernAsk")});
}

// The material window walked by keys in both units: a new material's board
// typed cell by cell with Tab, a setting typed and left by a tap on another
// field, a filler part typed into the filler grid, saved through the touch
// file dialog, closed, opened again through the menu: every row shown is the
// row the file holds, in millimetres.
TEST_F(WalkTest, BothUnitsMaterialWindowTypedSavedAndOpenedAgain)
{
    for (const bool inch : {false, true}) {
        SCOPED_TRACE(inch ? "inch" : "mm");
        WriteIniStr("System", "Masseinheit", inch ? "1" : "0", folder_ + "Daten/Konfig.txt");
        delete main_;
        main_ = nullptr;
        Open();
        messages_.clear();
        auto tab = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); };
        // A grid cell is taken by Enter, which moves on as Tab does.
        auto enter = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); };
        Menu(ui().MMMat, ui().MMMatNeu);
        auto* m = qobject_cast<TFormMat*>(main_->ActiveChild());
        ASSERT_NE(m, nullptr);
        TMatGrid* g = MatProbe::STDGrid(m);
        g->setFocus();
        g->setCurrentCell(0, g->Model()->ColumnOf(BoardLange));
        Type("100");
        enter();
        Type("50");
        enter();
        Type("4");
        enter();
        // Ctrl+Tab leaves the grid for the settings below it, in the window
        // area too (which switches windows with Ctrl+Tab elsewhere).
        Type("9");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), MatProbe::Matstarke(m));
        EXPECT_EQ(main_->ActiveChild(), m);
        QTest::mouseClick(MatProbe::Matstarke(m), Qt::LeftButton);
        Type("2");
        QTest::mouseClick(MatProbe::Plattenpreism(m), Qt::LeftButton);
        Type("15.75");
        tab();

        // The filler page through its tab; a part typed into the empty row.
        QTest::mouseClick(MatProbe::PageControl1(m), Qt::LeftButton, {}, MatProbe::TabSheet3(m)->TabRect().center());
        ASSERT_EQ(MatProbe::PageControl1(m)->ActivePage(), MatProbe::TabSheet3(m));
        TMatGrid* f = MatProbe::FGrid(m);
        f->setFocus();
        f->setCurrentCell(0, f->Model()->ColumnOf(FillerBezeichnung));
        Type("Sockel");
        tab();
        Type("40");
        enter();
        Type("8");
        enter();

        const std::string name = inch ? "Walk inch" : "Walk mm";
        typed_ = name;
        Menu(ui().MMMat, ui().MMMatSaveAs);
        const std::string vmf = Material(name);
        std::istringstream lines(vmf);
        std::string o, board, filler, line;
        while (std::getline(lines, line)) {
            line.erase(line.find_last_not_of('\r') + 1);
            if (line[0] == 'O')
                o = line;
            else if (line[0] == 'M')
                board = line;
            else if (line[0] == 'F')
                filler = line;
        }
        // The settings were left by a tap and by Tab, without Enter: they
        // keep the new material's values.
        EXPECT_EQ(o, "O1000 0 0 0 0 0");
        EXPECT_EQ(board.substr(0, board.find(" ", board.find(" ") + 1)), inch ? "M25400 12700" : "M1000 500");
        EXPECT_EQ(BoardValue(vmf, 2), 40);
        EXPECT_EQ(filler.substr(0, filler.find(" ", filler.find("\" ") + 2)),
                  std::string("F1 \"Sockel\" ") + (inch ? "10160" : "400"));
        // Closing asks whether to save; Yes saves once more.
        Menu(ui().MMMat, ui().MMMatExit);
        ASSERT_EQ(MatFormCount, 0);
        EXPECT_EQ(messages_, std::vector<std::string>{LangText("Mat", "SpeichernAsk")});
        EXPECT_EQ(Material(name), vmf);
        messages_.clear();

        typed_ = name + ".vmf";
        Menu(ui().MMMat, ui().MMMatOffnen);
        auto* again = qobject_cast<TFormMat*>(main_->ActiveChild());
        ASSERT_NE(again, nullptr);
        TMatDat file;
        ASSERT_TRUE(ReadMaterialFile(folder_ + "Material/" + name + ".vmf", file));
        TMatGrid* ag = MatProbe::STDGrid(again);
        ASSERT_EQ(ag->rowCount(), 2);
        for (int key = 1; key <= BoardKeys; ++key)
            EXPECT_EQ(ag->Cell(0, ag->Model()->ColumnOf(key)), BoardCellText(file.Platten[0], key)) << key;
        TMatGrid* af = MatProbe::FGrid(again);
        ASSERT_EQ(af->rowCount(), 2);
        for (int key = 1; key <= FillerKeys; ++key)
            EXPECT_EQ(af->Cell(0, af->Model()->ColumnOf(key)), FillerCellText(file.Fullteile[0], key)) << key;
        EXPECT_EQ(ag->Cell(0, ag->Model()->ColumnOf(BoardLange)), inch ? "100.000" : "100.0");
        Menu(ui().MMMat, ui().MMMatExit);
    }
}

// A row whose width got letters (the width stays 0) is not cut: the run
// command lists it with its reason and leads to it; once mended the order
// runs.
TEST_F(WalkTest, ARowWithoutWidthIsListedWithItsReason)
{
    Open();
    MakeMaterial("Eiche 19", "20");
    Menu(ui().MMAuftr, ui().MMAuftrNeu);
    auto* w = qobject_cast<TFormAuftr*>(main_->ActiveChild());
    ASSERT_NE(w, nullptr);
    TypeRows(w, {{"Eiche 19", "2", "720", "560"}, {"Eiche 19", "1", "564", "abc"}});
    ASSERT_EQ(w->RowCount(), 2);
    EXPECT_EQ(w->Doc().Ord.Elemente[1]->Zusbreite, Currency());
    SaveOrderAs("Breite");

    Click(Probe::optibutton(w));
    EXPECT_TRUE(w->RunPanel()->isHidden());
    TErrorPanel* e = w->ErrorPanel();
    ASSERT_TRUE(e->isVisible());
    ASSERT_EQ(Probe::ErrorGrid(w)->rowCount(), 2) << "one fault and the empty row";
    EXPECT_EQ(Probe::ErrorGrid(w)->item(0, 0)->text().toStdString(), std::to_string(w->Doc().Ord.Elemente[1]->Nr));
    EXPECT_EQ(Probe::ErrorGrid(w)->item(0, 3)->text().toStdString(), LangText("Error", "Error4"));
    // Under "Designation" the element's label, under "Pos. no." its position.
    const TSTKL& faulty = *w->Doc().Ord.Elemente[1];
    EXPECT_EQ(Probe::ErrorGrid(w)->item(0, 1)->text().toStdString(), faulty.AufPos.str());
    EXPECT_EQ(Probe::ErrorGrid(w)->item(0, 2)->text().toStdString(),
              LangText("Konfig", "BT1") + " " + std::to_string(faulty.ElNr));
    // "Element zeigen" leads to the row; its width typed, the order runs.
    Probe::ErrorGrid(w)->setCurrentCell(0, 0);
    Click(Probe::Button7(w));
    EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(Probe::STKLGrid(w)->currentIndex().row(), 1);
    Probe::STKLGrid(w)->setCurrentCell(1, w->GridColumn(StklZusbreite));
    QTest::keyClicks(Probe::STKLGrid(w), QStringLiteral("300"));
    QTest::keyClick(Probe::STKLGrid(w), Qt::Key_Return);
    EXPECT_TRUE(RunOrder(w)) << (messages_.empty() ? "" : messages_.back());
}

// A block whose two members do not fit beside each other (500 + kerf + 500
// in 1000) is listed with its fault; "Element zeigen" leads to the block's
// member row as it leads to a faulty row.
TEST_F(WalkTest, ABlockFaultLeadsToTheBlocksMemberRow)
{
    std::istringstream sample(ReadAll(folder_ + "Auftraege/Unterschrank.S01"));
    std::string order, line;
    for (int i = 0; i < 7 && std::getline(sample, line); ++i)
        order += line + "\n"; // the header, the settings and the row "Seite"
    std::getline(sample, line);
    // The row "Boden" as the member, 500 x 600.
    for (std::size_t at; (at = line.find("5640 5600")) != std::string::npos;)
        line.replace(at, 9, "5000 6000");
    order += line + "\nB 1 0 10000 6000 1 0 0\r\nB 1 2 5000 6000 0 0 0\r\nB 1 2 5000 6000 0 0 0\r\n";
    WriteAll(folder_ + "Auftraege/Block.S01", order);

    Open();
    TFormAuftr* w = OpenOrder("Block.S01");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->Doc().Ord.Blocke.size(), 1u);
    Click(Probe::optibutton(w));
    TErrorPanel* e = w->ErrorPanel();
    ASSERT_TRUE(e->isVisible());
    ASSERT_EQ(Probe::ErrorGrid(w)->rowCount(), 2) << "one fault and the empty row";
    EXPECT_EQ(Probe::ErrorGrid(w)->item(0, 3)->text().toStdString(), LangText("Error", "Error26"));
    Probe::ErrorGrid(w)->setCurrentCell(0, 0);
    Click(Probe::Button7(w));
    EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(e->ChosenErrorBlock(), 1);
    EXPECT_EQ(Probe::Page(w)->ActivePage(), w->StklPage());
    EXPECT_EQ(Probe::STKLGrid(w)->currentIndex().row(), 1);
    EXPECT_EQ(w->StklPage()->ChosenErrorRow(), 2) << "the member row is marked";
    EXPECT_TRUE(Probe::STKLGrid(w)->hasFocus());
}

// A collective order composed on its panel: its name is typed into the
// save dialog (the panel's field takes no typing) and shown in the field
// after the save.
TEST_F(WalkTest, ACollectiveOrderIsSavedUnderTheNameChosenInTheSaveDialog)
{
    Open();
    std::string offered = "?";
    TZEQTouchDlg::SetResponder([&](TTouchDlgForm& dlg) {
        offered = TTouchDlgProbe::Edit1(dlg)->text().toStdString();
        QTest::mouseClick(TTouchDlgProbe::Edit1(dlg), Qt::LeftButton);
        QTest::keyClicks(TTouchDlgProbe::Edit1(dlg), QStringLiteral("Woche 12"));
        QTest::mouseClick(TTouchDlgProbe::OKBtn(dlg), Qt::LeftButton, {}, QPoint(5, 5));
    });
    Menu(ui().MMAuftr, ui().MMAMSammelauftrag);
    ASSERT_TRUE(ui().pnlSammelOrder->isVisible());
    EXPECT_FALSE(ui().SORDNAME->isEnabled());
    ui().SORDDATEIEN->item(0)->setCheckState(Qt::Checked);
    Click(ui().Button2);
    EXPECT_EQ(offered, "");
    EXPECT_TRUE(QFile::exists(QString::fromStdString(folder_ + "Auftraege/Woche 12.S00")));
    EXPECT_EQ(ui().SORDNAME->text().toStdString(), "Woche 12");
    ASSERT_TRUE(ui().Button1->isVisible());
    Click(ui().Button1);
    auto* w = qobject_cast<TFormAuftr*>(main_->ActiveChild());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->IsCollective());
    EXPECT_GT(w->RowCount(), 0);
}

// An order closed by its own button while a material window is open: the
// material window is what the user sees next.
TEST_F(WalkTest, ClosingAnOrderByItsButtonShowsTheWindowBehindIt)
{
    Open();
    TFormAuftr* w = OpenOrder("Unterschrank.S01");
    ASSERT_NE(w, nullptr);
    Click(Probe::matbutton(w));
    auto* m = qobject_cast<TFormMat*>(main_->ActiveChild());
    ASSERT_NE(m, nullptr);
    ui().MDIClient->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
    answers_ = {IDNO, IDNO};
    Click(Probe::ZEQRPanelClickBm8(w));
    QTRY_COMPARE(ui().MDIClient->subWindowList().size(), 1);
    QTRY_COMPARE(ui().MDIClient->activeSubWindow(), qobject_cast<QMdiSubWindow*>(m->parentWidget()));
    EXPECT_TRUE(m->isVisible());
    EXPECT_TRUE(m->parentWidget()->isMaximized());
}

// An order whose folder became write-protected, closed by its own button
// and "Yes": the save says the order's file is write-protected and offers Save
// As, as the menu's Save does; cancelled, the order stays open, unchanged
// on disk.
TEST_F(WalkTest, ClosingAnOrderInAReadOnlyFolderSaysSoAndOffersSaveAs)
{
    Open();
    TFormAuftr* w = OpenOrder("Unterschrank.S01");
    ASSERT_NE(w, nullptr);
    const std::string folder = folder_ + "Auftraege/";
    const std::string before = ReadAll(folder + "Unterschrank.S01");
    ::chmod(folder.c_str(), 0555);
    messages_.clear();
    const int dialogs = dialogs_;
    answers_ = {IDYES};
    Click(Probe::ZEQRPanelClickBm8(w));
    QCoreApplication::processEvents();
    ::chmod(folder.c_str(), 0755);
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_EQ(messages_[1], folder + "Unterschrank.S01 " + Writeprotect1 + "\r" + std::strerror(EACCES));
    EXPECT_EQ(dialogs_, dialogs + 1) << "Save As offered";
    EXPECT_EQ(main_->ActiveChild(), w);
    EXPECT_EQ(ReadAll(folder + "Unterschrank.S01"), before);
    answers_ = {IDNO};
    Click(Probe::ZEQRPanelClickBm8(w));
    QTRY_VERIFY(ui().MDIClient->subWindowList().isEmpty());
}

// The manual from the menu, closed again by its own button.
TEST_F(WalkTest, TheManualClosesByItsOwnButton)
{
    Open();
    Menu(ui().MMKonfig, ui().MMHilfeHandbuch);
    QWidget* manual = main_->findChild<QWidget*>(QStringLiteral("ManualWindow"));
    ASSERT_NE(manual, nullptr);
    auto* close = manual->findChild<TZEQRPanelClickBm*>(QStringLiteral("ManualClose"));
    ASSERT_NE(close, nullptr);
    Click(close);
    QTRY_VERIFY(main_->findChild<QWidget*>(QStringLiteral("ManualWindow")) == nullptr);
}

// Keys alone: the order opened by its name typed into the touch file
// dialog's list and Enter; on its settings page a length typed and left by
// Tab or a tap elsewhere shows its value again, and the one confirmed with
// Enter is what the order saves.
TEST_F(WalkTest, AnOrderOpenedByItsTypedNameAndALengthTakenByEnterAlone)
{
    Open();
    TZEQTouchDlg::SetResponder([](TTouchDlgForm& dlg) {
        // The open dialog comes up with the file list focused.
        QAbstractItemView* list = TTouchDlgProbe::ShellListView1(dlg)->ActiveView();
        ASSERT_EQ(dlg.focusWidget(), list);
        QTest::keyClicks(list, QStringLiteral("unt"));
        QTest::keyClick(list, Qt::Key_Return);
    });
    Menu(ui().MMAuftr, ui().MMAuftrOffnen);
    auto* w = qobject_cast<TFormAuftr*>(main_->ActiveChild());
    ASSERT_NE(w, nullptr);
    std::string name;
    w->GetOrderFileName(name);
    EXPECT_EQ(name, folder_ + "Auftraege/Unterschrank.S01");

    Probe::Page(w)->SelectPage(w->SettingsPage());
    TMmInch* kerf = Probe::Sageblattstarke(w);
    const double shipped = kerf->Value();
    for (const bool tab : {true, false}) {
        QTest::mouseClick(kerf, Qt::LeftButton);
        Type("5");
        if (tab)
            QTest::keyClick(kerf, Qt::Key_Tab);
        else
            QTest::mouseClick(Probe::STDSlinks(w), Qt::LeftButton);
        EXPECT_FALSE(kerf->hasFocus());
        EXPECT_EQ(kerf->Value(), shipped);
        EXPECT_EQ(kerf->text().toStdString(), FormatFixed(shipped, 2));
    }
    QTest::mouseClick(kerf, Qt::LeftButton);
    Type("5");
    QTest::keyClick(kerf, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(kerf->Value(), 5);
    EXPECT_EQ(kerf->text().toStdString(), FormatFixed(5, 2));
    Menu(ui().MMAuftr, ui().MMAuftrSave);
    answers_ = {IDNO};
    Menu(ui().MMAuftr, ui().MMAuftrExit);
    ASSERT_EQ(AuftrFormCount, 0);

    Menu(ui().MMAuftr, ui().MMAuftrOffnen);
    w = qobject_cast<TFormAuftr*>(main_->ActiveChild());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Probe::Sageblattstarke(w)->Value(), 5);
    EXPECT_EQ(w->Doc().Ord.Param.Sageblattstarke, Currency::fromInt(5));
}
