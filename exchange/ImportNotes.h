// What the import tells before it writes anything: a row it does not take
// (a size of 0, a material the material list lacks, a fragment of a line
// that a line break inside quotes split), a value it reads as 0 because
// its number type cannot hold it, or a note on a whole file (no rows, a
// caption in more than one column).
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velto {

struct TImportNote {
    std::string File;     // file name without folder
    int Line = 0;         // from 1, every line counted, as an editor shows it; 0: the whole file
    bool Dropped = false; // the row is not imported
    std::string Reason;
};
// "<file>, line <n>[ not imported]: <reason>" or "<file>: <reason>" in the
// active language.
std::string ImportNoteText(const TImportNote& Note);

// The notes of a run in file and line order (the notes on a whole file
// first, the notes of one line in the order they were made). A damaged
// input gives a note for nearly every line, millions of them, each of its
// own: only the first Held of them in that order are kept in full, the
// others are counted. So the notes take the same memory whatever the
// input, and the user still learns how many there are.
class TImportNotes {
public:
    // As many as the import window lists.
    static constexpr std::size_t DefaultHeld = 10000;
    explicit TImportNotes(std::size_t Held = DefaultHeld) : held_(Held) {}

    using const_iterator = std::vector<TImportNote>::const_iterator;
    using iterator = const_iterator;
    using value_type = TImportNote;

    // Every note, held or counted.
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // The notes held in full, in order once sortByFileAndLine() has run.
    std::size_t held() const { return notes_.size(); }
    const TImportNote& operator[](std::size_t Index) const { return notes_[Index]; }
    const_iterator begin() const { return notes_.begin(); }
    const_iterator end() const { return notes_.end(); }

    // The files in the order they are read; a file first named by a note
    // comes after every file known before.
    void setFiles(const std::vector<std::string>& Files);
    void push_back(const TImportNote& Note);
    void clear();
    // Orders the notes held and keeps the first Held of them. Notes come
    // mostly in order already (file by file, line by line); the notes on
    // a whole file, and the notes on elements whose material the material
    // list lacks, come after those of the lines.
    void sortByFileAndLine();

private:
    using Key = std::pair<std::size_t, int>; // the file's place, the line
    Key keyOf(const TImportNote& Note);
    std::size_t placeOf(const std::string& File);

    std::size_t held_;
    std::vector<TImportNote> notes_; // up to twice held_, trimmed to held_ when sorted
    std::unordered_map<std::string, std::size_t> places_;
    std::size_t size_ = 0;
    // Once notes were counted only, a note is held only when it comes
    // before the last note held (Key of that note): every other note would
    // come after those held.
    bool bounded_ = false;
    Key last_{};
};

} // namespace velto
