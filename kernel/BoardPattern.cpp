// The pattern generator: one search for the ordered parts and the filler parts.
#include "kernel/BoardPattern.h"

#include "kernel/ExchangeSort.h"
#include "kernel/OptiThread.h"
#include "kernel/StripBuilders.h"

#include <algorithm>

namespace kalvi {

// The exchange sort's order for a descending key and then larger Mass1,
// larger Mass2, through a sort of precomputed keys: when no two entries have
// equal keys and sizes the order is unique (see ExchangeSortFast); otherwise
// the exchange sort's own order comes from ExchangeSortExact.
template <typename Key, typename KeyFn>
void KeySort(const TOptiThread& T, TArbListe& l, KeyFn key, std::vector<TSortKey<Key>>& keys, TArbListe& scratch)
{
    const size_t n = l.size();
    auto before = [&](const TArbEintrag& j, const TArbEintrag& i) {
        const Key kj = key(j), ki = key(i);
        if (kj != ki)
            return kj > ki;
        return j.Mass1 > i.Mass1 || (j.Mass1 == i.Mass1 && j.Mass2 > i.Mass2);
    };
    if (n < 16) {
        ExchangeSort(l, before);
        return;
    }
    keys.resize(n);
    for (size_t i = 0; i < n; ++i)
        keys[i] = {key(l[i]), (static_cast<uint64_t>(static_cast<uint32_t>(l[i].Mass1)) << 32) |
                                  static_cast<uint32_t>(l[i].Mass2), static_cast<int32_t>(i)};
    auto ahead = [](const TSortKey<Key>& a, const TSortKey<Key>& b) {
        if (a.K != b.K)
            return a.K > b.K;
        return a.Sizes > b.Sizes;
    };
    bool strict = true;
    for (size_t i = 0; i + 1 < n && strict; ++i)
        strict = ahead(keys[i], keys[i + 1]);
    if (strict)
        return;
    std::sort(keys.begin(), keys.end(), ahead);
    for (size_t i = 0; i + 1 < n; ++i)
        if (keys[i].K == keys[i + 1].K && keys[i].Sizes == keys[i + 1].Sizes) {
            ExchangeSortExact(l, before, [&T] { T.CheckStop(); });
            return;
        }
    scratch.resize(n);
    for (size_t i = 0; i < n; ++i)
        scratch[i] = l[keys[i].Idx];
    l.swap(scratch);
}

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

void SortCandidateList(TOptiThread& T, int Liste, TArbListe& l, const TCounts& Pool)
{
    TPatternWork& W = T.Muster;
    TArbListe& x = W.SortScratch;
    // Order 1 and order 2 have no key of their own: a constant key leaves the
    // size tie-breaks, which are the orders themselves.
    auto none = [](const TArbEintrag&) { return 0; };
    auto exchange = [](TArbListe& v) {
        for (TArbEintrag& e : v)
            std::swap(e.Mass1, e.Mass2);
    };
    switch (Liste) {
    case 4: case 5:
        // Gewicht is a stored Double: compared as stored.
        KeySort<double>(T, l, [](const TArbEintrag& e) { return e.Gewicht; }, W.KeysD, x);
        break;
    case 6: case 7: case 12:
        KeySort<int>(T, l, none, W.KeysI, x);
        break;
    case 8: case 9: case 13:
        // Order 2 ranks Mass2 first: the same sort on exchanged sizes.
        exchange(l);
        KeySort<int>(T, l, none, W.KeysI, x);
        exchange(l);
        break;
    case 10: case 11: {
        // The open area is an expression, compared unrounded in extended precision.
        const TCounts& o = Pool;
        KeySort<Ext>(
            T, l,
            [&o](const TArbEintrag& e) {
                return static_cast<Ext>(e.Mass2) * 1e-8L * static_cast<Ext>(e.Mass1) * static_cast<Ext>(o[e.Nr]);
            },
            W.KeysE, x);
        break;
    }
    default:
        break;   // Kand1 .. KandD2 keep their source order
    }
}

void SortCandidateList(TOptiThread& T, int Liste, TArbListe& l)
{
    SortCandidateList(T, Liste, l, T.Offen);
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
    const TPatternSource& Q;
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

    // The builder's outputs for strip index 0 of pass 1: pass 2 calls the
    // builder with the same inputs there (the pass condition is false for
    // s = 0 in both passes), so its result is taken again and compared.
    struct Ergebnis {
        double wert = 0.0, cons = 0.0;
        int32_t res = 0, prio = 0;
    } null{};

    void Evaluate(int position, int32_t variante, uint8_t pass, int32_t s)
    {
        T.CheckStop();   // one builder call on a large job may take a while
        if (pass == 1 && s == 0) {
            W.Kandidat = W.NullKandidat;
            W.WorkOffen = W.NullOffen;
            W.WorkPlatziert = W.NullPlatziert;
            Compare(null.wert, null.cons, null.res, null.prio, s, position == 8 && Q.Prioritat);
            return;
        }
        W.Kandidat.resize(1);
        W.WorkPlatziert.assign(offen.size(), 0);
        W.WorkOffen = offen;
        double cons = 0.0;
        int32_t res = 0, prio = 0;
        double wert;
        if (position == 8) {
            wert = BuildStripsSimple(T, L, B, W.WorkOffen, W.Kandidat, s, W.WorkPlatziert, cons, S.FullFlag, res, prio,
                                     S.LangeSchwelle, S.AltStart, pass, Q.ErsteGruppe);
        } else {
            static constexpr int paare[8][2] = {{0, 0}, {0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 1}, {2, 2}, {3, 3}};
            const TArbListe* a[4][2] = {
                {&T.KandG, &T.KandDG}, {&T.Kand1S, &T.KandD1S}, {&T.Kand2S, &T.KandD2S}, {&T.KandM, &T.KandDM}};
            const auto& p1 = a[paare[position][0]];
            const auto& p2 = a[paare[position][1]];
            auto builder = (variante == 2) ? &BuildStripsCrossed : &BuildStripsGrouped;
            wert = builder(T, L, B, W.WorkOffen, W.Kandidat, s, W.WorkPlatziert, cons, S.FullFlag, res,
                           S.LangeSchwelle, S.AltStart, pass, *p1[0], *p1[1], *p2[0], *p2[1], Q.ErsteGruppe, Q.Gross);
        }
        if (pass == 0 && s == 0) {
            W.NullKandidat = W.Kandidat;
            W.NullOffen = W.WorkOffen;
            W.NullPlatziert = W.WorkPlatziert;
            null = {wert, cons, res, prio};
        }
        Compare(wert, cons, res, prio, s, position == 8 && Q.Prioritat);
    }

    void Passes(int position, int32_t variante)
    {
        if (Q.ErsteStreifenJePosition && position >= 2)
            ersteStreifen = 0;
        int32_t s = 0;
        bestS = 0;
        passStreifen = 0;
        do {
            if (StripIndexUsable(s, W.Kandidat, *Q.Teile))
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
            if (s != 1 && StripIndexUsable(s, W.Kandidat, *Q.Teile))
                Evaluate(position, variante, 1, s);
            ++s;
        } while (s <= passStreifen + 1);
    }
};

// Whether no two entries of the prepared list have the same two sizes (in
// either orientation): then no candidate list derived from it has two
// entries that a sort order ranks equal. Cached for the run's lists.
void Turn(TArbEintrag& e) { std::swap(e.Mass1, e.Mass2); }

// An entry of the prepared list TeileA1 as the list family shows it: the
// B lists have the fixed parts turned, the D lists the rotatable ones.
TArbEintrag AsListed(TArbEintrag e, bool b, bool d)
{
    if (b && e.Drehbar == 0)
        Turn(e);
    if (d && e.Drehbar != 0)
        Turn(e);
    return e;
}

// Checks the run's prepared lists once per content: whether no two parts
// have the same two sizes (in either orientation), so that no candidate list
// ranks two entries equal; and whether the twelve prepared lists each hold
// the first list's (A1's) entries as their family shows them, so that a
// sorted list can be made from A1's open entries directly.
void CheckPreparedLists(TPatternWork& W, const TPatternSource& Q)
{
    const TArbListe& a1 = *Q.Listen[0];
    // The part and filler lists take turns: which lists were checked is part
    // of what is remembered.
    W.GrossenNeu.assign(1, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&a1)));
    for (const TArbEintrag& e : a1) {
        W.GrossenNeu.push_back((static_cast<uint64_t>(static_cast<uint32_t>(e.Mass1)) << 32) |
                               static_cast<uint32_t>(e.Mass2));
        W.GrossenNeu.push_back((static_cast<uint64_t>(static_cast<uint32_t>(e.Nr)) << 32) |
                               (static_cast<uint64_t>(e.Drehbar) << 24) | (static_cast<uint32_t>(e.Gruppe) & 0xFFFFFFu));
    }
    const auto& lists = Q.Listen;
    for (const TArbListe* l : lists)
        W.GrossenNeu.push_back(l->size());
    if (W.GrossenNeu == W.Grossen)
        return;
    W.Grossen = W.GrossenNeu;
    std::vector<uint64_t> keys;
    for (const TArbEintrag& e : a1) {
        const uint64_t x = static_cast<uint32_t>(e.Mass1), y = static_cast<uint32_t>(e.Mass2);
        keys.push_back(x < y ? (x << 32 | y) : (y << 32 | x));
    }
    std::sort(keys.begin(), keys.end());
    W.GrossenVerschieden = std::adjacent_find(keys.begin(), keys.end()) == keys.end();

    W.Abgeleitet = W.GrossenVerschieden;
    std::vector<int32_t> pos(Q.Teile->size(), -1);
    for (size_t i = 0; i < a1.size() && W.Abgeleitet; ++i) {
        if (a1[i].Nr < 0 || a1[i].Nr >= static_cast<int32_t>(pos.size()) || pos[a1[i].Nr] >= 0)
            W.Abgeleitet = false;
        else
            pos[a1[i].Nr] = static_cast<int32_t>(i);
    }
    for (int k = 0; k < 12 && W.Abgeleitet; ++k) {
        const TArbListe& l = *lists[k];
        if (l.size() != a1.size()) {
            W.Abgeleitet = false;
            break;
        }
        for (const TArbEintrag& e : l) {
            if (e.Nr < 0 || e.Nr >= static_cast<int32_t>(pos.size()) || pos[e.Nr] < 0) {
                W.Abgeleitet = false;
                break;
            }
            const TArbEintrag x = AsListed(a1[pos[e.Nr]], k >= 6, k % 2 == 1);
            if (x.Mass1 != e.Mass1 || x.Mass2 != e.Mass2 || x.Drehbar != e.Drehbar || x.Gruppe != e.Gruppe) {
                W.Abgeleitet = false;
                break;
            }
        }
    }
}

} // namespace

double BuildPattern(TOptiThread& T, int32_t Lange, int32_t Breite, TCounts& Offen, TGrafikListe& Plan,
                    TCounts& Platziert, const TPatternSettings& S, double& Verbrauch, int32_t& Tiefe,
                    const TPatternSource& Q)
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
    // Lists 0-5 and 6-11 both load the six prepared lists of the
    // orientation; 12 and 13 the priority lists.
    const bool b = S.Getauscht;
    const TArbListe* src[14];
    for (int i = 0; i < 12; ++i)
        src[i] = Q.Listen[(b ? 6 : 0) + i % 6];
    src[12] = Q.Unpassend[b ? 2 : 0];
    src[13] = Q.Unpassend[b ? 3 : 1];
    const std::vector<TOptiTeil>& teile = *Q.Teile;
    const TCounts& pool = *Q.Pool;
    TArbListe* all[14] = {&T.Kand1, &T.KandD1, &T.Kand2, &T.KandD2, &T.KandG, &T.KandDG, &T.Kand1S,
                          &T.KandD1S, &T.Kand2S, &T.KandD2S, &T.KandM, &T.KandDM, &T.KandU, &T.KandUD};

    // Weights belong to the part and the rectangle, not to the orientation:
    // each part is weighed once and its entries in all lists take the result.
    W.Gewichte.assign(teile.size(), 0.0);
    W.Gross.assign(teile.size(), 2);
    if (W.GewichtMemo.size() < teile.size())
        W.GewichtMemo.resize(teile.size());
    auto weigh = [&](TArbListe& l) {
        for (TArbEintrag& e : l) {
            if (W.Gross[e.Nr] == 2) {
                const TOptiTeil& t = teile[e.Nr];
                // The weight depends on the part, its open count and the
                // strategy's switches, not on the rectangle: it is worked out
                // again only when one of them changed. The large-part flag is
                // PartWeight's exact comparison for this rectangle.
                TPatternWork::TGewichtMemo& g = W.GewichtMemo[e.Nr];
                const TPatternWork::TGewichtMemo key{t.Breite, t.Lange, T.Job->Schnittbreite, pool[e.Nr],
                                                     T.OhneSeitenGewicht, T.ProStuckGewicht, true, 0.0};
                if (!g.SameKey(key)) {
                    TArbEintrag x = e;
                    T.PartWeight(t.Breite, t.Lange, Lange, Breite, pool[e.Nr], &x);
                    g = key;
                    g.Gewicht = x.Gewicht;
                }
                W.Gewichte[e.Nr] = g.Gewicht;
                W.Gross[e.Nr] = (10LL * t.Breite * t.Lange > 3LL * Lange * Breite) ? 1 : 0;
            }
            e.Gewicht = W.Gewichte[e.Nr];
            e.GrossTeil = W.Gross[e.Nr];
        }
    };
    auto sortList = [&](int i, TArbListe& l) { SortCandidateList(T, i, l, pool); };

    // Every scan of the builders and fillers passes over entries whose count
    // is below 1, and counts only fall during a call: the search runs on the
    // lists without the entries that are not open, in the same order. When no
    // two parts have the same sizes, the sorted order is unique, so sorting
    // the open entries alone gives the order they have in the whole sorted
    // list; otherwise the whole list is sorted and then thinned. The four
    // source-order lists, which later steps read with other counts, are put
    // back whole after the search; the sorted lists keep their open entries.
    CheckPreparedLists(W, Q);
    const bool distinct = W.GrossenVerschieden;
    const bool derived = W.Abgeleitet;
    if (derived) {
        W.OffenA1.clear();
        for (const TArbEintrag& e : *Q.Listen[0])
            if (Offen[e.Nr] >= 1)
                W.OffenA1.push_back(e);
    }
    bool kept[14] = {};
    for (int i = 0; i < 14; ++i) {
        TArbListe& l = *all[i];
        l.clear();
        if (i >= 4 && distinct) {
            if (derived && i < 12) {
                for (const TArbEintrag& e : W.OffenA1)
                    l.push_back(AsListed(e, b, i % 2 == 1));
            } else {
                for (const TArbEintrag& e : *src[i])
                    if (Offen[e.Nr] >= 1)
                        l.push_back(e);
            }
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

    // Rows are remembered for this search only: the lists stay as they are
    // until it ends.
    W.MemoUsed = 0;
    W.MemoNext = 0;
    W.KleinsteSeite.clear();
    W.MemoAktiv = W.MemoErlaubt;
    struct MemoOff {
        TPatternWork& W;
        ~MemoOff() { W.MemoAktiv = false; }
    } memoOff{W};

    Search q{T, W, Lange, Breite, Offen, Plan, S, Q, Verbrauch, Tiefe};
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

namespace kalvi {

double BuildBoardPattern(TOptiThread& T, int32_t Lange, int32_t Breite, TCounts& Offen, TGrafikListe& Plan,
                         TCounts& Platziert, const TPatternSettings& S, double& Verbrauch, int32_t& Tiefe)
{
    TPatternSource Q;
    Q.Listen = {&T.TeileA1, &T.TeileAD1, &T.TeileA2, &T.TeileAD2, &T.TeileAG, &T.TeileADG,
                &T.TeileB1, &T.TeileBD1, &T.TeileB2, &T.TeileBD2, &T.TeileBG, &T.TeileBDG};
    Q.Unpassend = {&T.Unpassend, &T.UnpassendD, &T.UnpassendB, &T.UnpassendBD};
    Q.Teile = &T.ArbTeile;
    Q.Pool = &T.Offen;
    Q.Gross = S.GrossTeil;
    if (static_cast<Ext>(S.Restbedarf) < static_cast<Ext>(Breite) * 1e-8L * static_cast<Ext>(Lange))
        Q.Gross = true;
    Q.ErsteGruppe = S.ErsteGruppe;
    Q.ErsteStreifenJePosition = false;
    Q.Prioritat = true;
    return BuildPattern(T, Lange, Breite, Offen, Plan, Platziert, S, Verbrauch, Tiefe, Q);
}

} // namespace kalvi
