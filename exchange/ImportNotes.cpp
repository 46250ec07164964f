#include "exchange/ImportNotes.h"

#include "common/Language.h"

#include <algorithm>
#include <climits>

namespace velto {

std::string ImportNoteText(const TImportNote& Note)
{
    if (Note.Line == 0)
        return Note.File + ": " + Note.Reason;
    return Note.File + ", " + LangText("FORMMAIN", "ImpZeile") + " " + std::to_string(Note.Line)
        + (Note.Dropped ? " " + LangText("FORMMAIN", "ImpZeileNicht") : std::string()) + ": " + Note.Reason;
}

std::size_t TImportNotes::placeOf(const std::string& File)
{
    return places_.try_emplace(File, places_.size()).first->second;
}

TImportNotes::Key TImportNotes::keyOf(const TImportNote& Note)
{
    return {placeOf(Note.File), Note.Line};
}

void TImportNotes::setFiles(const std::vector<std::string>& Files)
{
    for (const std::string& f : Files)
        placeOf(f);
}

void TImportNotes::push_back(const TImportNote& Note)
{
    ++size_;
    const Key key = keyOf(Note);
    // A note that comes after the last one held comes after every note
    // counted only, too.
    if (bounded_ && !(key < last_))
        return;
    notes_.push_back(Note);
    // Sorted and cut back now and then, so that a damaged input's notes
    // never take more than twice the room of the notes held.
    if (notes_.size() >= 2 * held_)
        sortByFileAndLine();
}

void TImportNotes::clear()
{
    notes_.clear();
    places_.clear();
    size_ = 0;
    bounded_ = false;
    last_ = {};
}

void TImportNotes::sortByFileAndLine()
{
    // Every file is known by now: the keys need no new places.
    const auto before = [this](const TImportNote& A, const TImportNote& B) { return keyOf(A) < keyOf(B); };
    if (!std::is_sorted(notes_.begin(), notes_.end(), before))
        std::stable_sort(notes_.begin(), notes_.end(), before);
    if (notes_.size() <= held_)
        return;
    notes_.erase(notes_.begin() + static_cast<std::ptrdiff_t>(held_), notes_.end());
    bounded_ = true;
    last_ = notes_.empty() ? Key{0, INT_MIN} : keyOf(notes_.back());
}

} // namespace velto
