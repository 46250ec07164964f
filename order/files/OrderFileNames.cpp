// The names of an order's files, the files of an order on disk, and the
// names an order shares with other orders and collective orders.
#include "order/files/OrderFileParts.h"

#include "common/FileMessages.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Units.h"
#include "platform/CaseFold.h"
#include "platform/FileTidy.h"
#include "platform/InterruptedSave.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"

#include <algorithm>
#include <cctype>

#include <sys/stat.h>
#include <unistd.h>

namespace velto {

namespace {

bool isOrderExtension(const std::string& Ext)
{
    if (Ext.size() < 3 || Ext[0] != '.' || (Ext[1] != 'S' && Ext[1] != 's'))
        return false;
    for (std::size_t i = 2; i < Ext.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(Ext[i])))
            return false;
    return true;
}

} // namespace

namespace orderfiles {

// The journal of an order's save: hidden, beside the order's files.
std::string orderJournal(const std::string& Folder, const std::string& Base)
{
    return joinPath(Folder, "." + Base + ".journal");
}

} // namespace orderfiles

// A save that was interrupted once all its new files were written is taken
// back before the order is read or written again, so that the files are
// all of one save; what a killed save left beside them goes too.
bool takeBackInterruptedSave(const std::string& Folder, const std::string& Base)
{
    return finishKilledSaves(Folder.empty() ? "./" : Folder, Base);
}

bool takeBackInterruptedSave(FolderListing& Listing, const std::string& Base)
{
    return finishKilledSaves(Listing, Base);
}

std::string OrderSaveInterruptedMessage(const std::string& Base)
{
    return TextWithName("ERROR", "SpeichernUnterbrochen", Base) + "\r" + LangText("ERROR", "SperreVerweigert3");
}

std::string OrderSaveInterruptedMessage(const std::string& Base, TOrderCopy Copy)
{
    return TextWithName("ERROR", "SpeichernUnterbrochen", Base) + "\r"
        + LangText("ERROR", Copy == TOrderCopy::ToMedium ? "SperreVerweigert4" : "SperreVerweigert5");
}

namespace {

// Who can finish an interrupted save of the order Base in the folder Dir
// that has the sticky bit: there only a file's owner, the folder's owner
// (Folder) and the administrator may replace or remove it, so the folder's
// owner and a user who owns every file of the order can, besides the
// administrator.
std::string whoCanFinishInStickyFolder(const std::string& Dir, const std::string& Base, uid_t Folder)
{
    std::vector<uid_t> users;
    if (Folder != 0)
        users.push_back(Folder);
    if (const std::vector<uid_t> owners = groupFileOwners(Dir, Base);
        owners.size() == 1 && owners.front() != 0 && owners.front() != Folder)
        users.push_back(owners.front());
    switch (users.size()) {
    case 0:
        return LangText("ERROR", "AbschlussAdministrator");
    case 1:
        return TextWithNames("ERROR", "AbschlussBenutzer", {UserName(users[0])});
    default:
        return TextWithNames("ERROR", "AbschlussZweiBenutzer", {UserName(users[0]), UserName(users[1])});
    }
}

} // namespace

std::string SaveInterruptedText(const std::string& Folder, const std::string& Base)
{
    const std::string dir = Folder.empty() ? "./" : Folder;
    if (const long long owner = unreadableJournalOwner(dir, Base); owner >= 0) {
        // Of a new order there is nothing to open: the other user's next
        // save of an order of that name finishes it.
        const bool anyFile = !OrderFamilyFiles(dir, Base).empty();
        return TextWithNames("ERROR", anyFile ? "SpeichernAndererUnterbrochen" : "SpeichernAndererNeuUnterbrochen",
                             {Base, UserName(static_cast<uid_t>(owner))});
    }
    // A later version of the program saved the order: only such a version
    // can finish that save. Or the journal's first line names no version
    // this program can read (changed by hand, or damaged). Either way this
    // one touches none of its files, and names the journal, so that
    // whoever knows where it came from can decide what to do with it.
    if (const UnknownJournal j = unknownVersionJournal(dir, Base); !j.name.empty())
        return TextWithNames("ERROR", j.later ? "SpeichernNeuereVersion" : "SpeichernProtokollUnlesbar",
                             {Base, j.name});
    // A user who may write in a folder with the sticky bit may still not
    // replace another user's files there.
    const bool writable = ::access(dir.c_str(), W_OK | X_OK) == 0;
    if (struct stat st; writable && ::stat(dir.c_str(), &st) == 0 && (st.st_mode & S_ISVTX) != 0)
        return TextWithNames("ERROR", "SpeichernUnterbrochenSticky",
                             {Base, whoCanFinishInStickyFolder(dir, Base, st.st_uid)});
    // Where this user may write the folder, finishing the save here failed
    // on an error (the disk, a file that refused a step), not for want of
    // permission: the next opening tries again.
    if (writable)
        return TextWithName("ERROR", "SpeichernUnterbrochenFehler", Base);
    return TextWithName("ERROR", "SpeichernUnterbrochen", Base);
}

std::string OrderSaveInterruptedMessage(const std::string& Folder, const std::string& Base)
{
    return SaveInterruptedText(Folder, Base) + "\r" + LangText("ERROR", "SperreVerweigert3");
}

std::string OrderSaveInterruptedInCollectiveMessage(const std::string& Folder, const std::string& Base)
{
    return SaveInterruptedText(Folder, Base) + "\r" + LangText("ERROR", "SammelNichtGeoeffnet");
}

std::string OrderSaveInterruptedMessage(const std::string& Folder, const std::string& Base, TOrderCopy Copy)
{
    return SaveInterruptedText(Folder, Base) + "\r"
        + LangText("ERROR", Copy == TOrderCopy::ToMedium ? "SperreVerweigert4" : "SperreVerweigert5");
}

// ---- Names ----

std::string OrderFileExtension(int k)
{
    if (k <= 9)
        return ".S0" + std::to_string(k < 1 ? 1 : k);
    return ".S" + std::to_string(k);
}

std::string CompanionFileName(const std::string& OrderFile, char Letter)
{
    const std::size_t slash = OrderFile.rfind('/');
    const std::size_t dot = OrderFile.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 >= OrderFile.size())
        return OrderFile;
    std::string out = OrderFile;
    out[dot + 1] = Letter;
    return out;
}

bool IsValidOrderName(const std::string& Name)
{
    if (Name.empty() || Name.find("..") != std::string::npos)
        return false;
    for (unsigned char c : Name)
        if (c == '/' || c == '\\' || c == '"' || c < 0x20 || c == 0x7f)
            return false;
    return isPlainFileName(Name);
}

bool IsOrderFamilyFile(const std::string& Name, const std::string& Base)
{
    if (!asciiStartsWithNoCase(Name, Base + "."))
        return false;
    const std::string ext = Name.substr(Base.size() + 1);
    if (ext.size() < 2)
        return false;
    const char L = static_cast<char>(std::toupper(static_cast<unsigned char>(ext[0])));
    if (L != 'S' && L != 'N' && L != 'F' && L != 'Z')
        return false;
    const std::string digits = ext.substr(1);
    // .S00 is a collective order, not part of this order, and .N00, .F00
    // and .Z00 would be its companions.
    return std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })
        && digits != "00";
}

std::vector<std::string> OrderFamilyFiles(const std::string& Folder, const std::string& Base)
{
    std::vector<std::string> out;
    for (const std::string& name : listFilesNoCase(Folder, Base + ".*"))
        // A listing by pattern also matches names where Base holds "*" or "?".
        if (IsOrderFamilyFile(name, Base))
            out.push_back(joinPath(Folder, name));
    return out;
}

bool IsCollectiveOrderFile(const std::string& Path)
{
    const std::string name = fileNamePart(Path);
    const auto dot = name.rfind('.');
    return dot != std::string::npos && SameTextTrim(name.substr(dot), ".S00");
}

std::vector<std::string> FindOrderFiles(const std::string& Folder, const std::string& Base, bool* OneSave)
{
    std::vector<std::string> out;
    if (OneSave)
        *OneSave = true;
    if (!IsValidOrderName(Base))
        return out;
    if (const bool oneSave = takeBackInterruptedSave(Folder, Base); OneSave)
        *OneSave = oneSave;
    for (const std::string& name : listFilesNoCase(Folder, Base + ".S*")) {
        if (!asciiStartsWithNoCase(name, Base))
            continue;
        const std::string ext = name.substr(Base.size());
        if (!isOrderExtension(ext))
            continue;
        if (ext == ".S00" || ext == ".s00")
            continue;
        out.push_back(joinPath(Folder, name));
    }
    return out;
}

namespace {

// The part of the NC programs' names that an order or collective order
// named Base gives them, compared without regard to case.
std::string ncNameKey(const std::string& Base)
{
    return foldCase(NCBaseName(Base, std::string()));
}

} // namespace

std::vector<std::string> NcNamesakes(const std::string& Folder, const std::string& Base)
{
    std::vector<std::string> out;
    const std::string folder = Folder.empty() ? std::string("./") : Folder;
    const std::string key = ncNameKey(Base);
    for (const std::string& name : listFilesNoCase(folder, "*.S*")) {
        const std::size_t dot = name.rfind('.');
        if (dot == std::string::npos || !isOrderExtension(name.substr(dot)))
            continue;
        if (ncNameKey(name.substr(0, dot)) == key)
            out.push_back(joinPath(folder, name));
    }
    return out;
}

std::string OrderBaseNameTaken(const std::string& Folder, const std::string& Base, bool Collective)
{
    for (const std::string& path : NcNamesakes(Folder, Base)) {
        const std::string name = fileNamePart(path);
        const std::size_t dot = name.rfind('.');
        const bool collective = name.compare(dot + 2, std::string::npos, "00") == 0;
        if (collective != Collective || !equalsNoCase(name.substr(0, dot), Base))
            return path;
    }
    return std::string();
}

std::string BaseNameTakenMessage(const std::string& Taken)
{
    return fileNamePart(Taken) + "  " + FileExist1 + "\r" + LangText("FORMMAIN", "NameVergeben");
}

bool RefuseTakenBaseName(const std::string& Folder, const std::string& Base, bool Collective, TOrderUi* Ui)
{
    const std::string taken = OrderBaseNameTaken(Folder, Base, Collective);
    if (!taken.empty())
        ShowMessage(Ui, BaseNameTakenMessage(taken), MsgBoxCaption, MbIconError);
    return !taken.empty();
}

} // namespace velto
