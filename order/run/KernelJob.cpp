#include "order/run/KernelJob.h"

#include "common/LineReader.h"
#include "materials/MaterialFile.h"
#include "nc/NcSyntax.h"
#include "nc/PartsListTest.h"

#include <climits>
#include <cstring>

namespace velto {

namespace {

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

// A new entry for the end of List: its position there, the row or filler
// part it comes from, no run-list index; every other field 0.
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
    d.MaxMass1 = JobTenths(Aussenlange);
    d.MaxMass2 = JobTenths(Aussenlange);
    d.Schnittbreite = JobTenths(P.Sageblattstarke + M.Nachschnittmass);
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
        t.Lange = JobTenths(E.Zuslange);
        t.Breite = JobTenths(E.Zusbreite);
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
    // Blocks do not enter the job: their member rows are cut as the rows
    // they are, each with its own quantity.

    const TBoardTrims trims = StandardBoardTrims(STDSlinks, M);
    for (std::size_t i = 0; i < Mat.Platten.size(); ++i) {
        const TSTD& b = Mat.Platten[i];
        if (!b.STDverwenden || (b.Stuck - Currency::fromInt(b.Resstuck)).raw <= 0 || b.Lange.raw <= 0 || b.Breite.raw <= 0)
            continue;
        growBy100(J.Platten);
        TOptiPlatte p{};
        p.Zeilenindex = static_cast<int32_t>(i);
        p.Typ = 1;
        p.Lange = JobTenths(P.maxSchnittlange);
        p.Breite = JobTenths(P.maxSchnittbreite);
        p.Bestand = 9999;
        p.Verbraucht = 0;
        p.Prioritat = static_cast<double>(b.Prioritat) / 100.0;
        p.RandB1 = JobTenths(trims.Vorne);
        p.RandB2 = JobTenths(trims.Hinten);
        p.RandL1 = JobTenths(trims.Links);
        p.RandL2 = JobTenths(trims.Rechts);
        // The designation is the board's width as the file gives it, in
        // tenths: a width of 2044.7 mm (80.5 in) is no whole number, and
        // read as an integer it would make the board 0 mm wide in the NC
        // file and in the consumption list.
        p.PlattenNr = BoardNumberTenths(b.Bezeichnung);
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
            t.Lange = JobTenths(f.Lange);
            t.Breite = JobTenths(f.Breite);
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
