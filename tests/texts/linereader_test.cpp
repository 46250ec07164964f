#include "common/LineReader.h"

#include "platform/CodePage.h"
#include "tests/support/TextLines.h"

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <variant>
#include <vector>

using namespace velto;

namespace {

Currency C(double v) { return Currency::fromRaw(static_cast<std::int64_t>(v * 10000 + (v < 0 ? -0.5 : 0.5))); }

} // namespace

TEST(LineReader, ReadsLinesWithCrLfLfEmptyLinesAndNoFinalLineFeed)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/lines.txt";
    {
        std::ofstream f(path, std::ios::binary);
        // cp1252: "\xE4" is ä
        f << "M2800 2070\r\n\r\nF12 \"T\xE4r A\"\n\nlast";
    }
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    struct Row { int bytes; const char* line; };
    const Row rows[] = {{12, "M2800 2070"}, {2, ""}, {12, "F12 \"Tär A\""}, {1, ""}, {4, "last"}, {0, ""}};
    for (const Row& r : rows) {
        std::string line = "junk";
        EXPECT_EQ(ReadFileLine(fd, line), r.bytes) << r.line;
        EXPECT_EQ(line, r.line);
    }
    // The file position is right after the consumed bytes, so the caller
    // can go on with its own reads or writes on the same handle.
    ::lseek(fd, 0, SEEK_SET);
    std::string line;
    ReadFileLine(fd, line);
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 12);
    ::close(fd);

    // A pipe cannot seek: nothing beyond the line end is taken from it.
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    ASSERT_EQ(::write(p[1], "ab\ncd\n", 6), 6);
    ::close(p[1]);
    EXPECT_EQ(ReadFileLine(p[0], line), 3);
    EXPECT_EQ(line, "ab");
    EXPECT_EQ(ReadFileLine(p[0], line), 3);
    EXPECT_EQ(line, "cd");
    EXPECT_EQ(ReadFileLine(p[0], line), 0);
    ::close(p[0]);
}

namespace {

// The lines of Bytes as ReadFileLine gives them, each call checked to leave
// the file position right after what it consumed.
std::vector<std::string> readAllLines(const std::string& Bytes)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/lines.txt";
    {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f << Bytes;
    }
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::vector<std::string> read;
    std::size_t consumed = 0;
    std::string line;
    for (int n; (n = ReadFileLine(fd, line)) > 0;) {
        read.push_back(line);
        consumed += static_cast<std::size_t>(n);
        EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), static_cast<off_t>(consumed));
    }
    ::close(fd);
    EXPECT_EQ(consumed, Bytes.size());
    return read;
}

// The lines of Bytes as the readers of whole files give them: TFileLines
// on the open file, and TTextLines on the bytes in memory.
std::vector<std::string> wholeFileLines(const std::string& Bytes)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/lines.txt";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << Bytes;
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::vector<std::string> read, inMemory;
    std::string line;
    for (TFileLines lines(fd); lines.Next(line);)
        read.push_back(line);
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), static_cast<off_t>(Bytes.size()));
    ::close(fd);
    for (TTextLines lines(Bytes); lines.Next(line);)
        inMemory.push_back(line);
    EXPECT_EQ(inMemory, read);
    // The same as views, each line read again from its start with Seek, and
    // undecoded the lines of SplitLines.
    std::vector<std::string> views;
    std::vector<std::size_t> starts;
    TTextLines lines(Bytes);
    for (std::string_view view; starts.push_back(lines.Position()), lines.Next(view);)
        views.emplace_back(view);
    EXPECT_EQ(views, read);
    for (std::size_t i = 0; i < views.size(); ++i) {
        std::string_view view;
        lines.Seek(starts[i]);
        EXPECT_TRUE(lines.Next(view));
        EXPECT_EQ(view, views[i]);
    }
    std::vector<std::string> raw;
    for (TTextLines undecoded(Bytes, 0, false); undecoded.Next(line);)
        raw.push_back(line);
    EXPECT_EQ(raw, SplitLines(Bytes));
    return read;
}

// From every line start that ReadFileLine reaches, TTextLines reads the same
// lines and ends each where ReadFileLine leaves the file position.
void sameFromEveryLineStart(const std::string& Bytes)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/lines.txt";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << Bytes;
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::vector<off_t> starts{0};
    std::string line;
    while (ReadFileLine(fd, line) > 0)
        starts.push_back(::lseek(fd, 0, SEEK_CUR));
    for (const off_t from : starts) {
        SCOPED_TRACE(from);
        ::lseek(fd, from, SEEK_SET);
        TTextLines inMemory(Bytes, static_cast<std::size_t>(from));
        std::string other;
        for (int n; (n = ReadFileLine(fd, line)) > 0;) {
            ASSERT_TRUE(inMemory.Next(other));
            EXPECT_EQ(other, line);
            EXPECT_EQ(static_cast<off_t>(inMemory.Position()), ::lseek(fd, 0, SEEK_CUR));
        }
        EXPECT_FALSE(inMemory.Next(other));
    }
    ::close(fd);
}

} // namespace

// Line ends of files from other systems: a file with a line feed anywhere
// ends its lines at line feeds and drops every carriage return, also one
// inside a line; a file without line feeds ends its lines at carriage
// returns. A UTF-8 byte-order mark is not part of the first line.
TEST(LineReader, LoneCarriageReturnEndsLinesOnlyInFilesWithoutLineFeeds)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const std::string longLine(4095, 'x');
    const std::string longer(70000, 'y'); // beyond what one read takes
    const std::string run(5000, '\r');
    const Case cases[] = {
        {"CR only", "a 1\rb 2\r\rc", {"a 1", "b 2", "", "c"}},
        {"lone CR in CR LF", "a\r\nb\rc\r\nd\r\n", {"a", "bc", "d"}},
        {"CR in a field, LF file", "E 1 \"T\xFCr\rblatt\" 5\nE 2\n", {"E 1 \"Türblatt\" 5", "E 2"}},
        {"mixed, CR last", "a\r\nb\rc\nd\re\r", {"a", "bc", "de"}},
        {"CR CR LF", "a\r\r\nb\n", {"a", "b"}},
        {"CR at the end", "a\r", {"a"}},
        {"CR LF across a read", longLine + "\r\nb\r\n", {longLine, "b"}},
        {"CR alone across a read", longLine + "\rb", {longLine, "b"}},
        {"CR alone after a long line", longer + "\r" + longer, {longer, longer}},
        {"a run of CRs in a line", "a" + run + "b\r\nc", {"ab", "c"}},
        {"a run of CRs alone", run, std::vector<std::string>(run.size(), "")},
        {"LF only after the last CR", run + "\n", {""}},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBFO1000 5\r\nP1\r\n", {"O1000 5", "P1"}},
        {"byte-order mark, CR only", "\xEF\xBB\xBFO1000 5\rP1", {"O1000 5", "P1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeLines(c.bytes), c.lines);
        EXPECT_EQ(SplitLines(c.bytes).size(), c.lines.size());
        EXPECT_EQ(readAllLines(c.bytes), c.lines);
        EXPECT_EQ(wholeFileLines(c.bytes), c.lines);
        if (c.lines.size() < 50)
            sameFromEveryLineStart(c.bytes);
    }
    // A byte-order mark alone is one empty line.
    EXPECT_EQ(wholeFileLines("\xEF\xBB\xBF"), std::vector<std::string>{""});
    EXPECT_EQ(readAllLines("\xEF\xBB\xBF"), std::vector<std::string>{""});

    // Read from the start of a line the caller seeked to, as the result
    // reader does with its plan offsets.
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/seek.txt";
    {
        std::ofstream f(path, std::ios::binary);
        f << "a\rb\r\nc\rd\r\n";
    }
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::string line;
    ::lseek(fd, 5, SEEK_SET);
    EXPECT_EQ(ReadFileLine(fd, line), 5);
    EXPECT_EQ(line, "cd");
    ::close(fd);
}

// A file that announces UTF-8 by its byte-order mark is read as UTF-8; any
// other in the system code page. A byte of the mark's file that is no
// UTF-8 (a line added by a program writing the code page) is read from the
// code page, so nothing is lost.
TEST(LineReader, ReadsUtf8WhereTheByteOrderMarkSaysSo)
{
    const std::string utf8 = "1 \"Eiche geölt Süd\"\r\nM \"Größe\"\r\nF1 \"Türblatt groß\"\r\n";
    const std::vector<std::string> lines = {"1 \"Eiche geölt Süd\"", "M \"Größe\"", "F1 \"Türblatt groß\""};
    EXPECT_EQ(DecodeLines("\xEF\xBB\xBF" + utf8), lines);
    EXPECT_EQ(readAllLines("\xEF\xBB\xBF" + utf8), lines);
    // Without the mark the same bytes are code-page text.
    EXPECT_EQ(DecodeLines(utf8)[1], "M \"GrÃ¶ÃŸe\"");
    EXPECT_EQ(readAllLines(utf8)[1], "M \"GrÃ¶ÃŸe\"");
    // A code-page byte in a UTF-8 file, in a later line.
    const std::string mixed = "\xEF\xBB\xBF" "1 \"S\xC3\xBC" "d\"\r\n2 \"K\xFC" "che\"\r\n";
    EXPECT_EQ(readAllLines(mixed), (std::vector<std::string>{"1 \"Süd\"", "2 \"Küche\""}));
    EXPECT_EQ(DecodeLines(mixed), readAllLines(mixed));
    EXPECT_EQ(wholeFileLines(mixed), readAllLines(mixed));
}

// One line read field by field, as the file readers do.
TEST(LineReader, PositionalFieldsInOrder)
{
    const std::string line = "F12 \"Tür A\" 2800  70,5   \"\" 9";
    int n = 1;
    EXPECT_EQ(GetFieldInt(n, line), 12);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(GetFieldStr(n, line), "Tür A"); // the blank inside quotes is no separator
    EXPECT_EQ(GetFieldCurr(n, line), C(2800));
    EXPECT_EQ(GetFieldCurr(n, line), C(70.5)); // two blanks are one separator
    EXPECT_EQ(GetFieldStr(n, line), "");       // an empty quoted field
    EXPECT_EQ(GetFieldInt(n, line), 9);
    EXPECT_EQ(GetFieldInt(n, line), 0);        // beyond the end
    EXPECT_EQ(GetFieldStr(n, line), "");
    EXPECT_EQ(n, 9);
}

TEST(LineReader, FieldParsersTable)
{
    struct Case { const char* line; int field; std::variant<int, double, std::string> expect; char kind; };
    const Case cases[] = {
        {"M2800  2070", 2, 2070.0, 'c'},
        {"M2800 2070", 1, 2800.0, 'c'},
        {"M12,5", 1, 12.5, 'c'},
        {"M12.5", 1, 12.5, 'c'},
        {"M12a 3", 1, 12.0, 'c'},
        {"M1-2", 1, 0.0, 'c'},
        {"M-3.25 x", 1, -3.25, 'c'},
        {"M2800", 0, 0.0, 'c'},
        {"M2800", 2, 0.0, 'c'},
        {"Mabc 5", 1, 0.0, 'c'},
        {"  M7 8", 2, 8.0, 'c'},       // leading blanks are not a separator here
        {"12 34", 0, 12, 'i'},
        {"M-15 3", 1, -15, 'i'},
        {"M1-2", 1, 0, 'i'},
        {"M12x", 1, 12, 'i'},
        {"M", 1, 0, 'i'},
        {"", 1, 0, 'i'},
        {"\"Zuta2000\" 3 \"Kunde\"", 0, std::string("Zuta2000"), 's'},
        {"A1 2 \"x\"", 2, std::string("x"), 's'},  // an unquoted field gives the next quoted text
        {"A1 \"a b\" \"c\"", 3, std::string("c"), 's'},
        {"A1 2 3", 2, std::string(""), 's'},
        {"A1 \"open", 2, std::string("open"), 's'},
    };
    for (const Case& c : cases) {
        int n = c.field;
        SCOPED_TRACE(std::string(c.line) + " field " + std::to_string(c.field));
        switch (c.kind) {
        case 'c': EXPECT_EQ(GetFieldCurr(n, c.line), C(std::get<double>(c.expect))); break;
        case 'i': EXPECT_EQ(GetFieldInt(n, c.line), std::get<int>(c.expect)); break;
        case 's': EXPECT_EQ(GetFieldStr(n, c.line), std::get<std::string>(c.expect)); break;
        }
        EXPECT_EQ(n, c.field + 1);
    }
}

TEST(LineReader, DigitFlags)
{
    const std::string line = "B5 \"0101\"";
    int d = 0;
    std::vector<int> got;
    for (int k = 0; k < 7; ++k)
        got.push_back(GetFieldDigit(2, d, line));
    EXPECT_EQ(got, (std::vector<int>{0, 1, 0, 1, 0, 1, 1})); // closing quote 0, then past the end 1
    EXPECT_EQ(d, 7);

    // The flags of a field in the middle: nothing after its closing quote counts.
    const std::string mid = "B\"Ä\" \"10\" 77";
    d = 0;
    EXPECT_EQ(GetFieldDigit(2, d, mid), 1);
    EXPECT_EQ(GetFieldDigit(2, d, mid), 0);
    EXPECT_EQ(GetFieldDigit(2, d, mid), 0);
    EXPECT_EQ(GetFieldDigit(2, d, mid), 0);
    EXPECT_EQ(GetFieldDigit(2, d, mid), 0); // '7' of the next field
    d = 0;
    EXPECT_EQ(GetFieldDigit(5, d, mid), 1); // no such field
}

TEST(LineReader, QuotedTaggedAndLabelFields)
{
    EXPECT_EQ(GetQuotedText(0, "1\"Ein Text\" x"), "Ein Text");
    EXPECT_EQ(GetQuotedText(0, "1\"offen"), "offen");
    EXPECT_EQ(GetQuotedText(0, "1 kein"), "");

    const std::string nc = "P X-15 L2800,5 T\"a X b\" K1 2 3";
    EXPECT_TRUE(HasTag(nc, "L"));
    EXPECT_FALSE(HasTag(nc, "b")); // only inside quotes
    EXPECT_EQ(GetTagInt(nc, "X"), 15);
    EXPECT_EQ(GetTagCurr(nc, "L"), C(2800.5));
    EXPECT_EQ(GetTagCurr("L5 L7", "L"), C(7)); // searched from the second character
    EXPECT_EQ(GetTagStr(nc, "T"), "a X b");
    EXPECT_EQ(GetTagStr(nc, "Q"), "");
    EXPECT_EQ(GetTagInt(nc, "Q"), 0);
    EXPECT_EQ(GetTagInt("X99999999999", "X"), 0);
    EXPECT_EQ(GetTagIntN(nc, "K", 2), 2);
    EXPECT_EQ(GetTagIntN(nc, "K", 9), 3);
    EXPECT_EQ(GetTagIntN("K1  3", "K", 2), 0); // two blanks enclose an empty token

    EXPECT_EQ(GetLabelValue(2, "x:a;x:b;"), "b");
    EXPECT_EQ(GetLabelValue(1, "x:C:\\f;"), "C:\\f");
    EXPECT_EQ(GetLabelValue(3, "x:a;x:b;"), "");
    EXPECT_EQ(GetLabelValue(2, "x:a;x:b"), "b");
    EXPECT_EQ(GetLabelInt(2, -1, "a:1;b:22;"), 22);
    EXPECT_EQ(GetLabelInt(2, -1, "a:C:5;"), 5);  // every colon counts here
    EXPECT_EQ(GetLabelInt(3, -1, "a:1;b:2;"), -1);
    EXPECT_EQ(GetLabelInt(2, -1, "a:1;b:2"), -1); // no ";" after it
    EXPECT_EQ(GetLabelInt(1, -1, "a:x;"), -1);
}

TEST(LineReader, ScalarConversions)
{
    struct CurrCase { const char* text; std::int64_t raw; };
    const CurrCase currs[] = {
        {"12,5", 125000}, {" 1 2.5 ", 125000}, {"-0.00005", 0}, {"0.00015", 2}, {"0.00025", 2},
        {"0.000251", 3}, {"-2.5", -25000}, {".5", 5000}, {"5.", 50000}, {"", 0}, {"-", 0}, {".", 0},
        {"1.2.3", 0}, {"1-", 0}, {"--1", 0}, {"1e3", 0}, {"99999999999999999999", 0},
        {"922337203685477.5807", INT64_MAX},
    };
    for (const CurrCase& c : currs)
        EXPECT_EQ(TextToCurr(c.text).raw, c.raw) << c.text;

    struct IntCase { const char* text; int value; };
    const IntCase ints[] = {{" 12 ", 12}, {"-7", -7}, {"1 2", 0}, {"--1", 0}, {"1-", 0}, {"+5", 0},
                            {"2147483647", 2147483647}, {"2147483648", 0}, {"-2147483648", INT32_MIN}, {"", 0}};
    for (const IntCase& c : ints)
        EXPECT_EQ(StrToIntStrict(c.text), c.value) << c.text;

    EXPECT_TRUE(TextToBool("TRUE"));
    EXPECT_TRUE(TextToBool(" 1 "));
    EXPECT_FALSE(TextToBool(" true"));
    EXPECT_FALSE(TextToBool("yes"));
    EXPECT_TRUE(SameTextTrim("  Deutsch ", "deutsch"));
    EXPECT_TRUE(SameTextTrim("Tür", "TÜR"));
    EXPECT_FALSE(SameTextTrim("Deutsch", "Deutsc"));
    EXPECT_EQ(BoolToInt(true), 1);
    EXPECT_FALSE(IntToBool(2));
    EXPECT_TRUE(IntToBool(1));

    EXPECT_EQ(LayoutColPos("3 80"), 3);
    EXPECT_EQ(LayoutColWidth("3 80"), 80);
    EXPECT_EQ(LayoutColWidth("5 -1"), -1);
    EXPECT_EQ(LayoutColPos("x 80"), -1);
    EXPECT_EQ(LayoutColWidth("3 x"), 60);
    EXPECT_EQ(LayoutColWidth("45"), 45);
}

// Texts that SameTextTrim takes as one share a key, whatever the letters:
// a save finds the rows of each material by it, and a row whose key
// differed from its material's would be left out of the files.
TEST(LineReader, TextsSameTextTrimTakesAsOneShareAKey)
{
    const std::pair<const char*, const char*> same[] = {
        {"  Eiche 19\t", "EICHE 19"}, {"Buche ÄÖ 16", "buche äö 16"}, {"Ÿpsilon Œ", "ÿPSILON œ"},
        {"ΣΊΣΥΦΟΣ", "σίσυφος"},         {"σοφός", "ΣΟΦΌΣ"},              {"\u212Aelvin", "kelvin"},
        {"𐐀bc", "𐐨BC"},                 {"", " "},
    };
    for (const auto& [a, b] : same) {
        SCOPED_TRACE(std::string(a) + " | " + b);
        ASSERT_TRUE(SameTextTrim(a, b));
        EXPECT_EQ(SameTextTrimKey(a), SameTextTrimKey(b));
    }
    // And over every character of the basic plane: no two keys compare as
    // one (sorted by the comparison, two that did would stand side by side).
    std::vector<std::u16string> seen;
    for (char32_t c = 0x21; c < 0x10000; ++c)
        if (!QChar::isSurrogate(c))
            seen.push_back(SameTextTrimKey(QString(QChar(static_cast<char16_t>(c))).toStdString()));
    std::sort(seen.begin(), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    std::vector<QString> keys;
    for (const std::u16string& k : seen)
        keys.push_back(QString(reinterpret_cast<const QChar*>(k.data()), static_cast<qsizetype>(k.size())));
    std::sort(keys.begin(), keys.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (std::size_t i = 1; i < keys.size(); ++i)
        EXPECT_NE(keys[i - 1].compare(keys[i], Qt::CaseInsensitive), 0)
            << std::hex << int(keys[i - 1].at(0).unicode()) << " " << int(keys[i].at(0).unicode());
}
