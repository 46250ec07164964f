// TOptiHandle: the program's only link to the optimisation kernel. One
// object per run: it loads libKalvi.so from the program folder, binds the
// three exports by name, creates one kernel object and turns the kernel's
// WM_OPTI messages into the events OnProgress and OnResult on the UI thread.
//
// The kernel calls our message procedure on its worker thread. Progress has
// send meaning: the procedure hands it to the UI thread and waits until it
// was handled, but the wait ends as soon as the binding shuts down, so a UI
// thread that frees the binding (and joins the worker in OptiThreadFree)
// never deadlocks against a worker waiting for it. The result is queued to
// a receiver object that the binding owns; a result still queued when the
// binding is freed is dropped with the receiver and never read.
//
// Create, use and free the object on the UI thread. Never free it from
// inside its own OnResult or OnProgress handler.
#pragma once

#include "kernel/KalviInterface.h"

#include <QObject>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace velto {

class TOptiHandle;

// The UI thread's end of the kernel's messages (the window they are sent
// to): queued calls land here and are dropped with it.
class TOptiReceiver : public QObject {
    Q_OBJECT
public:
    explicit TOptiReceiver(TOptiHandle* Owner) : Handle(Owner) {}
    TOptiHandle* Handle;
};

class TOptiHandle {
public:
    using TNotifyEvent = std::function<void(TOptiHandle* Sender)>;
    using TResultEvent = std::function<void(TOptiHandle* Sender, const TOptiErgebins* Result)>;

    // The library's file name in the program folder.
    static constexpr const char* LibraryName = "libKalvi.so";

    // Binds the kernel found in Folder (the program folder, ProgPfad, when
    // empty). Never throws for a missing library: test Ready.
    explicit TOptiHandle(const std::string& Folder = {});
    ~TOptiHandle();
    TOptiHandle(const TOptiHandle&) = delete;
    TOptiHandle& operator=(const TOptiHandle&) = delete;

    // Starts the job on the kernel object. A kernel object whose worker has
    // ended after its idle time-out takes no job: then the object is freed,
    // a new one created and the job started once more. False when the job
    // could not be started (no result message will come).
    bool Start(TOptiControl* Control, TOptiDat* Job);

    // The message handling on the UI thread: WM_OPTI with the low 16 bits of
    // WParam OPTI_RESULT or OPTI_PROGRESS fires the matching event; every
    // other message is ignored.
    void WndMethod(uint32_t Msg, uintptr_t WParam, intptr_t LParam);

    TNotifyEvent OnProgress;
    TResultEvent OnResult;

    void* Thread = nullptr;
    void* LibHandle = nullptr;
    TOptiThreadCreate FnCreate = nullptr;
    TOptiThreadFree FnFree = nullptr;
    TKalviStart FnStart = nullptr;
    bool Ready = false;
    // Diagnostic text of a failed load (dlerror), empty otherwise.
    std::string LoadError;

    // The message procedure given to the kernel (worker thread).
    static void MessageProc(void* Context, uint32_t Msg, uintptr_t WParam, intptr_t LParam);

private:
    // What the worker's message procedure and the UI thread share.
    struct TMailbox {
        std::mutex M;
        std::condition_variable Cv;
        bool Closed = false;      // the binding shuts down: nobody waits any more
        uint64_t Sent = 0;        // progress messages handed to the UI thread
        uint64_t Handled = 0;     // progress messages handled there
        TOptiReceiver* Receiver = nullptr;
    };

    void CreateThread();

    std::unique_ptr<TOptiReceiver> Wnd;
    std::unique_ptr<TMailbox> Mailbox;
};

} // namespace velto
