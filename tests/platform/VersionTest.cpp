/*
 * Checks how ReadVersionInfo fills the globals ProgName and ProgVersion from a version block. It
 * only reads strings under the prefix of the block's translation: InternalName replaces the name,
 * FileVersion replaces the version, and Comments is appended after a blank. A string that is
 * absent leaves its global as it was. The second test reads the program's own block and checks the
 * result against the generated VersionStrings table.
 */
#include "common/Version.h"

#include "VersionInfo.h"

#include <gtest/gtest.h>

using namespace velto;

namespace {

// Builds a block with one translation and only the strings given. A nullopt leaves that key out,
// while "" stores an empty string, which case three shows still adds the blank.
VersionBlock block(std::optional<std::string> name, std::optional<std::string> version,
                   std::optional<std::string> comment)
{
    VersionBlock b;
    b.translations = {0x04E40407}; // German, code page 1252
    const std::string prefix = "\\StringFileInfo\\040704e4\\";
    if (name)
        b.strings[prefix + "InternalName"] = *name;
    if (version)
        b.strings[prefix + "FileVersion"] = *version;
    if (comment)
        b.strings[prefix + "Comments"] = *comment;
    return b;
}

} // namespace

TEST(Version, Composition)
{
    const struct {
        VersionBlock block;
        const char* name;
        const char* version;
    } cases[] = {
        {VersionBlock(), "velto-plan", "V???"},                        // no block
        {block("vp", "1.0.0.5", std::nullopt), "vp", "1.0.0.5"},
        {block(std::nullopt, "1.0.0.5", ""), "velto-plan", "1.0.0.5 "}, // empty comment: a blank
        {block(std::nullopt, std::nullopt, "Beta"), "velto-plan", "V??? Beta"},
    };
    for (const auto& c : cases) {
        // Both globals are reset for each case because an absent string keeps the previous value.
        // For example, case two has no name, so the name stays "velto-plan".
        ProgName = "velto-plan";
        ProgVersion = "V???";
        ReadVersionInfo(c.block);
        EXPECT_EQ(ProgName, c.name);
        EXPECT_EQ(ProgVersion, c.version);
    }
    // The strings of another translation are not read.
    VersionBlock other = block("vp", "2.0", std::nullopt);
    // With a different translation the lookup uses a different prefix, so the strings stored under
    // the 040704e4 prefix are never found.
    other.translations = {0x04B00409};
    ProgVersion = "V???";
    ReadVersionInfo(other);
    EXPECT_EQ(ProgVersion, "V???");
    // The prefix puts the low 16 bits before the high 16 bits, in lowercase hex: 0x04B00409 gives
    // "040904b0".
    EXPECT_EQ(VersionBlock::stringPrefix(0x04B00409), "\\StringFileInfo\\040904b0\\");
}

TEST(Version, TheProgramsOwnTable)
{
    ProgName = "velto-plan";
    ProgVersion = "V???";
    ReadVersionInfo();
    EXPECT_EQ(ProgName, "velto-plan");
    EXPECT_NE(ProgVersion, "V???");
    // The file version of the generated table, without a comment unless
    // the build sets one.
    const char* fileVersion = nullptr;
    const char* comment = nullptr;
    // Comments may be missing from the generated table, in which case comment stays null and the
    // expected version is the file version alone.
    for (const auto& s : versioninfo::VersionStrings) {
        if (std::string(s.name) == "FileVersion")
            fileVersion = s.value;
        if (std::string(s.name) == "Comments")
            comment = s.value;
    }
    ASSERT_NE(fileVersion, nullptr);
    EXPECT_EQ(ProgVersion, comment ? std::string(fileVersion) + " " + comment : std::string(fileVersion));
    const VersionBlock b = programVersionBlock();
    EXPECT_TRUE(b.query("\\StringFileInfo\\040704e4\\ProductVersion").has_value());
    EXPECT_TRUE(b.query("\\StringFileInfo\\040704e4\\CompanyName").has_value());
}
