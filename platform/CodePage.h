// The data files' 8-bit code pages. Text in memory is UTF-8; files are
// written and read in a Windows code page (1252 by default, a language file
// in the code page of its character set). Unmappable characters become '?'.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velto {

// Bytes in the given Windows code page (1250, 1251, 1252, 1253, 1254, 1257,
// 850 ...) to UTF-8.
std::string decodeCodePage(std::string_view bytes, int codePage);

// UTF-8 to bytes in the given code page; a character the page lacks becomes '?'.
std::string encodeCodePage(std::string_view utf8, int codePage);

// The same, refusing what the page lacks instead of replacing it: false when
// a character cannot be written (out is then incomplete); unmappable lists
// every such character once, in the order they first appear.
bool encodeCodePageChecked(std::string_view utf8, int codePage, std::string& out, std::string& unmappable);

// Adds each UTF-8 character of chars to list unless list holds it already;
// characters are compared whole, so a stray byte is never taken for part
// of another character.
void noteCharacters(std::string& list, std::string_view chars);

// Text that announced itself as UTF-8 (by its byte-order mark) to UTF-8:
// valid sequences are kept as they are; a byte that is no part of a valid
// sequence (a line added later by a program writing the code page) is
// decoded from fallbackCodePage, so that nothing is lost.
std::string decodeUtf8Text(std::string_view bytes, int fallbackCodePage);

// A UTF-8 byte-order mark that an editor put before a file's first line: it
// is no part of the text, and the sign that the file is UTF-8 text.
inline constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";

// The bytes after a UTF-8 mark at their start; utf8 tells whether there was
// one.
std::string_view afterUtf8Mark(std::string_view bytes, bool& utf8);

// Text of a file in memory: decodeUtf8Text when the file announced UTF-8 by
// its mark (codePage decodes a stray byte), otherwise decodeCodePage. The
// one rule of every reader of the data and INI files.
std::string decodeFileText(std::string_view bytes, bool utf8, int codePage);

// Bytes of the UTF-8 character that begins with lead byte c (1 for a stray
// continuation byte, so that a walk always advances).
constexpr std::size_t utf8Length(unsigned char c)
{
    if (c < 0x80) return 1;
    if ((c >> 5) == 0x6) return 2;
    if ((c >> 4) == 0xE) return 3;
    if ((c >> 3) == 0x1E) return 4;
    return 1;
}

// The system code page that order, material, NC, driver and INI files use.
int systemCodePage();
void setSystemCodePage(int codePage);

} // namespace velto
