#include "app/MatForm.h"

#include "common/AppState.h"
#include "materials/MaterialFile.h"
#include "common/Defaults.h"
#include "common/Ini.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/Units.h"
#include "common/Version.h"
#include "controls/LanguageFont.h"
#include "controls/MmInch.h"
#include "controls/TouchScrollStrip.h"
#include "controls/ZEQBox.h"
#include "controls/ZEQCheckbox.h"
#include "controls/ZEQPages.h"
#include "controls/ZEQRadioButton.h"
#include "controls/ZEQSeiten.h"
#include "platform/CodePage.h"
#include "platform/FileRegistry.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"
#include "print/PPreview.h"
#include "print/ListReports.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velto {

namespace {

constexpr int BoardKeys = 12;
constexpr int FillerKeys = 8;
// The designation box of the filler grid holds at most this many characters.
constexpr std::size_t FillerBezLen = 35;

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

std::size_t CharCount(const std::string& s)
{
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

std::string FirstChars(const std::string& s, std::size_t n)
{
    std::size_t i = 0, count = 0;
    while (i < s.size() && count < n) {
        i += std::max<std::size_t>(1, utf8Length(static_cast<unsigned char>(s[i])));
        ++count;
    }
    return s.substr(0, std::min(i, s.size()));
}

// The shortest decimal form of a value with the system's decimal separator.
std::string CurrToStr(Currency c)
{
    const std::string& sep = DecimalSeparator();
    std::string s = c.format(4, sep);
    const auto p = s.find(sep);
    if (p != std::string::npos) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (s.size() == p + sep.size())
            s.erase(p);
    }
    return s;
}

bool AllDigits(const std::string& s)
{
    if (s.empty())
        return false;
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

// A number edit shows Value; the value it holds afterwards is remembered, so
// that taking it back can tell whether the operator changed it.
void ShowValue(TMmInch* e, Currency v)
{
    e->SetValue(v.toDouble());
    e->setProperty("shown", e->Value());
}

bool ValueChanged(const TMmInch* e)
{
    return e->Value() != e->property("shown").toDouble();
}

// The cell editor's keys go to the window first: Enter ends an edit in the
// window's own way, and keys a column does not take are refused.
class TMatDelegate : public QStyledItemDelegate {
public:
    TMatDelegate(TMatGrid* grid, TFormMat* form) : QStyledItemDelegate(grid), grid_(grid), form_(form) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* e = QStyledItemDelegate::createEditor(parent, option, index);
        grid_->SetEditor(e);
        return e;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && form_->EditorKeyEvent(grid_, static_cast<QKeyEvent*>(e)))
            return true;
        return QStyledItemDelegate::eventFilter(o, e);
    }

private:
    TMatGrid* grid_;
    TFormMat* form_;
};

} // namespace

// ------------------------------------------------------------ TMatGrid

TMatGrid::TMatGrid(TFormMat* Form, bool Boards, QWidget* Parent) : QTableWidget(Parent), form_(Form), boards_(Boards)
{
    setItemDelegate(new TMatDelegate(this, Form));
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsMovable(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Selected cells: the focus colour while the grid has the focus, else
    // the grid colour with window text.
    QPalette pal = palette();
    pal.setColor(QPalette::Active, QPalette::Highlight, ToQColor(14139050));
    pal.setColor(QPalette::Active, QPalette::HighlightedText, ToQColor(clWindowText));
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Base));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, ToQColor(clWindowText));
    setPalette(pal);
}

QWidget* TMatGrid::Editor() const
{
    return Editing() ? editor_.data() : nullptr;
}

void TMatGrid::OpenEditor()
{
    QTableWidget::edit(currentIndex());
}

void TMatGrid::CloseEditor(bool Commit)
{
    QWidget* e = Editor();
    if (!e)
        return;
    if (Commit)
        commitData(e);
    closeEditor(e, QAbstractItemDelegate::NoHint);
}

void TMatGrid::keyPressEvent(QKeyEvent* e)
{
    form_->GridKeyDown(this, e);
}

void TMatGrid::currentChanged(const QModelIndex& Current, const QModelIndex& Previous)
{
    QTableWidget::currentChanged(Current, Previous);
    if (Current.isValid())
        form_->GridSelectCell(this, Current.row(), Current.column());
}

void TMatGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    const QModelIndex i = indexAt(e->position().toPoint());
    if (!i.isValid()) {
        QTableWidget::mouseDoubleClickEvent(e);
        return;
    }
    setCurrentCell(i.row(), i.column());
    form_->GridDblClick(this, i.row(), i.column());
}

void TMatGrid::mouseReleaseEvent(QMouseEvent* e)
{
    QTableWidget::mouseReleaseEvent(e);
    form_->UpdateScrollers(this);
}

void TMatGrid::focusOutEvent(QFocusEvent* e)
{
    QTableWidget::focusOutEvent(e);
    if (!form_)
        return;
    // Leaving the grid (not into its own editor or the designation box)
    // forgets the edit cell.
    QWidget* to = QApplication::focusWidget();
    if (to && (to->parentWidget() == viewport() || to == form_->Bezeichnung))
        return;
    if (form_->editGrid_ == this) {
        form_->editGrid_ = nullptr;
        form_->editRow_ = form_->editCol_ = -1;
    }
}

bool TMatGrid::edit(const QModelIndex& Index, EditTrigger Trigger, QEvent* Event)
{
    if (!Index.isValid())
        return false;
    // The fixed column and the check columns cannot be edited.
    if (boards_ && Index.column() == 0)
        return false;
    if (form_->ColumnStateOf(this, Index.column()) == 4)
        return false;
    if (form_->KeyOfColumn(this, Index.column()) < 0)
        return false;
    const bool opened = QTableWidget::edit(Index, Trigger, Event);
    if (opened && Editing())
        form_->GridEditStarted(this, Index.row(), Index.column());
    return opened;
}

// ------------------------------------------------------------ creation

TFormMat::TFormMat(QWidget* Owner) : QWidget(Owner, Qt::Widget)
{
    setAttribute(Qt::WA_DeleteOnClose);
    FormCreate();
}

TFormMat::~TFormMat()
{
    // The grids outlive this part of the window; focus events during their
    // destruction no longer reach it.
    for (TMatGrid* g : {STDGrid, FGrid})
        if (g) {
            g->form_ = nullptr;
            g->disconnect(this);
            g->verticalScrollBar()->disconnect(this);
            g->horizontalScrollBar()->disconnect(this);
        }
    if (!closing_) {
        // Destroyed without being closed (its owner went first).
        ReleaseFile();
        if (!counted_) {
            counted_ = true;
            --MatFormCount;
        }
    }
    FreeMatLists(mat_);
}

void TFormMat::FormCreate()
{
    BuildControls();
    ApplyLanguageFont(this);
    handle_ = -1;
    for (TMmInch* e : {Matstarke, MmInch1, MmInch2, MmInch3, Plattenpreism}) {
        e->Tag = 1;
        e->SetValDezMM(MassDezimal);
        e->SetValDezINCH(MassDezimal);
    }
    loaded_ = false;
    ++MatFormCount;
    setObjectName(MatFormCount > 1 ? QStringLiteral("FormMat_%1").arg(MatFormCount - 1) : QStringLiteral("FormMat"));
    editRow_ = editCol_ = -1;
    Tag = MatFormCount;
    PageControl1->SetActivePage(TabSheet1);
    setWindowTitle(Q(LangText("FORMMAIN", "MMMat")));
    ApplyLanguageTexts();
    ReadColumnTables();
    CreateMatLists(mat_);
    gaugeDrag_ = false;
    STDGrid->setColumnCount(BoardKeys);
    FGrid->setColumnCount(FillerKeys);
    SetupGridColumns(STDGrid);
    SetupGridColumns(FGrid);
    ShowGrid(STDGrid);
    ShowGrid(FGrid);
    UpdateScrollers(STDGrid);
    UpdateScrollers(FGrid);
    LoadDesignations();
}

void TFormMat::BuildScroller(TMatGrid* Grid, QWidget* Parent, TZEQRPanel*& V, TZEQRPanel*& H,
                             TZEQProgressBar*& GV, TZEQProgressBar*& GH, TZEQRPanelClickBm* (&B)[8])
{
    // B: row up, row down, 7 rows up, 7 rows down, column left, column
    // right, 7 columns left, 7 columns right.
    static const int steps[8] = {-1, 1, -7, 7, -1, 1, -7, 7};
    static const TScrollArrow arrows[8] = {TScrollArrow::Up,     TScrollArrow::Down,     TScrollArrow::PageUp,
                                           TScrollArrow::PageDown, TScrollArrow::Left,   TScrollArrow::Right,
                                           TScrollArrow::PageLeft, TScrollArrow::PageRight};
    // The strips stand in for the grid's scroll bars. The bars, though
    // hidden, still know whether the grid fits: the strips follow their
    // range, and the gauges follow the cursor, however it was moved.
    Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(Grid->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this, Grid] { UpdateScrollers(Grid); });
    connect(Grid->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this, Grid] { UpdateScrollers(Grid); });
    connect(Grid, &QTableWidget::currentCellChanged, this, [this, Grid] { UpdateScrollers(Grid); });
    V = new TZEQRPanel(Parent);
    H = new TZEQRPanel(Parent);
    V->setFixedWidth(48);
    H->setFixedHeight(48);
    auto* vl = new QVBoxLayout(V);
    auto* hl = new QHBoxLayout(H);
    vl->setContentsMargins(2, 2, 2, 2);
    hl->setContentsMargins(2, 2, 2, 2);
    GV = new TZEQProgressBar(V);
    GH = new TZEQProgressBar(H);
    GV->Ausrichtung = orVertikal;
    for (int i = 0; i < 8; ++i) {
        auto* b = B[i];
        b->setParent(i < 4 ? V : H);
        b->setFixedSize(44, 44);
        b->SetRBorderStyle(r3D);
        b->SetColor(ButtonColor);
        b->setProperty("Tag", i < 4 ? 1 : 2);
        ApplyTouchButtonConvention(b, true);
        SetScrollArrowPicture(b, arrows[i]);
        const bool vertical = i < 4;
        const int step = steps[i];
        b->OnClick = [this, Grid, vertical, step](QObject*) { Scroll(Grid, vertical, step); };
    }
    vl->addWidget(B[2]);
    vl->addWidget(B[0]);
    vl->addWidget(GV, 1);
    vl->addWidget(B[1]);
    vl->addWidget(B[3]);
    hl->addWidget(B[6]);
    hl->addWidget(B[4]);
    hl->addWidget(GH, 1);
    hl->addWidget(B[5]);
    hl->addWidget(B[7]);
    for (TZEQProgressBar* g : {GV, GH}) {
        const bool vertical = g == GV;
        g->OnMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { gaugeDrag_ = true; };
        auto take = [this, Grid, g, vertical]() {
            if (!gaugeDrag_)
                return;
            if (vertical) {
                // The gauge counts the rows from the bottom, the title row included.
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
}

void TFormMat::BuildControls()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new TZEQSeiteControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    outer->addWidget(PageControl1);
    TabSheet1 = new TZEQSeite(PageControl1);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet3 = new TZEQSeite(PageControl1);
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));

    auto named = [](QObject* o, const char* n) { o->setObjectName(QString::fromLatin1(n)); };
    auto button = [&](const char* n) {
        auto* b = new TZEQRPanelClickBm(this);
        named(b, n);
        return b;
    };
    ZEQRPanelClickBm10 = button("ZEQRPanelClickBm10");
    ZEQRPanelClickBm11 = button("ZEQRPanelClickBm11");
    ZEQRPanelClickBm12 = button("ZEQRPanelClickBm12");
    ZEQRPanelClickBm13 = button("ZEQRPanelClickBm13");
    ZEQRPanelClickBm14 = button("ZEQRPanelClickBm14");
    ZEQRPanelClickBm15 = button("ZEQRPanelClickBm15");
    ZEQRPanelClickBm16 = button("ZEQRPanelClickBm16");
    ZEQRPanelClickBm17 = button("ZEQRPanelClickBm17");
    ZEQRPanelClickBm18 = button("ZEQRPanelClickBm18");
    ZEQRPanelClickBm19 = button("ZEQRPanelClickBm19");
    ZEQRPanelClickBm20 = button("ZEQRPanelClickBm20");
    ZEQRPanelClickBm21 = button("ZEQRPanelClickBm21");
    ZEQRPanelClickBm22 = button("ZEQRPanelClickBm22");
    ZEQRPanelClickBm23 = button("ZEQRPanelClickBm23");
    ZEQRPanelClickBm24 = button("ZEQRPanelClickBm24");
    ZEQRPanelClickBm25 = button("ZEQRPanelClickBm25");

    // ---- material page: boards and settings
    auto* p1 = new QVBoxLayout(TabSheet1);
    GroupBox1 = new QGroupBox(TabSheet1);
    named(GroupBox1, "GroupBox1");
    p1->addWidget(GroupBox1, 3);
    auto* g1 = new QGridLayout(GroupBox1);
    STDGrid = new TMatGrid(this, true, GroupBox1);
    named(STDGrid, "STDGrid");
    g1->addWidget(STDGrid, 0, 0);
    TZEQRPanelClickBm* sb[8] = {ZEQRPanelClickBm14, ZEQRPanelClickBm12, ZEQRPanelClickBm13, ZEQRPanelClickBm15,
                                ZEQRPanelClickBm18, ZEQRPanelClickBm16, ZEQRPanelClickBm17, ZEQRPanelClickBm19};
    BuildScroller(STDGrid, GroupBox1, STDVScroll, STDHScroll, Gauge1, Gauge2, sb);
    named(Gauge1, "Gauge1");
    named(Gauge2, "Gauge2");
    g1->addWidget(STDVScroll, 0, 1, 2, 1);
    g1->addWidget(STDHScroll, 1, 0);

    auto* settings = new QHBoxLayout();
    p1->addLayout(settings, 2);
    auto numberEdit = [&](QWidget* parent, const char* n, double lo, double hi) {
        auto* e = new TMmInch(parent);
        named(e, n);
        e->SetMinValue(lo);
        e->SetMaxValue(hi);
        e->OnExit = [this](QObject*) { ReadBackSettings(); };
        return e;
    };
    auto label = [&](QWidget* parent, const char* n) {
        auto* l = new QLabel(parent);
        named(l, n);
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    auto* leftCol = new QVBoxLayout();
    settings->addLayout(leftCol);
    // A group of two value rows: caption, number edit, unit.
    struct ValueRow {
        const char* caption;
        const char* edit;
        const char* unit;
        QLabel*& captionLabel;
        TMmInch*& editField;
        QLabel*& unitLabel;
    };
    auto valueGroup = [&](const char* n, std::initializer_list<ValueRow> rows) {
        auto* box = new QGroupBox(TabSheet1);
        named(box, n);
        auto* grid = new QGridLayout(box);
        int r = 0;
        for (const ValueRow& row : rows) {
            row.captionLabel = label(box, row.caption);
            row.editField = numberEdit(box, row.edit, -999, 999);
            row.unitLabel = label(box, row.unit);
            grid->addWidget(row.captionLabel, r, 0);
            grid->addWidget(row.editField, r, 1);
            grid->addWidget(row.unitLabel, r, 2);
            ++r;
        }
        leftCol->addWidget(box);
        return box;
    };
    GroupBox2 = valueGroup("GroupBox2", {{"Label13", "Matstarke", "Label2", Label13, Matstarke, Label2},
                                         {"Label15", "MmInch1", "Label14", Label15, MmInch1, Label14}});
    GroupBox3 = valueGroup("GroupBox3", {{"Label17", "MmInch2", "Label16", Label17, MmInch2, Label16},
                                         {"Label19", "MmInch3", "Label18", Label19, MmInch3, Label18}});

    GroupBox9 = new QGroupBox(TabSheet1);
    named(GroupBox9, "GroupBox9");
    auto* g9 = new QHBoxLayout(GroupBox9);
    Plattenpreism = numberEdit(GroupBox9, "Plattenpreism", 0, 99.9);
    Label1 = label(GroupBox9, "Label1");
    g9->addWidget(Plattenpreism);
    g9->addWidget(Label1);
    leftCol->addWidget(GroupBox9);

    Drehbarkeit = new QGroupBox(TabSheet1);
    named(Drehbarkeit, "Drehbarkeit");
    auto* gd = new QVBoxLayout(Drehbarkeit);
    auto radio = [&](const char* n) {
        auto* r = new TZEQRadioButton(Drehbarkeit);
        named(r, n);
        r->setMinimumHeight(28);
        r->installEventFilter(this);
        gd->addWidget(r);
        return r;
    };
    Drehbarkeitnein = radio("Drehbarkeitnein");
    Drehbarkeitja = radio("Drehbarkeitja");
    Drehbarkeitwahlfrei = radio("Drehbarkeitwahlfrei");
    leftCol->addWidget(Drehbarkeit);

    GroupBoxInfo = new QGroupBox(TabSheet1);
    named(GroupBoxInfo, "GroupBoxInfo");
    auto* gi = new QGridLayout(GroupBoxInfo);
    for (int k = 1; k <= 10; ++k) {
        InfoLabel[k] = label(GroupBoxInfo, ("Label" + std::to_string(k + 2)).c_str());
        INfo[k] = new QLineEdit(GroupBoxInfo);
        named(INfo[k], ("INfo" + std::to_string(k)).c_str());
        INfo[k]->setMaxLength(200);
        INfo[k]->installEventFilter(this);
        gi->addWidget(InfoLabel[k], k - 1, 0);
        gi->addWidget(INfo[k], k - 1, 1);
    }
    settings->addWidget(GroupBoxInfo, 1);

    // ---- filler page
    auto* p3 = new QVBoxLayout(TabSheet3);
    GroupBox8 = new QGroupBox(TabSheet3);
    named(GroupBox8, "GroupBox8");
    p3->addWidget(GroupBox8, 1);
    auto* g8 = new QGridLayout(GroupBox8);
    FGrid = new TMatGrid(this, false, GroupBox8);
    named(FGrid, "FGrid");
    g8->addWidget(FGrid, 0, 0);
    TZEQRPanelClickBm* fb[8] = {ZEQRPanelClickBm20, ZEQRPanelClickBm10, ZEQRPanelClickBm11, ZEQRPanelClickBm21,
                                ZEQRPanelClickBm24, ZEQRPanelClickBm22, ZEQRPanelClickBm23, ZEQRPanelClickBm25};
    BuildScroller(FGrid, GroupBox8, FVScroll, FHScroll, Gauge5, Gauge6, fb);
    named(Gauge5, "Gauge5");
    named(Gauge6, "Gauge6");
    g8->addWidget(FVScroll, 0, 1, 2, 1);
    g8->addWidget(FHScroll, 1, 0);
    Fverwenden = new TZEQCheckbox(TabSheet3);
    named(Fverwenden, "Fverwenden");
    Fverwenden->setMinimumHeight(30);
    Fverwenden->installEventFilter(this);
    p3->addWidget(Fverwenden);
    Bezeichnung = new QComboBox(GroupBox8);
    named(Bezeichnung, "Bezeichnung");
    Bezeichnung->setEditable(true);
    Bezeichnung->setInsertPolicy(QComboBox::NoInsert);
    Bezeichnung->hide();
    Bezeichnung->installEventFilter(this);
    Bezeichnung->lineEdit()->installEventFilter(this);
    connect(Bezeichnung, QOverload<int>::of(&QComboBox::activated), this, [this](int) { DesignationDone(false); });

    // ---- close button at the top right
    Panel1 = new TZEQRPanel(this);
    named(Panel1, "Panel1");
    Panel1->resize(60, 50);
    ZEQRPanelClickBm2 = button("ZEQRPanelClickBm2");
    ZEQRPanelClickBm2->setParent(Panel1);
    ZEQRPanelClickBm2->setGeometry(4, 3, 52, 44);
    ZEQRPanelClickBm2->SetRBorderStyle(r3D);
    ZEQRPanelClickBm2->SetColor(ButtonColor);
    ZEQRPanelClickBm2->SetCaption("X");
    ApplyTouchButtonConvention(ZEQRPanelClickBm2, true);
    ZEQRPanelClickBm2->OnClick = [this](QObject*) {
        if (auto* sw = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sw->close();
        else
            close();
    };
    Panel1->raise();

    // ---- pop-up menus
    auto popup = [&](TMatGrid* grid, QMenu*& menu, QAction*& del, QMenu*& cols, const char* menuName,
                     const char* delName, const char* colsName) {
        menu = new QMenu(this);
        named(menu, menuName);
        del = menu->addAction(QString());
        named(del, delName);
        cols = menu->addMenu(QString());
        named(cols, colsName);
        connect(del, &QAction::triggered, this, [this, grid] {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
            GridKeyDown(grid, &key);
        });
        connect(grid, &QWidget::customContextMenuRequested, this,
                [grid, menu](const QPoint& pt) { menu->popup(grid->viewport()->mapToGlobal(pt)); });
        connect(grid->horizontalHeader(), &QHeaderView::sectionMoved, this,
                [this, grid](int, int from, int to) { ColumnMoved(grid, from, to); });
        connect(grid, &QTableWidget::itemChanged, this, [this, grid](QTableWidgetItem* item) {
            if (!updating_)
                GridSetEditText(grid, item->row(), item->column());
        });
    };
    popup(STDGrid, STDGridPopUp, MenuItem3, STDSpaltenea, "STDGridPopUp", "MenuItem3", "STDSpaltenea");
    popup(FGrid, FGridPopUp, MenuItem2, FSpaltenea, "FGridPopUp", "MenuItem2", "FSpaltenea");

    ZEQBox1 = new TZEQBox(this);
    ZEQBox1->setObjectName(QStringLiteral("ZEQBox1"));
    ZEQBox1->Color1 = 14139050;
    ZEQBox1->Color2 = 11764830;
}

void TFormMat::ApplyLanguageTexts()
{
    MatCaption = LangText("Konfig", "STKL3");
    TabSheet1->SetCaption(MatCaption);
    TabSheet3->SetCaption(LangText("Konfig", "Fullteile"));
    MenuItem2->setText(Q(LangText("Auftr", "Delzeile")));
    MenuItem3->setText(MenuItem2->text());
    STDSpaltenea->setTitle(Q(LangText("Konfig", "Spalte")));
    FSpaltenea->setTitle(STDSpaltenea->title());
    GroupBox1->setTitle(Q(LangText("Mat", "Formate")));
    GroupBox8->setTitle(Q(LangText("Mat", "FFormate")));
    GroupBox2->setTitle(Q(LangText("Mat", "Korrekturmass")));
    Label13->setText(Q(LangText("konfig", "Besaumung")));
    Label15->setText(Q(LangText("konfig", "Sageblattstarke")));
    GroupBox3->setTitle(Q(LangText("Mat", "Toleranzm")));
    Label17->setText(Q(LangText("Auftr", "langs")));
    Label19->setText(Q(LangText("Auftr", "quer")));
    GroupBox9->setTitle(Q(LangText("Mat", "Plattenpreis")));
    Label1->setText(Q(LangText("Mat", "EuroporQM")));
    Fverwenden->SetCaption(LangText("Mat", "Fverwenden"));
    Drehbarkeit->setTitle(Q(LangText("Auftr", "Drehbarkeit")));
    Drehbarkeitnein->SetCaption(LangText("Auftr", "nein"));
    Drehbarkeitja->SetCaption(LangText("Auftr", "ja"));
    Drehbarkeitwahlfrei->SetCaption(LangText("Auftr", "wahlfrei"));
    for (QLabel* l : {Label2, Label14, Label16, Label18})
        l->setText(Q(MassText));
    // The labels of the info texts are the workshop's own, from Konfig.txt.
    for (int k = 1; k <= 10; ++k)
        InfoLabel[k]->setText(Q(ReadIniStr("Mat", "info" + std::to_string(k), "", KonfigDatei)));
}

// ------------------------------------------------------------ columns

void TFormMat::ReadColumnTables()
{
    stdCols_ = ReadLayoutEntries(DesktopPfad, "Material", "STD", BoardKeys);
    fCols_ = ReadLayoutEntries(DesktopPfad, "Material", "F", FillerKeys);
    stdState_.assign(BoardKeys, 3);
    fState_.assign(FillerKeys, 3);
    for (int n = 1; n <= BoardKeys; ++n)
        stdState_[n - 1] = ReadIniInt("Material", "STD" + std::to_string(n), 3, StatusDatei);
    for (int n = 1; n <= FillerKeys; ++n)
        fState_[n - 1] = ReadIniInt("Material", "F" + std::to_string(n), 3, StatusDatei);
    stdState_[11] = STDBezNumeric ? 1 : 3;
}

const TGridColumns& TFormMat::GridColumns(const TMatGrid* Grid) const
{
    return Grid == STDGrid ? stdGridCols_ : fGridCols_;
}

const std::vector<TLayoutEntry>& TFormMat::ColumnTable(const TMatGrid* Grid) const
{
    return Grid == STDGrid ? stdCols_ : fCols_;
}

int TFormMat::KeyOfColumn(const TMatGrid* Grid, int Col) const
{
    const TGridColumns& c = GridColumns(Grid);
    if (Col < 0 || Col >= static_cast<int>(c.Key.size()))
        return -1;
    return c.Key[static_cast<std::size_t>(Col)];
}

int TFormMat::ColumnStateOf(const TMatGrid* Grid, int Col) const
{
    const int key = KeyOfColumn(Grid, Col);
    if (key < 1)
        return 3;
    const auto& states = Grid == STDGrid ? stdState_ : fState_;
    return states[static_cast<std::size_t>(key - 1)];
}

int TFormMat::ColumnOfKey(const TMatGrid* Grid, int Key) const
{
    const auto& keys = GridColumns(Grid).Key;
    const auto it = std::find(keys.begin(), keys.end(), Key);
    return it == keys.end() ? -1 : static_cast<int>(it - keys.begin());
}

void TFormMat::SetupGridColumns(TMatGrid* Grid)
{
    const bool boards = Grid == STDGrid;
    const std::string prefix = boards ? "STD" : "F";
    auto& entries = boards ? stdCols_ : fCols_;
    TGridColumns& cols = boards ? stdGridCols_ : fGridCols_;
    cols = LayoutColumns(entries);
    const int count = static_cast<int>(cols.Key.size());
    updating_ = true;
    QHeaderView* header = Grid->horizontalHeader();
    const QSignalBlocker block(header);
    for (int c = 0; c < Grid->columnCount(); ++c)
        if (header->visualIndex(c) != c)
            header->moveSection(header->visualIndex(c), c);
    Grid->setColumnCount(count);
    for (int c = 0; c < count; ++c) {
        const int key = cols.Key[static_cast<std::size_t>(c)];
        const int width = cols.Width[static_cast<std::size_t>(c)];
        const std::string title = key > 0 ? LangText("Konfig", prefix + std::to_string(key)) : std::string();
        Grid->setHorizontalHeaderItem(c, new QTableWidgetItem(Q(title)));
        Grid->setColumnHidden(c, key > 0 && width < 0);
        // A column the layout file gives no width is made wide enough for
        // its title; a stored width is kept as the user left it.
        const bool stored = key > 0 && !ReadIniStr("Material", prefix + std::to_string(key), "", DesktopPfad).empty();
        if (width >= 0)
            Grid->setColumnWidth(c, stored ? width : std::max(width, header->fontMetrics().horizontalAdvance(Q(title)) + 16));
    }
    updating_ = false;
    BuildColumnMenu(Grid);
}

void TFormMat::BuildColumnMenu(TMatGrid* Grid)
{
    const bool boards = Grid == STDGrid;
    QMenu* menu = boards ? STDSpaltenea : FSpaltenea;
    menu->clear();
    const TGridColumns& cols = GridColumns(Grid);
    for (std::size_t c = 0; c < cols.Key.size(); ++c) {
        const int key = cols.Key[c];
        if (key < 1)
            continue;
        QAction* a = menu->addAction(Grid->horizontalHeaderItem(static_cast<int>(c))->text());
        a->setObjectName(QString::fromStdString((boards ? "STDp" : "Fp") + std::to_string(key)));
        a->setCheckable(true);
        a->setChecked(cols.Width[c] != -1);
        a->setData(key - 1);
        a->setToolTip(QStringLiteral("1"));
        connect(a, &QAction::triggered, this, [this, Grid, key] { ColumnEntryClick(Grid, key); });
    }
}

void TFormMat::ColumnEntryClick(TMatGrid* Grid, int Key)
{
    const bool boards = Grid == STDGrid;
    TGridColumns& cols = boards ? stdGridCols_ : fGridCols_;
    auto& entries = boards ? stdCols_ : fCols_;
    const int col = ColumnOfKey(Grid, Key);
    if (col < 0)
        return;
    int& width = cols.Width[static_cast<std::size_t>(col)];
    const bool ticked = width != -1;
    // Shown again, a column gets the standard width, not its earlier one.
    width = ticked ? -1 : 60;
    entries[static_cast<std::size_t>(Key - 1)].Width = width;
    Grid->setColumnHidden(col, width < 0);
    if (width >= 0)
        Grid->setColumnWidth(col, width);
    QMenu* menu = boards ? STDSpaltenea : FSpaltenea;
    for (QAction* a : menu->actions())
        if (a->data().toInt() == Key - 1)
            a->setChecked(!ticked);
}

void TFormMat::ColumnMoved(TMatGrid* Grid, int From, int To)
{
    if (From == To)
        return;
    auto& entries = Grid == STDGrid ? stdCols_ : fCols_;
    // Keep the widths the operator gave the columns.
    const TGridColumns& cols = GridColumns(Grid);
    for (std::size_t c = 0; c < cols.Key.size(); ++c)
        if (cols.Key[c] > 0 && !Grid->isColumnHidden(static_cast<int>(c)))
            entries[static_cast<std::size_t>(cols.Key[c] - 1)].Width = Grid->columnWidth(static_cast<int>(c));
    const int from = From + 1, to = To + 1;
    for (TLayoutEntry& e : entries) {
        if (e.Pos == from)
            e.Pos = to;
        else if (from < to && e.Pos > from && e.Pos <= to)
            --e.Pos;
        else if (from > to && e.Pos >= to && e.Pos < from)
            ++e.Pos;
    }
    // Rebuilt after the header has finished its own move.
    QTimer::singleShot(0, this, [this, Grid] {
        SetupGridColumns(Grid);
        ShowGrid(Grid);
    });
}

void TFormMat::SaveLayout(const std::string& DeskFile)
{
    auto save = [&](TMatGrid* grid, const std::vector<TLayoutEntry>& entries, const std::string& prefix) {
        for (std::size_t n = 0; n < entries.size(); ++n) {
            const int pos = entries[n].Pos;
            const int col = pos - 1;
            int width = entries[n].Width;
            if (col >= 0 && col < grid->columnCount() && KeyOfColumn(grid, col) == static_cast<int>(n) + 1)
                width = grid->isColumnHidden(col) ? -1 : grid->columnWidth(col);
            WriteIniStr("Material", prefix + std::to_string(n + 1), std::to_string(pos) + " " + std::to_string(width),
                        DeskFile);
        }
    };
    save(STDGrid, stdCols_, "STD");
    save(FGrid, fCols_, "F");
}

void TFormMat::LoadLayout()
{
    ReadColumnTables();
    STDGrid->setColumnCount(BoardKeys);
    FGrid->setColumnCount(FillerKeys);
    SetupGridColumns(STDGrid);
    SetupGridColumns(FGrid);
    ShowGrid(STDGrid);
    ShowGrid(FGrid);
    UpdateScrollers(STDGrid);
    UpdateScrollers(FGrid);
}

// ------------------------------------------------------------ file

void TFormMat::SetNameFromPath()
{
    std::string name = fileNamePart(path_);
    if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.erase(dot);
    mat_.Name = name;
    setToolTip(Q(name));
    setWindowTitle(Q(MatCaption + " " + name));
}

void TFormMat::SetMaterialFileName(const std::string& FileName)
{
    path_ = FileName;
    SetNameFromPath();
    STDGrid->setColumnCount(BoardKeys);
    FGrid->setColumnCount(FillerKeys);
    SetupGridColumns(STDGrid);
    SetupGridColumns(FGrid);
    ShowGrid(STDGrid);
    ShowGrid(FGrid);
}

void TFormMat::KeepFile(int Handle, int Share)
{
    handle_ = Handle;
    if (Handle >= 0 && !path_.empty())
        FileRegistry::instance().acquire(path_, this, static_cast<FileShare>(Share));
}

void TFormMat::ReleaseFile()
{
    FileRegistry::instance().releaseAll(this);
    if (handle_ >= 0)
        ::close(handle_);
    handle_ = -1;
}

void TFormMat::ReadMaterialFile(int Handle, bool ReadOnly)
{
    KeepFile(Handle, static_cast<int>(ReadOnly ? FileShare::ReadOnly : FileShare::DenyWrite));
    if (Handle >= 0)
        velto::ReadMaterialFile(Handle, mat_);
    ShowMaterial();
    tolMM_[0] = mat_.Param.ToleranzLangs;
    tolMM_[1] = mat_.Param.ToleranzQuer;
    ShowValue(MmInch2, MMToDisplay(mat_.Param.ToleranzLangs));
    ShowValue(MmInch3, MMToDisplay(mat_.Param.ToleranzQuer));
    loaded_ = true;
    RememberSaved();
}

bool TFormMat::WriteMaterialFile(const std::string& FileName, int& Handle)
{
    if (Handle != handle_) {
        ReleaseFile();
        handle_ = -1;
    }
    if (!FileName.empty() && FileName != path_) {
        FileRegistry::instance().releaseAll(this);
        path_ = FileName;
    }
    auto giveUp = [&](const std::string& message) {
        if (Handle >= 0 && Handle != handle_)
            ::close(Handle);
        ReleaseFile();
        Handle = -1;
        ZEQBox1->MessageBox(message, MsgBoxCaption, MB_ICONERROR);
        return false;
    };
    // The name goes with the path, whether or not the file can be written.
    SetNameFromPath();
    ReadBackSettings();
    // The tolerances are taken from their edits only when the operator
    // changed them, so that the stored millimetres do not drift in inch mode.
    if (ValueChanged(MmInch2))
        mat_.Param.ToleranzLangs = DisplayToMM(Currency::fromDouble(MmInch2->Value()));
    if (ValueChanged(MmInch3))
        mat_.Param.ToleranzQuer = DisplayToMM(Currency::fromDouble(MmInch3->Value()));

    const std::string name = fileNamePart(path_);
    struct stat st {};
    const bool exists = ::stat(path_.c_str(), &st) == 0;
    // A write-protected file, or one that another window holds, stays as it is.
    if (path_.empty() || isWriteProtected(path_) || !FileRegistry::instance().mayWrite(path_, this))
        return giveUp(path_ + " " + Writeprotect1);
    int err = 0;
    const bool written = exists ? velto::WriteMaterialFile(path_, mat_, &err) : CreateMaterialFile(path_, mat_, &err);
    if (!written)
        return giveUp(exists ? path_ + " " + Writeprotect1 : NoCreat1 + " " + name + " " + NoCreat2);
    if (Handle >= 0 && Handle != handle_)
        ::close(Handle);
    if (handle_ >= 0)
        ::close(handle_);
    handle_ = -1;
    const int fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
    // After a save the window holds its new file shared with nobody.
    KeepFile(fd, static_cast<int>(FileShare::Exclusive));
    Handle = handle_;
    tolMM_[0] = mat_.Param.ToleranzLangs;
    tolMM_[1] = mat_.Param.ToleranzQuer;
    RememberSaved();
    return true;
}

void TFormMat::RememberSaved()
{
    savedText_ = FormatMaterialFile(mat_);
}

bool TFormMat::ChangedSinceSaved()
{
    // The controls' values as a save would take them.
    ReadBackSettings();
    TMatDat now = mat_;
    if (ValueChanged(MmInch2))
        now.Param.ToleranzLangs = DisplayToMM(Currency::fromDouble(MmInch2->Value()));
    if (ValueChanged(MmInch3))
        now.Param.ToleranzQuer = DisplayToMM(Currency::fromDouble(MmInch3->Value()));
    return FormatMaterialFile(now) != savedText_;
}

void TFormMat::NewMaterial()
{
    SetMaterialFileName(UnbekanntName);
    InitMatParam(mat_);
    ShowDefaults();
    loaded_ = true;
    // A new material takes every setting from the controls as they stand.
    ReadBackSettings(true);
    RememberSaved();
}

// ------------------------------------------------------------ show and take back

std::string TFormMat::ShownValue(const TMatGrid* Grid, int Record, int Key) const
{
    auto len = [](Currency c) { return FormatLength(MMToDisplay(c)); };
    auto flag = [](bool b) { return std::string(b ? "X" : ""); };
    if (Grid == STDGrid) {
        const TSTD& b = mat_.Platten[static_cast<std::size_t>(Record)];
        switch (Key) {
        case 1: return std::to_string(b.Nr);
        case 2: return len(b.Lange);
        case 3: return len(b.Breite);
        case 4: return CurrToStr(b.Stuck);
        case 5: return std::to_string(b.Resstuck);
        case 6: return std::to_string(b.Prioritat);
        case 7: return len(b.Blinks);
        case 8: return len(b.Brechts);
        case 9: return len(b.Bvorne);
        case 10: return len(b.Bhinten);
        case 11: return flag(b.STDverwenden);
        case 12: return b.Bezeichnung;
        default: return std::string();
        }
    }
    const TFullteil& f = mat_.Fullteile[static_cast<std::size_t>(Record)];
    switch (Key) {
    case 1: return std::to_string(f.Nr);
    case 2: return f.Bezeichnung.str();
    case 3: return len(f.Lange);
    case 4: return len(f.Breite);
    case 5: return std::to_string(f.MaxStuckzahl);
    case 6: return std::to_string(f.IstStuckzahl);
    case 7: return flag(f.Drehbar);
    case 8: return flag(f.Fverwenden);
    default: return std::string();
    }
}

int TFormMat::RecordCount(const TMatGrid* Grid) const
{
    return static_cast<int>(Grid == STDGrid ? mat_.Platten.size() : mat_.Fullteile.size());
}

std::string TFormMat::CellText(const TMatGrid* Grid, int Row, int Col) const
{
    const QTableWidgetItem* it = Grid->item(Row, Col);
    return it ? S(it->text()) : std::string();
}

void TFormMat::SetCellText(TMatGrid* Grid, int Row, int Col, const std::string& Text)
{
    const bool was = updating_;
    updating_ = true;
    QTableWidgetItem* it = Grid->item(Row, Col);
    if (!it) {
        it = new QTableWidgetItem();
        Grid->setItem(Row, Col, it);
    }
    it->setText(Q(Text));
    const int key = KeyOfColumn(Grid, Col);
    const bool check = (Grid == STDGrid && key == 11) || (Grid == FGrid && (key == 7 || key == 8));
    if (check) {
        QFont f = Grid->font();
        f.setBold(true);
        it->setFont(f);
        it->setTextAlignment(Qt::AlignCenter);
    }
    updating_ = was;
}

void TFormMat::ShowGrid(TMatGrid* Grid)
{
    const bool was = updating_;
    updating_ = true;
    Grid->CloseEditor(false);
    const int records = RecordCount(Grid);
    Grid->clearContents();
    Grid->setRowCount(records + 1);
    for (int r = 0; r < records; ++r)
        for (int c = 0; c < Grid->columnCount(); ++c) {
            const int key = KeyOfColumn(Grid, c);
            if (key > 0)
                SetCellText(Grid, r, c, ShownValue(Grid, r, key));
        }
    updating_ = was;
}

void TFormMat::ShowMaterial()
{
    ShowGrid(STDGrid);
    ShowGrid(FGrid);
    const TMatParam& P = mat_.Param;
    ShowValue(Matstarke, MMToDisplay(P.Materialstarke));
    ShowValue(MmInch1, MMToDisplay(P.Nachschnittmass));
    ShowValue(Plattenpreism, P.Preis);
    TZEQRadioButton* radios[3] = {Drehbarkeitnein, Drehbarkeitja, Drehbarkeitwahlfrei};
    for (int i = 0; i < 3; ++i)
        radios[i]->SetChecked(P.Drehbarkeit == i);
    for (int k = 1; k <= 10; ++k)
        INfo[k]->setText(Q(P.Info[static_cast<std::size_t>(k)].str()));
    Fverwenden->SetChecked(P.Fverwenden);
    UpdateScrollers(STDGrid);
    UpdateScrollers(FGrid);
}

void TFormMat::ShowDefaults()
{
    Fverwenden->SetChecked(DefMatParam.Fverwenden);
    ShowValue(Matstarke, MMToDisplay(DefMatParam.Materialstarke));
    for (int k = 1; k <= 10; ++k)
        INfo[k]->setText(Q(DefMatParam.Info[static_cast<std::size_t>(k)].str()));
    TZEQRadioButton* radios[3] = {Drehbarkeitnein, Drehbarkeitja, Drehbarkeitwahlfrei};
    for (int i = 0; i < 3; ++i)
        radios[i]->SetChecked(DefMatParam.Drehbarkeit == i);
}

void TFormMat::ReadBackBoards()
{
    for (int i = 0; i < static_cast<int>(mat_.Platten.size()); ++i) {
        TSTD& b = mat_.Platten[static_cast<std::size_t>(i)];
        for (int c = 0; c < STDGrid->columnCount(); ++c) {
            const int key = KeyOfColumn(STDGrid, c);
            if (key < 1)
                continue;
            const std::string t = CellText(STDGrid, i, c);
            // A cell that still shows the stored value keeps it exactly.
            if (t == ShownValue(STDGrid, i, key))
                continue;
            const Currency len = DisplayToMM(TextToCurr(t));
            switch (key) {
            case 1: b.Nr = StrToIntStrict(t); break;
            case 2: b.Lange = len; break;
            case 3: b.Breite = len; break;
            case 4: b.Stuck = TextToCurr(t); break;
            case 5: b.Resstuck = StrToIntStrict(t); break;
            case 6: b.Prioritat = StrToIntStrict(t); break;
            case 7: b.Blinks = len; break;
            case 8: b.Brechts = len; break;
            case 9: b.Bvorne = len; break;
            case 10: b.Bhinten = len; break;
            case 11: b.STDverwenden = t == "X"; break;
            case 12: b.Bezeichnung = t; break;
            default: break;
            }
        }
    }
}

void TFormMat::ReadBackFillers()
{
    for (int i = 0; i < static_cast<int>(mat_.Fullteile.size()); ++i) {
        TFullteil& f = mat_.Fullteile[static_cast<std::size_t>(i)];
        for (int c = 0; c < FGrid->columnCount(); ++c) {
            const int key = KeyOfColumn(FGrid, c);
            if (key < 1)
                continue;
            const std::string t = CellText(FGrid, i, c);
            if (t == ShownValue(FGrid, i, key))
                continue;
            const Currency len = DisplayToMM(TextToCurr(t));
            switch (key) {
            case 1: {
                // A number that another filler part has is refused; the
                // part keeps its own.
                const int n = StrToIntStrict(t);
                bool taken = false;
                for (std::size_t j = 0; j < mat_.Fullteile.size(); ++j)
                    if (static_cast<int>(j) != i && mat_.Fullteile[j].Nr == n)
                        taken = true;
                if (!taken)
                    f.Nr = n;
                break;
            }
            case 2: f.Bezeichnung = t; break;
            case 3: f.Lange = len; break;
            case 4: f.Breite = len; break;
            case 5: f.MaxStuckzahl = StrToIntStrict(t); break;
            case 6: f.IstStuckzahl = StrToIntStrict(t); break;
            case 7: f.Drehbar = t == "X"; break;
            case 8: f.Fverwenden = t == "X"; break;
            default: break;
            }
        }
    }
}

void TFormMat::ReadBackSettings(bool Force)
{
    if (!loaded_)
        return;
    TMatParam& P = mat_.Param;
    // A number edit left as it was shown keeps the stored value, so that
    // millimetres do not drift through the inch display.
    if (Force || ValueChanged(Matstarke))
        P.Materialstarke = DisplayToMM(Currency::fromDouble(Matstarke->Value()));
    if (Force || ValueChanged(MmInch1))
        P.Nachschnittmass = DisplayToMM(Currency::fromDouble(MmInch1->Value()));
    if (Force || ValueChanged(Plattenpreism))
        P.Preis = Currency::fromDouble(Plattenpreism->Value());
    P.Drehbarkeit = Drehbarkeitja->Checked() ? 1 : Drehbarkeitwahlfrei->Checked() ? 2 : 0;
    for (int k = 1; k <= 10; ++k)
        P.Info[static_cast<std::size_t>(k)] = S(INfo[k]->text());
    P.Fverwenden = Fverwenden->Checked();
    for (TMmInch* e : {Matstarke, MmInch1, Plattenpreism})
        e->setProperty("shown", e->Value());
    // What the edits show now is the stored value.
    ShowValue(Matstarke, MMToDisplay(P.Materialstarke));
    ShowValue(MmInch1, MMToDisplay(P.Nachschnittmass));
}

// ------------------------------------------------------------ grid handling

void TFormMat::GridEditStarted(TMatGrid* Grid, int Row, int Col)
{
    editGrid_ = Grid;
    editRow_ = Row;
    editCol_ = Col;
    editText_ = CellText(Grid, Row, Col);
}

void TFormMat::GridSelectCell(TMatGrid* Grid, int Row, int Col)
{
    (void)Row;
    (void)Col;
    if (updating_)
        return;
    // An edit counts only when it was ended with Enter: moving to another
    // cell gives the edited cell back its text.
    if (editGrid_ == Grid && editRow_ >= 0 && !enterFlag_ && editRow_ < Grid->rowCount() &&
        editCol_ < Grid->columnCount()) {
        const int r = editRow_, c = editCol_;
        editGrid_ = nullptr;
        editRow_ = editCol_ = -1;
        SetCellText(Grid, r, c, editText_);
        Grid == STDGrid ? ReadBackBoards() : ReadBackFillers();
    }
}

void TFormMat::GridSetEditText(TMatGrid* Grid, int Row, int Col)
{
    const int key = KeyOfColumn(Grid, Col);
    const bool hasRecord = Row < RecordCount(Grid);
    std::string t = CellText(Grid, Row, Col);
    const Currency v = TextToCurr(t);
    const Currency mm = DisplayToMM(v);
    auto limit = [&](const std::string& replacement) { SetCellText(Grid, Row, Col, replacement); };
    if (Grid == STDGrid) {
        if (key == 1 && v > Currency::fromInt(1000))
            limit("1000");
        else if (key >= 2 && key <= 5 && mm > Currency::fromInt(99999))
            limit(CurrToStr(MMToDisplay(Currency::fromInt(99999))));
        else if (key == 6 && v > Currency::fromInt(100))
            limit("100");
        else if (key >= 7 && key <= 10 && mm > Currency::fromInt(999))
            limit(CurrToStr(MMToDisplay(Currency::fromInt(999))));
        else if (key == 12 && static_cast<int>(CharCount(t)) > STDBezLen) {
            std::string stored = hasRecord ? mat_.Platten[static_cast<std::size_t>(Row)].Bezeichnung : std::string();
            if (STDBezNumeric)
                stored = std::to_string(StrToIntStrict(stored));
            limit(FirstChars(stored, static_cast<std::size_t>(std::max(STDBezLen, 0))));
            Beep();
            Grid->CloseEditor(false);
        }
    } else {
        if (key == 1 && v > Currency::fromInt(1000))
            limit("1000");
        else if (key >= 3 && key <= 6 && mm > Currency::fromInt(99999))
            limit(CurrToStr(MMToDisplay(Currency::fromInt(99999))));
        else if (key == 2 && CharCount(t) > FillerBezLen) {
            const std::string stored =
                hasRecord ? mat_.Fullteile[static_cast<std::size_t>(Row)].Bezeichnung.str() : std::string();
            limit(FirstChars(stored, FillerBezLen));
            Beep();
        }
    }
    Grid == STDGrid ? ReadBackBoards() : ReadBackFillers();
}

bool TFormMat::AddRecordForRow(TMatGrid* Grid, int Row)
{
    if (Row != RecordCount(Grid))
        return false;
    if (Grid == STDGrid) {
        // A board is added only to a material that has none.
        if (!mat_.Platten.empty())
            return false;
        TSTD b;
        InitSTDBoard(b);
        b.Nr = 1;
        mat_.Platten.push_back(b);
    } else {
        // The file keeps at most 1000 filler parts; more would be lost.
        if (mat_.Fullteile.size() >= MaxMatFullteile)
            return false;
        TFullteil f = DefFullteil;
        int highest = 0;
        for (const TFullteil& x : mat_.Fullteile)
            highest = std::max(highest, x.Nr);
        f.Nr = highest + 1;
        mat_.Fullteile.push_back(f);
    }
    const int r = RecordCount(Grid) - 1;
    Grid->setRowCount(r + 2);
    for (int c = 0; c < Grid->columnCount(); ++c) {
        const int key = KeyOfColumn(Grid, c);
        if (key > 0)
            SetCellText(Grid, r, c, ShownValue(Grid, r, key));
    }
    editGrid_ = nullptr;
    editRow_ = editCol_ = -1;
    return true;
}

void TFormMat::ToggleFlag(TMatGrid* Grid, int Row, int Col, int Value)
{
    if (Row >= RecordCount(Grid))
        return;
    const int key = KeyOfColumn(Grid, Col);
    const std::size_t r = static_cast<std::size_t>(Row);
    bool* flag = nullptr;
    if (Grid == STDGrid)
        flag = &mat_.Platten[r].STDverwenden;
    else if (key == 7)
        flag = &mat_.Fullteile[r].Drehbar;
    else if (key == 8)
        flag = &mat_.Fullteile[r].Fverwenden;
    if (!flag)
        return;
    *flag = Value < 0 ? !*flag : Value == 1;
    ShowMaterial();
    Grid->setCurrentCell(Row, Col);
}

void TFormMat::DeleteSelectedRows(TMatGrid* Grid)
{
    std::set<int> rows;
    for (const QModelIndex& i : Grid->selectionModel()->selectedIndexes())
        rows.insert(i.row());
    rows.insert(Grid->currentRow());
    const int records = RecordCount(Grid);
    // From the highest row down, so that the indexes stay valid.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (*it < 0 || *it >= records)
            continue;
        if (Grid == STDGrid)
            mat_.Platten.erase(mat_.Platten.begin() + *it);
        else
            mat_.Fullteile.erase(mat_.Fullteile.begin() + *it);
    }
    editGrid_ = nullptr;
    editRow_ = editCol_ = -1;
    ShowMaterial();
    UpdateScrollers(Grid);
}

void TFormMat::NextCell(TMatGrid* Grid)
{
    Grid->CloseEditor(false);
    const int first = Grid == STDGrid ? 1 : 0;
    int r = std::max(Grid->currentRow(), 0), c = Grid->currentColumn() + 1;
    if (c >= Grid->columnCount()) {
        c = first;
        ++r;
        if (r >= Grid->rowCount())
            r = 0;
    }
    const bool was = updating_;
    updating_ = true;
    Grid->setCurrentCell(r, c);
    updating_ = was;
    editGrid_ = Grid;
    editRow_ = r;
    editCol_ = c;
    editText_ = CellText(Grid, r, c);
}

void TFormMat::FinishIntegerCell(TMatGrid* Grid)
{
    const int r = Grid->currentRow(), c = Grid->currentColumn();
    const std::string t = CellText(Grid, r, c);
    SetCellText(Grid, r, c, AllDigits(t) ? std::to_string(StrToIntStrict(t)) : "0");
    Grid == STDGrid ? ReadBackBoards() : ReadBackFillers();
    NextCell(Grid);
}

void TFormMat::FinishLengthCell(TMatGrid* Grid)
{
    const int r = Grid->currentRow(), c = Grid->currentColumn();
    SetCellText(Grid, r, c, FormatLength(TextToCurr(CellText(Grid, r, c))));
    Grid == STDGrid ? ReadBackBoards() : ReadBackFillers();
    NextCell(Grid);
}

void TFormMat::EnterCell(TMatGrid* Grid)
{
    enterFlag_ = true;
    const int r = Grid->currentRow(), c = Grid->currentColumn();
    if (r < 0 || c < 0)
        return;
    if (Grid == FGrid && KeyOfColumn(Grid, c) == 1) {
        const int n = StrToIntStrict(CellText(Grid, r, c));
        for (int j = 0; j < RecordCount(Grid); ++j)
            if (j != r && mat_.Fullteile[static_cast<std::size_t>(j)].Nr == n) {
                ZEQBox1->MessageBox(LangText("MAT", "Fnummerexist"), ProgName, MB_ICONINFORMATION);
                NextCell(Grid);
                return;
            }
    }
    switch (ColumnStateOf(Grid, c)) {
    case 1: FinishIntegerCell(Grid); break;
    case 2: FinishLengthCell(Grid); break;
    default: NextCell(Grid); break;
    }
    Grid == STDGrid ? ReadBackBoards() : ReadBackFillers();
}

bool TFormMat::GridKeyPress(TMatGrid* Grid, const QString& Text)
{
    const int r = Grid->currentRow(), c = Grid->currentColumn();
    if (r < 0 || c < 0 || Text.isEmpty())
        return false;
    AddRecordForRow(Grid, r);
    const QChar ch = Text.at(0);
    const int state = ColumnStateOf(Grid, c);
    const bool backspace = ch == QChar(8);
    if ((state == 1 && !(ch.isDigit() || backspace)) ||
        (state == 2 && !(ch.isDigit() || ch == ',' || ch == '.' || backspace))) {
        // A key the column does not take is lost.
        Grid->CloseEditor(false);
        ShowMaterial();
        return false;
    }
    return state != 4;
}

void TFormMat::GridKeyDown(TMatGrid* Grid, QKeyEvent* e)
{
    const int key = e->key();
    const int r = Grid->currentRow(), c = Grid->currentColumn();
    const int state = ColumnStateOf(Grid, c);
    const bool arrow = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
    if (key == Qt::Key_Delete) {
        if (!Grid->Editing() && r >= 0 && r < RecordCount(Grid)) {
            if (ZEQBox1->MessageBox(LangText("Auftr", "loschenAsk"), MsgBoxCaption, MB_YESNO | MB_ICONQUESTION) ==
                IDYES)
                DeleteSelectedRows(Grid);
        }
        return;
    }
    if (Grid == FGrid && KeyOfColumn(Grid, c) == 2 && !arrow && !Bezeichnung->isVisible() &&
        key != Qt::Key_Shift && key != Qt::Key_Tab && key != Qt::Key_Backtab) {
        PlaceDesignationBox();
        return;
    }
    if (state == 4) {
        if (key == Qt::Key_Space)
            ToggleFlag(Grid, r, c, -1);
        else if (key == Qt::Key_0)
            ToggleFlag(Grid, r, c, 0);
        else if (key == Qt::Key_1)
            ToggleFlag(Grid, r, c, 1);
        if (key == Qt::Key_Space || key == Qt::Key_0 || key == Qt::Key_1)
            return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        EnterCell(Grid);
        return;
    }
    enterFlag_ = false;
    if (!e->text().isEmpty() && e->text().at(0).isPrint() && !(e->modifiers() & Qt::ControlModifier)) {
        if (!GridKeyPress(Grid, e->text()))
            return;
    }
    Grid->QTableWidget::keyPressEvent(e);
}

bool TFormMat::EditorKey(TMatGrid* Grid, QKeyEvent* e)
{
    const int key = e->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        Grid->CloseEditor(true);
        EnterCell(Grid);
        return true;
    }
    if (key == Qt::Key_Escape)
        return false;
    enterFlag_ = false;
    if (!e->text().isEmpty() && (e->text().at(0).isPrint() || e->text().at(0) == QChar(8)))
        return !GridKeyPress(Grid, e->text());
    return false;
}

void TFormMat::GridDblClick(TMatGrid* Grid, int Row, int Col)
{
    const int records = RecordCount(Grid);
    const int key = KeyOfColumn(Grid, Col);
    if (Grid == STDGrid) {
        if (records > 50)
            return;
        if (Row == records) {
            AddRecordForRow(Grid, Row);
            ShowMaterial();
            Grid->setCurrentCell(Row, Col);
            return;
        }
        if (ColumnStateOf(Grid, Col) == 4) {
            SetCellText(Grid, Row, Col, CellText(Grid, Row, Col) == "X" ? "" : "X");
            ReadBackBoards();
            return;
        }
    } else {
        if (records > 999)
            return;
        if (key == 2) {
            PlaceDesignationBox();
            return;
        }
        if (Row == records) {
            AddRecordForRow(Grid, Row);
            ShowMaterial();
            Grid->setCurrentCell(Row, Col);
            return;
        }
        if (key == 7 || key == 8) {
            SetCellText(Grid, Row, Col, CellText(Grid, Row, Col) == "X" ? "" : "X");
            ReadBackFillers();
            return;
        }
    }
    Grid->OpenEditor();
}

// ------------------------------------------------------------ designation box

void TFormMat::LoadDesignations()
{
    Bezeichnung->clear();
    const int fd = ::open(BezeichnungDatei.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    std::string line;
    while (ReadFileLine(fd, line) > 0)
        Bezeichnung->addItem(Q(line));
    ::close(fd);
}

void TFormMat::SaveDesignations()
{
    if (BezeichnungDatei.empty())
        return;
    std::string bytes;
    for (int i = 0; i < Bezeichnung->count(); ++i)
        bytes += encodeCodePage(S(Bezeichnung->itemText(i)), systemCodePage()) + "\r\n";
    writeFileAtomic(BezeichnungDatei, bytes);
}

void TFormMat::PlaceDesignationBox()
{
    const QModelIndex i = FGrid->currentIndex();
    if (!i.isValid())
        return;
    const QRect cell = FGrid->visualRect(i);
    const QPoint topLeft = FGrid->viewport()->mapTo(Bezeichnung->parentWidget(), cell.topLeft());
    Bezeichnung->setGeometry(topLeft.x(), topLeft.y(), std::max(cell.width(), 60), std::max(cell.height(), 24));
    Bezeichnung->setEditText(FGrid->item(i.row(), i.column()) ? FGrid->item(i.row(), i.column())->text() : QString());
    Bezeichnung->show();
    Bezeichnung->raise();
    Bezeichnung->setFocus(Qt::OtherFocusReason);
    if (isVisible())
        Bezeichnung->showPopup();
}

void TFormMat::DesignationDone(bool MoveOn)
{
    if (!Bezeichnung->isVisible())
        return;
    const std::string text = S(Bezeichnung->currentText());
    const int r = FGrid->currentRow(), c = FGrid->currentColumn();
    // Only a row that holds a filler part takes a designation.
    if (r >= 0 && r < RecordCount(FGrid)) {
        TFullteil& f = mat_.Fullteile[static_cast<std::size_t>(r)];
        f.Bezeichnung = text;
        SetCellText(FGrid, r, c, f.Bezeichnung.str());
        bool known = TrimText(text).empty();
        for (int i = 0; i < Bezeichnung->count() && !known; ++i)
            known = SameTextTrim(S(Bezeichnung->itemText(i)), text);
        if (!known)
            Bezeichnung->addItem(Q(text));
    }
    Bezeichnung->hidePopup();
    Bezeichnung->hide();
    if (MoveOn) {
        FGrid->setFocus(Qt::OtherFocusReason);
        NextCell(FGrid);
    }
}

// ------------------------------------------------------------ scrolling

void TFormMat::Scroll(TMatGrid* Grid, bool Vertical, int Step)
{
    int r = std::max(Grid->currentRow(), 0), c = std::max(Grid->currentColumn(), 0);
    const int first = Grid == STDGrid ? 1 : 0;
    if (Vertical)
        r = std::clamp(r + Step, 0, std::max(Grid->rowCount() - 1, 0));
    else
        c = std::clamp(c + Step, first, std::max(Grid->columnCount() - 1, first));
    Grid->setCurrentCell(r, c);
    UpdateScrollers(Grid);
}

void TFormMat::UpdateScrollers(TMatGrid* Grid)
{
    const bool boards = Grid == STDGrid;
    TZEQRPanel* v = boards ? STDVScroll : FVScroll;
    TZEQRPanel* h = boards ? STDHScroll : FHScroll;
    TZEQProgressBar* gv = boards ? Gauge1 : Gauge5;
    TZEQProgressBar* gh = boards ? Gauge2 : Gauge6;
    if (!v)
        return;
    v->setVisible(Grid->verticalScrollBar()->maximum() > 0);
    h->setVisible(Grid->horizontalScrollBar()->maximum() > 0);
    const int rows = Grid->rowCount();
    const int row = std::max(Grid->currentRow(), 0);
    gv->SetMaxvalue(rows);
    gv->SetProgress(rows - (row + 1));
    gh->SetMaxvalue(std::max(Grid->columnCount() - 1, 0));
    const int col = std::max(Grid->currentColumn(), 0);
    gh->SetProgress(col == 1 ? 0 : col);
}

// ------------------------------------------------------------ printing

void TFormMat::MatMPPrintClick()
{
    auto* preview = TPPForm::OpenForPrinting(this);
    PrintMaterialList("STD", mat_, preview->DruckBar);
    preview->PrintingDone();
}

// ------------------------------------------------------------ events and lifecycle

bool TFormMat::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (o == Bezeichnung || o == Bezeichnung->lineEdit()) {
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                DesignationDone(false);
                FGrid->setFocus(Qt::OtherFocusReason);
                return true;
            }
            if (k->key() == Qt::Key_Escape) {
                Bezeichnung->hide();
                FGrid->setFocus(Qt::OtherFocusReason);
                return true;
            }
        }
        for (int i = 1; i <= 10; ++i)
            if (o == INfo[i] && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
                PostTab(false);
                return true;
            }
    } else if (e->type() == QEvent::FocusOut) {
        for (int i = 1; i <= 10; ++i)
            if (o == INfo[i])
                ReadBackSettings();
        if ((o == Bezeichnung || o == Bezeichnung->lineEdit()) && Bezeichnung->isVisible()) {
            QWidget* to = QApplication::focusWidget();
            const bool inside = to && (to == Bezeichnung || Bezeichnung->isAncestorOf(to) ||
                                       (Bezeichnung->view() && Bezeichnung->view()->isAncestorOf(to)));
            if (!inside && !Bezeichnung->view()->isVisible())
                QTimer::singleShot(0, this, [this] { DesignationDone(true); });
        }
    } else if (e->type() == QEvent::MouseButtonRelease || e->type() == QEvent::KeyRelease) {
        if (o == Fverwenden || o == Drehbarkeitnein || o == Drehbarkeitja || o == Drehbarkeitwahlfrei)
            QTimer::singleShot(0, this, [this] { ReadBackSettings(); });
    }
    return QWidget::eventFilter(o, e);
}

bool TFormMat::AskSave()
{
    if (SaveRequest)
        return SaveRequest(*this);
    if (handle_ < 0)
        return false;
    int h = handle_;
    return WriteMaterialFile(path_, h);
}

void TFormMat::closeEvent(QCloseEvent* e)
{
    if (!closing_ && MatFormCount > 0 && ChangedSinceSaved()) {
        const int answer = ZEQBox1->MessageBox(LangText("Mat", "SpeichernAsk"), LangText("Mat", "Speichern"),
                                               MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL || answer == 0) {
            e->ignore();
            return;
        }
        // A material whose save failed stays open, so that nothing is lost.
        if (answer == IDYES && !AskSave()) {
            e->ignore();
            return;
        }
    }
    closing_ = true;
    if (!counted_) {
        counted_ = true;
        --MatFormCount;
    }
    ReleaseFile();
    SaveDesignations();
    setWindowTitle(QString());
    mat_.Name = UnbekanntName;
    e->accept();
}

void TFormMat::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    SetNameFromPath();
}

void TFormMat::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (Panel1) {
        Panel1->move(width() - Panel1->width() - 5, 0);
        Panel1->raise();
    }
    if (STDGrid) {
        UpdateScrollers(STDGrid);
        UpdateScrollers(FGrid);
    }
}

} // namespace velto
