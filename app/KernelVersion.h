// The version table of the kernel library, read through the loaded
// library: a shared library on Linux has no version block, so the kernel
// exports its table as a function.
#pragma once

#include "common/Version.h"

#include <cstdint>
#include <string>

// What the kernel library exports for it (C linkage, default visibility):
//   const KalviVersionString* KalviVersionInfo(uint32_t* Translation, int32_t* Count);
// Translation receives language + 65536 * code page; the result points to
// Count name/value pairs that live as long as the library is loaded.
struct KalviVersionString {
    const char* Name;
    const char* Value;
};
using KalviVersionInfoProc = const KalviVersionString* (*)(uint32_t* Translation, int32_t* Count);

namespace velto {

// The name of the export above.
inline constexpr const char* KalviVersionInfoName = "KalviVersionInfo";
// The kernel library in the program folder.
std::string KernelLibraryPath();

// Loads the library (by its absolute path, so no search path can swap it),
// reads its table and unloads it. A missing library, a missing export or an
// empty table give an empty block ("no version block").
VersionBlock ReadKernelVersionBlock(const std::string& LibraryPath);
// The same from the export itself (tests pass their own).
VersionBlock VersionBlockFrom(KalviVersionInfoProc Proc);

} // namespace velto
