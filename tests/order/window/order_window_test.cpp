#include "tests/support/OrderWinFixture.h"

#include "common/FileMessages.h"
#include "common/LineReader.h"
#include "controls/MmInch.h"
#include "controls/ZEQSeiten.h"
#include "order/ErrorPanel.h"
#include "order/ResultsPage.h"
#include "order/run/RunController.h"
#include "order/RunPanel.h"
#include "order/SettingsPage.h"
#include "order/StklEditor.h"
#include "platform/FileGroup.h"
#include "platform/PathUtil.h"
#include "order/files/OrderFiles.h"

#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QSignalSpy>

#include <filesystem>
#include <functional>

using namespace velto;
using namespace velto::orderwin;

namespace {

class WindowTest : public OrderWinTest {};

// Where the run panel opened all the same, runs every material and closes
// it, as an operator would go on.
void runIfThePanelOpened(TFormAuftr* w)
{
    if (w->RunPanel()->isHidden())
        return;
    QSignalSpy ended(w->Run(), &TRunController::runFinished);
    w->Button3Click();
    ASSERT_TRUE(!ended.isEmpty() || ended.wait(60000));
    if (!w->RunPanel()->isHidden())
        w->Button4Click();
}

} // namespace

TEST_F(WindowTest, OrderSettingsFromTheConfiguration)
{
    WriteIniInt("Auftrag", "Serienfaktor", 0, KonfigDatei);
    WriteIniStr("Maschine", "Schnitthohen", "3.7", KonfigDatei);
    WriteIniInt("Auftrag", "Schnittstufe", 5, KonfigDatei);
    WriteIniStr("Maschine", "maxSchnittlange", "4200", KonfigDatei);
    WriteIniStr("Maschine", "Sageblattstarke", "4.4", KonfigDatei);
    TOrdParam P;
    LoadOrderSettings(P, KonfigDatei);
    EXPECT_EQ(P.Serienfaktor, 1);
    EXPECT_EQ(P.Schnitthohen, 3);
    EXPECT_EQ(P.Schnittstufe, 3);
    EXPECT_EQ(P.maxSchnittlange, Currency::fromInt(4200));
    EXPECT_EQ(P.Sageblattstarke, Currency::fromRaw(44000));
    EXPECT_EQ(P.Festwert, 2);
    EXPECT_EQ(P.OrdZahl3, 2);
    EXPECT_EQ(P.OrdZahl4, 1);

    // The settings page shows them; leaving an edit stores them with the
    // fixed values.
    TFormAuftr* w = NewWindow();
    w->NewOrder(UnbekanntName);
    EXPECT_DOUBLE_EQ(Probe::maxSchnittlange(w)->Value(), 4200.0);
    EXPECT_DOUBLE_EQ(Probe::Sageblattstarke(w)->Value(), 4.4);
    Probe::maxSchnittbreite(w)->SetValue(2100.0);
    w->StoreOrderSettings();
    const TOrdParam& Q = w->Doc().Ord.Param;
    EXPECT_EQ(Q.maxSchnittbreite, Currency::fromInt(2100));
    EXPECT_EQ(Q.Optimierungsstufe, 3);
    EXPECT_EQ(Q.fachdrehen, 8);
    EXPECT_EQ(Q.RestLange, Currency::fromInt(9999));
    EXPECT_FALSE(Q.Fverwenden);
    EXPECT_TRUE(Q.ErsterStreifenzuerst);
}

TEST_F(WindowTest, LayoutFileDecidesColumnsAndRowsFollow)
{
    // Columns 3 and 4 swapped, and a position 9 that nobody else claims.
    WriteAll(DesktopPfad, "[Auftrag]\r\nSTKL3=4 80\r\nSTKL4=3 90\r\nSTKL8=9 40\r\n");
    TFormAuftr* w = OpenRun1();
    const QAbstractItemModel* m = Probe::STKLGrid(w)->model();
    EXPECT_EQ(m->columnCount(), 9);
    EXPECT_EQ(m->headerData(7, Qt::Horizontal).toString(), QString());
    EXPECT_EQ(w->StklPage()->GridColumn(StklPlakb), 3);
    EXPECT_EQ(m->index(0, 3).data().toString(), QStringLiteral("Eiche 19"));
    EXPECT_EQ(m->headerData(3, Qt::Horizontal).toString().toStdString(), LangText("Konfig", "STKL3"));
    // Showing the rows anew after the reload changes no value.
    const std::string before = FormatOrderFile(w->Doc().Ord, 0);
    w->StklPage()->FillStklGrid();
    EXPECT_EQ(FormatOrderFile(w->Doc().Ord, 0), before);

    // Saving the layout writes positions and widths.
    const std::string desk = prog_ + "Daten/Neu.desk";
    w->SaveColumnLayout(desk);
    EXPECT_EQ(ReadIniStr("Auftrag", "STKL4", "", desk), "3 90");
    EXPECT_EQ(ReadIniStr("Auftrag", "STKL8", "", desk), "9 40");
}

TEST_F(WindowTest, ClosingAsksBeforeSaving)
{
    TFormAuftr* w = OpenRun1();
    ASSERT_EQ(AuftrFormCount, 1);
    // The optimisation panel open: refused without a question.
    w->RunPanel()->show();
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(messages_.empty());
    w->RunPanel()->hide();
    // Cancel refuses.
    answers_ = {IDCANCEL};
    EXPECT_FALSE(w->close());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], LangText("Auftr", "SpeichernAsk"));
    // Yes saves, and the window goes; every booking entry booked: no
    // booking question.
    Probe::BookingEnabled(w) = true;
    w->Doc().Ord.Buchungen.push_back({"Eiche 19", true});
    Go(w, 0, StklStuck);
    Type(w, "5");
    Key(w, Qt::Key_Return);
    answers_ = {IDYES};
    EXPECT_TRUE(w->close());
    EXPECT_EQ(messages_.size(), 2u);
    EXPECT_EQ(AuftrFormCount, 0);
    TOrderDoc doc;
    ASSERT_TRUE(OpenOrderFiles(doc, Stucklistenpfad + "Run1.S01", nullptr));
    EXPECT_EQ(doc.Ord.Elemente[0]->stuck, 5);
}

TEST_F(WindowTest, OpenBookingAsksBeforeClosing)
{
    WriteIniStr("Auftrag", "Reservieren", "1", KonfigDatei);
    TFormAuftr* w = OpenRun1();
    EXPECT_TRUE(w->BookingEnabled());
    EXPECT_FALSE(w->BookingGroup()->isHidden());
    w->Doc().Ord.Buchungen.push_back({"Eiche 19", false});
    answers_ = {IDNO, IDNO};
    EXPECT_TRUE(w->close());
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_EQ(messages_[1], LangText("Auftr", "BuchenAsk"));

    // Without the key the group is hidden.
    WriteIniStr("Auftrag", "Reservieren", "", KonfigDatei);
    TFormAuftr* v = NewWindow();
    EXPECT_FALSE(v->BookingEnabled());
    EXPECT_TRUE(v->BookingGroup()->isHidden());
}

TEST_F(WindowTest, OptimisationThroughTheWindowShowsPlans)
{
    TFormAuftr* w = OpenRun1();
    w->resize(919, 683);
    w->AMOptiOptiClick();
    ASSERT_FALSE(w->RunPanel()->isHidden()) << (messages_.empty() ? "" : messages_.back());
    ASSERT_EQ(Probe::OMaterialien(w)->count(), 2);
    EXPECT_EQ(Probe::OMaterialien(w)->item(0)->checkState(), Qt::Checked);
    EXPECT_FALSE(Probe::Page(w)->isEnabled());
    // Closing is refused while the panel is open.
    EXPECT_FALSE(w->close());

    QSignalSpy ended(w->Run(), &TRunController::runFinished);
    QSignalSpy closed(w->RunPanel(), &TRunPanel::finished);
    w->Button3Click();
    ASSERT_TRUE(!ended.isEmpty() || ended.wait(60000));
    ASSERT_TRUE(!closed.isEmpty() || closed.wait(5000)) << Probe::OptiMeldung(w)->text().toStdString();
    EXPECT_TRUE(w->RunPanel()->isHidden());
    EXPECT_TRUE(w->ResultsShown());
    EXPECT_TRUE(Probe::Page(w)->isEnabled());
    EXPECT_EQ(Probe::Page(w)->ActivePage(), w->ResultsPage());
    EXPECT_FALSE(Probe::SPlan(w)->isHidden());
    EXPECT_EQ(Probe::Materialien(w)->count(), 2);
    EXPECT_GT(Probe::SchnittplanBox(w)->count(), 0);
    const TMOrd& m = *w->Doc().Ord.Materialien[0];
    EXPECT_EQ(Probe::SchnittplanBox(w)->count(), static_cast<int>(m.Schnittplane.size()));
    // The main NC files exist, and the order was saved before the run.
    const std::vector<std::string> nc = listFilesNoCase(NCDatenPfad, "*.ncr");
    EXPECT_EQ(nc.size(), 2u);
    // The consumption view of the first material.
    w->ButtonEAInfClick();
    EXPECT_GT(Probe::MVLGrid(w)->rowCount(), 0);
    // Both materials wait for booking.
    EXPECT_EQ(Probe::BuchungsMaterialien(w)->count(), 2);
}

// A run writes the saw's programs only for rows the order's files hold:
// where the save before it does not land, the run panel stays closed, the
// NC folder and the order's files keep every byte, and the operator is
// told why in one message, which ends with the run not started.
TEST_F(WindowTest, NoRunWhereTheSaveBeforeItDoesNotLand)
{
    const std::string orders = Stucklistenpfad;
    struct Case {
        const char* name;
        std::function<void(TFormAuftr*)> spoil;
        std::vector<std::string> said; // parts of the message
    };
    const std::vector<Case> cases = {
        {"a part name the code page lacks",
         [](TFormAuftr* w) { w->Doc().Ord.Elemente[0]->Teilbez = "Seite Ω"; },
         {"Run1.S01", "Ω"}},
        {"a material name the code page lacks",
         [](TFormAuftr* w) {
             // Its boards as Eiche 19's, so that its rows pass the test.
             WriteAll(Materiallistenpfad + "Łódź 19.vmf", ReadAll(Materiallistenpfad + "Eiche 19.vmf"));
             w->show();
             Probe::STKLGrid(w)->setFocus();
             Go(w, 0, StklPlakb);
             Type(w, "Łódź 19");
             Key(w, Qt::Key_Return);
         },
         {"\"Łódź 19\"", "Ł", "ź", LangText("ERROR", "NichtGespeichert"), LangText("ERROR", "MaterialZeichen2")}},
        {"a read-only order folder",
         [&](TFormAuftr*) { std::filesystem::permissions(orders, std::filesystem::perms::owner_write |
                                                                     std::filesystem::perms::group_write |
                                                                     std::filesystem::perms::others_write,
                                                         std::filesystem::perm_options::remove); },
         {"Run1.S01 " + Writeprotect1}},
        {"a write-protected file of the order",
         [&](TFormAuftr*) { std::filesystem::permissions(orders + "Run1.S02", std::filesystem::perms::owner_read); },
         {"Run1.S02 " + Writeprotect1}},
    };
    // Programs of an earlier run, which a run would replace.
    WriteAll(NCDatenPfad + "Run1#Eiche 19.ncr", "earlier");
    WriteAll(NCDatenPfad + "Run1#Buche 16.ncr", "earlier");
    const auto nc = test::folderBytes(NCDatenPfad);
    const auto files = test::folderBytes(orders);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFormAuftr* w = OpenRun1();
        w->resize(919, 683);
        c.spoil(w);
        messages_.clear();
        w->AMOptiOptiClick();
        EXPECT_TRUE(w->RunPanel()->isHidden());
        ASSERT_EQ(messages_.size(), 1u) << (messages_.empty() ? "" : messages_.back());
        for (const std::string& part : c.said)
            EXPECT_NE(messages_[0].find(part), std::string::npos) << part << " not in " << messages_[0];
        EXPECT_TRUE(messages_[0].ends_with("\r" + LangText("ERROR", "LaufNichtGestartet"))) << messages_[0];
        runIfThePanelOpened(w);
        EXPECT_EQ(test::folderBytes(NCDatenPfad), nc);
        std::filesystem::permissions(orders, std::filesystem::perms::owner_all);
        std::filesystem::permissions(orders + "Run1.S02",
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        EXPECT_EQ(test::folderBytes(orders), files);
        DeleteWindow(w);
    }
}

// The save after a run that does not land says in its own box that the
// run's programs were written. Where the order folder became read-only
// while the run went on, the order was not saved. Where a tool removes the
// save's journal while it runs (as another workstation's opening may take
// the save back), what that program left is not known: the box ends with
// its own advice, not with the save the window would write over it.
TEST_F(WindowTest, ASaveAfterTheRunThatDoesNotLandSaysTheProgramsWereWritten)
{
    const std::string journal = Stucklistenpfad + ".Run1.journal";
    struct Case {
        const char* what;
        bool readOnly;    // else a tool removes the journal
        std::string head; // how the box begins
        const char* tail; // the key of its last sentence
        bool whole;       // the head and that sentence are the whole box
    };
    const Case cases[] = {
        {"the order folder became read-only", true, "Run1.S01 " + Writeprotect1 + "\r", "NCOhneAuftrag", false},
        {"a tool removes the save's journal", false,
         TextWithName("ERROR", "SpeichernZurueckgenommen", "Run1") + "\r", "NCSpeichernZurueckgenommen", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFormAuftr* w = OpenRun1();
        w->resize(919, 683);
        w->AMOptiOptiClick();
        ASSERT_FALSE(w->RunPanel()->isHidden());
        const std::string saved = ReadAll(Stucklistenpfad + "Run1.S01");
        if (c.readOnly)
            std::filesystem::permissions(Stucklistenpfad, std::filesystem::perms::owner_write |
                                                              std::filesystem::perms::group_write |
                                                              std::filesystem::perms::others_write,
                                         std::filesystem::perm_options::remove);
        // The save before the run is done: the journal found at a sync is
        // the save's after the run.
        const SafeFileSyncHook tool([&](const std::string&) {
            if (!c.readOnly && std::filesystem::exists(journal))
                std::filesystem::remove(journal);
            return 0;
        });
        messages_.clear();
        QSignalSpy ended(w->Run(), &TRunController::runFinished);
        w->Button3Click();
        ASSERT_TRUE(!ended.isEmpty() || ended.wait(60000));
        std::filesystem::permissions(Stucklistenpfad, std::filesystem::perms::owner_all);
        ASSERT_TRUE(ended.front().at(0).toBool());
        EXPECT_EQ(listFilesNoCase(NCDatenPfad, "*.ncr").size(), 2u);
        ASSERT_EQ(messages_.size(), 1u);
        const std::string tail = "\r" + LangText("ERROR", c.tail);
        EXPECT_EQ(messages_[0].rfind(c.head, 0), 0u) << messages_[0];
        EXPECT_TRUE(messages_[0].ends_with(tail)) << messages_[0];
        if (c.whole) {
            EXPECT_EQ(messages_[0], c.head + LangText("ERROR", c.tail));
        }
        EXPECT_EQ(ReadAll(Stucklistenpfad + "Run1.S01"), saved);
        DeleteWindow(w);
    }
}

// An order whose file held a quantity beyond 32 bits (read as 0): the save
// before a run asks before it writes 0; answered No, the run panel stays
// closed and the files stay as they were. Once the quantity is typed anew,
// the save before the run writes it without a question.
TEST_F(WindowTest, TheSaveBeforeARunAsksForAQuantityReadAs0UntilItIsCorrected)
{
    std::string order = ReadAll(Stucklistenpfad + "Run1.S01");
    order.replace(order.find("\"Pos 1\" 4 8000"), 15, "\"Pos 1\" 4294967296 8000");
    WriteAll(Stucklistenpfad + "Run1.S01", order);
    TFormAuftr* w = OpenRun1();
    w->resize(919, 683);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find(LangText("Auftr", "ZahlZuGross")), std::string::npos);
    EXPECT_EQ(CellAt(w, 0, StklStuck), "0");

    messages_.clear();
    answers_ = {IDNO};
    w->AMOptiOptiClick();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].rfind("Run1.S01 " + LangText("Auftr", "ZahlZuGrossSpeichern") + "\r", 0), 0u);
    EXPECT_TRUE(w->RunPanel()->isHidden());
    EXPECT_EQ(ReadAll(Stucklistenpfad + "Run1.S01"), order);

    w->show();
    QApplication::setActiveWindow(w);
    Probe::STKLGrid(w)->setFocus();
    Go(w, 0, StklStuck);
    Type(w, "3");
    Key(w, Qt::Key_Return);
    ASSERT_EQ(w->Doc().Ord.Elemente[0]->stuck, 3);
    messages_.clear();
    w->AMOptiOptiClick();
    EXPECT_TRUE(messages_.empty()) << messages_.front();
    EXPECT_FALSE(w->RunPanel()->isHidden());
    EXPECT_NE(ReadAll(Stucklistenpfad + "Run1.S01").find("\"Pos 1\" 3 8000"), std::string::npos);
    w->Button4Click();
}

TEST_F(WindowTest, FaultyPartsOpenTheErrorListInsteadOfThePanel)
{
    TFormAuftr* w = OpenRun1();
    // A part longer than the machine can cut.
    w->Doc().Ord.Elemente[0]->Zuslange = Currency::fromInt(99000);
    w->Doc().Ord.Elemente[0]->Optlange = Currency::fromInt(99000);
    w->StklPage()->FillStklGrid();
    w->AMOptiOptiClick();
    EXPECT_TRUE(w->RunPanel()->isHidden());
    EXPECT_FALSE(w->ErrorPanel()->isHidden());
    ASSERT_GT(Probe::ErrorGrid(w)->rowCount(), 0);
    Probe::ErrorGrid(w)->setCurrentCell(0, 0);
    w->Button7Click();
    EXPECT_TRUE(w->ErrorPanel()->isHidden());
    EXPECT_EQ(w->StklPage()->ChosenErrorRow(), 1);
    EXPECT_EQ(Probe::STKLGrid(w)->currentRow(), 0);
}

TEST_F(WindowTest, CtrlOInTheGridStartsTheWindowsRunCommand)
{
    TFormAuftr* w = OpenRun1();
    // A part longer than the machine can cut: the command shows the error
    // list instead of the run panel.
    w->Doc().Ord.Elemente[1]->Zuslange = Currency::fromInt(99000);
    w->Doc().Ord.Elemente[1]->Optlange = Currency::fromInt(99000);
    Go(w, 0, StklStuck);
    Key(w, Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(w->RunPanel()->isHidden());
    EXPECT_FALSE(w->ErrorPanel()->isHidden());
}

TEST_F(WindowTest, UntitledOrderIsSavedThroughTheDialog)
{
    TFormAuftr* w = NewWindow();
    w->NewOrder(UnbekanntName);
    Go(w, 0, StklStuck);
    Type(w, "2");
    // No dialog: nothing is saved.
    EXPECT_FALSE(w->SaveOrder());
    w->SaveOrdDialog = [&](std::string& f) {
        f = Stucklistenpfad + "Neu";
        return true;
    };
    ASSERT_TRUE(w->SaveOrder());
    EXPECT_EQ(w->OrderName(), "Neu");
    // The new name's layout is read again; the cursor keeps its cell.
    EXPECT_EQ(Probe::STKLGrid(w)->currentRow(), 0);
    EXPECT_EQ(Probe::STKLGrid(w)->currentColumn(), w->StklPage()->GridColumn(StklStuck));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(Stucklistenpfad + "Neu.S01")));
    // A name that would leave the order folder is refused.
    TFormAuftr* v = NewWindow();
    v->NewOrder(UnbekanntName);
    v->SaveOrdDialog = [&](std::string& f) {
        f = Stucklistenpfad + "..";
        return true;
    };
    EXPECT_FALSE(v->SaveOrder());
}

TEST_F(WindowTest, DefaultColumnsShowTheirWholeTitlesAndTexts)
{
    // Column 2 comes from the layout file and keeps its width; the others
    // have the default width, widened to their titles and the order's texts.
    WriteAll(DesktopPfad, "[Auftrag]\r\nSTKL2=2 30\r\n");
    TFormAuftr* w = OpenRun1();
    QHeaderView* h = Probe::STKLGrid(w)->horizontalHeader();
    for (int n = 1; n <= 8; ++n) {
        const int c = w->StklPage()->GridColumn(n);
        if (n == StklAufpos)
            EXPECT_EQ(Probe::STKLGrid(w)->columnWidth(c), 30);
        else
            EXPECT_GT(Probe::STKLGrid(w)->columnWidth(c),
                      h->fontMetrics().horizontalAdvance(h->model()->headerData(c, Qt::Horizontal).toString()))
                << n;
    }
    // A long material name read with an order shows whole.
    w->Doc().Ord.Elemente.front()->Plakb = "Spanplatte 19 Eiche hell";
    w->OrderLoaded();
    const QFontMetrics cells(Probe::STKLGrid(w)->font());
    for (const auto& r : w->Doc().Ord.Elemente)
        EXPECT_GT(Probe::STKLGrid(w)->columnWidth(w->StklPage()->GridColumn(StklPlakb)), cells.horizontalAdvance(QString::fromStdString(r->Plakb.str())));
    // The shipped titles name the quantity and the rotatable columns.
    EXPECT_EQ(h->model()->headerData(w->StklPage()->GridColumn(StklStuck), Qt::Horizontal).toString().toStdString(),
              LangText("Konfig", "STKL5"));
    // Both shipped language files: the quantity is pieces, the rotatable
    // column says so (neither is "Format").
    struct Case { const char* file; const char* quantity; const char* rotatable; } const cases[] = {
        {"Deutsch.txt", "STKL5=St\xfc" "ck\r\n", "STKL8=Drehbar\r\n"},
        {"English.txt", "STKL5=Pieces\r\n", "STKL8=Rotatable\r\n"}};
    for (const Case& c : cases) {
        const std::string bytes = ReadAll(std::string(VELTO_SOURCE_DIR) + "/data/SPRACHEN/" + c.file);
        EXPECT_NE(bytes.find(c.quantity), std::string::npos) << c.file;
        EXPECT_NE(bytes.find(c.rotatable), std::string::npos) << c.file;
    }
}

TEST_F(WindowTest, BothColumnMenusToggleAColumnAndShowItsState)
{
    TFormAuftr* w = OpenRun1();
    const int c = w->StklPage()->GridColumn(StklAufpos);
    auto* popup = Probe::SPaltenPOPUP(w)->findChild<QAction*>(QStringLiteral("STKLpx2"));
    auto* sub = Probe::Spaltenea(w)->findChild<QAction*>(QStringLiteral("STKLp2"));
    ASSERT_TRUE(popup && sub);
    EXPECT_TRUE(popup->isChecked());
    popup->trigger();
    EXPECT_TRUE(Probe::STKLGrid(w)->isColumnHidden(c));
    // Showing the rows anew keeps the column hidden.
    w->StklPage()->FillStklGrid();
    EXPECT_TRUE(Probe::STKLGrid(w)->isColumnHidden(c));
    EXPECT_FALSE(sub->isChecked());
    EXPECT_FALSE(popup->isChecked());
    sub->trigger();
    EXPECT_FALSE(Probe::STKLGrid(w)->isColumnHidden(c));
    EXPECT_TRUE(popup->isChecked());
}
