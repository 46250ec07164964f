// An INI file: every section and key read, one value written back.
#include "FuzzSupport.h"

#include "platform/IniStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace velto;
    for (int codePage : {1252, 65001}) {
        IniStore s = IniStore::fromBytes({reinterpret_cast<const char*>(data), size}, "x.ini", codePage);
        for (const std::string& section : s.sections())
            for (const std::string& key : s.keys(section))
                s.value(section, key);
        s.setValue("Auftrag", "STKL1", "1 60");
        s.bytes();
    }
    return 0;
}
