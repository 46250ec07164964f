// The line reader and every field parser of the line-oriented files.
#include "FuzzSupport.h"

#include "common/LineReader.h"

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
    return 0;
}
