// Import drivers: INI files "*.ueb" in the Treiber folder that say how a
// parts list (and optionally a material list) written by another system is
// laid out: separated fields or fixed columns, lines to skip, the code page,
// a converter program to run first, and where every known field stands in a
// line and how its value is scaled.
//
// Field definition syntax (one key per field):
//   <column>[,<length>][:*<n> | :/<n>]  [! comment]
// In the separated layout the column is the field number and a length is
// ignored; in the fixed layout the column is the position of the first
// character (from 1) and the length the number of characters. With a
// header (Header > 0) the columns come from the captions of the input and
// the values here are ignored.
#pragma once

#include "common/Currency.h"

#include <array>
#include <cstdint>
#include <string>

namespace velto {

// One field definition of an import driver.
struct TImpDat {
    std::string Name;              // the driver key, as spelled in the key tables
    int32_t Column = 0;            // field number or first position, from 1; 0 = not given
    int32_t Length = 0;            // characters in the fixed layout; 0 = not given
    Currency Factor = Currency::fromInt(1);
    bool Undefined = true;         // true unless Column and Length are both non-zero
};

inline constexpr std::size_t ImportSTKLCount = 71;
inline constexpr std::size_t ImportMATCount = 10;

// The definitions of section "Stuckliste" and "Materialliste", in the order
// of ImportSTKLKeys and ImportMATKeys.
using TImportSTKLDef = std::array<TImpDat, ImportSTKLCount>;
using TImportMATDef = std::array<TImpDat, ImportMATCount>;

extern const std::array<const char*, ImportSTKLCount> ImportSTKLKeys;
extern const std::array<const char*, ImportMATCount> ImportMATKeys;

// Indices of the keys the import addresses by name.
enum TImportSTKLField : int {
    IFAufkb = 0, IFPlakb, IFAuftrag, IFElnr, IFStuck, IFZuslange, IFZusbreite, IFOptlange, IFOptbreite,
    IFDrehbar, IFBearb, IFOptStatus, IFTeilbez,
    IFKantevkb, // 6 keys per side from here: kb, info, art, dicke, saum, Ub; sides v, h, l, r
    IFBelagikb = 37, IFBelagakb, IFAufpos, IFZusinfo, IFNutDaten,
    IFKanteAusbVL, IFKanteAusbVR, IFKanteAusbHL, IFKanteAusbHR,
    IFKanteAusbMV, IFKanteAusbMH, IFKanteAusbML, IFKanteAusbMR,
    IFGehrung1L, IFGehrung1Q, IFGehrung2L, IFGehrung2Q, IFGehrung3L, IFGehrung3Q, IFGehrung4L, IFGehrung4Q,
    IFGWlinks, IFGWrechts, IFGWvorne, IFGWhinten,
    IFGWhili, IFGWhire, IFGWvore, IFGWvoli,
    IFTInfo1, IFTInfo2, IFEtikTyp, IFFensterDaten, IFBlockDaten,
};
enum TImportMATField : int {
    IMMAufkb = 0, IMLange, IMBreite, IMMStuck, IMDicke, IMMDrehbar, IMBeslinks, IMBesrechts, IMBeshinten, IMBesvorne,
};

// The values of section "Daten".
struct TImportDriver {
    std::string Name;
    std::string Stkliste;
    bool Ascii = false;            // the input is in the OEM code page
    std::string Separator;         // one character (UTF-8), empty for the fixed layout
    std::string Matliste;
    int Header = 0;
    int Start = 0;
    std::string KonvEXE;
    std::string KonvStklistext = ".csv";
};

// The OEM code page an ASCII driver's input is read in.
inline constexpr int ImportOemCodePage = 850;

// Reads section "Daten" of a driver file. A missing file reads as an empty
// one: no name, no separator (fixed layout).
TImportDriver ReadImportDriver(const std::string& DriverPath);

// One field definition from its driver value (syntax above).
void ParseFieldDefinition(const std::string& Value, const std::string& Key, const TImportDriver& Driver,
                          TImpDat& Def);

// Reads every key of sections "Stuckliste" and "Materialliste".
void LoadFieldDefinitions(const std::string& DriverPath, const TImportDriver& Driver, TImportSTKLDef& STKLDef,
                          TImportMATDef& MATDef);

// The value of an undefined field, as text (it goes through the field's
// conversion like a read value, without a factor). Names that are no key
// give an empty text.
std::string GetDefaultValue(const TImpDat& Def);

} // namespace velto
