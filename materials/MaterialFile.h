// The material file (.vmf): one text file per material in the material
// folder, named after the material. Every part of the program that reads or
// writes a material file goes through this unit, so that they all keep to one
// layout:
//
//   O<version> margin gap price tolerance-along tolerance-across
//   P<rotation>
//   1 "info1" ... 9 "info9", A "info10"
//   Q<6 numbers> "<20 switch digits>" maxAbfalllange verwertbareRestlange
//   B<4 remnant trims>
//   M... one standard board each (at most 50)
//   R... one remnant each (at most 200)
//   F... one filler part each (at most 1000)
//
// Lengths in tenths of a millimetre, the price in hundredths, the remnant
// area in thousandths of a square metre, a board count in tenths. Writers
// truncate toward zero; readers never fail (missing values read as 0).
#pragma once

#include "common/Records.h"

#include <string>
#include <vector>

namespace velto {

// Limits of the lists as the files hold them.
inline constexpr std::size_t MaxMatPlatten = 50;
inline constexpr std::size_t MaxMatReste = 200;
inline constexpr std::size_t MaxMatFullteile = 1000;

// ---- Reading ----

// What a reader could not take from a material file: the board, remnant
// and filler lines it skipped because its list was full, and the lines with
// a number beyond the 32 bits the file's numbers keep to (read as 0, or as
// a value no field takes). A file with any of them must not be written back
// from what was read: the rewrite would drop lines or write 0 for a value
// the file held.
struct TMaterialOverflow {
    std::size_t Platten = 0, Reste = 0, Fullteile = 0;
    std::size_t Numbers = 0;
    // The first line with such a number, as read.
    std::string NumberLine;
    bool Lines() const { return Platten + Reste + Fullteile > 0; }
    bool Any() const { return Lines() || Numbers > 0; }
};

// Takes one line of a material file into Mat: O, P, info, Q and B lines
// overwrite, M, R and F lines append (within the limits; a remnant only when
// its length, width and count are all non-zero as the writer writes them: a
// length below a tenth of a millimetre is written as 0). Other lines are
// ignored.
// A line the full list could not take, and a line with a number beyond 32
// bits, are counted in Overflow.
void ReadMaterialLine(const std::string& Line, TMatDat& Mat, TMaterialOverflow* Overflow = nullptr);

// Reads every line of an open material file (a file descriptor positioned at
// the start) into Mat, then makes the remnant numbers distinct. Mat is not
// cleared first: the caller hands in a fresh record.
void ReadMaterialFile(int Handle, TMatDat& Mat, TMaterialOverflow* Overflow = nullptr);

// Opens, reads and closes the file. False (errorNumber set) when it cannot be
// opened; Mat is then untouched.
bool ReadMaterialFile(const std::string& FileName, TMatDat& Mat, int* errorNumber = nullptr,
                      TMaterialOverflow* Overflow = nullptr);

// Remnant numbers made distinct, as the material window does after reading:
// a remnant whose number an earlier remnant has is raised by 1 until no
// earlier remnant has it (3, 3, 3 become 3, 4, 5; 2, 1, 1 become 2, 1, 3),
// so that a file saved with the numbers reads back with them. Numbers at
// the largest value stay as they are.
void MakeRemnantNumbersDistinct(TMatDat& Mat);

// ---- Writing ----

// The four integer switches are written as one digit each. Three of them
// have a stand-in for "not configured" (-1), which becomes 2, 1 and 0; any
// other value outside 0 ... 9 (a configured Anschnitt=12) is taken to the
// nearest digit, because a second digit would shift every later switch of
// the file. The record keeps the values written.
void NormalizeSwitches(TMatParam& Param);

// The whole file as bytes in the system code page with CR LF line ends.
// Version is the O line's format number (the material master import writes
// 9999). Texts are written between double quotes; a double quote inside a
// text becomes an apostrophe and a line break a blank, because the format has
// no escape for them.
std::string FormatMaterialFile(const TMatDat& Mat, int Version = MatFileVersion);

// The characters of Mat's texts that the system code page cannot hold, each
// once; empty when the file can be written as it is.
std::string UnwritableMaterialCharacters(const TMatDat& Mat);

// Rewrites (or creates) the material file through the safe writer: the old
// file stays as it was when anything fails. Normalizes the switches in Mat
// first. errorNumber receives the operating-system error on failure, and
// EILSEQ when a text holds a character the code page cannot hold (see
// UnwritableMaterialCharacters): then nothing is written.
bool WriteMaterialFile(const std::string& FileName, TMatDat& Mat, int* errorNumber = nullptr);

// Creates a new material file; fails (EEXIST) when a file of that name exists
// already, so that it never replaces another material's file; EILSEQ as
// WriteMaterialFile.
bool CreateMaterialFile(const std::string& FileName, TMatDat& Mat, int* errorNumber = nullptr);

// ---- Names ----

// Whether a name belongs to a material: equal after trimming, without regard
// to letter case. Material files are found by this rule, and every place
// that picks the rows, blocks, bookings or records of a material goes by it
// too (the run's job, the NC files, the parts-list test, consumption,
// booking, print selection): a row typed "eiche 19" belongs to "Eiche 19"
// everywhere, and is never cut in one file and missing from another.
bool SameMaterial(const std::string& A, const std::string& B);

// A material name that may become a file name in the material folder: not
// empty after trimming, no "/" or "\", no "..", no control characters.
bool IsValidMaterialName(const std::string& Material);

// The file name of a material: the trimmed name with ".vmf" appended.
std::string MaterialFileName(const std::string& Material);

// The path of the material's file in Folder (Materiallistenpfad when Folder
// is empty), found without regard to case; when no file exists, the path a
// new file gets. Empty when the name is not a valid material name.
std::string MaterialFilePath(const std::string& Material, const std::string& Folder = std::string());

// True when the material's file exists in Folder (Materiallistenpfad when
// Folder is empty); names compare without regard to case and outer blanks.
bool MaterialFileExists(const std::string& Material, const std::string& Folder = std::string());

} // namespace velto
