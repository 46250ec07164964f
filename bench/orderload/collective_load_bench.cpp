// collective_load_bench [--collective N:R ...] [--runs K] [--cap S]
//                       [--distinct] [--lower-case] [--window]
//
// Opens, each in a process of its own with its time and peak memory:
// one order of 100,000 rows, and collective orders listing N order files
// of R rows each (generated as order_load_bench does: every row with a
// groove and extra machining, every third with two windows). By default
// the collectives are 1,000 files of 100 rows (the same 100,000 rows as
// the single order), 10,000 and 100,000 one-row files, and the figures end
// with two comparisons of the reader's processor times (which other work
// on the machine disturbs less than the wall time): the collective of
// 1,000 x 100 rows against the single order (it should take at most twice
// as long), and 100,000 one-row files against 10,000 (about ten times).
// Then come collectives of distinct one-row orders, each case in an order
// folder of its own that holds just its orders: 1,000 and 4,000 listed as
// the files are spelt, 500 and 2,000 listed in lower case (the files'
// names are not), with their processor times against each other (about
// four times; sixteen where every listed order looked at the whole
// folder).
//
// --collective N:R  these collectives instead (repeatable), without the
//                   single order
// --runs K          openings of each case (default 3); the fastest and
//                   the slowest are printed
// --cap S           a case still opening after S seconds (default 600)
//                   is stopped and said so
// --distinct        each listed file an order of its own (copies in the
//                   order folder) instead of one order listed N times;
//                   each case in an order folder of its own
// --lower-case      the collectives list their files' names in lower case
// --window          also opens each in an order window, as the main window
//                   does (reading, then the window's part: material
//                   records, grid), in a process of its own
#include "tests/support/BenchSupport.h"
#include "OrderLoadSupport.h"
#include "tests/support/OrderGen.h"

#include "common/Defaults.h"
#include "common/Language.h"
#include "common/Paths.h"
#include "controls/ZEQBox.h"
#include "order/AuftrForm.h"
#include "order/files/CollectiveOrder.h"
#include "order/files/OrderFiles.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

using namespace velto;

namespace {

// Saves a generated order of Rows rows (one material) as Folder/Base.S01
// with its companions; false when the save refused it.
bool saveOrder(const std::string& Folder, const std::string& Base, int Rows)
{
    TOrderDoc doc;
    test::fillOrder(doc, Rows, 1, 1);
    Messages said;
    const bool saved = SaveOrderFile(doc, Folder + Base + ".S01", &said);
    if (!saved)
        std::printf("%s not saved: %s\n", Base.c_str(), said.first.c_str());
    return saved;
}

// Opens File (Collective: a .S00) as the main window's open commands do,
// in an order window when Window is set; the rows read (0 when refused).
std::size_t openOnce(const std::string& File, bool Collective, bool Window, Messages& Said)
{
    if (!Window) {
        TOrderDoc doc;
        const bool opened = Collective ? LoadOrderFile(doc, File, true, &Said) : OpenOrderFiles(doc, File, &Said);
        return opened ? doc.Ord.Elemente.size() : 0;
    }
    TZEQBox::SetResponder([&Said](TZEQMBox& Box) { return Said.MessageBox(Box.Text(), Box.Caption(), 0); });
    auto* w = new TFormAuftr(nullptr);
    bool opened = false;
    if (Collective) {
        w->SetOrderFileName(File);
        std::string file = File;
        if ((opened = w->LoadOrderFile(file, true)))
            w->OrderLoaded();
    } else {
        opened = w->OpenOrder(File);
    }
    const std::size_t rows = opened ? static_cast<std::size_t>(w->RowCount()) : 0;
    delete w;
    TZEQBox::SetResponder(nullptr);
    return rows;
}

struct Collective {
    int files = 0, rows = 0;
    bool distinct = false, lower = false;
};

// Writes a collective order listing C.files order files of C.rows rows
// into Folder: one order listed that often, or (C.distinct) as many copies
// of it in a folder of Folder of their own, listed in lower case where
// C.lower. Its path, empty when the order could not be saved.
std::string writeCollective(std::string Folder, const Collective& C)
{
    if (C.distinct) {
        char own[64];
        std::snprintf(own, sizeof own, "Orders_%d_%d%s/", C.files, C.rows, C.lower ? "_l" : "");
        Folder += own;
        std::filesystem::create_directories(Folder);
    }
    const std::string base = "Teil" + std::to_string(C.rows);
    if (!std::filesystem::exists(Folder + base + ".S01") && !saveOrder(Folder, base, C.rows))
        return {};
    std::vector<std::string> names;
    for (int i = 0; i < C.files; ++i) {
        if (!C.distinct) {
            names.push_back(base + ".S01");
            continue;
        }
        char name[64];
        std::snprintf(name, sizeof name, "%s_%06d", base.c_str(), i + 1);
        for (const char* ext : {".S01", ".N01", ".F01", ".Z01"})
            if (std::filesystem::exists(Folder + base + ext) && !std::filesystem::exists(Folder + name + ext))
                std::filesystem::copy_file(Folder + base + ext, Folder + name + ext);
        names.push_back(std::string(name) + ".S01");
    }
    std::string text = "\"Zuta2000\" 1 \"---\" 0 \"\" 100 e\r\nA 1 e\r\n";
    for (std::string n : names) {
        if (C.lower)
            std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
        text += "LA \"" + n + "\" M\"Platte 1\" N\"Sammel#Platte 1\" e\r\n";
    }
    char file[96];
    std::snprintf(file, sizeof file, "Sammel_%d_%d%s%s.S00", C.files, C.rows, C.distinct ? "_d" : "",
                  C.lower ? "_l" : "");
    bench::writeFile(Folder + file, text);
    return Folder + file;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 3, cap = 600;
    bool distinct = false, lower = false, window = false;
    std::vector<Collective> collectives;
    std::string childFile, childKind;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--distinct"))
            distinct = true;
        else if (!std::strcmp(argv[i], "--lower-case"))
            lower = true;
        else if (!std::strcmp(argv[i], "--window"))
            window = true;
        else if (hasValue && !std::strcmp(argv[i], "--runs"))
            runs = std::max(1, std::atoi(argv[++i]));
        else if (hasValue && !std::strcmp(argv[i], "--cap"))
            cap = std::max(1, std::atoi(argv[++i]));
        else if (hasValue && !std::strcmp(argv[i], "--collective")) {
            Collective c;
            if (std::sscanf(argv[++i], "%d:%d", &c.files, &c.rows) == 2 && c.files > 0 && c.rows > 0)
                collectives.push_back(c);
        } else if (hasValue && !std::strncmp(argv[i], "--case-", 7)) {
            childKind = argv[i] + 7; // order, collective, order-window, collective-window
            childFile = argv[++i];
        }
    }
    const bool inWindow = childKind.find("-window") != std::string::npos;
    // The window needs a display (offscreen will do); the reader alone a
    // core application.
    if (inWindow && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app = inWindow ? std::make_unique<QApplication>(argc, argv)
                                                     : std::make_unique<QCoreApplication>(argc, argv);

    if (!childKind.empty()) {
        // One kind of opening in this fresh process, stopped by the alarm at
        // the cap.
        QTemporaryDir prog;
        programFolder(prog);
        Stucklistenpfad = childFile.substr(0, childFile.rfind('/') + 1);
        ::alarm(static_cast<unsigned>(cap));
        Messages said;
        const bool collective = childKind.rfind("collective", 0) == 0;
        bench::reportCase(runs, [&] { return openOnce(childFile, collective, inWindow, said); });
        std::printf("%d\n%s\n", said.count, said.first.c_str());
        return 0;
    }

    QTemporaryDir prog; // the save's messages in the program's texts
    programFolder(prog);
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";

    // Opens File in a child of each kind (the reader, and with --window
    // the window), prints their figures under Label; the reader's least
    // processor time, or a negative number when the child did not end or
    // did not read every row.
    auto open = [&](const std::string& Label, const char* Kind, const std::string& File, std::size_t Rows) {
        double reader = -1;
        for (const bool inWindow : {false, true}) {
            if (inWindow && !window)
                break;
            const std::string kind = std::string(Kind) + (inWindow ? "-window" : "");
            const bench::CaseFigures f = bench::runCase(
                {"--case-" + kind, File, "--runs", std::to_string(runs), "--cap", std::to_string(cap)});
            const char* shown = inWindow ? "window" : "reader";
            if (!f.ok) {
                std::printf("%-6s %-40s did not end within %d s (stopped)\n", shown, Label.c_str(), cap);
                std::fflush(stdout);
                continue;
            }
            int said = 0;
            char first[512] = "";
            std::sscanf(f.text.c_str(), "%d\n%511[^\n]", &said, first);
            std::printf("%-6s %-40s open %8.3f s (slowest of %d %8.3f s, processor %8.3f s), rows %zu%s, "
                        "%d messages%s%s; peak %7.1f MB, opening %7.1f MB\n",
                        shown, Label.c_str(), f.best, runs, f.worst, f.cpu, f.result,
                        f.result == Rows ? "" : " (NOT ALL READ)", said, said ? ": " : "", first,
                        static_cast<double>(f.peakKiB) / 1024.0,
                        static_cast<double>(std::max(0L, f.peakKiB - f.baseKiB)) / 1024.0);
            std::fflush(stdout);
            if (!inWindow && f.result == Rows)
                reader = f.cpu;
        }
        return reader;
    };

    const bool defaults = collectives.empty();
    for (Collective& c : collectives) {
        c.distinct = distinct;
        c.lower = lower;
    }
    double single = -1;
    if (defaults) {
        collectives = {{1000, 100},       {10000, 1},       {100000, 1},           {1000, 1, true},
                       {4000, 1, true}, {500, 1, true, true}, {2000, 1, true, true}};
        if (!saveOrder(folder, "Einzel", 100000))
            return 1;
        single = open("order of 100000 rows", "order", folder + "Einzel.S01", 100000);
    }
    std::vector<double> seconds;
    for (const Collective& c : collectives) {
        const std::string file = writeCollective(folder, c);
        if (file.empty())
            return 1;
        char label[96];
        std::snprintf(label, sizeof label, "collective of %d %s x %d rows%s", c.files,
                      c.distinct ? "files" : "listings", c.rows, c.lower ? " (lower case)" : "");
        seconds.push_back(open(label, "collective", file, static_cast<std::size_t>(c.files) * c.rows));
    }
    // The reader's processor times against each other.
    if (defaults && single > 0 && seconds[0] > 0)
        std::printf("processor time of 1000 x 100 rows against the single order: %.2f times (at most 2)\n",
                    seconds[0] / single);
    if (defaults && seconds[1] > 0 && seconds[2] > 0)
        std::printf("processor time of 100000 one-row files against 10000: %.1f times (about 10)\n",
                    seconds[2] / seconds[1]);
    if (defaults && seconds[3] > 0 && seconds[4] > 0)
        std::printf("processor time of 4000 distinct one-row files against 1000: %.1f times (about 4)\n",
                    seconds[4] / seconds[3]);
    if (defaults && seconds[5] > 0 && seconds[6] > 0)
        std::printf("processor time of 2000 lower-case names against 500: %.1f times (about 4)\n",
                    seconds[6] / seconds[5]);
    return 0;
}
