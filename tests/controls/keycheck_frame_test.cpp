/*
 * Tests TKeyCheckBox typing and arrow-key focus moves, then the TVNForm1 skinned window: its frame
 * pixel colours, the cut corners that show the marker behind the window, and a frame picture
 * loaded from Border.bmp in the current folder, which falls back to the built-in frame when the
 * picture is too small.
 */
#include "controls/VarnokForm.h"
#include "controls/ZEQBmps.h"
#include "controls/ZeqGrundEl.h"
#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace velto;
using velto::test::Px;
using velto::test::Render;

TEST(KeyCheckBox, DigitsSetAndArrowsMove)
{
    QWidget w;
    auto* a = new TKeyCheckBox(&w);
    auto* b = new TKeyCheckBox(&w);
    auto* c = new TKeyCheckBox(&w);
    b->move(0, 30);
    c->move(0, 60);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

    struct Case { bool before; const char* key; bool after; };
    // '1' always checks, '0' always clears and a space toggles.
    for (Case k : {Case{true, "1", true}, Case{false, "1", true}, Case{false, "0", false}, Case{true, "0", false},
                   Case{false, " ", true}}) {
        b->SetChecked(k.before);
        QTest::keyClicks(b, QString::fromLatin1(k.key));
        EXPECT_EQ(b->Checked(), k.after) << k.key;
    }

    // Down moves focus to the box below, Up to the one above, and Return to the next one.
    // test::Flush runs before each check so that the focus change has been applied.
    b->setFocus();
    QTest::keyClick(b, Qt::Key_Down);
    test::Flush();
    EXPECT_TRUE(c->hasFocus());
    QTest::keyClick(c, Qt::Key_Up);
    test::Flush();
    EXPECT_TRUE(b->hasFocus());
    QTest::keyClick(b, Qt::Key_Up);
    test::Flush();
    EXPECT_TRUE(a->hasFocus());
    QTest::keyClick(a, Qt::Key_Return);
    test::Flush();
    EXPECT_TRUE(b->hasFocus());
}

TEST(SkinnedWindow, FrameAndCutCorners)
{
    TVNForm1 form;
    form.resize(300, 200);
    QImage img = Render(form);
    EXPECT_EQ(Px(img, 0, 4), 0xC618);
    EXPECT_EQ(Px(img, 1, 4), 0xFFFF);
    EXPECT_EQ(Px(img, 50, 0), 0xC618);
    EXPECT_EQ(Px(img, 50, 1), 0xFFFF);
    EXPECT_EQ(Px(img, 299, 6), 0x0000);
    EXPECT_EQ(Px(img, 150, 199), 0x2945); // bottom edge from column 6, row 13
    // The cut corner covers (0,0), (3,0), (1,1) and (0,3) but stops before (4,0) and (0,4).
    for (QPoint p : {QPoint(0, 0), QPoint(3, 0), QPoint(1, 1), QPoint(0, 3), QPoint(299, 199)})
        EXPECT_EQ(Px(img, p.x(), p.y()), test::Marker) << p.x() << "," << p.y();
    for (QPoint p : {QPoint(4, 0), QPoint(0, 4)})
        EXPECT_NE(Px(img, p.x(), p.y()), test::Marker) << p.x() << "," << p.y();

    form.resize(400, 300);
    img = Render(form);
    EXPECT_EQ(Px(img, 399, 299), test::Marker);
    // At 400 x 300 the bottom-right cut reaches columns 396 to 399 of the last row, but not column
    // 395.
    EXPECT_EQ(Px(img, 396, 299), test::Marker);
    EXPECT_NE(Px(img, 395, 299), test::Marker);
    EXPECT_EQ(Px(img, 399, 6), 0x0000);
}

TEST(SkinnedWindow, BorderPictureFromTheCurrentFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage pic(14, 14, QImage::Format_RGB16);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 14; ++x)
            reinterpret_cast<std::uint16_t*>(pic.scanLine(y))[x] = static_cast<std::uint16_t>(0x0100 * y + x + 1);
    QFile f(dir.filePath("Border.bmp"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(EncodeBmp16(pic));
    f.close();

    const QString old = QDir::currentPath();
    // The form reads Border.bmp from the current folder, so the folder is changed before the form
    // is created.
    QDir::setCurrent(dir.path());
    {
        TVNForm1 form;
        form.resize(100, 80);
        const QImage img = Render(form);
        EXPECT_EQ(Px(img, 0, 4), 0x0401);  // picture (0, 4)
        EXPECT_EQ(Px(img, 50, 2), 0x0207); // top edge from column 6
    }
    // A picture too small for the frame blocks leaves the built-in one.
    QFile small(dir.filePath("Border.bmp"));
    ASSERT_TRUE(small.open(QIODevice::WriteOnly));
    // A 5 x 5 picture is too small for the frame blocks, so the form keeps the built-in frame.
    small.write(EncodeBmp16(pic.copy(0, 0, 5, 5)));
    small.close();
    {
        TVNForm1 form;
        EXPECT_EQ(form.FramePicture(), TVNForm1::BuiltInFrame());
    }
    // The old folder is restored so that later forms, including the one below, use the built-in
    // frame.
    QDir::setCurrent(old);
    TVNForm1 plain;
    EXPECT_EQ(plain.FramePicture(), TVNForm1::BuiltInFrame());
}
