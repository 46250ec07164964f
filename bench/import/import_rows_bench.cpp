// import_rows_bench [--rows N] [--runs K] [--only NAME]
//
// Imports generated inputs through a header driver (captions in the first
// line, separator ";"), as the import window does, each into a fresh
// program folder, K times (default 3):
//   rows         N rows (default 100,000) of a parts list with edges, over
//                four materials and two order keys;
//   short-rows   1 MB of 10-byte rows (104,857 rows);
//   lone-CR      1 MB of carriage returns;
//   empty-lines  1 MB of line feeds;
//   CR-in-rows   1 MB of rows with a carriage return inside every row;
//   random       1 MB of random bytes without NUL (a fixed seed).
// Prints, per input, the fastest and slowest reading (files, captions, rows
// and the notes) and writing (material files and orders; every question
// answered Yes), the rows imported and the notes.
#include "common/Defaults.h"
#include "common/Paths.h"
#include "exchange/ImportRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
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

struct Input {
    const char* name;
    std::function<std::string()> bytes;
};

struct Timing {
    double readBest = 1e300, readWorst = 0, writeBest = 1e300, writeWorst = 0;
    std::size_t elements = 0, notes = 0, written = 0;
    int questions = 0;
};

Timing importOnce(const std::string& Bytes, Timing t)
{
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString() + "/";
    for (const char* sub : {"Daten", "Treiber", "Material", "Auftraege"})
        QDir(dir.path()).mkpath(QString::fromLatin1(sub));
    InitPaths(root);
    LoadKonfigDefaults(KonfigDatei);
    std::ofstream(TreiberPfad + "b.ueb", std::ios::binary) << "[Daten]\r\nSeparator=;\r\nHeader=1\r\n";
    const std::string input = root + "in.csv";
    std::ofstream(input, std::ios::binary) << Bytes;

    BenchUi ui;
    TImportRun run;
    std::vector<std::string> files{input};
    QElapsedTimer timer;
    timer.start();
    run.ReadDriver("b.ueb");
    run.RunConverter(files, &ui);
    run.LoadFieldDefinitions();
    run.ReadFiles(files, &ui);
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int rows = 100000, runs = 3;
    std::string only;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--rows"))
            rows = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--runs"))
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--only"))
            only = argv[i + 1];
    }
    const std::string head = "Aufkb;Plakb;Zuslange;Zusbreite;Stuck;Teilbez\r\n";
    const Input inputs[] = {
        {"rows", [&] { return partsList(rows); }},
        {"short-rows", [&] { return head + repeated("1;2;3;4;5\n", OneMB - head.size()); }},
        {"lone-CR", [] { return std::string(OneMB, '\r'); }},
        {"empty-lines", [] { return std::string(OneMB, '\n'); }},
        {"CR-in-rows", [&] { return head + repeated("K1;Eiche;5\r00;300;1;a\r\n", OneMB - head.size()); }},
        {"random", [] { return randomBytes(OneMB); }},
    };
    for (const Input& in : inputs) {
        if (!only.empty() && only != in.name)
            continue;
        const std::string bytes = in.bytes();
        Timing t;
        for (int k = 0; k < runs; ++k)
            t = importOnce(bytes, t);
        std::printf("%-12s %8zu bytes: read %9.1f ms (slowest %9.1f), write %9.1f ms (slowest %9.1f); "
                    "%zu rows imported, %zu notes, %zu files written, %d messages\n",
                    in.name, bytes.size(), t.readBest, t.readWorst, t.writeBest, t.writeWorst, t.elements, t.notes,
                    t.written, t.questions);
        std::fflush(stdout);
    }
    return 0;
}
