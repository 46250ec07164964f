#include "order/files/CollectiveOrder.h"

#include "common/FieldText.h"
#include "common/FileMessages.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "platform/CodePage.h"
#include "platform/FileRegistry.h"
#include "platform/FolderListing.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>

#include <fcntl.h>
#include <unistd.h>

namespace velto {

namespace {

const char* const CollectiveHeader = "\"Zuta2000\" 1 \"---\" 0 \"\" 100 e\r\nA 1 e\r\n";

std::string quoted(const std::string& Text)
{
    std::string out = "\"";
    for (char c : Text)
        out += c == '"' ? '\'' : (c == '\r' || c == '\n') ? ' ' : c;
    return out + "\"";
}

std::string laLine(const std::string& File, const std::string& Material, const std::string& NCName)
{
    return "LA " + quoted(File) + " M" + quoted(Material) + " N" + quoted(NCName) + " e\r\n";
}

// The file's bytes in the code page; false (errorNumber EILSEQ) when the
// page cannot hold a character of Text: written with a "?" instead, a
// listed name would no longer find its file.
bool encodeCollective(const std::string& Text, std::string& Bytes, std::string& Unwritable, int* errorNumber)
{
    if (encodeCodePageChecked(Text, systemCodePage(), Bytes, Unwritable))
        return true;
    if (errorNumber)
        *errorNumber = EILSEQ;
    return false;
}

bool isCollectiveCandidate(const std::string& Name)
{
    const std::size_t dot = Name.rfind('.');
    if (dot == std::string::npos || dot + 2 >= Name.size() || (Name[dot + 1] != 'S' && Name[dot + 1] != 's'))
        return false;
    const std::string digits = Name.substr(dot + 2);
    if (digits.empty())
        return false;
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return digits != "00" && Name.find('"') == std::string::npos;
}

// The series factor of a member order goes into the counts of the rows and
// blocks its file added (from FirstRow and FirstBlock on; the collective's
// own factor is 1): each order's rows are cut as often as that order asks.
// A count beyond what the number holds stays at the largest one.
void takeFactorIntoCounts(TOrdDat& Ord, std::size_t FirstRow, std::size_t FirstBlock, int32_t Factor)
{
    if (Factor == 1)
        return;
    auto times = [Factor](int32_t Count) {
        const std::int64_t v = static_cast<std::int64_t>(Count) * Factor;
        return static_cast<int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    for (std::size_t i = FirstRow; i < Ord.Elemente.size(); ++i)
        Ord.Elemente[i]->stuck = times(Ord.Elemente[i]->stuck);
    for (std::size_t i = FirstBlock; i < Ord.Blocke.size(); ++i)
        Ord.Blocke[i]->Stuck = times(Ord.Blocke[i]->Stuck);
}

} // namespace

bool ReadOrderFileHeader(const std::string& Path, std::string& Material, std::string& NCName)
{
    Material.clear();
    NCName.clear();
    const int fd = openFileForReading(Path);
    if (fd < 0)
        return false;
    std::string line;
    for (TFileLines lines(fd); lines.Next(line);) {
        if (!line.empty() && line[0] == '"') {
            bool nul = false;
            int f = 3;
            Material = WithoutNul(GetFieldStr(f, line), nul);
            f = 5;
            NCName = WithoutNul(GetFieldStr(f, line), nul);
            break;
        }
    }
    ::close(fd);
    return true;
}

std::vector<TSammelPos> ListCollectiveCandidates(const std::string& Folder)
{
    std::vector<TSammelPos> out;
    for (const std::string& name : listFilesNoCase(Folder, "*.S*")) {
        if (!isCollectiveCandidate(name))
            continue;
        TSammelPos e;
        e.AuftrDatei = name;
        std::string material, nc;
        ReadOrderFileHeader(joinPath(Folder, name), material, nc);
        e.Material = TrimText(material);
        out.push_back(e);
    }
    return out;
}

std::string CollectiveItemText(const TSammelPos& Entry)
{
    return Entry.AuftrDatei.str() + "   (" + Entry.Material.str() + ")";
}

bool WriteCollectiveOrderFile(const std::string& Path, const std::vector<std::string>& OrderFiles,
                              const std::string& Folder, int* errorNumber, std::string* unwritable)
{
    std::string text = CollectiveHeader;
    for (const std::string& listed : OrderFiles) {
        const std::string name = fileNamePart(toSlashes(listed));
        std::string material, nc;
        if (!isPlainFileName(name) || !ReadOrderFileHeader(joinPath(Folder, name), material, nc))
            continue;
        text += laLine(name, material, nc);
    }
    std::string bytes, lacks;
    const bool encoded = encodeCollective(text, bytes, lacks, errorNumber);
    if (unwritable)
        *unwritable = lacks;
    return encoded && writeFileAtomic(Path, bytes, errorNumber);
}

bool ReadCollectiveOrderFile(const std::string& Path, std::vector<TSammelPos>& Entries, bool* TooMany,
                             bool* NotText)
{
    if (TooMany)
        *TooMany = false;
    if (NotText)
        *NotText = false;
    const int fd = openFileForReading(Path);
    if (fd < 0)
        return false;
    // The header line is short: its first bytes tell a file of another
    // encoding.
    char head[4096];
    const ssize_t got = ::pread(fd, head, sizeof head, 0);
    if (got > 0 && !OrderFileIsText(std::string_view(head, static_cast<std::size_t>(got)))) {
        if (NotText)
            *NotText = true;
        ::close(fd);
        return false;
    }
    std::string line;
    for (TFileLines lines(fd); lines.Next(line);) {
        if (line.empty() || line[0] != 'L')
            continue;
        if (Entries.size() == MaxCollectiveEntries) {
            Entries.clear();
            if (TooMany)
                *TooMany = true;
            ::close(fd);
            return false;
        }
        TSammelPos e;
        int f = 2;
        e.AuftrDatei = GetFieldStr(f, line);
        e.Material = GetFieldStr(f, line);
        e.NCName = GetFieldStr(f, line);
        Entries.push_back(e);
    }
    ::close(fd);
    return true;
}

std::string TooManyCollectiveEntriesMessage(const std::string& Path)
{
    std::string text = LangText("Auftr", "ZuVieleSammel");
    if (const std::size_t at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, std::to_string(MaxCollectiveEntries));
    return fileNamePart(Path) + " " + text;
}

namespace {

// An entry of the collective order Path, the Number-th, that names no file.
std::string emptyEntryMessage(const std::string& Path, std::size_t Number)
{
    std::string text = TextWithName("Auftr", "SammelOhneName", fileNamePart(Path));
    if (const std::size_t at = text.find("%2"); at != std::string::npos)
        text.replace(at, 2, std::to_string(Number));
    return text;
}

} // namespace

bool LoadCollectiveOrder(TOrderDoc& Doc, const std::string& FileName, TOrderUi* Ui)
{
    Doc.CollectiveShown = true;
    Doc.Ord.SammelDatei = FileName;
    Doc.OrderFileName = fileNamePart(FileName);
    Doc.CollectiveOrders.clear();
    if (!fileExists(FileName))
        return true;
    Doc.ReleaseFile();
    if (FileRegistry::instance().acquire(FileName, &Doc, FileShare::ReadOnly))
        Doc.HeldFile = FileName;
    if (bool tooMany = false, notText = false;
        !ReadCollectiveOrderFile(FileName, Doc.CollectiveOrders, &tooMany, &notText)) {
        ShowMessage(Ui,
                    tooMany   ? TooManyCollectiveEntriesMessage(FileName)
                    : notText ? NotOrderTextMessage(FileName)
                              : fileNamePart(FileName) + "\r" + NoZugriff,
                    MsgBoxCaption, MbIconError);
        return false;
    }
    // Each file's ids, material and factor are taken as it is read, on what
    // it added; the rows are sorted once, after the last file read.
    TOrderReading reading(Doc.Ord);
    FolderListing orderFolder(Stucklistenpfad);
    bool read = true;
    for (std::size_t k = 0; k < Doc.CollectiveOrders.size(); ++k) {
        TSammelPos& e = Doc.CollectiveOrders[k];
        // Only the name counts: a listed path cannot lead out of the order folder.
        const std::string name = fileNamePart(toSlashes(e.AuftrDatei.str()));
        bool missing = name.empty() || !isPlainFileName(name);
        const std::size_t rowsBefore = Doc.Ord.Elemente.size(), blocksBefore = Doc.Ord.Blocke.size();
        // A file without a settings line asks for its rows once.
        Doc.Ord.Param.Serienfaktor = 1;
        if (missing || !LoadOrderFileOfCollective(Doc, orderFolder, name, e.NCName.str(), Ui, reading, missing)) {
            if (missing) // the file as the collective order lists it
                ShowMessage(Ui, TrimText(e.AuftrDatei.str()).empty()
                                    ? emptyEntryMessage(FileName, k + 1)
                                    : TrimText(e.AuftrDatei.str()) + "\r" + NoZugriff,
                            MsgBoxCaption, MbIconError);
            read = false;
            break;
        }
        takeFactorIntoCounts(Doc.Ord, rowsBefore, blocksBefore, Doc.Ord.Param.Serienfaktor);
        // The entry names the material its file's rows are of. One listed
        // under another (its material renamed since the listing was made)
        // would find no record at the save: it would be written without
        // the NC base name it gave the record, and the next opening would
        // lose the record's name and with it the plans of the last run.
        if (Doc.Ord.Elemente.size() > rowsBefore)
            if (const std::string& own = Doc.Ord.Elemente[rowsBefore]->Plakb.str(); !SameTextTrim(own, e.Material.str()))
                e.Material = own;
    }
    reading.SortRows();
    // Every row already counts what its own order asks for.
    Doc.Ord.Param.Serienfaktor = 1;
    return read;
}

bool SaveCollectiveOrderFile(TOrderDoc& Doc, TOrderUi* Ui)
{
    const std::string path = !Doc.Ord.SammelDatei.empty() ? Doc.Ord.SammelDatei.str()
                                                          : joinPath(Stucklistenpfad, Doc.OrderFileName);
    if (!fileExists(path))
        return false;
    std::string text = CollectiveHeader;
    for (const TSammelPos& e : Doc.CollectiveOrders) {
        std::string nc;
        for (const auto& m : Doc.Ord.Materialien)
            if (SameTextTrim(m->Material.str(), e.Material.str())) {
                nc = m->NCName.str();
                break;
            }
        text += laLine(fileNamePart(toSlashes(e.AuftrDatei.str())), e.Material.str(), nc);
    }
    std::string bytes, unwritable;
    if (!encodeCollective(text, bytes, unwritable, nullptr)) {
        ShowMessage(Ui, UnwritableCharactersMessage(fileNamePart(path), unwritable), MsgBoxCaption, MbIconError);
        return false;
    }
    int err = 0;
    if (!writeFileAtomic(path, bytes, &err)) {
        ShowMessage(Ui, NoCreat1 + " " + fileNamePart(path) + " " + NoCreat2, MsgBoxCaption, MbIconError);
        return false;
    }
    // The held file was replaced: hold the new one.
    Doc.ReleaseFile();
    if (FileRegistry::instance().acquire(path, &Doc, FileShare::ReadOnly))
        Doc.HeldFile = path;
    return true;
}

} // namespace velto
