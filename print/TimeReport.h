// The cutting-time report: per ticked material the machine data and the
// cut-time results of each cut kind, or in its summary mode one table of
// the total time and cost per material and of the order.
#pragma once

#include "print/ListReports.h"

#include <string>

namespace velto {

class TZEQProgressBar;
struct TPageCursor;

void PrintCuttingTime(const std::string& Section, const TOrdDat& Order, const TPrintChoices& Materials,
                      TZEQProgressBar* ProgressBar);

// Places the next value of a block: reads KeyPrefix + Count, moves the
// cursor by it (a key whose column group is greater than Group returns to
// GroupTop and starts the next column), sets the font and advances Count.
// Returns the key read (empty when missing: nothing moved).
std::string PlaceListValue(TPageCursor& Cur, int& Count, int& Group, int& GroupTop, const std::string& KeyPrefix,
                           const std::string& Section);

} // namespace velto
