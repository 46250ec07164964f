// An INI file with the Windows profile rules, in a given code page. The
// ReadIni*/WriteIni* routines (common/Ini.h) and the language texts are
// built on it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velto {

class IniStore {
public:
    // Reads the file (missing file = empty store). codePage decodes it.
    static IniStore load(const std::string& fileName, int codePage);

    // The value as the profile rules give it (trimmed, one pair of enclosing
    // quotes removed, at most 254 characters); nullopt when section or key
    // is missing.
    std::optional<std::string> value(const std::string& section, const std::string& key) const;
    bool hasSection(const std::string& section) const;
    std::vector<std::string> sections() const;
    std::vector<std::string> keys(const std::string& section) const;

    // Replaces the key's value in place or adds the key (and the section)
    // at the end; every other line stays as it was.
    void setValue(const std::string& section, const std::string& key, const std::string& value);

    // Writes the file back through the safe writer, in the code page it was
    // loaded with.
    bool save() const;

    // Implementation detail left to the platform layer.
    struct Line;

private:
    std::string fileName_;
    int codePage_ = 1252;
    std::vector<std::string> lines_; // decoded, without line ends
};

} // namespace velto
