// Saves and copies to the medium killed at any moment: the order is one
// whole version at its next opening, what the killed save left goes then,
// and an older version left aside by a save whose commit was decided never
// comes back, whatever another tool did with the order's files meanwhile.
#include "FilesSupport.h"

#include "common/Paths.h"
#include "exchange/ExportRun.h"
#include "order/files/CollectiveOrder.h"
#include "order/files/CopyToMedium.h"
#include "platform/CaseFold.h"
#include "platform/FileGroup.h"
#include "platform/PathUtil.h"
#include "tests/support/OtherProcess.h"
#include "tests/support/OtherUsers.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <set>

using namespace velto;
using namespace velto::test;

namespace {

constexpr int Rows = 60;

// Work in a child process, killed (exit code 9) right before step Kill of
// its commit (1: the first put in place), or right before the first old
// file is dropped once the commit is decided (Kill 0): the first step that
// names a file a second time. The child's exit code.
int killedAt(int Kill, const std::function<bool()>& Work)
{
    OtherProcess child([&](OtherProcess&) {
        int step = 0;
        std::set<std::string> named;
        const SafeFilePutHook hook([&](const std::string& f) {
            const bool again = !named.insert(f).second;
            if ((Kill > 0 && ++step == Kill) || (Kill == 0 && again))
                ::_exit(9);
            return 0;
        });
        return Work() ? 0 : 1;
    });
    return child.finish();
}

// Every name of Folder that begins with Prefix (in any letter case).
std::vector<std::string> namesStartingWith(const std::string& Folder, const std::string& Prefix)
{
    std::vector<std::string> out;
    for (const auto& [name, what] : snapshot(Folder))
        if (name.size() >= Prefix.size() && equalsNoCase(name.substr(0, Prefix.size()), Prefix))
            out.push_back(name);
    return out;
}

} // namespace

// A save of a smaller version (two materials over three) is killed once its
// commit is decided, before it drops the older files it left aside. Another
// tool then removes the order, or renames its files to lower case. A save
// of another order in that folder, by a new run of the program (a process
// that has not written there yet), tidies the folder: the removed order
// does not come back, and the renamed order opens as it was saved.
TEST(KilledSave, AnOlderVersionLeftAsideByADecidedSaveNeverComesBack)
{
    for (const bool removed : {true, false}) {
        SCOPED_TRACE(removed ? "the order removed" : "the order renamed to lower case");
        TempFolder t;
        const std::string order = t.file("Kill.S01");
        OtherProcess first([&](OtherProcess&) { return saveGeneratedOrder(order, 1, 3, Rows) ? 0 : 1; });
        ASSERT_EQ(first.finish(), 0);
        ASSERT_EQ(killedAt(0, [&] { return saveGeneratedOrder(order, 2, 2, Rows); }), 9);
        ASSERT_FALSE(hiddenEntries(t.path()).empty()) << "the killed save left nothing aside";
        std::vector<std::string> renamed;
        for (const std::string& name : namesStartingWith(t.path(), "Kill.")) {
            std::string lower = name;
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            renamed.push_back(lower);
            const std::string path = t.file(name);
            ASSERT_EQ(removed ? std::remove(path.c_str()) : std::rename(path.c_str(), t.file(lower).c_str()), 0);
        }
        OtherProcess other([&](OtherProcess&) { return saveGeneratedOrder(t.file("Andere.S01"), 1, 1, Rows) ? 0 : 1; });
        ASSERT_EQ(other.finish(), 0);
        // The killed save's lock of the order stays until the order is next
        // opened or saved.
        EXPECT_EQ(hiddenEntries(t.path()), std::vector<std::string>{".kill.lock"});
        if (removed) {
            EXPECT_EQ(namesStartingWith(t.path(), "Kill."), std::vector<std::string>{});
        } else {
            EXPECT_EQ(namesStartingWith(t.path(), "Kill."), renamed);
            EXPECT_EQ(wholeOrderVersion(t.file("kill.s01"), 2, Rows), 2);
        }
    }
}

// A save killed before each step of its commit in turn: the next opening
// reads one whole version, the old one or, once the commit was decided, the
// new one, and leaves nothing of the killed save beside the order's files.
TEST(KilledSave, TheOpeningAfterAKilledSaveLeavesNoFileOfIt)
{
    TempFolder t;
    const std::string order = t.file("Kill.S01");
    int code = 9;
    for (int kill = 1; code == 9; ++kill) {
        SCOPED_TRACE("killed before step " + std::to_string(kill));
        ASSERT_LT(kill, 100);
        ASSERT_TRUE(saveGeneratedOrder(order, 1, 3, Rows));
        code = killedAt(kill, [&] { return saveGeneratedOrder(order, 2, 2, Rows); });
        ASSERT_TRUE(code == 9 || code == 0) << code;
        const int version = wholeOrderVersion(order, 3, Rows) == 1 ? 1 : wholeOrderVersion(order, 2, Rows);
        EXPECT_TRUE(version == 1 || version == 2) << version;
        EXPECT_EQ(hiddenEntries(t.path()), std::vector<std::string>{});
    }
}

// A save killed before each step of its commit in turn, and the order
// then read by a user who may not write in its folder (as from a medium
// mounted read-only), who cannot finish what the save left: the opening
// reads one whole version, or nothing and says that a save of the order
// was interrupted and is finished where the order can be written; so does
// a collective order that lists it, and so do the copy of the order to the
// medium and its export. Nothing changes in the folder then,
// and the next opening by its owner finishes the save.
TEST(KilledSave, AReaderThatCannotFinishTheSaveReadsNoMixedOrder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "switching users needs root";
    TempFolder t;
    ASSERT_EQ(::chmod(t.path().c_str(), 0755), 0);
    const std::string order = t.file("Kill.S01"), collective = t.file("Alle.S00"), medium = t.file("Medium/");
    ASSERT_EQ(::mkdir(medium.c_str(), 0755), 0);
    const std::string told = OrderSaveInterruptedMessage("Kill");
    int code = 9, refused = 0;
    for (int kill = 1; code == 9; ++kill) {
        SCOPED_TRACE("killed before step " + std::to_string(kill));
        ASSERT_LT(kill, 100);
        ASSERT_TRUE(saveGeneratedOrder(order, 1, 3, Rows));
        if (kill == 1) {
            ASSERT_TRUE(WriteCollectiveOrderFile(collective, {"Kill.S01"}, t.path()));
        }
        code = killedAt(kill, [&] { return saveGeneratedOrder(order, 2, 2, Rows); });
        ASSERT_TRUE(code == 9 || code == 0) << code;
        const auto before = snapshot(t.path());
        OtherProcess reader([&](OtherProcess&) {
            if (!OtherUsers::become(65534, 022))
                return 10;
            RecordingUi ui;
            TOrderDoc doc;
            if (OpenOrderFiles(doc, order, &ui)) {
                const int version = test::orderVersion(doc, Rows, 3) == 1 ? 1 : test::orderVersion(doc, Rows, 2);
                return version == 1 || version == 2 ? 0 : 2;
            }
            if (ui.texts != std::vector<std::string>{told} || !doc.Ord.Elemente.empty())
                return 3;
            Stucklistenpfad = t.path();
            TOrderDoc listed;
            RecordingUi said;
            if (LoadOrderFile(listed, collective, true, &said) || said.texts != std::vector<std::string>{told}
                || !listed.Ord.Elemente.empty())
                return 4;
            RecordingUi copying;
            if (!CopyOrdersToMedium({order}, t.path(), medium, "Kopie", &copying).Copied.empty()
                || copying.texts != std::vector<std::string>{OrderSaveInterruptedMessage("Kill", TOrderCopy::ToMedium)})
                return 5;
            ExportUnit::TExportRunData exported;
            return ExportUnit::ReadExportOrder(order, exported)
                    && exported.Refused == OrderSaveInterruptedMessage("Kill", TOrderCopy::Export)
                    && exported.Ord.Elemente.empty()
                ? 1
                : 6;
        });
        const int read = reader.finish();
        EXPECT_TRUE(read == 0 || read == 1) << read;
        refused += read == 1;
        EXPECT_TRUE(snapshot(t.path()) == before) << "the reader changed the folder";
        const int version = wholeOrderVersion(order, 3, Rows) == 1 ? 1 : wholeOrderVersion(order, 2, Rows);
        EXPECT_TRUE(version == 1 || version == 2) << version;
        EXPECT_EQ(hiddenEntries(t.path()), std::vector<std::string>{});
    }
    EXPECT_GT(refused, 0) << "no step left a save that the reader could not finish";
}

// The medium holds an older copy of the order with a third material. The
// copy of the order (two materials) is killed before each step of its
// commit in turn: the next opening of the medium's order reads one whole
// version, the older copy or the new one, never a mix, and leaves nothing
// of the killed copy; the next copy then puts the new one there whole.
TEST(KilledSave, ACopyToTheMediumKilledAtAnyStepLeavesOneVersion)
{
    TempFolder t;
    const std::string orders = t.file("Auftraege/"), medium = t.file("Medium/"), nc = t.file("NC/");
    for (const std::string& f : {orders, medium, nc})
        ASSERT_EQ(::mkdir(f.c_str(), 0755), 0);
    ASSERT_TRUE(saveGeneratedOrder(orders + "Kill.S01", 2, 2, Rows));
    // Another order on the medium, with a program: never touched.
    ASSERT_TRUE(saveGeneratedOrder(medium + "Andere.S01", 1, 1, Rows));
    writeBytes(medium + "Andere#Eiche.nc1", "N10 G0\r\n");
    std::map<std::string, std::string> others;
    for (const std::string& name : namesStartingWith(medium, "Andere"))
        others[name] = readBytes(medium + name);
    auto othersNow = [&] {
        std::map<std::string, std::string> now;
        for (const std::string& name : namesStartingWith(medium, "Andere"))
            now[name] = readBytes(medium + name);
        return now;
    };
    auto copy = [&] {
        RecordingUi ui;
        const std::size_t copied = CopyOrdersToMedium({orders + "Kill.S01"}, nc, medium, "Kopie", &ui).Copied.size();
        for (const std::string& text : ui.texts)
            ADD_FAILURE() << text;
        return copied > 0 && ui.texts.empty();
    };
    int code = 9;
    for (int kill = 1; code == 9; ++kill) {
        SCOPED_TRACE("killed before step " + std::to_string(kill));
        ASSERT_LT(kill, 100);
        ASSERT_TRUE(saveGeneratedOrder(medium + "Kill.S01", 1, 3, Rows));
        code = killedAt(kill, copy);
        ASSERT_TRUE(code == 9 || code == 0) << code;
        const bool older = wholeOrderVersion(medium + "Kill.S01", 3, Rows) == 1;
        EXPECT_TRUE(older || wholeOrderVersion(medium + "Kill.S01", 2, Rows) == 2) << "the medium's order is mixed";
        EXPECT_EQ(hiddenEntries(medium), std::vector<std::string>{});
        EXPECT_EQ(othersNow(), others);
        EXPECT_TRUE(copy());
        EXPECT_EQ(wholeOrderVersion(medium + "Kill.S01", 2, Rows), 2);
        EXPECT_EQ(namesStartingWith(medium, "Kill."), namesStartingWith(orders, "Kill."));
    }
}
