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
