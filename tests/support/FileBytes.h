// Whole files as bytes, for tests that compare what was written exactly.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace velto::test {

inline std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Every file of Folder (not of its subfolders), by name, with its bytes.
inline std::map<std::string, std::string> folderBytes(const std::string& Folder)
{
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(Folder))
        if (e.is_regular_file())
            out[e.path().filename().string()] = readBytes(e.path().string());
    return out;
}

} // namespace velto::test
