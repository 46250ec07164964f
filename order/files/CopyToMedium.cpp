#include "order/files/CopyToMedium.h"

#include "common/FileMessages.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Units.h"
#include "order/files/CollectiveOrder.h"
#include "order/files/OrderFiles.h"
#include "platform/CaseFold.h"
#include "platform/FileGroup.h"
#include "platform/FileLock.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"

#include <algorithm>

namespace velto {

namespace {

// The files of Folder whose names start with Prefix (ASCII letters without
// regard to case), in name order. Names read from files are not used as
// patterns.
std::vector<std::string> FilesStartingWith(const std::string& Folder, const std::string& Prefix)
{
    std::vector<std::string> out;
    for (const std::string& name : listFilesNoCase(Folder, "*"))
        if (asciiStartsWithNoCase(name, Prefix))
            out.push_back(name);
    return out;
}

// An NC base name read from an order or collective-order file names files
// inside the NC folder only.
bool IsSafeNCName(const std::string& Name)
{
    return !Name.empty() && Name.find("..") == std::string::npos && isPlainFileName(Name);
}

class TMediumCopier {
public:
    TMediumCopier(const std::string& NCFolder, const std::string& Target, TOrderUi* Ui)
        : nc_(NCFolder), target_(Target), ui_(Ui)
    {
    }

    // Copies one chosen file with its programs. False when the copy ends.
    bool CopyOrder(const std::string& Name, const std::string& Title);
    bool CopyCollective(const std::string& Name);

    TMediumCopy Result;

private:
    // A file to go onto the medium: its name there and its contents.
    struct Content {
        std::string name;
        std::string bytes;
    };

    // True, once said, when there is no medium to copy to.
    bool TargetMissing() const;
    // True, once said, when the medium holds Base for another order or
    // collective order.
    bool Refused(const std::string& Name, bool Collective);
    // The files of the order Base in Folder and the programs its headers
    // name, read while no save of the order changes them. False when one
    // could not be read (failed_, error_). OneSave: whether the files are of
    // one save (takeBackInterruptedSave).
    bool ReadOrder(const std::string& Name, const std::string& Folder, const std::string& Base, bool& OneSave);
    // Source read, to be written under its name on the medium (a name read
    // already is not read again). False when it could not be read.
    bool Read(const std::string& Source);
    // The programs that NCName (of a header or a collective order's line)
    // names for Material, added to the list to copy. Owners are the orders
    // whose own programs NCName may be.
    void AddPrograms(const std::string& NCName, const std::vector<std::string>& Owners, const std::string& Material);
    bool ReadPrograms();
    // NCName with any extension taken off. A dot of the name itself (a
    // material "Span.platte 19") stays when the name is an order's own NC
    // base name (Own) or programs of the whole name are in the NC folder.
    std::string NamedNCBase(const std::string& NCName, bool Own) const;
    // Puts every file read onto the medium, over files of their names, all
    // of them or none (a full or removed medium). False, once said, when
    // something could not be written.
    bool WriteToMedium();
    // The same for the order Base, whose chosen file is First: written as a
    // save of the order on the medium is, so that no file of an older copy
    // stays beside the new ones.
    bool WriteOrderToMedium(const std::string& First, const std::string& Base);
    // Says that failed_ could not be copied; false.
    bool NotCopied() const;

    const std::string nc_;
    const std::string target_;
    TOrderUi* ui_;
    std::vector<std::string> programs_; // names in the NC folder
    std::vector<Content> files_;
    std::string failed_; // the file that could not be read or written
    int error_ = 0;      // and why
};

bool TMediumCopier::TargetMissing() const
{
    if (!target_.empty() && folderExists(target_))
        return false;
    // A medium was wanted and none is plugged in: said so. A configured
    // folder that is missing is named with the setting that holds it, so
    // that the operator knows what to plug in or to configure.
    ShowMessage(ui_,
                target_.empty() ? LangText("ERRor", "KeinMedium")
                                : LangText("ERRor", "FileErr5") + "\r" + LangText("Auftr", "Diskdrive") + ": " + target_,
                NoZugriff, MbIconError);
    return true;
}

bool TMediumCopier::Refused(const std::string& Name, bool Collective)
{
    // On the medium, too, an order and a collective order of one name would
    // share their NC programs.
    if (!RefuseTakenBaseName(target_, baseNamePart(Name), Collective, ui_))
        return false;
    Result.Refused.push_back(Name);
    return true;
}

bool TMediumCopier::Read(const std::string& Source)
{
    const std::string name = fileNamePart(Source);
    if (std::any_of(files_.begin(), files_.end(), [&](const Content& c) { return c.name == name; }))
        return true;
    Content c{name, {}};
    if (!readFileBytes(Source, c.bytes, &error_)) {
        failed_ = Source;
        return false;
    }
    files_.push_back(std::move(c));
    return true;
}

bool TMediumCopier::NotCopied() const
{
    const std::string name = fileNamePart(failed_);
    ShowMessage(ui_, NotReadMessage(name, error_, NotWrittenMessage(name, error_, NoCreat1 + " " + name + " " + NoCreat2)),
                MsgBoxCaption, MbIconError);
    return false;
}

std::string TMediumCopier::NamedNCBase(const std::string& NCName, bool Own) const
{
    if (Own || !FilesStartingWith(nc_, NCName + ".nc").empty())
        return NCName;
    std::string bare = NCName;
    if (const auto dot = bare.rfind('.'); dot != std::string::npos)
        bare.erase(dot);
    return bare;
}

void TMediumCopier::AddPrograms(const std::string& NCName, const std::vector<std::string>& Owners,
                                const std::string& Material)
{
    const bool own = std::any_of(Owners.begin(), Owners.end(),
                                 [&](const std::string& o) { return SameTextTrim(NCName, NCBaseName(o, Material)); });
    const std::string base = NamedNCBase(NCName, own);
    if (!IsSafeNCName(base))
        return;
    for (std::string& f : FilesStartingWith(nc_, base + ".nc"))
        programs_.push_back(std::move(f));
}

bool TMediumCopier::ReadPrograms()
{
    for (const std::string& f : programs_)
        if (!Read(joinPath(nc_, f)))
            return false;
    return true;
}

bool TMediumCopier::ReadOrder(const std::string& Name, const std::string& Folder, const std::string& Base,
                              bool& OneSave)
{
    // Each order file names the programs of its material in its header.
    // Listing the order's files completes a save that was interrupted.
    std::vector<std::string> headers = FindOrderFiles(Folder, Base, &OneSave);
    if (std::find(headers.begin(), headers.end(), Name) == headers.end())
        headers.insert(headers.begin(), Name);
    for (const std::string& h : headers) {
        std::string material, nc;
        ReadOrderFileHeader(h, material, nc);
        AddPrograms(nc, {Base}, material);
    }
    // A collective order of the order's name is no file of the order.
    for (const std::string& f : FilesStartingWith(Folder, Base + "."))
        if (!IsCollectiveOrderFile(f) && !Read(joinPath(Folder, f)))
            return false;
    return true;
}

bool TMediumCopier::WriteToMedium()
{
    SafeFileGroup set;
    std::vector<std::string> written;
    for (const Content& c : files_) {
        written.push_back(joinPath(target_, c.name));
        if (!set.add(written.back(), c.bytes))
            break;
    }
    if (!set.commit()) {
        failed_ = set.failedFile();
        error_ = set.error();
        return NotCopied();
    }
    Result.Copied.insert(Result.Copied.end(), written.begin(), written.end());
    return true;
}

bool TMediumCopier::WriteOrderToMedium(const std::string& First, const std::string& Base)
{
    // One commit with the journal of the order on the medium, under its
    // lock: the order's files and programs put in place and every file of
    // an older copy of the order (materials it no longer has, other
    // spellings) removed together. A copy killed at any moment is taken
    // back when the medium's order is next copied or opened; a file of the
    // older copy that cannot be removed takes the whole copy back. Programs
    // of an older copy are no files of the order and stay.
    std::vector<TOrderFileBytes> files;
    for (Content& c : files_) {
        TOrderFileBytes f{joinPath(target_, c.name), std::move(c.bytes), {}};
        // The chosen file first: it is the one the refusals name.
        if (c.name == First)
            files.insert(files.begin(), std::move(f));
        else
            files.push_back(std::move(f));
    }
    files_.clear();
    if (PutOrderFiles(target_, Base, files, nullptr, ui_, {}, TOrderPutFor::Medium) != TOrderPut::Written)
        return false;
    for (const TOrderFileBytes& f : files)
        Result.Copied.push_back(f.Path);
    return true;
}

bool TMediumCopier::CopyOrder(const std::string& Name, const std::string& Title)
{
    const std::string folder = folderPart(Name).empty() ? std::string("./") : folderPart(Name);
    const std::string base = baseNamePart(Name);
    if (!fileExists(Name))
        return ShowMessage(ui_, base + ".S01\r" + NotExist1, Title, MbYesNoQuestion) == IdYes;
    if (TargetMissing() || Refused(Name, false))
        return false;
    files_.clear();
    programs_.clear();
    failed_.clear();
    {
        // The order's files are all of one save: another instance's save of
        // the order is waited for, and none begins until they are read. What
        // went wrong is said once the order is free again.
        FileGroupLock reading;
        if (const std::string refused = LockOrderForReading(reading, Name, TOrderCopy::ToMedium); !refused.empty()) {
            ShowMessage(ui_, refused, MsgBoxCaption, MbIconError);
            return false;
        }
        bool oneSave = true;
        if (!ReadOrder(Name, folder, base, oneSave)) {
            reading.release();
            return NotCopied();
        }
        // A save of the order interrupted where it cannot be finished here
        // leaves files of two saves: none is copied.
        if (!oneSave) {
            reading.release();
            ShowMessage(ui_, OrderSaveInterruptedMessage(folder, base, TOrderCopy::ToMedium), MsgBoxCaption, MbIconError);
            return false;
        }
    }
    if (!ReadPrograms())
        return NotCopied();
    return WriteOrderToMedium(fileNamePart(Name), base);
}

bool TMediumCopier::CopyCollective(const std::string& Name)
{
    if (TargetMissing() || !fileExists(Name) || Refused(Name, true))
        return false;
    // The programs of the collective order's own run, or those of the
    // listed orders themselves.
    const std::string base = baseNamePart(Name);
    std::vector<TSammelPos> orders;
    if (bool tooMany = false; !ReadCollectiveOrderFile(Name, orders, &tooMany) && tooMany) {
        ShowMessage(ui_, TooManyCollectiveEntriesMessage(Name), MsgBoxCaption, MbIconError);
        return false;
    }
    files_.clear();
    programs_.clear();
    failed_.clear();
    for (const TSammelPos& o : orders)
        AddPrograms(o.NCName.str(), {base, baseNamePart(toSlashes(o.AuftrDatei.str()))}, o.Material.str());
    if (!Read(Name) || !ReadPrograms())
        return NotCopied();
    WriteToMedium();
    return false;
}

} // namespace

TMediumCopy CopyOrdersToMedium(const std::vector<std::string>& Chosen, const std::string& NCFolder,
                               const std::string& Target, const std::string& Title, TOrderUi* Ui)
{
    TMediumCopier copier(NCFolder, Target, Ui);
    for (const std::string& chosen : Chosen) {
        const std::string found = resolveNoCase(toSlashes(chosen));
        const std::string name = found.empty() ? toSlashes(chosen) : found;
        // Only the first collective order chosen is copied.
        if (IsCollectiveOrderFile(name) ? !copier.CopyCollective(name) : !copier.CopyOrder(name, Title))
            break;
    }
    return std::move(copier.Result);
}

} // namespace velto
