// Saves and copies to the medium killed at any moment, on a folder of the
// disk and on a share without rename flags: the order is one whole version
// at its next opening, what the killed save left goes then, and an older
// version left aside never comes back beside what another tool did with
// the order's files meanwhile.
#include "FilesSupport.h"
#include "KilledSave.h"

#include "common/FileMessages.h"
#include "common/Language.h"
#include "common/Paths.h"
#include "exchange/ExportRun.h"
#include "order/files/CollectiveOrder.h"
#include "order/files/CopyToMedium.h"
#include "platform/CaseFold.h"
#include "platform/FileGroup.h"
#include "platform/PathUtil.h"
#include "tests/support/CaseInsensitiveFolder.h"
#include "tests/support/ImmutableFile.h"
#include "tests/support/OtherProcess.h"
#include "tests/support/OtherUsers.h"

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <set>

using namespace velto;
using namespace velto::test;

namespace {

constexpr int Rows = 60;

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

// The folder the kill tests run in: one of the disk, or a share whose
// server knows no rename flags (new names are made by link and unlink),
// which numbers files as the disk does or each name apart (as sshfs does).
// A share is mounted again between a kill and the next opening, as after
// a power cut: it comes back under another device number, and numbers
// its names anew.
enum class Place { Disk, NoRenameFlags, NoRenameFlagsNumberingNames };

class KilledSaveOn : public ::testing::TestWithParam<Place> {
protected:
    void SetUp() override
    {
        if (GetParam() != Place::Disk) {
            share_ = std::make_unique<CaseInsensitiveFolder>(
                CaseInsensitiveFolder::Kind::OldShare, GetParam() == Place::NoRenameFlags
                    ? CaseInsensitiveFolder::Numbers::Stored
                    : CaseInsensitiveFolder::Numbers::PerName);
            if (!share_->available())
                GTEST_SKIP() << "No share without rename flags here: " << share_->whyUnavailable();
        }
    }
    std::string path() const { return share_ ? share_->path() : disk_.path(); }
    std::string file(const std::string& Name) const { return path() + Name; }
    // After a kill: a share is mounted again.
    void attachAgain()
    {
        if (share_) {
            ASSERT_TRUE(share_->remount()) << share_->whyUnavailable();
        }
    }
    // Where the saves are killed here: before each step, while the journal
    // is written, and between the two names of a file (an older file's name
    // aside, and on the share a new file's).
    std::vector<At> killPoints() const { return {At::Step, At::Journal, At::SecondName}; }

private:
    TempFolder disk_;
    std::unique_ptr<CaseInsensitiveFolder> share_;
};

const char* atName(At Where)
{
    return Where == At::Step ? "before step " : Where == At::Journal ? "writing the journal " : "between the names ";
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
            if (LoadOrderFile(listed, collective, true, &said)
                || said.texts != std::vector<std::string>{OrderSaveInterruptedInCollectiveMessage(t.path(), "Kill")}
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

// After a kill that a reader who may not write the folder cannot finish,
// a file manager deletes the order's files. That reader now sees what the
// owner's next opening would leave: the files as the other tool left them,
// not "of two saves", and nothing older comes back for either.
TEST(KilledSave, AReaderThatCannotFinishTheSaveSeesWhatAnotherToolLeft)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "switching users needs root";
    TempFolder t;
    ASSERT_EQ(::chmod(t.path().c_str(), 0755), 0);
    const std::string order = t.file("Kill.S01");
    const std::string told = OrderSaveInterruptedMessage("Kill");
    // Whether user nobody's opening is refused as of two saves.
    auto refusedToNobody = [&] {
        OtherProcess reader([&](OtherProcess&) {
            if (!OtherUsers::become(65534, 022))
                return 10;
            RecordingUi ui;
            TOrderDoc doc;
            const bool read = OpenOrderFiles(doc, order, &ui);
            return !read && ui.texts == std::vector<std::string>{told} ? 1 : 0;
        });
        return reader.finish();
    };
    bool tried = false;
    for (int kill = 1; kill < 100 && !tried; ++kill) {
        SCOPED_TRACE("killed before step " + std::to_string(kill));
        ASSERT_TRUE(saveGeneratedOrder(order, 1, 3, Rows));
        if (killedAt(kill, [&] { return saveGeneratedOrder(order, 2, 2, Rows); }) != 9)
            break;
        const int refused = refusedToNobody();
        ASSERT_TRUE(refused == 0 || refused == 1) << refused;
        if (refused == 1) {
            tried = true;
            for (const QString& f : QDir(QString::fromStdString(t.path())).entryList({"Kill.*"}, QDir::Files))
                ASSERT_EQ(::unlink(t.file(f.toStdString()).c_str()), 0);
            EXPECT_EQ(refusedToNobody(), 0);
            TOrderDoc doc;
            EXPECT_TRUE(OpenOrderFiles(doc, order, nullptr));
            EXPECT_TRUE(doc.Ord.Elemente.empty());
            EXPECT_EQ(hiddenEntries(t.path()), std::vector<std::string>{});
            EXPECT_TRUE(QDir(QString::fromStdString(t.path())).entryList({"Kill.*"}, QDir::Files).isEmpty());
        }
        TOrderDoc finished; // the owner's opening finishes the killed save
        OpenOrderFiles(finished, order, nullptr);
    }
    EXPECT_TRUE(tried) << "no step left a save that the reader could not finish";
}

// The number of materials of the older version and of the new one: fewer
// (older files removed) and more (new files made).
constexpr std::pair<int, int> Versions[] = {{3, 2}, {2, 3}};

// A save killed at each step of its commit in turn: the next opening
// reads one whole version, the old one or, once the commit was decided, the
// new one, and leaves nothing of the killed save beside the order's files.
TEST_P(KilledSaveOn, TheOpeningAfterAKilledSaveLeavesNoFileOfIt)
{
    const std::string order = file("Kill.S01");
    for (const auto& [before, after] : Versions)
        for (const At where : killPoints()) {
            // Before every step the smaller version only: the steps of new
            // files are killed so in the platform's own tests.
            if (where == At::Step && after > before)
                continue;
            int code = 9;
            for (int kill = 1; code == 9; ++kill) {
                SCOPED_TRACE(std::to_string(before) + " to " + std::to_string(after) + " materials, killed "
                             + atName(where) + std::to_string(kill));
                ASSERT_LT(kill, 100);
                ASSERT_TRUE(saveGeneratedOrder(order, 1, before, Rows));
                // A lambda takes a structured binding by an init-capture
                // only: clang 14 refuses to capture the binding itself.
                code = killedAt(
                    kill, [&, materials = after] { return saveGeneratedOrder(order, 2, materials, Rows); }, where);
                ASSERT_TRUE(code == 9 || code == 0) << code;
                attachAgain();
                const int version =
                    wholeOrderVersion(order, before, Rows) == 1 ? 1 : wholeOrderVersion(order, after, Rows);
                EXPECT_TRUE(version == 1 || version == 2) << version;
                EXPECT_EQ(hiddenEntries(path()), std::vector<std::string>{});
            }
        }
}

// The medium holds an older copy of the order, with a third material or
// without it. The copy of the order is killed at each step of its commit
// in turn: the next opening of the medium's order reads one whole version,
// the older copy or the new one, never a mix, and leaves nothing of the
// killed copy; the next copy then puts the new one there whole.
TEST_P(KilledSaveOn, ACopyToTheMediumKilledAtAnyStepLeavesOneVersion)
{
    const std::string orders = file("Auftraege/"), medium = file("Medium/"), nc = file("NC/");
    for (const std::string& f : {orders, medium, nc})
        ASSERT_EQ(::mkdir(f.c_str(), 0755), 0);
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
    for (const auto& [older, copied] : Versions) {
        for (const std::string& name : namesStartingWith(orders, "Kill."))
            ASSERT_EQ(std::remove((orders + name).c_str()), 0);
        ASSERT_TRUE(saveGeneratedOrder(orders + "Kill.S01", 2, copied, Rows));
        for (const At where : killPoints()) {
            if (where == At::Step && copied > older)
                continue;
            int code = 9;
            for (int kill = 1; code == 9; ++kill) {
                SCOPED_TRACE(std::to_string(older) + " to " + std::to_string(copied) + " materials, killed "
                             + atName(where) + std::to_string(kill));
                ASSERT_LT(kill, 100);
                for (const std::string& name : namesStartingWith(medium, "Kill."))
                    ASSERT_EQ(std::remove((medium + name).c_str()), 0);
                ASSERT_TRUE(saveGeneratedOrder(medium + "Kill.S01", 1, older, Rows));
                code = killedAt(kill, copy, where);
                ASSERT_TRUE(code == 9 || code == 0) << code;
                attachAgain();
                const bool isOlder = wholeOrderVersion(medium + "Kill.S01", older, Rows) == 1;
                EXPECT_TRUE(isOlder || wholeOrderVersion(medium + "Kill.S01", copied, Rows) == 2)
                    << "the medium's order is mixed";
                EXPECT_EQ(hiddenEntries(medium), std::vector<std::string>{});
                EXPECT_EQ(othersNow(), others);
                EXPECT_TRUE(copy());
                EXPECT_EQ(wholeOrderVersion(medium + "Kill.S01", copied, Rows), 2);
                EXPECT_EQ(namesStartingWith(medium, "Kill."), namesStartingWith(orders, "Kill."));
            }
        }
    }
}

// A save refused at any step of its commit (the file there cannot take its
// place: a mount point) gives every name it touched back: the order reads
// its older version whole, nothing of the save is left, and the message
// gives the true reason. Unrefused, the save lands whole, also where the
// folder numbers a file's two names apart.
TEST_P(KilledSaveOn, ASaveLandsWholeOrGivesEveryNameBack)
{
    const std::string order = file("Kill.S01");
    const std::string meanwhile = LangText("ERROR", "GleichzeitigErsetzt");
    bool saved = false;
    for (int refuse = 1; !saved; ++refuse) {
        SCOPED_TRACE("refused at step " + std::to_string(refuse));
        ASSERT_LT(refuse, 100);
        ASSERT_TRUE(saveGeneratedOrder(order, 1, 2, Rows));
        RecordingUi ui;
        {
            int step = 0;
            const SafeFilePutHook hook([&](const std::string&) { return ++step == refuse ? EBUSY : 0; });
            saved = saveGeneratedOrder(order, 2, 3, Rows, &ui);
        }
        EXPECT_EQ(wholeOrderVersion(order, saved ? 3 : 2, Rows), saved ? 2 : 1);
        EXPECT_EQ(hiddenEntries(path()), std::vector<std::string>{});
        if (!saved) {
            ASSERT_EQ(ui.texts.size(), 1u);
            EXPECT_NE(ui.texts[0].find(SystemErrorText(EBUSY)), std::string::npos) << ui.texts[0];
            EXPECT_EQ(ui.texts[0].find(meanwhile), std::string::npos) << ui.texts[0];
        } else {
            EXPECT_EQ(ui.texts, std::vector<std::string>{});
        }
        for (const std::string& name : namesStartingWith(path(), "Kill."))
            ASSERT_EQ(std::remove(file(name).c_str()), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, KilledSaveOn,
                         ::testing::Values(Place::Disk, Place::NoRenameFlags, Place::NoRenameFlagsNumberingNames),
                         [](const ::testing::TestParamInfo<Place>& p) {
                             return p.param == Place::Disk           ? "Disk"
                                 : p.param == Place::NoRenameFlags ? "ShareWithoutRenameFlags"
                                                                   : "ShareNumberingEachNameApart";
                         });

// A save of a smaller version of the order (two materials over three), or
// its copy to the medium, stops where it leaves files of the order's older
// version hidden beside it: killed at any step of its commit, before the
// commit is decided or after, or decided but its older files could not be
// removed (the disk reported an error). Another tool then removes the
// order, or renames its files to lower case, and a new run of the program
// saves another order in that folder, which tidies it: the removed order
// does not come back, and no older file comes back beside the renamed
// ones; an order whose save was decided opens as it was saved.
TEST(KilledSave, WhatAnotherToolDidAfterAnInterruptedSaveStands)
{
    TempFolder probe;
    writeBytes(probe.file("x"), "x");
    const bool immutable = ImmutableFile(probe.file("x")).made();
    // One round: the save or copy killed before step Kill, or (Kill 0) done
    // with its older files refusing their removal; Code receives the exit
    // code of the process that saved.
    auto round = [&](bool ToMedium, bool Removed, int Kill, int& Code) {
        Code = -1;
        SCOPED_TRACE(std::string(ToMedium ? "copy to the medium" : "save") + ", "
                     + (Removed ? "removed" : "renamed to lower case") + ", "
                     + (Kill == 0 ? "removals failing" : "killed before step " + std::to_string(Kill)));
        TempFolder t;
        const std::string orders = t.file("Auftraege/"), medium = t.file("Medium/"), nc = t.file("NC/");
        for (const std::string& f : {orders, medium, nc})
            ASSERT_EQ(::mkdir(f.c_str(), 0755), 0);
        const std::string folder = ToMedium ? medium : orders;
        OtherProcess first([&](OtherProcess&) {
            const bool saved = saveGeneratedOrder(folder + "Kill.S01", 1, 3, Rows)
                && (!ToMedium || saveGeneratedOrder(orders + "Kill.S01", 2, 2, Rows));
            return saved ? 0 : 1;
        });
        ASSERT_EQ(first.finish(), 0);
        auto work = [&] {
            if (!ToMedium)
                return saveGeneratedOrder(orders + "Kill.S01", 2, 2, Rows);
            RecordingUi ui;
            return !CopyOrdersToMedium({orders + "Kill.S01"}, nc, medium, "Kopie", &ui).Copied.empty();
        };
        if (Kill > 0) {
            Code = killedAt(Kill, work);
        } else {
            OtherProcess saver([&](OtherProcess&) {
                std::vector<std::unique_ptr<ImmutableFile>> held;
                std::set<std::string> named;
                // Once the commit is decided (a file named again), every
                // older file left aside refuses its removal.
                const SafeFilePutHook hook([&](const std::string& f) {
                    if (!named.insert(f).second && held.empty())
                        for (const std::string& name : hiddenEntries(folder))
                            if (name.ends_with(".old") || name.ends_with(".del"))
                                held.push_back(std::make_unique<ImmutableFile>(folder + name));
                    return 0;
                });
                return work() && !held.empty() ? 0 : 1;
            });
            Code = saver.finish();
        }
        ASSERT_TRUE(Code == 9 || Code == 0) << Code;
        bool decided = true;
        for (const std::string& name : hiddenEntries(folder))
            decided = decided && !name.ends_with(".journal");
        std::vector<std::string> renamed;
        for (const std::string& name : namesStartingWith(folder, "Kill.")) {
            std::string lower = name;
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            renamed.push_back(lower);
            const std::string path = folder + name;
            ASSERT_EQ(Removed ? std::remove(path.c_str()) : std::rename(path.c_str(), (folder + lower).c_str()), 0);
        }
        OtherProcess other(
            [&](OtherProcess&) { return saveGeneratedOrder(folder + "Andere.S01", 1, 1, Rows) ? 0 : 1; });
        ASSERT_EQ(other.finish(), 0);
        // Only the lock of the order that a killed save held stays, until
        // the order is next opened or saved.
        for (const std::string& name : hiddenEntries(folder))
            EXPECT_EQ(name, ".kill.lock");
        if (Removed) {
            EXPECT_EQ(namesStartingWith(folder, "Kill."), std::vector<std::string>{});
        } else {
            EXPECT_EQ(namesStartingWith(folder, "Kill."), renamed);
            if (decided) {
                EXPECT_EQ(wholeOrderVersion(folder + "kill.s01", 2, Rows), 2);
            }
        }
    };
    // Killed: the save (the copy's commit is the same); removals failing:
    // the save and the copy.
    for (const bool removed : {true, false}) {
        int code = 9;
        for (int kill = 1; code == 9; ++kill) {
            ASSERT_LT(kill, 100);
            round(false, removed, kill, code);
        }
        ASSERT_EQ(code, 0);
        for (const bool toMedium : {false, true})
            if (immutable) {
                round(toMedium, removed, 0, code);
                EXPECT_EQ(code, 0);
            }
    }
}

// A save of a file that another tool writes after the save was killed
// (a copy restored from a backup): the order b of one material gains a
// second, so its save replaces b.S01, b.N01 and their companions and makes
// b.S02 new. It is killed right after it put b.S01 in place, or b.S02, or
// between b.N01's older second name and the new b.N01's rename; another
// tool then copies a file over that one (cp, into the same file) or moves
// one onto its name (mv). The next opening takes the killed save back
// around the tool's file, which stands as the tool left it; every other
// file is given back.
TEST(KilledSave, AFileAnotherToolWroteAfterTheKillStands)
{
    struct Case {
        const char* name;
        const char* file; // the file the tool's own lands on
        bool copied;      // cp over it, else mv onto it
        // Killed between the older file's second name and the new file's
        // rename; else right after the new file was put in place.
        bool betweenNames = false;
    };
    const Case cases[] = {
        {"cp over the replaced b.S01", "b.S01", true},
        {"mv onto the replaced b.S01", "b.S01", false},
        {"mv onto the new b.S02", "b.S02", false},
        {"mv onto b.N01 between its older second name and the new one's rename", "b.N01", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder t;
        const std::string order = t.file("b.S01"), backups = t.file("Sicherung/");
        ASSERT_EQ(::mkdir(backups.c_str(), 0755), 0);
        // The backup: another version, of another size than the save's.
        ASSERT_TRUE(saveGeneratedOrder(backups + "b.S01", 3, 1, Rows));
        const std::string backup = readBytes(backups + "b.S01");
        ASSERT_TRUE(saveGeneratedOrder(order, 1, 1, Rows));
        const std::string first = readBytes(order);
        OtherProcess saver([&](OtherProcess&) {
            bool next = false;
            const SafeFilePutHook hook([&](const std::string& f) {
                if (next)
                    ::_exit(9);
                next = !c.betweenNames && fileNamePart(f) == c.file;
                return 0;
            });
            const SafeFileSecondNameHook linked([&](const std::string& f) {
                if (c.betweenNames && fileNamePart(f).starts_with("." + std::string(c.file) + "."))
                    ::_exit(9);
                return 0;
            });
            return saveGeneratedOrder(order, 2, 2, Rows) ? 0 : 1;
        });
        ASSERT_EQ(saver.finish(), 9);
        const std::string target = t.file(c.file);
        if (c.copied) {
            const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, backup.data(), backup.size()), static_cast<ssize_t>(backup.size()));
            ::close(fd);
        } else {
            writeBytes(t.file("restored"), backup);
            ASSERT_EQ(::rename(t.file("restored").c_str(), target.c_str()), 0);
        }
        TOrderDoc doc;
        OpenOrderFiles(doc, order, nullptr);
        EXPECT_EQ(readBytes(target), backup) << "the tool's file did not stand";
        if (std::string(c.file) != "b.S01") {
            EXPECT_EQ(readBytes(order), first) << "the replaced file was not given back";
        }
        if (std::string(c.file) != "b.S02") {
            EXPECT_NE(::access(t.file("b.S02").c_str(), F_OK), 0) << "the new file was not taken back";
        }
        EXPECT_EQ(hiddenEntries(t.path()), std::vector<std::string>{});
    }
}

// A save killed once it has put two files in place, whose take-back then
// fails here on an error, not for want of permission: the save's new file
// that the older one must come back over cannot be replaced (immutable).
// The opening says that finishing the save failed here and that the next
// opening tries again; once the file gives way, the next opening finishes
// it.
TEST(KilledSave, ATakeBackThatFailsHereSaysThatTheNextOpeningTriesAgain)
{
    TempFolder t;
    const std::string order = t.file("Kill.S01");
    ASSERT_TRUE(saveGeneratedOrder(order, 1, 3, Rows));
    ASSERT_EQ(killedAt(3, [&] { return saveGeneratedOrder(order, 2, 2, Rows); }), 9);
    {
        const ImmutableFile held(order);
        if (!held.made())
            GTEST_SKIP() << "no immutable files here (needs root on a file system that has them)";
        RecordingUi ui;
        TOrderDoc doc;
        EXPECT_FALSE(OpenOrderFiles(doc, order, &ui));
        EXPECT_EQ(ui.texts, std::vector<std::string>{TextWithName("ERROR", "SpeichernUnterbrochenFehler", "Kill") + "\r"
                                                     + LangText("ERROR", "SperreVerweigert3")});
    }
    EXPECT_EQ(wholeOrderVersion(order, 3, Rows), 1);
    EXPECT_EQ(hiddenEntries(t.path()), std::vector<std::string>{});
}

namespace {

// Runs a program of the system with Args (an argument vector, no shell);
// its exit code.
int runProgram(const std::vector<std::string>& Args)
{
    OtherProcess p([&](OtherProcess&) {
        std::vector<char*> argv;
        for (const std::string& a : Args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        return 127;
    });
    return p.finish();
}

// Copies every plain file of From (hidden ones too) into the new folder
// To as a file of its own, with its mode and times, as rsync -a does
// without -H: two names of one file become two files.
void copyWithoutLinks(const std::string& From, const std::string& To)
{
    ASSERT_EQ(::mkdir(To.c_str(), 0755), 0);
    for (const auto& [name, what] : snapshot(From)) {
        struct stat st;
        ASSERT_EQ(::lstat((From + name).c_str(), &st), 0);
        if (!S_ISREG(st.st_mode))
            continue;
        writeBytes(To + name, readBytes(From + name));
        ASSERT_EQ(::chmod((To + name).c_str(), st.st_mode & 07777), 0);
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, (To + name).c_str(), times, 0), 0);
    }
}

// The order's own files of Folder (not the hidden ones a save leaves).
std::vector<std::string> orderFilesIn(const std::string& Folder)
{
    std::vector<std::string> out;
    for (const auto& [name, what] : snapshot(Folder))
        if (name[0] != '.' && what.starts_with("file:"))
            out.push_back(name);
    return out;
}

// Another tool puts a file of other bytes, but of the same size and the
// same time of change, at Name (a file the killed save put there): it
// writes them into that file (cp) or moves such a file onto the name
// (mv). The bytes it put there.
std::string anotherToolsFileAt(const std::string& Folder, const std::string& Name, bool Moved)
{
    const std::string path = Folder + Name;
    struct stat st;
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    std::string bytes = readBytes(path);
    bytes[bytes.size() / 2] = bytes[bytes.size() / 2] == 'x' ? 'y' : 'x';
    const std::string written = Moved ? Folder + "neu" : path;
    const int fd = ::open(written.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    EXPECT_EQ(::utimensat(AT_FDCWD, written.c_str(), times, 0), 0);
    if (Moved) {
        EXPECT_EQ(::rename(written.c_str(), path.c_str()), 0);
    }
    return bytes;
}

} // namespace

// A save of an order from two materials to three (files replaced, new
// files made, a file removed) is killed before each step of its commit,
// and between making an older file's second name and renaming the new file
// over it. Before the order is next opened its files change their numbers
// and times though nobody changes what they hold: the folder is copied with
// its hidden files (cp -a), or without its hard links (as rsync -a without
// -H), every file's time is set (touch), or each is cut to its own size
// (truncate). The opening then knows the save's own files by what they
// hold, takes the save back or keeps it, and reads one whole version,
// losing no older file. Another tool's file of the same size and time of
// change at a name the save put a file at, written into that file (cp) or
// moved onto its name (mv), stands.
TEST(KilledSave, TheSavesOwnFilesAreKnownWhereverTheFolderWent)
{
    enum class Tool { None, CopyOver, MoveOnto };
    struct Road {
        const char* name;
        // Does it to the folder From; the folder to open the order in then.
        std::function<std::string(const std::string& From)> take;
        Tool tool = Tool::None;
    };
    auto inPlace = [](const std::function<void(const std::string&)>& Each) {
        return [Each](const std::string& From) {
            for (const std::string& name : orderFilesIn(From))
                Each(From + name);
            return From;
        };
    };
    const Road roads[] = {
        {"the folder copied with its hidden files (cp -a)",
         [](const std::string& From) {
             const std::string to = From.substr(0, From.size() - 1) + "-kopie/";
             EXPECT_EQ(runProgram({"cp", "-a", From.substr(0, From.size() - 1), to.substr(0, to.size() - 1)}), 0);
             return to;
         }},
        {"the folder copied without its hard links (rsync -a)",
         [](const std::string& From) {
             const std::string to = From.substr(0, From.size() - 1) + "-kopie/";
             copyWithoutLinks(From, to);
             return to;
         }},
        {"the times of the order's files set (touch)", inPlace([](const std::string& File) {
             const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
             EXPECT_EQ(::utimensat(AT_FDCWD, File.c_str(), times, 0), 0);
         })},
        {"each order file cut to its own size (truncate)", inPlace([](const std::string& File) {
             struct stat st;
             EXPECT_EQ(::stat(File.c_str(), &st), 0);
             EXPECT_EQ(::truncate(File.c_str(), st.st_size), 0);
         })},
        {"another tool's bytes of the same size and time written into a file of the save (cp)",
         [](const std::string& From) { return From; }, Tool::CopyOver},
        {"another tool's file of the same size and time moved onto a file of the save (mv)",
         [](const std::string& From) { return From; }, Tool::MoveOnto},
    };
    for (const Road& road : roads)
        for (const At where : {At::Step, At::SecondName}) {
            int code = 9;
            for (int kill = 1; code == 9; ++kill) {
                SCOPED_TRACE(std::string(road.name) + ", killed " + atName(where) + std::to_string(kill));
                ASSERT_LT(kill, 100);
                TempFolder t;
                const std::string folder = t.file("Auftraege/");
                ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
                ASSERT_TRUE(saveGeneratedOrder(folder + "Kill.S01", 1, 2, Rows));
                std::map<std::string, std::string> older;
                for (const std::string& name : orderFilesIn(folder))
                    older[name] = readBytes(folder + name);
                code = killedAt(kill, [&] { return saveGeneratedOrder(folder + "Kill.S01", 2, 3, Rows); }, where);
                ASSERT_TRUE(code == 9 || code == 0) << code;
                // The first file the save put in place, for another tool.
                std::string saves;
                for (const std::string& name : orderFilesIn(folder))
                    if (saves.empty() && (!older.count(name) || older[name] != readBytes(folder + name)))
                        saves = name;
                std::string tools;
                if (road.tool != Tool::None && !saves.empty())
                    tools = anotherToolsFileAt(folder, saves, road.tool == Tool::MoveOnto);
                const std::string opened = road.take(folder);
                if (!tools.empty()) {
                    TOrderDoc doc;
                    OpenOrderFiles(doc, opened + "Kill.S01", nullptr);
                    EXPECT_EQ(readBytes(opened + saves), tools) << "the other tool's " << saves << " did not stand";
                } else {
                    const int version = wholeOrderVersion(opened + "Kill.S01", 2, Rows) == 1
                        ? 1
                        : wholeOrderVersion(opened + "Kill.S01", 3, Rows);
                    EXPECT_TRUE(version == 1 || version == 2) << "mixed: " << version;
                }
                EXPECT_EQ(hiddenEntries(opened), std::vector<std::string>{});
            }
        }
}

// What a file at the journal's name is, its first line tells, whatever
// follows it, however large the file is and however its lines end.
// - No journal (empty, a first line that does not begin with the tag, a
//   journal of a version the program reads that the file does not hold
//   whole, a line far longer than any journal's): it never keeps a user who
//   may not write the folder from reading the order, nor does the owner's
//   opening, which reads the order, change that; the file stays as it is.
// - A killed save's journal copied with CR LF line ends (by a tool that
//   rewrites line ends): the opening takes the save back whole.
// - A killed save's journal (from three materials to two, killed once it
//   has set two older files aside) whose first line names a later version
//   of the journal's form, as a later version of the program writes it, or
//   begins with the tag and names none the program can read (changed by
//   hand): the order's opening, its save, a collective order that lists it,
//   its copy to the medium and the tidying of its folder (another order
//   saved there by a new run of the program) each leave every file of the
//   order as it stands, byte for byte, the older files set aside among
//   them; each refusal says that a newer version saved the order and must
//   finish that save, or that its journal cannot be read, and names the
//   journal's file.
TEST(KilledSave, AFileAtTheJournalsNameIsWhatItsFirstLineTells)
{
    enum class Is { NoJournal, CrLf, Later, Unreadable };
    using Text = std::function<std::string(const std::string& Journal)>; // from the killed save's journal
    auto whole = [](const std::string& File) -> Text { return [File](const std::string&) { return File; }; };
    auto firstLine = [](const std::string& Line) -> Text {
        return [Line](const std::string& Journal) { return Line + Journal.substr(Journal.find('\n')); };
    };
    struct Head {
        const char* what;
        Text text;
        Is is;
    };
    const Head heads[] = {
        {"empty", whole(""), Is::NoJournal},
        {"a head without its line end", whole("velto-file-group 4"), Is::NoJournal},
        {"text that is not the tag", whole("Notizen zum Auftrag\r\n"), Is::NoJournal},
        {"a head, then 17 MB of junk", whole("velto-file-group 4\n" + std::string(17 << 20, 'x')), Is::NoJournal},
        {"CR LF line ends",
         [](const std::string& Journal) {
             std::string out;
             for (const char c : Journal)
                 out += c == '\n' ? std::string("\r\n") : std::string(1, c);
             return out;
         },
         Is::CrLf},
        {"5", firstLine("velto-file-group 5"), Is::Later},
        {"99", firstLine("velto-file-group 99"), Is::Later},
        {"4.1", firstLine("velto-file-group 4.1"), Is::Unreadable},
        {"4 extra", firstLine("velto-file-group 4 extra"), Is::Unreadable},
        {"05", firstLine("velto-file-group 05"), Is::Unreadable},
        {"the tag alone", firstLine("velto-file-group"), Is::Unreadable},
        {"4.1 alone, without its line end", whole("velto-file-group 4.1"), Is::Unreadable},
    };
    struct KeepOrders {
        std::string was = Stucklistenpfad;
        ~KeepOrders() { Stucklistenpfad = was; }
    } keep;
    for (const Head& head : heads) {
        SCOPED_TRACE(std::string("the file at the journal's name: ") + head.what);
        TempFolder t;
        ASSERT_EQ(::chmod(t.path().c_str(), 0755), 0);
        const std::string order = t.file("Kill.S01"), journal = t.file(".Kill.journal");
        if (head.is == Is::NoJournal) {
            ASSERT_TRUE(saveGeneratedOrder(order, 1, 2, Rows));
            const std::string text = head.text({});
            writeBytes(journal, text);
            ASSERT_EQ(::chmod(journal.c_str(), 0644), 0);
            // Whether user nobody reads the order whole, without a word.
            auto readByNobody = [&] {
                OtherProcess reader([&](OtherProcess&) {
                    if (!OtherUsers::become(65534, 022))
                        return 10;
                    RecordingUi ui;
                    TOrderDoc doc;
                    if (!OpenOrderFiles(doc, order, &ui))
                        return 1;
                    return ui.texts.empty() && test::orderVersion(doc, Rows, 2) == 1 ? 0 : 2;
                });
                return reader.finish();
            };
            const bool root = ::geteuid() == 0; // switching users needs root
            if (root) {
                EXPECT_EQ(readByNobody(), 0);
            }
            EXPECT_EQ(wholeOrderVersion(order, 2, Rows), 1); // the owner's opening
            EXPECT_EQ(readBytes(journal), text);
            if (root) {
                EXPECT_EQ(readByNobody(), 0);
            }
            continue;
        }
        const std::string medium = t.file("Medium/"), nc = t.file("NC/");
        for (const std::string& f : {medium, nc})
            ASSERT_EQ(::mkdir(f.c_str(), 0755), 0);
        ASSERT_TRUE(saveGeneratedOrder(order, 1, 3, Rows));
        ASSERT_TRUE(WriteCollectiveOrderFile(t.file("Alle.S00"), {"Kill.S01"}, t.path()));
        ASSERT_EQ(killedAt(3, [&] { return saveGeneratedOrder(order, 2, 2, Rows); }), 9);
        const std::string text = readBytes(journal);
        ASSERT_TRUE(text.starts_with("velto-file-group 4\n"));
        writeBytes(journal, head.text(text));
        if (head.is == Is::CrLf) {
            EXPECT_EQ(wholeOrderVersion(order, 3, Rows), 1);
            EXPECT_EQ(hiddenEntries(t.path()), std::vector<std::string>{});
            continue;
        }
        // Every entry but the lock files of orders, which hold nothing and
        // come and go with each reading, and the other order's files.
        auto entries = [&] {
            auto out = snapshot(t.path());
            std::erase_if(out,
                          [](const auto& e) { return e.first.ends_with(".lock") || e.first.starts_with("Andere."); });
            return out;
        };
        const auto before = entries();
        ASSERT_EQ(std::count_if(before.begin(), before.end(), [](const auto& e) { return e.first.ends_with(".old"); }),
                  2);
        // The refusal names the journal's file in both languages; the roads
        // run in English.
        const char* key = head.is == Is::Later ? "SpeichernNeuereVersion" : "SpeichernProtokollUnlesbar";
        const std::string languages = std::string(VELTO_SOURCE_DIR) + "/data/SPRACHEN/";
        for (const char* language : {"Deutsch.txt", "English.txt"}) {
            const LanguageFileScope scope(languages + language);
            const std::string text = TextWithNames("ERROR", key, {"Kill", ".Kill.journal"});
            EXPECT_NE(text.find(".Kill.journal"), std::string::npos) << text;
        }
        const LanguageFileScope english(languages + "English.txt");
        const std::string said = TextWithNames("ERROR", key, {"Kill", ".Kill.journal"});
        Stucklistenpfad = t.path();
        struct Road {
            const char* what;
            std::function<bool(TOrderUi*)> run; // true: done
            const char* tail;                   // what the refusal says after said
        };
        const Road roads[] = {
            {"opening",
             [&](TOrderUi* Ui) {
                 TOrderDoc doc;
                 return OpenOrderFiles(doc, order, Ui);
             },
             "SperreVerweigert3"},
            {"save", [&](TOrderUi* Ui) { return saveGeneratedOrder(order, 3, 2, Rows, Ui); }, "NichtGespeichert"},
            {"collective order",
             [&](TOrderUi* Ui) {
                 TOrderDoc doc;
                 return LoadOrderFile(doc, t.file("Alle.S00"), true, Ui);
             },
             "SammelNichtGeoeffnet"},
            {"copy to the medium",
             [&](TOrderUi* Ui) { return !CopyOrdersToMedium({order}, nc, medium, "Kopie", Ui).Copied.empty(); },
             "SperreVerweigert4"},
        };
        for (const Road& road : roads) {
            SCOPED_TRACE(road.what);
            RecordingUi ui;
            EXPECT_FALSE(road.run(&ui));
            EXPECT_EQ(ui.texts, std::vector<std::string>{said + "\r" + LangText("ERROR", road.tail)});
            EXPECT_TRUE(entries() == before) << "a file of the order changed";
        }
        OtherProcess other([&](OtherProcess&) { return saveGeneratedOrder(t.file("Andere.S01"), 1, 1, Rows) ? 0 : 1; });
        EXPECT_EQ(other.finish(), 0);
        EXPECT_TRUE(entries() == before) << "the folder's tidying changed a file of the order";
    }
}

namespace {

// Two users of a folder both may write, without the sticky bit, as two
// operators share an order folder on a server; skipped where the test
// cannot switch users.
class KilledSaveOfAnotherUser : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        if (!users.make(t, "shared", 0777, why))
            GTEST_SKIP() << why;
    }
    // Work as user Id with the umask Mask, in another process; its result.
    static int as(uid_t Id, mode_t Mask, const std::function<int()>& Work)
    {
        OtherProcess p([&](OtherProcess&) { return OtherUsers::become(Id, Mask) ? Work() : 10; });
        return p.finish();
    }
    // Every entry of the shared folder but the lock files of the order and
    // of the killed save's group, which a killed save leaves and the next
    // holder or tidying removes (they hold nothing), and the files of the
    // other order A saves there.
    std::map<std::string, std::string> entries() const
    {
        auto out = snapshot(users.folder);
        std::erase_if(out, [](const auto& e) {
            return e.first.starts_with("Andere.") || e.first.ends_with(".lock") || e.first.ends_with(".saving");
        });
        return out;
    }
    TempFolder t;
    OtherUsers users;
};

} // namespace

// User B, under the umask 077, saves over user A's order (A's files are
// writable by everyone; B's save, of one material less, makes no file of
// its own that A could not read) and is killed before each step of its commit in
// turn. B's journal is one A may read, as the program writes it, or one
// of B's alone (0600), as an older version wrote it. A may read it: A's
// next opening takes B's save back or leaves it, and reads one whole
// version at every step. A may not: A's opening reads nothing, says whose
// save was interrupted and who can finish it, and removes nothing, nor
// does A's save of another order in the folder; B's next opening finishes
// the save. Either way B's and root's next openings read that one version.
TEST_F(KilledSaveOfAnotherUser, TheOwnerLosesNoFileAndReadsOneWholeVersion)
{
    const uid_t a = users.first, b = users.second;
    const std::string order = users.folder + "Kill.S01", journal = users.folder + ".Kill.journal";
    const std::string english = users.readableCopy(std::string(VELTO_SOURCE_DIR) + "/data/SPRACHEN/English.txt");
    ASSERT_FALSE(english.empty());
    const std::string told = "A save of order Kill by the user " + std::to_string(b)
        + " was interrupted, and your user may not read its journal. That user or the administrator finishes the "
          "save by opening the order.\rThe order was not opened.";
    // The opening as user Id: the version read whole (1 or 2), 3 for a
    // mixed order, 4 refused with told, 5 refused otherwise.
    auto opening = [&](uid_t Id) {
        return as(Id, 077, [&] {
            const LanguageFileScope language(english);
            RecordingUi ui;
            TOrderDoc doc;
            if (!OpenOrderFiles(doc, order, &ui))
                return ui.texts == std::vector<std::string>{told} ? 4 : 5;
            for (const int materials : {2, 1})
                if (const int v = test::orderVersion(doc, Rows, materials); v == 1 || v == 2)
                    return v;
            return 3;
        });
    };
    for (const bool readable : {true, false}) {
        int code = 9, refused = 0;
        for (int kill = 1; code == 9; ++kill) {
            SCOPED_TRACE(std::string(readable ? "a journal A may read" : "a journal of B's alone")
                         + ", killed before step " + std::to_string(kill));
            ASSERT_LT(kill, 100);
            ASSERT_EQ(as(a, 0, [&] { return saveGeneratedOrder(order, 1, 2, Rows) ? 0 : 1; }), 0);
            code = killedAt(kill, [&] { return OtherUsers::become(b, 077) && saveGeneratedOrder(order, 2, 1, Rows); });
            ASSERT_TRUE(code == 9 || code == 0) << code;
            const bool hidden = !readable && ::access(journal.c_str(), F_OK) == 0;
            if (hidden) {
                ASSERT_EQ(::chmod(journal.c_str(), 0600), 0);
            }
            const auto before = entries();
            const int read = opening(a);
            if (hidden) {
                ++refused;
                EXPECT_EQ(read, 4);
                EXPECT_TRUE(entries() == before) << "A's opening changed the folder";
                EXPECT_EQ(as(a, 0, [&] { return saveGeneratedOrder(users.folder + "Andere.S01", 1, 1, Rows) ? 0 : 1; }),
                          0);
                EXPECT_TRUE(entries() == before) << "A's save of another order changed the order's files";
            } else {
                EXPECT_TRUE(read == 1 || read == 2) << read;
            }
            const int version = opening(b);
            EXPECT_TRUE(version == 1 || version == 2) << version;
            if (!hidden) {
                EXPECT_EQ(version, read);
            }
            EXPECT_EQ(opening(0), version);
            EXPECT_EQ(hiddenEntries(users.folder), std::vector<std::string>{});
        }
        if (!readable) {
            EXPECT_GT(refused, 0) << "no step left a journal";
        }
    }
}
