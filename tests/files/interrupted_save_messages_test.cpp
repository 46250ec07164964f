// What a user is told where another's killed save of an order cannot be
// finished by this user: who can finish it, and how, said so that it is
// true; each told way is then tried. Switching users needs root; elsewhere
// the tests are skipped.
#include "FilesSupport.h"
#include "KilledSave.h"

#include "common/Language.h"
#include "common/Paths.h"
#include "order/files/CollectiveOrder.h"
#include "tests/support/OtherProcess.h"
#include "tests/support/OtherUsers.h"

#include <gtest/gtest.h>

#include <pwd.h>

using namespace velto;
using namespace velto::test;

namespace {

constexpr int Rows = 12;

// Work as user Id with the umask Mask and the English texts, in another
// process; its result.
int asUser(uid_t Id, mode_t Mask, const std::string& English, const std::function<int()>& Work)
{
    OtherProcess p([&](OtherProcess&) {
        if (!OtherUsers::become(Id, Mask))
            return 10;
        const LanguageFileScope language(English);
        return Work();
    });
    return p.finish();
}

std::string nameOf(uid_t Id)
{
    const passwd* user = ::getpwuid(Id);
    return user ? user->pw_name : std::to_string(Id);
}

// Two users of a folder, and the English texts both may read.
class InterruptedSaveMessages : public ::testing::Test {
protected:
    // The folder Name with Mode; false, with Why set, where the test
    // cannot switch users.
    bool make(const std::string& Name, mode_t Mode, std::string& Why)
    {
        if (!users.make(t, Name, Mode, Why))
            return false;
        english = users.readableCopy(std::string(VELTO_SOURCE_DIR) + "/data/SPRACHEN/English.txt");
        Why = "the English texts cannot be copied";
        return !english.empty();
    }
    TempFolder t;
    OtherUsers users;
    std::string english;
};

} // namespace

// In a folder with the sticky bit (the administrator's, as /tmp is) a
// save of user A's order is killed before each step of its commit in turn,
// a save by the administrator or by A. Where user B (and, after the
// administrator's save, A) cannot finish it, the opening of the order and
// of a collective order that lists it say who can (the administrator, or
// A and the administrator), each that its order was not opened. The one
// named then opens the order whole.
TEST_F(InterruptedSaveMessages, InAStickyFolderTheRefusalNamesWhoCanFinishTheSave)
{
    if (std::string why; !make("sticky", 01777, why))
        GTEST_SKIP() << why;
    const std::string order = users.folder + "Kill.S01", collective = users.folder + "Alle.S00";
    const uid_t a = users.first, b = users.second;
    struct Case {
        uid_t saver;
        std::string who;              // who the refusal names
        std::vector<uid_t> refused;   // the users refused
    };
    const Case cases[] = {
        {0, "the administrator", {b, a}},
        {a, "the user " + nameOf(a) + " or the administrator", {b}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("saved by " + nameOf(c.saver));
        const std::string told = "A save of order Kill was interrupted; its files are of two saves. Only " + c.who
            + " can finish it, by opening the order: in this folder only a file's owner, the folder's owner or the "
              "administrator may replace the file.";
        // The opening as user Id: 0 refused as told (the order and the
        // collective alike), 1 read whole, 2 otherwise.
        auto opening = [&](uid_t Id) {
            return asUser(Id, 022, english, [&] {
                RecordingUi ui;
                TOrderDoc doc;
                if (OpenOrderFiles(doc, order, &ui))
                    return orderVersion(doc, Rows, 2) > 0 && ui.texts.empty() ? 1 : 2;
                Stucklistenpfad = users.folder;
                RecordingUi said;
                TOrderDoc listed;
                const bool refused = ui.texts == std::vector<std::string>{told + "\rThe order was not opened."}
                    && !LoadOrderFile(listed, collective, true, &said)
                    && said.texts == std::vector<std::string>{told + "\rThe collective order was not opened."};
                return refused ? 0 : 2;
            });
        };
        bool seen = false;
        int code = 9;
        for (int kill = 1; code == 9 && !seen; ++kill) {
            SCOPED_TRACE("killed before step " + std::to_string(kill));
            ASSERT_LT(kill, 100);
            for (const std::string& name : namesStartingWith(users.folder, ""))
                ASSERT_EQ(::unlink((users.folder + name).c_str()), 0);
            ASSERT_EQ(asUser(a, 022, english,
                             [&] {
                                 return saveGeneratedOrder(order, 1, 2, Rows)
                                         && WriteCollectiveOrderFile(collective, {"Kill.S01", "Kill.S02"}, users.folder)
                                     ? 0
                                     : 1;
                             }),
                      0);
            code = killedAt(kill, [&] { return OtherUsers::become(c.saver, 022) && saveGeneratedOrder(order, 2, 2, Rows); });
            ASSERT_TRUE(code == 9 || code == 0) << code;
            if (opening(b) != 0)
                continue;
            seen = true;
            for (const uid_t refused : c.refused)
                EXPECT_EQ(opening(refused), 0) << nameOf(refused);
            EXPECT_EQ(opening(c.saver), 1) << "the one named could not finish the save";
            EXPECT_EQ(opening(b), 1);
        }
        EXPECT_TRUE(seen) << "no step left a save that B could not finish";
    }
}

// User B's save of a new order under the umask 077 is killed before it put
// a file in place, and its journal is one A may not read (as an older
// version wrote it). A's save of an order of that name is refused: there
// is no order to open, and the message says who finishes the save and how.
// That done, A's save goes through.
TEST_F(InterruptedSaveMessages, AnotherUsersKilledSaveOfANewOrderSaysHowItIsFinished)
{
    if (std::string why; !make("shared", 0777, why))
        GTEST_SKIP() << why;
    const std::string order = users.folder + "Neu.S01", journal = users.folder + ".Neu.journal";
    const uid_t a = users.first, b = users.second;
    OtherProcess killed([&](OtherProcess&) {
        if (!OtherUsers::become(b, 077))
            return 10;
        const SafeFilePutHook hook([](const std::string&) -> int { ::_exit(9); });
        return saveGeneratedOrder(order, 1, 2, Rows) ? 0 : 1;
    });
    ASSERT_EQ(killed.finish(), 9);
    ASSERT_EQ(::chmod(journal.c_str(), 0600), 0);
    const std::string told = "A save of the new order Neu by the user " + nameOf(b)
        + " was interrupted, and your user may not read its journal. That user or the administrator finishes it "
          "by saving an order Neu here; until then the name is taken.\rThe order was not saved; its previous files "
          "are unchanged.";
    auto save = [&](uid_t Id, int Version) {
        return asUser(Id, 022, english, [&] {
            RecordingUi ui;
            if (saveGeneratedOrder(order, Version, 2, Rows, &ui))
                return ui.texts.empty() ? 0 : 1;
            return ui.texts == std::vector<std::string>{told} ? 2 : 3;
        });
    };
    EXPECT_EQ(save(a, 1), 2);
    EXPECT_EQ(save(b, 2), 0);
    EXPECT_EQ(save(a, 3), 0);
    EXPECT_EQ(wholeOrderVersion(order, 2, Rows), 3);
    EXPECT_EQ(hiddenEntries(users.folder), std::vector<std::string>{});
}
