// Job normalisation and the working data of a run: weights, count pools, the
// prepared part lists, unfittable parts and the two areas the driver compares.
#include "kernel/ExchangeSort.h"
#include "kernel/OptiThread.h"

#include <algorithm>
#include <array>
#include <tuple>
#include <cstdlib>
#include <utility>

namespace kalvi {

namespace {

bool Order1(const TArbEintrag& j, const TArbEintrag& i)
{
    return j.Mass1 > i.Mass1 || (j.Mass1 == i.Mass1 && j.Mass2 > i.Mass2);
}
bool Order2(const TArbEintrag& j, const TArbEintrag& i)
{
    return j.Mass2 > i.Mass2 || (j.Mass2 == i.Mass2 && j.Mass1 > i.Mass1);
}
bool OrderG(const TArbEintrag& j, const TArbEintrag& i)
{
    if (j.Gewicht != i.Gewicht)
        return j.Gewicht > i.Gewicht;
    return j.Mass1 > i.Mass1 || (j.Mass1 == i.Mass1 && j.Mass2 > i.Mass2);
}

void Turn(TArbEintrag& e) { std::swap(e.Mass1, e.Mass2); }

// Copy a list, turning the entries the predicate selects, then sort it.
template <typename Sel, typename Before, typename Poll>
TArbListe Derive(const TArbListe& from, Sel turn, Before before, Poll poll)
{
    TArbListe l = from;
    for (TArbEintrag& e : l)
        if (turn(e))
            Turn(e);
    ExchangeSortExact(l, before, poll);
    return l;
}

// The list builders' exchange sort in order 1 with equal entries merged in
// the same pass: at every step (i, j) entry j is first merged into entry i
// when both are live (Mass1 not 0, open count not 0) and Key gives both the
// same value; a merged entry gets Mass1 0 and ranks last. Merge books the
// counts. When no two live entries share a key nothing merges, and the pass
// is the plain exchange sort (ExchangeSortExact); otherwise the loops run as
// written, with the stop polled.
template <typename KeyFn, typename Live, typename Merge, typename Poll>
void MergingSort(TArbListe& l, KeyFn key, Live live, Merge merge, Poll poll)
{
    const int32_t n = static_cast<int32_t>(l.size());
    std::vector<int32_t> lebend;
    for (int32_t k = 0; k < n; ++k)
        if (live(l[k]))
            lebend.push_back(k);
    std::sort(lebend.begin(), lebend.end(), [&](int32_t a, int32_t b) { return key(l[a]) < key(l[b]); });
    bool paar = false;
    for (size_t k = 1; k < lebend.size() && !paar; ++k)
        paar = !(key(l[lebend[k - 1]]) < key(l[lebend[k]]));
    if (!paar) {
        ExchangeSortExact(l, Order1, poll);
        return;
    }
    // Order 1 on the packed sizes (Mass1 high, Mass2 low; both >= 0): the
    // loops run on the keys and an index, the entries move once at the end.
    std::vector<uint64_t> k(static_cast<size_t>(n));
    std::vector<int32_t> at(static_cast<size_t>(n));
    auto pack = [](const TArbEintrag& e) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(e.Mass1)) << 32) | static_cast<uint32_t>(e.Mass2);
    };
    for (int32_t q = 0; q < n; ++q) {
        k[q] = pack(l[q]);
        at[q] = q;
    }
    for (int32_t i = 0; i + 1 < n; ++i) {
        if ((i & 255) == 255)
            poll();
        for (int32_t j = i + 1; j < n; ++j) {
            if (k[j] == k[i] && live(l[at[i]]) && live(l[at[j]]) && key(l[at[i]]) == key(l[at[j]])) {
                merge(l[at[i]], l[at[j]]);
                k[j] = pack(l[at[j]]);
            }
            if (k[j] > k[i]) {
                std::swap(k[i], k[j]);
                std::swap(at[i], at[j]);
            }
        }
    }
    TArbListe sortiert(static_cast<size_t>(n));
    for (int32_t q = 0; q < n; ++q)
        sortiert[q] = l[at[q]];
    l.swap(sortiert);
}

const auto None = [](const TArbEintrag&) { return false; };
const auto Rotatable = [](const TArbEintrag& e) { return e.Drehbar != 0; };
const auto Fixed = [](const TArbEintrag& e) { return e.Drehbar == 0; };

// An entry that can still take others in: not merged, pieces open.
auto LiveIn(const TCounts& offen)
{
    return [&offen](const TArbEintrag& e) { return e.Mass1 != 0 && offen[e.Nr] != 0; };
}

// Merges entry b into a: b's open pieces go to a, b's part points at a's
// index, b is marked merged.
auto MergeOpen(TCounts& offen, std::vector<TOptiTeil>& teile)
{
    return [&offen, &teile](TArbEintrag& a, TArbEintrag& b) {
        offen[a.Nr] += offen[b.Nr];
        offen[b.Nr] = 0;
        teile[b.Nr].Zahlindex = teile[a.Nr].Zahlindex;
        b.Mass1 = 0;
    };
}

// A list family's lists in order 1 and 2 from its first list A1: AD1, A2,
// AD2, B1, BD1, B2, BD2 (B: fixed entries turned, D: rotatable ones turned).
template <typename Poll>
void DeriveOrderLists(const TArbListe& a1, const std::array<TArbListe*, 7>& l, Poll poll)
{
    auto& [ad1, a2, ad2, b1, bd1, b2, bd2] = l;
    *ad1 = Derive(a1, Rotatable, Order1, poll);
    *a2 = Derive(a1, None, Order2, poll);
    *ad2 = Derive(*ad1, None, Order2, poll);
    *b1 = Derive(a1, Fixed, Order1, poll);
    *bd1 = Derive(*b1, Rotatable, Order1, poll);
    *b2 = Derive(*b1, None, Order2, poll);
    *bd2 = Derive(*bd1, None, Order2, poll);
}

// The family's lists by weight: AG, ADG, BG, BDG from A1, AD1, B1, BD1.
template <typename Poll>
void DeriveWeightLists(const std::array<const TArbListe*, 4>& from, const std::array<TArbListe*, 4>& l, Poll poll)
{
    for (size_t q = 0; q < 4; ++q)
        *l[q] = Derive(*from[q], None, OrderG, poll);
}

template <typename T>
void CheckArray(const TDynArray<T>& a)
{
    if (a.Count < 0 || (a.Count > 0 && !a.Data))
        throw KernelFault("array without elements");
}

// What the Int32 arithmetic of the planning can carry (the interface's
// limits, which the import checks as well). Lengths are summed, differenced
// and given a kerf or trim at many places: sizes, trims and limits within
// 1 km keep every such sum far inside Int32. Counts are summed over entries
// when equal parts merge and when pools are totalled.
constexpr int64_t GrossteLange = KalviGrossteLange;
constexpr int64_t GrossteAnzahl = KalviGrossteAnzahl;

void CheckLength(int64_t v, int64_t min = -GrossteLange)
{
    if (v < min || v > GrossteLange)
        throw KernelFault("length outside what the planning can carry");
}

void CheckParts(const TDynArray<TOptiTeil>& a)
{
    CheckArray(a);
    int64_t anzahl = 0;
    for (int32_t i = 0; i < a.Count; ++i) {
        const TOptiTeil& t = a.Data[i];
        // The index addresses the working copies and the count arrays.
        if (t.Zahlindex < 0 || t.Zahlindex >= a.Count)
            throw KernelFault("Zahlindex out of range");
        // A part without size would be reported placed without being cut.
        if (t.Lange <= 0 || t.Breite <= 0)
            throw KernelFault("part without size");
        CheckLength(t.Lange);
        CheckLength(t.Breite);
        anzahl += std::abs(static_cast<int64_t>(t.Stuckzahl)) + std::abs(static_cast<int64_t>(t.Mehrmenge)) +
                  std::abs(static_cast<int64_t>(t.Mindermenge)) + std::abs(static_cast<int64_t>(t.Verbraucht));
        if (anzahl > GrossteAnzahl)
            throw KernelFault("counts outside what the planning can carry");
    }
}

void CheckBoards(const TDynArray<TOptiPlatte>& a)
{
    CheckArray(a);
    for (int32_t i = 0; i < a.Count; ++i) {
        const TOptiPlatte& p = a.Data[i];
        CheckLength(p.Lange);
        CheckLength(p.Breite);
        // A negative trim would put parts outside the board.
        for (int32_t rand : {p.RandB1, p.RandB2, p.RandL1, p.RandL2})
            CheckLength(rand, 0);
        if (std::abs(static_cast<int64_t>(p.Bestand)) > GrossteAnzahl ||
            std::abs(static_cast<int64_t>(p.Verbraucht)) > GrossteAnzahl)
            throw KernelFault("stock outside what the planning can carry");
    }
}

// The job's own lengths. A negative kerf would let neighbouring parts
// overlap, a negative trim width cut into the parts.
void CheckJobLengths(const TOptiDat& j)
{
    CheckLength(j.Schnittbreite, 0);
    CheckLength(j.Besaumbreite, 0);
    for (int32_t v : {j.MaxMass1, j.MaxMass2, j.Blockung, j.BlockungMin, j.ReserveLange, j.AbfallLange})
        CheckLength(v);
}

// Every entry stands in each list of each strategy run at once, so the
// lists' memory grows with the entries: a job beyond what the kernel plans
// in bounded memory is refused before any list is made.
void CheckEntries(const TOptiDat& j)
{
    const int64_t n = static_cast<int64_t>(std::max(j.Teile.Count, 0)) + std::max(j.Fullteile.Count, 0);
    if (n > KalviGrossteEintraege)
        throw KernelFault("more entries than a run plans in bounded memory");
}

} // namespace

void TOptiThread::NormaliseJob()
{
    TOptiDat& j = *Job;
    CheckEntries(j);
    CheckJobLengths(j);
    CheckParts(j.Teile);
    CheckParts(j.Fullteile);
    CheckBoards(j.Platten);

    if (j.Besaumbreite == 0)
        j.Besaumung = 0;
    if (j.Besaumbreite < j.Schnittbreite)
        j.Besaumbreite = j.Schnittbreite;
    Besaumzugabe = j.Besaumbreite - j.Schnittbreite;
    if (Besaumzugabe % 2 != 0) {
        Besaumzugabe += 1;
        j.Besaumbreite += 1;
    }
    MaxMass = std::min(j.MaxMass1, j.MaxMass2);
    if (j.Modus < 0)
        j.Modus = 0;
    if (j.Strategien < 1)
        j.Strategien = 1;
    if (j.Strategien > 72)
        j.Strategien = 72;
    if (j.Serienteiler < 1)
        j.Serienteiler = 1;
    Blockfaktor = (j.Blockung > 0) ? 2 : 1;

    if (j.Platten.Count > 0) {
        TOptiPlatte* p = j.Platten.Data;
        auto isType0 = [](const TOptiPlatte& x) { return x.Typ == 0; };
        if (j.Typ0Vorne)
            std::stable_partition(p, p + j.Platten.Count, isType0);
        else
            std::stable_partition(p, p + j.Platten.Count, [&](const TOptiPlatte& x) { return !isType0(x); });
    }
    bool typ1 = false, typ2 = false;
    for (int32_t i = 0; i < j.Platten.Count; ++i) {
        typ1 = typ1 || j.Platten.Data[i].Typ == 1;
        typ2 = typ2 || j.Platten.Data[i].Typ == 2;
    }
    if (!typ1 || !typ2)
        j.Typ2Lauf = 0;

    for (int32_t i = 0; i < j.Teile.Count; ++i) {
        j.Teile.Data[i].Lange += j.Schnittbreite;
        j.Teile.Data[i].Breite += j.Schnittbreite;
    }
    for (int32_t i = 0; i < j.Fullteile.Count; ++i) {
        j.Fullteile.Data[i].Lange += j.Schnittbreite;
        j.Fullteile.Data[i].Breite += j.Schnittbreite;
    }

    std::vector<int32_t> gruppen;
    for (int32_t i = 0; i < j.Teile.Count; ++i)
        gruppen.push_back(j.Teile.Data[i].Gruppe);
    std::sort(gruppen.begin(), gruppen.end());
    gruppen.erase(std::unique(gruppen.begin(), gruppen.end()), gruppen.end());
    for (int32_t i = 0; i < j.Teile.Count; ++i)
        j.Teile.Data[i].Gruppe = static_cast<int32_t>(
            std::lower_bound(gruppen.begin(), gruppen.end(), j.Teile.Data[i].Gruppe) - gruppen.begin());
    MaxGruppe = static_cast<int32_t>(gruppen.size()) - 1;
}

double TOptiThread::PartWeight(int32_t a, int32_t b, int32_t c, int32_t d, int32_t n, TArbEintrag* Eintrag)
{
    const int32_t k = Job->Schnittbreite;
    const int32_t A = a - k;
    const int32_t B = b - k;
    Ext w = static_cast<Ext>(B) * 1e-8L * static_cast<Ext>(A);
    if (!OhneSeitenGewicht) {
        double g = 1.0;
        if (A != B)
            g = static_cast<double>(Div(std::max(A, B), std::min(A, B)));
        if (!ProStuckGewicht && n > 0)
            g = static_cast<double>(static_cast<Ext>(g) / n);
        if (g > 3.0)
            w = static_cast<Ext>(B) * ((0.15L * g + 1.0L) * 1e-8L) * static_cast<Ext>(A);
    }
    const double gewicht = static_cast<double>(w);
    if (Eintrag) {
        Eintrag->Gewicht = gewicht;
        // Compared exactly: 10 a b > 3 c d.
        Eintrag->GrossTeil = (10LL * a * b > 3LL * c * d) ? 1 : 0;
    }
    return gewicht;
}

double TOptiThread::WeighParts(std::vector<TOptiTeil>& Parts)
{
    double sum = 0.0;
    for (TOptiTeil& t : Parts) {
        if (t.Drehbar) {
            if (t.Breite < t.Lange)
                std::swap(t.Breite, t.Lange);
            else if (t.Breite == t.Lange)
                t.Drehbar = 0;
        }
        t.Gewicht = PartWeight(t.Breite, t.Lange, 0, 0, t.Stuckzahl, nullptr);
        AddTo(sum, static_cast<Ext>(t.Stuckzahl) * t.Gewicht);
    }
    return sum;
}

void TOptiThread::BuildPartLists()
{
    CheckStop();
    const size_t n = ArbTeile.size();
    TeileA1.assign(n, {});
    Offen.assign(n, 0);
    OffenMinder.assign(n, 0);
    OffenMehr.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        TOptiTeil& t = ArbTeile[i];
        TArbEintrag& e = TeileA1[i];
        e.Nr = t.Zahlindex;
        e.Mass1 = t.Breite;
        e.Mass2 = t.Lange;
        e.Drehbar = t.Drehbar;
        e.Gruppe = t.Gruppe;
        e.Gewicht = t.Gewicht;
        if (t.Mindermenge > t.Stuckzahl)
            t.Mindermenge = t.Stuckzahl;
        Offen[i] = t.Stuckzahl - t.Mindermenge;
        OffenMinder[i] = t.Mindermenge;
        OffenMehr[i] = t.Mehrmenge;
    }
    const auto poll = [this] { CheckStop(); };
    auto gewichte = [this](TArbListe& l) {
        for (TArbEintrag& e : l)
            e.Gewicht = ArbTeile[e.Nr].Gewicht;
    };
    // The lists in order 1 and 2, here and in the job's store.
    TArbListe* eigene[8] = {&TeileA1, &TeileAD1, &TeileA2, &TeileAD2, &TeileB1, &TeileBD1, &TeileB2, &TeileBD2};
    auto gespeichert = [](auto& v) { return std::array{&v.A1, &v.AD1, &v.A2, &v.AD2, &v.B1, &v.BD1, &v.B2, &v.BD2}; };
    if (TeileVorrat && TeileVorrat->Teile == n) {
        // The job's merge pass and order 1 and 2 lists, with this run's weights.
        const TPartListStore& v = *TeileVorrat;
        Offen = v.Offen;
        OffenMinder = v.OffenMinder;
        OffenMehr = v.OffenMehr;
        for (size_t i = 0; i < n; ++i)
            ArbTeile[i].Zahlindex = v.Zahlindex[i];
        const auto quelle = gespeichert(v);
        for (int q = 0; q < 8; ++q) {
            *eigene[q] = *quelle[q];
            gewichte(*eigene[q]);
        }
        FinishPartLists(poll);
        return;
    }
    // Order 1 with equal parts merged in the same pass.
    MergingSort(
        TeileA1,
        [&](const TArbEintrag& e) { return std::tuple{e.Mass1, e.Mass2, e.Drehbar, e.Gruppe, ArbTeile[e.Nr].Kennung}; },
        LiveIn(Offen),
        [&, merge = MergeOpen(Offen, ArbTeile)](TArbEintrag& a, TArbEintrag& b) {
            OffenMinder[a.Nr] += OffenMinder[b.Nr];
            OffenMehr[a.Nr] += OffenMehr[b.Nr];
            OffenMinder[b.Nr] = OffenMehr[b.Nr] = 0;
            merge(a, b);
        },
        poll);
    while (!TeileA1.empty() && TeileA1.back().Mass1 == 0)
        TeileA1.pop_back();

    DeriveOrderLists(TeileA1, {&TeileAD1, &TeileA2, &TeileAD2, &TeileB1, &TeileBD1, &TeileB2, &TeileBD2}, poll);

    // Every run of the job comes to the same merge and order 1 and 2 lists
    // as long as each entry's Nr is its own index (the weights, the only
    // strategy's part, are read again from ArbTeile by Nr).
    bool eigen = true;
    for (size_t i = 0; i < n && eigen; ++i)
        eigen = Job->Teile.Data[i].Zahlindex == static_cast<int32_t>(i);
    if (eigen) {
        auto v = std::make_shared<TPartListStore>();
        v->Teile = n;
        const auto ziel = gespeichert(*v);
        for (int q = 0; q < 8; ++q)
            *ziel[q] = *eigene[q];
        v->Offen = Offen;
        v->OffenMinder = OffenMinder;
        v->OffenMehr = OffenMehr;
        for (const TOptiTeil& t : ArbTeile)
            v->Zahlindex.push_back(t.Zahlindex);
        TeileVorrat = std::move(v);
    }
    FinishPartLists(poll);
}

// The lists by weight, which differ from strategy to strategy, and the
// emptied priority and candidate lists.
template <typename Poll>
void TOptiThread::FinishPartLists(Poll poll)
{
    DeriveWeightLists({&TeileA1, &TeileAD1, &TeileB1, &TeileBD1}, {&TeileAG, &TeileADG, &TeileBG, &TeileBDG}, poll);
    Unpassend.clear();
    UnpassendD.clear();
    UnpassendB.clear();
    UnpassendBD.clear();
    Kand1.resize(TeileA1.size());
    KandD1.resize(TeileA1.size());
    Kand2.resize(TeileA1.size());
    KandD2.resize(TeileA1.size());
}

void TOptiThread::PreparePartListStore()
{
    CopyJobArray(Job->Teile, ArbTeile);
    TeileVorrat.reset();
    WeighParts(ArbTeile);
    BuildPartLists();
}

void TOptiThread::BuildFillerLists()
{
    const size_t n = ArbFullteile.size();
    FullA1.assign(n, {});
    FullOffen.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const TOptiTeil& t = ArbFullteile[i];
        TArbEintrag& e = FullA1[i];
        e.Nr = t.Zahlindex;
        e.Mass1 = t.Breite;
        e.Mass2 = t.Lange;
        e.Drehbar = t.Drehbar;
        e.Gruppe = t.Gruppe;
        e.Gewicht = t.Gewicht;
        FullOffen[i] = t.Stuckzahl;
    }
    const auto poll = [this] { CheckStop(); };
    MergingSort(
        FullA1, [](const TArbEintrag& e) { return std::tuple{e.Mass1, e.Mass2, e.Drehbar, e.Gruppe}; },
        LiveIn(FullOffen), MergeOpen(FullOffen, ArbFullteile), poll);
    while (!FullA1.empty() && FullA1.back().Mass1 == 0)
        FullA1.pop_back();

    DeriveOrderLists(FullA1, {&FullAD1, &FullA2, &FullAD2, &FullB1, &FullBD1, &FullB2, &FullBD2}, poll);
    DeriveWeightLists({&FullA1, &FullAD1, &FullB1, &FullBD1}, {&FullAG, &FullADG, &FullBG, &FullBDG}, poll);

    FullUnpassend.clear();
    FullUnpassendD.clear();
    FullUnpassendB.clear();
    FullUnpassendBD.clear();
}

void TOptiThread::BuildLengthLists()
{
    const size_t n = ArbTeile.size();
    TeileAG.assign(n, {});
    Offen.assign(n, 0);
    OffenMinder.assign(n, 0);
    OffenMehr.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const TOptiTeil& t = ArbTeile[i];
        TArbEintrag& e = TeileAG[i];
        e.Nr = t.Zahlindex;
        e.Mass1 = t.Lange;
        e.Mass2 = t.Breite;
        e.Drehbar = t.Drehbar;
        e.Gruppe = t.Gruppe;
        e.Gewicht = t.Gewicht;
        Offen[i] = t.Stuckzahl;
    }
    MergingSort(
        TeileAG, [](const TArbEintrag& e) { return std::tuple{e.Mass1, e.Mass2, e.Gruppe}; },
        LiveIn(Offen), MergeOpen(Offen, ArbTeile), [this] { CheckStop(); });
    while (!TeileAG.empty() && TeileAG.back().Mass1 == 0)
        TeileAG.pop_back();
    KandG.resize(TeileAG.size());
}

bool TOptiThread::FindUnfittableParts(const TCounts& OffenIn)
{
    const TOptiDat& j = *Job;
    const int32_t k = j.Schnittbreite;
    auto raise = [&](int32_t rand) {
        return (j.Besaumung > 0) ? std::max(rand, j.Besaumbreite / 2) : rand;
    };
    Unpassend.clear();
    for (const TArbEintrag& e : TeileA1) {
        if (OffenIn[e.Nr] <= 0)
            continue;
        bool passt = false;
        for (const TOptiPlatte& p : ArbPlatten) {
            if (p.Typ <= 0)
                continue;
            if ((j.Richtung == 0 || j.Richtung == 2) && p.Lange <= j.MaxMass2) {
                const int32_t L = p.Lange - p.RandL1 - p.RandL2 + k;
                const int32_t W = p.Breite - raise(p.RandB1) - raise(p.RandB2) + k;
                if ((L >= e.Mass2 && W >= e.Mass1) || (e.Drehbar && W >= e.Mass2 && L >= e.Mass1))
                    passt = true;
            }
            if ((j.Richtung == 1 || j.Richtung == 2) && p.Breite <= j.MaxMass2) {
                const int32_t W = p.Breite - p.RandB1 - p.RandB2 + k;
                const int32_t L = p.Lange - raise(p.RandL1) - raise(p.RandL2) + k;
                if ((W >= e.Mass1 && L >= e.Mass2) || (e.Drehbar && L >= e.Mass1 && W >= e.Mass2))
                    passt = true;
            }
            if (passt)
                break;
        }
        if (!passt)
            Unpassend.push_back(e);
    }
    UnpassendD = Unpassend;
    UnpassendB = Unpassend;
    UnpassendBD = Unpassend;
    for (size_t i = 0; i < Unpassend.size(); ++i) {
        if (Rotatable(UnpassendD[i]))
            Turn(UnpassendD[i]);
        if (Fixed(UnpassendB[i]))
            Turn(UnpassendB[i]);
        Turn(UnpassendBD[i]);
    }
    return !Unpassend.empty();
}

double TOptiThread::Type0StockArea() const
{
    double sum = 0.0;
    for (const TOptiPlatte& p : ArbPlatten)
        if (p.Typ == 0)
            AddTo(sum, static_cast<Ext>(p.Breite) * 1e-8L * static_cast<Ext>(p.Lange) * p.Bestand);
    return sum;
}

double TOptiThread::RemainingPartsArea() const
{
    double sum = 0.0;
    for (const TArbEintrag& e : TeileAG)
        AddTo(sum, static_cast<Ext>(e.Mass1) * 1e-8L * static_cast<Ext>(e.Mass2) * Offen[e.Nr]);
    return sum;
}

} // namespace kalvi

namespace kalvi {

void TOptiThread::CheckStop() const
{
    if (Control && std::atomic_ref<uint8_t>(Control->Abbruch).load(std::memory_order_relaxed))
        throw TStopp{};
}

} // namespace kalvi
