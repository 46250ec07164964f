// Printed cutting plans read back from what the pages recorded: every
// piece's label lies inside that piece, no two texts print over each
// other, and every text and rule keeps 5 mm from each paper edge. Plans
// with narrow strips, small squares, turned boards and pieces, in
// millimetres and inches, on portrait and landscape paper.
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

TEST_P(PrintedPlan, LabelsInsideTheirPiecesNothingOverlapsAndFiveMillimetresClear)
{
    PrintCuttingPlans("SPLAN", order_, nullptr, clRed, clBlue, clGray, clSilver, {true}, nullptr);
    const TMOrd& m = *order_.Materialien[0];
    const QSize paper = preview_.PaperSize();
    ASSERT_EQ(paper.width() > paper.height(), GetParam().Landscape);
    const QRect inside(QPoint(500, 500), QPoint(paper.width() - 500, paper.height() - 500));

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
        int labels = 0;
        for (const TPageOp& op : page.Ops) {
            if (op.Kind == TPageOp::opRect) {
                ASSERT_LT(piece, plan.Teile.size());
                rect = &op;
                ++piece;
                continue;
            }
            if (op.Kind != TPageOp::opText || !rect)
                continue;
            if (piece == plan.Teile.size() && op.Box.top() > drawing.bottom())
                break;
            const TVTeil& t = plan.Teile[piece - 1];
            EXPECT_TRUE(rect->Box.contains(op.Box))
                << op.Text.toStdString() << " outside piece " << piece << " (" << PieceLabel(t) << ")";
            const bool label = op.Text.toStdString() == PieceLabel(t);
            EXPECT_TRUE(label || op.Text.toStdString() == PieceSizeText(t)) << op.Text.toStdString();
            labels += label;
        }
        if (!drawing.isNull()) {
            EXPECT_EQ(piece, plan.Teile.size());
            // Pieces too narrow for a label (the 30 mm strips) carry none;
            // all others do.
            const int narrow = plans == 1 ? 8 : 0;
            EXPECT_EQ(labels, static_cast<int>(plan.Teile.size()) - narrow);
        }

        std::vector<const TPageOp*> texts;
        for (const TPageOp& op : page.Ops) {
            if (op.Kind == TPageOp::opText || op.Kind == TPageOp::opLine) {
                EXPECT_TRUE(inside.contains(op.Box.normalized()))
                    << (op.Kind == TPageOp::opText ? op.Text.toStdString() : std::string("rule")) << " at "
                    << op.Box.left() << "," << op.Box.top() << " to " << op.Box.right() << "," << op.Box.bottom();
            }
            if (op.Kind == TPageOp::opText)
                texts.push_back(&op);
        }
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(Overlap(texts[i]->Box, texts[j]->Box))
                    << texts[i]->Text.toStdString() << " and " << texts[j]->Text.toStdString();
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
