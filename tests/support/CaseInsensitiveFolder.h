// A folder that takes names without regard to letter case and keeps the
// spelling each file was created with, as a FAT or exFAT stick and a
// Windows share do: "Kunde1.Z01" and "kunde1.z01" are one file there, with
// one device and inode. It is the test tool casefold_fs
// (tests/support/casefold_fs/) mounted over a fresh backing folder.
//
//     CaseInsensitiveFolder folder;
//     SKIP_WITHOUT_CASE_INSENSITIVE_FOLDER(folder);
//     writeBytes(folder.file("Kunde1.S01"), "...");
//
// Every instance has temporary folders of its own, so that tests running
// side by side never meet. The destructor unmounts and removes everything
// however the test ends (a failed assertion returns through it); should
// the test process die, the tool unmounts on its own.
//
// Which spelling a file keeps when another spelling is renamed onto it
// differs between file systems; here the entry keeps its stored spelling
// (see casefold_fs). Tests should not rely on either. A flock() that would
// have to wait for another holder fails there (EDEADLK) instead of waiting;
// trying (LOCK_NB) works as everywhere.
//
// A second mount of one folder's stored files (SameFilesAs) is a second
// workstation that reaches one share: with Locks::Local neither sees the
// other's locks, as on sshfs.
//
// Where no such folder can be had (no /dev/fuse, mounting not permitted,
// the tool not built because libfuse3 was missing) available() is false
// and whyUnavailable() says why; the macro below skips the test with it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velto::test {

class CaseInsensitiveFolder {
public:
    enum class Kind {
        Share,    // hard links and renames that swap two files work
        FatStick, // link() fails with EPERM, RENAME_EXCHANGE with EINVAL
        OldShare, // a share whose server knows no rename flags: a rename
                  // with RENAME_NOREPLACE fails with EINVAL; links work
    };

    // How files are numbered (st_ino).
    enum class Numbers {
        Stored,  // the stored files' own: two names of one file, one number
        PerName, // each name its own number, handed out anew at every mount,
                 // as sshfs or a share mounted with noserverino give: a
                 // file's second name has another number, and a renamed
                 // file takes the number of its new name
    };

    // Whose flock() locks a mount sees.
    enum class Locks {
        Passed, // every mount's, as a share whose server keeps the locks
        Local,  // its own only (sshfs, a share mounted with local locks)
    };

    explicit CaseInsensitiveFolder(Kind kind = Kind::Share, Numbers numbers = Numbers::Stored,
                                   Locks locks = Locks::Passed)
        : kind_(kind), numbers_(numbers), locks_(locks)
    {
        mount();
    }
    // Another mount of Other's stored files, of its kind, numbers and locks.
    struct SameFilesAs {
        const CaseInsensitiveFolder& other;
    };
    explicit CaseInsensitiveFolder(SameFilesAs Same)
        : kind_(Same.other.kind_), numbers_(Same.other.numbers_), locks_(Same.other.locks_),
          stored_(Same.other.storedFolder())
    {
        mount();
    }
    ~CaseInsensitiveFolder()
    {
        unmount();
        removeFolders();
    }
    CaseInsensitiveFolder(const CaseInsensitiveFolder&) = delete;
    CaseInsensitiveFolder& operator=(const CaseInsensitiveFolder&) = delete;

    bool available() const { return tool_ > 0; }
    const std::string& whyUnavailable() const { return why_; }

    // Unmounts the folder and mounts it again over the same stored files, as
    // a stick plugged in again or a share mounted again: the folder comes
    // back under another device number (and with Numbers::PerName with
    // other numbers for its names). False, with whyUnavailable() set, when
    // it could not be mounted again.
    bool remount()
    {
        // The folder as mounted now stays open until the new one is: its
        // device number is not free yet, and the new one takes another.
        const int held = ::open(path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        unmount();
        mount();
        if (held >= 0)
            ::close(held);
        return available();
    }

    // The mounted folder, ending with "/", and a name in it.
    std::string path() const { return top_ + "/folder/"; }
    std::string file(const std::string& name) const { return path() + name; }

    // The names as they are stored, sorted: what a listing of the folder
    // shows, read past the tool.
    std::vector<std::string> storedNames() const
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(storedFolder(), ec))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    // The backing folder: this mount's own, or another's (SameFilesAs).
    std::string storedFolder() const { return stored_.empty() ? top_ + "/stored" : stored_; }

    void mount()
    {
        why_.clear();
#ifndef VELTO_CASEFOLD_FS
        why_ = "the test tool casefold_fs was not built (libfuse3 was not found when the build was configured)";
#else
        if (::access("/dev/fuse", R_OK | W_OK) != 0) {
            why_ = std::string("/dev/fuse cannot be opened: ") + std::strerror(errno);
            return;
        }
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velto-casefold-XXXXXX";
        if (top_.empty()) {
            if (!::mkdtemp(pattern.data())) {
                why_ = "no temporary folder: " + std::string(std::strerror(errno));
                return;
            }
            top_ = pattern;
        }
        const std::string stored = storedFolder(), folder = top_ + "/folder", log = top_ + "/tool.log";
        if (stored_.empty())
            ::mkdir(stored.c_str(), 0700);
        ::mkdir(folder.c_str(), 0700);

        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0) {
            why_ = "no pipe: " + std::string(std::strerror(errno));
            return;
        }
        // Everything the child needs is made before the fork: a test process
        // has threads, and the child may only make system calls.
        const std::string tool = VELTO_CASEFOLD_FS, readyArg = "--ready-fd=" + std::to_string(ready[1]);
        std::vector<const char*> argv{tool.c_str(), readyArg.c_str()};
        if (kind_ == Kind::FatStick)
            argv.push_back("--fat");
        else if (kind_ == Kind::OldShare)
            argv.push_back("--no-rename-flags");
        if (numbers_ == Numbers::PerName)
            argv.push_back("--inode-per-name");
        if (locks_ == Locks::Local)
            argv.push_back("--local-locks");
        argv.insert(argv.end(), {stored.c_str(), folder.c_str(), nullptr});
        tool_ = ::fork();
        if (tool_ == 0) {
            // The tool ends (and unmounts) when the test process dies.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            ::dup2(out, STDOUT_FILENO);
            ::dup2(out, STDERR_FILENO);
            ::fcntl(ready[1], F_SETFD, 0);
            ::execv(argv[0], const_cast<char* const*>(argv.data()));
            ::_exit(127);
        }
        ::close(ready[1]);
        // The tool says "1" once the folder is mounted; it ends without a
        // word when it cannot mount, and says why in its log.
        char c = 0;
        pollfd p{ready[0], POLLIN, 0};
        const bool mounted = tool_ > 0 && ::poll(&p, 1, 20000) == 1 && ::read(ready[0], &c, 1) == 1 && c == '1';
        ::close(ready[0]);
        if (!mounted) {
            stopTool();
            std::ifstream in(log);
            std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            while (!said.empty() && (said.back() == '\n' || said.back() == ' '))
                said.pop_back();
            why_ = "casefold_fs could not mount a folder: " + (said.empty() ? std::string("no reason given") : said);
        }
#endif
    }

    void unmount()
    {
        if (tool_ <= 0)
            return;
        // A file the test left open keeps the folder busy: it is then
        // detached, and goes when the tool ends. Without the right to
        // unmount (not root) the tool unmounts when it is told to end.
        const std::string folder = top_ + "/folder";
        if (::umount2(folder.c_str(), 0) != 0 && errno == EBUSY)
            ::umount2(folder.c_str(), MNT_DETACH);
        stopTool();
    }

    // Tells the tool to end and waits for it, ten seconds at most.
    void stopTool()
    {
        if (tool_ <= 0)
            return;
        ::kill(tool_, SIGTERM);
        const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, tool_, 0));
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            if (::poll(&p, 1, 10000) != 1) {
                ::kill(tool_, SIGKILL);
                ::umount2((top_ + "/folder").c_str(), MNT_DETACH);
            }
            ::close(pidfd);
        }
        ::waitpid(tool_, nullptr, 0);
        tool_ = -1;
    }

    void removeFolders()
    {
        if (top_.empty())
            return;
        std::error_code ec;
        if (stored_.empty())
            std::filesystem::remove_all(top_ + "/stored", ec);
        // The mount point only when nothing is mounted there any more: never
        // through a folder still served.
        struct stat topSt, folderSt;
        if (::stat(top_.c_str(), &topSt) == 0 && ::stat((top_ + "/folder").c_str(), &folderSt) == 0
            && topSt.st_dev != folderSt.st_dev)
            return;
        std::filesystem::remove_all(top_, ec);
    }

    Kind kind_;
    Numbers numbers_;
    Locks locks_;
    std::string stored_; // another mount's backing folder; empty: stored/ of top_
    std::string top_; // holds stored/ (the backing folder), folder/ (the mount) and tool.log
    std::string why_;
    pid_t tool_ = -1;
};

} // namespace velto::test

// Skips the test, with the reason, where Folder could not be mounted.
#define SKIP_WITHOUT_CASE_INSENSITIVE_FOLDER(Folder)                                             \
    do {                                                                                         \
        if (!(Folder).available())                                                               \
            GTEST_SKIP() << "No case-insensitive folder here: " << (Folder).whyUnavailable();    \
    } while (0)
