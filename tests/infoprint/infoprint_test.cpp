// The information window's printout in the print preview, and the sizing
// frame of the skinned base window.
#include "app/HilfeForm.h"
#include "tests/support/InfoWindowProbe.h"
#include "common/Version.h"
#include "controls/VarnokForm.h"
#include "controls/ZEQPages.h"
#include "print/PPreview.h"
#include "print/PrintPreview.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace velto;
using InfoProbe = TInfoWindowProbe;

namespace {

// The text operations of every page, page by page.
std::vector<std::vector<const TPageOp*>> TextOps(const TPrintPreview& pp)
{
    // Every page gets an entry, even one without text, so indexes match page numbers; all other
    // operation kinds are dropped.
    std::vector<std::vector<const TPageOp*>> pages;
    for (int i = 0; i < pp.TotalPages(); ++i) {
        pages.emplace_back();
        for (const TPageOp& op : pp.Page(i).Ops)
            if (op.Kind == TPageOp::opText)
                pages.back().push_back(&op);
    }
    // The pointers point into pp's pages and stay valid only while pp lives unchanged.
    return pages;
}

// Dark pixels in the rows [y0, y1) of the image.
int DarkPixels(const QImage& img, int y0, int y1)
{
    // Rows are clamped to the image, so a bound past its height, such as 10000, just runs to the
    // bottom.
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(img.height(), y1); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                ++n;
    return n;
}

// QPointer turns null when its window is deleted elsewhere, so TearDown deletes only what still
// exists, since deleting null does nothing.
struct InfoPrint : ::testing::Test {
    QPointer<TFormHilfe> info;
    QPointer<TPPForm> preview;

    void SetUp() override { info = new TFormHilfe(nullptr, VersionBlock{}); }
    void TearDown() override
    {
        delete preview.data();
        delete info.data();
    }
    TPrintPreview& Print()
    {
        // Besides the form, Print checks that its preview became the active one and is not
        // printing, so the button opened a preview rather than printing.
        preview = info->Button1Click();
        EXPECT_TRUE(preview);
        EXPECT_EQ(ActivePreview.data(), preview->Preview());
        EXPECT_FALSE(preview->Preview()->Printing());
        return *preview->Preview();
    }
};

} // namespace

TEST_F(InfoPrint, ButtonPrintsAddressTwoEmptyLinesAndMemoOnOnePage)
{
    InfoProbe::Adresse(info)->setPlainText(QStringLiteral("Velto Werkstatt\nStraße 1"));
    InfoProbe::Memo1(info)->setPlainText(QStringLiteral("Programm: velto_plan\nZweite Zeile"));
    ASSERT_TRUE(InfoProbe::ZEQRPanelClickBm1(info)->isEnabled());
    InfoProbe::ZEQRPanelClickBm1(info)->Click();
    // The click returns nothing, so the preview is found as a child of the info window.
    preview = info->findChild<TPPForm*>();
    ASSERT_TRUE(preview);
    const TPrintPreview& pp = *preview->Preview();
    ASSERT_EQ(pp.TotalPages(), 1);

    const auto pages = TextOps(pp);
    // Two address lines and two memo lines; the empty lines between them produce no text
    // operations.
    ASSERT_EQ(pages[0].size(), 4u);
    const QStringList want = {QStringLiteral("Velto Werkstatt"), QStringLiteral("Straße 1"),
                              QStringLiteral("Programm: velto_plan"), QStringLiteral("Zweite Zeile")};
    // 5 mm inside the paper's edges, where printers still print.
    const QRect area = pp.DrawingArea();
    // With 500 units for 5 mm, one unit is 0.01 mm. QRect's inclusive corner 20499, 29199 ends 500
    // units short of 21000 and 29700.
    ASSERT_EQ(area, QRect(QPoint(500, 500), QPoint(20499, 29199)));
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(pages[0][i]->Text, want[static_cast<int>(i)]);
        EXPECT_TRUE(area.contains(pages[0][i]->Box.topLeft())) << i;
        EXPECT_EQ(pages[0][i]->Box.left(), area.left());
    }
    // Lines are one pitch apart; the memo starts after two empty lines.
    const int pitch = pages[0][1]->Box.top() - pages[0][0]->Box.top();
    EXPECT_GT(pitch, 0);
    // From the second address line to the first memo line: one pitch for the line plus two for the
    // empty lines, with 3 units allowed for rounding.
    EXPECT_NEAR(pages[0][2]->Box.top() - pages[0][1]->Box.top(), 3 * pitch, 3);
    // Paper-sized text: 10 to 20 points on paper, not screen pixels.
    EXPECT_GT(pitch, 10 * CanvasUnitsPerInch / 72);
    EXPECT_LT(pitch, 25 * CanvasUnitsPerInch / 72);

    // Rendered: ink at the top of the page, none in its lower half.
    const QImage img = pp.RenderPage(0, 600);
    ASSERT_FALSE(img.isNull());
    // Scales the last line's bottom from canvas units to image rows by image height over paper
    // height; the 2 extra rows absorb rounding.
    const int textBottom = static_cast<int>(std::lround(
        static_cast<double>(pages[0][3]->Box.bottom()) * img.height() / pp.PaperSize().height()));
    EXPECT_GT(DarkPixels(img, 0, textBottom + 2), 50);
    EXPECT_EQ(DarkPixels(img, img.height() / 2, img.height()), 0);
}

TEST_F(InfoPrint, EmptyAddressStillPrintsMemoAfterTwoEmptyLines)
{
    InfoProbe::Adresse(info)->clear();
    InfoProbe::Memo1(info)->setPlainText(QStringLiteral("erste\nzweite"));
    const TPrintPreview& pp = Print();
    const auto pages = TextOps(pp);
    ASSERT_EQ(pp.TotalPages(), 1);
    ASSERT_EQ(pages[0].size(), 2u);
    EXPECT_EQ(pages[0][0]->Text, QStringLiteral("erste"));
    const int pitch = pages[0][1]->Box.top() - pages[0][0]->Box.top();
    // With no address, only the two empty lines come before the memo. The tolerance of 3 plus a
    // quarter pitch gives 23 for a pitch of 80.
    EXPECT_NEAR(pages[0][0]->Box.top() - pp.DrawingArea().top(), 2 * pitch, 3 + pitch / 4);
}

TEST_F(InfoPrint, LongTextRunsOverAsManyPagesAsNeeded)
{
    InfoProbe::Adresse(info)->setPlainText(QStringLiteral("Kopf"));
    QStringList memo;
    for (int i = 0; i < 300; ++i)
        memo << QStringLiteral("Zeile %1").arg(i);
    // A line far wider than the page wraps instead of running off it.
    memo << QString(QStringLiteral("Wort ")).repeated(200).trimmed();
    InfoProbe::Memo1(info)->setPlainText(memo.join(QLatin1Char('\n')));
    const TPrintPreview& pp = Print();
    // 301 short lines plus the wrapped line need at least three pages.
    ASSERT_GE(pp.TotalPages(), 3);
    const auto pages = TextOps(pp);
    const QRect area = pp.DrawingArea();
    QStringList seen;
    for (int p = 0; p < pp.TotalPages(); ++p) {
        ASSERT_FALSE(pages[p].empty()) << "page " << p;
        int lastTop = -1;
        for (const TPageOp* op : pages[p]) {
            // Each text box lies wholly inside the drawing area, and tops rise within a page.
            EXPECT_TRUE(area.contains(op->Box)) << "page " << p << ": " << op->Text.toStdString();
            EXPECT_GT(op->Box.top(), lastTop);
            lastTop = op->Box.top();
            seen << op->Text;
        }
    }
    // The heading, 300 numbered lines, and at least two pieces of the wrapped line make at least
    // 303.
    ASSERT_GE(seen.size(), 303);
    EXPECT_EQ(seen[0], QStringLiteral("Kopf"));
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(seen[i + 1], QStringLiteral("Zeile %1").arg(i));
    // Rejoined with single blanks, the pieces must give the line back, so wrapping breaks only at
    // blanks and loses no word.
    const QString wrapped = seen.mid(301).join(QLatin1Char(' '));
    EXPECT_EQ(wrapped, QString(QStringLiteral("Wort ")).repeated(200).trimmed());
    // Every page renders with ink.
    for (int p = 0; p < pp.TotalPages(); ++p)
        EXPECT_GT(DarkPixels(pp.RenderPage(p, 300), 0, 10000), 20) << p;
}

TEST(RichTextPages, PointSizesBecomePaperSizes)
{
    TPrintPreview pp;
    pp.UsePrinterOptions = false;
    QTextDocument doc;
    doc.setHtml(QStringLiteral("<p><span style=\"font-size:10pt\">klein</span></p>"
                               "<p><span style=\"font-size:20pt\">gross</span></p>"));
    pp.BeginDoc();
    // The two paragraphs fit the printable area; the call returns 1.
    EXPECT_EQ(RenderRichText(pp, doc, pp.PrintableArea()), 1);
    pp.EndDoc();
    const auto pages = TextOps(pp);
    ASSERT_EQ(pages[0].size(), 2u);
    // Each font's pixel size is its point size times CanvasUnitsPerInch / 72, rounded: 10 pt and
    // 20 pt stay in a ratio of two.
    EXPECT_EQ(pages[0][0]->Font.pixelSize(), std::lround(10.0 * CanvasUnitsPerInch / 72));
    EXPECT_EQ(pages[0][1]->Font.pixelSize(), std::lround(20.0 * CanvasUnitsPerInch / 72));
}

// ---- The sizing frame ----

namespace {

void Send(QWidget& w, QEvent::Type type, QPoint local, Qt::MouseButtons buttons)
{
    const QPoint global = w.mapToGlobal(local);
    // The changing button is Left for press and release and NoButton for a move; the last argument
    // holds the buttons still down.
    QMouseEvent e(type, QPointF(local), QPointF(global), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

// Press at From, drag by Delta (global), release.
void Drag(QWidget& w, QPoint from, QPoint delta)
{
    Send(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
    // Move and release positions are mapped back from the global target after earlier events, so
    // they stay right even after the window has moved, as when the left edge is dragged.
    const QPoint global = w.mapToGlobal(from) + delta;
    QMouseEvent move(QEvent::MouseMove, QPointF(w.mapFromGlobal(global)), QPointF(global), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(w.mapFromGlobal(global)), QPointF(global),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &release);
}

} // namespace

TEST(SizingFrame, DragInAZoneResizesOnlyWhenSizeable)
{
    struct Case {
        const char* name;
        QPoint at;     // press position in a 400 x 300 window
        QPoint delta;  // drag
        QRect expect;  // relative to the start geometry: dx, dy, dw, dh
    };
    // Left edge dragged by -40: x drops by 40 and width grows by 40, so the right side stays put.
    // Top-left corner by 25, 15: the window shrinks by the same amounts. Inside: no zone, so
    // nothing changes.
    const Case cases[] = {
        {"right edge", {398, 150}, {50, 7}, {0, 0, 50, 0}},
        {"bottom edge", {200, 299}, {9, 40}, {0, 0, 0, 40}},
        {"bottom-right corner", {399, 299}, {30, 20}, {0, 0, 30, 20}},
        {"left edge", {1, 150}, {-40, 0}, {-40, 0, 40, 0}},
        {"top-left corner", {0, 0}, {25, 15}, {25, 15, -25, -15}},
        {"inside", {200, 150}, {50, 50}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // When not sizeable, every case must leave the geometry as it was.
        for (bool sizeable : {true, false}) {
            TVNForm1 w;
            w.setGeometry(100, 100, 400, 300);
            w.show();
            w.SetSizeable(sizeable);
            const QRect g0 = w.geometry();
            Drag(w, c.at, c.delta);
            const QRect want = sizeable ? QRect(g0.x() + c.expect.x(), g0.y() + c.expect.y(),
                                                g0.width() + c.expect.width(), g0.height() + c.expect.height())
                                        : g0;
            EXPECT_EQ(w.geometry(), want) << c.name << (sizeable ? " (office)" : " (machine)");
            // A move after the release does not go on sizing.
            Send(w, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton);
            EXPECT_EQ(w.geometry(), want) << c.name;
        }
    }
}

TEST(SizingFrame, NoZonesWhenMaximisedAndNeverBelowTheMinimum)
{
    TVNForm1 w;
    w.SetSizeable(true);
    w.setGeometry(100, 100, 400, 300);
    w.show();
    // The corner pixel lies in both the right and the bottom zone.
    EXPECT_EQ(w.SizingEdges(QPoint(399, 299)), Qt::RightEdge | Qt::BottomEdge);
    // At x equal to SizingZone the left zone has ended, so it covers only x below SizingZone.
    EXPECT_EQ(w.SizingEdges(QPoint(TVNForm1::SizingZone, 150)), Qt::Edges());
    // Dragging the right edge far past the left one stops at the minimum.
    w.setMinimumSize(100, 80);
    // Dragging by -1000 would make the width negative; it stops at the minimum width of 100 with
    // the left side kept at 100.
    Drag(w, QPoint(399, 150), QPoint(-1000, 0));
    EXPECT_EQ(w.geometry(), QRect(100, 100, 100, 300));
    w.showMaximized();
    // When maximised, even the corner has no zone.
    EXPECT_EQ(w.SizingEdges(QPoint(0, 0)), Qt::Edges());
}
