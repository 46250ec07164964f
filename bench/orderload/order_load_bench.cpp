// order_load_bench [--rows N] [--materials M] [--runs R] [--window]
//                  [--full-text] [--bytes B] [--lines] [--saves]
//
// Writes a generated order (N rows, default 10,000, over M materials,
// default 2; every row with a groove and extra machining, every third with
// two windows) and opens it R times (default 5), as the main window's open
// command does. Prints the fastest and the slowest opening, the save time
// and the peak resident memory.
//
// --window    also opens the order R times in an order window, as the main
//             window does (settings, files, missing material files, grid),
//             in a process of its own: the peak memory of the reader and of
//             the window side by side tell what a row costs in each.
// --full-text every text of every row filled to its capacity, as the
//             longest rows a save writes: from about 66,800 rows of one
//             material its order file would pass 64 MB, and the save
//             refuses it (printed with its message).
// --bytes B   instead of the generated order, an order file of B bytes of
//             short rows ("E <id>" lines), as a damaged or foreign file may
//             hold them: 64 MB, the largest file a reader takes, are about
//             6.7 million rows. Prints whether the order opened or was
//             refused (with the message), the time and the peak memory.
// --lines     instead, order files of 64 MB (or B bytes) of each kind of
//             line that the bound on rows does not count: members of one
//             block, distinct blocks, grooves of one row, members and
//             grooves as the save writes them (999 to a block or row).
// --saves     instead, saves generated orders of 10,000 and 100,000 rows
//             over 2, 100 and 1,000 materials (or of N rows over M
//             materials, where given), each R times, and prints the
//             fastest save of each, wall and processor time: a save takes
//             time in proportion to its rows and materials.
#include "tests/support/OrderGen.h"
#include "tests/support/ShortRows.h"

#include "tests/support/BenchSupport.h"
#include "OrderLoadSupport.h"

#include "common/Defaults.h"
#include "common/Language.h"
#include "common/Paths.h"
#include "controls/ZEQBox.h"
#include "order/AuftrForm.h"
#include "order/files/OrderFiles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace velto;

namespace {

// Opens Order as the main window's open command does, with a window when
// Window is set; the rows read (0 when refused).
std::size_t openOnce(const std::string& Order, bool Window, Messages& Said)
{
    if (!Window) {
        TOrderDoc doc;
        return OpenOrderFiles(doc, Order, &Said) ? doc.Ord.Elemente.size() : 0;
    }
    TZEQBox::SetResponder([&Said](TZEQMBox& Box) { return Said.MessageBox(Box.Text(), Box.Caption(), 0); });
    auto* w = new TFormAuftr(nullptr);
    const std::size_t rows = w->OpenOrder(Order) ? static_cast<std::size_t>(w->RowCount()) : 0;
    delete w;
    TZEQBox::SetResponder(nullptr);
    return rows;
}

// Saves generated orders of each number of Rows over each number of
// Materials into Folder, Runs times each, and prints the fastest save of
// each; false when one was refused.
bool timeSaves(const std::string& Folder, const std::vector<int>& Rows, const std::vector<int>& Materials, int Runs)
{
    QTemporaryDir prog;
    programFolder(prog);
    bool saved = true;
    for (const int rows : Rows)
        for (const int materials : Materials) {
            TOrderDoc doc;
            test::fillOrder(doc, rows, materials, 1);
            Messages refusal;
            const std::string order = Folder + "/Save" + std::to_string(rows) + "x" + std::to_string(materials) + ".S01";
            const bench::Timing t = bench::timeRuns(Runs, [&] { return SaveOrderFile(doc, order, &refusal) ? 1 : 0; });
            std::printf("save rows %6d, materials %4d: fastest %.3f s, slowest %.3f s (processor %.3f s)%s%s\n", rows,
                        materials, t.best, t.worst, t.cpuBest, t.result ? "" : ", not saved: ", refusal.first.c_str());
            std::fflush(stdout);
            saved = saved && t.result == 1;
        }
    return saved;
}

} // namespace

int main(int argc, char** argv)
{
    int rows = 10000, materials = 2, runs = 5;
    bool sized = false; // --rows or --materials given
    std::size_t bytes = 0;
    bool window = false, fullText = false, lines = false, saves = false;
    std::string childOrder;
    std::string childKind;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--window"))
            window = true;
        else if (!std::strcmp(argv[i], "--full-text"))
            fullText = true;
        else if (!std::strcmp(argv[i], "--lines"))
            lines = true;
        else if (!std::strcmp(argv[i], "--saves"))
            saves = true;
        else if (hasValue && !std::strcmp(argv[i], "--rows"))
            rows = std::max(1, std::atoi(argv[++i])), sized = true;
        else if (hasValue && !std::strcmp(argv[i], "--materials"))
            materials = std::max(1, std::atoi(argv[++i])), sized = true;
        else if (hasValue && !std::strcmp(argv[i], "--runs"))
            runs = std::max(1, std::atoi(argv[++i]));
        else if (hasValue && !std::strcmp(argv[i], "--bytes"))
            bytes = static_cast<std::size_t>(std::max(1LL, std::atoll(argv[++i])));
        else if (hasValue && !std::strcmp(argv[i], "--case-reader"))
            childOrder = argv[++i], childKind = "reader";
        else if (hasValue && !std::strcmp(argv[i], "--case-window"))
            childOrder = argv[++i], childKind = "window";
    }
    // The window needs a display (offscreen will do); the reader alone a
    // core application.
    if (childKind == "window" && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app = childKind == "window"
        ? std::make_unique<QApplication>(argc, argv)
        : std::make_unique<QCoreApplication>(argc, argv);

    if (!childKind.empty()) {
        // One kind of opening in this fresh process.
        QTemporaryDir prog;
        programFolder(prog);
        Messages said;
        bench::reportCase(runs, [&] { return openOnce(childOrder, childKind == "window", said); });
        std::printf("%d\n%s\n", said.count, said.first.c_str());
        return 0;
    }

    // Opens Order in each kind of child, printing a line headed Label for
    // each; false when a child did not end or (Rows > 0) read another
    // number of rows.
    auto open = [&](const std::string& Label, const std::string& Order, std::size_t Rows) {
        const std::size_t size = std::filesystem::file_size(Order);
        bool whole = true;
        std::vector<const char*> kinds{"reader"};
        if (window)
            kinds.push_back("window");
        for (const char* kind : kinds) {
            const bench::CaseFigures f =
                bench::runCase({std::string("--case-") + kind, Order, "--runs", std::to_string(runs)});
            if (!f.ok) {
                std::printf("%-6s %s, %zu bytes: failed (the child ended abnormally: out of memory?)\n", kind,
                            Label.c_str(), size);
                whole = false;
                continue;
            }
            int said = 0;
            char first[512] = "";
            std::sscanf(f.text.c_str(), "%d\n%511[^\n]", &said, first);
            const double peak = static_cast<double>(f.peakKiB) / 1024.0;
            const double added = static_cast<double>(std::max(0L, f.peakKiB - f.baseKiB)) / 1024.0;
            std::printf("%-6s %s, %zu bytes: open %.3f s (slowest of %d %.3f s), rows read %zu, %d messages%s%s; "
                        "peak %.1f MB, opening %.1f MB",
                        kind, Label.c_str(), size, f.best, runs, f.worst, f.result, said, said ? ": " : "", first,
                        peak, added);
            if (Rows > 0)
                std::printf(" = %.2f KB a row", added * 1024 / static_cast<double>(Rows));
            std::printf("\n");
            std::fflush(stdout);
            whole = whole && (Rows == 0 || f.result == Rows);
        }
        return whole;
    };

    QTemporaryDir dir;
    if (saves)
        return timeSaves(dir.path().toStdString(), sized ? std::vector<int>{rows} : std::vector<int>{10000, 100000},
                         sized ? std::vector<int>{materials} : std::vector<int>{2, 100, 1000}, runs)
            ? 0
            : 1;
    const std::string order = dir.path().toStdString() + "/Bench.S01";
    if (lines) {
        bool ended = true;
        for (const test::ManyLines kind : test::AllManyLines) {
            for (const auto& [ext, text] : test::OrderFilesOfManyLines(kind, bytes > 0 ? bytes : MaxReadFileBytes))
                bench::writeFile(dir.path().toStdString() + "/Bench." + ext, text);
            ended = open(test::ManyLinesName(kind), order, 0) && ended;
            for (const char* ext : {"S01", "N01"})
                std::filesystem::remove(dir.path().toStdString() + "/Bench." + ext);
        }
        return ended ? 0 : 1;
    }
    if (bytes > 0) {
        bench::writeFile(order, test::ShortRowsOrderFileOfSize(bytes, "Platte"));
        return open("short rows", order, 0) ? 0 : 1;
    }
    // The save's messages in the program's texts.
    QTemporaryDir prog;
    programFolder(prog);
    Messages refusal;
    double saveMs = 0;
    bool saved = false;
    {
        TOrderDoc doc;
        test::fillOrder(doc, rows, materials, 1);
        if (fullText)
            test::fillEveryText(doc);
        QElapsedTimer timer;
        timer.start();
        saved = SaveOrderFile(doc, order, &refusal);
        saveMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    } // the order's file is given up for the openings
    char label[160];
    std::snprintf(label, sizeof label, "rows %d, materials %d%s, save %.1f ms", rows, materials,
                  fullText ? ", every text full" : "", saveMs);
    if (!saved) {
        std::printf("%s: not saved: %s\n", label, refusal.first.c_str());
        return 1;
    }
    return open(label, order, static_cast<std::size_t>(rows)) ? 0 : 1;
}
