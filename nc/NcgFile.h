// The mitre NC file (.ncg): one program per parts-list element of the
// material with corner mitres or corner angles.
#pragma once

#include <string>

#include "common/Records.h"
#include "kernel/KalviInterface.h"
#include "nc/NcTypes.h"

namespace velto {

// Writes Ctx.NcFolder + BaseName + ".ncg". True on success, also when no
// element needs the file (then no file is created and an older file of the
// name is left as it is). False after a file error, which has been shown.
// The elements written get their edge build codes recomputed.
bool WriteNcgFile(TOrdDat& Order, const TMatDat& Material, const TOptiDat& Job, const std::string& BaseName,
                  const std::string& OrderFileName, const std::string& OrderName, const std::string& MaterialName,
                  const NcContext& Ctx);

// The turn code (s item) of a corner section of type SectionType (0-3 legs
// form, 4-7 angle form) at turn position TurnPos; updates TurnState.
int NcgTurnCode(int SectionType, int TurnPos, int& TurnState);

} // namespace velto
