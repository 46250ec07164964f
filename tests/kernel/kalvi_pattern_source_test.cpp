// The pattern search serves both the ordered parts and the filler parts.
// Whole runs with filler parts keep their recorded plans; the search's
// shortcuts change nothing for filler parts; and the caches the two sources
// share (list checks, weights) never carry one source's state into the other.
#include "kernel/BoardPattern.h"
#include "kernel/FillerParts.h"
#include "kernel/StepSupport.h"
#include "tests/kernel/KernelFixture.h"

#include <fstream>
#include <sstream>

using namespace kalvitest;

namespace {

// Runs the job through the library's own steps on the test thread and
// returns the result as text with the duration left out; the faults the
// plan checker finds go to *faults, the count of placed filler pieces to
// *fillers.
std::string RunText(TestJob& job, bool shortcuts = true, std::string* faults = nullptr, int* fillers = nullptr)
{
    MessageLog log;
    TOptiControl control{};
    log.Control = &control;
    kalvi::TOptiThread t(&MessageLog::Proc, &log, nullptr);
    t.Muster.MemoErlaubt = shortcuts;
    t.RunJob(&control, job.Bind());
    const TOptiErgebins& r = t.Ergebnis();
    if (faults)
        *faults = Faults(job, r);
    if (fillers) {
        *fillers = 0;
        for (int32_t p = 0; p < r.Plane.Count; ++p)
            for (int32_t i = 0; i < r.Plane.Data[p].Count; ++i)
                *fillers += r.Plane.Data[p].Data[i].Art == ART_FULLTEIL;
    }
    std::string s = FormatResult(r);
    const size_t a = s.find("duration_us ");
    if (a != std::string::npos)
        s.replace(a + 12, s.find(' ', a + 12) - a - 12, "X");
    return s;
}

std::string ReadText(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

TestJob LoadJob(const std::string& name)
{
    std::string err;
    auto job = ReadJobFile(std::string(VELTO_TEST_DIR) + "/jobs/" + name + ".job", &err);
    EXPECT_TRUE(job.has_value()) << name << ": " << err;
    return job ? *job : TestJob{};
}

} // namespace

// Each job's plans were recorded when filler parts had a search of their own;
// the shared search must give them byte for byte.
TEST(PatternSource, FillerRunsKeepTheirRecordedPlans)
{
    for (const char* name : {"fillers_ties", "fillers_many", "fillers_mode1"}) {
        TestJob job = LoadJob(name);
        std::string faults;
        int fillers = 0;
        const std::string text = RunText(job, true, &faults, &fillers);
        EXPECT_EQ(faults, "") << name;
        EXPECT_GT(fillers, 0) << name;
        EXPECT_EQ(text, ReadText(std::string(VELTO_TEST_DIR) + "/jobs/" + name + ".plans")) << name;
    }
}

// Rows remembered within a search and areas closed at once now serve the
// filler search too: switched off, the runs give the same bytes.
TEST(PatternSource, FillerSearchShortcutsChangeNothing)
{
    for (const char* name : {"fillers_ties", "fillers_many"}) {
        TestJob a = LoadJob(name), b = a;
        EXPECT_EQ(RunText(a, true), RunText(b, false)) << name;
    }
}

// Board and filler searches take turns on one thread: neither changes what
// the other finds. The filler parts have the sizes of the ordered parts, so
// what the caches remember per part number looks alike.
TEST(PatternSource, BoardAndFillerSearchesDoNotLeakIntoEachOther)
{
    TestJob job;
    job.Dat.Schnittbreite = 44;
    job.AddBoard(28000, 20700);
    // Long narrow sizes: their weights depend on the open count, which
    // differs between a part and the filler of the same number and size.
    const int32_t sizes[][2] = {{12000, 1000}, {9000, 800}, {6000, 4000}, {4500, 3000}, {3000, 3000}};
    for (const auto& s : sizes)
        job.AddPart(s[0], s[1], 3, 1);
    for (const auto& s : sizes)
        job.AddFiller(s[0], s[1], 2, 1);
    job.AddFiller(1500, 1000, 9, 1);

    kalvi::TPatternSettings s;
    s.Optionen = kalvi::TOptionString("11111111");
    s.LangeSchwelle = 20000;
    s.Restbedarf = 100.0;
    struct Out {
        double Wert = 0.0, Verbrauch = 0.0;
        int32_t Tiefe = 0;
        kalvi::TCounts Offen, Platziert;
        std::string Plan;
        bool operator==(const Out&) const = default;
    };
    auto run = [&](Kernel& k, bool filler, bool getauscht) {
        Out o;
        s.Getauscht = getauscht;
        o.Offen = filler ? k.T->FullOffen : k.T->Offen;
        o.Platziert.assign(o.Offen.size(), 0);
        kalvi::TGrafikListe plan = kalvi::FreshPlan(20000, 12000);
        auto gen = filler ? &kalvi::BuildFillerPattern : &kalvi::BuildBoardPattern;
        o.Wert = gen(*k.T, 20000, 12000, o.Offen, plan, o.Platziert, s, o.Verbrauch, o.Tiefe);
        for (const TGrafikElement& e : plan)
            o.Plan += std::to_string(e.Art) + " " + std::to_string(e.Index) + " " + std::to_string(e.Lange) + "x" +
                      std::to_string(e.Breite) + "@" + std::to_string(e.X) + "," + std::to_string(e.Y) + "\n";
        return o;
    };
    for (bool getauscht : {false, true}) {
        // Preparing normalises the job in place: each kernel gets its own copy.
        TestJob j1 = job, j2 = job, j3 = job;
        Kernel alone, fresh, turns;
        alone.Prepare(j1);
        fresh.Prepare(j2);
        turns.Prepare(j3);
        const Out board = run(alone, false, getauscht);
        const Out filler = run(fresh, true, getauscht);
        ASSERT_GT(board.Wert, 0.0);
        ASSERT_GT(filler.Wert, 0.0);
        EXPECT_NE(board.Plan, filler.Plan);
        for (int round = 0; round < 2; ++round) {
            EXPECT_TRUE(run(turns, false, getauscht) == board) << getauscht << " round " << round;
            EXPECT_TRUE(run(turns, true, getauscht) == filler) << getauscht << " round " << round;
        }
    }
}
