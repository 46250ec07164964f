/*
 * Checks the language text lookup against files written into a temporary directory. The fixture
 * points the global paths, language list and charset at that directory in SetUp, and puts the
 * saved values back in TearDown. Both call ReloadLanguageFile, so no test sees text that was read
 * for another. Each test writes a program INI and language files as cp1252 bytes, then checks
 * LangText, the list built by Spracheladen, SetActiveLanguage and UpdateSprachCharset.
 */
#include "common/Ini.h"
#include "common/Language.h"
#include "common/Paths.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

using namespace velto;

namespace {

void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
}

// Texts as the files hold them: cp1252 bytes. "\xDF" is ß.
const char* const DeutschTxt = "[FORMMAIN]\r\nMMAuftr=Auftrag\r\nMMschlie\xDF" "en=Schlie\xDF" "en\r\nEmpty=\r\n"
                               "[Auftr]\r\nMeter=m\r\n";
const char* const EnglishTxt = "[FormMain]\r\nMMAuftr=Order\r\nMMschlie\xDF" "en=Close\r\n";

class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The globals are shared with the rest of the program, so their values are saved here and
        // restored in TearDown.
        saved_ = {SprachenPfad, IniDatei};
        savedList_ = Sprachen;
        savedCharset_ = SprachCharset;
        // If the temporary directory could not be made, SetUp stops here with the globals not yet
        // changed, and the test body does not run.
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.path().toStdString() + "/";
        std::filesystem::create_directory(root_ + "SPRACHEN");
        SprachenPfad = root_ + "SPRACHEN/";
        IniDatei = root_ + "velto_plan.ini";
        // Deutsch.txt is the file named at start-up; the first test reads it before any list is
        // loaded.
        SprachDatei = SprachenPfad + "Deutsch.txt";
        Sprachen.clear();
        SprachCharset = 0;
        // Lookups keep what they read until ReloadLanguageFile runs, as the last test shows, so
        // this makes each test read its own files.
        ReloadLanguageFile();
    }
    void TearDown() override
    {
        SprachenPfad = saved_[0];
        IniDatei = saved_[1];
        Sprachen = savedList_;
        SprachCharset = savedCharset_;
        // Reloading here makes later lookups read the restored file again instead of the temporary
        // one.
        ReloadLanguageFile();
    }
    void writeIni(const std::string& body) { writeBytes(IniDatei, body); }
    void writeLanguage(const std::string& name, const std::string& bytes) { writeBytes(SprachenPfad + name, bytes); }
    void copyFixture(const std::string& name)
    {
        std::filesystem::copy_file(std::string(VELTO_TEST_DIR) + "/fixtures/" + name, SprachenPfad + name,
                                   std::filesystem::copy_options::overwrite_existing);
    }

    QTemporaryDir dir_;
    std::string root_;
    std::vector<std::string> saved_;
    // Every test sets the language file, some more than once.
    const LanguageFileScope language_;
    std::vector<TSprach> savedList_;
    int savedCharset_ = 0;
};

// Each entry gives file, name and charset as labelled parts ended by ';'. AktSprachFile names the
// active language by its name, here written in a different case than the entry.
const char* const TwoLanguagesIni = "[Sprache]\r\n"
                                    "sprache1=x:Deutsch.txt;x:Deutsch;x:ANSI_CHARSET;\r\n"
                                    "sprache2=x:English.txt;x:English;x:ANSI_CHARSET;\r\n"
                                    "AktSprachFile=english\r\n";

} // namespace

TEST_F(LanguageTest, TextOfActiveLanguageAndUnderscoreForMissingKeys)
{
    writeIni(TwoLanguagesIni);
    writeLanguage("Deutsch.txt", DeutschTxt);
    writeLanguage("English.txt", EnglishTxt);

    // Before the list is loaded the file named at start-up is used.
    EXPECT_EQ(LangText("formmain", "mmauftr"), "Auftrag");

    Spracheladen();
    ASSERT_EQ(Sprachen.size(), 2u);
    EXPECT_EQ(Sprachen[1].Name, "English");
    EXPECT_EQ(Sprachen[1].Datei, "English.txt");
    EXPECT_EQ(Sprachen[1].Charset, "ANSI_CHARSET");
    EXPECT_EQ(SprachDatei, SprachenPfad + "English.txt");

    // Section and key match regardless of case, so [FormMain] is found as FORMMAIN and as
    // Formmain. A missing key or section gives the key as asked, with a leading underscore.
    EXPECT_EQ(LangText("FORMMAIN", "MMAuftr"), "Order");
    EXPECT_EQ(LangText("FORMMAIN", "MMschließen"), "Close");
    EXPECT_EQ(LangText("FORMMAIN", "nokey"), "_nokey");
    EXPECT_EQ(LangText("NoSection", "MMAuftr"), "_MMAuftr");
    std::string out;
    LangText("Formmain", "MMAuftr", out);
    EXPECT_EQ(out, "Order");

    // Switching the language takes effect at once and is stored.
    EXPECT_TRUE(SetActiveLanguage(Sprachen[0]));
    EXPECT_EQ(LangText("FORMMAIN", "MMschließen"), "Schließen");
    EXPECT_EQ(LangText("FORMMAIN", "Empty"), ""); // present but empty is no missing key
    // The INI stores the language name, not the file name.
    EXPECT_EQ(ReadIniStr("SPRACHE", "AktSprachFile", "", IniDatei), "Deutsch");

    // A missing language file gives the key with a leading underscore.
    SprachDatei = SprachenPfad + "Missing.txt";
    EXPECT_EQ(LangText("FORMMAIN", "MMAuftr"), "_MMAuftr");
}

TEST_F(LanguageTest, CyrillicFileIsDecodedInItsCodePageAndUmlautKeyMatches)
{
    copyFixture("Russian.txt");
    writeIni("[Sprache]\r\nsprache1=x:Russian.txt;x:Russian;x:RUSSIAN_CHARSET;\r\nAktSprachFile=Russian\r\n");

    // Read early, before the language list is loaded: the code page still
    // comes from the list in the program INI.
    SprachDatei = SprachenPfad + "Russian.txt";
    EXPECT_EQ(LangText("Auftr", "Meter"), "м");

    Spracheladen();
    EXPECT_EQ(SprachDatei, SprachenPfad + "Russian.txt");
    EXPECT_EQ(LangText("FormMain", "MMschließen"), "Закрыть");
    EXPECT_EQ(LangText("FORMMAIN", "MMAuftr"), "Заказ");
    // The charset comes from the list entry whose name matches the active file's base name.
    UpdateSprachCharset();
    EXPECT_EQ(SprachCharset, 204);
}

TEST_F(LanguageTest, LanguageListStopsAtGapAndUnknownNamesKeepTheFile)
{
    writeIni("[Sprache]\r\nsprache1=x:Deutsch.txt;x:Deutsch;x:ANSI_CHARSET;\r\n"
             "sprache3=x:English.txt;x:English;x:ANSI_CHARSET;\r\nAktSprachFile=Klingon\r\n");
    // sprache2 is absent, so the list ends after sprache1 and sprache3 is never read. The unknown
    // AktSprachFile leaves SprachDatei as it was.
    const std::string before = SprachDatei = SprachenPfad + "Start.txt";
    Spracheladen();
    ASSERT_EQ(Sprachen.size(), 1u);
    EXPECT_EQ(SprachDatei, before);

    // A name that differs from its file's base name never gets its charset.
    Sprachen = {{"Griechisch", "Greek.txt", "GREEK_CHARSET"}};
    SprachDatei = SprachenPfad + "Greek.txt";
    SprachCharset = 7;
    UpdateSprachCharset();
    EXPECT_EQ(SprachCharset, 7);
    // Name matching trims blanks and ignores case, and the charset name is matched regardless of
    // case; an unknown charset name gives 0.
    Sprachen = {{" greek ", "Greek.txt", "greek_charset"}};
    UpdateSprachCharset();
    EXPECT_EQ(SprachCharset, 161);
    Sprachen = {{"Greek", "Greek.txt", "NO_CHARSET"}};
    UpdateSprachCharset();
    EXPECT_EQ(SprachCharset, 0);
}

TEST_F(LanguageTest, LongTextsAreCutTo254Characters)
{
    writeLanguage("Deutsch.txt", "[A]\r\nLong=" + std::string(300, 'x') + "\r\n");
    // 300 characters in the file come back as the first 254.
    EXPECT_EQ(LangText("A", "Long"), std::string(254, 'x'));
}

TEST_F(LanguageTest, RewrittenFileIsReadAgainAfterReload)
{
    writeLanguage("Deutsch.txt", "[A]\r\nK=eins\r\n");
    EXPECT_EQ(LangText("A", "K"), "eins");
    writeLanguage("Deutsch.txt", "[A]\r\nK=zwei\r\n");
    // Without this reload the lookup would still return the text read before the file was
    // rewritten.
    ReloadLanguageFile();
    EXPECT_EQ(LangText("A", "K"), "zwei");
}
