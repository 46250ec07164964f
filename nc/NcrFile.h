// The main NC program file (.ncr): machine and total lines, one line per
// board entry, the header, one line per part and filler part, the plan
// index and, for every cutting plan of the kernel's result, its saw program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/Records.h"
#include "kernel/KalviInterface.h"
#include "nc/NcTypes.h"

namespace velto {

// The plans of a result as the program holds them: its own copy of the
// kernel's elements, which the writer changes (repetitions, part indexes).
using NcPlans = std::vector<std::vector<TGrafikElement>>;

// Copies the plans of a kernel result.
NcPlans CopyPlans(const TGrafikListeDArray& Plans);
// The version text of a kernel result (length byte and up to 24
// characters), for NcContext::KernelVersion.
std::string KernelVersionText(const TOptiErgebins& Result);

// Writes Ctx.NcFolder + BaseName + ".ncr" (the kernel's version text is
// Ctx.KernelVersion). True when the file was written completely. False
// without a message when the result has no plan; False after an error,
// which has been shown (no file is left behind then).
// Side effects: the job's part and filler entries get their part numbers
// (-1 for a quantity below 1) and placed counts, its board entries their
// used counts; every written plan's repetition count becomes 0 and the
// part index of its part elements the index of their part-instance text
// (-1 when no job entry was found); the order's elements get their edge
// build codes recomputed. RunElements are the elements of composite
// entries. MaterialFlag does not change the file.
bool WriteNcrFile(TONCGlobal& NcState, TOrdDat& Order, const TMatDat& Material, NcPlans& Plans, TOptiDat& Job,
                  std::vector<TSTKL>& RunElements, const std::string& MaterialName, const std::string& OrderName,
                  const std::string& OrderFileName, const std::string& BaseName, uint8_t MaterialFlag,
                  const NcContext& Ctx);

// Gives every part and filler element of one plan its part-instance text.
void AssignPartInstances(TONCGlobal& NcState, std::vector<TGrafikElement>& Plan, TOptiDat& Job);

// The ZM and RZ lines.
std::string NcMachineLine(const TZeitdaten& Z);
std::string NcTotalsLine(const TZeitdaten& Z);

} // namespace velto
