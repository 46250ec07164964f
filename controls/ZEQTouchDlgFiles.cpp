/*
 * Implements the widget-free file work of the touch dialog: parsing filter text, splitting names
 * into base name and extension, checking save names, and acting on families of files that share a
 * base name. Folder scans use std::filesystem with error codes, so an unreadable folder gives an
 * empty or partial result instead of an exception; single-file actions use POSIX calls (lstat,
 * mkdir, unlink, rmdir). Name comparisons and sorting go through the case-folding helpers, so
 * families, collisions and order all ignore letter case. DlgPlaces gathers the tree's starting
 * folders and drops duplicates by canonical path.
 */
#include "controls/ZEQTouchDlgFiles.h"

#include "common/Paths.h"
#include "platform/CaseFold.h"
#include "platform/PathUtil.h"

#include <QStorageInfo>
#include <QString>

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace velto {

namespace {

// Only spaces and tabs are stripped; an all-blank text gives "".
std::string Trim(std::string_view s)
{
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos)
        return {};
    const auto e = s.find_last_not_of(" \t");
    return std::string(s.substr(b, e - b + 1));
}

std::string NamePart(std::string_view path)
{
    // Converting to slashes first lets a backslash path yield its last component too.
    return fileNamePart(toSlashes(path));
}

std::string NoTrailingSlash(std::string p)
{
    // At least one character stays, so "/" and "//" both become "/".
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

// Regular files (or links to them) directly in Folder, sorted by name.
std::vector<std::string> FileNamesIn(const std::string& Folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    // The scan stops at the first iteration error and returns what it gathered so far;
    // is_regular_file follows links, so a broken link is left out.
    for (fs::directory_iterator it(Folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ec2;
        if (it->is_regular_file(ec2))
            names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return lessNoCase(a, b); });
    return names;
}

} // namespace

std::vector<TDlgFilter> ParseDlgFilter(const std::string& Filter)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Empty parts are kept: "a||b" gives "a", "", "b"; the "<=" takes the empty last part after a
    // trailing "|", so "a|*.x|" gives "a", "*.x", "".
    while (start <= Filter.size()) {
        const auto bar = Filter.find('|', start);
        if (bar == std::string::npos) {
            parts.push_back(Filter.substr(start));
            break;
        }
        parts.push_back(Filter.substr(start, bar - start));
        start = bar + 1;
    }
    std::vector<TDlgFilter> out;
    if (Filter.empty())
        return out;
    // Parts are taken two at a time; with an odd count the last description gets an empty mask.
    for (std::size_t i = 0; i < parts.size(); i += 2) {
        TDlgFilter f{parts[i], i + 1 < parts.size() ? parts[i + 1] : std::string()};
        // A trailing "|" adds no empty filter.
        if (!f.Description.empty() || !f.Mask.empty())
            out.push_back(std::move(f));
    }
    return out;
}

std::string DlgFileExt(std::string_view Name)
{
    const std::string name = NamePart(Name);
    // The dot is searched only in the name part, so "/a.b/c" has no extension; a dot at index 0
    // marks a hidden file.
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return {};
    return name.substr(dot);
}

std::string DlgBaseName(std::string_view Name)
{
    const std::string name = NamePart(Name);
    // "x.S01" gives ".S01" of size 4, leaving "x"; ".profile" has no extension and stays whole.
    return name.substr(0, name.size() - DlgFileExt(name).size());
}

std::string TrimInitialDir(const std::string& Dir)
{
    if (Dir.size() <= 1)
        return Dir;
    const char last = Dir.back();
    if (last != '/' && last != '\\')
        return Dir;
    // The root of a drive keeps its delimiter.
    if (Dir.size() == 3 && Dir[1] == ':')
        return Dir;
    // Only one delimiter comes off: "/a//" becomes "/a/".
    return Dir.substr(0, Dir.size() - 1);
}

std::string DlgTrimFolder(std::string Folder)
{
    // Unlike TrimInitialDir, every trailing delimiter goes: "/a//" becomes "/a", "///" becomes
    // "/".
    while (Folder.size() > 1 && (Folder.back() == '/' || Folder.back() == '\\'))
        Folder.pop_back();
    return Folder;
}

std::string DlgParentFolder(const std::string& Folder)
{
    if (Folder.size() <= 1)
        return Folder;
    // Only "/" is searched, so a backslash path has no parent here; "/a" finds the slash at 0 and
    // gives "/".
    const auto slash = Folder.rfind('/');
    if (slash == std::string::npos)
        return Folder;
    return slash == 0 ? std::string("/") : Folder.substr(0, slash);
}

bool DlgMaskShows(const std::string& Mask, const std::string& Name, bool IsFolder)
{
    const std::string mask = Trim(Mask);
    if (mask.empty() || mask == "*")
        return true;
    // "*.S01" gives ".S01"; a mask without extension, such as "abc", gives "", so only folders and
    // files without extension pass.
    const std::string maskExt = DlgFileExt(mask);
    if (maskExt == ".*")
        return true;
    // Folders are always listed: a folder name with a dot ("Kunde.2023") is
    // still a folder, not a file of another type.
    if (IsFolder)
        return true;
    const std::string ext = DlgFileExt(Name);
    // A file without an extension is shown under every mask.
    return ext.empty() || equalsNoCase(ext, maskExt);
}

std::string FilterDescriptionExt(const std::string& Description)
{
    // Only the first "(*" counts; "(*)" gives an empty extension.
    const auto open = Description.find("(*");
    if (open == std::string::npos)
        return {};
    const auto close = Description.find(')', open + 2);
    if (close == std::string::npos)
        return {};
    return Trim(std::string_view(Description).substr(open + 2, close - open - 2));
}

char CheckSaveName(std::string& Name, const std::string& FilterExt)
{
    const std::string ext = DlgFileExt(Name);
    // "auftrag.S01" with ".S01" becomes "auftrag"; "auftrag.txt" keeps its dot, which the '.'
    // below then refuses. Name stays changed even when a character is returned.
    if (!FilterExt.empty() && !ext.empty() && equalsNoCase(ext, FilterExt))
        Name.erase(Name.size() - ext.size());
    static constexpr char Forbidden[] = {'"', '*', '.', '/', ':', '<', '>', '?', '\\', '|'};
    // The array order decides which character is reported, not its place in the name: "a?b*"
    // returns '*'.
    for (char c : Forbidden)
        if (Name.find(c) != std::string::npos)
            return c;
    return 0;
}

std::string NotAllowedMessage(char C)
{
    // For '?' this gives "\"?\" :not allowed in filename!".
    return std::string("\"") + C + "\" :not allowed in filename!";
}

std::vector<std::string> SameBaseNameFiles(const std::string& Folder, const std::string& Base)
{
    std::vector<std::string> out;
    // FileNamesIn's sorted order carries over into the result.
    for (const std::string& name : FileNamesIn(Folder))
        if (equalsNoCase(DlgBaseName(name), Base))
            out.push_back(joinPath(Folder, name));
    return out;
}

bool NameTakenNoCase(const std::string& Path)
{
    struct stat st;
    // lstat finds the exact name, a dangling link included, before the slower case-insensitive
    // scan.
    if (::lstat(Path.c_str(), &st) == 0)
        return true;
    const std::string folder = folderPart(Path);
    const std::string name = fileNamePart(Path);
    std::error_code ec;
    // A path without folder part scans the working folder; a folder that cannot be read counts as
    // not taken.
    for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end; it.increment(ec))
        if (equalsNoCase(it->path().filename().string(), name))
            return true;
    return false;
}

std::vector<std::string> PasteTargets(const std::vector<std::string>& Sources, const std::string& Folder,
                                      const std::function<bool(const std::string&)>& Taken)
{
    struct Target {
        std::string sourceKey; // source folder + base name
        std::string base;
        std::string ext;
    };
    std::vector<Target> t;
    for (const std::string& s : Sources) {
        const std::string name = fileNamePart(s);
        // The key joins folder and base name, so equal base names from different source folders
        // stay separate families.
        t.push_back({folderPart(s) + DlgBaseName(name), DlgBaseName(name), DlgFileExt(name)});
    }
    auto pathOf = [&](const Target& x) { return joinPath(Folder, x.base + x.ext); };
    // Each round adds "(1)" to at least one base name; names that long are
    // refused by every file system long before this bound.
    for (int round = 0; round < 256; ++round) {
        int blocked = -1;
        // Finds the first target taken on disk or equal, without regard to case, to an earlier
        // target of this paste.
        for (std::size_t i = 0; i < t.size() && blocked < 0; ++i) {
            const std::string p = pathOf(t[i]);
            bool taken = Taken(p);
            for (std::size_t j = 0; j < i && !taken; ++j)
                taken = equalsNoCase(pathOf(t[j]), p);
            if (taken)
                blocked = static_cast<int>(i);
        }
        if (blocked < 0) {
            std::vector<std::string> out;
            for (const Target& x : t)
                out.push_back(pathOf(x));
            return out;
        }
        // Copied because the loop below changes t. Example: "/s/a.S01" and "/s/a.txt" into a
        // folder holding "a.txt": round 0 blocks the second, both become "a(1)", round 1 finds
        // both free.
        const Target T = t[blocked];
        for (Target& x : t)
            if (x.sourceKey == T.sourceKey && x.base == T.base)
                x.base += "(1)";
    }
    // Reached only after 256 rounds without free names.
    return {};
}

std::string CreateNewFolder(const std::string& Folder)
{
    for (int n = 0; n < 1000; ++n) {
        const std::string name = n == 0 ? std::string("New Folder") : "New Folder(" + std::to_string(n) + ")";
        const std::string path = joinPath(Folder, name);
        if (::mkdir(path.c_str(), 0777) == 0)
            return path;
        // EEXIST also comes when a file, not a folder, holds the name, so that name is skipped as
        // well; the mode 0777 is reduced by the umask.
        if (errno != EEXIST)
            return {};
    }
    return {};
}

bool RenameFamily(const std::string& Folder, const std::string& OldBase, const std::string& NewBase)
{
    if (!isPlainFileName(NewBase))
        return false;
    std::vector<std::pair<std::string, std::string>> moves;
    // Every target is checked before any rename, so a collision leaves the whole family untouched.
    for (const std::string& from : SameBaseNameFiles(Folder, OldBase)) {
        const std::string to = joinPath(Folder, NewBase + DlgFileExt(from));
        if (to == from)
            continue;
        // A new name that differs only in letter case from the old one is
        // the same file to the system, not a collision.
        if (NameTakenNoCase(to) && !equalsNoCase(to, from))
            return false;
        moves.emplace_back(from, to);
    }
    bool ok = true;
    // Renames go on after a failure, so false may come with some files already renamed.
    for (const auto& [from, to] : moves) {
        std::error_code ec;
        fs::rename(from, to, ec);
        ok = ok && !ec;
    }
    return ok;
}

bool CopyFileNoOverwrite(const std::string& Source, const std::string& Target)
{
    std::error_code ec;
    // copy_file with copy_options::none already refuses an existing target; this check also
    // refuses a name that differs only in case.
    if (NameTakenNoCase(Target))
        return false;
    return fs::copy_file(Source, Target, fs::copy_options::none, ec) && !ec;
}

void DeleteFileOrFamily(const std::string& Path, bool Family)
{
    std::vector<std::string> victims;
    // The family is taken from the path's own folder and base name.
    if (Family)
        victims = SameBaseNameFiles(folderPart(Path), DlgBaseName(fileNamePart(Path)));
    else
        victims.push_back(Path);
    // unlink results are ignored.
    for (const std::string& v : victims)
        ::unlink(v.c_str());
}

bool DeleteFolderFiles(const std::string& Folder, std::vector<std::string>& Failed)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(Folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ec2;
        // symlink_status keeps links from being followed, so a link is removed, not its target;
        // folders are skipped.
        const auto st = it->symlink_status(ec2);
        if (!ec2 && (fs::is_regular_file(st) || fs::is_symlink(st)))
            names.push_back(it->path().filename().string());
    }
    // Sorting puts Failed in name order.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return lessNoCase(a, b); });
    for (const std::string& n : names) {
        const std::string p = joinPath(Folder, n);
        if (::unlink(p.c_str()) != 0)
            Failed.push_back(p);
    }
    // The result reports only the folder removal; a failed file or a remaining subfolder keeps the
    // folder and gives false.
    return ::rmdir(Folder.c_str()) == 0;
}

bool CheckDriveReady(const std::string& Path)
{
    QStorageInfo info(QString::fromStdString(Path));
    return info.isValid() && info.isReady();
}

std::vector<TDlgPlace> DlgPlaces()
{
    std::vector<TDlgPlace> out;
    std::set<std::string> seen;
    // Duplicates are found by the weakly canonical path, or the raw path when that fails; the
    // stored path is the given one, so a link keeps its own path.
    auto add = [&](const std::string& caption, const std::string& path) {
        if (path.empty() || !folderExists(path))
            return;
        std::error_code ec;
        const std::string canon = NoTrailingSlash(fs::weakly_canonical(path, ec).string());
        const std::string key = ec ? NoTrailingSlash(path) : canon;
        if (!seen.insert(key).second)
            return;
        out.push_back({caption, NoTrailingSlash(path)});
    };
    auto nameOf = [](const std::string& path) {
        const std::string p = NoTrailingSlash(path);
        const std::string n = fileNamePart(p);
        // The caption is the last component, or the whole path for "/".
        return n.empty() ? p : n;
    };
    add(nameOf(ProgPfad), ProgPfad);
    add(nameOf(Stucklistenpfad), Stucklistenpfad);
    add(nameOf(Materiallistenpfad), Materiallistenpfad);
    if (const char* home = ::getenv("HOME"))
        add(nameOf(home), home);
    // Removable media: mount points under /media/<user>/ (Debian), directly
    // under /media (older systems) and under /run/media/<user>/ (others); a
    // medium counts when it is mounted and ready.
    auto mountedReady = [](const fs::path& p) {
        const QString path = QString::fromStdString(p.string());
        const QStorageInfo info(path);
        // The root path must equal the folder itself, so a plain folder on the system volume is
        // not taken for a medium.
        return info.isValid() && info.isReady() && info.rootPath() == path;
    };
    for (const char* root : {"/media", "/run/media"}) {
        std::error_code ec;
        std::vector<std::string> media;
        for (fs::directory_iterator u(root, ec), end; !ec && u != end; u.increment(ec)) {
            std::error_code ec2;
            if (!u->is_directory(ec2))
                continue;
            // An entry that is itself a mount point is taken; otherwise its subfolders, one level
            // down, are checked.
            if (mountedReady(u->path())) {
                media.push_back(u->path().string());
                continue;
            }
            for (fs::directory_iterator m(u->path(), ec2), e2; !ec2 && m != e2; m.increment(ec2)) {
                std::error_code ec3;
                if (m->is_directory(ec3) && mountedReady(m->path()))
                    media.push_back(m->path().string());
            }
        }
        // Sorting is per root, so media under /media come before those under /run/media.
        std::sort(media.begin(), media.end(), [](const std::string& a, const std::string& b) { return lessNoCase(a, b); });
        for (const std::string& m : media)
            add(nameOf(m), m);
    }
    // The root comes last and is skipped when an earlier place, such as a HOME of "/", already is
    // the root.
    add("/", "/");
    return out;
}

} // namespace velto
