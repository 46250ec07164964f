// import_header_bench [--captions N] [--rows R] [--runs K]
//
// Writes a semicolon input whose header line holds N captions (default
// 1,000,000; the driver's keys Zuslange, Zusbreite and Teilbez first, then
// captions that name no key)
// followed by R data rows (default 100), and reads it K times (default 3) as
// the import does: header captions, then the rows. Prints the fastest and
// the slowest reading and the peak resident memory.
#include "common/Paths.h"
#include "exchange/ImportRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

using namespace velto;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int captions = 1000000, rows = 100, runs = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--captions"))
            captions = std::max(3, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--rows"))
            rows = std::max(0, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--runs"))
            runs = std::max(1, std::atoi(argv[i + 1]));
    }
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    TreiberPfad = folder;
    std::ofstream(folder + "b.ueb", std::ios::binary) << "[Daten]\r\nSeparator=;\r\nHeader=1\r\n";
    const std::string input = folder + "in.csv";
    {
        std::ofstream out(input, std::ios::binary);
        out << "Zuslange;Zusbreite;Teilbez";
        for (int c = 3; c < captions; ++c)
            out << ";Spalte" << c;
        out << "\r\n";
        for (int r = 0; r < rows; ++r)
            out << "500;300;Teil" << r << "\r\n";
    }

    QElapsedTimer timer;
    double best = 1e300, worst = 0;
    std::size_t read = 0;
    for (int k = 0; k < runs; ++k) {
        TImportRun run;
        run.ReadDriver("b.ueb");
        run.LoadFieldDefinitions();
        timer.start();
        run.ReadFiles({input}, nullptr);
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        best = std::min(best, ms);
        worst = std::max(worst, ms);
        read = run.Elemente().size();
    }
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("captions %d, rows %d: read %.1f ms (slowest of %d: %.1f ms), rows read %zu, peak %ld KB\n", captions,
                rows, best, runs, worst, read, ru.ru_maxrss);
    return read == static_cast<std::size_t>(rows) ? 0 : 1;
}
