// One grid of the material window with what belongs to it: the view over
// its model (TMatListModel), the cell editor, the touch scroll panels, the
// pop-up menu with its column submenu, the column layout from the desk file
// and Status.txt, and for the filler grid the designation box laid over the
// designation column.
//
// Every change of a cell's text goes into the record at once, within the
// column's limits. The cell whose editing began last is the edit cell: when
// another cell is chosen (a click, Tab, an arrow key, a scroll button) and
// the last key was not Enter, the edit cell gets back its value from before
// the edit. Enter ends an edit for good (an integer column keeps its
// integer, a length column is formatted again). Leaving the grid for
// another control of the window, or a save, forgets the edit cell, so what
// was typed stays. A key the column does not take closes the editor and is
// lost; Escape closes it and puts the value back. Ctrl+Tab and
// Ctrl+Shift+Tab leave the grid.
#pragma once

#include "app/MatGridModel.h"
#include "order/DeskGrid.h"

#include <QObject>
#include <QPointer>
#include <QTableView>

#include <string>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QAction;

namespace velto {

class TMatGridPanel;
class TZEQBox;
class TZEQProgressBar;
class TZEQRPanel;
class TZEQRPanelClickBm;

class TMatGrid : public QTableView {
    Q_OBJECT
public:
    TMatGrid(TMatGridPanel* Panel, QWidget* Parent);
    using QTableView::edit;
    // The panel is going: events from now on stay with the grid.
    void Detach() { panel_ = nullptr; }

    TMatListModel* Model() const;
    int currentRow() const { return currentIndex().row(); }
    int currentColumn() const { return currentIndex().column(); }
    void setCurrentCell(int Row, int Col);
    int rowCount() const { return model() ? model()->rowCount() : 0; }
    int columnCount() const { return model() ? model()->columnCount() : 0; }
    // The text cell (Row, Col) shows.
    std::string Cell(int Row, int Col) const;

    // The open cell editor, null when none.
    QLineEdit* Editor() const;
    bool Editing() const { return Editor() != nullptr; }
    // Closes an open editor: Entered (Enter) applies the column's Enter
    // rule to the text; otherwise the record keeps the text as typed.
    void EndEdit(bool Entered);

protected:
    void currentChanged(const QModelIndex& Current, const QModelIndex& Previous) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool edit(const QModelIndex& Index, EditTrigger Trigger, QEvent* Event) override;

private:
    friend class TMatCellDelegate;
    TMatGridPanel* panel_;
    QPointer<QLineEdit> editor_;
    // An edit is being ended with Enter: only then does the column's Enter
    // rule reach the record.
    bool entered_ = false;
};

class TMatGridPanel : public QObject {
    Q_OBJECT
public:
    // The names the window gives the panel's parts: the eight scroll
    // buttons (row up, row down, 7 rows up, 7 rows down, column left,
    // column right, 7 columns left, 7 columns right), the gauges, the
    // menus.
    struct TNames {
        const char* Grid;
        const char* Buttons[8];
        const char* VGauge;
        const char* HGauge;
        const char* Popup;
        const char* DeleteItem;
        const char* Columns;
    };

    // The grid and its scroll panels go into Box. Model (kept by the
    // caller) is the grid's data; Box asks the questions. FixedColumn: the
    // first shown column only shows (the board grid). DesignationKey: the
    // key whose cells are edited in the designation box, 0 for none.
    TMatGridPanel(TMatListModel* Model, QGroupBox* Box, TZEQBox* MsgBox, const TNames& Names, bool FixedColumn,
                  int DesignationKey);
    ~TMatGridPanel() override;

    TMatListModel* Model() const { return model_; }
    TMatGrid* Grid() const { return grid_; }
    // The designation box, null without a designation key.
    QComboBox* Designations() const { return designations_; }

    // ---- Layout ----
    // Reads the column states (Status.txt) and the layout (desk file) and
    // lays out the grid and the column submenu.
    void LoadLayout();
    void SaveLayout(const std::string& DeskFile) const;
    // The column submenu entry of key n: hides a shown column, shows a
    // hidden one with width 60.
    void ToggleColumn(int Key);
    void ApplyLanguageTexts();
    // Columns without a stored width are widened to their titles and texts.
    void FitDefaultColumns();

    // ---- Editing ----
    // The designation box's text into the record, as leaving the box does.
    void TakeDesignationBox();
    // The record was saved: an open editor closes, and the cell shows what
    // the file got; the edit cell is forgotten, so that choosing another
    // cell afterwards does not put back a value from before the save.
    void EditSaved();
    // The cursor to the next cell (Step 1) or the previous one (-1): shown
    // columns in the order shown, over the row's end to the next row, after
    // the last row to the first; the fixed column is passed over. An open
    // editor is closed; the new cell becomes the edit cell.
    void NextCell(int Step = 1);
    // The focus to the next (Step 1) or previous (-1) control of the grid's
    // page outside the grid and its scroll panels; an open editor is closed
    // (its text stays), the designation box gives its text to its cell.
    void LeaveGrid(int Step);
    // Whether cell (Row, Col) may be typed into.
    bool MayEdit(int Row, int Col) const;
    // Scroll button: Step rows (Vertical) or columns, negative up or left.
    void Scroll(bool Vertical, int Step);
    void UpdateScrollers();

    // Grid and editor events (the grid and its delegate call them); true
    // when the panel handled the key.
    bool GridKeyDown(QKeyEvent* e);
    bool EditorKey(QKeyEvent* e);
    void EditorTextEdited(const QString& Text);
    void GridDblClick(int Row, int Col);
    // Editing of cell (Row, Col) begins.
    void EditBegins(int Row, int Col);
    // Another cell became the current one.
    void CellSelected();

private:
    friend struct TMatWindowProbe;

    bool IsFixed(int Col) const;
    void BuildScroller(QGroupBox* Box, const TNames& Names);
    void BuildMenus(QWidget* Owner, const TNames& Names);
    void BuildColumnMenu();
    // The empty row becomes a record (see TMatListModel::AppendRecord).
    int AppendRecord();
    void AskDelete();
    void PlaceDesignationBox(const QString* Typed);
    void DesignationDone(bool MoveOn, int Step);
    void HideDesignationBox();
    // Ctrl+Tab or Ctrl+Shift+Tab pressed in the grid, its cell editor or
    // the designation box: leaves the grid (true).
    bool LeaveKey(QObject* o, QEvent* e);
    // The focus moved: from the grid (or its editor) to another control of
    // the grid's window, it forgets the edit cell.
    void FocusMoved(QWidget* Old, QWidget* Now);
    // The last key in the grid was Enter (Enter) or another key.
    void KeyArrived(int Key);
    bool eventFilter(QObject* o, QEvent* e) override;

    TMatListModel* model_;
    TMatGrid* grid_ = nullptr;
    TZEQRPanel *vScroll_ = nullptr, *hScroll_ = nullptr;
    TZEQProgressBar *vGauge_ = nullptr, *hGauge_ = nullptr;
    TZEQRPanelClickBm* buttons_[8] = {};
    QMenu* popup_ = nullptr;
    QAction* deleteItem_ = nullptr;
    QMenu* columns_ = nullptr;
    QComboBox* designations_ = nullptr;
    TZEQBox* box_;
    bool fixedColumn_;
    int designationKey_;
    TGridLayout layout_;
    bool gaugeDrag_ = false;
    bool boxClosing_ = false;
    // The last key in the grid was Enter.
    bool enterFlag_ = false;
};

} // namespace velto
