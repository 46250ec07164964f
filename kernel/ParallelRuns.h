// The strategy runs of one job on a pool of worker threads.
//
// Every run starts from fresh copies of the job's parts, boards and filler
// parts, so runs are independent. Each worker plans in a context of its own
// (a TOptiThread without thread, with its own copy of the job record), and
// the kernel's thread takes the finished runs in run order and chooses the
// best exactly as the sequential driver does: the result is the same, byte
// for byte. The kernel's thread also sends the progress messages: each run
// notes the percentages it would have sent, and they go out run after run,
// so the caller sees the messages of the sequential run in their order and
// its handler never runs on a pool thread.
#pragma once

#include "kernel/OptiThread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace kalvi {

// What a finished run hands to the coordinator.
struct TRunResult {
    bool Fertig = false;     // the worker is done with the run
    bool Fehler = false;     // a fault ended it (the job ends with Code -1)
    bool Gestoppt = false;   // stopped before its end (never chosen)
    int32_t Strategie = 0, Zustand = 0, PlanAnzahl = 0;
    double A = 0.0, B = 0.0;
    std::vector<TGrafikListe> Kandidat;
};

class TParallelRuns {
public:
    explicit TParallelRuns(int32_t runs) : Ergebnisse(runs), Fortschritt(runs), Grenze(runs) {}

    std::mutex M;
    std::condition_variable Cv;
    std::vector<TRunResult> Ergebnisse;   // per run, index r - 1
    // Per run, the progress percentage after each of its recorded plans.
    std::vector<std::vector<int32_t>> Fortschritt;
    bool Abgebrochen = false;             // a worker saw the caller's stop
    std::atomic<int32_t> Naechster{1};    // the next run to take
    std::atomic<int32_t> Grenze;          // runs above it stop (a fault in an earlier run)

    void LowerLimit(int32_t r)
    {
        int32_t g = Grenze.load();
        while (r < g && !Grenze.compare_exchange_weak(g, r)) {
        }
    }
};

// Called by RecordPlan of a worker after each recorded plan: notes the
// percentage the sequential run sends at this plan and says whether the run
// goes on.
TLauf PlanRecorded(TParallelRuns& G, int32_t r, int32_t Prozent);

} // namespace kalvi
