#include "controls/VarnokForm.h"

#include "controls/TouchStyle.h"
#include "controls/ZEQBmps.h"

#include <QDir>
#include <QFile>
#include <QPainter>

namespace velto {

namespace {

const std::uint16_t BuiltInBorder[14][14] = {
    {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xC618, 0xC618, 0xC618, 0xC618, 0xC618, 0xC618, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
    {0xFFFF, 0xFFFF, 0xC618, 0xC618, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xC618, 0x5AEB, 0xFFFF, 0xFFFF},
    {0xFFFF, 0xC618, 0xFFFF, 0xFFFF, 0xC618, 0xC618, 0xC618, 0xC618, 0xC618, 0xC618, 0xC618, 0xC618, 0x2945, 0xFFFF},
    {0xFFFF, 0xC618, 0xFFFF, 0x8410, 0x8410, 0x8410, 0x8410, 0x8410, 0x8410, 0x8410, 0xC618, 0xC618, 0x2945, 0xFFFF},
    {0xC618, 0xFFFF, 0xC618, 0x8410, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xC618, 0x8410, 0x2945},
    {0xC618, 0xFFFF, 0xC618, 0x8410, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xC618, 0x8410, 0x2945},
    {0xC618, 0xFFFF, 0xC618, 0x8410, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xC618, 0x8410, 0x0000},
    {0xC618, 0xFFFF, 0xC618, 0x8410, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xC618, 0x8410, 0x0000},
    {0xC618, 0xFFFF, 0xC618, 0x8410, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xC618, 0x8410, 0x0000},
    {0xC618, 0xFFFF, 0xC618, 0x8410, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xC618, 0xC618, 0x8410, 0x0000},
    {0xFFFF, 0xC618, 0xC618, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xC618, 0xC618, 0x8410, 0x0000, 0xFFFF},
    {0xFFFF, 0x8410, 0xC618, 0xC618, 0xC618, 0xC618, 0xC618, 0xC618, 0xC618, 0xC618, 0x8410, 0x8410, 0x0000, 0xFFFF},
    {0xFFFF, 0xFFFF, 0x5AEB, 0x5AEB, 0x8410, 0x8410, 0x8410, 0x8410, 0x8410, 0x8410, 0x0000, 0x0000, 0xFFFF, 0xFFFF},
    {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0x5AEB, 0x2945, 0x2945, 0x2945, 0x2945, 0x0000, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
};

std::weak_ptr<const QImage>& SharedFrame()
{
    static std::weak_ptr<const QImage> frame;
    return frame;
}

std::shared_ptr<const QImage> LoadFrame()
{
    if (auto f = SharedFrame().lock())
        return f;
    QImage pic;
    QFile file(QDir::current().filePath(QStringLiteral("Border.bmp")));
    // A picture too small for the corner blocks and slices is not used.
    if (!file.open(QIODevice::ReadOnly) || !DecodeBmp(file.readAll(), pic) || pic.width() < 7 || pic.height() < 7)
        pic = TVNForm1::BuiltInFrame();
    auto f = std::make_shared<const QImage>(pic);
    SharedFrame() = f;
    return f;
}

void Copy(QPainter& p, const QImage& src, int sx, int sy, int w, int h, int dx, int dy, int dw, int dh)
{
    if (w > 0 && h > 0 && dw > 0 && dh > 0)
        p.drawImage(QRect(dx, dy, dw, dh), src, QRect(sx, sy, w, h));
}

} // namespace

QImage TVNForm1::BuiltInFrame()
{
    QImage img(14, 14, QImage::Format_RGB16);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 14; ++x)
            reinterpret_cast<std::uint16_t*>(img.scanLine(y))[x] = BuiltInBorder[y][x];
    return img;
}

TVNForm1::TVNForm1(QWidget* parent) : QMainWindow(parent, Qt::Window | Qt::FramelessWindowHint)
{
    frame_ = LoadFrame();
    setContentsMargins(4, 4, 4, 4);
}

TVNForm1::~TVNForm1() = default;

void TVNForm1::SetRegion()
{
    setMask(RoundedRegion(width(), height()));
}

void TVNForm1::paintEvent(QPaintEvent* e)
{
    QMainWindow::paintEvent(e);
    painted_ = true;
    const QImage& f = *frame_;
    const int W = width(), H = height(), p = f.width(), q = f.height();
    QPainter g(this);
    g.setRenderHint(QPainter::SmoothPixmapTransform, false);
    Copy(g, f, 0, 0, 6, 4, 0, 0, 6, 4);
    Copy(g, f, 0, 4, 4, 2, 0, 4, 4, 2);
    Copy(g, f, p - 6, 0, 6, 4, W - 6, 0, 6, 4);
    Copy(g, f, p - 4, 4, 4, 2, W - 4, 4, 4, 2);
    Copy(g, f, 0, q - 4, 6, 4, 0, H - 4, 6, 4);
    Copy(g, f, 0, q - 6, 4, 2, 0, H - 6, 4, 2);
    Copy(g, f, p - 6, q - 4, 6, 4, W - 6, H - 4, 6, 4);
    Copy(g, f, p - 4, q - 6, 4, 2, W - 4, H - 6, 4, 2);
    Copy(g, f, 6, 0, 1, 4, 6, 0, W - 12, 4);
    Copy(g, f, 0, 6, 4, 1, 0, 6, 4, H - 12);
    Copy(g, f, 6, q - 4, 1, 4, 6, H - 4, W - 12, 4);
    Copy(g, f, p - 4, 6, 4, 1, W - 4, 6, 4, H - 12);
}

void TVNForm1::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    SetRegion();
}

void TVNForm1::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    SetRegion();
}

void TVNForm1::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::WindowTitleChange && painted_)
        update();
}

} // namespace velto
