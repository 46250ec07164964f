#include "exchange/MatDatImport.h"

#include "materials/MaterialFile.h"
#include "common/Defaults.h"
#include "common/FileMessages.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/ShortString.h"
#include "common/Units.h"
#include "controls/ZEQBox.h"
#include "platform/CaseFold.h"
#include "platform/CodePage.h"
#include "platform/FileGroup.h"
#include "platform/FileRegistry.h"
#include "platform/FileTidy.h"
#include "platform/IniStore.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>
#include <string_view>

namespace velto {

namespace {

enum class Section { None = 0, Head = 1, Mat = 2, Kant = 3, Konfig = 4 };

std::string upperAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

bool isTrimmed(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

// The section a line starts, recognised trimmed and without regard to case.
Section startOf(std::string_view Line)
{
    while (!Line.empty() && isTrimmed(Line.front()))
        Line.remove_prefix(1);
    while (!Line.empty() && isTrimmed(Line.back()))
        Line.remove_suffix(1);
    const std::string_view d = MatDatDelimiter;
    if (!Line.starts_with(d))
        return Section::None;
    const std::string name = upperAscii(std::string(Line.substr(d.size())));
    if (name == "HEAD")
        return Section::Head;
    if (name == "MAT")
        return Section::Mat;
    if (name == "KANT")
        return Section::Kant;
    if (name == "KONFIG")
        return Section::Konfig;
    return Section::None;
}

// Ends a section: the first 12 characters are exactly the delimiter.
bool isDelimiter(std::string_view Line)
{
    return Line.starts_with(MatDatDelimiter);
}

// Which section may start after the last one read (None: nothing read yet).
// The order is fixed: Head, any number of Mat, Kant, Konfig; after Konfig
// nothing more is read.
bool mayStart(Section s, Section last)
{
    switch (s) {
    case Section::Head:
        return last == Section::None;
    case Section::Mat:
    case Section::Kant:
        return last <= Section::Mat;
    case Section::Konfig:
        return last <= Section::Kant;
    default:
        return false;
    }
}

// A Mat section's line into the material: N the name, S the thickness in
// tenths of a millimetre, M a standard board kept as its whole line.
void matLine(std::string_view Line, TMats& Mat)
{
    if (Line.empty())
        return;
    switch (Line[0]) {
    case 'N':
        Mat.Name = TrimText(std::string(Line.substr(1)));
        break;
    case 'S':
        Mat.Materialstarke = Currency::divInt(TextToCurr(TrimText(std::string(Line.substr(1)))), 10);
        break;
    case 'M': {
        TFormats f;
        f.Zeile = std::string(Line);
        Mat.Formate.push_back(std::move(f));
        break;
    }
    default:
        break;
    }
}

// The sections of a master from its lines, which Next gives one at a time
// (false at the end; the line it fills stays valid until the next call).
// Which line is examined again as a possible start depends on the section
// it ends; lines outside sections are passed over.
template <class NextLine>
void readSections(NextLine&& Next, TMatDatMaster& Master)
{
    Section last = Section::None;
    std::string_view line;
    bool have = Next(line);
    while (have && last != Section::Konfig) {
        const Section s = startOf(line);
        have = Next(line);
        if (!mayStart(s, last))
            continue; // outside a section, or a section out of order
        last = s;
        TMats mat;
        // The section's lines up to the next delimiter line, which the loop
        // examines again as a possible start.
        for (; have && !isDelimiter(line); have = Next(line)) {
            switch (s) {
            case Section::Head:
                Master.Head.push_back(line);
                break;
            case Section::Mat:
                matLine(line, mat);
                break;
            case Section::Kant:
                Master.Kant.push_back(line);
                break;
            case Section::Konfig:
                Master.Konfig.push_back(line);
                break;
            default:
                break;
            }
        }
        switch (s) {
        case Section::Head:
            Master.HasHead = true;
            break;
        case Section::Mat:
            Master.Mats.push_back(std::move(mat));
            break;
        case Section::Kant:
            Master.HasKant = true;
            break;
        case Section::Konfig:
            Master.HasKonfig = true;
            break;
        default:
            break;
        }
    }
}

std::string joinLines(const TMatDatLines& Lines)
{
    std::string out;
    for (const std::string_view l : Lines) {
        out += encodeCodePage(l, systemCodePage());
        out += "\r\n";
    }
    return out;
}

// Writes the lines, each followed by CR LF, in the code page, a piece at a
// time: an edge list of many megabytes is never held a second time in
// memory.
bool writeLines(SafeFileWriter& w, const TMatDatLines& Lines)
{
    std::string piece;
    for (const std::string_view l : Lines) {
        piece += encodeCodePage(l, systemCodePage());
        piece += "\r\n";
        if (piece.size() >= (1 << 16)) {
            if (!w.write(piece))
                return false;
            piece.clear();
        }
    }
    return w.write(piece);
}

// Konfig.txt as the master gives it, with the machine's own folders, unit,
// mode (office or machine), on-screen keyboard and removable medium: a
// master made for the whole workshop must not turn a machine workstation
// into an office one. A key the machine leaves unset stays unset (empty
// reads as the program's default), whatever the master says.
std::string konfigBytes(const TMatDatLines& Lines)
{
    IniStore ini = IniStore::fromBytes(joinLines(Lines), KonfigDatei, systemCodePage());
    const IniStore machine = IniStore::load(KonfigDatei, systemCodePage());
    for (const char* key : {"OfficeMode", "Touchkeyboard", "Diskdrive"}) {
        const std::optional<std::string> own = machine.value("System", key);
        if (own || ini.value("System", key))
            ini.setValue("System", key, own.value_or(std::string()));
    }
    ini.setValue("System", "Stucklistenpfad", Stucklistenpfad);
    ini.setValue("System", "Materiallistenpfad", Materiallistenpfad);
    ini.setValue("System", "ImportPfad", ImportPfad);
    ini.setValue("System", "Datenexportpfad", Datenexportpfad);
    ini.setValue("System", "Masseinheit", upperAscii(TrimText(MassText)) == "MM" ? "0" : "1");
    ini.setValue("System", "NCDateienpfad", NCDatenPfad);
    return ini.bytes();
}

std::string materialBytes(const TMats& Mat)
{
    std::string out = encodeCodePage(MatDatOLine(Mat.Materialstarke), systemCodePage()) + "\r\n";
    for (const TFormats& f : Mat.Formate)
        out += encodeCodePage(f.Zeile, systemCodePage()) + "\r\n";
    return out;
}

std::string folderOf(const std::string& Folder)
{
    if (Folder.empty() || Folder.back() == '/')
        return Folder;
    return Folder + "/";
}

} // namespace

std::string_view TMatDatLines::const_iterator::operator*() const
{
    const std::string& piece = (*pieces_)[piece_];
    return std::string_view(piece).substr(at_, piece.find('\n', at_) - at_);
}

TMatDatLines::const_iterator& TMatDatLines::const_iterator::operator++()
{
    const std::string& piece = (*pieces_)[piece_];
    at_ = piece.find('\n', at_) + 1;
    if (at_ >= piece.size()) {
        ++piece_;
        at_ = 0;
    }
    return *this;
}

TMatDatLines::const_iterator TMatDatLines::const_iterator::operator++(int)
{
    const const_iterator before = *this;
    ++*this;
    return before;
}

void TMatDatLines::push_back(std::string_view Line)
{
    // A new piece when the line does not fit into the last one: the pieces
    // are never moved in memory as one string growing would be.
    constexpr std::size_t PieceBytes = 1 << 20;
    if (pieces_.empty() || pieces_.back().size() + Line.size() + 1 > pieces_.back().capacity()) {
        pieces_.emplace_back();
        pieces_.back().reserve(std::max(PieceBytes, Line.size() + 1));
    }
    pieces_.back() += Line;
    pieces_.back() += '\n';
    ++count_;
}

void ReadMatDatLines(const std::vector<std::string>& Lines, TMatDatMaster& Master)
{
    std::size_t i = 0;
    readSections(
        [&](std::string_view& Line) {
            if (i >= Lines.size())
                return false;
            Line = Lines[i++];
            return true;
        },
        Master);
}

void ReadMatDat(int Handle, TMatDatMaster& Master)
{
    TFileLines file(Handle);
    readSections([&](std::string_view& Line) { return file.Next(Line); }, Master);
}

bool IsMatDatFileName(const std::string& FileName)
{
    const std::string name = upperAscii(TrimText(FileName));
    const std::string ext = ".MATDAT";
    return name.size() >= ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0;
}

std::string MatDatOLine(Currency Materialstarke)
{
    const std::string v = CurrToStr(Currency::mulInt(Materialstarke, 10));
    return "O9999 " + v;
}

namespace {

// A material of the master to write: the name as the master first spells
// it, the content of its last section of that name.
using TMatToWrite = std::pair<std::string, const TMats*>;

// The materials to write, each valid name once; a later material of the
// same name (in any letter case) replaces an earlier one's content, as a
// second write of the file would, and the file keeps the first spelling.
// A name that can be no file name is skipped.
std::vector<TMatToWrite> materialsToWrite(const TMMat& Mats, std::vector<TMatDatSkipped>& Skipped)
{
    std::vector<TMatToWrite> mats;
    std::map<std::string, std::size_t> byName;
    for (const TMats& m : Mats) {
        if (!IsValidMaterialName(m.Name)) {
            Skipped.push_back({m.Name, LangText("MatDat", "KeinDateiname")});
            continue;
        }
        const std::string key = foldCase(TrimText(m.Name));
        auto it = byName.find(key);
        if (it != byName.end())
            mats[it->second].second = &m;
        else {
            byName.emplace(key, mats.size());
            mats.emplace_back(m.Name, &m);
        }
    }
    return mats;
}

// Whether the file of a material can be made: the writer is asked to make
// it (and the file it began is removed again). A name too long for the
// folder, one the file system takes no file of, or a folder, pipe or device
// standing at the name concern this material alone: it is skipped, with
// the reason. Any other failure (a full disk, a folder that may not be
// written) concerns every file and is left to the writing, which refuses
// the whole master then.
bool materialFileCanBeMade(const std::string& Path, std::string& Reason)
{
    SafeFileWriter probe(Path);
    if (probe.open())
        return true;
    const int err = probe.error();
    struct stat st;
    if (isNotAPlainFileError(err) && ::stat(Path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        Reason = LangText("MatDat", "KeineDatei");
        return false;
    }
    if (isNotAPlainFileError(err) || err == ENAMETOOLONG || err == EILSEQ) {
        Reason = SystemErrorText(err);
        return false;
    }
    return true;
}

// The materials left out, a line each, each line after a CR: the first
// three, and how many more there are. The message box has room for eight
// lines of some 50 characters: a long name is shown cut, so that its line
// does not wrap.
std::string skippedLines(const std::vector<TMatDatSkipped>& Skipped)
{
    constexpr std::size_t Named = 3;
    constexpr std::size_t ShownCharacters = 24;
    std::string lines;
    for (std::size_t i = 0; i < std::min(Named, Skipped.size()); ++i) {
        const std::string& name = Skipped[i].Name;
        const std::string cut = cutToChars(name, ShownCharacters);
        const std::string shown = cut.size() < name.size() ? cut + "\u2026" : name;
        lines += "\r\"" + shown + "\": " + Skipped[i].Reason;
    }
    if (Skipped.size() > Named)
        lines += "\r(+" + std::to_string(Skipped.size() - Named) + " " + LangText("MatDat", "WeitereMaterialien") + ")";
    return lines;
}

// "Der Materialstamm:", the head lines and the success; or, when materials
// were left out, the same head in the active language, the first of them
// with the reason and a count of the others, without the empty lines, so
// that a head of two lines leaves them in sight.
std::string importedMessage(const TMatDatLines& Head, const std::vector<TMatDatSkipped>& Skipped)
{
    std::string m = Skipped.empty() ? std::string("Der Materialstamm:\r\r") : LangText("MatDat", "Materialstamm") + "\r";
    for (const std::string_view h : Head) {
        m += h;
        m += "\r";
    }
    if (Skipped.empty())
        return m + "\rwurde erfolgreich importiert!!!";
    return m + LangText("MatDat", "ImportiertOhne") + skippedLines(Skipped);
}

} // namespace

TMatDatResult ImportMatDat(const std::string& FileName)
{
    TMatDatResult r;
    if (!IsMatDatFileName(FileName)) {
        r.Status = TMatDatStatus::WrongExtension;
        return r;
    }
    const int fd = openFileForReading(TrimText(FileName));
    if (fd < 0) {
        r.Status = TMatDatStatus::Unreadable;
        return r;
    }
    // The whole file is read before anything is changed.
    ReadMatDat(fd, r.Master);
    ::close(fd);

    const std::string folder = folderOf(Materiallistenpfad);
    std::vector<TMatToWrite> mats = materialsToWrite(r.Master.Mats, r.Skipped);

    // A master without a head or without a single material would only wipe
    // the material folder: refuse it and keep everything.
    if (!r.Master.HasHead || mats.empty()) {
        r.Status = TMatDatStatus::Malformed;
        r.Message = TrimText(FileName) + "\r" + LangText("MatDat", "KeinMaterialstamm");
        return r;
    }

    const std::vector<std::string> old = listFilesNoCase(folder, "*.vmf");
    for (const std::string& name : old)
        if (FileRegistry::instance().isOpen(folder + name)) {
            r.Status = TMatDatStatus::MaterialHeld;
            r.Message = name + "\r" + LangText("MatDat", "MaterialOffen");
            return r;
        }

    // Temporary files of an import that was killed are removed first: a
    // full-size edge list would otherwise stay in the folder for good.
    for (const std::string& f : {folder, folderPart(KonfigDatei), folderPart(KantenDatei)})
        tidyFolder(f);
    // A material whose file cannot be made is left out; the rest goes in.
    std::erase_if(mats, [&](const TMatToWrite& m) {
        std::string why;
        if (materialFileCanBeMade(folder + MaterialFileName(m.first), why))
            return false;
        r.Skipped.push_back({m.first, why});
        return true;
    });
    if (mats.empty()) {
        r.Status = TMatDatStatus::NotWritten;
        r.Message = skippedLines(r.Skipped).substr(1) + "\r" + LangText("MatDat", "NichtImportiert");
        return r;
    }

    // The new master goes in whole or not at all: Konfig.txt (composed in
    // full, the machine's own keys set), Kanten.txt and every material file
    // are written beside the old ones first; only when all of them are on
    // disk are they put in place, and only then are the old material files
    // that the master does not replace removed. A write that fails leaves
    // the old master as it was, and says which file and why.
    SafeFileGroup files;
    bool staged = files.add(KonfigDatei, konfigBytes(r.Master.Konfig))
        && files.add(KantenDatei, [&](SafeFileWriter& w) { return writeLines(w, r.Master.Kant); });
    std::vector<std::string> written;
    for (const auto& [name, m] : mats) {
        if (!staged)
            break;
        // An old file of the name is replaced, also a write-protected one;
        // one of another spelling of the name is removed below.
        const std::string file = MaterialFileName(name);
        staged = files.add(folder + file, materialBytes(*m));
        written.push_back(file);
    }
    if (staged)
        for (const std::string& name : old)
            if (std::find(written.begin(), written.end(), name) == written.end())
                files.remove(folder + name);
    if (!staged || !files.commit()) {
        const std::string name = fileNamePart(files.failedFile());
        r.Status = TMatDatStatus::NotWritten;
        r.Message = GroupFailureMessage(files, NoCreat1 + " " + name + " " + NoCreat2) + "\r"
            + LangText("MatDat", "NichtImportiert");
        return r;
    }
    r.Written = std::move(written);
    r.Status = TMatDatStatus::Imported;
    r.Message = importedMessage(r.Master.Head, r.Skipped);
    return r;
}

void MatDatImportCommand(const TMatDatUi& Ui)
{
    std::string file;
    if (Ui.ChooseFile && Ui.ChooseFile(file)) {
        const TMatDatResult r = ImportMatDat(file);
        const int icon = r.Status == TMatDatStatus::Imported ? MB_ICONINFORMATION
            : r.Status == TMatDatStatus::NotWritten        ? MB_ICONERROR
                                                           : MB_ICONWARNING;
        if (Ui.Message && !r.Message.empty())
            Ui.Message(r.Message, icon);
    }
    // Also after a cancelled dialog.
    LoadKonfigDefaults(KonfigDatei);
}

} // namespace velto
