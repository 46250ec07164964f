#include "order/CopyToMedium.h"

#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Units.h"
#include "order/CollectiveOrder.h"
#include "order/OrderFiles.h"
#include "platform/CaseFold.h"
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
    // True, once said, when there is no medium to copy to.
    bool TargetMissing() const;
    // True, once said, when the medium holds Base for another order or
    // collective order.
    bool Refused(const std::string& Name, bool Collective);
    // Source copied over any file of its name on the medium; the copy
    // appears whole or not at all. False, once said, when it failed (a full
    // or removed medium).
    bool Copy(const std::string& Source);
    // The programs that NCName (of a header or a collective order's line)
    // names for Material, added to the list to copy. Owners are the orders
    // whose own programs NCName may be.
    void AddPrograms(const std::string& NCName, const std::vector<std::string>& Owners, const std::string& Material);
    bool CopyPrograms();
    // NCName with any extension taken off. A dot of the name itself (a
    // material "Span.platte 19") stays when the name is an order's own NC
    // base name (Own) or programs of the whole name are in the NC folder.
    std::string NamedNCBase(const std::string& NCName, bool Own) const;

    const std::string nc_;
    const std::string target_;
    TOrderUi* ui_;
    std::vector<std::string> programs_; // names in the NC folder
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

bool TMediumCopier::Copy(const std::string& Source)
{
    const std::string to = joinPath(target_, fileNamePart(Source));
    std::string bytes;
    if (readFileBytes(Source, bytes) && writeFileAtomic(to, bytes)) {
        Result.Copied.push_back(to);
        return true;
    }
    ShowMessage(ui_, NoCreat1 + " " + fileNamePart(Source) + " " + NoCreat2, MsgBoxCaption, MbIconError);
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

bool TMediumCopier::CopyPrograms()
{
    for (const std::string& f : programs_)
        if (!Copy(joinPath(nc_, f)))
            return false;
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
    // Each order file names the programs of its material in its header.
    std::vector<std::string> headers = FindOrderFiles(folder, base);
    if (std::find(headers.begin(), headers.end(), Name) == headers.end())
        headers.insert(headers.begin(), Name);
    programs_.clear();
    for (const std::string& h : headers) {
        std::string material, nc;
        ReadOrderFileHeader(h, material, nc);
        AddPrograms(nc, {base}, material);
    }
    // A collective order of the order's name is no file of the order.
    for (const std::string& f : FilesStartingWith(folder, base + "."))
        if (!IsCollectiveOrderFile(f) && !Copy(joinPath(folder, f)))
            return false;
    return CopyPrograms();
}

bool TMediumCopier::CopyCollective(const std::string& Name)
{
    if (TargetMissing() || !fileExists(Name) || Refused(Name, true))
        return false;
    // The programs of the collective order's own run, or those of the
    // listed orders themselves.
    const std::string base = baseNamePart(Name);
    std::vector<TSammelPos> orders;
    ReadCollectiveOrderFile(Name, orders);
    programs_.clear();
    for (const TSammelPos& o : orders)
        AddPrograms(o.NCName.str(), {base, baseNamePart(toSlashes(o.AuftrDatei.str()))}, o.Material.str());
    if (Copy(Name))
        CopyPrograms();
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
