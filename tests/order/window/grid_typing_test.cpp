// Typing a parts list into the grid by keys alone, as an operator does:
// the drop-down cells of material and designation take every key, Enter
// takes the list's text and moves on, Tab moves on without it, and typing
// into a filled cell replaces its text.
#include "tests/support/OrderWinFixture.h"

#include "order/StklEditor.h"

#include <QComboBox>
#include <QLineEdit>

using namespace velto;
using namespace velto::orderwin;

namespace {

class GridTypingTest : public OrderWinTest {
protected:
    // Keys go to whatever has the focus, as they would from a keyboard.
    static void Keys(const char* text)
    {
        for (const QChar c : QString::fromUtf8(text))
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    static void Press(int key) { QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key)); }
};

} // namespace

TEST_F(GridTypingTest, ANewOrdersRowIsTypedCellByCell)
{
    TFormAuftr* w = NewOrder();
    w->show();
    QApplication::setActiveWindow(w);
    Probe::STKLGrid(w)->setFocus();
    Go(w, 0, StklElnr);
    Keys("7");
    Press(Qt::Key_Return);
    Keys("P1");
    Press(Qt::Key_Return);
    ASSERT_EQ(Probe::STKLGrid(w)->currentColumn(), w->StklPage()->GridColumn(StklPlakb));
    Keys("Kiefer 22");
    Press(Qt::Key_Return);
    EXPECT_TRUE(Probe::Material(w)->isHidden());
    ASSERT_EQ(Probe::STKLGrid(w)->currentColumn(), w->StklPage()->GridColumn(StklTeilbez));
    Keys("Seite");
    Press(Qt::Key_Return);
    EXPECT_TRUE(Probe::Bezeichnung(w)->isHidden());
    Keys("2");
    Press(Qt::Key_Return);
    Keys("500");
    Press(Qt::Key_Return);
    Keys("300,5");
    Press(Qt::Key_Return);

    ASSERT_EQ(w->RowCount(), 1);
    const TSTKL& r = *w->Doc().Ord.Elemente[0];
    EXPECT_EQ(r.ElNr, 7);
    EXPECT_EQ(r.AufPos.str(), "P1");
    EXPECT_EQ(r.Plakb.str(), "Kiefer 22");
    EXPECT_EQ(r.Teilbez.str(), "Seite");
    EXPECT_EQ(r.stuck, 2);
    EXPECT_EQ(r.Zuslange, Currency::fromInt(500));
    EXPECT_EQ(r.Zusbreite, Currency::fromRaw(3005000));
    EXPECT_EQ(CellAt(w, 0, StklPlakb), "Kiefer 22");
    EXPECT_EQ(CellAt(w, 0, StklTeilbez), "Seite");
    ASSERT_EQ(w->Doc().Ord.Materialien.size(), 1u);
    EXPECT_EQ(w->Doc().Ord.Materialien[0]->Material.str(), "Kiefer 22");
}

TEST_F(GridTypingTest, TypedTextsWidenTheirColumnsAsReadOnesDo)
{
    TFormAuftr* w = NewOrder();
    w->show();
    QApplication::setActiveWindow(w);
    Probe::STKLGrid(w)->setFocus();
    const QFontMetrics cells(Probe::STKLGrid(w)->font());
    struct Case {
        int column;
        const char* text;
    };
    for (const Case& c : {Case{StklPlakb, "Spanplatte 19 Eiche hell"}, Case{StklTeilbez, "Schubkasten Front innen"}}) {
        ASSERT_LT(Probe::STKLGrid(w)->columnWidth(w->StklPage()->GridColumn(c.column)), cells.horizontalAdvance(QString::fromLatin1(c.text)));
        Go(w, 0, c.column);
        Keys(c.text);
        Press(Qt::Key_Return);
        EXPECT_GT(Probe::STKLGrid(w)->columnWidth(w->StklPage()->GridColumn(c.column)), cells.horizontalAdvance(QString::fromLatin1(c.text)))
            << c.text;
    }
}

TEST_F(GridTypingTest, TypingIntoAFilledDropDownCellReplacesItsText)
{
    TFormAuftr* w = OpenRun1();
    w->show();
    QApplication::setActiveWindow(w);
    for (const int n : {StklTeilbez, StklPlakb}) {
        QComboBox* box = n == StklPlakb ? Probe::Material(w) : Probe::Bezeichnung(w);
        for (const char* text : {"Rueckwand", "Boden"}) {
            Probe::STKLGrid(w)->setFocus();
            Go(w, 2, n);
            // The keys are sent to the grid: the open list takes them.
            QTest::keyClicks(Probe::STKLGrid(w), QString::fromLatin1(text));
            ASSERT_FALSE(box->isHidden()) << n;
            EXPECT_EQ(box->currentText().toStdString(), text) << n;
            QTest::keyClick(Probe::STKLGrid(w), Qt::Key_Return);
            EXPECT_TRUE(box->isHidden()) << n;
            EXPECT_EQ(CellAt(w, 2, n), text) << n;
        }
    }
    EXPECT_EQ(w->Doc().Ord.Elemente[2]->Teilbez.str(), "Boden");
    EXPECT_EQ(w->Doc().Ord.Elemente[2]->Plakb.str(), "Boden");
    // The designation list holds what was entered, no fragments of it.
    answers_ = {IDNO};
    w->close();
    const std::string list = ReadAll(BezeichnungDatei);
    EXPECT_EQ(list, "Boden\r\nRueckwand\r\n");
}

TEST_F(GridTypingTest, LeavingADropDownCellHidesItsList)
{
    TFormAuftr* w = OpenRun1();
    w->show();
    QApplication::setActiveWindow(w);
    Probe::STKLGrid(w)->setFocus();
    Go(w, 0, StklPlakb);
    Keys("B");
    ASSERT_FALSE(Probe::Material(w)->isHidden());
    // Escape leaves the cell as it was.
    Press(Qt::Key_Escape);
    EXPECT_TRUE(Probe::Material(w)->isHidden());
    EXPECT_EQ(w->Doc().Ord.Elemente[0]->Plakb.str(), "Eiche 19");
    // The list is at least as wide as its longest entry.
    Go(w, 0, StklPlakb);
    Keys("B");
    EXPECT_GE(Probe::Material(w)->width(), Probe::Material(w)->sizeHint().width());
}

// Only Enter or a double-click takes a list's text into the row. Tab (or
// Shift+Tab) leaves the list: it hides, the cursor moves on as after Enter,
// and the cell keeps its text. Enter on one row does not make a later Tab
// on another row take the text.
TEST_F(GridTypingTest, OnlyEnterOrADoubleClickTakesAListsText)
{
    TFormAuftr* w = OpenRun1();
    w->show();
    QApplication::setActiveWindow(w);
    enum How { Enter, DoubleClick, Tab, Backtab };
    struct Case {
        int column;
        How how;
        bool taken;
    };
    const Case cases[] = {
        {StklPlakb, Enter, true},          {StklPlakb, Tab, false},          {StklPlakb, DoubleClick, true},
        {StklPlakb, Backtab, false},       {StklTeilbez, Enter, true},       {StklTeilbez, Tab, false},
        {StklTeilbez, DoubleClick, true},  {StklTeilbez, Backtab, false},
    };
    const char* names[] = {"Enter", "double-click", "Tab", "Shift+Tab"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column == StklPlakb ? "material " : "designation ") + names[c.how]);
        QComboBox* box = c.column == StklPlakb ? Probe::Material(w) : Probe::Bezeichnung(w);
        TSTKL& row = *w->Doc().Ord.Elemente[0];
        const std::string before = CellAt(w, 0, c.column);
        const std::string rowBefore = c.column == StklPlakb ? row.Plakb.str() : row.Teilbez.str();
        const std::size_t records = w->Doc().Ord.Materialien.size();
        Probe::STKLGrid(w)->setFocus();
        Go(w, 0, c.column);
        const std::string text = std::string("Kiefer ") + names[c.how];
        Keys(text.c_str());
        ASSERT_FALSE(box->isHidden());
        switch (c.how) {
        case Enter:
            Press(Qt::Key_Return);
            break;
        case DoubleClick:
            QTest::mouseDClick(box->lineEdit(), Qt::LeftButton);
            break;
        case Tab:
            Press(Qt::Key_Tab);
            break;
        case Backtab:
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            break;
        }
        EXPECT_TRUE(box->isHidden());
        EXPECT_EQ(QApplication::focusWidget(), Probe::STKLGrid(w));
        EXPECT_EQ(Probe::STKLGrid(w)->currentColumn(), w->StklPage()->GridColumn(c.column + 1));
        EXPECT_EQ(CellAt(w, 0, c.column), c.taken ? text : before);
        EXPECT_EQ(c.column == StklPlakb ? row.Plakb.str() : row.Teilbez.str(), c.taken ? text : rowBefore);
        if (c.column == StklPlakb) {
            const auto& ms = w->Doc().Ord.Materialien;
            EXPECT_EQ(std::any_of(ms.begin(), ms.end(), [&](const auto& m) { return m->Material.str() == text; }),
                      c.taken);
            if (!c.taken) {
                EXPECT_EQ(ms.size(), records);
            }
        } else {
            // A designation left with Tab is not added to the list either.
            EXPECT_EQ(Probe::Bezeichnung(w)->findText(QString::fromStdString(text)) >= 0, c.taken);
        }
    }
}

TEST_F(GridTypingTest, AKeyTheOpenListIgnoresEndsAtTheGrid)
{
    // Without a window manager the grid can keep the focus while the list
    // is open, so every key, a lone Shift included, reaches the grid first.
    TFormAuftr* w = NewOrder();
    w->show();
    QApplication::setActiveWindow(w);
    Probe::STKLGrid(w)->setFocus();
    Go(w, 0, StklPlakb);
    QTest::keyClick(Probe::STKLGrid(w), 'K');
    ASSERT_FALSE(Probe::Material(w)->isHidden());
    QTest::keyPress(Probe::STKLGrid(w), Qt::Key_Shift);
    QTest::keyRelease(Probe::STKLGrid(w), Qt::Key_Shift);
    QTest::keyClicks(Probe::STKLGrid(w), QStringLiteral("iefer"));
    EXPECT_EQ(Probe::Material(w)->lineEdit()->text(), QStringLiteral("Kiefer"));
}
