// Orders of one name and their saw programs, walked as a user walks them:
// the shipped sample saved under a new name and run keeps the sample's
// programs and plans; a collective order cannot be saved under the name of
// one of its orders; an order saved from the sample goes onto the medium
// with the sample's programs as they are now; an order whose files another
// tool spelt in lower case is saved, saved as and copied as one order.
#include "Walk.h"

#include "order/files/CollectiveOrder.h"
#include "order/files/OrderFiles.h"
#include "platform/PathUtil.h"

#include <QDateTime>
#include <QDir>
#include <QListWidget>

#include <algorithm>
#include <map>

using namespace velto;
using namespace velto::testing;

namespace {

std::string NcFile(const std::string& folder, const std::string& name) { return ReadAll(folder + "NCDaten/" + name); }

// The names of the files in Folder whose base name is Base in any spelling.
std::vector<std::string> FilesOf(const std::string& Folder, const std::string& Base)
{
    std::vector<std::string> out;
    for (const std::string& f : listFilesNoCase(Folder, Base + ".*"))
        out.push_back(fileNamePart(f));
    std::sort(out.begin(), out.end());
    return out;
}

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

// An order saved from the sample and not run names the sample's programs:
// copied to the medium, it takes them along. The sample run again has new
// programs (the run's time in each header line); the order copied again
// takes those over the ones on the medium, without a word.
TEST_F(Walk, CopyToMediumAgainAfterTheNamedOrderRanAgain)
{
    const std::string medium = folder_ + "Medium/";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(medium)));
    WriteIniStr("system", "Diskdrive", medium, Konfig());
    Open();
    auto runSample = [&] {
        TFormAuftr* w = OpenOrder("Unterschrank.S01");
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(RunOrder(w)) << (messages_.empty() ? "" : messages_.back());
    };
    // Closed without saving it and without booking the boards it uses.
    auto closeOrder = [&] {
        answers_ = {IDNO, IDNO};
        Menu(ui().MMAuftr, ui().MMAuftrExit);
        answers_.clear();
        ASSERT_EQ(AuftrFormCount, 0);
    };
    auto copyNeu1 = [&] {
        messages_.clear();
        typed_ = "Neu1.S01";
        Menu(ui().MMAuftr, ui().MMAMAUFTRDISK);
        EXPECT_TRUE(messages_.empty()) << messages_.front();
        for (const char* f : {"Neu1.S01", "Neu1.S02"})
            EXPECT_EQ(ReadAll(medium + f), ReadAll(folder_ + "Auftraege/" + f)) << f;
        // Every program of the sample's two materials, as the NC folder
        // holds it now.
        const std::vector<std::string> programs = listFilesNoCase(folder_ + "NCDaten/", "Unterschrank#*");
        EXPECT_GE(programs.size(), 2u);
        for (const std::string& nc : programs)
            EXPECT_EQ(ReadAll(medium + nc), NcFile(folder_, nc)) << nc;
    };

    ASSERT_NO_FATAL_FAILURE(runSample());
    SaveOrderAs("Neu1");
    ASSERT_NO_FATAL_FAILURE(closeOrder());
    for (const std::string& f : FindOrderFiles(folder_ + "Auftraege/", "Neu1")) {
        std::string material, nc;
        ReadOrderFileHeader(f, material, nc);
        ASSERT_EQ(nc, "Unterschrank#" + material);
    }
    copyNeu1();
    const std::string first = ReadAll(medium + "Unterschrank#Spanplatte 19.ncr");

    // The run's time is in seconds: the second run is in another one.
    const qint64 second = QDateTime::currentSecsSinceEpoch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QDateTime::currentSecsSinceEpoch() != second; }, 2000));
    ASSERT_NO_FATAL_FAILURE(runSample());
    ASSERT_NO_FATAL_FAILURE(closeOrder());
    ASSERT_NE(NcFile(folder_, "Unterschrank#Spanplatte 19.ncr"), first);
    copyNeu1();
}

// The sample's files as another tool spells them (kunde1.s01, kunde1.s02)
// are opened, saved, saved as "ALT" over an older ALT spelt in lower case,
// and copied to a medium that holds an older copy of ALT: each time exactly
// the order's new files are there, one per material and companion, and the
// sample and its programs stay as they were. In both languages and units.
TEST_F(Walk, AnOrderSpeltOtherwiseIsSavedSavedAsAndCopiedAsOneOrder)
{
    const std::string orders = folder_ + "Auftraege/";
    const std::string medium = folder_ + "Medium/";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(medium)));
    WriteIniStr("system", "Diskdrive", medium, Konfig());
    const std::string sample = ReadAll(orders + "Unterschrank.S01") + ReadAll(orders + "Unterschrank.S02");
    const std::vector<std::string> programs = listFilesNoCase(folder_ + "NCDaten/", "*");
    std::map<std::string, std::string> ncBefore;
    for (const std::string& nc : programs)
        ncBefore[nc] = ReadAll(nc);
    using Names = std::vector<std::string>;

    for (const char* language : {"Deutsch", "English"}) {
        const int unit = std::string(language) == "Deutsch" ? 0 : 1;
        SCOPED_TRACE(std::string(language) + (unit ? " inch" : " mm"));
        const std::string kunde = unit ? "kunde2" : "kunde1";
        const std::string alt = unit ? "ALT2" : "ALT1";
        WriteIniStr("Sprache", "AktSprachFile", language, folder_ + "velto_plan.ini");
        WriteIniInt("System", "Masseinheit", unit, Konfig());
        delete main_;
        main_ = nullptr;
        Open();

        WriteAll(orders + kunde + ".s01", ReadAll(orders + "Unterschrank.S01"));
        WriteAll(orders + kunde + ".s02", ReadAll(orders + "Unterschrank.S02"));
        TFormAuftr* w = OpenOrder(kunde + ".s01");
        ASSERT_NE(w, nullptr);
        const std::size_t rows = w->Doc().Ord.Elemente.size();
        ASSERT_GT(rows, 0u);
        messages_.clear();
        Menu(ui().MMAuftr, ui().MMAuftrSave);
        EXPECT_TRUE(messages_.empty()) << messages_.front();
        EXPECT_EQ(FilesOf(orders, kunde), (Names{kunde + ".S01", kunde + ".S02", kunde + ".Z01", kunde + ".Z02"}));

        // Save as over an older ALT of three files spelt in lower case.
        std::string lower = alt;
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        for (const char* ext : {".s01", ".s02", ".n01"})
            WriteAll(orders + lower + ext, "alt\r\n");
        SaveOrderAs(alt);
        EXPECT_EQ(w->OrderName(), alt);
        EXPECT_EQ(FilesOf(orders, alt), (Names{alt + ".S01", alt + ".S02", alt + ".Z01", alt + ".Z02"}));
        answers_ = {IDNO};
        Menu(ui().MMAuftr, ui().MMAuftrExit);
        ASSERT_EQ(AuftrFormCount, 0);

        // Opened again, the order has the rows it was saved with.
        w = OpenOrder(alt + ".S01");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Doc().Ord.Elemente.size(), rows);
        answers_ = {IDNO};
        Menu(ui().MMAuftr, ui().MMAuftrExit);
        ASSERT_EQ(AuftrFormCount, 0);

        // The medium holds an older copy of more files in another spelling.
        for (const char* ext : {".s01", ".s02", ".s03", ".n02"})
            WriteAll(medium + lower + ext, "alt\r\n");
        messages_.clear();
        typed_ = alt + ".S01";
        Menu(ui().MMAuftr, ui().MMAMAUFTRDISK);
        EXPECT_TRUE(messages_.empty()) << messages_.front();
        EXPECT_EQ(FilesOf(medium, alt), FilesOf(orders, alt));
        for (const std::string& f : FilesOf(orders, alt))
            EXPECT_EQ(ReadAll(medium + f), ReadAll(orders + f)) << f;
    }
    // The sample and every program are as they were.
    EXPECT_EQ(ReadAll(orders + "Unterschrank.S01") + ReadAll(orders + "Unterschrank.S02"), sample);
    EXPECT_EQ(listFilesNoCase(folder_ + "NCDaten/", "*"), programs);
    for (const auto& [nc, bytes] : ncBefore)
        EXPECT_EQ(ReadAll(nc), bytes) << nc;
}
