#include "TestFiles.h"
#include "tests/support/OtherProcess.h"

#include "platform/ContentStamp.h"
#include "platform/FileRegistry.h"
#include "platform/FolderListing.h"
#include "platform/InterruptedSave.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QProcess>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velto;
using velto::test::readBytes;
using velto::test::TempFolder;
using velto::test::writeBytes;

namespace {

std::vector<std::string> folderEntries(const std::string& folder)
{
    std::vector<std::string> out;
    for (const QString& n : QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden))
        out.push_back(n.toStdString());
    return out;
}

} // namespace

TEST(SafeFile, ReplacesAndKeepsPermissions)
{
    TempFolder tmp;
    const std::string f = tmp.file("Auftrag.S01");
    writeBytes(f, "alt");
    ::chmod(f.c_str(), 0640);
    ASSERT_TRUE(writeFileAtomic(f, "neu\r\n"));
    EXPECT_EQ(readBytes(f), "neu\r\n");
    struct stat st;
    ASSERT_EQ(::stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(folderEntries(tmp.path()), std::vector<std::string>{"Auftrag.S01"}); // no temporary left
}

TEST(SafeFile, FailedWriteLeavesTheOldFile)
{
    TempFolder tmp;
    const std::string f = tmp.file("Platte.vmf");
    writeBytes(f, "O 1000\r\n");
    {
        // The writer is dropped before commit (an error while producing the
        // contents): the old file stays, the temporary file goes.
        SafeFileWriter w(f);
        ASSERT_TRUE(w.open());
        ASSERT_TRUE(w.write("halb"));
    }
    EXPECT_EQ(readBytes(f), "O 1000\r\n");
    EXPECT_EQ(folderEntries(tmp.path()).size(), 1u);

    // A folder that is a file: no temporary file can be made (a read-only
    // folder would not do: tests may run as root).
    SafeFileWriter inFile(f + "/x");
    EXPECT_FALSE(inFile.open());
    EXPECT_EQ(inFile.error(), ENOTDIR);
    EXPECT_EQ(readBytes(f), "O 1000\r\n");

    // The target is a folder: rename fails, the folder is untouched.
    QDir(QString::fromStdString(tmp.path())).mkdir("Ordner");
    int err = 0;
    EXPECT_FALSE(writeFileAtomic(tmp.file("Ordner"), "x", &err));
    EXPECT_EQ(err, EISDIR);
    EXPECT_TRUE(folderExists(tmp.file("Ordner")));
    EXPECT_EQ(folderEntries(tmp.path()).size(), 1u);

    // A missing folder.
    EXPECT_FALSE(writeFileAtomic(tmp.file("fehlt/x.txt"), "x", &err));
    EXPECT_EQ(err, ENOENT);
}

TEST(SafeFile, WritesThroughASymbolicLink)
{
    TempFolder tmp;
    writeBytes(tmp.file("real.txt"), "alt");
    ASSERT_EQ(::symlink("real.txt", tmp.file("link.txt").c_str()), 0);
    ASSERT_TRUE(writeFileAtomic(tmp.file("link.txt"), "neu"));
    EXPECT_EQ(readBytes(tmp.file("real.txt")), "neu");
    struct stat st;
    ASSERT_EQ(::lstat(tmp.file("link.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST(SafeFile, ExclusiveCreateNeverOverwrites)
{
    TempFolder tmp;
    const std::string f = tmp.file("Neu.vmf");
    int err = 0;
    ASSERT_TRUE(createFileExclusive(f, "erster", &err));
    EXPECT_FALSE(createFileExclusive(f, "zweiter", &err));
    EXPECT_EQ(err, EEXIST);
    EXPECT_EQ(readBytes(f), "erster");

    // The file appears between open and commit: still refused.
    SafeFileWriter w(tmp.file("Spaet.vmf"), SafeFileWriter::Mode::CreateNew);
    ASSERT_TRUE(w.open());
    ASSERT_TRUE(w.write("meins"));
    writeBytes(tmp.file("Spaet.vmf"), "anderer");
    EXPECT_FALSE(w.commit());
    EXPECT_EQ(w.error(), EEXIST);
    EXPECT_EQ(readBytes(tmp.file("Spaet.vmf")), "anderer");
    EXPECT_EQ(folderEntries(tmp.path()).size(), 2u);
}

// A folder or a pipe where a file belongs fails at once with its reason,
// instead of ending the program or waiting for a writer.
TEST(SafeFile, ReadsWholeRegularFilesOnly)
{
    TempFolder tmp;
    const std::string big(200000, 'x');
    writeBytes(tmp.file("a.csv"), big + "\r\nEnde");
    ASSERT_EQ(::symlink(tmp.file("a.csv").c_str(), tmp.file("link.csv").c_str()), 0);
    QDir(QString::fromStdString(tmp.path())).mkdir("ordner.csv");
    ASSERT_EQ(::mkfifo(tmp.file("pipe.csv").c_str(), 0600), 0);

    std::string bytes = "alt";
    int err = 0;
    ASSERT_TRUE(readFileBytes(tmp.file("a.csv"), bytes, &err));
    EXPECT_EQ(bytes, big + "\r\nEnde");
    ASSERT_TRUE(readFileBytes(tmp.file("link.csv"), bytes, &err));
    EXPECT_EQ(bytes.size(), big.size() + 6);
    const struct {
        const char* name;
        int err;
    } refused[] = {{"fehlt.csv", ENOENT}, {"ordner.csv", EISDIR}, {"pipe.csv", EINVAL}};
    for (const auto& r : refused) {
        bytes = "alt";
        EXPECT_FALSE(readFileBytes(tmp.file(r.name), bytes, &err)) << r.name;
        EXPECT_EQ(err, r.err) << r.name;
        EXPECT_EQ(bytes, "") << r.name;
    }
}

// What a writer wrote is known again by its size and sum, whatever pieces
// it wrote them in; other bytes of the same size are not, and a file of the
// same bytes elsewhere is, as a copy of it is.
TEST(ContentStamp, TellsBytesWhateverPiecesTheyCameIn)
{
    std::string bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += static_cast<char>(i * 37 + i / 7);
    auto summed = [&](std::size_t Piece) {
        ContentSummer sum;
        for (std::size_t at = 0; at < bytes.size(); at += Piece)
            sum.add(std::string_view(bytes).substr(at, Piece));
        return sum.stamp();
    };
    const ContentStamp whole = summed(bytes.size());
    for (const std::size_t piece : {1, 7, 31, 32, 33, 999})
        EXPECT_EQ(summed(piece), whole) << piece;
    EXPECT_EQ(whole.size, 1000);

    TempFolder tmp;
    writeBytes(tmp.file("a"), bytes);
    writeBytes(tmp.file("kopie"), bytes);
    std::string other = bytes;
    other[500] ^= 1;
    writeBytes(tmp.file("b"), other);
    EXPECT_TRUE(holdsContent(AT_FDCWD, tmp.file("a"), whole));
    EXPECT_FALSE(holdsContent(AT_FDCWD, tmp.file("b"), whole));
    EXPECT_TRUE(sameContent(AT_FDCWD, tmp.file("a"), tmp.file("kopie")));
    EXPECT_FALSE(sameContent(AT_FDCWD, tmp.file("a"), tmp.file("b")));
    ASSERT_EQ(::symlink(tmp.file("a").c_str(), tmp.file("link").c_str()), 0);
    EXPECT_FALSE(holdsContent(AT_FDCWD, tmp.file("link"), whole)) << "a link is not followed";
}

TEST(FileNames, CaseInsensitiveLookupAndSortedListing)
{
    TempFolder tmp;
    for (const char* n : {"Auftrag.S02", "auftrag.s01", "AUFTRAG.S00", "Auftrag.SOA", "Auftrag.N01", "Auftrag2.S01",
                          "Birke.VMF", "ahorn.vmf", "Ärger.vmf", "zeder.vmf", ".versteckt.vmf", "x.vmfx"})
        writeBytes(tmp.file(n), "");
    QDir(QString::fromStdString(tmp.path())).mkdir("ordner.vmf");

    EXPECT_EQ(listFilesNoCase(tmp.path(), "Auftrag.S*"),
              (std::vector<std::string>{"AUFTRAG.S00", "auftrag.s01", "Auftrag.S02", "Auftrag.SOA"}));
    EXPECT_EQ(listFilesNoCase(tmp.path(), "*.vmf"),
              (std::vector<std::string>{"ahorn.vmf", "Birke.VMF", "zeder.vmf", "Ärger.vmf"}));
    EXPECT_EQ(listFilesNoCase(tmp.path(), "auftrag?.s01"), std::vector<std::string>{"Auftrag2.S01"});
    EXPECT_EQ(listFilesNoCase(tmp.path() + "fehlt/", "*"), std::vector<std::string>{});

    EXPECT_EQ(findFileNoCase(tmp.path(), "BIRKE.vmf"), tmp.file("Birke.VMF"));
    EXPECT_EQ(findFileNoCase(tmp.path(), "ärger.VMF"), tmp.file("Ärger.vmf"));
    EXPECT_EQ(findFileNoCase(tmp.path(), "auftrag.s01"), tmp.file("auftrag.s01")); // exact spelling
    EXPECT_EQ(findFileNoCase(tmp.path(), "linde.vmf"), "");
    EXPECT_EQ(findFileNoCase(tmp.path(), "../x"), "");
    EXPECT_EQ(resolveNoCase(tmp.file("AHORN.VMF")), tmp.file("ahorn.vmf"));
}

// A folder read once answers every name as a look of its own would, as
// far as the folder stayed as it was: the exact spelling first, else the
// first other spelling in name order that is still a file. A spelling that
// came afterwards is found once the folder is read again.
TEST(FileNames, OneListingFindsEveryNameAsALookOfItsOwn)
{
    TempFolder tmp;
    for (const char* n : {"Auftrag.S01", "AUFTRAG.s01", "auftrag.S02", "Birke.VMF", "Ärger.vmf", ".versteckt.vmf",
                          "Weg.S01", "weg.S01", "WEG.s01"})
        writeBytes(tmp.file(n), "");
    QDir(QString::fromStdString(tmp.path())).mkdir("Ordner.S01");
    FolderListing listing(tmp.path());
    EXPECT_TRUE(listing.hasHidden(".versteckt.vmf"));
    EXPECT_FALSE(listing.hasHidden("Auftrag.S01"));
    ASSERT_EQ(::unlink(tmp.file("WEG.s01").c_str()), 0);
    const char* asked[] = {"Auftrag.S01", "auftrag.s01", "AUFTRAG.S02", "birke.vmf", "ärger.VMF", ".VERSTECKT.vmf",
                           "weg.s01",     "ordner.s01",  "Ordner.S01",  "linde.vmf", "../x",     ""};
    for (const char* name : asked)
        EXPECT_EQ(listing.findFileNoCase(name), findFileNoCase(tmp.path(), name)) << name;
    EXPECT_EQ(listing.findFileNoCase("weg.s01"), tmp.file("Weg.S01"));

    writeBytes(tmp.file("Neu.S01"), "");
    EXPECT_EQ(listing.findFileNoCase("Neu.S01"), tmp.file("Neu.S01"));
    EXPECT_EQ(listing.findFileNoCase("NEU.S01"), "");
    listing.read();
    EXPECT_EQ(listing.findFileNoCase("NEU.S01"), tmp.file("Neu.S01"));
}

// Orders of one folder read from one listing of it, as a collective
// order reads them: what a killed save left of each is finished, a
// journal listed and one at the group's own name that came after the
// listing alike.
TEST(FileNames, OneListingFinishesTheKilledSavesOfEveryGroup)
{
    TempFolder tmp;
    for (const char* n : {"A.S01", "A.S02", "B.S01", "B.S02", "C.S01"})
        writeBytes(tmp.file(n), n);
    // Saves of the journal's previous form, killed before they removed a
    // file of their order.
    writeBytes(tmp.file(".A.journal"), "velto-file-group 1\nD\tA.S02\n");
    FolderListing listing(tmp.path());
    writeBytes(tmp.file(".B.journal"), "velto-file-group 1\nD\tB.S02\n");
    for (const char* base : {"A", "B", "C", "A"})
        EXPECT_TRUE(finishKilledSaves(listing, base)) << base;
    EXPECT_EQ(folderEntries(tmp.path()), (std::vector<std::string>{"A.S01", "B.S01", "C.S01"}));
}

TEST(FileNames, PathHelpers)
{
    EXPECT_EQ(changeFileExt("/a.b/velto_plan", ".ini"), "/a.b/velto_plan.ini");
    EXPECT_EQ(changeFileExt("/a/Auftrag.S01", ".N01"), "/a/Auftrag.N01");
    EXPECT_EQ(joinPath("/a/", "/b"), "/a/b");
    EXPECT_EQ(joinPath("/a", "b"), "/a/b");
    EXPECT_EQ(toSlashes("C:\\x\\y"), "C:/x/y");
    EXPECT_EQ(fileNamePart("/a/b.txt"), "b.txt");
    EXPECT_EQ(folderPart("/a/b.txt"), "/a/");
    EXPECT_EQ(baseNamePart("/a.b/Auftrag.x.S01"), "Auftrag.x");
    EXPECT_EQ(baseNamePart("/a.b/velto_plan"), "velto_plan");
    EXPECT_EQ(baseNamePart("Eiche.vmf"), "Eiche");
    EXPECT_EQ(baseNamePart("/a/.vmf"), "");
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "a\nb"})
        EXPECT_FALSE(isPlainFileName(bad)) << bad;
    EXPECT_TRUE(isPlainFileName("Auftrag#Eiche 19mm.ncr"));
}

TEST(FileRegistry, ShareModesWithinTheProgram)
{
    TempFolder tmp;
    const std::string f = tmp.file("Eiche.vmf");
    writeBytes(f, "");
    FileRegistry reg;
    int auftr = 0, mat = 0, stamm = 0;

    EXPECT_FALSE(reg.isOpen(f));
    ASSERT_TRUE(reg.acquire(f, &mat, FileShare::DenyWrite));
    EXPECT_TRUE(reg.isOpen(tmp.path() + "./Eiche.vmf")); // same file, other spelling of the path
    EXPECT_TRUE(reg.mayWrite(f, &mat));
    EXPECT_FALSE(reg.mayWrite(f, &auftr)); // booking from an order window must wait
    EXPECT_FALSE(reg.mayWrite(f));
    EXPECT_FALSE(reg.acquire(f, &auftr, FileShare::DenyWrite));
    EXPECT_TRUE(reg.acquire(f, &stamm, FileShare::ReadOnly)); // reading alongside is fine
    EXPECT_FALSE(reg.acquire(f, &auftr, FileShare::Exclusive));

    // The holder saves (the file is replaced) and holds the new file alone.
    ASSERT_TRUE(writeFileAtomic(f, "neu"));
    reg.release(f, &stamm);
    ASSERT_TRUE(reg.acquire(f, &mat, FileShare::Exclusive));
    EXPECT_FALSE(reg.acquire(f, &stamm, FileShare::ReadOnly));
    EXPECT_EQ(reg.filesOf(&mat), std::vector<std::string>{FileRegistry::canonical(f)});

    reg.releaseAll(&mat);
    EXPECT_FALSE(reg.isOpen(f));
    EXPECT_TRUE(reg.mayWrite(f, &auftr));
}

TEST(FileRegistry, AnotherProcessHoldingTheLock)
{
    TempFolder tmp;
    const std::string f = tmp.file("Auftrag.S01");
    writeBytes(f, "");
    FileRegistry reg;
    int window = 0;

    // Another instance holds the file: a child process takes the lock and
    // keeps it until the pipe closes.
    int toChild[2], fromChild[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(fromChild), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(toChild[1]);
        ::close(fromChild[0]);
        ::alarm(20); // never outlive a broken test
        const int fd = ::open(f.c_str(), O_RDONLY);
        const char ok = (fd >= 0 && ::flock(fd, LOCK_EX) == 0) ? 1 : 0;
        (void)!::write(fromChild[1], &ok, 1);
        char c;
        (void)!::read(toChild[0], &c, 1); // until the parent closes its end
        ::_exit(0);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    char ok = 0;
    ASSERT_EQ(::read(fromChild[0], &ok, 1), 1);
    ASSERT_EQ(ok, 1);
    EXPECT_TRUE(reg.isOpen(f));
    EXPECT_FALSE(reg.mayWrite(f));
    EXPECT_FALSE(reg.acquire(f, &window, FileShare::DenyWrite));
    EXPECT_TRUE(reg.acquire(f, &window, FileShare::ReadOnly));
    reg.release(f, &window);
    ::close(toChild[1]);
    ::close(fromChild[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_FALSE(reg.isOpen(f));

    // And the other way round: our lock is seen by another process.
    ASSERT_TRUE(reg.acquire(f, &window, FileShare::DenyWrite));
    QProcess probe;
    probe.start("flock", {"-n", "-s", QString::fromStdString(f), "true"});
    ASSERT_TRUE(probe.waitForFinished());
    EXPECT_NE(probe.exitCode(), 0);
    reg.release(f, &window);
}

// A held file is that file whatever name asks for it: a hard link stands in
// for the other spelling that a folder ignoring letter case gives it, and a
// rename for a name other than the one registered. The program's own lock
// is never taken for another process's, and a holder that replaced its
// file holds the new one alone.
TEST(FileRegistry, AHeldFileIsThatFileUnderAnyName)
{
    TempFolder tmp;
    const std::string held = tmp.file("kunde1.s01"), other = tmp.file("Kunde1.S01");
    writeBytes(held, "alt");
    ASSERT_EQ(::link(held.c_str(), other.c_str()), 0);
    FileRegistry reg;
    int window = 0, reader = 0, another = 0;
    // Whether another process can lock the file at Path now.
    auto lockableElsewhere = [](const std::string& Path) {
        velto::test::OtherProcess p([&](velto::test::OtherProcess&) {
            const int fd = ::open(Path.c_str(), O_RDONLY);
            return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1;
        });
        return p.finish() == 0;
    };

    ASSERT_TRUE(reg.acquire(held, &window, FileShare::DenyWrite));
    EXPECT_TRUE(reg.isOpen(other));
    EXPECT_TRUE(reg.mayWrite(other, &window));
    EXPECT_FALSE(reg.mayWrite(other, &another));
    EXPECT_FALSE(reg.acquire(other, &another, FileShare::DenyWrite));
    ASSERT_TRUE(reg.acquire(other, &reader, FileShare::ReadOnly));
    reg.release(held, &reader);
    EXPECT_EQ(reg.filesOf(&reader), std::vector<std::string>{});
    // Registered again under the other name: still one hold, known by it.
    ASSERT_TRUE(reg.acquire(other, &window, FileShare::DenyWrite));
    EXPECT_EQ(reg.filesOf(&window), std::vector<std::string>{FileRegistry::canonical(other)});

    // The holder saves (a new file at its name) and takes it again: the old
    // file is no longer held or locked, the new one is, once.
    ASSERT_TRUE(writeFileAtomic(other, "neu"));
    ASSERT_TRUE(reg.acquire(other, &window, FileShare::DenyWrite));
    EXPECT_EQ(reg.filesOf(&window), std::vector<std::string>{FileRegistry::canonical(other)});
    EXPECT_FALSE(reg.isOpen(held));
    EXPECT_TRUE(lockableElsewhere(held));
    EXPECT_FALSE(lockableElsewhere(other));

    // Renamed meanwhile, the file is still the holder's own.
    const std::string moved = tmp.file("kunde1.bak");
    ASSERT_EQ(::rename(other.c_str(), moved.c_str()), 0);
    EXPECT_TRUE(reg.isOpen(moved));
    EXPECT_TRUE(reg.mayWrite(moved, &window));
    EXPECT_FALSE(reg.mayWrite(moved));

    reg.release(moved, &window);
    EXPECT_EQ(reg.filesOf(&window), std::vector<std::string>{});
    EXPECT_FALSE(reg.isOpen(moved));
    EXPECT_TRUE(lockableElsewhere(moved));
}
