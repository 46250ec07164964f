// The cut-tree traversal: decides whether the members laid out inside a
// rectangle can be freed by guillotine cuts, starting with cuts at constant
// y across the whole rectangle, and if so leaves the cut sequence in the NC
// state's cut list. The block NC file writes that sequence as a block
// program; the parts-list test only asks whether a block can be cut.
#pragma once

#include <cstdint>
#include <vector>

#include "common/Records.h"
#include "kernel/KalviInterface.h"
#include "nc/NcTypes.h"

namespace velto {

// A work list: element 0 is the outer rectangle (kind 1, at x = y = 0), the
// others its members (kind 2 parts; kinds 3, 4 and 9 areas) with the kerf
// included in their extents. Width runs along x, length along y. The done
// flag of an element is its Gedreht byte.
using CutTreeList = std::vector<TGrafikElement>;

// The work list of a block as its members are laid out: element 0 the block
// with its length along x and its width along y, then each member as a part
// at its position, a turned member with its extents swapped; every extent
// includes the kerf. A member's index is its NC part number (NcPartNumbers)
// or the id of its parts-list row.
CutTreeList BlockCutList(const TBlock& Block, Currency Kerf, bool NcPartNumbers);

// List turned by 90 degrees, from its values before the turn: element 0 and
// every member with their extents swapped. FarYToOrigin: what lay at the far
// end of y comes to x = 0, and x becomes y; otherwise y becomes x, and what
// lay at the far end of x comes to y = 0.
CutTreeList TurnedCutList(const CutTreeList& List, bool FarYToOrigin);

// Empties the cut list of NcState and fills it with the cut sequence of
// List; the kerf is Job.Schnittbreite. True when every rectangle could be
// divided. On return List holds element 0 followed by each top-level row
// strip (done flag set) with its members. With ErsterStreifenzuerst the
// top-level strips are divided from the far end to the origin. On False the
// entries appended so far stay, and the counts keep what they had reached.
bool TraverseCutTree(TONCGlobal& NcState, const TOptiDat& Job, CutTreeList& List, int32_t& CutLength,
                     int32_t& CutCount, int32_t& PassCount, bool ErsterStreifenzuerst);

// Grouping of the members of List (element 0 is the rectangle being
// divided) into row strips (equal y bands) or column strips (equal x
// bands). List is rebuilt as element 0, then each strip followed by its
// members. Returns the number of strips. Exposed for tests.
int GroupRows(CutTreeList& List);
int GroupColumns(CutTreeList& List);

} // namespace velto
