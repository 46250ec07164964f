// Refill of leftover areas: lending the final leftover to the strips, and
// joining strips whose empty areas line up across the board.
#include "kernel/Refill.h"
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

struct RefillFixture : ::testing::Test {
    Kernel k;
    TestJob job;
    void SetUp() override
    {
        job.AddBoard(28000, 20700);
        job.AddPart(700, 500, 5);
        job.AddPart(400, 1500, 5);
        k.Prepare(job);
        job.Dat.Modus = 7;
    }
};

} // namespace

TEST_F(RefillFixture, BorrowingKeepsOnlyTheLengthTheFillUses)
{
    // Strips A (400: part 1500 wide, end area 500) and B (400: part 2000);
    // leftover 400. A part 700 x 500 fits A's end area only with the loan:
    // A grows by 300, B moves down by 300, the leftover shrinks to 100.
    const TGrafikListe start = {El(1, -1, 1200, 2000, 0, 0), El(1, -1, 400, 2000, 0, 0),  El(2, 1, 400, 1500, 0, 0),
                                El(3, -1, 400, 500, 1500, 0), El(1, -1, 400, 2000, 0, 400), El(2, 1, 400, 2000, 0, 400),
                                El(10, -1, 400, 2000, 0, 800)};
    k.Steps->Pattern = [](TOptiThread&, int32_t l, int32_t b, TCounts& o, TGrafikListe& p, TCounts& pl,
                          const TPatternSettings&, double& v, int32_t& d) {
        v = 0.0;
        d = 4;
        if (l < 700 || b < 500)
            return 0.0;
        p = {El(1, -1, l, b, 0, 0), El(1, -1, 700, b, 0, 0), El(2, 0, 700, 500, 0, 0)};
        if (l > 700)
            p.push_back(El(10, -1, l - 700, b, 0, 700));
        --o[0];
        ++pl[0];
        return 0.0035;
    };
    TGrafikListe plan = start;
    TCounts offen{5, 5}, platziert{0, 0};
    double verbrauch = 0.0;
    int32_t tiefe = 9;
    TPatternSettings s;
    const double v = RefillAreas(*k.T, 2000, offen, plan, platziert, s, verbrauch, tiefe);
    EXPECT_EQ(R7(v), R7(0.0035L));
    EXPECT_EQ(offen, (TCounts{4, 5}));
    EXPECT_EQ(platziert, (TCounts{1, 0}));
    EXPECT_EQ(tiefe, 3);
    EXPECT_EQ(R7(verbrauch), R7(Area(300, 2000)));
    const TGrafikListe want = {El(1, -1, 1200, 2000, 0, 0), El(1, -1, 700, 2000, 0, 0),  El(2, 1, 400, 1500, 0, 0),
                               El(4, -1, 300, 1500, 0, 400), El(2, 0, 700, 500, 1500, 0), El(1, -1, 400, 2000, 0, 700),
                               El(2, 1, 400, 2000, 0, 700),  El(10, -1, 100, 2000, 0, 1100)};
    ASSERT_EQ(plan.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(plan[i].Art, want[i].Art);
        EXPECT_EQ(plan[i].Lange, want[i].Lange);
        EXPECT_EQ(plan[i].Breite, want[i].Breite);
        EXPECT_EQ(plan[i].X, want[i].X);
        EXPECT_EQ(plan[i].Y, want[i].Y);
    }
    EXPECT_EQ(RawPlanFaults(plan), "");

    // No fill: the plan comes back as it went in. Mode 1 or trimming: nothing.
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        k.Steps->Pattern = [](TOptiThread&, int32_t, int32_t, TCounts&, TGrafikListe&, TCounts&,
                              const TPatternSettings&, double&, int32_t&) { return 0.0; };
        job.Dat.Modus = variant == 1 ? 1 : 7;
        job.Dat.Besaumung = variant == 2 ? 500 : 0;
        plan = start;
        verbrauch = 0.0;
        EXPECT_EQ(RefillAreas(*k.T, 2000, offen, plan, platziert, s, verbrauch, tiefe), 0.0);
        ASSERT_EQ(plan.size(), start.size());
        for (size_t i = 0; i < start.size(); ++i) {
            EXPECT_EQ(plan[i].Lange, start[i].Lange) << i;
            EXPECT_EQ(plan[i].Y, start[i].Y) << i;
        }
        EXPECT_EQ(verbrauch, 0.0);
        EXPECT_EQ(job.Dat.Besaumung, variant == 2 ? 500 : 0);
    }
}

TEST_F(RefillFixture, StripsWithAlignedAreasAreJoined)
{
    // Strips A and D have a full-length area at X 1500, 500 wide; C between
    // them has none. [A, C, D] becomes [A+D, C].
    const TGrafikListe start = {El(1, -1, 1200, 2000, 0, 0),   El(1, -1, 400, 2000, 0, 0),   El(2, 1, 400, 1500, 0, 0),
                                El(3, -1, 400, 500, 1500, 0),  El(1, -1, 400, 2000, 0, 400), El(2, 1, 400, 2000, 0, 400),
                                El(1, -1, 400, 2000, 0, 800),  El(2, 1, 400, 1500, 0, 800),
                                El(3, -1, 400, 500, 1500, 800)};
    job.Dat.MinRestLange = 100;
    job.Dat.MinRestBreite = 100;
    job.Dat.MinRestFlache = 0.0;
    for (int nachfull : {0, 1}) {
        SCOPED_TRACE(nachfull);
        job.Dat.NachfullOption = static_cast<uint8_t>(nachfull);
        k.Steps->Pattern = [](TOptiThread&, int32_t, int32_t, TCounts&, TGrafikListe&, TCounts&,
                              const TPatternSettings&, double&, int32_t&) { return 0.0; };
        TGrafikListe plan = start;
        TCounts offen{5, 5}, platziert{0, 0};
        EXPECT_EQ(RefillBoardPlan(*k.T, offen, plan, platziert, 0, false, 1, 1), 0.0);
        int strips = 0;
        for (size_t i = 1; i < plan.size(); ++i)
            strips += plan[i].Art == ART_STREIFEN;
        // Both areas are usable offcuts on their own: option 0 keeps the strips apart.
        EXPECT_EQ(strips, nachfull ? 2 : 3);
        EXPECT_EQ(PieceCount(plan)[1], 3);
        EXPECT_EQ(RawPlanFaults(plan), "");
    }
    // A fill of the turned combined area (800 long, 500 wide as seen by the
    // generator: length 500, width 800) is turned back into place.
    k.Steps->Pattern = [](TOptiThread&, int32_t l, int32_t b, TCounts& o, TGrafikListe& p, TCounts& pl,
                          const TPatternSettings& s, double&, int32_t&) {
        EXPECT_TRUE(s.Getauscht);
        EXPECT_EQ(l, 500);
        EXPECT_EQ(b, 800);
        p = {El(1, -1, l, b, 0, 0), El(1, -1, 500, b, 0, 0), El(2, 0, 500, 700, 0, 0), El(3, -1, 500, 100, 700, 0)};
        --o[0];
        ++pl[0];
        return 0.0035;
    };
    TGrafikListe plan = start;
    TCounts offen{5, 5}, platziert{0, 0};
    EXPECT_EQ(R7(RefillBoardPlan(*k.T, offen, plan, platziert, 0, false, 1, 1)), R7(0.0035L));
    EXPECT_EQ(offen, (TCounts{4, 5}));
    EXPECT_EQ(platziert, (TCounts{1, 0}));
    EXPECT_EQ(PieceCount(plan)[0], 1);
    EXPECT_EQ(PieceCount(plan)[1], 3);
    EXPECT_EQ(RawPlanFaults(plan), "");
    bool found = false;
    for (const TGrafikElement& e : plan)
        if (e.Art == ART_TEIL && e.Index == 0) {
            found = true;
            EXPECT_EQ(e.X, 1500);
            EXPECT_EQ(e.Y, 0);
            EXPECT_EQ(e.Lange, 700);
            EXPECT_EQ(e.Breite, 500);
        }
    EXPECT_TRUE(found);
}
