// A save whose journal another program takes away while it runs: another
// workstation's opening, through a share whose locks stay on each client
// as sshfs keeps them (neither sees the other's order lock), or a tool
// that removes the journal on a local folder. The save cannot know what
// that program left, and says only what it knows.
#include "FilesSupport.h"
#include "KilledSave.h"

#include "common/FileMessages.h"
#include "common/Language.h"
#include "platform/FileGroup.h"
#include "tests/support/CaseInsensitiveFolder.h"
#include "tests/support/OtherProcess.h"

#include <gtest/gtest.h>

#include <optional>
#include <unistd.h>

using namespace velto;
using namespace velto::test;

namespace {

constexpr int Rows = 30;

// The order's own files of Folder by their bytes (not the hidden ones a
// save leaves).
std::map<std::string, std::string> orderFiles(const std::string& Folder)
{
    auto out = snapshot(Folder);
    std::erase_if(out, [](const auto& e) { return e.first[0] == '.'; });
    return out;
}

} // namespace

// Workstation 1 saves an order of three materials with two, and its save
// is held at one of its steps: before it moves the files of the dropped
// material aside, or once every file is in place and synced. Meanwhile
// another program takes the save's journal away: workstation 2 opens the
// order, which takes the save back (the test folder mounted twice over the
// same files, with local locks and a number for each name, as sshfs gives
// them: one mount for each workstation), or a tool removes the journal on
// a local folder. Workstation 1's save then goes on: it finds its journal
// gone, gives back what it did and says that another program removed or
// took over its journal, without a word of the order's files being
// unchanged. Here, where the other program acted while the save was held,
// the order is as it was before, byte for byte, seen from either mount.
TEST(OrderSaveWhoseJournalIsTaken, TheSaveSaysThatAnotherProgramTookItsJournal)
{
    struct Case {
        const char* what;
        bool atRemoval; // held before it moves the dropped material's first file aside
        int sync;       // else held before this sync of a folder (the journal's is the first)
        bool tool;      // a tool removes the journal, on a local folder
    };
    // The local folder first: where no share can be mounted, the others
    // are skipped.
    const Case cases[] = {
        {"a tool removes the journal once every file is in place", false, 2, true},
        {"held before the dropped material's files are moved aside", true, 0, false},
        {"held once every file is in place", false, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder local;
        std::optional<CaseInsensitiveFolder> one, two;
        if (!c.tool) {
            one.emplace(CaseInsensitiveFolder::Kind::OldShare, CaseInsensitiveFolder::Numbers::PerName,
                        CaseInsensitiveFolder::Locks::Local);
            if (!one->available())
                GTEST_SKIP() << "No share with local locks here: " << one->whyUnavailable();
            two.emplace(CaseInsensitiveFolder::SameFilesAs{*one});
            ASSERT_TRUE(two->available()) << two->whyUnavailable();
        }
        const std::string folder = c.tool ? local.path() : one->path();
        const std::string order = folder + "Kill.S01";
        const std::string other = c.tool ? order : two->file("Kill.S01");
        ASSERT_TRUE(saveGeneratedOrder(order, 1, 3, Rows));
        const auto before = orderFiles(folder);
        const std::string told = TextWithName("ERROR", "SpeichernZurueckgenommen", "Kill");

        OtherProcess first([&](OtherProcess& P) {
            int syncs = 0;
            bool held = false;
            auto hold = [&] {
                held = true;
                P.say('h');
                char go = 0;
                P.hear(go);
            };
            const SafeFilePutHook put([&](const std::string& f) {
                if (c.atRemoval && !held && f.ends_with("03"))
                    hold();
                return 0;
            });
            const SafeFileSyncHook sync([&](const std::string&) {
                if (++syncs == c.sync)
                    hold();
                return 0;
            });
            RecordingUi ui;
            if (saveGeneratedOrder(order, 2, 2, Rows, &ui))
                return 1;
            return ui.texts == std::vector<std::string>{told} ? 0 : 2;
        });
        char held = 0;
        ASSERT_TRUE(first.listen(held)) << "the save did not come to the step";
        if (c.tool) {
            const auto journals = namesStartingWith(folder, ".kill.journal");
            ASSERT_EQ(journals.size(), 1u);
            ASSERT_EQ(::unlink((folder + journals[0]).c_str()), 0);
        } else {
            EXPECT_EQ(wholeOrderVersion(other, 3, Rows), 1); // workstation 2's opening
        }
        first.tell('g');
        EXPECT_EQ(first.finish(), 0) << "1: said saved, 2: said something else";
        EXPECT_TRUE(orderFiles(folder) == before) << "the order is not as it was";
        EXPECT_EQ(wholeOrderVersion(other, 3, Rows), 1);
        EXPECT_EQ(wholeOrderVersion(order, 3, Rows), 1);
        for (const std::string& name : hiddenEntries(folder))
            EXPECT_TRUE(name.ends_with(".lock")) << name;
    }
}
