/*
 * Maps grid columns to record keys through keys_ and answers Qt's table-model questions from the
 * subclass's record accessors. Key checks each column's key against Keys(), so text, flags and
 * titles treat a key out of range as no key. removeRows and Reset wrap the subclass's changes in
 * Qt's begin and end notifications, so that attached views stay in step with the records.
 */
#include "controls/RecordGridModel.h"

#include "common/Language.h"

#include <QFont>

#include <algorithm>

namespace velto {

void TRecordGridModel::SetColumns(const std::vector<int>& Keys)
{
    // A reset rather than column inserts or removals, because the number of columns may change;
    // views query everything again afterwards.
    beginResetModel();
    keys_ = Keys;
    endResetModel();
}

int TRecordGridModel::Key(int Col) const
{
    if (Col < 0 || Col >= static_cast<int>(keys_.size()))
        return -1;
    const int k = keys_[static_cast<std::size_t>(Col)];
    // A stored key outside 1..Keys(), such as -1, or 12 when Keys() is 10, counts as no key.
    return k >= 1 && k <= Keys() ? k : -1;
}

int TRecordGridModel::ColumnOf(int K) const
{
    const auto it = std::find(keys_.begin(), keys_.end(), K);
    return it == keys_.end() ? -1 : static_cast<int>(it - keys_.begin());
}

std::string TRecordGridModel::Text(int Row, int Col) const
{
    const int k = Key(Col);
    if (!IsRecordRow(Row) || k < 1)
        return {};
    return KeyText(Row, k);
}

// Records() + 1: three records give four rows, the fourth being the empty row for a new record.
int TRecordGridModel::rowCount(const QModelIndex& Parent) const { return Parent.isValid() ? 0 : Records() + 1; }

int TRecordGridModel::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : static_cast<int>(keys_.size());
}

QVariant TRecordGridModel::data(const QModelIndex& Index, int Role) const
{
    if (!checkIndex(Index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (Role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return QString::fromStdString(Text(Index.row(), Index.column()));
    case Qt::TextAlignmentRole:
        return TickColumn(Index.column()) ? QVariant::fromValue(Qt::Alignment(Qt::AlignCenter)) : QVariant();
    case Qt::FontRole:
        if (TickColumn(Index.column())) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    default:
        return {};
    }
}

QVariant TRecordGridModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(Section, Orientation, Role);
    if (Orientation == Qt::Vertical)
        return Section + 1;
    // A column that shows no key has no title.
    const int k = Key(Section);
    // Example: key 3 under the prefix "STD" is titled by the "Konfig" text "STD3".
    return k > 0 ? QString::fromStdString(LangText("Konfig", Prefix() + std::to_string(k))) : QString();
}

Qt::ItemFlags TRecordGridModel::flags(const QModelIndex& Index) const
{
    if (!Index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int k = Key(Index.column());
    if (IsRecordRow(Index.row()) && k > 0 && KeyTyped(k))
        f |= Qt::ItemIsEditable;
    return f;
}

bool TRecordGridModel::removeRows(int Row, int Count, const QModelIndex& Parent)
{
    // The empty row is no record, so a range that reaches it (Row + Count > Records()) is refused
    // and nothing is erased.
    if (Parent.isValid() || Count < 1 || Row < 0 || Row + Count > Records())
        return false;
    beginRemoveRows(QModelIndex(), Row, Row + Count - 1);
    EraseRecords(Row, Count);
    endRemoveRows();
    return true;
}

void TRecordGridModel::Reset()
{
    beginResetModel();
    endResetModel();
}

} // namespace velto
