// A program folder for run tests: Daten/Konfig.txt from the shipped data,
// the order and material fixtures, an empty NCDaten folder and (unless told
// otherwise) the real kernel library linked in from the build's program
// folder. The order Run1 (materials "Eiche 19" and "Buche 16") is opened as
// the main window opens an order.
#pragma once

#include "common/Defaults.h"
#include "common/Paths.h"
#include "order/files/OrderFiles.h"
#include "order/files/OrderUi.h"
#include "order/run/RunController.h"
#include "tests/support/FileBytes.h"
#include "tests/support/RecordingUi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace velto::runtest {

using test::readBytes;
using test::writeBytes;
using test::RecordingUi;

inline void copyFolder(const std::string& from, const std::string& to)
{
    QDir src(QString::fromStdString(from));
    for (const QString& f : src.entryList(QDir::Files))
        writeBytes(to + f.toStdString(), readBytes(src.filePath(f).toStdString()));
}

struct ProgramFolder {
    QTemporaryDir dir;
    std::string prog;
    RecordingUi ui;
    TOrderDoc doc;
    bool savedFirstStrip = false;

    explicit ProgramFolder(bool WithKernel = true)
    {
        prog = dir.path().toStdString() + "/";
        for (const char* sub : {"Daten", "Auftraege", "Material", "NCDaten"})
            QDir().mkpath(QString::fromStdString(prog + sub));
        writeBytes(prog + "Daten/Konfig.txt", readBytes(std::string(VELTO_SOURCE_DIR) + "/data/Daten/Konfig.txt"));
        if (WithKernel)
            QFile::link(QStringLiteral(VELTO_BIN_DIR "/libKalvi.so"), QString::fromStdString(prog + "libKalvi.so"));
        copyFolder(std::string(VELTO_TEST_DIR) + "/fixtures/order", prog + "Auftraege/");
        copyFolder(std::string(VELTO_TEST_DIR) + "/fixtures/material", prog + "Material/");
        InitPaths(prog);
        LoadKonfigDefaults(KonfigDatei);
        savedFirstStrip = DefOrdParam.ErsterStreifenzuerst;
    }

    bool open() { return OpenOrderFiles(doc, Stucklistenpfad + "Run1.S01", &ui); }

    std::string ncPath(const std::string& name) const { return NCDatenPfad + name; }
    std::vector<std::string> ncFiles() const
    {
        std::vector<std::string> out;
        for (const QString& f : QDir(QString::fromStdString(NCDatenPfad)).entryList(QDir::Files, QDir::Name))
            out.push_back(f.toStdString());
        return out;
    }
    std::string material(const std::string& name) const { return readBytes(Materiallistenpfad + name + ".vmf"); }

    // A controller set up as the order window sets it up.
    void setup(TRunController& run)
    {
        run.SetUi(&ui);
        run.SetRand(DefSTD.Blinks);
        run.SetAussenlange(doc.Ord.Param.aussenlange);
        run.SetClock([] { return NcDateTime{14, 12, 2026, 10, 30, 0}; });
    }
};

// What a run reported through its signals.
struct RunLog {
    std::vector<int> progress;
    std::vector<std::string> started, done;
    std::vector<std::string> keys;
    bool finished = false;
    bool success = false;
    std::string key;
    int results = 0;
    int plannedResults = 0;   // results with plans

    void attach(TRunController& run)
    {
        QObject::connect(&run, &TRunController::progress, [this](int p) { progress.push_back(p); });
        QObject::connect(&run, &TRunController::materialStarted,
                         [this](const std::string& m) { started.push_back(m); });
        QObject::connect(&run, &TRunController::materialDone, [this](const std::string& m) { done.push_back(m); });
        QObject::connect(&run, &TRunController::message,
                         [this](const std::string&, const std::string& k, bool) { keys.push_back(k); });
        QObject::connect(&run, &TRunController::kernelResult,
                         [this](const std::string&, const TOptiErgebins* r, const TOptiDat*) {
                             ++results;
                             if (r && r->Plane.Count > 0)
                                 ++plannedResults;
                         });
        QObject::connect(&run, &TRunController::runFinished, [this](bool s, const std::string&, const std::string& k) {
            finished = true;
            success = s;
            key = k;
        });
    }
};

// Starts a run over Ticked and waits for its end.
inline void runToEnd(TRunController& run, const std::vector<std::string>& Ticked)
{
    QSignalSpy ended(&run, &TRunController::runFinished);
    run.Start(Ticked);
    ASSERT_TRUE(!ended.isEmpty() || ended.wait(60000));
    // Let the deferred release of the binding happen.
    QCoreApplication::processEvents();
}

// The panel's road with the real kernel: the test, then a run over every
// material the panel offers. Success, or why not: the first fault of the
// test, or the run's last message.
inline ::testing::AssertionResult runWholeOrder(TRunController& run)
{
    std::vector<std::string> panel;
    if (!run.OpenPanel(panel))
        return ::testing::AssertionFailure() << "test fault " << run.ErrorList().front().Code << " "
                                             << run.ErrorList().front().Text;
    bool success = false;
    std::string key;
    const auto c = QObject::connect(&run, &TRunController::runFinished,
                                    [&](bool s, const std::string&, const std::string& k) {
                                        success = s;
                                        key = k;
                                    });
    runToEnd(run, panel);
    QObject::disconnect(c);
    if (!success)
        return ::testing::AssertionFailure() << "run ended with " << key;
    return ::testing::AssertionSuccess();
}

} // namespace velto::runtest
