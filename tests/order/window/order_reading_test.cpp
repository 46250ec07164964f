// What the window does with an order once its files are read: block members
// are protected, machine values come from the configuration, and a missing
// material file can be replaced by another one.
#include "tests/support/OrderWinFixture.h"
#include "tests/support/ControlsProbe.h"

#include "common/LineReader.h"
#include "controls/ZEQTouchDlg.h"
#include "order/files/OrderLoadFixups.h"
#include "order/StklEditor.h"

#include <QComboBox>
#include <QLineEdit>

using namespace velto;
using namespace velto::orderwin;

namespace {

class OrderReadingTest : public OrderWinTest {
protected:
    void TearDown() override
    {
        TZEQTouchDlg::SetResponder({});
        OrderWinTest::TearDown();
    }
};

} // namespace

TEST_F(OrderReadingTest, BlockMembersReadFromAFileAreProtected)
{
    // A block of the first material with the row of id 10 as its member.
    const std::string s01 = Stucklistenpfad + "Run1.S01";
    WriteAll(s01, ReadAll(s01) + "B 1 0 16000 8000 1 0 0\r\nB 1 10 8000 4000 0 0 1\r\n");
    TFormAuftr* w = OpenRun1();
    std::vector<int> members;
    for (const auto& r : w->Doc().Ord.Elemente)
        if (r->Blockteil)
            members.push_back(r->Nr);
    ASSERT_EQ(members, std::vector<int>{10});
    int row = 0;
    while (w->Doc().Ord.Elemente[static_cast<std::size_t>(row)]->Nr != 10)
        ++row;

    // A key on the member row is answered with the block message.
    Go(w, row, StklStuck);
    Type(w, "9");
    ASSERT_EQ(messages_, std::vector<std::string>{ElistBlockteil});
    EXPECT_EQ(w->Doc().Ord.Elemente[static_cast<std::size_t>(row)]->stuck, 4);
    // So is the material list, and deleting keeps the row.
    Go(w, row, StklPlakb);
    Key(w, Qt::Key_K);
    EXPECT_TRUE(Probe::Material(w)->isHidden());
    answers_ = {IDYES};
    w->DelZeileClick();
    EXPECT_EQ(w->RowCount(), 3);
    EXPECT_EQ(messages_.back(), ElistBlockteil);
}

TEST(OrderLoadFixups, MembersAreFoundByIdWithinTheBlocksMaterial)
{
    TOrdDat ord;
    struct Row { int id; const char* material; bool stale; } const rows[] = {
        {1, "Eiche 19", false}, {2, "Eiche 19", true}, {1, "Buche 16", true}};
    for (const Row& r : rows) {
        auto e = std::make_unique<TSTKL>();
        e->Nr = r.id;
        e->Plakb = r.material;
        e->Blockteil = r.stale; // a flag left from before is not trusted
        ord.Elemente.push_back(std::move(e));
    }
    auto b = std::make_unique<TBlock>();
    b->Material = "eiche 19 ";
    TBlockTeil t;
    t.TeilNr = 1;
    b->Teile.push_back(t);
    ord.Blocke.push_back(std::move(b));
    MarkBlockMembers(ord);
    EXPECT_TRUE(ord.Elemente[0]->Blockteil);
    EXPECT_FALSE(ord.Elemente[1]->Blockteil) << "no member refers to it";
    EXPECT_FALSE(ord.Elemente[2]->Blockteil) << "same id, other material";
}

TEST_F(OrderReadingTest, MachineValuesComeFromTheConfigurationAfterReading)
{
    WriteIniStr("Maschine", "Schnitthohen", "1.9", KonfigDatei);
    WriteIniStr("Maschine", "Stufe2", "12.5", KonfigDatei);
    TOrdParam P;
    P.Schnittstufe = 5;
    P.OrdZahl4 = 7;
    ReloadMachineSettings(P, KonfigDatei);
    EXPECT_EQ(P.Schnitthohen, 1);
    EXPECT_EQ(P.Schnittstufe, 1);
    EXPECT_EQ(P.Stufe[2], Currency::fromRaw(125000));
    EXPECT_EQ(P.OrdZahl4, 1);

    // The window does it when the order is opened.
    TFormAuftr* w = OpenRun1();
    EXPECT_EQ(w->Doc().Ord.Param.Schnitthohen, 1);
    EXPECT_LE(w->Doc().Ord.Param.Schnittstufe, 1);
    EXPECT_EQ(w->Doc().Ord.Param.OrdZahl4, 1);
}

TEST_F(OrderReadingTest, NoToCreatingAMissingMaterialFileOffersAnotherFile)
{
    std::filesystem::remove(Materiallistenpfad + "Buche 16.vmf");
    std::string title;
    TZEQTouchDlg::SetResponder([&](TTouchDlgForm& f) {
        title = TTouchDlgProbe::Titelleiste(f)->Caption();
        TTouchDlgProbe::Edit1(f)->setText(QStringLiteral("Eiche 19"));
        f.OKBtnClick();
    });
    answers_ = {IDNO};
    TFormAuftr* w = OpenRun1();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find("\"Buche 16\""), std::string::npos);
    EXPECT_EQ(title, "Buche 16 " + txtandernin);
    for (const auto& r : w->Doc().Ord.Elemente)
        EXPECT_EQ(r->Plakb.str(), "Eiche 19");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Materiallistenpfad + "Buche 16.vmf")));

    // Cancelling the dialog leaves the material as it was, without a file.
    DeleteWindow(w);
    TZEQTouchDlg::SetResponder([](TTouchDlgForm& f) { f.CancelBtnClick(); });
    answers_ = {IDNO};
    messages_.clear();
    TFormAuftr* v = OpenRun1();
    EXPECT_EQ(messages_.size(), 1u);
    bool buche = false;
    for (const auto& r : v->Doc().Ord.Elemente)
        buche = buche || r->Plakb.str() == "Buche 16";
    EXPECT_TRUE(buche);
}
