#include "app/RtfText.h"

#include "platform/CodePage.h"

#include <cctype>
#include <cstdlib>
#include <vector>

namespace velto {

namespace {

// Destinations whose text is not part of the document.
bool IsSkippedDestination(const std::string& word)
{
    // Compared exactly with the control word; a group opened by one of these is skipped along with
    // its nested groups, since they inherit skip.
    static const char* const Skip[] = {"fonttbl", "colortbl", "stylesheet", "info", "pict", "header", "footer",
                                       "headerl", "headerr", "footerl", "footerr", "listtable",
                                       "listoverridetable", "rsidtbl", "generator", "xmlnstbl", "themedata",
                                       "colorschememapping", "latentstyles", "datastore", "object", "filetbl"};
    for (const char* s : Skip)
        if (word == s)
            return true;
    return false;
}

// UTF-8 encoding of one code point: 0xA0 gives the bytes 0xC2 0xA0.
void AppendCodePoint(std::string& out, unsigned cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

struct GroupState {
    bool skip = false;
    int uc = 1; // characters that follow a \u as its substitute
};

} // namespace

std::string RtfToPlainText(const std::string& Rtf)
{
    if (Rtf.compare(0, 5, "{\\rtf") != 0)
        return decodeCodePage(Rtf, systemCodePage());

    // Code page for 8-bit bytes until an \ansicpg word changes it.
    int codePage = 1252;
    std::string out;
    std::string pending; // 8-bit bytes waiting to be decoded together
    auto flush = [&] {
        if (!pending.empty()) {
            out += decodeCodePage(pending, codePage);
            pending.clear();
        }
    };
    std::vector<GroupState> stack{GroupState{}};
    int skipChars = 0; // substitute characters still to drop after \u
    bool destinationNext = false; // "\*" seen: the group is ignorable

    const std::size_t n = Rtf.size();
    for (std::size_t i = 0; i < n;) {
        const char c = Rtf[i];
        GroupState& g = stack.back();
        if (c == '{') {
            stack.push_back(g);
            ++i;
            continue;
        }
        if (c == '}') {
            // A surplus '}' leaves the base state in place, so the stack is never empty.
            if (stack.size() > 1)
                stack.pop_back();
            ++i;
            continue;
        }
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            if (skipChars > 0)
                --skipChars;
            else if (!g.skip)
                pending += c;
            ++i;
            continue;
        }
        // A control symbol or word.
        ++i;
        if (i >= n)
            break;
        const char s = Rtf[i];
        if (s == '\\' || s == '{' || s == '}') {
            if (skipChars > 0)
                --skipChars;
            else if (!g.skip)
                pending += s;
            ++i;
            continue;
        }
        if (s == '\'') {
            // Example: \'e4 adds byte 0xE4 to the pending bytes; a malformed escape drops only the
            // quote.
            if (i + 2 < n + 0 && std::isxdigit(static_cast<unsigned char>(Rtf[i + 1])) &&
                std::isxdigit(static_cast<unsigned char>(Rtf[i + 2]))) {
                const char hex[3] = {Rtf[i + 1], Rtf[i + 2], 0};
                if (skipChars > 0)
                    --skipChars;
                else if (!g.skip)
                    pending += static_cast<char>(std::strtol(hex, nullptr, 16));
                i += 3;
            } else {
                ++i;
            }
            continue;
        }
        if (s == '*') {
            // The next control word, whatever it is, marks its group as skipped.
            destinationNext = true;
            ++i;
            continue;
        }
        if (s == '~') {
            if (!g.skip) {
                flush();
                AppendCodePoint(out, 0xA0);
            }
            ++i;
            continue;
        }
        if (!std::isalpha(static_cast<unsigned char>(s))) {
            ++i; // other control symbols (\- \_ \:) carry no text
            continue;
        }
        std::size_t j = i;
        while (j < n && std::isalpha(static_cast<unsigned char>(Rtf[j])))
            ++j;
        const std::string word = Rtf.substr(i, j - i);
        bool hasParam = false;
        long param = 0;
        std::size_t k = j;
        if (k < n && (Rtf[k] == '-' || std::isdigit(static_cast<unsigned char>(Rtf[k])))) {
            std::size_t m = k + 1;
            while (m < n && std::isdigit(static_cast<unsigned char>(Rtf[m])))
                ++m;
            param = std::strtol(Rtf.substr(k, m - k).c_str(), nullptr, 10);
            hasParam = true;
            k = m;
        }
        if (k < n && Rtf[k] == ' ')
            ++k; // the delimiter blank belongs to the control word
        i = k;

        if (destinationNext) {
            destinationNext = false;
            g.skip = true;
            continue;
        }
        if (IsSkippedDestination(word)) {
            g.skip = true;
            continue;
        }
        if (word == "ansicpg" && hasParam) {
            flush();
            codePage = static_cast<int>(param);
        } else if (word == "uc" && hasParam) {
            g.uc = static_cast<int>(param);
        } else if (word == "u" && hasParam) {
            if (!g.skip) {
                flush();
                AppendCodePoint(out, static_cast<unsigned>(param < 0 ? param + 65536 : param));
            }
            skipChars = g.uc;
        } else if (g.skip) {
            // Other control words in a skipped group carry no text.
            continue;
        } else if (word == "par" || word == "line" || word == "sect" || word == "page") {
            flush();
            out += '\n';
        } else if (word == "tab") {
            flush();
            out += '\t';
        } else if (word == "emdash") {
            flush();
            AppendCodePoint(out, 0x2014);
        } else if (word == "endash") {
            flush();
            AppendCodePoint(out, 0x2013);
        } else if (word == "bullet") {
            flush();
            AppendCodePoint(out, 0x2022);
        }
    }
    // Decodes bytes still pending at the end of the input.
    flush();
    // A closing \par leaves one line break too many.
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

} // namespace velto
