// A control's caption in a window's control table: its section and key in
// the language file.
#pragma once

namespace velto {

struct TTextKey {
    const char* Section = nullptr;
    const char* Key = nullptr;
};

// Written as a call, so that the check of the shipped language files finds
// the key as it finds LangText's.
constexpr TTextKey TextKey(const char* Section, const char* Key)
{
    return {Section, Key};
}

} // namespace velto
