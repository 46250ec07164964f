// Job normalisation, weights and the prepared lists.
#include "tests/kernel/KernelFixture.h"

#include <random>

using namespace kalvitest;
using kalvi::TArbEintrag;

namespace {

std::vector<int32_t> Nrs(const kalvi::TArbListe& l)
{
    std::vector<int32_t> r;
    for (const TArbEintrag& e : l)
        r.push_back(e.Nr);
    return r;
}

TEST(KalviNormalise, SettingsAreClampedAndTrimmingPrepared)
{
    struct Case {
        int32_t strategien, serienteiler, modus, besaumung, besaumbreite, kerf;
        int32_t expStrategien, expSerienteiler, expModus, expBesaumung, expBesaumbreite, expZugabe;
    };
    const Case cases[] = {
        {0, 0, -3, 0, 0, 40, 1, 1, 0, 0, 40, 0},
        {100, 5, 7, 0, 0, 0, 72, 5, 7, 0, 0, 0},
        {8, 1, 7, 500, 43, 40, 8, 1, 7, 500, 44, 4},    // odd allowance grows by one
        {8, 1, 7, 500, 0, 40, 8, 1, 7, 0, 40, 0},       // no trim width: trimming off
        {8, 1, 7, 500, 30, 40, 8, 1, 7, 500, 40, 0},    // raised to the kerf
    };
    for (const Case& c : cases) {
        Kernel k;
        TestJob job;
        job.Dat.Strategien = c.strategien;
        job.Dat.Serienteiler = c.serienteiler;
        job.Dat.Modus = c.modus;
        job.Dat.Besaumung = c.besaumung;
        job.Dat.Besaumbreite = c.besaumbreite;
        job.Dat.Schnittbreite = c.kerf;
        job.Dat.MaxMass1 = 40000;
        job.Dat.MaxMass2 = 30000;
        job.Dat.Blockung = 5;
        k.T->Job = job.Bind();
        k.T->NormaliseJob();
        SCOPED_TRACE(c.strategien);
        EXPECT_EQ(job.Dat.Strategien, c.expStrategien);
        EXPECT_EQ(job.Dat.Serienteiler, c.expSerienteiler);
        EXPECT_EQ(job.Dat.Modus, c.expModus);
        EXPECT_EQ(job.Dat.Besaumung, c.expBesaumung);
        EXPECT_EQ(job.Dat.Besaumbreite, c.expBesaumbreite);
        EXPECT_EQ(k.T->Besaumzugabe, c.expZugabe);
        EXPECT_EQ(k.T->MaxMass, 30000);
        EXPECT_EQ(k.T->Blockfaktor, 2);
    }
}

TEST(KalviNormalise, BoardsAreOrderedByTypeAndGroupsRenumbered)
{
    struct Case {
        uint8_t typ0Vorne;
        std::vector<int32_t> types, expTypes;
        uint8_t typ2Lauf, expTyp2Lauf;
    };
    const Case cases[] = {
        {0, {1, 0, 2}, {1, 2, 0}, 1, 1},
        {1, {1, 0, 2}, {0, 1, 2}, 1, 1},
        {0, {2, 0}, {2, 0}, 1, 0},   // no type 1: no type-2 pass
        {0, {1, 1}, {1, 1}, 1, 0},
    };
    for (const Case& c : cases) {
        Kernel k;
        TestJob job;
        job.Dat.Typ0Vorne = c.typ0Vorne;
        job.Dat.Typ2Lauf = c.typ2Lauf;
        for (size_t i = 0; i < c.types.size(); ++i)
            job.AddBoard(1000 + static_cast<int32_t>(i), 1000, 1, c.types[i]);
        for (int32_t g : {5, 2, 5, 9})
            job.AddPart(100, 100, 1).Gruppe = g;
        k.T->Job = job.Bind();
        k.T->NormaliseJob();
        std::vector<int32_t> types, groups;
        for (const auto& p : job.Platten)
            types.push_back(p.Typ);
        for (const auto& t : job.Teile)
            groups.push_back(t.Gruppe);
        EXPECT_EQ(types, c.expTypes);
        EXPECT_EQ(job.Dat.Typ2Lauf, c.expTyp2Lauf);
        EXPECT_EQ(groups, (std::vector<int32_t>{1, 0, 1, 2}));
        EXPECT_EQ(k.T->MaxGruppe, 2);
        // Each type keeps its relative order.
        for (size_t i = 1; i < job.Platten.size(); ++i)
            if (job.Platten[i].Typ == job.Platten[i - 1].Typ) {
                EXPECT_LT(job.Platten[i - 1].Lange, job.Platten[i].Lange);
            }
    }
}

TEST(KalviPrepare, EqualAndTurnedPartsMergeIntoOneEntry)
{
    Kernel k;
    TestJob job;
    job.Dat.Schnittbreite = 4;
    job.AddBoard(28000, 20700);
    job.AddPart(500, 300, 2);        // 0
    job.AddPart(300, 500, 3);        // 1: same part turned -> merged into 0
    job.AddPart(500, 300, 4).Kennung = 7;          // 2: other Kennung, not merged
    job.AddPart(500, 300, 1).Mindermenge = 5;      // 3: nothing required, not merged
    job.AddPart(400, 400, 1);        // 4: square loses Drehbar
    k.Prepare(job);
    auto& T = *k.T;
    EXPECT_EQ(T.ArbTeile[1].Zahlindex, 0);
    EXPECT_EQ(T.ArbTeile[2].Zahlindex, 2);
    EXPECT_EQ(T.ArbTeile[3].Zahlindex, 3);
    EXPECT_EQ(T.ArbTeile[0].Breite, 504);   // the working copy holds the longer side as Breite
    EXPECT_EQ(T.ArbTeile[1].Breite, 504);
    EXPECT_EQ(job.Teile[1].Lange, 304);     // the caller's entry keeps its orientation (kerf added)
    EXPECT_EQ(T.ArbTeile[4].Drehbar, 0);
    EXPECT_EQ(T.ArbTeile[3].Mindermenge, 1);
    EXPECT_EQ(T.Offen, (kalvi::TCounts{5, 0, 4, 0, 1}));
    EXPECT_EQ(T.OffenMinder, (kalvi::TCounts{0, 0, 0, 1, 0}));
    EXPECT_EQ(T.TeileA1.size(), 4u);
    for (const TArbEintrag& e : T.TeileA1)
        EXPECT_NE(e.Nr, 1);
    // Orientation B turns the parts that may not turn; D lists turn the others.
    for (const TArbEintrag& e : T.TeileB1)
        if (e.Nr == 4) {
            EXPECT_EQ(e.Mass1, 404);
        }
    for (const TArbEintrag& e : T.TeileAD1)
        if (e.Nr == 0) {
            EXPECT_EQ((std::pair{e.Mass1, e.Mass2}), (std::pair{304, 504}));
        }
}

TEST(KalviPrepare, ExchangeSortReproducesItsOwnOrderOfEqualEntries)
{
    // Order 1 on [A(100,50), B(100,50), C(200,10)]: the exchange sort gives
    // C, B, A (a stable sort would give C, A, B).
    Kernel k;
    TestJob job;
    job.AddBoard(28000, 20700);
    job.AddPart(50, 100, 1, 0);                  // A: Mass1 = Breite 100, Mass2 = 50
    job.AddPart(50, 100, 1, 0).Kennung = 1;      // B: equal, not mergeable
    job.AddPart(10, 200, 1, 0);                  // C
    k.Prepare(job);
    EXPECT_EQ(Nrs(k.T->TeileA1), (std::vector<int32_t>{2, 1, 0}));
    // Order 2 from TeileA1's order [C, B, A]: i=0: B before C, exchanged ->
    // [B, C, A]; A ties with B and stays. i=1: A before C -> [B, A, C].
    EXPECT_EQ(Nrs(k.T->TeileA2), (std::vector<int32_t>{1, 0, 2}));
}

TEST(KalviPrepare, UnfittablePartsAreFoundPerBoardType)
{
    Kernel k;
    TestJob job;
    job.AddBoard(3000, 2000, 1, 0);   // only the type-0 board takes the large part
    job.AddBoard(2000, 1000, 1, 1);
    job.AddPart(2500, 1500, 1, 0);    // 0: too large for the type-1 board
    job.AddPart(500, 400, 1, 0);      // 1
    job.AddPart(2500, 800, 1, 1);     // 2: 2500 exceeds the type-1 board either way
    k.Prepare(job);
    ASSERT_TRUE(k.T->FindUnfittableParts(k.T->Offen));
    std::vector<int32_t> nrs = Nrs(k.T->Unpassend);
    std::sort(nrs.begin(), nrs.end());
    EXPECT_EQ(nrs, (std::vector<int32_t>{0, 2}));
    ASSERT_EQ(k.T->UnpassendBD.size(), k.T->Unpassend.size());
    EXPECT_EQ(k.T->UnpassendBD[0].Mass1, k.T->Unpassend[0].Mass2);

    // Without any board of type 1 or 2 every open part is unfittable.
    Kernel k2;
    TestJob job2;
    job2.AddBoard(3000, 2000, 1, 0);
    job2.AddPart(500, 400, 2);
    job2.AddPart(300, 200, 1);
    k2.Prepare(job2);
    ASSERT_TRUE(k2.T->FindUnfittableParts(k2.T->Offen));
    EXPECT_EQ(k2.T->Unpassend.size(), 2u);
}

TEST(KalviPrepare, PartWeightFollowsTheAspectRules)
{
    Kernel k;
    TestJob job;
    job.Dat.Schnittbreite = 0;
    k.T->Job = job.Bind();
    auto& T = *k.T;
    struct Case {
        uint8_t ohneSeiten, proStuck;
        int32_t a, b, n;
        long double factor;
    };
    const Case cases[] = {
        {0, 0, 1200, 100, 2, 1.9L},   // aspect 12 over 2 pieces: 6 -> 1 + 0.15 * 6
        {0, 1, 1200, 100, 2, 2.8L},   // per piece: 12
        {1, 0, 1200, 100, 2, 1.0L},   // no side weighting
        {0, 0, 300, 100, 1, 1.0L},    // aspect exactly 3: no bonus
    };
    for (const Case& c : cases) {
        T.OhneSeitenGewicht = c.ohneSeiten;
        T.ProStuckGewicht = c.proStuck;
        const long double base = static_cast<long double>(c.b) * 1e-8L * c.a;
        const double w = T.PartWeight(c.a, c.b, 0, 0, c.n, nullptr);
        EXPECT_NEAR(w / static_cast<double>(base), static_cast<double>(c.factor), 1e-12);
    }
    // GrossTeil: exactly 0.3 of the rectangle is not large; one more square tenth is.
    TArbEintrag e;
    T.PartWeight(300, 100, 1000, 100, 1, &e);
    EXPECT_EQ(e.GrossTeil, 0);
    T.PartWeight(301, 100, 1000, 100, 1, &e);
    EXPECT_EQ(e.GrossTeil, 1);
    // A part without a side cannot be weighted: the division is guarded.
    T.OhneSeitenGewicht = 0;
    EXPECT_THROW(T.PartWeight(100, 0, 0, 0, 1, nullptr), kalvi::KernelFault);
}

TEST(KalviPrepare, AreasOfType0StockAndOpenParts)
{
    Kernel k;
    TestJob job;
    job.Dat.Schnittbreite = 10;
    job.AddBoard(2000, 1000, 3, 0);
    job.AddBoard(5000, 1000, 7, 1);
    job.AddPart(190, 90, 4);   // 200 x 100 with kerf
    k.Prepare(job);
    EXPECT_DOUBLE_EQ(k.T->Type0StockArea(), 0.06);   // 200 mm x 100 mm x 3
    EXPECT_DOUBLE_EQ(k.T->RemainingPartsArea(), 0.0008);
}

} // namespace

namespace {

// The prepared part lists as the builder's loops describe them: the
// exchange sort with merging over every pair, then each list derived with
// the plain exchange sort. Run on T's working copies after WeighParts(ArbTeile).
struct PlainLists {
    std::vector<kalvi::TArbListe> Listen;
    kalvi::TCounts Offen, OffenMinder, OffenMehr;
    std::vector<int32_t> Zahlindex;
};

PlainLists BuildPlain(const kalvi::TOptiThread& T)
{
    using kalvi::TArbListe;
    std::vector<TOptiTeil> teile = T.ArbTeile;
    for (size_t i = 0; i < teile.size(); ++i)   // as the run starts: before any merge
        teile[i].Zahlindex = T.Job->Teile.Data[i].Zahlindex;
    PlainLists r;
    const size_t n = teile.size();
    TArbListe a1(n);
    r.Offen.assign(n, 0);
    r.OffenMinder.assign(n, 0);
    r.OffenMehr.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        TOptiTeil& t = teile[i];
        a1[i] = {.Nr = t.Zahlindex, .Mass1 = t.Breite, .Mass2 = t.Lange, .Gruppe = t.Gruppe, .Gewicht = t.Gewicht,
                 .Drehbar = t.Drehbar};
        t.Mindermenge = std::min(t.Mindermenge, t.Stuckzahl);
        r.Offen[i] = t.Stuckzahl - t.Mindermenge;
        r.OffenMinder[i] = t.Mindermenge;
        r.OffenMehr[i] = t.Mehrmenge;
    }
    auto order1 = [](const TArbEintrag& j, const TArbEintrag& i) {
        return j.Mass1 > i.Mass1 || (j.Mass1 == i.Mass1 && j.Mass2 > i.Mass2);
    };
    auto order2 = [](const TArbEintrag& j, const TArbEintrag& i) {
        return j.Mass2 > i.Mass2 || (j.Mass2 == i.Mass2 && j.Mass1 > i.Mass1);
    };
    auto orderG = [&](const TArbEintrag& j, const TArbEintrag& i) {
        return j.Gewicht != i.Gewicht ? j.Gewicht > i.Gewicht : order1(j, i);
    };
    for (size_t i = 0; i + 1 < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            TArbEintrag& a = a1[i];
            TArbEintrag& b = a1[j];
            if (a.Mass1 != 0 && a.Mass1 == b.Mass1 && a.Mass2 == b.Mass2 && a.Drehbar == b.Drehbar &&
                a.Gruppe == b.Gruppe && teile[a.Nr].Kennung == teile[b.Nr].Kennung && r.Offen[a.Nr] != 0 &&
                r.Offen[b.Nr] != 0) {
                r.Offen[a.Nr] += r.Offen[b.Nr];
                r.OffenMinder[a.Nr] += r.OffenMinder[b.Nr];
                r.OffenMehr[a.Nr] += r.OffenMehr[b.Nr];
                r.Offen[b.Nr] = r.OffenMinder[b.Nr] = r.OffenMehr[b.Nr] = 0;
                teile[b.Nr].Zahlindex = teile[a.Nr].Zahlindex;
                b.Mass1 = 0;
            }
            if (order1(a1[j], a1[i]))
                std::swap(a1[i], a1[j]);
        }
    while (!a1.empty() && a1.back().Mass1 == 0)
        a1.pop_back();
    auto derive = [](TArbListe l, auto turn, auto before) {
        for (TArbEintrag& e : l)
            if (turn(e))
                std::swap(e.Mass1, e.Mass2);
        kalvi::ExchangeSort(l, before);
        return l;
    };
    auto none = [](const TArbEintrag&) { return false; };
    auto rot = [](const TArbEintrag& e) { return e.Drehbar != 0; };
    auto fix = [](const TArbEintrag& e) { return e.Drehbar == 0; };
    const TArbListe ad1 = derive(a1, rot, order1), b1 = derive(a1, fix, order1), bd1 = derive(b1, rot, order1);
    r.Listen = {a1, ad1, derive(a1, none, order2), derive(ad1, none, order2), derive(a1, none, orderG),
                derive(ad1, none, orderG), b1, bd1, derive(b1, none, order2), derive(bd1, none, order2),
                derive(b1, none, orderG), derive(bd1, none, orderG)};
    for (const TOptiTeil& t : teile)
        r.Zahlindex.push_back(t.Zahlindex);
    return r;
}

void ExpectPlainLists(const kalvi::TOptiThread& T, const PlainLists& p)
{
    const kalvi::TArbListe* l[12] = {&T.TeileA1, &T.TeileAD1, &T.TeileA2, &T.TeileAD2, &T.TeileAG, &T.TeileADG,
                                     &T.TeileB1, &T.TeileBD1, &T.TeileB2, &T.TeileBD2, &T.TeileBG, &T.TeileBDG};
    for (int k = 0; k < 12; ++k) {
        ASSERT_EQ(Nrs(*l[k]), Nrs(p.Listen[k])) << "list " << k;
        for (size_t i = 0; i < l[k]->size(); ++i) {
            EXPECT_EQ((*l[k])[i].Mass1, p.Listen[k][i].Mass1);
            EXPECT_EQ((*l[k])[i].Gewicht, p.Listen[k][i].Gewicht);
        }
    }
    EXPECT_EQ(T.Offen, p.Offen);
    EXPECT_EQ(T.OffenMinder, p.OffenMinder);
    EXPECT_EQ(T.OffenMehr, p.OffenMehr);
    std::vector<int32_t> z;
    for (const TOptiTeil& t : T.ArbTeile)
        z.push_back(t.Zahlindex);
    EXPECT_EQ(z, p.Zahlindex);
}

} // namespace

// A job long enough for the builder's fast paths, with few sizes: entries
// that merge, equal entries that may not (other Kennung, group or turn
// flag, nothing open), and equal weights. Its lists equal the plain loops',
// in the run that makes them and in later runs of other strategies that take
// the merge pass and the order 1 and 2 lists from the job's store.
TEST(KalviPrepare, LongListsEqualThePlainLoops)
{
    TestJob job;
    job.Dat.Schnittbreite = 40;
    job.AddBoard(28000, 20700);
    std::mt19937 rng(3);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int i = 0; i < 400; ++i) {
        TOptiTeil& t = job.AddPart(100 * pick(1, 6), 100 * pick(1, 5), pick(0, 3), static_cast<uint8_t>(pick(0, 1)));
        t.Kennung = pick(0, 1);
        t.Gruppe = pick(0, 1);
        t.Mindermenge = pick(0, 1);
        t.Mehrmenge = pick(0, 2);
    }
    for (bool merging : {true, false}) {
        TestJob j = job;
        if (!merging)   // one Kennung per entry: nothing merges
            for (size_t i = 0; i < j.Teile.size(); ++i)
                j.Teile[i].Kennung = static_cast<int32_t>(i);
        Kernel k;
        k.Prepare(j, 1);
        ASSERT_NE(k.T->TeileVorrat, nullptr);
        ExpectPlainLists(*k.T, BuildPlain(*k.T));
        for (int32_t s : {2, 10, 9}) {   // other weights: per piece, turn bonus off
            SCOPED_TRACE(s);
            const kalvi::TStrategy st = kalvi::StrategyFor(s);
            k.T->OhneSeitenGewicht = st.OhneSeitenGewicht;
            k.T->ProStuckGewicht = st.ProStuckGewicht;
            k.T->ArbTeile = j.Teile;
            k.T->WeighParts(k.T->ArbTeile);
            const PlainLists plain = BuildPlain(*k.T);
            k.T->BuildPartLists();
            ExpectPlainLists(*k.T, plain);
        }
    }
}
