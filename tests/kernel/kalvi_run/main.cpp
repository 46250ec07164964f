// kalvi_run [--lib PATH] [--summary] [--check] [--stop N] [--timeout SECONDS] JOBFILE
// Loads libKalvi.so with dlopen (by default the one in the program folder),
// runs the job of JOBFILE and prints status, code, duration and the plans
// with their repetition counts and elements. --check runs the plan checker
// over the result; --stop N sets the abort byte inside progress message N.
// Exit code: 0 when the run finished (and the check passed), 1 on a usage or
// load error, 2 when the check found faults, 3 on time-out.
#include "tests/support/kernel/KalviLib.h"
#include "tests/support/kernel/PlanCheck.h"
#include "tests/support/kernel/TestJob.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    std::string lib = std::string(VELTO_BIN_DIR) + "/libKalvi.so";
    std::string file;
    bool summary = false, check = false;
    int timeout = 3600, stop = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--lib" && i + 1 < argc)
            lib = argv[++i];
        else if (a == "--summary")
            summary = true;
        else if (a == "--check")
            check = true;
        else if (a == "--timeout" && i + 1 < argc)
            timeout = std::atoi(argv[++i]);
        else if (a == "--stop" && i + 1 < argc)
            stop = std::atoi(argv[++i]);
        else if (!a.empty() && a[0] != '-' && file.empty())
            file = a;
        else {
            std::fprintf(stderr, "usage: kalvi_run [--lib PATH] [--summary] [--check] [--stop N] [--timeout S] JOBFILE\n");
            return 1;
        }
    }
    if (file.empty()) {
        std::fprintf(stderr, "usage: kalvi_run [--lib PATH] [--summary] [--check] [--stop N] [--timeout S] JOBFILE\n");
        return 1;
    }
    std::string err;
    auto job = kalvitest::ReadJobFile(file, &err);
    if (!job) {
        std::fprintf(stderr, "%s: %s\n", file.c_str(), err.c_str());
        return 1;
    }
    kalvitest::KalviLib kalvi;
    if (!kalvi.Load(lib, &err)) {
        std::fprintf(stderr, "%s: %s\n", lib.c_str(), err.c_str());
        return 1;
    }
    std::vector<int32_t> fillerStock;
    for (const TOptiTeil& t : job->Fullteile)
        fillerStock.push_back(t.Stuckzahl);

    TOptiControl control{};
    kalvitest::MessageLog log;
    log.Control = &control;
    log.StopAfterProgress = stop;
    void* thread = nullptr;
    kalvi.Create(&thread, &kalvitest::MessageLog::Proc, &log);
    if (!thread) {
        std::fprintf(stderr, "no kernel object\n");
        return 1;
    }
    if (!kalvi.Start(thread, &control, job->Bind())) {
        std::fprintf(stderr, "KalviStart returned 0\n");
        kalvi.Free(thread);
        return 1;
    }
    if (!log.WaitResult(std::chrono::seconds(timeout))) {
        std::fprintf(stderr, "no result within %d s\n", timeout);
        std::atomic_ref<uint8_t>(control.Abbruch).store(1);
        kalvi.Free(thread);
        return 3;
    }
    std::printf("%s", kalvitest::FormatResult(*log.Result, !summary).c_str());
    std::printf("progress messages %d, last percent %d\n", log.Progress, control.Prozent);
    int rc = 0;
    if (check) {
        kalvitest::CheckOptions opt;
        opt.FillerStock = fillerStock;
        const auto faults = kalvitest::CheckResult(job->Dat, *log.Result, opt);
        for (const auto& f : faults)
            std::printf("check: %s\n", f.c_str());
        std::printf("check: %s\n", faults.empty() ? "ok" : "FAULTS");
        rc = faults.empty() ? 0 : 2;
    }
    kalvi.Free(thread);
    return rc;
}
