// The order window: one order (or collective order) in an MDI child of the
// main window, with the parts-list editor on its first page, the order's
// settings and booking on the second and the results on the third. The
// window is a thin layer: files, the run, the results and the booking are
// the order units' work (OrderFiles, CollectiveOrder, OrderMaterials,
// RunController, ResultReader, Consumption), the parts-list page is
// TStklPage over the rows' model TStklModel, the editor's rules are in
// StklEditor.
#pragma once

#include "order/files/OrderFiles.h"
#include "order/files/OrderUi.h"
#include "order/ResultsPage.h"
#include "order/StklEditor.h"
#include "order/StklPage.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;

namespace velto {

class TZEQSeiteControl;
class TZEQRPanelClickBm;
class TZEQBox;
class TZEQTouchDlg;
class TRunController;
class TRunPanel;
class TErrorPanel;
class TBookingGroup;
class TSettingsPage;

// Open order windows (the main window's menus read it).
inline int AuftrFormCount = 0;

class TFormAuftr : public QWidget {
    Q_OBJECT
public:
    // Owner: the main window, which shows the window as its MDI child.
    explicit TFormAuftr(QWidget* Owner = nullptr);
    ~TFormAuftr() override;

    // ---- What the main window calls ----
    void SetOrderFileName(const std::string& FileName);
    void LoadOrderSettings();
    bool LoadOrderFile(std::string& FileName, bool Collective);
    void CreateMissingMaterialFiles();
    void OrderLoaded();
    void NewOrder(const std::string& FileName);
    // Opens the order of AnyOrderFile (any file of it) as the main window's
    // open command does: the window takes its name, the settings of the
    // configuration, then every order file (OpenOrderFiles), missing
    // material files and the grid. False when the order could not be read
    // whole (said to the operator); the window then holds no order.
    bool OpenOrder(const std::string& AnyOrderFile);
    // Saves the order under its name (the main window's order-save
    // command). Untitled: through SaveOrdDialog. False when nothing was saved.
    bool SaveOrder();
    // Saves the order under FileName (the path of its first file, .S01):
    // the main window's save as. False when the first file was not written.
    bool SaveOrderFile(std::string& FileName);
    // How many messages the order's file layer has shown for this window. A
    // caller that reports a failed save compares it before and after, so a
    // save that refused with its own reason is not followed by a second,
    // vaguer message.
    int FileMessagesShown() const;
    int GetOrderFileHandle() const { return OrderFileHandle; }
    // The window gives up its order file: the kept-open handle is closed and
    // the file is no longer held for this window.
    void ReleaseOrderFile();
    void GetOrderFileName(std::string& Name) const;
    const std::string& OrderName() const { return orderName_; }
    void ReloadLayout();
    void SaveColumnLayout(const std::string& DeskFile);
    TOrderDoc& Doc() { return doc_; }
    const TOrderDoc& Doc() const { return doc_; }
    bool IsCollective() const;

    // The save dialog of an untitled order (SaveOrd): the chosen path, False
    // when cancelled. Without it an untitled order cannot be saved.
    std::function<bool(std::string& FileName)> SaveOrdDialog;
    // The main window's order-save command for this window: where the
    // order's files or folder cannot be written it says so and offers Save
    // As. Closing with "Yes" runs it; unset, the window saves by itself.
    // False when nothing was saved.
    std::function<bool()> SaveOrderCommand;
    // Opens a material file in a material window (Handle: an open descriptor
    // the window takes over; ReadOnly when it could only be opened for
    // reading). Unset, the material command closes the file again.
    std::function<void(const std::string& FileName, int Handle, bool ReadOnly)> OpenMaterialWindow;
    // The rows copied in one order window and pasted in any other: the main
    // window's list. Unset, the order windows share one list of the program.
    std::vector<std::unique_ptr<TSTKL>>* SharedRowClipboard = nullptr;

    // ---- Settings ----
    void ShowOrderSettings();
    void StoreOrderSettings();
    void ApplyLanguageTexts();
    void LoadCoatingList();

    // Rows of the order (the grid shows them in table rows 0 .. count - 1;
    // the empty row follows).
    int RowCount() const { return static_cast<int>(doc_.Ord.Elemente.size()); }

    // ---- Run and results ----
    void AMOptiOptiClick();
    void AMOptiTestenClick();
    void AMOptiFehlerlistClick();
    void Button2Click();
    void abwahl1Click();
    void Button3Click();
    void Button4Click();
    void Button7Click();
    void BuchenButtonClick();
    void ButtonSPlanClick();
    void ButtonEAInfClick();
    void MaterialienClick();
    TRunController* Run() const { return run_.get(); }
    bool ResultsShown() const;

    // ---- Pages and panels ----
    // The parts-list page: its editor's commands (copy, paste, sort …), the
    // grid's refill and its columns are the page's own.
    TStklPage* StklPage() const { return AuftrStucklist; }
    TSettingsPage* SettingsPage() const { return AuftrEinst2; }
    TResultsPage* ResultsPage() const { return AuftrErgebniss; }
    TBookingGroup* BookingGroup() const { return GroupBox1; }
    TRunPanel* RunPanel() const { return MatWahlOPtiPnl; }
    TErrorPanel* ErrorPanel() const { return Errorpnl; }
    // Gives the page control the keyboard focus.
    void FocusPages();
    // Asks through the window's message box; the answer (IDYES …).
    int MessageBox(const std::string& Text, const std::string& Caption, int Flags);

    // The booking group is shown (Konfig.txt [Auftrag] Reservieren).
    bool BookingEnabled() const { return bookingEnabled_; }
    // The colours plans are drawn and printed with.
    TBoardColours BoardColours() const { return {Blockfarbe, Fullteilfarbe, Elementfarbe, Restfarbe}; }
    bool Editing() const { return AuftrStucklist->Editing(); }
    bool EditorOpen() const { return AuftrStucklist->EditorOpen(); }

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    friend struct TOrderWindowProbe;
    class WindowUi;

    void BuildStucklistPage();
    void BuildSettingsPage();
    void BuildPanels();
    void LoadColumnLayout();
    bool FormCloseQuery();
    void FormClose();
    // The run hand-off: the run panel asks to start, and the window
    // re-enables its pages and refreshes the results when it closes.
    void StartRun(const std::vector<std::string>& Ticked);
    void RunPanelClosed();
    void RunSucceeded();
    // Brings the parts-list page up for a fault chosen in the error panel.
    void ShowPartsListPage();
    bool SaveBeforeRun();
    // SaveOrder and SaveOrderFile with their messages shown through Ui.
    bool SaveOrder(TOrderUi& Ui);
    bool SaveOrderFile(std::string& FileName, TOrderUi& Ui);
    // Brings the touch strips of the window's grids up to date.
    void UpdateScrollGauges();

    TOrderDoc doc_;
    std::string fileName_;
    std::string orderName_;
    TMvlColumnMap mvlMap_{};
    std::unique_ptr<WindowUi> ui_;
    std::unique_ptr<TRunController> run_;
    bool closing_ = false;

    // Message boxes of the window.
    TZEQBox* ZEQBox1 = nullptr;
    // The save dialog offered for a material whose file is missing.
    TZEQTouchDlg* SaveMatDialog = nullptr;
    // The page control and its pages: the parts list, the settings with the
    // booking group, the results.
    TZEQSeiteControl* Page = nullptr;
    TStklPage* AuftrStucklist = nullptr;
    TSettingsPage* AuftrEinst2 = nullptr;
    TBookingGroup* GroupBox1 = nullptr;
    TResultsPage* AuftrErgebniss = nullptr;
    // The number of rows, at the top right.
    QLabel* Label151 = nullptr;
    // The window's close button.
    TZEQRPanelClickBm* ZEQRPanelClickBm8 = nullptr;
    // The floating run and error panels.
    TRunPanel* MatWahlOPtiPnl = nullptr;
    TErrorPanel* Errorpnl = nullptr;

    // The kept-open order file, -1 when none.
    int OrderFileHandle = -1;
    bool bookingEnabled_ = false;
    // StoreOrderSettings may run: not before the settings were shown.
    bool SettingsEditsActive = false;
    int Blockfarbe = 12639424, Fullteilfarbe = 12632256, Elementfarbe = 15780518, Restfarbe = 8421376;
    // AuftrFormCount right after this window was counted.
    int Tag = 0;
};

} // namespace velto
