// Typing a parts list into the grid by keys alone, as an operator does:
// the drop-down cells of material and designation take every key, Enter and
// Tab move on, and typing into a filled cell replaces its text.
#include "OrderWinFixture.h"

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
    ASSERT_EQ(Probe::STKLGrid(w)->currentColumn(), w->GridColumn(StklPlakb));
    Keys("Kiefer 22");
    Press(Qt::Key_Return);
    EXPECT_TRUE(Probe::Material(w)->isHidden());
    ASSERT_EQ(Probe::STKLGrid(w)->currentColumn(), w->GridColumn(StklTeilbez));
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
        ASSERT_LT(Probe::STKLGrid(w)->columnWidth(w->GridColumn(c.column)), cells.horizontalAdvance(QString::fromLatin1(c.text)));
        Go(w, 0, c.column);
        Keys(c.text);
        Press(Qt::Key_Return);
        EXPECT_GT(Probe::STKLGrid(w)->columnWidth(w->GridColumn(c.column)), cells.horizontalAdvance(QString::fromLatin1(c.text)))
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
    // Tab takes the text and moves on like Enter.
    Press(Qt::Key_Tab);
    EXPECT_TRUE(Probe::Material(w)->isHidden());
    EXPECT_EQ(Probe::STKLGrid(w)->currentColumn(), w->GridColumn(StklTeilbez));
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
