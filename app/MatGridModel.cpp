/*
 * Turns board and filler records into the text of grid cells and back, and applies each column's
 * typing limits. TMatListModel runs every edit through hooks that each subclass fills in for its
 * list: KeyText, StoreKey, LimitKey, Flag, AddRecord, KeepRecord and PutBackKey. An ended edit
 * follows a fixed path in setData: Limit, then CommitCellText, then the refusal and Taken checks,
 * then StoreKey with Ended true, then dataChanged. The edit cell is editRow_ and editKey_ plus the
 * subclass's kept_ copy of the record. RememberCell must run before typing for RestoreCell to
 * undo, and resets or row inserts and removals forget the cell.
 */
#include "app/MatGridModel.h"

#include "common/Defaults.h"
#include "common/FieldText.h"
#include "common/LineReader.h"
#include "common/ShortString.h"
#include "common/Units.h"
#include "materials/MaterialFile.h"

#include <algorithm>

namespace velto {

namespace {

// A set flag shows "X" and a clear flag shows nothing; the store functions read only an exact "X"
// back as set.
std::string FlagText(bool Set) { return Set ? "X" : ""; }

bool AllDigits(const std::string& s)
{
    // Empty text fails, as do a sign, a blank or a decimal point, so CommitCellText turns "", "-5"
    // and "1.5" into "0".
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

// True when cutToChars would shorten the text, that is when it holds more than Chars characters.
bool LongerThan(const std::string& Text, std::size_t Chars) { return cutToChars(Text, Chars) != Text; }

// The largest value of a length column, 99999 mm, and of a trim, 999 mm.
constexpr int LengthLimitMM = 99999;
constexpr int TrimLimitMM = 999;

// A length typed in the display unit, held to its limit (which replaces
// the text in the display unit).
std::string LengthLimit(const std::string& Text, int LimitMM)
{
    const Currency limit = Currency::fromInt(LimitMM);
    // The comparison is made in millimetres whatever the display unit, and only the upper bound is
    // applied. A text above the limit is replaced by the limit written in the display unit.
    return DisplayToMM(TextToCurr(Text)) > limit ? CurrToStr(MMToDisplay(limit)) : Text;
}

std::string CountLimit(const std::string& Text, int Limit)
{
    // Counts are compared as plain numbers, so "1500" typed into a column limited to 1000 becomes
    // "1000".
    return TextToCurr(Text) > Currency::fromInt(Limit) ? std::to_string(Limit) : Text;
}

// The millimetres a length cell keeps of a text in the display unit: the
// tenths of a millimetre that the material file holds (common/Units.h). A
// text shown for a kept value gives that value back (an inch shown with
// its three decimals is within 0.02 mm of it), so nothing drifts through
// the display, and the limit put into a cell stores the limit itself:
// 99999 mm is put in as 3936.9684 in (99998.9992 mm) and then shown as
// 3936.968 in (99998.989 mm), and both keep 99999.0 mm.
Currency CellKeptLength(const std::string& Text) { return KeptLength(TextToCurr(Text)); }

// The field of Key copied from one record to another.
void CopyBoardField(TSTD& To, const TSTD& From, int Key)
{
    // Only the field of Key is copied, so RestoreCell undoes one cell and leaves the record's
    // other fields as they now are.
    switch (Key) {
    case BoardNr: To.Nr = From.Nr; break;
    case BoardLange: To.Lange = From.Lange; break;
    case BoardBreite: To.Breite = From.Breite; break;
    case BoardStuck: To.Stuck = From.Stuck; break;
    case BoardResstuck: To.Resstuck = From.Resstuck; break;
    case BoardPrioritat: To.Prioritat = From.Prioritat; break;
    case BoardBlinks: To.Blinks = From.Blinks; break;
    case BoardBrechts: To.Brechts = From.Brechts; break;
    case BoardBvorne: To.Bvorne = From.Bvorne; break;
    case BoardBhinten: To.Bhinten = From.Bhinten; break;
    case BoardVerwenden: To.STDverwenden = From.STDverwenden; break;
    case BoardBezeichnung: To.Bezeichnung = From.Bezeichnung; break;
    default: break;
    }
}

void CopyFillerField(TFullteil& To, const TFullteil& From, int Key)
{
    // The same single-field copy for filler parts; an unknown key copies nothing.
    switch (Key) {
    case FillerNr: To.Nr = From.Nr; break;
    case FillerBezeichnung: To.Bezeichnung = From.Bezeichnung; break;
    case FillerLange: To.Lange = From.Lange; break;
    case FillerBreite: To.Breite = From.Breite; break;
    case FillerMax: To.MaxStuckzahl = From.MaxStuckzahl; break;
    case FillerIst: To.IstStuckzahl = From.IstStuckzahl; break;
    case FillerDrehbar: To.Drehbar = From.Drehbar; break;
    case FillerVerwenden: To.Fverwenden = From.Fverwenden; break;
    default: break;
    }
}

} // namespace

// ---------------------------------------------------------------- cell rules

std::string BoardCellText(const TSTD& B, int Key)
{
    // Keys outside TBoardKey give empty text. Stuck is a Currency, so it goes through CurrToStr
    // while the other counts use std::to_string.
    switch (Key) {
    case BoardNr: return std::to_string(B.Nr);
    case BoardLange: return FormatStoredLength(B.Lange);
    case BoardBreite: return FormatStoredLength(B.Breite);
    case BoardStuck: return CurrToStr(B.Stuck);
    case BoardResstuck: return std::to_string(B.Resstuck);
    case BoardPrioritat: return std::to_string(B.Prioritat);
    case BoardBlinks: return FormatStoredLength(B.Blinks);
    case BoardBrechts: return FormatStoredLength(B.Brechts);
    case BoardBvorne: return FormatStoredLength(B.Bvorne);
    case BoardBhinten: return FormatStoredLength(B.Bhinten);
    case BoardVerwenden: return FlagText(B.STDverwenden);
    case BoardBezeichnung: return B.Bezeichnung;
    default: return {};
    }
}

std::string FillerCellText(const TFullteil& F, int Key)
{
    switch (Key) {
    case FillerNr: return std::to_string(F.Nr);
    case FillerBezeichnung: return F.Bezeichnung.str();
    case FillerLange: return FormatStoredLength(F.Lange);
    case FillerBreite: return FormatStoredLength(F.Breite);
    case FillerMax: return std::to_string(F.MaxStuckzahl);
    case FillerIst: return std::to_string(F.IstStuckzahl);
    case FillerDrehbar: return FlagText(F.Drehbar);
    case FillerVerwenden: return FlagText(F.Fverwenden);
    default: return {};
    }
}

std::string CommitCellText(int State, const std::string& Text)
{
    switch (State) {
    // All-digit text comes back in its canonical form through StrToIntStrict, so "007" becomes
    // "7".
    case MatInteger: return AllDigits(Text) ? std::to_string(StrToIntStrict(Text)) : "0";
    // The text is rebuilt from the value kept at tenths of a millimetre, so 12.34 mm ends as the
    // text of 12.3 mm, which is what StoreBoardCell then stores.
    case MatLength: return FormatStoredLength(CellKeptLength(Text));
    // Text, check and unknown states pass unchanged.
    default: return Text;
    }
}

void StoreBoardCell(TSTD& B, int Key, const std::string& Typed, bool Ended)
{
    const std::string Text = SingleLineText(Typed); // a line break would cut the board's line in the file
    // While typing, a text the field already shows is skipped, so an exact value is not replaced
    // by its rounded display text. An ended edit always stores.
    if (!Ended && Text == BoardCellText(B, Key))
        return;
    switch (Key) {
    case BoardNr: B.Nr = StrToIntStrict(Text); break;
    case BoardLange: B.Lange = CellKeptLength(Text); break;
    case BoardBreite: B.Breite = CellKeptLength(Text); break;
    case BoardStuck: B.Stuck = TextToCurr(Text); break;
    case BoardResstuck: B.Resstuck = StrToIntStrict(Text); break;
    case BoardPrioritat: B.Prioritat = StrToIntStrict(Text); break;
    case BoardBlinks: B.Blinks = CellKeptLength(Text); break;
    case BoardBrechts: B.Brechts = CellKeptLength(Text); break;
    case BoardBvorne: B.Bvorne = CellKeptLength(Text); break;
    case BoardBhinten: B.Bhinten = CellKeptLength(Text); break;
    // Only an exact "X" sets the flag; any other text clears it.
    case BoardVerwenden: B.STDverwenden = Text == "X"; break;
    case BoardBezeichnung: B.Bezeichnung = Text; break;
    default: break;
    }
}

void StoreFillerCell(TFullteil& F, int Key, const std::string& Typed, bool Ended)
{
    const std::string Text = SingleLineText(Typed); // a line break would cut the filler's line in the file
    if (!Ended && Text == FillerCellText(F, Key))
        return;
    switch (Key) {
    case FillerNr: F.Nr = StrToIntStrict(Text); break;
    case FillerBezeichnung: F.Bezeichnung = Text; break;
    case FillerLange: F.Lange = CellKeptLength(Text); break;
    case FillerBreite: F.Breite = CellKeptLength(Text); break;
    case FillerMax: F.MaxStuckzahl = StrToIntStrict(Text); break;
    case FillerIst: F.IstStuckzahl = StrToIntStrict(Text); break;
    case FillerDrehbar: F.Drehbar = Text == "X"; break;
    case FillerVerwenden: F.Fverwenden = Text == "X"; break;
    default: break;
    }
}

std::string LimitBoardCell(int Key, const std::string& Text, const std::string& Stored, bool& Refused)
{
    // Refused is cleared first, and only an over-long designation sets it.
    Refused = false;
    switch (Key) {
    case BoardNr: return CountLimit(Text, 1000);
    case BoardLange:
    case BoardBreite: return LengthLimit(Text, LengthLimitMM);
    // Counts are no lengths: their limit does not depend on the unit.
    case BoardStuck:
    case BoardResstuck: return CountLimit(Text, 99999);
    case BoardPrioritat: return CountLimit(Text, 100);
    case BoardBlinks:
    case BoardBrechts:
    case BoardBvorne:
    case BoardBhinten: return LengthLimit(Text, TrimLimitMM);
    case BoardBezeichnung: {
        // A negative STDBezLen counts as 0.
        const std::size_t len = static_cast<std::size_t>(std::max(STDBezLen, 0));
        if (!LongerThan(Text, len))
            return Text;
        Refused = true;
        // The refused text is replaced by the stored one cut to length. When STDBezNumeric is set,
        // the stored text is first normalised through StrToIntStrict.
        return cutToChars(STDBezNumeric ? std::to_string(StrToIntStrict(Stored)) : Stored, len);
    }
    default: return Text;
    }
}

std::string LimitFillerCell(int Key, const std::string& Text, const std::string& Stored, bool& Refused)
{
    Refused = false;
    switch (Key) {
    case FillerNr: return CountLimit(Text, 1000);
    case FillerLange:
    case FillerBreite: return LengthLimit(Text, LengthLimitMM);
    case FillerMax:
    case FillerIst: return CountLimit(Text, 99999);
    case FillerBezeichnung:
        if (!LongerThan(Text, FillerBezLen))
            return Text;
        Refused = true;
        // As for boards, but the stored designation is cut as it stands.
        return cutToChars(Stored, FillerBezLen);
    default: return Text;
    }
}

// ---------------------------------------------------------------- the model

TMatListModel::TMatListModel(TMatDat& Mat, QObject* Parent) : TRecordGridModel(Parent), mat_(Mat)
{
    // Rows that come or go, or lists replaced, leave no edit cell: its row
    // may hold another record now.
    connect(this, &QAbstractItemModel::modelAboutToBeReset, this, &TMatListModel::ForgetCell);
    connect(this, &QAbstractItemModel::rowsAboutToBeInserted, this, &TMatListModel::ForgetCell);
    connect(this, &QAbstractItemModel::rowsAboutToBeRemoved, this, &TMatListModel::ForgetCell);
}

void TMatListModel::SetStates(const std::vector<int>& States)
{
    // States are indexed by key - 1. Every cell is reported changed so the views redraw with the
    // new column kinds.
    states_ = States;
    if (columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int TMatListModel::StateOfKey(int K) const
{
    // Keys outside 1 ... size count as MatText, and so does every key before SetStates, so such a
    // column takes any text.
    if (K < 1 || K > static_cast<int>(states_.size()))
        return MatText;
    return states_[static_cast<std::size_t>(K - 1)];
}

int TMatListModel::State(int Col) const { return StateOfKey(Key(Col)); }

std::string TMatListModel::Limit(int Row, int Col, const std::string& Text, bool& Refused) const
{
    Refused = false;
    const int k = Key(Col);
    // A column without a key has no limits.
    if (k < 1)
        return Text;
    // On the empty row Stored is empty, so a designation refused there falls back to no text.
    return LimitKey(k, Text, IsRecordRow(Row) ? KeyText(Row, k) : std::string(), Refused);
}

// The base model never finds a text taken; only the filler model overrides this.
bool TMatListModel::Taken(int, int, const std::string&) const { return false; }

void TMatListModel::Changed(int Row)
{
    emit dataChanged(index(Row, 0), index(Row, columnCount() - 1));
}

void TMatListModel::TakeTyped(int Row, int Col, const std::string& Text)
{
    const int k = Key(Col);
    // Nothing is stored for the empty row, a keyless or check column, or a taken number. Ended is
    // false, so an unchanged text keeps the exact value.
    if (!IsRecordRow(Row) || k < 1 || State(Col) == MatCheck || Taken(Row, k, Text))
        return;
    StoreKey(Row, k, Text, false);
    Changed(Row);
}

void TMatListModel::RememberCell(int Row, int Col)
{
    // The previous edit cell is dropped first, so an early return leaves no edit cell.
    ForgetCell();
    const int k = Key(Col);
    // A check column is never typed into: a flag set by a key or a
    // double-click is a finished change, not an edit to undo.
    if (!IsRecordRow(Row) || k < 1 || State(Col) == MatCheck)
        return;
    // The whole record is copied, but PutBackKey later restores only the field of editKey_.
    KeepRecord(Row);
    editRow_ = Row;
    editKey_ = k;
}

void TMatListModel::RestoreCell()
{
    if (!IsRecordRow(editRow_))
        return;
    // The edit cell is not forgotten, so a second RestoreCell puts the same value back again.
    PutBackKey(editRow_, editKey_);
    Changed(editRow_);
}

bool TMatListModel::setData(const QModelIndex& Index, const QVariant& Value, int Role)
{
    // Only EditRole on a valid top-level index is accepted.
    if (Role != Qt::EditRole || !checkIndex(Index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    const int row = Index.row(), col = Index.column(), k = Key(col);
    if (!IsRecordRow(row) || k < 1)
        return false;
    bool refused = false;
    // Limits run before the ending rule, so a length above the limit becomes the limit and is then
    // formatted.
    const std::string text = CommitCellText(State(col), Limit(row, col, Value.toString().toStdString(), refused));
    if (refused)
        emit textRefused();
    // A refused designation stores nothing, even though Limit returned the stored text.
    if (refused)
        return false;
    // Numbers are compared after the ending rule, so "007" is checked as 7.
    if (Taken(row, k, text)) {
        emit numberTaken();
        return false;
    }
    // Ended is true, so the value is stored even when its text is unchanged, and the field matches
    // the committed text.
    StoreKey(row, k, text, true);
    Changed(row);
    return true;
}

int TMatListModel::AppendRecord()
{
    if (!MayAdd()) {
        emit addRefused();
        return -1;
    }
    // The record goes in before the empty row, which stays last.
    const int row = Records();
    beginInsertRows(QModelIndex(), row, row);
    AddRecord();
    endInsertRows();
    return row;
}

bool TMatListModel::SetFlag(int Row, int Col, int Value)
{
    if (!IsRecordRow(Row) || State(Col) != MatCheck)
        return false;
    bool* flag = Flag(Row, Key(Col));
    if (!flag)
        return false;
    *flag = Value < 0 ? !*flag : Value == 1;
    const QModelIndex i = index(Row, Col);
    // Only this cell is reported, and the edit cell is left as it was.
    emit dataChanged(i, i);
    return true;
}

// ---------------------------------------------------------------- boards

std::string TBoardModel::KeyText(int Row, int K) const
{
    // Row is not checked here; callers pass only record rows.
    return BoardCellText(mat_.Platten[static_cast<std::size_t>(Row)], K);
}

void TBoardModel::StoreKey(int Row, int K, const std::string& Text, bool Ended)
{
    StoreBoardCell(mat_.Platten[static_cast<std::size_t>(Row)], K, Text, Ended);
}

std::string TBoardModel::LimitKey(int K, const std::string& Text, const std::string& Stored, bool& Refused) const
{
    return LimitBoardCell(K, Text, Stored, Refused);
}

bool* TBoardModel::Flag(int Row, int K)
{
    // The board's only flag is its use flag, in whichever check column.
    (void)K;
    // K is ignored.
    return &mat_.Platten[static_cast<std::size_t>(Row)].STDverwenden;
}

void TBoardModel::AddRecord()
{
    TSTD b;
    InitSTDBoard(b);
    // Nr is set to 1 after the defaults are filled in.
    b.Nr = 1;
    mat_.Platten.push_back(b);
}

void TBoardModel::EraseRecords(int Row, int Count)
{
    // The half-open range [Row, Row + Count) is erased, so both ends must lie within the list.
    mat_.Platten.erase(mat_.Platten.begin() + Row, mat_.Platten.begin() + Row + Count);
}

void TBoardModel::KeepRecord(int Row) { kept_ = mat_.Platten[static_cast<std::size_t>(Row)]; }

void TBoardModel::PutBackKey(int Row, int K) { CopyBoardField(mat_.Platten[static_cast<std::size_t>(Row)], kept_, K); }

// ---------------------------------------------------------------- filler parts

bool TFillerModel::MayAdd() const { return mat_.Fullteile.size() < MaxMatFullteile; }

bool TFillerModel::NumberTaken(int Row, int Nr) const
{
    // Row itself is skipped, so a part never clashes with its own number.
    for (int j = 0; j < Records(); ++j)
        if (j != Row && mat_.Fullteile[static_cast<std::size_t>(j)].Nr == Nr)
            return true;
    return false;
}

bool TFillerModel::Taken(int Row, int K, const std::string& Text) const
{
    // Only the number column is checked. Re-entering the part's own shown number passes without a
    // scan.
    return K == FillerNr && Text != KeyText(Row, K) && NumberTaken(Row, StrToIntStrict(Text));
}

void TFillerModel::KeepRecord(int Row) { kept_ = mat_.Fullteile[static_cast<std::size_t>(Row)]; }

void TFillerModel::PutBackKey(int Row, int K) { CopyFillerField(mat_.Fullteile[static_cast<std::size_t>(Row)], kept_, K); }

std::string TFillerModel::KeyText(int Row, int K) const
{
    return FillerCellText(mat_.Fullteile[static_cast<std::size_t>(Row)], K);
}

void TFillerModel::StoreKey(int Row, int K, const std::string& Text, bool Ended)
{
    StoreFillerCell(mat_.Fullteile[static_cast<std::size_t>(Row)], K, Text, Ended);
}

std::string TFillerModel::LimitKey(int K, const std::string& Text, const std::string& Stored, bool& Refused) const
{
    return LimitFillerCell(K, Text, Stored, Refused);
}

bool* TFillerModel::Flag(int Row, int K)
{
    TFullteil& f = mat_.Fullteile[static_cast<std::size_t>(Row)];
    if (K == FillerDrehbar)
        return &f.Drehbar;
    if (K == FillerVerwenden)
        return &f.Fverwenden;
    // Other keys give null, so SetFlag returns false.
    return nullptr;
}

void TFillerModel::AddRecord()
{
    // The next number after the highest.
    TFullteil f = DefFullteil;
    // Starting from 0, an empty list gives number 1 and numbers 3 and 7 give 8; gaps are never
    // filled.
    int highest = 0;
    for (const TFullteil& x : mat_.Fullteile)
        highest = std::max(highest, x.Nr);
    f.Nr = highest + 1;
    mat_.Fullteile.push_back(f);
}

void TFillerModel::EraseRecords(int Row, int Count)
{
    mat_.Fullteile.erase(mat_.Fullteile.begin() + Row, mat_.Fullteile.begin() + Row + Count);
}

} // namespace velto
