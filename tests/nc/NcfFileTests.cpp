#include "nc/NcfFile.h"

#include "NcFixtures.h"

#include "common/LineReader.h"

#include <filesystem>
#include <functional>
#include <memory>

using namespace velto;
using nctest::NcTest;

namespace {

Currency mm(const char* v)
{
    return TextToCurr(v);
}

TOptiTeil partEntry(int32_t row, int32_t quantity)
{
    TOptiTeil t{};
    t.Zeilenindex = row;
    t.Stuckzahl = quantity;
    for (int k = 1; k <= 4; ++k)
        t.Reserved36[k] = quantity; // side counters front, back, left, right
    return t;
}

// One part 800 x 400 mm, quantity 3, series factor 2, kerf 4 mm, no edges;
// the board entry carries the trims the HA line shows (100 110 120 130).
struct ProcessingOrder {
    TOrdDat order;
    TMatDat material;
    TOptiDat job = nctest::standardJob(44);
    TOptiPlatte board{};
    std::vector<TOptiTeil> entries;

    ProcessingOrder()
    {
        order.Name = "Auftrag6";
        order.Param.Serienfaktor = 2;
        order.Param.Sageblattstarke = mm("4");
        material.Name = "Ahorn 19";
        material.Param.Materialstarke = mm("19");
        board.Typ = 1;
        board.RandB1 = 100;
        board.RandB2 = 110;
        board.RandL1 = 120;
        board.RandL2 = 130;
        job.Platten = {&board, 1, 0};
    }
    TSTKL& row(const char* name)
    {
        auto r = std::make_unique<TSTKL>();
        r->Nr = static_cast<int32_t>(order.Elemente.size()) + 1;
        r->ElNr = r->Nr;
        r->AufPos = "F" + std::to_string(r->Nr);
        r->Teilbez = name;
        r->Plakb = "Ahorn 19";
        r->stuck = 3;
        r->Zuslange = r->Optlange = mm("800");
        r->Zusbreite = r->Optbreite = mm("400");
        r->verwenden = true;
        order.Elemente.push_back(std::move(r));
        entries.push_back(partEntry(static_cast<int32_t>(order.Elemente.size()) - 1, 3));
        return *order.Elemente.back();
    }
    bool write(const NcContext& ctx)
    {
        job.Teile = {entries.data(), static_cast<int32_t>(entries.size()), 0};
        return WriteNcfFile(order, material, job, "Auftrag6#Ahorn 19", "/orders/Auftrag6.S01", "Auftrag6",
                            "Ahorn 19", ctx);
    }
};

TNut groove(int art, const char* x, const char* y, const char* length, const char* width, const char* depth,
            int count = 1, const char* spacing = "0")
{
    TNut n;
    n.NutArt = art;
    n.NutWert1 = mm(x);
    n.NutWert2 = mm(y);
    n.NutWert3 = mm(length);
    n.NutWert4 = mm(width);
    n.NutWert5 = mm(spacing);
    n.NutWert6 = mm(depth);
    n.NutZahl = count;
    return n;
}

} // namespace

// Each golden file below was worked out by hand from the processing file's
// rules for the part of ProcessingOrder (800 x 400, count 2 x 3 = 6, kerf
// 4, no edges, all side counters 3, so its optimisation length is not
// below its width and planning starts in orientation 0). Common to all:
// first line 3, V with the empty version text, HA with the board's trims
// (v100 h110 l120 r130), D00190, s44, one I line with s3 and o3 (Stuck,
// not multiplied), T001 with the byte position of the program, "e", "E".
// The reference geometry is orientation 0 unless noted, so in tenths the
// first pass has G 0, Bt + 400 + 4, Lt + 800 + Rt + 4, Bt + 400 + Ft + 4.
struct NcfCase {
    const char* name;
    const char* golden;
    std::function<void(TSTKL&)> setup;
};

TEST_F(NcTest, ProcessingFilesMatchHandDerivedGoldens)
{
    ctx_.Settings.Schnitthohen = 3;
    ctx_.Settings.Stufe[1] = mm("5");
    ctx_.Settings.Stufe[2] = mm("10");
    ctx_.Settings.Stufe[3] = mm("20");
    const NcfCase cases[] = {
        // Front trim 2 mm only. T1: the front needs work, the ends are idle
        // (ends-done set): one pass in orientation 0, f "1" at character 1,
        // B = 400 + 2 -> 4020, G4 = 400 + 2 + 4 -> 4060, turn s0. The pass
        // update clears the trim; T3/T5 find nothing more. Closing line:
        // kept G of step 1 (0, Bt 0, 8040, 4040), back text "0000" -> S0.
        {"Vorne", "ncf_front_trim.ncf", [](TSTKL& r) { r.Kanten[KanteVorne].saum = mm("2"); }},
        // Lengthwise groove at y 100 over the whole length, 8 wide, 12 deep:
        // through, so cut work is possible in T1 although the front is bare.
        // N line: M = y 100 -> 1000, B80, no i/o (through), depth step of
        // 12 with steps 5/10/20 is 2 -> "0100" in characters 5-8; G is the
        // cut rectangle in orientation 0: x 0, y 1000, 0 + (800 + 4),
        // 1000 + (8 + 4).
        {"Nut", "ncf_through_groove.ncf",
         [](TSTKL& r) {
             r.NutDaten = true;
             r.Nuten = {groove(1, "0", "100", "800", "8", "12")};
         }},
        // Window at x 100, y 50, 200 along x, 100 along y. T1 writes the
        // lengthwise window line (y 50..150, x 100..300) with G 0 0 0 0 and
        // "00" while the crosswise flag is pending. T3 turns to orientation
        // 1 (back line of pass 1 first; S flips to 0 on the odd turn; G of
        // step 2: 800 + 4, 0, 8040, 4040; M = the turned width 800 -> 8000;
        // f character 4 "1"; turn s1); its window line: y near = x 100,
        // y far = 100 + 200, x far = 400 - 50 = 350, x near = 350 - 100, and
        // now the cut rectangle of orientation 0: 1000, 500, 1000 + 2040,
        // 500 + 1040, "11". Closing: kept G of step 2 (0, 0, 8040, 4040),
        // width 8000, S 0.
        {"Fenster", "ncf_window.ncf",
         [](TSTKL& r) {
             r.FensterDaten = true;
             r.Fenster[0] = {mm("100"), mm("50"), mm("200"), mm("100")};
         }},
        // Lengthwise groove on the underside (kind 3) at x 100, y 100, 300
        // long, 6 deep: no top work, so planning starts at U0 (underside,
        // orientation 0, turn code s4). Underside orientation 0 runs from
        // the right: end = 800 - 100 = 700, start = 700 - 300 = 400 (i4000
        // o7000, not through); f "1" at character 1 (underside), depth 6 ->
        // step 1 "1000"; G: 1000, 1000, 1000 + 3040, 1000 + 120.
        {"Unten", "ncf_underside_groove.ncf",
         [](TSTKL& r) {
             r.NutDaten = true;
             r.Nuten = {groove(3, "100", "100", "300", "8", "6")};
         }},
        // Front angle -45: T1 finds the front and back idle (a negative
        // front angle is not cut at the front on the top face) and goes to
        // T2, which turns the part by half (step 3, m 0): one pass in
        // orientation 2 with turn code s3 and the G of step 3 (Lt 0, 4040,
        // 8040, 4040). The part's front now lies at the back with its
        // angle, so the back text is "1000": the closing line has S1 and
        // W450, and the angle is done.
        {"Winkel", "ncf_front_angle.ncf", [](TSTKL& r) { r.GWvorne = mm("-45"); }},
    };
    for (const NcfCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessingOrder p;
        c.setup(p.row(c.name));
        ASSERT_TRUE(p.write(ctx_));
        const std::string path = folder_ + "Auftrag6#Ahorn 19.ncf";
        EXPECT_EQ(nctest::readBytes(path), nctest::golden(c.golden));
        std::filesystem::remove(path);
    }
    EXPECT_TRUE(messages_.empty());
}

// Selection: composite and filler entries, rows without "verwenden" and
// parts without work never get a program; with none left, no file.
TEST_F(NcTest, ProcessingFileSelection)
{
    ProcessingOrder p;
    p.row("Plain");                                          // nothing to do
    p.row("Off").Kanten[KanteVorne].saum = mm("2");
    p.order.Elemente.back()->verwenden = false;
    p.row("Composite").Kanten[KanteVorne].saum = mm("2");
    p.entries.back().Reserved80 = 1;
    p.row("Filler").Kanten[KanteVorne].saum = mm("2");
    p.entries.back().Reserved80 = 2;
    p.row("No counter").Kanten[KanteVorne].saum = mm("2");
    p.entries.back().Reserved36[1] = 0;                      // front side has no work
    ASSERT_TRUE(p.write(ctx_));
    EXPECT_FALSE(std::filesystem::exists(folder_ + "Auftrag6#Ahorn 19.ncf"));

    // A part selected for grooves that all lie outside it gets no program:
    // its slot stays empty instead of pointing at the next part's passes.
    ProcessingOrder q;
    TSTKL& out = q.row("Outside");
    out.NutDaten = true;
    out.Nuten = {groove(1, "0", "500", "800", "8", "5")};
    q.row("Trim").Kanten[KanteVorne].saum = mm("2");
    ASSERT_TRUE(q.write(ctx_));
    const std::string written = nctest::readBytes(folder_ + "Auftrag6#Ahorn 19.ncf");
    const std::vector<long> offsets = nctest::indexOffsets(written);
    ASSERT_EQ(offsets.size(), 2u);
    EXPECT_EQ(offsets[0], 0);
    EXPECT_EQ(written.substr(static_cast<std::size_t>(offsets[1] - 1), 9), "A0 000 P2");
}

TEST(NcfCutLists, GrooveCopiesClippingAndThrough)
{
    TSTKL r;
    r.NutDaten = true;
    r.FensterDaten = true;
    r.Zuslange = r.Optlange = mm("800");
    r.Zusbreite = r.Optbreite = mm("400");
    r.Kanten[KanteLinks] = {"K", "", 2, mm("2"), mm("0"), mm("0")}; // kind 2: 2 mm off the working length
    r.Nuten = {groove(1, "0", "100", "800", "8", "5", 3, "10"),    // copies at 118 and 136
               groove(2, "300", "0", "400", "6", "5"),             // crosswise, through
               groove(6, "790", "0", "100", "20", "5"),            // clipped to 10 wide
               groove(9, "0", "0", "10", "10", "5"),               // kind outside 1..8
               groove(1, "0", "395", "800", "10", "5")};           // clipped to 5 wide
    r.Fenster[0] = {mm("900"), mm("10"), mm("50"), mm("50")};      // outside: dropped
    r.Fenster[1] = {mm("10"), mm("10"), mm("0"), mm("50")};        // no size: ignored
    TOptiTeil e = partEntry(0, 1);
    TOrdDat order;
    const NcfGeometry g = BuildNcfGeometry(r, e, order);
    EXPECT_EQ(g.WorkL, mm("798"));
    EXPECT_EQ(g.Thick[NcfLeft], mm("2"));
    TOFSZusB lists;
    NcfPending pending;
    BuildNcfCutLists(r, lists, pending, g);
    ASSERT_EQ(lists.Langs.size(), 4u);
    EXPECT_EQ(lists.Langs[0].Y, mm("100"));
    EXPECT_EQ(lists.Langs[1].Y, mm("118"));
    EXPECT_EQ(lists.Langs[2].Y, mm("136"));
    EXPECT_EQ(lists.Langs[0].X, mm("2"));      // clipped at the edge
    EXPECT_EQ(lists.Langs[0].Length, mm("798"));
    EXPECT_TRUE(lists.Langs[0].Through);       // starts at the edge, spans the working length
    EXPECT_EQ(lists.Langs[3].Width, mm("5"));
    ASSERT_EQ(lists.Quer.size(), 2u);
    EXPECT_TRUE(lists.Quer[0].Through);
    EXPECT_EQ(lists.Quer[1].Width, mm("10"));
    EXPECT_EQ(lists.Quer[1].Code, 4);
    EXPECT_TRUE(lists.Fenster.empty());
    EXPECT_TRUE(pending.LangsT);
    EXPECT_FALSE(pending.LangsNT);
    EXPECT_TRUE(pending.QuerT);
    EXPECT_FALSE(pending.FensterL);
}

TEST(NcfDepthStep, Table)
{
    NcSettings s;
    s.Schnitthohen = 3;
    s.Stufe[1] = mm("5");
    s.Stufe[2] = mm("10");
    s.Stufe[3] = mm("20");
    s.Stufe[4] = mm("1");
    EXPECT_EQ(DepthStepCode(mm("12"), s), "0100");
    EXPECT_EQ(DepthStepCode(mm("3"), s), "1000");
    EXPECT_EQ(DepthStepCode(mm("25"), s), "1100");
    s.Schnitthohen = 12; // only eight levels count
    for (int i = 4; i <= 8; ++i)
        s.Stufe[static_cast<std::size_t>(i)] = mm("30");
    EXPECT_EQ(DepthStepCode(mm("30"), s), "0001");
}

// A code-3 groove (kind 5) of depth -4 in a 19 mm material: t-40, widened
// by 15 mm on both sides in its G values.
TEST_F(NcTest, ProcessingFileThroughFormGroove)
{
    ProcessingOrder p;
    TSTKL& r = p.row("Tief");
    r.NutDaten = true;
    r.Nuten = {groove(5, "0", "100", "800", "8", "-4")};
    ASSERT_TRUE(p.write(ctx_));
    const std::string written = nctest::readBytes(folder_ + "Auftrag6#Ahorn 19.ncf");
    // y 100 - 15 = 85 -> 850; width 8 + 30 + 4 -> 420.
    EXPECT_NE(written.find("N0 000 M1000 B80 t-40 G0 850 8040 1270 1 f\"01000000\" e"), std::string::npos)
        << written;
}

// A part entry whose row index lies outside the parts list fails the file
// with a message instead of reading past the list; nothing is left behind.
TEST_F(NcTest, ProcessingFileRejectsBadRowIndex)
{
    ProcessingOrder p;
    p.row("Trim").Kanten[KanteVorne].saum = mm("2");
    p.entries.push_back(partEntry(7, 1));
    EXPECT_FALSE(p.write(ctx_));
    EXPECT_EQ(messages_.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(folder_ + "Auftrag6#Ahorn 19.ncf"));
}
