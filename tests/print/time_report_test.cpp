#include "ReportFixture.h"

#include "common/Ini.h"
#include "common/Units.h"
#include "controls/ZEQCheckbox.h"
#include "print/PrintPage.h"
#include "print/TimeReport.h"

using namespace velto;
using namespace velto::testing;

namespace {

class TimeReport : public ReportFixture {
protected:
    // Result heads and values 1..7 one under another; machine values 1..13
    // in the first column group and 14..25 in the second.
    void WriteLayout(int mode, int printVorg)
    {
        std::string s = "[SZB]\r\nMODE=" + std::to_string(mode) + "\r\nPrintVorg=" + std::to_string(printVorg) + "\r\n";
        for (int n = 1; n <= 25; ++n) {
            const int group = n <= 13 ? 1 : 2;
            const int x = group == 1 ? 20 : 110;
            s += "SZBH" + std::to_string(n) + "=X:" + std::to_string(x) + ";Y:5;SIZE:8;STYLE:;GROUP:" +
                 std::to_string(group) + ";TEXT:H" + std::to_string(n) + ";\r\n";
            s += "SZB" + std::to_string(n) + "=X:" + std::to_string(x + 60) + ";Y:5;SIZE:8;STYLE:;GROUP:" +
                 std::to_string(group) + ";\r\n";
        }
        for (int n = 1; n <= 7; ++n) {
            s += "SZBERGH" + std::to_string(n) + "=X:20;Y:5;SIZE:8;STYLE:;GROUP:1;TEXT:E" + std::to_string(n) + ";\r\n";
            s += "SZBERG" + std::to_string(n) + "=X:120;Y:5;SIZE:8;STYLE:;GROUP:1;\r\n";
        }
        AppendPrintDef(s);
    }
    TMOrd& Material(const std::string& name, int formatTime)
    {
        TMOrd& m = AddMaterial(name);
        m.Schnittzeiten[SchnittRoh].Zeit = 100;
        m.Schnittzeiten[SchnittRoh].Teilzeiten = {1, 2, 3};
        m.Schnittzeiten[SchnittBlock].Zeit = 20;
        m.Schnittzeiten[SchnittBlock].Teilzeiten = {10, 20, 30};
        m.Schnittzeiten[SchnittFormat].Zeit = formatTime;
        m.Schnittzeiten[SchnittFormat].Kosten = Currency::fromRaw(125000); // 12.5
        m.Schnittzeiten[SchnittFormat].Teilzeiten = {100, 200, 300};
        m.Schnittzeiten[SchnittRoh].Kosten = Currency::fromInt(2);
        m.Zeitdaten.Maschinennummer = 4711;
        m.Zeitdaten.PosZeitWSchnitt = Currency::fromRaw(15000);
        return m;
    }
};

} // namespace

TEST_F(TimeReport, PerMaterialPagesWithKindsAndAllCutsSums)
{
    WriteLayout(0, 2);
    Material("Eiche", 3725);
    Material("Buche", 60);
    PrintCuttingTime("SZB", order_, {{"Eiche", true}, {"Kiefer", true}, {"Buche", true}}, nullptr);
    ASSERT_EQ(preview_.TotalPages(), 2);
    const std::string label = LangText("Konfig", "STKL3") + ":  ";
    EXPECT_TRUE(Find(0, label + "Eiche"));
    EXPECT_TRUE(Find(1, label + "Buche"));
    // PrintVorg 2: no machine data.
    EXPECT_FALSE(Find(0, "4711"));
    EXPECT_TRUE(Find(0, "1:02:05"));
    // All cuts: 100 + 20 + 3725 + 0 seconds, costs 2 + 12.5, partial times by position.
    EXPECT_TRUE(Find(0, SecondsToHMS(3845)));
    EXPECT_TRUE(Find(0, FormatDecimal1(Currency::fromRaw(145000))));
    EXPECT_TRUE(Find(0, SecondsToHMS(111)));
    EXPECT_TRUE(Find(0, SecondsToHMS(333)));
    for (const char* kind : {"Rohschnitt", "Blockschnitt", "Formatschnitt", "alleZuschnitte"})
        EXPECT_TRUE(Find(0, LangText("Auftr", kind))) << kind;
    // Kinds in order raw, block, format, mitre, all.
    EXPECT_LT(Find(0, LangText("Auftr", "Rohschnitt"))->Box.top(), Find(0, LangText("Auftr", "Blockschnitt"))->Box.top());
    EXPECT_LT(Find(0, LangText("Auftr", "Blockschnitt"))->Box.top(), Find(0, LangText("Auftr", "Formatschnitt"))->Box.top());
    // A value ends at its key's x; its unit 80 units further.
    const TPageOp* v = Find(0, "1:02:05");
    const int w = QFontMetrics(v->Font).horizontalAdvance(v->Text);
    EXPECT_NEAR(v->Box.left() + w, MmToUnits(120), 60);
}

TEST_F(TimeReport, MachineDataInTwoColumns)
{
    WriteLayout(0, 1);
    Material("Eiche", 10);
    PrintCuttingTime("SZB", order_, {{"Eiche", true}}, nullptr);
    ASSERT_EQ(preview_.TotalPages(), 1);
    const TPageOp* first = Find(0, "4711");
    const TPageOp* last = Find(0, FormatDecimal1(Currency::fromRaw(15000)));
    ASSERT_TRUE(first && last);
    // Value 25 (group 2, 12th in its column) sits at the 12th step below the
    // block top; value 1 at the first step of the first column.
    EXPECT_EQ(last->Box.top() - first->Box.top(), MmToUnits(5) * 11);
    EXPECT_GT(last->Box.left(), first->Box.left());
    EXPECT_TRUE(Find(0, LangText("AUFTR", "H1")));
}

TEST_F(TimeReport, SummaryModeOnePageWithOrderTotal)
{
    WriteLayout(1, 0);
    Material("Eiche", 100);
    Material("Buche", 200);
    Material("Kiefer", 300);
    PrintCuttingTime("SZB", order_, {{"Eiche", true}, {"Buche", true}, {"Kiefer", true}}, nullptr);
    ASSERT_EQ(preview_.TotalPages(), 1);
    for (const char* m : {"Eiche", "Buche", "Kiefer"})
        EXPECT_TRUE(Find(0, m)) << m;
    EXPECT_FALSE(Find(0, LangText("Konfig", "STKL3") + ":  Eiche"));
    // Per material 120 + its format time; the order: 360 + 600 seconds.
    EXPECT_TRUE(Find(0, SecondsToHMS(220)));
    EXPECT_TRUE(Find(0, SecondsToHMS(960)));
    const std::string euro = LangText("Auftr", "Euro");
    EXPECT_TRUE(Find(0, FormatDecimal1(Currency::fromRaw(435000)) + "  " + euro));
}

TEST_F(TimeReport, EmptySelectionPrintsEmptyDocument)
{
    WriteLayout(0, 0);
    Material("Eiche", 10);
    PrintCuttingTime("SZB", order_, {}, nullptr);
    EXPECT_EQ(preview_.TotalPages(), 1);
    EXPECT_FALSE(Find(0, "0:00:10"));
}

TEST_F(TimeReport, BothUnitsLengthsFollowTheUnitAndMoneyKeepsOneDecimal)
{
    // 1000 m of format cut and 500 m of its second length: metres in
    // millimetre mode, yards (1.09361329 per metre) in inch mode. A cutting
    // height of 100 mm is a length as well; costs and the cost per hour are
    // money and read alike in both units.
    const struct {
        int inch;
        const char* length;
        const char* second;
        const char* height;
    } cases[] = {{0, "1000.0", "500.0", "100.0"}, {1, "1093.613", "546.807", "3.937"}};
    const std::string euro = LangText("Auftr", "Euro");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inch);
        WriteIniInt("System", "Masseinheit", c.inch, KonfigDatei);
        LoadMasseinheit();
        WriteLayout(0, 1);
        order_.Materialien.clear();
        TMOrd& m = Material("Eiche", 10);
        m.Schnittzeiten[SchnittFormat].Lange = Mm(1000000);
        m.Schnittzeiten[SchnittFormat].Lange2 = Mm(500000);
        m.Zeitdaten.maxSchnitthohe = Mm(100);
        m.Zeitdaten.SchnittkostenproSTd = Mm(45);
        PrintCuttingTime("SZB", order_, {{"Eiche", true}}, nullptr);
        for (const char* value : {c.length, c.second}) {
            // Format cut and all cuts each print the value once.
            EXPECT_EQ(CountText(value), 2) << value;
            const TPageOp* v = Find(0, value);
            ASSERT_TRUE(v) << value;
            const TPageOp* unit = nullptr;
            for (const TPageOp* t : Texts(preview_.Page(0)))
                if (t->Box.top() == v->Box.top() && t->Box.left() > v->Box.left() &&
                    (!unit || t->Box.left() < unit->Box.left()))
                    unit = t;
            ASSERT_TRUE(unit) << value;
            EXPECT_EQ(unit->Text.toStdString(), MeterText) << value;
        }
        EXPECT_TRUE(Find(0, c.height));
        EXPECT_TRUE(Find(0, "45.0"));
        // The format cut's cost, and all cuts' 2 + 12.5.
        EXPECT_TRUE(Find(0, "12.5"));
        EXPECT_TRUE(Find(0, "14.5"));

        // The summary: each material's and the order's cost.
        WriteLayout(1, 0);
        PrintCuttingTime("SZB", order_, {{"Eiche", true}}, nullptr);
        EXPECT_EQ(CountText(QString::fromStdString("14.5  " + euro)), 2);
    }
    WriteIniInt("System", "Masseinheit", 0, KonfigDatei);
    LoadMasseinheit();
}

TEST_F(TimeReport, ProgressReachesTheEndWithMoreEntriesThanPercent)
{
    WriteLayout(0, 0);
    Material("Eiche", 10);
    TPrintChoices choices(150, {"Kiefer", false});
    choices[0] = {"Eiche", true};
    TZEQProgressBar bar;
    bar.SetMaxvalue(100);
    PrintCuttingTime("SZB", order_, choices, &bar);
    EXPECT_EQ(bar.Progress(), 100);
}
