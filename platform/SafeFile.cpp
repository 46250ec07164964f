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

// A journal names the files of its own folder by name; a file elsewhere
// (written through a link) by its path.
std::string journalEntry(const std::string& journalFolder, const std::string& path)
{
    return folderPart(path) == journalFolder ? fileNamePart(path) : path;
}

std::string entryPath(const std::string& journalFolder, const std::string& entry)
{
    return entry.find('/') == std::string::npos ? joinPath(journalFolder, entry) : entry;
}

// The temporary file of the safe writer for target: ".<name>.<suffix>.tmp"
// in the target's folder, the suffix being letters and digits.
bool isTempNameOf(const std::string& temp, const std::string& target)
{
    if (folderPart(temp) != folderPart(target))
        return false;
    const std::string t = fileNamePart(temp);
    const std::string prefix = "." + fileNamePart(target) + ".";
    if (t.size() <= prefix.size() + 4 || t.compare(0, prefix.size(), prefix) != 0
        || t.compare(t.size() - 4, 4, ".tmp") != 0)
        return false;
    for (std::size_t i = prefix.size(); i < t.size() - 4; ++i)
        if (!std::isalnum(static_cast<unsigned char>(t[i])))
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

struct JournalLine {
    char kind; // 'R' rename, 'D' remove
    std::string from, to;
};

bool parseJournal(const std::string& text, const std::string& folder, std::vector<JournalLine>& lines)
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
            j.from = entryPath(folder, line.substr(2, t2 - 2));
            j.to = entryPath(folder, line.substr(t2 + 1));
            if (!isTempNameOf(j.from, j.to))
                return false;
        } else if (j.kind == 'D' && t2 == std::string::npos) {
            const std::string name = line.substr(2);
            if (!isPlainFileName(name) || name[0] == '.')
                return false;
            j.from = joinPath(folder, name);
        } else {
            return false;
        }
        lines.push_back(std::move(j));
    }
    return !first;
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
    for (const auto& w : staged_)
        text += "R\t" + journalEntry(folder, w->tempName()) + "\t" + journalEntry(folder, w->fileName()) + "\n";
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
    if (!readWholeFile(journalName, text))
        return false;
    const std::string folder = folderPart(journalName);
    std::vector<JournalLine> lines;
    if (!parseJournal(text, folder, lines))
        return false;
    for (const JournalLine& j : lines) {
        struct stat st;
        if (j.kind == 'R' && ::lstat(j.from.c_str(), &st) == 0 && ::rename(j.from.c_str(), j.to.c_str()) != 0)
            return false;
    }
    syncFolder(folder);
    for (const JournalLine& j : lines)
        if (j.kind == 'D' && ::unlink(j.from.c_str()) != 0 && errno != ENOENT)
            return false;
    if (::unlink(journalName.c_str()) != 0 && errno != ENOENT)
        return false;
    syncFolder(folder);
    return true;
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
        if (readWholeFile(path, text) && parseJournal(text, dir, lines))
            for (const JournalLine& l : lines)
                if (l.kind == 'R')
                    needed.insert(fileNamePart(l.from));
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
