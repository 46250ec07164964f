#include "platform/FileLock.h"

#include "platform/CaseFold.h"
#include "platform/GroupJournal.h"
#include "platform/PathUtil.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace velto {

namespace {

// The locks this thread holds, so that a routine of a save (or a reader)
// that asks for the lock its caller holds gets it at once instead of
// waiting for itself: a second open of the file would be a second holder
// to flock, which does not know them to be one.
struct HeldLock {
    std::string key;
    LockKind kind;
    int depth; // holders nested in the first one
};

std::vector<HeldLock>& heldByThisThread()
{
    thread_local std::vector<HeldLock> held;
    return held;
}

HeldLock* heldLock(const std::string& key)
{
    for (HeldLock& h : heldByThisThread())
        if (h.key == key)
            return &h;
    return nullptr;
}

void forgetHeld(const std::string& key)
{
    auto& held = heldByThisThread();
    std::erase_if(held, [&](const HeldLock& h) { return h.key == key; });
}

// Creates the lock file name in the folder dfd, readable by everyone: any
// user who may save in the folder must be able to open it for the lock,
// whatever the creator's umask took away. Reading is all the lock needs;
// nothing is ever written to it. True also when another creator was first.
bool createLockFile(int dfd, const std::string& name)
{
    const int fd = ::openat(dfd, name.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0)
        return errno == EEXIST;
    ::fchmod(fd, 0644);
    ::close(fd);
    return true;
}

// One try at opening the lock file name of the folder dfd, creating it
// when missing, only when nothing but a plain file stands there: a link is
// never followed, a pipe never waited for, a device never opened. -1 with
// why set otherwise (Denied for a file this user may not open, maybe one
// that its creator has not yet made readable), or with gone set for one
// that went away between its creation and its opening or looking at it.
int openLockFile(int dfd, const std::string& name, FileGroupLock::Result& why, bool& gone)
{
    using Result = FileGroupLock::Result;
    struct stat st;
    if (::fstatat(dfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(st.st_mode)) {
            why = Result::NotAPlainFile;
            return -1;
        }
    } else if (errno == ESTALE) {
        gone = true; // removed while the share still knew it
        why = Result::Unavailable;
        return -1;
    } else if (errno != ENOENT || !createLockFile(dfd, name)) {
        why = Result::Unavailable; // a read-only folder, or a folder gone
        return -1;
    }
    const int fd = ::openat(dfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        gone = err == ENOENT || err == ESTALE;
        why = err == EACCES || err == EPERM                 ? Result::Denied
            : err == ELOOP || err == EISDIR || err == ENXIO ? Result::NotAPlainFile
                                                            : Result::Unavailable;
        return -1;
    }
    if (::fstat(fd, &st) != 0) {
        // Some folders (FUSE with hard_remove) cannot look at a file that
        // its last holder removed right after it was opened: gone, so the
        // one there now is tried.
        const int err = errno;
        ::close(fd);
        gone = err == ENOENT || err == ESTALE;
        why = Result::Unavailable;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        why = Result::NotAPlainFile;
        return -1;
    }
    return fd;
}

// The file open as fd still stands at name: the holder before did not
// remove it (or someone else replace it) while this one waited for it.
bool standsAtName(int dfd, const std::string& name, int fd)
{
    struct stat a, b;
    return ::fstat(fd, &a) == 0 && ::fstatat(dfd, name.c_str(), &b, AT_SYMLINK_NOFOLLOW) == 0
        && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// One try at the lock file name of the folder dfd with the flock operation
// op: Held with fd set (the file locked still stands at the name); Busy
// while another holds it against op and Denied while it cannot be opened,
// both worth waiting for; another result ends the acquire. again is set
// when the file went away or was replaced meanwhile: try once more at once.
FileGroupLock::Result tryLock(int dfd, const std::string& name, int op, int& fd, bool& again)
{
    using Result = FileGroupLock::Result;
    again = false;
    Result why = Result::Unavailable;
    fd = openLockFile(dfd, name, why, again);
    if (fd < 0)
        return why;
    int rc;
    while ((rc = ::flock(fd, op)) != 0 && errno == EINTR) {
    }
    if (rc == 0 && standsAtName(dfd, name, fd))
        return Result::Held;
    const int err = errno;
    ::close(fd);
    fd = -1;
    // Removed by the holder before (where the folder cannot lock or look at
    // a removed file, the lock itself says so): take the one there now.
    again = rc == 0 || err == ENOENT || err == ESTALE;
    return err == EWOULDBLOCK ? Result::Busy : Result::Unavailable;
}

std::mutex waitHookMutex;
std::function<void(const std::string&)> waitHook;

void tellWaiting(const std::string& lockFile)
{
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard lock(waitHookMutex);
        hook = waitHook;
    }
    if (hook)
        hook(lockFile);
}

} // namespace

LockWaitHook::LockWaitHook(std::function<void(const std::string& LockFile)> Waiting)
{
    std::lock_guard lock(waitHookMutex);
    waitHook = std::move(Waiting);
}

LockWaitHook::~LockWaitHook()
{
    std::lock_guard lock(waitHookMutex);
    waitHook = nullptr;
}

FileGroupLock::Result FileGroupLock::acquire(const std::string& lockFile, LockKind kind,
                                             std::chrono::milliseconds wait)
{
    release();
    const std::string folder = folderPart(lockFile);
    const std::string name = fileNamePart(lockFile);
    if (!isPlainFileName(name))
        return Result::Unavailable;
    const int dfd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0)
        return Result::Unavailable;
    struct stat fst;
    if (::fstat(dfd, &fst) != 0) {
        ::close(dfd);
        return Result::Unavailable;
    }
    const std::string key = std::to_string(fst.st_dev) + ":" + std::to_string(fst.st_ino) + "/" + name;
    if (HeldLock* h = heldLock(key)) {
        ::close(dfd);
        if (h->kind == LockKind::Shared && kind == LockKind::Exclusive)
            return Result::Busy;
        ++h->depth;
        key_ = key;
        nested_ = true;
        return Result::Held;
    }

    const auto deadline = std::chrono::steady_clock::now() + wait;
    const int op = (kind == LockKind::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    bool waiting = false;
    for (;;) {
        int fd = -1;
        bool again = false;
        const Result r = tryLock(dfd, name, op, fd, again);
        if (r == Result::Held) {
            key_ = key;
            name_ = name;
            dfd_ = dfd;
            fd_ = fd;
            kind_ = kind;
            heldByThisThread().push_back({key, kind, 0});
            return Result::Held;
        }
        if (again)
            continue;
        if ((r != Result::Busy && r != Result::Denied) || std::chrono::steady_clock::now() >= deadline) {
            ::close(dfd);
            return r;
        }
        if (!waiting) {
            waiting = true;
            tellWaiting(lockFile);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void FileGroupLock::release()
{
    if (nested_) {
        if (HeldLock* h = heldLock(key_); h && h->depth > 0)
            --h->depth;
        nested_ = false;
        key_.clear();
        return;
    }
    if (fd_ < 0)
        return;
    // The last holder removes the file, so that none is left beside the
    // files: only while it holds the lock alone (a shared holder first tries
    // to), only the empty file it locked. Whoever waits for it meanwhile
    // finds it gone and takes a new one. In a folder with the sticky bit
    // another user's file cannot be removed: it stays for the next holder.
    if (kind_ == LockKind::Exclusive || ::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        struct stat st;
        if (::fstat(fd_, &st) == 0 && st.st_size == 0 && standsAtName(dfd_, name_, fd_))
            ::unlinkat(dfd_, name_.c_str(), 0);
    }
    ::close(fd_); // drops the lock
    ::close(dfd_);
    fd_ = dfd_ = -1;
    forgetHeld(key_);
    key_.clear();
    name_.clear();
}

std::string groupLockName(const std::string& journalName)
{
    const std::string base = staging::journalBase(fileNamePart(journalName));
    if (base.empty())
        return {};
    return folderPart(journalName) + "." + foldCase(base) + ".lock";
}

} // namespace velto
