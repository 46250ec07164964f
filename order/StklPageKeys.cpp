// The parts-list page's keyboard editor: the grid's key, focus and mouse
// events, typing into cells and moving the cursor, and the designation and
// material lists laid over a cell.
#include "order/StklPage.h"

#include "common/AppState.h"
#include "common/LineReader.h"
#include "common/QtText.h"
#include "controls/GridKeys.h"
#include "controls/TouchStyle.h"
#include "order/StklModel.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScopedValueRollback>

#include <algorithm>

namespace velto {

namespace {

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
    if (IsArrowKey(key) || key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End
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
    if (OpensCellList(key, e->modifiers()) && withinRows) {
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
    // Enter takes the cell and moves on. Tab is any other key: it moves to
    // the next cell, where the cell left gets its remembered text back.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && withinRows) {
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
    if (key == Qt::Key_Backspace || IsArrowKey(key))
        editing_ = true;
}

void TStklPage::NewRowFromKey()
{
    if (RefuseRowsPastBound(1))
        return;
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

void TStklPage::EndTyping()
{
    const int row = STKLGrid->currentRow(), col = STKLGrid->currentColumn();
    if (!editorOpen_ || ColumnKind(col) != KindLength || row < 0 || row >= RowCount())
        return;
    bool movesOnly = false;
    StoreCell(row, col, CommitLengthText(Cell(row, col), rememberedText_, movesOnly));
    editing_ = false;
    CloseEditor();
    RememberCell();
    STKLGrid->viewport()->update(STKLGrid->visualRect(model_->index(row, col)));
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

void TStklPage::BezeichnungExit()
{
    if (Bezeichnung->isHidden())
        return;
    HideCombo(Bezeichnung);
    AdvanceStklCell();
    STKLGrid->setFocus();
    STKLGrid->raise();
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
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (bez)
                DesignationEnter();
            else
                MaterialEnter();
            return true;
        }
        // Tab leaves the list as a click elsewhere does: the cell keeps its
        // text unless Enter or a double-click took the list's.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            if (bez)
                BezeichnungExit();
            else
                TListExit();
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
            else
                BezeichnungExit();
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

} // namespace velto
