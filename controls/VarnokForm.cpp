/*
 * Builds a frameless main window that paints its own four-pixel border from a picture, clips
 * itself to the rounded region and can be resized by dragging its edges. The border picture is
 * Border.bmp from the current directory, or the built-in 14 x 14 one when that file is missing,
 * fails to decode or is smaller than 7 x 7. All open windows share one loaded copy through a weak
 * pointer. The window masks itself again on each resize and show, paints its frame over what
 * QMainWindow paints, and handles edge sizing in three steps: the press starts it, each move sets
 * the geometry and the release ends it.
 */
#include "controls/VarnokForm.h"

#include "controls/TouchStyle.h"
#include "controls/ZEQBmps.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>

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
    // Only a weak reference is kept here, so the picture is freed when the last window goes and is
    // read again for the next one.
    static std::weak_ptr<const QImage> frame;
    return frame;
}

std::shared_ptr<const QImage> LoadFrame()
{
    if (auto f = SharedFrame().lock())
        return f;
    QImage pic;
    std::string bytes;
    // A picture too small for the corner blocks and slices is not used, nor
    // anything but a plain file (a pipe at its name is never waited for).
    if (!readFileBytes(QDir::current().filePath(QStringLiteral("Border.bmp")).toStdString(), bytes)
        || !DecodeBmp(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())), pic) || pic.width() < 7
        || pic.height() < 7)
        pic = TVNForm1::BuiltInFrame();
    // The picture is stored before it is returned, so windows created while this one is open share
    // it.
    auto f = std::make_shared<const QImage>(pic);
    SharedFrame() = f;
    return f;
}

void Copy(QPainter& p, const QImage& src, int sx, int sy, int w, int h, int dx, int dy, int dw, int dh)
{
    // Slices whose source or destination has no size are skipped; with W or H under 12 the
    // stretched edges have none.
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
    // The 4-pixel margins keep the central widget off the 4-pixel frame that paintEvent draws.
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
    // p and q are the picture's own size, so the right and bottom pieces are cut from its far
    // edges and any picture of at least 7 x 7 fits.
    const QImage& f = *frame_;
    const int W = width(), H = height(), p = f.width(), q = f.height();
    QPainter g(this);
    g.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Each corner is copied in two pieces, 6 x 4 and a 4 x 2 piece next to it, which cover the
    // frame band around the rounded corner.
    Copy(g, f, 0, 0, 6, 4, 0, 0, 6, 4);
    Copy(g, f, 0, 4, 4, 2, 0, 4, 4, 2);
    Copy(g, f, p - 6, 0, 6, 4, W - 6, 0, 6, 4);
    Copy(g, f, p - 4, 4, 4, 2, W - 4, 4, 4, 2);
    Copy(g, f, 0, q - 4, 6, 4, 0, H - 4, 6, 4);
    Copy(g, f, 0, q - 6, 4, 2, 0, H - 6, 4, 2);
    Copy(g, f, p - 6, q - 4, 6, 4, W - 6, H - 4, 6, 4);
    Copy(g, f, p - 4, q - 6, 4, 2, W - 4, H - 6, 4, 2);
    // Column 6 (or row 6) of the picture, 4 pixels thick, is stretched between the corners over W
    // - 12 (or H - 12) pixels.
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
    // The title-change repaint is only asked for once the window has painted at least once.
    if (e->type() == QEvent::WindowTitleChange && painted_)
        update();
}

void TVNForm1::SetSizeable(bool Value)
{
    sizeable_ = Value;
    // Hovering shows the sizing cursors; without zones the cursor is the
    // children's own.
    setMouseTracking(Value);
    if (!Value) {
        // Turning sizing off also ends a manual resize that is under way.
        sizingEdges_ = {};
        unsetCursor();
    }
}

Qt::Edges TVNForm1::SizingEdges(const QPoint& Pos) const
{
    Qt::Edges edges;
    // A maximized or full-screen window offers no sizing zones.
    if (!sizeable_ || isMaximized() || isFullScreen())
        return edges;
    if (Pos.x() < 0 || Pos.y() < 0 || Pos.x() >= width() || Pos.y() >= height())
        return edges;
    // Near a corner two flags are set together, for example left and top, which makes a diagonal
    // resize.
    if (Pos.x() < SizingZone)
        edges |= Qt::LeftEdge;
    if (Pos.x() >= width() - SizingZone)
        edges |= Qt::RightEdge;
    if (Pos.y() < SizingZone)
        edges |= Qt::TopEdge;
    if (Pos.y() >= height() - SizingZone)
        edges |= Qt::BottomEdge;
    return edges;
}

namespace {

Qt::CursorShape SizingCursor(Qt::Edges edges)
{
    const bool l = edges & Qt::LeftEdge, r = edges & Qt::RightEdge;
    const bool t = edges & Qt::TopEdge, b = edges & Qt::BottomEdge;
    // Left with top or right with bottom is the falling diagonal; the other two pairs are the
    // rising one.
    if ((l && t) || (r && b))
        return Qt::SizeFDiagCursor;
    if ((r && t) || (l && b))
        return Qt::SizeBDiagCursor;
    if (l || r)
        return Qt::SizeHorCursor;
    return Qt::SizeVerCursor;
}

} // namespace

void TVNForm1::mousePressEvent(QMouseEvent* e)
{
    // Only a left press inside a sizing zone starts a resize; every other press goes to
    // QMainWindow.
    const Qt::Edges edges = e->button() == Qt::LeftButton ? SizingEdges(e->position().toPoint()) : Qt::Edges();
    if (!edges) {
        QMainWindow::mousePressEvent(e);
        return;
    }
    e->accept();
    // The window manager does it best where it can; otherwise we follow
    // the mouse ourselves.
    if (windowHandle() && windowHandle()->startSystemResize(edges))
        return;
    sizingEdges_ = edges;
    sizingStart_ = e->globalPosition().toPoint();
    sizingGeometry_ = geometry();
}

void TVNForm1::mouseMoveEvent(QMouseEvent* e)
{
    if (!sizingEdges_) {
        // While no resize is under way and no left button is held, hovering only changes the
        // cursor.
        if (sizeable_ && !(e->buttons() & Qt::LeftButton)) {
            const Qt::Edges edges = SizingEdges(e->position().toPoint());
            if (edges)
                setCursor(SizingCursor(edges));
            else
                unsetCursor();
        }
        QMainWindow::mouseMoveEvent(e);
        return;
    }
    e->accept();
    // The offset is measured from the press and applied to the geometry saved then, so the steps
    // do not add up and drift.
    const QPoint d = e->globalPosition().toPoint() - sizingStart_;
    // The smallest size is at least 2 * SizingZone + 1, which keeps the left and right (and top
    // and bottom) zones from meeting.
    const QSize minSize = minimumSizeHint().expandedTo(minimumSize()).expandedTo(QSize(2 * SizingZone + 1, 2 * SizingZone + 1));
    const QSize maxSize = maximumSize();
    QRect g = sizingGeometry_;
    // The edge opposite the one dragged stays where it is.
    if (sizingEdges_ & Qt::LeftEdge)
        g.setLeft(std::clamp(g.left() + d.x(), g.right() + 1 - maxSize.width(), g.right() + 1 - minSize.width()));
    if (sizingEdges_ & Qt::RightEdge)
        g.setRight(std::clamp(g.right() + d.x(), g.left() - 1 + minSize.width(), g.left() - 1 + maxSize.width()));
    if (sizingEdges_ & Qt::TopEdge)
        g.setTop(std::clamp(g.top() + d.y(), g.bottom() + 1 - maxSize.height(), g.bottom() + 1 - minSize.height()));
    if (sizingEdges_ & Qt::BottomEdge)
        g.setBottom(std::clamp(g.bottom() + d.y(), g.top() - 1 + minSize.height(), g.top() - 1 + maxSize.height()));
    setGeometry(g);
}

void TVNForm1::mouseReleaseEvent(QMouseEvent* e)
{
    if (sizingEdges_ && e->button() == Qt::LeftButton) {
        // Ending the drag clears the edges, and the next moves only update the hover cursor.
        sizingEdges_ = {};
        e->accept();
        return;
    }
    QMainWindow::mouseReleaseEvent(e);
}

} // namespace velto
