// Small helpers for tests that work on files in a temporary folder.
#pragma once

#include <QTemporaryDir>
#include <fstream>
#include <iterator>
#include <string>

namespace velto::test {

inline void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A temporary folder as a path ending with "/".
struct TempFolder {
    QTemporaryDir dir;
    std::string path() const { return dir.path().toStdString() + "/"; }
    std::string file(const std::string& name) const { return path() + name; }
};

} // namespace velto::test
