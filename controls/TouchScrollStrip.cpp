/*
 * Replaces a QTableView's scroll bars with two touch strips. The vertical strip holds page and row
 * buttons around a gauge, and the horizontal one holds first, left, right and last column buttons
 * around a gauge. Attach wraps the grid in a frame with a grid layout, builds the strips beside it
 * and returns the controlling object, which is parented to the grid. Every move goes through
 * MoveTo, which changes the grid's current cell and scrolls it into view. Update shows a strip
 * only while its header is longer than the viewport and sets the gauges from the current cell.
 * firstRow_ and firstCol_ bound every move, dragging_ gates gauge drags, and updatePosted_ folds
 * bursts of signals into one deferred Update.
 */
#include "controls/TouchScrollStrip.h"

#include "controls/LinePicture.h"
#include "controls/ZEQCheckbox.h"
#include "controls/ZEQPages.h"

#include <QAbstractItemModel>
#include <QBoxLayout>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLayout>
#include <QPainter>
#include <QPolygon>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>

namespace velto {

// ------------------------------------------------------------ pictures

namespace {

// A filled triangle pointing up whose tip lies at (x, tip), 14 wide, 7 high.
void TriangleUp(QPainter& p, int x, int tip)
{
    QPolygon t;
    t << QPoint(x, tip) << QPoint(x + 7, tip + 7) << QPoint(x - 7, tip + 7);
    p.drawPolygon(t);
}

// Mirror of TriangleUp: the tip is at (x, tip) and the base lies 7 pixels above it.
void TriangleDown(QPainter& p, int x, int tip)
{
    QPolygon t;
    t << QPoint(x, tip) << QPoint(x + 7, tip - 7) << QPoint(x - 7, tip - 7);
    p.drawPolygon(t);
}

// The tip is at (tip, y), with the base 7 pixels to its right and 14 pixels tall.
void TriangleLeft(QPainter& p, int tip, int y)
{
    QPolygon t;
    t << QPoint(tip, y) << QPoint(tip + 7, y - 7) << QPoint(tip + 7, y + 7);
    p.drawPolygon(t);
}

void TriangleRight(QPainter& p, int tip, int y)
{
    QPolygon t;
    t << QPoint(tip, y) << QPoint(tip - 7, y - 7) << QPoint(tip - 7, y + 7);
    p.drawPolygon(t);
}

// Shapes are laid out around the centre (12, 12). Page arrows stack two triangles 8 apart, for
// example PageUp has tips at y 4 and y 12. First and Last put a 2-pixel bar beside one triangle.
void Draw(QPainter& p, TScrollArrow which)
{
    switch (which) {
    case TScrollArrow::Up:
        TriangleUp(p, 12, 8);
        break;
    case TScrollArrow::Down:
        TriangleDown(p, 12, 16);
        break;
    case TScrollArrow::PageUp:
        TriangleUp(p, 12, 4);
        TriangleUp(p, 12, 12);
        break;
    case TScrollArrow::PageDown:
        TriangleDown(p, 12, 12);
        TriangleDown(p, 12, 20);
        break;
    case TScrollArrow::Left:
        TriangleLeft(p, 8, 12);
        break;
    case TScrollArrow::Right:
        TriangleRight(p, 16, 12);
        break;
    case TScrollArrow::PageLeft:
        TriangleLeft(p, 4, 12);
        TriangleLeft(p, 12, 12);
        break;
    case TScrollArrow::PageRight:
        TriangleRight(p, 12, 12);
        TriangleRight(p, 20, 12);
        break;
    case TScrollArrow::First:
        p.drawRect(4, 5, 2, 14);
        TriangleLeft(p, 9, 12);
        break;
    case TScrollArrow::Last:
        p.drawRect(18, 5, 2, 14);
        TriangleRight(p, 15, 12);
        break;
    }
}

} // namespace

QImage ScrollArrowPicture(TScrollArrow Which, int Size)
{
    return DrawLinePicture(Size, [Which](QPainter& p) {
        // Pen and brush are both white, so triangles and bars come out solid.
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(Qt::white);
        Draw(p, Which);
    });
}

void SetScrollArrowPicture(TZEQRPanelBm* Button, TScrollArrow Which)
{
    // The caption is cleared so only the picture shows. PlaceButtonPicture gets a builder that
    // draws the arrow at whatever size it asks for.
    Button->SetCaption(std::string());
    PlaceButtonPicture(Button, 10, [Which](int Size) { return ScrollArrowPicture(Which, Size); });
}

// ------------------------------------------------------------ strips

TTouchScrollStrips::TTouchScrollStrips(QTableView* Grid, const QString& VGaugeName, const QString& HGaugeName)
    : QObject(Grid), grid_(Grid), gridObject_(Grid)
{
    // The strips are created hidden. Update decides whether they are shown.
    vStrip_ = BuildStrip(true, VGaugeName, vGauge_);
    hStrip_ = BuildStrip(false, HGaugeName, hGauge_);
    // The native scroll bars stay off for good, since the strips take their place.
    Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Kept so eventFilter can recognise viewport events by address alone.
    viewport_ = Grid->viewport();
    Grid->installEventFilter(this);
    Grid->viewport()->installEventFilter(this);
    // Section sizes and counts change the header lengths that decide whether a strip is shown.
    for (QHeaderView* h : {Grid->horizontalHeader(), Grid->verticalHeader()}) {
        connect(h, &QHeaderView::sectionResized, this, &TTouchScrollStrips::PostUpdate);
        connect(h, &QHeaderView::sectionCountChanged, this, &TTouchScrollStrips::PostUpdate);
        connect(h, &QHeaderView::geometriesChanged, this, &TTouchScrollStrips::PostUpdate);
    }
    ConnectModel();
    Update();
}

TTouchScrollStrips::~TTouchScrollStrips()
{
    for (const auto& c : modelConnections_)
        disconnect(c);
    // The strips call back into this object: they go with it.
    delete vStrip_.data();
    delete hStrip_.data();
}

// The returned object is a child of the grid, so it is destroyed with the grid. It deletes both
// strips in its destructor.
TTouchScrollStrips* TTouchScrollStrips::Attach(QTableView* Grid, const QString& VGaugeName, const QString& HGaugeName)
{
    QWidget* parent = Grid->parentWidget();
    auto* frame = new QWidget(parent);
    frame->setObjectName(Grid->objectName() + QStringLiteral("Frame"));
    bool placed = false;
    // replaceWidget also searches nested layouts. A null result means the grid was not found in
    // any of them.
    if (parent && parent->layout()) {
        // The layout hands back the grid's old item, which is ours to delete.
        std::unique_ptr<QLayoutItem> old(parent->layout()->replaceWidget(Grid, frame, Qt::FindChildrenRecursively));
        placed = old != nullptr;
    }
    // Without a layout slot, the frame simply takes over the grid's rectangle.
    if (!placed)
        frame->setGeometry(Grid->geometry());
    // The frame inherits the grid's hidden state. The grid is then shown inside it, so hiding is
    // left to the frame.
    frame->setVisible(!Grid->isHidden());
    auto* layout = new QGridLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(Grid, 0, 0);
    Grid->show();
    // The grid is already in the frame here, so BuildStrip, which parents strips to the grid's
    // parent widget, puts both strips in the frame.
    auto* strips = new TTouchScrollStrips(Grid, VGaugeName, HGaugeName);
    // The vertical strip reaches down beside the horizontal one: a short
    // grid still leaves room for its four buttons.
    layout->addWidget(strips->VerticalStrip(), 0, 1, 2, 1);
    layout->addWidget(strips->HorizontalStrip(), 1, 0);
    strips->frame_ = frame;
    // This runs again now that the strips sit in the layout and the viewport has its final size.
    strips->Update();
    return strips;
}

// Builds one strip: a borderless panel that is StripThickness thick, with four buttons and the
// gauge placed before the third button. That gives two buttons on each side of the gauge, for
// example PageUp, RowUp, gauge, RowDown, PageDown. The new gauge is also stored through Gauge.
TZEQRPanel* TTouchScrollStrips::BuildStrip(bool Vertical, const QString& GaugeName, QPointer<TZEQProgressBar>& Gauge)
{
    auto* strip = new TZEQRPanel(grid_->parentWidget());
    strip->setObjectName(GaugeName + QStringLiteral("Strip"));
    strip->SetRBorderStyle(rNone);
    if (Vertical)
        strip->setFixedWidth(StripThickness);
    else
        strip->setFixedHeight(StripThickness);
    QBoxLayout* layout = Vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(strip))
                                  : static_cast<QBoxLayout*>(new QHBoxLayout(strip));
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    auto* gauge = new TZEQProgressBar(strip);
    Gauge = gauge;
    gauge->setObjectName(GaugeName);
    gauge->Ausrichtung = Vertical ? orVertikal : orHorizontal;

    struct Item {
        const char* Name;
        TScrollArrow Arrow;
        void (TTouchScrollStrips::*Move)();
    };
    // Each entry pairs a button's object name, its arrow and the member it calls. Table order is
    // layout order.
    static const Item vertical[4] = {{"PageUp", TScrollArrow::PageUp, &TTouchScrollStrips::PageUp},
                                     {"RowUp", TScrollArrow::Up, &TTouchScrollStrips::RowUp},
                                     {"RowDown", TScrollArrow::Down, &TTouchScrollStrips::RowDown},
                                     {"PageDown", TScrollArrow::PageDown, &TTouchScrollStrips::PageDown}};
    static const Item horizontal[4] = {
        {"FirstColumn", TScrollArrow::First, &TTouchScrollStrips::FirstColumnMove},
        {"ColumnLeft", TScrollArrow::Left, &TTouchScrollStrips::ColumnLeft},
        {"ColumnRight", TScrollArrow::Right, &TTouchScrollStrips::ColumnRight},
        {"LastColumn", TScrollArrow::Last, &TTouchScrollStrips::LastVisibleColumn}};
    const Item* items = Vertical ? vertical : horizontal;
    for (int i = 0; i < 4; ++i) {
        auto* b = new TZEQRPanelClickBm(strip);
        b->setObjectName(QString::fromLatin1(items[i].Name));
        b->setFixedSize(ButtonSize, ButtonSize);
        b->SetRBorderStyle(r3D);
        b->SetColor(ButtonColor);
        b->setProperty("Tag", Vertical ? 1 : 2);
        // The cursor stays visible in the grid: the buttons take no focus.
        ApplyTouchButtonConvention(b, false);
        SetScrollArrowPicture(b, items[i].Arrow);
        const auto move = items[i].Move;
        // The lambda calls the stored member on this. The buttons belong to the strip, which the
        // destructor deletes, so they never outlive this object.
        b->OnClick = [this, move](QObject*) { (this->*move)(); };
        // Stretch 1 lets the gauge take whatever length the buttons leave free.
        if (i == 2)
            layout->addWidget(gauge, 1);
        layout->addWidget(b);
    }

    // A press starts a drag. Move events act only while it lasts, and release applies one last
    // position and ends it. Leaving the gauge also ends it, so the pointer must stay on the gauge.
    gauge->OnMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { dragging_ = true; };
    gauge->OnMouseMove = [this, gauge, Vertical](QObject*, Qt::KeyboardModifiers, int X, int Y) {
        GaugeDrag(gauge, Vertical, X, Y);
    };
    gauge->OnMouseUp = [this, gauge, Vertical](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y) {
        GaugeDrag(gauge, Vertical, X, Y);
        dragging_ = false;
    };
    gauge->OnMouseLeave = [this](QObject*) { dragging_ = false; };
    strip->hide();
    return strip;
}

// Called from every Update, so a model or selection model set on the grid later is picked up at
// the next update. It returns early when neither has changed, including when both are still null.
void TTouchScrollStrips::ConnectModel()
{
    if (!grid_)
        return;
    if (model_ == grid_->model() && selection_ == grid_->selectionModel())
        return;
    // Connections to the previous model and selection model are dropped first, so they no longer
    // post updates.
    for (const auto& c : modelConnections_)
        disconnect(c);
    modelConnections_.clear();
    model_ = grid_->model();
    selection_ = grid_->selectionModel();
    // Signals of the model, the headers and the selection only post an
    // update: a grid being destroyed resets its own model, and is not to
    // be asked anything then.
    auto later = [this] { PostUpdate(); };
    if (QAbstractItemModel* m = model_) {
        modelConnections_.push_back(connect(m, &QAbstractItemModel::rowsInserted, this, later));
        modelConnections_.push_back(connect(m, &QAbstractItemModel::rowsRemoved, this, later));
        modelConnections_.push_back(connect(m, &QAbstractItemModel::columnsInserted, this, later));
        modelConnections_.push_back(connect(m, &QAbstractItemModel::columnsRemoved, this, later));
        modelConnections_.push_back(connect(m, &QAbstractItemModel::modelReset, this, later));
        modelConnections_.push_back(connect(m, &QAbstractItemModel::layoutChanged, this, later));
    }
    if (QItemSelectionModel* s = selection_)
        modelConnections_.push_back(
            connect(s, &QItemSelectionModel::currentChanged, this, later));
}

// Updates now and once more after the event loop, because sizes are final only after the event
// that caused the change.
void TTouchScrollStrips::ScheduleUpdate()
{
    Update();
    PostUpdate();
}

// While one update is pending, further calls add nothing. The timer's context is this, so a
// pending update is dropped if the object is destroyed first.
void TTouchScrollStrips::PostUpdate()
{
    // Header lengths and the viewport settle after the event that changed
    // them: the strips are fitted once more, after it.
    if (updatePosted_)
        return;
    updatePosted_ = true;
    QTimer::singleShot(0, this, [this] {
        updatePosted_ = false;
        Update();
    });
}

bool TTouchScrollStrips::eventFilter(QObject* Watched, QEvent* Event)
{
    // Only the grid's address is compared here: a grid being destroyed
    // still sends events, and is no longer asked anything until the posted
    // update, which goes with this object.
    const QEvent::Type type = Event->type();
    // Show and hide only post an update. A resize also updates at once.
    if (Watched == gridObject_) {
        if (type == QEvent::Show || type == QEvent::Hide)
            PostUpdate();
        else if (type == QEvent::Resize)
            ScheduleUpdate();
    } else if (Watched == viewport_.data()) {
        // A click in the viewport can move the current cell, so the gauges are refreshed.
        if (type == QEvent::MouseButtonRelease || type == QEvent::Resize)
            ScheduleUpdate();
    }
    // Events are only observed here and are never consumed.
    return QObject::eventFilter(Watched, Event);
}

// Negative values are clamped to 0. Rows above firstRow_ are never reached by the buttons or the
// gauge, and at firstRow_ the gauge reads 0.
void TTouchScrollStrips::SetFirstRow(int Row)
{
    firstRow_ = std::max(Row, 0);
    Update();
}

void TTouchScrollStrips::SetFirstColumn(int Column)
{
    firstCol_ = std::max(Column, 0);
    Update();
}

// With no current cell, the first allowed row stands in.
int TTouchScrollStrips::CurrentRow() const
{
    const QModelIndex i = grid_->currentIndex();
    return i.isValid() ? i.row() : firstRow_;
}

int TTouchScrollStrips::CurrentColumn() const
{
    // Columns count in the order they are shown: a column the user moved
    // is stepped over where it stands.
    const QModelIndex i = grid_->currentIndex();
    if (i.isValid())
        return grid_->horizontalHeader()->visualIndex(i.column());
    // Without a current cell, this is the first shown column from firstCol_ on. When none is
    // shown, ShownColumn returns -1 and firstCol_ is used.
    return std::max(ShownColumn(firstCol_, 1), firstCol_);
}

// Walks visual positions from Column in direction Step, staying within firstCol_ and the column
// count. It returns the first position whose column is neither hidden nor zero-wide, or -1 if
// there is none. Example with five columns, firstCol_ 1 and column 3 hidden: (3, 1) gives 4 and
// (3, -1) gives 2.
int TTouchScrollStrips::ShownColumn(int Column, int Step) const
{
    const QAbstractItemModel* m = grid_->model();
    const int count = m ? m->columnCount(grid_->rootIndex()) : 0;
    const QHeaderView* header = grid_->horizontalHeader();
    for (int c = Column; c >= firstCol_ && c < count; c += Step) {
        const int logical = header->logicalIndex(c);
        if (logical >= 0 && !grid_->isColumnHidden(logical) && grid_->columnWidth(logical) > 0)
            return c;
    }
    return -1;
}

// Row is a model row and Column a visual position. Column is mapped to its logical column before
// the index is built. The method returns false without a model, when either value is out of range,
// or when the position has no column.
bool TTouchScrollStrips::MoveTo(int Row, int Column)
{
    const QAbstractItemModel* m = grid_ ? grid_->model() : nullptr;
    if (!m)
        return false;
    const QModelIndex root = grid_->rootIndex();
    if (Row < 0 || Column < 0 || Row >= m->rowCount(root) || Column >= m->columnCount(root))
        return false;
    const int logical = grid_->horizontalHeader()->logicalIndex(Column);
    if (logical < 0)
        return false;
    const QModelIndex target = m->index(Row, logical, root);
    grid_->setCurrentIndex(target);
    grid_->scrollTo(target);
    Update();
    return true;
}

// Counts the non-hidden rows from the top visible row that fit completely in the viewport.
// Example: a viewport 100 high with rows 30 high starting at 0 fits rows at 0, 30 and 60, but the
// row at 90 ends at 120, so the result is 3. It never returns less than 1, so paging always moves.
int TTouchScrollStrips::VisibleRows() const
{
    const QAbstractItemModel* m = grid_ ? grid_->model() : nullptr;
    if (!m)
        return 1;
    const int height = grid_->viewport()->height();
    const int top = grid_->rowAt(0);
    if (top < 0)
        return 1;
    const int count = m->rowCount(grid_->rootIndex());
    int shown = 0;
    for (int r = top; r < count; ++r) {
        if (grid_->isRowHidden(r))
            continue;
        if (grid_->rowViewportPosition(r) + grid_->rowHeight(r) > height)
            break;
        ++shown;
    }
    return std::max(shown, 1);
}

void TTouchScrollStrips::PageUp()
{
    // Example: current row 10 with 4 visible gives row 6. Current row 3 with firstRow_ 2 gives
    // max(-1, 2) = 2.
    MoveTo(std::max(CurrentRow() - VisibleRows(), firstRow_), CurrentColumn());
}

void TTouchScrollStrips::RowUp()
{
    const int r = CurrentRow();
    if (r > firstRow_)
        MoveTo(r - 1, CurrentColumn());
}

void TTouchScrollStrips::RowDown()
{
    const QAbstractItemModel* m = grid_->model();
    // Without a model, last is -1 while CurrentRow is at least 0, so nothing moves.
    const int last = m ? m->rowCount(grid_->rootIndex()) - 1 : -1;
    const int r = CurrentRow();
    if (r < last)
        MoveTo(r + 1, CurrentColumn());
}

void TTouchScrollStrips::PageDown()
{
    const QAbstractItemModel* m = grid_->model();
    const int last = m ? m->rowCount(grid_->rootIndex()) - 1 : -1;
    // An empty model, or one whose rows all lie above firstRow_, leaves the cell where it is.
    if (last < firstRow_)
        return;
    MoveTo(std::min(last, CurrentRow() + VisibleRows()), CurrentColumn());
}

void TTouchScrollStrips::FirstColumnMove()
{
    const int c = ShownColumn(firstCol_, 1);
    if (c >= 0)
        MoveTo(CurrentRow(), c);
}

void TTouchScrollStrips::ColumnLeft()
{
    const int c = ShownColumn(CurrentColumn() - 1, -1);
    if (c >= 0)
        MoveTo(CurrentRow(), c);
}

void TTouchScrollStrips::ColumnRight()
{
    const int c = ShownColumn(CurrentColumn() + 1, 1);
    if (c >= 0)
        MoveTo(CurrentRow(), c);
}

void TTouchScrollStrips::LastVisibleColumn()
{
    const QAbstractItemModel* m = grid_->model();
    const int count = m ? m->columnCount(grid_->rootIndex()) : 0;
    // Walks back from the last visual position to the nearest shown column.
    const int c = ShownColumn(count - 1, -1);
    if (c >= 0)
        MoveTo(CurrentRow(), c);
}

// Maps the pointer's position along the gauge to an index on the gauge's scale: progress =
// round(Maxvalue × pos / length). Example: 50 rows give a Maxvalue of 49, so Y 101 on a gauge 200
// high gives 24.745, which rounds to row 25. Positions before the start are ignored, and so are
// positions past the last row or column.
void TTouchScrollStrips::GaugeDrag(TZEQProgressBar* Gauge, bool Vertical, int X, int Y)
{
    if (!dragging_ || !grid_ || !grid_->model())
        return;
    // The gauge's own scale: the position along it relative to its length.
    const int length = Vertical ? Gauge->height() : Gauge->width();
    if (length <= 0)
        return;
    const int pos = Vertical ? Y : X;
    const int progress = static_cast<int>(std::nearbyint(static_cast<double>(Gauge->Maxvalue()) * pos / length));
    if (progress < 0)
        return;
    const QModelIndex root = grid_->rootIndex();
    if (Vertical) {
        if (progress < grid_->model()->rowCount(root))
            MoveTo(std::max(progress, firstRow_), CurrentColumn());
    } else if (progress < grid_->model()->columnCount(root)) {
        // A drag onto a hidden column moves to the next shown column after it.
        const int c = ShownColumn(std::max(progress, firstCol_), 1);
        if (c >= 0)
            MoveTo(CurrentRow(), c);
    }
}

// Shows each strip only while the grid is shown and its header is longer than the viewport's side.
// Each gauge runs from 0 to count - 1 and shows the current row or column. At firstRow_ or
// firstCol_ it shows 0, so with firstRow_ 1 and row 1 current, the vertical gauge reads 0.
void TTouchScrollStrips::Update()
{
    if (!grid_ || !vStrip_ || !hStrip_)
        return;
    // Connecting first lets a replaced model be hooked before it is read below.
    ConnectModel();
    const QAbstractItemModel* m = grid_->model();
    const QModelIndex root = grid_->rootIndex();
    const int rows = m ? m->rowCount(root) : 0;
    const int cols = m ? m->columnCount(root) : 0;
    const bool shown = !grid_->isHidden();
    const bool needV = shown && grid_->verticalHeader()->length() > grid_->viewport()->height();
    const bool needH = shown && grid_->horizontalHeader()->length() > grid_->viewport()->width();
    // setVisible is called only when the state actually changes.
    if (vStrip_->isHidden() == needV)
        vStrip_->setVisible(needV);
    if (hStrip_->isHidden() == needH)
        hStrip_->setVisible(needH);
    vGauge_->SetMaxvalue(std::max(rows - 1, 0));
    hGauge_->SetMaxvalue(std::max(cols - 1, 0));
    const int row = CurrentRow(), col = CurrentColumn();
    vGauge_->SetProgress(row == firstRow_ ? 0 : row);
    hGauge_->SetProgress(col == firstCol_ ? 0 : col);
}

} // namespace velto
