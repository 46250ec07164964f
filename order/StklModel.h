// The parts-list grid's model: a table over the order's rows, one grid row
// per TSTKL in list order and one empty row after them, the columns as the
// layout file places the eight logical columns. The rows are the only copy
// of the data: a cell shows StklCellText of its row, and storing a cell
// writes straight into the row.
#pragma once

#include "common/Records.h"
#include "order/StklEditor.h"

#include <QAbstractTableModel>

#include <memory>
#include <string>
#include <vector>

namespace velto {

class TStklModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Map: the column kinds and input modes (read by the owner; it must
    // outlive the model, as must Ord).
    TStklModel(TOrdDat& Ord, const TStklColumnMap& Map, QObject* Parent = nullptr);

    // The grid columns: the logical column (1..8) shown in each, -1 for a
    // column that shows none.
    void SetColumns(const std::vector<int>& Keys);
    const std::vector<int>& Columns() const { return keys_; }
    // The logical column shown in grid column Col, 0 when none.
    int LogicalColumn(int Col) const;
    // The grid column of logical column n, -1 when not shown.
    int GridColumn(int n) const;

    // The order's rows (the empty row after them is not counted).
    int DataRows() const { return static_cast<int>(ord_.Elemente.size()); }
    bool IsDataRow(int Row) const { return Row >= 0 && Row < DataRows(); }
    // The text a cell shows ("" in the empty row and in unclaimed columns).
    std::string Text(int Row, int Col) const;

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;
    // A typed cell text: kept to the typing limits (a shortened text
    // emits textShortened) and stored into the row.
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role = Qt::EditRole) override;
    // Removes order rows (the empty row stays).
    bool removeRows(int Row, int Count, const QModelIndex& Parent = QModelIndex()) override;

    // Stores Text into the cell as it is (committed texts, restored texts).
    // False outside the rows or in a column that shows no logical column.
    bool StoreText(int Row, int Col, const std::string& Text);
    // The typing limits, then the store; returns the text as the cell may
    // show it.
    std::string StoreTyped(int Row, int Col, const std::string& Text);
    // Row Row was changed outside the model (its cells are repainted).
    void RowChanged(int Row);

    // The empty row becomes a row: a new TSTKL with the next id, its shown
    // cells prefilled by their input modes. Returns its index.
    int AppendNewRow();
    // Copies of Clipboard inserted before row Before (the row count
    // appends); the per-material records follow.
    void PasteRows(const std::vector<std::unique_ptr<TSTKL>>& Clipboard, int Before);
    // Sorts the rows by the texts of grid column Col (its kind; no logical
    // column changes nothing). Rows with equal keys keep their order.
    void SortByColumn(int Col, bool Descending);

    // The rows drawn marked (1-based, -1 none): the chosen error row in red,
    // the extra-data row on the window colour.
    void SetMarkedRows(int ErrorRow, int ExtraRow);
    // The rows were replaced or reread: every view starts over.
    void Reset();

signals:
    // A typed text was longer than its column allows and was shortened.
    void textShortened();

private:
    TSTKL& Row(int r) { return *ord_.Elemente[static_cast<std::size_t>(r)]; }
    const TSTKL& Row(int r) const { return *ord_.Elemente[static_cast<std::size_t>(r)]; }

    TOrdDat& ord_;
    const TStklColumnMap& map_;
    std::vector<int> keys_;
    int errorRow_ = -1, extraRow_ = -1;
};

} // namespace velto
