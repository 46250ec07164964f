#include "tools/kxdat2csv/Konv2CSV.h"

#include "platform/SafeFile.h"

#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace velto {

const char* const KxCsvHeader =
    "AufKB;PlaKB;ELNr;AufPos;Teilbez;Stuck;ZusLange;ZusBreite;Drehbar;BelagIKb;BelagAKb;"
    "KanteVKb;KanteVInfo;KanteVArt;KanteHKb;KanteHInfo;KanteHArt;"
    "KanteLKb;KanteLInfo;KanteLArt;KanteRKb;KanteRInfo;KanteRArt;"
    "ZusInfo;TInfo1;TInfo2;Dicke";

namespace {

bool isBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string cut(std::string s, std::size_t cap)
{
    if (s.size() > cap)
        s.resize(cap);
    return s;
}

std::string upperAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Signals a record that cannot be stored (a number out of range, a part
// record without a part); caught by the reader and reported as a read error.
struct ReadError {};

std::int32_t toInt32Trunc(double v)
{
    if (!std::isfinite(v))
        throw ReadError{};
    const double t = std::trunc(v);
    if (t < static_cast<double>(std::numeric_limits<std::int32_t>::min())
        || t > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        throw ReadError{};
    return static_cast<std::int32_t>(t);
}

// Millimetres to the nearest 1/10000 mm, halves to even.
KxLength toFixed(double mm)
{
    const long double scaled = static_cast<long double>(mm) * 10000.0L;
    // The int64 range, kept clear of its very edge.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18L)
        throw ReadError{};
    return static_cast<KxLength>(std::llrintl(scaled));
}

// Semicolons would open a new CSV column and shift every later value of the
// row; the import cannot tell them apart, so texts carry a comma instead.
std::string csvText(std::string_view s)
{
    std::string out(trimmed(s));
    for (char& c : out)
        if (c == ';')
            c = ',';
    return out;
}

} // namespace

std::size_t ReadKxdatLine(std::FILE* f, std::string& line)
{
    line.clear();
    std::size_t consumed = 0;
    // The stream is this reader's alone: one lock for the line, not one
    // for every byte.
    ::flockfile(f);
    int c;
    while ((c = ::getc_unlocked(f)) != EOF) {
        ++consumed;
        if (c == '\n')
            break;
        if (c != '\r')
            line.push_back(static_cast<char>(c));
        // A NUL makes the file no KXDAT text, and a line past the bound is
        // no record: the reader refuses the file with this line, so the
        // rest of it (up to 64 MB) is not read.
        if (c == '\0' || line.size() > KxMaxLineBytes)
            break;
    }
    ::funlockfile(f);
    return consumed;
}

std::string NextField(std::size_t& pos, std::string_view line)
{
    if (pos >= line.size()) {
        pos = line.size() + 1;
        return {};
    }
    const std::size_t comma = line.find(',', pos);
    const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
    std::string field(trimmed(line.substr(pos, end - pos)));
    pos = comma == std::string_view::npos ? line.size() + 1 : comma + 1;
    return field;
}

double TextToFloat(std::string_view text)
{
    // Check the whole text against the grammar first; the parser below
    // would otherwise accept "inf", "nan", hex floats or a trailing rest.
    std::size_t i = 0;
    const std::size_t n = text.size();
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t mantStart = i;
    std::size_t intDigits = 0;
    while (i < n && isDigit(text[i])) {
        ++i;
        ++intDigits;
    }
    if (intDigits == 0)
        return 0.0;
    if (i < n && text[i] == '.') {
        ++i;
        std::size_t frac = 0;
        while (i < n && isDigit(text[i])) {
            ++i;
            ++frac;
        }
        if (frac == 0)
            return 0.0;
    }
    const std::size_t mantEnd = i;
    long long exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool expNeg = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            expNeg = text[i] == '-';
            ++i;
        }
        std::size_t expDigits = 0;
        while (i < n && isDigit(text[i])) {
            if (exponent < 1000000)
                exponent = exponent * 10 + (text[i] - '0');
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return 0.0;
        if (expNeg)
            exponent = -exponent;
    }
    if (i != n)
        return 0.0;

    double value = 0.0;
    const char* first = text.data() + mantStart;
    const char* last = text.data() + n;
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: find which by the decimal
        // magnitude of the first significant digit.
        long long magnitude = 0;
        bool seen = false;
        long long position = static_cast<long long>(intDigits);
        for (std::size_t k = mantStart; k < mantEnd; ++k) {
            const char c = text[k];
            if (c == '.')
                continue;
            --position;
            if (c != '0') {
                magnitude = position;
                seen = true;
                break;
            }
        }
        if (!seen)
            return negative ? -0.0 : 0.0;
        value = magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (ec != std::errc() || ptr != last) {
        return 0.0;
    }
    return negative ? -value : value;
}

double NextLength(std::size_t& pos, std::string_view line, char unit)
{
    const double v = TextToFloat(NextField(pos, line));
    switch (unit) {
    case 'M': return v;
    // Computed in extended precision and stored as a double, as the
    // conversion has always done it.
    case 'D': return static_cast<double>(static_cast<long double>(v) * 25.4L);
    default: return 0.0;
    }
}

void InitCsvPart(TCsvPart& part)
{
    part = TCsvPart{};
}

namespace {

bool endsLinesWithCrAlone(const std::string& path);

// Opens the input when it is a plain file (a link to one is followed) of at
// most KxMaxInputBytes, as every reader of the program opens its files: a
// pipe at its name would hold the converter, and the import waiting for
// it, until some writer came; a folder holds no records; a device is
// looked at, never opened; a larger file is refused by its size, without a
// byte of it read.
std::FILE* openInput(const std::string& path)
{
    const int fd = openFileForReading(path, KxMaxInputBytes);
    if (fd < 0)
        return nullptr;
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f)
        ::close(fd);
    return f;
}

} // namespace

KxdatResult ReadKxdatFile(const std::string& inputPath, std::vector<TCsvPart>& parts)
{
    parts.clear();
    std::FILE* f = openInput(inputPath);
    if (!f)
        return KxdatResult::OpenFailed;

    std::string jobCode;
    std::string headerCode;
    char dimUnit = 0;
    char thkUnit = 0;
    std::string defaultGrain;
    TCsvPart* current = nullptr;

    auto needPart = [&]() -> TCsvPart& {
        if (!current)
            throw ReadError{};
        return *current;
    };
    auto firstChar = [](const std::string& s) { return s.empty() ? '\0' : s.front(); };

    KxdatResult result = KxdatResult::Converted;
    std::string line;
    bool firstLine = true;
    // A file that grows while it is read is held to the bound all the same.
    long long consumed = 0;
    try {
        for (std::size_t n; (n = ReadKxdatLine(f, line)) > 0;) {
            consumed += static_cast<long long>(n);
            if (consumed > KxMaxInputBytes)
                throw ReadError{};
            // A text with NUL bytes is no KXDAT file of ours (UTF-16 among
            // them): its records would be read as nothing without a word.
            if (line.find('\0') != std::string::npos)
                throw ReadError{};
            if (line.size() > KxMaxLineBytes) {
                // Records glued into one line by CRs alone are told as such.
                result = endsLinesWithCrAlone(inputPath) ? KxdatResult::NoRecords : KxdatResult::ReadFailed;
                break;
            }
            // A UTF-8 byte-order mark would hide the first record's tag.
            if (firstLine && line.rfind("\xEF\xBB\xBF", 0) == 0)
                line.erase(0, 3);
            firstLine = false;
            std::size_t pos = 0;
            const std::string tag = upperAscii(NextField(pos, line));
            if (tag == "END")
                break;
            if (tag == "HDR1") {
                headerCode = cut(NextField(pos, line), KxHeaderCodeLen);
                jobCode = cut(NextField(pos, line), KxTextLen);
            } else if (tag == "CTL1") {
                dimUnit = firstChar(NextField(pos, line));
                thkUnit = firstChar(NextField(pos, line));
                const char g = firstChar(NextField(pos, line));
                defaultGrain = g ? std::string(1, g) : std::string();
            } else if (tag == "THK1") {
                // Read for completeness; the thickness is not carried into
                // the CSV, whose Dicke column stays 0.0.
                (void)NextLength(pos, line, thkUnit);
            } else if (tag == "PRT1") {
                TCsvPart part;
                InitCsvPart(part);
                part.HeaderCode = headerCode;
                part.AufKB = jobCode;
                part.Stuck = toInt32Trunc(TextToFloat(NextField(pos, line)));
                (void)NextField(pos, line);
                part.ZusBreite = toFixed(NextLength(pos, line, dimUnit));
                part.ZusLange = toFixed(NextLength(pos, line, dimUnit));
                (void)NextField(pos, line);
                part.Teilbez = cut(NextField(pos, line), KxTextLen);
                part.AufPos = cut(NextField(pos, line), KxTextLen);
                part.ELNr = toInt32Trunc(TextToFloat(NextField(pos, line)));
                part.ZusInfo = cut(NextField(pos, line), KxTextLen);
                parts.push_back(std::move(part));
                current = &parts.back();
            } else if (tag == "PRT2") {
                TCsvPart& p = needPart();
                (void)NextField(pos, line);
                p.BelagAKb = cut(NextField(pos, line), KxTextLen);
                p.PlaKB = cut(NextField(pos, line), KxTextLen);
                if (p.PlaKB.empty())
                    p.PlaKB = "rob";
                p.BelagIKb = cut(NextField(pos, line), KxTextLen);
            } else if (tag == "PRT3") {
                TCsvPart& p = needPart();
                const std::string flags = NextField(pos, line);
                // Flag characters and field groups come in the order
                // right, front, left, back.
                struct Edge { std::int32_t* art; std::string* kb; std::string* info; };
                const Edge edges[4] = {
                    {&p.KanteRArt, &p.KanteRKb, &p.KanteRInfo},
                    {&p.KanteVArt, &p.KanteVKb, &p.KanteVInfo},
                    {&p.KanteLArt, &p.KanteLKb, &p.KanteLInfo},
                    {&p.KanteHArt, &p.KanteHKb, &p.KanteHInfo},
                };
                for (std::size_t e = 0; e < 4; ++e) {
                    const std::string info = NextField(pos, line);
                    const std::string code1 = NextField(pos, line);
                    const std::string code2 = NextField(pos, line);
                    const bool set = flags.size() > e && (flags[e] == '1' || flags[e] == 'Y');
                    if (set) {
                        *edges[e].art = 2;
                        *edges[e].kb = cut(code1 + "/" + code2, KxTextLen);
                        *edges[e].info = cut(info, KxTextLen);
                    }
                }
            } else if (tag == "PRT4") {
                TCsvPart& p = needPart();
                std::string f4[6];
                for (auto& s : f4)
                    s = NextField(pos, line);
                p.TInfo1 = cut(f4[0] + ":" + f4[1] + "/" + f4[2] + "/" + f4[3], KxTextLen);
                p.TInfo2 = cut(f4[4] + "/" + f4[5], KxTextLen);
            } else if (tag == "PRT5") {
                TCsvPart& p = needPart();
                (void)NextField(pos, line);
                std::string grain = NextField(pos, line);
                if (grain.empty())
                    grain = defaultGrain;
                p.Drehbar = (grain == "Y" || grain == "y") ? 0 : 1;
            }
            // Every other record (plans, stock, header extensions, empty
            // lines) carries nothing the CSV needs.
        }
        if (std::ferror(f))
            result = KxdatResult::ReadFailed;
    } catch (const ReadError&) {
        result = KxdatResult::ReadFailed;
    }
    std::fclose(f);
    if (result != KxdatResult::Converted)
        parts.clear();
    return result;
}

std::string FormatLength1(KxLength value, std::string_view decimalSep)
{
    // One decimal from the exact fixed-point value, halves away from zero.
    const bool negative = value < 0;
    // |value| as unsigned, so the most negative value cannot overflow.
    const std::uint64_t mag = negative ? 0 - static_cast<std::uint64_t>(value)
                                       : static_cast<std::uint64_t>(value);
    std::uint64_t tenths = mag / 1000;
    if (mag % 1000 >= 500)
        ++tenths;
    std::string out;
    if (negative && tenths != 0)
        out.push_back('-');
    out += std::to_string(tenths / 10);
    out += decimalSep;
    out.push_back(static_cast<char>('0' + tenths % 10));
    return out;
}

std::string FormatCsvLine(const TCsvPart& p, std::string_view sep)
{
    std::string l;
    auto text = [&](const std::string& s) { l += csvText(s); l += ';'; };
    auto num = [&](std::int32_t v) { l += std::to_string(v); l += ';'; };
    auto len = [&](KxLength v) { l += FormatLength1(v, sep); l += ';'; };
    // "%s;%s;%d;%s;%s;%d;%.1f;%.1f;"
    text(p.AufKB); text(p.PlaKB); num(p.ELNr); text(p.AufPos); text(p.Teilbez);
    num(p.Stuck); len(p.ZusLange); len(p.ZusBreite);
    // "%d;%s;%s;"
    num(p.Drehbar); text(p.BelagIKb); text(p.BelagAKb);
    // "%s;%s;%d;%s;%s;%d;" twice: front, back, left, right
    text(p.KanteVKb); text(p.KanteVInfo); num(p.KanteVArt);
    text(p.KanteHKb); text(p.KanteHInfo); num(p.KanteHArt);
    text(p.KanteLKb); text(p.KanteLInfo); num(p.KanteLArt);
    text(p.KanteRKb); text(p.KanteRInfo); num(p.KanteRArt);
    // "%s;%s;%s;%.1f"
    text(p.ZusInfo); text(p.TInfo1); text(p.TInfo2);
    l += FormatLength1(p.Dicke, sep);
    return l;
}

std::string CsvPathFor(const std::string& inputPath)
{
    const std::size_t slash = inputPath.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = inputPath.rfind('.');
    if (dot == std::string::npos || dot < nameStart)
        return inputPath + ".csv";
    return inputPath.substr(0, dot) + ".csv";
}

namespace {

// Writes the whole file through the program's safe writer: beside its final
// name, synced, then renamed into place, so that a failed write never
// leaves a partial CSV for the import to read, and what was renamed in is
// checked to be the file written. Only a plain file is written over: the
// name is looked at before the temporary file is made and again right
// before the rename. A link at the name is replaced, not followed, and the
// CSV takes the permissions of a new file.
bool writeFileWhole(const std::string& path, const std::string& data)
{
    if (!CsvPathIsWritable(path))
        return false;
    SafeFileWriter w(path, SafeFileWriter::Mode::ReplaceEntry);
    return w.open() && w.write(data) && CsvPathIsWritable(path) && w.commit();
}

// A file that ends its lines with CR alone: no line feed, and a carriage
// return with more text after it. Every CR is dropped, so the reader sees
// all its records glued into one line and can tell none of them apart.
bool endsLinesWithCrAlone(const std::string& path)
{
    std::FILE* f = openInput(path);
    if (!f)
        return false;
    bool lf = false, cr = false, textAfterCr = false;
    char buf[65536];
    for (std::size_t n; !lf && (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        for (std::size_t i = 0; i < n && !lf; ++i) {
            lf = buf[i] == '\n';
            textAfterCr = textAfterCr || (cr && buf[i] != '\r');
            cr = cr || buf[i] == '\r';
        }
    std::fclose(f);
    return !lf && textAfterCr;
}

} // namespace

bool CsvPathIsWritable(const std::string& outputPath)
{
    struct stat st;
    // A file without a write permission bit was protected by its owner; the
    // mode is asked, not access(), since root may write anything.
    if (::stat(outputPath.c_str(), &st) == 0)
        return S_ISREG(st.st_mode) && (st.st_mode & 0222) != 0;
    // Nothing there, or a link that leads nowhere (replaced, as any entry
    // of a plain file would be); a name that cannot be looked at is not
    // written.
    return errno == ENOENT;
}

KxdatResult ConvertKxdatFile(const std::string& inputPath, const std::string& outputPath,
                             std::string_view decimalSep)
{
    // Writing the CSV over its own input would destroy the data being read.
    std::error_code ec;
    if (std::filesystem::equivalent(inputPath, outputPath, ec) && !ec)
        return KxdatResult::ReadFailed;

    std::vector<TCsvPart> parts;
    const KxdatResult r = ReadKxdatFile(inputPath, parts);
    if (r != KxdatResult::Converted)
        return r;
    if (parts.empty())
        return endsLinesWithCrAlone(inputPath) ? KxdatResult::NoRecords : KxdatResult::NoParts;

    std::string csv = KxCsvHeader;
    csv += "\r\n";
    for (const TCsvPart& p : parts) {
        csv += FormatCsvLine(p, decimalSep);
        csv += "\r\n";
    }
    return writeFileWhole(outputPath, csv) ? KxdatResult::Converted : KxdatResult::WriteFailed;
}

} // namespace velto
