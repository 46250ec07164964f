// The library's exported entry points. No exception crosses them.
#include "kernel/KalviInterface.h"
#include "kernel/OptiThread.h"

#include "KalviVersionBlock.h"

#define KALVI_EXPORT extern "C" __attribute__((visibility("default")))

// The version table lives in the file itself, not behind an export: the
// program reads it from the library file, so the library's interface stays
// its three entry points.
[[gnu::used]] static const char kalviVersionBlock[] = KALVI_VERSION_BLOCK_TEXT;

KALVI_EXPORT void OptiThreadCreate(void** Thread, KalviMsgProc Proc, void* Context)
{
    if (!Thread)
        return;
    *Thread = nullptr;
    try {
        *Thread = new kalvi::TOptiThread(Proc, Context);
    } catch (...) {
        *Thread = nullptr;
    }
}

KALVI_EXPORT void OptiThreadFree(void* Thread)
{
    try {
        delete static_cast<kalvi::TOptiThread*>(Thread);
    } catch (...) {
    }
}

KALVI_EXPORT int32_t KalviStart(void* Thread, TOptiControl* Control, TOptiDat* Job)
{
    if (!Thread)
        return 0;
    try {
        return static_cast<kalvi::TOptiThread*>(Thread)->StartJob(Control, Job);
    } catch (...) {
        return 0;
    }
}
