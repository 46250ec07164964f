// Language texts: every visible text comes from the active language file,
// looked up by section and key.
#pragma once

#include <string>

namespace velto {

// The text of Key in Section of the active language file; "_" + Key when
// the key is missing.
std::string LangText(const std::string& Section, const std::string& Key);

} // namespace velto
