/*
 * Converts between Windows colour numbers and RGB565, builds the rounded region and bevel frames
 * of the touch controls, and provides the key, focus, beep and alignment helpers. A bevel is made
 * in two steps: TintedCorner picks a 14 x 14 template and TintTemplate shifts every word by the
 * difference between the wanted colour and ReferenceGrey; DrawBevel then cuts that picture into
 * corners and stretched strips. KeyedImage turns an RGB565 picture into ARGB32 with one colour
 * made transparent. Alignment is kept in a dynamic property on each child, and AlignControls reads
 * it back when it places the children.
 */
#include "controls/TouchStyle.h"

#include <QApplication>
#include <QPainter>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace velto {

const std::uint16_t Template3D[14][14] = {
    {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xBDF7, 0xBDD7, 0xB5B6, 0xAD75, 0xA534, 0x9CF3, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
    {0xFFFF, 0xFFFF, 0xC638, 0xC618, 0xC618, 0xC618, 0xBDF7, 0xB5B6, 0xAD75, 0xA514, 0x9492, 0x73AE, 0xFFFF, 0xFFFF},
    {0xFFFF, 0xC638, 0xC638, 0xCE59, 0xCE59, 0xC638, 0xC618, 0xBDD7, 0xB5B6, 0xAD55, 0x9CD3, 0x8410, 0x632C, 0xFFFF},
    {0xFFFF, 0xC618, 0xCE59, 0xCE59, 0xC638, 0xC618, 0xBDF7, 0xB5B6, 0xB596, 0xAD55, 0x9CF3, 0x8C51, 0x632C, 0xFFFF},
    {0xBDD7, 0xC618, 0xC638, 0xC638, 0xC618, 0xBDF7, 0xB5B6, 0xB596, 0xAD75, 0xAD55, 0x9CF3, 0x8C51, 0x6B6D, 0x3186},
    {0xB5B6, 0xBDF7, 0xC618, 0xBDF7, 0xBDD7, 0xB5B6, 0xAD75, 0xAD75, 0xAD75, 0xA534, 0x9CF3, 0x8C51, 0x6B4D, 0x3186},
    {0xB596, 0xBDD7, 0xBDF7, 0xBDD7, 0xB5B6, 0xAD75, 0xAD75, 0xAD75, 0xAD75, 0xA534, 0x9CD3, 0x8430, 0x6B4D, 0x3186},
    {0xAD55, 0xB596, 0xB5B6, 0xB5B6, 0xB596, 0xAD75, 0xAD75, 0xAD75, 0xAD75, 0xA534, 0x9492, 0x7BEF, 0x5AEB, 0x3186},
    {0xA514, 0xAD55, 0xAD75, 0xAD75, 0xAD75, 0xAD75, 0xAD75, 0xAD55, 0xA534, 0x9CF3, 0x8C51, 0x738E, 0x4A69, 0x2104},
    {0x94B2, 0x9CD3, 0xA534, 0xA534, 0xA534, 0xA534, 0xA534, 0xA514, 0x9CD3, 0x8C71, 0x7BCF, 0x5AEB, 0x31A6, 0x2965},
    {0xFFFF, 0x8C51, 0x9492, 0x9CD3, 0x9CD3, 0x9CD3, 0x94B2, 0x9492, 0x8C51, 0x7BCF, 0x630C, 0x4208, 0x2124, 0xFFFF},
    {0xFFFF, 0x8430, 0x7BCF, 0x8410, 0x8430, 0x8410, 0x8410, 0x7BCF, 0x6B6D, 0x5AEB, 0x39E7, 0x2104, 0x39C7, 0xFFFF},
    {0xFFFF, 0xFFFF, 0x73AE, 0x632C, 0x632C, 0x630C, 0x5AEB, 0x52AA, 0x4A49, 0x3186, 0x2104, 0x39C7, 0xFFFF, 0xFFFF},
    {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0x4A69, 0x39C7, 0x31A6, 0x2965, 0x2104, 0x2965, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
};
const std::uint16_t Template3Dr[14][14] = {
    {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xC618, 0xC618, 0xC618, 0xC618, 0xC618, 0xC618, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
    {0xFFFF, 0xFFFF, 0xC618, 0xC618, 0xE71C, 0xE71C, 0xE71C, 0xE71C, 0xE71C, 0xE71C, 0xC618, 0x5AEB, 0xFFFF, 0xFFFF},
    {0xFFFF, 0xC618, 0xE71C, 0xE71C, 0xC618, 0xC618, 0xC618, 0xC618, 0xC618, 0xC618, 0xC618, 0xC618, 0x2945, 0xFFFF},
    {0xFFFF, 0xC618, 0xE71C, 0x8410, 0x8410, 0x8410, 0x8410, 0x8410, 0x8410, 0x8410, 0xC618, 0xC618, 0x2945, 0xFFFF},
    {0xC618, 0xE71C, 0xC618, 0x8410, 0xAD75, 0xAD75, 0xAD75, 0xAD75, 0xAD75, 0xAD75, 0xE71C, 0xC618, 0x8410, 0x2945},
    {0xC618, 0xE71C, 0xC618, 0x8410, 0xAD75, 0xAD75, 0xAD55, 0xAD75, 0xAD75, 0xAD75, 0xE71C, 0xC618, 0x8410, 0x2945},
    {0xC618, 0xE71C, 0xC618, 0x8410, 0xAD75, 0xAD75, 0xAD75, 0xAD75, 0xAD75, 0xAD75, 0xE71C, 0xC618, 0x8410, 0x0000},
    {0xC618, 0xE71C, 0xC618, 0x8410, 0xAD75, 0xAD75, 0xAD75, 0xAD75, 0xAD75, 0xAD75, 0xE71C, 0xC618, 0x8410, 0x0000},
    {0xC618, 0xE71C, 0xC618, 0x8410, 0xAD75, 0xAD75, 0xAD75, 0xAD75, 0xAD75, 0xAD75, 0xE71C, 0xC618, 0x8410, 0x0000},
    {0xC618, 0xE71C, 0xC618, 0x8410, 0xAD75, 0xAD75, 0xAD75, 0xAD75, 0xAD75, 0xAD75, 0xC618, 0xC618, 0x8410, 0x0000},
    {0xFFFF, 0xC618, 0xC618, 0xAD75, 0xE71C, 0xE71C, 0xE71C, 0xE71C, 0xE71C, 0xC618, 0xC618, 0x8410, 0x0000, 0xFFFF},
    {0xFFFF, 0x8410, 0xC618, 0xC618, 0xC618, 0xC618, 0xC618, 0xC618, 0xC618, 0xC618, 0x8410, 0x8410, 0x0000, 0xFFFF},
    {0xFFFF, 0xFFFF, 0x5AEB, 0x5AEB, 0x8410, 0x8410, 0x8410, 0x8410, 0x8410, 0x8410, 0x0000, 0x0000, 0xFFFF, 0xFFFF},
    {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0x5AEB, 0x2945, 0x2945, 0x2945, 0x2945, 0x0000, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
};

QColor ToQColor(TColor c)
{
    // TColor keeps red in the low byte, so clRed (0x0000FF) becomes QColor(255, 0, 0).
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

TColor FromQColor(const QColor& c)
{
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

std::uint16_t Rgb888ToRgb565(int r, int g, int b)
{
    // Keeps the top 5, 6 and 5 bits of each channel: (255, 128, 0) gives (31 << 11) | (32 << 5) |
    // 0 = 0xFC00.
    return static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

std::uint16_t ColorToRgb565(TColor c)
{
    return Rgb888ToRgb565(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

QRegion RoundedRegion(int W, int H)
{
    // The full-width body covers rows 4 to H - 4, and three strips above and three below make the
    // rounded ends. With W = 10 the top row runs from x 4 to 6, two pixels wide.
    const QRect rects[] = {
        LtrbRect(0, 4, W, H - 4),
        LtrbRect(4, 0, W - 4, 1),
        LtrbRect(2, 1, W - 2, 2),
        LtrbRect(1, 2, W - 1, 4),
        LtrbRect(1, H - 4, W - 1, H - 2),
        LtrbRect(2, H - 2, W - 2, H - 1),
        LtrbRect(4, H - 1, W - 4, H),
    };
    QRegion rgn;
    // With W or H under 8 some strips have no width or height and are skipped.
    for (const QRect& r : rects)
        if (r.width() > 0 && r.height() > 0)
            rgn += r;
    return rgn;
}

std::uint16_t TintWord(std::uint16_t t, int dR, int dG, int dB)
{
    // Each field stays in place rather than being shifted down, so the deltas are differences of
    // masked fields and the clamp limits are the field masks. A red field of 0xF000 plus 0x1000
    // clamps to 0xF800.
    const int r = std::clamp(static_cast<int>(t & 0xF800) + dR, 0, 0xF800);
    const int g = std::clamp(static_cast<int>(t & 0x07E0) + dG, 0, 0x07E0);
    const int b = std::clamp(static_cast<int>(t & 0x001F) + dB, 0, 0x001F);
    return static_cast<std::uint16_t>((r & 0xF800) | (g & 0x07E0) | (b & 0x001F));
}

QImage TintTemplate(const std::uint16_t* words, int w, int h, TColor color)
{
    const int c = ColorToRgb565(color);
    const int f = ReferenceGrey;
    // A template word equal to ReferenceGrey comes out as exactly the RGB565 form of color; darker
    // and lighter words keep their distance from it unless a field clamps.
    const int dR = (c & 0xF800) - (f & 0xF800);
    const int dG = (c & 0x07E0) - (f & 0x07E0);
    const int dB = (c & 0x001F) - (f & 0x001F);
    QImage img(w, h, QImage::Format_RGB16);
    for (int y = 0; y < h; ++y) {
        // Format_RGB16 stores one 16-bit word per pixel, so a scanline can be written as RGB565
        // words directly.
        auto* row = reinterpret_cast<std::uint16_t*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = TintWord(words[y * w + x], dR, dG, dB);
    }
    return img;
}

QImage TintedCorner(TRBorderStyle style, TColor color)
{
    std::uint16_t words[14][14];
    for (int r = 0; r < 14; ++r)
        for (int c = 0; c < 14; ++c) {
            if (style == r3D)
                words[r][c] = Template3D[r][c];
            else if (style == r3Di)
                words[r][c] = Template3D[13 - r][13 - c];
            else
                words[r][c] = Template3Dr[r][c];
        }
    return TintTemplate(&words[0][0], 14, 14, color);
}

static void Blit(QPainter& p, const QImage& src, QRect from, QRect to)
{
    // Narrow controls give strips with no width or height, and these are not drawn.
    if (to.width() <= 0 || to.height() <= 0)
        return;
    p.drawImage(to, src, from);
}

void DrawBevel(QPainter& p, const QImage& corner, int W, int H)
{
    p.save();
    // Smooth scaling would blend the one-pixel slices as they are stretched; without it the slice
    // pixels are repeated.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The four 7 x 7 quarters of the corner picture are copied 1:1 to the corners of the control.
    Blit(p, corner, LtrbRect(0, 0, 7, 7), LtrbRect(0, 0, 7, 7));
    Blit(p, corner, LtrbRect(7, 0, 14, 7), LtrbRect(W - 7, 0, W, 7));
    Blit(p, corner, LtrbRect(0, 7, 7, 14), LtrbRect(0, H - 7, 7, H));
    Blit(p, corner, LtrbRect(7, 7, 14, 14), LtrbRect(W - 7, H - 7, W, H));
    // Column 6 of the top and bottom halves is stretched across W - 14 pixels, and row 6 of the
    // left and right halves down H - 14 pixels. With W = 20 the top strip fills x 7 to 13.
    Blit(p, corner, LtrbRect(6, 0, 7, 7), LtrbRect(7, 0, W - 7, 7));
    Blit(p, corner, LtrbRect(6, 7, 7, 14), LtrbRect(7, H - 7, W - 7, H));
    Blit(p, corner, LtrbRect(0, 6, 7, 7), LtrbRect(0, 7, 7, H - 7));
    Blit(p, corner, LtrbRect(7, 6, 14, 7), LtrbRect(W - 7, 7, W, H - 7));
    p.restore();
}

void DrawSingleOutline(QPainter& p, int W, int H, const QColor& color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    auto fill = [&](int l, int t, int r, int b) {
        if (r > l && b > t)
            p.fillRect(LtrbRect(l, t, r, b), color);
    };
    // The straight runs stop 4 pixels short of each corner, where the top row of RoundedRegion
    // ends.
    fill(4, 0, W - 4, 1);
    fill(4, H - 1, W - 4, H);
    fill(0, 4, 1, H - 4);
    fill(W - 1, 4, W, H - 4);
    // Corner steps, mirrored to the four corners.
    const int xs[2][2] = {{2, 3}, {W - 3, W - 4}};
    const int ys[2] = {1, H - 2};
    // Rows 1 and H - 2 get pixels at x 2 and 3 and their mirrors, which follow the steps of
    // RoundedRegion.
    for (int cx = 0; cx < 2; ++cx)
        for (int cy = 0; cy < 2; ++cy) {
            fill(xs[cx][0], ys[cy], xs[cx][0] + 1, ys[cy] + 1);
            fill(xs[cx][1], ys[cy], xs[cx][1] + 1, ys[cy] + 1);
        }
    const int cols[2] = {1, W - 2};
    const int rows[2][2] = {{2, 3}, {H - 3, H - 4}};
    // Columns 1 and W - 2 get pixels at y 2 and 3 and their mirrors, the outer pixels of the
    // 1-pixel-inset rows.
    for (int cx = 0; cx < 2; ++cx)
        for (int cy = 0; cy < 2; ++cy) {
            fill(cols[cx], rows[cy][0], cols[cx] + 1, rows[cy][0] + 1);
            fill(cols[cx], rows[cy][1], cols[cx] + 1, rows[cy][1] + 1);
        }
    p.restore();
}

QImage KeyedImage(const QImage& rgb16, std::uint16_t key)
{
    // The comparison with key needs 16-bit words, so any other format is converted to RGB16 first.
    QImage src = rgb16.format() == QImage::Format_RGB16 ? rgb16 : rgb16.convertToFormat(QImage::Format_RGB16);
    QImage out(src.width(), src.height(), QImage::Format_ARGB32);
    for (int y = 0; y < src.height(); ++y) {
        const auto* in = reinterpret_cast<const std::uint16_t*>(src.constScanLine(y));
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            const std::uint16_t w = in[x];
            if (w == key) {
                // A key pixel becomes 0, which is transparent black in ARGB32.
                o[x] = 0;
                continue;
            }
            const int r5 = w >> 11, g6 = (w >> 5) & 0x3F, b5 = w & 0x1F;
            // The top bits are repeated into the low bits so the full range is reached: a 5-bit 31
            // gives (31 << 3) | (31 >> 2) = 255, and 0 stays 0.
            o[x] = qRgb((r5 << 3) | (r5 >> 2), (g6 << 2) | (g6 >> 4), (b5 << 3) | (b5 >> 2));
        }
    }
    return out;
}

char32_t KeyChar(const QKeyEvent* e)
{
    // Enter and Return report 13 whatever text they carry.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return 13;
    const QString t = e->text();
    // Keys without text, such as the arrows, give 0.
    if (t.isEmpty())
        return 0;
    return t.at(0).unicode();
}

void PostTab(bool Backward)
{
    QWidget* w = QApplication::focusWidget();
    if (!w)
        return;
    // The posted event is handled after the key being processed, so the focus moves only once that
    // key's handlers have run. A backward move sends Backtab together with Shift.
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, Backward ? Qt::Key_Backtab : Qt::Key_Tab,
                                                 Backward ? Qt::ShiftModifier : Qt::NoModifier));
}

static std::function<void()>& BeepHook()
{
    // The hook is a function-local static, so it exists as soon as Beep or SetBeepHook is first
    // called.
    static std::function<void()> hook;
    return hook;
}

void Beep()
{
    // An empty hook means the platform beep; passing an empty function to SetBeepHook brings the
    // default back.
    if (BeepHook())
        BeepHook()();
    else
        QApplication::beep();
}

void SetBeepHook(std::function<void()> hook)
{
    BeepHook() = std::move(hook);
}

static const char* const AlignProperty = "veltoAlign";

void SetAlign(QWidget* w, TAlign a)
{
    w->setProperty(AlignProperty, static_cast<int>(a));
    // Changing the alignment lays out the parent's contents rectangle again at once; a widget
    // without a parent only stores the value.
    if (w->parentWidget())
        AlignControls(w->parentWidget(), w->parentWidget()->contentsRect());
}

TAlign GetAlign(const QWidget* w)
{
    const QVariant v = w->property(AlignProperty);
    // A widget that was never given an alignment counts as alNone, which AlignControls leaves
    // where it is.
    return v.isValid() ? static_cast<TAlign>(v.toInt()) : alNone;
}

void AlignControls(QWidget* parent, QRect client)
{
    const TAlign order[] = {alTop, alBottom, alLeft, alRight, alClient};
    const QObjectList kids = parent->children();
    // The children are gone through once per alignment, so every top child is placed before any
    // bottom child, and so on. Within one pass they are taken in the order of children().
    for (TAlign a : order) {
        for (QObject* o : kids) {
            auto* w = qobject_cast<QWidget*>(o);
            if (!w || w->isWindow() || GetAlign(w) != a)
                continue;
            QRect r;
            switch (a) {
            case alTop:
                // A top child keeps its own height and takes the full client width, and client
                // shrinks from the top. With client (0, 0, 100 x 80) and a child 20 high, the
                // child gets (0, 0, 100, 20) and client then starts at y 20.
                r = QRect(client.left(), client.top(), client.width(), w->height());
                client.setTop(client.top() + w->height());
                break;
            case alBottom:
                // QRect's bottom() is inclusive, hence the + 1 that puts the child's last row on
                // client's last row.
                r = QRect(client.left(), client.bottom() + 1 - w->height(), client.width(), w->height());
                client.setBottom(client.bottom() - w->height());
                break;
            case alLeft:
                r = QRect(client.left(), client.top(), w->width(), client.height());
                client.setLeft(client.left() + w->width());
                break;
            case alRight:
                r = QRect(client.right() + 1 - w->width(), client.top(), w->width(), client.height());
                client.setRight(client.right() - w->width());
                break;
            default:
                // Every client-aligned child gets the same remaining rectangle.
                r = client;
                break;
            }
            // When the aligned children use up the space, the remaining client can have a negative
            // size; it is set to 0.
            w->setGeometry(QRect(r.topLeft(), QSize(std::max(0, r.width()), std::max(0, r.height()))));
        }
    }
}

} // namespace velto
