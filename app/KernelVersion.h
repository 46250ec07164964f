// The version table of the kernel library. A shared library on Linux has no
// version block, so the library carries its table as tagged text inside the
// file, and the program reads it from the file without loading it.
#pragma once

#include "common/Version.h"

#include <string>
#include <string_view>

namespace velto {

// The tag that opens the table in the library file.
inline constexpr std::string_view KalviVersionTag{"VELTO-VERSIONINFO\0", 18};

// The kernel library in the program folder.
std::string KernelLibraryPath();

// The table found in the bytes of a library file: after the tag, the
// translation as eight hexadecimal digits, then name and value pairs closed
// by zero bytes, ended by an empty name. No tag, a damaged translation or a
// table running off the end give an empty block ("no version block").
VersionBlock VersionBlockFromFileBytes(std::string_view Bytes);

// Reads the library file and its table; a missing or unreadable file gives
// an empty block.
VersionBlock ReadKernelVersionBlock(const std::string& LibraryPath);

} // namespace velto
