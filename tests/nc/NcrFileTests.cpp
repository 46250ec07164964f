#include "nc/NcrFile.h"

#include "NcFixtures.h"

#include <cstring>
#include <filesystem>
#include <memory>

using namespace velto;
using nctest::board;
using nctest::elem;
using nctest::NcTest;
using nctest::part;

namespace {

Currency mm(double v) { return Currency::fromDouble(v); }

TSTKL& addRow(TOrdDat& order, int elnr, const char* pos, const char* name, int stuck, double length, double width)
{
    auto row = std::make_unique<TSTKL>();
    row->Nr = static_cast<int32_t>(order.Elemente.size()) + 1;
    row->ElNr = elnr;
    row->AufPos = pos;
    row->Teilbez = name;
    row->stuck = stuck;
    row->Zuslange = mm(length);
    row->Zusbreite = mm(width);
    order.Elemente.push_back(std::move(row));
    return *order.Elemente.back();
}

TOptiPlatte standardBoard()
{
    TOptiPlatte p{};
    p.Typ = 1;
    p.Lange = 28000;
    p.Breite = 20700;
    p.Bestand = 9999;
    p.PlattenNr = 20700; // the designation "2070" in tenths
    return p;
}

TZeitdaten machineData()
{
    TZeitdaten z;
    z.Maschinennummer = 1;
    z.SchnittkostenproSTd = mm(45.50);
    z.SWGvor = mm(80);
    z.ZeitOhneSchlussel = mm(7); // never written
    return z;
}

// One board, one part, one plan: a full-width strip and the offcut beyond.
struct OnePlan {
    TOrdDat order;
    TMatDat material;
    TOptiDat job = nctest::standardJob(40);
    std::vector<TOptiTeil> parts;
    std::vector<TOptiPlatte> boards;
    NcPlans plans;
    std::vector<TSTKL> run;
    TONCGlobal st;

    OnePlan()
    {
        order.Name = "Auftrag1";
        order.Param.Serienfaktor = 1;
        material.Name = "Oak 19";
        TSTKL& e = addRow(order, 7, "P1", "Shelf", 1, 2800, 1000);
        e.drehbar = true;
        parts.push_back(part(0, 0, 1));
        boards.push_back(standardBoard());
        plans.push_back({board(1, 20740, 28040, false, 0.0), elem(1, -1, 10040, 28040, 0, 0),
                         elem(2, 0, 10040, 28040, 0, 0), elem(12, -1, 10700, 28040, 0, 10040)});
        st.Zeitdaten = machineData();
    }
    bool write(const NcContext& ctx)
    {
        job.Teile = {parts.data(), static_cast<int32_t>(parts.size()), 0};
        job.Platten = {boards.data(), static_cast<int32_t>(boards.size()), 0};
        return WriteNcrFile(st, order, material, plans, job, run, "Oak 19", "Auftrag1", "Auftrag1.S01",
                            "Auftrag1#Oak 19", 0, ctx);
    }
};

// Two plans on one board (the first of the result turned with repetition
// 3), one part spread over two job entries, three identical strips.
struct TwoPlans {
    TOrdDat order;
    TMatDat material;
    TOptiDat job = nctest::standardJob(40);
    std::vector<TOptiTeil> parts;
    std::vector<TOptiPlatte> boards;
    NcPlans plans;
    std::vector<TSTKL> run;
    TONCGlobal st;

    TwoPlans()
    {
        order.Name = "Auftrag2";
        order.Param.Serienfaktor = 1;
        order.Param.Zusatztext = "Eilig";
        order.Param.Ausschieben = true;
        order.Param.Schnittstufe = 3;
        order.Param.OrdZahl5 = 3;
        material.Name = "Eiche 19";
        TMatParam& m = material.Param;
        m.Materialstarke = mm(-1.5);
        m.Schnittmodus = 7;
        m.Info[1] = "Eiche natur 19 mm furniert";
        m.SagedrehzahlHS = mm(4500);
        m.SagedrehzahlVS = mm(6000);
        m.Vorschub = mm(25);
        m.Beschickung = 2;
        m.Sageblattkuhlung = true;

        TSTKL& a1 = addRow(order, 10, "A1", "Side", 2, 600, 500);
        a1.Kanten[KanteVorne].kb = "ABS";
        a1.Kanten[KanteVorne].art = 1;
        a1.Kanten[KanteVorne].dicke = mm(2);
        addRow(order, 10, "A2", "Side", 4, 600, 500);
        TSTKL& b = addRow(order, 20, "B1", "Rückwand", 3, 2800, 300);
        b.drehbar = true;
        b.FSWZ = true;
        b.Kanten[KanteVorne].saum = mm(1); // needs processing
        job.GruppenDoppelt = 1;            // two rows with element number 10

        parts = {part(0, 0, 2), part(0, 1, 4), part(2, 2, 3), part(3, 3, 0)};
        TOptiPlatte p = standardBoard();
        p.Prioritat = 0.29;
        p.RandB1 = 100;
        p.RandB2 = 100;
        boards.push_back(p);

        // Turned: y along the board's length (28000 + kerf), x across its
        // width less the front and back trims (20700 - 200 + kerf).
        plans.push_back({board(3, 28040, 20540, true, 0.0), elem(1, -1, 6040, 20540, 0, 0),
                         elem(2, 0, 6040, 5040, 0, 0), elem(2, 0, 6040, 5040, 5040, 0),
                         elem(3, -1, 6040, 10460, 10080, 0), elem(12, -1, 22000, 20540, 0, 6040)});
        std::vector<TGrafikElement> flat{board(1, 20540, 28040, false, 0.0)};
        for (int k = 0; k < 3; ++k) {
            flat.push_back(elem(1, -1, 3040, 28040, 0, 3040 * k));
            flat.push_back(elem(2, 2, 3040, 28040, 0, 3040 * k));
        }
        flat.push_back(elem(12, -1, 11420, 28040, 0, 9120));
        plans.push_back(flat);
        st.Zeitdaten = machineData();
    }
    bool write(const NcContext& ctx)
    {
        job.Teile = {parts.data(), static_cast<int32_t>(parts.size()), 0};
        job.Platten = {boards.data(), static_cast<int32_t>(boards.size()), 0};
        return WriteNcrFile(st, order, material, plans, job, run, "Eiche 19", "Auftrag2", "Auftrag2.S02",
                            "Auftrag2#Eiche 19", 0, ctx);
    }
};

void expectOffsetsOnProgramStarts(const std::string& bytes, std::size_t plans)
{
    const std::vector<long> offsets = nctest::indexOffsets(bytes);
    ASSERT_EQ(offsets.size(), plans);
    for (long o : offsets) {
        ASSERT_GT(o, 0);
        EXPECT_EQ(bytes.substr(static_cast<std::size_t>(o - 1), 7), "A0 000 ");
        EXPECT_EQ(bytes.substr(static_cast<std::size_t>(o - 3), 2), "\r\n");
    }
}

} // namespace

// golden/one_plan.ncr, derived by hand:
// - first line 1 board + 6 = 7; V with the kernel's text "K1.0"; ZM with
//   machine 1, 45.50 per hour as hundredths (K00004550), 80 m/min as
//   tenths (S0800), the unkeyed field written as A0000; RZ all zeros.
// - MF1: used once (i1), direction 1 + 1 = a2, priority 0, T = 2070 x 10.
// - HA: nothing set in the order or material, so the option string has
//   only characters 13, 14, 22 and 25; "Auftrag1.S01" gives n"01".
// - I1: the rotatable row (F"01000"), no edges: K6 6 6 6 3 3 3 3.
// - Plan (unturned): sizes along 20700 + 40 = 20740, across 28000 + 40 =
//   28040. From the far end: the offcut at y 10040 is met before any cut,
//   so it gives the first cut leaving it (kind 1, value 10040 - 40 = 10000,
//   rectangle 0 10040 28040 20740); the strip at the origin is kind 5,
//   value 10040 - 40, finished with the part's text " I1" (one piece, as
//   wide as the section), written S0.
// - The first A0 000 line carries S1 (repetitions), L28000 B20700, T0 and
//   t"2070"; the T placeholder holds the byte position of that line.
TEST_F(NcTest, OnePlanFileMatchesHandDerivedGolden)
{
    OnePlan f;
    ASSERT_TRUE(f.write(ctx_));
    const std::string written = nctest::readBytes(folder_ + "Auftrag1#Oak 19.ncr");
    EXPECT_EQ(written, nctest::golden("one_plan.ncr"));
    expectOffsetsOnProgramStarts(written, 1);
    EXPECT_TRUE(messages_.empty());

    // What the caller sees afterwards.
    EXPECT_EQ(f.parts[0].Reserved0, 1);
    EXPECT_EQ(f.parts[0].Verbraucht, 1);
    EXPECT_EQ(f.boards[0].Verbraucht, 1);
    EXPECT_EQ(f.plans[0][0].Index, 0);
    EXPECT_EQ(f.plans[0][2].Index, 0);
    EXPECT_EQ(f.st.LetzterIndex, -1);
    EXPECT_TRUE(f.st.TeilTexte.empty());
}

// golden/two_plans.ncr, derived by hand:
// - MF1: used 3 + 1 = i4; priority 0.29 x 100 written p29; trims v100
//   h100 also in HA. HA: thickness -1.5 mm = D-00015, cut mode 7 -> M1,
//   info text cut to 20 characters, N4500 V0250 U6000, n"02", E"Eilig";
//   option string: 1 (Ausschieben), 5-8 "1100" (step 3), 13, 14-16 "101"
//   (feed 2), 25 clear (duplicate element numbers), 28-30 "010", 32.
// - I lines: part numbers 1, 2, 3; the fourth entry (quantity 0) has none.
//   Row 1 has a kind-1 front edge: K3 3 6 6 2 3 3 3, d20, k1; row 3 is
//   FSWZ, rotatable and has a seam: F"11001"; "Rückwand" is 1252 bytes.
// - Part instances (plans in result order, per instance spread): plan 1
//   (R 3): its first part takes 2 from entry 1 and 1 from entry 2
//   (" I1 I1 I2"), its second finds entry 1 full and entry 2 with room for
//   all three (" I2"); plan 2 (R 1): " I3" three times.
// - Board 1, unturned plans first: plan 2 is P1 and the first index slot.
//   Level 0: offcut at 9120 -> kind 1 value 9080; strips reordered (equal
//   single-piece strips run from the end of the table), all finished with
//   " I3"; the two kind-4 strips merge into S2 over y 3040..9120; the
//   origin strip is kind 5, S0.
// - Plan 1 (turned, P2): sizes across 20700 + 40, along 28000 + 40; edge
//   trims front/back 100. Level 0: offcut at 6040 -> kind 1 value 6000,
//   option character 4 set; the strip (two parts, not finished) kind 5 at
//   level 0 + 1. Level 1 (direction 1, level 2): strips of 5040 each,
//   the waste strip dropped, equal strips reversed (the second part's strip
//   first), the front trim inserted as an offcut of 100 at 0 and the others
//   moved by it, the back trim 100 plus the leftover 20740 - 10080 - 200 =
//   10460 as one offcut from 10180. Emitted from the far end: kind 1 at
//   10180 - 40 = 10140; the strips at 5140 and 100 (different texts, no
//   merge, S1); the front trim at the origin as waste kind 8, 100 - 40.
TEST_F(NcTest, TwoPlansFileMatchesHandDerivedGolden)
{
    TwoPlans f;
    ASSERT_TRUE(f.write(ctx_));
    const std::string written = nctest::readBytes(folder_ + "Auftrag2#Eiche 19.ncr");
    EXPECT_EQ(written, nctest::golden("two_plans.ncr"));
    expectOffsetsOnProgramStarts(written, 2);
    EXPECT_TRUE(messages_.empty());

    EXPECT_EQ(f.parts[0].Reserved0, 1);
    EXPECT_EQ(f.parts[2].Reserved0, 3);
    EXPECT_EQ(f.parts[3].Reserved0, -1);
    EXPECT_EQ(f.parts[0].Verbraucht, 2);
    EXPECT_EQ(f.parts[1].Verbraucht, 4);
    EXPECT_EQ(f.parts[2].Verbraucht, 3);
    EXPECT_EQ(f.boards[0].Verbraucht, 4);
    EXPECT_EQ(f.plans[0][0].Index, 0);
    EXPECT_EQ(f.plans[1][0].Index, 0);
}

TEST(NcrInstances, RepetitionsAreSpreadOverTheEntriesOfAPart)
{
    struct Case {
        int32_t repetitions;
        bool perInstance;
        const char* text;
        int32_t placed[3];
    } cases[] = {
        {5, true, " I1 I1 I2 I2 I3", {2, 2, 1}},
        {2, true, " I1", {2, 0, 0}},
        {3, false, " I3", {0, 0, 3}},
    };
    for (const Case& c : cases) {
        TOptiDat job = nctest::standardJob(40);
        job.OhneAnzahlPrufung = c.perInstance ? 1 : 0;
        std::vector<TOptiTeil> parts = {part(0, 0, 2), part(0, 1, 2), part(0, 2, 4)};
        for (int i = 0; i < 3; ++i)
            parts[static_cast<std::size_t>(i)].Reserved0 = i + 1;
        job.Teile = {parts.data(), 3, 0};
        TONCGlobal st;
        std::vector<TGrafikElement> plan{board(c.repetitions, 100, 100, false, 0.0), elem(2, 0, 10, 10, 0, 0),
                                         elem(2, 7, 10, 10, 0, 0), elem(3, 0, 10, 10, 0, 0)};
        AssignPartInstances(st, plan, job);
        ASSERT_EQ(st.TeilTexte.size(), 1u) << c.repetitions;
        EXPECT_EQ(st.TeilTexte[0], c.text);
        EXPECT_EQ(plan[1].Index, 0);
        EXPECT_EQ(plan[2].Index, -1); // no entry with count index 7
        EXPECT_EQ(plan[3].Index, 0);  // waste keeps its index
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(parts[static_cast<std::size_t>(i)].Verbraucht, c.placed[i]) << c.repetitions << " " << i;
    }
}

TEST_F(NcTest, StripsWithoutTheirOwnPartCarryNoPartNumber)
{
    // Level 0 from the far end: a full-width part strip, then a strip that
    // holds only waste, then an element whose part entry does not exist.
    OnePlan f;
    f.plans[0] = {board(1, 20740, 28040, false, 0.0), elem(1, -1, 5040, 28040, 0, 0), elem(4, -1, 5040, 28040, 0, 0),
                  elem(1, -1, 5040, 28040, 0, 5040),  elem(2, 9, 5040, 28040, 0, 5040),
                  elem(1, -1, 5040, 28040, 0, 10080), elem(2, 0, 5040, 28040, 0, 10080),
                  elem(12, -1, 5620, 28040, 0, 15120)};
    ASSERT_TRUE(f.write(ctx_));
    const std::vector<std::string> l = nctest::lines(nctest::readBytes(folder_ + "Auftrag1#Oak 19.ncr"));
    std::vector<std::string> strips;
    for (const std::string& s : l)
        if (s.rfind("K0 000", 0) == 0)
            strips.push_back(s);
    // Strips are reordered: all three finished, only the real part named.
    ASSERT_EQ(strips.size(), 3u);
    int named = 0;
    for (const std::string& s : strips) {
        EXPECT_EQ(s.find(" I1 I1"), std::string::npos) << s;
        if (s.find(" I1 ") != std::string::npos)
            ++named;
    }
    EXPECT_EQ(named, 1);
}

TEST_F(NcTest, MainFileFailuresLeaveNoFile)
{
    {
        OnePlan f;
        f.plans.clear();
        EXPECT_FALSE(f.write(ctx_)); // no plan: no file, no message
        EXPECT_TRUE(messages_.empty());
    }
    {
        OnePlan f;
        ctx_.NcFolder = folder_ + "missing/";
        EXPECT_FALSE(f.write(ctx_));
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0], folder_ + "missing/Auftrag1#Oak 19.ncr\r\nFile not found");
        EXPECT_FALSE(std::filesystem::exists(folder_ + "missing"));
        EXPECT_TRUE(f.st.TeilTexte.empty());
        EXPECT_EQ(f.st.LetzterIndex, -1);
    }
    {
        // A plan naming a board the job does not hold.
        messages_.clear();
        ctx_.NcFolder = folder_;
        OnePlan f;
        f.plans[0][0].Wert = 1.0;
        EXPECT_FALSE(f.write(ctx_));
        EXPECT_EQ(messages_.size(), 1u);
        EXPECT_FALSE(std::filesystem::exists(folder_ + "Auftrag1#Oak 19.ncr"));
    }
}

TEST(NcrLines, MachineLineRoundsHalvesToEven)
{
    TZeitdaten z;
    EXPECT_EQ(NcTotalsLine(z).substr(0, 10), "RZ00000000");
    z.SWGruck = Currency::fromRaw(12500); // 1.25 -> 12.5 tenths -> 12 (half to even)
    z.BAGvor = Currency::fromRaw(13500);  // 1.35 -> 13.5 -> 14
    const std::string zm = NcMachineLine(z);
    EXPECT_NE(zm.find(" s0012 B0014 "), std::string::npos) << zm;
}

TEST(NcrLines, KernelVersionFromTheResult)
{
    TOptiErgebins r{};
    const char text[] = "Kalvi 2.1";
    r.Version[0] = sizeof(text) - 1;
    std::memcpy(r.Version + 1, text, sizeof(text) - 1);
    EXPECT_EQ(KernelVersionText(r), "Kalvi 2.1");
    r.Version[0] = 200; // a damaged length stops at the field's end
    EXPECT_EQ(KernelVersionText(r).size(), 24u);
}

TEST_F(NcTest, FillerPartsGetTheirOwnLinesAfterTheParts)
{
    OnePlan f;
    TFullteil filler;
    filler.Nr = 5;
    filler.Bezeichnung = "Füller";
    filler.Lange = mm(300);
    filler.Breite = mm(200);
    filler.Drehbar = true;
    f.material.Fullteile = {filler, filler};
    std::vector<TOptiTeil> fillers = {part(0, 0, 1), part(1, 1, 0)};
    f.job.Fullteile = {fillers.data(), 2, 0};
    f.plans[0] = {board(1, 20740, 28040, false, 0.0), elem(1, -1, 10040, 28040, 0, 0),
                  elem(2, 0, 10040, 28040, 0, 0),     elem(1, -1, 2040, 28040, 0, 10040),
                  elem(14, 0, 2040, 28040, 0, 10040), elem(12, -1, 8660, 28040, 0, 12080)};
    ASSERT_TRUE(f.write(ctx_));
    const std::string bytes = nctest::readBytes(folder_ + "Auftrag1#Oak 19.ncr");
    EXPECT_NE(bytes.find("\r\nI2 Z5 s1 L3000 B2000 H3000 W2000 p\"\" u\"\" z\"F\xFCller\" o1 F\"01010\" S00000 "
                         "v\"\" h\"\" l\"\" r\"\" d0 0 0 0 k2 2 2 2 U0 0 0 0 K6 6 6 6 3 3 3 3 "
                         "g0 0 0 0 0 0 0 0 i\"\" a\"\" w\"\" E\"\" x\"\" \"\" e\r\nT001 "),
              std::string::npos);
    EXPECT_NE(bytes.find(" I2 f\"0000\""), std::string::npos);
    EXPECT_EQ(fillers[0].Reserved0, 2);
    EXPECT_EQ(fillers[0].Verbraucht, 1);
    EXPECT_EQ(fillers[1].Reserved0, -1);
}
