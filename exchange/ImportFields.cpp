// The values of one line: a field or a sub-field of a structured field,
// in the separated or the fixed layout, through the code page and the
// field's factor; and the numbers they read as, with a note for each number
// beyond what its type holds.
#include "exchange/ImportRun.h"
#include "exchange/ImportRunShared.h"

#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Units.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <limits>

namespace velto {

namespace {

// Upper bound of a count read from a structured field: what three digits
// hold. Keeps a damaged line from creating thousands of entries; a count
// beyond it is said and read as 0, as any number beyond its range.
constexpr int MaxStructuredCount = 999;

// Whole digits with an optional minus that StrToIntStrict cannot hold in
// 32 bits.
bool beyondInt32(const std::string& Text)
{
    const std::string t = TrimText(Text);
    const std::size_t first = !t.empty() && t[0] == '-' ? 1 : 0;
    int v = 0;
    // Only digits after at most one minus count: 12a or a lone minus gives no range note here,
    // while 2147483648 or -2147483649 gives true.
    return t.size() > first && t.find_first_not_of("0123456789", first) == std::string::npos
        && !TryStrToIntStrict(t, v);
}

// Value times Factor to four decimals (halves to even), as text. A product
// beyond what a Currency holds keeps its exact digits, so that reading it
// gives 0 with a note instead of a wrapped, plausible size.
std::string productText(Currency Value, Currency Factor)
{
    // Both raw values carry Currency::Scale, so the product carries it twice; divided by Scale
    // once it is the raw result, which fits an int64 only within plus or minus limit.
    const __int128 product = static_cast<__int128>(Value.raw) * Factor.raw;
    const __int128 limit = static_cast<__int128>(std::numeric_limits<int64_t>::max()) * Currency::Scale;
    if (product >= -limit && product <= limit)
        return CurrToStr(Value * Factor);
    const __int128 magnitude = product < 0 ? -product : product;
    // q is the result's raw value: a remainder of exactly half a unit rounds to even, so a q of 7
    // becomes 8 and a q of 6 stays 6.
    __int128 q = magnitude / Currency::Scale;
    const __int128 twice = magnitude % Currency::Scale * 2;
    if (twice > Currency::Scale || (twice == Currency::Scale && q % 2 != 0))
        ++q;
    // The four lowest digits of q are the decimals, built from the right, leaving the whole part
    // in q; decimals 1200 are trimmed below to 12, and all zeros leave no separator at all.
    std::string frac;
    for (int i = 0; i < 4; ++i, q /= 10)
        frac.insert(frac.begin(), static_cast<char>('0' + static_cast<int>(q % 10)));
    std::string whole;
    for (; q > 0; q /= 10)
        whole.insert(whole.begin(), static_cast<char>('0' + static_cast<int>(q % 10)));
    while (!frac.empty() && frac.back() == '0')
        frac.pop_back();
    return (product < 0 ? "-" : "") + whole + (frac.empty() ? "" : DecimalSeparator() + frac);
}

} // namespace

int TImportRun::inputCodePage() const
{
    return driver_.Ascii ? ImportOemCodePage : systemCodePage();
}

const std::string& TImportRun::inputSeparator() const
{
    if (separatorOf_ != driver_.Separator || separatorAscii_ != driver_.Ascii) {
        separatorOf_ = driver_.Separator;
        separatorAscii_ = driver_.Ascii;
        const std::string s = driver_.Separator.empty() ? std::string()
                                                        : encodeCodePage(driver_.Separator, inputCodePage());
        // Only the first byte of the encoded separator is kept, since lines are split byte by byte
        // before decoding; an empty separator means the fixed layout.
        inputSeparator_ = s.empty() ? std::string() : s.substr(0, 1);
    }
    return inputSeparator_;
}

std::string TImportRun::decode(const std::string& Bytes) const
{
    return decodeCodePage(Bytes, inputCodePage());
}

std::string TImportRun::finish(std::string Bytes, const TImpDat& Def) const
{
    std::string text = decode(Bytes);
    // Only a factor other than 1 reads the text as a number: a field with factor 1, such as a
    // name, keeps its characters.
    if (Def.Factor != Currency::fromInt(1))
        text = productText(TextToCurr(text), Def.Factor);
    return TrimText(text);
}

std::string TImportRun::GetFieldValue(const TImpDat& Def) const
{
    return fieldValue(Def, nullptr);
}

std::string TImportRun::fieldValue(const TImpDat& Def, const std::string* Default) const
{
    // An undefined field without a column gives its default, the one passed in or else
    // GetDefaultValue; an undefined field with a column is still read from the line.
    if (Def.Undefined && Def.Column == 0)
        return Default ? *Default : GetDefaultValue(Def);
    const std::string& line = currentLine_;
    const std::string& sep = inputSeparator();
    std::string raw;
    if (Def.Column > 0 && Def.Length > 0) {
        // Fixed layout: Column counts from 1; a start past the line's end leaves empty text, which
        // still goes through finish.
        const std::size_t from = static_cast<std::size_t>(Def.Column) - 1;
        if (from < line.size())
            raw = line.substr(from, static_cast<std::size_t>(Def.Length));
    } else if (Def.Column > 0 && Def.Length == 0 && !sep.empty()) {
        std::size_t from = 0;
        // Separated layout: the field starts after Column - 1 separators, so Column 3 of a;b;c
        // gives c, and a line with too few separators gives empty text.
        for (int k = 1; k < Def.Column && from != std::string::npos; ++k) {
            from = line.find(sep[0], from);
            if (from != std::string::npos)
                ++from;
        }
        if (from != std::string::npos && from <= line.size()) {
            const std::size_t end = line.find(sep[0], from);
            raw = line.substr(from, end == std::string::npos ? std::string::npos : end - from);
            raw.erase(std::remove(raw.begin(), raw.end(), '"'), raw.end());
        }
    } else {
        // Any other definition, such as column 0, gives empty text without the factor.
        return std::string();
    }
    return finish(raw, Def);
}

std::string TImportRun::GetSubFieldValue(const TImpDat& Def, int Offset, int Width) const
{
    const std::string& line = currentLine_;
    const std::string& sep = inputSeparator();
    // Width + 1 characters are taken, at least 1 for a negative width, and then cut at the first
    // delimiter.
    const std::size_t take = static_cast<std::size_t>(std::max(Width, 0)) + 1;
    std::string raw;
    if (sep.empty()) {
        // In 64 bits so that Column plus Offset cannot wrap; a sub-field before the line or past
        // its end reads as 0.
        const int64_t pos = static_cast<int64_t>(Def.Column) + Offset - 1;
        if (Def.Column <= 0 || pos < 0 || static_cast<std::size_t>(pos) >= line.size())
            return "0";
        raw = line.substr(static_cast<std::size_t>(pos), take);
        const std::size_t stop = raw.find_first_of(",;");
        if (stop != std::string::npos)
            raw.erase(stop);
    } else {
        // In the separated layout sub-fields are found only with a semicolon separator; any other
        // separator gives 0.
        if (Def.Column <= 0 || sep[0] != ';')
            return "0";
        std::size_t from = 0;
        for (int k = 1; k < Def.Column; ++k) {
            from = line.find(sep[0], from);
            if (from == std::string::npos)
                return "0";
            ++from;
        }
        // From the field's start, Offset more semicolons or blanks are passed, so Column 2 with
        // Offset 1 on x;3 12 starts at 12.
        for (int k = 0; k < Offset; ++k) {
            from = line.find_first_of("; ", from);
            if (from == std::string::npos)
                return "0";
            ++from;
        }
        if (from >= line.size())
            return "0";
        raw = line.substr(from, take);
        const std::size_t stop = raw.find(';');
        if (stop != std::string::npos)
            raw.erase(stop);
    }
    // A missing or empty sub-field reads as 0, without the factor.
    if (raw.empty())
        return "0";
    return finish(raw, Def);
}

std::string TImportRun::value(int Field) const
{
    // Field must index both stklDef_ and stklDefaults_; the stored default stands in for an
    // undefined column.
    return fieldValue(stklDef_[static_cast<std::size_t>(Field)], &stklDefaults_[static_cast<std::size_t>(Field)]);
}

std::string TImportRun::matValue(int Field) const
{
    return fieldValue(matDef_[static_cast<std::size_t>(Field)], &matDefaults_[static_cast<std::size_t>(Field)]);
}

Currency TImportRun::currOf(const std::string& Text, const std::string& Name)
{
    // The note joins valueNotes_, which readLines adds to the row's note; the value is still what
    // TextToCurr makes of the text.
    if (beyondCurrency(Text))
        valueNotes_.push_back(Name + " " + Text + " " + texts_.Zahlbereich);
    return TextToCurr(Text);
}

int TImportRun::countOf(Currency Value, const TImpDat& Def)
{
    const int64_t n = intPartOf(Value, Def);
    // A count above MaxStructuredCount, such as 1500, is noted and read as 0; a negative one
    // becomes 0 without a note.
    if (n > MaxStructuredCount) {
        valueNotes_.push_back(Def.Name + " " + std::to_string(n) + " " + texts_.Zahlbereich);
        return 0;
    }
    return static_cast<int>(std::max<int64_t>(n, 0));
}

int TImportRun::intOf(const std::string& Text, const std::string& Name)
{
    if (beyondInt32(Text))
        valueNotes_.push_back(Name + " " + TrimText(Text) + " " + texts_.Zahlbereich);
    return StrToIntStrict(Text);
}

Currency TImportRun::curr(int Field)
{
    return currOf(value(Field), stklDef_[static_cast<std::size_t>(Field)].Name);
}

int TImportRun::integer(int Field)
{
    return intOf(value(Field), stklDef_[static_cast<std::size_t>(Field)].Name);
}

Currency TImportRun::matCurr(int Field)
{
    return currOf(matValue(Field), matDef_[static_cast<std::size_t>(Field)].Name);
}

int TImportRun::matInt(int Field)
{
    return intOf(matValue(Field), matDef_[static_cast<std::size_t>(Field)].Name);
}

} // namespace velto
