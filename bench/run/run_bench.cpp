// run_bench [--lib DIR] [--rows N] [--materials M] [--keep]
//
// One whole optimisation run as the order window drives it, without
// windows: a generated order (fixed seed; N rows, default 500, spread over M
// materials, default 3; sizes 100..1200 x 80..800 mm, 1..6 pieces, every
// fifth row with an edge trim, every seventh with a corner mitre) is written
// as order files, opened, tested, optimised material by material through
// libKalvi.so (DIR, default the build's program folder), and the .ncr files
// are read back. Prints the time of each phase, the run's message key, the
// plans read back, the NC bytes written and the peak resident memory.
#include "materials/MaterialFile.h"
#include "common/Defaults.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "order/files/OrderFiles.h"
#include "order/run/ResultReader.h"
#include "order/run/RunController.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace velto;

namespace {

// Fixed-seed linear congruential generator: each next() steps the 64-bit state with unsigned
// arithmetic, which wraps modulo 2^64, so every run draws the same sequence and builds the same
// order.
struct Lcg {
    uint64_t s = 12345;
    uint32_t next()
    {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        // Returns the upper 31 bits of the state, because the low bits of such a generator repeat
        // with short periods.
        return static_cast<uint32_t>(s >> 33);
    }
    // Inclusive at both ends and needs hi >= lo: range(1, 6) takes next() % 6, which is 0..5, and
    // adds 1, giving 1..6.
    int range(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<uint32_t>(hi - lo + 1)); }
};

// Peak resident memory of this process so far, which Linux reports in kilobytes; a peak never
// falls, so the final figure covers the whole run.
long peakKb()
{
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

void copyFile(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::string lib = VELTO_BIN_DIR;
    int rows = 500, materials = 3;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        // An option without its value is ignored; --materials is held at 1 or more because rows
        // are spread over the materials by i % materials.
        if (!std::strcmp(argv[i], "--lib") && i + 1 < argc)
            lib = argv[++i];
        else if (!std::strcmp(argv[i], "--rows") && i + 1 < argc)
            rows = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--materials") && i + 1 < argc)
            materials = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--keep"))
            keep = true;
    }

    QTemporaryDir dir;
    // With --keep the folder stays after exit, with its order, material and NC files, and its path
    // is printed.
    dir.setAutoRemove(!keep);
    const std::string prog = dir.path().toStdString() + "/";
    for (const char* sub : {"Daten", "Auftraege", "Material", "NCDaten"})
        QDir().mkpath(QString::fromStdString(prog + sub));
    // The shipped settings are copied in before InitPaths and LoadKonfigDefaults, so each run
    // starts from the same Konfig.txt; the path globals used below are read only after InitPaths.
    copyFile(std::string(VELTO_SOURCE_DIR) + "/data/Daten/Konfig.txt", prog + "Daten/Konfig.txt");
    InitPaths(prog);
    LoadKonfigDefaults(KonfigDatei);
    // Peak memory after start-up, printed beside the final peak to show what the order and the run
    // added.
    const long baseKb = peakKb();

    // The order and its material files.
    std::vector<std::string> names;
    {
        // This document only writes the files and is dropped at the end of the block, so the timed
        // open below reads the order back from disk.
        TOrderDoc doc;
        doc.Ord.Name = "Bench";
        doc.Ord.Param = DefOrdParam;
        doc.Ord.Param.Serienfaktor = 1;
        doc.Ord.Param.maxSchnittlange = Currency::fromInt(2800);
        doc.Ord.Param.maxSchnittbreite = Currency::fromInt(2070);
        doc.Ord.Param.Sageblattstarke = TextToCurr("4.4");
        doc.Ord.Param.aussenlange = Currency::fromInt(2800);
        // Each material gets a record in the order and a .vmf file of its name, holding one usable
        // board of 2800 x 2070 with 100 pieces.
        for (int m = 0; m < materials; ++m) {
            names.push_back("Platte " + std::to_string(m + 1));
            auto rec = std::make_unique<TMOrd>();
            InitNewMOrd(*rec, names.back(), "Bench#" + names.back(), Currency::fromInt(19));
            doc.Ord.Materialien.push_back(std::move(rec));
            TMatDat mat;
            CreateMatLists(mat);
            InitMatParam(mat);
            TSTD board = DefSTD;
            board.Lange = Currency::fromInt(2800);
            board.Breite = Currency::fromInt(2070);
            board.Stuck = Currency::fromInt(100);
            board.Bezeichnung = "2070";
            board.STDverwenden = true;
            mat.Platten.push_back(board);
            WriteMaterialFile(Materiallistenpfad + names.back() + ".vmf", mat);
        }
        Lcg rnd;
        for (int i = 0; i < rows; ++i) {
            auto e = std::make_unique<TSTKL>();
            InitSTKL(*e);
            e->Nr = i + 1;
            e->ElNr = 1000 + i;
            e->ZeilenNr = i;
            // Rows go to the materials in turn: 500 rows over 3 materials give 167, 167 and 166
            // rows.
            e->Plakb = names[static_cast<std::size_t>(i % materials)];
            e->Teilbez = "Teil " + std::to_string(i + 1);
            e->stuck = rnd.range(1, 6);
            e->Zuslange = Currency::fromInt(rnd.range(100, 1200));
            e->Zusbreite = Currency::fromInt(rnd.range(80, 800));
            e->Optlange = e->Zuslange;
            e->Optbreite = e->Zusbreite;
            // Rows 0, 3, 6 ... may not be turned; rows 0, 5, 10 ... get an ABS front edge with a
            // trim of 1, and rows 0, 7, 14 ... a corner of 45.
            e->drehbar = (i % 3) != 0;
            e->verwenden = true;
            if (i % 5 == 0) {
                e->Kanten[KanteVorne].kb = "ABS";
                e->Kanten[KanteVorne].saum = Currency::fromInt(1);
            }
            if (i % 7 == 0)
                e->GWEcke1 = Currency::fromInt(45);
            doc.Ord.Elemente.push_back(std::move(e));
        }
        if (!SaveOrderFile(doc, Stucklistenpfad + "Bench.S01", nullptr)) {
            std::fprintf(stderr, "cannot write the order\n");
            return 1;
        }
    }

    // Timing starts once the order is on disk; total spans opening, test, run and closing, and
    // each phase is read off by restart().
    QElapsedTimer total;
    total.start();
    QElapsedTimer phase;
    phase.start();
    TOrderDoc doc;
    if (!OpenOrderFiles(doc, Stucklistenpfad + "Bench.S01", nullptr)) {
        std::fprintf(stderr, "cannot open the order\n");
        return 1;
    }
    const qint64 tOpen = phase.restart();

    TRunController run(doc);
    run.SetKernelFolder(lib);
    run.SetRand(DefSTD.Blinks);
    run.SetAussenlange(doc.Ord.Param.aussenlange);
    const std::vector<std::string> panel = run.PanelMaterials();
    // Faults found by the test are only printed; the run starts regardless.
    const bool faults = run.TestMaterials();
    const qint64 tTest = phase.restart();

    std::vector<std::pair<std::string, qint64>> perMaterial;
    QElapsedTimer mat;
    // Each material's time runs from materialStarted to materialDone, so these signals must come
    // in pairs, one pair per material.
    QObject::connect(&run, &TRunController::materialStarted, [&](const std::string&) { mat.restart(); });
    QObject::connect(&run, &TRunController::materialDone,
                     [&](const std::string& m) { perMaterial.push_back({m, mat.elapsed()}); });
    bool finished = false;
    std::string key;
    QObject::connect(&run, &TRunController::runFinished, [&](bool, const std::string&, const std::string& k) {
        finished = true;
        key = k;
    });
    run.Start(panel);
    // Start returns before the run ends; events are processed, waiting up to 50 ms at a time,
    // until runFinished sets finished.
    while (!finished)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const qint64 tRun = phase.restart();
    // Without success the window's Abbrechen closes the panel: save and read.
    if (!run.ResultsShown())
        run.Close();
    const qint64 tClose = phase.restart();
    const qint64 tTotal = total.elapsed();

    std::size_t plans = 0, pieces = 0;
    for (const auto& m : doc.Ord.Materialien)
        for (const TSchnittplan& p : m->Schnittplane) {
            ++plans;
            // Each plan counts its parts times its Anzahl, and at least once: 4 parts with Anzahl
            // 3 count 12, and 4 parts with Anzahl 0 count 4.
            pieces += p.Teile.size() * static_cast<std::size_t>(std::max(p.Anzahl, 1));
        }
    std::uintmax_t ncBytes = 0;
    int ncFiles = 0;
    // Every entry directly in the NC folder counts, whatever its name; subfolders are not entered.
    for (const auto& f : std::filesystem::directory_iterator(NCDatenPfad)) {
        ncBytes += f.file_size();
        ++ncFiles;
    }

    std::printf("rows %d in %d materials, test faults %s\n", rows, materials, faults ? "yes" : "no");
    std::printf("open order files   %8lld ms\n", static_cast<long long>(tOpen));
    std::printf("parts-list test    %8lld ms\n", static_cast<long long>(tTest));
    std::printf("run               %8lld ms   -> %s (NC files, kernel; on success also save and read back)\n", static_cast<long long>(tRun), key.c_str());
    for (const auto& [m, ms] : perMaterial)
        std::printf("  %-16s %8lld ms\n", m.c_str(), static_cast<long long>(ms));
    std::printf("closing the panel  %8lld ms\n", static_cast<long long>(tClose));
    std::printf("total              %8lld ms\n", static_cast<long long>(tTotal));
    std::printf("plans read back %zu, pieces %zu, NC files %d (%ju bytes)\n", plans, pieces, ncFiles, ncBytes);
    std::printf("peak RSS %ld kB (%ld kB before the order)\n", peakKb(), baseKb);
    if (keep)
        std::printf("program folder kept: %s\n", prog.c_str());
    return 0;
}
