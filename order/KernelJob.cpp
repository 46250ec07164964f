#include "order/KernelJob.h"

#include "common/LineReader.h"
#include "materials/MaterialFile.h"
#include "nc/NcSyntax.h"
#include "nc/PartsListTest.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>

namespace velto {

namespace {

int32_t tenths(Currency v)
{
    const std::int64_t t = v.toTenths();
    return t > INT32_MAX ? INT32_MAX : t < INT32_MIN ? INT32_MIN : static_cast<int32_t>(t);
}

int32_t clamp32(std::int64_t v)
{
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

// The arrays grow in steps of 100 entries and are cut once at the end.
template <typename T>
void growBy100(std::vector<T>& v)
{
    if (v.size() == v.capacity())
        v.reserve(v.capacity() + 100);
}

template <typename T>
void cut(std::vector<T>& v)
{
    v.shrink_to_fit();
}

// A new entry for the end of List: its position there, the row, block or
// filler part it comes from, no run-list index; every other field 0.
TOptiTeil NewEntry(std::vector<TOptiTeil>& List, std::size_t Source)
{
    growBy100(List);
    TOptiTeil t{};
    t.Zahlindex = static_cast<int32_t>(List.size());
    t.Zeilenindex = static_cast<int32_t>(Source);
    t.Reserved12 = -1;
    return t;
}

// The four side counters of a part entry: each its quantity.
void SetSideCounters(TOptiTeil& t)
{
    for (int k = 1; k <= 4; ++k)
        t.Reserved36[k] = t.Stuckzahl;
}

// The order's series factor; 0 counts as 1.
int32_t SeriesFactor(const TOrdParam& P)
{
    return P.Serienfaktor == 0 ? 1 : P.Serienfaktor;
}

// The run element of a block: its size, count and turning, without edges.
TSTKL BlockElement(const TBlock& B, bool Rotatable)
{
    TSTKL e;
    e.Nr = B.Nr;
    e.Plakb = B.Material.str();
    e.stuck = B.Stuck;
    e.Zuslange = e.Optlange = B.Lange;
    e.Zusbreite = e.Optbreite = B.Breite;
    e.drehbar = Rotatable;
    for (TKante& k : e.Kanten)
        k.art = 2;
    RecomputeEdgeCodes(e);
    return e;
}

// Every block of the material that the parts-list test passed enters the
// job as a composite entry, with its run element: the kernel places the
// block on the boards and the block NC file frees its members. The pieces
// of a member row that its blocks make leave that row's quantity and are
// counted as the row's block pieces (the counter the block NC file reads).
void AddBlocks(const TOrdDat& Ord, const std::string& MaterialName, TOptiJob& J)
{
    const std::size_t rows = J.Teile.size();
    std::map<int32_t, std::int64_t> madeInBlocks; // by row number
    for (std::size_t i = 0; i < Ord.Blocke.size(); ++i) {
        const TBlock* b = Ord.Blocke[i].get();
        if (!b || !SameMaterial(b->Material.str(), MaterialName) || b->Stuck <= 0 || b->Teile.empty() ||
            (b->Status & (BlockStatusLayout | BlockStatusMaterial | BlockStatusTest)) != 0)
            continue;
        const bool rotatable = BlockRotatable(*b);
        const std::int64_t count = static_cast<std::int64_t>(b->Stuck) * SeriesFactor(Ord.Param);
        TOptiTeil t = NewEntry(J.Teile, i);
        t.Reserved12 = static_cast<int32_t>(J.RunElements.size());
        t.TeilNr = b->Nr;
        t.Lange = tenths(b->Lange);
        t.Breite = tenths(b->Breite);
        t.Stuckzahl = clamp32(count);
        SetSideCounters(t);
        t.Drehbar = rotatable ? 1 : 0;
        t.Reserved80 = 1;
        J.Teile.push_back(t);
        J.RunElements.push_back(BlockElement(*b, rotatable));
        for (const TBlockTeil& m : b->Teile)
            madeInBlocks[m.TeilNr] += count;
    }
    for (std::size_t k = 0; k < rows; ++k) {
        TOptiTeil& t = J.Teile[k];
        const auto made = madeInBlocks.find(t.TeilNr);
        if (made == madeInBlocks.end())
            continue;
        t.Reserved36[0] = clamp32(made->second);
        t.Stuckzahl = clamp32(std::max<std::int64_t>(0, static_cast<std::int64_t>(t.Stuckzahl) - made->second));
    }
}

} // namespace

void TOptiJob::Clear()
{
    std::memset(&Job, 0, sizeof Job);
    Teile.clear();
    Platten.clear();
    Fullteile.clear();
    RunElements.clear();
}

void TOptiJob::Bind()
{
    Job.Teile = {Teile.empty() ? nullptr : Teile.data(), static_cast<int32_t>(Teile.size()), 0};
    Job.Platten = {Platten.empty() ? nullptr : Platten.data(), static_cast<int32_t>(Platten.size()), 0};
    Job.Fullteile = {Fullteile.empty() ? nullptr : Fullteile.data(), static_cast<int32_t>(Fullteile.size()), 0};
}

void BuildOptiJob(const TOrdDat& Ord, const TMatDat& Mat, const std::string& MaterialName, Currency Aussenlange,
                  Currency STDSlinks, TOptiJob& J)
{
    J.Clear();
    const TOrdParam& P = Ord.Param;
    const TMatParam& M = Mat.Param;

    TOptiDat& d = J.Job;
    d.Typ0Vorne = 0;
    d.MaxMass1 = tenths(Aussenlange);
    d.MaxMass2 = tenths(Aussenlange);
    d.Schnittbreite = tenths(P.Sageblattstarke + M.Nachschnittmass);
    d.Typ0Erzwingen = 0;
    d.NachfullOption = 1;
    d.RestZuStreifen = 1;
    d.OhneAnzahlPrufung = 1;
    d.Reserved48 = 0;
    d.MinRestLange = 99999;
    d.MinRestBreite = 99999;
    d.MinRestFlache = 999.0;
    d.Strategien = 8;
    d.Modus = 7;
    d.Richtung = 1;
    d.Serienteiler = 1;
    d.RestQuer = 1;
    d.Typ2Lauf = 0;
    d.SerieAktiv = 0;
    d.Reserved104 = 0;

    // The rows of the material by the rule the parts-list test and the NC
    // files use: a row they count is a row the kernel places.
    for (std::size_t i = 0; i < Ord.Elemente.size(); ++i) {
        const TSTKL& E = *Ord.Elemente[i];
        if (!SameMaterial(E.Plakb.str(), MaterialName))
            continue;
        if ((E.Status & (StklStatusAusgeschlossen | StklStatusFehler16)) != 0 || E.stuck <= 0)
            continue;
        TOptiTeil t = NewEntry(J.Teile, i);
        t.TeilNr = E.Nr;
        t.Lange = tenths(E.Zuslange);
        t.Breite = tenths(E.Zusbreite);
        t.Stuckzahl = clamp32(static_cast<std::int64_t>(E.stuck) * SeriesFactor(P));
        SetSideCounters(t);
        t.Drehbar = E.drehbar ? 1 : 0;
        t.Reserved80 = 0;
        J.Teile.push_back(t);
    }
    // Two entries from rows with the same element number.
    for (std::size_t a = 0; a < J.Teile.size() && !d.GruppenDoppelt; ++a)
        for (std::size_t b = a + 1; b < J.Teile.size(); ++b)
            if (Ord.Elemente[J.Teile[a].Zeilenindex]->ElNr == Ord.Elemente[J.Teile[b].Zeilenindex]->ElNr) {
                d.GruppenDoppelt = 1;
                break;
            }
    AddBlocks(Ord, MaterialName, J);

    const TBoardTrims trims = StandardBoardTrims(STDSlinks, M);
    for (std::size_t i = 0; i < Mat.Platten.size(); ++i) {
        const TSTD& b = Mat.Platten[i];
        if (!b.STDverwenden || (b.Stuck - Currency::fromInt(b.Resstuck)).raw <= 0 || b.Lange.raw <= 0 || b.Breite.raw <= 0)
            continue;
        growBy100(J.Platten);
        TOptiPlatte p{};
        p.Zeilenindex = static_cast<int32_t>(i);
        p.Typ = 1;
        p.Lange = tenths(P.maxSchnittlange);
        p.Breite = tenths(P.maxSchnittbreite);
        p.Bestand = 9999;
        p.Verbraucht = 0;
        p.Prioritat = static_cast<double>(b.Prioritat) / 100.0;
        p.RandB1 = tenths(trims.Vorne);
        p.RandB2 = tenths(trims.Hinten);
        p.RandL1 = tenths(trims.Links);
        p.RandL2 = tenths(trims.Rechts);
        p.PlattenNr = StrToIntStrict(b.Bezeichnung);
        J.Platten.push_back(p);
    }

    if (M.Fverwenden) {
        for (std::size_t i = 0; i < Mat.Fullteile.size(); ++i) {
            const TFullteil& f = Mat.Fullteile[i];
            const std::int64_t rest = static_cast<std::int64_t>(f.MaxStuckzahl) - f.IstStuckzahl;
            if (!f.Fverwenden || rest <= 0)
                continue;
            TOptiTeil t = NewEntry(J.Fullteile, i);
            t.TeilNr = -1;
            t.Lange = tenths(f.Lange);
            t.Breite = tenths(f.Breite);
            t.Stuckzahl = clamp32(rest);
            t.Drehbar = f.Drehbar ? 1 : 0;
            t.Reserved80 = 2;
            J.Fullteile.push_back(t);
        }
    }
    cut(J.Teile);
    cut(J.Platten);
    cut(J.Fullteile);
    J.Bind();
}

} // namespace velto
