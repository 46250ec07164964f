// The plan checker used by every kernel test: it reads a finished job (the
// job record as the kernel left it: normalised, kerf added, boards in the
// kernel's order, Zahlindex written back) and its result, and lists every
// rule a plan breaks. An empty list means the result is sound.
//
// Rules: each plan's header is its board plus one kerf in the plan's
// orientation; no element has a negative size; strips, rest strips, leading
// and trailing trim cuts and offcut candidates are bands across the whole
// board, inside it and stacked without overlap; parts, filler parts and
// areas lie inside the strip they follow, and a trim cut inside a strip
// sequence inside its strip; parts and filler parts lie inside the board
// minus its edge trims; no two parts or areas overlap, nor a part or area a
// trim cut (sizes include the kerf); part elements have their part's size
// (kerf included) and a part that may not turn keeps its length along the
// board's length; the parts form a guillotine cut tree, and so do the parts
// and areas together; on a board planned in bands (longer than the machine
// limit without the trim at its end, or with rest strips between bands) no
// band, from its separator (or the plan's start) to its last strip or trim
// cut, is longer than the machine limit and one kerf (MaxMass1 in the length
// mode, else the smaller of both limits), the only band of a plan without
// rest strips included; no working kinds
// (10, 13, 15, -1) are left; repetition counts are >= 1 and the boards used
// stay within stock; pieces made per part lie within Stuckzahl - Mindermenge
// (complete results only) and Stuckzahl + Mehrmenge; filler pieces booked
// match the pieces in the plans and never exceed the stock before the run;
// with plans in the result, equal entries with open pieces share one
// Zahlindex (as the kernel merges them) and every other entry keeps its own
// (fillers only when their stock before the run is given). The job's entries
// are expected to come with their own index as Zahlindex, as the interface
// asks.
#pragma once

#include "kernel/KalviInterface.h"

#include <string>
#include <vector>

namespace kalvitest {

struct CheckOptions {
    // Filler quantities before the run (TOptiTeil::Stuckzahl per Fullteile
    // entry); empty skips the filler stock check.
    std::vector<int32_t> FillerStock;
    // Check the required counts (Stuckzahl - Mindermenge) as well; by default
    // only when the result reports success (Status 1, Code 0).
    bool RequireComplete = false;
};

std::vector<std::string> CheckResult(const TOptiDat& job, const TOptiErgebins& erg, const CheckOptions& opt = {});

// Guillotine test of rectangles {x, y, w, h} inside {0, 0, W, H}.
struct Rect {
    long long x, y, w, h;
};
bool IsGuillotine(std::vector<Rect> rects);

} // namespace kalvitest
