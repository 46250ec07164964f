// Every plan the kernel returns is a sound guillotine plan on every setting
// its interface takes, not only on the program's own road. The jobs here once
// broke a plan rule: pieces overlapping with 37 strategies and more, parts and
// trim cuts past the board on split boards with trim cuts, a trim cut of
// negative length or over the parts of a strip, merged strips lengthened over
// each other, a stopped run writing back unmerged entries beside its plans,
// bands of split boards longer than the machine limit (the only band of a
// plan without rest strips too: the board's rest given to a strip, a merged
// strip's extra length, the trailing trim cut), a filler part across a column
// cut; and two stops that were seen a board pass late. Each job runs one
// strategy after the other and on the worker pool, and the plan checker reads
// every result.
#include "tests/kernel/KernelFixture.h"

using namespace kalvitest;

namespace {

struct Outcome {
    int32_t Status = 0, Code = 0, Plans = 0;
    std::string Faults;
};

// Runs the job of tests/kernel/jobs on the test thread with the library's
// own steps and Threads strategy workers; Stop > 0 sets the abort byte inside
// that progress message.
Outcome RunCase(const std::string& name, int32_t Threads, int Stop = 0)
{
    std::string err;
    auto job = ReadJobFile(std::string(VELTO_TEST_DIR) + "/jobs/" + name + ".job", &err);
    if (!job) {
        ADD_FAILURE() << name << ": " << err;
        return {};
    }
    CheckOptions opt;
    for (const TOptiTeil& t : job->Fullteile)
        opt.FillerStock.push_back(t.Stuckzahl);
    MessageLog log;
    TOptiControl control{};
    log.Control = &control;
    log.StopAfterProgress = Stop;
    kalvi::TOptiThread t(&MessageLog::Proc, &log, nullptr);
    t.Threads = Threads;
    t.RunJob(&control, job->Bind());
    const TOptiErgebins& r = t.Ergebnis();
    return {r.Status, r.Code, r.Plane.Count, Faults(*job, r, opt)};
}

} // namespace

TEST(KalviValidPlan, KernelCasesGiveSoundPlans)
{
    // name, stop point; the outcome of the run one strategy after the other
    // (the pool's runs go ahead of the progress messages, so a stop set in one
    // of them ends the pool's work at another point).
    struct Case {
        const char* name;
        int stop;
        int32_t status, code;
        int32_t plans;
    } const cases[] = {
        {"overlap_a", 0, 1, KALVI_OK, 2},            // 37 strategies: crossed strips
        {"overlap_b", 0, 1, KALVI_OK, 2},            // 48 strategies, kerf 0
        {"split_trim_outside", 0, 1, KALVI_OK, 2},   // bands separated by trim cuts
        {"trimcut", 0, 1, KALVI_OK, 1},              // the last trim cut at the board's end
        {"trim_negative_cut", 0, 1, KALVI_OK, 19},   // trim cuts on the program's 8 strategies
        {"trimcut_grouped_strips", 0, 1, KALVI_OK, 2},
        {"trimcut_joined_strips", 0, 1, KALVI_OK, 13},
        {"blocking_merged_strips", 0, 1, KALVI_OK, 2},   // merged strips side by side, each lengthened
        {"split_band_over_limit", 0, 1, KALVI_OK, 2},    // a merged strip's extra within the band's limit
        {"split_last_band_over_limit", 0, 1, KALVI_OK, 2},   // in the last band too
        {"trimcut_band_over_limit", 0, -1, KALVI_NO_STOCK, 2},   // the separator's cuts within the limit
        // Split boards whose plan keeps a single band, without a rest strip:
        {"split_one_band_rest_to_strip", 0, 1, KALVI_OK, 1},           // the board's rest not given
        {"split_one_band_rest_given_past_limit", 0, 1, KALVI_OK, 1},   // to any of three strips
        {"split_one_band_blockung_past_limit", 0, 1, KALVI_OK, 2},     // a merged strip's extra bounded
        {"split_trailing_trimcut_last_band", 0, -1, KALVI_NO_FIT, 2},     // the trailing trim cut too
        {"filler_across_cut", 0, 1, KALVI_OK, 13},       // a released column's area split at the cut
        {"stop_unmerged", 1, 0, KALVI_STOPPED, 1},   // stopped after a complete run
        {"stop_ignored", 1, -1, KALVI_STOPPED, 0},   // seen in the next pass's search
        {"stop_status", 6, -1, KALVI_STOPPED, 0},
    };
    for (const Case& c : cases) {
        const Outcome seq = RunCase(c.name, 1, c.stop);
        EXPECT_EQ(seq.Faults, "") << c.name;
        EXPECT_EQ(seq.Status, c.status) << c.name;
        EXPECT_EQ(seq.Code, c.code) << c.name;
        EXPECT_EQ(seq.Plans, c.plans) << c.name;
        const Outcome pool = RunCase(c.name, 3, c.stop);
        EXPECT_EQ(pool.Faults, "") << c.name << " on the worker pool";
        if (c.stop == 0) {
            EXPECT_EQ(std::tie(pool.Status, pool.Code, pool.Plans), std::tie(seq.Status, seq.Code, seq.Plans))
                << c.name;
        }
    }
}

// Equal parts merged into one entry: wherever a stop comes, the entries the
// result's plans count on are written back merged.
TEST(KalviValidPlan, StopsAtEveryProgressMessageWriteBackMergedEntries)
{
    for (int stop = 1; stop <= 23; ++stop) {
        const Outcome o = RunCase("stop_unmerged_new", 1, stop);
        EXPECT_EQ(o.Faults, "") << "stop in message " << stop;
        EXPECT_EQ(o.Code, KALVI_STOPPED) << "stop in message " << stop;
    }
    for (int stop : {1, 12, 23})
        EXPECT_EQ(RunCase("stop_unmerged_new", 3, stop).Faults, "") << "stop in message " << stop << " on the pool";
}
