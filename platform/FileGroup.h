// Several files replaced together, all or none: an order's files (one
// folder, with a journal) or a material master (several folders). The
// steps of one save in order, and when it is decided, are in
// platform/README.md.
//
// Every new file is first written in full and synced beside its target
// (add); only when all of them are on disk does the commit put them in
// place, one after the other, and then move the files to remove aside.
// Each file it replaces or removes first gets a name of its own beside it,
// so the old file is at hand until the end: when one file cannot take its
// place (its name is a mount point, the file is immutable, another machine
// holds it open on a share), every file done before it is given back, and
// every old file is as it was. Only once every file is in place, and its
// folder synced, can the commit be decided (platform/README.md), and the
// old files left aside are removed. A folder whose sync reports an error
// before that is a failed step like any other: every file is given back.
//
// With a journal, a save killed at any moment of its commit (also while it
// gives files back) is taken back whole by takeBackOrReplayJournal() (FileTidy.h)
// when the files are next read or written: the journal is written before
// the first file is put in place and removed once all are, which decides
// the commit. Without one
// (files of several folders), a kill while the files are put in place (a
// moment: no data is written then) can leave some new and some old, none
// lost: an old file waiting beside its target is given back when the
// target is missing, and removed otherwise, by the next tidying. Once the
// commit is decided, an old file left aside is never given back: its
// target may since have been removed or renamed by someone else on
// purpose.
//
// No file to remove is removed that is a file just put in place: on a
// folder that takes "Kunde1.Z01" and "kunde1.z01" for one file, the older
// spelling is the new file; files are told apart by device and inode, not
// by their names. On other folders other spellings are removed.
//
// The files a group leaves beside their targets are kept from any tidier,
// in this process or another, by one lock file per folder the group writes
// in, whatever the number of its files (StagedFiles.h): a save of many
// files needs no more than a few open files.
#pragma once

#include "platform/SafeFile.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velto {

class SafeFileGroup {
public:
    // Files of any folders, without a journal.
    SafeFileGroup();
    // Files of one folder with a journal, journalName ".<base>.journal" in
    // that folder. The journal is a plain file of the folder and names only
    // its "<base>.<extension>" files: a file of the group reached through a
    // link into another folder is replaced and taken back with the group
    // but is not in the journal. The journal is never written, read or
    // waited for through a link, a folder or a pipe standing at its name;
    // while such a thing stands there the group is not committed.
    explicit SafeFileGroup(std::string journalName);

    // What a failure was doing.
    enum class Step {
        Write,   // writing a new file beside its target
        Place,   // putting a new file in place
        Replace, // giving the old file a name of its own, to replace it
        Remove,  // moving a file to remove aside
        Journal,        // writing the journal and putting it in place
        JournalRemoval, // removing the journal, which decides the commit
        Sync,    // syncing a folder: the disk reported an error
        TakenBack, // another program removed or took over the journal
                   // while the commit ran (a tool, or an opening where the
                   // folder's locks do not reach it): the files are as that
                   // one left them, which the commit cannot know
    };
    ~SafeFileGroup(); // removes the staged files unless committed
    SafeFileGroup(const SafeFileGroup&) = delete;
    SafeFileGroup& operator=(const SafeFileGroup&) = delete;

    // Writes the new contents of fileName beside it (a link at the name is
    // written through, as SafeFileWriter::Mode::Replace does). False when
    // it could not be written in full: the group will not be committed, and
    // what it staged is removed at once.
    bool add(const std::string& fileName, std::string_view bytes);
    // The same with the contents written piece by piece: Write gets the
    // open writer and returns False when a write failed.
    bool add(const std::string& fileName, const std::function<bool(SafeFileWriter&)>& Write);
    // fileName is removed when the group is committed.
    void remove(const std::string& fileName);
    // Puts every staged file in place and removes the files to remove.
    // False when a file could not be put in place or moved aside, or the
    // journal could not be written (ELOOP: something other than a plain
    // file stands at its name; EINVAL: a name it would hold has a control
    // character, which its reader never takes): every old file is as it
    // was. False too
    // (TakenBack) where the journal is gone or another's before the commit
    // is decided: another program removed or took it over meanwhile, and
    // what this one did after that is given back too.
    bool commit();

    // The operating-system error number of the first failure, its file
    // (the name as given, the journal's, or for Sync the folder's) and what
    // it was doing.
    int error() const { return error_; }
    const std::string& failedFile() const { return failedFile_; }
    Step failedStep() const { return failedStep_; }
    // After a commit: the error a folder's sync reported once the commit
    // was decided (0: none). Every file is in place, but the disk may not
    // keep them all through a power loss.
    int diskError() const { return diskError_; }
    // After a commit: the error with which a file set aside (an older
    // version of a file replaced, or a file removed) could not be removed
    // once the commit was decided (0: none), and that file's name as given.
    // Every file is in place; the file set aside stays hidden beside it, and
    // every later tidying of the folder tries again to remove it.
    int leftError() const { return leftError_; }
    const std::string& leftFile() const { return leftFile_; }

private:
    struct Folder;
    struct Entry;
    bool failAt(const std::string& fileName, int err, Step step = Step::Write);
    // The folder's lock, taken when the group first writes there; null
    // when it cannot be had (err set).
    Folder* folderOf(const std::string& folder, int& err);
    bool planSteps();
    bool writeJournal();
    // The first step that failed (err, and what it was doing, set), or
    // steps' size when all are done.
    std::size_t putAll(int& err, Step& step);
    // Gives back every step, the last first; true when all were given
    // back.
    bool takeBackAll();
    // Syncs every folder of the group; 0, or the first error (its folder
    // in failed).
    int syncAll(std::string& failed);
    // After a failed step of the commit: every file given back, or left
    // to the journal; the failure is fileName's. Where the journal is no
    // longer this commit's own, the failure is TakenBack.
    bool giveBackAndFail(const std::string& fileName, int err, Step step);
    // Whether the journal written stands at its name (a plain file that is
    // the one written, known by its numbers or its bytes).
    bool journalIsOwn() const;
    // Removes the files left aside by a decided commit.
    void finish();
    // Removes the staged files, and gives the locks up.
    void discardStaged();
    // Leaves the group's files as they are (a journal names them).
    void forget();

    std::string journal_; // empty: none
    // The journal as this commit wrote it: the file and its bytes.
    FileId journalFile_{};
    ContentStamp journalBytes_{};
    std::vector<std::unique_ptr<Folder>> folders_;
    std::vector<Entry> entries_; // staged files, then files to remove
    std::size_t staged_ = 0;     // how many entries are staged files
    std::vector<std::string> removals_; // until the commit plans them
    int next_ = 0;               // the number of the group's next file
    std::string failedFile_;
    int error_ = 0;
    Step failedStep_ = Step::Write;
    int diskError_ = 0;
    int leftError_ = 0;
    std::string leftFile_;
};

// Nothing but a plain file (or nothing at all) stands at the journal's
// name: a group of that name can be committed (0). Otherwise ELOOP for a
// link, a folder or a pipe there, or the error of the name itself
// (ENAMETOOLONG: the journal's name is longer than the folder takes).
int journalNameError(const std::string& journalName);

// ENAMETOOLONG when a name that a group with journalName (empty: none) of
// the files given (to be written or removed) makes while it is committed
// is longer than its folder takes: the names of the staged files, of the
// files set aside and of the journal while it is written are longer than
// the files' own. 0 otherwise.
int groupNamesError(const std::string& journalName, const std::vector<std::string>& fileNames);

// Test hook: called with a file's name (as given to the group) before each
// step of a commit that puts it in place or moves it aside, and before each
// step that gives it back or removes its old version. A non-zero return is
// taken as the error of a step that puts in place or moves aside (EBUSY:
// the name is a mount point); steps that give back or remove are not
// refused. An empty function removes the hook.
void setSafeFilePutHook(std::function<int(const std::string& fileName)> hook);

// Test hook: called with a folder's name before each sync of it by a
// group's commit (after its journal is in place, after every file is in
// place, after the old files are removed, after files are given back) and
// by a lone writer's commit (after its rename); a non-zero return is taken
// as the sync's error (EIO: the disk reported one). An empty function
// removes the hook.
void setSafeFileSyncHook(std::function<int(const std::string& folder)> hook);

// Test hook: called with a name just made as a file's second name (a link),
// before the step goes on: an old file's name aside, made before the new
// file is renamed over its target, and, where a folder cannot rename
// without replacing (a share without rename flags), a new file's name,
// made before its first name is removed. Its return is ignored. An empty
// function removes the hook.
void setSafeFileSecondNameHook(std::function<int(const std::string& fileName)> hook);

// The hooks set for as long as the guard lives.
using SafeFilePutHook = ScopedFileHook<setSafeFilePutHook>;
using SafeFileSyncHook = ScopedFileHook<setSafeFileSyncHook>;
using SafeFileSecondNameHook = ScopedFileHook<setSafeFileSecondNameHook>;

} // namespace velto
