// One program instance per user: a lock file held with flock for the life
// of the process in the user's runtime folder. A second start finds the
// lock taken and halts with a message.
#pragma once

#include <string>

namespace velto {

class TInstanceLock {
public:
    TInstanceLock() = default;
    ~TInstanceLock();
    TInstanceLock(const TInstanceLock&) = delete;
    TInstanceLock& operator=(const TInstanceLock&) = delete;

    // Takes the lock on Path (created when missing). False when another
    // process (or another TInstanceLock) holds it, or the file cannot be
    // opened.
    bool Acquire(const std::string& Path);
    // Releases the lock (a restart does this before it starts the new
    // instance). Harmless when nothing is held.
    void Release();
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// The lock of this process, held from start to end.
inline TInstanceLock InstanceMutex;

// The lock file of the guard: "velto-plan.lock" in the user's runtime
// folder: $XDG_RUNTIME_DIR where that folder exists, otherwise Qt's runtime
// location (which makes a missing $XDG_RUNTIME_DIR where its parent exists,
// and else is "runtime-<user>" in the temporary folder).
std::string InstanceLockPath();

// The text shown by a second instance: the program name with
// "läuft bereits!!!!!", CR LF, and the name with "already runs!!!!!".
std::string AlreadyRunningText(const std::string& Name);

} // namespace velto
