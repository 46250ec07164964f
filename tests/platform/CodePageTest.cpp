#include "platform/CodePage.h"

#include <gtest/gtest.h>

using namespace velto;

TEST(CodePage, RoundTripsAndUnmappableCharacters)
{
    const struct {
        int codePage;
        const char* bytes;
        const char* utf8;
    } cases[] = {
        {1252, "Gr\xF6\xDF" "e \x80 \x84x\x93", "Größe € „x“"},
        {1251, "\xC7\xE0\xEA\xF0\xFB\xF2\xFC \xA8\xB8", "Закрыть Ёё"},
        {1250, "\xA3\xF3\x9F", "Łóź"},
        {850, "\x81\x84\x9A", "üäÜ"}, // the OEM page of driver files
        {1253, "\xC1\xE2\xE3", "Αβγ"},
        {1252, "plain ASCII", "plain ASCII"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        EXPECT_EQ(decodeCodePage(c.bytes, c.codePage), c.utf8);
        EXPECT_EQ(encodeCodePage(c.utf8, c.codePage), c.bytes);
    }
    // Characters the page lacks become '?', one per character.
    EXPECT_EQ(encodeCodePage("Größe Закрыть 中", 1252), "Gr\xF6\xDF" "e ??????? ?");
    EXPECT_EQ(encodeCodePage("Größe Ё", 1251), "Gr??e \xA8");
    // Bytes the page leaves undefined decode to '?', and invalid UTF-8 too.
    EXPECT_EQ(decodeCodePage("a\x81" "b", 1252), "a?b");
    EXPECT_EQ(encodeCodePage("a\xFF" "b", 1252), "a?b");
}

TEST(CodePage, SystemCodePageIsSettable)
{
    EXPECT_EQ(systemCodePage(), 1252);
    setSystemCodePage(1250);
    EXPECT_EQ(systemCodePage(), 1250);
    setSystemCodePage(1252);
}

// The writers refuse what the code page cannot hold instead of replacing
// it: every such character is listed once, in the order of appearance.
TEST(CodePage, CheckedEncodingListsWhatThePageCannotHold)
{
    struct Case {
        int codePage;
        const char* utf8;
        bool ok;
        const char* bytes;      // when ok
        const char* unmappable; // when not
    };
    const Case cases[] = {
        {1252, "Eiche geölt Süd € „x“", true, "Eiche ge\xF6lt S\xFC" "d \x80 \x84x\x93", ""},
        {1252, "plain", true, "plain", ""},
        {1252, "Ω ab Ω ☺ Закрыть", false, nullptr, "Ω☺Закрыть"},
        {1251, "Größe Ё", false, nullptr, "öß"},
        {1252, "a\xFF" "b", false, nullptr, "\xFF"}, // not UTF-8 at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        std::string out, unmappable = "stale";
        EXPECT_EQ(encodeCodePageChecked(c.utf8, c.codePage, out, unmappable), c.ok);
        if (c.ok) {
            EXPECT_EQ(out, c.bytes);
            EXPECT_EQ(unmappable, "");
        } else {
            EXPECT_EQ(unmappable, c.unmappable);
        }
    }
}

// The lists of unwritable characters are merged character by character: a
// stray byte is no part of a character listed before it.
TEST(CodePage, NotedCharactersAreComparedWhole)
{
    std::string list = "\xC4\x80"; // Ā
    noteCharacters(list, "\x80\xC4\x80Ω\x80Ω");
    EXPECT_EQ(list, "\xC4\x80\x80Ω");
}

TEST(CodePage, Utf8TextKeepsItsCharactersAndReadsStrayBytesFromTheCodePage)
{
    EXPECT_EQ(decodeUtf8Text("Türblatt groß", 1252), "Türblatt groß");
    // Code-page bytes between valid sequences: 0xE4 is "ä" in 1252.
    EXPECT_EQ(decodeUtf8Text("K\xE4" "se S\xC3\xBC" "d", 1252), "Käse Süd");
    // Overlong forms, surrogates and cut sequences are no UTF-8 either.
    EXPECT_EQ(decodeUtf8Text("\xC0\xAF", 1252), "À¯");
    EXPECT_EQ(decodeUtf8Text("\xED\xA0\x80", 1252), "í\xC2\xA0€");
    EXPECT_EQ(decodeUtf8Text("a\xC3", 1252), "aÃ");
}
