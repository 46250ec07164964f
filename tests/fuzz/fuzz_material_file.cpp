// A material file (.vmf).
#include "FuzzSupport.h"

#include "materials/MaterialFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace velto;
    const std::string path = fuzz::writeInput("m.vmf", {reinterpret_cast<const char*>(data), size});
    TMatDat mat;
    if (ReadMaterialFile(path, mat))
        FormatMaterialFile(mat);
    return 0;
}
