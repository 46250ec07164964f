// Finishing of a raw board plan: the rest columns of neighbouring strips
// refilled together as one staircase, and the refill of leftover areas.
#pragma once

#include "kernel/PlanSteps.h"

namespace kalvi {

// Refills the rest columns (areas at the strips' far X edge over a strip's
// net length) of neighbouring strips together. Works only with Modus >= 2.
// Returns the sum of the generator values of the applied arrangements.
double FinishPlanStrips(TOptiThread& T, TGrafikListe& Plan, TCounts& Offen, TCounts& Platziert,
                        const TPatternSettings& S, int32_t& Tiefe);

// Refills every area of the plan from Offen (pool B or C), and with
// S.FullFlag set also the first final leftover (with S.Optionen). Returns
// the final leftover's fill value, or 0. Does nothing when High < 0.
double RefillLeftovers(TOptiThread& T, TGrafikListe& Plan, TCounts& Offen, TCounts& Platziert,
                       const TPatternSettings& S, int32_t& Tiefe, int32_t High);

} // namespace kalvi
