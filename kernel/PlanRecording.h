// Plan recording and offcuts: the raw plan of one board becomes the recorded
// plan the program's NC and print code read.
#pragma once

#include "kernel/KernelTypes.h"

namespace kalvi {

class TOptiThread;

// Records the raw plan in place for board PlattenIndex (an index into the
// working boards); toggles Gedreht when the plan is turned; returns the
// summed area of its usable offcuts (m^2).
double AnalysePlan(TOptiThread& T, int32_t PlattenIndex, uint8_t& Gedreht, TGrafikListe& Plan);

} // namespace kalvi
