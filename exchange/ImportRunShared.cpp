#include "exchange/ImportRunShared.h"

#include "common/LineReader.h"
#include "platform/PathUtil.h"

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

std::string sameTextKey(const std::string& Text)
{
    std::string key = TrimText(Text);
    if (std::all_of(key.begin(), key.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return lowerAscii(std::move(key));
    return QString::fromStdString(key).toCaseFolded().toStdString();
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
