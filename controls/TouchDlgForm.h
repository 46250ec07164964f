// The window of the touch file dialog, 769 x 367 and borderless: the
// folder box, the folder tree and the file list side by side, the name field
// and the filter, OK and Cancel, and the buttons of the file management. It
// exists only while TZEQTouchDlg::Execute runs and reads and writes the
// component's properties.
#pragma once

#include "controls/ShellListView.h"
#include "controls/ShellTree.h"
#include "controls/TouchStyle.h"
#include "controls/ZEQBmps.h"
#include "controls/ZEQBox.h"
#include "controls/ZEQPages.h"
#include "controls/ZEQTouchDlgFiles.h"

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QSplitter;

namespace velto {

class TZEQTouchDlg;

class TTouchDlgForm : public QDialog {
    Q_OBJECT
public:
    TTouchDlgForm(TZEQTouchDlg* Component, QWidget* OwnerWindow);
    ~TTouchDlgForm() override;

    TZEQTouchDlg* Component() const { return dlg_; }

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
    friend struct TTouchDlgProbe;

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
    bool fillingCombo_ = false;
    bool layoutWritten_ = false;

    // The controls of the window definition.
    TZEQRPanelClickBm* ZEQRPanelBm1 = nullptr;
    TZEQRPanelClickBm* Titelleiste = nullptr;
    QComboBox* ShellComboBox1 = nullptr;
    QWidget* Panel1 = nullptr;
    TShellTree* ShellTreeView1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    TShellListView* ShellListView1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QComboBox* FilterComboBox1 = nullptr;
    TZEQRPanelClickBm* OKBtn = nullptr;
    TZEQRPanelClickBm* CancelBtn = nullptr;
    TZEQRPanelClickBm* Liste = nullptr;
    TZEQRPanelClickBm* Details = nullptr;
    TZEQRPanelClickBm* BitBtn = nullptr;
    TZEQRPanelClickBm* NewFolder = nullptr;
    TZEQRPanelClickBm* Rename = nullptr;
    TZEQRPanelClickBm* CopyF = nullptr;
    TZEQRPanelClickBm* Paste = nullptr;
    TZEQRPanelClickBm* Delete = nullptr;
    TZEQBox* ZEQBox1 = nullptr;
    TZEQBmp16Array* SplitterBmp = nullptr;
};

} // namespace velto
