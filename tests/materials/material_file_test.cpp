/*
 * Tests the material file reader and writer. Whole files are read into a TMatDat record and
 * formatted back byte for byte. Single lines go through ReadMaterialLine, then
 * MakeRemnantNumbersDistinct. The writer's clamping and quote substitution are checked by reading
 * its output back. Further tests cover line-feed-only input, a byte-order mark, list limits
 * counted in a TMaterialOverflow, exclusive creation, and name checks and lookup in a folder.
 */
#include "materials/MaterialFile.h"

#include "common/Defaults.h"
#include "common/Paths.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace velto;

namespace {

// Reads in binary mode so CR LF endings and non-ASCII bytes reach the comparisons unchanged; a
// file that cannot be opened gives an empty string.
std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    // Truncates and writes in binary, so the file holds exactly the given bytes with no newline
    // translation.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string fixture(const std::string& name)
{
    return std::string(VELTO_TEST_DIR) + "/fixtures/" + name;
}

// Lines are read in order into one record, and remnant numbers are made distinct only once at the
// end, so the checks below see the renumbered result of all remnant lines together.
TMatDat parse(std::initializer_list<std::string> lines)
{
    TMatDat m;
    for (const auto& l : lines)
        ReadMaterialLine(l, m);
    MakeRemnantNumbersDistinct(m);
    return m;
}

// Millimetre values are converted to Currency so that expectations compare the same fixed-point
// value the reader stores, not doubles.
Currency mm(double v) { return Currency::fromDouble(v); }

} // namespace

// The fixture is checked field by field, then formatted in memory and also written to a temporary
// folder; both results must equal the fixture bytes, so any drift in spacing, encoding or line
// endings fails.
TEST(MaterialFile, GoldenFileReadsAndWritesBackByteIdentical)
{
    TMatDat m;
    ASSERT_TRUE(ReadMaterialFile(fixture("golden.vmf"), m));
    EXPECT_EQ(m.Param.Materialstarke, mm(1.5));
    EXPECT_EQ(m.Param.Nachschnittmass, mm(-2));
    EXPECT_EQ(m.Param.Preis, mm(12.5));
    EXPECT_EQ(m.Param.ToleranzLangs, mm(1));
    EXPECT_EQ(m.Param.ToleranzQuer, mm(0.5));
    EXPECT_EQ(m.Param.Drehbarkeit, 2);
    EXPECT_EQ(m.Param.Info[1].str(), "Spanplatte weiß, Güteklasse Ä");
    EXPECT_EQ(m.Param.Info[10].str(), "zehn ß");
    EXPECT_EQ(m.Param.RestFlache, mm(0.25));
    EXPECT_EQ(m.Param.Anschnitt, 2);
    EXPECT_EQ(m.Param.fachdrehen, 1);
    EXPECT_EQ(m.Param.Optimierungsstufe, 1);
    EXPECT_FALSE(m.Param.VorritzsageLQ);
    EXPECT_TRUE(m.Param.Fverwenden);
    EXPECT_EQ(m.Param.maxAbfalllange, mm(1200));      // value 8
    EXPECT_EQ(m.Param.verwertbareRestlange, mm(800)); // value 9
    ASSERT_EQ(m.Platten.size(), 2u);
    EXPECT_EQ(m.Platten[1].Nr, 2);
    EXPECT_EQ(m.Platten[1].Stuck, mm(5.5));
    EXPECT_FALSE(m.Platten[1].STDverwenden);
    EXPECT_EQ(m.Platten[1].Bezeichnung, "Brett ÄÖÜ");
    ASSERT_EQ(m.Reste.size(), 2u);
    EXPECT_FALSE(m.Reste[1].Resteverwenden);
    ASSERT_EQ(m.Fullteile.size(), 2u);
    EXPECT_EQ(m.Fullteile[0].Bezeichnung.str(), "Füllteil groß");
    EXPECT_TRUE(m.Fullteile[0].Drehbar);
    EXPECT_FALSE(m.Fullteile[1].Fverwenden);

    // FormatMaterialFile yields the file bytes without touching the disk, so formatting is checked
    // apart from the write.
    EXPECT_EQ(FormatMaterialFile(m), readBytes(fixture("golden.vmf")));

    QTemporaryDir dir;
    const std::string out = dir.path().toStdString() + "/copy.vmf";
    ASSERT_TRUE(WriteMaterialFile(out, m));
    EXPECT_EQ(readBytes(out), readBytes(fixture("golden.vmf")));
}

TEST(MaterialFile, LineTable)
{
    // The standard board of the format description, used and blocked.
    TMatDat m = parse({"M28000 20700 50 0 100 100 150 150 0 0 \"x\"", "M28000 20700 50 0 100 100 150 150 1 0 \"x\""});
    ASSERT_EQ(m.Platten.size(), 2u);
    // Board lengths are in tenths of a millimetre: 28000 reads as 2800 mm, 50 pieces as 5 and a
    // margin of 150 as 15 mm.
    EXPECT_EQ(m.Platten[0].Lange, mm(2800));
    EXPECT_EQ(m.Platten[0].Breite, mm(2070));
    EXPECT_EQ(m.Platten[0].Stuck, mm(5));
    EXPECT_EQ(m.Platten[0].Bvorne, mm(15));
    EXPECT_TRUE(m.Platten[0].STDverwenden);
    EXPECT_FALSE(m.Platten[1].STDverwenden);

    // Ten values only: empty designation. Decimal comma and point in lengths.
    m = parse({"M28000 20700 50 0 100 100 150 150 0 0", "M12345,6 100.5 0 0 0 0 0 0 0 0 \"y\""});
    EXPECT_EQ(m.Platten[0].Bezeichnung, "");
    // A comma works like a point: 12345,6 tenths gives 1234.56 mm and 100.5 tenths gives 10.05 mm.
    EXPECT_EQ(m.Platten[1].Lange, mm(1234.56));
    EXPECT_EQ(m.Platten[1].Breite, mm(10.05));

    // Info lines: quote right after the digit, unclosed, without quotes.
    m = parse({"1\"abc\"", "2 \"open end", "3 no quotes"});
    EXPECT_EQ(m.Param.Info[1].str(), "abc");
    EXPECT_EQ(m.Param.Info[2].str(), "open end");
    EXPECT_EQ(m.Param.Info[3].str(), "");

    // Q without switches: all 1, values 8 and 9 read 0; 18 digits: 19, 20 read 0.
    m = parse({"Q1 2 3 4 5 6"});
    EXPECT_EQ(m.Param.Anschnitt, 1);
    EXPECT_TRUE(m.Param.Fverwenden);
    EXPECT_EQ(m.Param.maxAbfalllange.raw, 0);
    m = parse({"Q1 2 3 4 5 6 \"111111111111111111\" 7 8"});
    EXPECT_TRUE(m.Param.DefSagedrehzahl);
    EXPECT_FALSE(m.Param.Sageblattkuhlung);
    EXPECT_FALSE(m.Param.Fverwenden);

    // F flags 2: used, not rotatable.
    m = parse({"F1 \"a\" 10 20 3 0 2 2"});
    EXPECT_TRUE(m.Fullteile[0].Fverwenden);
    EXPECT_FALSE(m.Fullteile[0].Drehbar);

    // O9999 180: margin 18 mm, the rest 0; no Q line leaves the switches 0.
    m = parse({"O9999 180"});
    EXPECT_EQ(m.Param.Materialstarke, mm(18));
    EXPECT_EQ(m.Param.Preis.raw, 0);
    // Without a Q line the switches stay 0, unlike a Q line without a switch string, which sets
    // them to 1.
    EXPECT_EQ(m.Param.Anschnitt, 0);

    // Ignored lines; remnants with a zero size (also one written as 0) are
    // dropped; numbers made distinct.
    m = parse({"", "m1 2 3", "Xfoo", "R3 100 100 1 0 0", "R3 100 100 1 0 0", "R3 100 100 1 0 0", "R9 0 100 1 0 0",
               "R8 100 0.5 1 0 0"});
    EXPECT_TRUE(m.Platten.empty());
    // The zero-length R9 and the R8 line are dropped, leaving the three R3 lines renumbered 3, 4
    // and 5 in file order.
    ASSERT_EQ(m.Reste.size(), 3u);
    EXPECT_EQ(m.Reste[0].Nr, 3);
    EXPECT_EQ(m.Reste[1].Nr, 4);
    EXPECT_EQ(m.Reste[2].Nr, 5);
    m = parse({"R2 1 1 1 0 0", "R1 1 1 1 0 0", "R1 1 1 1 0 0"});
    // The second 1 is raised to 2 once the first 1 is passed, and on to 3,
    // past the first remnant's 2: the file is saved with numbers that read
    // back as they are.
    EXPECT_EQ(m.Reste[2].Nr, 3);

    // Malformed numbers never crash and read as 0 or up to the bad character.
    m = parse({"O1000 12x 1-2 \"\" ", "M", "F", "R"});
    // 12x is read up to the x, so 12 tenths give 1.2 mm.
    EXPECT_EQ(m.Param.Materialstarke, mm(1.2));
    // A bare M or F still adds an entry, while a bare R has no size and is dropped like any
    // remnant without one.
    EXPECT_EQ(m.Platten.size(), 1u);
    EXPECT_EQ(m.Fullteile.size(), 1u);
    EXPECT_TRUE(m.Reste.empty());
}

TEST(MaterialFile, LfOnlyAndLimits)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/lf.vmf";
    // Lines end in LF only. The list stops at MaxMatPlatten boards however many M lines follow.
    std::string text = "O1000 5 -3 1250 10 10\nP1\n";
    for (int i = 0; i < 55; ++i)
        text += "M1000 1000 10 0 0 0 0 0 0 0 \"b\"\n";
    writeBytes(path, text);
    TMatDat m;
    ASSERT_TRUE(ReadMaterialFile(path, m));
    // 5 tenths give 0.5 mm, and P1 sets Drehbarkeit to 1.
    EXPECT_EQ(m.Param.Materialstarke, mm(0.5));
    EXPECT_EQ(m.Param.Drehbarkeit, 1);
    EXPECT_EQ(m.Platten.size(), MaxMatPlatten);

    // A file an editor saved with a UTF-8 byte-order mark keeps its O line.
    writeBytes(path, "\xEF\xBB\xBF" + text);
    TMatDat marked;
    ASSERT_TRUE(ReadMaterialFile(path, marked));
    EXPECT_EQ(marked.Param.Materialstarke, mm(0.5));
    // The price of 1250 reads as 12.5, so the byte-order mark must not hide the O line's first
    // field.
    EXPECT_EQ(marked.Param.Preis, mm(12.5));

    TMatDat missing;
    int err = 0;
    // On failure the optional err argument receives a nonzero error code.
    EXPECT_FALSE(ReadMaterialFile(dir.path().toStdString() + "/none.vmf", missing, &err));
    EXPECT_NE(err, 0);
}

TEST(MaterialFile, WriterTruncatesSubstitutesAndSanitises)
{
    TMatDat m;
    m.Param.Materialstarke = mm(1234.56);
    m.Param.Nachschnittmass = mm(-1.55);
    m.Param.Anschnitt = -1;
    m.Param.Optimierungsstufe = -1;
    m.Param.Beschickung = -1;
    m.Param.Info[1] = "say \"hi\"\nthere";
    TFullteil f;
    f.Nr = 1;
    f.Bezeichnung = "a\"b";
    f.Lange = mm(10);
    m.Fullteile.push_back(f);
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/w.vmf";
    ASSERT_TRUE(WriteMaterialFile(path, m));
    // Writing changes the record itself: Anschnitt -1 becomes 2, Optimierungsstufe -1 becomes 1
    // and Beschickung -1 becomes 0, checked before the file is read.
    EXPECT_EQ(m.Param.Anschnitt, 2);
    EXPECT_EQ(m.Param.Optimierungsstufe, 1);
    EXPECT_EQ(m.Param.Beschickung, 0);
    const std::string bytes = readBytes(path);
    // 1234.56 mm is written as 12345 tenths with the hundredths dropped, and -1.55 mm as -15.
    EXPECT_EQ(bytes.substr(0, 24), "O1000 12345 -15 0 0 0\r\nP");
    // The corrected switches appear as the leading digits of the quoted string: 2, 0, then 1.
    EXPECT_NE(bytes.find("Q0 0 0 -15 0 0 \"20100000000000000000\" 0 0\r\n"), std::string::npos);
    // Double quotes in the text become single quotes and the line break becomes a space, so the
    // info stays on one quoted line.
    EXPECT_NE(bytes.find("1 \"say 'hi' there\"\r\n"), std::string::npos);

    TMatDat back;
    ASSERT_TRUE(ReadMaterialFile(path, back));
    ASSERT_EQ(back.Fullteile.size(), 1u);
    EXPECT_EQ(back.Fullteile[0].Bezeichnung.str(), "a'b");
    // The length after the text still reads 10 mm, so the substituted quote did not end the
    // designation field early.
    EXPECT_EQ(back.Fullteile[0].Lange, mm(10)); // fields after the text stay in place
}

TEST(MaterialFile, EachSwitchStaysOneDigitWhenWritten)
{
    // Configured values beyond one digit (Anschnitt=12 in Konfig.txt or a
    // material master import) would shift every later switch.
    struct Case {
        int anschnitt, fachdrehen, stufe, beschickung;
        const char* digits;
    } const cases[] = {
        {12, 3, 1, 0, "93100000000000000001"},
        {-1, 10, -1, -1, "29100000000000000001"},
        {-7, -2, 55, 99, "00900009000000000001"},
    };
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/s.vmf";
    for (const Case& c : cases) {
        TMatDat m;
        m.Param.Anschnitt = c.anschnitt;
        m.Param.fachdrehen = c.fachdrehen;
        m.Param.Optimierungsstufe = c.stufe;
        m.Param.Beschickung = c.beschickung;
        m.Param.Fverwenden = true;
        ASSERT_TRUE(WriteMaterialFile(path, m));
        const std::string bytes = readBytes(path);
        EXPECT_NE(bytes.find(std::string("\"") + c.digits + "\" 0 0\r\n"), std::string::npos) << c.digits;
        TMatDat back;
        ASSERT_TRUE(ReadMaterialFile(path, back));
        // The record keeps what was written, and reading gives it back.
        EXPECT_EQ(back.Param.Anschnitt, m.Param.Anschnitt);
        EXPECT_EQ(back.Param.fachdrehen, m.Param.fachdrehen);
        EXPECT_EQ(back.Param.Optimierungsstufe, m.Param.Optimierungsstufe);
        EXPECT_EQ(back.Param.Beschickung, m.Param.Beschickung);
        EXPECT_TRUE(back.Param.Fverwenden) << c.digits;
    }
}

TEST(MaterialFile, LinesBeyondTheListsAreCounted)
{
    TMatDat m;
    TMaterialOverflow over;
    for (std::size_t i = 0; i < MaxMatPlatten + 2; ++i)
        ReadMaterialLine("M1000 1000 10 0 0 0 0 0 0 0", m, &over);
    for (std::size_t i = 0; i < MaxMatReste; ++i)
        ReadMaterialLine("R1 100 100 1 0 0", m, &over);
    // A remnant without a size is dropped by every reader, full list or not.
    ReadMaterialLine("R1 0 100 1 0 0", m, &over);
    EXPECT_EQ(over.Reste, 0u);
    ReadMaterialLine("R1 100 100 1 0 0", m, &over);
    for (std::size_t i = 0; i < MaxMatFullteile; ++i)
        ReadMaterialLine("F1 \"a\" 10 20 3 0 0 0", m, &over);
    // The two board lines past the limit count 2. The zero-size remnant adds nothing, and the
    // remnant after a full list adds 1. Exactly MaxMatFullteile fillers fit, leaving 0.
    EXPECT_EQ(over.Platten, 2u);
    EXPECT_EQ(over.Reste, 1u);
    EXPECT_EQ(over.Fullteile, 0u);
    EXPECT_TRUE(over.Any());
    EXPECT_EQ(m.Platten.size(), MaxMatPlatten);
    EXPECT_EQ(m.Fullteile.size(), MaxMatFullteile);
}

TEST(MaterialFile, NewFileIsCreatedExclusively)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/Oak 19.vmf";
    writeBytes(path, "O1000 1 2 3 4 5\r\n");
    TMatDat m;
    int err = 0;
    // Creation fails with EEXIST on an existing file and leaves its bytes as they were.
    EXPECT_FALSE(CreateMaterialFile(path, m, &err));
    EXPECT_EQ(err, EEXIST);
    EXPECT_EQ(readBytes(path), "O1000 1 2 3 4 5\r\n");
}

TEST(MaterialFile, NamesAndLookup)
{
    // Empty or blank names are rejected, as are names with a slash, a backslash, two dots
    // anywhere, or a tab.
    for (const char* bad : {"", "  ", "../x", "a/b", "a\\b", "..", "x..y", "tab\there"})
        EXPECT_FALSE(IsValidMaterialName(bad)) << bad;
    for (const char* good : {"Oak 19", "MDF 19.5", "Spanplatte (roh)"})
        EXPECT_TRUE(IsValidMaterialName(good)) << good;

    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    writeBytes(folder + "spanplatte.vmf", "O1000\r\n");
    // Lookup ignores surrounding spaces and letter case and returns the existing file's own
    // spelling. A missing file gets the name as given plus .vmf, and an invalid name gives an
    // empty path.
    EXPECT_TRUE(MaterialFileExists(" Spanplatte ", folder));
    EXPECT_EQ(MaterialFilePath("Spanplatte", folder), folder + "spanplatte.vmf");
    EXPECT_FALSE(MaterialFileExists("MDF 19.5", folder));
    EXPECT_EQ(MaterialFilePath("MDF 19.5", folder), folder + "MDF 19.5.vmf");
    EXPECT_EQ(MaterialFilePath("../etc", folder), "");
}
