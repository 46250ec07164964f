#include "common/Currency.h"

#include <cmath>
#include <limits>

namespace velto {

namespace {

// num / den rounded to the nearest integer, halves to even (den != 0).
std::int64_t divRoundEven(__int128 num, __int128 den)
{
    if (den < 0) {
        num = -num;
        den = -den;
    }
    __int128 q = num / den; // truncated toward zero
    __int128 r = num % den; // same sign as num
    const __int128 twice = (r < 0 ? -r : r) * 2;
    if (twice > den || (twice == den && (q % 2) != 0))
        q += num < 0 ? -1 : 1;
    return static_cast<std::int64_t>(q);
}

std::int64_t roundEven(long double v)
{
    // llrintl rounds in the current rounding mode, which is to-nearest-even
    // unless someone changed it; nearbyintl would obey the same mode.
    return static_cast<std::int64_t>(std::llrintl(v));
}

} // namespace

Currency Currency::fromDouble(double v)
{
    return fromRaw(roundEven(static_cast<long double>(v) * Scale));
}

Currency Currency::mulInt(Currency a, std::int64_t n)
{
    return fromRaw(a.raw * n);
}

Currency Currency::divInt(Currency a, std::int64_t n)
{
    return n == 0 ? Currency() : fromRaw(divRoundEven(a.raw, n));
}

Currency Currency::mul(Currency a, Currency b)
{
    return fromRaw(divRoundEven(static_cast<__int128>(a.raw) * b.raw, Scale));
}

Currency Currency::mulDivInt(Currency a, Currency b, std::int64_t n)
{
    if (n == 0)
        return Currency();
    return fromRaw(divRoundEven(static_cast<__int128>(a.raw) * b.raw, static_cast<__int128>(Scale) * n));
}

Currency Currency::div(Currency a, Currency b)
{
    return b.raw == 0 ? Currency() : fromRaw(divRoundEven(static_cast<__int128>(a.raw) * Scale, b.raw));
}

Currency Currency::mulFloat(Currency a, long double f)
{
    return fromRaw(roundEven(static_cast<long double>(a.raw) * f));
}

Currency Currency::divFloat(Currency a, long double f)
{
    return f == 0 ? Currency() : fromRaw(roundEven(static_cast<long double>(a.raw) / f));
}

double Currency::toDouble() const
{
    // One correctly rounded division (raw values of lengths are far below
    // 2^53, so raw converts exactly).
    return static_cast<double>(raw) / static_cast<double>(Scale);
}

Currency Currency::rounded(int decimals) const
{
    __int128 drop = 1;
    for (int i = decimals < 0 ? 0 : decimals; i < 4; ++i)
        drop *= 10;
    const __int128 cut = raw / drop; // toward zero
    const __int128 rest = raw % drop;
    const __int128 away = (rest < 0 ? -rest : rest) * 2 >= drop ? cut + (raw < 0 ? -1 : 1) : cut;
    // At the very ends of the range a half up would not fit: cut there.
    const __int128 out = away * drop;
    if (out > std::numeric_limits<std::int64_t>::max() || out < std::numeric_limits<std::int64_t>::min())
        return fromRaw(static_cast<std::int64_t>(cut * drop));
    return fromRaw(static_cast<std::int64_t>(out));
}

std::string Currency::format(int decimals, std::string_view separator) const
{
    if (decimals < 0)
        decimals = 0;
    const int kept = decimals < 4 ? decimals : 4;
    std::uint64_t magnitude = raw < 0 ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
    std::uint64_t drop = 1;
    for (int i = kept; i < 4; ++i)
        drop *= 10;
    std::uint64_t q = magnitude / drop;
    if ((magnitude % drop) * 2 >= drop && drop > 1)
        ++q;
    std::uint64_t unit = 1;
    for (int i = 0; i < kept; ++i)
        unit *= 10;
    std::string out;
    if (raw < 0 && q != 0)
        out += '-';
    out += std::to_string(q / unit);
    if (decimals > 0) {
        std::string frac = std::to_string(q % unit);
        out += separator;
        out.append(static_cast<std::size_t>(kept) - frac.size(), '0');
        out += frac;
        out.append(static_cast<std::size_t>(decimals - kept), '0');
    }
    return out;
}

} // namespace velto
