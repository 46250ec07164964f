// Layout values at the limits of int: every report still draws to its end,
// and the page positions summed from such values never overflow (the
// sanitizer build stops at the first overflow).
#include "ReportFixture.h"

#include "common/Ini.h"
#include "print/ListReports.h"
#include "print/PlanReports.h"
#include "print/PrintPage.h"
#include "print/TimeReport.h"

#include <QImage>

#include <climits>
#include <functional>
#include <map>

using namespace velto;
using namespace velto::testing;

namespace {

// Gives each report something to draw: the material "Eiche" with one cutting plan of three parts,
// thirty elements of that material, and a logo for the header block.
class LayoutLimits : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        TMOrd& m = AddMaterial("Eiche");
        TSchnittplan plan;
        plan.Lange = Mm(2800);
        plan.Breite = Mm(2070);
        plan.Anzahl = 2;
        // Parts 10 to 12 start at 0, 900 and 1800 mm, each 880 mm long, so the last one ends at
        // 2680 mm, inside the 2800 mm board.
        for (int k = 0; k < 3; ++k) {
            TVTeil t;
            t.Nr = 10 + k;
            t.Typ = 1;
            t.Art = "E";
            t.X1 = Mm(k * 900);
            t.X2 = Mm(k * 900 + 880);
            t.Y2 = Mm(600);
            t.Lange = Mm(880);
            t.Breite = Mm(600);
            t.Bezeichnung = "Seitenwand";
            plan.Teile.push_back(t);
        }
        m.Schnittplane.push_back(plan);
        // Three default consumption entries give the MVL report rows to print.
        m.Materialverbrauch.resize(3);
        for (int i = 0; i < 30; ++i)
            AddElement(100 + i, "Eiche");
        QImage logo(8, 8, QImage::Format_RGB32);
        logo.fill(Qt::red);
        // This is the file named by the KOPF 1 case, PICTURE:logo.bmp.
        logo.save(QString::fromStdString(folder_ + "Images/logo.bmp"), "BMP");
    }
};

// One layout value with "{}" where the limit goes, and the report that
// reads it.
struct TLimitCase {
    // "Def" selects PrintDefDatei; any other value selects PrintKopfDatei.
    const char* File; // "Def" or "Kopf"
    const char* Section;
    const char* Key;
    const char* Value;
    // Key into the reports map of the test; reports.at throws for a name that is not in the map.
    const char* Report;
};

const TLimitCase Cases[] = {
    {"Def", "STKL", "DEF", "TOP:{}; GAP:1; LEFT:10;", "STKL"},
    {"Def", "STKL", "DEF", "TOP:50; GAP:{}; LEFT:10;", "STKL"},
    {"Def", "STKL", "DEF", "TOP:50; GAP:1; LEFT:{};", "STKL"},
    {"Def", "STKL", "LINE1", "XSTART:{}; XEND:{}; WIDTH:0;", "STKL"},
    {"Def", "STKL", "LINE2", "Y:0; XSTART:{}; XEND:{}; WIDTH:0;", "STKL"},
    {"Def", "STKL", "STKLH2", "GAP:{}; W:16; COL:2; LINE:1; FONT:Arial; SIZE:7; STYLE:; ALIGN:1; FIELD:2;", "STKL"},
    {"Def", "STKL", "STKLH2", "GAP:3; W:{}; COL:2; LINE:1; FONT:Arial; SIZE:7; STYLE:; ALIGN:2; FIELD:2;", "STKL"},
    {"Def", "STKL", "STKLH2", "GAP:3; W:16; COL:2; LINE:1; FONT:Arial; SIZE:{}; STYLE:; ALIGN:0; FIELD:2;", "STKL"},
    {"Def", "STKL", "STKL2", "GAP:{}; W:16; COL:2; LINE:1; FONT:Arial; SIZE:8; STYLE:; ALIGN:1; FIELD:2;", "STKL"},
    {"Def", "STKL", "STKL2", "GAP:3; W:{}; COL:2; LINE:1; FONT:Arial; SIZE:8; STYLE:; ALIGN:2; FIELD:2;", "STKL"},
    {"Def", "STKL", "STKL2", "GAP:3; W:16; COL:2; LINE:1; FONT:Arial; SIZE:{}; STYLE:; ALIGN:0; FIELD:2;", "STKL"},
    {"Def", "MVL", "TABTITLE", "X:{}; FONT:Arial; SIZE:11; STYLE:fsbold;", "MVL"},
    {"Def", "MVL", "TABTITLE", "X:10; FONT:Arial; SIZE:{}; STYLE:fsbold;", "MVL"},
    {"Def", "SPLAN", "GRAFIK", "Y:{};", "SPLAN"},
    {"Def", "SPLAN", "SPLAN3", "GAP:{}; W:{}; COL:3; LINE:1; FONT:Arial; SIZE:{}; STYLE:; ALIGN:1; FIELD:3;", "SPLAN"},
    {"Def", "SZB", "SZBH1", "X:{};Y:4;SIZE:7;STYLE:;GROUP:1;TEXT:SZBH1;", "SZB"},
    {"Def", "SZB", "SZBH1", "X:10;Y:{};SIZE:7;STYLE:;GROUP:1;TEXT:SZBH1;", "SZB"},
    {"Def", "SZB", "SZBH1", "X:10;Y:4;SIZE:{};STYLE:;GROUP:1;TEXT:SZBH1;", "SZB"},
    {"Def", "SZB", "SZB1", "X:{};Y:{};SIZE:{};STYLE:;GROUP:1;", "SZB"},
    {"Def", "SZB", "SZB25", "X:170;Y:{};SIZE:7;STYLE:;GROUP:2;", "SZB"},
    {"Def", "SZB", "SZBERGH1", "X:{};Y:{};SIZE:{};STYLE:;GROUP:1;TEXT:SZBERGH1;", "SZB"},
    {"Def", "SZB", "SZBERG1", "X:{};Y:4;SIZE:7;STYLE:;GROUP:1;", "SZB"},
    {"Def", "SZB", "SZBERG7", "X:142;Y:{};SIZE:{};STYLE:;GROUP:1;", "SZB"},
    {"Kopf", "KOPFZEILE", "1", "SCHRIFT:Arial; SIZE:{}; STYLE:; T1:VELTO; T2:SZ; T3:DT; POSY:9;", "STKL"},
    {"Kopf", "KOPFZEILE", "1", "SCHRIFT:Arial; SIZE:8; STYLE:; T1:VELTO; T2:SZ; T3:DT; POSY:{};", "SPLNX"},
    {"Kopf", "KOPFZEILE", "2", "POSY:{}; XSTART:{}; XEND:{}; WIDTH:0;", "SPLNX"},
    {"Kopf", "KOPF", "1", "PICTURE:logo.bmp; POSX:{}; POSY:{}; LENGTH:{}; WIDTH:{};", "STKL"},
    {"Kopf", "KOPF", "2", "SCHRIFT:Arial; SIZE:{}; STYLE:; TEXT:Werk; POSX:{}; POSY:{};", "STKL"},
    {"Kopf", "KOPF", "7", "SCHRIFT:Arial; SIZE:{}; STYLE:; SEKTION:; KEY:; POS:1; POSY:{};", "SZB"},
};

// Replaces every "{}" with the same limit, searching from the start each time; the digits of a
// number never contain "{}", so the loop ends. For example, "X:{};Y:{};" with INT_MIN becomes
// "X:-2147483648;Y:-2147483648;".
std::string WithLimit(std::string Value, int Limit)
{
    for (std::size_t at = Value.find("{}"); at != std::string::npos; at = Value.find("{}"))
        Value.replace(at, 2, std::to_string(Limit));
    return Value;
}

} // namespace

TEST_F(LayoutLimits, EveryLayoutKeyAtTheLimitsOfInt)
{
    // Selects only "Eiche", the one material added in SetUp.
    const TPrintChoices choices = {{"Eiche", true}};
    const std::map<std::string, std::function<void()>> reports = {
        {"STKL", [&] { PrintStklList("STKL", order_, choices, nullptr); }},
        {"MVL", [&] { PrintMvlOrErrorList("MVL", order_, {}, choices, nullptr); }},
        {"SPLAN", [&] { PrintCuttingPlans("SPLAN", order_, nullptr, clRed, clBlue, clGray, clSilver, {true}, nullptr); }},
        {"SPLNX", [&] { PrintPressPlans("SPLNX", order_, {true}, nullptr); }},
        {"SZB", [&] { PrintCuttingTime("SZB", order_, choices, nullptr); }},
    };
    for (const TLimitCase& c : Cases) {
        const std::string file = std::string(c.File) == "Def" ? PrintDefDatei : PrintKopfDatei;
        // The shipped value is kept so it can be written back after the four limits, so each later
        // case changes only its own key.
        const std::string shipped = ReadIniStr(c.Section, c.Key, "", file);
        // The limits themselves, and the millimetres whose canvas units
        // (a hundred times as many) come closest to them.
        for (int limit : {INT_MAX, INT_MIN, INT_MAX / 100, INT_MIN / 100}) {
            SCOPED_TRACE(std::string(c.Section) + " " + c.Key + "=" + WithLimit(c.Value, limit));
            // A failed write stops the test, because the report would otherwise run with the
            // previous value.
            ASSERT_TRUE(WriteIniStr(c.Section, c.Key, WithLimit(c.Value, limit), file));
            reports.at(c.Report)();
            // The preview no longer printing after the call shows that the report ran to its end.
            EXPECT_FALSE(preview_.Printing());
            EXPECT_GE(preview_.TotalPages(), 1);
        }
        // Restores the shipped layout before the next case, which may read the same section.
        ASSERT_TRUE(WriteIniStr(c.Section, c.Key, shipped, file));
    }
}
