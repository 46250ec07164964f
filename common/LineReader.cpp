#include "common/LineReader.h"

#include "platform/CodePage.h"
#include "platform/SafeFile.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace velto {

namespace {

constexpr std::size_t npos = std::string::npos;

bool isDigit(char c) { return c >= '0' && c <= '9'; }


std::size_t skipBlanks(const std::string& line, std::size_t p)
{
    while (p < line.size() && line[p] == ' ')
        ++p;
    return p;
}

// Where positional field n (n >= 1) begins, its leading blanks skipped; npos
// when the line has fewer separators. The walk starts at walkStart; field 1
// needs no walk and begins after field1After. A separator is a run of
// blanks outside double quotes, the quotes counted from the walk's start.
std::size_t fieldStart(const std::string& line, int n, std::size_t walkStart, std::size_t field1After)
{
    if (n < 1)
        return npos;
    if (n == 1)
        return skipBlanks(line, field1After + 1);
    int quotes = 0;
    int separators = 0;
    for (std::size_t i = walkStart; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"')
            ++quotes;
        if (c == ' ' && quotes % 2 == 0) {
            ++separators;
            if (separators == n - 1)
                return skipBlanks(line, i + 1);
            if (i + 1 < line.size() && line[i + 1] == ' ')
                --separators; // a run of blanks counts once
        }
    }
    return npos;
}

std::size_t firstNonBlank(const std::string& line) { return skipBlanks(line, 0); }

// The run of the given characters starting at p.
std::string runOf(const std::string& line, std::size_t p, const char* chars)
{
    std::size_t e = p;
    while (e < line.size() && std::strchr(chars, line[e]) != nullptr && line[e] != '\0')
        ++e;
    return p < line.size() ? line.substr(p, e - p) : std::string();
}

bool isTrimmed(unsigned char c) { return c <= ' '; }

// Optional sign ("+" or "-"), decimal digits, within 32 bits; outer blanks
// allowed. The conversion of label lists and layout entries.
bool tryStrToInt(const std::string& text, int& value)
{
    const std::string t = TrimText(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) {
        negative = t[i] == '-';
        ++i;
    }
    if (i == t.size())
        return false;
    std::int64_t v = 0;
    for (; i < t.size(); ++i) {
        if (!isDigit(t[i]))
            return false;
        v = v * 10 + (t[i] - '0');
        if (v > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return false;
    value = static_cast<int>(v);
    return true;
}

// Index of the tag letter outside double quotes, at or after `from`; quotes
// are counted from the start of the line.
std::size_t findTag(const std::string& line, const std::string& tag, std::size_t from)
{
    if (tag.empty())
        return npos;
    const char t = tag[0];
    int quotes = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            ++quotes;
            continue;
        }
        if (c == t && quotes % 2 == 0 && i >= from)
            return i;
    }
    return npos;
}

} // namespace

// ---- Line reader ----

namespace {

std::string decodeLine(std::string_view Bytes, bool Utf8)
{
    return decodeFileText(Bytes, Utf8, systemCodePage());
}

std::string withoutCarriageReturns(std::string_view Raw)
{
    std::string out;
    out.reserve(Raw.size());
    for (const char c : Raw)
        if (c != '\r')
            out += c;
    return out;
}

bool hasHighByte(std::string_view Bytes)
{
    return std::any_of(Bytes.begin(), Bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

bool startsWithMark(int Handle)
{
    char head[3];
    return readAt(Handle, head, sizeof head, 0) == 3 && std::string_view(head, 3) == Utf8Mark;
}

// Whether the file holds a line feed at or after From; reads up to the first.
bool hasLineFeed(int Handle, off_t From)
{
    char buf[65536];
    for (off_t at = From;;) {
        const ssize_t n = readAt(Handle, buf, sizeof buf, at);
        if (n <= 0)
            return false;
        if (std::memchr(buf, '\n', static_cast<std::size_t>(n)))
            return true;
        at += n;
    }
}

// Where the line that starts at Text[From] ends: End is its first line-end
// character, Next the start of the next line. In a file with line feeds
// only a line feed ends a line; in one without (CrLines) a carriage return
// does. False when Text ends before that is certain and more may follow.
bool findLineEnd(std::string_view Text, std::size_t From, bool CrLines, bool AtEnd, std::size_t& End,
                 std::size_t& Next)
{
    const char* base = Text.data();
    const std::size_t size = Text.size();
    if (!CrLines) {
        const void* lf = From < size ? std::memchr(base + From, '\n', size - From) : nullptr;
        if (!lf)
            return false;
        End = static_cast<std::size_t>(static_cast<const char*>(lf) - base);
        Next = End + 1;
        return true;
    }
    std::size_t p = From;
    while (p < size && Text[p] != '\r' && Text[p] != '\n')
        ++p;
    if (p == size)
        return false;
    End = p;
    if (Text[p] == '\n') {
        Next = p + 1;
        return true;
    }
    if (p + 1 == size && !AtEnd)
        return false; // a line feed after the carriage return would belong to the same line end
    Next = p + 1 + (p + 1 < size && Text[p + 1] == '\n' ? 1 : 0);
    return true;
}

} // namespace

int ReadFileLine(int Handle, std::string& Line)
{
    Line.clear();
    const off_t pos = ::lseek(Handle, 0, SEEK_CUR);
    if (pos == static_cast<off_t>(-1)) {
        // A file that cannot seek is read byte by byte, so that nothing past
        // the line feed is taken from it; its carriage returns are dropped.
        std::string bytes;
        int consumed = 0;
        char c;
        for (;;) {
            const ssize_t n = ::read(Handle, &c, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            ++consumed;
            if (c == '\n')
                break;
            if (c != '\r')
                bytes.push_back(c);
        }
        Line = decodeLine(bytes, false);
        return consumed;
    }

    // The byte-order mark is consumed with the first line.
    const off_t dataStart = pos < 3 && startsWithMark(Handle) ? 3 : 0;
    const off_t from = std::max(pos, dataStart);
    // The text is read from the byte before the line on (when there is one),
    // which tells how the file's lines end without reading the whole file
    // again for every line: after a line feed the file has line feeds,
    // after a carriage return it has none (every earlier line of it ended
    // so). Only the first line, and a line the caller seeked to, look.
    const off_t readFrom = from > dataStart ? from - 1 : from;
    const std::size_t lead = static_cast<std::size_t>(from - readFrom);
    std::string raw;
    std::size_t chunk = 256;
    bool atEnd = false;
    std::size_t end = 0, next = 0, scan = lead;
    bool decided = false, crLines = false;
    for (;;) {
        if (!atEnd) {
            const std::size_t old = raw.size();
            raw.resize(old + chunk);
            const ssize_t n = readAt(Handle, raw.data() + old, chunk, readFrom + static_cast<off_t>(old));
            raw.resize(old + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
            atEnd = n < static_cast<ssize_t>(chunk);
            chunk = std::min<std::size_t>(chunk * 2, 1 << 20);
        }
        if (raw.size() <= lead)
            break; // the end of the file
        if (!decided) {
            const char before = lead ? raw[0] : '\0';
            if (before == '\n' || before == '\r')
                crLines = before == '\r';
            else
                crLines = !hasLineFeed(Handle, dataStart);
            decided = true;
        }
        if (findLineEnd(raw, scan, crLines, atEnd, end, next))
            break;
        if (atEnd) {
            end = next = raw.size();
            break;
        }
        // Go on after the text searched, or at a carriage return that a line
        // feed may still follow.
        scan = crLines && raw.back() == '\r' ? raw.size() - 1 : raw.size();
    }
    if (raw.size() <= lead) {
        ::lseek(Handle, from, SEEK_SET);
        return static_cast<int>(from - pos);
    }
    const std::string bytes = withoutCarriageReturns(std::string_view(raw).substr(lead, end - lead));
    Line = decodeLine(bytes, hasHighByte(bytes) && (dataStart == 3 || startsWithMark(Handle)));
    ::lseek(Handle, readFrom + static_cast<off_t>(next), SEEK_SET);
    return static_cast<int>(readFrom + static_cast<off_t>(next) - pos);
}

TTextLines::TTextLines(std::string_view File, std::size_t From, bool Decode) : file_(File), decode_(Decode)
{
    afterUtf8Mark(File, utf8_);
    const std::size_t dataStart = utf8_ ? 3 : 0;
    at_ = std::min(std::max(From, dataStart), File.size());
    // The mark alone is one empty line, as ReadFileLine reads it.
    markOnly_ = From < dataStart && File.size() == dataStart;
    // After a line feed the file has line feeds, after a carriage return it
    // has none (every earlier line of it ended so); from its start, the
    // whole file tells.
    const char before = at_ > dataStart ? File[at_ - 1] : '\0';
    if (before == '\n' || before == '\r')
        crLines_ = before == '\r';
    else
        crLines_ = File.find('\n', dataStart) == std::string_view::npos;
}

bool TTextLines::Next(std::string_view& Line)
{
    Line = {};
    if (markOnly_) {
        markOnly_ = false;
        return true;
    }
    if (at_ >= file_.size())
        return false;
    std::size_t end = 0, next = 0;
    if (!findLineEnd(file_, at_, crLines_, true, end, next))
        end = next = file_.size();
    std::string_view raw = file_.substr(at_, end - at_);
    at_ = next;
    // A line of a file without line feeds holds no carriage return.
    if (!crLines_ && std::memchr(raw.data(), '\r', raw.size())) {
        buffer_ = withoutCarriageReturns(raw);
        raw = buffer_;
    }
    // A line of plain ASCII reads as it stands, in every code page.
    if (decode_ && hasHighByte(raw)) {
        std::string decoded = decodeLine(raw, utf8_);
        buffer_.swap(decoded);
        raw = buffer_;
    }
    Line = raw;
    return true;
}

void TTextLines::Seek(std::size_t LineStart)
{
    const std::size_t dataStart = utf8_ ? 3 : 0;
    at_ = std::min(std::max(LineStart, dataStart), file_.size());
    // The mark alone is its one empty line.
    markOnly_ = utf8_ && file_.size() == dataStart;
}

bool TTextLines::Next(std::string& Line)
{
    std::string_view view;
    if (!Next(view)) {
        Line.clear();
        return false;
    }
    Line.assign(view);
    return true;
}

TFileLines::TFileLines(int Handle)
{
    const off_t pos = ::lseek(Handle, 0, SEEK_CUR);
    // Never more than a reader takes in, should the file grow while read.
    const auto limit = static_cast<std::size_t>(MaxReadFileBytes);
    auto readRest = [&] {
        char buf[65536];
        while (bytes_.size() < limit) {
            const ssize_t n = ::read(Handle, buf, std::min(sizeof buf, limit - bytes_.size()));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            bytes_.append(buf, static_cast<std::size_t>(n));
        }
    };
    if (pos == static_cast<off_t>(-1)) {
        // A pipe: lines end at line feeds, as ReadFileLine reads it.
        readRest();
        lines_.file_ = bytes_;
        return;
    }
    // The whole file: its mark and the line end before the position tell
    // how its lines are read.
    struct stat st {};
    if (::fstat(Handle, &st) == 0 && st.st_size > 0)
        bytes_.reserve(std::min(static_cast<std::size_t>(st.st_size), limit));
    ::lseek(Handle, 0, SEEK_SET);
    readRest();
    lines_ = TTextLines(bytes_, static_cast<std::size_t>(pos));
}

// ---- Positional field parsers ----

Currency GetFieldCurr(int& FieldNo, const std::string& Line)
{
    const int n = FieldNo++;
    const std::size_t p = fieldStart(Line, n, firstNonBlank(Line), 0);
    if (p == npos)
        return Currency();
    return TextToCurr(runOf(Line, p, "0123456789-,."));
}

int GetFieldInt(int& FieldNo, const std::string& Line)
{
    const int n = FieldNo++;
    const std::size_t first = firstNonBlank(Line);
    const std::size_t p = n == 0 ? first : fieldStart(Line, n, first, first);
    if (p == npos)
        return 0;
    return StrToIntStrict(runOf(Line, p, "-0123456789"));
}

void GetFieldStr(int& FieldNo, const std::string& Line, std::string& Text)
{
    Text.clear();
    const int n = FieldNo++;
    std::size_t open;
    if (n == 0) {
        // a line that opens with a quoted string
        if (Line.empty())
            return;
        open = 0;
    } else {
        const std::size_t p = fieldStart(Line, n, 0, 0);
        if (p == npos)
            return;
        open = Line.find('"', p);
        if (open == npos)
            return;
    }
    const std::size_t close = Line.find('"', open + 1);
    Text = Line.substr(open + 1, close == npos ? npos : close - open - 1);
}

std::string GetFieldStr(int& FieldNo, const std::string& Line)
{
    std::string t;
    GetFieldStr(FieldNo, Line, t);
    return t;
}

int GetFieldDigit(int FieldNo, int& DigitNo, const std::string& Line)
{
    const int digit = DigitNo++;
    const std::size_t p = fieldStart(Line, FieldNo, 0, 0);
    if (p == npos || digit < 0)
        return 1;
    // The character digit + 1 positions after the field's first character,
    // counted in characters.
    std::size_t pos = p;
    for (int k = 0; k < digit + 1; ++k) {
        if (pos >= Line.size())
            return 1;
        pos += utf8Length(static_cast<unsigned char>(Line[pos]));
    }
    if (pos >= Line.size())
        return 1;
    if (Line[p] == '"') {
        const std::size_t close = Line.find('"', p + 1);
        if (close != npos && pos >= close)
            return 0;
    }
    return isDigit(Line[pos]) ? Line[pos] - '0' : 0;
}

void GetQuotedText(int /*FieldNo*/, const std::string& Line, std::string& Text)
{
    Text.clear();
    const std::size_t open = Line.find('"');
    if (open == npos)
        return;
    const std::size_t close = Line.find('"', open + 1);
    Text = Line.substr(open + 1, close == npos ? npos : close - open - 1);
}

std::string GetQuotedText(int FieldNo, const std::string& Line)
{
    std::string t;
    GetQuotedText(FieldNo, Line, t);
    return t;
}

// ---- Tagged field parsers ----

bool HasTag(const std::string& Line, const std::string& Tag)
{
    return findTag(Line, Tag, 0) != npos;
}

Currency GetTagCurr(const std::string& Line, const std::string& Tag)
{
    const std::size_t i = findTag(Line, Tag, 1);
    if (i == npos)
        return Currency();
    const std::size_t e = Line.find(' ', i + 1);
    return TextToCurr(Line.substr(i + 1, e == npos ? npos : e - i - 1));
}

int GetTagInt(const std::string& Line, const std::string& Tag)
{
    const std::size_t i = findTag(Line, Tag, 0);
    if (i == npos)
        return 0;
    const std::size_t e = Line.find(' ', i + 1);
    const std::string text = Line.substr(i + 1, e == npos ? npos : e - i - 1);
    std::int64_t v = 0;
    bool any = false;
    for (char c : text) {
        if (!isDigit(c))
            continue;
        any = true;
        v = v * 10 + (c - '0');
        if (v > std::numeric_limits<std::int32_t>::max())
            return 0;
    }
    return any ? static_cast<int>(v) : 0;
}

void GetTagStr(const std::string& Line, const std::string& Tag, std::string& Text)
{
    Text.clear();
    const std::size_t i = findTag(Line, Tag, 0);
    if (i == npos)
        return;
    int quotes = 0;
    for (std::size_t j = i + 1; j < Line.size(); ++j) {
        const char c = Line[j];
        if (c == '"') {
            ++quotes;
            continue;
        }
        if (c == ' ' && quotes % 2 == 0)
            break;
        Text.push_back(c);
    }
}

std::string GetTagStr(const std::string& Line, const std::string& Tag)
{
    std::string t;
    GetTagStr(Line, Tag, t);
    return t;
}

int GetTagIntN(const std::string& Line, const std::string& Tag, int N)
{
    const std::size_t i = findTag(Line, Tag, 0);
    if (i == npos)
        return 0;
    std::size_t start = i + 1;
    for (int token = 1;; ++token) {
        const std::size_t e = Line.find(' ', start);
        if (token >= N || e == npos)
            return StrToIntStrict(Line.substr(start, e == npos ? npos : e - start));
        start = e + 1;
    }
}

// ---- Label lists ----

void GetLabelValue(int N, const std::string& Text, std::string& Value)
{
    Value.clear();
    std::size_t pos = 0;
    for (int k = 1; k <= N; ++k) {
        const std::size_t colon = Text.find(':', pos);
        if (colon == npos)
            return;
        const std::size_t semi = Text.find(';', colon + 1);
        if (k == N) {
            Value = Text.substr(colon + 1, semi == npos ? npos : semi - colon - 1);
            return;
        }
        if (semi == npos)
            return;
        pos = semi + 1;
    }
}

std::string GetLabelValue(int N, const std::string& Text)
{
    std::string v;
    GetLabelValue(N, Text, v);
    return v;
}

int GetLabelInt(int N, int Default, const std::string& Text)
{
    if (N < 1)
        return Default;
    std::size_t colon = npos;
    std::size_t pos = 0;
    for (int k = 1; k <= N; ++k) {
        colon = Text.find(':', pos);
        if (colon == npos)
            return Default;
        pos = colon + 1;
    }
    const std::size_t semi = Text.find(';', colon + 1);
    if (semi == npos)
        return Default;
    int v = 0;
    return tryStrToInt(Text.substr(colon + 1, semi - colon - 1), v) ? v : Default;
}

// ---- Scalar conversions ----

Currency TextToCurr(const std::string& Text)
{
    Currency v;
    TryTextToCurr(Text, v);
    return v;
}

bool TryTextToCurr(const std::string& Text, Currency& Value)
{
    Value = Currency();
    std::string t;
    for (char c : Text)
        if (c != ' ')
            t.push_back(c);
    if (t.empty())
        return false;
    bool negative = false;
    std::size_t i = 0;
    if (t[0] == '-') {
        negative = true;
        i = 1;
    }
    // Exact decimal digits: integer part, then up to four decimals kept and
    // the rest deciding the rounding (halves to even).
    using i128 = __int128;
    const i128 limit = i128(std::numeric_limits<std::int64_t>::max());
    i128 whole = 0;
    i128 frac = 0;
    int fracDigits = 0;
    int roundDigit = -1;        // the fifth decimal
    bool stickyNonZero = false; // any non-zero decimal after the fifth
    bool point = false;
    bool anyDigit = false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c == ',' || c == '.') {
            if (point)
                return false;
            point = true;
            continue;
        }
        if (!isDigit(c))
            return false; // another character, or a minus not first
        anyDigit = true;
        const int d = c - '0';
        if (!point) {
            whole = whole * 10 + d;
            if (whole > limit)
                return false;
        } else if (fracDigits < 4) {
            frac = frac * 10 + d;
            ++fracDigits;
        } else if (roundDigit < 0) {
            roundDigit = d;
        } else if (d != 0) {
            stickyNonZero = true;
        }
    }
    if (!anyDigit)
        return false;
    for (; fracDigits < 4; ++fracDigits)
        frac *= 10;
    i128 raw = whole * Currency::Scale + frac;
    if (roundDigit > 5 || (roundDigit == 5 && (stickyNonZero || (raw % 2) != 0)))
        raw += 1;
    if (raw > limit)
        return false;
    Value = Currency::fromRaw(static_cast<std::int64_t>(negative ? -raw : raw));
    return true;
}

int StrToIntStrict(const std::string& Text)
{
    int v = 0;
    TryStrToIntStrict(Text, v);
    return v;
}

bool TryStrToIntStrict(const std::string& Text, int& Value)
{
    Value = 0;
    const std::string t = TrimText(Text);
    if (t.empty() || t[0] == '+' || !tryStrToInt(t, Value)) {
        Value = 0;
        return false;
    }
    return true;
}

bool TextToBool(const std::string& Text)
{
    return QString::fromStdString(Text).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
        || TrimText(Text) == "1";
}

std::string TrimText(const std::string& Text)
{
    std::size_t b = 0, e = Text.size();
    while (b < e && isTrimmed(static_cast<unsigned char>(Text[b])))
        ++b;
    while (e > b && isTrimmed(static_cast<unsigned char>(Text[e - 1])))
        --e;
    return Text.substr(b, e - b);
}

bool SameTextTrim(const std::string& A, const std::string& B)
{
    return QString::fromStdString(TrimText(A)).compare(QString::fromStdString(TrimText(B)), Qt::CaseInsensitive) == 0;
}

std::u16string SameTextTrimKey(const std::string& Text)
{
    // Each UTF-16 unit folded as the case-insensitive comparison folds it; a
    // surrogate stands for any, as a character beyond 16 bits folds as a
    // whole.
    const QString text = QString::fromStdString(TrimText(Text));
    std::u16string key(static_cast<std::size_t>(text.size()), u'\0');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        key[static_cast<std::size_t>(i)] =
            QChar::isSurrogate(unit) ? char16_t(0xD800) : static_cast<char16_t>(QChar::toCaseFolded(char32_t(unit)));
    }
    return key;
}

int BoolToInt(bool Value) { return Value ? 1 : 0; }

bool IntToBool(int Value) { return Value == 1; }

int LayoutColPos(const std::string& Text)
{
    const std::size_t blank = Text.find(' ');
    int v = 0;
    return tryStrToInt(Text.substr(0, blank), v) ? v : -1;
}

int LayoutColWidth(const std::string& Text)
{
    const std::size_t blank = Text.find(' ');
    int v = 0;
    return tryStrToInt(blank == npos ? Text : Text.substr(blank + 1), v) ? v : 60;
}

bool HoldsNumberBeyond32Bits(const std::string& Line)
{
    bool quoted = false;
    std::size_t i = 0;
    while (i < Line.size()) {
        const char c = Line[i];
        if (c == '"')
            quoted = !quoted;
        if (quoted || !isDigit(c)) {
            ++i;
            continue;
        }
        const bool negative = i > 0 && Line[i - 1] == '-';
        while (i < Line.size() && Line[i] == '0')
            ++i;
        const std::size_t from = i;
        while (i < Line.size() && isDigit(Line[i]))
            ++i;
        const std::size_t digits = i - from;
        // 2147483647, or 2147483648 after a minus sign.
        if (digits > 10 || (digits == 10 && Line.compare(from, 10, negative ? "2147483648" : "2147483647") > 0))
            return true;
        // The decimals of a number are no number of their own.
        if (i + 1 < Line.size() && (Line[i] == '.' || Line[i] == ',') && isDigit(Line[i + 1]))
            for (++i; i < Line.size() && isDigit(Line[i]);)
                ++i;
    }
    return false;
}

} // namespace velto
