// The processing NC file (.ncf): for every part of a material that needs
// side trims, mitre angles, grooves or windows, one program of passes. Each
// pass lays the part in one of four orientations, face up or face down,
// processes the side at the front, the grooves and windows the orientation
// allows, and the side at the back.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "common/Records.h"
#include "kernel/KalviInterface.h"
#include "nc/NcTypes.h"

namespace velto {

// Writes Ctx.NcFolder + BaseName + ".ncf". True on success, also when no
// part needs the file (then no file is created). False after a file error,
// which has been shown (no file is left behind). The rows written get their
// edge build codes recomputed. The depth steps are Ctx.Settings'.
bool WriteNcfFile(TOrdDat& Order, const TMatDat& Material, const TOptiDat& Job, const std::string& BaseName,
                  const std::string& OrderFileName, const std::string& OrderName, const std::string& MaterialName,
                  const NcContext& Ctx);

// Sides of the part geometry.
enum NcfSide : int { NcfFront = 0, NcfBack = 1, NcfLeft = 2, NcfRight = 3 };

// The working record of one part: sizes and, per side, trim, initial trim,
// thickness of an edge of kind 2, angle and edge kind (-1 without edge).
struct NcfGeometry {
    int64_t Count = 0;          // series factor x quantity, never wrapped
    Currency CutL, CutW;
    Currency WorkL, WorkW;
    Currency OptL, OptW;
    std::array<Currency, 4> Trim{}, InitTrim{}, Thick{}, Angle{};
    std::array<int32_t, 4> Kind{-1, -1, -1, -1};
    int32_t Orientation = 0;
};

// One groove or window of a part (code 1/3 lengthwise, 2/4 crosswise, 5
// window); width runs across the groove, length along it.
struct NcfCut {
    int32_t Code = 0;
    int32_t Underside = 0;
    Currency X, Y, Width, Length, Depth;
    int32_t Count = 0;
    Currency Spacing;
    bool Through = false; // a groove over the whole working length or width
};

// The cut lists of one part.
struct TOFSZusB {
    std::vector<NcfCut> Langs;   // lengthwise grooves
    std::vector<NcfCut> Quer;    // crosswise grooves
    std::vector<NcfCut> Fenster; // windows
};

// Pending cut work of a part, set by the cut lists, cleared when written.
struct NcfPending {
    bool LangsNT = false, LangsT = false, QuerNT = false, QuerT = false;             // top face
    bool ULangsNT = false, ULangsT = false, UQuerNT = false, UQuerT = false;         // underside
    bool FensterL = false, FensterQ = false;
    bool any() const
    {
        return LangsNT || LangsT || QuerNT || QuerT || ULangsNT || ULangsT || UQuerNT || UQuerT || FensterL ||
               FensterQ;
    }
};

// The part geometry of a row for a job entry (its side counters decide
// which sides have work).
NcfGeometry BuildNcfGeometry(const TSTKL& Row, const TOptiTeil& Entry, const TOrdDat& Order);
// Fills the cut lists and the pending flags: grooves with NutZahl copies,
// windows, each clipped to the working rectangle (dropped when outside).
void BuildNcfCutLists(const TSTKL& Row, TOFSZusB& Lists, NcfPending& Pending, const NcfGeometry& Geometry);
// The geometry in an orientation (0 .. 3) of a face.
NcfGeometry OrientNcfPart(int Orientation, const NcfGeometry& Geometry, bool Underside);
// The four-character step code of a groove depth.
std::string DepthStepCode(Currency Depth, const NcSettings& Settings);

} // namespace velto
