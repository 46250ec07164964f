// A text field of fixed capacity as the records hold it: at most N
// characters, longer input is cut, never overflowing. Text in memory is
// UTF-8, so the capacity counts characters (code points), not bytes: one
// character is one byte again once written in the files' 8-bit code page.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/CodePage.h"

namespace velto {

// Cuts UTF-8 text after at most maxChars code points.
inline std::string cutToChars(std::string_view text, std::size_t maxChars)
{
    std::size_t chars = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (chars == maxChars)
            return std::string(text.substr(0, i));
        i += utf8Length(static_cast<unsigned char>(text[i]));
        ++chars;
    }
    return std::string(text);
}

template <std::size_t N>
class ShortString {
public:
    static constexpr std::size_t Capacity = N;

    ShortString() = default;
    ShortString(std::string_view s) : text_(cutToChars(s, N)) {}
    ShortString(const char* s) : text_(cutToChars(s ? std::string_view(s) : std::string_view(), N)) {}
    ShortString(const std::string& s) : text_(cutToChars(s, N)) {}

    ShortString& operator=(std::string_view s) { text_ = cutToChars(s, N); return *this; }
    ShortString& operator=(const char* s) { return *this = std::string_view(s ? s : ""); }
    ShortString& operator=(const std::string& s) { return *this = std::string_view(s); }

    const std::string& str() const { return text_; }
    operator const std::string&() const { return text_; }
    const char* c_str() const { return text_.c_str(); }
    bool empty() const { return text_.empty(); }
    std::size_t size() const { return text_.size(); }

    friend bool operator==(const ShortString& a, const ShortString& b) { return a.text_ == b.text_; }
    friend bool operator==(const ShortString& a, std::string_view b) { return a.text_ == b; }
    friend bool operator==(const ShortString& a, const std::string& b) { return a.text_ == b; }
    friend bool operator==(const ShortString& a, const char* b) { return a.text_ == std::string_view(b ? b : ""); }

private:
    std::string text_;
};

} // namespace velto
