// An INI file: written back unchanged, every section and key read, one
// value written back.
#include "FuzzSupport.h"

#include "platform/IniStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace velto;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (int codePage : {1252, 65001}) {
        IniStore s = IniStore::fromBytes(input, "x.ini", codePage);
        // Unchanged, a file in the code page is written back byte for byte,
        // whatever its line ends.
        if (!s.readAsUtf8() && s.bytes() != input)
            std::abort();
        for (const std::string& section : s.sections())
            for (const std::string& key : s.keys(section))
                s.value(section, key);
        s.setValue("Auftrag", "STKL1", "1 60");
        s.bytes();
    }
    return 0;
}
