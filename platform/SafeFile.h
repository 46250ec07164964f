// The one way data files are rewritten: the new contents go to a temporary
// file in the same folder, are synced to disk and then renamed over the old
// file. A failed write leaves the old file as it was; the file is never
// deleted first and written second. New files that must not replace another
// (a new material file) are created exclusively.
//
// The writer holds an advisory lock (flock) on its temporary file from its
// creation until the file is renamed or discarded: a temporary file that
// nobody holds was left by a save that was killed, and tidyFolder() may
// remove it; one that is held belongs to a save still under way, in this
// program or another.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velto {

class SafeFileWriter {
public:
    enum class Mode {
        Replace,      // create or replace the file; a link is written through
                      // to the plain file it leads to, and a name that leads
                      // to anything else (a folder, a pipe, a device) is
                      // refused: nothing is created, nothing replaced
        CreateNew,    // create the file; fail when it exists already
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
    // Staged files stay open until committed: when the process may open no
    // more files, its allowance (the soft limit) is raised toward the hard
    // limit.
    bool open();
    bool write(std::string_view bytes);
    // Syncs the data and puts the file in place. False leaves the old file
    // (or no file) and removes the temporary one. What was renamed in is
    // checked to be the file written: when someone swapped the temporary
    // file meanwhile the commit fails (ELOOP), and a link renamed in is
    // removed again, so that no later write follows it; when another save
    // of the file put its own file in place right after this one, the
    // commit fails with SavedMeanwhileError (the file is that save's, whole).
    bool commit();
    void discard();
    // Syncs the temporary file without putting it in place; the file group
    // renames it later (or discard() removes it). The file stays open, and
    // locked, until then.
    bool stage();
    const std::string& tempName() const { return tempName_; }
    // Forgets the temporary file without removing it (it has been renamed)
    // and closes it.
    void release();
    // After the temporary file was renamed to fileName(): true when the
    // file written stands there. A link or pipe renamed in instead is
    // removed again (a link is removed, not what it names).
    bool checkRenamedIn() const;

    // The operating-system error number of the first failure (0 if none).
    int error() const { return error_; }
    const std::string& fileName() const { return fileName_; }

private:
    friend class SafeFileSet;
    bool fail(int err);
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
    dev_t tempDev_ = 0;    // the temporary file as created, to know it again
    ino_t tempIno_ = 0;
    Mode mode_;
    int fd_ = -1;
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

// Writes the whole file through SafeFileWriter. errorNumber (optional)
// receives the operating-system error number on failure.
bool writeFileAtomic(const std::string& fileName, std::string_view bytes, int* errorNumber = nullptr);

// Creates a new file with the given contents; fails (EEXIST) when a file of
// that name exists already, and never leaves a partly written file.
bool createFileExclusive(const std::string& fileName, std::string_view bytes, int* errorNumber = nullptr);

// The file exists and has no write permission bit set: the user protected
// it. Root may write such a file, so the mode is asked, not access().
bool isWriteProtected(const std::string& fileName);

// The largest file that a reader of the program takes in. The largest file
// of a real order is far smaller: a run takes at most 20,000 parts of one
// material, and 20,000 rows of an order file with every text filled to its
// capacity make less than 30 MB (a real row takes 100 to 300 bytes, so a
// real order of that size about 5 MB); a material file holds at most 1,261
// lines, well under 1 MB; settings, lists and layouts are a few kilobytes.
// A file beyond this bound is damaged or not one of ours: it is refused
// (EFBIG) before it is read, never read into memory. Within it, a file of
// many short rows is bounded by its number of rows (MaxOrderRows,
// common/Records.h), as each row held costs some 2 KB.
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

// Whether Err, as a reader or the safe writer gives it, says that no plain
// file stands at the name (a folder, a pipe or a device, or a link to one).
bool isNotAPlainFileError(int Err);

// Several files of one folder replaced together, so that a reader never
// sees some of them new and others old. Every new file is first written in
// full beside its target; only when all of them are on disk is a journal
// written (atomically) that lists the renames and removals, then the renames
// and removals are done and the journal removed. A save killed before the
// journal exists leaves every old file; one killed after it is completed by
// finishFileGroup() when the files are next read or written. A file reached
// through a link into another folder is replaced with the group but is not
// in the journal, which names only files of its own folder.
//
// The journal is ".<base>.journal" and names only "<base>.<extension>"
// files of its folder (and their temporary files). It is a plain file of
// that folder: it is never written, read or waited for through a link, a
// folder or a pipe standing at its name; while such a thing stands there no
// group of that name is committed.
class SafeFileGroup {
public:
    // journalName: a hidden file in the folder of the group's files.
    explicit SafeFileGroup(std::string journalName);
    ~SafeFileGroup(); // discards the staged files unless committed
    SafeFileGroup(const SafeFileGroup&) = delete;
    SafeFileGroup& operator=(const SafeFileGroup&) = delete;

    // Writes the new contents of fileName beside it. False (nothing of the
    // group will be replaced) when it could not be written in full.
    bool add(const std::string& fileName, std::string_view bytes);
    // fileName is removed when the group is committed.
    void remove(const std::string& fileName);
    // Puts every staged file in place and removes the files to remove.
    // False when the journal could not be written (ELOOP: something other
    // than a plain file stands at its name): every old file stays.
    bool commit();

    int error() const { return error_; }
    // The file whose add() failed.
    const std::string& failedFile() const { return failedFile_; }

private:
    std::string journal_;
    std::vector<std::unique_ptr<SafeFileWriter>> staged_;
    std::vector<std::string> removals_;
    std::string failedFile_;
    int error_ = 0;
};

// Files of several folders replaced together, all or none, without a
// journal. Every new file is written in full and synced beside its target
// first (add); only when all of them are on disk are they put in place, one
// after the other, and only when all are in place are the files to remove
// removed. A file that takes the place of an existing one swaps places with
// it, so the old file is at hand until the end: when one file cannot be put
// in place (its name is a mount point, say), those put in place before it
// get their old files back. So any failure leaves every old file as it was
// (on a file system that cannot swap two names, a file replaced before the
// failure cannot be given back). A kill while the files are put in place (a
// moment, no data is written then) can leave some new and some old; the
// old versions then left under temporary names are tidied away. Each
// staged file stays open until the commit (see SafeFileWriter::open).
class SafeFileSet {
public:
    SafeFileSet() = default;
    ~SafeFileSet(); // discards the staged files unless committed
    SafeFileSet(const SafeFileSet&) = delete;
    SafeFileSet& operator=(const SafeFileSet&) = delete;

    // Writes the new contents of fileName beside it (a link at the name is
    // written through, as SafeFileWriter::Mode::Replace does). False when
    // it could not be written in full: the set will not be committed.
    bool add(const std::string& fileName, std::string_view bytes);
    // The same with the contents written piece by piece: Write gets the
    // open writer and returns False when a write failed.
    bool add(const std::string& fileName, const std::function<bool(SafeFileWriter&)>& Write);
    // fileName is removed once every new file is in place.
    void remove(const std::string& fileName);
    // Puts every staged file in place, then removes the files to remove.
    // False when a file could not be put in place: every old file is back.
    bool commit();

    // The operating-system error number of the first failure, and its file.
    int error() const { return error_; }
    const std::string& failedFile() const { return failedFile_; }

private:
    // A staged file put in place, and how to undo that.
    struct Placed {
        SafeFileWriter* writer;
        bool swapped;  // the old file stands under the temporary name
        bool undoable; // false: replaced where the file system cannot swap
        int oldFd;     // holds the old file's lock while it waits, or -1
        dev_t oldDev;
        ino_t oldIno;
    };
    bool failAt(const std::string& fileName, int err);
    // 0 when w's file is in place, else the error number.
    int put(SafeFileWriter& w, Placed& p);
    void takeBack(const Placed& p);
    static void closeOld(Placed& p);

    std::vector<std::unique_ptr<SafeFileWriter>> staged_;
    std::vector<std::string> names_; // of the staged files, as given
    std::vector<std::string> removals_;
    std::string failedFile_;
    int error_ = 0;
};

// Nothing but a plain file (or nothing at all) stands at the journal's
// name: a group of that name can be committed.
bool journalIsUsable(const std::string& journalName);

// Completes a group commit that was interrupted: the renames and removals
// of the journal are carried out and the journal removed. Without a journal
// nothing happens. False when the journal could not be completed, when it
// is not a plain file, and when it is not of the group's own form (it names
// a path, a link, or a file of another base name): such a journal is left
// as it is, and so is every file it names. So is a journal whose save is
// still under way: another process (or thread) holds its group's lock
// (groupLockName, FileLock.h).
bool finishFileGroup(const std::string& journalName);

// Tidies a folder of interrupted saves: completes the journals of file
// groups and removes the program's own temporary files (.<name>.<suffix>.tmp)
// that no save holds any more (its writer was killed) and that no journal
// still needs. A temporary file whose lock is held, by this program or
// another, is a save under way and stays. Where the file system takes no
// locks, or the file cannot be opened to try, only a file older than
// olderThanSeconds is removed. Links, folders and pipes are left alone and
// never waited for. The safe writer runs it once per folder and program run
// when it first writes there (the folder of the name it was given, not of a
// link's target); it may be run at any time.
void tidyFolder(const std::string& folder, int olderThanSeconds = 600);

// Test hook: called with the target's name before every write of new
// contents; a non-zero return is taken as that operating-system error (a
// full disk is ENOSPC). An empty function removes the hook.
void setSafeFileWriteHook(std::function<int(const std::string& fileName)> hook);

// Test hook: called with the target's name before a staged file of a
// SafeFileSet is put in place; a non-zero return is taken as the error of
// that rename (EBUSY: the name is a mount point). An empty function removes
// the hook.
void setSafeFilePutHook(std::function<int(const std::string& fileName)> hook);

} // namespace velto
