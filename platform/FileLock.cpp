#include "platform/FileLock.h"

#include "platform/CaseFold.h"
#include "platform/PathUtil.h"

#include <cerrno>
#include <fcntl.h>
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

// Opens (creating it when missing) the lock file name of the folder dfd
// for locking, only when nothing but a plain file stands there: a link is
// never followed, a pipe never waited for, a device never opened. -1 with
// why set otherwise.
int openLockFile(int dfd, const std::string& name, FileGroupLock::Result& why)
{
    struct stat st;
    if (::fstatat(dfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode)) {
        why = FileGroupLock::Result::NotAPlainFile;
        return -1;
    }
    // Read-only: the lock needs no more, and another user who may read the
    // file can lock it too. Nothing is ever written to it.
    constexpr int Flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = ::openat(dfd, name.c_str(), Flags | O_CREAT, 0666);
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
        fd = ::openat(dfd, name.c_str(), Flags); // one that exists may still be locked
    if (fd < 0) {
        why = errno == ELOOP || errno == EISDIR || errno == ENXIO ? FileGroupLock::Result::NotAPlainFile
                                                                   : FileGroupLock::Result::Unavailable;
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        why = FileGroupLock::Result::NotAPlainFile;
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

} // namespace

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
    for (;;) {
        Result why = Result::Unavailable;
        const int fd = openLockFile(dfd, name, why);
        if (fd < 0) {
            ::close(dfd);
            return why;
        }
        int rc;
        while ((rc = ::flock(fd, op)) != 0 && errno == EINTR) {
        }
        if (rc == 0) {
            if (standsAtName(dfd, name, fd)) {
                key_ = key;
                name_ = name;
                dfd_ = dfd;
                fd_ = fd;
                kind_ = kind;
                heldByThisThread().push_back({key, kind, 0});
                return Result::Held;
            }
            ::close(fd); // removed by the holder before: take the one there now
            continue;
        }
        const int err = errno;
        ::close(fd);
        if (err != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            ::close(dfd);
            return err == EWOULDBLOCK ? Result::Busy : Result::Unavailable;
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
    // finds it gone and takes a new one.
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
    static constexpr std::string_view suffix = ".journal";
    const std::string name = fileNamePart(journalName);
    if (name.size() <= 1 + suffix.size() || name[0] != '.' || !std::string_view(name).ends_with(suffix))
        return {};
    const std::string base = name.substr(1, name.size() - 1 - suffix.size());
    return folderPart(journalName) + "." + foldCase(base) + ".lock";
}

} // namespace velto
