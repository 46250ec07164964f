// The results side of the order window after a real run of the fixture
// order Run1: the plan drawing's texts and hints, choosing plans and
// materials, clearing at a run's start, the run panel's time and material,
// reading the results back when an order is reopened, a drawing that
// outlives the plans it was given, the consumption grid, the booking list,
// the error panel's keys and block faults, and the margin and gap control.
#include "tests/support/OrderWinFixture.h"

#include "common/LineReader.h"
#include "common/Units.h"
#include "controls/MmInch.h"
#include "controls/ZEQCheckbox.h"
#include "controls/ZEQSeiten.h"
#include "nc/PartsListTest.h"
#include "order/ErrorPanel.h"
#include "order/PlanDrawing.h"
#include "order/ResultsPage.h"
#include "order/run/RunController.h"
#include "order/RunPanel.h"
#include "order/SettingsPage.h"
#include "platform/PathUtil.h"

#include <QComboBox>
#include <QStyle>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>

#include <set>

using namespace velto;
using namespace velto::orderwin;

namespace {

class ResultsWindowTest : public OrderWinTest {
protected:
    // Optimises every material of the order through the run panel.
    void RunAll(TFormAuftr* w)
    {
        w->resize(1024, 740);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        w->AMOptiOptiClick();
        ASSERT_FALSE(w->RunPanel()->isHidden()) << (messages_.empty() ? "" : messages_.back());
        QSignalSpy done(w->Run(), &TRunController::runFinished);
        w->Button3Click();
        if (done.isEmpty()) {
            ASSERT_TRUE(done.wait(180000));
        }
        ASSERT_TRUE(done.at(0).at(0).toBool()) << Probe::OptiMeldung(w)->text().toStdString();
    }

    // Opens Run1 from whichever of its files are there now, as the main
    // window's open command does.
    TFormAuftr* Reopen()
    {
        TFormAuftr* w = NewWindow();
        EXPECT_TRUE(w->OpenOrder(Stucklistenpfad + "Run1.S01")) << (messages_.empty() ? "" : messages_.back());
        return w;
    }

    static const TMOrd* Record(TFormAuftr* w, const std::string& name)
    {
        for (const auto& m : w->Doc().Ord.Materialien)
            if (m->Material.str() == name)
                return m.get();
        return nullptr;
    }
};

} // namespace

TEST_F(ResultsWindowTest, PlansAreDrawnWithTheIdsAndSizesOfTheRowsAndFollowTheChoices)
{
    TFormAuftr* w = OpenRun1();
    RunAll(w);
    TResultsPage* r = w->ResultsPage();
    ASSERT_EQ(Probe::Page(w)->ActivePage(), w->ResultsPage());
    ASSERT_TRUE(r->PlanViewOpened());
    ASSERT_TRUE(Probe::Platte(w)->HasPlan());

    const std::string material = Probe::Materialien(w)->currentText().toStdString();
    const TMOrd* m = Record(w, material);
    ASSERT_NE(m, nullptr);
    ASSERT_FALSE(m->Schnittplane.empty());
    // Every element on the plan is a row of the material, drawn as "E" and
    // its id with the row's cut size.
    std::set<int> ids;
    std::set<std::string> sizes;
    for (const auto& row : w->Doc().Ord.Elemente)
        if (row->Plakb.str() == material) {
            ids.insert(row->ElNr);
            ids.insert(row->Nr);
            for (auto [a, b] : {std::pair{row->Zuslange, row->Zusbreite}, std::pair{row->Zusbreite, row->Zuslange}})
                sizes.insert(FormatLength(MMToDisplay(a)) + "x" + FormatLength(MMToDisplay(b)));
        }
    const TSchnittplan& plan = *Probe::Platte(w)->Plan();
    std::vector<std::string> drawn;
    for (const TPlanText& t : Probe::Platte(w)->Texts())
        drawn.push_back(t.Text);
    int elements = 0;
    for (const TVTeil& t : plan.Teile) {
        if (t.Typ != 1)
            continue;
        ++elements;
        EXPECT_TRUE(ids.count(t.Nr)) << t.Nr;
        EXPECT_TRUE(sizes.count(PieceSizeText(t))) << PieceSizeText(t);
        EXPECT_NE(std::find(drawn.begin(), drawn.end(), "E" + std::to_string(t.Nr)), drawn.end());
        // The hint over the piece names it and its size.
        const QRect pr = PieceRect(t, Probe::Platte(w)->Geometry(), Probe::Platte(w)->height());
        QTest::mouseMove(Probe::Platte(w), pr.center());
        EXPECT_NE(Probe::Platte(w)->Hint().find(" = " + std::to_string(t.Nr)), std::string::npos) << Probe::Platte(w)->Hint();
        EXPECT_NE(Probe::Platte(w)->Hint().find(FormatLength(MMToDisplay(t.Lange)) + " X "), std::string::npos);
    }
    EXPECT_GT(elements, 0);
    EXPECT_EQ(Probe::EditFormat(w)->text().toStdString(), PlanFormatText(m->Schnittplane[0]));
    EXPECT_EQ(Probe::Editstuck(w)->text().toStdString(), std::to_string(m->Schnittplane[0].Anzahl));
    EXPECT_EQ(Probe::SchnittplanBox(w)->item(0)->text().toStdString(), SchnittplanText + " 1");

    // The element texts can be switched off.
    Probe::ShowElementText(w)->SetChecked(false);
    r->DrawCuttingPlan();
    EXPECT_TRUE(Probe::Platte(w)->Texts().empty());
    Probe::ShowElementText(w)->SetChecked(true);
    r->DrawCuttingPlan();
    // Ticking "Schnittlinien zeigen" by touch or by key only draws the plan
    // again: the same picture.
    const QImage before = Probe::Platte(w)->grab().toImage();
    QTest::mouseClick(Probe::ShowSchnittlinien(w), Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_TRUE(Probe::ShowSchnittlinien(w)->Checked());
    EXPECT_EQ(Probe::Platte(w)->grab().toImage(), before);
    QTest::keyClick(Probe::ShowSchnittlinien(w), Qt::Key_Space);
    EXPECT_EQ(Probe::Platte(w)->grab().toImage(), before);

    // Another plan of the material.
    if (m->Schnittplane.size() > 1) {
        Probe::SchnittplanBox(w)->setCurrentRow(1);
        EXPECT_EQ(r->ShownPlan(), 1);
        EXPECT_EQ(Probe::Platte(w)->Plan()->Teile.size(), m->Schnittplane[1].Teile.size());
        EXPECT_EQ(Probe::Editstuck(w)->text().toStdString(), std::to_string(m->Schnittplane[1].Anzahl));
    }
    // The other material: its first plan.
    ASSERT_EQ(Probe::Materialien(w)->count(), 2);
    const int other = 1 - Probe::Materialien(w)->currentIndex();
    Probe::Materialien(w)->setCurrentIndex(other);
    emit Probe::Materialien(w)->activated(other);
    const TMOrd* n = Record(w, Probe::Materialien(w)->currentText().toStdString());
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(w->Doc().Ord.Materialien[static_cast<std::size_t>(r->ShownMaterial())].get(), n);
    EXPECT_EQ(r->ShownPlan(), 0);
    EXPECT_EQ(Probe::SchnittplanBox(w)->count(), static_cast<int>(n->Schnittplane.size()));
    if (!n->Schnittplane.empty()) {
        ASSERT_TRUE(Probe::Platte(w)->HasPlan());
        EXPECT_EQ(Probe::Platte(w)->Plan()->Teile.size(), n->Schnittplane[0].Teile.size());
    }
}

TEST_F(ResultsWindowTest, RunPanelShowsTimeAndMaterialAndARunStartClearsTheResults)
{
    TFormAuftr* w = OpenRun1();
    RunAll(w);
    ASSERT_TRUE(Probe::Platte(w)->HasPlan());
    ASSERT_GT(Probe::Materialien(w)->count(), 0);

    w->AMOptiOptiClick();
    ASSERT_FALSE(w->RunPanel()->isHidden());
    EXPECT_EQ(Probe::Label28(w)->text().toStdString(), LangText("Auftr", "Materiallisten"));
    EXPECT_EQ(Probe::Label29(w)->text().toStdString(), LangText("Auftr", "Optiauswahl"));
    // What the page showed while the second run treats its first material.
    struct Seen {
        int materials = -1, plans = -1;
        bool drawing = true, planView = true;
        std::string current, time;
    } seen;
    bool first = true;
    QObject::connect(w->Run(), &TRunController::materialStarted, w, [&](const std::string&) {
        if (!first)
            return;
        first = false;
        seen = {Probe::Materialien(w)->count(), Probe::SchnittplanBox(w)->count(), Probe::Platte(w)->HasPlan(), !Probe::SPlan(w)->isHidden(),
                Probe::OptiAktMat(w)->text().toStdString(), Probe::Label134(w)->text().toStdString()};
    });
    QSignalSpy done(w->Run(), &TRunController::runFinished);
    w->Button3Click();
    EXPECT_EQ(seen.materials, 0);
    EXPECT_EQ(seen.plans, 0);
    EXPECT_FALSE(seen.drawing);
    EXPECT_FALSE(seen.planView);
    EXPECT_EQ(seen.current, LangText("OPTI", "Fortschritt") + ": " + Probe::OMaterialien(w)->item(0)->text().toStdString());
    EXPECT_EQ(seen.time, "0:00:00");
    // The run's seconds reach the time label.
    emit w->Run()->secondsChanged(3725);
    EXPECT_EQ(Probe::Label134(w)->text(), QStringLiteral("1:02:05"));
    if (done.isEmpty()) {
        ASSERT_TRUE(done.wait(180000));
    }
    EXPECT_TRUE(done.at(0).at(0).toBool());
    EXPECT_TRUE(Probe::Platte(w)->HasPlan());
}

TEST_F(ResultsWindowTest, FailedRunShowsItsMessageInTheErrorColours)
{
    TFormAuftr* w = OpenRun1();
    QFile::remove(QString::fromStdString(prog_ + "libKalvi.so"));
    w->AMOptiOptiClick();
    ASSERT_FALSE(w->RunPanel()->isHidden());
    QSignalSpy done(w->Run(), &TRunController::runFinished);
    w->Button3Click();
    if (done.isEmpty()) {
        ASSERT_TRUE(done.wait(30000));
    }
    EXPECT_FALSE(done.at(0).at(0).toBool());
    EXPECT_EQ(Probe::OptiMeldung(w)->text().toStdString(), LangText("ERROR", "NoKalvi"));
    EXPECT_EQ(Probe::OptiMeldung(w)->palette().color(QPalette::Window), QColor(Qt::red));
    EXPECT_EQ(Probe::OptiMeldung(w)->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_FALSE(w->RunPanel()->isHidden());
}

TEST_F(ResultsWindowTest, ReopenedOrderReadsItsPlansBack)
{
    TFormAuftr* w = OpenRun1();
    RunAll(w);
    std::vector<std::pair<std::string, std::vector<std::size_t>>> before;
    for (const auto& m : w->Doc().Ord.Materialien) {
        std::vector<std::size_t> pieces;
        for (const TSchnittplan& p : m->Schnittplane)
            pieces.push_back(p.Teile.size());
        before.emplace_back(m->Material.str(), pieces);
    }
    answers_ = {IDNO};
    EXPECT_TRUE(w->close());
    DeleteWindow(w);

    TFormAuftr* again = Reopen();
    EXPECT_TRUE(again->ResultsShown());
    std::vector<std::pair<std::string, std::vector<std::size_t>>> after;
    for (const auto& m : again->Doc().Ord.Materialien) {
        std::vector<std::size_t> pieces;
        for (const TSchnittplan& p : m->Schnittplane)
            pieces.push_back(p.Teile.size());
        after.emplace_back(m->Material.str(), pieces);
    }
    EXPECT_EQ(after, before);
    // The page shows them as soon as it is opened; without results it says so.
    Probe::Page(again)->SetActivePage(again->ResultsPage());
    EXPECT_TRUE(Probe::ZEQRPanelClickBm116(again)->isHidden());
    EXPECT_TRUE(Probe::Platte(again)->HasPlan());

    answers_ = {IDNO};
    EXPECT_TRUE(again->close());
    DeleteWindow(again);
    for (const std::string& n : listFilesNoCase(NCDatenPfad, "*.ncr"))
        QFile::remove(QString::fromStdString(NCDatenPfad + n));
    TFormAuftr* none = Reopen();
    EXPECT_FALSE(none->ResultsShown());
    Probe::Page(none)->SetActivePage(none->ResultsPage());
    EXPECT_FALSE(Probe::ZEQRPanelClickBm116(none)->isHidden());
    EXPECT_EQ(Probe::Label139(none)->text().toStdString(), LangText("auftr", "nichtoptimiert"));
    EXPECT_FALSE(none->ResultsPage()->isEnabled());
}

TEST_F(ResultsWindowTest, DrawingOutlivesThePlansItWasGiven)
{
    TFormAuftr* w = OpenRun1();
    RunAll(w);
    TResultsPage* r = w->ResultsPage();
    ASSERT_TRUE(Probe::Platte(w)->HasPlan());
    const std::string shown = Probe::Materialien(w)->currentText().toStdString();
    const std::string other = Probe::Materialien(w)->itemText(1 - Probe::Materialien(w)->currentIndex()).toStdString();
    // Every row of the shown material goes to the other one; opening the run
    // panel then drops the shown material's record with its plans.
    for (auto& row : w->Doc().Ord.Elemente)
        if (row->Plakb.str() == shown)
            row->Plakb = other;
    w->StklPage()->FillStklGrid();
    w->AMOptiOptiClick();
    EXPECT_EQ(Record(w, shown), nullptr);
    EXPECT_FALSE(Probe::Platte(w)->grab().isNull());
    QTest::mouseMove(Probe::Platte(w), Probe::Platte(w)->rect().center());
    // Closing the panel after a run reads the results again.
    w->Button4Click();
    EXPECT_FALSE(Probe::Platte(w)->grab().isNull());
    if (Probe::Platte(w)->HasPlan()) {
        const TMOrd* m = w->Doc().Ord.Materialien[static_cast<std::size_t>(r->ShownMaterial())].get();
        EXPECT_EQ(m->Material.str(), Probe::Materialien(w)->currentText().toStdString());
    }
}

TEST_F(ResultsWindowTest, ConsumptionGridHasTotalsInTheirColourAnEmptyLastRowAndWholeTitles)
{
    TFormAuftr* w = OpenRun1();
    RunAll(w);
    TResultsPage* r = w->ResultsPage();
    r->ButtonEAInfClick();
    const TMOrd* m = Record(w, Probe::Materialien(w)->currentText().toStdString());
    ASSERT_NE(m, nullptr);
    const int entries = static_cast<int>(m->Materialverbrauch.size());
    ASSERT_GT(entries, 0);
    ASSERT_EQ(Probe::MVLGrid(w)->rowCount(), entries + 2);
    QTableWidgetItem* total = nullptr;
    for (int c = 0; c < Probe::MVLGrid(w)->columnCount() && !total; ++c)
        total = Probe::MVLGrid(w)->item(entries, c);
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->foreground().color(), ToQColor(11764830));
    for (int c = 0; c < Probe::MVLGrid(w)->columnCount(); ++c)
        EXPECT_EQ(Probe::MVLGrid(w)->item(entries + 1, c), nullptr) << c;
    const QFontMetrics fm(Probe::MVLGrid(w)->horizontalHeader()->font());
    for (int c = 0; c < Probe::MVLGrid(w)->columnCount(); ++c)
        if (!Probe::MVLGrid(w)->isColumnHidden(c) && Probe::MVLGrid(w)->horizontalHeaderItem(c)) {
            EXPECT_GE(Probe::MVLGrid(w)->columnWidth(c), fm.horizontalAdvance(Probe::MVLGrid(w)->horizontalHeaderItem(c)->text()))
                << c;
        }
}

TEST_F(ResultsWindowTest, BothUnitsConsumptionGridShowsEveryNumberWhole)
{
    TFormAuftr* w = OpenRun1();
    // The font the window has inside the main window.
    w->setFont(QFont(QStringLiteral("arial"), 12));
    RunAll(w);
    TResultsPage* r = w->ResultsPage();
    QTableWidget* g = Probe::MVLGrid(w);
    const QFontMetrics fm(g->font());
    // The room an item view leaves beside a cell's text.
    const int margins = 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1);
    for (int unit : {0, 1}) {
        SCOPED_TRACE(unit);
        WriteIniInt("System", "Masseinheit", unit, KonfigDatei);
        LoadMasseinheit();
        r->ButtonEAInfClick();
        ASSERT_GT(g->rowCount(), 2);
        for (int row = 0; row < g->rowCount(); ++row)
            for (int c = 0; c < g->columnCount(); ++c) {
                const QTableWidgetItem* item = g->item(row, c);
                if (item && !g->isColumnHidden(c)) {
                    EXPECT_GT(g->columnWidth(c), fm.horizontalAdvance(item->text()) + margins)
                        << item->text().toStdString();
                }
            }
    }
    WriteIniInt("System", "Masseinheit", 0, KonfigDatei);
    LoadMasseinheit();
    // The layout file keeps the layout's widths, not the widened ones.
    const std::string desk = prog_ + "Daten/test.desk";
    r->SaveColumnLayout(desk);
    for (int n = 1; n <= 12; ++n) {
        const std::string v = ReadIniStr("Auftrag", "MVL" + std::to_string(n), "", desk);
        EXPECT_EQ(v.substr(v.find(' ') + 1), "60") << n;
    }
}

TEST_F(ResultsWindowTest, BookingListStartsTickedAndBookingUnticksIt)
{
    TFormAuftr* w = OpenRun1();
    RunAll(w);
    ASSERT_EQ(Probe::BuchungsMaterialien(w)->count(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Probe::BuchungsMaterialien(w)->item(i)->checkState(), Qt::Checked);
    const std::string before = ReadAll(Materiallistenpfad + "Eiche 19.vmf");
    w->BuchenButtonClick();
    EXPECT_NE(ReadAll(Materiallistenpfad + "Eiche 19.vmf"), before);
    for (int i = 0; i < Probe::BuchungsMaterialien(w)->count(); ++i)
        EXPECT_EQ(Probe::BuchungsMaterialien(w)->item(i)->checkState(), Qt::Unchecked);
    // Booked materials are not offered again.
    w->BookingGroup()->FillBookingList();
    EXPECT_EQ(Probe::BuchungsMaterialien(w)->count(), 0);
}

TEST_F(ResultsWindowTest, ErrorPanelKeysAndTheBlockBranch)
{
    TFormAuftr* w = OpenRun1();
    w->resize(1024, 740);
    auto block = std::make_unique<TBlock>();
    block->Nr = 7;
    w->Doc().Ord.Blocke.push_back(std::make_unique<TBlock>());
    w->Doc().Ord.Blocke.push_back(std::move(block));
    const int rowNr = w->Doc().Ord.Elemente[1]->Nr;
    Probe::ErrorList(w) = {{rowNr, "P", "E", "row fault", 3}, {7, "", "", "block fault", 23}};
    TErrorPanel* e = w->ErrorPanel();

    w->AMOptiFehlerlistClick();
    ASSERT_FALSE(e->isHidden());
    ASSERT_EQ(Probe::ErrorGrid(w)->rowCount(), 3) << "two faults and an empty row";
    EXPECT_EQ(Probe::ErrorGrid(w)->item(2, 0), nullptr);
    QTest::keyClick(Probe::ErrorGrid(w), Qt::Key_Escape);
    EXPECT_TRUE(e->isHidden());

    // Enter on a row fault leads to its row.
    w->AMOptiFehlerlistClick();
    Probe::ErrorGrid(w)->setCurrentCell(0, 0);
    QTest::keyClick(Probe::ErrorGrid(w), Qt::Key_Return);
    EXPECT_TRUE(e->isHidden());
    EXPECT_EQ(w->StklPage()->ChosenErrorRow(), 2);
    EXPECT_EQ(Probe::Page(w)->ActivePage(), w->StklPage());

    // A block fault marks its block by position; a block without member
    // rows has no row to show.
    w->AMOptiFehlerlistClick();
    Probe::ErrorGrid(w)->setCurrentCell(1, 0);
    QTest::keyClick(Probe::ErrorGrid(w), Qt::Key_Enter);
    EXPECT_TRUE(e->isHidden());
    EXPECT_EQ(e->ChosenErrorBlock(), 2);
    EXPECT_EQ(w->StklPage()->ChosenErrorRow(), -1);

    // With members, it leads to the first member row: the row of the block's
    // material, not an earlier row of another material with the same id.
    auto& rows = w->Doc().Ord.Elemente;
    const auto other = std::find_if(rows.begin(), rows.end(),
                                    [&](const auto& r) { return !SameTextTrim(r->Plakb.str(), rows[0]->Plakb.str()); });
    ASSERT_NE(other, rows.end());
    (*other)->Nr = rows[0]->Nr;
    TBlock& chosen = *w->Doc().Ord.Blocke[1];
    chosen.Material = (*other)->Plakb;
    chosen.Teile.push_back(TBlockTeil{});
    chosen.Teile.back().TeilNr = rows[0]->Nr;
    w->AMOptiFehlerlistClick();
    Probe::ErrorGrid(w)->setCurrentCell(1, 0);
    QTest::keyClick(Probe::ErrorGrid(w), Qt::Key_Enter);
    EXPECT_TRUE(e->isHidden());
    const int memberRow = static_cast<int>(other - rows.begin());
    EXPECT_EQ(w->StklPage()->ChosenErrorRow(), memberRow + 1);
    EXPECT_EQ(Probe::STKLGrid(w)->currentIndex().row(), memberRow);

    // Of blocks of one number, the fault's own.
    auto same = std::make_unique<TBlock>();
    same->Nr = 7;
    w->Doc().Ord.Blocke.push_back(std::move(same));
    Probe::ErrorList(w)[1].BlockIndex = 2;
    w->AMOptiFehlerlistClick();
    Probe::ErrorGrid(w)->setCurrentCell(1, 0);
    QTest::keyClick(Probe::ErrorGrid(w), Qt::Key_Enter);
    EXPECT_EQ(e->ChosenErrorBlock(), 3);

    // A fault of the whole material lists each block of it under the
    // material's code: the entry leads to its block, not to a row whose id
    // is the block's number.
    Probe::ErrorList(w)[1].Code = StklErrNoMaterialFile;
    w->AMOptiFehlerlistClick();
    Probe::ErrorGrid(w)->setCurrentCell(1, 0);
    QTest::keyClick(Probe::ErrorGrid(w), Qt::Key_Enter);
    EXPECT_EQ(e->ChosenErrorBlock(), 3);

    // The empty last row chooses nothing and keeps the panel.
    w->AMOptiFehlerlistClick();
    Probe::ErrorGrid(w)->setCurrentCell(2, 0);
    e->Button7Click();
    EXPECT_FALSE(e->isHidden());
    EXPECT_EQ(e->ChosenErrorBlock(), -1);
}

TEST_F(ResultsWindowTest, ErrorPanelShowsEveryTitleAndMessageWhole)
{
    TFormAuftr* w = OpenRun1();
    w->resize(1024, 740);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    const int rowNr = w->Doc().Ord.Elemente[1]->Nr;
    Probe::ErrorList(w) = {{rowNr, "Element 2", "2", LangText("Error", "Error5"), 5},
                           {7, "Block 7", "", LangText("Error", "Error26"), 26}};
    TErrorPanel* e = w->ErrorPanel();
    w->AMOptiFehlerlistClick();
    ASSERT_TRUE(e->isVisible());
    QTableWidget* g = Probe::ErrorGrid(w);
    const QHeaderView* h = g->horizontalHeader();
    // Titles fit also when drawn bold (the chosen cell's column).
    QFont bold = h->font();
    bold.setBold(true);
    for (int c = 0; c < 4; ++c)
        EXPECT_GE(h->sectionSize(c), QFontMetrics(bold).horizontalAdvance(g->horizontalHeaderItem(c)->text()))
            << "title " << c;
    // Each message fits its cell, wrapped, and the columns fit the grid.
    EXPECT_LE(h->length(), g->viewport()->width());
    EXPECT_EQ(g->horizontalScrollBar()->maximum(), 0);
    for (int r = 0; r < 2; ++r) {
        const QRect cell = g->visualItemRect(g->item(r, 3));
        const QRect need = g->fontMetrics().boundingRect(cell.adjusted(3, 0, -3, 0), Qt::TextWordWrap,
                                                         g->item(r, 3)->text());
        EXPECT_LE(need.height(), cell.height()) << r;
        EXPECT_EQ(g->item(r, 3)->toolTip(), g->item(r, 3)->text());
    }
}

TEST_F(ResultsWindowTest, RunPanelKeepsTheTabRowFreeInALowWindow)
{
    TFormAuftr* w = OpenRun1();
    // The order window of an 800 x 600 program window, and a tall one.
    for (const int height : {556, 900}) {
        w->resize(800, height);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        w->AMOptiOptiClick();
        TRunPanel* p = w->RunPanel();
        ASSERT_TRUE(p->isVisible()) << height;
        const int tabBottom = Probe::Page(w)->mapTo(w, QPoint(0, 0)).y() + Probe::Page(w)->TabHeight();
        EXPECT_GE(p->y(), tabBottom) << height;
        EXPECT_LE(p->geometry().bottom(), w->height()) << height;
        EXPECT_LE(Probe::Button3(w)->geometry().bottom(), p->height()) << height;
        EXPECT_GE(Probe::OMaterialien(w)->height(), 100) << height;
        EXPECT_LT(Probe::OMaterialien(w)->geometry().bottom(), Probe::ZEQRPanelClickBm3(w)->y()) << height;
        // The start button can be pressed and looks it; during a run it
        // cannot.
        EXPECT_TRUE(Probe::Button3(w)->isEnabled());
        p->Button4Click();
    }
}

TEST_F(ResultsWindowTest, RowsARunLeavesOutAreListedWithTheirReasons)
{
    TFormAuftr* w = OpenRun1();
    // A row whose width is 0 while its stored cut width is not (a file from
    // another system): the test before the run passes it, the run cannot
    // cut it.
    TSTKL& row = *w->Doc().Ord.Elemente[0];
    row.Zusbreite = Currency();
    ASSERT_GT(row.Optbreite.raw, 0);
    w->resize(1024, 740);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    w->AMOptiOptiClick();
    ASSERT_TRUE(w->RunPanel()->isVisible());
    QSignalSpy done(w->Run(), &TRunController::runFinished);
    w->Button3Click();
    EXPECT_FALSE(Probe::Button3(w)->isEnabled());
    if (done.isEmpty()) {
        ASSERT_TRUE(done.wait(180000));
    }
    EXPECT_FALSE(done.at(0).at(0).toBool());
    EXPECT_EQ(done.at(0).at(2).value<std::string>(), "OptiElem");

    TErrorPanel* e = w->ErrorPanel();
    ASSERT_TRUE(e->isVisible());
    ASSERT_EQ(Probe::ErrorGrid(w)->rowCount(), 2);
    EXPECT_EQ(Probe::ErrorGrid(w)->item(0, 0)->text().toStdString(), std::to_string(row.Nr));
    EXPECT_EQ(Probe::ErrorGrid(w)->item(0, 3)->text().toStdString(), LangText("Error", "Error4"));
    // The row's position under "Pos. no.", the element's label under
    // "Designation".
    EXPECT_EQ(Probe::ErrorGrid(w)->horizontalHeaderItem(1)->text().toStdString(), LangText("Konfig", "STKL2"));
    EXPECT_EQ(Probe::ErrorGrid(w)->item(0, 1)->text().toStdString(), row.AufPos.str());
    EXPECT_EQ(Probe::ErrorGrid(w)->horizontalHeaderItem(2)->text().toStdString(), LangText("Konfig", "F2"));
    EXPECT_EQ(Probe::ErrorGrid(w)->item(0, 2)->text().toStdString(),
              LangText("Konfig", "BT1") + " " + std::to_string(row.ElNr));
    // Leading to the row closes the idle run panel, which saves the order.
    Probe::ErrorGrid(w)->setCurrentCell(0, 0);
    e->Button7Click();
    EXPECT_TRUE(w->RunPanel()->isHidden());
    EXPECT_TRUE(Probe::Page(w)->isEnabled());
    EXPECT_EQ(Probe::Page(w)->ActivePage(), w->StklPage());
    EXPECT_EQ(w->StklPage()->ChosenErrorRow(), 1);
}

TEST_F(ResultsWindowTest, MarginAndGapControlKeepsTheDifferencesInTheMaterialFile)
{
    const std::string file = Materiallistenpfad + "Eiche 19.vmf";
    std::string bytes = ReadAll(file);
    bytes = "O1000 5 -3 1250 10 10" + bytes.substr(bytes.find("\r\n"));
    WriteAll(file, bytes);
    TFormAuftr* w = OpenRun1();
    w->resize(1024, 740);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    w->AMOptiOptiClick();
    TRunPanel* p = w->RunPanel();
    ASSERT_FALSE(p->isHidden());
    const double margin = Probe::STDSlinks(w)->Value();
    const double kerf = w->Doc().Ord.Param.Sageblattstarke.toDouble();

    // Nothing highlighted: nothing opens.
    Probe::OMaterialien(w)->clearSelection();
    p->ZEQRPanelClickBm3Click();
    EXPECT_TRUE(Probe::ContrPnl(w)->isHidden());

    const auto found = Probe::OMaterialien(w)->findItems(QStringLiteral("Eiche 19"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    Probe::OMaterialien(w)->setCurrentItem(found.front());
    QTest::mouseClick(Probe::ZEQRPanelClickBm3(w), Qt::LeftButton);
    ASSERT_FALSE(Probe::ContrPnl(w)->isHidden()) << (messages_.empty() ? "" : messages_.back());
    EXPECT_EQ(Probe::Label27(w)->text(), QStringLiteral("Eiche 19"));
    EXPECT_NEAR(Probe::MmInch1(w)->Value(), margin + 0.5, 1e-9);
    EXPECT_NEAR(Probe::MmInch5(w)->Value(), kerf - 0.3, 1e-9);

    Probe::MmInch1(w)->SetValue(margin + 1.2);
    Probe::MmInch5(w)->SetValue(kerf + 0.4);
    p->ZEQRPanelClickBm4Click();
    EXPECT_TRUE(Probe::ContrPnl(w)->isHidden());
    const std::string now = ReadAll(file);
    EXPECT_EQ(now.substr(0, now.find("\r\n")), "O1000 12 4 1250 10 10");
    EXPECT_EQ(now.substr(now.find("\r\n")), bytes.substr(bytes.find("\r\n")));

    // Typed into the field and followed by a tap on OK, without Enter: the
    // typing is discarded, and the file keeps the value the field held.
    QTest::mouseClick(Probe::ZEQRPanelClickBm3(w), Qt::LeftButton);
    ASSERT_FALSE(Probe::ContrPnl(w)->isHidden());
    QTest::mouseClick(Probe::MmInch1(w), Qt::LeftButton);
    QTest::keyClicks(Probe::MmInch1(w), QString::number(margin + 12.5, 'f', 1));
    QTest::mouseClick(Probe::ZEQRPanelClickBm4(w), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(Probe::ContrPnl(w)->isHidden());
    const std::string typed = ReadAll(file);
    EXPECT_EQ(typed.substr(0, typed.find("\r\n")), "O1000 12 4 1250 10 10");
}

TEST_F(ResultsWindowTest, PartsListConsumptionAndErrorGridsScrollByTouchStrips)
{
    TFormAuftr* w = OpenRun1();
    w->resize(1024, 740);
    TErrorArray faults;
    for (int i = 0; i < 40; ++i)
        faults.push_back({i + 1, "P", "E", "fault " + std::to_string(i), 3});
    Probe::ErrorList(w) = faults;
    TErrorPanel* e = w->ErrorPanel();
    w->show();
    w->AMOptiFehlerlistClick();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    // Qt's bars are gone; the error grid's strip stands in, and its buttons
    // move the cursor through the faults.
    EXPECT_EQ(Probe::ErrorGrid(w)->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    auto* gauge = e->findChild<TZEQProgressBar*>("Gauge23");
    ASSERT_NE(gauge, nullptr);
    ASSERT_TRUE(gauge->isVisible());
    EXPECT_EQ(gauge->Maxvalue(), 40);
    Probe::ErrorGrid(w)->setCurrentCell(0, 0);
    auto* pageDown = gauge->parentWidget()->findChild<TZEQRPanelClickBm*>("PageDown");
    ASSERT_NE(pageDown, nullptr);
    QTest::mouseClick(pageDown, Qt::LeftButton, Qt::NoModifier, pageDown->rect().center());
    EXPECT_GT(Probe::ErrorGrid(w)->currentRow(), 3);
    EXPECT_EQ(gauge->Progress(), Probe::ErrorGrid(w)->currentRow());
    EXPECT_NE(e->findChild<TZEQProgressBar*>("Gauge24"), nullptr);

    // The consumption grid has its pair of gauges.
    EXPECT_NE(w->ResultsPage()->findChild<TZEQProgressBar*>("Gauge13"), nullptr);
    EXPECT_NE(w->ResultsPage()->findChild<TZEQProgressBar*>("Gauge14"), nullptr);
    EXPECT_EQ(Probe::MVLGrid(w)->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // The parts list: its vertical strip appears once the rows outgrow the
    // grid, and row down moves the cursor with its gauge.
    Probe::Page(w)->SetActivePage(w->StklPage());
    for (int i = 0; i < 40; ++i)
        w->Doc().Ord.Elemente.push_back(std::make_unique<TSTKL>(*w->Doc().Ord.Elemente.front()));
    w->StklPage()->FillStklGrid();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(Probe::STKLGrid(w)->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    auto* rows = w->findChild<TZEQProgressBar*>("Gauge1");
    ASSERT_NE(rows, nullptr);
    ASSERT_TRUE(rows->isVisible());
    EXPECT_NE(w->findChild<TZEQProgressBar*>("Gauge2"), nullptr);
    Probe::STKLGrid(w)->setCurrentCell(4, 0);
    auto* rowDown = rows->parentWidget()->findChild<TZEQRPanelClickBm*>("RowDown");
    ASSERT_NE(rowDown, nullptr);
    QTest::mouseClick(rowDown, Qt::LeftButton, Qt::NoModifier, rowDown->rect().center());
    EXPECT_EQ(Probe::STKLGrid(w)->currentRow(), 5);
    EXPECT_EQ(rows->Progress(), 5);
}
