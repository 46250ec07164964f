// The optimisation run end to end without windows: order in, NC files out,
// plans read back, booking; against a stand-in kernel whose answers are
// scripted (tests/run/fake) and against the real kernel library.
#include "RunFixture.h"

#include "materials/MaterialFile.h"
#include "common/Defaults.h"
#include "common/Language.h"
#include "nc/NcrFile.h"
#include "nc/PartsListTest.h"
#include "order/files/OrderMaterials.h"
#include "order/run/ResultReader.h"
#include "platform/IniStore.h"
#include "tests/support/kernel/PlanCheck.h"
#include "order/files/OrderFiles.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

using namespace velto;
using namespace velto::runtest;

namespace {

std::string fakeKernel() { return std::string(FAKE_KALVI_DIR) + "/ok"; }

struct FakeResult {
    explicit FakeResult(const char* mode) { ::setenv("FAKE_KALVI_RESULT", mode, 1); }
    ~FakeResult() { ::unsetenv("FAKE_KALVI_RESULT"); }
};

const std::vector<std::string> Both = {"Eiche 19", "Buche 16"};

std::vector<std::string> ncSet(const std::string& material, std::initializer_list<const char*> exts)
{
    std::vector<std::string> out;
    for (const char* e : exts)
        out.push_back("Run1#" + material + e);
    return out;
}

void expectSamePlans(const TMOrd& a, const TMOrd& b)
{
    ASSERT_EQ(a.Schnittplane.size(), b.Schnittplane.size()) << a.Material.str();
    for (std::size_t i = 0; i < a.Schnittplane.size(); ++i) {
        const TSchnittplan& p = a.Schnittplane[i];
        const TSchnittplan& q = b.Schnittplane[i];
        EXPECT_EQ(p.Anzahl, q.Anzahl);
        EXPECT_EQ(p.Lange, q.Lange);
        EXPECT_EQ(p.Breite, q.Breite);
        EXPECT_EQ(p.Kennzeichen, q.Kennzeichen);
        ASSERT_EQ(p.Teile.size(), q.Teile.size());
        for (std::size_t j = 0; j < p.Teile.size(); ++j) {
            EXPECT_EQ(p.Teile[j].Nr, q.Teile[j].Nr);
            EXPECT_EQ(p.Teile[j].X1, q.Teile[j].X1);
            EXPECT_EQ(p.Teile[j].Y1, q.Teile[j].Y1);
            EXPECT_EQ(p.Teile[j].X2, q.Teile[j].X2);
            EXPECT_EQ(p.Teile[j].Y2, q.Teile[j].Y2);
        }
    }
}

} // namespace

TEST(RunController, ScriptedKernelRunOverTwoMaterialsWritesFilesReadsPlansAndBooksOnce)
{
    FakeResult mode("plan");
    ProgramFolder f;
    ASSERT_TRUE(f.open());
    const std::string eiche = f.material("Eiche 19"), buche = f.material("Buche 16");
    DefOrdParam.ErsterStreifenzuerst = !f.doc.Ord.Param.ErsterStreifenzuerst;
    const bool before = DefOrdParam.ErsterStreifenzuerst;

    TRunController run(f.doc);
    f.setup(run);
    run.SetKernelFolder(fakeKernel());
    RunLog log;
    log.attach(run);
    // The run hands the order's settings to its test and writers: the
    // defaults stay as they are throughout.
    bool stripDuringRun = !before;
    QObject::connect(&run, &TRunController::kernelResult, [&](const std::string&, const TOptiErgebins*, const TOptiDat*) {
        stripDuringRun = DefOrdParam.ErsterStreifenzuerst;
    });

    std::vector<std::string> panel;
    ASSERT_TRUE(run.OpenPanel(panel)) << (run.ErrorList().empty() ? "" : run.ErrorList()[0].Text);
    ASSERT_EQ(panel, Both);
    runToEnd(run, Both);

    EXPECT_TRUE(log.success);
    EXPECT_EQ(log.key, "OptiFertig");
    EXPECT_EQ(log.done, Both);
    EXPECT_FALSE(log.progress.empty());
    EXPECT_EQ(log.progress.back(), 100);
    EXPECT_EQ(stripDuringRun, before);
    EXPECT_EQ(DefOrdParam.ErsterStreifenzuerst, before);

    // Every material: .ncg and .ncf before the run, .ncr after; no .ncb.
    std::vector<std::string> expected = ncSet("Buche 16", {".ncf", ".ncg", ".ncr"});
    for (const std::string& s : ncSet("Eiche 19", {".ncf", ".ncg", ".ncr"}))
        expected.push_back(s);
    EXPECT_EQ(f.ncFiles(), expected);

    // The plans were read back: one plan per material, each part once.
    ASSERT_EQ(f.doc.Ord.Materialien.size(), 2u);
    const TMOrd& m0 = *f.doc.Ord.Materialien[0];
    ASSERT_EQ(m0.Schnittplane.size(), 1u);
    EXPECT_EQ(m0.Schnittplane[0].Anzahl, 1);
    EXPECT_EQ(m0.Schnittplane[0].Teile.size(), 2u);
    EXPECT_TRUE(run.ResultsShown());
    EXPECT_EQ(run.BookingList(), Both);

    // The run did not touch the material files; the order was saved.
    EXPECT_EQ(f.material("Eiche 19"), eiche);
    EXPECT_EQ(f.material("Buche 16"), buche);

    // Reopening the order shows the same plans.
    f.doc.ReleaseFile();
    TOrderDoc again;
    ASSERT_TRUE(OpenOrderFiles(again, Stucklistenpfad + "Run1.S01", &f.ui));
    EXPECT_TRUE(LoadCuttingPlanResults(again.Ord));
    ASSERT_EQ(again.Ord.Materialien.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
        expectSamePlans(*f.doc.Ord.Materialien[i], *again.Ord.Materialien[i]);
    again.ReleaseFile();

    // Booking subtracts aussenlange x uses from the first used board, once.
    ASSERT_EQ(BookMaterials(f.doc.Ord, run.BookingList(), true, true, &f.ui), 2);
    TMatDat booked;
    ASSERT_TRUE(ReadMaterialFile(Materiallistenpfad + "Eiche 19.vmf", booked));
    ASSERT_FALSE(booked.Platten.empty());
    const Currency expect = Currency::fromInt(2800) - f.doc.Ord.Param.aussenlange;
    EXPECT_EQ(booked.Platten[0].Lange, expect.raw < 0 ? Currency() : expect);
    const std::string afterFirst = f.material("Eiche 19");
    EXPECT_NE(afterFirst, eiche);
    f.ui.texts.clear();
    EXPECT_EQ(BookMaterials(f.doc.Ord, {"Eiche 19"}, true, true, &f.ui), 0);
    EXPECT_EQ(f.material("Eiche 19"), afterFirst);
    EXPECT_EQ(f.ui.texts.size(), 1u);
    EXPECT_TRUE(FillBookingList(f.doc.Ord).empty());
}

// A row whose material is typed in other letters belongs to that material
// in the whole run: the kernel gets it, as the parts-list test and the NC
// files do, and it is no material of its own.
TEST(RunController, RowTypedInOtherLettersIsCutWithItsMaterial)
{
    FakeResult mode("plan");
    ProgramFolder f;
    ASSERT_TRUE(f.open());
    std::size_t typed = f.doc.Ord.Elemente.size();
    for (std::size_t i = 0; i < f.doc.Ord.Elemente.size() && typed == f.doc.Ord.Elemente.size(); ++i)
        if (f.doc.Ord.Elemente[i]->Plakb.str() == "Eiche 19" && f.doc.Ord.Elemente[i]->stuck > 0)
            typed = i;
    ASSERT_LT(typed, f.doc.Ord.Elemente.size());
    f.doc.Ord.Elemente[typed]->Plakb = "eiche 19";

    TRunController run(f.doc);
    f.setup(run);
    run.SetKernelFolder(fakeKernel());
    RunLog log;
    log.attach(run);
    std::vector<int32_t> jobRows;
    QObject::connect(&run, &TRunController::kernelResult, [&](const std::string& m, const TOptiErgebins*,
                                                              const TOptiDat* job) {
        if (m == "Eiche 19")
            for (int32_t k = 0; k < job->Teile.Count; ++k)
                jobRows.push_back(job->Teile.Data[k].Zeilenindex);
    });
    std::vector<std::string> panel;
    ASSERT_TRUE(run.OpenPanel(panel));
    EXPECT_EQ(panel, Both);
    runToEnd(run, {"Eiche 19"});
    EXPECT_TRUE(log.success) << log.key;
    EXPECT_TRUE(run.ErrorList().empty());
    EXPECT_NE(std::find(jobRows.begin(), jobRows.end(), static_cast<int32_t>(typed)), jobRows.end());
}

// Failures of the run: the message key, the NC files left, and material
// files untouched.
TEST(RunController, FailuresEndTheRunWithTheirMessageAndLeaveTheRightFiles)
{
    struct Case {
        const char* name;
        const char* mode;          // the stand-in kernel's answer
        const char* kernel;        // the stand-in's flavour; null: no library
        bool ncFolderBroken;       // NCDaten is a file, not a folder
        bool cancel;
        const char* key;
        std::vector<std::string> files;
    };
    const std::vector<Case> cases = {
        {"internal error", "-1,-1", "ok", false, false, "OptiErr", {}},
        {"no stock left", "-1,-2", "ok", false, false, "OptiLessMat", {}},
        {"stopped before a plan", "0,0", "ok", false, false, "OptiLessMat", {}},
        {"parts fit no board", "-1,-3", "ok", false, false, "OptiMat", {}},
        {"unknown code", "-1,7", "ok", false, false, "UnbekRueckmeld", {}},
        {"cancel", "wait", "ok", false, true, "OptiCancel", {}},
        {"kernel takes no job, not even a new one", "plan", "dead", false, false, "OptiErr", {}},
        {"no kernel library", "plan", nullptr, false, false, "NoKalvi", ncSet("Eiche 19", {".ncr"})},
        {"NC folder not writable", "plan", "ok", true, false, "ErrorNCG", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeResult mode(c.mode);
        ProgramFolder f;
        ASSERT_TRUE(f.open());
        // An old result of the first material, from an earlier run.
        writeBytes(f.ncPath("Run1#Eiche 19.ncr"), "old\r\n");
        const std::string eiche = f.material("Eiche 19"), buche = f.material("Buche 16");
        const bool strip = DefOrdParam.ErsterStreifenzuerst;
        if (c.ncFolderBroken) {
            QDir(QString::fromStdString(NCDatenPfad)).removeRecursively();
            writeBytes(NCDatenPfad.substr(0, NCDatenPfad.size() - 1), "not a folder");
        }

        TRunController run(f.doc);
        f.setup(run);
        run.SetKernelFolder(c.kernel ? std::string(FAKE_KALVI_DIR) + "/" + c.kernel : f.prog + "nothing/");
        RunLog log;
        log.attach(run);
        if (c.cancel)
            QObject::connect(&run, &TRunController::progress, [&](int p) {
                if (p > 0)
                    run.Cancel();
            });
        runToEnd(run, Both);

        EXPECT_FALSE(log.success);
        EXPECT_EQ(log.key, c.key);
        EXPECT_EQ(run.MessageError(), true);
        if (!c.ncFolderBroken) {
            EXPECT_EQ(f.ncFiles(), c.files);
        }
        EXPECT_EQ(f.material("Eiche 19"), eiche);
        EXPECT_EQ(f.material("Buche 16"), buche);
        EXPECT_EQ(DefOrdParam.ErsterStreifenzuerst, strip);
        EXPECT_TRUE(log.done.empty());
        EXPECT_TRUE(f.doc.Ord.Buchungen.empty());
    }
}

// A material with more rows than the kernel plans in bounded memory: the
// run ends with a message of its own before any file of that material is
// written or the kernel is asked; both shipped texts name the limit.
TEST(RunController, MaterialBeyondTheKernelsEntryLimitEndsTheRunWithItsOwnMessage)
{
    FakeResult mode("plan");
    ProgramFolder f;
    ASSERT_TRUE(f.open());
    std::vector<std::unique_ptr<TSTKL>>& rows = f.doc.Ord.Elemente;
    const auto first = std::find_if(rows.begin(), rows.end(), [](const auto& e) { return e->Plakb.str() == "Eiche 19"; });
    ASSERT_NE(first, rows.end());
    const TSTKL model = **first;
    int32_t nr = 0, eiche = 0;
    for (const auto& e : rows) {
        nr = std::max(nr, e->Nr);
        eiche += e->Plakb.str() == "Eiche 19";
    }
    for (; eiche <= KalviGrossteEintraege; ++eiche) {
        rows.push_back(std::make_unique<TSTKL>(model));
        rows.back()->Nr = ++nr;
    }

    TRunController run(f.doc);
    f.setup(run);
    run.SetKernelFolder(fakeKernel());
    RunLog log;
    log.attach(run);
    runToEnd(run, {"Eiche 19"});
    EXPECT_FALSE(log.success);
    EXPECT_EQ(log.key, "OptiZuGross");
    EXPECT_EQ(log.results, 0);
    EXPECT_TRUE(f.ncFiles().empty());

    for (const char* file : {"Deutsch.txt", "English.txt"}) {
        const IniStore texts = IniStore::load(std::string(VELTO_SOURCE_DIR) + "/data/SPRACHEN/" + file, 1252);
        const std::optional<std::string> text = texts.value("ERROR", "OptiZuGross");
        ASSERT_TRUE(text) << file;
        EXPECT_NE(text->find(std::to_string(KalviGrossteEintraege)), std::string::npos) << file;
    }
}

TEST(RunController, PartTooLargeFailsTheTestBeforeTheRunAndEndsARunWithOptiElem)
{
    FakeResult mode("plan");
    ProgramFolder f;
    ASSERT_TRUE(f.open());
    const std::string eiche = f.material("Eiche 19");
    // One row of Eiche 19 is longer than the machine can cut.
    TSTKL* big = nullptr;
    for (auto& e : f.doc.Ord.Elemente)
        if (e->Plakb.str() == "Eiche 19" && !big)
            big = e.get();
    ASSERT_NE(big, nullptr);
    big->Zuslange = Currency::fromInt(3000);
    big->Optlange = big->Zuslange;

    TRunController run(f.doc);
    f.setup(run);
    run.SetKernelFolder(fakeKernel());
    std::vector<std::string> panel;
    EXPECT_FALSE(run.OpenPanel(panel));
    EXPECT_TRUE(panel.empty());
    ASSERT_FALSE(run.ErrorList().empty());
    EXPECT_EQ(run.ErrorList()[0].Id, big->Nr);
    EXPECT_TRUE(f.ncFiles().empty());

    // Found again during a run: the row stays out, the run goes on and ends
    // with OptiElem; every material keeps its files.
    RunLog log;
    log.attach(run);
    runToEnd(run, Both);
    EXPECT_FALSE(log.success);
    EXPECT_EQ(log.key, "OptiElem");
    EXPECT_EQ(log.done, Both);
    EXPECT_FALSE(run.ErrorList().empty());
    const std::vector<std::string> files = f.ncFiles();
    EXPECT_NE(std::find(files.begin(), files.end(), "Run1#Eiche 19.ncr"), files.end());
    EXPECT_NE(std::find(files.begin(), files.end(), "Run1#Buche 16.ncr"), files.end());
    EXPECT_EQ(f.material("Eiche 19"), eiche);
}

TEST(RunController, EmptyRunEndsAtOnceWithOptiFertigWithoutSaving)
{
    ProgramFolder f;
    ASSERT_TRUE(f.open());
    const std::string order = readBytes(Stucklistenpfad + "Run1.S01");
    TRunController run(f.doc);
    f.setup(run);
    RunLog log;
    log.attach(run);
    runToEnd(run, {});
    EXPECT_TRUE(log.success);
    EXPECT_EQ(log.key, "OptiFertig");
    EXPECT_TRUE(run.RunDone());
    EXPECT_EQ(readBytes(Stucklistenpfad + "Run1.S01"), order);
}

TEST(RunController, DestroyingTheControllerDuringARunStopsTheKernelAndRestoresDefaults)
{
    FakeResult mode("wait");
    ProgramFolder f;
    ASSERT_TRUE(f.open());
    DefOrdParam.ErsterStreifenzuerst = !f.doc.Ord.Param.ErsterStreifenzuerst;
    const bool before = DefOrdParam.ErsterStreifenzuerst;
    {
        TRunController run(f.doc);
        f.setup(run);
        run.SetKernelFolder(fakeKernel());
        run.Start(Both);
        ASSERT_TRUE(run.Running());
        // The stand-in now waits for its progress to be handled; the event
        // loop does not run.
    }
    EXPECT_EQ(DefOrdParam.ErsterStreifenzuerst, before);
    QCoreApplication::processEvents();
}

// The acceptance run against the real kernel library.
TEST(RunController, RealKernelRunMatchesTheKernelsPlansAndPassesThePlanChecker)
{
    ProgramFolder f;
    ASSERT_TRUE(f.open());
    TRunController run(f.doc);
    f.setup(run);
    RunLog log;
    log.attach(run);
    std::map<std::string, NcPlans> kernelPlans;
    std::map<std::string, int32_t> kerf;
    QObject::connect(&run, &TRunController::kernelResult,
                     [&](const std::string& m, const TOptiErgebins* r, const TOptiDat* job) {
                         ASSERT_NE(r, nullptr);
                         if (r->Plane.Count == 0)
                             return;
                         kernelPlans[m] = CopyPlans(r->Plane);
                         kerf[m] = job->Schnittbreite;
                         const auto faults = kalvitest::CheckResult(*job, *r);
                         EXPECT_TRUE(faults.empty()) << m << ": " << faults.front();
                     });
    ASSERT_FALSE(run.TestMaterials());
    runToEnd(run, Both);
    ASSERT_GT(log.plannedResults, 0) << "the kernel placed no parts (the run ended with " << log.key << ")";

    EXPECT_TRUE(log.success) << log.key;
    EXPECT_EQ(log.key, "OptiFertig");
    std::vector<std::string> files = f.ncFiles();
    for (const std::string& m : Both) {
        EXPECT_NE(std::find(files.begin(), files.end(), "Run1#" + m + ".ncr"), files.end()) << m;
        EXPECT_EQ(std::find(files.begin(), files.end(), "Run1#" + m + ".ncb"), files.end()) << m;
    }
    // Boards, repetition counts and part sizes of the plans read back agree
    // with the kernel's result.
    for (const auto& rec : f.doc.Ord.Materialien) {
        const std::string m = rec->Material.str();
        ASSERT_TRUE(kernelPlans.count(m)) << m;
        const NcPlans& kp = kernelPlans[m];
        ASSERT_EQ(rec->Schnittplane.size(), kp.size()) << m;
        std::multiset<int> kernelCounts, readCounts;
        std::multiset<std::pair<int64_t, int64_t>> kernelParts, readParts;
        const int32_t k = kerf[m];
        for (const auto& plan : kp) {
            kernelCounts.insert(plan[0].Index);
            for (const TGrafikElement& e : plan)
                if (e.Art == ART_TEIL)
                    for (int n = 0; n < plan[0].Index; ++n)
                        kernelParts.insert({e.Breite - k, e.Lange - k});
        }
        for (const TSchnittplan& p : rec->Schnittplane) {
            readCounts.insert(p.Anzahl);
            for (const TVTeil& t : p.Teile)
                if (t.Typ == 1)
                    for (int n = 0; n < p.Anzahl; ++n)
                        readParts.insert({(t.X2 - t.X1).toTenths(), (t.Y2 - t.Y1).toTenths()});
        }
        EXPECT_EQ(readCounts, kernelCounts) << m;
        EXPECT_EQ(readParts, kernelParts) << m;
    }
    f.doc.ReleaseFile();
    TOrderDoc again;
    ASSERT_TRUE(OpenOrderFiles(again, Stucklistenpfad + "Run1.S01", &f.ui));
    LoadCuttingPlanResults(again.Ord);
    for (std::size_t i = 0; i < again.Ord.Materialien.size(); ++i)
        expectSamePlans(*f.doc.Ord.Materialien[i], *again.Ord.Materialien[i]);
}

// A material whose tolerances exceed the margin (10 mm) and its correction
// (-1 mm) would put two trims beyond the board's edge: the test lists it
// with those sides, the panel does not open, and a run leaves every row of
// it out, so no NC file of it is written.
TEST(RunController, TrimsBelowZeroAreListedAndNothingOfTheMaterialIsCut)
{
    ProgramFolder f;
    const std::string vmf = f.material("Eiche 19");
    writeBytes(Materiallistenpfad + "Eiche 19.vmf", "O1000 -10 0 1250 150 150" + vmf.substr(vmf.find("\r\n")));
    ASSERT_TRUE(f.open());
    TRunController run(f.doc);
    f.setup(run);
    std::vector<std::string> panel;
    EXPECT_FALSE(run.OpenPanel(panel));
    std::vector<std::string> sides;
    for (const TError& e : run.ErrorList()) {
        EXPECT_EQ(e.Code, StklErrTrimBelowZero);
        EXPECT_EQ(e.Info, "Eiche 19");
        sides.push_back(e.Name);
    }
    EXPECT_EQ(sides, (std::vector<std::string>{LangText("Auftr", "vorne"), LangText("Auftr", "links")}));

    RunLog log;
    log.attach(run);
    runToEnd(run, Both);
    EXPECT_FALSE(log.success);
    EXPECT_EQ(log.key, "OptiElem");
    EXPECT_EQ(log.done, std::vector<std::string>{"Buche 16"});
    EXPECT_EQ(f.ncFiles(), ncSet("Buche 16", {".ncf", ".ncg", ".ncr"}));
}

// One 500 x 600 part ordered once, and a block x 2 that names it: the block
// stays out of the job, the part is cut as the row asks (once), and no block
// program is written. A block that one member fills, and one of two
// members side by side with the kerf between them, pass the test; two
// members that do not fit beside each other with the kerf (500 + 4.4 + 500
// > 1000) do not.
TEST(RunController, BlocksStayOutOfTheJob)
{
    struct Case {
        int blockLength;
        std::vector<int> memberLengths;
        bool cuttable;
    };
    for (const Case& c : {Case{1000, {1000}, true}, Case{1010, {500, 500}, true}, Case{1000, {500, 500}, false}}) {
        SCOPED_TRACE(std::to_string(c.blockLength) + " mm, " + std::to_string(c.memberLengths.size()) + " members");
        ProgramFolder f;
        ASSERT_TRUE(f.open());
        // The member row (its own size differs from the member line's, as
        // typed) and the block, written by the order writer and read back.
        auto row = std::make_unique<TSTKL>(*f.doc.Ord.Elemente[0]);
        row->Nr = 13;
        row->ElNr = 13;
        row->stuck = 1;
        row->Zuslange = row->Optlange = Currency::fromInt(500);
        row->Zusbreite = row->Optbreite = Currency::fromInt(600);
        f.doc.Ord.Elemente.push_back(std::move(row));
        auto block = std::make_unique<TBlock>();
        block->Nr = 1;
        block->Stuck = 2;
        block->Lange = Currency::fromInt(c.blockLength);
        block->Breite = Currency::fromInt(600);
        block->Material = "Eiche 19";
        for (int l : c.memberLengths) {
            TBlockTeil m;
            m.BlockNr = 1;
            m.TeilNr = 13;
            m.Lange = Currency::fromInt(l);
            m.Breite = Currency::fromInt(600);
            block->Teile.push_back(m);
        }
        f.doc.Ord.Blocke.push_back(std::move(block));
        f.doc.Ord.Param.Serienfaktor = 1;
        ASSERT_TRUE(SaveOrderFile(f.doc, Stucklistenpfad + "Block.S01", &f.ui));
        f.doc.ReleaseFile();
        TOrderDoc doc;
        ASSERT_TRUE(OpenOrderFiles(doc, Stucklistenpfad + "Block.S01", &f.ui));
        ASSERT_EQ(doc.Ord.Blocke.size(), 1u);

        TRunController run(doc);
        f.setup(run);
        std::vector<std::string> panel;
        if (!c.cuttable) {
            EXPECT_FALSE(run.OpenPanel(panel));
            ASSERT_EQ(run.ErrorList().size(), 1u);
            EXPECT_EQ(run.ErrorList()[0].Code, StklErrBlockLayout);
            doc.ReleaseFile();
            continue;
        }
        ASSERT_TRUE(run.OpenPanel(panel)) << run.ErrorList()[0].Code;
        RunLog log;
        log.attach(run);
        int composites = 0, entries = 0;
        QObject::connect(&run, &TRunController::kernelResult,
                         [&](const std::string&, const TOptiErgebins*, const TOptiDat* job) {
                             entries = job->Teile.Count;
                             for (int i = 0; i < job->Teile.Count; ++i)
                                 composites += job->Teile.Data[i].Reserved80 == 1 ? 1 : 0;
                         });
        runToEnd(run, {"Eiche 19"});
        EXPECT_TRUE(log.success) << log.key;

        EXPECT_EQ(composites, 0);
        EXPECT_EQ(entries, 3) << "the two rows of the fixture and the member row";
        const std::vector<std::string> files = f.ncFiles();
        EXPECT_EQ(std::find(files.begin(), files.end(), "Block#Eiche 19.ncb"), files.end());
        // The member part once, as its row asks; no line for the block.
        const std::string ncr = readBytes(f.ncPath("Block#Eiche 19.ncr"));
        EXPECT_NE(ncr.find(" Z13 s1 L5000 B6000 H5000 W6000 "), std::string::npos) << ncr.substr(0, 2000);
        EXPECT_EQ(ncr.find(" Z1 s2 "), std::string::npos);
        // And the part is on the plans once.
        int pieces = 0;
        for (const auto& m : doc.Ord.Materialien)
            for (const TSchnittplan& p : m->Schnittplane)
                for (const TVTeil& t : p.Teile)
                    if (t.Typ == 1 && t.Nr == 13)
                        pieces += p.Anzahl;
        EXPECT_EQ(pieces, 1);
        doc.ReleaseFile();
    }
}

// The order's own choice of the first strip decides the cut sequences of
// its NC files, whatever the defaults hold, and the defaults are left as
// they are.
TEST(RunController, TheOrdersFirstStripChoiceNotTheDefaultsDecidesTheCutSequence)
{
    const bool saved = DefOrdParam.ErsterStreifenzuerst;
    std::string ncr[2][2]; // [order's choice][default]
    for (int own = 0; own < 2; ++own)
        for (int def = 0; def < 2; ++def) {
            SCOPED_TRACE(std::to_string(own) + " " + std::to_string(def));
            ProgramFolder f;
            ASSERT_TRUE(f.open());
            f.doc.Ord.Param.ErsterStreifenzuerst = own == 1;
            DefOrdParam.ErsterStreifenzuerst = def == 1;
            TRunController run(f.doc);
            f.setup(run);
            ASSERT_TRUE(runWholeOrder(run));
            EXPECT_EQ(DefOrdParam.ErsterStreifenzuerst, def == 1);
            ncr[own][def] = readBytes(f.ncPath("Run1#Eiche 19.ncr"));
            ASSERT_FALSE(ncr[own][def].empty());
        }
    DefOrdParam.ErsterStreifenzuerst = saved;
    // The header's clock is fixed: the files differ only where the cuts do.
    EXPECT_EQ(ncr[0][0], ncr[0][1]);
    EXPECT_EQ(ncr[1][0], ncr[1][1]);
    EXPECT_NE(ncr[0][0], ncr[1][0]);
}
