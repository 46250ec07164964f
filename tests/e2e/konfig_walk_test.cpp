// The configuration dialog walked as a user does: opened from the main
// window's menu, a page chosen by its tab, a value typed and confirmed with
// OK; the next new order takes the value, in millimetres and in inches.
#include "Walk.h"

#include "app/KonfigForm.h"
#include "tests/support/KonfigProbe.h"

using namespace velto;
using namespace velto::testing;

namespace {

class KonfigWalkTest : public Walk {};

} // namespace

TEST_F(KonfigWalkTest, ABladeThicknessTypedOnTheMachinePageReachesTheNextOrder)
{
    struct Case { int unit; const char* typed; const char* stored; };
    for (const Case c : {Case{0, "3.2", "3.2"}, Case{1, "0.125", "3.2"}}) {
        SCOPED_TRACE(c.unit);
        WriteIniInt("System", "Masseinheit", c.unit, folder_ + "Daten/Konfig.txt");
        Open();
        Menu(ui().MMKonfig, ui().MMKOnfigKOnfig);
        auto* dialog = qobject_cast<TFormKonfig*>(main_->ActiveChild());
        ASSERT_NE(dialog, nullptr);
        TZEQSeiteControl* pages = TKonfigProbe::PageControl1(dialog);
        TMmInch* blade = TKonfigProbe::Sageblattstarke(dialog);
        pages->SelectPage(qobject_cast<TZEQSeite*>(blade->parentWidget()));
        ASSERT_TRUE(blade->isVisible());
        QTest::mouseClick(blade, Qt::LeftButton);
        blade->selectAll();
        Type(c.typed);
        QTest::keyClick(blade, Qt::Key_Return);
        Click(TKonfigProbe::Okbutton(dialog));
        QApplication::processEvents();
        EXPECT_FALSE(KonfigOpen);
        EXPECT_TRUE(RestartRequest);
        EXPECT_EQ(ReadIniStr("Maschine", "Sageblattstarke", "", folder_ + "Daten/Konfig.txt"), c.stored);

        Menu(ui().MMAuftr, ui().MMAuftrNeu);
        auto* order = qobject_cast<TFormAuftr*>(main_->ActiveChild());
        ASSERT_NE(order, nullptr);
        EXPECT_DOUBLE_EQ(Probe::Sageblattstarke(order)->Value(), 3.2);
        delete main_;
        main_ = nullptr;
        RestartRequest = false;
        AuftrFormCount = 0;
    }
}
