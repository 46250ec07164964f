/*
 * Tests the NC file building blocks one at a time: number and text formatting, the option bit
 * string, the header and part lines, the index line with its patched plan offsets, the file error
 * texts and the cut list. Most tests are table-driven checks on free functions. HeaderLineItems
 * and FileErrorTexts use the NcTest fixture for its fixed clock, English texts and recorded
 * messages. The index test depends on call order: WriteNcIndexLine returns a position that each
 * PatchPlanOffset call moves to the next placeholder, so offsets land in writing order.
 */
#include "nc/NcSyntax.h"

#include "NcFixtures.h"

#include "platform/SafeFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

using namespace velto;
using nctest::NcTest;

// The sign goes before the zero padding, so -15 at 5 digits is "-00015", six characters. A value
// longer than the digit count is never cut: 123456 at 3 digits stays whole, and 0 digits writes
// the plain number.
TEST(NcFormat, PaddedNumbersKeepTheSignInFront)
{
    struct Case {
        int64_t value;
        int digits;
        const char* text;
    } cases[] = {{-15, 5, "-00015"}, {15, 5, "00015"}, {0, 3, "000"}, {123456, 3, "123456"}, {-7, 2, "-07"},
                 {5, 0, "5"}};
    for (const Case& c : cases)
        EXPECT_EQ(NcPad(c.value, c.digits), c.text) << c.value << " " << c.digits;
}

// Leading blanks are skipped and one sign is taken, so "  -12a" reads -12. Text that starts with
// any other character, or is empty, gives 0.
TEST(NcFormat, LeadingIntegerStopsAtTheFirstOtherCharacter)
{
    struct Case {
        const char* text;
        int value;
    } cases[] = {{"01", 1}, {"1x", 1}, {"", 0}, {"  -12a", -12}, {"+7", 7}, {"x1", 0}, {"12", 12}};
    for (const Case& c : cases)
        EXPECT_EQ(LeadingInt(c.text), c.value) << c.text;
}

// The 32-bit field saturates: 2^31 tenths and 2^40 tenths both give INT32_MAX, and INT32_MIN - 1
// gives INT32_MIN.
TEST(NcFormat, JobFieldsHoldTenthsBeyond32BitsAtTheirLimit)
{
    struct Case {
        int64_t tenths;
        int32_t field;
    } cases[] = {{123, 123}, {-45, -45}, {INT32_MAX, INT32_MAX}, {int64_t{INT32_MAX} + 1, INT32_MAX},
                 {int64_t{1} << 40, INT32_MAX}, {int64_t{INT32_MIN} - 1, INT32_MIN}};
    for (const Case& c : cases) {
        EXPECT_EQ(JobTenths(Currency::fromTenths(c.tenths)), c.field) << c.tenths;
        // The text form writes the full tenths count unclipped, so it matches std::to_string of
        // the input even where the field has saturated.
        EXPECT_EQ(NcTenthsText(Currency::fromTenths(c.tenths)), std::to_string(c.tenths));
    }
}

// A board's number is the width its designation gives, in tenths; it reads
// back as the same text wherever that text is a number, and a whole number
// is written as it always was.
TEST(NcFormat, BoardNumberKeepsTheTenthsOfItsDesignation)
{
    // A designation is read only as digits with an optional minus and an optional point followed
    // by digits. Outer blanks are allowed and decimals past the first are dropped ("2044.75" gives
    // 20447). A comma, a bare or trailing point, a plus sign, an inner blank or trailing letters
    // give 0, as does a value over INT32_MAX tenths ("214748364.8").
    struct Case {
        const char* designation;
        int32_t tenths;
        const char* text; // as the MF and A0 000 lines write it
    } cases[] = {
        {"2070", 20700, "2070"},         {"2044.7", 20447, "2044.7"},  {" 1219.2 ", 12192, "1219.2"},
        {"2044.75", 20447, "2044.7"},    {"2044.0", 20440, "2044"},    {"-5", -50, "-5"},
        {"-0.5", -5, "-0.5"},            {"0", 0, "0"},                {"A12", 0, "0"},
        {"2044,7", 0, "0"},              {"2044.", 0, "0"},            {".5", 0, "0"},
        {"+5", 0, "0"},                  {"20 44", 0, "0"},            {"2044.7x", 0, "0"},
        {"", 0, "0"},                    {"214748364.7", INT32_MAX, "214748364.7"},
        {"214748364.8", 0, "0"},         {"2147483647", 0, "0"},       {"-214748364.7", -INT32_MAX, "-214748364.7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BoardNumberTenths(c.designation), c.tenths) << c.designation;
        EXPECT_EQ(BoardNumberText(c.tenths), c.text) << c.designation;
    }
    // No designation reads as INT32_MIN, since the lowest accepted is -INT32_MAX, but the text
    // form still writes it.
    EXPECT_EQ(BoardNumberText(INT32_MIN), "-214748364.8");
}

TEST(NcFormat, QuotedTextsCannotBreakTheRecord)
{
    // A double quote becomes a single quote, and CR and LF each become one blank, so the text
    // cannot end its quoted field or the line; the umlaut is kept.
    EXPECT_EQ(NcText("15\" Tür\r\nx"), "15' Tür  x");
}

TEST(NcOptionBits, TablesOfStepFeedAndReservedSeven)
{
    TOrdDat order;
    TMatDat mat;
    TOptiDat job{};
    // Nothing set: only 13, 14 (feed "100"), 22 (step 0) and 25 (no
    // duplicate numbers) are "1".
    EXPECT_EQ(BuildNcOptionBits(order, mat, job), "00000000000011000000010010000000");

    // Schnittstufe fills characters 5 to 8: 1 gives "1000", 3 gives "1100", 8 gives "0001". Step 9
    // gives all zeros, and only step 0 sets character 22.
    struct Case {
        int step;
        const char* bits;
        char c22;
    } steps[] = {{1, "1000", '0'}, {3, "1100", '0'}, {8, "0001", '0'}, {9, "0000", '0'}, {0, "0000", '1'}};
    for (const Case& c : steps) {
        order.Param.Schnittstufe = c.step;
        const std::string f = BuildNcOptionBits(order, mat, job);
        EXPECT_EQ(f.substr(4, 4), c.bits) << c.step;
        EXPECT_EQ(f[21], c.c22) << c.step;
    }
    // Beschickung 0 and 5 both give "100" in characters 14 to 16.
    const char* feeds[] = {"100", "001", "101", "011", "111", "100"};
    for (int b = 0; b <= 5; ++b) {
        mat.Param.Beschickung = b;
        EXPECT_EQ(BuildNcOptionBits(order, mat, job).substr(13, 3), feeds[b]) << b;
    }
    // Only OrdZahl5 values 2 and 3 set a bit in characters 28 to 30.
    const char* reserved[] = {"000", "000", "100", "010", "000"};
    for (int v = 0; v <= 4; ++v) {
        order.Param.OrdZahl5 = v;
        EXPECT_EQ(BuildNcOptionBits(order, mat, job).substr(27, 3), reserved[v]) << v;
    }
    // Character 25 is "1" in the default string; GruppenDoppelt clears it.
    job.GruppenDoppelt = 1;
    EXPECT_EQ(BuildNcOptionBits(order, mat, job)[24], '0');
}

TEST_F(NcTest, HeaderLineItems)
{
    TOrdDat order;
    order.Param.Zusatztext = "Eilig";
    TMatDat mat;
    mat.Param.Materialstarke = Currency::fromRaw(-15000); // -1.5 mm
    mat.Param.Schnittmodus = 7;
    mat.Param.Info[1] = "Eiche natur 19 mm furniert";
    mat.Param.SagedrehzahlHS = Currency::fromInt(4500);
    mat.Param.SagedrehzahlVS = Currency::fromInt(60);
    mat.Param.Vorschub = Currency::fromRaw(255000); // 25.5
    mat.Param.VorritzsageLQ = true;
    mat.Param.VorritzsageQ = true;
    TOptiDat job = nctest::standardJob(44);
    TOptiPlatte p{};
    p.RandB1 = 1;
    p.RandB2 = 2;
    p.RandL1 = 3;
    p.RandL2 = 4;
    job.Platten = {&p, 1, 0};

    // Only the file name after the last slash is quoted, and the order file's extension S12 gives
    // n"12". Info[1] is cut to 20 characters, the fixture's clock gives t, thickness -1.5 mm gives
    // D-00015, and feed 25.5 gives V0255.
    NcFile f(1252);
    WriteNcHeaderLine(f, ctx_, "/x/A#M.ncr", "A", "M", "/o/A.S12", job, order, mat, false, false);
    EXPECT_EQ(f.bytes(), "HA\"A#M.ncr\" a\"A\" m\"M\" D-00015 s44 v1 h2 l3 r4 M1 S001 "
                         "f\"00000000001011000000010110000000\" b\"A\" p\"M\" t\"14.12.2026 09:05:03\" "
                         "I\"Eiche natur 19 mm fu\" N4500 V0255 n\"12\" U0060 E\"Eilig\" P\"A.S12\" e\r\n");

    // No trims, scoring bits cleared, an empty info text, a short extension.
    ctx_.Settings.FSohneVorritzer = true;
    mat.Param.Info[1] = "";
    mat.Param.Schnittmodus = -1;
    NcFile g(1252);
    // A path without a folder is used as it stands. The extension "S" has no digits after S and
    // gives n"00", and the empty info text is padded to 20 blanks.
    WriteNcHeaderLine(g, ctx_, "B.ncf", "A", "M", "A.S", job, order, mat, true, true);
    const std::string s = g.bytes();
    EXPECT_NE(s.find(" v0 h0 l0 r0 M1 "), std::string::npos);
    EXPECT_NE(s.find("f\"00000000000011000000010010000000\""), std::string::npos);
    EXPECT_NE(s.find("I\"                    \""), std::string::npos);
    EXPECT_NE(s.find("n\"00\""), std::string::npos);
}

// The last four K numbers follow the edge kind: 3 with no edge, 2 for kind 1, 1 for kind 2, 0 for
// kind -1. The stored corner values 9 8 7 5 appear only when all four edges are set.
TEST(NcPartLine, EdgeBuildCodesAreRecomputed)
{
    struct Case {
        const char* name;
        bool edges[4]; // left, right, front, back
        int art;
        const char* k;
    } cases[] = {
        {"no edges", {false, false, false, false}, 1, "K6 6 6 6 3 3 3 3"},
        {"kind 1 all round keeps corners", {true, true, true, true}, 1, "K9 8 7 5 2 2 2 2"},
        {"kind 2 all round", {true, true, true, true}, 2, "K9 8 7 5 1 1 1 1"},
        {"front only", {false, false, true, false}, 1, "K3 3 6 6 2 3 3 3"},
        {"left only", {true, false, false, false}, 0, "K4 6 4 6 3 3 1 3"},
        {"negative kind keeps its sign", {true, true, true, true}, -1, "K9 8 7 5 0 0 0 0"},
    };
    for (const Case& c : cases) {
        TSTKL e;
        e.KanteAusbVL = 9;
        e.KanteAusbVR = 8;
        e.KanteAusbHL = 7;
        e.KanteAusbHR = 5;
        const int sides[4] = {KanteLinks, KanteRechts, KanteVorne, KanteHinten};
        for (int i = 0; i < 4; ++i)
            if (c.edges[i]) {
                e.Kanten[sides[i]].kb = "E";
                e.Kanten[sides[i]].art = c.art;
            }
        NcFile f(1252);
        WriteNcPartLine(f, 1, 1, 1, e, false, false);
        EXPECT_NE(f.bytes().find(c.k), std::string::npos) << c.name << ": " << f.bytes();
    }
}

TEST(NcIndex, OffsetsArePatchedInWritingOrderAndEmptyProgramsPointNowhere)
{
    NcFile f(1252);
    f.line("3");
    std::size_t pos = WriteNcIndexLine(f, 3);
    // The count 3 gives three slots of "00000000 0 000". Each starts 15 characters after the last,
    // which is how indexOffsets reads them.
    EXPECT_EQ(f.bytes(), "3\r\nT003 00000000 0 000 00000000 0 000 00000000 0 000 e\r\n");

    // A text with a character that is two bytes in UTF-8 and one in the file.
    ASSERT_TRUE(PatchPlanOffset(f, pos));
    f.line("A0 000 Tür");
    f.line("e");
    const std::size_t slot = pos;
    ASSERT_TRUE(PatchPlanOffset(f, pos));
    const std::size_t start = f.byteCount();
    // The start equals the current byte count, so no program line follows the patch; the slot is
    // reset to 0 rather than pointing at the next plan.
    ClearEmptyPlanOffset(f, slot, start); // nothing written: no offset
    ASSERT_TRUE(PatchPlanOffset(f, pos));
    f.line("A0 000 next");
    EXPECT_FALSE(PatchPlanOffset(f, pos)); // no fourth placeholder

    const std::vector<long> offsets = nctest::indexOffsets(f.bytes());
    ASSERT_EQ(offsets.size(), 3u);
    // Offsets are 1-based byte positions, hence the -1. "Tür" takes one byte (0xFC) under code
    // page 1252, so the second offset counts file bytes, not UTF-8 bytes.
    EXPECT_EQ(f.bytes().substr(static_cast<std::size_t>(offsets[0] - 1), 10), "A0 000 T\xFCr");
    EXPECT_EQ(offsets[1], 0);
    EXPECT_EQ(f.bytes().substr(static_cast<std::size_t>(offsets[2] - 1), 11), "A0 000 next");
}

TEST_F(NcTest, FileErrorTexts)
{
    EXPECT_EQ(NcFileErrorText(ENOENT, ""), "File not found");
    EXPECT_EQ(NcFileErrorText(ENOTDIR, ""), "Folder not found");
    EXPECT_EQ(NcFileErrorText(EACCES, "/x/a.ncr"), "/x/a.ncr\r\nAccess denied");
    EXPECT_EQ(NcFileErrorText(ENOSPC, ""), "Disk write error (disk full?)");
    EXPECT_EQ(NcFileErrorText(0, ""), "Unknown file error");
    EXPECT_EQ(NcFileErrorText(1234, ""), "File error 1234\r\n" + std::string(std::strerror(1234)));
    EXPECT_EQ(NcFileErrorText(ENAMETOOLONG, ""),
              "File error " + std::to_string(ENAMETOOLONG) + "\r\n" + std::strerror(ENAMETOOLONG));
    // The safe writer's result that another save replaced the file is no
    // error number and is said as such.
    EXPECT_EQ(NcFileErrorText(SavedMeanwhileError, "/x/a.ncr"),
              "/x/a.ncr\r\n" + LangText("ERROR", "GleichzeitigErsetzt"));
    // EROFS gives the same text as EACCES. With an empty path, no path line is put in front. The
    // text reaches the context's ShowError with the caption "Error".
    ShowNcFileError(ctx_, EROFS, "");
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "Access denied");
    EXPECT_EQ(captions_[0], "Error");
}

TEST(NcCutList, AppendedEntriesStartCleared)
{
    TONCGlobal st;
    AppendCut(st, 0, 0, 0);
    st.Schnittliste[0].Fertig = 1;
    st.Schnittliste[0].TeilRef = 5;
    st.Schnittliste[0].Anzahl = 3;
    // Resetting LetzterIndex makes the next AppendCut overwrite entry 0. That entry must come back
    // cleared, not keep the earlier Fertig, TeilRef and Anzahl.
    st.LetzterIndex = -1; // the next plan starts over
    // The three arguments become Richtung 1, Ebene 4 and Randflag 1 of the reused entry.
    EXPECT_EQ(AppendCut(st, 1, 4, 1), 1);
    const TOSchnittliste& e = st.Schnittliste[0];
    EXPECT_EQ(e.Fertig, 0);
    EXPECT_EQ(e.TeilRef, -1);
    EXPECT_EQ(e.Anzahl, 0);
    EXPECT_EQ(e.Richtung, 1);
    EXPECT_EQ(e.Ebene, 4);
    EXPECT_EQ(e.Randflag, 1);
    EXPECT_EQ(st.Schnittliste.size(), 21u);
}
