/*
 * Holds a per-user instance lock as an exclusive, non-blocking flock on a file in the runtime
 * folder. The descriptor stays open for as long as the lock is held. Acquire first drops any lock
 * this object already holds. The file also builds the lock path and the two-language refusal text.
 */
#include "app/SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace velto {

TInstanceLock::~TInstanceLock()
{
    Release();
}

bool TInstanceLock::Acquire(const std::string& Path)
{
    Release();
    // Close-on-exec: a program started from here (the restart, the keyboard
    // program) must not carry the lock with it.
    const int fd = ::open(Path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // LOCK_NB makes a lock held elsewhere fail at once instead of waiting for it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void TInstanceLock::Release()
{
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }
}

std::string InstanceLockPath()
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    // Creates the folder so that open can create the lock file in it.
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("velto-plan.lock")).toStdString();
}

std::string AlreadyRunningText(const std::string& Name)
{
    return Name + " läuft bereits!!!!!\r\n" + Name + " already runs!!!!!";
}

} // namespace velto
