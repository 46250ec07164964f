// An export driver (.exp): settings, templates and variable formats.
#include "FuzzSupport.h"

#include "exchange/ExportDriver.h"

// Reads the input as an export driver named e0.exp or e1.exp by the parity of its size; the
// variable table is built into def before the driver is read with it, and nothing read is checked.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace velto::ExportUnit;
    const std::string path = velto::fuzz::writeInput("e" + std::to_string(size % 2) + ".exp",
                                                     {reinterpret_cast<const char*>(data), size});
    TExportDriver driver;
    TexpDef def;
    BuildVarTable(def);
    ReadExportDriver(path, driver, def);
    return 0;
}
