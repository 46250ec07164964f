// The material window: one material file in an MDI child of the main
// window, with its standard boards, its filler parts and its settings. The
// window keeps the material file open (and registered) from opening to
// closing; the file itself is read and written by app/materials.
#pragma once

#include "common/Records.h"
#include "order/DeskGrid.h"

#include <QPointer>
#include <QTableWidget>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;

namespace velto {

class TMmInch;
class TZEQBox;
class TZEQCheckbox;
class TZEQProgressBar;
class TZEQRadioButton;
class TZEQRPanel;
class TZEQRPanelClickBm;
class TZEQSeite;
class TZEQSeiteControl;
class TFormMat;

// The grid of the material window: record i of its list is in row i (the
// header is the title row), one empty row after the last record takes a
// new one. Keys, the cell editor and the current-cell change go to the
// window, which decides what they do.
class TMatGrid : public QTableWidget {
    Q_OBJECT
public:
    TMatGrid(TFormMat* Form, bool Boards, QWidget* Parent);
    bool Boards() const { return boards_; }
    // Whether the cell editor is open.
    bool Editing() const { return state() == QAbstractItemView::EditingState; }
    QWidget* Editor() const;
    // Opens the editor of the current cell.
    void OpenEditor();
    // Closes the editor; Commit takes its text into the cell first.
    void CloseEditor(bool Commit);
    // The editor the delegate made last.
    void SetEditor(QWidget* Editor) { editor_ = Editor; }

protected:
    void keyPressEvent(QKeyEvent*) override;
    void currentChanged(const QModelIndex& Current, const QModelIndex& Previous) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void focusOutEvent(QFocusEvent*) override;
    bool edit(const QModelIndex& Index, EditTrigger Trigger, QEvent* Event) override;

private:
    friend class TFormMat;
    TFormMat* form_;
    bool boards_;
    QPointer<QWidget> editor_;
};

class TFormMat : public QWidget {
    Q_OBJECT
public:
    // Owner: the main window (or a test), which shows it as its MDI child.
    explicit TFormMat(QWidget* Owner = nullptr);
    ~TFormMat() override;

    // ---- Controls ----
    TZEQSeiteControl* PageControl1 = nullptr;
    TZEQSeite *TabSheet1 = nullptr, *TabSheet3 = nullptr;
    TMatGrid* STDGrid = nullptr;
    TMatGrid* FGrid = nullptr;
    QGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr, *GroupBox3 = nullptr, *GroupBox8 = nullptr,
              *GroupBox9 = nullptr, *Drehbarkeit = nullptr, *GroupBoxInfo = nullptr;
    TMmInch *Matstarke = nullptr, *MmInch1 = nullptr, *MmInch2 = nullptr, *MmInch3 = nullptr,
            *Plattenpreism = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label13 = nullptr, *Label14 = nullptr, *Label15 = nullptr,
           *Label16 = nullptr, *Label17 = nullptr, *Label18 = nullptr, *Label19 = nullptr;
    TZEQRadioButton *Drehbarkeitnein = nullptr, *Drehbarkeitja = nullptr, *Drehbarkeitwahlfrei = nullptr;
    QLineEdit* INfo[11] = {};   // INfo[1] .. INfo[10]
    QLabel* InfoLabel[11] = {}; // Label3 .. Label12
    QComboBox* Bezeichnung = nullptr;
    TZEQCheckbox* Fverwenden = nullptr;
    TZEQRPanel* Panel1 = nullptr;
    TZEQRPanelClickBm* ZEQRPanelClickBm2 = nullptr; // close
    // Scroll panels (vertical and horizontal) of the board and filler grid.
    TZEQRPanel *STDVScroll = nullptr, *STDHScroll = nullptr, *FVScroll = nullptr, *FHScroll = nullptr;
    TZEQRPanelClickBm *ZEQRPanelClickBm10 = nullptr, *ZEQRPanelClickBm11 = nullptr, *ZEQRPanelClickBm12 = nullptr,
                      *ZEQRPanelClickBm13 = nullptr, *ZEQRPanelClickBm14 = nullptr, *ZEQRPanelClickBm15 = nullptr,
                      *ZEQRPanelClickBm16 = nullptr, *ZEQRPanelClickBm17 = nullptr, *ZEQRPanelClickBm18 = nullptr,
                      *ZEQRPanelClickBm19 = nullptr, *ZEQRPanelClickBm20 = nullptr, *ZEQRPanelClickBm21 = nullptr,
                      *ZEQRPanelClickBm22 = nullptr, *ZEQRPanelClickBm23 = nullptr, *ZEQRPanelClickBm24 = nullptr,
                      *ZEQRPanelClickBm25 = nullptr;
    TZEQProgressBar *Gauge1 = nullptr, *Gauge2 = nullptr, *Gauge5 = nullptr, *Gauge6 = nullptr;
    QMenu *STDGridPopUp = nullptr, *FGridPopUp = nullptr, *STDSpaltenea = nullptr, *FSpaltenea = nullptr;
    QAction *MenuItem3 = nullptr, *MenuItem2 = nullptr;
    TZEQBox* ZEQBox1 = nullptr;
    std::string MatCaption;

    // ---- Operations of the openers ----
    // Keeps FileName as the window's path; the material's name is the file
    // name without folder and extension; caption, record name and hint
    // follow; both grids get their columns.
    void SetMaterialFileName(const std::string& FileName);
    // Reads the material from an open file (a descriptor at the start of
    // the file) which the window then keeps; Share is the way it was opened
    // (held deny-write, or read-only after the user accepted a
    // write-protected file). The file is registered as held by the window.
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
    int Tag = 0;

    // A key in the cell editor of Grid; True when the window handled it.
    bool EditorKeyEvent(TMatGrid* Grid, QKeyEvent* e) { return EditorKey(Grid, e); }

    // ---- The window's own steps ----
    void ApplyLanguageTexts();
    void ReadColumnTables();
    void SetupGridColumns(TMatGrid* Grid);
    void ShowMaterial();
    void ShowDefaults();
    void ReadBackBoards();
    void ReadBackFillers();
    // Force: take every setting, also number edits left as they were shown.
    void ReadBackSettings(bool Force = false);
    void UpdateScrollers(TMatGrid* Grid);
    void LoadDesignations();
    void SaveDesignations();
    void PlaceDesignationBox();
    void NextCell(TMatGrid* Grid);
    void FinishIntegerCell(TMatGrid* Grid);
    void FinishLengthCell(TMatGrid* Grid);
    // Column moved by dragging its title from grid index From to To.
    void ColumnMoved(TMatGrid* Grid, int From, int To);
    // Column submenu entry of key n (1-based) clicked.
    void ColumnEntryClick(TMatGrid* Grid, int Key);
    // The key (1-based) shown in a grid column, -1 for none; its state.
    int KeyOfColumn(const TMatGrid* Grid, int Col) const;
    int ColumnStateOf(const TMatGrid* Grid, int Col) const;
    int ColumnOfKey(const TMatGrid* Grid, int Key) const;
    const TGridColumns& GridColumns(const TMatGrid* Grid) const;
    const std::vector<TLayoutEntry>& ColumnTable(const TMatGrid* Grid) const;
    // Scroll button of a grid: Step rows (Vertical) or columns, negative up/left.
    void Scroll(TMatGrid* Grid, bool Vertical, int Step);

protected:
    void closeEvent(QCloseEvent*) override;
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject*, QEvent*) override;

private:
    friend class TMatGrid;
    void FormCreate();
    void BuildControls();
    void BuildScroller(TMatGrid* Grid, QWidget* Parent, TZEQRPanel*& V, TZEQRPanel*& H, TZEQProgressBar*& GV,
                       TZEQProgressBar*& GH, TZEQRPanelClickBm* (&Buttons)[8]);
    void SetNameFromPath();
    void ReleaseFile();
    void KeepFile(int Handle, int Share);
    // Grid handlers.
    void GridKeyDown(TMatGrid* Grid, QKeyEvent* e);
    bool EditorKey(TMatGrid* Grid, QKeyEvent* e);
    bool GridKeyPress(TMatGrid* Grid, const QString& Text);
    void GridSetEditText(TMatGrid* Grid, int Row, int Col);
    void GridSelectCell(TMatGrid* Grid, int Row, int Col);
    void GridDblClick(TMatGrid* Grid, int Row, int Col);
    void GridEditStarted(TMatGrid* Grid, int Row, int Col);
    void EnterCell(TMatGrid* Grid);
    void DeleteSelectedRows(TMatGrid* Grid);
    void ToggleFlag(TMatGrid* Grid, int Row, int Col, int Value);
    bool AddRecordForRow(TMatGrid* Grid, int Row);
    int RecordCount(const TMatGrid* Grid) const;
    std::string CellText(const TMatGrid* Grid, int Row, int Col) const;
    void SetCellText(TMatGrid* Grid, int Row, int Col, const std::string& Text);
    std::string ShownValue(const TMatGrid* Grid, int Record, int Key) const;
    void ShowGrid(TMatGrid* Grid);
    void BuildColumnMenu(TMatGrid* Grid);
    void DesignationDone(bool MoveOn);
    bool AskSave();

    TMatDat mat_;
    std::string path_;
    int handle_ = -1;
    std::vector<TLayoutEntry> stdCols_, fCols_;
    std::vector<int> stdState_, fState_;
    TGridColumns stdGridCols_, fGridCols_;
    TMatGrid* editGrid_ = nullptr;
    int editCol_ = -1, editRow_ = -1;
    std::string editText_;
    bool enterFlag_ = false;
    bool loaded_ = false;
    bool gaugeDrag_ = false;
    bool updating_ = false;
    bool closing_ = false;
    // The material as last read, created or saved (in its file form), so
    // that closing asks only when something changed since.
    std::string savedText_;
    void RememberSaved();
    bool ChangedSinceSaved();
    bool counted_ = false;
    // The tolerance values as last shown, so that an edit left unchanged
    // keeps the stored millimetres.
    std::string tolShown_[2];
    Currency tolMM_[2];
    std::string marginShown_[2];
};

} // namespace velto
