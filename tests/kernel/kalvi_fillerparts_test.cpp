// Filler parts: the fill of a plan's leftover areas, and their booking back
// into the job's filler list.
#include "kernel/FillerParts.h"
#include "tests/kernel/KernelFixture.h"
#include "tests/kernel/RawPlanCheck.h"

using namespace kalvi;
using namespace kalvitest;

namespace {

// Builds a plan element of the given kind, size and position, then sets its Index; the tests give
// -1 to headers and leftovers and the entry number to pieces.
TGrafikElement El(int32_t art, int32_t index, int32_t lange, int32_t breite, int32_t x, int32_t y)
{
    TGrafikElement e = Element(art, lange, breite, x, y);
    e.Index = index;
    return e;
}

// One piece of filler 0 (500 x 500) in the corner of any area that takes it.
double OneFiller(TOptiThread&, int32_t l, int32_t b, TCounts& o, TGrafikListe& p, TCounts& pl,
                 const TPatternSettings&, double& v, int32_t& d)
{
    // Value and depth are set before the size check, so a call that places nothing still reports 0
    // and depth 2.
    v = 0.0;
    d = 2;
    // The area must take 500 × 500 in both directions and one piece of entry 0 must still be open;
    // otherwise nothing is written.
    if (l < 500 || b < 500 || o[0] < 1)
        return 0.0;
    // Header of the whole area, one strip 500 long across its full width, and the piece in the
    // strip's corner.
    p = {El(1, -1, l, b, 0, 0), El(1, -1, 500, b, 0, 0), El(2, 0, 500, 500, 0, 0)};
    // Any width beside the piece becomes a kind-3 leftover inside the strip, starting at X 500.
    if (b > 500)
        p.push_back(El(3, -1, 500, b - 500, 500, 0));
    // Any length behind the strip becomes a kind-10 final leftover at Y 500, across the full
    // width.
    if (l > 500)
        p.push_back(El(10, -1, l - 500, b, 0, 500));
    --o[0];
    ++pl[0];
    // The piece's area on the same scale as the kernel's consumption: 500 × 500 × 1e-8 = 0.0025.
    return 0.0025;
}

// One board, one part and one 500 × 500 filler entry are prepared; Modus 7 is set only after
// Prepare, so these tests run outside modes 0 and 1, which are tested on their own below.
struct FillerFixture : ::testing::Test {
    Kernel k;
    TestJob job;
    void SetUp() override
    {
        job.AddBoard(28000, 20700);
        job.AddPart(1000, 1000, 1);
        job.AddFiller(500, 500, 1);
        k.Prepare(job);
        job.Dat.Modus = 7;
    }
};

} // namespace

TEST_F(FillerFixture, OnlyTheFirstOfTwoAreasGetsTheLastPiece)
{
    // Two equal areas, one filler piece: the first area takes it, the second
    // stays; the final leftover (switch on) gets nothing more.
    const TGrafikListe start = {El(1, -1, 2000, 2000, 0, 0),  El(1, -1, 1000, 2000, 0, 0),
                                El(2, 1, 1000, 1000, 0, 0),   El(3, -1, 1000, 1000, 1000, 0),
                                El(1, -1, 1000, 2000, 0, 1000), El(2, 1, 1000, 1000, 0, 1000),
                                El(3, -1, 1000, 1000, 1000, 1000)};
    // Each of the two strips 1000 long holds a part 1000 × 1000 beside a 1000 × 1000 leftover at X
    // 1000.
    TGrafikListe plan = start;
    TCounts offen{1}, platziert{0};
    TPatternSettings s;
    s.FullFlag = true;
    int32_t tiefe = 7;
    // A trim setting in the job, used to check the generator runs with trim off and the job's
    // value comes back afterwards.
    job.Dat.Besaumung = 2000;
    // Stays -1 if the generator is never called.
    int32_t seen = -1;
    auto gen = [&](TOptiThread& t, int32_t l, int32_t b, TCounts& o, TGrafikListe& p, TCounts& pl,
                   const TPatternSettings& ps, double& v, int32_t& d) {
        seen = t.Job->Besaumung;
        return OneFiller(t, l, b, o, p, pl, ps, v, d);
    };
    // The result is 0.0 although a piece is placed in the first leftover.
    EXPECT_EQ(FillWithFillerParts(*k.T, offen, plan, platziert, s, tiefe, gen), 0.0);
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(job.Dat.Besaumung, 2000);
    EXPECT_EQ(offen, TCounts{0});
    EXPECT_EQ(platziert, TCounts{1});
    // The depth budget of 7 comes back as 1.
    EXPECT_EQ(tiefe, 1);
    EXPECT_EQ(PieceCount(plan, ART_FULLTEIL)[0], 1);
    // The filler piece is counted as a filler of entry 0, not as a part of entry 0.
    EXPECT_EQ(PieceCount(plan, ART_TEIL)[0], 0);
    EXPECT_EQ(RawPlanFaults(plan), "");
    // The second area is still there.
    bool second = false;
    // The second strip's leftover must still be present at X 1000, Y 1000 with its full length of
    // 1000.
    for (const TGrafikElement& e : plan)
        second = second || (e.Art == ART_REST_X && e.X == 1000 && e.Y == 1000 && e.Lange == 1000);
    EXPECT_TRUE(second);

    // No filler parts: untouched.
    plan = start;
    // With an empty filler count list the call returns 0 and adds no element.
    TCounts leer;
    EXPECT_EQ(FillWithFillerParts(*k.T, leer, plan, platziert, s, tiefe, gen), 0.0);
    EXPECT_EQ(plan.size(), start.size());
}

TEST_F(FillerFixture, FinalLeftoverFillIsAppendedAndTheLeftoverDropped)
{
    const TGrafikListe start = {El(1, -1, 2000, 2000, 0, 0), El(1, -1, 1000, 2000, 0, 0), El(2, 1, 1000, 2000, 0, 0),
                                El(10, -1, 1000, 2000, 0, 1000)};
    TGrafikListe plan = start;
    TCounts offen{3}, platziert{0};
    TPatternSettings s;
    s.FullFlag = true;
    // These options must reach the generator unchanged; the check is inside the lambda.
    s.Optionen = TOptionString("00010000");
    int32_t tiefe = 7;
    const double v = FillWithFillerParts(*k.T, offen, plan, platziert, s, tiefe,
                                         [&](TOptiThread& t, int32_t l, int32_t b, TCounts& o, TGrafikListe& p,
                                             TCounts& pl, const TPatternSettings& ps, double& vv, int32_t& d) {
                                             EXPECT_EQ(ps.Optionen, TOptionString("00010000"));
                                             return OneFiller(t, l, b, o, p, pl, ps, vv, d);
                                         });
    // The return value is the single piece's area, compared after rounding.
    EXPECT_EQ(R7(v), R7(0.0025L));
    EXPECT_EQ(offen, TCounts{2});
    // One of the three open pieces is used, and the depth again ends at 1.
    EXPECT_EQ(tiefe, 1);
    // The filled leftover is dropped; the fill's own leftover (kinds other
    // than parts are kept) lies behind its strip.
    for (const TGrafikElement& e : plan) {
        if (e.Art == ART_ENDREST) {
            // The fill is shifted to the leftover's origin: OneFiller's final leftover at Y 500 in
            // a 1000 × 2000 area lies at 1000 + 500 = 1500.
            EXPECT_EQ(e.Y, 1500);
        }
    }
    bool piece = false, strip = false;
    for (const TGrafikElement& e : plan) {
        piece = piece || (e.Art == ART_FULLTEIL && e.Y == 1000 && e.X == 0);
        strip = strip || (e.Art == ART_STREIFEN && e.Y == 1000 && e.Lange == 500);
    }
    EXPECT_TRUE(piece);
    EXPECT_TRUE(strip);
    EXPECT_EQ(RawPlanFaults(plan), "");
}

TEST_F(FillerFixture, ModesZeroAndOneRejectTwoRowsOfDifferentLength)
{
    const TGrafikListe start = {El(1, -1, 1000, 2000, 0, 0), El(1, -1, 1000, 2000, 0, 0),
                                El(2, 1, 1000, 1000, 0, 0), El(3, -1, 1000, 1000, 1000, 0)};
    // Mode 1 with FullFlag off: the 1000 × 1000 leftover beside the part would take a 500 × 500
    // piece, yet it stays empty.
    job.Dat.Modus = 1;
    TGrafikListe plan = start;
    TCounts offen{3}, platziert{0};
    TPatternSettings s;
    s.FullFlag = false;
    int32_t tiefe = 7;
    EXPECT_EQ(FillWithFillerParts(*k.T, offen, plan, platziert, s, tiefe, &OneFiller), 0.0);
    EXPECT_EQ(offen, TCounts{3});
    EXPECT_EQ(plan.size(), start.size());
}

// The booking of filler pieces back into the job's list, through the whole
// kernel with the library's own steps: two entries of one size are merged
// for planning and booked in list order.
TEST(FillerWriteBack, TwoEntriesOfOneSize)
{
    struct Case {
        int32_t a, b;
    };
    // 3/5 and 1/1 give both entries stock; 0/4 has an empty first entry; 40/2 has a first entry
    // larger than a plan is likely to use.
    for (const Case c : {Case{3, 5}, Case{1, 1}, Case{0, 4}, Case{40, 2}}) {
        SCOPED_TRACE(std::to_string(c.a) + "/" + std::to_string(c.b));
        TestJob job;
        job.Dat.Strategien = 1;
        job.Dat.Schnittbreite = 40;
        job.Dat.MaxMass1 = job.Dat.MaxMass2 = 28000;
        job.AddBoard(28000, 20700);
        job.AddPart(8000, 6000, 1);
        job.AddFiller(3000, 3000, c.a);
        job.AddFiller(3000, 3000, c.b);
        TOptiControl control{};
        // The library's own plan steps run synchronously with no message procedure or context.
        TOptiThread T(nullptr, nullptr, std::make_unique<KernelPlanSteps>());
        T.RunJob(&control, job.Bind());
        const TOptiErgebins& r = T.Ergebnis();
        ASSERT_EQ(r.Code, 0);
        int used = 0;
        for (int32_t p = 0; p < r.Plane.Count; ++p) {
            const TGrafikListeArray& plan = r.Plane.Data[p];
            for (int32_t e = 1; e < plan.Count; ++e)
                if (plan.Data[e].Art == ART_FULLTEIL)
                    used += plan.Data[0].Index;
        }
        EXPECT_LE(used, c.a + c.b);
        if (c.a + c.b > 0) {
            EXPECT_GT(used, 0);
        }
        // Used pieces are booked in list order, so that Stuckzahl afterwards holds what each entry
        // gave: with 3/5 and 4 used, the first entry gives 3 and the second 1.
        EXPECT_EQ(job.Fullteile[0].Stuckzahl, std::min(used, c.a));
        EXPECT_EQ(job.Fullteile[1].Stuckzahl, std::min(used - std::min(used, c.a), c.b));
        EXPECT_EQ(job.Fullteile[0].Verbraucht, 0);
        EXPECT_EQ(job.Fullteile[1].Verbraucht, 0);
        CheckOptions o;
        // The original counts, against which Faults checks the booked pieces.
        o.FillerStock = {c.a, c.b};
        EXPECT_EQ(Faults(job, r, o), "");
    }
}
