// A stand-in kernel library for the binding tests: the same three exports
// (or, with FAKE_TWO_EXPORTS, only two), messages sent from a worker thread
// of its own. Built in three flavours by tests/run/CMakeLists.txt.
//
// A job's Strategien selects the script:
//   1: three progress messages (Prozent 33, 66, 100), a message with WParam 2
//      (to be ignored), one with WParam 0x10001 (progress by its low 16
//      bits), then the result (Status 1, Dauer = kernel objects created).
//   2: progress messages until the abort byte is set or the object is
//      freed, then the result (Status 0, Code -4).
//   any other (the program's jobs ask for 8): as the environment variable
//      FAKE_KALVI_RESULT says: "plan" gives one plan with every part entry
//      once, each in a strip of its own across the first board (kerf added
//      to the job's part sizes first, as the kernel does); "wait" behaves as
//      script 2; "S,C" gives Status S and Code C without plans.
// With FAKE_FIRST_START_FAILS the first KalviStart of the first object
// returns 0, as a kernel whose worker ended after its idle time-out; with
// FAKE_START_FAILS every KalviStart returns 0. FakeKalviWaitProgress lets a
// test wait until the worker is sending a progress message.
#include "kernel/KalviInterface.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>
#include <string>
#include <thread>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::atomic<int> Created{0};

struct FakeKernel {
    KalviMsgProc Proc = nullptr;
    void* Context = nullptr;
    std::thread Worker;
    std::atomic<bool> Stop{false};
    TOptiErgebins Erg{};
    std::vector<TGrafikElement> Plan;
    TGrafikListeArray PlanKopf{};
    int Starts = 0;
    int Serial = 0;
    std::mutex SentM;
    std::condition_variable SentCv;
    int ProgressSent = 0;   // progress messages sent (or being sent) since the start

    void Send(uintptr_t w)
    {
        if (w == OPTI_PROGRESS) {
            {
                std::lock_guard<std::mutex> lk(SentM);
                ++ProgressSent;
            }
            SentCv.notify_all();
        }
        Proc(Context, WM_OPTI, w, 0);
    }

    static std::string Mode()
    {
        const char* m = std::getenv("FAKE_KALVI_RESULT");
        return m ? m : "";
    }

    void OnePlan(TOptiControl* C, TOptiDat* J)
    {
        const int32_t k = J->Schnittbreite;
        for (int32_t i = 0; i < J->Teile.Count; ++i) {
            J->Teile.Data[i].Lange += k;
            J->Teile.Data[i].Breite += k;
        }
        const TOptiPlatte& b = J->Platten.Data[0];
        Plan.clear();
        TGrafikElement h{};
        h.Art = ART_STREIFEN;
        h.Index = 1;
        h.Lange = b.Lange + k;
        h.Breite = b.Breite + k;
        h.Wert = 0.0;
        Plan.push_back(h);
        int32_t y = 0;
        for (int32_t i = 0; i < J->Teile.Count; ++i) {
            const TOptiTeil& t = J->Teile.Data[i];
            TGrafikElement s{};
            s.Art = ART_STREIFEN;
            s.Index = -1;
            s.Y = y;
            s.Lange = t.Lange;
            s.Breite = h.Breite;
            Plan.push_back(s);
            TGrafikElement p{};
            p.Art = ART_TEIL;
            p.Index = t.Zahlindex;
            p.Y = y;
            p.Lange = t.Lange;
            p.Breite = t.Breite;
            Plan.push_back(p);
            y += t.Lange;
        }
        TGrafikElement o{};
        o.Art = ART_RESTKANDIDAT;
        o.Index = -1;
        o.Y = y;
        o.Lange = h.Lange - y;
        o.Breite = h.Breite;
        Plan.push_back(o);
        std::atomic_ref<int32_t>(C->Prozent).store(100);
        Send(OPTI_PROGRESS);
        PlanKopf = {Plan.data(), static_cast<int32_t>(Plan.size()), 0};
        Erg.Plane = {&PlanKopf, 1, 0};
        Erg.Status = 1;
        Erg.Code = 0;
        const char v[] = "FAKE 1.0";
        Erg.Version[0] = sizeof v - 1;
        std::memcpy(Erg.Version + 1, v, sizeof v - 1);
    }

    void Run(TOptiControl* C, TOptiDat* J)
    {
        Erg = TOptiErgebins{};
        if (J->Strategien == 1) {
            const int steps[] = {33, 66, 100};
            for (int p : steps) {
                std::atomic_ref<int32_t>(C->Prozent).store(p);
                Send(OPTI_PROGRESS);
            }
            Send(2);
            Send(0x10001);
            Erg.Status = 1;
            Erg.Dauer = Created.load();
        } else if (J->Strategien == 2 || Mode() == "wait") {
            while (!Stop.load() && !std::atomic_ref<uint8_t>(C->Abbruch).load()) {
                std::atomic_ref<int32_t>(C->Prozent).store(50);
                Send(OPTI_PROGRESS);
            }
            Erg.Status = 0;
            Erg.Code = -4;
        } else if (Mode() == "plan") {
            OnePlan(C, J);
        } else {
            int st = -1, code = -3;
            std::sscanf(Mode().c_str(), "%d,%d", &st, &code);
            Erg.Status = st;
            Erg.Code = code;
        }
        Proc(Context, WM_OPTI, OPTI_RESULT, reinterpret_cast<intptr_t>(&Erg));
    }
};

} // namespace

FAKE_EXPORT void OptiThreadCreate(void** Thread, KalviMsgProc Proc, void* Context)
{
    auto* k = new FakeKernel;
    k->Proc = Proc;
    k->Context = Context;
    k->Serial = ++Created;
    *Thread = k;
}

#ifndef FAKE_TWO_EXPORTS
FAKE_EXPORT void OptiThreadFree(void* Thread)
{
    auto* k = static_cast<FakeKernel*>(Thread);
    k->Stop = true;
    if (k->Worker.joinable())
        k->Worker.join();
    delete k;
}
#endif

FAKE_EXPORT int32_t KalviStart(void* Thread, TOptiControl* Control, TOptiDat* Job)
{
    auto* k = static_cast<FakeKernel*>(Thread);
#ifdef FAKE_START_FAILS
    (void)k;
    (void)Control;
    (void)Job;
    return 0;
#endif
#ifdef FAKE_FIRST_START_FAILS
    if (k->Serial == 1 && k->Starts++ == 0)
        return 0;
#endif
    if (k->Worker.joinable())
        k->Worker.join();
    {
        std::lock_guard<std::mutex> lk(k->SentM);
        k->ProgressSent = 0;
    }
    k->Worker = std::thread([k, Control, Job] { k->Run(Control, Job); });
    return 1;
}

// Test hook: 1 once the worker of the last start is sending a progress
// message, 0 when Ms milliseconds passed first.
FAKE_EXPORT int32_t FakeKalviWaitProgress(void* Thread, int32_t Ms)
{
    auto* k = static_cast<FakeKernel*>(Thread);
    std::unique_lock<std::mutex> lk(k->SentM);
    return k->SentCv.wait_for(lk, std::chrono::milliseconds(Ms), [k] { return k->ProgressSent > 0; }) ? 1 : 0;
}
