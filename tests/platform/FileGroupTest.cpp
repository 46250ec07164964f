// Files replaced together, interrupted saves and write-protected files.
#include "TestFiles.h"
#include "tests/support/FailWrites.h"
#include "tests/support/OtherProcess.h"

#include "common/Ini.h"
#include "platform/FileGroup.h"
#include "platform/FileTidy.h"
#include "platform/GroupJournal.h"
#include "platform/IniStore.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFileInfo>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <thread>

using namespace velto;
using velto::test::readBytes;
using velto::test::TempFolder;
using velto::test::writeBytes;
using velto::test::FailWrites;
using velto::test::OtherProcess;

namespace {

std::vector<std::string> entries(const std::string& folder)
{
    std::vector<std::string> out;
    for (const QString& n : QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden))
        out.push_back(n.toStdString());
    std::sort(out.begin(), out.end());
    return out;
}

void makeOld(const std::string& path, int seconds)
{
    struct timeval tv[2];
    tv[0].tv_sec = tv[1].tv_sec = std::time(nullptr) - seconds;
    tv[0].tv_usec = tv[1].tv_usec = 0;
    ::utimes(path.c_str(), tv);
}

} // namespace

TEST(SafeFileGroup, ReplacesAllOrNothing)
{
    TempFolder tmp;
    for (const char* f : {"a.S01", "a.N01", "a.S02"})
        writeBytes(tmp.file(f), std::string("alt ") + f);
    {
        // The disk fills up while the second file is written: every old file
        // stays and no temporary file is left.
        FailWrites full("a.S02");
        SafeFileGroup g(tmp.file(".a.journal"));
        EXPECT_TRUE(g.add(tmp.file("a.S01"), "neu 1"));
        EXPECT_FALSE(g.add(tmp.file("a.S02"), "neu 2"));
        EXPECT_EQ(g.error(), ENOSPC);
        EXPECT_EQ(g.failedFile(), tmp.file("a.S02"));
        g.remove(tmp.file("a.N01"));
        EXPECT_FALSE(g.commit());
    }
    EXPECT_EQ(entries(tmp.path()), (std::vector<std::string>{"a.N01", "a.S01", "a.S02"}));
    EXPECT_EQ(readBytes(tmp.file("a.S01")), "alt a.S01");
    {
        // The journal itself cannot be written: still nothing replaced.
        FailWrites full(".a.journal");
        SafeFileGroup g(tmp.file(".a.journal"));
        EXPECT_TRUE(g.add(tmp.file("a.S01"), "neu 1"));
        EXPECT_FALSE(g.commit());
    }
    EXPECT_EQ(readBytes(tmp.file("a.S01")), "alt a.S01");
    EXPECT_EQ(entries(tmp.path()).size(), 3u);

    SafeFileGroup g(tmp.file(".a.journal"));
    EXPECT_TRUE(g.add(tmp.file("a.S01"), "neu 1"));
    EXPECT_TRUE(g.add(tmp.file("a.S02"), "neu 2"));
    g.remove(tmp.file("a.N01"));
    EXPECT_TRUE(g.commit());
    EXPECT_EQ(entries(tmp.path()), (std::vector<std::string>{"a.S01", "a.S02"}));
    EXPECT_EQ(readBytes(tmp.file("a.S02")), "neu 2");
}

TEST(SafeFileGroup, InterruptedCommitIsCompletedFromItsJournal)
{
    TempFolder tmp;
    for (const char* f : {"a.S01", "a.S02", "a.F02"})
        writeBytes(tmp.file(f), "alt");
    // A save killed after its journal was written and one file was renamed.
    writeBytes(tmp.file(".a.S02.abcdefgh12.tmp"), "neu 2");
    writeBytes(tmp.file("a.S01"), "neu 1");
    writeBytes(tmp.file(".a.journal"),
               "velto-file-group 1\nR\t.a.S01.zyxwvuts3.tmp\ta.S01\nR\t.a.S02.abcdefgh12.tmp\ta.S02\nD\ta.F02\n");
    EXPECT_TRUE(takeBackOrReplayJournal(tmp.file(".a.journal")));
    EXPECT_EQ(entries(tmp.path()), (std::vector<std::string>{"a.S01", "a.S02"}));
    EXPECT_EQ(readBytes(tmp.file("a.S02")), "neu 2");
    EXPECT_TRUE(takeBackOrReplayJournal(tmp.file(".a.journal"))); // nothing left to do

    // A journal that names anything but the writer's own temporaries, or
    // files outside its folder, is not followed.
    writeBytes(tmp.file("fremd"), "bleibt");
    for (const char* bad : {"velto-file-group 1\nR\tfremd\ta.S01\n", "velto-file-group 1\nD\t../a.S01\n",
                            "velto-file-group 1\nD\t.a.S01\n", "velto-file-group 1\nR\t.a.S01.x.tmp\ta.S01",
                            "anderes 1\nD\ta.S01\n"}) {
        writeBytes(tmp.file(".a.journal"), bad);
        EXPECT_FALSE(takeBackOrReplayJournal(tmp.file(".a.journal"))) << bad;
        EXPECT_EQ(readBytes(tmp.file("a.S01")), "neu 1") << bad;
        EXPECT_EQ(readBytes(tmp.file("fremd")), "bleibt") << bad;
    }
}

TEST(SafeFileGroup, TidyingRemovesStaleTemporariesOnly)
{
    TempFolder tmp;
    const std::string stale = ".Kunde.S01.k3j9x0aa17.tmp";
    const std::string young = ".Kunde.S02.p0q9r8s70.tmp";
    const std::string needed = ".b.S01.aaaaaaaa1.tmp";
    for (const std::string& f : {stale, young, needed, std::string(".bashrc"), std::string(".x.tmp"),
                                 std::string("Kunde.S01.abcdefgh1.tmp")})
        writeBytes(tmp.file(f), "x");
    for (const std::string& f : {stale, needed, std::string(".x.tmp"), std::string("Kunde.S01.abcdefgh1.tmp")})
        makeOld(tmp.file(f), 3600);
    // A save under way holds its temporary file locked.
    const int underWay = ::open(tmp.file(young).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(underWay, LOCK_EX), 0);
    // A journal that cannot be completed (its target is a folder) keeps the
    // temporary it still needs.
    QDir(QString::fromStdString(tmp.path())).mkdir("b.S01");
    writeBytes(tmp.file(".b.journal"), "velto-file-group 1\nR\t" + needed + "\tb.S01\n");
    tidyFolder(tmp.path());
    ::close(underWay);
    EXPECT_EQ(entries(tmp.path()), (std::vector<std::string>{".Kunde.S02.p0q9r8s70.tmp", ".b.S01.aaaaaaaa1.tmp",
                                                             ".b.journal", ".bashrc", ".x.tmp",
                                                             "Kunde.S01.abcdefgh1.tmp"}));

    // The safe writer tidies a folder the first time it writes there.
    TempFolder other;
    writeBytes(other.file(stale), "x");
    makeOld(other.file(stale), 3600);
    ASSERT_TRUE(writeFileAtomic(other.file("neu.txt"), "neu"));
    EXPECT_EQ(entries(other.path()), std::vector<std::string>{"neu.txt"});
}

// A save killed while it wrote leaves its temporary file, which nobody
// holds any more: the next tidying removes it, however young it is. A save
// still under way, in another process or in another thread of this one,
// holds its file locked, and it stays.
TEST(SafeFileGroup, TidyingRemovesTheFilesOfKilledSavesAndNoneOfRunningOnes)
{
    TempFolder tmp;
    // A child process writing a file through the safe writer; it says when
    // it has written and then waits to be killed, or ends at once without
    // finishing the save (as a kill would end it).
    auto writer = [&](const std::string& Name, bool Wait) {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            SafeFileWriter w(tmp.file(Name));
            const bool ok = w.open() && w.write(std::string(1 << 20, 'x'));
            const char c = ok ? 1 : 0;
            (void)!::write(ready[1], &c, 1);
            if (Wait)
                ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        char c = 0;
        EXPECT_EQ(::read(ready[0], &c, 1), 1);
        EXPECT_EQ(c, 1);
        ::close(ready[0]);
        return pid;
    };
    auto temps = [&](const std::string& Target) {
        std::vector<std::string> out;
        for (const std::string& e : entries(tmp.path()))
            if (e.starts_with("." + Target + "."))
                out.push_back(e);
        return out;
    };
    // The folder has been written to before, so that no child tidies it
    // when it first writes there.
    ASSERT_TRUE(writeFileAtomic(tmp.file("Buche.vmf"), "alt"));
    const pid_t ended = writer("Kanten.txt", false);
    ::waitpid(ended, nullptr, 0);
    const pid_t killed = writer("Eiche.vmf", true);
    ::kill(killed, SIGKILL);
    ::waitpid(killed, nullptr, 0);
    const pid_t running = writer("Konfig.txt", true);
    // In this process: a file being written, and one staged with a group.
    SafeFileWriter own(tmp.file("Buche.vmf"));
    ASSERT_TRUE(own.open() && own.write("neu"));
    SafeFileGroup group(tmp.file(".a.journal"));
    ASSERT_TRUE(group.add(tmp.file("a.S01"), "neu"));
    ASSERT_EQ(temps("Kanten.txt").size(), 1u);
    ASSERT_EQ(temps("Eiche.vmf").size(), 1u);

    std::thread([&] { tidyFolder(tmp.path()); }).join();
    EXPECT_TRUE(temps("Kanten.txt").empty());
    EXPECT_TRUE(temps("Eiche.vmf").empty());
    EXPECT_EQ(temps("Konfig.txt").size(), 1u);
    EXPECT_EQ(temps("Buche.vmf").size(), 1u);
    EXPECT_EQ(temps("a.S01").size(), 1u);

    // Its writer killed, the last one goes as well; the saves of this
    // process finish as they would have.
    ::kill(running, SIGKILL);
    ::waitpid(running, nullptr, 0);
    tidyFolder(tmp.path());
    EXPECT_TRUE(temps("Konfig.txt").empty());
    EXPECT_TRUE(own.commit());
    EXPECT_TRUE(group.commit());
    EXPECT_EQ(entries(tmp.path()), (std::vector<std::string>{"Buche.vmf", "a.S01"}));
}

// A staged file keeps no file open: groups of more files than the process
// may open at all go in whole, with a journal or without. Where no file can
// be opened any more, the refusal says so.
TEST(SafeFileGroup, MoreFilesThanMayBeOpenGoInWhole)
{
    TempFolder tmp;
    OtherProcess child([&](OtherProcess&) {
        struct rlimit low {64, 64};
        if (::setrlimit(RLIMIT_NOFILE, &low) != 0)
            return 2;
        SafeFileGroup set;
        SafeFileGroup group(tmp.file(".a.journal"));
        for (int i = 0; i < 300; ++i)
            if (!set.add(tmp.file("M" + std::to_string(i) + ".vmf"), "O9999 190\r\n")
                || !group.add(tmp.file("a.S" + std::to_string(i)), "neu"))
                return 3;
        if (!set.commit() || !group.commit())
            return 4;
        while (::dup(0) >= 0) {
        }
        SafeFileGroup none;
        return !none.add(tmp.file("a.S0"), "neu") && none.error() == EMFILE ? 0 : 5;
    });
    EXPECT_EQ(child.finish(), 0);
    EXPECT_EQ(entries(tmp.path()).size(), 600u);
}

// Journals someone else put into a folder: the first save into that folder
// replays the journals it finds there, so a journal must not reach beyond
// its folder nor bring a link in.
TEST(SafeFileGroup, JournalsReachNoFileOutsideTheirFolder)
{
    const std::string tmp = ".target.abcdefghi.tmp";
    struct Case {
        const char* name;
        std::string journal;
        std::function<void(const std::string& work, const std::string& elsewhere)> setup;
        // The temporary file in the folder is abandoned (nobody holds it)
        // and no usable journal needs it: the tidying removes it.
        bool tidied = false;
    };
    const Case cases[] = {
        {"absolute paths", "R\t@/" + tmp + "\t@/target\n", {}},
        {"parent folder", "R\t../elsewhere/" + tmp + "\t../elsewhere/target\n", {}},
        {"another folder", "R\tsub/" + tmp + "\tsub/target\n",
         [&](const std::string& work, const std::string&) {
             QDir(QString::fromStdString(work)).mkdir("sub");
             writeBytes(work + "sub/" + tmp, "fremd");
             writeBytes(work + "sub/target", "bleibt");
         }},
        {"removal outside", "D\t../elsewhere/target\nD\t@/neighbour\n", {}},
        {"temporary is a link leaving the folder", "R\t" + tmp + "\ttarget\n",
         [&](const std::string& work, const std::string& elsewhere) {
             ASSERT_EQ(::symlink((elsewhere + "neighbour").c_str(), (work + tmp).c_str()), 0);
         }},
        {"target is a link leaving the folder", "R\t" + tmp + "\ttarget\n",
         [&](const std::string& work, const std::string& elsewhere) {
             writeBytes(work + tmp, "fremd");
             ::unlink((work + "target").c_str());
             ASSERT_EQ(::symlink((elsewhere + "target").c_str(), (work + "target").c_str()), 0);
         }},
        // One safe line does not carry an unsafe one.
        {"safe and unsafe lines", "R\t" + tmp + "\ttarget\nD\t@/neighbour\n",
         [&](const std::string& work, const std::string&) { writeBytes(work + tmp, "fremd"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder root;
        const std::string work = root.file("work/"), elsewhere = root.file("elsewhere/");
        QDir(QString::fromStdString(root.path())).mkpath("work");
        QDir(QString::fromStdString(root.path())).mkpath("elsewhere");
        writeBytes(elsewhere + tmp, "fremd");
        writeBytes(elsewhere + "target", "bleibt");
        writeBytes(elsewhere + "neighbour", "nachbar");
        writeBytes(work + "target", "eigen");
        if (c.setup)
            c.setup(work, elsewhere);
        std::string journal = "velto-file-group 1\n" + c.journal;
        for (std::size_t at; (at = journal.find('@')) != std::string::npos;)
            journal.replace(at, 1, root.path() + "elsewhere");
        writeBytes(work + ".target.journal", journal);
        const auto before = entries(work);

        EXPECT_FALSE(takeBackOrReplayJournal(work + ".target.journal"));
        tidyFolder(work);
        // A save into the folder replays its journals first.
        ASSERT_TRUE(writeFileAtomic(work + "other.txt", "neu"));

        EXPECT_EQ(entries(elsewhere), (std::vector<std::string>{tmp, "neighbour", "target"}));
        EXPECT_EQ(readBytes(elsewhere + tmp), "fremd");
        EXPECT_EQ(readBytes(elsewhere + "target"), "bleibt");
        EXPECT_EQ(readBytes(elsewhere + "neighbour"), "nachbar");
        std::vector<std::string> after = entries(work);
        after.erase(std::find(after.begin(), after.end(), "other.txt"));
        std::vector<std::string> kept = before;
        if (c.tidied)
            kept.erase(std::find(kept.begin(), kept.end(), tmp));
        EXPECT_EQ(after, kept);
        EXPECT_EQ(readBytes(work + ".target.journal"), journal);
        if (QFileInfo::exists(QString::fromStdString(work + "sub/target"))) {
            EXPECT_EQ(readBytes(work + "sub/target"), "bleibt");
        }
        const QFileInfo target(QString::fromStdString(work + "target"));
        if (target.isSymLink()) {
            EXPECT_EQ(target.symLinkTarget().toStdString(), elsewhere + "target");
        } else {
            EXPECT_EQ(readBytes(work + "target"), "eigen");
        }
    }
}

// An order file that is a link into another folder is still saved through
// the link with the rest of its group.
TEST(SafeFileGroup, FileReachedThroughALinkIsReplacedWithItsGroup)
{
    TempFolder work, elsewhere;
    writeBytes(elsewhere.file("a.S02"), "alt 2");
    ASSERT_EQ(::symlink(elsewhere.file("a.S02").c_str(), work.file("a.S02").c_str()), 0);
    writeBytes(work.file("a.S01"), "alt 1");
    SafeFileGroup g(work.file(".a.journal"));
    ASSERT_TRUE(g.add(work.file("a.S01"), "neu 1"));
    ASSERT_TRUE(g.add(work.file("a.S02"), "neu 2"));
    ASSERT_TRUE(g.commit());
    EXPECT_EQ(readBytes(work.file("a.S01")), "neu 1");
    EXPECT_EQ(readBytes(work.file("a.S02")), "neu 2");
    EXPECT_TRUE(QFileInfo(QString::fromStdString(work.file("a.S02"))).isSymLink());
    EXPECT_EQ(entries(elsewhere.path()), std::vector<std::string>{"a.S02"});
}

TEST(SafeFile, WriteProtectedFilesAreNotReplacedByTheIniStore)
{
    TempFolder tmp;
    const std::string f = tmp.file("Konfig.txt");
    writeBytes(f, "[System]\r\nA=1\r\n");
    EXPECT_FALSE(isWriteProtected(f));
    EXPECT_FALSE(isWriteProtected(tmp.file("fehlt.txt")));
    ::chmod(f.c_str(), 0444);
    EXPECT_TRUE(isWriteProtected(f));

    IniStore store = IniStore::load(f, 1252);
    store.setValue("System", "A", "2");
    int err = 0;
    EXPECT_FALSE(store.save(&err));
    EXPECT_EQ(err, EACCES);
    EXPECT_FALSE(WriteIniStr("System", "A", "3", f));
    EXPECT_EQ(readBytes(f), "[System]\r\nA=1\r\n");
    ::chmod(f.c_str(), 0644);
    EXPECT_TRUE(WriteIniStr("System", "A", "3", f));
    EXPECT_EQ(readBytes(f), "[System]\r\nA=3\r\n");
}

// Only journals of the group's own form are replayed: ".<base>.journal"
// naming "<base>.<extension>" files (any letter case of the base) and their
// temporary files. Anything else is left as it is, with what it names.
TEST(SafeFileGroup, OnlyJournalsOfTheGroupsOwnFormAreReplayed)
{
    TempFolder tmp;
    for (const char* f : {"a.S01", "A.N01", "b.S01", "Mat2.vmf", "a.1.S01"})
        writeBytes(tmp.file(f), "alt");
    struct Case {
        const char* journal;
        const char* text;
        bool replayed;
    };
    const Case cases[] = {
        {".a.journal", "D\tb.S01\n", false},      // another order's file
        {".x.journal", "D\tMat2.vmf\n", false},   // a material beside the orders
        {".a.journal", "D\ta.1.S01\n", false},    // the files of order "a.1"
        {".journal", "D\ta.S01\n", false},        // no base at all
        {".a.journal", "D\tA.N01\n", true},       // its own, in another case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = std::string("velto-file-group 1\n") + c.text;
        writeBytes(tmp.file(c.journal), text);
        EXPECT_EQ(takeBackOrReplayJournal(tmp.file(c.journal)), c.replayed);
        tidyFolder(tmp.path());
        EXPECT_EQ(QFileInfo::exists(QString::fromStdString(tmp.file(c.journal))), !c.replayed);
        ::unlink(tmp.file(c.journal).c_str());
    }
    EXPECT_EQ(entries(tmp.path()), (std::vector<std::string>{"Mat2.vmf", "a.1.S01", "a.S01", "b.S01"}));
}

// The tidying looks at plain files only: a link is not followed, a pipe
// not opened (it would wait for a writer for good), a folder left alone,
// whatever their names.
TEST(SafeFileGroup, TidyingNeitherFollowsLinksNorWaitsForPipes)
{
    TempFolder root;
    const std::string work = root.file("work/"), outside = root.file("outside/");
    QDir(QString::fromStdString(root.path())).mkpath("work");
    QDir(QString::fromStdString(root.path())).mkpath("outside/sub");
    const std::string journal = "velto-file-group 1\nD\tvictim.S01\n";
    writeBytes(outside + ".victim.journal", journal);
    writeBytes(outside + "victim.S01", "eigen");
    writeBytes(outside + ".notes.txt.abcdefghi.tmp", "notizen");
    makeOld(outside + ".notes.txt.abcdefghi.tmp", 3600);
    ASSERT_EQ(::symlink((outside + ".victim.journal").c_str(), (work + ".victim.journal").c_str()), 0);
    ASSERT_EQ(::symlink((outside + "sub").c_str(), (work + ".sub.journal").c_str()), 0);
    ASSERT_EQ(::symlink((outside + ".notes.txt.abcdefghi.tmp").c_str(), (work + ".l.S01.abcdefghi.tmp").c_str()), 0);
    ASSERT_EQ(::mkfifo((work + ".pipe.journal").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((work + ".p.S01.abcdefghi.tmp").c_str(), 0600), 0);
    QDir(QString::fromStdString(work)).mkdir(".d.journal");

    auto done = std::async(std::launch::async, [&] {
        tidyFolder(work);
        return takeBackOrReplayJournal(work + ".pipe.journal") || takeBackOrReplayJournal(work + ".victim.journal");
    });
    if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "the tidying waits for a pipe";
        ::close(::open((work + ".pipe.journal").c_str(), O_WRONLY | O_NONBLOCK));
        ::close(::open((work + ".p.S01.abcdefghi.tmp").c_str(), O_WRONLY | O_NONBLOCK));
    }
    EXPECT_FALSE(done.get());
    EXPECT_EQ(readBytes(outside + ".victim.journal"), journal);
    EXPECT_EQ(readBytes(outside + "victim.S01"), "eigen");
    EXPECT_EQ(readBytes(outside + ".notes.txt.abcdefghi.tmp"), "notizen");
    const std::vector<std::string> all = {".d.journal", ".l.S01.abcdefghi.tmp", ".p.S01.abcdefghi.tmp",
                                          ".pipe.journal", ".sub.journal", ".victim.journal"};
    std::vector<std::string> now;
    for (const QString& n : QDir(QString::fromStdString(work)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                                         | QDir::NoDotAndDotDot))
        now.push_back(n.toStdString());
    std::sort(now.begin(), now.end());
    EXPECT_EQ(now, all);
}

// While a link, a pipe or a folder stands at the journal's name, a group is
// not committed: every old file stays and nothing is written elsewhere.
TEST(SafeFileGroup, CommitRefusesWhileNoPlainFileStandsAtTheJournalsName)
{
    struct Case {
        const char* what;
        std::function<void(const std::string& journal, const std::string& outside)> plant;
    };
    const Case cases[] = {
        {"link to a file", [](auto& j, auto& o) { ::symlink((o + "victim").c_str(), j.c_str()); }},
        {"link to a folder", [](auto& j, auto& o) { ::symlink((o + "sub").c_str(), j.c_str()); }},
        {"link to nothing", [](auto& j, auto& o) { ::symlink((o + "none").c_str(), j.c_str()); }},
        {"pipe", [](auto& j, auto&) { ::mkfifo(j.c_str(), 0600); }},
        {"folder", [](auto& j, auto&) { ::mkdir(j.c_str(), 0700); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder root;
        const std::string work = root.file("work/"), outside = root.file("outside/");
        QDir(QString::fromStdString(root.path())).mkpath("work");
        QDir(QString::fromStdString(root.path())).mkpath("outside/sub");
        writeBytes(outside + "victim", "eigen");
        writeBytes(work + "a.S01", "alt");
        c.plant(work + ".a.journal", outside);
        EXPECT_EQ(journalNameError(work + ".a.journal"), ELOOP);
        SafeFileGroup g(work + ".a.journal");
        ASSERT_TRUE(g.add(work + "a.S01", "neu"));
        EXPECT_FALSE(g.commit());
        EXPECT_EQ(g.error(), ELOOP);
        EXPECT_EQ(readBytes(work + "a.S01"), "alt");
        EXPECT_EQ(readBytes(outside + "victim"), "eigen");
        EXPECT_EQ(entries(outside), std::vector<std::string>{"victim"});
        EXPECT_TRUE(QDir(QString::fromStdString(outside + "sub")).isEmpty());
    }
}

// A commit whose journal would hold a name with a control character (a
// tab splits a journal line's fields, a CR before its line feed is read as
// a CR LF line end) is refused before anything is put in place, and what
// it staged goes.
TEST(SafeFileGroup, CommitRefusesANameItsJournalCouldNotHold)
{
    for (const char* base : {"a\r", "a\tb"}) {
        SCOPED_TRACE(base[1] == '\r' ? "a CR" : "a tab");
        TempFolder tmp;
        const std::string file = tmp.file(std::string(base) + ".S01");
        writeBytes(file, "alt");
        {
            SafeFileGroup g(tmp.file("." + std::string(base) + ".journal"));
            ASSERT_TRUE(g.add(file, "neu"));
            EXPECT_FALSE(g.commit());
            EXPECT_EQ(g.error(), EINVAL);
            EXPECT_EQ(g.failedStep(), SafeFileGroup::Step::Journal);
        }
        EXPECT_EQ(readBytes(file), "alt");
        EXPECT_EQ(entries(tmp.path()), std::vector<std::string>{fileNamePart(file)});
    }
}

// A file at a journal's name larger than any journal is told by its first
// line all the same: the tag and a version the program reads, or other
// text, make no journal; a later version's and one whose version cannot be
// read are told as such, and their groups left alone.
TEST(SafeFileGroup, AFileLargerThanAnyJournalIsToldByItsFirstLine)
{
    struct Case {
        const char* head;
        int err;
    };
    const Case cases[] = {
        {"velto-file-group 4\n", EINVAL},
        {"Notizen\n", EINVAL},
        {"velto-file-group 5\n", staging::NewerJournalError},
        {"velto-file-group 4.1\r\n", staging::UnreadableJournalError},
    };
    TempFolder tmp;
    const int dfd = ::open(tmp.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dfd, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        writeBytes(tmp.file(".a.journal"), c.head);
        // Sparse: the bytes past the first line are never read.
        ASSERT_EQ(::truncate(tmp.file(".a.journal").c_str(), static_cast<off_t>(staging::MaxJournalBytes) + 1), 0);
        staging::Journal j;
        const bool read = staging::readJournal(dfd, ".a.journal", j);
        const int err = errno;
        EXPECT_FALSE(read);
        EXPECT_EQ(err, c.err);
    }
    ::close(dfd);
}

// Someone sharing the folder swaps a save's temporary file for a link to a
// file elsewhere just before it is renamed: the link that came in is taken
// out again at once, so that no later save writes through it.
TEST(SafeFileGroup, ALinkSwappedInForATemporaryFileIsTakenOutAgain)
{
    TempFolder root;
    const std::string work = root.file("work/"), outside = root.file("outside/");
    QDir(QString::fromStdString(root.path())).mkpath("work");
    QDir(QString::fromStdString(root.path())).mkpath("outside");
    writeBytes(outside + "victim", "eigen");
    auto swapTemporaries = [&] {
        for (const std::string& name : entries(work))
            if (name.ends_with(".tmp")) {
                ::rename((work + name).c_str(), (work + name + "~").c_str());
                ASSERT_EQ(::symlink((outside + "victim").c_str(), (work + name).c_str()), 0);
            }
    };
    auto noLinkIn = [&](const std::string& name) {
        struct stat st;
        return ::lstat((work + name).c_str(), &st) != 0 || !S_ISLNK(st.st_mode);
    };

    // One file through the safe writer.
    writeBytes(work + "m.vmf", "alt");
    SafeFileWriter w(work + "m.vmf");
    ASSERT_TRUE(w.open() && w.write("neu"));
    swapTemporaries();
    EXPECT_FALSE(w.commit());
    EXPECT_EQ(w.error(), ELOOP);
    EXPECT_TRUE(noLinkIn("m.vmf"));

    // A file group: refused as a whole, every old file kept.
    writeBytes(work + "a.S01", "alt 1");
    writeBytes(work + "a.S02", "alt 2");
    SafeFileGroup g(work + ".a.journal");
    ASSERT_TRUE(g.add(work + "a.S01", "neu 1"));
    swapTemporaries();
    ASSERT_TRUE(g.add(work + "a.S02", "neu 2"));
    EXPECT_FALSE(g.commit());
    EXPECT_EQ(g.error(), ELOOP);
    EXPECT_TRUE(noLinkIn("a.S01"));
    EXPECT_EQ(readBytes(work + "a.S01"), "alt 1");
    EXPECT_EQ(readBytes(work + "a.S02"), "alt 2");

    // A journal left by an interrupted save, whose temporary file is a link
    // by the time it is completed.
    writeBytes(work + ".a.S02.abcdefgh1.tmp", "neu 3");
    writeBytes(work + ".a.journal", "velto-file-group 1\nR\t.a.S02.abcdefgh1.tmp\ta.S02\n");
    swapTemporaries();
    EXPECT_FALSE(takeBackOrReplayJournal(work + ".a.journal"));
    tidyFolder(work);
    EXPECT_TRUE(noLinkIn("a.S02"));
    EXPECT_EQ(readBytes(work + "a.S02"), "alt 2");

    // Every later save writes into the folder, never through a link.
    ASSERT_TRUE(writeFileAtomic(work + "m.vmf", "spaeter"));
    SafeFileGroup later(work + ".a.journal");
    ASSERT_TRUE(later.add(work + "a.S01", "spaeter"));
    EXPECT_TRUE(later.commit());
    EXPECT_EQ(readBytes(outside + "victim"), "eigen");
    EXPECT_EQ(entries(outside), std::vector<std::string>{"victim"});
}
