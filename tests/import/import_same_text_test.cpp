// The import compares and looks up names (materials, order keys, driver
// keys, captions) without converting each text for every comparison; it
// must still decide exactly as SameTextTrim does.

#include "exchange/ImportRunShared.h"

#include "common/LineReader.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

using namespace velto;

// Holds SameTextTrim as the reference and checks it against three forms: sameText in both argument
// orders, and equality of sameTextKey results.
TEST(ImportSameText, AgreesWithSameTextTrim)
{
    struct Case {
        const char* name;
        std::string a, b;
        bool same;
    };
    // Blanks and tabs at either end are trimmed, but blanks inside count. Case folds beyond ASCII,
    // including letters that fold into another block. Sharp s never expands to two letters.
    // Invalid bytes still compare: the letters around them fold, while the stray byte must match
    // itself.
    const Case cases[] = {
        {"mixed case", "Spanplatte", "sPANPLATTE", true},
        {"blanks and tabs around", " \tEiche 19\r ", "eiche 19", true},
        {"blank inside counts", "Eiche19", "Eiche 19", false},
        {"umlauts", "T\xC3\xBCr \xC3\x84", "t\xC3\x9C" "R \xC3\xA4", true},
        {"umlaut against plain letter", "T\xC3\xBCr", "Tur", false},
        {"sharp s is no double s", "Stra\xC3\x9F" "e", "STRASSE", false},
        {"sharp s beside a letter beyond U+00FF", "Stra\xC3\x9F" "e \xC5\xA0", "STRASSE \xC5\xA1", false},
        {"y with diaeresis", "\xC3\xBF", "\xC5\xB8", true},
        {"micro sign and Greek mu", "\xC2\xB5m", "\xCE\xBCM", true},
        {"micro sign and Greek capital mu", "\xC2\xB5", "\xCE\x9C", true},
        {"multiplication and division signs", "\xC3\x97", "\xC3\xB7", false},
        {"caron letters", "\xC5\xA0koda", "\xC5\xA1KODA", true},
        {"ligature oe", "\xC5\x92uvre", "\xC5\x93UVRE", true},
        {"Kelvin sign", "\xE2\x84\xAA", "k", true},
        {"long s", "\xC5\xBF", "S", true},
        {"empty and blanks", "", "   ", true},
        {"prefix only", "Eiche", "Eiche furniert", false},
        {"invalid byte", "a\xFF", "A\xFF", true},
        {"invalid byte against a letter", "a\xC3", "a\xC3\xA4", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SameTextTrim(c.a, c.b), c.same);
        EXPECT_EQ(sameText(c.a, c.b), c.same);
        // With the arguments swapped, the result must not change.
        EXPECT_EQ(sameText(c.b, c.a), c.same);
        // Equal keys must mean equal text, so a lookup keyed by sameTextKey decides as a direct
        // comparison would.
        EXPECT_EQ(sameTextKey(c.a) == sameTextKey(c.b), c.same);
    }

    // Every pair of characters of both code pages the import reads, alone
    // and between blanks and letters.
    for (const int page : {1252, 850}) {
        // Bytes 1 to 255 are each decoded from the code page to UTF-8; byte 0 is left out.
        std::vector<std::string> chars;
        for (int byte = 1; byte < 256; ++byte)
            chars.push_back(decodeCodePage(std::string(1, static_cast<char>(byte)), page));
        for (const std::string& x : chars)
            for (const std::string& y : chars) {
                // 255 × 255 = 65025 pairs per page. ASSERT stops at the first disagreement, so the
                // output names a single pair and its page.
                const bool same = SameTextTrim(x, y);
                ASSERT_EQ(sameText(x, y), same) << page << " [" << x << "] [" << y << "]";
                ASSERT_EQ(sameTextKey(x) == sameTextKey(y), same) << page << " [" << x << "] [" << y << "]";
                // Puts each character between letters, with blanks to trim on one side only, so it
                // is also compared mid-text rather than alone.
                const std::string a = " Ab" + x + "c ", b = "aB" + y + "C";
                ASSERT_EQ(sameText(a, b), SameTextTrim(a, b)) << page << " [" << a << "] [" << b << "]";
            }
    }
}
