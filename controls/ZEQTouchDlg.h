// The touch file dialog: a finger-sized open and save dialog with a folder
// tree, a file list, a name field and a filter, plus simple file management
// in the current folder (new folder, rename, copy, paste, delete; rename,
// copy and delete can take every file of the chosen file's base name, since
// an order is several files with one base name).
//
// The windows hold a TZEQTouchDlg, set its properties and call Execute. The
// dialog window TTouchDlgForm exists only during Execute.
//
// The file system is presented from "places" standing in for drives: the
// program folder, the order and material folders, the user's home, mounted
// removable media under /media and /run/media, and the root "/".
#pragma once

#include "controls/TouchStyle.h"
#include "controls/ZEQBmps.h"
#include "controls/ZEQBox.h"
#include "controls/ZEQPages.h"
#include "controls/ZEQTouchDlgFiles.h"

#include <QDialog>
#include <QListView>
#include <QTreeView>
#include <QTreeWidget>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QSplitter;
class QStackedLayout;
class QStandardItemModel;
class QItemSelectionModel;

namespace velto {

class TTouchDlgForm;

class TZEQTouchDlg : public QObject {
    Q_OBJECT
public:
    // Owner: the window whose dialog this is; the dialog is centred on it.
    explicit TZEQTouchDlg(QObject* owner = nullptr);
    ~TZEQTouchDlg() override;

    // Kept without a trailing path delimiter, except after a drive colon;
    // a one-character text is kept as it is.
    const std::string& InitialDir() const { return initialDir_; }
    void SetInitialDir(const std::string& Value) { initialDir_ = TrimInitialDir(Value); }

    std::string Filter;            // "description|mask|description|mask"
    std::string Title;
    bool Opendialog = false;       // open mode (true) or save mode (false)
    bool LargeFont = false;        // keep the large fonts of tree and list
    int FilterIndex = 0;           // 1-based filter shown when the run ended
    std::string FileName;
    bool CopySameNameFiles = false;
    bool Multiselect = false;
    std::string foname;            // font name, empty = "arial"
    int acharset = 0;
    // Full paths of the chosen files (open mode).
    std::vector<std::string> Files;
    // The button colours, set at each run.
    TColor BtnColor = 11764830;
    TColor BtnFocusColor = 14139050;

    // Runs the dialog; true when OK ended it. Then, in open mode, Files holds
    // the chosen files and FileName the last of them; in save mode FileName
    // is the current folder, "/" and the typed name without the filter's
    // extension (callers add the extension).
    bool Execute();

    // The dialog window while Execute runs, otherwise nullptr.
    TTouchDlgForm* Form() const { return form_; }

    // Runs in place of the modal loop (tests, headless runs): the dialog is
    // shown without a modal loop, the responder drives it (clicks, keys, or
    // the form's handlers), and Execute returns what the dialog ended with;
    // a dialog the responder leaves open counts as cancelled. Replaced, not
    // stacked; an empty responder restores the modal loop.
    using Responder = std::function<void(TTouchDlgForm& Form)>;
    static void SetResponder(Responder r);

private:
    std::string initialDir_;
    TTouchDlgForm* form_ = nullptr;
};

// The folder tree: the places at the top, folders below them, read when a
// node is expanded.
class TShellTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TShellTree(QWidget* parent = nullptr);
    // Rebuilds the top level from the places.
    void LoadPlaces(const std::vector<TDlgPlace>& Places);
    // The node of an existing folder, created along the way; nullptr when no
    // place leads to it.
    QTreeWidgetItem* NodeFor(const std::string& Folder);
    static std::string PathOf(const QTreeWidgetItem* Node);
    // Re-reads the children of a node that was read before.
    void Reload(QTreeWidgetItem* Node);

private:
    void Populate(QTreeWidgetItem* Node);
};

// The file list of the current folder: one model shown either as a list or
// as details, with one selection. Entries are folders first, then files,
// each sorted by name; hidden files are listed.
class TShellListView : public QWidget {
    Q_OBJECT
public:
    explicit TShellListView(QWidget* parent = nullptr);

    // Columns of the details view.
    enum { ColName, ColSize, ColType, ColDate, ColCount };

    void SetFolder(const std::string& Folder);
    const std::string& Folder() const { return folder_; }
    void SetMask(const std::string& Mask) { mask_ = Mask; }
    // Reads the folder again; the selection is lost.
    void Refresh();

    int Count() const;
    std::string DisplayName(int Row) const;
    std::string PathAt(int Row) const;
    bool IsFolder(int Row) const;
    int RowOf(const std::string& Name) const;

    // Selected rows in list order; the focused row (-1 when none).
    std::vector<int> SelectedRows() const;
    int FocusedRow() const;
    bool IsSelected(int Row) const;
    // Selects Rows, with Focused as the focused one (-1 keeps none).
    void Select(const std::vector<int>& Rows, int Focused);
    void SetMultiSelect(bool Value);

    bool Details() const { return details_; }
    void SetDetails(bool Value);
    QAbstractItemView* ActiveView() const;
    QTreeView* DetailsView() const { return detailsView_; }
    QListView* ListView() const { return listView_; }

    // In-place editing of an entry's name.
    void StartEdit(int Row);
    // Ends an open editor, taking its text.
    void FinishEdit();
    QWidget* Editor() const;
    // Called when the editor of an entry closes: Committed is true when the
    // text was taken (Enter or focus leaving), ByEnter when Enter ended it.
    std::function<void(bool Committed, bool ByEnter)> OnEditorClosed;

    // Column widths of the details view; 0 = automatic.
    void SetStoredWidths(const std::vector<int>& Widths);
    int ColumnWidth(int Col) const;

    QStandardItemModel* Model() const { return model_; }

private:
    friend class TListDetailsView;
    friend class TListIconView;
    void EditorClosed(int Hint);
    void AutoSizeColumns();

    std::string folder_;
    std::string mask_ = "*.*";
    bool details_ = true;
    QStandardItemModel* model_;
    QItemSelectionModel* selection_;
    QTreeView* detailsView_;
    QListView* listView_;
    QStackedLayout* stack_;
    std::vector<int> storedWidths_;
};

// The dialog window, 769 x 367, borderless.
class TTouchDlgForm : public QDialog {
    Q_OBJECT
public:
    TTouchDlgForm(TZEQTouchDlg* Component, QWidget* OwnerWindow);
    ~TTouchDlgForm() override;

    TZEQTouchDlg* Component() const { return dlg_; }

    TZEQRPanelClickBm* ZEQRPanelBm1;
    TZEQRPanelClickBm* Titelleiste;
    QComboBox* ShellComboBox1;
    QWidget* Panel1;
    TShellTree* ShellTreeView1;
    QSplitter* Splitter1;
    TShellListView* ShellListView1;
    QLineEdit* Edit1;
    QComboBox* FilterComboBox1;
    TZEQRPanelClickBm* OKBtn;
    TZEQRPanelClickBm* CancelBtn;
    TZEQRPanelClickBm* Liste;
    TZEQRPanelClickBm* Details;
    TZEQRPanelClickBm* BitBtn;
    TZEQRPanelClickBm* NewFolder;
    TZEQRPanelClickBm* Rename;
    TZEQRPanelClickBm* CopyF;
    TZEQRPanelClickBm* Paste;
    TZEQRPanelClickBm* Delete;
    TZEQBox* ZEQBox1;
    TZEQBmp16Array* SplitterBmp;

    // The font name and character set for every control of the window.
    void ApplyDialogFont(const std::string& FontName, int Charset);

    // Handlers.
    void FormActivate();
    void FormShow();
    void FormDestroy();
    void OKBtnClick();
    void CancelBtnClick();
    void ListeClick();
    void DetailsClick();
    void BitBtn1Click();
    void NewFolderClick();
    void RenameClick();
    void CopyFClick();
    void PasteClick();
    void DeleteClick();
    void ShellListView1Click();
    void ShellListView1DblClick();
    void FilterComboBox1Change();

    // Positions the folder tree on Path or its nearest existing parent, and
    // shows that folder.
    void SetTreeViewPfad(const std::string& Path, TShellTree* Tree);
    // Whether the medium of Path is ready.
    static bool CheckDriveOK(const std::string& Path) { return CheckDriveReady(Path); }
    static void WriteINIInt(const std::string& Section, const std::string& Key, const std::string& File, int Value);
    static int GetINIInt(const std::string& Section, const std::string& Key, const std::string& File, int Default);
    // TouchDLGFile.ini in the program folder.
    static std::string LayoutFile();

    // State read by the component and by tests.
    bool Result() const { return result_; }
    bool CloseAllowed() const { return closeAllowed_; }
    int RenameIndex() const { return renameIndex_; }
    const std::vector<std::string>& CopyList() const { return copyList_; }
    // The folder shown (without trailing "/", except "/").
    const std::string& CurrentFolder() const { return currentFolder_; }
    // Selects the named entries of the list, the first one focused, and
    // chooses them as a click does; false when a name is not listed.
    bool SelectNames(const std::vector<std::string>& Names);
    // Shows a folder in the list and the folder combo box.
    void ShowFolder(const std::string& Folder);
    int TreeWidth() const;
    void SetTreeWidth(int Width);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;

private:
    void SetupButton(TZEQRPanelClickBm* b, int w, int h, const QImage& picture, const char* hint);
    void ChooseSelected();
    void CompleteRename(bool PressOk);
    void CancelRename();
    void EndDialog();
    void FillFolderCombo();
    int FocusedSelectedRow() const;
    void ReadLayout();
    void ShowMessage(const std::string& Text, int Flags = 0);

    TZEQTouchDlg* dlg_;
    std::vector<std::string> copyList_;
    std::vector<TDlgFilter> filters_;
    std::string currentFolder_;
    bool result_ = false;
    bool closeAllowed_ = true;
    int renameIndex_ = -1;
    std::string renameOldName_;
    bool dragging_ = false;
    QPoint dragStart_;
    bool fillingCombo_ = false;
    bool layoutWritten_ = false;
};

} // namespace velto
