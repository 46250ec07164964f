// The settings the configuration dialog edits, read from and written to
// Konfig.txt and the table layout file without any window, plus the backup
// and restore of the configuration files. The dialog is a thin layer over
// this unit.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace velto {

// Every value of the dialog as it is stored. Lengths are millimetres.
struct TKonfigSettings {
    // [System]
    std::string Stucklistenpfad, Materiallistenpfad, Datenexportpfad, Importpfad, Diskdrive;
    int Masseinheit = 0;
    bool Touchkeyboard = false;
    // [Auftrag] colours (BGR integers)
    int Elementfarbe = 15780518;
    int Fullteilfarbe = 12632256;
    int Restfarbe = 7972351;
    // [SPLAN]
    bool PrintBackground = true;
    // [Maschine] and the margin of the standard board
    double maxSchnittlange = 0, maxSchnittbreite = 0, Sageblattstarke = 0, aussenlange = 0;
    double STDSlinks = 0;
    // [MaterialOpti2]
    int Drehbarkeit = 0;
    // [Mat] info1 ... info10
    std::array<std::string, 10> Info;
    // [Auftrag]
    bool Reservieren = false;
    int Serienfaktor = 0;
    bool ErsterStreifenzuerst = true;
    // [STDMaterial]
    double STDlange = 0, STDBreite = 0;
    int STDStk = 0, STDminSTk = 0, STDPrioritat = 0;
    bool STDVerwenden = true;
    // [Fullteile]
    double Flange = 0, Fbreite = 0;
    int FmaxZahl = 0;
    std::string FBezeichnung;
    bool Fdrehbar = true, Fverwenden = true;
    // [STDElement]
    double ElemNr = 0, Stk = 0, Lange = 0, Breite = 0;
    int PosNr = 0;
    bool PosNrEmpty = false; // with PosNr 0: no default position, stays empty
    std::string Material, Bezeichnung;
    bool Drehbar = true;
};

// The decimals of a millimetre that Konfig.txt keeps of a length.
constexpr int KonfigLengthDecimals = 1;

// Reads every key of the dialog with its default.
TKonfigSettings ReadKonfigSettings(const std::string& KonfigFile);
// Writes every key of the dialog, keeping all other lines of the file.
// Lengths (millimetres) go out with KonfigLengthDecimals decimals, rounded;
// whole numbers with the fraction cut off. The file is written once, with
// every key or (false) not at all; ErrorNumber (optional) gets the error
// number of a file that cannot be written (TIniBatch::Write).
bool WriteKonfigSettings(const TKonfigSettings& S, const std::string& KonfigFile, int* ErrorNumber = nullptr);
// The characters that the code page cannot hold, in the file (one saved as
// UTF-8 by an editor) and in the dialog's texts: a write refuses them.
std::string KonfigUnwritableCharacters(const TKonfigSettings& S, const std::string& KonfigFile);
// The same for any settings file and the texts about to go into it.
std::string IniUnwritableCharacters(const std::string& IniFile, const std::string& Texts);

// A folder typed or picked in the dialog as it is stored: with a trailing
// separator added when missing; an empty text stays empty (it means "not
// set", the program folder).
std::string FolderForIni(const std::string& Text);

// One row of the input options: Mode 0 "Std.", 1 "Copy", 2 "Empty"; Skip.
struct TInputOption {
    int Mode = 2;
    bool Skip = false;
    friend bool operator==(const TInputOption&, const TInputOption&) = default;
};
constexpr int InputOptionRows = 8;
// [Auftrag] IOL1 ... IOL8 of a table layout file (default "2 -1").
std::array<TInputOption, InputOptionRows> ReadInputOptions(const std::string& LayoutFile);
bool WriteInputOptions(const std::array<TInputOption, InputOptionRows>& Options, const std::string& LayoutFile,
                       int* ErrorNumber = nullptr);

// The configuration files that backup and restore copy, in order:
// Konfig.txt, the program's INI file, the current layout file, PrintDef.txt,
// PrintKopf.txt, Status.txt, Kanten.txt, Mailadressen.txt, Bezeichnung.txt,
// Belag.txt (from the path globals).
std::vector<std::string> KonfigFileSet();

// Copies File into Folder under its own name. False when the folder or the
// file does not exist or the copy failed; the copy replaces an existing file
// only once it is completely written.
bool CopyFileToFolder(const std::string& File, const std::string& Folder);

// Copies the set into Folder; returns how many files were copied.
int BackupKonfig(const std::string& Folder);
// Copies the set back from Folder: the program's INI file into ProgPfad,
// all others into DatenPfad. Returns how many files were copied.
int RestoreKonfig(const std::string& Folder);

} // namespace velto
