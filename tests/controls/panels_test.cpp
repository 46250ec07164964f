/*
 * Checks the rounded touch panels pixel by pixel: colour conversion and the tinting of the corner
 * templates, the masked corners and bevel of TZEQRPanel, the property writers and the picture and
 * caption drawing of TZEQRPanelBm, and the press, focus and key behaviour of TZEQRPanelClickBm.
 * Most checks render a panel with Render and read RGB565 words back with Px. test::Marker shows
 * where a pixel lies outside the panel's region. The expected bevel words follow from the tint
 * rule checked first: a template word shifted by the distance between the face colour and the
 * reference grey.
 */
#include "controls/ZEQPages.h"
#include "TestUtil.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace velto;
using velto::test::Px;
using velto::test::Render;

namespace {

// Red sits in the low byte and blue in the high one. Cut to 5, 6 and 5 bits, 173, 174 and 173
// become 21, 43 and 21, which pack to 21 << 11 | 43 << 5 | 21 = 0xAD75.
constexpr TColor Grey173 = 173 | (174 << 8) | (173 << 16); // RGB565 0xAD75

} // namespace

TEST(TouchStyle, WindowsColourNumbersAreBlueGreenRed)
{
    // The same packing takes ButtonColor's channels 94, 132 and 179, checked as a QColor below, to
    // 11, 33 and 22, and 11 << 11 | 33 << 5 | 22 = 0x5C36.
    EXPECT_EQ(ColorToRgb565(ButtonColor), 0x5C36);
    EXPECT_EQ(ColorToRgb565(ButtonFocusColor), 0xADFA);
    EXPECT_EQ(ColorToRgb565(Grey173), 0xAD75);
    EXPECT_EQ(ToQColor(ButtonColor), QColor(94, 132, 179));
    // LtrbRect takes left, top, right and bottom, so the size is 10 - 2 by 5 - 3.
    EXPECT_EQ(LtrbRect(2, 3, 10, 5), QRect(2, 3, 8, 2));
}

TEST(TouchStyle, TintingShiftsEachChannelAndClamps)
{
    const int F = ReferenceGrey;
    // Builds the three channel deltas: each channel of the target colour minus the same channel of
    // the reference grey, kept in place inside the RGB565 word (red in steps of 0x0800, green
    // 0x0020, blue 1), and possibly negative.
    auto tint = [&](std::uint16_t t, TColor c) {
        const int C = ColorToRgb565(c);
        return TintWord(t, (C & 0xF800) - (F & 0xF800), (C & 0x07E0) - (F & 0x07E0), (C & 0x1F) - (F & 0x1F));
    };
    EXPECT_EQ(tint(0x2104, clWhite), 0x738E);
    // A light word pushed brighter saturates at 0xFFFF instead of carrying from one channel into
    // the next.
    EXPECT_EQ(tint(0xBDF7, clWhite), 0xFFFF);
    // A dark word shifted towards ButtonColor is left with no red or green, so those channels stop
    // at zero.
    EXPECT_EQ(tint(0x2104, ButtonColor), 0x0005);
    // The face grey 0xAD75 comes out as exactly ButtonColor's word, so a face pixel takes the
    // panel colour unchanged.
    EXPECT_EQ(tint(0xAD75, ButtonColor), 0x5C36);
    // r3Di is r3D turned by 180 degrees.
    const QImage a = TintedCorner(r3D, Grey173), b = TintedCorner(r3Di, Grey173);
    // Each pixel of the inverted corner must equal the pixel mirrored through the centre of the 14
    // x 14 r3D corner.
    for (int r = 0; r < 14; ++r)
        for (int c = 0; c < 14; ++c)
            ASSERT_EQ(Px(b, c, r), Px(a, 13 - c, 13 - r));
}

TEST(RoundedPanel, BevelPixelsAndMaskedCorners)
{
    TZEQRPanel panel;
    panel.resize(100, 40);
    panel.SetColor(Grey173);
    panel.SetRBorderStyle(r3D);
    QImage img = Render(panel);
    EXPECT_EQ(Px(img, 3, 2), 0xCE59);
    EXPECT_EQ(Px(img, 99, 34), 0x2104);
    EXPECT_EQ(Px(img, 50, 0), 0xB5B6);
    EXPECT_EQ(Px(img, 50, 20), 0xAD75); // the face
    // Corner pixels cut off by the region show the marker. At the top left the cut covers x 0 to 3
    // on row 0, x 0 to 1 on row 1 and x 0 on rows 2 and 3. The other three corners are checked at
    // their own cut pixels.
    for (QPoint out : {QPoint(0, 0), QPoint(3, 0), QPoint(1, 1), QPoint(0, 2), QPoint(0, 3), QPoint(99, 0),
                       QPoint(99, 39), QPoint(0, 39), QPoint(96, 39)})
        EXPECT_EQ(Px(img, out.x(), out.y()), test::Marker) << out.x() << "," << out.y();
    for (QPoint in : {QPoint(4, 0), QPoint(2, 1), QPoint(1, 2), QPoint(0, 4), QPoint(95, 0), QPoint(0, 35)})
        EXPECT_NE(Px(img, in.x(), in.y()), test::Marker) << in.x() << "," << in.y();

    panel.SetColor(clWhite);
    // A white face tints the same bevel word 0x2104 that the tint check took to 0x738E, so bevel
    // pixels are template words tinted by the panel colour.
    EXPECT_EQ(Px(Render(panel), 99, 34), 0x738E);

    panel.SetColor(Grey173);
    panel.SetRBorderStyle(r3Di);
    // Grey173 leaves the template as it is. The inverted corner turns (3, 2) into column 13 - 3 =
    // 10 and row 13 - 2 = 11 of Template3D.
    EXPECT_EQ(Px(Render(panel), 3, 2), Template3D[11][10]);

    // The region follows a resize.
    panel.resize(60, 30);
    img = Render(panel);
    // On the bottom row the last pixel inside is at width - 5: 95 at width 100 above and 55 at
    // width 60 here, so the mask is rebuilt for the new size.
    EXPECT_EQ(Px(img, 59, 29), test::Marker);
    EXPECT_EQ(Px(img, 56, 29), test::Marker);
    EXPECT_NE(Px(img, 55, 29), test::Marker);
}

TEST(RoundedPanel, SingleOutlineAndTinySizes)
{
    TZEQRPanel panel;
    panel.resize(30, 20);
    panel.SetColor(clWhite);
    const QImage img = Render(panel);
    // With no border style set, the default rSingle draws a black outline that follows the rounded
    // corners, checked on all four sides.
    for (QPoint p : {QPoint(4, 0), QPoint(25, 0), QPoint(2, 1), QPoint(3, 1), QPoint(1, 2), QPoint(1, 3),
                     QPoint(0, 4), QPoint(0, 15), QPoint(29, 10), QPoint(27, 18), QPoint(28, 16), QPoint(10, 19)})
        EXPECT_EQ(Px(img, p.x(), p.y()), 0x0000) << p.x() << "," << p.y();
    EXPECT_EQ(Px(img, 2, 2), 0xFFFF);
    EXPECT_EQ(Px(img, 10, 10), 0xFFFF);

    // Below 14 x 14 strips would have negative sizes: nothing breaks.
    for (QSize s : {QSize(5, 5), QSize(1, 1), QSize(13, 3), QSize(0, 0)}) {
        TZEQRPanel tiny;
        tiny.resize(s);
        tiny.SetRBorderStyle(r3D);
        // Each render only has to finish; no pixel is checked at these sizes.
        Render(tiny);
        tiny.SetRBorderStyle(rSingle);
        Render(tiny);
    }
}

TEST(RoundedPanel, PropertyWriters)
{
    TZEQRPanelBm b;
    b.resize(40, 40);
    EXPECT_EQ(b.RBorderStyle(), rSingle);
    EXPECT_TRUE(b.CornerBitmap().isNull());
    // Setting the style it already has builds no corner bitmap.
    b.SetRBorderStyle(rSingle); // equal: nothing tinted
    EXPECT_TRUE(b.CornerBitmap().isNull());
    b.SetRBorderStyle(r3D);
    EXPECT_FALSE(b.CornerBitmap().isNull());
    const QImage before = b.CornerBitmap();
    // rNone keeps the bitmap made for r3D instead of clearing it.
    b.SetRBorderStyle(rNone);
    EXPECT_EQ(b.CornerBitmap(), before);

    // Pairs of the value written and the value read back: 20 is held to 15, a negative border to
    // 0, and 7 is kept.
    const std::pair<int, int> borders[] = {{20, 15}, {-3, 0}, {7, 7}};
    for (auto [in, out] : borders) {
        b.SetClientBorder(in);
        EXPECT_EQ(b.ClientBorder(), out);
    }

    EXPECT_EQ(b.BmpIndex(), -1);
    QImage pic(4, 4, QImage::Format_RGB16);
    pic.fill(0);
    for (int i = 0; i < 3; ++i)
        b.Bmp16Arr.BitMapAdd(pic);
    // With three pictures, an index past the end is held to the last one, 2, while a negative
    // index is stored as given.
    b.SetBmpIndex(9);
    EXPECT_EQ(b.BmpIndex(), 2);
    b.SetBmpIndex(-4);
    EXPECT_EQ(b.BmpIndex(), -4);
    b.SetBmpIndex(2);
    // Shrinking the array to one picture leaves index 2 out of range. After painting it reads 0,
    // and with no pictures at all it reads -1.
    b.Bmp16Arr.SetCount(1);
    Render(b);
    EXPECT_EQ(b.BmpIndex(), 0);
    b.Bmp16Arr.SetCount(0);
    EXPECT_EQ(b.BmpIndex(), -1);
}

TEST(RoundedPanel, PictureAndCaptionAreDrawnInsideTheClientBorder)
{
    TZEQRPanelBm b;
    b.resize(60, 40);
    b.SetColor(clWhite);
    b.SetRBorderStyle(rNone);
    QImage pic(4, 4, QImage::Format_RGB16);
    pic.fill(0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<std::uint16_t*>(pic.scanLine(y))[x] = (y == 3 && x == 0) ? 0x07E0 : 0xF800;
    b.Bmp16Arr.BitMapAdd(pic);
    b.SetBmpIndex(0);
    b.SetClientBorder(2);
    b.SetBmpOffX(10);
    b.SetBmpOffY(5);
    // The picture's top left lands at client border plus offset, (2 + 10, 2 + 5) = (12, 7), and
    // its green bottom-left pixel at (12, 10).
    QImage img = Render(b);
    EXPECT_EQ(Px(img, 12, 7), 0xF800);
    EXPECT_EQ(Px(img, 12, 10), 0x07E0);
    b.SetBmpTransparent(true);
    img = Render(b);
    EXPECT_EQ(Px(img, 12, 10), 0xFFFF); // the bottom-left colour is left out
    EXPECT_EQ(Px(img, 13, 10), 0xF800);
    // Stretched, the picture fills the client area, so even (30, 2), just inside the border, is
    // red.
    b.SetBmpStretchDraw(true);
    img = Render(b);
    EXPECT_EQ(Px(img, 30, 2), 0xF800);

    TZEQRPanelBm c;
    c.resize(80, 30);
    c.SetColor(clWhite);
    c.SetCaption("Wxyz");
    c.SetCaptionLeft(30);
    img = Render(c);
    // Counts non-white pixels inside a 2-pixel margin, split at x = 30, to show that the caption
    // starts at CaptionLeft.
    int dark = 0, darkLeft = 0;
    for (int y = 2; y < 28; ++y)
        for (int x = 2; x < 78; ++x)
            if (Px(img, x, y) != 0xFFFF)
                (x < 30 ? darkLeft : dark)++;
    EXPECT_GT(dark, 10);
    EXPECT_EQ(darkLeft, 0);
}

TEST(TouchButton, PressLeaveAndClicks)
{
    QWidget w;
    w.resize(300, 200);
    auto* b = new TZEQRPanelClickBm(&w);
    b->setGeometry(10, 10, 100, 40);
    b->SetRBorderStyle(r3D);
    ApplyTouchButtonConvention(b);
    int clicks = 0;
    b->OnClick = [&](QObject* s) {
        EXPECT_EQ(s, b);
        ++clicks;
    };
    w.show();

    // Pressing sinks a raised r3D button to r3Di.
    test::Press(b, {20, 20});
    EXPECT_EQ(b->RBorderStyle(), r3Di);
    test::Move(b, {150, 20}); // out while pressed: raised at once
    EXPECT_EQ(b->RBorderStyle(), r3D);
    test::Release(b, {150, 20});
    // Releasing outside the button gives no click.
    EXPECT_EQ(clicks, 0);

    test::TwoTaps(b, {20, 20});
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(b->RBorderStyle(), r3D);

    // A plain panel reports no clicks.
    auto* p = new TZEQRPanelBm(&w);
    p->setGeometry(120, 10, 50, 40);
    int panelClicks = 0;
    // TZEQRPanelBm has an OnClick member too, but pressing and releasing on it does not call it.
    p->OnClick = [&](QObject*) { ++panelClicks; };
    test::Press(p, {5, 5});
    test::Release(p, {5, 5});
    EXPECT_EQ(panelClicks, 0);
}

TEST(TouchButton, FocusColoursAndEnter)
{
    QWidget w;
    w.resize(300, 200);
    auto* a = new TZEQRPanelClickBm(&w);
    auto* b = new TZEQRPanelClickBm(&w);
    a->setGeometry(10, 10, 100, 40);
    b->setGeometry(10, 60, 100, 40);
    for (auto* x : {a, b}) {
        x->SetTabStop(true);
        x->SetColor(ButtonColor);
        ApplyTouchButtonConvention(x);
    }
    int clicks = 0;
    a->OnClick = [&](QObject*) { ++clicks; };
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    a->setFocus();
    // Taking the focus switches the colour to ButtonFocusColor. Losing it to another button
    // switches it back.
    EXPECT_EQ(a->Color(), ButtonFocusColor);
    // Return on the focused button counts as a click.
    QTest::keyClick(a, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
    b->setFocus();
    EXPECT_EQ(a->Color(), ButtonColor);
    EXPECT_EQ(b->Color(), ButtonFocusColor);
    // Invisible buttons ignore the convention.
    a->hide();
    QTest::keyClick(a, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
    // A button hidden while it has the focus (which moves on) comes back in
    // its normal colour.
    auto* other = new TZEQRPanelClickBm(&w);
    other->SetTabStop(true);
    other->show();
    b->hide();
    ASSERT_FALSE(b->hasFocus());
    b->show();
    EXPECT_EQ(b->Color(), ButtonColor);
}

TEST(TouchButton, CaptionStandsOutWhenFocusedAndFadesWhenDisabled)
{
    const QColor white(Qt::white), normal = ToQColor(ButtonColor), focus = ToQColor(ButtonFocusColor);
    // Enabled, a caption keeps its colour on the normal button, turns black on the focus colour,
    // and stays black on white.
    EXPECT_EQ(TZEQRPanelBm::CaptionColour(white, normal, true), white);
    // White on the pale focus colour would look disabled.
    EXPECT_EQ(TZEQRPanelBm::CaptionColour(white, focus, true), QColor(Qt::black));
    EXPECT_EQ(TZEQRPanelBm::CaptionColour(QColor(Qt::black), QColor(Qt::white), true), QColor(Qt::black));
    // Disabled: between the caption's and the button's colour, on either.
    for (const QColor& back : {normal, focus}) {
        // Disabled, the colour's lightness lies strictly between the background's and the
        // caption's, on both backgrounds.
        const QColor c = TZEQRPanelBm::CaptionColour(white, back, false);
        EXPECT_NE(c, white);
        EXPECT_GT(c.lightness(), back.lightness());
        EXPECT_LT(c.lightness(), white.lightness());
    }
}

TEST(TouchButton, RegionHandlerMayOwnTheRegion)
{
    TZEQRPanel p;
    int calls = 0;
    // The handler replaces the region with a 10 x 10 square and clears ownerDraw, so the panel
    // takes the shape the handler gave.
    p.OnRgn = [&](QObject*, QRegion& rgn, bool& ownerDraw) {
        ++calls;
        rgn = QRegion(0, 0, 10, 10);
        ownerDraw = false;
    };
    p.resize(50, 50);
    const QImage img = Render(p);
    EXPECT_GE(calls, 1);
    // (20, 20) lies outside the handler's square and shows the marker, while (5, 5) inside it is
    // painted.
    EXPECT_EQ(Px(img, 20, 20), test::Marker);
    EXPECT_NE(Px(img, 5, 5), test::Marker);
}

TEST(TouchButton, NeedKeysHandsTabToTheKeyEvents)
{
    QWidget w;
    auto* a = new TZEQRPanelClickBm(&w);
    auto* b = new TZEQRPanelClickBm(&w);
    a->SetTabStop(true);
    b->SetTabStop(true);
    b->move(0, 50);
    int tabs = 0;
    a->OnKeyDown = [&](QObject*, int& key, Qt::KeyboardModifiers) { tabs += key == Qt::Key_Tab; };
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    a->setFocus();
    // By default Tab moves the focus on to b and never reaches OnKeyDown.
    QTest::keyClick(a, Qt::Key_Tab);
    EXPECT_EQ(tabs, 0);
    EXPECT_TRUE(b->hasFocus());
    // With nkCursTab the button keeps Tab: OnKeyDown gets it and the focus stays on a.
    a->NeedKeys = nkCursTab;
    a->setFocus();
    QTest::keyClick(a, Qt::Key_Tab);
    EXPECT_EQ(tabs, 1);
    EXPECT_TRUE(a->hasFocus());
}

TEST(TouchButton, CaptionStaysAtItsPlaceWhenItFitsAndIsWrappedAndCentredWhenNot)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(12);
    // Fits: drawn at CaptionLeft/CaptionTop on one line.
    auto l = TZEQRPanelBm::LayOutCaption(font, QStringLiteral("OK"), QSize(100, 41), 0, 8, 11);
    EXPECT_EQ(l.Rect.topLeft(), QPoint(8, 11));
    EXPECT_TRUE(l.Flags & Qt::TextSingleLine);
    EXPECT_EQ(l.Font, font);

    // Too long for one line: every word inside the button, all lines within
    // its height, centred vertically.
    struct Case { const char* text; QSize size; int left, top; };
    const Case cases[] = {
        {"Alle abwählen", QSize(90, 41), 8, 11},
        {"Materialverbrauchsliste", QSize(120, 41), 8, 11},
        {"Schnittpläne drucken und anzeigen", QSize(110, 45), 40, 14},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        l = TZEQRPanelBm::LayOutCaption(font, text, c.size, 0, c.left, c.top);
        const QFontMetrics m(l.Font);
        // boundingRect gives the room the laid-out text needs. It must stay inside the button and
        // must not start left of the caption's left.
        const QRect need = m.boundingRect(l.Rect, l.Flags, text);
        EXPECT_GE(need.top(), 0) << c.text;
        EXPECT_LE(need.bottom(), c.size.height()) << c.text;
        EXPECT_LE(need.right(), c.size.width()) << c.text;
        EXPECT_GE(need.left(), c.left) << c.text;
        EXPECT_TRUE(l.Flags & Qt::AlignVCenter) << c.text;
    }

    // Without a place: centred both ways.
    l = TZEQRPanelBm::LayOutCaption(font, QStringLiteral("X"), QSize(52, 44), 0, 0, 0);
    const QRect x = QFontMetrics(l.Font).boundingRect(l.Rect, l.Flags, QStringLiteral("X"));
    // The centre of "X" must lie within 3 pixels of the middle of 52 x 44, which is (26, 22).
    EXPECT_NEAR(x.center().x(), 26, 3);
    EXPECT_NEAR(x.center().y(), 22, 3);
}
