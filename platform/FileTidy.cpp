#include "platform/FileTidy.h"

#include "platform/FileLock.h"
#include "platform/FolderListing.h"
#include "platform/GroupJournal.h"
#include "platform/PathUtil.h"
#include "platform/StagedFiles.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velto {

using namespace staging;

namespace {

NameHook& tidyHook()
{
    static NameHook hook;
    return hook;
}

// A journal whose save still runs (in another process, or another thread)
// is that save's own to finish: finished under it, its steps would be done
// twice, maybe over the files of a save that came after it. Takes the
// group's lock shared, as a reader takes it, and holds it in held until
// the journal is finished and removed: a save that starts meanwhile waits
// for the tidying, and the journal is read only once no save can change
// it. False when a save is, or may be, under way: another holds the lock,
// or this user may not open its file (nothing is held then). True also
// where no lock can be had here (nobody can hold one).
bool lockOutSaves(const std::string& journalName, FileGroupLock& held)
{
    // A lock file this user may not open says nothing of whether a save
    // holds it: the journal is left to a user who can tell.
    if (const std::string lock = groupLockName(journalName); !lock.empty()) {
        const auto r = held.acquire(lock, LockKind::Shared, std::chrono::milliseconds(0));
        if (r == FileGroupLock::Result::Busy || r == FileGroupLock::Result::Denied)
            return false;
    }
    return true;
}

// Removes the temporary file name (st: as found) of a lone writer when no
// save holds it any more. One that a writer of this program holds is not
// even opened. A lock that can be taken says that its writer is gone; one
// that cannot says a save is under way, here or in another program. Where
// the file system takes no locks, or the file cannot be opened to try,
// only its age tells.
void removeAbandoned(int dfd, const std::string& name, const struct stat& st, int olderThanSeconds)
{
    if (heldHere(fileIdOf(st)))
        return;
    bool known = false, abandoned = false;
    const int fd = ::openat(dfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat opened;
    if (fd >= 0 && ::fstat(fd, &opened) == 0 && fileIdOf(opened) == fileIdOf(st)) {
        abandoned = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        known = abandoned || errno == EWOULDBLOCK;
    }
    if (!known)
        abandoned = std::time(nullptr) - st.st_mtime >= olderThanSeconds;
    // Only the file looked at: its writer may have renamed it meanwhile.
    struct stat now;
    if (abandoned && entryAt(dfd, name, now) && fileIdOf(now) == fileIdOf(st))
        ::unlinkat(dfd, name.c_str(), 0);
    if (fd >= 0)
        ::close(fd);
}

// Tidies a file that a group left (st: as found) once its group is gone.
// An old version of a commit that was decided is removed, whatever stands
// at its target now: the target may have been removed or renamed since, on
// purpose. Only where the commit was not decided is an old version whose
// target is missing (a save killed between moving the old file aside and
// renaming the new one in, where the file system makes no links) given
// back to it, never removed.
void tidyGroupFile(int dfd, const std::string& name, const StagedName& n, const struct stat& st, bool decided)
{
    struct stat now;
    if (!entryAt(dfd, name, now) || fileIdOf(now) != fileIdOf(st))
        return;
    if (!decided && n.kind == StagedKind::Old && !entryAt(dfd, n.target, now) && errno == ENOENT) {
        renameNoReplace(dfd, name, n.target);
        return;
    }
    ::unlinkat(dfd, name.c_str(), 0);
}

// Removes a group's lock file that nobody holds any more. A decided
// group's lock stays while files of the group are left (one could not be
// removed): it tells the next tidier that they are older versions.
void removeAbandonedLock(int dfd, const std::string& name, const std::set<std::string>& tokensLeft)
{
    struct stat st, opened;
    if (!entryAt(dfd, name, st) || !S_ISREG(st.st_mode) || heldHere(fileIdOf(st)))
        return;
    if (const std::string token = tokenOfGroupLock(name);
        name == groupLockFileName(token, true) && tokensLeft.count(token) != 0)
        return;
    const int fd = ::openat(dfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    if (::fstat(fd, &opened) == 0 && fileIdOf(opened) == fileIdOf(st) && opened.st_size == 0
        && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && entryAt(dfd, name, st) && fileIdOf(st) == fileIdOf(opened))
        ::unlinkat(dfd, name.c_str(), 0);
    ::close(fd);
}

struct FolderEntries {
    std::vector<std::string> journals, locks;
    std::vector<std::pair<std::string, StagedName>> staged;
    std::set<std::string> otherTokens; // of the groups' files not listed
    // Where set, the lock files are those of the group's own tokens, found
    // here once the group's journals have been read (ownLocks()).
    const FolderListing* listing = nullptr;
};

// What the safe writers left in the folder: every such file, or (base not
// empty) those of the file group base only, and the lock files of any
// group. Their names are those read from the folder now; or, from
// listing, the group's own names alone (FolderListing::groupNames: all of
// them begin with "."), the lock files then only those of the group's own
// tokens, so that a group of a folder read once for many looks at its own
// names only.
FolderEntries listEntries(const std::string& dir, int dfd, const std::string& base, const FolderListing* listing)
{
    FolderEntries out;
    struct stat st;
    auto take = [&](const std::string& name) {
        if (!journalBase(name).empty()) {
            if ((base.empty() || isJournalOf(name, base)) && entryAt(dfd, name, st) && S_ISREG(st.st_mode))
                out.journals.push_back(name);
        } else if (!tokenOfGroupLock(name).empty()) {
            out.locks.push_back(name);
        } else if (StagedName n = parseStagedName(name); n.kind != StagedKind::None) {
            // The group's journal is written by a lone writer: a save killed
            // while it put the journal in place leaves its temporary file.
            if (base.empty() || isGroupFileName(n.target, base)
                || (n.kind == StagedKind::LoneTemp && isJournalOf(n.target, base)))
                out.staged.emplace_back(name, std::move(n));
            else if (!n.token.empty())
                out.otherTokens.insert(n.token);
        }
    };
    if (listing) {
        for (const std::string& name : listing->groupNames(base))
            take(name);
        out.listing = listing;
        return out;
    }
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return out;
    while (const dirent* e = ::readdir(d))
        take(e->d_name);
    ::closedir(d);
    return out;
}

// takeBackOrReplayJournal() in the folder dfd of journalName; j receives the
// journal as read (empty when it is not one), also when it is not
// finished. unreadable, when given, is set when the journal stands but
// could not be read (this user may not, a later version of the program
// wrote it, or its first line names no version this one can read): what it
// names cannot be told.
bool takeBackOrReplayAt(int dfd, const std::string& journalName, Journal& j, bool* unreadable = nullptr)
{
    const std::string name = fileNamePart(journalName);
    struct stat st;
    if (!entryAt(dfd, name, st))
        return errno == ENOENT;
    FileGroupLock held;
    // A journal a save still holds is read all the same, so that the
    // tidying keeps what it names.
    const bool underWay = !lockOutSaves(journalName, held);
    // A journal that is not the group's own, or that names anything unsafe,
    // is left as it is, and so is everything it names.
    if (!readJournal(dfd, name, j)) {
        const int err = errno;
        const bool gone = !entryAt(dfd, name, st) && errno == ENOENT; // finished meanwhile
        if (unreadable)
            *unreadable = !gone && err != EINVAL;
        return !underWay && gone;
    }
    if (underWay)
        return false;
    const std::string token = journalToken(j);
    if (!token.empty() && groupState(dfd, token) == GroupState::UnderWay)
        return false;
    tidyHook()(journalName);
    bool done = isOwnJournal(name, j) && journalIsSafe(dfd, j)
        && (j.version == 1 ? replayOldJournal(dfd, j) : takeBackJournal(dfd, j));
    // The journal goes only once what it did is on the disk: should the
    // disk report an error, it stays and is finished again next time.
    if (done && syncFolder(dfd) == 0) {
        done = ::unlinkat(dfd, name.c_str(), 0) == 0 || errno == ENOENT;
        syncFolder(dfd);
        return done;
    }
    return false;
}

} // namespace

void setFileTidyHook(std::function<int(const std::string& journalName)> hook)
{
    tidyHook().set(std::move(hook));
}

bool takeBackOrReplayJournal(const std::string& journalName)
{
    const int dfd = openFolder(folderPart(journalName));
    if (dfd < 0)
        return errno == ENOENT;
    Journal j;
    const bool done = takeBackOrReplayAt(dfd, journalName, j);
    ::close(dfd);
    return done;
}

namespace {

// The lock files of a group found in listing: those of the tokens its
// files (staged) and its journals (journalTokens) carry. A token that a
// file of another group carries too goes into tokensLeft: a decided lock
// of it stays while that file does.
std::vector<std::string> ownLocks(const FolderListing& listing,
                                  const std::vector<std::pair<std::string, StagedName>>& staged,
                                  std::set<std::string> tokens, std::set<std::string>& tokensLeft)
{
    std::set<std::string> ownNames;
    for (const auto& [name, n] : staged) {
        ownNames.insert(name);
        if (!n.token.empty())
            tokens.insert(n.token);
    }
    std::vector<std::string> locks;
    for (const std::string& token : tokens)
        for (const std::string& name : listing.tokenNames(token)) {
            if (!tokenOfGroupLock(name).empty())
                locks.push_back(name);
            else if (!ownNames.count(name))
                tokensLeft.insert(token);
        }
    return locks;
}

// tidyFolder() of what listEntries() found in the folder dir (dfd); the
// journals it could not finish.
std::vector<std::string> tidyEntries(const std::string& dir, int dfd, const FolderEntries& found,
                                     int olderThanSeconds)
{
    // Files that a journal still needs are kept, even when it cannot be
    // finished now.
    std::set<std::string> needed;
    std::vector<std::string> left;
    // The groups whose journal this user may not read, that a later
    // version of the program wrote, or whose first line names no version
    // this one can read: any hidden file of theirs may be one the journal
    // needs (an older file set aside, the only copy of it), so none of them
    // is touched.
    std::vector<std::string> unread;
    std::set<std::string> journalTokens;
    for (const std::string& name : found.journals) {
        Journal j;
        bool unreadable = false;
        const bool finished = takeBackOrReplayAt(dfd, dir + name, j, &unreadable);
        if (const std::string token = journalToken(j); !token.empty())
            journalTokens.insert(token);
        if (!finished) {
            left.push_back(name);
            for (const std::string& n : journalNames(j))
                needed.insert(n);
            if (unreadable)
                unread.push_back(journalBase(name));
        }
    }
    auto ofUnreadJournal = [&](const StagedName& n) {
        return std::any_of(unread.begin(), unread.end(),
                           [&](const std::string& base) { return isGroupFileName(n.target, base); });
    };
    // The tokens of those groups' files: their lock files stay too.
    std::set<std::string> unreadTokens;
    std::map<std::string, GroupState> groups;
    struct stat st;
    for (const auto& [name, n] : found.staged) {
        if (ofUnreadJournal(n) && !n.token.empty())
            unreadTokens.insert(n.token);
        if (needed.count(name) || ofUnreadJournal(n) || !entryAt(dfd, name, st) || !S_ISREG(st.st_mode))
            continue;
        if (n.kind == StagedKind::LoneTemp) {
            removeAbandoned(dfd, name, st, olderThanSeconds);
            continue;
        }
        auto g = groups.find(n.token);
        if (g == groups.end())
            g = groups.emplace(n.token, groupState(dfd, n.token)).first;
        // A file moved aside keeps its time of change: the later of the two
        // is when the group last touched it.
        const bool abandoned = g->second == GroupState::Gone
            || (g->second == GroupState::Unknown
                && std::time(nullptr) - std::max(st.st_mtime, st.st_ctime) >= olderThanSeconds);
        if (abandoned)
            tidyGroupFile(dfd, name, n, st, groupDecided(dfd, n.token));
    }
    std::set<std::string> tokensLeft = found.otherTokens;
    for (const auto& [name, n] : found.staged)
        if (!n.token.empty() && entryAt(dfd, name, st))
            tokensLeft.insert(n.token);
    const std::vector<std::string> locks =
        found.listing ? ownLocks(*found.listing, found.staged, journalTokens, tokensLeft) : found.locks;
    // A lock file that a file of another group carries is that group's to
    // remove, once its own files are tidied.
    for (const std::string& name : locks)
        if (const std::string token = tokenOfGroupLock(name);
            !unreadTokens.count(token) && !found.otherTokens.count(token))
            removeAbandonedLock(dfd, name, tokensLeft);
    return left;
}

// Tidies the folder's files of the group base (empty: every file), as
// listing names them where given; the journals it could not finish.
std::vector<std::string> tidy(const std::string& folder, const std::string& base, int olderThanSeconds,
                              const FolderListing* listing = nullptr)
{
    const std::string dir = folder.empty() ? std::string("./") : withTrailingSlash(folder);
    const int dfd = openFolder(dir);
    if (dfd < 0)
        return {};
    // Only plain files are looked at: a link, a folder or a pipe named like
    // a journal or a temporary file is neither followed, opened nor removed.
    std::vector<std::string> left = tidyEntries(dir, dfd, listEntries(dir, dfd, base, listing), olderThanSeconds);
    ::close(dfd);
    return left;
}

} // namespace

void tidyFolder(const std::string& folder, int olderThanSeconds)
{
    tidy(folder, {}, olderThanSeconds);
}

std::vector<std::string> tidyFileGroup(const std::string& folder, const std::string& base, int olderThanSeconds)
{
    if (base.empty())
        return {};
    return tidy(folder, base, olderThanSeconds);
}

std::vector<std::string> tidyFileGroup(const FolderListing& listing, const std::string& base, int olderThanSeconds)
{
    if (base.empty())
        return {};
    return tidy(listing.folder(), base, olderThanSeconds, &listing);
}

} // namespace velto
