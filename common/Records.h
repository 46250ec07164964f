// The record types of the program's data model: parts-list elements and
// blocks, material records, the order header with its settings and the
// per-material order data, and the small records of the material overview,
// the material-master import and the export.
//
// Conventions of every record here:
// - Lengths, angles, areas and money are velto::Currency (int64 scaled by
//   10000); counts and codes are int32_t; switches are bool; fixed-capacity
//   texts are velto::ShortString<N>; texts without a capacity are
//   std::string.
// - Every field starts at zero, false or empty, the way a freshly allocated
//   record starts. The values a new record takes (InitSTKL, InitSTDBoard,
//   InitMatParam ...) are set by the helpers of common/Defaults.h.
// - Lists whose entries are referred to from elsewhere (grid rows, the row
//   clipboard, the material combo of the order window, the block members of
//   the NC writers) hold their entries through std::unique_ptr so that an
//   entry keeps its address while the list changes: TOrdDat::Elemente,
//   TOrdDat::Blocke and TOrdDat::Materialien. Every other list is a
//   std::vector of plain values, addressed by index as the file formats do.
// - Records are copied field by field with their lists (a copied TSTKL takes
//   its grooves and windows along).
//
// Names used elsewhere for the same fields. The NC, order, print, import and
// export code describe these records with names of their own; those names
// are spelled here as follows (their name -> the field in this header):
//
//   TSTKL
//     ElemId -> Nr                  Elnr -> ElNr
//     Aufpos -> AufPos              Stuck -> stuck
//     Drehbar -> drehbar            Reserve1, Reserve2 -> Zahl1, Zahl2
//     ListPos -> ZeilenNr           StklStatus -> Status
//     FensterFlag -> FensterDaten   NutenFlag -> NutDaten
//     KantenausbFlag -> AusbDaten   GehrungFlag -> GehrungDaten
//     GWFlag -> GWDaten             BlockFlag -> Blockteil
//     the groove array they call NutDaten -> Nuten (a vector of TNut, same
//       field names)
//     the five window slots they call FensterDaten with FensterPosX,
//       FensterPosY, FensterMass1, FensterMass2 -> Fenster[0..4] with
//       FensterWert1 .. FensterWert4 in that order
//     NutDaten and FensterDaten here are the two Boolean flags, never the
//       arrays.
//     Kantel..., Kanter..., Kantev..., Kanteh..., Kantehl..., Kantehr...,
//       Kantevl..., Kantevr... (kb, info, art, dicke, saum, Ub) ->
//       Kanten[0..7].kb/info/art/dicke/saum/Ub with the index constants
//       KanteLinks (0), KanteRechts, KanteVorne, KanteHinten,
//       KanteHintenLinks, KanteHintenRechts, KanteVorneLinks,
//       KanteVorneRechts (7)
//     GWlivo, GWlihi, GWrehi, GWrevo (corner mitre angles) -> GWEcke1 ..
//       GWEcke4 by corner number: 1 front-left, 2 back-left, 3 back-right,
//       4 front-right (the numbering of the mitres Gehrung1 .. Gehrung4)
//     KorrGehrung<k>L, KorrGehrung<k>Q -> Gehrung<k>LK, Gehrung<k>QK
//     Einzelauftragsnummer -> AuftrName
//   TBlock: block number -> Nr; count -> Stuck; material name -> Material;
//     members -> Teile; edge flags (bit weights 1, 2, 4, 8) -> Kante1 ..
//     Kante4; status bits -> Status (added)
//   TBlockTeil: block number -> BlockNr; the member row's ElemId -> TeilNr;
//     the member line's flag -> Schalter; the further fields (AufPos, Text,
//     PosX, PosY, Drehbar, Gedreht, Optlange, Optbreite, NCTeilNr, Status,
//     MemberNr) are added with these names. The "owned object" of a member
//     is not held: no reader ever creates one.
//   TOrdParam
//     remnant Blinks, Brechts, Bvorne, Bhinten -> RestBlinks .. RestBhinten
//     remnant Lange, Flache -> RestLange, RestFlache
//     OrdReserve1 -> Festwert       the unnamed int after it -> OrdZahl1
//     OrdReserve8 -> OrdSchalter1   OrdReserve2 -> OrdZahl2
//     OrdReserve3 -> OrdSchalter2   OrdReserve4 -> OrdSchalter3
//     OrdReserve5 -> OrdZahl3       OrdReserve6 -> OrdZahl4
//     the unnamed int after fachdrehen -> OrdSchalter4 (a bool)
//     OrdReserve7 -> OrdZahl5       OrdText -> Zusatztext
//     stufenlos -> Stufenlos        Stufe1 .. Stufe8 -> Stufe[1] .. Stufe[8]
//   TMatParam
//     remnant minimum length, area -> RestLange, RestFlache
//     remnant trims Blinks .. Bhinten -> RestBlinks .. RestBhinten
//     price per m2 -> Preis         ten information texts -> Info[1..10]
//     Restezusammen, Abfallezusammen are bool here
//     added: ToleranzLangs, ToleranzQuer, the feed value -> Vorschub, the
//       cut-mode value -> Schnittmodus
//   TMOrd
//     number (-1 when new) -> Zustand     thickness -> Materialstarke
//     kerf of the result header -> ErgebnisWert1
//     surface kind of the result header (1 .. 3) -> ErgebnisWert2
//     the value after the standard-board sizes (0 when new) -> STDStuck
//     "its flag := True" of a new record -> Kennzahl = 1
//     result parts (part descriptions) -> PlanInfos
//     boards used according to a result -> BenutztePlatten
//     filler pieces -> Fullteilliste     remnants -> NeueReste
//     added: Drehbarkeit (rotatability), Materialverbrauch and
//       Kantenverbrauch (consumption lists), the consumption totals, the
//       cut-time results Schnittzeiten[4].
//     The board list of a record built by the import, or written as a new
//       material file, is Platten (TSTD); the export's boards are ExpPlatten
//       (TExpFM). Each kind of board entry has its own list here.
//   TVTeil: id -> Nr; part id -> TeilId; kind letter (also called the prefix
//     text) -> Art; kind -> Typ; p text -> PosText; z text -> Bezeichnung;
//     edge code -> Kantencode; l, r, v, h texts -> KanteL, KanteR, KanteV,
//     KanteH; stacking direction -> Stapelrichtung; count on the plan (also
//     called the occurrence state) -> AnzahlPlan; part count (item s) ->
//     Teilanzahl; rectangle -> X1, Y1, X2, Y2; d values front, back, left,
//     right -> DickeV, DickeH, DickeL, DickeR
//   TSchnittplan: turned -> Kennzeichen; board kind letter -> PlattenArt;
//     byte offset -> Position; repetition count -> Anzahl
//   TMatWahl: selected -> Gewahlt; the second flag -> Merker
//   TExpFM: MatNr -> Nr; Matart -> Art; MatLg, MatBr -> Lange, Breite;
//     MatStuck -> Stuck; MatDicke -> Dicke; MatBeslinks .. MatBeshinten ->
//     Beslinks .. Beshinten
//   TMats: the second formats array -> Formate2
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/Currency.h"
#include "common/ShortString.h"

namespace velto {

// Format numbers: the version in the tag of an order file's first line and
// in the O record of a material file.
inline constexpr int32_t OrderFileVersion = 2000;
inline constexpr int32_t MatFileVersion = 1000;

// ---------------------------------------------------------------------------
// Parts-list element and blocks

// Index of an edge in TSTKL::Kanten.
enum : int {
    KanteLinks = 0,
    KanteRechts = 1,
    KanteVorne = 2,
    KanteHinten = 3,
    KanteHintenLinks = 4,
    KanteHintenRechts = 5,
    KanteVorneLinks = 6,
    KanteVorneRechts = 7,
};

// Status bits of a parts-list element.
enum : int32_t {
    StklStatusAusgeschlossen = 4, // kept out of test and optimisation
    StklStatusFehler8 = 8,        // faulty, set by the parts-list test
    StklStatusFehler16 = 16,      // faulty, set by the parts-list test
};

// The data of one edge.
struct TKante {
    ShortString<63> kb;   // edge designation
    ShortString<63> info; // edge information
    int32_t art = 0;      // kind of edge
    Currency dicke;       // edge thickness
    Currency saum;        // trim allowance
    Currency Ub;          // overhang
};

// One groove, as the groove file holds it.
struct TNut {
    int32_t NutArt = 0;
    Currency NutWert1; // x position
    Currency NutWert2; // y position
    Currency NutWert3; // length
    Currency NutWert4; // width
    int32_t NutZahl = 0;
    Currency NutWert5; // spacing
    Currency NutWert6; // depth
};

// One window of an element.
struct TFenster {
    Currency FensterWert1; // x position
    Currency FensterWert2; // y position
    Currency FensterWert3; // first size
    Currency FensterWert4; // second size
};

// One parts-list element (one row of an order).
struct TSTKL {
    int32_t Nr = 0;            // number within the order; companion lines refer to it
    ShortString<63> Aufkb;     // order designation of an imported element
    int32_t ElNr = 0;          // element number
    ShortString<35> AufPos;    // position in the order
    ShortString<63> Plakb;     // material (name of its material file)
    ShortString<63> Teilbez;   // part designation
    int32_t Zahl1 = 0;
    int32_t Zahl2 = 0;
    ShortString<35> Belagikb;  // inner surface coating
    ShortString<35> Belagakb;  // outer surface coating
    int32_t ZeilenNr = 0;      // row position when the order was last saved
    int32_t Status = 0;        // bit set, see StklStatus...
    int32_t stuck = 0;         // quantity
    Currency Zuslange;         // cut length
    Currency Zusbreite;        // cut width
    Currency Optlange;
    Currency Optbreite;
    bool drehbar = false;
    bool verwenden = false;    // a new element takes the default edge trims
    bool FensterDaten = false; // has windows
    bool NutDaten = false;     // has grooves
    bool AusbDaten = false;    // one processing code is 1 or 2
    bool GehrungDaten = false; // a mitre with both lengths above 0
    bool GWDaten = false;      // a mitre angle other than 0
    bool Blockteil = false;    // member of a block
    std::array<TKante, 8> Kanten{};
    int32_t KanteAusbGWHL = 0, KanteAusbGWHR = 0, KanteAusbGWVL = 0, KanteAusbGWVR = 0;
    int32_t KanteAusbMV = 0, KanteAusbMH = 0, KanteAusbML = 0, KanteAusbMR = 0;
    Currency GWhinten, GWvorne, GWlinks, GWrechts;
    Currency GWEcke1, GWEcke2, GWEcke3, GWEcke4;
    int32_t KanteAusbVL = 0, KanteAusbHL = 0, KanteAusbHR = 0, KanteAusbVR = 0;
    // Mitre lengths: mitre 1 vorne-links, 2 hinten-links, 3 hinten-rechts,
    // 4 vorne-rechts; L lengthwise, Q crosswise.
    Currency Gehrung2L, Gehrung3L, Gehrung1L, Gehrung4L;
    Currency Gehrung2Q, Gehrung1Q, Gehrung3Q, Gehrung4Q;
    // The same lengths measured over the corner's edge
    // (ComputeMitreLengthsOverEdge).
    Currency Gehrung2LK, Gehrung3LK, Gehrung1LK, Gehrung4LK;
    Currency Gehrung2QK, Gehrung1QK, Gehrung3QK, Gehrung4QK;
    std::vector<TNut> Nuten;
    std::array<TFenster, 5> Fenster{};
    ShortString<35> Auftrag;
    ShortString<35> Zusinfo;
    ShortString<50> TInfo1;
    ShortString<50> TInfo2;
    ShortString<25> AuftrName; // base name of the order file it was read from
    bool FSWZ = false;
    bool OptStatus = false;    // takes part in the optimisation
    int32_t EtikTyp = 0;       // label type
    // Set by the order reader on a row that holds values its file held
    // otherwise (numbers beyond 32 bits), to find it again; 0 otherwise.
    uint64_t ReadMark = 0;
};

// The most parts-list rows the program holds at once: in one order window
// (every material of the order, every order of a collective order) and in
// one import (every file of it together). A run takes at most
// KalviGrossteEintraege rows and filler parts of one material: the bound
// holds several such runs, or many materials or orders of ordinary size,
// and what a workshop computer holds with room to spare. A file of more
// rows is damaged or not one of ours. The order readers count a file's
// rows before they build any and refuse the order whole; the import stops
// at the first row past the bound and imports nothing; the parts-list
// editor adds no row past it, as such an order could be saved but not
// opened again. What rows cost in time and memory: README, bench/orderload.
inline constexpr std::size_t MaxOrderRows = 100000;

// The most grooves of one row: an import, which alone gives rows grooves,
// reads each count from three digits.
inline constexpr std::size_t MaxRowGrooves = 999;
// The most blocks in one order window: an import builds at most one block
// from each of its rows and writes it into that row's order only. A block
// has no bound of its own: every block line opens a block, and the member
// lines after it join that block, however many. What members take is
// bounded by the members one order file can give (MaxFileMembers,
// order/files/OrderFiles.h).
inline constexpr std::size_t MaxOrderBlocks = MaxOrderRows;

// One member of a block.
struct TBlockTeil {
    int32_t BlockNr = 0;
    Currency Lange;
    Currency Breite;
    bool Schalter = false;     // the member line's flag
    int32_t TeilNr = 0;        // Nr of the member's parts-list element
    int32_t Zahl1 = 0, Zahl2 = 0, Zahl3 = 0;
    // Used by the NC writers, the parts-list test and the import.
    ShortString<35> AufPos;    // the member row's position text
    ShortString<63> Text;
    Currency PosX, PosY;       // position inside the block
    bool Drehbar = false;
    bool Gedreht = false;      // lies turned by 90 degrees
    Currency Optlange, Optbreite;
    int32_t NCTeilNr = 0;      // part number written by the block NC file
    int32_t Status = 0;        // bit 1: layout fault
    int32_t MemberNr = 0;      // running member number, from 1 in the import
};

// Status bits of a block.
enum : int32_t {
    BlockStatusLayout = 1,
    BlockStatusMaterial = 8,
    BlockStatusTest = 16,
};

// One composite block of an order.
struct TBlock {
    int32_t Nr = 0;
    int32_t Stuck = 0;
    Currency Lange;
    Currency Breite;
    ShortString<63> Material;
    std::vector<TBlockTeil> Teile;
    bool Kante1 = false, Kante2 = false, Kante3 = false, Kante4 = false;
    int32_t Status = 0;        // BlockStatus... bits
};

// ---------------------------------------------------------------------------
// Material records

// One stock board.
struct TSTD {
    int32_t Nr = 0;            // 1-based position in the list
    Currency Lange;
    Currency Breite;
    Currency Stuck;            // boards in stock (a fixed-point count)
    int32_t Resstuck = 0;
    int32_t Prioritat = 0;
    Currency Blinks, Brechts, Bvorne, Bhinten;
    bool STDverwenden = false;
    std::string Bezeichnung;
};

// One remnant.
struct TRest {
    int32_t Nr = 0;
    Currency Lange;
    Currency Breite;
    int32_t Stuck = 0;
    int32_t ResStuck = 0;
    bool Resteverwenden = false;
};

// One filler part.
struct TFullteil {
    int32_t Nr = 0;
    ShortString<200> Bezeichnung;
    Currency Lange;
    Currency Breite;
    int32_t MaxStuckzahl = 0;
    int32_t IstStuckzahl = 0;
    bool Drehbar = false;
    bool Fverwenden = false;
};

// The optimisation parameters of a material.
struct TMatParam {
    Currency Materialstarke;   // thickness; the kernel job's margin addition
    Currency Preis;            // price per m2
    Currency RestLange;
    Currency RestFlache;
    Currency RestBlinks, RestBrechts, RestBvorne, RestBhinten;
    Currency Nachschnittab;
    Currency Nachschnittmass;  // the kernel job's gap addition
    Currency SPFSStreifenbreite;
    Currency SPFSSaumung;
    bool DefSchnittgeschwindigkeit = false;
    bool DefSagedrehzahl = false;
    std::array<ShortString<200>, 11> Info{}; // Info[1] .. Info[10]; [0] unused
    int32_t Anschnitt = 0;
    int32_t Optimierungsstufe = 0;
    int32_t fachdrehen = 0;
    bool Softforming = false, Restezusammen = false, Abfallezusammen = false, Plattensaumungaus = false;
    bool Querausrichter = false, Sageblattkuhlung = false, VorritzsageLQ = false, Seitendruck = false;
    bool VorritzsageQ = false, Langsausrichter = false, Abfallklappe = false, Finger = false;
    int32_t Beschickung = 0;
    bool Resteverwenden = false, Restezuerst = false, Fverwenden = false;
    int32_t Minstuckzahl = 0;
    int32_t Drehbarkeit = 0;   // 0 not rotatable, 1 rotatable, 2 free choice
    Currency SagedrehzahlHS, SagedrehzahlVS;
    Currency verwertbareRestlange;
    Currency maxAbfalllange;
    // Used by the material file and the kernel job.
    Currency ToleranzLangs, ToleranzQuer;
    Currency Vorschub;         // feed value, 0
    int32_t Schnittmodus = 0;  // cut-mode value, 0
};

// One material in memory: the image of a material file.
struct TMatDat {
    ShortString<200> Name;
    std::vector<TSTD> Platten;       // at most 50 (enforced by the readers)
    std::vector<TRest> Reste;        // at most 200
    std::vector<TFullteil> Fullteile; // at most 1000
    TMatParam Param;
};

// One board format of the material overview and the master import.
struct TFormats {
    int32_t Nr = 0;
    Currency Lange, Breite, Stuck;
    std::string Zeile;               // the whole source line from a master file
};

// One material of the material overview and the master import.
struct TMats {
    std::string Name;
    Currency Materialstarke;
    std::vector<TFormats> Formate;   // the standard boards
    std::vector<TFormats> Formate2;  // never filled
};

// The content of one material master file.
using TMMat = std::vector<TMats>;

// One import driver.
struct Treiber {
    std::string Datei;
};

// One board used according to an NC result, as the export reads it.
struct TExpFM {
    int32_t Nr = 0;
    std::string Art;                 // language text of a remnant or a format board
    Currency Lange, Breite;
    int32_t Stuck = 0;
    Currency Dicke;
    Currency Beslinks, Besrechts, Besvorne, Beshinten;
};

// ---------------------------------------------------------------------------
// Order header, order settings and per-material order data

// One pending booking.
struct TBuchung {
    ShortString<200> Material;
    bool Gebucht = false;
};

// The settings of an order; DefOrdParam has the same layout.
struct TOrdParam {
    int32_t Serienfaktor = 0;
    int32_t Plattenstapel = 0;
    Currency maxSchnitthohe;
    Currency Schnittgeschwindigkeit;
    Currency Sageblattstarke;        // kerf
    Currency maxSchnittlange, maxSchnittbreite;
    bool SVElemente = false, Ausschieben = false, Grundstellung = false;
    int32_t Restlage = 0;
    bool Zuschnittetiketten = false, Formatschnittetiketten = false, Restetiketten = false;
    bool Bezeichnungsliste = false, Kantenliste = false, Belagsliste = false;
    int32_t Restezusammen = 0, Abfallezusammen = 0;
    Currency SPFSStreifenbreite, SPFSSaumung;
    Currency RestBlinks, RestBrechts, RestBvorne, RestBhinten;
    Currency RestLange, RestFlache;
    Currency aussenlange;
    Currency Nachschnittab;
    Currency FertigSchnittzuschlaglangs, Fertigschnittzuschlagquer;
    int32_t Beschickung = 0;
    int32_t Festwert = 0;
    int32_t OrdZahl1 = 0;
    int32_t Anschnitt = 0;
    bool AnleimerinZangen = false;
    bool OrdSchalter1 = false;
    int32_t OrdZahl2 = 0;
    bool Sageblattkuhlung = false, VorritzsageLQ = false, VorritzsageQ = false, Seitendruck = false, Finger = false;
    bool OrdSchalter2 = false, OrdSchalter3 = false;
    bool Langsausrichter = false, Querausrichter = false, Resteverwenden = false;
    int32_t OrdZahl3 = 0, OrdZahl4 = 0;
    int32_t fachdrehen = 0;
    bool OrdSchalter4 = false;
    int32_t Optimierungsstufe = 0;
    bool Restezuerst = false;
    int32_t OrdZahl5 = 0;
    bool Plattensaumungaus = false, DefSchnittgeschwindigkeit = false, DefSagedrehzahl = false;
    bool Materialparameterverwenden = false, Fverwenden = false, Abfallklappe = false;
    ShortString<25> Zusatztext;
    bool Stufenlos = false;
    int32_t Schnitthohen = 0;
    int32_t Schnittstufe = 0;
    std::array<Currency, 9> Stufe{}; // Stufe[1] .. Stufe[8]; [0] unused
    bool FSohneVorritzer = false, ErsterStreifenzuerst = false, AnschnittohneSeitendruck = false;
    Currency maxGehrungswinkel;
    Currency maxAbfalllange;
    Currency verwertbareRestlange;
};

// Machine and time data (section Zeitdaten of Konfig.txt), followed by the
// totals block of the NC state. Configured values in seconds, metres per
// minute or millimetres as the key gives them.
struct TZeitdaten {
    int32_t Maschinennummer = 0;
    Currency SchnittkostenproSTd;    // configured in hundredths
    Currency BZRohplatte, BZFertigschnitt, Wendezeit;
    Currency SWGvor, SWGruck, BAGvor, BAGruck;
    Currency Schnittlangenoffset, Restschnittbereich, SDKollision, SDUberbreite;
    Currency Zschliessen, Zoffnen, DBhebensenken, Sagewagen, SDheben, SDsenken, RSBzeit;
    Currency ZeitOhneSchlussel;      // the field between RSBzeit and PosZ that no key fills
    Currency PosZ;
    Currency maxSchnitthohe, maxFrastiefe;
    Currency RustZeitWSchnitt, PosZeitWSchnitt;
    // Totals block, in record order (H = Currency in hundredths, G = Currency
    // in whole units, I = Int32). Nothing in the program fills it.
    int32_t SumI1 = 0;
    Currency SumH1, SumG1;
    int32_t SumI2 = 0, SumI3 = 0, SumI4 = 0, SumI5 = 0;
    Currency SumH2, SumG2, SumG3;
    int32_t SumI6 = 0, SumI7 = 0, SumI8 = 0, SumI9 = 0;
    Currency SumH3, SumG4;
    int32_t SumI10 = 0, SumI11 = 0, SumI12 = 0;
};

// One piece of a read-back cutting plan.
struct TVTeil {
    int32_t Nr = 0;                  // element number of the part, or the remnant's id
    int32_t TeilId = 0;              // part id
    ShortString<1> Art;              // "E" element, "B" block, "F" filler part, "R" remnant
    int32_t Typ = 0;                 // 1 element, 2 block, 3 filler part, 4 remnant
    Currency Lange, Breite;
    ShortString<35> PosText;         // item p of the part description
    ShortString<35> Bezeichnung;     // item z
    ShortString<4> Kantencode;
    ShortString<35> KanteL, KanteR, KanteV, KanteH;
    uint8_t Stapelrichtung = 0;      // 0 stacked along the plan's width, 1 along its length
    int32_t AnzahlPlan = 0;          // count on the plan (occurrence state in the reports)
    int32_t Teilanzahl = 0;          // part count (item s)
    Currency X1, Y1, X2, Y2;         // rectangle on the board
    std::vector<std::string> Texte;
    Currency DickeV, DickeH, DickeL, DickeR; // item d: front, back, left, right
};

// One cutting plan of a material, read back from the NC result.
struct TSchnittplan {
    Currency Lange, Breite;          // the board the plan cuts
    bool Kennzeichen = false;        // the board lies turned
    int32_t PlattenNr = 0;
    ShortString<1> PlattenArt;       // kind letter of the board
    int32_t Position = 0;            // byte offset of the plan in its file
    int32_t Anzahl = 0;              // boards cut with this plan
    std::vector<TVTeil> Teile;
    std::vector<std::string> Zeilen; // the plan's lines of the result file
};

// One part description of an NC result (one per I record).
struct TPlanInfo {
    int32_t TeilId = 0;              // item I
    int32_t ElNr = 0;                // item Z
    int32_t Typ = 0;                 // 1 element, 2 block, 3 filler part
    int32_t Anzahl1 = 0, Anzahl2 = 0; // both item s
    int32_t Wert_o = 0;              // item o
    ShortString<35> Bezeichnung;     // item z
    ShortString<35> PosText;         // item p
    ShortString<4> Kantencode;
    ShortString<35> KanteL, KanteR, KanteV, KanteH;
    Currency Lange, Breite;          // items H and W, mm
    Currency DickeV, DickeH, DickeL, DickeR; // item d, mm
};

// One board used according to an NC result (one per M record with item i
// of 1 or more).
struct TBenutztePlatte {
    ShortString<1> Art;              // kind letter, R or F
    int32_t Nr = 0;
    int32_t Anzahl = 0;              // item i: number of times used
    Currency Lange, Breite;          // items L and B, mm
    Currency WertT;                  // item T, mm
};

// One filler piece of an NC result.
struct TFullteilEintrag {
    int32_t Nr = 0;
    Currency Lange, Breite;
    int32_t Anzahl = 0;
};

// One remnant produced according to an NC result.
struct TNeuerRest {
    Currency Lange, Breite;
    int32_t Anzahl = 0;              // repetition count of the plan
    int32_t Nr = 0;                  // remnant id
};

// One entry of the material consumption.
struct TMatVerbrauch {
    ShortString<63> Name;
    int32_t Anzahl = 0;
    Currency Lange, Breite;
    Currency Plattenflache, Teileflache, Restflache; // m2
    Currency Abfallanteil;           // %
    Currency Preis;
};

// One entry of the edge consumption.
struct TKantenVerbrauch {
    ShortString<63> Bezeichnung;
    int32_t Code = 0;
    Currency Dicke;
    Currency Gesamtlange;            // mm
    Currency Preis;                  // always 0
};

// Cut-time results of one cut kind.
enum : int {
    SchnittRoh = 0,
    SchnittFormat = 1,
    SchnittBlock = 2,
    SchnittGehrung = 3,
};

struct TSchnittzeit {
    int32_t Zeit = 0;                // seconds
    Currency Kosten;
    Currency Lange;                  // cut length
    Currency Lange2;                 // second length (format cut only)
    std::array<int32_t, 3> Teilzeiten{}; // seconds
};

// One material of an order.
struct TMOrd {
    int32_t Zustand = 0;             // -1 when created
    Currency Materialstarke;
    ShortString<200> NCName;         // order name, "#", material name
    ShortString<200> Material;
    Currency STDLange, STDBreite;
    int32_t STDStuck = 0;
    int32_t STDPrioritat = 0;
    std::vector<TSchnittplan> Schnittplane;
    std::vector<TPlanInfo> PlanInfos;
    Currency ErgebnisWert1;          // kerf of the result's header line
    int32_t ErgebnisWert2 = 0;       // surface kind of the result's header line (1 .. 3)
    std::vector<TBenutztePlatte> BenutztePlatten;
    std::vector<TFullteilEintrag> Fullteilliste;
    std::vector<TNeuerRest> NeueReste;
    Currency STDBlinks, STDBrechts, STDBvorne, STDBhinten;
    TZeitdaten Zeitdaten;
    TMatParam Param;
    int32_t Kennzahl = 0;            // 1 at creation
    // Used by the order window, the import, the export and the reports.
    uint8_t Drehbarkeit = 0;         // rotatability for a new material file
    std::vector<TSTD> Platten;       // boards of a record built by the import
    std::vector<TExpFM> ExpPlatten;  // boards as the export reads them
    std::vector<TMatVerbrauch> Materialverbrauch;
    std::vector<TKantenVerbrauch> Kantenverbrauch;
    std::array<TSchnittzeit, 4> Schnittzeiten{}; // by SchnittRoh .. SchnittGehrung
    Currency SumPlattenflache, SumTeileflache, SumRestflache; // m2
    Currency Abfallanteil;           // %
    Currency Plattenwert, Teilewert, Restwert;
    Currency Preis;                  // per m2
    uint64_t ReadMark = 0;           // as TSTKL::ReadMark
};

// The order header.
struct TOrdDat {
    ShortString<200> Name;
    ShortString<200> AuftrDatei;
    ShortString<200> SammelDatei;
    std::vector<std::unique_ptr<TSTKL>> Elemente;
    std::vector<std::unique_ptr<TBlock>> Blocke;
    std::vector<ShortString<200>> Belage;
    std::vector<std::unique_ptr<TMOrd>> Materialien;
    std::vector<TBuchung> Buchungen;
    TOrdParam Param;
};

// One order of a collective order.
struct TSammelPos {
    ShortString<255> AuftrDatei;
    ShortString<255> Material;
    ShortString<255> NCName;
};

// One material chosen for a run.
struct TMatWahl {
    ShortString<63> Material;
    bool Gewahlt = false;
    bool Merker = false;
};

} // namespace velto

namespace velto {

// Mitre lengths over the edge of one corner: L and Q are the corner's two
// mitre lengths, K its processing code (KanteAusbGW...), d the absolute
// difference between dicke and saum of the corner's edge. When K is below
// 3 and neither length is 0, LK = L + d * sqrt(1 + (L/Q)^2) and
// QK = Q + d * sqrt(1 + (Q/L)^2), each added term taken to four decimals
// (halves to even); otherwise LK = L and QK = Q.
void MitreLengthsOverEdge(Currency L, Currency Q, int32_t K, Currency d, Currency& LK, Currency& QK);

// Sets the eight Gehrung<k>LK / Gehrung<k>QK of an element from its mitre
// lengths, corner codes and corner edges (mitre 1 vorne-links, 2
// hinten-links, 3 hinten-rechts, 4 vorne-rechts). Every reader of order
// files calls it right after reading an element's mitre lengths.
void ComputeMitreLengthsOverEdge(TSTKL& Elem);

} // namespace velto
