#include "platform/FileRegistry.h"

#include "platform/SafeFile.h"

#include <QDir>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

#include <limits>

namespace velto {

namespace {

// A descriptor to hold a lock on: the file is opened only when it is a
// plain file, whatever its size (a device is never opened, a pipe never
// waited for).
int openFileForLocking(const std::string& canon)
{
    return openFileForReading(canon, std::numeric_limits<long long>::max());
}

} // namespace

FileRegistry& FileRegistry::instance()
{
    static FileRegistry registry;
    return registry;
}

FileRegistry::~FileRegistry()
{
    for (const Entry& e : entries_)
        if (e.fd >= 0)
            ::close(e.fd);
}

std::string FileRegistry::canonical(const std::string& path)
{
    const QString p = QString::fromStdString(path);
    QFileInfo info(p);
    QString c = info.canonicalFilePath();
    if (c.isEmpty())
        c = QDir::cleanPath(info.absoluteFilePath());
    return c.toStdString();
}

bool FileRegistry::clashes(FileShare held, FileShare wanted)
{
    if (held == FileShare::Exclusive || wanted == FileShare::Exclusive)
        return true;
    // Two holders that both write cannot both deny writing to the other;
    // a reader and a writer can share.
    return held == FileShare::DenyWrite && wanted == FileShare::DenyWrite;
}

FileRegistry::FileId FileRegistry::identify(const std::string& path)
{
    FileId f;
    f.path = canonical(path);
    struct stat st;
    if (::stat(f.path.c_str(), &st) == 0) {
        f.exists = true;
        f.dev = st.st_dev;
        f.ino = st.st_ino;
    }
    return f;
}

bool FileRegistry::holds(const Entry& e, const FileId& file)
{
    if (file.exists) {
        if (e.fd >= 0 && e.lockedDev == file.dev && e.lockedIno == file.ino)
            return true;
        struct stat st;
        if (::stat(e.path.c_str(), &st) == 0)
            return st.st_dev == file.dev && st.st_ino == file.ino;
    }
    return e.path == file.path;
}

bool FileRegistry::lockedByOtherProcess(const FileId& file) const
{
    // Only called when no lock of ours is on the file: a shared lock that
    // cannot be had means another process holds the exclusive one.
    if (!file.exists)
        return false;
    const int fd = openFileForLocking(file.path);
    if (fd < 0)
        return false;
    const bool locked = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd); // also drops the probe's lock
    return locked;
}

bool FileRegistry::acquire(const std::string& path, const void* owner, FileShare share)
{
    const FileId file = identify(path);
    std::lock_guard lock(mutex_);
    Entry* mine = nullptr;
    for (Entry& e : entries_) {
        if (!holds(e, file))
            continue;
        if (e.owner == owner)
            mine = &e;
        else if (clashes(e.share, share))
            return false;
    }
    // Another holder of ours never holds a lock here: only writers lock,
    // and a writer clashes with every other writer. So a lock that cannot be
    // had belongs to another process (or to our own earlier registration,
    // which is dropped first: the holder may have replaced the file since).
    if (mine && mine->fd >= 0) {
        ::close(mine->fd);
        mine->fd = -1;
    }
    int fd = -1;
    struct stat locked{};
    if (share != FileShare::ReadOnly) {
        fd = openFileForLocking(file.path);
        if (fd >= 0 && (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &locked) != 0)) {
            ::close(fd);
            return false;
        }
    }
    if (mine)
        *mine = {file.path, owner, share, fd, locked.st_dev, locked.st_ino};
    else
        entries_.push_back({file.path, owner, share, fd, locked.st_dev, locked.st_ino});
    return true;
}

void FileRegistry::release(const std::string& path, const void* owner)
{
    const FileId file = identify(path);
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const Entry& e) {
        if (e.owner != owner || !holds(e, file))
            return false;
        if (e.fd >= 0)
            ::close(e.fd);
        return true;
    });
}

void FileRegistry::releaseAll(const void* owner)
{
    for (const std::string& p : filesOf(owner))
        release(p, owner);
}

bool FileRegistry::isOpen(const std::string& path) const
{
    const FileId file = identify(path);
    std::lock_guard lock(mutex_);
    for (const Entry& e : entries_)
        if (holds(e, file))
            return true;
    return lockedByOtherProcess(file);
}

bool FileRegistry::mayWrite(const std::string& path, const void* owner) const
{
    const FileId file = identify(path);
    std::lock_guard lock(mutex_);
    bool weLock = false;
    for (const Entry& e : entries_) {
        if (!holds(e, file))
            continue;
        if (e.owner != owner && e.share != FileShare::ReadOnly)
            return false;
        // Our lock is on this very file, not on one it replaced.
        weLock = weLock || (e.fd >= 0 && e.lockedDev == file.dev && e.lockedIno == file.ino);
    }
    return weLock || !lockedByOtherProcess(file);
}

std::vector<std::string> FileRegistry::filesOf(const void* owner) const
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const Entry& e : entries_)
        if (e.owner == owner)
            out.push_back(e.path);
    return out;
}

} // namespace velto
