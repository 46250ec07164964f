#include "common/Paths.h"
#include "common/Units.h"

#include <gtest/gtest.h>

using namespace velto;

namespace {

Currency R(std::int64_t raw) { return Currency::fromRaw(raw); }

class UnitsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedUnit_ = Masseinheit;
        savedDecimals_ = MassDezimal;
        savedSeparator_ = DecimalSeparator();
        SetDecimalSeparator(".");
    }
    void TearDown() override
    {
        Masseinheit = savedUnit_;
        MassDezimal = savedDecimals_;
        SetDecimalSeparator(savedSeparator_);
    }
    void useInches() { Masseinheit = 1; MassDezimal = 3; }
    void useMillimetres() { Masseinheit = 0; MassDezimal = 1; }

    int savedUnit_ = 0;
    int savedDecimals_ = 1;
    std::string savedSeparator_;
};

} // namespace

// Formatting rounds an exact half away from zero from the exact decimal
// value (where printf on a double would give 2.2 for 2.25).
TEST_F(UnitsTest, FormatLengthInMillimetresAndInches)
{
    struct Case { std::int64_t raw; const char* mm; const char* inch; };
    const Case cases[] = {
        {28000000, "2800.0", "2800.000"},
        {20705500, "2070.6", "2070.550"},
        {22500, "2.3", "2.250"},
        {23500, "2.4", "2.350"},
        {-22500, "-2.3", "-2.250"},
        {625, "0.1", "0.063"},
        {-625, "-0.1", "-0.063"},
        {-400, "0.0", "-0.040"},
        {-4, "0.0", "0.000"},
        {499, "0.0", "0.050"},
        {1102362, "110.2", "110.236"},
        {INT64_MIN, "-922337203685477.6", "-922337203685477.581"},
    };
    for (const Case& c : cases) {
        useMillimetres();
        EXPECT_EQ(FormatLength(R(c.raw)), c.mm) << c.raw;
        useInches();
        EXPECT_EQ(FormatLength(R(c.raw)), c.inch) << c.raw;
        // Kept to the decimals it shows, a value shows the same (but at the
        // very end of the range, where the half up does not fit).
        if (c.raw != INT64_MIN) {
            EXPECT_EQ(FormatLength(R(c.raw).rounded(3)), c.inch) << c.raw;
            useMillimetres();
            EXPECT_EQ(FormatLength(R(c.raw).rounded(1)), c.mm) << c.raw;
            EXPECT_EQ(R(c.raw).rounded(1).raw % 1000, 0) << c.raw;
        }
    }

    // The formatting routines test the unit value 1 only.
    Masseinheit = 2;
    EXPECT_EQ(FormatLength(R(22500)), "2.3");

    useMillimetres();
    SetDecimalSeparator(",");
    EXPECT_EQ(FormatLength(R(28000000)), "2800,0");
    EXPECT_EQ(FormatArea(R(123455)), "12,346");
    useInches();
    EXPECT_EQ(FormatArea(R(123455)), "12,3455");
    EXPECT_EQ(FormatPrice(R(1250)), "0,13");
    EXPECT_EQ(FormatDecimal1(R(22500)), "2,3");
}

// The shortest form: no trailing zeros, no bare separator, no "-0", with
// the system's separator unless one is given.
TEST_F(UnitsTest, CurrToStrShortestForm)
{
    struct Case { std::int64_t raw; const char* text; };
    const Case cases[] = {
        {28000, "2.8"}, {20700, "2.07"}, {30000, "3"}, {0, "0"}, {12005000, "1200.5"}, {-1, "-0.0001"},
        {-250000, "-25"}, {123456789, "12345.6789"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CurrToStr(R(c.raw)), c.text) << c.raw;
    SetDecimalSeparator(",");
    EXPECT_EQ(CurrToStr(R(28000)), "2,8");
    EXPECT_EQ(CurrToStr(R(-1), ","), "-0,0001");
    EXPECT_EQ(CurrToStr(R(28000), "."), "2.8");
    EXPECT_EQ(CurrToStr(R(30000), ","), "3");
}

TEST_F(UnitsTest, ConversionsBetweenMillimetresAndInches)
{
    useMillimetres();
    EXPECT_EQ(MMToDisplay(R(254000)), R(254000));
    EXPECT_EQ(DisplayToMM(R(10000)), R(10000));
    EXPECT_EQ(AreaToDisplay(R(10000)), R(10000));

    useInches();
    EXPECT_EQ(MMToDisplay(R(254000)), R(10000));        // 25.4 mm = 1.0000 inch
    EXPECT_EQ(DisplayToMM(R(10000)), R(254000));        // 1 inch = 25.4000 mm
    EXPECT_EQ(MMToDisplay(R(28000000)), R(1102362));    // 2800 mm = 110.2362 inch
    EXPECT_EQ(DisplayToMM(R(1102362)), R(27999995));    // and back: 2799.9995 (the factor is not exactly 1/25.4)
    EXPECT_EQ(MMToDisplay(R(-254000)), R(-10000));
    EXPECT_EQ(AreaToDisplay(R(10000)), R(11960));       // 1 m² = 1.1960 yd²
    EXPECT_EQ(LengthMToDisplay(R(10000)), R(10936));    // 1 m = 1.0936 yd

    // The conversions go by the decimals, not by the unit value.
    Masseinheit = 1;
    MassDezimal = 1;
    EXPECT_EQ(MMToDisplay(R(254000)), R(254000));
}

TEST_F(UnitsTest, FileNames)
{
    EXPECT_EQ(SafeFileName("a.b/c:d#e f"), "a_b_c_d#e f");
    EXPECT_EQ(SafeFileName("\"<>?\\|*./:"), "__________");
    EXPECT_EQ(SafeFileName("Spanplatte 19 Ä"), "Spanplatte 19 Ä");
    std::string out;
    SafeFileName("x.y", out);
    EXPECT_EQ(out, "x_y");

    // The NC base name keeps dots (and hashes) but nothing that leaves the folder.
    EXPECT_EQ(NCBaseName("Auftrag 1", "Span.platte/19:mm"), "Auftrag 1#Span.platte_19_mm");
    EXPECT_EQ(NCBaseName("A<>?", "\\|\"*"), "A___#____");
    EXPECT_EQ(NCBaseName("..", ".."), "..#..");
}

TEST_F(UnitsTest, TimesAndFontStyles)
{
    struct Digits { const char* text; int seconds; };
    const Digits digits[] = {{"00010203", 3723}, {"12345678", 4445838}, {"0001x203", 3723},
                             {"0001", 3600}, {"", 0}, {"ä0010203", 3723}};
    for (const Digits& d : digits)
        EXPECT_EQ(DigitsToSeconds(d.text), d.seconds) << d.text;

    EXPECT_EQ(SecondsToHMS(3725), "1:02:05");
    EXPECT_EQ(SecondsToHMS(90000), "25:00:00");
    EXPECT_EQ(SecondsToHMS(59), "0:00:59");
    EXPECT_EQ(SecondsToHMS(-3725), "-1:02:05");

    TFontStyles bi;
    bi.Bold = bi.Italic = true;
    EXPECT_EQ(TextToFontStyle("fsBold, fsItalic"), bi);
    EXPECT_TRUE(TextToFontStyle("").empty());
    const TFontStyles us = TextToFontStyle("fsUnderline,fsFett, FSSTRIKEOUT ");
    EXPECT_TRUE(us.Underline && us.StrikeOut && !us.Bold && !us.Italic);
}
