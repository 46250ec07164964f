// Small pieces the order window and its pages and panels share: the touch
// buttons they are built from and the window colour.
#pragma once

#include "common/Language.h"
#include "common/QtText.h"
#include "controls/TouchStyle.h"
#include "controls/ZEQPages.h"

#include <QFont>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <string>

namespace velto {

// The background of the order window and its pages.
constexpr TColor OrderFormColor = TouchFocusColor;
// The face of the touch buttons on the window.
constexpr TColor OrderButtonColor = TouchButtonColor;

// A touch button of the order window: white bold caption on the button
// colour, taking the focus when pressed.
inline TZEQRPanelClickBm* MakeOrderButton(QWidget* Parent, const char* Name, QRect Geo, bool Shown = true)
{
    auto* b = new TZEQRPanelClickBm(Parent);
    b->setObjectName(QLatin1String(Name));
    b->setGeometry(Geo);
    b->SetColor(OrderButtonColor);
    b->FontColor = clWhite;
    QFont f(Q(StdFont));
    f.setBold(true);
    b->setFont(f);
    ApplyTouchButtonConvention(b, true);
    b->setVisible(Shown);
    return b;
}

inline void BindClick(TZEQRPanelClickBm* b, std::function<void()> f)
{
    b->OnClick = [f = std::move(f)](QObject*) { f(); };
}

// Shows a panel in the middle of its parent, above the pages. With Top the
// panel stays below that line (the page control's tab row) when it fits.
inline void ShowCentred(QWidget* Panel, int Top = 0)
{
    // A panel taller than the room keeps its top (and its title) in view.
    if (QWidget* p = Panel->parentWidget())
        Panel->move((p->width() - Panel->width()) / 2,
                    std::max(Top, Top + (p->height() - Top - Panel->height()) / 2));
    Panel->show();
    Panel->raise();
}

} // namespace velto
