// The steps by which a file group puts its files in place and takes them
// back, and the journal that lists them; shared by the group's commit
// (FileGroup), the completion of an interrupted one (FileTidy), the order
// lock that finds a group's journals (FileLock), the reader that cannot
// complete one (InterruptedSave) and the folder listing that files a
// journal under its group (FolderListing). Not for other callers.
//
// A commit moves every file it touches aside under a name of its own
// before anything is lost, so that each step can be undone from the names
// in the folder alone:
//   Replace  the old target gets a second name (link) or, where the file
//            system makes no links, is renamed to its Old name; then the
//            staged file is renamed over the target.
//   Create   the staged file is renamed to the target, where none stood.
//   Remove   the file is renamed to its Removed name, unless it is a file
//            just put in place under another spelling of its name.
// While the journal exists the commit is not decided: a save killed then
// is taken back (takeBackOrReplayJournal), also once its lock file says ".saved".
// The commit is decided by removing the journal, once every step is done;
// the files left aside are then the old versions, removed right after or
// by the next tidying. The whole save, and what decides it, is told in
// platform/README.md.
//
// The journal ".<base>.journal" (a plain file of the folder, readable by
// every user who may list the folder: it names only files the listing
// shows anyway, and whoever may take the save back must read it):
//   velto-file-group 4
//   R <staged> <target> <old> <written>
//   N <staged> <target> <written>
//   X <target> <removed>
// fields separated by tabs, every name a plain name of the group's folder;
// <written> tells the bytes the save wrote to the staged file, its size and
// their checksum in hexadecimal, "<size>.<sum>" (ContentStamp.h), so that a
// file another tool put at the target since is never taken for the save's
// own, and the save's own file is known after a copy of the folder, on
// another device number or with other times. A journal of version 3 told
// the file by device, inode, size and time of change
// ("<dev>.<ino>.<size>.<seconds>.<nanoseconds>"): of those only the size
// survives such roads, and only the size is compared, so another tool's
// file of that size is taken for the save's own. A journal of version 2 has
// the same lines without <written>; one of version 1 ("velto-file-group 1")
// lists renames ("R <temporary> <target>") and removals ("D <name>") and
// is completed. A journal whose first line names a later version is a
// later program's: it and every file of its group are left as they are.
// So is a journal whose first line begins with the tag and names no
// version this program can read ("velto-file-group 4.1", "... 05"):
// changed by hand or damaged, it names what cannot be told. A file at the
// journal's name whose first line does not begin with the tag is no
// journal: it is never acted on, and keeps nobody from the group's files.
// A line may end in CR LF (the journal copied by a tool that rewrites line
// ends): no name the journal holds has a CR, as the commit writes only
// plain names (of no control character).
//
// Which file is the save's own, by its numbers or its bytes, is decided
// by one rule (OwnFile.h).
#pragma once

#include "platform/ContentStamp.h"
#include "platform/SafeFile.h"

#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace velto::staging {

struct GroupStep {
    enum Kind : char { Replace = 'R', Create = 'N', Remove = 'X' };
    Kind kind = Replace;
    std::string target; // the file put in place, or removed
    std::string staged; // Replace, Create: the new contents
    std::string aside;  // Replace: the old file; Remove: the removed file
    // Replace, Create: the bytes written to the staged file, where known
    // (a journal of version 3 or 4, or the save itself).
    std::optional<ContentStamp> written{};
};

// Whether the plain file name of the folder dfd is the staged file of step s
// as written (isKnownFile, OwnFile.h): ours (when known) is that file's
// device and inode, s.written the bytes the save wrote to it. Without
// either, any plain file counts (a journal of version 2 tells nothing
// more).
bool isSavesOwn(int dfd, const std::string& name, const GroupStep& s, const FileId* ours);

// Puts a staged file (Replace, Create) in place in the folder dfd. staged
// is the file as written: a file swapped in for it meanwhile is refused
// (ELOOP), and so is a link renamed in, which is removed again at once.
// 0, or the error number of the step that failed; SavedMeanwhileError
// when another save's file stood at the target right after the rename.
// oldKept is false when the old file could not be given a name of its own
// (it could not be replaced), true otherwise.
int putInPlace(int dfd, const GroupStep& s, FileId staged, bool& oldKept);

// The files a commit has put in place so far, to keep them from its
// removals.
class PlacedFiles {
public:
    void add(FileId id, const std::string& target);
    // Whether the file name (st: as found) of the folder dfd is one of them:
    // by its numbers, or, where name is another spelling of a placed
    // target's, as one file with it now (oneFileNow, OwnFile.h: a folder
    // that takes both spellings for one file may number each apart). Costs
    // the placed files of name's own spellings only.
    bool holds(int dfd, const std::string& name, const struct stat& st) const;

private:
    std::set<FileId> ids_;
    // The targets by their case-folded names.
    std::unordered_map<std::string, std::vector<std::string>> byFolded_;
};

// Moves the file of a Remove step aside, unless it is one of placed (the
// files just put in place: under another spelling of its name on a folder
// that takes both spellings for one file, or another name of it). Nothing
// standing there is nothing to do. 0 or the error number.
int moveAside(int dfd, const GroupStep& s, const PlacedFiles& placed);

// Undoes what a step did, as far as the names in the folder tell, and
// removes its staged file: done again, it changes nothing. ours (when
// known) is the staged file as written, and so is s.written (isSavesOwn):
// the old file is given back only over that file or where none stands,
// and a new file removed only while it is that file, never another
// save's or another tool's file. A file another tool put at the name
// stands, and the old file set aside for it goes.
bool takeBack(int dfd, const GroupStep& s, const FileId* ours);

// Removes the file left aside by a decided step, unless it is one of
// placed. False when it is still there (it could not be removed).
bool dropAside(int dfd, const GroupStep& s, const PlacedFiles& placed);

// The base name of a journal ".<base>.journal", or of a user's own journal
// ".<base>.journal-<user id>"; empty for any other name.
std::string journalBase(const std::string& journalFile);
// Whether journalFile is a journal of the group base: its journalBase is
// base, without regard to ASCII letter case (the group's files are found
// so).
bool isJournalOf(const std::string& journalFile, const std::string& base);
// A file of the journal's group: "<base>.<extension>", the base without
// regard to ASCII letter case (the order's files are found so), no further
// dot.
bool isGroupFileName(const std::string& name, const std::string& base);

// The largest journal: the bound of every reader of the program. A commit
// whose journal would be larger (hundreds of thousands of files of long
// names) is refused before anything is put in place, so that the reader
// never takes a journal the commit wrote for junk.
inline constexpr std::size_t MaxJournalBytes = static_cast<std::size_t>(MaxReadFileBytes);

// The journal's text for steps: of version 4 where the bytes of every
// staged file are known, else of version 2.
std::string formatJournal(const std::vector<GroupStep>& steps);

// A journal as read: its version (1 to 4) and lines. Version 1 has only
// Replace steps without an old name ("R") and Remove steps without a
// removed name ("D"); version 2 no stamps, version 3 only their sizes.
struct Journal {
    int version = 0;
    std::vector<GroupStep> steps;
};

// readJournal's error for a journal whose first line names a version of
// the form later than this program knows: a later version of the program
// saved the group, and only such a version can finish that save.
inline constexpr int NewerJournalError = EPROTONOSUPPORT;
// readJournal's error for a journal whose first line begins with the
// form's tag but names no version this program can read ("4.1", "05",
// nothing after the tag): changed by hand, or damaged. What it names cannot
// be told, so it is left as a later version's is.
inline constexpr int UnreadableJournalError = EBADMSG;

// Reads the journal name of the folder dfd: a plain file, neither followed
// as a link nor waited for as a pipe, and no larger than a journal is, as
// far as it can be a journal: its first line names the form and version,
// each other line is a step (every name a plain name of its folder, every
// name but the targets the safe writers' own name of its target, of one
// token), and the first line that is not ends the reading. A line may end
// in CR LF (a copy by a tool that rewrites line ends): the CR is no part of
// it. False, with j empty, for anything that is not a whole journal of one
// of the program's forms; errno tells why: EINVAL for a text that is not
// one (a first line that does not begin with the tag, or a journal of a
// version this program reads that is not whole), NewerJournalError for a
// later version's, UnreadableJournalError for a first line that begins
// with the tag and names no version this program can read (whatever
// follows it, and however large the file is), otherwise why it could not
// be opened or read (EACCES: this user may not read it).
bool readJournal(int dfd, const std::string& name, Journal& j);

// The program's own journals name only the files of their own group: a
// journal of another form (someone else's, or one that names another
// order's or a material's files) is never acted on. journalFile: the
// journal's name, ".<base>.journal".
bool isOwnJournal(const std::string& journalFile, const Journal& j);

// What a journal may act on in the folder dfd: what it renames in is a
// plain file (a link would be moved in as the group's file and lead the
// next save elsewhere); what it replaces, removes or gives back is a plain
// file or a link that stood at the name before (removing a link leaves
// what it names alone; a journal of the previous form replaces plain files
// only). Names that no longer exist are done.
bool journalIsSafe(int dfd, const Journal& j);

// The token of a journal's files (version 2 and later); empty when it has none.
std::string journalToken(const Journal& j);

// Takes back every step of a journal of version 2 or later, the last
// first, each as its names tell (takeBack): a file another tool wrote or
// moved to a name of the group since stands, and every other step is
// given back. Where someone else removed or renamed files of the group
// since (a file the save replaces is missing, other than at the one step
// that was under way), what stands stays: nothing older comes back beside
// it, and only the save's own hidden files are removed.
bool takeBackJournal(int dfd, const Journal& j);
// Completes a version 1 journal: its renames not yet done, then its
// removals (none of a file that one of its targets is now).
bool replayOldJournal(int dfd, const Journal& j);
// Whether finishing j now (takeBackJournal, replayOldJournal) would change
// what a name of the group holds: an older file kept aside given back, a
// file the save put where none stood removed again, a rename or removal of
// a version 1 journal not yet done. False where nothing is left to do but
// remove the save's hidden files: all is taken back already, the older file
// aside holds what the target holds (its second name, or the same bytes),
// another tool's file stands at the name, or someone else removed or
// renamed files of the group since (what they did stands).
bool finishingChangesGroup(int dfd, const Journal& j);

// Every name a journal needs until it is completed.
std::vector<std::string> journalNames(const Journal& j);

} // namespace velto::staging
