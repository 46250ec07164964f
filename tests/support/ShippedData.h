// The shipped data folder copied into a test's program folder, with the
// order and material folders left empty: tests that list, import or compose
// orders and materials bring their own and count exactly those.
#pragma once

#include <filesystem>
#include <string>

namespace velto::test {

inline void copyShippedDataWithoutSample(const std::string& folder)
{
    namespace fs = std::filesystem;
    fs::copy(std::string(VELTO_SOURCE_DIR) + "/data", folder, fs::copy_options::recursive);
    for (const char* sub : {"Auftraege", "Material"})
        for (const auto& entry : fs::directory_iterator(folder + "/" + sub))
            if (entry.path().filename() != ".keep")
                fs::remove_all(entry.path());
}

} // namespace velto::test
