// Printed cutting plans read back from what the pages recorded: every
// piece carries its label, inside the piece wherever it fits there (smaller
// than 6 points where it must); a label too big for its piece even at 2
// points stays on the board drawing; texts inside pieces and
// the table never print over each other, and every text and rule keeps 5 mm
// from each paper edge. Plans with narrow strips, small squares, 12 mm
// pieces, turned boards and pieces, in millimetres and inches, on portrait
// and landscape paper.
#include "ReportFixture.h"

#include "common/Ini.h"
#include "common/Units.h"
#include "order/PlanDrawing.h"
#include "print/PlanReports.h"

#include <QPrinter>

using namespace velto;
using namespace velto::testing;

namespace {

struct TPaper {
    bool Inch;
    bool Landscape;
};

TVTeil Piece(const char* art, int nr, int x, int y, int w, int h, bool turned = false)
{
    TVTeil t;
    t.Art = art;
    t.Typ = std::string(art) == "E" ? 1 : std::string(art) == "B" ? 2 : std::string(art) == "F" ? 3 : 4;
    t.Nr = nr;
    t.TeilId = nr;
    // The edge code as the result reader leaves it for a part with a front
    // edge only: it is not part of the label.
    t.Kantencode = "V   ";
    t.X1 = Mm(x);
    t.Y1 = Mm(y);
    t.X2 = Mm(x + w);
    t.Y2 = Mm(y + h);
    // A turned piece lies with its length across the board.
    t.Lange = Mm(turned ? h : w);
    t.Breite = Mm(turned ? w : h);
    t.AnzahlPlan = 2; // equal pieces share one row of the parts table
    t.Bezeichnung = "Teil";
    return t;
}

class PrintedPlan : public ReportFixture, public ::testing::WithParamInterface<TPaper> {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        WriteIniInt("System", "Masseinheit", GetParam().Inch ? 1 : 0, KonfigDatei);
        LoadMasseinheit();
        preview_.UsePrinterOptions = true;
        CurrentPrinter().setPageOrientation(GetParam().Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);

        TMOrd& m = AddMaterial("Spanplatte 19");
        // Six small squares in a row, five narrow strips, strips too narrow
        // for any label, a large part, a block, a filler part and a remnant.
        TSchnittplan strips;
        strips.Lange = Mm(2800);
        strips.Breite = Mm(2070);
        strips.Anzahl = 1;
        for (int k = 0; k < 6; ++k)
            strips.Teile.push_back(Piece("E", 12, k * 104, 0, 100, 100));
        for (int k = 0; k < 5; ++k)
            strips.Teile.push_back(Piece("E", 10, 700, k * 84, 560, 80));
        for (int k = 0; k < 8; ++k)
            strips.Teile.push_back(Piece("E", 7, 1300 + k * 34, 0, 30, 2070));
        strips.Teile.push_back(Piece("E", 1, 0, 500, 720, 560));
        strips.Teile.push_back(Piece("B", 3, 0, 1100, 900, 160));
        strips.Teile.push_back(Piece("F", 4, 0, 1300, 600, 300));
        strips.Teile.push_back(Piece("R", 31, 1600, 0, 1200, 2070));
        m.Schnittplane.push_back(strips);

        // A turned board whose pieces lie across it.
        TSchnittplan turned;
        turned.Lange = Mm(2070);
        turned.Breite = Mm(2800);
        turned.Kennzeichen = true;
        turned.Anzahl = 3;
        for (int k = 0; k < 3; ++k)
            turned.Teile.push_back(Piece("E", 2, k * 564, 0, 560, 720, true));
        for (int k = 0; k < 4; ++k)
            turned.Teile.push_back(Piece("E", 9, k * 104, 730, 100, 716, true));
        turned.Teile.push_back(Piece("R", 40, 0, 1500, 2070, 1300));
        m.Schnittplane.push_back(turned);

        // Pieces of 12 x 12 mm: a row along the top, one in the middle and
        // one in each far corner of the board.
        TSchnittplan tiny;
        tiny.Lange = Mm(2800);
        tiny.Breite = Mm(2070);
        tiny.Anzahl = 1;
        for (int k = 0; k < 6; ++k)
            tiny.Teile.push_back(Piece("E", 20 + k, k * 16, 0, 12, 12));
        tiny.Teile.push_back(Piece("E", 30, 1400, 1000, 12, 12));
        tiny.Teile.push_back(Piece("F", 31, 2788, 0, 12, 12));
        tiny.Teile.push_back(Piece("R", 32, 0, 2058, 12, 12));
        tiny.Teile.push_back(Piece("E", 33, 2788, 2058, 12, 12));
        m.Schnittplane.push_back(tiny);
    }
    void TearDown() override
    {
        CurrentPrinter().setPageOrientation(QPageLayout::Portrait);
        Masseinheit = 0;
        ReportFixture::TearDown();
    }
};

bool Overlap(const QRect& a, const QRect& b)
{
    return a.left() < b.left() + b.width() && b.left() < a.left() + a.width() && a.top() < b.top() + b.height() &&
           b.top() < a.top() + a.height();
}

} // namespace

TEST_P(PrintedPlan, EveryPieceLabelledInsideWhereItFitsAndFiveMillimetresClear)
{
    PrintCuttingPlans("SPLAN", order_, nullptr, clRed, clBlue, clGray, clSilver, {true}, nullptr);
    const TMOrd& m = *order_.Materialien[0];
    const QSize paper = preview_.PaperSize();
    ASSERT_EQ(paper.width() > paper.height(), GetParam().Landscape);
    const QRect inside(QPoint(500, 500), QPoint(paper.width() - 500, paper.height() - 500));
    // A label too big for its piece at every size is drawn at the smallest,
    // 2 points.
    preview_.Canvas().SetFontName("Arial");
    preview_.Canvas().SetFontSize(2);
    const int smallest = preview_.Canvas().Font().pixelSize();

    size_t plans = 0;
    for (int p = 0; p < preview_.TotalPages(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        const TPreviewPage& page = preview_.Page(p);

        // The drawing: each piece's rectangle, then its texts; after the
        // last piece the parts table follows below the drawing. A page
        // without pieces continues a parts table.
        QRect drawing;
        for (const TPageOp& op : page.Ops)
            if (op.Kind == TPageOp::opRect)
                drawing = drawing.united(op.Box);
        ASSERT_LE(plans + !drawing.isNull(), m.Schnittplane.size());
        const TSchnittplan& plan = m.Schnittplane[drawing.isNull() ? 0 : plans++];
        size_t piece = 0;
        const TPageOp* rect = nullptr;
        std::vector<int> labels(plan.Teile.size());
        // Labels that reach over their piece's edges; texts that must not
        // overlap (inside a piece, or outside the drawing).
        std::vector<const TPageOp*> spilled, texts;
        for (const TPageOp& op : page.Ops) {
            if (op.Kind == TPageOp::opRect) {
                ASSERT_LT(piece, plan.Teile.size());
                rect = &op;
                ++piece;
                continue;
            }
            if (op.Kind != TPageOp::opText)
                continue;
            if (!rect || (piece == plan.Teile.size() && op.Box.top() > drawing.bottom())) {
                texts.push_back(&op);
                continue;
            }
            const TVTeil& t = plan.Teile[piece - 1];
            const bool label = op.Text.toStdString() == PieceLabel(t);
            EXPECT_TRUE(label || op.Text.toStdString() == PieceSizeText(t)) << op.Text.toStdString();
            labels[piece - 1] += label;
            if (rect->Box.contains(op.Box)) {
                texts.push_back(&op);
                continue;
            }
            // Too big for its piece: only the label, at 2 points, in the
            // piece's corner as far as the board lets it.
            EXPECT_TRUE(label) << op.Text.toStdString() << " outside piece " << piece << " (" << PieceLabel(t) << ")";
            EXPECT_EQ(op.Font.pixelSize(), smallest) << PieceLabel(t);
            EXPECT_TRUE(drawing.contains(op.Box)) << PieceLabel(t) << " off the board";
            EXPECT_TRUE(op.Box.intersects(rect->Box)) << PieceLabel(t) << " away from its piece";
            spilled.push_back(&op);
        }
        if (!drawing.isNull()) {
            EXPECT_EQ(piece, plan.Teile.size());
            for (size_t k = 0; k < labels.size(); ++k)
                EXPECT_EQ(labels[k], 1) << "piece " << k + 1 << " (" << PieceLabel(plan.Teile[k]) << ")";
        }

        for (const TPageOp& op : page.Ops)
            if (op.Kind == TPageOp::opText || op.Kind == TPageOp::opLine) {
                EXPECT_TRUE(inside.contains(op.Box.normalized()))
                    << (op.Kind == TPageOp::opText ? op.Text.toStdString() : std::string("rule")) << " at "
                    << op.Box.left() << "," << op.Box.top() << " to " << op.Box.right() << "," << op.Box.bottom();
            }
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(Overlap(texts[i]->Box, texts[j]->Box))
                    << texts[i]->Text.toStdString() << " and " << texts[j]->Text.toStdString();
        // A label that reaches over its piece stays off the parts table.
        for (const TPageOp* l : spilled)
            for (const TPageOp* t : texts)
                if (!drawing.contains(t->Box)) {
                    EXPECT_FALSE(Overlap(l->Box, t->Box)) << l->Text.toStdString() << " and " << t->Text.toStdString();
                }
    }
    EXPECT_EQ(plans, m.Schnittplane.size());
    // The size text of the large part in the display unit.
    EXPECT_TRUE(FindText(preview_.Page(0), GetParam().Inch ? "28.347x22.047" : "720.0x560.0"));
}

INSTANTIATE_TEST_SUITE_P(Paper, PrintedPlan,
                         ::testing::Values(TPaper{false, false}, TPaper{true, false}, TPaper{false, true},
                                           TPaper{true, true}),
                         [](const ::testing::TestParamInfo<TPaper>& i) {
                             return std::string(i.param.Inch ? "Inch" : "Mm") +
                                    (i.param.Landscape ? "Landscape" : "Portrait");
                         });
