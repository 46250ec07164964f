/*
 * Checks Currency, a fixed-point amount counted in raw units of 0.0001, so fromRaw(123459) is
 * 12.3459. Each mode of rounding gets its own test: arithmetic rounds halves to even, the
 * file-unit getters truncate toward zero, and format rounds exact decimal halves away from zero.
 */
#include "common/Currency.h"

#include <gtest/gtest.h>

using namespace velto;

TEST(Currency, ComputingRoundsHalvesToEven)
{
    // Shorthand for an amount given in raw units, so r(5) is 0.0005.
    const auto r = [](std::int64_t raw) { return Currency::fromRaw(raw); };
    const struct {
        Currency got;
        std::int64_t raw;
        const char* what;
    } cases[] = {
        {r(5) / 2, 2, "0.0005 / 2 = 0.00025 -> 0.0002"},
        {r(15) / 2, 8, "0.0015 / 2 = 0.00075 -> 0.0008"},
        {r(-5) / 2, -2, "negative half -> even"},
        {r(-15) / 2, -8, "negative half -> even"},
        {r(7) / 3, 2, "below half"},
        {r(8) / 3, 3, "above half"},
        {r(5) * 0.5, 2, "2.5 raw by a floating factor -> 2"},
        {r(7) * 0.5, 4, "3.5 raw -> 4"},
        {r(-7) * 0.5, -4, "-3.5 raw -> -4"},
        {r(25) / 10.0, 2, "2.5 raw by a floating divisor"},
        // A double is never an exact half of a raw unit: its binary value decides.
        {Currency::fromDouble(0.00025), 3, "0.00025 is slightly above the half as a double"},
        {Currency::fromDouble(2.00005), 20000, "2.00005 is slightly below the half as a double"},
        {Currency::fromDouble(0.00015), 1, "0.00015 too"},
        {Currency::fromDouble(-0.00025), -3, ""},
        {Currency::fromDouble(1234.5678), 12345678, "four decimals kept"},
        {Currency::fromInt(3) * Currency::fromDouble(1.5), 45000, "Currency x Currency"},
        {r(1) * r(5000), 0, "0.0001 x 0.5 = 0.00005 -> 0"},
        {r(3) * r(5000), 2, "0.0003 x 0.5 = 0.00015 -> 0.0002"},
        {Currency::fromInt(10) / Currency::fromInt(3), 33333, "Currency / Currency"},
        {Currency::fromInt(2) / Currency::fromInt(3), 6667, ""},
        {r(5) * 3, 15, "by an integer: exact"},
        {3 * r(5), 15, ""},
        {Currency::fromInt(1) / 0, 0, "division by zero gives zero, no crash"},
        {Currency::fromInt(1) / Currency(), 0, ""},
    };
    // The raw integer is compared, so a rounding off by one unit fails, and the case's text is
    // printed with it.
    for (const auto& c : cases)
        EXPECT_EQ(c.got.raw, c.raw) << c.what;
}

TEST(Currency, FileUnitsTruncateTowardZero)
{
    // Tenths truncate 123.459 to 123; on the negated value they give -123, not -124.
    const Currency c = Currency::fromRaw(123459); // 12.3459
    EXPECT_EQ(c.toTenths(), 123);
    EXPECT_EQ(c.toHundredths(), 1234);
    EXPECT_EQ(c.toThousandths(), 12345);
    EXPECT_EQ(c.toInt(), 12);
    const Currency n = -c;
    EXPECT_EQ(n.toTenths(), -123);
    EXPECT_EQ(n.toHundredths(), -1234);
    EXPECT_EQ(n.toThousandths(), -12345);
    EXPECT_DOUBLE_EQ(c.toDouble(), 12.3459);
    // Going through the double and back gives the same raw value, 123459.
    EXPECT_EQ(Currency::fromDouble(c.toDouble()), c);
}

TEST(Currency, FormatsTheExactDecimalHalvesAwayFromZero)
{
    // Each case gives a raw value, a number of decimals, a decimal separator and the expected
    // text.
    const struct {
        std::int64_t raw;
        int decimals;
        const char* sep;
        const char* text;
    } cases[] = {
        {28000000, 1, ".", "2800.0"},
        {20705500, 1, ",", "2070,6"},   // 2070.55: printf on the double gives 2070.5
        {22500, 1, ".", "2.3"},         // 2.25: printf "%.1f" gives 2.2
        {1250, 2, ".", "0.13"},         // 0.125: printf gives 0.12
        {-22500, 1, ".", "-2.3"},
        {-1250, 2, ".", "-0.13"},
        {-400, 1, ".", "0.0"},          // -0.04 shows no sign
        {-500, 1, ".", "-0.1"},
        {99999, 3, ".", "10.000"},      // carry into the integer part
        {12345678, 4, ".", "1234.5678"},
        {12345678, 6, ".", "1234.567800"},
        {12345678, 0, ".", "1235"},
        {5, 3, ".", "0.001"},           // 0.0005
        {4, 3, ".", "0.000"},
        {INT64_MIN, 1, ".", "-922337203685477.6"},
    };
    // The decimal value decides, not its double: 22500 raw is 2.25 and shows as 2.3 at one
    // decimal. INT64_MIN is -922337203685477.5808, which shows as .6 at one decimal.
    for (const auto& c : cases)
        EXPECT_EQ(Currency::fromRaw(c.raw).format(c.decimals, c.sep), c.text) << c.raw;
}
