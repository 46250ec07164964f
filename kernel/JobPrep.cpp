// Job normalisation and the working data of a run: weights, count pools, the
// prepared part lists, unfittable parts and the two areas the driver compares.
#include "kernel/OptiThread.h"

#include <algorithm>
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
template <typename Sel, typename Before>
TArbListe Derive(const TArbListe& from, Sel turn, Before before)
{
    TArbListe l = from;
    for (TArbEintrag& e : l)
        if (turn(e))
            Turn(e);
    ExchangeSort(l, before);
    return l;
}

const auto None = [](const TArbEintrag&) { return false; };
const auto Rotatable = [](const TArbEintrag& e) { return e.Drehbar != 0; };
const auto Fixed = [](const TArbEintrag& e) { return e.Drehbar == 0; };

template <typename T>
void CheckArray(const TDynArray<T>& a)
{
    if (a.Count < 0 || (a.Count > 0 && !a.Data))
        throw KernelFault("array without elements");
}

// What the Int32 arithmetic of the planning can carry. Lengths are summed,
// differenced and given a kerf or trim at many places: sizes, trims and
// limits within 1 km (in tenths of a millimetre) keep every such sum far
// inside Int32. Counts are summed over entries when equal parts merge and
// when pools are totalled.
constexpr int64_t GrossteLange = 10'000'000;
constexpr int64_t GrossteAnzahl = 1'000'000'000;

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

} // namespace

void TOptiThread::NormaliseJob()
{
    TOptiDat& j = *Job;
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

double TOptiThread::WeighParts()
{
    double sum = 0.0;
    for (TOptiTeil& t : ArbTeile) {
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

double TOptiThread::WeighFillers()
{
    if (ArbFullteile.empty())
        return 0.0;
    double sum = 0.0;
    for (TOptiTeil& t : ArbFullteile) {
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

double TOptiThread::WeighPartsLengthMode()
{
    double sum = 0.0;
    for (TOptiTeil& t : ArbTeile)
        t.Drehbar = 0;
    for (TOptiTeil& t : ArbTeile) {
        t.Gewicht = PartWeight(t.Breite, t.Lange, 0, 0, t.Stuckzahl, nullptr);
        AddTo(sum, static_cast<Ext>(t.Stuckzahl) * t.Gewicht);
    }
    return sum;
}

void TOptiThread::BuildPartLists()
{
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
    // Order 1 with equal parts merged in the same pass.
    for (size_t i = 0; i + 1 < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            TArbEintrag& a = TeileA1[i];
            TArbEintrag& b = TeileA1[j];
            if (a.Mass1 != 0 && a.Mass1 == b.Mass1 && a.Mass2 == b.Mass2 && a.Drehbar == b.Drehbar &&
                a.Gruppe == b.Gruppe && ArbTeile[a.Nr].Kennung == ArbTeile[b.Nr].Kennung && Offen[a.Nr] != 0 &&
                Offen[b.Nr] != 0) {
                Offen[a.Nr] += Offen[b.Nr];
                OffenMinder[a.Nr] += OffenMinder[b.Nr];
                OffenMehr[a.Nr] += OffenMehr[b.Nr];
                Offen[b.Nr] = OffenMinder[b.Nr] = OffenMehr[b.Nr] = 0;
                ArbTeile[b.Nr].Zahlindex = ArbTeile[a.Nr].Zahlindex;
                b.Mass1 = 0;
            }
            if (Order1(TeileA1[j], TeileA1[i]))
                std::swap(TeileA1[i], TeileA1[j]);
        }
    while (!TeileA1.empty() && TeileA1.back().Mass1 == 0)
        TeileA1.pop_back();

    TeileAD1 = Derive(TeileA1, Rotatable, Order1);
    TeileA2 = Derive(TeileA1, None, Order2);
    TeileAD2 = Derive(TeileAD1, None, Order2);
    TeileAG = Derive(TeileA1, None, OrderG);
    TeileADG = Derive(TeileAD1, None, OrderG);
    TeileB1 = Derive(TeileA1, Fixed, Order1);
    TeileBD1 = Derive(TeileB1, Rotatable, Order1);
    TeileB2 = Derive(TeileB1, None, Order2);
    TeileBD2 = Derive(TeileBD1, None, Order2);
    TeileBG = Derive(TeileB1, None, OrderG);
    TeileBDG = Derive(TeileBD1, None, OrderG);

    Unpassend.clear();
    UnpassendD.clear();
    UnpassendB.clear();
    UnpassendBD.clear();
    Kand1.resize(TeileA1.size());
    KandD1.resize(TeileA1.size());
    Kand2.resize(TeileA1.size());
    KandD2.resize(TeileA1.size());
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
    for (size_t i = 0; i + 1 < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            TArbEintrag& a = FullA1[i];
            TArbEintrag& b = FullA1[j];
            if (a.Mass1 != 0 && a.Mass1 == b.Mass1 && a.Mass2 == b.Mass2 && a.Drehbar == b.Drehbar &&
                a.Gruppe == b.Gruppe && FullOffen[a.Nr] != 0 && FullOffen[b.Nr] != 0) {
                FullOffen[a.Nr] += FullOffen[b.Nr];
                FullOffen[b.Nr] = 0;
                ArbFullteile[b.Nr].Zahlindex = ArbFullteile[a.Nr].Zahlindex;
                b.Mass1 = 0;
            }
            if (Order1(FullA1[j], FullA1[i]))
                std::swap(FullA1[i], FullA1[j]);
        }
    while (!FullA1.empty() && FullA1.back().Mass1 == 0)
        FullA1.pop_back();

    FullAD1 = Derive(FullA1, Rotatable, Order1);
    FullA2 = Derive(FullA1, None, Order2);
    FullAD2 = Derive(FullAD1, None, Order2);
    FullAG = Derive(FullA1, None, OrderG);
    FullADG = Derive(FullAD1, None, OrderG);
    FullB1 = Derive(FullA1, Fixed, Order1);
    FullBD1 = Derive(FullB1, Rotatable, Order1);
    FullB2 = Derive(FullB1, None, Order2);
    FullBD2 = Derive(FullBD1, None, Order2);
    FullBG = Derive(FullB1, None, OrderG);
    FullBDG = Derive(FullBD1, None, OrderG);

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
    for (size_t i = 0; i + 1 < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            TArbEintrag& a = TeileAG[i];
            TArbEintrag& b = TeileAG[j];
            if (a.Mass1 != 0 && a.Mass1 == b.Mass1 && a.Mass2 == b.Mass2 && a.Gruppe == b.Gruppe &&
                Offen[a.Nr] != 0 && Offen[b.Nr] != 0) {
                Offen[a.Nr] += Offen[b.Nr];
                Offen[b.Nr] = 0;
                ArbTeile[b.Nr].Zahlindex = ArbTeile[a.Nr].Zahlindex;
                b.Mass1 = 0;
            }
            if (Order1(TeileAG[j], TeileAG[i]))
                std::swap(TeileAG[i], TeileAG[j]);
        }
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
