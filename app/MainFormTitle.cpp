// The main window's menu bar and title area: the bar buttons laid out by
// their captions, the title area with clock, caption and window buttons,
// dragging and maximising by the title in office mode, the keyboard
// button's size toggle and the client area's background picture.
#include "app/MainForm.h"

#include "app/AppPictures.h"
#include "common/AppState.h"
#include "common/QtText.h"
#include "controls/ZEQPages.h"

#include <QEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <algorithm>

namespace velto {

void TFormMain::LayoutMenuBar()
{
    for (TZEQRPanelClickBm* b : {ui_.MMAuftr, ui_.MMMat, ui_.MMKonfig, ui_.MMFenst}) {
        const int w = b->fontMetrics().horizontalAdvance(Q(b->Caption())) + b->CaptionLeft() + 20;
        b->resize(w, MainBarHeight);
    }
    int x = ui_.MMAuftr->width();
    ui_.MMAuftr->move(0, 0);
    ui_.AuftrMenu->move(0, ui_.AuftrMenu->y());
    ui_.MMMat->move(x, 0);
    ui_.MatMenu->move(x, ui_.MatMenu->y());
    x += ui_.MMMat->width();
    ui_.MMKonfig->move(x, 0);
    ui_.KonfigMenu->move(x, ui_.KonfigMenu->y());
    x += ui_.MMKonfig->width();
    ui_.MMFenst->move(x, 0);
    ui_.FenstMenu->move(x, ui_.FenstMenu->y());
    x += ui_.MMFenst->width();
    ui_.MDIMenu->move(x, ui_.MDIMenu->y());
    ui_.MMKeyboard->setGeometry(x, 0, 49, MainBarHeight);
    PlaceTitleArea();
}

void TFormMain::PlaceTitleArea()
{
    const int left =
        ui_.MMKeyboard->x() + (ui_.MMKeyboard->isVisibleTo(ui_.ZEQRPanelClickBm1) ? ui_.MMKeyboard->width() : 0);
    const int w = std::max(0, ui_.ZEQRPanelClickBm1->width() - left);
    ui_.ZEQRPanelClick1->setGeometry(left, 0, w, MainBarHeight);
    const int bw = 39;
    int right = w - 2;
    for (TZEQRPanelClickBm* b : {ui_.ZEQRPanelClickBm2, ui_.MaxButton, ui_.MinButton}) {
        if (!b->isVisibleTo(ui_.ZEQRPanelClick1))
            continue;
        right -= bw;
        b->setGeometry(right, 1, bw, MainBarHeight - 2);
    }
    if (ui_.Label4->isVisibleTo(ui_.ZEQRPanelClick1)) {
        right -= 30;
        ui_.Label4->setGeometry(right, 0, 26, MainBarHeight);
    }
    ui_.Label3->setGeometry(10, 0, 90, MainBarHeight);
    ui_.InfLbl->setGeometry(104, 0, std::max(0, right - 108), MainBarHeight);
}

// The client area's picture, centred below the menu bar.
void TFormMain::UpdateBackground()
{
    const QSize size = ui_.MDIClient->viewport()->size();
    if (size.isEmpty())
        return;
    QPixmap back(size);
    back.fill(ToQColor(TouchFocusColor));
    QPainter p(&back);
    const QImage picture = BannerPicture(464, 215);
    p.setOpacity(0.6);
    p.drawImage((size.width() - picture.width()) / 2, (size.height() - picture.height()) / 2, picture);
    p.end();
    ui_.MDIClient->setBackground(QBrush(back));
}

void TFormMain::l1Click()
{
    const QSize client = ui_.Client->size();
    const QSize frame = size() - client;
    if (client == QSize(800, 600)) {
        const QSize work = screen() ? screen()->availableGeometry().size() : QSize(800, 600);
        resize(work + frame);
    } else {
        resize(QSize(800, 600) + frame);
    }
    update();
}

void TFormMain::ConnectTitleDrag(TZEQRPanel* Area)
{
    Area->OnMouseDown = [this](QObject*, Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
        if (b == Qt::LeftButton)
            TitleMouseDown(x, y);
    };
    Area->OnMouseMove = [this](QObject*, Qt::KeyboardModifiers, int x, int y) { TitleMouseMove(x, y); };
    Area->OnMouseUp = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { Dragging = false; };
    Area->OnMouseLeave = [this](QObject*) { Dragging = false; };
}

void TFormMain::TitleMouseDown(int X, int Y)
{
    if (!OfficeMode)
        return;
    Dragging = true;
    DragStartX = X;
    DragStartY = Y;
}

void TFormMain::TitleMouseMove(int X, int Y)
{
    if (!OfficeMode || !Dragging)
        return;
    move(x() + X - DragStartX, y() + Y - DragStartY);
}

void TFormMain::TitleDblClick()
{
    if (!OfficeMode)
        return;
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void TFormMain::MinButtonClick()
{
    showMinimized();
}

void TFormMain::MaxButtonClick()
{
    isMaximized() ? showNormal() : showMaximized();
}

void TFormMain::Label3Click()
{
    close();
}

// The client area lays out the bar and the MDI area; a click on it closes
// the panels.
std::optional<bool> TFormMain::ClientEvent(QObject* o, QEvent* e)
{
    if (o != ui_.Client)
        return std::nullopt;
    if (e->type() == QEvent::Resize) {
        const QSize s = ui_.Client->size();
        ui_.ZEQRPanelClickBm1->setGeometry(0, 0, s.width(), MainBarHeight);
        PlaceTitleArea();
        ui_.MDIClient->setGeometry(0, MainBarHeight, s.width(), std::max(0, s.height() - MainBarHeight));
        UpdateBackground();
    } else if (e->type() == QEvent::MouseButtonPress) {
        MenuExit();
    }
    return false;
}

// The bar, the title area, the clock and the caption label drag and
// maximise the window (the bar and the title area report presses and moves
// through their own handlers).
std::optional<bool> TFormMain::TitleEvent(QObject* o, QEvent* e)
{
    if ((o == ui_.ZEQRPanelClickBm1 || o == ui_.ZEQRPanelClick1) && e->type() == QEvent::MouseButtonDblClick) {
        TitleDblClick();
        return false;
    }
    if (o != ui_.Label3 && o != ui_.InfLbl)
        return std::nullopt;
    // Only mouse events are taken as such.
    auto mouse = [e] { return static_cast<QMouseEvent*>(e); };
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        if (mouse()->button() == Qt::LeftButton)
            TitleMouseDown(mouse()->position().toPoint().x(), mouse()->position().toPoint().y());
        return false;
    case QEvent::MouseMove:
        TitleMouseMove(mouse()->position().toPoint().x(), mouse()->position().toPoint().y());
        return false;
    case QEvent::MouseButtonRelease:
    case QEvent::Leave: Dragging = false; return false;
    case QEvent::MouseButtonDblClick: TitleDblClick(); return false;
    default: return false;
    }
}

} // namespace velto
