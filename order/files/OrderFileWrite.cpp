// Writing an order: the text of each of its files, and the save that puts
// them all in place together or leaves the previous files.
#include "order/files/OrderFileParts.h"

#include "common/FieldText.h"
#include "common/FileMessages.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/Version.h"
#include "platform/CodePage.h"
#include "platform/FileGroup.h"
#include "platform/FileLock.h"
#include "platform/FileRegistry.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unistd.h>

namespace velto {

using namespace orderfiles;

void RemoveDuplicateMaterials(TOrdDat& Ord)
{
    // The first record of each material stays. SameTextTrim is an
    // equivalence, so a record is compared only with the records kept
    // before it that share its key: the time grows with the records, not
    // with their square.
    auto& m = Ord.Materialien;
    std::unordered_map<std::u16string, std::vector<const TMOrd*>> kept;
    std::size_t to = 0;
    for (std::size_t from = 0; from < m.size(); ++from) {
        const std::string name = m[from]->Material.str();
        std::vector<const TMOrd*>& same = kept[SameTextTrimKey(name)];
        if (std::any_of(same.begin(), same.end(),
                        [&](const TMOrd* k) { return SameTextTrim(k->Material.str(), name); }))
            continue;
        same.push_back(m[from].get());
        if (to != from)
            m[to] = std::move(m[from]);
        ++to;
    }
    m.erase(m.begin() + static_cast<std::ptrdiff_t>(to), m.end());
}

namespace {

// The rows (positions in the order's list) and blocks of a material
// record, in list order.
struct MaterialParts {
    std::vector<std::size_t> rows, blocks;
};

// Those of record k alone: every row and block compared with it.
MaterialParts partsOf(const TOrdDat& Ord, std::size_t k)
{
    const TMOrd& M = *Ord.Materialien[k];
    MaterialParts p;
    for (std::size_t i = 0; i < Ord.Elemente.size(); ++i)
        if (rowOf(*Ord.Elemente[i], M))
            p.rows.push_back(i);
    for (std::size_t i = 0; i < Ord.Blocke.size(); ++i)
        if (SameTextTrim(Ord.Blocke[i]->Material.str(), M.Material.str()))
            p.blocks.push_back(i);
    return p;
}

// Those of every record, the same as partsOf finds, in time in proportion
// to the rows, blocks and records: each spelling of a material in the rows
// and blocks is compared once, and only with the records that share its
// key.
std::vector<MaterialParts> partsOfEach(const TOrdDat& Ord)
{
    const auto& records = Ord.Materialien;
    std::unordered_map<std::u16string, std::vector<std::size_t>> byKey;
    for (std::size_t k = 0; k < records.size(); ++k)
        byKey[SameTextTrimKey(records[k]->Material.str())].push_back(k);
    std::unordered_map<std::string, std::vector<std::size_t>> bySpelling;
    const auto recordsOf = [&](const std::string& Material) -> const std::vector<std::size_t>& {
        const auto [at, added] = bySpelling.try_emplace(Material);
        if (added)
            if (const auto found = byKey.find(SameTextTrimKey(Material)); found != byKey.end())
                for (const std::size_t k : found->second)
                    if (SameTextTrim(Material, records[k]->Material.str()))
                        at->second.push_back(k);
        return at->second;
    };
    std::vector<MaterialParts> parts(records.size());
    for (std::size_t i = 0; i < Ord.Elemente.size(); ++i)
        for (const std::size_t k : recordsOf(Ord.Elemente[i]->Plakb.str()))
            parts[k].rows.push_back(i);
    for (std::size_t i = 0; i < Ord.Blocke.size(); ++i)
        for (const std::size_t k : recordsOf(Ord.Blocke[i]->Material.str()))
            parts[k].blocks.push_back(i);
    return parts;
}

std::string orderText(TOrdDat& Ord, std::size_t k, const MaterialParts& P)
{
    const TMOrd& M = *Ord.Materialien[k];
    std::string out;
    auto line = [&](const std::string& l) { out += l; out += "\r\n"; };
    line(headerLine(M));
    line("A 0 e");
    line("F");
    line("F");
    line(settings1(Ord.Param));
    line(settings2(Ord.Param));
    for (const std::size_t i : P.rows) {
        TSTKL& E = *Ord.Elemente[i];
        E.Optlange = optimisationSize(E.Optlange, E.Zuslange);
        E.Optbreite = optimisationSize(E.Optbreite, E.Zusbreite);
        line(eLine(E));
    }
    for (const std::size_t i : P.blocks) {
        const TBlock& b = *Ord.Blocke[i];
        line(blockLine(b));
        for (const TBlockTeil& t : b.Teile)
            line(memberLine(b, t));
    }
    return out;
}

std::string grooveText(const TOrdDat& Ord, const MaterialParts& P)
{
    std::string out;
    for (const std::size_t i : P.rows) {
        const TSTKL& E = *Ord.Elemente[i];
        for (const TNut& n : E.Nuten)
            out += grooveLine(E, n) + "\r\n";
    }
    return out;
}

std::string windowText(const TOrdDat& Ord, const MaterialParts& P)
{
    std::string out;
    for (const std::size_t i : P.rows) {
        const TSTKL& E = *Ord.Elemente[i];
        for (std::size_t s = 0; s < E.Fenster.size(); ++s)
            if (holdsWindow(E, s))
                out += windowLine(E, s) + "\r\n";
    }
    return out;
}

std::string extraText(const TOrdDat& Ord, const MaterialParts& P)
{
    std::string out;
    for (const std::size_t i : P.rows)
        out += zLine(*Ord.Elemente[i], Ord.Param.ErsterStreifenzuerst, i + 1) + "\r\n";
    return out;
}

} // namespace

std::string FormatOrderFile(TOrdDat& Ord, std::size_t k)
{
    return orderText(Ord, k, partsOf(Ord, k));
}

std::string FormatGrooveFile(const TOrdDat& Ord, std::size_t k)
{
    return grooveText(Ord, partsOf(Ord, k));
}

std::string FormatWindowFile(const TOrdDat& Ord, std::size_t k)
{
    return windowText(Ord, partsOf(Ord, k));
}

std::string FormatExtraFile(const TOrdDat& Ord, std::size_t k)
{
    return extraText(Ord, partsOf(Ord, k));
}

// ---- Putting an order's files in place ----

std::string OrderFileFailure(char Letter, const std::string& Material)
{
    switch (Letter) {
    case 'N':
        return "Nuten des Materials " + Material + " konnten nicht gespeichert werden!";
    case 'F':
        return "Fenster des Materials " + Material + " konnten nicht gespeichert werden!";
    case 'Z':
        return "Zusatzbearbeitungen des Materials " + Material + " konnten nicht gespeichert werden!";
    default:
        return "Material " + Material + " konnte nicht gespeichert werden!";
    }
}

namespace {

// A refusal to say once the order's lock is given up.
struct Refusal {
    std::string text, caption;
    int flags = MbOk;
};

// A file of Size bytes at Path would be larger than the readers take, and
// the order could not be opened again: true, with the file named through
// Ui.
bool refuseUnopenable(const std::string& Path, std::size_t Size, TOrderUi* Ui)
{
    if (Size <= static_cast<std::size_t>(MaxReadFileBytes))
        return false;
    std::string text = LangText("Auftr", "ZuGrossZumOeffnen");
    if (const std::size_t at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, std::to_string(MaxReadFileBytes >> 20));
    ShowMessage(Ui, fileNamePart(Path) + " " + text, MsgBoxCaption, MbIconError);
    return true;
}

// The last sentences of a save's or a medium copy's refusals (language
// keys of section ERROR): what was not done, as it reads after each kind
// of refusal.
struct RefusalTails {
    const char* afterBusy;      // another instance kept the order
    const char* afterDenied;    // its lock file may not be opened
    const char* nothingWritten; // nothing was written
    // After a file that could not be written, put in place or removed
    // (null: no sentence): that none of the others was either.
    const char* afterFile;
    // The whole refusal where another program took the journal away while
    // the files were put in place: what that program left is not known, so
    // no sentence of what was not written follows it.
    const char* takenBack;
};

RefusalTails refusalTailsFor(TOrderPutFor For)
{
    if (For == TOrderPutFor::Medium)
        return {"AuftragBelegt4", "SperreVerweigert4", "NichtKopiert", "NichtKopiert", "KopieZurueckgenommen"};
    return {"AuftragBelegt2", "NichtGespeichert", "NichtGespeichert", nullptr, "SpeichernZurueckgenommen"};
}

// A file's refusal R, ending with what Tails says of the other files.
Refusal withTailAfterFile(Refusal R, const RefusalTails& Tails)
{
    if (Tails.afterFile)
        R.text += "\r" + LangText("ERROR", Tails.afterFile);
    return R;
}

// The refusal Text, then that nothing was written (as Tails says it) and,
// with Err, the system's reason.
Refusal nothingWritten(const std::string& Text, const RefusalTails& Tails, int Err = 0)
{
    std::string text = Text + "\r" + LangText("ERROR", Tails.nothingWritten);
    if (Err != 0)
        text += "\r" + SystemErrorText(Err);
    return {text, MsgBoxCaption, MbIconError};
}

// A write-protected file of the order, or one another window holds. For a
// copy to the medium, also that nothing of the order was copied.
Refusal writeProtected(const std::string& Path, const RefusalTails& Tails, int Err = 0)
{
    std::string text = fileNamePart(Path) + " " + Writeprotect1;
    if (Err != 0)
        text += "\r" + SystemErrorText(Err);
    return withTailAfterFile({text, MsgBoxCaption, MbOk}, Tails);
}

// Takes the order's lock for its save. Empty when the save may go on
// (also where nobody can hold a lock here: a read-only folder); otherwise
// the refusal, and Busy set when another save or reading kept the order
// for the whole wait.
std::optional<Refusal> lockForSaving(FileGroupLock& Lock, const std::string& Folder, const std::string& Base,
                                     const std::string& First, const RefusalTails& Tails, bool& Busy)
{
    // From here until its files are in place no other save of the order
    // (another instance of the program) looks at or changes its files, and
    // no reader reads them half-way: two saves never interleave their
    // files, nor does one remove what the other has just put in place. A
    // save or reading under way is waited for.
    const std::string lockFile = OrderLockName(Folder, Base);
    switch (Lock.acquire(lockFile, LockKind::Exclusive, orderLockWait())) {
    case FileGroupLock::Result::Busy:
        Busy = true;
        return Refusal{busyMessage(fileNamePart(First), Tails.afterBusy), MsgBoxCaption, MbIconError};
    case FileGroupLock::Result::NotAPlainFile:
        // As at the journal's name: a link could lead the lock elsewhere, a
        // folder or a pipe keep it from being had.
        return nothingWritten(fileNamePart(lockFile) + "\r" + LangText("ERROR", "SperreNichtDatei"), Tails);
    case FileGroupLock::Result::Denied:
        // Another user's lock file that this one may not open: whether a
        // save of theirs is under way cannot be told, so nothing is written.
        // Saving under another name remains.
        return Refusal{deniedMessage(lockFile, Tails.afterDenied), MsgBoxCaption, MbIconError};
    case FileGroupLock::Result::Held:
    case FileGroupLock::Result::Unavailable:
        break;
    }
    return std::nullopt;
}

// The journal of this save: the order's own, or, while another user's file
// stands at its name in a folder with the sticky bit (the journal of that
// user's save, taken back as far as this user may, which only that user or
// the administrator can remove), one of this user's own, which every
// reading and save of the order finishes just as well.
std::string journalForSave(const std::string& Folder, const std::string& Base)
{
    const std::string journal = orderJournal(Folder, Base);
    if (AnotherUsersFileMessage(journal).empty())
        return journal;
    return journal + "-" + std::to_string(::geteuid());
}

// Every name the save of Files with Journal makes in the folder is one it
// takes: the journal's, and those of the files staged and set aside (Old
// among them), which are longer than the files' own. 0, or the error of
// the first name that is not (ELOOP: no plain file stands at the journal's
// name).
int saveNamesError(const std::string& Journal, const std::vector<TOrderFileBytes>& Files,
                   const std::vector<std::string>& Old)
{
    if (const int err = journalNameError(Journal); err != 0)
        return err;
    std::vector<std::string> names;
    for (const TOrderFileBytes& f : Files)
        names.push_back(f.Path);
    names.insert(names.end(), Old.begin(), Old.end());
    return groupNamesError(Journal, names);
}

// Under the order's lock: whatever keeps the save from replacing the files
// of the order now on disk (Old) by Files, First the first of them, with
// Journal its journal; empty when nothing does. OneSave: the order's files
// are of one save (takeBackInterruptedSave).
std::optional<Refusal> refusalUnderLock(const std::string& Folder, const std::string& Base, const std::string& First,
                                        const std::vector<TOrderFileBytes>& Files,
                                        const std::vector<std::string>& Old, const std::string& Journal,
                                        const void* Holder, const RefusalTails& Tails, bool OneSave)
{
    FileRegistry& reg = FileRegistry::instance();
    // While this save waited, another instance may have saved an order
    // under this name and its window taken the file: that order is not
    // overwritten either.
    if (!reg.mayWrite(First, Holder))
        return writeProtected(First, Tails);
    // Nothing is written in a write-protected folder (no write permission
    // for anyone: a protection that holds for an administrator as well).
    if (isWriteProtected(Folder.empty() ? "./" : Folder))
        return writeProtected(First, Tails, EACCES);
    // A write-protected file of the order is neither replaced nor removed,
    // nor is one that a window of this program or another instance holds,
    // in whatever spelling: the window would show an order that is gone.
    for (const std::string& path : Old)
        if (isWriteProtected(path) || !reg.mayWrite(path, Holder))
            return writeProtected(path, Tails);
    // In a folder with the sticky bit only a file's owner (and the folder's,
    // and the administrator) may replace or remove it: a save over another
    // user's file is refused before anything is written, so that it leaves
    // nothing (a journal, staged files, second names of that user's files)
    // that would keep the owner from saving. The first file is named where
    // it is one.
    if (std::string other = AnotherUsersFileMessage(First); !other.empty())
        return nothingWritten(other, Tails);
    for (const std::string& path : Old)
        if (std::string other = AnotherUsersFileMessage(path); !other.empty())
            return nothingWritten(other, Tails);
    // A save interrupted that could not be finished (another user's in a
    // folder with the sticky bit) is not written over: the files are of two
    // saves, and what this one left aside could not be told from them.
    if (!OneSave)
        return nothingWritten(SaveInterruptedText(Folder, Base), Tails);
    // Nothing is written while a link, folder or pipe stands at the journal's
    // name, nor when the folder takes no name as long as one the save makes.
    switch (const int err = saveNamesError(Journal, Files, Old)) {
    case 0:
        break;
    case ELOOP:
        return nothingWritten(fileNamePart(Journal) + "\r" + LangText("ERROR", "JournalNichtDatei1"), Tails);
    case ENAMETOOLONG:
        // The journal of this user's own is longer than the order's: where
        // the order's would fit, the other user's file at its name is what
        // keeps the save from the folder, not the order's name.
        if (const std::string common = orderJournal(Folder, Base);
            Journal != common && saveNamesError(common, Files, Old) == 0)
            if (std::string other = AnotherUsersFileMessage(common); !other.empty())
                return nothingWritten(other, Tails);
        return nothingWritten(fileNamePart(First) + "\r" + LangText("ERROR", "NameZuLang"), Tails, err);
    default:
        return nothingWritten(TextWithName("ERROR", "ProtokollNichtAngelegt", Base), Tails, err);
    }
    // Nor while another user's file stands at its name in such a folder:
    // this save could not put its journal there.
    if (std::string other = AnotherUsersFileMessage(Journal); !other.empty())
        return nothingWritten(other, Tails);
    return std::nullopt;
}

// The refusal of a file that could not be written (Err): that no plain
// file stands at its name, or its own failure text (for the first file by
// default that it cannot be created), with the system's reason.
Refusal notWritten(const TOrderFileBytes& File, int Err, bool First)
{
    const std::string name = fileNamePart(File.Path);
    const std::string failure = File.Failure.empty() ? NoCreat1 + " " + name + " " + NoCreat2 : File.Failure;
    if (First || isNotAPlainFileError(Err))
        return {NotWrittenMessage(name, Err, failure), MsgBoxCaption, MbIconError};
    return {NotWrittenMessage(name, Err, failure), ProgName, MbIconInformation};
}

// The refusal of a commit that failed (Group's failure): the file and what
// could not be done with it; for the journal, the order and what could not
// be done with its journal; for a folder, that the disk reported an error.
Refusal commitRefused(const SafeFileGroup& Group, const std::string& Base, const RefusalTails& Tails,
                      TOrderPutFor For)
{
    using Step = SafeFileGroup::Step;
    const int err = Group.error();
    const Step step = Group.failedStep();
    if (step == Step::TakenBack)
        return Refusal{TextWithName("ERROR", Tails.takenBack, Base), MsgBoxCaption, MbIconError};
    if ((step == Step::Journal || step == Step::JournalRemoval) && !isNotAPlainFileError(err))
        return nothingWritten(
            TextWithName("ERROR", step == Step::Journal ? "ProtokollNichtAngelegt" : "ProtokollNichtEntfernt", Base),
            Tails, err);
    if (step == Step::Sync)
        return {DiskErrorMessage(err, For == TOrderPutFor::Medium ? DiskWork::Copying : DiskWork::Saving,
                                 LangText("ERROR", Tails.nothingWritten)),
                MsgBoxCaption, MbIconError};
    const std::string name = fileNamePart(Group.failedFile());
    return withTailAfterFile(
        {GroupFailureMessage(Group, NoCreat1 + " " + name + " " + NoCreat2), MsgBoxCaption, MbIconError}, Tails);
}

// The order is written whole or not at all: every file is written beside
// its old version first, and only then are they all put in place and the
// files of the order on disk that it does not write (Old: materials,
// grooves or windows the order no longer has, older spellings) removed
// (see SafeFileGroup). Empty once the files are in place; Warning then
// says when the disk reported an error after that (an error), or an older
// file set aside could not be removed (a warning alone: the order was
// saved). Otherwise Failed says what the refusal was: the first file not
// written (FirstFailed), the journal taken by another program (TakenBack),
// or any other (Refused).
std::optional<Refusal> writeTogether(const std::string& Base, const std::vector<TOrderFileBytes>& Files,
                                     const std::vector<std::string>& Old, const std::string& Journal,
                                     const RefusalTails& Tails, TOrderPutFor For, TOrderPut& Failed,
                                     Refusal& Warning)
{
    SafeFileGroup group(Journal);
    for (const TOrderFileBytes& f : Files)
        if (!group.add(f.Path, f.Bytes)) {
            const bool first = &f == &Files.front();
            Failed = first ? TOrderPut::FirstFailed : TOrderPut::Refused;
            return withTailAfterFile(notWritten(f, group.error(), first), Tails);
        }
    // A file of another spelling that is the file just put in place (a
    // folder that ignores letter case) stays: the group tells files apart
    // by the files themselves.
    for (const std::string& path : Old)
        if (std::none_of(Files.begin(), Files.end(), [&](const TOrderFileBytes& f) { return f.Path == path; }))
            group.remove(path);
    if (group.commit()) {
        Warning = {{}, MsgBoxCaption, group.diskError() != 0 ? MbIconError : MbIconWarning};
        if (group.diskError() != 0)
            Warning.text =
                TextWithName("ERROR", "GeschriebenMitFehler", Base) + "\r" + SystemErrorText(group.diskError());
        // An older file that stays hidden beside the order is said as well.
        if (group.leftError() != 0)
            Warning.text += (Warning.text.empty() ? "" : "\r")
                + TextWithNames("ERROR", "AltesNichtEntfernt", {Base, fileNamePart(group.leftFile())}) + "\r"
                + SystemErrorText(group.leftError());
        return std::nullopt;
    }
    // One file could not take its place (a mount point, an immutable file,
    // one held open on a share) or be moved aside, or the disk reported an
    // error: every old file is back.
    if (group.failedStep() == SafeFileGroup::Step::TakenBack)
        Failed = TOrderPut::TakenBack;
    else
        Failed = group.failedFile() == Files.front().Path ? TOrderPut::FirstFailed : TOrderPut::Refused;
    return commitRefused(group, Base, Tails, For);
}

} // namespace

TOrderPut PutOrderFiles(const std::string& Folder, const std::string& Base, const std::vector<TOrderFileBytes>& Files,
                        const void* Holder, TOrderUi* Ui, const std::function<void()>& Placed, TOrderPutFor For)
{
    if (Files.empty())
        return TOrderPut::Refused;
    // What the program saves opens again: nothing is written when a file
    // would be larger than the readers take.
    for (const TOrderFileBytes& f : Files)
        if (refuseUnopenable(f.Path, f.Bytes.size(), Ui))
            return TOrderPut::TooLarge;
    const std::string& first = Files.front().Path;
    const RefusalTails tails = refusalTailsFor(For);
    FileGroupLock saving;
    bool busy = false;
    TOrderPut failed = TOrderPut::Refused;
    Refusal warning;
    std::optional<Refusal> refused = lockForSaving(saving, Folder, Base, first, tails, busy);
    if (!refused) {
        const bool oneSave = takeBackInterruptedSave(Folder, Base);
        const std::vector<std::string> old = OrderFamilyFiles(Folder, Base);
        const std::string journal = journalForSave(Folder, Base);
        refused = refusalUnderLock(Folder, Base, first, Files, old, journal, Holder, tails, oneSave);
        if (!refused)
            refused = writeTogether(Base, Files, old, journal, tails, For, failed, warning);
    }
    if (!refused) {
        if (Placed)
            Placed();
        if (!warning.text.empty()) {
            saving.release();
            ShowMessage(Ui, warning.text, warning.caption, warning.flags);
        }
        return TOrderPut::Written;
    }
    // A refusal is said once the lock is given up: another save does not
    // wait for this operator to read it. Every refusal of a copy to the
    // medium is a file error: the order did not get there.
    saving.release();
    if (For == TOrderPutFor::Medium) {
        refused->caption = MsgBoxCaption;
        refused->flags = MbIconError;
    }
    ShowMessage(Ui, refused->text, refused->caption, refused->flags);
    return busy ? TOrderPut::Busy : failed;
}

// ---- The order window's save ----

namespace {

// Removes the material records that no row or block uses and whose names
// the code page of the order's files cannot hold. Such a record is left
// where a row was set to such a material and then to another one; it holds
// no part, and the run refuses its name, so it has no plans either. Kept,
// it would refuse the whole order for a material the parts list no longer
// names, and only the run's opening (which drops every unused record)
// would let the order be saved again.
void dropUnusedUnwritableMaterials(TOrdDat& Ord)
{
    auto writable = [](const std::string& Name) {
        std::string bytes, lacks;
        return encodeCodePageChecked(Name, systemCodePage(), bytes, lacks);
    };
    auto used = [&](const std::string& Name) {
        return std::any_of(Ord.Elemente.begin(), Ord.Elemente.end(),
                           [&](const auto& r) { return SameTextTrim(r->Plakb.str(), Name); })
               || std::any_of(Ord.Blocke.begin(), Ord.Blocke.end(),
                              [&](const auto& b) { return SameTextTrim(b->Material.str(), Name); });
    };
    auto& m = Ord.Materialien;
    m.erase(std::remove_if(m.begin(), m.end(),
                           [&](const auto& r) {
                               const std::string name = r->Material.str();
                               return !writable(name) && !used(name);
                           }),
            m.end());
}

// The refusal of an order whose material names hold characters the code
// page of its files lacks, said to Ui: the first such file, the
// characters, the materials, that the order was not saved, and that the
// materials are to be renamed. Another name of the order would not help:
// the names are written into the files' lines. False when there is none.
bool refuseUnwritableMaterialNames(const TOrdDat& Ord, const std::string& Stem, TOrderUi* Ui)
{
    std::string first, characters, materials;
    for (std::size_t k = 0; k < Ord.Materialien.size(); ++k) {
        const std::string name = Ord.Materialien[k]->Material.str();
        std::string bytes, lacks;
        if (encodeCodePageChecked(name, systemCodePage(), bytes, lacks))
            continue;
        if (first.empty())
            first = fileNamePart(Stem + OrderFileExtension(static_cast<int>(k + 1)));
        noteCharacters(characters, lacks);
        materials += "\r\"" + name + "\"";
    }
    if (first.empty())
        return false;
    ShowMessage(Ui,
                first + "\r" + UnwritableCharactersLine(characters) + "\r" + LangText("ERROR", "MaterialZeichen1")
                    + materials + "\r" + LangText("ERROR", "NichtGespeichert") + "\r"
                    + LangText("ERROR", "MaterialZeichen2"),
                MsgBoxCaption, MbIconError);
    return true;
}

// The bytes of every file of the order under Stem (its folder and base
// name), in the code page; its first file first. False when a character
// the code page cannot hold would be replaced for good: the first file
// holding one is said to Ui.
bool orderFileBytes(TOrdDat& Ord, const std::string& Stem, std::vector<TOrderFileBytes>& Files, TOrderUi* Ui)
{
    auto encode = [&](const std::string& Path, const std::string& Utf8, std::string Failure) {
        std::string bytes, unwritable;
        if (!encodeCodePageChecked(Utf8, systemCodePage(), bytes, unwritable)) {
            ShowMessage(Ui, UnwritableCharactersMessage(fileNamePart(Path), unwritable), MsgBoxCaption, MbIconError);
            return false;
        }
        Files.push_back({Path, std::move(bytes), std::move(Failure)});
        return true;
    };
    if (Ord.Materialien.empty())
        Files.push_back({Stem + OrderFileExtension(1), std::string(), std::string()});
    const std::vector<MaterialParts> parts = partsOfEach(Ord);
    for (std::size_t k = 0; k < Ord.Materialien.size(); ++k) {
        const std::string material = Ord.Materialien[k]->Material.str();
        const std::string path = Stem + OrderFileExtension(static_cast<int>(k + 1));
        // The first file's failure is that it cannot be created.
        if (!encode(path, orderText(Ord, k, parts[k]), k > 0 ? OrderFileFailure('S', material) : std::string()))
            return false;
        const std::pair<char, std::string> companions[3] = {
            {'N', grooveText(Ord, parts[k])},
            {'F', windowText(Ord, parts[k])},
            {'Z', extraText(Ord, parts[k])},
        };
        for (const auto& [letter, text] : companions)
            if (!text.empty()
                && !encode(CompanionFileName(path, letter), text, OrderFileFailure(letter, material)))
                return false;
    }
    return true;
}

// Before anything is written: a name the order may take, not held by
// another window, and the operator's word for values read otherwise than
// their files held them. False when the save stops (said to Ui; Doc's
// SaveDeclined set when the operator declined).
bool mayBeSaved(TOrderDoc& Doc, const std::string& Folder, const std::string& Base, const std::string& First,
                TOrderUi* Ui)
{
    if (!IsValidOrderName(Base)) {
        ShowMessage(Ui, NoCreat1 + " " + fileNamePart(First) + " " + NoCreat2, MsgBoxCaption, MbIconError);
        return false;
    }
    // Not under the name of a collective order, nor of another order whose
    // name gives the same NC programs: the runs of the two would delete and
    // overwrite each other's programs.
    if (RefuseTakenBaseName(Folder, Base, false, Ui))
        return false;
    // Another window's order that holds this file is not overwritten.
    if (!FileRegistry::instance().mayWrite(First, &Doc)) {
        ShowMessage(Ui, fileNamePart(First) + " " + Writeprotect1, MsgBoxCaption, MbOk);
        return false;
    }
    // Values read as 0 from numbers beyond 32 bits and not changed since
    // are written only when the operator agrees.
    if (const TUnreadLine* u = FirstUnchangedLine(Doc)) {
        if (ShowMessage(Ui, u->File + " " + LangText("Auftr", "ZahlZuGrossSpeichern") + "\r" + cutToChars(u->Line, 80),
                        MsgBoxCaption, MbYesNoWarning)
            != IdYes) {
            Doc.SaveDeclined = true;
            return false;
        }
    }
    return true;
}

// The saved order is the document's under FileName, and the window holds
// its new first file, under the spelling it was saved with, in place of the
// one it held before (replaced, or removed as an older spelling).
void holdSavedOrder(TOrderDoc& Doc, const std::string& FileName, const std::string& First)
{
    // The files hold what the order holds now.
    Doc.UnreadLines.clear();
    if (FileName != Doc.OrderFileName) {
        Doc.OrderFileName = FileName;
        Doc.Ord.Name = baseNamePart(FileName);
        Doc.Ord.AuftrDatei = FileName;
    }
    // Given up first: registering the new file for the document under
    // another spelling of the old one keeps one hold, which a release of
    // the old spelling afterwards would end.
    Doc.ReleaseFile();
    if (FileRegistry::instance().acquire(First, &Doc, FileShare::DenyWrite))
        Doc.HeldFile = First;
}

} // namespace

bool SaveOrderFile(TOrderDoc& Doc, const std::string& FileName, TOrderUi* Ui)
{
    Doc.SaveDeclined = false;
    Doc.SaveTakenBack = false;
    RemoveDuplicateMaterials(Doc.Ord);
    dropUnusedUnwritableMaterials(Doc.Ord);
    const std::string base = baseNamePart(FileName);
    const std::string folder = folderPart(FileName);
    const std::string stem = joinPath(folder, base);
    const std::string first = stem + OrderFileExtension(1);
    if (!mayBeSaved(Doc, folder, base, first, Ui))
        return false;
    if (refuseUnwritableMaterialNames(Doc.Ord, stem, Ui)) {
        Doc.SaveDeclined = true; // no other name is offered
        return false;
    }
    // Every file's bytes first, so that nobody waits for them under the
    // order's lock.
    std::vector<TOrderFileBytes> files;
    if (!orderFileBytes(Doc.Ord, stem, files, Ui))
        return false;
    // The window takes its new file while the order's lock keeps other
    // instances from opening the order.
    switch (PutOrderFiles(folder, base, files, &Doc, Ui, [&] { holdSavedOrder(Doc, FileName, first); })) {
    case TOrderPut::Written:
        return true;
    case TOrderPut::Busy:
    case TOrderPut::TooLarge: // another name would not make it smaller
        Doc.SaveDeclined = true;
        return false;
    case TOrderPut::TakenBack:
        Doc.SaveTakenBack = true;
        break;
    case TOrderPut::Refused:
    case TOrderPut::FirstFailed:
        break;
    }
    return false;
}

} // namespace velto
