#include "order/run/Consumption.h"

#include "common/Language.h"
#include "common/Paths.h"
#include "common/Units.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using namespace velto;
using namespace velto::test;

namespace {

Currency mm(double v) { return Currency::fromDouble(v); }

TVTeil piece(double l, double b, int typ)
{
    TVTeil t;
    t.Lange = mm(l);
    t.Breite = mm(b);
    t.Typ = typ;
    return t;
}

TSchnittplan plan(const char* art, int nr, int anzahl, std::vector<TVTeil> teile)
{
    TSchnittplan p;
    p.PlattenArt = art;
    p.PlattenNr = nr;
    p.Anzahl = anzahl;
    p.Teile = std::move(teile);
    return p;
}

TBenutztePlatte board(const char* art, int nr, int anzahl, double width)
{
    TBenutztePlatte b;
    b.Art = art;
    b.Nr = nr;
    b.Anzahl = anzahl;
    b.WertT = mm(width);
    return b;
}

// An order whose one material "Eiche" used Boards and was cut by Plans;
// the boards are aussenlange long.
TOrdDat eicheOrder(double aussenlange, std::vector<TBenutztePlatte> boards, std::vector<TSchnittplan> plans)
{
    TOrdDat ord;
    ord.Param.aussenlange = mm(aussenlange);
    auto m = std::make_unique<TMOrd>();
    m->Material = "Eiche";
    m->BenutztePlatten = std::move(boards);
    m->Schnittplane = std::move(plans);
    ord.Materialien.push_back(std::move(m));
    return ord;
}

} // namespace

TEST(Consumption, MaterialFiguresOnAFixedResult)
{
    TempFolder t;
    writeBytes(t.file("Eiche.vmf"), "O1000 0 0 1250 0 0\r\nP0\r\n");
    const TBenutztePlatte f = board("F", 2000, 3, 2000);
    // Board 2500 x 2000 = 5 m2; plan 1 cut 3 times, plan 2 once on the same
    // board. The remnant board's width is 0: no area, no division by zero.
    TOrdDat ord = eicheOrder(
        2500, {f, board("R", 5, 1, 0)},
        {plan("F", 2000, 3, {piece(1000, 1000, 1), piece(500, 600, 3), piece(1000, 500, 4)}),
         plan("F", 2000, 1, {piece(2000, 1750, 2)}), plan("R", 2000, 7, {piece(100, 100, 1)}),
         plan("F", 9, 7, {piece(100, 100, 1)})});

    MaterialConsumption(ord, " eiche ", t.path());
    const TMOrd& M = *ord.Materialien[0];
    ASSERT_EQ(M.Materialverbrauch.size(), 2u);
    const TMatVerbrauch& e = M.Materialverbrauch[0];
    EXPECT_EQ(e.Name.str(), LangText("Konfig", "MVL1") + "2000");
    EXPECT_EQ(M.Materialverbrauch[1].Name.str(), LangText("Auftr", "Rest") + "5");
    EXPECT_EQ(e.Anzahl, 3);
    EXPECT_EQ(e.Lange, mm(2500));
    EXPECT_EQ(e.Breite, mm(2000));
    EXPECT_EQ(e.Plattenflache, mm(20));  // 5 x 3 + 5 x 1
    EXPECT_EQ(e.Teileflache, mm(7.4));   // (1 + 0.3) x 3 + 3.5
    EXPECT_EQ(e.Restflache, mm(1.5));    // 0.5 x 3
    EXPECT_EQ(e.Abfallanteil, mm(55.5)); // (20 - 7.4 - 1.5) x 100 / 20
    EXPECT_EQ(e.Preis, mm(12.5));
    EXPECT_EQ(M.Materialverbrauch[1].Abfallanteil.raw, 0);
    EXPECT_EQ(M.SumPlattenflache, mm(20));
    EXPECT_EQ(M.Plattenwert, mm(250));
    EXPECT_EQ(M.Teilewert, mm(92.5));
    EXPECT_EQ(M.Restwert, mm(18.75));
    EXPECT_EQ(M.Abfallanteil, mm(55.5));
    EXPECT_EQ(M.Preis, mm(12.5));

    SetDecimalSeparator(",");
    const auto grid = ConsumptionGridTexts(ord, "Eiche");
    SetDecimalSeparator(".");
    ASSERT_EQ(grid.size(), 3u);
    EXPECT_EQ(grid[0][1], "2500,0");
    EXPECT_EQ(grid[0][3], "3");
    EXPECT_EQ(grid[0][4], "20,000");
    EXPECT_EQ(grid[0][7], "55,5");
    EXPECT_EQ(grid[0][8], "12,50"); // the price per m² is a price, not a length
    EXPECT_EQ(grid[0][9], "250,00");
    EXPECT_EQ(grid[2][0], "");
    EXPECT_EQ(grid[2][10], "92,50");

    // Without a file the price is 0 and the record keeps its price.
    TOrdDat other;
    auto n = std::make_unique<TMOrd>();
    n->Material = "Fehlt";
    n->Preis = mm(3);
    n->BenutztePlatten = {f};
    other.Materialien.push_back(std::move(n));
    MaterialConsumption(other, "Fehlt", t.path());
    EXPECT_EQ(other.Materialien[0]->Materialverbrauch[0].Preis.raw, 0);
    EXPECT_EQ(other.Materialien[0]->Preis, mm(3));
    EXPECT_EQ(other.Materialien[0]->Abfallanteil.raw, 0);
}

TEST(Consumption, BothUnitsGridGivesEachNumberTheFormatOfItsKind)
{
    // One board of 2500 x 2000 (5 m2): parts 2.3 m2, remnants 0.5 m2, so
    // 44 % waste; 12.50 per m2.
    TempFolder t;
    writeBytes(t.file("Eiche.vmf"), "O1000 0 0 1250 0 0\r\n");
    TOrdDat ord = eicheOrder(2500, {board("F", 1, 1, 2000)},
                             {plan("F", 1, 1, {piece(1000, 1000, 1), piece(1000, 1300, 1), piece(1000, 500, 4)})});
    MaterialConsumption(ord, "Eiche", t.path());

    // Lengths and areas follow the unit (inches, square yards); the waste
    // share, the price and the values read alike in both units, and the
    // values of a row add up to the totals.
    const struct {
        int Unit, Decimals;
        const char *Length, *Width, *Board, *Parts, *Rest;
    } cases[] = {
        {0, 1, "2500.0", "2000.0", "5.000", "2.300", "0.500"},
        {1, 3, "98.425", "78.740", "5.9800", "2.7508", "0.5980"},
    };
    const int savedUnit = Masseinheit, savedDecimals = MassDezimal;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Unit);
        Masseinheit = c.Unit;
        MassDezimal = c.Decimals;
        const auto grid = ConsumptionGridTexts(ord, "Eiche");
        ASSERT_EQ(grid.size(), 2u);
        const auto& row = grid[0];
        const auto& total = grid[1];
        EXPECT_EQ(row[1], c.Length);
        EXPECT_EQ(row[2], c.Width);
        EXPECT_EQ(row[3], "1");
        for (const auto* r : {&row, &total}) {
            EXPECT_EQ((*r)[4], c.Board);
            EXPECT_EQ((*r)[5], c.Parts);
            EXPECT_EQ((*r)[6], c.Rest);
            EXPECT_EQ((*r)[7], "44.0");
            EXPECT_EQ((*r)[9], "62.50");
            EXPECT_EQ((*r)[10], "28.75");
            EXPECT_EQ((*r)[11], "6.25");
        }
        EXPECT_EQ(row[8], "12.50");
        EXPECT_EQ(total[8], "");
    }
    Masseinheit = savedUnit;
    MassDezimal = savedDecimals;
}

TEST(Consumption, EdgeFigures)
{
    TOrdDat ord;
    auto m = std::make_unique<TMOrd>();
    m->Material = "Eiche";
    ord.Materialien.push_back(std::move(m));
    auto r = std::make_unique<TSTKL>();
    TSTKL& E = *r;
    E.Plakb = "Eiche";
    E.stuck = 4;
    E.Optlange = mm(800);
    E.Optbreite = mm(600);
    E.KanteAusbML = 1; // left edge present
    E.KanteAusbMR = 3; // right edge absent
    E.KanteAusbMV = 2; // front edge present
    E.KanteAusbMH = 3;
    E.KanteAusbGWHL = E.KanteAusbGWHR = E.KanteAusbGWVL = 3;
    E.KanteAusbGWVR = 1; // corner edge vorne-rechts
    E.Kanten[KanteLinks].kb = "ABS";
    E.Kanten[KanteLinks].art = 7;
    E.Kanten[KanteLinks].dicke = mm(2);
    E.Kanten[KanteVorne].art = 1;
    E.Kanten[KanteVorne].dicke = mm(2);
    E.Kanten[KanteVorne].saum = mm(0.5);
    E.Kanten[KanteVorne].Ub = mm(1);
    E.KanteAusbVL = 5; // corner 4 (between edges 1 and 3)
    E.Gehrung4L = mm(300);
    E.Gehrung4Q = mm(400);
    E.Kanten[KanteVorneRechts].Ub = mm(2);
    // One more piece of the material typed in other letters, and one of
    // another material.
    auto typed = std::make_unique<TSTKL>(E);
    typed->Plakb = " eiche ";
    typed->stuck = 1;
    auto other = std::make_unique<TSTKL>(E);
    other->Plakb = "Buche";
    ord.Elemente.push_back(std::move(r));
    ord.Elemente.push_back(std::move(typed));
    ord.Elemente.push_back(std::move(other));

    EdgeConsumption(ord, "Eiche");
    const auto& k = ord.Materialien[0]->Kantenverbrauch;
    ASSERT_EQ(k.size(), 6u); // three edges of each row of the material
    // Edge 1 (left): width 600 + edge 3's thickness - seam 1.5 at corner 4.
    EXPECT_EQ(k[0].Bezeichnung.str(), "ABS");
    EXPECT_EQ(k[0].Code, 7);
    EXPECT_EQ(k[0].Dicke, mm(2));
    EXPECT_EQ(k[0].Gesamtlange, mm(4 * 601.5));
    // Edge 3 (front): overhang 1 + length 800; edge 1's code is not 1.
    EXPECT_EQ(k[1].Gesamtlange, mm(4 * 801));
    // Edge 8 (vorne-rechts): sqrt(300^2 + 400^2) + 2 = 502 per piece.
    EXPECT_EQ(k[2].Gesamtlange, mm(4 * 502));
    EXPECT_EQ(k[3].Gesamtlange, mm(601.5));
    EXPECT_EQ(k[5].Gesamtlange, mm(502));
    EXPECT_EQ(k[2].Preis.raw, 0);
}
