// The strategy runs of one job on a pool of worker threads; see ParallelRuns.h.
#include "kernel/ParallelRuns.h"

#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <thread>

namespace kalvi {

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

TLauf PlanRecorded(TParallelRuns& G, int32_t r, long double Fortschritt)
{
    if (r > G.Grenze.load(std::memory_order_acquire))
        return TLauf::Stopp;
    const long double anteil = std::clamp(Fortschritt - static_cast<long double>(r - 1), 0.0L, 1.0L);
    {
        std::lock_guard<std::mutex> lk(G.M);
        G.Anteil[r - 1] = std::max(G.Anteil[r - 1], static_cast<double>(anteil));
        ++G.NeuePlane;
    }
    G.Cv.notify_all();
    return TLauf::Weiter;
}

namespace {

// One worker: takes runs in order until none is left or the job stops.
void Work(TOptiThread& C, TParallelRuns& G, int32_t runs, int32_t richtung)
{
    const int32_t proStrategie = (richtung == 2) ? 3 : 1;
    for (;;) {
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
                abbruch = C.Erg.Code == -4;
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
            G.LowerLimit(r);
        }
        C.Kandidat.clear();
        res.Fertig = true;
        {
            std::lock_guard<std::mutex> lk(G.M);
            if (!res.Gestoppt && !res.Fehler)
                G.Anteil[r - 1] = 1.0;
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
        kontexte.push_back(std::make_unique<TOptiThread>(TNurPlanung{}, *this));
        kontexte.back()->Gemeinsam = &G;
    }
    std::vector<std::thread> pool;
    struct Join {   // every worker is joined on every way out
        std::vector<std::thread>& Pool;
        TParallelRuns& G;
        ~Join()
        {
            G.LowerLimit(0);
            for (std::thread& t : Pool)
                if (t.joinable())
                    t.join();
        }
    } join{pool, G};
    for (int32_t i = 0; i < Workers; ++i)
        pool.emplace_back(Work, std::ref(*kontexte[i]), std::ref(G), runs, richtung);

    // Progress goes to the window unless the run is being stopped; true
    // when it was sent.
    auto sendProgress = [this](int32_t prozent) {
        std::atomic_ref<uint8_t> abbruch(Control->Abbruch);
        if (abbruch.load(std::memory_order_acquire))
            return false;
        std::atomic_ref<int32_t>(Control->Prozent).store(prozent, std::memory_order_release);
        if (Proc)
            Proc(Context, WM_OPTI, OPTI_PROGRESS, 0);
        return true;
    };

    // Take the finished runs in run order; send progress as plans come in.
    int32_t next = 1;
    int32_t gesendet = -1;
    bool fehler = false, stopp = false, geplant = false;
    std::unique_lock<std::mutex> lk(G.M);
    while (next <= runs) {
        if (G.Ergebnisse[next - 1].Fertig) {
            TRunResult res = std::move(G.Ergebnisse[next - 1]);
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
            geplant = geplant || res.PlanAnzahl > 0;
            A = res.A;
            B = res.B;
            Kandidat = std::move(res.Kandidat);
            ChooseRun();
            Kandidat.clear();
            lk.lock();
            ++next;
            continue;
        }
        if (G.Abgebrochen) {
            stopp = true;
            break;
        }
        if (G.NeuePlane > 0) {
            G.NeuePlane = 0;
            double summe = 0.0;
            for (double a : G.Anteil)
                summe += a;
            lk.unlock();
            const Ext p = static_cast<Ext>(summe) / runs * 100.0L;
            const int32_t prozent = std::max(gesendet, (p >= 100.0L) ? 100 : static_cast<int32_t>(p));
            if (sendProgress(prozent))
                gesendet = prozent;
            lk.lock();
            continue;
        }
        G.Cv.wait(lk);
    }
    lk.unlock();
    // Runs that finish faster than their plans are reported would leave the
    // window without any progress: once plans were made, the last step is sent.
    if (geplant && !fehler && !stopp && gesendet < 100)
        sendProgress(100);
    G.LowerLimit(stopp ? 0 : next - 1);
    for (std::thread& t : pool)
        t.join();

    // The write-back reads the merged entries' Zahlindex, which every run
    // works out alike from the job.
    for (const auto& k : kontexte)
        if (k->Lauf > 0 && !k->ArbTeile.empty()) {
            ArbTeile = k->ArbTeile;
            ArbFullteile = k->ArbFullteile;
            break;
        }
    if (fehler)
        throw KernelFault("fault in a strategy run");
    if (stopp) {
        Erg.Code = -4;
        if (BestZustand == 0)
            Erg.Status = 0;
        return TLauf::Stopp;
    }
    return TLauf::Weiter;
}

} // namespace kalvi
