// The board grid of the material window walked by taps and keys, in German
// with millimetres and in English with inches: the shipped material opened
// through the menu, cells typed and left each way, saved through the menu,
// closed, which asks each time, and opened again.
#include "Walk.h"
#include "tests/support/MatWindowProbe.h"

#include "app/MatGridModel.h"
#include "common/Units.h"
#include "controls/ZEQRadioButton.h"
#include "materials/MaterialFile.h"

#include <sstream>

using namespace velto;
using namespace velto::testing;
using MatProbe = TMatWindowProbe;

namespace {

class MaterialGridWalkTest : public Walk {
protected:
    void TearDown() override
    {
        Walk::TearDown();
        LoadMasseinheit();
    }

    // A tap on the cell of a board key in row 0.
    static void Tap(TMatGrid* g, int Key)
    {
        const QModelIndex i = g->model()->index(0, g->Model()->ColumnOf(Key));
        g->scrollTo(i);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
    }
    static std::string Shown(TMatGrid* g, int Key) { return g->Cell(0, g->Model()->ColumnOf(Key)); }
    static void Press(Qt::Key Key) { QTest::keyClick(QApplication::focusWidget(), Key); }
};

} // namespace

TEST_F(MaterialGridWalkTest, MaterialGridInGermanMmAndEnglishInch)
{
    struct Case {
        const char* language;
        int unit;
        const char* question;
        const char* typedLength; // typed into the length, then Enter
        const char* length;      // how the length shows then, and reopened
        const char* width;       // the shipped width as shown
        const char* trim;        // "12" typed into the left trim, as shown
        const char* boardLine;   // the board as saved
    };
    const Case cases[] = {
        // More decimals than the cell shows: kept as shown, in the file's
        // tenths of a millimetre.
        {"Deutsch", 0, "Soll das Material gespeichert werden?", "2070,55", "2070.6", "2070.0", "12.0",
         "M20706 20700 100 0 120 100 100 100 0 3 \"1\""},
        {"English", 1, "Save the material?", "81.496", "81.496", "81.496", "12.000",
         "M20700 20700 100 0 3048 100 100 100 0 3 \"1\""},
    };
    const std::string vmf = folder_ + "Material/Spanplatte 19.vmf";
    const std::string shipped = ReadAll(vmf);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.unit ? ", inch" : ", mm"));
        WriteAll(vmf, shipped);
        WriteIniStr("Sprache", "AktSprachFile", c.language, folder_ + "velto_plan.ini");
        WriteIniInt("System", "Masseinheit", c.unit, folder_ + "Daten/Konfig.txt");
        delete main_;
        main_ = nullptr;
        Open();
        typed_ = "Spanplatte 19.vmf";
        Menu(ui().MMMat, ui().MMMatOffnen);
        auto* m = qobject_cast<TFormMat*>(main_->ActiveChild());
        ASSERT_NE(m, nullptr);
        TMatGrid* g = MatProbe::STDGrid(m);
        ASSERT_EQ(Shown(g, BoardBreite), c.width);

        // The length typed and ended with Enter stays; Enter moves on to
        // the width.
        Tap(g, BoardLange);
        Type(c.typedLength);
        Press(Qt::Key_Return);
        EXPECT_EQ(Shown(g, BoardLange), c.length);
        EXPECT_EQ(g->currentColumn(), g->Model()->ColumnOf(BoardBreite));
        // The width typed and left with Tab shows its value again.
        Type("99");
        Press(Qt::Key_Tab);
        EXPECT_EQ(Shown(g, BoardBreite), c.width);
        // The count typed and left by a tap on another cell: the same.
        Type("7");
        Tap(g, BoardBezeichnung);
        EXPECT_EQ(Shown(g, BoardStuck), "10");
        // A letter closes the editor and is lost: the digits before it stay
        // in the cell and the record. The edit was not ended with Enter, so
        // a tap on another cell puts the old priority back.
        Tap(g, BoardPrioritat);
        Type("12a");
        EXPECT_FALSE(g->Editing());
        EXPECT_EQ(Shown(g, BoardPrioritat), "12");
        EXPECT_EQ(m->Mat().Platten[0].Prioritat, 12);
        Tap(g, BoardResstuck);
        EXPECT_EQ(Shown(g, BoardPrioritat), "0");
        // The remnant count typed, then a tap on a button of the window:
        // leaving the grid keeps it.
        Type("3");
        QTest::mouseClick(MatProbe::Drehbarkeitja(m), Qt::LeftButton);
        EXPECT_EQ(Shown(g, BoardResstuck), "3");
        // The left trim: "12a", then saved through the menu.
        Tap(g, BoardBlinks);
        EXPECT_EQ(Shown(g, BoardResstuck), "3");
        Type("12a");
        EXPECT_EQ(Shown(g, BoardBlinks), c.trim);

        Menu(ui().MMMat, ui().MMMatSave);
        std::istringstream lines(ReadAll(vmf));
        std::string board, line;
        while (std::getline(lines, line))
            if (line.rfind('M', 0) == 0)
                board = line.substr(0, line.find_last_not_of('\r') + 1);
        EXPECT_EQ(board, c.boardLine);
        const std::string saved = ReadAll(vmf);

        // Closing asks each time: Cancel keeps the window, No closes it.
        messages_.clear();
        answers_ = {IDCANCEL};
        Menu(ui().MMMat, ui().MMMatExit);
        EXPECT_EQ(main_->ActiveChild(), m);
        answers_ = {IDNO};
        Menu(ui().MMMat, ui().MMMatExit);
        EXPECT_EQ(MatFormCount, 0);
        EXPECT_EQ(messages_, (std::vector<std::string>{c.question, c.question}));
        EXPECT_EQ(ReadAll(vmf), saved);

        // Opened again, the length shows as it did after Enter.
        typed_ = "Spanplatte 19.vmf";
        Menu(ui().MMMat, ui().MMMatOffnen);
        m = qobject_cast<TFormMat*>(main_->ActiveChild());
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(Shown(MatProbe::STDGrid(m), BoardLange), c.length);
        answers_ = {IDNO};
        Menu(ui().MMMat, ui().MMMatExit);
        EXPECT_EQ(MatFormCount, 0);
    }
}
