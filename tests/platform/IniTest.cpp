#include "TestFiles.h"

#include "common/Ini.h"
#include "common/Language.h"
#include "common/Paths.h"
#include "platform/CodePage.h"
#include "platform/IniStore.h"

#include <QDir>
#include <clocale>
#include <QLocale>
#include <gtest/gtest.h>

using namespace velto;
using velto::test::readBytes;
using velto::test::TempFolder;
using velto::test::writeBytes;

namespace {

// One file with the awkward spots of the profile rules: mixed case, a
// repeated section, quotes, comments, blanks, LF-only lines and no final
// line end.
const std::string kSample =
    "; leading comment\r\n"
    "[System]\r\n"
    "Masseinheit = 1\r\n"
    "Pfad=\"  C:\\Stkl\\  \"\r\n"
    ";Kommentar=9\r\n"
    "Leer=\r\n"
    "Dezimal=12,5\n"
    "Punkt=12.5\n"
    "Exp=1e3\n"
    "Text=abc\n"
    "Wahr=TRUE\n"
    "Ja=yes\n"
    "Eins=1\n"
    "Minus=-1\n"
    "Halb=\"x\n"
    "OhneGleich\n"
    "[Auftrag]\r\n"
    "Serienfaktor=2\r\n"
    "[system]\r\n"
    "Masseinheit=7\r\n"
    "Zweite=dup\r\n"
    "[Ende]\r\n"
    "Letzte=ohne Zeilenende";

struct ReadCase {
    const char* section;
    const char* key;
    const char* str;   // ReadIniStr with default "DEF"
    int integer;       // ReadIniInt with default -99
    double number;     // ReadIniFloat with default -99.5
    bool boolean;      // ReadIniBool with default true
};

} // namespace

TEST(Ini, ReadsByTheProfileRules)
{
    // The readers must not depend on the user's locale (decimal comma).
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::setlocale(LC_ALL, "de_DE.UTF-8");

    TempFolder tmp;
    const std::string f = tmp.file("Konfig.txt");
    writeBytes(f, kSample);

    const ReadCase cases[] = {
        {"SYSTEM", "masseinheit", "1", 1, 1.0, true},           // case-insensitive, first occurrence wins
        {"system", "Zweite", "dup", 0, -99.5, false},           // key only in the repeated section
        {"System", "Pfad", "  C:\\Stkl\\  ", 0, -99.5, false},   // quotes removed, inner blanks kept
        {"System", ";Kommentar", "DEF", -99, -99.5, true},      // comments never match
        {"System", "Kommentar", "DEF", -99, -99.5, true},
        {"System", "Leer", "", -99, -99.5, true},               // empty: "" for text, default otherwise
        {"System", "Dezimal", "12,5", 12, -99.5, false},        // comma is no decimal separator
        {"System", "Punkt", "12.5", 12, 12.5, false},
        {"System", "Exp", "1e3", 1, 1000.0, false},
        {"System", "Text", "abc", 0, -99.5, false},             // no leading digits: 0, not the default
        {"System", "Wahr", "TRUE", 0, -99.5, true},
        {"System", "Ja", "yes", 0, -99.5, false},
        {"System", "Eins", "1", 1, 1.0, true},
        {"System", "Minus", "-1", -1, -1.0, false},
        {"System", "Halb", "\"x", 0, -99.5, false},             // one quote only: kept
        {"System", "OhneGleich", "DEF", -99, -99.5, true},      // no "=": no key
        {"Auftrag", "Serienfaktor", "2", 2, 2.0, false},
        {"Ende", "Letzte", "ohne Zeilenende", 0, -99.5, false}, // last line without line end
        {"Fehlt", "Masseinheit", "DEF", -99, -99.5, true},      // missing section
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(ReadIniStr(c.section, c.key, "DEF", f), c.str);
        EXPECT_EQ(ReadIniInt(c.section, c.key, -99, f), c.integer);
        EXPECT_DOUBLE_EQ(ReadIniFloat(c.section, c.key, f, -99.5), c.number);
        EXPECT_EQ(ReadIniBool(c.section, c.key, true, f), c.boolean);
    }
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
}

TEST(Ini, NumberReadersEdgeValues)
{
    TempFolder tmp;
    const std::string f = tmp.file("n.ini");
    writeBytes(f,
               "[N]\nplus=+5\nbig=99999999999\nmax=2147483647\nmin=-2147483648\nlead=.5\ntrail=5.\n"
               "exp=1e\nhex=0x10\nsp=1 2\ninf=inf\nnegexp=-2.5E-1\n");
    EXPECT_EQ(ReadIniInt("N", "plus", 0, f), 5);
    EXPECT_EQ(ReadIniInt("N", "big", -1, f), -1); // beyond Integer: default
    EXPECT_EQ(ReadIniInt("N", "max", 0, f), 2147483647);
    EXPECT_EQ(ReadIniInt("N", "min", 0, f), -2147483647 - 1);
    EXPECT_EQ(ReadIniInt("N", "hex", -1, f), 0);
    EXPECT_EQ(ReadIniInt("N", "sp", -1, f), 1);
    EXPECT_DOUBLE_EQ(ReadIniFloat("N", "lead", f, -1), 0.5);
    EXPECT_DOUBLE_EQ(ReadIniFloat("N", "trail", f, -1), 5.0);
    EXPECT_DOUBLE_EQ(ReadIniFloat("N", "exp", f, -1), -1);
    EXPECT_DOUBLE_EQ(ReadIniFloat("N", "hex", f, -1), -1);
    EXPECT_DOUBLE_EQ(ReadIniFloat("N", "sp", f, -1), -1);
    EXPECT_DOUBLE_EQ(ReadIniFloat("N", "inf", f, -1), -1);
    EXPECT_DOUBLE_EQ(ReadIniFloat("N", "negexp", f, -1), -0.25);
}

TEST(Ini, LongValuesAreCutTo254Characters)
{
    TempFolder tmp;
    const std::string f = tmp.file("l.ini");
    writeBytes(f, "[S]\nk=\"" + std::string(300, 'x') + "\"\nu=" + std::string(300, '\xE4') + "\n");
    EXPECT_EQ(ReadIniStr("S", "k", "", f), std::string(254, 'x'));
    std::string umlauts;
    for (int i = 0; i < 254; ++i)
        umlauts += "ä";
    EXPECT_EQ(ReadIniStr("S", "u", "", f), umlauts); // 254 characters, not bytes
}

TEST(Ini, MissingFileGivesDefaults)
{
    TempFolder tmp;
    const std::string f = tmp.file("nichtda.ini");
    EXPECT_EQ(ReadIniInt("S", "k", 42, f), 42);
    EXPECT_EQ(ReadIniStr("S", "k", "d", f), "d");
    EXPECT_DOUBLE_EQ(ReadIniFloat("S", "k", f, 1.5), 1.5);
    EXPECT_FALSE(ReadIniBool("S", "k", false, f));
}

TEST(Ini, WritingAKeyKeepsEveryOtherByte)
{
    TempFolder tmp;
    const std::string f = tmp.file("Konfig.txt");
    writeBytes(f, kSample);

    ASSERT_TRUE(WriteIniInt("SYSTEM", "MASSEINHEIT", 0, f));
    std::string expected = kSample;
    expected.replace(expected.find("Masseinheit = 1"), 15, "Masseinheit = 0"); // file's spelling, blanks kept
    EXPECT_EQ(readBytes(f), expected);
    EXPECT_EQ(ReadIniInt("System", "Masseinheit", -1, f), 0);

    // A new key goes to the end of its (first) section; the LF lines stay LF.
    ASSERT_TRUE(WriteIniStr("system", "Neu", "wert", f));
    expected.insert(expected.find("[Auftrag]"), "Neu=wert\r\n");
    EXPECT_EQ(readBytes(f), expected);

    // A new section goes to the end, after a line end for the last line.
    ASSERT_TRUE(WriteIniBool("Zusatz", "An", true, f));
    expected += "\r\n\r\n[Zusatz]\r\nAn=True\r\n";
    EXPECT_EQ(readBytes(f), expected);

    // A key in the last section that had no line end.
    ASSERT_TRUE(WriteIniFloat("Ende", "Letzte", 1, f, 2800));
    expected.replace(expected.find("Letzte=ohne Zeilenende"), 22, "Letzte=2800.0");
    EXPECT_EQ(readBytes(f), expected);
}

// Runs of lines that are no section and no key (text, comments, blank
// lines; a damaged file of a million of them) are kept as one, and still
// read and are written back as the separate lines they are: a new key goes
// after the last line of its section that is not blank, each line keeps its
// line end, and nothing in a run reads as a section or a key.
TEST(IniStore, RunsOfPlainLinesStayLinesOfTheirOwn)
{
    const std::string file = "text before\r\n; note\nmore text\r\n"
                             "[A]\r\n"
                             "x=1\r\n"
                             "junk\n"
                             "  ; comment ]\r\n"
                             "[unclosed\r\n"
                             "more ] junk\r\n"
                             "\r\n"
                             " \t\n"
                             "\r\n"
                             "[B]\r\n"
                             "y=2";
    IniStore ini = IniStore::fromBytes(file, "x.ini", 1252);
    EXPECT_EQ(ini.bytes(), file);
    EXPECT_EQ(ini.sections(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(ini.keys("A"), std::vector<std::string>{"x"});
    EXPECT_FALSE(ini.hasSection("unclosed"));
    EXPECT_EQ(ini.value("B", "y"), "2");

    ASSERT_TRUE(ini.setValue("A", "neu", "v"));
    ASSERT_TRUE(ini.setValue("C", "k", "1"));
    std::string expected = file;
    expected.insert(expected.find("\r\n \t\n"), "neu=v\r\n");
    expected += "\r\n\r\n[C]\r\nk=1\r\n";
    EXPECT_EQ(ini.bytes(), expected);
    EXPECT_EQ(ini.keys("A"), (std::vector<std::string>{"x", "neu"}));
    EXPECT_FALSE(ini.value("A", "junk"));
    EXPECT_EQ(ini.value("C", "k"), "1");
}

// Line ends as editors and other systems leave them: CR LF, LF, a CR
// alone, all of them in one file, CR CR LF, and a last line with no line
// end or with a CR alone. Every key is found, a save without a change
// writes the file back byte for byte, and setting a key changes that line
// only: the line after it stays, and no second section is added.
TEST(Ini, SettingsFilesWithLoneCarriageReturns)
{
    struct FileLine {
        std::string text;
        const char* end;
    };
    const auto bytesOf = [](const std::vector<FileLine>& lines) {
        std::string out;
        for (const auto& l : lines)
            out += l.text + l.end;
        return out;
    };
    const auto uniform = [](const char* end, const char* last) {
        return std::vector<FileLine>{{"; Konfig", end},       {"[System]", end}, {"Masseinheit=0", end},
                                     {"Matnotexist3=Eiche", end}, {"[Mat]", end},    {"info1=Hersteller", last}};
    };
    const struct {
        const char* why;
        std::vector<FileLine> lines;
        std::size_t set; // the line whose key is set
    } rows[] = {
        {"CR LF", uniform("\r\n", "\r\n"), 2},
        {"LF", uniform("\n", "\n"), 2},
        {"CR", uniform("\r", "\r"), 2},
        {"mixed",
         {{"; Konfig", "\r\n"}, {"[System]", "\n"}, {"Masseinheit=0", "\r"}, {"Matnotexist3=Eiche", "\r\n"},
          {"[Mat]", "\r"}, {"info1=Hersteller", "\n"}},
         2},
        {"CR CR LF",
         {{"; Konfig", "\r\n"}, {"[System]", "\r\n"}, {"Masseinheit=0", "\r"}, {"", "\r\n"},
          {"Matnotexist3=Eiche", "\r"}, {"", "\r\n"}, {"[Mat]", "\r\n"}, {"info1=Hersteller", "\r\n"}},
         2},
        {"no final line end, CR before", uniform("\r", ""), 5},
        {"a CR at the very end", uniform("\n", "\r"), 5},
        {"a CR ending a run of comments",
         {{"[System]", "\r"}, {"; eins", "\r"}, {"; zwei", "\r"}, {"Masseinheit=0", "\r"},
          {"Matnotexist3=Eiche", "\r"}, {"[Mat]", "\r"}, {"info1=Hersteller", "\r"}},
         3},
    };
    TempFolder tmp;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        const std::string f = tmp.file("Konfig.txt");
        const std::string file = bytesOf(r.lines);
        writeBytes(f, file);
        EXPECT_EQ(ReadIniInt("System", "Masseinheit", -1, f), 0);
        EXPECT_EQ(ReadIniStr("System", "Matnotexist3", "", f), "Eiche");
        EXPECT_EQ(ReadIniStr("Mat", "info1", "", f), "Hersteller");
        EXPECT_EQ(IniStore::load(f, 1252).sections(), (std::vector<std::string>{"System", "Mat"}));

        const IniStore unchanged = IniStore::load(f, 1252);
        EXPECT_EQ(unchanged.bytes(), file);
        ASSERT_TRUE(unchanged.save());
        EXPECT_EQ(readBytes(f), file);

        std::vector<FileLine> expected = r.lines;
        std::string& line = expected[r.set].text;
        const std::string key = line.substr(0, line.find('='));
        ASSERT_TRUE(WriteIniStr(key == "info1" ? "Mat" : "System", key, "1", f));
        line = key + "=1";
        EXPECT_EQ(readBytes(f), bytesOf(expected));
    }

    // The language texts are read by the same rules.
    const LanguageFileScope language(tmp.file("Cr.txt"));
    writeBytes(SprachDatei, "[FormMain]\rMMschlie\xDF" "en=Schlie\xDF" "en\rMMNeu=Neu\r");
    EXPECT_EQ(LangText("FORMMAIN", "MMschließen"), "Schließen");
    EXPECT_EQ(LangText("FORMMAIN", "MMNeu"), "Neu");
}

TEST(Ini, WritesCreateFileAndRefuseBadNames)
{
    TempFolder tmp;
    const std::string f = tmp.file("neu.ini");
    ASSERT_TRUE(WriteIniInt("A", "x", -3, f));
    ASSERT_TRUE(WriteIniStr("A", "y", "zwei\r\nZeilen", f)); // a value cannot add lines
    ASSERT_TRUE(WriteIniStr("B", "text", "Größe", f));       // written in the system code page
    EXPECT_EQ(readBytes(f), "[A]\r\nx=-3\r\ny=zwei  Zeilen\r\n\r\n[B]\r\ntext=Gr\xF6\xDF" "e\r\n");
    EXPECT_EQ(ReadIniStr("B", "text", "", f), "Größe");
    EXPECT_FALSE(WriteIniStr("A", "k=v", "1", f));
    EXPECT_FALSE(WriteIniStr("A]", "k", "1", f));
    EXPECT_FALSE(WriteIniStr("", "k", "1", f));
    EXPECT_FALSE(WriteIniStr("A", "k", "1", tmp.file("fehlt/neu.ini"))); // missing folder
    // A file that cannot be read is never replaced by what little is known.
    QDir(QString::fromStdString(tmp.path())).mkdir("ordner.ini");
    EXPECT_FALSE(WriteIniStr("A", "k", "1", tmp.file("ordner.ini")));
    EXPECT_TRUE(IniStore::load(tmp.file("ordner.ini"), 1252).readFailed());
    EXPECT_FALSE(IniStore::load(tmp.file("fehlt.ini"), 1252).existed());
}

TEST(Ini, WriteIniFloatFormats)
{
    TempFolder tmp;
    const std::string f = tmp.file("f.ini");
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {5, 1, "5.0"},        {1234.56, 1, "1234.6"}, {2800, 1, "2800.0"}, {2.25, 1, "2.3"},
        {0.15, 1, "0.2"},     {-2.25, 1, "-2.3"},     {-0.04, 1, "0.0"},   {9.96, 1, "10.0"},
        {0.125, 2, "0.13"},   {3, 0, "3"},            {1e20, 1, "100000000000000000000.0"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteIniFloat("F", "v", c.decimals, f, c.value));
        EXPECT_EQ(ReadIniStr("F", "v", "", f), c.text) << c.value;
    }
}

TEST(Ini, SeesChangesMadeBehindItsBack)
{
    TempFolder tmp;
    const std::string f = tmp.file("c.ini");
    writeBytes(f, "[S]\nk=1\n");
    EXPECT_EQ(ReadIniInt("S", "k", 0, f), 1);
    writeBytes(f, "[S]\nk=22\n"); // another writer, other size
    EXPECT_EQ(ReadIniInt("S", "k", 0, f), 22);
    std::remove(f.c_str());
    EXPECT_EQ(ReadIniInt("S", "k", 0, f), 0);
}

TEST(IniStore, ListsSectionsAndKeysOnceInFileOrder)
{
    const IniStore s = IniStore::fromBytes(kSample, "", 1252);
    EXPECT_EQ(s.sections(), (std::vector<std::string>{"System", "Auftrag", "Ende"}));
    const auto keys = s.keys("SYSTEM");
    EXPECT_EQ(keys.front(), "Masseinheit");
    EXPECT_EQ(keys.back(), "Zweite");
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "Masseinheit"), 1);
    EXPECT_TRUE(s.hasSection("auftrag"));
    EXPECT_FALSE(s.hasSection("Kommentar"));
}

TEST(IniStore, LanguageFileKeysInAnotherCodePage)
{
    // A cp1251 language file: values are Cyrillic, the key holds the byte
    // 0xDF of "ß" as the program's names are written.
    const std::string bytes = "[Main]\r\nMMschlie\xDF" "en=\xC7\xE0\xEA\xF0\xFB\xF2\xFC\r\n";
    const IniStore byFilePage = IniStore::fromBytes(bytes, "", 1251);
    EXPECT_EQ(byFilePage.value("MAIN", "MMschlieЯen"), "Закрыть");
    const IniStore byNamePage = IniStore::fromBytes(bytes, "", 1251, 1252);
    EXPECT_EQ(byNamePage.value("main", "mmschließen"), "Закрыть");
    EXPECT_EQ(byNamePage.value("main", "MMschliessen"), std::nullopt);
}

TEST(IniStore, DoubleByteValueIsNotCutInsideACharacter)
{
    // 253 ASCII characters and then a two-byte character: cutting after 254
    // bytes would split it; 254 characters keep it whole.
    std::string v(253, 'a');
    v += "\x82\xA0"; // Shift-JIS hiragana a
    v += "bb";
    const IniStore s = IniStore::fromBytes("[S]\nk=" + v + "\n", "", 932);
    const std::string got = *s.value("S", "k");
    EXPECT_EQ(got, std::string(253, 'a') + "あ");
}

// A Konfig.txt, driver or program INI file that an editor saved as UTF-8
// with a byte-order mark: the mark is no part of the first section, names
// and values are UTF-8, a byte that is no UTF-8 (a line added by a program
// writing the code page) is read in the code page, and the 254 characters
// of a value are characters, not bytes.
TEST(IniStore, FileWithAUtf8MarkReadsAsUtf8)
{
    std::string umlauts;
    for (int i = 0; i < 300; ++i)
        umlauts += "ä";
    const std::string bytes = "\xEF\xBB\xBF[System]\r\nMasseinheit=1\r\nText=Eiche geölt Süd\r\n[Größe]\r\n"
                              "Schlüssel=\"Türblatt groß\"\r\nAngehängt=T\xFCr\r\nLang=" + umlauts + "\r\n";
    const IniStore s = IniStore::fromBytes(bytes, "", 1252);
    EXPECT_TRUE(s.readAsUtf8());
    const struct {
        const char* section;
        const char* key;
        std::optional<std::string> value;
    } rows[] = {
        {"System", "Masseinheit", "1"},            // the first section keeps its name
        {"SYSTEM", "Text", "Eiche geölt Süd"},
        {"größe", "SCHLÜSSEL", "Türblatt groß"},   // names compared without letter case
        {"Größe", "Angehängt", "Tür"},             // a byte of the code page
        {"Größe", "Lang", umlauts.substr(0, 2 * IniStore::MaxValueChars)},
        {"\xEF\xBB\xBF[System]", "Masseinheit", std::nullopt},
    };
    for (const auto& r : rows)
        EXPECT_EQ(s.value(r.section, r.key), r.value) << r.section << "/" << r.key;
    EXPECT_EQ(s.sections(), (std::vector<std::string>{"System", "Größe"}));

    // A language file in UTF-8: its keys are the program's names as they are.
    const IniStore language = IniStore::fromBytes("\xEF\xBB\xBF[Main]\r\nMMschließen=Закрыть\r\n", "", 1251, 1252);
    EXPECT_EQ(language.value("main", "mmschließen"), "Закрыть");
    // Without the mark the same bytes are the code page's.
    EXPECT_FALSE(IniStore::fromBytes(bytes.substr(3), "", 1252).readAsUtf8());
    EXPECT_EQ(IniStore::fromBytes(bytes.substr(3), "", 1252).value("System", "Text"), "Eiche geÃ¶lt SÃ¼d");
}

// Written back, such a file is in the program's code page like every file
// it writes: every line converted, the mark gone, nothing else changed.
TEST(Ini, FileWithAUtf8MarkIsWrittenBackInTheCodePage)
{
    TempFolder tmp;
    const std::string f = tmp.file("Konfig.txt");
    writeBytes(f, "\xEF\xBB\xBF; Geändert\r\n[System]\r\nMasseinheit=0\r\nText = Größe\n[Ölen]\r\nAngehängt=T\xFCr");
    EXPECT_EQ(ReadIniInt("System", "Masseinheit", -1, f), 0);
    ASSERT_TRUE(WriteIniInt("System", "Masseinheit", 1, f));
    EXPECT_EQ(readBytes(f), "; Ge\xE4ndert\r\n[System]\r\nMasseinheit=1\r\nText = Gr\xF6\xDF" "e\n[\xD6len]\r\nAngeh\xE4ngt=T\xFCr");
    ASSERT_TRUE(WriteIniStr("Ölen", "Neu", "Süd", f));
    EXPECT_EQ(ReadIniStr("ölen", "neu", "", f), "Süd");
    EXPECT_EQ(ReadIniStr("System", "Text", "", f), "Größe");
}

// A character the code page cannot hold is never written as "?": the write
// fails and the file stays as it was, whether the character is in the value
// written or elsewhere in a file read as UTF-8.
TEST(Ini, CharactersTheCodePageLacksLeaveTheFileUntouched)
{
    TempFolder tmp;
    const struct {
        const char* why;
        std::string file;
        const char* section;
        const char* value;
        const char* lacks;
    } rows[] = {
        {"in the value written", "[System]\r\nText=alt\r\n", "System", "Türblatt Ω ☺", "Ω☺"},
        {"in a new section", "[System]\r\nText=alt\r\n", "Ω", "neu", "Ω"},
        {"in the value of a UTF-8 file", "\xEF\xBB\xBF[System]\r\nText=alt\r\n", "System", "Ω", "Ω"},
        {"elsewhere in a UTF-8 file", "\xEF\xBB\xBF[System]\r\nText=alt\r\n; Ω\r\nZeichen=☺\r\n", "System", "neu",
         "Ω☺"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        const std::string f = tmp.file("Konfig.txt");
        writeBytes(f, r.file);
        EXPECT_FALSE(WriteIniStr(r.section, "Text", r.value, f));
        EXPECT_EQ(readBytes(f), r.file);
        EXPECT_EQ(ReadIniStr("System", "Text", "", f), "alt");

        IniStore s = IniStore::load(f, 1252);
        ASSERT_TRUE(s.setValue(r.section, "Text", r.value));
        EXPECT_EQ(s.unwritableCharacters(), r.lacks);
        int err = 0;
        EXPECT_FALSE(s.save(&err));
        EXPECT_EQ(err, EILSEQ);
        EXPECT_EQ(readBytes(f), r.file);
    }
}

// A batch reads and writes the file once: every value is in it, formatted
// as the single writes format them, or, when one cannot be written, none.
TEST(Ini, ABatchWritesEveryValueOrNone)
{
    TempFolder tmp;
    const std::string f = tmp.file("Konfig.txt");
    writeBytes(f, "; Kommentar\r\n[System]\r\nMasseinheit=0\r\n");
    TIniBatch batch;
    batch.Int("System", "Masseinheit", 1);
    batch.Str("Mat", "info1", "Hersteller");
    batch.Float("Maschine", "Sageblattstarke", 1, 4.4);
    batch.Bool("Auftrag", "Reservieren", true);
    ASSERT_TRUE(batch.Write(f));
    EXPECT_EQ(readBytes(f), "; Kommentar\r\n[System]\r\nMasseinheit=1\r\n\r\n[Mat]\r\ninfo1=Hersteller\r\n\r\n"
                            "[Maschine]\r\nSageblattstarke=4.4\r\n\r\n[Auftrag]\r\nReservieren=True\r\n");

    const std::string before = readBytes(f);
    TIniBatch refused;
    refused.Int("System", "Masseinheit", 0);
    refused.Str("Mat", "info1", "Ω");
    EXPECT_FALSE(refused.Write(f));
    EXPECT_EQ(readBytes(f), before);
    EXPECT_EQ(ReadIniInt("System", "Masseinheit", -1, f), 1);
}
