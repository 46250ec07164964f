// The kernel's binary interface, shared by libKalvi.so and the program that
// loads it: records, constants and the callback type, no routines.
//
// Both sides are built for x86-64. Non-pointer fields keep their historic
// byte offsets; a dynamic array crosses as { first element, count, reserved }
// (16 bytes). The static_asserts at the end pin every offset and size, so a
// change that would break the other side does not compile.
//
// Ownership: the caller owns the job (TOptiDat), its three arrays and the
// control record (TOptiControl); they stay valid and untouched from
// KalviStart until OPTI_RESULT has been handled (or OptiThreadFree returned).
// The result record and its plans belong to the kernel object and stay valid
// until the next KalviStart or OptiThreadFree; the caller may read and write
// elements in place but never resizes or frees them. Whoever allocated an
// array is the only side that resizes or frees it.
#pragma once

#include <cstddef>
#include <cstdint>

// A dynamic array across the boundary. Count is the number of elements;
// Data is null when the array is empty.
template <typename T>
struct TDynArray {
    T* Data;
    int32_t Count;
    int32_t Reserved;
};

// What the kernel takes, checked before it plans (anything beyond ends the
// run with an error): every length, trim and limit within 1 km in tenths of
// a millimetre, and counts whose sum over all parts (and a board's stock)
// stays within KalviGrossteAnzahl. The Int32 arithmetic of the planning
// carries sums and differences of such lengths without overflow.
constexpr int32_t KalviGrossteLange = 10'000'000;
constexpr int32_t KalviGrossteAnzahl = 1'000'000'000;
// The most entries (parts and filler parts together) of one job. Each entry
// stands in every list of every strategy run at once, so a run's memory and
// time grow with them; a larger job is refused before any list is made.
constexpr int32_t KalviGrossteEintraege = 20'000;

// One part or filler part (104 bytes). Lengths in tenths of a millimetre.
struct TOptiTeil {
    int32_t Reserved0;      // 0: caller's NC part number; not read
    int32_t Zahlindex;      // 4: own index on entry; after the run the index of the entry it was merged into
    int32_t Zeilenindex;    // 8: caller's row index; carried, not read
    int32_t Reserved12;     // 12: caller -1; not read
    int32_t TeilNr;         // 16: caller's element number (filler parts -1); not read
    int32_t Lange;          // 20
    int32_t Breite;         // 24
    int32_t Stuckzahl;      // 28: quantity; filler parts: available, after the run used
    int32_t Verbraucht;     // 32: caller 0; filler parts: 0 after the run
    int32_t Reserved36[5];  // 36: caller data (a counter and four side counters); not read
    int32_t Reserved56;     // 56: not read
    uint8_t Drehbar;        // 60: may be turned by 90 degrees
    uint8_t Pad61[3];
    int32_t Kennung;        // 64: parts merge only when equal
    int32_t Gruppe;         // 68: lower groups are planned first
    int32_t Mehrmenge;      // 72: extra pieces allowed beyond Stuckzahl
    int32_t Mindermenge;    // 76: pieces that may be left unmade
    int32_t Reserved80;     // 80: caller's entry kind (filler parts 2); not read
    uint8_t Pad84[4];
    double Gewicht;         // 88: weighted area of one piece (m^2), set by the kernel
    int32_t Reserved96;     // 96: caller 0; not read
    uint8_t Pad100[4];
};

// One stock board (64 bytes).
struct TOptiPlatte {
    int32_t Zeilenindex;    // 0: caller's index in its board list; carried, not read
    int32_t Reserved4[2];   // 4: not read
    int32_t Typ;            // 12: board type 0, 1 or 2
    int32_t Lange;          // 16
    int32_t Breite;         // 20
    int32_t Bestand;        // 24: boards in stock (never changed in the caller's array)
    int32_t Verbraucht;     // 28: boards used (caller 0; never changed in the caller's array)
    double Prioritat;       // 32: a higher value lowers the board's score
    int32_t RandB1;         // 40: edge trims (0.1 mm)
    int32_t RandB2;         // 44
    int32_t RandL1;         // 48
    int32_t RandL2;         // 52
    int32_t PlattenNr;      // 56: caller's board number; not read
    uint8_t Pad60[4];
};

// The control record of a run (8 bytes, owned by the caller).
struct TOptiControl {
    uint8_t Abbruch;        // 0: the caller sets 1 to stop the run
    uint8_t Pad1[3];
    int32_t Prozent;        // 4: progress 0..100, written before each progress message
};

// One element of a cutting plan (48 bytes). Element 0 describes the board.
struct TGrafikElement {
    int32_t Art;            // 0: kind
    int32_t Index;          // 4: part / filler index, -1 otherwise; element 0: Anzahl (boards cut)
    int32_t Lange;          // 8: extent along Y (kerf included)
    int32_t Breite;         // 12: extent along X (kerf included)
    int32_t X;              // 16
    int32_t Y;              // 20
    uint8_t Gedreht;        // 24: element 0: plan orientation; otherwise a working flag
    uint8_t Pad25[7];
    double Wert;            // 32: element 0: board index in Platten; parts: weight
    int32_t Stufe;          // 40: element 0: relaxation stage of the repetition count
    int32_t Reserved44;     // 44: 0 in a result
};

using TGrafikListeArray = TDynArray<TGrafikElement>;   // one cutting plan
using TGrafikListeDArray = TDynArray<TGrafikListeArray>; // all plans of a run

// The job record (160 bytes), owned and filled by the caller.
struct TOptiDat {
    uint8_t Typ0Vorne;          // 0
    uint8_t Pad1[3];
    int32_t MaxMass1;           // 4
    int32_t MaxMass2;           // 8
    int32_t Besaumung;          // 12
    int32_t Besaumbreite;       // 16
    int32_t Reserved20[3];      // 20: not read
    int32_t Blockung;           // 32
    int32_t BlockungMin;        // 36
    int32_t Schnittbreite;      // 40: kerf
    uint8_t Typ0Erzwingen;      // 44
    uint8_t NachfullOption;     // 45
    uint8_t RestZuStreifen;     // 46
    uint8_t OhneAnzahlPrufung;  // 47
    int32_t Reserved48;         // 48: not read
    int32_t MinRestLange;       // 52
    int32_t MinRestBreite;      // 56
    uint8_t Pad60[4];
    double MinRestFlache;       // 64: m^2
    int32_t Strategien;         // 72: 1..72
    int32_t Modus;              // 76: 0 = length mode
    int32_t Richtung;           // 80: 0, 1 or 2
    int32_t Serienteiler;       // 84
    uint8_t GruppenDoppelt;     // 88: caller's own flag, not read
    uint8_t Pad89[3];
    int32_t ReserveLange;       // 92: length mode: remnant kept at a board's end
    int32_t AbfallLange;        // 96: length mode: leftovers up to this length are waste
    uint8_t RestQuer;           // 100
    uint8_t Typ2Lauf;           // 101
    uint8_t SerieAktiv;         // 102
    uint8_t Pad103;
    int32_t Reserved104;        // 104: not read
    uint8_t Pad108[4];
    TDynArray<TOptiTeil> Teile;       // 112: parts
    TDynArray<TOptiPlatte> Platten;   // 128: stock boards
    TDynArray<TOptiTeil> Fullteile;   // 144: filler parts
};

// The result record (64 bytes); it lives inside the kernel object.
struct TOptiErgebins {
    int32_t Dauer;              // 0: elapsed microseconds of the run
    uint8_t Version[25];        // 4: length byte, then up to 24 characters (no terminating zero)
    uint8_t Pad29[3];
    int32_t Status;             // 32: -1 no usable result, 0 stopped after a complete solution, 1 finished
    int32_t Code;               // 36: a KALVI_ outcome code
    int32_t Reserved40;         // 40: 0
    uint8_t Pad44[4];
    TGrafikListeDArray Plane;   // 48: the cutting plans of the best solution
};

// Outcome codes (TOptiErgebins::Code).
enum : int32_t {
    KALVI_OK = 0,
    KALVI_ERROR = -1,      // internal error, or a job the kernel does not take
    KALVI_NO_STOCK = -2,   // parts left open and no stock left
    KALVI_NO_FIT = -3,     // parts left open that fit on no board still in stock
    KALVI_STOPPED = -4,    // stopped by the caller
};

// Messages to the caller.
enum : uint32_t { WM_OPTI = 1024 };
enum : uintptr_t { OPTI_RESULT = 0, OPTI_PROGRESS = 1 };

// Element kinds (TGrafikElement::Art).
enum : int32_t {
    ART_ENTFERNT = -1,      // removed entry inside working lists
    ART_STREIFEN = 1,       // strip; also element 0, the board header
    ART_TEIL = 2,           // part
    ART_REST_X = 3,         // leftover area beside placed parts
    ART_REST_Y = 4,         // leftover area above placed parts
    ART_RESTSTREIFEN = 5,   // rest strip closing a section
    ART_SCHNITT = 6,        // trim cut inside a strip sequence
    ART_SCHNITT_VORN = 7,   // leading trim cut
    ART_SCHNITT_HINTEN = 8, // trailing trim cut
    ART_NUTZREST = 9,       // area that is a usable offcut
    ART_ENDREST = 10,       // final leftover of a raw plan (never in a result)
    ART_RESTKANDIDAT = 12,  // offcut candidate
    ART_VERBUND = 13,       // merged strip (only during recording)
    ART_FULLTEIL = 14,      // filler part
    ART_SPALTE = 15,        // column header inside the generator (never in a result)
};

// Messages go to a message procedure plus its context, called on the
// kernel's worker thread.
// OPTI_PROGRESS (LParam 0) has send meaning: the worker waits until the call
// returns, and the handler may read Prozent. OPTI_RESULT (LParam = address of
// the kernel object's TOptiErgebins) has post meaning: the handler queues it
// and returns; it must neither free the kernel object nor wait for the UI.
// A null procedure stands for "no window": nothing is called.
typedef void (*KalviMsgProc)(void* Context, uint32_t Msg, uintptr_t WParam, intptr_t LParam);

// The three exports, bound by name with dlsym ("OptiThreadCreate",
// "OptiThreadFree", "KalviStart"). KalviStart returns non-zero when the worker
// took the job, 0 when it started nothing (null argument, a run still busy, or
// a worker that already ended after 50 s without a job).
typedef void (*TOptiThreadCreate)(void** Thread, KalviMsgProc Proc, void* Context);
typedef void (*TOptiThreadFree)(void* Thread);
typedef int32_t (*TKalviStart)(void* Thread, TOptiControl* Control, TOptiDat* Job);

static_assert(sizeof(TDynArray<TOptiTeil>) == 16);
static_assert(offsetof(TDynArray<TOptiTeil>, Data) == 0 && offsetof(TDynArray<TOptiTeil>, Count) == 8);

static_assert(sizeof(TOptiTeil) == 104);
static_assert(offsetof(TOptiTeil, Zahlindex) == 4 && offsetof(TOptiTeil, Zeilenindex) == 8);
static_assert(offsetof(TOptiTeil, TeilNr) == 16 && offsetof(TOptiTeil, Lange) == 20);
static_assert(offsetof(TOptiTeil, Breite) == 24 && offsetof(TOptiTeil, Stuckzahl) == 28);
static_assert(offsetof(TOptiTeil, Verbraucht) == 32 && offsetof(TOptiTeil, Reserved36) == 36);
static_assert(offsetof(TOptiTeil, Reserved56) == 56 && offsetof(TOptiTeil, Drehbar) == 60);
static_assert(offsetof(TOptiTeil, Kennung) == 64 && offsetof(TOptiTeil, Gruppe) == 68);
static_assert(offsetof(TOptiTeil, Mehrmenge) == 72 && offsetof(TOptiTeil, Mindermenge) == 76);
static_assert(offsetof(TOptiTeil, Reserved80) == 80 && offsetof(TOptiTeil, Gewicht) == 88);
static_assert(offsetof(TOptiTeil, Reserved96) == 96);

static_assert(sizeof(TOptiPlatte) == 64);
static_assert(offsetof(TOptiPlatte, Typ) == 12 && offsetof(TOptiPlatte, Lange) == 16);
static_assert(offsetof(TOptiPlatte, Breite) == 20 && offsetof(TOptiPlatte, Bestand) == 24);
static_assert(offsetof(TOptiPlatte, Verbraucht) == 28 && offsetof(TOptiPlatte, Prioritat) == 32);
static_assert(offsetof(TOptiPlatte, RandB1) == 40 && offsetof(TOptiPlatte, RandB2) == 44);
static_assert(offsetof(TOptiPlatte, RandL1) == 48 && offsetof(TOptiPlatte, RandL2) == 52);
static_assert(offsetof(TOptiPlatte, PlattenNr) == 56);

static_assert(sizeof(TOptiControl) == 8);
static_assert(offsetof(TOptiControl, Abbruch) == 0 && offsetof(TOptiControl, Prozent) == 4);

static_assert(sizeof(TGrafikElement) == 48);
static_assert(offsetof(TGrafikElement, Index) == 4 && offsetof(TGrafikElement, Lange) == 8);
static_assert(offsetof(TGrafikElement, Breite) == 12 && offsetof(TGrafikElement, X) == 16);
static_assert(offsetof(TGrafikElement, Y) == 20 && offsetof(TGrafikElement, Gedreht) == 24);
static_assert(offsetof(TGrafikElement, Wert) == 32 && offsetof(TGrafikElement, Stufe) == 40);
static_assert(offsetof(TGrafikElement, Reserved44) == 44);
static_assert(sizeof(TGrafikListeArray) == 16 && sizeof(TGrafikListeDArray) == 16);

static_assert(sizeof(TOptiDat) == 160);
static_assert(offsetof(TOptiDat, MaxMass1) == 4 && offsetof(TOptiDat, MaxMass2) == 8);
static_assert(offsetof(TOptiDat, Besaumung) == 12 && offsetof(TOptiDat, Besaumbreite) == 16);
static_assert(offsetof(TOptiDat, Blockung) == 32 && offsetof(TOptiDat, BlockungMin) == 36);
static_assert(offsetof(TOptiDat, Schnittbreite) == 40 && offsetof(TOptiDat, Typ0Erzwingen) == 44);
static_assert(offsetof(TOptiDat, NachfullOption) == 45 && offsetof(TOptiDat, RestZuStreifen) == 46);
static_assert(offsetof(TOptiDat, OhneAnzahlPrufung) == 47 && offsetof(TOptiDat, MinRestLange) == 52);
static_assert(offsetof(TOptiDat, MinRestBreite) == 56 && offsetof(TOptiDat, MinRestFlache) == 64);
static_assert(offsetof(TOptiDat, Strategien) == 72 && offsetof(TOptiDat, Modus) == 76);
static_assert(offsetof(TOptiDat, Richtung) == 80 && offsetof(TOptiDat, Serienteiler) == 84);
static_assert(offsetof(TOptiDat, GruppenDoppelt) == 88 && offsetof(TOptiDat, ReserveLange) == 92);
static_assert(offsetof(TOptiDat, AbfallLange) == 96 && offsetof(TOptiDat, RestQuer) == 100);
static_assert(offsetof(TOptiDat, Typ2Lauf) == 101 && offsetof(TOptiDat, SerieAktiv) == 102);
static_assert(offsetof(TOptiDat, Reserved104) == 104);
static_assert(offsetof(TOptiDat, Teile) == 112 && offsetof(TOptiDat, Platten) == 128);
static_assert(offsetof(TOptiDat, Fullteile) == 144);

static_assert(sizeof(TOptiErgebins) == 64);
static_assert(offsetof(TOptiErgebins, Version) == 4 && offsetof(TOptiErgebins, Status) == 32);
static_assert(offsetof(TOptiErgebins, Code) == 36 && offsetof(TOptiErgebins, Reserved40) == 40);
static_assert(offsetof(TOptiErgebins, Plane) == 48);
