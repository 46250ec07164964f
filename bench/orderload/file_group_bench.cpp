// file_group_bench [--runs K] [--files N ...] [--junk B ...]
//
// What an order's save and opening cost around the save's journal, each
// case in this process, the fastest of K runs (default 3), with its user
// and system processor time in milliseconds:
//
// - The commit of a file group that replaces N files and removes N others,
//   as the save of an order of 2N/4 materials down to N/4 does (four files
//   to a material): N = 1,000, 2,000, 4,000 and 8,000 by default. Its user
//   time should grow about as N does: a removal looks at the files just
//   put in place under its own other spellings only, not at every one.
// - The opening of a one-row order beside a file at its journal's name
//   that is no journal: B bytes (1 MB, 16 MB and 63 MB by default) of one
//   line after a journal's first line, and as many bytes of short lines of
//   no journal's form. The opening reads such a file only as far as it
//   could be a journal, whatever its size.
#include "tests/support/BenchSupport.h"
#include "OrderLoadSupport.h"
#include "tests/support/OrderGen.h"

#include "order/files/OrderFiles.h"
#include "platform/FileGroup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>

using namespace velto;

namespace {

// User and system processor time of this process, seconds.
struct Cpu {
    double user = 0, system = 0;
    static Cpu now()
    {
        rusage r {};
        ::getrusage(RUSAGE_SELF, &r);
        return {static_cast<double>(r.ru_utime.tv_sec) + static_cast<double>(r.ru_utime.tv_usec) / 1e6,
                static_cast<double>(r.ru_stime.tv_sec) + static_cast<double>(r.ru_stime.tv_usec) / 1e6};
    }
};

// The fastest of Runs calls of Work (each after Prepare, which is not
// timed): wall, user and system seconds. Work's false ends the case.
struct Figures {
    double wall = 1e300, user = 1e300, system = 1e300;
    bool ok = true;
};

Figures timeRuns(int Runs, const std::function<void()>& Prepare, const std::function<bool()>& Work)
{
    Figures f;
    QElapsedTimer timer;
    for (int k = 0; k < Runs && f.ok; ++k) {
        Prepare();
        const Cpu before = Cpu::now();
        timer.start();
        f.ok = Work();
        const double wall = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        const Cpu after = Cpu::now();
        if (wall < f.wall) {
            f.wall = wall;
            f.user = after.user - before.user;
            f.system = after.system - before.system;
        }
    }
    return f;
}

void print(const std::string& What, const Figures& F)
{
    if (!F.ok)
        std::printf("%-58s failed\n", What.c_str());
    else
        std::printf("%-58s %9.2f ms  (user %.2f ms, system %.2f ms)\n", What.c_str(), F.wall * 1e3, F.user * 1e3,
                    F.system * 1e3);
    std::fflush(stdout);
}

// Replaces N files of Folder and removes N others in one group with a
// journal, as an order's save does.
Figures commitCase(const std::string& Folder, int N, int Runs)
{
    auto name = [&](int i) { return Folder + "Bench.S" + std::to_string(i + 1); };
    std::unique_ptr<SafeFileGroup> group;
    return timeRuns(
        Runs,
        [&] {
            for (int i = 0; i < 2 * N; ++i)
                bench::writeFile(name(i), "alt\r\n");
            group = std::make_unique<SafeFileGroup>(Folder + ".Bench.journal");
            for (int i = 0; i < N; ++i)
                group->add(name(i), "neu\r\n");
            for (int i = N; i < 2 * N; ++i)
                group->remove(name(i));
        },
        [&] { return group->commit(); });
}

// Opens the one-row order Order beside Junk at its journal's name.
Figures junkCase(const std::string& Order, const std::string& Junk, int Runs)
{
    const std::string journal = std::filesystem::path(Order).parent_path().string() + "/.Bench.journal";
    if (Junk.empty())
        std::filesystem::remove(journal);
    else
        bench::writeFile(journal, Junk);
    return timeRuns(
        Runs, [] {},
        [&] {
            TOrderDoc doc;
            Messages said;
            const bool opened = OpenOrderFiles(doc, Order, &said) && doc.Ord.Elemente.size() == 1;
            if (!opened)
                std::printf("not opened: %s\n", said.first.c_str());
            return opened;
        });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int runs = 3;
    std::vector<int> files;
    std::vector<std::size_t> junk;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs"))
            runs = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--files"))
            files.push_back(std::max(1, std::atoi(argv[++i])));
        else if (!std::strcmp(argv[i], "--junk"))
            junk.push_back(static_cast<std::size_t>(std::max(1LL, std::atoll(argv[++i]))));
    }
    if (files.empty() && junk.empty()) {
        files = {1000, 2000, 4000, 8000};
        junk = {1u << 20, 16u << 20, 63u << 20};
    }
    QTemporaryDir prog;
    programFolder(prog);

    for (const int n : files) {
        QTemporaryDir dir;
        print("commit: " + std::to_string(n) + " files replaced, " + std::to_string(n) + " removed",
              commitCase(dir.path().toStdString() + "/", n, runs));
    }
    if (!junk.empty()) {
        QTemporaryDir dir;
        const std::string order = dir.path().toStdString() + "/Bench.S01";
        {
            // The saved order's file is given up with its document.
            TOrderDoc doc;
            test::fillOrder(doc, 1, 1, 1);
            Messages said;
            if (!SaveOrderFile(doc, order, &said)) {
                std::printf("the order was not saved: %s\n", said.first.c_str());
                return 1;
            }
        }
        print("opening, nothing at the journal's name", junkCase(order, std::string(), runs));
        for (const std::size_t bytes : junk) {
            std::string oneLine = "velto-file-group 4\n";
            oneLine.resize(bytes, 'x');
            std::string shortLines;
            shortLines.reserve(bytes);
            while (shortLines.size() + 8 <= bytes)
                shortLines += "R\tjunk\n";
            shortLines.resize(bytes, '\n');
            const std::string mb = std::to_string(bytes >> 20) + " MB";
            print("opening, junk journal of " + mb + ": one line after the first",
                  junkCase(order, oneLine, runs));
            print("opening, junk journal of " + mb + ": short lines", junkCase(order, shortLines, runs));
        }
    }
    return 0;
}
