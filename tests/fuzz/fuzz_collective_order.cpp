// A collective order (.S00) and one order file it may list (parts in that
// order; the order file is C1.S01).
#include "FuzzSupport.h"

#include "order/files/CollectiveOrder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace velto;
    const auto p = fuzz::parts(data, size, 2);
    const std::string s00 = fuzz::writeInput("C.S00", p[0]);
    fuzz::writeInput("C1.S01", p.size() > 1 ? p[1] : std::string_view());
    TOrderDoc doc;
    LoadCollectiveOrder(doc, s00, nullptr);
    return 0;
}
