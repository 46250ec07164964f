// Boards longer than the machine cuts in one piece are planned in bands (or,
// in length mode, sections) one after the other along Y. This closes one
// band for the combined plan: the board pass and the length mode share it.
#pragma once

#include "kernel/KernelTypes.h"
#include "kernel/KalviInterface.h"

namespace kalvi {

// What a closed band takes of the board's length.
struct TBandEnde {
    int32_t Streifen = 0;      // the band's strips and rest strips as appended
    int32_t Trenner = 0;       // the separator's length (the next band is shorter by it)
    int32_t Schnitte = 0;      // the separator's trim cuts, which the recording lays behind the strips
    bool Verlangert = false;   // the band's last strip grew by Besaumzugabe
    // The length the band leaves the rest of the board: its strips and the
    // cuts laid behind them.
    int32_t Verbraucht() const { return Streifen + Schnitte; }
};

// Appends the band's elements after its header to Into, shifted along Y by
// Offset, which then grows by the band's strips. The band's final leftover
// is dropped, or for the last band kept as a rest strip of length 0. Before
// a further band follows a separator: a rest strip of length Blockung
// without trimming; with trimming a rest strip of length 0 between two half
// trim cuts (the band's own closing trim cut halved, or two new cuts of half
// Besaumzugabe with the last strip lengthened by Besaumzugabe). Every element
// added spans the width Breite. Raum is the machine limit less what the
// recorded plan lays before the band (the leading trim, or the second cut of
// the separator before it): the recording lays the separator's first cut
// behind the band's strips, so the last strip is lengthened only as far as
// strips and that cut stay within Raum.
TBandEnde CloseBand(const TGrafikListe& Band, bool Last, const TOptiDat& Job, int32_t Besaumzugabe,
                    int32_t Breite, int32_t Raum, int32_t& Offset, TGrafikListe& Into);

} // namespace kalvi
