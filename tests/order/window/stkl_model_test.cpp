// The parts-list model over a small order, checked by Qt's model tester
// (fatal mode) while cells are typed, a new row comes from the empty row,
// and rows are pasted, deleted and sorted: the rows and the model stay in
// step, and indexes the views hold follow their rows.
#include "tests/support/OrderWinFixture.h"

#include "common/Defaults.h"
#include "order/StklModel.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>

#include <limits>

using namespace velto;
using namespace velto::orderwin;

namespace {

class StklModelTest : public OrderWinTest {
protected:
    void SetUp() override
    {
        OrderWinTest::SetUp();
        // Kinds: integer, text, text, text, integer, length, length, tick.
        const int kinds[] = {1, 3, 3, 3, 1, 2, 2, 4};
        // Input modes: copy, copy, copy, empty, standard, copy, copy, empty.
        const int modes[] = {1, 1, 1, 2, 0, 1, 1, 2};
        for (int n = 1; n <= 8; ++n) {
            TStklColumn& c = map_[static_cast<std::size_t>(n - 1)];
            c.Nr = n;
            c.Kind = kinds[n - 1];
            c.InputMode = modes[n - 1];
        }
        AddRow(5, 7, "Pos A", "Eiche 19", "Seite", 2, 800);
        AddRow(9, 3, "Pos B", "Buche 16", "Boden", 4, 600);
        AddRow(2, 8, "Pos C", "Eiche 19", "Deckel", 1, 700);
        model_ = std::make_unique<TStklModel>(ord_, map_);
        tester_ = std::make_unique<QAbstractItemModelTester>(model_.get(),
                                                             QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Designation and material swapped, the width not shown, and a
        // column that shows nothing.
        model_->SetColumns({StklElnr, StklAufpos, StklTeilbez, StklPlakb, StklStuck, StklZuslange, -1, StklDrehbar});
    }

    void AddRow(int Nr, int ElNr, const char* Pos, const char* Material, const char* Designation, int Count,
                int Length)
    {
        auto r = std::make_unique<TSTKL>();
        InitSTKL(*r);
        r->Nr = Nr;
        r->ElNr = ElNr;
        r->AufPos = Pos;
        r->Plakb = Material;
        r->Teilbez = Designation;
        r->stuck = Count;
        r->Zuslange = r->Optlange = Currency::fromInt(Length);
        r->Zusbreite = r->Optbreite = Currency::fromInt(300);
        r->drehbar = Nr == 5;
        AddMaterialRecordIfMissing(ord_, Material);
        ord_.Elemente.push_back(std::move(r));
    }

    std::string At(int Row, int n) const
    {
        return model_->index(Row, model_->ColumnOf(n)).data().toString().toStdString();
    }
    std::string Ids() const
    {
        std::string s;
        for (const auto& r : ord_.Elemente)
            s += std::to_string(r->Nr) + " ";
        return s;
    }

    TOrdDat ord_;
    TStklColumnMap map_{};
    std::unique_ptr<TStklModel> model_;
    std::unique_ptr<QAbstractItemModelTester> tester_;
};

} // namespace

TEST_F(StklModelTest, CellsShowTheRowsAndTheEmptyRowFollows)
{
    ASSERT_EQ(model_->rowCount(), 4);
    ASSERT_EQ(model_->columnCount(), 8);
    EXPECT_EQ(At(0, StklElnr), "7");
    EXPECT_EQ(At(0, StklPlakb), "Eiche 19");
    EXPECT_EQ(model_->index(0, 2).data().toString(), QStringLiteral("Seite")); // the designation in column 2
    EXPECT_EQ(At(1, StklZuslange), "600.0");
    EXPECT_EQ(At(0, StklDrehbar), "X");
    EXPECT_EQ(At(2, StklDrehbar), "");
    EXPECT_EQ(model_->ColumnOf(StklZusbreite), -1);
    EXPECT_EQ(model_->index(0, 6).data().toString(), QString());
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(model_->index(3, c).data().toString(), QString()) << c;
    // Titles are the language texts of the logical columns.
    EXPECT_EQ(model_->headerData(3, Qt::Horizontal).toString().toStdString(), LangText("Konfig", "STKL3"));
    EXPECT_EQ(model_->headerData(6, Qt::Horizontal).toString(), QString());
    // The empty row and the unclaimed column take no text.
    EXPECT_FALSE(model_->flags(model_->index(3, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model_->setData(model_->index(3, 0), QStringLiteral("4")));
    EXPECT_FALSE(model_->setData(model_->index(0, 6), QStringLiteral("4")));
    EXPECT_EQ(model_->rowCount(), 4);
}

TEST_F(StklModelTest, TypedTextsAreStoredWithinTheLimits)
{
    QSignalSpy changed(model_.get(), &TStklModel::dataChanged);
    QSignalSpy shortened(model_.get(), &TStklModel::textShortened);
    struct Case { int n; const char* typed; const char* shown; bool beep; } const cases[] = {
        {StklStuck, "123456", "99999", false},
        {StklElnr, "20000", "10000", false},
        {StklZuslange, "612.5", "612.5", false},
        {StklAufpos, "0123456789012345678901234567890123456789", "01234567890123456789012345678901234", true},
        {StklDrehbar, "X", "X", false},
    };
    for (const Case& c : cases) {
        changed.clear();
        shortened.clear();
        const QModelIndex i = model_->index(1, model_->ColumnOf(c.n));
        EXPECT_TRUE(model_->setData(i, QString::fromLatin1(c.typed))) << c.typed;
        EXPECT_EQ(model_->StoreTyped(1, i.column(), c.typed), c.shown) << c.typed;
        ASSERT_EQ(changed.size(), 2) << c.typed;
        EXPECT_EQ(changed[0][0].toModelIndex(), i);
        EXPECT_EQ(shortened.size(), c.beep ? 2 : 0) << c.typed;
    }
    const TSTKL& r = *ord_.Elemente[1];
    EXPECT_EQ(r.stuck, 99999);
    EXPECT_EQ(r.ElNr, 10000);
    EXPECT_EQ(r.Zuslange, Currency::fromRaw(6125000));
    EXPECT_EQ(r.Optlange, r.Zuslange);
    EXPECT_EQ(r.AufPos.str().size(), 35u);
    EXPECT_TRUE(r.drehbar);
    EXPECT_EQ(At(1, StklZuslange), "612.5");
}

TEST_F(StklModelTest, TheEmptyRowBecomesARowWithItsPrefill)
{
    QSignalSpy inserted(model_.get(), &TStklModel::rowsInserted);
    const QPersistentModelIndex empty = model_->index(3, 0);
    ASSERT_EQ(model_->AppendNewRow(), 3);
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 3);
    EXPECT_EQ(inserted[0][2].toInt(), 3);
    EXPECT_EQ(model_->rowCount(), 5);
    EXPECT_EQ(empty.row(), 4); // the empty row stays last
    const TSTKL& r = *ord_.Elemente[3];
    EXPECT_EQ(r.Nr, 10);                 // after the highest id, not the last row's
    EXPECT_EQ(r.ElNr, 9);                // the element number above plus one
    EXPECT_EQ(r.AufPos.str(), "Pos C"); // copied from above
    EXPECT_EQ(r.Plakb.str(), "Eiche 19");
    EXPECT_EQ(r.Teilbez.str(), "");      // empty
    EXPECT_EQ(r.stuck, DefSTKL.stuck);   // the standard value
    EXPECT_EQ(r.Zuslange, Currency::fromInt(700));
    EXPECT_FALSE(r.drehbar);
    // A column the grid does not show keeps the value of a new record.
    TSTKL fresh;
    InitSTKL(fresh);
    EXPECT_EQ(r.Zusbreite, fresh.Zusbreite);
}

TEST_F(StklModelTest, PasteDeleteAndSortKeepRowsAndModelInStep)
{
    const QPersistentModelIndex second = model_->index(1, 0); // the row with id 9
    std::vector<std::unique_ptr<TSTKL>> clip;
    CopyStklRows(ord_, {0, 2}, clip);
    model_->PasteRows(clip, 1);
    ASSERT_EQ(model_->rowCount(), 6);
    EXPECT_EQ(Ids(), "5 10 11 9 2 ");
    EXPECT_EQ(second.row(), 3);
    EXPECT_EQ(At(1, StklAufpos), "Pos A");
    EXPECT_EQ(At(2, StklAufpos), "Pos C");

    // Deleting keeps the empty row and moves the indexes below up.
    EXPECT_FALSE(model_->removeRows(4, 2)); // the empty row is no order row
    ASSERT_TRUE(model_->removeRows(1, 2));
    EXPECT_EQ(Ids(), "5 9 2 ");
    EXPECT_EQ(second.row(), 1);
    EXPECT_EQ(model_->rowCount(), 4);

    // Sorting by the quantities (2, 4, 1) descending; the index follows
    // its row.
    model_->SortByColumn(model_->ColumnOf(StklStuck), true);
    EXPECT_EQ(Ids(), "9 5 2 ");
    EXPECT_EQ(second.row(), 0);
    EXPECT_EQ(At(0, StklStuck), "4");
    // A column that shows nothing does not sort.
    model_->SortByColumn(6, false);
    EXPECT_EQ(Ids(), "9 5 2 ");
}

// A row read with the largest id a row can have: new and pasted rows take
// the lowest ids no row has, never an id past the largest (which wrapped
// to a negative one).
TEST_F(StklModelTest, NewRowsAfterTheLargestIdTakeTheLowestFreeIds)
{
    ord_.Elemente[1]->Nr = std::numeric_limits<int32_t>::max(); // ids 5, max, 2
    model_->AppendNewRow();
    EXPECT_EQ(Ids(), "5 2147483647 2 1 ");
    std::vector<std::unique_ptr<TSTKL>> clip;
    CopyStklRows(ord_, {0, 1}, clip);
    model_->PasteRows(clip, 4);
    EXPECT_EQ(Ids(), "5 2147483647 2 1 3 4 ");
    model_->PasteRows(clip, 6); // the same rows again: ids of their own
    EXPECT_EQ(Ids(), "5 2147483647 2 1 3 4 6 7 ");
}

TEST_F(StklModelTest, MarkedRowsAreDrawnInTheirColours)
{
    model_->SetMarkedRows(2, 3);
    EXPECT_EQ(model_->index(1, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    EXPECT_EQ(model_->index(0, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::black));
    EXPECT_TRUE(model_->index(2, 0).data(Qt::BackgroundRole).isValid());
    EXPECT_FALSE(model_->index(1, 0).data(Qt::BackgroundRole).isValid());
    // The rotatable column shows its tick centred in bold.
    const QModelIndex tick = model_->index(0, model_->ColumnOf(StklDrehbar));
    EXPECT_TRUE(tick.data(Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(tick.data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::Alignment(Qt::AlignCenter));
}

// In inches a length cell's text is three decimals of an inch: taken back
// as it is, a length would move (800 mm shows 31.496 in, 799.9984 mm). The
// text the cell shows leaves its length exactly as it is, however fine;
// any other text keeps the tenths of a millimetre the order file holds.
TEST_F(StklModelTest, InInchesALengthKeepsItsValueUnlessAnotherTextIsStored)
{
    struct Inches {
        Inches() { Use(1); }
        ~Inches() { Use(0); }
        static void Use(int Unit)
        {
            WriteIniInt("System", "Masseinheit", Unit, KonfigDatei);
            LoadMasseinheit();
        }
    } inches;
    ord_.Elemente[1]->Zuslange = Currency::fromRaw(7999984);
    const int col = model_->ColumnOf(StklZuslange);
    for (int row : {0, 1})
        ASSERT_TRUE(model_->StoreText(row, col, At(row, StklZuslange)));
    EXPECT_EQ(ord_.Elemente[0]->Zuslange, Currency::fromInt(800));
    EXPECT_EQ(ord_.Elemente[1]->Zuslange, Currency::fromRaw(7999984));
    EXPECT_EQ(ord_.Elemente[1]->Optlange, ord_.Elemente[1]->Zuslange);
    model_->StoreTyped(1, col, "110.2");
    EXPECT_EQ(ord_.Elemente[1]->Zuslange, Currency::fromRaw(27991000));
    // A new row copies the cell above: the same length, not its inches.
    model_->AppendNewRow();
    EXPECT_EQ(ord_.Elemente[3]->Zuslange, Currency::fromInt(700));
}
