// Pictures of the order window's touch buttons: simple white line drawings,
// large enough to read on a touch screen, drawn here rather than loaded.
// Each picture lies on a key colour in its bottom left pixel, which the
// touch button leaves out when it draws the picture transparently.
#pragma once

#include "controls/LinePicture.h"

#include <QImage>

class QWidget;

#include <string>

namespace velto {

class TZEQRPanelBm;

enum class TOrderButton {
    Optimise,    // optibutton: a board divided into parts
    ExtraData,   // zusdatbutton: "i" in a circle
    Material,    // matbutton: a stack of boards
    Test,        // testbutton: a list with a tick
    ErrorList,   // errorlistbutton: a list with a warning sign
    Copy,        // copybutton: two sheets
    Paste,       // pastebutton: a clipboard
    Delete,      // delbutton: a row crossed out
    Print,       // printbutton: a printer
    Columns,     // Listdef: columns
    SortUp,      // Sortauf: an arrow up beside growing bars
    SortDown,    // Sortab: an arrow down beside shrinking bars
    Close,       // close button: a cross
};

// The colour that stands for "no picture here".
inline constexpr QRgb OrderButtonKeyColour = PictureKeyColour;

// The picture of a button, Size x Size pixels, on the key colour.
QImage OrderButtonPicture(TOrderButton Which, int Size);

// Gives Button its picture, centred and drawn transparently, sized to the
// button's current size less its border.
void SetOrderButtonPicture(TZEQRPanelBm* Button, TOrderButton Which);

// Gives every button of the order window's button strip and its close
// button their pictures, finding them by name below Window.
void SetOrderStripPictures(QWidget* Window);

// Sets a button's caption and places it in the middle of the button. The
// caption's width with a margin on either side becomes the button's least
// width, and a narrower button grows to it: a cut caption reads as a
// different word.
void SetOrderButtonCaption(TZEQRPanelBm* Button, const std::string& Caption);
// The same for every captioned touch button directly on Parent, whoever
// made it (other subsystems add their buttons to the order window's panels).
void FitOrderButtonCaptions(QWidget* Parent);

} // namespace velto
