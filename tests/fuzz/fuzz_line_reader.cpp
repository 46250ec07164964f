// The line reader and every field parser of the line-oriented files.
#include "FuzzSupport.h"

#include "common/LineReader.h"
#include "tests/support/TextLines.h"

#include <fcntl.h>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace velto;
    const std::string path = fuzz::writeInput("l.txt", {reinterpret_cast<const char*>(data), size});
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::string line;
    // The reader line by line and the reader of whole files agree.
    std::vector<std::string> lines;
    const std::vector<std::string> whole = DecodeLines({reinterpret_cast<const char*>(data), size});
    while (ReadFileLine(fd, line) > 0) {
        lines.push_back(line);
        for (int n = 0; n < 8; ++n) {
            int f = n;
            GetFieldInt(f, line);
            f = n;
            GetFieldCurr(f, line);
            f = n;
            GetFieldStr(f, line);
            int d = n;
            GetFieldDigit(n, d, line);
            GetLabelValue(n, line);
            GetLabelInt(n, 0, line);
        }
        for (const char* tag : {"A", "I", "S", "G", "z", "\""}) {
            GetTagInt(line, tag);
            GetTagStr(line, tag);
            GetTagIntN(line, tag, 3);
            GetTagCurr(line, tag);
        }
        GetQuotedText(0, line);
        LayoutColPos(line);
        LayoutColWidth(line);
    }
    ::close(fd);
    if (lines != whole)
        __builtin_trap();
    // The reader of files held in memory too, from the start and from the
    // line after the first one.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> inMemory;
    TTextLines text(bytes);
    std::size_t second = 0;
    while (text.Next(line)) {
        if (inMemory.empty())
            second = text.Position();
        inMemory.push_back(line);
    }
    if (inMemory != whole)
        __builtin_trap();
    std::size_t n = 1;
    for (TTextLines rest(bytes, second); rest.Next(line); ++n)
        if (n >= whole.size() || line != whole[n])
            __builtin_trap();
    if (!whole.empty() && n != whole.size())
        __builtin_trap();
    return 0;
}
