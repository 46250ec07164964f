// Makes the safe writer fail while it lives: every write of new contents to
// a file whose path contains `part` fails with `err` (ENOSPC: a full disk).
#pragma once

#include "platform/SafeFile.h"

#include <cerrno>
#include <string>

namespace velto::test {

struct FailWrites {
    explicit FailWrites(std::string part, int err = ENOSPC)
    {
        setSafeFileWriteHook([part, err](const std::string& f) { return f.find(part) != std::string::npos ? err : 0; });
    }
    ~FailWrites() { setSafeFileWriteHook({}); }
    FailWrites(const FailWrites&) = delete;
    FailWrites& operator=(const FailWrites&) = delete;
};

} // namespace velto::test
