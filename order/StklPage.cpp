#include "order/StklPage.h"

#include "common/AppState.h"
#include "common/Defaults.h"
#include "common/Ini.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/QtText.h"
#include "common/Units.h"
#include "common/Version.h"
#include "controls/TouchScrollStrip.h"
#include "controls/ZEQBox.h"
#include "materials/MaterialFile.h"
#include "materials/MaterialOpen.h"
#include "order/OrderWidgets.h"
#include "order/StklModel.h"
#include "platform/FileRegistry.h"
#include "platform/PathUtil.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QFontMetrics>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace velto {

namespace {

bool IsArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

bool IsModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta;
}

std::string Utf8(char32_t ch)
{
    return S(QString::fromUcs4(&ch, 1));
}

std::string DropLastChar(const std::string& s)
{
    std::size_t e = s.size();
    while (e > 0 && (static_cast<unsigned char>(s[e - 1]) & 0xC0) == 0x80)
        --e;
    return e > 0 ? s.substr(0, e - 1) : std::string();
}

// Draws the text being typed in its cell instead of the stored value.
class TPendingTextDelegate : public QStyledItemDelegate {
public:
    TPendingTextDelegate(const TStklPage* Page, QObject* Parent) : QStyledItemDelegate(Parent), page_(Page) {}

protected:
    void initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const override
    {
        QStyledItemDelegate::initStyleOption(Option, Index);
        if (const std::string* t = page_->PendingText(Index.row(), Index.column()))
            Option->text = Q(*t);
    }

private:
    const TStklPage* page_;
};

} // namespace

// ---------------------------------------------------------------- the grid

TStklGrid::TStklGrid(TStklPage* Page, QWidget* Parent) : QTableView(Parent), page_(Page)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsMovable(true);
}

void TStklGrid::setCurrentCell(int Row, int Col)
{
    setCurrentIndex(model() ? model()->index(Row, Col) : QModelIndex());
}

void TStklGrid::keyPressEvent(QKeyEvent* e)
{
    if (!page_) {
        QTableView::keyPressEvent(e);
        return;
    }
    // While a combo lies over the cell, the keys are its keys, also when
    // they reach the grid (a key sent to the grid, or the grid refocused).
    // A key the combo ignores (a lone Shift, say) climbs back up to the
    // grid, the combo's ancestor; it ends here instead of going round again.
    if (forwarding_) {
        e->ignore();
        return;
    }
    for (QComboBox* box : {page_->Material, page_->Bezeichnung})
        if (!box->isHidden()) {
            const QScopedValueRollback handing(forwarding_, true);
            QApplication::sendEvent(box->lineEdit(), e);
            e->accept();
            return;
        }
    bool consumed = false;
    page_->GridSTKLKeyDown(e, consumed);
    if (consumed)
        return;
    const int key = e->key();
    char32_t ch = KeyChar(e);
    if (key == Qt::Key_Backspace)
        ch = 8;
    if (key == Qt::Key_Delete || key == Qt::Key_Escape || key == Qt::Key_Tab)
        ch = 0;
    if (ch != 0 && !(e->modifiers() & Qt::ControlModifier)) {
        page_->STKLGridKeyPress(ch);
        return;
    }
    if (IsArrow(key) || key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End
        || key == Qt::Key_Tab)
        QTableView::keyPressEvent(e);
}

void TStklGrid::keyReleaseEvent(QKeyEvent* e)
{
    if (page_)
        page_->STKLGridKeyUp();
    QTableView::keyReleaseEvent(e);
}

void TStklGrid::focusInEvent(QFocusEvent* e)
{
    QTableView::focusInEvent(e);
    if (page_)
        page_->STKLGridEnter();
}

void TStklGrid::focusOutEvent(QFocusEvent* e)
{
    QTableView::focusOutEvent(e);
    if (page_)
        page_->STKLGridExit();
}

void TStklGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    QTableView::mouseDoubleClickEvent(e);
    if (page_)
        page_->STKLGridDblClick();
}

void TStklGrid::mousePressEvent(QMouseEvent* e)
{
    if (!page_) {
        QTableView::mousePressEvent(e);
        return;
    }
    if (e->button() == Qt::RightButton) {
        const QModelIndex i = indexAt(e->position().toPoint());
        if (i.isValid() && i.row() < page_->RowCount() && !selectionModel()->isSelected(i))
            setCurrentCell(i.row(), i.column());
        if (page_->PumZusatdat)
            page_->PumZusatdat->popup(e->globalPosition().toPoint());
        return;
    }
    QTableView::mousePressEvent(e);
    // A click on another cell hides the combos; with the extra-data panel
    // open the panel's page keeps the focus.
    if (!page_->Zusatzdaten->isHidden())
        page_->Zusatzdaten->setFocus();
}

void TStklGrid::mouseReleaseEvent(QMouseEvent* e)
{
    QTableView::mouseReleaseEvent(e);
    if (page_)
        emit page_->scrollGaugesStale();
}

// ---------------------------------------------------------------- creation

TStklPage::TStklPage(TOrderDoc& Doc, TZEQBox* Box, TZEQSeiteControl* Pages)
    : TZEQSeite(Pages), doc_(Doc), box_(Box)
{
    setObjectName(QStringLiteral("AuftrStucklist"));
    model_ = new TStklModel(doc_.Ord, stklMap_, this);
    connect(model_, &TStklModel::textShortened, this, [] { Beep(); });
    // Texts typed or pasted widen their columns as texts read from a file do.
    connect(model_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& From, const QModelIndex& To) { FitDefaultColumns(From.row(), To.row()); });
    connect(model_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int From, int To) { FitDefaultColumns(From, To); });
    BuildPage();
    if (OfficeMode) {
        for (QComboBox* c : {Material, Bezeichnung}) {
            QFont f = c->font();
            f.setPointSize(10);
            c->setFont(f);
        }
    }
    ShowExtraDataPanel(false);
}

TStklPage::~TStklPage()
{
    Detach();
}

void TStklPage::Detach()
{
    if (detached_)
        return;
    detached_ = true;
    if (STKLGrid) {
        STKLGrid->Detach();
        if (STKLGrid->selectionModel())
            STKLGrid->selectionModel()->disconnect(this);
        STKLGrid->horizontalHeader()->disconnect(this);
        // The rows go with the window: the grid no longer reads them.
        STKLGrid->setModel(nullptr);
    }
    for (QObject* o : findChildren<QObject*>())
        o->removeEventFilter(this);
}

void TStklPage::BuildPage()
{
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("StripPanel"));
    strip->setFixedWidth(33);
    int y = 0;
    auto add = [&](TZEQRPanelClickBm*& b, const char* name, bool shown) {
        b = MakeOrderButton(strip, name, QRect(1, y, 31, 31), shown);
        if (!shown)
            b->setEnabled(false);
        y += 33;
    };
    add(optibutton, "optibutton", true);
    add(zusdatbutton, "zusdatbutton", false);
    add(matbutton, "matbutton", true);
    add(testbutton, "testbutton", false);
    add(errorlistbutton, "errorlistbutton", false);
    add(copybutton, "copybutton", true);
    add(pastebutton, "pastebutton", true);
    add(delbutton, "delbutton", true);
    add(printbutton, "printbutton", true);
    add(Listdef, "Listdef", false);
    Listdef->setEnabled(true);
    add(Sortauf, "Sortauf", true);
    add(Sortab, "Sortab", true);
    // Enabled once the print selection gives it its command.
    printbutton->setEnabled(false);
    BindClick(optibutton, [this] { emit runRequested(); });
    BindClick(zusdatbutton, [this] { PumZuInfClick(); });
    BindClick(matbutton, [this] { Material1Click(); });
    BindClick(testbutton, [this] { emit testRequested(); });
    BindClick(errorlistbutton, [this] { emit errorListRequested(); });
    BindClick(copybutton, [this] { KopieZeileClick(); });
    BindClick(pastebutton, [this] { PasteZeileClick(); });
    BindClick(delbutton, [this] { DelZeileClick(); });
    BindClick(Sortauf, [this] { Sortieren1Click(); });
    BindClick(Sortab, [this] { Sortierenabsteigend1Click(); });
    // The column popup opens beside the strip, at the top of the page.
    BindClick(Listdef, [this] { SPaltenPOPUP->popup(mapToGlobal(QPoint(33, 0))); });

    STKLGrid = new TStklGrid(this, this);
    STKLGrid->setObjectName(QStringLiteral("STKLGrid"));
    STKLGrid->setModel(model_);
    STKLGrid->setItemDelegate(new TPendingTextDelegate(this, STKLGrid));
    connect(STKLGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& c, const QModelIndex& p) { GridSelectCell(c.row(), c.column(), p.row(), p.column()); });

    QFont cf(Q(StdFont));
    cf.setBold(true);
    cf.setPixelSize(15);
    for (auto [box, name] : {std::pair{&Bezeichnung, "Bezeichnung"}, std::pair{&Material, "Material"}}) {
        QComboBox* c = new QComboBox(STKLGrid->viewport());
        c->setObjectName(QLatin1String(name));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setFont(cf);
        c->hide();
        c->installEventFilter(this);
        c->lineEdit()->installEventFilter(this);
        *box = c;
    }

    Zusatzdaten = new QWidget(this);
    Zusatzdaten->setObjectName(QStringLiteral("Zusatzdaten"));
    auto* zl = new QVBoxLayout(Zusatzdaten);
    auto edit = [&](QLineEdit*& e, const char* name, int max) {
        e = new QLineEdit(Zusatzdaten);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(max);
        e->installEventFilter(this);
        zl->addWidget(e);
    };
    edit(AuftrInfo, "AuftrInfo", 35);
    edit(Zusatzinfo, "Zusatzinfo", 35);
    edit(Info1, "Info1", 50);
    edit(Info2, "Info2", 50);
    edit(Einzelauftragsnummer, "Einzelauftragsnummer", 25);
    Einzelauftragsnummer->hide();
    ZEQRPanelClickBm52 = MakeOrderButton(Zusatzdaten, "ZEQRPanelClickBm52", QRect(0, 0, 31, 31));
    zl->addWidget(ZEQRPanelClickBm52);
    BindClick(ZEQRPanelClickBm52, [this] { ZusatzdatenButton1Click(); });

    auto* area = new QWidget(this);
    auto* row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(strip);
    row->addWidget(STKLGrid, 1);
    // The touch strips beside and below the grid stand in for scroll bars.
    strips_ = TTouchScrollStrips::Attach(STKLGrid, QStringLiteral("Gauge1"), QStringLiteral("Gauge2"));
    strips_->VerticalStrip()->setObjectName(QStringLiteral("Panel7"));
    strips_->HorizontalStrip()->setObjectName(QStringLiteral("Panel45"));
    // The splitter between the grid and the extra-data panel; its handle
    // goes with the panel.
    Splitter5 = new QSplitter(Qt::Vertical, this);
    Splitter5->setObjectName(QStringLiteral("Splitter5"));
    Splitter5->setChildrenCollapsible(false);
    Splitter5->addWidget(area);
    Splitter5->addWidget(Zusatzdaten);
    Splitter5->setStretchFactor(0, 1);
    connect(Splitter5, &QSplitter::splitterMoved, this, [this] { zusatzHeight_ = Zusatzdaten->height(); });
    auto* page = new QVBoxLayout(this);
    page->addWidget(Splitter5, 1);

    PumZusatdat = new QMenu(this);
    PumZusatdat->setObjectName(QStringLiteral("PumZusatdat"));
    SPaltenPOPUP = new QMenu(this);
    SPaltenPOPUP->setObjectName(QStringLiteral("SPaltenPOPUP"));
}

void TStklPage::UpdateScrollGauges() { strips_->Update(); }

void TStklPage::FocusGrid() { STKLGrid->setFocus(); }

std::vector<std::string> TStklPage::DesignationList() const
{
    std::vector<std::string> r;
    for (int i = 0; i < Bezeichnung->count(); ++i)
        r.push_back(S(Bezeichnung->itemText(i)));
    return r;
}

void TStklPage::SetPrintCommand(std::function<void()> Command)
{
    BindClick(printbutton, std::move(Command));
    printbutton->setEnabled(true);
}

void TStklPage::ApplyLanguageTexts()
{
    auto t = [](const char* s, const char* k) { return LangText(s, k); };
    auto tip = [](TZEQRPanelClickBm* b, const std::string& text) { b->setToolTip(Q(text)); };
    SetCaption(t("Auftr", "Stucklist"));
    tip(optibutton, t("Auftr", "Optimierens"));
    tip(zusdatbutton, t("Auftr", "Zusatzeinst"));
    tip(matbutton, t("FORMMAIN", "MMMatOffnen"));
    tip(copybutton, t("Auftr", "copyzeile"));
    tip(pastebutton, t("Auftr", "pastezeile"));
    tip(delbutton, t("Auftr", "Delzeile"));
    tip(printbutton, t("Auftr", "Drucken"));
    tip(errorlistbutton, t("Auftr", "Fehlerliste"));
    tip(testbutton, t("Auftr", "Stucklisttesten"));
    tip(Listdef, t("Konfig", "Spalte"));
    tip(Sortauf, t("Auftr", "Sortauf"));
    tip(Sortab, t("Auftr", "Sortab"));
    AuftrInfo->setPlaceholderText(Q(t("Auftr", "Auftragsinfo")));
    Zusatzinfo->setPlaceholderText(Q(t("Auftr", "Zusatzinfo")));
    Info1->setPlaceholderText(Q(t("Auftr", "Info1")));
    Info2->setPlaceholderText(Q(t("Auftr", "Info2")));
    Einzelauftragsnummer->setPlaceholderText(Q(t("Auftr", "Einzelauftragsnummer")));
    PumZusatdat->clear();
    auto item = [this](const std::string& text, std::function<void()> f) {
        QAction* a = PumZusatdat->addAction(Q(text));
        connect(a, &QAction::triggered, this, f);
        return a;
    };
    QAction* zu = item(t("Auftr", "Zusatzeinst"), [this] { PumZuInfClick(); });
    zu->setVisible(false);
    zu->setEnabled(false);
    item(t("Konfig", "STKL3"), [this] { Material1Click(); });
    item(t("Auftr", "copyzeile"), [this] { KopieZeileClick(); });
    item(t("Auftr", "pastezeile"), [this] { PasteZeileClick(); });
    item(t("Auftr", "Delzeile"), [this] { DelZeileClick(); });
    Spaltenea = PumZusatdat->addMenu(Q(t("Konfig", "Spalte")));
    item(t("Auftr", "Sortauf"), [this] { Sortieren1Click(); });
    item(t("Auftr", "Sortab"), [this] { Sortierenabsteigend1Click(); });
    // The column titles are language texts too.
    if (model_->columnCount() > 0)
        emit model_->headerDataChanged(Qt::Horizontal, 0, model_->columnCount() - 1);
}

void TStklPage::LoadDesignationList()
{
    const int fd = ::open(BezeichnungDatei.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    QStringList items;
    std::string line;
    while (ReadFileLine(fd, line) >= 1)
        items << Q(line);
    ::close(fd);
    items.sort(Qt::CaseInsensitive);
    Bezeichnung->addItems(items);
}

void TStklPage::FillMaterialCombo()
{
    Material->clear();
    for (const std::string& f : listFilesNoCase(Materiallistenpfad, "*.vmf")) {
        std::string name = f;
        if (const auto dot = name.rfind('.'); dot != std::string::npos)
            name.erase(dot);
        Material->addItem(Q(name));
    }
    MatListChanged = false;
}

// ---------------------------------------------------------------- layout

void TStklPage::ReloadLayout()
{
    ReadStklColumnMap(stklMap_, DesktopPfad, StatusDatei);
    LoadColumnLayout();
    zusatzHeight_ = std::max(0, ReadIniInt("Auftrag", "SplitterZusDatGrosse", 381, DesktopPfad));
    FillStklGrid();
}

void TStklPage::LoadColumnLayout()
{
    {
        // The columns change under the cursor, which keeps its cell.
        const QScopedValueRollback filling(filling_, true);
        const int row = STKLGrid->currentRow(), col = STKLGrid->currentColumn();
        ClearPending();
        LoadViewLayout(*STKLGrid, layout_, DesktopPfad, [this](const std::vector<int>& Keys) { model_->SetColumns(Keys); });
        if (row >= 0 && col >= 0)
            STKLGrid->setCurrentCell(std::min(row, model_->rowCount() - 1), std::min(col, model_->columnCount() - 1));
    }
    FitDefaultColumnsToTitles();
    BuildColumnMenus();
}

void TStklPage::SaveColumnLayout(const std::string& DeskFile)
{
    SaveGridLayout(*STKLGrid, layout_, DeskFile);
    WriteIniInt("Auftrag", "SplitterZusDatGrosse", zusatzHeight_, DesktopPfad);
}

void TStklPage::FitDefaultColumnsToTitles() { FitDefaultColumns(0, -1); }

void TStklPage::FitDefaultColumnsToRows() { FitDefaultColumns(0, RowCount() - 1); }

void TStklPage::FitDefaultColumns(int FirstRow, int LastRow)
{
    // A column the layout file says nothing about gets the default width,
    // which would cut most titles and material names: it is widened to
    // show its title and the texts read or typed (up to a limit, so that
    // one long name does not push the other columns off the page). Widths
    // the layout file gives are kept as they are.
    constexpr int MaxFittedWidth = 260;
    constexpr int MaxMeasuredRows = 500;
    auto& cols = layout_.Columns;
    if (!STKLGrid)
        return;
    const auto& rows = doc_.Ord.Elemente;
    FirstRow = std::max(FirstRow, 0);
    LastRow = std::min({LastRow, static_cast<int>(rows.size()) - 1, FirstRow + MaxMeasuredRows - 1});
    QHeaderView* h = STKLGrid->horizontalHeader();
    const QFontMetrics cells(STKLGrid->font());
    const int margin = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h) + 6;
    for (std::size_t c = 0; c < cols.Key.size() && c < cols.Width.size(); ++c) {
        const int n = cols.Key[c];
        if (n < 1 || cols.Width[c] < 0
            || !ReadIniStr("Auftrag", "STKL" + std::to_string(n), "", DesktopPfad).empty())
            continue;
        const QString text = model_->headerData(static_cast<int>(c), Qt::Horizontal).toString();
        int wanted = h->fontMetrics().horizontalAdvance(text) + margin;
        for (int r = FirstRow; r <= LastRow; ++r)
            wanted = std::max(wanted, std::min(MaxFittedWidth,
                                               cells.horizontalAdvance(Q(StklCellText(*rows[static_cast<std::size_t>(r)], n)))
                                                   + margin));
        if (wanted > cols.Width[c]) {
            cols.Width[c] = wanted;
            STKLGrid->setColumnWidth(static_cast<int>(c), wanted);
        }
    }
}

void TStklPage::BuildColumnMenus()
{
    // The column submenu of the grid's popup and the column popup of the
    // strip's Listdef button hold the same items.
    const auto& keys = layout_.Columns.Key;
    for (auto [menu, prefix] : {std::pair{Spaltenea, "STKLp"}, std::pair{SPaltenPOPUP, "STKLpx"}}) {
        if (!menu)
            continue;
        menu->clear();
        for (std::size_t c = 0; c < keys.size(); ++c) {
            const int n = keys[c];
            if (n < 1)
                continue;
            QAction* a = menu->addAction(Q(LangText("Konfig", "STKL" + std::to_string(n))));
            a->setObjectName(Q(prefix + std::to_string(n)));
            a->setCheckable(true);
            a->setChecked(!STKLGrid->isColumnHidden(static_cast<int>(c)));
            connect(a, &QAction::triggered, this, [this, n] { ToggleColumn(n); });
        }
    }
}

void TStklPage::ToggleColumn(int n)
{
    const int c = GridColumn(n);
    if (c < 0)
        return;
    const bool show = STKLGrid->isColumnHidden(c);
    STKLGrid->setColumnHidden(c, !show);
    if (show)
        STKLGrid->setColumnWidth(c, 60);
    // Both column menus show the column's new state.
    for (QMenu* menu : {Spaltenea, SPaltenPOPUP})
        for (const std::string& name : {"STKLp" + std::to_string(n), "STKLpx" + std::to_string(n)})
            if (QAction* a = menu ? menu->findChild<QAction*>(Q(name)) : nullptr)
                a->setChecked(show);
}

int TStklPage::LogicalColumn(int Col) const { return model_->LogicalColumn(Col); }

int TStklPage::GridColumn(int n) const { return model_->GridColumn(n); }

int TStklPage::ColumnKind(int Col) const
{
    const int n = LogicalColumn(Col);
    return n > 0 ? stklMap_[static_cast<std::size_t>(n - 1)].Kind : KindText;
}

// ---------------------------------------------------------------- cells

const std::string* TStklPage::PendingText(int Row, int Col) const
{
    return Row == pendingRow_ && Col == pendingCol_ && Row >= 0 ? &pendingText_ : nullptr;
}

std::string TStklPage::Cell(int Row, int Col) const
{
    if (const std::string* t = PendingText(Row, Col))
        return *t;
    return model_->Text(Row, Col);
}

std::string TStklPage::CellText(int Row, int n) const
{
    const int c = GridColumn(n);
    return c < 0 ? std::string() : Cell(Row, c);
}

void TStklPage::StoreCell(int Row, int Col, const std::string& Text)
{
    if (PendingText(Row, Col))
        ClearPending();
    model_->StoreText(Row, Col, Text);
}

void TStklPage::CloseEditor()
{
    editorOpen_ = false;
}

void TStklPage::RememberCell()
{
    rememberedCol_ = STKLGrid->currentColumn();
    rememberedRow_ = STKLGrid->currentRow();
    rememberedText_ = Cell(rememberedRow_, rememberedCol_);
}

std::vector<std::unique_ptr<TSTKL>>& TStklPage::Clipboard()
{
    static std::vector<std::unique_ptr<TSTKL>> own;
    return RowClipboard ? RowClipboard() : own;
}

void TStklPage::UpdateRowCount()
{
    emit rowCountChanged(RowCount());
}

void TStklPage::FillStklGrid()
{
    const QScopedValueRollback filling(filling_, true);
    const int col = STKLGrid->currentColumn();
    const int top = STKLGrid->currentRow();
    ClearPending();
    model_->SetMarkedRows(chosenErrorRow_, Zusatzdaten->isHidden() ? -1 : extraDataRow_);
    model_->Reset();
    UpdateRowCount();
    editing_ = false;
    CloseEditor();
    const int rows = model_->rowCount();
    const int row = top >= 0 && top < rows ? top : rows - 1;
    STKLGrid->setCurrentCell(row, std::max(0, col));
}

void TStklPage::STKLGridSetEditText(int Col, int Row, const std::string& Text)
{
    if (doc_.CollectiveShown) {
        editing_ = false;
        CloseEditor();
        return;
    }
    if (!model_->IsDataRow(Row))
        return;
    if (LogicalColumn(Col) == 0) {
        // A column that shows no logical column stores nothing; the cell
        // shows what was typed while it is the cursor cell.
        pendingRow_ = Row;
        pendingCol_ = Col;
        pendingText_ = Text;
        STKLGrid->viewport()->update(STKLGrid->visualRect(model_->index(Row, Col)));
        return;
    }
    // The row takes the text as it is typed (within the limits); the cell
    // goes on showing the typed text where the row would show it otherwise.
    const std::string shown = model_->StoreTyped(Row, Col, Text);
    if (shown != model_->Text(Row, Col)) {
        pendingRow_ = Row;
        pendingCol_ = Col;
        pendingText_ = shown;
    } else {
        ClearPending();
    }
    STKLGrid->viewport()->update(STKLGrid->visualRect(model_->index(Row, Col)));
}

bool TStklPage::RowInBlock(int Row) const
{
    return Row >= 0 && Row < RowCount() && doc_.Ord.Elemente[static_cast<std::size_t>(Row)]->Blockteil;
}

void TStklPage::BlockMessage()
{
    box_->MessageBox(ElistBlockteil, ProgName, MB_ICONINFORMATION);
}

// ---------------------------------------------------------------- keys

void TStklPage::GridSTKLKeyDown(QKeyEvent* e, bool& Consumed)
{
    const int key = e->key();
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const int row = STKLGrid->currentRow();
    const int col = STKLGrid->currentColumn();
    const bool withinRows = row >= 0 && row < RowCount();
    const int n = LogicalColumn(col);
    // The editor is locked while the extra-data panel is open and in a
    // collective order.
    if (!Zusatzdaten->isHidden() || doc_.CollectiveShown) {
        editing_ = false;
        CloseEditor();
        Consumed = true;
        return;
    }
    // Any key ends the red marking of a chosen error row; tick columns and
    // Shift alone open no editor.
    if (chosenErrorRow_ != -1) {
        chosenErrorRow_ = -1;
        FillStklGrid();
    }
    editing_ = ColumnKind(col) != KindTick;
    if (key == Qt::Key_Shift)
        editing_ = false;
    // The combo boxes of the designation and material columns: a key
    // opens the list over the cell. A typed character becomes the combo's
    // text, as it would replace the text of any other cell; other keys open
    // it on the cell's text. Tab and Escape move on or leave as elsewhere.
    const bool opensCombo = !ctrl && !IsArrow(key) && !IsModifierKey(key) && key != Qt::Key_Tab
                            && key != Qt::Key_Backtab && key != Qt::Key_Escape;
    if (opensCombo && withinRows) {
        QComboBox* box = ComboOfColumn(n);
        // An open editor holding text in the designation column keeps its
        // text (the key goes on).
        if (box == Bezeichnung && editorOpen_ && !TrimText(Cell(row, col)).empty())
            box = nullptr;
        if (box && box->isHidden()) {
            Consumed = true;
            if (RowInBlock(row)) {
                editing_ = false;
                BlockMessage();
                return;
            }
            const char32_t ch = KeyChar(e);
            const QString typed = ch >= 32 ? e->text() : QString();
            PlaceComboOverCell(box, typed.isEmpty() ? nullptr : &typed);
            return;
        }
    }
    // The shortcuts of the page's commands.
    if (ctrl) {
        switch (key) {
        case Qt::Key_O: emit runRequested(); Consumed = true; return;
        case Qt::Key_M: Material1Click(); Consumed = true; return;
        case Qt::Key_C: KopieZeileClick(); Consumed = true; return;
        case Qt::Key_V: PasteZeileClick(); Consumed = true; return;
        default: break;
        }
    }
    // Tick keys: Space toggles, 1 sets, 0 clears; only the rotatable
    // column stores.
    if (ColumnKind(col) == KindTick && withinRows
        && (key == Qt::Key_Space || key == Qt::Key_1 || key == Qt::Key_0)) {
        if (n == StklDrehbar) {
            const bool value = key == Qt::Key_Space ? !doc_.Ord.Elemente[static_cast<std::size_t>(row)]->drehbar
                                                    : key == Qt::Key_1;
            StoreCell(row, col, value ? "X" : "");
        }
        Consumed = true;
        return;
    }
    // Delete with no cell being typed deletes the selected rows.
    if (key == Qt::Key_Delete) {
        if (!editorOpen_ && RowCount() > 0 && withinRows)
            DeleteRows(true);
        Consumed = true;
        return;
    }
    // Enter, and Tab as well, takes the cell and moves on along the
    // Enter path.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || (key == Qt::Key_Tab && !ctrl)) && withinRows) {
        EnterPressed = true;
        const std::string text = Cell(row, col);
        bool movesOnly = false;
        switch (ColumnKind(col)) {
        case KindInteger:
            StoreCell(row, col, CommitIntegerText(text, rememberedText_, movesOnly));
            break;
        case KindLength:
            StoreCell(row, col, CommitLengthText(text, rememberedText_, movesOnly));
            break;
        case KindText:
            if (n == StklTeilbez)
                AddDesignation(text);
            else if (n == StklPlakb) {
                const std::string material = TrimText(text);
                AddMaterialRecordIfMissing(doc_.Ord, material);
                StoreCell(row, col, material);
                RemoveUnusedMaterialRecords(doc_.Ord);
            }
            break;
        default:
            break;
        }
        ClearPending();
        AdvanceStklCell();
        editing_ = false;
        Consumed = true;
        return;
    }
    // Any other key: Enter was not the last key; Backspace and the arrows
    // edit.
    EnterPressed = false;
    if (key == Qt::Key_Backspace || IsArrow(key))
        editing_ = true;
}

void TStklPage::NewRowFromKey()
{
    int row = 0;
    {
        // The cursor follows the new row; that is no move of the user's.
        const QScopedValueRollback filling(filling_, true);
        row = model_->AppendNewRow();
        STKLGrid->setCurrentCell(row, STKLGrid->currentColumn());
    }
    ApplyMaterialRotation(doc_.Ord.Elemente.back()->Plakb.str());
    AddMaterialRecordIfMissing(doc_.Ord, doc_.Ord.Elemente.back()->Plakb.str());
    RemoveUnusedMaterialRecords(doc_.Ord);
    UpdateRowCount();
}

void TStklPage::STKLGridKeyPress(char32_t Key)
{
    if (doc_.CollectiveShown) {
        editing_ = false;
        CloseEditor();
        return;
    }
    int row = STKLGrid->currentRow();
    const int col = STKLGrid->currentColumn();
    if (row == RowCount() && newRowFlag_) {
        NewRowFromKey();
        row = STKLGrid->currentRow();
        // The first key of a new row in a combo column opens the list with
        // the key as its text.
        if (QComboBox* box = ComboOfColumn(LogicalColumn(col)); box && Key >= 32 && row < RowCount()) {
            const QString typed = QString::fromUcs4(&Key, 1);
            PlaceComboOverCell(box, &typed);
            return;
        }
    }
    if (row >= RowCount() || col < 0)
        return;
    const int kind = ColumnKind(col);
    const bool accepted = KindAcceptsChar(kind, Key) && !(kind == KindText && Key == 13);
    if (!accepted) {
        editing_ = false;
        CloseEditor();
        return;
    }
    if (RowCount() > 0 && Zusatzdaten->isHidden() && RowInBlock(row)) {
        editing_ = false;
        BlockMessage();
        FillStklGrid();
        return;
    }
    if (kind == KindTick)
        return;
    editing_ = true;
    // The in-place editor: the first character replaces the cell's text.
    if (Key == 13 || Key == 27 || Key == 9)
        return;
    std::string text;
    if (!editorOpen_) {
        RememberCell();
        editorOpen_ = true;
        text = Key == 8 ? std::string() : Utf8(Key);
    } else {
        text = Cell(row, col);
        text = Key == 8 ? DropLastChar(text) : text + Utf8(Key);
    }
    STKLGridSetEditText(col, row, text);
}

void TStklPage::STKLGridKeyUp()
{
    newRowFlag_ = true;
    if (doc_.CollectiveShown) {
        editing_ = false;
        CloseEditor();
    }
}

void TStklPage::STKLGridEnter()
{
    if (doc_.CollectiveShown) {
        editing_ = false;
        CloseEditor();
        return;
    }
    newRowFlag_ = true;
}

void TStklPage::STKLGridExit()
{
    // The combos take the focus while their cell stays remembered.
    QWidget* f = QApplication::focusWidget();
    if (f && (Bezeichnung->isAncestorOf(f) || Material->isAncestorOf(f) || f == Bezeichnung || f == Material))
        return;
    rememberedCol_ = -1;
    rememberedRow_ = -1;
    rememberedText_.clear();
}

void TStklPage::GridSelectCell(int Row, int Col, int PrevRow, int PrevCol)
{
    if (filling_ || Row < 0 || Col < 0)
        return;
    // Hidden columns cannot be selected: the cursor goes on to the next
    // shown column in the direction it moved, else back.
    if (STKLGrid->isColumnHidden(Col)) {
        const int count = model_->columnCount();
        const int step = Col > PrevCol ? 1 : -1;
        for (int c = Col + step; c >= 0 && c < count; c += step)
            if (!STKLGrid->isColumnHidden(c)) {
                STKLGrid->setCurrentCell(Row, c);
                return;
            }
        for (int c = Col - step; c >= 0 && c < count; c -= step)
            if (!STKLGrid->isColumnHidden(c)) {
                STKLGrid->setCurrentCell(Row, c);
                return;
            }
        return;
    }
    // The editor is locked in a collective order.
    if (doc_.CollectiveShown) {
        editing_ = false;
        CloseEditor();
        return;
    }
    const bool moved = Row != PrevRow || Col != PrevCol;
    if (moved)
        CloseEditor();
    // Another cell than the remembered one hides the combos.
    if (Col != rememberedCol_ || Row != rememberedRow_) {
        if (!Bezeichnung->hasFocus() && !Bezeichnung->lineEdit()->hasFocus())
            Bezeichnung->hide();
        if (!Material->hasFocus() && !Material->lineEdit()->hasFocus())
            Material->hide();
    }
    // An edit left without Enter is undone in the grid and in the row.
    if (rememberedCol_ >= 0 && rememberedRow_ >= 0 && moved) {
        if (Row < RowCount() && !EnterPressed && !rememberedText_.empty()
            && (rememberedRow_ != Row || rememberedCol_ != Col) && rememberedRow_ < RowCount()) {
            StoreCell(rememberedRow_, rememberedCol_, rememberedText_);
            rememberedCol_ = rememberedRow_ = -1;
            rememberedText_.clear();
        }
    }
    // The text typed in another cell is no longer shown: that cell shows
    // what its row holds.
    if (moved && (pendingRow_ != Row || pendingCol_ != Col) && pendingRow_ >= 0) {
        const QModelIndex was = model_->index(pendingRow_, pendingCol_);
        ClearPending();
        STKLGrid->viewport()->update(STKLGrid->visualRect(was));
    }
    // The extra-data panel follows the cursor row; beyond the rows it closes.
    if (!Zusatzdaten->isHidden() && Row + 1 != extraDataRow_) {
        if (Row >= RowCount()) {
            ShowExtraDataPanel(false);
        } else {
            StoreRowInfo();
            extraDataRow_ = Row + 1;
            ShowRowInfo();
            model_->SetMarkedRows(chosenErrorRow_, extraDataRow_);
        }
    }
}

void TStklPage::AdvanceStklCell()
{
    editing_ = false;
    CloseEditor();
    QHeaderView* h = STKLGrid->horizontalHeader();
    const int C = model_->columnCount();
    const int rows = model_->rowCount();
    int row = STKLGrid->currentRow();
    int v = h->visualIndex(STKLGrid->currentColumn());
    auto finish = [&](int r, int visual) {
        {
            const QScopedValueRollback filling(filling_, true);
            STKLGrid->setCurrentCell(r, h->logicalIndex(std::clamp(visual, 0, C - 1)));
        }
        ClearPending();
        RememberCell();
    };
    // From the last column: the first column of the next row, or of the
    // first row from the last.
    if (v == C - 1) {
        finish(row >= rows - 1 ? 0 : row + 1, 0);
        return;
    }
    // Otherwise the next shown column to the right that is not skipped; a
    // skipped column at the end of the row (or a hidden one) goes on to
    // the next row.
    for (int k = 1; k <= C - 1; ++k) {
        for (int n = 1; n <= 8; ++n) {
            const int gc = GridColumn(n);
            if (gc < 0)
                continue;
            const TStklColumn& m = stklMap_[static_cast<std::size_t>(n - 1)];
            const int vn = h->visualIndex(gc);
            const bool hidden = STKLGrid->isColumnHidden(gc);
            if (vn == C - 1 || hidden) {
                if (m.Skip == 1) {
                    newRowFlag_ = false;
                    finish(std::min(row + 1, rows - 1), 0);
                    return;
                }
                v = C - 1;
            }
            if (vn == v + k) {
                if (m.Skip == -1 && !hidden) {
                    finish(row, vn);
                    return;
                }
                break;
            }
        }
    }
    finish(row, v);
}

// ---------------------------------------------------------------- combos

QComboBox* TStklPage::ComboOfColumn(int n) const
{
    if (n == StklPlakb)
        return Material;
    if (n == StklTeilbez && doc_.Ord.Param.Bezeichnungsliste)
        return Bezeichnung;
    return nullptr;
}

void TStklPage::PlaceComboOverCell(QComboBox* Box, const QString* Typed)
{
    const int row = STKLGrid->currentRow(), col = STKLGrid->currentColumn();
    RememberCell();
    const QRect r = STKLGrid->visualRect(model_->index(row, col));
    if (Box == Material && MatListChanged)
        FillMaterialCombo();
    // At least wide enough for the longest entry: a narrow column must not
    // cut the names the list offers.
    const int width = std::max(STKLGrid->columnWidth(col), Box->sizeHint().width());
    Box->setGeometry(r.left(), r.top(), width, std::max(r.height(), 24));
    Box->view()->setMinimumWidth(width);
    Box->setEditText(Typed ? *Typed : Q(Cell(row, col)));
    Box->show();
    Box->raise();
    Box->setFocus();
    if (!Typed)
        Box->lineEdit()->selectAll();
}

void TStklPage::HideCombo(QComboBox* Box)
{
    // The grid takes the focus before the combo goes: a focused widget that
    // hides passes the focus on with a Tab, which the grid would take as a
    // move to the next cell.
    const QScopedValueRollback closing(comboClosing_, true);
    QWidget* f = QApplication::focusWidget();
    if (f && (f == Box || Box->isAncestorOf(f)))
        STKLGrid->setFocus();
    Box->hide();
}

bool TStklPage::AddDesignation(const std::string& Text)
{
    if (TrimText(Text).empty())
        return false;
    for (int i = 0; i < Bezeichnung->count(); ++i)
        if (SameTextTrim(S(Bezeichnung->itemText(i)), Text))
            return false;
    Bezeichnung->addItem(Q(Text));
    Bezeichnung->model()->sort(0);
    return true;
}

void TStklPage::DesignationEnter()
{
    const int row = rememberedRow_, col = rememberedCol_;
    const std::string text = S(Bezeichnung->currentText());
    if (row >= 0 && row < RowCount() && col >= 0) {
        ClearPending();
        doc_.Ord.Elemente[static_cast<std::size_t>(row)]->Teilbez = text;
        model_->RowChanged(row);
    }
    AddDesignation(text);
    HideCombo(Bezeichnung);
    STKLGrid->setFocus();
    AdvanceStklCell();
}

void TStklPage::MaterialEnter()
{
    const int row = rememberedRow_, col = rememberedCol_;
    const std::string text = S(Material->currentText());
    if (row >= 0 && row < RowCount() && col >= 0) {
        ClearPending();
        doc_.Ord.Elemente[static_cast<std::size_t>(row)]->Plakb = text;
        model_->RowChanged(row);
    }
    materialFlag_ = true;
    TListExit();
}

void TStklPage::TListExit()
{
    if (Material->isHidden())
        return;
    HideCombo(Material);
    const int row = rememberedRow_;
    if (materialFlag_ && row >= 0 && row < RowCount()) {
        const std::string text = S(Material->currentText());
        AddMaterialRecordIfMissing(doc_.Ord, text);
        doc_.Ord.Elemente[static_cast<std::size_t>(row)]->Plakb = text;
        model_->RowChanged(row);
        ApplyMaterialRotation(text);
        RemoveUnusedMaterialRecords(doc_.Ord);
    }
    materialFlag_ = false;
    STKLGrid->setFocus();
    STKLGrid->raise();
    if (row >= 0)
        STKLGrid->setCurrentCell(row, rememberedCol_);
    AdvanceStklCell();
}

void TStklPage::ApplyMaterialRotation(const std::string& Material)
{
    const int v = ReadMaterialRotation(TrimText(Material));
    const int row = STKLGrid->currentRow();
    if (v < 0 || row < 0 || row >= RowCount())
        return;
    TSTKL& r = *doc_.Ord.Elemente[static_cast<std::size_t>(row)];
    if (v == 0)
        r.drehbar = false;
    else if (v == 1 || v == 2)
        r.drehbar = true;
    model_->RowChanged(row);
}

bool TStklPage::eventFilter(QObject* o, QEvent* e)
{
    if (detached_)
        return TZEQSeite::eventFilter(o, e);
    const bool bez = o == Bezeichnung || o == Bezeichnung->lineEdit();
    const bool mat = o == Material || o == Material->lineEdit();
    if ((bez || mat) && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const int key = k->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) {
            if (bez)
                DesignationEnter();
            else
                MaterialEnter();
            return true;
        }
        if (key == Qt::Key_Escape) {
            if (mat) {
                Material->setEditText(QString());
                materialFlag_ = false;
                TListExit();
            } else {
                HideCombo(Bezeichnung);
                STKLGrid->setFocus();
            }
            return true;
        }
        if (key == Qt::Key_Delete && bez && Bezeichnung->currentIndex() >= 0) {
            Bezeichnung->removeItem(Bezeichnung->currentIndex());
            return true;
        }
    }
    if ((bez || mat) && e->type() == QEvent::MouseButtonDblClick) {
        if (bez)
            DesignationEnter();
        else
            MaterialEnter();
        return true;
    }
    if (e->type() == QEvent::FocusOut && !comboClosing_
        && (o == Bezeichnung->lineEdit() || o == Material->lineEdit())) {
        QWidget* f = QApplication::focusWidget();
        const bool inside = f && (f == Bezeichnung || f == Material || Bezeichnung->isAncestorOf(f)
                                  || Material->isAncestorOf(f) || (f->window() != window()));
        if (!inside) {
            if (mat)
                TListExit();
            else if (!Bezeichnung->isHidden()) {
                HideCombo(Bezeichnung);
                AdvanceStklCell();
                STKLGrid->setFocus();
            }
        }
    }
    // The extra-data edits: Enter moves on like Tab; leaving stores.
    for (QLineEdit* ed : {AuftrInfo, Zusatzinfo, Info1, Info2, Einzelauftragsnummer}) {
        if (o != ed)
            continue;
        if (e->type() == QEvent::FocusOut)
            StoreRowInfo();
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                PostTab(false);
                return true;
            }
            if (k->key() == Qt::Key_Z && (k->modifiers() & Qt::ControlModifier)) {
                ZusatzdatenButton1Click();
                return true;
            }
        }
    }
    return TZEQSeite::eventFilter(o, e);
}

void TStklPage::STKLGridDblClick()
{
    if (!Zusatzdaten->isHidden())
        return;
    const int row = STKLGrid->currentRow(), col = STKLGrid->currentColumn();
    if (RowInBlock(row)) {
        CloseEditor();
        BlockMessage();
        FillStklGrid();
        return;
    }
    if (row == RowCount()) {
        STKLGridKeyPress(13);
        emit scrollGaugesStale();
    }
    const int n = LogicalColumn(col);
    const int r = STKLGrid->currentRow();
    if (r < RowCount()) {
        if (n == StklTeilbez && doc_.Ord.Param.Bezeichnungsliste)
            PlaceComboOverCell(Bezeichnung);
        else if (n == StklPlakb)
            PlaceComboOverCell(Material);
        else if (ColumnKind(col) == KindTick)
            StoreCell(r, col, Cell(r, col) == "X" ? "" : "X");
    }
    chosenErrorRow_ = -1;
    model_->SetMarkedRows(chosenErrorRow_, Zusatzdaten->isHidden() ? -1 : extraDataRow_);
    STKLGrid->viewport()->update();
}

// ---------------------------------------------------------------- row commands

std::vector<int> TStklPage::SelectedRows() const
{
    std::vector<int> rows;
    for (const QItemSelectionRange& r : STKLGrid->selectionModel()->selection())
        for (int i = r.top(); i <= r.bottom(); ++i)
            if (i < RowCount() && std::find(rows.begin(), rows.end(), i) == rows.end())
                rows.push_back(i);
    if (rows.empty() && STKLGrid->currentRow() >= 0 && STKLGrid->currentRow() < RowCount())
        rows.push_back(STKLGrid->currentRow());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TStklPage::KopieZeileClick()
{
    if (!Zusatzdaten->isHidden() || doc_.CollectiveShown || RowCount() == 0)
        return;
    CopyStklRows(doc_.Ord, SelectedRows(), Clipboard());
}

void TStklPage::PasteZeileClick()
{
    if (!Zusatzdaten->isHidden() || doc_.CollectiveShown || Clipboard().empty())
        return;
    const int row = STKLGrid->currentRow();
    const int col = std::max(0, STKLGrid->currentColumn());
    {
        const QScopedValueRollback filling(filling_, true);
        ClearPending();
        model_->PasteRows(Clipboard(), row < 0 ? RowCount() : row);
        // The cursor returns to its row, now the first pasted one.
        STKLGrid->setCurrentCell(std::max(0, row), col);
    }
    editing_ = false;
    CloseEditor();
    UpdateRowCount();
    emit scrollGaugesStale();
}

void TStklPage::DeleteRows(bool AskFirst)
{
    if (RowCount() == 0)
        return;
    if (AskFirst && box_->MessageBox(loschenAsk, MsgBoxCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const std::vector<int> rows = SelectedRows();
    const int col = std::max(0, STKLGrid->currentColumn());
    const int top = STKLGrid->currentRow();
    {
        const QScopedValueRollback filling(filling_, true);
        ClearPending();
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            if (RowInBlock(*it)) {
                BlockMessage();
                continue;
            }
            model_->removeRows(*it, 1);
        }
        // The cursor keeps its row number while that row exists, else it
        // goes to the empty last row.
        const int last = model_->rowCount() - 1;
        STKLGrid->setCurrentCell(top >= 0 && top <= last ? top : last, col);
    }
    RemoveUnusedMaterialRecords(doc_.Ord);
    editing_ = false;
    CloseEditor();
    UpdateRowCount();
    emit scrollGaugesStale();
}

void TStklPage::DelZeileClick()
{
    if (!Zusatzdaten->isHidden())
        return;
    const int row = STKLGrid->currentRow();
    if (row < 0 || row >= RowCount())
        return;
    DeleteRows(true);
}

void TStklPage::SortCurrentColumn(bool Descending)
{
    const int col = STKLGrid->currentColumn();
    int row = STKLGrid->currentRow();
    const auto& rows = doc_.Ord.Elemente;
    const TSTKL* part = row >= 0 && row < RowCount() ? rows[static_cast<std::size_t>(row)].get() : nullptr;
    {
        // The cursor stays on its part, wherever the sort puts it (on the
        // empty last row it stays there).
        const QScopedValueRollback filling(filling_, true);
        ClearPending();
        model_->SortByColumn(col, Descending);
        for (std::size_t i = 0; part && i < rows.size(); ++i)
            if (rows[i].get() == part)
                row = static_cast<int>(i);
        if (row >= 0) {
            STKLGrid->setCurrentCell(row, std::max(0, col));
            STKLGrid->scrollTo(STKLGrid->currentIndex());
        }
    }
    editing_ = false;
    CloseEditor();
}

void TStklPage::Sortieren1Click() { SortCurrentColumn(false); }
void TStklPage::Sortierenabsteigend1Click() { SortCurrentColumn(true); }

void TStklPage::Material1Click()
{
    MatListChanged = true;
    const int row = STKLGrid->currentRow();
    extraDataRow_ = row + 1;
    if (row < 0 || row >= RowCount())
        return;
    const std::string material = TrimText(doc_.Ord.Elemente[static_cast<std::size_t>(row)]->Plakb.str());
    if (!MaterialFileExists(material))
        return;
    const std::string file = MaterialFilePath(material);
    int fd = -1;
    bool readOnly = false;
    if (OpenMaterialForWindow(
            file, TMaterialOpenRule::AskWhenNotWritable,
            [this](const std::string& Text, int Flags) { return box_->MessageBox(Text, MsgBoxCaption, Flags); }, fd,
            readOnly)
        != TMaterialOpenResult::Opened)
        return;
    emit materialWindowRequested(file, fd, readOnly);
}

// ---------------------------------------------------------------- extra data

void TStklPage::PumZuInfClick()
{
    if (!Zusatzdaten->isHidden()) {
        ZusatzdatenButton1Click();
        return;
    }
    if (doc_.CollectiveShown)
        return;
    HideCombo(Bezeichnung);
    HideCombo(Material);
    const int row = STKLGrid->currentRow();
    if (RowCount() == 0 || row < 0 || row >= RowCount())
        return;
    ShowExtraDataPanel(true);
    Splitter5->setSizes({std::max(0, Splitter5->height() - zusatzHeight_), zusatzHeight_});
    extraDataRow_ = row + 1;
    CloseEditor();
    ShowRowInfo();
    FillStklGrid();
    AuftrInfo->setFocus();
}

void TStklPage::ZusatzdatenButton1Click()
{
    StoreRowInfo();
    ShowExtraDataPanel(false);
    const int col = std::max(0, STKLGrid->currentColumn());
    STKLGrid->setFocus();
    FillStklGrid();
    if (extraDataRow_ >= 1)
        STKLGrid->setCurrentCell(extraDataRow_ - 1, col);
}

void TStklPage::ShowExtraDataPanel(bool Shown)
{
    Zusatzdaten->setVisible(Shown);
    Splitter5->handle(1)->setVisible(Shown);
    model_->SetMarkedRows(chosenErrorRow_, Shown ? extraDataRow_ : -1);
}

void TStklPage::ShowRowInfo()
{
    if (extraDataRow_ < 1 || extraDataRow_ > RowCount())
        return;
    const TSTKL& r = *doc_.Ord.Elemente[static_cast<std::size_t>(extraDataRow_ - 1)];
    AuftrInfo->setText(Q(r.Auftrag.str()));
    Zusatzinfo->setText(Q(r.Zusinfo.str()));
    Info1->setText(Q(r.TInfo1.str()));
    Info2->setText(Q(r.TInfo2.str()));
    Einzelauftragsnummer->setText(Q(r.AuftrName.str()));
}

void TStklPage::StoreRowInfo()
{
    if (Zusatzdaten->isHidden() || extraDataRow_ < 1 || extraDataRow_ > RowCount())
        return;
    TSTKL& r = *doc_.Ord.Elemente[static_cast<std::size_t>(extraDataRow_ - 1)];
    r.Auftrag = S(AuftrInfo->text());
    r.Zusinfo = S(Zusatzinfo->text());
    r.TInfo1 = S(Info1->text());
    r.TInfo2 = S(Info2->text());
    r.AuftrName = S(Einzelauftragsnummer->text());
}

// ---------------------------------------------------------------- error rows

bool TStklPage::ShowErrorRow(int Id)
{
    for (int i = 0; i < RowCount(); ++i)
        if (doc_.Ord.Elemente[static_cast<std::size_t>(i)]->Nr == Id) {
            chosenErrorRow_ = i + 1;
            FillStklGrid();
            STKLGrid->setCurrentCell(i, std::max(0, STKLGrid->currentColumn()));
            STKLGrid->setFocus();
            return true;
        }
    return false;
}

void TStklPage::ClearErrorRow()
{
    chosenErrorRow_ = -1;
    FillStklGrid();
}

} // namespace velto
