#include "platform/InterruptedSave.h"

#include "platform/FileTidy.h"
#include "platform/GroupJournal.h"
#include "platform/PathUtil.h"
#include "platform/StagedFiles.h"

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velto {

using namespace staging;

namespace {

// Whether the journal name, left standing in the folder dfd, holds the
// group's files between two saves.
bool journalStands(int dfd, const std::string& name)
{
    struct stat st;
    Journal j;
    if (!entryAt(dfd, name, st) || !S_ISREG(st.st_mode))
        return false;
    if (!readJournal(dfd, name, j))
        // A journal this user may not read may stand for anything: what it
        // names cannot be told. A text that is no journal is never acted
        // on, and leaves the files as they stand.
        return errno != EINVAL && errno != ENOENT;
    return isOwnJournal(name, j) && journalIsSafe(dfd, j) && finishingChangesGroup(dfd, j);
}

} // namespace

bool finishGroupToOneSave(const std::string& folder, const std::string& base)
{
    const std::string dir = folder.empty() ? std::string("./") : withTrailingSlash(folder);
    const std::vector<std::string> left = tidyFileGroup(dir, base);
    if (left.empty())
        return true;
    const int dfd = openFolder(dir);
    if (dfd < 0)
        return true;
    bool oneSave = true;
    for (const std::string& name : left)
        if (journalStands(dfd, name)) {
            oneSave = false;
            break;
        }
    ::close(dfd);
    return oneSave;
}

long long unreadableJournalOwner(const std::string& folder, const std::string& base)
{
    const std::string dir = folder.empty() ? std::string("./") : withTrailingSlash(folder);
    const int dfd = openFolder(dir);
    if (dfd < 0)
        return -1;
    long long owner = -1;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            struct stat st;
            if (!isJournalOf(name, base) || !entryAt(dfd, name, st) || !S_ISREG(st.st_mode))
                continue;
            const int fd = openPlainFile(dfd, name, st);
            if (fd >= 0) {
                ::close(fd);
            } else if (errno == EACCES || errno == EPERM) {
                owner = static_cast<long long>(st.st_uid);
                break;
            }
        }
        ::closedir(d);
    }
    ::close(dfd);
    return owner;
}

} // namespace velto
