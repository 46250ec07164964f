#include "platform/FolderListing.h"

#include "platform/CaseFold.h"
#include "platform/PathUtil.h"

#include <algorithm>
#include <dirent.h>

namespace velto {

FolderListing::FolderListing(std::string folder) : folder_(std::move(folder))
{
    read();
}

void FolderListing::read()
{
    hidden_.clear();
    byFolded_.clear();
    DIR* dir = ::opendir(folder_.empty() ? "." : folder_.c_str());
    if (!dir)
        return;
    while (const dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        if (name.front() == '.')
            hidden_.push_back(name);
        byFolded_[foldCase(name)].push_back(std::move(name));
    }
    ::closedir(dir);
    std::sort(hidden_.begin(), hidden_.end());
}

bool FolderListing::hasHidden(const std::string& name) const
{
    return std::binary_search(hidden_.begin(), hidden_.end(), name);
}

std::string FolderListing::findFileNoCase(const std::string& name) const
{
    if (!isPlainFileName(name))
        return {};
    const std::string exact = joinPath(folder_, name);
    if (fileExists(exact))
        return exact;
    const auto spellings = byFolded_.find(foldCase(name));
    if (spellings == byFolded_.end())
        return {};
    std::string best;
    for (const std::string& candidate : spellings->second)
        if ((best.empty() || lessNoCase(candidate, best)) && fileExists(joinPath(folder_, candidate)))
            best = candidate;
    return best.empty() ? std::string() : joinPath(folder_, best);
}

} // namespace velto
