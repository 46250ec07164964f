// Helpers for tests that drive the kernel core directly: a kernel object
// with the scripted stand-in steps, a synchronous run on the test thread, and
// the preparation of one board-mode run for board-pass tests.
#pragma once

#include "kernel/OptiThread.h"
#include "tests/support/kernel/KalviLib.h"
#include "tests/support/kernel/PlanCheck.h"
#include "tests/support/kernel/ScriptedSteps.h"
#include "tests/support/kernel/TestJob.h"

#include <gtest/gtest.h>

#include <memory>

namespace kalvitest {

// A kernel object with scripted steps. Its worker idles; the test calls the
// object's methods on its own thread (never together with StartJob).
struct Kernel {
    ScriptedSteps* Steps = nullptr;
    MessageLog Log;
    TOptiControl Control{};
    std::unique_ptr<kalvi::TOptiThread> T;

    explicit Kernel(std::chrono::milliseconds idle = kalvi::TOptiThread::StandardLeerlauf)
    {
        auto s = std::make_unique<ScriptedSteps>();
        Steps = s.get();
        Log.Control = &Control;
        T = std::make_unique<kalvi::TOptiThread>(&MessageLog::Proc, &Log, std::move(s), idle);
    }

    // Runs the whole job synchronously (the result message arrives before
    // this returns).
    const TOptiErgebins& Run(TestJob& job)
    {
        T->RunJob(&Control, job.Bind());
        return T->Ergebnis();
    }

    // Steps 2 to 6 of one board-mode run of strategy s: working copies,
    // switches, weights and lists. The job is normalised first.
    void Prepare(TestJob& job, int32_t s = 1)
    {
        T->Job = job.Bind();
        T->Control = &Control;
        T->NormaliseJob();
        T->TeileVorrat.reset();   // a new job: its own part lists
        T->ArbTeile = job.Teile;
        T->ArbPlatten = job.Platten;
        T->ArbFullteile = job.Fullteile;
        const kalvi::TStrategy st = kalvi::StrategyFor(s);
        T->OhneSeitenGewicht = st.OhneSeitenGewicht;
        T->ProStuckGewicht = st.ProStuckGewicht;
        T->WeighParts(T->ArbTeile);
        T->BuildPartLists();
        T->WeighParts(T->ArbFullteile);
        T->BuildFillerLists();
    }
};

// A list entry with the given sizes, turn flag, group and weight.
inline kalvi::TArbEintrag Entry(int32_t nr, int32_t m1, int32_t m2, uint8_t dreh = 0, int32_t gruppe = 0,
                                double gewicht = 1.0)
{
    kalvi::TArbEintrag e;
    e.Nr = nr;
    e.Mass1 = m1;
    e.Mass2 = m2;
    e.Drehbar = dreh;
    e.Gruppe = gruppe;
    e.Gewicht = gewicht;
    return e;
}

inline std::string Faults(const TestJob& job, const TOptiErgebins& r, const CheckOptions& o = {})
{
    std::string s;
    for (const auto& f : CheckResult(job.Dat, r, o))
        s += f + "\n";
    return s;
}

} // namespace kalvitest
