// Helpers of the control tests: rendering into RGB565 pictures and mouse
// events sent straight to a widget.
#pragma once

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <cstdint>

namespace velto::test {

// A marker no control paints: masked-out pixels keep it.
constexpr std::uint16_t Marker = 0x1234;

inline QImage Render(QWidget& w)
{
    QImage img(w.size(), QImage::Format_RGB16);
    img.fill(0);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            reinterpret_cast<std::uint16_t*>(img.scanLine(y))[x] = Marker;
    w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

inline std::uint16_t Px(const QImage& img, int x, int y)
{
    return reinterpret_cast<const std::uint16_t*>(img.constScanLine(y))[x];
}

inline void Mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton b = Qt::LeftButton)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton
                                     : type == QEvent::MouseMove        ? Qt::MouseButtons(b)
                                                                        : Qt::MouseButtons(b);
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), type == QEvent::MouseMove ? Qt::NoButton : b,
                  buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

inline void Press(QWidget* w, QPoint p) { Mouse(w, QEvent::MouseButtonPress, p); }
inline void Release(QWidget* w, QPoint p) { Mouse(w, QEvent::MouseButtonRelease, p); }
inline void DblClick(QWidget* w, QPoint p) { Mouse(w, QEvent::MouseButtonDblClick, p); }
inline void Move(QWidget* w, QPoint p) { Mouse(w, QEvent::MouseMove, p); }

// Two quick taps as the platform delivers them.
inline void TwoTaps(QWidget* w, QPoint p)
{
    Press(w, p);
    Release(w, p);
    DblClick(w, p);
    Release(w, p);
}

inline void Flush()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace velto::test
