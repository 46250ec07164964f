// A collective order whose listed order's save was killed: its opening
// finishes what the order's own opening finishes, and says what it cannot.
#include "FilesSupport.h"
#include "KilledSave.h"

#include "common/Paths.h"
#include "order/files/CollectiveOrder.h"
#include "platform/FileGroup.h"
#include "platform/PathUtil.h"
#include "platform/StagedFiles.h"
#include "tests/support/CaseInsensitiveFolder.h"
#include "tests/support/OtherProcess.h"

#include <gtest/gtest.h>

#include <memory>

using namespace velto;
using namespace velto::test;

namespace {

constexpr int Rows = 12;

// The folder of the order and the collective: a FAT stick (no second
// names: a replaced file is renamed aside before the new one is renamed
// in, and between the two the order's file is missing), or one of the
// disk (a save makes the old file's second name there, but takes back a
// file set aside all the same).
enum class Place { Disk, FatStick };

class CollectiveOfAKilledSave : public ::testing::TestWithParam<Place> {
protected:
    void SetUp() override
    {
        if (GetParam() == Place::FatStick) {
            stick_ = std::make_unique<CaseInsensitiveFolder>(CaseInsensitiveFolder::Kind::FatStick);
            if (!stick_->available())
                GTEST_SKIP() << "No folder without links here: " << stick_->whyUnavailable();
        }
        Stucklistenpfad = path();
    }
    void TearDown() override { Stucklistenpfad = orders_; }
    std::string path() const { return stick_ ? stick_->path() : disk_.path(); }
    std::string file(const std::string& Name) const { return path() + Name; }

private:
    std::string orders_ = Stucklistenpfad;
    TempFolder disk_;
    std::unique_ptr<CaseInsensitiveFolder> stick_;
};

} // namespace

// The save of an order of two materials is killed between the two renames
// of one of its files on a folder without second names: the old file set
// aside, the new one not yet in its place, so that nothing stands at the
// file's name. The collective order that lists the order's files opens
// all the same, with the order's older version whole and without a word,
// and leaves nothing of the killed save, as the order's own opening does.
TEST_P(CollectiveOfAKilledSave, OpensWhereTheKilledSaveLeftAFileSetAside)
{
    const std::string order = file("Kill.S01"), collective = file("Alle.S00");
    ASSERT_TRUE(saveGeneratedOrder(order, 1, 2, Rows));
    ASSERT_TRUE(WriteCollectiveOrderFile(collective, {"Kill.S01", "Kill.S02"}, path()));
    const std::vector<std::string> files = namesStartingWith(path(), "Kill.");
    ASSERT_EQ(files.size(), 8u);
    for (const std::string& name : files) {
        SCOPED_TRACE(name + " set aside");
        ASSERT_TRUE(saveGeneratedOrder(order, 1, 2, Rows));
        OtherProcess killed([&](OtherProcess&) {
            const SafeFilePutHook hook([&](const std::string& f) {
                if (fileNamePart(f) == name)
                    ::_exit(9);
                return 0;
            });
            return saveGeneratedOrder(order, 2, 2, Rows) ? 0 : 1;
        });
        ASSERT_EQ(killed.finish(), 9);
        // The rename the kill came before: the file's own name aside, under
        // the name its staged file gives it.
        std::string aside;
        for (const std::string& hidden : hiddenEntries(path()))
            if (const staging::StagedName n = staging::parseStagedName(hidden);
                n.kind == staging::StagedKind::New && n.target == name)
                aside = staging::groupFileName(name, n.token, std::stoi(n.index), staging::StagedKind::Old);
        ASSERT_FALSE(aside.empty());
        ASSERT_EQ(::rename(file(name).c_str(), file(aside).c_str()), 0);
        RecordingUi ui;
        TOrderDoc doc;
        EXPECT_TRUE(LoadOrderFile(doc, collective, true, &ui));
        EXPECT_EQ(ui.texts, std::vector<std::string>{});
        EXPECT_EQ(orderVersion(doc, Rows, 2), 1);
        EXPECT_EQ(hiddenEntries(path()), std::vector<std::string>{});
        EXPECT_EQ(wholeOrderVersion(order, 2, Rows), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, CollectiveOfAKilledSave, ::testing::Values(Place::Disk, Place::FatStick),
                         [](const ::testing::TestParamInfo<Place>& p) {
                             return p.param == Place::Disk ? "Disk" : "FatStick";
                         });
