// The parts-list test: checks, for one material of an order, that every
// element and every composite block of that material can be produced on
// the material's boards and remnants, and collects one TError per fault.
// It also reads the material file into the caller's material record, from
// which a run builds its kernel job.
#pragma once

#include <string>

#include "common/Currency.h"
#include "common/Records.h"
#include "nc/CutTree.h"
#include "nc/NcTypes.h"

namespace velto {

// What the test gives every standard board of the material file in place
// of the file's values: the board size (TestLange, TestBreite) and the
// margin Rand (the order window's STDSlinks) its trims are made of.
struct TTestBoard {
    Currency TestLange, TestBreite;
    Currency Rand;
};
// The test board of an order: its maximum cut length and width less 1 mm.
TTestBoard TestBoardOf(const TOrdParam& Order, Currency Rand);

// The trims of a standard board in a test and in the kernel job: the
// order's margin Rand plus the material's margin addition on every side,
// less the tolerance across (front) and along (left).
struct TBoardTrims {
    Currency Vorne, Hinten, Links, Rechts;
};
// The trims as the material gives them, below 0 where it does so.
TBoardTrims RawBoardTrims(Currency Rand, const TMatParam& Param);
// The trims the test and the job work with: a trim below 0 would cut
// beyond the board's edge, so it is 0 (the test lists such a material as
// faulty, so no job is built from it).
TBoardTrims StandardBoardTrims(Currency Rand, const TMatParam& Param);

// Error codes of the test (a block's code is the element's code + 20,
// except 9).
enum : int {
    StklErrNoMaterialName = 1,
    StklErrNoMaterialFile = 2,
    StklErrLengthZero = 3,
    StklErrWidthZero = 4,
    StklErrTooLarge = 5,
    StklErrMachineLimit = 6,
    StklErrBoardTooSmall = 7,
    StklErrFileUnreadable = 8,
    StklErrNoBoard = 9,
    // A trim of the material's standard boards is below 0 (one entry per
    // side: the material as info, the side as name; every element of the
    // material is flagged).
    StklErrTrimBelowZero = 10,
    StklErrBlockLayout = 26,
};

// Tests the rows and blocks of material MatName of Ord. The material file
// is Materiallistenpfad + MatName + ".vmf", found without regard to case;
// a name that could lead outside the material folder (a separator, "..")
// counts as a missing file. Mat (empty lists) receives the file's content.
// True when any fault was found; FirstBad is the list index of the first
// faulty row, else of the first faulty block, else -1; Code is the code of
// that fault; BlockId the number of the first faulty block when a block
// came first (not changed otherwise). With Clear, elements that pass lose
// their fault bits. Board gives the standard boards of the file their size
// and trims; Settings are the NC settings the block layout test cuts with.
// The NC state's cut list is used as work space.
bool RunStklTest(TONCGlobal& NcState, TOrdDat& Ord, TMatDat& Mat, const std::string& MatName, int& FirstBad,
                 int& Code, int& BlockId, bool Clear, TErrorArray& Errors, const TTestBoard& Board,
                 const NcSettings& Settings);

// The element check of one size against the material (0 when it fits,
// else 3 .. 7 or 9).
int PartCheck(bool Rotatable, Currency L, Currency B, const TMatDat& Mat, const TOrdParam& Order);

// A block turns only when every member may turn.
bool BlockRotatable(const TBlock& Block);

// The block layout test: members inside the block (bit 1), not overlapping
// with the kerf (bit 2), guillotine-cuttable in one of the two orientations
// (bit 4). Sets the layout bit (1) of the block and of faulty members.
int BlockLayoutTest(TONCGlobal& NcState, TBlock& Block, Currency Kerf);

// Members of a block carry no position in the order files: when a block of
// two or more members has every member at (0, 0), the members are laid out
// as the block's cut tree takes them apart: in rows across the block length,
// each member behind the one before it with the kerf between, a new row
// behind the widest member of the row before when the next one does not
// fit. A guillotine cut sequence exists for such a layout by construction.
// When the members do not fit the block this way they stay at (0, 0), and
// the layout test reports the block. True when positions were given.
bool PlaceBlockMembers(TBlock& Block, Currency Kerf);

// The TError of a fault (info, position and message texts from the active
// language file).
TError MakeStklError(int Code, int32_t Id, int32_t InfoNumber, const std::string& Name);

} // namespace velto
