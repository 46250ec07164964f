// Two processes at one order at the same moment, as two instances of the
// program on one order folder are: two saves never interleave their files
// (the second waits for the first, or is refused with a message), and a
// reader neither reads a save half-way nor completes the journal of a save
// still under way.
#include "FilesSupport.h"

#include "tests/support/OrderGen.h"
#include "common/FileMessages.h"
#include "common/Language.h"
#include "common/Paths.h"
#include "order/files/OrderFiles.h"
#include "platform/FileGroup.h"
#include "platform/FileLock.h"
#include "platform/FileTidy.h"
#include "platform/GroupJournal.h"
#include "platform/StagedFiles.h"
#include "platform/SafeFile.h"
#include "tests/support/OtherProcess.h"
#include "tests/support/OtherUsers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <future>
#include <iostream>
#include <pwd.h>

using namespace velto;
using namespace velto::test;
using namespace std::chrono_literals;

namespace {

constexpr int Rows = 30;

bool saveOrder(const std::string& Order, int Version, int Materials, TOrderUi* Ui = nullptr)
{
    return saveGeneratedOrder(Order, Version, Materials, Rows, Ui);
}

int wholeVersion(const std::string& Order, int Materials)
{
    return wholeOrderVersion(Order, Materials, Rows);
}

// The names in Folder.
std::vector<std::string> names(const std::string& Folder)
{
    std::vector<std::string> out;
    for (const auto& [name, what] : snapshot(Folder))
        out.push_back(name);
    return out;
}

// In another process: while the guard lives, the next save stops once
// every file is written beside the old ones, before any is put in place
// (at its journal), says 's' and goes on when told.
SafeFileWriteHook holdAtJournal(OtherProcess& P)
{
    return SafeFileWriteHook([&P, held = false](const std::string& File) mutable {
        if (!held && File.ends_with(".journal")) {
            held = true;
            P.say('s');
            char c;
            P.hear(c);
        }
        return 0;
    });
}

// In another process: a save of version Version with Materials materials,
// held at its journal (holdAtJournal). Exits 0 when the save reported
// success.
int heldSave(OtherProcess& P, const std::string& Order, int Version, int Materials)
{
    const SafeFileWriteHook held = holdAtJournal(P);
    return saveOrder(Order, Version, Materials) ? 0 : 1;
}

// The refusal of a save whose file the window of another instance holds.
std::string heldElsewhere(const std::string& Name)
{
    return Name + " " + Writeprotect1;
}

// The refusal of a save that another instance's save or reading of the
// order kept waiting for the whole wait.
std::string busyForSave(const std::string& Name)
{
    return Name + " " + LangText("ERROR", "AuftragBelegt1") + "\r" + LangText("ERROR", "AuftragBelegt2");
}

// The saves round after round: version Version has this many materials, so
// that the files one save removes are the files another writes.
int materialsOf(int Version)
{
    return 2 + Version % 3;
}

// After round Round, in which versions 2 Round and 2 Round + 1 were saved
// at once: the order is whole and of one of them.
bool wholeOfRound(const std::string& Order, int Round)
{
    TOrderDoc doc;
    if (!OpenOrderFiles(doc, Order, nullptr))
        return false;
    const int m = static_cast<int>(doc.Ord.Materialien.size());
    const int v = test::orderVersion(doc, Rows, m);
    return (v == 2 * Round || v == 2 * Round + 1) && materialsOf(v) == m;
}

// What a save in another process says of itself: '1' saved, 'h' refused
// because a window still held the file, 'm' refused with another message,
// '0' refused without a word.
char saveResult(bool Saved, const RecordingUi& Ui, const std::string& Name)
{
    if (Saved)
        return '1';
    if (Ui.texts.empty())
        return '0';
    return Ui.texts == std::vector<std::string>{heldElsewhere(Name)} ? 'h' : 'm';
}

// The rounds of a test that saves round after round: Few, or as many as
// VELTO_ORDER_SAVE_ROUNDS asks for.
int roundsAsked(int Few)
{
    const char* env = std::getenv("VELTO_ORDER_SAVE_ROUNDS");
    return env ? std::max(1, std::atoi(env)) : Few;
}

} // namespace

TEST(OrderSave, TwoSavesOfOneOrderAtOnceLeaveOneWholeOrder)
{
    TempFolder t;
    const std::string order = t.file("Stress.S01");
    ASSERT_TRUE(saveOrder(order, 1, 3));
    // The first save (three materials) is held with all its files staged;
    // the second (four materials) runs meanwhile. Interleaved, the order
    // would keep the first's three files and the second's fourth.
    OtherProcess first([&](OtherProcess& P) { return heldSave(P, order, 2, 3); });
    char c = 0;
    ASSERT_TRUE(first.listen(c));
    RecordingUi ui;
    CallAtTheLock second([&] { return saveOrder(order, 3, 4, &ui); });
    const bool waited = second.waits();
    first.tell('g');
    const bool saved = second.result();
    EXPECT_EQ(first.finish(), 0); // the first save went through

    // The second waited for the first and then wrote the whole order, or
    // was refused with a message and left the first's whole order: the
    // first took too long, or (for the moment between the end of its save
    // and the end of the process) still held the file.
    if (saved) {
        EXPECT_TRUE(waited);
        EXPECT_TRUE(ui.texts.empty());
        EXPECT_EQ(wholeVersion(order, 4), 3);
    } else {
        ASSERT_EQ(ui.texts.size(), 1u);
        EXPECT_TRUE(ui.texts[0] == busyForSave("Stress.S01") || ui.texts[0] == heldElsewhere("Stress.S01"))
            << ui.texts[0];
        EXPECT_EQ(wholeVersion(order, 3), 2);
    }
    EXPECT_EQ(hiddenEntries(t.path()), std::vector<std::string>{});
}

TEST(OrderSave, ASaveKeptWaitingTooLongWritesNothingAndSaysSo)
{
    TempFolder t;
    const std::string order = t.file("Stress.S01");
    ASSERT_TRUE(saveOrder(order, 1, 3));
    const OrderLockWaitScope wait(300ms);
    OtherProcess first([&](OtherProcess& P) { return heldSave(P, order, 2, 3); });
    char c = 0;
    ASSERT_TRUE(first.listen(c));
    // Saved by a German user, to see the text as that user reads it.
    const LanguageFileScope german(std::string(VELTO_SOURCE_DIR) + "/data/SPRACHEN/Deutsch.txt");
    RecordingUi ui;
    TOrderDoc doc;
    test::fillOrder(doc, Rows, 4, 3);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(SaveOrderFile(doc, order, &ui));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 300ms);
    // Told what happened, and not offered another name for it.
    EXPECT_EQ(ui.texts, std::vector<std::string>{busyForSave("Stress.S01")});
    EXPECT_TRUE(doc.SaveDeclined);
    first.tell('g');
    EXPECT_EQ(first.finish(), 0);
    EXPECT_EQ(wholeVersion(order, 3), 2);
    EXPECT_EQ(hiddenEntries(t.path()), std::vector<std::string>{});
    EXPECT_EQ(ui.texts.at(0),
              "Stress.S01 wird gerade von einer anderen Instanz des Programms gespeichert oder gelesen, und das ist "
              "nicht innerhalb weniger Sekunden fertig geworden.\rDer Auftrag wurde nicht gespeichert; seine Dateien "
              "bleiben, wie die andere Instanz sie hinterlässt. Bitte gleich noch einmal speichern.");
}

// Two instances save an order under one new name at the same moment: the
// second passes the check that no window holds the file, then waits for
// the first, whose window takes the file once its save is done. The second
// leaves that order as it is and says why; it is not overwritten unseen.
TEST(OrderSave, ASaveThatWaitedLeavesTheOrderAnotherWindowNowHolds)
{
    TempFolder t;
    const std::string order = t.file("Bad.S01");
    OtherProcess first([&](OtherProcess& P) {
        const SafeFileWriteHook held = holdAtJournal(P);
        TOrderDoc doc;
        test::fillOrder(doc, Rows, 3, 2);
        if (!SaveOrderFile(doc, order, nullptr))
            return 1;
        P.say('h'); // its window holds the order's file
        char c;
        P.hear(c);
        return 0;
    });
    char c = 0;
    ASSERT_TRUE(first.listen(c));
    RecordingUi ui;
    CallAtTheLock second([&] { return saveOrder(order, 3, 4, &ui); });
    ASSERT_TRUE(second.waits()); // past the check, waiting for the first
    first.tell('g');
    ASSERT_TRUE(first.listen(c));
    EXPECT_FALSE(second.result());
    EXPECT_EQ(ui.texts, std::vector<std::string>{heldElsewhere("Bad.S01")});
    first.tell('e');
    EXPECT_EQ(first.finish(), 0);
    EXPECT_EQ(wholeVersion(order, 3), 2);
    EXPECT_EQ(hiddenEntries(t.path()), std::vector<std::string>{});
}

// Two processes save one order at the same moment, round after round, each
// with its own version and number of materials (so that the files one
// removes are the files the other writes). After every round the order is
// whole and of one of the two saves, and both saves reported success, but
// for a save that met the other's file still held for the moment between
// the end of its save and the end of its document: refused with the
// message, it left the other's order whole.
// VELTO_ORDER_SAVE_ROUNDS asks for more rounds than the few of a test run.
TEST(OrderSave, TwoProcessesSavingOneOrderRoundAfterRound)
{
    TempFolder t;
    const std::string order = t.file("Stress.S01");
    const int rounds = roundsAsked(12);
    ASSERT_TRUE(saveOrder(order, 1, materialsOf(1)));
    OtherProcess other([&](OtherProcess& P) {
        for (char c; P.hear(c);) {
            const int v = static_cast<unsigned char>(c);
            RecordingUi ui;
            const bool saved = saveOrder(order, 2 * v + 1, materialsOf(2 * v + 1), &ui);
            P.say(saved ? '1' : ui.texts == std::vector<std::string>{heldElsewhere("Stress.S01")} ? 'h' : '0');
        }
        return 0;
    });
    int mixed = 0, failed = 0, held = 0;
    for (int r = 0; r < rounds; ++r) {
        const int round = r % 100 + 1;
        other.tell(static_cast<char>(round));
        RecordingUi ui;
        if (saveOrder(order, 2 * round, materialsOf(2 * round), &ui))
            EXPECT_TRUE(ui.texts.empty()) << "a save that succeeded said: " << ui.texts.front();
        else if (ui.texts == std::vector<std::string>{heldElsewhere("Stress.S01")})
            ++held;
        else
            ++failed;
        char c = 0;
        ASSERT_TRUE(other.listen(c));
        if (c == 'h')
            ++held;
        else if (c != '1')
            ++failed;
        if (!wholeOfRound(order, round))
            ++mixed;
    }
    EXPECT_EQ(other.finish(), 0);
    EXPECT_EQ(mixed, 0) << "of " << rounds << " rounds";
    EXPECT_EQ(failed, 0) << "of " << 2 * rounds << " saves";
    EXPECT_LT(held, rounds) << "no round saved both";
    EXPECT_EQ(hiddenEntries(t.path()), std::vector<std::string>{});
}

// A save in another process is putting its files in place: its journal is
// written, one file renamed, the rest still beside their targets. Until it
// ends, a reader of the order (and the tidying of the folder) leaves its
// journal and files to it, and reads the order once it is done.
TEST(OrderSave, AReaderLeavesASaveUnderWayToItAndReadsItsWholeOrder)
{
    TempFolder t, saved;
    const std::string order = t.file("Stress.S01");
    ASSERT_TRUE(saveOrder(order, 1, 3));
    ASSERT_TRUE(saveOrder(saved.file("Stress.S01"), 2, 2)); // what the save writes
    const std::string journal = t.file(".Stress.journal");
    OtherProcess save([&](OtherProcess& P) {
        FileGroupLock saving;
        if (saving.acquire(OrderLockName(t.path(), "Stress"), LockKind::Exclusive, 0ms) != FileGroupLock::Result::Held)
            return 1;
        std::string lines = "velto-file-group 1\n";
        for (const auto& [name, what] : snapshot(saved.path())) {
            if (name[0] == '.')
                continue;
            const std::string temp = "." + name + ".abcdefgh1.tmp";
            writeBytes(t.file(name == "Stress.S01" ? name : temp), what.substr(5));
            lines += "R\t" + temp + "\t" + name + "\n";
        }
        for (const char* gone : {"Stress.S03", "Stress.N03", "Stress.F03", "Stress.Z03"})
            lines += std::string("D\t") + gone + "\n";
        writeBytes(journal, lines);
        P.say('j');
        char c;
        P.hear(c);
        // It completes its own journal and ends.
        return takeBackOrReplayJournal(journal) ? 0 : 2;
    });
    char c = 0;
    ASSERT_TRUE(save.listen(c));
    const auto underWay = names(t.path());
    tidyFolder(t.path(), 0);
    TOrderDoc doc;
    CallAtTheLock read([&] { return OpenOrderFiles(doc, order, nullptr); });
    ASSERT_TRUE(read.waits()); // it waits for the save
    EXPECT_EQ(names(t.path()), underWay); // nothing renamed or removed
    save.tell('g');
    EXPECT_TRUE(read.result());
    EXPECT_EQ(save.finish(), 0);
    EXPECT_EQ(test::orderVersion(doc, Rows, 2), 2);
    EXPECT_EQ(hiddenEntries(t.path()), std::vector<std::string>{});
}

// Two users of a folder they share, as two operators share an order folder
// on a server; skipped where the test cannot switch users.
class OrderSaveOfTwoUsers : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        if (!users.make(t, "shared", 0777, why))
            GTEST_SKIP() << why;
        order = users.folder + "Stress.S01";
    }
    TempFolder t;
    OtherUsers users;
    std::string order;
};

// Two users save one order in a folder they share, one of them with the
// umask 077, round after round: each save waits for the other's, so that
// after every round the order is whole and of one of the two saves, and
// every save either succeeded or said why it did not.
TEST_F(OrderSaveOfTwoUsers, OneOrderRoundAfterRound)
{
    const int rounds = roundsAsked(20);
    // The user with the umask 077 saves the even versions, the other the odd.
    auto user = [&](uid_t Id, mode_t Mask, int Odd) {
        return [this, Id, Mask, Odd](OtherProcess& P) {
            if (!OtherUsers::become(Id, Mask))
                return 1;
            for (char c; P.hear(c);) {
                ::alarm(60); // a minute for each round, however many are asked for
                const int v = 2 * static_cast<unsigned char>(c) + Odd;
                RecordingUi ui;
                P.say(saveResult(saveOrder(order, v, materialsOf(v), &ui), ui, "Stress.S01"));
            }
            return 0;
        };
    };
    OtherProcess a(user(users.first, 077, 0)), b(user(users.second, 022, 1));
    int mixed = 0, silent = 0, refused = 0;
    for (int r = 0; r < rounds; ++r) {
        const int round = r % 100 + 1;
        a.tell(static_cast<char>(round));
        b.tell(static_cast<char>(round));
        for (OtherProcess* user : {&a, &b}) {
            char c = 0;
            ASSERT_TRUE(user->listen(c));
            silent += c == '0';
            refused += c == 'h' || c == 'm';
        }
        if (!wholeOfRound(order, round))
            ++mixed;
    }
    // b, forked after a, holds a's end of its pipe too: b ends first.
    EXPECT_EQ(b.finish(), 0);
    EXPECT_EQ(a.finish(), 0);
    std::cout << rounds << " rounds, " << mixed << " orders not whole, " << refused << " of " << 2 * rounds
              << " saves refused with a message, " << silent << " without\n";
    EXPECT_EQ(mixed, 0) << "of " << rounds << " rounds";
    EXPECT_EQ(silent, 0) << "of " << 2 * rounds << " saves";
    EXPECT_LT(refused, rounds) << "no round saved both";
    EXPECT_EQ(hiddenEntries(users.folder), std::vector<std::string>{});
}

// While a user with the umask 077 puts a save in place, another user's
// save of the order waits for it, and then writes the whole order (or is
// refused with a message while the first's window holds the file): never
// the files of one save beside those of the other.
TEST_F(OrderSaveOfTwoUsers, ASaveUnderWayIsWaitedFor)
{
    OtherProcess first([&](OtherProcess& P) {
        if (!OtherUsers::become(users.first, 077) || !saveOrder(order, 1, 3))
            return 1;
        return heldSave(P, order, 2, 3);
    });
    char c = 0;
    ASSERT_TRUE(first.listen(c));
    OtherProcess second([&](OtherProcess& P) {
        if (!OtherUsers::become(users.second, 022))
            return 1;
        LockWaitHook hook([&](const std::string&) { P.say('W'); });
        RecordingUi ui;
        P.say(saveResult(saveOrder(order, 3, 4, &ui), ui, "Stress.S01"));
        return 0;
    });
    ASSERT_TRUE(second.listen(c));
    EXPECT_EQ(c, 'W') << "the save did not wait for the other user's";
    first.tell('g');
    EXPECT_EQ(first.finish(), 0);
    if (c == 'W') {
        ASSERT_TRUE(second.listen(c));
    }
    EXPECT_EQ(second.finish(), 0);
    if (c == '1') {
        EXPECT_EQ(wholeVersion(order, 4), 3);
    } else {
        EXPECT_EQ(c, 'h');
        EXPECT_EQ(wholeVersion(order, 3), 2);
    }
    EXPECT_EQ(hiddenEntries(users.folder), std::vector<std::string>{});
}

// A lock file that this user may not open (another user's, made unreadable,
// as an older version under the umask 077 left it) says nothing of whether
// a save is under way: the save writes nothing and says why (another name
// may still be chosen), and the opening reads nothing, since it would
// complete the journal of a save maybe still running.
TEST_F(OrderSaveOfTwoUsers, ALockFileTheUserMayNotOpenStopsTheSaveAndTheOpening)
{
    ASSERT_TRUE(saveOrder(order, 1, 3));
    const std::string lock = users.folder + ".stress.lock";
    writeBytes(lock, "");
    ASSERT_EQ(::chown(lock.c_str(), users.first, users.first), 0);
    ASSERT_EQ(::chmod(lock.c_str(), 0600), 0);
    const auto before = snapshot(users.folder);
    // What the user is told, in English, from a language file that user
    // may read.
    const std::string english = users.readableCopy(std::string(VELTO_SOURCE_DIR) + "/data/SPRACHEN/English.txt");
    ASSERT_FALSE(english.empty());
    const LanguageFileScope language(english);
    const std::string told = ".stress.lock\rThe program locks the order against saves at the same time under this "
                            "name, but your user may not read this file (it probably belongs to another user).\rSo "
                            "whether the order is being saved cannot be told. Its owner or the administrator can "
                            "delete the file while nobody saves or opens the order.\r";
    OtherProcess user([&](OtherProcess&) {
        if (!OtherUsers::become(users.second, 022))
            return 1;
        const OrderLockWaitScope wait(50ms);
        RecordingUi saving, opening;
        TOrderDoc doc, read;
        test::fillOrder(doc, Rows, 4, 2);
        if (SaveOrderFile(doc, order, &saving) || doc.SaveDeclined
            || saving.texts != std::vector<std::string>{told + "The order was not saved; its previous files are unchanged."})
            return 2;
        if (OpenOrderFiles(read, order, &opening)
            || opening.texts != std::vector<std::string>{told + "The order was not opened."})
            return 3;
        return 0;
    });
    EXPECT_EQ(user.finish(), 0);
    EXPECT_TRUE(snapshot(users.folder) == before) << "the order's files changed";
}

// A folder with the sticky bit (as /tmp has), in which only a file's owner
// (and the folder's, and the administrator) may replace or remove it;
// skipped where the test cannot switch users.
class OrderSaveInAStickyFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        if (!users.make(t, "sticky", 01777, why))
            GTEST_SKIP() << why;
        order = users.folder + "Stress.S01";
    }
    // Work as user Id with the umask Mask, in another process; its result.
    int as(uid_t Id, mode_t Mask, const std::function<int()>& Work)
    {
        OtherProcess p([&](OtherProcess&) { return OtherUsers::become(Id, Mask) ? Work() : 10; });
        return p.finish();
    }
    // A copy of a shipped language file that both users may read.
    std::string language(const std::string& Name) const
    {
        return users.readableCopy(std::string(VELTO_SOURCE_DIR) + "/data/SPRACHEN/" + Name);
    }
    TempFolder t;
    OtherUsers users;
    std::string order;
};

// Another user's save over the order is refused before anything is
// written, whether everyone may write the order's files (the umask 0) or
// not, and says whose they are, in German and in English. It leaves
// nothing behind, so the owner's next save goes on as before.
TEST_F(OrderSaveInAStickyFolder, AnotherUsersSaveWritesNothingAndTheOwnerSavesOn)
{
    const passwd* owner = ::getpwuid(users.first);
    ASSERT_NE(owner, nullptr);
    const std::string name = owner->pw_name;
    struct Case {
        mode_t mask;
        std::string language, told;
    };
    const Case cases[] = {
        {0, "Deutsch.txt",
         "Die Datei Stress.S01 geh\xc3\xb6rt dem Benutzer " + name
             + ": in diesem Ordner k\xc3\xb6nnen nur er und der Administrator sie ersetzen oder entfernen.\rDer "
               "Auftrag wurde nicht gespeichert, seine bisherigen Dateien sind unver\xc3\xa4ndert."},
        {022, "English.txt",
         "The file Stress.S01 belongs to the user " + name
             + ": in this folder only that user or the administrator can replace or remove it.\rThe order was not "
               "saved; its previous files are unchanged."},
    };
    int version = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        ++version;
        ASSERT_EQ(as(users.first, c.mask, [&] { return saveOrder(order, version, 3) ? 0 : 1; }), 0);
        const auto before = snapshot(users.folder);
        const std::string texts = language(c.language);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(as(users.second, 022,
                     [&] {
                         const LanguageFileScope scope(texts);
                         LoadSharedMessageTexts();
                         RecordingUi ui;
                         if (saveOrder(order, 9, 4, &ui))
                             return 2;
                         return ui.texts == std::vector<std::string>{c.told} ? 0 : 3;
                     }),
                  0);
        EXPECT_TRUE(snapshot(users.folder) == before) << "the refused save left something";
        EXPECT_EQ(wholeVersion(order, 3), version);
    }
    ++version;
    EXPECT_EQ(as(users.first, 0, [&] { return saveOrder(order, version, 2) ? 0 : 1; }), 0);
    EXPECT_EQ(wholeVersion(order, 2), version);
    EXPECT_EQ(hiddenEntries(users.folder), std::vector<std::string>{});
}

// What another user's save over the order left when a version of the
// program did not refuse it up front: its journal, its staged file and a
// second name of the owner's file, none of which the owner may remove. The
// owner's saves go on beside them (with a journal of the owner's own), and
// the other user's next opening of the order removes them.
TEST_F(OrderSaveInAStickyFolder, WhatAnotherUsersDeadSaveLeftKeepsNoOwnerFromSaving)
{
    ASSERT_EQ(as(users.first, 0, [&] { return saveOrder(order, 1, 3) ? 0 : 1; }), 0);
    const std::string token = "b0b0b0b0";
    const staging::GroupStep step{staging::GroupStep::Replace, "Stress.S01",
                                  staging::groupFileName("Stress.S01", token, 0, staging::StagedKind::New),
                                  staging::groupFileName("Stress.S01", token, 0, staging::StagedKind::Old)};
    ASSERT_EQ(as(users.second, 022,
                 [&] {
                     const std::string dir = users.folder;
                     writeBytes(dir + step.staged, "E 1\r\n");
                     writeBytes(dir + staging::groupLockFileName(token), "");
                     writeBytes(dir + ".Stress.journal", staging::formatJournal({step}));
                     return ::link((dir + "Stress.S01").c_str(), (dir + step.aside).c_str());
                 }),
              0);
    for (int version = 2; version <= 3; ++version) {
        SCOPED_TRACE("save " + std::to_string(version));
        EXPECT_EQ(as(users.first, 022,
                     [&] {
                         RecordingUi ui;
                         if (!saveOrder(order, version, 2, &ui) || !ui.texts.empty())
                             return 1;
                         return wholeVersion(order, 2) == version ? 0 : 2;
                     }),
                  0);
    }
    EXPECT_NE(hiddenEntries(users.folder), std::vector<std::string>{}) << "nothing of the dead save is left";
    EXPECT_EQ(as(users.second, 022, [&] { return wholeVersion(order, 2) == 3 ? 0 : 1; }), 0);
    EXPECT_EQ(hiddenEntries(users.folder), std::vector<std::string>{});
}

// Another user's save of a new order is killed before it put any file in
// place, under the umask 077 or 022: it leaves its journal, its staged
// files and its locks, but no file of the order. The owner's save of an
// order of that name goes through all the same and reads back whole, and
// so does the other user's next opening.
TEST_F(OrderSaveInAStickyFolder, AnotherUsersSaveOfANewOrderKilledKeepsTheNameFromNobody)
{
    for (const mode_t mask : {mode_t(077), mode_t(022)}) {
        SCOPED_TRACE(mask == 077 ? "the umask 077" : "the umask 022");
        const std::string base = mask == 077 ? "Neu" : "Neuer", order = users.folder + base + ".S01";
        OtherProcess killed([&](OtherProcess&) {
            if (!OtherUsers::become(users.second, mask))
                return 10;
            const SafeFilePutHook hook([](const std::string&) -> int { ::_exit(9); });
            return saveOrder(order, 1, 2) ? 0 : 1;
        });
        ASSERT_EQ(killed.finish(), 9);
        ASSERT_NE(::access((users.folder + "." + base + ".journal").c_str(), F_OK), -1) << "no journal was left";
        ASSERT_EQ(::access(order.c_str(), F_OK), -1);
        EXPECT_EQ(as(users.first, 022,
                     [&] {
                         RecordingUi ui;
                         if (!saveOrder(order, 2, 3, &ui))
                             return 1;
                         return ui.texts.empty() && wholeVersion(order, 3) == 2 ? 0 : 2;
                     }),
                  0);
        EXPECT_EQ(as(users.second, mask, [&] { return wholeVersion(order, 3) == 2 ? 0 : 1; }), 0);
    }
}

// Another user's file stands at the order journal's name, so that the
// owner's save keeps a journal of its own under a longer name. Where the
// folder takes the order's own names but not that one, the save is
// refused with the other user's file named, not as an order name too long.
TEST_F(OrderSaveInAStickyFolder, AnotherUsersJournalIsNamedWhereItKeepsALongNameFromTheFolder)
{
    int named = 0;
    for (std::size_t length = 215; length <= 240; ++length) {
        const std::string base(length, 'x'), order = users.folder + base + ".S01";
        const std::string journal = users.folder + "." + base + ".journal";
        SCOPED_TRACE("a name of " + std::to_string(length) + " bytes");
        // Whether the owner's save goes through with no journal in the way.
        const bool fits = as(users.first, 022, [&] { return saveOrder(order, 1, 1) ? 0 : 1; }) == 0;
        for (const std::string& name : names(users.folder))
            ASSERT_EQ(::unlink((users.folder + name).c_str()), 0);
        if (!fits)
            continue;
        ASSERT_EQ(as(users.second, 022,
                     [&] {
                         writeBytes(journal, "");
                         return 0;
                     }),
                  0);
        // 0: saved beside the other user's file, 1: refused with it named.
        const int saved = as(users.first, 022, [&] {
            RecordingUi ui;
            if (saveOrder(order, 2, 1, &ui))
                return 0;
            const std::string other = AnotherUsersFileMessage(journal);
            return !other.empty() && ui.texts == std::vector<std::string>{other + "\r" + LangText("ERROR", "NichtGespeichert")}
                ? 1
                : 2;
        });
        EXPECT_TRUE(saved == 0 || saved == 1) << saved;
        named += saved == 1;
        for (const std::string& name : names(users.folder))
            ASSERT_EQ(::unlink((users.folder + name).c_str()), 0);
    }
    EXPECT_GT(named, 0) << "no name fitted the folder but the longer journal's";
}
