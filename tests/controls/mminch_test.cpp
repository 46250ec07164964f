#include "controls/MmInch.h"
#include "common/Currency.h"
#include "common/Units.h"
#include "TestUtil.h"

#include <QApplication>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>

using namespace velto;

namespace {

class MmInchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDecimalSeparator(".");
        SetBeepHook([this] { ++beeps; });
        window.resize(300, 200);
        edit = new TMmInch(&window);
        edit->setGeometry(10, 10, 120, 30);
        next = new TMmInch(&window);
        next->setGeometry(10, 50, 120, 30);
        next->SetMaxValue(100);
        edit->OnNewValue = [this](QObject*) { ++newValues; };
        edit->OnOutOfRange = [this](QObject*, double v) { outOfRange.push_back(v); };
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override { SetBeepHook(nullptr); }

    void Limits(double max, double min, int dez)
    {
        edit->SetMaxValue(max);
        edit->SetMinValue(min);
        edit->SetValDezMM(dez);
    }
    void Enter() { next->setFocus(); edit->setFocus(); }
    void Type(const char* keys) { QTest::keyClicks(edit, QString::fromLatin1(keys)); }
    void Key(Qt::Key k) { QTest::keyClick(edit, k); }
    std::string Text() const { return edit->text().toStdString(); }

    QWidget window;
    TMmInch* edit = nullptr;
    TMmInch* next = nullptr;
    int beeps = 0;
    int newValues = 0;
    std::vector<double> outOfRange;
};

} // namespace

TEST(MmInchFormat, ExactValueHalfAwayFromZeroAndTheSharedSeparator)
{
    SetDecimalSeparator(",");
    struct Case { double v; int dez; const char* text; };
    const Case cases[] = {
        {1.0005, 3, "1,000"},   // the double lies below 1.0005
        {12.25, 1, "12,3"},     // an exact half goes away from zero
        {0.125, 2, "0,13"},     {-2.5, 0, "-3"},   {-0.04, 1, "0,0"}, // no "-0,0"
        {2800, 1, "2800,0"},    {99.96, 1, "100,0"}, {0, 2, "0,00"},  {1234567.891, 2, "1234567,89"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFixed(c.v, c.dez), c.text) << c.v;
    SetDecimalSeparator(".");
    EXPECT_EQ(FormatFixed(25.4 / 25.4, 3), "1.000");
}

TEST_F(MmInchTest, TypingKeepsWithinTheDigitsTheLimitsAllow)
{
    Limits(9999.9, 0, 1);
    Enter();
    Type("12345");
    EXPECT_EQ(Text(), "1234");
    Type(".56");
    EXPECT_EQ(Text(), "1234.5");
    Type(",:;"); // a second separator is refused in every spelling
    EXPECT_EQ(Text(), "1234.5");

    Key(Qt::Key_Escape); // typing undone
    EXPECT_EQ(Text(), "0.0");
    EXPECT_EQ(edit->selectedText(), "0.0");

    // Shifted digits and separators of a German keyboard.
    Type("!\"=:");
    EXPECT_EQ(Text(), "120.");
    Key(Qt::Key_Escape);
    Type("a#Z");
    EXPECT_EQ(Text(), "3");

    // Inch mode: 9999.9 / 25.4 = 393.7 allows three integer digits.
    edit->SetValINCH(true);
    Enter();
    Type("12345");
    EXPECT_EQ(Text(), "123");
}

TEST_F(MmInchTest, MinusOnlyAtTheStart)
{
    Limits(1000, -1000, 1);
    Enter();
    Type("5-");
    EXPECT_EQ(Text(), "5");
    Key(Qt::Key_Home);
    Type("_");
    EXPECT_EQ(Text(), "-5");
    Key(Qt::Key_Home);
    Type("-"); // already negative, no selection
    EXPECT_EQ(Text(), "-5");
    Key(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(edit->Value(), -5);
}

TEST_F(MmInchTest, EnterClampsBeepsAndKeepsTheFocus)
{
    Limits(1000, -1000, 1);
    Enter();
    Type("5000");
    Key(Qt::Key_Return);
    test::Flush();
    EXPECT_EQ(edit->Value(), 1000);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(outOfRange, std::vector<double>{5000});
    EXPECT_EQ(newValues, 1);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), "1000.0");

    // In range: taken over, OnNewValue, and the focus moves on.
    Type("12");
    Key(Qt::Key_Return);
    test::Flush();
    EXPECT_EQ(edit->Value(), 12);
    EXPECT_EQ(newValues, 2);
    EXPECT_TRUE(next->hasFocus());

    // Up and Down move the focus too.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Down);
    test::Flush();
    EXPECT_TRUE(next->hasFocus());
    QTest::keyClick(next, Qt::Key_Up);
    test::Flush();
    EXPECT_TRUE(edit->hasFocus());
}

TEST_F(MmInchTest, InchModeOffsetAndRounding)
{
    SetDecimalSeparator(",");
    Limits(9999.9, -9999.9, 1);
    edit->SetValINCH(true);
    edit->SetValue(25.4);
    EXPECT_EQ(edit->TextVal(), "1,000");
    Enter();
    Type("2");
    Key(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(edit->Value(), 50.8);

    edit->SetValINCH(false);
    edit->ValOffset = 10;
    edit->SetValue(5);
    EXPECT_EQ(edit->TextVal(), "15,0");
    Enter();
    Type("20");
    Key(Qt::Key_Return);
    EXPECT_EQ(edit->Value(), 10);

    edit->ValOffset = 0;
    edit->ValRound = true;
    for (auto [typed, value] : {std::pair{"2,5", 2.0}, std::pair{"3.5", 4.0}, std::pair{"-2.5", -2.0}}) {
        Enter();
        Type(typed);
        Key(Qt::Key_Return);
        EXPECT_EQ(edit->Value(), value) << typed;
    }
}

TEST_F(MmInchTest, ProgrammaticValues)
{
    Limits(1000, 0, 1);
    edit->SetValue(5000);
    EXPECT_EQ(edit->Value(), 1000);
    EXPECT_EQ(beeps, 1);
    edit->SetValue(1000); // equal: no range step
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(newValues, 0); // never from a programmatic value

    edit->BeepOnlyEnter = true;
    edit->SetValue(5000);
    EXPECT_EQ(edit->Value(), 5000);
    EXPECT_EQ(beeps, 1);
    edit->SetMaxValue(800);
    EXPECT_EQ(edit->Value(), 800);
    edit->SetMinValue(900);
    EXPECT_EQ(edit->Value(), 900);
}

TEST_F(MmInchTest, InchValuesSurviveBeingTakenBackWithoutDrift)
{
    // A value typed in inches, saved in tenths of a millimetre, loaded again
    // and confirmed unchanged gives the same tenths back.
    Limits(9999.9, 0, 1);
    edit->SetValINCH(true);
    auto tenths = [&] { return Currency::fromDouble(edit->Value()).raw / 1000; };
    for (const char* typed : {"1.5", "110.236", "39.37", "0.004", "12.345"}) {
        Enter();
        Type(typed);
        Key(Qt::Key_Return);
        const auto saved = tenths();
        edit->SetValue(static_cast<double>(saved) / 10.0);
        for (int round = 0; round < 3; ++round) {
            Enter();
            Key(Qt::Key_Return);
            next->setFocus();
            EXPECT_EQ(tenths(), saved) << typed;
        }
    }
    // The same holds for a stored 2800 mm shown as 110.236 inches.
    edit->SetValue(2800);
    Enter();
    Key(Qt::Key_Return);
    EXPECT_EQ(edit->Value(), 2800);
}

TEST_F(MmInchTest, ATypedValueIsKeptAtTheDecimalsItsFileHoldsAndShownSo)
{
    struct Case {
        const char* why;
        bool inch;
        int kept;
        const char* typed;
        double value;
        const char* shown;
    } const cases[] = {
        // Two decimals shown, tenths kept (the margin control).
        {"a half away from zero, not the binary 10.4499", false, 1, "10,45", 10.5, "10,50"},
        {"negative half", false, 1, "-0,35", -0.4, "-0,40"},
        {"at the kept precision", false, 1, "2070,40", 2070.4, "2070,40"},
        {"not kept: as typed", false, -1, "10,45", 10.45, "10,45"},
        // Three inch decimals shown, tenths of a millimetre kept.
        {"inch: 0.041 in is 1.0414 mm", true, 1, "0,041", 1.0, "0,039"},
        {"inch: 110.2 in is 2799.08 mm", true, 1, "110,2", 2799.1, "110,201"},
        {"inch: 2800 mm typed as shown", true, 1, "110,236", 2800, "110,236"},
        {"inch: hundredths kept (the kerf)", true, 2, "0,125", 3.18, "0,125"},
    };
    SetDecimalSeparator(",");
    Limits(9999.9, -9999.9, 2);
    for (const Case& c : cases) {
        edit->SetValINCH(c.inch);
        edit->KeptDecimalsMM = c.kept;
        Enter();
        Type(c.typed);
        Key(Qt::Key_Return);
        EXPECT_DOUBLE_EQ(edit->Value(), c.value) << c.why;
        EXPECT_EQ(Text(), c.shown) << c.why;
        // Passed on unchanged, the kept value never moves.
        for (int round = 0; round < 3; ++round) {
            Enter();
            Key(Qt::Key_Return);
        }
        EXPECT_DOUBLE_EQ(edit->Value(), c.value) << c.why;
    }
    // A stored value finer than the file keeps (from elsewhere) stays as it
    // is while nobody types.
    edit->KeptDecimalsMM = 1;
    edit->SetValINCH(true);
    edit->SetValue(799.9984);
    Enter();
    Key(Qt::Key_Return);
    EXPECT_EQ(edit->Value(), 799.9984);
}

// The length fields of every window take typing over by Enter alone.
class MmInch : public MmInchTest {};

TEST_F(MmInch, EnterOnlyTakesTypingOverAndEveryOtherWayOutShowsThePreviousValue)
{
    Limits(1000, 0, 1);
    edit->SetValue(12.5);
    struct Case {
        const char* how;
        std::function<void()> leave;
        bool taken;
    } const cases[] = {
        {"Enter", [&] { Key(Qt::Key_Return); }, true},
        {"Tab", [&] { Key(Qt::Key_Tab); }, false},
        {"a click on another field", [&] { QTest::mouseClick(next, Qt::LeftButton); }, false},
        {"focus given away", [&] { next->setFocus(Qt::OtherFocusReason); }, false},
        {"Down", [&] { Key(Qt::Key_Down); }, false},
        {"closing the window", [&] { window.close(); }, false},
    };
    double previous = 12.5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        Enter();
        Type("7.5");
        ASSERT_EQ(Text(), "7.5");
        const int before = newValues;
        c.leave();
        QApplication::processEvents(); // Enter and Down move on by a posted Tab
        const double now = c.taken ? 7.5 : previous;
        EXPECT_EQ(edit->Value(), now);
        EXPECT_EQ(newValues, before + (c.taken ? 1 : 0));
        EXPECT_FALSE(edit->hasFocus());
        EXPECT_EQ(Text(), FormatFixed(now, 1)); // shown: the stored value
        EXPECT_EQ(edit->TextVal(), FormatFixed(now, 1));
        // Back to the starting value for the next way out.
        edit->SetValue(previous);
    }

    // Another window taking the focus for a moment is no way out: the
    // typing is still there when the focus comes back, and Enter takes it.
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    Enter();
    Type("8");
    {
        QWidget other;
        other.show();
        other.activateWindow();
        QTRY_VERIFY(!window.isActiveWindow());
        EXPECT_EQ(edit->Value(), previous);
    }
    window.activateWindow();
    QTRY_VERIFY(window.isActiveWindow());
    EXPECT_EQ(Text(), "8");
    Key(Qt::Key_Return);
    EXPECT_EQ(edit->Value(), 8);

    // A command that reads the field while it has the focus reads Value:
    // typing is not taken over behind Enter's back.
    Enter();
    Type("9");
    EXPECT_FALSE(edit->CommitTyped());
    EXPECT_EQ(edit->Value(), 8);
    next->setFocus();
    EXPECT_EQ(edit->Value(), 8);

    // With ValEnterOnly off, leaving takes the typing over as Enter does;
    // a value shown but not typed stays exact, even beyond the limits.
    edit->ValEnterOnly = false;
    Enter();
    Type("7");
    EXPECT_TRUE(edit->CommitTyped());
    EXPECT_EQ(edit->Value(), 7);
    Enter();
    Type("73");
    Key(Qt::Key_Tab);
    EXPECT_EQ(edit->Value(), 73);
    edit->BeepOnlyEnter = true;
    edit->SetValue(2500.04);
    Enter();
    EXPECT_FALSE(edit->CommitTyped());
    next->setFocus();
    EXPECT_EQ(edit->Value(), 2500.04);
    EXPECT_EQ(beeps, 0);
}

TEST_F(MmInchTest, HandDrawnNumberAndEnabledStates)
{
    Limits(1000, 0, 1);
    edit->SetValue(42);
    next->setFocus();
    auto inkOf = [&](std::uint16_t word) {
        const QImage img = test::Render(*edit);
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += test::Px(img, x, y) == word;
        return n;
    };
    EXPECT_GT(inkOf(0x0000), 5); // black digits
    edit->SetEnabled(false);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_GT(inkOf(ColorToRgb565(clGrayText)), 5);
    edit->SetEnabled(true);
    edit->SetReadOnly(true);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_TRUE(edit->Enabled() == false);
    EXPECT_GT(inkOf(0x0000), 5); // read-only keeps the normal colour
    edit->SetReadOnly(false);
    EXPECT_TRUE(edit->isEnabled());
    // A hidden field cannot take the focus; shown again it can.
    edit->hide();
    EXPECT_FALSE(edit->isEnabled());
    edit->show();
    EXPECT_TRUE(edit->isEnabled());
}
