// The program's folders and data files, and the unit of measure. Computed
// once at start-up by InitPaths; every folder ends with "/".
#pragma once

#include <string>

namespace velto {

// The program folder and the fixed files and folders beneath it.
inline std::string ProgPfad;
inline std::string DatenPfad;
inline std::string IniDatei;          // the program's own INI file (<program>.ini)
inline std::string KonfigDatei;       // Daten/Konfig.txt
inline std::string DesktopPfad;       // table layout file
inline std::string StatusDatei;
inline std::string MailDatei;
inline std::string BezeichnungDatei;
inline std::string BelagDatei;
inline std::string KantenDatei;
inline std::string PrintDefDatei;
inline std::string PrintKopfDatei;
inline std::string ImagesPfad;
inline std::string SprachenPfad;
inline std::string TreiberPfad;
inline std::string SprachDatei;       // the language file in use (replaced when the language list is loaded)

// Configurable folders (section "System" of Konfig.txt), default ProgPfad.
inline std::string Stucklistenpfad;   // order files
inline std::string Materiallistenpfad; // material files
inline std::string NCDatenPfad;       // always ProgPfad + "NCDaten/"
inline std::string ImportPfad;
inline std::string Datenexportpfad;
inline std::string Modulpfad;

// Unit of measure, set by LoadMasseinheit.
inline int Masseinheit = 0;           // 0 millimetres, 1 inches
inline int MassDezimal = 1;           // 1 for millimetres, 3 for inches
inline std::string MassText = "mm";
inline std::string MeterText;
inline std::string Meter2Text;
inline std::string MeterproMinuteText;
inline std::string UproMinuteText;

// The name of the program file; the program's INI file is this name + ".ini".
inline constexpr const char* ProgramFileName = "velto_plan";

// Computes every path global from the program folder (the folder of the
// executable; tests point it anywhere) and then calls LoadMasseinheit.
void InitPaths(const std::string& programFolder);

// Sets the unit globals from Konfig.txt and the language file in use.
void LoadMasseinheit();

// A folder value as stored in a configuration file, made usable here:
// backslashes become "/", an empty value or one that names a Windows drive
// or network share gives `fallback`, a relative value is taken relative to
// `base`; the result ends with "/". Exposed for the configuration dialog.
std::string ConfiguredFolder(const std::string& value, const std::string& base, const std::string& fallback);

} // namespace velto
