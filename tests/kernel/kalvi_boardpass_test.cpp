// The board pass and the single-board plan with the scripted stand-in
// generator: usable sizes, orientations and machine limits, the choice of the
// orientation and of the board, the common-divisor candidate, the repetition
// count and split boards.
#include "tests/kernel/KernelFixture.h"

using namespace kalvitest;
using kalvi::TCounts;
using kalvi::TGrafikListe;
using kalvi::TPatternSettings;

namespace {

struct PassResult {
    double v = 0.0;
    TGrafikListe plan;
    int32_t platte = -1, n = 0;
    uint8_t gedreht = 0;
    double flache = 0.0, rest = 0.0;
};

// One board pass of the given type on the prepared kernel, direction d.
PassResult Pass(Kernel& k, int32_t typ = 1, int32_t d = -1)
{
    auto& T = *k.T;
    PassResult r;
    const kalvi::TStrategy st = kalvi::StrategyFor(1);
    kalvi::TPassSettings s;
    s.Optionen = st.Optionen;
    s.Plattentyp = typ;
    s.OptionenHalten = st.OptionenHalten;
    s.AltStart = st.AltStart;
    s.Richtung = d < 0 ? T.Job->Richtung : d;
    s.ErsteVariante = st.ErsteVariante;
    s.LetzteVariante = st.LetzteVariante;
    s.GrossTeil = st.GrossTeil;
    const kalvi::TPassResult p = T.BoardPass({T.Offen, T.OffenMinder, T.OffenMehr, T.FullOffen}, s);
    r.v = p.Wert;
    r.plan = p.Plan;
    if (p.Wert > 0.0)
        r.platte = p.PlattenIndex;
    r.gedreht = p.Gedreht;
    r.flache = p.Plattenflache;
    r.rest = p.Restflache;
    r.n = p.Anzahl;
    return r;
}

// A scripted generator that places nothing and reports the given value,
// consumed area and depth reserve per call.
struct ValueScript {
    std::vector<double> v, verbrauch;
    std::vector<int32_t> tiefe;
    size_t call = 0;
    ScriptedSteps::PatternFn Fn()
    {
        return [this](kalvi::TOptiThread&, int32_t l, int32_t b, TCounts&, TGrafikListe& plan, TCounts&,
                      const TPatternSettings&, double& c, int32_t& t) {
            const size_t i = call++;
            plan.assign(1, kalvi::Element(ART_STREIFEN, l, b, 0, 0));
            c = verbrauch[i];
            t = tiefe[i];
            return v[i];
        };
    }
};

TEST(KalviBoardPass, BoardWithoutUsableAreaGetsNoPlan)
{
    Kernel k;
    TestJob job;
    TOptiPlatte& p = job.AddBoard(1000, 800, 5);
    p.RandL1 = 600;
    p.RandL2 = 400;
    job.AddPart(100, 100, 2);
    k.Prepare(job);
    const PassResult r = Pass(k);
    EXPECT_EQ(r.v, 0.0);
    EXPECT_EQ(r.n, 0);
    EXPECT_EQ(r.flache, 0.0);
    EXPECT_TRUE(k.Steps->Calls.empty());
}

TEST(KalviBoardPass, OrientationsFollowDirectionAndMachineLimits)
{
    struct Row {
        const char* what;
        int32_t richtung, d, maxMass1, besaumung;
        std::vector<std::array<int32_t, 3>> calls;   // {orientation, length, width}
    };
    // Board 1000 x 800, trims B1 10, B2 20, L1 30, L2 40, kerf 4.
    const Row rows[] = {
        {"direction 1: orientation 1 only", 1, 1, 5000, 0, {{1, 934, 774}}},
        {"direction 0: orientation 0 only", 0, 0, 5000, 0, {{0, 774, 934}}},
        {"both", 2, 2, 5000, 0, {{0, 774, 934}, {1, 934, 774}}},
        {"Richtung 2 run in direction 0", 2, 0, 5000, 0, {{0, 774, 934}}},
        {"Breite above machine limit 1", 1, 1, 799, 0, {}},
        {"trimming raises the length trims to 50", 1, 1, 5000, 1, {{1, 904, 774}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Kernel k;
        TestJob job;
        job.Dat.Richtung = row.richtung;
        job.Dat.MaxMass1 = row.maxMass1;
        job.Dat.Schnittbreite = 4;
        job.Dat.Besaumung = row.besaumung ? 5000 : 0;
        job.Dat.Besaumbreite = 100;
        TOptiPlatte& p = job.AddBoard(1000, 800, 1);
        p.RandB1 = 10;
        p.RandB2 = 20;
        p.RandL1 = 30;
        p.RandL2 = 40;
        job.AddPart(100, 100, 1);
        k.Prepare(job);
        const PassResult r = Pass(k, 1, row.d);
        std::vector<std::array<int32_t, 3>> calls;
        for (const PatternCall& c : k.Steps->Calls)
            calls.push_back({c.S.Getauscht ? 1 : 0, c.Lange, c.Breite});
        EXPECT_EQ(calls, row.calls);
        EXPECT_EQ(r.v > 0.0, !row.calls.empty());
    }
}

TEST(KalviBoardPass, BestOrientationByValueThenConsumedAreaThenDepth)
{
    struct Row {
        const char* what;
        double v0, c0;
        int32_t t0;
        double v1, c1;
        int32_t t1;
        uint8_t expected;
    };
    const Row rows[] = {
        {"higher value", 2.0, 1.0, 0, 1.0, 0.5, 5, 0},
        {"higher value turned", 1.0, 0.5, 5, 2.0, 1.0, 0, 1},
        {"equal value, less consumed", 1.0, 0.5, 0, 1.0, 0.4, 0, 1},
        {"equal value and area, deeper reserve", 1.0, 0.4, 0, 1.0, 0.4, 3, 1},
        {"full tie: orientation 0 stays", 1.0, 0.4, 2, 1.0, 0.4, 2, 0},
        {"values equal after rounding to 1e-7", 1.0, 0.4, 0, 1.0 + 1e-9, 0.5, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Kernel k;
        ValueScript script{{row.v0, row.v1}, {row.c0, row.c1}, {row.t0, row.t1}};
        k.Steps->Pattern = script.Fn();
        TestJob job;
        job.Dat.Richtung = 2;
        job.AddBoard(1000, 800, 1);
        job.AddPart(100, 100, 1);
        k.Prepare(job);
        const PassResult r = Pass(k);
        EXPECT_EQ(r.gedreht, row.expected);
        EXPECT_EQ(r.plan[0].Gedreht, row.expected);
    }
}

TEST(KalviBoardPass, CommonDivisorCandidatePlansAShareOfTheDemand)
{
    // Open 12 and 8 (divisor 4). The board holds twice a quarter of the
    // demand, so n = 2 and the second candidate plans 6 and 4 pieces, which
    // fill the board exactly and finish the share.
    Kernel k;
    TestJob job;
    job.AddBoard(1400, 100, 10);
    job.AddPart(100, 100, 12, 0);
    job.AddPart(100, 200, 8);
    k.Prepare(job);
    const PassResult r = Pass(k);
    ASSERT_EQ(k.Steps->Calls.size(), 2u);
    EXPECT_EQ(k.Steps->Calls[0].Offen, (TCounts{12, 8}));
    EXPECT_EQ(k.Steps->Calls[1].Offen, (TCounts{6, 4}));
    EXPECT_EQ(r.n, 2);
    EXPECT_EQ(r.plan[0].Index, 2);
    EXPECT_EQ(r.plan[0].Wert, 0.0);
    EXPECT_EQ(k.T->Offen, (TCounts{0, 0}));
    EXPECT_DOUBLE_EQ(r.flache, 0.0014);
}

TEST(KalviBoardPass, RepetitionCountIsBoundedByStockAndPools)
{
    struct Row {
        int32_t bestand, stuck, perBoard;
        size_t calls;
        int32_t n;
    };
    const Row rows[] = {
        {1, 12, 4, 1, 1},     // stock 1: only the single plan, cut once
        {2, 12, 4, 1, 2},     // stock 2
        {9999, 12, 4, 1, 3},  // pool 12 over 4 placed (one count: no common divisor)
        {9999, 10, 4, 1, 2},  // 10 div 4
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bestand * 100 + row.stuck);
        Kernel k;
        k.Steps->MaxPartsPerRect = row.perBoard;
        TestJob job;
        job.AddBoard(1000, 800, row.bestand);
        job.AddPart(500, 400, row.stuck, 0);
        k.Prepare(job);
        const PassResult r = Pass(k);
        EXPECT_EQ(k.Steps->Calls.size(), row.calls);
        EXPECT_EQ(r.n, row.n);
        EXPECT_EQ(k.T->Offen[0], row.stuck - row.n * row.perBoard);
    }
}

TEST(KalviBoardPass, SeriesPlanningLowersTheFactorUntilTheYieldIsReached)
{
    // Serienteiler 3, four pieces fill a board (yield 1.0). Open 12: factor 3,
    // pools 4, cut on 3 boards. Open 10: factor 3 gives 3 pieces (yield 0.75),
    // factor 2 gives pools 5, four placed, n = 2.
    struct Row {
        int32_t stuck;
        std::vector<kalvi::TCounts> offen;
        int32_t n;
    };
    const Row rows[] = {{12, {{4}}, 3}, {10, {{3}, {5}}, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stuck);
        Kernel k;
        k.Steps->MaxPartsPerRect = 4;
        TestJob job;
        job.Dat.SerieAktiv = 1;
        job.Dat.Serienteiler = 3;
        job.AddBoard(1000, 800, 9999);
        job.AddPart(500, 400, row.stuck, 0);
        k.Prepare(job);
        const PassResult r = Pass(k);
        std::vector<kalvi::TCounts> offen;
        for (const PatternCall& c : k.Steps->Calls)
            offen.push_back(c.Offen);
        EXPECT_EQ(offen, row.offen);
        EXPECT_EQ(r.n, row.n);
        EXPECT_EQ(r.n % (row.offen.size() == 1 ? 3 : 2), 0);
    }
}

TEST(KalviBoardPass, BoardChoiceByFinishingScoreOffcutAndDepth)
{
    // Two boards, one call each (stock 1, direction 1).
    struct Row {
        const char* what;
        int32_t typ;
        int pieces0, pieces1;     // pieces placed on board 0 / 1 (2 are open)
        double prio1;
        int32_t tiefe1;
        int32_t expected;
    };
    const Row rows[] = {
        {"full tie: the first board stays", 1, 1, 1, 0.0, 0, 0},
        {"higher priority lowers the score", 1, 1, 1, 0.5, 0, 1},
        {"equal score: deeper reserve", 1, 1, 1, 0.0, 2, 1},
        {"finishing beats less waste", 1, 2, 1, -5.0, 0, 0},
        {"type-0 pass: score only", 0, 2, 1, 0.5, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Kernel k;
        std::vector<int> pieces{row.pieces0, row.pieces1};
        std::vector<int32_t> tiefe{0, row.tiefe1};
        size_t call = 0;
        k.Steps->Pattern = [&](kalvi::TOptiThread& T, int32_t l, int32_t b, TCounts& o, TGrafikListe& p, TCounts& pl,
                               const TPatternSettings& s, double& v, int32_t& t) {
            const size_t i = call++;
            const double w = ScriptedSteps::Shelf(T, s.Getauscht ? T.TeileB1 : T.TeileA1, ART_TEIL, l, b, o, p, pl,
                                                  v, pieces[i]);
            t = tiefe[i];
            return w;
        };
        TestJob job;
        job.AddBoard(1000, 800, 1, row.typ).Prioritat = 0.0;
        job.AddBoard(1000, 800, 1, row.typ).Prioritat = row.prio1;
        job.AddPart(500, 400, 2, 0);
        k.Prepare(job);
        const PassResult r = Pass(k, row.typ);
        EXPECT_EQ(call, 2u);
        EXPECT_EQ(r.platte, row.expected);
    }
}

TEST(KalviBoardPass, BoardThatCannotTakeTheFirstOpenPartIsSkipped)
{
    Kernel k;
    TestJob job;
    job.AddBoard(400, 300, 5);     // too small for the largest part
    job.AddBoard(1000, 800, 5);
    job.AddPart(500, 400, 1, 0);
    job.AddPart(100, 100, 1, 0);
    k.Prepare(job);
    const PassResult r = Pass(k);
    EXPECT_EQ(r.platte, 1);
    for (const PatternCall& c : k.Steps->Calls)
        EXPECT_EQ(c.Lange, 1000);
}

TEST(KalviBoardPass, SplitBoardIsPlannedInBands)
{
    // Orientation 1, no trimming, Blockung 0: 2500 long, machine limit 1000.
    Kernel k;
    TestJob job;
    job.Dat.MaxMass1 = 1000;
    job.Dat.MaxMass2 = 1000;
    job.AddBoard(2500, 800, 1);
    job.AddPart(500, 800, 4, 0);   // 500 along the board's length, the full width
    k.Prepare(job);
    const PassResult r = Pass(k);
    ASSERT_GT(r.v, 0.0);
    EXPECT_EQ(r.gedreht, 1);
    // Two attempts of two bands each: extents 1000, thresholds the remaining extent.
    ASSERT_EQ(k.Steps->Calls.size(), 4u);
    EXPECT_EQ(k.Steps->Calls[0].Lange, 1000);
    EXPECT_EQ(k.Steps->Calls[0].S.LangeSchwelle, 2500);
    EXPECT_FALSE(k.Steps->Calls[0].S.FullFlag);
    EXPECT_EQ(k.Steps->Calls[1].Lange, 1000);
    EXPECT_EQ(k.Steps->Calls[1].S.LangeSchwelle, 1500);

    const TGrafikListe& p = r.plan;
    EXPECT_EQ(p[0].Lange, 2500);
    EXPECT_EQ(p[0].Breite, 800);
    std::vector<std::array<int32_t, 3>> el;   // {Art, Y, Lange}
    for (size_t i = 1; i < p.size(); ++i)
        el.push_back({p[i].Art, p[i].Y, p[i].Lange});
    const std::vector<std::array<int32_t, 3>> expected = {
        {1, 0, 500},    {2, 0, 500},    {1, 500, 500},  {2, 500, 500},  {5, 1000, 0},
        {1, 1000, 500}, {2, 1000, 500}, {1, 1500, 500}, {2, 1500, 500}, {10, 2000, 500},
    };
    EXPECT_EQ(el, expected);
    EXPECT_EQ(r.n, 1);
    EXPECT_EQ(k.T->Offen[0], 0);
}

TEST(KalviBoardPass, SplitBoardWithTrimmingSeparatesBandsByTrimCuts)
{
    Kernel k;
    TestJob job;
    job.Dat.MaxMass1 = 1000;
    job.Dat.MaxMass2 = 1000;
    job.Dat.Schnittbreite = 4;
    job.Dat.Besaumung = 100000;
    job.Dat.Besaumbreite = 14;     // allowance 10
    job.AddBoard(2500, 800, 1);
    job.AddPart(496, 796, 4, 0);
    k.Prepare(job);
    const PassResult r = Pass(k);
    ASSERT_GT(r.v, 0.0);
    // First band: 1000 + kerf - raised trim 7 - half the allowance 5.
    EXPECT_EQ(k.Steps->Calls[0].Lange, 1000 + 4 - 7 - 5);
    // Bands of one 500 piece each (two no longer fit 988); between bands a
    // trim cut of 5, a rest strip of 0 and a second cut, the strip before
    // them lengthened by the allowance.
    const TGrafikListe& p = r.plan;
    std::vector<std::array<int32_t, 3>> el;   // {Art, Y, Lange}
    for (size_t i = 1; i < p.size(); ++i)
        el.push_back({p[i].Art, p[i].Y, p[i].Lange});
    ASSERT_GE(el.size(), 7u);
    const std::vector<std::array<int32_t, 3>> first = {
        {1, 0, 510}, {2, 0, 500}, {3, 0, 500}, {6, 500, 5}, {5, 505, 0}, {6, 505, 5}, {1, 510, 510},
    };
    EXPECT_EQ(std::vector(el.begin(), el.begin() + 7), first);
    EXPECT_EQ(k.T->Offen[0], 0);
}

} // namespace
