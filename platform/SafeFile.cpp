#include "platform/SafeFile.h"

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

int hookError(const std::string& fileName)
{
    std::lock_guard lock(hookMutex());
    return writeHook() ? writeHook()(fileName) : 0;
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

} // namespace

void setSafeFileWriteHook(std::function<int(const std::string& fileName)> hook)
{
    std::lock_guard lock(hookMutex());
    writeHook() = std::move(hook);
}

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
    tidyOnce(folder);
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
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        return fail(errno);
    return true;
}

bool SafeFileWriter::commit()
{
    if (!stage())
        return false;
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

bool isWriteProtected(const std::string& fileName)
{
    struct stat st;
    return ::stat(fileName.c_str(), &st) == 0 && (st.st_mode & 0222) == 0;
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

bool readWholeFile(const std::string& path, std::string& out)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buf[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            return n == 0;
        }
        out.append(buf, static_cast<std::size_t>(n));
        // A journal lists a few hundred names; anything this large is not one.
        if (out.size() > (1u << 24)) {
            ::close(fd);
            return false;
        }
    }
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

// Renames (those not yet done), then removals, relative to the folder.
bool replayJournal(int dfd, const std::vector<JournalLine>& lines)
{
    for (const JournalLine& j : lines) {
        struct stat st;
        if (j.kind == 'R' && ::fstatat(dfd, j.from.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0
            && ::renameat(dfd, j.from.c_str(), dfd, j.to.c_str()) != 0)
            return false;
    }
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
    const std::string folder = folderPart(journal_);
    std::string text = std::string(JournalTag) + "\n";
    // A file reached through a link into another folder is staged there;
    // the journal does not name it (it names only files of its own folder),
    // so a save killed before its rename below keeps that file's old version.
    for (const auto& w : staged_)
        if (folderPart(w->fileName()) == folder)
            text += "R\t" + fileNamePart(w->tempName()) + "\t" + fileNamePart(w->fileName()) + "\n";
    for (const std::string& r : removals_)
        if (folderPart(r) == folder)
            text += "D\t" + fileNamePart(r) + "\n";
    int err = 0;
    if (!writeFileAtomic(journal_, text, &err)) {
        error_ = err ? err : EIO;
        return false;
    }
    // From here on the journal completes the group, whatever happens.
    for (auto& w : staged_)
        if (::rename(w->tempName().c_str(), w->fileName().c_str()) == 0)
            w->release();
    const bool done = finishFileGroup(journal_);
    if (!done && error_ == 0)
        error_ = EIO;
    return done;
}

bool finishFileGroup(const std::string& journalName)
{
    struct stat js;
    if (::lstat(journalName.c_str(), &js) != 0)
        return errno == ENOENT;
    std::string text;
    std::vector<JournalLine> lines;
    if (!S_ISREG(js.st_mode) || !readWholeFile(journalName, text) || !parseJournal(text, lines))
        return false;
    const std::string folder = folderPart(journalName);
    const int dfd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0)
        return false;
    // A journal that names anything unsafe is left as it is, and so is
    // everything it names.
    const bool done = journalTargetsAreSafe(dfd, lines) && replayJournal(dfd, lines)
        && (::unlinkat(dfd, fileNamePart(journalName).c_str(), 0) == 0 || errno == ENOENT);
    if (done)
        ::fsync(dfd);
    ::close(dfd);
    return done;
}

void tidyFolder(const std::string& folder, int olderThanSeconds)
{
    const std::string dir = folder.empty() ? std::string("./") : withTrailingSlash(folder);
    std::vector<std::string> journals, temps;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() > 9 && name[0] == '.' && name.compare(name.size() - 8, 8, ".journal") == 0)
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
        const std::string path = dir + j;
        if (finishFileGroup(path))
            continue;
        std::string text;
        std::vector<JournalLine> lines;
        if (readWholeFile(path, text) && parseJournal(text, lines))
            for (const JournalLine& l : lines)
                if (l.kind == 'R')
                    needed.insert(l.from);
    }
    const std::time_t now = std::time(nullptr);
    for (const std::string& t : temps) {
        struct stat st;
        const std::string path = dir + t;
        if (needed.count(t) || ::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (now - st.st_mtime >= olderThanSeconds)
            ::unlink(path.c_str());
    }
}

} // namespace velto
