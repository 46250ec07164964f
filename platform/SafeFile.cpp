#include "platform/SafeFile.h"

#include "platform/FileTidy.h"
#include "platform/OwnFile.h"
#include "platform/PathUtil.h"
#include "platform/StagedFiles.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velto {

using namespace staging;

namespace {

std::string randomSuffix()
{
    static std::atomic<unsigned> counter{0};
    return randomLetters(LoneTempLetters) + std::to_string(counter++ % LoneTempCounterEnd);
}

// Syncs the folder so that the rename itself survives a power loss: 0, or
// the error the disk reported. A folder this user may not open to read
// cannot be synced here: nothing the disk said.
int syncFolderOf(const std::string& fileName)
{
    const std::string folder = folderPart(fileName);
    const int dfd = openFolder(folder);
    if (dfd < 0)
        return 0;
    const int err = syncFolderChecked(folder, dfd);
    ::close(dfd);
    return err;
}

NameHook& writeHook()
{
    static NameHook hook;
    return hook;
}

// Each folder is tidied once per program run, before the first file is
// written there.
void tidyOnce(const std::string& folder)
{
    static std::mutex m;
    static std::set<std::string> done;
    {
        std::lock_guard lock(m);
        if (!done.insert(folder.empty() ? std::string("./") : folder).second)
            return;
    }
    tidyFolder(folder);
}

// Takes the lock of a temporary file just created. False when someone else
// holds it, or when the file is no longer in its folder (a tidier took it
// for a dead save's before the lock was taken): the writer starts over
// under another name. On a file system without locks the file is written
// without one.
bool lockTemp(int fd)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return false;
    struct stat st;
    return ::fstat(fd, &st) == 0 && st.st_nlink > 0;
}

} // namespace

void setSafeFileWriteHook(std::function<int(const std::string& fileName)> hook)
{
    writeHook().set(std::move(hook));
}

SafeFileWriter::SafeFileWriter(std::string fileName, Mode mode)
    : fileName_(std::move(fileName)), folder_(folderPart(fileName_)), mode_(mode)
{
    // Replacing a symbolic link would turn it into a plain file; write
    // through it to the file it names instead (not so the journal of a file
    // group, which replaces whatever stands at its name).
    struct stat st;
    if (mode_ == Mode::Replace && ::lstat(fileName_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char buf[PATH_MAX];
        if (::realpath(fileName_.c_str(), buf))
            fileName_ = buf;
    }
}

SafeFileWriter::~SafeFileWriter()
{
    discard();
}

bool SafeFileWriter::fail(int err)
{
    if (error_ == 0)
        error_ = err ? err : EIO;
    discard();
    return false;
}

bool SafeFileWriter::mayOpen()
{
    discard();
    error_ = 0;
    written_ = {};
    if (fileName_.empty() || fileNamePart(fileName_).empty())
        return fail(ENOENT);
    // On a folder that takes two spellings for one file, a file of another
    // spelling is found here too.
    if (mode_ == Mode::CreateNew && ::access(fileName_.c_str(), F_OK) == 0)
        return fail(EEXIST);
    // Only a plain file is written over. A name that leads to a device, a
    // pipe or a folder (itself or through a link) is refused before anything
    // is created: the rename would put a plain file in place of a device
    // node or a pipe, wherever the link leads.
    if (const int err = leadsElsewhere(); err != 0)
        return fail(err);
    // The folder the caller named, not a link target's: tidying reaches no
    // folder but the program's own.
    tidyOnce(folder_);
    return true;
}

void SafeFileWriter::takeTemp(int fd, const std::string& name)
{
    struct stat st;
    fd_ = fd;
    tempName_ = name;
    if (::fstat(fd, &st) == 0)
        temp_ = fileIdOf(st);
    // A replaced file keeps its permissions.
    if (mode_ == Mode::Replace && ::stat(fileName_.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        ::fchmod(fd_, st.st_mode & 07777);
}

bool SafeFileWriter::open()
{
    if (!mayOpen())
        return false;
    const std::string folder = folderPart(fileName_);
    const std::string base = fileNamePart(fileName_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = folder + "." + base + "." + randomSuffix() + ".tmp";
        // 0666 before the umask, as any newly created file.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno != EEXIST)
                return fail(errno);
            continue;
        }
        // Locked before a byte is written, held until renamed or discarded.
        if (!lockTemp(fd)) {
            ::close(fd);
            continue;
        }
        takeTemp(fd, name);
        locked_ = true;
        holdHere(temp_);
        return true;
    }
    return fail(EEXIST);
}

bool SafeFileWriter::readableByEveryone()
{
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || ::fchmod(fd_, (st.st_mode & 07777) | 0444) != 0)
        return fail(fd_ < 0 ? EBADF : errno);
    return true;
}

bool SafeFileWriter::openAs(const std::string& tempName)
{
    if (!mayOpen())
        return false;
    const int fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return fail(errno);
    takeTemp(fd, tempName);
    return true;
}

bool SafeFileWriter::write(std::string_view bytes)
{
    if (fd_ < 0)
        return error_ ? false : fail(EBADF);
    if (const int injected = writeHook()(fileName_))
        return fail(injected);
    written_.add(bytes);
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool SafeFileWriter::syncTemp()
{
    if (fd_ < 0)
        return error_ ? false : fail(EBADF);
    return ::fsync(fd_) == 0 || fail(errno);
}

bool SafeFileWriter::stage()
{
    if (!syncTemp())
        return false;
    closeTemp();
    return true;
}

void SafeFileWriter::release()
{
    tempName_.clear();
    closeTemp();
}

void SafeFileWriter::closeTemp()
{
    if (fd_ >= 0) {
        if (locked_)
            releaseHere(temp_);
        ::close(fd_);
        fd_ = -1;
    }
    locked_ = false;
}

int SafeFileWriter::renamedInError() const
{
    struct stat st;
    if (::lstat(fileName_.c_str(), &st) != 0)
        return ELOOP; // gone again: nothing of anybody's stands there
    if (S_ISREG(st.st_mode)) {
        // The file written, known by its number or, on a folder that numbers
        // each name of a file apart, by its bytes.
        if (isKnownFile(AT_FDCWD, fileName_, {temp_, written_.stamp()}))
            return 0;
        // Another save of the file renamed its own file in right after this
        // one: the file is whole, and it is that save's.
        return SavedMeanwhileError;
    }
    // Someone swapped the temporary file for a link (or a pipe) before the
    // rename: it goes again, so that no write ever follows it. Removing a
    // link leaves what it names alone.
    ::unlink(fileName_.c_str());
    return ELOOP;
}

int SafeFileWriter::leadsElsewhere() const
{
    struct stat st;
    if (mode_ != Mode::Replace || ::stat(fileName_.c_str(), &st) != 0 || S_ISREG(st.st_mode))
        return 0;
    return notPlainError(st);
}

bool SafeFileWriter::commit()
{
    // The file stays open, and locked, until it is renamed.
    if (!syncTemp())
        return false;
    // Once more right before the rename, should something have been put
    // there since the temporary file was made.
    if (const int err = leadsElsewhere(); err != 0)
        return fail(err);
    if (mode_ != Mode::CreateNew) {
        if (::rename(tempName_.c_str(), fileName_.c_str()) != 0)
            return fail(errno);
    } else {
        // Renaming without replacing refuses an existing target atomically,
        // so two creators cannot both win and nobody sees a half-written
        // file.
        if (const int err = renameNoReplace(AT_FDCWD, tempName_, fileName_); err != 0)
            return fail(err);
    }
    release();
    if (const int err = renamedInError(); err != 0) {
        error_ = err;
        return false;
    }
    // The file stands, but a disk that reported an error may not keep it
    // through a power loss: said as a failure. Unlike a group's commit,
    // which gives every file back then, the new file stays in place: the
    // old one is gone with the rename.
    if (const int err = syncFolderOf(fileName_); err != 0) {
        error_ = err;
        return false;
    }
    return true;
}

void SafeFileWriter::discard()
{
    // Removed while still locked: no tidier takes it meanwhile.
    if (!tempName_.empty()) {
        ::unlink(tempName_.c_str());
        tempName_.clear();
    }
    closeTemp();
}

namespace {

bool writeWhole(const std::string& fileName, std::string_view bytes, SafeFileWriter::Mode mode, int* errorNumber)
{
    SafeFileWriter w(fileName, mode);
    const bool ok = w.open() && w.write(bytes) && w.commit();
    if (errorNumber)
        *errorNumber = ok ? 0 : w.error();
    return ok;
}

} // namespace

std::string longestTempName(const std::string& target)
{
    return longestLoneTempName(target);
}

bool writeFileAtomic(const std::string& fileName, std::string_view bytes, int* errorNumber)
{
    return writeWhole(fileName, bytes, SafeFileWriter::Mode::Replace, errorNumber);
}

bool createFileExclusive(const std::string& fileName, std::string_view bytes, int* errorNumber)
{
    return writeWhole(fileName, bytes, SafeFileWriter::Mode::CreateNew, errorNumber);
}

bool isWriteProtected(const std::string& fileName)
{
    struct stat st;
    return ::stat(fileName.c_str(), &st) == 0 && (st.st_mode & 0222) == 0;
}

bool readFileBytes(const std::string& fileName, std::string& bytes, int* errorNumber, long long maxBytes)
{
    bytes.clear();
    auto fail = [&](int err) {
        bytes.clear();
        if (errorNumber)
            *errorNumber = err;
        return false;
    };
    const int fd = openFileForReading(fileName, maxBytes);
    if (fd < 0)
        return fail(errno);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(st.st_size));
    // A file that grows while it is read is still held to the bound.
    return readToEnd(fd, bytes, static_cast<std::size_t>(maxBytes)) || fail(errno);
}

namespace {

int openPlain(const std::string& fileName, int access, long long maxBytes)
{
    // Looked at first: opening a device can have effects of its own (a tape
    // rewinds, a watchdog starts), and opening a pipe waits for a writer.
    struct stat before {};
    if (::stat(fileName.c_str(), &before) != 0)
        return -1;
    if (!S_ISREG(before.st_mode)) {
        errno = notPlainError(before);
        return -1;
    }
    if (before.st_size > maxBytes) {
        errno = EFBIG;
        return -1;
    }
    // Not waiting and no controlling terminal, should something else have
    // been put there meanwhile; what was opened is checked again.
    const int fd = ::open(fileName.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    int err = 0;
    if (::fstat(fd, &st) != 0)
        err = errno;
    else if (!S_ISREG(st.st_mode))
        err = notPlainError(st);
    else if (st.st_size > maxBytes)
        err = EFBIG;
    if (err != 0) {
        ::close(fd);
        errno = err;
        return -1;
    }
    // Regular files never block; clearing the flag keeps later reads plain.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

int openFileForReading(const std::string& fileName, long long maxBytes)
{
    return openPlain(fileName, O_RDONLY, maxBytes);
}

int openFileForUpdate(const std::string& fileName, long long maxBytes)
{
    return openPlain(fileName, O_RDWR, maxBytes);
}

ssize_t readAt(int fd, char* buf, std::size_t size, off_t at)
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, buf + got, size - got, at + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

bool isNotAPlainFileError(int Err)
{
    return Err == EISDIR || Err == EINVAL;
}

bool isSavedMeanwhileError(int Err)
{
    return Err == SavedMeanwhileError;
}

} // namespace velto
