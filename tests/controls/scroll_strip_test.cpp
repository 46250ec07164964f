/*
 * Tests the touch scroll strips that TTouchScrollStrips::Attach puts beside and below a
 * QTableView: buttons that move the current cell by row, page or column, gauges whose Progress
 * follows the cell, strips shown only when the grid does not fit, and gauges that move the cell
 * when dragged. StripFixture builds a 400 x 300 window with the grid in a layout. Each test places
 * the cell with Put, clicks a strip button found by object name, lets events settle and reads the
 * cell back. The two names given to Attach become the object names of the vertical and horizontal
 * gauges.
 */
#include "controls/TouchScrollStrip.h"
#include "TestUtil.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace velto;

namespace {

// A grid of Rows x Cols cells in a 400 x 300 window, with strips attached.
struct StripFixture {
    // The grid is a child of this window, and the strip buttons are looked up among the window's
    // descendants.
    std::unique_ptr<QWidget> Window = std::make_unique<QWidget>();
    QStandardItemModel Model;
    QTableView* Grid = nullptr;
    TTouchScrollStrips* Strips = nullptr;

    // Cells are 80 wide and 24 high. The page size the tests use comes from VisibleRows, not from
    // these numbers.
    StripFixture(int Rows, int Cols)
    {
        Model.setRowCount(Rows);
        Model.setColumnCount(Cols);
        auto* layout = new QVBoxLayout(Window.get());
        Grid = new QTableView(Window.get());
        Grid->setModel(&Model);
        Grid->horizontalHeader()->setDefaultSectionSize(80);
        Grid->verticalHeader()->setDefaultSectionSize(24);
        layout->addWidget(Grid);
        Strips = TTouchScrollStrips::Attach(Grid, "Gauge13", "Gauge14");
        Window->resize(400, 300);
        Window->show();
        Settle();
    }

    // Flushes pending events three times in a row, so work queued during one round is also done
    // before any check.
    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            test::Flush();
    }

    // Looks the button up by object name anywhere under the window, and gives nullptr when there
    // is none.
    TZEQRPanelClickBm* Button(const char* Name) const
    {
        return Window->findChild<TZEQRPanelClickBm*>(QLatin1String(Name));
    }

    void Click(const char* Name) const
    {
        TZEQRPanelClickBm* b = Button(Name);
        // Clicks the button's centre and then settles, so the cursor move and the gauge update are
        // done before the test reads them.
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
        Settle();
    }

    void Put(int Row, int Col) const { Grid->setCurrentIndex(Model.index(Row, Col)); }
    int Row() const { return Grid->currentIndex().row(); }
    int Col() const { return Grid->currentIndex().column(); }
};

} // namespace

TEST(TouchScrollStrips, ButtonsMoveTheCursorWithinTheGrid)
{
    StripFixture f(50, 12);
    // Columns 4 and 11 are hidden, so column steps skip 4, and the last column shown is 10.
    f.Grid->setColumnHidden(4, true);
    f.Grid->setColumnHidden(11, true);
    // The cases derive their page moves from VisibleRows. The asserts only require a page of 3 to
    // 19 rows.
    const int page = f.Strips->VisibleRows();
    ASSERT_GT(page, 2);
    ASSERT_LT(page, 20);

    struct Case {
        const char* Button;
        int Row, Col;
        int WantRow, WantCol;
    };
    // From row 30, PageUp goes to 30 - page. From page - 1, a full page would pass row 0, so it
    // stops at 0. PageDown from 49 - page + 1 would pass 49, so it stops there.
    const Case cases[] = {
        {"PageUp", 30, 2, 30 - page, 2},
        {"PageUp", page - 1, 2, 0, 2}, // near the top: the first row
        {"RowUp", 5, 2, 4, 2},
        {"RowUp", 0, 2, 0, 2},
        {"RowDown", 5, 2, 6, 2},
        {"RowDown", 49, 2, 49, 2},
        {"PageDown", 10, 2, 10 + page, 2},
        {"PageDown", 49 - page + 1, 2, 49, 2}, // near the end: the last row
        {"FirstColumn", 7, 9, 7, 0},
        {"ColumnLeft", 7, 0, 7, 0},
        {"ColumnLeft", 7, 5, 7, 3},  // over the hidden column
        {"ColumnRight", 7, 3, 7, 5}, // over the hidden column
        {"ColumnRight", 7, 10, 7, 10},
        {"LastColumn", 7, 1, 7, 10}, // the last column shown, not the hidden one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Button) + " from " + std::to_string(c.Row) + "," + std::to_string(c.Col));
        f.Put(c.Row, c.Col);
        f.Click(c.Button);
        EXPECT_EQ(f.Row(), c.WantRow);
        EXPECT_EQ(f.Col(), c.WantCol);
        // The gauges follow the cursor.
        EXPECT_EQ(f.Strips->VerticalGauge()->Progress(), c.WantRow);
        EXPECT_EQ(f.Strips->HorizontalGauge()->Progress(), c.WantCol);
        // The cursor's cell is in view after the move.
        EXPECT_TRUE(f.Grid->viewport()->rect().intersects(f.Grid->visualRect(f.Grid->currentIndex())));
    }
}

TEST(TouchScrollStrips, StripsStandInForScrollBarsOnlyWhenTheGridDoesNotFit)
{
    // 3 rows of 2 columns fit easily. The grid's own scroll bars are always off, and neither strip
    // shows.
    StripFixture f(3, 2);
    EXPECT_EQ(f.Grid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(f.Grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_FALSE(f.Strips->VerticalStrip()->isVisible());
    EXPECT_FALSE(f.Strips->HorizontalStrip()->isVisible());

    // More rows: only the vertical strip; its gauge reaches the last row.
    f.Model.setRowCount(40);
    f.Settle();
    EXPECT_TRUE(f.Strips->VerticalStrip()->isVisible());
    EXPECT_FALSE(f.Strips->HorizontalStrip()->isVisible());
    // Maxvalue is the last row index, 40 - 1.
    EXPECT_EQ(f.Strips->VerticalGauge()->Maxvalue(), 39);
    EXPECT_EQ(f.Strips->VerticalGauge()->objectName(), "Gauge13");
    EXPECT_EQ(f.Strips->HorizontalGauge()->objectName(), "Gauge14");

    // Wider columns: the horizontal strip too.
    f.Grid->setColumnWidth(1, 600);
    f.Settle();
    EXPECT_TRUE(f.Strips->HorizontalStrip()->isVisible());
    // With two columns, the horizontal Maxvalue is 2 - 1.
    EXPECT_EQ(f.Strips->HorizontalGauge()->Maxvalue(), 1);

    // Everything fits again: both go.
    f.Model.setRowCount(2);
    f.Grid->setColumnWidth(1, 60);
    f.Settle();
    EXPECT_FALSE(f.Strips->VerticalStrip()->isVisible());
    EXPECT_FALSE(f.Strips->HorizontalStrip()->isVisible());

    // Nothing is clipped: the strips sit beside and below the grid.
    f.Model.setRowCount(40);
    f.Grid->setColumnWidth(1, 600);
    f.Settle();
    const QRect grid = f.Grid->geometry(), v = f.Strips->VerticalStrip()->geometry(),
                h = f.Strips->HorizontalStrip()->geometry();
    // The vertical strip starts at or right of the grid's right edge and the horizontal strip at
    // or below its bottom, both inside the frame.
    EXPECT_GE(v.left(), grid.right());
    EXPECT_GE(h.top(), grid.bottom());
    EXPECT_TRUE(f.Strips->Frame()->rect().contains(v));
    EXPECT_TRUE(f.Strips->Frame()->rect().contains(h));
}

TEST(TouchScrollStrips, ButtonsCarryArrowsAndTheirStripsTag)
{
    StripFixture f(50, 12);
    // Vertical buttons carry Tag 1 and horizontal ones Tag 2, and all show picture 0. None of the
    // vertical buttons holds the focus once the window is open.
    for (const char* name : {"PageUp", "RowUp", "RowDown", "PageDown"}) {
        EXPECT_EQ(f.Button(name)->property("Tag").toInt(), 1) << name;
        EXPECT_EQ(f.Button(name)->BmpIndex(), 0) << name;
        EXPECT_FALSE(f.Button(name)->hasFocus());
    }
    for (const char* name : {"FirstColumn", "ColumnLeft", "ColumnRight", "LastColumn"}) {
        EXPECT_EQ(f.Button(name)->property("Tag").toInt(), 2) << name;
        EXPECT_EQ(f.Button(name)->BmpIndex(), 0) << name;
    }
    // Each arrow is a white shape on the key colour, and no two are alike.
    const TScrollArrow all[] = {TScrollArrow::Up,       TScrollArrow::Down,      TScrollArrow::PageUp,
                                TScrollArrow::PageDown, TScrollArrow::Left,      TScrollArrow::Right,
                                TScrollArrow::PageLeft, TScrollArrow::PageRight, TScrollArrow::First,
                                TScrollArrow::Last};
    std::vector<QImage> pictures;
    for (TScrollArrow a : all) {
        const QImage img = ScrollArrowPicture(a, 32);
        int white = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb c = img.pixel(x, y) & 0xFFFFFF;
                // With alpha masked off, every pixel is either white or ScrollArrowKeyColour, and
                // more than 32 * 32 / 10 = 102 pixels are white.
                EXPECT_TRUE(c == 0xFFFFFF || c == (ScrollArrowKeyColour & 0xFFFFFF));
                white += c == 0xFFFFFF;
            }
        EXPECT_GT(white, 32 * 32 / 10);
        // Each picture is compared with all earlier ones, so the ten arrows are pairwise
        // different.
        for (const QImage& other : pictures)
            EXPECT_NE(img, other);
        pictures.push_back(img);
    }
}

TEST(TouchScrollStrips, GaugesShowTheFirstRowAndColumnAsZero)
{
    StripFixture f(50, 12);
    // Column 1 becomes the first: FirstColumn goes there, ColumnLeft cannot pass it, and the gauge
    // shows it as 0.
    f.Strips->SetFirstColumn(1);
    f.Put(20, 6);
    f.Click("FirstColumn");
    EXPECT_EQ(f.Col(), 1);
    EXPECT_EQ(f.Strips->HorizontalGauge()->Progress(), 0);
    f.Click("ColumnLeft");
    EXPECT_EQ(f.Col(), 1);
    f.Click("ColumnRight");
    EXPECT_EQ(f.Strips->HorizontalGauge()->Progress(), 2);

    // Row 1 works the same way: PageUp from row 3 stops at row 1 with gauge 0, and RowUp stays
    // there.
    f.Strips->SetFirstRow(1);
    f.Put(3, 2);
    f.Click("PageUp");
    EXPECT_EQ(f.Row(), 1);
    EXPECT_EQ(f.Strips->VerticalGauge()->Progress(), 0);
    f.Click("RowUp");
    EXPECT_EQ(f.Row(), 1);
}

TEST(TouchScrollStrips, DraggingAGaugeMovesTheCursor)
{
    StripFixture f(50, 12);
    f.Put(0, 3);
    TZEQProgressBar* g = f.Strips->VerticalGauge();
    ASSERT_GT(g->height(), 20);
    // The gauge maps the pointer's height to a row. Halfway down gives about 49 / 2, and a release
    // at the bottom lands on row 48 or 49.
    QTest::mousePress(g, Qt::LeftButton, Qt::NoModifier, QPoint(5, 0));
    test::Move(g, QPoint(5, g->height() / 2));
    EXPECT_NEAR(f.Row(), 49 / 2, 1);
    // Dragging the vertical gauge moves only the row, so the column stays 3.
    EXPECT_EQ(f.Col(), 3);
    QTest::mouseRelease(g, Qt::LeftButton, Qt::NoModifier, QPoint(5, g->height() - 1));
    EXPECT_GE(f.Row(), 48);
    // After the release moves no longer drag.
    const int row = f.Row();
    test::Move(g, QPoint(5, 1));
    EXPECT_EQ(f.Row(), row);

    TZEQProgressBar* h = f.Strips->HorizontalGauge();
    // Pressing at the left end and releasing at the right end selects the last column, 11, and
    // leaves the row alone.
    QTest::mousePress(h, Qt::LeftButton, Qt::NoModifier, QPoint(0, 5));
    QTest::mouseRelease(h, Qt::LeftButton, Qt::NoModifier, QPoint(h->width() - 1, 5));
    EXPECT_EQ(f.Col(), 11);
    EXPECT_EQ(f.Row(), row);
}

TEST(TouchScrollStrips, AttachKeepsTheGridsPlaceWithoutALayout)
{
    QWidget window;
    window.resize(500, 400);
    QStandardItemModel model(30, 3);
    auto* grid = new QTableView(&window);
    grid->setModel(&model);
    // With no layout, the grid has fixed geometry, and after Attach the strips' frame takes
    // exactly that rectangle.
    grid->setGeometry(10, 30, 300, 200);
    auto* strips = TTouchScrollStrips::Attach(grid, "Gauge23", "Gauge24");
    window.show();
    StripFixture::Settle();
    EXPECT_EQ(strips->Frame()->geometry(), QRect(10, 30, 300, 200));
    EXPECT_TRUE(strips->VerticalStrip()->isVisible());
    EXPECT_EQ(window.findChild<TZEQProgressBar*>("Gauge23"), strips->VerticalGauge());
    // The strips go with the grid.
    delete grid;
    EXPECT_EQ(window.findChild<TZEQProgressBar*>("Gauge23"), nullptr);
}

TEST(TouchScrollStrips, ColumnsAreSteppedInTheOrderShown)
{
    StripFixture f(50, 12);
    // Column 0 is shown third: positions 0, 1, 2 hold columns 1, 2, 0.
    f.Grid->horizontalHeader()->moveSection(0, 2);
    f.Put(5, 2);
    // Column 2 sits at position 1. One step right reaches position 2, which holds column 0, and
    // the gauge reports the position, 2.
    f.Click("ColumnRight");
    EXPECT_EQ(f.Col(), 0);
    EXPECT_EQ(f.Strips->HorizontalGauge()->Progress(), 2);
    // FirstColumn goes to position 0, which holds column 1.
    f.Click("FirstColumn");
    EXPECT_EQ(f.Col(), 1);
    EXPECT_EQ(f.Strips->HorizontalGauge()->Progress(), 0);
}
