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

FileRegistry::Asked FileRegistry::identify(const std::string& path)
{
    Asked a{canonical(path), std::nullopt};
    struct stat st;
    if (::stat(a.path.c_str(), &st) == 0)
        a.file = FileId{st.st_dev, st.st_ino};
    return a;
}

bool FileRegistry::locks(const Entry& e, const Asked& asked)
{
    return e.fd >= 0 && asked.file && e.locked == *asked.file;
}

bool FileRegistry::holds(const Entry& e, const Asked& asked)
{
    if (asked.file) {
        if (locks(e, asked))
            return true;
        struct stat st;
        if (::stat(e.path.c_str(), &st) == 0)
            return FileId{st.st_dev, st.st_ino} == *asked.file;
    }
    return e.path == asked.path;
}

bool FileRegistry::lockedByOtherProcess(const Asked& asked) const
{
    // Only called when no lock of ours is on the file: a shared lock that
    // cannot be had means another process holds the exclusive one.
    if (!asked.file)
        return false;
    const int fd = openFileForLocking(asked.path);
    if (fd < 0)
        return false;
    const bool locked = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd); // also drops the probe's lock
    return locked;
}

bool FileRegistry::acquire(const std::string& path, const void* owner, FileShare share)
{
    const Asked asked = identify(path);
    std::lock_guard lock(mutex_);
    Entry* mine = nullptr;
    for (Entry& e : entries_) {
        if (!holds(e, asked))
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
        fd = openFileForLocking(asked.path);
        if (fd >= 0 && (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &locked) != 0)) {
            ::close(fd);
            return false;
        }
    }
    const Entry e{asked.path, owner, share, fd, {locked.st_dev, locked.st_ino}};
    if (mine)
        *mine = e;
    else
        entries_.push_back(e);
    return true;
}

void FileRegistry::release(const std::string& path, const void* owner)
{
    const Asked asked = identify(path);
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const Entry& e) {
        if (e.owner != owner || !holds(e, asked))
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
    const Asked asked = identify(path);
    std::lock_guard lock(mutex_);
    for (const Entry& e : entries_)
        if (holds(e, asked))
            return true;
    return lockedByOtherProcess(asked);
}

bool FileRegistry::mayWrite(const std::string& path, const void* owner) const
{
    const Asked asked = identify(path);
    std::lock_guard lock(mutex_);
    bool weLock = false;
    for (const Entry& e : entries_) {
        if (!holds(e, asked))
            continue;
        if (e.owner != owner && e.share != FileShare::ReadOnly)
            return false;
        // Our lock is on this very file, not on one it replaced.
        weLock = weLock || locks(e, asked);
    }
    return weLock || !lockedByOtherProcess(asked);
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
