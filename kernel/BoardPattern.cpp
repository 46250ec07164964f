// The pattern generator: one search for the ordered parts and the filler parts.
#include "kernel/BoardPattern.h"

#include "kernel/ExchangeSort.h"
#include "kernel/OptiThread.h"
#include "kernel/StripBuilders.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace kalvi {

bool TurnsToFit(const TArbEintrag& e, int32_t Breite, int32_t Lange)
{
    if (e.Drehbar != 1)
        return false;
    if (e.Mass2 > Breite)
        return e.Mass2 <= Lange;
    return e.Mass1 > Lange && e.Mass1 <= Breite;
}

void FitEntry(TArbEintrag& e, int32_t Breite, int32_t Lange)
{
    if (TurnsToFit(e, Breite, Lange))
        std::swap(e.Mass1, e.Mass2);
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

// Which key a sorted candidate list (4 to 13) ranks by.
enum class TListKey { Gewicht, Ordnung1, Ordnung2, Flache };
TListKey KeyOfList(int liste)
{
    switch (liste) {
    case 4: case 5: return TListKey::Gewicht;
    case 6: case 7: case 12: return TListKey::Ordnung1;
    case 8: case 9: case 13: return TListKey::Ordnung2;
    default: return TListKey::Flache;
    }
}

// Sizes compared as signed Int32, packed so that they compare as unsigned.
uint64_t Pack(int32_t high, int32_t low)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(high) ^ 0x80000000u) << 32) |
           (static_cast<uint32_t>(low) ^ 0x80000000u);
}

// An entry's rank in a list ranked by Key: descending key, then larger
// Mass1, larger Mass2 (order 2: larger Mass2, larger Mass1). A weight is a
// stored Double and ranks as stored; the open area is an expression and
// ranks unrounded in extended precision.
TRang RankOf(TListKey key, const TArbEintrag& e, const TCounts& pool)
{
    TRang r;
    r.Sizes = Pack(e.Mass1, e.Mass2);
    switch (key) {
    case TListKey::Gewicht:
        r.Hi = OrderBits(e.Gewicht);
        break;
    case TListKey::Ordnung1:
        break;
    case TListKey::Ordnung2:
        r.Sizes = Pack(e.Mass2, e.Mass1);
        break;
    case TListKey::Flache: {
        const auto [hi, lo] =
            OrderBits(static_cast<Ext>(e.Mass2) * 1e-8L * static_cast<Ext>(e.Mass1) * static_cast<Ext>(pool[e.Nr]));
        r.Hi = hi;
        r.Lo = lo;
        break;
    }
    }
    return r;
}

TQuellEintrag Identity(const TArbEintrag& e) { return {e.Nr, e.Mass1, e.Mass2, e.Drehbar}; }

// Whether two entries of the list have the same two sizes (either way
// round): only then can two of them rank equal in any order.
bool SameSizesIn(const TArbListe& l)
{
    std::vector<uint64_t> keys;
    keys.reserve(l.size());
    for (const TArbEintrag& e : l)
        keys.push_back(e.Mass1 < e.Mass2 ? Pack(e.Mass1, e.Mass2) : Pack(e.Mass2, e.Mass1));
    std::sort(keys.begin(), keys.end());
    return std::adjacent_find(keys.begin(), keys.end()) != keys.end();
}

// Kept order items: an entry upright or turned.
constexpr int32_t Item(int32_t p, bool turned) { return 2 * p + (turned ? 1 : 0); }
constexpr int32_t PlaceOf(int32_t item) { return item >> 1; }
constexpr bool TurnedItem(int32_t item) { return (item & 1) != 0; }

// Whether the upright items of a kept order lie in source order.
bool UprightInSourceOrder(const std::vector<int32_t>& folge)
{
    int32_t last = -1;
    for (int32_t it : folge)
        if (!TurnedItem(it)) {
            if (PlaceOf(it) < last)
                return false;
            last = PlaceOf(it);
        }
    return true;
}

// The kept order: by rank, then by item (place, upright first).
bool Ahead(int32_t a, const TRang& ra, int32_t b, const TRang& rb) { return ra == rb ? a < b : RanksBefore(ra, rb); }

// Sorts items into the kept order.
template <class Rank>
void SortItems(std::vector<int32_t>& items, std::vector<std::pair<TRang, int32_t>>& keyed, Rank rank)
{
    keyed.clear();
    for (int32_t it : items)
        keyed.push_back({rank(it), it});
    std::sort(keyed.begin(), keyed.end(),
              [](const auto& a, const auto& b) { return Ahead(a.second, a.first, b.second, b.first); });
    for (size_t k = 0; k < keyed.size(); ++k)
        items[k] = keyed[k].second;
}

// Places the items of the parts marked in Neu anew in the kept order.
template <class Rank>
void Replace(std::vector<int32_t>& folge, const TArbListe& src, const std::vector<uint8_t>& neu, TPatternWork& W,
             Rank rank)
{
    std::vector<int32_t>& moved = W.Geandert;
    std::vector<int32_t>& rest = W.FolgeNeu;
    moved.clear();
    rest.clear();
    for (int32_t it : folge)
        (neu[src[PlaceOf(it)].Nr] ? moved : rest).push_back(it);
    if (moved.empty())
        return;
    SortItems(moved, W.Paare, rank);
    // Each moved item goes before the first of the rest it comes before.
    folge.clear();
    size_t from = 0;
    for (int32_t it : moved) {
        const TRang r = rank(it);
        size_t lo = from, hi = rest.size();
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            if (Ahead(it, r, rest[mid], rank(rest[mid])))
                hi = mid;
            else
                lo = mid + 1;
        }
        folge.insert(folge.end(), rest.begin() + static_cast<std::ptrdiff_t>(from),
                     rest.begin() + static_cast<std::ptrdiff_t>(lo));
        folge.push_back(it);
        from = lo;
    }
    folge.insert(folge.end(), rest.begin() + static_cast<std::ptrdiff_t>(from), rest.end());
}

// Puts into out the entries of the source that are open, weighed and
// turned to fit the rectangle (Lage, Entry), in the exchange sort's order of
// the whole list so fitted under Key. C keeps the list's order of all its
// entries both ways (see TSortedList), made for the source's content Q;
// Neu says whether parts the order depends on changed their weight or open
// count since C's last call (W.TeilNeu marks them). With no two entries of
// the same sizes the order is unique and the open entries are taken in C's
// order; otherwise the order of equal entries depends on the places of all
// entries ranking before them, so the whole list is taken and its runs of
// equal ranks get the exchange sort's order.
template <class Entry, class Poll>
void KeepSorted(TPatternWork& W, TSortedList& C, const TSortedSource& Q, const TArbListe& src,
                const std::vector<uint8_t>& lage, TListKey key, const TCounts& pool, bool Neu, Entry entryOf,
                const TArbListe* inSourceOrder, TArbListe& out, Poll poll)
{
    const int32_t n = static_cast<int32_t>(src.size());
    auto entry = [&](int32_t it) {
        TArbEintrag e;
        entryOf(PlaceOf(it), TurnedItem(it), e);
        return e;
    };
    auto rank = [&](int32_t it) { return RankOf(key, entry(it), pool); };
    if (C.Stand != Q.Stand) {
        C.Stand = Q.Stand;
        C.Folge.clear();
        for (int32_t p = 0; p < n; ++p) {
            C.Folge.push_back(Item(p, false));
            if (src[p].Drehbar == 1)
                C.Folge.push_back(Item(p, true));
        }
        SortItems(C.Folge, W.Paare, rank);
        C.Quellordnung = UprightInSourceOrder(C.Folge);
    } else if (Neu) {
        Replace(C.Folge, src, W.TeilNeu, W, rank);
        C.Quellordnung = UprightInSourceOrder(C.Folge);
    }
    // A list in source order with nothing turned has nothing exchanged by the
    // sort: it is the source-order list of the same source.
    if (inSourceOrder && C.Quellordnung && Q.Gedreht == 0) {
        out = *inSourceOrder;
        return;
    }

    // Each open entry once, upright or turned, in the kept order: the list's
    // length is known.
    out.resize(static_cast<size_t>(Q.Offen));
    TArbEintrag* o = out.data();
    const uint8_t* l = lage.data();
    for (int32_t it : C.Folge)
        if (l[PlaceOf(it)] == (TurnedItem(it) ? 3 : 1))
            entryOf(PlaceOf(it), TurnedItem(it), *o++);
    if (!Q.Gleiche)
        return;
    const size_t k = out.size();

    // Runs of open entries of equal rank take the exchange sort's order of
    // their whole class (closed entries included), which depends on the
    // places of the entries ranking before it.
    auto same = [&](const TArbEintrag& x, const TArbEintrag& y) {
        return x.Mass1 == y.Mass1 && x.Mass2 == y.Mass2 && RankOf(key, x, pool) == RankOf(key, y, pool);
    };
    TTieScratch& x = W.Gleichstand;
    x.Runs.clear();
    for (size_t s = 0; s < k;) {
        size_t e = s + 1;
        while (e < k && same(out[s], out[e]))
            ++e;
        if (e - s > 1)
            x.Runs.push_back({static_cast<int32_t>(s), static_cast<int32_t>(e)});
        s = e;
    }
    if (x.Runs.empty())
        return;
    // One pass over the whole list as the rectangle lays it: the places
    // before each class, then the class itself.
    x.StartSeeing(n, x.Runs.size() > 8);
    int64_t steps = 0;
    size_t r = 0;
    std::vector<int32_t>& klasse = W.Geandert;
    klasse.clear();
    auto order = [&] {
        // The class's order, then its open entries into the run's places.
        x.SeenBeyond(*std::min_element(klasse.begin(), klasse.end()));
        OrderRun(klasse, 0, static_cast<int32_t>(klasse.size()), poll, x, steps);
        int32_t o = x.Runs[r].first;
        for (int32_t p : klasse)
            if (lage[p] & 1)
                entryOf(p, lage[p] & 2, out[o++]);
        for (int32_t p : klasse)
            x.See(p);
        klasse.clear();
        ++r;
    };
    for (int32_t it : C.Folge) {
        const int32_t p = PlaceOf(it);
        if (((lage[p] & 2) != 0) != TurnedItem(it))
            continue;
        TArbEintrag e;
        entryOf(p, TurnedItem(it), e);
        bool member = same(e, out[x.Runs[r].first]);
        if (!member && !klasse.empty()) {
            order();
            if (r == x.Runs.size())
                return;
            member = same(e, out[x.Runs[r].first]);
        }
        if (member)
            klasse.push_back(p);
        else
            x.See(p);
    }
    if (!klasse.empty())
        order();
}

// Weighs the parts of a rectangle's lists, each once a call, and hands out
// their entries weighed and turned.
class TWaage {
public:
    TWaage(TOptiThread& t, const TPatternSource& q, int32_t lange, int32_t breite)
        : T(t), W(t.Muster), Teile(*q.Teile), Pool(*q.Pool), Lange(lange), Breite(breite)
    {
        const size_t parts = Teile.size();
        W.Gewichte.resize(parts);
        W.Gross.assign(parts, 2);
        if (W.GewichtMemo.size() < parts)
            W.GewichtMemo.resize(parts);
    }

    void Weigh(const TArbEintrag& e)
    {
        if (W.Gross[e.Nr] != 2)
            return;
        const TOptiTeil& t = Teile[e.Nr];
        // The weight depends on the part, its open count and the strategy's
        // switches, not on the rectangle: it is worked out again only when
        // one of them changed. The large-part flag is PartWeight's exact
        // comparison for this rectangle.
        TPatternWork::TGewichtMemo& g = W.GewichtMemo[e.Nr];
        const TPatternWork::TGewichtMemo key{t.Breite, t.Lange, T.Job->Schnittbreite, Pool[e.Nr],
                                             T.OhneSeitenGewicht, T.ProStuckGewicht, true, 0.0};
        if (!g.SameKey(key)) {
            TArbEintrag x = e;
            T.PartWeight(t.Breite, t.Lange, Lange, Breite, Pool[e.Nr], &x);
            g = key;
            g.Gewicht = x.Gewicht;
        }
        W.Gewichte[e.Nr] = g.Gewicht;
        W.Gross[e.Nr] = (10LL * t.Breite * t.Lange > 3LL * Lange * Breite) ? 1 : 0;
    }

    // The entry weighed (it was), upright or turned.
    void Entry(const TArbEintrag& from, bool turned, TArbEintrag& e) const
    {
        e = from;
        e.Gewicht = W.Gewichte[e.Nr];
        e.GrossTeil = W.Gross[e.Nr];
        if (turned)
            std::swap(e.Mass1, e.Mass2);
    }

    // Kand1 whole, as a search of the rectangle leaves it: the source list
    // turned to fit and weighed.
    void WholeKand1(const TArbListe& src, TArbListe& into)
    {
        for (const TArbEintrag& e : src)
            Weigh(e);
        into.resize(src.size());
        for (size_t k = 0; k < src.size(); ++k)
            Entry(src[k], TurnsToFit(src[k], Breite, Lange), into[k]);
    }

private:
    TOptiThread& T;
    TPatternWork& W;
    const std::vector<TOptiTeil>& Teile;
    const TCounts& Pool;
    int32_t Lange, Breite;
};

// Whether some entry of the lists of Q in orientation Getauscht that is
// open in Offen fits the rectangle either way round.
bool SomeOpenEntryFits(const TPatternSource& Q, const TCounts& Offen, int32_t Lange, int32_t Breite, bool Getauscht)
{
    const int32_t klein = std::min(Lange, Breite), gross = std::max(Lange, Breite);
    auto fits = [&](const TArbListe* l) {
        for (const TArbEintrag& e : *l)
            if (std::min(e.Mass1, e.Mass2) <= klein && std::max(e.Mass1, e.Mass2) <= gross && Offen[e.Nr] >= 1)
                return true;
        return false;
    };
    for (int s = 0; s < 6; ++s)
        if (fits(Q.Listen[(Getauscht ? 6 : 0) + s]))
            return true;
    return fits(Q.Unpassend[Getauscht ? 2 : 0]) || fits(Q.Unpassend[Getauscht ? 3 : 1]);
}

// Whether the search evaluates at least one builder call: some position of
// 1 to 7 with a variant to try, or position 8.
bool SearchEvaluates(const TPatternSettings& S)
{
    if (S.Optionen.On(8))
        return true;
    if (S.ErsteVariante > S.LetzteVariante)
        return false;
    for (int position = 1; position <= 7; ++position)
        if (S.Optionen.On(position))
            return true;
    return false;
}

} // namespace

void PrepareCandidateLists(TOptiThread& T, int32_t Lange, int32_t Breite, const TCounts& Offen, bool Getauscht,
                           const TPatternSource& Q)
{
    TPatternWork& W = T.Muster;
    // The fourteen candidate lists for this rectangle. Lists 0-5 and 6-11
    // both load the six prepared lists of the orientation (the eight
    // sources' first six), 12 and 13 the priority lists.
    const bool b = Getauscht;
    const TArbListe* quelle[8];
    for (int s = 0; s < 6; ++s)
        quelle[s] = Q.Listen[(b ? 6 : 0) + s];
    quelle[6] = Q.Unpassend[b ? 2 : 0];
    quelle[7] = Q.Unpassend[b ? 3 : 1];
    static constexpr int QuelleVon[14] = {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7};
    const std::vector<TOptiTeil>& teile = *Q.Teile;
    const TCounts& pool = *Q.Pool;
    TArbListe* all[14] = {&T.Kand1, &T.KandD1, &T.Kand2, &T.KandD2, &T.KandG, &T.KandDG, &T.Kand1S,
                          &T.KandD1S, &T.Kand2S, &T.KandD2S, &T.KandM, &T.KandDM, &T.KandU, &T.KandUD};

    // Weights belong to the part and the rectangle, not to the orientation:
    // each part of the lists is weighed once for all its entries (as the
    // sources are gone over below).
    const size_t parts = teile.size();
    TWaage waage(T, Q, Lange, Breite);
    // An entry of a source weighed for the rectangle, upright or turned.
    auto entryIn = [&waage](const TArbListe& l) {
        return [&waage, src = l.data()](int32_t p, bool turned, TArbEintrag& e) { waage.Entry(src[p], turned, e); };
    };

    // The family's sorted lists come first; the other family's stay for its
    // next call.
    if (W.Sortiert[0].Familie != Q.Listen[0]) {
        std::swap(W.Sortiert[0], W.Sortiert[1]);
        W.Sortiert[0].Familie = Q.Listen[0];
    }
    TSortedSide& side = W.Sortiert[0].Seite[b ? 1 : 0];

    // Each source as the orders know it, and where its entries lie now:
    // open in Offen, turned to fit the rectangle.
    for (int s = 0; s < 8; ++s) {
        const TArbListe& l = *quelle[s];
        TSortedSource& q = side.Quelle[s];
        std::vector<uint8_t>& lage = W.Lage[s];
        const size_t n = l.size();
        bool same = q.Quelle.size() == n;
        lage.resize(n);
        int32_t offen = 0, gedreht = 0;
        for (size_t p = 0; p < n; ++p) {
            const TArbEintrag& e = l[p];
            same = same && q.Quelle[p] == Identity(e);
            const bool open = Offen[e.Nr] >= 1, turned = TurnsToFit(e, Breite, Lange);
            offen += open;
            gedreht += turned;
            lage[p] = static_cast<uint8_t>((open ? 1 : 0) | (turned ? 2 : 0));
            waage.Weigh(e);
        }
        q.Offen = offen;
        q.Gedreht = gedreht;
        if (!same) {
            q.Quelle.resize(n);
            for (size_t p = 0; p < n; ++p)
                q.Quelle[p] = Identity(l[p]);
            q.Gleiche = SameSizesIn(l);
            ++q.Stand;
        }
    }

    // The parts whose weight or open count changed since the lists' last
    // call in this orientation are placed anew.
    if (side.Zahl.size() != parts) {
        side.Zahl.assign(parts, 0);
        side.Gewicht.assign(parts, std::numeric_limits<double>::quiet_NaN());
    }
    W.TeilNeu.assign(parts, 0);
    bool neu = false;
    for (size_t nr = 0; nr < parts; ++nr)
        if (W.Gross[nr] != 2 && (side.Zahl[nr] != pool[nr] || !(side.Gewicht[nr] == W.Gewichte[nr]))) {
            side.Zahl[nr] = pool[nr];
            side.Gewicht[nr] = W.Gewichte[nr];
            W.TeilNeu[nr] = 1;
            neu = true;
        }

    // Every scan of the builders and fillers passes over entries whose count
    // is below 1, and counts only fall during a call: the search runs on the
    // lists without the entries that are not open, in the same order. Kand1,
    // which plan finishing reads afterwards with other counts, is put back
    // whole after the search (W.Voll); the sorted lists keep their orders for
    // the next call and hand out their open entries.
    for (int i = 0; i < 4; ++i) {
        const uint8_t* lage = W.Lage[i].data();
        const int32_t n = static_cast<int32_t>(W.Lage[i].size());
        const auto entry = entryIn(*quelle[i]);
        TArbListe& l = *all[i];
        l.resize(static_cast<size_t>(side.Quelle[i].Offen));
        TArbEintrag* o = l.data();
        if (i == 0) {
            TArbListe& full = W.Voll;
            full.resize(static_cast<size_t>(n));
            for (int32_t k = 0; k < n; ++k) {
                entry(k, lage[k] & 2, full[k]);
                if (lage[k] & 1)
                    *o++ = full[k];
            }
        } else {
            for (int32_t k = 0; k < n; ++k)
                if (lage[k] & 1)
                    entry(k, lage[k] & 2, *o++);
        }
    }
    for (int i = 4; i < 14; ++i) {
        const int s = QuelleVon[i];
        const TListKey key = KeyOfList(i);
        const bool keyed = key == TListKey::Gewicht || key == TListKey::Flache;
        KeepSorted(W, side.Liste[i - 4], side.Quelle[s], *quelle[s], W.Lage[s], key, pool, keyed && neu,
                   entryIn(*quelle[s]), (i >= 6 && i < 10) ? all[s] : nullptr, *all[i], [&T] { T.CheckStop(); });
    }
}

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

    // A rectangle into which no open entry fits either way gets nothing: no
    // builder can place a piece. Only Kand1, which plan finishing reads
    // after the call, is made as the search leaves it. The caller's stop is
    // polled as the search would have polled it, so a stop ends the run at
    // the same point whether or not the search runs.
    if (!SomeOpenEntryFits(Q, Offen, Lange, Breite, S.Getauscht)) {
        if (SearchEvaluates(S))
            T.CheckStop();
        TWaage(T, Q, Lange, Breite).WholeKand1(*Q.Listen[S.Getauscht ? 6 : 0], T.Kand1);
        return 0.0;
    }
    PrepareCandidateLists(T, Lange, Breite, Offen, S.Getauscht, Q);
    struct Restore {
        TOptiThread& T;
        ~Restore() { T.Kand1.swap(T.Muster.Voll); }
    } restore{T};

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

TPatternSource PartSource(TOptiThread& T)
{
    TPatternSource Q;
    Q.Listen = {&T.TeileA1, &T.TeileAD1, &T.TeileA2, &T.TeileAD2, &T.TeileAG, &T.TeileADG,
                &T.TeileB1, &T.TeileBD1, &T.TeileB2, &T.TeileBD2, &T.TeileBG, &T.TeileBDG};
    Q.Unpassend = {&T.Unpassend, &T.UnpassendD, &T.UnpassendB, &T.UnpassendBD};
    Q.Teile = &T.ArbTeile;
    Q.Pool = &T.Offen;
    return Q;
}

double BuildBoardPattern(TOptiThread& T, int32_t Lange, int32_t Breite, TCounts& Offen, TGrafikListe& Plan,
                         TCounts& Platziert, const TPatternSettings& S, double& Verbrauch, int32_t& Tiefe)
{
    TPatternSource Q = PartSource(T);
    Q.Gross = S.GrossTeil;
    if (static_cast<Ext>(S.Restbedarf) < static_cast<Ext>(Breite) * 1e-8L * static_cast<Ext>(Lange))
        Q.Gross = true;
    Q.ErsteGruppe = S.ErsteGruppe;
    Q.ErsteStreifenJePosition = false;
    Q.Prioritat = true;
    return BuildPattern(T, Lange, Breite, Offen, Plan, Platziert, S, Verbrauch, Tiefe, Q);
}

} // namespace kalvi
