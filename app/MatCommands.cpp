// The main window's material commands: new, open, save, save as and close
// of material files, the material overview and the material print item.
#include "common/AppState.h"
#include "app/MainForm.h"
#include "exchange/MatDatImport.h"
#include "common/Version.h"
#include "app/MatForm.h"
#include "app/MatStammForm.h"
#include "materials/MaterialFile.h"
#include "materials/MaterialOpen.h"
#include "common/Language.h"
#include "common/Paths.h"
#include "controls/ZEQBox.h"
#include "controls/ZEQPages.h"
#include "platform/FileRegistry.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace velto {

namespace {

const char* const OpenMaterialFilter = "Foliendateien (*.vmf)|*.vmf|Alle Dateien (*.*)|*.*";
const char* const MatDatFilter = "Materialstamm (*.MATDAT)|*.MATDAT|Alle Dateien (*.*)|*.*";
const char* const SaveMatFilter = "Foliendateien (*.vmf)|*.vmf|Alle Dateien (*:*)|*.*";

// The chosen name with the extension ".vmf"; an existing file of another
// spelling of that name is found as well.
std::string MaterialChoice(const std::string& Chosen)
{
    // Backslashes become slashes and the extension becomes ".vmf". resolveNoCase returns empty
    // when no differently spelled file exists, and then the built name is used.
    const std::string name = changeFileExt(toSlashes(Chosen), ".vmf");
    const std::string found = resolveNoCase(name);
    return found.empty() ? name : found;
}

} // namespace

TFormMat* TFormMain::CreateMaterialWindow()
{
    auto* w = new TFormMat(this);
    // The window's own save request takes the same path as the Save menu item.
    w->SaveRequest = [this](TFormMat& Window) { return SaveMaterialWindow(&Window); };
    AddChild(w);
    return w;
}

void TFormMain::MMMatNeuClick()
{
    MenuExit();
    // Outside office mode only one material window may be open at a time.
    if (!OfficeMode && MatFormCount > 0)
        return;
    MatListChanged = true;
    CreateMaterialWindow()->NewMaterial();
}

void TFormMain::MMMatoffnenClick()
{
    MenuExit();
    if (!OfficeMode && MatFormCount > 0)
        return;
    // The material list is marked changed before the dialog, even if it is then cancelled.
    MatListChanged = true;
    std::vector<std::string> files;
    const std::string title = LangText("FORMMAIN", "OpenMaterial");
    if (!ChooseFile({.Title = title, .InitialDir = Materiallistenpfad, .Filter = OpenMaterialFilter, .Open = true, .MultiSelect = true},
                    files))
        return;
    for (const std::string& chosen : files) {
        const std::string name = MaterialChoice(chosen);
        // Chosen names that do not exist after MaterialChoice are skipped without a message.
        if (!fileExists(name))
            continue;
        int fd = -1;
        bool readOnly = false;
        const auto opened = OpenMaterialForWindow(
            name, TMaterialOpenRule::AskWhenWriteProtected,
            [this](const std::string& Text, int Flags) { return ui_.ZEQBox1->MessageBox(Text, MsgBoxCaption, Flags); },
            fd, readOnly);
        // Declined skips just this file. Failed stops the rest of the selection, and windows
        // opened so far stay.
        if (opened == TMaterialOpenResult::Declined)
            continue;
        if (opened == TMaterialOpenResult::Failed)
            return;
        TFormMat* w = CreateMaterialWindow();
        w->SetMaterialFileName(name);
        // The descriptor and read-only flag filled in by OpenMaterialForWindow pass to the new
        // window.
        w->ReadMaterialFile(fd, readOnly);
    }
}

bool TFormMain::SaveMaterialWindow(TFormMat* Window)
{
    if (!Window)
        return false;
    int handle = Window->GetFileHandle();
    // A handle of -1 means the window holds no file yet, so saving becomes Save As.
    if (handle == -1)
        return SaveMaterialWindowAs(Window);
    std::string name;
    Window->GetFileName(name);
    return Window->WriteMaterialFile(name, handle);
}

bool TFormMain::SaveMaterialWindowAs(TFormMat* Window)
{
    if (!Window)
        return false;
    std::vector<std::string> files;
    const std::string title = ui_.MMMatSave->Caption();
    if (!ChooseFile({.Title = title, .InitialDir = Materiallistenpfad, .Filter = SaveMatFilter}, files))
        return false;
    // Only the first chosen name is used.
    const std::string name = MaterialChoice(files.front());
    if (fileExists(name)) {
        if (ui_.ZEQBox1->MessageBox(name + "  " + FileExist1 + "\n" + FileExist2, name, MB_YESNO | MB_ICONWARNING)
            != IDYES)
            return false;
        // A file that another window holds is not written over.
        if (!FileRegistry::instance().mayWrite(name, Window)) {
            ui_.ZEQBox1->MessageBox(Writeprotect1, MsgBoxCaption, MB_ICONERROR);
            return false;
        }
    } else {
        std::string material = fileNamePart(name);
        // MaterialChoice always ends the name in ".vmf", so dropping 4 characters leaves the
        // material name. For example, "Foil.vmf" gives "Foil", which must be valid, and its folder
        // must exist.
        material.erase(material.size() - 4);
        if (!IsValidMaterialName(material) || !folderExists(folderPart(name))) {
            ui_.ZEQBox1->MessageBox(NoCreat1 + " " + fileNamePart(name) + " " + NoCreat2, MsgBoxCaption, MB_ICONERROR);
            return false;
        }
    }
    // The window gives up the file it held and keeps the new one.
    int handle = -1;
    return Window->WriteMaterialFile(name, handle);
}

void TFormMain::MMMatSaveClick()
{
    MenuExit();
    SaveMaterialWindow(qobject_cast<TFormMat*>(ActiveChild()));
}

void TFormMain::MMMatSaveAsClick()
{
    MenuExit();
    SaveMaterialWindowAs(qobject_cast<TFormMat*>(ActiveChild()));
}

void TFormMain::MMMatExitClick()
{
    MenuExit();
    // Closes the active child only if it is a material window, with MatFormCount passed along.
    CloseActiveChildOf<TFormMat>(MatFormCount);
}

void TFormMain::MMMATSTAMMClick()
{
    MenuExit();
    // Only one material overview may be open at a time.
    if (MatStammCount > 0)
        return;
    auto* w = new TFormMatStamm(this);
    // Material windows opened from the overview go through CreateMaterialWindow and so get the
    // same save route.
    w->CreateMaterialWindow = [this] { return CreateMaterialWindow(); };
    AddChild(w);
    // The scan runs after AddChild has placed the overview.
    w->ScanMaterialFiles();
}

void TFormMain::MatMPPrintClick()
{
    MenuExit();
    if (auto* w = qobject_cast<TFormMat*>(ActiveChild()))
        w->MatMPPrintClick();
}

void TFormMain::MMMatAktClick()
{
    MenuExit();
    TMatDatUi ui;
    // Several files may be selected, but only the first is handed on, with slashes.
    ui.ChooseFile = [this](std::string& FileName) {
        const std::string title = LangText("Auftr", "MatStammakutualisieren");
        std::vector<std::string> files;
        if (!ChooseFile({.Title = title, .InitialDir = ImportPfad, .Filter = MatDatFilter, .Open = true, .MultiSelect = true},
                        files))
            return false;
        FileName = toSlashes(files.front());
        return true;
    };
    // Messages always get an OK button and ProgName as caption.
    ui.Message = [this](const std::string& Text, int Flags) { ui_.ZEQBox1->MessageBox(Text, ProgName, Flags | MB_OK); };
    MatDatImportCommand(ui);
}

} // namespace velto
