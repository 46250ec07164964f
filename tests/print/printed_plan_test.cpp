// Printed cutting plans read back from what the pages recorded: every
// piece carries its label at 10 points one line gap inside its corner, however
// small the piece; a size text is printed only inside its piece, on one
// line or in its alternative form; the parts table below the drawing stays
// clear of the labels, and every text and rule keeps 5 mm from each paper
// edge. Plans with narrow strips, small squares, 12 mm pieces, a narrow
// remnant, turned boards and pieces, in millimetres and inches, on portrait
// and landscape paper.
#include "ReportFixture.h"

#include "common/Ini.h"
#include "common/Units.h"
#include "order/PlanDrawing.h"
#include "order/run/PlanLabels.h"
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
        // one in each far corner of the board (the one at the right with a
        // label too long to end on the page at its corner).
        TSchnittplan tiny;
        tiny.Lange = Mm(2800);
        tiny.Breite = Mm(2070);
        tiny.Anzahl = 1;
        for (int k = 0; k < 6; ++k)
            tiny.Teile.push_back(Piece("E", 20 + k, k * 16, 0, 12, 12));
        tiny.Teile.push_back(Piece("E", 30, 1400, 1000, 12, 12));
        tiny.Teile.push_back(Piece("F", 31, 2788, 0, 12, 12));
        tiny.Teile.push_back(Piece("R", 32, 0, 2058, 12, 12));
        tiny.Teile.push_back(Piece("E", 4567890, 2788, 2058, 12, 12));
        m.Schnittplane.push_back(tiny);

        // Small pieces among large ones, and a remnant narrower than its
        // size text.
        TSchnittplan small;
        small.Lange = Mm(2800);
        small.Breite = Mm(2070);
        small.Anzahl = 2;
        small.Teile.push_back(Piece("E", 50, 0, 0, 1200, 800));
        small.Teile.push_back(Piece("E", 51, 1200, 0, 800, 40));
        small.Teile.push_back(Piece("E", 52, 1200, 44, 200, 5));
        small.Teile.push_back(Piece("E", 53, 1400, 44, 30, 20));
        small.Teile.push_back(Piece("E", 54, 1440, 44, 12, 12));
        small.Teile.push_back(Piece("E", 55, 0, 804, 300, 1000));
        small.Teile.push_back(Piece("R", 56, 2400, 0, 300, 1200));
        m.Schnittplane.push_back(small);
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

TEST_P(PrintedPlan, EveryPieceLabelledAtItsCornerSizeTextsInsideAndFiveMillimetresClear)
{
    PrintCuttingPlans("SPLAN", order_, nullptr, clRed, clBlue, clGray, clSilver, {true}, nullptr);
    const TMOrd& m = *order_.Materialien[0];
    const QSize paper = preview_.PaperSize();
    ASSERT_EQ(paper.width() > paper.height(), GetParam().Landscape);
    const QRect inside(QPoint(500, 500), QPoint(paper.width() - 500, paper.height() - 500));
    // The line gap of the shipped layout.
    const int gap = 100;
    preview_.Canvas().SetFontName("Arial");
    preview_.Canvas().SetFontSize(10);
    const int labelPixels = preview_.Canvas().Font().pixelSize();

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
        std::vector<const TPageOp*> pieceTexts, tableTexts;
        for (const TPageOp& op : page.Ops) {
            if (op.Kind == TPageOp::opRect) {
                ASSERT_LT(piece, plan.Teile.size());
                rect = &op;
                ++piece;
                continue;
            }
            if (op.Kind != TPageOp::opText)
                continue;
            if (!rect || (piece == plan.Teile.size() && op.Box.top() > drawing.bottom() + gap)) {
                tableTexts.push_back(&op);
                continue;
            }
            pieceTexts.push_back(&op);
            const TVTeil& t = plan.Teile[piece - 1];
            const QRect& box = rect->Box;
            const std::string text = op.Text.toStdString();
            if (text == PieceLabel(t)) {
                // At its corner; moved left only where it would run past
                // the page's right edge.
                ++labels[piece - 1];
                EXPECT_EQ(op.Font.pixelSize(), labelPixels) << text;
                EXPECT_EQ(op.Box.top(), box.top() + gap) << text;
                if (op.Box.left() != box.left() + gap) {
                    EXPECT_LT(op.Box.left(), box.left() + gap) << text;
                    EXPECT_EQ(op.Box.right(), preview_.DrawingArea().right()) << text;
                }
                continue;
            }
            // A size text: one of the piece's forms, inside the piece below
            // its label's top.
            const std::string length = FormatStoredLength(t.Lange), width = FormatStoredLength(t.Breite);
            EXPECT_TRUE(text == length + "x" + width || text == length + "x" || text == width ||
                        (t.Typ == 4 && text == width + "x" + length))
                << text << " in " << PieceLabel(t);
            EXPECT_EQ(op.Box.left(), box.left() + gap) << text;
            EXPECT_LE(op.Box.right(), box.right()) << text;
            EXPECT_GT(op.Box.top(), box.top() + gap) << text;
            EXPECT_LT(op.Box.top(), box.bottom()) << text;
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
        // The table's texts never print over each other nor over a label
        // reaching below the drawing.
        for (size_t i = 0; i < tableTexts.size(); ++i) {
            for (size_t j = i + 1; j < tableTexts.size(); ++j)
                EXPECT_FALSE(Overlap(tableTexts[i]->Box, tableTexts[j]->Box))
                    << tableTexts[i]->Text.toStdString() << " and " << tableTexts[j]->Text.toStdString();
            for (const TPageOp* l : pieceTexts)
                EXPECT_FALSE(Overlap(l->Box, tableTexts[i]->Box))
                    << l->Text.toStdString() << " and " << tableTexts[i]->Text.toStdString();
        }
    }
    EXPECT_EQ(plans, m.Schnittplane.size());
    // Size texts in the display unit: the large part's on one line, the
    // narrow part's on two, the narrow remnant's with its larger side first.
    const bool inch = GetParam().Inch;
    EXPECT_TRUE(FindText(preview_.Page(0), inch ? "28.347x22.047" : "720.0x560.0"));
    const auto find = [this](const QString& text, QPoint at = {}) -> const TPageOp* {
        for (int p = 0; p < preview_.TotalPages(); ++p)
            for (const TPageOp& op : preview_.Page(p).Ops)
                if (op.Kind == TPageOp::opText && op.Text == text && (at.isNull() || op.Box.topLeft() == at))
                    return &op;
        return nullptr;
    };
    const TPageOp* first = find(inch ? "11.811x" : "300.0x");
    ASSERT_TRUE(first);
    EXPECT_TRUE(find(inch ? "39.370" : "1000.0", first->Box.bottomLeft() + QPoint(0, 1)));
    EXPECT_TRUE(find(inch ? "47.244x11.811" : "1200.0x300.0"));
    EXPECT_FALSE(find(inch ? "11.811x47.244" : "300.0x1200.0"));
}

INSTANTIATE_TEST_SUITE_P(Paper, PrintedPlan,
                         ::testing::Values(TPaper{false, false}, TPaper{true, false}, TPaper{false, true},
                                           TPaper{true, true}),
                         [](const ::testing::TestParamInfo<TPaper>& i) {
                             return std::string(i.param.Inch ? "Inch" : "Mm") +
                                    (i.param.Landscape ? "Landscape" : "Portrait");
                         });
