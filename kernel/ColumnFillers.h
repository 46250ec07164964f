// The column fillers: the row fillers and the block filler with the two
// directions exchanged. A column runs along Y over the whole length of its
// free rectangle and is as wide along X as its first part; strip builder 3
// fills its block with them.
#pragma once

#include "kernel/Fillers.h"

namespace kalvi {

// The mirror of RowAxis: the band's length runs along X, its width along Y;
// an upright entry still has Mass1 along Y. Copies of the start part are
// always stacked at once, and the comparing fillers' depth budget is
// Modus - 1.
struct ColumnAxis {
    static int32_t& Len(TGrafikElement& e) { return e.Breite; }
    static int32_t& Wid(TGrafikElement& e) { return e.Lange; }
    static int32_t& Pa(TGrafikElement& e) { return e.X; }
    static int32_t& Pq(TGrafikElement& e) { return e.Y; }
    static int32_t M1(const TArbEintrag& e) { return e.Mass2; }
    static int32_t M2(const TArbEintrag& e) { return e.Mass1; }
    static constexpr int32_t Beside = ART_REST_Y;
    static constexpr int32_t Above = ART_REST_X;
    static constexpr bool RepeatAlways = true;
    static constexpr int32_t BudgetOffset = -1;
};

using ColumnFillers = Fillers<ColumnAxis>;

// The two column fillers strip builder 3 calls (TColumnFiller hooks).
double FillColumnBest(TOptiThread& T, const TFillCall& c);
double FillColumnBestOfSix(TOptiThread& T, const TFillCall& c);

// Hands the column fillers to the strip builders of a kernel object.
inline void InstallColumnFillers(TPatternWork& W)
{
    W.FillColumnBest = &FillColumnBest;
    W.FillColumnBestOfSix = &FillColumnBestOfSix;
}

} // namespace kalvi
