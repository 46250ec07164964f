// Two processes at one order at the same moment, as two instances of the
// program on one order folder are: two saves never interleave their files
// (the second waits for the first, or is refused with a message), and a
// reader neither reads a save half-way nor completes the journal of a save
// still under way.
#include "FilesSupport.h"

#include "tests/support/OrderGen.h"
#include "common/Language.h"
#include "order/OrderFiles.h"
#include "platform/FileLock.h"
#include "platform/SafeFile.h"
#include "tests/support/OtherProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>

using namespace velto;
using namespace velto::test;
using namespace std::chrono_literals;

namespace {

constexpr int Rows = 30;

// Saves version Version of the order with Materials materials.
bool saveOrder(const std::string& Order, int Version, int Materials, TOrderUi* Ui = nullptr)
{
    TOrderDoc doc;
    test::fillOrder(doc, Rows, Materials, Version);
    return SaveOrderFile(doc, Order, Ui);
}

// The version of the order on disk when every file of it is of that one
// save (its rows, its materials, every value); -1 otherwise.
int wholeVersion(const std::string& Order, int Materials)
{
    TOrderDoc doc;
    if (!OpenOrderFiles(doc, Order, nullptr))
        return -1;
    return test::orderVersion(doc, Rows, Materials);
}

// The names in Folder.
std::vector<std::string> names(const std::string& Folder)
{
    std::vector<std::string> out;
    for (const auto& [name, what] : snapshot(Folder))
        out.push_back(name);
    return out;
}

// Nothing but the order's own files is left: no temporary file, no
// journal, no lock.
std::vector<std::string> leftOver(const std::string& Folder)
{
    std::vector<std::string> out;
    for (const auto& [name, what] : snapshot(Folder))
        if (name[0] == '.')
            out.push_back(name);
    return out;
}

// In another process: the next save stops once every file is written
// beside the old ones, before any is put in place (at its journal), says
// 's' and goes on when told.
void holdAtJournal(OtherProcess& P)
{
    setSafeFileWriteHook([&P, held = false](const std::string& File) mutable {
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
    holdAtJournal(P);
    return saveOrder(Order, Version, Materials) ? 0 : 1;
}

// The refusal of a save whose file the window of another instance holds.
std::string heldElsewhere(const std::string& Name)
{
    return Name + " " + Writeprotect1;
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
    auto second = std::async(std::launch::async, [&] { return saveOrder(order, 3, 4, &ui); });
    const bool waited = second.wait_for(400ms) == std::future_status::timeout;
    first.tell('g');
    const bool saved = second.get();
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
        EXPECT_TRUE(ui.texts[0] == OrderBusyMessage("Stress.S01", true) || ui.texts[0] == heldElsewhere("Stress.S01"))
            << ui.texts[0];
        EXPECT_EQ(wholeVersion(order, 3), 2);
    }
    EXPECT_EQ(leftOver(t.path()), std::vector<std::string>{});
}

TEST(OrderSave, ASaveKeptWaitingTooLongWritesNothingAndSaysSo)
{
    TempFolder t;
    const std::string order = t.file("Stress.S01");
    ASSERT_TRUE(saveOrder(order, 1, 3));
    setOrderLockWait(300ms);
    OtherProcess first([&](OtherProcess& P) { return heldSave(P, order, 2, 3); });
    char c = 0;
    ASSERT_TRUE(first.listen(c));
    RecordingUi ui;
    TOrderDoc doc;
    test::fillOrder(doc, Rows, 4, 3);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(SaveOrderFile(doc, order, &ui));
    const auto took = std::chrono::steady_clock::now() - start;
    setOrderLockWait(0ms);
    EXPECT_GE(took, 300ms);
    EXPECT_LT(took, 3s);
    // Told what happened, and not offered another name for it.
    EXPECT_EQ(ui.texts, std::vector<std::string>{OrderBusyMessage("Stress.S01", true)});
    EXPECT_TRUE(doc.SaveDeclined);
    first.tell('g');
    EXPECT_EQ(first.finish(), 0);
    EXPECT_EQ(wholeVersion(order, 3), 2);
    EXPECT_EQ(leftOver(t.path()), std::vector<std::string>{});
    // The texts say it in both languages.
    EXPECT_EQ(OrderBusyMessage("Stress.S01", true),
              "Stress.S01 " + LangText("ERROR", "AuftragBelegt1") + "\r" + LangText("ERROR", "AuftragBelegt2"));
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
        holdAtJournal(P);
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
    auto second = std::async(std::launch::async, [&] { return saveOrder(order, 3, 4, &ui); });
    EXPECT_EQ(second.wait_for(400ms), std::future_status::timeout);
    first.tell('g');
    ASSERT_TRUE(first.listen(c));
    EXPECT_FALSE(second.get());
    EXPECT_EQ(ui.texts, std::vector<std::string>{heldElsewhere("Bad.S01")});
    first.tell('e');
    EXPECT_EQ(first.finish(), 0);
    EXPECT_EQ(wholeVersion(order, 3), 2);
    EXPECT_EQ(leftOver(t.path()), std::vector<std::string>{});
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
    const char* env = std::getenv("VELTO_ORDER_SAVE_ROUNDS");
    const int rounds = env ? std::max(1, std::atoi(env)) : 12;
    auto materials = [](int Version) { return 2 + Version % 3; };
    ASSERT_TRUE(saveOrder(order, 1, materials(1)));
    OtherProcess other([&](OtherProcess& P) {
        for (char c; P.hear(c);) {
            const int v = static_cast<unsigned char>(c);
            RecordingUi ui;
            const bool saved = saveOrder(order, 2 * v + 1, materials(2 * v + 1), &ui);
            P.say(saved ? '1' : ui.texts == std::vector<std::string>{heldElsewhere("Stress.S01")} ? 'h' : '0');
        }
        return 0;
    });
    int mixed = 0, failed = 0, held = 0;
    for (int r = 0; r < rounds; ++r) {
        const int round = r % 100 + 1;
        other.tell(static_cast<char>(round));
        RecordingUi ui;
        if (saveOrder(order, 2 * round, materials(2 * round), &ui))
            ;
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
        TOrderDoc doc;
        ASSERT_TRUE(OpenOrderFiles(doc, order, nullptr));
        const int m = static_cast<int>(doc.Ord.Materialien.size());
        const int v = test::orderVersion(doc, Rows, m);
        if ((v != 2 * round && v != 2 * round + 1) || materials(v) != m)
            ++mixed;
    }
    EXPECT_EQ(other.finish(), 0);
    EXPECT_EQ(mixed, 0) << "of " << rounds << " rounds";
    EXPECT_EQ(failed, 0) << "of " << 2 * rounds << " saves";
    EXPECT_LT(held, rounds) << "no round saved both";
    EXPECT_EQ(leftOver(t.path()), std::vector<std::string>{});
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
        return finishFileGroup(journal) ? 0 : 2;
    });
    char c = 0;
    ASSERT_TRUE(save.listen(c));
    const auto underWay = names(t.path());
    tidyFolder(t.path(), 0);
    TOrderDoc doc;
    auto read = std::async(std::launch::async, [&] { return OpenOrderFiles(doc, order, nullptr); });
    EXPECT_EQ(read.wait_for(400ms), std::future_status::timeout); // it waits for the save
    EXPECT_EQ(names(t.path()), underWay); // nothing renamed or removed
    save.tell('g');
    EXPECT_TRUE(read.get());
    EXPECT_EQ(save.finish(), 0);
    EXPECT_EQ(test::orderVersion(doc, Rows, 2), 2);
    EXPECT_EQ(leftOver(t.path()), std::vector<std::string>{});
}
