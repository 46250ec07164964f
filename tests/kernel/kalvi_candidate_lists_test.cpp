// The candidate lists of the pattern generator and the exchange sort behind
// them: the fast form of the sort, the integer ranks that stand for the
// keys, and the lists kept sorted from call to call, each against the
// literal exchange sort of the whole list.
#include "kernel/BoardPattern.h"
#include "kernel/ExchangeSort.h"
#include "tests/kernel/KernelFixture.h"

#include <cmath>
#include <random>

using namespace kalvitest;
using kalvi::Ext;
using kalvi::TArbEintrag;
using kalvi::TArbListe;
using kalvi::TCounts;

namespace {

// The lists' orders as the rule states them (j ranks before i).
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
    return j.Gewicht != i.Gewicht ? j.Gewicht > i.Gewicht : Order1(j, i);
}

// The generator's fourteen lists as the rule makes them: each copied whole
// from its source, turned to fit, weighed, sorted by the literal exchange
// sort, then thinned to the entries open in Offen.
std::vector<TArbListe> LiteralLists(kalvi::TOptiThread& T, const kalvi::TPatternSource& Q, int32_t Lange,
                                    int32_t Breite, const TCounts& Offen, bool b, std::vector<TArbListe>* whole)
{
    const TCounts& pool = *Q.Pool;
    auto area = [&pool](const TArbEintrag& j, const TArbEintrag& i) {
        const Ext kj = static_cast<Ext>(j.Mass2) * 1e-8L * static_cast<Ext>(j.Mass1) * static_cast<Ext>(pool[j.Nr]);
        const Ext ki = static_cast<Ext>(i.Mass2) * 1e-8L * static_cast<Ext>(i.Mass1) * static_cast<Ext>(pool[i.Nr]);
        return kj != ki ? kj > ki : Order1(j, i);
    };
    std::vector<TArbListe> lists(14);
    whole->assign(1, {});
    for (int i = 0; i < 14; ++i) {
        const TArbListe& src = (i < 12) ? *Q.Listen[(b ? 6 : 0) + i % 6] : *Q.Unpassend[(b ? 2 : 0) + i - 12];
        TArbListe full = src;
        for (TArbEintrag& e : full) {
            kalvi::FitEntry(e, Breite, Lange);
            const TOptiTeil& t = (*Q.Teile)[e.Nr];
            TArbEintrag x = e;
            T.PartWeight(t.Breite, t.Lange, Lange, Breite, pool[e.Nr], &x);
            e.Gewicht = x.Gewicht;
            e.GrossTeil = x.GrossTeil;
        }
        switch (i) {
        case 4: case 5: kalvi::ExchangeSort(full, OrderG); break;
        case 6: case 7: case 12: kalvi::ExchangeSort(full, Order1); break;
        case 8: case 9: case 13: kalvi::ExchangeSort(full, Order2); break;
        case 10: case 11: kalvi::ExchangeSort(full, area); break;
        case 0: (*whole)[0] = full; break;
        default: break;
        }
        for (const TArbEintrag& e : full)
            if (Offen[e.Nr] >= 1)
                lists[i].push_back(e);
    }
    return lists;
}

std::string Differs(const TArbListe& got, const TArbListe& want)
{
    if (got.size() != want.size())
        return "size " + std::to_string(got.size()) + " instead of " + std::to_string(want.size());
    for (size_t k = 0; k < got.size(); ++k) {
        const TArbEintrag& a = got[k];
        const TArbEintrag& b = want[k];
        if (a.Nr != b.Nr || a.Mass1 != b.Mass1 || a.Mass2 != b.Mass2 || a.Drehbar != b.Drehbar ||
            a.Gruppe != b.Gruppe || a.Gewicht != b.Gewicht || a.GrossTeil != b.GrossTeil)
            return "entry " + std::to_string(k) + ": part " + std::to_string(a.Nr) + " instead of " +
                   std::to_string(b.Nr);
    }
    return "";
}

} // namespace

// The fast exchange sort gives the literal sort's order, ties included
// (lists long enough for it not to hand them to the plain loops; many equal
// entries, and a few runs of them).
TEST(KalviCandidateSort, FastExchangeSortEqualsTheLiteralOne)
{
    std::mt19937 rng(7);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 500; ++round) {
        TArbListe l;
        const int n = (round % 5 == 0) ? pick(32, 400) : pick(1, 60);
        // Many equal entries, a few (some runs of equal ones), or none.
        const int ties = round % 3;
        for (int i = 0; i < n; ++i) {
            if (ties == 1 && i > 0 && pick(0, 9) == 0) {
                TArbEintrag e = l[static_cast<size_t>(pick(0, i - 1))];
                e.Nr = i;
                l.push_back(e);
                continue;
            }
            l.push_back(Entry(i, ties == 2 ? 100 * pick(1, 4) : pick(1, 100000),
                              ties == 2 ? 100 * pick(1, 3) : pick(1, 100000), static_cast<uint8_t>(pick(0, 1)), 0,
                              ties == 2 ? 0.5 * pick(0, 2) : pick(1, 1000) * 0.001));
        }
        for (auto before : {Order1, Order2, OrderG}) {
            TArbListe a = l, c = l;
            kalvi::ExchangeSort(a, before);
            kalvi::ExchangeSortExact(c, before, [] {});
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(a[i].Nr, c[i].Nr) << "round " << round;
        }
    }
}

// The integer ranks of weights and open areas order exactly as the values
// do, equal values included (one unit in the last place apart as well).
TEST(KalviCandidateSort, OrderBitsCompareAsTheValues)
{
    std::mt19937 rng(9);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<Ext> e;
    std::vector<double> d;
    for (int i = 0; i < 400; ++i) {
        const Ext x = static_cast<Ext>(pick(1, 120000)) * 1e-8L * static_cast<Ext>(pick(1, 60000)) *
                      static_cast<Ext>(pick(-3, 1000));
        e.insert(e.end(), {x, std::nextafter(x, 1e30L), std::nextafter(x, -1e30L), -x});
        d.insert(d.end(), {static_cast<double>(x), std::nextafter(static_cast<double>(x), 1e30)});
    }
    e.insert(e.end(), {0.0L, -0.0L, 1e-4930L});
    d.insert(d.end(), {0.0, -0.0, 1e-310});
    for (size_t i = 0; i < e.size(); ++i)
        for (size_t j = 0; j < e.size(); j += 7) {
            ASSERT_EQ(e[i] < e[j], kalvi::OrderBits(e[i]) < kalvi::OrderBits(e[j])) << i << " " << j;
            ASSERT_EQ(e[i] == e[j], kalvi::OrderBits(e[i]) == kalvi::OrderBits(e[j])) << i << " " << j;
        }
    for (size_t i = 0; i < d.size(); ++i)
        for (size_t j = 0; j < d.size(); ++j) {
            ASSERT_EQ(d[i] < d[j], kalvi::OrderBits(d[i]) < kalvi::OrderBits(d[j])) << i << " " << j;
            ASSERT_EQ(d[i] == d[j], kalvi::OrderBits(d[i]) == kalvi::OrderBits(d[j])) << i << " " << j;
        }
}

// The generator keeps its sorted lists from call to call and places anew
// only the entries whose rank changed; every call still gives each list in
// the order the literal exchange sort gives the whole list, thinned to the
// open entries: over calls whose open entries, open counts (the open-area
// key, the weights), rectangles (pieces turned) and orientation change, with
// many parts of equal sizes (whose order depends on the places of the
// entries before them) and without, and with the priority lists replaced in
// between.
TEST(KalviCandidateLists, KeptOrderEqualsTheLiteralSortOfTheWholeListFromCallToCall)
{
    std::mt19937 rng(11);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 18; ++round) {
        SCOPED_TRACE(round);
        // Many parts of equal sizes, a few, or none.
        const int ties = round % 3;
        TestJob job;
        job.Dat.Schnittbreite = (round % 3) * 20;
        job.AddBoard(28000, 20700);
        const int parts = (round % 4 == 0) ? pick(200, 400) : pick(5, 80);
        for (int i = 0; i < parts; ++i) {
            const bool twin = ties == 1 && i > 0 && pick(0, 9) == 0;
            const TOptiTeil model = twin ? job.Teile[static_cast<size_t>(pick(0, i - 1))] : TOptiTeil{};
            TOptiTeil& t = job.AddPart(twin ? model.Lange : (ties == 2 ? 1000 * pick(1, 4) : pick(500, 14000)),
                                       twin ? model.Breite : (ties == 2 ? 500 * pick(1, 3) : pick(300, 7000)),
                                       pick(1, 6), static_cast<uint8_t>(pick(0, 1)));
            t.Kennung = i;   // equal parts stay apart
        }
        Kernel k;
        k.Prepare(job, 1 + round % 18);
        kalvi::TOptiThread& T = *k.T;
        const kalvi::TPatternSource Q = kalvi::PartSource(T);
        const TCounts start = T.Offen;
        for (int call = 0; call < 30; ++call) {
            SCOPED_TRACE(call);
            // Pieces are placed; now and then the counts go back (a new run).
            if (call % 10 == 9)
                T.Offen = start;
            for (int m = pick(0, 4); m > 0; --m) {
                int32_t& c = T.Offen[pick(0, static_cast<int>(T.Offen.size()) - 1)];
                c = std::max(0, c - pick(1, 3));
            }
            // The call's counts: the pool, a share of it, or more than it.
            TCounts offen = T.Offen;
            if (call % 3 == 1)
                for (int32_t& c : offen)
                    c /= 2;
            else if (call % 3 == 2)
                for (int32_t& c : offen)
                    c += pick(0, 1);
            // The priority lists: some entries of the prepared lists.
            if (call % 7 == 0) {
                TArbListe* u[4] = {&T.Unpassend, &T.UnpassendD, &T.UnpassendB, &T.UnpassendBD};
                const TArbListe* from[4] = {&T.TeileA1, &T.TeileAD1, &T.TeileB1, &T.TeileBD1};
                for (int q = 0; q < 4; ++q) {
                    u[q]->clear();
                    for (const TArbEintrag& e : *from[q])
                        if (pick(0, 2) == 0)
                            u[q]->push_back(e);
                }
            }
            const bool b = pick(0, 1) == 1;
            const int32_t lange = (call % 4 == 0) ? 28000 : pick(2000, 28000);
            const int32_t breite = (call % 4 == 0) ? 20700 : pick(1500, 20700);
            kalvi::PrepareCandidateLists(T, lange, breite, offen, b, Q);
            std::vector<TArbListe> whole;
            const std::vector<TArbListe> want = LiteralLists(T, Q, lange, breite, offen, b, &whole);
            const TArbListe* got[14] = {&T.Kand1, &T.KandD1, &T.Kand2, &T.KandD2, &T.KandG, &T.KandDG, &T.Kand1S,
                                        &T.KandD1S, &T.Kand2S, &T.KandD2S, &T.KandM, &T.KandDM, &T.KandU, &T.KandUD};
            for (int i = 0; i < 14; ++i)
                ASSERT_EQ(Differs(*got[i], want[i]), "") << "list " << i;
            ASSERT_EQ(Differs(T.Muster.Voll, whole[0]), "") << "Kand1 whole";
        }
    }
}

// A rectangle into which no open piece fits either way round: the search
// places nothing and leaves counts, plan and result as an empty search does,
// and Kand1 whole as a search of that rectangle leaves it (plan finishing
// reads it).
TEST(KalviCandidateLists, RectangleNoOpenPieceFitsGetsNothingAndKand1AsASearchLeavesIt)
{
    TestJob job;
    job.AddBoard(28000, 20700);
    job.AddPart(3000, 2000, 2, 1);
    job.AddPart(2500, 1200, 3, 0);
    job.AddPart(900, 800, 1, 1);   // fits, but is placed already
    Kernel k;
    k.Prepare(job);
    kalvi::TOptiThread& T = *k.T;
    TCounts offen = T.Offen, platziert(offen.size(), 0);
    offen[T.ArbTeile.size() - 1] = 0;
    const TCounts before = offen;
    kalvi::TGrafikListe plan{kalvi::Element(ART_STREIFEN, 7, 7, 0, 0)};
    kalvi::TPatternSettings s;
    s.Optionen = kalvi::TOptionString("11111111");
    s.Getauscht = true;
    double verbrauch = -1.0;
    int32_t tiefe = -1;
    const int32_t lange = 2400, breite = 1100;   // each open part is too long or too wide either way
    EXPECT_EQ(kalvi::BuildBoardPattern(T, lange, breite, offen, plan, platziert, s, verbrauch, tiefe), 0.0);
    EXPECT_EQ(offen, before);
    EXPECT_EQ(platziert, TCounts(offen.size(), 0));
    EXPECT_EQ(plan.size(), 1u);
    EXPECT_EQ(verbrauch, static_cast<double>(kalvi::Area(lange, breite)));
    EXPECT_EQ(tiefe, 0);

    std::vector<TArbListe> whole;
    LiteralLists(T, kalvi::PartSource(T), lange, breite, offen, true, &whole);
    EXPECT_EQ(Differs(T.Kand1, whole[0]), "");
}
