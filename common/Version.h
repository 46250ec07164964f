// The program's name and version, shown in the main window's caption and
// the information window, used as a message-box caption and written into
// the NC files. They come from the version table the build generates; the
// initial values stand until it has been read, or when it is missing.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velto {

inline std::string ProgName = "velto-plan";
inline std::string ProgVersion = "V???";

// A version block as a binary carries it: its translations (language in the
// low 16 bits, code page in the high 16 bits) and its strings under their
// query paths ("\StringFileInfo\040704e4\FileVersion").
struct VersionBlock {
    std::vector<std::uint32_t> translations;
    std::map<std::string, std::string> strings;

    bool empty() const { return translations.empty() && strings.empty(); }
    // The query prefix of a translation: "\StringFileInfo\" + eight
    // lower-case hex digits of language * 65536 + code page + "\".
    static std::string stringPrefix(std::uint32_t translation);
    std::optional<std::string> query(const std::string& path) const;
};

// The program's own block, built from the generated version table.
VersionBlock programVersionBlock();

// Sets ProgName and ProgVersion from the program's own block.
void ReadVersionInfo();
// The same from a given block (an empty block keeps the initial values).
void ReadVersionInfo(const VersionBlock& block);

} // namespace velto
