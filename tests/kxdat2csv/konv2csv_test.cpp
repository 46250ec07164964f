#include "tools/kxdat2csv/Konv2CSV.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using velto::KxdatResult;

namespace {

std::string readBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeBytes(const fs::path& p, const std::string& data)
{
    std::ofstream out(p, std::ios::binary);
    out << data;
}

const std::string Header = std::string(velto::KxCsvHeader) + "\r\n";

struct Converted {
    KxdatResult result;
    bool written;
    std::string csv;
};

// Writes input as a KXDAT file in a fresh folder, converts it and returns
// the outcome with the CSV's bytes.
Converted convert(const std::string& input, std::string_view sep = ".")
{
    QTemporaryDir dir;
    const fs::path in = fs::path(dir.path().toStdString()) / "in.kxdat";
    const fs::path out = fs::path(dir.path().toStdString()) / "in.csv";
    writeBytes(in, input);
    Converted c;
    c.result = velto::ConvertKxdatFile(in.string(), out.string(), sep);
    c.written = fs::exists(out);
    if (c.written)
        c.csv = readBytes(out);
    // Nothing but the CSV may be left beside the input.
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path().toStdString()))
        ++files;
    EXPECT_EQ(files, c.written ? 2 : 1);
    return c;
}

} // namespace

TEST(Konv2Csv, GoldenFixtureConvertsByteExact)
{
    // fixtures/job.expected.csv, worked out by hand from job.kxdat:
    // - row 1: HDR1 job JOB42; CTL1 unit M; quantity 2.9 → 2; field 3
    //   width 600.0, field 4 length 1200.25 → "1200.3" (half away from
    //   zero); PRT2 coating A OAK-A, material EICHE, coating I OAK-I; PRT3
    //   flags "1Y00" set right (c1/d1, i1) and front (c2/d2, i2); PRT4
    //   a:b/c/d and e/f; the PAT1 plan record is skipped; PRT5 "Y" → 0.
    // - row 2: lower-case prt1; -1.5 → -1; ELNr "x8" → 0; empty material
    //   → "rob"; flags "y1": lower-case y sets nothing, "1" sets front with
    //   empty codes → "/" and info "front"; empty grain → CTL1 default N
    //   → Drehbar 1.
    // - row 3: second HDR1 → JOB43; CTL1 inches: width 10 → 254.0, length
    //   0.05 → 1.27 → "1.3"; 78-letter info cut to 63; empty grain →
    //   default Y → 0.
    // - THK1 is not carried: Dicke 0.0; the PRT1 after END is not read.
    const fs::path dir = fs::path(VELTO_TEST_DIR) / "fixtures";
    const Converted c = convert(readBytes(dir / "job.kxdat"));
    ASSERT_EQ(c.result, KxdatResult::Converted);
    EXPECT_EQ(c.csv, readBytes(dir / "job.expected.csv"));
}

struct RowCase {
    const char* name;
    std::string input;     // KXDAT lines
    std::string rows;      // expected CSV lines after the header
};

class Konv2CsvRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(Konv2CsvRows, RecordsBecomeRows)
{
    const RowCase& rc = GetParam();
    const Converted c = convert(rc.input);
    ASSERT_EQ(c.result, KxdatResult::Converted);
    EXPECT_EQ(c.csv, Header + rc.rows);
}

// Column order of a row: AufKB PlaKB ELNr AufPos Teilbez Stuck ZusLange
// ZusBreite Drehbar BelagIKb BelagAKb | V: Kb Info Art | H | L | R |
// ZusInfo TInfo1 TInfo2 Dicke. A bare part is therefore
// ";;0;;;<n>;<L>;<B>;0;;;;;0;;;0;;;0;;;0;;;;0.0".
INSTANTIATE_TEST_SUITE_P(Table, Konv2CsvRows, ::testing::Values(
    // No CTL1: the unit letter is empty, so every length is 0.
    RowCase{"NoUnit", "PRT1,1,0,600,1200\n",
            ";;0;;;1;0.0;0.0;0;;;;;0;;;0;;;0;;;0;;;;0.0\r\n"},
    // Unit letters are case-sensitive: "m" multiplies by 0.
    RowCase{"LowerUnit", "CTL1,m,m,N\nPRT1,1,0,600,1200\n",
            ";;0;;;1;0.0;0.0;0;;;;;0;;;0;;;0;;;0;;;;0.0\r\n"},
    // Inches: field 3 is the width 10 × 25.4 = 254.0, field 4 the length
    // 2 × 25.4 = 50.8.
    RowCase{"Inches", "CTL1,D,M,N\nPRT1,1,0,10,2\n",
            ";;0;;;1;50.8;254.0;0;;;;;0;;;0;;;0;;;0;;;;0.0\r\n"},
    // One decimal from the exact value, halves away from zero:
    // 1200.25 → 1200.3; 0.04999 is first taken to the nearest 1/10000 mm,
    // 0.0500, and then → 0.1; -1200.25 → -1200.3; -0.04 → 0.0 (no sign on
    // a zero).
    RowCase{"Rounding", "CTL1,M\nPRT1,1,0,0.04999,1200.25\nPRT1,1,0,-0.04,-1200.25\n",
            ";;0;;;1;1200.3;0.1;0;;;;;0;;;0;;;0;;;0;;;;0.0\r\n"
            ";;0;;;1;-1200.3;0.0;0;;;;;0;;;0;;;0;;;0;;;;0.0\r\n"},
    // Quantity and element number are cut toward zero; a text that is not
    // a number (".5", "5.", "x8", "1,5" splits at the comma) gives 0;
    // exponents and a "+" sign are numbers. Rows: Stuck 2 ELNr -1,
    // Stuck 0 ELNr 0, Stuck 10 ELNr 3, Stuck 0 ELNr 0.
    RowCase{"Numbers",
            "PRT1,2.9,0,0,0,0,,,-1.5\nPRT1,.5,0,0,0,0,,,x8\nPRT1,1e1,0,0,0,0,,,+3.99\n"
            "PRT1,5.,0,0,0,0,,,1E\n",
            ";;-1;;;2;0.0;0.0;0;;;;;0;;;0;;;0;;;0;;;;0.0\r\n"
            ";;0;;;0;0.0;0.0;0;;;;;0;;;0;;;0;;;0;;;;0.0\r\n"
            ";;3;;;10;0.0;0.0;0;;;;;0;;;0;;;0;;;0;;;;0.0\r\n"
            ";;0;;;0;0.0;0.0;0;;;;;0;;;0;;;0;;;0;;;;0.0\r\n"},
    // Edge flags in the order right, front, left, back. "1Y": right and
    // front set; "y1": lower-case y sets nothing, so front only, with both
    // codes empty giving "/"; "": none; "0001": back only. A set edge is
    // kind 2, code = group fields 2 "/" 3, information = group field 1.
    RowCase{"Edges",
            "PRT1,1\nPRT3,1Y,ri,ra,rb,vi,va,vb,li,la,lb,hi,ha,hb\n"
            "PRT1,1\nPRT3,y1,ri,ra,rb,,,,li,la,lb\n"
            "PRT1,1\nPRT3,,ri,ra,rb,vi,va,vb,li,la,lb,hi,ha,hb\n"
            "PRT1,1\nPRT3,0001,ri,ra,rb,vi,va,vb,li,la,lb,hi,ha,hb\n",
            ";;0;;;1;0.0;0.0;0;;;va/vb;vi;2;;;0;;;0;ra/rb;ri;2;;;;0.0\r\n"
            ";;0;;;1;0.0;0.0;0;;;/;;2;;;0;;;0;;;0;;;;0.0\r\n"
            ";;0;;;1;0.0;0.0;0;;;;;0;;;0;;;0;;;0;;;;0.0\r\n"
            ";;0;;;1;0.0;0.0;0;;;;;0;ha/hb;hi;2;;;0;;;0;;;;0.0\r\n"},
    // PRT2: field 2 coating A, field 3 material ("rob" when empty), field 4
    // coating I; a part without PRT2 keeps an empty material.
    RowCase{"Material",
            "PRT1,1\nPRT2,0,CA,MAT,CI\nPRT1,1\nPRT2,0,,,\nPRT1,1\n",
            ";MAT;0;;;1;0.0;0.0;0;CI;CA;;;0;;;0;;;0;;;0;;;;0.0\r\n"
            ";rob;0;;;1;0.0;0.0;0;;;;;0;;;0;;;0;;;0;;;;0.0\r\n"
            ";;0;;;1;0.0;0.0;0;;;;;0;;;0;;;0;;;0;;;;0.0\r\n"},
    // Drehbar: "Y"/"y" → 0, anything else → 1; an empty grain takes the
    // CTL1 default (here Y → 0); no PRT5 → 0.
    RowCase{"Grain",
            "CTL1,M,M,Y\nPRT1,1\nPRT5,0,\nPRT1,1\nPRT5,0,N\nPRT1,1\nPRT5,0,y\nPRT1,1\n",
            ";;0;;;1;0.0;0.0;0;;;;;0;;;0;;;0;;;0;;;;0.0\r\n"
            ";;0;;;1;0.0;0.0;1;;;;;0;;;0;;;0;;;0;;;;0.0\r\n"
            ";;0;;;1;0.0;0.0;0;;;;;0;;;0;;;0;;;0;;;;0.0\r\n"
            ";;0;;;1;0.0;0.0;0;;;;;0;;;0;;;0;;;0;;;;0.0\r\n"},
    // A second HDR1 changes the job code of later parts only; lower-case
    // tags count; everything after END is ignored.
    RowCase{"HeaderAndEnd",
            "hdr1,H,JOB1\nPRT1,1\nHdr1,H,JOB2\nprt1,2\nend\nPRT1,3\n",
            "JOB1;;0;;;1;0.0;0.0;0;;;;;0;;;0;;;0;;;0;;;;0.0\r\n"
            "JOB2;;0;;;2;0.0;0.0;0;;;;;0;;;0;;;0;;;0;;;;0.0\r\n"},
    // PRT1 texts: field 6 designation, 7 position, 9 extra information; a
    // field of 66 characters is cut to 63. PRT4: TInfo1 = 1:2/3/4 cut to 63
    // after joining (60 + ":b/c/d" = 66 → 60 "x" + ":b/"), TInfo2 = 5/6.
    RowCase{"TextsAndCaps",
            "PRT1,1,0,0,0,0,Side,P1,0," + std::string(66, 'z') + "\n"
            "PRT4," + std::string(60, 'x') + ",b,c,d,e,f\n",
            ";;0;P1;Side;1;0.0;0.0;0;;;;;0;;;0;;;0;;;0;" + std::string(63, 'z') + ";"
            + std::string(60, 'x') + ":b/;e/f;0.0\r\n"},
    // Bytes pass unchanged (no code-page conversion); CR vanishes anywhere
    // in a line; fields are trimmed of blanks and tabs; quotes do not
    // protect a comma ("a,b" gives AufPos "a and ELNr b", not a number:
    // 0); a semicolon in a text becomes a comma so that it cannot open a
    // new column; the last line needs no LF.
    RowCase{"Bytes",
            "PRT1,1,0,0,0,0,\t T\xE4r\r 1 ,\"a,b\",x;y",
            ";;0;\"a;T\xE4r 1;1;0.0;0.0;0;;;;;0;;;0;;;0;;;0;x,y;;;0.0\r\n"}
), [](const ::testing::TestParamInfo<RowCase>& i) { return std::string(i.param.name); });

TEST(Konv2Csv, DecimalSeparatorIsTheCallers)
{
    // The program passes the system's separator; 1200.25 mm → "1200,3".
    const Converted c = convert("CTL1,M\nPRT1,1,0,600,1200.25\n", ",");
    ASSERT_EQ(c.result, KxdatResult::Converted);
    EXPECT_EQ(c.csv, Header + ";;0;;;1;1200,3;600,0;0;;;;;0;;;0;;;0;;;0;;;;0,0\r\n");
}

TEST(Konv2Csv, FailuresLeaveNoCsv)
{
    struct Case { const char* name; std::string input; KxdatResult result; };
    const Case cases[] = {
        // Records without a part: nothing to write, nothing to report.
        {"no PRT1", "HDR1,A,B\nCTL1,M,M,N\nTHK1,18\nPAT1,1\n", KxdatResult::NoParts},
        {"empty file", "", KxdatResult::NoParts},
        {"only END", "END\nPRT1,1\n", KxdatResult::NoParts},
        // Part records need a part.
        {"PRT2 first", "PRT2,0,A,B,C\nPRT1,1\n", KxdatResult::ReadFailed},
        {"PRT5 first", "prt5,0,Y\n", KxdatResult::ReadFailed},
        // Values the record cannot hold.
        {"Stuck too large", "PRT1,3e9\n", KxdatResult::ReadFailed},
        {"ELNr overflow", "PRT1,1,0,0,0,0,,,1e400\n", KxdatResult::ReadFailed},
        {"length overflow", "CTL1,M\nPRT1,1,0,1e300,1\n", KxdatResult::ReadFailed},
        // Lines ended with CR alone: every CR dropped, the file is one line
        // of glued records and no part is read; told, not taken for a file
        // without parts.
        {"CR-only line ends", "HDR1,A,B\rCTL1,M,M,N\rPRT1,1,0,10,20\rEND\r", KxdatResult::NoRecords},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Converted r = convert(c.input);
        EXPECT_EQ(r.result, c.result);
        EXPECT_FALSE(r.written);
    }
    // A stray CR where lines end with LF, and CRs at the very end: nothing
    // glued, every CR dropped as the reader always does.
    EXPECT_EQ(convert("PRT1,1,0,1\r0,20\n").result, KxdatResult::Converted);
    EXPECT_EQ(convert("PRT1,1,0,10,20\r\r").result, KxdatResult::Converted);
}

TEST(Konv2Csv, OutOfRangeInAnUnusedOrUnitlessFieldIsHarmless)
{
    // Field 2 is not used, the thickness is not carried, and without a
    // unit letter a length is 0 however large.
    const Converted c = convert("THK1,1e999\nPRT1,1,1e999,1e999,1e-999\n");
    ASSERT_EQ(c.result, KxdatResult::Converted);
    EXPECT_EQ(c.csv, Header + ";;0;;;1;0.0;0.0;0;;;;;0;;;0;;;0;;;0;;;;0.0\r\n");
}

TEST(Konv2Csv, GarbageInputDoesNotCrash)
{
    std::string junk;
    unsigned x = 12345;
    for (int i = 0; i < 20000; ++i) {
        x = x * 1103515245u + 12345u;
        junk.push_back(static_cast<char>(x >> 16));
        if (i % 97 == 0)
            junk += "\nPRT3,1111,";
    }
    const Converted c = convert("PRT1,1\n" + junk);
    EXPECT_TRUE(c.result == KxdatResult::Converted || c.result == KxdatResult::ReadFailed);
}

TEST(Konv2Csv, OpenAndWriteFailures)
{
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    EXPECT_EQ(velto::ConvertKxdatFile(base + "/missing.kxdat", base + "/missing.csv"),
              KxdatResult::OpenFailed);

    writeBytes(base + "/in.kxdat", "PRT1,1\n");
    EXPECT_EQ(velto::ConvertKxdatFile(base + "/in.kxdat", base + "/nofolder/in.csv"),
              KxdatResult::WriteFailed);
    // The output name is a folder: rename fails and the temporary file is
    // removed again.
    fs::create_directory(base + "/in.csv");
    fs::create_directory(base + "/in.csv/x");
    EXPECT_EQ(velto::ConvertKxdatFile(base + "/in.kxdat", base + "/in.csv"),
              KxdatResult::WriteFailed);
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(base))
        ++files;
    EXPECT_EQ(files, 2);
}

TEST(Konv2Csv, APipeOrAFolderAsInputFailsWithoutWaiting)
{
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    ASSERT_EQ(::mkfifo((base + "/pipe.kxdat").c_str(), 0600), 0);
    fs::create_directory(base + "/folder.kxdat");
    for (const std::string name : {"pipe", "folder"}) {
        SCOPED_TRACE(name);
        const std::string in = base + "/" + name + ".kxdat";
        auto done = std::async(std::launch::async, [&] { return velto::ConvertKxdatFile(in, base + "/out.csv"); });
        const bool waited = done.wait_for(std::chrono::seconds(10)) != std::future_status::ready;
        // A converter waiting for a writer is released, so that the test ends.
        while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
            if (const int fd = ::open(in.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0)
                ::close(fd);
        EXPECT_FALSE(waited);
        EXPECT_EQ(done.get(), KxdatResult::OpenFailed);
        EXPECT_FALSE(fs::exists(base + "/out.csv"));
    }
}

TEST(Konv2Csv, NeverWritesOverItsInput)
{
    QTemporaryDir dir;
    const std::string in = dir.path().toStdString() + "/job.csv";
    writeBytes(in, "PRT1,1\n");
    EXPECT_EQ(velto::ConvertKxdatFile(in, velto::CsvPathFor(in)), KxdatResult::ReadFailed);
    EXPECT_EQ(readBytes(in), "PRT1,1\n");
}

TEST(Konv2Csv, ReplacesAnExistingCsv)
{
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    writeBytes(base + "/in.kxdat", "PRT1,4\n");
    writeBytes(base + "/in.csv", std::string(5000, 'o'));
    ASSERT_EQ(velto::ConvertKxdatFile(base + "/in.kxdat", base + "/in.csv"), KxdatResult::Converted);
    EXPECT_EQ(readBytes(base + "/in.csv"),
              Header + ";;0;;;4;0.0;0.0;0;;;;;0;;;0;;;0;;;0;;;;0.0\r\n");
}

TEST(Konv2Csv, TextToFloatGrammar)
{
    const std::pair<const char*, double> cases[] = {
        {"12", 12}, {"-1.5", -1.5}, {"+2.25", 2.25}, {"1e3", 1000}, {"2.5E-1", 0.25},
        {"007.50", 7.5},
        // Not numbers: 0.
        {"", 0}, {".5", 0}, {"5.", 0}, {"1e", 0}, {"1e+", 0}, {"1,5", 0}, {"1 5", 0},
        {"inf", 0}, {"nan", 0}, {"0x10", 0}, {"--1", 0}, {"1.2.3", 0},
        // Beyond double: tiny underflows to 0.
        {"1e-400", 0}, {"0.0000e999", 0},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(velto::TextToFloat(text), value) << text;
    EXPECT_EQ(velto::TextToFloat("1e400"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(velto::TextToFloat("-0.01e311"), -std::numeric_limits<double>::infinity());
}

TEST(Konv2Csv, NextFieldWalksTheLine)
{
    const std::string line = " a ,,\tb\t,";
    std::size_t pos = 0;
    EXPECT_EQ(velto::NextField(pos, line), "a");
    EXPECT_EQ(velto::NextField(pos, line), "");
    EXPECT_EQ(velto::NextField(pos, line), "b");
    EXPECT_EQ(velto::NextField(pos, line), "");   // after the last comma
    EXPECT_EQ(velto::NextField(pos, line), "");   // beyond the end
}

TEST(Konv2Csv, CsvPathReplacesTheLastExtension)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/a/job.kxdat", "/a/job.csv"},
        {"/a/job.tar.kx", "/a/job.tar.csv"},
        {"/a.b/job", "/a.b/job.csv"},
        {"job", "job.csv"},
        {"/a/job.", "/a/job.csv"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(velto::CsvPathFor(in), out) << in;
}

TEST(Konv2Csv, AByteOrderMarkOrCrLfGiveTheSameRowsAndUtf16IsRefused)
{
    const std::string lines[] = {"HDR1,A,JOB7", "CTL1,M,M,N", "PRT1,2,0,600,1200", "PRT2,0,,EICHE,", "PRT1,1,0,10,20"};
    auto joined = [&](const std::string& end) {
        std::string s;
        for (const std::string& l : lines)
            s += l + end;
        return s;
    };
    const Converted plain = convert(joined("\n"));
    ASSERT_EQ(plain.result, KxdatResult::Converted);
    ASSERT_NE(plain.csv.find("JOB7;EICHE"), std::string::npos);

    struct Case { const char* name; std::string input; };
    const Case same[] = {
        {"CR LF", joined("\r\n")},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF" + joined("\r\n")},
    };
    for (const Case& c : same) {
        SCOPED_TRACE(c.name);
        const Converted r = convert(c.input);
        EXPECT_EQ(r.result, KxdatResult::Converted);
        EXPECT_EQ(r.csv, plain.csv);
    }

    // UTF-16, with or without its mark: refused with the read error rather
    // than read as a file without parts.
    auto utf16 = [](const std::string& s, bool mark) {
        std::string out = mark ? std::string("\xFF\xFE") : std::string();
        for (char ch : s) {
            out.push_back(ch);
            out.push_back('\0');
        }
        return out;
    };
    for (const bool mark : {true, false}) {
        SCOPED_TRACE(mark ? "UTF-16 with mark" : "UTF-16 without mark");
        const Converted r = convert(utf16(joined("\r\n"), mark));
        EXPECT_EQ(r.result, KxdatResult::ReadFailed);
        EXPECT_FALSE(r.written);
    }
}

// A NUL ends the read of its line at once: the line is refused without a
// byte after the NUL read, however much follows.
TEST(Konv2Csv, ANulIsRefusedWithoutReadingFurther)
{
    const std::string tail(1 << 20, 'x');
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    const std::string bytes = std::string("PRT1,1\r\0", 8) + tail + "\nPRT1,2\n";
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::rewind(f);
    std::string line;
    EXPECT_EQ(velto::ReadKxdatLine(f, line), 8u);
    EXPECT_EQ(line, std::string("PRT1,1\0", 7));
    EXPECT_EQ(std::ftell(f), 8);
    std::fclose(f);

    const Converted c = convert(bytes);
    EXPECT_EQ(c.result, KxdatResult::ReadFailed);
    EXPECT_FALSE(c.written);
}

// A line of up to KxMaxLineBytes is a record; one byte more is no record,
// and the read of it stops there: the file is refused without the rest
// of it read, however long it is.
TEST(Konv2Csv, ALineBeyondTheBoundIsRefusedWithoutReadingFurther)
{
    const std::string part = "PRT1,1,0,10,20,0,a,b,1,";
    const std::string atBound = part + std::string(velto::KxMaxLineBytes - part.size(), 'x');
    EXPECT_EQ(convert(atBound + "\r\n").result, KxdatResult::Converted);
    EXPECT_EQ(convert(atBound + "x\r\nPRT1,2\r\n").result, KxdatResult::ReadFailed);

    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    const std::string noLineFeed(4 * velto::KxMaxLineBytes, 'x');
    ASSERT_EQ(std::fwrite(noLineFeed.data(), 1, noLineFeed.size(), f), noLineFeed.size());
    std::rewind(f);
    std::string line;
    EXPECT_EQ(velto::ReadKxdatLine(f, line), velto::KxMaxLineBytes + 1);
    EXPECT_EQ(line.size(), velto::KxMaxLineBytes + 1);
    std::fclose(f);
}
