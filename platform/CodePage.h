// The data files' 8-bit code pages. Text in memory is UTF-8; files are
// written and read in a Windows code page (1252 by default, a language file
// in the code page of its character set). Unmappable characters become '?'.
#pragma once

#include <string>
#include <string_view>

namespace velto {

// Bytes in the given Windows code page (1250, 1251, 1252, 1253, 1254, 1257,
// 850 ...) to UTF-8.
std::string decodeCodePage(std::string_view bytes, int codePage);

// UTF-8 to bytes in the given code page; a character the page lacks becomes '?'.
std::string encodeCodePage(std::string_view utf8, int codePage);

// The system code page that order, material, NC, driver and INI files use.
int systemCodePage();
void setSystemCodePage(int codePage);

} // namespace velto
