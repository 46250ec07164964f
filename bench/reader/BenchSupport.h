// Helpers of the reader benchmarks: whole files in and out, and a timer
// that runs a reading several times and prints the fastest and slowest.
#pragma once

#include <QElapsedTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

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

// Runs read `runs` times; prints its result (a count of lines, records ...)
// with the fastest and the slowest wall time and the least processor time.
inline void measure(const std::string& what, std::size_t bytes, int runs, const std::function<std::size_t()>& read)
{
    QElapsedTimer timer;
    double best = 1e300, worst = 0, cpuBest = 1e300;
    std::size_t result = 0;
    for (int k = 0; k < runs; ++k) {
        const double cpu = cpuSeconds();
        timer.start();
        result = read();
        const double s = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        best = std::min(best, s);
        worst = std::max(worst, s);
        cpuBest = std::min(cpuBest, cpuSeconds() - cpu);
    }
    std::printf("%-52s %8zu bytes %8zu lines  fastest %.3f s  slowest %.3f s  (processor %.3f s)\n", what.c_str(),
                bytes, result, best, worst, cpuBest);
    std::fflush(stdout);
}

} // namespace velto::bench
