// Length mode (Modus 0): boards are cut like bars. A part takes part only
// when its width equals the board's width plus kerf; each piece is a strip
// of its own, so the choice is which lengths to cut from which board.
#pragma once

#include "kernel/PlanSteps.h"

namespace kalvi {

// One pass over the boards of a type (0: Typ 0, 2: Typ 2, 1: every Typ > 0):
// fills each board, keeps the best, and books its repetition count.
double LengthModePass(TOptiThread& T, TCounts& Offen, int32_t High, int32_t Typ, int32_t& Anzahl,
                      double& Restflache, double& Plattenflache, uint8_t& Gedreht, int32_t& PlattenIndex,
                      TGrafikListe& Plan);

// Fills one board; Offen and Platziert are replaced by the fill's counts only
// when the value is above 0.
double LengthStripFill(TOptiThread& T, int32_t Platte, TCounts& Offen, bool Reserve, TCounts& Platziert,
                       TGrafikListe& Plan);

} // namespace kalvi
