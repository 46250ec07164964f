#include "platform/InterruptedSave.h"

#include "platform/FileTidy.h"
#include "platform/FolderListing.h"
#include "platform/GroupJournal.h"
#include "platform/PathUtil.h"
#include "platform/StagedFiles.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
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
        // A journal this user may not read, a later version's, or one whose
        // first line names no version this program can read may stand for
        // anything: what it names cannot be told. A text that is no journal
        // is never acted on, and leaves the files as they stand.
        return errno != EINVAL && errno != ENOENT;
    return isOwnJournal(name, j) && journalIsSafe(dfd, j) && finishingChangesGroup(dfd, j);
}

// Whether the journals left (of the group, not finished) in dir keep its
// files between two saves.
bool oneSaveDespite(const std::string& dir, const std::vector<std::string>& left)
{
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

} // namespace

bool finishKilledSaves(const std::string& folder, const std::string& base)
{
    const std::string dir = folder.empty() ? std::string("./") : withTrailingSlash(folder);
    return oneSaveDespite(dir, tidyFileGroup(dir, base));
}

bool finishKilledSaves(FolderListing& listing, const std::string& base)
{
    // A save of the group killed since the folder was listed left its
    // journal at the group's common name, as the caller spells base: the
    // folder is read again then, and the journal finished or the group
    // refused as a look of its own would.
    struct stat st;
    if (const std::string journal = "." + base + ".journal";
        !listing.hasHidden(journal) && ::fstatat(AT_FDCWD, joinPath(listing.folder(), journal).c_str(), &st,
                                                 AT_SYMLINK_NOFOLLOW) == 0)
        listing.read();
    const std::string dir = listing.folder().empty() ? std::string("./") : withTrailingSlash(listing.folder());
    return oneSaveDespite(dir, tidyFileGroup(listing, base));
}

std::vector<uid_t> groupFileOwners(const std::string& folder, const std::string& base)
{
    const std::string dir = folder.empty() ? std::string("./") : withTrailingSlash(folder);
    std::vector<std::string> names = FolderListing(dir).groupNames(base);
    for (std::string& name : listFilesNoCase(dir, base + ".*"))
        if (isGroupFileName(name, base))
            names.push_back(std::move(name));
    std::vector<uid_t> owners;
    for (const std::string& name : names)
        if (struct stat st; ::lstat((dir + name).c_str(), &st) == 0)
            owners.push_back(st.st_uid);
    std::sort(owners.begin(), owners.end());
    owners.erase(std::unique(owners.begin(), owners.end()), owners.end());
    return owners;
}

long long unreadableJournalOwner(const std::string& folder, const std::string& base)
{
    const std::string dir = folder.empty() ? std::string("./") : withTrailingSlash(folder);
    const int dfd = openFolder(dir);
    if (dfd < 0)
        return -1;
    long long owner = -1;
    const FolderListing listing(dir);
    for (const std::string& name : listing.groupNames(base)) {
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
    ::close(dfd);
    return owner;
}

UnknownJournal unknownVersionJournal(const std::string& folder, const std::string& base)
{
    const std::string dir = folder.empty() ? std::string("./") : withTrailingSlash(folder);
    const int dfd = openFolder(dir);
    if (dfd < 0)
        return {};
    UnknownJournal found;
    const FolderListing listing(dir);
    for (const std::string& name : listing.groupNames(base)) {
        Journal j;
        if (!isJournalOf(name, base) || readJournal(dfd, name, j))
            continue;
        if (errno == NewerJournalError || errno == UnreadableJournalError) {
            found = {name, errno == NewerJournalError};
            break;
        }
    }
    ::close(dfd);
    return found;
}

} // namespace velto
