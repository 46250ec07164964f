// The worker and the run driver with the scripted stand-in steps: progress,
// results, stops, outcomes, the strategy schedule and the choice of the best
// run, the filler write-back, faults inside a run and the idle time-out.
#include "tests/kernel/KernelFixture.h"

#include <latch>
#include <thread>

using namespace kalvitest;
using namespace std::chrono_literals;

namespace {

// 12 parts of 500 x 400 on boards of 1000 x 800: four per board when the
// stand-in may place at most four pieces per rectangle.
TestJob ThreeBoardJob(int32_t bestand = 9999)
{
    TestJob job;
    job.Dat.Strategien = 1;
    job.AddBoard(1000, 800, bestand);
    job.AddPart(500, 400, 12, 0);
    return job;
}

TEST(KalviDriver, ProgressAfterEveryRecordedPlanAndOneResult)
{
    Kernel k;
    k.Steps->MaxPartsPerRect = 4;
    TestJob job = ThreeBoardJob();
    job.Dat.OhneAnzahlPrufung = 0;   // record through RepeatCount
    const TOptiErgebins& r = k.Run(job);
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(k.Log.Results, 1);
    EXPECT_EQ(k.Log.Progress, k.Steps->AnalyseCalls);
    EXPECT_GE(k.Log.Progress, 1);
    EXPECT_TRUE(k.Log.ProzentMonotonic);
    EXPECT_EQ(k.Control.Prozent, 100);
    EXPECT_EQ(Faults(job, r), "");
    // One plan cut on three boards: the pass chose the count, RepeatCount was asked for it.
    ASSERT_EQ(r.Plane.Count, 1);
    EXPECT_EQ(r.Plane.Data[0].Data[0].Index, 3);
    EXPECT_EQ(k.Steps->RepeatRequests, (std::vector<int32_t>{3}));
    EXPECT_EQ(k.T->ArbPlatten[0].Bestand, 9999 - 3);
    EXPECT_EQ(k.T->ArbPlatten[0].Verbraucht, 3);
    EXPECT_EQ(job.Platten[0].Bestand, 9999);
}

TEST(KalviDriver, RepetitionsSplitWhileRepeatCountBooksFewer)
{
    Kernel k;
    k.Steps->MaxPartsPerRect = 4;
    k.Steps->Repeat = [](kalvi::TOptiThread&, int32_t n, kalvi::TGrafikListe&) { return n >= 2 ? 2 : n; };
    TestJob job = ThreeBoardJob();
    job.Dat.OhneAnzahlPrufung = 0;
    const TOptiErgebins& r = k.Run(job);
    ASSERT_EQ(r.Plane.Count, 2);
    EXPECT_EQ(r.Plane.Data[0].Data[0].Index, 2);
    EXPECT_EQ(r.Plane.Data[1].Data[0].Index, 1);
    EXPECT_EQ(k.Steps->RepeatRequests, (std::vector<int32_t>{3, 1}));

    // A count of 0 (no quantity allows another board) ends the splitting.
    Kernel k2;
    k2.Steps->MaxPartsPerRect = 4;
    k2.Steps->Repeat = [](kalvi::TOptiThread&, int32_t, kalvi::TGrafikListe&) { return 0; };
    TestJob job2 = ThreeBoardJob();
    job2.Dat.OhneAnzahlPrufung = 0;
    k2.Run(job2);
    EXPECT_EQ(k2.Steps->RepeatRequests, (std::vector<int32_t>{3}));
}

TEST(KalviDriver, TooFewBoardsGivesCodeMinus2WithTheBestIncompleteRun)
{
    Kernel k;
    k.Steps->MaxPartsPerRect = 4;
    TestJob job = ThreeBoardJob(/*bestand*/ 2);
    const TOptiErgebins& r = k.Run(job);
    EXPECT_EQ(r.Status, -1);
    EXPECT_EQ(r.Code, -2);
    ASSERT_EQ(r.Plane.Count, 1);
    EXPECT_EQ(r.Plane.Data[0].Data[0].Index, 2);
    EXPECT_EQ(Faults(job, r), "");
}

TEST(KalviDriver, StopAfterTheFirstPlanOfStrategy1LeavesNoPlans)
{
    // Boards of stock 1: one plan per board, three plans per run. Abbruch is
    // set in the first progress handler and read after the next plan.
    Kernel k;
    k.Steps->MaxPartsPerRect = 4;
    k.Log.StopAfterProgress = 1;
    TestJob job = ThreeBoardJob(/*bestand*/ 1);
    job.AddBoard(1000, 800, 1);
    job.AddBoard(1000, 800, 1);
    job.Dat.Strategien = 8;
    const TOptiErgebins& r = k.Run(job);
    EXPECT_EQ(r.Code, -4);
    EXPECT_EQ(r.Status, -1);
    EXPECT_EQ(r.Plane.Count, 0);
    EXPECT_EQ(k.Log.Progress, 1);
    EXPECT_EQ(k.Log.Results, 1);
    EXPECT_EQ(k.Steps->AnalyseCalls, 2);   // nothing ran after the stop
}

TEST(KalviDriver, StopAfterACompleteRunKeepsItsPlans)
{
    Kernel first;
    first.Steps->MaxPartsPerRect = 4;
    TestJob one = ThreeBoardJob();
    first.Run(one);
    const int perRun = first.Log.Progress;

    Kernel k;
    k.Steps->MaxPartsPerRect = 4;
    k.Log.StopAfterProgress = perRun + 1;
    TestJob job = ThreeBoardJob();
    job.Dat.Strategien = 3;
    const TOptiErgebins& r = k.Run(job);
    EXPECT_EQ(r.Code, -4);
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Plane.Count, first.T->Ergebnis().Plane.Count);
    EXPECT_EQ(Faults(job, r, {{}, true}), "");
}

TEST(KalviDriver, AbbruchSetBeforeTheStartStopsAtTheFirstPlan)
{
    Kernel k;
    TestJob job = ThreeBoardJob();
    k.Control.Abbruch = 1;
    const TOptiErgebins& r = k.Run(job);
    EXPECT_EQ(r.Code, -4);
    EXPECT_EQ(r.Status, -1);
    EXPECT_EQ(r.Plane.Count, 0);
    EXPECT_EQ(k.Log.Progress, 0);
}

TEST(KalviDriver, UnfittablePartGoesToTheType0Board)
{
    Kernel k;
    TestJob job;
    job.Dat.Strategien = 1;
    job.AddBoard(3000, 2000, 1, 0);
    job.AddBoard(1000, 800, 10, 1);
    job.AddPart(2500, 1500, 1, 0);   // only the type-0 board takes it
    job.AddPart(500, 400, 2, 0);
    const TOptiErgebins& r = k.Run(job);
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(Faults(job, r), "");
    ASSERT_GE(r.Plane.Count, 1);
    EXPECT_EQ(job.Platten[static_cast<int>(r.Plane.Data[0].Data[0].Wert)].Typ, 0);
    EXPECT_EQ(k.Steps->Calls[0].S.Optionen.View(), "00000001");
}

TEST(KalviDriver, PassCycleOverBoardTypes)
{
    // Two pieces of 500 x 400; a type-1 board takes both, the type-0 remnant
    // one, a type-2 board one.
    struct Row {
        const char* what;
        int32_t remnantLange;   // 0: no remnant
        bool typ2;
        std::vector<int32_t> planTypes;   // board type of each plan in the result
    };
    const Row rows[] = {
        // The remnant is smaller than the demand: the type-1 plan places all,
        // then the last type-1 board gives way to the remnant plus one more
        // type-1 board.
        {"last board replaced by the remnant", 600, false, {0, 1}},
        // The remnant holds all the demand: type-0 passes first.
        {"remnant first when it holds the demand", 1000, false, {0}},
        {"no remnant: one type-1 board", 0, false, {1}},
        {"type-2 pass before type 1", 0, true, {2}},   // one plan cut on both type-2 boards
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Kernel k;
        TestJob job;
        job.Dat.Strategien = 1;
        job.Dat.Typ2Lauf = row.typ2 ? 1 : 0;
        job.AddBoard(1000, 800, 5, 1);
        if (row.remnantLange)
            job.AddBoard(row.remnantLange, 450, 1, 0);
        if (row.typ2)
            job.AddBoard(600, 450, 2, 2);
        job.AddPart(500, 400, 2, 0);
        const TOptiErgebins& r = k.Run(job);
        EXPECT_EQ(r.Status, 1);
        EXPECT_EQ(r.Code, 0);
        EXPECT_EQ(Faults(job, r), "");
        std::vector<int32_t> types;
        for (int32_t p = 0; p < r.Plane.Count; ++p)
            types.push_back(job.Platten[static_cast<size_t>(r.Plane.Data[p].Data[0].Wert)].Typ);
        EXPECT_EQ(types, row.planTypes);
    }
}

TEST(KalviDriver, ScheduleRunsEveryStrategyInEachDirection)
{
    // Richtung 2, Strategien 2: six runs, directions 0, 1, 2 each. One part on
    // one board of stock 1 gives one pass and one plan per run; direction 2
    // tries both orientations.
    Kernel k;
    TestJob job;
    job.Dat.Strategien = 2;
    job.Dat.Richtung = 2;
    job.AddBoard(1000, 800, 1);
    job.AddPart(500, 400, 1);
    std::vector<int> prozent;
    k.Steps->OnAnalyse = [&](kalvi::TOptiThread&, kalvi::TGrafikListe&) {};
    struct Probe {
        static void Proc(void* c, uint32_t m, uintptr_t w, intptr_t l)
        {
            auto* self = static_cast<std::pair<Kernel*, std::vector<int>*>*>(c);
            if (w == OPTI_PROGRESS)
                self->second->push_back(self->first->Control.Prozent);
            MessageLog::Proc(&self->first->Log, m, w, l);
        }
    };
    std::pair<Kernel*, std::vector<int>*> ctx{&k, &prozent};
    k.T->Proc = &Probe::Proc;
    k.T->Context = &ctx;
    const TOptiErgebins& r = k.Run(job);
    EXPECT_EQ(r.Code, 0);
    std::vector<int> turned;
    for (const PatternCall& c : k.Steps->Calls)
        turned.push_back(c.S.Getauscht);
    EXPECT_EQ(turned, (std::vector<int>{0, 1, 0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(prozent, (std::vector<int>{16, 33, 50, 66, 83, 100}));
    EXPECT_EQ(k.T->BestStrategie, 1);   // equal runs: the first stays
}

TEST(KalviDriver, StrategyTable)
{
    struct Row {
        int32_t s;
        const char* opt;
        int gross, halten, ohneSeiten, proStuck, alt, letzte;
    };
    const Row rows[] = {
        {1, "00010000", 0, 0, 0, 0, 0, 1}, {2, "00010000", 1, 0, 0, 0, 0, 1}, {3, "01010000", 1, 0, 0, 0, 0, 1},
        {7, "11110010", 1, 0, 0, 0, 0, 1}, {8, "00001000", 1, 0, 0, 0, 0, 1}, {9, "00001000", 1, 1, 1, 0, 0, 1},
        {10, "00010000", 0, 0, 0, 1, 0, 1}, {20, "00010000", 1, 0, 0, 0, 1, 1}, {28, "00010000", 0, 0, 0, 1, 1, 1},
        {37, "00010000", 0, 0, 0, 0, 0, 2}, {46, "00010000", 0, 0, 0, 1, 0, 2}, {72, "00001000", 1, 1, 1, 1, 1, 2},
    };
    for (const Row& r : rows) {
        const kalvi::TStrategy t = kalvi::StrategyFor(r.s);
        SCOPED_TRACE(r.s);
        EXPECT_EQ(t.Optionen.View(), r.opt);
        EXPECT_EQ(t.GrossTeil, r.gross);
        EXPECT_EQ(t.OptionenHalten, r.halten);
        EXPECT_EQ(t.OhneSeitenGewicht, r.ohneSeiten);
        EXPECT_EQ(t.ProStuckGewicht, r.proStuck);
        EXPECT_EQ(t.AltStart, r.alt);
        EXPECT_EQ(t.ErsteVariante, 1);
        EXPECT_EQ(t.LetzteVariante, r.letzte);
    }
}

TEST(KalviDriver, ChoiceOfTheBestRun)
{
    // Each row: a first run, then a second; which one is kept.
    struct Run {
        bool complete;
        int stock;   // boards left (incomplete runs: 0 -> state 1, else state 2)
        double A, B;
        int plans;
    };
    struct Row {
        const char* what;
        Run first, second;
        bool secondKept;
    };
    const Row rows[] = {
        {"complete beats incomplete using less area", {false, 1, 5.0, 0, 1}, {true, 1, 10.0, 0, 3}, true},
        {"incomplete never replaces complete", {true, 1, 10.0, 0, 3}, {false, 1, 5.0, 0, 1}, false},
        {"less area wins", {true, 1, 10.0, 0, 3}, {true, 1, 9.0, 0, 3}, true},
        {"equal area: more offcut wins", {true, 1, 10.0, 1.0, 3}, {true, 1, 10.0, 2.0, 3}, true},
        {"equal offcut: fewer plans win", {true, 1, 10.0, 1.0, 3}, {true, 1, 10.0, 1.0, 2}, true},
        {"full tie: the first stays", {true, 1, 10.0, 1.0, 3}, {true, 1, 10.0, 1.0, 3}, false},
        {"areas equal after rounding to 1e-4", {true, 1, 10.00001, 1.0, 3}, {true, 1, 10.00002, 2.0, 3}, true},
        {"no stock left (1) beats stock left (2)", {false, 1, 5.0, 0, 1}, {false, 0, 9.0, 0, 1}, true},
        {"stock left does not beat no stock left", {false, 0, 5.0, 0, 1}, {false, 1, 1.0, 0, 1}, false},
        {"incomplete without area is ignored", {false, 1, 5.0, 0, 1}, {false, 1, 0.0, 0, 0}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Kernel k;
        auto& T = *k.T;
        T.TeileAG = {kalvi::TArbEintrag{}};
        T.Offen = {0};
        auto evaluate = [&](const Run& run, int strategie) {
            T.Offen[0] = run.complete ? 0 : 1;
            T.ArbPlatten.assign(1, TOptiPlatte{});
            T.ArbPlatten[0].Bestand = run.stock;
            T.A = run.A;
            T.B = run.B;
            T.PlanAnzahl = run.plans;
            T.Strategie = strategie;
            T.EvaluateRun();
        };
        evaluate(row.first, 1);
        evaluate(row.second, 2);
        EXPECT_EQ(T.BestStrategie, row.secondKept ? 2 : 1);
    }
}

TEST(KalviDriver, FillerPiecesAreBookedEntryByEntry)
{
    // Two filler entries of one size (3 and 5 pieces) merge into one; the
    // plan uses 4 of them: the entries end with 3 and 1 used.
    Kernel k;
    TestJob job;
    job.Dat.Strategien = 1;
    job.AddBoard(1000, 1000, 1);
    job.AddPart(600, 1000, 1, 0);    // one strip of 600 across the board
    job.AddFiller(400, 250, 3, 0);   // four fit side by side in the 400 left
    job.AddFiller(400, 250, 5, 0);
    const TOptiErgebins& r = k.Run(job);
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(job.Fullteile[0].Stuckzahl, 3);
    EXPECT_EQ(job.Fullteile[1].Stuckzahl, 1);
    EXPECT_EQ(job.Fullteile[0].Verbraucht, 0);
    EXPECT_EQ(job.Fullteile[1].Verbraucht, 0);
    EXPECT_EQ(job.Fullteile[1].Zahlindex, 0);
    EXPECT_EQ(Faults(job, r, {{3, 5}}), "");
}

TEST(KalviDriver, FaultsInsideARunEndWithCodeMinus1)
{
    struct Case {
        const char* what;
        std::function<void(TestJob&)> change;
    };
    const Case cases[] = {
        {"Zahlindex below 0", [](TestJob& j) { j.Teile[1].Zahlindex = -1; }},
        {"Zahlindex past the end", [](TestJob& j) { j.Teile[0].Zahlindex = 2; }},
        {"filler Zahlindex past the end", [](TestJob& j) { j.Fullteile[0].Zahlindex = 5; }},
        {"part without width", [](TestJob& j) { j.Teile[0].Breite = 0; }},
        {"filler without length", [](TestJob& j) { j.Fullteile[0].Lange = -3; }},
        // Values the Int32 arithmetic cannot carry, and lengths that would put
        // parts over each other or outside the board.
        {"part of the largest Int32 length", [](TestJob& j) { j.Teile[0].Lange = INT32_MAX; }},
        {"part just beyond 1 km", [](TestJob& j) { j.Teile[1].Breite = 10'000'001; }},
        {"filler of the largest Int32 width", [](TestJob& j) { j.Fullteile[0].Breite = INT32_MAX; }},
        {"board of the largest Int32 length", [](TestJob& j) { j.Platten[0].Lange = INT32_MAX; }},
        {"board of the smallest Int32 width", [](TestJob& j) { j.Platten[0].Breite = INT32_MIN; }},
        {"trim near the Int32 limit", [](TestJob& j) { j.Platten[0].RandL2 = INT32_MAX - 10; }},
        {"negative trim", [](TestJob& j) { j.Platten[0].RandB1 = -50; }},
        {"negative kerf", [](TestJob& j) { j.Dat.Schnittbreite = -4; }},
        {"kerf near the Int32 limit", [](TestJob& j) { j.Dat.Schnittbreite = INT32_MAX; }},
        {"negative trim width", [](TestJob& j) { j.Dat.Besaumbreite = -100; }},
        {"machine limit near the Int32 limit", [](TestJob& j) { j.Dat.MaxMass1 = INT32_MIN + 1; }},
        {"counts that sum beyond Int32",
         [](TestJob& j) { j.Teile[0].Stuckzahl = j.Teile[1].Stuckzahl = INT32_MAX; }},
        {"stock near the Int32 limit", [](TestJob& j) { j.Platten[0].Bestand = INT32_MAX; }},
        // More entries than a run plans in bounded memory: refused before
        // any list is made, so at once however large the job.
        {"one entry beyond the limit",
         [](TestJob& j) {
             while (j.Teile.size() + j.Fullteile.size() <= static_cast<size_t>(KalviGrossteEintraege))
                 j.AddPart(300 + static_cast<int32_t>(j.Teile.size()), 200, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Kernel k;
        TestJob job;
        job.AddBoard(2000, 1000);
        job.AddPart(500, 400, 2);
        job.AddPart(300, 200, 2);
        job.AddFiller(100, 100, 2);
        c.change(job);
        const TestJob before = job;
        const TOptiErgebins& r = k.Run(job);
        EXPECT_EQ(r.Status, -1);
        EXPECT_EQ(r.Code, -1);
        EXPECT_EQ(r.Plane.Count, 0);
        EXPECT_EQ(k.Log.Results, 1);
        EXPECT_EQ(job.Teile[0].Lange, before.Teile[0].Lange);   // rejected before anything changed
        EXPECT_TRUE(k.T->TeileA1.empty());
    }

    // The most entries taken pass the intake.
    {
        Kernel kn;
        TestJob most;
        most.AddBoard(2000, 1000);
        most.AddFiller(100, 100, 2);
        while (most.Teile.size() + most.Fullteile.size() < static_cast<size_t>(KalviGrossteEintraege))
            most.AddPart(300 + static_cast<int32_t>(most.Teile.size()), 200, 1);
        kn.T->Job = most.Bind();
        EXPECT_NO_THROW(kn.T->NormaliseJob());
    }

    // The largest lengths and counts that are taken: planned as usual.
    Kernel k0;
    TestJob edge;
    edge.AddBoard(10'000'000, 1000);
    edge.Platten[0].RandL1 = 10'000'000;   // no usable length: no plan on it
    edge.AddBoard(2000, 1000, 1'000'000);
    edge.AddPart(500, 400, 2);
    edge.Dat.MaxMass1 = edge.Dat.MaxMass2 = 10'000'000;
    const TOptiErgebins& r0 = k0.Run(edge);
    EXPECT_EQ(r0.Status, 1);
    EXPECT_EQ(r0.Code, 0);

    // An exception thrown by a step: the write-back and the result follow.
    Kernel k;
    k.Steps->OnAnalyse = [](kalvi::TOptiThread&, kalvi::TGrafikListe&) { throw std::bad_alloc(); };
    TestJob job = ThreeBoardJob();
    job.AddPart(500, 400, 1, 0);   // merges into entry 0
    const TOptiErgebins& r = k.Run(job);
    EXPECT_EQ(r.Status, -1);
    EXPECT_EQ(r.Code, -1);
    EXPECT_EQ(job.Teile[1].Zahlindex, 0);
}

TEST(KalviDriver, ReusedObjectWritesBackOnlyTheCurrentJob)
{
    Kernel k;
    TestJob big;
    big.AddBoard(2000, 1000);
    for (int i = 0; i < 6; ++i)
        big.AddPart(300 + i, 200, 1);
    k.Run(big);
    TestJob small;
    small.AddBoard(2000, 1000);
    small.AddPart(300, 200, 1).Zahlindex = 7;   // rejected at normalisation
    const TOptiErgebins& r = k.Run(small);
    EXPECT_EQ(r.Code, -1);
    EXPECT_EQ(small.Teile.size(), 1u);
    EXPECT_EQ(small.Teile[0].Zahlindex, 7);
}

TEST(KalviDriver, SameJobGivesTheSamePlans)
{
    auto once = [] {
        Kernel k;
        k.Steps->MaxPartsPerRect = 5;
        TestJob job;
        job.Dat.Strategien = 4;
        job.Dat.Richtung = 2;
        job.AddBoard(2800, 2070, 20);
        job.AddBoard(2000, 1000, 20);
        job.AddPart(700, 400, 9);
        job.AddPart(350, 300, 14);
        job.AddPart(900, 120, 5, 0);
        std::string s = FormatResult(k.Run(job));
        return s.substr(s.find(" version"));   // the duration differs
    };
    EXPECT_EQ(once(), once());
}

TEST(KalviDriver, LengthModeRunsItsPassesInsteadOfTheStrategies)
{
    // Modus 0: one run; the scripted pass cuts every open piece from board 0
    // as one strip each (the pieces span the board's width).
    Kernel k;
    k.Steps->LengthPass = [](kalvi::TOptiThread& T, kalvi::TCounts& offen, int32_t typ, int32_t& n, double& flache,
                             int32_t& platte, kalvi::TGrafikListe& plan) {
        if (typ != 1 || offen[0] == 0)
            return 0.0;
        const TOptiPlatte& p = T.ArbPlatten[0];
        plan.assign(1, kalvi::Element(ART_STREIFEN, p.Lange, p.Breite, 0, 0));
        for (int i = 0; i < offen[0]; ++i) {
            plan.push_back(kalvi::Element(ART_STREIFEN, 500, p.Breite, 0, 500 * i));
            TGrafikElement t = kalvi::Element(ART_TEIL, 500, p.Breite, 0, 500 * i);
            t.Index = 0;
            plan.push_back(t);
        }
        plan[0].Index = n = 1;
        offen[0] = 0;
        flache = 0.008;
        platte = 0;
        return 1.0;
    };
    TestJob job;
    job.Dat.Modus = -3;
    job.Dat.Strategien = 72;
    job.AddBoard(1000, 800, 5);
    job.AddPart(500, 800, 2, 0);
    const TOptiErgebins& r = k.Run(job);
    EXPECT_EQ(job.Dat.Modus, 0);
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(r.Plane.Count, 1);
    EXPECT_EQ(k.Steps->LengthTypes, (std::vector<int32_t>{1}));
    EXPECT_TRUE(k.Steps->Calls.empty());
    EXPECT_EQ(k.Control.Prozent, 100);
}

// ---- The worker thread ----

TEST(KalviWorker, ResultArrivesOnTheWorkerAndTheObjectTakesTheNextJob)
{
    Kernel k;
    k.Steps->MaxPartsPerRect = 4;
    for (int i = 1; i <= 2; ++i) {
        TestJob job = ThreeBoardJob();
        ASSERT_NE(k.T->StartJob(&k.Control, job.Bind()), 0);
        ASSERT_TRUE(k.Log.WaitResult(10s, i));
        EXPECT_EQ(k.Log.Result->Code, 0);
        EXPECT_EQ(Faults(job, *k.Log.Result), "");
    }
}

TEST(KalviWorker, StartWhileBusyStartsNothing)
{
    Kernel k;
    std::latch entered(1), release(1);
    k.Steps->Pattern = [&](kalvi::TOptiThread&, int32_t, int32_t, kalvi::TCounts&, kalvi::TGrafikListe&,
                           kalvi::TCounts&, const kalvi::TPatternSettings&, double&, int32_t&) {
        entered.count_down();
        release.wait();
        return 0.0;
    };
    TestJob job = ThreeBoardJob();
    TestJob other = ThreeBoardJob();
    ASSERT_NE(k.T->StartJob(&k.Control, job.Bind()), 0);
    entered.wait();
    EXPECT_TRUE(k.T->Busy());
    EXPECT_EQ(k.T->StartJob(&k.Control, other.Bind()), 0);
    release.count_down();
    ASSERT_TRUE(k.Log.WaitResult(10s));
    k.T.reset();   // the worker ends: no message can follow
    EXPECT_EQ(k.Log.Results, 1);
    EXPECT_EQ(other.Teile[0].Lange, 500);   // never normalised
}

TEST(KalviWorker, IdleTimeOutEndsTheWorker)
{
    Kernel k(100ms);
    ASSERT_TRUE(k.T->WaitEnded(10s));
    EXPECT_TRUE(k.T->Beendet());
    TestJob job = ThreeBoardJob();
    EXPECT_EQ(k.T->StartJob(&k.Control, job.Bind()), 0);
    k.T.reset();   // the worker ended before: no result can come
    EXPECT_EQ(k.Log.Results, 0);
    EXPECT_EQ(job.Teile[0].Lange, 500);   // never normalised
}

TEST(KalviWorker, FreeDuringARunStopsItAndFreeAfterwardsLeavesTheControlAlone)
{
    {
        Kernel k;
        std::latch entered(1);
        std::atomic<bool> first{true};
        // The first plan waits until the free sets the stop.
        k.Steps->Pattern = [&](kalvi::TOptiThread& T, int32_t l, int32_t b, kalvi::TCounts& o,
                               kalvi::TGrafikListe& p, kalvi::TCounts& pl, const kalvi::TPatternSettings& s,
                               double& v, int32_t&) {
            if (first.exchange(false)) {
                entered.count_down();
                while (!std::atomic_ref<uint8_t>(T.Control->Abbruch).load())
                    std::this_thread::yield();
            }
            return ScriptedSteps::Shelf(T, s.Getauscht ? T.TeileB1 : T.TeileA1, ART_TEIL, l, b, o, p, pl, v, 1);
        };
        TestJob job = ThreeBoardJob();
        job.Dat.Strategien = 72;
        ASSERT_NE(k.T->StartJob(&k.Control, job.Bind()), 0);
        entered.wait();
        const auto start = std::chrono::steady_clock::now();
        k.T.reset();   // Destroy: sets Abbruch, waits for the worker
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
        EXPECT_EQ(k.Control.Abbruch, 1);
        EXPECT_EQ(k.Log.Results, 1);
    }
    {
        Kernel k;
        TestJob job = ThreeBoardJob();
        ASSERT_NE(k.T->StartJob(&k.Control, job.Bind()), 0);
        ASSERT_TRUE(k.Log.WaitResult(10s));
        k.T.reset();
        EXPECT_EQ(k.Control.Abbruch, 0);   // the finished run's control record is not touched
    }
}

TEST(KalviWorker, NoMessageProcedureStillRunsTheJob)
{
    auto steps = std::make_unique<ScriptedSteps>();
    std::atomic<bool> ran{false};
    steps->OnAnalyse = [&](kalvi::TOptiThread&, kalvi::TGrafikListe&) { ran = true; };
    kalvi::TOptiThread T(nullptr, nullptr, std::move(steps));
    TestJob job = ThreeBoardJob();
    TOptiControl control{};
    ASSERT_NE(T.StartJob(&control, job.Bind()), 0);
    ASSERT_TRUE(T.WaitIdle(10s));
    ASSERT_TRUE(ran);
    ASSERT_FALSE(T.Busy());
    EXPECT_EQ(T.Ergebnis().Code, 0);
    EXPECT_EQ(T.Ergebnis().Plane.Count, 1);
    EXPECT_EQ(T.Ergebnis().Dauer, 0);   // kept from before: no window, no duration
}

} // namespace
