/*
 * Reads and writes a material file made of text lines, each keyed by its first letter. The letters
 * are O, P, Q and B for parameters, 1 to 9 and A for info texts, and M, R and F for boards,
 * remnants and parts. Reading passes each line through ReadMaterialLine into a TMatDat, counts
 * lines lost to full lists or to numbers beyond 32 bits in an optional overflow record, and then
 * makes remnant numbers distinct. Writing normalizes the switches, builds the whole text in
 * materialText, encodes it to the system code page and refuses the file if any character cannot be
 * encoded. The name helpers check a material name and find its file, falling back to a match that
 * ignores case.
 */
#include "materials/MaterialFile.h"

#include "common/Defaults.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "platform/CodePage.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include <fcntl.h>
#include <unistd.h>

namespace velto {

namespace {

Currency fieldCurr(int Field, const std::string& Line)
{
    return GetFieldCurr(Field, Line);
}

int fieldInt(int Field, const std::string& Line)
{
    return GetFieldInt(Field, Line);
}

// A file value in tenths (hundredths, thousandths) as a record value.
Currency fromUnits(Currency FileValue, int Factor)
{
    // Reverses the writer's toTenths, toHundredths and toThousandths, so a file value of 125 with
    // factor 10 reads as 12.5 and is written back as 125.
    return FileValue / Factor;
}

// Text as it may stand between the double quotes of a line.
std::string quotable(const std::string& Text)
{
    // The change is lossy: a double quote would end the quoted field early and CR or LF would
    // split the line, so they come back from reading as ' and a blank.
    std::string out = Text;
    for (char& c : out) {
        if (c == '"')
            c = '\'';
        else if (c == '\r' || c == '\n')
            c = ' ';
    }
    return out;
}

std::string num(std::int64_t v)
{
    return std::to_string(v);
}

void readSwitches(const std::string& Line, TMatParam& P)
{
    // All switches sit in field 7, one digit each, with d moving on one digit per call; the order
    // of the twenty calls must match switches() exactly. A flag is true only for the digit 1.
    int d = 0;
    auto digit = [&]() { return GetFieldDigit(7, d, Line); };
    P.Anschnitt = digit();
    P.fachdrehen = digit();
    P.Optimierungsstufe = digit();
    P.VorritzsageLQ = digit() == 1;
    P.VorritzsageQ = digit() == 1;
    P.Seitendruck = digit() == 1;
    P.Restezuerst = digit() == 1;
    P.Beschickung = digit();
    P.Restezusammen = digit() == 1;
    P.Abfallezusammen = digit() == 1;
    P.Langsausrichter = digit() == 1;
    P.Querausrichter = digit() == 1;
    P.Softforming = digit() == 1;
    P.Finger = digit() == 1;
    P.Plattensaumungaus = digit() == 1;
    P.Abfallklappe = digit() == 1;
    P.DefSchnittgeschwindigkeit = digit() == 1;
    P.DefSagedrehzahl = digit() == 1;
    P.Sageblattkuhlung = digit() == 1;
    P.Fverwenden = digit() == 1;
}

// A one-digit switch: -1 is handled by the writers' substitutes, anything
// else outside 0 ... 9 is held to one digit here as well.
int switchDigit(int Value)
{
    // For example, 12 is written as 9 and -1 as 0. FormatMaterialFile does not normalize, so an
    // unset -1 reaches this clamp there.
    return std::clamp(Value, 0, 9);
}

std::string switches(const TMatParam& P)
{
    std::string s;
    // i writes a clamped digit and b writes 1 or 0, in the same order readSwitches reads them.
    auto i = [&](int v) { s += static_cast<char>('0' + switchDigit(v)); };
    auto b = [&](bool v) { s += v ? '1' : '0'; };
    i(P.Anschnitt);
    i(P.fachdrehen);
    i(P.Optimierungsstufe);
    b(P.VorritzsageLQ);
    b(P.VorritzsageQ);
    b(P.Seitendruck);
    b(P.Restezuerst);
    i(P.Beschickung);
    b(P.Restezusammen);
    b(P.Abfallezusammen);
    b(P.Langsausrichter);
    b(P.Querausrichter);
    b(P.Softforming);
    b(P.Finger);
    b(P.Plattensaumungaus);
    b(P.Abfallklappe);
    b(P.DefSchnittgeschwindigkeit);
    b(P.DefSagedrehzahl);
    b(P.Sageblattkuhlung);
    b(P.Fverwenden);
    return s;
}

// A remnant the file holds: its length, width and count written non-zero.
// One the writer would write with a 0 (a length below a tenth of a
// millimetre) is no remnant to the reader either: kept, it would be written
// and then dropped by the next reading.
bool remnantWritten(const TRest& R)
{
    return R.Lange.toTenths() != 0 && R.Breite.toTenths() != 0 && R.Stuck != 0;
}

int infoIndex(char Letter)
{
    // Maps 1 to 9 onto indices 1 to 9 and A onto 10; 0 means the line is no info line, so Info[0]
    // is never filled from a file.
    if (Letter >= '1' && Letter <= '9')
        return Letter - '0';
    if (Letter == 'A')
        return 10;
    return 0;
}

} // namespace

void ReadMaterialLine(const std::string& Line, TMatDat& Mat, TMaterialOverflow* Overflow)
{
    if (Line.empty())
        return;
    TMatParam& P = Mat.Param;
    const char letter = Line[0];
    if (const int k = infoIndex(letter); k != 0) {
        P.Info[k] = GetQuotedText(0, Line);
        return;
    }
    // Every line with such a number is counted, but only the first one is kept for reporting. The
    // '\0' test matters because strchr would otherwise match the string terminator.
    if (Overflow && letter != '\0' && std::strchr("OPQBMRF", letter) && HoldsNumberBeyond32Bits(Line)) {
        if (Overflow->Numbers++ == 0)
            Overflow->NumberLine = Line;
    }
    switch (letter) {
    case 'O':
        // Field 1 of the O line holds the file version, which the reader ignores.
        P.Materialstarke = fromUnits(fieldCurr(2, Line), 10);
        P.Nachschnittmass = fromUnits(fieldCurr(3, Line), 10);
        P.Preis = fromUnits(fieldCurr(4, Line), 100);
        P.ToleranzLangs = fromUnits(fieldCurr(5, Line), 10);
        P.ToleranzQuer = fromUnits(fieldCurr(6, Line), 10);
        break;
    case 'P':
        P.Drehbarkeit = fieldInt(1, Line);
        break;
    case 'Q':
        P.RestLange = fromUnits(fieldCurr(1, Line), 10);
        P.RestFlache = fromUnits(fieldCurr(2, Line), 1000);
        P.Nachschnittab = fromUnits(fieldCurr(3, Line), 10);
        // value 4 repeats the gap correction of the O line
        P.SPFSStreifenbreite = fromUnits(fieldCurr(5, Line), 10);
        P.SPFSSaumung = fromUnits(fieldCurr(6, Line), 10);
        readSwitches(Line, P);
        P.maxAbfalllange = fromUnits(fieldCurr(8, Line), 10);
        P.verwertbareRestlange = fromUnits(fieldCurr(9, Line), 10);
        break;
    case 'B':
        P.RestBlinks = fromUnits(fieldCurr(1, Line), 10);
        P.RestBrechts = fromUnits(fieldCurr(2, Line), 10);
        P.RestBvorne = fromUnits(fieldCurr(3, Line), 10);
        P.RestBhinten = fromUnits(fieldCurr(4, Line), 10);
        break;
    case 'M': {
        // Boards beyond MaxMatPlatten are only counted. A board's Nr comes from its position
        // (1-based), not from the file.
        if (Mat.Platten.size() >= MaxMatPlatten) {
            if (Overflow)
                ++Overflow->Platten;
            break;
        }
        TSTD b;
        b.Nr = static_cast<int32_t>(Mat.Platten.size()) + 1;
        b.Lange = fromUnits(fieldCurr(1, Line), 10);
        b.Breite = fromUnits(fieldCurr(2, Line), 10);
        b.Stuck = fromUnits(fieldCurr(3, Line), 10);
        b.Prioritat = fieldInt(4, Line);
        b.Blinks = fromUnits(fieldCurr(5, Line), 10);
        b.Brechts = fromUnits(fieldCurr(6, Line), 10);
        b.Bvorne = fromUnits(fieldCurr(7, Line), 10);
        b.Bhinten = fromUnits(fieldCurr(8, Line), 10);
        // The use flag is stored inverted: 1 in the file means not used, and any other value means
        // used. R and F lines do the same, while Drehbar is read as it stands.
        b.STDverwenden = fieldInt(9, Line) != 1;
        b.Resstuck = fieldInt(10, Line);
        // With STDBezNumeric the designation is read as an integer and written back through
        // StrToIntStrict; otherwise it is a quoted string.
        if (STDBezNumeric)
            b.Bezeichnung = std::to_string(fieldInt(11, Line));
        else {
            int f = 11;
            b.Bezeichnung = GetFieldStr(f, Line);
        }
        Mat.Platten.push_back(std::move(b));
        break;
    }
    case 'R': {
        TRest r;
        r.Nr = fieldInt(1, Line);
        r.Lange = fromUnits(fieldCurr(2, Line), 10);
        r.Breite = fromUnits(fieldCurr(3, Line), 10);
        r.Stuck = fieldInt(4, Line);
        r.Resteverwenden = fieldInt(5, Line) != 1;
        r.ResStuck = fieldInt(6, Line);
        // A remnant without size or count is dropped anyway; only a real one
        // is lost to a full list.
        if (!remnantWritten(r))
            break;
        if (Mat.Reste.size() >= MaxMatReste) {
            if (Overflow)
                ++Overflow->Reste;
            break;
        }
        Mat.Reste.push_back(r);
        break;
    }
    case 'F': {
        if (Mat.Fullteile.size() >= MaxMatFullteile) {
            if (Overflow)
                ++Overflow->Fullteile;
            break;
        }
        TFullteil f;
        f.Nr = fieldInt(1, Line);
        int field = 2;
        f.Bezeichnung = GetFieldStr(field, Line);
        f.Lange = fromUnits(fieldCurr(3, Line), 10);
        f.Breite = fromUnits(fieldCurr(4, Line), 10);
        f.MaxStuckzahl = fieldInt(5, Line);
        f.IstStuckzahl = fieldInt(6, Line);
        f.Drehbar = fieldInt(7, Line) == 1;
        f.Fverwenden = fieldInt(8, Line) != 1;
        Mat.Fullteile.push_back(std::move(f));
        break;
    }
    default:
        break;
    }
}

void ReadMaterialFile(int Handle, TMatDat& Mat, TMaterialOverflow* Overflow)
{
    std::string line;
    for (TFileLines lines(Handle); lines.Next(line);)
        ReadMaterialLine(line, Mat, Overflow);
    // Runs once after all lines, so duplicates between any two R lines are caught.
    MakeRemnantNumbersDistinct(Mat);
}

bool ReadMaterialFile(const std::string& FileName, TMatDat& Mat, int* errorNumber, TMaterialOverflow* Overflow)
{
    // errorNumber receives errno only when the open fails and 0 otherwise; nothing reports a
    // failure while reading lines.
    const int fd = openFileForReading(FileName);
    if (fd < 0) {
        if (errorNumber)
            *errorNumber = errno;
        return false;
    }
    ReadMaterialFile(fd, Mat, Overflow);
    ::close(fd);
    if (errorNumber)
        *errorNumber = 0;
    return true;
}

void MakeRemnantNumbersDistinct(TMatDat& Mat)
{
    std::unordered_set<int32_t> taken;
    for (TRest& rest : Mat.Reste) {
        // Each duplicate is raised to the next free number, in list order. For example, 3, 3, 4
        // becomes 3, 4, 5: the second 3 becomes 4, which makes the third number, 4, move on to 5.
        // The bump stops at INT32_MAX, so duplicates there stay.
        while (taken.count(rest.Nr) && rest.Nr < INT32_MAX)
            ++rest.Nr;
        taken.insert(rest.Nr);
    }
}

void NormalizeSwitches(TMatParam& Param)
{
    // -1 marks an unset switch and is given its default: 2, 1 and 0. fachdrehen has no default, so
    // a -1 there is clamped to 0.
    if (Param.Anschnitt == -1)
        Param.Anschnitt = 2;
    if (Param.Optimierungsstufe == -1)
        Param.Optimierungsstufe = 1;
    if (Param.Beschickung == -1)
        Param.Beschickung = 0;
    for (int* v : {&Param.Anschnitt, &Param.fachdrehen, &Param.Optimierungsstufe, &Param.Beschickung})
        *v = switchDigit(*v);
}

namespace {

// The whole file as text (UTF-8), before its encoding.
std::string materialText(const TMatDat& Mat, int Version)
{
    const TMatParam& P = Mat.Param;
    std::string out;
    auto line = [&](const std::string& l) { out += l; out += "\r\n"; };

    // The Q line repeats Nachschnittmass as its fourth value, which the reader skips.
    line("O" + num(Version) + " " + num(P.Materialstarke.toTenths()) + " " + num(P.Nachschnittmass.toTenths()) + " "
         + num(P.Preis.toHundredths()) + " " + num(P.ToleranzLangs.toTenths()) + " " + num(P.ToleranzQuer.toTenths()));
    line("P" + num(P.Drehbarkeit));
    for (int k = 1; k <= 10; ++k) {
        const char letter = k == 10 ? 'A' : static_cast<char>('0' + k);
        line(std::string(1, letter) + " \"" + quotable(P.Info[k].str()) + "\"");
    }
    line("Q" + num(P.RestLange.toTenths()) + " " + num(P.RestFlache.toThousandths()) + " "
         + num(P.Nachschnittab.toTenths()) + " " + num(P.Nachschnittmass.toTenths()) + " "
         + num(P.SPFSStreifenbreite.toTenths()) + " " + num(P.SPFSSaumung.toTenths()) + " \"" + switches(P) + "\" "
         + num(P.maxAbfalllange.toTenths()) + " " + num(P.verwertbareRestlange.toTenths()));
    line("B" + num(P.RestBlinks.toTenths()) + " " + num(P.RestBrechts.toTenths()) + " " + num(P.RestBvorne.toTenths())
         + " " + num(P.RestBhinten.toTenths()));
    // Entries beyond the list caps are not written, and remnants that remnantWritten rejects are
    // skipped, matching what the reader would keep.
    for (std::size_t i = 0; i < Mat.Platten.size() && i < MaxMatPlatten; ++i) {
        const TSTD& b = Mat.Platten[i];
        std::string bez = STDBezNumeric ? std::to_string(StrToIntStrict(b.Bezeichnung)) : "\"" + quotable(b.Bezeichnung) + "\"";
        line("M" + num(b.Lange.toTenths()) + " " + num(b.Breite.toTenths()) + " " + num(b.Stuck.toTenths()) + " "
             + num(b.Prioritat) + " " + num(b.Blinks.toTenths()) + " " + num(b.Brechts.toTenths()) + " "
             + num(b.Bvorne.toTenths()) + " " + num(b.Bhinten.toTenths()) + " " + (b.STDverwenden ? "0" : "1") + " "
             + num(b.Resstuck) + " " + bez);
    }
    for (std::size_t i = 0; i < Mat.Reste.size() && i < MaxMatReste; ++i) {
        const TRest& r = Mat.Reste[i];
        if (!remnantWritten(r))
            continue;
        line("R" + num(r.Nr) + " " + num(r.Lange.toTenths()) + " " + num(r.Breite.toTenths()) + " " + num(r.Stuck) + " "
             + (r.Resteverwenden ? "0" : "1") + " " + num(r.ResStuck));
    }
    for (std::size_t i = 0; i < Mat.Fullteile.size() && i < MaxMatFullteile; ++i) {
        const TFullteil& f = Mat.Fullteile[i];
        line("F" + num(f.Nr) + " \"" + quotable(f.Bezeichnung.str()) + "\" " + num(f.Lange.toTenths()) + " "
             + num(f.Breite.toTenths()) + " " + num(f.MaxStuckzahl) + " " + num(f.IstStuckzahl) + " "
             + (f.Drehbar ? "1" : "0") + " " + (f.Fverwenden ? "0" : "1"));
    }
    return out;
}

// The file's bytes; false (EILSEQ, nothing to write) when the code page
// cannot hold a character of it.
bool encodedMaterialFile(TMatDat& Mat, std::string& Bytes, int* errorNumber)
{
    // Normalizing changes the caller's Mat.Param, which is why Mat is not const.
    NormalizeSwitches(Mat.Param);
    std::string unwritable;
    // Always encodes the current MatFileVersion, unlike FormatMaterialFile, whose caller picks the
    // version.
    if (encodeCodePageChecked(materialText(Mat, MatFileVersion), systemCodePage(), Bytes, unwritable))
        return true;
    if (errorNumber)
        *errorNumber = EILSEQ;
    return false;
}

} // namespace

std::string FormatMaterialFile(const TMatDat& Mat, int Version)
{
    // Encodes without the check, so characters the code page cannot hold are not reported here.
    return encodeCodePage(materialText(Mat, Version), systemCodePage());
}

std::string UnwritableMaterialCharacters(const TMatDat& Mat)
{
    std::string bytes, unwritable;
    // The success flag is ignored; only the collected unwritable characters matter, and an empty
    // result means the text encodes fully.
    encodeCodePageChecked(materialText(Mat, MatFileVersion), systemCodePage(), bytes, unwritable);
    return unwritable;
}

bool WriteMaterialFile(const std::string& FileName, TMatDat& Mat, int* errorNumber)
{
    std::string bytes;
    // If encoding fails, nothing is written and errorNumber keeps EILSEQ. CreateMaterialFile
    // differs only in calling createFileExclusive.
    return encodedMaterialFile(Mat, bytes, errorNumber) && writeFileAtomic(FileName, bytes, errorNumber);
}

bool CreateMaterialFile(const std::string& FileName, TMatDat& Mat, int* errorNumber)
{
    std::string bytes;
    return encodedMaterialFile(Mat, bytes, errorNumber) && createFileExclusive(FileName, bytes, errorNumber);
}

bool IsValidMaterialName(const std::string& Material)
{
    // All checks apply to the trimmed name: it must not be empty, hold "..", a slash or backslash,
    // or a control or DEL byte, and it must form a plain file name with the extension added.
    const std::string name = TrimText(Material);
    if (name.empty())
        return false;
    if (name.find("..") != std::string::npos)
        return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f)
            return false;
    return isPlainFileName(name + ".vmf");
}

std::string MaterialFileName(const std::string& Material)
{
    // Does not validate the name; MaterialFilePath and MaterialFileExists check it first.
    return TrimText(Material) + ".vmf";
}

bool SameMaterial(const std::string& A, const std::string& B)
{
    return SameTextTrim(A, B);
}

namespace {

std::string materialFolder(const std::string& Folder)
{
    // An empty folder means the default Materiallistenpfad.
    return Folder.empty() ? Materiallistenpfad : Folder;
}

std::string findMaterialFile(const std::string& Material, const std::string& folder)
{
    const std::string name = MaterialFileName(Material);
    // An exact spelling wins; otherwise any spelling whose name without the
    // extension matches without regard to case and outer blanks.
    if (fileExists(joinPath(folder, name)))
        return joinPath(folder, name);
    for (const std::string& f : listFilesNoCase(folder, "*.vmf")) {
        // Drops the four characters of ".vmf" before comparing the rest through SameMaterial.
        const std::string base = f.substr(0, f.size() - 4);
        if (SameMaterial(base, Material))
            return joinPath(folder, f);
    }
    return std::string();
}

} // namespace

std::string MaterialFilePath(const std::string& Material, const std::string& Folder)
{
    if (!IsValidMaterialName(Material))
        return std::string();
    const std::string folder = materialFolder(Folder);
    const std::string found = findMaterialFile(Material, folder);
    // With no existing file, it still returns the path of the exact name, so a new file can be
    // created there. Only an invalid name gives an empty string.
    return found.empty() ? joinPath(folder, MaterialFileName(Material)) : found;
}

bool MaterialFileExists(const std::string& Material, const std::string& Folder)
{
    if (!IsValidMaterialName(Material))
        return false;
    // Uses the same exact-then-loose search as MaterialFilePath, so both agree on which file
    // counts.
    return !findMaterialFile(Material, materialFolder(Folder)).empty();
}

} // namespace velto
