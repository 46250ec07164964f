/*
 * The behaviour of the parts-list grid model: each cell is read through StklCellText and written
 * through StoreStklCell straight on the order's TSTKL rows, and a typed store first passes
 * LimitStklCell, emitting textShortened when that cuts the text. New rows get an id from
 * FreeRowIds and are prefilled column by column from their input modes and the row above. Pasting
 * and sorting call the editor functions between Qt's insert or layout notifications, so views and
 * persistent indexes follow the rows. Two 1-based marked rows (-1 for none) change the foreground
 * and background roles; every other role comes from TRecordGridModel.
 */
#include "order/StklModel.h"

#include "common/Defaults.h"
#include "order/OrderWidgets.h"

#include <QBrush>

#include <algorithm>
#include <unordered_map>

namespace velto {

TStklModel::TStklModel(TOrdDat& Ord, const TStklColumnMap& Map, QObject* Parent)
    : TRecordGridModel(Parent), ord_(Ord), map_(Map)
{
}

// The base class reads key texts through this, so any text it gets for key K is exactly what
// StklCellText shows for the row.
std::string TStklModel::KeyText(int Row, int K) const { return StklCellText(this->Row(Row), K); }

QVariant TStklModel::data(const QModelIndex& Index, int Role) const
{
    if (!checkIndex(Index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int r = Index.row();
    switch (Role) {
    case Qt::ForegroundRole:
        if (!IsRecordRow(r))
            return {};
        // errorRow_ is 1-based, hence r + 1: with errorRow_ 3, grid row 2 draws red and every
        // other record row draws black; the empty row gets no foreground.
        return QBrush(r + 1 == errorRow_ ? Qt::red : Qt::black);
    case Qt::BackgroundRole:
        if (IsRecordRow(r) && r + 1 == extraRow_)
            return QBrush(ToQColor(OrderFormColor));
        return {};
    default:
        return TRecordGridModel::data(Index, Role);
    }
}

bool TStklModel::setData(const QModelIndex& Index, const QVariant& Value, int Role)
{
    if (Role != Qt::EditRole || !checkIndex(Index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    // The empty last row and grid columns without a logical column refuse edits, so nothing is
    // ever written past the order's rows.
    if (!IsRecordRow(Index.row()) || LogicalColumn(Index.column()) == 0)
        return false;
    StoreTyped(Index.row(), Index.column(), Value.toString().toStdString());
    return true;
}

std::string TStklModel::StoreTyped(int Row, int Col, const std::string& Text)
{
    const int n = LogicalColumn(Col);
    if (!IsRecordRow(Row) || n == 0)
        return Text;
    bool shortened = false;
    // The row stores the limited text, not the typed one, and the caller gets that text back to
    // show in the cell.
    const std::string limited = LimitStklCell(n, Text, shortened);
    StoreText(Row, Col, limited);
    // Emitted only after the store, so the row already holds the shortened text when listeners
    // react.
    if (shortened)
        emit textShortened();
    return limited;
}

bool TStklModel::StoreText(int Row, int Col, const std::string& Text)
{
    const int n = LogicalColumn(Col);
    if (!IsRecordRow(Row) || n == 0)
        return false;
    StoreStklCell(this->Row(Row), n, Text);
    const QModelIndex i = index(Row, Col);
    emit dataChanged(i, i);
    return true;
}

void TStklModel::RowChanged(int Row)
{
    if (!IsRecordRow(Row) || columnCount() == 0)
        return;
    emit dataChanged(index(Row, 0), index(Row, columnCount() - 1));
}

void TStklModel::EraseRecords(int Row, int Count)
{
    // The base class removes rows through this; the erased unique_ptrs free their TSTKLs. Row and
    // Count are used unchecked and must lie within the records.
    ord_.Elemente.erase(ord_.Elemente.begin() + Row, ord_.Elemente.begin() + Row + Count);
}

int TStklModel::AppendNewRow()
{
    // The new row takes the index the empty row had, so the empty row moves down by one.
    const int row = Records();
    auto r = std::make_unique<TSTKL>();
    InitSTKL(*r);
    // Cleared before the prefill loop; a shown rotatable column can still set it from its input
    // mode.
    r->drehbar = false;
    // An id no row has (FreeRowIds), whichever row holds the highest:
    // companion lines find rows by id.
    r->Nr = FreeRowIds(ord_, 1).front();
    // The shown cells take their input modes: a standard value, the cell
    // above or nothing. Columns the grid does not show keep the values of
    // a new record.
    for (int n = 1; n <= 8; ++n) {
        if (ColumnOf(n) < 0)
            continue;
        const int mode = map_[static_cast<std::size_t>(n - 1)].InputMode;
        // The row above is read as its cell text, so copy mode takes the value as the grid shows
        // it rather than the raw field.
        const std::string above = row > 0 ? StklCellText(Row(row - 1), n) : std::string();
        StoreStklCell(*r, n, PrefillCell(n, mode, row > 0 ? &above : nullptr));
    }
    // Copied element numbers count on from the row above.
    if (map_[0].InputMode == 1 && row >= 1 && ColumnOf(StklElnr) >= 0)
        r->ElNr = Row(row - 1).ElNr + 1;
    // The insert notification brackets the push_back so views see the row count grow by exactly
    // one.
    beginInsertRows(QModelIndex(), row, row);
    ord_.Elemente.push_back(std::move(r));
    endInsertRows();
    return row;
}

void TStklModel::PasteRows(const std::vector<std::unique_ptr<TSTKL>>& Clipboard, int Before)
{
    if (Clipboard.empty())
        return;
    // Before -1 becomes 0, and Before 50 with 10 rows becomes 10, which appends.
    Before = std::clamp(Before, 0, Records());
    const int count = static_cast<int>(Clipboard.size());
    // Announces count rows at Before .. Before + count - 1, the slots PasteStklRows then fills.
    beginInsertRows(QModelIndex(), Before, Before + count - 1);
    PasteStklRows(ord_, Clipboard, Before);
    endInsertRows();
}

void TStklModel::SortByColumn(int Col, bool Descending)
{
    const int n = LogicalColumn(Col);
    const int kind = n > 0 ? map_[static_cast<std::size_t>(n - 1)].Kind : KindNone;
    if (kind == KindNone || Records() < 2)
        return;
    std::vector<std::string> keys;
    for (int i = 0; i < Records(); ++i)
        keys.push_back(Text(i, Col));
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The row pointers from before the sort let each old row index be mapped to the new index of
    // the same row.
    std::vector<const TSTKL*> before;
    for (const auto& r : ord_.Elemente)
        before.push_back(r.get());
    SortStklRows(ord_, std::move(keys), kind, Descending);
    std::unordered_map<const TSTKL*, int> after;
    for (int i = 0; i < Records(); ++i)
        after[ord_.Elemente[static_cast<std::size_t>(i)].get()] = i;
    // Indexes into the rows follow their rows; the empty row stays last.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    for (const QModelIndex& i : from) {
        // The empty row is no record row and keeps its number, since sorting never changes the row
        // count.
        const int r = IsRecordRow(i.row()) ? after[before[static_cast<std::size_t>(i.row())]] : i.row();
        to.append(index(r, i.column()));
    }
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TStklModel::SetMarkedRows(int ErrorRow, int ExtraRow)
{
    // No repaint when neither mark changed.
    if (ErrorRow == errorRow_ && ExtraRow == extraRow_)
        return;
    errorRow_ = ErrorRow;
    extraRow_ = ExtraRow;
    // Repaints every cell, the empty row included, but only for the two colour roles the marks
    // affect.
    if (columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::ForegroundRole, Qt::BackgroundRole});
}

} // namespace velto
