// Keeping the saves of one file group (an order's files) apart across
// processes: an advisory lock (flock) on a hidden, empty file of the
// program's own beside the group's files, ".<base>.lock", the base name in
// its case-folded form, since a group's files are found without regard to
// letter case. A save holds it exclusively from before it looks at the
// files on disk until its files are in place; a reader holds it shared, so
// that what it reads is of one save and no journal of a save still running
// is completed under that save.
//
// What stands at the lock's name is looked at before it is opened: a link,
// a folder, a pipe or a device there is never opened, followed or waited
// for. The lock file is created when missing, readable by every user
// whatever the creator's umask, so that anyone who may save in the folder
// can take it; it is removed again by the last holder (in a folder with
// the sticky bit only by its owner: another user's last holder leaves it
// for the next one). A waiter that finds it gone or replaced takes the new
// one.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace velto {

enum class LockKind { Shared, Exclusive };

class FileGroupLock {
public:
    enum class Result {
        Held,          // the lock is held
        Busy,          // another holder kept it for the whole wait
        NotAPlainFile, // a link, folder, pipe or device stands at the name
        Unavailable,   // no lock to be had here: the folder is missing, or
                       // the file is missing and cannot be created (a
                       // read-only folder), or the file system takes no
                       // locks. Nobody can hold it through this name then.
        Denied,        // a lock file stands there that this user may not
                       // open (another user made it unreadable): whether
                       // somebody holds it cannot be told.
    };

    FileGroupLock() = default;
    ~FileGroupLock() { release(); }
    FileGroupLock(const FileGroupLock&) = delete;
    FileGroupLock& operator=(const FileGroupLock&) = delete;

    // Takes the lock at lockFile (a file name in an existing folder),
    // waiting at most wait while another process (or another thread) holds
    // it against kind. A thread that holds the lock already (exclusively,
    // or shared when shared is asked for) holds it once more at once.
    // Exclusive asked for by a thread that holds it shared is Busy: it
    // would wait for itself. A lock file that this user cannot open is
    // tried again until the wait ends (its creator makes it readable right
    // after creating it), then Denied.
    Result acquire(const std::string& lockFile, LockKind kind, std::chrono::milliseconds wait);
    // Gives the lock up (nothing when none is held).
    void release();
    bool held() const { return fd_ >= 0 || nested_; }

private:
    std::string key_;  // the folder (device and inode) and the name
    std::string name_; // the lock file's name in its folder
    int dfd_ = -1;     // the folder
    int fd_ = -1;      // the lock file, holding the flock
    LockKind kind_ = LockKind::Shared;
    bool nested_ = false; // held by this thread already: nothing of its own
};

// Test hook: while one lives, Waiting is called, in the waiting thread,
// whenever an acquire finds the lock held against it and begins to wait
// (once per acquire; an acquire without a wait never calls it). Tests use
// it to let the holder go only once a waiter is waiting.
class LockWaitHook {
public:
    explicit LockWaitHook(std::function<void(const std::string& LockFile)> Waiting);
    ~LockWaitHook();
    LockWaitHook(const LockWaitHook&) = delete;
    LockWaitHook& operator=(const LockWaitHook&) = delete;
};

// The lock file of the file group whose journal is journalName
// (".<base>.journal", or a user's own ".<base>.journal-<user id>"):
// ".<base case-folded>.lock" in the same folder.
// Empty for a name of another form.
std::string groupLockName(const std::string& journalName);

} // namespace velto
