// Text that goes into the fields of the line-oriented data files. A field
// lies on one line and holds what the file's code page can hold: typed or
// pasted line breaks are taken over as blanks, and a character the code
// page lacks is reported before anything is written, never replaced.
#pragma once

#include <string>
#include <string_view>

namespace velto {

// Typed or pasted text as a field takes it over: every line break (CR, LF
// or CR LF) becomes one blank.
std::string SingleLineText(std::string_view Text);

// A text of a file's field without its NUL bytes: a NUL is no character of
// any text (a damaged file, filled with zeros where a power failure cut its
// writing short), and a reader that kept one in a text would give the
// writer a line the readers refuse. Dropped is set when there was one, and
// left as it was otherwise.
std::string WithoutNul(std::string_view Text, bool& Dropped);

// The message that FileName was not written because its code page cannot
// hold Characters (as encodeCodePageChecked lists them).
std::string UnwritableCharactersMessage(const std::string& FileName, const std::string& Characters);

// Its line that names the characters, a blank between each two.
std::string UnwritableCharactersLine(const std::string& Characters);

} // namespace velto
