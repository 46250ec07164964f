// Helpers of the benchmarks: whole files in and out, a timer that
// runs a reading several times and prints the fastest and slowest, and the
// same in a fresh process of its own, which also tells the reading's peak
// memory.
#pragma once

#include <QElapsedTimer>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace velto::bench {

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Processor time of this process (user and system), seconds.
inline double cpuSeconds()
{
    rusage r {};
    ::getrusage(RUSAGE_SELF, &r);
    return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec)
        + static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// The options "--<SizeOption> N" and "--runs K" of a benchmark's command
// line, each kept as given when missing.
inline void readOptions(int argc, char** argv, const char* SizeOption, std::size_t& Size, int& Runs)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == std::string("--") + SizeOption)
            Size = static_cast<std::size_t>(std::max(1, std::atoi(argv[i + 1])));
        else if (std::string(argv[i]) == "--runs")
            Runs = std::max(1, std::atoi(argv[i + 1]));
    }
}

// What `runs` calls of a reading gave: its result (a count of lines,
// records ...), the fastest and the slowest wall time and the least
// processor time.
struct Timing {
    std::size_t result = 0;
    double best = 1e300, worst = 0, cpuBest = 1e300;
};

inline Timing timeRuns(int runs, const std::function<std::size_t()>& read)
{
    Timing t;
    QElapsedTimer timer;
    for (int k = 0; k < runs; ++k) {
        const double cpu = cpuSeconds();
        timer.start();
        t.result = read();
        const double s = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        t.best = std::min(t.best, s);
        t.worst = std::max(t.worst, s);
        t.cpuBest = std::min(t.cpuBest, cpuSeconds() - cpu);
    }
    return t;
}

// Runs read `runs` times and prints what it gave.
inline void measure(const std::string& what, std::size_t bytes, int runs, const std::function<std::size_t()>& read)
{
    const Timing t = timeRuns(runs, read);
    std::printf("%-52s %8zu bytes %8zu lines  fastest %.3f s  slowest %.3f s  (processor %.3f s)\n", what.c_str(),
                bytes, t.result, t.best, t.worst, t.cpuBest);
    std::fflush(stdout);
}

// A figure of this process's memory from /proc/self/status, KiB: "VmRSS"
// (resident now) or "VmHWM" (the peak of the resident memory).
inline long statusKiB(const char* Key)
{
    std::ifstream status("/proc/self/status");
    const std::string key = std::string(Key) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + key.size());
    return 0;
}

// Starts the count of the peak resident memory afresh at what is resident
// now, so that the start-up of the process does not count; false where the
// kernel does not offer it.
inline bool resetPeakMemory()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

// What a reading measured in a process of its own gives: the result, the
// fastest and slowest wall time, the least processor time, the process's
// resident memory before the first reading and its peak (KiB).
struct CaseFigures {
    bool ok = false;
    std::size_t result = 0;
    double best = 0, worst = 0, cpu = 0;
    long baseKiB = 0, peakKiB = 0;
    std::string text; // what else the child printed
};

// In the child: runs read `runs` times and hands the figures to the parent
// (one line on stdout): the resident memory before the first reading and
// the peak while reading (0 where the peak cannot be counted afresh; the
// parent takes the process's peak then).
inline int reportCase(int runs, const std::function<std::size_t()>& read)
{
    const long base = statusKiB("VmRSS");
    const bool counted = resetPeakMemory();
    const Timing t = timeRuns(runs, read);
    std::printf("case %zu %.6f %.6f %.6f %ld %ld\n", t.result, t.best, t.worst, t.cpuBest, base,
                counted ? statusKiB("VmHWM") : 0L);
    std::fflush(stdout);
    return 0;
}

// In the parent: runs this program again (/proc/self/exe) with Args, which
// make it call reportCase for one case, and reads its figures; the peak is
// the child's largest resident memory while it read, as the kernel counted
// it. A fresh
// process per case, so that no case's memory shows in another's peak.
inline CaseFigures runCase(const std::vector<std::string>& Args)
{
    CaseFigures f;
    std::vector<char*> argv;
    std::string self = "/proc/self/exe";
    argv.push_back(self.data());
    std::vector<std::string> args = Args;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0)
        return f;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    const int err = ::posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; err == 0 && (n = ::read(out[0], buf, sizeof buf)) != 0;)
        if (n > 0)
            text.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    if (err != 0)
        return f;
    int status = 0;
    rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return f;
    const std::size_t at = text.rfind("case ");
    if (at == std::string::npos)
        return f;
    long peak = 0;
    f.ok = std::sscanf(text.c_str() + at, "case %zu %lf %lf %lf %ld %ld", &f.result, &f.best, &f.worst, &f.cpu,
                       &f.baseKiB, &peak)
        == 6;
    f.peakKiB = peak > 0 ? peak : usage.ru_maxrss;
    const std::size_t end = text.find('\n', at);
    f.text = text.substr(0, at) + (end == std::string::npos ? std::string() : text.substr(end + 1));
    return f;
}

// One line of figures: seconds and seconds per MiB of the fastest reading,
// the slowest, the peak resident memory of the process, and what the
// reading added to it (peak less the memory before it) in MiB and as a
// multiple of the file's size.
inline void printCase(const std::string& what, std::size_t bytes, const CaseFigures& f)
{
    if (!f.ok) {
        std::printf("%-52s %9zu bytes  failed (the child ended abnormally: out of memory?)\n", what.c_str(), bytes);
        std::fflush(stdout);
        return;
    }
    const double mib = static_cast<double>(bytes) / (1 << 20);
    const double added = static_cast<double>(std::max(0L, f.peakKiB - f.baseKiB)) / 1024.0;
    std::printf("%-52s %9zu bytes %8zu lines  fastest %7.3f s (%6.3f s/MB)  slowest %7.3f s  peak %7.1f MB, "
                "reading %7.1f MB = %5.2f x file\n",
                what.c_str(), bytes, f.result, f.best, mib > 0 ? f.best / mib : 0.0, f.worst,
                static_cast<double>(f.peakKiB) / 1024.0, added, mib > 0 ? added / mib : 0.0);
    std::fflush(stdout);
}

} // namespace velto::bench
