// order_load_bench [--rows N] [--materials M] [--runs R] [--window] [--bytes B]
//
// Writes a generated order (N rows, default 10,000, over M materials,
// default 2; every row with a groove and extra machining, every third with
// two windows) and opens it R times (default 5), as the main window's open
// command does. Prints the fastest and the slowest opening, the save time
// and the peak resident memory.
//
// --window  also opens the order R times in an order window, as the main
//           window does (settings, files, missing material files, grid),
//           in a process of its own: the peak memory of the reader and of
//           the window side by side tell what a row costs in each.
// --bytes B instead of the generated order, an order file of B bytes of
//           short rows ("E <id>" lines), as a damaged or foreign file may
//           hold them: 64 MB, the largest file a reader takes, are about
//           6.7 million rows. Prints whether the order opened or was
//           refused (with the message), the time and the peak memory.
#include "tests/support/OrderGen.h"
#include "tests/support/ShortRows.h"

#include "tests/support/BenchSupport.h"

#include "common/Defaults.h"
#include "common/Language.h"
#include "common/Paths.h"
#include "controls/ZEQBox.h"
#include "order/AuftrForm.h"
#include "order/OrderFiles.h"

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

// The message boxes of a reading, answered OK: how many, and the first.
struct Messages : TOrderUi {
    int count = 0;
    std::string first;
    int MessageBox(const std::string& Text, const std::string&, int) override
    {
        if (count++ == 0)
            first = Text;
        return IdOk;
    }
};

// A program folder for the reading: a copy of the shipped data, whose
// language file gives the messages their texts.
void programFolder(const QTemporaryDir& Dir)
{
    const std::string root = Dir.path().toStdString() + "/";
    std::filesystem::copy(VELTO_SOURCE_DIR "/data", root, std::filesystem::copy_options::recursive);
    for (const char* sub : {"Auftraege", "Material", "NCDaten"})
        std::filesystem::create_directories(root + sub);
    InitPaths(root);
    ReloadLanguageFile();
    LoadSharedMessageTexts();
    LoadKonfigDefaults(KonfigDatei);
}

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

} // namespace

int main(int argc, char** argv)
{
    int rows = 10000, materials = 2, runs = 5;
    std::size_t bytes = 0;
    bool window = false;
    std::string childOrder;
    std::string childKind;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--window"))
            window = true;
        else if (hasValue && !std::strcmp(argv[i], "--rows"))
            rows = std::max(1, std::atoi(argv[++i]));
        else if (hasValue && !std::strcmp(argv[i], "--materials"))
            materials = std::max(1, std::atoi(argv[++i]));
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

    QTemporaryDir dir;
    const std::string order = dir.path().toStdString() + "/Bench.S01";
    double saveMs = 0;
    if (bytes > 0) {
        bench::writeFile(order, test::ShortRowsOrderFileOfSize(bytes, "Platte"));
    } else {
        TOrderDoc doc;
        test::fillOrder(doc, rows, materials, 1);
        QElapsedTimer timer;
        timer.start();
        if (!SaveOrderFile(doc, order, nullptr)) {
            std::fprintf(stderr, "the order could not be written\n");
            return 1;
        }
        saveMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    }
    const std::size_t size = std::filesystem::file_size(order);

    bool whole = true;
    std::vector<const char*> kinds{"reader"};
    if (window)
        kinds.push_back("window");
    for (const char* kind : kinds) {
        const bench::CaseFigures f =
            bench::runCase({std::string("--case-") + kind, order, "--runs", std::to_string(runs)});
        if (!f.ok) {
            std::printf("%-6s %9zu bytes: failed (the child ended abnormally: out of memory?)\n", kind, size);
            whole = false;
            continue;
        }
        int said = 0;
        char first[512] = "";
        std::sscanf(f.text.c_str(), "%d\n%511[^\n]", &said, first);
        const double peak = static_cast<double>(f.peakKiB) / 1024.0;
        const double added = static_cast<double>(std::max(0L, f.peakKiB - f.baseKiB)) / 1024.0;
        if (bytes > 0)
            std::printf("%-6s %9zu bytes of short rows: open %.3f s (slowest %.3f s), rows read %zu, %d messages%s%s; "
                        "peak %.1f MB, opening %.1f MB\n",
                        kind, size, f.best, f.worst, f.result, said, said ? ": " : "", first, peak, added);
        else
            std::printf("%-6s rows %d, materials %d: save %.1f ms, open %.1f ms (slowest of %d: %.1f ms), rows read "
                        "%zu; peak %.1f MB, opening %.1f MB = %.2f KB a row\n",
                        kind, rows, materials, saveMs, f.best * 1000, runs, f.worst * 1000, f.result, peak, added,
                        added * 1024 / std::max(1, rows));
        std::fflush(stdout);
        whole = whole && (bytes > 0 || f.result == static_cast<std::size_t>(rows));
    }
    return whole ? 0 : 1;
}
