// Material files with full lists: as many boards, remnants and filler parts
// as a material file keeps, and one line more of each, for the readers and
// rewriters that must never write such a file shorter.
#pragma once

#include "materials/MaterialFile.h"

#include <string>
#include <vector>

namespace velto::test {

struct ListCounts {
    std::size_t boards, remnants, fillers;
    bool over; // one list holds a line more than a rewrite keeps
    std::string name() const
    {
        return std::to_string(boards) + "/" + std::to_string(remnants) + "/" + std::to_string(fillers);
    }
};

inline std::vector<ListCounts> ListLimitCases()
{
    return {
        {MaxMatPlatten, MaxMatReste, MaxMatFullteile, false},
        {MaxMatPlatten + 1, 1, 1, true},
        {1, MaxMatReste + 1, 1, true},
        {1, 1, MaxMatFullteile + 1, true},
    };
}

// The board, remnant and filler lines of C, CR LF after each, as the writer
// writes them.
inline std::string ListLines(const ListCounts& C)
{
    std::string out;
    for (std::size_t i = 0; i < C.boards; ++i)
        out += "M28000 20700 50 0 100 100 150 150 0 0 \"B" + std::to_string(i) + "\"\r\n";
    for (std::size_t i = 0; i < C.remnants; ++i)
        out += "R" + std::to_string(i + 1) + " 10000 5000 2 0 0\r\n";
    for (std::size_t i = 0; i < C.fillers; ++i)
        out += "F" + std::to_string(i + 1) + " \"T\" 3000 500 5 0 0 1\r\n";
    return out;
}

} // namespace velto::test
