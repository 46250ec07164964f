/*
 * Builds the splash window: a frameless 472 x 272 widget filled by a white, raised box panel that
 * holds a stretched banner across the top and a small emblem in the lower right corner, both drawn
 * at their target sizes and converted to RGB565. The constructor then centres the window on its
 * owner or on the screen.
 */
#include "app/Startform.h"

#include "app/AppPictures.h"
#include "controls/ZEQBmps.h"

#include <QFrame>
#include <QGuiApplication>
#include <QScreen>

namespace velto {

TFormStart::TFormStart(QWidget* Owner) : QWidget(Owner, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FormStart"));
    setFixedSize(472, 272);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Box | QFrame::Raised);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    panel->setPalette(pal);
    panel->setGeometry(0, 0, 472, 272);
    Panel1 = panel;
    zImage1 = new TzImage(panel);
    zImage1->setObjectName(QStringLiteral("zImage1"));
    zImage1->setGeometry(4, 4, 464, 215);
    zImage1->SetStretch(true);
    // The banner spans rows 4 to 218, so the emblem at row 220 sits just below it.
    zImage1->zBitMap.SetBitMap(ToRgb565(BannerPicture(464, 215)));
    zImage2 = new TzImage(panel);
    zImage2->setObjectName(QStringLiteral("zImage2"));
    zImage2->setGeometry(420, 220, 43, 43);
    zImage2->SetStretch(true);
    zImage2->zBitMap.SetBitMap(ToRgb565(EmblemPicture(43)));

    // Centred on the main window (on the screen while that is still tiny).
    QRect area = Owner && Owner->width() > 100 ? Owner->frameGeometry()
                                               : QGuiApplication::primaryScreen()->availableGeometry();
    // Moving by the difference of the centres places the middle of the splash on the middle of the
    // area. For example, a frame at (0,0) of 1000 x 800 has centre (499,399), the splash's rect
    // has centre (235,135), so the window moves to (264,264).
    move(area.center() - rect().center());
}

} // namespace velto
