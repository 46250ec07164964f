// An import driver (.ueb) with its field definitions.
#include "FuzzSupport.h"

#include "exchange/ImportDriver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace velto;
    const std::string path = fuzz::writeInput("i" + std::to_string(size % 2) + ".ueb",
                                              {reinterpret_cast<const char*>(data), size});
    ReadImportDriver(path);
    return 0;
}
