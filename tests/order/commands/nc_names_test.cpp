// Every road by which one order could delete or overwrite another order's
// saw programs or order files, driven through the main window's commands
// and the order window's run (the real kernel): after each, every NC file
// and order file that is not of the order or collective order being run,
// saved or copied is as it was. The roads that must not be taken are
// refused with a message naming the file that holds the name.
#include "tests/order/commands/MainWindowFixture.h"
#include "tests/support/FileBytes.h"

#include "common/Ini.h"
#include "common/Language.h"
#include "common/Paths.h"
#include "order/files/CollectiveOrder.h"
#include "order/files/OrderFiles.h"
#include "order/run/RunController.h"
#include "order/RunPanel.h"
#include "platform/PathUtil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace velto;
using test::readBytes;
using test::writeBytes;

namespace {

namespace fs = std::filesystem;

// The folders whose files the roads may touch, relative to the program
// folder.
const char* const Watched[] = {"Auftraege/", "NCDaten/", "Medium/", "Anderswo/"};

class NcNames : public test::MainWindowTest, public ::testing::WithParamInterface<int> {
public:
    // The roads below drive the window as the tests of the fixture do.
    using test::MainWindowTest::Active;
    using test::MainWindowTest::answers_;
    using test::MainWindowTest::main_;
    using test::MainWindowTest::messages_;
    using test::MainWindowTest::Order;
    using test::MainWindowTest::prog_;
    using test::MainWindowTest::Said;
    using test::MainWindowTest::ui;

    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // The shipped program folder with its sample order Unterschrank
        // (Spanplatte 19, HDF 3), the run fixture's order Run1 (Eiche 19,
        // Buche 16) and the real kernel.
        fs::copy(std::string(VELTO_SOURCE_DIR) + "/data", prog_, fs::copy_options::recursive);
        for (const char* sub : Watched)
            QDir().mkpath(QString::fromStdString(prog_ + sub));
        const std::string fx = std::string(VELTO_SOURCE_DIR) + "/tests/run/fixtures/";
        for (const auto& [from, to] : {std::pair{"order", "Auftraege/"}, std::pair{"material", "Material/"}})
            for (const auto& e : fs::directory_iterator(fx + from))
                writeBytes(prog_ + to + e.path().filename().string(), readBytes(e.path().string()));
        QFile::link(QStringLiteral(VELTO_BIN_DIR "/libKalvi.so"), QString::fromStdString(prog_ + "libKalvi.so"));
        StartMainWindow();
        WriteIniStr("system", "Diskdrive", prog_ + "Medium/", KonfigDatei);
        main_->ChooseFiles = [this](const std::string&, const std::string&, const std::string&, bool,
                                    std::vector<std::string>& out) {
            if (choices_.empty())
                return false;
            out = {choices_.front()};
            choices_.erase(choices_.begin());
            return true;
        };
    }

    // ---- What a user does ----

    TFormAuftr* OpenOrder(const std::string& Path)
    {
        choices_ = {Path};
        main_->MMAuftroffnenClick();
        return Active();
    }
    void SaveAs(const std::string& Name)
    {
        choices_ = {Order(Name)};
        main_->MMAuftrSaveAsClick();
    }
    // The run command, every material ticked, Optimieren, and the run's
    // end. True when it ran and succeeded.
    bool RunOrder(TFormAuftr* w)
    {
        if (!w)
            return false;
        w->AMOptiOptiClick();
        if (w->RunPanel()->isHidden())
            return false;
        QSignalSpy finished(w->Run(), &TRunController::runFinished);
        w->Button3Click();
        if (finished.isEmpty() && !finished.wait(120000))
            return false;
        QCoreApplication::processEvents();
        return finished.front().at(0).toBool();
    }
    // Closes every order window without saving.
    void CloseAll()
    {
        while (AuftrFormCount > 0 && Active()) {
            answers_ = {IDNO};
            main_->MMAuftrExitClick();
            QCoreApplication::processEvents();
        }
        answers_.clear();
    }
    // The collective-order panel: the items of the given order files
    // ticked and saved under Name.
    void SaveCollective(const std::vector<std::string>& Files, const std::string& Name)
    {
        main_->MMAMSammelauftragClick();
        for (int i = 0; i < ui().SORDDATEIEN->count(); ++i)
            for (const std::string& f : Files)
                if (ui().SORDDATEIEN->item(i)->text().toStdString().rfind(f + " ", 0) == 0)
                    ui().SORDDATEIEN->item(i)->setCheckState(Qt::Checked);
        choices_ = {Order(Name)};
        main_->Button2Click();
    }
    void CopyToMedium(const std::string& Path)
    {
        choices_ = {Path};
        main_->MMAMAUFTRDISKClick();
    }

    // ---- Files ----

    // Programs an earlier run left for Order's materials.
    void Programs(const std::string& Order, const std::vector<std::string>& Materials)
    {
        for (const std::string& m : Materials)
            for (const char* ext : {".ncr", ".ncg", ".ncf"})
                writeBytes(NCDatenPfad + Order + "#" + m + ext, Order + " " + m + ext + " of an earlier run");
    }
    // The order files of From copied as order To (the headers unchanged, as
    // a save under a new name leaves them until the next run).
    void CopyOrder(const std::string& From, const std::string& To, const std::string& Folder)
    {
        for (const std::string& f : listFilesNoCase(Stucklistenpfad, From + ".*"))
            if (baseNamePart(f) == From)
                writeBytes(Folder + To + f.substr(From.size()), readBytes(Order(f)));
    }
    std::map<std::string, std::string> Files() const
    {
        std::map<std::string, std::string> out;
        for (const char* sub : Watched)
            for (const auto& e : fs::directory_iterator(prog_ + sub))
                out[sub + e.path().filename().string()] = readBytes(e.path().string());
        return out;
    }
    std::string RunRefusal(const std::string& Taken) const
    {
        return Taken + "\r" + LangText("ERROR", "NameVergebenOpti");
    }

    std::vector<std::string> choices_;
};

struct Road {
    const char* name;
    // The state before the road: files of earlier runs and saves.
    std::function<void(NcNames&)> before;
    // The road itself, with its own expectations.
    std::function<void(NcNames&)> road;
    // The files of the order being run, saved or copied (prefixes of paths
    // relative to the program folder): they may change or appear. With
    // none, nothing at all changes.
    std::vector<std::string> own;
};

const std::vector<std::string> Sample = {"Spanplatte 19", "HDF 3"};

const Road Roads[] = {
    {"SampleSavedAsANewNameAndRun",
     [](NcNames& t) {
         TFormAuftr* w = t.OpenOrder(t.Order("Unterschrank.S01"));
         ASSERT_TRUE(t.RunOrder(w));
     },
     [](NcNames& t) {
         // Opened, saved as Neu1 and run.
         TFormAuftr* w = t.OpenOrder(t.Order("Unterschrank.S01"));
         ASSERT_NE(w, nullptr);
         t.SaveAs("Neu1");
         ASSERT_EQ(w->OrderName(), "Neu1");
         ASSERT_TRUE(t.RunOrder(w));
         t.CloseAll();
         // Neu1 names its own programs now; Unterschrank reopened shows
         // its plans.
         std::string material, nc;
         ReadOrderFileHeader(t.Order("Neu1.S01"), material, nc);
         EXPECT_EQ(nc, "Neu1#" + material);
         w = t.OpenOrder(t.Order("Unterschrank.S01"));
         ASSERT_NE(w, nullptr);
         EXPECT_TRUE(w->ResultsShown());
         for (const auto& m : w->Doc().Ord.Materialien)
             EXPECT_FALSE(m->Schnittplane.empty()) << m->Material.str();
     },
     {"Auftraege/Neu1.", "NCDaten/Neu1#"}},

    {"CollectiveSavedUnderAMembersName",
     [](NcNames& t) { t.Programs("Unterschrank", Sample); },
     [](NcNames& t) {
         t.SaveCollective({"Run1.S01", "Unterschrank.S01"}, "Unterschrank");
         EXPECT_TRUE(t.Said(BaseNameTakenMessage(t.Order("Unterschrank.S01"))));
         EXPECT_TRUE(t.ui().Button1->isHidden()) << "nothing to open";
     },
     {}},

    {"OrderSavedOrCreatedUnderACollectivesName",
     [](NcNames& t) {
         ASSERT_TRUE(WriteCollectiveOrderFile(t.Order("Mix.S00"), {"Run1.S01", "Unterschrank.S01"}, Stucklistenpfad));
         t.Programs("Mix", {"Eiche 19", "Spanplatte 19"});
     },
     [](NcNames& t) {
         ASSERT_NE(t.OpenOrder(t.Order("Run1.S01")), nullptr);
         t.SaveAs("Mix");
         EXPECT_TRUE(t.Said(BaseNameTakenMessage(t.Order("Mix.S00"))));
         t.CloseAll();
         // Opening a missing "mix.S01" offers to create it: refused too.
         t.messages_.clear();
         t.answers_ = {IDYES};
         EXPECT_EQ(t.OpenOrder(t.Order("mix.S01")), nullptr);
         EXPECT_TRUE(t.Said(BaseNameTakenMessage(t.Order("Mix.S00"))));
         EXPECT_EQ(AuftrFormCount, 0);
     },
     {}},

    {"CollectiveListingAnOrderOfItsOwnName",
     [](NcNames& t) {
         // Written before names were checked.
         ASSERT_TRUE(WriteCollectiveOrderFile(t.Order("Unterschrank.S00"), {"Unterschrank.S01", "Run1.S01"},
                                              Stucklistenpfad));
         t.Programs("Unterschrank", Sample);
     },
     [](NcNames& t) {
         TFormAuftr* w = t.main_->OpenCollectiveOrder(t.Order("Unterschrank.S00"));
         ASSERT_NE(w, nullptr);
         EXPECT_FALSE(t.RunOrder(w));
         EXPECT_TRUE(t.Said(t.RunRefusal(t.Order("Unterschrank.S01"))));
         EXPECT_TRUE(w->Run()->MessageError());
         EXPECT_FALSE(w->Run()->RunDone());
         // Closing the panel saves nothing.
         w->Button4Click();
     },
     {}},

    {"OrderBesideACollectiveOfItsName",
     [](NcNames& t) {
         ASSERT_TRUE(WriteCollectiveOrderFile(t.Order("Unterschrank.S00"), {"Run1.S01"}, Stucklistenpfad));
         t.Programs("Unterschrank", Sample);
     },
     [](NcNames& t) {
         TFormAuftr* w = t.OpenOrder(t.Order("Unterschrank.S01"));
         ASSERT_NE(w, nullptr);
         // The save before the run is refused, and so the run panel stays
         // closed.
         EXPECT_FALSE(t.RunOrder(w));
         EXPECT_TRUE(t.Said(BaseNameTakenMessage(t.Order("Unterschrank.S00"))));
         EXPECT_TRUE(w->RunPanel()->isHidden());
     },
     {}},

    {"OrderOpenedFromAnotherFolder",
     [](NcNames& t) {
         t.Programs("Unterschrank", Sample);
         t.CopyOrder("Unterschrank", "Unterschrank", t.prog_ + "Anderswo/");
     },
     [](NcNames& t) {
         TFormAuftr* w = t.OpenOrder(t.prog_ + "Anderswo/Unterschrank.S01");
         ASSERT_NE(w, nullptr);
         EXPECT_FALSE(t.RunOrder(w));
         EXPECT_TRUE(t.Said(t.RunRefusal(t.Order("Unterschrank.S01"))));
         w->Button4Click();
     },
     // The save before the run writes the order where it was opened.
     {"Anderswo/Unterschrank."}},

    {"CopyToTheMedium",
     [](NcNames& t) {
         // Neu1 was saved from Unterschrank and not run: its headers name
         // Unterschrank's programs. The medium holds older programs of that
         // name, and a collective order Run1.
         t.Programs("Unterschrank", Sample);
         t.CopyOrder("Unterschrank", "Neu1", Stucklistenpfad);
         writeBytes(t.prog_ + "Medium/Unterschrank#Spanplatte 19.ncr", "of an older run, on the medium");
         writeBytes(t.prog_ + "Medium/Run1.S00", "a collective order on the medium");
         writeBytes(t.Order("Neu1.S00"), "a collective order of the order's name");
     },
     [](NcNames& t) {
         // Neu1 goes onto the medium with the programs its headers name, as
         // the NC folder holds them now, over the older ones there; not with
         // the collective order of its name.
         t.CopyToMedium(t.Order("Neu1.S01"));
         EXPECT_TRUE(t.messages_.empty()) << t.messages_.front().text;
         for (const char* f : {"Neu1.S01", "Neu1.S02"})
             EXPECT_EQ(readBytes(t.prog_ + "Medium/" + f), readBytes(t.Order(f))) << f;
         for (const std::string& m : Sample)
             for (const char* ext : {".ncr", ".ncg", ".ncf"}) {
                 const std::string nc = "Unterschrank#" + m + ext;
                 EXPECT_EQ(readBytes(t.prog_ + "Medium/" + nc), readBytes(NCDatenPfad + nc)) << nc;
             }
         // Run1 beside the medium's collective order Run1: refused.
         t.CopyToMedium(t.Order("Run1.S01"));
         EXPECT_TRUE(t.Said(BaseNameTakenMessage(t.prog_ + "Medium/Run1.S00")));
     },
     {"Medium/Neu1.S01", "Medium/Neu1.S02", "Medium/Unterschrank#"}},

    {"CollectiveListingTheSameOrderTwice",
     [](NcNames& t) {
         t.Programs("Run1", {"Eiche 19", "Buche 16"});
         ASSERT_TRUE(WriteCollectiveOrderFile(t.Order("Zweimal.S00"), {"Run1.S01", "Run1.S01"}, Stucklistenpfad));
     },
     [](NcNames& t) {
         const std::string run1 = readBytes(t.Order("Run1.S01"));
         int rows = 0;
         for (std::size_t at = 0; (at = run1.find("\r\nE ", at)) != std::string::npos; ++at)
             ++rows;
         ASSERT_GT(rows, 0);
         TFormAuftr* w = t.main_->OpenCollectiveOrder(t.Order("Zweimal.S00"));
         ASSERT_NE(w, nullptr);
         // Listed twice, the order's rows are cut twice.
         EXPECT_EQ(w->RowCount(), 2 * rows);
         ASSERT_TRUE(t.RunOrder(w));
         EXPECT_NE(readBytes(t.Order("Zweimal.S00")).find("N\"Zweimal#Eiche 19\""), std::string::npos);
     },
     {"Auftraege/Zweimal.S00", "NCDaten/Zweimal#"}},

    {"OrderNamesGivingTheSameNcPrograms",
     [](NcNames& t) {
         t.CopyOrder("Run1", "A_B", Stucklistenpfad);
         t.Programs("A_B", {"Eiche 19", "Buche 16"});
     },
     [](NcNames& t) {
         ASSERT_NE(t.OpenOrder(t.Order("Run1.S01")), nullptr);
         t.SaveAs("A:B");
         EXPECT_TRUE(t.Said(BaseNameTakenMessage(t.Order("A_B.S01"))));
     },
     {}},
};

} // namespace

TEST_P(NcNames, OthersProgramsStay)
{
    const Road& road = Roads[GetParam()];
    road.before(*this);
    if (HasFatalFailure())
        return;
    CloseAll();
    messages_.clear();
    const auto before = Files();
    ASSERT_FALSE(before.empty());

    road.road(*this);
    CloseAll();

    auto isOwn = [&](const std::string& file) {
        for (const std::string& p : road.own)
            if (file.rfind(p, 0) == 0)
                return true;
        return false;
    };
    const auto after = Files();
    for (const auto& [file, bytes] : before) {
        if (isOwn(file))
            continue;
        ASSERT_TRUE(after.count(file)) << file << " vanished";
        EXPECT_TRUE(after.at(file) == bytes) << file << " changed";
    }
    for (const auto& [file, bytes] : after)
        EXPECT_TRUE(before.count(file) || isOwn(file)) << file << " appeared";
}

INSTANTIATE_TEST_SUITE_P(Roads, NcNames, ::testing::Range(0, static_cast<int>(std::size(Roads))),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(Roads[info.param].name); });

// An order saved under a new name and not run since names in its headers the
// programs of the order it was saved from: the medium gets those programs
// with it, and a second copy replaces them with the same bytes.
TEST_F(NcNames, CopyToMediumTakesTheProgramsTheHeaderNames)
{
    Programs("Unterschrank", Sample);
    ASSERT_NE(OpenOrder(Order("Unterschrank.S01")), nullptr);
    SaveAs("Neu1");
    CloseAll();
    messages_.clear();
    std::vector<std::string> named;
    for (const std::string& f : FindOrderFiles(Stucklistenpfad, "Neu1")) {
        std::string material, nc;
        ReadOrderFileHeader(f, material, nc);
        EXPECT_EQ(nc, "Unterschrank#" + material);
        named.push_back(nc);
    }
    ASSERT_EQ(named.size(), Sample.size());

    for (int copy = 0; copy < 2; ++copy) {
        CopyToMedium(Order("Neu1.S01"));
        EXPECT_TRUE(messages_.empty()) << (messages_.empty() ? "" : messages_.front().text);
        for (const char* f : {"Neu1.S01", "Neu1.S02"})
            EXPECT_EQ(readBytes(prog_ + "Medium/" + f), readBytes(Order(f))) << f;
        for (const std::string& nc : named)
            for (const char* ext : {".ncr", ".ncg", ".ncf"})
                EXPECT_EQ(readBytes(prog_ + "Medium/" + nc + ext), readBytes(NCDatenPfad + nc + ext)) << nc << ext;
    }
}
