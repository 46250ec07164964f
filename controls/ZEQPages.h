// Rounded panels and the touch button: windowed panels with rounded
// corners and a bevelled border tinted to the panel colour, and on top of
// them the image button used by every window.
#pragma once

#include "controls/TouchStyle.h"
#include "controls/ZEQBmps.h"

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <string>

namespace velto {

class TZEQRPanel : public QWidget {
    Q_OBJECT
public:
    explicit TZEQRPanel(QWidget* parent = nullptr);
    ~TZEQRPanel() override;

    TColor Color() const { return color_; }
    void SetColor(TColor value);
    TRBorderStyle RBorderStyle() const { return borderStyle_; }
    void SetRBorderStyle(TRBorderStyle value);
    int ClientBorder() const { return clientBorder_; }
    void SetClientBorder(int value);
    bool CanFocusSet() const { return canFocusSet_; }
    void SetCanFocusSet(bool value);
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool value);
    // The tab order the window definition gives; Qt keeps none of its own.
    int TabOrder = 0;

    // The canvas pen: the rSingle outline is drawn with it, and OnPaint
    // handlers may change it; the change persists.
    QColor PenColor = Qt::black;
    // Colour of the caption text.
    TColor FontColor = clWindowText;

    bool PaintedOnce() const { return painted_; }
    // The tinted 14 x 14 corner picture (null until a 3D style needed it).
    const QImage& CornerBitmap() const { return corner_; }

    TNotifyEvent OnMouseLeave, OnResize, OnEnter, OnExit;
    TMouseEvent OnMouseDown, OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TPaintEvent OnPaint;
    TOnRgnEvent OnRgn;
    TKeyEvent OnKeyDown, OnKeyUp;
    TKeyPressEvent OnKeyPress;
    // Fired only by the classes that report clicks.
    TNotifyEvent OnClick, OnDblClick;

    // Runs OnClick, as windows do for Enter on a focused button.
    void Click();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void keyReleaseEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

    // Paints the face, the border and fires OnPaint.
    virtual void PaintPanel(QPainter& p);
    // The colour of the rSingle outline.
    virtual QColor OutlineColor() const { return PenColor; }
    void UpdateRegion();
    void Retint();
    void InvalidateIfPainted();
    void FireMouseLeave();

    bool reportsClicks_ = false;

private:
    bool regionOutdated_ = true;
    bool painted_ = false;
    TRBorderStyle borderStyle_ = rSingle;
    QImage corner_;
    int clientBorder_ = 0;
    bool canFocusSet_ = true;
    bool tabStop_ = false;
    TColor color_ = clWindow;
    bool pressed_ = false;
    bool leaveFired_ = false;
};

class TZEQRPanelBm : public TZEQRPanel {
    Q_OBJECT
public:
    explicit TZEQRPanelBm(QWidget* parent = nullptr);

    TZEQBmp16Arr Bmp16Arr;
    // -1 while the picture list is empty, otherwise the stored value.
    int BmpIndex() const { return Bmp16Arr.Count() == 0 ? -1 : bmpIndex_; }
    void SetBmpIndex(int value);
    bool BmpStretchDraw() const { return stretch_; }
    void SetBmpStretchDraw(bool v);
    bool BmpTransparent() const { return transparent_; }
    void SetBmpTransparent(bool v);
    int BmpOffX() const { return offX_; }
    void SetBmpOffX(int v);
    int BmpOffY() const { return offY_; }
    void SetBmpOffY(int v);
    // Shows Picture alone (the list holds it only) at Offset inside the
    // button, its key colour see-through unless Transparent is false.
    void ShowPicture(const QImage& Picture, QPoint Offset, bool Transparent = true);
    int CaptionLeft() const { return capLeft_; }
    void SetCaptionLeft(int v);
    int CaptionTop() const { return capTop_; }
    void SetCaptionTop(int v);
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& v);
    TRNeedKeys NeedKeys = nkNone;

    // Where and how the caption is drawn: at CaptionLeft/CaptionTop when it
    // fits there on one line; otherwise wrapped and centred vertically in
    // the room right of CaptionLeft, in a smaller font when it must be. A
    // caption whose place is 0, 0 is centred in the button.
    struct CaptionLayout {
        QFont Font;
        QRect Rect;
        int Flags;
    };
    static CaptionLayout LayOutCaption(const QFont& Font, const QString& Text, QSize Size, int Border, int Left,
                                       int Top);
    // The colour the caption is drawn in: Font, faded into the Background
    // when the button is disabled, and black or white where Font would
    // hardly stand out from the Background.
    static QColor CaptionColour(const QColor& Font, const QColor& Background, bool Enabled);

protected:
    void PaintPanel(QPainter& p) override;
    bool event(QEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    template <class T> void SetAndInvalidate(T& field, T value);

    int bmpIndex_ = -1;
    bool stretch_ = false;
    bool transparent_ = false;
    int offX_ = 0, offY_ = 0, capLeft_ = 0, capTop_ = 0;
    std::string caption_;
};

class TZEQRPanelClick : public TZEQRPanel {
    Q_OBJECT
public:
    explicit TZEQRPanelClick(QWidget* parent = nullptr);
};

// The standard touch button.
class TZEQRPanelClickBm : public TZEQRPanelBm {
    Q_OBJECT
public:
    explicit TZEQRPanelClickBm(QWidget* parent = nullptr);
};

// The windows' touch-button convention: r3Di while pressed (and, with
// FocusOnPress, the focus), r3D on release and on leaving, the focus colour
// on entry and the normal colour on exit, Enter runs OnClick. The handlers
// act only while the button is visible. Without explicit colours the
// globals ButtonColor and ButtonFocusColor are read at each change.
void ApplyTouchButtonConvention(TZEQRPanelBm* button, bool FocusOnPress = false);
void ApplyTouchButtonConvention(TZEQRPanelBm* button, bool FocusOnPress, TColor normal, TColor focus);

// The title bar of a frameless window: dragging Bar with the left button
// moves Window by the pointer's way. Takes Bar's mouse handlers.
void MoveWindowByDragging(TZEQRPanel* Bar, QWidget* Window);

} // namespace velto
