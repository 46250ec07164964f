/*
 * Tests the check box, radio button and progress bar. The tests cover where the indicator box
 * lies, pixel colours read from renders, keyboard and mouse handling, radio groups formed by
 * sibling widgets, and how mouse positions map to progress values. Render, Px and the press and
 * move helpers come from the test utilities.
 */
#include "controls/ZEQRadioButton.h"
#include "TestUtil.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace velto;
using velto::test::Px;
using velto::test::Render;

TEST(CheckBox, BoxTopRoundsHalvesToEven)
{
    // The cases fit (h - 25) / 2 with halves rounded to even: 41 gives 8, 30 gives 2.5 and so 2,
    // 31 gives 3, and 50 gives 12.5 and so 12.
    const std::pair<int, int> cases[] = {{41, 8}, {30, 2}, {29, 2}, {31, 3}, {25, 0}, {50, 12}};
    for (auto [h, y0] : cases)
        EXPECT_EQ(TZEQIndicatorBase::BoxTop(h), y0) << h;
}

TEST(CheckBox, IndicatorPixelsAndCross)
{
    TZEQCheckbox cb;
    cb.resize(150, 41);
    cb.SetColor(clWhite);
    cb.SetCaption("Option");
    QImage img = Render(cb);
    // y0 = 8: gray, white-on-black, silver edges at y 20.
    EXPECT_EQ(Px(img, 7, 20), ColorToRgb565(clGray));
    EXPECT_EQ(Px(img, 8, 20), 0x0000);
    EXPECT_EQ(Px(img, 9, 20), ColorToRgb565(clSilver));
    EXPECT_EQ(Px(img, 19, 20), 0xFFFF); // inside the box, unchecked
    EXPECT_EQ(Px(img, 7, 7), 0xFFFF);   // above the box
    cb.SetChecked(true);
    img = Render(cb);
    EXPECT_EQ(Px(img, 19, 20), 0x0000); // the cross passes the centre (19.5, 20.5)
    // The caption lies right of the box, from x 37.
    int ink = 0;
    for (int y = 5; y < 36; ++y)
        for (int x = 37; x < 140; ++x)
            ink += Px(img, x, y) != 0xFFFF;
    EXPECT_GT(ink, 20);
}

TEST(CheckBox, KeysMouseAndDoubleClicks)
{
    QWidget w;
    w.resize(300, 100);
    auto* cb = new TZEQCheckbox(&w);
    cb->setGeometry(0, 0, 150, 41);
    int clicks = 0, dbl = 0, downs = 0;
    cb->OnClick = [&](QObject*) {
        EXPECT_TRUE(cb->Checked()); // the toggle comes first
        ++clicks;
    };
    cb->OnDblClick = [&](QObject*) { ++dbl; };
    cb->OnMouseDown = [&](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { ++downs; };
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

    // Two quick taps count as one click and one double click, with two mouse downs, and leave the
    // box checked and focused.
    test::TwoTaps(cb, {10, 20});
    EXPECT_TRUE(cb->Checked());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(dbl, 1);
    EXPECT_EQ(downs, 2);
    EXPECT_TRUE(cb->hasFocus());
    EXPECT_TRUE(cb->Focused());

    struct Key { Qt::Key key; Qt::KeyboardModifiers mods; bool before; bool after; };
    // Keypad 0 and 1 clear and set the box, Return and Space toggle it, and plain digits change
    // nothing.
    const Key keys[] = {
        {Qt::Key_0, Qt::KeypadModifier, true, false},  {Qt::Key_0, Qt::KeypadModifier, false, false},
        {Qt::Key_1, Qt::KeypadModifier, false, true},  {Qt::Key_1, Qt::KeypadModifier, true, true},
        {Qt::Key_Return, Qt::NoModifier, true, false}, {Qt::Key_Space, Qt::NoModifier, false, true},
        {Qt::Key_0, Qt::NoModifier, true, true},       {Qt::Key_1, Qt::NoModifier, false, false},
    };
    for (const Key& k : keys) {
        cb->SetChecked(k.before);
        QTest::keyClick(cb, k.key, k.mods);
        EXPECT_EQ(cb->Checked(), k.after) << k.key << " " << k.mods;
    }

    // Without CanFocusSet presses go to the window below.
    cb->SetCanFocusSet(false);
    EXPECT_TRUE(cb->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(RadioButton, GroupsAreSiblingsOfOneWindow)
{
    QWidget w1, w2;
    auto* box1 = new QWidget(&w1);
    auto* box2 = new QWidget(&w1);
    auto* a = new TZEQRadioButton(box1);
    auto* b = new TZEQRadioButton(box1);
    auto* c = new TZEQRadioButton(box2);
    auto* d = new TZEQRadioButton(&w2);
    for (auto* r : {a, b, c, d}) {
        r->resize(120, 30);
        r->SetChecked(true);
    }
    // Setting Checked from outside clears nobody.
    EXPECT_TRUE(a->Checked() && b->Checked());
    // Pressing a clears only its sibling b; c under another parent and d in another window stay
    // checked.
    test::Press(a, {10, 10});
    EXPECT_TRUE(a->Checked());
    EXPECT_FALSE(b->Checked());
    EXPECT_TRUE(c->Checked());
    EXPECT_TRUE(d->Checked());

    // Keypad 0 selects without checking; on a checked one it clears again.
    b->SetChecked(false);
    QTest::keyClick(b, Qt::Key_0, Qt::KeypadModifier);
    EXPECT_FALSE(b->Checked());
    EXPECT_TRUE(a->Checked());
    b->SetChecked(true);
    QTest::keyClick(b, Qt::Key_0, Qt::KeypadModifier);
    EXPECT_TRUE(b->Checked());
    EXPECT_FALSE(a->Checked());
    // Keypad 1 checks a and clears its sibling b.
    QTest::keyClick(a, Qt::Key_1, Qt::KeypadModifier);
    EXPECT_TRUE(a->Checked());
    EXPECT_FALSE(b->Checked());
}

TEST(RadioButton, IndexOfAGroupAndAnUnknownIndexKeepsTheChoice)
{
    QWidget box, other;
    TZEQRadioButton* group[3];
    for (auto*& r : group)
        r = new TZEQRadioButton(&box);
    auto* stranger = new TZEQRadioButton(&other);
    stranger->SetChecked(true);
    // With no button checked the result is 0, the same as for the first button.
    EXPECT_EQ(GetRadioIndex(&box), 0); // none checked
    SetRadioIndex(&box, 2);
    EXPECT_TRUE(group[2]->Checked());
    EXPECT_EQ(GetRadioIndex(&box), 2);
    // An index outside the group changes nothing: the third button stays checked.
    for (int unknown : {3, -1, 7}) {
        SetRadioIndex(&box, unknown);
        EXPECT_EQ(GetRadioIndex(&box), 2) << unknown;
        EXPECT_FALSE(group[0]->Checked() || group[1]->Checked());
    }
    SetRadioIndex(&box, 1);
    EXPECT_FALSE(group[2]->Checked());
    EXPECT_EQ(GetRadioIndex(&box), 1);
    EXPECT_TRUE(stranger->Checked()); // another group
}

TEST(RadioButton, DrawsTheDotWhenChecked)
{
    TZEQRadioButton r;
    r.resize(100, 41);
    r.SetColor(clWhite);
    QImage img = Render(r);
    // The centre pixel is white while unchecked and black once the dot is drawn.
    EXPECT_EQ(Px(img, 19, 20), 0xFFFF);
    r.SetChecked(true);
    img = Render(r);
    EXPECT_EQ(Px(img, 19, 20), 0x0000);
    EXPECT_EQ(Px(img, 19, 8 + 1), 0x0000); // black inner arc at the top
}

TEST(ProgressBar, AnUncolouredBarIsInTheTouchColours)
{
    TZEQProgressBar bar;
    bar.resize(200, 20);
    bar.SetMaxvalue(50);
    bar.SetProgress(25);
    const QImage img = Render(bar);
    // Without colours set, the filled part uses ButtonColor and the rest ButtonFocusColor.
    EXPECT_EQ(Px(img, 50, 10), ColorToRgb565(ButtonColor));
    EXPECT_EQ(Px(img, 150, 10), ColorToRgb565(ButtonFocusColor));
}

TEST(ProgressBar, PaintingAndDragging)
{
    TZEQProgressBar bar;
    bar.resize(200, 20);
    bar.BackColor = 14139050;
    bar.ProgressColor = 12754302;
    bar.SetMaxvalue(0);
    bar.SetProgress(60);
    QImage img = Render(bar);
    // With a maximum of 0 nothing is filled, whatever the progress.
    EXPECT_EQ(Px(img, 0, 0), ColorToRgb565(14139050)); // M 0: only BackColor

    bar.SetMaxvalue(50);
    bar.SetProgress(25);
    img = Render(bar);
    // 25 of 50 across 200 pixels fills 100 columns, so column 99 is the last filled one and column
    // 100 is background.
    EXPECT_EQ(Px(img, 99, 10), ColorToRgb565(12754302));
    EXPECT_EQ(Px(img, 100, 10), ColorToRgb565(14139050));

    int lastMoveProgress = -100;
    bar.OnMouseMove = [&](QObject*, Qt::KeyboardModifiers, int, int) { lastMoveProgress = bar.Progress(); };
    test::Press(&bar, {10, 5});
    EXPECT_EQ(bar.Progress(), 25); // a press alone changes nothing
    test::Move(&bar, {80, 5});
    // The move handler runs before the update. The new value is 80 / 200 * 50 = 20.
    EXPECT_EQ(lastMoveProgress, 25); // the handler sees the previous value
    EXPECT_EQ(bar.Progress(), 20);
    test::Move(&bar, {-8, 5}); // left of the control: negative, and the drag ends
    // -8 / 200 * 50 = -2. The value is not clamped, and since the drag has ended the release
    // changes nothing.
    EXPECT_EQ(bar.Progress(), -2);
    EXPECT_FALSE(bar.Dragging());
    test::Release(&bar, {100, 5});
    EXPECT_EQ(bar.Progress(), -2);

    // Release positions round halves to even: M 10, width 100.
    TZEQProgressBar g;
    g.resize(100, 10);
    g.SetMaxvalue(10);
    // Release values are x / 100 * 10: 25 gives 2.5 and so 2, 35 gives 3.5 and so 4, 15 gives 1.5
    // and so 2, and 100 gives 10.
    for (auto [x, p] : {std::pair{25, 2}, std::pair{35, 4}, std::pair{15, 2}, std::pair{100, 10}}) {
        test::Press(&g, {x, 5});
        test::Release(&g, {x, 5});
        EXPECT_EQ(g.Progress(), p) << x;
    }

    // Vertical and full; a collapsed gauge keeps its value.
    TZEQProgressBar v;
    v.resize(10, 50);
    v.Ausrichtung = orVertikal;
    v.BackColor = clWhite;
    v.ProgressColor = clBlack;
    v.SetMaxvalue(7);
    v.SetProgress(7);
    img = Render(v);
    // When full, the vertical gauge is black from the bottom row up to the top-right pixel.
    EXPECT_EQ(Px(img, 5, 49), 0x0000);
    EXPECT_EQ(Px(img, 9, 0), 0x0000);
    // At height zero a press and release leave the value at 7.
    v.resize(10, 0);
    test::Press(&v, {1, 0});
    test::Release(&v, {1, 0});
    EXPECT_EQ(v.Progress(), 7);
}
