// The run keeps its driver, the line it reads and its bound on rows
// private; the field tests set the first two directly, and the tests of
// the bound lower it, so that a few rows pass it.
#pragma once

#include "exchange/ImportRun.h"

#include <cstddef>
#include <string>

namespace velto {

struct TImportRunProbe {
    static TImportDriver& Driver(TImportRun& Run) { return Run.driver_; }
    static std::string& CurrentLine(TImportRun& Run) { return Run.currentLine_; }
    static std::size_t& RowBound(TImportRun& Run) { return Run.rowBound_; }
};

} // namespace velto
