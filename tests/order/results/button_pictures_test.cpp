// The order window's button pictures and captions: every picture is drawn,
// keyed for transparency and told apart from the others; a caption that
// does not fit widens its button.
#include "order/OrderButtonPictures.h"

#include "controls/ZEQPages.h"

#include <gtest/gtest.h>

using namespace velto;

// Each of the thirteen buttons gets a 25-pixel picture that is checked on its own and then against
// every picture drawn before it, so two buttons with the same picture fail here.
TEST(OrderButtonPictures, EveryPictureIsDrawnKeyedAndDistinct)
{
    const TOrderButton all[] = {TOrderButton::Optimise, TOrderButton::ExtraData, TOrderButton::Material,
                                TOrderButton::Test,     TOrderButton::ErrorList, TOrderButton::Copy,
                                TOrderButton::Paste,    TOrderButton::Delete,    TOrderButton::Print,
                                TOrderButton::Columns,  TOrderButton::SortUp,    TOrderButton::SortDown,
                                TOrderButton::Close};
    std::vector<QImage> pictures;
    for (TOrderButton b : all) {
        const QImage img = OrderButtonPicture(b, 25);
        ASSERT_EQ(img.size(), QSize(25, 25));
        // The bottom-left corner is expected to hold OrderButtonKeyColour, the colour the picture
        // is keyed on for transparency.
        EXPECT_EQ(img.pixel(0, 24), OrderButtonKeyColour);
        // Counts the pure white pixels; a picture must have more than 25 of its 625, so an empty
        // or nearly blank picture fails.
        int ink = 0;
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 25; ++x)
                ink += img.pixel(x, y) == qRgb(255, 255, 255);
        EXPECT_GT(ink, 25) << static_cast<int>(b);
        for (const QImage& other : pictures)
            EXPECT_NE(img, other) << static_cast<int>(b);
        pictures.push_back(img);
    }
}

// A picture sets index 0 with transparency on; a caption wider than its 60-pixel button must come
// out whole, with the button at least as wide as the text and the text starting and ending inside
// it.
TEST(OrderButtonPictures, ButtonGetsItsPictureAndAWholeCaption)
{
    TZEQRPanelClickBm b;
    b.resize(31, 31);
    SetOrderButtonPicture(&b, TOrderButton::Print);
    EXPECT_EQ(b.BmpIndex(), 0);
    EXPECT_TRUE(b.BmpTransparent());

    TZEQRPanelClickBm c;
    c.resize(60, 40);
    SetOrderButtonCaption(&c, "Fehlerliste drucken");
    EXPECT_EQ(c.Caption(), "Fehlerliste drucken");
    const int text = QFontMetrics(c.font()).horizontalAdvance(QStringLiteral("Fehlerliste drucken"));
    EXPECT_GE(c.width(), text);
    EXPECT_GE(c.CaptionLeft(), 0);
    EXPECT_LE(c.CaptionLeft() + text, c.width());
}
