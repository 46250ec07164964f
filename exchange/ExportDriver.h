// Export drivers: INI files "*.exp" in the driver folder that tell how an
// order is written as a plain text file. A driver holds the output file
// name, the preview font, the left margin, eleven text templates and a
// format for each variable of the fixed variable table.
//
// The import has a record of its own called TImpDat, so the export's
// records live in namespace velto::ExportUnit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velto {

class IniStore;

namespace ExportUnit {

// The largest placeholder width and left margin (in characters) a driver
// may ask for, as on the driver page; larger values in a driver file are
// taken as these.
constexpr int MaxFieldWidth = 1000;
constexpr int MaxLeftMargin = 100;

// Kinds of an export variable.
enum : int32_t {
    ArtText = 0,
    ArtInteger = 1,
    ArtDecimal = 2,
};

// One variable of the table together with its format.
struct TImpDat {
    std::string Name;          // written in templates as "{" Name "}"
    int32_t Art = ArtText;
    // Text: the maximum length as decimal digits; decimal: the calculation
    // (an operator character and an operand); no meaning for integers.
    std::string Dim;
    std::string Beschreibung;  // shown in the variable list
    bool Linksb = false;       // text: padded on the right
    int32_t MinFeldbreite = 0; // width of the placeholder
    int32_t Nachkomma = 0;     // decimal: number of decimals
    bool Allklein = false;     // text: lower case
    bool Allgross = false;     // text: upper case
};

// The variable table of one export window.
struct TexpDef {
    std::vector<TImpDat> Vars;
};

// Number of variables of the table.
inline constexpr int ExportVarCount = 107;

// Fills Def with the 107 variables in table order, formats at their
// defaults and descriptions from the active language file.
void BuildVarTable(TexpDef& Def);

// Position of the variable in the table (name compared ignoring case and
// outer blanks); -1 when the table has no such variable.
int FindVar(const TexpDef& Def, const std::string& Name);

// Position of the variable in the built-in table (same matching as
// FindVar); -1 for a name that is not in it.
int VarIndex(const std::string& Name);

// The eleven template keys in the order a driver writes them.
const std::vector<std::string>& TemplateKeys();

// ---- Templates ----

// The stored form J of an editor's lines: empty lines at the end are
// removed from Lines itself; every other line is followed by "{@}", a line
// of blanks contributes only "{@}".
std::string JoinTemplateLines(std::vector<std::string>& Lines);

// Splits a template text into editor lines: each "{@}" ends a line; text
// after the last "{@}" becomes a last line unless it is blank.
std::vector<std::string> SplitTemplateText(const std::string& Text);

// Writes J under Key of section CONFIG in pieces: Key holds a quote and all
// of J, Key<k> a quote and J from character 253*k + 1 on, for every k with
// 253*k < length of J. An empty J writes the bare key with an empty value.
void WriteTemplate(IniStore& Store, const std::string& Key, const std::string& J);

// Reads the template under Key of section CONFIG: Key, Key1, Key2 ... up to
// the first missing or empty key, each value (at most 254 characters) with
// its leading quote removed, joined.
std::string ReadTemplate(const IniStore& Store, const std::string& Key);

// ---- Driver files ----

// Section GLOBAL of a driver.
struct TExportGlobal {
    std::string Expfile;  // output file name, without folder
    std::string FontName;
    std::string Fontsize; // as text, as the edit holds it
    bool Fontbold = false;
    int LiRand = 0;       // left margin in blanks
};

// Everything a driver file holds, as the driver page edits it.
struct TExportDriver {
    TExportGlobal Global;
    // Editor lines of each template, by the index of the key in
    // TemplateKeys().
    std::vector<std::vector<std::string>> Templates = std::vector<std::vector<std::string>>(11);
};

// Replaces the file with the driver: section GLOBAL, section CONFIG in the
// fixed order, then one section per variable of Def in table order. The
// templates' trailing empty lines are removed from Driver itself (as the
// editors lose them). Written through the safe writer: a failure leaves an
// older file as it was. ErrorNumber gets the system error on failure:
// EILSEQ, with the characters in Unwritable (optional), when the code page
// cannot hold a character of a template or setting.
bool WriteExportDriver(const std::string& FileName, TExportDriver& Driver, const TexpDef& Def,
                       int* ErrorNumber = nullptr, std::string* Unwritable = nullptr);

// Reads the formats of every variable of Def from the driver file (missing
// keys and sections give the defaults; sections naming no variable of the
// table are ignored).
void ReadExportFormats(const std::string& FileName, TexpDef& Def);

// Reads the whole driver for editing: GLOBAL (FontName and Fontsize empty
// by default), the templates as editor lines and the formats into Def.
void ReadExportDriver(const std::string& FileName, TExportDriver& Driver, TexpDef& Def);

// The GLOBAL values the export page reads when a driver is chosen.
struct TExportPageSettings {
    std::string Expfile;
    std::string FontName = "Arial";
    int Fontsize = 10;
    bool FontBold = false;
};
TExportPageSettings ReadExportPageSettings(const std::string& FileName);

} // namespace ExportUnit
} // namespace velto
