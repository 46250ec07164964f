// Two workstations that reach one order folder through a share whose locks
// stay on each client, as sshfs keeps them: neither sees the other's order
// lock, so one's opening can take back a save of the other that still runs.
// That save then never says that it saved.
#include "FilesSupport.h"
#include "KilledSave.h"

#include "common/FileMessages.h"
#include "common/Language.h"
#include "platform/FileGroup.h"
#include "tests/support/CaseInsensitiveFolder.h"
#include "tests/support/OtherProcess.h"

#include <gtest/gtest.h>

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

// The test folder mounted twice over the same files, with local locks and
// a number for each name, as sshfs gives them: one mount for each
// workstation. Workstation 1 saves an order of three materials with two,
// and its save is held at one of its last steps: before it moves the files
// of the dropped material aside, or once every file is in place and
// synced. Meanwhile workstation 2 opens the order, which takes the save
// back. Workstation 1's save then goes on: it finds that its journal is
// gone, says that the order was not saved because another program took
// the save back, and the order is as it was before, byte for byte, seen
// from either mount.
TEST(OrderSaveOnAShareWithLocalLocks, ASaveThatAnotherWorkstationTookBackSaysItWasNotSaved)
{
    struct Case {
        const char* what;
        bool atRemoval; // held before it moves the dropped material's first file aside
        int sync;       // else held before this sync of a folder (the journal's is the first)
    };
    const Case cases[] = {
        {"held before the dropped material's files are moved aside", true, 0},
        {"held once every file is in place", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CaseInsensitiveFolder one(CaseInsensitiveFolder::Kind::OldShare, CaseInsensitiveFolder::Numbers::PerName,
                                  CaseInsensitiveFolder::Locks::Local);
        if (!one.available())
            GTEST_SKIP() << "No share with local locks here: " << one.whyUnavailable();
        CaseInsensitiveFolder two(CaseInsensitiveFolder::SameFilesAs{one});
        ASSERT_TRUE(two.available()) << two.whyUnavailable();
        ASSERT_TRUE(saveGeneratedOrder(one.file("Kill.S01"), 1, 3, Rows));
        const auto before = orderFiles(one.path());
        const std::string told =
            TextWithName("ERROR", "SpeichernZurueckgenommen", "Kill") + "\r" + LangText("ERROR", "NichtGespeichert");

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
            if (saveGeneratedOrder(one.file("Kill.S01"), 2, 2, Rows, &ui))
                return 1;
            return ui.texts == std::vector<std::string>{told} ? 0 : 2;
        });
        char held = 0;
        ASSERT_TRUE(first.listen(held)) << "the save did not come to the step";
        EXPECT_EQ(wholeOrderVersion(two.file("Kill.S01"), 3, Rows), 1); // workstation 2's opening
        first.tell('g');
        EXPECT_EQ(first.finish(), 0) << "1: said saved, 2: said something else";
        EXPECT_TRUE(orderFiles(one.path()) == before) << "the order is not as it was";
        EXPECT_EQ(wholeOrderVersion(two.file("Kill.S01"), 3, Rows), 1);
        EXPECT_EQ(wholeOrderVersion(one.file("Kill.S01"), 3, Rows), 1);
        for (const std::string& name : hiddenEntries(one.path()))
            EXPECT_TRUE(name.ends_with(".lock")) << name;
    }
}
