// The order settings in millimetres and in inches: each length edit of the
// settings page shows the configured unit, holds millimetres, and the run
// takes those millimetres into the kernel job and the written .ncr.
#include "tests/support/OrderWinFixture.h"

#include "common/Units.h"
#include "controls/MmInch.h"
#include "order/run/RunController.h"
#include "order/RunPanel.h"
#include "order/SettingsPage.h"

#include <QListWidget>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace velto;
using namespace velto::orderwin;

namespace {

// What the run of Run1 hands the kernel and writes into the .ncr of
// "Eiche 19", in tenths of a millimetre.
struct RunValues {
    int kerf = 44;          // job kerf, .ncr HA s
    int trim = 100;         // the four board trims, .ncr HA v h l r and MF
    int boardL = 28000;     // board size = maximum cut length and width, MF L B
    int boardB = 20700;
    int tableLength = 28000; // machine width limits of the job
};

struct SettingCase {
    const char* name;
    TMmInch* (*edit)(const TFormAuftr*);
    double shipped;            // millimetres of Run1 and the shipped Konfig.txt
    int decimalsMM;
    const char* typedMM;       // one length typed in either unit
    const char* typedInch;
    double typedValue;         // its millimetres
    void (*expect)(RunValues&);
};

const SettingCase Cases[] = {
    {"maxSchnittlange", &Probe::maxSchnittlange, 2800, 1, "2540", "100", 2540,
     [](RunValues& v) { v.boardL = 25400; }},
    {"maxSchnittbreite", &Probe::maxSchnittbreite, 2070, 1, "2032", "80", 2032,
     [](RunValues& v) { v.boardB = 20320; }},
    {"aussenlange", &Probe::aussenlange, 2800, 1, "2286", "90", 2286,
     [](RunValues& v) { v.tableLength = 22860; }},
    {"Sageblattstarke", &Probe::Sageblattstarke, 4.4, 2, "6.35", "0.25", 6.35,
     [](RunValues& v) { v.kerf = 63; }},
    {"STDSlinks", &Probe::STDSlinks, 10, 1, "12.7", "0.5", 12.7, [](RunValues& v) { v.trim = 127; }},
};

int Item(const std::string& text, const char* pattern)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::MultilineOption)
            .match(QString::fromStdString(text));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

class SettingsUnitsTest : public OrderWinTest {
protected:
    void TearDown() override
    {
        OrderWinTest::TearDown();
        WriteIniInt("System", "Masseinheit", 0, KonfigDatei);
        LoadMasseinheit();
    }

    // The run saves the order: every case starts from the fixture again.
    void FreshOrderAndNcFolder()
    {
        const std::string fx = std::string(VELTO_SOURCE_DIR) + "/tests/run/fixtures/order/";
        for (const auto& e : std::filesystem::directory_iterator(fx))
            WriteAll(Stucklistenpfad + e.path().filename().string(), ReadAll(e.path().string()));
        std::filesystem::remove_all(NCDatenPfad);
        QDir().mkpath(QString::fromStdString(NCDatenPfad));
    }

    void UseUnit(int Unit)
    {
        WriteIniInt("System", "Masseinheit", Unit, KonfigDatei);
        LoadMasseinheit();
    }

    // Run1 in a shown window, its settings page open.
    TFormAuftr* OpenShown()
    {
        TFormAuftr* w = OpenRun1();
        w->resize(1000, 700);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        Probe::Page(w)->SetActivePage(w->SettingsPage());
        return w;
    }

    // Types Text into the edit and confirms it with Enter, as the operator
    // does; the focus moves on and the page is stored into the order.
    static void TypeInto(TMmInch* e, const char* Text)
    {
        e->setFocus();
        QTest::keyClicks(e, QString::fromLatin1(Text));
        QTest::keyClick(e, Qt::Key_Return);
    }

    // Runs every material of the window's order; the job of "Eiche 19" as
    // the kernel got it.
    RunValues RunAndCatchJob(TFormAuftr* w)
    {
        RunValues job{-1, -1, -1, -1, -1};
        QObject::connect(w->Run(), &TRunController::kernelResult,
                         [&](const std::string& m, const TOptiErgebins*, const TOptiDat* j) {
                             if (m != "Eiche 19" || !j || j->Platten.Count < 1)
                                 return;
                             const TOptiPlatte& p = j->Platten.Data[0];
                             job = {j->Schnittbreite, p.RandB2, p.Lange, p.Breite, j->MaxMass1};
                             EXPECT_EQ(p.RandB1, p.RandB2);
                             EXPECT_EQ(p.RandL1, p.RandB2);
                             EXPECT_EQ(p.RandL2, p.RandB2);
                         });
        w->AMOptiOptiClick();
        EXPECT_FALSE(w->RunPanel()->isHidden()) << (messages_.empty() ? "" : messages_.back());
        QSignalSpy ended(w->Run(), &TRunController::runFinished);
        w->Button3Click();
        EXPECT_TRUE(!ended.isEmpty() || ended.wait(60000));
        EXPECT_TRUE(!ended.isEmpty() && ended.front().at(0).toBool()) << Probe::OptiMeldung(w)->text().toStdString();
        return job;
    }
};

} // namespace

TEST_F(SettingsUnitsTest, EachSettingInBothUnitsShowsTheUnitAndRunsOnMillimetres)
{
    for (const SettingCase& c : Cases)
        for (int unit : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + (unit ? " inch" : " mm"));
            FreshOrderAndNcFolder();
            UseUnit(unit);
            TFormAuftr* w = OpenShown();
            TMmInch* e = c.edit(w);
            // Shown in the unit, held in millimetres.
            EXPECT_EQ(e->TextVal(), unit ? FormatFixed(c.shipped / 25.4, 3) : FormatFixed(c.shipped, c.decimalsMM));
            EXPECT_DOUBLE_EQ(e->Value(), c.shipped);
            const QString label = w->SettingsPage()->findChild<QLabel*>(e->objectName() + QStringLiteral("Label"))->text();
            EXPECT_TRUE(label.endsWith(unit ? QStringLiteral("(inch)") : QStringLiteral("(mm)"))) << label.toStdString();

            TypeInto(e, unit ? c.typedInch : c.typedMM);
            EXPECT_FALSE(e->OutOfRange());
            EXPECT_NEAR(e->Value(), c.typedValue, 1e-9);

            RunValues want;
            c.expect(want);
            const RunValues job = RunAndCatchJob(w);
            EXPECT_EQ(job.kerf, want.kerf);
            EXPECT_EQ(job.trim, want.trim);
            EXPECT_EQ(job.boardL, want.boardL);
            EXPECT_EQ(job.boardB, want.boardB);
            EXPECT_EQ(job.tableLength, want.tableLength);

            const std::string ncr = ReadAll(NCDatenPfad + "Run1#Eiche 19.ncr");
            EXPECT_EQ(Item(ncr, R"(^HA.* s(\d+) v\d+ h\d+ l\d+ r\d+)"), want.kerf);
            for (const char* trim : {R"(^HA.* v(\d+) h)", R"(^HA.* h(\d+) l)", R"(^HA.* l(\d+) r)", R"(^HA.* r(\d+) )",
                                     R"(^MF1 .* v(\d+) h)", R"(^MF1 .* r(\d+) p)"})
                EXPECT_EQ(Item(ncr, trim), want.trim) << trim;
            EXPECT_EQ(Item(ncr, R"(^MF1 L(\d+) )"), want.boardL);
            EXPECT_EQ(Item(ncr, R"(^MF1 L\d+ B(\d+) )"), want.boardB);
            DeleteWindow(w);
        }
}

TEST_F(SettingsUnitsTest, MarginAndGapControlInBothUnitsHoldsMillimetres)
{
    for (int unit : {0, 1}) {
        SCOPED_TRACE(unit ? "inch" : "mm");
        UseUnit(unit);
        // The first line of the material file holds the corrections in
        // tenths: margin +0.5 mm, gap -0.3 mm.
        WriteAll(Materiallistenpfad + "Eiche 19.vmf", "O1000 5 -3 1250 0 0\r\nM28000 20700 100 0 100 100 100 100 0 0 \"2070\"\r\n");
        TFormAuftr* w = OpenShown();
        w->AMOptiOptiClick();
        ASSERT_FALSE(w->RunPanel()->isHidden());
        TRunPanel* p = w->RunPanel();
        Probe::OMaterialien(w)->setCurrentRow(0);
        Probe::OMaterialien(w)->item(0)->setSelected(true);
        p->ZEQRPanelClickBm3Click();
        ASSERT_FALSE(Probe::ContrPnl(w)->isHidden());
        // Margin 10 + 0.5 mm, gap 4.4 - 0.3 mm.
        EXPECT_DOUBLE_EQ(Probe::MmInch1(w)->Value(), 10.5);
        EXPECT_DOUBLE_EQ(Probe::MmInch5(w)->Value(), 4.1);
        EXPECT_EQ(Probe::MmInch1(w)->TextVal(), unit ? FormatFixed(10.5 / 25.4, 3) : FormatFixed(10.5, 2));
        EXPECT_EQ(Probe::Label18(w)->text().toStdString(), unit ? "inch" : "mm");
        // The operator raises the margin by 0.1 inch (2.54 mm) or 2.5 mm.
        Probe::MmInch1(w)->setFocus();
        QTest::keyClicks(Probe::MmInch1(w), QString::fromLatin1(unit ? "0.5" : "13"));
        QTest::keyClick(Probe::MmInch1(w), Qt::Key_Return);
        p->ZEQRPanelClickBm4Click();
        // Correction in tenths: 12.7 - 10 = 2.7 mm, or 13 - 10 = 3 mm.
        EXPECT_EQ(ReadAll(Materiallistenpfad + "Eiche 19.vmf").substr(0, 18), unit ? "O1000 27 -3 1250 0" : "O1000 30 -3 1250 0");
        w->Button4Click();
        DeleteWindow(w);
    }
}

// The length fields of the order settings take typing over by Enter alone:
// left any other way, a field shows the value it held, the order keeps it,
// and the saved order has it when opened again.
TEST_F(SettingsUnitsTest, EnterOnlyLengthFieldsKeepTheirValueUnlessEnterConfirmsTheTyping)
{
    struct Case {
        const char* how;
        void (*leave)(TFormAuftr* w, TMmInch* e);
        bool taken;
    } const cases[] = {
        {"Enter", [](TFormAuftr*, TMmInch* e) { QTest::keyClick(e, Qt::Key_Return); }, true},
        {"Tab", [](TFormAuftr*, TMmInch* e) { QTest::keyClick(e, Qt::Key_Tab); }, false},
        {"a click on another field",
         [](TFormAuftr* w, TMmInch*) { QTest::mouseClick(Probe::maxSchnittbreite(w), Qt::LeftButton); }, false},
        {"another page", [](TFormAuftr* w, TMmInch*) { Probe::Page(w)->SetActivePage(w->StklPage()); }, false},
        {"closing the window", [](TFormAuftr* w, TMmInch*) { w->close(); }, false},
    };
    for (int unit : {0, 1})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.how) + (unit ? " inch" : " mm"));
            FreshOrderAndNcFolder();
            UseUnit(unit);
            TFormAuftr* w = OpenShown();
            TMmInch* e = Probe::maxSchnittlange(w);
            e->setFocus();
            QTest::keyClicks(e, QString::fromLatin1(unit ? "100" : "2540"));
            ASSERT_EQ(e->text(), QString::fromLatin1(unit ? "100" : "2540"));
            answers_ = {IDYES}; // closing saves the order
            c.leave(w, e);
            QApplication::processEvents(); // Enter moves on by a posted Tab
            const double value = c.taken ? 2540 : 2800;
            EXPECT_FALSE(e->Entered());
            EXPECT_DOUBLE_EQ(e->Value(), value);
            EXPECT_EQ(e->text().toStdString(), unit ? FormatFixed(value / 25.4, 3) : FormatFixed(value, 1));
            EXPECT_EQ(w->Doc().Ord.Param.maxSchnittlange, Currency::fromDouble(value));
            if (w->isVisible()) {
                w->close();
                EXPECT_FALSE(w->isVisible());
            }
            DeleteWindow(w);
            TFormAuftr* again = OpenShown();
            EXPECT_DOUBLE_EQ(Probe::maxSchnittlange(again)->Value(), value);
            DeleteWindow(again);
        }
}
