/*
 * Looks up visible texts in the active language file (SprachDatei) and keeps its parsed store
 * until SprachDatei or the installed-language list changes. The code page used to decode that file
 * comes from the language list entry naming it, through the character-set table. The language list
 * is read from the program INI, and the shared message texts are filled from the store on request,
 * so LoadSharedMessageTexts must run after the active language is set.
 */
#include "common/Language.h"

#include "common/Ini.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/ShortString.h"
#include "platform/CodePage.h"
#include "platform/IniStore.h"
#include "platform/PathUtil.h"

#include <QString>

#include <optional>

namespace velto {

namespace {

struct CharsetEntry {
    const char* identifier;
    int number;
    // Resolved to systemCodePage() by CharsetCodePage at each lookup, not stored.
    int codePage; // 0: the system code page
};

// Searched front to back: CharsetNumber by identifier, CharsetCodePage by number; the first match
// wins.
constexpr CharsetEntry Charsets[] = {
    {"ANSI_CHARSET", 0, 1252},        {"DEFAULT_CHARSET", 1, 0},       {"SYMBOL_CHARSET", 2, 1252},
    {"MAC_CHARSET", 77, 10000},       {"SHIFTJIS_CHARSET", 128, 932},  {"HANGEUL_CHARSET", 129, 949},
    {"JOHAB_CHARSET", 130, 1361},     {"GB2312_CHARSET", 134, 936},    {"CHINESEBIG5_CHARSET", 136, 950},
    {"GREEK_CHARSET", 161, 1253},     {"TURKISH_CHARSET", 162, 1254},  {"HEBREW_CHARSET", 177, 1255},
    {"ARABIC_CHARSET", 178, 1256},    {"BALTIC_CHARSET", 186, 1257},   {"RUSSIAN_CHARSET", 204, 1251},
    {"THAI_CHARSET", 222, 874},       {"EASTEUROPE_CHARSET", 238, 1250}, {"OEM_CHARSET", 255, 850},
};

// Any difference in name, file or charset makes activeStore load the file again.
bool sameTprach(const TSprach& a, const TSprach& b)
{
    return a.Name == b.Name && a.Datei == b.Datei && a.Charset == b.Charset;
}

// Order counts: the same entries in another order are a different list.
bool sameLists(const std::vector<TSprach>& a, const std::vector<TSprach>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!sameTprach(a[i], b[i]))
            return false;
    return true;
}

// File name without folder; both separators count, since stored values may
// have been written on Windows.
std::string fileNameOf(const std::string& path)
{
    return fileNamePart(toSlashes(path));
}

// Compared through QString, so letters beyond ASCII also match without regard to case.
bool sameFileName(const std::string& a, const std::string& b)
{
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// The active language file, kept until SprachDatei or the language list
// changes.
struct LanguageCache {
    // False before the first load and after ReloadLanguageFile, so the next lookup loads.
    bool valid = false;
    std::string path;
    std::vector<TSprach> sprachen;
    int codePage = 1252;
    std::optional<IniStore> store;
};

LanguageCache& cache()
{
    static LanguageCache c;
    return c;
}

// Loads only when the cache is invalid, the path differs or the list differs; otherwise the store
// parsed before is returned. The reference stays good until the next reload.
const IniStore& activeStore()
{
    LanguageCache& c = cache();
    if (!c.valid || c.path != SprachDatei || !sameLists(c.sprachen, Sprachen)) {
        c.path = SprachDatei;
        c.sprachen = Sprachen;
        c.codePage = LanguageFileCodePage(SprachDatei);
        // Keys are matched as the program spells them (system code page);
        // only the texts are in the language's own code page.
        c.store = IniStore::load(SprachDatei, c.codePage, systemCodePage());
        c.valid = true;
    }
    return *c.store;
}

} // namespace

std::string LangText(const std::string& Section, const std::string& Key)
{
    // The store matches section and key names on the file's bytes, so a key
    // like "MMschließen" is found in a language file of any code page.
    const auto value = activeStore().value(Section, Key);
    // A missing key shows as "_" + Key, e.g. "_Saveas". Found and missing texts alike are cut to
    // 254 characters.
    if (!value)
        return cutToChars("_" + Key, 254);
    return cutToChars(*value, 254);
}

void LangText(const std::string& Section, const std::string& Key, std::string& Text)
{
    Text = LangText(Section, Key);
}

void ReloadLanguageFile()
{
    // Dropping the store as well frees it at once instead of at the next load.
    cache().valid = false;
    cache().store.reset();
}

// Without a file, only the current SprachDatei is remembered, so changes made inside the scope are
// undone at its end.
LanguageFileScope::LanguageFileScope() : former_(SprachDatei) {}

LanguageFileScope::LanguageFileScope(const std::string& File) : former_(SprachDatei)
{
    SprachDatei = File;
}

LanguageFileScope::~LanguageFileScope()
{
    // Runs during stack unwinding too, so an exception still restores the former file.
    SprachDatei = former_;
}

std::vector<TSprach> ReadLanguageList(const std::string& IniFile)
{
    std::vector<TSprach> list;
    // Numbering starts at 1 and stops at the first empty entry: with sprache1 and sprache3 only
    // the first is read.
    for (int i = 1;; ++i) {
        const std::string entry = ReadIniStr("Sprache", "sprache" + std::to_string(i), "", IniFile);
        if (entry.empty())
            break;
        TSprach s;
        // Fields 1, 2 and 3 of the entry are file, name and character set, in that order.
        GetLabelValue(1, entry, s.Datei);
        GetLabelValue(2, entry, s.Name);
        GetLabelValue(3, entry, s.Charset);
        list.push_back(std::move(s));
    }
    return list;
}

void Spracheladen()
{
    Sprachen = ReadLanguageList(IniDatei);
    const std::string active = ReadIniStr("SPRACHE", "AktSprachFile", "Deutsch", IniDatei);
    // There is no break, so when several entries match, the last one sets SprachDatei.
    for (const TSprach& s : Sprachen)
        if (SameTextTrim(s.Name, active))
            SprachDatei = SprachenPfad + s.Datei;
}

bool SetActiveLanguage(const TSprach& Sprache)
{
    // SprachDatei changes even when the INI write fails and false is returned.
    SprachDatei = SprachenPfad + Sprache.Datei;
    return WriteIniStr("SPRACHE", "AktSprachFile", Sprache.Name, IniDatei);
}

int CharsetNumber(const std::string& Identifier)
{
    const QString id = QString::fromStdString(Identifier);
    for (const CharsetEntry& e : Charsets)
        if (id.compare(QLatin1String(e.identifier), Qt::CaseInsensitive) == 0)
            return e.number;
    // An unknown identifier gives 0, which CharsetCodePage maps through the table's ANSI entry to
    // 1252.
    return 0;
}

int CharsetCodePage(int Charset)
{
    for (const CharsetEntry& e : Charsets)
        if (e.number == Charset)
            return e.codePage != 0 ? e.codePage : systemCodePage();
    // A number missing from the table falls back to 1252, the same as ANSI.
    return 1252;
}

int LanguageFileCodePage(const std::string& FilePath)
{
    // Before the language list is loaded (the unit words are read that
    // early) the list is taken straight from the program INI, so that the
    // first texts are decoded right as well.
    const std::vector<TSprach> list = Sprachen.empty() ? ReadLanguageList(IniDatei) : Sprachen;
    const std::string name = fileNameOf(FilePath);
    for (const TSprach& s : list) {
        std::string datei = s.Datei;
        // trim outer blanks of the stored file name
        while (!datei.empty() && static_cast<unsigned char>(datei.back()) <= ' ')
            datei.pop_back();
        // Leading blanks are skipped by index rather than erased; any byte up to the space counts
        // as blank.
        std::size_t b = 0;
        while (b < datei.size() && static_cast<unsigned char>(datei[b]) <= ' ')
            ++b;
        // Only file names are compared, so folders in the stored value or in FilePath do not
        // matter; the first matching entry wins.
        if (sameFileName(fileNameOf(datei.substr(b)), name))
            return CharsetCodePage(CharsetNumber(s.Charset));
    }
    return 1252;
}

void UpdateSprachCharset()
{
    // The base name is matched against the entry's Name, not its Datei, so this finds nothing when
    // the two differ.
    const std::string base = baseNamePart(toSlashes(SprachDatei));
    for (const TSprach& s : Sprachen) {
        if (SameTextTrim(s.Name, base)) {
            SprachCharset = CharsetNumber(s.Charset);
            return;
        }
    }
}

void LoadSharedMessageTexts()
{
    // Each call reads every text again, so calling it after a language change brings in the new
    // language's texts.
    NotExist1 = LangText("FORMMAIN", "NotExist1");
    NotExist2 = LangText("FORMMAIN", "NotExist2");
    FileExist1 = LangText("FORMMAIN", "FileExist1");
    FileExist2 = LangText("FORMMAIN", "FileExist2");
    SaveAsTitle = LangText("FORMMAIN", "Saveas");
    UnbekanntName = LangText("FormMain", "unbekannt");
    Writeprotect1 = LangText("FormMain", "Writeprotect1");
    writeprotect2 = LangText("FormMain", "writeprotect2");
    Writeprotect3 = LangText("FormMain", "Writeprotect3");
    MsgBoxCaption = LangText("FormMain", "MMHilfeInfo");
    NoZugriff = LangText("FormMain", "NoZugriff");
    NoCreat1 = LangText("FormMain", "NoCreat1");
    NoCreat2 = LangText("FormMain", "NoCreat2");
    OrderCaption = LangText("Formmain", "Order");
    ElistBlockteil = LangText("Auftr", "ElistBlockteil");
    loschenAsk = LangText("Auftr", "loschenAsk");
    Matnotexist1 = LangText("FormMain", "Matnotexist1");
    Matnotexist2 = LangText("FormMain", "Matnotexist2");
    Matnotexist3 = LangText("FormMain", "Matnotexist3");
    txtandernin = LangText("FormMain", "txtandernin");
    SchnittplanText = LangText("Auftr", "Schnittplan");
}

} // namespace velto
