// The column fillers mirror the row fillers: a column on a rectangle equals
// the transposed row on the transposed rectangle with transposed entries.
#include "kernel/ColumnFillers.h"
#include "tests/kernel/KernelFixture.h"

#include <random>

using namespace kalvi;
using namespace kalvitest;

namespace {

// Mirrors a plan element across the main diagonal: X and Y swap, as do Lange and Breite, and
// REST_X and REST_Y trade kinds; every other Art stays. Example: a REST_X at (10, 40) with Lange 5
// and Breite 20 becomes a REST_Y at (40, 10) with Lange 20 and Breite 5.
TGrafikElement Transposed(TGrafikElement e)
{
    std::swap(e.X, e.Y);
    std::swap(e.Lange, e.Breite);
    if (e.Art == ART_REST_X)
        e.Art = ART_REST_Y;
    else if (e.Art == ART_REST_Y)
        e.Art = ART_REST_X;
    return e;
}

} // namespace

// Each round runs the column filler on rectangle R with entries kand, then the row filler on R
// transposed with kandT, whose Mass1 and Mass2 are swapped. The two outcomes must agree.
TEST(ColumnFillers, ColumnFromIsTheTransposedRowFrom)
{
    Kernel k;
    TestJob job;
    job.AddBoard(28000, 20700);
    for (int i = 0; i < 6; ++i)
        job.AddPart(100 + i, 100, 1);
    k.Prepare(job);
    std::mt19937 rng(11);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        TArbListe kand, kandT;
        const int n = 1 + static_cast<int>(rng() % 6);
        TCounts cnt(6, 0);
        for (int i = 0; i < n; ++i) {
            TArbEintrag e;
            e.Nr = i;
            e.Mass1 = 100 + static_cast<int32_t>(rng() % 9) * 50;
            e.Mass2 = 100 + static_cast<int32_t>(rng() % 9) * 50;
            e.Drehbar = (rng() % 2) ? 1 : 0;
            // The weight is the entry's area, which the swap does not change, so kand and kandT
            // weigh each part alike.
            e.Gewicht = static_cast<double>(Area(e.Mass1, e.Mass2));
            e.GrossTeil = static_cast<uint8_t>(rng() % 2);
            cnt[i] = 1 + static_cast<int32_t>(rng() % 8);
            kand.push_back(e);
            std::swap(e.Mass1, e.Mass2);
            kandT.push_back(e);
        }
        // The remainder lists read by selector: the same entries.
        k.T->Kand1 = kand;
        k.T->KandD1 = kand;
        TGrafikElement R = Element(ART_STREIFEN, 400 + static_cast<int32_t>(rng() % 20) * 50,
                                   400 + static_cast<int32_t>(rng() % 20) * 50, 0, 0);
        const int32_t budget = 1 + static_cast<int32_t>(rng() % 4);
        const bool byLength = rng() % 2;

        TGrafikListe col{R};
        // Each run gets its own copy of counts, budget and remainder, so the two outcomes can be
        // compared field by field afterwards.
        TCounts cc = cnt;
        int32_t resC = budget;
        double remC = 0.0;
        const double vc =
            ColumnFillers::RowFrom(*k.T, 0, cc, false, 0, false, resC, remC, 0, budget, col, kand, byLength);

        // The lists are switched to the transposed entries before the row run, so that run reads
        // entries matching its transposed rectangle.
        k.T->Kand1 = kandT;
        k.T->KandD1 = kandT;
        TGrafikListe row{Transposed(R)};
        TCounts cr = cnt;
        int32_t resR = budget;
        double remR = 0.0;
        const double vr =
            RowFillers::RowFrom(*k.T, 0, cr, true, 0, false, resR, remR, 0, budget, row, kandT, byLength);

        // Values and remainders are compared through R7, not bit for bit.
        EXPECT_EQ(R7(vc), R7(vr));
        EXPECT_EQ(cc, cr);
        EXPECT_EQ(resC, resR);
        EXPECT_EQ(R7(remC), R7(remR));
        ASSERT_EQ(col.size(), row.size());
        // The row plan, transposed back element by element, must equal the column plan at each
        // index, so both fillers also emit elements in the same order.
        for (size_t i = 0; i < col.size(); ++i) {
            const TGrafikElement t = Transposed(row[i]);
            EXPECT_EQ(col[i].Art, t.Art) << i;
            EXPECT_EQ(col[i].X, t.X) << i;
            EXPECT_EQ(col[i].Y, t.Y) << i;
            EXPECT_EQ(col[i].Lange, t.Lange) << i;
            EXPECT_EQ(col[i].Breite, t.Breite) << i;
        }
    }
}

TEST(ColumnFillers, ColumnStacksCopiesOfALargeStartPartAndUsesBudgetModeMinusOne)
{
    Kernel k;
    TestJob job;
    job.AddBoard(28000, 20700);
    job.AddPart(1000, 1000, 5);
    k.Prepare(job);
    job.Dat.Modus = 2;
    TArbEintrag e;
    e.Nr = 0;
    e.Mass1 = 300;   // along Y
    e.Mass2 = 500;   // across: the column's width
    e.Gewicht = 0.0015;
    e.GrossTeil = 1;
    // The one candidate goes into all four lists, so whichever list the filler reads offers the
    // same entry.
    k.T->Kand1 = k.T->KandD1 = k.T->Kand2 = k.T->KandD2 = {e};
    TCounts cnt{5};
    TGrafikListe l{Element(ART_STREIFEN, 1000, 2000, 0, 0)};
    int32_t tiefe = 9;
    TFillCall c;
    c.Start = 0;
    c.Counts = &cnt;
    c.GrossTeil = false;
    c.Gruppe = 0;
    c.Tiefe = &tiefe;
    c.Liste = &l;
    c.Kand = &k.T->Kand1;
    const double v = FillColumnBest(*k.T, c);
    // Three pieces of 300 stack in the 1000-long column (900 ≤ 1000). At 0.0015 each they give
    // 0.0045 and leave 5 − 3 = 2 open.
    EXPECT_EQ(R7(v), R7(0.0045L));
    EXPECT_EQ(cnt, TCounts{2});
    // The column's width shrinks from 2000 to the entry's across measure of 500.
    EXPECT_EQ(l[0].Breite, 500);
    EXPECT_EQ(l[0].Lange, 1000);
    EXPECT_EQ(tiefe, 0);   // budget Modus - 1 = 1, one level used by the first part
    int parts = 0;
    for (const TGrafikElement& x : l)
        parts += x.Art == ART_TEIL;
    EXPECT_EQ(parts, 3);
}
