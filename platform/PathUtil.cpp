/*
 * Path text helpers work on "/"-separated strings without touching the disk. The case-blind
 * lookups fold names with foldCase, list a folder's regular files through regularFiles, and choose
 * among spellings by lessNoCase, so results do not follow the directory's own order. globMatch
 * does the wildcard matching for both wildcardMatchNoCase and listFilesNoCase, stepping "?" and
 * "*" by whole UTF-8 characters.
 */
#include "platform/PathUtil.h"

#include "platform/CaseFold.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace velto {

std::string toSlashes(std::string_view path)
{
    std::string out(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::string withTrailingSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

std::string joinPath(std::string_view folder, std::string_view name)
{
    std::string out(folder);
    // Leading slashes of name are dropped, so joinPath("a/", "/b") gives "a/b" rather than "a//b".
    while (!name.empty() && name.front() == '/')
        name.remove_prefix(1);
    // An empty folder adds no slash: joinPath("", "x") gives "x".
    if (!out.empty() && out.back() != '/')
        out += '/';
    out += name;
    return out;
}

std::string fileNamePart(std::string_view path)
{
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string folderPart(std::string_view path)
{
    const auto slash = path.rfind('/');
    // The folder part keeps its trailing slash, so "a/b.txt" gives "a/"; a bare name gives an
    // empty text.
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string baseNamePart(std::string_view path)
{
    std::string name = fileNamePart(path);
    if (const auto dot = name.rfind('.'); dot != std::string::npos)
        name.erase(dot);
    return name;
}

std::string changeFileExt(std::string_view path, std::string_view ext)
{
    const auto slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const auto dot = path.rfind('.');
    std::string out;
    // A dot before nameStart belongs to a folder: "dir.v1/file" with ext ".x" gives
    // "dir.v1/file.x".
    if (dot != std::string_view::npos && dot >= nameStart)
        out = std::string(path.substr(0, dot));
    else
        out = std::string(path);
    out += ext;
    return out;
}

bool isWindowsAbsolute(std::string_view path)
{
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
        return true;
    // Two leading backslashes mark a network share.
    return path.substr(0, 2) == "\\\\";
}

bool fileExists(const std::string& path)
{
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool folderExists(const std::string& path)
{
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isPlainFileName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // Bytes from 0x80 up pass, so UTF-8 names are accepted; only ASCII control bytes, DEL and the
    // two slashes are refused.
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F)
            return false;
    return true;
}

namespace {

// The length of a UTF-8 sequence from its lead byte; a continuation or invalid byte counts as one,
// so a scan always advances.
std::size_t codePointLength(unsigned char c)
{
    if (c < 0x80) return 1;
    if ((c >> 5) == 0x6) return 2;
    if ((c >> 4) == 0xE) return 3;
    if ((c >> 3) == 0x1E) return 4;
    return 1;
}

// Glob match on folded UTF-8; "?" takes one character, "*" any run.
bool globMatch(std::string_view s, std::string_view p)
{
    std::size_t si = 0, pi = 0;
    std::size_t starP = std::string_view::npos, starS = 0;
    // Backtracking match: starP and starS remember the last "*" and where in s it began, so that a
    // later mismatch retries with that star taking one more character.
    while (si < s.size()) {
        if (pi < p.size() && p[pi] == '*') {
            starP = pi++;
            starS = si;
        } else if (pi < p.size() && p[pi] == '?') {
            // The min keeps a sequence cut short at the end of s from stepping past the end.
            si += std::min(codePointLength(static_cast<unsigned char>(s[si])), s.size() - si);
            ++pi;
        } else if (pi < p.size() && p[pi] == s[si]) {
            ++si;
            ++pi;
        } else if (starP != std::string_view::npos) {
            pi = starP + 1;
            // For "a*c" against "abc": the star begins at starS 1, then "c" fails against "b", so
            // the star takes "b", starS becomes 2, and "c" matches.
            starS += std::min(codePointLength(static_cast<unsigned char>(s[starS])), s.size() - starS);
            si = starS;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest, so "ab*" matches "ab".
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}

// Regular files of a folder (links followed), in no particular order.
std::vector<std::string> regularFiles(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return names;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        // Some file systems report DT_UNKNOWN, and a link is kept only when it leads to a regular
        // file; fileExists decides both through stat, which follows links.
        if (e->d_type == DT_REG || ((e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) && fileExists(joinPath(folder, name))))
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

} // namespace

bool wildcardMatchNoCase(std::string_view name, std::string_view pattern)
{
    return globMatch(foldCase(name), foldCase(pattern));
}

std::string findFileNoCase(const std::string& folder, const std::string& name)
{
    if (!isPlainFileName(name))
        return {};
    // The exact spelling is tried with one stat, sparing the folder scan.
    const std::string exact = joinPath(folder, name);
    if (fileExists(exact))
        return exact;
    const std::string wanted = foldCase(name);
    std::string best;
    // Among several spellings that fold alike, the least by lessNoCase wins, whatever the order
    // readdir gives.
    for (const std::string& candidate : regularFiles(folder))
        if (foldCase(candidate) == wanted && (best.empty() || lessNoCase(candidate, best)))
            best = candidate;
    return best.empty() ? std::string() : joinPath(folder, best);
}

std::string resolveNoCase(const std::string& path)
{
    if (fileExists(path))
        return path;
    const std::string name = fileNamePart(path);
    // A path ending in "/" has no file name to look up.
    if (name.empty())
        return {};
    std::string folder = folderPart(path);
    if (folder.empty())
        folder = "./";
    const std::string found = findFileNoCase(folder, name);
    if (found.empty())
        return {};
    // Only the found spelling of the name replaces the given one; the folder part stays as given,
    // empty for a bare name although "./" was searched.
    return folderPart(path) + fileNamePart(found);
}

std::vector<std::string> listFilesNoCase(const std::string& folder, const std::string& pattern)
{
    const std::string p = foldCase(pattern);
    // Hidden names are offered only to a pattern that starts with a dot.
    const bool hidden = !pattern.empty() && pattern.front() == '.';
    std::vector<std::string> out;
    for (const std::string& name : regularFiles(folder)) {
        if (name.front() == '.' && !hidden)
            continue;
        if (globMatch(foldCase(name), p))
            out.push_back(name);
    }
    // Sorted case-blindly, so the caller sees the same order on every file system.
    std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) { return lessNoCase(a, b); });
    return out;
}

} // namespace velto
