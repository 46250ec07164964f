// The test tools themselves: the text job format and the plan checker.
#include "tests/support/kernel/PlanCheck.h"
#include "tests/support/kernel/TestJob.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kalvitest;

namespace {

// Covers CRLF endings, whole-line and trailing '#' comments, and defaults for fields the text
// leaves out: Modus 7, OhneAnzahlPrufung 1, board Typ 1 and Bestand 9999, filler Zahlindex 0 and
// TeilNr -1.
TEST(KalviJobText, ReadsRecordsAndDefaults)
{
    std::string err;
    auto job = ParseJobText("# a job\r\n"
                            "job Schnittbreite=40 Richtung=2 MinRestFlache=0.25\n"
                            "board Lange=28000 Breite=20700 Prioritat=0.5 RandL1=10\n"
                            "board Typ=0 Lange=3000 Breite=2000 Bestand=1\n"
                            "part Lange=800 Breite=600 Stuckzahl=4 Drehbar=1 Gruppe=2   # comment\n"
                            "filler Lange=300 Breite=300 Stuckzahl=9\n",
                            &err);
    ASSERT_TRUE(job) << err;
    EXPECT_EQ(job->Dat.Schnittbreite, 40);
    EXPECT_EQ(job->Dat.Richtung, 2);
    EXPECT_EQ(job->Dat.MinRestFlache, 0.25);
    EXPECT_EQ(job->Dat.Modus, 7);
    EXPECT_EQ(job->Dat.OhneAnzahlPrufung, 1);
    ASSERT_EQ(job->Dat.Platten.Count, 2);
    // The parser links the board array in Dat to the job's own vector, so the job can be passed on
    // without a separate bind.
    EXPECT_EQ(job->Dat.Platten.Data, job->Platten.data());
    EXPECT_EQ(job->Platten[0].Typ, 1);
    EXPECT_EQ(job->Platten[0].Bestand, 9999);
    EXPECT_EQ(job->Platten[0].Prioritat, 0.5);
    EXPECT_EQ(job->Platten[1].Typ, 0);
    // Zeilenindex is the board's position among the board records, so the second board gets 1.
    EXPECT_EQ(job->Platten[1].Zeilenindex, 1);
    ASSERT_EQ(job->Teile.size(), 1u);
    EXPECT_EQ(job->Teile[0].Gruppe, 2);
    EXPECT_EQ(job->Fullteile[0].Zahlindex, 0);
    EXPECT_EQ(job->Fullteile[0].TeilNr, -1);

    // The four bad records are a non-numeric value, an unknown record kind, an unknown field and a
    // field without '='.
    for (const char* bad : {"part Lange=x\n", "plank Lange=1\n", "part Farbe=1\n", "job Modus\n"})
        EXPECT_FALSE(ParseJobText(bad, &err)) << bad;
    EXPECT_NE(err.find("line 1"), std::string::npos);
}

// A result with one plan, built by hand.
struct Fixture {
    TestJob job;
    std::vector<TGrafikElement> plan;
    TGrafikListeArray head{};
    TOptiErgebins erg{};

    // One plan on a 1000 x 800 board, two in stock, for a part of 500 x 400 that is required four
    // times and may not turn. Strip 1 holds two parts side by side; strip 2 holds one part and a
    // rest area. That makes three pieces, one short.
    Fixture()
    {
        job.Dat.Schnittbreite = 0;
        job.AddBoard(1000, 800, 2);
        job.AddPart(500, 400, 4, 0);   // 500 along the board's length
        // Orientation 1: Y along the board's length.
        plan.push_back(Head(1, 1000, 800));
        plan.push_back(El(ART_STREIFEN, -1, 500, 800, 0, 0));
        plan.push_back(El(ART_TEIL, 0, 500, 400, 0, 0));
        plan.push_back(El(ART_TEIL, 0, 500, 400, 400, 0));
        plan.push_back(El(ART_STREIFEN, -1, 500, 800, 0, 500));
        plan.push_back(El(ART_TEIL, 0, 500, 400, 0, 500));
        plan.push_back(El(ART_REST_X, -1, 500, 400, 400, 500));
        erg.Status = 1;
    }
    // The header's Index is the plan's repetition count; setting it to 2 below doubles every
    // piece.
    static TGrafikElement Head(int32_t n, int32_t l, int32_t b)
    {
        TGrafikElement e = El(ART_STREIFEN, n, l, b, 0, 0);
        e.Gedreht = 1;
        return e;
    }
    static TGrafikElement El(int32_t art, int32_t idx, int32_t l, int32_t b, int32_t x, int32_t y)
    {
        TGrafikElement e{};
        e.Art = art;
        e.Index = idx;
        e.Lange = l;
        e.Breite = b;
        e.X = x;
        e.Y = y;
        return e;
    }
    // Both the list head and the result point into plan, so they are rebuilt on each call; a
    // push_back or insert in a test may move plan's storage.
    std::vector<std::string> Check()
    {
        head = {plan.data(), static_cast<int32_t>(plan.size()), 0};
        erg.Plane = {&head, 1, 0};
        return CheckResult(job.Dat, erg);
    }
};

TEST(KalviPlanCheck, FindsEachBrokenRule)
{
    EXPECT_EQ(Fixture().Check().size(), 1u);   // 3 made, 4 required: only the count fails
    {
        Fixture f;
        // Three pieces per plan times two repetitions makes 6, above the 4 required.
        f.plan[0].Index = 2;   // cut twice: 6 made, at most 4
        EXPECT_NE(f.Check().at(0).find("at most"), std::string::npos);
    }
    {
        Fixture f;
        // Putting a fourth piece where the rest area was makes exactly 4 with no overlap, so the
        // checker must report nothing.
        f.plan[6] = Fixture::El(ART_TEIL, 0, 500, 400, 400, 500);   // fourth piece: sound
        EXPECT_TRUE(f.Check().empty());
        // At X 300 the piece overlaps its neighbour, which spans X 0 to 400, so at least two
        // findings are expected.
        f.plan[6].X = 300;   // overlaps its neighbour, outside the board
        const auto faults = f.Check();
        EXPECT_GE(faults.size(), 2u);
    }
    {
        Fixture f;
        f.plan[6] = Fixture::El(ART_TEIL, 0, 400, 500, 400, 500);   // turned, but may not turn
        f.plan[6].Y = 500;
        EXPECT_FALSE(f.Check().empty());
    }
    {
        Fixture f;
        // Changing the header length breaks its match with the 1000 board, and the stray end-rest
        // element adds a second finding.
        f.plan[0].Lange = 999;   // header is not the board
        f.plan.push_back(Fixture::El(ART_ENDREST, -1, 1, 1, 0, 0));
        EXPECT_GE(f.Check().size(), 2u);
    }
    {
        // Values whose Int32 sums wrap: a piece far right whose end wraps
        // below the board's edge, and a part whose size wrapped negative
        // (as a kerf added to 2^31 - 1 leaves it).
        Fixture f;
        // X plus a width of 400 passes INT32_MAX, so the piece's end must still count as past the
        // board rather than wrapping to a small value.
        f.plan[6] = Fixture::El(ART_TEIL, 0, 500, 400, INT32_MAX - 100, 500);
        EXPECT_FALSE(f.Check().empty());
        Fixture g;
        // INT32_MAX plus a kerf of 40 wraps to INT32_MIN + 39.
        g.job.Teile[0].Lange = INT32_MIN + 39;
        g.plan[6] = Fixture::El(ART_TEIL, 0, INT32_MIN + 39, 400, 400, 500);
        bool found = false;
        for (const auto& s : g.Check())
            found = found || s.find("positive size") != std::string::npos;
        EXPECT_TRUE(found);
    }
    {
        Fixture f;
        // The plan uses a board of which none is in stock.
        f.job.Platten[0].Bestand = 0;
        bool found = false;
        for (const auto& s : f.Check())
            found = found || s.find("stock") != std::string::npos;
        EXPECT_TRUE(found);
    }
}

// Each case changes a fresh fixture and looks for one phrase in all the findings joined into one
// string, so other findings that the change also causes do not fail the case.
TEST(KalviPlanCheck, FindsBrokenStripsCutsAndMerges)
{
    auto el = Fixture::El;
    struct Case {
        const char* why;
        std::function<void(Fixture&)> change;
        const char* finding;
    } const cases[] = {
        {"a strip shorter than its parts", [](Fixture& f) { f.plan[4].Lange = 400; }, "outside its strip 4"},
        {"strips over each other", [&](Fixture& f) { f.plan[4].Y = 400; }, "overlaps element 1"},
        {"a part behind a rest strip", [&](Fixture& f) { f.plan.insert(f.plan.begin() + 4, el(ART_RESTSTREIFEN, -1, 0, 800, 0, 500)); f.plan[5] = el(ART_REST_X, -1, 0, 0, 0, 500); },
         "outside any strip"},
        {"a trailing trim cut past the board",
         [&](Fixture& f) { f.plan.push_back(el(ART_SCHNITT_HINTEN, -1, 10, 800, 0, 995)); }, "band outside the board"},
        {"a trim cut of negative length",
         [&](Fixture& f) { f.plan.push_back(el(ART_SCHNITT_HINTEN, -1, -5, 800, 0, 1000)); }, "negative size"},
        {"a band narrower than the board",
         [&](Fixture& f) { f.plan.push_back(el(ART_RESTKANDIDAT, -1, 0, 700, 0, 1000)); }, "across the whole board"},
        {"a trim cut over the parts of its strip",
         [&](Fixture& f) { f.plan.insert(f.plan.begin() + 4, el(ART_SCHNITT, -1, 10, 800, 0, 490)); },
         "overlaps element 2"},
        {"equal parts written back unmerged",
         [](Fixture& f) {
             // A second entry equal to the first, with the first's count cut to 2 so that 4 are
             // still required; equal entries are expected to share one Zahlindex.
             f.job.AddPart(500, 400, 2, 0);
             f.job.Teile[0].Stuckzahl = 2;
         },
         "merged but carry Zahlindex 0 and 1"},
        {"an area across a cut (parts and areas in a pinwheel)",
         [&](Fixture& f) {
             f.job.AddPart(100, 200, 2, 0);
             // Keeps the header, strip 1 with its two parts, and strip 2's element, then fills
             // strip 2 again.
             f.plan.resize(5);
             // Two parts and two areas wind around an empty 100 x 100 square at X 100, Y 600, so
             // no straight cut separates them.
             f.plan.push_back(el(ART_TEIL, 1, 100, 200, 0, 500));
             f.plan.push_back(el(ART_REST_X, -1, 200, 100, 200, 500));
             f.plan.push_back(el(ART_TEIL, 1, 100, 200, 100, 700));
             f.plan.push_back(el(ART_REST_X, -1, 200, 100, 0, 600));
         },
         "an area lies across a cut"},
        {"a part merged into an unequal one",
         [](Fixture& f) {
             // The new part's size differs from part 0, yet it carries part 0's Zahlindex.
             f.job.AddPart(300, 400, 1, 0).Zahlindex = 0;
         },
         "is not merged but carries Zahlindex 0"},
    };
    for (const Case& c : cases) {
        Fixture f;
        c.change(f);
        std::string all;
        for (const std::string& s : f.Check())
            all += s + "\n";
        EXPECT_NE(all.find(c.finding), std::string::npos) << c.why << ":\n" << all;
    }
}

// A rest strip at Y 500 splits the board into bands 0-500 and 500-1000. Mode 7 is expected to test
// each band against the smaller of the two limits and mode 0 against MaxMass1 alone; a board
// without a rest strip gets no band test.
TEST(KalviPlanCheck, BandsOfASplitBoardWithinTheMachineLimit)
{
    // Two bands of 500 each, a rest strip between them.
    struct Case {
        int32_t maxMass1, maxMass2, modus;
        bool restStrip, finding;
    } const cases[] = {
        {500, 500, 7, true, false},      // exactly at the limit
        {499, 100000, 7, true, true},    // the smaller limit counts
        {100000, 499, 7, true, true},
        {100000, 499, 0, true, false},   // the length mode cuts its sections to MaxMass1
        {499, 100000, 0, true, true},
        {499, 499, 7, false, false},     // a board in one piece has no bands
    };
    for (const Case& c : cases) {
        Fixture f;
        f.job.Dat.MaxMass1 = c.maxMass1;
        f.job.Dat.MaxMass2 = c.maxMass2;
        f.job.Dat.Modus = c.modus;
        if (c.restStrip)
            f.plan.insert(f.plan.begin() + 4, Fixture::El(ART_RESTSTREIFEN, -1, 0, 800, 0, 500));
        std::string all;
        for (const std::string& s : f.Check())
            all += s + "\n";
        // The second phrase stops at "longer", so it matches whatever limit the message names.
        for (const char* band : {"band 0-500 longer than the machine limit 499", "band 500-1000 longer"})
            EXPECT_EQ(all.find(band) != std::string::npos, c.finding)
                << band << ", limits " << c.maxMass1 << " " << c.maxMass2 << ", mode " << c.modus << ":\n" << all;
    }
}

TEST(KalviJobText, WritesWhatItReads)
{
    std::string err;
    auto job = ParseJobText("job Schnittbreite=40 Richtung=2 MinRestFlache=0.1 Besaumung=3000 Typ0Vorne=1\n"
                            "board Lange=28000 Breite=20700 Prioritat=0.07 RandL1=10 Bestand=3 Typ=2\n"
                            "part Lange=800 Breite=600 Stuckzahl=4 Drehbar=1 Gruppe=2 Kennung=5 Mindermenge=1\n"
                            "filler Lange=300 Breite=300 Stuckzahl=9 Mehrmenge=2\n",
                            &err);
    ASSERT_TRUE(job) << err;
    auto again = ParseJobText(FormatJobText(*job), &err);
    ASSERT_TRUE(again) << err;
    // The array fields are cleared because they point into each job's own vectors and so always
    // differ; after Dat come the raw bytes of the parts, fillers and boards.
    auto bytes = [](const TestJob& j) {
        TOptiDat d = j.Dat;
        d.Teile = d.Fullteile = {};
        d.Platten = {};
        std::string s(reinterpret_cast<const char*>(&d), sizeof d);
        s.append(reinterpret_cast<const char*>(j.Teile.data()), j.Teile.size() * sizeof(TOptiTeil));
        s.append(reinterpret_cast<const char*>(j.Fullteile.data()), j.Fullteile.size() * sizeof(TOptiTeil));
        s.append(reinterpret_cast<const char*>(j.Platten.data()), j.Platten.size() * sizeof(TOptiPlatte));
        return s;
    };
    EXPECT_EQ(bytes(*again), bytes(*job));
}

// Read as x, y, width and height, each rectangle in the first set covers one side of the 1 x 1
// hole at (1, 1).
TEST(KalviPlanCheck, GuillotineTest)
{
    // Four rectangles around a centre hole (a pinwheel) cannot be cut.
    EXPECT_FALSE(IsGuillotine({{0, 0, 2, 1}, {2, 0, 1, 2}, {1, 2, 2, 1}, {0, 1, 1, 2}}));
    // This set can be cut: first at x 2, then at y 1, then at x 1.
    EXPECT_TRUE(IsGuillotine({{0, 0, 2, 1}, {2, 0, 1, 3}, {0, 1, 1, 2}, {1, 1, 1, 2}}));
    // An empty set needs no cut and counts as guillotine.
    EXPECT_TRUE(IsGuillotine({}));
}

} // namespace
