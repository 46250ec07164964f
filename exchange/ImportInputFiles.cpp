// Reading the input files: bytes to lines in the driver's code page, the
// lines that are skipped, the rows and what is noted about them, and the
// steps after each file (duplicate materials, order keys).
#include "exchange/ImportRun.h"
#include "exchange/ImportRunShared.h"

#include "common/FileMessages.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Version.h"
#include "platform/CaseFold.h"
#include "platform/CodePage.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"

#include <QStringDecoder>

#include <algorithm>
#include <set>
#include <unordered_set>

namespace velto {

namespace {

// A file with a byte-order mark is UTF-8 or UTF-16 text: it is converted to
// the code page the driver reads, so that fixed columns count characters
// as in any other input (a character the page lacks becomes '?'). UTF-8 is
// read by the line reader's rule: a byte that is no part of a character is
// read in that page. Without a mark the bytes are in that code page
// already. NUL bytes are no text of either kind (UTF-16 without a mark, or
// a file that is not text at all): false then.
bool toInputCodePage(std::string& Bytes, int CodePage)
{
    auto convert = [&](QStringConverter::Encoding Encoding, std::size_t Mark) {
        QStringDecoder decoder(Encoding);
        const QString text = decoder.decode(QByteArrayView(Bytes.data() + Mark, Bytes.size() - Mark));
        Bytes = encodeCodePage(text.toStdString(), CodePage);
    };
    bool utf8 = false;
    if (const std::string_view text = afterUtf8Mark(Bytes, utf8); utf8)
        Bytes = encodeCodePage(decodeFileText(text, true, CodePage), CodePage);
    else if (Bytes.starts_with("\xFF\xFE"))
        convert(QStringConverter::Utf16LE, 2);
    else if (Bytes.starts_with("\xFE\xFF"))
        convert(QStringConverter::Utf16BE, 2);
    return Bytes.find('\0') == std::string::npos;
}

// Whether Line ends inside a quoted field, that is whether a line break
// inside quotes cut it. A field is quoted only when a double quote opens it
// (blanks before it aside); a quote inside a field's text, such as the inch
// mark of 3/4", is a character of its own, and two quotes inside a quoted
// field stand for one. StartsInside: an earlier line left a field open.
bool endsInsideQuotes(const std::string& Line, char Separator, bool StartsInside)
{
    bool inside = StartsInside;
    bool fieldStart = !StartsInside;
    for (std::size_t i = 0; i < Line.size(); ++i) {
        const char c = Line[i];
        if (inside) {
            if (c == '"') {
                if (i + 1 < Line.size() && Line[i + 1] == '"')
                    ++i;
                else
                    inside = false;
            }
        } else if (c == Separator) {
            fieldStart = true;
        } else if (fieldStart && c == '"') {
            inside = true;
            fieldStart = false;
        } else if (c != ' ') {
            fieldStart = false;
        }
    }
    return inside;
}

} // namespace

bool TImportRun::readInputBytes(const std::string& FileName, std::string& Bytes, TImportUi* Ui) const
{
    // Read in one piece: a parts list may be many megabytes.
    if (!readFileBytes(FileName, Bytes)) {
        ShowMessage(Ui, NoZugriff + " " + fileNamePart(FileName), ProgName, MbIconInformation);
        return false;
    }
    if (!toInputCodePage(Bytes, inputCodePage())) {
        ShowMessage(Ui, fileNamePart(FileName) + " " + LangText("FORMMAIN", "ImpKeinText"), ProgName,
                    MbIconInformation);
        return false;
    }
    return true;
}

bool TImportRun::ReadImportFile(const std::string& FileName, bool IsMaterialList, TImportUi* Ui)
{
    std::string bytes;
    if (!readInputBytes(FileName, bytes, Ui))
        return false;
    if (!readLines(FileName, bytes, IsMaterialList)) {
        refuseRows(Ui);
        return false;
    }
    return true;
}

void TImportRun::refuseRows(TImportUi* Ui)
{
    const TImportNote at{row_.File, row_.Line, false, TooManyImportRowsText(rowBound_)};
    resetRead();
    ShowMessage(Ui, ImportNoteText(at), MsgBoxCaption, MbIconError);
}

void TImportRun::resetRead()
{
    currentLine_.clear();
    elemente_.clear();
    blocke_.clear();
    materialien_.clear();
    materialIndex_.clear();
    auftrage_.clear();
    notes_.clear();
    row_ = {};
    elementRows_.clear();
    valueNotes_.clear();
    heldRows_ = 0;
    builtRecords_ = 0;
    lastPlakb_.clear();
    haveElement_ = false;
}

bool TImportRun::readLines(const std::string& FileName, std::string_view Bytes, bool IsMaterialList)
{
    const int start = std::max(driver_.Start, 0);
    const int header = std::max(driver_.Header, 0);
    const std::string separator = inputSeparator();
    const bool separated = !separator.empty();
    int index = 0;
    int rows = 0;
    // The line whose quoted field a line break cut, while the lines after it
    // are the rest of it; 0 otherwise.
    int brokenLine = 0;
    row_.File = fileNamePart(FileName);
    texts_ = {LangText("FORMMAIN", "ImpZahlbereich"), LangText("FORMMAIN", "ImpFehlt"),
              LangText("FORMMAIN", "ImpKeineZahl"),   LangText("FORMMAIN", "ImpIstNull"),
              LangText("FORMMAIN", "ImpBruchstueck"), LangText("FORMMAIN", "ImpUmbruch")};
    // The lines one at a time, as the file holds them (undecoded: each
    // field is decoded on its own), each into the current line in turn.
    const std::string& line = currentLine_;
    std::size_t n = 0;
    for (TTextLines lines(Bytes, 0, false); lines.Next(currentLine_); ++n) {
        // Empty lines are neither read nor counted.
        if (line.empty())
            continue;
        const int i = index++;
        if (semicolonsOnly(line) || i < start || i < start + header)
            continue;
        ++rows;
        row_.Line = static_cast<int>(n + 1);
        const int fragmentOf = brokenLine;
        if (separated)
            brokenLine = endsInsideQuotes(line, separator[0], fragmentOf != 0) ? (fragmentOf ? fragmentOf : row_.Line) : 0;
        valueNotes_.clear();
        const std::size_t built = builtRecords_;
        std::string why;
        bool dropped = false;
        if (!IsMaterialList) {
            const std::string lastPlakb = lastPlakb_;
            const bool haveElement = haveElement_;
            dropped = !readElementLine(why);
            if (dropped)
                valueNotes_.clear(); // the reason names the size; the row's other values do not matter
            if (dropped && fragmentOf) {
                lastPlakb_ = lastPlakb;
                haveElement_ = haveElement;
            }
            // A fragment's fields stand in the wrong columns: what it is
            // tells more than what they read as.
            if (fragmentOf)
                why = texts_.Bruchstueck + " " + std::to_string(fragmentOf) + " " + texts_.Umbruch;
        }
        // A dropped fragment is no row of its own, so it makes no material
        // either; a row dropped for its size still gives its material and
        // board.
        if ((IsMaterialList || matListName_.empty()) && !(dropped && fragmentOf))
            readMaterialLine(!matListName_.empty());
        // Past the bound the reading stops: the rows of a file of millions
        // of short rows would take gigabytes.
        if (builtRecords_ != built && ++heldRows_ > rowBound_) {
            currentLine_.clear();
            return false;
        }
        for (const std::string& v : valueNotes_)
            why += (why.empty() ? "" : "; ") + v;
        if (!why.empty())
            notes_.push_back({row_.File, row_.Line, dropped, why});
    }
    currentLine_.clear();
    if (rows == 0)
        notes_.push_back({row_.File, 0, false, LangText("FORMMAIN", "ImpKeineZeilen")});
    return true;
}

void TImportRun::RemoveDuplicateMaterials()
{
    // Names equal without regard to letter case and equal thickness: the
    // first of them stays.
    std::set<std::pair<std::string, int64_t>> seen;
    const auto firstDuplicate = std::remove_if(materialien_.begin(), materialien_.end(), [&](const auto& m) {
        return !seen.insert({foldCase(m->Material.str()), m->Materialstarke.raw}).second;
    });
    if (firstDuplicate == materialien_.end())
        return;
    materialien_.erase(firstDuplicate, materialien_.end());
    indexMaterials();
}

void TImportRun::updateAuftrage()
{
    std::unordered_set<std::string> known;
    for (const std::string& a : auftrage_)
        known.insert(sameTextKey(a));
    for (const auto& e : elemente_) {
        const std::string k = e->Aufkb.str();
        if (known.insert(sameTextKey(k)).second)
            auftrage_.push_back(k);
    }
}

void TImportRun::noteElementsWithoutMaterial()
{
    std::unordered_set<std::string> materials;
    for (const auto& m : materialien_)
        materials.insert(sameTextKey(m->Material.str()));
    for (std::size_t i = 0; i < elemente_.size(); ++i) {
        const std::string m = elemente_[i]->Plakb.str();
        if (!materials.count(sameTextKey(m)))
            notes_.push_back({elementRows_[i].File, elementRows_[i].Line, true,
                              stklDef_[IFPlakb].Name + " \"" + m + "\" " + LangText("FORMMAIN", "ImpNichtInMatliste")});
    }
}

bool TImportRun::ReadFiles(const std::vector<std::string>& Files, TImportUi* Ui)
{
    resetRead();
    std::vector<std::string> names;
    for (const std::string& f : Files)
        names.push_back(fileNamePart(f));
    notes_.setFiles(names);
    matListName_ = fileNamePart(driver_.Matliste);
    if (TrimText(matListName_).empty()
        || std::none_of(Files.begin(), Files.end(),
                        [&](const std::string& f) { return sameText(fileNamePart(f), matListName_); }))
        matListName_.clear();
    for (const std::string& f : Files) {
        // Read once for its captions and its rows.
        std::string bytes;
        if (readInputBytes(f, bytes, Ui)) {
            row_.File = fileNamePart(f);
            if (driver_.Header > 0)
                mapHeaderCaptions(bytes);
            if (!readLines(f, bytes, !matListName_.empty() && sameText(fileNamePart(f), matListName_))) {
                refuseRows(Ui);
                return false;
            }
        }
        RemoveDuplicateMaterials();
        updateAuftrage();
    }
    // The material list may come after the parts lists: only now is it
    // known which elements have no material to be written with.
    noteElementsWithoutMaterial();
    notes_.sortByFileAndLine();
    return true;
}

} // namespace velto
