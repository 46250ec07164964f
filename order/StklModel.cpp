#include "order/StklModel.h"

#include "common/Defaults.h"
#include "common/Language.h"
#include "order/OrderWidgets.h"

#include <QBrush>
#include <QFont>

#include <algorithm>
#include <unordered_map>

namespace velto {

TStklModel::TStklModel(TOrdDat& Ord, const TStklColumnMap& Map, QObject* Parent)
    : QAbstractTableModel(Parent), ord_(Ord), map_(Map)
{
}

void TStklModel::SetColumns(const std::vector<int>& Keys)
{
    beginResetModel();
    keys_ = Keys;
    endResetModel();
}

int TStklModel::LogicalColumn(int Col) const
{
    if (Col < 0 || Col >= static_cast<int>(keys_.size()))
        return 0;
    return std::max(0, keys_[static_cast<std::size_t>(Col)]);
}

int TStklModel::GridColumn(int n) const
{
    const auto it = std::find(keys_.begin(), keys_.end(), n);
    return it == keys_.end() ? -1 : static_cast<int>(it - keys_.begin());
}

std::string TStklModel::Text(int Row, int Col) const
{
    const int n = LogicalColumn(Col);
    if (!IsDataRow(Row) || n == 0)
        return {};
    return StklCellText(this->Row(Row), n);
}

int TStklModel::rowCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : DataRows() + 1;
}

int TStklModel::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : static_cast<int>(keys_.size());
}

QVariant TStklModel::data(const QModelIndex& Index, int Role) const
{
    if (!checkIndex(Index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int r = Index.row();
    const int n = LogicalColumn(Index.column());
    switch (Role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return QString::fromStdString(Text(r, Index.column()));
    case Qt::TextAlignmentRole:
        // The rotatable column shows its tick centred, in bold.
        if (n == StklDrehbar)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return {};
    case Qt::FontRole:
        if (n == StklDrehbar) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::ForegroundRole:
        if (!IsDataRow(r))
            return {};
        return QBrush(r + 1 == errorRow_ ? Qt::red : Qt::black);
    case Qt::BackgroundRole:
        if (IsDataRow(r) && r + 1 == extraRow_)
            return QBrush(ToQColor(OrderFormColor));
        return {};
    default:
        return {};
    }
}

QVariant TStklModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(Section, Orientation, Role);
    if (Orientation == Qt::Vertical)
        return Section + 1;
    if (Section < 0 || Section >= columnCount())
        return {};
    // The title of logical column n is the language text STKLn; a column
    // that shows none has no title.
    const int n = LogicalColumn(Section);
    return n > 0 ? QString::fromStdString(LangText("Konfig", "STKL" + std::to_string(n))) : QString();
}

Qt::ItemFlags TStklModel::flags(const QModelIndex& Index) const
{
    if (!Index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (IsDataRow(Index.row()) && LogicalColumn(Index.column()) > 0)
        f |= Qt::ItemIsEditable;
    return f;
}

bool TStklModel::setData(const QModelIndex& Index, const QVariant& Value, int Role)
{
    if (Role != Qt::EditRole || !checkIndex(Index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    if (!IsDataRow(Index.row()) || LogicalColumn(Index.column()) == 0)
        return false;
    StoreTyped(Index.row(), Index.column(), Value.toString().toStdString());
    return true;
}

std::string TStklModel::StoreTyped(int Row, int Col, const std::string& Text)
{
    const int n = LogicalColumn(Col);
    if (!IsDataRow(Row) || n == 0)
        return Text;
    bool shortened = false;
    const std::string limited = LimitStklCell(n, Text, shortened);
    StoreText(Row, Col, limited);
    if (shortened)
        emit textShortened();
    return limited;
}

bool TStklModel::StoreText(int Row, int Col, const std::string& Text)
{
    const int n = LogicalColumn(Col);
    if (!IsDataRow(Row) || n == 0)
        return false;
    StoreStklCell(this->Row(Row), n, Text);
    const QModelIndex i = index(Row, Col);
    emit dataChanged(i, i);
    return true;
}

void TStklModel::RowChanged(int Row)
{
    if (!IsDataRow(Row) || columnCount() == 0)
        return;
    emit dataChanged(index(Row, 0), index(Row, columnCount() - 1));
}

bool TStklModel::removeRows(int Row, int Count, const QModelIndex& Parent)
{
    if (Parent.isValid() || Count < 1 || Row < 0 || Row + Count > DataRows())
        return false;
    beginRemoveRows(QModelIndex(), Row, Row + Count - 1);
    ord_.Elemente.erase(ord_.Elemente.begin() + Row, ord_.Elemente.begin() + Row + Count);
    endRemoveRows();
    return true;
}

int TStklModel::AppendNewRow()
{
    const int row = DataRows();
    auto r = std::make_unique<TSTKL>();
    InitSTKL(*r);
    r->drehbar = false;
    // The next id after the highest: the last row in list order need not
    // hold the highest id, and companion lines find rows by id.
    r->Nr = HighestRowId(ord_) + 1;
    // The shown cells take their input modes: a standard value, the cell
    // above or nothing. Columns the grid does not show keep the values of
    // a new record.
    for (int n = 1; n <= 8; ++n) {
        if (GridColumn(n) < 0)
            continue;
        const int mode = map_[static_cast<std::size_t>(n - 1)].InputMode;
        const std::string above = row > 0 ? StklCellText(Row(row - 1), n) : std::string();
        StoreStklCell(*r, n, PrefillCell(n, mode, row > 0 ? &above : nullptr));
    }
    // Copied element numbers count on from the row above.
    if (map_[0].InputMode == 1 && row >= 1 && GridColumn(StklElnr) >= 0)
        r->ElNr = Row(row - 1).ElNr + 1;
    beginInsertRows(QModelIndex(), row, row);
    ord_.Elemente.push_back(std::move(r));
    endInsertRows();
    return row;
}

void TStklModel::PasteRows(const std::vector<std::unique_ptr<TSTKL>>& Clipboard, int Before)
{
    if (Clipboard.empty())
        return;
    Before = std::clamp(Before, 0, DataRows());
    const int count = static_cast<int>(Clipboard.size());
    beginInsertRows(QModelIndex(), Before, Before + count - 1);
    PasteStklRows(ord_, Clipboard, Before);
    endInsertRows();
}

void TStklModel::SortByColumn(int Col, bool Descending)
{
    const int n = LogicalColumn(Col);
    const int kind = n > 0 ? map_[static_cast<std::size_t>(n - 1)].Kind : KindNone;
    if (kind == KindNone || DataRows() < 2)
        return;
    std::vector<std::string> keys;
    for (int i = 0; i < DataRows(); ++i)
        keys.push_back(Text(i, Col));
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<const TSTKL*> before;
    for (const auto& r : ord_.Elemente)
        before.push_back(r.get());
    SortStklRows(ord_, std::move(keys), kind, Descending);
    std::unordered_map<const TSTKL*, int> after;
    for (int i = 0; i < DataRows(); ++i)
        after[ord_.Elemente[static_cast<std::size_t>(i)].get()] = i;
    // Indexes into the rows follow their rows; the empty row stays last.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    for (const QModelIndex& i : from) {
        const int r = IsDataRow(i.row()) ? after[before[static_cast<std::size_t>(i.row())]] : i.row();
        to.append(index(r, i.column()));
    }
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TStklModel::SetMarkedRows(int ErrorRow, int ExtraRow)
{
    if (ErrorRow == errorRow_ && ExtraRow == extraRow_)
        return;
    errorRow_ = ErrorRow;
    extraRow_ = ExtraRow;
    if (columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::ForegroundRole, Qt::BackgroundRole});
}

void TStklModel::Reset()
{
    beginResetModel();
    endResetModel();
}

} // namespace velto
