// An order file of many parts-list rows, written and counted cheaply: the
// header line of one material, then Rows short lines "E <id>" (the reader
// gives a row's missing fields their defaults). For the tests of the bound
// on the rows the program holds.
#pragma once

#include <cstddef>
#include <string>

namespace velto::test {

inline std::string ShortRowsOrderFile(std::size_t Rows, const std::string& Material = "Eiche")
{
    std::string s = "\"Zuta2000\" 1 \"" + Material + "\" 190 \"\" 100 e\r\nA 0 e\r\n";
    s.reserve(s.size() + Rows * 10);
    for (std::size_t id = 1; id <= Rows; ++id)
        s += "E " + std::to_string(id) + "\r\n";
    return s;
}

} // namespace velto::test
