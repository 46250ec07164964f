// Path helpers. Inside the program paths use "/" and folders end with "/".
// Names that users type or that come from other systems (order and material
// files, drivers) are found without regard to case, and listings are sorted
// by name, so that the result does not depend on the file system's order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velto {

// Backslashes become "/" (values written on Windows).
std::string toSlashes(std::string_view path);

// The folder with a trailing "/" (an empty text stays empty).
std::string withTrailingSlash(std::string folder);

// folder + name, with exactly one "/" between them.
std::string joinPath(std::string_view folder, std::string_view name);

// The file name part after the last "/"; the folder part including the "/".
std::string fileNamePart(std::string_view path);
std::string folderPart(std::string_view path);
// The file name part without its last extension ("a.b.S01" gives "a.b",
// ".vmf" gives "").
std::string baseNamePart(std::string_view path);

// The path with the extension of its file name part replaced by ext (which
// includes the dot, or is empty to drop it); a name without extension gets
// ext appended.
std::string changeFileExt(std::string_view path, std::string_view ext);

// True for "C:", "C:\..." and "\\server\..." style values, which name a
// Windows drive or network share and have no meaning here.
bool isWindowsAbsolute(std::string_view path);

bool fileExists(const std::string& path);    // a regular file (or a link to one)
bool folderExists(const std::string& path);

// A name that may become a file name inside a folder: not empty, no "/" or
// "\", not "." or "..", no control characters.
bool isPlainFileName(std::string_view name);

// Wildcard match with "*" and "?" without regard to case.
bool wildcardMatchNoCase(std::string_view name, std::string_view pattern);

// The full path of the file called `name` in `folder`, found without regard
// to case; an exact match wins over other spellings, and among several other
// spellings the first in name order. Empty when there is none.
std::string findFileNoCase(const std::string& folder, const std::string& name);

// A full path whose file name part is looked up without regard to case;
// the path itself when it exists, empty when no spelling exists.
std::string resolveNoCase(const std::string& path);

// The names (not paths) of the regular files in `folder` matching `pattern`
// ("*.vmf", "Auftrag1.S*") without regard to case, sorted by name
// case-insensitively. Hidden files (leading ".") match only a pattern that
// starts with ".". A missing folder gives an empty list.
std::vector<std::string> listFilesNoCase(const std::string& folder, const std::string& pattern);

} // namespace velto
