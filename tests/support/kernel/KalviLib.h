// Loads libKalvi.so the way the program does: dlopen of an absolute path
// with RTLD_NOW | RTLD_LOCAL, the three names bound with dlsym. A small
// runner on top starts one job and waits for its result.
#pragma once

#include "kernel/KalviInterface.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kalvitest {

class KalviLib {
public:
    KalviLib() = default;
    ~KalviLib();
    KalviLib(const KalviLib&) = delete;
    KalviLib& operator=(const KalviLib&) = delete;

    bool Load(const std::string& path, std::string* Error = nullptr);
    bool Ready() const { return Create && Free && Start; }

    TOptiThreadCreate Create = nullptr;
    TOptiThreadFree Free = nullptr;
    TKalviStart Start = nullptr;

private:
    void* Handle = nullptr;
};

// What the message procedure saw; progress is counted, the result queued.
struct MessageLog {
    std::mutex M;
    std::condition_variable Cv;
    int Progress = 0;
    int Results = 0;
    int LastProzent = -1;
    bool ProzentMonotonic = true;
    std::vector<int> ProzentFolge;                   // Prozent at each progress message
    std::vector<std::thread::id> ProgressThreads;    // the threads progress came from, each once
    const TOptiErgebins* Result = nullptr;
    TOptiControl* Control = nullptr;   // read Prozent on progress
    int StopAfterProgress = 0;         // > 0: set Abbruch at that progress message

    static void Proc(void* Context, uint32_t Msg, uintptr_t WParam, intptr_t LParam);
    // Waits for the next result (true) or the time limit (false).
    bool WaitResult(std::chrono::milliseconds limit, int expectedResults = 1);
    // Waits for a progress message (true) or the time limit (false).
    bool WaitProgress(std::chrono::milliseconds limit);
};

} // namespace kalvitest
