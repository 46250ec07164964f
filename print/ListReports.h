// The list reports: the material master list, the list of one material
// (standard boards and filler parts), the parts list of an order, the
// material consumption and the faulty elements of the parts-list test.
// They read their data and change nothing of it.
#pragma once

#include "common/Records.h"
#include "nc/NcTypes.h"

#include <string>
#include <vector>

namespace velto {

class TZEQProgressBar;
struct TPageCursor;

// One entry of a print selection: a material name and whether it is ticked.
struct TPrintChoice {
    std::string Name;
    bool Checked = true;
};
using TPrintChoices = std::vector<TPrintChoice>;

// True when Name equals a ticked entry of Materials (trimmed, ignoring case).
bool ChoiceChecked(const TPrintChoices& Materials, const std::string& Name);

void PrintMaterialMasterList(const std::string& Section, const std::vector<TMats>& Materials,
                             TZEQProgressBar* ProgressBar);
void PrintMaterialList(const std::string& Section, const TMatDat& Material, TZEQProgressBar* ProgressBar);
// The body is printed only for section "STKL".
void PrintStklList(const std::string& Section, const TOrdDat& Order, const TPrintChoices& Materials,
                   TZEQProgressBar* ProgressBar);
// "MVL": the consumption of the ticked materials; "ERR": the faulty
// elements Errors; any other section only the page frame.
void PrintMvlOrErrorList(const std::string& Section, const TOrdDat& Order, const TErrorArray& Errors,
                         const TPrintChoices& Materials, TZEQProgressBar* ProgressBar);

// Table bodies (the report's cursor, LineCount, RowCount, Section, data).
// A body handed the progress bar moves it from 0 to 100 over its rows.
void PrintStdRows(TPageCursor& Cur, int LineCount, int RowCount, const std::string& Section, const TMatDat& Material,
                  TZEQProgressBar* ProgressBar = nullptr);
void PrintFullteilRows(TPageCursor& Cur, int LineCount, int RowCount, const std::string& Section,
                       const TMatDat& Material, TZEQProgressBar* ProgressBar = nullptr);
void PrintStklRows(TPageCursor& Cur, int LineCount, int RowCount, const std::string& Section, const TOrdDat& Order,
                   const TPrintChoices& Materials, TZEQProgressBar* ProgressBar);
void PrintMvlRows(TPageCursor& Cur, int LineCount, int RowCount, const std::string& Section, const TOrdDat& Order,
                  const TMOrd& Material, TZEQProgressBar* ProgressBar = nullptr);
void PrintErrorRows(TPageCursor& Cur, int LineCount, int RowCount, const std::string& Section,
                    const TErrorArray& Errors, TZEQProgressBar* ProgressBar = nullptr);

} // namespace velto
