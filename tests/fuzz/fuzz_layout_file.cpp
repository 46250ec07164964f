// A table layout file (.desk): every grid's columns as the windows lay
// them out.
#include "FuzzSupport.h"

#include "order/DeskGrid.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace velto;
    // A new name each time: the INI reader keeps what it read by file.
    static unsigned n = 0;
    const std::string path = fuzz::writeInput("t" + std::to_string(n++ % 2) + ".desk",
                                              {reinterpret_cast<const char*>(data), size});
    struct Grid {
        const char *section, *prefix;
        int n;
    };
    for (const Grid g : {Grid{"Auftrag", "STKL", 8}, Grid{"Auftrag", "MVL", 12}, Grid{"Material", "STD", 12},
                         Grid{"Material", "F", 8}})
        LayoutColumns(ReadLayoutEntries(path, g.section, g.prefix, g.n));
    return 0;
}
