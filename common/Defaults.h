// The workshop's default records, filled from the main configuration file
// (Konfig.txt), and the helpers that build new records from them.
#pragma once

#include <cstdint>
#include <string>

#include "common/Records.h"

namespace velto {

// Zero-filled at program start, filled by LoadKonfigDefaults; every new
// material, board, row or import copies the values current at that moment.
extern TSTD DefSTD;
extern TRest DefRest;
extern TFullteil DefFullteil;
extern TMatParam DefMatParam;
extern TOrdParam DefOrdParam;
extern TSTKL DefSTKL;

// Maximum length of a standard board's designation in the material window.
extern int32_t STDBezLen;
// When True, a standard board's designation is an unquoted number in the
// material files.
extern bool STDBezNumeric;

// The order settings that Konfig.txt gives a new order (the keys of the
// default order settings); the order window adds its own keys on top.
void LoadOrdParamDefaults(TOrdParam& P, const std::string& KonfigFile);

// Reads the default records from the configuration file KonfigFile (the
// program passes KonfigDatei). A missing file, section or key gives the
// built-in default of that key; nothing can fail. Fields that no key fills
// keep their values (the import and the order window write some of them).
void LoadKonfigDefaults(const std::string& KonfigFile);

// The machine and time data of section "Zeitdaten" of the configuration
// file KonfigFile; a missing key gives 0.
void LoadZeitdaten(TZeitdaten& Z, const std::string& KonfigFile);

// Fills a freshly allocated parts-list element from DefSTKL. Nr and EtikTyp
// are left to the caller.
void InitSTKL(TSTKL& Elem);

// Creates the three empty lists of a material.
void CreateMatLists(TMatDat& Mat);
// Releases every board, remnant and filler part of a material.
void FreeMatLists(TMatDat& Mat);
// Resets the material's parameters to DefMatParam and empties the ten info
// texts; keeps Preis, verwertbareRestlange, maxAbfalllange, the tolerances,
// the feed and cut-mode values, the name and the lists.
void InitMatParam(TMatDat& Mat);
// Fills a new stock board from DefSTD; Nr is left to the caller.
void InitSTDBoard(TSTD& Board);
// Gives a new material of an order the standard board of DefSTD: its
// length, width, priority and four trims; the other fields stay.
void InitMOrdSTDBoard(TMOrd& M);

} // namespace velto
