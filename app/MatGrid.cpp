#include "app/MatGrid.h"

#include "common/Defaults.h"
#include "common/Ini.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/QtText.h"
#include "common/Version.h"
#include "controls/GridKeys.h"
#include "controls/TouchScrollStrip.h"
#include "controls/TouchStyle.h"
#include "controls/ZEQBox.h"
#include "controls/ZEQCheckbox.h"
#include "controls/ZEQPages.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace velto {

namespace {

// Whether a typed character goes into a column of State.
bool KeyFits(int State, char32_t Ch)
{
    const bool digit = Ch >= '0' && Ch <= '9';
    switch (State) {
    case MatInteger: return digit;
    case MatLength: return digit || Ch == ',' || Ch == '.';
    case MatCheck: return false;
    default: return true;
    }
}

} // namespace

// The cell editor's keys and typing go to the panel first: Enter and Tab
// end the edit the window's way; the typing limits apply, and the record
// takes the text, as the text changes. The view also hands the editor's
// text over when the cursor moves to another cell or the focus leaves;
// only Enter applies the column's Enter rule to it.
class TMatCellDelegate : public QStyledItemDelegate {
public:
    explicit TMatCellDelegate(TMatGrid* Grid) : QStyledItemDelegate(Grid), grid_(Grid) {}

    void setModelData(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) const override
    {
        if (grid_->entered_)
            QStyledItemDelegate::setModelData(Editor, Model, Index);
    }

    void setEditorData(QWidget* Editor, const QModelIndex& Index) const override
    {
        // The editor gets the cell's text once, when it opens. Afterwards
        // the record follows the editor; the record's own form of the text
        // ("1.0" for a typed "1") must not come back into it.
        if (Editor->property("filled").toBool())
            return;
        Editor->setProperty("filled", true);
        QStyledItemDelegate::setEditorData(Editor, Index);
    }

    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        QWidget* w = QStyledItemDelegate::createEditor(Parent, Option, Index);
        if (grid_->panel_)
            grid_->panel_->EditBegins(Index.row(), Index.column());
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            grid_->editor_ = e;
            connect(e, &QLineEdit::textEdited, e, [grid = grid_](const QString& t) {
                if (grid->panel_)
                    grid->panel_->EditorTextEdited(t);
            });
        }
        return w;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && grid_->panel_ && grid_->panel_->EditorKey(static_cast<QKeyEvent*>(e)))
            return true;
        return QStyledItemDelegate::eventFilter(o, e);
    }

private:
    TMatGrid* grid_;
};

// ---------------------------------------------------------------- the grid

TMatGrid::TMatGrid(TMatGridPanel* Panel, QWidget* Parent) : QTableView(Parent), panel_(Panel)
{
    setItemDelegate(new TMatCellDelegate(this));
    setEditTriggers(QAbstractItemView::AnyKeyPressed);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsMovable(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Selected cells: the focus colour while the grid has the focus, else
    // the grid colour with window text.
    QPalette pal = palette();
    pal.setColor(QPalette::Active, QPalette::Highlight, ToQColor(TouchFocusColor));
    pal.setColor(QPalette::Active, QPalette::HighlightedText, ToQColor(clWindowText));
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Base));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, ToQColor(clWindowText));
    setPalette(pal);
}

TMatListModel* TMatGrid::Model() const { return panel_ ? panel_->Model() : nullptr; }

void TMatGrid::setCurrentCell(int Row, int Col)
{
    setCurrentIndex(model() ? model()->index(Row, Col) : QModelIndex());
}

std::string TMatGrid::Cell(int Row, int Col) const
{
    return model() ? S(model()->index(Row, Col).data().toString()) : std::string();
}

QLineEdit* TMatGrid::Editor() const
{
    return state() == QAbstractItemView::EditingState ? editor_.data() : nullptr;
}

void TMatGrid::EndEdit(bool Entered)
{
    QLineEdit* e = Editor();
    if (!e)
        return;
    if (Entered) {
        const QScopedValueRollback enter(entered_, true);
        commitData(e);
    }
    closeEditor(e, Entered ? QAbstractItemDelegate::NoHint : QAbstractItemDelegate::RevertModelCache);
}

void TMatGrid::currentChanged(const QModelIndex& Current, const QModelIndex& Previous)
{
    QTableView::currentChanged(Current, Previous);
    if (panel_ && Current.isValid())
        panel_->CellSelected();
}

void TMatGrid::keyPressEvent(QKeyEvent* e)
{
    if (panel_ && panel_->GridKeyDown(e))
        return;
    QTableView::keyPressEvent(e);
}

void TMatGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    const QModelIndex i = indexAt(e->position().toPoint());
    if (!panel_ || !i.isValid()) {
        QTableView::mouseDoubleClickEvent(e);
        return;
    }
    setCurrentIndex(i);
    panel_->GridDblClick(i.row(), i.column());
}

void TMatGrid::mouseReleaseEvent(QMouseEvent* e)
{
    QTableView::mouseReleaseEvent(e);
    if (panel_)
        panel_->UpdateScrollers();
}

bool TMatGrid::edit(const QModelIndex& Index, EditTrigger Trigger, QEvent* Event)
{
    if (!Index.isValid() || (panel_ && !panel_->MayEdit(Index.row(), Index.column())))
        return false;
    return QTableView::edit(Index, Trigger, Event);
}

// ---------------------------------------------------------------- the panel

TMatGridPanel::TMatGridPanel(TMatListModel* Model, QGroupBox* Box, TZEQBox* MsgBox, const TNames& Names,
                             bool FixedColumn, int DesignationKey)
    : QObject(Box), model_(Model), box_(MsgBox), fixedColumn_(FixedColumn), designationKey_(DesignationKey),
      layout_{"Material", Model->Prefix(), Model->Keys(), {}, {}}
{
    grid_ = new TMatGrid(this, Box);
    grid_->setObjectName(QLatin1String(Names.Grid));
    grid_->setModel(Model);
    grid_->installEventFilter(this);
    BuildScroller(Box, Names);
    BuildMenus(Box, Names);
    if (designationKey_ > 0) {
        designations_ = new QComboBox(Box);
        designations_->setObjectName(QStringLiteral("Bezeichnung"));
        designations_->setEditable(true);
        designations_->setInsertPolicy(QComboBox::NoInsert);
        designations_->lineEdit()->setMaxLength(static_cast<int>(FillerBezLen));
        designations_->hide();
        designations_->installEventFilter(this);
        designations_->lineEdit()->installEventFilter(this);
        connect(designations_, QOverload<int>::of(&QComboBox::activated), this, [this](int) {
            DesignationDone(false, 0);
        });
    }
    connect(Model, &TMatListModel::textRefused, this, [] { Beep(); });
    // Messages wait until the key or the focus change that caused them is over.
    connect(Model, &TMatListModel::numberTaken, this, [this] {
        QTimer::singleShot(0, this, [this] { box_->MessageBox(LangText("MAT", "Fnummerexist"), ProgName, MB_ICONINFORMATION); });
    });
    connect(Model, &TMatListModel::addRefused, this, [this] {
        const std::string text = fixedColumn_ ? LangText("Mat", "KeinStandardformat") : LangText("Mat", "MaxFullteile");
        QTimer::singleShot(0, this, [this, text] { box_->MessageBox(text, MsgBoxCaption, MB_ICONINFORMATION); });
    });
    connect(grid_->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { BuildColumnMenu(); });
    connect(qApp, &QApplication::focusChanged, this, &TMatGridPanel::FocusMoved);
}

TMatGridPanel::~TMatGridPanel()
{
    // The grid goes with its group box, after this panel.
    if (grid_)
        grid_->Detach();
}

void TMatGridPanel::BuildScroller(QGroupBox* Box, const TNames& Names)
{
    // Buttons: row up, row down, 7 rows up, 7 rows down, column left,
    // column right, 7 columns left, 7 columns right.
    static const int steps[8] = {-1, 1, -7, 7, -1, 1, -7, 7};
    static const TScrollArrow arrows[8] = {TScrollArrow::Up,       TScrollArrow::Down,    TScrollArrow::PageUp,
                                           TScrollArrow::PageDown, TScrollArrow::Left,    TScrollArrow::Right,
                                           TScrollArrow::PageLeft, TScrollArrow::PageRight};
    // The panels stand in for the grid's scroll bars. The bars, though
    // hidden, still know whether the grid fits: the panels follow their
    // range, and the gauges follow the cursor, however it was moved.
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The ranges change while the grid lays out its rows, also from within
    // its paint event; showing a panel there would move the widgets below
    // the grid in the middle of painting and leave their old picture on the
    // screen. The panels follow once the grid is done.
    connect(grid_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { UpdateScrollers(); },
            Qt::QueuedConnection);
    connect(grid_->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { UpdateScrollers(); },
            Qt::QueuedConnection);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateScrollers(); });
    vScroll_ = new TZEQRPanel(Box);
    hScroll_ = new TZEQRPanel(Box);
    vScroll_->setFixedWidth(48);
    hScroll_->setFixedHeight(48);
    auto* vl = new QVBoxLayout(vScroll_);
    auto* hl = new QHBoxLayout(hScroll_);
    vl->setContentsMargins(2, 2, 2, 2);
    hl->setContentsMargins(2, 2, 2, 2);
    vGauge_ = new TZEQProgressBar(vScroll_);
    hGauge_ = new TZEQProgressBar(hScroll_);
    vGauge_->setObjectName(QLatin1String(Names.VGauge));
    hGauge_->setObjectName(QLatin1String(Names.HGauge));
    vGauge_->Ausrichtung = orVertikal;
    for (int i = 0; i < 8; ++i) {
        auto* b = new TZEQRPanelClickBm(i < 4 ? vScroll_ : hScroll_);
        buttons_[i] = b;
        b->setObjectName(QLatin1String(Names.Buttons[i]));
        b->setFixedSize(44, 44);
        b->SetRBorderStyle(r3D);
        b->SetColor(ButtonColor);
        b->setProperty("Tag", i < 4 ? 1 : 2);
        ApplyTouchButtonConvention(b, true);
        SetScrollArrowPicture(b, arrows[i]);
        const bool vertical = i < 4;
        const int step = steps[i];
        b->OnClick = [this, vertical, step](QObject*) { Scroll(vertical, step); };
    }
    vl->addWidget(buttons_[2]);
    vl->addWidget(buttons_[0]);
    vl->addWidget(vGauge_, 1);
    vl->addWidget(buttons_[1]);
    vl->addWidget(buttons_[3]);
    hl->addWidget(buttons_[6]);
    hl->addWidget(buttons_[4]);
    hl->addWidget(hGauge_, 1);
    hl->addWidget(buttons_[5]);
    hl->addWidget(buttons_[7]);
    for (TZEQProgressBar* g : {vGauge_, hGauge_}) {
        const bool vertical = g == vGauge_;
        g->OnMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { gaugeDrag_ = true; };
        auto take = [this, g, vertical]() {
            if (!gaugeDrag_)
                return;
            if (vertical) {
                // The gauge counts the rows from the bottom.
                const int row = g->Maxvalue() - g->Progress() - 1;
                if (row >= 0 && row < grid_->rowCount())
                    grid_->setCurrentCell(row, std::max(grid_->currentColumn(), 0));
            } else {
                const int col = g->Progress();
                if (col >= 0 && col < grid_->columnCount())
                    grid_->setCurrentCell(std::max(grid_->currentRow(), 0), col);
            }
        };
        g->OnMouseMove = [take](QObject*, Qt::KeyboardModifiers, int, int) { take(); };
        g->OnMouseUp = [this, take](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
            take();
            gaugeDrag_ = false;
        };
        g->OnMouseLeave = [this](QObject*) { gaugeDrag_ = false; };
    }
    auto* g = new QGridLayout(Box);
    g->setContentsMargins(4, 4, 4, 4);
    g->addWidget(grid_, 0, 0);
    g->addWidget(vScroll_, 0, 1, 2, 1);
    g->addWidget(hScroll_, 1, 0);
}

void TMatGridPanel::BuildMenus(QWidget* Owner, const TNames& Names)
{
    popup_ = new QMenu(Owner);
    popup_->setObjectName(QLatin1String(Names.Popup));
    deleteItem_ = popup_->addAction(QString());
    deleteItem_->setObjectName(QLatin1String(Names.DeleteItem));
    columns_ = popup_->addMenu(QString());
    columns_->setObjectName(QLatin1String(Names.Columns));
    connect(deleteItem_, &QAction::triggered, this, [this] {
        if (!grid_->Editing() && model_->IsRecordRow(grid_->currentRow()))
            AskDelete();
    });
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pt) { popup_->popup(grid_->viewport()->mapToGlobal(pt)); });
}

void TMatGridPanel::ApplyLanguageTexts()
{
    deleteItem_->setText(Q(LangText("Auftr", "Delzeile")));
    columns_->setTitle(Q(LangText("Konfig", "Spalte")));
    if (model_->columnCount() > 0)
        emit model_->headerDataChanged(Qt::Horizontal, 0, model_->columnCount() - 1);
}

// ---------------------------------------------------------------- layout

void TMatGridPanel::LoadLayout()
{
    std::vector<int> states(static_cast<std::size_t>(layout_.N), MatText);
    for (int n = 1; n <= layout_.N; ++n)
        states[static_cast<std::size_t>(n - 1)] = ReadIniInt("Material", layout_.Prefix + std::to_string(n), MatText, StatusDatei);
    // The board designation is a number or a text as the configuration says.
    if (layout_.Prefix == "STD")
        states[BoardBezeichnung - 1] = STDBezNumeric ? MatInteger : MatText;
    model_->SetStates(states);
    LoadViewLayout(*grid_, layout_, DesktopPfad, [this](const std::vector<int>& Keys) { model_->SetColumns(Keys); });
    FitDefaultColumns();
    BuildColumnMenu();
    UpdateScrollers();
}

void TMatGridPanel::FitDefaultColumns()
{
    // A column the layout file gives no width is made wide enough for its
    // title and its texts (lengths in inches take more room); a stored
    // width is kept as the user left it.
    const QFontMetrics fm = grid_->horizontalHeader()->fontMetrics();
    for (int c = 0; c < model_->columnCount(); ++c) {
        const int key = model_->Key(c);
        if (key < 1 || grid_->isColumnHidden(c)
            || !ReadIniStr("Material", layout_.Prefix + std::to_string(key), "", DesktopPfad).empty())
            continue;
        const int title = fm.horizontalAdvance(model_->headerData(c, Qt::Horizontal).toString()) + 16;
        grid_->setColumnWidth(c, std::max({grid_->columnWidth(c), title, static_cast<const QAbstractItemView*>(grid_)->sizeHintForColumn(c)}));
    }
}

void TMatGridPanel::SaveLayout(const std::string& DeskFile) const
{
    SaveGridLayout(*grid_, layout_, DeskFile);
}

void TMatGridPanel::BuildColumnMenu()
{
    // One entry per shown key, in the order the grid shows them.
    columns_->clear();
    const QHeaderView* h = grid_->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        const int key = model_->Key(c);
        if (key < 1)
            continue;
        QAction* a = columns_->addAction(model_->headerData(c, Qt::Horizontal).toString());
        a->setObjectName(Q(layout_.Prefix + "p" + std::to_string(key)));
        a->setCheckable(true);
        a->setChecked(!grid_->isColumnHidden(c));
        a->setData(key - 1);
        a->setToolTip(QStringLiteral("1"));
        connect(a, &QAction::triggered, this, [this, key] { ToggleColumn(key); });
    }
}

void TMatGridPanel::ToggleColumn(int Key)
{
    const int c = model_->ColumnOf(Key);
    if (c < 0)
        return;
    // Shown again, a column gets the standard width, not its earlier one.
    const bool show = grid_->isColumnHidden(c);
    grid_->setColumnHidden(c, !show);
    if (show)
        grid_->setColumnWidth(c, 60);
    if (QAction* a = columns_->findChild<QAction*>(Q(layout_.Prefix + "p" + std::to_string(Key))))
        a->setChecked(show);
}

// ---------------------------------------------------------------- editing

bool TMatGridPanel::IsFixed(int Col) const
{
    return fixedColumn_ && grid_->horizontalHeader()->visualIndex(Col) == 0;
}

bool TMatGridPanel::MayEdit(int Row, int Col) const
{
    return model_->IsRecordRow(Row) && model_->Key(Col) > 0 && model_->State(Col) != MatCheck && !IsFixed(Col)
           && model_->Key(Col) != designationKey_;
}

void TMatGridPanel::TakeDesignationBox()
{
    DesignationDone(false, 0);
}

void TMatGridPanel::EditSaved()
{
    grid_->EndEdit(false);
    model_->ForgetCell();
}

void TMatGridPanel::NextCell(int Step)
{
    grid_->EndEdit(false);
    const QHeaderView* h = grid_->horizontalHeader();
    const int cols = grid_->columnCount(), rows = grid_->rowCount();
    if (cols == 0 || rows == 0)
        return;
    int r = std::max(grid_->currentRow(), 0);
    int v = h->visualIndex(std::max(grid_->currentColumn(), 0));
    for (int n = 0; n <= 2 * cols; ++n) {
        v += Step;
        if (v >= cols) {
            v = 0;
            r = (r + 1) % rows;
        } else if (v < 0) {
            v = cols - 1;
            r = (r + rows - 1) % rows;
        }
        const int c = h->logicalIndex(v);
        if (!grid_->isColumnHidden(c) && !IsFixed(c)) {
            grid_->setCurrentCell(r, c);
            model_->RememberCell(r, c);
            return;
        }
    }
}

int TMatGridPanel::AppendRecord()
{
    const QModelIndex was = grid_->currentIndex();
    const int row = model_->AppendRecord();
    // The new record takes the empty row's place: a cursor there stays on it.
    if (row >= 0 && was.row() == row)
        grid_->setCurrentCell(row, was.column());
    return row;
}

void TMatGridPanel::AskDelete()
{
    if (box_->MessageBox(LangText("Auftr", "loschenAsk"), MsgBoxCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    std::set<int> rows;
    for (const QModelIndex& i : grid_->selectionModel()->selectedIndexes())
        rows.insert(i.row());
    rows.insert(grid_->currentRow());
    // From the highest row down, so that the indexes stay valid; the empty
    // row holds no record.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (model_->IsRecordRow(*it))
            model_->removeRows(*it, 1);
    UpdateScrollers();
}

void TMatGridPanel::KeyArrived(int Key)
{
    enterFlag_ = Key == Qt::Key_Return || Key == Qt::Key_Enter;
}

void TMatGridPanel::EditBegins(int Row, int Col)
{
    model_->RememberCell(Row, Col);
}

void TMatGridPanel::CellSelected()
{
    // An edit not ended with Enter is undone when another cell is chosen.
    if (!enterFlag_ && model_->CellRemembered())
        model_->RestoreCell();
}

void TMatGridPanel::FocusMoved(QWidget* Old, QWidget* Now)
{
    auto inGrid = [this](const QWidget* w) { return w && (w == grid_ || grid_->isAncestorOf(w)); };
    if (!inGrid(Old) || !Now || inGrid(Now))
        return;
    // Only a control of the grid's own window, or the window's frame in the
    // main window's window area (which takes the focus on a click inside
    // it before the control clicked does): a message box, a list dropped
    // down or another window of the program does not leave it.
    QWidget* window = grid_;
    while (!window->isWindow() && !qobject_cast<QMdiSubWindow*>(window))
        window = window->parentWidget();
    if (window == Now || window->isAncestorOf(Now))
        model_->ForgetCell();
}

bool TMatGridPanel::GridKeyDown(QKeyEvent* e)
{
    const int key = e->key();
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    KeyArrived(key);
    const int r = grid_->currentRow(), c = grid_->currentColumn();
    if (r < 0 || c < 0)
        return false;
    const int state = model_->State(c);
    if (key == Qt::Key_Delete) {
        if (model_->IsRecordRow(r))
            AskDelete();
        return true;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        NextCell(key == Qt::Key_Backtab ? -1 : 1);
        return true;
    }
    // The designation column: a key opens the designation box over the
    // cell; a typed character becomes its text, as it replaces the text of
    // any other cell.
    if (designationKey_ > 0 && model_->Key(c) == designationKey_ && OpensCellList(key, e->modifiers())) {
        const QString typed = KeyChar(e) >= 32 ? e->text() : QString();
        PlaceDesignationBox(typed.isEmpty() ? nullptr : &typed);
        return true;
    }
    if (state == MatCheck && (key == Qt::Key_Space || key == Qt::Key_0 || key == Qt::Key_1)) {
        model_->SetFlag(r, c, key == Qt::Key_Space ? -1 : key == Qt::Key_1 ? 1 : 0);
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        NextCell(1);
        return true;
    }
    const char32_t ch = KeyChar(e);
    if (ch >= 32 && !ctrl) {
        // A key in the empty row makes it a record first (or says why not).
        if (!model_->IsRecordRow(r) && AppendRecord() < 0)
            return true;
        // A key the column does not take is lost.
        return !KeyFits(state, ch) || !MayEdit(r, c);
    }
    return key == Qt::Key_Backspace && !MayEdit(r, c);
}

bool TMatGridPanel::EditorKey(QKeyEvent* e)
{
    const int key = e->key();
    KeyArrived(key);
    // Enter ends the edit by the column's rule; Tab moves on, which puts
    // the edit cell's value back.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        grid_->EndEdit(true);
        NextCell(1);
        return true;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        NextCell(key == Qt::Key_Backtab ? -1 : 1);
        return true;
    }
    if (key == Qt::Key_Escape) {
        grid_->EndEdit(false);
        model_->RestoreCell();
        return true;
    }
    const char32_t ch = KeyChar(e);
    if (ch >= 32 && !(e->modifiers() & Qt::ControlModifier) && !KeyFits(model_->State(grid_->currentColumn()), ch)) {
        // A key the column does not take closes the editor; the cell shows
        // the material, which holds what was typed before, and the key is
        // lost.
        grid_->EndEdit(false);
        return true;
    }
    return false;
}

void TMatGridPanel::LeaveGrid(int Step)
{
    grid_->EndEdit(false);
    // Leaving the designation box takes its text.
    DesignationDone(false, 0);
    QWidget* area = grid_->parentWidget();
    FocusOutOf(area, area->parentWidget(), Step);
}

bool TMatGridPanel::LeaveKey(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress || !o->isWidgetType())
        return false;
    const int step = GridLeaveStep(*static_cast<QKeyEvent*>(e));
    auto* w = static_cast<QWidget*>(o);
    if (step == 0 || (w != grid_ && !grid_->isAncestorOf(w) && (!designations_ || !designations_->isAncestorOf(w))))
        return false;
    LeaveGrid(step);
    return true;
}

void TMatGridPanel::EditorTextEdited(const QString& Text)
{
    bool refused = false;
    const std::string typed = S(Text);
    const int r = grid_->currentRow(), c = grid_->currentColumn();
    const std::string limited = model_->Limit(r, c, typed, refused);
    if (limited != typed)
        grid_->Editor()->setText(Q(limited));
    model_->TakeTyped(r, c, limited);
    if (refused) {
        // An over-long designation: the cell keeps the designation as it
        // was before the key, cut to the column's length.
        Beep();
        grid_->EndEdit(false);
    }
}

void TMatGridPanel::GridDblClick(int Row, int Col)
{
    if (designationKey_ > 0 && model_->Key(Col) == designationKey_) {
        PlaceDesignationBox(nullptr);
        return;
    }
    if (!model_->IsRecordRow(Row)) {
        AppendRecord();
        return;
    }
    if (model_->State(Col) == MatCheck) {
        model_->SetFlag(Row, Col, -1);
        return;
    }
    grid_->edit(grid_->currentIndex());
}

// ---------------------------------------------------------------- designation box

void TMatGridPanel::PlaceDesignationBox(const QString* Typed)
{
    const QModelIndex i = grid_->currentIndex();
    if (!designations_ || !i.isValid())
        return;
    grid_->EndEdit(false);
    const QRect cell = grid_->visualRect(i);
    const QPoint topLeft = grid_->viewport()->mapTo(designations_->parentWidget(), cell.topLeft());
    designations_->setGeometry(topLeft.x(), topLeft.y(), std::max(cell.width(), 60), std::max(cell.height(), 24));
    designations_->setProperty("row", i.row());
    designations_->setEditText(Typed ? *Typed : Q(model_->Text(i.row(), i.column())));
    designations_->show();
    designations_->raise();
    designations_->setFocus(Qt::OtherFocusReason);
    // Opened without a typed key, the list drops down to choose from;
    // typing goes on in the box's own line.
    if (!Typed) {
        designations_->lineEdit()->selectAll();
        if (grid_->isVisible())
            designations_->showPopup();
    }
}

void TMatGridPanel::HideDesignationBox()
{
    // The grid takes the focus before the box goes: a focused widget that
    // hides passes the focus on with a Tab.
    const QScopedValueRollback closing(boxClosing_, true);
    QWidget* f = QApplication::focusWidget();
    if (f && (f == designations_ || designations_->isAncestorOf(f)))
        grid_->setFocus(Qt::OtherFocusReason);
    designations_->hidePopup();
    designations_->hide();
}

void TMatGridPanel::DesignationDone(bool MoveOn, int Step)
{
    if (!designations_ || designations_->isHidden())
        return;
    const std::string text = S(designations_->currentText());
    int row = designations_->property("row").toInt();
    const int col = model_->ColumnOf(designationKey_);
    // A designation for the empty row makes it a filler part.
    if (!model_->IsRecordRow(row) && !TrimText(text).empty())
        row = AppendRecord();
    if (model_->IsRecordRow(row) && col >= 0) {
        model_->setData(model_->index(row, col), Q(text));
        bool known = TrimText(text).empty();
        for (int i = 0; i < designations_->count() && !known; ++i)
            known = SameTextTrim(S(designations_->itemText(i)), text);
        if (!known)
            designations_->addItem(Q(text));
    }
    // Moving on from the box's cell, not from a cell the operator chose.
    const bool stillThere = grid_->currentRow() == designations_->property("row").toInt() && grid_->currentColumn() == col;
    HideDesignationBox();
    if (MoveOn && stillThere)
        NextCell(Step);
}

bool TMatGridPanel::eventFilter(QObject* o, QEvent* e)
{
    // Ctrl+Tab and Ctrl+Shift+Tab leave the grid. They are taken from the
    // application's events, ahead of the window area, which would take
    // them to switch windows; the grid takes the lead whenever it gets the
    // focus.
    if (o == grid_ && e->type() == QEvent::FocusIn)
        qApp->installEventFilter(this);
    if (LeaveKey(o, e))
        return true;
    if (!designations_ || (o != designations_ && o != designations_->lineEdit()))
        return QObject::eventFilter(o, e);
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            DesignationDone(false, 0);
            return true;
        case Qt::Key_Escape:
            HideDesignationBox();
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // Leaving the box takes its text and moves on.
            DesignationDone(true, key == Qt::Key_Backtab ? -1 : 1);
            return true;
        default:
            break;
        }
    } else if (e->type() == QEvent::FocusOut && !boxClosing_ && designations_->isVisible()) {
        // Leaving the box (not into its own list) takes its text and moves on.
        QWidget* to = QApplication::focusWidget();
        const bool inside = to && (to == designations_ || designations_->isAncestorOf(to)
                                   || (designations_->view() && designations_->view()->isAncestorOf(to)));
        if (!inside && !designations_->view()->isVisible())
            QTimer::singleShot(0, this, [this] { DesignationDone(true, 1); });
    }
    return QObject::eventFilter(o, e);
}

// ---------------------------------------------------------------- scrolling

void TMatGridPanel::Scroll(bool Vertical, int Step)
{
    const QHeaderView* h = grid_->horizontalHeader();
    int r = std::max(grid_->currentRow(), 0);
    int v = h->visualIndex(std::max(grid_->currentColumn(), 0));
    const int first = fixedColumn_ ? 1 : 0;
    if (Vertical)
        r = std::clamp(r + Step, 0, std::max(grid_->rowCount() - 1, 0));
    else
        v = std::clamp(v + Step, first, std::max(grid_->columnCount() - 1, first));
    grid_->setCurrentCell(r, h->logicalIndex(v));
    UpdateScrollers();
}

void TMatGridPanel::UpdateScrollers()
{
    if (!vScroll_)
        return;
    vScroll_->setVisible(grid_->verticalScrollBar()->maximum() > 0);
    hScroll_->setVisible(grid_->horizontalScrollBar()->maximum() > 0);
    const int rows = grid_->rowCount();
    const int row = std::max(grid_->currentRow(), 0);
    vGauge_->SetMaxvalue(rows);
    vGauge_->SetProgress(rows - (row + 1));
    hGauge_->SetMaxvalue(std::max(grid_->columnCount() - 1, 0));
    const int col = std::max(grid_->horizontalHeader()->visualIndex(std::max(grid_->currentColumn(), 0)), 0);
    hGauge_->SetProgress(col == 1 ? 0 : col);
}

} // namespace velto
