#include "PrintFixture.h"

#include "common/Units.h"
#include "print/PrintPage.h"

#include <unistd.h>

#include <QImage>
#include <QPainter>

using namespace velto;
using namespace velto::testing;

namespace {

class PagePrimitives : public PrintFixture {
protected:
    void SetUp() override
    {
        PrintFixture::SetUp();
        preview_ = std::make_unique<TPrintPreview>();
        // A4 without printer offsets: 21000 x 29700 canvas units.
        preview_->UsePrinterOptions = false;
        ActivePreview = preview_.get();
    }
    void TearDown() override
    {
        ActivePreview = nullptr;
        preview_.reset();
        PrintFixture::TearDown();
    }
    const TPreviewPage& Page(int i) { return preview_->Page(i); }
    int Width(const std::string& text, int size, const std::string& font = "Arial")
    {
        TPageCanvas& c = preview_->Canvas();
        c.SetFontName(font);
        c.SetFontSize(size);
        c.SetFontStyle({});
        return c.TextWidth(text);
    }

    std::unique_ptr<TPrintPreview> preview_;
    TPageCursor cur_;
};

} // namespace

TEST(PageUnits, MmToUnitsCutsTowardZero)
{
    const struct {
        int mm, units;
    } cases[] = {{0, 0}, {1, 100}, {6, 600}, {80, 8000}, {-3, -300}, {297, 29700}};
    for (const auto& c : cases)
        EXPECT_EQ(MmToUnits(c.mm), c.units) << c.mm;
}

TEST_F(PagePrimitives, BeginReportNeedsAnActivePreview)
{
    ActivePreview = nullptr;
    EXPECT_FALSE(BeginReport(cur_, "STKL", ""));
}

TEST_F(PagePrimitives, CellTextAlignments)
{
    ASSERT_TRUE(BeginReport(cur_, "STKL", ""));
    const int w = Width("Kante", 10);
    const size_t before = Texts(Page(0)).size();
    PrintCellText(cur_, "Kante", 700, 1000, "", "Arial", 10, 0, 1000);
    PrintCellText(cur_, "Kante", 800, 1000, "", "Arial", 10, 1, 1000);
    PrintCellText(cur_, "Kante", 900, 1000, "", "Arial", 10, 2, 1000);
    PrintCellText(cur_, "Kante", 990, 1000, "", "Arial", 10, 7, 1000);
    const auto t = Texts(Page(0));
    ASSERT_EQ(t.size(), before + 3);
    EXPECT_EQ(t[before]->Box.topLeft(), QPoint(1000 + (1000 - w) / 2, 700));
    EXPECT_EQ(t[before + 1]->Box.topLeft(), QPoint(1005, 800));
    EXPECT_EQ(t[before + 2]->Box.topLeft(), QPoint(1000 + 1000 - w - 5, 900));
}

TEST_F(PagePrimitives, CellTextsStayInTheirCellAndOnTheDrawingArea)
{
    ASSERT_TRUE(BeginReport(cur_, "STKL", ""));
    ASSERT_EQ(cur_.PageLeft, 500);
    ASSERT_EQ(cur_.PageWidth, 20500);
    const std::string longText = "Seitenwand links Hochschrank 60 cm";
    const struct {
        const char* why;
        int x, width, align;
        int left, right; // where the text must lie
    } cases[] = {
        {"centred, cut", 2000, 1500, 0, 2000, 3500},
        {"left, cut", 2000, 1500, 1, 2005, 3495},
        {"right, cut", 2000, 1500, 2, 2005, 3495},
        {"past the right edge", 19500, 3000, 1, 19505, 20495},
        {"left of the left edge", 0, 2000, 2, 505, 1995},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        PrintCellText(cur_, longText, 5000, c.x, "", "Arial", 10, c.align, c.width);
        const TPageOp* t = Texts(Page(0)).back();
        EXPECT_TRUE(t->Text.endsWith(QChar(0x2026))) << t->Text.toStdString();
        EXPECT_TRUE(QString::fromStdString(longText).startsWith(t->Text.chopped(1)));
        EXPECT_GE(t->Box.left(), c.left);
        EXPECT_LE(t->Box.left() + t->Box.width(), c.right);
        // Cut no shorter than needed: one more letter would not fit.
        const int more = Width(longText.substr(0, static_cast<size_t>(t->Text.size())) + "\u2026", 10);
        EXPECT_GT(more, c.right - c.left) << t->Text.toStdString();
    }
    // A text that fits is not cut, and a cell too narrow for "…" stays empty.
    const size_t before = Texts(Page(0)).size();
    PrintCellText(cur_, "Kante", 6000, 2000, "", "Arial", 10, 1, 1500);
    EXPECT_EQ(Texts(Page(0)).back()->Text, QString("Kante"));
    PrintCellText(cur_, longText, 7000, 2000, "", "Arial", 10, 1, 60);
    EXPECT_EQ(Texts(Page(0)).size(), before + 1);
}

TEST_F(PagePrimitives, EmptyHeaderFilesGiveDefaults)
{
    ASSERT_TRUE(BeginReport(cur_, "STKL", "Auftrag 7"));
    EndReport(cur_);
    ASSERT_EQ(preview_->TotalPages(), 1);
    const auto t = Texts(Page(0));
    // Empty header-line texts draw nothing; the title is "_" + the extra text.
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0]->Text, QString("_Auftrag 7"));
    EXPECT_EQ(t[0]->Font.pixelSize(), 847); // 24 pt at 2540 units per inch
    EXPECT_EQ(t[0]->Box.top(), 2000);
    // Centred on the drawing area: A4 less 5 mm on each side.
    EXPECT_EQ(t[0]->Box.left(), 500 + (20000 - Width("_Auftrag 7", 24)) / 2);
    EXPECT_TRUE(Ops(Page(0), TPageOp::opImage).empty());
    // Only the document's bottom rule.
    const auto lines = Ops(Page(0), TPageOp::opLine);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->Box, QRect(QPoint(600, 29199), QPoint(20500, 29199)));
    EXPECT_EQ(cur_.PageLeft, 500);
    EXPECT_EQ(cur_.PageWidth, 20500);
    EXPECT_EQ(cur_.PageHeight, 29200);
}

TEST_F(PagePrimitives, HeaderLineAndHeaderBlock)
{
    WriteFile("Daten/PrintKopf.txt",
              "[KOPFZEILE]\r\n"
              "1=SCHRIFT:Arial; SIZE:10; STYLE:fsbold ; T1:Firma; T2:SZ; T3:dt; POSY:9;\r\n"
              "2=POSY:12; XSTART:6; XEND:-1; WIDTH:3;\r\n"
              "[KOPF]\r\n"
              "2=SCHRIFT:Arial; SIZE:14; STYLE:fsitalic; TEXT:Werk Nord; POSX:50; POSY:18;\r\n"
              "3=SCHRIFT:Arial; SIZE:14; STYLE:; TEXT:; POSX:110; POSY:18;\r\n"
              "6=POSY:37; XSTART:6; XEND:150; WIDTH:10\r\n" // as the editor writes it
              "7=SCHRIFT:Arial; SIZE:20; STYLE:; SEKTION:; KEY:; POS:2; POSY:38;\r\n"
              "[SPLANKOPF]\r\n"
              "text=SEKTION:Druck; KEY:Schnittplan;\r\n");
    WriteFile("SPRACHEN/Deutsch.txt", "[Druck]\r\nSchnittplan=Schnittpl\xE4ne\r\n");
    ReloadLanguageFile();

    ASSERT_TRUE(BeginReport(cur_, "SPLAN", " 12"));
    const TPreviewPage& p = Page(0);
    const TPageOp* left = FindText(p, "Firma");
    ASSERT_TRUE(left);
    EXPECT_EQ(left->Box.topLeft(), QPoint(600, 900));
    EXPECT_TRUE(left->Font.bold());
    const TPageOp* centre = FindText(p, "-1-");
    ASSERT_TRUE(centre);
    EXPECT_EQ(centre->Box.left(), 500 + (20000 - centre->Box.width()) / 2);
    // Only "DT" and "TD" in capitals are date and time.
    const TPageOp* right = FindText(p, "dt");
    ASSERT_TRUE(right);
    EXPECT_EQ(right->Box.left(), 20500 - right->Box.width());

    const TPageOp* free = FindText(p, "Werk Nord");
    ASSERT_TRUE(free);
    EXPECT_EQ(free->Box.topLeft(), QPoint(5000, 1800));
    EXPECT_TRUE(free->Font.italic());

    const TPageOp* title = FindText(p, QString::fromUtf8("Schnittpläne 12"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->Box.top(), 3800);
    EXPECT_EQ(title->Box.left(), 20500 - title->Box.width());
    EXPECT_EQ(cur_.CursorY, 3800);

    const auto lines = Ops(p, TPageOp::opLine);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->Box, QRect(QPoint(600, 1200), QPoint(20500, 1200)));
    EXPECT_EQ(lines[0]->Pen.width(), 3);
    EXPECT_EQ(lines[1]->Box, QRect(QPoint(600, 3700), QPoint(15000, 3700)));
    // The last item lacks its ";", so the width falls back to 0: a hairline.
    EXPECT_EQ(lines[1]->Pen.width(), 0);

    // The page number counts header lines.
    preview_->NewPage();
    DrawPageHeaderLine(cur_);
    EXPECT_TRUE(FindText(Page(1), "-2-"));
    EXPECT_EQ(cur_.PageNo, 3);
    EndReport(cur_);

    // What was recorded lands where it was laid out: the rule of the header
    // line and the left text show in a rendering of the page.
    const QImage img = preview_->RenderPage(0, 2100); // 0.1 pixel per unit
    const auto dark = [&](int x, int y) { return qGray(img.pixel(x, y)) < 128; };
    EXPECT_TRUE(dark(100, 119) || dark(100, 120));
    EXPECT_FALSE(dark(100, 130));
    EXPECT_FALSE(dark(50, 120)); // the rule starts at 6 mm
    bool ink = false;
    for (int y = 90; y < 125 && !ink; ++y)
        for (int x = 60; x < 60 + left->Box.width() / 10 && !ink; ++x)
            ink = dark(x, y);
    EXPECT_TRUE(ink);
}

TEST_F(PagePrimitives, LogoFromImagesFolderFirstAndMadeTransparent)
{
    QImage bmp(4, 4, QImage::Format_RGB32);
    bmp.fill(QColor(255, 0, 255));
    bmp.setPixel(1, 1, qRgb(0, 0, 0));
    ASSERT_TRUE(bmp.save(QString::fromStdString(folder_ + "Images/logo.bmp"), "BMP"));
    QImage other(2, 2, QImage::Format_RGB32);
    other.fill(Qt::green);
    ASSERT_TRUE(other.save(QString::fromStdString(folder_ + "logo.bmp"), "BMP"));
    const QString cwd = QDir::currentPath();
    ASSERT_EQ(chdir(folder_.c_str()), 0); // "logo.bmp" also names a file of its own

    WriteFile("Daten/PrintKopf.txt", "[KOPF]\r\n1=PICTURE:logo.bmp; POSX:5; POSY:6; LENGTH:30; WIDTH:12;\r\n");
    ASSERT_TRUE(BeginReport(cur_, "STKL", ""));
    auto images = Ops(Page(0), TPageOp::opImage);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->Box, QRect(QPoint(500, 600), QPoint(3499, 1799)));
    EXPECT_EQ(images[0]->Image.size(), QSize(4, 4));
    EXPECT_EQ(qAlpha(images[0]->Image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(images[0]->Image.pixel(1, 1)), 255);
    QDir::setCurrent(cwd);

    // A picture that exists but cannot be read is left out, and the report
    // goes on to its title.
    WriteFile("Images/bad.bmp", "not a picture");
    WriteFile("Daten/PrintKopf.txt", "[KOPF]\r\n1=PICTURE:bad.bmp; POSX:5; POSY:6; LENGTH:30; WIDTH:12;\r\n");
    ASSERT_TRUE(BeginReport(cur_, "STKL", "T"));
    EXPECT_TRUE(Ops(Page(0), TPageOp::opImage).empty());
    EXPECT_TRUE(FindText(Page(0), "_T"));
}

namespace {

const char* const TableDef =
    "[STKL]\r\n"
    "DEF=TOP:50; GAP:1; LEFT:10;\r\n"
    "TABTITLE=X:20; FONT:Arial; SIZE:12; STYLE:;\r\n"
    "LINE1=X1:10; X2:-1; W:2;\r\n"
    "LINE2=U:0; X1:10; X2:-1; W:4;\r\n"
    "STKLH2=GAP:5; W:40; COL:2; LINE:1; FONT:Arial; SIZE:10; STYLE:; ALIGN:1;\r\n"
    "STKLH1=GAP:0; W:30; COL:1; LINE:1; FONT:Arial; SIZE:10; STYLE:; ALIGN:1;\r\n"
    "STKL7=GAP:0; W:30; COL:1; LINE:1; FONT:Arial; SIZE:10; STYLE:; ALIGN:1; FIELD:1;\r\n"
    "STKL2=GAP:5; W:40; COL:2; LINE:1; FONT:Arial; SIZE:10; STYLE:; ALIGN:1; FIELD:2;\r\n"
    "STKL9=GAP:5; W:40; COL:2; LINE:1; FONT:Arial; SIZE:10; STYLE:; ALIGN:1; FIELD:3;\r\n"
    "STKL3=GAP:0; W:30; COL:1; LINE:2; FONT:Arial; SIZE:10; STYLE:; ALIGN:1; FIELD:4;\r\n";

} // namespace

TEST_F(PagePrimitives, TableHeadsAndBodyWithPageBreak)
{
    WriteFile("Daten/PrintDef.txt", TableDef);
    WriteFile("Daten/PrintKopf.txt", "[KOPFZEILE]\r\n1=SCHRIFT:Arial; SIZE:8; STYLE:; T1:; T2:SZ; T3:; POSY:5;\r\n");
    WriteFile("SPRACHEN/Deutsch.txt", "[Konfig]\r\nSTKL1=Nr\r\nSTKL2=Name\r\n");
    ReloadLanguageFile();

    for (int rows : {40, 41}) {
        SCOPED_TRACE(rows);
        ASSERT_TRUE(BeginReport(cur_, "STKL", ""));
        PrintTableHeads(cur_, 1, "STKL", "STKL", "Teile", true);
        // Title, advance (12 pt = 423) and gap; rule; heads one gap lower.
        EXPECT_EQ(FindText(Page(0), "Teile")->Box.topLeft(), QPoint(2000, 5000));
        EXPECT_EQ(FindText(Page(0), "Nr")->Box.topLeft(), QPoint(1005, 5723));
        EXPECT_EQ(FindText(Page(0), "Name")->Box.topLeft(), QPoint(4505, 5723));
        EXPECT_EQ(cur_.CursorY, 6175);

        TTableBody body;
        body.Section = "STKL";
        body.Prefix = "STKL";
        body.LineCount = 2;
        body.Rows = rows;
        body.Field = [](int row, int field) -> std::optional<std::string> {
            switch (field) {
            case 1: return "A" + std::to_string(row);
            case 2: return "B" + std::to_string(row);
            case 3: return "C" + std::to_string(row);
            case 4: return row == 0 ? std::optional<std::string>("X") : std::nullopt;
            default: return std::nullopt;
            }
        };
        body.PageBreak = [this] { TableBodyPageBreak(cur_, 1, "STKL", "STKL", "Teile", ""); };
        PrintTableBody(cur_, body);
        EndReport(cur_);

        const TPreviewPage& p = Page(0);
        // Out-of-order keys print in column order; of two keys for one column
        // the lower number wins; a second line with a value takes a line.
        EXPECT_EQ(FindText(p, "A0")->Box.topLeft(), QPoint(1005, 6275));
        EXPECT_EQ(FindText(p, "B0")->Box.topLeft(), QPoint(4505, 6275));
        EXPECT_FALSE(FindText(p, "C0"));
        EXPECT_EQ(FindText(p, "X")->Box.topLeft(), QPoint(1005, 6727));
        // Rows without a value on their second line take one line only.
        EXPECT_EQ(FindText(p, "A1")->Box.top(), 7279);
        EXPECT_EQ(FindText(p, "A2")->Box.top(), 7279 + 552);

        // The break comes after the row that ends within the tallest row's
        // height of the bottom, never after the last row.
        if (rows == 40) {
            EXPECT_EQ(preview_->TotalPages(), 1);
        } else {
            ASSERT_EQ(preview_->TotalPages(), 2);
            EXPECT_TRUE(FindText(p, "A39"));
            const TPreviewPage& p2 = Page(1);
            EXPECT_TRUE(FindText(p2, "-2-"));
            EXPECT_TRUE(FindText(p2, "Teile"));
            EXPECT_TRUE(FindText(p2, "Nr"));
            EXPECT_EQ(FindText(p2, "A40")->Box.top(), 6275);
        }
    }
}

TEST_F(PagePrimitives, TableNearTheBottomStartsAPageWithoutHeader)
{
    WriteFile("Daten/PrintDef.txt", TableDef);
    WriteFile("Daten/PrintKopf.txt", "[KOPFZEILE]\r\n1=SCHRIFT:Arial; SIZE:8; STYLE:; T1:; T2:SZ; T3:; POSY:5;\r\n");
    ASSERT_TRUE(BeginReport(cur_, "STKL", ""));
    cur_.CursorY = 26700; // + 10 mm + 30 mm reaches the bottom
    PrintTableHeads(cur_, 1, "STKL", "STKL", "Teile", false);
    ASSERT_EQ(preview_->TotalPages(), 2);
    EXPECT_EQ(FindText(Page(1), "Teile")->Box.top(), 5000);
    EXPECT_FALSE(FindText(Page(1), "-2-"));
    EXPECT_EQ(cur_.PageNo, 2);

    // With room left the table follows 10 mm lower on the same page.
    ASSERT_TRUE(BeginReport(cur_, "STKL", ""));
    cur_.CursorY = 10000;
    PrintTableHeads(cur_, 1, "STKL", "STKL", "Teile", false);
    EXPECT_EQ(preview_->TotalPages(), 1);
    EXPECT_EQ(FindText(Page(0), "Teile")->Box.top(), 11000);
}

TEST_F(PagePrimitives, HugeColumnAndLineNumbersStayBounded)
{
    // Column numbers need not be dense: a key for column 100000 prints as
    // the next column. A line number beyond any row's lines is not printed
    // and does not push the table off the page.
    WriteFile("Daten/PrintDef.txt",
              "[STKL]\r\n"
              "DEF=TOP:50; GAP:1; LEFT:10;\r\n"
              "STKLH1=GAP:0; W:30; COL:1; LINE:1; FONT:Arial; SIZE:10; STYLE:; ALIGN:1;\r\n"
              "STKLH2=GAP:0; W:30; COL:100000; LINE:1; FONT:Arial; SIZE:10; STYLE:; ALIGN:1;\r\n"
              "STKLH3=GAP:0; W:30; COL:1; LINE:100000; FONT:Arial; SIZE:10; STYLE:; ALIGN:1;\r\n"
              "STKL1=GAP:0; W:30; COL:1; LINE:1; FONT:Arial; SIZE:10; STYLE:; ALIGN:1; FIELD:1;\r\n"
              "STKL2=GAP:0; W:30; COL:100000; LINE:1; FONT:Arial; SIZE:10; STYLE:; ALIGN:1; FIELD:2;\r\n"
              "STKL3=GAP:0; W:30; COL:1; LINE:100000; FONT:Arial; SIZE:10; STYLE:; ALIGN:1; FIELD:3;\r\n");
    WriteFile("SPRACHEN/Deutsch.txt", "[Konfig]\r\nSTKL1=Nr\r\nSTKL2=Name\r\nSTKL3=Weit\r\n");
    ReloadLanguageFile();
    ASSERT_TRUE(BeginReport(cur_, "STKL", ""));
    PrintTableHeads(cur_, 100000, "STKL", "STKL", "", true);
    TTableBody body;
    body.Section = "STKL";
    body.Prefix = "STKL";
    body.LineCount = 100000;
    body.Rows = 2;
    body.Field = [](int row, int field) -> std::optional<std::string> {
        return std::string(1, static_cast<char>('A' + field - 1)) + std::to_string(row);
    };
    PrintTableBody(cur_, body);
    EndReport(cur_);

    ASSERT_EQ(preview_->TotalPages(), 1);
    const TPreviewPage& p = Page(0);
    EXPECT_EQ(FindText(p, "Name")->Box.left(), FindText(p, "Nr")->Box.left() + 3000);
    EXPECT_EQ(FindText(p, "B1")->Box.left(), FindText(p, "A1")->Box.left() + 3000);
    EXPECT_FALSE(FindText(p, "Weit"));
    EXPECT_FALSE(FindText(p, "C0"));
    EXPECT_LT(cur_.CursorY, cur_.PageHeight);
    for (const TPageOp* op : Texts(p))
        EXPECT_LT(op->Box.bottom(), cur_.PageHeight) << op->Text.toStdString();
}
