/*
 * Loads a kernel library with dlopen and binds its three exports, and records the kernel's message
 * callbacks for tests to wait on. Proc is called with a MessageLog as its context; it counts
 * progress and result messages under the log's mutex and wakes WaitProgress and WaitResult through
 * the condition variable. Control must be set before the run for the Prozent and stop checks to
 * happen.
 */
#include "tests/support/kernel/KalviLib.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>

namespace kalvitest {

KalviLib::~KalviLib()
{
    // Handle stays null when dlopen failed, so only a successful open is closed.
    if (Handle)
        dlclose(Handle);
}

bool KalviLib::Load(const std::string& path, std::string* Error)
{
    Handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!Handle) {
        if (Error)
            *Error = dlerror();
        return false;
    }
    Create = reinterpret_cast<TOptiThreadCreate>(dlsym(Handle, "OptiThreadCreate"));
    Free = reinterpret_cast<TOptiThreadFree>(dlsym(Handle, "OptiThreadFree"));
    Start = reinterpret_cast<TKalviStart>(dlsym(Handle, "KalviStart"));
    // Any export that dlsym could not find leaves its pointer null, and Ready() is then false.
    if (!Ready() && Error)
        *Error = "libKalvi.so lacks an export";
    return Ready();
}

void MessageLog::Proc(void* Context, uint32_t Msg, uintptr_t WParam, intptr_t LParam)
{
    auto* log = static_cast<MessageLog*>(Context);
    if (Msg != WM_OPTI)
        return;
    std::lock_guard<std::mutex> lk(log->M);
    // Only the low 16 bits of WParam select the message kind.
    if ((WParam & 0xFFFF) == OPTI_PROGRESS) {
        ++log->Progress;
        if (std::find(log->ProgressThreads.begin(), log->ProgressThreads.end(), std::this_thread::get_id()) ==
            log->ProgressThreads.end())
            log->ProgressThreads.push_back(std::this_thread::get_id());
        if (log->Control) {
            const int p = std::atomic_ref<int32_t>(log->Control->Prozent).load();
            if (p < log->LastProzent)
                log->ProzentMonotonic = false;
            log->LastProzent = p;
            log->ProzentFolge.push_back(p);
            // Progress only grows, so with StopAfterProgress 3 Abbruch is set once, at exactly the
            // third progress message.
            if (log->StopAfterProgress > 0 && log->Progress == log->StopAfterProgress)
                std::atomic_ref<uint8_t>(log->Control->Abbruch).store(1);
        }
        log->Cv.notify_all();
    } else if ((WParam & 0xFFFF) == OPTI_RESULT) {
        ++log->Results;
        // Each later result overwrites this pointer; Results still counts every one.
        log->Result = reinterpret_cast<const TOptiErgebins*>(LParam);
        log->Cv.notify_all();
    }
}

bool MessageLog::WaitProgress(std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lk(M);
    return Cv.wait_for(lk, limit, [&] { return Progress > 0; });
}

bool MessageLog::WaitResult(std::chrono::milliseconds limit, int expectedResults)
{
    std::unique_lock<std::mutex> lk(M);
    // Results is cumulative, so expectedResults 2 waits for the second result of the run, not two
    // more.
    return Cv.wait_for(lk, limit, [&] { return Results >= expectedResults; });
}

} // namespace kalvitest
