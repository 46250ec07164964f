// The order window's parts-list page: the grid over the order's rows (a
// view on TStklModel), the designation and material combos laid over its
// cells, the extra-data panel, the button strip, the grid's popup and
// column menus, and the keyboard editor. The editor's rules are in
// StklEditor; the rows live in the order alone. What the page cannot do
// itself (starting a run, opening a material window) it asks its window
// for with signals.
//
// StklPage.cpp builds the page and holds the row commands;
// StklPageKeys.cpp the keyboard editor and the lists over a cell,
// StklPageColumns.cpp the column layout and menus, StklPageExtraData.cpp
// the extra-data panel.
#pragma once

#include "controls/ZEQSeiten.h"
#include "order/DeskGrid.h"
#include "order/files/OrderFiles.h"
#include "order/StklEditor.h"

#include <QTableView>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QMenu;
class QSplitter;

namespace velto {

class TStklModel;
class TStklPage;
class TTouchScrollStrips;
class TZEQBox;
class TZEQRPanelClickBm;
class TZEQSeiteControl;

// True when the last key the parts-list grid of any order window handled
// was Enter.
inline bool EnterPressed = false;

// The parts-list grid: every key goes to the page's handlers; the cells are
// edited in place by them, not by an item editor.
class TStklGrid : public QTableView {
    Q_OBJECT
public:
    TStklGrid(TStklPage* Page, QWidget* Parent);
    // The page is going: events from now on stay with the grid.
    void Detach() { page_ = nullptr; }

    // The cursor cell (-1 without one) and moving it.
    int currentRow() const { return currentIndex().row(); }
    int currentColumn() const { return currentIndex().column(); }
    void setCurrentCell(int Row, int Col);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    TStklPage* page_;
    // A key is being handed to a combo: if the combo does not take it, it
    // comes back to the grid as the combo's ancestor and stays here.
    bool forwarding_ = false;
};

class TStklPage : public TZEQSeite {
    Q_OBJECT
public:
    // Doc: the window's order; Box answers the page's questions. Both
    // outlive the page's use of them (the window calls Detach first).
    TStklPage(TOrderDoc& Doc, TZEQBox* Box, TZEQSeiteControl* Pages);
    ~TStklPage() override;
    // The window is going: the grid, the combos and the edits no longer
    // reach the page or the order.
    void Detach();

    TStklModel* Model() const { return model_; }

    // ---- Layout ----
    // Reads the column map and the layout and lays out the grid.
    void ReloadLayout();
    void LoadColumnLayout();
    void SaveColumnLayout(const std::string& DeskFile);
    void ApplyLanguageTexts();
    void LoadDesignationList();
    void FillMaterialCombo();

    // ---- Editor ----
    // The rows were replaced or changed as a whole: the grid shows them
    // anew with the cursor kept, and the editor closes.
    void FillStklGrid();
    // An order was read: columns without a stored width are widened to
    // show its texts.
    void FitDefaultColumnsToRows();
    void AdvanceStklCell();
    // The order was saved while a length was being typed: the cell ends
    // its edit as Enter ends it, the cursor staying, so that it shows what
    // the file got and leaving it later keeps that.
    void EndTyping();
    void ShowRowInfo();
    void StoreRowInfo();
    void KopieZeileClick();
    void PasteZeileClick();
    void DelZeileClick();
    void Sortieren1Click();
    void Sortierenabsteigend1Click();
    void Material1Click();
    void PumZuInfClick();
    void ZusatzdatenButton1Click();
    void ApplyMaterialRotation(const std::string& Material);
    // Shows the row with id Id in red; false when no row has it.
    bool ShowErrorRow(int Id);
    // Shows the row at position Row (0-based, within the rows) in red, with
    // the cursor on it.
    void ShowErrorRowAt(int Row);
    // No row is drawn as the chosen error row any more.
    void ClearErrorRow();

    // The logical column (1..8) shown in grid column Col, 0 when none.
    int LogicalColumn(int Col) const;
    // The grid column of logical column n, -1 when not shown.
    int GridColumn(int n) const;
    // The kind of the column (3 when it belongs to no logical column).
    int ColumnKind(int Col) const;
    int RowCount() const { return static_cast<int>(doc_.Ord.Elemente.size()); }
    // The text cell (Row, logical column n) shows, a text being typed
    // included.
    std::string CellText(int Row, int n) const;
    const TStklColumnMap& StklColumnMap() const { return stklMap_; }
    bool Editing() const { return editing_; }
    bool EditorOpen() const { return editorOpen_; }
    // The text being typed into cell (Row, Col) while it differs from what
    // the row stores; null otherwise.
    const std::string* PendingText(int Row, int Col) const;

    // The touch strips of the grid follow its rows and cursor again.
    void UpdateScrollGauges();
    void FocusGrid();
    // The designations the designation combo offers, in its order.
    std::vector<std::string> DesignationList() const;
    // The print button's command; the button is enabled once it has one.
    void SetPrintCommand(std::function<void()> Command);
    // The row whose info fields the extra-data panel shows / the row shown
    // as the chosen error row (1-based, -1 none).
    int ExtraDataRow() const { return extraDataRow_; }
    int ChosenErrorRow() const { return chosenErrorRow_; }

    // The rows copied in one order window and pasted in any other: the
    // main window's list as the window hands it on (set by the window).
    // Unset or null, the pages share one list of the program.
    std::function<std::vector<std::unique_ptr<TSTKL>>*()> SharedRowClipboard;

signals:
    // The number of rows changed (or the rows were shown anew).
    void rowCountChanged(int Count);
    // The optimisation, the parts-list test and the error list (strip
    // buttons and Ctrl+O).
    void runRequested();
    void testRequested();
    void errorListRequested();
    // A row's material file was opened (Handle, read-only or not) for a
    // material window, which takes the handle over.
    void materialWindowRequested(const std::string& FileName, int Handle, bool ReadOnly);
    // The grid's rows or cursor moved: its scroll gauges are out of date.
    void scrollGaugesStale();

private:
    friend class TStklGrid;
    friend struct TOrderWindowProbe;

    // Grid events (the grid calls them).
    void GridSTKLKeyDown(QKeyEvent* e, bool& Consumed);
    void STKLGridKeyPress(char32_t Key);
    void STKLGridSetEditText(int Col, int Row, const std::string& Text);
    void STKLGridDblClick();
    void STKLGridEnter();
    void STKLGridExit();
    void STKLGridKeyUp();
    void GridSelectCell(int Row, int Col, int PrevRow, int PrevCol);

    void BuildPage();
    void BuildColumnMenus();
    // Widens the columns without a stored width to their titles and to the
    // texts of rows FirstRow to LastRow (none when LastRow < FirstRow).
    void FitDefaultColumns(int FirstRow, int LastRow);
    void ShowExtraDataPanel(bool Shown);
    void ToggleColumn(int n);
    std::string Cell(int Row, int Col) const;
    // Stores a committed or restored text into the row and drops a text
    // being typed in that cell.
    void StoreCell(int Row, int Col, const std::string& Text);
    void ClearPending() { pendingRow_ = pendingCol_ = -1; pendingText_.clear(); }
    void CloseEditor();
    void NewRowFromKey();
    // True, once said, when Added more rows would give the order more than
    // the program holds (MaxOrderRows): an order saved so could not be
    // opened again, so they are not added.
    bool RefuseRowsPastBound(std::size_t Added);
    bool RowInBlock(int Row) const;
    void BlockMessage();
    std::vector<int> SelectedRows() const;
    void DeleteRows(bool AskFirst);
    void SortCurrentColumn(bool Descending);
    // Lays Box over the current cell and focuses it; Typed (a typed key)
    // replaces the cell's text, otherwise the cell's text is shown selected.
    void PlaceComboOverCell(QComboBox* Box, const QString* Typed = nullptr);
    // The combo of logical column n (designations only with the list on).
    QComboBox* ComboOfColumn(int n) const;
    // Hides a combo, the grid keeping the focus it had.
    void HideCombo(QComboBox* Box);
    void DesignationEnter();
    // Leaving the designation list: it hides and the cursor moves on; the
    // cell keeps its text.
    void BezeichnungExit();
    void MaterialEnter();
    void TListExit();
    bool AddDesignation(const std::string& Text);
    void RememberCell();
    void UpdateRowCount();
    std::vector<std::unique_ptr<TSTKL>>& Clipboard();
    bool eventFilter(QObject* o, QEvent* e) override;

    TOrderDoc& doc_;
    TZEQBox* box_;
    TStklModel* model_ = nullptr;
    TGridLayout layout_{"Auftrag", "STKL", 8, {}, {}};
    TStklColumnMap stklMap_{};
    bool detached_ = false;
    bool editing_ = false;
    bool editorOpen_ = false;
    bool newRowFlag_ = true;
    bool materialFlag_ = false;
    bool filling_ = false;
    int zusatzHeight_ = 381;    // the extra-data panel's height, kept while it is hidden
    bool comboClosing_ = false; // a combo is being hidden by the program
    int rememberedCol_ = -1, rememberedRow_ = -1;
    std::string rememberedText_;
    // The text being typed, where it differs from what the row stores (one
    // cell at most): a length "12," or an emptied number cell shows what
    // was typed until the cell is committed or left.
    int pendingRow_ = -1, pendingCol_ = -1;
    std::string pendingText_;
    int extraDataRow_ = -1;
    int chosenErrorRow_ = -1;
    TTouchScrollStrips* strips_ = nullptr;

    TStklGrid* STKLGrid = nullptr;
    TZEQRPanelClickBm *optibutton = nullptr, *zusdatbutton = nullptr, *matbutton = nullptr, *testbutton = nullptr,
                      *errorlistbutton = nullptr, *copybutton = nullptr, *pastebutton = nullptr, *delbutton = nullptr,
                      *printbutton = nullptr, *Listdef = nullptr, *Sortauf = nullptr, *Sortab = nullptr,
                      *ZEQRPanelClickBm52 = nullptr;
    QComboBox* Bezeichnung = nullptr;
    QComboBox* Material = nullptr;
    QWidget* Zusatzdaten = nullptr;
    QSplitter* Splitter5 = nullptr;
    QLineEdit *AuftrInfo = nullptr, *Zusatzinfo = nullptr, *Info1 = nullptr, *Info2 = nullptr,
              *Einzelauftragsnummer = nullptr;
    QMenu* PumZusatdat = nullptr;
    QMenu* Spaltenea = nullptr;
    // The column popup that Listdef opens (never by itself).
    QMenu* SPaltenPOPUP = nullptr;
};

} // namespace velto
