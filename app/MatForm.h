// The material window: one material file in an MDI child of the main
// window, with its standard boards, its filler parts and its settings on
// two pages (app/MatPages). The grids are views over the material's lists,
// so what they show is what a save writes. The window keeps the material
// file open (and registered) from opening to closing; the file itself is
// read and written by materials/MaterialFile.
#pragma once

#include "app/MatPages.h"
#include "common/Records.h"
#include "materials/MaterialFile.h"

#include <QWidget>

#include <functional>
#include <string>

namespace velto {

class TZEQBox;
class TZEQRPanel;
class TZEQRPanelClickBm;
class TZEQSeiteControl;

class TFormMat : public QWidget {
    Q_OBJECT
public:
    // Owner: the main window (or a test), which shows it as its MDI child.
    explicit TFormMat(QWidget* Owner = nullptr);
    ~TFormMat() override;

    // The caption of the window and of its material page.
    std::string MatCaption;

    // ---- Operations of the openers ----
    // Keeps FileName as the window's path; the material's name is the file
    // name without folder and extension; caption, record name and hint
    // follow; both grids get their columns.
    void SetMaterialFileName(const std::string& FileName);
    // Reads the material from an open file (a descriptor at the start of
    // the file) which the window then keeps; ReadOnly is the way it was
    // opened (held deny-write, or read-only after the user accepted a
    // write-protected file). The file is registered as held by the window.
    // A file with more boards, remnants or filler parts than the window
    // takes is said so at once and can be looked at, not saved.
    void ReadMaterialFile(int Handle, bool ReadOnly = false);
    // Rewrites the material file FileName (the window's path when empty)
    // and keeps it open. Handle is the descriptor the caller opened for it
    // (or the window's own); on return it is the window's new descriptor,
    // -1 when the file could not be written (a message says why).
    bool WriteMaterialFile(const std::string& FileName, int& Handle);
    // A new material named UnbekanntName from the configuration defaults.
    void NewMaterial();
    int GetFileHandle() const { return handle_; }
    void GetFileName(std::string& FileName) const { FileName = path_; }
    const std::string& FileName() const { return path_; }
    // Table layouts.
    void SaveLayout(const std::string& DeskFile);
    void LoadLayout();
    // Prints the material list.
    void MatMPPrintClick();

    // Saves the window's material to its own file (Save). Set by the main
    // window to its material Save command for this window; without it the
    // window writes its kept file and cannot save a material that has none.
    std::function<bool(TFormMat&)> SaveRequest;

    // ---- State (read by tests and the main window) ----
    TMatDat& Mat() { return mat_; }
    const TMatDat& Mat() const { return mat_; }
    bool Loaded() const { return loaded_; }
    // The file read held lines beyond the window's lists.
    bool Overflowed() const { return overflow_.Any(); }
    TBoardModel* Boards() const { return boards_; }
    TFillerModel* Fillers() const { return fillers_; }
    int Tag = 0;

    // ---- The window's own steps ----
    void ApplyLanguageTexts();
    // The record in the grids and the settings controls.
    void ShowMaterial();
    // The settings controls into the record (once the material is loaded).
    void ReadBackSettings();
    // The designation box's text into the record, as leaving the box does.
    // (Grid cells are in the record as they are typed; a number edit that
    // was not ended with Enter is not taken.)
    void TakeDesignationBox();
    void LoadDesignations();
    void SaveDesignations();

protected:
    void closeEvent(QCloseEvent*) override;
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    friend struct TMatWindowProbe;

    void SetNameFromPath();
    void ReleaseFile();
    void KeepFile(int Handle, int Share);
    bool AskSave();
    std::string OverflowMessage() const;

    // ---- Controls ----
    TZEQSeiteControl* PageControl1 = nullptr;
    TMatBoardPage* TabSheet1 = nullptr;  // boards and settings
    TMatFillerPage* TabSheet3 = nullptr; // filler parts
    TZEQRPanel* Panel1 = nullptr;
    TZEQRPanelClickBm* ZEQRPanelClickBm2 = nullptr; // close
    TZEQBox* ZEQBox1 = nullptr;

    TMatDat mat_;
    TBoardModel* boards_ = nullptr;
    TFillerModel* fillers_ = nullptr;
    std::string path_;
    int handle_ = -1;
    TMaterialOverflow overflow_;
    bool loaded_ = false;
    bool closing_ = false;
    bool counted_ = false;
};

} // namespace velto
