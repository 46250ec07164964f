// import_rows_bench [--rows N] [--bytes B] [--runs K] [--only NAME]
//
// Imports generated inputs through a header driver (captions in the first
// line, separator ";"), as the import window does, each into a fresh
// program folder, K times (default 3):
//   rows         N rows (default 100,000) of a parts list with edges, over
//                four materials and two order keys;
//   short-rows   B bytes (default 1 MB) of 11-byte rows ("1;2;3;4;5" and CR LF);
//   short-lines  B bytes of lines of one character ("x" and a line feed);
//   lone-CR      B bytes of carriage returns;
//   empty-lines  B bytes of line feeds;
//   CR-in-rows   B bytes of rows with a carriage return inside every row;
//   dropped-rows B bytes of rows that are each dropped with a note of its
//                own (a length that is no number, a different one a row);
//   random       B bytes of random bytes without NUL (a fixed seed).
// Then the material master import (*.MATDAT) of B bytes, K times, each into
// a fresh program folder:
//   matdat-short-lines, matdat-lone-CR   the damage alone (no section: the
//                                         file is read and refused);
//   matdat-kant-short-lines               a sound master (head, one
//                                         material) whose edge list (Kant)
//                                         is the damage, written as
//                                         Kanten.txt.
// Every input runs in a fresh process of its own. Prints, per input, the
// fastest and slowest reading (files, captions, rows and the notes) and
// writing (material files and orders; every question answered Yes), the
// rows imported (or that the input holds more rows than the program holds,
// MaxOrderRows, and is refused) and the notes, and the process's peak
// memory with what the import added to it, as a multiple of the input's
// size. With --bytes 67108864 (64 MB, the largest file a reader takes) the
// short rows are some 6.7 million: refused at the bound.
#include "tests/support/BenchSupport.h"
#include "tests/support/ShortRows.h"

#include "exchange/MatDatImport.h"
#include "common/Defaults.h"
#include "common/Paths.h"
#include "exchange/ImportRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace velto;

namespace {

constexpr std::size_t OneMB = 1 << 20;

struct BenchUi : TImportUi {
    int questions = 0;
    int MessageBox(const std::string&, const std::string&, int) override
    {
        ++questions;
        return IdYes;
    }
    bool ChooseOrderFile(const std::string&, const std::string&, std::string& FileName) override
    {
        FileName = Stucklistenpfad + FileName;
        return true;
    }
};

std::string partsList(int Rows)
{
    const char* materials[] = {"Spanplatte 19", "HDF 3", "Multiplex 18", "Eiche furniert"};
    std::string s = "Aufkb;Plakb;Zuslange;Zusbreite;Stuck;Teilbez;Drehbar;Kantevkb;Kantevdicke;Kantehkb;"
                    "Kantehdicke;Aufpos\r\n";
    s.reserve(static_cast<std::size_t>(Rows) * 80);
    for (int r = 0; r < Rows; ++r) {
        s += r % 2 ? "Kueche" : "Bad";
        s += ";";
        s += materials[r % 4];
        s += ";" + std::to_string(300 + r % 1500) + ";" + std::to_string(200 + r % 700) + ";" + std::to_string(1 + r % 4)
            + ";Teil " + std::to_string(r) + ";1;ABS weiss;2;ABS weiss;0,8;" + std::to_string(r) + "\r\n";
    }
    return s;
}

std::string repeated(const std::string& Unit, std::size_t Size)
{
    std::string s;
    s.reserve(Size + Unit.size());
    while (s.size() + Unit.size() <= Size)
        s += Unit;
    return s;
}

std::string randomBytes(std::size_t Size)
{
    std::string s(Size, '\0');
    uint64_t x = 0x9E3779B97F4A7C15ull;
    for (char& c : s) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        c = static_cast<char>(1 + x % 255);
    }
    return s;
}

struct Timing {
    double readBest = 1e300, readWorst = 0, writeBest = 1e300, writeWorst = 0;
    std::size_t elements = 0, notes = 0, written = 0;
    int questions = 0;
    int refused = 0; // 1: more rows than the program holds, nothing imported
};

// A fresh program folder (removed with Dir) with the shipped settings.
void programFolder(const QTemporaryDir& Dir)
{
    const std::string root = Dir.path().toStdString() + "/";
    for (const char* sub : {"Daten", "Treiber", "Material", "Auftraege"})
        QDir(Dir.path()).mkpath(QString::fromLatin1(sub));
    InitPaths(root);
    QFile::copy(QStringLiteral(VELTO_SOURCE_DIR "/data/Daten/Konfig.txt"), QString::fromStdString(KonfigDatei));
    LoadKonfigDefaults(KonfigDatei);
}

// The CSV import of the file Input (which stays where it is).
Timing importOnce(const std::string& Input, Timing t)
{
    QTemporaryDir dir;
    programFolder(dir);
    std::ofstream(TreiberPfad + "b.ueb", std::ios::binary) << "[Daten]\r\nSeparator=;\r\nHeader=1\r\n";
    const std::string input = Input;

    BenchUi ui;
    TImportRun run;
    std::vector<std::string> files{input};
    QElapsedTimer timer;
    timer.start();
    run.ReadDriver("b.ueb");
    run.RunConverter(files, &ui);
    run.LoadFieldDefinitions();
    t.refused = run.ReadFiles(files, &ui) ? 0 : 1;
    run.TellNotes(&ui);
    const double read = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    timer.start();
    run.WriteMaterials(&ui);
    run.WriteOrders(&ui);
    const double write = static_cast<double>(timer.nsecsElapsed()) / 1e6;

    t.readBest = std::min(t.readBest, read);
    t.readWorst = std::max(t.readWorst, read);
    t.writeBest = std::min(t.writeBest, write);
    t.writeWorst = std::max(t.writeWorst, write);
    t.elements = run.Elemente().size();
    t.notes = run.Notes().size();
    t.written = run.Written().size();
    t.questions = ui.questions;
    return t;
}

// The material master import of the file Input: reading (with the check of
// the master) and writing are one step of it, timed as reading.
Timing matDatOnce(const std::string& Input, Timing t)
{
    QTemporaryDir dir;
    programFolder(dir);
    QElapsedTimer timer;
    timer.start();
    const TMatDatResult r = ImportMatDat(Input);
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    t.readBest = std::min(t.readBest, ms);
    t.readWorst = std::max(t.readWorst, ms);
    t.writeBest = t.writeWorst = 0;
    t.elements = r.Master.Mats.size();
    t.written = r.Written.size();
    t.notes = r.Status == TMatDatStatus::Imported ? 0 : 1;
    return t;
}

struct Input {
    const char* name;
    const char* file; // the input's file name
    std::function<std::string()> bytes;
    Timing (*run)(const std::string& Input, Timing t);
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int rows = 100000, runs = 3;
    std::size_t size = OneMB;
    std::string only;
    bool child = false;
    std::string inputFile;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--rows"))
            rows = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--runs"))
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--bytes"))
            size = static_cast<std::size_t>(std::max(1, std::atoi(argv[i + 1])));
        else if (!std::strcmp(argv[i], "--only"))
            only = argv[i + 1];
        else if (!std::strcmp(argv[i], "--case")) {
            child = true;
            inputFile = argv[i + 1];
        }
    }
    const std::string head = "Aufkb;Plakb;Zuslange;Zusbreite;Stuck;Teilbez\r\n";
    const std::string master = "****////****Head\r\nKopf\r\n****////****Mat\r\nNSpanplatte\r\nS190\r\n"
                               "M1 2800 2070 10 0 0 0 0 100\r\n****////****Kant\r\n";
    const Input inputs[] = {
        {"rows", "in.csv", [&] { return partsList(rows); }, importOnce},
        {"short-rows", "in.csv", [&] { return head + test::ShortImportRows(test::Unbounded, size - head.size()); },
         importOnce},
        {"short-lines", "in.csv", [&] { return head + repeated("x\n", size - head.size()); }, importOnce},
        {"lone-CR", "in.csv", [&] { return std::string(size, '\r'); }, importOnce},
        {"empty-lines", "in.csv", [&] { return std::string(size, '\n'); }, importOnce},
        {"CR-in-rows", "in.csv", [&] { return head + repeated("K1;Eiche;5\r00;300;1;a\r\n", size - head.size()); },
         importOnce},
        {"dropped-rows", "in.csv", [&] { return head + test::DroppedImportRows(size - head.size()); }, importOnce},
        {"random", "in.csv", [&] { return randomBytes(size); }, importOnce},
        {"matdat-short-lines", "in.MATDAT", [&] { return repeated("x\n", size); }, matDatOnce},
        {"matdat-lone-CR", "in.MATDAT", [&] { return std::string(size, '\r'); }, matDatOnce},
        {"matdat-kant-short-lines", "in.MATDAT", [&] { return master + repeated("x\n", size - master.size()); },
         matDatOnce},
    };
    if (child) {
        // One input in this fresh process (--case FILE --only NAME).
        for (const Input& in : inputs) {
            if (only != in.name)
                continue;
            Timing t;
            bench::reportCase(runs, [&] {
                t = in.run(inputFile, t);
                return t.elements;
            });
            std::printf("%.1f %.1f %.1f %.1f %zu %zu %zu %d %d\n", t.readBest, t.readWorst, t.writeBest, t.writeWorst,
                        t.elements, t.notes, t.written, t.questions, t.refused);
            return 0;
        }
        return 64;
    }
    QTemporaryDir inputDir;
    for (const Input& in : inputs) {
        if (!only.empty() && only != in.name)
            continue;
        const std::string file = inputDir.path().toStdString() + "/" + in.file;
        const std::string bytes = in.bytes();
        bench::writeFile(file, bytes);
        const bench::CaseFigures f =
            bench::runCase({"--case", file, "--only", in.name, "--runs", std::to_string(runs)});
        Timing t;
        const bool ok = f.ok
            && std::sscanf(f.text.c_str(), "%lf %lf %lf %lf %zu %zu %zu %d %d", &t.readBest, &t.readWorst, &t.writeBest,
                           &t.writeWorst, &t.elements, &t.notes, &t.written, &t.questions, &t.refused)
                == 9;
        ::unlink(file.c_str());
        if (!ok) {
            std::printf("%-24s %9zu bytes: failed (the child ended abnormally: out of memory?)\n", in.name,
                        bytes.size());
            std::fflush(stdout);
            continue;
        }
        const double mib = static_cast<double>(bytes.size()) / OneMB;
        const double added = static_cast<double>(std::max(0L, f.peakKiB - f.baseKiB)) / 1024.0;
        std::printf("%-24s %9zu bytes: read %9.1f ms (slowest %9.1f, %6.3f s/MB), write %9.1f ms (slowest %9.1f); "
                    "%zu rows imported%s, %zu notes, %zu files written, %d messages; peak %7.1f MB, import %7.1f MB "
                    "= %5.2f x input\n",
                    in.name, bytes.size(), t.readBest, t.readWorst, t.readBest / 1000.0 / mib, t.writeBest,
                    t.writeWorst, t.elements, t.refused ? " (refused: more rows than the program holds)" : "",
                    t.notes, t.written, t.questions, static_cast<double>(f.peakKiB) / 1024.0, added, added / mib);
        std::fflush(stdout);
    }
    return 0;
}
