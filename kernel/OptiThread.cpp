// The kernel object's life: worker thread, start and end signals, the run of
// one job from reset to result message.
#include "kernel/OptiThread.h"

#include "kernel/ColumnFillers.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kalvi {

TOptiThread::TOptiThread(KalviMsgProc proc, void* context, std::unique_ptr<TPlanSteps> steps,
                         std::chrono::milliseconds leerlauf)
    : Proc(proc), Context(context), Steps(std::move(steps)), Leerlauf(leerlauf)
{
    if (!Steps)
        Steps = std::make_unique<KernelPlanSteps>();
    // Strip builder 3 fills columns with the axis-swapped row fillers.
    InstallColumnFillers(Muster);
    Erg.Status = -1;
    Worker = std::thread([this] { Execute(); });
}

TOptiThread::TOptiThread(TNurPlanung, const TOptiThread& haupt)
    : Control(haupt.Control), Steps(std::make_unique<KernelPlanSteps>()), MaxMass(haupt.MaxMass),
      Besaumzugabe(haupt.Besaumzugabe), Blockfaktor(haupt.Blockfaktor), MaxGruppe(haupt.MaxGruppe),
      TeileVorrat(haupt.TeileVorrat), JobKopie(*haupt.Job), Leerlauf(haupt.Leerlauf), NurPlanung(true)
{
    Job = &JobKopie;
    InstallColumnFillers(Muster);
    Muster.MemoErlaubt = haupt.Muster.MemoErlaubt;
}

TOptiThread::~TOptiThread()
{
    if (NurPlanung)
        return;
    {
        std::lock_guard<std::mutex> lk(M);
        // Only a running job's control record is known: the caller may have
        // freed its record once the result was handled.
        if (Control)
            std::atomic_ref<uint8_t>(Control->Abbruch).store(1, std::memory_order_relaxed);
        EndeSignal = true;
    }
    Cv.notify_all();
    if (Worker.joinable())
        Worker.join();
}

int32_t TOptiThread::StartJob(TOptiControl* control, TOptiDat* job)
{
    if (!control || !job)
        return 0;
    {
        std::lock_guard<std::mutex> lk(M);
        // A run still busy, a start not yet taken, or an ended worker: start
        // nothing, so the caller never waits for a result that cannot come.
        if (Geschlossen || EndeSignal || StartSignal || BusyFlag.load(std::memory_order_relaxed))
            return 0;
        NeuControl = control;
        NeuJob = job;
        StartSignal = true;
    }
    Cv.notify_all();
    return 1;
}

bool TOptiThread::Beendet() const
{
    std::lock_guard<std::mutex> lk(M);
    return Geschlossen;
}

bool TOptiThread::WaitEnded(std::chrono::milliseconds Limit) const
{
    std::unique_lock<std::mutex> lk(M);
    return Cv.wait_for(lk, Limit, [this] { return Geschlossen; });
}

bool TOptiThread::WaitIdle(std::chrono::milliseconds Limit) const
{
    std::unique_lock<std::mutex> lk(M);
    return Cv.wait_for(lk, Limit, [this] { return !StartSignal && BusyFlag.load(std::memory_order_relaxed) == 0; });
}

void TOptiThread::Execute()
{
    // One step below normal: on Linux the nice value applies per thread.
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    errno = 0;
    const int prio = ::getpriority(PRIO_PROCESS, tid);
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, tid, prio + 1);

    for (;;) {
        TOptiControl* control = nullptr;
        TOptiDat* job = nullptr;
        {
            std::unique_lock<std::mutex> lk(M);
            BusyFlag.store(0, std::memory_order_release);
            const bool signalled = Cv.wait_for(lk, Leerlauf, [this] { return EndeSignal || StartSignal; });
            if (!signalled || EndeSignal) {
                // End signal or idle time-out: the object takes no jobs any
                // more. Marked under the lock, so a racing StartJob either got
                // its job taken before or returns 0.
                Geschlossen = true;
                StartSignal = false;
                lk.unlock();
                Cv.notify_all();
                return;
            }
            StartSignal = false;
            control = NeuControl;
            job = NeuJob;
            NeuControl = nullptr;
            NeuJob = nullptr;
            BusyFlag.store(1, std::memory_order_release);
        }
        RunJob(control, job);
    }
}

void TOptiThread::ResetResult()
{
    Erg.Version[0] = static_cast<uint8_t>(KalviVersion.size());
    std::memcpy(Erg.Version + 1, KalviVersion.data(), KalviVersion.size());
    Erg.Status = -1;
    Erg.Code = KALVI_OK;
    Erg.Reserved40 = 0;
    PlaneSpeicher.clear();
    PlaneKopf.clear();
    PublishPlane();
}

void TOptiThread::PublishPlane()
{
    PlaneKopf.resize(PlaneSpeicher.size());
    for (size_t i = 0; i < PlaneSpeicher.size(); ++i)
        PlaneKopf[i] = {PlaneSpeicher[i].empty() ? nullptr : PlaneSpeicher[i].data(),
                        static_cast<int32_t>(PlaneSpeicher[i].size()), 0};
    Erg.Plane = {PlaneKopf.empty() ? nullptr : PlaneKopf.data(), static_cast<int32_t>(PlaneKopf.size()), 0};
}

void TOptiThread::RunJob(TOptiControl* control, TOptiDat* job)
{
    if (!control || !job)
        return;
    {
        std::lock_guard<std::mutex> lk(M);
        Control = control;
        Job = job;
    }
    const auto start = std::chrono::steady_clock::now();

    ResetResult();
    Zahler = 0.0;
    BestZustand = -1;
    Strategie = 1;
    PlanAnzahl = 0;
    LetzterZustand = 0;
    // The previous job's working copies must not reach this job's write-back.
    ArbTeile.clear();
    ArbFullteile.clear();
    ArbPlatten.clear();
    ZahlindexTeile.clear();
    ZahlindexFull.clear();
    Kandidat.clear();
    TeileVorrat.reset();

    try {
        NormaliseJob();
        const TLauf lauf = (Job->Modus != 0) ? RunStrategies() : RunLengthMode();
        if (lauf == TLauf::Weiter) {
            // End of the job: the best run decides the outcome.
            Erg.Status = 1;
            Erg.Code = KALVI_OK;
            const int32_t zustand = (BestZustand > 0) ? BestZustand : (BestZustand < 0 ? LetzterZustand : 0);
            if (zustand > 0) {
                Erg.Code = (zustand == 1) ? KALVI_NO_STOCK : KALVI_NO_FIT;
                Erg.Status = -1;
            }
        }
    } catch (const TStopp&) {
        // The caller's stop, seen inside a long step: as after a plan.
        Erg.Code = KALVI_STOPPED;
        Erg.Status = (BestZustand == 0) ? 0 : -1;
    } catch (...) {
        Erg.Status = -1;
        Erg.Code = KALVI_ERROR;
    }

    try {
        WriteBack();
    } catch (...) {
        Erg.Status = -1;
        Erg.Code = KALVI_ERROR;
    }
    Kandidat.clear();

    if (Proc) {
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
                            .count();
        // Stored in 32 bits: saturate instead of wrapping after 35 minutes.
        Erg.Dauer = static_cast<int32_t>(std::min<long long>(us, INT32_MAX));
    }
    {
        // The caller may drop its records once the result is handled, so the
        // object forgets them before posting.
        std::lock_guard<std::mutex> lk(M);
        Control = nullptr;
        Job = nullptr;
        BusyFlag.store(0, std::memory_order_release);
    }
    Cv.notify_all();
    if (Proc) {
        try {
            Proc(Context, WM_OPTI, OPTI_RESULT, reinterpret_cast<intptr_t>(&Erg));
        } catch (...) {
            // The caller's handler must not end the worker.
        }
    }
}

void TOptiThread::NoteMerges()
{
    if (!ZahlindexTeile.empty() || !ZahlindexFull.empty())
        return;
    for (const TOptiTeil& t : ArbTeile)
        ZahlindexTeile.push_back(t.Zahlindex);
    for (const TOptiTeil& t : ArbFullteile)
        ZahlindexFull.push_back(t.Zahlindex);
}

void TOptiThread::WriteBack()
{
    if (!Job)
        return;
    TOptiTeil* teile = Job->Teile.Data;
    TOptiTeil* full = Job->Fullteile.Data;
    const size_t nTeile = teile ? static_cast<size_t>(std::max(Job->Teile.Count, 0)) : 0;
    const size_t nFull = full ? static_cast<size_t>(std::max(Job->Fullteile.Count, 0)) : 0;

    // 1. Merged entries tell the caller which entry stands for them: as a
    // run merged them, or, before any run got so far, as the working copies
    // hold them.
    auto zahlindex = [](const std::vector<int32_t>& merged, const std::vector<TOptiTeil>& arb, TOptiTeil* into,
                        size_t n) {
        if (!merged.empty()) {
            for (size_t i = 0; i < merged.size() && i < n; ++i)
                into[i].Zahlindex = merged[i];
        } else {
            for (size_t i = 0; i < arb.size() && i < n; ++i)
                into[i].Zahlindex = arb[i].Zahlindex;
        }
    };
    zahlindex(ZahlindexTeile, ArbTeile, teile, nTeile);
    zahlindex(ZahlindexFull, ArbFullteile, full, nFull);

    // 2. Book the filler pieces of the result, entry by entry.
    for (const TGrafikListe& plan : PlaneSpeicher) {
        if (plan.empty())
            continue;
        const int32_t n = plan[0].Index;
        for (size_t e = 1; e < plan.size(); ++e) {
            if (plan[e].Art != ART_FULLTEIL)
                continue;
            int32_t rest = n;
            for (size_t f = 0; f < nFull; ++f) {
                if (full[f].Zahlindex != plan[e].Index)
                    continue;
                if (full[f].Verbraucht + rest <= full[f].Stuckzahl) {
                    full[f].Verbraucht += rest;
                    break;
                }
                rest -= full[f].Stuckzahl - full[f].Verbraucht;
                full[f].Verbraucht = full[f].Stuckzahl;
            }
        }
    }
    // 3. A filler part's quantity becomes the count used.
    for (size_t f = 0; f < nFull; ++f) {
        full[f].Stuckzahl = full[f].Verbraucht;
        full[f].Verbraucht = 0;
    }
}

} // namespace kalvi
