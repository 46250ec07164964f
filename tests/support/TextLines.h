// The lines of a file's bytes as lists, taken apart here by the line
// reader's rule written out plainly: the tests' reference for the readers
// (ReadFileLine, TTextLines, TFileLines), and the benchmarks' list of a
// file's lines. The program's readers take a line at a time instead.
#pragma once

#include "platform/CodePage.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace velto {

// Each line without its line end and not decoded, empty lines included; a
// line end at the very end adds no empty line. In bytes with a line feed
// anywhere, lines end at line feeds and every carriage return is dropped;
// in bytes without one, a line ends at each carriage return. A UTF-8 mark
// at the start is no part of the first line, and the mark alone is one
// empty line.
inline std::vector<std::string> SplitLines(std::string_view Bytes)
{
    bool mark = false;
    const std::string_view text = afterUtf8Mark(Bytes, mark);
    const char end = text.find('\n') == std::string_view::npos ? '\r' : '\n';
    std::vector<std::string> lines;
    if (mark && text.empty())
        lines.emplace_back();
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t to = std::min(text.find(end, from), text.size());
        std::string& line = lines.emplace_back();
        for (const char c : text.substr(from, to - from))
            if (c != '\r')
                line += c;
        from = to + 1;
    }
    return lines;
}

// The same lines decoded as ReadFileLine decodes them: as UTF-8 where the
// mark announces it, otherwise in the system code page.
inline std::vector<std::string> DecodeLines(std::string_view Bytes)
{
    bool utf8 = false;
    afterUtf8Mark(Bytes, utf8);
    std::vector<std::string> lines = SplitLines(Bytes);
    for (std::string& line : lines)
        line = decodeFileText(line, utf8, systemCodePage());
    return lines;
}

} // namespace velto
