// Two users other than the test's own sharing a folder, as two operators
// share an order folder on a server: the work of each runs in a forked
// child (OtherProcess) that switches to its user first. Only root can
// switch users; elsewhere the tests that need it are skipped.
//
// Once switched, a child reads only what those users may read: the
// checkout and the build may lie below a folder no other user can pass
// (root's home folder, a folder of mode 0700), so a file of either that the
// child needs is handed to it as readableCopy().
#pragma once

#include "tests/support/OtherProcess.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace velto::test {

struct OtherUsers {
    uid_t first = 65534; // nobody
    uid_t second = 0;    // an id no account of the machine uses
    std::string folder;  // both may write here (ends with "/")
    std::string beside;  // the test's folder holding it, which both may pass

    // Users for a folder Name below T with Mode (0777, or 01777 for a
    // folder with the sticky bit, as /tmp is). False, with why set, when
    // the test cannot switch users or they cannot write there.
    bool make(const TempFolder& T, const std::string& Name, mode_t Mode, std::string& Why)
    {
        if (::geteuid() != 0) {
            Why = "switching users needs root";
            return false;
        }
        for (uid_t id = 65533; id > 1000 && second == 0; --id)
            if (!::getpwuid(id))
                second = id;
        beside = T.path();
        folder = T.file(Name) + "/";
        if (second == 0 || ::chmod(T.path().c_str(), 0755) != 0 || ::mkdir(folder.c_str(), 0700) != 0
            || ::chmod(folder.c_str(), Mode) != 0) {
            Why = "no free user id or no folder for it";
            return false;
        }
        // Both users reach the folder (its parent folders let them through).
        for (uid_t id : {first, second}) {
            OtherProcess probe([&](OtherProcess&) {
                return become(id, 022) && ::access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : 1;
            });
            if (probe.finish() != 0) {
                Why = "the users cannot write in " + folder;
                return false;
            }
        }
        return true;
    }

    // A copy of File that both users may read, beside the shared folder
    // (whose contents the tests compare); empty when it cannot be made.
    std::string readableCopy(const std::string& File) const
    {
        const std::string copy = beside + std::filesystem::path(File).filename().string();
        std::error_code ec;
        if (!std::filesystem::copy_file(File, copy, std::filesystem::copy_options::overwrite_existing, ec)
            || ::chmod(copy.c_str(), 0644) != 0)
            return {};
        return copy;
    }

    // In a forked child: becomes user Id (group Id, no other groups) with
    // the umask Mask.
    static bool become(uid_t Id, mode_t Mask)
    {
        if (::setgroups(0, nullptr) != 0 || ::setgid(Id) != 0 || ::setuid(Id) != 0)
            return false;
        ::umask(Mask);
        return true;
    }
};

} // namespace velto::test
