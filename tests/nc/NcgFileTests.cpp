#include "nc/NcgFile.h"

#include "NcFixtures.h"

#include <filesystem>
#include <memory>

using namespace velto;
using nctest::NcTest;

namespace {

Currency mm(double v) { return Currency::fromDouble(v); }

TSTKL& addRow(TOrdDat& order, const char* material, int elnr, const char* pos, const char* name, int stuck,
              double length, double width)
{
    auto row = std::make_unique<TSTKL>();
    row->Nr = static_cast<int32_t>(order.Elemente.size()) + 1;
    row->Plakb = material;
    row->ElNr = elnr;
    row->AufPos = pos;
    row->Teilbez = name;
    row->stuck = stuck;
    row->Zuslange = mm(length);
    row->Zusbreite = mm(width);
    order.Elemente.push_back(std::move(row));
    return *order.Elemente.back();
}

struct MitreOrder {
    TOrdDat order;
    TMatDat material;
    TOptiDat job = nctest::standardJob(44);
    TOptiPlatte board{};

    MitreOrder()
    {
        order.Name = "Auftrag3";
        order.Param.Serienfaktor = 2;
        order.Param.Sageblattstarke = mm(4.4);
        material.Name = "Buche 19";
        material.Param.Materialstarke = mm(19);
        board.Typ = 1;
        board.RandB1 = 50; // the mitre file writes no trims
        job.Platten = {&board, 1, 0};

        // Selected: the material with other letter case and blanks around
        // it; corner 1 by its legs, corner 4 by a positive angle.
        TSTKL& a = addRow(order, " buche 19 ", 1, "G1", "Platte", 3, 800, 400);
        a.drehbar = true;
        a.Gehrung1L = a.Gehrung1LK = mm(50);
        a.Gehrung1Q = a.Gehrung1QK = mm(30);
        a.GWEcke4 = mm(45);
        // Left out by the parts-list test.
        TSTKL& b = addRow(order, "Buche 19", 9, "X", "Fehler", 1, 500, 300);
        b.Status = StklStatusFehler16;
        b.GWEcke2 = mm(30);
        // Selected: a negative angle at corner 2, legs at corner 3.
        TSTKL& c = addRow(order, "Buche 19", 2, "G2", "Zwischenböden", 1, 500.5, 300);
        c.GWEcke2 = mm(-45);
        c.Gehrung3L = c.Gehrung3LK = mm(10.25);
        c.Gehrung3Q = c.Gehrung3QK = mm(10.25);
        // Another material, one leg only, kept out of runs.
        addRow(order, "Ahorn 19", 3, "Y", "Andere", 1, 500, 300).GWEcke1 = mm(10);
        addRow(order, "Buche 19", 4, "Z", "Ein Schenkel", 1, 500, 300).Gehrung1L = mm(20);
        TSTKL& f = addRow(order, "Buche 19", 5, "W", "Aus", 1, 500, 300);
        f.Status = StklStatusAusgeschlossen;
        f.GWEcke3 = mm(15);
    }

    bool write(const NcContext& ctx)
    {
        return WriteNcgFile(order, material, job, "Auftrag3#Buche 19", "/orders/Auftrag3.S01", "Auftrag3",
                            "Buche 19", ctx);
    }
};

} // namespace

// golden/mitre.ncg was derived by hand from the mitre file rules:
// - header lines 3; V with the empty version text ("velto-plan 1.0.0;");
//   HA without trims (v0 h0 l0 r0) although the board has a front trim,
//   D00190 for 19 mm, s44 for the job's kerf, n"01" from ".S01".
// - rows 1 and 3 are selected (row 1's material differs only in case and
//   blanks); quantity and ordered count are Serienfaktor 2 x Stuck.
// - L' = Zuslange + 4.4, B' = Zusbreite + 4.4, in tenths: row 1 8044/4044,
//   row 3 (500.5 x 300) 5049/3044.
// - row 1: legs form of corner 1 (type 1, turn position 1, state 0: d 1,
//   code 1): G0 4044-300 500 4044, W = -0; then angle form of corner 4
//   (type 6, position 2, state 1 -> 3-1 = 2: d 0, code 4), L/B exchanged,
//   cut line 8044 4044 8044 4044, W450.
// - row 3: corner 2 with -45 degrees takes the legs form (type 0, code 0,
//   L0 B0, W = +450); corner 3 legs 10.25 (type 3, position 3, state 0:
//   d 3, code 2), x1 = trunc(504.9 - 10.25 = 494.65 mm) = 4946.
// - "Zwischenböden" is one byte per character in code page 1252; the T
//   offsets are the byte positions of the two programs' first lines.
TEST_F(NcTest, MitreFileMatchesHandDerivedGolden)
{
    MitreOrder m;
    ASSERT_TRUE(m.write(ctx_));
    const std::string written = nctest::readBytes(folder_ + "Auftrag3#Buche 19.ncg");
    EXPECT_EQ(written, nctest::golden("mitre.ncg"));
    for (long offset : nctest::indexOffsets(written))
        EXPECT_EQ(written.substr(static_cast<std::size_t>(offset - 1), 8), "A0 000 P");
    EXPECT_TRUE(messages_.empty());
    // The written rows got their build codes recomputed.
    EXPECT_EQ(m.order.Elemente[0]->KanteAusbMV, 3);
}

TEST_F(NcTest, MitreFileWithoutCornerDataIsNotCreated)
{
    MitreOrder m;
    for (auto& row : m.order.Elemente)
        if (row->Plakb.str().find("uche") != std::string::npos && row->Status == 0)
            row->Plakb = "Kiefer";
    ASSERT_TRUE(m.write(ctx_));
    EXPECT_FALSE(std::filesystem::exists(folder_ + "Auftrag3#Buche 19.ncg"));
    EXPECT_TRUE(messages_.empty());
}

TEST_F(NcTest, MitreFileInAFolderThatCannotBeWritten)
{
    // A folder path that runs through a plain file: the system answers
    // "not a directory", which maps to the folder-not-found text.
    const std::string blocker = folder_ + "file";
    { std::ofstream(blocker) << "x"; }
    ctx_.NcFolder = blocker + "/NCDaten";
    MitreOrder m;
    EXPECT_FALSE(m.write(ctx_));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], blocker + "/NCDaten/Auftrag3#Buche 19.ncg\r\nFolder not found");
    EXPECT_EQ(captions_[0], "Error");

    // A missing folder: file-not-found text, nothing created.
    messages_.clear();
    ctx_.NcFolder = folder_ + "missing/";
    EXPECT_FALSE(m.write(ctx_));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find("\r\nFile not found"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder_ + "missing"));
}

TEST(NcgTurnCode, CodesFollowTheTurnState)
{
    // Four leg corners in the order 2, 1, 4, 3.
    int state = 0;
    EXPECT_EQ(NcgTurnCode(0, 0, state), 0);
    EXPECT_EQ(NcgTurnCode(1, 1, state), 1);
    EXPECT_EQ(NcgTurnCode(2, 2, state), 1);
    EXPECT_EQ(NcgTurnCode(3, 3, state), 1);
    // A positive angle at corner 4 only.
    state = 0;
    EXPECT_EQ(NcgTurnCode(6, 2, state), 5);
    // After an angle section the state stays 4..7: |d| > 3 gives 0.
    EXPECT_EQ(NcgTurnCode(4, 0, state), 0);
    EXPECT_EQ(state, 4);
}
