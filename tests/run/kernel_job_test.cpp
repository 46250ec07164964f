#include "order/run/KernelJob.h"

#include "common/Paths.h"

#include <gtest/gtest.h>

using namespace velto;

namespace {

Currency mm(double v) { return Currency::fromDouble(v); }

void addRow(TOrdDat& o, int nr, int elnr, const char* material, double l, double b, int stuck, int status = 0,
            bool drehbar = true)
{
    auto r = std::make_unique<TSTKL>();
    r->Nr = nr;
    r->ElNr = elnr;
    r->Plakb = material;
    r->Zuslange = mm(l);
    r->Zusbreite = mm(b);
    r->stuck = stuck;
    r->Status = status;
    r->drehbar = drehbar;
    o.Elemente.push_back(std::move(r));
}

TSTD board(double l, double b, double stuck, int resstuck, const char* bez, bool used = true, int prio = 0)
{
    TSTD s;
    s.Lange = mm(l);
    s.Breite = mm(b);
    s.Stuck = mm(stuck);
    s.Resstuck = resstuck;
    s.Bezeichnung = bez;
    s.STDverwenden = used;
    s.Prioritat = prio;
    return s;
}

struct Fixture {
    TOrdDat ord;
    TMatDat mat;
    Fixture()
    {
        ord.Param.Sageblattstarke = mm(4.4);
        ord.Param.maxSchnittlange = mm(2800);
        ord.Param.maxSchnittbreite = mm(2070);
        ord.Param.Serienfaktor = 2;
        addRow(ord, 10, 1, "Eiche", 1234.56, 600, 3);
        addRow(ord, 11, 2, "Buche", 500, 500, 1);           // other material
        addRow(ord, 12, 3, " Eiche ", 700, 300, 1, 0, false); // trimmed name matches
        addRow(ord, 13, 4, "eiche", 700, 300, 1);           // differs in case: in, as in the NC files
        addRow(ord, 14, 5, "Eiche", 700, 300, 1, 16);       // faulty: out
        addRow(ord, 15, 6, "Eiche", 700, 300, 1, 4);        // excluded: out
        addRow(ord, 16, 7, "Eiche", 700, 300, 0);           // quantity 0: out
        addRow(ord, 17, 2, "Buche", 500, 500, 1);           // same Elnr as 11, other material
        mat.Param.Materialstarke = mm(0.5);
        mat.Param.Nachschnittmass = mm(-0.3);
        mat.Param.ToleranzLangs = mm(1);
        mat.Param.ToleranzQuer = mm(1);
        mat.Platten = {board(2800, 2070, 5, 0, "2070", true, 50), board(3000, 2000, 5, 5, "5"),
                       board(3000, 2000, 5, 0, "A12"), board(0, 2000, 5, 0, "1"), board(3000, 2000, 5, 0, "1", false)};
        TFullteil f;
        f.Lange = mm(400);
        f.Breite = mm(30);
        f.MaxStuckzahl = 10;
        f.IstStuckzahl = 8;
        f.Drehbar = true;
        f.Fverwenden = true;
        TFullteil done = f;
        done.IstStuckzahl = 10;
        mat.Fullteile = {done, f};
        mat.Param.Fverwenden = true;
    }
};

} // namespace

TEST(KernelJob, FixedSettingsPartsBoardsAndFillers)
{
    Fixture fx;
    TOptiJob job;
    BuildOptiJob(fx.ord, fx.mat, "Eiche", mm(200), mm(10), job);
    const TOptiDat& d = job.Job;
    EXPECT_EQ(d.MaxMass1, 2000);
    EXPECT_EQ(d.MaxMass2, 2000);
    EXPECT_EQ(d.Schnittbreite, 41); // (4.4 - 0.3) x 10
    EXPECT_EQ(d.NachfullOption, 1);
    EXPECT_EQ(d.RestZuStreifen, 1);
    EXPECT_EQ(d.OhneAnzahlPrufung, 1);
    EXPECT_EQ(d.MinRestLange, 99999);
    EXPECT_EQ(d.MinRestBreite, 99999);
    EXPECT_EQ(d.MinRestFlache, 999.0);
    EXPECT_EQ(d.Strategien, 8);
    EXPECT_EQ(d.Modus, 7);
    EXPECT_EQ(d.Richtung, 1);
    EXPECT_EQ(d.Serienteiler, 1);
    EXPECT_EQ(d.GruppenDoppelt, 0);
    EXPECT_EQ(d.RestQuer, 1);
    EXPECT_EQ(d.Besaumung, 0);
    EXPECT_EQ(d.Blockung, 0);
    EXPECT_EQ(d.ReserveLange, 0);

    ASSERT_EQ(d.Teile.Count, 3);
    ASSERT_EQ(d.Teile.Data, job.Teile.data());
    const TOptiTeil& t0 = d.Teile.Data[0];
    EXPECT_EQ(t0.Zahlindex, 0);
    EXPECT_EQ(t0.Zeilenindex, 0);
    EXPECT_EQ(t0.Reserved12, -1);
    EXPECT_EQ(t0.TeilNr, 10);
    EXPECT_EQ(t0.Lange, 12345); // truncated tenths
    EXPECT_EQ(t0.Breite, 6000);
    EXPECT_EQ(t0.Stuckzahl, 6); // 3 x series factor 2
    EXPECT_EQ(t0.Reserved36[0], 0);
    EXPECT_EQ(t0.Reserved36[1], 6);
    EXPECT_EQ(t0.Reserved36[4], 6);
    EXPECT_EQ(t0.Drehbar, 1);
    EXPECT_EQ(t0.Reserved80, 0);
    const TOptiTeil& t1 = d.Teile.Data[1];
    EXPECT_EQ(t1.Zahlindex, 1);
    EXPECT_EQ(t1.Zeilenindex, 2);
    EXPECT_EQ(t1.Drehbar, 0);
    // A row whose material differs only in case is a row of the material:
    // the parts-list test checks it and the mitre file cuts it.
    EXPECT_EQ(d.Teile.Data[2].Zahlindex, 2);
    EXPECT_EQ(d.Teile.Data[2].Zeilenindex, 3);
    EXPECT_EQ(d.Teile.Data[2].TeilNr, 13);

    // Boards: blocked, used up and zero-sized ones stay out.
    ASSERT_EQ(d.Platten.Count, 2);
    const TOptiPlatte& p0 = d.Platten.Data[0];
    EXPECT_EQ(p0.Zeilenindex, 0);
    EXPECT_EQ(p0.Typ, 1);
    EXPECT_EQ(p0.Lange, 28000);
    EXPECT_EQ(p0.Breite, 20700);
    EXPECT_EQ(p0.Bestand, 9999);
    EXPECT_DOUBLE_EQ(p0.Prioritat, 0.5);
    EXPECT_EQ(p0.RandB1, 95);  // front: (10 + 0.5 - 1) x 10
    EXPECT_EQ(p0.RandB2, 105); // back
    EXPECT_EQ(p0.RandL1, 95);  // left
    EXPECT_EQ(p0.RandL2, 105); // right
    EXPECT_EQ(p0.PlattenNr, 20700); // the designation "2070" in tenths
    EXPECT_EQ(d.Platten.Data[1].Zeilenindex, 2);
    EXPECT_EQ(d.Platten.Data[1].PlattenNr, 0); // "A12" is not a number

    ASSERT_EQ(d.Fullteile.Count, 1);
    const TOptiTeil& f = d.Fullteile.Data[0];
    EXPECT_EQ(f.Zahlindex, 0);
    EXPECT_EQ(f.Zeilenindex, 1);
    EXPECT_EQ(f.TeilNr, -1);
    EXPECT_EQ(f.Stuckzahl, 2);
    EXPECT_EQ(f.Reserved36[1], 0);
    EXPECT_EQ(f.Reserved80, 2);
}

TEST(KernelJob, DuplicateElementNumbersFillerSwitchAndEmptyArrays)
{
    Fixture fx;
    fx.ord.Elemente[2]->ElNr = 1; // same Elnr as the first Eiche row
    fx.mat.Param.Fverwenden = false;
    TOptiJob job;
    BuildOptiJob(fx.ord, fx.mat, "Eiche", mm(0), mm(0.7), job);
    EXPECT_EQ(job.Job.GruppenDoppelt, 1);
    EXPECT_EQ(job.Job.Fullteile.Count, 0);
    EXPECT_EQ(job.Job.Fullteile.Data, nullptr);
    EXPECT_EQ(job.Job.Platten.Data[0].RandB2, 12); // 0.7 + 0.5 exactly, not 11

    // Rows of another material with one Elnr do not count.
    TOptiJob buche;
    BuildOptiJob(fx.ord, fx.mat, "Buche", mm(0), mm(0), buche);
    EXPECT_EQ(buche.Job.Teile.Count, 2);
    EXPECT_EQ(buche.Job.GruppenDoppelt, 1);

    TOptiJob none;
    BuildOptiJob(fx.ord, fx.mat, "Kiefer", mm(0), mm(0), none);
    EXPECT_EQ(none.Job.Teile.Count, 0);
    EXPECT_EQ(none.Job.Teile.Data, nullptr);
}

TEST(KernelJob, BothUnitsGiveTheJobTheSameMillimetres)
{
    // The settings page's edits hold millimetres whatever they show: the
    // configured unit does not reach the job.
    Fixture fx;
    const int oldUnit = Masseinheit;
    const int oldDec = MassDezimal;
    Masseinheit = 1;
    MassDezimal = 3;
    TOptiJob job;
    BuildOptiJob(fx.ord, fx.mat, "Eiche", mm(2800), mm(10), job);
    Masseinheit = oldUnit;
    MassDezimal = oldDec;
    EXPECT_EQ(job.Job.MaxMass1, 28000);
    EXPECT_EQ(job.Job.Platten.Data[0].RandB2, 105); // 10 + 0.5 mm
    EXPECT_EQ(job.Job.Teile.Data[0].Lange, 12345);
}

TEST(KernelJob, BoardTrimsFromMarginAdditionAndToleranceNeverBelowZero)
{
    struct Case {
        double rand, addition, tolLangs, tolQuer;
        int front, back, left, right;
    };
    const Case cases[] = {
        {10, 0.5, 1, 2, 85, 105, 95, 105},
        {10, -12, 0, 0, 0, 0, 0, 0},  // a negative correction larger than the margin
        {5, 0, 7.5, 5.05, 0, 50, 0, 50}, // tolerances beyond the margin
        {0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Fixture fx;
        fx.mat.Param.Materialstarke = mm(c.addition);
        fx.mat.Param.ToleranzLangs = mm(c.tolLangs);
        fx.mat.Param.ToleranzQuer = mm(c.tolQuer);
        TOptiJob job;
        BuildOptiJob(fx.ord, fx.mat, "Eiche", mm(2800), mm(c.rand), job);
        const TOptiPlatte& p = job.Job.Platten.Data[0];
        EXPECT_EQ(p.RandB1, c.front) << c.rand << " " << c.addition;
        EXPECT_EQ(p.RandB2, c.back) << c.rand << " " << c.addition;
        EXPECT_EQ(p.RandL1, c.left) << c.rand << " " << c.addition;
        EXPECT_EQ(p.RandL2, c.right) << c.rand << " " << c.addition;
    }
}

// Blocks never enter the job, not even those that passed the test: their
// member rows are cut with their own quantities, and the run element list
// the NC writers get stays empty.
TEST(KernelJob, BlocksStayOutOfTheJobAndMemberRowsKeepTheirQuantity)
{
    Fixture fx;
    auto block = [&](int nr, const char* material, int stuck, int status, bool rotatable) {
        auto b = std::make_unique<TBlock>();
        b->Nr = nr;
        b->Material = material;
        b->Stuck = stuck;
        b->Status = status;
        b->Lange = mm(1250.55);
        b->Breite = mm(600);
        for (int i = 0; i < 2; ++i) {
            TBlockTeil m;
            m.TeilNr = 10; // the first Eiche row, twice
            m.Drehbar = rotatable || i == 0;
            b->Teile.push_back(m);
        }
        fx.ord.Blocke.push_back(std::move(b));
    };
    block(1, "Buche", 1, 0, true);   // another material
    block(2, "Eiche", 1, 0, false);  // passed the test
    block(3, "Eiche", 1, 16, true);  // failed the test
    block(4, " Eiche ", 0, 0, true); // count 0
    TOptiJob job;
    BuildOptiJob(fx.ord, fx.mat, "Eiche", mm(2800), mm(10), job);
    const TOptiDat& d = job.Job;
    ASSERT_EQ(d.Teile.Count, 3);
    for (int i = 0; i < d.Teile.Count; ++i) {
        EXPECT_EQ(d.Teile.Data[i].Reserved80, 0) << i;
        EXPECT_EQ(d.Teile.Data[i].Reserved12, -1) << i;
        EXPECT_EQ(d.Teile.Data[i].Reserved36[0], 0) << i;
    }
    // Row 10: 3 x series factor 2, all of them.
    const TOptiTeil& r = d.Teile.Data[0];
    EXPECT_EQ(r.TeilNr, 10);
    EXPECT_EQ(r.Stuckzahl, 6);
    EXPECT_EQ(r.Reserved36[1], 6);
    EXPECT_TRUE(job.RunElements.empty());
}
