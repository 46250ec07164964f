// The shipped language files must hold every (section, key) that the code
// looks up with literal names; every new text goes into both files.
#include "common/Ini.h"
#include "common/Language.h"
#include "platform/IniStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

using namespace velto;
namespace fs = std::filesystem;

namespace {

using KeyPair = std::pair<std::string, std::string>;

std::set<KeyPair> collectLookups()
{
    static const char* const Folders[] = {"common", "controls", "app", "nc", "order", "print", "exchange"};
    // LangText("Section", "Key" followed by "," or ")"; the arguments may
    // stand on lines of their own. TextKey names a caption that a window's
    // control table looks up.
    static const std::regex Call(
        R"re(\b(?:LangText|TextKey)\s*\(\s*"((?:[^"\\]|\\.)*)"\s*,\s*"((?:[^"\\]|\\.)*)"\s*[,)])re");
    std::set<KeyPair> found;
    for (const char* folder : Folders) {
        const fs::path root = fs::path(VELTO_SOURCE_DIR) / folder;
        if (!fs::is_directory(root))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h"))
                continue;
            std::ifstream f(entry.path(), std::ios::binary);
            std::stringstream ss;
            ss << f.rdbuf();
            const std::string text = ss.str();
            for (std::sregex_iterator it(text.begin(), text.end(), Call), end; it != end; ++it)
                found.insert({(*it)[1].str(), (*it)[2].str()});
        }
    }
    return found;
}

} // namespace

TEST(ShippedTexts, EveryLookedUpKeyIsInBothLanguageFiles)
{
    const std::set<KeyPair> lookups = collectLookups();
    // The scan itself must work: the shared message texts are looked up
    // with literal names.
    ASSERT_TRUE(lookups.count({"FORMMAIN", "NotExist1"})) << "no LangText calls found under " << VELTO_SOURCE_DIR;

    for (const char* file : {"Deutsch.txt", "English.txt"}) {
        const std::string path = std::string(VELTO_SOURCE_DIR) + "/data/SPRACHEN/" + file;
        ASSERT_TRUE(fs::exists(path)) << path;
        const IniStore store = IniStore::load(path, 1252);
        std::string missing;
        for (const auto& [section, key] : lookups)
            if (!store.value(section, key))
                missing += "\n  [" + section + "] " + key;
        EXPECT_TRUE(missing.empty()) << file << " lacks:" << missing;
    }
}

TEST(ShippedTexts, ProgramIniListsTheShippedLanguages)
{
    const std::string ini = std::string(VELTO_SOURCE_DIR) + "/data/velto_plan.ini";
    const std::vector<TSprach> list = ReadLanguageList(ini);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Name, "Deutsch");
    EXPECT_EQ(list[1].Name, "English");
    for (const TSprach& s : list) {
        EXPECT_TRUE(fs::exists(std::string(VELTO_SOURCE_DIR) + "/data/SPRACHEN/" + s.Datei)) << s.Datei;
        EXPECT_EQ(CharsetNumber(s.Charset), 0) << s.Charset;
    }
    EXPECT_EQ(ReadIniStr("SPRACHE", "AktSprachFile", "", ini), "Deutsch");
    EXPECT_EQ(ReadIniStr("SPRACHE", "AktSpracheFile", "", ini), "Deutsch.txt");
}
