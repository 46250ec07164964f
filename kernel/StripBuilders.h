// The three strip builders: they fill one free rectangle with strips stacked
// along Y, each strip one row of a row filler (builder 3 also a block of
// columns turned into one strip), and leave the rest as one rest element.
#pragma once

#include "kernel/KernelTypes.h"

namespace kalvi {

class TOptiThread;

// Builder 1: strips from KandUD and KandU (parts no other board takes), then
// the closing fill; trim cuts. Priority = pieces placed of KandU's parts.
double BuildStripsSimple(TOptiThread& T, int32_t Lange, int32_t Breite, TCounts& Offen, TGrafikListe& Plan,
                         int32_t s, TCounts& Platziert, double& Verbrauch, bool Fill, int32_t& Tiefe,
                         int32_t& Prioritat, int32_t Schwelle, bool AltStart, uint8_t Pass, int32_t ErsteGruppe);

// Builder 2: strips from four candidate lists through the group levels.
double BuildStripsGrouped(TOptiThread& T, int32_t Lange, int32_t Breite, TCounts& Offen, TGrafikListe& Plan,
                          int32_t s, TCounts& Platziert, double& Verbrauch, bool Fill, int32_t& Tiefe,
                          int32_t Schwelle, bool AltStart, uint8_t Pass, const TArbListe& L1, const TArbListe& L2,
                          const TArbListe& L3, const TArbListe& L4, int32_t ErsteGruppe, bool GrossTeil);

// Builder 3: one strip as builder 2, then a block of columns turned into a
// strip, closing rows, and the plan re-cut at every full-width cut line.
double BuildStripsCrossed(TOptiThread& T, int32_t Lange, int32_t Breite, TCounts& Offen, TGrafikListe& Plan,
                          int32_t s, TCounts& Platziert, double& Verbrauch, bool Fill, int32_t& Tiefe,
                          int32_t Schwelle, bool AltStart, uint8_t Pass, const TArbListe& L1, const TArbListe& L2,
                          const TArbListe& L3, const TArbListe& L4, int32_t ErsteGruppe, bool GrossTeil);

// Builder 3's plan tools.
void SortPlanElements(TGrafikListe& Plan);
void MergeFullLengthAreas(TGrafikListe& Plan);
void RecutStrips(TOptiThread& T, TGrafikListe& Plan);

} // namespace kalvi
