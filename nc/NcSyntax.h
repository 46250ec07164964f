// The record syntax that the four NC files share: the byte buffer a file is
// built in, number and text formatting, the first line, the V, HA and I
// lines, the plan index with its back-patched offsets, the file-error
// message and the cut-list helper.
//
// A file is built completely in memory, in the files' code page, and only
// then put in place through the safe writer: the running byte count is the
// buffer's size (encoded bytes, so plan offsets are byte positions in the
// file on disk), the index patch overwrites bytes in the buffer, and a file
// that cannot be written leaves no partial file behind.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/Records.h"
#include "kernel/KalviInterface.h"
#include "nc/NcTypes.h"

namespace velto {

// An NC file under construction.
class NcFile {
public:
    explicit NcFile(int codePage) : codePage_(codePage) {}
    // Appends UTF-8 text encoded in the file's code page.
    void put(std::string_view utf8);
    // put() followed by CR LF.
    void line(std::string_view utf8);
    // Bytes written so far: the position of the next byte.
    std::size_t byteCount() const { return bytes_.size(); }
    const std::string& bytes() const { return bytes_; }
    std::string& bytes() { return bytes_; }

private:
    int codePage_;
    std::string bytes_;
};

// "%.Nd": at least Digits digits with leading zeros, a minus sign in front
// of the zeros ("-00015").
std::string NcPad(int64_t Value, int Digits);
// A text as it goes between the double quotes of an item. A double quote
// would end the value early and a line break would split the record for
// every reader, so '"' becomes '\'' and control characters become blanks.
std::string NcText(const std::string& Text);
// Fixed-point length to tenths, cut toward zero.
inline int64_t NcTenths(Currency Value) { return Value.toTenths(); }
// The same as the NC lines write it.
inline std::string NcTenthsText(Currency Value) { return std::to_string(NcTenths(Value)); }
// The same for a 32-bit field of the kernel's job records: a value beyond
// the field stays at its largest (or smallest) one instead of wrapping.
inline int32_t JobTenths(Currency Value)
{
    const int64_t t = NcTenths(Value);
    return t > INT32_MAX ? INT32_MAX : t < INT32_MIN ? INT32_MIN : static_cast<int32_t>(t);
}
// "1" or "0".
std::string BoolDigit(bool B);
// The leading integer of a text: leading blanks and a sign accepted, stops
// at the first character that is no digit; "" gives 0.
int LeadingInt(const std::string& Text);
// The file name without its folder.
std::string NcFileNameOnly(const std::string& Path);

// The number a stock board's designation stands for, in tenths: the job's
// board number. A run designates its standard boards by their widths in
// millimetres ("2070", "2044.7"), and an inch-sized board is seldom a whole
// millimetre wide, so the tenths of the width are kept. Outer blanks are
// removed; digits with an optional leading minus and optionally a point
// and further digits, decimals beyond the first cut off; anything else, or
// a number whose tenths do not fit 32 bits, gives 0 ("A12", "2044,7").
int32_t BoardNumberTenths(const std::string& Designation);
// A board number in tenths written as the designation's number: whole
// numbers without a point ("2070"), others with one decimal ("2044.7").
std::string BoardNumberText(int32_t Tenths);

// First line (the number of header lines) and V line.
void WriteNcFileStart(NcFile& F, const NcContext& Ctx, const std::string& VersionText, int HeaderLines,
                      const TOptiDat& Job);
// The 32-character option string of the HA line.
std::string BuildNcOptionBits(const TOrdDat& Order, const TMatDat& Material, const TOptiDat& Job);
// The HA header line.
void WriteNcHeaderLine(NcFile& F, const NcContext& Ctx, const std::string& NcFilePath, const std::string& OrderName,
                       const std::string& MaterialName, const std::string& OrderFileName, const TOptiDat& Job,
                       const TOrdDat& Order, const TMatDat& Material, bool NoTrims, bool ClearScoringBits);
// Recomputes the eight edge build codes of an element from its edges (the
// element is changed) as the I line writes them.
void RecomputeEdgeCodes(TSTKL& Element);
// One I line for a parts-list element; recomputes the element's build
// codes first.
void WriteNcPartLine(NcFile& F, int PartNo, int Quantity, int OrderedCount, TSTKL& Element, bool Fswz,
                     bool Processing);

// Writes the T line with Count placeholders; returns the index position
// (the byte position of the first placeholder).
std::size_t WriteNcIndexLine(NcFile& F, int Count);
// Fills the placeholder at IndexPos with the 1-based position of the next
// byte to be written and advances IndexPos to the next placeholder. False
// when IndexPos does not lie on a placeholder or the position needs more
// than eight digits.
bool PatchPlanOffset(NcFile& F, std::size_t& IndexPos);
// Called after a program was written: when the program wrote no byte
// (ProgramStart is still the end of the file), its placeholder at SlotPos
// gets "00000000" back, so that it does not point at the next program.
void ClearEmptyPlanOffset(NcFile& F, std::size_t SlotPos, std::size_t ProgramStart);

// The message of a file error. ErrorNumber is the operating system's error
// number (errno); numbers with a text of their own map to the FileErr<n>
// keys of section ERROR (0, 2 missing file, 3 missing folder, 5 access
// denied, 32 busy, 101 disk full ...); any other number gives FileErrXX,
// the number, a line break and the system's text. The safe writer's result
// that another save replaced the file meanwhile gives that text. With a
// file name, the name and a line break come first.
std::string NcFileErrorText(int ErrorNumber, const std::string& FileName);
// The FileErr number that ErrorNumber maps to, or -1 for FileErrXX.
int NcFileErrorKey(int ErrorNumber);
// Shows the message through the context's message service, captioned with
// key FEHLER of section ERROR.
void ShowNcFileError(const NcContext& Ctx, int ErrorNumber, const std::string& FileName);

// Puts a finished file in place (temporary file, sync, rename). On failure
// nothing is left behind, the error is shown and the result is False.
bool CommitNcFile(const NcContext& Ctx, const NcFile& F, const std::string& Path);
// The path of an NC file: the folder with a trailing "/" and the name.
std::string NcFilePath(const std::string& Folder, const std::string& Name);

// Adds one entry to the cut list: the last index grows by 1 (the list grows
// by 21 entries when full) and the entry starts cleared, with the given
// direction, level and edge flag and part reference -1. Returns EdgeFlag.
uint8_t AppendCut(TONCGlobal& NcState, uint8_t Direction, int32_t Level, uint8_t EdgeFlag);

} // namespace velto
