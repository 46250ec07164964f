#include "common/Ini.h"

#include "platform/CodePage.h"
#include "platform/IniStore.h"

#include <array>
#include <charconv>
#include <climits>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <sys/stat.h>

namespace velto {

namespace {

// Several parts read and write the same files (Konfig.txt is read key by
// key), so a parsed file is kept and used again while the file on disk is
// unchanged: same inode, size and modification time.
struct Cached {
    IniStore store;
    bool present = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    struct timespec mtime {};
    int codePage = 0;
};

std::mutex g_mutex;
std::map<std::string, Cached> g_cache;

bool sameStat(const Cached& c, const struct stat& st)
{
    return c.present && c.dev == st.st_dev && c.ino == st.st_ino && c.size == st.st_size &&
           c.mtime.tv_sec == st.st_mtim.tv_sec && c.mtime.tv_nsec == st.st_mtim.tv_nsec;
}

// The store of the file as it is now on disk. Call with g_mutex held.
IniStore& current(const std::string& fileName)
{
    const int codePage = systemCodePage();
    struct stat st;
    const bool present = ::stat(fileName.c_str(), &st) == 0;
    Cached& c = g_cache[fileName];
    if (present && sameStat(c, st) && c.codePage == codePage)
        return c.store;
    c.store = IniStore::load(fileName, codePage);
    c.codePage = codePage;
    c.present = present && c.store.existed() && !c.store.readFailed();
    if (c.present) {
        c.dev = st.st_dev;
        c.ino = st.st_ino;
        c.size = st.st_size;
        c.mtime = st.st_mtim;
    }
    return c.store;
}

std::optional<std::string> lookup(const std::string& section, const std::string& key, const std::string& fileName)
{
    std::lock_guard lock(g_mutex);
    return current(fileName).value(section, key);
}

// Sets every value (section, key, text) in one copy of the file's store and
// writes it once. errorNumber (optional) gets the operating-system error
// number of a failed write (0 for a key that cannot be written).
template <class Values>
bool writeAll(const Values& values, const std::string& fileName, int* errorNumber = nullptr)
{
    if (errorNumber)
        *errorNumber = 0;
    std::lock_guard lock(g_mutex);
    IniStore store = current(fileName); // a copy: the cache changes only once the file is written
    for (const auto& [section, key, text] : values)
        if (!store.setValue(section, key, text))
            return false;
    if (store.existed() && !store.modified())
        return true; // the file holds that value already
    if (!store.save(errorNumber)) {
        g_cache.erase(fileName);
        return false;
    }
    g_cache.erase(fileName); // re-read with the new file's identity on the next call
    return true;
}

bool write(const std::string& section, const std::string& key, const std::string& value, const std::string& fileName)
{
    struct One {
        const std::string& section;
        const std::string& key;
        const std::string& text;
    };
    return writeAll(std::array<One, 1>{One{section, key, value}}, fileName);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The number reader of the INI files: optional sign, digits, optional "."
// and digits, optional exponent (E or e, optional sign, digits); the whole
// value must be such a number. A comma is no decimal separator here. ".5"
// and "5." are taken as 0.5 and 5. Read without the C library's locale.
std::optional<double> parseDecimalNumber(std::string_view s)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    const std::size_t start = i;
    std::size_t digits = 0;
    while (i < s.size() && isDigit(s[i]))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        std::size_t expDigits = 0;
        while (i < s.size() && isDigit(s[i]))
            ++i, ++expDigits;
        if (expDigits == 0)
            return std::nullopt;
    }
    if (i != s.size())
        return std::nullopt;
    double value = 0;
    const auto r = std::from_chars(s.data() + start, s.data() + s.size(), value, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size())
        return std::nullopt;
    return negative ? -value : value;
}

// Fixed-point text with exactly `decimals` decimals and "." as the decimal
// point. The value is taken as the shortest decimal that stands for the
// double (so 0.15 is 0.15, not 0.1499...) and rounded with halves away
// from zero: 2.25 gives "2.3" where printf's "%.1f" would give "2.2". A
// value that rounds to zero is written without a sign.
std::string formatDecimalNumber(double value, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    char buf[512];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (r.ec != std::errc())
        return "0";
    std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    if (text.find_first_not_of("0123456789.") != std::string_view::npos)
        return std::string(text); // inf or nan: nothing sensible to round
    const auto dot = text.find('.');
    std::string intPart(text.substr(0, dot));
    std::string frac(dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1));
    // Digits of the result (integer part and `decimals` decimals) as one
    // decimal string, rounded on the first dropped digit.
    bool roundUp = static_cast<int>(frac.size()) > decimals && frac[static_cast<std::size_t>(decimals)] >= '5';
    frac.resize(static_cast<std::size_t>(decimals), '0');
    std::string digits = intPart + frac;
    if (roundUp) {
        int k = static_cast<int>(digits.size()) - 1;
        for (; k >= 0; --k) {
            if (digits[static_cast<std::size_t>(k)] == '9') {
                digits[static_cast<std::size_t>(k)] = '0';
            } else {
                ++digits[static_cast<std::size_t>(k)];
                break;
            }
        }
        if (k < 0)
            digits.insert(digits.begin(), '1');
    }
    const std::size_t intLen = digits.size() - static_cast<std::size_t>(decimals);
    std::string out = digits.substr(0, intLen);
    if (decimals > 0)
        out += "." + digits.substr(intLen);
    if (negative && digits.find_first_not_of('0') != std::string::npos)
        out.insert(out.begin(), '-');
    return out;
}

} // namespace

int ReadIniInt(const std::string& Section, const std::string& Key, int Default, const std::string& FileName)
{
    const auto v = lookup(Section, Key, FileName);
    if (!v || v->empty())
        return Default;
    // The leading integer: optional sign, then digits up to the first other
    // character; no digits gives 0. A number beyond the Integer range is not
    // a valid setting and gives the default.
    std::string_view s = *v;
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    long long n = 0;
    std::size_t i = 0;
    for (; i < s.size() && isDigit(s[i]); ++i) {
        n = n * 10 + (s[i] - '0');
        if (n > static_cast<long long>(INT_MAX) + 1)
            return Default;
    }
    if (i == 0)
        return 0;
    n = negative ? -n : n;
    if (n > INT_MAX || n < INT_MIN)
        return Default;
    return static_cast<int>(n);
}

void ReadIniStr(const std::string& Section, const std::string& Key, const std::string& Default, std::string& Value,
                const std::string& FileName)
{
    const auto v = lookup(Section, Key, FileName);
    Value = v ? *v : Default;
}

std::string ReadIniStr(const std::string& Section, const std::string& Key, const std::string& Default,
                       const std::string& FileName)
{
    std::string value;
    ReadIniStr(Section, Key, Default, value, FileName);
    return value;
}

double ReadIniFloat(const std::string& Section, const std::string& Key, const std::string& FileName, double Default)
{
    const auto v = lookup(Section, Key, FileName);
    if (!v)
        return Default;
    const auto parsed = parseDecimalNumber(*v);
    return parsed ? *parsed : Default;
}

bool ReadIniBool(const std::string& Section, const std::string& Key, bool Default, const std::string& FileName)
{
    const auto v = lookup(Section, Key, FileName);
    if (!v || v->empty())
        return Default;
    if (*v == "1")
        return true;
    if (v->size() != 4)
        return false;
    static const char t[] = "true";
    for (std::size_t i = 0; i < 4; ++i) {
        char c = (*v)[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != t[i])
            return false;
    }
    return true;
}

bool WriteIniStr(const std::string& Section, const std::string& Key, const std::string& Value,
                 const std::string& FileName)
{
    return write(Section, Key, Value, FileName);
}

bool WriteIniInt(const std::string& Section, const std::string& Key, int Value, const std::string& FileName)
{
    return write(Section, Key, std::to_string(Value), FileName);
}

bool WriteIniFloat(const std::string& Section, const std::string& Key, int Decimals, const std::string& FileName,
                   double Value)
{
    return write(Section, Key, formatDecimalNumber(Value, Decimals), FileName);
}

bool WriteIniBool(const std::string& Section, const std::string& Key, bool Value, const std::string& FileName)
{
    return write(Section, Key, Value ? "True" : "False", FileName);
}

void TIniBatch::Str(const std::string& Section, const std::string& Key, const std::string& Value)
{
    values_.push_back({Section, Key, Value});
}

void TIniBatch::Int(const std::string& Section, const std::string& Key, int Value)
{
    values_.push_back({Section, Key, std::to_string(Value)});
}

void TIniBatch::Float(const std::string& Section, const std::string& Key, int Decimals, double Value)
{
    values_.push_back({Section, Key, formatDecimalNumber(Value, Decimals)});
}

void TIniBatch::Bool(const std::string& Section, const std::string& Key, bool Value)
{
    values_.push_back({Section, Key, Value ? "True" : "False"});
}

bool TIniBatch::Write(const std::string& FileName, int* ErrorNumber) const
{
    return writeAll(values_, FileName, ErrorNumber);
}

bool IniFileTooLarge(const std::string& FileName)
{
    struct stat st;
    return ::stat(FileName.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > IniStore::MaxFileBytes;
}

} // namespace velto
