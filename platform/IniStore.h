// An INI file with the Windows profile rules, in a given code page. The
// ReadIni*/WriteIni* routines (common/Ini.h) and the language texts are
// built on it.
//
// The rules, pinned once for every INI file of the system:
// - "[name]" lines open a section, "key=value" lines hold values; blanks
//   (spaces, tabs) around section names, keys and values are ignored.
// - Section and key names compare without regard to letter case.
// - Lines beginning with ";" are comments; they and every other line that
//   is neither a section nor a key are kept on rewrite and never match.
// - A key that occurs more than once (also in a repeated section) is read
//   from its first occurrence in the file and written there.
// - A value loses one pair of enclosing double quotes and is cut to 254
//   characters (in a multi-byte code page without splitting a character).
// - Lines may end in CR LF, LF or a CR alone, mixed in one file too (CR CR
//   LF is a line ending in CR and an empty line); the last line may lack
//   its line end. Lines the program adds end in CR LF; all other lines keep
//   their bytes and their own line ends.
//
// A file that begins with a UTF-8 byte-order mark (an editor saved it so) is
// read as UTF-8 by the rule of the data files' line reader: the mark is no
// part of the first line, and a byte that is no part of a UTF-8 character
// is read in the code page. The store writes the code page all the same:
// such a file is converted when it is saved, without its mark.
//
// Names are decoded with the name code page, by default the file's own code
// page. A program that writes its names in one code page for every file
// (the language files hold the same key bytes, "MMschließen", whatever
// their code page) passes that page as nameCodePage, or spells the name as
// the file's code page decodes those bytes.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velto {

class IniStore {
public:
    static constexpr int MaxValueChars = 254;
    // The largest INI file that is read: many times the largest of the
    // system's own (the language files and the print definitions; their
    // sizes: README). Every line of the file is kept, so a larger file
    // (damaged, or not an INI file) is refused (EFBIG) rather than taking
    // memory by the line.
    static constexpr long long MaxFileBytes = 4LL << 20;

    IniStore() = default;

    // Reads the file (missing or unreadable file = empty store, and a file
    // larger than MaxFileBytes is unreadable). codePage decodes and encodes
    // the values.
    // nameCodePage 0 = codePage.
    static IniStore load(const std::string& fileName, int codePage, int nameCodePage = 0);
    // The same from bytes in memory (fileName only names the target of save).
    static IniStore fromBytes(std::string_view bytes, const std::string& fileName, int codePage,
                              int nameCodePage = 0);

    // The file existed when it was loaded.
    bool existed() const { return existed_; }
    // The file exists but could not be read: the store is empty, and save()
    // refuses to write it (with the read's error number: EISDIR or EINVAL
    // for a folder, pipe or device at the name, EFBIG for a file too large).
    bool readFailed() const { return readFailed_; }
    const std::string& fileName() const { return fileName_; }
    int codePage() const { return codePage_; }
    // The file began with a UTF-8 byte-order mark and is read as UTF-8.
    bool readAsUtf8() const { return utf8_; }

    // The value as the profile rules give it (trimmed, one pair of enclosing
    // quotes removed, at most 254 characters), UTF-8; nullopt when section
    // or key is missing. A key line without "=" counts as missing.
    std::optional<std::string> value(const std::string& section, const std::string& key) const;
    bool hasSection(const std::string& section) const;
    // Section names and the keys of a section (repeated sections merged),
    // each once, in file order, spelled as in the file.
    std::vector<std::string> sections() const;
    std::vector<std::string> keys(const std::string& section) const;

    // Replaces the key's value in place (keeping the file's spelling of the
    // key) or adds the key at the end of its section, or the section at the
    // end of the file; every other line stays as it was. A line break in the
    // value becomes a blank, so a value can never add lines. False (and no
    // change) for a section or key name that cannot be written: empty,
    // holding a line break, a key with "=" or beginning with ";" or "[", a
    // section with "]".
    bool setValue(const std::string& section, const std::string& key, const std::string& value);
    // True when setValue changed the contents since load.
    bool modified() const { return modified_; }

    // The characters that the code page cannot hold, each once in the order
    // they first appear: in a value or name set, or in a file read as UTF-8.
    // While there are any, save() refuses to write (EILSEQ), so that no
    // character is replaced by "?" for good.
    std::string unwritableCharacters() const;

    // The file's bytes as save() writes them: in the code page (a file read
    // as UTF-8 converted, without its mark), "?" where the code page cannot
    // hold a character (see unwritableCharacters).
    std::string bytes() const;
    // Writes the file through the safe writer (never after a failed read,
    // never over a write-protected file: EACCES, never with a character the
    // code page cannot hold: EILSEQ). errorNumber (optional) gets the
    // operating-system error number on failure.
    bool save(int* errorNumber = nullptr) const;

private:
    enum class Kind { Other, Section, Key };
    // What a section or key line holds beyond its text. Other lines (blank
    // lines, comments, anything else) hold none, so that a damaged file of
    // a million empty lines takes tens of megabytes, not hundreds.
    struct Names {
        std::string name;       // section or key name, case-folded UTF-8 (via the name code page)
        std::string spelling;   // the same as spelled in the file, UTF-8
        std::string unwritable; // characters setValue could not put into text ("?" there)
    };
    struct Line {
        std::string text;       // the line's bytes without its line end (UTF-8 in a file read as UTF-8)
        const char* end = "";   // "\r\n", "\n", "\r" or "" (last line)
        Kind kind = Kind::Other;
        int section = -1;       // for keys: index of the line of its section
        std::unique_ptr<Names> names;

        Line() = default;
        Line(Line&&) = default;
        Line& operator=(Line&&) = default;
        Line(const Line& other);
        Line& operator=(const Line& other);
        const std::string& name() const;
        const std::string& spelling() const;
        const std::string& unwritable() const;
        Names& own(); // the names, made when the line has none
    };
    void reindex();
    static Line plainLine(std::string text);
    void parse(std::string_view bytes);
    void classify(Line& line, int currentSection) const;
    std::string decode(std::string_view bytes, int codePage) const;
    std::string queryBytes(const std::string& name) const;
    std::string encodeInto(std::string_view utf8, int codePage, std::string& unwritable) const;
    std::string encoded(std::string* unwritable) const;
    std::string foldName(std::string_view bytes) const;
    int findKey(const std::string& foldedSection, const std::string& foldedKey) const;
    std::string valueOf(const Line& line) const;

    std::string fileName_;
    int codePage_ = 1252;
    int nameCodePage_ = 1252; // names of sections and keys
    bool utf8_ = false;       // the file began with a UTF-8 byte-order mark
    bool existed_ = false;
    bool readFailed_ = false;
    int readError_ = 0; // the error number of the failed read
    bool modified_ = false;
    std::vector<Line> lines_;
    // folded section -> first section line; folded section + '\n' + folded
    // key -> first key line (lookups of large language files stay fast)
    std::unordered_map<std::string, int> sectionIndex_;
    std::unordered_map<std::string, int> keyIndex_;
};

} // namespace velto
