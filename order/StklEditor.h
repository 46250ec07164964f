// The logic of the order window's parts-list editor, without widgets: the
// eight logical columns and their layout, how a row shows in its cells and
// how cells go back into the row, the values of a new row, the limits while
// typing, the Enter path, sorting, copying and pasting rows, the
// per-material records that follow the rows, and the order settings that
// the window reads from the configuration.
#pragma once

#include "common/Records.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velto {

// Logical parts-list columns (1-based numbers).
enum : int {
    StklElnr = 1,
    StklAufpos = 2,
    StklPlakb = 3,
    StklTeilbez = 4,
    StklStuck = 5,
    StklZuslange = 6,
    StklZusbreite = 7,
    StklDrehbar = 8,
};
// Column kinds.
enum : int { KindNone = 0, KindInteger = 1, KindLength = 2, KindText = 3, KindTick = 4 };

struct TStklColumn {
    int Nr = 0;        // logical column 1 .. 8
    int Pos = 0;       // 1-based grid column
    int Kind = KindText;
    int Skip = -1;     // 1 skip on Enter, -1 not
    int InputMode = 2; // new row: 0 standard value, 1 copy from above, 2 empty
};
using TStklColumnMap = std::array<TStklColumn, 8>;

struct TMvlColumn {
    int Nr = 0;
    int Pos = 0;
    int Kind = KindText;
};
using TMvlColumnMap = std::array<TMvlColumn, 12>;

// [Auftrag] STKLn / IOLn of the layout file and STKLn of Status.txt.
void ReadStklColumnMap(TStklColumnMap& Map, const std::string& DeskFile, const std::string& StatusFile);
void ReadMvlColumnMap(TMvlColumnMap& Map, const std::string& DeskFile, const std::string& StatusFile);

// ---- Cells ----

// The text of logical column n of a row as the grid shows it.
std::string StklCellText(const TSTKL& Row, int n);
// Takes the text of logical column n back into the row (line breaks as
// blanks). A length keeps the tenths of a millimetre the order file holds;
// the text the cell shows for it leaves it unchanged.
void StoreStklCell(TSTKL& Row, int n, const std::string& Text);
// The text of logical column n in a new row by its input mode; Above is
// the cell of the row above (null for the first row).
std::string PrefillCell(int n, int InputMode, const std::string* Above);
// The limits while typing: the text as it may stand in the cell. Beep is
// set when a text was shortened.
std::string LimitStklCell(int n, const std::string& Text, bool& Beep);
// Enter in an integer cell: the text written back (Remembered when the
// cell is empty). MovesOnly is set when the cell was empty.
std::string CommitIntegerText(const std::string& Text, const std::string& Remembered, bool& MovesOnly);
// Enter in a length cell: the text of the length the row keeps of it (the
// tenths of a millimetre the order file holds, rounded as the cell shows
// them), or Remembered when empty.
std::string CommitLengthText(const std::string& Text, const std::string& Remembered, bool& MovesOnly);

// Whether a typed character is accepted by a column kind.
bool KindAcceptsChar(int Kind, char32_t Ch);

// ---- Rows ----

// Sorts the rows by the keys (one per row, in row order) of a column kind;
// equal keys keep their order. Kind 0 changes nothing.
void SortStklRows(TOrdDat& Ord, std::vector<std::string> Keys, int Kind, bool Descending);

// Deep copies of the given rows (0-based) for the row clipboard: block flag
// cleared, ids no row has (FreeRowIds).
void CopyStklRows(const TOrdDat& Ord, const std::vector<int>& Rows, std::vector<std::unique_ptr<TSTKL>>& Clipboard);
// Copies of the clipboard rows inserted before row Before (0-based; the
// row count appends); a per-material record is made for each new material
// and records no row uses are removed.
void PasteStklRows(TOrdDat& Ord, const std::vector<std::unique_ptr<TSTKL>>& Clipboard, int Before);

// Count ids no row of the order has: the ones above the highest while they
// fit in a row id, otherwise the lowest free ones from 1, as reading an
// order gives them.
std::vector<int32_t> FreeRowIds(const TOrdDat& Ord, std::size_t Count);

// ---- Per-material records ----

// Fills a new per-material record for Material.
void InitMaterialRecord(TMOrd& M, const std::string& Material);
// Appends a record for Material unless one exists (SameTextTrim).
void AddMaterialRecordIfMissing(TOrdDat& Ord, const std::string& Material);
// Removes every record whose material no row uses (SameTextTrim).
void RemoveUnusedMaterialRecords(TOrdDat& Ord);

// The rotation default of a material file: the first number of its first
// "P" line; -1 when the file or the line is missing.
int ReadMaterialRotation(const std::string& Material);

// ---- Order settings ----

// Fills the settings record from the configuration file.
void LoadOrderSettings(TOrdParam& P, const std::string& KonfigFile);
// The fixed values that storing the settings edits sets.
void StoreFixedOrderSettings(TOrdParam& P);

} // namespace velto
