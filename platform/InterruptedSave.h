// Whether a file group's save that was interrupted still stands between
// two versions of the group's files. A reader that can finish the save's
// journal (finishFileGroup, FileTidy.h) does so and reads one version; one
// that cannot (a read-only folder or medium, a user who may not rename the
// files there) asks this before it reads, so that it never reads the files
// of two saves as one.
#pragma once

#include <string>

namespace velto {

// True when a journal of this program's own form of the file group base
// stands in folder (".<base>.journal" or a user's own, in any letter case
// of base, as the group's files are found) and taking it back would still
// change what the group's names hold: an older file kept aside that would
// be given back, or a file that the save put where none stood, which would
// go again. A journal that this user may not read stands too: what it
// names cannot be told. False when nothing (or nothing but a second name
// of the file at the target) is left to take back, when no journal stands
// there, and for a journal that is never acted on (not of the group's own
// form, or naming a link or a pipe where a file was).
bool interruptedSaveStands(const std::string& folder, const std::string& base);

} // namespace velto
