#include "platform/IniStore.h"

#include "platform/CaseFold.h"
#include "platform/CodePage.h"
#include "platform/SafeFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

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

std::string indexKey(const std::string& section, const std::string& key)
{
    return section + '\n' + key;
}

} // namespace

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
    bool existed = false;
    bool failed = false;
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        existed = true;
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0) {
                bytes.append(buf, static_cast<std::size_t>(n));
            } else if (n == 0) {
                break;
            } else if (errno != EINTR) {
                failed = true;
                break;
            }
        }
        ::close(fd);
    } else if (errno != ENOENT && errno != ENOTDIR) {
        existed = true; // there, but not readable
        failed = true;
    }
    IniStore store = fromBytes(failed ? std::string_view() : std::string_view(bytes), fileName, codePage, nameCodePage);
    store.existed_ = existed;
    store.readFailed_ = failed;
    return store;
}

IniStore IniStore::fromBytes(std::string_view bytes, const std::string& fileName, int codePage, int nameCodePage)
{
    IniStore store;
    store.fileName_ = fileName;
    store.codePage_ = codePage;
    store.nameCodePage_ = nameCodePage ? nameCodePage : codePage;
    store.existed_ = true;
    store.parse(bytes);
    return store;
}

std::string IniStore::foldName(std::string_view bytes) const
{
    return foldCase(decodeCodePage(bytes, nameCodePage_));
}

void IniStore::classify(Line& line, int currentSection) const
{
    line.kind = Kind::Other;
    line.name.clear();
    line.spelling.clear();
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
        line.spelling = decodeCodePage(name, nameCodePage_);
        line.name = foldCase(line.spelling);
        return;
    }
    const auto eq = t.find('=');
    if (eq == std::string_view::npos || currentSection < 0)
        return;
    const std::string_view key = trim(t.substr(0, eq));
    if (key.empty())
        return;
    line.kind = Kind::Key;
    line.spelling = decodeCodePage(key, nameCodePage_);
    line.name = foldCase(line.spelling);
    line.section = currentSection;
}

void IniStore::parse(std::string_view bytes)
{
    lines_.clear();
    int currentSection = -1;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const auto lf = bytes.find('\n', pos);
        Line line;
        if (lf == std::string_view::npos) {
            line.text = std::string(bytes.substr(pos));
            pos = bytes.size();
        } else {
            line.text = std::string(bytes.substr(pos, lf - pos));
            line.end = "\n";
            if (!line.text.empty() && line.text.back() == '\r') {
                line.text.pop_back();
                line.end = "\r\n";
            }
            pos = lf + 1;
        }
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
            sectionIndex_.try_emplace(l.name, i);
        else if (l.kind == Kind::Key)
            keyIndex_.try_emplace(indexKey(lines_[static_cast<std::size_t>(l.section)].name, l.name), i);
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
    return decodeCodePage(cutValue(t, codePage_), codePage_);
}

std::optional<std::string> IniStore::value(const std::string& section, const std::string& key) const
{
    const int i = findKey(foldName(encodeCodePage(section, nameCodePage_)), foldName(encodeCodePage(key, nameCodePage_)));
    if (i < 0)
        return std::nullopt;
    return valueOf(lines_[static_cast<std::size_t>(i)]);
}

bool IniStore::hasSection(const std::string& section) const
{
    return sectionIndex_.count(foldName(encodeCodePage(section, nameCodePage_))) != 0;
}

std::vector<std::string> IniStore::sections() const
{
    std::vector<std::string> out;
    for (const auto& l : lines_)
        if (l.kind == Kind::Section && sectionIndex_.at(l.name) == &l - lines_.data())
            out.push_back(l.spelling);
    return out;
}

std::vector<std::string> IniStore::keys(const std::string& section) const
{
    std::vector<std::string> out;
    const std::string fs = foldName(encodeCodePage(section, nameCodePage_));
    for (const auto& l : lines_)
        if (l.kind == Kind::Key && lines_[static_cast<std::size_t>(l.section)].name == fs &&
            keyIndex_.at(indexKey(fs, l.name)) == &l - lines_.data())
            out.push_back(l.spelling);
    return out;
}

bool IniStore::setValue(const std::string& section, const std::string& key, const std::string& value)
{
    const std::string sec = encodeCodePage(std::string(trim(section)), nameCodePage_);
    const std::string k = encodeCodePage(std::string(trim(key)), nameCodePage_);
    if (sec.empty() || k.empty() || sec.find_first_of("\r\n]") != std::string::npos ||
        k.find_first_of("\r\n=") != std::string::npos || k.front() == ';' || k.front() == '[')
        return false;
    std::string v = encodeCodePage(value, codePage_);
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
        if (text != l.text) {
            l.text = std::move(text);
            modified_ = true;
        }
        return true;
    }

    Line newKey;
    newKey.text = k + "=" + v;
    newKey.end = "\r\n";
    const auto sit = sectionIndex_.find(fs);
    if (sit != sectionIndex_.end()) {
        // After the last non-blank line of the (first) section.
        std::size_t after = static_cast<std::size_t>(sit->second);
        for (std::size_t i = after + 1; i < lines_.size() && lines_[i].kind != Kind::Section; ++i)
            if (!trim(lines_[i].text).empty())
                after = i;
        if (lines_[after].end.empty())
            lines_[after].end = "\r\n";
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(after) + 1, std::move(newKey));
    } else {
        if (!lines_.empty()) {
            if (lines_.back().end.empty())
                lines_.back().end = "\r\n";
            if (!trim(lines_.back().text).empty())
                lines_.push_back(plainLine(""));
        }
        lines_.push_back(plainLine("[" + sec + "]"));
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

std::string IniStore::bytes() const
{
    std::string out;
    for (const auto& l : lines_) {
        out += l.text;
        out += l.end;
    }
    return out;
}

bool IniStore::save(int* errorNumber) const
{
    if (readFailed_) {
        // Writing what little we know would lose the rest of the file.
        if (errorNumber)
            *errorNumber = EIO;
        return false;
    }
    // The user protected the file against changes.
    if (isWriteProtected(fileName_)) {
        if (errorNumber)
            *errorNumber = EACCES;
        return false;
    }
    return writeFileAtomic(fileName_, bytes(), errorNumber);
}

} // namespace velto
