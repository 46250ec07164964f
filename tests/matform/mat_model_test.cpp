// The material window's grid models over the material's lists: the rows are
// the records, typed and ended edits are stored straight into their record,
// the edit cell puts its value back, and the models keep the item-model
// contract while records come and go.
#include "app/MatGridModel.h"

#include "common/Defaults.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/Units.h"
#include "materials/MaterialFile.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace velto;

namespace {

Currency mm(double v) { return Currency::fromDouble(v); }

struct Units {
    explicit Units(bool Inch)
    {
        SetDecimalSeparator(".");
        STDBezLen = 20;
        Masseinheit = Inch ? 1 : 0;
        MassDezimal = Inch ? 3 : 1;
    }
    ~Units()
    {
        Masseinheit = 0;
        MassDezimal = 1;
    }
};

// The default layout: key n in grid column n - 1; the states of the shipped
// Status.txt (1 integer, 2 length, 3 text, 4 check).
template <class M>
void Layout(M& Model, std::vector<int> States)
{
    std::vector<int> keys;
    for (int n = 1; n <= Model.Keys(); ++n)
        keys.push_back(n);
    Model.SetColumns(keys);
    Model.SetStates(States);
}

const std::vector<int> BoardStates{1, 2, 2, 2, 1, 1, 2, 2, 2, 2, 4, 3};
const std::vector<int> FillerStates{1, 3, 2, 2, 1, 1, 4, 4};

// Both grids of a material, in the default layout.
struct Grids {
    explicit Grids(TMatDat& Mat) : boards(Mat, nullptr), fillers(Mat, nullptr)
    {
        Layout(boards, BoardStates);
        Layout(fillers, FillerStates);
    }
    TMatListModel& Of(bool Board) { return Board ? static_cast<TMatListModel&>(boards) : fillers; }
    TBoardModel boards;
    TFillerModel fillers;
};

TSTD Board(double Lange)
{
    TSTD b;
    b.Nr = 1;
    b.Lange = mm(Lange);
    b.Breite = mm(2070);
    b.Stuck = mm(5.5);
    b.STDverwenden = true;
    b.Bezeichnung = "Platte";
    return b;
}

} // namespace

TEST(MatGridModel, BoardsAreTheRowsAndAnEndedEditIsStoredByItsColumnsRule)
{
    const Units units(false);
    TMatDat mat;
    mat.Platten = {Board(2800)};
    TBoardModel model(mat, nullptr);
    QAbstractItemModelTester contract(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Layout(model, BoardStates);
    ASSERT_EQ(model.rowCount(), 2); // the board and the empty row
    EXPECT_EQ(model.columnCount(), 12);
    EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("2800.0"));
    EXPECT_EQ(model.index(0, 3).data().toString(), QStringLiteral("5.5"));
    EXPECT_EQ(model.index(0, 10).data().toString(), QStringLiteral("X"));
    EXPECT_FALSE(model.flags(model.index(0, 10)) & Qt::ItemIsEditable); // a check column
    EXPECT_FALSE(model.flags(model.index(1, 1)) & Qt::ItemIsEditable); // the empty row

    struct Case {
        const char* why;
        int col;
        const char* typed;
        const char* shown;
    } const cases[] = {
        {"integer, not all digits", 4, "12a", "0"},
        {"integer, a sign is no digit", 5, "-5", "0"},
        {"length with a decimal comma", 1, "2070,55", "2070.6"},
        {"priority limit", 5, "1500", "100"},
        {"trim limit", 6, "1500", "999.0"},
        {"length limit", 2, "150000", "99999.0"},
        {"a count is no length", 3, "150000", "99999"},
        {"designation as typed", 11, "Lager 3", "Lager 3"},
    };
    QSignalSpy refused(&model, &TMatListModel::textRefused);
    for (const Case& c : cases) {
        EXPECT_TRUE(model.setData(model.index(0, c.col), QString::fromLatin1(c.typed))) << c.why;
        EXPECT_EQ(model.index(0, c.col).data().toString().toStdString(), c.shown) << c.why;
    }
    EXPECT_EQ(mat.Platten[0].Lange, mm(2070.6));
    EXPECT_EQ(mat.Platten[0].Breite, mm(99999));
    EXPECT_EQ(mat.Platten[0].Prioritat, 100);
    EXPECT_EQ(refused.count(), 0);

    // An over-long designation is refused; the record keeps its own.
    EXPECT_FALSE(model.setData(model.index(0, 11), QStringLiteral("123456789012345678901")));
    EXPECT_EQ(refused.count(), 1);
    EXPECT_EQ(mat.Platten[0].Bezeichnung, "Lager 3");
    // The empty row stores nothing.
    EXPECT_FALSE(model.setData(model.index(1, 1), QStringLiteral("100")));
    EXPECT_EQ(mat.Platten.size(), 1u);
}

TEST(MatGridModel, OneBoardAtMostIsAddedAndRowsGoFromTheList)
{
    TMatDat mat;
    TBoardModel model(mat, nullptr);
    QAbstractItemModelTester contract(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Layout(model, BoardStates);
    QSignalSpy addRefused(&model, &TMatListModel::addRefused);
    EXPECT_EQ(model.AppendRecord(), 0);
    ASSERT_EQ(mat.Platten.size(), 1u);
    EXPECT_EQ(mat.Platten[0].Nr, 1);
    EXPECT_EQ(mat.Platten[0].Lange, DefSTD.Lange);
    EXPECT_EQ(model.AppendRecord(), -1);
    EXPECT_EQ(addRefused.count(), 1);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_TRUE(model.SetFlag(0, 10, -1));
    EXPECT_EQ(mat.Platten[0].STDverwenden, !DefSTD.STDverwenden);
    EXPECT_FALSE(model.SetFlag(0, 1, 1)); // no check column
    EXPECT_TRUE(model.removeRows(0, 1));
    EXPECT_TRUE(mat.Platten.empty());
    EXPECT_FALSE(model.removeRows(0, 1)); // the empty row holds no record
    // The layout changes which key a column shows.
    model.SetColumns({3, -1, 2});
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.ColumnOf(2), 2);
    EXPECT_EQ(model.Key(1), -1);
    EXPECT_TRUE(model.headerData(1, Qt::Horizontal).toString().isEmpty());
}

TEST(MatGridModel, FillerPartsTakeTheNextNumberAndNeverShareOne)
{
    const Units units(false);
    TMatDat mat;
    TFullteil a, b;
    a.Nr = 3;
    b.Nr = 7;
    mat.Fullteile = {a, b};
    TFillerModel model(mat, nullptr);
    QAbstractItemModelTester contract(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Layout(model, FillerStates);
    EXPECT_EQ(model.AppendRecord(), 2);
    EXPECT_EQ(mat.Fullteile[2].Nr, 8);
    EXPECT_EQ(mat.Fullteile[2].Bezeichnung.str(), DefFullteil.Bezeichnung.str());

    QSignalSpy taken(&model, &TFillerModel::numberTaken);
    EXPECT_FALSE(model.setData(model.index(2, 0), QStringLiteral("3")));
    EXPECT_EQ(taken.count(), 1);
    EXPECT_EQ(mat.Fullteile[2].Nr, 8);
    EXPECT_TRUE(model.setData(model.index(2, 0), QStringLiteral("8"))); // its own number
    EXPECT_TRUE(model.setData(model.index(2, 0), QStringLiteral("5000")));
    EXPECT_EQ(mat.Fullteile[2].Nr, 1000);
    EXPECT_EQ(taken.count(), 1);
    // The designation column takes 35 characters.
    QSignalSpy refused(&model, &TMatListModel::textRefused);
    EXPECT_FALSE(model.setData(model.index(0, 1), QString(36, QLatin1Char('x'))));
    EXPECT_EQ(refused.count(), 1);
    EXPECT_TRUE(model.setData(model.index(0, 1), QString(35, QLatin1Char('x'))));
    // Rotatable and use flags are their own columns.
    EXPECT_TRUE(model.SetFlag(1, 6, 1));
    EXPECT_TRUE(model.SetFlag(1, 7, 0));
    EXPECT_TRUE(mat.Fullteile[1].Drehbar);
    EXPECT_FALSE(mat.Fullteile[1].Fverwenden);

    // The file holds 1000 filler parts: a 1001st is refused.
    mat.Fullteile.resize(1000);
    model.Reset();
    QSignalSpy addRefused(&model, &TMatListModel::addRefused);
    EXPECT_EQ(model.AppendRecord(), -1);
    EXPECT_EQ(addRefused.count(), 1);
    EXPECT_EQ(mat.Fullteile.size(), 1000u);
}

TEST(MatGridModel, BothUnitsLengthsAreMillimetresInsideAndDoNotDrift)
{
    for (const bool inch : {false, true}) {
        SCOPED_TRACE(inch ? "inch" : "mm");
        const Units units(inch);
        TSTD b = Board(2800);
        b.Blinks = mm(2);
        // Shown in the display unit ...
        EXPECT_EQ(BoardCellText(b, BoardLange), inch ? "110.236" : "2800.0");
        // ... and the shown text taken back leaves the millimetres exact.
        for (int key : {BoardLange, BoardBlinks})
            StoreBoardCell(b, key, CommitCellText(MatLength, BoardCellText(b, key)));
        EXPECT_EQ(b.Lange, mm(2800));
        EXPECT_EQ(b.Blinks, mm(2));
        // A typed value is taken in the display unit.
        StoreBoardCell(b, BoardBreite, CommitCellText(MatLength, "50"));
        EXPECT_EQ(b.Breite.toTenths(), inch ? 12700 : 500);
        // Limits in millimetres whatever the unit.
        bool refused = false;
        EXPECT_EQ(LimitBoardCell(BoardBlinks, inch ? "40" : "1000", "", refused), inch ? "39.3307" : "999");
        EXPECT_EQ(LimitBoardCell(BoardBlinks, inch ? "39" : "998", "", refused), inch ? "39" : "998");
        EXPECT_EQ(LimitFillerCell(FillerMax, "150000", "", refused), "99999");
        // The limit put into the cell stores the limit itself, also when a
        // 0 is typed after its last decimal.
        for (const char* more : {"", inch ? "0" : ""}) {
            StoreBoardCell(b, BoardBlinks, LimitBoardCell(BoardBlinks, inch ? "40" : "1000", "", refused) + more);
            EXPECT_EQ(b.Blinks, mm(999));
            StoreBoardCell(b, BoardLange, LimitBoardCell(BoardLange, "150000", "", refused) + more);
            EXPECT_EQ(b.Lange, mm(99999));
        }
    }
}

// A length typed with more decimals than the cell shows, its edit ended
// with Enter or left without it (the grid left, a save, closing): the cell
// shows what the record holds, and the material file gives that back. The
// file keeps tenths of a millimetre: in millimetres the record is the value
// as shown, in inches the millimetres of the typed value to the nearest
// tenth (not of its three shown decimals: 0.0414 in is 1.0516 mm, kept as
// 1.1 mm, where 0.041 in would give 1.0 mm).
TEST(MatGridModel, BothUnitsALengthTypedFinerThanShownIsWhatTheFileGivesBack)
{
    struct Case {
        bool inch;
        Currency TSTD::*board; // or the filler part's field
        Currency TFullteil::*filler;
        int key;
        const char* typed;
        const char* shown; // once the edit ended, and after reading the file back
        int tenths;        // in the file
    } const cases[] = {
        {false, &TSTD::Lange, nullptr, BoardLange, "2070,55", "2070.6", 20706},
        {false, &TSTD::Lange, nullptr, BoardLange, "812.25", "812.3", 8123},
        {false, &TSTD::Breite, nullptr, BoardBreite, "1250,96", "1251.0", 12510},
        {false, &TSTD::Blinks, nullptr, BoardBlinks, "12.35", "12.4", 124},
        {false, &TSTD::Brechts, nullptr, BoardBrechts, "0.05", "0.1", 1},
        {false, &TSTD::Bvorne, nullptr, BoardBvorne, "9.99", "10.0", 100},
        {false, &TSTD::Bhinten, nullptr, BoardBhinten, "998.96", "999.0", 9990},
        {false, nullptr, &TFullteil::Lange, FillerLange, "500.45", "500.5", 5005},
        {false, nullptr, &TFullteil::Breite, FillerBreite, "99.951", "100.0", 1000},
        {true, &TSTD::Lange, nullptr, BoardLange, "81.496", "81.496", 20700},
        {true, &TSTD::Breite, nullptr, BoardBreite, "48.9999", "49.000", 12446},
        {true, &TSTD::Blinks, nullptr, BoardBlinks, "0.0394", "0.039", 10},
        {true, &TSTD::Brechts, nullptr, BoardBrechts, "0.0414", "0.043", 11},
        {true, &TSTD::Bhinten, nullptr, BoardBhinten, "39.33", "39.331", 9990},
        {true, nullptr, &TFullteil::Lange, FillerLange, "19.6875", "19.689", 5001},
        {true, nullptr, &TFullteil::Breite, FillerBreite, "0.5", "0.500", 127},
        // Beyond 2^31 and the limits: the limit itself.
        {false, &TSTD::Lange, nullptr, BoardLange, "2147483648,55", "99999.0", 999990},
        {false, &TSTD::Blinks, nullptr, BoardBlinks, "99999999999999", "999.0", 9990},
        {true, &TSTD::Breite, nullptr, BoardBreite, "2147483648", "3936.968", 999990},
    };
    for (const Case& c : cases)
        for (const bool entered : {true, false}) {
            SCOPED_TRACE(std::string(c.typed) + (c.inch ? " inch" : " mm") + (entered ? ", Enter" : ", no Enter"));
            const Units units(c.inch);
            TMatDat mat;
            mat.Platten = {Board(2800)};
            mat.Fullteile = {TFullteil{}};
            Grids grids(mat);
            TMatListModel& model = grids.Of(c.board);
            const int col = model.ColumnOf(c.key);
            model.RememberCell(0, col);
            std::string text;
            bool refused = false;
            for (const char ch : std::string(c.typed))
                model.TakeTyped(0, col, text = model.Limit(0, col, text + ch, refused));
            if (entered) {
                ASSERT_TRUE(model.setData(model.index(0, col), QString::fromLatin1(c.typed)));
            }
            EXPECT_EQ(model.index(0, col).data().toString().toStdString(), c.shown);

            TMatDat back;
            const std::string file = FormatMaterialFile(mat);
            for (std::size_t at = 0, end; (end = file.find("\r\n", at)) != std::string::npos; at = end + 2)
                ReadMaterialLine(file.substr(at, end - at), back);
            ASSERT_EQ(back.Platten.size(), 1u);
            ASSERT_EQ(back.Fullteile.size(), 1u);
            const Currency kept = c.board ? mat.Platten[0].*c.board : mat.Fullteile[0].*c.filler;
            const Currency read = c.board ? back.Platten[0].*c.board : back.Fullteile[0].*c.filler;
            EXPECT_EQ(read.toTenths(), c.tenths);
            EXPECT_EQ(read.raw, kept.raw); // the record is what the file gives back
            Grids backGrids(back);
            EXPECT_EQ(backGrids.Of(c.board).index(0, col).data().toString().toStdString(), c.shown);
        }
}

// The record follows a text as it is typed, within the limits (a length
// kept at the file's tenths of a millimetre), and the edit cell puts back
// the exact value it had when its edit began: 2800 mm stays 2800 mm
// through the inch display. Rows that come or go forget the edit
// cell, a check column never is one, and a filler number that another part
// has is not taken while typing.
TEST(MatGridModel, BothUnitsTypingFollowsTheRecordAndTheEditCellPutsItsValueBack)
{
    for (const bool inch : {false, true}) {
        SCOPED_TRACE(inch ? "inch" : "mm");
        const Units units(inch);
        TMatDat mat;
        mat.Platten = {Board(2800)};
        TBoardModel boards(mat, nullptr);
        Layout(boards, BoardStates);
        boards.RememberCell(0, 1);
        for (const char* typed : {"1", "12", "12,", "12,5"}) {
            boards.TakeTyped(0, 1, typed);
            EXPECT_EQ(mat.Platten[0].Lange, KeptLength(TextToCurr(typed))) << typed;
        }
        boards.RestoreCell();
        EXPECT_EQ(mat.Platten[0].Lange, mm(2800));
        // It stays the edit cell: put back again, nothing changes.
        boards.RestoreCell();
        EXPECT_EQ(mat.Platten[0].Lange, mm(2800));
        // Only its own field goes back.
        boards.TakeTyped(0, 5, "7");
        boards.RestoreCell();
        EXPECT_EQ(mat.Platten[0].Prioritat, 7);

        boards.RememberCell(0, 10); // the use flag: no edit cell
        EXPECT_FALSE(boards.CellRemembered());
        boards.RememberCell(1, 1); // the empty row: none either
        EXPECT_FALSE(boards.CellRemembered());
        boards.RememberCell(0, 1);
        ASSERT_TRUE(boards.CellRemembered());
        boards.AppendRecord(); // refused (one board), nothing comes
        EXPECT_TRUE(boards.CellRemembered());
        boards.removeRows(0, 1);
        EXPECT_FALSE(boards.CellRemembered());
        boards.AppendRecord();
        boards.RememberCell(0, 1);
        boards.Reset();
        EXPECT_FALSE(boards.CellRemembered());

        TFullteil a, b;
        a.Nr = 3;
        b.Nr = 7;
        mat.Fullteile = {a, b};
        TFillerModel fillers(mat, nullptr);
        Layout(fillers, FillerStates);
        QSignalSpy taken(&fillers, &TFillerModel::numberTaken);
        fillers.RememberCell(0, 0);
        fillers.TakeTyped(0, 0, "7");
        EXPECT_EQ(mat.Fullteile[0].Nr, 3);
        fillers.TakeTyped(0, 0, "70");
        EXPECT_EQ(mat.Fullteile[0].Nr, 70);
        EXPECT_EQ(taken.count(), 0);
        fillers.RestoreCell();
        EXPECT_EQ(mat.Fullteile[0].Nr, 3);
    }
}
