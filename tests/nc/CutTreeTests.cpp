#include "nc/CutTree.h"

#include "NcFixtures.h"

#include <gtest/gtest.h>

using namespace velto;

namespace {

struct Layout {
    const char* name;
    int32_t width, length; // outer rectangle: width along x, length along y
    std::vector<TGrafikElement> members;
    bool erster;
    bool ok;
    std::vector<int32_t> kinds;
    int32_t cuts, passes, cutLength;
    std::vector<int32_t> levels;   // empty: not checked
    std::vector<int32_t> finished; // part references of finished entries, in list order
};

TGrafikElement part(int32_t index, int32_t x, int32_t y, int32_t w, int32_t l)
{
    return nctest::elem(ART_TEIL, index, l, w, x, y);
}

// Every case uses a kerf of 10 (1 mm); member extents include it. The
// expectations are worked out by hand from the traversal's rules: a strip
// reaching the far edge gives kind 2 (no cut), one at the origin kind 5 (no
// cut), kind 6 counts only across a gap, each counted cut adds the extent of
// the rectangle across the cut.
std::vector<Layout> Layouts()
{
    return {
        {"no members", 1000, 500, {}, false, true, {}, 0, 0, 0, {}, {}},
        // One row strip equal to the whole block: not cuttable from y.
        {"side by side along x, full length", 1010, 510, {part(1, 0, 0, 505, 510), part(2, 505, 0, 505, 510)},
         false, false, {}, 0, 0, 0, {}, {}},
        // The same turned: two touching row strips, one cut (kind 4).
        {"stacked along y", 510, 1010, {part(1, 0, 0, 510, 505), part(2, 0, 505, 510, 505)}, false, true,
         {2, 4, 6, 5}, 1, 0, 510, {0, 0, 0, 0}, {2, 1}},
        // A single member filling the block is the block: finished without
        // a cut (kinds 2 and 5).
        {"one member filling the block", 510, 310, {part(1, 0, 0, 510, 310)}, false, true, {2, 5}, 0, 0, 0,
         {0, 0}, {1}},
        {"one member, offcut behind it", 510, 610, {part(7, 0, 0, 510, 310)}, false, true, {1, 5}, 1, 0, 510,
         {0, 0}, {7}},
        // Members narrower than their strip: a column pass at level 2.
        {"two members in one strip", 1010, 610, {part(1, 0, 0, 505, 310), part(2, 505, 0, 505, 310)}, false, true,
         {1, 5, 2, 4, 6, 5}, 2, 1, 1010 + 310, {0, 0, 2, 2, 2, 2}, {2, 1}},
        // A gap between two strips makes the kind-6 cut count.
        {"gap between strips", 510, 1010, {part(1, 0, 0, 510, 300), part(2, 0, 600, 510, 300)}, false, true,
         {1, 4, 6, 5}, 3, 0, 1530, {0, 0, 0, 0}, {2, 1}},
        // Members overlapping in y join one strip; across x they chain over
        // the whole strip, so its column pass fails after the top level.
        {"chain inside a strip", 1010, 1010,
         {part(1, 0, 0, 600, 300), part(2, 500, 200, 510, 200), part(3, 0, 400, 1010, 610)}, false, false,
         {2, 4, 6, 5}, 1, 1, 1010, {0, 0, 0, 0}, {3}},
        // Four quarters: the strips are divided from the origin ...
        {"four quarters", 1010, 1010,
         {part(1, 0, 0, 505, 505), part(2, 505, 0, 505, 505), part(3, 0, 505, 505, 505),
          part(4, 505, 505, 505, 505)},
         false, true, {2, 4, 6, 5, 2, 4, 6, 5, 2, 4, 6, 5}, 3, 2, 2020, {0, 0, 0, 0, 2, 2, 2, 2, 2, 2, 2, 2},
         {2, 1, 4, 3}},
        // ... or, first strip first, from the far end.
        {"four quarters, far strip first", 1010, 1010,
         {part(1, 0, 0, 505, 505), part(2, 505, 0, 505, 505), part(3, 0, 505, 505, 505),
          part(4, 505, 505, 505, 505)},
         true, true, {2, 4, 6, 5, 2, 4, 6, 5, 2, 4, 6, 5}, 3, 2, 2020, {}, {4, 3, 2, 1}},
    };
}

} // namespace

TEST(CutTree, LayoutTable)
{
    for (const Layout& c : Layouts()) {
        SCOPED_TRACE(c.name);
        CutTreeList list;
        list.push_back(nctest::elem(ART_STREIFEN, -1, c.length, c.width, 0, 0));
        list.insert(list.end(), c.members.begin(), c.members.end());
        TONCGlobal nc;
        nc.LetzterIndex = 3; // a previous run's list is emptied
        TOptiDat job{};
        job.Schnittbreite = 10;
        int32_t len = -1, cuts = -1, passes = -1;
        EXPECT_EQ(TraverseCutTree(nc, job, list, len, cuts, passes, c.erster), c.ok);
        std::vector<int32_t> kinds, levels, finished;
        for (int32_t i = 0; i <= nc.LetzterIndex; ++i) {
            const TOSchnittliste& e = nc.Schnittliste[static_cast<std::size_t>(i)];
            kinds.push_back(e.Art);
            levels.push_back(e.Ebene);
            if (e.Fertig)
                finished.push_back(e.TeilRef);
            EXPECT_NE(e.Ebene, 1);
        }
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(cuts, c.cuts);
        EXPECT_EQ(passes, c.passes);
        EXPECT_EQ(len, c.cutLength);
        if (!c.levels.empty()) {
            EXPECT_EQ(levels, c.levels);
        }
        EXPECT_EQ(finished, c.finished);
    }
}

// Values, rectangles, directions and edge flags of the two-level case, and
// the regrouped list the caller gets back.
TEST(CutTree, EntriesOfAColumnPass)
{
    CutTreeList list{nctest::elem(ART_STREIFEN, -1, 610, 1010, 0, 0), part(2, 505, 0, 505, 310),
                     part(1, 0, 0, 505, 310)};
    TONCGlobal nc;
    TOptiDat job{};
    job.Schnittbreite = 10;
    int32_t len, cuts, passes;
    ASSERT_TRUE(TraverseCutTree(nc, job, list, len, cuts, passes, false));
    ASSERT_EQ(nc.LetzterIndex, 5);
    struct E {
        int32_t art, wert, x1, y1, x2, y2, richtung, rand;
    };
    const E expected[] = {
        {1, 300, 0, 310, 1010, 610, 0, 1},   // cut behind the strip
        {5, 300, 0, 0, 1010, 310, 0, 1},     // the strip at the origin
        {2, 1000, 1010, 0, 1010, 310, 1, 1}, // column reaching the far end
        {4, 495, 505, 0, 1010, 310, 1, 1},
        {6, 495, 505, 0, 505, 310, 1, 1},    // touching: no gap
        {5, 495, 0, 0, 505, 310, 1, 1},
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const TOSchnittliste& e = nc.Schnittliste[static_cast<std::size_t>(i)];
        EXPECT_EQ(e.Art, expected[i].art);
        EXPECT_EQ(e.Wert, expected[i].wert);
        EXPECT_EQ(e.X1, expected[i].x1);
        EXPECT_EQ(e.Y1, expected[i].y1);
        EXPECT_EQ(e.X2, expected[i].x2);
        EXPECT_EQ(e.Y2, expected[i].y2);
        EXPECT_EQ(e.Richtung, expected[i].richtung);
        EXPECT_EQ(e.Randflag, expected[i].rand);
    }
    // Element 0, the strip (done), then its members sorted by x.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[1].Art, ART_STREIFEN);
    EXPECT_EQ(list[1].Lange, 310);
    EXPECT_EQ(list[1].Gedreht, 1);
    EXPECT_EQ(list[2].Index, 1);
    EXPECT_EQ(list[3].Index, 2);
}

// A column pass over an inner strip that touches neither outer border along
// y has no edge flag; a member starting at a strip's end opens a new strip.
TEST(CutTree, EdgeFlagOfInnerStripAndStripBoundaries)
{
    // Three rows; the middle one holds two members.
    CutTreeList list{nctest::elem(ART_STREIFEN, -1, 1510, 1010, 0, 0), part(1, 0, 0, 1010, 500),
                     part(2, 0, 500, 505, 500), part(3, 505, 500, 505, 500), part(4, 0, 1000, 1010, 510)};
    TONCGlobal nc;
    TOptiDat job{};
    job.Schnittbreite = 10;
    int32_t len, cuts, passes;
    ASSERT_TRUE(TraverseCutTree(nc, job, list, len, cuts, passes, false));
    EXPECT_EQ(GroupRows(list), 3);
    ASSERT_EQ(nc.LetzterIndex, 9);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(nc.Schnittliste[static_cast<std::size_t>(i)].Randflag, 1);
    for (int i = 6; i < 10; ++i) {
        EXPECT_EQ(nc.Schnittliste[static_cast<std::size_t>(i)].Randflag, 0);
        EXPECT_EQ(nc.Schnittliste[static_cast<std::size_t>(i)].Ebene, 2);
    }
    EXPECT_EQ(passes, 1);
}
