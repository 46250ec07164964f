// An order of one material: .S01 with its .N01, .F01 and .Z01 companions
// (input parts in that order), opened as the main window opens an order.
#include "FuzzSupport.h"

#include "order/OrderFiles.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace velto;
    const auto p = fuzz::parts(data, size, 4);
    static const char* names[] = {"F.S01", "F.N01", "F.F01", "F.Z01"};
    for (std::size_t i = 0; i < 4; ++i)
        std::remove((fuzz::folder() + names[i]).c_str());
    for (std::size_t i = 0; i < p.size(); ++i)
        fuzz::writeInput(names[i], p[i]);
    TOrderDoc doc;
    OpenOrderFiles(doc, fuzz::folder() + "F.S01", nullptr);
    return 0;
}
