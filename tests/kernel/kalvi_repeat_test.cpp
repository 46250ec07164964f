// Repetition count of a recorded plan: stages, booking, merged entries.
#include "kernel/RepeatCount.h"
#include "tests/kernel/KernelFixture.h"

using namespace kalvi;
using namespace kalvitest;

namespace {

// Builds a zero-initialised part with only the counts that the table varies; minder and mehr
// default to 0, so most rows give just Zahlindex, Stuckzahl and Verbraucht.
TOptiTeil Teil(int32_t zahlindex, int32_t stuck, int32_t verbraucht, int32_t minder = 0, int32_t mehr = 0)
{
    TOptiTeil t{};
    t.Zahlindex = zahlindex;
    t.Stuckzahl = stuck;
    t.Verbraucht = verbraucht;
    t.Mindermenge = minder;
    t.Mehrmenge = mehr;
    return t;
}

// Element 0 is a 1000 x 1000 strip header, and the test reads the result stage back from it; each
// (Art, Index) pair then adds one 100 x 100 element at the origin.
TGrafikListe PlanWith(std::vector<std::pair<int32_t, int32_t>> elements)   // (Art, Index)
{
    TGrafikListe p{Element(ART_STREIFEN, 1000, 1000, 0, 0)};
    for (auto [art, index] : elements) {
        TGrafikElement e = Element(art, 100, 100, 0, 0);
        e.Index = index;
        p.push_back(e);
    }
    return p;
}

// Requested is the repetition count asked for, Result the count expected back, and Stufe the stage
// expected in the header. The two Verbraucht vectors hold the expected counts per entry after the
// call; an empty vector skips that check.
struct RepeatCase {
    const char* Name;
    std::vector<TOptiTeil> Teile;
    std::vector<TOptiTeil> Fuller;
    std::vector<std::pair<int32_t, int32_t>> Plan;
    int32_t Requested;
    int32_t Result;
    int32_t Stufe;
    std::vector<int32_t> TeileVerbraucht;   // after the call
    std::vector<int32_t> FullerVerbraucht;
};

} // namespace

TEST(RepeatCount, Table)
{
    // In "twice in plan", 4 of 10 are used and each plan cuts the part twice, so 3 repetitions use
    // the last 6 and Verbraucht reaches 10. In "merged entries", entry 0 is full, so its partner
    // sharing Zahlindex 0 takes all 4.
    const std::vector<RepeatCase> cases = {
        {"no parts", {Teil(0, 10, 0)}, {}, {{ART_STREIFEN, -1}}, 7, 7, 0, {0}, {}},
        {"twice in plan", {Teil(0, 10, 4)}, {}, {{ART_TEIL, 0}, {ART_TEIL, 0}}, 5, 3, 0, {10}, {}},
        {"full, no extra", {Teil(0, 10, 10)}, {}, {{ART_TEIL, 0}}, 5, 0, 2, {10}, {}},
        {"full, one extra", {Teil(0, 10, 10, 0, 1)}, {}, {{ART_TEIL, 0}}, 5, 1, 2, {11}, {}},
        {"optional pieces", {Teil(0, 10, 8, 2)}, {}, {{ART_TEIL, 0}}, 3, 1, 1, {9}, {}},
        {"merged entries", {Teil(0, 3, 3), Teil(0, 5, 0)}, {}, {{ART_TEIL, 0}}, 4, 4, 0, {3, 4}, {}},
        {"filler limit", {}, {Teil(0, 3, 1), Teil(0, 2, 0)}, {{ART_FULLTEIL, 0}}, 5, 2, 0, {}, {3, 0}},
        {"index without entry", {Teil(0, 10, 0)}, {}, {{ART_TEIL, 5}}, 2, 0, 2, {0}, {}},
        {"already past limit", {Teil(0, 10, 12)}, {}, {{ART_TEIL, 0}}, 2, 0, 2, {12}, {}},
        {"request 0", {Teil(0, 10, 0)}, {}, {{ART_TEIL, 0}}, 0, 0, 0, {0}, {}},
        {"request negative", {Teil(0, 10, 0)}, {}, {{ART_TEIL, 0}}, -3, 0, 0, {0}, {}},
    };
    // One kernel serves every row, and each row replaces ArbTeile and ArbFullteile, so counts
    // booked by one row do not reach the next.
    Kernel k;
    for (const RepeatCase& c : cases) {
        SCOPED_TRACE(c.Name);
        k.T->ArbTeile = c.Teile;
        k.T->ArbFullteile = c.Fuller;
        TGrafikListe plan = PlanWith(c.Plan);
        // 99 matches no expected stage, so an unchanged header fails the check below.
        plan[0].Stufe = 99;
        EXPECT_EQ(RepeatCount(*k.T, c.Requested, plan), c.Result);
        EXPECT_EQ(plan[0].Stufe, c.Stufe);
        for (size_t i = 0; i < c.TeileVerbraucht.size(); ++i)
            EXPECT_EQ(k.T->ArbTeile[i].Verbraucht, c.TeileVerbraucht[i]) << i;
        for (size_t i = 0; i < c.FullerVerbraucht.size(); ++i)
            EXPECT_EQ(k.T->ArbFullteile[i].Verbraucht, c.FullerVerbraucht[i]) << i;
    }
}
