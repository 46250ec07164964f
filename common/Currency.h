// Fixed-point lengths and angles of the records: a 64-bit integer scaled by
// 10000 (four decimals). Never float: the values come from and go back to
// text files exactly.
//
// Arithmetic rules:
// - + and - are exact.
// - Multiplying and dividing by an integer or by another Currency is done
//   on the exact integers and rounds halves to even; with a floating factor
//   the product or quotient is formed in long double and rounded to the
//   nearest raw value, halves to even.
// - fromDouble rounds value * 10000 (in long double) halves to even.
// - toTenths/toHundredths/toThousandths (the units of the order, material
//   and NC files) truncate toward zero.
// - format() works from the exact decimal value and rounds halves away from
//   zero, which is what a reader of the number expects ("2.25" with one
//   decimal shows "2.3"); printf("%.1f") on the same value as a double
//   rounds the binary value instead and may show "2.2".
#pragma once

#include <compare>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

namespace velto {

struct Currency {
    static constexpr std::int64_t Scale = 10000;
    std::int64_t raw = 0; // value * 10000

    constexpr Currency() = default;
    static constexpr Currency fromRaw(std::int64_t r) { Currency c; c.raw = r; return c; }
    static constexpr Currency fromInt(std::int64_t v) { return fromRaw(v * Scale); }
    // Tenths of a millimetre, as the order, material and NC files hold lengths.
    static constexpr Currency fromTenths(std::int64_t t) { return fromRaw(t * (Scale / 10)); }
    static Currency fromDouble(double v);

    constexpr Currency operator+(Currency o) const { return fromRaw(raw + o.raw); }
    constexpr Currency operator-(Currency o) const { return fromRaw(raw - o.raw); }
    constexpr Currency operator-() const { return fromRaw(-raw); }
    constexpr Currency& operator+=(Currency o) { raw += o.raw; return *this; }
    constexpr Currency& operator-=(Currency o) { raw -= o.raw; return *this; }
    constexpr auto operator<=>(const Currency&) const = default;

    // Products and quotients (see the rules above). Division by zero gives
    // zero: callers test for a zero divisor where the outcome matters.
    static Currency mulInt(Currency a, std::int64_t n);
    static Currency divInt(Currency a, std::int64_t n);
    static Currency mul(Currency a, Currency b);
    static Currency div(Currency a, Currency b);
    // a * b / n with one rounding (halves to even), as an area in m2 is
    // made of two lengths in mm.
    static Currency mulDivInt(Currency a, Currency b, std::int64_t n);
    static Currency mulFloat(Currency a, long double f);
    static Currency divFloat(Currency a, long double f);

    template <std::integral I> Currency operator*(I n) const { return mulInt(*this, static_cast<std::int64_t>(n)); }
    template <std::integral I> Currency operator/(I n) const { return divInt(*this, static_cast<std::int64_t>(n)); }
    template <std::floating_point F> Currency operator*(F f) const { return mulFloat(*this, f); }
    template <std::floating_point F> Currency operator/(F f) const { return divFloat(*this, f); }
    Currency operator*(Currency o) const { return mul(*this, o); }
    Currency operator/(Currency o) const { return div(*this, o); }

    // File units, truncated toward zero.
    constexpr std::int64_t toTenths() const { return raw / 1000; }
    constexpr std::int64_t toHundredths() const { return raw / 100; }
    constexpr std::int64_t toThousandths() const { return raw / 10; }
    // The whole units, truncated toward zero.
    constexpr std::int64_t toInt() const { return raw / Scale; }
    double toDouble() const;

    // The value kept to `decimals` decimals (0 ... 4), halves away from zero
    // as format() shows it: rounded(1) of 2070.55 is 2070.6.
    Currency rounded(int decimals) const;
    // The exact decimal value with `decimals` decimals (more than four are
    // zeros), halves away from zero, `separator` between the integer part
    // and the decimals, "-" only when the shown value is not zero.
    std::string format(int decimals, std::string_view separator = ".") const;
};

template <std::integral I> Currency operator*(I n, Currency c) { return c * n; }
template <std::floating_point F> Currency operator*(F f, Currency c) { return c * f; }

} // namespace velto
