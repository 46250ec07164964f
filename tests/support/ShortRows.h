// Short rows, written and counted cheaply, for the tests and benchmarks of
// the bounds on what the program holds: an order file of one material whose
// rows are "E <id>" lines (the reader gives a row's missing fields their
// defaults), and import input whose rows are "1;2;3;4;5" lines. Each by its
// number of rows, or as many as fill a number of bytes.
#pragma once

#include <cstddef>
#include <limits>
#include <string>

namespace velto::test {

inline constexpr std::size_t Unbounded = std::numeric_limits<std::size_t>::max();

// Lines Line(i) for i = 1 ... Count, each ended by CR LF; no more than fit
// in Bytes.
template <class LineFn>
std::string GeneratedLines(std::size_t Count, LineFn&& Line, std::size_t Bytes = Unbounded)
{
    std::string s;
    if (Bytes != Unbounded)
        s.reserve(Bytes);
    for (std::size_t i = 1; i <= Count; ++i) {
        const std::string l = std::string(Line(i)) + "\r\n";
        if (s.size() + l.size() > Bytes)
            break;
        s += l;
    }
    return s;
}

// The first line of an order file of Material.
inline std::string OrderFileHeader(const std::string& Material = "Eiche")
{
    return "\"Zuta2000\" 1 \"" + Material + "\" 190 \"\" 100 e\r\nA 0 e\r\n";
}

inline std::string ShortRowsOrderFile(std::size_t Rows, const std::string& Material = "Eiche")
{
    return OrderFileHeader(Material) + GeneratedLines(Rows, [](std::size_t id) { return "E " + std::to_string(id); });
}

// An order file of at most Bytes bytes.
inline std::string ShortRowsOrderFileOfSize(std::size_t Bytes, const std::string& Material = "Eiche")
{
    const std::string head = OrderFileHeader(Material);
    return head
        + GeneratedLines(Unbounded, [](std::size_t id) { return "E " + std::to_string(id); }, Bytes - head.size());
}

inline std::string ShortImportRows(std::size_t Rows, std::size_t Bytes = Unbounded)
{
    return GeneratedLines(Rows, [](std::size_t) { return "1;2;3;4;5"; }, Bytes);
}

} // namespace velto::test
