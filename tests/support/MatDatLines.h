// The lines of a material master's section compared with a list of lines,
// and shown as a list where a test's expectation fails.
#pragma once

#include "exchange/MatDatImport.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace velto {

inline bool operator==(const TMatDatLines& Lines, const std::vector<std::string>& Expected)
{
    return Lines.size() == Expected.size() && std::equal(Lines.begin(), Lines.end(), Expected.begin());
}

inline void PrintTo(const TMatDatLines& Lines, std::ostream* Out)
{
    *Out << "{";
    const char* sep = " ";
    for (const std::string_view l : Lines) {
        *Out << sep << '"' << l << '"';
        sep = ", ";
    }
    *Out << " }";
}

} // namespace velto
