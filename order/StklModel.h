// The parts-list grid's model: a table over the order's rows, one grid row
// per TSTKL in list order and one empty row after them, the columns as the
// layout file places the eight logical columns. The rows are the only copy
// of the data: a cell shows StklCellText of its row, and storing a cell
// writes straight into the row.
#pragma once

#include "common/Records.h"
#include "controls/RecordGridModel.h"
#include "order/StklEditor.h"

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace velto {

class TStklModel : public TRecordGridModel {
    Q_OBJECT
public:
    // Map: the column kinds and input modes (read by the owner; it must
    // outlive the model, as must Ord).
    TStklModel(TOrdDat& Ord, const TStklColumnMap& Map, QObject* Parent = nullptr);

    // The grid columns show the logical columns 1..8 (SetColumns, ColumnOf).
    std::string Prefix() const override { return "STKL"; }
    int Keys() const override { return static_cast<int>(std::tuple_size_v<TStklColumnMap>); }
    // The logical column shown in grid column Col, 0 when none.
    int LogicalColumn(int Col) const { return std::max(0, Key(Col)); }

    // The order's rows.
    int Records() const override { return static_cast<int>(ord_.Elemente.size()); }

    // The marked rows in their colours.
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    // A typed cell text: kept to the typing limits (a shortened text
    // emits textShortened) and stored into the row.
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role = Qt::EditRole) override;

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

signals:
    // A typed text was longer than its column allows and was shortened.
    void textShortened();

protected:
    std::string KeyText(int Row, int K) const override;
    // The rotatable column shows its tick.
    bool TickColumn(int Col) const override { return LogicalColumn(Col) == StklDrehbar; }
    void EraseRecords(int Row, int Count) override;

private:
    TSTKL& Row(int r) { return *ord_.Elemente[static_cast<std::size_t>(r)]; }
    const TSTKL& Row(int r) const { return *ord_.Elemente[static_cast<std::size_t>(r)]; }

    TOrdDat& ord_;
    const TStklColumnMap& map_;
    int errorRow_ = -1, extraRow_ = -1;
};

} // namespace velto
