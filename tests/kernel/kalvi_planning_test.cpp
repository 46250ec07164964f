// Whole jobs through the library's own planning steps: the board pattern
// generator, strip builders, fillers and plan recording. Every result goes
// through the plan checker; three small jobs are compared with plans derived
// by hand from the rules.
#include "kernel/BoardPattern.h"
#include "kernel/PlanRecording.h"
#include "tests/kernel/KernelFixture.h"

#include <cstring>
#include <random>
#include <thread>

using namespace kalvitest;

namespace {

// A kernel object with the library's steps, run synchronously.
struct LibKernel {
    MessageLog Log;
    TOptiControl Control{};
    std::unique_ptr<kalvi::TOptiThread> T;
    LibKernel()
    {
        Log.Control = &Control;
        T = std::make_unique<kalvi::TOptiThread>(&MessageLog::Proc, &Log, nullptr);
    }
    const TOptiErgebins& Run(TestJob& job)
    {
        T->RunJob(&Control, job.Bind());
        return T->Ergebnis();
    }
};

struct El {
    int32_t Art, Index, Lange, Breite, X, Y;
};

std::vector<El> Elements(const TGrafikListeArray& p)
{
    std::vector<El> r;
    for (int32_t i = 0; i < p.Count; ++i) {
        const TGrafikElement& e = p.Data[i];
        r.push_back({e.Art, e.Index, e.Lange, e.Breite, e.X, e.Y});
    }
    return r;
}

std::string Text(const std::vector<El>& v)
{
    std::string s;
    for (const El& e : v)
        s += std::to_string(e.Art) + " " + std::to_string(e.Index) + " " + std::to_string(e.Lange) + "x" +
             std::to_string(e.Breite) + " @" + std::to_string(e.X) + "," + std::to_string(e.Y) + "\n";
    return s;
}

std::string WithoutDuration(const TOptiErgebins& r)
{
    std::string s = FormatResult(r);
    const size_t a = s.find("duration_us");
    const size_t b = s.find(' ', s.find(' ', a) + 1);
    return s.erase(a, b - a);
}

// Whether two copies of a job's records hold the same bytes (an empty list
// has no data to compare).
template <class T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

} // namespace

// One rotatable part 1000 x 500 mm (kerf 4.4 mm) on one 2800 x 2070 mm board.
// Derivation: the run plans the board turned (Richtung 1): a rectangle of
// 28044 along Y and 20744 across. The part's working sizes are 10044 x 5044,
// listed upright as 10044 along Y. Strip index 0 makes one row 10044 long;
// strip index 1 starts from the turned list (KandDG), a row 5044 long with
// the same value and a smaller consumed area, which wins (rule 2); no later
// candidate beats it. A row lists its first part, its remainder (Art 3),
// then the parts set in beside the first. Recording: no trims, one strip, the area beside the
// part (Art 3) is no offcut (minimum 99999), the board's rest 28044 - 5044 =
// 23000 goes to no strip and becomes an offcut candidate (Art 12).
TEST(KalviPlanningGolden, OnePartOnOneBoard)
{
    TestJob job;
    job.Dat.Schnittbreite = 44;
    job.AddBoard(28000, 20700);
    job.AddPart(10000, 5000, 1, 1);
    LibKernel k;
    const TOptiErgebins& r = k.Run(job);
    ASSERT_EQ(r.Status, 1);
    ASSERT_EQ(r.Code, 0);
    EXPECT_EQ(Faults(job, r), "");
    ASSERT_EQ(r.Plane.Count, 1);
    const std::vector<El> expected = {
        {ART_STREIFEN, 1, 28044, 20744, 0, 0}, {ART_STREIFEN, -1, 5044, 20744, 0, 0},
        {ART_TEIL, 0, 5044, 10044, 0, 0},      {ART_REST_X, -1, 5044, 10700, 10044, 0},
        {ART_RESTKANDIDAT, -1, 23000, 20744, 0, 5044},
    };
    EXPECT_EQ(Text(Elements(r.Plane.Data[0])), Text(expected));
    EXPECT_EQ(r.Plane.Data[0].Data[0].Gedreht, 1);
}

// Ten equal parts 600 x 400 mm that may not turn, no kerf. Derivation: the
// rectangle is 28000 along Y (the board's length, which the parts' length
// must follow) and 20700 across. A row starts with a part 6000 x 4000 at the
// corner; four copies follow (20700 div 4000 = 4 more fit beside it), the
// 700 left take nothing. The second row takes the other five. Strip indexes 1
// and 2 are not usable (the part may not turn), so every candidate is this
// plan. Recording: the two strips have the same cut positions but merging
// saves no cuts (left 17 >= right 12), the rest 16000 becomes Art 12.
TEST(KalviPlanningGolden, TenEqualFixedParts)
{
    TestJob job;
    job.AddBoard(28000, 20700);
    job.AddPart(6000, 4000, 10, 0);
    LibKernel k;
    const TOptiErgebins& r = k.Run(job);
    ASSERT_EQ(r.Status, 1);
    EXPECT_EQ(Faults(job, r), "");
    ASSERT_EQ(r.Plane.Count, 1);
    std::vector<El> expected = {{ART_STREIFEN, 1, 28000, 20700, 0, 0}};
    for (int32_t row = 0; row < 2; ++row) {
        // A row lists its first part, its remainder, then the parts set in.
        expected.push_back({ART_STREIFEN, -1, 6000, 20700, 0, row * 6000});
        expected.push_back({ART_TEIL, 0, 6000, 4000, 0, row * 6000});
        expected.push_back({ART_REST_X, -1, 6000, 700, 20000, row * 6000});
        for (int32_t i = 1; i < 5; ++i)
            expected.push_back({ART_TEIL, 0, 6000, 4000, i * 4000, row * 6000});
    }
    expected.push_back({ART_RESTKANDIDAT, -1, 16000, 20700, 0, 12000});
    EXPECT_EQ(Text(Elements(r.Plane.Data[0])), Text(expected));
}

// Three squares of 996 mm (1000 with the kerf of 4 mm) on a board with edge
// trims (RandL1 10, RandL2 15, RandB1 8, RandB2 12 mm). Derivation: turned,
// the usable rectangle is 28000 - 100 - 150 + 40 = 27790 along Y and
// 20700 - 80 - 120 + 40 = 20540 across. Two squares fill the first row
// (10000 + 10000, 540 left), the third the second row. Recording: the
// header is the board plus a kerf (28040 x 20740), the leading trim of 100
// becomes an offcut candidate and shifts the strips by 100, the rest behind
// the last strip (28040 - 20100 = 7940, end trim included) another one.
TEST(KalviPlanningGolden, SquaresOnATrimmedBoardWithKerf)
{
    TestJob job;
    job.Dat.Schnittbreite = 40;
    TOptiPlatte& b = job.AddBoard(28000, 20700);
    b.RandL1 = 100;
    b.RandL2 = 150;
    b.RandB1 = 80;
    b.RandB2 = 120;
    job.AddPart(9960, 9960, 3, 1);
    LibKernel k;
    const TOptiErgebins& r = k.Run(job);
    ASSERT_EQ(r.Status, 1);
    EXPECT_EQ(Faults(job, r), "");
    ASSERT_EQ(r.Plane.Count, 1);
    const std::vector<El> expected = {
        {ART_STREIFEN, 1, 28040, 20740, 0, 0},       {ART_RESTKANDIDAT, -1, 100, 20740, 0, 0},
        {ART_STREIFEN, -1, 10000, 20740, 0, 100},    {ART_TEIL, 0, 10000, 10000, 0, 100},
        {ART_REST_X, -1, 10000, 540, 20000, 100},    {ART_TEIL, 0, 10000, 10000, 10000, 100},
        {ART_STREIFEN, -1, 10000, 20740, 0, 10100},  {ART_TEIL, 0, 10000, 10000, 0, 10100},
        {ART_REST_X, -1, 10000, 10540, 10000, 10100}, {ART_RESTKANDIDAT, -1, 7940, 20740, 0, 20100},
    };
    EXPECT_EQ(Text(Elements(r.Plane.Data[0])), Text(expected));
}

// Jobs of every kind the fixtures know: each result passes the checker and a
// second run gives the same bytes.
TEST(KalviPlanning, MixedJobsPassTheCheckerAndAreDeterministic)
{
    std::vector<TestJob> jobs;
    {   // mixed rotatable and fixed parts, kerf
        TestJob j;
        j.Dat.Schnittbreite = 44;
        j.AddBoard(28000, 20700);
        j.AddPart(8000, 6000, 4, 1);
        j.AddPart(4500, 3000, 10, 1);
        j.AddPart(12000, 2500, 3, 0);
        j.AddPart(3000, 700, 25, 0);
        j.AddPart(900, 600, 40, 1);
        jobs.push_back(j);
    }
    {   // edge trims, trim cuts and a kerf
        TestJob j;
        j.Dat.Schnittbreite = 32;
        j.Dat.Besaumung = 1;
        j.Dat.Besaumbreite = 100;
        TOptiPlatte& b = j.AddBoard(24400, 12200);
        b.RandL1 = b.RandL2 = 50;
        b.RandB1 = b.RandB2 = 30;
        j.AddPart(5000, 3000, 12, 1);
        j.AddPart(2000, 1500, 20, 0);
        jobs.push_back(j);
    }
    {   // a board longer than the machine cuts in one piece
        TestJob j;
        j.Dat.Schnittbreite = 44;
        j.Dat.MaxMass1 = 21000;
        j.Dat.MaxMass2 = 21000;
        j.AddBoard(28000, 20700);
        j.AddPart(6000, 4000, 30, 1);
        j.AddPart(3000, 2500, 20, 0);
        jobs.push_back(j);
    }
    {   // all strategies (builder 3 variants, the unfittable pass), groups
        TestJob j;
        j.Dat.Schnittbreite = 40;
        j.Dat.Strategien = 72;
        j.Dat.Richtung = 2;
        j.AddBoard(28000, 20700);
        j.AddBoard(30000, 3000, 5, 0);
        j.AddPart(7000, 3000, 6, 1).Gruppe = 1;
        j.AddPart(2500, 2500, 9, 1);
        j.AddPart(29000, 1000, 1, 0);
        jobs.push_back(j);
    }
    {   // random parts, merged strips (Blockung) and offcuts that qualify
        TestJob j;
        j.Dat.Schnittbreite = 40;
        j.Dat.Blockung = 200;
        j.Dat.BlockungMin = 20;
        j.Dat.MinRestLange = 3000;
        j.Dat.MinRestBreite = 2000;
        j.Dat.MinRestFlache = 0.1;
        j.Dat.RestQuer = 0;
        j.AddBoard(28000, 20700);
        std::mt19937 rng(11);
        for (int i = 0; i < 25; ++i)
            j.AddPart(std::uniform_int_distribution<int>(500, 9000)(rng),
                      std::uniform_int_distribution<int>(500, 6000)(rng),
                      std::uniform_int_distribution<int>(1, 6)(rng), static_cast<uint8_t>(i % 3 != 0));
        jobs.push_back(j);
    }
    int n = 0;
    for (const TestJob& original : jobs) {
        TestJob a = original, b = original;
        LibKernel k1, k2;
        const TOptiErgebins& ra = k1.Run(a);
        EXPECT_EQ(Faults(a, ra), "") << "job " << n;
        EXPECT_GT(ra.Plane.Count, 0) << "job " << n;
        const TOptiErgebins& rb = k2.Run(b);
        EXPECT_EQ(WithoutDuration(ra), WithoutDuration(rb)) << "job " << n;
        ++n;
    }
}

TEST(KalviPlanning, PatternWithNoPositionSwitchedOnLeavesEverything)
{
    TestJob job;
    job.AddBoard(28000, 20700);
    job.AddPart(5000, 3000, 4, 1);
    Kernel k;
    k.Prepare(job);
    kalvi::TCounts offen = k.T->Offen, platziert(offen.size(), 0);
    kalvi::TGrafikListe plan{kalvi::Element(ART_STREIFEN, 1, 1, 0, 0)};
    kalvi::TPatternSettings s;
    s.Optionen = kalvi::TOptionString("00000000");
    s.Restbedarf = 1.0;
    double verbrauch = -1.0;
    int32_t tiefe = -1;
    EXPECT_EQ(kalvi::BuildBoardPattern(*k.T, 20000, 10000, offen, plan, platziert, s, verbrauch, tiefe), 0.0);
    EXPECT_EQ(offen, k.T->Offen);
    EXPECT_EQ(plan.size(), 1u);
    EXPECT_DOUBLE_EQ(verbrauch, 2.0);
    EXPECT_EQ(tiefe, 0);

    s.Optionen = kalvi::TOptionString("11111110");
    s.LangeSchwelle = 20000;
    const double v = kalvi::BuildBoardPattern(*k.T, 20000, 10000, offen, plan, platziert, s, verbrauch, tiefe);
    EXPECT_GT(v, 0.0);
    int parts = 0;
    for (const TGrafikElement& e : plan) {
        EXPECT_NE(e.Art, ART_SPALTE);
        parts += e.Art == ART_TEIL;
    }
    EXPECT_EQ(parts, 4);
    EXPECT_EQ(platziert[0], 4);
    EXPECT_EQ(offen[0], 0);
}

struct RecordingFixture : ::testing::Test {
    Kernel k;
    TestJob job;
    void Prepare() { k.Prepare(job); }
    static kalvi::TGrafikListe Raw(std::initializer_list<TGrafikElement> l) { return kalvi::TGrafikListe(l); }
};

TEST_F(RecordingFixture, BoardFilledExactlyHasNoOffcutCandidate)
{
    job.Dat.Schnittbreite = 40;
    job.AddBoard(28000, 20700);
    Prepare();
    kalvi::TGrafikListe plan = Raw({kalvi::Element(ART_STREIFEN, 20740, 28040, 0, 0),
                                    kalvi::Element(ART_STREIFEN, 20740, 28040, 0, 0),
                                    kalvi::Element(ART_TEIL, 20740, 28040, 0, 0)});
    plan[2].Index = 0;
    uint8_t flag = 0;
    EXPECT_EQ(kalvi::AnalysePlan(*k.T, 0, flag, plan), 0.0);
    EXPECT_EQ(flag, 0);
    ASSERT_EQ(plan.size(), 3u);
    EXPECT_EQ(plan[0].Lange, 20740);
    EXPECT_EQ(plan[0].Breite, 28040);
    EXPECT_EQ(plan[2].Art, ART_TEIL);
}

TEST_F(RecordingFixture, TrimCutsAtBothEnds)
{
    job.Dat.Schnittbreite = 4;
    job.Dat.Besaumung = 1;
    job.Dat.Besaumbreite = 10;
    TOptiPlatte& b = job.AddBoard(28000, 20700);
    b.RandB1 = b.RandB2 = b.RandL1 = b.RandL2 = 3;
    Prepare();
    kalvi::TGrafikListe plan = Raw({kalvi::Element(ART_STREIFEN, 20694, 27998, 0, 0),
                                    kalvi::Element(ART_STREIFEN, 5000, 27998, 0, 0),
                                    kalvi::Element(ART_TEIL, 5000, 3000, 0, 0)});
    plan[2].Index = 0;
    uint8_t flag = 0;
    kalvi::AnalysePlan(*k.T, 0, flag, plan);
    ASSERT_GE(plan.size(), 4u);
    EXPECT_EQ(plan[1].Art, ART_SCHNITT_VORN);
    EXPECT_EQ(plan[1].Lange, 5);   // the trim of 3 is raised to half the trim-cut width
    EXPECT_EQ(plan[2].Y, 5);
    // The trailing trim cut follows the last strip; the rest behind it stays
    // an offcut candidate.
    const TGrafikElement& hinten = plan[plan.size() - 2];
    EXPECT_EQ(hinten.Art, ART_SCHNITT_HINTEN);
    EXPECT_EQ(hinten.Y, 5005);
    EXPECT_EQ(hinten.Lange, 5);
    EXPECT_EQ(plan.back().Art, ART_RESTKANDIDAT);
    EXPECT_EQ(plan.back().Y, 5010);
    EXPECT_EQ(plan.back().Lange, 20704 - 5010);
}

TEST_F(RecordingFixture, RestBecomesOffcutCandidateInModeOne)
{
    job.Dat.Modus = 1;
    job.Dat.MinRestLange = job.Dat.MinRestBreite = 100;
    job.Dat.MinRestFlache = 0.01;
    job.AddBoard(28000, 20700);
    Prepare();
    kalvi::TGrafikListe plan = Raw({kalvi::Element(ART_STREIFEN, 20700, 28000, 0, 0),
                                    kalvi::Element(ART_STREIFEN, 5000, 28000, 0, 0),
                                    kalvi::Element(ART_TEIL, 5000, 20000, 0, 0),
                                    kalvi::Element(ART_REST_X, 5000, 8000, 20000, 0)});
    plan[2].Index = 0;
    uint8_t flag = 0;
    const double flache = kalvi::AnalysePlan(*k.T, 0, flag, plan);
    ASSERT_EQ(plan.back().Art, ART_RESTKANDIDAT);
    EXPECT_EQ(plan.back().Lange, 15700);
    EXPECT_EQ(plan.back().Y, 5000);
    // The area beside the part and the rest both count as offcuts.
    EXPECT_NEAR(flache, 5000 * 8000 * 1e-8 + 15700 * 28000 * 1e-8, 1e-9);
}

TEST_F(RecordingFixture, OneStripPlanWithFullLengthAreaIsTurned)
{
    job.AddBoard(28000, 20700);
    Prepare();
    // Flag 0: the strip runs along the board's width (Y = 20700); the part is
    // on the right, a full-length area on the left.
    kalvi::TGrafikListe plan = Raw({kalvi::Element(ART_STREIFEN, 20700, 28000, 0, 0),
                                    kalvi::Element(ART_STREIFEN, 20700, 28000, 0, 0),
                                    kalvi::Element(ART_REST_X, 20700, 18000, 0, 0),
                                    kalvi::Element(ART_TEIL, 20700, 10000, 18000, 0)});
    plan[3].Index = 0;
    uint8_t flag = 0;
    kalvi::AnalysePlan(*k.T, 0, flag, plan);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(plan[0].Lange, 28000);
    EXPECT_EQ(plan[0].Breite, 20700);
    bool area4 = false;
    for (const TGrafikElement& e : plan) {
        EXPECT_NE(e.Art, ART_REST_X);
        area4 = area4 || e.Art == ART_REST_Y;
        if (e.Art == ART_TEIL) {
            EXPECT_EQ(e.Lange, 10000);
            EXPECT_EQ(e.Breite, 20700);
            EXPECT_EQ(e.Y, 0);
        }
    }
    EXPECT_TRUE(area4);
}

// A board longer than the machine limit whose plan keeps a single band (no
// rest strip): that band stays within the limit and one kerf, as every band
// of a split board does. Each case is recorded once with the limit below the
// board (split) and once above it (in one piece), where nothing changes.
TEST_F(RecordingFixture, OnlyBandOfASplitBoardStaysWithinTheMachineLimit)
{
    // Orientation 0: Y runs along the board's Breite (30500), X along its Lange (12200).
    auto record = [](TestJob j, int32_t limit, kalvi::TGrafikListe plan) {
        j.Dat.MaxMass1 = j.Dat.MaxMass2 = limit;
        j.AddBoard(12200, 30500);
        Kernel k;
        k.Prepare(j);
        for (TGrafikElement& e : plan)
            if (e.Art == ART_TEIL)
                e.Index = 0;
        uint8_t flag = 0;
        kalvi::AnalysePlan(*k.T, 0, flag, plan);
        return plan;
    };
    auto find = [](const kalvi::TGrafikListe& l, int32_t art, size_t nth = 0) {
        for (size_t i = 1; i < l.size(); ++i)
            if (l[i].Art == art && nth-- == 0)
                return l[i];
        ADD_FAILURE() << "no element of kind " << art;
        return TGrafikElement{};
    };
    using kalvi::Element;

    {   // The board's rest would lengthen the strip and the area behind its
        // part, which then passes the offcut test: on a split board the rest
        // stays an offcut candidate.
        TestJob j;
        j.Dat.MinRestLange = 500;
        j.Dat.MinRestBreite = 1000;
        j.Dat.MinRestFlache = 0.1;
        j.Dat.RestQuer = 0;
        const kalvi::TGrafikListe raw{Element(ART_STREIFEN, 30500, 12200, 0, 0), Element(ART_STREIFEN, 30000, 12200, 0, 0),
                                      Element(ART_TEIL, 20000, 12200, 0, 0), Element(ART_REST_Y, 10000, 12200, 0, 20000)};
        const kalvi::TGrafikListe one = record(j, 31000, raw);
        EXPECT_EQ(find(one, ART_STREIFEN).Lange, 30500);
        EXPECT_EQ(find(one, ART_NUTZREST).Lange, 10500);
        EXPECT_EQ(one.back().Art, ART_NUTZREST);
        const kalvi::TGrafikListe split = record(j, 30000, raw);
        EXPECT_EQ(find(split, ART_STREIFEN).Lange, 30000);
        EXPECT_EQ(find(split, ART_REST_Y).Lange, 10000);
        EXPECT_EQ(split.back().Art, ART_RESTKANDIDAT);
        EXPECT_EQ(split.back().Y, 30000);
        EXPECT_EQ(split.back().Lange, 500);
    }
    {   // Two equal strips merged, each side lengthened by Blockung: on a split
        // board by no more than the room the band has left to the limit.
        TestJob j;
        j.Dat.Blockung = 500;
        j.Dat.RestZuStreifen = 0;
        kalvi::TGrafikListe raw{Element(ART_STREIFEN, 30500, 12200, 0, 0)};
        for (int32_t y : {0, 5000}) {
            raw.push_back(Element(ART_STREIFEN, 5000, 12200, 0, y));
            raw.push_back(Element(ART_TEIL, 5000, 6000, 0, y));
            raw.push_back(Element(ART_REST_X, 5000, 3000, 6000, y));
            raw.push_back(Element(ART_REST_X, 5000, 3200, 9000, y));
        }
        raw.push_back(Element(ART_STREIFEN, 19000, 12200, 0, 10000));
        raw.push_back(Element(ART_TEIL, 19000, 12200, 0, 10000));
        const kalvi::TGrafikListe one = record(j, 31000, raw);
        EXPECT_EQ(find(one, ART_STREIFEN).Lange, 11000);
        EXPECT_EQ(find(one, ART_STREIFEN, 1).Y, 11000);
        // Limit 29500: the band's strips end at 29000 before the extra.
        const kalvi::TGrafikListe split = record(j, 29500, raw);
        EXPECT_EQ(find(split, ART_STREIFEN).Lange, 10500);
        EXPECT_EQ(find(split, ART_STREIFEN, 1).Y, 10500);
        EXPECT_EQ(split.back().Art, ART_RESTKANDIDAT);
        EXPECT_EQ(split.back().Y, 29500);
    }
    {   // Trim cuts (half the trim-cut width: 500) and a kerf of 40: the
        // trailing trim cut behind the last strip ends at the limit plus kerf.
        TestJob j;
        j.Dat.Schnittbreite = 40;
        j.Dat.Besaumung = 1;
        j.Dat.Besaumbreite = 1000;
        const kalvi::TGrafikListe raw{Element(ART_STREIFEN, 30500, 12240, 0, 0), Element(ART_STREIFEN, 28800, 12240, 0, 0),
                                      Element(ART_TEIL, 28800, 12240, 0, 0)};
        const kalvi::TGrafikListe one = record(j, 31000, raw);
        EXPECT_EQ(find(one, ART_SCHNITT_HINTEN).Y, 29300);
        EXPECT_EQ(find(one, ART_SCHNITT_HINTEN).Lange, 500);
        const kalvi::TGrafikListe split = record(j, 29500, raw);
        EXPECT_EQ(find(split, ART_SCHNITT_HINTEN).Y, 29300);
        EXPECT_EQ(find(split, ART_SCHNITT_HINTEN).Lange, 240);
        EXPECT_EQ(split.back().Art, ART_RESTKANDIDAT);
        EXPECT_EQ(split.back().Y, 29540);
        EXPECT_EQ(split.back().Lange, 30540 - 29540);
    }
}

// A size that the kerf takes to 0 or below would be divided by: the job is
// refused before anything changes.
TEST(KalviPlanning, PartNoLargerThanANegativeKerfIsRefused)
{
    for (int32_t breite : {0, 30, 40}) {
        TestJob job;
        job.Dat.Schnittbreite = -40;
        job.AddBoard(28000, 20700);
        job.AddPart(5000, 3000, 2);
        job.AddPart(5000, breite, 2);
        LibKernel k;
        const TOptiErgebins& r = k.Run(job);
        EXPECT_EQ(r.Status, -1) << breite;
        EXPECT_EQ(r.Code, -1) << breite;
        EXPECT_EQ(r.Plane.Count, 0);
        EXPECT_EQ(job.Teile[1].Breite, breite);
    }
}

// The generator's shortcuts (rows remembered within one search, areas closed
// at once when no piece fits their smaller side) change nothing: the same
// jobs give the same bytes with them switched off.
TEST(KalviPlanning, SearchShortcutsChangeNothing)
{
    TestJob job;
    job.Dat.Schnittbreite = 44;
    job.AddBoard(28000, 20700);
    std::mt19937 rng(5);
    for (int i = 0; i < 40; ++i)
        job.AddPart(std::uniform_int_distribution<int>(400, 9000)(rng), std::uniform_int_distribution<int>(300, 5000)(rng),
                    std::uniform_int_distribution<int>(1, 8)(rng), static_cast<uint8_t>(i % 4 != 0));
    TestJob a = job, b = job;
    LibKernel k1, k2;
    k2.T->Muster.MemoErlaubt = false;
    const TOptiErgebins& ra = k1.Run(a);
    const TOptiErgebins& rb = k2.Run(b);
    EXPECT_EQ(Faults(a, ra), "");
    EXPECT_EQ(WithoutDuration(ra), WithoutDuration(rb));
}

namespace {

TestJob GeneratedJob(int parts, uint32_t seed, int32_t strategien)
{
    TestJob j;
    j.Dat.Schnittbreite = 44;
    j.Dat.Strategien = strategien;
    j.AddBoard(28000, 20700);
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int i = 0; i < parts; ++i)
        j.AddPart(pick(1500, 12000), pick(1000, 6000), pick(1, 6), static_cast<uint8_t>(i % 4 != 0));
    return j;
}

// Jobs for comparing the parallel runs with the sequential ones.
std::vector<TestJob> ParallelJobs()
{
    std::vector<TestJob> jobs;
    jobs.push_back(GeneratedJob(40, 1, 8));
    jobs.push_back(GeneratedJob(25, 2, 72));
    {   // every direction, a second board type, groups and filler parts
        TestJob j = GeneratedJob(15, 3, 6);
        j.Dat.Richtung = 2;
        j.Dat.Typ2Lauf = 1;
        j.AddBoard(12000, 6000, 3, 2);
        j.Teile[0].Gruppe = 1;
        j.AddFiller(2000, 1500, 9, 1);
        jobs.push_back(j);
    }
    {   // too few boards: the best incomplete run
        TestJob j = GeneratedJob(30, 4, 9);
        j.Platten[0].Bestand = 2;
        jobs.push_back(j);
    }
    {   // two strategies in three directions: six runs of a plan or two each
        TestJob j = GeneratedJob(6, 8, 2);
        j.Dat.Richtung = 2;
        jobs.push_back(j);
    }
    return jobs;
}

} // namespace

// The strategies on a pool of workers give the bytes of the sequential run
// (the plans, the job record after the write-back, the outcome), and the
// caller hears of every recorded plan as in the sequential run: the same
// progress messages with the same percentages in the same order, all sent
// from the thread that runs the job, never from a pool thread.
TEST(KalviPlanning, ParallelRunsGiveTheSequentialBytesAndProgress)
{
    const std::vector<TestJob> jobs = ParallelJobs();
    for (size_t n = 0; n < jobs.size(); ++n) {
        SCOPED_TRACE(n);
        TestJob a = jobs[n], b = jobs[n];
        LibKernel seq, par;
        seq.T->Threads = 1;
        par.T->Threads = 4;
        const TOptiErgebins& ra = seq.Run(a);
        const TOptiErgebins& rb = par.Run(b);
        EXPECT_EQ(WithoutDuration(ra), WithoutDuration(rb));
        EXPECT_EQ(Faults(b, rb), "");
        EXPECT_TRUE(SameBytes(a.Teile, b.Teile));
        EXPECT_TRUE(SameBytes(a.Fullteile, b.Fullteile));
        EXPECT_EQ(par.Log.Results, 1);

        EXPECT_GE(seq.Log.Progress, (n == 4) ? 6 : 1);
        EXPECT_EQ(par.Log.ProzentFolge, seq.Log.ProzentFolge);
        EXPECT_EQ(par.Log.ProgressThreads, std::vector<std::thread::id>{std::this_thread::get_id()});
        EXPECT_TRUE(par.Log.ProzentMonotonic);
    }
}

// The workers of a job: no more than the cores and the runs, and no more
// than keep the entries of all their lists within a bound.
TEST(KalviPlanning, WorkersAreBoundedByCoresRunsAndEntries)
{
    const int32_t atLimit = static_cast<int32_t>(kalvi::WorkerEntries / KalviGrossteEintraege);
    struct Case {
        int32_t cores, runs;
        int64_t entries;
        int32_t workers;
    } const cases[] = {
        {8, 8, 1000, 8}, {8, 3, 1000, 3}, {64, 216, 1000, 64}, {1, 8, 10, 1}, {8, 8, 0, 8},
        {64, 216, KalviGrossteEintraege, atLimit}, {64, 216, kalvi::WorkerEntries + 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kalvi::WorkersFor(c.cores, c.runs, c.entries), c.workers) << c.cores << " " << c.entries;
    EXPECT_GE(atLimit, 8);
}

// A stop during parallel runs: the runs already taken in order count, the
// others are dropped; the outcome is a stop with a sound result.
TEST(KalviPlanning, StopDuringParallelRuns)
{
    for (int after : {1, 10}) {
        SCOPED_TRACE(after);
        TestJob job = GeneratedJob(30, 5, 72);
        LibKernel k;
        k.T->Threads = 4;
        k.Log.StopAfterProgress = after;
        const TOptiErgebins& r = k.Run(job);
        EXPECT_EQ(r.Code, -4);
        EXPECT_EQ(r.Status == 0, r.Plane.Count > 0);
        EXPECT_EQ(Faults(job, r), "");
        EXPECT_EQ(k.Log.Progress, after);   // no progress once the stop is set
    }

    // Freeing the object during parallel runs on its worker: every pool
    // thread stops, the result comes once, the free returns.
    TestJob job = GeneratedJob(200, 7, 72);
    LibKernel k;
    k.T->Threads = 4;
    ASSERT_NE(k.T->StartJob(&k.Control, job.Bind()), 0);
    ASSERT_TRUE(k.Log.WaitProgress(std::chrono::seconds(60)));
    k.T.reset();
    EXPECT_EQ(k.Log.Results, 1);
    ASSERT_NE(k.Log.Result, nullptr);
}

// A stop set before a large job starts takes effect in the list preparation:
// the run ends without the prepared lists ever being made.
TEST(KalviPlanning, StopTakesEffectDuringPreparation)
{
    for (int32_t threads : {1, 4}) {
        TestJob job = GeneratedJob(3000, 6, 8);
        LibKernel k;
        k.T->Threads = threads;
        k.Control.Abbruch = 1;
        const TOptiErgebins& r = k.Run(job);
        EXPECT_EQ(r.Code, -4);
        EXPECT_EQ(r.Status, -1);
        EXPECT_EQ(r.Plane.Count, 0);
        EXPECT_TRUE(k.T->TeileAD1.empty());
        EXPECT_EQ(k.Log.Progress, 0);
    }
}
