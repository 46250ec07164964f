// Makes the safe writer fail while it lives: every write of new contents to
// a file whose path contains `part` fails with `err` (ENOSPC: a full disk).
#pragma once

#include "platform/SafeFile.h"

#include <cerrno>
#include <string>

namespace velto::test {

struct FailWrites : SafeFileWriteHook {
    explicit FailWrites(std::string part, int err = ENOSPC)
        : SafeFileWriteHook([part, err](const std::string& f) { return f.find(part) != std::string::npos ? err : 0; })
    {
    }
};

} // namespace velto::test
