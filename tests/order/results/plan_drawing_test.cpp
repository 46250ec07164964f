// The cutting-plan drawing: where a plan lies in its box, the texts drawn on
// its pieces, the hint under the mouse, the board fields and the surface
// pattern, on hand-made plans; and that the drawing keeps its own copy.
#include "order/PlanDrawing.h"

#include "common/Language.h"
#include "common/Paths.h"
#include "common/Units.h"

#include <QFontMetrics>
#include <QTest>

#include <gtest/gtest.h>

using namespace velto;

namespace {

// Plans are built in whole millimetres, so every expected size in these tests is an integer turned
// into Currency.
Currency mm(int v) { return Currency::fromInt(v); }

// The English texts and the '.' separator fix the expected strings, such as "1200.0x800.0";
// without them the texts would follow whatever language and separator were set before.
struct EnglishTexts {
    const LanguageFileScope english{std::string(VELTO_SOURCE_DIR) + "/data/SPRACHEN/English.txt"};
    EnglishTexts() { SetDecimalSeparator("."); }
};

// Length and width come from the corners, so a piece's size always matches its place. Teilanzahl 4
// and AnzahlPlan 2 differ, so the hint test can tell which of the two counts a piece shows.
TVTeil Piece(const char* art, int typ, int nr, int x1, int y1, int x2, int y2)
{
    TVTeil t;
    t.Art = art;
    t.Typ = typ;
    t.Nr = nr;
    t.X1 = mm(x1);
    t.Y1 = mm(y1);
    t.X2 = mm(x2);
    t.Y2 = mm(y2);
    t.Lange = mm(x2 - x1);
    t.Breite = mm(y2 - y1);
    t.Teilanzahl = 4;
    t.AnzahlPlan = 2;
    return t;
}

// A 2800 x 2070 board: a large element, a narrow strip, a block, a filler
// part and a remnant, with waste between them.
TSchnittplan Board()
{
    TSchnittplan p;
    p.Lange = mm(2800);
    p.Breite = mm(2070);
    p.PlattenNr = 2070;
    p.PlattenArt = "F";
    p.Anzahl = 3;
    TVTeil e = Piece("E", 1, 12, 0, 0, 1200, 800);
    e.PosText = "P-7";
    e.Bezeichnung = "Seite";
    p.Teile.push_back(e);
    // This strip is 40 mm high; at the 810 x 610 box's scale of about 0.29 pixels per mm it gets
    // only its label, not the size line below it.
    p.Teile.push_back(Piece("E", 1, 13, 0, 810, 1200, 850));   // too low for its size
    p.Teile.push_back(Piece("B", 2, 5, 1300, 0, 2000, 700));
    p.Teile.push_back(Piece("F", 3, 9, 2100, 0, 2700, 500));
    p.Teile.push_back(Piece("R", 4, 31, 0, 1000, 2800, 2070));
    return p;
}

} // namespace

// The expected values fit the longer side of the plan into the box less 5 pixels each side and
// centre the other side. For example, 2000 x 500 in 410 x 310 gives a scale of 400 / 2000 = 0.2, a
// height of 100 and y0 = (310 - 100) / 2 = 105. A plan with the box's own ratio gives 400 / 410 =
// 0.9756 and a height of 302, taller than the 300 pixels a fit by height would allow. A zero side,
// or a box with no room inside its margins, gives an invalid geometry.
TEST(PlanDrawing, PlanFillsTheBoxAlongItsLongerSideAndIsCentred)
{
    struct Case {
        const char* why;
        int L, W, boxW, boxH;
        bool valid;
        int w, h, x0, y0;
        const char* scale;
    } const cases[] = {
        {"wider than the box", 2000, 500, 410, 310, true, 400, 100, 5, 105, "0.2000"},
        {"taller than the box", 500, 2000, 410, 310, true, 75, 300, 167, 5, "0.1500"},
        {"the box's own ratio", 410, 310, 410, 310, true, 400, 302, 5, 4, "0.9756"},
        {"no width", 2000, 0, 410, 310, false, 0, 0, 0, 0, "0.0000"},
        {"no length", 0, 500, 410, 310, false, 0, 0, 0, 0, "0.0000"},
        {"box too small", 2000, 500, 10, 310, false, 0, 0, 0, 0, "0.0000"},
    };
    for (const Case& c : cases) {
        TSchnittplan p;
        p.Lange = mm(c.L);
        p.Breite = mm(c.W);
        const TPlanGeometry g = PlanGeometry(p, c.boxW, c.boxH);
        EXPECT_EQ(g.Valid, c.valid) << c.why;
        if (!c.valid)
            continue;
        EXPECT_EQ(g.W, c.w) << c.why;
        EXPECT_EQ(g.H, c.h) << c.why;
        EXPECT_EQ(g.X0, c.x0) << c.why;
        EXPECT_EQ(g.Y0, c.y0) << c.why;
        EXPECT_EQ(g.Scale.format(4), c.scale) << c.why;
    }
}

// Each piece gets a label of its kind letter and id; a size line follows only where the piece is
// high enough, so E13 has no size line.
TEST(PlanDrawing, PiecesShowTheirKindLetterAndIdAndTheirSizeWhereItFits)
{
    EnglishTexts lang;
    const TSchnittplan p = Board();
    const TPlanGeometry g = PlanGeometry(p, 810, 610);
    ASSERT_TRUE(g.Valid);
    const QFontMetrics fm(TPlanDrawing::PieceFont());
    std::vector<std::string> texts;
    for (const TPlanText& t : PlanTexts(p, g, 610, fm))
        texts.push_back(t.Text);
    EXPECT_EQ(texts, (std::vector<std::string>{"E12", "1200.0x800.0", "E13", "B5", "700.0x700.0", "F9",
                                               "600.0x500.0", "R31", "2800.0x1070.0"}));

    // The label sits 1 pixel inside the piece, the size 11 pixels below its top.
    const QRect r = PieceRect(p.Teile[0], g, 610);
    const auto all = PlanTexts(p, g, 610, fm);
    EXPECT_EQ(all[0].At, QPoint(r.left() + 1, r.top() + 1));
    EXPECT_EQ(all[1].At, QPoint(r.left() + 1, r.top() + 11));

    // A part without description carries its id only.
    TSchnittplan bare;
    bare.Lange = mm(1000);
    bare.Breite = mm(1000);
    TVTeil t = Piece("", 0, 77, 0, 0, 1000, 1000);
    bare.Teile.push_back(t);
    const auto texts0 = PlanTexts(bare, PlanGeometry(bare, 400, 400), 400, fm);
    ASSERT_EQ(texts0.size(), 1u);
    EXPECT_EQ(texts0[0].Text, "77");
}

TEST(PlanDrawing, HintDescribesThePieceUnderThePointOrTheBoard)
{
    EnglishTexts lang;
    const TSchnittplan p = Board();
    const TPlanGeometry g = PlanGeometry(p, 810, 610);
    // Turns a point in millimetres on the board into a widget pixel with the same X0, Y0 and Scale
    // the drawing uses.
    auto at = [&](int xmm, int ymm) {
        const int x = g.X0 + static_cast<int>((mm(xmm) * g.Scale).toInt());
        const int y = g.Y0 + static_cast<int>((mm(ymm) * g.Scale).toInt());
        return PlanHint(p, g, 610, QPoint(x, y));
    };
    const std::string k1 = LangText("Konfig", "STKL1"), k2 = LangText("Konfig", "STKL2"),
                      k4 = LangText("Konfig", "STKL4"), k5 = LangText("Konfig", "STKL5");
    // Elements, blocks and filler parts show Teilanzahl (4); the remnant shows AnzahlPlan (2). A
    // point between pieces shows the board number and then width X length.
    struct Case {
        const char* why;
        int x, y;
        std::string hint;
    } const cases[] = {
        {"element", 600, 400,
         k1 + " = 12\r\n" + k2 + " = P-7\r\n" + k4 + " = Seite\r\n" + k5 + " = 4\r\n1200.0 X 800.0"},
        {"block", 1500, 300, LangText("Konfig", "B1") + " = 5\r\n" + k5 + " = 4\r\n700.0 X 700.0"},
        {"filler part", 2400, 200, LangText("Konfig", "F1") + " = 9\r\n" + k5 + " = 4\r\n600.0 X 500.0"},
        {"remnant counts its pieces on the plan", 1400, 1500,
         LangText("Konfig", "R1") + " = 31\r\n" + k5 + " = 2\r\n2800.0 X 1070.0"},
        {"waste between pieces shows the board", 1250, 400, LangText("Auftr", "Format") + "2070\r\n2070.0 X 2800.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(at(c.x, c.y), c.hint) << c.why;
    // The point (1, 1) lies in the margin, outside the plan, so the hint is empty.
    EXPECT_EQ(PlanHint(p, g, 610, QPoint(1, 1)), "") << "outside the plan";

    // With PlattenArt "R" the board hint uses the Rest caption. The plan's far corner, at X0 + W
    // and Y0 + H, still counts as on the plan.
    TSchnittplan rest = p;
    rest.PlattenArt = "R";
    EXPECT_EQ(PlanHint(rest, g, 610, QPoint(g.X0 + g.W, g.Y0 + g.H)),
              LangText("Auftr", "Rest") + "2070\r\n2070.0 X 2800.0")
        << "a remnant board, at the plan's far corner";
}

// With Kennzeichen unset the format reads length X width; setting it swaps the order, and
// PlattenArt "R" switches the caption to the remnant text.
TEST(PlanDrawing, BoardFieldsFollowTheTurnedFlag)
{
    EnglishTexts lang;
    TSchnittplan p = Board();
    EXPECT_EQ(PlanFormatCaption(p), LangText("Auftr", "Format"));
    EXPECT_EQ(PlanFormatText(p), "2070  2800.0 X 2070.0");
    EXPECT_EQ(PlanCountText(p), "3");
    p.Kennzeichen = true;
    p.PlattenArt = "R";
    EXPECT_EQ(PlanFormatCaption(p), LangText("Auftr", "Rest"));
    EXPECT_EQ(PlanFormatText(p), "2070  2070.0 X 2800.0");
}

TEST(PlanDrawing, SurfacePatternFollowsKindAndTurn)
{
    // Kind 1 uses pattern 3 only when turned, yet its preview stays 0. Kinds 2 and 3 use the same
    // index in plan and preview. Kind 7 falls back to 0.
    struct Case { int kind; bool turned; int plan, preview; } const cases[] = {
        {0, false, 0, 0}, {1, false, 0, 0}, {1, true, 3, 0}, {2, true, 1, 1}, {3, false, 2, 2}, {7, true, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SurfacePatternIndex(c.kind, c.turned), c.plan) << c.kind << c.turned;
        EXPECT_EQ(SurfacePreviewIndex(c.kind, c.turned), c.preview) << c.kind << c.turned;
    }
    // The four patterns are different pictures.
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            EXPECT_NE(SurfacePattern(a, QSize(64, 48)), SurfacePattern(b, QSize(64, 48))) << a << b;
}

TEST(PlanDrawing, WidgetDrawsItsOwnCopyAndHintsUnderTheMouse)
{
    EnglishTexts lang;
    TPlanDrawing d;
    d.resize(810, 610);
    {
        // The vector is freed when this block ends, so the grab and texts below only work if
        // SetPlan kept a copy of the plan.
        auto plans = std::make_unique<std::vector<TSchnittplan>>(1, Board());
        d.SetPlan(&(*plans)[0], 1);
    } // the plans the drawing was given are gone
    d.SetPiecesShown(true);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_FALSE(d.grab().isNull());
    ASSERT_FALSE(d.Texts().empty());
    EXPECT_EQ(d.Texts().front().Text, "E12");

    const TPlanGeometry g = d.Geometry();
    // Three pixels inside the plan's top-left corner lies on element E12, so the hint starts with
    // the element caption and the tooltip carries its size.
    QTest::mouseMove(&d, QPoint(g.X0 + 3, g.Y0 + 3));
    EXPECT_EQ(d.Hint().substr(0, LangText("Konfig", "STKL1").size()), LangText("Konfig", "STKL1"));
    EXPECT_TRUE(d.toolTip().contains(QStringLiteral("1200.0 X 800.0")));

    // Hiding texts empties the list. Clear drops the plan and its texts, and the empty widget
    // still paints.
    d.SetTextsShown(false);
    EXPECT_TRUE(d.Texts().empty());
    d.Clear();
    EXPECT_FALSE(d.HasPlan());
    EXPECT_TRUE(d.Texts().empty());
    EXPECT_FALSE(d.grab().isNull());
}
