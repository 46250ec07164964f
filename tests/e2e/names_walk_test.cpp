// Orders of one name and their saw programs, walked as a user walks them:
// the shipped sample saved under a new name and run keeps the sample's
// programs and plans; a collective order cannot be saved under the name of
// one of its orders.
#include "Walk.h"

#include "order/OrderFiles.h"

#include <QListWidget>

using namespace velto;
using namespace velto::testing;

namespace {

std::string NcFile(const std::string& folder, const std::string& name) { return ReadAll(folder + "NCDaten/" + name); }

} // namespace

TEST_F(Walk, TheSampleSavedAsANewNameAndRunKeepsTheSamplesPlans)
{
    Open();
    TFormAuftr* w = OpenOrder("Unterschrank.S01");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(RunOrder(w)) << (messages_.empty() ? "" : messages_.back());
    const std::vector<int> plans = PlansShown(w);
    const std::string programs = NcFile(folder_, "Unterschrank#Spanplatte 19.ncr");
    ASSERT_FALSE(programs.empty());

    SaveOrderAs("Neu1");
    EXPECT_EQ(w->OrderName(), "Neu1");
    // Back on the parts list, where the run command is.
    Probe::Page(w)->SetActivePage(w->StklPage());
    ASSERT_TRUE(RunOrder(w)) << (messages_.empty() ? "" : messages_.back());
    EXPECT_FALSE(NcFile(folder_, "Neu1#Spanplatte 19.ncr").empty());
    EXPECT_EQ(NcFile(folder_, "Unterschrank#Spanplatte 19.ncr"), programs);
    EXPECT_FALSE(NcFile(folder_, "Unterschrank#HDF 3.ncr").empty());
    answers_ = {IDNO};
    Menu(ui().MMAuftr, ui().MMAuftrExit);
    ASSERT_EQ(AuftrFormCount, 0);

    w = OpenOrder("Unterschrank.S01");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->ResultsShown());
    Probe::Page(w)->SetActivePage(w->ResultsPage());
    EXPECT_EQ(PlansShown(w), plans);
}

TEST_F(Walk, ACollectiveOrderUnderTheNameOfOneOfItsOrdersIsRefused)
{
    Open();
    Menu(ui().MMAuftr, ui().MMAMSammelauftrag);
    ASSERT_TRUE(ui().pnlSammelOrder->isVisible());
    ASSERT_GT(ui().SORDDATEIEN->count(), 0);
    // The sample's first file ticked, touched and Space.
    ui().SORDDATEIEN->setFocus();
    ui().SORDDATEIEN->setCurrentRow(0);
    QTest::keyClick(ui().SORDDATEIEN, Qt::Key_Space);
    ASSERT_EQ(ui().SORDDATEIEN->item(0)->checkState(), Qt::Checked);
    typed_ = "Unterschrank";
    Click(ui().Button2);
    ASSERT_FALSE(messages_.empty());
    EXPECT_EQ(messages_.back(), BaseNameTakenMessage("Unterschrank.S01"));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folder_ + "Auftraege/Unterschrank.S00")));
    EXPECT_FALSE(ui().Button1->isVisible());
    // Another name is taken.
    typed_ = "Woche 12";
    Click(ui().Button2);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(folder_ + "Auftraege/Woche 12.S00")));
    EXPECT_TRUE(ui().Button1->isVisible());
}
