// The configuration routines every part uses: INI files read and written
// with the profile rules (case-insensitive sections and keys, defaults,
// values unquoted and trimmed, writes that keep the other lines). Files are
// in the system code page. FileName is a full path.
#pragma once

#include <string>
#include <vector>

namespace velto {

int ReadIniInt(const std::string& Section, const std::string& Key, int Default, const std::string& FileName);
void ReadIniStr(const std::string& Section, const std::string& Key, const std::string& Default,
                std::string& Value, const std::string& FileName);
// Same as above, returning the value.
std::string ReadIniStr(const std::string& Section, const std::string& Key, const std::string& Default,
                       const std::string& FileName);
double ReadIniFloat(const std::string& Section, const std::string& Key, const std::string& FileName, double Default);
bool ReadIniBool(const std::string& Section, const std::string& Key, bool Default, const std::string& FileName);

bool WriteIniStr(const std::string& Section, const std::string& Key, const std::string& Value,
                 const std::string& FileName);
bool WriteIniInt(const std::string& Section, const std::string& Key, int Value, const std::string& FileName);
bool WriteIniFloat(const std::string& Section, const std::string& Key, int Decimals, const std::string& FileName,
                   double Value);
bool WriteIniBool(const std::string& Section, const std::string& Key, bool Value, const std::string& FileName);

// The file stands but is not read for its size: larger than any INI file
// (IniStore::MaxFileBytes), its values are the defaults.
bool IniFileTooLarge(const std::string& FileName);

// Many values for one file, written in one go: the file is read once, every
// value set as the WriteIni functions above set it, and the file written
// once, or not at all (false) when a key is refused or the file cannot be
// written, so it never holds some of the values and not others. Write's
// ErrorNumber (optional) gets the safe writer's error number of a file
// that cannot be written (a folder, pipe or device at its name, another
// save at the same time ...), 0 for a refused key.
class TIniBatch {
public:
    void Str(const std::string& Section, const std::string& Key, const std::string& Value);
    void Int(const std::string& Section, const std::string& Key, int Value);
    void Float(const std::string& Section, const std::string& Key, int Decimals, double Value);
    void Bool(const std::string& Section, const std::string& Key, bool Value);
    bool Write(const std::string& FileName, int* ErrorNumber = nullptr) const;

private:
    struct Value {
        std::string Section, Key, Text;
    };
    std::vector<Value> values_;
};

} // namespace velto
