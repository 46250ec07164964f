// How what a cutting plan holds is shown, on the screen and on paper
// alike: the label and size text of each cut element, and the colours of
// the element kinds.
#pragma once

#include "common/Records.h"

#include <string>

namespace velto {

// The colours plans are drawn and printed with, one per element kind
// ([Auftrag] blockfarbe, fullteilfarbe, elementfarbe, restfarbe of
// Konfig.txt), as Windows colour numbers 0x00BBGGRR.
struct TBoardColours {
    int Block = 12639424, Fullteil = 12632256, Element = 15780518, Rest = 8421376;
};

// Texts of an element: its kind letter and id ("E12"), and its size
// ("600.0x400.0", in display units).
std::string PieceLabel(const TVTeil& Piece);
std::string PieceSizeText(const TVTeil& Piece);

} // namespace velto
