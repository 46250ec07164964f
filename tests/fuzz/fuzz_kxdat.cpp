// Input of the KXDAT converter, converted to its CSV lines.
#include "FuzzSupport.h"

#include "tools/kxdat2csv/Konv2CSV.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace velto;
    const std::string path = fuzz::writeInput("k.kxdat", {reinterpret_cast<const char*>(data), size});
    std::vector<TCsvPart> parts;
    ReadKxdatFile(path, parts);
    for (const TCsvPart& p : parts)
        FormatCsvLine(p, ",");
    return 0;
}
