#include "app/MatGrid.h"

#include "common/Defaults.h"
#include "common/Ini.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/QtText.h"
#include "common/Version.h"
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

bool IsArrow(int Key) { return Key == Qt::Key_Up || Key == Qt::Key_Down || Key == Qt::Key_Left || Key == Qt::Key_Right; }

bool IsModifierKey(int Key)
{
    return Key == Qt::Key_Shift || Key == Qt::Key_Control || Key == Qt::Key_Alt || Key == Qt::Key_Meta
           || Key == Qt::Key_AltGr || Key == Qt::Key_CapsLock;
}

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
// end the edit the window's way, the typing limits apply as the text
// changes.
class TMatCellDelegate : public QStyledItemDelegate {
public:
    explicit TMatCellDelegate(TMatGrid* Grid) : QStyledItemDelegate(Grid), grid_(Grid) {}

    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        QWidget* w = QStyledItemDelegate::createEditor(Parent, Option, Index);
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

void TMatGrid::EndEdit(bool Keep)
{
    QLineEdit* e = Editor();
    if (!e)
        return;
    if (Keep)
        commitData(e);
    closeEditor(e, Keep ? QAbstractItemDelegate::NoHint : QAbstractItemDelegate::RevertModelCache);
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
    Grid = new TMatGrid(this, Box);
    Grid->setObjectName(QLatin1String(Names.Grid));
    Grid->setModel(Model);
    BuildScroller(Box, Names);
    BuildMenus(Box, Names);
    if (designationKey_ > 0) {
        Designations = new QComboBox(Box);
        Designations->setObjectName(QStringLiteral("Bezeichnung"));
        Designations->setEditable(true);
        Designations->setInsertPolicy(QComboBox::NoInsert);
        Designations->lineEdit()->setMaxLength(static_cast<int>(FillerBezLen));
        Designations->hide();
        Designations->installEventFilter(this);
        Designations->lineEdit()->installEventFilter(this);
        connect(Designations, QOverload<int>::of(&QComboBox::activated), this, [this](int) {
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
    connect(Grid->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { BuildColumnMenu(); });
}

TMatGridPanel::~TMatGridPanel()
{
    // The grid goes with its group box, after this panel.
    if (Grid)
        Grid->Detach();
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
    Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(Grid->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { UpdateScrollers(); });
    connect(Grid->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { UpdateScrollers(); });
    connect(Grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateScrollers(); });
    VScroll = new TZEQRPanel(Box);
    HScroll = new TZEQRPanel(Box);
    VScroll->setFixedWidth(48);
    HScroll->setFixedHeight(48);
    auto* vl = new QVBoxLayout(VScroll);
    auto* hl = new QHBoxLayout(HScroll);
    vl->setContentsMargins(2, 2, 2, 2);
    hl->setContentsMargins(2, 2, 2, 2);
    VGauge = new TZEQProgressBar(VScroll);
    HGauge = new TZEQProgressBar(HScroll);
    VGauge->setObjectName(QLatin1String(Names.VGauge));
    HGauge->setObjectName(QLatin1String(Names.HGauge));
    VGauge->Ausrichtung = orVertikal;
    for (int i = 0; i < 8; ++i) {
        auto* b = new TZEQRPanelClickBm(i < 4 ? VScroll : HScroll);
        Buttons[i] = b;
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
    vl->addWidget(Buttons[2]);
    vl->addWidget(Buttons[0]);
    vl->addWidget(VGauge, 1);
    vl->addWidget(Buttons[1]);
    vl->addWidget(Buttons[3]);
    hl->addWidget(Buttons[6]);
    hl->addWidget(Buttons[4]);
    hl->addWidget(HGauge, 1);
    hl->addWidget(Buttons[5]);
    hl->addWidget(Buttons[7]);
    for (TZEQProgressBar* g : {VGauge, HGauge}) {
        const bool vertical = g == VGauge;
        g->OnMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { gaugeDrag_ = true; };
        auto take = [this, g, vertical]() {
            if (!gaugeDrag_)
                return;
            if (vertical) {
                // The gauge counts the rows from the bottom.
                const int row = g->Maxvalue() - g->Progress() - 1;
                if (row >= 0 && row < Grid->rowCount())
                    Grid->setCurrentCell(row, std::max(Grid->currentColumn(), 0));
            } else {
                const int col = g->Progress();
                if (col >= 0 && col < Grid->columnCount())
                    Grid->setCurrentCell(std::max(Grid->currentRow(), 0), col);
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
    g->addWidget(Grid, 0, 0);
    g->addWidget(VScroll, 0, 1, 2, 1);
    g->addWidget(HScroll, 1, 0);
}

void TMatGridPanel::BuildMenus(QWidget* Owner, const TNames& Names)
{
    Popup = new QMenu(Owner);
    Popup->setObjectName(QLatin1String(Names.Popup));
    DeleteItem = Popup->addAction(QString());
    DeleteItem->setObjectName(QLatin1String(Names.DeleteItem));
    Columns = Popup->addMenu(QString());
    Columns->setObjectName(QLatin1String(Names.Columns));
    connect(DeleteItem, &QAction::triggered, this, [this] {
        if (!Grid->Editing() && model_->IsRecordRow(Grid->currentRow()))
            AskDelete();
    });
    connect(Grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pt) { Popup->popup(Grid->viewport()->mapToGlobal(pt)); });
}

void TMatGridPanel::ApplyLanguageTexts()
{
    DeleteItem->setText(Q(LangText("Auftr", "Delzeile")));
    Columns->setTitle(Q(LangText("Konfig", "Spalte")));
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
    LoadViewLayout(*Grid, layout_, DesktopPfad, [this](const std::vector<int>& Keys) { model_->SetColumns(Keys); });
    FitDefaultColumns();
    BuildColumnMenu();
    UpdateScrollers();
}

void TMatGridPanel::FitDefaultColumns()
{
    // A column the layout file gives no width is made wide enough for its
    // title and its texts (lengths in inches take more room); a stored
    // width is kept as the user left it.
    const QFontMetrics fm = Grid->horizontalHeader()->fontMetrics();
    for (int c = 0; c < model_->columnCount(); ++c) {
        const int key = model_->Key(c);
        if (key < 1 || Grid->isColumnHidden(c)
            || !ReadIniStr("Material", layout_.Prefix + std::to_string(key), "", DesktopPfad).empty())
            continue;
        const int title = fm.horizontalAdvance(model_->headerData(c, Qt::Horizontal).toString()) + 16;
        Grid->setColumnWidth(c, std::max({Grid->columnWidth(c), title, static_cast<const QAbstractItemView*>(Grid)->sizeHintForColumn(c)}));
    }
}

void TMatGridPanel::SaveLayout(const std::string& DeskFile) const
{
    SaveGridLayout(*Grid, layout_, DeskFile);
}

void TMatGridPanel::BuildColumnMenu()
{
    // One entry per shown key, in the order the grid shows them.
    Columns->clear();
    const QHeaderView* h = Grid->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        const int key = model_->Key(c);
        if (key < 1)
            continue;
        QAction* a = Columns->addAction(model_->headerData(c, Qt::Horizontal).toString());
        a->setObjectName(Q(layout_.Prefix + "p" + std::to_string(key)));
        a->setCheckable(true);
        a->setChecked(!Grid->isColumnHidden(c));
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
    const bool show = Grid->isColumnHidden(c);
    Grid->setColumnHidden(c, !show);
    if (show)
        Grid->setColumnWidth(c, 60);
    if (QAction* a = Columns->findChild<QAction*>(Q(layout_.Prefix + "p" + std::to_string(Key))))
        a->setChecked(show);
}

// ---------------------------------------------------------------- editing

bool TMatGridPanel::IsFixed(int Col) const
{
    return fixedColumn_ && Grid->horizontalHeader()->visualIndex(Col) == 0;
}

bool TMatGridPanel::MayEdit(int Row, int Col) const
{
    return model_->IsRecordRow(Row) && model_->Key(Col) > 0 && model_->State(Col) != MatCheck && !IsFixed(Col)
           && model_->Key(Col) != designationKey_;
}

void TMatGridPanel::CommitTyping()
{
    Grid->EndEdit(true);
    DesignationDone(false, 0);
}

void TMatGridPanel::NextCell(int Step)
{
    Grid->EndEdit(true);
    const QHeaderView* h = Grid->horizontalHeader();
    const int cols = Grid->columnCount(), rows = Grid->rowCount();
    if (cols == 0 || rows == 0)
        return;
    int r = std::max(Grid->currentRow(), 0);
    int v = h->visualIndex(std::max(Grid->currentColumn(), 0));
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
        if (!Grid->isColumnHidden(c) && !IsFixed(c)) {
            Grid->setCurrentCell(r, c);
            return;
        }
    }
}

int TMatGridPanel::AppendRecord()
{
    const QModelIndex was = Grid->currentIndex();
    const int row = model_->AppendRecord();
    // The new record takes the empty row's place: a cursor there stays on it.
    if (row >= 0 && was.row() == row)
        Grid->setCurrentCell(row, was.column());
    return row;
}

void TMatGridPanel::AskDelete()
{
    if (box_->MessageBox(LangText("Auftr", "loschenAsk"), MsgBoxCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    std::set<int> rows;
    for (const QModelIndex& i : Grid->selectionModel()->selectedIndexes())
        rows.insert(i.row());
    rows.insert(Grid->currentRow());
    // From the highest row down, so that the indexes stay valid; the empty
    // row holds no record.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (model_->IsRecordRow(*it))
            model_->removeRows(*it, 1);
    UpdateScrollers();
}

bool TMatGridPanel::GridKeyDown(QKeyEvent* e)
{
    const int key = e->key();
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const int r = Grid->currentRow(), c = Grid->currentColumn();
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
    if (designationKey_ > 0 && model_->Key(c) == designationKey_ && !ctrl && !IsArrow(key) && !IsModifierKey(key)
        && key != Qt::Key_Escape) {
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
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        NextCell(key == Qt::Key_Backtab ? -1 : 1);
        return true;
    }
    const char32_t ch = KeyChar(e);
    if (ch >= 32 && !(e->modifiers() & Qt::ControlModifier) && !KeyFits(model_->State(Grid->currentColumn()), ch)) {
        // A key the column does not take ends the edit; what was typed stays.
        Grid->EndEdit(true);
        return true;
    }
    return false;
}

void TMatGridPanel::EditorTextEdited(const QString& Text)
{
    bool refused = false;
    const std::string typed = S(Text);
    const std::string limited = model_->Limit(Grid->currentRow(), Grid->currentColumn(), typed, refused);
    if (refused) {
        // An over-long designation: the cell keeps the stored one.
        Beep();
        Grid->EndEdit(false);
    } else if (limited != typed) {
        Grid->Editor()->setText(Q(limited));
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
    Grid->edit(Grid->currentIndex());
}

// ---------------------------------------------------------------- designation box

void TMatGridPanel::PlaceDesignationBox(const QString* Typed)
{
    const QModelIndex i = Grid->currentIndex();
    if (!Designations || !i.isValid())
        return;
    Grid->EndEdit(true);
    const QRect cell = Grid->visualRect(i);
    const QPoint topLeft = Grid->viewport()->mapTo(Designations->parentWidget(), cell.topLeft());
    Designations->setGeometry(topLeft.x(), topLeft.y(), std::max(cell.width(), 60), std::max(cell.height(), 24));
    Designations->setProperty("row", i.row());
    Designations->setEditText(Typed ? *Typed : Q(model_->Text(i.row(), i.column())));
    Designations->show();
    Designations->raise();
    Designations->setFocus(Qt::OtherFocusReason);
    // Opened without a typed key, the list drops down to choose from;
    // typing goes on in the box's own line.
    if (!Typed) {
        Designations->lineEdit()->selectAll();
        if (Grid->isVisible())
            Designations->showPopup();
    }
}

void TMatGridPanel::HideDesignationBox()
{
    // The grid takes the focus before the box goes: a focused widget that
    // hides passes the focus on with a Tab.
    const QScopedValueRollback closing(boxClosing_, true);
    QWidget* f = QApplication::focusWidget();
    if (f && (f == Designations || Designations->isAncestorOf(f)))
        Grid->setFocus(Qt::OtherFocusReason);
    Designations->hidePopup();
    Designations->hide();
}

void TMatGridPanel::DesignationDone(bool MoveOn, int Step)
{
    if (!Designations || Designations->isHidden())
        return;
    const std::string text = S(Designations->currentText());
    int row = Designations->property("row").toInt();
    const int col = model_->ColumnOf(designationKey_);
    // A designation for the empty row makes it a filler part.
    if (!model_->IsRecordRow(row) && !TrimText(text).empty())
        row = AppendRecord();
    if (model_->IsRecordRow(row) && col >= 0) {
        model_->setData(model_->index(row, col), Q(text));
        bool known = TrimText(text).empty();
        for (int i = 0; i < Designations->count() && !known; ++i)
            known = SameTextTrim(S(Designations->itemText(i)), text);
        if (!known)
            Designations->addItem(Q(text));
    }
    // Moving on from the box's cell, not from a cell the operator chose.
    const bool stillThere = Grid->currentRow() == Designations->property("row").toInt() && Grid->currentColumn() == col;
    HideDesignationBox();
    if (MoveOn && stillThere)
        NextCell(Step);
}

bool TMatGridPanel::eventFilter(QObject* o, QEvent* e)
{
    if (!Designations || (o != Designations && o != Designations->lineEdit()))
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
            DesignationDone(true, key == Qt::Key_Backtab ? -1 : 1);
            return true;
        default:
            break;
        }
    } else if (e->type() == QEvent::FocusOut && !boxClosing_ && Designations->isVisible()) {
        // Leaving the box (not into its own list) takes its text and moves on.
        QWidget* to = QApplication::focusWidget();
        const bool inside = to && (to == Designations || Designations->isAncestorOf(to)
                                   || (Designations->view() && Designations->view()->isAncestorOf(to)));
        if (!inside && !Designations->view()->isVisible())
            QTimer::singleShot(0, this, [this] { DesignationDone(true, 1); });
    }
    return QObject::eventFilter(o, e);
}

// ---------------------------------------------------------------- scrolling

void TMatGridPanel::Scroll(bool Vertical, int Step)
{
    const QHeaderView* h = Grid->horizontalHeader();
    int r = std::max(Grid->currentRow(), 0);
    int v = h->visualIndex(std::max(Grid->currentColumn(), 0));
    const int first = fixedColumn_ ? 1 : 0;
    if (Vertical)
        r = std::clamp(r + Step, 0, std::max(Grid->rowCount() - 1, 0));
    else
        v = std::clamp(v + Step, first, std::max(Grid->columnCount() - 1, first));
    Grid->setCurrentCell(r, h->logicalIndex(v));
    UpdateScrollers();
}

void TMatGridPanel::UpdateScrollers()
{
    if (!VScroll)
        return;
    VScroll->setVisible(Grid->verticalScrollBar()->maximum() > 0);
    HScroll->setVisible(Grid->horizontalScrollBar()->maximum() > 0);
    const int rows = Grid->rowCount();
    const int row = std::max(Grid->currentRow(), 0);
    VGauge->SetMaxvalue(rows);
    VGauge->SetProgress(rows - (row + 1));
    HGauge->SetMaxvalue(std::max(Grid->columnCount() - 1, 0));
    const int col = std::max(Grid->horizontalHeader()->visualIndex(std::max(Grid->currentColumn(), 0)), 0);
    HGauge->SetProgress(col == 1 ? 0 : col);
}

} // namespace velto
