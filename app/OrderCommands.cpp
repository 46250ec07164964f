// The main window's order commands: new, open, save, save as and close of
// orders, the copy of orders with their NC files to a removable medium, and
// the manual.
#include "common/AppState.h"
#include "common/FileMessages.h"
#include "app/HilfeForm.h"
#include "app/MainForm.h"
#include "app/RemovableMedium.h"
#include "common/Ini.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/Version.h"
#include "controls/ZEQBox.h"
#include "controls/ZEQTouchDlg.h"
#include "order/AuftrForm.h"
#include "order/BoxUi.h"
#include "order/files/CopyToMedium.h"
#include "order/files/OrderFiles.h"
#include "platform/CaseFold.h"
#include "platform/FileRegistry.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMdiSubWindow>
#include <QUrl>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace velto {

namespace {

const char* const OpenAuftragFilter = "Auftragsdatei (*.S01)|*.S01|Auftragsdatei V2.059(*.SOA)|*.SOA|"
                                      "Sammelauftrag (*.S00)|*.S00|Alle Dateien (*.*)|*.*";
const char* const SaveOrdFilter = "Auftragsdatei (*.S01)|*.S01|Alle Dateien (*.*)|*.*";
const char* const SaveOrdTitle = "Auftrag speichern";

// The busy cursor while chosen files are processed; the normal one returns
// however the command ends.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Removes an order window that never got its order, without the save
// question of a closing window.
void DiscardOrderWindow(TFormAuftr* Window)
{
    if (QWidget* sw = Window->parentWidget(); qobject_cast<QMdiSubWindow*>(sw))
        delete sw;
    else
        delete Window;
}

// Opens the order of an existing file of it (any of its files) in a new
// window. A write-protected file is opened only when the operator agrees;
// a file another window or program holds for writing is refused. The
// window reads the order (TFormAuftr::OpenOrder). False when the command
// stops: a refused file, or an order that could not be read whole, whose
// window goes again rather than keep part of the order for a later save.
bool OpenExistingOrder(TFormMain& Main, TZEQBox& Box, const std::string& Name)
{
    const std::string base = baseNamePart(Name);
    const std::string folder = folderPart(Name);
    if (isWriteProtected(Name)) {
        if (Box.MessageBox(Name + " " + Writeprotect3 + "\r" + writeprotect2, MsgBoxCaption, MB_YESNO | MB_ICONWARNING)
            == IDYES) {
            const int fd = openFileForReading(Name);
            if (fd < 0) {
                Box.MessageBox(NotReadMessage(Name, errno, NoZugriff), MsgBoxCaption, MB_ICONERROR);
                return false;
            }
            ::close(fd);
        }
    } else {
        // Opened for writing by nobody else: not by another window, not by
        // another instance of the program. A window holds an order by its
        // first file, whichever file was chosen.
        const std::string first = resolveNoCase(joinPath(folder, base + ".S01"));
        int fd = -1;
        int err = EACCES;
        if (FileRegistry::instance().mayWrite(Name) && (first.empty() || FileRegistry::instance().mayWrite(first))) {
            fd = openFileForUpdate(Name);
            err = errno;
        }
        if (fd < 0) {
            // A file larger than any order's is named as such.
            Box.MessageBox(NotReadMessage(Name, err, Name + " " + Writeprotect1), MsgBoxCaption,
                           err == EFBIG ? MB_ICONERROR : MB_OK);
            return false;
        }
        ::close(fd);
    }
    TFormAuftr* w = Main.CreateOrderWindow();
    if (!w->OpenOrder(Name)) {
        // The reader has said why.
        DiscardOrderWindow(w);
        return false;
    }
    return true;
}

// The message naming the first file of the order's family (base name, any
// extension) that is write-protected, or the order's own file when nothing
// can be written in its folder or the folder is write-protected itself (no
// write permission for anyone: a protection that also holds for an
// administrator), with the system's reason why the folder takes no file (a
// read-only file system, another user's folder); empty when the save can
// write them all.
std::string ProtectedOrderMessage(const std::string& OrderFile)
{
    const std::string folder = folderPart(OrderFile).empty() ? std::string("./") : folderPart(OrderFile);
    const int err = ::access(folder.c_str(), W_OK) != 0 ? errno : isWriteProtected(folder) ? EACCES : 0;
    if (err != 0)
        return OrderFile + " " + Writeprotect1 + "\r" + SystemErrorText(err);
    for (const std::string& f : listFilesNoCase(folder, baseNamePart(OrderFile) + ".*"))
        if (isWriteProtected(joinPath(folder, f)))
            return joinPath(folder, f) + " " + Writeprotect1;
    return std::string();
}

// The dialog OpenAuftrag of the open and copy-to-medium commands: order
// files, several at once, each with its family.
TFileChoice OpenAuftragChoice()
{
    return {.Title = LangText("FORMMAIN", "OpenAuftr"),
            .InitialDir = Stucklistenpfad,
            .Filter = OpenAuftragFilter,
            .Open = true,
            .MultiSelect = true,
            .SameNameFiles = true};
}

} // namespace

// ------------------------------------------------------------ file choice

bool TFormMain::ChooseFile(const TFileChoice& Choice, std::vector<std::string>& Files)
{
    if (ChooseFiles) {
        if (!ChooseFiles(Choice.Title, Choice.InitialDir, Choice.Filter, Choice.MultiSelect, Files))
            return false;
    } else {
        TZEQTouchDlg dlg(this);
        dlg.CopySameNameFiles = Choice.SameNameFiles;
        dlg.Opendialog = Choice.Open;
        dlg.Multiselect = Choice.MultiSelect;
        dlg.Title = Choice.Title;
        dlg.Filter = Choice.Filter;
        dlg.SetInitialDir(Choice.InitialDir);
        dlg.LargeFont = !OfficeMode;
        if (!dlg.Execute())
            return false;
        Files = Choice.Open ? dlg.Files : std::vector<std::string>{dlg.FileName};
    }
    return !Files.empty() && !Files.front().empty();
}

bool TFormMain::ChooseOrderSaveName(std::string& FileName)
{
    std::vector<std::string> files;
    if (!ChooseFile({.Title = SaveOrdTitle, .InitialDir = Stucklistenpfad, .Filter = SaveOrdFilter, .SameNameFiles = true},
                    files))
        return false;
    FileName = toSlashes(files.front());
    return true;
}

// ------------------------------------------------------------ new, open

void TFormMain::MMAuftrNeuClick()
{
    MenuExit();
    if (!OfficeMode && AuftrFormCount > 0)
        return;
    CreateOrderWindow()->NewOrder(UnbekanntName);
}

void TFormMain::MMAuftroffnenClick()
{
    MenuExit();
    if (!OfficeMode && AuftrFormCount > 0)
        return;
    const TFileChoice choice = OpenAuftragChoice();
    const std::string& title = choice.Title;
    std::vector<std::string> files;
    if (!ChooseFile(choice, files))
        return;
    BusyCursor busy;
    for (const std::string& chosen : files) {
        // Collective orders are opened by their own command.
        if (IsCollectiveOrderFile(chosen))
            return;
        const std::string found = resolveNoCase(toSlashes(chosen));
        const std::string name = found.empty() ? toSlashes(chosen) : found;
        const std::string base = baseNamePart(name);
        const std::string folder = folderPart(name);
        if (fileExists(name)) {
            if (!OpenExistingOrder(*this, *ui_.ZEQBox1, name))
                return;
            continue;
        }
        const std::string shown = base + ".S01";
        if (ui_.ZEQBox1->MessageBox(shown + "\r" + NotExist1 + "\r" + NotExist2, title, MB_YESNO | MB_ICONQUESTION)
            != IDYES) {
            MMAuftrNeuClick();
            return;
        }
        // A new order does not take the name of a collective order.
        if (TBoxUi box(*ui_.ZEQBox1); RefuseTakenBaseName(folder, base, false, &box))
            return;
        TFormAuftr* w = CreateOrderWindow();
        const std::string target = joinPath(folder, shown);
        int err = 0;
        if (!IsValidOrderName(base) || !folderExists(folder.empty() ? "./" : folder)
            || !(fileExists(target) || createFileExclusive(target, std::string(), &err))) {
            w->MessageBox(NoCreat1 + " " + shown + " " + NoCreat2, MsgBoxCaption, MB_ICONERROR);
            // A window without an order is of no use: it goes again.
            DiscardOrderWindow(w);
            return;
        }
        w->NewOrder(target);
    }
}

// An order named on the command line opens as the Open command opens a
// chosen file; a name that is no existing file is ignored without a word.
void TFormMain::OpenCommandLineOrder(const QStringList& Args)
{
    if (Args.size() < 2)
        return;
    const std::string name = toSlashes(Args.at(1).toStdString());
    // Collective orders are opened by their own command.
    if (!fileExists(name) || IsCollectiveOrderFile(name))
        return;
    OpenExistingOrder(*this, *ui_.ZEQBox1, name);
}

// ------------------------------------------------------------ save, save as

bool TFormMain::SaveOrderWindow(TFormAuftr* Window)
{
    if (!Window || Window->IsCollective())
        return false;
    std::string name;
    Window->GetOrderFileName(name);
    if (SameTextTrim(name, UnbekanntName))
        return SaveOrderWindowAs(Window);
    // An order whose files became write-protected (or whose folder did) is
    // not written over: the operator is told why, as on opening, and then
    // asked for another name.
    const std::string held = Window->Doc().HeldFile;
    if (const std::string locked = ProtectedOrderMessage(held.empty() ? name : held); !locked.empty()) {
        ui_.ZEQBox1->MessageBox(locked, MsgBoxCaption, MB_OK);
        return SaveOrderWindowAs(Window);
    }
    // Without a file held by the window (its order could not be read whole
    // again) the order is saved under a new name.
    if (held.empty())
        return SaveOrderWindowAs(Window);
    if (Window->SaveOrder())
        return true;
    // The operator chose not to write the order as it stands: nothing more.
    if (Window->Doc().SaveDeclined)
        return false;
    return SaveOrderWindowAs(Window);
}

bool TFormMain::SaveOrderWindowAs(TFormAuftr* Window)
{
    if (!Window || Window->IsCollective())
        return false;
    std::string chosen;
    if (!ChooseOrderSaveName(chosen))
        return false;
    // The window keeps its file until the order is saved under the new
    // name: a save as that stops leaves it holding its order, which no
    // other instance opens meanwhile, and the next save saves there.

    std::string name = changeFileExt(chosen, ".S01");
    const std::string base = baseNamePart(name);
    std::string folder = folderPart(name);
    if (folder.empty()) {
        folder = Stucklistenpfad;
        name = joinPath(folder, fileNamePart(name));
    }
    if (!IsValidOrderName(base) || !folderExists(folder)) {
        ui_.ZEQBox1->MessageBox(NoCreat1 + " " + fileNamePart(name) + " " + NoCreat2, MsgBoxCaption, MB_ICONERROR);
        return false;
    }
    if (!resolveNoCase(name).empty()
        && ui_.ZEQBox1->MessageBox(name + "  " + FileExist1 + "\r" + FileExist2, name, MB_YESNO | MB_ICONWARNING)
               != IDYES)
        return false;
    // A file of that order that another window (or program) holds is not
    // replaced; the window's own is.
    for (const std::string& f : OrderFamilyFiles(folder, base)) {
        if (FileRegistry::instance().mayWrite(f, &Window->Doc()))
            continue;
        ui_.ZEQBox1->MessageBox(LangText("FormMain", "Filewirdverwendet1") + name + "\r"
                                    + LangText("FormMain", "Filewirdverwendet2"),
                                ProgName, MB_ICONINFORMATION);
        return false;
    }
    const int shown = Window->FileMessagesShown();
    if (!Window->SaveOrderFile(name)) {
        // A save that refused with its own reason has said why already.
        if (Window->FileMessagesShown() == shown)
            ui_.ZEQBox1->MessageBox(NoCreat1 + " " + fileNamePart(name) + " " + NoCreat2, MsgBoxCaption,
                                    MB_ICONERROR);
        return false;
    }
    return true;
}

void TFormMain::MMAuftrSaveClick()
{
    MenuExit();
    SaveOrderWindow(qobject_cast<TFormAuftr*>(ActiveChild()));
}

void TFormMain::MMAuftrSaveAsClick()
{
    MenuExit();
    SaveOrderWindowAs(qobject_cast<TFormAuftr*>(ActiveChild()));
}

void TFormMain::MMAuftrExitClick()
{
    MenuExit();
    CloseActiveChildOf<TFormAuftr>(AuftrFormCount);
}

// ------------------------------------------------------------ copy to medium

void TFormMain::MMAMAUFTRDISKClick()
{
    const TFileChoice choice = OpenAuftragChoice();
    std::vector<std::string> files;
    if (!ChooseFile(choice, files))
        return;
    BusyCursor busy;
    // The configured folder, or the first removable medium mounted now.
    const std::string configured = ReadIniStr("system", "Diskdrive", "", KonfigDatei);
    const std::string target =
        MediumFolder(configured, RemovableMedia ? RemovableMedia() : MountedRemovableMedia());
    TBoxUi box(*ui_.ZEQBox1);
    CopyOrdersToMedium(files, NCDatenPfad, target, choice.Title, &box);
}

// ------------------------------------------------------------ manual

void TFormMain::MMHILFEHandbuchClick()
{
    MenuExit();
    const std::string language = baseNamePart(SprachDatei);
    const std::string manual = toSlashes(ReadIniStr("HELP", "Manual", "Velto.pdf", IniDatei));
    const std::string path = ProgPfad + "Help/" + language + "/" + manual;
    // The name comes from velto_plan.ini and the language list: whatever it
    // says, only a file of the Help folder is shown.
    if (manual.empty() || ManualFileInside(ProgPfad + "Help", path).empty()) {
        ui_.ZEQBox1->MessageBox(LangText("Error", "NoManual"), LangText("Error", "Fehler"), MB_ICONERROR);
        return;
    }
    const bool started = OpenDocument ? OpenDocument(path)
                                      : QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
    if (!started)
        ui_.ZEQBox1->MessageBox(LangText("Error", "NoHelpExe"), LangText("Error", "Fehler"), MB_ICONERROR);
}

} // namespace velto
