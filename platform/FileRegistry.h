// Files that windows keep open (an open order's .S01, an open material
// file), kept apart from other writers the way exclusive share modes would: a window
// registers the file it holds, and whoever wants to write, book into, rename
// or delete a file asks first. Other instances of the program are kept out
// by an advisory lock (flock) held while the file is registered; programs
// that take no locks are not stopped.
//
// A file is known by itself (its device and inode) wherever it exists, not
// by the spelling of its path: on a folder that ignores letter case, or
// through a hard link, another spelling of a held file is that file, held
// as before. A path where no file is is known by its cleaned absolute form.
#pragma once

#include "platform/SafeFile.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velto {

enum class FileShare {
    DenyWrite, // the holder reads and writes; others may read, not write
    Exclusive, // shared with nobody
    ReadOnly,  // the holder only reads and shares the file with everyone
};

class FileRegistry {
public:
    // The program's one registry.
    static FileRegistry& instance();

    FileRegistry() = default;
    ~FileRegistry();
    FileRegistry(const FileRegistry&) = delete;
    FileRegistry& operator=(const FileRegistry&) = delete;

    // Registers path as held open by owner (usually the window). False when
    // the share modes clash with another holder in this program, or when
    // another process holds the file's lock. Registering the same file for
    // the same owner again, under any spelling, changes its share mode and
    // locks the file anew, and the file is known by that spelling from then
    // on: a holder that replaced its file (SafeFileWriter) acquires it again
    // so that the lock is on the new file.
    bool acquire(const std::string& path, const void* owner, FileShare share);
    void release(const std::string& path, const void* owner);
    void releaseAll(const void* owner);

    // The file is held by any window of this program or locked by another
    // process (ask before deleting or renaming it).
    bool isOpen(const std::string& path) const;
    // Writing is allowed for `owner` (nullptr: for nobody in particular):
    // no other holder denies writing and no other process holds the lock.
    bool mayWrite(const std::string& path, const void* owner = nullptr) const;
    // The paths held by owner, in the order registered, each as it was last
    // registered.
    std::vector<std::string> filesOf(const void* owner) const;

    // The absolute path with links resolved when the file exists, else the
    // cleaned absolute path.
    static std::string canonical(const std::string& path);

private:
    // A file as asked for: its path (canonical) and, where it exists, the
    // file itself.
    struct Asked {
        std::string path;
        std::optional<FileId> file;
    };
    struct Entry {
        std::string path; // canonical, as last registered
        const void* owner;
        FileShare share;
        int fd;           // holds the advisory lock, -1 for ReadOnly
        FileId locked;    // the file fd locks (it may have been replaced at
                          // the path since)
    };
    static Asked identify(const std::string& path);
    // The entry's lock is on the file itself, not on one it replaced.
    static bool locks(const Entry& e, const Asked& asked);
    // The entry holds the file: the file now at the entry's path, or the
    // one it locks, is that file; where either is missing, the paths match.
    static bool holds(const Entry& e, const Asked& asked);
    bool lockedByOtherProcess(const Asked& asked) const;
    static bool clashes(FileShare held, FileShare wanted);

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

} // namespace velto
