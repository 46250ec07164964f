// Records shared by the NC writers: the NC state of an order window with
// its cut list, the error records of the parts-list test, and the context
// every writer gets from its caller (program name, clock, code page,
// settings, folder, message service).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/Currency.h"
#include "common/Records.h"

namespace velto {

// The format version written into the V line of every NC file.
inline constexpr const char* NCFormatVersion = "102";

// One entry of a cut list: one saw cut or one strip of a cut sequence.
struct TOSchnittliste {
    int32_t Art = 0;            // 1..8, see the cut-sequence generator
    int32_t Wert = 0;           // measure of the cut, 0.1 mm, kerf subtracted
    uint8_t Randflag = 0;       // the cut lies on the outer edge of a block
    int32_t TeilArt = 0;        // kind of the single piece of a finished strip (2, 14)
    int32_t TeilRef = -1;       // index into the part-instance texts, -1 none
    std::string Text;           // part-instance text of a finished strip
    uint8_t Fertig = 0;         // the strip yields one finished piece
    uint8_t Richtung = 0;       // 0 first direction, 1 crossing direction
    int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    int32_t Anzahl = 0;         // identical strips merged into this entry
    int32_t RestNr = 0;         // remnant number (0 or less: none)
    int32_t RestBreite = 0, RestLange = 0;
    int32_t Ebene = 0;          // program level, the s item
};

// One remnant number given out while one .ncr file is written.
struct TNeuRestNr {
    int32_t Nr = 0;
    int32_t Breite = 0;
    int32_t Lange = 0;
};

// The NC state of one order window.
struct TONCGlobal {
    std::vector<TOSchnittliste> Schnittliste;
    int32_t LetzterIndex = -1;       // last valid cut-list entry, -1 when empty
    int32_t Rand1 = 0;               // first edge trim, 0.1 mm
    int32_t Rand2 = 0;               // second edge trim, 0.1 mm
    int32_t Schnittmodus = 0;        // 0 while the main NC file is written
    int32_t MinWert = 0;             // scratch value of the level regrouping
    std::vector<TNeuRestNr> NeueReste;
    int32_t NachsteRestNr = 1;
    TZeitdaten Zeitdaten;
    std::vector<std::string> TeilTexte;   // part-instance texts
    std::vector<int32_t> TeilEintrage;    // job entry each text was taken from
};

// One faulty element found by the parts-list test.
struct TError {
    int32_t Id = 0;
    std::string Info;
    std::string Name;
    std::string Text;
    int32_t Code = 0;
    // A block's entry: the block's place in the order's block list (blocks
    // of one number are told apart by it; a fault of the whole material
    // has a row's code but names a block); -1 for a row's entry.
    int32_t BlockIndex = -1;
};
using TErrorArray = std::vector<TError>;

// The default order settings that the NC writers read (a snapshot taken at
// the start of a run, so that two order windows cannot disturb each other).
struct NcSettings {
    bool ErsterStreifenzuerst = false;
    bool AnschnittohneSeitendruck = false;
    bool FSohneVorritzer = false;
    bool Stufenlos = false;
    int32_t Schnitthohen = 0;
    std::array<Currency, 9> Stufe{};
    bool STDBezNumeric = false;      // board designations are numbers
};

// Local date and time as the HA line writes it.
struct NcDateTime {
    int Day = 1, Month = 1, Year = 2000;
    int Hour = 0, Minute = 0, Second = 0;
};

// What a writer needs besides its data.
struct NcContext {
    std::string ProgName;
    std::string ProgVersion;
    std::string KernelVersion;       // version text of the kernel's result (.ncr)
    std::string NcFolder;            // NCDatenPfad
    int CodePage = 1252;             // code page of the files
    NcSettings Settings;
    std::function<NcDateTime()> Clock;  // null: the system's local time
    // Shows an error message (text, caption); null: nothing is shown.
    std::function<void(const std::string& Text, const std::string& Caption)> ShowError;
};

// Settings from DefOrdParam and STDBezNumeric as they stand now.
NcSettings NcSettingsFromDefaults();
// A context from the program's globals: ProgName, ProgVersion, NCDatenPfad,
// the system code page, the settings now and the local clock. The caller
// adds the kernel version text and the message service.
NcContext DefaultNcContext();

} // namespace velto
