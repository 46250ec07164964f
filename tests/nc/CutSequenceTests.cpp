#include "nc/CutSequence.h"

#include "NcFixtures.h"

#include <vector>

using namespace velto;
using nctest::board;
using nctest::elem;

namespace {

NcElem piece(int32_t art, int32_t x, int32_t breite, int32_t y, int32_t lange, int32_t index = -1)
{
    NcElem e;
    e.Art = art;
    e.Index = index;
    e.X = x;
    e.Breite = breite;
    e.Y = y;
    e.Lange = lange;
    return e;
}

struct Gen {
    TONCGlobal st;
    TOrdDat order;
    TMatDat material;
    TOptiDat job = nctest::standardJob(40);
    NcSettings settings;
    TOptiPlatte boardEntry{};

    Gen()
    {
        boardEntry.Typ = 1;
        boardEntry.Lange = 28000;
        boardEntry.Breite = 20700;
    }
    std::vector<TOSchnittliste> run(const std::vector<TGrafikElement>& plan)
    {
        BuildCutList(st, boardEntry, plan.data(), static_cast<int32_t>(plan.size()), material, order, job, settings);
        return {st.Schnittliste.begin(), st.Schnittliste.begin() + (st.LetzterIndex + 1)};
    }
    NcCutEnv env() { return NcCutEnv{st, job, material, order, settings, false}; }
};

} // namespace

TEST(CutSequence, MainCutSplitsThePlanIntoSections)
{
    // A strip, a main cut at 5040 leaving a 1000 offcut, a second strip and
    // the final offcut (unturned: 20740 along, 28040 across).
    Gen g;
    const auto cuts = g.run({board(1, 20740, 28040, false, 0.0), elem(1, -1, 5040, 28040, 0, 0),
                             elem(2, 0, 5040, 28040, 0, 0), elem(5, -1, 1000, 28040, 0, 5040),
                             elem(1, -1, 5040, 28040, 0, 6040), elem(2, 1, 5040, 28040, 0, 6040),
                             elem(12, -1, 9660, 28040, 0, 11080)});
    struct Expected {
        int32_t art, value, y1, y2;
        uint8_t finished;
    } expected[] = {
        {3, 5000, 5040, 20740, 0}, // separating cut
        {5, 5000, 0, 5040, 1},     // the first section's strip at the origin
        {1, 6000, 11080, 20740, 0}, // second section: measured from 5040
        {4, 5000, 6040, 11080, 1},
        {8, 960, 5040, 6040, 0},   // the main cut's offcut, waste at the origin
    };
    ASSERT_EQ(cuts.size(), std::size(expected));
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        EXPECT_EQ(cuts[i].Art, expected[i].art) << i;
        EXPECT_EQ(cuts[i].Wert, expected[i].value) << i;
        EXPECT_EQ(cuts[i].Y1, expected[i].y1) << i;
        EXPECT_EQ(cuts[i].Y2, expected[i].y2) << i;
        EXPECT_EQ(cuts[i].Fertig, expected[i].finished) << i;
        EXPECT_EQ(cuts[i].X1, 0);
        EXPECT_EQ(cuts[i].X2, 28040);
        EXPECT_EQ(cuts[i].Richtung, 0);
    }
}

TEST(CutSequence, FirstStripFirstDecidesTheOrderOfTheCrossCuts)
{
    // Two strips of two parts each; the 6040 strip is ordered first.
    const std::vector<TGrafikElement> plan{
        board(1, 20740, 28040, false, 0.0),  elem(1, -1, 5040, 28040, 0, 0),
        elem(2, 0, 5040, 10040, 0, 0),       elem(2, 0, 5040, 10040, 10040, 0),
        elem(1, -1, 6040, 28040, 0, 5040),   elem(2, 1, 6040, 8040, 0, 5040),
        elem(2, 1, 6040, 8040, 8040, 5040),  elem(12, -1, 9660, 28040, 0, 11080)};
    for (bool first : {false, true}) {
        Gen g;
        g.settings.ErsterStreifenzuerst = first;
        const auto cuts = g.run(plan);
        int32_t firstCross = 0;
        for (const TOSchnittliste& c : cuts)
            if (c.Ebene == 2 && (c.Art == 4 || c.Art == 5)) {
                firstCross = c.Wert;
                break;
            }
        EXPECT_EQ(firstCross, first ? 10000 : 8000) << first;
        // Level 0: the two strips are not finished and go one level down.
        int unfinished = 0;
        for (const TOSchnittliste& c : cuts)
            if (c.Richtung == 0 && (c.Art == 4 || c.Art == 5) && !c.Fertig) {
                EXPECT_EQ(c.Ebene, 1);
                ++unfinished;
            }
        EXPECT_EQ(unfinished, 2);
    }
}

TEST(CutSequence, RegroupSplitsAWasteAreaAtTheStripBoundary)
{
    Gen g;
    NcCutEnv env = g.env();
    NcElemList list{piece(2, 0, 100, 0, 50, 0), piece(3, 50, 100, 50, 50), piece(2, 100, 100, 0, 50, 1)};
    EXPECT_EQ(RegroupStrips(env, list, NcAxis::X, 100), 2);
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[0].Art, 1);
    EXPECT_EQ(list[0].Breite, 100);
    EXPECT_EQ(list[2].Art, 3);
    EXPECT_EQ(list[2].X, 50);
    EXPECT_EQ(list[2].Breite, 50); // cut at the strip's end
    EXPECT_EQ(list[3].Art, 1);
    EXPECT_EQ(list[3].X, 100);
    EXPECT_EQ(list[5].Art, 3);
    EXPECT_EQ(list[5].X, 100);
    EXPECT_EQ(list[5].Breite, 50);
}

TEST(CutSequence, RegroupDropsStripsWithoutParts)
{
    Gen g;
    NcCutEnv env = g.env();
    NcElemList list{piece(2, 0, 100, 0, 50, 0), piece(4, 100, 80, 0, 50)};
    EXPECT_EQ(RegroupStrips(env, list, NcAxis::X, 50), 1);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].Art, 2);
}

TEST(CutSequence, FullWidthWasteAreasMoveToTheFarEndAsOne)
{
    NcElem h = piece(1, 0, 100, 0, 400);
    NcElemList list{h, piece(3, 0, 100, 0, 50), piece(3, 0, 100, 50, 50), piece(3, 0, 100, 100, 50),
                    piece(2, 0, 100, 150, 250, 0)};
    MergeWasteAreas(list, NcAxis::X);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].Art, 4);
    EXPECT_EQ(list[1].Y, 250);
    EXPECT_EQ(list[1].Lange, 150);
    EXPECT_EQ(list[2].Art, 2);
    EXPECT_EQ(list[2].Y, 0); // moved back by the three areas
}

TEST(CutSequence, StripsWithEqualSignaturesAreGroupedAndGapsClosed)
{
    NcElemList list{piece(1, 0, 100, 0, 200),   piece(2, 0, 100, 0, 60, 0),
                    piece(1, 100, 100, 0, 200), piece(2, 100, 100, 0, 40, 1),
                    piece(1, 200, 100, 0, 200), piece(2, 200, 100, 0, 60, 2)};
    std::vector<NcSigCut> a, c;
    CutSignature(list, 0, NcAxis::X, a);
    CutSignature(list, 4, NcAxis::X, c);
    EXPECT_TRUE(SameSignature(a, c));
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[1].Pos, 60);

    GroupIdenticalStrips(list, NcAxis::X);
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[3].Index, 2);
    EXPECT_EQ(list[3].X, 100);
    EXPECT_EQ(list[5].Index, 1);
    EXPECT_EQ(list[5].X, 200);
}

TEST(CutSequence, RemnantTestAndNumbers)
{
    TOptiDat job = nctest::standardJob(40);
    NcElem big = piece(12, 0, 10040, 0, 5040);
    EXPECT_FALSE(IsUsableRemnant(big, job, false, 0)); // the system's minimums
    job.MinRestLange = 6000;
    job.MinRestBreite = 1000;
    job.MinRestFlache = 0.4;
    EXPECT_TRUE(IsUsableRemnant(big, job, false, 0));  // 1000 x 500 mm = 0.5 m2
    EXPECT_FALSE(IsUsableRemnant(big, job, true, 0));  // the axes swap: 500 < 600
    job.MinRestFlache = 0.6;
    EXPECT_FALSE(IsUsableRemnant(big, job, false, 0));

    TONCGlobal st;
    TMatDat mat;
    TRest r1;
    r1.Nr = 1;
    r1.Lange = Currency::fromDouble(1000.7);
    r1.Breite = Currency::fromInt(500);
    TRest r2;
    r2.Nr = 2;
    mat.Reste = {r1, r2};
    EXPECT_EQ(RemnantNumber(st, 5000, 10000, mat, false, -1), 1); // whole mm x 10
    EXPECT_EQ(RemnantNumber(st, 3000, 4000, mat, false, -1), 3);  // 1 and 2 are taken
    EXPECT_EQ(RemnantNumber(st, 4000, 3000, mat, true, -1), 3);   // turned: the same piece
    EXPECT_EQ(RemnantNumber(st, 3000, 5000, mat, false, -1), 4);
    EXPECT_EQ(st.NeueReste.size(), 2u);
}

TEST(CutSequence, ALayoutNoCutSeparatesEndsWithoutRunningAway)
{
    // Four parts around a centre (a pinwheel) in the corner of a strip.
    // The cuts that free the 3000 x 3000 square are made; inside it neither
    // direction has a cut that separates the parts, so the generator stops
    // after trying each direction once instead of repeating the square's
    // cuts level after level. No part counts as finished.
    Gen g;
    const auto cuts = g.run({board(1, 20740, 28040, false, 0.0), elem(1, -1, 3000, 28040, 0, 0),
                             elem(2, 0, 1000, 2000, 0, 0), elem(2, 1, 2000, 1000, 2000, 0),
                             elem(2, 2, 1000, 2000, 1000, 2000), elem(2, 3, 2000, 1000, 0, 1000),
                             elem(12, -1, 17740, 28040, 0, 3000)});
    struct Expected {
        int32_t art, level;
        uint8_t direction;
        int32_t x1, y1, x2, y2;
    } expected[] = {
        {1, 0, 0, 0, 3000, 28040, 20740}, // the offcut behind the strip
        {5, 1, 0, 0, 0, 28040, 3000},     // the strip
        {1, 2, 1, 3000, 0, 28040, 3000},  // the strip's offcut beside the square
        {5, 2, 1, 0, 0, 3000, 3000},      // the square
        {2, 3, 0, 0, 3000, 3000, 3000},   // across: the square's far end, nothing to cut off
        {5, 3, 0, 0, 0, 3000, 3000},      // and the square itself; along it again nothing divides
    };
    ASSERT_EQ(cuts.size(), std::size(expected));
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cuts[i].Art, expected[i].art);
        EXPECT_EQ(cuts[i].Wert, 2960);
        EXPECT_EQ(cuts[i].Ebene, expected[i].level);
        EXPECT_EQ(cuts[i].Richtung, expected[i].direction);
        EXPECT_EQ(cuts[i].X1, expected[i].x1);
        EXPECT_EQ(cuts[i].Y1, expected[i].y1);
        EXPECT_EQ(cuts[i].X2, expected[i].x2);
        EXPECT_EQ(cuts[i].Y2, expected[i].y2);
        EXPECT_EQ(cuts[i].Fertig, 0);
    }
}
