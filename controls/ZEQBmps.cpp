/*
 * Converts the touch controls' pictures between RGB565 QImages, BMP file images and a packed form:
 * a 4-byte length, then a zlib stream. It also holds them in single holders, in lists, and in a
 * picture widget. A holder routes every change of its bitmap through Changed, which forces RGB565,
 * rebuilds the row table and calls OnChanged. A list points each element's OnChanged at itself, so
 * an element change reaches the list's own OnChanged with that element's index. Stored forms are
 * written by EncodeBmp16 then PackBlock, and read back by UnpackBlock then DecodeBmp.
 */
#include "controls/ZEQBmps.h"

#include "platform/SafeFile.h"

#include <QBuffer>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace velto {

namespace {

// Size of the stack buffer and the largest step handed to or taken from zlib at once.
constexpr int ChunkSize = 65536;
// No picture of the system comes near this; a larger length is damage.
constexpr std::uint32_t MaxUnpacked = 256u * 1024u * 1024u;
// A stored list announcing more elements than this is treated as damaged.
constexpr int MaxListCount = 65536;

// Takes 64-bit sides so that values read from a file header are checked before any narrowing to
// int.
bool fitsAControl(std::int64_t w, std::int64_t h)
{
    return w > 0 && h > 0 && w <= MaxPictureSide && h <= MaxPictureSide;
}

void PutLE16(QByteArray& b, std::uint16_t v)
{
    b.append(static_cast<char>(v & 0xFF));
    b.append(static_cast<char>((v >> 8) & 0xFF));
}

void PutLE32(QByteArray& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Bytes are read as unsigned so that values above 0x7F do not sign-extend. The top byte is widened
// before the shift by 24, which would overflow an int.
std::uint32_t GetLE32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<std::uint32_t>(u[3]) << 24);
}

std::uint16_t GetLE16(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::uint16_t>(u[0] | (u[1] << 8));
}

} // namespace

// A value outside the enum falls back to 1, the same level as clFastest.
int ZlibLevel(TCompressionLevel level)
{
    switch (level) {
    case clNone: return 0;
    case clFastest: return 1;
    case clDefault: return -1;
    case clMax: return 9;
    }
    return 1;
}

// The length prefix is written before zlib starts, and a failed deflateInit returns an empty
// array, not a bare prefix. Example: 150,000 bytes go in as steps of 65,536, 65,536 and 18,928,
// and only the last step uses Z_FINISH. Empty input takes one pass with Z_FINISH, giving a zero
// length plus an empty zlib stream.
QByteArray PackBlock(const QByteArray& raw, TCompressionLevel level)
{
    QByteArray out;
    PutLE32(out, static_cast<std::uint32_t>(raw.size()));
    z_stream zs{};
    if (deflateInit(&zs, ZlibLevel(level)) != Z_OK)
        return QByteArray();
    unsigned char buf[ChunkSize];
    qsizetype pos = 0;
    int flush = Z_NO_FLUSH;
    do {
        const qsizetype step = std::min<qsizetype>(ChunkSize, raw.size() - pos);
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData() + pos));
        zs.avail_in = static_cast<uInt>(step);
        pos += step;
        // Decided after pos advances, so the step that consumes the last input byte is the one
        // that finishes the stream.
        flush = pos >= raw.size() ? Z_FINISH : Z_NO_FLUSH;
        do {
            zs.next_out = buf;
            zs.avail_out = ChunkSize;
            // The inner loop keeps draining while deflate fills the whole buffer, since a full
            // buffer means more output may be waiting.
            deflate(&zs, flush);
            out.append(reinterpret_cast<const char*>(buf), ChunkSize - static_cast<int>(zs.avail_out));
        } while (zs.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&zs);
    return out;
}

// Allocates the announced size up front and inflates straight into it, at most ChunkSize bytes per
// call. Success needs exactly the announced count and a non-error last code. After a failure past
// inflateInit, Raw has already been resized and may hold partial bytes.
UnpackResult UnpackBlock(const QByteArray& block, QByteArray& raw)
{
    if (block.size() < 4)
        return UnpackResult::Short;
    const std::uint32_t n = GetLE32(block.constData());
    if (n == 0)
        return UnpackResult::Short;
    if (n > MaxUnpacked)
        return UnpackResult::Failed;
    raw = QByteArray(static_cast<qsizetype>(n), Qt::Uninitialized);
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return UnpackResult::Failed;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.constData() + 4));
    zs.avail_in = static_cast<uInt>(block.size() - 4);
    std::uint32_t got = 0;
    int rc = Z_OK;
    while (got < n) {
        const std::uint32_t step = std::min<std::uint32_t>(ChunkSize, n - got);
        zs.next_out = reinterpret_cast<Bytef*>(raw.data() + got);
        zs.avail_out = step;
        rc = inflate(&zs, Z_NO_FLUSH);
        // Counts only the bytes inflate actually wrote in this step.
        got += step - zs.avail_out;
        if (rc == Z_STREAM_END || (rc != Z_OK && rc != Z_BUF_ERROR))
            break;
        // A buffer error with no input left means the stream ended early; stopping here keeps the
        // loop from spinning on the same state.
        if (rc == Z_BUF_ERROR && zs.avail_in == 0)
            break;
    }
    inflateEnd(&zs);
    if (got != n || (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR))
        return UnpackResult::Failed;
    return UnpackResult::Ok;
}

// Expects Format_RGB16, since each scan line is read as 16-bit pixels. Stride rounds each row up
// to 4 bytes: width 3 gives 6 bytes, padded to 8. The 66-byte header is 14 file bytes, 40 info
// bytes and 12 mask bytes. It holds bit-field compression (3), 1 plane, 16 bits, zero resolution
// and palette counts, then the RGB565 masks.
QByteArray EncodeBmp16(const QImage& rgb16)
{
    const int w = rgb16.width();
    const int h = rgb16.height();
    const int stride = (w * 2 + 3) / 4 * 4;
    const std::uint32_t imageSize = static_cast<std::uint32_t>(stride) * static_cast<std::uint32_t>(h);
    const std::uint32_t fileSize = 66 + imageSize;
    QByteArray b;
    b.reserve(static_cast<qsizetype>(fileSize));
    b.append("BM", 2);
    PutLE32(b, fileSize);
    PutLE16(b, 0);
    PutLE16(b, 0);
    PutLE32(b, 66);
    PutLE32(b, 40);
    PutLE32(b, static_cast<std::uint32_t>(w));
    PutLE32(b, static_cast<std::uint32_t>(h));
    PutLE16(b, 1);
    PutLE16(b, 16);
    PutLE32(b, 3);
    PutLE32(b, imageSize);
    PutLE32(b, 0);
    PutLE32(b, 0);
    PutLE32(b, 0);
    PutLE32(b, 0);
    PutLE32(b, 0xF800);
    PutLE32(b, 0x07E0);
    PutLE32(b, 0x001F);
    // A positive height in the header means rows are stored bottom-up, so the last scan line is
    // written first.
    for (int y = h - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const std::uint16_t*>(rgb16.constScanLine(y));
        for (int x = 0; x < w; ++x)
            PutLE16(b, row[x]);
        for (int pad = w * 2; pad < stride; ++pad)
            b.append('\0');
    }
    return b;
}

// A null picture stays null, and an RGB16 one is copied unchanged. Anything else is taken through
// RGB32 and packed pixel by pixel.
QImage ToRgb565(const QImage& picture)
{
    if (picture.isNull())
        return QImage();
    if (picture.format() == QImage::Format_RGB16)
        return picture.copy();
    const QImage src = picture.convertToFormat(QImage::Format_RGB32);
    QImage out(src.width(), src.height(), QImage::Format_RGB16);
    for (int y = 0; y < src.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        auto* o = reinterpret_cast<std::uint16_t*>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x)
            o[x] = Rgb888ToRgb565(qRed(in[x]), qGreen(in[x]), qBlue(in[x]));
    }
    return out;
}

// Takes one of two paths. The exact layout written by EncodeBmp16 is copied directly; any other
// BMP goes to Qt. A negative height marks top-down rows. The offset must be at least 66, and all
// rows must lie inside the buffer. This is computed in 64 bits, so a huge width times height
// cannot wrap. Example: width 3, height 2 and offset 66 give stride 8, so the data needs at least
// 82 bytes.
bool DecodeBmp(const QByteArray& bmp, QImage& rgb16)
{
    if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M')
        return false;
    const char* d = bmp.constData();
    const std::uint32_t offset = GetLE32(d + 10);
    const std::uint32_t header = GetLE32(d + 14);
    const std::int32_t w = static_cast<std::int32_t>(GetLE32(d + 18));
    const std::int32_t hRaw = static_cast<std::int32_t>(GetLE32(d + 22));
    const std::uint16_t bpp = GetLE16(d + 28);
    const std::uint32_t compression = GetLE32(d + 30);
    // The system's own layout: 16 bits with the RGB565 bit fields.
    if (header == 40 && bpp == 16 && compression == 3 && bmp.size() >= 66 && GetLE32(d + 54) == 0xF800
        && GetLE32(d + 58) == 0x07E0 && GetLE32(d + 62) == 0x001F && w > 0 && hRaw != 0 && hRaw != INT32_MIN) {
        const std::int64_t h = hRaw < 0 ? -static_cast<std::int64_t>(hRaw) : hRaw;
        if (!fitsAControl(w, h))
            return false;
        const std::int64_t stride = (static_cast<std::int64_t>(w) * 2 + 3) / 4 * 4;
        if (offset < 66 || static_cast<std::int64_t>(offset) + stride * h > bmp.size())
            return false;
        QImage img(w, static_cast<int>(h), QImage::Format_RGB16);
        if (img.isNull())
            return false;
        for (std::int64_t r = 0; r < h; ++r) {
            // With a positive height, stored row 0 is the bottom row: for h = 2, r = 0 fills y =
            // 1.
            const std::int64_t y = hRaw > 0 ? h - 1 - r : r;
            const char* src = d + offset + r * stride;
            auto* dst = reinterpret_cast<std::uint16_t*>(img.scanLine(static_cast<int>(y)));
            for (int x = 0; x < w; ++x)
                dst[x] = GetLE16(src + 2 * x);
        }
        rgb16 = img;
        return true;
    }
    // Other BMP layouts go through Qt's reader, once their size is known
    // to fit: a few damaged header bytes can announce a picture of
    // hundreds of megabytes.
    QBuffer buffer;
    buffer.setData(bmp);
    QImageReader reader(&buffer, "BMP");
    // The size comes from the header alone, so an oversized picture is rejected before its pixels
    // are allocated.
    const QSize size = reader.size();
    if (!size.isValid() || !fitsAControl(size.width(), size.height()))
        return false;
    QImage other;
    if (!reader.read(&other))
        return false;
    rgb16 = ToRgb565(other);
    return true;
}

// ---------------------------------------------------------------- TZEQBmp16

void TZEQBmp16::Changed()
{
    // The held bitmap is always kept in RGB565; rebuild the row table.
    if (!bmp_.isNull() && bmp_.format() != QImage::Format_RGB16)
        bmp_ = ToRgb565(bmp_);
    // The table points into bmp_'s pixels, so it must be rebuilt after any change. An empty holder
    // keeps no table, and ScanLine then returns nullptr.
    rows_.clear();
    if (!IsEmpty()) {
        rows_.resize(static_cast<std::size_t>(h_));
        for (int y = 0; y < h_; ++y)
            rows_[static_cast<std::size_t>(y)] = reinterpret_cast<std::uint16_t*>(bmp_.scanLine(y));
    }
    if (OnChanged)
        OnChanged(this);
}

// Negative sides clamp to 0, and a zero side drops the pixels. Otherwise a new black image gets
// the old picture at its top-left corner. Example: 10 x 10 to 4 x 20 keeps the left 4 columns of
// the top 10 rows and zeros the rest. It does not notify; its callers call Changed.
void TZEQBmp16::Resize(int w, int h)
{
    w_ = std::max(0, w);
    h_ = std::max(0, h);
    if (w_ == 0 || h_ == 0) {
        bmp_ = QImage();
        return;
    }
    QImage n(w_, h_, QImage::Format_RGB16);
    n.fill(0);
    if (!bmp_.isNull()) {
        QPainter p(&n);
        p.drawImage(0, 0, bmp_);
    }
    bmp_ = n;
}

void TZEQBmp16::SetWidth(int w)
{
    Resize(w, h_);
    Changed();
}

void TZEQBmp16::SetHeight(int h)
{
    Resize(w_, h);
    Changed();
}

void TZEQBmp16::SetSize(int w, int h)
{
    Resize(w, h);
    Changed();
}

// Paint runs only when there are pixels, but Changed always runs. A painter that swaps in an image
// of another format is therefore converted back to RGB565.
void TZEQBmp16::Draw(const std::function<void(QImage&)>& paint)
{
    if (!bmp_.isNull())
        paint(bmp_);
    Changed();
}

// Produces two notifications: one from SetSize, then one from Draw, which replaces the image with
// the converted copy. A nil picture notifies twice as well, height first.
void TZEQBmp16::SetBitMap(const QImage* picture)
{
    if (!picture || picture->isNull()) {
        SetHeight(0);
        SetWidth(0);
        return;
    }
    SetSize(picture->width(), picture->height());
    const QImage conv = ToRgb565(*picture);
    Draw([&](QImage& img) { img = conv; });
}

// On failure the held bitmap and sizes stay as they were. On success the sizes follow the decoded
// image.
bool TZEQBmp16::LoadFromBmp(const QByteArray& bmp)
{
    QImage img;
    if (!DecodeBmp(bmp, img))
        return false;
    bmp_ = img;
    w_ = img.width();
    h_ = img.height();
    Changed();
    return true;
}

// An empty holder stores nothing, and SetData reads nothing back as Short, leaving the target
// unchanged.
QByteArray TZEQBmp16::Data() const
{
    if (IsEmpty())
        return QByteArray();
    return PackBlock(EncodeBmp16(bmp_), CompressionLevel);
}

bool TZEQBmp16::SetData(const QByteArray& data)
{
    QByteArray raw;
    switch (UnpackBlock(data, raw)) {
    case UnpackResult::Short: return true;
    case UnpackResult::Failed: return false;
    case UnpackResult::Ok: break;
    }
    return LoadFromBmp(raw);
}

// The key colour is the first pixel of the last row, the bottom-left corner.
void TZEQBmp16::DrawAt(QPainter& p, QPoint at) const
{
    if (IsEmpty())
        return;
    if (Transparent)
        p.drawImage(at, KeyedImage(bmp_, reinterpret_cast<const std::uint16_t*>(bmp_.constScanLine(h_ - 1))[0]));
    else
        p.drawImage(at, bmp_);
}

void TZEQBmp16::StretchDraw(QPainter& p, const QRect& r) const
{
    // An empty target rectangle draws nothing.
    if (IsEmpty() || r.width() <= 0 || r.height() <= 0)
        return;
    if (Transparent)
        p.drawImage(r, KeyedImage(bmp_, reinterpret_cast<const std::uint16_t*>(bmp_.constScanLine(h_ - 1))[0]));
    else
        p.drawImage(r, bmp_);
}

// ------------------------------------------------------------- TZEQBmp16Arr

TZEQBmp16Arr::~TZEQBmp16Arr()
{
    FreeFrom(0);
}

// Walks from the end down to From. Each holder's callback is cleared first, so a holder freed or
// left alive can no longer call into this list. Holders flagged in notOwned_ are not deleted. A
// negative From empties the list, and notOwned_ stays the same length as items_.
void TZEQBmp16Arr::FreeFrom(int from)
{
    for (int i = Count() - 1; i >= from; --i) {
        TZEQBmp16* h = items_[static_cast<std::size_t>(i)];
        if (h) {
            h->OnChanged = nullptr;
            if (!notOwned_[static_cast<std::size_t>(i)])
                delete h;
        }
    }
    items_.resize(static_cast<std::size_t>(std::max(0, from)));
    notOwned_.resize(items_.size());
}

void TZEQBmp16Arr::Attach(TZEQBmp16* h)
{
    // The callback captures this list, so a holder must be detached before the list releases it,
    // as FreeFrom and SetBitMap do.
    h->OnChanged = [this](TZEQBmp16* s) { ElementChanged(s); };
}

// Finds the index by a linear search. A holder no longer in the list is ignored.
void TZEQBmp16Arr::ElementChanged(TZEQBmp16* h)
{
    for (int i = 0; i < Count(); ++i)
        if (items_[static_cast<std::size_t>(i)] == h) {
            DoChanged(this, i);
            return;
        }
}

void TZEQBmp16Arr::DoChanged(TZEQBmp16Arr* /*Sender*/, int BmpIdx)
{
    if (OnChanged)
        OnChanged(this, BmpIdx);
}

void TZEQBmp16Arr::SetIndex(int value)
{
    // With Count 3: 5 becomes 2, and -7 stays -7. With Count 0, any value of 0 or more becomes -1.
    index_ = value >= Count() ? Count() - 1 : value;
}

void TZEQBmp16Arr::SetCount(int value)
{
    if (value < 0)
        value = 0;
    if (value == Count())
        return;
    // Growth appends empty, owned, attached holders without notifying anyone. Shrinking frees the
    // tail through FreeFrom.
    if (value > Count()) {
        while (Count() < value) {
            auto* h = new TZEQBmp16;
            Attach(h);
            items_.push_back(h);
            notOwned_.push_back(0);
        }
        return;
    }
    FreeFrom(value);
}

TZEQBmp16* TZEQBmp16Arr::Holder(int i) const
{
    return i >= 0 && i < Count() ? items_[static_cast<std::size_t>(i)] : nullptr;
}

const QImage* TZEQBmp16Arr::BitMap() const
{
    TZEQBmp16* h = Holder(index_);
    return h ? &h->BitMap() : nullptr;
}

void TZEQBmp16Arr::SetBitMap(const QImage* picture)
{
    // An index outside the list is ignored.
    if (index_ < 0 || index_ >= Count())
        return;
    const auto i = static_cast<std::size_t>(index_);
    if (!picture) {
        // Nil empties the element, as reading an element stored empty does.
        TZEQBmp16* h = items_[i];
        // Only an element that held a holder gets the one notification; an already empty slot
        // stays silent.
        if (h) {
            h->OnChanged = nullptr;
            if (!notOwned_[i])
                delete h;
            items_[i] = nullptr;
            notOwned_[i] = 0;
            DoChanged(this, index_);
        }
        return;
    }
    if (!items_[i]) {
        items_[i] = new TZEQBmp16;
        notOwned_[i] = 0;
    }
    TZEQBmp16* h = items_[i];
    // Detached while resizing so the size change does not notify. Attach comes before Draw, so the
    // list gets exactly one notification, with this index.
    h->OnChanged = nullptr;
    h->SetSize(picture->width(), picture->height());
    Attach(h);
    const QImage conv = ToRgb565(*picture);
    // The guard matters for a null picture: SetSize(0, 0) has already dropped the pixels, so Draw
    // skips the painter anyway.
    h->Draw([&](QImage& img) { if (!conv.isNull()) img = conv; });
}

// Nil is ignored, and Index stays unchanged. The holder is filled before Attach, so its own two
// notifications stay local. The list then reports the new element once.
void TZEQBmp16Arr::BitMapAdd(const QImage* picture)
{
    if (!picture)
        return;
    index_ = Count();
    auto* h = new TZEQBmp16;
    items_.push_back(h);
    notOwned_.push_back(0);
    h->SetBitMap(picture);
    Attach(h);
    DoChanged(this, index_);
}

// Inner layout: element count, then for each element a 32-bit flag, 1 followed by a BMP file
// image, or 0 for an empty element. The whole thing is packed as one block.
QByteArray TZEQBmp16Arr::Data() const
{
    QByteArray inner;
    PutLE32(inner, static_cast<std::uint32_t>(Count()));
    for (TZEQBmp16* h : items_) {
        if (h && !h->IsEmpty()) {
            PutLE32(inner, 1);
            inner.append(EncodeBmp16(h->BitMap()));
        } else {
            PutLE32(inner, 0);
        }
    }
    return PackBlock(inner, CompressionLevel);
}

// Any failure before FreeFrom returns with the old list intact. On success the old holders are
// replaced, Index becomes 0, and empty elements are stored as nullptr. No change notification is
// sent.
bool TZEQBmp16Arr::SetData(const QByteArray& data)
{
    QByteArray inner;
    switch (UnpackBlock(data, inner)) {
    case UnpackResult::Short: return true;
    case UnpackResult::Failed: return false;
    case UnpackResult::Ok: break;
    }
    if (inner.size() < 4)
        return true;
    const std::int32_t c = static_cast<std::int32_t>(GetLE32(inner.constData()));
    if (c <= 0)
        return true;
    if (c > MaxListCount)
        return false;
    // Read everything first, so that damaged data leaves the list as it was.
    std::vector<std::unique_ptr<TZEQBmp16>> read(static_cast<std::size_t>(c));
    qsizetype pos = 4;
    for (int i = 0; i < c; ++i) {
        // Running out of flags before the announced count ends reading; the remaining elements
        // stay empty instead of failing.
        if (inner.size() - pos < 4)
            break;
        const std::int32_t flag = static_cast<std::int32_t>(GetLE32(inner.constData() + pos));
        pos += 4;
        if (flag <= 0)
            continue;
        if (inner.size() - pos < 6)
            return false;
        // Each BMP's length is its own file-size field, two bytes after "BM". It must cover at
        // least the 66-byte header and fit in what remains.
        const std::uint32_t size = GetLE32(inner.constData() + pos + 2);
        if (size < 66 || size > static_cast<std::uint32_t>(inner.size() - pos))
            return false;
        auto h = std::make_unique<TZEQBmp16>();
        if (!h->LoadFromBmp(inner.mid(pos, static_cast<qsizetype>(size))))
            return false;
        pos += static_cast<qsizetype>(size);
        read[static_cast<std::size_t>(i)] = std::move(h);
    }
    FreeFrom(0);
    index_ = 0;
    for (auto& h : read) {
        TZEQBmp16* raw = h.release();
        if (raw)
            Attach(raw);
        items_.push_back(raw);
        notOwned_.push_back(0);
    }
    return true;
}

// ------------------------------------------------------------------ TzImage

TzImage::TzImage(QWidget* parent) : QWidget(parent)
{
    // Starts at 105 x 105. Every change of zBitMap reaches PictureChanged.
    resize(105, 105);
    zBitMap.OnChanged = [this](TZEQBmp16*) { PictureChanged(); };
}

void TzImage::PictureChanged()
{
    if (autoSize_) {
        int w = 0, h = 0;
        if (CanAutoSize(w, h))
            resize(w, h);
    }
    // Repaints only after the first paint, so changes made before the control is shown do not
    // force painting.
    if (painted_)
        repaint();
}

void TzImage::SetStretch(bool value)
{
    stretch_ = value;
    if (painted_)
        repaint();
}

void TzImage::SetTransparent(bool value)
{
    if (zBitMap.Transparent == value)
        return;
    zBitMap.Transparent = value;
    if (painted_)
        repaint();
}

void TzImage::SetAutoSize(bool value)
{
    autoSize_ = value;
    if (value)
        PictureChanged();
}

bool TzImage::CanAutoSize(int& w, int& h) const
{
    // Alignment other than alNone, Stretch or an empty picture each refuse a size.
    if (GetAlign(this) != alNone || stretch_ || zBitMap.IsEmpty())
        return false;
    w = zBitMap.Width();
    h = zBitMap.Height();
    return true;
}

void TzImage::paintEvent(QPaintEvent*)
{
    painted_ = true;
    if (zBitMap.IsEmpty())
        return;
    QPainter p(this);
    if (stretch_)
        zBitMap.StretchDraw(p, rect());
    else
        zBitMap.DrawAt(p, QPoint(0, 0));
}

void TzImage::mousePressEvent(QMouseEvent* e)
{
    // A click needs a left-button press here and a left-button release inside the control.
    pressed_ = e->button() == Qt::LeftButton;
    if (OnMouseDown)
        OnMouseDown(this, e->button(), e->modifiers(), e->position().toPoint().x(), e->position().toPoint().y());
}

void TzImage::mouseReleaseEvent(QMouseEvent* e)
{
    if (OnMouseUp)
        OnMouseUp(this, e->button(), e->modifiers(), e->position().toPoint().x(), e->position().toPoint().y());
    if (pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && OnClick)
        OnClick(this);
    pressed_ = false;
}

void TzImage::mouseMoveEvent(QMouseEvent* e)
{
    if (OnMouseMove)
        OnMouseMove(this, e->modifiers(), e->position().toPoint().x(), e->position().toPoint().y());
}

// The second press of a double click arrives here, not in mousePressEvent. OnMouseDown is reported
// again, but pressed_ is not set, so the following release gives no OnClick.
void TzImage::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (OnDblClick)
        OnDblClick(this);
    if (OnMouseDown)
        OnMouseDown(this, e->button(), e->modifiers(), e->position().toPoint().x(), e->position().toPoint().y());
}

void TzImage::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    if (OnMouseLeave)
        OnMouseLeave(this);
}

// A picture missing from the resources loads as a null image and stays null through ToRgb565.
QImage ControlPicture(const QString& name)
{
    QImage img(QStringLiteral(":/controls/images/") + name + QStringLiteral(".png"));
    return ToRgb565(img);
}

// The format is detected from the file's contents, not its name. Format is filled before reading,
// so it is set even when the read then fails.
QImage ReadPictureFile(const std::string& Path, QByteArray* Format)
{
    std::string bytes;
    if (!readFileBytes(Path, bytes))
        return QImage();
    QBuffer buffer;
    buffer.setData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QImageReader reader(&buffer);
    if (Format)
        *Format = reader.format().toLower();
    return reader.read();
}

} // namespace velto
