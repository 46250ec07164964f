/*
 * Builds a cut piece's display texts: kind letter plus id, and length by width in display units.
 */
#include "order/run/PlanLabels.h"

#include "common/Units.h"

namespace velto {

std::string PieceLabel(const TVTeil& Piece)
{
    return Piece.Art.str() + std::to_string(Piece.Nr);
}

std::string PieceSizeText(const TVTeil& Piece)
{
    return FormatStoredLength(Piece.Lange) + "x" + FormatStoredLength(Piece.Breite);
}

} // namespace velto
