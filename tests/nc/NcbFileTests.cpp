#include "nc/NcbFile.h"

#include "NcFixtures.h"

#include "common/LineReader.h"

#include <filesystem>
#include <memory>

using namespace velto;
using nctest::NcTest;

namespace {

Currency mm(const char* v)
{
    return TextToCurr(v);
}

TBlockTeil member(int32_t row, const char* l, const char* b, const char* x, const char* y)
{
    TBlockTeil t;
    t.TeilNr = row;
    t.Lange = mm(l);
    t.Breite = mm(b);
    t.PosX = mm(x);
    t.PosY = mm(y);
    return t;
}

TOptiTeil entry(int32_t kind, int32_t row, int32_t elemId, int32_t quantity, int32_t counter)
{
    TOptiTeil t{};
    t.Zeilenindex = row;
    t.TeilNr = elemId;
    t.Stuckzahl = quantity;
    t.Reserved36[0] = counter;
    t.Reserved80 = kind;
    return t;
}

struct BlockOrder {
    TOrdDat order;
    TMatDat material;
    TOptiDat job = nctest::standardJob(40);
    std::vector<TOptiTeil> entries;
    std::vector<TSTKL> elements;

    BlockOrder()
    {
        order.Name = "Auftrag5";
        order.Param.Serienfaktor = 1;
        order.Param.Sageblattstarke = mm("4");
        material.Name = "Eiche 19";
        material.Param.Materialstarke = mm("19");
    }
    TSTKL& row(int32_t nr, int32_t elnr, const char* pos, const char* name, const char* l, const char* b)
    {
        auto r = std::make_unique<TSTKL>();
        r->Nr = nr;
        r->ElNr = elnr;
        r->AufPos = pos;
        r->Teilbez = name;
        r->Plakb = "Eiche 19";
        r->stuck = 2;
        r->Zuslange = r->Optlange = mm(l);
        r->Zusbreite = r->Optbreite = mm(b);
        r->Blockteil = true;
        order.Elemente.push_back(std::move(r));
        return *order.Elemente.back();
    }
    TBlock& block(int32_t nr, const char* l, const char* b, std::vector<TBlockTeil> members)
    {
        auto k = std::make_unique<TBlock>();
        k->Nr = nr;
        k->Stuck = 2;
        k->Lange = mm(l);
        k->Breite = mm(b);
        k->Material = "Eiche 19";
        k->Teile = std::move(members);
        order.Blocke.push_back(std::move(k));
        return *order.Blocke.back();
    }
    bool write(const NcContext& ctx, TONCGlobal& nc)
    {
        job.Teile = {entries.data(), static_cast<int32_t>(entries.size()), 0};
        return WriteNcbFile(nc, order, material, job, elements, "Auftrag5#Eiche 19", "/orders/Auftrag5.S01",
                            "Auftrag5", "Eiche 19", ctx);
    }
};

} // namespace

// golden/block.ncb, derived by hand:
// - first line 3; V line with the empty version text; HA without trims,
//   D00190, s40 (the job's kerf), n"01".
// - part lines for the two part entries with a next counter of 2: s = 2,
//   o = quantity 2 + counter 2 = 4; row 2 is rotatable ("01") and has a
//   window, so its processing flag (fifth character) is 1.
// - block 500 x 600 mm, kerf 4: element 0 is 5040 wide (x) and 6040 long
//   (y); member 1 (row 11, NC part 1) 5040 x 3040 at y 0, member 2 (row
//   12, NC part 2) 5040 x 3000 at y 3040. The block row's right edge (2 mm,
//   kind 2, not glued in the tongs: clamped) widens the members touching
//   the right side and the block by 20: widths 5060.
// - as laid out: two row strips. The far one reaches the far edge (kind 2,
//   value 6040 - 40 = 6000, not counted) and is cut at its start (kind 4,
//   value 3000 - 40 = 2960, one cut); the one at the origin gives kind 6
//   (touching, value 3000) and kind 5 (value 3000); both finished.
//   Turned, the two members lie in one strip as long as the block: no cut
//   sequence, so the block keeps its orientation.
// - the first A line: option string with character 1 "0" (kind 2) and
//   character 3 "1" (edge flag of the top level), S2 (the entry's
//   quantity), L = 5060 - 40, B = 6040 - 40; every line at level 00; d "1"
//   for cuts at constant y.
// - the T slot is the byte position of the program's first line (659).
TEST_F(NcTest, BlockFileMatchesHandDerivedGolden)
{
    BlockOrder b;
    b.row(11, 1, "B1", "Seite", "500", "300");
    TSTKL& r2 = b.row(12, 2, "B2", "Boden", "500", "296");
    r2.drehbar = true;
    r2.FensterDaten = true;
    b.block(7, "500", "600", {member(11, "500", "300", "0", "0"), member(12, "500", "296", "0", "304")});
    b.entries = {entry(0, 0, 11, 2, 2), entry(0, 1, 12, 2, 2), entry(1, 0, -1, 2, 0)};
    TSTKL blockRow;
    blockRow.Kanten[KanteRechts].kb = "K1";
    blockRow.Kanten[KanteRechts].art = 2;
    blockRow.Kanten[KanteRechts].dicke = mm("2");
    b.elements = {blockRow};
    TONCGlobal nc;
    ASSERT_TRUE(b.write(ctx_, nc));
    const std::string written = nctest::readBytes(folder_ + "Auftrag5#Eiche 19.ncb");
    EXPECT_EQ(written, nctest::golden("block.ncb"));
    EXPECT_EQ(b.order.Blocke[0]->Teile[0].NCTeilNr, 1);
    EXPECT_EQ(b.order.Blocke[0]->Teile[1].NCTeilNr, 2);
    EXPECT_TRUE(messages_.empty());
}

// An empty element list writes nothing, even when the order has blocks.
TEST_F(NcTest, BlockFileWithoutElementsIsNotCreated)
{
    BlockOrder b;
    b.block(7, "500", "600", {member(11, "500", "300", "0", "0")});
    b.entries = {entry(1, 0, -1, 2, 0)};
    TONCGlobal nc;
    ASSERT_TRUE(b.write(ctx_, nc));
    EXPECT_FALSE(std::filesystem::exists(folder_ + "Auftrag5#Eiche 19.ncb"));
}

// The first block cannot be cut at all (a pinwheel), so the first slot
// holds the second block's program and the second slot stays empty. The
// second block (two members side by side, each as wide as the block) can
// only be cut turned: L and B exchanged, option character 4 set. Without
// part lines the members keep NC part number -1, and their finished strips
// name no part.
TEST_F(NcTest, BlockFileSkipsUncuttableAndTurnsBlock)
{
    BlockOrder b;
    b.block(1, "1000", "1000",
            {member(1, "600", "400", "0", "0"), member(2, "396", "600", "604", "0"),
             member(3, "596", "396", "404", "604"), member(4, "400", "596", "0", "404"),
             member(5, "196", "196", "404", "404")});
    b.block(2, "1004", "300", {member(6, "500", "300", "0", "0"), member(7, "500", "300", "504", "0")});
    b.entries = {entry(1, 0, -1, 1, 0), entry(0, 0, 9, 1, 0), entry(1, 1, -1, 3, 0)};
    b.row(9, 9, "X", "Teil", "100", "100");
    b.elements = {TSTKL{}, TSTKL{}};
    TONCGlobal nc;
    ASSERT_TRUE(b.write(ctx_, nc));
    const std::string written = nctest::readBytes(folder_ + "Auftrag5#Eiche 19.ncb");
    const std::vector<long> offsets = nctest::indexOffsets(written);
    ASSERT_EQ(offsets.size(), 2u);
    EXPECT_EQ(written.substr(static_cast<std::size_t>(offsets[0] - 1), 19), "A0 000 P1 M10040 G0");
    EXPECT_EQ(offsets[1], 0);
    const auto lines = nctest::lines(written);
    // Turned block: element 0 of the laid-out list is 10080 x 3040.
    EXPECT_NE(written.find("f\"0011000000000000\" S3 L3000 B10040 s00 e"), std::string::npos);
    int partLines = 0, stripCuts = 0;
    for (const std::string& l : lines) {
        if (l.rfind("I", 0) == 0)
            ++partLines;
        if (l.rfind("K0 000", 0) == 0)
            ++stripCuts;
        EXPECT_EQ(l.find(" I-"), std::string::npos) << l;
    }
    EXPECT_EQ(partLines, 0);
    EXPECT_EQ(stripCuts, 2); // both finished, neither with a part
    EXPECT_EQ(b.order.Blocke[1]->Teile[0].NCTeilNr, -1);
}

// Equal counts in both orientations: the block keeps its own.
TEST(BlockCuts, TieKeepsOrientation)
{
    TOrdDat order;
    order.Param.Sageblattstarke = TextToCurr("4");
    auto k = std::make_unique<TBlock>();
    k->Lange = k->Breite = TextToCurr("1004");
    k->Teile = {member(1, "500", "500", "0", "0"), member(2, "500", "500", "504", "0"),
                member(3, "500", "500", "0", "504"), member(4, "500", "500", "504", "504")};
    order.Blocke.push_back(std::move(k));
    TOptiDat job = nctest::standardJob(40);
    TONCGlobal nc;
    CutTreeList list;
    bool turned = true;
    ASSERT_TRUE(BuildBlockCuts(nc, 0, order, turned, TSTKL{}, job, list, false));
    EXPECT_FALSE(turned);
    EXPECT_EQ(nc.LetzterIndex, 11);
    EXPECT_FALSE(BuildBlockCuts(nc, 5, order, turned, TSTKL{}, job, list, false));
}

TEST_F(NcTest, BlockFileRejectsBadRowIndex)
{
    BlockOrder b;
    b.block(7, "500", "600", {member(11, "500", "300", "0", "0")});
    b.entries = {entry(0, 3, 11, 2, 2), entry(1, 0, -1, 2, 0)};
    b.elements = {TSTKL{}};
    TONCGlobal nc;
    EXPECT_FALSE(b.write(ctx_, nc));
    EXPECT_EQ(messages_.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(folder_ + "Auftrag5#Eiche 19.ncb"));
}
