// The model behind a grid over a list of records (the parts-list grid, the
// material window's board and filler grids): one table row per record in
// list order and one empty row after them, which takes a new record. Each
// grid column shows one numbered key of the record, placed by the layout
// file, and is titled by the language text <prefix><key> of section
// "Konfig". The records are the only copy of the data: a cell shows its
// record's field as text, and a stored cell writes straight into the
// record.
#pragma once

#include <QAbstractTableModel>

#include <string>
#include <vector>

namespace velto {

class TRecordGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The key (1-based) each grid column shows, -1 for a column that shows
    // none.
    void SetColumns(const std::vector<int>& Keys);
    // The key grid column Col shows, -1 when none.
    int Key(int Col) const;
    // The grid column that shows key K, -1 when none.
    int ColumnOf(int K) const;
    // The prefix of the keys' titles ("STKL", "STD", "F") and the number of
    // keys.
    virtual std::string Prefix() const = 0;
    virtual int Keys() const = 0;

    // The records (the empty row after them is not counted).
    virtual int Records() const = 0;
    bool IsRecordRow(int Row) const { return Row >= 0 && Row < Records(); }
    // The text a cell shows ("" in the empty row and in a column without
    // key).
    std::string Text(int Row, int Col) const;

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
    // The text of a cell; a tick column shows its tick bold and centred.
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    // A record's cell under a key is editable unless the key is not typed
    // into (KeyTyped).
    Qt::ItemFlags flags(const QModelIndex& Index) const override;
    // Removes records (the empty row stays).
    bool removeRows(int Row, int Count, const QModelIndex& Parent = QModelIndex()) override;

    // The records were replaced or changed as a whole: every view starts
    // over.
    void Reset();

protected:
    // The text of key K of record Row.
    virtual std::string KeyText(int Row, int K) const = 0;
    // Whether grid column Col shows a tick ("X" or nothing).
    virtual bool TickColumn(int Col) const = 0;
    // Whether key K is typed into (a tick set by a key is not).
    virtual bool KeyTyped(int K) const
    {
        (void)K;
        return true;
    }
    virtual void EraseRecords(int Row, int Count) = 0;

private:
    std::vector<int> keys_;
};

} // namespace velto
