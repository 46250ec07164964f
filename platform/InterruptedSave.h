// Finishing a file group's interrupted save before its files are read, and
// telling whether they are of one save where it cannot be finished. A
// reader that can finish the save's journal does so and reads one version;
// one that cannot (a read-only folder or medium, a user who may not rename
// the files there) learns it here before it reads, so that it never reads
// the files of two saves as one.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace velto {

class FolderListing;

// Finishes the killed saves of the file group base in folder: takes back
// (or replays) their journals and tidies away what they left
// (tidyFileGroup, FileTidy.h). True when the group's files are then of
// one save. False when a journal of the group
// that could not be finished (".<base>.journal" or a user's own, in any
// letter case of base, as the group's files are found) would still change
// what the group's names hold (finishingChangesGroup, GroupJournal.h), and
// when this user may not read one, a later version of the program wrote it,
// or its first line names no version this program can read: what it names
// cannot be told (and the tidying left every hidden file of the group as it
// was). A journal
// that is never acted on (not of the group's own form, or naming a link or
// a pipe where a file was) leaves the files as they stand: of one save.
bool finishKilledSaves(const std::string& folder, const std::string& base);

// The same in the folder of listing, read once for the many groups of one
// reading (a collective order's orders): its journals are those listed,
// and what a killed save left of the group is tidied as listed, the
// group's own names alone (tidyFileGroup with a listing). A journal at the
// group's common name ".<base>.journal" that was not listed (a save killed
// since) has the folder read again first.
bool finishKilledSaves(FolderListing& listing, const std::string& base);

// The users who own the files of the group base in folder: its files
// ("<base>.<extension>", base in any ASCII letter case) and the hidden
// files its saves left (journals, files set aside or staged); sorted, each
// once. In a folder with the sticky bit, where only a file's owner, the
// folder's owner and the administrator may replace or remove it, they
// tell who may finish a killed save of the group.
std::vector<uid_t> groupFileOwners(const std::string& folder, const std::string& base);

// The owner of a journal of the group base in folder that this user may
// not read (another user's, left by a version of the program that wrote it
// under that user's umask); -1 when none stands there. What such a journal
// names cannot be told: only its owner or the administrator can finish
// that save.
long long unreadableJournalOwner(const std::string& folder, const std::string& base);

// A journal of the group base in folder whose first line names no version
// of its form that this program reads: name is its file name, empty where
// none stands there. later: it names a later version (a later version of
// the program saved the group and was interrupted, and only such a version
// can finish that save); else it names none this program can read (changed
// by hand, or damaged). Either way this program leaves the journal and
// every file of the group as they are.
struct UnknownJournal {
    std::string name;
    bool later = false;
};
UnknownJournal unknownVersionJournal(const std::string& folder, const std::string& base);

} // namespace velto
