// Button pictures drawn in code: white shapes on a 24 x 24 grid, scaled to
// the picture's size, on a key colour in the bottom left pixel, which the
// touch button leaves out when it draws the picture transparently.
#pragma once

#include <QImage>

#include <functional>

class QPainter;

namespace velto {

class TZEQRPanelBm;

// The colour that stands for "no picture here".
inline constexpr QRgb PictureKeyColour = qRgb(255, 0, 255);
// The units the drawing functions draw in, across and down.
inline constexpr int PictureGrid = 24;

// A Size x Size picture (at least 8) on the key colour; Draw paints on the
// 24-unit grid with the painter set up as the caller left it in Setup.
// Shapes are drawn without smoothing: a blended edge would mix with the key
// colour and show a coloured fringe on the button.
QImage DrawLinePicture(int Size, const std::function<void(QPainter&)>& Draw);

// Gives Button a picture Make(size) centred on it and drawn transparently;
// the picture is the button's inner square less Inset pixels.
void PlaceButtonPicture(TZEQRPanelBm* Button, int Inset, const std::function<QImage(int Size)>& Make);

} // namespace velto
