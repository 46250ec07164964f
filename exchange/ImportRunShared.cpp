#include "exchange/ImportRunShared.h"

#include "common/LineReader.h"
#include "platform/PathUtil.h"

#include <QList>
#include <QString>

#include <algorithm>

namespace velto {

std::string lowerAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

namespace {

std::string_view trimmed(std::string_view Text)
{
    // The characters TrimText removes: control characters and the blank.
    std::size_t b = 0, e = Text.size();
    while (b < e && static_cast<unsigned char>(Text[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(Text[e - 1]) <= ' ')
        --e;
    return Text.substr(b, e - b);
}

// The character of UTF-8 Text at I, when it is one of U+0000 … U+00FF,
// folded as a case-insensitive QString comparison folds it (the micro
// sign aside, which folds to a Greek letter); I moves past it. -1 for any
// other character and for a byte that starts no character.
int nextLatin1Folded(std::string_view Text, std::size_t& I)
{
    const unsigned char c = static_cast<unsigned char>(Text[I]);
    int cp;
    if (c < 0x80) {
        cp = c;
        ++I;
    } else if ((c == 0xC2 || c == 0xC3) && I + 1 < Text.size()
               && (static_cast<unsigned char>(Text[I + 1]) & 0xC0) == 0x80) {
        cp = ((c & 0x1F) << 6) | (static_cast<unsigned char>(Text[I + 1]) & 0x3F);
        I += 2;
    } else {
        return -1;
    }
    if ((cp >= 'A' && cp <= 'Z') || (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7))
        cp += 0x20;
    return cp;
}

} // namespace

bool sameText(std::string_view A, std::string_view B)
{
    const std::string_view a = trimmed(A), b = trimmed(B);
    std::size_t i = 0, j = 0;
    // Up to the first character beyond U+00FF both texts stand at the same
    // place of their QStrings, so the first difference decides.
    while (i < a.size() && j < b.size()) {
        const int x = nextLatin1Folded(a, i), y = nextLatin1Folded(b, j);
        if (x < 0 || y < 0)
            return SameTextTrim(std::string(a), std::string(b));
        if (x != y)
            return false;
    }
    return i == a.size() && j == b.size();
}

std::string sameTextKey(std::string_view Text)
{
    const std::string_view t = trimmed(Text);
    std::string key;
    key.reserve(t.size());
    for (std::size_t i = 0; i < t.size();) {
        const int c = nextLatin1Folded(t, i);
        if (c < 0) {
            // Every character folded on its own, as the comparison does.
            QList<uint> chars = QString::fromStdString(std::string(t)).toUcs4();
            for (uint& u : chars)
                u = QChar::toCaseFolded(static_cast<char32_t>(u));
            return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), chars.size())
                .toStdString();
        }
        if (c < 0x80) {
            key += static_cast<char>(c);
        } else if (c == 0xB5) {
            key += "\xCE\xBC"; // the micro sign folds to the Greek small mu
        } else {
            key += static_cast<char>(0xC0 | (c >> 6));
            key += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return key;
}

bool semicolonsOnly(const std::string& Line)
{
    return Line.size() <= MaxSemicolonLine
        && std::all_of(Line.begin(), Line.end(), [](char c) { return c == ';'; });
}

int64_t intPartOf(Currency Value, const TImpDat& Def)
{
    return Def.Factor.raw == 0 ? Value.toInt() : Value.raw / Def.Factor.raw;
}

bool beyondCurrency(const std::string& Text)
{
    std::string t;
    for (char c : Text)
        if (c != ' ')
            t.push_back(c);
    const std::size_t first = !t.empty() && t[0] == '-' ? 1 : 0;
    bool point = false, digit = false;
    for (std::size_t i = first; i < t.size(); ++i) {
        if (t[i] == ',' || t[i] == '.') {
            if (point)
                return false;
            point = true;
        } else if (t[i] >= '0' && t[i] <= '9') {
            digit = true;
        } else {
            return false;
        }
    }
    Currency v;
    return digit && !TryTextToCurr(Text, v);
}

std::string baseOf(const std::string& Path)
{
    const std::string name = fileNamePart(Path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

} // namespace velto
