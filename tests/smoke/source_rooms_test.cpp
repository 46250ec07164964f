#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

// The order folder holds three rooms, one above the other: the order files
// (order/files), the run's binding to the kernel (order/run) and the order
// window (order/ itself). A room includes nothing of a room above it, and
// the print, the import and export and the copy to a medium use the files
// and the run without the window.
namespace {

namespace fs = std::filesystem;

// The project headers a source file includes ("order/AuftrForm.h" ...).
std::vector<std::string> includesOf(const fs::path& File)
{
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> r;
    std::ifstream in(File);
    std::smatch m;
    for (std::string line; std::getline(in, line);)
        if (std::regex_search(line, m, include))
            r.push_back(m[1]);
    return r;
}

// A header of the order window: directly in order/, not in one of its rooms.
bool isWindowHeader(const std::string& Include)
{
    return Include.rfind("order/", 0) == 0 && Include.find('/', 6) == std::string::npos;
}

} // namespace

TEST(SourceRooms, NoRoomIncludesARoomAboveIt)
{
    const fs::path root(VELTO_SOURCE_DIR);
    const struct {
        const char* folder;
        bool (*forbidden)(const std::string&);
    } rules[] = {
        {"order/files", [](const std::string& i) { return isWindowHeader(i) || i.rfind("order/run/", 0) == 0; }},
        {"order/run", isWindowHeader},
        {"print", isWindowHeader},
        {"exchange", isWindowHeader},
        {"nc", [](const std::string& i) { return i.rfind("order/", 0) == 0; }},
    };
    int files = 0;
    for (const auto& rule : rules) {
        const fs::path folder = root / rule.folder;
        ASSERT_TRUE(fs::is_directory(folder)) << rule.folder;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h")
                continue;
            ++files;
            for (const std::string& include : includesOf(entry.path()))
                EXPECT_FALSE(rule.forbidden(include))
                    << fs::relative(entry.path(), root).string() << " includes " << include;
        }
    }
    EXPECT_GT(files, 50); // the folders were read
}
