// The pattern generator: fills one free rectangle with parts by trying list
// orders, strip builders, passes and strip indexes, and keeps the best raw
// plan. One search serves the ordered parts (BuildBoardPattern) and the
// filler parts (BuildFillerPattern, FillerParts.h); TPatternSource says what
// it runs on and where the two differ.
#pragma once

#include "kernel/PlanSteps.h"

#include <array>

namespace kalvi {

class TOptiThread;

// What one search runs on, and the points where the filler-part search
// differs from the board's.
struct TPatternSource {
    // The prepared lists in the order A1, AD1, A2, AD2, AG, ADG, then the
    // same six of orientation B.
    std::array<const TArbListe*, 12> Listen{};
    // The priority lists: U, UD, then orientation B's UB, UBD.
    std::array<const TArbListe*, 4> Unpassend{};
    const std::vector<TOptiTeil>* Teile = nullptr;   // what the entries' Nr index
    const TCounts* Pool = nullptr;   // the counts that weights and the demand order read
    bool Gross = false;              // large-part flag handed to the builders
    int32_t ErsteGruppe = 0;         // first group level handed to the builders
    // The first strip count is set to 0 again before pass 1 of every
    // variant of positions 2 to 8, not only once per call.
    bool ErsteStreifenJePosition = false;
    // Position 8 ranks the priority count (pieces from the priority lists)
    // before everything else.
    bool Prioritat = true;
};

// Searches the rectangle Lange x Breite with the lists of Q. Arguments and
// results as BuildBoardPattern's.
double BuildPattern(TOptiThread& T, int32_t Lange, int32_t Breite, TCounts& Offen, TGrafikListe& Plan,
                    TCounts& Platziert, const TPatternSettings& S, double& Verbrauch, int32_t& Tiefe,
                    const TPatternSource& Q);

// The ordered parts as a search's source: the prepared part lists, the
// priority lists, the working parts and the thread's open counts.
TPatternSource PartSource(TOptiThread& T);

// The search over the ordered parts: the prepared part lists, weights and
// demand from the thread's Offen, the caller's first group level, and the
// large-part flag raised when the remaining demand is below the rectangle.
double BuildBoardPattern(TOptiThread& T, int32_t Lange, int32_t Breite, TCounts& Offen, TGrafikListe& Plan,
                         TCounts& Platziert, const TPatternSettings& S, double& Verbrauch, int32_t& Tiefe);

// Makes the generator's fourteen candidate lists (Kand1 ... KandUD) for the
// rectangle Lange x Breite from the lists of Q in orientation Getauscht:
// each holds the entries open in Offen, turned to fit and weighed for the
// rectangle; Kand1 ... KandD2 in their source order (Kand1 whole in
// T.Muster.Voll), the others in their order, as the kernel's exchange sort
// orders the whole list.
void PrepareCandidateLists(TOptiThread& T, int32_t Lange, int32_t Breite, const TCounts& Offen, bool Getauscht,
                           const TPatternSource& Q);
// Whether a rotatable entry (Drehbar exactly 1) is too wide or too long for
// the rectangle and lies turned in it; FitEntry turns it.
bool TurnsToFit(const TArbEintrag& e, int32_t Breite, int32_t Lange);
void FitEntry(TArbEintrag& e, int32_t Breite, int32_t Lange);
// StripIndexUsable on a candidate plan; Teile are the working parts the plan's
// kind-2 indexes refer to.
bool StripIndexUsable(int32_t s, const TGrafikListe& Plan, const std::vector<TOptiTeil>& Teile);

} // namespace kalvi
