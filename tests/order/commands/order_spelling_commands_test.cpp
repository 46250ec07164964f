// The main window's save and save as of orders on a folder that takes
// names without regard to letter case (a FAT stick, a Windows share), over
// orders whose files another tool spelt otherwise: afterwards the folder
// holds exactly the saved order, each file once, and it opens whole.
#include "tests/support/OrderGen.h"
#include "common/Language.h"
#include "common/Paths.h"
#include "order/AuftrForm.h"
#include "order/files/OrderFiles.h"
#include "platform/CaseFold.h"
#include "platform/FileRegistry.h"
#include "platform/PathUtil.h"
#include "tests/order/commands/MainWindowFixture.h"
#include "tests/support/CaseInsensitiveFolder.h"
#include "tests/support/FileBytes.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>

using namespace velto;
using namespace velto::test;

namespace {

constexpr int Rows = 9;

class OrderSpellingCmdTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        std::filesystem::copy(std::string(VELTO_SOURCE_DIR) + "/data", prog_, std::filesystem::copy_options::recursive);
        for (const char* sub : {"Auftraege", "Material", "NCDaten"})
            QDir().mkpath(QString::fromStdString(prog_ + sub));
        StartMainWindow();
        // The generated orders' materials, so that opening asks nothing.
        for (const char* m : {"Platte 1", "Platte 2", "Platte 3"})
            writeBytes(Materiallistenpfad + m + ".vmf", "O1000 0 0 0 0 0\r\n");
        main_->ChooseFiles = [this](const std::string&, const std::string&, const std::string&, bool,
                                    std::vector<std::string>& out) {
            if (choices_.empty())
                return false;
            out = {choices_.front()};
            choices_.pop_front();
            return true;
        };
    }

    // Version Version of a generated order of Materials materials saved as
    // Base in the folder, each file then spelt in lower case.
    void writeLowerCaseOrder(const std::string& Base, int Materials, int Version)
    {
        TOrderDoc doc;
        test::fillOrder(doc, Rows, Materials, Version);
        ASSERT_TRUE(SaveOrderFile(doc, folder_.file(Base + ".S01"), nullptr));
        doc.ReleaseFile();
        for (const std::string& name : listFilesNoCase(folder_.path(), Base + ".*")) {
            const std::string bytes = readBytes(folder_.file(name));
            ASSERT_EQ(std::remove(folder_.file(name).c_str()), 0);
            writeBytes(folder_.file(foldCase(name)), bytes);
        }
    }

    // The names of the folder's files in lower case (the order's lock left
    // out), each expected once.
    std::set<std::string> namesInFolder() const
    {
        std::set<std::string> out;
        for (const std::string& name : listFilesNoCase(folder_.path(), "*"))
            EXPECT_TRUE(out.insert(foldCase(name)).second) << name << " twice";
        return out;
    }

    // The order Base of two materials, read whole as a new window reads it:
    // every value of every file of version Version.
    void expectWholeOrder(const std::string& Base, int Version)
    {
        std::set<std::string> expected;
        for (const char* ext : {".s01", ".s02", ".n01", ".n02", ".f01", ".f02", ".z01", ".z02"})
            expected.insert(foldCase(Base) + ext);
        EXPECT_EQ(namesInFolder(), expected);
        TOrderDoc doc;
        ASSERT_TRUE(OpenOrderFiles(doc, folder_.file(Base + ".S01"), nullptr));
        EXPECT_EQ(test::orderVersion(doc, Rows, 2), Version);
        for (const auto& row : doc.Ord.Elemente)
            EXPECT_EQ(row->GWlinks, Currency::fromInt(Version)) << row->Nr;
    }

    // Every value of the window's order that a generated order's version
    // marks, changed in place (the window's grid shows those rows).
    static void markVersion(TOrderDoc& Doc, int Version)
    {
        for (const auto& row : Doc.Ord.Elemente) {
            row->stuck = Version;
            row->Nuten.at(0).NutWert1 = Currency::fromInt(Version);
            if (row->FensterDaten)
                for (int w = 0; w < 2; ++w)
                    row->Fenster[static_cast<std::size_t>(w)].FensterWert1 = Currency::fromInt(Version);
            row->GWlinks = Currency::fromInt(Version);
        }
    }

    void closeWithoutSaving()
    {
        answers_ = {IDNO};
        main_->MMAuftrExitClick();
        QCoreApplication::processEvents();
    }

    CaseInsensitiveFolder folder_;
    std::deque<std::string> choices_;
};

} // namespace

// An order opened from "kunde1.s01": saved there (the window's own hold is
// no hold of another), and saved as its own name, answering Yes, without
// losing a file. The window holds the order's one first file throughout.
TEST_F(OrderSpellingCmdTest, AnOrderOpenedFromAnotherSpellingIsSavedAndSavedAsItself)
{
    SKIP_WITHOUT_CASE_INSENSITIVE_FOLDER(folder_);
    writeLowerCaseOrder("kunde1", 2, 1);
    choices_ = {folder_.file("kunde1.s01")};
    main_->MMAuftroffnenClick();
    TFormAuftr* w = Active();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(messages_.empty()) << messages_.front().text;

    markVersion(w->Doc(), 2);
    main_->MMAuftrSaveClick();
    EXPECT_TRUE(messages_.empty()) << messages_.front().text;
    EXPECT_EQ(FileRegistry::instance().filesOf(&w->Doc()).size(), 1u);
    EXPECT_FALSE(FileRegistry::instance().mayWrite(folder_.file("KUNDE1.S01")));

    markVersion(w->Doc(), 3);
    choices_ = {folder_.file("kunde1")};
    answers_ = {IDYES};
    main_->MMAuftrSaveAsClick();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].text.find(FileExist1), std::string::npos);
    EXPECT_EQ(FileRegistry::instance().filesOf(&w->Doc()).size(), 1u);

    closeWithoutSaving();
    expectWholeOrder("kunde1", 3);
}

// Save As "ALT" over an order of three materials spelt alt.*, and a new
// order saved as "NEU" over neu.*, both answering Yes: exactly the new
// order is there afterwards.
TEST_F(OrderSpellingCmdTest, SaveAsOverAnOrderSpeltOtherwiseLeavesExactlyTheNewOrder)
{
    SKIP_WITHOUT_CASE_INSENSITIVE_FOLDER(folder_);
    for (const bool newOrder : {false, true}) {
        SCOPED_TRACE(newOrder ? "a new order" : "save as");
        const std::string base = newOrder ? "NEU" : "ALT";
        writeLowerCaseOrder(base, 3, 1);
        if (newOrder) {
            main_->MMAuftrNeuClick();
        } else {
            writeLowerCaseOrder("kunde1", 2, 1);
            choices_ = {folder_.file("kunde1.s01")};
            main_->MMAuftroffnenClick();
        }
        TFormAuftr* w = Active();
        ASSERT_NE(w, nullptr);
        if (newOrder) {
            ASSERT_TRUE(w->Doc().Ord.Elemente.empty());
            test::fillOrder(w->Doc(), Rows, 2, 2);
        } else {
            markVersion(w->Doc(), 2);
        }
        messages_.clear();
        choices_ = {folder_.file(base)};
        answers_ = {IDYES};
        if (newOrder)
            main_->MMAuftrSaveClick();
        else
            main_->MMAuftrSaveAsClick();
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_NE(messages_[0].text.find(FileExist1), std::string::npos);
        EXPECT_EQ(w->OrderName(), base);
        closeWithoutSaving();
        if (!newOrder) {
            // The order it was opened from is not compared.
            for (const std::string& name : listFilesNoCase(folder_.path(), "kunde1.*"))
                ASSERT_EQ(std::remove(folder_.file(name).c_str()), 0);
        }
        expectWholeOrder(base, 2);
        for (const std::string& name : listFilesNoCase(folder_.path(), base + ".*"))
            ASSERT_EQ(std::remove(folder_.file(name).c_str()), 0);
    }
}
