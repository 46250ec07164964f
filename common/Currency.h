// Fixed-point lengths and angles of the records: a 64-bit integer scaled by
// 10000 (four decimals). Never float: the values come from and go back to
// text files exactly.
#pragma once

#include <compare>
#include <cstdint>

namespace velto {

struct Currency {
    static constexpr std::int64_t Scale = 10000;
    std::int64_t raw = 0; // value * 10000

    constexpr Currency() = default;
    static constexpr Currency fromRaw(std::int64_t r) { Currency c; c.raw = r; return c; }
    static constexpr Currency fromInt(std::int64_t v) { return fromRaw(v * Scale); }
    // Tenths of a millimetre, as the order, material and NC files hold lengths.
    static constexpr Currency fromTenths(std::int64_t t) { return fromRaw(t * (Scale / 10)); }

    constexpr Currency operator+(Currency o) const { return fromRaw(raw + o.raw); }
    constexpr Currency operator-(Currency o) const { return fromRaw(raw - o.raw); }
    constexpr Currency operator-() const { return fromRaw(-raw); }
    constexpr Currency& operator+=(Currency o) { raw += o.raw; return *this; }
    constexpr Currency& operator-=(Currency o) { raw -= o.raw; return *this; }
    constexpr auto operator<=>(const Currency&) const = default;
};

} // namespace velto
