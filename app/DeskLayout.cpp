/*
 * Manages the named layout files in the data folder. It lists them, checks a name before it
 * becomes a path, and switches the current layout by setting DesktopPfad and writing that path to
 * the configuration file. Saving first creates a missing target as a copy of the current layout.
 * Selecting switches only to a file that already exists.
 */
#include "app/DeskLayout.h"

#include "common/Ini.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "platform/CodePage.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace velto {

std::vector<std::string> ListLayoutNames()
{
    std::vector<std::string> names;
    for (const std::string& f : listFilesNoCase(DatenPfad, "*.desk"))
        names.push_back(f.substr(0, f.size() - 5));
    return names;
}

bool IsValidLayoutName(const std::string& Name)
{
    if (!isPlainFileName(Name) || TrimText(Name).empty())
        return false;
    return Name.find_first_of("<>?\\|\"*/:") == std::string::npos;
}

std::string LayoutFilePath(const std::string& Name)
{
    return DatenPfad + Name + ".desk";
}

bool PrepareLayoutSave(const std::string& Name)
{
    if (!IsValidLayoutName(Name))
        return false;
    const std::string target = LayoutFilePath(Name);
    // An existing target is kept unchanged; the save step only switches to it.
    if (!fileExists(target)) {
        // The new layout starts as a copy of the current one, so that the
        // keys of the other window type stay in it.
        std::string bytes;
        const int fd = openFileForReading(DesktopPfad);
        // When the current layout cannot be read, the new file is created empty.
        if (fd >= 0) {
            std::string line;
            for (TFileLines lines(fd); lines.Next(line);)
                bytes += encodeCodePage(line, systemCodePage()) + "\r\n";
            ::close(fd);
        }
        // On failure this returns before DesktopPfad or the configuration file is changed.
        if (!createFileExclusive(target, bytes))
            return false;
    }
    DesktopPfad = target;
    WriteIniStr("System", "DesktopPfad", target, KonfigDatei);
    return true;
}

bool SelectLayout(const std::string& Name)
{
    if (!IsValidLayoutName(Name))
        return false;
    const std::string target = LayoutFilePath(Name);
    if (!fileExists(target))
        return false;
    DesktopPfad = target;
    WriteIniStr("System", "DesktopPfad", target, KonfigDatei);
    return true;
}

bool DeleteLayoutFile(const std::string& Name)
{
    if (!IsValidLayoutName(Name))
        return false;
    const std::string target = LayoutFilePath(Name);
    return fileExists(target) && std::remove(target.c_str()) == 0;
}

} // namespace velto
