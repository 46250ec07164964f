// The exhaustive length combination, the block filler, the row fillers and
// the strip builders, driven directly on a prepared kernel object.
#include "kernel/Fillers.h"
#include "kernel/StripBuilders.h"
#include "tests/kernel/KernelFixture.h"

#include <random>

using namespace kalvitest;
using kalvi::RowFillers;
using kalvi::TArbEintrag;
using kalvi::TArbListe;
using kalvi::TCounts;
using kalvi::TGrafikListe;
using kalvi::TLngOptiEintrag;
using kalvi::TLngOptiListeArray;

namespace {

// Numbers the entries in list order and starts both Anzahl and Versuch at the count available.
TLngOptiListeArray Lng(std::initializer_list<std::pair<int32_t, int32_t>> lengthAndCount)
{
    TLngOptiListeArray l;
    int32_t nr = 0;
    for (auto [len, n] : lengthAndCount) {
        TLngOptiEintrag e;
        e.Nr = nr++;
        e.Lange = len;
        e.Anzahl = n;
        e.Versuch = n;
        l.push_back(e);
    }
    return l;
}

// The count the search chose for each entry, in list order.
std::vector<int32_t> BestCounts(const TLngOptiListeArray& l)
{
    std::vector<int32_t> r;
    for (const auto& e : l)
        r.push_back(e.Best);
    return r;
}

} // namespace

TEST(KalviLengthCombination, CasesOfTheRule)
{
    struct Case {
        TLngOptiListeArray list;
        int32_t length;
        std::vector<int32_t> best;
        int32_t rest;
    };
    // 1000 with 300s: 3 × 300 = 900 leaves 100; with 400 and 300s, 400 + 2 × 300 = 1000 leaves 0;
    // 500 × 2 and 250 × 4 both reach 1000 exactly, and the one found first is kept.
    const Case cases[] = {
        {Lng({{300, 5}}), 1000, {3}, 100},
        {Lng({{400, 1}, {300, 5}}), 1000, {1, 2}, 0},
        {Lng({{500, 2}, {250, 4}}), 1000, {2, 0}, 0},     // the larger count of entry 0 is found first
        {Lng({{600, 3}, {700, 1}}), 500, {0, 0}, 500},    // nothing fits: counts untouched, rest unchanged
        {Lng({{300, 0}, {200, 5}}), 700, {0, 3}, 100},    // none available: taken 0 times
    };
    for (Case c : cases) {
        // Each case runs through both the plain enumeration and the fast search, which must agree.
        for (bool fast : {false, true}) {
            TLngOptiListeArray l = c.list;
            // Last is the index of the final entry; best starts at the full length and is the rest
            // to beat, so if nothing fits it stays at the length.
            int32_t last = static_cast<int32_t>(l.size()) - 1, best = c.length;
            if (fast)
                kalvi::LengthCombination(0, c.length, last, best, l);
            else
                kalvi::LengthCombinationPlain(0, c.length, last, best, l);
            EXPECT_EQ(BestCounts(l), c.best) << "length " << c.length << (fast ? " fast" : " plain");
            EXPECT_EQ(best, c.rest);
        }
    }
}

// The fast search must give exactly the plain enumeration's counts, rest and
// trial counts, also with ties, a value on entry below the length, counts of
// 0 and lengths beyond the bit sets (the bounded enumeration).
TEST(KalviLengthCombination, FastSearchEqualsPlainEnumeration)
{
    // A fixed seed, so any failing round can be reproduced by its number.
    std::mt19937 rng(20240611);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 3000; ++round) {
        const int n = pick(1, 6);
        // Every tenth round uses lengths of about a million and totals of 20 to 60 million, beyond
        // the range of the bit sets.
        const bool huge = round % 10 == 0;
        TLngOptiListeArray l;
        for (int i = 0; i < n; ++i) {
            TLngOptiEintrag e;
            e.Nr = i;
            // Every third round takes lengths from 300, 400, 500 and 600 only, which forces ties
            // between combinations.
            e.Lange = huge ? pick(1, 4) * 1000003 : (round % 3 == 0 ? 300 + 100 * pick(0, 3) : pick(50, 900));
            e.Anzahl = pick(0, huge ? 6 : 12);
            e.Versuch = e.Anzahl;
            l.push_back(e);
        }
        const int32_t length = huge ? pick(20000000, 60000000) : pick(0, 6000);
        // Every fourth round starts with a rest to beat below the length, so the search must beat
        // a value it did not find itself.
        const int32_t entry = (round % 4 == 0) ? pick(0, length) : length;
        TLngOptiListeArray a = l, b = l;
        int32_t lastA = n - 1, lastB = n - 1, bestA = entry, bestB = entry;
        kalvi::LengthCombinationPlain(0, length, lastA, bestA, a);
        kalvi::LengthCombination(0, length, lastB, bestB, b);
        ASSERT_EQ(bestA, bestB) << "round " << round;
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(a[i].Best, b[i].Best) << "round " << round << " entry " << i;
            // Versuch is compared as well, so the fast search must also leave the same trial
            // counts as the plain one.
            ASSERT_EQ(a[i].Versuch, b[i].Versuch) << "round " << round << " entry " << i;
        }
    }
}

// Narrow pieces of one length: about 10^9 steps for the plain walk. The fast
// search finds the greedy-first combination at once.
TEST(KalviLengthCombination, ManyNarrowEqualPiecesAreFast)
{
    TLngOptiListeArray l;
    for (int i = 0; i < 50; ++i) {
        TLngOptiEintrag e;
        e.Nr = i;
        e.Lange = 344;
        e.Anzahl = 100;
        e.Versuch = 100;
        l.push_back(e);
    }
    int32_t last = 49, best = 28000;
    kalvi::LengthCombination(0, 28000, last, best, l);
    // 28000 = 81 × 344 + 136, so the rest is 136 with all 81 pieces on entry 0, which has 100
    // available.
    EXPECT_EQ(best, 28000 % 344);
    EXPECT_EQ(l[0].Best, 28000 / 344);
    for (int i = 1; i < 50; ++i)
        EXPECT_EQ(l[i].Best, 0);
}

struct RowFillerFixture : ::testing::Test {
    Kernel k;
    TestJob job;
    void SetUp() override
    {
        job.AddBoard(28000, 20700);
        job.AddPart(1000, 1000, 1);
        k.Prepare(job);
        // MaxGruppe 0 bounds the group levels the fillers go through, so a candidate of group 5
        // lies above all of them.
        k.T->MaxGruppe = 0;
    }
};

// The two worked examples of the block filler's first level.
TEST_F(RowFillerFixture, BlockGridFollowsBlockFactorAndOpenCount)
{
    struct Case {
        int32_t blockfaktor, open;
        int32_t pieces, columns, aboveBreite, restBreite;
    };
    // With block factor 1 and 20 open, the 300 × 400 pieces fit three deep in the 1000 length; 20
    // / 3 gives 6 full columns, so 18 pieces and 3000 − 6 × 400 = 600 of width left.
    for (Case c : {Case{1, 20, 18, 6, 2400, 600}, Case{2, 12, 3, 1, 400, 2600}}) {
        k.T->Blockfaktor = c.blockfaktor;
        TArbListe kand{Entry(0, 300, 400)};
        TCounts cnt{c.open};
        TGrafikListe l{kalvi::Element(ART_REST_X, 1000, 3000, 0, 0)};
        int32_t count = 0, reserve = 3;
        const double w = RowFillers::FillBlock(*k.T, cnt, 0, reserve, 3, count, l, 0, kand);
        EXPECT_DOUBLE_EQ(w, c.pieces);
        EXPECT_EQ(cnt[0], c.open - c.pieces);
        // Count covers the placed pieces plus the leftover strip above them.
        ASSERT_EQ(count, c.pieces + 1);
        int32_t maxX = 0;
        for (int32_t i = 1; i <= c.pieces; ++i) {
            EXPECT_EQ(l[i].Art, ART_TEIL);
            EXPECT_EQ(l[i].Lange, 300);
            EXPECT_EQ(l[i].Breite, 400);
            maxX = std::max(maxX, l[i].X);
        }
        EXPECT_EQ(maxX, (c.columns - 1) * 400);
        const TGrafikElement& above = l[c.pieces + 1];
        EXPECT_EQ(above.Art, ART_REST_Y);
        // Above the three rows, 1000 − 900 = 100 of length stays across the columns' width.
        EXPECT_EQ(above.Y, 900);
        EXPECT_EQ(above.Lange, 100);
        EXPECT_EQ(above.Breite, c.aboveBreite);
        EXPECT_EQ(above.Gedreht, 1);   // nothing fits 100 long
        EXPECT_EQ(l[0].Art, ART_REST_X);
        EXPECT_EQ(l[0].Breite, c.restBreite);
        // The area element narrows to the width right of the block and moves to its edge.
        EXPECT_EQ(l[0].X, 3000 - c.restBreite);
        // The block uses one unit of the reserve.
        EXPECT_EQ(reserve, 2);
    }
}

TEST_F(RowFillerFixture, BlockFillerEdgeCases)
{
    k.T->Blockfaktor = 1;
    {   // a part exactly as long as the area: a single piece, A narrows
        TArbListe kand{Entry(0, 1000, 400)};
        TCounts cnt{5};
        TGrafikListe l{kalvi::Element(ART_REST_X, 1000, 3000, 0, 0)};
        int32_t count = 0, reserve = 3;
        RowFillers::FillBlock(*k.T, cnt, 0, reserve, 3, count, l, 0, kand);
        EXPECT_EQ(cnt[0], 4);
        // The single piece takes 400 of width, so the area keeps 3000 − 400 = 2600 from X 400.
        EXPECT_EQ(l[0].Breite, 2600);
        EXPECT_EQ(l[0].X, 400);
    }
    {   // nothing fits: the area is closed and the result is 0
        TArbListe kand{Entry(0, 2000, 400)};
        TCounts cnt{5};
        TGrafikListe l{kalvi::Element(ART_REST_X, 1000, 3000, 0, 0)};
        int32_t count = 0, reserve = 3;
        EXPECT_EQ(RowFillers::FillBlock(*k.T, cnt, 0, reserve, 3, count, l, 0, kand), 0.0);
        // Gedreht 1 marks the area as closed.
        EXPECT_EQ(l[0].Gedreht, 1);
        EXPECT_EQ(count, 0);
    }
    {   // the only fitting part belongs to a group above every level (a
        // filler part keeps its group): the call ends with nothing placed
        TArbListe kand{Entry(0, 300, 400, 0, 5)};
        TCounts cnt{5};
        TGrafikListe l{kalvi::Element(ART_REST_X, 1000, 3000, 0, 0)};
        int32_t count = 0, reserve = 3;
        EXPECT_EQ(RowFillers::FillBlock(*k.T, cnt, 0, reserve, 3, count, l, 0, kand), 0.0);
        EXPECT_EQ(l[0].Gedreht, 1);
        // Only candidates of a group level are tried, so the piece of group 5 is not placed and
        // its count stays at 5.
        EXPECT_EQ(cnt[0], 5);
    }
}

TEST_F(RowFillerFixture, RowRestByLengthCombinationBeforeGreedyPass)
{
    TArbListe kand{Entry(0, 500, 300, 0, 0, 1.0), Entry(1, 500, 200, 0, 0, 0.5)};
    TCounts cnt{1, 5};
    TGrafikListe l{kalvi::Element(ART_REST_X, 500, 700, 0, 0)};
    int32_t count = 0;
    // The widths 300 + 200 + 200 fill the 700 exactly at weights 1.0 + 0.5 + 0.5 = 2.0, before a
    // greedy pass would try them.
    const double w = RowFillers::ByLengthCombination(*k.T, 0, 0, 0, cnt, kand, count, l);
    EXPECT_DOUBLE_EQ(w, 2.0);
    EXPECT_EQ(cnt, (TCounts{0, 3}));
    // The area's width is fully used.
    EXPECT_EQ(l[0].Breite, 0);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(l[1].Breite, 300);
    EXPECT_EQ(l[2].X, 300);
    // Pieces follow each other across the width: the 300 at X 0, then the 200s at 300 and 500.
    EXPECT_EQ(l[3].X, 500);
}

TEST_F(RowFillerFixture, RowStartPartAsWideAsTheRectangle)
{
    // With the candidate lists emptied, only the given list can supply pieces.
    k.T->Kand1 = k.T->KandD1 = k.T->Kand2 = k.T->KandD2 = TArbListe{};
    TArbListe kand{Entry(0, 600, 20000)};
    TCounts cnt{3};
    TGrafikElement r = kalvi::Element(ART_STREIFEN, 5000, 20000, 0, 0);
    r.Gedreht = 1;
    TGrafikListe l{r};
    int32_t reserve = 0;
    const double w = RowFillers::FillRowBest(*k.T, 0, cnt, true, 0, true, reserve, l, kand);
    EXPECT_DOUBLE_EQ(w, 1.0);
    // Header, the part and the closed leftover of zero width.
    ASSERT_EQ(l.size(), 3u);
    // The row, first 5000 long, shrinks to the part's length of 600.
    EXPECT_EQ(l[0].Lange, 600);
    EXPECT_EQ(l[2].Art, ART_REST_X);
    EXPECT_EQ(l[2].Breite, 0);
    EXPECT_EQ(l[2].Gedreht, 1);
    // Reserve ends at the job's Modus: the budget is set from it, and the call returns before any
    // of it is spent.
    EXPECT_EQ(reserve, job.Dat.Modus);   // returned before the budget was used
    EXPECT_EQ(cnt[0], 2);
}

TEST_F(RowFillerFixture, ExtendRowTakesPartsUpToTenMillimetresLonger)
{
    struct Case {
        int32_t mass1;
        int32_t rowLength;
    };
    // L + 100 lengthens the row; L + 101 is passed over; L itself ends the scan.
    for (Case c : {Case{1100, 1100}, Case{1101, 1000}, Case{1000, 1000}}) {
        // A row 1000 long holding a 1000 × 1000 part, and the 4000 wide leftover beside it at X
        // 1000.
        TGrafikElement h = kalvi::Element(ART_STREIFEN, 1000, 5000, 0, 0);
        TGrafikElement rem = kalvi::Element(ART_REST_X, 1000, 4000, 1000, 0);
        TGrafikListe l{h, kalvi::Element(ART_TEIL, 1000, 1000, 0, 0), rem};
        int32_t count = 2;
        TArbListe kand{Entry(0, c.mass1, 500)};
        TCounts cnt{2};
        RowFillers::ExtendRow(cnt, 0, 5000, count, l, 2, kand);
        EXPECT_EQ(l[0].Lange, c.rowLength) << c.mass1;
        // Header and leftover take the new row length together.
        EXPECT_EQ(l[2].Lange, c.rowLength);
        if (c.rowLength > 1000) {
            ASSERT_EQ(count, 3);
            EXPECT_EQ(l[3].Art, ART_REST_Y);
            // The lengthening leaves 100 of length above the first part, at Y 1000 across its 1000
            // width.
            EXPECT_EQ(l[3].Y, 1000);
            EXPECT_EQ(l[3].Lange, 100);
            EXPECT_EQ(l[3].Breite, 1000);
        } else {
            EXPECT_EQ(count, 2);
        }
    }
}

// The strip builders on a rectangle: nothing fits, an exact fill, trim cuts.
TEST_F(RowFillerFixture, StripBuildersNothingExactAndTrimCuts)
{
    // Every candidate list gets the same entries so each builder sees them whatever list it reads;
    // the U lists stay empty.
    auto setLists = [&](const TArbListe& l) {
        kalvi::TOptiThread& T = *k.T;
        T.Kand1 = T.KandD1 = T.Kand2 = T.KandD2 = T.KandG = T.KandDG = l;
        T.Kand1S = T.KandD1S = T.Kand2S = T.KandD2S = T.KandM = T.KandDM = l;
        T.KandU = T.KandUD = TArbListe{};
    };
    // Encodes each element as kind:Y+Lange to compare whole plans as one string.
    auto arts = [](const TGrafikListe& p) {
        std::string s;
        for (const TGrafikElement& e : p)
            s += std::to_string(e.Art) + ":" + std::to_string(e.Y) + "+" + std::to_string(e.Lange) + " ";
        return s;
    };
    {   // nothing fits: builder 2 leaves header and rest, builder 1 the header alone
        const TArbListe l{Entry(0, 2000, 500)};
        setLists(l);
        TCounts open{2}, placed{0};
        TGrafikListe plan{kalvi::Element(ART_STREIFEN, 1000, 1000, 0, 0)};
        // The outputs start at -1 so the checks show the builders wrote them.
        double cons = -1;
        int32_t res = -1, prio = -1;
        EXPECT_EQ(kalvi::BuildStripsGrouped(*k.T, 1000, 1000, open, plan, 0, placed, cons, true, res, 1000, false, 0, l,
                                            l, l, l, 0, true),
                  0.0);
        EXPECT_EQ(arts(plan), "1:0+1000 10:0+1000 ");
        EXPECT_EQ(open, TCounts{2});
        EXPECT_EQ(kalvi::BuildStripsSimple(*k.T, 1000, 1000, open, plan, 0, placed, cons, true, res, prio, 1000, false,
                                           0, 0),
                  0.0);
        EXPECT_EQ(arts(plan), "1:0+1000 ");
        EXPECT_EQ(cons, 0.0);
        EXPECT_EQ(prio, 0);
    }
    {   // two strips use the length exactly: no rest element
        const TArbListe l{Entry(0, 500, 1000)};
        setLists(l);
        TCounts open{2}, placed{0};
        TGrafikListe plan{kalvi::Element(ART_STREIFEN, 1000, 1000, 0, 0)};
        double cons = 0;
        int32_t res = 0;
        EXPECT_DOUBLE_EQ(kalvi::BuildStripsGrouped(*k.T, 1000, 1000, open, plan, 0, placed, cons, true, res, 1000, false,
                                                   0, l, l, l, l, 0, true),
                         2.0);
        // Each 500 strip is a kind-1 strip, the part and a kind-3 leftover of zero width, and
        // since the length is used exactly, no kind-10 rest follows.
        EXPECT_EQ(arts(plan), "1:0+1000 1:0+500 2:0+500 3:0+500 1:500+500 2:500+500 3:500+500 ");
        EXPECT_EQ(open, TCounts{0});
        EXPECT_EQ(placed, TCounts{2});
        // Two parts of 500 × 1000 give 2 × 500 × 1000 × 1e-8, the same as 1000 × 1e-8 × 1000.
        EXPECT_NEAR(cons, 1000 * 1e-8 * 1000, 1e-15);
    }
    {   // trim cuts after every strip while length remains
        k.T->Job->Besaumung = 1;
        k.T->Besaumzugabe = 4;
        const TArbListe l{Entry(0, 500, 1000)};
        setLists(l);
        TCounts open{2}, placed{0};
        TGrafikListe plan{kalvi::Element(ART_STREIFEN, 1100, 1000, 0, 0)};
        double cons = 0;
        int32_t res = 0;
        kalvi::BuildStripsGrouped(*k.T, 1100, 1000, open, plan, 0, placed, cons, true, res, 1100, false, 0, l, l, l, l,
                                  0, true);
        EXPECT_EQ(arts(plan),
                  "1:0+1100 1:0+504 2:0+500 3:0+500 6:500+4 1:504+504 2:504+500 3:504+500 6:1004+4 10:1008+92 ");
        k.T->Job->Besaumung = 0;
    }
}
