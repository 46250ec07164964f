// The controls of the main window: the menu bar with its title area, the
// drop-down panels and their items, the table-layout, collective-order and
// language panels, the timers and the invisible shortcut menu. The window
// builds them from its control table and keeps them here; only the window
// (and its tests, through a friend accessor) reaches them.
#pragma once

#include "app/TextKey.h"
#include "controls/TouchStyle.h"

#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMdiArea;
class QRadioButton;
class QScrollArea;
class QTimer;
class QWidget;

namespace velto {

class TZEQBox;
class TZEQRPanel;
class TZEQRPanelClick;
class TZEQRPanelClickBm;

// The menu bar's height and the height of one drop-down item.
constexpr int MainBarHeight = 41;
constexpr int MainItemHeight = 41;

// Fills a widget's background with a colour.
void FillBackground(QWidget* W, TColor Color);

struct TMainControls {
    QWidget* Client = nullptr; // everything below the skinned border

    // Menu bar: the four menu buttons, the keyboard button and the title
    // area with the clock, the active child's caption, the "F5" hint and
    // the minimise, maximise and close buttons.
    TZEQRPanelClickBm* ZEQRPanelClickBm1 = nullptr;
    TZEQRPanelClickBm* MMAuftr = nullptr;
    TZEQRPanelClickBm* MMMat = nullptr;
    TZEQRPanelClickBm* MMKonfig = nullptr;
    TZEQRPanelClickBm* MMFenst = nullptr;
    TZEQRPanelClickBm* MMKeyboard = nullptr;
    TZEQRPanelClick* ZEQRPanelClick1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* InfLbl = nullptr;
    QLabel* Label4 = nullptr;
    TZEQRPanelClickBm* MinButton = nullptr;
    TZEQRPanelClickBm* MaxButton = nullptr;
    TZEQRPanelClickBm* ZEQRPanelClickBm2 = nullptr;
    QMdiArea* MDIClient = nullptr;

    // Drop-down panels and their items.
    TZEQRPanelClickBm* AuftrMenu = nullptr;
    TZEQRPanelClickBm* MMAuftrNeu = nullptr;
    TZEQRPanelClickBm* MMAuftrOffnen = nullptr;
    TZEQRPanelClickBm* MMAMSammelauftrag = nullptr;
    TZEQRPanelClickBm* MMAMSOrdoffnen = nullptr;
    TZEQRPanelClickBm* MMAuftrSave = nullptr;
    TZEQRPanelClickBm* MMAuftrSaveAs = nullptr;
    TZEQRPanelClickBm* MMAMAUFTRDISK = nullptr;
    TZEQRPanelClickBm* MMAuftrImport = nullptr;
    TZEQRPanelClickBm* MMAuftrExit = nullptr;

    TZEQRPanelClickBm* MatMenu = nullptr;
    TZEQRPanelClickBm* MMMatNeu = nullptr;
    TZEQRPanelClickBm* MMMatOffnen = nullptr;
    TZEQRPanelClickBm* MMMatSave = nullptr;
    TZEQRPanelClickBm* MMMatSaveAs = nullptr;
    TZEQRPanelClickBm* MMMatExit = nullptr;
    TZEQRPanelClickBm* MMMATSTAMM = nullptr;
    TZEQRPanelClickBm* MMMatAkt = nullptr;

    TZEQRPanelClickBm* KonfigMenu = nullptr;
    TZEQRPanelClickBm* MMKOnfigKOnfig = nullptr;
    TZEQRPanelClickBm* MMKonfigSprach = nullptr;
    TZEQRPanelClickBm* MMHilfeHandbuch = nullptr;
    TZEQRPanelClickBm* MMHilfeInfo = nullptr;
    TZEQRPanelClickBm* MMKonfigLoadTab = nullptr;
    TZEQRPanelClickBm* MMHillfeSaveTab = nullptr;
    TZEQRPanelClickBm* MMMDi = nullptr;

    TZEQRPanelClickBm* FenstMenu = nullptr;
    TZEQRPanelClickBm* DruckerSetup = nullptr;
    TZEQRPanelClickBm* MatMPPrint = nullptr;
    TZEQRPanelClickBm* AMStuckl = nullptr;
    TZEQRPanelClickBm* AMSchnitt = nullptr;
    TZEQRPanelClickBm* AMMatverblist = nullptr;
    TZEQRPanelClickBm* AMPressplanp = nullptr;
    TZEQRPanelClickBm* AMfehlerlist = nullptr;

    // The window list: f[0] … f[7] are the items f1 … f8.
    TZEQRPanelClickBm* MDIMenu = nullptr;
    TZEQRPanelClickBm* f[8] = {};

    // Table layouts: save panel and load panel.
    TZEQRPanel* Panel2 = nullptr;
    QLabel* Label5 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    TZEQRPanelClickBm* ZEQRPanelClickBm3 = nullptr;
    TZEQRPanelClickBm* ZEQRPanelClickBm11 = nullptr;
    TZEQRPanelClickBm* bmpnlesc = nullptr;
    TZEQRPanel* Panel3 = nullptr;
    QLabel* Label6 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    TZEQRPanelClickBm* ZEQRPanelClickBm6 = nullptr;
    TZEQRPanelClickBm* ZEQRPanelClickBm10 = nullptr;
    TZEQRPanelClickBm* ZEQRPanelClickBm7 = nullptr;

    // Collective-order panel: the order files to tick, the saved name and
    // save, open and cancel.
    TZEQRPanel* pnlSammelOrder = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* SORDNAME = nullptr;
    QListWidget* SORDDATEIEN = nullptr; // items bound to the collective entries by index (Qt::UserRole)
    TZEQRPanelClickBm* Button1 = nullptr;
    TZEQRPanelClickBm* Button2 = nullptr;
    TZEQRPanelClickBm* Button3 = nullptr;

    // Language panel; its radio buttons live only while it is open.
    TZEQRPanel* Sprachpnl = nullptr;
    QLabel* Label7 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    TZEQRPanelClickBm* ZEQRPanelClickBm9 = nullptr;
    TZEQRPanelClickBm* ZEQRPanelClickBm8 = nullptr;
    std::vector<QRadioButton*> LanguageButtons;

    TZEQBox* ZEQBox1 = nullptr;
    QTimer* Timer1 = nullptr; // 500 ms housekeeping
    QTimer* Timer2 = nullptr; // start timer

    // The invisible shortcut menu.
    QAction* Auftrag1 = nullptr;
    QAction* Material1 = nullptr;
    QAction* Konfiguration1 = nullptr;
    QAction* Fenster1 = nullptr;
    QAction* ende = nullptr;
    QAction* MDI1 = nullptr;
    QAction* MenuTaste = nullptr;
};

} // namespace velto
