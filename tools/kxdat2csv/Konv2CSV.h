#pragma once
// Reader of KXDAT cutting-job files and writer of the 27-column CSV that the
// import drivers read. Works on bytes throughout: the KXDAT text is never
// decoded, so every character of the 8-bit input reaches the CSV unchanged.
//
// This converter is a program of its own. Of velto_plan it links only the
// platform layer (Qt Core, no windows): its input is opened and its CSV
// written as every file of the program is. It holds none of the program's
// records or settings; its lengths are therefore kept in a plain int64
// scaled by 10000 (four decimals of a millimetre), the same fixed point
// the main program uses.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace velto {

// Capacities of the part record's texts, counted in bytes of the input.
inline constexpr std::size_t KxHeaderCodeLen = 3;
inline constexpr std::size_t KxTextLen = 63;

// The largest input that is read, the bound of every reader of velto_plan:
// a KXDAT job of the largest run the program takes is far smaller. A larger
// file is damaged or not a job, and is refused before it is read.
inline constexpr long long KxMaxInputBytes = 64LL << 20;

// The longest line that is read as a record. A record of a job holds a
// few fields of at most some dozen characters; a line past this bound
// (text without line feeds, a damaged file) is no record, and the file is
// refused as soon as the bound is passed, without reading the rest of it.
inline constexpr std::size_t KxMaxLineBytes = 1 << 20;

// Fixed-point millimetres: value × 10000.
using KxLength = std::int64_t;
inline constexpr KxLength KxLengthScale = 10000;

struct TCsvPart {
    std::string HeaderCode;   // from HDR1, never written out
    std::string AufKB;
    std::int32_t ELNr = 0;
    std::int32_t Stuck = 0;
    KxLength ZusLange = 0;
    KxLength ZusBreite = 0;
    std::int32_t Drehbar = 0;
    std::string Teilbez;
    std::string AufPos;
    std::string ZusInfo;
    std::string TInfo1;
    std::string TInfo2;
    std::string BelagIKb;
    std::string BelagAKb;
    std::int32_t KanteRArt = 0;
    std::string KanteRKb, KanteRInfo;
    std::int32_t KanteLArt = 0;
    std::string KanteLKb, KanteLInfo;
    std::int32_t KanteVArt = 0;
    std::string KanteVKb, KanteVInfo;
    std::int32_t KanteHArt = 0;
    std::string KanteHKb, KanteHInfo;
    std::string PlaKB;
    KxLength Dicke = 0;
};

// Outcome of a conversion; the window turns it into its message.
enum class KxdatResult {
    Converted,      // CSV written
    NoParts,        // no PRT1 record: no CSV, nothing to report
    NoRecords,      // no PRT1 record, or a line longer than KxMaxLineBytes, and
                    // the lines end with CR alone: with every CR dropped the
                    // file was one line ("No records in")
    OpenFailed,     // input could not be opened, is no plain file (a pipe, a
                    // folder: not waited for) or is larger than
                    // KxMaxInputBytes (not read) ("Import error in")
    ReadFailed,     // read error, malformed record, a line longer than
                    // KxMaxLineBytes or NUL bytes (UTF-16) ("Import error in")
    WriteFailed,    // CSV could not be created or written ("Not able to create")
};

// The CSV header line without its line end.
extern const char* const KxCsvHeader;

// Reads one line: bytes up to and including the next LF, with every CR
// dropped and the LF not stored. A NUL byte ends the read as well and is
// kept as the line's last byte: such a line is refused, and nothing after
// it needs reading. So does a line that grows past KxMaxLineBytes: the
// read stops with the first byte past the bound. Returns the number of
// bytes consumed; 0 means end of file. A read error sets ferror(f).
std::size_t ReadKxdatLine(std::FILE* f, std::string& line);

// The trimmed text from pos to the next comma or the end of the line; pos
// moves behind that comma (or past the end). Beyond the end it is empty.
std::string NextField(std::size_t& pos, std::string_view line);

// A number with a point as decimal separator: optional sign, digits, an
// optional point with fraction digits, an optional exponent. Anything else,
// the empty text included, gives 0. A value too large for a double gives
// ±infinity, which callers that store it treat as a read error.
double TextToFloat(std::string_view text);

// The next field as millimetres: the number times 1 for unit "M", 25.4
// for "D", 0 for any other unit letter.
double NextLength(std::size_t& pos, std::string_view line, char unit);

void InitCsvPart(TCsvPart& part);

// Reads a whole KXDAT file into its parts. Returns Converted when parts
// were read (even none: the caller looks at the list), OpenFailed,
// ReadFailed or (a line too long, in a file whose lines end with CR alone)
// NoRecords otherwise.
KxdatResult ReadKxdatFile(const std::string& inputPath, std::vector<TCsvPart>& parts);

// One CSV line (without CR LF) of a part; lengths carry decimalSep.
std::string FormatCsvLine(const TCsvPart& part, std::string_view decimalSep);

// A fixed-point length with one decimal, halves away from zero.
std::string FormatLength1(KxLength value, std::string_view decimalSep);

// The input path with the extension of its file name replaced by ".csv"
// (appended when the name has none).
std::string CsvPathFor(const std::string& inputPath);

// Whether a CSV may be written at outputPath: nothing stands there, or a
// plain file (a link to one included) with a write permission bit. A file
// without one (protected by its owner), a folder, a pipe, a device or a
// socket there (or where a link there leads) is never written over.
bool CsvPathIsWritable(const std::string& outputPath);

// Reads inputPath and writes outputPath. The CSV appears whole or not at
// all: it is written to a temporary file beside it and renamed into place,
// only over a plain file that may be written (WriteFailed otherwise, with
// whatever stands at the name left as it was).
// When no part was read, no file is written (NoRecords when the file ends
// its lines with CR alone: its records were read as one line).
// decimalSep is the system's decimal separator, used for the lengths.
KxdatResult ConvertKxdatFile(const std::string& inputPath, const std::string& outputPath,
                             std::string_view decimalSep = ".");

} // namespace velto
