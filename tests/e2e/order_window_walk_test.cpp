// The parts list and the order's save walked as a user walks them, in both
// languages and both units: the material and designation lists left with
// Tab keep the cell, an order whose file held a quantity beyond 32 bits
// asks before it is saved with 0, until the quantity is typed anew, and an
// order that cannot be saved does not run.
#include "Walk.h"

#include "common/Units.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>

#include <map>

#include "tests/support/FileBytes.h"
#include "tests/support/TypedKeys.h"

using namespace velto;
using namespace velto::testing;

namespace {

class OrderWindowWalkTest : public Walk {
protected:
    void TearDown() override
    {
        Walk::TearDown();
        LoadMasseinheit();
    }

    // The program, closed, starts next in Language and Unit (0 mm, 1 inch).
    void UseLanguageAndUnit(const char* Language, int Unit)
    {
        WriteIniStr("Sprache", "AktSprachFile", Language, folder_ + "velto_plan.ini");
        WriteIniInt("System", "Masseinheit", Unit, Konfig());
        delete main_;
        main_ = nullptr;
    }
};

} // namespace

TEST_F(OrderWindowWalkTest, ListsLeftWithTabAndAQuantityReadAs0CorrectedAndSaved)
{
    const std::string sample = ReadAll(folder_ + "Auftraege/Unterschrank.S01");
    for (const char* language : {"Deutsch", "English"}) {
        const bool german = std::string(language) == "Deutsch";
        const int unit = german ? 0 : 1;
        SCOPED_TRACE(std::string(language) + (unit ? " inch" : " mm"));
        UseLanguageAndUnit(language, unit);
        std::string order = sample;
        order.replace(order.find("E 1 1 \"1\" 2 7200"), 16, "E 1 1 \"1\" 4294967296 7200");
        WriteAll(folder_ + "Auftraege/Walk.S01", order);
        ::unlink((folder_ + "Auftraege/Korrigiert.S01").c_str());
        Open();
        messages_.clear();
        TFormAuftr* w = OpenOrder("Walk.S01");
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].rfind("Walk.S01 " + LangText("Auftr", "ZahlZuGross") + "\r", 0), 0u);
        EXPECT_NE(messages_[0].find(german ? "über 32 Bit" : "beyond 32 bits"), std::string::npos) << messages_[0];
        EXPECT_EQ(w->StklPage()->CellText(0, StklStuck), "0");

        // Both lists opened by a key, typed into and left with Tab: the
        // cells keep their text; Enter in the material list takes it.
        TStklGrid* g = Probe::STKLGrid(w);
        g->setFocus();
        for (const int n : {StklPlakb, StklTeilbez}) {
            const std::string before = w->StklPage()->CellText(0, n);
            g->setCurrentCell(0, w->StklPage()->GridColumn(n));
            Type("Kiefer");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(w->StklPage()->CellText(0, n), before) << n;
            EXPECT_EQ(g->currentColumn(), w->StklPage()->GridColumn(n + 1)) << n;
        }
        EXPECT_EQ(w->Doc().Ord.Materialien.size(), 1u);

        // Save with the quantity as read: the question, answered No; no
        // dialog and no file written.
        messages_.clear();
        const int dialogs = dialogs_;
        answers_ = {IDNO};
        Menu(ui().MMAuftr, ui().MMAuftrSave);
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_NE(messages_[0].find(german ? "Trotzdem speichern" : "Save anyway"), std::string::npos) << messages_[0];
        EXPECT_EQ(dialogs_, dialogs);
        EXPECT_EQ(ReadAll(folder_ + "Auftraege/Walk.S01"), order);

        // The quantity typed anew: Save As asks nothing and writes it.
        g->setFocus();
        g->setCurrentCell(0, w->StklPage()->GridColumn(StklStuck));
        Type("3");
        QTest::keyClick(g, Qt::Key_Return);
        messages_.clear();
        SaveOrderAs("Korrigiert");
        EXPECT_TRUE(messages_.empty()) << messages_.front();
        const std::string saved = ReadAll(folder_ + "Auftraege/Korrigiert.S01");
        EXPECT_NE(saved.find("E 1 1 \"1\" 3 7200"), std::string::npos);
        EXPECT_EQ(saved.find("4294967296"), std::string::npos);
        EXPECT_EQ(w->OrderName(), "Korrigiert");
    }
}

// The sample saved with a run; then a row's material typed as a name the
// order files cannot hold (its material file is there). Save says to rename the material and offers no
// other name; the run command says so as well and opens no panel, and the
// order's files and the NC programs of its earlier run keep every byte.
TEST_F(OrderWindowWalkTest, NoRunWhileAMaterialNameKeepsTheOrderFromBeingSaved)
{
    for (const char* language : {"Deutsch", "English"}) {
        const bool german = std::string(language) == "Deutsch";
        const int unit = german ? 0 : 1;
        SCOPED_TRACE(std::string(language) + (unit ? " inch" : " mm"));
        UseLanguageAndUnit(language, unit);
        Open();
        TFormAuftr* w = OpenOrder("Unterschrank.S01");
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(RunOrder(w));
        const auto programs = test::folderBytes(folder_ + "NCDaten");
        const auto orders = test::folderBytes(folder_ + "Auftraege");
        ASSERT_FALSE(programs.empty());

        // A material of that name with Spanplatte 19's boards, so that its
        // rows pass the parts-list test.
        WriteAll(folder_ + "Material/Łódź 19.vmf", Material("Spanplatte 19"));
        Probe::Page(w)->SetActivePage(w->StklPage());
        main_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main_));
        TStklGrid* g = Probe::STKLGrid(w);
        g->setFocus();
        g->setCurrentCell(0, w->StklPage()->GridColumn(StklPlakb));
        test::TypeKeys(g, QStringLiteral("Łódź 19"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_EQ(w->StklPage()->CellText(0, StklPlakb), "Łódź 19");

        messages_.clear();
        const int dialogs = dialogs_;
        Menu(ui().MMAuftr, ui().MMAuftrSave);
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_NE(messages_[0].find("\"Łódź 19\""), std::string::npos) << messages_[0];
        EXPECT_NE(messages_[0].find(german ? "Der Auftrag wurde nicht gespeichert" : "The order was not saved"),
                  std::string::npos)
            << messages_[0];
        EXPECT_NE(messages_[0].find(german ? "das Material umbenennen" : "rename the material"), std::string::npos)
            << messages_[0];
        EXPECT_EQ(dialogs_, dialogs);

        messages_.clear();
        Click(Probe::optibutton(w));
        EXPECT_TRUE(w->RunPanel()->isHidden());
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_NE(messages_[0].find(german ? "das Material umbenennen" : "rename the material"), std::string::npos)
            << messages_[0];
        if (!w->RunPanel()->isHidden()) {
            // Gone on with the other materials, as the panel would allow.
            for (int i = 0; i < Probe::OMaterialien(w)->count(); ++i)
                if (Probe::OMaterialien(w)->item(i)->text() == QStringLiteral("Łódź 19"))
                    Probe::OMaterialien(w)->item(i)->setCheckState(Qt::Unchecked);
            RunOrder(w);
        }
        EXPECT_EQ(test::folderBytes(folder_ + "NCDaten"), programs);
        EXPECT_EQ(test::folderBytes(folder_ + "Auftraege"), orders);

        // Closed without saving, nor booking.
        answers_ = {IDNO, IDNO};
        Menu(ui().MMAuftr, ui().MMAuftrExit);
        ASSERT_EQ(AuftrFormCount, 0);
    }
}

// The parts list in a window too narrow for all its columns: the strip
// below the grid shows its four buttons, and they move the cursor across
// the columns, each time an order is opened: the first window, a second
// one beside it, and the order closed and opened again.
TEST_F(OrderWindowWalkTest, ColumnButtonsShowEachTimeAnOrderIsOpened)
{
    const auto checkStrip = [this](TFormAuftr* w) {
        TStklGrid* g = Probe::STKLGrid(w);
        // The timer keeps the window maximised; its layout settles.
        QTest::qWait(700);
        ASSERT_GT(g->horizontalHeader()->length(), g->viewport()->width());
        auto* strip = w->findChild<QWidget*>(QStringLiteral("Panel45"));
        ASSERT_NE(strip, nullptr);
        EXPECT_TRUE(strip->isVisible());
        const auto buttons = strip->findChildren<TZEQRPanelClickBm*>();
        ASSERT_EQ(buttons.size(), 4);
        // What the screen shows of each button is the button as drawn.
        const QImage screen = main_->screen()->grabWindow(main_->winId()).toImage();
        for (TZEQRPanelClickBm* b : buttons) {
            const std::string name = b->objectName().toStdString();
            EXPECT_TRUE(b->isVisible()) << name;
            EXPECT_TRUE(b->isEnabled()) << name;
            EXPECT_TRUE(strip->rect().contains(QRect(b->mapTo(strip, QPoint(0, 0)), b->size()))) << name;
            const QImage drawn = b->grab().toImage();
            const QPoint at = b->mapTo(main_, QPoint(0, 0));
            int same = 0, inside = 0;
            for (int y = 4; y < b->height() - 4; ++y)
                for (int x = 4; x < b->width() - 4; ++x, ++inside)
                    same += screen.pixel(at.x() + x, at.y() + y) == drawn.pixel(x, y);
            EXPECT_GT(same, inside * 9 / 10) << name << " is not on the screen as drawn";
        }
        // And nothing else of the window shows other than drawn: each
        // panel, page and gauge where a layout placed it. Where the screen
        // differs, the deepest widget there is named.
        // The corners the main window's rounded region leaves out are not
        // its own.
        const QImage drawnWindow = main_->grab().toImage();
        const QRegion shape = main_->mask().isEmpty() ? QRegion(main_->rect()) : main_->mask();
        std::map<std::string, int> differing;
        for (int y = 0; y < drawnWindow.height(); ++y)
            for (int x = 0; x < drawnWindow.width(); ++x)
                if (shape.contains(QPoint(x, y)) && screen.pixel(x, y) != drawnWindow.pixel(x, y)) {
                    QWidget* at = main_->childAt(x, y);
                    ++differing[at ? (at->metaObject()->className() + std::string(" ") + at->objectName().toStdString())
                                   : std::string("main window")];
                }
        for (const auto& [where, pixels] : differing)
            ADD_FAILURE() << pixels << " pixels of " << where << " are not on the screen as drawn";
        const int first = g->horizontalHeader()->visualIndex(g->currentIndex().column());
        Click(strip->findChild<TZEQRPanelClickBm*>(QStringLiteral("LastColumn")));
        EXPECT_GT(g->horizontalHeader()->visualIndex(g->currentIndex().column()), first);
        Click(strip->findChild<TZEQRPanelClickBm*>(QStringLiteral("FirstColumn")));
        EXPECT_EQ(g->horizontalHeader()->visualIndex(g->currentIndex().column()), first);
    };
    std::filesystem::copy_file(folder_ + "Auftraege/Unterschrank.S01", folder_ + "Auftraege/Zweit.S01");
    std::filesystem::copy_file(folder_ + "Auftraege/Unterschrank.S02", folder_ + "Auftraege/Zweit.S02");
    for (const char* language : {"Deutsch", "English"}) {
        const int unit = std::string(language) == "Deutsch" ? 0 : 1;
        SCOPED_TRACE(std::string(language) + (unit ? " inch" : " mm"));
        WriteIniStr("Sprache", "AktSprachFile", language, folder_ + "velto_plan.ini");
        WriteIniInt("System", "Masseinheit", unit, Konfig());
        delete main_;
        main_ = nullptr;
        Open();
        main_->resize(800, 600);
        {
            SCOPED_TRACE("first window");
            checkStrip(OpenOrder("Unterschrank.S01"));
        }
        {
            SCOPED_TRACE("second window beside the first");
            checkStrip(OpenOrder("Zweit.S01"));
        }
        // Both closed without saving, the first opened again.
        answers_ = {IDNO, IDNO, IDNO, IDNO};
        Menu(ui().MMAuftr, ui().MMAuftrExit);
        Menu(ui().MMAuftr, ui().MMAuftrExit);
        ASSERT_EQ(AuftrFormCount, 0);
        {
            SCOPED_TRACE("opened again");
            checkStrip(OpenOrder("Unterschrank.S01"));
        }
    }
}
