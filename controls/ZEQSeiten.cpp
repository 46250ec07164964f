/*
 * Implements a tab control whose pages are child widgets, with a rounded, bevelled frame and tabs
 * built from tinted corner pictures. A page places itself in the pages_ list when its parent is
 * the control, and it removes itself when it is destroyed. Before the first paint, SetPageIndex
 * may pad that list with null slots that later pages fill. SelectPage asks the OnChanging handlers
 * and can be vetoed; it then calls SetActivePage, which moves the focus, shows the new page, hides
 * the old one and fires the events. Tab positions are worked out during paint and then used for
 * mouse hit tests.
 */
#include "controls/ZEQSeiten.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

// Bevel profiles from the outer edge inward, taken from the r3D template:
// light like its top and left edges, dark like its right edge.
const std::uint16_t LightProfile[7] = {0xB5B6, 0xBDF7, 0xC618, 0xBDF7, 0xB5B6, 0xAD75, 0xAD75};
const std::uint16_t DarkProfile[7] = {0x3186, 0x6B4D, 0x8430, 0x9CD3, 0xA534, 0xAD75, 0xAD75};

// Each cell is measured from its centre to the ring centre at 14, 14. Cell (14, 0) has d of about
// 13.51 and k of 6, and lies in the lower left nearer the side, so it takes DarkProfile[6]. The
// corner cell (0, 0) has d of about 19.09, which is past the bevel.
std::vector<std::uint16_t> MakeJointTemplate()
{
    // A bevelled ring: transparent white inside radius 7, the bevel between
    // radius 7 and 14 (outer edge of the bevel on the inside of the ring),
    // the reference grey outside. In the lower-left quarter the part nearer
    // the vertical tab side takes the dark profile of a right-hand edge.
    std::vector<std::uint16_t> t(28 * 28);
    for (int r = 0; r < 28; ++r)
        for (int c = 0; c < 28; ++c) {
            const double dx = c + 0.5 - 14.0;
            const double dy = r + 0.5 - 14.0;
            const double d = std::sqrt(dx * dx + dy * dy);
            const int k = static_cast<int>(std::floor(d - 7.0));
            std::uint16_t w;
            if (k < 0)
                w = 0xFFFF;
            else if (k > 6)
                w = ReferenceGrey;
            else
                w = (dx < 0 && dy > 0 && -dx > dy) ? DarkProfile[k] : LightProfile[k];
            t[static_cast<std::size_t>(r * 28 + c)] = w;
        }
    return t;
}

void Stretch(QPainter& p, const QImage& src, QRect from, QRect to)
{
    // Skips empty targets, for example an edge when the control is narrower than its two 7-pixel
    // corners.
    if (to.width() > 0 && to.height() > 0)
        p.drawImage(to, src, from);
}

} // namespace

const std::vector<std::uint16_t>& TZEQSeiteControl::JointTemplate()
{
    // Built once on first use and shared by all controls.
    static const std::vector<std::uint16_t> t = MakeJointTemplate();
    return t;
}

// --------------------------------------------------------- TZEQSeiteControl

// Neither the control nor its pages are marked as painting every pixel
// (see TZEQRPanel); a page that is not the active one paints nothing.
TZEQSeiteControl::TZEQSeiteControl(QWidget* parent) : QWidget(parent)
{
    // The tab strip takes key input only when focus is set on it explicitly, as SelectPage and
    // SetActivePage do.
    setFocusPolicy(Qt::NoFocus);
    resize(200, 200);
    ComputeTabHeight();
    Retint();
}

TZEQSeiteControl::~TZEQSeiteControl()
{
    // Detaching the pages keeps their destructors from calling RemovePage on this control.
    for (TZEQSeite* p : pages_)
        if (p)
            p->control_ = nullptr;
    pages_.clear();
    active_ = nullptr;
}

void TZEQSeiteControl::ComputeTabHeight()
{
    // The strip is the font height plus 16, so a 16-pixel font gives tabs 32 high.
    th_ = QFontMetrics(font()).height() + 16;
}

void TZEQSeiteControl::Retint()
{
    const QImage corner = TintedCorner(r3D, color_);
    const QImage joint = TintTemplate(JointTemplate().data(), 28, 28, color_);
    // The transparent colour is the top-left pixel of the top-left corner.
    const auto key = reinterpret_cast<const std::uint16_t*>(corner.constScanLine(0))[0];
    // q runs over the quarters: 0 is top left, 1 top right, 2 bottom left and 3 bottom right. The
    // 14-pixel corner gives four 7 x 7 quarters and the 28-pixel ring gives four 14 x 14 quarters.
    for (int q = 0; q < 4; ++q) {
        const int qx = q % 2, qy = q / 2;
        small_[q] = KeyedImage(corner.copy(qx * 7, qy * 7, 7, 7), key);
        joint_[q] = KeyedImage(joint.copy(qx * 14, qy * 14, 14, 14), key);
    }
}

int TZEQSeiteControl::IndexOf(const TZEQSeite* page) const
{
    for (int i = 0; i < PageCount(); ++i)
        if (pages_[static_cast<std::size_t>(i)] == page)
            return i;
    return -1;
}

void TZEQSeiteControl::RepaintIfPainted()
{
    // While a switch runs, repaints are held back, and SetActivePage repaints once at its end.
    if (painted_ && !switching_)
        repaint();
}

void TZEQSeiteControl::SetColor(TColor value)
{
    if (value == color_)
        return;
    color_ = value;
    Retint();
    update();
    for (TZEQSeite* p : pages_)
        if (p)
            p->update();
}

void TZEQSeiteControl::SetEnabledPages(bool value)
{
    enabledPages_ = value;
    // This also gates SelectPage, so disabled pages cannot be picked by click or arrow key.
    for (TZEQSeite* p : pages_)
        if (p)
            p->setEnabled(value);
}

void TZEQSeiteControl::SetClientOffLeft(int v) { if (v != offL_) { offL_ = v; LayoutPages(); } }
void TZEQSeiteControl::SetClientOffTop(int v) { if (v != offT_) { offT_ = v; LayoutPages(); } }
void TZEQSeiteControl::SetClientOffRight(int v) { if (v != offR_) { offR_ = v; LayoutPages(); } }
void TZEQSeiteControl::SetClientOffBottom(int v) { if (v != offB_) { offB_ = v; LayoutPages(); } }

QRect TZEQSeiteControl::PageBounds(const TZEQSeite* page) const
{
    // Pages start below the tab strip. A full-size page ignores the client offsets and starts one
    // pixel lower.
    int l = 0, t = th_, r = width(), b = height();
    if (page->FullSize()) {
        t += 1;
    } else {
        t += offT_;
        l += offL_;
        r -= offR_;
        b -= offB_;
    }
    // The right edge stays at least 5 past the left, and the bottom is never above the top. With a
    // width of 200, offL 10 and offR 195, r becomes 15.
    r = std::max(r, l + 5);
    return LtrbRect(l, t, r, std::max(b, t));
}

void TZEQSeiteControl::LayoutPage(TZEQSeite* page)
{
    if (page)
        page->setGeometry(PageBounds(page));
}

void TZEQSeiteControl::LayoutPages()
{
    for (TZEQSeite* p : pages_)
        LayoutPage(p);
}

void TZEQSeiteControl::PlacePage(TZEQSeite* page)
{
    page->control_ = this;
    // A null slot reserved by SetPageIndex is filled first; only without one is the page appended.
    auto empty = std::find(pages_.begin(), pages_.end(), nullptr);
    if (empty != pages_.end())
        *empty = page;
    else
        pages_.push_back(page);
    // Once the control has painted, a newly placed page becomes the active one.
    if (painted_)
        SetActivePage(page);
    LayoutPage(page);
}

void TZEQSeiteControl::RemovePage(TZEQSeite* page)
{
    // The successor is chosen before the page leaves the list. If it is the only visible page,
    // FindNextPage returns the page itself, and no page becomes active.
    TZEQSeite* next = FindNextPage(page, true);
    if (next == page)
        next = nullptr;
    page->control_ = nullptr;
    const int i = IndexOf(page);
    if (i >= 0)
        pages_.erase(pages_.begin() + i);
    // The page is going away: it gets no events of the switch.
    if (active_ == page)
        active_ = nullptr;
    SetActivePage(next);
}

void TZEQSeiteControl::MovePage(TZEQSeite* page, int index)
{
    const int cur = IndexOf(page);
    if (cur < 0)
        return;
    pages_.erase(pages_.begin() + cur);
    // The clamp runs after the erase, so an index equal to the new count appends the page.
    index = std::clamp(index, 0, PageCount());
    pages_.insert(pages_.begin() + index, page);
}

TZEQSeite* TZEQSeiteControl::FindNextPage(const TZEQSeite* From, bool GoForward) const
{
    const int n = PageCount();
    if (n == 0)
        return nullptr;
    int start = IndexOf(From);
    // An unknown From starts forward search at index 0 and backward search at n - 1.
    if (start < 0)
        start = GoForward ? n - 1 : 0;
    int i = start;
    // Every slot is tried once, ending with start itself. Null slots and hidden pages are skipped:
    // with three pages and From at 1 going forward, the order is 2, 0, 1.
    do {
        if (GoForward) {
            if (++i == n)
                i = 0;
        } else {
            if (i == 0)
                i = n;
            --i;
        }
        TZEQSeite* p = pages_[static_cast<std::size_t>(i)];
        if (p && p->PageVisible())
            return p;
    } while (i != start);
    return nullptr;
}

void TZEQSeiteControl::SetActivePage(TZEQSeite* P)
{
    TZEQSeite* A = active_;
    if (P == A)
        return;
    const bool wasPainted = painted_;
    switching_ = true;
    QWidget* fw = QApplication::focusWidget();
    // Focus inside the old page is first pulled up to the page itself, so that it can be handed on
    // as a whole.
    if (A && fw && A->isAncestorOf(fw))
        A->setFocus(Qt::OtherFocusReason);
    if (P) {
        LayoutPage(P);
        P->raise();
        P->show();
        // The focus goes to the new page when that page accepts focus, and otherwise to the
        // control.
        if (A && QApplication::focusWidget() == A) {
            if (P->focusPolicy() != Qt::NoFocus)
                P->setFocus(Qt::OtherFocusReason);
            else
                setFocus(Qt::OtherFocusReason);
        }
    }
    if (A) {
        A->hide();
        // The old page is told it is deactivated only after it has been hidden.
        if (A->OnActivate)
            A->OnActivate(A, false);
    }
    active_ = P;
    // A page that got the focus passes it on to the first widget in its focus chain, when that
    // widget is inside the page.
    if (P && QApplication::focusWidget() == P) {
        QWidget* first = P->nextInFocusChain();
        if (first && P->isAncestorOf(first))
            first->setFocus(Qt::TabFocusReason);
    }
    // The change events fire only when a page becomes active, not when the active page is cleared.
    if (P) {
        if (OnChange)
            OnChange(this);
        if (P->OnChange)
            P->OnChange(P);
        if (P->OnActivate)
            P->OnActivate(P, true);
    }
    switching_ = false;
    if (wasPainted)
        repaint();
}

void TZEQSeiteControl::SelectPage(TZEQSeite* P)
{
    if (!P || pages_.empty() || !enabledPages_)
        return;
    TZEQSeite* A = active_;
    // A single allow flag runs through all three OnChanging handlers: control, then old page, then
    // new page. Any one of them can veto the switch.
    bool allow = true;
    if (OnChanging)
        OnChanging(this, allow);
    if (!allow)
        return;
    if (A && A->OnChanging) {
        A->OnChanging(A, allow);
        if (!allow)
            return;
    }
    if (P->OnChanging)
        P->OnChanging(P, allow);
    if (!allow)
        return;
    if (P != A) {
        if (!FocusDisable && hasFocus() && A && A->OnFocusLost)
            A->OnFocusLost(A);
        SetActivePage(P);
        if (FocusDblClickDisable && !hasFocus())
            setFocus(Qt::MouseFocusReason);
        if (!FocusDisable && hasFocus() && P->OnFocusSet)
            P->OnFocusSet(P);
    } else if (!FocusDisable && !hasFocus()) {
        setFocus(Qt::MouseFocusReason);
    }
}

void TZEQSeiteControl::UpdateRegion()
{
    if (RgnOwner) {
        // With RgnOwner, the shape comes only from OnRgn. It is applied only when the handler does
        // not draw itself and returns a non-empty region.
        if (OnRgn) {
            QRegion rgn;
            bool ownerDraw = false;
            OnRgn(this, rgn, ownerDraw);
            if (!ownerDraw && !rgn.isEmpty())
                setMask(rgn);
        }
        return;
    }
    const QRegion rgn = RoundedRegion(width(), height());
    auto* page = qobject_cast<TZEQSeite*>(parentWidget());
    if (!page) {
        setMask(rgn);
    } else if (page->FullSize() && GetAlign(this) == alClient) {
        // A control filling a full-size page gives its rounded shape to it.
        clearMask();
        page->setMask(rgn.translated(pos()));
        // The flag records that the page's mask came from this control, so that the mask can be
        // cleared once the control stops filling the page.
        page->nestedRegion_ = true;
    } else {
        if (page->nestedRegion_) {
            page->clearMask();
            page->nestedRegion_ = false;
        }
        setMask(rgn);
    }
}

void TZEQSeiteControl::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // regionSize_ keeps the mask from being rebuilt unless the size changed. Paint checks it too,
    // so the mask matches the size being painted.
    if (regionSize_ != size()) {
        regionSize_ = size();
        UpdateRegion();
    }
    LayoutPages();
    if (OnResize)
        OnResize(this);
}

void TZEQSeiteControl::paintEvent(QPaintEvent*)
{
    const int W = width(), H = height(), TH = th_;
    if (regionSize_ != size()) {
        regionSize_ = size();
        UpdateRegion();
    }
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.fillRect(rect(), ToQColor(color_));
    const QImage& tl = small_[0];
    const QImage& tr = small_[1];
    const QImage& bl = small_[2];
    const QImage& br = small_[3];
    // Frame.
    p.drawImage(0, 0, tl);
    p.drawImage(W - 7, 0, tr);
    p.drawImage(W - 7, H - 7, br);
    p.drawImage(0, H - 7, bl);
    // Edges are stretched from one pixel line of a corner quarter: column 6 of a top or bottom
    // corner runs across, and row 6 of a left or right corner runs down. With W 200, the top edge
    // covers x 7 to 193.
    Stretch(p, tl, QRect(6, 0, 1, 7), LtrbRect(7, 0, W - 7, 7));
    Stretch(p, bl, QRect(6, 0, 1, 7), LtrbRect(7, H - 7, W - 7, H));
    Stretch(p, tl, QRect(0, 6, 7, 1), LtrbRect(0, 7, 7, H - 7));
    Stretch(p, tr, QRect(0, 6, 7, 1), LtrbRect(W - 7, 7, W, H - 7));
    painted_ = true;
    if (pages_.empty())
        return;

    // Tab layout and inactive tabs.
    const QFontMetrics fm(font());
    p.setFont(font());
    // Tabs are laid out left to right from x 2, each max(text + 16, TabMinWidth) wide. A 40-pixel
    // caption gives a tab from 2 to 58, and the next one starts at 58.
    int x = 2;
    for (TZEQSeite* pg : pages_) {
        if (!pg)
            continue;
        pg->tabShown_ = pg->PageVisible();
        if (!pg->tabShown_)
            continue;
        const int cw = fm.horizontalAdvance(QString::fromStdString(pg->caption_)) + 16;
        pg->tabCw_ = cw;
        pg->tabLeft_ = x;
        pg->tabRight_ = x + std::max(cw, pg->TabMinWidth);
        // The active tab starts at 2 and stands 4 pixels higher than the others.
        pg->tabTop_ = pg == active_ ? 2 : 6;
        pg->tabBottom_ = TH;
        if (pg != active_) {
            const int l = pg->tabLeft_, r = pg->tabRight_;
            p.drawImage(l, 6, tl);
            p.drawImage(r - 7, 6, tr);
            Stretch(p, tl, QRect(6, 0, 1, 7), LtrbRect(l + 7, 6, r - 7, 13));
            Stretch(p, tl, QRect(0, 6, 7, 1), LtrbRect(l, 13, l + 7, TH));
            Stretch(p, tr, QRect(0, 6, 7, 1), LtrbRect(r - 7, 13, r, TH));
        }
        x = pg->tabRight_;
    }
    // Active tab.
    if (active_ && active_->tabShown_) {
        const int l = active_->tabLeft_, r = active_->tabRight_;
        // The active tab is drawn 2 pixels wider on each side than its stored bounds.
        p.drawImage(l - 2, 2, tl);
        p.drawImage(r - 5, 2, tr);
        Stretch(p, tl, QRect(6, 0, 1, 7), LtrbRect(l + 5, 2, r - 5, 9));
        Stretch(p, tl, QRect(0, 6, 7, 1), LtrbRect(l - 2, 9, l + 5, TH - 7));
        Stretch(p, tr, QRect(0, 6, 7, 1), LtrbRect(r - 5, 9, r + 2, TH - 7));
        // The left joint and the frame line left of the tab are drawn only when the active page is
        // not first in the list.
        if (IndexOf(active_) != 0) {
            p.drawImage(l - 9, TH - 7, joint_[3]);
            p.drawImage(0, TH, tl);
            Stretch(p, tl, QRect(6, 0, 1, 7), LtrbRect(7, TH, l - 9, TH + 7));
        }
        // Joint quarter 2 curves from the active tab's right side into the top edge of the page
        // area.
        p.drawImage(r - 5, TH - 7, joint_[2]);
        Stretch(p, tl, QRect(6, 0, 1, 7), LtrbRect(r + 9, TH, W - 5, TH + 7));
    }
    // Tab contents.
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(ToQColor(color_));
    for (TZEQSeite* pg : pages_) {
        if (!pg || !pg->tabShown_)
            continue;
        const int l = pg->tabLeft_, r = pg->tabRight_, t = pg->tabTop_;
        // A tab with a picture shows only the picture, centred across the tab, and no caption.
        if (!pg->bitmap_.isNull() && pg->bitmap_.width() >= 1 && pg->bitmap_.height() >= 1) {
            p.drawImage(l + (r - l - pg->bitmap_.width()) / 2, t + 6, pg->bitmap_);
            continue;
        }
        // Eight pixels, half the tab padding, go before the text. When TabMinWidth is set, the
        // text width is centred in the tab.
        const int tx = pg->TabMinWidth > 0 ? l + (r - l - pg->tabCw_) / 2 : l;
        p.setPen(ToQColor(pg == active_ ? FontColor : FontColNoSel));
        p.drawText(QRect(tx + 8, t + 6, 10000, fm.height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   QString::fromStdString(pg->caption_));
    }
    p.setBackgroundMode(Qt::TransparentMode);
    // Focus frame.
    if (hasFocus() && !FocusRectDisable && active_ && active_->tabShown_) {
        const int l = active_->tabLeft_, r = active_->tabRight_, t = active_->tabTop_, b = active_->tabBottom_;
        p.setPen(QPen(ToQColor(clNavy), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        const QPoint pts[] = {{l + 4, t + 4}, {r - 5, t + 4}, {r - 5, b - 6}, {l + 4, b - 6}};
        p.drawPolygon(pts, 4);
    }
}

void TZEQSeiteControl::keyPressEvent(QKeyEvent* e)
{
    int key = e->key();
    if (OnKeyDown)
        OnKeyDown(this, key, e->modifiers());
    if (active_ && active_->OnKeyDown)
        active_->OnKeyDown(active_, key, e->modifiers());
    if (key == Qt::Key_Left)
        SelectPage(FindNextPage(active_, false));
    else if (key == Qt::Key_Right)
        SelectPage(FindNextPage(active_, true));
    char32_t ch = KeyChar(e);
    if (ch) {
        if (OnKeyPress)
            OnKeyPress(this, ch);
        if (ch && active_ && active_->OnKeyPress)
            active_->OnKeyPress(active_, ch);
    }
}

void TZEQSeiteControl::keyReleaseEvent(QKeyEvent* e)
{
    int key = e->key();
    if (OnKeyUp)
        OnKeyUp(this, key, e->modifiers());
    if (active_ && active_->OnKeyUp)
        active_->OnKeyUp(active_, key, e->modifiers());
}

void TZEQSeiteControl::mousePressEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    if (OnMouseDown)
        OnMouseDown(this, e->button(), e->modifiers(), pt.x(), pt.y());
    // Only left presses within the tab strip pick a tab. The hit test uses the bounds from the
    // last paint.
    if (e->button() != Qt::LeftButton || pt.y() > th_)
        return;
    for (TZEQSeite* pg : pages_)
        if (pg && pg->PageVisible() && pg->tabShown_ && pg->tabLeft_ <= pt.x() && pt.x() < pg->tabRight_) {
            SelectPage(pg);
            return;
        }
}

void TZEQSeiteControl::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    if (OnMouseUp)
        OnMouseUp(this, e->button(), e->modifiers(), pt.x(), pt.y());
    if (e->button() == Qt::LeftButton && rect().contains(pt) && OnClick)
        OnClick(this);
}

void TZEQSeiteControl::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    if (OnMouseMove)
        OnMouseMove(this, e->modifiers(), pt.x(), pt.y());
}

void TZEQSeiteControl::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (OnDblClick)
        OnDblClick(this);
    // Qt sends a double-click in place of the second press, so it is passed on as a press, and the
    // second click still selects a tab.
    mousePressEvent(e);
}

void TZEQSeiteControl::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    update();
    if (OnEnter)
        OnEnter(this);
    if (OnFocusSet)
        OnFocusSet(this);
    if (active_ && active_->OnFocusSet)
        active_->OnFocusSet(active_);
}

void TZEQSeiteControl::focusOutEvent(QFocusEvent* e)
{
    update();
    QWidget::focusOutEvent(e);
    if (OnExit)
        OnExit(this);
    if (OnFocusLost)
        OnFocusLost(this);
    if (active_ && active_->OnFocusLost)
        active_->OnFocusLost(active_);
}

void TZEQSeiteControl::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        // The strip height depends on the font, so every page is laid out again.
        ComputeTabHeight();
        LayoutPages();
        if (painted_)
            update();
    }
}

// ---------------------------------------------------------------- TZEQSeite

TZEQSeite::TZEQSeite(QWidget* parent) : QWidget(parent)
{
    // A page starts hidden and is shown only when SetActivePage makes it active.
    hide();
    TryPlace();
}

TZEQSeite::~TZEQSeite()
{
    if (control_)
        control_->RemovePage(this);
}

void TZEQSeite::TryPlace()
{
    // placing_ blocks re-entry while the page is being placed.
    if (control_ || placing_)
        return;
    auto* c = qobject_cast<TZEQSeiteControl*>(parentWidget());
    // Only a parent of exactly this class is accepted. The meta-object check rejects subclasses.
    if (!c || c->metaObject() != &TZEQSeiteControl::staticMetaObject)
        return;
    placing_ = true;
    c->PlacePage(this);
    // An index set before the page had a control is applied now.
    if (storedIndex_ >= 0)
        SetPageIndex(storedIndex_);
    placing_ = false;
}

bool TZEQSeite::event(QEvent* e)
{
    if (e->type() == QEvent::ParentChange)
        TryPlace();
    return QWidget::event(e);
}

void TZEQSeite::SetCaption(const std::string& v)
{
    if (v == caption_)
        return;
    caption_ = v;
    if (control_)
        control_->RepaintIfPainted();
}

TColor TZEQSeite::Color() const
{
    // A page uses the control's colour until a colour of its own is set.
    if (colorSet_)
        return color_;
    return control_ ? control_->Color() : color_;
}

void TZEQSeite::SetColor(TColor value)
{
    color_ = value;
    colorSet_ = true;
    update();
}

int TZEQSeite::PageIndex() const
{
    return control_ ? control_->IndexOf(this) : -1;
}

void TZEQSeite::SetPageIndex(int value)
{
    if (!control_) {
        storedIndex_ = value;
        return;
    }
    // Before painting, missing slots are padded with nulls. With a count of 1 and a value of 3,
    // the list grows to 4, this page moves to index 3, and slots 0 to 2 wait for later pages.
    if (!painted_)
        while (control_->PageCount() <= value)
            control_->pages_.push_back(nullptr);
    // Once painted, an index outside the list is the caller's error; it is
    // taken to the nearest valid place instead of failing.
    control_->MovePage(this, std::clamp(value, 0, control_->PageCount() - 1));
    if (painted_)
        control_->RepaintIfPainted();
}

void TZEQSeite::SetPageVisible(bool value)
{
    if (value == pageVisible_)
        return;
    pageVisible_ = value;
    // Only showing a tab triggers a repaint.
    if (value && control_)
        control_->RepaintIfPainted();
}

void TZEQSeite::SetFullSize(bool value)
{
    if (value == fullSize_)
        return;
    fullSize_ = value;
    if (control_ && control_->ActivePage() == this) {
        control_->LayoutPage(this);
        control_->RepaintIfPainted();
    }
}

void TZEQSeite::paintEvent(QPaintEvent*)
{
    // A page that is not active hides itself and paints nothing.
    if (control_ && control_->ActivePage() != this) {
        hide();
        return;
    }
    // OnRgn is asked once for each new size of the active page. A non-empty region becomes the
    // mask and ends this paint without a fill.
    if (control_ && control_->ActivePage() == this && OnRgn && rgnRequestSize_ != size()) {
        rgnRequestSize_ = size();
        QRegion rgn;
        bool ownerDraw = false;
        OnRgn(this, rgn, ownerDraw);
        if (!rgn.isEmpty()) {
            setMask(rgn);
            return;
        }
    }
    QPainter p(this);
    p.fillRect(rect(), ToQColor(Color()));
    painted_ = true;
}

void TZEQSeite::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    AlignControls(this, contentsRect());
    if (OnResize)
        OnResize(this);
    // When something else resized or moved the active page, it is put back at the bounds the
    // control gives it.
    if (control_ && control_->ActivePage() == this && geometry() != control_->PageBounds(this))
        control_->LayoutPage(this);
}

void TZEQSeite::moveEvent(QMoveEvent* e)
{
    QWidget::moveEvent(e);
    if (control_ && control_->ActivePage() == this && geometry() != control_->PageBounds(this))
        control_->LayoutPage(this);
}

} // namespace velto
