// What the safe writers (SafeFile, FileGroup, FileTidy) and the reader of an
// interrupted save (InterruptedSave) share and no other unit needs: the names of the files a save leaves beside its targets, the
// files this process holds, and the lock that keeps a group's files from
// any tidier while its save is under way.
//
// A lone writer (SafeFileWriter::open) writes ".<target>.<suffix>.tmp", the
// suffix being 9 to 11 letters and digits, and holds that file flock-locked
// itself until it is renamed or removed.
//
// A file group holds one lock per folder it writes in instead, whatever the
// number of its files: ".<token>.saving", token being 8 letters and digits
// of its own. Every file it leaves in that folder carries the token:
//   ".<target>.<token>.<n>.tmp"  the new contents of target, staged
//   ".<target>.<token>.<n>.old"  the previous target, kept until the commit
//                                is decided (then removed or given back)
//   ".<target>.<token>.<n>.del"  a file the commit removes, kept likewise
// A tidier leaves them alone while the lock is held; once nobody holds it
// (the save was killed) they are tidied away. Once every file of the group
// is in place and synced, the lock file is renamed to ".<token>.saved"
// (decide), just before a journal, where there is one, is removed: the
// journal decides the files it names, the mark the files no journal covers
// (platform/README.md). An old file of a group so marked is an older
// version and is removed, never given back, whatever stands at its target
// now (another tool may have removed or renamed that file since). Only an
// old file of a group not so marked is given back, where its target is
// missing. The lock file is created before the first of the group's files
// and removed after the last, so that a file of the form without its lock
// file is one a killed save left.
#pragma once

#include "platform/SafeFile.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <mutex>
#include <string>

namespace velto::staging {

// A test hook of the safe writers: called with a file's name, it gives an
// error number to fail with (0: none). Set and called from any thread.
class NameHook {
public:
    void set(std::function<int(const std::string&)> hook)
    {
        std::lock_guard lock(mutex_);
        hook_ = std::move(hook);
    }
    int operator()(const std::string& fileName)
    {
        std::lock_guard lock(mutex_);
        return hook_ ? hook_(fileName) : 0;
    }

private:
    std::mutex mutex_;
    std::function<int(const std::string&)> hook_;
};

enum class StagedKind {
    None,     // not a name of the safe writers
    LoneTemp, // a lone writer's temporary file
    New,      // a group's staged file
    Old,      // a group's previous version of its target
    Removed,  // a file a group removes
};

struct StagedName {
    StagedKind kind = StagedKind::None;
    std::string target; // the name the file belongs to
    std::string token;  // a group's token; empty for a lone writer's file
    std::string index;  // a group's number of the file
};

// What name (a file name in a folder) is among the forms above.
StagedName parseStagedName(const std::string& name);

// The name of a group's file of the given kind (New, Old or Removed).
std::string groupFileName(const std::string& target, const std::string& token, int index, StagedKind kind);
// The longest name a group of count files gives target's files: of any
// kind, with any token.
std::string longestGroupFileName(const std::string& target, int count);
// The suffix of a lone writer's temporary name: LoneTempLetters random
// letters, then a counter below LoneTempCounterEnd.
inline constexpr int LoneTempLetters = 8;
inline constexpr unsigned LoneTempCounterEnd = 1000;
// The longest name a lone writer's temporary file of target takes.
std::string longestLoneTempName(const std::string& target);

// ".<token>.saving", or ".<token>.saved" once the group's commit is
// decided; and the token of either name (empty for other names).
std::string groupLockFileName(const std::string& token, bool decided = false);
std::string tokenOfGroupLock(const std::string& name);

// Random letters and digits, for names nobody else picks.
std::string randomLetters(int count);

// ---- Files this process holds ----
// The temporary files and group locks that this process holds, by device
// and inode. A tidier of this process leaves them alone without opening
// them: where a file system stands in process-wide record locks for flock
// (NFS), its own lock would be granted, and closing it would end the
// holder's.
void holdHere(FileId id);
void releaseHere(FileId id);
bool heldHere(FileId id);

inline FileId fileIdOf(const struct stat& st)
{
    return {st.st_dev, st.st_ino};
}

// ---- A group's lock in one folder ----
class StagingLock {
public:
    StagingLock() = default;
    ~StagingLock() { release(); }
    StagingLock(const StagingLock&) = delete;
    StagingLock& operator=(const StagingLock&) = delete;

    // Opens folder and creates and locks a lock file of a new token there.
    // 0, or the error number (EMFILE when the process may open no more
    // files). Where the file system takes no locks, the file stands
    // without one: tidiers then go by the age of the files.
    int acquire(const std::string& folder);
    // Marks the group's commit decided for the files no journal covers
    // (platform/README.md): the lock file takes its decided name. 0 or the
    // error number.
    int decide();
    // Takes the mark back (the commit is not decided after all).
    void undecide();
    // Removes the lock file and gives the lock up. keepMark: a decided
    // group's lock file stays (files of the group are left, which the next
    // tidier removes as older versions; it removes the lock file then).
    void release(bool keepMark = false);

    const std::string& token() const { return token_; }
    int folderFd() const { return dfd_; }
    FileId folderId() const { return folderId_; }

private:
    std::string token_;
    int dfd_ = -1;
    int fd_ = -1;
    FileId id_{};
    FileId folderId_{};
    bool decided_ = false;
};

// Whether the group of token still holds its lock in the folder dfd.
enum class GroupState {
    UnderWay, // its lock is held, in this process or another
    Gone,     // no lock file, or nobody holds it: the save was killed
    Unknown,  // the lock cannot be tried (no locks here, no permission)
};
GroupState groupState(int dfd, const std::string& token);
// Whether the group of token marked its commit decided in the folder dfd.
bool groupDecided(int dfd, const std::string& token);

// ---- Small file helpers ----
// The folder (empty: the current one), for *at() calls; -1 on failure.
int openFolder(const std::string& folder);
// Syncs a folder so that the renames in it survive a power loss. 0 (also
// where the file system cannot sync a folder) or the error number (EIO:
// the disk reported an error).
int syncFolder(int dfd);
// The same for a save's own renames (folder: its name, for the test hook
// setSafeFileSyncHook, FileGroup.h).
int syncFolderChecked(const std::string& folder, int dfd);
// The test hooks of the safe writers' folder syncs and of the second names
// that renameNoReplace() makes (FileGroup.h).
NameHook& folderSyncHook();
NameHook& secondNameHook();
// The error of a name that leads to something other than a plain file.
int notPlainError(const struct stat& st);
// Opens a name of the folder dfd for reading without following a link and
// without waiting for a writer (a pipe would block the save for good), and
// only when it is a plain file; -1 otherwise (errno ENOENT when nothing
// stands there). st receives what was opened.
int openPlainFile(int dfd, const std::string& name, struct stat& st);
// Appends what is left of the open file to out and closes it; false on a
// read error (errno kept) or when the file holds more than limit bytes.
bool readToEnd(int fd, std::string& out, std::size_t limit);
// What stands at name in dfd (not following a link); false when nothing.
bool entryAt(int dfd, const std::string& name, struct stat& st);
// Renames from to to in the folder dfd (AT_FDCWD: paths) unless something
// stands at to (EEXIST), never replacing a file that came there meanwhile.
// Where the file system cannot rename so (some shares and FUSE folders), a
// second name is made (link, as exclusive as the rename) and the first one
// removed; where it makes no links either (a FAT stick), nothing is done
// and the link's error is returned. 0 or the error number. Between the two
// names, or where the first cannot be removed, from and to are one file:
// whoever takes such a step back removes both names (takeBack,
// GroupJournal.h).
int renameNoReplace(int dfd, const std::string& from, const std::string& to);

} // namespace velto::staging
