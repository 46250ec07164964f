// The board pattern generator.
#include "kernel/BoardPattern.h"

#include "kernel/OptiThread.h"
#include "kernel/StripBuilders.h"

#include <algorithm>

namespace kalvi {

bool CandidateOrder1(const TArbEintrag& j, const TArbEintrag& i)
{
    return j.Mass1 > i.Mass1 || (j.Mass1 == i.Mass1 && j.Mass2 > i.Mass2);
}
bool CandidateOrder2(const TArbEintrag& j, const TArbEintrag& i)
{
    return j.Mass2 > i.Mass2 || (j.Mass2 == i.Mass2 && j.Mass1 > i.Mass1);
}
bool CandidateOrderG(const TArbEintrag& j, const TArbEintrag& i)
{
    // Gewicht is a stored Double: compared as stored.
    if (j.Gewicht != i.Gewicht)
        return j.Gewicht > i.Gewicht;
    return j.Mass1 > i.Mass1 || (j.Mass1 == i.Mass1 && j.Mass2 > i.Mass2);
}

void SortByDemand(TArbListe& l, const TCounts& Offen, TArbListe& scratch)
{
    // The open area is an expression, compared unrounded in extended precision.
    auto key = [&](const TArbEintrag& e) {
        return static_cast<Ext>(e.Mass2) * 1e-8L * static_cast<Ext>(e.Mass1) * static_cast<Ext>(Offen[e.Nr]);
    };
    ExchangeSortFast(
        l,
        [&](const TArbEintrag& j, const TArbEintrag& i) {
            const Ext kj = key(j), ki = key(i);
            if (kj != ki)
                return kj > ki;
            return j.Mass1 > i.Mass1 || (j.Mass1 == i.Mass1 && j.Mass2 > i.Mass2);
        },
        scratch);
}

void SortByDemand(TArbListe& l, const TCounts& Offen)
{
    TArbListe scratch;
    SortByDemand(l, Offen, scratch);
}

void FitCandidateList(TArbListe& l, int32_t Breite, int32_t Lange)
{
    for (TArbEintrag& e : l) {
        if (e.Drehbar != 1)
            continue;
        if (e.Mass2 > Breite) {
            if (e.Mass2 <= Lange)
                std::swap(e.Mass1, e.Mass2);
        } else if (e.Mass1 > Lange && e.Mass1 <= Breite) {
            std::swap(e.Mass1, e.Mass2);
        }
    }
}

bool StripIndexUsable(int32_t s, const TGrafikListe& Plan, const std::vector<TOptiTeil>& Teile)
{
    if (s == 0)
        return true;
    int32_t c = 0;
    const size_t n = Plan.size();
    for (size_t i = 1; i < n; ++i) {
        if (Plan[i].Art != ART_STREIFEN && Plan[i].Art != ART_SPALTE)
            continue;
        if (++c < s)
            continue;
        if (i + 1 >= n)
            return false;
        const TGrafikElement& e = Plan[i + 1];
        return e.Art == ART_TEIL && e.Index >= 0 && e.Index < static_cast<int32_t>(Teile.size()) &&
               Teile[e.Index].Drehbar != 0;
    }
    return true;
}

namespace {

struct Search {
    TOptiThread& T;
    TPatternWork& W;
    const int32_t L, B;
    const TCounts& offen;   // the caller's open counts (unchanged during the search)
    TGrafikListe& plan;
    const TPatternSettings& S;
    bool large;
    double& verbrauch;      // best consumed area (the caller's variable)
    int32_t& tiefe;         // best depth reserve (the caller's variable)

    double bestWert = 0.0, bestRest = 0.0;
    int32_t bestPrio = 0, bestFlachen = 0, bestS = 0;
    int32_t ersteStreifen = 0, passStreifen = 0;

    static int32_t StripCount(const TGrafikListe& p)
    {
        int32_t c = 0;
        for (size_t i = 1; i < p.size(); ++i)
            if (p[i].Art == ART_STREIFEN || p[i].Art == ART_SPALTE)
                ++c;
        return c;
    }

    void Keep(double wert, double cons, int32_t res, int32_t prio, int32_t s, double rest, int32_t flachen)
    {
        W.BestOffen = W.WorkOffen;
        W.BestPlatziert = W.WorkPlatziert;
        plan.clear();
        plan.push_back(W.Kandidat[0]);
        for (size_t i = 1; i < W.Kandidat.size(); ++i)
            if (W.Kandidat[i].Art != ART_SPALTE)
                plan.push_back(W.Kandidat[i]);
        bestWert = wert;
        verbrauch = cons;
        tiefe = res;
        bestPrio = prio;
        bestS = s;
        bestRest = rest;
        bestFlachen = flachen;
    }

    // Rules 1 to 4 of the comparison.
    bool Beats(double wert, double cons, double rest, int32_t res, int32_t flachen, int32_t s) const
    {
        if (R7(wert) != R7(bestWert))
            return R7(wert) > R7(bestWert);
        if (R7(cons) != R7(verbrauch))
            return R7(cons) < R7(verbrauch);
        if (R7(rest) != R7(bestRest))
            return R7(rest) > R7(bestRest);
        return res > tiefe || flachen < bestFlachen || (flachen == bestFlachen && s > bestS);
    }

    void Compare(double wert, double cons, int32_t res, int32_t prio, int32_t s, bool withPriority)
    {
        if (!(wert > 0.0))
            return;
        // Measure: area elements and the usable offcuts among them.
        const TOptiDat& j = *T.Job;
        const int32_t k = j.Schnittbreite;
        int32_t flachen = 0;
        double rest = 0.0;
        for (const TGrafikElement& e : W.Kandidat) {
            if (e.Art != ART_REST_X && e.Art != ART_REST_Y)
                continue;
            ++flachen;
            const int32_t l = e.Lange - k, w = e.Breite - k;
            bool size;
            if (j.RestQuer == 0)
                size = (l >= j.MinRestBreite && w >= j.MinRestLange) || (l >= j.MinRestLange && w >= j.MinRestBreite);
            else if (!S.Getauscht)
                size = l >= j.MinRestBreite && w >= j.MinRestLange;
            else
                size = l >= j.MinRestLange && w >= j.MinRestBreite;
            const Ext a = Area(l, w);
            if (size && a >= static_cast<Ext>(j.MinRestFlache))
                AddTo(rest, a);
        }
        cons = static_cast<double>(static_cast<Ext>(cons) - static_cast<Ext>(rest));
        bool keep;
        if (withPriority && prio != bestPrio)
            keep = prio > bestPrio;
        else
            keep = Beats(wert, cons, rest, res, flachen, s);
        if (keep)
            Keep(wert, cons, res, prio, s, rest, flachen);
        passStreifen = StripCount(W.Kandidat);
    }

    void Evaluate(int position, int32_t variante, uint8_t pass, int32_t s)
    {
        W.Kandidat.resize(1);
        W.WorkPlatziert.assign(offen.size(), 0);
        W.WorkOffen = offen;
        double cons = 0.0;
        int32_t res = 0, prio = 0;
        double wert;
        if (position == 8) {
            wert = BuildStripsSimple(T, L, B, W.WorkOffen, W.Kandidat, s, W.WorkPlatziert, cons, S.FullFlag, res, prio,
                                     S.LangeSchwelle, S.AltStart, pass, S.ErsteGruppe);
        } else {
            static constexpr int paare[8][2] = {{0, 0}, {0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 1}, {2, 2}, {3, 3}};
            const TArbListe* a[4][2] = {
                {&T.KandG, &T.KandDG}, {&T.Kand1S, &T.KandD1S}, {&T.Kand2S, &T.KandD2S}, {&T.KandM, &T.KandDM}};
            const auto& p1 = a[paare[position][0]];
            const auto& p2 = a[paare[position][1]];
            auto builder = (variante == 2) ? &BuildStripsCrossed : &BuildStripsGrouped;
            wert = builder(T, L, B, W.WorkOffen, W.Kandidat, s, W.WorkPlatziert, cons, S.FullFlag, res,
                           S.LangeSchwelle, S.AltStart, pass, *p1[0], *p1[1], *p2[0], *p2[1], S.ErsteGruppe, large);
        }
        Compare(wert, cons, res, prio, s, position == 8);
    }

    void Passes(int position, int32_t variante)
    {
        int32_t s = 0;
        bestS = 0;
        passStreifen = 0;
        do {
            if (StripIndexUsable(s, W.Kandidat, T.ArbTeile))
                Evaluate(position, variante, 0, s);
            if (ersteStreifen == 0)
                ersteStreifen = passStreifen;
            ++s;
        } while (s <= passStreifen + 1);
        if (ersteStreifen <= 1)
            return;
        s = 0;
        bestS = 0;
        passStreifen = 0;
        do {
            if (s != 1 && StripIndexUsable(s, W.Kandidat, T.ArbTeile))
                Evaluate(position, variante, 1, s);
            ++s;
        } while (s <= passStreifen + 1);
    }
};

// Whether no two entries of the prepared list have the same two sizes (in
// either orientation): then no candidate list derived from it has two
// entries that a sort order ranks equal. Cached for the run's lists.
bool DistinctSizes(const TArbListe& l, TPatternWork& W)
{
    W.GrossenNeu.clear();
    for (const TArbEintrag& e : l)
        W.GrossenNeu.push_back((static_cast<uint64_t>(static_cast<uint32_t>(e.Mass1)) << 32) |
                               static_cast<uint32_t>(e.Mass2));
    if (W.GrossenNeu == W.Grossen)
        return W.GrossenVerschieden;
    W.Grossen = W.GrossenNeu;
    for (uint64_t& k : W.GrossenNeu) {
        const uint64_t a = k >> 32, c = k & 0xFFFFFFFFu;
        k = a < c ? (a << 32 | c) : (c << 32 | a);
    }
    std::sort(W.GrossenNeu.begin(), W.GrossenNeu.end());
    W.GrossenVerschieden = std::adjacent_find(W.GrossenNeu.begin(), W.GrossenNeu.end()) == W.GrossenNeu.end();
    return W.GrossenVerschieden;
}

} // namespace

double BuildBoardPattern(TOptiThread& T, int32_t Lange, int32_t Breite, TCounts& Offen, TGrafikListe& Plan,
                         TCounts& Platziert, const TPatternSettings& S, double& Verbrauch, int32_t& Tiefe)
{
    TPatternWork& W = T.Muster;
    const size_t n = Offen.size();
    W.WorkOffen.assign(n, 0);
    W.BestOffen.assign(n, 0);
    W.WorkPlatziert.assign(n, 0);
    W.BestPlatziert.assign(n, 0);
    Verbrauch = static_cast<double>(Area(Lange, Breite));
    Tiefe = 0;

    // The fourteen candidate lists for this rectangle.
    const bool b = S.Getauscht;
    const TArbListe* src[14] = {b ? &T.TeileB1 : &T.TeileA1,   b ? &T.TeileBD1 : &T.TeileAD1,
                                b ? &T.TeileB2 : &T.TeileA2,   b ? &T.TeileBD2 : &T.TeileAD2,
                                b ? &T.TeileBG : &T.TeileAG,   b ? &T.TeileBDG : &T.TeileADG,
                                b ? &T.TeileB1 : &T.TeileA1,   b ? &T.TeileBD1 : &T.TeileAD1,
                                b ? &T.TeileB2 : &T.TeileA2,   b ? &T.TeileBD2 : &T.TeileAD2,
                                b ? &T.TeileBG : &T.TeileAG,   b ? &T.TeileBDG : &T.TeileADG,
                                b ? &T.UnpassendB : &T.Unpassend, b ? &T.UnpassendBD : &T.UnpassendD};
    TArbListe* all[14] = {&T.Kand1, &T.KandD1, &T.Kand2, &T.KandD2, &T.KandG, &T.KandDG, &T.Kand1S,
                          &T.KandD1S, &T.Kand2S, &T.KandD2S, &T.KandM, &T.KandDM, &T.KandU, &T.KandUD};

    bool large = S.GrossTeil;
    if (static_cast<Ext>(S.Restbedarf) < static_cast<Ext>(Breite) * 1e-8L * static_cast<Ext>(Lange))
        large = true;

    // Weights belong to the part and the rectangle, not to the orientation:
    // each part is weighed once and its entries in all lists take the result.
    W.Gewichte.assign(T.ArbTeile.size(), 0.0);
    W.Gross.assign(T.ArbTeile.size(), 2);
    auto weigh = [&](TArbListe& l) {
        for (TArbEintrag& e : l) {
            if (W.Gross[e.Nr] == 2) {
                const TOptiTeil& t = T.ArbTeile[e.Nr];
                TArbEintrag x = e;
                T.PartWeight(t.Breite, t.Lange, Lange, Breite, T.Offen[e.Nr], &x);
                W.Gewichte[e.Nr] = x.Gewicht;
                W.Gross[e.Nr] = x.GrossTeil;
            }
            e.Gewicht = W.Gewichte[e.Nr];
            e.GrossTeil = W.Gross[e.Nr];
        }
    };
    TArbListe& x = W.SortScratch;
    const auto o1 = [](const TArbEintrag& j, const TArbEintrag& i) { return CandidateOrder1(j, i); };
    const auto o2 = [](const TArbEintrag& j, const TArbEintrag& i) { return CandidateOrder2(j, i); };
    const auto og = [](const TArbEintrag& j, const TArbEintrag& i) { return CandidateOrderG(j, i); };
    auto sortList = [&](int i, TArbListe& l) {
        switch (i) {
        case 4: case 5: ExchangeSortFast(l, og, x); break;
        case 6: case 7: case 12: ExchangeSortFast(l, o1, x); break;
        case 8: case 9: case 13: ExchangeSortFast(l, o2, x); break;
        case 10: case 11: SortByDemand(l, T.Offen, x); break;
        default: break;   // Kand1 .. KandD2 keep their source order
        }
    };

    // Every scan of the builders and fillers passes over entries whose count
    // is below 1, and counts only fall during a call: the search runs on the
    // lists without the entries that are not open, in the same order. When no
    // two parts have the same sizes, the sorted order is unique, so sorting
    // the open entries alone gives the order they have in the whole sorted
    // list; otherwise the whole list is sorted and then thinned. The four
    // source-order lists, which later steps read with other counts, are put
    // back whole after the search; the sorted lists keep their open entries.
    const bool distinct = DistinctSizes(T.TeileA1, W);
    bool kept[14] = {};
    for (int i = 0; i < 14; ++i) {
        TArbListe& l = *all[i];
        l.clear();
        if (i >= 4 && distinct) {
            for (const TArbEintrag& e : *src[i])
                if (Offen[e.Nr] >= 1)
                    l.push_back(e);
            FitCandidateList(l, Breite, Lange);
            weigh(l);
            sortList(i, l);
            continue;
        }
        TArbListe& full = W.Voll[i];
        full = *src[i];
        FitCandidateList(full, Breite, Lange);
        weigh(full);
        sortList(i, full);
        for (const TArbEintrag& e : full)
            if (Offen[e.Nr] >= 1)
                l.push_back(e);
        kept[i] = i < 4;
    }
    struct Restore {
        TPatternWork& W;
        TArbListe** all;
        bool* kept;
        ~Restore()
        {
            for (int i = 0; i < 14; ++i)
                if (kept[i])
                    all[i]->swap(W.Voll[i]);
        }
    } restore{W, all, kept};

    TGrafikElement kopf = Element(ART_STREIFEN, Lange, Breite, 0, 0);
    kopf.Gedreht = 1;
    W.Kandidat.assign(1, kopf);

    Search q{T, W, Lange, Breite, Offen, Plan, S, large, Verbrauch, Tiefe};
    for (int position = 1; position <= 7; ++position) {
        if (!S.Optionen.On(position))
            continue;
        for (int32_t v = S.ErsteVariante; v <= S.LetzteVariante; ++v)
            q.Passes(position, v);
    }
    if (S.Optionen.On(8))
        q.Passes(8, 0);

    if (q.bestWert > 0.0) {
        Offen = W.BestOffen;
        Platziert = W.BestPlatziert;
    }
    return q.bestWert > 0.0 ? q.bestWert : 0.0;
}

} // namespace kalvi
