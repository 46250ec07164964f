// Shared by the order harnesses: everything an order would write, and an
// operator who says Yes.
#pragma once

#include "order/files/OrderFiles.h"

#include <string>

namespace velto::fuzz {

// Each material's order file and companions, one after another.
inline std::string orderText(TOrdDat& Ord)
{
    std::string all;
    for (std::size_t k = 0; k < Ord.Materialien.size(); ++k)
        all += FormatOrderFile(Ord, k) + "\n#N#\n" + FormatGrooveFile(Ord, k) + "\n#F#\n" + FormatWindowFile(Ord, k)
            + "\n#Z#\n" + FormatExtraFile(Ord, k) + "\n#FILE#\n";
    return all;
}

// Answers Yes to every question: a save of values read otherwise than their
// files held them (numbers beyond 32 bits) writes what the order holds.
struct SaysYes : TOrderUi {
    int MessageBox(const std::string&, const std::string&, int) override { return IdYes; }
};

} // namespace velto::fuzz
