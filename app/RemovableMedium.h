// Where the copy of orders to a removable medium writes. The configured
// folder is [System] Diskdrive of Konfig.txt. A drive letter ("A:\", kept
// from configurations of other systems) or no setting at all names no
// folder here; the copy then goes to the first mounted removable medium.
#pragma once

#include <string>
#include <vector>

namespace velto {

// The root folders (with a trailing "/") of the writable media mounted now
// that the system marks removable or that the desktop mounted below /media
// or /run/media, in mount order.
std::vector<std::string> MountedRemovableMedia();

// The target folder (with a trailing "/") for a configured value and the
// mounted removable media: the configured folder as it stands; for a drive
// letter, the first medium (plus the folder after the letter, "E:\Orders\"
// giving "<medium>/Orders/"); for nothing configured, the first medium.
// Empty when a medium is needed and none is mounted.
std::string MediumFolder(const std::string& Configured, const std::vector<std::string>& Media);

} // namespace velto
