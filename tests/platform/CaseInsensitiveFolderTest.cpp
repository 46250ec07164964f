// The case-insensitive folder of the tests behaves as a FAT stick or a
// Windows share does, and what the safe writer does on it.
#include "tests/support/CaseInsensitiveFolder.h"
#include "tests/support/FileBytes.h"

#include "platform/SafeFile.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velto;
using velto::test::CaseInsensitiveFolder;
using velto::test::readBytes;
using velto::test::writeBytes;
using Names = std::vector<std::string>;

namespace {

const char* kindName(CaseInsensitiveFolder::Kind kind)
{
    return kind == CaseInsensitiveFolder::Kind::Share ? "share" : "FAT stick";
}

// 0, or the error number of a call that failed.
int errorOf(int rc) { return rc == 0 ? 0 : errno; }

int renameWith(const std::string& from, const std::string& to, unsigned flags)
{
    return errorOf(::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags));
}

} // namespace

TEST(CaseInsensitiveFolder, EverySpellingReachesTheOneFileAndItsLocks)
{
    CaseInsensitiveFolder folder;
    SKIP_WITHOUT_CASE_INSENSITIVE_FOLDER(folder);
    ASSERT_EQ(::mkdir(folder.file("Sub").c_str(), 0755), 0);
    writeBytes(folder.file("Sub/Kunde1.S01"), "Kunde1");
    writeBytes(folder.file("Ärger.vmf"), "Ärger");
    // Each name keeps the spelling it was created with.
    EXPECT_EQ(folder.storedNames(), (Names{"Sub", "Ärger.vmf"}));

    const struct {
        const char* created;
        const char* other;
    } spellings[] = {
        {"Sub/Kunde1.S01", "SUB/kunde1.s01"}, // every component of the path
        {"Ärger.vmf", "äRGER.VMF"},           // accented letters too
    };
    for (const auto& s : spellings) {
        SCOPED_TRACE(s.other);
        struct stat created, other;
        ASSERT_EQ(::stat(folder.file(s.created).c_str(), &created), 0);
        ASSERT_EQ(::stat(folder.file(s.other).c_str(), &other), 0);
        EXPECT_EQ(created.st_dev, other.st_dev);
        EXPECT_EQ(created.st_ino, other.st_ino);
        EXPECT_EQ(readBytes(folder.file(s.other)), readBytes(folder.file(s.created)));
    }
    // A name that differs in more than its case is another name.
    EXPECT_NE(::access(folder.file("Arger.vmf").c_str(), F_OK), 0);
    // No spelling meets a stale entry: a name looked up in vain is found
    // once another spelling is created, and a file removed under one
    // spelling is gone under all.
    EXPECT_NE(::access(folder.file("NEU.S01").c_str(), F_OK), 0);
    writeBytes(folder.file("neu.s01"), "");
    EXPECT_EQ(::access(folder.file("NEU.S01").c_str(), F_OK), 0);
    EXPECT_EQ(::unlink(folder.file("Neu.S01").c_str()), 0);
    EXPECT_NE(::access(folder.file("NEU.S01").c_str(), F_OK), 0);

    // A lock taken under one spelling holds against the other.
    const int held = ::open(folder.file("Sub/Kunde1.S01").c_str(), O_RDONLY);
    const int other = ::open(folder.file("sub/KUNDE1.s01").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_GE(other, 0);
    EXPECT_EQ(errorOf(::flock(held, LOCK_EX | LOCK_NB)), 0);
    EXPECT_EQ(errorOf(::flock(other, LOCK_EX | LOCK_NB)), EWOULDBLOCK);
    ::close(held);
    EXPECT_EQ(errorOf(::flock(other, LOCK_EX | LOCK_NB)), 0);
    ::close(other);
}

TEST(CaseInsensitiveFolder, RenamingOntoAnotherSpellingReplacesThatFile)
{
    CaseInsensitiveFolder folder;
    SKIP_WITHOUT_CASE_INSENSITIVE_FOLDER(folder);
    writeBytes(folder.file("kunde1.s01"), "alt");
    writeBytes(folder.file(".kunde1.tmp"), "neu");
    // A reader holding the old file keeps it, and no trace of it stays.
    const int reader = ::open(folder.file("kunde1.s01").c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(::rename(folder.file(".kunde1.tmp").c_str(), folder.file("KUNDE1.S01").c_str()), 0);
    // One file with the new bytes; the entry keeps its stored spelling.
    EXPECT_EQ(folder.storedNames(), (Names{"kunde1.s01"}));
    EXPECT_EQ(readBytes(folder.file("Kunde1.S01")), "neu");
    char old[8] = {};
    EXPECT_EQ(::read(reader, old, sizeof old), 3);
    EXPECT_STREQ(old, "alt");
    ::close(reader);

    // Renamed onto another spelling of its own name, a file takes it.
    ASSERT_EQ(::rename(folder.file("kunde1.s01").c_str(), folder.file("Kunde1.S01").c_str()), 0);
    EXPECT_EQ(folder.storedNames(), (Names{"Kunde1.S01"}));
    EXPECT_EQ(readBytes(folder.file("kunde1.s01")), "neu");
}

TEST(CaseInsensitiveFolder, NothingExclusiveIsMadeUnderAnotherSpelling)
{
    CaseInsensitiveFolder folder;
    SKIP_WITHOUT_CASE_INSENSITIVE_FOLDER(folder);
    writeBytes(folder.file("kunde1.s01"), "alt");
    writeBytes(folder.file("neu"), "neu");
    ASSERT_EQ(::mkdir(folder.file("Sub").c_str(), 0755), 0);

    const std::string other = folder.file("KUNDE1.S01");
    const struct {
        const char* call;
        std::function<int()> refused;
    } calls[] = {
        {"open O_EXCL", [&] {
             const int fd = ::open(other.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
             return fd < 0 ? errno : ::close(fd);
         }},
        {"rename NOREPLACE", [&] { return renameWith(folder.file("neu"), other, RENAME_NOREPLACE); }},
        {"link", [&] { return errorOf(::link(folder.file("neu").c_str(), other.c_str())); }},
        {"symlink", [&] { return errorOf(::symlink("neu", other.c_str())); }},
        {"mkdir", [&] { return errorOf(::mkdir(folder.file("SUB").c_str(), 0755)); }},
    };
    for (const auto& c : calls)
        EXPECT_EQ(c.refused(), EEXIST) << c.call;
    EXPECT_EQ(folder.storedNames(), (Names{"Sub", "kunde1.s01", "neu"}));
    EXPECT_EQ(readBytes(other), "alt");
}

TEST(CaseInsensitiveFolder, AFatStickRefusesHardLinksAndSwapsWhereAShareAllowsThem)
{
    for (const auto kind : {CaseInsensitiveFolder::Kind::Share, CaseInsensitiveFolder::Kind::FatStick}) {
        SCOPED_TRACE(kindName(kind));
        const bool fat = kind == CaseInsensitiveFolder::Kind::FatStick;
        CaseInsensitiveFolder folder(kind);
        SKIP_WITHOUT_CASE_INSENSITIVE_FOLDER(folder);
        writeBytes(folder.file("a.S01"), "a");
        writeBytes(folder.file("b.S01"), "b");
        EXPECT_EQ(errorOf(::link(folder.file("a.S01").c_str(), folder.file("c.S01").c_str())), fat ? EPERM : 0);
        EXPECT_EQ(renameWith(folder.file("A.s01"), folder.file("B.S01"), RENAME_EXCHANGE), fat ? EINVAL : 0);
        EXPECT_EQ(readBytes(folder.file("a.S01")), fat ? "a" : "b");
        EXPECT_EQ(readBytes(folder.file("b.S01")), fat ? "b" : "a");
    }
}

// The folder goes however the test ends, also while a file in it is open.
TEST(CaseInsensitiveFolder, UnmountsAndRemovesEverythingEvenWithAFileLeftOpen)
{
    std::string mountPoint;
    int leftOpen = -1;
    {
        CaseInsensitiveFolder folder;
        SKIP_WITHOUT_CASE_INSENSITIVE_FOLDER(folder);
        writeBytes(folder.file("Offen.S01"), "offen");
        leftOpen = ::open(folder.file("Offen.S01").c_str(), O_RDONLY);
        ASSERT_GE(leftOpen, 0);
        mountPoint = folder.path();
        mountPoint.pop_back();
    }
    ::close(leftOpen);
    std::ifstream mounts("/proc/self/mountinfo");
    for (std::string line; std::getline(mounts, line);)
        EXPECT_EQ(line.find(" " + mountPoint + " "), std::string::npos) << line;
    const std::string top = mountPoint.substr(0, mountPoint.rfind('/'));
    EXPECT_NE(::access(top.c_str(), F_OK), 0) << top;
}

// A save that stages a file and removes an older spelling of its name in
// one commit: on a folder that takes both spellings for one file, the file
// just written must stay.
TEST(SafeFileSetOnACaseInsensitiveFolder, RemovingTheOlderSpellingKeepsTheFileJustWritten)
{
    for (const auto kind : {CaseInsensitiveFolder::Kind::Share, CaseInsensitiveFolder::Kind::FatStick}) {
        SCOPED_TRACE(kindName(kind));
        CaseInsensitiveFolder folder(kind);
        SKIP_WITHOUT_CASE_INSENSITIVE_FOLDER(folder);
        writeBytes(folder.file("kunde1.z01"), "alt");
        SafeFileSet set;
        ASSERT_TRUE(set.add(folder.file("Kunde1.Z01"), "neu"));
        set.remove(folder.file("kunde1.z01"));
        ASSERT_TRUE(set.commit());
        EXPECT_EQ(folder.storedNames().size(), 1u);
        EXPECT_EQ(readBytes(folder.file("Kunde1.Z01")), "neu");
    }
}
