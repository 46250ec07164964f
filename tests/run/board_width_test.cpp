// A stock board whose width is not a whole millimetre (80.5 in is 2044.7 mm)
// through the whole run with the real kernel: the width the board's
// designation stands for reaches the main NC file, and from there the
// consumption list, its money values and its printed texts, in either unit.
// A board of whole millimetres keeps the bytes it has always had.
#include "RunFixture.h"

#include "common/Ini.h"
#include "common/Units.h"
#include "order/run/Consumption.h"

#include <gtest/gtest.h>


#include <string>
#include <vector>

using namespace velto;
using namespace velto::runtest;

namespace {

// The line of Text that starts with Tag (the first one).
std::string lineStarting(const std::string& Text, const std::string& Tag)
{
    for (std::size_t at = 0; at < Text.size();) {
        const std::size_t end = Text.find("\r\n", at);
        const std::string line = Text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.rfind(Tag, 0) == 0)
            return line;
        if (end == std::string::npos)
            break;
        at = end + 2;
    }
    return {};
}

const TMOrd* record(const TOrdDat& Ord, const std::string& Name)
{
    for (const auto& m : Ord.Materialien)
        if (m->Material.str() == Name)
            return m.get();
    return nullptr;
}

struct UnitScope {
    explicit UnitScope(int Unit)
    {
        WriteIniInt("System", "Masseinheit", Unit, KonfigDatei);
        LoadMasseinheit();
        SetDecimalSeparator(".");
    }
    ~UnitScope()
    {
        WriteIniInt("System", "Masseinheit", 0, KonfigDatei);
        LoadMasseinheit();
    }
};

} // namespace

// "Eiche 19" gets a board 2044.7 mm wide and needs two of them, "Buche 16"
// keeps its 2070 mm board and needs one; both are priced 12.50 per m2, and
// every board is as long as the order's outer length, 2800 mm.
TEST(RunController, ConsumptionOfABoardWithAFractionalWidth)
{
    struct Expected {
        const char* material;
        const char* mfEnd;       // the MF line from its T item on
        const char* aEnd;        // the first A0 000 line's T and t items
        int boards;
        Currency width;          // mm
        Currency area;           // m2, all boards
        const char* text[2][3];  // mm, inch: width, board area, board value (entry and totals alike)
    };
    const Expected expected[] = {
        {"Eiche 19", " T20447 t\"2044.7\" e", " T0 t\"2044.7\"", 2, Currency::fromDouble(2044.7),
         Currency::fromDouble(11.4504), {{"2044.7", "11.450", "143.13"}, {"80.500", "13.6946", "143.13"}}},
        {"Buche 16", " T20700 t\"2070\" e", " T0 t\"2070\"", 1, Currency::fromInt(2070), Currency::fromDouble(5.796),
         {{"2070.0", "5.796", "72.45"}, {"81.496", "6.9320", "72.45"}}},
    };
    // What a run wrote for the whole-millimetre board before a width with
    // tenths could reach the file.
    const std::string wholeMm = readBytes(std::string(VELTO_TEST_DIR) + "/fixtures/ncr/whole_mm.ncr");
    ASSERT_FALSE(wholeMm.empty());

    for (int unit : {0, 1}) {
        SCOPED_TRACE(unit == 0 ? "mm" : "inch");
        ProgramFolder f;
        const UnitScope scope(unit);
        // The material window stores 80.5 in as 20447 tenths of a millimetre.
        std::string vmf = f.material("Eiche 19");
        const std::size_t at = vmf.find("M28000 20700 ");
        ASSERT_NE(at, std::string::npos);
        vmf.replace(at, 13, "M28000 20447 ");
        writeBytes(Materiallistenpfad + "Eiche 19.vmf", vmf);

        ASSERT_TRUE(f.open());
        ASSERT_EQ(f.doc.Ord.Param.aussenlange, Currency::fromInt(2800));
        TRunController run(f.doc);
        f.setup(run);
        ASSERT_TRUE(runWholeOrder(run));
        run.Close();
        ASSERT_TRUE(run.ResultsShown());

        EXPECT_EQ(readBytes(f.ncPath("Run1#Buche 16.ncr")), wholeMm);
        for (const Expected& e : expected) {
            SCOPED_TRACE(e.material);
            const std::string ncr = readBytes(f.ncPath(std::string("Run1#") + e.material + ".ncr"));
            const std::string mf = lineStarting(ncr, "MF1 ");
            ASSERT_FALSE(mf.empty());
            EXPECT_TRUE(mf.ends_with(e.mfEnd)) << mf;
            const std::string a = lineStarting(ncr, "A0 000 ");
            EXPECT_NE(a.find(e.aEnd), std::string::npos) << a;

            MaterialConsumption(f.doc.Ord, e.material, Materiallistenpfad);
            const TMOrd* m = record(f.doc.Ord, e.material);
            ASSERT_NE(m, nullptr);
            ASSERT_EQ(m->Materialverbrauch.size(), 1u);
            const TMatVerbrauch& v = m->Materialverbrauch[0];
            EXPECT_EQ(v.Anzahl, e.boards);
            EXPECT_EQ(v.Lange, Currency::fromInt(2800));
            EXPECT_EQ(v.Breite, e.width);
            EXPECT_EQ(v.Plattenflache, e.area);
            EXPECT_GT(v.Teileflache.raw, 0);
            EXPECT_LT(v.Teileflache, v.Plattenflache);
            EXPECT_EQ(m->SumPlattenflache, e.area);
            EXPECT_EQ(m->Plattenwert, e.area * Currency::fromDouble(12.5));
            EXPECT_EQ(m->Abfallanteil, Currency::div((e.area - v.Teileflache) * 100, e.area));

            // The texts the consumption page shows and the printed list prints.
            const auto rows = ConsumptionGridTexts(f.doc.Ord, e.material);
            ASSERT_EQ(rows.size(), 2u);
            const auto& want = e.text[unit];
            EXPECT_EQ(rows[0][2], want[0]);
            EXPECT_EQ(rows[0][4], want[1]);
            EXPECT_EQ(rows[1][4], want[1]);
            EXPECT_EQ(rows[0][9], want[2]);
            EXPECT_EQ(rows[1][9], want[2]);
        }
        f.doc.ReleaseFile();
    }
}
