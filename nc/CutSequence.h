// The cut-sequence generator: turns one cutting plan of the kernel (a flat
// list of strips, parts, waste areas, offcuts and main cuts) into the
// sequence of guillotine cuts of the NC state's cut list, level by level
// with alternating directions, and the preparation of each level's element
// list (regrouping, closing gaps, merging waste, grouping identical strips,
// ordering the strips).
#pragma once

#include <cstdint>
#include <vector>

#include "common/Records.h"
#include "kernel/KalviInterface.h"
#include "nc/NcTypes.h"

namespace velto {

// One element of a level list: a copy of a plan element with its done flag.
struct NcElem {
    int32_t Art = 0;
    int32_t Index = -1;
    int32_t Lange = 0;   // extent along y
    int32_t Breite = 0;  // extent along x
    int32_t X = 0;
    int32_t Y = 0;
    uint8_t Done = 0;
};
using NcElemList = std::vector<NcElem>;

// The axis a level works along: X for levels 1 and 3, Y for levels 0 and 2.
enum class NcAxis { X, Y };

// Everything the generator reads besides the lists.
struct NcCutEnv {
    TONCGlobal& State;
    const TOptiDat& Job;
    const TMatDat& Material;
    const TOrdDat& Order;
    const NcSettings& Settings;
    bool Turned = false;
};

// Builds the cut list of one plan (Plan[0] is the board header) on the
// given board entry into Env.State.
void BuildCutList(TONCGlobal& NcState, const TOptiPlatte& BoardEntry, const TGrafikElement* Plan, int32_t Count,
                  const TMatDat& Material, const TOrdDat& Order, const TOptiDat& Job, const NcSettings& Settings);

// Level preparation, exposed for tests. Each works on one level list.
int RegroupStrips(NcCutEnv& Env, NcElemList& List, NcAxis Axis, int32_t CrossSize);
void CloseGaps(NcElemList& List, NcAxis Axis);
void MergeWasteAreas(NcElemList& List, NcAxis Axis);
void GroupIdenticalStrips(NcElemList& List, NcAxis Axis);
void OrderStrips(NcElemList& List, NcAxis Axis, const NcCutEnv& Env);

// One cut position of a strip's signature.
struct NcSigCut {
    int32_t Pos = 0;
    uint8_t Waste = 0;   // the cut borders a waste area
    friend bool operator==(const NcSigCut&, const NcSigCut&) = default;
};
// The cut signature of the strip whose header is List[Header]: the cross
// positions of the cuts its base pieces need, ascending; returns the number
// of parts and filler parts whose cuts were taken.
int CutSignature(const NcElemList& List, std::size_t Header, NcAxis Axis, std::vector<NcSigCut>& Sig);
bool SameSignature(const std::vector<NcSigCut>& A, const std::vector<NcSigCut>& B);

// The remnant test of a leftover piece (Length along y, Width along x,
// kerf included).
bool IsUsableRemnant(const NcElem& Piece, const TOptiDat& Job, bool Turned, int LevelAxis);
// The number of the remnant a piece becomes (width a, length b in 0.1 mm).
int32_t RemnantNumber(TONCGlobal& NcState, int32_t Width, int32_t Length, const TMatDat& Material, bool Turned,
                      int32_t ElementIndex);

} // namespace velto
