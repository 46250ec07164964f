#include "platform/FileGroup.h"

#include "platform/GroupJournal.h"
#include "platform/OwnFile.h"
#include "platform/PathUtil.h"
#include "platform/StagedFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace velto {

using namespace staging;

namespace {

NameHook& putHook()
{
    static NameHook hook;
    return hook;
}

} // namespace

void setSafeFilePutHook(std::function<int(const std::string& fileName)> hook)
{
    putHook().set(std::move(hook));
}

void setSafeFileSyncHook(std::function<int(const std::string& folder)> hook)
{
    folderSyncHook().set(std::move(hook));
}

void setSafeFileSecondNameHook(std::function<int(const std::string& fileName)> hook)
{
    secondNameHook().set(std::move(hook));
}

int journalNameError(const std::string& journalName)
{
    struct stat st;
    if (::lstat(journalName.c_str(), &st) != 0)
        return errno == ENOENT ? 0 : errno;
    return S_ISREG(st.st_mode) ? 0 : ELOOP;
}

int groupNamesError(const std::string& journalName, const std::vector<std::string>& fileNames)
{
    // The folder says whether it takes a name: its limit may count bytes or
    // characters.
    auto tooLong = [](const std::string& name) {
        struct stat st;
        return ::lstat(name.c_str(), &st) != 0 && errno == ENAMETOOLONG;
    };
    if (!journalName.empty()
        && (tooLong(journalName)
            || tooLong(folderPart(journalName) + longestLoneTempName(fileNamePart(journalName)))))
        return ENAMETOOLONG;
    // The group numbers its files from 0 in the order they are given; the
    // last number is the longest.
    const int count = static_cast<int>(fileNames.size());
    for (const std::string& f : fileNames)
        if (tooLong(folderPart(f) + longestGroupFileName(fileNamePart(f), count)))
            return ENAMETOOLONG;
    return 0;
}

// A folder the group writes in: its lock, which guards every file the
// group leaves there, and the folder itself for the renames.
struct SafeFileGroup::Folder {
    std::string path; // as the group reached it first
    StagingLock lock;
};

// A file of the group: staged (Replace or Create) or to remove.
struct SafeFileGroup::Entry {
    std::string given; // the name as given, for the error and the hook
    Folder* folder;
    GroupStep step;
    FileId staged{}; // the staged file as written
};

SafeFileGroup::SafeFileGroup() = default;

SafeFileGroup::SafeFileGroup(std::string journalName) : journal_(std::move(journalName)) {}

SafeFileGroup::~SafeFileGroup()
{
    discardStaged();
}

bool SafeFileGroup::failAt(const std::string& fileName, int err, Step step)
{
    if (error_ == 0) {
        error_ = err ? err : EIO;
        failedFile_ = fileName;
        failedStep_ = step;
    }
    // What was staged goes at once: its room on the disk is given back.
    discardStaged();
    return false;
}

void SafeFileGroup::discardStaged()
{
    for (std::size_t i = 0; i < staged_; ++i) {
        const Entry& e = entries_[i];
        const int dfd = e.folder->lock.folderFd();
        if (isSavesOwn(dfd, e.step.staged, e.step, &e.staged))
            ::unlinkat(dfd, e.step.staged.c_str(), 0);
    }
    entries_.clear();
    staged_ = 0;
    removals_.clear();
    folders_.clear(); // the locks go last, after the files they guard
}

SafeFileGroup::Folder* SafeFileGroup::folderOf(const std::string& folder, int& err)
{
    // Known by the folder itself: two ways to one folder take one lock.
    struct stat st;
    if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0) {
        err = errno;
        return nullptr;
    }
    for (const auto& f : folders_)
        if (f->lock.folderId() == fileIdOf(st))
            return f.get();
    auto f = std::make_unique<Folder>();
    f->path = folder;
    if ((err = f->lock.acquire(folder)) != 0)
        return nullptr;
    folders_.push_back(std::move(f));
    return folders_.back().get();
}

bool SafeFileGroup::add(const std::string& fileName, std::string_view bytes)
{
    return add(fileName, [bytes](SafeFileWriter& w) { return w.write(bytes); });
}

bool SafeFileGroup::add(const std::string& fileName, const std::function<bool(SafeFileWriter&)>& Write)
{
    if (error_ != 0)
        return false;
    SafeFileWriter w(fileName);
    int err = 0;
    Folder* f = folderOf(folderPart(w.fileName()), err);
    if (!f)
        return failAt(fileName, err);
    const std::string target = fileNamePart(w.fileName());
    const int n = next_++;
    const std::string temp = groupFileName(target, f->lock.token(), n, StagedKind::New);
    if (!(w.openAs(f->path + temp) && Write(w) && w.stage()))
        return failAt(fileName, w.error());
    // The group takes the file over; the writer keeps no file open. What it
    // wrote tells the file again wherever it goes: taking the step back,
    // the save (or the next tidying, from the journal) removes or gives
    // back only over this file, never over one another tool put there since.
    Entry e{fileName,
            f,
            {GroupStep::Replace, target, temp, groupFileName(target, f->lock.token(), n, StagedKind::Old), w.written()},
            w.tempFile()};
    w.release();
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(staged_++), std::move(e));
    return true;
}

void SafeFileGroup::remove(const std::string& fileName)
{
    removals_.push_back(fileName);
}

bool SafeFileGroup::planSteps()
{
    // A staged file replaces a plain file (or a link that leads nowhere, as
    // SafeFileWriter does) or takes a place where nothing stands; a folder,
    // a pipe or a device there now is not written over.
    struct stat st;
    for (std::size_t i = 0; i < staged_; ++i) {
        Entry& e = entries_[i];
        // The staged file as written: one swapped in for it is not put in
        // place.
        if (!entryAt(e.folder->lock.folderFd(), e.step.staged, st))
            return failAt(e.given, errno, Step::Place);
        if (!S_ISREG(st.st_mode) || !isSavesOwn(e.folder->lock.folderFd(), e.step.staged, e.step, &e.staged))
            return failAt(e.given, ELOOP, Step::Place);
        if (!entryAt(e.folder->lock.folderFd(), e.step.target, st)) {
            if (errno != ENOENT)
                return failAt(e.given, errno, Step::Place);
            e.step.kind = GroupStep::Create;
            e.step.aside.clear();
        } else if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
            return failAt(e.given, notPlainError(st), Step::Place);
        }
    }
    for (const std::string& r : removals_) {
        int err = 0;
        Folder* f = folderOf(folderPart(r), err);
        if (!f)
            return failAt(r, err, Step::Remove);
        const std::string name = fileNamePart(r);
        entries_.push_back(
            {r, f, {GroupStep::Remove, name, {}, groupFileName(name, f->lock.token(), next_++, StagedKind::Removed)}});
    }
    removals_.clear();
    return true;
}

bool SafeFileGroup::writeJournal()
{
    if (journal_.empty())
        return true;
    // The journal names only the group's own files of its folder. A file
    // reached through a link into another folder is not named: a save
    // killed meanwhile leaves that one file as the commit left it.
    struct stat st;
    const std::string base = journalBase(fileNamePart(journal_));
    std::vector<GroupStep> steps;
    if (::stat(folderPart(journal_).empty() ? "." : folderPart(journal_).c_str(), &st) == 0)
        for (const Entry& e : entries_)
            if (e.folder->lock.folderId() == fileIdOf(st) && isGroupFileName(e.step.target, base))
                steps.push_back(e.step);
    // The reader takes plain names alone: a control character in one (a
    // tab splits a line's fields, a CR before the line feed is taken for a
    // CR LF line end) would make the journal junk or name another file.
    for (const GroupStep& s : steps)
        for (const std::string* n : {&s.target, &s.staged, &s.aside})
            if (!n->empty() && !isPlainFileName(*n))
                return failAt(journal_, EINVAL, Step::Journal);
    const std::string text = formatJournal(steps);
    if (text.size() > MaxJournalBytes)
        return failAt(journal_, EFBIG, Step::Journal);
    // Readable by every user who may list the folder, whatever this user's
    // umask: it names only files the listing shows anyway, and another user
    // who may take the save back (a folder without the sticky bit) must
    // read it to do so, and to keep the files it names meanwhile.
    SafeFileWriter journal(journal_, SafeFileWriter::Mode::ReplaceEntry);
    const bool written = journal.open() && journal.readableByEveryone() && journal.write(text) && journal.commit();
    journalFile_ = journal.tempFile();
    journalBytes_ = journal.written();
    if (written)
        return true;
    // The journal stands, but its folder's sync reported an error: a journal
    // the disk may not keep would not take the files back after a power
    // loss, so it goes again and nothing is put in place.
    if (journalIsOwn()) {
        ::unlink(journal_.c_str());
        return failAt(folderPart(journal_), journal.error(), Step::Sync);
    }
    return failAt(journal_, journal.error(), Step::Journal);
}

bool SafeFileGroup::journalIsOwn() const
{
    return isKnownFile(AT_FDCWD, journal_, {journalFile_, journalBytes_});
}

std::size_t SafeFileGroup::putAll(int& err, Step& step)
{
    PlacedFiles placed;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        const int dfd = e.folder->lock.folderFd();
        bool oldKept = true;
        step = i < staged_ ? Step::Place : Step::Remove;
        err = putHook()(e.given);
        if (err == 0)
            err = i < staged_ ? putInPlace(dfd, e.step, e.staged, oldKept) : moveAside(dfd, e.step, placed);
        if (err != 0) {
            if (!oldKept)
                step = Step::Replace;
            return i;
        }
        if (i < staged_)
            placed.add(e.staged, e.step.target);
    }
    return entries_.size();
}

int SafeFileGroup::syncAll(std::string& failed)
{
    int first = 0;
    for (const auto& f : folders_)
        if (const int err = syncFolderChecked(f->path, f->lock.folderFd()); err != 0 && first == 0) {
            first = err;
            failed = f->path;
        }
    return first;
}

bool SafeFileGroup::takeBackAll()
{
    bool whole = true;
    for (std::size_t i = entries_.size(); i-- > 0;) {
        const Entry& e = entries_[i];
        putHook()(e.given); // a step that gives back is not refused
        whole = takeBack(e.folder->lock.folderFd(), e.step, i < staged_ ? &e.staged : nullptr) && whole;
    }
    std::string folder;
    return syncAll(folder) == 0 && whole;
}

bool SafeFileGroup::commit()
{
    if (error_ != 0)
        return false;
    // A link at the journal's name would take the journal (and the tidying
    // after it) into another folder; a folder or a pipe there would make the
    // commit fail or wait once files were renamed. Refused before anything
    // is put in place.
    if (!journal_.empty())
        if (const int err = journalNameError(journal_); err != 0)
            return failAt(journal_, err, Step::Journal);
    if (!planSteps() || !writeJournal())
        return false;
    int err = 0;
    Step step = Step::Place;
    const std::size_t failed = putAll(err, step);
    if (failed < entries_.size())
        return giveBackAndFail(std::string(entries_[failed].given), err, step);
    // The renames must be on the disk before the commit is decided.
    std::string folder;
    if ((err = syncAll(folder)) != 0)
        return giveBackAndFail(folder, err, Step::Sync);
    // The lock files tell a tidier after a kill that an old file left aside
    // is never given back, for the files no journal covers; a journal that
    // still stands takes every file it names back (platform/README.md). A
    // rename that fails only leaves the tidier to go by the files' targets.
    for (const auto& f : folders_)
        f->lock.decide();
    // Removing the journal decides a journaled commit: from here on the
    // files stay. Only this commit's own journal decides it: where it is
    // gone, or another's stands there, another program removed or took it
    // over meanwhile (a tool, or an opening on a share whose locks stay on
    // each client), and the files are not this commit's to keep. What that
    // program left is not known; nor does this check keep such an opening
    // out: its take-back may go on after the journal went here (README.md,
    // "What it does not do").
    if (!journal_.empty() && !journalIsOwn())
        return giveBackAndFail(journal_, ECANCELED, Step::TakenBack);
    if (!journal_.empty() && ::unlink(journal_.c_str()) != 0)
        return giveBackAndFail(journal_, errno, errno == ENOENT ? Step::TakenBack : Step::JournalRemoval);
    finish();
    return true;
}

bool SafeFileGroup::giveBackAndFail(const std::string& fileName, int err, Step step)
{
    for (const auto& f : folders_)
        f->lock.undecide();
    // A step that failed because another program took the commit back (it
    // removed the staged files) says so; and what this commit did after
    // that is given back all the same, the journal being that program's.
    if (!journal_.empty() && (step == Step::TakenBack || !journalIsOwn())) {
        takeBackAll();
        return failAt(journal_, ECANCELED, Step::TakenBack);
    }
    // Every file is given back, and the journal goes. Should one not be,
    // the journal stays with every file it names, and takeBackOrReplayJournal()
    // gives them back later.
    if (!takeBackAll())
        forget();
    else if (!journal_.empty())
        ::unlink(journal_.c_str());
    return failAt(fileName, err, step);
}

void SafeFileGroup::forget()
{
    entries_.clear();
    staged_ = 0;
}

void SafeFileGroup::finish()
{
    PlacedFiles placed;
    for (std::size_t i = 0; i < staged_; ++i)
        placed.add(entries_[i].staged, entries_[i].step.target);
    // The folders where something of the group is left: a file that could
    // not be removed (the disk reported an error), or a new file's staged
    // name still beside it (a folder without rename flags).
    std::set<const Folder*> left;
    struct stat st;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        const int dfd = e.folder->lock.folderFd();
        putHook()(e.given);
        bool gone = dropAside(dfd, e.step, placed);
        if (!gone && leftError_ == 0) {
            leftError_ = errno != 0 ? errno : EIO;
            leftFile_ = e.given;
        }
        if (i < staged_ && entryAt(dfd, e.step.staged, st) && isSavesOwn(dfd, e.step.staged, e.step, &e.staged))
            gone = ::unlinkat(dfd, e.step.staged.c_str(), 0) == 0 && gone;
        if (!gone)
            left.insert(e.folder);
    }
    std::string folder;
    diskError_ = syncAll(folder);
    forget();
    // The decided mark stays where a file of the group is left: the next
    // tidier removes that file as an older version, never gives it back.
    for (const auto& f : folders_)
        f->lock.release(left.count(f.get()) != 0);
    folders_.clear();
}

} // namespace velto
