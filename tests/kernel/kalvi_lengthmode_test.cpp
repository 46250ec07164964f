// Length mode: bar-like cutting with one piece per strip.
#include "kernel/LengthMode.h"
#include "kernel/PatternWork.h"
#include "tests/kernel/KernelFixture.h"
#include "tests/kernel/RawPlanCheck.h"

#include <random>

using namespace kalvi;
using namespace kalvitest;

namespace {

// The kernel with the scripted recording but the library's length mode.
void UseLengthMode(Kernel& k)
{
    // Replaces the scripted length pass with the library's LengthModePass, passing Offen.size() -
    // 1 as the highest part index so that every part is considered.
    k.Steps->LengthPass = [](TOptiThread& T, TCounts& Offen, int32_t Typ, int32_t& Anzahl, double& Flache,
                             int32_t& Platte, TGrafikListe& Plan) {
        // The rest length and the flag g are outputs that this wrapper never reads; fresh locals
        // keep one pass from seeing another's values.
        double rest = 0.0;
        uint8_t g = 0;
        return LengthModePass(T, Offen, static_cast<int32_t>(Offen.size()) - 1, Typ, Anzahl, rest, Flache, g,
                              Platte, Plan);
    };
}

// Counts the placed pieces of one part over all plans: each ART_TEIL element counts as many times
// as the Index of the plan's first element, which the repetition test reads as the number of
// boards the plan is cut on.
int Pieces(const TOptiErgebins& r, int32_t index)
{
    int n = 0;
    for (int32_t p = 0; p < r.Plane.Count; ++p) {
        const TGrafikListeArray& plan = r.Plane.Data[p];
        // Starts at 1 because element 0 is the plan's header.
        for (int32_t e = 1; e < plan.Count; ++e)
            if (plan.Data[e].Art == ART_TEIL && plan.Data[e].Index == index)
                n += plan.Data[0].Index;
    }
    return n;
}

} // namespace

TEST(LengthMode, JobIsPlannedAsLengthSectionsAndPassesTheChecker)
{
    for (int32_t lange : {28000, 61000}) {   // one section; longer than the machine: sections
        SCOPED_TRACE(lange);
        Kernel k;
        UseLengthMode(k);
        TestJob job;
        job.Dat.Modus = 0;
        job.Dat.Schnittbreite = 40;
        job.Dat.MaxMass1 = job.Dat.MaxMass2 = 30000;
        TOptiPlatte& b = job.AddBoard(lange, 2070, 50);
        b.RandL1 = 100;
        b.RandL2 = 100;
        job.AddPart(5000, 2070, 7, 0);
        job.AddPart(3100, 2070, 9, 0);
        job.AddPart(1234, 2070, 4, 0);
        job.AddPart(2000, 2071, 3, 0);   // 0.1 mm too wide: never placed
        const TOptiErgebins& r = k.Run(job);
        EXPECT_EQ(Pieces(r, 0), 7);
        EXPECT_EQ(Pieces(r, 1), 9);
        EXPECT_EQ(Pieces(r, 2), 4);
        EXPECT_EQ(Pieces(r, 3), 0);
        // Code -3 comes from part 3 being wider than the board, as with a part too large for every
        // board in the interface tests.
        EXPECT_EQ(r.Code, -3);
        CheckOptions o;
        EXPECT_EQ(Faults(job, r, o), "");
    }
}

TEST(LengthMode, RepetitionCountAndReserveRetry)
{
    Kernel k;
    TestJob job;
    job.Dat.Modus = 0;
    job.Dat.Schnittbreite = 0;
    job.Dat.MaxMass1 = job.Dat.MaxMass2 = 30000;
    job.AddBoard(10000, 1000, 2);
    job.AddPart(4000, 1000, 7, 0);
    job.AddPart(2000, 1000, 3, 0);
    // Prepares the thread by hand, in this order, so that LengthModePass can be called directly
    // and T->Offen is ready to be read below.
    k.T->Job = job.Bind();
    k.T->Control = &k.Control;
    k.T->NormaliseJob();
    k.T->ArbTeile = job.Teile;
    k.T->ArbPlatten = job.Platten;
    k.T->OhneSeitenGewicht = 1;
    k.T->WeighParts(k.T->ArbTeile);
    k.T->BuildLengthLists();

    // Open 7 and 3, the board holds 2 and 1: 3 boards, but only 2 in stock.
    int32_t anzahl = 0, platte = -1;
    double rest = 0.0, flache = 0.0;
    uint8_t g = 0;
    TGrafikListe plan;
    TCounts offen = k.T->Offen;
    // The 10000 board takes 2 x 4000 + 1 x 2000 with nothing left over. The repeat is limited to
    // the 2 boards in stock, so the open counts drop from 7 and 3 to 3 and 1.
    EXPECT_GT(LengthModePass(*k.T, offen, 1, 1, anzahl, rest, flache, g, platte, plan), 0.0);
    EXPECT_EQ(anzahl, 2);
    EXPECT_EQ(offen, (TCounts{3, 1}));
    EXPECT_EQ(plan[0].Index, 2);
    EXPECT_EQ(g, 1);
    EXPECT_EQ(RawPlanFaults(plan), "");

    // A leftover of 300 with AbfallLange 100, ReserveLange 500 and end trim
    // 10 is filled again with an end reserve of 500.
    job.Platten[0].Lange = 6310;
    job.Platten[0].RandL2 = 10;
    job.Dat.AbfallLange = 100;
    job.Dat.ReserveLange = 500;
    k.T->ArbPlatten = job.Platten;
    offen = {7, 3};
    plan.clear();
    EXPECT_GT(LengthModePass(*k.T, offen, 1, 1, anzahl, rest, flache, g, platte, plan), 0.0);
    EXPECT_EQ(plan[0].Lange, 6310 - 500);
    // The job's ReserveLange is unchanged after the retry, and MinRestBreite equals the board
    // width of 1000.
    EXPECT_EQ(job.Dat.ReserveLange, 500);
    EXPECT_EQ(job.Dat.MinRestBreite, 1000);
}

TEST(LengthMode, SectionEndsWhenARoundPlacesNothing)
{
    // Usable 2500; parts 1000 long with many open: after 2 pieces 500 stay
    // free, the part still qualifies for the section but no longer fits.
    Kernel k;
    TestJob job;
    job.Dat.Modus = 0;
    job.Dat.Schnittbreite = 0;
    job.Dat.MaxMass1 = job.Dat.MaxMass2 = 30000;
    job.AddBoard(2500, 1000, 5);
    job.AddPart(1000, 1000, 20, 0);
    k.T->Job = job.Bind();
    k.T->Control = &k.Control;
    k.T->NormaliseJob();
    k.T->ArbTeile = job.Teile;
    k.T->ArbPlatten = job.Platten;
    k.T->OhneSeitenGewicht = 1;
    k.T->WeighParts(k.T->ArbTeile);
    k.T->BuildLengthLists();
    // The placed counts are sized for the single part.
    TCounts offen = k.T->Offen, platziert(1, 0);
    TGrafikListe plan;
    EXPECT_GT(LengthStripFill(*k.T, 0, offen, false, platziert, plan), 0.0);
    EXPECT_EQ(platziert[0], 2);
    EXPECT_EQ(plan.back().Art, ART_ENDREST);
    EXPECT_EQ(plan.back().Lange, 500);
}

TEST(LengthMode, FiftyCandidateCombinationMatchesTheEnumerationOnSmallCasesAndStaysFast)
{
    // Length-mode shaped lists: one piece length per part, counts as open.
    std::mt19937 rng(7);
    // The fixed seed makes all 200 random rounds repeatable. The fast and the plain combination
    // must agree on the best leftover and on every entry's Best.
    for (int round = 0; round < 200; ++round) {
        TLngOptiListeArray a;
        const int n = 1 + static_cast<int>(rng() % 5);
        for (int i = 0; i < n; ++i) {
            TLngOptiEintrag e;
            e.Nr = i;
            e.Lange = 300 + static_cast<int32_t>(rng() % 2700);
            e.Anzahl = e.Versuch = static_cast<int32_t>(rng() % 6);
            a.push_back(e);
        }
        TLngOptiListeArray b = a;
        const int32_t frei = 1000 + static_cast<int32_t>(rng() % 9000);
        // la and lb give the last list index. ba and bb hold the free length going in and the best
        // leftover coming out.
        int32_t la = n - 1, lb = n - 1, ba = frei, bb = frei;
        LengthCombination(0, frei, la, ba, a);
        LengthCombinationPlain(0, frei, lb, bb, b);
        ASSERT_EQ(ba, bb) << round;
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(a[i].Best, b[i].Best) << round;
    }
    // 50 narrow candidates over a long board: the plain enumeration would not end.
    TLngOptiListeArray big;
    for (int i = 0; i < 50; ++i) {
        TLngOptiEintrag e;
        e.Nr = i;
        // Fifty distinct lengths from 3007 to 3105, with 9 of each. The test checks only that some
        // combination beats the full free length.
        e.Lange = 3007 + 2 * i;
        e.Anzahl = e.Versuch = 9;
        big.push_back(e);
    }
    int32_t last = 49, best = 60001;
    LengthCombination(0, 60001, last, best, big);
    EXPECT_LT(best, 60001);
}
