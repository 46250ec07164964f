/*
 * Tests the tab page control TZEQSeiteControl with its TZEQSeite pages: tab height and page
 * geometry, page index slots, hidden pages, the order of switch events and refusals, key handling,
 * removal, tab widths, the tinted frame joint and the masks that nested controls use. Fixture
 * builds a window holding one control and n pages, each page logging its activation and change
 * events into one shared log so tests can compare the exact event order. Tab rectangles are read
 * only after Render has painted the control, and the index test shows that indexes behave
 * differently before and after that first paint.
 */
#include "controls/ZEQSeiten.h"
#include "TestUtil.h"

#include <QFontMetrics>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velto;
using velto::test::Px;
using velto::test::Render;

namespace {

// The log collects "p<i>.on", "p<i>.off", "p<i>.change" and "ctl.change" in the order the
// callbacks fire.
struct Fixture {
    QWidget window;
    TZEQSeiteControl* ctl;
    std::vector<TZEQSeite*> pages;
    std::vector<std::string> log;

    explicit Fixture(int n)
    {
        window.resize(400, 300);
        ctl = new TZEQSeiteControl(&window);
        ctl->setGeometry(0, 0, 400, 300);
        ctl->SetTabStop(true);
        for (int i = 0; i < n; ++i) {
            auto* p = new TZEQSeite(ctl);
            p->SetCaption("Page " + std::to_string(i));
            const std::string name = "p" + std::to_string(i);
            // name is captured by value because it changes on each pass of the loop.
            p->OnActivate = [this, name](QObject*, bool on) { log.push_back(name + (on ? ".on" : ".off")); };
            p->OnChange = [this, name](QObject*) { log.push_back(name + ".change"); };
            pages.push_back(p);
        }
        ctl->OnChange = [this](QObject*) { log.push_back("ctl.change"); };
    }
};

} // namespace

TEST(PageControl, TabHeightFollowsTheFont)
{
    TZEQSeiteControl ctl;
    // The tab height is the font's line height plus 16, so a line height of 35 gives 51.
    EXPECT_EQ(ctl.TabHeight(), QFontMetrics(ctl.font()).height() + 16);
    QFont f = ctl.font();
    f.setPixelSize(30);
    ctl.setFont(f);
    EXPECT_EQ(ctl.TabHeight(), QFontMetrics(f).height() + 16);
    auto* p = new TZEQSeite(&ctl);
    // A normal page is inset 5 px at each side and 3 px below the tab row; a full-size page fills
    // the control from 1 px below the tab row.
    EXPECT_EQ(p->geometry(), LtrbRect(5, ctl.TabHeight() + 3, 195, 195));
    p->SetFullSize(true);
    ctl.SetActivePage(p);
    EXPECT_EQ(p->geometry(), LtrbRect(0, ctl.TabHeight() + 1, 200, 200));
}

TEST(PageControl, IndexesBeforeTheFirstPaintLeaveEmptySlots)
{
    Fixture f(3);
    // Indexes set before the first paint leave gaps: the count grows to 6, and the empty slots
    // give nullptr.
    f.pages[0]->SetPageIndex(0);
    f.pages[1]->SetPageIndex(2);
    f.pages[2]->SetPageIndex(5);
    ASSERT_EQ(f.ctl->PageCount(), 6);
    EXPECT_EQ(f.ctl->Pages(0), f.pages[0]);
    EXPECT_EQ(f.ctl->Pages(1), f.pages[1]);
    EXPECT_EQ(f.ctl->Pages(5), f.pages[2]);
    EXPECT_EQ(f.ctl->Pages(2), nullptr);
    EXPECT_EQ(f.pages[2]->PageIndex(), 5);

    f.ctl->SetActivePage(f.pages[1]);
    // TabRect is read after a paint, which lays out the tabs.
    Render(*f.ctl);
    // Tabs side by side from x 2, the empty slots take no room.
    EXPECT_EQ(f.pages[0]->TabRect().left(), 2);
    EXPECT_EQ(f.pages[1]->TabRect().left(), f.pages[0]->TabRect().right() + 1);
    EXPECT_EQ(f.pages[2]->TabRect().left(), f.pages[1]->TabRect().right() + 1);
    // The active tab's top is at 2 and an inactive tab's at 6, so the active tab stands 4 px
    // higher.
    EXPECT_EQ(f.pages[1]->TabRect().top(), 2);
    EXPECT_EQ(f.pages[0]->TabRect().top(), 6);

    // Right skips the empty slots, wraps around; Left goes back.
    f.window.show();
    f.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.window));
    f.ctl->setFocus();
    // From pages[1], Right skips the empty slots to pages[2], then wraps to pages[0].
    QTest::keyClick(f.ctl, Qt::Key_Right);
    EXPECT_EQ(f.ctl->ActivePage(), f.pages[2]);
    QTest::keyClick(f.ctl, Qt::Key_Right);
    EXPECT_EQ(f.ctl->ActivePage(), f.pages[0]);
    QTest::keyClick(f.ctl, Qt::Key_Left);
    EXPECT_EQ(f.ctl->ActivePage(), f.pages[2]);

    // After painting, an index outside the list is kept inside it.
    f.pages[0]->SetPageIndex(99);
    // After painting, index 99 is clamped to the last slot, 5.
    EXPECT_EQ(f.pages[0]->PageIndex(), 5);
}

TEST(PageControl, HiddenPagesHaveNoTabAndAreSkipped)
{
    Fixture f(3);
    f.ctl->SetActivePage(f.pages[0]);
    f.pages[1]->SetPageVisible(false);
    Render(*f.ctl);
    // A hidden page has a null tab rectangle, and the next tab closes the gap; with only two
    // visible pages, FindNextPage gives pages[2] in both directions.
    EXPECT_TRUE(f.pages[1]->TabRect().isNull());
    EXPECT_EQ(f.pages[2]->TabRect().left(), f.pages[0]->TabRect().right() + 1);
    EXPECT_EQ(f.ctl->FindNextPage(f.pages[0], true), f.pages[2]);
    EXPECT_EQ(f.ctl->FindNextPage(f.pages[0], false), f.pages[2]);
    // A press where the hidden tab would be hits the third page's tab.
    const QPoint hit(f.pages[2]->TabRect().left() + 3, 10);
    test::Press(f.ctl, hit);
    EXPECT_EQ(f.ctl->ActivePage(), f.pages[2]);
    // A press below the tab row selects nothing.
    test::Press(f.ctl, {f.pages[0]->TabRect().left() + 3, f.ctl->TabHeight() + 5});
    EXPECT_EQ(f.ctl->ActivePage(), f.pages[2]);
}

TEST(PageControl, SwitchEventsAndRefusals)
{
    Fixture f(2);
    f.ctl->SetActivePage(f.pages[0]);
    Render(*f.ctl);
    f.log.clear();
    f.ctl->SelectPage(f.pages[1]);
    // The order is: old page deactivated, control changed, new page changed, new page activated.
    EXPECT_EQ(f.log, (std::vector<std::string>{"p0.off", "ctl.change", "p1.change", "p1.on"}));
    EXPECT_TRUE(f.pages[1]->isVisibleTo(f.ctl));
    EXPECT_FALSE(f.pages[0]->isVisibleTo(f.ctl));

    // The active page refuses: no switch, the new page is not asked.
    bool asked = false;
    // The active page refuses through OnChanging, which sets allow to false.
    f.pages[1]->OnChanging = [](QObject*, bool& allow) { allow = false; };
    f.pages[0]->OnChanging = [&](QObject*, bool&) { asked = true; };
    f.log.clear();
    f.ctl->SelectPage(f.pages[0]);
    EXPECT_EQ(f.ctl->ActivePage(), f.pages[1]);
    EXPECT_FALSE(asked);
    EXPECT_TRUE(f.log.empty());

    // ActivePage bypasses the checks; the current page again does nothing.
    f.ctl->SetActivePage(f.pages[0]);
    EXPECT_EQ(f.ctl->ActivePage(), f.pages[0]);
    f.log.clear();
    f.ctl->SetActivePage(f.pages[0]);
    EXPECT_TRUE(f.log.empty());
    // None: the page goes, OnActivate(False), no OnChange.
    f.ctl->SetActivePage(nullptr);
    EXPECT_EQ(f.log, (std::vector<std::string>{"p0.off"}));
    EXPECT_FALSE(f.pages[0]->isVisibleTo(f.ctl));
}

TEST(PageControl, KeysReachTheActivePageAndRemovalPicksTheNext)
{
    Fixture f(3);
    f.ctl->SetActivePage(f.pages[1]);
    Render(*f.ctl);
    int pageKeys = 0;
    // OnKeyDown gets the key by reference; setting it to 0 keeps the control from switching pages.
    f.pages[1]->OnKeyDown = [&](QObject*, int& key, Qt::KeyboardModifiers) {
        ++pageKeys;
        if (key == Qt::Key_Right)
            key = 0; // the page takes the key
    };
    QTest::keyClick(f.ctl, Qt::Key_Right);
    EXPECT_EQ(pageKeys, 1);
    EXPECT_EQ(f.ctl->ActivePage(), f.pages[1]);

    // Deleting the active page makes the next page active; once all pages are deleted the count is
    // 0 and there is no active page.
    delete f.pages[1];
    EXPECT_EQ(f.ctl->PageCount(), 2);
    EXPECT_EQ(f.ctl->ActivePage(), f.pages[2]);
    delete f.pages[2];
    delete f.pages[0];
    EXPECT_EQ(f.ctl->ActivePage(), nullptr);
    EXPECT_EQ(f.ctl->PageCount(), 0);
}

TEST(PageControl, TabMinWidthCentresTheCaption)
{
    Fixture f(1);
    f.pages[0]->TabMinWidth = 120;
    f.ctl->SetActivePage(f.pages[0]);
    Render(*f.ctl);
    const QRect tab = f.pages[0]->TabRect();
    // The tab is the caption's advance plus 16, but at least TabMinWidth: an advance of 50 gives
    // 66 and so 120.
    const int cw = QFontMetrics(f.ctl->font()).horizontalAdvance("Page 0") + 16;
    EXPECT_EQ(tab.width(), std::max(cw, 120));
}

TEST(PageControl, FrameJointAndRegion)
{
    // The joint template: border cells the reference grey, centre white.
    const auto& t = TZEQSeiteControl::JointTemplate();
    // The template holds 28×28 cells: the corner cells are ReferenceGrey and the centre cells
    // white.
    ASSERT_EQ(t.size(), 28u * 28u);
    EXPECT_EQ(t[0], ReferenceGrey);
    EXPECT_EQ(t[27 * 28 + 27], ReferenceGrey);
    EXPECT_EQ(t[13 * 28 + 13], 0xFFFF);
    EXPECT_EQ(t[14 * 28 + 14], 0xFFFF);

    Fixture f(2);
    f.ctl->SetColor(ButtonFocusColor);
    f.ctl->SetActivePage(f.pages[1]);
    const QImage img = Render(*f.ctl);
    // Border cells of the joint tint exactly to the colour; transparent
    // cells have alpha 0.
    const QImage& j = f.ctl->JointBitmap(0);
    // A tinted border cell matches the set colour exactly in RGB565, and a transparent cell
    // (bitmap 3) has alpha 0.
    EXPECT_EQ(ColorToRgb565(FromQColor(QColor(j.pixel(0, 0)))), ColorToRgb565(ButtonFocusColor));
    EXPECT_EQ(qAlpha(f.ctl->JointBitmap(3).pixel(0, 0)), 0);
    // Rounded corners of the frame are cut, the face shows the colour.
    EXPECT_EQ(Px(img, 0, 0), test::Marker);
    EXPECT_EQ(Px(img, 399, 299), test::Marker);
    EXPECT_EQ(Px(img, 200, 150), ColorToRgb565(ButtonFocusColor));
    // The bevel's top edge: r3D column 6 tinted.
    EXPECT_EQ(Px(img, 200, 299), Px(TintedCorner(r3D, ButtonFocusColor), 6, 13));
}

TEST(PageControl, NestedControlGivesItsRegionToAFullSizePage)
{
    TZEQSeiteControl outer;
    outer.resize(300, 200);
    auto* page = new TZEQSeite(&outer);
    page->SetFullSize(true);
    outer.SetActivePage(page);
    outer.show();
    auto* inner = new TZEQSeiteControl(page);
    inner->show();
    // An alClient control filling a full-size page hands its region to the page: the page gets the
    // mask and the inner control none, with the corner (0,0) cut out and (4,0) kept.
    SetAlign(inner, alClient);
    test::Flush();
    EXPECT_EQ(inner->geometry(), page->rect());
    EXPECT_FALSE(page->mask().isEmpty());
    EXPECT_TRUE(inner->mask().isEmpty());
    EXPECT_FALSE(page->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(page->mask().contains(QPoint(4, 0)));

    // Without FullSize the nested control keeps its own region.
    page->SetFullSize(false);
    test::Flush();
    EXPECT_TRUE(page->mask().isEmpty());
    EXPECT_FALSE(inner->mask().isEmpty());
}

TEST(PageControl, FocusEventsOfControlAndActivePage)
{
    // The log outlives the window: closing it still reports focus changes.
    std::vector<std::string> log;
    // Declared after log, so it is destroyed first and its closing focus events can still write to
    // log.
    QWidget w;
    w.resize(300, 200);
    auto* other = new QWidget(&w);
    other->setFocusPolicy(Qt::StrongFocus);
    auto* ctl = new TZEQSeiteControl(&w);
    ctl->setGeometry(0, 20, 300, 180);
    ctl->SetTabStop(true);
    auto* a = new TZEQSeite(ctl);
    auto* b = new TZEQSeite(ctl);
    a->SetCaption("A");
    b->SetCaption("B");
    ctl->OnFocusSet = [&](QObject*) { log.push_back("ctl.set"); };
    ctl->OnFocusLost = [&](QObject*) { log.push_back("ctl.lost"); };
    a->OnFocusSet = [&](QObject*) { log.push_back("a.set"); };
    a->OnFocusLost = [&](QObject*) { log.push_back("a.lost"); };
    b->OnFocusSet = [&](QObject*) { log.push_back("b.set"); };
    ctl->SetActivePage(a);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    test::Flush();
    ctl->setFocus();
    other->setFocus();
    // Gaining the focus reports the control, then the active page; losing it reports the control,
    // then the page.
    EXPECT_EQ(log, (std::vector<std::string>{"ctl.set", "a.set", "ctl.lost", "a.lost"}));
    log.clear();
    // A tab press focuses the control, then tells the pages.
    ctl->setFocus();
    log.clear();
    // The control already has the focus, so a press on b's tab reports only a.lost, then b.set.
    test::Press(ctl, {b->TabRect().left() + 2, 10});
    EXPECT_EQ(ctl->ActivePage(), b);
    EXPECT_EQ(log, (std::vector<std::string>{"a.lost", "b.set"}));
}
