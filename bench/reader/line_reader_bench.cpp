// line_reader_bench [--crs N] [--runs K]
//
// Reads files with long runs of carriage returns K times each (default 3)
// and prints the fastest and the slowest reading of each:
//   - N carriage returns in a row (default 1,000,000), alone in a file (N
//     empty lines: a file without line feeds ends its lines at CRs) and
//     inside one line of a CR LF file (dropped), through ReadFileLine,
//     TFileLines and SplitLines;
//   - the shipped material "HDF 3.vmf" damaged with N CRs (inside a line,
//     and as a CR-only file followed by N CRs), read as the material window
//     and the booking read it;
//   - the shipped order "Unterschrank" damaged the same way, opened as the
//     order window opens it.
// Reading must be linear in the file's size: each reading of these 1 MB
// files takes well under a second, except ReadFileLine line by line over a
// million lines, which costs a few system calls per line (TFileLines reads
// the same in large pieces; the file readers use it).
#include "common/LineReader.h"
#include "materials/MaterialFile.h"
#include "order/OrderFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

using namespace velto;

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Every CR LF of Bytes as a CR alone.
std::string crOnly(std::string bytes)
{
    bytes.erase(std::remove(bytes.begin(), bytes.end(), '\n'), bytes.end());
    return bytes;
}

// Bytes with Run inserted after the first occurrence of After.
std::string inserted(const std::string& bytes, const std::string& after, const std::string& run)
{
    std::string out = bytes;
    const std::size_t at = out.find(after);
    out.insert(at == std::string::npos ? 0 : at + after.size(), run);
    return out;
}

std::size_t readLines(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t n = 0;
    std::string line;
    while (ReadFileLine(fd, line) > 0)
        ++n;
    ::close(fd);
    return n;
}

std::size_t readFileLines(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t n = 0;
    std::string line;
    for (TFileLines lines(fd); lines.Next(line);)
        ++n;
    ::close(fd);
    return n;
}

// Processor time of this process (user and system), seconds.
double cpuSeconds()
{
    rusage r {};
    ::getrusage(RUSAGE_SELF, &r);
    return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec)
        + static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

void measure(const char* what, std::size_t bytes, int runs, const std::function<std::size_t()>& read)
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
    std::printf("%-52s %8zu bytes %8zu lines  fastest %.3f s  slowest %.3f s  (processor %.3f s)\n", what, bytes,
                result, best, worst, cpuBest);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::size_t crs = 1000000;
    int runs = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--crs"))
            crs = static_cast<std::size_t>(std::max(1, std::atoi(argv[i + 1])));
        else if (!std::strcmp(argv[i], "--runs"))
            runs = std::max(1, std::atoi(argv[i + 1]));
    }
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    const std::string run(crs, '\r');

    const std::string crFile = folder + "cr.txt", crLine = folder + "crline.txt";
    writeFile(crFile, run);
    writeFile(crLine, "M2800 " + run + "2070\r\nP1\r\n");
    for (const std::string* f : {&crFile, &crLine}) {
        const std::string bytes = readFile(*f);
        const char* name = f == &crFile ? "CRs in a row, no line feed" : "CRs in a row inside a CR LF line";
        measure((std::string("ReadFileLine: ") + name).c_str(), bytes.size(), runs, [&] { return readLines(*f); });
        measure((std::string("TFileLines:   ") + name).c_str(), bytes.size(), runs, [&] { return readFileLines(*f); });
        measure((std::string("SplitLines:   ") + name).c_str(), bytes.size(), runs,
                [&] { return SplitLines(readFile(*f)).size(); });
    }

    const std::string material = readFile(std::string(VELTO_SOURCE_DIR) + "/data/Material/HDF 3.vmf");
    const std::string matInLine = folder + "HDF in line.vmf", matCrOnly = folder + "HDF cr only.vmf";
    writeFile(matInLine, inserted(material, "\"", run));
    writeFile(matCrOnly, crOnly(material) + run);
    for (const std::string* f : {&matInLine, &matCrOnly}) {
        measure(f == &matInLine ? "material: CRs inside a line" : "material: CR-only file ending in CRs",
                readFile(*f).size(), runs, [&] {
                    TMatDat mat;
                    ReadMaterialFile(*f, mat);
                    return mat.Platten.size();
                });
    }

    const std::string orders = std::string(VELTO_SOURCE_DIR) + "/data/Auftraege/";
    for (const bool inLine : {true, false}) {
        const std::string sub = folder + (inLine ? "inline/" : "cronly/");
        QDir().mkpath(QString::fromStdString(sub));
        std::size_t size = 0;
        for (const char* name : {"Unterschrank.S01", "Unterschrank.S02"}) {
            const std::string bytes = readFile(orders + name);
            const std::string damaged = inLine ? inserted(bytes, "\"Unterschrank", run) : crOnly(bytes) + run;
            writeFile(sub + name, damaged);
            size += damaged.size();
        }
        measure(inLine ? "order: CRs inside a line (two files)" : "order: CR-only files ending in CRs (two files)",
                size, runs, [&] {
                    TOrderDoc doc;
                    OpenOrderFiles(doc, sub + "Unterschrank.S01", nullptr);
                    return doc.Ord.Elemente.size();
                });
    }
    return 0;
}
