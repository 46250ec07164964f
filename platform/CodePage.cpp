/*
 * Converts text between UTF-8 and Windows code pages through iconv. decodeCodePage and
 * encodeCodePage return ASCII as it stands and otherwise call convert, which takes a cached
 * per-thread descriptor from Converters and writes '?' for each unit it cannot convert.
 * decodeUtf8Text keeps valid UTF-8 sequences and sends each other byte alone through convert with
 * the fallback page, and decodeFileText picks between the two by the byte-order mark. The system
 * code page is one atomic value that any thread may read or set.
 */
#include "platform/CodePage.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cerrno>
#include <iconv.h>
#include <map>
#include <string>

namespace velto {

namespace {

// Read and written without a lock from any thread; 1252 until setSystemCodePage is called.
std::atomic<int> g_systemCodePage{1252};

// iconv's name for a Windows code page number.
std::string iconvName(int codePage)
{
    switch (codePage) {
    case 10000: return "MACINTOSH";
    case 1361: return "JOHAB";
    case 949: return "CP949";
    case 950: return "CP950";
    // Any other number becomes CP and its digits, e.g. 1250 gives "CP1250".
    default: return "CP" + std::to_string(codePage);
    }
}

// Conversion descriptors are costly to open and files are decoded line by
// line, so each thread keeps one per direction and code page.
class Converters {
public:
    ~Converters()
    {
        for (auto& [k, cd] : open_)
            if (cd != reinterpret_cast<iconv_t>(-1))
                iconv_close(cd);
    }
    // Opens the descriptor on first use for this page and direction, falling back to CP1252 for a
    // page iconv does not know. The result is stored even when both opens failed, so such a page
    // is not retried on every line.
    iconv_t get(int codePage, bool toUtf8)
    {
        const auto key = std::make_pair(codePage, toUtf8);
        auto it = open_.find(key);
        if (it == open_.end()) {
            const std::string page = iconvName(codePage);
            iconv_t cd = toUtf8 ? iconv_open("UTF-8", page.c_str()) : iconv_open(page.c_str(), "UTF-8");
            if (cd == reinterpret_cast<iconv_t>(-1) && codePage != 1252)
                cd = toUtf8 ? iconv_open("UTF-8", "CP1252") : iconv_open("CP1252", "UTF-8");
            it = open_.emplace(key, cd).first;
        }
        iconv(it->second, nullptr, nullptr, nullptr, nullptr); // back to the initial state
        return it->second;
    }

private:
    std::map<std::pair<int, bool>, iconv_t> open_;
};

Converters& converters()
{
    // thread_local because a descriptor carries conversion state and so cannot be shared between
    // threads; each thread's descriptors are closed when it ends.
    thread_local Converters c;
    return c;
}

void noteOnce(std::string* list, std::string_view character)
{
    if (list)
        noteCharacters(*list, character);
}

bool isAscii(std::string_view s)
{
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}


// Runs the conversion; an input unit the target cannot take (or that is
// not valid in the source) becomes '?' and, with unmappable given, is noted
// there once. An incomplete sequence at the very end is dropped.
std::string convert(std::string_view in, int codePage, bool toUtf8, std::string* unmappable = nullptr)
{
    iconv_t cd = converters().get(codePage, toUtf8);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // No converter at all: keep ASCII, mark the rest.
        std::string out;
        for (std::size_t i = 0; i < in.size();) {
            // A unit is one byte when decoding and one UTF-8 character when encoding, cut short at
            // the end of the input.
            const std::size_t len = toUtf8 ? 1 : std::min(in.size() - i, utf8Length(static_cast<unsigned char>(in[i])));
            if (static_cast<unsigned char>(in[i]) < 0x80) {
                out += in[i];
            } else {
                out += '?';
                noteOnce(unmappable, in.substr(i, len));
            }
            i += len;
        }
        return out;
    }
    std::string out;
    // A first guess of four output bytes per input byte plus slack for short input; E2BIG below
    // doubles the buffer when that is not enough.
    out.resize(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    while (srcLeft > 0) {
        const std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        if (r != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG) {
            // Kept as an offset because resize may move the buffer; dst is rebuilt from it.
            const std::size_t used = out.size() - dstLeft;
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = out.size() - used;
            continue;
        }
        if (errno == EINVAL) // incomplete sequence at the end
            break;
        // EILSEQ: replace one unit of input by '?'
        const std::size_t skip = toUtf8 ? 1 : std::min(srcLeft, utf8Length(static_cast<unsigned char>(*src)));
        noteOnce(unmappable, std::string_view(src, skip));
        src += skip;
        srcLeft -= skip;
        // The '?' needs one byte of room, which iconv may have used up.
        if (dstLeft == 0) {
            const std::size_t used = out.size();
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = out.size() - used;
        }
        *dst++ = '?';
        --dstLeft;
        // Clears any state the refused unit left before iconv resumes after it.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(out.size() - dstLeft);
    return out;
}

} // namespace

std::string decodeCodePage(std::string_view bytes, int codePage)
{
    if (isAscii(bytes))
        return std::string(bytes);
    return convert(bytes, codePage, true);
}

std::string encodeCodePage(std::string_view utf8, int codePage)
{
    if (isAscii(utf8))
        return std::string(utf8);
    return convert(utf8, codePage, false);
}

void noteCharacters(std::string& list, std::string_view chars)
{
    // Slice of the one whole character at p, never reaching past the end of s.
    auto at = [](std::string_view s, std::size_t p) {
        return s.substr(p, std::min(s.size() - p, utf8Length(static_cast<unsigned char>(s[p]))));
    };
    for (std::size_t c = 0; c < chars.size();) {
        const std::string_view character = at(chars, c);
        c += character.size();
        bool known = false;
        // Walks list character by character, so a lone lead byte in chars matches only a listed
        // lone byte, never the start of a longer character.
        for (std::size_t p = 0; p < list.size() && !known;) {
            const std::string_view listed = at(list, p);
            known = listed == character;
            p += listed.size();
        }
        if (!known)
            list.append(character);
    }
}

bool encodeCodePageChecked(std::string_view utf8, int codePage, std::string& out, std::string& unmappable)
{
    // Cleared first so the result reports only this call's characters; ASCII input skips the
    // converter and leaves it empty.
    unmappable.clear();
    out = isAscii(utf8) ? std::string(utf8) : convert(utf8, codePage, false, &unmappable);
    return unmappable.empty();
}

namespace {

// Length of the valid UTF-8 sequence at p (overlong forms, surrogates and
// values beyond U+10FFFF excluded), 0 when there is none.
std::size_t validUtf8At(std::string_view s, std::size_t p)
{
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(p);
    if (c < 0x80)
        return 1;
    const std::size_t len = utf8Length(c);
    // A stray continuation byte (length 1) or a sequence running past the end of s is no valid
    // sequence.
    if (len < 2 || p + len > s.size())
        return 0;
    for (std::size_t i = 1; i < len; ++i)
        if ((b(p + i) & 0xC0) != 0x80)
            return 0;
    // Payload bits of the lead byte: 0x7F >> len keeps 5 bits for len 2, 4 for len 3 and 3 for len
    // 4.
    std::uint32_t v = c & (0x7F >> len);
    for (std::size_t i = 1; i < len; ++i)
        v = (v << 6) | (b(p + i) & 0x3F);
    static constexpr std::uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms: C0 80 decodes to 0, below the 0x80 that a two-byte form needs.
    if (v < least[len] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
        return 0;
    return len;
}

} // namespace

std::string decodeUtf8Text(std::string_view bytes, int fallbackCodePage)
{
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t p = 0; p < bytes.size();) {
        if (const std::size_t len = validUtf8At(bytes, p)) {
            out.append(bytes.substr(p, len));
            p += len;
        } else {
            // Each stray byte goes through the converter alone, so valid UTF-8 around it is never
            // reinterpreted.
            out += convert(bytes.substr(p, 1), fallbackCodePage, true);
            ++p;
        }
    }
    return out;
}

std::string_view afterUtf8Mark(std::string_view bytes, bool& utf8)
{
    utf8 = bytes.starts_with(Utf8Mark);
    return utf8 ? bytes.substr(Utf8Mark.size()) : bytes;
}

std::string decodeFileText(std::string_view bytes, bool utf8, int codePage)
{
    return utf8 ? decodeUtf8Text(bytes, codePage) : decodeCodePage(bytes, codePage);
}

int systemCodePage()
{
    return g_systemCodePage.load();
}

void setSystemCodePage(int codePage)
{
    g_systemCodePage.store(codePage);
}

} // namespace velto
