// What saves that were killed leave in a folder, and how it is tidied: the
// journals of file groups are completed or taken back, and the temporary
// files of the safe writers (SafeFile.h, FileGroup.h) that no save under
// way holds any more are removed.
#pragma once

#include "platform/SafeFile.h"

#include <functional>
#include <string>
#include <vector>

namespace velto {

class FolderListing;

// Ends what a group commit that was interrupted left (journalName: the
// group's journal, ".<base>.journal"): a journal of version 2 or later is
// taken back, every file of the group given its old version again where the
// file at its name is still the save's own; one of version 1 is replayed,
// its renames and removals carried out. The journal is removed then.
// Without a journal nothing happens. False when that could not be done,
// when it is not a plain file, when a later version of the program wrote
// it or its first line names no version this program can read
// (GroupJournal.h), and when it is not of the group's own form (it names a
// path, a link, or a file of another base name): such a journal is left as
// it is, and so is every file it names. So is a journal whose save is
// still under way: another process (or thread) holds its group's lock
// (groupLockName, FileLock.h) or the lock of the group's own files.
bool takeBackOrReplayJournal(const std::string& journalName);

// Tidies a folder of interrupted saves: finishes the journals of file
// groups, and removes the program's own temporary files that no save holds
// any more (its writer was killed) and that no journal still needs. The
// hidden files of a group whose journal this user may not read, that a
// later version of the program wrote, or whose first line names no version
// this program can read, and their lock files, all stay. A file
// a group left beside its target is removed too, but an old version whose
// target is missing is given back to it, unless its commit was decided
// (its lock file says ".saved"; a journal still standing has been finished
// before: platform/README.md). A file whose lock is held, by this program
// or another, belongs to a save under way and stays. Where the file
// system takes no locks, or the lock cannot be opened to try, only a file
// older than olderThanSeconds is taken. Links, folders and pipes are left
// alone and never waited for. The safe writer runs it once per folder and
// program run when it first writes there (the folder of the name it was
// given, not of a link's target); it may be run at any time.
void tidyFolder(const std::string& folder, int olderThanSeconds = 600);

// The same for the files of the file group base alone ("<base>.<extension>"
// in any letter case, as an order's files are found): its journals are
// finished, and what its killed saves left is tidied away, with any lock
// file of a group that nobody holds any more and that no file of another
// group carries. Other files of the folder stay as they are. Opening an order runs it, so that a killed save's
// files go at once, not at the next save. Gives the names of the group's
// journals it could not finish (this user may not write the folder, or a
// save still holds one), as they stand in the folder.
std::vector<std::string> tidyFileGroup(const std::string& folder, const std::string& base,
                                       int olderThanSeconds = 600);
// The same from listing, the folder as it was read once for many groups
// (a collective order's orders): only the group's own hidden names in it
// are looked at (FolderListing::groupNames), each one again before it is
// acted on, and of the lock files only those of the group's own tokens,
// so that a group costs what its saves left, not what the folder holds. A
// lock file that no file or journal of a group carries (its save killed
// before its first file or after its last) is left to the tidying of the
// folder, or of a group that reads the folder itself.
std::vector<std::string> tidyFileGroup(const FolderListing& listing, const std::string& base,
                                       int olderThanSeconds = 600);

// Test hook: called with a journal's name once the tidying holds its
// group's lock and has found that no save holds the journal's group, right
// before it finishes the journal; its return is ignored. An empty function
// removes the hook.
void setFileTidyHook(std::function<int(const std::string& journalName)> hook);
using FileTidyHook = ScopedFileHook<setFileTidyHook>;

} // namespace velto
