/*
 * Lists the writable mounted volumes that count as removable, then picks the copy target from the
 * configured value and that list. A volume counts as removable by the kernel's removable flag for
 * its device or by a desktop mount root; the system root never counts. MediumFolder keeps a
 * configured folder as it stands; for a drive letter or nothing configured, it builds the path on
 * the first listed medium.
 */
#include "app/RemovableMedium.h"

#include "common/LineReader.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"

#include <QStorageInfo>

#include <filesystem>

namespace velto {

namespace {

// The block device behind /dev/<name> is removable by the kernel's own
// flag; a partition asks its disk.
bool RemovableDevice(const std::string& Device)
{
    if (Device.rfind("/dev/", 0) != 0)
        return false;
    std::error_code ec;
    std::filesystem::path sys =
        std::filesystem::canonical("/sys/class/block/" + Device.substr(Device.rfind('/') + 1), ec);
    if (ec)
        return false;
    // A partition's entry holds a "partition" file and sits below its disk's entry, which carries
    // the removable flag.
    if (std::filesystem::exists(sys / "partition", ec))
        sys = sys.parent_path();
    std::string flag;
    return readFileBytes((sys / "removable").string(), flag) && !flag.empty() && flag[0] == '1';
}

bool DesktopMount(const std::string& Root)
{
    return Root.rfind("/media/", 0) == 0 || Root.rfind("/run/media/", 0) == 0;
}

} // namespace

std::vector<std::string> MountedRemovableMedia()
{
    std::vector<std::string> roots;
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid() || !v.isReady() || v.isReadOnly())
            continue;
        const std::string root = v.rootPath().toStdString();
        if (root == "/" || !(RemovableDevice(v.device().toStdString()) || DesktopMount(root)))
            continue;
        roots.push_back(withTrailingSlash(root));
    }
    return roots;
}

std::string MediumFolder(const std::string& Configured, const std::vector<std::string>& Media)
{
    const std::string value = toSlashes(TrimText(Configured));
    if (!value.empty() && !isWindowsAbsolute(value))
        return withTrailingSlash(value);
    if (Media.empty())
        return std::string();
    // Drops the first two characters, the drive letter and colon, then the leading slashes:
    // "E:/Orders/" gives "/Orders/", then "Orders/", then "<medium>/Orders/".
    std::string below = value.empty() ? std::string() : value.substr(2);
    while (!below.empty() && below.front() == '/')
        below.erase(0, 1);
    return withTrailingSlash(withTrailingSlash(Media.front()) + below);
}

} // namespace velto
