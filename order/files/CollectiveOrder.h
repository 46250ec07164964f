// Collective orders (.S00): a list of order files of several orders, each
// one material file of an order, shown and optimised in one order window.
//
//   "Zuta2000" 1 "---" 0 "" 100 e
//   A 1 e
//   LA "<order file name>" M"<material>" N"<NC base name>" e
//
// The order file names carry no folder; the files lie in the order folder.
#pragma once

#include "order/files/OrderFiles.h"

#include <string>
#include <vector>

namespace velto {

class FolderListing;

// The material and NC base name of an order file's header line (tokens 3
// and 5 of the first line that begins with a double quote, without NUL
// bytes as the order's reader takes them); both empty when the file has no
// header line. False when the file cannot be opened.
bool ReadOrderFileHeader(const std::string& Path, std::string& Material, std::string& NCName);

// The order files of Folder offered for a collective order: every file named
// <name>.S followed by digits except the collective orders (.S00), sorted by
// name, each with the material of its header (trimmed; empty when the file
// has none or cannot be read). Files whose names cannot stand in a .S00 line
// (a double quote) are left out.
std::vector<TSammelPos> ListCollectiveCandidates(const std::string& Folder);

// The text shown for an entry in the compose list: name, "   (", material, ")".
std::string CollectiveItemText(const TSammelPos& Entry);

// Writes a collective order file listing the given order files (names in
// Folder) in the given order; a file that cannot be opened is left out. The
// file goes through the safe writer. False (errorNumber set) when it cannot
// be written; EILSEQ, with the characters in unwritable (optional), when
// the code page cannot hold a name or material it would list.
bool WriteCollectiveOrderFile(const std::string& Path, const std::vector<std::string>& OrderFiles,
                              const std::string& Folder, int* errorNumber = nullptr,
                              std::string* unwritable = nullptr);

// The most order files a collective order lists. It is read into one order
// window, which holds at most MaxOrderRows rows; a file that lists more is
// refused before its list takes memory and its files are read one by one.
inline constexpr std::size_t MaxCollectiveEntries = MaxOrderRows;

// The entries of a collective order file (its L lines); False when it
// cannot be opened, when it is no text it can read (OrderFileIsText;
// NotText, when given, is then set), or when it lists more than
// MaxCollectiveEntries order files (TooMany, when given, is then set, and
// Entries is empty).
bool ReadCollectiveOrderFile(const std::string& Path, std::vector<TSammelPos>& Entries, bool* TooMany = nullptr,
                             bool* NotText = nullptr);

// The message refusing the collective order Path that lists more order
// files than MaxCollectiveEntries: its name and the bound.
std::string TooManyCollectiveEntriesMessage(const std::string& Path);

// LoadOrderFile with Collective: reads the .S00 and every order it lists
// from Stucklistenpfad (only the file-name part of a listed name is used,
// so a listed name cannot reach outside the order folder). The order
// folder is read once for all listed orders (FolderListing): a name spelt
// in another letter case and an interrupted save of each order are found
// from that one listing, so that the opening takes time in proportion to
// the orders listed, not to them times the folder's files. Each listed
// order's series factor is taken into the counts of its rows and blocks,
// and the collective's own factor is 1, so that every row is cut as often
// as its own order asks.
bool LoadCollectiveOrder(TOrderDoc& Doc, const std::string& FileName, TOrderUi* Ui);

// Reads the listed order file Name (a plain name) of the order folder, as
// Listing read it once for every listed order, into a collective order
// document, as one file of Reading: the listed NC base name replaces the
// header's. The file's rows follow the rows before it until Reading sorts
// them. As the order's own opening does, an interrupted save of the order
// is finished first, from Listing (takeBackInterruptedSave), and only then
// is the file found, in any letter case: a save killed where it set the
// file aside leaves none at its name until then. False, said through Ui,
// when the file cannot be read, or when the save cannot be finished here
// (the message ends with the collective order not opened); Missing is set
// (nothing said) when no file of that name stands there.
bool LoadOrderFileOfCollective(TOrderDoc& Doc, FolderListing& Listing, const std::string& Name,
                               const std::string& NCName, TOrderUi* Ui, TOrderReading& Reading, bool& Missing);

// Rewrites the shown collective order after a run: every entry with the NC
// base name of the document's per-material record of its material (empty
// when there is none). False when the file does not exist or cannot be
// written (then it keeps its old content), as when the code page cannot
// hold a character of it (said with the characters).
bool SaveCollectiveOrderFile(TOrderDoc& Doc, TOrderUi* Ui);

} // namespace velto
