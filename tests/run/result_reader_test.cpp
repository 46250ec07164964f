// Reading .ncr files back into the per-material records, from hand-written
// files (independent of the NC writers): plan index by byte offsets, stacked
// pieces, remnants, counts on the plan, and the bounds on damaged files.
#include "order/run/ResultReader.h"

#include "RunFixture.h"

#include "common/Language.h"
#include "common/LineReader.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

using namespace velto;
using namespace velto::runtest;

namespace {

Currency mm(const char* text) { return TextToCurr(text); }

// A .ncr file from its lines: the T line's placeholders are filled with the
// 1-based byte positions of the lines that start each plan ("A0 000"),
// counted in the file's code page.
std::string ncrFile(const std::vector<std::string>& lines, int declaredPlans = -1)
{
    std::vector<std::string> enc;
    int plans = 0;
    bool inPlan = false;
    for (const std::string& l : lines) {
        enc.push_back(encodeCodePage(l, 1252));
        if (l.rfind("A0 000", 0) == 0 && !inPlan) {
            ++plans;
            inPlan = true;
        }
        if (l == "e")
            inPlan = false;
    }
    char head[16];
    std::snprintf(head, sizeof head, "T%.3d ", declaredPlans < 0 ? plans : declaredPlans);
    const std::size_t tLength = std::string(head).size() + 15 * static_cast<std::size_t>(plans) + 1;

    std::vector<std::size_t> starts;
    std::size_t pos = 0;
    inPlan = false;
    for (const std::string& l : enc) {
        if (l.rfind("A0 000", 0) == 0 && !inPlan) {
            starts.push_back(pos + 1);
            inPlan = true;
        }
        if (l == "e")
            inPlan = false;
        pos += (l == "T" ? tLength : l.size()) + 2;
    }
    std::string out;
    for (std::string l : enc) {
        if (l == "T") {
            l = head;
            for (std::size_t s : starts) {
                char slot[32];
                std::snprintf(slot, sizeof slot, "%.8zu 0 000 ", s);
                l += slot;
            }
            l += "e";
        }
        out += l + "\r\n";
    }
    return out;
}

const std::vector<std::string> TwoPlans = {
    "8",
    "V102 v\"velto-plan 1.0;QVR\" S8 D7 R99999 999000 e",
    "Sc0 d0 b0 p0 s0 l0 F0 0 0 0 e",
    "ZM001 K00004500 S0600 s0900 B0250 b0400 O00100 R00500 k00200 m00100 C0800 F0100 T0300 t0150 w0050 Z0010 "
    "z0010 D0015 W0020 H0010 h0010 r0030 A0000 P0020 e",
    "RZ00010203 K00000000250 L0000000042 S00000000 H00000000 B00000000 z00000000 k00000000000 l0000000000 "
    "f0000000000 s00000000 h00000000 b00000000 p00000000 g00000000000 d0000000000 c00000000 w00000000 a00000000 e",
    "MF1 L28000 B20700 s9999 i3 a2 v100 h100 l100 r100 p0 T20700 t\"2070\" e",
    "MF2 L30000 B20700 s9999 i0 a2 v100 h100 l100 r100 p0 T20700 t\"2070\" e",
    "HA\"Run1#Eiche 19.ncr\" a\"Run1\" m\"Eiche 19\" D00190 s44 v100 h100 l100 r100 M2 S001 f\"1001\" b\"Run1\" "
    "p\"Eiche 19\" t\"14.12.2026 10:30:00\" I\"Größe               \" N4500 V0000 n\"01\" U8000 E\"\" P\"Run1.S01\" e",
    "I1 Z10 s4 L8000 B4000 H8000 W4000 p\"Pos ü\" u\"\" z\"Seite\" o4 F\"01000\" S00000 v\"ABS\" h\"\" l\"\" "
    "r\"PVC\" d20 0 0 10 k2 2 2 2 U0 0 0 0 K3 3 3 3 1 3 3 1 g0 0 0 0 0 0 0 0 i\"\" a\"\" w\"\" E\"\" x\"\" \"\" e",
    "I2 Z7 s2 L8000 B1000 H8000 W1000 p\"\" u\"\" z\"Leiste\" o2 F\"00010\" S00000 v\"\" h\"\" l\"\" r\"\" "
    "d0 0 0 0 k2 2 2 2 U0 0 0 0 K6 6 6 6 3 3 3 3 g0 0 0 0 0 0 0 0 i\"\" a\"\" w\"\" E\"\" x\"\" \"\" e",
    "T",
    // Plan 1: turned, repeated twice; three pieces of part 1 stacked
    // across the width, part 2 without S, one remnant.
    "A0 000 K1 Z1 P1 M6044 G0 6088 28044 20744 1 f\"1001000000000000\" S2 L20700 B28000 T0 t\"2070\" s00 e",
    "K0 000 M4000 S3 G100 0 12144 6044 1 I1 f\"0000\" s02 e",
    "K0 000 M8000 G0 700 8044 1104 0 I2 f\"0000\" s01 e",
    "K0 000 M3000 S1 G0 1500 5000 3000 1 R5 3000 1500 f\"0000\" s01 e",
    "A0 000 K1 Z1 P1 M4100 G0 0 100 100 0 f\"1000000000000000\" S1 s02 e",
    "e",
    // Plan 2: not turned, once, one piece of part 1.
    "A0 000 K1 Z1 P2 M8044 G0 8088 28044 20744 1 f\"1000000000000000\" S1 L28000 B20700 T0 t\"2070\" s00 e",
    "K0 000 M8000 S1 G100 100 4144 8144 0 I1 f\"0000\" s01 e",
    "e",
    "E",
};

} // namespace

TEST(ResultReader, ReadsPlansPiecesBoardsAndRemnantsFromByteOffsets)
{
    const LanguageFileScope english(std::string(VELTO_SOURCE_DIR) + "/data/SPRACHEN/English.txt");
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/r.ncr";
    writeBytes(path, ncrFile(TwoPlans));
    TMOrd m;
    ASSERT_EQ(ReadCuttingPlanFile(m, path), TNcrRead::Read);

    EXPECT_EQ(m.Materialstarke, mm("19"));
    EXPECT_EQ(m.ErgebnisWert1, mm("4.4"));
    EXPECT_EQ(m.ErgebnisWert2, 2);
    ASSERT_EQ(m.PlanInfos.size(), 2u);
    EXPECT_EQ(m.PlanInfos[0].ElNr, 10);
    EXPECT_EQ(m.PlanInfos[0].Typ, 1);
    EXPECT_EQ(m.PlanInfos[0].PosText.str(), "Pos ü");
    EXPECT_EQ(m.PlanInfos[0].Kantencode.str(), "f  r");
    EXPECT_EQ(m.PlanInfos[0].DickeR, mm("1"));
    EXPECT_EQ(m.PlanInfos[1].Typ, 3);
    ASSERT_EQ(m.BenutztePlatten.size(), 1u); // the unused board is not listed
    EXPECT_EQ(m.BenutztePlatten[0].Art.str(), "F");
    EXPECT_EQ(m.BenutztePlatten[0].Nr, 1);
    EXPECT_EQ(m.BenutztePlatten[0].Anzahl, 3);
    EXPECT_EQ(m.Zeitdaten.SumH1, Currency::fromInt(1 * 3600 + 2 * 60 + 3)); // HHHHMMSS -> seconds
    EXPECT_EQ(m.Zeitdaten.SumI1, 2);                                       // amounts / 100
    EXPECT_EQ(m.Zeitdaten.SumG1, Currency::fromInt(42));

    ASSERT_EQ(m.Schnittplane.size(), 2u);
    const TSchnittplan& p = m.Schnittplane[0];
    EXPECT_EQ(p.Anzahl, 2);
    EXPECT_TRUE(p.Kennzeichen);
    EXPECT_EQ(p.Lange, mm("2070"));
    EXPECT_EQ(p.Breite, mm("2800"));
    EXPECT_EQ(p.PlattenArt.str(), "F"); // board 1 matches in the other orientation
    EXPECT_EQ(p.Zeilen.size(), 6u);
    ASSERT_EQ(p.Teile.size(), 5u);

    // Three strips across the width separated by the kerf; j = 0 at the far end.
    struct R {
        const char *x1, *y1, *x2, *y2;
    };
    const R stacked[] = {{"10", "402.9334", "1210", "600"}, {"10", "201.4667", "1210", "398.5333"},
                         {"10", "0", "1210", "197.0666"}};
    for (int j = 0; j < 3; ++j) {
        SCOPED_TRACE(j);
        const TVTeil& t = p.Teile[static_cast<std::size_t>(j)];
        EXPECT_EQ(t.Art.str(), "E");
        EXPECT_EQ(t.Nr, 10);
        EXPECT_EQ(t.Stapelrichtung, 0);
        EXPECT_EQ(t.X1, mm(stacked[j].x1));
        EXPECT_EQ(t.Y1, mm(stacked[j].y1));
        EXPECT_EQ(t.X2, mm(stacked[j].x2));
        EXPECT_EQ(t.Y2, mm(stacked[j].y2));
        EXPECT_EQ(t.AnzahlPlan, 4 + 3); // the description's count + pieces of its kind and id on the plan
    }
    const TVTeil& filler = p.Teile[3];
    EXPECT_EQ(filler.Art.str(), "F");
    EXPECT_EQ(filler.Stapelrichtung, 1);
    EXPECT_EQ(filler.X1, mm("0"));
    EXPECT_EQ(filler.X2, mm("800"));
    EXPECT_EQ(filler.Y1, mm("70"));
    EXPECT_EQ(filler.Y2, mm("106"));
    ASSERT_EQ(m.Fullteilliste.size(), 1u);
    EXPECT_EQ(m.Fullteilliste[0].Nr, 7);
    const TVTeil& rest = p.Teile[4];
    EXPECT_EQ(rest.Art.str(), "R");
    EXPECT_EQ(rest.Typ, 4);
    EXPECT_EQ(rest.X2, mm("300"));
    EXPECT_EQ(rest.Y2, mm("300"));
    EXPECT_EQ(rest.AnzahlPlan, 1);
    ASSERT_EQ(m.NeueReste.size(), 1u);
    EXPECT_EQ(m.NeueReste[0].Nr, 5);
    EXPECT_EQ(m.NeueReste[0].Anzahl, 2);

    EXPECT_FALSE(m.Schnittplane[1].Kennzeichen);
    EXPECT_EQ(m.Schnittplane[1].Anzahl, 1);
    ASSERT_EQ(m.Schnittplane[1].Teile.size(), 1u);
    EXPECT_EQ(m.Schnittplane[1].Teile[0].Y1, mm("10"));

    // Reading again leaves nothing of the first reading.
    ASSERT_EQ(ReadCuttingPlanFile(m, path), TNcrRead::Read);
    EXPECT_EQ(m.Schnittplane.size(), 2u);
    EXPECT_EQ(m.PlanInfos.size(), 2u);
    EXPECT_EQ(m.Fullteilliste.size(), 1u);
    EXPECT_EQ(m.NeueReste.size(), 1u);
}

TEST(ResultReader, DamagedIndexAndMissingFilesGiveNoPlansInsteadOfFaults)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    TMOrd m;

    // A count far beyond what the T line holds, and a placeholder pointing
    // past the end of the file.
    std::string bytes = ncrFile(TwoPlans, 999999);
    const std::size_t t = bytes.find("T999999 ");
    ASSERT_NE(t, std::string::npos);
    bytes.replace(t + 8, 8, "99999999");
    writeBytes(folder + "d.ncr", bytes);
    ASSERT_EQ(ReadCuttingPlanFile(m, folder + "d.ncr"), TNcrRead::Read);
    EXPECT_LE(m.Schnittplane.size(), 10u);
    ASSERT_FALSE(m.Schnittplane.empty());
    EXPECT_TRUE(m.Schnittplane[0].Teile.empty());
    EXPECT_EQ(m.Schnittplane[1].Teile.size(), 1u);

    EXPECT_EQ(ReadCuttingPlanFile(m, folder + "missing.ncr"), TNcrRead::Missing);
    EXPECT_TRUE(m.Schnittplane.empty());
    EXPECT_TRUE(m.PlanInfos.empty());
}

TEST(ResultReader, OrderReadsEachMaterialsFileWithoutRegardToCaseAndStopsAtAnEmptyStart)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    TOrdDat ord;
    for (const char* nc : {"Run1#Eiche 19.5", "Run1#Buche", "Run1#Ahorn", "../Run1#Fremd"}) {
        auto m = std::make_unique<TMOrd>();
        m->NCName = nc;
        ord.Materialien.push_back(std::move(m));
    }
    writeBytes(folder + "RUN1#EICHE 19.5.NCR", ncrFile(TwoPlans));   // a dot in the name, other case
    writeBytes(folder + "Run1#Buche.ncr", "\r\nrest\r\n");            // empty first line
    writeBytes(folder + "Run1#Ahorn.ncr", ncrFile(TwoPlans));
    ord.Materialien[2]->Schnittplane.resize(3);                      // left from an earlier reading

    EXPECT_TRUE(LoadCuttingPlanResults(ord, folder));
    EXPECT_EQ(ord.Materialien[0]->Schnittplane.size(), 2u);
    EXPECT_TRUE(ord.Materialien[1]->Schnittplane.empty());
    // Reading stopped at the empty start: the later material shows nothing,
    // not the plans of the earlier reading.
    EXPECT_TRUE(ord.Materialien[2]->Schnittplane.empty());
    EXPECT_EQ(CuttingPlanFile(*ord.Materialien[3], folder), "");
}

TEST(ResultReader, CountsBeyondAnyRealResultMarkTheFileDamaged)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/d.ncr";
    const std::string good = ncrFile(TwoPlans);
    auto withStrip = [&](const std::string& count) {
        std::string bytes = good;
        const std::size_t s = bytes.find("M4000 S3 ");
        bytes.replace(s, 9, "M4000 S" + count + " ");
        return bytes;
    };
    // A file whose plans all start at the same line and have no end line:
    // each would read the rest of the file again.
    auto samePlan = [](int plans, int bodyLines) {
        const std::string head = "8\r\n";
        const std::size_t tLength = 1 + std::to_string(plans).size() + 1 + 15 * static_cast<std::size_t>(plans) + 3;
        const std::size_t start = head.size() + tLength + 1;
        std::string t = "T" + std::to_string(plans) + " ";
        for (int i = 0; i < plans; ++i) {
            char slot[32];
            std::snprintf(slot, sizeof slot, "%.8zu 0 000 ", start);
            t += slot;
        }
        std::string bytes = head + t + "e\r\nA0 000 S1 L100 B100 e\r\n";
        for (int i = 0; i < bodyLines; ++i)
            bytes += "K0 000 M1 G0 0 10 10 0 R1 10 10 e\r\n";
        return bytes;
    };
    // A strip count that would ask for gigabytes, one just beyond the
    // bound, plans reading the same lines over and over, and
    // more plans than any material has.
    for (const std::string& bytes :
         {withStrip("2000000000"), withStrip("10001"), samePlan(1000, 2000), samePlan(10001, 1)}) {
        SCOPED_TRACE(bytes.size());
        writeBytes(path, bytes);
        TMOrd m;
        m.Schnittplane.resize(2);
        EXPECT_EQ(ReadCuttingPlanFile(m, path), TNcrRead::Damaged);
        EXPECT_TRUE(m.Schnittplane.empty());
        EXPECT_TRUE(m.PlanInfos.empty());
        EXPECT_TRUE(m.Fullteilliste.empty());
    }
    // The bound itself is read, and the counts on the plan stay exact.
    writeBytes(path, withStrip("10000"));
    TMOrd m;
    ASSERT_EQ(ReadCuttingPlanFile(m, path), TNcrRead::Read);
    ASSERT_EQ(m.Schnittplane[0].Teile.size(), 10000u + 2u);
    EXPECT_EQ(m.Schnittplane[0].Teile[0].AnzahlPlan, 4 + 10000);
    EXPECT_EQ(m.Schnittplane[0].Teile[10000].AnzahlPlan, 2 + 1);
}
