// Refills of a raw plan's leftover areas: lending the rectangle's final
// leftover to the strips (RefillAreas), and joining strips whose empty areas
// line up across the board into one long area (RefillBoardPlan).
#pragma once

#include "kernel/PlanSteps.h"

namespace kalvi {

double RefillAreas(TOptiThread& T, int32_t Breite, TCounts& Offen, TGrafikListe& Plan, TCounts& Platziert,
                   const TPatternSettings& S, double& Verbrauch, int32_t& Tiefe);

double RefillBoardPlan(TOptiThread& T, TCounts& Offen, TGrafikListe& Plan, TCounts& Platziert, int32_t PlattenIndex,
                       bool Getauscht, int32_t ErsteVariante, int32_t LetzteVariante);

// The offcut test of a merged area b wide and l long on board PlattenIndex.
bool MergedAreaUsable(const TOptiThread& T, int32_t b, int32_t l, int32_t PlattenIndex, bool Getauscht);

} // namespace kalvi
