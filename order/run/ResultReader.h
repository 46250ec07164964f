// Reading the main NC files (.ncr) of an order back into its per-material
// records: the cutting plans with their pieces, the part descriptions, the
// boards used, the filler pieces and remnants produced, the header values
// and the totals. The .ncr file is the one carrier of a result: the results
// page, the consumption lists, the reports, the booking and the export all
// take their data from what is read here.
#pragma once

#include "common/Records.h"

#include <string>

namespace velto {

// What reading one material's file found.
enum class TNcrRead {
    Missing,      // no file, or it cannot be opened: the material keeps no plans
    Read,         // the file was read
    EmptyStart,   // the first line is empty: reading of later materials stops
    Damaged,      // counts beyond any real result: the material keeps no plans
};

// Empties the result lists and plans of M, then reads Path into it.
TNcrRead ReadCuttingPlanFile(TMOrd& M, const std::string& Path);

// The .ncr file of a material: NcFolder + the NC base name + ".ncr", found
// without regard to letter case. Empty when the record has no NC base name,
// the name could lead outside the folder, or no such file exists.
std::string CuttingPlanFile(const TMOrd& M, const std::string& NcFolder);

// LoadCuttingPlanResults: reads every material's file in list order
// (NcFolder empty: NCDatenPfad). Returns True when some file was read (the
// results page may show plans: ResultsShown).
bool LoadCuttingPlanResults(TOrdDat& Ord, const std::string& NcFolder = {});

} // namespace velto
