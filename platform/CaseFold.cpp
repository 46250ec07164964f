/*
 * Compares and orders UTF-8 names without regard to letter case: foldCase lowers each letter, by
 * plain ASCII arithmetic when no byte is 0x80 or above and by Qt's Unicode case folding otherwise,
 * and the comparisons fold both sides first.
 */
#include "platform/CaseFold.h"

#include <QString>

#include <algorithm>

namespace velto {

std::string foldCase(std::string_view utf8)
{
    bool ascii = true;
    for (unsigned char c : utf8)
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    // Only A to Z change here, so pure ASCII text needs no round trip through QString.
    if (ascii) {
        std::string out(utf8);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    const QByteArray folded =
        QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toCaseFolded().toUtf8();
    return std::string(folded.constData(), static_cast<std::size_t>(folded.size()));
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    return foldCase(a) == foldCase(b);
}

bool asciiStartsWithNoCase(std::string_view Text, std::string_view Prefix)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return Text.size() >= Prefix.size()
        && std::equal(Prefix.begin(), Prefix.end(), Text.begin(), [&](char a, char b) { return lower(a) == lower(b); });
}

bool lessNoCase(std::string_view a, std::string_view b)
{
    const std::string fa = foldCase(a);
    const std::string fb = foldCase(b);
    if (fa != fb)
        return fa < fb;
    // Tie break: "A" and "a" fold alike, so the raw bytes decide and "A" (0x41) comes before "a"
    // (0x61).
    return a < b;
}

} // namespace velto
