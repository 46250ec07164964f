#include "order/run/OptiHandle.h"

#include "common/Paths.h"
#include "platform/SafeFile.h"

#include <QMetaObject>

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

namespace velto {

TOptiHandle::TOptiHandle(const std::string& Folder)
    : Wnd(std::make_unique<TOptiReceiver>(this)), Mailbox(std::make_unique<TMailbox>())
{
    Mailbox->Receiver = Wnd.get();
    Ready = false;
    LibHandle = nullptr;

    std::string path = Folder.empty() ? ProgPfad : Folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += LibraryName;
    // Only an absolute path: a bare name would let the loader search the
    // library path for some other libKalvi.so.
    if (path.empty() || path.front() != '/') {
        LoadError = "not an absolute path: " + path;
        return;
    }

    // Only a plain file is handed to the loader: a pipe at the library's
    // name would hold the program for good.
    const int fd = openFileForReading(path, std::numeric_limits<long long>::max());
    if (fd < 0 && errno != ENOENT) {
        LoadError = path + ": " + std::strerror(errno);
        return;
    }
    if (fd >= 0)
        ::close(fd);
    LibHandle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!LibHandle) {
        const char* e = ::dlerror();
        LoadError = e ? e : path;
        return;
    }
    FnCreate = reinterpret_cast<TOptiThreadCreate>(::dlsym(LibHandle, "OptiThreadCreate"));
    FnFree = reinterpret_cast<TOptiThreadFree>(::dlsym(LibHandle, "OptiThreadFree"));
    FnStart = reinterpret_cast<TKalviStart>(::dlsym(LibHandle, "KalviStart"));
    if (!FnCreate || !FnFree || !FnStart) {
        LoadError = "missing entry point in " + path;
        return;
    }
    CreateThread();
}

void TOptiHandle::CreateThread()
{
    Thread = nullptr;
    FnCreate(&Thread, &TOptiHandle::MessageProc, Mailbox.get());
    Ready = Thread != nullptr;
}

TOptiHandle::~TOptiHandle()
{
    // First release a worker that waits for its progress to be handled:
    // OptiThreadFree below joins it.
    {
        std::lock_guard<std::mutex> lk(Mailbox->M);
        Mailbox->Closed = true;
    }
    Mailbox->Cv.notify_all();

    if (Thread && FnFree)
        FnFree(Thread);
    Thread = nullptr;
    Ready = false;
    if (LibHandle)
        ::dlclose(LibHandle);
    LibHandle = nullptr;
    // Destroying the receiver drops every call still queued to it, so a
    // result that arrives now is never read.
    Wnd.reset();
}

bool TOptiHandle::Start(TOptiControl* Control, TOptiDat* Job)
{
    if (!Ready || !FnStart)
        return false;
    if (FnStart(Thread, Control, Job) != 0)
        return true;
    // The worker ended after its idle time-out (or refused for another
    // reason): a fresh kernel object gets one more chance.
    FnFree(Thread);
    Thread = nullptr;
    CreateThread();
    if (!Ready)
        return false;
    return FnStart(Thread, Control, Job) != 0;
}

void TOptiHandle::WndMethod(uint32_t Msg, uintptr_t WParam, intptr_t LParam)
{
    if (Msg != WM_OPTI)
        return;
    switch (WParam & 0xFFFF) {
    case OPTI_RESULT:
        if (OnResult)
            OnResult(this, reinterpret_cast<const TOptiErgebins*>(LParam));
        break;
    case OPTI_PROGRESS:
        if (OnProgress)
            OnProgress(this);
        break;
    default:
        break;
    }
}

void TOptiHandle::MessageProc(void* Context, uint32_t Msg, uintptr_t WParam, intptr_t LParam)
{
    auto* box = static_cast<TMailbox*>(Context);
    if (!box)
        return;
    const bool send = Msg == WM_OPTI && (WParam & 0xFFFF) == OPTI_PROGRESS;

    std::unique_lock<std::mutex> lk(box->M);
    if (box->Closed || !box->Receiver)
        return;
    TOptiReceiver* receiver = box->Receiver;
    const uint64_t seq = send ? ++box->Sent : 0;
    lk.unlock();

    // The receiver outlives every call of this procedure: the binding frees
    // the kernel object (joining its worker) before it destroys the receiver.
    QMetaObject::invokeMethod(
        receiver,
        [receiver, box, Msg, WParam, LParam, seq]() {
            struct MarkHandled {
                TMailbox* box;
                uint64_t seq;
                ~MarkHandled()
                {
                    if (!seq)
                        return;
                    {
                        std::lock_guard<std::mutex> g(box->M);
                        if (box->Handled < seq)
                            box->Handled = seq;
                    }
                    box->Cv.notify_all();
                }
            } mark{box, seq};
            receiver->Handle->WndMethod(Msg, WParam, LParam);
        },
        Qt::QueuedConnection);

    if (!send)
        return;
    lk.lock();
    box->Cv.wait(lk, [box, seq] { return box->Closed || box->Handled >= seq; });
}

} // namespace velto
