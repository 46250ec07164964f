// Touch check box on a rounded panel base, and the flat progress bar that
// the order and material windows use as a draggable scroll gauge.
#pragma once

#include "controls/TouchStyle.h"
#include "controls/ZEQPages.h"

#include <string>

namespace velto {

enum TRiBorderStyle { riNone, riSingle, ri3D, ri3Di, ri3Dr };
enum TAusrichtung { orHorizontal, orVertikal };

// The rounded base of the check box: a panel that captures the mouse,
// reports clicks and double clicks and draws its outline in its own colour.
class TZEQRP : public TZEQRPanel {
    Q_OBJECT
public:
    explicit TZEQRP(QWidget* parent = nullptr);

    TRiBorderStyle RBorderStyle() const { return static_cast<TRiBorderStyle>(TZEQRPanel::RBorderStyle()); }
    void SetRBorderStyle(TRiBorderStyle value) { TZEQRPanel::SetRBorderStyle(static_cast<TRBorderStyle>(value)); }
    // While False the control is transparent to the mouse.
    void SetCanFocusSet(bool value);

protected:
    QColor OutlineColor() const override { return ToQColor(Color()); }
};

// What the check box and the radio button share: caption, box layout,
// focus frame and focus flag.
class TZEQIndicatorBase : public TZEQRP {
    Q_OBJECT
public:
    explicit TZEQIndicatorBase(QWidget* parent = nullptr);

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& v);
    int CaptionLeft() const { return capLeft_; }
    void SetCaptionLeft(int v);
    int CaptionTop() const { return capTop_; }
    void SetCaptionTop(int v);
    TRNeedKeys NeedKeys = nkNone;
    int CKWidth = 0;
    int CKHeigth = 0;

    bool Checked() const { return checked_; }
    // Sets the state and repaints; fires no event.
    void SetChecked(bool value);
    bool Focused() const { return focused_; }

    // y0 = round(H / 2 - 12.5), ties to even: the top of the 25 x 25 box.
    static int BoxTop(int H);

protected:
    void PaintPanel(QPainter& p) override;
    virtual void PaintIndicator(QPainter& p, int y0) = 0;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void changeEvent(QEvent*) override;
    bool event(QEvent* e) override;

    bool checked_ = false;

private:
    std::string caption_;
    int capLeft_ = 0, capTop_ = 0;
    bool focused_ = false;
};

class TZEQCheckbox : public TZEQIndicatorBase {
    Q_OBJECT
public:
    explicit TZEQCheckbox(QWidget* parent = nullptr);

protected:
    void PaintIndicator(QPainter& p, int y0) override;
    void mousePressEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    void Toggle(bool value);
};

class TZEQProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit TZEQProgressBar(QWidget* parent = nullptr);

    int Maxvalue() const { return max_; }
    // Stored as given, without clamping; repaints at once.
    void SetMaxvalue(int v);
    int Progress() const { return progress_; }
    void SetProgress(int v);
    // The touch style's colours unless the window sets its own, so that a
    // gauge nobody colours is not a black strip.
    TColor ProgressColor = TouchButtonColor;
    TColor BackColor = TouchFocusColor;
    TAusrichtung Ausrichtung = orHorizontal;
    bool Dragging() const { return dragging_; }

    // The length of the bar: round(E x P / M) when M > 0 and P > 0.
    int BarLength() const;

    TMouseEvent OnMouseDown, OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnMouseLeave;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    void TakePosition(QPoint pt);
    void MouseLeft();

    int max_ = 0;
    int progress_ = 0;
    bool dragging_ = false;
};

} // namespace velto
