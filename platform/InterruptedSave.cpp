#include "platform/InterruptedSave.h"

#include "platform/CaseFold.h"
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

// Whether taking back step s of journal j (in the folder dfd) would change
// what a name of the group holds.
bool stepStands(int dfd, const Journal& j, const GroupStep& s)
{
    struct stat target, aside, staged;
    const bool hasTarget = entryAt(dfd, s.target, target);
    const bool hasAside = !s.aside.empty() && entryAt(dfd, s.aside, aside);
    const bool moved = s.staged.empty() || !entryAt(dfd, s.staged, staged);
    if (j.version == 1) // completed rather than taken back: a rename or a removal not yet done
        return s.kind == GroupStep::Replace ? !moved : hasTarget;
    switch (s.kind) {
    case GroupStep::Remove:
        return hasAside; // a file moved aside, given back to its name
    case GroupStep::Create:
        return moved && hasTarget; // the new file, removed again
    case GroupStep::Replace:
        break;
    }
    // The old file is kept aside and would be given back, unless it is only
    // a second name of the file that stands at the target still.
    return hasAside && !(hasTarget && fileIdOf(aside) == fileIdOf(target));
}

// Whether the journal name in the folder dfd stands for a save not taken
// back.
bool journalStands(int dfd, const std::string& name)
{
    struct stat st;
    std::string text;
    Journal j;
    if (!entryAt(dfd, name, st) || !S_ISREG(st.st_mode))
        return false;
    const int fd = openPlainFile(dfd, name, st);
    if (fd < 0)
        // A journal this user may not read (another user's, under the umask
        // 077) may stand for anything: what it names cannot be told.
        return errno == EACCES;
    if (!readToEnd(fd, text, 1u << 24) || !parseJournal(text, j) || !isOwnJournal(name, j) || !journalIsSafe(dfd, j))
        return false;
    for (const GroupStep& s : j.steps)
        if (stepStands(dfd, j, s))
            return true;
    return false;
}

} // namespace

bool interruptedSaveStands(const std::string& folder, const std::string& base)
{
    const std::string dir = folder.empty() ? std::string("./") : withTrailingSlash(folder);
    const int dfd = openFolder(dir);
    if (dfd < 0 || base.empty()) {
        if (dfd >= 0)
            ::close(dfd);
        return false;
    }
    bool stands = false;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            const std::string b = journalBase(name);
            if (b.size() == base.size() && asciiStartsWithNoCase(b, base) && (stands = journalStands(dfd, name)))
                break;
        }
        ::closedir(d);
    }
    ::close(dfd);
    return stands;
}

} // namespace velto
