/*
 * Runs a modal, frameless touch file dialog for a TZEQTouchDlg component. The constructor builds
 * controls at fixed positions, wires their clicks and installs this form as a key filter.
 * FormActivate then takes filters, title and start folder from the component, and ReadLayout loads
 * the layout from an INI file, which FormDestroy writes back once. The tree, the folder box and
 * the up button all lead through SetTreeViewPfad and ShowFolder to the list, and ChooseSelected
 * copies the chosen files into the component's Files, its FileName and the name field.
 * renameIndex_ marks an open rename and blocks closing, while closeAllowed_ and result_ decide how
 * EndDialog ends the dialog.
 */
#include "controls/TouchDlgForm.h"

#include "common/Ini.h"
#include "common/Paths.h"
#include "common/QtText.h"
#include "common/Version.h"
#include "controls/TouchDlgParts.h"
#include "controls/ZEQTouchDlg.h"
#include "platform/CaseFold.h"
#include "platform/PathUtil.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QSplitter>

#include <algorithm>
#include <cstdio>

namespace velto {

TTouchDlgForm::TTouchDlgForm(TZEQTouchDlg* Component, QWidget* OwnerWindow)
    : QDialog(OwnerWindow, Qt::Dialog | Qt::FramelessWindowHint), dlg_(Component)
{
    setModal(true);
    setObjectName(QStringLiteral("TouchDlgForm"));
    // The size is fixed; every child below is placed at absolute pixel positions inside it.
    setFixedSize(769, 367);

    SplitterBmp = new TZEQBmp16Array(this);
    SplitterBmp->BitMaps.BitMapAdd(ToolPicture("grip", 8));
    SplitterBmp->BitMaps.BitMapAdd(ToolPicture("grip", 8));

    ZEQRPanelBm1 = new TZEQRPanelClickBm(this);
    ZEQRPanelBm1->setGeometry(0, 0, 769, 367);
    ZEQRPanelBm1->SetColor(13215627);
    ZEQRPanelBm1->SetRBorderStyle(r3D);
    ZEQRPanelBm1->SetCanFocusSet(false);

    Titelleiste = new TZEQRPanelClickBm(ZEQRPanelBm1);
    Titelleiste->setGeometry(0, 0, 769, 25);
    Titelleiste->SetColor(TouchButtonColor);
    Titelleiste->SetRBorderStyle(r3D);
    Titelleiste->SetCanFocusSet(false);
    Titelleiste->FontColor = clWhite;
    Titelleiste->SetCaptionLeft(12);
    Titelleiste->SetCaptionTop(4);
    QFont tf("arial");
    tf.setPixelSize(15);
    tf.setBold(true);
    Titelleiste->setFont(tf);
    // Titelleiste is the drag handle, because the frameless window has no system title bar.
    MoveWindowByDragging(Titelleiste, this);

    QFont big("arial");
    big.setPixelSize(19);
    ShellComboBox1 = new QComboBox(ZEQRPanelBm1);
    ShellComboBox1->setGeometry(16, 28, 457, 31);
    QFont comboFont = big;
    comboFont.setBold(true);
    ShellComboBox1->setFont(comboFont);

    Panel1 = new QWidget(ZEQRPanelBm1);
    Panel1->setGeometry(16, 62, 699, 209);
    Splitter1 = new TDlgSplitter(Panel1, &SplitterBmp->BitMaps);
    Splitter1->setGeometry(0, 0, 699, 209);
    Splitter1->setHandleWidth(16);
    Splitter1->setChildrenCollapsible(false);
    ShellTreeView1 = new TShellTree(Splitter1);
    ShellListView1 = new TShellListView(Splitter1);
    Splitter1->addWidget(ShellTreeView1);
    Splitter1->addWidget(ShellListView1);
    // SetTreeWidth needs Splitter1's geometry, which is set above; 259 is also ReadLayout's
    // default.
    SetTreeWidth(259);

    Edit1 = new QLineEdit(ZEQRPanelBm1);
    Edit1->setGeometry(16, 280, 553, 30);
    Edit1->setFont(big);
    FilterComboBox1 = new QComboBox(ZEQRPanelBm1);
    FilterComboBox1->setGeometry(16, 318, 553, 32);
    FilterComboBox1->setFont(big);

    OKBtn = new TZEQRPanelClickBm(ZEQRPanelBm1);
    CancelBtn = new TZEQRPanelClickBm(ZEQRPanelBm1);
    Liste = new TZEQRPanelClickBm(ZEQRPanelBm1);
    Details = new TZEQRPanelClickBm(ZEQRPanelBm1);
    BitBtn = new TZEQRPanelClickBm(ZEQRPanelBm1);
    NewFolder = new TZEQRPanelClickBm(ZEQRPanelBm1);
    Rename = new TZEQRPanelClickBm(ZEQRPanelBm1);
    CopyF = new TZEQRPanelClickBm(ZEQRPanelBm1);
    Paste = new TZEQRPanelClickBm(ZEQRPanelBm1);
    Delete = new TZEQRPanelClickBm(ZEQRPanelBm1);
    OKBtn->move(578, 278);
    CancelBtn->move(578, 316);
    SetupButton(OKBtn, 177, 33, ControlPicture(QStringLiteral("btn_ok")), "");
    SetupButton(CancelBtn, 177, 33, ControlPicture(QStringLiteral("btn_cancel")), "");
    // The arrays are parallel: the i-th position, button, picture and hint belong to the same tool
    // button.
    const int topX[4] = {494, 558, 618, 678};
    TZEQRPanelClickBm* top[4] = {Liste, Details, BitBtn, NewFolder};
    const char* topPic[4] = {"list", "details", "up", "newfolder"};
    const char* topHint[4] = {"List", "Details", "Preview Folder", "New Folder"};
    for (int i = 0; i < 4; ++i) {
        top[i]->move(topX[i], 28);
        SetupButton(top[i], 33, 33, ToolPicture(topPic[i], 27), topHint[i]);
    }
    const int sideY[4] = {64, 120, 176, 234};
    TZEQRPanelClickBm* side[4] = {Rename, CopyF, Paste, Delete};
    const char* sidePic[4] = {"rename", "copy", "paste", "delete"};
    const char* sideHint[4] = {"Rename", "Copy", "Paste", "Delete"};
    for (int i = 0; i < 4; ++i) {
        side[i]->move(720, sideY[i]);
        SetupButton(side[i], 35, 35, ToolPicture(sidePic[i], 29), sideHint[i]);
    }
    OKBtn->OnClick = [this](QObject*) { OKBtnClick(); };
    CancelBtn->OnClick = [this](QObject*) { CancelBtnClick(); };
    Liste->OnClick = [this](QObject*) { ListeClick(); };
    Details->OnClick = [this](QObject*) { DetailsClick(); };
    BitBtn->OnClick = [this](QObject*) { BitBtn1Click(); };
    NewFolder->OnClick = [this](QObject*) { NewFolderClick(); };
    Rename->OnClick = [this](QObject*) { RenameClick(); };
    CopyF->OnClick = [this](QObject*) { CopyFClick(); };
    Paste->OnClick = [this](QObject*) { PasteClick(); };
    Delete->OnClick = [this](QObject*) { DeleteClick(); };

    ZEQBox1 = new TZEQBox(this);

    // Creation.
    dlg_->Files.clear();
    // In open mode the name field is disabled, so names come only from the list.
    Edit1->setEnabled(!dlg_->Opendialog);
    renameIndex_ = -1;
    Edit1->setText(Q(fileNamePart(toSlashes(dlg_->FileName))));
    QFont small("arial");
    small.setPointSize(10);
    QFont large("arial");
    large.setPixelSize(16);
    ShellTreeView1->setFont(dlg_->LargeFont ? large : small);
    ShellListView1->setFont(dlg_->LargeFont ? large : small);
    // closeAllowed_ starts true, so a close before any OK attempt is accepted.
    closeAllowed_ = true;

    // Choosing a tree node shows its folder. SetTreeViewPfad blocks tree signals, so its own
    // setCurrentItem does not come back through here.
    connect(ShellTreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* n, QTreeWidgetItem*) {
        if (n)
            ShowFolder(TShellTree::PathOf(n));
    });
    // fillingCombo_ ignores activations while FillFolderCombo rebuilds the box; each item's data
    // holds its path.
    connect(ShellComboBox1, &QComboBox::activated, this, [this](int i) {
        if (fillingCombo_)
            return;
        const std::string p = ShellComboBox1->itemData(i).toString().toStdString();
        if (!p.empty())
            SetTreeViewPfad(p, ShellTreeView1);
    });
    connect(FilterComboBox1, &QComboBox::activated, this, [this](int) { FilterComboBox1Change(); });
    // Both views get the same handlers and filter, since SetDetails shows either one.
    for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(ShellListView1->DetailsView()),
                                 static_cast<QAbstractItemView*>(ShellListView1->ListView())}) {
        connect(v, &QAbstractItemView::clicked, this, [this](const QModelIndex&) { ShellListView1Click(); });
        connect(v, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { ShellListView1DblClick(); });
        v->installEventFilter(this);
    }
    // renameIndex_ is already -1 when CompleteRename closes the editor itself, so that report is
    // ignored here.
    ShellListView1->OnEditorClosed = [this](bool committed, bool byEnter) {
        if (renameIndex_ < 0)
            return;
        if (committed)
            CompleteRename(byEnter);
        else
            CancelRename();
    };
    // These controls, like the list views, pass their keys through eventFilter for Enter and
    // Escape.
    for (QObject* o : {static_cast<QObject*>(Edit1), static_cast<QObject*>(ShellTreeView1),
                       static_cast<QObject*>(ShellComboBox1), static_cast<QObject*>(FilterComboBox1)})
        o->installEventFilter(this);
}

TTouchDlgForm::~TTouchDlgForm()
{
    // FormDestroy writes the layout; layoutWritten_ makes it run at most once.
    FormDestroy();
}

void TTouchDlgForm::SetupButton(TZEQRPanelClickBm* b, int w, int h, const QImage& picture, const char* hint)
{
    b->resize(w, h);
    b->SetRBorderStyle(r3D);
    b->SetTabStop(true);
    b->SetColor(dlg_->BtnColor);
    // The picture is centred: a 27-pixel picture on a 33-pixel button sits 3 pixels from each
    // edge.
    b->ShowPicture(picture, {(w - picture.width()) / 2, (h - picture.height()) / 2});
    // OK and Cancel pass an empty hint and get no tooltip.
    if (hint && *hint)
        b->setToolTip(QString::fromLatin1(hint));
    ApplyTouchButtonConvention(b, true, dlg_->BtnColor, dlg_->BtnFocusColor);
}

void TTouchDlgForm::ApplyDialogFont(const std::string& FontName, int Charset)
{
    const QString family = Q(FontName);
    QFont f = font();
    f.setFamily(family);
    setFont(f);
    // Every control keeps its size and weight and takes the family.
    for (QWidget* w : findChildren<QWidget*>()) {
        QFont wf = w->font();
        wf.setFamily(family);
        w->setFont(wf);
    }
    ZEQBox1->foname = FontName;
    ZEQBox1->acharset = Charset;
}

// ------------------------------------------------------------ activation

void TTouchDlgForm::FormActivate()
{
    // FilterComboBox1's item i matches filters_[i], which FilterComboBox1Change relies on.
    filters_ = ParseDlgFilter(dlg_->Filter);
    FilterComboBox1->clear();
    for (const TDlgFilter& f : filters_)
        FilterComboBox1->addItem(Q(f.Description));
    if (!filters_.empty()) {
        FilterComboBox1->setCurrentIndex(0);
        ShellListView1->SetMask(filters_[0].Mask);
        // The filter shown: callers that take FilterIndex without the user
        // touching the filter get the first one, not a stale value.
        dlg_->FilterIndex = 1;
    } else {
        // With no filter parsed, all names match "*.*".
        ShellListView1->SetMask("*.*");
    }
    Titelleiste->SetCaption(dlg_->Title);
    ShellListView1->SetMultiSelect(dlg_->Multiselect);
    result_ = false;
    copyList_.clear();
    dlg_->BtnColor = TouchButtonColor;
    dlg_->BtnFocusColor = TouchFocusColor;

    // The places must exist before SetTreeViewPfad, because NodeFor searches only the top-level
    // nodes.
    ShellTreeView1->LoadPlaces(DlgPlaces());
    std::string start = toSlashes(dlg_->InitialDir());
    // A missing or nonexistent initial folder falls back to ProgPfad, or to the process's current
    // folder when ProgPfad is empty.
    if (start.empty() || !folderExists(start))
        start = DlgTrimFolder(ProgPfad.empty() ? QDir::currentPath().toStdString() : ProgPfad);
    SetTreeViewPfad(start, ShellTreeView1);
    ReadLayout();
}

void TTouchDlgForm::ReadLayout()
{
    const std::string file = LayoutFile();
    SetTreeWidth(GetINIInt("width", "treeview", file, 259));
    // A viewstyle of 2 means the list view and any other value means details, matching the 1 or 2
    // that FormDestroy writes.
    const int style = GetINIInt("width", "viewstyle", file, 1);
    ShellListView1->SetDetails(style != 2);
    std::vector<int> widths;
    // There is one key per details column, col0 to col3, and 0 means automatic width.
    for (int c = 0; c < TShellListView::ColCount; ++c)
        widths.push_back(GetINIInt("width", "col" + std::to_string(c), file, 0));
    ShellListView1->SetStoredWidths(widths);
}

void TTouchDlgForm::FormShow()
{
    QPalette p = palette();
    p.setColor(QPalette::Window, ToQColor(TouchFocusColor));
    setPalette(p);
    // In open mode the keyboard starts in the list, and in save mode in the name field.
    if (dlg_->Opendialog)
        ShellListView1->ActiveView()->setFocus();
    else
        Edit1->setFocus();
}

void TTouchDlgForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TTouchDlgForm::FormDestroy()
{
    if (layoutWritten_)
        return;
    layoutWritten_ = true;
    const std::string file = LayoutFile();
    // An empty path writes nothing, but layoutWritten_ is still set.
    if (file.empty())
        return;
    WriteINIInt("width", "treeview", file, TreeWidth());
    WriteINIInt("width", "viewstyle", file, ShellListView1->Details() ? 1 : 2);
    for (int c = 0; c < TShellListView::ColCount; ++c)
        WriteINIInt("width", "col" + std::to_string(c), file, ShellListView1->ColumnWidth(c));
}

std::string TTouchDlgForm::LayoutFile()
{
    std::string folder = ProgPfad;
    if (folder.empty())
        folder = QCoreApplication::applicationDirPath().toStdString();
    return joinPath(folder, "TouchDLGFile.ini");
}

void TTouchDlgForm::WriteINIInt(const std::string& Section, const std::string& Key, const std::string& File, int Value)
{
    WriteIniInt(Section, Key, Value, File);
}

int TTouchDlgForm::GetINIInt(const std::string& Section, const std::string& Key, const std::string& File, int Default)
{
    return ReadIniInt(Section, Key, Default, File);
}

int TTouchDlgForm::TreeWidth() const
{
    const QList<int> s = Splitter1->sizes();
    return s.isEmpty() ? 0 : s[0];
}

void TTouchDlgForm::SetTreeWidth(int Width)
{
    // For Splitter1's 699 pixels less a 16-pixel handle, total is 683; the width is clamped to
    // 20..663, so 259 gives sizes {259, 424}.
    const int total = Splitter1->width() - Splitter1->handleWidth();
    Width = std::clamp(Width, 20, std::max(20, total - 20));
    Splitter1->setSizes({Width, total - Width});
}

// ------------------------------------------------------------ folders

void TTouchDlgForm::SetTreeViewPfad(const std::string& Path, TShellTree* Tree)
{
    // The loop climbs to the nearest existing ancestor, so if "/a/b/c" is missing and "/a/b"
    // exists, "/a/b" is shown. It stops without showing anything when DlgParentFolder returns its
    // input unchanged.
    std::string p = DlgTrimFolder(toSlashes(Path));
    while (!p.empty()) {
        if (folderExists(p)) {
            if (QTreeWidgetItem* node = Tree->NodeFor(p)) {
                // The node may stop short of the folder (a folder outside
                // every place); the list still shows the folder itself.
                const QSignalBlocker block(Tree);
                Tree->setCurrentItem(node);
                node->setExpanded(true);
            }
            ShowFolder(p);
            return;
        }
        const std::string parent = DlgParentFolder(p);
        if (parent == p)
            break;
        p = parent;
    }
}

void TTouchDlgForm::ShowFolder(const std::string& Folder)
{
    // Switching folders abandons an open rename, and CancelRename refreshes the list.
    if (renameIndex_ >= 0)
        CancelRename();
    currentFolder_ = DlgTrimFolder(Folder);
    ShellListView1->SetFolder(currentFolder_);
    FillFolderCombo();
}

void TTouchDlgForm::FillFolderCombo()
{
    // The current folder with its parents, and the places, in path order.
    std::vector<std::string> paths;
    // The loop climbs until DlgParentFolder returns the same path, collecting every ancestor.
    for (std::string p = currentFolder_; !p.empty();) {
        paths.push_back(p);
        const std::string parent = DlgParentFolder(p);
        if (parent == p)
            break;
        p = parent;
    }
    for (int i = 0; i < ShellTreeView1->topLevelItemCount(); ++i)
        paths.push_back(TShellTree::PathOf(ShellTreeView1->topLevelItem(i)));
    // Sorting by text and then unique drops places that are also ancestors, so each path appears
    // once.
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    fillingCombo_ = true;
    ShellComboBox1->clear();
    for (const std::string& p : paths) {
        ShellComboBox1->addItem(Q(p), Q(p));
        if (p == currentFolder_)
            ShellComboBox1->setCurrentIndex(ShellComboBox1->count() - 1);
    }
    fillingCombo_ = false;
}

// ------------------------------------------------------------ choosing

int TTouchDlgForm::FocusedSelectedRow() const
{
    // The focused row counts only while it is selected; otherwise the first selected row is used,
    // and -1 when none is selected.
    const int f = ShellListView1->FocusedRow();
    if (f >= 0 && ShellListView1->IsSelected(f))
        return f;
    const std::vector<int> sel = ShellListView1->SelectedRows();
    return sel.empty() ? -1 : sel.front();
}

void TTouchDlgForm::ChooseSelected()
{
    const std::vector<int> sel = ShellListView1->SelectedRows();
    // An empty selection leaves Files, FileName and the name field unchanged.
    if (sel.empty())
        return;
    dlg_->Files.clear();
    // Folders are never chosen: they are opened through the tree and the
    // folder box. A folder is told by what it is, not by its name.
    const int focused = ShellListView1->FocusedRow();
    // The focused file comes first and replaces the name field, and the other files follow after
    // ";". With "b.txt" focused and "a.txt" also selected, Files is b then a, the field is
    // "b.txt;a.txt" and FileName ends on a.
    if (focused >= 0 && ShellListView1->IsSelected(focused) && !ShellListView1->IsFolder(focused)) {
        const std::string path = ShellListView1->PathAt(focused);
        Edit1->setText(Q(ShellListView1->DisplayName(focused)));
        dlg_->Files.push_back(path);
        dlg_->FileName = path;
    }
    for (int r : sel) {
        if (ShellListView1->IsFolder(r))
            continue;
        const std::string path = ShellListView1->PathAt(r);
        // The case-insensitive check skips the focused file already added and any repeat.
        bool known = false;
        for (const std::string& f : dlg_->Files)
            known = known || equalsNoCase(f, path);
        if (known)
            continue;
        Edit1->setText(Edit1->text() + QStringLiteral(";") + Q(ShellListView1->DisplayName(r)));
        dlg_->Files.push_back(path);
        dlg_->FileName = path;
    }
}

bool TTouchDlgForm::SelectNames(const std::vector<std::string>& Names)
{
    std::vector<int> rows;
    for (const std::string& n : Names) {
        const int r = ShellListView1->RowOf(n);
        // This is all or nothing: one unknown name returns false and leaves the selection as it
        // was.
        if (r < 0)
            return false;
        rows.push_back(r);
    }
    ShellListView1->Select(rows, rows.empty() ? -1 : rows.front());
    ShellListView1Click();
    return true;
}

void TTouchDlgForm::ShellListView1Click()
{
    ChooseSelected();
}

void TTouchDlgForm::ShellListView1DblClick()
{
    // When only folders are selected, ChooseSelected adds nothing, the field stays empty and
    // OKBtnClick returns without closing.
    Edit1->clear();
    if (!ShellListView1->SelectedRows().empty()) {
        ChooseSelected();
        OKBtnClick();
    }
}

void TTouchDlgForm::FilterComboBox1Change()
{
    const int i = FilterComboBox1->currentIndex();
    if (i >= 0 && i < static_cast<int>(filters_.size()))
        ShellListView1->SetMask(filters_[i].Mask);
    ShellListView1->Refresh();
    // FilterIndex is 1-based, so no current item (-1) stores 0.
    dlg_->FilterIndex = i + 1;
}

// ------------------------------------------------------------ OK, Cancel

void TTouchDlgForm::OKBtnClick()
{
    // CompleteRename(true) calls OKBtnClick again once the rename is accepted.
    if (renameIndex_ >= 0) {
        // The completion presses OK again.
        CompleteRename(true);
        return;
    }
    std::string name = Edit1->text().trimmed().toStdString();
    if (name.empty())
        return;
    // Only save mode checks the typed name against the current filter's extension and joins it to
    // the current folder; in open mode FileName stays as ChooseSelected set it.
    if (!dlg_->Opendialog) {
        const int fi = FilterComboBox1->currentIndex();
        const std::string ext =
            fi >= 0 && fi < static_cast<int>(filters_.size()) ? FilterDescriptionExt(filters_[fi].Description) : std::string();
        if (const char bad = CheckSaveName(name, ext)) {
            // closeAllowed_ false keeps EndDialog and closeEvent from closing until a later OK or
            // Cancel sets it true again.
            closeAllowed_ = false;
            ShowMessage(NotAllowedMessage(bad));
            return;
        }
        dlg_->FileName = joinPath(currentFolder_, name);
    }
    result_ = true;
    closeAllowed_ = true;
    EndDialog();
}

void TTouchDlgForm::CancelBtnClick()
{
    if (renameIndex_ >= 0) {
        ShellListView1->FinishEdit();
        CancelRename();
    }
    result_ = false;
    closeAllowed_ = true;
    EndDialog();
}

void TTouchDlgForm::EndDialog()
{
    // No close happens while a rename is open, even after OK or Cancel.
    if (!closeAllowed_ || renameIndex_ >= 0)
        return;
    done(result_ ? QDialog::Accepted : QDialog::Rejected);
}

void TTouchDlgForm::closeEvent(QCloseEvent* e)
{
    // A window close is refused under the same rules as EndDialog; otherwise it counts as a
    // cancel.
    if (!closeAllowed_ || renameIndex_ >= 0) {
        e->ignore();
        return;
    }
    result_ = false;
    QDialog::closeEvent(e);
}

void TTouchDlgForm::reject()
{
    // Escape handled by QDialog comes here, so an open rename is cancelled before the dialog
    // rejects.
    CancelBtnClick();
}

void TTouchDlgForm::keyPressEvent(QKeyEvent* e)
{
    // Enter belongs to the focused control; the window has no default button.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TTouchDlgForm::eventFilter(QObject* watched, QEvent* event)
{
    const bool press = event->type() == QEvent::KeyPress;
    const bool release = event->type() == QEvent::KeyRelease;
    if (!press && !release)
        return QDialog::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    const bool escape = k->key() == Qt::Key_Escape;
    const bool isList = watched == ShellListView1->DetailsView() || watched == ShellListView1->ListView();
    if (watched == Edit1 && press) {
        // Enter in the name field acts as OK.
        if (enter) {
            OKBtnClick();
            // The Enter becomes a Tab, handled after this key.
            PostTab(false);
            return true;
        }
        if (escape) {
            CancelBtnClick();
            return true;
        }
    } else if (isList) {
        if (press && enter) {
            // During a rename, Enter accepts the new name and then presses OK.
            if (renameIndex_ >= 0) {
                CompleteRename(true);
            } else {
                // In open mode Enter opens the entries the list shows
                // selected, however they were selected (typing a name
                // selects its entry without choosing it). In save mode the
                // name field holds the name typed there.
                if (dlg_->Opendialog)
                    ChooseSelected();
                OKBtnClick();
            }
            return true;
        }
        if (press && escape) {
            CancelBtnClick();
            return true;
        }
        // On release of Left, Up, Right or Down, the view has already moved its selection, so
        // choosing follows the arrow keys. This is skipped while a rename is open.
        if (release && k->key() >= Qt::Key_Left && k->key() <= Qt::Key_Down && renameIndex_ < 0)
            ChooseSelected();
    } else if (press && escape &&
               (watched == ShellTreeView1 || watched == ShellComboBox1 || watched == FilterComboBox1)) {
        CancelBtnClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ------------------------------------------------------------ views

void TTouchDlgForm::ListeClick()
{
    ShellListView1->SetDetails(false);
}

void TTouchDlgForm::DetailsClick()
{
    ShellListView1->SetDetails(true);
}

void TTouchDlgForm::BitBtn1Click()
{
    // The list takes focus before the dialog moves to the parent of the current folder.
    ShellListView1->ActiveView()->setFocus();
    SetTreeViewPfad(DlgParentFolder(currentFolder_), ShellTreeView1);
}

// ------------------------------------------------------------ file management

void TTouchDlgForm::ShowMessage(const std::string& Text, int Flags)
{
    // Every message uses the dialog's panel and title colours.
    ZEQBox1->Color1 = 13215627;
    ZEQBox1->Color2 = TouchButtonColor;
    ZEQBox1->MessageBox(Text, ProgName, Flags);
}

void TTouchDlgForm::NewFolderClick()
{
    // An empty result from CreateNewFolder means the folder was not made.
    if (CreateNewFolder(currentFolder_).empty()) {
        ShowMessage("Folder could not be created!");
        return;
    }
    ShellListView1->Refresh();
    // The tree node is re-read only when it shows the current folder, so the new subfolder appears
    // under it.
    if (QTreeWidgetItem* n = ShellTreeView1->currentItem())
        if (TShellTree::PathOf(n) == currentFolder_)
            ShellTreeView1->Reload(n);
}

void TTouchDlgForm::RenameClick()
{
    ShellListView1->ActiveView()->setFocus();
    const int row = FocusedSelectedRow();
    if (row < 0)
        return;
    // From here until the editor ends, renameIndex_ blocks closing and sends OK, Enter and Cancel
    // to the rename.
    renameIndex_ = row;
    renameOldName_ = ShellListView1->DisplayName(row);
    ShellListView1->StartEdit(row);
}

void TTouchDlgForm::CancelRename()
{
    renameIndex_ = -1;
    renameOldName_.clear();
    // Refresh brings back the name shown before editing.
    ShellListView1->Refresh();
}

void TTouchDlgForm::CompleteRename(bool PressOk)
{
    if (renameIndex_ < 0)
        return;
    const int row = renameIndex_;
    // Clearing the index first: ending the editor reports back here.
    renameIndex_ = -1;
    ShellListView1->FinishEdit();
    // The new name is read from the list after FinishEdit has written the editor's text.
    const std::string newName = ShellListView1->DisplayName(row);
    const std::string oldName = renameOldName_;
    const bool folder = ShellListView1->IsFolder(row);
    renameOldName_.clear();
    std::string chosen = oldName;
    bool refused = false;
    // An empty or unchanged name renames nothing and counts as accepted, so OK can still proceed.
    if (!newName.empty() && newName != oldName) {
        refused = true;
        // The family renamed is the one of the entry being renamed (not of
        // whatever the name field holds), and the new name must be a plain
        // name that takes no existing file's place.
        if (folder) {
            std::string check = newName;
            const char bad = CheckSaveName(check, std::string());
            const std::string to = joinPath(currentFolder_, newName);
            // For a folder, a result of '.' from CheckSaveName is not treated as a refusal.
            if (bad && bad != '.')
                ShowMessage(NotAllowedMessage(bad));
            else if (!isPlainFileName(newName) || NameTakenNoCase(to) ||
                     ::rename(joinPath(currentFolder_, oldName).c_str(), to.c_str()) != 0)
                ShowMessage("Folder could not be renamed!");
            else {
                chosen = newName;
                refused = false;
            }
        } else {
            std::string newBase = DlgBaseName(newName);
            const char bad = CheckSaveName(newBase, std::string());
            if (bad || newBase.empty())
                ShowMessage(NotAllowedMessage(bad ? bad : '.'));
            else if (!RenameFamily(currentFolder_, DlgBaseName(oldName), newBase))
                ShowMessage("File could not be renamed!");
            else {
                // A file keeps its old extension: only the base name changes, across its whole
                // family.
                chosen = newBase + DlgFileExt(oldName);
                refused = false;
            }
        }
        // After a folder rename, the tree node of the current folder is re-read.
        if (QTreeWidgetItem* n = ShellTreeView1->currentItem())
            if (folder && TShellTree::PathOf(n) == currentFolder_)
                ShellTreeView1->Reload(n);
    }
    ShellListView1->Refresh();
    // The renamed entry stays chosen, so that the name field and Files
    // name the file as it is now called.
    const int r = ShellListView1->RowOf(chosen);
    if (r >= 0) {
        ShellListView1->Select({r}, r);
        if (!folder)
            ChooseSelected();
    }
    // A refused name leaves the dialog open with its message read.
    if (PressOk && !refused)
        OKBtnClick();
}

void TTouchDlgForm::CopyFClick()
{
    ShellListView1->ActiveView()->setFocus();
    copyList_.clear();
    // Paths are added only when no case-insensitive match is already listed.
    auto add = [this](const std::string& p) {
        for (const std::string& c : copyList_)
            if (equalsNoCase(c, p))
                return;
        copyList_.push_back(p);
    };
    for (int r : ShellListView1->SelectedRows()) {
        if (ShellListView1->IsFolder(r))
            continue; // folders are not copied
        const std::string path = ShellListView1->PathAt(r);
        // With CopySameNameFiles set, every file in the folder sharing the base name is copied
        // along.
        if (dlg_->CopySameNameFiles) {
            for (const std::string& f : SameBaseNameFiles(currentFolder_, DlgBaseName(fileNamePart(path))))
                add(f);
        } else {
            add(path);
        }
    }
}

void TTouchDlgForm::PasteClick()
{
    ShellListView1->ActiveView()->setFocus();
    if (copyList_.empty())
        return;
    const std::vector<std::string> targets = PasteTargets(copyList_, currentFolder_);
    // A target count different from the source count counts as failure; any failures produce a
    // single message.
    bool failed = targets.size() != copyList_.size();
    for (std::size_t i = 0; i < targets.size(); ++i)
        if (!CopyFileNoOverwrite(copyList_[i], targets[i]))
            failed = true;
    ShellListView1->Refresh();
    if (failed)
        ShowMessage("File could not be copied!");
}

void TTouchDlgForm::DeleteClick()
{
    const int row = FocusedSelectedRow();
    if (row < 0)
        return;
    const std::string path = ShellListView1->PathAt(row);
    QFileInfo info(Q(path));
    // Files, and links even to folders, are deleted without asking; family deletion applies only
    // to files when CopySameNameFiles is set.
    if (!ShellListView1->IsFolder(row) || info.isSymLink()) {
        // A link is removed as a link, never what it points to.
        DeleteFileOrFamily(path, dlg_->CopySameNameFiles && !ShellListView1->IsFolder(row));
    } else {
        // A folder and its files go only when the operator agrees.
        if (ZEQBox1->MessageBox("\"" + ShellListView1->DisplayName(row) + "\" :delete folder and its files?", ProgName,
                                MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        std::vector<std::string> failed;
        DeleteFolderFiles(path, failed);
        for (std::size_t i = 0; i < failed.size(); ++i)
            ShowMessage("File could not be deleted!");
        if (QTreeWidgetItem* n = ShellTreeView1->currentItem())
            if (TShellTree::PathOf(n) == currentFolder_)
                ShellTreeView1->Reload(n);
    }
    ShellListView1->Refresh();
}

} // namespace velto
