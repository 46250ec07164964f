/*
 * Implements the touch check box and the flat progress gauge. The check box's painting runs from
 * TZEQRPanel's paint through TZEQIndicatorBase, which adds a dotted focus frame and the caption,
 * then hands the 25 x 25 box to TZEQCheckbox. Mouse presses and the Return, Enter, Space and
 * keypad 0/1 keys change the state and take the focus. TZEQProgressBar keeps maximum and progress
 * unclamped, draws a bar proportional to them, and while the left button is held it turns the
 * pointer position back into a progress value until release or leaving.
 */
#include "controls/ZEQCheckbox.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace velto {

// ------------------------------------------------------------------- TZEQRP

TZEQRP::TZEQRP(QWidget* parent) : TZEQRPanel(parent)
{
    // TZEQRPanel's mouseReleaseEvent calls Click only when this is set, so without it OnClick
    // would never fire.
    reportsClicks_ = true;
}

void TZEQRP::SetCanFocusSet(bool value)
{
    TZEQRPanel::SetCanFocusSet(value);
    // While value is false, presses pass through to whatever lies beneath the control.
    setAttribute(Qt::WA_TransparentForMouseEvents, !value);
}

// -------------------------------------------------------- TZEQIndicatorBase

TZEQIndicatorBase::TZEQIndicatorBase(QWidget* parent) : TZEQRP(parent)
{
    setFocusPolicy(Qt::TabFocus);
}

// For example, H = 30 gives 2.5, which rounds to 2, and H = 32 gives 3.5, which rounds to 4.
int TZEQIndicatorBase::BoxTop(int H)
{
    // The default rounding mode rounds halves to even.
    return static_cast<int>(std::nearbyint(H / 2.0 - 12.5));
}

void TZEQIndicatorBase::SetCaption(const std::string& v)
{
    // An unchanged caption returns early. InvalidateIfPainted schedules a redraw only after the
    // first paint.
    if (v == caption_)
        return;
    caption_ = v;
    InvalidateIfPainted();
}

void TZEQIndicatorBase::SetCaptionLeft(int v)
{
    if (v == capLeft_)
        return;
    capLeft_ = v;
    InvalidateIfPainted();
}

void TZEQIndicatorBase::SetCaptionTop(int v)
{
    if (v == capTop_)
        return;
    capTop_ = v;
    InvalidateIfPainted();
}

void TZEQIndicatorBase::SetChecked(bool value)
{
    // Unlike the caption setters, there is no equality check, and the redraw is immediate.
    checked_ = value;
    repaint();
}

void TZEQIndicatorBase::PaintPanel(QPainter& p)
{
    TZEQRP::PaintPanel(p);
    const int H = height();
    const int B = ClientBorder();
    p.setFont(font());
    const QFontMetrics fm(font());
    const QString text = QString::fromStdString(caption_);
    const int th = fm.height();
    const int tw = fm.horizontalAdvance(text);
    // This centres the caption line vertically. For example, H = 40 and th = 16 give ty = 12.
    const int ty = static_cast<int>(std::nearbyint(H / 2.0 - th / 2.0));
    p.setRenderHint(QPainter::Antialiasing, false);
    // Focus frame, dotted; in the control's colour it erases itself.
    p.setPen(QPen(focused_ ? QColor(Qt::black) : ToQColor(Color()), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    // The frame encloses the text, which starts at B + 37, with 2 px to spare on each side.
    const QRect frame = LtrbRect(B + 35, ty + B - 2, B + 39 + tw, ty + B + th + 2);
    p.drawRect(frame.adjusted(0, 0, -1, -1));
    p.setPen(ToQColor(FontColor));
    p.drawText(QRect(B + 37, ty + B, 10000, th), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    PaintIndicator(p, BoxTop(H));
    PenColor = ToQColor(Color());
}

void TZEQIndicatorBase::focusInEvent(QFocusEvent* e)
{
    // The flag is set before the base handler fires OnEnter, so that callback already sees
    // Focused() as true.
    focused_ = true;
    TZEQRP::focusInEvent(e);
    repaint();
}

void TZEQIndicatorBase::focusOutEvent(QFocusEvent* e)
{
    focused_ = false;
    TZEQRP::focusOutEvent(e);
    repaint();
}

void TZEQIndicatorBase::mouseDoubleClickEvent(QMouseEvent* e)
{
    // A second quick press is a double click only: no toggle, no click.
    if (OnDblClick)
        OnDblClick(this);
    // The second press is still reported through OnMouseDown.
    const QPoint pt = e->position().toPoint();
    if (OnMouseDown)
        OnMouseDown(this, e->button(), e->modifiers(), pt.x(), pt.y());
}

void TZEQIndicatorBase::changeEvent(QEvent* e)
{
    TZEQRP::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        InvalidateIfPainted();
}

bool TZEQIndicatorBase::event(QEvent* e)
{
    // Qt normally uses Tab and Backtab for focus moves before keyPressEvent sees them. Here they
    // reach the subclass's keyPressEvent, where the base fires OnKeyDown.
    if (e->type() == QEvent::KeyPress && (NeedKeys == nkTab || NeedKeys == nkCursTab)) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
    }
    return TZEQRP::event(e);
}

// ------------------------------------------------------------- TZEQCheckbox

TZEQCheckbox::TZEQCheckbox(QWidget* parent) : TZEQIndicatorBase(parent)
{
}

void TZEQCheckbox::PaintIndicator(QPainter& p, int y0)
{
    // Rounded rectangles (left, top, right, bottom; right and bottom
    // excluded) with 3 x 3 corner ellipses.
    auto roundRect = [&](QColor pen, QColor brush, int l, int t, int r, int b) {
        p.setPen(QPen(pen, 1));
        p.setBrush(brush);
        // For example, l = 7 and r = 32 give a width of 24, whose 1 px outline spans x 7 to 31.
        p.drawRoundedRect(QRect(l, t, r - l - 1, b - t - 1), 1.5, 1.5);
    };
    const QColor gray = ToQColor(clGray), silver = ToQColor(clSilver);
    // Four nested outlines, each offset by a pixel, build the 3D frame around the white face.
    roundRect(gray, gray, 7, y0, 32, y0 + 25);
    roundRect(Qt::white, gray, 8, y0 + 1, 32, y0 + 25);
    roundRect(Qt::black, Qt::white, 8, y0 + 1, 31, y0 + 24);
    roundRect(silver, Qt::white, 9, y0 + 2, 31, y0 + 24);
    if (checked_) {
        p.setPen(QPen(Qt::black, 3));
        // The two 3 px strokes cross inside the box, from x 14 to 25.
        p.drawLine(25, y0 + 18, 14, y0 + 7);
        p.drawLine(25, y0 + 7, 14, y0 + 18);
    }
}

void TZEQCheckbox::Toggle(bool value)
{
    checked_ = value;
    // Taking the focus shows the focus frame after a click or a key as well.
    setFocus(Qt::OtherFocusReason);
    repaint();
}

void TZEQCheckbox::mousePressEvent(QMouseEvent* e)
{
    TZEQIndicatorBase::mousePressEvent(e);
    // The base runs first, so OnMouseDown fires and pressed_ is set. The toggle comes on the
    // press, while the base reports the click on release.
    if (e->button() == Qt::LeftButton)
        Toggle(!checked_);
}

void TZEQCheckbox::keyPressEvent(QKeyEvent* e)
{
    TZEQIndicatorBase::keyPressEvent(e);
    // Only the keypad digits set the state outright; the digits on the main keyboard do nothing
    // here.
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        Toggle(!checked_);
        break;
    case Qt::Key_0:
        if (keypad)
            Toggle(false);
        break;
    case Qt::Key_1:
        if (keypad)
            Toggle(true);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------- TZEQProgressBar

// Not marked as painting every pixel: see TZEQRPanel.
TZEQProgressBar::TZEQProgressBar(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(false);
}

void TZEQProgressBar::SetMaxvalue(int v)
{
    max_ = v;
    repaint();
}

void TZEQProgressBar::SetProgress(int v)
{
    progress_ = v;
    repaint();
}

int TZEQProgressBar::BarLength() const
{
    if (max_ <= 0 || progress_ <= 0)
        return 0;
    const int E = Ausrichtung == orHorizontal ? width() : height();
    // The product is formed in long long so that large sizes times progress cannot overflow int.
    // For example, E = 200, P = 30 and M = 80 give 75.
    return static_cast<int>(std::nearbyint(static_cast<double>(static_cast<long long>(E) * progress_) / max_));
}

void TZEQProgressBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), ToQColor(BackColor));
    const int L = BarLength();
    if (L > 0) {
        // The bar grows from the left edge or from the top edge.
        const QRect bar = Ausrichtung == orHorizontal ? LtrbRect(0, 0, L, height()) : LtrbRect(0, 0, width(), L);
        p.fillRect(bar, ToQColor(ProgressColor));
    }
}

void TZEQProgressBar::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // BarLength depends on the size, so a resize needs a redraw.
    update();
}

void TZEQProgressBar::TakePosition(QPoint pt)
{
    const int E = Ausrichtung == orHorizontal ? width() : height();
    // A collapsed gauge has no scale: Progress keeps its value.
    if (E <= 0)
        return;
    const long long pos = Ausrichtung == orHorizontal ? pt.x() : pt.y();
    // This is the inverse of BarLength: width 200, max 80 and x = 75 give 30. Positions past the
    // edges give values outside 0 to max.
    progress_ = static_cast<int>(std::nearbyint(static_cast<double>(static_cast<long long>(max_) * pos) / E));
}

void TZEQProgressBar::MouseLeft()
{
    dragging_ = false;
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TZEQProgressBar::mousePressEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    if (OnMouseDown)
        OnMouseDown(this, e->button(), e->modifiers(), pt.x(), pt.y());
    // A press alone does not move the progress; the first move or the release does.
    if (e->button() == Qt::LeftButton)
        dragging_ = true;
}

void TZEQProgressBar::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    if (OnMouseMove)
        OnMouseMove(this, e->modifiers(), pt.x(), pt.y());
    if (!dragging_)
        return;
    TakePosition(pt);
    repaint();
    // Leaving the control ends the drag, also while Qt holds the mouse.
    if (!rect().contains(pt))
        MouseLeft();
}

void TZEQProgressBar::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    if (OnMouseUp)
        OnMouseUp(this, e->button(), e->modifiers(), pt.x(), pt.y());
    // After a drag ended by leaving the control, the release does not change the progress.
    if (dragging_)
        TakePosition(pt);
    dragging_ = false;
    repaint();
}

void TZEQProgressBar::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    // Leaving the control also ends a drag.
    MouseLeft();
}

} // namespace velto
