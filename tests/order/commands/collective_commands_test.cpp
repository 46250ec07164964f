// The main window's collective-order commands, driven headless: compose a
// collective order from two orders on the panel, save it, open it from the
// panel and again through the menu command. File choices are answered
// through ChooseFiles, message boxes through the box's responder.
#include "tests/order/commands/MainWindowFixture.h"
#include "tests/support/ControlsProbe.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ShippedData.h"
#include "common/AppState.h"
#include "app/MainForm.h"
#include "common/Language.h"
#include "common/Paths.h"
#include "controls/ZEQBox.h"
#include "controls/ZEQPages.h"
#include "controls/ZEQTouchDlg.h"
#include "order/AuftrForm.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

using namespace velto;
using test::readBytes;
using test::writeBytes;

namespace {

const char* const Header = "\"Zuta2000\" 1 \"---\" 0 \"\" 100 e\r\nA 1 e\r\n";

class SammelTest : public test::MainWindowTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        test::copyShippedDataWithoutSample(prog_);
        for (const char* sub : {"Auftraege", "Material", "NCDaten"})
            QDir().mkpath(QString::fromStdString(prog_ + sub));
        // Two orders made of the two material files of the shipped run
        // fixture, one file without a header line and an old collective order.
        const std::string fx = std::string(VELTO_SOURCE_DIR) + "/tests/run/fixtures/";
        const std::string orders = prog_ + "Auftraege/";
        for (const char* k : {"S", "N", "Z"}) {
            writeBytes(orders + "Alpha." + k + "01", readBytes(fx + "order/Run1." + k + "01"));
            writeBytes(orders + "beta." + k + "01", readBytes(fx + "order/Run1." + k + "02"));
        }
        writeBytes(orders + "NoHead.S01", "A 0 e\r\n");
        writeBytes(orders + "old.S00", Header);
        for (const auto& e : std::filesystem::directory_iterator(fx + "material"))
            writeBytes(prog_ + "Material/" + e.path().filename().string(), readBytes(e.path().string()));

        StartMainWindow();
        main_->resize(1024, 768);
        main_->ChooseFiles = [this](const std::string& title, const std::string& dir, const std::string& filter,
                                    bool multi, std::vector<std::string>& out) {
            titles_.push_back(title);
            filters_.push_back(filter);
            proposed_.push_back(out.empty() ? std::string() : out.front());
            EXPECT_EQ(dir, Stucklistenpfad);
            EXPECT_FALSE(multi);
            if (choices_.empty())
                return false;
            out = {choices_.front()};
            choices_.pop_front();
            return true;
        };
    }

    std::vector<std::string> Items() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < ui().SORDDATEIEN->count(); ++i)
            out.push_back(ui().SORDDATEIEN->item(i)->text().toStdString());
        return out;
    }
    void Tick(const std::string& prefix)
    {
        for (int i = 0; i < ui().SORDDATEIEN->count(); ++i)
            if (ui().SORDDATEIEN->item(i)->text().toStdString().rfind(prefix, 0) == 0)
                ui().SORDDATEIEN->item(i)->setCheckState(Qt::Checked);
    }

    std::deque<std::string> choices_;
    std::vector<std::string> titles_, filters_, proposed_;
};

TEST_F(SammelTest, ComposeSaveAndOpenFromThePanel)
{
    main_->MMAMSammelauftragClick();
    ASSERT_TRUE(ui().pnlSammelOrder->isVisibleTo(main_));
    EXPECT_EQ(ui().pnlSammelOrder->size(), QSize(657, 309));
    // Every order file but the collective orders, by name, with its material.
    EXPECT_EQ(Items(), (std::vector<std::string>{"Alpha.S01   (Eiche 19)", "beta.S01   (Buche 16)",
                                                 "NoHead.S01   ()"}));
    EXPECT_TRUE(ui().SORDNAME->text().isEmpty());
    EXPECT_FALSE(ui().SORDNAME->isEnabled());
    EXPECT_TRUE(ui().Label2->isVisibleTo(ui().pnlSammelOrder));
    EXPECT_FALSE(ui().Button1->isVisibleTo(ui().pnlSammelOrder));
    EXPECT_TRUE(ui().Button2->isEnabled());
    // Orders are opened through the panel only while it is open.
    for (TZEQRPanelClickBm* item :
         {ui().MMAuftrNeu, ui().MMAuftrOffnen, ui().MMAMSammelauftrag, ui().MMAMSOrdoffnen})
        EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();

    // The ticked items stand for the files they name, in the box's order.
    Tick("beta");
    Tick("NoHead");
    Tick("Alpha");
    choices_.push_back(Order("Mix"));
    main_->Button2Click();
    ASSERT_EQ(titles_.size(), 1u);
    EXPECT_EQ(titles_[0], "Sammelauftrag speichern");
    EXPECT_EQ(filters_[0], "Sammelauftragsdateien (*.S00)|*.S00|Alle Dateien (*.*)|*.*");
    EXPECT_EQ(ui().SORDNAME->text().toStdString(), "Mix");
    EXPECT_EQ(readBytes(Order("Mix.S00")), std::string(Header)
                                                + "LA \"Alpha.S01\" M\"Eiche 19\" N\"Run1#Eiche 19\" e\r\n"
                                                  "LA \"beta.S01\" M\"Buche 16\" N\"Run1#Buche 16\" e\r\n"
                                                  "LA \"NoHead.S01\" M\"\" N\"\" e\r\n");
    EXPECT_TRUE(ui().Button1->isVisibleTo(ui().pnlSammelOrder));
    EXPECT_FALSE(ui().Label2->isVisibleTo(ui().pnlSammelOrder));
    EXPECT_TRUE(ui().pnlSammelOrder->isVisibleTo(main_));

    // Saved again without the file lacking a header, over the first save:
    // the dialog proposes no name, the one chosen there is shown.
    ui().SORDDATEIEN->findItems(QStringLiteral("NoHead"), Qt::MatchStartsWith)[0]->setCheckState(Qt::Unchecked);
    choices_.push_back(Order("Mix.S00"));
    answers_.push_back(IDYES);
    main_->Button2Click();
    EXPECT_EQ(proposed_.back(), "");
    EXPECT_EQ(ui().SORDNAME->text().toStdString(), "Mix.S00");
    EXPECT_TRUE(Said("Mix.S00  " + FileExist1));

    main_->Button1Click();
    EXPECT_FALSE(ui().pnlSammelOrder->isVisibleTo(main_));
    EXPECT_FALSE(ui().Button2->isEnabled());
    TFormAuftr* w = Active();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->IsCollective());
    ASSERT_EQ(w->Doc().CollectiveOrders.size(), 2u);
    EXPECT_EQ(w->Doc().CollectiveOrders[1].AuftrDatei.str(), "beta.S01");
    EXPECT_FALSE(w->Doc().Ord.Elemente.empty());
    EXPECT_TRUE(ui().MMAuftrNeu->isEnabled());
    EXPECT_TRUE(ui().MMAMSOrdoffnen->isEnabled());
    // A collective order is not saved by the order commands.
    main_->MMAuftrClick();
    EXPECT_FALSE(ui().MMAuftrSave->isEnabled());
    EXPECT_FALSE(ui().MMAMSammelauftrag->isEnabled());
    main_->MMAuftrClick();
}

// The name field is not for typing: the save dialog offers no name, and
// after the save the field shows the name chosen in it.
TEST_F(SammelTest, TheNameFieldShowsTheNameChosenInTheSaveDialog)
{
    main_->ChooseFiles = nullptr;
    std::string offered = "?";
    TZEQTouchDlg::SetResponder([&](TTouchDlgForm& dlg) {
        offered = TTouchDlgProbe::Edit1(dlg)->text().toStdString();
        TTouchDlgProbe::Edit1(dlg)->setText(QStringLiteral("Woche 12"));
        QTest::mouseClick(TTouchDlgProbe::OKBtn(dlg), Qt::LeftButton, {}, QPoint(5, 5));
    });
    main_->show();
    main_->MMAMSammelauftragClick();
    // The buttons' captions stand in their middle.
    for (TZEQRPanelClickBm* b : {ui().Button1, ui().Button2, ui().Button3}) {
        const auto l = TZEQRPanelBm::LayOutCaption(b->font(), QString::fromStdString(b->Caption()), b->size(),
                                                   b->ClientBorder(), b->CaptionLeft(), b->CaptionTop());
        const QRect text = QFontMetrics(l.Font).boundingRect(l.Rect, l.Flags, QString::fromStdString(b->Caption()));
        EXPECT_LE(std::abs(text.center().x() - b->width() / 2), 3) << b->objectName().toStdString();
    }
    EXPECT_FALSE(ui().SORDNAME->isEnabled());
    QTest::keyClicks(ui().SORDNAME, QStringLiteral("typed"));
    EXPECT_TRUE(ui().SORDNAME->text().isEmpty());
    Tick("Alpha");
    main_->Button2Click();
    TZEQTouchDlg::SetResponder(nullptr);
    EXPECT_EQ(offered, "");
    EXPECT_NE(readBytes(Order("Woche 12.S00")).find("LA \"Alpha.S01\""), std::string::npos);
    EXPECT_EQ(ui().SORDNAME->text().toStdString(), "Woche 12");
    EXPECT_FALSE(ui().SORDNAME->isEnabled());
}

TEST_F(SammelTest, OpenCommandReopensASavedCollectiveOrder)
{
    writeBytes(Order("Pair.S00"), std::string(Header) + "LA \"Alpha.S01\" M\"Eiche 19\" N\"Pair#Eiche 19\" e\r\n"
                                                        "LA \"beta.S01\" M\"Buche 16\" N\"Pair#Buche 16\" e\r\n");
    choices_.push_back(Order("pair.s00")); // found without regard to case
    main_->MMAMSOrdoffnenClick();
    EXPECT_EQ(filters_.at(0), "Sammelauftragsdatei (*.S00)|*.S00|Alle Dateien (*.*)|*.*");
    TFormAuftr* w = Active();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->IsCollective());
    ASSERT_EQ(w->Doc().CollectiveOrders.size(), 2u);
    EXPECT_EQ(w->Doc().CollectiveOrders[0].NCName.str(), "Pair#Eiche 19");
    EXPECT_FALSE(w->Doc().Ord.Elemente.empty());
    EXPECT_TRUE(messages_.empty());

    // A file that is not there is reported, and nothing opens.
    choices_.push_back(Order("Gone.S00"));
    main_->MMAMSOrdoffnenClick();
    EXPECT_TRUE(Said("Gone.S00\r" + NotExist1) || Said("Gone.S00\n" + NotExist1));
    EXPECT_EQ(ui().MDIClient->subWindowList().size(), 1);

    // Cancelled: nothing happens.
    main_->MMAMSOrdoffnenClick();
    EXPECT_EQ(ui().MDIClient->subWindowList().size(), 1);
}

TEST_F(SammelTest, SaveThatIsRefusedOrFailsStaysInTheSaveStep)
{
    main_->MMAMSammelauftragClick();
    Tick("Alpha");
    // The overwrite question answered No keeps the old file.
    choices_.push_back(Order("old"));
    answers_.push_back(IDNO);
    main_->Button2Click();
    EXPECT_EQ(readBytes(Order("old.S00")), Header);
    EXPECT_FALSE(ui().Button1->isVisibleTo(ui().pnlSammelOrder));

    // A file that cannot be created is reported; nothing offers to open it.
    messages_.clear();
    choices_.push_back(prog_ + "NoSuchFolder/Mix");
    main_->Button2Click();
    EXPECT_TRUE(Said(NoCreat1));
    EXPECT_FALSE(ui().Button1->isVisibleTo(ui().pnlSammelOrder));
    EXPECT_TRUE(ui().Label2->isVisibleTo(ui().pnlSammelOrder));

    // Cancel closes the panel and offers the order commands again.
    main_->Button3Click();
    EXPECT_FALSE(ui().pnlSammelOrder->isVisibleTo(main_));
    EXPECT_FALSE(ui().Button2->isEnabled());
    for (TZEQRPanelClickBm* item :
         {ui().MMAuftrNeu, ui().MMAuftrOffnen, ui().MMAMSammelauftrag, ui().MMAMSOrdoffnen})
        EXPECT_TRUE(item->isEnabled()) << item->objectName().toStdString();
    EXPECT_EQ(ui().MDIClient->subWindowList().size(), 0);
}

} // namespace
