// Filler parts: the job's third list, cut from what is left of a board once
// the ordered parts are placed. They enter the plan as kind 14.
#pragma once

#include "kernel/PlanSteps.h"

#include <functional>

namespace kalvi {

// BuildBoardPattern's search over the filler lists (FullOffen weights and
// demand, large-part flag 1, first group level 100; see TPatternSource).
// S supplies the option string, swapped axes, fill flag, length threshold,
// alternative-start flag and variants.
double BuildFillerPattern(TOptiThread& T, int32_t Lange, int32_t Breite, TCounts& Offen, TGrafikListe& Plan,
                          TCounts& Platziert, const TPatternSettings& S, double& Verbrauch, int32_t& Tiefe);

using TFillerPattern = std::function<double(TOptiThread&, int32_t, int32_t, TCounts&, TGrafikListe&, TCounts&,
                                            const TPatternSettings&, double&, int32_t&)>;

// Fills the plan's areas (and with S.FullFlag its first final leftover, with
// S.Optionen) with filler parts. Returns the final leftover fill's value.
// The generator defaults to BuildFillerPattern; tests hand a scripted one.
double FillWithFillerParts(TOptiThread& T, TCounts& FullOffen, TGrafikListe& Plan, TCounts& FullPlatziert,
                           const TPatternSettings& S, int32_t& Tiefe, const TFillerPattern& Muster = {});

} // namespace kalvi
