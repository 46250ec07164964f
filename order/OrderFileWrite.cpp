// Writing an order: the text of each of its files, and the save that puts
// them all in place together or leaves the previous files.
#include "order/OrderFileParts.h"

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

namespace velto {

using namespace orderfiles;

void RemoveDuplicateMaterials(TOrdDat& Ord)
{
    auto& m = Ord.Materialien;
    for (std::size_t i = 0; i < m.size(); ++i)
        for (std::size_t j = m.size(); j-- > i + 1;)
            if (SameTextTrim(m[j]->Material.str(), m[i]->Material.str()))
                m.erase(m.begin() + static_cast<std::ptrdiff_t>(j));
}

std::string FormatOrderFile(TOrdDat& Ord, std::size_t k)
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
    for (auto& row : Ord.Elemente) {
        TSTKL& E = *row;
        if (!rowOf(E, M))
            continue;
        if (E.Optlange.raw == 0)
            E.Optlange = E.Zuslange;
        if (E.Optbreite.raw == 0)
            E.Optbreite = E.Zusbreite;
        line(eLine(E));
    }
    for (const auto& b : Ord.Blocke) {
        if (!SameTextTrim(b->Material.str(), M.Material.str()))
            continue;
        line(blockLine(*b));
        for (const TBlockTeil& t : b->Teile)
            line(memberLine(*b, t));
    }
    return out;
}

std::string FormatGrooveFile(const TOrdDat& Ord, std::size_t k)
{
    const TMOrd& M = *Ord.Materialien[k];
    std::string out;
    for (const auto& row : Ord.Elemente) {
        if (!rowOf(*row, M))
            continue;
        for (const TNut& n : row->Nuten)
            out += grooveLine(*row, n) + "\r\n";
    }
    return out;
}

std::string FormatWindowFile(const TOrdDat& Ord, std::size_t k)
{
    const TMOrd& M = *Ord.Materialien[k];
    std::string out;
    for (const auto& row : Ord.Elemente) {
        if (!rowOf(*row, M))
            continue;
        for (std::size_t s = 0; s < row->Fenster.size(); ++s)
            if (holdsWindow(*row, s))
                out += windowLine(*row, s) + "\r\n";
    }
    return out;
}

std::string FormatExtraFile(const TOrdDat& Ord, std::size_t k)
{
    const TMOrd& M = *Ord.Materialien[k];
    std::string out;
    for (std::size_t i = 0; i < Ord.Elemente.size(); ++i) {
        const TSTKL& E = *Ord.Elemente[i];
        if (rowOf(E, M))
            out += zLine(E, Ord.Param.ErsterStreifenzuerst, i + 1) + "\r\n";
    }
    return out;
}

namespace {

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

} // namespace

bool SaveOrderFile(TOrderDoc& Doc, const std::string& FileName, TOrderUi* Ui)
{
    Doc.SaveDeclined = false;
    TOrdDat& Ord = Doc.Ord;
    RemoveDuplicateMaterials(Ord);
    const std::string base = baseNamePart(FileName);
    if (!IsValidOrderName(base)) {
        ShowMessage(Ui, NoCreat1 + " " + fileNamePart(FileName) + " " + NoCreat2, MsgBoxCaption, MbIconError);
        return false;
    }
    const std::string folder = folderPart(FileName);
    // Not under the name of a collective order, nor of another order whose
    // name gives the same NC programs: the runs of the two would delete and
    // overwrite each other's programs.
    if (RefuseTakenBaseName(folder, base, false, Ui))
        return false;
    const std::string stem = joinPath(folder, base);
    FileRegistry& reg = FileRegistry::instance();

    // Another window's order that holds this file is not overwritten.
    const std::string first = stem + OrderFileExtension(1);
    if (!reg.mayWrite(first, &Doc)) {
        ShowMessage(Ui, fileNamePart(first) + " " + Writeprotect1, MsgBoxCaption, MbOk);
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

    // Every file's bytes first. A character the code page cannot hold would
    // be replaced for good: the first file holding one is reported and
    // nothing is written.
    struct OrderFileBytes {
        std::string path, bytes;
        std::string failure; // said when it cannot be written; empty: the caller reports it
    };
    std::vector<OrderFileBytes> files;
    auto encode = [&](const std::string& Path, const std::string& Utf8, std::string Failure) {
        std::string bytes, unwritable;
        if (!encodeCodePageChecked(Utf8, systemCodePage(), bytes, unwritable)) {
            ShowMessage(Ui, UnwritableCharactersMessage(fileNamePart(Path), unwritable), MsgBoxCaption, MbIconError);
            return false;
        }
        files.push_back({Path, std::move(bytes), std::move(Failure)});
        return true;
    };
    if (Ord.Materialien.empty())
        files.push_back({first, std::string(), std::string()});
    for (std::size_t k = 0; k < Ord.Materialien.size(); ++k) {
        const std::string material = Ord.Materialien[k]->Material.str();
        const std::string path = stem + OrderFileExtension(static_cast<int>(k + 1));
        // A failed first file is the caller's to report.
        if (!encode(path, FormatOrderFile(Ord, k),
                    k > 0 ? "Material " + material + " konnte nicht gespeichert werden!" : std::string()))
            return false;
        struct Companion {
            char letter;
            std::string text;
            const char* what;
        };
        const Companion companions[3] = {
            {'N', FormatGrooveFile(Ord, k), "Nuten des Materials "},
            {'F', FormatWindowFile(Ord, k), "Fenster des Materials "},
            {'Z', FormatExtraFile(Ord, k), "Zusatzbearbeitungen des Materials "},
        };
        for (const Companion& c : companions)
            if (!c.text.empty()
                && !encode(CompanionFileName(path, c.letter), c.text,
                           std::string(c.what) + material + " konnten nicht gespeichert werden!"))
                return false;
    }

    // What the program saves opens again: nothing is written when a file
    // would be larger than the readers take, and no other name is offered.
    for (const OrderFileBytes& f : files)
        if (refuseUnopenable(f.path, f.bytes.size(), Ui)) {
            Doc.SaveDeclined = true;
            return false;
        }

    // From here until its files are in place no other save of the order
    // (another instance of the program) looks at or changes its files, and
    // no reader reads them half-way: two saves never interleave their
    // files, nor does one remove what the other has just put in place. A
    // save or reading under way is waited for; the question and the bytes
    // above are ready before, so that nobody waits for them.
    FileGroupLock saving;
    const std::string lockFile = OrderLockName(folder, base);
    switch (saving.acquire(lockFile, LockKind::Exclusive, orderLockWait())) {
    case FileGroupLock::Result::Busy:
        Doc.SaveDeclined = true;
        ShowMessage(Ui, OrderBusyMessage(fileNamePart(first), true), MsgBoxCaption, MbIconError);
        return false;
    case FileGroupLock::Result::NotAPlainFile:
        // As at the journal's name: a link could lead the lock elsewhere, a
        // folder or a pipe keep it from being had.
        ShowMessage(Ui, fileNamePart(lockFile) + "\r" + LangText("ERROR", "SperreNichtDatei") + "\r"
                        + LangText("ERROR", "JournalNichtDatei2"), MsgBoxCaption, MbIconError);
        return false;
    case FileGroupLock::Result::Denied:
        // Another user's lock file that this one may not open: whether a
        // save of theirs is under way cannot be told, so nothing is written.
        // Saving under another name remains.
        ShowMessage(Ui, OrderLockDeniedMessage(lockFile, true), MsgBoxCaption, MbIconError);
        return false;
    case FileGroupLock::Result::Held:
    case FileGroupLock::Result::Unavailable: // nobody can hold it here (a read-only folder)
        break;
    }
    // A refusal is said once the lock is given up: another save does not
    // wait for this operator to read it.
    auto refuse = [&](const std::string& Text, const std::string& Caption, int Flags) {
        saving.release();
        ShowMessage(Ui, Text, Caption, Flags);
        return false;
    };
    // While this save waited, another instance may have saved an order
    // under this name and its window taken the file: that order is not
    // overwritten either.
    if (!reg.mayWrite(first, &Doc))
        return refuse(fileNamePart(first) + " " + Writeprotect1, MsgBoxCaption, MbOk);
    finishInterruptedSave(folder, base);
    // Nothing is written in a write-protected folder (no write permission
    // for anyone: a protection that holds for an administrator as well).
    if (isWriteProtected(folder.empty() ? "./" : folder))
        return refuse(fileNamePart(first) + " " + Writeprotect1, MsgBoxCaption, MbOk);
    // A write-protected file of the order is neither replaced nor removed.
    const std::vector<std::string> old = familyFiles(folder, base);
    for (const std::string& path : old)
        if (isWriteProtected(path))
            return refuse(fileNamePart(path) + " " + Writeprotect1, MsgBoxCaption, MbOk);
    // Nothing is written while a link, folder or pipe stands at the journal's
    // name.
    if (!journalIsUsable(orderJournal(folder, base)))
        return refuse("." + base + ".journal\r" + LangText("ERROR", "JournalNichtDatei1") + "\r"
                          + LangText("ERROR", "JournalNichtDatei2"),
                      MsgBoxCaption, MbIconError);

    // The order is written whole or not at all: every file is written
    // beside its old version first, and only then are they all put in place
    // and the files of materials, grooves or windows the order no longer has
    // removed (see SafeFileGroup).
    SafeFileGroup group(orderJournal(folder, base));
    std::vector<std::string> written;
    for (const OrderFileBytes& f : files) {
        if (!group.add(f.path, f.bytes)) {
            // A device, a pipe or a folder standing at the name (or where a
            // link there leads) is named, whichever file it is.
            if (isNotAPlainFileError(group.error()))
                return refuse(NotAPlainFileMessage(fileNamePart(f.path)), MsgBoxCaption, MbIconError);
            if (!f.failure.empty())
                return refuse(f.failure, ProgName, MbIconInformation);
            return false;
        }
        written.push_back(f.path);
    }
    for (const std::string& path : old)
        if (std::find(written.begin(), written.end(), path) == written.end() && !reg.isOpen(path))
            group.remove(path);
    if (!group.commit()) {
        // One file could not take its place (a mount point, an immutable
        // file, one held open on a share): every old file is back.
        const std::string name = fileNamePart(group.failedFile());
        return refuse(NotWrittenMessage(name, group.error(), NoCreat1 + " " + name + " " + NoCreat2), MsgBoxCaption,
                      MbIconError);
    }
    // The files hold what the order holds now.
    Doc.UnreadLines.clear();

    if (FileName != Doc.OrderFileName) {
        Doc.ReleaseFile();
        Doc.OrderFileName = FileName;
        Doc.Ord.Name = base;
        Doc.Ord.AuftrDatei = FileName;
    }
    if (reg.acquire(first, &Doc, FileShare::DenyWrite))
        Doc.HeldFile = first;
    else
        Doc.HeldFile.clear();
    return true;
}

} // namespace velto
