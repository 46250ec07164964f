// every_reader_bench [--bytes N] [--runs K]
//
// Puts a damaged file at the name of every file reader of the program and
// reads it K times (default 3), printing the fastest and the slowest
// reading. Three kinds of damage of N bytes each (default 1 MiB), alone and
// after a sound first line of the reader's kind (with which the file is
// read on instead of being refused at its first line):
//   - lone carriage returns (N empty lines of a file without line feeds);
//   - line feeds (N empty lines);
//   - random bytes (a fixed seed: the same file on every run).
// Readers: the line reader itself (ReadFileLine line by line, TFileLines,
// SplitLines, DecodeLines), the material file, the order files, an order's
// header, the collective order, the settings (INI) files, the material
// price of the consumption lists, the material's rotation and its margin
// and gap, the cutting-plan file (.ncr) of the results, the export's order
// and result readers, the material master and the KXDAT converter's reader.
// The lists of the windows (designations, coatings, mail addresses, table
// layouts) read with TFileLines. Each reader must take well under a second
// per megabyte, however its file is damaged.
#include "BenchSupport.h"

#include "app/MatDatImport.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "exchange/ExportRun.h"
#include "materials/MaterialFile.h"
#include "order/CollectiveOrder.h"
#include "order/Consumption.h"
#include "order/OrderFiles.h"
#include "order/OrderMaterials.h"
#include "order/ResultReader.h"
#include "order/StklEditor.h"
#include "platform/CodePage.h"
#include "platform/IniStore.h"
#include "platform/SafeFile.h"
#include "tools/kxdat2csv/Konv2CSV.h"
#include "tests/support/OrderFamily.h"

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
    {"SplitLines", "lines.txt", "", [](const std::string& p) { return SplitLines(readFile(p)).size(); }},
    {"DecodeLines", "lines.txt", "", [](const std::string& p) { return DecodeLines(readFile(p)).size(); }},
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
    std::size_t size = 1 << 20;
    int runs = 3;
    readOptions(argc, argv, "bytes", size, runs);
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    Materiallistenpfad = folder;
    Stucklistenpfad = folder;
    NCDatenPfad = folder;

    std::string random(size, '\0');
    std::mt19937 gen(20240611);
    for (char& c : random)
        c = static_cast<char>(gen() & 0xFF);
    const struct {
        const char* name;
        std::string bytes;
    } inputs[] = {
        {"lone CRs", std::string(size, '\r')},
        {"empty lines", std::string(size, '\n')},
        {"random bytes", random},
    };
    for (const auto& in : inputs) {
        std::printf("-- %s\n", in.name);
        for (const Reader& r : readers)
            for (const std::string& head : {std::string(), std::string(r.head)}) {
                const std::string path = folder + r.file;
                const std::string bytes = head + in.bytes;
                writeFile(path, bytes);
                measure(std::string(r.name) + (head.empty() ? "" : ", after a first line"), bytes.size(), runs,
                        [&] { return r.read(path); });
                ::unlink(path.c_str());
                if (!*r.head)
                    break;
            }
    }
    return 0;
}
