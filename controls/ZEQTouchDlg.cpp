#include "controls/ZEQTouchDlg.h"

#include "common/Ini.h"
#include "common/Paths.h"
#include "common/Version.h"
#include "platform/CaseFold.h"
#include "platform/PathUtil.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QSplitter>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QStyle>

#include <algorithm>
#include <unistd.h>

namespace velto {

namespace {

TZEQTouchDlg::Responder& ResponderSlot()
{
    static TZEQTouchDlg::Responder r;
    return r;
}

constexpr int PathRole = Qt::UserRole + 1;
constexpr int FolderRole = Qt::UserRole + 2;

std::string ParentFolder(const std::string& folder)
{
    if (folder.size() <= 1)
        return folder;
    const auto slash = folder.rfind('/');
    if (slash == std::string::npos)
        return folder;
    return slash == 0 ? std::string("/") : folder.substr(0, slash);
}

std::string NoTrailingSlash(std::string p)
{
    while (p.size() > 1 && (p.back() == '/' || p.back() == '\\'))
        p.pop_back();
    return p;
}

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// The pictures of the dialog's small buttons, drawn on the transparent key
// colour (magenta, also in the bottom-left pixel).
QImage ToolPicture(const char* kind, int size)
{
    QImage img(size, size, QImage::Format_RGB32);
    img.fill(QColor(255, 0, 255));
    QPainter p(&img);
    const std::string k = kind;
    const QColor ink(30, 50, 90);
    const QColor folder(240, 200, 80);
    p.setPen(QPen(ink, 1));
    auto drawFolder = [&](int x, int y, int w, int h) {
        p.setBrush(folder);
        p.drawRect(x, y + 3, w, h - 3);
        p.drawRect(x, y, w / 3, 3);
    };
    auto drawSheet = [&](int x, int y, int w, int h) {
        p.setBrush(Qt::white);
        p.drawRect(x, y, w, h);
        for (int ly = y + 4; ly < y + h - 2; ly += 4)
            p.drawLine(x + 3, ly, x + w - 3, ly);
    };
    if (k == "list") {
        p.setBrush(ink);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 2; ++c) {
                p.drawRect(5 + c * 11, 6 + r * 5, 2, 2);
                p.drawLine(9 + c * 11, 7 + r * 5, 13 + c * 11, 7 + r * 5);
            }
    } else if (k == "details") {
        p.setBrush(ink);
        for (int r = 0; r < 4; ++r) {
            p.drawRect(5, 6 + r * 5, 2, 2);
            p.drawLine(10, 7 + r * 5, size - 6, 7 + r * 5);
        }
    } else if (k == "up") {
        drawFolder(4, 9, size - 9, size - 15);
        p.setPen(QPen(QColor(20, 110, 30), 3));
        p.drawLine(size / 2, size - 8, size / 2, 5);
        p.drawLine(size / 2, 5, size / 2 - 5, 10);
        p.drawLine(size / 2, 5, size / 2 + 5, 10);
    } else if (k == "newfolder") {
        drawFolder(4, 10, size - 11, size - 16);
        p.setPen(QPen(QColor(20, 110, 30), 3));
        p.drawLine(size - 8, 3, size - 8, 13);
        p.drawLine(size - 13, 8, size - 3, 8);
    } else if (k == "rename") {
        p.setBrush(Qt::white);
        p.drawRect(3, size / 2 - 6, size - 7, 12);
        p.setPen(QPen(ink, 2));
        p.drawLine(size / 2, size / 2 - 9, size / 2, size / 2 + 9);
        p.drawLine(6, size / 2, size / 2 - 3, size / 2);
    } else if (k == "copy") {
        drawSheet(4, 4, size - 15, size - 11);
        drawSheet(11, 10, size - 15, size - 13);
    } else if (k == "paste") {
        p.setBrush(QColor(180, 130, 70));
        p.drawRect(5, 5, size - 12, size - 9);
        drawSheet(12, 11, size - 16, size - 15);
    } else if (k == "delete") {
        p.setPen(QPen(QColor(200, 30, 30), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(8, 8, size - 9, size - 9);
        p.drawLine(size - 9, 8, 8, size - 9);
    } else if (k == "grip") {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        for (int y = 1; y + 2 < size; y += 3)
            p.drawRect(2, y, size - 4, 1);
    }
    p.end();
    img.setPixel(0, size - 1, qRgb(255, 0, 255));
    return ToRgb565(img);
}

// The splitter's handle: 16 pixels wide, with the first picture of the
// window's splitter pictures drawn transparently at (4, 4).
class TSplitterHandle : public QSplitterHandle {
public:
    TSplitterHandle(Qt::Orientation o, QSplitter* parent, const TZEQBmp16Arr* pictures)
        : QSplitterHandle(o, parent), pictures_(pictures)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (pictures_ && pictures_->Count() > 0)
            if (const TZEQBmp16* h = pictures_->Holder(0)) {
                if (!h->IsEmpty()) {
                    const QImage& pic = h->BitMap();
                    const std::uint16_t key = reinterpret_cast<const std::uint16_t*>(pic.constScanLine(pic.height() - 1))[0];
                    p.drawImage(QPoint(4, 4), KeyedImage(pic, key));
                }
            }
    }

private:
    const TZEQBmp16Arr* pictures_;
};

class TDlgSplitter : public QSplitter {
public:
    TDlgSplitter(QWidget* parent, const TZEQBmp16Arr* pictures) : QSplitter(Qt::Horizontal, parent), pictures_(pictures) {}

protected:
    QSplitterHandle* createHandle() override { return new TSplitterHandle(orientation(), this, pictures_); }

private:
    const TZEQBmp16Arr* pictures_;
};

} // namespace

// ------------------------------------------------------------ list views

class TListDetailsView : public QTreeView {
public:
    explicit TListDetailsView(TShellListView* owner) : QTreeView(owner), owner_(owner) {}
    void End(QWidget* editor)
    {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        QTreeView::closeEditor(editor, hint);
        owner_->EditorClosed(hint);
    }

private:
    TShellListView* owner_;
};

class TListIconView : public QListView {
public:
    explicit TListIconView(TShellListView* owner) : QListView(owner), owner_(owner) {}
    void End(QWidget* editor)
    {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        QListView::closeEditor(editor, hint);
        owner_->EditorClosed(hint);
    }

private:
    TShellListView* owner_;
};

TShellListView::TShellListView(QWidget* parent) : QWidget(parent)
{
    model_ = new QStandardItemModel(0, ColCount, this);
    model_->setHorizontalHeaderLabels({"Name", "Size", "Type", "Date Modified"});
    auto* details = new TListDetailsView(this);
    auto* list = new TListIconView(this);
    detailsView_ = details;
    listView_ = list;
    details->setModel(model_);
    list->setModel(model_);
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
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(details);
    stack_->addWidget(list);
    stack_->setCurrentWidget(details);
    storedWidths_.assign(ColCount, 0);
}

void TShellListView::SetFolder(const std::string& Folder)
{
    folder_ = Folder;
    Refresh();
}

void TShellListView::Refresh()
{
    model_->removeRows(0, model_->rowCount());
    if (folder_.empty())
        return;
    QDir dir(Q(folder_));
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
    std::sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) {
        if (a.folder != b.folder)
            return a.folder;
        return lessNoCase(a.name, b.name);
    });
    const QIcon dirIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
    for (const Entry& e : list) {
        auto* name = new QStandardItem(e.folder ? dirIcon : fileIcon, Q(e.name));
        name->setData(Q(joinPath(folder_, e.name)), PathRole);
        name->setData(e.folder, FolderRole);
        name->setEditable(true);
        QString sizeText, typeText;
        if (e.folder) {
            typeText = QStringLiteral("File folder");
        } else {
            sizeText = QLocale::system().toString((e.info.size() + 1023) / 1024) + QStringLiteral(" KB");
            const std::string ext = DlgFileExt(e.name);
            typeText = ext.empty() ? QStringLiteral("File") : Q(ext.substr(1)).toUpper() + QStringLiteral(" File");
        }
        auto* size = new QStandardItem(sizeText);
        size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* type = new QStandardItem(typeText);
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
}

int TShellListView::Count() const
{
    return model_->rowCount();
}

std::string TShellListView::DisplayName(int Row) const
{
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
    v->edit(i);
}

QWidget* TShellListView::Editor() const
{
    const QModelIndex i = selection_->currentIndex();
    if (!i.isValid())
        return nullptr;
    return ActiveView()->indexWidget(model_->index(i.row(), ColName));
}

void TShellListView::FinishEdit()
{
    QWidget* ed = Editor();
    if (!ed)
        return;
    if (details_)
        static_cast<TListDetailsView*>(detailsView_)->End(ed);
    else
        static_cast<TListIconView*>(listView_)->End(ed);
}

void TShellListView::EditorClosed(int Hint)
{
    if (OnEditorClosed)
        OnEditorClosed(Hint != QAbstractItemDelegate::RevertModelCache, Hint == QAbstractItemDelegate::SubmitModelCache);
}

void TShellListView::SetStoredWidths(const std::vector<int>& Widths)
{
    storedWidths_.assign(ColCount, 0);
    QHeaderView* h = detailsView_->header();
    bool any = false;
    for (int c = 0; c < ColCount && c < static_cast<int>(Widths.size()); ++c)
        any = any || Widths[c] > 0;
    if (any) {
        h->setMinimumSectionSize(5);
        h->setMaximumSectionSize(424);
    }
    for (int c = 0; c < ColCount && c < static_cast<int>(Widths.size()); ++c) {
        if (Widths[c] > 0) {
            storedWidths_[c] = std::clamp(Widths[c], 5, 424);
            h->resizeSection(c, storedWidths_[c]);
        }
    }
    AutoSizeColumns();
}

int TShellListView::ColumnWidth(int Col) const
{
    return detailsView_->header()->sectionSize(Col);
}

// ------------------------------------------------------------ folder tree

TShellTree::TShellTree(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* n) { Populate(n); });
}

std::string TShellTree::PathOf(const QTreeWidgetItem* Node)
{
    return Node ? Node->data(0, PathRole).toString().toStdString() : std::string();
}

void TShellTree::LoadPlaces(const std::vector<TDlgPlace>& Places)
{
    // Filling the tree chooses no folder; the caller positions it.
    const QSignalBlocker block(this);
    clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_DriveHDIcon);
    for (const TDlgPlace& p : Places) {
        auto* n = new QTreeWidgetItem(this, {Q(p.Caption)});
        n->setIcon(0, icon);
        n->setToolTip(0, Q(p.Path));
        n->setData(0, PathRole, Q(p.Path));
        n->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
}

void TShellTree::Populate(QTreeWidgetItem* Node)
{
    if (!Node || Node->data(0, FolderRole).toBool())
        return;
    Node->setData(0, FolderRole, true); // read
    const QDir dir(Node->data(0, PathRole).toString());
    QStringList names = dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
    std::vector<std::string> sorted;
    for (const QString& n : names)
        sorted.push_back(n.toStdString());
    std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) { return lessNoCase(a, b); });
    const QIcon icon = style()->standardIcon(QStyle::SP_DirIcon);
    const std::string base = PathOf(Node);
    for (const std::string& n : sorted) {
        auto* c = new QTreeWidgetItem(Node, {Q(n)});
        c->setIcon(0, icon);
        c->setData(0, PathRole, Q(joinPath(base, n)));
        c->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    if (sorted.empty())
        Node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void TShellTree::Reload(QTreeWidgetItem* Node)
{
    if (!Node || !Node->data(0, FolderRole).toBool())
        return;
    const bool expanded = Node->isExpanded();
    qDeleteAll(Node->takeChildren());
    Node->setData(0, FolderRole, false);
    Populate(Node);
    Node->setExpanded(expanded);
}

QTreeWidgetItem* TShellTree::NodeFor(const std::string& Folder)
{
    const std::string target = NoTrailingSlash(Folder);
    QTreeWidgetItem* best = nullptr;
    std::size_t bestLen = 0;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* n = topLevelItem(i);
        const std::string p = PathOf(n);
        const bool under = target == p || p == "/" || target.compare(0, p.size() + 1, p + "/") == 0;
        if (under && (best == nullptr || p.size() > bestLen)) {
            best = n;
            bestLen = p.size();
        }
    }
    if (!best)
        return nullptr;
    std::string rest = target.size() > bestLen ? target.substr(bestLen) : std::string();
    QTreeWidgetItem* node = best;
    std::size_t pos = 0;
    while (pos < rest.size()) {
        while (pos < rest.size() && rest[pos] == '/')
            ++pos;
        if (pos >= rest.size())
            break;
        auto next = rest.find('/', pos);
        const std::string part = rest.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
        pos = next == std::string::npos ? rest.size() : next;
        Populate(node);
        QTreeWidgetItem* child = nullptr;
        for (int i = 0; i < node->childCount() && !child; ++i)
            if (node->child(i)->text(0).toStdString() == part)
                child = node->child(i);
        if (!child)
            return node;
        node->setExpanded(true);
        node = child;
    }
    return node;
}

// ------------------------------------------------------------ component

TZEQTouchDlg::TZEQTouchDlg(QObject* owner) : QObject(owner)
{
}

TZEQTouchDlg::~TZEQTouchDlg()
{
    delete form_;
}

void TZEQTouchDlg::SetResponder(Responder r)
{
    ResponderSlot() = std::move(r);
}

bool TZEQTouchDlg::Execute()
{
    QWidget* ownerWindow = nullptr;
    if (auto* w = qobject_cast<QWidget*>(parent()))
        ownerWindow = w->window();
    delete form_;
    BtnColor = 11764830;
    BtnFocusColor = 14139050;
    form_ = new TTouchDlgForm(this, ownerWindow);
    TTouchDlgForm* form = form_;
    const bool noFont = foname.empty();
    form->ApplyDialogFont(noFont ? std::string("arial") : foname, noFont ? 1 : acharset);
    // The activation steps run once per run: a message box of the dialog
    // that closes would otherwise reset the filter and move the tree back
    // to InitialDir, and a corrected save name would land in another folder.
    form->FormActivate();
    if (ownerWindow) {
        const QPoint c = ownerWindow->geometry().center();
        form->move(c.x() - form->width() / 2, c.y() - form->height() / 2);
    } else if (QScreen* s = QGuiApplication::primaryScreen()) {
        form->move(s->geometry().center() - QPoint(form->width() / 2, form->height() / 2));
    }
    if (ResponderSlot()) {
        form->show();
        ResponderSlot()(*form);
        form->hide();
    } else {
        form->exec();
    }
    const bool result = form->Result();
    form_ = nullptr;
    delete form;
    return result;
}

// ------------------------------------------------------------ the window

TTouchDlgForm::TTouchDlgForm(TZEQTouchDlg* Component, QWidget* OwnerWindow)
    : QDialog(OwnerWindow, Qt::Dialog | Qt::FramelessWindowHint), dlg_(Component)
{
    setModal(true);
    setObjectName(QStringLiteral("TouchDlgForm"));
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
    Titelleiste->SetColor(11764830);
    Titelleiste->SetRBorderStyle(r3D);
    Titelleiste->SetCanFocusSet(false);
    Titelleiste->FontColor = clWhite;
    Titelleiste->SetCaptionLeft(12);
    Titelleiste->SetCaptionTop(4);
    QFont tf("arial");
    tf.setPixelSize(15);
    tf.setBold(true);
    Titelleiste->setFont(tf);
    Titelleiste->OnMouseDown = [this](QObject*, Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
        if (b == Qt::LeftButton) {
            dragging_ = true;
            dragStart_ = QPoint(x, y);
        }
    };
    Titelleiste->OnMouseMove = [this](QObject*, Qt::KeyboardModifiers, int x, int y) {
        if (dragging_)
            move(pos() + QPoint(x, y) - dragStart_);
    };
    Titelleiste->OnMouseUp = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { dragging_ = false; };
    Titelleiste->OnMouseLeave = [this](QObject*) { dragging_ = false; };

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
    Edit1->setEnabled(!dlg_->Opendialog);
    renameIndex_ = -1;
    Edit1->setText(Q(fileNamePart(toSlashes(dlg_->FileName))));
    QFont small("arial");
    small.setPointSize(10);
    QFont large("arial");
    large.setPixelSize(16);
    ShellTreeView1->setFont(dlg_->LargeFont ? large : small);
    ShellListView1->setFont(dlg_->LargeFont ? large : small);
    closeAllowed_ = true;
    dragging_ = false;

    connect(ShellTreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* n, QTreeWidgetItem*) {
        if (n)
            ShowFolder(TShellTree::PathOf(n));
    });
    connect(ShellComboBox1, &QComboBox::activated, this, [this](int i) {
        if (fillingCombo_)
            return;
        const std::string p = ShellComboBox1->itemData(i).toString().toStdString();
        if (!p.empty())
            SetTreeViewPfad(p, ShellTreeView1);
    });
    connect(FilterComboBox1, &QComboBox::activated, this, [this](int) { FilterComboBox1Change(); });
    for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(ShellListView1->DetailsView()),
                                 static_cast<QAbstractItemView*>(ShellListView1->ListView())}) {
        connect(v, &QAbstractItemView::clicked, this, [this](const QModelIndex&) { ShellListView1Click(); });
        connect(v, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { ShellListView1DblClick(); });
        v->installEventFilter(this);
    }
    ShellListView1->OnEditorClosed = [this](bool committed, bool byEnter) {
        if (renameIndex_ < 0)
            return;
        if (committed)
            CompleteRename(byEnter);
        else
            CancelRename();
    };
    for (QObject* o : {static_cast<QObject*>(Edit1), static_cast<QObject*>(ShellTreeView1),
                       static_cast<QObject*>(ShellComboBox1), static_cast<QObject*>(FilterComboBox1)})
        o->installEventFilter(this);
}

TTouchDlgForm::~TTouchDlgForm()
{
    FormDestroy();
}

void TTouchDlgForm::SetupButton(TZEQRPanelClickBm* b, int w, int h, const QImage& picture, const char* hint)
{
    b->resize(w, h);
    b->SetRBorderStyle(r3D);
    b->SetTabStop(true);
    b->SetColor(dlg_->BtnColor);
    b->Bmp16Arr.BitMapAdd(picture);
    b->SetBmpIndex(0);
    b->SetBmpTransparent(true);
    b->SetBmpOffX((w - picture.width()) / 2);
    b->SetBmpOffY((h - picture.height()) / 2);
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
        ShellListView1->SetMask("*.*");
    }
    Titelleiste->SetCaption(dlg_->Title);
    ShellListView1->SetMultiSelect(dlg_->Multiselect);
    result_ = false;
    copyList_.clear();
    dlg_->BtnColor = 11764830;
    dlg_->BtnFocusColor = 14139050;

    ShellTreeView1->LoadPlaces(DlgPlaces());
    std::string start = toSlashes(dlg_->InitialDir());
    if (start.empty() || !folderExists(start))
        start = NoTrailingSlash(ProgPfad.empty() ? QDir::currentPath().toStdString() : ProgPfad);
    SetTreeViewPfad(start, ShellTreeView1);
    ReadLayout();
}

void TTouchDlgForm::ReadLayout()
{
    const std::string file = LayoutFile();
    SetTreeWidth(GetINIInt("width", "treeview", file, 259));
    const int style = GetINIInt("width", "viewstyle", file, 1);
    ShellListView1->SetDetails(style != 2);
    std::vector<int> widths;
    for (int c = 0; c < TShellListView::ColCount; ++c)
        widths.push_back(GetINIInt("width", "col" + std::to_string(c), file, 0));
    ShellListView1->SetStoredWidths(widths);
}

void TTouchDlgForm::FormShow()
{
    QPalette p = palette();
    p.setColor(QPalette::Window, ToQColor(14139050));
    setPalette(p);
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
    const int total = Splitter1->width() - Splitter1->handleWidth();
    Width = std::clamp(Width, 20, std::max(20, total - 20));
    Splitter1->setSizes({Width, total - Width});
}

// ------------------------------------------------------------ folders

void TTouchDlgForm::SetTreeViewPfad(const std::string& Path, TShellTree* Tree)
{
    std::string p = NoTrailingSlash(toSlashes(Path));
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
        const std::string parent = ParentFolder(p);
        if (parent == p)
            break;
        p = parent;
    }
}

void TTouchDlgForm::ShowFolder(const std::string& Folder)
{
    if (renameIndex_ >= 0)
        CancelRename();
    currentFolder_ = NoTrailingSlash(Folder);
    ShellListView1->SetFolder(currentFolder_);
    FillFolderCombo();
}

void TTouchDlgForm::FillFolderCombo()
{
    // The current folder with its parents, and the places, in path order.
    std::vector<std::string> paths;
    for (std::string p = currentFolder_; !p.empty();) {
        paths.push_back(p);
        const std::string parent = ParentFolder(p);
        if (parent == p)
            break;
        p = parent;
    }
    for (int i = 0; i < ShellTreeView1->topLevelItemCount(); ++i)
        paths.push_back(TShellTree::PathOf(ShellTreeView1->topLevelItem(i)));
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
    const int f = ShellListView1->FocusedRow();
    if (f >= 0 && ShellListView1->IsSelected(f))
        return f;
    const std::vector<int> sel = ShellListView1->SelectedRows();
    return sel.empty() ? -1 : sel.front();
}

void TTouchDlgForm::ChooseSelected()
{
    const std::vector<int> sel = ShellListView1->SelectedRows();
    if (sel.empty())
        return;
    dlg_->Files.clear();
    // Folders are never chosen: they are opened through the tree and the
    // folder box. A folder is told by what it is, not by its name.
    const int focused = ShellListView1->FocusedRow();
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
    dlg_->FilterIndex = i + 1;
}

// ------------------------------------------------------------ OK, Cancel

void TTouchDlgForm::OKBtnClick()
{
    if (renameIndex_ >= 0) {
        // The completion presses OK again.
        CompleteRename(true);
        return;
    }
    std::string name = Edit1->text().trimmed().toStdString();
    if (name.empty())
        return;
    if (!dlg_->Opendialog) {
        const int fi = FilterComboBox1->currentIndex();
        const std::string ext =
            fi >= 0 && fi < static_cast<int>(filters_.size()) ? FilterDescriptionExt(filters_[fi].Description) : std::string();
        if (const char bad = CheckSaveName(name, ext)) {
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
    if (!closeAllowed_ || renameIndex_ >= 0)
        return;
    done(result_ ? QDialog::Accepted : QDialog::Rejected);
}

void TTouchDlgForm::closeEvent(QCloseEvent* e)
{
    if (!closeAllowed_ || renameIndex_ >= 0) {
        e->ignore();
        return;
    }
    result_ = false;
    QDialog::closeEvent(e);
}

void TTouchDlgForm::reject()
{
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
            if (renameIndex_ >= 0)
                CompleteRename(true);
            else
                OKBtnClick();
            return true;
        }
        if (press && escape) {
            CancelBtnClick();
            return true;
        }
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
    ShellListView1->ActiveView()->setFocus();
    SetTreeViewPfad(ParentFolder(currentFolder_), ShellTreeView1);
}

// ------------------------------------------------------------ file management

void TTouchDlgForm::ShowMessage(const std::string& Text, int Flags)
{
    ZEQBox1->Color1 = 13215627;
    ZEQBox1->Color2 = 11764830;
    ZEQBox1->MessageBox(Text, ProgName, Flags);
}

void TTouchDlgForm::NewFolderClick()
{
    if (CreateNewFolder(currentFolder_).empty()) {
        ShowMessage("Folder could not be created!");
        return;
    }
    ShellListView1->Refresh();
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
    renameIndex_ = row;
    renameOldName_ = ShellListView1->DisplayName(row);
    ShellListView1->StartEdit(row);
}

void TTouchDlgForm::CancelRename()
{
    renameIndex_ = -1;
    renameOldName_.clear();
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
    const std::string newName = ShellListView1->DisplayName(row);
    const std::string oldName = renameOldName_;
    const bool folder = ShellListView1->IsFolder(row);
    renameOldName_.clear();
    std::string chosen = oldName;
    bool refused = false;
    if (!newName.empty() && newName != oldName) {
        refused = true;
        // The family renamed is the one of the entry being renamed (not of
        // whatever the name field holds), and the new name must be a plain
        // name that takes no existing file's place.
        if (folder) {
            std::string check = newName;
            const char bad = CheckSaveName(check, std::string());
            const std::string to = joinPath(currentFolder_, newName);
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
                chosen = newBase + DlgFileExt(oldName);
                refused = false;
            }
        }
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
