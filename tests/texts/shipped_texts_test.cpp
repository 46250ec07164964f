// The shipped language files must hold every (section, key) that the code
// looks up with literal names; every new text goes into both files; and the
// language reader must give each text whole.
#include "common/Ini.h"
#include "common/Language.h"
#include "common/Paths.h"
#include "platform/CodePage.h"
#include "platform/IniStore.h"

#include <gtest/gtest.h>

#include <QString>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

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

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// One text of a language file as its line holds it, read without the
// language reader: the bytes after "=", without outer blanks and one pair
// of enclosing quotes.
struct FileText {
    std::string section, key, value; // bytes of the file
};

// The texts of a language file, each key once (the first line that holds
// it, as the reader takes it; names compared without regard to case, in
// the code page the program spells them in).
std::vector<FileText> textsOf(const std::string& bytes)
{
    std::vector<FileText> texts;
    std::set<std::string> seen;
    std::string section;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = bytes.size();
        const std::string_view line = trimmed(std::string_view(bytes).substr(pos, end - pos));
        pos = end + (bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            section = std::string(trimmed(line.substr(1, line.size() - 2)));
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        FileText t{section, std::string(trimmed(line.substr(0, eq))), std::string(trimmed(line.substr(eq + 1)))};
        if (t.value.size() >= 2 && t.value.front() == '"' && t.value.back() == '"')
            t.value = t.value.substr(1, t.value.size() - 2);
        const std::string folded = QString::fromStdString(decodeCodePage(t.section + '\n' + t.key, systemCodePage()))
                                       .toCaseFolded()
                                       .toStdString();
        if (seen.insert(folded).second)
            texts.push_back(std::move(t));
    }
    return texts;
}

std::size_t charactersOf(const std::string& utf8)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < utf8.size(); i += utf8Length(static_cast<unsigned char>(utf8[i])))
        ++n;
    return n;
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

// The reader keeps 254 characters of a text (characters of the file's code
// page, where an umlaut is one) and drops the rest without a word; every
// text of both shipped files must come out of LangText as the file holds it.
TEST(ShippedTexts, LanguageReaderGivesEveryTextWhole)
{
    struct KeepLanguage {
        std::vector<TSprach> list = Sprachen;
        LanguageFileScope file;
        ~KeepLanguage()
        {
            Sprachen = list;
            ReloadLanguageFile();
        }
    } keep;
    Sprachen = ReadLanguageList(std::string(VELTO_SOURCE_DIR) + "/data/velto_plan.ini");
    ASSERT_EQ(Sprachen.size(), 2u);

    for (const TSprach& s : Sprachen) {
        const std::string path = std::string(VELTO_SOURCE_DIR) + "/data/SPRACHEN/" + s.Datei;
        std::ifstream f(path, std::ios::binary);
        ASSERT_TRUE(f) << path;
        std::stringstream bytes;
        bytes << f.rdbuf();
        const std::vector<FileText> texts = textsOf(bytes.str());
        ASSERT_GT(texts.size(), 300u) << path;

        SprachDatei = path;
        ReloadLanguageFile();
        const int codePage = LanguageFileCodePage(path);
        std::string cut;
        for (const FileText& t : texts) {
            const std::string whole = decodeCodePage(t.value, codePage);
            const std::string shown = LangText(decodeCodePage(t.section, systemCodePage()),
                                               decodeCodePage(t.key, systemCodePage()));
            if (shown != whole)
                cut += "\n  [" + decodeCodePage(t.section, codePage) + "] " + decodeCodePage(t.key, codePage) + ": "
                    + std::to_string(charactersOf(whole)) + " characters, shown: ..."
                    + shown.substr(shown.size() > 40 ? shown.size() - 40 : 0);
        }
        EXPECT_TRUE(cut.empty()) << s.Datei << " holds texts the reader does not give whole:" << cut;
    }
}
