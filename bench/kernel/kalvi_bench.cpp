// kalvi_bench [--lib PATH] [--data DIR] [--only NAME] [--strategies N] [--timeout S] [--check]
//
// Measures the kernel as the program uses it (libKalvi.so through dlopen, the
// main program's job settings). Jobs:
//   gen20, gen200, gen1000  generated parts (fixed seed) on 2800 x 2070 mm boards
//   <instance>              every <instance>_items.csv / _bins.csv pair in DIR
//                           (default ../shared/bench-data/roadef2018 beside the checkout)
// Each job runs in a child process, so the peak memory reported is the job's
// own. Columns: job, pieces, status, code, plans, boards used, lower bound
// (ceil of piece area / board area), yield (piece area / used board area),
// wall time, kernel duration, peak RSS.
#include "bench/kernel/Lcg.h"
#include "tests/support/kernel/KalviLib.h"
#include "tests/support/kernel/PlanCheck.h"
#include "tests/support/kernel/TestJob.h"
#include "kernel/OptiThread.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace kalvitest;
namespace fs = std::filesystem;

namespace {

struct BenchJob {
    std::string name;
    TestJob job;
    long long pieces = 0;
    double pieceArea = 0.0;   // m^2, without kerf
    double boardArea = 0.0;   // m^2 of one board
};

void Settings(TestJob& j, int32_t maxMass, int32_t strategies)
{
    j.Dat.MaxMass1 = maxMass;
    j.Dat.MaxMass2 = maxMass;
    j.Dat.Schnittbreite = 44;
    j.Dat.Strategien = strategies;
}

BenchJob Generated(int parts, int strategies)
{
    BenchJob b;
    b.name = "gen" + std::to_string(parts);
    Settings(b.job, 28000, strategies);
    b.job.AddBoard(28000, 20700);
    b.boardArea = 2.8 * 2.07;
    Lcg rng{static_cast<uint64_t>(parts) * 7919u};
    for (int i = 0; i < parts; ++i) {
        const int32_t l = rng.Range(1500, 12000);
        const int32_t w = rng.Range(1000, 6000);
        const int32_t n = rng.Range(1, 6);
        b.job.AddPart(l, w, n, rng.Next() % 4 != 0);
        b.pieces += n;
        b.pieceArea += n * (l / 1e4) * (w / 1e4);
    }
    return b;
}

bool ReadCsv(const fs::path& p, std::vector<std::vector<long>>& rows)
{
    std::ifstream f(p);
    if (!f)
        return false;
    std::string line;
    std::getline(f, line);   // header
    while (std::getline(f, line)) {
        std::vector<long> r;
        std::stringstream ss(line);
        std::string cell;
        while (std::getline(ss, cell, ','))
            r.push_back(std::strtol(cell.c_str(), nullptr, 10));
        if (!r.empty())
            rows.push_back(r);
    }
    return true;
}

bool Instance(const fs::path& items, int strategies, BenchJob& b)
{
    std::string base = items.filename().string();
    base = base.substr(0, base.size() - std::strlen("_items.csv"));
    std::vector<std::vector<long>> it, bins;
    if (!ReadCsv(items, it) || !ReadCsv(items.parent_path() / (base + "_bins.csv"), bins) || bins.empty() ||
        bins[0].size() < 3)
        return false;
    b.name = base;
    const int32_t bw = static_cast<int32_t>(bins[0][1] * 10), bh = static_cast<int32_t>(bins[0][2] * 10);
    Settings(b.job, std::max(bw, bh), strategies);
    b.job.AddBoard(bw, bh);
    b.boardArea = (bw / 1e4) * (bh / 1e4);
    // Equal sizes (either way round) become one part with its count.
    std::map<std::pair<long, long>, int32_t> count;
    for (const auto& r : it) {
        if (r.size() < 3)
            continue;
        count[{std::max(r[1], r[2]), std::min(r[1], r[2])}] += 1;
        b.pieces += 1;
        b.pieceArea += (r[1] / 1e3) * (r[2] / 1e3);
    }
    for (auto [size, n] : count)
        b.job.AddPart(static_cast<int32_t>(size.first * 10), static_cast<int32_t>(size.second * 10), n, 1);
    return true;
}

struct Outcome {
    int32_t status = 0, code = 0, plans = 0, dauer = 0;
    long long boards = 0;
    double usedArea = 0.0;
    double wallMs = 0.0;
    double cpuS = 0.0;
    uint64_t hash = 0;   // the result's and the job's bytes after the run
    int faults = -1;
    double peakMb = 0.0;
    bool ok = false;
};

uint64_t Fnv(uint64_t h, const void* p, size_t n)
{
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        h = (h ^ b[i]) * 1099511628211ULL;
    return h;
}

// Runs in the child: load, run, report through the pipe. Threads > 0 caps
// the kernel's strategy workers (1 = the sequential run).
Outcome RunJob(const std::string& lib, BenchJob& b, int timeout, bool check, int threads)
{
    if (threads > 0)
        setenv("KALVI_THREADS", std::to_string(threads).c_str(), 1);
    else
        unsetenv("KALVI_THREADS");
    Outcome o;
    KalviLib kalvi;
    std::string err;
    if (!kalvi.Load(lib, &err)) {
        std::fprintf(stderr, "%s\n", err.c_str());
        std::_Exit(1);
    }
    TOptiControl control{};
    MessageLog log;
    log.Control = &control;
    void* t = nullptr;
    kalvi.Create(&t, &MessageLog::Proc, &log);
    const auto start = std::chrono::steady_clock::now();
    if (!t || !kalvi.Start(t, &control, b.job.Bind()))
        std::_Exit(1);
    if (!log.WaitResult(std::chrono::seconds(timeout))) {
        std::atomic_ref<uint8_t>(control.Abbruch).store(1);
        log.WaitResult(std::chrono::seconds(timeout));
    }
    o.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (log.Result) {
        const TOptiErgebins& r = *log.Result;
        o.status = r.Status;
        o.code = r.Code;
        o.plans = r.Plane.Count;
        o.dauer = r.Dauer;
        uint64_t h = 1469598103934665603ULL;
        h = Fnv(h, &r.Status, sizeof r.Status);
        h = Fnv(h, &r.Code, sizeof r.Code);
        for (int32_t p = 0; p < r.Plane.Count; ++p) {
            const TGrafikElement& hd = r.Plane.Data[p].Data[0];
            const TOptiPlatte& bd = b.job.Platten[static_cast<size_t>(hd.Wert)];
            o.boards += hd.Index;
            o.usedArea += hd.Index * (bd.Lange / 1e4) * (bd.Breite / 1e4);
            h = Fnv(h, r.Plane.Data[p].Data, sizeof(TGrafikElement) * static_cast<size_t>(r.Plane.Data[p].Count));
        }
        h = Fnv(h, b.job.Teile.data(), b.job.Teile.size() * sizeof(TOptiTeil));
        h = Fnv(h, b.job.Fullteile.data(), b.job.Fullteile.size() * sizeof(TOptiTeil));
        h = Fnv(h, b.job.Platten.data(), b.job.Platten.size() * sizeof(TOptiPlatte));
        o.hash = h;
        if (check)
            o.faults = static_cast<int>(CheckResult(b.job.Dat, r).size());
    }
    kalvi.Free(t);
    o.ok = true;
    return o;
}

// Runs the job in a child process; the child's CPU time and peak memory come
// from its resource usage.
Outcome InChild(const std::string& lib, BenchJob& b, int timeout, bool check, int threads)
{
    Outcome o;
    int fd[2];
    if (pipe(fd) != 0)
        return o;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
        const Outcome r = RunJob(lib, b, timeout, check, threads);
        (void)!write(fd[1], &r, sizeof r);
        std::_Exit(0);
    }
    close(fd[1]);
    const bool got = read(fd[0], &o, sizeof o) == static_cast<ssize_t>(sizeof o);
    close(fd[0]);
    int st = 0;
    struct rusage ru {};
    wait4(pid, &st, 0, &ru);
    if (!got)
        return Outcome{};
    o.cpuS = ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec + ru.ru_stime.tv_usec / 1e6;
    o.peakMb = ru.ru_maxrss / 1024.0;
    return o;
}

// A generated job of n parts for the large-job measurements.
BenchJob Large(int parts)
{
    BenchJob b = Generated(parts, 8);
    b.name = "gen" + std::to_string(parts);
    return b;
}

// Preparation of a large job on the kernel core: normalisation, weights and
// the prepared lists of one strategy run, timed.
void Preparation(int parts)
{
    BenchJob b = Large(parts);
    kalvi::TOptiThread t(nullptr, nullptr);
    TOptiControl control{};
    t.Job = b.job.Bind();
    t.Control = &control;
    const auto start = std::chrono::steady_clock::now();
    t.NormaliseJob();
    auto copy = [](const auto& v, auto& into) { into.assign(v.begin(), v.end()); };
    copy(b.job.Teile, t.ArbTeile);
    copy(b.job.Platten, t.ArbPlatten);
    copy(b.job.Fullteile, t.ArbFullteile);
    t.WeighParts(t.ArbTeile);
    t.BuildPartLists();
    t.WeighParts(t.ArbFullteile);
    t.BuildFillerLists();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("preparation %-9s parts %6d  entries %6zu  %.3f s\n", b.name.c_str(), parts, t.TeileA1.size(), s);
}

// Cancel latency through the library: start a large job, set the abort byte
// after a delay, free the object (which joins the worker); the time from the
// abort to the return of the free.
void CancelLatency(const std::string& lib, int parts, const std::vector<int>& delaysMs)
{
    KalviLib kalvi;
    std::string err;
    if (!kalvi.Load(lib, &err)) {
        std::fprintf(stderr, "%s\n", err.c_str());
        return;
    }
    for (int delay : delaysMs) {
        BenchJob b = Large(parts);
        TOptiControl control{};
        MessageLog log;
        log.Control = &control;
        void* t = nullptr;
        kalvi.Create(&t, &MessageLog::Proc, &log);
        if (!t || !kalvi.Start(t, &control, b.job.Bind()))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        const auto stop = std::chrono::steady_clock::now();
        std::atomic_ref<uint8_t>(control.Abbruch).store(1);
        const bool result = log.WaitResult(std::chrono::seconds(600));
        const double toResult = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - stop).count();
        kalvi.Free(t);
        const double toJoin = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - stop).count();
        std::printf("cancel %-9s after %6d ms: result %s after %8.1f ms, joined after %8.1f ms (code %d)\n",
                    b.name.c_str(), delay, result ? "came" : "missing", toResult, toJoin,
                    result ? log.Result->Code : 0);
        std::fflush(stdout);
    }
}

// Memory and time against the number of part kinds: a generated job of n
// kinds per entry of Kinds, each in a child process, stopped after Timeout
// seconds when it has not finished. Threads as for the job runs.
void KindsScaling(const std::string& lib, const std::vector<int>& kinds, int strategies, int timeout, int threads)
{
    std::printf("%-8s %8s %8s %6s %5s %6s %9s %9s %8s %9s\n", "kinds", "pieces", "entries", "status", "code", "plans",
                "wall_s", "cpu_s", "peak_MB", "KB/kind");
    for (int n : kinds) {
        BenchJob b = Generated(n, strategies);
        const Outcome o = InChild(lib, b, timeout, false, threads);
        if (!o.ok) {
            std::printf("%-8d failed\n", n);
            continue;
        }
        std::printf("%-8d %8lld %8zu %6d %5d %6d %9.3f %9.3f %8.1f %9.2f%s\n", n, b.pieces, b.job.Teile.size(),
                    o.status, o.code, o.plans, o.wallMs / 1000.0, o.cpuS, o.peakMb, o.peakMb * 1024.0 / n,
                    o.code == KALVI_STOPPED ? "  (stopped at the time limit)" : "");
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::string lib = std::string(VELTO_BIN_DIR) + "/libKalvi.so";
    std::string refLib;
    fs::path data = fs::path(VELTO_SOURCE_DIR) / ".." / "shared" / "bench-data" / "roadef2018";
    std::string only;
    int strategies = 8, timeout = 600, threads = 0, prep = 0, cancel = 0;
    std::vector<int> kinds;
    bool check = false, parallelOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--lib" && i + 1 < argc)
            lib = argv[++i];
        else if (a == "--ref-lib" && i + 1 < argc)
            refLib = argv[++i];
        else if (a == "--data" && i + 1 < argc)
            data = argv[++i];
        else if (a == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (a == "--strategies" && i + 1 < argc)
            strategies = std::atoi(argv[++i]);
        else if (a == "--timeout" && i + 1 < argc)
            timeout = std::atoi(argv[++i]);
        else if (a == "--threads" && i + 1 < argc)
            threads = std::atoi(argv[++i]);
        else if (a == "--prep" && i + 1 < argc)
            prep = std::atoi(argv[++i]);
        else if (a == "--cancel" && i + 1 < argc)
            cancel = std::atoi(argv[++i]);
        else if (a == "--kinds" && i + 1 < argc) {
            std::stringstream list(argv[++i]);
            std::string n;
            while (std::getline(list, n, ','))
                kinds.push_back(std::atoi(n.c_str()));
        } else if (a == "--parallel-only")
            parallelOnly = true;
        else if (a == "--check")
            check = true;
        else {
            std::fprintf(stderr, "usage: kalvi_bench [--lib PATH] [--ref-lib PATH] [--data DIR] [--only NAME] "
                                 "[--strategies N] [--threads N] [--timeout S] [--check] [--parallel-only]\n"
                                 "       kalvi_bench --prep PARTS | --cancel PARTS [--lib PATH]\n"
                                 "       kalvi_bench --kinds N[,N...] [--lib PATH] [--threads N] [--timeout S]\n");
            return 1;
        }
    }
    if (prep > 0) {
        Preparation(prep);
        return 0;
    }
    if (!kinds.empty()) {
        KindsScaling(lib, kinds, strategies, timeout, threads);
        return 0;
    }
    if (cancel > 0) {
        CancelLatency(lib, cancel, {200, 1000, 5000});
        return 0;
    }

    std::vector<BenchJob> jobs;
    for (int n : {20, 200, 1000})
        jobs.push_back(Generated(n, strategies));
    // Any other generated size on request (gen5000: the large job).
    if (only.size() > 3 && only.rfind("gen", 0) == 0 && only.find_first_not_of("0123456789", 3) == std::string::npos) {
        const int n = std::atoi(only.c_str() + 3);
        if (n > 0 && n != 20 && n != 200 && n != 1000)
            jobs.push_back(Generated(n, strategies));
    }
    std::vector<fs::path> items;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(data, ec))
        if (e.path().filename().string().ends_with("_items.csv"))
            items.push_back(e.path());
    if (ec)
        std::fprintf(stderr, "no instances in %s (%s)\n", data.string().c_str(), ec.message().c_str());
    std::sort(items.begin(), items.end());
    for (const fs::path& p : items) {
        BenchJob b;
        if (Instance(p, strategies, b))
            jobs.push_back(std::move(b));
    }

    // The sequential run (the reference library, or this one with one
    // worker) and the parallel run of every job, their times and whether
    // both gave the same bytes.
    std::printf("%-8s %6s %6s %5s %6s %6s %7s %9s %9s %9s %9s %9s %6s %5s %8s%s\n", "job", "pieces", "status",
                "code", "boards", "lbound", "yield", "seq_s", "par_s", "ratio", "seq_cpu_s", "par_cpu_s", "same", "",
                "peak_MB", check ? " faults" : "");
    long long sumBoards = 0, sumLower = 0;
    bool allSame = true;
    for (BenchJob& b : jobs) {
        if (!only.empty() && b.name != only)
            continue;
        Outcome seq;
        if (!parallelOnly)
            seq = InChild(refLib.empty() ? lib : refLib, b, timeout, false, 1);
        const Outcome par = InChild(lib, b, timeout, check, threads);
        if (!par.ok || (!parallelOnly && !seq.ok)) {
            std::printf("%-8s failed\n", b.name.c_str());
            continue;
        }
        const long long lower = static_cast<long long>(std::ceil(b.pieceArea / b.boardArea - 1e-9));
        const double yield = par.usedArea > 0 ? b.pieceArea / par.usedArea : 0.0;
        const bool same = parallelOnly || seq.hash == par.hash;
        allSame = allSame && same;
        sumBoards += par.boards;
        sumLower += lower;
        std::printf("%-8s %6lld %6d %5d %6lld %6lld %7.4f %9.3f %9.3f %9.2f %9.3f %9.3f %6s %5s %8.1f",
                    b.name.c_str(), b.pieces, par.status, par.code, par.boards, lower, yield, seq.wallMs / 1000.0,
                    par.wallMs / 1000.0, par.wallMs > 0 ? seq.wallMs / par.wallMs : 0.0, seq.cpuS, par.cpuS,
                    parallelOnly ? "-" : (same ? "yes" : "NO"), "", par.peakMb);
        if (check)
            std::printf(" %6d", par.faults);
        std::printf("\n");
        std::fflush(stdout);
    }
    std::printf("boards %lld, lower bound %lld, results %s\n", sumBoards, sumLower,
                allSame ? "identical" : "DIFFER");
    return allSame ? 0 : 2;
}
