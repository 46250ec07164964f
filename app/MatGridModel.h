// The material window's grids as views over the material's lists: the
// board grid over TMatDat::Platten, the filler grid over TMatDat::Fullteile.
// The lists are the only copy of the data: a cell shows the text of its
// record's field, and every change of a cell's text is stored straight into
// the record, so what a grid shows is what a save writes. One empty row
// after the records takes a new record.
//
// The model also keeps the edit cell: the cell whose editing began last,
// with the value its record held then, so that an edit not ended with
// Enter can be undone when another cell is chosen.
//
// The cell rules (how a field is shown, what an ended edit keeps, the
// typing limits) are free functions, usable without a grid.
#pragma once

#include "common/Records.h"
#include "controls/RecordGridModel.h"

#include <string>
#include <vector>

namespace velto {

// Column kinds (Status.txt): what a column takes while typing and what an
// ended edit keeps.
enum TMatColumnState {
    MatInteger = 1, // digits; ends as an integer, "0" unless all digits
    MatLength = 2,  // digits, "," and "."; ends formatted as a length
    MatText = 3,    // anything, kept as typed
    MatCheck = 4,   // not typed; Space, 0 and 1 set the flag
};

// Board keys STD1 ... STD12 and filler keys F1 ... F8.
enum TBoardKey {
    BoardNr = 1, BoardLange, BoardBreite, BoardStuck, BoardResstuck, BoardPrioritat,
    BoardBlinks, BoardBrechts, BoardBvorne, BoardBhinten, BoardVerwenden, BoardBezeichnung,
};
enum TFillerKey {
    FillerNr = 1, FillerBezeichnung, FillerLange, FillerBreite, FillerMax, FillerIst, FillerDrehbar, FillerVerwenden,
};
constexpr int BoardKeys = 12;
constexpr int FillerKeys = 8;
// A filler designation typed in the grid holds at most this many characters.
constexpr std::size_t FillerBezLen = 35;

// ---- Cell rules ----

// The text a field shows: lengths in the display unit, the board count in
// its shortest decimal form, flags as "X".
std::string BoardCellText(const TSTD& Board, int Key);
std::string FillerCellText(const TFullteil& Part, int Key);

// The text an edit ended with Enter leaves in a column of State: for a
// length, the value it stores as the cell shows it.
std::string CommitCellText(int State, const std::string& Text);

// Stores a cell text into the field of Key: integers by StrToIntStrict,
// lengths taken from the display unit, flags set by "X"; line breaks
// become blanks. A length is kept at the tenths of a millimetre that the
// material file holds (rounded, an exact half away from zero), both while
// it is typed and when its edit is ended with Enter: however the edit
// ends (Enter, leaving the grid, a save, closing), what the cell then
// shows is what a save writes and a reopening shows, in both units. While
// a cell is typed in (Ended false) a text the field already shows changes
// nothing, so a value passed unchanged stays exact. The value that a
// length's limit puts in the cell stores the limit itself.
void StoreBoardCell(TSTD& Board, int Key, const std::string& Text, bool Ended = false);
void StoreFillerCell(TFullteil& Part, int Key, const std::string& Text, bool Ended = false);

// The typing limits of a column: the text the cell may hold. A value above
// the limit becomes the limit; a designation that is too long is refused:
// Refused is set and the result is Stored (the record's text) cut to the
// column's length.
std::string LimitBoardCell(int Key, const std::string& Text, const std::string& Stored, bool& Refused);
std::string LimitFillerCell(int Key, const std::string& Text, const std::string& Stored, bool& Refused);

// ---- Models ----

class TMatListModel : public TRecordGridModel {
    Q_OBJECT
public:
    // Mat must outlive the model.
    TMatListModel(TMatDat& Mat, QObject* Parent);

    // The state of each key (index key - 1).
    void SetStates(const std::vector<int>& States);
    // The state of the key a column shows (text for a column without key).
    int State(int Col) const;
    int StateOfKey(int Key) const;

    // A cell text whose edit ended with Enter: the column's ending rule,
    // its limits, then the record. False (and nothing stored) when the text
    // is refused.
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role = Qt::EditRole) override;

    // The typing limits of cell (Row, Col) applied to Text (see LimitBoardCell).
    std::string Limit(int Row, int Col, const std::string& Text, bool& Refused) const;
    // The text of cell (Row, Col) as it is being typed, its limits already
    // applied, into the record. A filler number that another part has is
    // not taken (Enter says so).
    void TakeTyped(int Row, int Col, const std::string& Text);

    // ---- The edit cell ----
    // Cell (Row, Col) becomes the edit cell, with its record's value now. A
    // check column, the empty row and a column without key give no edit
    // cell. The cell is kept by its key, so a moved column stays the cell.
    void RememberCell(int Row, int Col);
    void ForgetCell() { editRow_ = editKey_ = -1; }
    bool CellRemembered() const { return editRow_ >= 0; }
    // The edit cell's field gets back the value it had when the cell was
    // remembered (the exact value, not its text, so that millimetres do not
    // drift through the inch display). The edit cell stays known. Rows
    // added, removed or the lists replaced forget it.
    void RestoreCell();
    // Whether a new record may be added now; when not, addRefused tells why.
    virtual bool MayAdd() const = 0;
    // The empty row becomes a record (when MayAdd); its index, -1 when refused.
    int AppendRecord();
    // The flag of a check column: Value 1 sets, 0 clears, -1 reverses.
    // False when the cell holds no flag.
    bool SetFlag(int Row, int Col, int Value);

signals:
    // A designation longer than its column takes was refused (the window
    // beeps).
    void textRefused();
    // A filler number that another filler part has was refused.
    void numberTaken();
    // A new record was refused: Limit is the material's full list.
    void addRefused();

protected:
    // Check columns show their tick; they are not typed into.
    bool TickColumn(int Col) const override { return State(Col) == MatCheck; }
    bool KeyTyped(int K) const override { return StateOfKey(K) != MatCheck; }
    virtual void StoreKey(int Row, int Key, const std::string& Text, bool Ended) = 0;
    virtual std::string LimitKey(int Key, const std::string& Text, const std::string& Stored, bool& Refused) const = 0;
    virtual bool* Flag(int Row, int Key) = 0;
    virtual void AddRecord() = 0;
    // True when the text may not be stored because another record has it.
    virtual bool Taken(int Row, int Key, const std::string& Text) const;
    // A copy of record Row for the edit cell; the field of Key put back
    // from that copy.
    virtual void KeepRecord(int Row) = 0;
    virtual void PutBackKey(int Row, int Key) = 0;

    TMatDat& mat_;

private:
    void Changed(int Row);

    std::vector<int> states_;
    int editRow_ = -1;
    int editKey_ = -1;
};

// The board grid: keys STD1 ... STD12 over the standard boards. A board is
// added only to a material that has none.
class TBoardModel : public TMatListModel {
    Q_OBJECT
public:
    using TMatListModel::TMatListModel;
    std::string Prefix() const override { return "STD"; }
    int Keys() const override { return BoardKeys; }
    int Records() const override { return static_cast<int>(mat_.Platten.size()); }
    bool MayAdd() const override { return mat_.Platten.empty(); }

protected:
    std::string KeyText(int Row, int Key) const override;
    void StoreKey(int Row, int Key, const std::string& Text, bool Ended) override;
    std::string LimitKey(int Key, const std::string& Text, const std::string& Stored, bool& Refused) const override;
    bool* Flag(int Row, int Key) override;
    void AddRecord() override;
    void EraseRecords(int Row, int Count) override;
    void KeepRecord(int Row) override;
    void PutBackKey(int Row, int Key) override;

private:
    TSTD kept_;
};

// The filler grid: keys F1 ... F8 over the filler parts, at most as many as
// the file holds; a filler number is never given to two parts.
class TFillerModel : public TMatListModel {
    Q_OBJECT
public:
    using TMatListModel::TMatListModel;
    std::string Prefix() const override { return "F"; }
    int Keys() const override { return FillerKeys; }
    int Records() const override { return static_cast<int>(mat_.Fullteile.size()); }
    bool MayAdd() const override;
    // Whether another filler part than Row has number Nr.
    bool NumberTaken(int Row, int Nr) const;

protected:
    std::string KeyText(int Row, int Key) const override;
    void StoreKey(int Row, int Key, const std::string& Text, bool Ended) override;
    std::string LimitKey(int Key, const std::string& Text, const std::string& Stored, bool& Refused) const override;
    bool* Flag(int Row, int Key) override;
    void AddRecord() override;
    void EraseRecords(int Row, int Count) override;
    bool Taken(int Row, int Key, const std::string& Text) const override;
    void KeepRecord(int Row) override;
    void PutBackKey(int Row, int Key) override;

private:
    TFullteil kept_;
};

} // namespace velto
