// The messages that name a file which the program would not read or write
// because of what stands at its name: a file larger than any of its kind,
// one with more rows than the program holds, or something other than a
// plain file where a save would write.
#pragma once

#include "platform/FileGroup.h"
#include "platform/SafeFile.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace velto {

// FileName, then that it is larger than Bound (in whole megabytes) and not
// read.
std::string FileTooLargeMessage(const std::string& FileName, long long Bound = MaxReadFileBytes);
// FileName, then that with it the order would hold Rows parts-list rows,
// more than the program holds (MaxOrderRows), and is not opened.
std::string TooManyOrderRowsMessage(const std::string& FileName, std::size_t Rows);
// That the order would hold Rows parts-list rows with the rows to be added
// (typed or pasted), more than the program holds: they are not added, so
// that no order is saved that could not be opened again.
std::string TooManyRowsAddedMessage(std::size_t Rows);
// Why an import stops: it would hold more rows than the program holds
// (Bound, MaxOrderRows), all its files together, and imports nothing.
std::string TooManyImportRowsText(std::size_t Bound);

// FileName, then that it is no plain file (a folder, a pipe or a device, or
// a link to one) and is not written over.
std::string NotAPlainFileMessage(const std::string& FileName);

// FileName, then that another save of it replaced this one at the same
// time: it holds that save's contents, and the user may save again.
std::string SavedMeanwhileMessage(const std::string& FileName);

// The message for FileName that a reader could not read (its error number
// Err): FileTooLargeMessage for EFBIG, else Otherwise.
std::string NotReadMessage(const std::string& FileName, int Err, const std::string& Otherwise);
// The system's text for an operating-system error number ("No space left
// on device", "Device or resource busy", in the system's language); empty
// for 0 and for the safe writer's own results, which are no such numbers.
std::string SystemErrorText(int Err);

// The message for FileName that the safe writer refused (its error number
// Err): NotAPlainFileMessage when no plain file stands there,
// SavedMeanwhileMessage when another save replaced it at the same time,
// else Otherwise followed by the system's reason on a line of its own.
std::string NotWrittenMessage(const std::string& FileName, int Err, const std::string& Otherwise);

// The name of the user Id, or its number where no account has it.
std::string UserName(uid_t Id);

// The language text Section/Key with %1 replaced by Name.
std::string TextWithName(const char* Section, const char* Key, const std::string& Name);
// The language text Section/Key with every %1, %2 ... replaced by the
// names in turn, in one pass: a name that holds such a mark stays as it is.
std::string TextWithNames(const char* Section, const char* Key, std::initializer_list<std::string_view> Names);

// What the disk was doing when it reported an error.
enum class DiskWork { Saving, Copying };
// That the disk reported an error (Err) while saving or copying (Work),
// then what came of it (Outcome, when not empty) and the system's reason,
// each on a line of its own.
std::string DiskErrorMessage(int Err, DiskWork Work = DiskWork::Saving, const std::string& Outcome = {});

// The message for a file at Path that this user may neither replace nor
// remove because it is another user's in a folder with the sticky bit (as
// /tmp has), where only its owner, the folder's owner and the administrator
// may: the file's name and its owner's. Empty when no such file stands
// there.
std::string AnotherUsersFileMessage(const std::string& Path);

// The message for a file group's commit that failed (Group), with the
// system's reason: a file that could not be written or put in place is
// NotWrittenMessage with Otherwise; one that could not be replaced or
// removed is named with what could not be done, or, in a folder with the
// sticky bit, as another user's file (AnotherUsersFileMessage); a folder whose sync failed is
// DiskErrorMessage. The caller names the order for its journal's failures;
// left to this, they are NotWrittenMessage of the journal.
std::string GroupFailureMessage(const SafeFileGroup& Group, const std::string& Otherwise);

} // namespace velto
