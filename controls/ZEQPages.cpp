#include "controls/ZEQPages.h"

#include <QFontMetrics>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

namespace velto {

// --------------------------------------------------------------- TZEQRPanel

// The panels do not tell Qt that they paint every pixel, although they
// fill their face: Qt moves a widget that says so by copying what the
// screen shows of it, and a panel that a layout moves before it was first
// drawn (in an order window opened over another one) then showed as an
// empty white bar. Painted afresh where it lands, it shows as drawn. The
// page control, its pages and the progress bar follow the same rule.
TZEQRPanel::TZEQRPanel(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

TZEQRPanel::~TZEQRPanel() = default;

void TZEQRPanel::InvalidateIfPainted()
{
    if (painted_)
        update();
}

void TZEQRPanel::Retint()
{
    corner_ = TintedCorner(borderStyle_, color_);
}

void TZEQRPanel::SetColor(TColor value)
{
    if (value == color_)
        return;
    color_ = value;
    if (!corner_.isNull())
        Retint();
    update();
}

void TZEQRPanel::SetRBorderStyle(TRBorderStyle value)
{
    if (value == borderStyle_)
        return;
    borderStyle_ = value;
    if (value == r3D || value == r3Di || value == r3Dr)
        Retint();
    InvalidateIfPainted();
}

void TZEQRPanel::SetClientBorder(int value)
{
    if (value == clientBorder_)
        return;
    clientBorder_ = std::clamp(value, 0, 15);
    setContentsMargins(clientBorder_, clientBorder_, clientBorder_, clientBorder_);
    if (painted_) {
        AlignControls(this, contentsRect());
        update();
    }
}

void TZEQRPanel::SetCanFocusSet(bool value)
{
    canFocusSet_ = value;
    SetTabStop(tabStop_);
    if (!value && hasFocus())
        clearFocus();
}

void TZEQRPanel::SetTabStop(bool value)
{
    tabStop_ = value;
    if (!canFocusSet_)
        setFocusPolicy(Qt::NoFocus);
    else
        setFocusPolicy(value ? Qt::TabFocus : Qt::NoFocus);
}

void TZEQRPanel::Click()
{
    if (OnClick)
        OnClick(this);
}

void TZEQRPanel::UpdateRegion()
{
    regionOutdated_ = false;
    QRegion rgn = RoundedRegion(width(), height());
    bool ownerDraw = false;
    if (OnRgn)
        OnRgn(this, rgn, ownerDraw);
    if (!ownerDraw)
        setMask(rgn);
}

void TZEQRPanel::PaintPanel(QPainter& p)
{
    const int W = width();
    const int H = height();
    p.fillRect(rect(), ToQColor(color_));
    switch (borderStyle_) {
    case rSingle:
        DrawSingleOutline(p, W, H, OutlineColor());
        break;
    case r3D:
    case r3Di:
    case r3Dr:
        if (corner_.isNull())
            Retint();
        DrawBevel(p, corner_, W, H);
        break;
    case rNone:
        break;
    }
    if (OnPaint)
        OnPaint(this, p);
}

void TZEQRPanel::paintEvent(QPaintEvent*)
{
    if (regionOutdated_)
        UpdateRegion();
    painted_ = true;
    QPainter p(this);
    PaintPanel(p);
}

void TZEQRPanel::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The region follows the size at once: Qt applies masks outside painting.
    UpdateRegion();
    AlignControls(this, contentsRect());
    if (OnResize)
        OnResize(this);
    InvalidateIfPainted();
}

void TZEQRPanel::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (regionOutdated_)
        UpdateRegion();
}

void TZEQRPanel::FireMouseLeave()
{
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TZEQRPanel::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        pressed_ = true;
        leaveFired_ = false;
    }
    const QPoint pt = e->position().toPoint();
    if (OnMouseDown)
        OnMouseDown(this, e->button(), e->modifiers(), pt.x(), pt.y());
}

void TZEQRPanel::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    const bool wasPressed = pressed_ && e->button() == Qt::LeftButton;
    if (e->button() == Qt::LeftButton)
        pressed_ = false;
    if (OnMouseUp)
        OnMouseUp(this, e->button(), e->modifiers(), pt.x(), pt.y());
    if (reportsClicks_ && wasPressed && rect().contains(pt))
        Click();
}

void TZEQRPanel::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    if (OnMouseMove)
        OnMouseMove(this, e->modifiers(), pt.x(), pt.y());
    // Qt holds the mouse while a button is down and tells of the leave only
    // after the release; the panel is not captured, so it leaves at once.
    if (pressed_ && !rect().contains(pt) && !leaveFired_) {
        leaveFired_ = true;
        FireMouseLeave();
    }
}

void TZEQRPanel::enterEvent(QEnterEvent* e)
{
    QWidget::enterEvent(e);
    leaveFired_ = false;
}

void TZEQRPanel::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    if (leaveFired_) {
        leaveFired_ = false;
        return;
    }
    FireMouseLeave();
}

void TZEQRPanel::keyPressEvent(QKeyEvent* e)
{
    int key = e->key();
    if (OnKeyDown)
        OnKeyDown(this, key, e->modifiers());
    if (key == 0)
        return;
    char32_t ch = KeyChar(e);
    if (ch && OnKeyPress)
        OnKeyPress(this, ch);
}

void TZEQRPanel::keyReleaseEvent(QKeyEvent* e)
{
    int key = e->key();
    if (OnKeyUp)
        OnKeyUp(this, key, e->modifiers());
}

void TZEQRPanel::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    if (OnEnter)
        OnEnter(this);
}

void TZEQRPanel::focusOutEvent(QFocusEvent* e)
{
    QWidget::focusOutEvent(e);
    if (OnExit)
        OnExit(this);
}

// ------------------------------------------------------------- TZEQRPanelBm

TZEQRPanelBm::TZEQRPanelBm(QWidget* parent) : TZEQRPanel(parent)
{
}

template <class T> void TZEQRPanelBm::SetAndInvalidate(T& field, T value)
{
    if (field == value)
        return;
    field = value;
    InvalidateIfPainted();
}

void TZEQRPanelBm::SetBmpIndex(int value)
{
    if (value == bmpIndex_)
        return;
    bmpIndex_ = value >= Bmp16Arr.Count() ? Bmp16Arr.Count() - 1 : value;
    InvalidateIfPainted();
}

void TZEQRPanelBm::SetBmpStretchDraw(bool v) { SetAndInvalidate(stretch_, v); }
void TZEQRPanelBm::SetBmpTransparent(bool v) { SetAndInvalidate(transparent_, v); }
void TZEQRPanelBm::SetBmpOffX(int v) { SetAndInvalidate(offX_, v); }
void TZEQRPanelBm::SetBmpOffY(int v) { SetAndInvalidate(offY_, v); }

void TZEQRPanelBm::ShowPicture(const QImage& Picture, QPoint Offset, bool Transparent)
{
    Bmp16Arr.SetCount(0);
    Bmp16Arr.BitMapAdd(Picture);
    SetBmpIndex(0);
    SetBmpTransparent(Transparent);
    SetBmpOffX(Offset.x());
    SetBmpOffY(Offset.y());
    InvalidateIfPainted();
}

void TZEQRPanelBm::SetCaptionLeft(int v) { SetAndInvalidate(capLeft_, v); }
void TZEQRPanelBm::SetCaptionTop(int v) { SetAndInvalidate(capTop_, v); }

void TZEQRPanelBm::SetCaption(const std::string& v)
{
    if (v == caption_)
        return;
    caption_ = v;
    InvalidateIfPainted();
}

void TZEQRPanelBm::PaintPanel(QPainter& p)
{
    TZEQRPanel::PaintPanel(p);
    if (bmpIndex_ >= Bmp16Arr.Count())
        bmpIndex_ = Bmp16Arr.Count() - 1;
    const int B = ClientBorder();
    if (bmpIndex_ >= 0) {
        if (TZEQBmp16* h = Bmp16Arr.Holder(bmpIndex_)) {
            h->Transparent = transparent_;
            if (stretch_)
                h->StretchDraw(p, LtrbRect(B, B, width() - B, height() - B));
            else
                h->DrawAt(p, QPoint(B + offX_, B + offY_));
        }
    }
    if (!caption_.empty()) {
        p.setPen(CaptionColour(ToQColor(FontColor), ToQColor(Color()), isEnabled()));
        const QString text = QString::fromStdString(caption_);
        const CaptionLayout l = LayOutCaption(font(), text, size(), B, capLeft_, capTop_);
        p.setFont(l.Font);
        p.drawText(l.Rect, l.Flags, text);
    }
}

QColor TZEQRPanelBm::CaptionColour(const QColor& Font, const QColor& Background, bool Enabled)
{
    auto luma = [](const QColor& c) { return (299 * c.red() + 587 * c.green() + 114 * c.blue()) / 1000; };
    // A disabled button's caption fades into its colour, so that a button
    // that does nothing looks it.
    if (!Enabled)
        return QColor((Font.red() + Background.red()) / 2, (Font.green() + Background.green()) / 2,
                      (Font.blue() + Background.blue()) / 2);
    // A caption nearly as light (or dark) as its button (white on the pale
    // focus colour) would look disabled: it is drawn in black or white.
    if (std::abs(luma(Font) - luma(Background)) < 90)
        return luma(Background) >= 128 ? QColor(Qt::black) : QColor(Qt::white);
    return Font;
}

TZEQRPanelBm::CaptionLayout TZEQRPanelBm::LayOutCaption(const QFont& Font, const QString& Text, QSize Size, int Border,
                                                        int Left, int Top)
{
    CaptionLayout l{Font, QRect(Border + Left, Border + Top, 10000, 10000), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine};
    // Room right of the caption's start, a small margin kept on the right
    // and at the bottom.
    const int width = Size.width() - 2 * Border - Left - 3;
    const int height = Size.height() - 2 * Border;
    if (width <= 0 || height <= 0)
        return l;
    QFontMetrics fm(Font);
    // A caption without a place (0, 0) is centred in the button.
    const bool unplaced = Left == 0 && Top == 0;
    // One line that fits at its place: drawn there.
    if (!unplaced && fm.horizontalAdvance(Text) <= width && Top + fm.height() <= height)
        return l;
    // Otherwise the caption is centred in the room right of its place,
    // wrapped at blanks, and set smaller until it fits.
    const QRect room = unplaced ? QRect(Border + 3, Border, width - 3, height) : QRect(Border + Left, Border, width, height);
    l.Rect = room;
    l.Flags = (unplaced ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextWordWrap;
    for (;;) {
        QFontMetrics m(l.Font);
        const QRect need = m.boundingRect(room, l.Flags, Text);
        const bool wordsFit = [&] {
            for (const QString& word : Text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                if (m.horizontalAdvance(word) > room.width())
                    return false;
            return true;
        }();
        const qreal pt = l.Font.pointSizeF() > 0 ? l.Font.pointSizeF() : l.Font.pixelSize() * 0.75;
        if ((need.height() <= height && wordsFit) || pt <= 6)
            break;
        if (l.Font.pointSizeF() > 0)
            l.Font.setPointSizeF(pt - 0.5);
        else
            l.Font.setPixelSize(std::max(1, l.Font.pixelSize() - 1));
    }
    return l;
}

bool TZEQRPanelBm::event(QEvent* e)
{
    // A panel that wants the Tab key receives it as an ordinary key.
    if (e->type() == QEvent::KeyPress && (NeedKeys == nkTab || NeedKeys == nkCursTab)) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
    }
    return TZEQRPanel::event(e);
}

void TZEQRPanelBm::changeEvent(QEvent* e)
{
    TZEQRPanel::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        InvalidateIfPainted();
}

TZEQRPanelClick::TZEQRPanelClick(QWidget* parent) : TZEQRPanel(parent)
{
    reportsClicks_ = true;
}

TZEQRPanelClickBm::TZEQRPanelClickBm(QWidget* parent) : TZEQRPanelBm(parent)
{
    reportsClicks_ = true;
}

// ------------------------------------------------- touch-button convention

static void Convention(TZEQRPanelBm* b, bool focusOnPress, std::function<TColor()> normal,
                       std::function<TColor()> focus)
{
    b->OnMouseDown = [b, focusOnPress](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        if (!b->isVisible())
            return;
        b->SetRBorderStyle(r3Di);
        if (focusOnPress)
            b->setFocus(Qt::MouseFocusReason);
    };
    auto raise = [b](QObject*) {
        if (b->isVisible())
            b->SetRBorderStyle(r3D);
    };
    b->OnMouseUp = [raise](QObject* s, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { raise(s); };
    b->OnMouseLeave = raise;
    b->OnEnter = [b, focus](QObject*) {
        if (b->isVisible())
            b->SetColor(focus());
    };
    // Leaving also while hidden: a button hidden with the focus (its panel
    // closed) shows its normal colour when it is shown again.
    b->OnExit = [b, normal](QObject*) { b->SetColor(normal()); };
    b->OnKeyPress = [b](QObject*, char32_t& key) {
        if (key == 13 && b->isVisible())
            b->Click();
    };
}

void ApplyTouchButtonConvention(TZEQRPanelBm* button, bool FocusOnPress)
{
    Convention(button, FocusOnPress, [] { return ButtonColor; }, [] { return ButtonFocusColor; });
}

void ApplyTouchButtonConvention(TZEQRPanelBm* button, bool FocusOnPress, TColor normal, TColor focus)
{
    Convention(button, FocusOnPress, [normal] { return normal; }, [focus] { return focus; });
}

void MoveWindowByDragging(TZEQRPanel* Bar, QWidget* Window)
{
    // Where the left button went down on the bar, while it is held there.
    auto start = std::make_shared<std::optional<QPoint>>();
    Bar->OnMouseDown = [start](QObject*, Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
        if (b == Qt::LeftButton)
            *start = QPoint(x, y);
    };
    Bar->OnMouseMove = [start, Window](QObject*, Qt::KeyboardModifiers, int x, int y) {
        if (*start)
            Window->move(Window->pos() + QPoint(x, y) - **start);
    };
    Bar->OnMouseUp = [start](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { start->reset(); };
    Bar->OnMouseLeave = [start](QObject*) { start->reset(); };
}

} // namespace velto
