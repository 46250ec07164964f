// Shared by the fuzz harnesses: the input as a file in a folder of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace velto::fuzz {

// A temporary folder for the whole run, ending with "/".
inline const std::string& folder()
{
    static const std::string path = [] {
        char name[] = "/tmp/velto-fuzz-XXXXXX";
        const char* made = ::mkdtemp(name);
        if (!made)
            std::abort();
        return std::string(made) + "/";
    }();
    return path;
}

// Writes bytes to folder() + name and returns the path.
inline std::string writeInput(const std::string& name, std::string_view bytes)
{
    const std::string path = folder() + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

// The input cut into parts at each line "#FILE#" (the seeds join several
// files of one order this way).
inline std::vector<std::string_view> parts(const std::uint8_t* data, std::size_t size, std::size_t most)
{
    std::string_view all(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> out;
    constexpr std::string_view mark = "\n#FILE#\n";
    while (out.size() + 1 < most) {
        const std::size_t p = all.find(mark);
        if (p == std::string_view::npos)
            break;
        out.push_back(all.substr(0, p));
        all.remove_prefix(p + mark.size());
    }
    out.push_back(all);
    return out;
}

// A round trip that gave Second where First was written: says where the two
// differ first (the line there, from each) and ends the run.
[[noreturn]] inline void readBackDiffers(const std::string& What, const std::string& First, const std::string& Second)
{
    std::size_t i = 0;
    while (i < First.size() && i < Second.size() && First[i] == Second[i])
        ++i;
    const std::size_t from = First.rfind('\n', i == 0 ? 0 : i - 1);
    const std::size_t start = from == std::string::npos ? 0 : from + 1;
    auto lineOf = [start](const std::string& s) { return s.substr(start, s.find('\n', start) - start); };
    std::fprintf(stderr, "%s read back differs at byte %zu\nfirst:  %s\nsecond: %s\n", What.c_str(), i,
                 lineOf(First).c_str(), lineOf(Second).c_str());
    std::abort();
}

} // namespace velto::fuzz
