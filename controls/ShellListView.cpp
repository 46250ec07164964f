/*
 * Shows the entries of one folder as a file-dialog list, either as a details view (name, size,
 * type, date) or as a wrapping icon list. Both views sit on one item model and one shared
 * selection, so switching views keeps the selected rows and the current row. Refresh rebuilds the
 * model from disk through the name mask, folders first, and the name item carries the full path
 * and the folder flag as extra data. Renaming runs through the active view's editor, and each
 * closed editor is reported through OnEditorClosed when it is set. Stored column widths replace
 * auto-sizing, but the size column is still widened to fit its numbers.
 */
#include "controls/ShellListView.h"

#include "controls/ZEQTouchDlgFiles.h"
#include "platform/CaseFold.h"
#include "platform/PathUtil.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLocale>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QStyle>

#include <algorithm>

namespace velto {

namespace {

// Extra data kept on each row's name item only, so lookups by row read column ColName.
constexpr int PathRole = Qt::UserRole + 1;
constexpr int FolderRole = Qt::UserRole + 2;

// The list speaks the language of Qt's own file views, whose translations
// follow the program's language: the heads of Qt's file model, and the
// kinds of Qt's file icon provider. Qt names no kind of a file by its
// extension, so that is the extension before Qt's word for a file.
QString HeadText(int Col)
{
    // These English strings must match the source texts of Qt's file model, otherwise translate
    // finds nothing and returns them unchanged.
    static const char* const heads[TShellListView::ColCount] = {"Name", "Size", "Type", "Date Modified"};
    return QCoreApplication::translate("QFileSystemModel", heads[Col]);
}

QString TypeText(const std::string& Name, bool Folder)
{
    if (Folder)
        return QCoreApplication::translate("QAbstractFileIconProvider", "File Folder");
    const QString file = QCoreApplication::translate("QAbstractFileIconProvider", "File");
    const std::string ext = DlgFileExt(Name);
    // The extension's first character is dropped, so an extension ".csv" reads "CSV File" in
    // English, and a name without one reads just "File".
    return ext.empty() ? file : QString::fromStdString(ext.substr(1)).toUpper() + QLatin1Char(' ') + file;
}

} // namespace

// A view of the list's model that ends an editor on request and reports
// every closed editor to the list.
template <class View>
class TListEditView : public View {
public:
    explicit TListEditView(TShellListView* owner) : View(owner), owner_(owner) {}
    void End(QWidget* editor)
    {
        // The editor's text is written to the model first; closing with NoHint then reports the
        // edit to the owner as kept but not submitted.
        this->commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        // Any closing of an editor, also by the delegate's own keys or by a loss of focus, passes
        // through here after the base view has closed it.
        View::closeEditor(editor, hint);
        owner_->EditorClosed(hint);
    }

private:
    TShellListView* owner_;
};

using TListDetailsView = TListEditView<QTreeView>;
using TListIconView = TListEditView<QListView>;

TShellListView::TShellListView(QWidget* parent) : QWidget(parent)
{
    model_ = new QStandardItemModel(0, ColCount, this);
    SetHeadTexts();
    auto* details = new TListDetailsView(this);
    auto* list = new TListIconView(this);
    detailsView_ = details;
    listView_ = list;
    details->setModel(model_);
    list->setModel(model_);
    // Created with the list as parent. Each view gets it only after setModel, because setModel
    // gives a view a selection model of its own.
    selection_ = new QItemSelectionModel(model_, this);
    details->setSelectionModel(selection_);
    list->setSelectionModel(selection_);
    details->setRootIsDecorated(false);
    details->setItemsExpandable(false);
    details->setUniformRowHeights(true);
    details->setAllColumnsShowFocus(true);
    details->header()->setStretchLastSection(false);
    details->header()->setSectionResizeMode(QHeaderView::Interactive);
    list->setViewMode(QListView::ListMode);
    list->setFlow(QListView::TopToBottom);
    list->setWrapping(true);
    list->setResizeMode(QListView::Adjust);
    list->setModelColumn(ColName);
    list->setIconSize(QSize(16, 16));
    for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(details), static_cast<QAbstractItemView*>(list)}) {
        // No trigger opens an editor; renaming starts only through StartEdit.
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(details);
    stack_->addWidget(list);
    stack_->setCurrentWidget(details);
    // Zero means no stored width, so AutoSizeColumns fits that column to its contents.
    storedWidths_.assign(ColCount, 0);
}

void TShellListView::SetFolder(const std::string& Folder)
{
    folder_ = Folder;
    Refresh();
}

void TShellListView::Refresh()
{
    // Emptied first, so an empty folder_ leaves an empty list.
    model_->removeRows(0, model_->rowCount());
    if (folder_.empty())
        return;
    QDir dir(QString::fromStdString(folder_));
    // Hidden and system entries are read too; only the mask below decides what is shown, and the
    // sort sets the order.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    struct Entry {
        std::string name;
        QFileInfo info;
        bool folder;
    };
    std::vector<Entry> list;
    for (const QFileInfo& fi : entries) {
        const std::string name = fi.fileName().toStdString();
        const bool folder = fi.isDir();
        if (DlgMaskShows(mask_, name, folder))
            list.push_back({name, fi, folder});
    }
    // Folders come before files; within each group, names are ordered by lessNoCase.
    std::sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) {
        if (a.folder != b.folder)
            return a.folder;
        return lessNoCase(a.name, b.name);
    });
    const QIcon dirIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
    for (const Entry& e : list) {
        auto* name = new QStandardItem(e.folder ? dirIcon : fileIcon, QString::fromStdString(e.name));
        // PathAt and IsFolder read these two values back by row.
        name->setData(QString::fromStdString(joinPath(folder_, e.name)), PathRole);
        name->setData(e.folder, FolderRole);
        name->setEditable(true);
        QString sizeText;
        if (!e.folder)
            sizeText = QLocale::system().toString((e.info.size() + 1023) / 1024) + QStringLiteral(" KB");
        auto* size = new QStandardItem(sizeText);
        size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* type = new QStandardItem(TypeText(e.name, e.folder));
        auto* date = new QStandardItem(QLocale::system().toString(e.info.lastModified(), QLocale::ShortFormat));
        for (QStandardItem* it : {size, type, date})
            it->setEditable(false);
        model_->appendRow({name, size, type, date});
    }
    AutoSizeColumns();
}

void TShellListView::AutoSizeColumns()
{
    for (int c = 0; c < ColCount; ++c)
        if (storedWidths_[c] <= 0)
            detailsView_->resizeColumnToContents(c);
    // A size is shown whole, also where a narrower width was kept: a cut
    // number reads as another size. Each row is measured, not only those
    // on screen.
    const QFontMetrics fm(detailsView_->font());
    int widest = 0;
    for (int r = 0; r < Count(); ++r)
        widest = std::max(widest, fm.horizontalAdvance(model_->item(r, ColSize)->text()));
    if (widest > 0) {
        // The margins a view item gives its text on either side.
        const int margin = detailsView_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, detailsView_) + 1;
        QHeaderView* h = detailsView_->header();
        // Example: a widest text of 60 px with a margin of 3 needs 66 px, capped at the header's
        // maximum (424 once widths were stored). The section only grows here, it never shrinks.
        const int needed = std::min(widest + 2 * margin, h->maximumSectionSize());
        if (h->sectionSize(ColSize) < needed)
            h->resizeSection(ColSize, needed);
    }
}

void TShellListView::SetHeadTexts()
{
    QStringList heads;
    for (int c = 0; c < ColCount; ++c)
        heads << HeadText(c);
    model_->setHorizontalHeaderLabels(heads);
}

void TShellListView::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Only a language change renames the heads and types; names, sizes and dates stay as they were
    // built.
    if (e->type() != QEvent::LanguageChange)
        return;
    SetHeadTexts();
    // The type is rebuilt from the name shown now, so a renamed entry takes the type of its new
    // extension.
    for (int r = 0; r < Count(); ++r)
        model_->item(r, ColType)->setText(TypeText(DisplayName(r), IsFolder(r)));
}

int TShellListView::Count() const
{
    return model_->rowCount();
}

std::string TShellListView::DisplayName(int Row) const
{
    // item returns null for a row out of range, which gives an empty name, and likewise an empty
    // path and false.
    const QStandardItem* it = model_->item(Row, ColName);
    return it ? it->text().toStdString() : std::string();
}

std::string TShellListView::PathAt(int Row) const
{
    const QStandardItem* it = model_->item(Row, ColName);
    return it ? it->data(PathRole).toString().toStdString() : std::string();
}

bool TShellListView::IsFolder(int Row) const
{
    const QStandardItem* it = model_->item(Row, ColName);
    return it && it->data(FolderRole).toBool();
}

// The first row whose shown name equals Name exactly; -1 when there is none.
int TShellListView::RowOf(const std::string& Name) const
{
    for (int r = 0; r < Count(); ++r)
        if (DisplayName(r) == Name)
            return r;
    return -1;
}

std::vector<int> TShellListView::SelectedRows() const
{
    std::vector<int> rows;
    for (int r = 0; r < Count(); ++r)
        if (IsSelected(r))
            rows.push_back(r);
    return rows;
}

bool TShellListView::IsSelected(int Row) const
{
    // Qt counts a row as selected only when all its columns are selected, which row-wise selection
    // here provides.
    return selection_->isRowSelected(Row, QModelIndex());
}

int TShellListView::FocusedRow() const
{
    const QModelIndex i = selection_->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void TShellListView::Select(const std::vector<int>& Rows, int Focused)
{
    selection_->clearSelection();
    if (Focused >= 0 && Focused < Count())
        selection_->setCurrentIndex(model_->index(Focused, 0), QItemSelectionModel::NoUpdate);
    for (int r : Rows)
        if (r >= 0 && r < Count())
            selection_->select(model_->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TShellListView::SetMultiSelect(bool Value)
{
    // Both views get the same mode, so switching views does not change what may be selected.
    const auto mode = Value ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
    detailsView_->setSelectionMode(mode);
    listView_->setSelectionMode(mode);
}

void TShellListView::SetDetails(bool Value)
{
    details_ = Value;
    stack_->setCurrentWidget(Value ? static_cast<QWidget*>(detailsView_) : static_cast<QWidget*>(listView_));
}

QAbstractItemView* TShellListView::ActiveView() const
{
    return details_ ? static_cast<QAbstractItemView*>(detailsView_) : static_cast<QAbstractItemView*>(listView_);
}

void TShellListView::StartEdit(int Row)
{
    QAbstractItemView* v = ActiveView();
    const QModelIndex i = model_->index(Row, ColName);
    v->setCurrentIndex(i);
    // The current row is set first because Editor and FinishEdit find the editor through it.
    v->edit(i);
}

QWidget* TShellListView::Editor() const
{
    const QModelIndex i = selection_->currentIndex();
    if (!i.isValid())
        return nullptr;
    // The editor is looked up on the name cell of the current row, and only in the view shown now.
    return ActiveView()->indexWidget(model_->index(i.row(), ColName));
}

void TShellListView::FinishEdit()
{
    QWidget* ed = Editor();
    if (!ed)
        return;
    // The cast matches the view types built in the constructor: details_ true means the tree view
    // is the one shown.
    if (details_)
        static_cast<TListDetailsView*>(detailsView_)->End(ed);
    else
        static_cast<TListIconView*>(listView_)->End(ed);
}

void TShellListView::EditorClosed(int Hint)
{
    // The first flag says the edit was not reverted (Escape gives RevertModelCache), the second
    // that it was submitted; End's NoHint thus gives true and false.
    if (OnEditorClosed)
        OnEditorClosed(Hint != QAbstractItemDelegate::RevertModelCache, Hint == QAbstractItemDelegate::SubmitModelCache);
}

void TShellListView::SetStoredWidths(const std::vector<int>& Widths)
{
    storedWidths_.assign(ColCount, 0);
    QHeaderView* h = detailsView_->header();
    bool any = false;
    // A single positive width limits every section to 5..424 pixels; with none stored, the header
    // keeps its default limits.
    for (int c = 0; c < ColCount && c < static_cast<int>(Widths.size()); ++c)
        any = any || Widths[c] > 0;
    if (any) {
        h->setMinimumSectionSize(5);
        h->setMaximumSectionSize(424);
    }
    for (int c = 0; c < ColCount && c < static_cast<int>(Widths.size()); ++c) {
        if (Widths[c] > 0) {
            // Widths are clamped, so 2 becomes 5 and 600 becomes 424; zero or a negative width
            // leaves the column to auto-size.
            storedWidths_[c] = std::clamp(Widths[c], 5, 424);
            h->resizeSection(c, storedWidths_[c]);
        }
    }
    // Runs after the widths are set, so that a stored size column narrower than its numbers is
    // widened again.
    AutoSizeColumns();
}

int TShellListView::ColumnWidth(int Col) const
{
    return detailsView_->header()->sectionSize(Col);
}

} // namespace velto
