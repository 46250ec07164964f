// The order window: one order (or collective order) in an MDI child of the
// main window, with the parts-list editor on its first page, the order's
// settings and booking on the second and the results on the third. The
// window is a thin layer: files, the run, the results and the booking are
// the order units' work (OrderFiles, CollectiveOrder, OrderMaterials,
// RunController, ResultReader, Consumption), the parts-list page is
// TStklPage over the rows' model TStklModel, the editor's rules are in
// StklEditor.
#pragma once

#include "order/OrderFiles.h"
#include "order/OrderUi.h"
#include "order/StklEditor.h"
#include "order/StklPage.h"

#include <QTableWidget>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QSplitter;

namespace velto {

class TZEQSeiteControl;
class TZEQSeite;
class TZEQRPanelClickBm;
class TZEQBox;
class TZEQTouchDlg;
class TMmInch;
class TZEQCheckbox;
class TRunController;
class TFormAuftr;
class TResultsPage;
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
    // Saves the order under its name (the main window's order-save
    // command). Untitled: through SaveOrdDialog. False when nothing was saved.
    bool SaveOrder();
    // Saves the order under FileName (the path of its first file, .S01):
    // the main window's save as. False when the first file was not written.
    bool SaveOrderFile(std::string& FileName);
    int OrderFileHandle = -1;
    int GetOrderFileHandle() const { return OrderFileHandle; }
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
    // Opens a material file in a material window (Handle: an open descriptor
    // the window takes over; ReadOnly when it could only be opened for
    // reading). Unset, the material command closes the file again.
    std::function<void(const std::string& FileName, int Handle, bool ReadOnly)> OpenMaterialWindow;
    // The rows copied in one order window and pasted in any other: the main
    // window's list. Unset, the window keeps a list of this module.
    std::vector<std::unique_ptr<TSTKL>>* SharedRowClipboard = nullptr;

    // ---- Settings ----
    void ShowOrderSettings();
    void StoreOrderSettings();
    void ApplyLanguageTexts();
    void LoadDesignationList();
    void LoadCoatingList();
    void FillMaterialCombo();

    // ---- Parts-list editor (the page's; these forward to it) ----
    // Shows the rows anew (after a load, a run, a reread).
    void FillStklGrid();
    void AdvanceStklCell();
    void ShowRowInfo();
    void StoreRowInfo();
    // The touch strips stand in for scroll bars; the window calls it with
    // any of its grids.
    void UpdateScrollGauges(QTableView* G);
    void KopieZeileClick();
    void PasteZeileClick();
    void DelZeileClick();
    void Sortieren1Click();
    void Sortierenabsteigend1Click();
    void Material1Click();
    void PumZuInfClick();
    void ZusatzdatenButton1Click();
    void ApplyMaterialRotation(const std::string& Material);

    // The logical column (1..8) shown in grid column Col, 0 when none.
    int LogicalColumn(int Col) const;
    // The grid column of logical column n, -1 when not shown.
    int GridColumn(int n) const;
    // The kind of the column (3 when it belongs to no logical column).
    int ColumnKind(int Col) const;
    // Rows of the order (the grid shows them in table rows 0 .. count - 1;
    // the empty row follows).
    int RowCount() const { return static_cast<int>(doc_.Ord.Elemente.size()); }
    std::string CellText(int Row, int n) const;
    const TStklColumnMap& StklColumnMap() const;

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

    // ---- Pages and panels (children of the window) ----
    TResultsPage* Results = nullptr;
    TRunPanel* RunPnl = nullptr;
    TErrorPanel* Errors = nullptr;
    TBookingGroup* Booking = nullptr;
    TSettingsPage* Settings = nullptr;

    // ---- Controls (those of the pages and panels are reached through them) ----
    TZEQBox* ZEQBox1 = nullptr;
    // The save dialog offered for a material whose file is missing.
    TZEQTouchDlg* SaveMatDialog = nullptr;
    TZEQSeiteControl* Page = nullptr;
    // The parts-list page; AuftrStucklist is the same page.
    TStklPage* Stkl = nullptr;
    TZEQSeite *AuftrStucklist = nullptr, *AuftrEinst2 = nullptr, *AuftrErgebniss = nullptr;
    TStklGrid* STKLGrid = nullptr;
    QTableView* Grid = nullptr; // the same grid, as the main window knows it
    QLabel* Label151 = nullptr;
    // The window's close button.
    TZEQRPanelClickBm* ZEQRPanelClickBm8 = nullptr;
    // The booking group, the run panel and the error panel by their own
    // names (the same objects as Booking, RunPnl and Errors); their
    // controls are reached through them.
    QWidget* GroupBox1 = nullptr;
    QFrame* MatWahlOPtiPnl = nullptr;
    QFrame* Errorpnl = nullptr;

    // ---- State ----
    bool BookingEnabled = false;
    bool SettingsEditsActive = false;
    int Blockfarbe = 12639424, Fullteilfarbe = 12632256, Elementfarbe = 15780518, Restfarbe = 8421376;
    int Tag = 0;
    bool Editing() const { return Stkl->Editing(); }
    bool EditorOpen() const { return Stkl->EditorOpen(); }

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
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
    // Shows the parts-list row with id Id (a fault chosen in the error panel).
    void ShowErrorRow(int Id);
    bool SaveBeforeRun();
    // The rows copied in this or another order window.
    std::vector<std::unique_ptr<TSTKL>>& RowClipboard();

    TOrderDoc doc_;
    std::string fileName_;
    std::string orderName_;
    TMvlColumnMap mvlMap_{};
    std::unique_ptr<WindowUi> ui_;
    std::unique_ptr<TRunController> run_;
    bool closing_ = false;
    bool infoPanelWasVisible_ = false;
};

} // namespace velto
