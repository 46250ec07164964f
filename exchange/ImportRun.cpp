#include "exchange/ImportRun.h"

#include "common/Language.h"
#include "common/Paths.h"
#include "platform/PathUtil.h"

#include <algorithm>

namespace velto {

std::string ImportTextNoConversion() { return LangText("FORMMAIN", "ImpKeineKonvertierung"); }
std::string ImportTextNoMaterial() { return LangText("FORMMAIN", "ImpOhneMaterial"); }
std::string ImportTextNotes() { return LangText("FORMMAIN", "ImpHinweise"); }
std::string ImportTextOverfullMaterial() { return LangText("FORMMAIN", "ImpMatZuVieleZeilen"); }
std::string ImportTextTooManyBoards() { return LangText("FORMMAIN", "ImpZuVieleFormate"); }

std::string ImportNoteText(const TImportNote& Note)
{
    if (Note.Line == 0)
        return Note.File + ": " + Note.Reason;
    return Note.File + ", " + LangText("FORMMAIN", "ImpZeile") + " " + std::to_string(Note.Line)
        + (Note.Dropped ? " " + LangText("FORMMAIN", "ImpZeileNicht") : std::string()) + ": " + Note.Reason;
}

TImportNotes::const_iterator& TImportNotes::const_iterator::operator++()
{
    if (++offset_ >= notes_->runs_[run_].Count) {
        ++run_;
        offset_ = 0;
    }
    return *this;
}

TImportNotes::const_iterator TImportNotes::const_iterator::operator++(int)
{
    const const_iterator before = *this;
    ++*this;
    return before;
}

TImportNote TImportNotes::note(std::size_t Run, std::size_t Offset) const
{
    const TImportNotes::Run& r = runs_[Run];
    return {files_[r.File], r.FirstLine + static_cast<int>(Offset), r.Dropped, r.Reason};
}

TImportNote TImportNotes::operator[](std::size_t Index) const
{
    const auto after = std::upper_bound(firstNote_.begin(), firstNote_.end(), Index);
    const std::size_t run = static_cast<std::size_t>(after - firstNote_.begin()) - 1;
    return note(run, Index - firstNote_[run]);
}

void TImportNotes::push_back(const TImportNote& Note)
{
    // Notes come file by file: the file is mostly the last one's.
    std::size_t back = 0;
    while (back < files_.size() && files_[files_.size() - 1 - back] != Note.File)
        ++back;
    if (back == files_.size()) {
        files_.push_back(Note.File);
        back = 0;
    }
    const auto file = static_cast<std::uint32_t>(files_.size() - 1 - back);
    ++size_;
    if (!runs_.empty()) {
        Run& last = runs_.back();
        if (Note.Line > 0 && last.FirstLine > 0 && last.File == file && last.Dropped == Note.Dropped
            && Note.Line - last.FirstLine == static_cast<int>(last.Count) && last.Reason == Note.Reason) {
            ++last.Count;
            return;
        }
    }
    firstNote_.push_back(size_ - 1);
    runs_.push_back({file, Note.Dropped, Note.Line, 1, Note.Reason});
}

void TImportNotes::clear()
{
    runs_.clear();
    firstNote_.clear();
    files_.clear();
    size_ = 0;
}

void TImportNotes::sortByFileAndLine(const std::function<std::size_t(const std::string& File)>& FileOrder)
{
    // The notes are mostly in order already (file by file, line by line):
    // then nothing moves. Otherwise they are sorted one by one.
    std::vector<std::size_t> order(files_.size());
    for (std::size_t f = 0; f < files_.size(); ++f)
        order[f] = FileOrder(files_[f]);
    auto first = [&](const Run& r) { return std::make_pair(order[r.File], r.FirstLine); };
    auto last = [&](const Run& r) { return std::make_pair(order[r.File], r.FirstLine + static_cast<int>(r.Count) - 1); };
    bool sorted = true;
    for (std::size_t i = 1; i < runs_.size() && sorted; ++i)
        sorted = !(first(runs_[i]) < last(runs_[i - 1]));
    if (sorted)
        return;
    std::vector<TImportNote> notes(begin(), end());
    std::stable_sort(notes.begin(), notes.end(), [&](const TImportNote& a, const TImportNote& b) {
        return std::make_pair(FileOrder(a.File), a.Line) < std::make_pair(FileOrder(b.File), b.Line);
    });
    clear();
    for (const TImportNote& n : notes)
        push_back(n);
}

bool TImportRun::ReadDriver(const std::string& DriverFile)
{
    if (!isPlainFileName(DriverFile))
        return false;
    const std::string found = findFileNoCase(TreiberPfad, DriverFile);
    driverPath_ = found.empty() ? joinPath(TreiberPfad, DriverFile) : found;
    driver_ = ReadImportDriver(driverPath_);
    return true;
}

void TImportRun::LoadFieldDefinitions()
{
    velto::LoadFieldDefinitions(driverPath_, driver_, stklDef_, matDef_);
    for (std::size_t i = 0; i < stklDef_.size(); ++i)
        stklDefaults_[i] = GetDefaultValue(stklDef_[i]);
    for (std::size_t i = 0; i < matDef_.size(); ++i)
        matDefaults_[i] = GetDefaultValue(matDef_[i]);
}

void TImportRun::TellNotes(TImportUi* Ui, std::size_t Listed)
{
    if (notes_.empty())
        return;
    // The box names the first notes, one a line, and counts the others the
    // way the import window's list holds them. Its text has room for eight
    // lines: the caption and two notes take two lines each, which leaves
    // the counts in sight.
    constexpr std::size_t Named = 2;
    const std::size_t named = std::min(notes_.size(), Named);
    const std::size_t listed = std::max(named, std::min(notes_.size(), Listed));
    std::string text = LangText("FORMMAIN", "ImpNichtAlles");
    for (std::size_t i = 0; i < named; ++i)
        text += "\n" + ImportNoteText(notes_[i]);
    if (listed > named)
        text += "\n(+" + std::to_string(listed - named) + " " + LangText("FORMMAIN", "ImpWeitereZeilen") + ")";
    if (notes_.size() > listed)
        text += "\n(+" + std::to_string(notes_.size() - listed) + " " + LangText("FORMMAIN", "ImpAuchDortNicht") + ")";
    ShowMessage(Ui, text, MsgBoxCaption, MbIconInformation);
}

void TImportRun::ImportFiles(const std::string& DriverFile, std::vector<std::string>& Files, TImportUi* Ui)
{
    if (!ReadDriver(DriverFile))
        return;
    if (!RunConverter(Files, Ui))
        return;
    LoadFieldDefinitions();
    if (!ReadFiles(Files, Ui))
        return;
    TellNotes(Ui);
    WriteMaterials(Ui);
    WriteOrders(Ui);
}

} // namespace velto
