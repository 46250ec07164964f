#include "platform/SafeFile.h"

#include "platform/CaseFold.h"
#include "platform/FileLock.h"
#include "platform/PathUtil.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <set>
#include <sys/file.h>
#include <sys/resource.h>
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

std::mutex& hookMutex()
{
    static std::mutex m;
    return m;
}

std::function<int(const std::string&)>& writeHook()
{
    static std::function<int(const std::string&)> hook;
    return hook;
}

std::function<int(const std::string&)>& putHook()
{
    static std::function<int(const std::string&)> hook;
    return hook;
}

int hookError(const std::string& fileName, std::function<int(const std::string&)>& hook = writeHook())
{
    std::lock_guard lock(hookMutex());
    return hook ? hook(fileName) : 0;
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

// The temporary files that writers of this program hold open, by device and
// inode. A tidier of this program leaves them alone without opening them:
// where a file system stands in process-wide record locks for flock (NFS),
// its own lock would be granted, and closing it would end the writer's.
std::mutex& heldMutex()
{
    static std::mutex m;
    return m;
}

std::set<std::pair<dev_t, ino_t>>& heldFiles()
{
    static std::set<std::pair<dev_t, ino_t>> held;
    return held;
}

void holdHere(dev_t dev, ino_t ino)
{
    std::lock_guard lock(heldMutex());
    heldFiles().emplace(dev, ino);
}

void releaseHere(dev_t dev, ino_t ino)
{
    std::lock_guard lock(heldMutex());
    heldFiles().erase({dev, ino});
}

bool heldHere(dev_t dev, ino_t ino)
{
    std::lock_guard lock(heldMutex());
    return heldFiles().count({dev, ino}) != 0;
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

// Raises the process's allowance of open files (the soft limit) toward its
// hard limit; false when it cannot be raised.
bool raiseOpenFileLimit()
{
    struct rlimit rl;
    if (::getrlimit(RLIMIT_NOFILE, &rl) != 0 || rl.rlim_cur >= rl.rlim_max)
        return false;
    rl.rlim_cur = std::min(rl.rlim_max, rl.rlim_cur * 2);
    return ::setrlimit(RLIMIT_NOFILE, &rl) == 0;
}

// The error of a name that leads to something other than a plain file.
int notPlainError(const struct stat& st)
{
    return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
}

// Appends what is left of the open file to out and closes it; false on a
// read error (errno kept) or when the file holds more than limit bytes.
bool readToEnd(int fd, std::string& out, std::size_t limit)
{
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int err = errno;
            ::close(fd);
            errno = err;
            return n == 0;
        }
        out.append(buf, static_cast<std::size_t>(n));
        if (out.size() > limit) {
            ::close(fd);
            errno = EFBIG;
            return false;
        }
    }
}

} // namespace

void setSafeFileWriteHook(std::function<int(const std::string& fileName)> hook)
{
    std::lock_guard lock(hookMutex());
    writeHook() = std::move(hook);
}

void setSafeFilePutHook(std::function<int(const std::string& fileName)> hook)
{
    std::lock_guard lock(hookMutex());
    putHook() = std::move(hook);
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

bool SafeFileWriter::open()
{
    discard();
    error_ = 0;
    if (fileName_.empty() || fileNamePart(fileName_).empty())
        return fail(ENOENT);
    if (mode_ == Mode::CreateNew && ::access(fileName_.c_str(), F_OK) == 0)
        return fail(EEXIST);
    // Only a plain file is written over. A name that leads to a device, a
    // pipe or a folder (itself or through a link) is refused before anything
    // is created: the rename would put a plain file in place of a device
    // node or a pipe, wherever the link leads.
    if (const int err = leadsElsewhere(); err != 0)
        return fail(err);
    const std::string folder = folderPart(fileName_);
    const std::string base = fileNamePart(fileName_);
    // The folder the caller named, not a link target's: tidying reaches no
    // folder but the program's own.
    tidyOnce(folder_);
    struct stat st;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = folder + "." + base + "." + randomSuffix() + ".tmp";
        // 0666 before the umask, as any newly created file.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            const int err = errno;
            // Staged files stay open until their group or set is committed:
            // a large one may need more open files than the process may
            // open at first.
            if (err == EMFILE && raiseOpenFileLimit())
                continue;
            if (err != EEXIST)
                return fail(err);
            continue;
        }
        // Locked before a byte is written, held until renamed or discarded.
        if (!lockTemp(fd) || ::fstat(fd, &st) != 0) {
            ::close(fd);
            continue;
        }
        fd_ = fd;
        tempName_ = name;
        tempDev_ = st.st_dev;
        tempIno_ = st.st_ino;
        holdHere(tempDev_, tempIno_);
        break;
    }
    if (fd_ < 0)
        return fail(EEXIST);
    // A replaced file keeps its permissions.
    if (mode_ == Mode::Replace && ::stat(fileName_.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        ::fchmod(fd_, st.st_mode & 07777);
    return true;
}

bool SafeFileWriter::write(std::string_view bytes)
{
    if (fd_ < 0)
        return error_ ? false : fail(EBADF);
    if (const int injected = hookError(fileName_))
        return fail(injected);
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

bool SafeFileWriter::stage()
{
    if (fd_ < 0)
        return error_ ? false : fail(EBADF);
    if (::fsync(fd_) != 0)
        return fail(errno);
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
        releaseHere(tempDev_, tempIno_);
        ::close(fd_);
        fd_ = -1;
    }
}

bool SafeFileWriter::checkRenamedIn() const
{
    return renamedInError() == 0;
}

int SafeFileWriter::renamedInError() const
{
    struct stat st;
    if (::lstat(fileName_.c_str(), &st) != 0)
        return ELOOP; // gone again: nothing of anybody's stands there
    if (S_ISREG(st.st_mode)) {
        if (st.st_dev == tempDev_ && st.st_ino == tempIno_)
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
    if (!stage())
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
    release();
    if (const int err = renamedInError(); err != 0) {
        error_ = err;
        return false;
    }
    syncFolder(folderPart(fileName_));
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

bool isNotAPlainFileError(int Err)
{
    return Err == EISDIR || Err == EINVAL;
}

bool isSavedMeanwhileError(int Err)
{
    return Err == SavedMeanwhileError;
}

// ---- File groups ----

namespace {

constexpr const char* JournalTag = "velto-file-group 1";

// The temporary file of the safe writer for target: ".<name>.<suffix>.tmp",
// the suffix being letters and digits. Both are plain names.
bool isTempNameOf(const std::string& temp, const std::string& target)
{
    const std::string prefix = "." + target + ".";
    if (temp.size() <= prefix.size() + 4 || temp.compare(0, prefix.size(), prefix) != 0
        || temp.compare(temp.size() - 4, 4, ".tmp") != 0)
        return false;
    for (std::size_t i = prefix.size(); i < temp.size() - 4; ++i)
        if (!std::isalnum(static_cast<unsigned char>(temp[i])))
            return false;
    return true;
}

// A name of the safe writer's temporary files, of whatever target.
bool isTempName(const std::string& name)
{
    if (name.size() < 6 || name[0] != '.' || name.compare(name.size() - 4, 4, ".tmp") != 0)
        return false;
    const std::size_t dot = name.rfind('.', name.size() - 5);
    if (dot == std::string::npos || dot < 2)
        return false;
    const std::size_t len = name.size() - 4 - dot - 1;
    if (len < 9 || len > 11)
        return false;
    for (std::size_t i = dot + 1; i < name.size() - 4; ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

// Opens a name of the folder dfd for reading without following a link and
// without waiting for a writer (a pipe would block the save for good), and
// only when it is a plain file; -1 otherwise (errno ENOENT when nothing
// stands there). st receives what was opened.
int openPlainFile(int dfd, const std::string& name, struct stat& st)
{
    const int fd = ::openat(dfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

bool readWholeFile(int dfd, const std::string& name, std::string& out)
{
    struct stat st;
    const int fd = openPlainFile(dfd, name, st);
    // A journal lists a few hundred names; anything this large is not one.
    return fd >= 0 && readToEnd(fd, out, 1u << 24);
}

int openFolder(const std::string& folder)
{
    return ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// A journal names only plain file names of its own folder, so that a
// journal someone else put there cannot make a save rename, replace or
// remove anything elsewhere.
struct JournalLine {
    char kind; // 'R' rename, 'D' remove
    std::string from, to; // names in the journal's folder
};

bool parseJournal(const std::string& text, std::vector<JournalLine>& lines)
{
    std::size_t p = 0;
    bool first = true;
    while (p < text.size()) {
        std::size_t e = text.find('\n', p);
        if (e == std::string::npos)
            return false; // every line of a whole journal ends with a line feed
        const std::string line = text.substr(p, e - p);
        p = e + 1;
        if (first) {
            if (line != JournalTag)
                return false;
            first = false;
            continue;
        }
        const std::size_t t1 = line.find('\t');
        if (line.size() < 3 || t1 != 1)
            return false;
        JournalLine j{line[0], {}, {}};
        const std::size_t t2 = line.find('\t', 2);
        if (j.kind == 'R' && t2 != std::string::npos) {
            j.from = line.substr(2, t2 - 2);
            j.to = line.substr(t2 + 1);
            if (!isPlainFileName(j.to) || !isPlainFileName(j.from) || !isTempNameOf(j.from, j.to))
                return false;
        } else if (j.kind == 'D' && t2 == std::string::npos) {
            j.from = line.substr(2);
            if (!isPlainFileName(j.from) || j.from[0] == '.')
                return false;
        } else {
            return false;
        }
        lines.push_back(std::move(j));
    }
    return !first;
}

// The base name of a journal ".<base>.journal"; empty for any other name.
std::string journalBase(const std::string& journalFile)
{
    static constexpr std::string_view suffix = ".journal";
    if (journalFile.size() <= 1 + suffix.size() || journalFile[0] != '.'
        || !std::string_view(journalFile).ends_with(suffix))
        return {};
    return journalFile.substr(1, journalFile.size() - 1 - suffix.size());
}

// A file of the group: "<base>.<extension>", the base without regard to
// ASCII letter case (the order's files are found so), no further dot.
bool isGroupFileName(const std::string& name, const std::string& base)
{
    if (name.size() <= base.size() + 1 || name[base.size()] != '.'
        || name.find('.', base.size() + 1) != std::string::npos)
        return false;
    return asciiStartsWithNoCase(name, base);
}

// The program's own journals name only the files of their own group: a
// journal of another form (someone else's, or one that names another
// order's or a material's files) is never replayed.
bool isOwnJournal(const std::string& journalFile, const std::vector<JournalLine>& lines)
{
    const std::string base = journalBase(journalFile);
    if (base.empty())
        return false;
    for (const JournalLine& j : lines)
        if (!isGroupFileName(j.kind == 'R' ? j.to : j.from, base))
            return false;
    return true;
}

// What a journal may act on in its folder (dfd): a file it renames is a
// plain file (a link would be moved in as the order's file and lead the
// next save elsewhere), and so is the file it replaces; a file it removes
// is a plain file or a link (removing a link leaves what it names alone).
// Names that no longer exist are done already.
bool journalTargetsAreSafe(int dfd, const std::vector<JournalLine>& lines)
{
    auto kindOf = [dfd](const std::string& name, mode_t& type) {
        struct stat st;
        if (::fstatat(dfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT;
        type = st.st_mode & S_IFMT;
        return true;
    };
    for (const JournalLine& j : lines) {
        mode_t from = 0, to = 0;
        if (!kindOf(j.from, from))
            return false;
        if (j.kind == 'R' && (!kindOf(j.to, to) || (from != 0 && from != S_IFREG) || (to != 0 && to != S_IFREG)))
            return false;
        if (j.kind == 'D' && from != 0 && from != S_IFREG && from != S_IFLNK)
            return false;
    }
    return true;
}

// Renames the temporary file from to its target, and checks that what
// came in is the plain file that was checked: someone may swap the
// temporary file for a link between the check and the rename. A link (or
// pipe) renamed in is removed again at once, so no write ever follows it.
bool renameChecked(int dfd, const std::string& from, const std::string& to)
{
    struct stat before;
    const int fd = openPlainFile(dfd, from, before);
    if (fd < 0)
        return errno == ENOENT; // renamed already
    ::close(fd);
    if (::renameat(dfd, from.c_str(), dfd, to.c_str()) != 0)
        return false;
    struct stat after;
    if (::fstatat(dfd, to.c_str(), &after, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (S_ISREG(after.st_mode))
        return after.st_dev == before.st_dev && after.st_ino == before.st_ino;
    ::unlinkat(dfd, to.c_str(), 0);
    return false;
}

// Renames (those not yet done), then removals, relative to the folder.
bool replayJournal(int dfd, const std::vector<JournalLine>& lines)
{
    for (const JournalLine& j : lines)
        if (j.kind == 'R' && !renameChecked(dfd, j.from, j.to))
            return false;
    ::fsync(dfd);
    for (const JournalLine& j : lines)
        if (j.kind == 'D' && ::unlinkat(dfd, j.from.c_str(), 0) != 0 && errno != ENOENT)
            return false;
    return true;
}

} // namespace

SafeFileGroup::SafeFileGroup(std::string journalName) : journal_(std::move(journalName)) {}

SafeFileGroup::~SafeFileGroup() = default; // the writers discard what they staged

bool SafeFileGroup::add(const std::string& fileName, std::string_view bytes)
{
    auto w = std::make_unique<SafeFileWriter>(fileName);
    if (!(w->open() && w->write(bytes) && w->stage())) {
        if (error_ == 0) {
            error_ = w->error();
            failedFile_ = fileName;
        }
        return false;
    }
    staged_.push_back(std::move(w));
    return true;
}

void SafeFileGroup::remove(const std::string& fileName)
{
    removals_.push_back(fileName);
}

bool SafeFileGroup::commit()
{
    if (error_ != 0)
        return false;
    // A link at the journal's name would take the journal (and the tidying
    // after it) into another folder; a folder or a pipe there would make the
    // commit fail or wait once files were renamed. Refused before anything
    // is put in place.
    if (!journalIsUsable(journal_)) {
        error_ = ELOOP;
        return false;
    }
    const std::string folder = folderPart(journal_);
    const std::string base = journalBase(fileNamePart(journal_));
    // The journal names only the group's own files of its folder. A file
    // reached through a link into another folder is staged there and not
    // named, so a save killed before its rename below keeps its old version.
    auto journaled = [&](const std::string& path) {
        return folderPart(path) == folder && isGroupFileName(fileNamePart(path), base);
    };
    std::vector<JournalLine> lines;
    std::string text = std::string(JournalTag) + "\n";
    for (const auto& w : staged_)
        if (journaled(w->fileName())) {
            lines.push_back({'R', fileNamePart(w->tempName()), fileNamePart(w->fileName())});
            text += "R\t" + lines.back().from + "\t" + lines.back().to + "\n";
        }
    for (const std::string& r : removals_)
        if (journaled(r)) {
            lines.push_back({'D', fileNamePart(r), {}});
            text += "D\t" + lines.back().from + "\n";
        }
    SafeFileWriter journal(journal_, SafeFileWriter::Mode::ReplaceEntry);
    if (!(journal.open() && journal.write(text) && journal.commit())) {
        error_ = journal.error() ? journal.error() : EIO;
        return false;
    }
    // From here on the journal completes the group, whatever happens. What
    // each rename brought in is checked; the journal's own lines are
    // completed from memory, not read back from a name someone may swap.
    bool done = true;
    for (auto& w : staged_) {
        if (::rename(w->tempName().c_str(), w->fileName().c_str()) != 0) {
            done = done && journaled(w->fileName()); // the replay below tries again
            continue;
        }
        w->release();
        done = w->checkRenamedIn() && done;
    }
    const int dfd = openFolder(folder);
    done = dfd >= 0 && replayJournal(dfd, lines) && done
        && (::unlinkat(dfd, fileNamePart(journal_).c_str(), 0) == 0 || errno == ENOENT);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    if (!done && error_ == 0)
        error_ = EIO;
    return done;
}

// ---- Files of several folders replaced together ----

SafeFileSet::~SafeFileSet() = default; // the writers discard what they staged

bool SafeFileSet::failAt(const std::string& fileName, int err)
{
    if (error_ == 0) {
        error_ = err ? err : EIO;
        failedFile_ = fileName;
    }
    // The new files that were staged go at once: their room on the disk and
    // their open files are given back.
    staged_.clear();
    return false;
}

bool SafeFileSet::add(const std::string& fileName, std::string_view bytes)
{
    return add(fileName, [bytes](SafeFileWriter& w) { return w.write(bytes); });
}

bool SafeFileSet::add(const std::string& fileName, const std::function<bool(SafeFileWriter&)>& Write)
{
    if (error_ != 0)
        return false;
    auto w = std::make_unique<SafeFileWriter>(fileName);
    if (!(w->open() && Write(*w) && w->stage()))
        return failAt(fileName, w->error());
    names_.push_back(fileName);
    staged_.push_back(std::move(w));
    return true;
}

void SafeFileSet::remove(const std::string& fileName)
{
    removals_.push_back(fileName);
}

int SafeFileSet::put(SafeFileWriter& w, Placed& p)
{
    p = {&w, false, true, -1, 0, 0};
    // Only a plain file is replaced, as commit() checks it.
    if (const int err = w.leadsElsewhere(); err != 0)
        return err;
    if (const int injected = hookError(w.fileName_, putHook()))
        return injected;
    const char* temp = w.tempName_.c_str();
    const char* target = w.fileName_.c_str();
    struct stat st;
    if (::lstat(target, &st) == 0) {
        // The old file waits under the temporary name, locked, so that no
        // tidier takes it for a dead save's meanwhile.
        p.oldFd = ::open(target, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (p.oldFd >= 0) {
            ::flock(p.oldFd, LOCK_EX | LOCK_NB);
            p.oldDev = st.st_dev;
            p.oldIno = st.st_ino;
            holdHere(p.oldDev, p.oldIno);
        }
        if (::renameat2(AT_FDCWD, temp, AT_FDCWD, target, RENAME_EXCHANGE) == 0) {
            p.swapped = true;
            return 0;
        }
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return errno;
        // A file system that cannot swap two names: replaced, and this one
        // file cannot be taken back.
        p.undoable = false;
    }
    if (::rename(temp, target) != 0)
        return errno;
    w.tempName_.clear();
    return w.renamedInError();
}

void SafeFileSet::takeBack(const Placed& p)
{
    SafeFileWriter& w = *p.writer;
    if (p.swapped) {
        // The new file goes back under the temporary name, which the writer
        // then removes.
        ::renameat2(AT_FDCWD, w.tempName_.c_str(), AT_FDCWD, w.fileName_.c_str(), RENAME_EXCHANGE);
        return;
    }
    struct stat st;
    if (p.undoable && ::lstat(w.fileName_.c_str(), &st) == 0 && st.st_dev == w.tempDev_ && st.st_ino == w.tempIno_)
        ::unlink(w.fileName_.c_str());
}

void SafeFileSet::closeOld(Placed& p)
{
    if (p.oldFd >= 0) {
        releaseHere(p.oldDev, p.oldIno);
        ::close(p.oldFd);
        p.oldFd = -1;
    }
}

bool SafeFileSet::commit()
{
    if (error_ != 0)
        return false;
    std::vector<Placed> placed;
    placed.reserve(staged_.size());
    for (std::size_t i = 0; i < staged_.size(); ++i) {
        Placed p;
        if (const int err = put(*staged_[i], p); err != 0) {
            // What is in place already gets its old file back, in the
            // reverse order; the new files are discarded.
            closeOld(p);
            for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
                takeBack(*it);
                closeOld(*it);
            }
            return failAt(names_[i], err);
        }
        placed.push_back(p);
    }
    // Every new file is in place: the old versions and the files to remove
    // go, and the folders are synced so that the renames last.
    std::set<std::string> folders;
    for (Placed& p : placed) {
        SafeFileWriter& w = *p.writer;
        if (p.swapped)
            ::unlink(w.tempName_.c_str());
        w.release();
        closeOld(p);
        folders.insert(folderPart(w.fileName_));
    }
    for (const std::string& r : removals_) {
        ::unlink(r.c_str());
        folders.insert(folderPart(r));
    }
    for (const std::string& f : folders)
        syncFolder(f);
    staged_.clear();
    names_.clear();
    return true;
}

bool journalIsUsable(const std::string& journalName)
{
    struct stat st;
    if (::lstat(journalName.c_str(), &st) != 0)
        return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

bool finishFileGroup(const std::string& journalName)
{
    const std::string name = fileNamePart(journalName);
    const int dfd = openFolder(folderPart(journalName));
    if (dfd < 0)
        return errno == ENOENT;
    struct stat st;
    if (::fstatat(dfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        const bool none = errno == ENOENT;
        ::close(dfd);
        return none;
    }
    // A journal whose save still runs (in another process, or another
    // thread) is that save's own to complete: replayed under it, its renames
    // and removals would be done twice, the removals maybe over the files
    // of a save that came after it.
    FileGroupLock idle;
    if (const std::string lock = groupLockName(journalName);
        !lock.empty() && idle.acquire(lock, LockKind::Shared, std::chrono::milliseconds(0)) == FileGroupLock::Result::Busy) {
        ::close(dfd);
        return false;
    }
    // Read without following a link or waiting for a pipe. A journal that
    // is not the group's own, or that names anything unsafe, is left as it
    // is, and so is everything it names.
    std::string text;
    std::vector<JournalLine> lines;
    const bool done = readWholeFile(dfd, name, text) && parseJournal(text, lines) && isOwnJournal(name, lines)
        && journalTargetsAreSafe(dfd, lines) && replayJournal(dfd, lines)
        && (::unlinkat(dfd, name.c_str(), 0) == 0 || errno == ENOENT);
    if (done)
        ::fsync(dfd);
    ::close(dfd);
    return done;
}

namespace {

// Removes the temporary file name (st: as found) of the folder dfd when no
// save holds it any more. One that a writer of this program holds is not
// even opened. A lock that can be taken says that its writer is gone; one
// that cannot says a save is under way, here or in another program. Where
// the file system takes no locks, or the file cannot be opened to try,
// only its age tells.
void removeAbandoned(int dfd, const std::string& name, const struct stat& st, int olderThanSeconds)
{
    if (heldHere(st.st_dev, st.st_ino))
        return;
    bool known = false, abandoned = false;
    const int fd = ::openat(dfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat opened;
    if (fd >= 0 && ::fstat(fd, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino) {
        abandoned = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        known = abandoned || errno == EWOULDBLOCK;
    }
    if (!known)
        abandoned = std::time(nullptr) - st.st_mtime >= olderThanSeconds;
    // Only the file looked at: its writer may have renamed it meanwhile.
    struct stat now;
    if (abandoned && ::fstatat(dfd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev
        && now.st_ino == st.st_ino)
        ::unlinkat(dfd, name.c_str(), 0);
    if (fd >= 0)
        ::close(fd);
}

} // namespace

void tidyFolder(const std::string& folder, int olderThanSeconds)
{
    const std::string dir = folder.empty() ? std::string("./") : withTrailingSlash(folder);
    const int dfd = openFolder(dir);
    if (dfd < 0)
        return;
    // Only plain files are looked at: a link, a folder or a pipe named like
    // a journal or a temporary file is neither followed, opened nor removed.
    auto isPlain = [dfd](const std::string& name, struct stat& st) {
        return ::fstatat(dfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
    };
    std::vector<std::string> journals, temps;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            struct stat st;
            if (!journalBase(name).empty() && isPlain(name, st))
                journals.push_back(name);
            else if (isTempName(name))
                temps.push_back(name);
        }
        ::closedir(d);
    }
    // Temporaries that a journal still needs are kept, even when it cannot
    // be completed now.
    std::set<std::string> needed;
    for (const std::string& j : journals) {
        if (finishFileGroup(dir + j))
            continue;
        std::string text;
        std::vector<JournalLine> lines;
        if (readWholeFile(dfd, j, text) && parseJournal(text, lines))
            for (const JournalLine& l : lines)
                if (l.kind == 'R')
                    needed.insert(l.from);
    }
    for (const std::string& t : temps) {
        struct stat st;
        if (!needed.count(t) && isPlain(t, st))
            removeAbandoned(dfd, t, st, olderThanSeconds);
    }
    ::close(dfd);
}

} // namespace velto
