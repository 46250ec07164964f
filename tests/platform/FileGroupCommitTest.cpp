// A group's commit when one of its files cannot take its place, when the
// save is killed at any step of it, and when a file to remove is a file
// just put in place.
#include "TestFiles.h"
#include "tests/support/CaseInsensitiveFolder.h"
#include "tests/support/ImmutableFile.h"
#include "tests/support/OtherProcess.h"

#include "platform/FileGroup.h"
#include "platform/FileTidy.h"
#include "platform/PathUtil.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>

using namespace velto;
using velto::test::CaseInsensitiveFolder;
using velto::test::ImmutableFile;
using velto::test::OtherProcess;
using velto::test::readBytes;
using velto::test::TempFolder;
using velto::test::writeBytes;

namespace {

using Files = std::map<std::string, std::string>;

// Every entry of the folder, hidden ones too, by its bytes.
Files contents(const std::string& folder)
{
    Files out;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (std::string n = e->d_name; n != "." && n != "..")
                out[n] = readBytes(folder + n);
        ::closedir(d);
    }
    return out;
}

void writeAll(const std::string& folder, const Files& files)
{
    for (const auto& [name, bytes] : files)
        writeBytes(folder + name, bytes);
}

// Empties the folder and writes files into it.
void startWith(const std::string& folder, const Files& files)
{
    for (const auto& [name, bytes] : contents(folder))
        ::unlink((folder + name).c_str());
    writeAll(folder, files);
}

const Files Old = {{"a.N01", "alt n"}, {"a.S01", "alt 1"}, {"a.S02", "alt 2"}};
const Files New = {{"a.S01", "neu 1"}, {"a.S02", "neu 2"}, {"a.S03", "neu 3"}};

// The group of these tests in folder: a.S01 and a.S02 replaced, a.S03
// created, a.N01 removed; with a journal or without.
std::unique_ptr<SafeFileGroup> stageGroup(const std::string& folder, bool journaled)
{
    auto g = journaled ? std::make_unique<SafeFileGroup>(folder + ".a.journal") : std::make_unique<SafeFileGroup>();
    for (const auto& [name, bytes] : New)
        if (!g->add(folder + name, bytes))
            return nullptr;
    g->remove(folder + "a.N01");
    return g;
}

// One file of the group cannot take its place or be removed: every file
// done before it is given back, with a journal or without, and nothing of
// the commit is left beside the old files. The error names the file and
// the reason.
void refuseOneFile(const std::string& folder)
{
    const struct {
        const char* refused;
        int err;
        bool journaled;
    } cases[] = {
        {"a.S01", EBUSY, true},  // the first file
        {"a.S03", EPERM, true},  // a new file, after two replaced
        {"a.N01", EBUSY, true},  // the file to remove, after all are in place
        {"a.S02", EBUSY, false}, // files of several folders
        {"a.N01", EPERM, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.refused) + (c.journaled ? " with a journal" : " without a journal"));
        startWith(folder, Old);
        const auto g = stageGroup(folder, c.journaled);
        ASSERT_TRUE(g);
        const SafeFilePutHook refuse([&](const std::string& f) { return fileNamePart(f) == c.refused ? c.err : 0; });
        EXPECT_FALSE(g->commit());
        EXPECT_EQ(g->error(), c.err);
        EXPECT_EQ(g->failedFile(), folder + c.refused);
        EXPECT_EQ(contents(folder), Old);
    }
}

// Kills a save in folder before each step of its commit in turn, with a
// journal and without, and with every file put in place or one refused
// (the files then given back): once its journal is finished and the folder
// tidied, the files are the old ones, or the new ones when the kill came
// after the commit was decided, and nothing else stands beside them.
// Without a journal every file is its old or its new version, none lost.
void killAtEveryStep(const std::string& folder)
{
    for (const bool journaled : {true, false})
        for (const char* refused : {"", "a.S03"}) {
            int steps = 0; // the steps of a commit that ran to its end
            for (int kill = 1; steps == 0 && kill < 20; ++kill) {
                SCOPED_TRACE(std::string(journaled ? "journal" : "no journal") + ", refused \"" + refused
                             + "\", killed before step " + std::to_string(kill));
                startWith(folder, Old);
                OtherProcess save([&](OtherProcess&) {
                    int step = 0;
                    const SafeFilePutHook hook([&](const std::string& f) {
                        if (++step == kill)
                            ::_exit(9);
                        return fileNamePart(f) == refused ? EBUSY : 0;
                    });
                    const auto g = stageGroup(folder, journaled);
                    return g && g->commit() ? 0 : 1;
                });
                const int code = save.finish();
                ASSERT_NE(code, -1);
                if (code != 9)
                    steps = kill - 1;
                EXPECT_EQ(code == 0, code != 9 && !*refused);
                EXPECT_TRUE(takeBackOrReplayJournal(folder + ".a.journal"));
                tidyFolder(folder, 0);
                const Files now = contents(folder);
                if (journaled) {
                    // The commit is decided after its puts (3) and removal (1).
                    const bool decided = !*refused && (code == 0 || kill > 4);
                    EXPECT_EQ(now, decided ? New : Old);
                    continue;
                }
                for (const char* f : {"a.S01", "a.S02"})
                    EXPECT_TRUE(now.count(f) && (now.at(f) == Old.at(f) || now.at(f) == New.at(f))) << f;
                for (const auto& [name, bytes] : now)
                    EXPECT_TRUE(Old.count(name) || New.count(name)) << name;
            }
            // Every step was a kill point: three puts and a removal, then
            // four old files dropped, or four files given back.
            EXPECT_EQ(steps, *refused ? 7 : 8);
        }
}

} // namespace

// A mount point refuses a rename, an immutable file any change.
TEST(SafeFileGroup, AFileThatCannotTakeItsPlaceLeavesEveryOldFile)
{
    TempFolder tmp;
    refuseOneFile(tmp.path());
}

TEST(SafeFileGroup, AnImmutableFileKeepsTheWholeGroupOld)
{
    TempFolder tmp;
    writeAll(tmp.path(), Old);
    bool committed = false;
    std::unique_ptr<SafeFileGroup> g;
    {
        const ImmutableFile held(tmp.file("a.S02"));
        if (!held.made())
            GTEST_SKIP() << "no immutable files here (needs root on a file system that has them)";
        g = stageGroup(tmp.path(), true);
        committed = g && g->commit();
    }
    ASSERT_TRUE(g);
    EXPECT_FALSE(committed);
    EXPECT_EQ(g->error(), EPERM);
    EXPECT_EQ(g->failedFile(), tmp.file("a.S02"));
    EXPECT_EQ(contents(tmp.path()), Old);
}

// A save killed at any step of its commit, also while it gives files back.
TEST(SafeFileGroup, AKillAtAnyStepOfTheCommitLeavesOneWholeVersion)
{
    TempFolder tmp;
    killAtEveryStep(tmp.path());
}

// A save killed once its commit is decided (every file in place, its
// journal gone) leaves its older files aside for the next tidying. Whatever
// another tool has done with the group's files since, removed them or
// renamed them to another spelling, the tidying removes the older files and
// gives none of them back.
TEST(SafeFileGroup, AnOldFileOfADecidedCommitNeverComesBack)
{
    for (const bool journaled : {true, false})
        for (const bool removed : {true, false}) {
            SCOPED_TRACE(std::string(journaled ? "journal" : "no journal")
                         + (removed ? ", files removed" : ", files renamed to lower case"));
            TempFolder tmp;
            writeAll(tmp.path(), Old);
            OtherProcess save([&](OtherProcess&) {
                int step = 0;
                // Killed before the first old file is dropped: after three
                // puts and a removal.
                const SafeFilePutHook hook([&](const std::string&) {
                    if (++step == 5)
                        ::_exit(9);
                    return 0;
                });
                const auto g = stageGroup(tmp.path(), journaled);
                return g && g->commit() ? 0 : 1;
            });
            ASSERT_EQ(save.finish(), 9);
            Files expected;
            for (const auto& [name, bytes] : New) {
                std::string lower = name;
                lower[2] = 's'; // a.S01 -> a.s01
                if (removed)
                    ASSERT_EQ(::unlink(tmp.file(name).c_str()), 0);
                else
                    ASSERT_EQ(::rename(tmp.file(name).c_str(), tmp.file(lower).c_str()), 0);
                if (!removed)
                    expected[lower] = bytes;
            }
            tidyFolder(tmp.path(), 0);
            EXPECT_EQ(contents(tmp.path()), expected);
        }
}

// The disk reports an error when the group syncs a folder. Before the
// commit is decided (the journal, or every file, just put in place) that
// is a failed step: every old file is as it was, and the error is said.
// After it the files stay in place, and the error is said as well; so
// also after a lone writer's rename.
TEST(SafeFileGroup, AFolderSyncErrorIsNeverIgnored)
{
    using Step = SafeFileGroup::Step;
    const struct {
        const char* what;
        bool journaled;
        int failing; // the sync of the commit that fails, from 1
        bool committed;
    } cases[] = {
        {"journal in place", true, 1, false},
        {"every file in place", true, 2, false},
        {"old files removed", true, 3, true},
        {"every file in place, no journal", false, 1, false},
        {"old files removed, no journal", false, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp;
        writeAll(tmp.path(), Old);
        const auto g = stageGroup(tmp.path(), c.journaled);
        ASSERT_TRUE(g);
        int syncs = 0;
        const SafeFileSyncHook failing([&](const std::string&) { return ++syncs == c.failing ? EIO : 0; });
        EXPECT_EQ(g->commit(), c.committed);
        if (c.committed) {
            EXPECT_EQ(g->diskError(), EIO);
            EXPECT_EQ(contents(tmp.path()), New);
        } else {
            EXPECT_EQ(g->error(), EIO);
            EXPECT_EQ(g->failedStep(), Step::Sync);
            EXPECT_EQ(contents(tmp.path()), Old);
        }
    }
    // So the lone writer's: the file stands, but the save says the error.
    TempFolder tmp;
    const SafeFileSyncHook failing([](const std::string&) { return EIO; });
    int err = 0;
    EXPECT_FALSE(writeFileAtomic(tmp.file("a.ini"), "neu", &err));
    EXPECT_EQ(err, EIO);
}

// What a save killed in its commit can leave, on folders that make links
// and on those that do not (where the old file is renamed aside for a
// moment): finishing its journal gives every file its old version back.
// Without a journal, an old file whose target is missing is given back by
// the tidying.
TEST(SafeFileGroup, WhatAKilledCommitLeftIsTakenBack)
{
    const std::string S = ".a.S01.abcdefgh.0.tmp", O = ".a.S01.abcdefgh.0.old", C = ".a.S02.abcdefgh.1.tmp",
                      X = ".a.N01.abcdefgh.2.del";
    const std::string journal = "velto-file-group 2\nR\t" + S + "\ta.S01\t" + O + "\nN\t" + C + "\ta.S02\nX\ta.N01\t"
        + X + "\n";
    const Files old = {{"a.N01", "alt n"}, {"a.S01", "alt 1"}};
    const struct {
        const char* what;
        Files files;
        bool oldLinked = false; // O is a second name of a.S01
        bool newLinked = false; // a.S02 is a second name of C
    } cases[] = {
        {"nothing done yet", {{"a.S01", "alt 1"}, {S, "neu 1"}, {C, "neu 2"}, {"a.N01", "alt n"}}},
        {"old file linked aside", {{"a.S01", "alt 1"}, {S, "neu 1"}, {C, "neu 2"}, {"a.N01", "alt n"}}, true},
        {"old file renamed aside", {{O, "alt 1"}, {S, "neu 1"}, {C, "neu 2"}, {"a.N01", "alt n"}}},
        {"new file's second name made", {{"a.S01", "neu 1"}, {O, "alt 1"}, {C, "neu 2"}, {"a.N01", "alt n"}}, false,
         true},
        {"one file replaced", {{"a.S01", "neu 1"}, {O, "alt 1"}, {C, "neu 2"}, {"a.N01", "alt n"}}},
        {"all in place", {{"a.S01", "neu 1"}, {O, "alt 1"}, {"a.S02", "neu 2"}, {X, "alt n"}}},
        {"partly given back", {{"a.S01", "alt 1"}, {"a.S02", "neu 2"}, {X, "alt n"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp;
        writeAll(tmp.path(), c.files);
        if (c.oldLinked) {
            ASSERT_EQ(::link(tmp.file("a.S01").c_str(), tmp.file(O).c_str()), 0);
        }
        if (c.newLinked) {
            ASSERT_EQ(::link(tmp.file(C).c_str(), tmp.file("a.S02").c_str()), 0);
        }
        writeBytes(tmp.file(".a.journal"), journal);
        EXPECT_TRUE(takeBackOrReplayJournal(tmp.file(".a.journal")));
        EXPECT_EQ(contents(tmp.path()), old);
    }
    TempFolder tmp;
    writeAll(tmp.path(), {{O, "alt 1"}, {S, "neu 1"}});
    tidyFolder(tmp.path(), 0);
    EXPECT_EQ(contents(tmp.path()), (Files{{"a.S01", "alt 1"}}));
}

// A journal of the previous form told each new file by its device, inode,
// size and time of change; only the size survives a copy of the folder or
// a tool that sets the times, and only the size is compared: the save's
// own file is taken back, another tool's file of another size stands.
TEST(SafeFileGroup, AJournalOfThePreviousFormGoesByTheSizesItGives)
{
    const std::string S = ".a.S01.abcdefgh.0.tmp", O = ".a.S01.abcdefgh.0.old";
    // "neu 1" is 5 bytes; device, inode and times of no file here.
    const std::string journal = "velto-file-group 3\nR\t" + S + "\ta.S01\t" + O + "\t99.98.5.97.96\n";
    const struct {
        const char* what;
        std::string atTarget;
        Files after;
    } cases[] = {
        {"the save's own file", "neu 1", {{"a.S01", "alt 1"}}},
        {"another tool's file of another size", "Werkzeug", {{"a.S01", "Werkzeug"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp;
        writeAll(tmp.path(), {{"a.S01", c.atTarget}, {O, "alt 1"}, {".a.journal", journal}});
        EXPECT_TRUE(takeBackOrReplayJournal(tmp.file(".a.journal")));
        EXPECT_EQ(contents(tmp.path()), c.after);
    }
}

// A link that leads nowhere is replaced by the file, as a single file's
// writer replaces it; a refused commit puts the link back.
TEST(SafeFileGroup, ALinkLeadingNowhereIsReplacedOrGivenBack)
{
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused" : "committed");
        TempFolder tmp;
        ASSERT_EQ(::symlink("fehlt", tmp.file("a.S01").c_str()), 0);
        writeBytes(tmp.file("a.S02"), "alt 2");
        SafeFileGroup g(tmp.file(".a.journal"));
        ASSERT_TRUE(g.add(tmp.file("a.S01"), "neu 1") && g.add(tmp.file("a.S02"), "neu 2"));
        const SafeFilePutHook refuse([&](const std::string& f) { return refused && f.ends_with("a.S02") ? EBUSY : 0; });
        EXPECT_EQ(g.commit(), !refused);
        char target[16] = {};
        EXPECT_EQ(::readlink(tmp.file("a.S01").c_str(), target, sizeof target - 1) > 0, refused);
        EXPECT_EQ(contents(tmp.path()).size(), 2u);
        EXPECT_EQ(readBytes(tmp.file("a.S02")), refused ? "alt 2" : "neu 2");
        if (!refused) {
            EXPECT_EQ(readBytes(tmp.file("a.S01")), "neu 1");
        }
    }
}

// A file to remove that is the file just put in place under another name
// (as another spelling is on a folder that takes both for one file; here a
// second link to it) stays; other files to remove go, also other spellings
// of a name on an ordinary folder. So in the commit and in the completion
// of a journal of the previous form.
TEST(SafeFileGroup, AFileJustPutInPlaceIsNeverRemoved)
{
    TempFolder tmp;
    writeAll(tmp.path(), {{"a.N01", "alt"}, {"A.N01", "alt, andere Schreibung"}, {"a.Z01", "alt z"}});
    SafeFileGroup g(tmp.file(".a.journal"));
    ASSERT_TRUE(g.add(tmp.file("a.N01"), "neu"));
    for (const auto& [name, bytes] : contents(tmp.path()))
        if (name.ends_with(".tmp")) {
            ASSERT_EQ(::link(tmp.file(name).c_str(), tmp.file("a.n01").c_str()), 0);
        }
    for (const char* r : {"a.n01", "A.N01", "a.Z01"})
        g.remove(tmp.file(r));
    ASSERT_TRUE(g.commit());
    EXPECT_EQ(contents(tmp.path()), (Files{{"a.N01", "neu"}, {"a.n01", "neu"}}));

    TempFolder before;
    writeAll(before.path(), {{"b.S01", "alt"}, {".b.S01.abcdefgh1.tmp", "neu"}, {"b.S02", "alt 2"}});
    ASSERT_EQ(::link(before.file(".b.S01.abcdefgh1.tmp").c_str(), before.file("b.s01").c_str()), 0);
    writeBytes(before.file(".b.journal"),
               "velto-file-group 1\nR\t.b.S01.abcdefgh1.tmp\tb.S01\nD\tb.s01\nD\tb.S02\n");
    EXPECT_TRUE(takeBackOrReplayJournal(before.file(".b.journal")));
    EXPECT_EQ(contents(before.path()), (Files{{"b.S01", "neu"}, {"b.s01", "neu"}}));
}

// While a commit runs, a tidier in another process takes none of its files:
// neither a staged file nor an old file waiting beside its target.
TEST(SafeFileGroup, ATidierElsewhereTakesNothingOfACommitUnderWay)
{
    for (const bool journaled : {true, false}) {
        SCOPED_TRACE(journaled ? "with a journal" : "without a journal");
        TempFolder tmp;
        writeAll(tmp.path(), Old);
        int step = 0;
        std::size_t seen = 0; // files beside the targets when the tidier ran
        const SafeFilePutHook hook([&](const std::string&) {
            if (++step == 2) {
                seen = contents(tmp.path()).size();
                OtherProcess tidier([&](OtherProcess&) {
                    tidyFolder(tmp.path(), 0);
                    return 0;
                });
                EXPECT_EQ(tidier.finish(), 0);
            }
            return 0;
        });
        const auto g = stageGroup(tmp.path(), journaled);
        ASSERT_TRUE(g);
        EXPECT_TRUE(g->commit());
        EXPECT_GT(seen, Old.size() + 3);
        EXPECT_EQ(contents(tmp.path()), New);
    }
}

// ---- On a folder that takes "Kunde1.Z01" and "kunde1.z01" for one file ----

namespace {

// The case-insensitive folders of these tests.
struct FolderKind {
    CaseInsensitiveFolder::Kind kind;
    CaseInsensitiveFolder::Numbers numbers;
    const char* name;
};
constexpr FolderKind FolderKinds[] = {
    {CaseInsensitiveFolder::Kind::Share, CaseInsensitiveFolder::Numbers::Stored, "share"},
    {CaseInsensitiveFolder::Kind::FatStick, CaseInsensitiveFolder::Numbers::Stored, "FAT stick"},
    {CaseInsensitiveFolder::Kind::OldShare, CaseInsensitiveFolder::Numbers::Stored, "share without rename flags"},
    {CaseInsensitiveFolder::Kind::OldShare, CaseInsensitiveFolder::Numbers::PerName,
     "share without rename flags numbering each name apart"},
};

} // namespace

// A FAT stick makes no links: there the old file is renamed aside for the
// moment of the commit, and given back from there.
TEST(SafeFileGroupOnACaseInsensitiveFolder, ARefusedOrKilledCommitLeavesOneWholeVersion)
{
    for (const FolderKind& kind : FolderKinds) {
        SCOPED_TRACE(kind.name);
        CaseInsensitiveFolder folder(kind.kind, kind.numbers);
        SKIP_WITHOUT_CASE_INSENSITIVE_FOLDER(folder);
        refuseOneFile(folder.path());
        killAtEveryStep(folder.path());
    }
}

// The save's other spelling of a file it writes is that file: it stays, in
// the commit with a journal (without: CaseInsensitiveFolderTest) and in the
// completion of a journal of the previous form. Other files go.
TEST(SafeFileGroupOnACaseInsensitiveFolder, AFileJustPutInPlaceUnderAnotherSpellingStays)
{
    for (const FolderKind& kind : FolderKinds) {
        SCOPED_TRACE(kind.name);
        CaseInsensitiveFolder folder(kind.kind, kind.numbers);
        SKIP_WITHOUT_CASE_INSENSITIVE_FOLDER(folder);
        writeAll(folder.path(), {{"kunde1.z01", "alt z"}, {"kunde1.n01", "alt n"}});
        SafeFileGroup g(folder.file(".Kunde1.journal"));
        ASSERT_TRUE(g.add(folder.file("Kunde1.Z01"), "neu z"));
        g.remove(folder.file("kunde1.z01"));
        g.remove(folder.file("kunde1.n01"));
        ASSERT_TRUE(g.commit());
        EXPECT_EQ(contents(folder.path()).size(), 1u);
        EXPECT_EQ(readBytes(folder.file("Kunde1.Z01")), "neu z");

        writeAll(folder.path(), {{"kunde1.s01", "alt"}, {".Kunde1.S01.abcdefgh1.tmp", "neu"}});
        writeBytes(folder.file(".Kunde1.journal"),
                   "velto-file-group 1\nR\t.Kunde1.S01.abcdefgh1.tmp\tKunde1.S01\nD\tkunde1.s01\nD\tkunde1.z01\n");
        EXPECT_TRUE(takeBackOrReplayJournal(folder.file(".Kunde1.journal")));
        EXPECT_EQ(contents(folder.path()).size(), 1u);
        EXPECT_EQ(readBytes(folder.file("KUNDE1.S01")), "neu");
    }
}

// A new file is not made where a file of another spelling stands, also when
// that one comes while the new one is written; nothing is lost and no
// temporary file stays.
TEST(SafeFileGroupOnACaseInsensitiveFolder, ANewFileIsNotMadeOverAnotherSpelling)
{
    for (const FolderKind& kind : FolderKinds) {
        SCOPED_TRACE(kind.name);
        CaseInsensitiveFolder folder(kind.kind, kind.numbers);
        SKIP_WITHOUT_CASE_INSENSITIVE_FOLDER(folder);
        writeBytes(folder.file("kunde1.vmf"), "alt");
        int err = 0;
        EXPECT_FALSE(createFileExclusive(folder.file("KUNDE1.VMF"), "neu", &err));
        EXPECT_EQ(err, EEXIST);

        SafeFileWriter w(folder.file("Spaet.vmf"), SafeFileWriter::Mode::CreateNew);
        ASSERT_TRUE(w.open() && w.write("meins"));
        writeBytes(folder.file("spaet.VMF"), "anderer");
        EXPECT_FALSE(w.commit());
        EXPECT_EQ(w.error(), EEXIST);
        EXPECT_EQ(folder.storedNames(), (std::vector<std::string>{"kunde1.vmf", "spaet.VMF"}));
        EXPECT_EQ(readBytes(folder.file("Kunde1.vmf")), "alt");
        EXPECT_EQ(readBytes(folder.file("Spaet.vmf")), "anderer");
    }
}

// A file that comes to the name of a new file of the group while the group
// puts it in place (another tool, another spelling) is never replaced,
// also where the folder cannot rename without replacing: the commit is
// taken back, and the error says that the name is taken.
TEST(SafeFileGroupOnACaseInsensitiveFolder, ANewFileNeverReplacesOneThatCameMeanwhile)
{
    for (const FolderKind& kind : FolderKinds) {
        SCOPED_TRACE(kind.name);
        CaseInsensitiveFolder folder(kind.kind, kind.numbers);
        SKIP_WITHOUT_CASE_INSENSITIVE_FOLDER(folder);
        writeAll(folder.path(), Old);
        const auto g = stageGroup(folder.path(), true); // a.S03 is new
        ASSERT_TRUE(g);
        const SafeFilePutHook meanwhile([&](const std::string& f) {
            if (fileNamePart(f) == "a.S03")
                writeBytes(folder.file("A.s03"), "anderer");
            return 0;
        });
        EXPECT_FALSE(g->commit());
        EXPECT_EQ(g->error(), EEXIST);
        Files expected = Old;
        expected["A.s03"] = "anderer";
        EXPECT_EQ(contents(folder.path()), expected);
    }
}
