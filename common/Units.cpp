/*
 * Converts between stored millimetres and the display unit, formats numbers with the system's
 * decimal separator, and holds small text, time and font-style helpers. The unit settings are
 * tested on every call, so a changed setting takes effect at the next conversion or format. Every
 * formatting routine reads the separator through DecimalSeparator. That function fills its slot
 * from the system locale on first use unless SetDecimalSeparator filled it earlier, so set it
 * before the first output if the locale's separator is not wanted.
 */
#include "common/Units.h"

#include "common/LineReader.h"
#include "common/Paths.h"

#include <QLocale>
#include <QString>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace velto {

namespace {

// Products with the factors are taken to four decimals with halves to
// even, computed in long double in the order value x factor.
Currency multiplied(Currency value, long double factor) { return Currency::mulFloat(value, factor); }
Currency divided(Currency value, long double divisor) { return Currency::divFloat(value, divisor); }

constexpr long double InchPerMM = 0.039370078L;
constexpr long double SquareYardsPerSquareMetre = 1.195990463L;
constexpr long double YardsPerMetre = 1.09361329L;

// Only MassDezimal equal to 1 passes values through; every other value converts by the inch
// factors.
bool millimetreConversions() { return MassDezimal == 1; }
bool inchFormatting() { return Masseinheit == 1; }

std::optional<std::string>& separatorSlot()
{
    // A function-local static, created at the first call; the optional marks whether a separator
    // has been chosen yet.
    static std::optional<std::string> sep;
    return sep;
}

// Compares single bytes, so the bytes of a multi-byte UTF-8 character, all 0x80 or above, never
// match the listed ASCII characters and pass unchanged.
std::string replaced(const std::string& text, const char* chars)
{
    std::string out = text;
    for (char& c : out)
        for (const char* p = chars; *p; ++p)
            if (c == *p)
                c = '_';
    return out;
}

} // namespace

Currency DisplayToMM(Currency Value)
{
    // Divides by the inch factor: 1 in gives 1 / 0.039370078, about 25.4000005, so 25.4 mm.
    return millimetreConversions() ? Value : divided(Value, InchPerMM);
}

Currency MMToDisplay(Currency Value)
{
    return millimetreConversions() ? Value : multiplied(Value, InchPerMM);
}

// Converts before rounding, so the rounding sees the typed value in full: 0.5 in becomes about
// 12.7000 mm and keeps 12.7 with one decimal.
Currency KeptLength(Currency Typed, int FileDecimals) { return DisplayToMM(Typed).rounded(FileDecimals); }

Currency AreaToDisplay(Currency Value)
{
    return millimetreConversions() ? Value : multiplied(Value, SquareYardsPerSquareMetre);
}

Currency LengthMToDisplay(Currency Value)
{
    return millimetreConversions() ? Value : multiplied(Value, YardsPerMetre);
}

const std::string& DecimalSeparator()
{
    auto& sep = separatorSlot();
    // Filled only while empty, so a later change of the system locale is not seen.
    if (!sep)
        sep = QLocale::system().decimalPoint().toStdString();
    return *sep;
}

void SetDecimalSeparator(const std::string& Separator)
{
    separatorSlot() = Separator;
}

namespace {

// From the exact decimal value: an exact half goes away from zero, and a
// value that rounds to zero shows no minus sign.
std::string formatted(Currency value, int decimals) { return value.format(decimals, DecimalSeparator()); }

} // namespace

std::string FormatFixed(double Value, int Decimals)
{
    // NaN and infinities print as "0" whatever Decimals is; a negative Decimals counts as 0.
    if (!std::isfinite(Value))
        return "0";
    Decimals = std::max(0, Decimals);
    // Every double has a finite decimal expansion of at most 1074 fraction
    // digits; writing it in full lets the rounding see the exact value.
    std::vector<char> buf(1500);
    const double mag = std::fabs(Value);
    // Precision 1100 covers the 1074 possible fraction digits, and 1500 bytes hold them with the
    // dot and the 309 integer digits of the largest double.
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), mag, std::chars_format::fixed, 1100);
    std::string exact(buf.data(), res.ptr);
    const auto dot = exact.find('.');
    std::string intPart = exact.substr(0, dot);
    std::string frac = dot == std::string::npos ? std::string() : exact.substr(dot + 1);
    frac.resize(std::max<std::size_t>(frac.size(), static_cast<std::size_t>(Decimals) + 1), '0');
    std::string digits = intPart + frac.substr(0, static_cast<std::size_t>(Decimals));
    // With the exact expansion, a next digit of 5 or more means at least half a unit, so the
    // magnitude rounds half up, i.e. away from zero: 2.675 is held as 2.67499999..., so two
    // decimals give "2.67".
    if (frac[static_cast<std::size_t>(Decimals)] >= '5') {
        int i = static_cast<int>(digits.size()) - 1;
        // Carries through trailing nines, growing the number when all are nines: 9.96 with one
        // decimal gives "99" with next digit 6, carried to "100", split below into "10.0".
        while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9')
            digits[static_cast<std::size_t>(i--)] = '0';
        if (i < 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[static_cast<std::size_t>(i)];
    }
    const std::size_t intLen = digits.size() - static_cast<std::size_t>(Decimals);
    std::string out = digits.substr(0, intLen);
    if (Decimals > 0)
        out += DecimalSeparator() + digits.substr(intLen);
    // Tested on the rounded digits, so -0.04 with one decimal shows "0.0", while -0.05, held
    // slightly above 0.05 in magnitude, shows "-0.1".
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    if (Value < 0 && !zero)
        out.insert(out.begin(), '-');
    return out;
}

std::string FormatLength(Currency Value) { return formatted(Value, inchFormatting() ? 3 : 1); }

std::string FormatStoredLength(Currency MM) { return FormatLength(MMToDisplay(MM)); }

std::string FormatArea(Currency Value) { return formatted(Value, inchFormatting() ? 4 : 3); }

std::string FormatPrice(Currency Value) { return formatted(Value, 2); }

std::string FormatDecimal1(Currency Value) { return formatted(Value, 1); }

std::string CurrToStr(Currency Value) { return CurrToStr(Value, DecimalSeparator()); }

std::string CurrToStr(Currency Value, const std::string& Separator)
{
    std::string s = Value.format(4, ".");
    // Trailing zeros are stripped only after a dot, so a whole number keeps its own zeros: 100
    // gives "100.0000", then "100.", then "100".
    if (const std::size_t dot = s.find('.'); dot != std::string::npos) {
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.')
            s.pop_back();
        else
            s.replace(dot, 1, Separator);
    }
    return s == "-0" ? "0" : s;
}

std::string SafeFileName(const std::string& Text) { return replaced(Text, "\"<>?\\|*./:"); }

void SafeFileName(const std::string& Text, std::string& Result) { Result = SafeFileName(Text); }

std::string NCBaseName(const std::string& OrderName, const std::string& MaterialName)
{
    return replaced(OrderName + "#" + MaterialName, "<>?\\|\"*/:");
}

int DigitsToSeconds(const std::string& Text)
{
    // Weights of the eight positions HHHHMMSS in seconds: "00010230" gives 3600 + 2*60 + 3*10 =
    // 3750.
    static constexpr int Weight[8] = {3600000, 360000, 36000, 3600, 600, 60, 10, 1};
    int seconds = 0;
    std::size_t i = 0;
    // positions are characters, so a stray non-ASCII character counts once
    for (int pos = 0; pos < 8 && i < Text.size(); ++pos) {
        const unsigned char c = static_cast<unsigned char>(Text[i]);
        if (c >= '0' && c <= '9')
            seconds += (c - '0') * Weight[pos];
        // Steps over a whole UTF-8 character by its lead byte; any other byte of 0x80 or above
        // steps one byte.
        i += c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    }
    return seconds;
}

std::string SecondsToHMS(int Seconds)
{
    // A negative time shows its sign once, in front of the hours.
    const std::int64_t s = Seconds;
    // Widened first, so negating the most negative int cannot overflow: -3725 gives "-1:02:05".
    const std::int64_t magnitude = s < 0 ? -s : s;
    const std::int64_t h = magnitude / 3600;
    const std::int64_t m = magnitude % 3600 / 60;
    const std::int64_t sec = magnitude % 60;
    std::string text;
    if (s < 0)
        text.push_back('-');
    text += std::to_string(h);
    text += m < 10 ? ":0" : ":";
    text += std::to_string(m);
    text += sec < 10 ? ":0" : ":";
    text += std::to_string(sec);
    return text;
}

void SecondsToHMS(int Seconds, std::string& Text) { Text = SecondsToHMS(Seconds); }

TFontStyles TextToFontStyle(const std::string& Text)
{
    TFontStyles styles;
    std::size_t start = 0;
    // The <= lets empty text, or text ending in a comma, yield one last empty item, which matches
    // no style; "fsBold, fsItalic" sets Bold and Italic.
    while (start <= Text.size()) {
        const std::size_t comma = Text.find(',', start);
        const std::string item = Text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (SameTextTrim(item, "fsbold"))
            styles.Bold = true;
        else if (SameTextTrim(item, "fsitalic"))
            styles.Italic = true;
        else if (SameTextTrim(item, "fsunderline"))
            styles.Underline = true;
        else if (SameTextTrim(item, "fsstrikeout"))
            styles.StrikeOut = true;
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return styles;
}

} // namespace velto
