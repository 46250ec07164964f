/*
 * Checks whether an entry is a save's known file, first by its recorded numbers and then by its
 * bytes, and whether two found entries are one file now.
 */
#include "platform/OwnFile.h"

#include "platform/StagedFiles.h"

namespace velto::staging {

bool isKnownFile(int dfd, const std::string& name, const KnownFile& file)
{
    struct stat st;
    if (!entryAt(dfd, name, st) || !S_ISREG(st.st_mode))
        return false;
    if (file.id && fileIdOf(st) == *file.id)
        return true;
    if (file.bytes)
        return holdsContent(dfd, name, *file.bytes);
    // A recorded id that differed, with no bytes to check, means another file; with nothing
    // recorded, any plain file counts.
    return !file.id;
}

bool oneFileNow(const struct stat& a, const struct stat& b)
{
    if (fileIdOf(a) == fileIdOf(b))
        return true;
    return S_ISREG(a.st_mode) && S_ISREG(b.st_mode) && a.st_size == b.st_size
        && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec
        && a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

} // namespace velto::staging
