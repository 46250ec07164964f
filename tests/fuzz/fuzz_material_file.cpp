// A material file (.vmf). One that the material window would save (nothing
// of it beyond its lists or beyond 32 bits) is saved under another name
// and read again: the second reading must save to the same bytes.
#include "FuzzSupport.h"

#include "materials/MaterialFile.h"
#include "tests/support/FileBytes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace velto;
    const std::string path = fuzz::writeInput("m.vmf", {reinterpret_cast<const char*>(data), size});
    TMatDat mat;
    TMaterialOverflow overflow;
    if (!ReadMaterialFile(path, mat, nullptr, &overflow))
        return 0;
    FormatMaterialFile(mat);
    if (overflow.Any())
        return 0;
    const std::string saved = fuzz::folder() + "g.vmf";
    if (!WriteMaterialFile(saved, mat))
        return 0;
    const std::string written = test::readBytes(saved);
    TMatDat again;
    TMaterialOverflow overflowAgain;
    if (!ReadMaterialFile(saved, again, nullptr, &overflowAgain) || overflowAgain.Any()
        || !WriteMaterialFile(saved, again)) {
        std::fprintf(stderr, "the saved material file does not read or save again\n");
        std::abort();
    }
    if (const std::string read = test::readBytes(saved); read != written)
        fuzz::readBackDiffers("material file", written, read);
    return 0;
}
