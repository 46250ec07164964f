/*
 * Reads the office-mode flag from the configuration file at start-up.
 */
#include "common/AppState.h"

#include "common/Ini.h"

namespace velto {

bool ReadOfficeMode(const std::string& KonfigFile)
{
    return ReadIniInt("System", "OfficeMode", 1, KonfigFile) != 0;
}

} // namespace velto
