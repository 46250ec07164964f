#include "platform/FolderListing.h"

#include "platform/CaseFold.h"
#include "platform/GroupJournal.h"
#include "platform/PathUtil.h"
#include "platform/StagedFiles.h"

#include <algorithm>
#include <dirent.h>

namespace velto {

using namespace staging;

namespace {

// The key of a group's base: its ASCII letters in lower case, as
// isGroupFileName and isJournalOf compare them.
std::string groupKey(std::string_view base)
{
    std::string key(base);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return key;
}

const std::vector<std::string> NoNames;

} // namespace

FolderListing::FolderListing(std::string folder) : folder_(std::move(folder))
{
    read();
}

void FolderListing::read()
{
    hidden_.clear();
    byFolded_.clear();
    byGroup_.clear();
    byToken_.clear();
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
    for (const std::string& name : hidden_)
        file(name);
}

// Files a hidden name under its group and its token, as the tidying of a
// group takes it (FileTidy.cpp): a journal under the group it is of, a
// lock file under its token, and a file a save left under the group of
// the file it belongs to (of a journal's temporary file: the journal's
// group) and under the save's token.
void FolderListing::file(const std::string& name)
{
    if (std::string base = journalBase(name); !base.empty()) {
        byGroup_[groupKey(base)].push_back(name);
    } else if (std::string token = tokenOfGroupLock(name); !token.empty()) {
        byToken_[token].push_back(name);
    } else if (const StagedName n = parseStagedName(name); n.kind != StagedKind::None) {
        if (std::string journalOf = journalBase(n.target); !journalOf.empty())
            byGroup_[groupKey(journalOf)].push_back(name);
        else if (const std::size_t dot = n.target.rfind('.'); dot != std::string::npos && dot + 1 < n.target.size())
            byGroup_[groupKey(std::string_view(n.target).substr(0, dot))].push_back(name);
        if (!n.token.empty())
            byToken_[n.token].push_back(name);
    }
}

bool FolderListing::hasHidden(const std::string& name) const
{
    return std::binary_search(hidden_.begin(), hidden_.end(), name);
}

const std::vector<std::string>& FolderListing::groupNames(const std::string& base) const
{
    const auto found = byGroup_.find(groupKey(base));
    return found == byGroup_.end() ? NoNames : found->second;
}

const std::vector<std::string>& FolderListing::tokenNames(const std::string& token) const
{
    const auto found = byToken_.find(token);
    return found == byToken_.end() ? NoNames : found->second;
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
