#include "platform/IniStore.h"

#include "platform/CaseFold.h"
#include "platform/CodePage.h"
#include "platform/SafeFile.h"

#include <algorithm>
#include <cerrno>

namespace velto {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Lead bytes of the double-byte code pages; a value is never cut between a
// lead byte and its trail byte.
bool isLeadByte(unsigned char c, int codePage)
{
    switch (codePage) {
    case 932: return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    case 936:
    case 949:
    case 950: return c >= 0x81 && c <= 0xFE;
    case 1361: return (c >= 0x84 && c <= 0xD3) || (c >= 0xD8 && c <= 0xDE) || (c >= 0xE0 && c <= 0xF9);
    default: return false;
    }
}

std::string_view cutValue(std::string_view v, int codePage)
{
    std::size_t chars = 0;
    std::size_t i = 0;
    while (i < v.size() && chars < IniStore::MaxValueChars) {
        const bool lead = isLeadByte(static_cast<unsigned char>(v[i]), codePage);
        if (lead && i + 1 >= v.size())
            break; // a lone lead byte at the end is no character
        i += lead ? 2 : 1;
        ++chars;
    }
    return v.substr(0, i);
}

// The first MaxValueChars characters of UTF-8 text.
std::string firstChars(std::string text)
{
    std::size_t i = 0;
    for (std::size_t chars = 0; i < text.size() && chars < IniStore::MaxValueChars; ++chars)
        i += utf8Length(static_cast<unsigned char>(text[i]));
    text.resize(std::min(i, text.size()));
    return text;
}

std::string indexKey(const std::string& section, const std::string& key)
{
    return section + '\n' + key;
}

// Text of blanks only; a run of lines held as one (see parse) counts its
// line ends as blanks.
bool isBlankText(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return isBlank(c) || c == '\n'; });
}

// A line that is no section and no key wherever it stands, and stays so:
// blank, or without "=" and not opening with "[" (text, a comment).
bool isInert(std::string_view text)
{
    const std::string_view t = trim(text);
    return t.empty() || (t.front() != '[' && t.find('=') == std::string_view::npos);
}

} // namespace

IniStore::Line::Line(const Line& other)
    : text(other.text), end(other.end), kind(other.kind), section(other.section),
      names(other.names ? std::make_unique<Names>(*other.names) : nullptr)
{
}

IniStore::Line& IniStore::Line::operator=(const Line& other)
{
    if (this != &other)
        *this = Line(other);
    return *this;
}

namespace {
const std::string& noText()
{
    static const std::string empty;
    return empty;
}
} // namespace

const std::string& IniStore::Line::name() const { return names ? names->name : noText(); }
const std::string& IniStore::Line::spelling() const { return names ? names->spelling : noText(); }
const std::string& IniStore::Line::unwritable() const { return names ? names->unwritable : noText(); }

IniStore::Names& IniStore::Line::own()
{
    if (!names)
        names = std::make_unique<Names>();
    return *names;
}

IniStore::Line IniStore::plainLine(std::string text)
{
    Line l;
    l.text = std::move(text);
    l.end = "\r\n";
    return l;
}

IniStore IniStore::load(const std::string& fileName, int codePage, int nameCodePage)
{
    std::string bytes;
    int err = 0;
    const bool read = readFileBytes(fileName, bytes, &err, MaxFileBytes);
    // Not there at all, or there but not readable (a folder or a pipe too).
    const bool existed = read || (err != ENOENT && err != ENOTDIR);
    const bool failed = !read && existed;
    IniStore store = fromBytes(bytes, fileName, codePage, nameCodePage);
    store.existed_ = existed;
    store.readFailed_ = failed;
    store.readError_ = failed ? err : 0;
    return store;
}

IniStore IniStore::fromBytes(std::string_view bytes, const std::string& fileName, int codePage, int nameCodePage)
{
    IniStore store;
    store.fileName_ = fileName;
    store.codePage_ = codePage;
    store.nameCodePage_ = nameCodePage ? nameCodePage : codePage;
    store.existed_ = true;
    store.parse(afterUtf8Mark(bytes, store.utf8_));
    return store;
}

std::string IniStore::decode(std::string_view bytes, int codePage) const
{
    return decodeFileText(bytes, utf8_, codePage);
}

// A section or key name asked for, as the file's names are held.
std::string IniStore::queryBytes(const std::string& name) const
{
    return utf8_ ? name : encodeCodePage(name, nameCodePage_);
}

// Text for a line of the file: UTF-8 in a file read as UTF-8, else the code
// page, with "?" for a character it lacks, noted in unwritable.
std::string IniStore::encodeInto(std::string_view utf8, int codePage, std::string& unwritable) const
{
    if (utf8_)
        return std::string(utf8);
    std::string out, lacks;
    encodeCodePageChecked(utf8, codePage, out, lacks);
    noteCharacters(unwritable, lacks);
    return out;
}

std::string IniStore::foldName(std::string_view bytes) const
{
    return foldCase(decode(bytes, nameCodePage_));
}

void IniStore::classify(Line& line, int currentSection) const
{
    line.kind = Kind::Other;
    if (line.names) {
        line.names->name.clear();
        line.names->spelling.clear();
        if (line.names->unwritable.empty())
            line.names.reset();
    }
    line.section = -1;
    const std::string_view t = trim(line.text);
    if (t.empty() || t.front() == ';')
        return;
    if (t.front() == '[') {
        const auto close = t.find(']');
        if (close == std::string_view::npos)
            return;
        const std::string_view name = trim(t.substr(1, close - 1));
        line.kind = Kind::Section;
        Names& n = line.own();
        n.spelling = decode(name, nameCodePage_);
        n.name = foldCase(n.spelling);
        return;
    }
    const auto eq = t.find('=');
    if (eq == std::string_view::npos || currentSection < 0)
        return;
    const std::string_view key = trim(t.substr(0, eq));
    if (key.empty())
        return;
    line.kind = Kind::Key;
    Names& n = line.own();
    n.spelling = decode(key, nameCodePage_);
    n.name = foldCase(n.spelling);
    line.section = currentSection;
}

void IniStore::parse(std::string_view bytes)
{
    lines_.clear();
    int currentSection = -1;
    // The line at pos: its text (without its line end) and the start of the
    // next line.
    struct Span {
        std::string_view text;
        const char* end = "";
        std::size_t next = 0;
    };
    // A line ends at CR LF, at LF or at a CR alone, as the program's other
    // readers take a file whose lines end with CR alone; CR CR LF is a line
    // ending in CR followed by an empty line. Each line keeps its own line
    // end, so that a key set in a line ending with CR alone never takes the
    // text after that CR with it.
    auto lineAt = [&](std::size_t pos) {
        Span l;
        std::size_t e = pos;
        while (e < bytes.size() && bytes[e] != '\n' && bytes[e] != '\r')
            ++e;
        l.text = bytes.substr(pos, e - pos);
        l.next = e;
        if (e == bytes.size())
            return l;
        if (bytes[e] == '\n')
            l.end = "\n";
        else if (e + 1 < bytes.size() && bytes[e + 1] == '\n')
            l.end = "\r\n";
        else
            l.end = "\r";
        l.next += std::char_traits<char>::length(l.end);
        return l;
    };
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        Span first = lineAt(pos);
        Line line;
        line.end = first.end;
        // Lines that are no section and no key (text, comments, blank
        // lines) are never looked at again but kept as they are. A run of
        // them, blank or not alike, is held as one line with its inner line
        // ends, so that a file of a million short lines takes memory of
        // about its size, not a record for every line; it is written back
        // byte for byte and still reads as no section and no key.
        std::size_t textEnd = static_cast<std::size_t>(first.text.data() - bytes.data()) + first.text.size();
        std::size_t next = first.next;
        if (isInert(first.text)) {
            const bool blank = trim(first.text).empty();
            while (next < bytes.size()) {
                const Span l = lineAt(next);
                if (!isInert(l.text) || trim(l.text).empty() != blank)
                    break;
                textEnd = static_cast<std::size_t>(l.text.data() - bytes.data()) + l.text.size();
                line.end = l.end;
                next = l.next;
            }
        }
        line.text = std::string(bytes.substr(pos, textEnd - pos));
        pos = next;
        classify(line, currentSection);
        if (line.kind == Kind::Section)
            currentSection = static_cast<int>(lines_.size());
        lines_.push_back(std::move(line));
    }
    reindex();
}

void IniStore::reindex()
{
    sectionIndex_.clear();
    keyIndex_.clear();
    for (int i = 0; i < static_cast<int>(lines_.size()); ++i) {
        const Line& l = lines_[static_cast<std::size_t>(i)];
        if (l.kind == Kind::Section)
            sectionIndex_.try_emplace(l.name(), i);
        else if (l.kind == Kind::Key)
            keyIndex_.try_emplace(indexKey(lines_[static_cast<std::size_t>(l.section)].name(), l.name()), i);
    }
}

int IniStore::findKey(const std::string& foldedSection, const std::string& foldedKey) const
{
    const auto it = keyIndex_.find(indexKey(foldedSection, foldedKey));
    return it == keyIndex_.end() ? -1 : it->second;
}

std::string IniStore::valueOf(const Line& line) const
{
    std::string_view t = line.text;
    t = trim(t.substr(t.find('=') + 1));
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"')
        t = t.substr(1, t.size() - 2);
    if (utf8_)
        return firstChars(decodeUtf8Text(t, codePage_));
    return decodeCodePage(cutValue(t, codePage_), codePage_);
}

std::optional<std::string> IniStore::value(const std::string& section, const std::string& key) const
{
    const int i = findKey(foldName(queryBytes(section)), foldName(queryBytes(key)));
    if (i < 0)
        return std::nullopt;
    return valueOf(lines_[static_cast<std::size_t>(i)]);
}

bool IniStore::hasSection(const std::string& section) const
{
    return sectionIndex_.count(foldName(queryBytes(section))) != 0;
}

std::vector<std::string> IniStore::sections() const
{
    std::vector<std::string> out;
    for (const auto& l : lines_)
        if (l.kind == Kind::Section && sectionIndex_.at(l.name()) == &l - lines_.data())
            out.push_back(l.spelling());
    return out;
}

std::vector<std::string> IniStore::keys(const std::string& section) const
{
    std::vector<std::string> out;
    const std::string fs = foldName(queryBytes(section));
    for (const auto& l : lines_)
        if (l.kind == Kind::Key && lines_[static_cast<std::size_t>(l.section)].name() == fs &&
            keyIndex_.at(indexKey(fs, l.name())) == &l - lines_.data())
            out.push_back(l.spelling());
    return out;
}

bool IniStore::setValue(const std::string& section, const std::string& key, const std::string& value)
{
    // A character the code page cannot hold is kept as "?" only until save()
    // refuses to write it.
    std::string sectionLacks, keyLacks, valueLacks;
    const std::string sec = encodeInto(trim(section), nameCodePage_, sectionLacks);
    const std::string k = encodeInto(trim(key), nameCodePage_, keyLacks);
    if (sec.empty() || k.empty() || sec.find_first_of("\r\n]") != std::string::npos ||
        k.find_first_of("\r\n=") != std::string::npos || k.front() == ';' || k.front() == '[')
        return false;
    std::string v = encodeInto(value, codePage_, valueLacks);
    for (char& c : v)
        if (c == '\r' || c == '\n')
            c = ' ';

    const std::string fs = foldName(sec);
    const std::string fk = foldName(k);
    const int at = findKey(fs, fk);
    if (at >= 0) {
        Line& l = lines_[static_cast<std::size_t>(at)];
        // Keep everything up to the value as it was: indentation, the
        // file's spelling of the key, blanks around "=".
        std::size_t start = l.text.find('=') + 1;
        while (start < l.text.size() && (l.text[start] == ' ' || l.text[start] == '\t'))
            ++start;
        std::string text = l.text.substr(0, start) + v;
        if (text != l.text || valueLacks != l.unwritable()) {
            l.text = std::move(text);
            l.own().unwritable = std::move(valueLacks);
            modified_ = true;
        }
        return true;
    }

    Line newKey;
    newKey.text = k + "=" + v;
    newKey.end = "\r\n";
    newKey.own().unwritable = keyLacks;
    noteCharacters(newKey.own().unwritable, valueLacks);
    const auto sit = sectionIndex_.find(fs);
    if (sit != sectionIndex_.end()) {
        // After the last non-blank line of the (first) section.
        std::size_t after = static_cast<std::size_t>(sit->second);
        for (std::size_t i = after + 1; i < lines_.size() && lines_[i].kind != Kind::Section; ++i)
            if (!isBlankText(lines_[i].text))
                after = i;
        if (!*lines_[after].end)
            lines_[after].end = "\r\n";
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(after) + 1, std::move(newKey));
    } else {
        if (!lines_.empty()) {
            if (!*lines_.back().end)
                lines_.back().end = "\r\n";
            if (!isBlankText(lines_.back().text))
                lines_.push_back(plainLine(""));
        }
        lines_.push_back(plainLine("[" + sec + "]"));
        if (!sectionLacks.empty())
            lines_.back().own().unwritable = std::move(sectionLacks);
        lines_.push_back(std::move(newKey));
    }
    // Indices of sections moved: classify again from the top.
    int current = -1;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        classify(lines_[i], current);
        if (lines_[i].kind == Kind::Section)
            current = static_cast<int>(i);
    }
    reindex();
    modified_ = true;
    return true;
}

// The lines in the code page. A file read as UTF-8 is converted line by
// line: section and key names in the name code page, the rest in the
// file's.
std::string IniStore::encoded(std::string* unwritable) const
{
    std::string out, lacks;
    auto convert = [&](std::string_view text, int codePage) {
        std::string bytes, missing;
        encodeCodePageChecked(decodeUtf8Text(text, codePage), codePage, bytes, missing);
        noteCharacters(lacks, missing);
        out += bytes;
    };
    for (const auto& l : lines_) {
        if (!utf8_) {
            out += l.text;
            noteCharacters(lacks, l.unwritable());
        } else {
            const std::size_t nameEnd =
                l.kind == Kind::Section ? l.text.size() : l.kind == Kind::Key ? l.text.find('=') : 0;
            convert(std::string_view(l.text).substr(0, nameEnd), nameCodePage_);
            convert(std::string_view(l.text).substr(nameEnd), codePage_);
        }
        out += l.end;
    }
    if (unwritable)
        *unwritable = std::move(lacks);
    return out;
}

std::string IniStore::unwritableCharacters() const
{
    std::string lacks;
    encoded(&lacks);
    return lacks;
}

std::string IniStore::bytes() const
{
    return encoded(nullptr);
}

bool IniStore::save(int* errorNumber) const
{
    if (readFailed_) {
        // Writing what little we know would lose the rest of the file; what
        // stands at the name (a folder, a pipe, a device) is said by the
        // read's error.
        if (errorNumber)
            *errorNumber = readError_ ? readError_ : EIO;
        return false;
    }
    // The user protected the file against changes.
    if (isWriteProtected(fileName_)) {
        if (errorNumber)
            *errorNumber = EACCES;
        return false;
    }
    std::string unwritable;
    const std::string out = encoded(&unwritable);
    if (!unwritable.empty()) {
        if (errorNumber)
            *errorNumber = EILSEQ;
        return false;
    }
    return writeFileAtomic(fileName_, out, errorNumber);
}

} // namespace velto
