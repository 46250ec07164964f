#include "PrintFixture.h"

#include "common/Records.h"
#include "common/Units.h"
#include "controls/ZEQCheckbox.h"
#include "print/PlanReports.h"
#include "print/PrintPage.h"

using namespace velto;
using namespace velto::testing;

namespace {

Currency Mm(int v) { return Currency::fromInt(v); }

TVTeil Part(int nr, int typ, int x1, int y1, int x2, int y2, int lange, int breite, int state = 0)
{
    TVTeil t;
    t.Nr = nr;
    t.TeilId = nr;
    t.Typ = typ;
    t.Art = typ == 2 ? "B" : typ == 3 ? "F" : typ == 4 ? "R" : "E";
    // The edge code as the result reader leaves it: blanks for sides
    // without an edge. Labels and rows name the kind letter, not this.
    t.Kantencode = "V   ";
    t.PosText = "P" + std::to_string(nr);
    t.Bezeichnung = "Teil " + std::to_string(nr);
    t.X1 = Mm(x1);
    t.Y1 = Mm(y1);
    t.X2 = Mm(x2);
    t.Y2 = Mm(y2);
    t.Lange = Mm(lange);
    t.Breite = Mm(breite);
    t.AnzahlPlan = state;
    return t;
}

TSchnittplan Plan(int lange, int breite, int anzahl, std::vector<TVTeil> parts)
{
    TSchnittplan p;
    p.Lange = Mm(lange);
    p.Breite = Mm(breite);
    p.Anzahl = anzahl;
    p.PlattenArt = "S";
    p.PlattenNr = 3;
    p.Teile = std::move(parts);
    return p;
}

class PlanReports : public PrintFixture {
protected:
    void SetUp() override
    {
        PrintFixture::SetUp();
        for (const char* f : {"Daten/PrintDef.txt", "Daten/PrintKopf.txt", "SPRACHEN/Deutsch.txt"}) {
            QFile::remove(QString::fromStdString(folder_ + f));
            ASSERT_TRUE(QFile::copy(QString(VELTO_SOURCE_DIR "/data/") + f, QString::fromStdString(folder_ + f)));
        }
        ReloadLanguageFile();
        preview_.UsePrinterOptions = false;
        ActivePreview = &preview_;
        order_.Name = "Auftrag";
    }
    TMOrd& AddMaterial(const std::string& name, std::vector<TSchnittplan> plans)
    {
        auto m = std::make_unique<TMOrd>();
        m->Material = name;
        m->Schnittplane = std::move(plans);
        order_.Materialien.push_back(std::move(m));
        return *order_.Materialien.back();
    }
    // A page to draw a single plan's drawing on, PageWidth 20000.
    void StartGraphic(int materialIndex, int planIndex)
    {
        cur_ = TPageCursor{};
        cur_.ReportPreview = &preview_;
        preview_.BeginDoc();
        cur_.PageWidth = 20000;
        cur_.PageHeight = 29700;
        cur_.CursorY = 7000;
        cur_.LineGap = 100;
        cur_.MaterialIndex = materialIndex;
        cur_.PlanIndex = planIndex;
    }

    TPrintPreview preview_;
    TOrdDat order_;
    TPageCursor cur_;
};

} // namespace

TEST_F(PlanReports, BoardDrawingScaledByWidthOrHeight)
{
    // 2800 x 2060 (ratio 1.3592) is limited by width, 2800 x 2070 (1.3527) by height.
    AddMaterial("Eiche", {Plan(2800, 2060, 1, {Part(1, 1, 0, 0, 2800, 2060, 2800, 2060)}),
                          Plan(2800, 2070, 1, {Part(1, 1, 0, 0, 2800, 2070, 2800, 2070)})});
    const struct {
        int plan;
        QRect rect;
        int height;
    } cases[] = {{0, QRect(QPoint(3333, 7000), QPoint(3333 + 13333 - 1, 7000 + 9809 - 1)), 9809},
                 {1, QRect(QPoint(982, 7000), QPoint(982 + 18035 - 1, 7000 + 13333 - 1)), 13333}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plan);
        StartGraphic(0, c.plan);
        DrawPlanGraphic(cur_, order_, nullptr, clRed, clBlue, clGray, clSilver);
        const auto rects = Ops(preview_.Page(0), TPageOp::opRect);
        ASSERT_EQ(rects.size(), 1u);
        EXPECT_EQ(rects[0]->Box, c.rect);
        EXPECT_EQ(rects[0]->Brush.style(), Qt::SolidPattern);
        EXPECT_EQ(rects[0]->Brush.color(), ToQColor(clRed));
        EXPECT_EQ(cur_.CursorY, 7000 + c.height);
        EXPECT_TRUE(FindText(preview_.Page(0), "E1"));
        EXPECT_TRUE(FindText(preview_.Page(0), "2800.0x" + QString(c.plan ? "2070.0" : "2060.0")));
    }

    // A damaged board without width draws nothing and does not fail.
    AddMaterial("Kaputt", {Plan(2800, 0, 1, {Part(1, 1, 0, 0, 10, 10, 10, 10)})});
    StartGraphic(1, 0);
    DrawPlanGraphic(cur_, order_, nullptr, clRed, clBlue, clGray, clSilver);
    EXPECT_TRUE(preview_.Page(0).Ops.empty());
    EXPECT_EQ(cur_.CursorY, 7000);
}

TEST_F(PlanReports, PieceLabelsAtTenPointsAndSizeTextsThatFit)
{
    // 2800 x 2060 at PageWidth 20000: 4.7618 canvas units per mm, the
    // drawing's corner at (3333, 7000), line gap 100.
    AddMaterial("Eiche", {Plan(2800, 2060, 1,
                               {Part(1, 2, 0, 0, 1000, 1000, 1000, 1000),    // room for one line
                                Part(2, 3, 1000, 0, 1380, 1000, 380, 1000),  // too narrow for one line
                                Part(3, 1, 1400, 0, 2120, 130, 720, 130),    // too low for one line at 10 and 8
                                Part(4, 4, 2200, 0, 2500, 1200, 300, 1200),  // a remnant, narrow
                                Part(5, 1, 0, 1100, 200, 1105, 200, 5),      // a strip
                                Part(6, 7, 300, 1100, 312, 1112, 12, 12)})}); // tiny, of no known kind
    StartGraphic(0, 0);
    DrawPlanGraphic(cur_, order_, nullptr, clRed, clBlue, clGray, clSilver);
    const TPreviewPage& p = preview_.Page(0);
    const auto rects = Ops(p, TPageOp::opRect);
    ASSERT_EQ(rects.size(), 6u);
    EXPECT_EQ(rects[0]->Brush.style(), Qt::DiagCrossPattern);
    EXPECT_EQ(rects[0]->Brush.color(), ToQColor(clBlue));
    EXPECT_EQ(rects[1]->Brush.style(), Qt::BDiagPattern);
    EXPECT_EQ(rects[1]->Brush.color(), ToQColor(clGray));
    EXPECT_EQ(rects[2]->Brush.style(), Qt::SolidPattern);
    EXPECT_EQ(rects[2]->Brush.color(), ToQColor(clRed));
    EXPECT_EQ(rects[3]->Brush.style(), Qt::FDiagPattern);
    EXPECT_EQ(rects[3]->Brush.color(), ToQColor(clSilver));
    // An unknown kind keeps the colour of the piece before, drawn solid.
    EXPECT_EQ(rects[5]->Brush.style(), Qt::SolidPattern);
    EXPECT_EQ(rects[5]->Brush.color(), ToQColor(clRed));

    TPageCanvas& canvas = preview_.Canvas();
    canvas.SetFontName("Arial");
    const auto height = [&](int points) {
        canvas.SetFontSize(points);
        return canvas.TextHeight("0");
    };
    const auto pixels = [&](int points) {
        canvas.SetFontSize(points);
        return canvas.Font().pixelSize();
    };
    // Every label: 10 points, one line gap inside the corner of its piece,
    // however small the piece.
    const char* const labels[] = {"B1", "F2", "E3", "R4", "E5", "E6"};
    for (size_t k = 0; k < rects.size(); ++k) {
        SCOPED_TRACE(labels[k]);
        const TPageOp* label = FindText(p, labels[k]);
        ASSERT_TRUE(label);
        EXPECT_EQ(label->Box.topLeft(), rects[k]->Box.topLeft() + QPoint(100, 100));
        EXPECT_EQ(label->Font.pixelSize(), pixels(10));
        EXPECT_EQ(label->Font.family(), CanvasFontFamily("Arial"));
    }

    // The size texts: each line, its size and where it starts below the
    // piece's corner (the first line one text height and one line gap
    // down at 10 points, two gaps at the smaller sizes).
    const struct {
        size_t piece;
        std::vector<QString> lines;
        int points;
    } cases[] = {
        {0, {"1000.0x1000.0"}, 10},
        {1, {"380.0x", "1000.0"}, 10},
        {2, {"720.0x130.0"}, 6},
        // A remnant whose size text does not fit gets its larger side first.
        {3, {"1200.0x300.0"}, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(labels[c.piece]);
        const int gaps = c.points == 10 ? 1 : 2;
        QPoint at = rects[c.piece]->Box.topLeft() + QPoint(100, height(c.points) + gaps * 100);
        for (const QString& line : c.lines) {
            const TPageOp* t = FindText(p, line);
            ASSERT_TRUE(t) << line.toStdString();
            EXPECT_EQ(t->Box.topLeft(), at) << line.toStdString();
            EXPECT_EQ(t->Font.pixelSize(), pixels(c.points)) << line.toStdString();
            at.ry() += height(c.points);
        }
    }
    EXPECT_FALSE(FindText(p, "380.0x1000.0"));
    EXPECT_FALSE(FindText(p, "300.0x1200.0"));
    // The strip and the tiny piece, too small for a size text at 6 points,
    // show their labels only.
    EXPECT_EQ(Texts(p).size(), 6u + 5u);
}

TEST_F(PlanReports, EqualPartsGroupedAtTheirLastMember)
{
    // Three equal parts (one turned) in a group, state as the result reader
    // leaves it, and a unique part that has not been seen yet.
    std::vector<TVTeil> parts = {Part(5, 1, 0, 0, 500, 300, 500, 300, 3), Part(9, 1, 0, 300, 400, 700, 400, 400, 0),
                                 Part(5, 1, 500, 0, 800, 500, 300, 500, 3), Part(5, 1, 800, 0, 1300, 300, 500, 300, 3)};
    AddMaterial("Eiche", {Plan(2800, 2070, 4, parts)});
    ASSERT_NO_FATAL_FAILURE(PrintCuttingPlans("SPLAN", order_, nullptr, clRed, clBlue, clGray, clSilver, {true}, nullptr));
    const TPreviewPage& p = preview_.Page(0);
    const auto rows = [&](const QString& text) {
        int n = 0;
        for (const TPageOp* t : Texts(p))
            if (t->Text == text)
                ++n;
        return n;
    };
    EXPECT_EQ(rows("E 5"), 1);
    EXPECT_EQ(rows("E 9"), 1);
    EXPECT_EQ(rows("12"), 1); // plan count 4 x three parts
    EXPECT_EQ(rows("4"), 2);  // the unique part, and the plan count of the information row
    // The group prints after the unique part, at its last member's place.
    EXPECT_LT(FindText(p, "E 9")->Box.top(), FindText(p, "E 5")->Box.top());
    EXPECT_EQ(order_.Materialien[0]->Schnittplane[0].Teile[1].AnzahlPlan, 1);
    EXPECT_EQ(order_.Materialien[0]->Schnittplane[0].Teile[0].AnzahlPlan, 3);
}

TEST_F(PlanReports, CuttingPlansOnePagePerPlanOfTheCheckedMaterials)
{
    AddMaterial("Eiche", {Plan(2800, 2070, 2, {Part(1, 1, 0, 0, 500, 300, 500, 300)}),
                          Plan(2800, 2070, 1, {Part(2, 1, 0, 0, 600, 300, 600, 300)})});
    AddMaterial("Buche", {Plan(2800, 2070, 1, {Part(3, 1, 0, 0, 700, 300, 700, 300)})});
    TZEQProgressBar bar;
    bar.SetMaxvalue(100);
    PrintCuttingPlans("SPLAN", order_, nullptr, clRed, clBlue, clGray, clSilver, {true, false}, &bar);
    ASSERT_EQ(preview_.TotalPages(), 2);
    EXPECT_FALSE(preview_.Printing());
    EXPECT_TRUE(FindText(preview_.Page(0), "Schnittplan 1 Auftrag"));
    EXPECT_TRUE(FindText(preview_.Page(0), "-1-"));
    EXPECT_TRUE(FindText(preview_.Page(0), "Eiche"));
    EXPECT_TRUE(FindText(preview_.Page(0), "S 3"));
    EXPECT_TRUE(FindText(preview_.Page(0), "2070.0")); // not turned: length, width
    EXPECT_TRUE(FindText(preview_.Page(1), "Schnittplan 2 Auftrag"));
    EXPECT_TRUE(FindText(preview_.Page(1), "-2-"));
    EXPECT_TRUE(FindText(preview_.Page(1), "E 2"));
    EXPECT_FALSE(FindText(preview_.Page(1), "E 3"));
    EXPECT_EQ(bar.Progress(), 100); // 25 per entry and per plan
}

TEST_F(PlanReports, PressPlansTitleAndNewPagePerMaterial)
{
    AddMaterial("Eiche", {Plan(2800, 2070, 3, {Part(1, 1, 0, 0, 500, 300, 500, 300)}),
                          Plan(2800, 2070, 2, {Part(2, 1, 0, 0, 600, 300, 600, 300)})});
    AddMaterial("Buche", {Plan(2800, 2070, 1, {Part(3, 1, 0, 0, 700, 300, 700, 300)})});
    PrintPressPlans("SPLNX", order_, {true, true}, nullptr);
    ASSERT_EQ(preview_.TotalPages(), 2);
    const TPreviewPage& p = preview_.Page(0);
    const TPageOp* title = FindText(p, "Auftrag - Eiche - 5 Presses");
    ASSERT_TRUE(title);
    // 10 mm below the header line's rule (13 mm), not over the header line.
    EXPECT_EQ(title->Box.topLeft(), QPoint(600, 2300));
    for (const TPageOp* op : Texts(p)) {
        if (op != title && op->Box.top() < title->Box.top()) {
            EXPECT_LE(op->Box.bottom(), 1300) << op->Text.toStdString();
        }
    }
    EXPECT_TRUE(FindText(p, "Pressplan 1  - x3"));
    EXPECT_TRUE(FindText(p, "Pressplan 2  - x2"));
    EXPECT_TRUE(FindText(preview_.Page(1), "Auftrag - Buche - 1 Presses"));
    EXPECT_TRUE(FindText(preview_.Page(1), "-2-"));
}

TEST_F(PlanReports, ProgressMovesWithMoreEntriesThanItsHalf)
{
    // Sixty entries, one of them checked with one plan: half of the bar
    // for the entries, one more half-share for the plan.
    AddMaterial("Eiche", {Plan(2800, 2070, 1, {Part(1, 1, 0, 0, 500, 300, 500, 300)})});
    std::vector<bool> entries(60, false);
    entries[0] = true;
    for (bool press : {false, true}) {
        SCOPED_TRACE(press ? "press plans" : "cutting plans");
        TZEQProgressBar bar;
        bar.SetMaxvalue(100);
        if (press)
            PrintPressPlans("SPLNX", order_, entries, &bar);
        else
            PrintCuttingPlans("SPLAN", order_, nullptr, clRed, clBlue, clGray, clSilver, entries, &bar);
        EXPECT_EQ(bar.Progress(), 50);
    }
}
