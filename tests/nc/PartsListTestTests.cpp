#include "nc/PartsListTest.h"

#include "NcFixtures.h"

#include "common/LineReader.h"
#include "common/Paths.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace velto;
using nctest::NcTest;

namespace {

Currency mm(const char* v)
{
    return TextToCurr(v);
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream f(path, std::ios::binary);
    f << text;
}

// One material file: 5 mm first value, tolerances 2 and 3 mm; one standard
// board (its file size is replaced by the test size), kept 5 in stock.
const char* OakFile = "O1000 50 0 1250 20 30\r\n"
                      "P1\r\n"
                      "Q0 0 0 0 0 0 \"00000000000000000000\" 0 0\r\n"
                      "B0 0 0 0\r\n"
                      "M28000 20700 50 0 100 100 150 150 0 0 \"7\"\r\n";

struct TestOrder {
    TOrdDat order;

    TestOrder()
    {
        order.Param.maxSchnittlange = mm("2800");
        order.Param.maxSchnittbreite = mm("2070");
        order.Param.Sageblattstarke = mm("4");
    }
    TSTKL& row(const char* material, int elnr, const char* l, const char* b, bool rot = false)
    {
        auto r = std::make_unique<TSTKL>();
        r->Nr = 100 + elnr;
        r->ElNr = elnr;
        r->AufPos = "P" + std::to_string(elnr);
        r->Plakb = material;
        r->stuck = 1;
        r->Zuslange = r->Optlange = mm(l);
        r->Zusbreite = r->Optbreite = mm(b);
        r->drehbar = rot;
        order.Elemente.push_back(std::move(r));
        return *order.Elemente.back();
    }
    TBlock& block(const char* material, int nr, const char* l, const char* b, int count = 1)
    {
        auto k = std::make_unique<TBlock>();
        k->Nr = nr;
        k->Stuck = count;
        k->Lange = mm(l);
        k->Breite = mm(b);
        k->Material = material;
        order.Blocke.push_back(std::move(k));
        return *order.Blocke.back();
    }
    static TBlockTeil member(const char* l, const char* b, const char* x = "0", const char* y = "0")
    {
        TBlockTeil t;
        t.Lange = mm(l);
        t.Breite = mm(b);
        t.PosX = mm(x);
        t.PosY = mm(y);
        t.Drehbar = true;
        return t;
    }
};

class PartsListTest : public NcTest {
protected:
    void SetUp() override
    {
        NcTest::SetUp();
        savedFolder_ = Materiallistenpfad;
        Materiallistenpfad = folder_;
        writeFile(folder_ + "Eiche 19.vmf", OakFile);
    }
    void TearDown() override
    {
        Materiallistenpfad = savedFolder_;
        NcTest::TearDown();
    }
    bool run(TestOrder& o, const std::string& material, bool clear = true)
    {
        mat_ = TMatDat{};
        errors_.clear();
        firstBad_ = code_ = blockId_ = -7;
        return RunStklTest(nc_, o.order, mat_, material, firstBad_, code_, blockId_, clear, errors_,
                           {mm("2799"), mm("2069"), mm("10.7")}, NcSettingsFromDefaults());
    }

    TONCGlobal nc_;
    TMatDat mat_;
    TErrorArray errors_;
    int firstBad_ = 0, code_ = 0, blockId_ = 0;
    std::string savedFolder_;
};

} // namespace

// The board has the test size 2799 x 2069 and the trims left 13 (10.7 + 5 -
// 2 = 13.7 cut to whole mm), right 15, front 12, back 15, so a part fits
// up to 2799 - 28 + 1 = 2772 by 2069 - 27 + 1 = 2043; the machine limit is
// the trim plus the part against 2800.
TEST_F(PartsListTest, RowsAndBlocksTable)
{
    TestOrder o;
    o.row("Eiche 19", 1, "1000", "500");                      // passes
    o.row("Eiche 19", 2, "0", "0");                           // 3
    o.row("Eiche 19", 3, "100", "0");                         // 4
    o.row("Eiche 19", 4, "2800", "500");                      // size passes, 13 + 2800 > 2800: 6
    o.row("Eiche 19", 5, "2800.0001", "500");                 // 5
    o.row("eiche 19 ", 6, "2772", "2043").Status = 8 | 16;    // fits exactly (+1 mm); bits cleared
    o.row("Eiche 19", 7, "2772.0001", "500");                 // 7
    o.row("Eiche 19", 8, "0", "0").Status = StklStatusAusgeschlossen; // left out
    o.row("Eiche 19", 9, "0", "0").stuck = 0;                 // left out
    o.row("Ahorn", 10, "0", "0");                             // other material
    o.row("Eiche 19", 11, "2043", "2772", true);              // fits turned
    o.row("Eiche 19", 12, "2043", "2772", false);             // 7

    // Members without positions are laid out: 500 + 4 + 500 = 1004.
    TBlock& b1 = o.block("Eiche 19", 31, "1004", "500");
    b1.Teile = {TestOrder::member("500", "500"), TestOrder::member("500", "500")};
    b1.Status = 1 | 16;
    // Closer than the kerf: overlap.
    TBlock& b2 = o.block("Eiche 19", 32, "1004", "500");
    b2.Teile = {TestOrder::member("500", "500"), TestOrder::member("500", "500", "503")};
    // Exactly at kerf distance: no overlap.
    o.block("Eiche 19", 33, "1004", "500").Teile = {TestOrder::member("500", "500"),
                                                     TestOrder::member("500", "500", "504")};
    o.block("Eiche 19", 34, "2772.0001", "500");  // 7 + 20
    o.block("Eiche 19", 35, "0", "500");          // 3 + 20
    o.block("Eiche 19", 36, "2800", "500");       // 6 + 20 = 26, as the layout fault
    o.block("Ahorn", 37, "0", "0");               // other material
    o.block("Eiche 19", 38, "0", "0", 0);         // count 0
    o.block("Eiche 19", 39, "500", "0");          // 4 + 20
    o.block("Eiche 19", 40, "500", "2800.0001");   // 5 + 20

    EXPECT_TRUE(run(o, "Eiche 19"));
    EXPECT_EQ(firstBad_, 1);
    EXPECT_EQ(code_, 3);
    EXPECT_EQ(blockId_, -7); // a row came first

    struct Want {
        int code, id;
        const char* info;
        const char* name;
    };
    const Want want[] = {
        {3, 102, "Element 2", "P2"},  {4, 103, "Element 3", "P3"},  {6, 104, "Element 4", "P4"},
        {5, 105, "Element 5", "P5"},  {7, 107, "Element 7", "P7"},  {7, 112, "Element 12", "P12"},
        {26, 32, "Block 32", ""},     {27, 34, "Block 34", ""},     {23, 35, "Block 35", ""},
        {26, 36, "Block 36", ""},     {24, 39, "Block 39", ""},     {25, 40, "Block 40", ""},
    };
    ASSERT_EQ(errors_.size(), std::size(want));
    for (std::size_t i = 0; i < errors_.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(errors_[i].Code, want[i].code);
        EXPECT_EQ(errors_[i].Id, want[i].id);
        EXPECT_EQ(errors_[i].Info, want[i].info);
        EXPECT_EQ(errors_[i].Name, want[i].name);
        EXPECT_EQ(errors_[i].Text, LangText("Error", "Error" + std::to_string(want[i].code)));
        EXPECT_NE(errors_[i].Text.rfind("_", 0), 0u) << "language text missing";
    }

    auto& rows = o.order.Elemente;
    EXPECT_EQ(rows[0]->Status, 0);
    EXPECT_EQ(rows[1]->Status, 8 | 16);
    EXPECT_EQ(rows[5]->Status, 0);
    EXPECT_EQ(rows[7]->Status, StklStatusAusgeschlossen);
    EXPECT_EQ(rows[10]->Status, 0);
    auto& blocks = o.order.Blocke;
    EXPECT_EQ(blocks[0]->Status, 0); // laid out, cuttable turned, bits cleared
    EXPECT_EQ(blocks[0]->Teile[1].PosX, mm("504"));
    EXPECT_EQ(blocks[1]->Status, 1 | 16);
    EXPECT_EQ(blocks[1]->Teile[0].Status, 1);
    EXPECT_EQ(blocks[1]->Teile[1].Status, 1);
    EXPECT_EQ(blocks[2]->Status, 0);
    EXPECT_EQ(blocks[3]->Status, 1 | 16);

    // The material as read: the test size, trims from the margin, the file
    // width as the designation, turning forced on.
    ASSERT_EQ(mat_.Platten.size(), 1u);
    const TSTD& board = mat_.Platten[0];
    EXPECT_EQ(board.Lange, mm("2799"));
    EXPECT_EQ(board.Breite, mm("2069"));
    EXPECT_EQ(board.Bezeichnung, "2070");
    EXPECT_EQ(board.Blinks, mm("13"));
    EXPECT_EQ(board.Brechts, mm("15"));
    EXPECT_EQ(board.Bvorne, mm("12"));
    EXPECT_EQ(board.Bhinten, mm("15"));
    EXPECT_EQ(board.Nr, 0);
    EXPECT_EQ(mat_.Param.fachdrehen, 8);
    EXPECT_EQ(mat_.Param.Optimierungsstufe, 8);
}

TEST_F(PartsListTest, FirstFaultIsABlock)
{
    TestOrder o;
    o.row("Eiche 19", 1, "1000", "500").Status = 8 | 16;
    o.block("Eiche 19", 41, "1000", "500");
    o.block("Eiche 19", 42, "0", "500");
    EXPECT_TRUE(run(o, "Eiche 19", false));
    EXPECT_EQ(firstBad_, 1);
    EXPECT_EQ(code_, 23);
    EXPECT_EQ(blockId_, 42);
    // Its fault names the block by its place too: blocks may share a number.
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0].BlockIndex, 1);
    // Without the clearing option a passing row keeps its bits.
    EXPECT_EQ(o.order.Elemente[0]->Status, 8 | 16);
}

// No usable board: every row gets 9; a block too, with an element info.
TEST_F(PartsListTest, NoUsableBoard)
{
    writeFile(folder_ + "Leer.vmf", "O1000 0 0 0 0 0\r\nM28000 20700 50 0 0 0 0 0 1 0 \"1\"\r\n"
                                    "M28000 20700 50 0 0 0 0 0 0 5 \"2\"\r\n");
    TestOrder o;
    o.row("Leer", 1, "100", "100");
    o.row("Leer", 2, "200", "100");
    o.block("Leer", 51, "100", "100");
    EXPECT_TRUE(run(o, "Leer"));
    ASSERT_EQ(errors_.size(), 3u);
    for (const TError& e : errors_)
        EXPECT_EQ(e.Code, 9);
    EXPECT_EQ(errors_[2].Info, "Element 1");
    EXPECT_EQ(code_, 9);
    EXPECT_EQ(firstBad_, 0);
}

// Codes 1, 2 and 8 flag every row and block of the material, excluded rows
// too, and set the cut sizes back to the optimisation sizes.
TEST_F(PartsListTest, MaterialFaults)
{
    struct Case {
        const char* material;
        int code;
    };
    const Case cases[] = {{"", 1}, {"  ", 1}, {"Kiefer", 2}, {"../Eiche 19", 2}, {"sub/Eiche 19", 2}};
    std::filesystem::create_directory(folder_ + "sub");
    writeFile(folder_ + "sub/Eiche 19.vmf", OakFile);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.material);
        TestOrder o;
        TSTKL& r = o.row(c.material, 1, "100", "100");
        r.Optlange = mm("99");
        r.Status = StklStatusAusgeschlossen;
        o.row("Other", 2, "100", "100");
        o.block(c.material, 61, "100", "100", 0);
        EXPECT_TRUE(run(o, c.material));
        EXPECT_EQ(code_, c.code);
        EXPECT_EQ(firstBad_, 0);
        ASSERT_EQ(errors_.size(), 2u);
        EXPECT_EQ(errors_[0].Info, "Element 1");
        EXPECT_EQ(errors_[0].BlockIndex, -1);
        EXPECT_EQ(errors_[1].Id, 61);
        EXPECT_EQ(errors_[1].BlockIndex, 0) << "the block's entry names its block";
        EXPECT_EQ(errors_[1].Name, "");
        EXPECT_EQ(r.Optlange, mm("100"));
        EXPECT_EQ(r.Status, StklStatusAusgeschlossen | 8 | 16);
        EXPECT_EQ(o.order.Blocke[0]->Status, 8 | 16);
        EXPECT_TRUE(mat_.Platten.empty());
    }
}

// A standard-board trim below 0 (margin 10.7 + the material's first value
// - a tolerance) is listed once per side, with the material and the side,
// and every element of the material is flagged, so nothing of it is cut.
// A trim of exactly 0 is sound; without standard boards the trims are not
// used.
TEST_F(PartsListTest, TrimsBelowZeroAreListedPerSide)
{
    struct Case {
        const char* name;
        const char* file;
        std::vector<const char*> sides;
    };
    const std::string board = "M28000 20700 50 0 100 100 150 150 0 0 \"7\"\r\n";
    const Case cases[] = {
        {"tolerance along", "O1000 0 0 1250 120 0\r\n", {"left"}},
        {"tolerance across", "O1000 0 0 1250 0 110\r\n", {"front"}},
        {"margin below 0", "O1000 -110 0 1250 0 0\r\n", {"front", "back", "left", "right"}},
        {"trims exactly 0", "O1000 -107 0 1250 0 0\r\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(folder_ + "Eiche 19.vmf", c.file + board);
        TestOrder o;
        TSTKL& r = o.row("Eiche 19", 1, "100", "100");
        o.row("Eiche 19", 2, "10000", "100"); // too long: not listed over the material's fault
        o.block("Eiche 19", 61, "100", "100");
        o.row("Other", 3, "100", "100");
        const bool faulty = run(o, "Eiche 19");
        if (c.sides.empty()) {
            EXPECT_TRUE(faulty);
            ASSERT_EQ(errors_.size(), 1u);
            EXPECT_EQ(errors_[0].Code, 5);
            continue;
        }
        EXPECT_TRUE(faulty);
        EXPECT_EQ(code_, StklErrTrimBelowZero);
        EXPECT_EQ(firstBad_, 0);
        ASSERT_EQ(errors_.size(), c.sides.size());
        for (std::size_t i = 0; i < c.sides.size(); ++i) {
            EXPECT_EQ(errors_[i].Code, StklErrTrimBelowZero);
            EXPECT_EQ(errors_[i].Info, "Eiche 19");
            EXPECT_EQ(errors_[i].Name, c.sides[i]);
            EXPECT_EQ(errors_[i].Text, "Trim below 0 (margin + correction - tolerance): correct the material");
        }
        EXPECT_EQ(r.Status, 8 | 16);
        EXPECT_EQ(o.order.Elemente[1]->Status, 8 | 16);
        EXPECT_EQ(o.order.Elemente[2]->Status, 0);
        EXPECT_EQ(o.order.Blocke[0]->Status, 8 | 16);
    }
    // Without standard boards the board trims are not used.
    writeFile(folder_ + "Rest.vmf", "O1000 -110 0 1250 0 0\r\n");
    TestOrder o;
    o.row("Rest", 1, "100", "100");
    EXPECT_TRUE(run(o, "Rest"));
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0].Code, StklErrNoBoard);
}

// The file exists but cannot be opened. Permissions do not stop root, so
// the process is left without a free descriptor: the open fails for every
// user. The name is spelt as the file is, so that finding it needs no
// folder listing (which would need a descriptor too).
TEST_F(PartsListTest, UnreadableFileGivesCode8)
{
    TestOrder o;
    o.row("Eiche 19", 1, "100", "100");
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit none = old;
    none.rlim_cur = static_cast<rlim_t>(lowestFree);
    // Without a free file number nothing of the fixture is touched: the
    // sanitizer's type check of a member call needs one.
    TONCGlobal& nc = nc_;
    TMatDat& mat = mat_;
    TErrorArray& errors = errors_;
    int& code = code_;
    int firstBad = 0, blockId = 0;
    const NcSettings settings = NcSettingsFromDefaults();
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
    const bool faulty =
        RunStklTest(nc, o.order, mat, "Eiche 19", firstBad, code, blockId, true, errors, {mm("2799"), mm("2069"), {}},
                    settings);
    ::setrlimit(RLIMIT_NOFILE, &old);
    EXPECT_TRUE(faulty);
    EXPECT_EQ(code_, 8);
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_TRUE(mat_.Platten.empty());
}

// The material file is found without regard to case; a clean order passes.
TEST_F(PartsListTest, CleanOrderPasses)
{
    TestOrder o;
    o.row("EICHE 19", 1, "100", "100");
    EXPECT_FALSE(run(o, "EICHE 19"));
    EXPECT_EQ(firstBad_, -1);
    EXPECT_TRUE(errors_.empty());
}

// Edge banding strips: trims across the part are raised to half the
// allowance and the limit is the maximum cut width, without the 1 mm.
TEST(PartCheck, EdgeBandingAllowance)
{
    TMatDat m;
    m.Param.SPFSSaumung = mm("40");
    m.Param.fachdrehen = 1;
    m.Param.Anschnitt = 0;
    TSTD b;
    b.Lange = mm("1000");
    b.Breite = mm("500");
    b.Stuck = mm("1");
    b.STDverwenden = true;
    b.Blinks = b.Brechts = mm("10");
    b.Bvorne = b.Bhinten = mm("5");
    m.Platten.push_back(b);
    TOrdParam o;
    o.maxSchnittlange = mm("3000");
    o.maxSchnittbreite = mm("3000");
    // Width limit 500 - 20 - 20 = 460; length 1000 - 20 = 980.
    EXPECT_EQ(PartCheck(false, mm("980"), mm("460"), m, o), 0);
    EXPECT_EQ(PartCheck(false, mm("980"), mm("460.0001"), m, o), 7);
    EXPECT_EQ(PartCheck(false, mm("980.0001"), mm("100"), m, o), 7);
    o.maxSchnittbreite = mm("479");
    EXPECT_EQ(PartCheck(false, mm("100"), mm("460"), m, o), 6); // 20 + 460 > 479
    // A board whose stock is used up (5 in stock, 5 reserved) is not tried.
    m.Platten[0].Stuck = mm("5");
    m.Platten[0].Resstuck = 5;
    EXPECT_EQ(PartCheck(false, mm("100"), mm("100"), m, o), 9);
}

TEST(PlaceBlockMembers, RowsAcrossTheBlock)
{
    TBlock b;
    b.Lange = mm("1000");
    b.Breite = mm("604");
    b.Teile = {TestOrder::member("600", "300"), TestOrder::member("396", "200"), TestOrder::member("1000", "300")};
    EXPECT_TRUE(PlaceBlockMembers(b, mm("4")));
    EXPECT_EQ(b.Teile[1].PosX, mm("604"));
    EXPECT_EQ(b.Teile[1].PosY, mm("0"));
    EXPECT_EQ(b.Teile[2].PosX, mm("0"));
    EXPECT_EQ(b.Teile[2].PosY, mm("304"));
    // Given positions are kept; members that do not fit stay at 0.
    EXPECT_FALSE(PlaceBlockMembers(b, mm("4")));
    TBlock tooSmall;
    tooSmall.Lange = mm("1000");
    tooSmall.Breite = mm("500");
    tooSmall.Teile = {TestOrder::member("600", "300"), TestOrder::member("600", "300")};
    EXPECT_FALSE(PlaceBlockMembers(tooSmall, mm("4")));
    EXPECT_EQ(tooSmall.Teile[1].PosY, mm("0"));
}
