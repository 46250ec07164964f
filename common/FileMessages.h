// The messages that name a file which the program would not read or write
// because of what stands at its name: a file larger than any of its kind,
// or something other than a plain file where a save would write.
#pragma once

#include "platform/SafeFile.h"

#include <string>

namespace velto {

// FileName, then that it is larger than Bound (in whole megabytes) and not
// read.
std::string FileTooLargeMessage(const std::string& FileName, long long Bound = MaxReadFileBytes);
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

} // namespace velto
