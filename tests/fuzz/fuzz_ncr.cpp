// A main NC result file (.ncr) read back into a material's plans.
#include "FuzzSupport.h"

#include "order/run/ResultReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace velto;
    const std::string path = fuzz::writeInput("r.ncr", {reinterpret_cast<const char*>(data), size});
    TMOrd m;
    ReadCuttingPlanFile(m, path);
    return 0;
}
