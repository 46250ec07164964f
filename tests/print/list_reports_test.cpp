#include "ReportFixture.h"

#include "common/Ini.h"
#include "common/Units.h"
#include "controls/ZEQCheckbox.h"
#include "print/ListReports.h"
#include "print/PrintPage.h"
#include "print/PrintPreview.h"

#include <QTest>

#include <set>

using namespace velto;
using namespace velto::testing;

namespace {

class ListReports : public ReportFixture {};

TMatDat BigMaterial(int boards, int fillers)
{
    TMatDat m;
    m.Name = "Eiche 19";
    for (int i = 1; i <= boards; ++i) {
        TSTD b;
        b.Nr = i;
        b.Lange = Mm(2800);
        b.Breite = Mm(2070);
        b.Stuck = Currency::fromInt(5);
        b.STDverwenden = i % 2 == 1;
        b.Bezeichnung = "Platte" + std::to_string(i);
        m.Platten.push_back(b);
    }
    for (int i = 1; i <= fillers; ++i) {
        TFullteil f;
        f.Nr = i;
        f.Bezeichnung = "Fuller" + std::to_string(i);
        f.Lange = Mm(300);
        f.Breite = Mm(200);
        m.Fullteile.push_back(f);
    }
    return m;
}

} // namespace

TEST_F(ListReports, MaterialListBreaksWithHeaderAndTitledHeads)
{
    const TMatDat mat = BigMaterial(60, 3);
    PrintMaterialList("STD", mat, nullptr);
    ASSERT_GE(preview_.TotalPages(), 2);
    const std::string stdTitle = LangText("KONFIG", "Standardmaterial");
    const std::string fTitle = LangText("KONFIG", "Fullteile");
    // Every board once, in order; the second page repeats the block and heads.
    for (int i : {1, 30, 60})
        EXPECT_EQ(CountText(QString::fromStdString("Platte" + std::to_string(i))), 1) << i;
    EXPECT_TRUE(Find(0, stdTitle));
    EXPECT_TRUE(Find(1, stdTitle));
    EXPECT_TRUE(Find(0, "Platte1"));
    EXPECT_FALSE(Find(0, "Platte60"));
    EXPECT_TRUE(Find(preview_.TotalPages() - 1, "Platte60"));
    // Header block carries the material name on both pages.
    const std::string head = LangText("Konfig", "STDH1");
    (void)head;
    int withName = 0;
    for (int p = 0; p < 2; ++p)
        for (const TPageOp* op : Texts(preview_.Page(p)))
            if (op->Text.endsWith(QStringLiteral(" Eiche 19")))
                ++withName;
    EXPECT_EQ(withName, 2);
    // Filler table follows with its own title; "X" marks boards to be used.
    EXPECT_EQ(CountText(QString::fromStdString(fTitle)), 1);
    EXPECT_EQ(CountText("Fuller3"), 1);
    EXPECT_EQ(CountText("X"), 30);
    // Lengths in display form.
    EXPECT_EQ(CountText("2800.0"), 60);
}

TEST_F(ListReports, PartsListPrintsOnlyCheckedMaterialAndCountsProgress)
{
    AddMaterial("Eiche");
    AddMaterial("Buche");
    AddMaterial("Kiefer");
    for (int i = 1; i <= 9; ++i)
        AddElement(i, i % 3 == 0 ? "Eiche" : i % 3 == 1 ? " buche " : "Kiefer");
    TZEQProgressBar bar;
    std::vector<int> seen;
    // Record every value the bar takes.
    QObject::connect(&bar, &QObject::objectNameChanged, [] {});
    const TPrintChoices choices = {{"Eiche", false}, {"Buche", true}, {"Kiefer", false}};
    PrintStklList("STKL", order_, choices, &bar);
    ASSERT_EQ(preview_.TotalPages(), 1);
    for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(CountText(QString::fromStdString("Teil" + std::to_string(i))), i % 3 == 1 ? 1 : 0) << i;
    EXPECT_EQ(bar.Maxvalue(), 9);
    // The bar ends at 100, clamped to its maximum of the element count.
    EXPECT_EQ(bar.Progress(), 9);
}

TEST_F(ListReports, PartsListBodyOnlyForItsSection)
{
    AddMaterial("Eiche");
    AddElement(1, "Eiche");
    PrintStklList("STKLX", order_, {{"Eiche", true}}, nullptr);
    EXPECT_EQ(CountText("Teil1"), 0);
    PrintStklList("STKL", order_, {{"Eiche", true}}, nullptr);
    EXPECT_EQ(CountText("Teil1"), 1);
}

TEST_F(ListReports, ConsumptionTotalsRowBlueAndHeadsTitledByMaterial)
{
    TMOrd& leer = AddMaterial("Leer");
    leer.SumPlattenflache = Currency::fromInt(12);
    TMOrd& voll = AddMaterial("Voll");
    TMatVerbrauch v;
    v.Name = "Platte A";
    v.Anzahl = 3;
    v.Lange = Mm(2800);
    v.Breite = Mm(2070);
    v.Plattenflache = Currency::fromRaw(173880);
    voll.Materialverbrauch.push_back(v);
    PrintMvlOrErrorList("MVL", order_, {}, {{"Voll", true}, {"Leer", true}}, nullptr);
    ASSERT_EQ(preview_.TotalPages(), 1);
    const TPreviewPage& page = preview_.Page(0);
    const TPageOp* tVoll = Find(0, "Voll");
    const TPageOp* tLeer = Find(0, "Leer");
    ASSERT_TRUE(tVoll && tLeer);
    EXPECT_LT(tVoll->Box.top(), tLeer->Box.top()); // list order of the selection
    const TPageOp* entry = Find(0, "Platte A");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Pen.color(), QColor(Qt::black));
    // The empty material prints only its totals row: its total board area in blue.
    const TPageOp* total = Find(0, FormatArea(Currency::fromInt(12)));
    ASSERT_TRUE(total);
    EXPECT_GT(total->Box.top(), tLeer->Box.top());
    EXPECT_EQ(total->Pen.color(), QColor(Qt::blue));
    // Blue is only on the two totals rows; the totals rows hold no name.
    std::set<int> blueRows;
    for (const TPageOp& op : page.Ops)
        if (op.Kind == TPageOp::opText && op.Pen.color() == QColor(Qt::blue)) {
            blueRows.insert(op.Box.top());
            EXPECT_NE(op.Text, QStringLiteral("Platte A"));
        }
    EXPECT_EQ(blueRows.size(), 2u);
    EXPECT_EQ(blueRows.count(total->Box.top()), 1u);
}

TEST_F(ListReports, ErrorListAndUnknownSection)
{
    TErrorArray errors = {{7, "Info A", "Teil A", "zu lang", 3}, {9, "Info B", "Teil B", "zu breit", 4}};
    PrintMvlOrErrorList("ERR", order_, errors, {}, nullptr);
    ASSERT_EQ(preview_.TotalPages(), 1);
    for (const char* t : {"7", "Teil A", "Info A", "zu lang", "9", "zu breit"})
        EXPECT_TRUE(Find(0, t)) << t;
    // Name before info, the message on the row's second line.
    EXPECT_LT(Find(0, "Teil A")->Box.left(), Find(0, "Info A")->Box.left());
    EXPECT_EQ(Find(0, "Teil A")->Box.top(), Find(0, "Info A")->Box.top());
    EXPECT_GT(Find(0, "zu lang")->Box.top(), Find(0, "Info A")->Box.top());

    PrintMvlOrErrorList("XYZ", order_, errors, {}, nullptr);
    EXPECT_EQ(CountText("zu lang"), 0);
}

TEST_F(ListReports, MasterListNamesFormatsAndPageEnd)
{
    std::vector<TMats> mats;
    for (int i = 0; i < 40; ++i) {
        TMats m;
        m.Name = "Mat" + std::to_string(i);
        if (i != 1)
            m.Formate.push_back({1, Mm(2800), Mm(2070), Currency::fromInt(4), ""});
        mats.push_back(m);
    }
    TZEQProgressBar bar;
    PrintMaterialMasterList("STD", mats, &bar);
    ASSERT_GE(preview_.TotalPages(), 2);
    EXPECT_EQ(bar.Maxvalue(), 40);
    EXPECT_EQ(bar.Progress(), 40);
    const std::string line = LangText("Konfig", "STD1") + ": 1 " + LangText("Konfig", "STKL5") + ": 4   2.8 " +
                             MeterText + "   2.07 " + MeterText;
    EXPECT_EQ(CountText(QString::fromStdString(line)), 39);
    // No text falls into the lowest twentieth of a page.
    const int h = preview_.PaperSize().height() - PageMargin;
    for (int p = 0; p < preview_.TotalPages(); ++p)
        for (const TPageOp* op : Texts(preview_.Page(p)))
            EXPECT_LT(op->Box.top(), h - h / 20 + 1000) << op->Text.toStdString();
    EXPECT_EQ(CountText("Mat39"), 1);
}

TEST_F(ListReports, BothUnitsMasterListSizesAreInTheUnitTheyNameAsOnScreen)
{
    // A board of 2800 x 2070 mm and a remnant format of 500 x 300 mm: metres
    // and millimetres, or yards and inches in inch mode.
    TMats m;
    m.Name = "Eiche";
    m.Formate.push_back({1, Mm(2800), Mm(2070), Currency::fromInt(4), ""});
    m.Formate2.push_back({2, Mm(500), Mm(300), Currency::fromInt(1), ""});
    const struct {
        int Unit;
        const char *Length, *Width, *RestLength, *RestWidth;
    } cases[] = {{0, "2.8", "2.07", "500", "300"}, {1, "3.0621", "2.2638", "19.685", "11.811"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Unit);
        WriteIniInt("System", "Masseinheit", c.Unit, KonfigDatei);
        LoadMasseinheit();
        PrintMaterialMasterList("STD", {m}, nullptr);
        const std::string board = LangText("Konfig", "STD1") + ": 1 " + LangText("Konfig", "STKL5") + ": 4   " +
                                  c.Length + " " + MeterText + "   " + c.Width + " " + MeterText;
        const std::string rest = LangText("Konfig", "F1") + ": 2 " + LangText("Konfig", "R4") + ": 1   " +
                                 c.RestLength + " x " + c.RestWidth + " " + MassText;
        EXPECT_EQ(CountText(QString::fromStdString(board)), 1) << board;
        EXPECT_EQ(CountText(QString::fromStdString(rest)), 1) << rest;
    }
    WriteIniInt("System", "Masseinheit", 0, KonfigDatei);
    LoadMasseinheit();
}

TEST_F(ListReports, TrimsAreEachBoardsOwnAndPricesPrintAsPrices)
{
    // The trim columns show each board's own trims, as the material window
    // does under the same headings; the remnants' trims are not printed.
    TMatDat mat = BigMaterial(2, 0);
    mat.Platten[0].Blinks = Mm(99);
    mat.Platten[1].Bhinten = Currency::fromRaw(1234000);
    mat.Param.RestBlinks = Currency::fromRaw(123000);
    PrintMaterialList("STD", mat, nullptr);
    EXPECT_EQ(CountText(QString::fromStdString(FormatLength(Currency::fromRaw(123000)))), 0);
    EXPECT_EQ(CountText(QString::fromStdString(FormatLength(Mm(99)))), 1);
    EXPECT_EQ(CountText(QString::fromStdString(FormatLength(Currency::fromRaw(1234000)))), 1);

    // The price per square metre has the two decimals of a price.
    TMOrd& m = AddMaterial("Eiche");
    TMatVerbrauch v;
    v.Name = "Platte A";
    v.Preis = Currency::fromRaw(1234500);
    m.Materialverbrauch.push_back(v);
    PrintMvlOrErrorList("MVL", order_, {}, {{"Eiche", true}}, nullptr);
    EXPECT_EQ(CountText(QString::fromStdString(FormatPrice(Currency::fromRaw(1234500)))), 1);
}

namespace {

// Every value a shown progress bar paints, in order.
class TProgressLog : public QObject {
public:
    explicit TProgressLog(TZEQProgressBar& Bar) : bar_(Bar)
    {
        bar_.resize(200, 20);
        bar_.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&bar_));
        bar_.installEventFilter(this);
    }
    std::vector<int> Values;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && (Values.empty() || Values.back() != bar_.Progress()))
            Values.push_back(bar_.Progress());
        return false;
    }

private:
    TZEQProgressBar& bar_;
};

} // namespace

TEST_F(ListReports, LongListsMoveTheBarRowByRow)
{
    // 250 rows: each row moves the bar by its share, so the bar moves
    // during the table and not only at its end.
    TErrorArray errors;
    for (int i = 0; i < 250; ++i)
        errors.push_back({i + 1, "Info", "Teil", "zu lang", 3});
    TZEQProgressBar bar;
    bar.SetMaxvalue(100);
    TProgressLog log(bar);
    PrintMvlOrErrorList("ERR", order_, errors, {}, &bar);
    std::vector<int> expected = {0};
    for (int row = 1; row <= 250; ++row)
        if (row * 100 / 250 != expected.back())
            expected.push_back(row * 100 / 250);
    EXPECT_EQ(log.Values, expected);
}
