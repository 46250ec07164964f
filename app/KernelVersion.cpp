#include "app/KernelVersion.h"

#include "common/Paths.h"

#include <dlfcn.h>

namespace velto {

std::string KernelLibraryPath()
{
    return ProgPfad + "libKalvi.so";
}

VersionBlock VersionBlockFrom(KalviVersionInfoProc Proc)
{
    VersionBlock block;
    if (!Proc)
        return block;
    uint32_t translation = 0;
    int32_t count = 0;
    const KalviVersionString* table = Proc(&translation, &count);
    if (!table || count <= 0)
        return block;
    block.translations.push_back(translation);
    const std::string prefix = VersionBlock::stringPrefix(translation);
    for (int32_t i = 0; i < count; ++i)
        if (table[i].Name && table[i].Value)
            block.strings[prefix + table[i].Name] = table[i].Value;
    return block;
}

VersionBlock ReadKernelVersionBlock(const std::string& LibraryPath)
{
    void* lib = ::dlopen(LibraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        return {};
    auto proc = reinterpret_cast<KalviVersionInfoProc>(::dlsym(lib, KalviVersionInfoName));
    VersionBlock block = VersionBlockFrom(proc);
    ::dlclose(lib);
    return block;
}

} // namespace velto
