// Units of measure, number formatting and small text helpers.
//
// Lengths are stored in millimetres; the operator sees millimetres or
// inches according to the configured unit (Masseinheit, MassDezimal in
// common/Paths.h). The conversions test MassDezimal = 1 (millimetres), the
// formatting routines test Masseinheit = 1 (inches).
#pragma once

#include "common/Currency.h"

#include <string>

namespace velto {

// ---- Conversions between stored millimetres and displayed values ----
// Millimetres: unchanged. Inches: by the factors 0.039370078 (length),
// 1.195990463 (square metres to square yards), 1.09361329 (metres to
// yards), each result taken to four decimals with halves to even.
Currency DisplayToMM(Currency Value);
Currency MMToDisplay(Currency Value);
Currency AreaToDisplay(Currency Value);
Currency LengthMToDisplay(Currency Value);

// The millimetres that a length typed in the display unit keeps where its
// file holds FileDecimals decimals of a millimetre (1: the tenths of the
// order and material files; 2: the hundredths of the kerf): the typed value
// in millimetres rounded to them, an exact half away from zero as the
// display rounds. Kept finer, the record would hold what the file then cuts
// (2070,55 shows 2070.6 but would come back as 2070.5). In inches the tenths
// are those of the typed value itself, not of its shown decimals, which
// would lose more (0.0414 in keeps 1.1 mm, 0.041 in would give 1.0 mm).
Currency KeptLength(Currency Typed, int FileDecimals = 1);

// Value with Decimals decimals from its exact binary value, an exact half
// rounded away from zero, no minus sign on a result of zero, and the
// system's decimal separator: the rule of FormatLength, for numbers held as
// double (the touch number edits).
std::string FormatFixed(double Value, int Decimals);

// ---- Formatting (value already in display units) ----
// Decimals: FormatLength 1 (mm) / 3 (inch), FormatArea 3 / 4, FormatPrice
// 2, FormatDecimal1 1. Formatted from the exact decimal value, an exact
// half rounded away from zero, with the system's decimal separator; a
// value that rounds to zero has no minus sign.
std::string FormatLength(Currency Value);
std::string FormatArea(Currency Value);
std::string FormatPrice(Currency Value);
std::string FormatDecimal1(Currency Value);
// A stored length in millimetres as grids and reports show it:
// FormatLength of MMToDisplay.
std::string FormatStoredLength(Currency MM);
// The shortest decimal form of a value: no trailing zeros, no separator for
// a whole number, no "-0"; with Separator, the system's by default ("18",
// "2,8", "2,07").
std::string CurrToStr(Currency Value);
std::string CurrToStr(Currency Value, const std::string& Separator);
// The system's decimal separator (the system locale's, read once at the
// first use); tests and the start-up may set it.
const std::string& DecimalSeparator();
void SetDecimalSeparator(const std::string& Separator);

// ---- Text helpers ----

// Text with each of " < > ? \ | * . / : replaced by "_".
std::string SafeFileName(const std::string& Text);
void SafeFileName(const std::string& Text, std::string& Result);

// The NC base name of a material: order name, "#" and material name, with
// each of < > ? \ | " * / : replaced by "_" (a dot stays).
std::string NCBaseName(const std::string& OrderName, const std::string& MaterialName);

// Eight digits HHHHMMSS to seconds; a non-digit or a missing position
// counts as 0.
int DigitsToSeconds(const std::string& Text);
// Hours (not limited to 24), ":", minutes and seconds in two digits:
// 3725 gives "1:02:05".
std::string SecondsToHMS(int Seconds);
void SecondsToHMS(int Seconds, std::string& Text);

// A font-style set.
struct TFontStyles {
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    bool empty() const { return !Bold && !Italic && !Underline && !StrikeOut; }
    friend bool operator==(const TFontStyles&, const TFontStyles&) = default;
};

// A comma-separated list of "fsBold", "fsItalic", "fsUnderline",
// "fsStrikeOut" (any letter case, outer blanks ignored); other items are
// ignored.
TFontStyles TextToFontStyle(const std::string& Text);

} // namespace velto
