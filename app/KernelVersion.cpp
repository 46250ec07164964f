/*
 * Finds the tag in the raw file bytes, then reads the eight-digit translation and the name and
 * value texts with nextText. Each entry is stored under the string prefix of that translation. Any
 * malformed step returns an empty block, never a partial one.
 */
#include "app/KernelVersion.h"

#include "common/Paths.h"
#include "platform/SafeFile.h"

#include <charconv>
#include <iterator>

namespace velto {

namespace {

// No kernel library comes near this; a larger file is not ours.
constexpr long long MaxLibraryBytes = 256LL * 1024 * 1024;

// The next zero-closed text at pos, or false when the bytes end first.
bool nextText(std::string_view bytes, std::size_t& pos, std::string_view& text)
{
    // On failure pos stays where it was; only a found zero byte moves it past the text.
    const std::size_t end = bytes.find('\0', pos);
    if (end == std::string_view::npos)
        return false;
    text = bytes.substr(pos, end - pos);
    pos = end + 1;
    return true;
}

} // namespace

std::string KernelLibraryPath()
{
    return ProgPfad + "libKalvi.so";
}

VersionBlock VersionBlockFromFileBytes(std::string_view Bytes)
{
    // The first occurrence of the tag is taken; later copies in the file are ignored.
    const std::size_t tag = Bytes.find(KalviVersionTag);
    if (tag == std::string_view::npos)
        return {};
    std::size_t pos = tag + KalviVersionTag.size();
    std::string_view text;
    if (!nextText(Bytes, pos, text) || text.size() != 8)
        return {};
    // Written as language then code page (04070 4e4 = German, 1252).
    uint32_t lang = 0, cp = 0;
    // Each half must be exactly four hexadecimal digits. If parsing stops short, for example at a
    // space or a "g", the whole table is rejected.
    if (std::from_chars(text.data(), text.data() + 4, lang, 16).ptr != text.data() + 4
        || std::from_chars(text.data() + 4, text.data() + 8, cp, 16).ptr != text.data() + 8)
        return {};
    // The language goes in the low 16 bits and the code page in the high 16: the digits "12345678"
    // give 0x1234 and 0x5678, so the translation is 0x56781234.
    const uint32_t translation = lang | (cp << 16);

    VersionBlock block;
    const std::string prefix = VersionBlock::stringPrefix(translation);
    std::string_view name, value;
    // An empty name ends the table. A repeated name overwrites the value it had earlier.
    while (nextText(Bytes, pos, name) && !name.empty()) {
        if (!nextText(Bytes, pos, value))
            return {};
        block.strings[prefix + std::string(name)] = std::string(value);
    }
    // The translation is recorded only after the table closed properly, so an empty strings map
    // with one translation means the tag was there but held no entries.
    block.translations.push_back(translation);
    return block;
}

VersionBlock ReadKernelVersionBlock(const std::string& LibraryPath)
{
    std::string bytes;
    if (!readFileBytes(LibraryPath, bytes, nullptr, MaxLibraryBytes) || bytes.empty())
        return {};
    return VersionBlockFromFileBytes(bytes);
}

} // namespace velto
