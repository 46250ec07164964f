// The consumption lists of a material after a run: which boards were used
// with their areas, waste share and values (material consumption), and the
// edge strip length every edge of every row needs (edge consumption). Both
// are kept in the material's TMOrd, where the printed lists take them.
#pragma once

#include "common/Records.h"

#include <array>
#include <string>
#include <vector>

namespace velto {

// Computes the material-consumption entries and totals of every material
// record whose name equals Material (trimmed, case-insensitive). The price
// per m2 comes from the O line of the material's file in MaterialFolder
// (Materiallistenpfad when empty).
void MaterialConsumption(TOrdDat& Ord, const std::string& Material, const std::string& MaterialFolder = std::string());

// Computes the edge list of the first material record whose name equals
// Material exactly, from the rows of exactly that material.
void EdgeConsumption(TOrdDat& Ord, const std::string& Material);

// The texts of the consumption grid of the first material record whose name
// equals Material (trimmed, case-insensitive): one row per consumption entry
// with the logical columns 1 .. 12 (name, length, width, count, board,
// parts and remnant area, waste share, price per square metre, and the
// price times each area), then the totals row (columns 5 .. 8 and
// 10 .. 12). Lengths and areas are in the display unit; the waste share
// (one decimal) and the money values (two) read the same in either unit.
// Empty without a matching record. The window and the printed list place
// the columns by their layouts.
std::vector<std::array<std::string, 12>> ConsumptionGridTexts(const TOrdDat& Ord, const std::string& Material);

// The price of a material file: value 4 of its first line when that line
// begins with "O", divided by 100. False when the file or the line is missing.
bool ReadMaterialPrice(const std::string& Path, Currency& Price);

} // namespace velto
