#include "app/MatDatImport.h"

#include "materials/MaterialFile.h"
#include "common/Defaults.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/Units.h"
#include "controls/ZEQBox.h"
#include "platform/CaseFold.h"
#include "platform/CodePage.h"
#include "platform/FileRegistry.h"
#include "platform/IniStore.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <optional>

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

// The section a line starts, recognised trimmed and without regard to case.
Section startOf(const std::string& Line)
{
    const std::string t = upperAscii(TrimText(Line));
    const std::string d = MatDatDelimiter;
    if (t == d + "HEAD")
        return Section::Head;
    if (t == d + "MAT")
        return Section::Mat;
    if (t == d + "KANT")
        return Section::Kant;
    if (t == d + "KONFIG")
        return Section::Konfig;
    return Section::None;
}

// Ends a section: the first 12 characters are exactly the delimiter.
bool isDelimiter(const std::string& Line)
{
    return Line.compare(0, 12, MatDatDelimiter) == 0;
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
void matLine(const std::string& Line, TMats& Mat)
{
    if (Line.empty())
        return;
    const std::string rest = Line.substr(1);
    switch (Line[0]) {
    case 'N':
        Mat.Name = TrimText(rest);
        break;
    case 'S':
        Mat.Materialstarke = Currency::divInt(TextToCurr(TrimText(rest)), 10);
        break;
    case 'M': {
        TFormats f;
        f.Zeile = Line;
        Mat.Formate.push_back(std::move(f));
        break;
    }
    default:
        break;
    }
}

std::string joinLines(const std::vector<std::string>& Lines)
{
    std::string out;
    for (const std::string& l : Lines)
        out += encodeCodePage(l, systemCodePage()) + "\r\n";
    return out;
}

// Konfig.txt as the master gives it, with the machine's own folders, unit,
// mode (office or machine), on-screen keyboard and removable medium: a
// master made for the whole workshop must not turn a machine workstation
// into an office one. A key the machine leaves unset stays unset (empty
// reads as the program's default), whatever the master says.
std::string konfigBytes(const std::vector<std::string>& Lines)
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

void ReadMatDatLines(const std::vector<std::string>& Lines, TMatDatMaster& Master)
{
    Section last = Section::None;
    std::size_t i = 0;
    const std::size_t n = Lines.size();
    while (i < n && last != Section::Konfig) {
        const Section s = startOf(Lines[i]);
        ++i;
        if (!mayStart(s, last))
            continue; // outside a section, or a section out of order
        last = s;
        TMats mat;
        // The section's lines up to the next delimiter line, which the loop
        // examines again as a possible start.
        for (; i < n && !isDelimiter(Lines[i]); ++i) {
            const std::string& line = Lines[i];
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

void ReadMatDat(int Handle, TMatDatMaster& Master)
{
    std::vector<std::string> lines;
    std::string line;
    for (TFileLines file(Handle); file.Next(line);)
        lines.push_back(line);
    ReadMatDatLines(lines, Master);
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

    // Each valid name once; a later material of the same name (in any letter
    // case) replaces an earlier one's content, as a second write of the file
    // would, and the file keeps the first spelling.
    std::vector<std::pair<std::string, const TMats*>> mats;
    std::map<std::string, std::size_t> byName;
    for (const TMats& m : r.Master.Mats) {
        if (!IsValidMaterialName(m.Name))
            continue; // no file can be made of that name
        const std::string key = foldCase(TrimText(m.Name));
        auto it = byName.find(key);
        if (it != byName.end())
            mats[it->second].second = &m;
        else {
            byName.emplace(key, mats.size());
            mats.emplace_back(m.Name, &m);
        }
    }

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

    // Kanten.txt and Konfig.txt are replaced, never deleted first: a failed
    // write keeps the old file.
    writeFileAtomic(KantenDatei, joinLines(r.Master.Kant));
    writeFileAtomic(KonfigDatei, konfigBytes(r.Master.Konfig));

    // The material files, then the old ones that the master does not hold.
    std::vector<std::string> written;
    for (const auto& [name, m] : mats) {
        const std::string file = MaterialFileName(name);
        const std::string path = folder + file;
        // A write-protected old file of the name is replaced as well; one of
        // another spelling of the name is removed below.
        if (writeFileAtomic(path, materialBytes(*m))) {
            written.push_back(file);
            r.Written.push_back(file);
        }
    }
    for (const std::string& name : old) {
        bool keep = false;
        for (const std::string& w : written)
            keep = keep || w == name;
        if (keep)
            continue;
        const std::string path = folder + name;
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0)
            ::chmod(path.c_str(), st.st_mode | S_IWUSR);
        ::unlink(path.c_str());
    }

    r.Status = TMatDatStatus::Imported;
    r.Message = "Der Materialstamm:\r\r";
    for (const std::string& h : r.Master.Head)
        r.Message += h + "\r";
    r.Message += "\rwurde erfolgreich importiert!!!";
    return r;
}

void MatDatImportCommand(const TMatDatUi& Ui)
{
    std::string file;
    if (Ui.ChooseFile && Ui.ChooseFile(file)) {
        const TMatDatResult r = ImportMatDat(file);
        if (Ui.Message && !r.Message.empty())
            Ui.Message(r.Message, r.Status == TMatDatStatus::Imported ? MB_ICONINFORMATION : MB_ICONWARNING);
    }
    // Also after a cancelled dialog.
    LoadKonfigDefaults(KonfigDatei);
}

} // namespace velto
