/*
 * The parts list page of the order window: it builds the button strip, the grid over a TStklModel
 * on doc_.Ord, two hidden combo editors, the extra-data panel and the menus, and turns row
 * commands (copy, paste, delete, sort, open material, show error row) into model calls. Typed text
 * goes into the row as it is typed; when the row would show something else, or the column has no
 * logical column, one pending cell keeps the typed text, which TPendingTextDelegate draws and Cell
 * returns. Commands that move rows clear the pending text and hold filling_ true while they move
 * the cursor, then close the editor and report the row count. Detach runs once, from the
 * destructor or earlier, and cuts the grid off the rows.
 */
#include "order/StklPage.h"

#include "common/AppState.h"
#include "common/FileMessages.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/QtText.h"
#include "common/Version.h"
#include "controls/TouchScrollStrip.h"
#include "controls/TouchStyle.h"
#include "controls/ZEQBox.h"
#include "materials/MaterialFile.h"
#include "materials/MaterialOpen.h"
#include "order/OrderWidgets.h"
#include "order/StklModel.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace velto {

namespace {

// Draws the text being typed in its cell instead of the stored value.
class TPendingTextDelegate : public QStyledItemDelegate {
public:
    // The page is not owned; the delegate only asks it for the pending text while drawing.
    TPendingTextDelegate(const TStklPage* Page, QObject* Parent) : QStyledItemDelegate(Parent), page_(Page) {}

protected:
    void initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const override
    {
        QStyledItemDelegate::initStyleOption(Option, Index);
        // Only the one pending cell gets a non-null text, so every other cell draws as the model
        // gives it.
        if (const std::string* t = page_->PendingText(Index.row(), Index.column()))
            Option->text = Q(*t);
    }

private:
    const TStklPage* page_;
};

} // namespace

// ---------------------------------------------------------------- creation

TStklPage::TStklPage(TOrderDoc& Doc, TZEQBox* Box, TZEQSeiteControl* Pages)
    : TZEQSeite(Pages), doc_(Doc), box_(Box)
{
    setObjectName(QStringLiteral("AuftrStucklist"));
    // The model keeps references to doc_.Ord and to stklMap_, so both must stay in place for as
    // long as the model lives.
    model_ = new TStklModel(doc_.Ord, stklMap_, this);
    connect(model_, &TStklModel::textShortened, this, [] { Beep(); });
    // Texts typed or pasted widen their columns as texts read from a file do.
    connect(model_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& From, const QModelIndex& To) { FitDefaultColumns(From.row(), To.row()); });
    connect(model_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int From, int To) { FitDefaultColumns(From, To); });
    BuildPage();
    // In office mode both combo editors drop to a 10-point font, replacing the 15-pixel bold font
    // BuildPage gives them.
    if (OfficeMode) {
        for (QComboBox* c : {Material, Bezeichnung}) {
            QFont f = c->font();
            f.setPointSize(10);
            c->setFont(f);
        }
    }
    // The extra-data panel starts hidden; copying, pasting and deleting rows are refused while it
    // shows.
    ShowExtraDataPanel(false);
}

TStklPage::~TStklPage()
{
    Detach();
}

void TStklPage::Detach()
{
    // detached_ makes a second call, for example from the destructor after the owner already
    // called it, do nothing.
    if (detached_)
        return;
    detached_ = true;
    if (STKLGrid) {
        STKLGrid->Detach();
        // Selection and header signals no longer reach this page, so no cursor handler runs on
        // rows being torn down.
        if (STKLGrid->selectionModel())
            STKLGrid->selectionModel()->disconnect(this);
        STKLGrid->horizontalHeader()->disconnect(this);
        // The rows go with the window: the grid no longer reads them.
        STKLGrid->setModel(nullptr);
    }
    // Every child, the combo line edits included, stops sending its events to this page.
    for (QObject* o : findChildren<QObject*>())
        o->removeEventFilter(this);
}

void TStklPage::BuildPage()
{
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("StripPanel"));
    strip->setFixedWidth(33);
    int y = 0;
    // Buttons stack 33 pixels apart from the top; a button created as not shown is disabled as
    // well.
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
    // Listdef is created as not shown but enabled again, so it still opens the column popup.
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
    // The grid owns the delegate; it draws pending text over the stored value.
    STKLGrid->setItemDelegate(new TPendingTextDelegate(this, STKLGrid));
    // Each move of the current cell reaches GridSelectCell with the new and the previous row and
    // column.
    connect(STKLGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& c, const QModelIndex& p) { GridSelectCell(c.row(), c.column(), p.row(), p.column()); });

    QFont cf(Q(StdFont));
    cf.setBold(true);
    cf.setPixelSize(15);
    for (auto [box, name] : {std::pair{&Bezeichnung, "Bezeichnung"}, std::pair{&Material, "Material"}}) {
        // The combos are children of the grid viewport, hidden until used, and both the combo and
        // its line edit send their events to this page.
        QComboBox* c = new QComboBox(STKLGrid->viewport());
        c->setObjectName(QLatin1String(name));
        c->setEditable(true);
        // Typed text is never added to the combo's list.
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
    // Each extra-data field gets its maximum length: 35 for the two info texts, 50 for Info1 and
    // Info2, 25 for the hidden single order number.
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
    // The panel height is remembered whenever the user drags the splitter handle.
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
    // Each call rebinds the click, and the button is enabled only from here on.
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
    // The menu is rebuilt on every language change, so its old items go first and none appear
    // twice.
    PumZusatdat->clear();
    auto item = [this](const std::string& text, std::function<void()> f) {
        QAction* a = PumZusatdat->addAction(Q(text));
        connect(a, &QAction::triggered, this, f);
        return a;
    };
    // The extra-settings item exists but stays hidden and disabled.
    QAction* zu = item(t("Auftr", "Zusatzeinst"), [this] { PumZuInfClick(); });
    zu->setVisible(false);
    zu->setEnabled(false);
    item(t("Konfig", "STKL3"), [this] { Material1Click(); });
    item(t("Auftr", "copyzeile"), [this] { KopieZeileClick(); });
    item(t("Auftr", "pastezeile"), [this] { PasteZeileClick(); });
    item(t("Auftr", "Delzeile"), [this] { DelZeileClick(); });
    // The column submenu sits between the delete and sort items and is left empty here.
    Spaltenea = PumZusatdat->addMenu(Q(t("Konfig", "Spalte")));
    item(t("Auftr", "Sortauf"), [this] { Sortieren1Click(); });
    item(t("Auftr", "Sortab"), [this] { Sortierenabsteigend1Click(); });
    // The column titles are language texts too.
    if (model_->columnCount() > 0)
        emit model_->headerDataChanged(Qt::Horizontal, 0, model_->columnCount() - 1);
}

void TStklPage::LoadDesignationList()
{
    const int fd = openFileForReading(BezeichnungDatei);
    // A designation file that cannot be opened leaves the combo list unchanged.
    if (fd < 0)
        return;
    QStringList items;
    std::string line;
    for (TFileLines lines(fd); lines.Next(line);)
        items << Q(line);
    ::close(fd);
    // Lines are sorted without regard to case before they are added; repeated lines stay repeated.
    items.sort(Qt::CaseInsensitive);
    Bezeichnung->addItems(items);
}

void TStklPage::FillMaterialCombo()
{
    Material->clear();
    // One entry per .vmf file in the material list path, each shown by its baseNamePart;
    // MatListChanged goes back to false once the list is filled.
    for (const std::string& f : listFilesNoCase(Materiallistenpfad, "*.vmf"))
        Material->addItem(Q(baseNamePart(f)));
    MatListChanged = false;
}

// ---------------------------------------------------------------- cells

const std::string* TStklPage::PendingText(int Row, int Col) const
{
    // The Row >= 0 test keeps a query for a negative row from matching a pending position that is
    // itself negative.
    return Row == pendingRow_ && Col == pendingCol_ && Row >= 0 ? &pendingText_ : nullptr;
}

std::string TStklPage::Cell(int Row, int Col) const
{
    // The pending text wins over the model, so callers read what the user typed rather than what
    // the row would show.
    if (const std::string* t = PendingText(Row, Col))
        return *t;
    return model_->Text(Row, Col);
}

std::string TStklPage::CellText(int Row, int n) const
{
    const int c = GridColumn(n);
    // A logical column the grid does not show reads as empty text.
    return c < 0 ? std::string() : Cell(Row, c);
}

void TStklPage::StoreCell(int Row, int Col, const std::string& Text)
{
    // Storing into the pending cell drops the pending text so the stored value shows.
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
    // The text as shown is remembered, a pending text included, not the row's stored value.
    rememberedText_ = Cell(rememberedRow_, rememberedCol_);
}

std::vector<std::unique_ptr<TSTKL>>& TStklPage::Clipboard()
{
    // A clipboard supplied through SharedRowClipboard is used when it gives one; otherwise a
    // function-local static list serves every page in the program.
    if (auto* shared = SharedRowClipboard ? SharedRowClipboard() : nullptr)
        return *shared;
    static std::vector<std::unique_ptr<TSTKL>> program;
    return program;
}

void TStklPage::UpdateRowCount()
{
    emit rowCountChanged(RowCount());
}

void TStklPage::FillStklGrid()
{
    // filling_ stays true for the whole refill and is restored on every way out of the function.
    const QScopedValueRollback filling(filling_, true);
    const int col = STKLGrid->currentColumn();
    const int top = STKLGrid->currentRow();
    ClearPending();
    // The extra-data row is marked only while the panel shows.
    model_->SetMarkedRows(chosenErrorRow_, Zusatzdaten->isHidden() ? -1 : extraDataRow_);
    model_->Reset();
    UpdateRowCount();
    editing_ = false;
    CloseEditor();
    const int rows = model_->rowCount();
    // The cursor keeps its row while it is in range, else goes to the last grid row: with the
    // cursor on row 12 and 6 grid rows (5 records plus the empty row), it lands on row 5.
    const int row = top >= 0 && top < rows ? top : rows - 1;
    STKLGrid->setCurrentCell(row, std::max(0, col));
}

void TStklPage::STKLGridSetEditText(int Col, int Row, const std::string& Text)
{
    // While the collective view shows, typed text is dropped and the editor closed.
    if (doc_.CollectiveShown) {
        editing_ = false;
        CloseEditor();
        return;
    }
    if (!model_->IsRecordRow(Row))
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
    // When the stored row would show a different text than was typed, the typed text stays pending
    // so the cell does not change under the cursor.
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
    // Rows flagged Blockteil are the ones DeleteRows refuses with the block message.
    return Row >= 0 && Row < RowCount() && doc_.Ord.Elemente[static_cast<std::size_t>(Row)]->Blockteil;
}

void TStklPage::BlockMessage()
{
    box_->MessageBox(ElistBlockteil, ProgName, MB_ICONINFORMATION);
}

// ---------------------------------------------------------------- row commands

std::vector<int> TStklPage::SelectedRows() const
{
    std::vector<int> rows;
    // Selection ranges can overlap and can cover the empty row; both duplicates and the empty row
    // are left out.
    for (const QItemSelectionRange& r : STKLGrid->selectionModel()->selection())
        for (int i = r.top(); i <= r.bottom(); ++i)
            if (i < RowCount() && std::find(rows.begin(), rows.end(), i) == rows.end())
                rows.push_back(i);
    // With nothing selected, the current row counts when it is a record row.
    if (rows.empty() && STKLGrid->currentRow() >= 0 && STKLGrid->currentRow() < RowCount())
        rows.push_back(STKLGrid->currentRow());
    // Ascending order lets DeleteRows remove from the end, so lower indexes stay valid.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TStklPage::KopieZeileClick()
{
    // Copying is refused while the extra-data panel shows, while the collective view shows, or
    // with no rows.
    if (!Zusatzdaten->isHidden() || doc_.CollectiveShown || RowCount() == 0)
        return;
    CopyStklRows(doc_.Ord, SelectedRows(), Clipboard());
}

bool TStklPage::RefuseRowsPastBound(std::size_t Added)
{
    // The count after the paste is checked: with a bound of 1000, 998 rows and 3 clipboard rows
    // give 1001, so the error shows and nothing is pasted.
    const std::size_t rows = doc_.Ord.Elemente.size() + Added;
    if (rows <= MaxOrderRows)
        return false;
    box_->MessageBox(TooManyRowsAddedMessage(rows), MsgBoxCaption, MB_ICONERROR);
    return true;
}

void TStklPage::PasteZeileClick()
{
    if (!Zusatzdaten->isHidden() || doc_.CollectiveShown || Clipboard().empty()
        || RefuseRowsPastBound(Clipboard().size()))
        return;
    const int row = STKLGrid->currentRow();
    const int col = std::max(0, STKLGrid->currentColumn());
    {
        const QScopedValueRollback filling(filling_, true);
        ClearPending();
        // With no current row the clipboard rows are appended after the last record.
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
        // Rows go from the highest index down so the remaining indexes stay valid; each block row
        // is skipped with its own message.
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
    // Material records that only deleted rows used are removed after all the deletions.
    RemoveUnusedMaterialRecords(doc_.Ord);
    editing_ = false;
    CloseEditor();
    UpdateRowCount();
    emit scrollGaugesStale();
}

void TStklPage::DelZeileClick()
{
    // Deleting by the button or menu needs the panel hidden and the cursor on a record row;
    // DeleteRows then asks first.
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
    // The TSTKL object does not move when the sort reorders the list, so its pointer finds the
    // part again afterwards.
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
        // With no current cell the cursor is left as it is.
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
    // MatListChanged is set before any check, and the extra-data row becomes the 1-based current
    // row even when nothing opens.
    MatListChanged = true;
    const int row = STKLGrid->currentRow();
    extraDataRow_ = row + 1;
    if (row < 0 || row >= RowCount())
        return;
    // The material name is the row's Plakb text with surrounding blanks trimmed.
    const std::string material = TrimText(doc_.Ord.Elemente[static_cast<std::size_t>(row)]->Plakb.str());
    if (!MaterialFileExists(material))
        return;
    const std::string file = MaterialFilePath(material);
    int fd = -1;
    bool readOnly = false;
    // When the file is not writable the user is asked through the page's message box; any result
    // other than Opened ends here without a window.
    if (OpenMaterialForWindow(
            file, TMaterialOpenRule::AskWhenNotWritable,
            [this](const std::string& Text, int Flags) { return box_->MessageBox(Text, MsgBoxCaption, Flags); }, fd,
            readOnly)
        != TMaterialOpenResult::Opened)
        return;
    // The window receives the open descriptor together with the read-only flag the open produced.
    emit materialWindowRequested(file, fd, readOnly);
}

// ---------------------------------------------------------------- error rows

bool TStklPage::ShowErrorRow(int Id)
{
    // Rows are searched by id, the first match wins, and false means no row has that id.
    for (int i = 0; i < RowCount(); ++i)
        if (doc_.Ord.Elemente[static_cast<std::size_t>(i)]->Nr == Id) {
            ShowErrorRowAt(i);
            return true;
        }
    return false;
}

void TStklPage::ShowErrorRowAt(int Row)
{
    // chosenErrorRow_ is 1-based, matching SetMarkedRows; the refill then paints the row red.
    chosenErrorRow_ = Row + 1;
    FillStklGrid();
    // After the refill the cursor moves onto the error row in the same column and the grid takes
    // focus.
    STKLGrid->setCurrentCell(Row, std::max(0, STKLGrid->currentColumn()));
    STKLGrid->setFocus();
}

void TStklPage::ClearErrorRow()
{
    // -1 means no error row; the refill repaints every row black.
    chosenErrorRow_ = -1;
    FillStklGrid();
}

} // namespace velto
