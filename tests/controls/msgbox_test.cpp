/*
 * Tests the message box that TZEQBox::MessageBox builds, through a responder hook instead of a
 * real modal loop. Each test installs a responder with ResponderScope and calls MessageBox. The
 * responder receives the built TZEQMBox, looks at its widgets through the probe's static
 * accessors, may press keys or buttons, and returns the value MessageBox then hands back. The
 * tables tie each flags value to an icon, to the button positions and to the button that takes the
 * focus. The last test installs no responder: it reaches the real modal box through timers posted
 * before MessageBox runs.
 */
#include "controls/ZEQBox.h"
#include "TestUtil.h"
#include "tests/support/ControlsProbe.h"

#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace velto;
using Box = TZEQMBoxProbe;

namespace {

// One row per flags value: the icon index the box must pick (-1 for none) and the left x of each
// of the four buttons.
struct Layout {
    int flags;
    int icon;
    int ok, ja, nein, abbrechen; // left, or -1 when hidden
};

// isVisibleTo(parent) answers whether the button would show once its parent shows, so hidden
// buttons read as -1 even if the box window itself is not on screen.
int LeftOf(TZEQRPanelClickBm* b) { return b->isVisibleTo(b->parentWidget()) ? b->x() : -1; }

// Clears the hook again on scope exit, so a later MessageBox never calls a lambda whose
// by-reference captures (the loop row, local images) are gone.
class ResponderScope {
public:
    explicit ResponderScope(TZEQBox::Responder r) { TZEQBox::SetResponder(std::move(r)); }
    ~ResponderScope() { TZEQBox::SetResponder(nullptr); }
};

} // namespace

TEST(MessageBox, IconsAndButtonPlacesByFlags)
{
    // Read row {36, 1, -1, 115, 222, -1} as icon 1, no OK, Ja at x 115 and Nein at x 222; one
    // button sits at 168, two at 115/222, three at 68/168/268 and four at 4/104/204/304.
    const Layout table[] = {
        {0, 3, 168, -1, -1, -1},   {16, 0, 168, -1, -1, -1},  {48, 2, 168, -1, -1, -1},
        {64, 3, 168, -1, -1, -1},  {1, -1, 115, -1, -1, 222}, {36, 1, -1, 115, 222, -1},
        {52, 2, -1, 115, 222, -1}, {35, 1, -1, 68, 168, 268}, {67, 3, -1, 68, 168, 268},
        {7, -1, 4, 104, 204, 304}, {4, -1, -1, 115, 222, -1}, {2, -1, 4, -1, -1, -1},
        {5, -1, -1, 104, 204, 304}, {80, 2, 168, -1, -1, -1},
    };
    QWidget owner;
    TZEQBox box(&owner);
    // These owner colours must reach the box's Ground and ZEQRPanel1, checked below.
    box.Color1 = 14139050;
    box.Color2 = 11764830;
    for (const Layout& l : table) {
        ResponderScope r([&](TZEQMBox& b) {
            EXPECT_EQ(b.IconIndex(), l.icon) << l.flags;
            EXPECT_EQ(Box::Image1(b)->isVisibleTo(Box::Ground(b)), l.icon >= 0) << l.flags;
            EXPECT_EQ(LeftOf(Box::OK(b)), l.ok) << l.flags;
            EXPECT_EQ(LeftOf(Box::Ja(b)), l.ja) << l.flags;
            EXPECT_EQ(LeftOf(Box::Nein(b)), l.nein) << l.flags;
            EXPECT_EQ(LeftOf(Box::Abbrechen(b)), l.abbrechen) << l.flags;
            // The focus goes to OK when it is shown, otherwise to Ja.
            EXPECT_EQ(b.focusWidget(), l.ok >= 0 ? Box::OK(b) : Box::Ja(b)) << l.flags;
            EXPECT_EQ(b.size(), QSize(430, 198));
            EXPECT_EQ(Box::Ground(b)->Color(), 14139050);
            EXPECT_EQ(Box::ZEQRPanel1(b)->Color(), 11764830);
            // Nothing is clicked, so whatever result the box holds untouched is passed through;
            // the call below expects it to be 0.
            return b.Result();
        });
        EXPECT_EQ(box.MessageBox("Text", "Caption", l.flags), 0);
    }
}

TEST(MessageBox, ABoxWhoseOwnerSetsNoColoursIsInTheTouchColours)
{
    // No owner: the colours checked are the same values the previous test set by hand, and the
    // focused Ja takes the panel colour while Nein keeps the ground colour.
    TZEQBox box;
    ResponderScope r([](TZEQMBox& b) {
        EXPECT_EQ(Box::Ground(b)->Color(), 14139050);
        EXPECT_EQ(Box::ZEQRPanel1(b)->Color(), 11764830);
        EXPECT_EQ(Box::Ja(b)->Color(), 11764830); // focused
        EXPECT_EQ(Box::Nein(b)->Color(), 14139050);
        return b.Result();
    });
    box.MessageBox("Text", "Caption", 36);
}

TEST(MessageBox, ButtonsAnswerAndEnterClicks)
{
    TZEQBox box;
    {
        ResponderScope r([](TZEQMBox& b) {
            EXPECT_EQ(Box::Label1(b)->text(), "<b>Save?</b>"); // shown as plain text
            EXPECT_EQ(Box::Label1(b)->textFormat(), Qt::PlainText);
            EXPECT_EQ(Box::Titelleiste(b)->text(), "VELTO-PLAN");
            // While held, the pressed button shows the r3Di border; the release completes the
            // click and gives IDNO.
            test::Press(Box::Nein(b), {5, 5});
            EXPECT_EQ(Box::Nein(b)->RBorderStyle(), r3Di);
            test::Release(Box::Nein(b), {5, 5});
            return b.Result();
        });
        EXPECT_EQ(box.MessageBox("<b>Save?</b>", "VELTO-PLAN", 36), IDNO);
        // LastResult keeps the answer of the last box after MessageBox returns.
        EXPECT_EQ(box.LastResult(), IDNO);
    }
    {
        ResponderScope r([](TZEQMBox& b) {
            // Return on the focused OK counts as a click and hides Panel1.
            QTest::keyClick(Box::OK(b), Qt::Key_Return);
            EXPECT_TRUE(Box::Panel1(b)->isHidden());
            return b.Result();
        });
        EXPECT_EQ(box.MessageBox("Error", "", 16), IDOK);
    }
    {
        ResponderScope r([](TZEQMBox& b) {
            test::Press(Box::Abbrechen(b), {5, 5});
            test::Release(Box::Abbrechen(b), {5, 5});
            return b.Result();
        });
        EXPECT_EQ(box.MessageBox("?", "", 35), IDCANCEL);
    }
}

TEST(MessageBox, CrCrLfAndLfEachBreakTheLineOnceAndTheTextStaysAsGiven)
{
    TZEQBox box;
    // Returns the label as drawn, after checking that its text is exactly the given string, so CRs
    // are kept in the text and handled only when drawing; the returned 1 is not used.
    auto shown = [&](const std::string& text) {
        QImage picture;
        ResponderScope r([&](TZEQMBox& b) {
            EXPECT_EQ(Box::Label1(b)->text().toStdString(), text);
            picture = Box::Label1(b)->grab().toImage();
            return 1;
        });
        box.MessageBox(text, "VELTO-PLAN", 48);
        return picture;
    };
    const QImage lf = shown("Datei ist schreibgesch\xC3\xBCtzt:\nAuftrag.S01");
    const QImage blankLine = shown("Datei ist schreibgesch\xC3\xBCtzt:\n\nAuftrag.S01");
    // Both guards make the comparisons below meaningful: a break must draw differently from a
    // blank, and one break differently from two.
    ASSERT_NE(lf, shown("Datei ist schreibgesch\xC3\xBCtzt: Auftrag.S01"));
    ASSERT_NE(lf, blankLine);
    // Each break spelling must draw like one LF or like an LF pair: CR LF counts once, while two
    // CRs or CR LF then CR count twice.
    struct Case { const char* why; std::string text; const QImage& looks; } const cases[] = {
        {"CR", "Datei ist schreibgesch\xC3\xBCtzt:\rAuftrag.S01", lf},
        {"CR LF", "Datei ist schreibgesch\xC3\xBCtzt:\r\nAuftrag.S01", lf},
        {"two CRs", "Datei ist schreibgesch\xC3\xBCtzt:\r\rAuftrag.S01", blankLine},
        {"CR LF, CR", "Datei ist schreibgesch\xC3\xBCtzt:\r\n\rAuftrag.S01", blankLine},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(c.text), c.looks) << c.why;
}

// The lines the box says it shows are what its text holds in its font:
// that many fit, one more does not (the box grows for it).
TEST(MessageBox, TextLinesAreTheLinesThatFitItsText)
{
    // The empty name and a named font are both checked.
    for (const char* font : {"", "Liberation Serif"}) {
        TZEQBox box;
        box.foname = font;
        const int lines = box.TextLines();
        ASSERT_GT(lines, 0) << font;
        // Builds Lines short lines "0", "1", … joined by LF and measures their wrapped height at
        // the label's size; the label must be max(121, needed) high, so 121 is its base height.
        auto height = [&](int Lines) {
            int needed = 0;
            ResponderScope r([&](TZEQMBox& b) {
                const QLabel* text = Box::Label1(b);
                needed = text->fontMetrics()
                             .boundingRect(QRect(QPoint(), text->size()), Qt::TextWordWrap, text->text())
                             .height();
                EXPECT_EQ(text->height(), std::max(121, needed));
                return 1;
            });
            QStringList text;
            for (int i = 0; i < Lines; ++i)
                text << QString::number(i);
            box.MessageBox(text.join(QLatin1Char('\n')).toStdString(), "", 0);
            return needed;
        };
        // TextLines lines fit the base height of 121; one more line goes beyond it.
        EXPECT_LE(height(lines), 121) << font;
        EXPECT_GT(height(lines + 1), 121) << font;
    }
}

// A file name longer than a line (no blank to wrap at) wraps inside
// itself instead of running past the box's edge, and a text longer than
// the box's lines makes the box taller, the buttons below the whole text.
TEST(MessageBox, ALongFileNameWrapsAndALongTextIsShownWhole)
{
    // 236 K's plus ".S01" give 240 characters with no blank to wrap at.
    const std::string name = std::string(236, 'K') + ".S01";
    const std::string text = name + "\rDer Name des Auftrags ist zu lang: das Speichern braucht neben seinen Dateien "
                                    "Namen, die einige Zeichen l\xC3\xA4nger sind, und so lange Namen nimmt der Ordner "
                                    "nicht an. Bitte einen k\xC3\xBCrzeren Namen w\xC3\xA4hlen.\rEnde";
    TZEQBox box;
    for (const std::string& t : {name, text}) {
        ResponderScope r([&](TZEQMBox& b) {
            QLabel* label = Box::Label1(b);
            const QImage shown = label->grab().toImage();
            // The top-left pixel gives the background colour that the label's last two columns
            // must keep.
            const QColor ground = shown.pixelColor(0, 0);
            // Nothing is drawn in the label's last columns: no glyph is cut.
            for (int x = label->width() - 2; x < label->width(); ++x)
                for (int y = 0; y < shown.height(); ++y)
                    EXPECT_EQ(shown.pixelColor(x, y), ground) << x << " " << y;
            // The whole text is drawn above the buttons.
            const int needed = label->fontMetrics()
                                   .boundingRect(QRect(0, 0, label->width(), 10000), Qt::TextWrapAnywhere,
                                                 QString(label->text()).replace(QLatin1Char('\r'), QLatin1Char('\n')))
                                   .height();
            EXPECT_GE(label->height(), needed);
            EXPECT_GE(Box::Panel1(b)->y(), label->geometry().bottom());
            // The box grows by exactly what the label needs beyond 121: a label 200 high gives a
            // box 277 high.
            EXPECT_EQ(b.height(), 198 + label->height() - 121);
            EXPECT_EQ(Box::Ground(b)->height(), b.height());
            return 1;
        });
        box.MessageBox(t, "Info", 16);
    }
}

TEST(MessageBox, FontNameAndTitleDrag)
{
    TZEQBox box;
    // With acharset 238 and no font name set, the box uses "arial" in bold for its title.
    box.acharset = 238;
    ResponderScope r([](TZEQMBox& b) {
        EXPECT_EQ(b.FontName(), "arial");
        EXPECT_EQ(Box::Titelleiste(b)->font().family(), "arial");
        EXPECT_TRUE(Box::Titelleiste(b)->font().bold());
        const QPoint start = b.pos();
        // Dragging the title panel from (10,10) to (30,25) must move the box by (20,15).
        test::Press(Box::ZEQRPanel1(b), {10, 10});
        test::Move(Box::ZEQRPanel1(b), {30, 25});
        test::Release(Box::ZEQRPanel1(b), {30, 25});
        EXPECT_EQ(b.pos(), start + QPoint(20, 15));
        // The responder's return value comes back unchanged from MessageBox.
        return 6;
    });
    EXPECT_EQ(box.MessageBox("x", "y", 4), 6);
    // A name in foname replaces the font picked from acharset.
    box.foname = "Liberation Sans";
    ResponderScope r2([](TZEQMBox& b) {
        EXPECT_EQ(b.FontName(), "Liberation Sans");
        return 1;
    });
    box.MessageBox("x", "y", 0);
}

TEST(MessageBox, EscapeAnswersCancelOnlyWhereTheBoxOffersIt)
{
    QWidget owner;
    owner.resize(800, 600);
    owner.show();
    TZEQBox box(&owner);
    bool stillOpen = false;
    // Posted before MessageBox, this runs once the modal box is up. Escape must leave the flags-36
    // box open, and a click on Ja then answers IDYES.
    QTimer::singleShot(0, [&] {
        auto* b = qobject_cast<TZEQMBox*>(QApplication::activeModalWidget());
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(b));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        stillOpen = b->isVisible();
        test::Press(Box::Ja(*b), {5, 5});
        test::Release(Box::Ja(*b), {5, 5});
    });
    EXPECT_EQ(box.MessageBox("Delete?", "Question", 36), IDYES);
    EXPECT_TRUE(stillOpen);

    // Yes/No/Cancel and OK/Cancel: Escape on the focused button is Cancel.
    for (const int flags : {35, 67, 1}) {
        // For each of these flags, Escape on the focused OK or Ja must answer IDCANCEL.
        QTimer::singleShot(0, [&] {
            auto* b = qobject_cast<TZEQMBox*>(QApplication::activeModalWidget());
            ASSERT_NE(b, nullptr);
            EXPECT_TRUE(QTest::qWaitForWindowActive(b));
            QWidget* focused = QApplication::focusWidget();
            EXPECT_TRUE(focused == Box::OK(*b) || focused == Box::Ja(*b)) << flags;
            QTest::keyClick(focused ? focused : b, Qt::Key_Escape);
            if (b->isVisible())
                b->close(); // a failure, not a hang
        });
        EXPECT_EQ(box.MessageBox("Save?", "Question", flags), IDCANCEL) << flags;
    }

    // A box closed without any button answers 0.
    QTimer::singleShot(0, [&] {
        if (auto* b = QApplication::activeModalWidget())
            b->close();
    });
    EXPECT_EQ(box.MessageBox("Closed", "", 0), 0);
}
