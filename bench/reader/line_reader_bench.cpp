// line_reader_bench [--crs N] [--runs K]
//
// Reads files with long runs of carriage returns K times each (default 3)
// and prints the fastest and the slowest reading of each:
//   - N carriage returns in a row (default 1,000,000), alone in a file (N
//     empty lines: a file without line feeds ends its lines at CRs) and
//     inside one line of a CR LF file (dropped), through ReadFileLine,
//     TFileLines and the tests' SplitLines;
//   - the shipped material "HDF 3.vmf" damaged with N CRs (inside a line,
//     and as a CR-only file followed by N CRs), read as the material window
//     and the booking read it;
//   - the shipped order "Unterschrank" damaged the same way, opened as the
//     order window opens it.
// Reading must be linear in the file's size: each reading of these 1 MB
// files takes well under a second, except ReadFileLine line by line over a
// million lines, which costs a few system calls per line (TFileLines reads
// the same in large pieces; the file readers use it).
#include "tests/support/BenchSupport.h"

#include "common/LineReader.h"
#include "materials/MaterialFile.h"
#include "order/files/OrderFiles.h"
#include "tests/support/TextLines.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

using namespace velto;
using namespace velto::bench;

namespace {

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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::size_t crs = 1000000;
    int runs = 3;
    readOptions(argc, argv, "crs", crs, runs);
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
