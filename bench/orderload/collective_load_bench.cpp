// collective_load_bench [--collective N:R ...] [--runs K] [--cap S]
//                       [--distinct] [--lower-case] [--killed] [--window]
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
// folder). Last, collectives of 500, 2,000 and 4,000 distinct one-row
// orders that each hold what a save killed half-way left (--killed), in a
// folder that holds as many orders not listed with such leftovers too:
// the opening takes every listed order's save back, and its processor
// time should grow with the orders, about four times from 500 to 2,000
// and twice from 2,000 to 4,000. Each is opened once.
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
// --killed          each listed order (as --distinct) holds what its save,
//                   killed before its third file was put in place, left
//                   (its journal, files set aside and staged, lock files),
//                   and as many orders not listed lie beside them with the
//                   same; such a case is opened once (the opening takes the
//                   saves back, and killing them again takes far longer)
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
#include "platform/FileGroup.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace velto;

namespace {

// Saves a generated order of Rows rows (one material, version Version of
// its values) as Folder/Base.S01 with its companions; false when the save
// refused it.
bool saveOrder(const std::string& Folder, const std::string& Base, int Rows, int Version = 1)
{
    TOrderDoc doc;
    test::fillOrder(doc, Rows, 1, Version);
    Messages said;
    const bool saved = SaveOrderFile(doc, Folder + Base + ".S01", &said);
    if (!saved)
        std::printf("%s not saved: %s\n", Base.c_str(), said.first.c_str());
    return saved;
}

// Starts the save of a second version of the order Base of Rows rows in
// Folder, killed right before it puts its third file in place (it has
// replaced two of the order's files by then, their older ones set aside,
// and two are staged): in a child process, which the third put of a file
// ends. The child's id.
pid_t startKilledSave(const std::string& Folder, const std::string& Base, int Rows)
{
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        int put = 0;
        const SafeFilePutHook hook([&put](const std::string&) {
            if (++put == 3)
                ::_exit(9);
            return 0;
        });
        ::_exit(saveOrder(Folder, Base, Rows, 2) ? 0 : 1);
    }
    return child;
}

// Whether the save in the child Id was killed so.
bool wasKilled(pid_t Id)
{
    int status = 0;
    return Id > 0 && ::waitpid(Id, &status, 0) == Id && WIFEXITED(status) && WEXITSTATUS(status) == 9;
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
    bool distinct = false, lower = false, killed = false;
};

// Copies of the order Base (its files in Folder) named Name, in Folder.
void copyOrder(const std::string& Folder, const std::string& Base, const std::string& Name)
{
    for (const char* ext : {".S01", ".N01", ".F01", ".Z01"})
        if (std::filesystem::exists(Folder + Base + ext) && !std::filesystem::exists(Folder + Name + ext))
            std::filesystem::copy_file(Folder + Base + ext, Folder + Name + ext);
}

// Copies of the order Base of Rows rows in Folder named Names, each with
// what a killed save of it left (startKilledSave). Each save is killed in
// a folder of its own, where its order is the only one, and its files are
// then renamed into Folder as they are: the files and names the killed
// save left, without a save that looks at thousands of others' first.
// A few saves run at once. False when a save was not killed.
bool addKilledOrders(const std::string& Folder, const std::string& Base, int Rows,
                     const std::vector<std::string>& Names)
{
    constexpr std::size_t AtOnce = 4;
    std::vector<std::string> asides;
    for (std::size_t k = 0; k < AtOnce; ++k) {
        asides.push_back(Folder.substr(0, Folder.size() - 1) + ".kill" + std::to_string(k) + "/");
        std::filesystem::create_directories(asides.back());
        for (const char* ext : {".S01", ".N01", ".F01", ".Z01"})
            if (std::filesystem::exists(Folder + Base + ext))
                std::filesystem::copy_file(Folder + Base + ext, asides.back() + Base + ext,
                                           std::filesystem::copy_options::overwrite_existing);
    }
    bool killed = true;
    for (std::size_t first = 0; first < Names.size(); first += AtOnce) {
        std::vector<pid_t> saves;
        for (std::size_t k = 0; k < AtOnce && first + k < Names.size(); ++k) {
            copyOrder(asides[k], Base, Names[first + k]);
            saves.push_back(startKilledSave(asides[k], Names[first + k], Rows));
        }
        for (const pid_t save : saves)
            killed = wasKilled(save) && killed;
        for (std::size_t k = 0; k < saves.size(); ++k)
            for (const auto& e : std::filesystem::directory_iterator(asides[k]))
                if (const std::string n = e.path().filename().string(); n.rfind(Base + ".", 0) != 0)
                    std::filesystem::rename(e.path(), Folder + n);
    }
    for (const std::string& aside : asides)
        std::filesystem::remove_all(aside);
    if (!killed)
        std::printf("a save of the orders in %s was not killed\n", Folder.c_str());
    return killed;
}

// Writes a collective order listing C.files order files of C.rows rows
// into Folder: one order listed that often, or (C.distinct) as many copies
// of it in a folder of Folder of their own, listed in lower case where
// C.lower, and with what a killed save of each left where C.killed,
// beside as many orders not listed with the same. Its path, empty when the
// order could not be saved.
std::string writeCollective(std::string Folder, const Collective& C)
{
    if (C.distinct || C.killed) {
        char own[64];
        std::snprintf(own, sizeof own, "Orders_%d_%d%s%s/", C.files, C.rows, C.lower ? "_l" : "",
                      C.killed ? "_k" : "");
        Folder += own;
        std::filesystem::create_directories(Folder);
    }
    const std::string base = "Teil" + std::to_string(C.rows);
    if (!std::filesystem::exists(Folder + base + ".S01") && !saveOrder(Folder, base, C.rows))
        return {};
    std::vector<std::string> names, killed;
    for (int i = 0; i < C.files; ++i) {
        if (!C.distinct && !C.killed) {
            names.push_back(base + ".S01");
            continue;
        }
        char name[64];
        std::snprintf(name, sizeof name, "%s_%06d", base.c_str(), i + 1);
        names.push_back(std::string(name) + ".S01");
        if (C.killed) {
            killed.push_back(name);
            std::snprintf(name, sizeof name, "%s_nicht_%06d", base.c_str(), i + 1);
            killed.push_back(name);
        } else {
            copyOrder(Folder, base, name);
        }
    }
    if (C.killed && !addKilledOrders(Folder, base, C.rows, killed))
        return {};
    std::string text = "\"Zuta2000\" 1 \"---\" 0 \"\" 100 e\r\nA 1 e\r\n";
    for (std::string n : names) {
        if (C.lower)
            std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
        text += "LA \"" + n + "\" M\"Platte 1\" N\"Sammel#Platte 1\" e\r\n";
    }
    char file[96];
    std::snprintf(file, sizeof file, "Sammel_%d_%d%s%s%s.S00", C.files, C.rows, C.distinct ? "_d" : "",
                  C.lower ? "_l" : "", C.killed ? "_k" : "");
    bench::writeFile(Folder + file, text);
    return Folder + file;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 3, cap = 600;
    bool distinct = false, lower = false, killed = false, window = false;
    std::vector<Collective> collectives;
    std::string childFile, childKind;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--distinct"))
            distinct = true;
        else if (!std::strcmp(argv[i], "--lower-case"))
            lower = true;
        else if (!std::strcmp(argv[i], "--killed"))
            killed = true;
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
    // the window) Runs times, prints their figures under Label; the
    // reader's least processor time, or a negative number when the child
    // did not end or did not read every row.
    auto open = [&](const std::string& Label, const char* Kind, const std::string& File, std::size_t Rows,
                    int Runs) {
        double reader = -1;
        for (const bool inWindow : {false, true}) {
            if (inWindow && !window)
                break;
            const std::string kind = std::string(Kind) + (inWindow ? "-window" : "");
            const bench::CaseFigures f = bench::runCase(
                {"--case-" + kind, File, "--runs", std::to_string(Runs), "--cap", std::to_string(cap)});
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
                        shown, Label.c_str(), f.best, Runs, f.worst, f.cpu, f.result,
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
        c.distinct = distinct || killed;
        c.lower = lower;
        c.killed = killed;
    }
    double single = -1;
    if (defaults) {
        collectives = {{1000, 100},          {10000, 1},           {100000, 1},          {1000, 1, true},
                       {4000, 1, true},      {500, 1, true, true}, {2000, 1, true, true}, {500, 1, true, false, true},
                       {2000, 1, true, false, true}, {4000, 1, true, false, true}};
        if (!saveOrder(folder, "Einzel", 100000))
            return 1;
        single = open("order of 100000 rows", "order", folder + "Einzel.S01", 100000, runs);
    }
    std::vector<double> seconds;
    for (const Collective& c : collectives) {
        const std::string file = writeCollective(folder, c);
        if (file.empty())
            return 1;
        char label[96];
        std::snprintf(label, sizeof label, "collective of %d %s x %d rows%s%s", c.files,
                      c.distinct ? "files" : "listings", c.rows, c.lower ? " (lower case)" : "",
                      c.killed ? " (killed saves)" : "");
        // The first opening of a case of killed saves takes them back.
        seconds.push_back(open(label, "collective", file, static_cast<std::size_t>(c.files) * c.rows,
                               c.killed ? 1 : runs));
    }
    // The reader's processor times against each other.
    if (defaults && single > 0 && seconds[0] > 0)
        std::printf("processor time of 1000 x 100 rows against the single order: %.2f times (at most 2)\n",
                    seconds[0] / single);
    if (!defaults)
        return 0;
    // Case Later's time against case Earlier's, where both read every row.
    auto compare = [&](std::size_t Earlier, std::size_t Later, const char* What, const char* Expected) {
        if (seconds[Earlier] > 0 && seconds[Later] > 0)
            std::printf("processor time of %s: %.1f times (%s)\n", What, seconds[Later] / seconds[Earlier], Expected);
    };
    compare(1, 2, "100000 one-row files against 10000", "about 10");
    compare(3, 4, "4000 distinct one-row files against 1000", "about 4");
    compare(5, 6, "2000 lower-case names against 500", "about 4");
    compare(7, 8, "2000 orders with killed saves against 500", "about 4");
    compare(8, 9, "4000 orders with killed saves against 2000", "about 2");
    return 0;
}
