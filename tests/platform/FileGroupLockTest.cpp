// The lock that keeps saves of one file group apart: across processes and
// threads, with a bounded wait, never through anything but a plain file of
// its own, and gone again once nobody holds it.
#include "TestFiles.h"
#include "tests/support/CaseInsensitiveFolder.h"
#include "tests/support/OtherProcess.h"
#include "tests/support/OtherUsers.h"

#include "platform/FileGroup.h"
#include "platform/FileLock.h"
#include "platform/FileTidy.h"

#include <QDir>

#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace velto;
using namespace std::chrono_literals;
using velto::test::CaseInsensitiveFolder;
using velto::test::OtherProcess;
using velto::test::OtherUsers;
using velto::test::readBytes;
using velto::test::TempFolder;
using velto::test::writeBytes;
using Result = FileGroupLock::Result;

namespace {

bool exists(const std::string& Path)
{
    struct stat st;
    return ::lstat(Path.c_str(), &st) == 0;
}

// Another process holds the lock (Kind) until the test says so.
int holdInChild(OtherProcess& P, const std::string& Lock, LockKind Kind)
{
    FileGroupLock l;
    if (l.acquire(Lock, Kind, 0ms) != Result::Held)
        return 1;
    P.say('h');
    char c;
    P.hear(c);
    return 0;
}

// In another process, as user Id with the umask Mask: takes and gives up
// the lock on the test's word, one byte each way. 's' and 'x' take it
// shared or exclusively without waiting, 'w' exclusively waiting for it
// (saying 'W' once it waits), each answered by the result ('H' held, 'B'
// busy, 'D' denied, 'U' unavailable, 'N' not a plain file); 'r' gives it
// up, answered 'R'.
int lockUser(OtherProcess& P, uid_t Id, mode_t Mask, const std::string& Lock)
{
    if (!OtherUsers::become(Id, Mask))
        return 1;
    LockWaitHook hook([&](const std::string&) { P.say('W'); });
    FileGroupLock l;
    for (char c; P.hear(c);) {
        if (c == 'r') {
            l.release();
            P.say('R');
            continue;
        }
        const Result r = l.acquire(Lock, c == 's' ? LockKind::Shared : LockKind::Exclusive, c == 'w' ? 20s : 0ms);
        P.say(r == Result::Held ? 'H' : r == Result::Busy ? 'B' : r == Result::Denied ? 'D'
              : r == Result::Unavailable ? 'U' : 'N');
    }
    return 0;
}

char ask(OtherProcess& P, char Word)
{
    P.tell(Word);
    char c = 0;
    return P.listen(c) ? c : '?';
}

std::chrono::milliseconds timed(const std::function<void()>& Work)
{
    const auto start = std::chrono::steady_clock::now();
    Work();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

} // namespace

TEST(FileGroupLock, KeepsOtherProcessesOutForABoundedWait)
{
    TempFolder t;
    const std::string lock = t.file(".kunde1.lock");
    {
        OtherProcess other([&](OtherProcess& P) { return holdInChild(P, lock, LockKind::Exclusive); });
        char c = 0;
        ASSERT_TRUE(other.listen(c));
        EXPECT_TRUE(exists(lock));
        // Neither kind is had while another process holds it exclusively;
        // each gives up after its wait (the other holds it until told).
        for (LockKind kind : {LockKind::Exclusive, LockKind::Shared}) {
            FileGroupLock l;
            Result r = Result::Held;
            const auto took = timed([&] { r = l.acquire(lock, kind, 150ms); });
            EXPECT_EQ(r, Result::Busy);
            EXPECT_GE(took, 150ms);
            EXPECT_FALSE(l.held());
        }
        // Given up while a waiter waits, it is had as soon as it is free.
        std::promise<void> waiting;
        LockWaitHook hook([&](const std::string&) { waiting.set_value(); });
        FileGroupLock l;
        auto later = std::async(std::launch::async, [&] { return l.acquire(lock, LockKind::Exclusive, 20s); });
        ASSERT_EQ(waiting.get_future().wait_for(20s), std::future_status::ready) << "the waiter never waited";
        other.tell('g');
        EXPECT_EQ(later.get(), Result::Held);
        EXPECT_EQ(other.finish(), 0);
        EXPECT_TRUE(exists(lock));
    }
    // The last holder removed the file.
    EXPECT_FALSE(exists(lock));

    // Readers share it; a save waits for them.
    OtherProcess reader([&](OtherProcess& P) { return holdInChild(P, lock, LockKind::Shared); });
    char c = 0;
    ASSERT_TRUE(reader.listen(c));
    FileGroupLock shared, exclusive;
    EXPECT_EQ(shared.acquire(lock, LockKind::Shared, 0ms), Result::Held);
    shared.release();
    EXPECT_EQ(exclusive.acquire(lock, LockKind::Exclusive, 50ms), Result::Busy);
    EXPECT_EQ(reader.finish(), 0);
    EXPECT_FALSE(exists(lock));
}

TEST(FileGroupLock, AHolderAskingAgainInItsOwnThreadNeverWaitsForItself)
{
    TempFolder t;
    const std::string lock = t.file(".kunde1.lock");
    FileGroupLock save;
    ASSERT_EQ(save.acquire(lock, LockKind::Exclusive, 0ms), Result::Held);
    {
        // A routine of the save that locks again (a journal completed, a
        // file read) holds it at once, exclusively or shared.
        FileGroupLock inner, reader;
        EXPECT_EQ(inner.acquire(lock, LockKind::Exclusive, 0ms), Result::Held);
        EXPECT_EQ(reader.acquire(lock, LockKind::Shared, 0ms), Result::Held);
    }
    // Another thread is kept out, also after the inner holders ended.
    auto other = std::async(std::launch::async, [&] {
        FileGroupLock l;
        return l.acquire(lock, LockKind::Shared, 100ms);
    });
    EXPECT_EQ(other.get(), Result::Busy);
    save.release();
    EXPECT_FALSE(exists(lock));

    // A reader asking for it exclusively would wait for itself: it is told
    // so at once.
    FileGroupLock reading, writing;
    ASSERT_EQ(reading.acquire(lock, LockKind::Shared, 0ms), Result::Held);
    std::atomic<int> waits{0};
    LockWaitHook hook([&](const std::string&) { ++waits; });
    EXPECT_EQ(writing.acquire(lock, LockKind::Exclusive, 10s), Result::Busy);
    EXPECT_EQ(waits.load(), 0);
}

namespace {

// Holders come and go at Lock, each removing the file when it is the last:
// a waiter that got the lock of a file removed meanwhile takes the new one,
// so never are two exclusive holders at once, nor a reader beside one.
void holdersComeAndGo(const std::string& lock)
{
    std::atomic<int> writers{0}, readers{0}, overlaps{0}, failures{0};
    auto work = [&](int Who) {
        for (int i = 0; i < 150; ++i) {
            const bool exclusive = (Who + i) % 3 != 0;
            FileGroupLock l;
            if (l.acquire(lock, exclusive ? LockKind::Exclusive : LockKind::Shared, 10s) != Result::Held) {
                ++failures;
                continue;
            }
            std::atomic<int>& mine = exclusive ? writers : readers;
            ++mine;
            if (writers.load() > 1 || (writers.load() > 0 && readers.load() > 0))
                ++overlaps;
            if (!exists(lock))
                ++overlaps;
            std::this_thread::yield();
            --mine;
        }
    };
    std::vector<std::thread> threads;
    for (int w = 0; w < 4; ++w)
        threads.emplace_back(work, w);
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(failures.load(), 0);
    EXPECT_FALSE(exists(lock));
}

} // namespace

TEST(FileGroupLock, NeverTwoHoldersAtOnceWhileTheFileComesAndGoes)
{
    TempFolder t;
    holdersComeAndGo(t.file(".kunde1.lock"));
}

// The same on a share (a FUSE folder) that cannot look at a file its last
// holder has just removed, not even through a descriptor opened before: a
// lock file gone so is gone, and the one there now is taken.
TEST(FileGroupLock, AFileGoneWhileItIsOpenedIsTriedAgain)
{
    CaseInsensitiveFolder folder;
    SKIP_WITHOUT_CASE_INSENSITIVE_FOLDER(folder);
    holdersComeAndGo(folder.file(".kunde1.lock"));
}

// Something other than a plain file at the lock's name: never opened,
// followed or waited for, left as it is; nothing outside changes.
TEST(FileGroupLock, NothingButAPlainFileOfItsFolderIsLocked)
{
    struct Case {
        const char* what;
        std::function<void(const std::string& Lock, const std::string& Outside)> plant;
    };
    const Case cases[] = {
        {"link to a file outside", [](auto& L, auto& X) { ::symlink((X + "victim.txt").c_str(), L.c_str()); }},
        {"link to nothing", [](auto& L, auto& X) { ::symlink((X + "missing").c_str(), L.c_str()); }},
        {"link to a folder", [](auto& L, auto& X) { ::symlink((X + "dir").c_str(), L.c_str()); }},
        {"link to a pipe", [](auto& L, auto& X) { ::symlink((X + "pipe").c_str(), L.c_str()); }},
        {"pipe", [](auto& L, auto&) { ::mkfifo(L.c_str(), 0600); }},
        {"folder", [](auto& L, auto&) { ::mkdir(L.c_str(), 0700); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder work, outside;
        const std::string X = outside.path(), lock = work.file(".kunde1.lock");
        writeBytes(X + "victim.txt", "mine\n");
        QDir().mkpath(QString::fromStdString(X + "dir"));
        ::mkfifo((X + "pipe").c_str(), 0600);
        c.plant(lock, X);
        struct stat before;
        ASSERT_EQ(::lstat(lock.c_str(), &before), 0);
        for (LockKind kind : {LockKind::Exclusive, LockKind::Shared}) {
            FileGroupLock l;
            auto r = std::async(std::launch::async, [&] { return l.acquire(lock, kind, 5s); });
            ASSERT_EQ(r.wait_for(2s), std::future_status::ready); // no pipe is waited for
            EXPECT_EQ(r.get(), Result::NotAPlainFile);
            l.release();
        }
        struct stat after;
        ASSERT_EQ(::lstat(lock.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(readBytes(X + "victim.txt"), "mine\n");
        EXPECT_FALSE(exists(X + "missing"));
        EXPECT_TRUE(QDir(QString::fromStdString(X + "dir")).isEmpty());
    }

    // Only a journal's own form names a lock, in one spelling for every
    // spelling of the base name.
    EXPECT_EQ(groupLockName("/o/.Kunde1.journal"), "/o/.kunde1.lock");
    EXPECT_EQ(groupLockName("/o/.KUNDE1.journal"), "/o/.kunde1.lock");
    EXPECT_EQ(groupLockName("/o/Kunde1.journal"), "");
    EXPECT_EQ(groupLockName("/o/.journal"), "");
}

// Two users share the folder of an order, one with the umask 077: the lock
// file either makes is one the other can take, also when a folder with the
// sticky bit keeps the last holder from removing the other's file. A lock
// file that a user may not open is never taken for no lock at all.
TEST(FileGroupLock, EveryUserWhoMayWriteTheFolderTakesIt)
{
    for (mode_t mode : {mode_t(0777), mode_t(01777)}) {
        SCOPED_TRACE(mode == 0777 ? "shared folder" : "folder with the sticky bit");
        TempFolder t;
        OtherUsers users;
        std::string why;
        if (!users.make(t, "shared", mode, why))
            GTEST_SKIP() << why;
        const std::string lock = users.folder + ".kunde1.lock";
        OtherProcess a([&](OtherProcess& P) { return lockUser(P, users.first, 077, lock); });
        OtherProcess b([&](OtherProcess& P) { return lockUser(P, users.second, 022, lock); });

        // Made by the user with the umask 077, shared by the other.
        EXPECT_EQ(ask(a, 's'), 'H');
        EXPECT_EQ(ask(b, 's'), 'H');
        EXPECT_EQ(ask(b, 'r'), 'R');
        EXPECT_EQ(ask(b, 'x'), 'B');
        // The other is the last holder of that file: with the sticky bit it
        // cannot remove it, and it stays for the next holder.
        EXPECT_EQ(ask(b, 's'), 'H');
        EXPECT_EQ(ask(a, 'r'), 'R');
        EXPECT_EQ(ask(b, 'r'), 'R');
        EXPECT_EQ(exists(lock), mode == 01777);
        // Whichever file stands there, one holds it and the other waits.
        EXPECT_EQ(ask(a, 'x'), 'H');
        EXPECT_EQ(ask(b, 'w'), 'W');
        EXPECT_EQ(ask(a, 'r'), 'R');
        char c = 0;
        EXPECT_TRUE(b.listen(c));
        EXPECT_EQ(c, 'H');
        EXPECT_EQ(ask(b, 'r'), 'R');
        EXPECT_FALSE(exists(lock));

        // A lock file its owner made unreadable (as an older version under
        // the umask 077 left it): the other user is denied it, the owner
        // takes it.
        writeBytes(lock, "");
        ASSERT_EQ(::chown(lock.c_str(), users.first, users.first), 0);
        ASSERT_EQ(::chmod(lock.c_str(), 0600), 0);
        EXPECT_EQ(ask(b, 's'), 'D');
        EXPECT_EQ(ask(b, 'x'), 'D');
        EXPECT_EQ(ask(a, 'x'), 'H');
        EXPECT_EQ(ask(a, 'r'), 'R');
        // b, forked after a, holds a's end of its pipe too: b ends first.
        EXPECT_EQ(b.finish(), 0);
        EXPECT_EQ(a.finish(), 0);
    }
}

// A journal of an interrupted save is finished only by a user who can tell
// that no save holds its group: a lock file this user may not open could
// be held by the save that wrote the journal.
TEST(FileGroupLock, AJournalWhoseLockThisUserMayNotOpenIsLeftAsItIs)
{
    TempFolder t;
    OtherUsers users;
    std::string why;
    if (!users.make(t, "shared", 0777, why))
        GTEST_SKIP() << why;
    const std::string folder = users.folder;
    const std::string journal = folder + ".Kunde1.journal";
    writeBytes(folder + "Kunde1.S01", "alt");
    writeBytes(folder + ".Kunde1.S01.abcdefgh1.tmp", "neu");
    writeBytes(journal, "velto-file-group 1\nR\t.Kunde1.S01.abcdefgh1.tmp\tKunde1.S01\n");
    for (const char* f : {"Kunde1.S01", ".Kunde1.S01.abcdefgh1.tmp", ".Kunde1.journal"})
        ASSERT_EQ(::chmod((folder + f).c_str(), 0666), 0);
    const std::string lock = folder + ".kunde1.lock";
    writeBytes(lock, "");
    ASSERT_EQ(::chown(lock.c_str(), users.first, users.first), 0);
    ASSERT_EQ(::chmod(lock.c_str(), 0600), 0);

    OtherProcess other([&](OtherProcess&) {
        if (!OtherUsers::become(users.second, 022))
            return 2;
        return takeBackOrReplayJournal(journal) ? 1 : 0;
    });
    EXPECT_EQ(other.finish(), 0);
    EXPECT_EQ(readBytes(folder + "Kunde1.S01"), "alt");
    EXPECT_TRUE(exists(journal));

    // A user who can take the lock finishes it.
    ASSERT_EQ(::chmod(lock.c_str(), 0644), 0);
    EXPECT_TRUE(takeBackOrReplayJournal(journal));
    EXPECT_EQ(readBytes(folder + "Kunde1.S01"), "neu");
    EXPECT_FALSE(exists(journal));
}

// A killed save's journal (b.S01 replaced, b.S02 new) is finished by a
// tidying while another process begins a save of the group: the save waits
// until the journal is finished and removed, and then its files stand,
// none of them taken back by a journal read before it.
TEST(FileGroupLock, ASaveThatBeginsWhileAJournalIsFinishedWaitsForIt)
{
    TempFolder t;
    const std::string journal = t.file(".b.journal");
    const std::string S = ".b.S01.abcdefgh.0.tmp", O = ".b.S01.abcdefgh.0.old", C = ".b.S02.abcdefgh.1.tmp";
    writeBytes(t.file("b.S01"), "neu 1");
    writeBytes(t.file(O), "alt 1");
    writeBytes(t.file("b.S02"), "neu 2");
    writeBytes(journal, "velto-file-group 2\nR\t" + S + "\tb.S01\t" + O + "\nN\t" + C + "\tb.S02\n");

    // The other process begins its save when the tidying is about to
    // finish the journal.
    OtherProcess saver([&](OtherProcess& p) {
        char go;
        if (!p.hear(go))
            return 1;
        bool waited = false;
        LockWaitHook waits([&](const std::string&) {
            waited = true;
            p.say('W');
        });
        FileGroupLock saving;
        if (saving.acquire(groupLockName(journal), LockKind::Exclusive, 20s) != Result::Held)
            return 2;
        SafeFileGroup g(journal);
        if (!(g.add(t.file("b.S01"), "zwei 1") && g.add(t.file("b.S02"), "zwei 2") && g.commit()))
            return 3;
        if (!waited)
            p.say('S');
        return 0;
    });
    char said = 0;
    int looks = 0;
    const FileTidyHook meanwhile([&](const std::string&) {
        if (looks++ == 0) {
            saver.tell('g');
            // Until the save waits for the tidying (or, were the lock let
            // go, has saved).
            EXPECT_TRUE(saver.listen(said));
        }
        return 0;
    });
    tidyFolder(t.path(), 0);
    EXPECT_EQ(looks, 1);
    EXPECT_EQ(said, 'W');
    EXPECT_EQ(saver.finish(), 0);
    EXPECT_EQ(readBytes(t.file("b.S01")), "zwei 1");
    EXPECT_EQ(readBytes(t.file("b.S02")), "zwei 2");
    EXPECT_FALSE(exists(journal));
    EXPECT_FALSE(exists(t.file(O)));
}
