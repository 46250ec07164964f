// The board pattern generator: fills one free rectangle with parts of the
// job by trying list orders, strip builders, passes and strip indexes, and
// keeps the best raw plan.
#pragma once

#include "kernel/PlanSteps.h"

namespace kalvi {

class TOptiThread;

double BuildBoardPattern(TOptiThread& T, int32_t Lange, int32_t Breite, TCounts& Offen, TGrafikListe& Plan,
                         TCounts& Platziert, const TPatternSettings& S, double& Verbrauch, int32_t& Tiefe);

// Pieces of the generator that its filler-part twin shares.
// The candidate sort orders (all descending; see KernelTypes.h for how keys compare).
bool CandidateOrder1(const TArbEintrag& j, const TArbEintrag& i);
bool CandidateOrder2(const TArbEintrag& j, const TArbEintrag& i);
bool CandidateOrderG(const TArbEintrag& j, const TArbEintrag& i);
// Demand order over the given open counts.
void SortByDemand(TArbListe& l, const TCounts& Offen, TArbListe& Scratch);
void SortByDemand(TArbListe& l, const TCounts& Offen);
// Sorts candidate list number Liste (0 Kand1 ... 13 KandUD, the order of the
// generator's table) in its order; demand order over the thread's Offen.
void SortCandidateList(TOptiThread& T, int Liste, TArbListe& l);
// Turns rotatable entries (Drehbar exactly 1) that are too wide or too long.
void FitCandidateList(TArbListe& l, int32_t Breite, int32_t Lange);
// StripIndexUsable on a candidate plan; Teile are the working parts the plan's
// kind-2 indexes refer to.
bool StripIndexUsable(int32_t s, const TGrafikListe& Plan, const std::vector<TOptiTeil>& Teile);

} // namespace kalvi
