// The pictures of the main window, the splash and the information window,
// drawn by the program itself: a banner with the program name and a small
// emblem.
#pragma once

#include <QImage>

namespace velto {

QImage BannerPicture(int Width, int Height);
QImage EmblemPicture(int Size);

} // namespace velto
