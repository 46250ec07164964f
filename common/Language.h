// Language texts: every visible text comes from the active language file,
// looked up by section and key. Also the list of installed languages and
// the shared message texts that every window uses for its message boxes.
#pragma once

#include <string>
#include <vector>

namespace velto {

// The text of Key in Section of the active language file; "_" + Key when
// the key is missing.
std::string LangText(const std::string& Section, const std::string& Key);
// The same with the result in Text, for callers that fill a string they hold.
void LangText(const std::string& Section, const std::string& Key, std::string& Text);

// Forgets the cached language file, so that the next LangText reads it
// again (after the file was rewritten on disk). A change of SprachDatei or
// of the language list is noticed without this.
void ReloadLanguageFile();

// Makes File the language file (SprachDatei) while it lives, or (without a
// file) keeps the one in use to come back to; the file in use before comes
// back however the scope ends. Tests set the language with it.
class LanguageFileScope {
public:
    LanguageFileScope();
    explicit LanguageFileScope(const std::string& File);
    ~LanguageFileScope();
    LanguageFileScope(const LanguageFileScope&) = delete;
    LanguageFileScope& operator=(const LanguageFileScope&) = delete;

private:
    std::string former_;
};

// One installed language.
struct TSprach {
    std::string Name;    // shown to the operator, stored as the active language
    std::string Datei;   // file name of the language file in SprachenPfad
    std::string Charset; // character-set identifier, e.g. "ANSI_CHARSET"
};

// The installed languages in the order of the program INI's entries.
inline std::vector<TSprach> Sprachen;
// Character-set number of the active language (0 at start).
inline int SprachCharset = 0;
// The font name given to every control.
inline std::string StdFont = "arial";

// Reads the language list ("sprache1", "sprache2" ... of section "Sprache",
// stopping at the first missing or empty number) from an INI file.
std::vector<TSprach> ReadLanguageList(const std::string& IniFile);

// Builds Sprachen from IniDatei and makes the entry named by key
// "AktSprachFile" of section "SPRACHE" (default "Deutsch") the active
// language file (SprachDatei). Without a match SprachDatei stays as it was.
void Spracheladen();

// Makes Sprache the active language: SprachDatei = SprachenPfad + Datei,
// and its Name is stored as "AktSprachFile" of section "SPRACHE" in
// IniDatei. Returns whether the INI write succeeded.
bool SetActiveLanguage(const TSprach& Sprache);

// The number of a character-set identifier (compared without regard to
// case); 0 for an identifier that is not one of the eighteen known ones.
int CharsetNumber(const std::string& Identifier);
// The Windows code page that text in the given character set uses.
int CharsetCodePage(int Charset);
// The code page in which a language file is written: from the entry of
// Sprachen (or, before that list is loaded, of IniDatei's list) whose file
// name is the file's name; 1252 when no entry names it.
int LanguageFileCodePage(const std::string& FilePath);

// Sets SprachCharset from the entry of Sprachen whose Name equals the base
// name of SprachDatei (ignoring case and outer blanks); unchanged when no
// entry matches. This is the part of giving a window the language's font
// that needs no window.
void UpdateSprachCharset();

// Shared message texts, loaded by LoadSharedMessageTexts.
inline std::string NotExist1, NotExist2;      // file does not exist (before / after the name)
inline std::string FileExist1, FileExist2;    // file exists, overwrite?
inline std::string SaveAsTitle;               // title of save dialogs
inline std::string UnbekanntName;             // name of a new, unnamed order or material
inline std::string Writeprotect1, writeprotect2, Writeprotect3; // file is write-protected
inline std::string MsgBoxCaption;             // caption of message boxes
inline std::string NoZugriff;                 // no access to a file
inline std::string NoCreat1, NoCreat2;        // file cannot be created
inline std::string OrderCaption;              // title prefix of order windows
inline std::string ElistBlockteil;            // row belongs to a block
inline std::string loschenAsk;                // delete rows?
inline std::string Matnotexist1, Matnotexist2, Matnotexist3; // material file missing
inline std::string txtandernin;               // rename material?
inline std::string SchnittplanText;           // label of a cutting plan in the plan list

// Loads the shared message texts above from the active language file.
void LoadSharedMessageTexts();

} // namespace velto
