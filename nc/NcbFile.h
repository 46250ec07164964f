// The block NC file (.ncb): one cutting program per composite element
// (block) of a material, the guillotine cut sequence that frees the block's
// members, as the cut-tree traversal finds it.
#pragma once

#include <string>
#include <vector>

#include "common/Records.h"
#include "kernel/KalviInterface.h"
#include "nc/CutTree.h"
#include "nc/NcSyntax.h"
#include "nc/NcTypes.h"

namespace velto {

// Writes Ctx.NcFolder + BaseName + ".ncb". ElementList holds one row per
// composite entry of the job, in job order; its edges describe the block's
// edges. True on success, also when ElementList is empty (then no file is
// created). False after a file error, which has been shown (no file is left
// behind). Side effects: every block member gets its NC part number (-1
// when no part line names its row); the rows written get their edge build
// codes recomputed; members without positions are laid out
// (PlaceBlockMembers).
bool WriteNcbFile(TONCGlobal& NcState, TOrdDat& Order, const TMatDat& Material, const TOptiDat& Job,
                  std::vector<TSTKL>& ElementList, const std::string& BaseName, const std::string& OrderFileName,
                  const std::string& OrderName, const std::string& MaterialName, const NcContext& Ctx);

// Builds the plan-element list of block BlockIndex of the order in List
// (as laid out, edge allowances of Row added) and leaves the cut sequence of
// the better orientation in the NC state's cut list; Turned tells whether
// the turned block won. False when neither orientation can be cut (or the
// block does not exist).
bool BuildBlockCuts(TONCGlobal& NcState, int BlockIndex, const TOrdDat& Order, bool& Turned, const TSTKL& Row,
                    const TOptiDat& Job, CutTreeList& List, bool ErsterStreifenzuerst);

// Writes one block program from the NC state's cut list. BlockWidth and
// BlockLength are the extents of the list's element 0 (along x and y).
void WriteBlockProgram(NcFile& F, const TONCGlobal& NcState, int ProgramNo, int Quantity, bool Turned,
                       int32_t BlockWidth, int32_t BlockLength, const TOptiDat& Job);

// The row needs further processing (corner mitres, trims, windows, grooves
// or mitre angles): the fifth flag of its part line.
bool NcbProcessingFlag(const TSTKL& Row);

} // namespace velto
