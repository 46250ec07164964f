// Comparing names without regard to letter case, as the Windows platform
// did for INI sections and keys and for file names.
#pragma once

#include <string>
#include <string_view>

namespace velto {

// UTF-8 text with every letter in its case-folded form (Unicode folding, so
// "Ä" and "ä" compare equal; ASCII text takes a fast path).
std::string foldCase(std::string_view utf8);

// True when a and b (UTF-8) are equal without regard to letter case.
bool equalsNoCase(std::string_view a, std::string_view b);

// True when Text begins with Prefix, ASCII letters compared without regard
// to case and every other byte as it is: the test by which an order's files
// (<base>.S01, <base>.N01 ...) are told by their base name.
bool asciiStartsWithNoCase(std::string_view Text, std::string_view Prefix);

// Orders names case-insensitively; names that differ only in case are
// ordered by their bytes, so a sorted listing is the same on every run.
bool lessNoCase(std::string_view a, std::string_view b);

} // namespace velto
