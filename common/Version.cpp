/*
 * Builds the program's version block from the generated version table and reads the program name
 * and version out of it. programVersionBlock files the strings under the prefix of the one
 * translation it adds. ReadVersionInfo looks them up under the prefix of the block's first
 * translation, so the two prefixes match.
 */
#include "common/Version.h"

#include "VersionInfo.h"

#include <cstdio>

namespace velto {

std::string VersionBlock::stringPrefix(std::uint32_t translation)
{
    const std::uint32_t language = translation & 0xFFFFu;
    const std::uint32_t codePage = translation >> 16;
    char buf[32];
    // The translation holds the language in its low half, but the prefix puts it first: language
    // 0x0407 with code page 0x04E4 gives 0x040704E4, written "040704e4".
    std::snprintf(buf, sizeof buf, "\\StringFileInfo\\%8.8x\\", language * 65536u + codePage);
    return buf;
}

std::optional<std::string> VersionBlock::query(const std::string& path) const
{
    const auto it = strings.find(path);
    if (it == strings.end())
        return std::nullopt;
    return it->second;
}

VersionBlock programVersionBlock()
{
    VersionBlock block;
    const std::uint32_t translation =
        versioninfo::VersionLanguage | (static_cast<std::uint32_t>(versioninfo::VersionCodePage) << 16);
    block.translations.push_back(translation);
    const std::string prefix = VersionBlock::stringPrefix(translation);
    for (const auto& s : versioninfo::VersionStrings)
        if (s.value)
            block.strings[prefix + s.name] = s.value;
    return block;
}

void ReadVersionInfo()
{
    ReadVersionInfo(programVersionBlock());
}

void ReadVersionInfo(const VersionBlock& block)
{
    if (block.empty() || block.translations.empty())
        return;
    const std::string prefix = VersionBlock::stringPrefix(block.translations.front());
    if (const auto name = block.query(prefix + "InternalName"))
        ProgName = *name;
    // FileVersion is read before Comments so the comment is appended to the version just read;
    // without a FileVersion it goes onto the current ProgVersion.
    if (const auto version = block.query(prefix + "FileVersion"))
        ProgVersion = *version;
    // A comment is added also when it is empty (the version then ends in a
    // blank), as the version has always been composed.
    if (const auto comment = block.query(prefix + "Comments"))
        ProgVersion = ProgVersion + " " + *comment;
}

} // namespace velto
