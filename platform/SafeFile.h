// The one way data files are rewritten: the new contents go to a temporary
// file in the same folder, are synced to disk and then renamed over the old
// file. A failed write leaves the old file as it was; the file is never
// deleted first and written second. New files that must not replace another
// (a new material file) are created exclusively. Several files replaced
// together are a SafeFileGroup (FileGroup.h); the tidying of what killed
// saves left is in FileTidy.h.
//
// The writer holds an advisory lock (flock) on its temporary file from its
// creation until the file is renamed or discarded: a temporary file that
// nobody holds was left by a save that was killed, and tidyFolder() may
// remove it; one that is held belongs to a save still under way, in this
// program or another.
#pragma once

#include "platform/ContentStamp.h"

#include <sys/types.h>

#include <cerrno>
#include <compare>
#include <functional>
#include <string>
#include <string_view>

namespace velto {

// A file itself, whatever name or spelling leads to it: its device and
// inode.
struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    auto operator<=>(const FileId&) const = default;
};

class SafeFileWriter {
public:
    enum class Mode {
        Replace,      // create or replace the file; a link is written through
                      // to the plain file it leads to, and a name that leads
                      // to anything else (a folder, a pipe, a device) is
                      // refused: nothing is created, nothing replaced
        CreateNew,    // create the file; fail when it exists already (on
                      // a folder that takes two spellings for one file,
                      // in either spelling)
        ReplaceEntry, // create or replace what stands at the name: a link
                      // there is replaced, never followed
    };

    explicit SafeFileWriter(std::string fileName, Mode mode = Mode::Replace);
    ~SafeFileWriter(); // discards an uncommitted temporary file
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Creates the temporary file. False when the folder is missing or not
    // writable, (CreateNew) when the file exists, or (Replace) when the name
    // leads to a folder (EISDIR) or to a pipe, device or socket (EINVAL).
    // EMFILE: the process may open no more files.
    bool open();
    // The same for a file group: the temporary file is tempName, a name in
    // the folder of fileName() that the group chose and guards with a lock
    // of its own, so that this file is not locked.
    bool openAs(const std::string& tempName);
    // Lets every user read the temporary file, whatever the umask took
    // away (a file that names only what others may see anyway). False on
    // failure, with error() set.
    bool readableByEveryone();
    bool write(std::string_view bytes);
    // Syncs the data and puts the file in place. False leaves the old file
    // (or no file) and removes the temporary one; but when the disk reports
    // an error (EIO) as the folder is synced after the rename, the new file
    // stands and the disk may not keep it through a power loss. What was renamed in is
    // checked to be the file written: when someone swapped the temporary
    // file meanwhile the commit fails (ELOOP), and a link renamed in is
    // removed again, so that no later write follows it; when another save
    // of the file put its own file in place right after this one, the
    // commit fails with SavedMeanwhileError (the file is that save's, whole).
    bool commit();
    void discard();
    // Syncs the temporary file and closes it without putting it in place:
    // a file group renames it later. It stays until discard() or release().
    bool stage();
    const std::string& tempName() const { return tempName_; }
    // The temporary file as created, to know it again.
    FileId tempFile() const { return temp_; }
    // What was written to it: known again wherever the file goes, also on
    // a folder that numbers each name of a file apart.
    ContentStamp written() const { return written_.stamp(); }
    // Forgets the temporary file without removing it (it has been renamed,
    // or a file group has taken it over) and closes it.
    void release();

    // The operating-system error number of the first failure (0 if none).
    int error() const { return error_; }
    const std::string& fileName() const { return fileName_; }

private:
    bool fail(int err);
    bool syncTemp();
    // The checks before a temporary file is made; false (failed) when the
    // file is not to be written.
    bool mayOpen();
    // Takes fd, just created at name, as the temporary file.
    void takeTemp(int fd, const std::string& name);
    // Closes the temporary file, which ends its lock.
    void closeTemp();
    // 0 when the file written stands at the name; SavedMeanwhileError when
    // another plain file stands there; ELOOP otherwise (a link or pipe
    // renamed in is removed again).
    int renamedInError() const;
    // Replace: EISDIR or EINVAL when the name leads to a folder, or to a
    // pipe, device or socket; 0 when a plain file or nothing stands there.
    int leadsElsewhere() const;

    std::string fileName_; // the file to create or replace (links resolved)
    std::string folder_;   // the folder of the name as given, tidied before the first write
    std::string tempName_;
    FileId temp_;          // the temporary file as created, to know it again
    ContentSummer written_; // every byte written to it
    Mode mode_;
    int fd_ = -1;
    bool locked_ = false;  // the temporary file holds its own lock
    int error_ = 0;
};

// The error of a save that another save of the same file overtook: both
// put a whole file in place, one right after the other, and the file holds
// the other save's contents, not this one's. A value of its own that no
// operating-system error number takes (they are all positive), so that a
// refused rename (EBUSY onto a mount point) is never taken for it; it is
// never handed to strerror.
inline constexpr int SavedMeanwhileError = -10001;

// Whether Err, as the safe writer gives it, says that another save of the
// file replaced this one's at the same time.
bool isSavedMeanwhileError(int Err);

// The longest name the writer gives the temporary file of target (a file
// name without its folder) beside it: a folder that takes this name takes
// every name the writer makes for target.
std::string longestTempName(const std::string& target);

// Writes the whole file through SafeFileWriter. errorNumber (optional)
// receives the operating-system error number on failure.
bool writeFileAtomic(const std::string& fileName, std::string_view bytes, int* errorNumber = nullptr);

// Creates a new file with the given contents; fails (EEXIST) when a file of
// that name exists already, and never leaves a partly written file.
bool createFileExclusive(const std::string& fileName, std::string_view bytes, int* errorNumber = nullptr);

// The file exists and has no write permission bit set: the user protected
// it. Root may write such a file, so the mode is asked, not access().
bool isWriteProtected(const std::string& fileName);

// The largest file that a reader of the program takes in: far above the
// largest file of a real order (the save and the import write none beyond
// it), a material file, or the settings, lists and layouts. A file beyond
// this bound is damaged or not one of ours: it is refused (EFBIG) before
// it is read, never read into memory. Within it, a file of many short rows
// is bounded by its number of rows (MaxOrderRows, common/Records.h), as
// every row held costs far more memory than its line. What real files
// weigh and what the readers cost: README, bench/reader.
inline constexpr long long MaxReadFileBytes = 64LL << 20;

// Reads a whole file (a link to one is followed). Only a regular file is
// read: a folder (EISDIR) or a pipe or device (EINVAL) standing at the name
// fails at once, without waiting for a writer, and a file larger than
// maxBytes fails (EFBIG) before anything is read. errorNumber (optional)
// receives the operating-system error number on failure (ENOENT: nothing
// there); bytes is then empty.
bool readFileBytes(const std::string& fileName, std::string& bytes, int* errorNumber = nullptr,
                   long long maxBytes = MaxReadFileBytes);

// A descriptor for reading a regular file (a link to one is followed), or
// -1 with errno set: EISDIR for a folder, EINVAL for a pipe, device or
// socket, EFBIG for a file larger than maxBytes. What stands at the name is
// looked at before it is opened: a device is never opened, and a pipe is
// never waited for, as a plain open of a pipe standing where a file belongs
// would, holding the program for good. Every reader of the program opens
// its files here. The caller closes the descriptor.
int openFileForReading(const std::string& fileName, long long maxBytes = MaxReadFileBytes);

// The same for reading and writing (a window that keeps its file open).
int openFileForUpdate(const std::string& fileName, long long maxBytes = MaxReadFileBytes);

// Reads from the open file fd at the offset at until size bytes are read
// or the file ends; the number read, -1 on a read error (errno kept).
ssize_t readAt(int fd, char* buf, std::size_t size, off_t at);

// Whether Err, as a reader or the safe writer gives it, says that no plain
// file stands at the name (a folder, a pipe or a device, or a link to one).
bool isNotAPlainFileError(int Err);

// Test hook: called with the target's name before every write of new
// contents; a non-zero return is taken as that operating-system error (a
// full disk is ENOSPC). An empty function removes the hook.
void setSafeFileWriteHook(std::function<int(const std::string& fileName)> hook);

// A test hook of the safe writers (Set sets or removes it) set for as long
// as the guard lives, removed however its scope ends.
template <void (*Set)(std::function<int(const std::string&)>)>
class ScopedFileHook {
public:
    explicit ScopedFileHook(std::function<int(const std::string&)> hook) { Set(std::move(hook)); }
    ~ScopedFileHook() { Set({}); }
    ScopedFileHook(const ScopedFileHook&) = delete;
    ScopedFileHook& operator=(const ScopedFileHook&) = delete;
};

using SafeFileWriteHook = ScopedFileHook<setSafeFileWriteHook>;

} // namespace velto
