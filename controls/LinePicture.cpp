/*
 * Renders button pictures drawn in code: DrawLinePicture scales the 24-unit grid onto a
 * key-coloured square, and PlaceButtonPicture sizes such a picture to a touch button and centres
 * it.
 */
#include "controls/LinePicture.h"

#include "controls/ZEQPages.h"

#include <QPainter>

#include <algorithm>

namespace velto {

QImage DrawLinePicture(int Size, const std::function<void(QPainter&)>& Draw)
{
    QImage img(std::max(Size, 8), std::max(Size, 8), QImage::Format_RGB32);
    img.fill(PictureKeyColour);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    const qreal s = static_cast<qreal>(img.width()) / PictureGrid;
    p.scale(s, s);
    Draw(p);
    p.end();
    // The bottom left pixel carries the key, whatever the picture.
    img.setPixel(0, img.height() - 1, PictureKeyColour);
    return img;
}

void PlaceButtonPicture(TZEQRPanelBm* Button, int Inset, const std::function<QImage(int Size)>& Make)
{
    const int inner = std::min(Button->width(), Button->height()) - 2 * Button->ClientBorder();
    const int size = std::max(8, inner - Inset);
    // Example: a 60 x 50 button with a client border of 3 and Inset 10 gives inner 44, size 34 and
    // room 40, so the picture goes to (10, 5).
    const int room = 2 * Button->ClientBorder() + size;
    Button->ShowPicture(Make(size), {(Button->width() - room) / 2, (Button->height() - room) / 2});
    Button->update();
}

} // namespace velto
