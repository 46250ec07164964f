// Working storage of the pattern generators, strip builders and fillers.
//
// The search calls the builders and fillers many thousand times per board;
// their element lists and count copies live here and keep their capacity
// from call to call, so the inner loops allocate nothing once the buffers
// have grown to the job's size. Everything here is scratch: no value
// survives a call of the routine that uses it.
#pragma once

#include "kernel/ExchangeSort.h"
#include "kernel/KernelTypes.h"

#include <memory>
#include <vector>

namespace kalvi {

class TOptiThread;

// One entry of the exhaustive length combination's candidate list.
struct TLngOptiEintrag {
    int32_t Nr = 0;          // entry number (the caller's part reference)
    int32_t Lange = 0;       // piece length along the length to fill
    int32_t Andere = 0;      // the piece's other size
    double Gewicht = 0.0;
    int32_t Anzahl = 0;      // available count
    int32_t Versuch = 0;     // trial count (working field)
    int32_t Best = 0;        // best count (the result)
};
using TLngOptiListeArray = std::vector<TLngOptiEintrag>;

// A change the fillers made to the work counts: the entry and its count before.
struct TZahlAenderung {
    int32_t Nr = 0, Vorher = 0;
};
// An entry's count at some moment.
struct TZahlStand {
    int32_t Nr = 0, Zahl = 0;
    bool operator==(const TZahlStand&) const = default;
};
using TZahlStaende = std::vector<TZahlStand>;

// A filler's private lists: the try and the best try, and the counts the
// best try left in the entries it changed.
struct TFillScratch {
    TGrafikListe Liste, BestListe;
    TZahlStaende Best;
};

// Arguments the strip builders hand a row or column filler (the comparing
// fillers FillRowBest / FillColumnBest and their best-of-six twins).
struct TFillCall {
    int32_t Start = 0;            // position of the start entry (Best only)
    TCounts* Counts = nullptr;    // the work counts
    bool GrossTeil = false;       // large-part flag
    int32_t Gruppe = 0;           // group limit
    bool AltStart = false;        // alternative-start flag
    int32_t* Tiefe = nullptr;     // depth reserve (out)
    TGrafikListe* Liste = nullptr;  // the free rectangle in, the best row or column out
    const TArbListe* Kand = nullptr;  // candidate list (Best only)
};

// The column fillers (axis-swapped family) that strip builder 3 calls. They
// live with the column family; while they are not set, builder 3 makes no
// columns and its block phase is empty.
using TColumnFiller = double (*)(TOptiThread& T, const TFillCall& c);

// An entry's place in a sorted candidate list as plain integers: the list's
// key (a weight as stored, or an open area in extended precision) bit for bit
// in the order of its values, then the sizes the order ranks next. A larger
// rank comes first; equal ranks are entries the list's order ranks equal.
struct TRang {
    uint64_t Hi = 0, Lo = 0, Sizes = 0;
    bool operator==(const TRang&) const = default;
};
inline bool RanksBefore(const TRang& a, const TRang& b)
{
    if (a.Hi != b.Hi)
        return a.Hi > b.Hi;
    if (a.Lo != b.Lo)
        return a.Lo > b.Lo;
    return a.Sizes > b.Sizes;
}

// What of a source entry its rank depends on (the rest is copied when the
// list is handed out).
struct TQuellEintrag {
    int32_t Nr = 0, Mass1 = 0, Mass2 = 0;
    uint8_t Drehbar = 0;
    bool operator==(const TQuellEintrag&) const = default;
};

// One sorted candidate list of the pattern generator, kept from call to
// call. A rectangle only decides which rotatable entries lie turned in it,
// so the list keeps one order of every entry both ways: each entry upright,
// and each rotatable entry turned, by rank (then by place in the source).
// A call walks it and takes every entry in the way its rectangle puts it.
// Between calls only the keys of the parts just placed change (weight, open
// area); only those entries are placed anew.
struct TSortedList {
    uint64_t Stand = 0;                  // the source's content it was made for
    std::vector<int32_t> Folge;          // 2 * source position, + 1 for the entry turned
    bool Quellordnung = false;           // the upright entries lie in source order
};
// A source list of sorted lists, as the orders know it.
struct TSortedSource {
    uint64_t Stand = 0;                  // counts the contents it had
    std::vector<TQuellEintrag> Quelle;
    bool Gleiche = false;                // two entries have the same sizes: ranks may tie
    int32_t Offen = 0;                   // entries open in the current call
    int32_t Gedreht = 0;                 // entries turned to fit the current rectangle
};
// The sorted lists of one source family (the parts or the filler parts) in
// one orientation: their eight sources (the six prepared lists, the two
// priority lists), the generator's lists 4 to 13, and the open counts and
// weights their orders are under.
struct TSortedSide {
    TSortedSource Quelle[8];
    TSortedList Liste[10];
    TCounts Zahl;                        // per part
    std::vector<double> Gewicht;         // per part
};
struct TSortedLists {
    const TArbListe* Familie = nullptr;
    TSortedSide Seite[2];
};

struct TPatternWork {
    // Scratch of the nested fillers: one slot per nesting level.
    std::vector<std::unique_ptr<TFillScratch>> Slots;
    int32_t Tiefe = 0;

    TFillScratch& Acquire()
    {
        if (Tiefe >= static_cast<int32_t>(Slots.size()))
            Slots.push_back(std::make_unique<TFillScratch>());
        return *Slots[Tiefe++];
    }
    void Release() { --Tiefe; }

    // Every change the fillers make to the work counts, in order: a try is
    // taken back by undoing its changes, and only the entries it changed
    // are kept for the best try, so no try copies the whole count array.
    // The strip builders start it empty.
    std::vector<TZahlAenderung> Aenderungen;
    TZahlStaende MemoStand;

    // Strip builders (never nested).
    TCounts BuilderWork;              // the builder's work counts
    TGrafikListe Streifen;            // the strips' elements, strip after strip
    std::vector<int32_t> StreifenStart;  // position of each strip's header in Streifen
    TGrafikListe Block;               // builder 3: the columns of the block
    std::vector<int32_t> SpalteStart;
    TGrafikListe Frei;                // the free rectangle handed to the fillers
    TGrafikListe Recut;               // RecutStrips
    std::vector<int32_t> Schnitte;
    std::vector<int32_t> Startzahl;   // builder 1: open counts of KandU at the start

    // Board pattern generator.
    TGrafikListe Kandidat;            // the candidate plan
    TGrafikListe NullKandidat;        // the builder's output for strip index 0
    TCounts NullOffen, NullPlatziert;
    TCounts WorkOffen, WorkPlatziert, BestOffen, BestPlatziert;
    TArbListe Voll;                   // Kand1 whole while the search runs on its open entries
    TSortedLists Sortiert[2];         // the parts' and the filler parts' sorted lists
    std::vector<uint8_t> TeilNeu;     // per part: its key changed since the lists' last call
    std::vector<uint8_t> Lage[8];     // per source and position: open (1), turned to fit (2)
    std::vector<int32_t> Geandert, FolgeNeu;
    std::vector<std::pair<TRang, int32_t>> Paare;
    TTieScratch Gleichstand;
    struct TGewichtMemo {
        int32_t A = 0, B = 0, K = 0, N = 0;
        uint8_t OhneSeiten = 0, ProStuck = 0;
        bool Gultig = false;
        double Gewicht = 0.0;
        bool SameKey(const TGewichtMemo& o) const
        {
            return Gultig && A == o.A && B == o.B && K == o.K && N == o.N && OhneSeiten == o.OhneSeiten &&
                   ProStuck == o.ProStuck;
        }
    };
    std::vector<TGewichtMemo> GewichtMemo;   // per part Nr
    std::vector<double> Gewichte;     // this rectangle's weight per part Nr
    std::vector<uint8_t> Gross;       // and its large-part flag

    // Length combination.
    TLngOptiListeArray Lng;
    std::vector<int32_t> LngIndex;
    std::vector<uint8_t> LngDreh;
    std::vector<uint64_t> Bits;       // reachability sets of the suffixes

    // Rows already made during one search of the board pattern generator:
    // the same start entry of the same list with the same counts in the same
    // free rectangle gives the same row, so it is taken from here. Only
    // while MemoAktiv (set by the generator around its search, when the
    // thread's candidate lists do not change). Every strip builder of the
    // search starts from the search's open counts, so the counts are known
    // by the entries changed since the builder started (In) and a row by the
    // counts it changed (Out).
    struct TRowMemo {
        const TArbListe* Kand = nullptr;
        int32_t Start = 0, Gruppe = 0;
        bool GrossTeil = false, AltStart = false;
        TGrafikElement R{};
        uint64_t Hash = 0;
        bool Gultig = false;
        TZahlStaende In, Out;
        double Wert = 0.0;
        int32_t Tiefe = 0;
        TGrafikListe Row;
    };
    std::vector<TRowMemo> Memo;
    size_t MemoUsed = 0, MemoNext = 0;
    bool MemoAktiv = false;
    bool MemoErlaubt = true;          // tests switch the shortcuts off to compare
    std::vector<std::pair<const TArbListe*, int32_t>> KleinsteSeite;   // per list, for the same time

    // Column family hooks (see TColumnFiller).
    TColumnFiller FillColumnBest = nullptr;
    TColumnFiller FillColumnBestOfSix = nullptr;
};

// Takes a scratch slot for one scope.
class TScratchScope {
public:
    explicit TScratchScope(TPatternWork& w) : W(w), S(w.Acquire()) {}
    ~TScratchScope() { W.Release(); }
    TScratchScope(const TScratchScope&) = delete;
    TScratchScope& operator=(const TScratchScope&) = delete;
    TFillScratch& operator*() const { return S; }
    TFillScratch* operator->() const { return &S; }

private:
    TPatternWork& W;
    TFillScratch& S;
};

// The exhaustive length combination: chooses a count per candidate 0..Last
// that leaves the least of Rest; see LengthCombination.cpp.
void LengthCombination(int32_t Tiefe, int32_t Rest, int32_t& Letzter, int32_t& BestRest, TLngOptiListeArray& Liste,
                       const volatile uint8_t* Abbruch = nullptr, std::vector<uint64_t>* Bits = nullptr);
// The plain depth-first enumeration, kept as the reference the fast search
// is tested against.
void LengthCombinationPlain(int32_t Tiefe, int32_t Rest, int32_t& Letzter, int32_t& BestRest,
                            TLngOptiListeArray& Liste);

} // namespace kalvi
