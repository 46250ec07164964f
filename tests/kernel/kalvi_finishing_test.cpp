// Plan finishing: rest columns of neighbouring strips refilled as one
// staircase, and the refill of leftover areas.
#include "kernel/PlanFinishing.h"
#include "tests/kernel/KernelFixture.h"
#include "tests/kernel/RawPlanCheck.h"

using namespace kalvi;
using namespace kalvitest;

namespace {

TGrafikElement El(int32_t art, int32_t index, int32_t lange, int32_t breite, int32_t x, int32_t y)
{
    TGrafikElement e = Element(art, lange, breite, x, y);
    e.Index = index;
    return e;
}

// Header 1200 x 2000; strip A (400 long, rest column 500 wide), strip B (600
// long, rest column 300 wide), final leftover 200.
TGrafikListe TwoStrips()
{
    return {El(1, -1, 1200, 2000, 0, 0),   El(1, -1, 400, 2000, 0, 0),   El(2, 1, 400, 1500, 0, 0),
            El(3, -1, 400, 500, 1500, 0),  El(1, -1, 600, 2000, 0, 400), El(2, 1, 600, 1700, 0, 400),
            El(3, -1, 600, 300, 1700, 400), El(10, -1, 200, 2000, 0, 1000)};
}

// A generator stand-in: a rectangle exactly `breite` wide and at least 1000
// long gets one piece of part 0, 1000 long, with a leftover above it.
double OnePiece(TOptiThread&, int32_t Lange, int32_t Breite, TCounts& Offen, TGrafikListe& Plan, TCounts& Platziert,
                const TPatternSettings&, double& Verbrauch, int32_t& Tiefe, int32_t breite)
{
    Verbrauch = static_cast<double>(Area(Lange, Breite));
    Tiefe = 5;
    if (Breite != breite || Lange < 1000 || Offen[0] < 1)
        return 0.0;
    Plan = {El(1, -1, Lange, Breite, 0, 0), El(1, -1, 1000, Breite, 0, 0), El(2, 0, 1000, Breite, 0, 0)};
    if (Lange > 1000)
        Plan.push_back(El(10, -1, Lange - 1000, Breite, 0, 1000));
    --Offen[0];
    ++Platziert[0];
    Verbrauch = static_cast<double>(Area(1000, Breite));
    return static_cast<double>(Area(1000, Breite));
}

struct FinishFixture : ::testing::Test {
    Kernel k;
    TestJob job;
    void SetUp() override
    {
        job.AddBoard(28000, 20700);
        job.AddPart(1000, 300, 5);
        job.AddPart(400, 1500, 5);
        k.Prepare(job);
        job.Dat.Modus = 7;
        // The pre-check reads Kand1 as the last generator call left it.
        TArbEintrag e;
        e.Nr = 0;
        e.Mass1 = 1000;
        e.Mass2 = 300;
        k.T->Kand1 = {e};
        k.Steps->Pattern = [](TOptiThread& t, int32_t l, int32_t b, TCounts& o, TGrafikListe& p, TCounts& pl,
                              const TPatternSettings& s, double& v, int32_t& d) {
            return OnePiece(t, l, b, o, p, pl, s, v, d, 300);
        };
    }
};

} // namespace

TEST_F(FinishFixture, StaircaseMergesTheColumnsOfOneBlock)
{
    // Sorted columns: B (300 x 600) below A (500 x 400). Only a 300-wide
    // block over both (1000 long) takes a piece; arrangements 0 and 1 tie and
    // the later one (1) wins: A merges into B's strip. With the final leftover
    // joined (fill flag 1) it is released again from the block's empty tail.
    for (bool fill : {false, true}) {
        SCOPED_TRACE(fill);
        TGrafikListe plan = TwoStrips();
        TCounts offen{5, 5}, platziert{0, 0};
        TPatternSettings s;
        s.FullFlag = fill;
        int32_t tiefe = 7;
        job.Dat.Besaumung = 0;
        const double v = FinishPlanStrips(*k.T, plan, offen, platziert, s, tiefe);
        EXPECT_EQ(R7(v), R7(Area(1000, 300)));
        EXPECT_EQ(offen, (TCounts{4, 5}));
        EXPECT_EQ(platziert, (TCounts{1, 0}));
        EXPECT_EQ(tiefe, 4);
        const TGrafikListe want = {El(1, -1, 1200, 2000, 0, 0),  El(1, -1, 1000, 2000, 0, 0),
                                   El(2, 1, 600, 1700, 0, 0),     El(2, 0, 1000, 300, 1700, 0),
                                   El(2, 1, 400, 1500, 0, 600),   El(3, -1, 400, 200, 1500, 600),
                                   El(10, -1, 200, 2000, 0, 1000)};
        ASSERT_EQ(plan.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(plan[i].Art, want[i].Art);
            EXPECT_EQ(plan[i].Index, want[i].Index);
            EXPECT_EQ(plan[i].Lange, want[i].Lange);
            EXPECT_EQ(plan[i].Breite, want[i].Breite);
            EXPECT_EQ(plan[i].X, want[i].X);
            EXPECT_EQ(plan[i].Y, want[i].Y);
        }
        EXPECT_EQ(RawPlanFaults(plan), "");
    }
}

TEST_F(FinishFixture, ReleasedColumnKeepsItsAreaApartAtTheCutsOfTheLayersAbove)
{
    // Rest columns 100, 200, 300 and 300 wide at the far edge (x 2000) of
    // strips 200, 600, 400 and 200 long. Every rectangle 100 wide gets one
    // piece up to 1000 long. Layers from the narrowest: the first (x
    // 1900-2000) and the second (x 1800-1900) leave empty tails that release
    // the last column, the third (x 1700-1800) runs over that column. The saw
    // cuts the first two layers off down through it, so its area lies in two
    // pieces, each inside its cut.
    const TGrafikListe start = {
        El(1, -1, 1400, 2000, 0, 0),     El(1, -1, 200, 2000, 0, 0),      El(2, 1, 200, 1900, 0, 0),
        El(3, -1, 200, 100, 1900, 0),    El(1, -1, 600, 2000, 0, 200),    El(2, 1, 600, 1800, 0, 200),
        El(3, -1, 600, 200, 1800, 200),  El(1, -1, 400, 2000, 0, 800),    El(2, 1, 400, 1700, 0, 800),
        El(3, -1, 400, 300, 1700, 800),  El(1, -1, 200, 2000, 0, 1200),   El(2, 1, 200, 1700, 0, 1200),
        El(3, -1, 200, 300, 1700, 1200)};
    TArbEintrag e;
    e.Nr = 0;
    e.Mass1 = 200;
    e.Mass2 = 100;
    k.T->Kand1 = {e};
    k.Steps->Pattern = [](TOptiThread&, int32_t Lange, int32_t Breite, TCounts& Offen, TGrafikListe& Plan,
                          TCounts& Platziert, const TPatternSettings&, double& Verbrauch, int32_t& Tiefe) {
        Verbrauch = static_cast<double>(Area(Lange, Breite));
        Tiefe = 5;
        if (Breite != 100 || Lange < 200)
            return 0.0;
        const int32_t l = std::min(Lange, 1000);
        Plan = {El(1, -1, Lange, Breite, 0, 0), El(1, -1, l, Breite, 0, 0), El(2, 0, l, Breite, 0, 0)};
        if (Lange > l)
            Plan.push_back(El(10, -1, Lange - l, Breite, 0, l));
        --Offen[0];
        ++Platziert[0];
        Verbrauch = static_cast<double>(Area(l, Breite));
        return static_cast<double>(Area(l, Breite));
    };
    TGrafikListe plan = start;
    TCounts offen{5, 5}, platziert{0, 0};
    TPatternSettings s;
    s.FullFlag = false;
    int32_t tiefe = 7;
    EXPECT_GT(FinishPlanStrips(*k.T, plan, offen, platziert, s, tiefe), 0.0);
    EXPECT_EQ(platziert, (TCounts{3, 0}));
    EXPECT_EQ(RawPlanFaults(plan), "");
    std::vector<Rect> rects;
    std::vector<int32_t> lastColumn;
    for (const TGrafikElement& x : plan)
        if ((x.Art == ART_TEIL || x.Art == ART_REST_X) && x.Lange > 0 && x.Breite > 0) {
            rects.push_back({x.X, x.Y, x.Breite, x.Lange});
            if (x.Art == ART_REST_X && x.Y == 1200)
                lastColumn.push_back(x.X);
        }
    EXPECT_TRUE(IsGuillotine(rects));
    EXPECT_EQ(lastColumn, (std::vector<int32_t>{1800, 1900}));
}

TEST_F(FinishFixture, NothingChangesWithoutTwoColumnsOrInModeOne)
{
    TPatternSettings s;
    TCounts offen{5, 5}, platziert{0, 0};
    int32_t tiefe = 7;
    // Mode 1.
    job.Dat.Modus = 1;
    TGrafikListe plan = TwoStrips();
    EXPECT_EQ(FinishPlanStrips(*k.T, plan, offen, platziert, s, tiefe), 0.0);
    EXPECT_EQ(plan.size(), TwoStrips().size());
    // One strip with a rest column.
    job.Dat.Modus = 7;
    plan = TwoStrips();
    plan.resize(4);
    const TGrafikListe before = plan;
    EXPECT_EQ(FinishPlanStrips(*k.T, plan, offen, platziert, s, tiefe), 0.0);
    EXPECT_EQ(plan.size(), before.size());
    EXPECT_EQ(offen, (TCounts{5, 5}));
    // A column header of a generator's working plan stops the walk.
    plan = TwoStrips();
    plan.insert(plan.begin() + 4, El(15, -1, 10, 10, 0, 400));
    EXPECT_EQ(FinishPlanStrips(*k.T, plan, offen, platziert, s, tiefe), 0.0);
}

TEST_F(FinishFixture, TrimSettingIsRestoredEvenWhenTheGeneratorThrows)
{
    job.Dat.Besaumung = 3000;
    TPatternSettings s;
    TCounts offen{5, 5}, platziert{0, 0};
    int32_t tiefe = 7;
    int32_t seen = -1;
    k.Steps->Pattern = [&](TOptiThread& t, int32_t, int32_t, TCounts&, TGrafikListe&, TCounts&,
                           const TPatternSettings&, double&, int32_t&) -> double {
        seen = t.Job->Besaumung;
        throw KernelFault("generator");
    };
    TGrafikListe plan = TwoStrips();
    EXPECT_THROW(FinishPlanStrips(*k.T, plan, offen, platziert, s, tiefe), KernelFault);
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(job.Dat.Besaumung, 3000);
    plan = TwoStrips();
    EXPECT_THROW(RefillLeftovers(*k.T, plan, offen, platziert, s, tiefe, 1), KernelFault);
    EXPECT_EQ(job.Dat.Besaumung, 3000);
}

TEST_F(FinishFixture, RefillLeftoversModeOneAcceptsOnlyOneRow)
{
    // Area 1000 x 500 beside a part. Two rows of half length are rejected in
    // mode 1; one row of the area's length is taken (and in mode 7 both).
    const TGrafikListe start = {El(1, -1, 1000, 2000, 0, 0), El(1, -1, 1000, 2000, 0, 0),
                                El(2, 1, 1000, 1500, 0, 0), El(3, -1, 1000, 500, 1500, 0)};
    for (int32_t modus : {1, 7})
        for (bool zweiReihen : {true, false}) {
            SCOPED_TRACE(std::to_string(modus) + (zweiReihen ? " two rows" : " one row"));
            job.Dat.Modus = modus;
            k.Steps->Pattern = [&](TOptiThread&, int32_t l, int32_t b, TCounts& o, TGrafikListe& p, TCounts& pl,
                                   const TPatternSettings& s, double& v, int32_t& d) {
                EXPECT_EQ(s.Optionen, TOptionString("11111110"));
                v = 0.0;
                d = 3;
                if (zweiReihen)
                    p = {El(1, -1, l, b, 0, 0), El(1, -1, 500, b, 0, 0), El(2, 0, 500, 500, 0, 0),
                         El(1, -1, 500, b, 0, 500), El(2, 0, 500, 500, 0, 500)};
                else
                    p = {El(1, -1, l, b, 0, 0), El(1, -1, l, b, 0, 0), El(2, 0, 1000, 500, 0, 0)};
                const int n = zweiReihen ? 2 : 1;
                o[0] -= n;
                pl[0] += n;
                return 0.001 * n;
            };
            TGrafikListe plan = start;
            TCounts offen{5, 5}, platziert{0, 0};
            TPatternSettings s;
            s.FullFlag = false;
            int32_t tiefe = 7;
            EXPECT_EQ(RefillLeftovers(*k.T, plan, offen, platziert, s, tiefe, 1), 0.0);
            const bool taken = !(modus == 1 && zweiReihen);
            const int n = taken ? (zweiReihen ? 2 : 1) : 0;
            EXPECT_EQ(offen[0], 5 - n);
            EXPECT_EQ(platziert[0], n);
            EXPECT_EQ(PieceCount(plan)[0], n);
            EXPECT_EQ(tiefe, (taken && modus > 1) ? 2 : 7);
            EXPECT_EQ(RawPlanFaults(plan), "");
            if (taken) {
                for (const TGrafikElement& e : plan) {
                    EXPECT_FALSE(e.Art == ART_REST_X && e.X == 1500) << "the filled area stays";
                }
            }
        }
    // High index -1: nothing at all.
    TGrafikListe plan = start;
    TCounts offen, platziert;
    int32_t tiefe = 7;
    EXPECT_EQ(RefillLeftovers(*k.T, plan, offen, platziert, TPatternSettings{}, tiefe, -1), 0.0);
    EXPECT_EQ(plan.size(), start.size());
}
