// The material files of an order: new files for materials without one,
// the booking of a run's used boards and filler parts into the files, and
// the margin and gap corrections kept in a file's first line. Every rewrite
// goes through the safe writer; a new file is created exclusively.
#pragma once

#include "common/Records.h"
#include "order/files/OrderUi.h"

#include <string>
#include <vector>

namespace velto {

// Writes a new material file for Material in Materiallistenpfad from the
// configuration defaults and the board list of the order's per-material
// record number Index. Never replaces an existing file. False (after the
// NoCreat1/NoCreat2 message) when it cannot be created.
bool WriteNewMaterialFile(TOrdDat& Ord, const std::string& Material, std::size_t Index, TOrderUi* Ui);

// After an order was read: offers to create a file for every material
// without one (Yes), to point the material at another file (No) or to leave
// it (Cancel).
void CreateMissingMaterialFiles(TOrdDat& Ord, TOrderUi* Ui);

// The materials still to be booked, in list order.
std::vector<std::string> FillBookingList(const TOrdDat& Ord);

// Books the ticked materials into their files: the used boards' lengths
// (Materialbuchen) and the produced filler parts (Fullteilebuchen). A
// material counts as booked only after its file was rewritten; a file that
// is missing, held by a material window or another program, or that cannot
// be written is left unchanged with a message. Returns the number of
// materials booked.
int BookMaterials(TOrdDat& Ord, const std::vector<std::string>& Ticked, bool Materialbuchen, bool Fullteilebuchen,
                  TOrderUi* Ui);

// The margin and gap control of a material (the first line of its file).
struct TMarginGap {
    std::string Material;
    std::string Path;
    std::string Bytes;          // the file as read, to notice changes made meanwhile
    Currency Rand;              // margin correction (token 2 / 10)
    Currency Zwischenraum;      // gap correction (token 3 / 10)
    Currency MmInch1;           // effective margin: STDSlinks + correction
    Currency MmInch5;           // effective gap: kerf + correction
};

// Reads the material's file. False (message naming the file) when it
// cannot be read.
bool OpenMarginGap(const std::string& Material, Currency Sageblattstarke, Currency STDSlinks, TMarginGap& Ctrl,
                   TOrderUi* Ui);

// The effective margin or gap that the file keeps of a value typed as
// Effective: its correction to Base (the trim or the kerf) at the tenths of
// a millimetre the file holds, rounded as the control shows it (an exact
// half away from zero), and within Min ... Max. Kept finer, the control
// would show a margin the file then cuts (10,55 would come back as 10,50).
Currency KeptMarginGap(Currency Effective, Currency Base, Currency Min, Currency Max);

// Stores the effective margin and gap as corrections in tokens 2 and 3 of
// the first line, leaving every other byte of the file as it was. False
// (message naming the file) when the file changed since it was read or
// cannot be written.
bool StoreMarginGap(TMarginGap& Ctrl, Currency MmInch1, Currency MmInch5, Currency Sageblattstarke, Currency STDSlinks,
                    TOrderUi* Ui);

} // namespace velto
