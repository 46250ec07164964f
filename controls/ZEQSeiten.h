// Tabbed page control of the touch windows: a rounded, bevelled frame with
// a row of rounded tabs along its top edge, and its pages.
#pragma once

#include "controls/TouchStyle.h"

#include <QImage>
#include <QWidget>

#include <string>
#include <vector>

namespace velto {

using TPageActivateEvent = std::function<void(QObject* Sender, bool Activate)>;
using TTabChangingEvent = std::function<void(QObject* Sender, bool& AllowChange)>;

class TZEQSeite;

class TZEQSeiteControl : public QWidget {
    Q_OBJECT
public:
    explicit TZEQSeiteControl(QWidget* parent = nullptr);
    ~TZEQSeiteControl() override;

    // The page list; an entry may be empty (nullptr), a reserved slot.
    int PageCount() const { return static_cast<int>(pages_.size()); }
    TZEQSeite* Pages(int i) const { return i >= 0 && i < PageCount() ? pages_[static_cast<std::size_t>(i)] : nullptr; }
    int IndexOf(const TZEQSeite* page) const;

    TZEQSeite* ActivePage() const { return active_; }
    // Switches to the page directly, without the OnChanging checks.
    void SetActivePage(TZEQSeite* page);
    // The switch of a tab press and the arrow keys, asking OnChanging.
    void SelectPage(TZEQSeite* page);
    // The next (or previous) visible page after From, with wrap-around;
    // empty slots and hidden pages are skipped; nullptr when none.
    TZEQSeite* FindNextPage(const TZEQSeite* From, bool GoForward) const;

    int ClientOffLeft() const { return offL_; }
    int ClientOffTop() const { return offT_; }
    int ClientOffRight() const { return offR_; }
    int ClientOffBottom() const { return offB_; }
    void SetClientOffLeft(int v);
    void SetClientOffTop(int v);
    void SetClientOffRight(int v);
    void SetClientOffBottom(int v);

    TColor Color() const { return color_; }
    void SetColor(TColor value);
    TColor FontColor = clWindowText;
    TColor FontColNoSel = clMaroon;
    bool EnabledPages() const { return enabledPages_; }
    void SetEnabledPages(bool value);
    bool FullRepaint = true;
    bool FocusDisable = false;
    bool FocusDblClickDisable = false;
    bool FocusRectDisable = false;
    bool RgnOwner = false;
    void SetTabStop(bool value) { setFocusPolicy(value ? Qt::StrongFocus : Qt::NoFocus); }

    // The tab height: the height of "A" in the control's font plus 16.
    int TabHeight() const { return th_; }
    bool Painted() const { return painted_; }
    // The page's bounds inside the control.
    QRect PageBounds(const TZEQSeite* page) const;
    // The tinted 14 x 14 joint quadrant: 0 top-left, 1 top-right,
    // 2 bottom-left, 3 bottom-right (transparent pixels have alpha 0).
    const QImage& JointBitmap(int quadrant) const { return joint_[quadrant]; }
    // The designed 28 x 28 joint template (RGB565 words, row by row).
    static const std::vector<std::uint16_t>& JointTemplate();

    TNotifyEvent OnChange, OnFocusSet, OnFocusLost, OnClick, OnDblClick, OnEnter, OnExit, OnResize;
    TTabChangingEvent OnChanging;
    TOnRgnEvent OnRgn;
    TKeyEvent OnKeyDown, OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TMouseEvent OnMouseDown, OnMouseUp;
    TMouseMoveEvent OnMouseMove;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void keyReleaseEvent(QKeyEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;
    void changeEvent(QEvent*) override;

private:
    friend class TZEQSeite;
    void PlacePage(TZEQSeite* page);
    void RemovePage(TZEQSeite* page);
    void MovePage(TZEQSeite* page, int index);
    void LayoutPages();
    void LayoutPage(TZEQSeite* page);
    void RepaintIfPainted();
    void Retint();
    void UpdateRegion();
    void ComputeTabHeight();

    std::vector<TZEQSeite*> pages_;
    TZEQSeite* active_ = nullptr;
    int th_ = 20;
    int offL_ = 5, offT_ = 3, offR_ = 5, offB_ = 5;
    TColor color_ = clBtnFace;
    bool enabledPages_ = true;
    bool painted_ = false;
    bool switching_ = false;
    QSize regionSize_;
    QImage small_[4];
    QImage joint_[4];
};

class TZEQSeite : public QWidget {
    Q_OBJECT
public:
    explicit TZEQSeite(QWidget* parent = nullptr);
    ~TZEQSeite() override;

    TZEQSeiteControl* PageControl() const { return control_; }
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& v);
    // The page's colour: its own when set, otherwise its control's.
    TColor Color() const;
    void SetColor(TColor value);
    // Position in the control's page list, -1 without a control.
    int PageIndex() const;
    void SetPageIndex(int value);
    bool PageVisible() const { return pageVisible_; }
    void SetPageVisible(bool value);
    bool FullSize() const { return fullSize_; }
    void SetFullSize(bool value);
    int TabMinWidth = 0;
    const QImage& BitMap() const { return bitmap_; }
    void SetBitMap(const QImage& picture) { bitmap_ = picture; }

    // The tab of the last layout (left, top, right, bottom, right and bottom
    // excluded); empty while the tab is not shown.
    QRect TabRect() const { return tabShown_ ? LtrbRect(tabLeft_, tabTop_, tabRight_, tabBottom_) : QRect(); }

    TPageActivateEvent OnActivate;
    TNotifyEvent OnChange, OnFocusSet, OnFocusLost, OnClick, OnDblClick, OnResize;
    TTabChangingEvent OnChanging;
    TKeyEvent OnKeyDown, OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TOnRgnEvent OnRgn;

protected:
    bool event(QEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void moveEvent(QMoveEvent*) override;

private:
    friend class TZEQSeiteControl;
    void TryPlace();

    TZEQSeiteControl* control_ = nullptr;
    std::string caption_;
    TColor color_ = clBtnFace;
    bool colorSet_ = false;
    bool pageVisible_ = true;
    bool fullSize_ = false;
    bool nestedRegion_ = false;
    QSize rgnRequestSize_;
    QImage bitmap_;
    bool painted_ = false;
    int storedIndex_ = -1;
    bool tabShown_ = false;
    int tabCw_ = 0, tabLeft_ = 0, tabTop_ = 0, tabRight_ = 0, tabBottom_ = 0;
    bool placing_ = false;
};

} // namespace velto
