// One look at a folder, for an operation that asks many questions of it:
// a collective order asks, for every order it lists, which file a name
// spelt in another letter case is, and whether a save of that order was
// interrupted. Read once, the answers cost in proportion to the questions,
// where reading the folder for each would cost its size every time.
//
// The listing holds the names as they stood when it was read. A file found
// through it is looked at again (it must still be a regular file); a name
// that came afterwards is not in it until it is read again (read()).
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace velto {

class FolderListing {
public:
    // Reads folder ("" is the working folder).
    explicit FolderListing(std::string folder);

    // Reads the folder again.
    void read();

    const std::string& folder() const { return folder_; }

    // Whether name, beginning with "." (not "." and ".."), was listed: the
    // hidden files of the safe writers (journals, lock and temporary files)
    // are among such names.
    bool hasHidden(const std::string& name) const;

    // The hidden names that belong to the file group base (its files
    // "<base>.<extension>", base in any ASCII letter case, as the group's
    // files and journals are found): its journals, the files its saves
    // left beside its files, and a killed save's temporary file of its
    // journal. The names of one group are found without reading the
    // others': each name is filed under its group once, as it is read.
    const std::vector<std::string>& groupNames(const std::string& base) const;
    // The hidden names that carry a file group's token: its lock files
    // (".<token>.saving", ".<token>.saved") and every file its save left,
    // of whichever group.
    const std::vector<std::string>& tokenNames(const std::string& token) const;

    // findFileNoCase (PathUtil.h) of this folder: the exact spelling when
    // it is a regular file now, else among the other spellings listed that
    // still are the first in name order. Empty when there is none.
    std::string findFileNoCase(const std::string& name) const;

private:
    void file(const std::string& hiddenName);

    std::string folder_;
    std::vector<std::string> hidden_; // the hidden names, sorted
    // Every name listed, by its case-folded form.
    std::unordered_map<std::string, std::vector<std::string>> byFolded_;
    // The hidden names by their group's base in ASCII lower case, and by
    // token.
    std::unordered_map<std::string, std::vector<std::string>> byGroup_, byToken_;
};

} // namespace velto
