// Files that windows keep open (an open order's .S01, an open material
// file), kept apart from other writers the way exclusive share modes would: a window
// registers the file it holds, and whoever wants to write, book into, rename
// or delete a file asks first. Other instances of the program are kept out
// by an advisory lock (flock) held while the file is registered; programs
// that take no locks are not stopped.
#pragma once

#include <mutex>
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
    // another process holds the file's lock. Registering the same path for
    // the same owner again changes its share mode and locks the file anew:
    // a holder that replaced its file (SafeFileWriter) acquires it again so
    // that the lock is on the new file.
    bool acquire(const std::string& path, const void* owner, FileShare share);
    void release(const std::string& path, const void* owner);
    void releaseAll(const void* owner);

    // The file is held by any window of this program or locked by another
    // process (ask before deleting or renaming it).
    bool isOpen(const std::string& path) const;
    // Writing is allowed for `owner` (nullptr: for nobody in particular):
    // no other holder denies writing and no other process holds the lock.
    bool mayWrite(const std::string& path, const void* owner = nullptr) const;
    // The paths held by owner, in the order registered.
    std::vector<std::string> filesOf(const void* owner) const;

    // The key under which a path is registered: the absolute path with links
    // resolved when the file exists, else the cleaned absolute path.
    static std::string canonical(const std::string& path);

private:
    struct Entry {
        std::string path;
        const void* owner;
        FileShare share;
        int fd; // holds the advisory lock, -1 for ReadOnly
    };
    bool lockedByOtherProcess(const std::string& canon) const;
    static bool clashes(FileShare held, FileShare wanted);

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

} // namespace velto
