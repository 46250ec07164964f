// The line reader and field parsers of the line-oriented data files
// (material, order, NC files, collective orders, material master, table
// layouts). Parsers never fail: a missing or malformed field yields a fixed
// value, listed with each routine.
//
// Positional fields: a line starts with a record letter in column 1, field 1
// follows it directly; fields are separated by runs of blanks outside double
// quotes (a quoted text may hold blanks). Tagged fields: a tag letter outside
// quotes followed directly by its value. Label lists: "label:value;" items.
//
// Lines are text in memory (UTF-8, decoded by the reader); every syntax
// character is ASCII, so the parsers work on the decoded text.
#pragma once

#include "common/Currency.h"

#include <string>
#include <string_view>
#include <vector>

namespace velto {

// ---- Line reader ----

// Where a line ends: in a file that holds a line feed anywhere, at each
// line feed, and every carriage return is dropped wherever it stands (a CR
// inside a line, pasted into a text or written by another program, ends
// nothing, so the record keeps all its fields). A file without any line
// feed (from systems that end lines with CR alone) has its lines end at
// each carriage return. A UTF-8 byte-order mark at the start of a file is
// not part of its first line: it announces UTF-8 text, and such a file is
// decoded as UTF-8; any other file in the system code page. Reading is
// linear in the file's size, however its line ends are damaged.

// Reads the open file (a file descriptor) up to and including the next line
// end, drops the line end and decodes the line. Returns the number of bytes
// consumed, 0 at the end of the file (or on a read error). A last line
// without a line end is returned with its byte count; an empty line returns
// 1 or 2 with an empty Line. The file position ends right after the
// consumed bytes. A file is told apart by the line end before the line
// read, so it is read from its start or from the start of a line. A file
// that cannot seek (a pipe) ends its lines at line feeds and drops every
// carriage return.
int ReadFileLine(int Handle, std::string& Line);

// The lines of a whole file held in memory (its bytes, a byte-order mark
// included), from the line that starts at offset From on, by the rules of
// ReadFileLine reading from there. For readers that take a file in at once
// and go back to offsets in it (the plans of a cutting-plan file): no
// system call per line.
//
// A line costs no memory of its own: Next(std::string&) fills the caller's
// string (its memory used again line after line), and Next(std::string_view&)
// gives a view of the file's own bytes where the line needs no change (no
// carriage return in it, nothing to decode), otherwise of a buffer that the
// next line uses again. A reader that keeps lines keeps their offsets
// (Position before Next) and reads them again with Seek.
class TTextLines {
public:
    // Decode false: each line's bytes as they stand in the file, carriage
    // returns dropped, not decoded.
    explicit TTextLines(std::string_view File = {}, std::size_t From = 0, bool Decode = true);
    // The next line, decoded; false at the end.
    bool Next(std::string& Line);
    // The same as a view, valid until the next call (and while the file's
    // bytes are).
    bool Next(std::string_view& Line);
    // The offset in the file right after the lines taken so far: where the
    // next line starts.
    std::size_t Position() const { return at_; }
    // Goes to the start of a line that Position gave (the file's lines are
    // read by the rule found for the whole file).
    void Seek(std::size_t LineStart);

private:
    friend class TFileLines;
    std::string_view file_;
    std::size_t at_ = 0;
    bool crLines_ = false, utf8_ = false, markOnly_ = false, decode_ = true;
    std::string buffer_; // a line that had to be changed
};

// The lines of an open file from its position to its end, by the same rules
// as ReadFileLine, for readers that go through a whole file: the file is
// read in large pieces instead of a few system calls for every line (at
// most MaxReadFileBytes of it, however it grows meanwhile). The file
// position is at the end of the file once constructed.
class TFileLines {
public:
    explicit TFileLines(int Handle);
    TFileLines(const TFileLines&) = delete;
    TFileLines& operator=(const TFileLines&) = delete;
    // The next line, decoded; false at the end.
    bool Next(std::string& Line) { return lines_.Next(Line); }
    // The same as a view, valid until the next call.
    bool Next(std::string_view& Line) { return lines_.Next(Line); }

private:
    std::string bytes_; // the whole file (from the handle's position on, for a pipe)
    TTextLines lines_;  // over bytes_
};

// ---- Positional field parsers: each advances FieldNo by one ----

// The longest run of 0-9 "-" "," "." at the start of the field, through
// TextToCurr. Field 0, a missing field or one without such characters: 0.
Currency GetFieldCurr(int& FieldNo, const std::string& Line);
// The run of "-" and 0-9 at the start of the field, through StrToIntStrict.
// Field 0 is the line's first token. Missing field: 0.
int GetFieldInt(int& FieldNo, const std::string& Line);
// The quoted text of the field (or the next quoted text after its start),
// without the quotes. Field 0: from the second character up to the next
// double quote. Missing field or no double quote: empty.
void GetFieldStr(int& FieldNo, const std::string& Line, std::string& Text);
std::string GetFieldStr(int& FieldNo, const std::string& Line);

// Digit DigitNo (from 0) of the quoted digit string that forms field
// FieldNo; advances DigitNo, not FieldNo. A non-digit (the closing quote
// and what follows it included) gives 0; a position beyond the end of the
// line or a field that does not exist gives 1.
int GetFieldDigit(int FieldNo, int& DigitNo, const std::string& Line);

// The text between the first double quote of the line and the next one (to
// the end of the line when it is not closed); empty without a double quote.
// FieldNo is ignored.
void GetQuotedText(int FieldNo, const std::string& Line, std::string& Text);
std::string GetQuotedText(int FieldNo, const std::string& Line);

// ---- Tagged field parsers: only the first character of Tag counts ----

bool HasTag(const std::string& Line, const std::string& Tag);
// Searches from the second character; the text after the tag up to the
// next blank, through TextToCurr. Not found: 0.
Currency GetTagCurr(const std::string& Line, const std::string& Tag);
// The text after the tag up to the next blank with every non-digit dropped
// (a minus too). Empty, not found or out of range: 0.
int GetTagInt(const std::string& Line, const std::string& Tag);
// The text after the tag up to the next blank outside quotes, every double
// quote removed. Not found: empty.
void GetTagStr(const std::string& Line, const std::string& Tag, std::string& Text);
std::string GetTagStr(const std::string& Line, const std::string& Tag);
// Token N (from 1) of the single-blank separated tokens after the tag; the
// last token when the line ends earlier. Empty token or not a number: 0.
int GetTagIntN(const std::string& Line, const std::string& Tag, int N);

// ---- Label lists: "label:value;label:value;..." ----

// The value of item N (from 1): the text after the item's first ":" up to
// the next ";" or the end. No such item: empty.
void GetLabelValue(int N, const std::string& Text, std::string& Value);
std::string GetLabelValue(int N, const std::string& Text);
// The text after the N-th ":" (every ":" counts) up to the next ";" as an
// integer; Default when there is no N-th ":", no ";" after it, or the text
// is not an integer.
int GetLabelInt(int N, int Default, const std::string& Text);

// ---- Scalar conversions ----

// Blanks removed; only 0-9 "-" "," "." allowed, "," and "." both decimal
// points; the nearest value of four decimals (halves to even). Empty text,
// two decimal points, a minus that is not first, a lone sign or point, any
// other character, or a value out of range: 0.
Currency TextToCurr(const std::string& Text);
// The same, false (Value 0) where TextToCurr falls back to 0.
bool TryTextToCurr(const std::string& Text, Currency& Value);
// Outer blanks removed; decimal digits with an optional leading minus,
// within 32 bits; anything else: 0.
int StrToIntStrict(const std::string& Text);
// The same, false (Value 0) where StrToIntStrict falls back to 0.
bool TryStrToIntStrict(const std::string& Text, int& Value);
// True for "true" in any letter case (not trimmed) or "1" after trimming.
bool TextToBool(const std::string& Text);
// Equal after trimming both (characters up to and including the blank) and
// ignoring letter case.
bool SameTextTrim(const std::string& A, const std::string& B);
// A key that every text SameTextTrim takes for Text shares (a few others
// may share it too): many texts are matched by looking their keys up, then
// comparing with SameTextTrim, instead of comparing each with each.
std::u16string SameTextTrimKey(const std::string& Text);
int BoolToInt(bool Value);
bool IntToBool(int Value); // True only for 1

// Position and width of a table layout entry ("position width").
int LayoutColPos(const std::string& Text);   // -1 when not an integer
int LayoutColWidth(const std::string& Text); // 60 when not an integer

// Trims the characters up to and including the blank from both ends.
std::string TrimText(const std::string& Text);

// ---- Numbers beyond the files' range ----

// Whether the line holds, outside double quotes, a whole number (the part
// before a decimal point or comma) beyond the 32-bit range that the numbers
// of the data files keep to. The parsers read such a number as 0, or as a
// value that no 32-bit field of the program takes: a reader that is told
// keeps the file from being written back changed.
bool HoldsNumberBeyond32Bits(const std::string& Line);

} // namespace velto
