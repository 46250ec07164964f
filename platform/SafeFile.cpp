#include "platform/SafeFile.h"

#include "platform/PathUtil.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace velto {

namespace {

std::string randomSuffix()
{
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937 gen(std::random_device{}());
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string s;
    for (int i = 0; i < 8; ++i)
        s += digits[gen() % 36];
    s += std::to_string(counter++ % 1000);
    return s;
}

// Syncs the folder so that the rename itself survives a power loss.
void syncFolder(const std::string& folder)
{
    const int dfd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

} // namespace

SafeFileWriter::SafeFileWriter(std::string fileName, Mode mode) : fileName_(std::move(fileName)), mode_(mode)
{
    // Replacing a symbolic link would turn it into a plain file; write
    // through it to the file it names instead.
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

bool SafeFileWriter::open()
{
    discard();
    error_ = 0;
    if (fileName_.empty() || fileNamePart(fileName_).empty())
        return fail(ENOENT);
    if (mode_ == Mode::CreateNew && ::access(fileName_.c_str(), F_OK) == 0)
        return fail(EEXIST);
    const std::string folder = folderPart(fileName_);
    const std::string base = fileNamePart(fileName_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = folder + "." + base + "." + randomSuffix() + ".tmp";
        // 0666 before the umask, as any newly created file.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fd_ = fd;
            tempName_ = name;
            break;
        }
        if (errno != EEXIST)
            return fail(errno);
    }
    if (fd_ < 0)
        return fail(EEXIST);
    // A replaced file keeps its permissions.
    struct stat st;
    if (mode_ == Mode::Replace && ::stat(fileName_.c_str(), &st) == 0)
        ::fchmod(fd_, st.st_mode & 07777);
    return true;
}

bool SafeFileWriter::write(std::string_view bytes)
{
    if (fd_ < 0)
        return error_ ? false : fail(EBADF);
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

bool SafeFileWriter::commit()
{
    if (fd_ < 0)
        return error_ ? false : fail(EBADF);
    if (::fsync(fd_) != 0)
        return fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        return fail(errno);
    if (mode_ == Mode::Replace) {
        if (::rename(tempName_.c_str(), fileName_.c_str()) != 0)
            return fail(errno);
    } else {
        // Renaming without replacing refuses an existing target atomically,
        // so two creators cannot both win and nobody sees a half-written
        // file. File systems without it get link() + unlink(), which is
        // just as exclusive.
        if (::renameat2(AT_FDCWD, tempName_.c_str(), AT_FDCWD, fileName_.c_str(), RENAME_NOREPLACE) != 0) {
            const int err = errno;
            if (err != EINVAL && err != ENOSYS)
                return fail(err);
            if (::link(tempName_.c_str(), fileName_.c_str()) != 0)
                return fail(errno);
            ::unlink(tempName_.c_str());
        }
    }
    tempName_.clear();
    syncFolder(folderPart(fileName_));
    return true;
}

void SafeFileWriter::discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempName_.empty()) {
        ::unlink(tempName_.c_str());
        tempName_.clear();
    }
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

bool writeFileAtomic(const std::string& fileName, std::string_view bytes, int* errorNumber)
{
    return writeWhole(fileName, bytes, SafeFileWriter::Mode::Replace, errorNumber);
}

bool createFileExclusive(const std::string& fileName, std::string_view bytes, int* errorNumber)
{
    return writeWhole(fileName, bytes, SafeFileWriter::Mode::CreateNew, errorNumber);
}

} // namespace velto
