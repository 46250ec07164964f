/*
 * Tests the print-selection panel of an order window. The fixture builds an order with three
 * materials and four elements, then fetches the window's panel. Each test opens the panel with a
 * list command before reading its choices or printing. It then drives the panel's commands, tick
 * buttons, keys and print button, and reads back PrintType, the listed choices and the recorded
 * preview pages. The last tests check that the window's buttons reach the panel and that the
 * results page's head buttons fit the page and read distinctly.
 */
#include "ReportFixture.h"
#include "tests/support/OrderWindowProbe.h"
#include "tests/support/PrintSelectionProbe.h"

#include "app/OrderPrint.h"
#include "common/Ini.h"
#include "controls/ZEQBmps.h"
#include "controls/ZEQPages.h"
#include "controls/ZEQSeiten.h"
#include "order/AuftrForm.h"
#include "order/ResultsPage.h"
#include "print/PrintSelection.h"

#include <QComboBox>
#include <QListWidget>
#include <QTest>

#include <functional>
#include <set>

using namespace velto;
using namespace velto::testing;
using Probe = TOrderWindowProbe;
using SelProbe = TPrintSelectionProbe;

namespace {

class PrintSelection : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        form_ = new TFormAuftr(nullptr);
        // The form is deleted only in TearDown, so closing it must not free it as well.
        form_->setAttribute(Qt::WA_DeleteOnClose, false);
        TOrdDat& o = form_->Doc().Ord;
        o.Name = "Auftrag7";
        // No element uses "Ungenutzt". It shows whether a command lists every material or only the
        // used ones.
        for (const char* m : {"Eiche", "Buche", "Ungenutzt"}) {
            auto r = std::make_unique<TMOrd>();
            r->Material = m;
            o.Materialien.push_back(std::move(r));
        }
        for (int i = 1; i <= 4; ++i) {
            auto e = std::make_unique<TSTKL>();
            e->ElNr = i;
            // Odd elements (Teil1, Teil3) use "Eiche", even ones "buche ", which differs from the
            // material "Buche" in case and a trailing space. The expectations below still count
            // Buche as used.
            e->Plakb = i % 2 ? "Eiche" : "buche ";
            e->Teilbez = "Teil" + std::to_string(i);
            o.Elemente.push_back(std::move(e));
        }
        // Each later call for the same form returns this same panel, as the first test checks.
        sel_ = PrintSelectionOf(form_);
    }
    void TearDown() override
    {
        delete form_;
        ReportFixture::TearDown();
    }
    // Collects the names in list order and fails on any unticked choice. Every command must
    // therefore start with all materials ticked.
    std::vector<std::string> Listed() const
    {
        std::vector<std::string> r;
        for (const TPrintChoice& c : sel_->Choices()) {
            EXPECT_TRUE(c.Checked);
            r.push_back(c.Name);
        }
        return r;
    }
    TFormAuftr* form_ = nullptr;
    TPrintSelection* sel_ = nullptr;
};

} // namespace

TEST_F(PrintSelection, ListsMaterialsByCommand)
{
    ASSERT_TRUE(sel_);
    EXPECT_EQ(sel_, PrintSelectionOf(form_)); // one panel per window
    EXPECT_TRUE(sel_->isHidden());
    sel_->AMStucklClick();
    EXPECT_FALSE(sel_->isHidden());
    EXPECT_EQ(sel_->PrintType, 4);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Eiche", "Buche", "Ungenutzt"}));
    TPrintSelection* s = sel_;
    // Each command with the PrintType it must set. Unlike AMStucklClick (type 4, all three
    // materials), each of these lists only the two used materials.
    const struct {
        std::function<void()> cmd;
        int type;
    } cases[] = {{[s] { s->AMschnittClick(); }, 1}, {[s] { s->AMMatverblistClick(); }, 2},
                 {[s] { s->AMSchnittzeitClick(); }, 3}, {[s] { s->ZEQRPanelClickBm5Click(); }, 5},
                 {[s] { s->AMkantlistClick(); }, 0}};
    for (const auto& c : cases) {
        c.cmd();
        EXPECT_EQ(sel_->PrintType, c.type);
        EXPECT_EQ(Listed(), (std::vector<std::string>{"Eiche", "Buche"})) << c.type;
        // Every panel's untick button has its caption.
        EXPECT_EQ(SelProbe::abwahlb(sel_)->Caption(), LangText("Auftr", "alleabwahlen")) << c.type;
    }
    // Button6 closes the panel without printing.
    sel_->Button6Click();
    EXPECT_TRUE(sel_->isHidden());
}

TEST_F(PrintSelection, TicksByButtonsAndKeys)
{
    sel_->AMStucklClick();
    // abwahlb unticks every choice and Button5 ticks them all again.
    sel_->abwahlbClick();
    for (const TPrintChoice& c : sel_->Choices())
        EXPECT_FALSE(c.Checked);
    sel_->Button5Click();
    for (const TPrintChoice& c : sel_->Choices())
        EXPECT_TRUE(c.Checked);
    // Row 1 is Buche. Key 0 unticks the current row, and 1 on the keypad ticks it again.
    SelProbe::Pmaterialien(sel_)->setCurrentRow(1);
    QTest::keyClick(SelProbe::Pmaterialien(sel_), Qt::Key_0);
    EXPECT_FALSE(sel_->Choices()[1].Checked);
    QTest::keyClick(SelProbe::Pmaterialien(sel_), Qt::Key_1, Qt::KeypadModifier);
    EXPECT_TRUE(sel_->Choices()[1].Checked);
}

TEST_F(PrintSelection, PrintOpensPreviewWithTickedMaterialsOnly)
{
    sel_->AMStucklClick();
    // Unticking Eiche drops elements 1 and 3. So Teil1 is missing from the first page while Teil2,
    // a Buche element, remains.
    SelProbe::Pmaterialien(sel_)->item(0)->setCheckState(Qt::Unchecked); // Eiche out
    sel_->Button1Click();
    EXPECT_TRUE(sel_->isHidden());
    TPPForm* preview = sel_->LastPreview();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->parent(), form_);
    // The global ActivePreview points at the new preview's pages.
    EXPECT_EQ(ActivePreview, preview->Preview());
    EXPECT_FALSE(preview->PrintingPanelShown());
    const TPrintPreview& pp = *preview->Preview();
    ASSERT_GE(pp.TotalPages(), 1);
    EXPECT_FALSE(FindText(pp.Page(0), "Teil1"));
    EXPECT_TRUE(FindText(pp.Page(0), "Teil2"));

    // Nothing ticked still opens a preview; no element is printed.
    sel_->AMStucklClick();
    // Reopening the listing ticks every material again, so everything is unticked here before
    // printing.
    sel_->abwahlbClick();
    sel_->Button1Click();
    // Each print makes a new preview rather than reusing the previous one.
    ASSERT_NE(sel_->LastPreview(), preview);
    EXPECT_FALSE(FindText(sel_->LastPreview()->Preview()->Page(0), "Teil2"));
}

TEST_F(PrintSelection, WindowButtonsAreBound)
{
    ASSERT_TRUE(Probe::printbutton(form_)->isEnabled());
    // The window's print button opens the same listing as AMStucklClick, type 4.
    Probe::printbutton(form_)->OnClick(Probe::printbutton(form_));
    EXPECT_EQ(sel_->PrintType, 4);
    ASSERT_TRUE(SelProbe::Button9(sel_));
    // Button9 sits on the window's error panel, not on the selection panel.
    EXPECT_EQ(SelProbe::Button9(sel_)->parent(), form_->ErrorPanel());
    // Bm110 sets type 2, the same type as AMMatverblistClick.
    SelProbe::ZEQRPanelClickBm110(sel_)->OnClick(SelProbe::ZEQRPanelClickBm110(sel_));
    EXPECT_EQ(sel_->PrintType, 2);
    SelProbe::Button9(sel_)->OnClick(SelProbe::Button9(sel_));
    ASSERT_TRUE(sel_->LastPreview());
    EXPECT_GE(sel_->LastPreview()->Preview()->TotalPages(), 1);
}

TEST_F(PrintSelection, CuttingPlansShowTheBoardSurfaceUnlessSwitchedOff)
{
    TMOrd& eiche = *form_->Doc().Ord.Materialien[0];
    // ErgebnisWert2 gives Eiche surface kind 2, and the plan below holds one 1000 x 500 mm part on
    // a 2800 x 2070 mm board.
    eiche.ErgebnisWert2 = 2;
    TSchnittplan plan;
    plan.Lange = Mm(2800);
    plan.Breite = Mm(2070);
    plan.Anzahl = 1;
    TVTeil part;
    part.Nr = 1;
    part.Typ = 1;
    part.X2 = part.Lange = Mm(1000);
    part.Y2 = part.Breite = Mm(500);
    plan.Teile.push_back(part);
    eiche.Schnittplane.push_back(plan);
    // Runs the whole cutting-plan print and returns the image operations of its first page. It is
    // called twice so that the second run sees the changed setting.
    const auto images = [this] {
        sel_->AMschnittClick();
        sel_->PrintType = 1;
        sel_->Button1Click();
        return Ops(sel_->LastPreview()->Preview()->Page(0), TPageOp::opImage);
    };
    // The picture of surface kind 2 lies under the board's parts.
    const auto shown = images();
    ASSERT_EQ(shown.size(), 1u);
    // The single image has the size of the panel's surface bitmap at Holder(1).
    EXPECT_EQ(shown[0]->Image.size(), SelProbe::Oberflachenarr(sel_)->BitMaps.Holder(1)->BitMap().size());
    // With SPLAN/Background false in the configuration file, no surface picture is printed.
    WriteIniBool("SPLAN", "Background", false, KonfigDatei);
    EXPECT_TRUE(images().empty());
}

TEST_F(PrintSelection, ResultsHeadPutsThePrintButtonsBelowTheChoiceWhenThePageIsNarrow)
{
    TResultsPage* page = form_->ResultsPage();
    ASSERT_TRUE(page);
    form_->show();
    Probe::Page(form_)->SetActivePage(form_->ResultsPage());
    const struct {
        int width;
        // oneRow tells whether the three print buttons share the top edge of ButtonSPlan. At 800
        // pixels they must drop below it, and at 1280 they stay on its row.
        bool oneRow;
    } cases[] = {{800, false}, {1280, true}};
    for (const auto& c : cases) {
        form_->resize(c.width, 600);
        // The events run twice so that layout work queued by the resize is done before geometries
        // are read.
        QApplication::processEvents();
        QApplication::processEvents();
        for (TZEQRPanelClickBm* b : {SelProbe::ZEQRPanelClickBm2(sel_), SelProbe::ZEQRPanelClickBm5(sel_), SelProbe::ZEQRPanelClickBm110(sel_)}) {
            const QRect r = b->geometry();
            EXPECT_GE(r.left(), 0) << c.width;
            EXPECT_LE(r.right(), page->width()) << c.width << " " << b->objectName().toStdString();
            EXPECT_EQ(r.top() == Probe::ButtonSPlan(form_)->geometry().top(), c.oneRow) << c.width;
        }
        const QRect choice = Probe::Materialien(form_)->geometry();
        EXPECT_LE(Probe::ButtonEAInf(form_)->geometry().right(), page->width()) << c.width;
        // The material choice never shrinks below its own minimum size hint.
        EXPECT_GE(choice.width(), Probe::Materialien(form_)->minimumSizeHint().width()) << c.width;
    }
}

// Each button of the results page's head says what it does, in German and
// English: the view buttons show the plans and the consumption, the print
// buttons say that they print; no two read alike, and all fit an 800 pixel
// page.
TEST_F(PrintSelection, ResultsHeadButtonsReadDistinctlyInBothLanguages)
{
    const LanguageFileScope before;
    for (const char* language : {"Deutsch.txt", "English.txt"}) {
        SCOPED_TRACE(language);
        // Each language gets a fresh form after reloading, so captions and LangText both come from
        // that file.
        SprachDatei = folder_ + "SPRACHEN/" + language;
        ReloadLanguageFile();
        TFormAuftr form(nullptr);
        TPrintSelection* sel = PrintSelectionOf(&form);
        form.show();
        Probe::Page(&form)->SetActivePage(form.ResultsPage());
        form.resize(800, 600);
        QApplication::processEvents();
        const std::pair<TZEQRPanelClickBm*, std::string> buttons[] = {
            {Probe::ButtonSPlan(&form), LangText("Auftr", "Schnittplan")},
            {Probe::ButtonEAInf(&form), LangText("Auftr", "Auftragsinfo")},
            {SelProbe::ZEQRPanelClickBm2(sel), LangText("Auftr", "SchnittplanDrucken")},
            {SelProbe::ZEQRPanelClickBm5(sel), LangText("Auftr", "PressplanDrucken")},
            {SelProbe::ZEQRPanelClickBm110(sel), LangText("Auftr", "MatverbrauchDrucken")}};
        std::set<std::string> captions;
        for (const auto& [b, text] : buttons) {
            EXPECT_EQ(b->Caption(), text) << b->objectName().toStdString();
            captions.insert(b->Caption());
            EXPECT_LE(b->geometry().right(), form.ResultsPage()->width()) << b->objectName().toStdString();
        }
        // Equal captions would collapse in the set, so a size equal to the button count means no
        // two read alike.
        EXPECT_EQ(captions.size(), std::size(buttons));
    }
}
