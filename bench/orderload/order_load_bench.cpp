// order_load_bench [--rows N] [--materials M] [--runs R]
//
// Writes a generated order (N rows, default 10,000, over M materials,
// default 2; every row with a groove and extra machining, every third with
// two windows) and opens it R times (default 5), as the main window's open
// command does. Prints the fastest and the slowest opening, the save time
// and the peak resident memory.
#include "OrderGen.h"

#include "common/Paths.h"
#include "tests/support/OrderFamily.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace velto;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int rows = 10000, materials = 2, runs = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--rows"))
            rows = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--materials"))
            materials = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--runs"))
            runs = std::max(1, std::atoi(argv[i + 1]));
    }
    QTemporaryDir dir;
    const std::string order = dir.path().toStdString() + "/Bench.S01";

    QElapsedTimer timer;
    {
        TOrderDoc doc;
        bench::fillOrder(doc, rows, materials, 1);
        timer.start();
        if (!SaveOrderFile(doc, order, nullptr)) {
            std::fprintf(stderr, "the order could not be written\n");
            return 1;
        }
    }
    const double saveMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;

    double best = 1e300, worst = 0;
    std::size_t read = 0;
    for (int r = 0; r < runs; ++r) {
        TOrderDoc doc;
        timer.start();
        if (!OpenOrderFiles(doc, order, nullptr)) {
            std::fprintf(stderr, "the order could not be opened\n");
            return 1;
        }
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        best = std::min(best, ms);
        worst = std::max(worst, ms);
        read = doc.Ord.Elemente.size();
    }
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("rows %d, materials %d: save %.1f ms, open %.1f ms (slowest of %d: %.1f ms), rows read %zu, "
                "peak %ld KB\n",
                rows, materials, saveMs, best, runs, worst, read, ru.ru_maxrss);
    return read == static_cast<std::size_t>(rows) ? 0 : 1;
}
