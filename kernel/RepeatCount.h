// How many boards a recorded plan may be cut on before some part or filler
// part would exceed its quantity, with the two relaxation stages.
#pragma once

#include "kernel/KernelTypes.h"

namespace kalvi {

class TOptiThread;

// Boards to cut with Plan, at most Anzahl. Sets Plan[0].Stufe; when the
// result is above 0 books the pieces into Verbraucht of ArbTeile and
// ArbFullteile. Returns 0 for a request of 0 or less (nothing is booked).
int32_t RepeatCount(TOptiThread& T, int32_t Anzahl, TGrafikListe& Plan);

} // namespace kalvi
