#include "platform/StagedFiles.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <set>
#include <string_view>
#include <sys/file.h>
#include <unistd.h>

namespace velto::staging {

namespace {

constexpr std::size_t digitsOf(unsigned v)
{
    std::size_t n = 1;
    for (; v >= 10; v /= 10)
        ++n;
    return n;
}

// The lengths of a lone writer's suffix: its letters and a counter of one
// digit, or of as many as the counter reaches.
constexpr std::size_t LoneSuffixMin = LoneTempLetters + 1;
constexpr std::size_t LoneSuffixMax = LoneTempLetters + digitsOf(LoneTempCounterEnd - 1);

constexpr std::size_t TokenLength = 8;
constexpr std::string_view LockSuffix = ".saving";
constexpr std::string_view DecidedSuffix = ".saved";

bool allOf(std::string_view s, int (*test)(int))
{
    for (const char c : s)
        if (!test(static_cast<unsigned char>(c)))
            return false;
    return true;
}

const char* suffixOf(StagedKind kind)
{
    switch (kind) {
    case StagedKind::Old:
        return ".old";
    case StagedKind::Removed:
        return ".del";
    default:
        return ".tmp";
    }
}

} // namespace

StagedName parseStagedName(const std::string& name)
{
    StagedName out;
    if (name.size() < 6 || name[0] != '.')
        return out;
    const std::string_view suffix = std::string_view(name).substr(name.size() - 4);
    const StagedKind groupKind = suffix == ".tmp" ? StagedKind::New
        : suffix == ".old"                        ? StagedKind::Old
        : suffix == ".del"                        ? StagedKind::Removed
                                                  : StagedKind::None;
    if (groupKind == StagedKind::None)
        return out;
    const std::string_view body = std::string_view(name).substr(1, name.size() - 5);
    const std::size_t last = body.rfind('.');
    if (last == std::string_view::npos || last == 0)
        return out;
    const std::string_view tail = body.substr(last + 1);
    // A lone writer's suffix is its letters and a counter (9 to 11 letters
    // and digits), a group's number at most 6 digits: the two forms never
    // meet.
    static_assert(LoneSuffixMin > 6);
    if (groupKind == StagedKind::New && tail.size() >= LoneSuffixMin && tail.size() <= LoneSuffixMax
        && allOf(tail, std::isalnum)) {
        out.kind = StagedKind::LoneTemp;
        out.target = std::string(body.substr(0, last));
        return out;
    }
    if (tail.empty() || tail.size() > 6 || !allOf(tail, std::isdigit))
        return out;
    const std::size_t before = body.rfind('.', last - 1);
    if (before == std::string_view::npos || before == 0 || last - before - 1 != TokenLength)
        return out;
    const std::string_view token = body.substr(before + 1, TokenLength);
    if (!allOf(token, std::isalnum))
        return out;
    out.kind = groupKind;
    out.target = std::string(body.substr(0, before));
    out.token = std::string(token);
    out.index = std::string(tail);
    return out;
}

std::string groupFileName(const std::string& target, const std::string& token, int index, StagedKind kind)
{
    return "." + target + "." + token + "." + std::to_string(index) + suffixOf(kind);
}

std::string longestGroupFileName(const std::string& target, int count)
{
    const std::string token(TokenLength, 'x');
    std::string longest;
    for (const StagedKind kind : {StagedKind::New, StagedKind::Old, StagedKind::Removed})
        if (std::string name = groupFileName(target, token, count > 0 ? count - 1 : 0, kind);
            name.size() > longest.size())
            longest = std::move(name);
    return longest;
}

std::string longestLoneTempName(const std::string& target)
{
    // ".<target>.<letters><counter>.tmp", as SafeFileWriter names it.
    return "." + target + "." + std::string(LoneSuffixMax, 'x') + ".tmp";
}

std::string groupLockFileName(const std::string& token, bool decided)
{
    return "." + token + std::string(decided ? DecidedSuffix : LockSuffix);
}

std::string tokenOfGroupLock(const std::string& name)
{
    if (name.size() < 1 + TokenLength || name[0] != '.')
        return {};
    const std::string_view suffix = std::string_view(name).substr(1 + TokenLength);
    if (suffix != LockSuffix && suffix != DecidedSuffix)
        return {};
    const std::string token = name.substr(1, TokenLength);
    return allOf(token, std::isalnum) ? token : std::string();
}

std::string randomLetters(int count)
{
    // Seeded again in a process forked from this one, which would else pick
    // the very names its parent and its siblings pick.
    thread_local std::mt19937 gen;
    thread_local pid_t seededIn = 0;
    if (seededIn != ::getpid()) {
        seededIn = ::getpid();
        gen.seed(std::random_device{}());
    }
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string s;
    for (int i = 0; i < count; ++i)
        s += digits[gen() % 36];
    return s;
}

// ---- Files this process holds ----

namespace {

std::mutex& heldMutex()
{
    static std::mutex m;
    return m;
}

std::set<FileId>& heldFiles()
{
    static std::set<FileId> held;
    return held;
}

} // namespace

void holdHere(FileId id)
{
    std::lock_guard lock(heldMutex());
    heldFiles().insert(id);
}

void releaseHere(FileId id)
{
    std::lock_guard lock(heldMutex());
    heldFiles().erase(id);
}

bool heldHere(FileId id)
{
    std::lock_guard lock(heldMutex());
    return heldFiles().count(id) != 0;
}

// ---- A group's lock in one folder ----

int StagingLock::acquire(const std::string& folder)
{
    release();
    dfd_ = openFolder(folder);
    struct stat st;
    if (dfd_ < 0 || ::fstat(dfd_, &st) != 0) {
        const int err = errno;
        release();
        return err;
    }
    folderId_ = fileIdOf(st);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string token = randomLetters(TokenLength);
        const std::string name = groupLockFileName(token);
        if (entryAt(dfd_, groupLockFileName(token, true), st))
            continue; // a group of this token is deciding its commit
        // 0666 before the umask, as any new file.
        const int fd = ::openat(dfd_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            const int err = errno;
            release();
            return err;
        }
        // Every tidier, whoever runs it, must be able to try the lock: a
        // tidier that cannot goes by age and could take an old file waiting
        // for the commit. The file is empty and stays so.
        if (::fstat(fd, &st) == 0)
            ::fchmod(fd, (st.st_mode & 07777) | 0444);
        // A tidier that tried the lock just now, or took the file for a
        // dead save's and removed it: start over under another token.
        const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (taken || ::fstat(fd, &st) != 0 || st.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        token_ = token;
        fd_ = fd;
        id_ = fileIdOf(st);
        holdHere(id_);
        return 0;
    }
    release();
    return EEXIST;
}

int StagingLock::decide()
{
    if (fd_ < 0 || decided_)
        return 0;
    // Both names carry the group's own token: nobody else's file stands at
    // the decided one, and a plain rename works on every folder.
    if (::renameat(dfd_, groupLockFileName(token_).c_str(), dfd_, groupLockFileName(token_, true).c_str()) != 0)
        return errno;
    decided_ = true;
    return 0;
}

void StagingLock::undecide()
{
    if (fd_ >= 0 && decided_
        && ::renameat(dfd_, groupLockFileName(token_, true).c_str(), dfd_, groupLockFileName(token_).c_str()) == 0)
        decided_ = false;
}

void StagingLock::release(bool keepMark)
{
    if (fd_ >= 0) {
        // Removed while still locked: nobody takes it for a dead save's.
        if (!(keepMark && decided_))
            ::unlinkat(dfd_, groupLockFileName(token_, decided_).c_str(), 0);
        releaseHere(id_);
        ::close(fd_);
        fd_ = -1;
    }
    if (dfd_ >= 0)
        ::close(dfd_);
    dfd_ = -1;
    decided_ = false;
    token_.clear();
}

bool groupDecided(int dfd, const std::string& token)
{
    struct stat st;
    return entryAt(dfd, groupLockFileName(token, true), st) && S_ISREG(st.st_mode);
}

GroupState groupState(int dfd, const std::string& token)
{
    // The lock file has its decided name from the decision until the end.
    struct stat st;
    std::string name = groupLockFileName(token);
    if (!entryAt(dfd, name, st) && errno == ENOENT)
        name = groupLockFileName(token, true);
    if (!entryAt(dfd, name, st))
        return errno == ENOENT ? GroupState::Gone : GroupState::Unknown;
    if (!S_ISREG(st.st_mode))
        return GroupState::Unknown;
    if (heldHere(fileIdOf(st)))
        return GroupState::UnderWay;
    const int fd = ::openat(dfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? GroupState::Gone : GroupState::Unknown;
    GroupState state = GroupState::Unknown;
    // Shared: two tidiers trying it at once do not take each other for a
    // save under way.
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0)
        state = GroupState::Gone;
    else if (errno == EWOULDBLOCK)
        state = GroupState::UnderWay;
    ::close(fd);
    return state;
}

// ---- Small file helpers ----

int openFolder(const std::string& folder)
{
    return ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int syncFolder(int dfd)
{
    if (dfd < 0)
        return EBADF;
    if (::fsync(dfd) == 0)
        return 0;
    // Some file systems (shares among them) cannot sync a folder at all:
    // nothing the disk reported, only nothing more to be done.
    return errno == EINVAL || errno == ENOTSUP || errno == EOPNOTSUPP ? 0 : errno;
}

NameHook& folderSyncHook()
{
    static NameHook hook;
    return hook;
}

NameHook& secondNameHook()
{
    static NameHook hook;
    return hook;
}

int syncFolderChecked(const std::string& folder, int dfd)
{
    if (const int injected = folderSyncHook()(folder); injected != 0)
        return injected;
    return syncFolder(dfd);
}

int notPlainError(const struct stat& st)
{
    return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
}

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

bool entryAt(int dfd, const std::string& name, struct stat& st)
{
    return ::fstatat(dfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

int renameNoReplace(int dfd, const std::string& from, const std::string& to)
{
    if (::renameat2(dfd, from.c_str(), dfd, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A link is refused where anything stands at to, as the rename would
    // be: a file that came there meanwhile is never replaced unseen.
    if (::linkat(dfd, from.c_str(), dfd, to.c_str(), 0) != 0)
        return errno;
    secondNameHook()(to);
    ::unlinkat(dfd, from.c_str(), 0);
    return 0;
}

} // namespace velto::staging
