// The strategy runs of one job on a pool of worker threads; see ParallelRuns.h.
#include "kernel/ParallelRuns.h"

#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <thread>

namespace kalvi {

// Counts the CPUs this thread may run on, then falls back to the hardware thread count, then to 1.
// KALVI_THREADS can only lower the count: with 8 CPUs, "4" gives 4 and "16" gives 8, while "0" or
// a value with no leading digits is ignored.
int32_t StrategyWorkers()
{
    int32_t n = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        n = CPU_COUNT(&set);
    if (n < 1)
        n = static_cast<int32_t>(std::thread::hardware_concurrency());
    if (n < 1)
        n = 1;
    if (const char* cap = std::getenv("KALVI_THREADS")) {
        char* end = nullptr;
        const long c = std::strtol(cap, &end, 10);
        if (end != cap && c >= 1)
            n = static_cast<int32_t>(std::min<long>(c, n));
    }
    return n;
}

int32_t WorkersFor(int32_t Workers, int32_t Runs, int64_t Entries)
{
    // Entries below 1 count as 1. The result is the smallest of Workers, Runs and this bound, and
    // never less than 1; for example, 8 workers and 3 runs give at most 3.
    const int64_t bound = std::max<int64_t>(1, WorkerEntries / std::max<int64_t>(Entries, 1));
    return static_cast<int32_t>(std::max<int64_t>(1, std::min<int64_t>({Workers, Runs, bound})));
}

TLauf PlanRecorded(TParallelRuns& G, int32_t r, int32_t Prozent)
{
    // A lowered limit (a fault in an earlier run, or the coordinator's end) stops every run above
    // it at its next recorded plan.
    if (r > G.Grenze.load(std::memory_order_acquire))
        return TLauf::Stopp;
    {
        std::lock_guard<std::mutex> lk(G.M);
        G.Fortschritt[r - 1].push_back(Prozent);
    }
    G.Cv.notify_all();
    return TLauf::Weiter;
}

namespace {

// One worker: takes runs in order until none is left or the job stops.
void Work(TOptiThread& C, TParallelRuns& G, int32_t runs, int32_t richtung)
{
    // With direction 2, each strategy gets three runs, one per direction 0..2; run 5, for example,
    // is strategy 2 in direction 1.
    const int32_t proStrategie = (richtung == 2) ? 3 : 1;
    for (;;) {
        // Each run number goes to exactly one worker; numbers past `runs` or past the limit end
        // this worker.
        const int32_t r = G.Naechster.fetch_add(1);
        if (r > runs || r > G.Grenze.load(std::memory_order_acquire))
            return;
        {
            std::lock_guard<std::mutex> lk(G.M);
            if (G.Abgebrochen)
                return;
        }
        const int32_t s = (r - 1) / proStrategie + 1;
        const int32_t d = (richtung == 2) ? (r - 1) % proStrategie : richtung;
        TRunResult res;
        res.Strategie = s;
        C.Strategie = s;
        C.Lauf = r;
        bool abbruch = false;
        try {
            if (C.RunBoardMode(s, d, r) == TLauf::Stopp) {
                res.Gestoppt = true;
                // Only the caller's stop code ends the whole job; any other stop only marks this
                // run as stopped.
                abbruch = C.Erg.Code == KALVI_STOPPED;
            } else {
                res.Zustand = C.RunState();
                res.PlanAnzahl = C.PlanAnzahl;
                res.A = C.A;
                res.B = C.B;
                res.Kandidat = std::move(C.Kandidat);
            }
        } catch (const TStopp&) {
            res.Gestoppt = true;
            abbruch = true;
        } catch (...) {
            res.Fehler = true;
            // Runs after r stop, but runs before r still finish, so the coordinator can reach r in
            // order and report the fault.
            G.LowerLimit(r);
        }
        C.Kandidat.clear();
        res.Fertig = true;
        {
            std::lock_guard<std::mutex> lk(G.M);
            // The result is stored under M before the notify, so the coordinator sees Fertig only
            // together with its data.
            G.Ergebnisse[r - 1] = std::move(res);
            if (abbruch)
                G.Abgebrochen = true;
        }
        G.Cv.notify_all();
        if (abbruch)
            return;
    }
}

} // namespace

TLauf TOptiThread::RunStrategiesParallel(int32_t Workers)
{
    const int32_t richtung = Job->Richtung;
    const int32_t runs = Job->Strategien * ((richtung == 2) ? 3 : 1);
    TParallelRuns G(runs);
    PreparePartListStore();

    std::vector<std::unique_ptr<TOptiThread>> kontexte;
    for (int32_t i = 0; i < Workers; ++i) {
        // Each worker plans in its own context made from this thread, and all of them share G.
        kontexte.push_back(std::make_unique<TOptiThread>(TNurPlanung{}, *this));
        kontexte.back()->Gemeinsam = &G;
    }
    std::vector<std::thread> pool;
    struct Join {   // every worker is joined on every way out
        std::vector<std::thread>& Pool;
        TParallelRuns& G;
        ~Join()
        {
            // Setting the limit to 0 makes every worker return at its next take, so the joins
            // below end even when leaving by an exception.
            G.LowerLimit(0);
            for (std::thread& t : Pool)
                if (t.joinable())
                    t.join();
        }
    } join{pool, G};
    for (int32_t i = 0; i < Workers; ++i)
        pool.emplace_back(Work, std::ref(*kontexte[i]), std::ref(G), runs, richtung);

    // Progress goes to the window unless the run is being stopped.
    auto sendProgress = [this](int32_t prozent) {
        // Control is shared with the caller's thread, so it is read through atomic_ref.
        if (std::atomic_ref<uint8_t>(Control->Abbruch).load(std::memory_order_acquire))
            return;
        std::atomic_ref<int32_t>(Control->Prozent).store(prozent, std::memory_order_release);
        if (Proc)
            Proc(Context, WM_OPTI, OPTI_PROGRESS, 0);
    };

    // Take the runs in run order: first the progress of the run in turn, as
    // its plans come in, then its result once it is finished.
    int32_t next = 1;
    size_t gesendet = 0;   // progress messages of run `next` sent so far
    std::vector<int32_t> neu;
    bool fehler = false, stopp = false;
    std::unique_lock<std::mutex> lk(G.M);
    while (next <= runs) {
        std::vector<int32_t>& fortschritt = G.Fortschritt[next - 1];
        // Progress is sent with M unlocked, so workers keep going while the caller's handler runs.
        if (gesendet < fortschritt.size()) {
            neu.assign(fortschritt.begin() + static_cast<std::ptrdiff_t>(gesendet), fortschritt.end());
            gesendet = fortschritt.size();
            lk.unlock();
            for (int32_t prozent : neu)
                sendProgress(prozent);
            lk.lock();
            continue;
        }
        if (G.Ergebnisse[next - 1].Fertig) {
            TRunResult res = std::move(G.Ergebnisse[next - 1]);
            // A fault or stop in the run in turn ends the loop; a stopped run is never chosen.
            if (res.Fehler) {
                fehler = true;
                break;
            }
            if (res.Gestoppt) {
                stopp = true;
                break;
            }
            lk.unlock();
            Strategie = res.Strategie;
            LetzterZustand = res.Zustand;
            PlanAnzahl = res.PlanAnzahl;
            A = res.A;
            B = res.B;
            Kandidat = std::move(res.Kandidat);
            // ChooseRun sees the run's fields exactly as the sequential driver would set them.
            ChooseRun();
            Kandidat.clear();
            lk.lock();
            // Frees the finished run's progress list.
            std::vector<int32_t>().swap(fortschritt);
            ++next;
            gesendet = 0;
            continue;
        }
        // Reached only when the run in turn has no new progress and is not finished.
        if (G.Abgebrochen) {
            stopp = true;
            break;
        }
        // Woken by PlanRecorded and by each stored result.
        G.Cv.wait(lk);
    }
    lk.unlock();
    // On a stop, every worker ends at once. On a fault, only runs from `next` on stop. After all
    // runs, next - 1 equals runs and the limit stays where it is.
    G.LowerLimit(stopp ? 0 : next - 1);
    for (std::thread& t : pool)
        t.join();

    // The write-back reads the merged entries' Zahlindex, which every run
    // works out alike from the job: from any run that got so far.
    for (const auto& k : kontexte)
        if (!k->ZahlindexTeile.empty() || !k->ZahlindexFull.empty()) {
            ZahlindexTeile = k->ZahlindexTeile;
            ZahlindexFull = k->ZahlindexFull;
            break;
        }
    // Thrown only after every worker has been joined and Zahlindex copied.
    if (fehler)
        throw KernelFault("fault in a strategy run");
    if (stopp) {
        Erg.Code = KALVI_STOPPED;
        if (BestZustand == 0)
            Erg.Status = 0;
        return TLauf::Stopp;
    }
    return TLauf::Weiter;
}

} // namespace kalvi
