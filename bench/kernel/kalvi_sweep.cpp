// kalvi_sweep [--lib PATH] [--ref-lib PATH] [--jobs N] [--first I] [--seed S] [--procs N]
//             [--threads N] [--timeout S] [--out DIR] [--only SETTING]... [--quiet]
//
// Runs generated jobs over the whole interface through libKalvi.so (dlopen,
// as the program loads it) and runs the plan checker over every result. The
// jobs reach what the program's own road never does: up to 72 strategies,
// every direction, boards longer than the machine cuts in one piece, trim
// cuts, offcut minimums that pass, equal and swapped parts, groups, extra and
// optional pieces, filler parts, repetition splitting, series, the length
// mode and stops inside a progress message. Job i of a seed is always the
// same job, so a finding can be run again alone (--first i --jobs 1).
//
// Each job runs in a child process (a crash or hang is reported, not fatal),
// --procs at a time, each kernel with --threads strategy workers (default 1:
// the sequential run). --ref-lib runs every job through a second library as
// well and reports the jobs whose result bytes differ. --out writes every job
// with a finding or a difference as a text job file (with the findings as
// comments). --only (given once or more) runs only the generated jobs that
// exercise every setting named, e.g. --only "split boards" --only "filler
// parts"; a job keeps its number, and --jobs counts the jobs run. With
// --ref-lib, a job whose bytes differ gets a line with its plans that
// changed (by position, with the boards each is cut on before and after),
// its boards and its plans with findings in the reference and here. The last
// lines count the jobs per setting. Exit code 2 when a job had a finding.
#include "bench/kernel/Lcg.h"
#include "tests/support/kernel/KalviLib.h"
#include "tests/support/kernel/PlanCheck.h"
#include "tests/support/kernel/TestJob.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace kalvitest;
namespace fs = std::filesystem;

namespace {

// A generated job, its stop point (0: none) and the settings it exercises.
struct SweepJob {
    TestJob job;
    int stop = 0;
    std::vector<std::string> settings;
};

SweepJob Generate(uint64_t seed, int index)
{
    Lcg r{seed * 1000003ULL + static_cast<uint64_t>(index) * 7919ULL + 17};
    for (int i = 0; i < 4; ++i)
        r.Next();
    SweepJob s;
    TestJob& j = s.job;
    TOptiDat& d = j.Dat;
    auto note = [&](const char* what) { s.settings.push_back(what); };

    d.Strategien = r.Chance(65) ? r.Range(37, 72) : (r.Chance(50) ? 8 : r.Range(1, 36));
    d.Modus = r.Chance(10) ? 0 : (r.Chance(10) ? 1 : (r.Chance(15) ? r.Range(2, 6) : 7));
    d.Richtung = r.Range(0, 2);
    d.Schnittbreite = r.Chance(30) ? 0 : (r.Chance(50) ? 44 : r.Range(1, 80));

    // Boards: mostly type 1, sometimes stock boards of type 0 or 2 beside.
    const int boards = r.Chance(60) ? 1 : r.Range(2, 3);
    int32_t longest = 0, widest = 0;
    for (int b = 0; b < boards; ++b) {
        const int32_t typ = (b == 0 || r.Chance(60)) ? 1 : (r.Chance(50) ? 0 : 2);
        TOptiPlatte& p = j.AddBoard(r.Range(6000, 40000), r.Range(3000, 21000), r.Chance(60) ? 9999 : r.Range(1, 6),
                                    typ);
        p.Prioritat = r.Chance(70) ? 0.0 : r.Range(0, 100) / 100.0;
        if (r.Chance(50)) {
            p.RandB1 = r.Range(0, 300);
            p.RandB2 = r.Range(0, 300);
            p.RandL1 = r.Range(0, 300);
            p.RandL2 = r.Range(0, 300);
        }
        longest = std::max({longest, p.Lange, p.Breite});
        widest = std::max(widest, std::min(p.Lange, p.Breite));
    }
    d.Typ0Vorne = r.Chance(30);
    d.Typ2Lauf = r.Chance(20);
    d.Typ0Erzwingen = r.Chance(10);

    // Machine limits below a board's length: the board is planned in bands.
    if (r.Chance(45) && longest > widest + 1000) {
        d.MaxMass1 = d.MaxMass2 = r.Range(widest, longest - 500);
        if (r.Chance(30))
            d.MaxMass1 = std::min(longest + 1000, d.MaxMass1 + r.Range(0, 3000));
    }
    if (r.Chance(40)) {
        d.Besaumung = r.Chance(30) ? r.Range(1, 2000) : r.Range(2000, 30000);
        d.Besaumbreite = r.Range(0, 400);
    }
    if (r.Chance(20)) {
        d.Blockung = r.Range(0, 600);
        d.BlockungMin = r.Range(0, 200);
    }
    if (r.Chance(50)) {
        d.MinRestLange = r.Range(0, 6000);
        d.MinRestBreite = r.Range(0, 6000);
        d.MinRestFlache = r.Range(0, 150) / 100.0;
    }
    d.RestQuer = r.Chance(50);
    d.RestZuStreifen = r.Chance(70);
    d.NachfullOption = r.Chance(70);
    d.OhneAnzahlPrufung = r.Chance(70);
    if (r.Chance(10)) {
        d.SerieAktiv = 1;
        d.Serienteiler = r.Range(1, 5);
    }
    if (d.Modus == 0) {
        d.ReserveLange = r.Range(0, 1500);
        d.AbfallLange = r.Range(0, 600);
    }

    // Parts: from a small set of sizes (equal and swapped entries, ties in
    // every order) or drawn freely; now and then longer than a board.
    const bool palette = r.Chance(35);
    std::vector<std::pair<int32_t, int32_t>> sizes;
    for (int k = 0; k < 4; ++k)
        sizes.push_back({r.Range(500, widest / 2 + 500), r.Range(300, widest / 3 + 300)});
    const int parts = r.Range(1, 22);
    for (int k = 0; k < parts; ++k) {
        int32_t l, w;
        if (palette) {
            const auto [a, b] = sizes[r.Next() % sizes.size()];
            const bool swap = r.Chance(40);
            l = swap ? b : a;
            w = swap ? a : b;
        } else {
            l = r.Range(200, std::max(400, longest * 2 / 3));
            w = r.Range(200, std::max(400, widest * 2 / 3));
        }
        TOptiTeil& t = j.AddPart(l, w, r.Range(1, 8), r.Chance(65) ? 1 : 0);
        t.Kennung = r.Chance(70) ? 0 : r.Range(1, 2);
        t.Gruppe = r.Chance(80) ? 0 : r.Range(1, 4);
        if (r.Chance(15))
            t.Mehrmenge = r.Range(0, 3);
        if (r.Chance(15))
            t.Mindermenge = r.Range(0, 4);
    }
    const int fillers = r.Chance(30) ? r.Range(1, 5) : 0;
    for (int k = 0; k < fillers; ++k) {
        TOptiTeil& t = j.AddFiller(r.Range(200, 3000), r.Range(200, 3000), r.Range(1, 30), r.Chance(60) ? 1 : 0);
        t.Gruppe = r.Chance(85) ? 0 : r.Range(1, 3);
    }
    if (r.Chance(12))
        s.stop = r.Range(1, 12);

    note(d.Strategien >= 37 ? "strategies 37-72" : (d.Strategien == 8 ? "strategies 8" : "strategies 1-36"));
    if (d.Modus == 0)
        note("length mode");
    else if (d.Modus <= 1)
        note("mode 1");
    if (d.Richtung == 2)
        note("direction 2");
    if (d.MaxMass1 < longest || d.MaxMass2 < longest)
        note("split boards");
    if (d.Besaumung > 0)
        note("trim cuts");
    if (d.Blockung > 0)
        note("merged strips with extra length");
    if (palette)
        note("equal and swapped parts");
    if (fillers > 0)
        note("filler parts");
    if (!d.OhneAnzahlPrufung)
        note("repetition split");
    if (d.MinRestFlache < 999.0)
        note("offcut minimums that pass");
    if (d.SerieAktiv)
        note("series");
    if (s.stop > 0)
        note("stop in a progress message");
    return s;
}

// What a child reports: the outcome, a digest of the result and the job
// after the run, and the checker's findings.
struct Report {
    bool ran = false, timeout = false;
    int32_t status = 0, code = 0, plans = 0;
    uint64_t hash = 0;
    std::vector<std::string> faults;
    // Per plan: a digest of its elements and its repetition count (the
    // boards cut with it).
    std::vector<uint64_t> planHash;
    std::vector<long long> planBoards;
    long long Boards() const
    {
        long long n = 0;
        for (long long b : planBoards)
            n += b;
        return n;
    }
    // The plans that break a rule (findings that name a plan).
    int InvalidPlans() const
    {
        std::vector<int> seen;
        for (const std::string& f : faults) {
            int p = -1;
            if (std::sscanf(f.c_str(), "plan %d", &p) == 1 && p >= 0 &&
                std::find(seen.begin(), seen.end(), p) == seen.end())
                seen.push_back(p);
        }
        return static_cast<int>(seen.size());
    }
};

uint64_t Fnv(uint64_t h, const void* p, size_t n)
{
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        h = (h ^ b[i]) * 1099511628211ULL;
    return h;
}

std::string RunInChild(const std::string& lib, SweepJob s, int threads, int timeout)
{
    setenv("KALVI_THREADS", std::to_string(threads).c_str(), 1);
    KalviLib kalvi;
    std::string err;
    if (!kalvi.Load(lib, &err))
        return "error " + err;
    std::vector<int32_t> stock;
    for (const TOptiTeil& t : s.job.Fullteile)
        stock.push_back(t.Stuckzahl);
    TOptiControl control{};
    MessageLog log;
    log.Control = &control;
    log.StopAfterProgress = s.stop;
    void* t = nullptr;
    kalvi.Create(&t, &MessageLog::Proc, &log);
    if (!t || !kalvi.Start(t, &control, s.job.Bind()))
        return "error no start";
    if (!log.WaitResult(std::chrono::seconds(timeout)))
        return "timeout";
    const TOptiErgebins& r = *log.Result;
    uint64_t h = 1469598103934665603ULL;
    h = Fnv(h, &r.Status, sizeof r.Status);
    h = Fnv(h, &r.Code, sizeof r.Code);
    std::string plans;
    for (int32_t p = 0; p < r.Plane.Count; ++p) {
        const TGrafikListeArray& pl = r.Plane.Data[p];
        const size_t bytes = sizeof(TGrafikElement) * static_cast<size_t>(pl.Count);
        h = Fnv(h, pl.Data, bytes);
        plans += "plan " + std::to_string(Fnv(1469598103934665603ULL, pl.Data, bytes)) + " " +
                 std::to_string(pl.Count > 0 ? pl.Data[0].Index : 0) + "\n";
    }
    h = Fnv(h, s.job.Teile.data(), s.job.Teile.size() * sizeof(TOptiTeil));
    h = Fnv(h, s.job.Fullteile.data(), s.job.Fullteile.size() * sizeof(TOptiTeil));
    CheckOptions opt;
    opt.FillerStock = stock;
    std::string out = "result " + std::to_string(r.Status) + " " + std::to_string(r.Code) + " " +
                      std::to_string(r.Plane.Count) + " " + std::to_string(h) + "\n" + plans;
    for (const std::string& f : CheckResult(s.job.Dat, r, opt))
        out += "fault " + f + "\n";
    kalvi.Free(t);
    return out;
}

// A running child: its pid and the pipe it reports through.
struct Child {
    pid_t pid = -1;
    int fd = -1;
};

Child Spawn(const std::string& lib, const SweepJob& s, int threads, int timeout)
{
    int fd[2];
    if (pipe(fd) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
        const std::string out = RunInChild(lib, s, threads, timeout);
        size_t done = 0;
        while (done < out.size()) {
            const ssize_t w = write(fd[1], out.data() + done, out.size() - done);
            if (w <= 0)
                break;
            done += static_cast<size_t>(w);
        }
        std::_Exit(0);
    }
    close(fd[1]);
    return {pid, fd[0]};
}

Report Collect(Child c)
{
    Report rep;
    if (c.pid < 0)
        return rep;
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(c.fd, buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<size_t>(n));
    close(c.fd);
    int st = 0;
    waitpid(c.pid, &st, 0);
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t nl = text.find('\n', pos);
        const std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = (nl == std::string::npos) ? text.size() : nl + 1;
        if (line.rfind("result ", 0) == 0) {
            unsigned long long h = 0;
            if (std::sscanf(line.c_str(), "result %d %d %d %llu", &rep.status, &rep.code, &rep.plans, &h) == 4) {
                rep.hash = h;
                rep.ran = true;
            }
        } else if (line.rfind("plan ", 0) == 0) {
            unsigned long long ph = 0;
            long long boards = 0;
            if (std::sscanf(line.c_str(), "plan %llu %lld", &ph, &boards) == 2) {
                rep.planHash.push_back(ph);
                rep.planBoards.push_back(boards);
            }
        } else if (line.rfind("fault ", 0) == 0) {
            rep.faults.push_back(line.substr(6));
        } else if (line == "timeout") {
            rep.timeout = true;
        }
    }
    if (!rep.ran && !rep.timeout)
        rep.faults.push_back(WIFSIGNALED(st) ? "the run died by signal " + std::to_string(WTERMSIG(st))
                                             : "no result (" + text + ")");
    if (rep.timeout)
        rep.faults.push_back("no result within the time limit");
    return rep;
}

} // namespace

int main(int argc, char** argv)
{
    std::string lib = std::string(VELTO_BIN_DIR) + "/libKalvi.so", refLib, outDir;
    uint64_t seed = 1;
    int jobs = 1000, first = 0, procs = 3, threads = 1, timeout = 300;
    bool quiet = false;
    std::vector<std::string> only;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
        if (a == "--lib")
            lib = next();
        else if (a == "--ref-lib")
            refLib = next();
        else if (a == "--jobs")
            jobs = std::atoi(next().c_str());
        else if (a == "--first")
            first = std::atoi(next().c_str());
        else if (a == "--seed")
            seed = std::strtoull(next().c_str(), nullptr, 10);
        else if (a == "--procs")
            procs = std::max(1, std::atoi(next().c_str()));
        else if (a == "--threads")
            threads = std::max(1, std::atoi(next().c_str()));
        else if (a == "--timeout")
            timeout = std::atoi(next().c_str());
        else if (a == "--out")
            outDir = next();
        else if (a == "--only")
            only.push_back(next());
        else if (a == "--quiet")
            quiet = true;
        else {
            std::fprintf(stderr, "usage: kalvi_sweep [--lib PATH] [--ref-lib PATH] [--jobs N] [--first I] [--seed S] "
                                 "[--procs N] [--threads N] [--timeout S] [--out DIR] [--only SETTING]... "
                                 "[--quiet]\n");
            return 1;
        }
    }
    if (!outDir.empty())
        fs::create_directories(outDir);

    std::map<std::string, int> perSetting, faultsPerSetting, changedPerSetting;
    int withFaults = 0, changed = 0, refFaults = 0, stopped = 0;
    long long invalidPlans = 0, refInvalidPlans = 0, plansChanged = 0, boardsBefore = 0, boardsAfter = 0;
    // Whether a generated job exercises every setting of --only.
    auto wanted = [&](const SweepJob& s) {
        for (const std::string& o : only)
            if (std::find(s.settings.begin(), s.settings.end(), o) == s.settings.end())
                return false;
        return true;
    };
    // Runs the jobs in windows of --procs children per library.
    int next = first, run = 0;
    while (run < jobs) {
        std::vector<SweepJob> batch;
        std::vector<int> number;
        int misses = 0;   // a setting no job exercises (a misspelt --only) ends the sweep
        while (static_cast<int>(batch.size()) < procs && run < jobs && misses < 100000) {
            SweepJob s = Generate(seed, next);
            if (wanted(s)) {
                batch.push_back(std::move(s));
                number.push_back(next);
                ++run;
                misses = 0;
            } else {
                ++misses;
            }
            ++next;
        }
        const int n = static_cast<int>(batch.size());
        if (n == 0) {
            std::fprintf(stderr, "no generated job exercises every setting of --only\n");
            break;
        }
        std::vector<Child> kids, refKids;
        for (const SweepJob& s : batch)
            kids.push_back(Spawn(lib, s, threads, timeout));
        std::vector<Report> reps, refReps(static_cast<size_t>(n));
        for (Child& c : kids)
            reps.push_back(Collect(c));
        if (!refLib.empty()) {
            for (int k = 0; k < n; ++k)
                refKids.push_back(Spawn(refLib, batch[static_cast<size_t>(k)], threads, timeout));
            for (int k = 0; k < n; ++k)
                refReps[static_cast<size_t>(k)] = Collect(refKids[static_cast<size_t>(k)]);
        }
        for (int k = 0; k < n; ++k) {
            const SweepJob& s = batch[static_cast<size_t>(k)];
            const Report& rep = reps[static_cast<size_t>(k)];
            const Report& ref = refReps[static_cast<size_t>(k)];
            const bool differs = !refLib.empty() && (rep.hash != ref.hash || rep.ran != ref.ran);
            for (const std::string& st : s.settings) {
                ++perSetting[st];
                if (!rep.faults.empty())
                    ++faultsPerSetting[st];
                if (differs)
                    ++changedPerSetting[st];
            }
            withFaults += !rep.faults.empty();
            changed += differs;
            refFaults += !ref.faults.empty();
            invalidPlans += rep.InvalidPlans();
            refInvalidPlans += ref.InvalidPlans();
            // The plans that differ from the reference's plan in the same
            // place (or have none there), with their boards before and after.
            std::string planChanges;
            int planChanged = 0;
            if (differs) {
                const size_t n = std::max(rep.planHash.size(), ref.planHash.size());
                for (size_t p = 0; p < n; ++p) {
                    const bool here = p < rep.planHash.size(), there = p < ref.planHash.size();
                    if (here && there && rep.planHash[p] == ref.planHash[p])
                        continue;
                    ++planChanged;
                    planChanges += " " + std::to_string(p) + " (" + (there ? std::to_string(ref.planBoards[p]) : "-") +
                                   " -> " + (here ? std::to_string(rep.planBoards[p]) : "-") + ")";
                }
                plansChanged += planChanged;
                boardsBefore += ref.Boards();
                boardsAfter += rep.Boards();
            }
            stopped += rep.code == KALVI_STOPPED;
            std::string settings;
            for (const std::string& st : s.settings)
                settings += (settings.empty() ? "" : ", ") + st;
            if (!quiet || !rep.faults.empty() || differs) {
                std::printf("job %d: status %d code %d plans %d%s%s [%s]\n", number[static_cast<size_t>(k)], rep.status, rep.code, rep.plans,
                            differs ? (ref.faults.empty() ? ", differs from the reference"
                                                          : ", differs from the reference (which had findings)")
                                    : "",
                            rep.faults.empty() ? "" : ", FINDINGS", settings.c_str());
                if (differs)
                    std::printf("    plans changed %d of %zu (reference %zu):%s; boards %lld -> %lld; "
                                "plans with findings %d -> %d\n",
                                planChanged, rep.planHash.size(), ref.planHash.size(), planChanges.c_str(),
                                ref.Boards(), rep.Boards(), ref.InvalidPlans(), rep.InvalidPlans());
                for (const std::string& f : rep.faults)
                    std::printf("    %s\n", f.c_str());
            }
            if (!outDir.empty() && (!rep.faults.empty() || differs)) {
                const int nr = number[static_cast<size_t>(k)];
                std::ofstream f(fs::path(outDir) / ("sweep_" + std::to_string(nr) + ".job"));
                f << "# kalvi_sweep seed " << seed << " job " << nr;
                if (s.stop > 0)
                    f << ", stop in progress message " << s.stop;
                f << "\n# settings: " << settings << "\n";
                for (const std::string& fault : rep.faults)
                    f << "# finding: " << fault << "\n";
                for (const std::string& fault : ref.faults)
                    f << "# reference finding: " << fault << "\n";
                f << FormatJobText(s.job);
            }
        }
        std::fflush(stdout);
    }
    std::printf("jobs %d (seed %llu, from %d to %d", run, static_cast<unsigned long long>(seed), first, next - 1);
    for (const std::string& o : only)
        std::printf(", %s", o.c_str());
    std::printf("), with findings %d, stopped %d, plans with findings %lld", withFaults, stopped, invalidPlans);
    if (!refLib.empty())
        std::printf(", differing from the reference %d, reference with findings %d, reference plans with findings "
                    "%lld, plans changed %lld, boards of the differing jobs %lld -> %lld",
                    changed, refFaults, refInvalidPlans, plansChanged, boardsBefore, boardsAfter);
    std::printf("\n");
    for (const auto& [st, count] : perSetting) {
        std::printf("  %-32s %6d jobs, %4d with findings", st.c_str(), count, faultsPerSetting[st]);
        if (!refLib.empty())
            std::printf(", %4d differ", changedPerSetting[st]);
        std::printf("\n");
    }
    return withFaults > 0 ? 2 : 0;
}
