// every_reader_bench [--bytes N] [--runs K] [--shape NAME] [--reader TEXT]
//
// Puts a damaged file at the name of every file reader of the program and
// reads it K times (default 3) in a fresh process of its own, printing the
// fastest and the slowest reading, and the process's peak memory with what
// the reading added to it (as a multiple of the file's size). Four shapes
// of N bytes each (default 1 MiB), alone and after a sound first line of
// the reader's kind (with which the file is read on instead of being
// refused at its first line):
//   - lone carriage returns (N empty lines of a file without line feeds);
//   - line feeds (N empty lines);
//   - random bytes (a fixed seed: the same file on every run);
//   - short lines ("x" and a line feed, N / 2 lines).
// --shape runs one of them only ("lone CRs", "empty lines", "random bytes",
// "short lines"), --reader only the readers whose name holds TEXT.
// Readers: the line reader itself (ReadFileLine line by line, which costs a
// few system calls a line and reads single lines only; TFileLines; the
// tests' lists SplitLines and DecodeLines), the material file, the order files,
// an order's header, the collective order, the settings (INI) files, the
// material price of the consumption lists, the material's rotation and its
// margin and gap, the cutting-plan file (.ncr) of the results, the
// export's order and result readers, the material master and the KXDAT
// converter's reader. The lists of the windows (designations, coatings,
// mail addresses, table layouts) read with TFileLines. Each reader must
// take well under a second per megabyte, however its file is damaged, and
// memory a small multiple of the file's size (run with --bytes 10485760
// for files of 10 MB; the settings files are refused beyond 4 MB).
// The bounds of 64 MB and 4 MB stand far above the program's own files: an
// order file of 20,000 rows with every text full holds less than 30 MB, a
// material file under 1 MB (1,261 lines at most), the largest INI files
// (the language files, the print definitions) some 17 to 20 KB.
#include "tests/support/BenchSupport.h"

#include "app/MatDatImport.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "exchange/ExportRun.h"
#include "materials/MaterialFile.h"
#include "order/files/CollectiveOrder.h"
#include "order/run/Consumption.h"
#include "order/files/OrderFiles.h"
#include "order/files/OrderMaterials.h"
#include "order/run/ResultReader.h"
#include "order/StklEditor.h"
#include "platform/CodePage.h"
#include "platform/IniStore.h"
#include "platform/SafeFile.h"
#include "tools/kxdat2csv/Konv2CSV.h"
#include "tests/support/TextLines.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <vector>

using namespace velto;
using namespace velto::bench;

namespace {

struct Reader {
    const char* name;
    const char* file; // the name the damaged file gets in the folder
    const char* head; // a sound first line before the damage ("" for none)
    std::size_t (*read)(const std::string& path);
};

std::size_t withHandle(const std::string& path, const std::function<std::size_t(int)>& read)
{
    const int fd = openFileForReading(path);
    if (fd < 0)
        return 0;
    const std::size_t n = read(fd);
    ::close(fd);
    return n;
}

const char* const OrderHead = "\"Zuta2000\" 1 \"Mat\" 190 \"O#Mat\" 100 e\r\n";

// A sound order file of 2,000 rows beside a damaged companion file Path
// (its first six lines are those of the shipped order); its name.
std::string soundOrderBeside(const std::string& Path)
{
    const std::string order = Path.substr(0, Path.rfind('/') + 1) + "Order.S01";
    const std::string shipped = readFile(std::string(VELTO_SOURCE_DIR) + "/data/Auftraege/Unterschrank.S01");
    std::string bytes;
    for (std::size_t at = 0, n = 0; n < 6 && at < shipped.size(); ++n) {
        const std::size_t end = shipped.find('\n', at);
        bytes += shipped.substr(at, end - at + 1);
        at = end + 1;
    }
    for (int i = 1; i <= 2000; ++i) {
        const std::string n = std::to_string(i);
        bytes += "E " + n + " " + n + " \"" + n + "\" 1 7200 5600 0 0 0 0 0 0 0 0 2 2 2 2 7200 5600 1 1 0 \"\" "
            "\"Seite\" \"\" \"\" \"\" \"\" \"\" \"\" \"\" \"\" \"\" \"\" \"\" \"0000\" 0 0 0 0 3 3 3 3 3 3 3 3 \"\" \"\" 0 0 0 0 0 "
            "0 0 0\r\n";
    }
    writeFile(order, bytes);
    return order;
}

const Reader readers[] = {
    {"ReadFileLine, one call per line", "lines.txt", "",
     [](const std::string& p) {
         return withHandle(p, [](int fd) {
             std::size_t n = 0;
             std::string line;
             while (ReadFileLine(fd, line) > 0)
                 ++n;
             return n;
         });
     }},
    {"TFileLines (also the lists of the windows)", "lines.txt", "",
     [](const std::string& p) {
         return withHandle(p, [](int fd) {
             std::size_t n = 0;
             std::string line;
             for (TFileLines lines(fd); lines.Next(line);)
                 ++n;
             return n;
         });
     }},
    // Lists of every line, a string each, as the tests make them: no reader
    // of the program uses them (they take some 32 bytes for every line).
    {"SplitLines (a list; no reader uses it)", "lines.txt", "",
     [](const std::string& p) { return SplitLines(readFile(p)).size(); }},
    {"DecodeLines (a list; no reader uses it)", "lines.txt", "",
     [](const std::string& p) { return DecodeLines(readFile(p)).size(); }},
    {"material file", "Mat.vmf", "O1000 0 0 1250 0 0\r\n",
     [](const std::string& p) {
         TMatDat mat;
         ReadMaterialFile(p, mat);
         return mat.Platten.size() + mat.Reste.size() + mat.Fullteile.size();
     }},
    {"material price (consumption lists)", "Mat.vmf", "O1000 0 0 1250 0 0\r\n",
     [](const std::string& p) {
         Currency price;
         return static_cast<std::size_t>(ReadMaterialPrice(p, price));
     }},
    {"material rotation (parts list)", "Mat.vmf", "O1000 0 0 1250 0 0\r\n",
     [](const std::string&) { return static_cast<std::size_t>(ReadMaterialRotation("Mat") + 1); }},
    {"material margin and gap (order window)", "Mat.vmf", "O1000 0 0 1250 0 0\r\n",
     [](const std::string&) {
         TMarginGap ctrl;
         return static_cast<std::size_t>(OpenMarginGap("Mat", Currency(), Currency(), ctrl, nullptr));
     }},
    {"order files", "Order.S01", OrderHead,
     [](const std::string& p) {
         TOrderDoc doc;
         OpenOrderFiles(doc, p, nullptr);
         return doc.Ord.Elemente.size();
     }},
    {"order header (collective orders)", "Order.S01", "",
     [](const std::string& p) {
         std::string material, nc;
         return static_cast<std::size_t>(ReadOrderFileHeader(p, material, nc));
     }},
    {"order files: their .Z companion (2,000 rows)", "Order.Z01", "",
     [](const std::string& p) {
         TOrderDoc doc;
         OpenOrderFiles(doc, soundOrderBeside(p), nullptr);
         return doc.Ord.Elemente.size();
     }},
    {"collective order", "All.S00", "\"Zuta2000\" 1 \"---\" 0 \"\" 100 e\r\n",
     [](const std::string& p) {
         std::vector<TSammelPos> entries;
         ReadCollectiveOrderFile(p, entries);
         return entries.size();
     }},
    {"settings (INI) file", "Konfig.txt", "[Mat]\r\n",
     [](const std::string& p) {
         const IniStore store = IniStore::load(p, systemCodePage());
         return static_cast<std::size_t>(store.value("Mat", "Info1").has_value());
     }},
    {"cutting-plan file (.ncr) of the results", "Order.ncr", "7\r\n",
     [](const std::string& p) {
         TMOrd m;
         ReadCuttingPlanFile(m, p);
         return m.Schnittplane.size();
     }},
    {"export: order file", "Order.S01", OrderHead,
     [](const std::string& p) {
         ExportUnit::TExportRunData data;
         int plans = 0;
         ExportUnit::ReadExportOrderFile(p, data, plans);
         return data.Ord.Elemente.size();
     }},
    {"export: order file's .Z companion (2,000 rows)", "Order.Z01", "",
     [](const std::string& p) {
         ExportUnit::TExportRunData data;
         int plans = 0;
         ExportUnit::ReadExportOrderFile(soundOrderBeside(p), data, plans);
         return data.Ord.Elemente.size();
     }},
    {"export: result file", "Order.ncr", "7\r\n",
     [](const std::string& p) {
         ExportUnit::TExportRunData data;
         TMOrd m;
         int plans = 0;
         ExportUnit::ReadExportResultFile(p, m, data, plans);
         return m.ExpPlatten.size() + data.RestList.size();
     }},
    {"material master (.MATDAT)", "Stamm.MATDAT", "",
     [](const std::string& p) {
         return withHandle(p, [](int fd) {
             TMatDatMaster master;
             ReadMatDat(fd, master);
             return master.Mats.size();
         });
     }},
    {"KXDAT converter", "Plan.kxd", "",
     [](const std::string& p) {
         std::vector<TCsvPart> parts;
         ReadKxdatFile(p, parts);
         return parts.size();
     }},
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // One case in this fresh process: --case READER FOLDER PATH RUNS.
    if (argc == 6 && std::string(argv[1]) == "--case") {
        const std::size_t r = static_cast<std::size_t>(std::atoi(argv[2]));
        const std::string folder = argv[3];
        Materiallistenpfad = folder;
        Stucklistenpfad = folder;
        NCDatenPfad = folder;
        const std::string path = argv[4];
        if (r >= std::size(readers))
            return 64;
        return reportCase(std::max(1, std::atoi(argv[5])), [&] { return readers[r].read(path); });
    }
    std::size_t size = 1 << 20;
    int runs = 3;
    readOptions(argc, argv, "bytes", size, runs);
    std::string onlyShape, onlyReader;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--shape")
            onlyShape = argv[i + 1];
        else if (std::string(argv[i]) == "--reader")
            onlyReader = argv[i + 1];
    }
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";

    const struct {
        const char* name;
        std::function<std::string()> bytes;
    } inputs[] = {
        {"lone CRs", [&] { return std::string(size, '\r'); }},
        {"empty lines", [&] { return std::string(size, '\n'); }},
        {"random bytes",
         [&] {
             std::string random(size, '\0');
             std::mt19937 gen(20240611);
             for (char& c : random)
                 c = static_cast<char>(gen() & 0xFF);
             return random;
         }},
        {"short lines",
         [&] {
             std::string lines(size / 2 * 2, 'x');
             for (std::size_t i = 1; i < lines.size(); i += 2)
                 lines[i] = '\n';
             return lines;
         }},
    };
    for (const auto& in : inputs) {
        if (!onlyShape.empty() && onlyShape != in.name)
            continue;
        std::printf("-- %s\n", in.name);
        const std::string damage = in.bytes();
        for (std::size_t r = 0; r < std::size(readers); ++r)
            for (const std::string& head : {std::string(), std::string(readers[r].head)}) {
                if (std::string(readers[r].name).find(onlyReader) == std::string::npos)
                    break;
                const std::string path = folder + readers[r].file;
                writeFile(path, head + damage);
                const CaseFigures f =
                    runCase({"--case", std::to_string(r), folder, path, std::to_string(runs)});
                printCase(std::string(readers[r].name) + (head.empty() ? "" : ", after a first line"),
                          head.size() + damage.size(), f);
                ::unlink(path.c_str());
                if (!*readers[r].head)
                    break;
            }
    }
    return 0;
}
