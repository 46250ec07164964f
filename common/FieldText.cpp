/*
 * Prepares texts for the fields of the data files and builds the message about characters a code
 * page cannot hold. Line breaks become blanks, NUL bytes are removed, and the unwritable
 * characters are listed with a blank between each two.
 */
#include "common/FieldText.h"

#include "common/Language.h"
#include "platform/CodePage.h"

#include <algorithm>

namespace velto {

std::string SingleLineText(std::string_view Text)
{
    std::string out;
    out.reserve(Text.size());
    for (std::size_t i = 0; i < Text.size(); ++i) {
        const char c = Text[i];
        if (c == '\r' || c == '\n') {
            out += ' ';
            // A CR LF pair gives one blank, so "a\r\nb" becomes "a b". Two separate breaks, as in
            // "a\n\nb", give two blanks.
            if (c == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

std::string WithoutNul(std::string_view Text, bool& Dropped)
{
    std::string out;
    out.reserve(Text.size());
    for (const char c : Text)
        if (c != '\0')
            out += c;
    // Only a change in length shows that a NUL was dropped.
    if (out.size() != Text.size())
        Dropped = true;
    return out;
}

std::string UnwritableCharactersLine(const std::string& Characters)
{
    // One blank between the characters, so that each can be told apart.
    std::string shown;
    for (std::size_t p = 0; p < Characters.size();) {
        // utf8Length gives the byte count of the sequence that starts at this lead byte. The min
        // keeps a sequence cut short at the end inside the string.
        const std::size_t len = std::min(Characters.size() - p, utf8Length(static_cast<unsigned char>(Characters[p])));
        if (!shown.empty())
            shown += ' ';
        shown.append(Characters, p, len);
        p += len;
    }
    return LangText("ERROR", "Zeichensatz1") + " " + shown;
}

std::string UnwritableCharactersMessage(const std::string& FileName, const std::string& Characters)
{
    return FileName + "\r" + UnwritableCharactersLine(Characters) + "\r" + LangText("ERROR", "Zeichensatz2");
}

} // namespace velto
