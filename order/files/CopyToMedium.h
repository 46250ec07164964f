// The copy of orders and collective orders to a removable medium (a target
// folder), each with the NC programs it names: the main window's command
// chooses the files and the medium and hands them in with its message box.
#pragma once

#include "order/files/OrderUi.h"

#include <string>
#include <vector>

namespace velto {

// What a copy to the medium did.
struct TMediumCopy {
    // The files written into the target folder (full paths), in the order
    // they were written; a file written twice (an order chosen twice) is
    // listed twice.
    std::vector<std::string> Copied;
    // The chosen order or collective order (full path) whose name the
    // medium holds for another order or collective order: not copied, said
    // so, and the copy ended there.
    std::vector<std::string> Refused;
};

// Copies the chosen files, in order, into Target with every program of
// NCFolder (<NC base name>.nc*) that they name, over files of those names:
// - an order file (<base>.S01 ...): every file <base>.* of its folder
//   except a collective order <base>.S00, and the programs named in the
//   header of each of the order's files. A chosen file that does not exist
//   is asked about (caption Title): No ends the copy, Yes goes on with the
//   next file;
// - a collective order (.S00): the file and the programs each of its lines
//   names; the copy ends after the first collective order chosen.
// The programs a header or line names are copied as the NC folder holds
// them now, also when they are those of another order (an order saved under
// a new name and not run since names the programs of the order it was saved
// from). An NC base name that would lead out of the NC folder (a separator,
// "..") copies nothing.
//
// An order's files are read while no save of the order changes them (the
// order's lock, as opening takes it), so that what goes onto the medium is
// of one save. The files of one chosen order (or collective order) with
// its programs go onto the medium together, all of them or none; then no
// file of an older copy of the order stays beside them there: its order
// files and companions that are not among the new files, in any spelling,
// are removed. Programs on the medium stay.
//
// The copy ends with its message (through Ui) when Target is empty (no
// medium plugged in) or not a folder, when a file cannot be read, written
// or removed, when another instance's save keeps the order for the whole
// wait, and when the medium holds the name for another order or collective
// order (OrderBaseNameTaken: an order beside a collective order of its
// name would share its programs there); orders already copied stay.
TMediumCopy CopyOrdersToMedium(const std::vector<std::string>& Chosen, const std::string& NCFolder,
                               const std::string& Target, const std::string& Title, TOrderUi* Ui);

} // namespace velto
