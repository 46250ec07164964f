/*
 * Draws the program's two pictures in memory with QPainter and returns them as RGB32 images sized
 * by the caller: a banner whose vertical gradient runs between two touch colours, with the program
 * name in bold centred on it, and an emblem of a filled square board split by white lines.
 */
#include "app/AppPictures.h"

#include "common/Version.h"
#include "controls/TouchStyle.h"

#include <QLinearGradient>
#include <QPainter>

namespace velto {

QImage BannerPicture(int Width, int Height)
{
    QImage img(Width, Height, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, Height);
    g.setColorAt(0, ToQColor(TouchFocusColor));
    g.setColorAt(1, ToQColor(TouchButtonColor));
    p.fillRect(img.rect(), g);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    // The text is a quarter of the height, but at least 12 px; a height of 115 gives 28 px.
    f.setPixelSize(std::max(12, Height / 4));
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("VELTO-PLAN"));
    return img;
}

QImage EmblemPicture(int Size)
{
    QImage img(Size, Size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A board cut into parts.
    const QColor board = ToQColor(TouchButtonColor);
    // The margin m is an eighth of Size on each side, so for Size 43, m is 5 and the board is 33
    // wide.
    const int m = Size / 8, w = Size - 2 * m;
    p.fillRect(m, m, w, w, board);
    p.setPen(QPen(Qt::white, std::max(1, Size / 20)));
    p.drawLine(m + w / 2, m, m + w / 2, m + w);
    p.drawLine(m, m + w / 3, m + w / 2, m + w / 3);
    p.drawLine(m + w / 2, m + 2 * w / 3, m + w, m + 2 * w / 3);
    return img;
}

} // namespace velto
