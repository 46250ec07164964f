// The main window: the MDI frame of the program with its touch menu bar,
// drop-down panels, clock, window list, language panel, table-layout panels
// and the start-up, mode, size and shutdown handling.
#pragma once

#include "app/MenuRules.h"
#include "common/Records.h"
#include "controls/VarnokForm.h"

#include <QPointer>
#include <QSize>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMdiArea;
class QMdiSubWindow;
class QProcess;
class QRadioButton;
class QScrollArea;
class QTimer;
class QAction;

namespace velto {

class TZEQBox;
class TZEQRPanel;
class TZEQRPanelClick;
class TZEQRPanelClickBm;
class TFormAuftr;
class TFormHilfe;
class TFormMat;

// The touch file dialog in open mode (several files) or save mode (one
// name); False when cancelled. With SameNameFiles the dialog's copy, paste,
// rename and delete take every file of the entry's base name with it (an
// order is its family of files).
bool TouchFileChoice(QObject* Owner, bool Open, const std::string& Title, const std::string& InitialDir,
                     const std::string& Filter, std::vector<std::string>& Files, bool SameNameFiles = false);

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
// value that is not positive counts as the default (800 x 600), and no side
// is larger than the Available screen area, whatever the file says.
QSize StoredWindowSize(int Width, int Height, const QSize& Available);

class TFormMain : public TVNForm1 {
    Q_OBJECT
public:
    // ProgramFolder: the folder the paths are computed from (the folder of
    // the executable when empty).
    explicit TFormMain(const std::string& ProgramFolder = std::string(), QWidget* parent = nullptr);
    ~TFormMain() override;

    // ---- Controls ----
    QWidget* Client = nullptr;                 // everything below the skinned border
    TZEQRPanelClickBm* ZEQRPanelClickBm1 = nullptr; // menu bar
    TZEQRPanelClickBm *MMAuftr = nullptr, *MMMat = nullptr, *MMKonfig = nullptr, *MMFenst = nullptr,
                      *MMKeyboard = nullptr;
    TZEQRPanelClick* ZEQRPanelClick1 = nullptr; // title area
    QLabel *Label3 = nullptr, *InfLbl = nullptr, *Label4 = nullptr;
    TZEQRPanelClickBm *MinButton = nullptr, *MaxButton = nullptr, *ZEQRPanelClickBm2 = nullptr;
    QMdiArea* MDIClient = nullptr;

    TZEQRPanelClickBm *AuftrMenu = nullptr, *MatMenu = nullptr, *KonfigMenu = nullptr, *FenstMenu = nullptr,
                      *MDIMenu = nullptr;
    TZEQRPanelClickBm *MMAuftrNeu, *MMAuftrOffnen, *MMAMSammelauftrag, *MMAMSOrdoffnen, *MMAuftrSave,
        *MMAuftrSaveAs, *MMAMAUFTRDISK, *MMAuftrImport, *MMAuftrExit;
    TZEQRPanelClickBm *MMMatNeu, *MMMatOffnen, *MMMatSave, *MMMatSaveAs, *MMMatExit, *MMMATSTAMM, *MMMatAkt;
    TZEQRPanelClickBm *MMKOnfigKOnfig, *MMKonfigSprach, *MMHilfeHandbuch, *MMHilfeInfo, *MMKonfigLoadTab,
        *MMHillfeSaveTab, *MMMDi;
    TZEQRPanelClickBm *DruckerSetup, *MatMPPrint, *AMStuckl, *AMSchnitt, *AMMatverblist, *AMPressplanp,
        *AMfehlerlist;
    TZEQRPanelClickBm* f[8] = {};

    // Table layouts: save panel and load panel.
    TZEQRPanel* Panel2 = nullptr;
    QLabel* Label5 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    TZEQRPanelClickBm *ZEQRPanelClickBm3 = nullptr, *bmpnlesc = nullptr, *ZEQRPanelClickBm11 = nullptr;
    TZEQRPanel* Panel3 = nullptr;
    QLabel* Label6 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    TZEQRPanelClickBm *ZEQRPanelClickBm6 = nullptr, *ZEQRPanelClickBm7 = nullptr, *ZEQRPanelClickBm10 = nullptr;

    // Collective-order panel: the order files to tick, the saved name and
    // save, open and cancel.
    TZEQRPanel* pnlSammelOrder = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr;
    QLineEdit* SORDNAME = nullptr;
    QListWidget* SORDDATEIEN = nullptr; // items bound to CollectiveEntries by index (Qt::UserRole)
    TZEQRPanelClickBm *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr;

    // Language panel.
    TZEQRPanel* Sprachpnl = nullptr;
    QLabel* Label7 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    TZEQRPanelClickBm *ZEQRPanelClickBm9 = nullptr, *ZEQRPanelClickBm8 = nullptr;

    TZEQBox* ZEQBox1 = nullptr;
    QTimer* Timer1 = nullptr; // 500 ms housekeeping
    QTimer* Timer2 = nullptr; // start timer
    // The invisible shortcut menu.
    QAction *Auftrag1, *Material1, *Konfiguration1, *Fenster1, *ende, *MDI1, *MenuTaste;

    // ---- Fields ----
    bool SplashShown = false;
    bool Dragging = false;
    int DragStartX = 0, DragStartY = 0;
    std::vector<QRadioButton*> LanguageButtons;
    QProcess* KeyboardProcess = nullptr;
    // Rows copied in an order window, pasted into any order window.
    std::vector<std::unique_ptr<TSTKL>> RowClipboard;
    // The order files offered on the collective-order panel.
    std::vector<TSammelPos> CollectiveEntries;
    // The path last chosen in the collective order's save dialog.
    std::string SaveSAMORDFileName;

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

    // ---- Menus (Part of the window's own handling) ----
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

    // ---- Material file commands ----
    // The file choice of the material Open and Save as commands: title,
    // initial folder, filter and whether several files may be chosen; False
    // when cancelled. In save mode Files may hold a proposed name on entry.
    // Unset, the touch file dialogs OpenMaterial and SaveMat ask the
    // operator; tests answer here instead.
    std::function<bool(const std::string& Title, const std::string& InitialDir, const std::string& Filter,
                       bool MultiSelect, std::vector<std::string>& Files)>
        ChooseFiles;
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
    void BuildControls();
    void BuildSammelPanel();
    void FormCreate(const std::string& ProgramFolder);
    TZEQRPanelClickBm* MakePanel(const char* name, int width);
    TZEQRPanelClickBm* MakeItem(TZEQRPanelClickBm* panel, const char* name);
    TZEQRPanelClickBm* MakeButton(QWidget* parent, const char* name);
    void SetupItem(TZEQRPanelClickBm* item);
    void ApplyRules(const TEnableMap& rules);
    void StackItems(TZEQRPanelClickBm* panel, bool OnlyVisible);
    bool IsMenuPanel(const QWidget* w) const;
    void FocusActivePage();
    void FillDeskBoxes();
    void OpenDeskPanel(TZEQRPanel* Panel, QComboBox* Box, bool Refill);
    void DeleteDeskLayout(QComboBox* Box);
    void FreeLanguageButtons();
    void TitleMouseDown(int X, int Y);
    void TitleMouseMove(int X, int Y);
    void TitleDblClick();
    void PlaceTitleArea();
    void StartKeyboard();
    void UpdateBackground();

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
