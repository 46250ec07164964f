// The main window: the MDI frame of the program with its touch menu bar,
// drop-down panels, clock, window list, language panel, table-layout panels
// and the start-up, mode, size and shutdown handling.
#pragma once

#include "app/MainFormControls.h"
#include "app/MenuRules.h"
#include "common/Records.h"
#include "controls/VarnokForm.h"

#include <QPointer>
#include <QSize>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QMdiSubWindow;
class QProcess;

namespace velto {

class TFormAuftr;
class TFormHilfe;
class TFormMat;
class TPrintSelection;
struct TControlSpec;

// One file choice of the main window's commands.
struct TFileChoice {
    std::string Title;
    std::string InitialDir;
    std::string Filter;
    bool Open = false;          // open mode; save mode asks for one name
    bool MultiSelect = false;   // several files may be chosen
    // The dialog's copy, paste, rename and delete take every file of the
    // entry's base name with it (an order is its family of files).
    bool SameNameFiles = false;
};

// One installed import driver as the import command offers it: its file in
// the driver folder and its filter entry ("name|pattern").
struct TImportChoice {
    std::string File;
    std::string Filter;
};
// The drivers in the order the import dialog lists them: the configured one
// first, then the others by name.
std::vector<TImportChoice> ImportDriverChoices();

// The office-mode window size for the stored [MAIN] Width and Height: a
// value that is not positive counts as the default (800 x 600), no side is
// larger than the Available screen area, whatever the file says, and none
// smaller than 640 x 480 (or the screen area, when that is smaller).
QSize StoredWindowSize(int Width, int Height, const QSize& Available);

// The window's work is spread over files by concern: MainForm.cpp (start-up,
// size, shutdown, events), MainFormControls.cpp (the control table and the
// captions), MainFormMenus.cpp (drop-down panels, their rules, the window
// list, the housekeeping timer), MainFormTitle.cpp (menu bar, title area and
// background), MainFormChildren.cpp (the MDI children), MainFormLanguage.cpp
// (language panel), MainFormDesks.cpp (table-layout panels) and the order,
// material, collective-order and import commands.
class TFormMain : public TVNForm1 {
    Q_OBJECT
public:
    // ProgramFolder: the folder the paths are computed from (the folder of
    // the executable when empty).
    explicit TFormMain(const std::string& ProgramFolder = std::string(), QWidget* parent = nullptr);
    ~TFormMain() override;

    // The creation steps in the order they ran (paths, colours, defaults,
    // language, fonts, captions, version, caption, clipboard, mode, mail
    // list, panels, menu layout, desk lists, keyboard button).
    const std::vector<std::string>& CreationSteps() const { return steps_; }

    // ---- Start-up, size, shutdown ----
    void Timer2Timer();
    void OpenCommandLineOrder();
    void OpenCommandLineOrder(const QStringList& Arguments);
    void LoadMailList();
    void SaveMailList();
    // The program arguments (QCoreApplication::arguments() by default).
    QStringList Arguments;

    // ---- Menus ----
    void LayoutMenuBar();
    void ApplyLanguageTexts();
    void MenuExit();
    void MMAuftrClick();
    void MMMatClick();
    void MMKonfigClick();
    void MMFenstClick();
    void MMMDiClick();
    void f1Click(TZEQRPanelClickBm* Item);
    void Timer1Timer();
    void MaximizeActiveChild();
    void l1Click();
    void MMHilfeInfoClick();
    void MenuTasteClick();

    // ---- Language panel ----
    void SprachClick();
    void SprachOk();
    void SprachCancel();

    // ---- Table layouts ----
    void MMHilfeParaubernahmeClick(); // open the save panel
    void MMKonfigLoadTabClick();      // open the load panel
    void ZEQRPanelClickBm3Click();    // save
    void ZEQRPanelClickBm6Click();    // load
    void ZEQRPanelClickBm11Click();   // delete (save panel)
    void ZEQRPanelClickBm10Click();   // delete (load panel)

    // ---- Children ----
    // Adds a window as an MDI child (maximised; the import window normal at 0, 0).
    QMdiSubWindow* AddChild(QWidget* Child);
    // The children in the window list's order: the active one first, then
    // by stacking order.
    std::vector<QWidget*> ChildWindows() const;
    QWidget* ActiveChild() const;
    TChildKind ChildKind(const QWidget* Child) const;
    TMenuState MenuState() const;
    TFormAuftr* CreateOrderWindow();
    // Closes the active child when it is a window of kind W (the Close
    // commands of the order and material panels).
    template <class W>
    void CloseActiveChildOf(int Count)
    {
        if (Count < 1)
            return;
        QWidget* active = ActiveChild();
        if (!qobject_cast<W*>(active))
            return;
        if (QWidget* sw = active->parentWidget())
            sw->close();
    }

    // ---- File commands ----
    // The file choice of the file commands (order, material, collective
    // order): title, initial folder, filter and whether several files may
    // be chosen; False when cancelled. Files comes in empty (no name is
    // proposed) and takes the chosen paths. Unset, the touch file dialogs
    // ask the operator; tests answer here instead.
    std::function<bool(const std::string& Title, const std::string& InitialDir, const std::string& Filter,
                       bool MultiSelect, std::vector<std::string>& Files)>
        ChooseFiles;

    // ---- Material file commands ----
    void MMMatNeuClick();
    void MMMatoffnenClick();
    void MMMatSaveClick();
    void MMMatSaveAsClick();
    void MMMatExitClick();
    void MMMATSTAMMClick();
    // Material master import (the entry stays hidden, as the window definition has it).
    void MMMatAktClick();
    void MatMPPrintClick();
    // A material window as MDI child whose close question saves through
    // SaveMaterialWindow.
    TFormMat* CreateMaterialWindow();
    // Save of one material window (Save as when it holds no file); True
    // when the file was written.
    bool SaveMaterialWindow(TFormMat* Window);
    bool SaveMaterialWindowAs(TFormMat* Window);

    // ---- Collective orders ----
    void MMAMSammelauftragClick(); // compose on the panel
    void Button2Click();           // save the composed collective order
    void Button1Click();           // open the saved one
    void Button3Click();           // cancel
    void MMAMSOrdoffnenClick();    // open an existing collective order
    void pnlSammelOrderEnter();
    // Opens a collective order file in a new order window; the window.
    TFormAuftr* OpenCollectiveOrder(const std::string& Path);

    // ---- Order file commands ----
    void MMAuftrNeuClick();
    void MMAuftroffnenClick();
    void MMAuftrSaveClick();
    void MMAuftrSaveAsClick();
    void MMAuftrExitClick();
    void MMAMAUFTRDISKClick();
    // Import of parts lists through an import driver chosen as the dialog's filter.
    void MMAuftrImportClick();
    void MMHILFEHandbuchClick();
    // Save and save as of one order window; True when the order was written.
    bool SaveOrderWindow(TFormAuftr* Window);
    bool SaveOrderWindowAs(TFormAuftr* Window);
    // The touch file dialog SaveOrd (or ChooseFiles): the chosen path, False
    // when cancelled. Order windows save an untitled order through it.
    bool ChooseOrderSaveName(std::string& FileName);
    // Opens a file in the program the desktop associates with it (the
    // manual); unset, QDesktopServices does. False when nothing was started.
    std::function<bool(const std::string& Path)> OpenDocument;
    // The removable media mounted now (MountedRemovableMedia when unset);
    // the copy of orders to a medium asks it.
    std::function<std::vector<std::string>()> RemovableMedia;

    // What the restart does once the window has closed; RunProgram starts
    // the new instance after releasing the lock.
    bool RestartPending() const { return restartPending_; }
    // Called by timer 1 for a restart; the default closes the window.
    std::function<void()> RestartHook;

protected:
    void closeEvent(QCloseEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    bool eventFilter(QObject*, QEvent*) override;

private:
    friend struct TFormMainTestAccess;

    // ---- Controls (MainFormControls.cpp) ----
    void BuildControls();
    QObject* MakeControl(const TControlSpec& Row, QWidget* Parent);
    TZEQRPanelClickBm* MakeButton(QWidget* Parent, const char* Name = nullptr);
    void BuildSammelPanel();
    // ---- Start-up (MainForm.cpp) ----
    void FormCreate(const std::string& ProgramFolder);
    void StartKeyboard();
    // ---- Menus (MainFormMenus.cpp) ----
    void SetupItem(TZEQRPanelClickBm* item);
    void ApplyRules(const TEnableMap& rules);
    void StackItems(TZEQRPanelClickBm* panel, bool OnlyVisible);
    // The five drop-down panels: order, material, configuration, print and
    // the window list.
    std::array<TZEQRPanelClickBm*, 5> MenuPanels() const;
    bool IsMenuPanel(const QWidget* w) const;
    // Opens Panel with its items enabled by Rules (and stacked, when Stack),
    // closing the others, or closes it.
    void ToggleMenuPanel(TZEQRPanelClickBm* Panel, TEnableMap (*Rules)(const TMenuState&), bool Stack);
    void FocusActivePage();
    void MMKonfigKonfigClick();
    void DruckerSetupClick();
    // Runs a report of the active order window's print selection.
    void RunOrderReport(void (TPrintSelection::*Report)());
    std::optional<bool> MenuPanelEvent(QObject* o, QEvent* e);
    // ---- Menu bar, title area, background (MainFormTitle.cpp) ----
    void PlaceTitleArea();
    void UpdateBackground();
    void ConnectTitleDrag(TZEQRPanel* Area);
    void TitleMouseDown(int X, int Y);
    void TitleMouseMove(int X, int Y);
    void TitleDblClick();
    void MinButtonClick();
    void MaxButtonClick();
    void Label3Click(); // the close button and F5
    std::optional<bool> ClientEvent(QObject* o, QEvent* e);
    std::optional<bool> TitleEvent(QObject* o, QEvent* e);
    // ---- Language panel (MainFormLanguage.cpp) ----
    void FreeLanguageButtons();
    std::optional<bool> LanguageButtonEvent(QObject* o, QEvent* e);
    // ---- File commands (OrderCommands.cpp) ----
    // ChooseFiles when set, else the touch file dialog: the chosen paths
    // (the one name in save mode), False when cancelled or nothing was
    // chosen.
    bool ChooseFile(const TFileChoice& Choice, std::vector<std::string>& Files);
    // ---- Table layouts (MainFormDesks.cpp) ----
    void FillDeskBoxes();
    void OpenDeskPanel(TZEQRPanel* Panel, QComboBox* Box, bool Refill);
    void DeleteDeskLayout(QComboBox* Box);
    void bmpnlescClick();          // cancel (save panel)
    void ZEQRPanelClickBm7Click(); // cancel (load panel)
    std::optional<bool> DeskBoxEvent(QObject* o, QEvent* e);

    TMainControls ui_;
    // The captioned controls and their captions' keys in the language file.
    struct TCaption {
        QObject* Control = nullptr;
        TTextKey Text;
    };
    std::vector<TCaption> captions_;

    bool SplashShown = false;
    bool Dragging = false;
    int DragStartX = 0, DragStartY = 0;
    QProcess* KeyboardProcess = nullptr;
    // Rows copied in an order window, pasted into any order window.
    std::vector<std::unique_ptr<TSTKL>> RowClipboard;
    // The order files offered on the collective-order panel.
    std::vector<TSammelPos> CollectiveEntries;
    // The path last chosen in the collective order's save dialog.
    std::string SaveSAMORDFileName;

    std::vector<std::string> steps_;
    bool restartPending_ = false;
    bool closing_ = false;
    class TFormStart* splash_ = nullptr;
    // The child last activated: the MDI area forgets its active child when
    // the focus goes to the menu bar or a menu item, and the commands must
    // still act on the window the user worked in.
    QPointer<QMdiSubWindow> lastActive_;
};

// The main window of the program (the one created at start).
inline TFormMain* FormMain = nullptr;

} // namespace velto
