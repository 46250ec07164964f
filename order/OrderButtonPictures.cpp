/*
 * Draws the order window's button pictures as white line drawings and gives them to touch buttons,
 * and sizes captioned buttons to their text. OrderButtonPicture sets a 2-pixel white pen with
 * square caps and mitred joins, then Draw traces the one picture chosen by TOrderButton in
 * coordinates from 2 to 23. SetOrderStripPictures finds buttons by object name and passes each
 * through SetOrderButtonPicture. SetOrderButtonCaption and FitOrderButtonCaptions set a button's
 * least width from its caption and keep the caption centred through later resizes.
 */
#include "order/OrderButtonPictures.h"

#include "controls/LinePicture.h"
#include "controls/ZEQPages.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace velto {

namespace {

void Sheet(QPainter& p, int x, int y, int w, int h)
{
    p.drawRect(x, y, w, h);
}

// Draws count horizontal lines of width w, step pixels apart from y down; e.g. Rows(p, 6, 7, 8, 3,
// 4) draws lines at y 7, 11 and 15, from x 6 to 14.
void Rows(QPainter& p, int x, int y, int w, int count, int step)
{
    for (int i = 0; i < count; ++i)
        p.drawLine(x, y + i * step, x + w, y + i * step);
}

void Arrow(QPainter& p, int x, int top, int bottom, bool up)
{
    p.drawLine(x, top, x, bottom);
    // dir turns the head back along the shaft: for an up arrow the tip is at top, the head's base
    // at top + 4, and its point one pixel past the shaft's end.
    const int tip = up ? top : bottom, dir = up ? 1 : -1;
    QPolygon head;
    head << QPoint(x, tip - dir) << QPoint(x - 4, tip + 4 * dir) << QPoint(x + 4, tip + 4 * dir);
    // The head is filled white; the brush is reset afterwards so that the later Sheet and
    // drawPolygon calls draw outlines only.
    p.setBrush(Qt::white);
    p.drawPolygon(head);
    p.setBrush(Qt::NoBrush);
}

void Draw(QPainter& p, TOrderButton which)
{
    switch (which) {
    case TOrderButton::Optimise:
        // A board cut into parts.
        Sheet(p, 2, 4, 20, 16);
        p.drawLine(12, 4, 12, 20);
        p.drawLine(2, 12, 12, 12);
        p.drawLine(12, 10, 22, 10);
        p.drawLine(17, 10, 17, 20);
        break;
    case TOrderButton::ExtraData:
        p.drawEllipse(3, 3, 18, 18);
        p.drawLine(12, 10, 12, 17);
        p.drawPoint(12, 7);
        break;
    case TOrderButton::Material:
        // Three boards on a stack.
        for (int i = 0; i < 3; ++i) {
            QPolygon b;
            const int y = 15 - i * 5;
            b << QPoint(2, y + 4) << QPoint(8, y) << QPoint(22, y) << QPoint(16, y + 4);
            p.drawPolygon(b);
        }
        break;
    case TOrderButton::Test:
        Sheet(p, 3, 2, 14, 20);
        Rows(p, 6, 7, 8, 3, 4);
        p.drawLine(12, 17, 15, 20);
        p.drawLine(15, 20, 22, 11);
        break;
    case TOrderButton::ErrorList: {
        Sheet(p, 2, 2, 13, 20);
        Rows(p, 5, 7, 7, 3, 4);
        QPolygon t;
        t << QPoint(17, 10) << QPoint(23, 22) << QPoint(11, 22);
        p.drawPolygon(t);
        p.drawLine(17, 14, 17, 18);
        p.drawPoint(17, 20);
        break;
    }
    case TOrderButton::Copy:
        Sheet(p, 3, 2, 12, 15);
        // The front sheet's area is filled with the key colour first, so the back sheet's lines
        // under it do not show and the area stays transparent.
        p.fillRect(9, 8, 12, 15, QColor(OrderButtonKeyColour));
        Sheet(p, 9, 8, 12, 14);
        Rows(p, 12, 12, 6, 3, 3);
        break;
    case TOrderButton::Paste:
        Sheet(p, 4, 4, 16, 18);
        // The white fill covers y 2 to 5 over the board's top edge at y 4, making the clip one
        // solid bar.
        p.fillRect(9, 2, 7, 4, Qt::white);
        Rows(p, 7, 10, 10, 4, 3);
        break;
    case TOrderButton::Delete:
        // A row of the list, crossed out.
        Rows(p, 2, 5, 20, 2, 14);
        Sheet(p, 2, 9, 20, 6);
        p.drawLine(6, 4, 18, 20);
        p.drawLine(18, 4, 6, 20);
        break;
    case TOrderButton::Print:
        Sheet(p, 6, 2, 12, 7);
        Sheet(p, 2, 9, 20, 9);
        // As with Copy, the paper's area is cleared to the key colour so the printer body's lines
        // behind it do not show.
        p.fillRect(6, 14, 13, 8, QColor(OrderButtonKeyColour));
        Sheet(p, 6, 14, 12, 8);
        Rows(p, 8, 17, 8, 2, 3);
        break;
    case TOrderButton::Columns:
        Sheet(p, 2, 3, 20, 18);
        p.drawLine(2, 7, 22, 7);
        p.drawLine(9, 3, 9, 21);
        p.drawLine(15, 3, 15, 21);
        break;
    case TOrderButton::SortUp:
        Arrow(p, 5, 3, 21, true);
        // Bars at y 6, 11, 16 and 21 end at x 13, 16, 19 and 22; SortDown draws the same bars
        // ending at 22, 19, 16 and 13.
        for (int i = 0; i < 4; ++i)
            p.drawLine(11, 6 + i * 5, 13 + i * 3, 6 + i * 5);
        break;
    case TOrderButton::SortDown:
        Arrow(p, 5, 3, 21, false);
        for (int i = 0; i < 4; ++i)
            p.drawLine(11, 6 + i * 5, 22 - i * 3, 6 + i * 5);
        break;
    case TOrderButton::Close:
        p.drawLine(5, 5, 19, 19);
        p.drawLine(19, 5, 5, 19);
        break;
    }
}

} // namespace

QImage OrderButtonPicture(TOrderButton Which, int Size)
{
    return DrawLinePicture(Size, [Which](QPainter& p) {
        QPen pen(Qt::white, 2);
        pen.setCapStyle(Qt::SquareCap);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        Draw(p, Which);
    });
}

void SetOrderButtonPicture(TZEQRPanelBm* Button, TOrderButton Which)
{
    PlaceButtonPicture(Button, 6, [Which](int Size) { return OrderButtonPicture(Which, Size); });
}

void SetOrderStripPictures(QWidget* Window)
{
    // Two close buttons share the Close picture.
    static const std::pair<const char*, TOrderButton> strip[] = {
        {"optibutton", TOrderButton::Optimise},   {"zusdatbutton", TOrderButton::ExtraData},
        {"matbutton", TOrderButton::Material},    {"testbutton", TOrderButton::Test},
        {"errorlistbutton", TOrderButton::ErrorList}, {"copybutton", TOrderButton::Copy},
        {"pastebutton", TOrderButton::Paste},     {"delbutton", TOrderButton::Delete},
        {"printbutton", TOrderButton::Print},     {"Listdef", TOrderButton::Columns},
        {"Sortauf", TOrderButton::SortUp},        {"Sortab", TOrderButton::SortDown},
        {"ZEQRPanelClickBm8", TOrderButton::Close}, {"ZEQRPanelClickBm52", TOrderButton::Close},
    };
    // A name with no matching button below Window is skipped.
    for (const auto& [name, which] : strip)
        if (auto* b = Window->findChild<TZEQRPanelBm*>(QLatin1String(name))) {
            // The picture replaces a stand-in caption.
            b->SetCaption(std::string());
            SetOrderButtonPicture(b, which);
        }
}

namespace {

// Offsets are measured inside the border; e.g. width 100, border 2 and text 40 give left (100 - 4
// - 40) / 2 = 28. The max keeps a caption wider than the button at 0 rather than a negative
// offset.
void CentreCaption(TZEQRPanelBm* Button)
{
    const QFontMetrics fm(Button->font());
    const int border = Button->ClientBorder();
    const int tw = fm.horizontalAdvance(QString::fromStdString(Button->Caption()));
    Button->SetCaptionLeft(std::max(0, (Button->width() - 2 * border - tw) / 2));
    Button->SetCaptionTop(std::max(0, (Button->height() - 2 * border - fm.height()) / 2));
}

} // namespace

void SetOrderButtonCaption(TZEQRPanelBm* Button, const std::string& Caption)
{
    Button->SetCaption(Caption);
    const QFontMetrics fm(Button->font());
    // Text width plus both borders plus 16 pixels of margin; e.g. text 60 and border 2 give 80.
    const int need = fm.horizontalAdvance(QString::fromStdString(Caption)) + 2 * Button->ClientBorder() + 16;
    // In a layout the caption decides the least width; placed by hand the
    // button keeps its width when the caption fits.
    Button->setMinimumWidth(need);
    if (Button->width() < need)
        Button->resize(need, Button->height());
    CentreCaption(Button);
    // A layout may give the button another size later.
    Button->OnResize = [Button](QObject*) { CentreCaption(Button); };
}

void FitOrderButtonCaptions(QWidget* Parent)
{
    // Only direct children are fitted, and buttons with an empty caption, such as those given
    // pictures, are left alone.
    for (TZEQRPanelBm* b : Parent->findChildren<TZEQRPanelBm*>(QString(), Qt::FindDirectChildrenOnly))
        if (!b->Caption().empty())
            SetOrderButtonCaption(b, b->Caption());
}

} // namespace velto
