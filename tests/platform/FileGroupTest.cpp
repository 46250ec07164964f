// Files replaced together, interrupted saves and write-protected files.
#include "TestFiles.h"
#include "tests/support/FailWrites.h"

#include "common/Ini.h"
#include "platform/IniStore.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

using namespace velto;
using velto::test::readBytes;
using velto::test::TempFolder;
using velto::test::writeBytes;
using velto::test::FailWrites;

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
    EXPECT_TRUE(finishFileGroup(tmp.file(".a.journal")));
    EXPECT_EQ(entries(tmp.path()), (std::vector<std::string>{"a.S01", "a.S02"}));
    EXPECT_EQ(readBytes(tmp.file("a.S02")), "neu 2");
    EXPECT_TRUE(finishFileGroup(tmp.file(".a.journal"))); // nothing left to do

    // A journal that names anything but the writer's own temporaries, or
    // files outside its folder, is not followed.
    writeBytes(tmp.file("fremd"), "bleibt");
    for (const char* bad : {"velto-file-group 1\nR\tfremd\ta.S01\n", "velto-file-group 1\nD\t../a.S01\n",
                            "velto-file-group 1\nD\t.a.S01\n", "velto-file-group 1\nR\t.a.S01.x.tmp\ta.S01",
                            "anderes 1\nD\ta.S01\n"}) {
        writeBytes(tmp.file(".a.journal"), bad);
        EXPECT_FALSE(finishFileGroup(tmp.file(".a.journal"))) << bad;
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
    // A journal that cannot be completed (its target is a folder) keeps the
    // temporary it still needs.
    QDir(QString::fromStdString(tmp.path())).mkdir("b.S01");
    writeBytes(tmp.file(".b.journal"), "velto-file-group 1\nR\t" + needed + "\tb.S01\n");
    tidyFolder(tmp.path());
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
         [&](const std::string& work, const std::string&) { writeBytes(work + tmp, "fremd"); }},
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

        EXPECT_FALSE(finishFileGroup(work + ".target.journal"));
        tidyFolder(work);
        // A save into the folder replays its journals first.
        ASSERT_TRUE(writeFileAtomic(work + "other.txt", "neu"));

        EXPECT_EQ(entries(elsewhere), (std::vector<std::string>{tmp, "neighbour", "target"}));
        EXPECT_EQ(readBytes(elsewhere + tmp), "fremd");
        EXPECT_EQ(readBytes(elsewhere + "target"), "bleibt");
        EXPECT_EQ(readBytes(elsewhere + "neighbour"), "nachbar");
        std::vector<std::string> after = entries(work);
        after.erase(std::find(after.begin(), after.end(), "other.txt"));
        EXPECT_EQ(after, before);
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
