// The export run: reads one order (its order files, their companion files
// and the result files of its materials), expands the templates of an
// export driver with the values of elements, materials, boards and
// remnants, and writes the resulting lines to the output file.
#pragma once

#include "common/Records.h"
#include "exchange/ExportDriver.h"

#include <string>
#include <vector>

namespace velto {

class IniStore;

namespace ExportUnit {

// The data of one run, owned by the export window.
struct TExportRunData {
    // Of the order record the run uses the order name (Name, called Aufkb
    // in the templates), the elements and the materials with their boards
    // (TMOrd::ExpPlatten).
    TOrdDat Ord;
    std::vector<TRest> RestList;
    // Files that could not be opened during the last read (order and
    // result files), for the operator's information.
    std::vector<std::string> Skipped;
    // Why the last read took nothing of the order: with one of its files
    // it would hold more parts-list rows than the program holds (the
    // message, naming the file and the count); empty otherwise.
    std::string Refused;

    void Clear();
};

// Reads the order of the chosen order file into Data (cleared first): the
// order name, then every file of the chosen name with the extension ".S*"
// in name order (the collective order ".S00" is not one of its materials
// and is left out). Result files are looked up in NCDatenPfad. The files
// are read under the order's lock, so that they are all of one save. False
// when the chosen file does not exist (Data stays empty). An order that
// would hold more than MaxOrderRows rows, or that another instance's save
// keeps for the whole wait, is not read: Data stays empty but for Refused,
// which says why.
bool ReadExportOrder(const std::string& ChosenPath, TExportRunData& Data);

// Reads one order file into Data (exposed for tests). PlanCount carries
// the result files' plan count across the files of one run. A file that
// would give Data more than MaxOrderRows rows adds nothing and sets
// Data.Refused.
void ReadExportOrderFile(const std::string& Path, TExportRunData& Data, int& PlanCount);
// Reads one result file into the boards of Mat and the remnants of Data.
void ReadExportResultFile(const std::string& Path, TMOrd& Mat, TExportRunData& Data, int& PlanCount);

// The raw text of a variable for the element, material or remnant at Index
// and the board at Board of that material (-1: no board). Empty for a name
// that is not in the table and for a list entry that does not exist.
std::string VarValue(const TExportRunData& Data, const std::string& Name, int Index, int Board);

// The raw text formatted by the variable's format in Def; empty for a name
// that is not in the table.
std::string FormatVar(const TexpDef& Def, const std::string& Name, const std::string& Raw);

// Expands one template text and appends its lines to Lines; LiRand blanks
// go in front of every line.
void ExpandTemplate(const TExportRunData& Data, const TexpDef& Def, const std::string& Template, int Index,
                    int Board, int LiRand, std::vector<std::string>& Lines);

// Expands all templates of the driver in the output order: order header,
// per material its header, board lines, element list, remnant list and
// footer, then the order footer.
std::vector<std::string> ExpandAllTemplates(const TExportRunData& Data, const TexpDef& Def,
                                            const IniStore& Driver);

// A whole run without windows: reads the formats of the driver into Def,
// reads the order and returns the preview lines. False, with no lines,
// when the chosen order file does not exist or the order is refused
// (Data.Refused says why).
bool RunExport(const std::string& DriverFile, const std::string& ChosenPath, TexpDef& Def, TExportRunData& Data,
               std::vector<std::string>& Lines);

// Where the output goes: Datenexportpfad + FileName. Empty when FileName
// (trimmed) is not a plain file name, so that no text can lead the output
// out of the export folder.
std::string ExportOutputPath(const std::string& FileName);

// Writes the lines, each followed by CR LF, in the system code page, to
// Path through the safe writer (an existing file is replaced only once the
// new one is complete).
bool WriteExportLines(const std::string& Path, const std::vector<std::string>& Lines, int* ErrorNumber = nullptr);

} // namespace ExportUnit
} // namespace velto
