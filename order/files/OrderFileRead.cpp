// Reading an order: its files (.S0n with their .N0n, .F0n and .Z0n
// companions) into an order document, and the records a reader creates.
#include "order/files/OrderFileParts.h"

#include "order/files/CollectiveOrder.h"

#include "common/Defaults.h"
#include "common/FileMessages.h"
#include "common/FieldText.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "platform/FileRegistry.h"
#include "platform/FolderListing.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"

#include <cerrno>
#include <cstdint>
#include <limits>
#include <string_view>
#include <unordered_map>

#include <unistd.h>

namespace velto {

using namespace orderfiles;

TOrderDoc::~TOrderDoc()
{
    ReleaseFile();
}

void TOrderDoc::ReleaseFile()
{
    if (!HeldFile.empty())
        FileRegistry::instance().release(HeldFile, this);
    HeldFile.clear();
}

namespace {

std::string extensionOf(const std::string& Path)
{
    const std::string name = fileNamePart(Path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// The bytes of a file of the order; false (errno set) when it cannot be
// read. Only a plain file is read: a pipe or a folder standing at the
// file's name is refused, not waited for, and so is a file larger than any
// order's. Its lines are read from the bytes one at a time (TTextLines):
// no line takes memory of its own.
bool readAllBytes(const std::string& Path, std::string& Bytes)
{
    int err = 0;
    if (!readFileBytes(Path, Bytes, &err)) {
        errno = err;
        return false;
    }
    return true;
}

// A companion file's bytes. Present false when it does not exist; false
// (errno set, Path the file) when it exists but cannot be read.
bool readCompanion(const std::string& OrderFile, char Letter, std::string& Bytes, bool& Present, std::string& Path)
{
    Path = resolveNoCase(CompanionFileName(OrderFile, Letter));
    Present = !Path.empty();
    return !Present || readAllBytes(Path, Bytes);
}

void makeUntitled(TOrderDoc& Doc)
{
    Doc.ReleaseFile();
    Doc.OrderFileName = UnbekanntName;
    Doc.Ord.Name = UnbekanntName;
    Doc.Ord.AuftrDatei = UnbekanntName;
}

bool bothAboveZero(Currency L, Currency Q)
{
    return L.raw > 0 && Q.raw > 0;
}

bool is12(int v)
{
    return v == 1 || v == 2;
}

// The companion lines of a file by the row id they belong to, in file
// order, so that reading a row looks at its own lines only. A line is kept
// as the offset where it starts in the file's bytes, and only when a row
// of the order file has its id and the row reads it: lines that no row
// reads (a damaged file of a million lines) take no memory.
static_assert(MaxReadFileBytes <= std::numeric_limits<std::uint32_t>::max());
using LineIndex = std::unordered_map<int32_t, std::vector<std::uint32_t>>;

// What indexing a companion does with one of its lines.
enum class LineTaken { Kept, Passed, TooMany };

// Indexes the non-empty lines of Bytes under the id in their field IdField
// when a row has that id (RowIds: the rows of each id) and Take(id, the
// id's lines so far, line) keeps it, and calls Each with every non-empty
// line. False, at once, when Take finds too many.
template <class TakeFn, class EachFn>
bool indexLines(std::string_view Bytes, int IdField, const std::unordered_map<int32_t, std::uint32_t>& RowIds,
                LineIndex& Index, TakeFn&& Take, EachFn&& Each)
{
    std::string line;
    TTextLines lines(Bytes);
    for (std::size_t at = lines.Position(); lines.Next(line); at = lines.Position()) {
        if (line.empty())
            continue;
        Each(line);
        const int32_t id = intField(IdField, line);
        if (!RowIds.count(id))
            continue;
        std::vector<std::uint32_t>& own = Index[id];
        switch (Take(id, own, line)) {
        case LineTaken::Kept:
            own.push_back(static_cast<std::uint32_t>(at));
            break;
        case LineTaken::Passed:
            break;
        case LineTaken::TooMany:
            return false;
        }
    }
    return true;
}

const std::vector<std::uint32_t>* linesOf(const LineIndex& Index, int32_t Id)
{
    const auto it = Index.find(Id);
    return it == Index.end() || it->second.empty() ? nullptr : &it->second;
}

// The line that starts at offset At of the file Lines reads.
const std::string& lineAt(TTextLines& Lines, std::uint32_t At, std::string& Line)
{
    Lines.Seek(At);
    Lines.Next(Line);
    return Line;
}

std::string numbersBeyondMessage(const std::string& File, const std::string& Line)
{
    return fileNamePart(File) + " " + LangText("Auftr", "ZahlZuGross") + "\r" + cutToChars(Line, 80);
}

// The note that the texts of File were read without their NUL bytes, with
// the first line that held one (shown without them).
std::string nulInTextsMessage(const std::string& File, const std::string& Line)
{
    bool dropped = false;
    return fileNamePart(File) + " " + LangText("Auftr", "NulImText") + "\r" + cutToChars(WithoutNul(Line, dropped), 80);
}

} // namespace

// ---- Reading ----

bool OrderFileIsText(std::string_view Head)
{
    if (Head.starts_with("\xFF\xFE") || Head.starts_with("\xFE\xFF"))
        return false;
    const std::string_view first = Head.substr(0, Head.find('\n'));
    return first.find('\0') == std::string_view::npos;
}

std::string NotOrderTextMessage(const std::string& FileName)
{
    return fileNamePart(FileName) + " " + LangText("Auftr", "KeinText");
}

std::string NotOrderTextInCollectiveMessage(const std::string& Collective, const std::string& FileName)
{
    std::string text = LangText("Auftr", "SammelKeinText");
    // The later mark first, so that the place of the other stays right and
    // a name holding "%1" or "%2" is taken as it is.
    const std::size_t at1 = text.find("%1"), at2 = text.find("%2");
    auto put = [&text](std::size_t At, const std::string& Name) {
        if (At != std::string::npos)
            text.replace(At, 2, Name);
    };
    if (at2 == std::string::npos || (at1 != std::string::npos && at1 > at2)) {
        put(at1, fileNamePart(Collective));
        put(at2, fileNamePart(FileName));
    } else {
        put(at2, fileNamePart(FileName));
        put(at1, fileNamePart(Collective));
    }
    return text;
}

void InitNewMOrd(TMOrd& M, const std::string& Material, const std::string& NCName, Currency Thickness)
{
    M = TMOrd();
    M.Zustand = -1;
    M.Material = Material;
    M.NCName = NCName;
    M.Materialstarke = Thickness;
    InitMOrdSTDBoard(M);
    M.Param = DefMatParam;
    M.Kennzahl = 1;
    if (!KonfigDatei.empty())
        LoadZeitdaten(M.Zeitdaten, KonfigDatei);
}

namespace {

// A B line opens a block when no block is open, when its block number is
// not the open block's, or when it is a block line: the writer writes 0
// where a member line names its row, and no row has the id 0 (the rows the
// program makes count from 1, and reading gives a row read with id 0 a new
// one). So blocks of one number written one after another, as the import
// writes a block for each of its rows, stay apart. A row id that reads as 0
// for another reason (beyond 32 bits) opens a block too: a save writes it
// as 0, and the order reads back as it was read.
bool opensBlock(bool Open, int32_t OpenNr, int32_t Nr, const std::string& Line)
{
    return !Open || Nr != OpenNr || intField(3, Line) == 0;
}

// CountOrderRecords, and the members of each block in Sizes (of the first
// MaxOrderBlocks blocks) when given.
TOrderFileRecords countRecords(std::string_view Bytes, std::vector<std::uint32_t>* Sizes)
{
    // A row's or a block's line starts with E or B in every code page, and
    // the block number is ASCII: the bytes need no decoding to be counted.
    TOrderFileRecords c;
    bool open = false; // a block is open, as the reader opens them
    int32_t openNr = 0;
    std::string_view L;
    std::string line;
    for (TTextLines lines(Bytes, 0, false); lines.Next(L);) {
        if (L.empty())
            continue;
        if (L[0] == 'E') {
            ++c.Rows;
        } else if (L[0] == 'B') {
            line.assign(L);
            const int32_t nr = intField(2, line);
            if (!opensBlock(open, openNr, nr, line)) {
                ++c.Members;
                if (Sizes && c.Blocks <= Sizes->size())
                    ++(*Sizes)[c.Blocks - 1];
            } else {
                ++c.Blocks;
                open = true;
                openNr = nr;
                if (Sizes && c.Blocks <= MaxOrderBlocks)
                    Sizes->push_back(0);
            }
        }
    }
    return c;
}

} // namespace

TOrderFileRecords CountOrderRecords(std::string_view Bytes)
{
    return countRecords(Bytes, nullptr);
}

std::size_t CountOrderRows(std::string_view Bytes)
{
    return CountOrderRecords(Bytes).Rows;
}

namespace {

// The language text with %1, %2 replaced by the numbers in turn.
std::string textWithNumbers(const char* Key, long long First, long long Second = 0)
{
    std::string text = LangText("Auftr", Key);
    for (const auto& [mark, value] : {std::pair{"%1", First}, std::pair{"%2", Second}})
        if (const std::size_t at = text.find(mark); at != std::string::npos)
            text.replace(at, 2, std::to_string(value));
    return text;
}

// The messages of a reading, kept while the order's lock is held and shown
// once it is given up: an operator reading one keeps no other instance's
// save of the order waiting. The reader asks nothing, it only tells.
class TMessagesAfterLock : public TOrderUi {
public:
    explicit TMessagesAfterLock(TOrderUi* Ui) : ui_(Ui) {}
    int MessageBox(const std::string& Text, const std::string& Caption, int Flags) override
    {
        kept_.push_back({Text, Caption, Flags});
        return IdOk;
    }
    void Show()
    {
        for (const Message& m : kept_)
            ShowMessage(ui_, m.text, m.caption, m.flags);
        kept_.clear();
    }

private:
    struct Message {
        std::string text, caption;
        int flags;
    };
    TOrderUi* ui_;
    std::vector<Message> kept_;
};

// One pass of the per-file loop: one order file and its companions read
// into a document, as one file of Reading. NCOverride is used in a
// collective order. Run it while the order's lock is held.
class TFileReading {
public:
    TFileReading(TOrderDoc& Doc, const std::string& FileName, bool Collective, const std::string* NCOverride,
                 TOrderUi* Ui, TOrderReading& Reading)
        : doc_(Doc), ord_(Doc.Ord), reading_(Reading), file_(FileName), collective_(Collective),
          ncOverride_(NCOverride), ui_(Ui),
          shownName_(fileNamePart(FileName)), fileBase_(baseNamePart(FileName)), rowsBefore_(Doc.Ord.Elemente.size()),
          blocksBefore_(Doc.Ord.Blocke.size())
    {
    }

    // Finished tells that an interrupted save of the order was finished
    // already (as far as it could be), and the order's files found of one
    // save (OpenOrderFiles, LoadOrderFileOfCollective).
    bool Run(bool Finished = false)
    {
        // Where a save's journal cannot be finished here (a folder this user
        // may not write), the files may be of two saves: nothing is read.
        if (!Finished && !takeBackInterruptedSave(folderPart(file_), fileBase_))
            return refuse(OrderSaveInterruptedMessage(folderPart(file_), fileBase_));
        if (!holdFirstFile() || !readOrderFile() || !companionsRead() || !companionsIndexed() || !linesRead())
            return false;
        return finish();
    }

private:
    bool holdFirstFile();
    bool readOrderFile();
    bool companionsRead();
    bool companionsIndexed();
    bool linesRead();
    bool headerRead(const std::string& L);
    void readRow(const std::string& L, std::uint32_t At);
    void readGrooves(TSTKL& E);
    void readExtra(TSTKL& E);
    void readWindows(TSTKL& E);
    void readBlockLine(const std::string& L, std::uint32_t At);
    bool finish();

    // Refuses the file with Message (an error): nothing of it stays in the
    // document, which becomes untitled.
    bool refuse(const std::string& Message)
    {
        ord_.Elemente.resize(rowsBefore_);
        ord_.Blocke.resize(blocksBefore_);
        ShowMessage(ui_, Message, MsgBoxCaption, MbIconError);
        makeUntitled(doc_);
        return false;
    }
    // A file that cannot be read stops the reading, and is named.
    bool unreadable(const std::string& Path)
    {
        const int err = errno;
        return refuse(NotReadMessage(fileNamePart(Path), err, fileNamePart(Path) + "\r" + NoZugriff));
    }
    // Notes a line holding a number beyond 32 bits that became a record.
    ReadBeyond* noteBeyond(char Kind, const std::string& Line, std::uint32_t At, char Companion = 0)
    {
        if (!HoldsNumberBeyond32Bits(Line))
            return nullptr;
        beyondLines_.push_back({.kind = Kind, .companion = Companion, .at = At});
        return &beyondLines_.back();
    }
    void checkNumbers(const std::string& Line)
    {
        if (beyond_.empty() && HoldsNumberBeyond32Bits(Line))
            beyond_ = Line;
    }
    // Notes the first line whose texts were read without NUL bytes
    // (Dropped), and the file that holds it (its companion, or 0).
    void noteNul(bool Dropped, const std::string& Line, char Companion = 0)
    {
        if (!Dropped || !nulLine_.empty())
            return;
        nulLine_ = Line;
        nulFile_ = Companion ? CompanionFileName(file_, Companion) : file_;
    }

    TOrderDoc& doc_;
    TOrdDat& ord_;
    TOrderReading& reading_;
    const std::string& file_;
    const bool collective_;
    const std::string* ncOverride_;
    TOrderUi* ui_;
    const std::string shownName_, fileBase_;
    const std::size_t rowsBefore_, blocksBefore_;

    std::string bytes_, nBytes_, zBytes_, fBytes_; // the file and its companions
    std::string nPath_;
    bool hasN_ = false, hasZ_ = false, hasF_ = false;
    std::unordered_map<int32_t, std::uint32_t> rowIds_; // the file's rows of each id
    std::vector<std::uint32_t> blockSizes_;             // the members of each block
    std::size_t blocksRead_ = 0;
    LineIndex nIndex_, zIndex_, fIndex_;
    TTextLines nLines_, zLines_, fLines_;
    std::string companionLine_; // a companion line read again

    std::string beyond_; // the first line with a number beyond 32 bits
    std::string nulLine_, nulFile_; // the first line with NUL bytes in a text, and its file
    std::vector<ReadBeyond> beyondLines_;
    std::uint32_t headerAt_ = 0; // the last header line read
    bool hasHeader_ = false;
    std::string material_;
    Currency thickness_;
    std::string ncName_;
    bool anyRow_ = false;
    // Rows or blocks read under the current material (before any header:
    // under the empty one).
    bool anyContent_ = false;
    TBlock* openBlock_ = nullptr;
};

// The first file is held while the window lives: deny-write when it may be
// written, shared read-only otherwise.
bool TFileReading::holdFirstFile()
{
    if (collective_ || !SameTextTrim(extensionOf(file_), ".S01"))
        return true;
    FileRegistry& reg = FileRegistry::instance();
    if (!fileExists(file_)) {
        ShowMessage(ui_, NoZugriff, MsgBoxCaption, MbIconError);
        makeUntitled(doc_);
        return false;
    }
    if (!doc_.HeldFile.empty() && doc_.HeldFile != file_)
        doc_.ReleaseFile();
    const bool writable = ::access(file_.c_str(), W_OK) == 0;
    if (!reg.acquire(file_, &doc_, writable ? FileShare::DenyWrite : FileShare::ReadOnly)) {
        ShowMessage(ui_, shownName_ + " " + Writeprotect1, MsgBoxCaption, MbOk);
        makeUntitled(doc_);
        return false;
    }
    doc_.HeldFile = file_;
    doc_.OrderFileName = file_;
    return true;
}

// The order file's bytes, and what they would give the order counted
// before anything is built: a file of more rows, blocks or members than an
// order holds is refused whole, its companions not even read (64 MB of
// short lines would take gigabytes as records).
bool TFileReading::readOrderFile()
{
    if (!readAllBytes(file_, bytes_))
        return unreadable(file_);
    // Saved as UTF-16 by an editor, or no text at all: none of its lines
    // would be read, and the order would open empty without a word.
    // In a collective order it is the collective order that is not opened.
    if (!OrderFileIsText(bytes_))
        return refuse(collective_ ? NotOrderTextInCollectiveMessage(ord_.SammelDatei.str(), file_)
                                  : NotOrderTextMessage(file_));
    const TOrderFileRecords c = countRecords(bytes_, &blockSizes_);
    if (const std::size_t rows = ord_.Elemente.size() + c.Rows; rows > MaxOrderRows)
        return refuse(TooManyOrderRowsMessage(shownName_, rows));
    if (ord_.Blocke.size() + c.Blocks > MaxOrderBlocks)
        return refuse(shownName_ + " " + textWithNumbers("ZuVieleBloecke", MaxOrderBlocks));
    if (c.Members > MaxFileMembers)
        return refuse(shownName_ + " " + textWithNumbers("ZuVieleTeile", MaxFileMembers));
    // The ids of the rows, whose companion lines are kept.
    std::string L;
    for (TTextLines lines(bytes_); lines.Next(L);)
        if (!L.empty() && L[0] == 'E')
            ++rowIds_[intField(2, L)];
    return true;
}

bool TFileReading::companionsRead()
{
    if (!readCompanion(file_, 'N', nBytes_, hasN_, nPath_))
        return unreadable(nPath_);
    std::string path;
    if (!readCompanion(file_, 'Z', zBytes_, hasZ_, path) || !readCompanion(file_, 'F', fBytes_, hasF_, path))
        return unreadable(path);
    return true;
}

// The companion lines each row reads: all its grooves (as many as a row
// and a file hold), its first .Z line with a G tag, and its first five
// windows: lines with both sizes above 0 as the writer writes them (a size
// below a tenth of a millimetre, "0.5" in the file, is written as 0). The
// writer writes no other line, so another takes no entry: it would be
// dropped at the next save and the windows after it would move up one.
bool TFileReading::companionsIndexed()
{
    auto check = [this](const std::string& Line) { checkNumbers(Line); };
    std::size_t grooves = 0; // as many as the rows of the file get
    std::string tooMany;
    auto groove = [&](int32_t Id, const std::vector<std::uint32_t>& Own, const std::string&) {
        grooves += rowIds_.at(Id);
        if (Own.size() >= MaxRowGrooves)
            tooMany = textWithNumbers("ZuVieleNutenZeile", MaxRowGrooves, Id);
        else if (grooves > MaxFileGrooves)
            tooMany = textWithNumbers("ZuVieleNuten", MaxFileGrooves);
        return tooMany.empty() ? LineTaken::Kept : LineTaken::TooMany;
    };
    if (!indexLines(nBytes_, 0, rowIds_, nIndex_, groove, check))
        return refuse(fileNamePart(nPath_) + " " + tooMany);
    auto extra = [](int32_t, const std::vector<std::uint32_t>& Own, const std::string& Line) {
        return Own.empty() && HasTag(Line, "G") ? LineTaken::Kept : LineTaken::Passed;
    };
    indexLines(zBytes_, 2, rowIds_, zIndex_, extra, check);
    auto window = [](int32_t, const std::vector<std::uint32_t>& Own, const std::string& Line) {
        return Own.size() < TSTKL().Fenster.size() && windowSizeWritten(tenths(8, Line))
                && windowSizeWritten(tenths(9, Line))
            ? LineTaken::Kept
            : LineTaken::Passed;
    };
    indexLines(fBytes_, 0, rowIds_, fIndex_, window, check);
    nLines_ = TTextLines(nBytes_);
    zLines_ = TTextLines(zBytes_);
    fLines_ = TTextLines(fBytes_);
    return true;
}

// The lines of the order file: the header, rows, blocks and the settings
// lines (the 5th and the 6th non-empty line, whatever they start with).
bool TFileReading::linesRead()
{
    std::size_t i = 0; // the non-empty lines counted from 0
    std::string L;
    TTextLines lines(bytes_);
    for (std::size_t at = lines.Position(); lines.Next(L); at = lines.Position()) {
        if (L.empty())
            continue;
        if (i == 4)
            readSettings1(L, ord_.Param);
        else if (i == 5)
            noteNul(readSettings2(L, ord_.Param), L);
        const char c = L[0];
        if (i == 4 || i == 5 || c == '"' || c == 'E' || c == 'B')
            checkNumbers(L);
        if (i == 4 || i == 5)
            noteBeyond(i == 4 ? '1' : '2', L, static_cast<std::uint32_t>(at));
        if (c == '"') {
            if (!headerRead(L))
                return false;
            headerAt_ = static_cast<std::uint32_t>(at);
        } else if (c == 'E') {
            readRow(L, static_cast<std::uint32_t>(at));
        } else if (c == 'B') {
            anyContent_ = true;
            readBlockLine(L, static_cast<std::uint32_t>(at));
        }
        ++i;
    }
    return true;
}

// A header line: the material of the rows and blocks after it. The file
// keeps one material: rows under another header would have no file to be
// saved to and be lost with the next save.
bool TFileReading::headerRead(const std::string& L)
{
    bool nul = false;
    const std::string next = cutToChars(textField(3, L, nul), 63);
    if (anyContent_ && !SameTextTrim(next, material_))
        return refuse(TextWithName("Auftr", "KopfzeilenBeschaedigt", shownName_));
    material_ = next;
    thickness_ = tenths(4, L);
    hasHeader_ = true;
    if (!collective_)
        ncName_ = textField(5, L, nul);
    noteNul(nul, L);
    return true;
}

void TFileReading::readRow(const std::string& L, std::uint32_t At)
{
    auto row = std::make_unique<TSTKL>();
    TSTKL& E = *row;
    InitSTKL(E);
    E.Plakb = material_;
    noteNul(readELine(L, E), L);
    E.AuftrName = fileBase_;
    E.GehrungDaten = bothAboveZero(E.Gehrung1L, E.Gehrung1Q) || bothAboveZero(E.Gehrung2L, E.Gehrung2Q)
        || bothAboveZero(E.Gehrung3L, E.Gehrung3Q) || bothAboveZero(E.Gehrung4L, E.Gehrung4Q);
    if (ReadBeyond* b = noteBeyond('E', L, At))
        b->row = &E;
    if (hasN_)
        readGrooves(E);
    readExtra(E);
    if (hasF_)
        readWindows(E);
    ord_.Elemente.push_back(std::move(row));
    anyRow_ = true;
    anyContent_ = true;
}

void TFileReading::readGrooves(TSTKL& E)
{
    E.Nuten.clear();
    if (const auto* own = linesOf(nIndex_, E.Nr)) {
        E.Nuten.reserve(own->size());
        for (const std::uint32_t at : *own) {
            const std::string& n = lineAt(nLines_, at, companionLine_);
            if (ReadBeyond* b = noteBeyond('N', n, at, 'N')) {
                b->row = &E;
                b->index = E.Nuten.size();
            }
            TNut t;
            t.NutArt = intField(5, n);
            t.NutWert1 = tenths(6, n);
            t.NutWert2 = tenths(7, n);
            t.NutWert3 = tenths(8, n);
            t.NutWert4 = tenths(9, n);
            t.NutWert6 = tenths(10, n);
            t.NutZahl = intField(11, n);
            t.NutWert5 = tenths(12, n);
            E.Nuten.push_back(t);
        }
    }
    E.NutDaten = !E.Nuten.empty();
}

// The row's .Z line (its mitre angles, corner edges and place), or no
// angles without one; and the flags that follow from them.
void TFileReading::readExtra(TSTKL& E)
{
    if (const auto* own = hasZ_ ? linesOf(zIndex_, E.Nr) : nullptr) {
        const std::string& z = lineAt(zLines_, own->front(), companionLine_);
        noteNul(readZLine(z, E, ord_), z, 'Z');
        if (ReadBeyond* b = noteBeyond('Z', z, own->front(), 'Z'))
            b->row = &E;
    } else {
        E.GWhinten = E.GWvorne = E.GWlinks = E.GWrechts = Currency();
        E.GWEcke1 = E.GWEcke2 = E.GWEcke3 = E.GWEcke4 = Currency();
    }
    E.GWDaten = E.GWhinten.raw != 0 || E.GWvorne.raw != 0 || E.GWlinks.raw != 0 || E.GWrechts.raw != 0
        || E.GWEcke1.raw != 0 || E.GWEcke2.raw != 0 || E.GWEcke3.raw != 0 || E.GWEcke4.raw != 0;
    E.AusbDaten = is12(E.KanteAusbML) || is12(E.KanteAusbMR) || is12(E.KanteAusbMV) || is12(E.KanteAusbMH)
        || is12(E.KanteAusbGWHL) || is12(E.KanteAusbGWHR) || is12(E.KanteAusbGWVL) || is12(E.KanteAusbGWVR);
}

void TFileReading::readWindows(TSTKL& E)
{
    std::size_t filled = 0;
    if (const auto* own = linesOf(fIndex_, E.Nr))
        for (const std::uint32_t at : *own) {
            const std::string& f = lineAt(fLines_, at, companionLine_);
            TFenster w;
            w.FensterWert1 = tenths(6, f);
            w.FensterWert2 = tenths(7, f);
            w.FensterWert4 = tenths(8, f);
            w.FensterWert3 = tenths(9, f);
            if (ReadBeyond* b = noteBeyond('F', f, at, 'F')) {
                b->row = &E;
                b->index = filled;
            }
            E.Fenster[filled++] = w;
        }
    for (std::size_t k = filled; k < E.Fenster.size(); ++k)
        E.Fenster[k] = TFenster();
    E.FensterDaten = filled > 0;
}

// A member of the open block, or a new block (opensBlock).
void TFileReading::readBlockLine(const std::string& L, std::uint32_t At)
{
    const int nr = intField(2, L);
    if (!opensBlock(openBlock_ != nullptr, openBlock_ ? openBlock_->Nr : 0, nr, L)) {
        TBlockTeil t;
        t.BlockNr = nr;
        t.TeilNr = intField(3, L);
        t.Lange = tenths(4, L);
        t.Breite = tenths(5, L);
        t.Schalter = intField(8, L) == 1;
        openBlock_->Teile.push_back(std::move(t));
        if (ReadBeyond* b = noteBeyond('b', L, At)) {
            b->block = openBlock_;
            b->index = openBlock_->Teile.size() - 1;
        }
        return;
    }
    auto b = std::make_unique<TBlock>();
    b->Nr = nr;
    b->Lange = tenths(4, L);
    b->Breite = tenths(5, L);
    b->Stuck = intField(6, L);
    const int bits = intField(7, L);
    b->Kante1 = (bits & 1) != 0;
    b->Kante2 = (bits & 2) != 0;
    b->Kante3 = (bits & 4) != 0;
    b->Kante4 = (bits & 8) != 0;
    b->Material = material_;
    // The members counted for the block, at once: one block may hold every
    // member of the file, and growing it step by step would need up to
    // twice their memory while it moves.
    if (blocksRead_ < blockSizes_.size())
        b->Teile.reserve(blockSizes_[blocksRead_++]);
    openBlock_ = b.get();
    if (ReadBeyond* r = noteBeyond('B', L, At))
        r->block = openBlock_;
    ord_.Blocke.push_back(std::move(b));
}

// After the last line: the file's per-material record, the message about
// numbers beyond 32 bits, unique row ids in list order, and the values read
// otherwise than the file held them.
bool TFileReading::finish()
{
    if (ncOverride_)
        ncName_ = *ncOverride_;
    TMOrd* known = anyRow_ ? reading_.FindMaterial(material_) : nullptr;
    std::unique_ptr<TMOrd> created;
    if (anyRow_ && !known) {
        created = std::make_unique<TMOrd>();
        InitNewMOrd(*created, material_, ncName_, thickness_);
        // The header's thickness is taken by a new record only.
        if (hasHeader_) {
            std::string header;
            TTextLines(bytes_, headerAt_).Next(header);
            if (ReadBeyond* b = noteBeyond('H', header, headerAt_))
                b->material = created.get();
        }
    }
    const ReadLineText text = [this](const ReadBeyond& b, std::string& File, std::string& Line) {
        const std::string& bytes = b.companion == 'N' ? nBytes_
            : b.companion == 'F'                      ? fBytes_
            : b.companion == 'Z'                      ? zBytes_
                                                      : bytes_;
        File = b.companion ? fileNamePart(CompanionFileName(file_, b.companion)) : shownName_;
        TTextLines(bytes, b.at).Next(Line);
    };
    // Counted before the file's rows join the others, so that a refusal
    // leaves the order as it was.
    if (doc_.UnreadLines.size() + countUnreadLines(ord_, beyondLines_, text) > MaxUnreadLines)
        return refuse(shownName_ + " " + textWithNumbers("ZuVieleZahlZeilen", MaxUnreadLines));
    if (known)
        known->NCName = ncName_;
    if (created)
        ord_.Materialien.push_back(std::move(created));
    if (!beyond_.empty()) {
        if (doc_.NumberBeyondRange.empty())
            doc_.NumberBeyondRange = beyond_;
        ShowMessage(ui_, numbersBeyondMessage(file_, beyond_), MsgBoxCaption, MbIconInformation);
    }
    if (!nulLine_.empty())
        ShowMessage(ui_, nulInTextsMessage(nulFile_, nulLine_), MsgBoxCaption, MbIconInformation);
    // The rows are sorted by their positions once the last file is read
    // (TOrderReading::SortRows).
    reading_.MakeAddedRowIdsUnique();
    // The settings line reads a series factor of 0 as 1; an order without
    // that line (or read into a document with no settings yet, as a
    // collective order is) holds the same, so that what is cut and what is
    // read back after a save agree.
    if (ord_.Param.Serienfaktor == 0)
        ord_.Param.Serienfaktor = 1;
    noteUnreadLines(doc_, beyondLines_, text);
    return true;
}

// Reads under the lock of the order of FileName (any file of it), and shows
// the reading's messages once the lock is given up. False, said through
// Ui, when the order may not be read now (LockOrderForReading).
template <class Fn>
bool readUnderLock(TOrderDoc& Doc, const std::string& FileName, TOrderUi* Ui, Fn&& Read)
{
    TMessagesAfterLock messages(Ui);
    bool read = false;
    {
        FileGroupLock reading;
        if (const std::string refused = LockOrderForReading(reading, FileName); !refused.empty()) {
            ShowMessage(Ui, refused, MsgBoxCaption, MbIconError);
            makeUntitled(Doc);
            return false;
        }
        read = Read(&messages);
    }
    messages.Show();
    return read;
}

} // namespace

bool OpenOrderFiles(TOrderDoc& Doc, const std::string& AnyOrderFile, TOrderUi* Ui)
{
    const std::string base = baseNamePart(AnyOrderFile);
    if (!IsValidOrderName(base)) {
        ShowMessage(Ui, NoZugriff, MsgBoxCaption, MbIconError);
        makeUntitled(Doc);
        return false;
    }
    const std::string folder = folderPart(AnyOrderFile);
    Doc.OrderFileName = joinPath(folder, base + ".S01");
    Doc.Ord.Name = base;
    Doc.Ord.AuftrDatei = Doc.OrderFileName;
    Doc.CollectiveOrders.clear();
    // All files of the order are of one save: another instance's save of it
    // is waited for, and none begins until every file is read.
    return readUnderLock(Doc, AnyOrderFile, Ui, [&](TOrderUi* Later) {
        const std::string dir = folder.empty() ? "./" : folder;
        bool oneSave = true;
        const std::vector<std::string> files = FindOrderFiles(dir, base, &oneSave);
        if (!oneSave) {
            ShowMessage(Later, OrderSaveInterruptedMessage(dir, base), MsgBoxCaption, MbIconError);
            makeUntitled(Doc);
            return false;
        }
        TOrderReading reading(Doc.Ord);
        bool read = true;
        for (const std::string& f : files)
            if (!(read = TFileReading(Doc, f, false, nullptr, Later, reading).Run(true)))
                break;
        reading.SortRows();
        return read;
    });
}

bool LoadOrderFile(TOrderDoc& Doc, const std::string& FileName, bool Collective, TOrderUi* Ui)
{
    Doc.CollectiveOrders.clear();
    if (Collective)
        return LoadCollectiveOrder(Doc, FileName, Ui);
    return readUnderLock(Doc, FileName, Ui, [&](TOrderUi* Later) {
        TOrderReading reading(Doc.Ord);
        const bool read = TFileReading(Doc, FileName, false, nullptr, Later, reading).Run();
        reading.SortRows();
        return read;
    });
}

bool LoadOrderFileOfCollective(TOrderDoc& Doc, FolderListing& Listing, const std::string& Name,
                               const std::string& NCName, TOrderUi* Ui, TOrderReading& Reading, bool& Missing)
{
    Missing = false;
    // The file as the folder spells it where it stands: the order's lock,
    // its journal and the rows' order name go by that spelling.
    std::string path = Listing.findFileNoCase(Name);
    const std::string file = path.empty() ? joinPath(Listing.folder(), Name) : path;
    return readUnderLock(Doc, file, Ui, [&](TOrderUi* Later) {
        // As the order's own opening does, the killed save is finished
        // before the file is looked for: on a folder without second names
        // a save killed between setting the old file aside and renaming
        // the new one in leaves no file at the order's name until then.
        if (!takeBackInterruptedSave(Listing, baseNamePart(file))) {
            ShowMessage(Later, OrderSaveInterruptedInCollectiveMessage(Listing.folder(), baseNamePart(file)),
                        MsgBoxCaption, MbIconError);
            makeUntitled(Doc);
            return false;
        }
        // A file given back is not in the listing yet where its spelling is
        // not the listed one.
        if (path.empty())
            path = Listing.findFileNoCase(Name);
        if (path.empty()) {
            Listing.read();
            path = Listing.findFileNoCase(Name);
        }
        if (path.empty()) {
            Missing = true;
            return false;
        }
        return TFileReading(Doc, path, true, &NCName, Later, Reading).Run(true);
    });
}

} // namespace velto
