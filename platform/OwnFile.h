// The one rule by which the safe writers (SafeFile, FileGroup, FileTidy)
// know a file again: the save's own file, written by it or set aside by it,
// told from a file another tool or another save put at its name. Every
// question of that kind in those units is asked here, but two that go by
// the numbers alone:
// - whether a temporary file or a group's lock file is one that a writer
//   of this very process holds (heldHere, StagedFiles.h), so that a tidier
//   of this process does not open it. Where the numbers miss it (a folder
//   that numbers a renamed file anew), the tidier asks the file's lock, as
//   for another process's file;
// - whether the entry at a name is still the one found there a moment
//   before, under that same name (FileTidy.cpp), before it is removed or
//   renamed back.
//
// What tells a file, and when to use which:
// - Its device and inode (FileId), held from the moment the save wrote or
//   found the file, within that save's own run. Equal numbers are the
//   file, whatever it holds. They are not decisive the other way: a folder
//   may number each name of a file apart (sshfs, a share mounted with
//   noserverino), where a renamed file takes the number of its new name.
// - Its bytes (ContentStamp: size and checksum), where the numbers differ
//   or are not known: the target right after the save renamed the file in,
//   the save's journal at the end of the save, and every file a journal
//   names when a killed save is taken back (the folder may have been
//   copied, attached again under another device number, or touched since).
//   A file of the same bytes is the save's own; another tool's write of
//   other bytes is not, whatever size and time it left. A journal of
//   version 3 gives the size alone: any file of that size counts then.
// - Nothing known (a journal of version 2): any plain file counts.
// Two names of one folder are a question apart: whether they lead to one
// file right now (oneFileNow), and whether two files hold the same bytes
// (sameContent, ContentStamp.h), as a copy that did not keep hard links
// makes of a file's two names.
#pragma once

#include "platform/ContentStamp.h"
#include "platform/SafeFile.h"

#include <optional>
#include <string>
#include <sys/stat.h>

namespace velto::staging {

// What a save knows of a file of its own.
struct KnownFile {
    std::optional<FileId> id;          // as written or found, by the save that runs
    std::optional<ContentStamp> bytes; // what was written to it
};

// Whether the plain file at name of the folder dfd (AT_FDCWD: a path) is
// the file known, by the rule above: its numbers where they are the known
// ones; else its bytes where they are known; else, where numbers are known,
// another file; where nothing is known, any plain file. A link, a pipe or a
// folder at the name is never the file, and is neither followed nor opened.
bool isKnownFile(int dfd, const std::string& name, const KnownFile& file);

// Whether two names of one folder, as found (a, b), lead to one plain file
// now: the same device and inode; or, on a folder that numbers each name of
// a file apart, the same size and the same times of change and of status to
// the nanosecond, which a file that is another one has not (two files of
// the same bytes are two files). Used where a name may be another name of
// a file the save put in place or renamed: another spelling of it on a
// folder that takes both spellings for one file, its second name (a link),
// or the name it was renamed to.
bool oneFileNow(const struct stat& a, const struct stat& b);

} // namespace velto::staging
