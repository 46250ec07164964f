/*
 * Tests how 16-bit pictures are packed into blocks and read back, for single holders (TZEQBmp16)
 * and for lists of them (TZEQBmp16Arr). A block is a little-endian length followed by a zlib
 * stream that holds a bit-field BMP. Each test writes with Data(), checks the bytes through the
 * Inflate, LE32 and Solid helpers, and reads the result back with SetData. A failed SetData must
 * leave the earlier picture or list unchanged. Further tests cover list Index and Count rules,
 * change events, conversion of 24-bit pictures, TzImage sizing and transparency, and the built-in
 * control pictures.
 */
#include "controls/ZEQBmps.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <zlib.h>

using namespace velto;

namespace {

// Unpacks a block through UnpackBlock and records a test failure unless the result is Ok; in that
// case it returns whatever raw holds.
QByteArray Inflate(const QByteArray& block)
{
    QByteArray raw;
    EXPECT_EQ(UnpackBlock(block, raw), UnpackResult::Ok);
    return raw;
}

// Reads four bytes starting at `at` as an unsigned little-endian value, with no bounds check, so
// callers must have at + 4 bytes. The top byte is widened before the shift so that a byte of 0x80
// or more cannot reach the sign bit of int. For example, the bytes 46 00 00 00 give 70.
std::uint32_t LE32(const QByteArray& b, int at)
{
    const auto* u = reinterpret_cast<const unsigned char*>(b.constData() + at);
    return u[0] | (u[1] << 8) | (u[2] << 16) | (std::uint32_t(u[3]) << 24);
}

// Writes the raw RGB565 word straight into every scanline, so each pixel holds exactly `word` and
// goes through no colour conversion.
QImage Solid(int w, int h, std::uint16_t word)
{
    QImage img(w, h, QImage::Format_RGB16);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<std::uint16_t*>(img.scanLine(y))[x] = word;
    return img;
}

} // namespace

TEST(PackedBitmaps, EmptyListStoresTheSixteenBytesAndReadsBackUnchanged)
{
    TZEQBmp16Arr list;
    const QByteArray data = list.Data();
    // Compared as hex so that a mismatch prints the differing bytes.
    const QByteArray expected = QByteArray::fromHex("04000000780163606060000000040001");
    EXPECT_EQ(data.toHex(), expected.toHex());

    TZEQBmp16Arr back;
    EXPECT_TRUE(back.SetData(data));
    // An empty list read back has no elements and Index -1.
    EXPECT_EQ(back.Count(), 0);
    EXPECT_EQ(back.Index(), -1);
}

TEST(PackedBitmaps, OnePixelHolderIsALittleEndianSizeAndABitFieldBmp)
{
    TZEQBmp16 h;
    const QImage px = Solid(1, 1, 0xF800);
    h.SetBitMap(px);
    const QByteArray data = h.Data();
    ASSERT_GE(data.size(), 6);
    // The block starts with the unpacked size. Bytes 4 and 5 are the zlib header, where 0x78 is
    // deflate with a 32K window and 0x01 is the flag byte of the fastest level. The size is 70 =
    // 14 file header + 40 info header + 12 mask bytes + one 4-byte row.
    EXPECT_EQ(LE32(data, 0), 70u);
    EXPECT_EQ(static_cast<unsigned char>(data[4]), 0x78);
    EXPECT_EQ(static_cast<unsigned char>(data[5]), 0x01);
    const QByteArray bmp = Inflate(data);
    ASSERT_EQ(bmp.size(), 70);
    EXPECT_EQ(bmp.left(2), QByteArray("BM"));
    EXPECT_EQ(LE32(bmp, 2), 70u);  // file size
    EXPECT_EQ(LE32(bmp, 6), 0u);   // reserved
    // 66 = 14 + 40 + 12: the pixels start right after the three masks.
    EXPECT_EQ(LE32(bmp, 10), 66u); // pixel offset
    EXPECT_EQ(LE32(bmp, 14), 40u);
    EXPECT_EQ(LE32(bmp, 18), 1u);
    EXPECT_EQ(LE32(bmp, 22), 1u);
    EXPECT_EQ(bmp[26], 1);  // planes
    EXPECT_EQ(bmp[28], 16); // bits per pixel
    // Compression 3 is the BMP bit-field mode; the three masks at offsets 54, 58 and 62 are the
    // RGB565 red, green and blue fields.
    EXPECT_EQ(LE32(bmp, 30), 3u);
    EXPECT_EQ(LE32(bmp, 34), 4u); // image size: one row padded to 4 bytes
    EXPECT_EQ(LE32(bmp, 54), 0xF800u);
    EXPECT_EQ(LE32(bmp, 58), 0x07E0u);
    EXPECT_EQ(LE32(bmp, 62), 0x001Fu);
    // The single pixel 0xF800 is stored little-endian as f8 after 00, followed by two padding
    // bytes.
    EXPECT_EQ(bmp.mid(66).toHex(), QByteArray("00f80000"));

    TZEQBmp16 back;
    ASSERT_TRUE(back.SetData(data));
    EXPECT_EQ(back.Width(), 1);
    EXPECT_EQ(*back.ScanLine(0), 0xF800);
}

TEST(PackedBitmaps, LevelsAndRowsBottomUp)
{
    struct Case { TCompressionLevel level; int second; };
    // The zlib flag byte shows the level used: clNone and clFastest both give 0x01, clDefault
    // gives 0x9C and clMax gives 0xDA.
    for (Case c : {Case{clNone, 0x01}, Case{clFastest, 0x01}, Case{clDefault, 0x9C}, Case{clMax, 0xDA}}) {
        TZEQBmp16 h;
        h.CompressionLevel = c.level;
        QImage img = Solid(3, 2, 0x0000);
        reinterpret_cast<std::uint16_t*>(img.scanLine(0))[2] = 0xABCD; // top row, last pixel
        h.SetBitMap(img);
        const QByteArray data = h.Data();
        EXPECT_EQ(static_cast<unsigned char>(data[5]), c.second) << c.level;
        const QByteArray bmp = Inflate(data);
        // Rows of 3 pixels take 8 bytes; the top row is stored last.
        ASSERT_EQ(bmp.size(), 66 + 16);
        // A row of 3 pixels is 6 bytes, padded to 8, and 66 + 2 * 8 = 82. Offset 66 + 8 is the
        // second stored row, which is the top row, so its third pixel shows as cd ab followed by
        // padding.
        EXPECT_EQ(bmp.mid(66 + 8).toHex(), QByteArray("00000000cdab0000"));
        TZEQBmp16 back;
        ASSERT_TRUE(back.SetData(data));
        // Reading undoes the flip: ScanLine(0) is the top row again.
        EXPECT_EQ(back.ScanLine(0)[2], 0xABCD);
        EXPECT_EQ(back.ScanLine(1)[2], 0x0000);
    }
}

TEST(PackedBitmaps, EmptyPicturesAndShortData)
{
    TZEQBmp16 h;
    h.SetSize(0, 5);
    // A picture of width zero produces no data at all.
    EXPECT_TRUE(h.Data().isEmpty());

    TZEQBmp16 kept;
    kept.SetBitMap(Solid(2, 2, 0x1111));
    // Empty data, two bytes and a zero length are all accepted without touching the picture; the 2
    // x 2 fill is still there afterwards.
    EXPECT_TRUE(kept.SetData(QByteArray()));
    EXPECT_TRUE(kept.SetData(QByteArray("\x01\x02", 2)));
    EXPECT_TRUE(kept.SetData(QByteArray(4, '\0')));
    EXPECT_EQ(kept.Width(), 2);
    EXPECT_EQ(kept.ScanLine(1)[1], 0x1111);
}

TEST(PackedBitmaps, DamagedDataFailsCleanlyAndKeepsThePicture)
{
    TZEQBmp16 src;
    src.SetBitMap(Solid(4, 3, 0x07E0));
    const QByteArray good = src.Data();

    // Four kinds of damage: two bytes flipped inside the zlib stream, the last six bytes cut off,
    // the length's top byte raised, and a valid block whose content is 80 'x' bytes and therefore
    // no BMP.
    QByteArray badStream = good;
    badStream[8] = static_cast<char>(badStream[8] ^ 0x5A);
    badStream[9] = static_cast<char>(badStream[9] ^ 0x5A);
    QByteArray truncated = good.left(good.size() - 6);
    QByteArray huge = good;
    huge[3] = 0x7F; // announces almost 2 GB
    QByteArray notBmp = PackBlock(QByteArray(80, 'x'), clFastest);

    // Each case must report failure and leave the holder's 2 x 2 picture as it was.
    for (const QByteArray& bad : {badStream, truncated, huge, notBmp}) {
        TZEQBmp16 h;
        h.SetBitMap(Solid(2, 2, 0x1111));
        EXPECT_FALSE(h.SetData(bad));
        EXPECT_EQ(h.Width(), 2);
        EXPECT_EQ(h.ScanLine(0)[0], 0x1111);
    }

    // A list whose image announces more bytes than the block holds.
    TZEQBmp16Arr list;
    list.BitMapAdd(Solid(2, 2, 0x001F));
    QByteArray inner = Inflate(list.Data());
    // The list content starts with 8 bytes, and then the element's BMP begins. Bytes 8 + 2 and 8 +
    // 3 are the upper half of that BMP's file-size field, so the BMP now claims far more bytes
    // than the block contains.
    inner[8 + 2] = static_cast<char>(0xFF);
    inner[8 + 3] = static_cast<char>(0x7F);
    TZEQBmp16Arr target;
    target.BitMapAdd(Solid(1, 1, 0x2222));
    EXPECT_FALSE(target.SetData(PackBlock(inner, clFastest)));
    // After the failure the target still has its one element with the 0x2222 pixel.
    EXPECT_EQ(target.Count(), 1);
    EXPECT_EQ(target.Holder(0)->ScanLine(0)[0], 0x2222);
}

namespace {

// A BMP file image with a 40-byte info header and what follows it.
QByteArray BmpHeader(std::int32_t w, std::int32_t h, std::uint16_t bpp, std::uint32_t compression,
                     const QByteArray& rest)
{
    // Fields are appended through little-endian lambdas in the order of the BMP file header
    // followed by the info header.
    QByteArray b("BM");
    auto le32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto le16 = [&](std::uint16_t v) {
        b.append(static_cast<char>(v & 0xFF));
        b.append(static_cast<char>(v >> 8));
    };
    // The file size counts the 54 header bytes plus everything in `rest`.
    le32(static_cast<std::uint32_t>(54 + rest.size()));
    le32(0);
    // The pixel offset skips 12 mask bytes at 16 bpp; any other depth is given 8 bytes, which is a
    // two-entry palette.
    le32(54 + (bpp == 16 ? 12 : 8));
    le32(40);
    le32(static_cast<std::uint32_t>(w));
    le32(static_cast<std::uint32_t>(h));
    le16(1);
    le16(bpp);
    le32(compression);
    // The remaining five info-header fields are zero: image size, both resolutions, colours used
    // and important colours.
    for (int i = 0; i < 5; ++i)
        le32(0);
    return b + rest;
}

} // namespace

TEST(PackedBitmaps, PicturesLargerThanAnyControlAreRefused)
{
    // A hundred bytes announcing 66 x 327,685 pixels, for Qt's reader; and
    // the system's own 16-bit layout one pixel wider than the bound, with
    // all its pixel data present.
    const QByteArray palette("\0\0\0\0\xff\xff\xff\0", 8);
    // A 1-bit picture, 66 wide, that claims 327,685 rows while holding only 47 pixel bytes.
    const QByteArray tall = BmpHeader(66, 327685, 1, 0, palette + QByteArray(47, '\x55'));
    QByteArray masks;
    for (std::uint32_t m : {0xF800u, 0x07E0u, 0x001Fu})
        for (int i = 0; i < 4; ++i)
            masks.append(static_cast<char>((m >> (8 * i)) & 0xFF));
    const int wide = MaxPictureSide + 1;
    // The row length is rounded up to a multiple of 4: (wide * 2 + 3) / 4 * 4, so for example 3
    // pixels take 6 bytes and round up to 8.
    const QByteArray own = BmpHeader(wide, 1, 16, 3, masks + QByteArray((wide * 2 + 3) / 4 * 4, '\0'));
    // Both pictures are refused by DecodeBmp and by SetData, and the holder keeps its width of 2.
    for (const QByteArray& bmp : {tall, own}) {
        QImage img;
        EXPECT_FALSE(DecodeBmp(bmp, img));
        TZEQBmp16 h;
        h.SetBitMap(Solid(2, 2, 0x1111));
        EXPECT_FALSE(h.SetData(PackBlock(bmp, clFastest)));
        EXPECT_EQ(h.Width(), 2);
    }
    // Within the bound both layouts are read.
    QImage img;
    EXPECT_TRUE(DecodeBmp(BmpHeader(66, 3, 1, 0, palette + QByteArray(24, '\x55')), img));
    EXPECT_EQ(img.size(), QSize(66, 3));
    EXPECT_TRUE(DecodeBmp(BmpHeader(MaxPictureSide, 1, 16, 3, masks + QByteArray(MaxPictureSide * 2, '\0')), img));
    EXPECT_EQ(img.width(), MaxPictureSide);
}

TEST(PackedBitmaps, ListWithAnEmptyElementWritesFlagsOneAndZero)
{
    TZEQBmp16Arr list;
    list.BitMapAdd(Solid(2, 1, 0x1234));
    list.SetCount(2); // the new element has a 0 x 0 picture
    const QByteArray inner = Inflate(list.Data());
    // The content is the element count, then a 4-byte flag for each element; a BMP follows only a
    // flag of 1. So the layout is 2, flag 1, the first BMP of `size` bytes, then flag 0 with
    // nothing after it.
    EXPECT_EQ(LE32(inner, 0), 2u);
    EXPECT_EQ(LE32(inner, 4), 1u);
    const std::uint32_t size = LE32(inner, 8 + 2);
    EXPECT_EQ(LE32(inner, 8 + static_cast<int>(size)), 0u);
    EXPECT_EQ(inner.size(), 8 + static_cast<int>(size) + 4);

    TZEQBmp16Arr back;
    ASSERT_TRUE(back.SetData(list.Data()));
    EXPECT_EQ(back.Count(), 2);
    // Reading selects the first element, which has a picture; the second element has none.
    EXPECT_EQ(back.Index(), 0);
    ASSERT_NE(back.BitMap(), nullptr);
    EXPECT_EQ(back.Holder(0)->ScanLine(0)[1], 0x1234);
    back.SetIndex(1);
    EXPECT_EQ(back.BitMap(), nullptr);

    // A truncated element list leaves the remaining elements empty.
    QByteArray cut = inner;
    // The count is raised to 5 although only two elements follow. Reading still succeeds, and the
    // elements with no data have no holder.
    cut[0] = 5;
    TZEQBmp16Arr five;
    ASSERT_TRUE(five.SetData(PackBlock(cut, clFastest)));
    EXPECT_EQ(five.Count(), 5);
    EXPECT_NE(five.Holder(0), nullptr);
    EXPECT_EQ(five.Holder(4), nullptr);
}

TEST(PackedBitmaps, IndexCountAndEvents)
{
    TZEQBmp16Arr list;
    std::vector<int> events;
    // OnChanged receives the list and the index of the element that changed.
    list.OnChanged = [&](TZEQBmp16Arr* s, int i) {
        EXPECT_EQ(s, &list);
        events.push_back(i);
    };
    list.SetIndex(0);
    // With no elements, SetIndex leaves Index at -1.
    EXPECT_EQ(list.Index(), -1); // empty: any value >= 0 gives -1
    list.BitMapAdd(Solid(1, 1, 1));
    list.BitMapAdd(Solid(1, 1, 2));
    // Events are cleared so that only the third add is recorded; each add selects the new element
    // and reports its index.
    events.clear();
    list.BitMapAdd(Solid(1, 1, 3));
    EXPECT_EQ(list.Index(), 2);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(events, std::vector<int>{2});

    // Values at or above Count are clamped to the last element (7 and 3 give 2), while negative
    // values are kept as given.
    const std::pair<int, int> cases[] = {{7, 2}, {-5, -5}, {1, 1}, {3, 2}};
    for (auto [in, out] : cases) {
        list.SetIndex(in);
        EXPECT_EQ(list.Index(), out) << in;
    }
    list.SetIndex(-5);
    // A negative Index has no bitmap.
    EXPECT_EQ(list.BitMap(), nullptr);

    // A change inside an element tells its index.
    events.clear();
    list.Holder(1)->Draw([](QImage& img) { img.fill(0); });
    EXPECT_EQ(events, std::vector<int>{1});

    // Shrinking Count leaves Index unchanged, and an Index past the end has no bitmap.
    list.SetCount(4);
    list.SetIndex(3);
    list.SetCount(1);
    EXPECT_EQ(list.Index(), 3); // not adjusted
    EXPECT_EQ(list.BitMap(), nullptr);

    // Nil empties the element at Index.
    list.SetIndex(0);
    list.SetBitMap(nullptr);
    EXPECT_EQ(list.BitMap(), nullptr);
    EXPECT_EQ(list.Count(), 1);
}

TEST(PackedBitmaps, TwentyFourBitPicturesBecomeRgb565ByTruncation)
{
    QImage rgb(2, 1, QImage::Format_RGB888);
    // Truncation to RGB565: 173 = 10101101 keeps 10101, 174 = 10101110 keeps 101011, and blue
    // keeps 10101. Together these give 1010110101110101 = 0xAD75, whereas rounding would give a
    // different word.
    rgb.setPixel(0, 0, qRgb(173, 174, 173));
    rgb.setPixel(1, 0, qRgb(255, 255, 255));
    TZEQBmp16 h;
    bool sawRgb16 = false;
    // Checks that the picture is already RGB16 by the time OnChanged fires.
    h.OnChanged = [&](TZEQBmp16* s) { sawRgb16 = s->BitMap().isNull() || s->BitMap().format() == QImage::Format_RGB16; };
    h.SetBitMap(rgb);
    EXPECT_TRUE(sawRgb16);
    EXPECT_EQ(h.BitMap().format(), QImage::Format_RGB16);
    EXPECT_EQ(h.ScanLine(0)[0], 0xAD75);
    EXPECT_EQ(h.ScanLine(0)[1], 0xFFFF);
}

TEST(PackedBitmaps, PictureControlAutoSize)
{
    TzImage img;
    // A new TzImage is 105 x 105; AutoSize then takes the picture's 20 x 10.
    EXPECT_EQ(img.size(), QSize(105, 105));
    img.zBitMap.SetBitMap(Solid(20, 10, 0xF800));
    img.SetAutoSize(true);
    EXPECT_EQ(img.size(), QSize(20, 10));

    TzImage stretched;
    // With Stretch set, AutoSize does not resize the control.
    stretched.SetStretch(true);
    stretched.SetAutoSize(true);
    stretched.zBitMap.SetBitMap(Solid(20, 10, 0xF800));
    EXPECT_EQ(stretched.size(), QSize(105, 105));

    QWidget parent;
    TzImage* aligned = new TzImage(&parent);
    // A control aligned to the top keeps its height of 105 under AutoSize.
    SetAlign(aligned, alTop);
    aligned->SetAutoSize(true);
    aligned->zBitMap.SetBitMap(Solid(20, 10, 0xF800));
    EXPECT_EQ(aligned->height(), 105);

    // Transparent drawing leaves out the bottom-left pixel's colour.
    QImage pic = Solid(3, 3, 0x001F);
    reinterpret_cast<std::uint16_t*>(pic.scanLine(1))[1] = 0xF800;
    TzImage t;
    t.resize(3, 3);
    t.zBitMap.SetBitMap(pic);
    t.SetTransparent(true);
    const QImage out = test::Render(t);
    EXPECT_EQ(test::Px(out, 1, 1), 0xF800);
    EXPECT_EQ(test::Px(out, 0, 0), test::Marker);
}

TEST(PackedBitmaps, OwnPicturesAreThere)
{
    for (const char* name : {"msg_error", "msg_question", "msg_warning", "msg_information", "btn_ok", "btn_yes",
                             "btn_no", "btn_cancel"}) {
        const QImage pic = ControlPicture(QString::fromLatin1(name));
        ASSERT_FALSE(pic.isNull()) << name;
        EXPECT_EQ(pic.format(), QImage::Format_RGB16);
        // The transparent colour sits in the bottom-left pixel.
        EXPECT_EQ(test::Px(pic, 0, pic.height() - 1), 0xF81F) << name;
    }
}
