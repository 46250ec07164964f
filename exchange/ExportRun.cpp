/*
 * Reads one order into TExportRunData and turns the export driver's templates into output lines.
 * ReadExportOrder takes the order's lock and hands each ".S*" file to ReadExportOrderFile. That
 * function reads material lines ('"') and element lines ('E'), fills corner data from a companion
 * file whose extension starts with "Z", and reads boards and remnants from each material's result
 * file in NCDatenPfad. The plan count carries on from one file to the next. VarValue maps a
 * variable name to a position in the built-in table and picks element, material, board or remnant
 * data; FormatVar applies the driver's format, and ExpandTemplate and ExpandAllTemplates assemble
 * the lines that RunExport returns and WriteExportLines stores.
 */
#include "exchange/ExportRun.h"

#include "common/Defaults.h"
#include "common/FileMessages.h"
#include "common/Ini.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/Units.h"
#include "order/files/OrderFiles.h"
#include "platform/CaseFold.h"
#include "platform/CodePage.h"
#include "platform/FileLock.h"
#include "platform/IniStore.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <fcntl.h>
#include <unistd.h>

namespace velto::ExportUnit {

namespace {

// Positions in the built-in variable table (see BuildVarTable).
enum : int {
    // VarValue tells the groups apart only by these ranges: remnants from vRestNr up, materials
    // from vMatbez up, elements below that. A new variable must go inside the right contiguous
    // block, and the values must keep the order of the name table.
    vAufkb = 0, vPlakb, vAuftrag, vElnr, vStuck, vZusLange, vZusBreite, vOptLange, vOptBreite, vTeilbez,
    vSideFirst = 10,   // 4 sides v, h, l, r x (kb, info, art, dicke, saum, Ub)
    vCornerFirst = 34, // 4 corners vl, hr, hl, vr x the same six
    vAusbGWVL = 58, vAusbGWVR, vAusbGWHL, vAusbGWHR,
    vBelagikb = 62, vBelagakb, vAufpos, vZusinfo,
    vAusbVL = 66, vAusbVR, vAusbHL, vAusbHR,
    vAusbMV = 70, vAusbMH, vAusbML, vAusbMR,
    vGehrung1L = 74, vGehrung1Q, vGehrung2L, vGehrung2Q, vGehrung3L, vGehrung3Q, vGehrung4L, vGehrung4Q,
    vGWhinten = 82, vGWvorne, vGWlinks, vGWrechts, vGWlihi, vGWlivo, vGWrehi, vGWrevo,
    vTInfo1 = 90, vTInfo2,
    vMatbez = 92, vMatart, vMatNr, vMatStuck, vMatLg, vMatBr, vMatDicke, vMatBesvorne, vMatBeshinten,
    vMatBeslinks, vMatBesrechts,
    vRestNr = 103, vRestStk, vRestLg, vRestBr,
};
// Keeps the remnant block last and the enum as long as the name table, so the range checks in
// VarValue cover every name.
static_assert(vRestBr + 1 == ExportVarCount);

// Same order as the side blocks of the table and as the side fields of an element line (saum in
// fields 8 - 11, first vorne, then hinten, links, rechts).
const int SideEdge[4] = {KanteVorne, KanteHinten, KanteLinks, KanteRechts};
// Same order as the corner blocks of the table (vl, hr, hl, vr); the companion file uses another
// order, see readCompanion.
const int CornerEdge[4] = {KanteVorneLinks, KanteHintenRechts, KanteHintenLinks, KanteVorneRechts};

bool isBlank(const std::string& s) { return TrimText(s).empty(); }

// File lengths are tenths of a millimetre.
Currency tenths(Currency v) { return Currency::divInt(v, 10); }
Currency tenthsInt(int v) { return Currency::fromTenths(v); }
// Angles are hundredths of a degree.
Currency hundredthsInt(int v) { return Currency::fromRaw(static_cast<std::int64_t>(v) * 100); }

// The bytes of a file, whose lines are then read one at a time (TTextLines;
// no reader of the export looks at an empty line); false when it cannot be
// read (nothing there, no plain file: a folder or a pipe, or a file larger
// than any of the program's).
bool readBytes(const std::string& path, std::string& bytes)
{
    return readFileBytes(path, bytes);
}

// One character (code point) in upper or lower case, kept when the mapped
// character is not a single one of the file code page.
std::string mapCase(const std::string& text, bool upper)
{
    // ASCII letters are mapped directly. Any other code point is decoded by Qt and mapped, and the
    // mapped form is kept only when it differs and encodes to something other than "?" in the
    // system code page.
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // The sequence length comes from the lead byte; substr clamps a sequence cut off at the
        // end of the text.
        const std::size_t len = utf8Length(static_cast<unsigned char>(text[i]));
        const std::string ch = text.substr(i, len);
        i += len;
        if (len == 1) {
            char c = ch[0];
            if (upper && c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
            else if (!upper && c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            out.push_back(c);
            continue;
        }
        const QString q = QString::fromUtf8(ch.data(), static_cast<qsizetype>(ch.size()));
        // Bytes that decode to anything but one UTF-16 unit (a surrogate pair, or malformed bytes)
        // are copied unchanged.
        if (q.size() != 1) {
            out += ch;
            continue;
        }
        const QChar mapped = upper ? q[0].toUpper() : q[0].toLower();
        const std::string m = QString(mapped).toUtf8().toStdString();
        if (m != ch && encodeCodePage(m, systemCodePage()) != "?")
            out += m;
        else
            out += ch;
    }
    return out;
}

// Counts code points by stepping from lead byte to lead byte: "Müll" is 5 bytes and 4 characters.
std::size_t charCount(const std::string& s)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); i += utf8Length(static_cast<unsigned char>(s[i])))
        ++n;
    return n;
}

// The first n characters.
std::string leftChars(const std::string& s, std::size_t n)
{
    std::size_t i = 0;
    for (std::size_t c = 0; c < n && i < s.size(); ++c)
        i += utf8Length(static_cast<unsigned char>(s[i]));
    return s.substr(0, i);
}

// The last n characters.
std::string rightChars(const std::string& s, std::size_t n)
{
    // Skips count - n characters from the front: "Kante" with n = 2 skips 3 and returns "te".
    const std::size_t count = charCount(s);
    if (count <= n)
        return s;
    std::size_t i = 0;
    for (std::size_t c = 0; c < count - n; ++c)
        i += utf8Length(static_cast<unsigned char>(s[i]));
    return s.substr(i);
}

// Right-aligned in exactly Width characters: blanks on the left, or only
// the last Width characters of a longer text.
std::string placeRight(const std::string& s, int width)
{
    // A width of 0 or less gives empty text, even for a non-empty value. "42" at width 5 gives "
    // 42", and "123456" at width 4 gives "3456".
    if (width <= 0)
        return {};
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t n = charCount(s);
    if (n < w)
        return std::string(w - n, ' ') + s;
    return rightChars(s, w);
}

// The companion's record of each element: the first line with a "G" tag
// that names the element, by its number, so that each element finds its
// record at once, however long the file. A record is kept as the offset of
// its line in the companion's bytes, and only for the numbers of the order
// file's elements (Numbers): lines no element reads take no memory.
using CompanionRecords = std::unordered_map<int, std::uint32_t>;
// Offsets are stored as 32 bits, which is enough because no file larger than MaxReadFileBytes is
// read.
static_assert(MaxReadFileBytes <= std::numeric_limits<std::uint32_t>::max());

CompanionRecords companionRecords(std::string_view bytes, const std::unordered_set<int>& Numbers)
{
    CompanionRecords records;
    std::string line;
    TTextLines lines(bytes);
    // The position is taken before Next, so at is the start of the line that Next then reads.
    for (std::size_t at = lines.Position(); lines.Next(line); at = lines.Position()) {
        if (line.empty())
            continue;
        // GetField* reads field f and advances f, so every lookup here starts again at field 2,
        // the element number.
        int f = 2;
        const int nr = GetFieldInt(f, line);
        if (Numbers.count(nr) && HasTag(line, "G"))
            records.try_emplace(nr, static_cast<std::uint32_t>(at));
    }
    return records;
}

// The companion file of an order file: its bytes, the lines read from them
// and the record of each element.
struct Companion {
    std::string bytes;
    // Built over bytes only after bytes have been read (see ReadExportOrderFile), then used to
    // seek to each element's record.
    TTextLines lines;
    CompanionRecords records;
    // One buffer reused for every element's record line.
    std::string line; // a record read again
};

void readCompanion(Companion& companion, TSTKL& e)
{
    if (const auto it = companion.records.find(e.Nr); it != companion.records.end()) {
        // Seeks to the stored offset and reads that single line again instead of scanning the
        // companion once per element.
        companion.lines.Seek(it->second);
        companion.lines.Next(companion.line);
        const std::string& line = companion.line;
        // "G" fields 2 - 9 go in this order: links, rechts, vorne, hinten, then corners 1, 2, 4,
        // 3.
        Currency* const gw[8] = {&e.GWlinks, &e.GWrechts, &e.GWvorne, &e.GWhinten,
                                 &e.GWEcke1, &e.GWEcke2, &e.GWEcke4, &e.GWEcke3};
        // livo = corner 1 (front-left), lihi = 2, revo = 4, rehi = 3.
        for (int k = 0; k < 8; ++k)
            *gw[k] = hundredthsInt(GetTagIntN(line, "G", k + 2));
        int32_t* const ausb[4] = {&e.KanteAusbGWHL, &e.KanteAusbGWHR, &e.KanteAusbGWVL, &e.KanteAusbGWVR};
        for (int k = 0; k < 4; ++k) {
            // "K" fields 2 - 5 are the four corner values in the order HL, HR, VL, VR; a 0 is
            // stored as 3.
            const int v = GetTagIntN(line, "K", k + 2);
            *ausb[k] = v == 0 ? 3 : v;
        }
        // Every group of four "K" fields, and the plain fields 33 - 40, follows this corner order
        // (hl, hr, vl, vr), not the table's order in CornerEdge. For example, "K" field 6 is the
        // hl saum and field 9 the vr saum.
        const int corner[4] = {KanteHintenLinks, KanteHintenRechts, KanteVorneLinks, KanteVorneRechts};
        for (int k = 0; k < 4; ++k) {
            TKante& kante = e.Kanten[static_cast<std::size_t>(corner[k])];
            kante.saum = tenthsInt(GetTagIntN(line, "K", k + 6));
            kante.dicke = tenthsInt(GetTagIntN(line, "K", k + 10));
            kante.Ub = tenthsInt(GetTagIntN(line, "K", k + 14));
            kante.art = GetTagIntN(line, "K", k + 18);
        }
        for (int k = 0; k < 4; ++k) {
            // fk and fi are set anew on each pass because GetFieldStr advances them.
            int fk = 33 + k;
            e.Kanten[static_cast<std::size_t>(corner[k])].kb = GetFieldStr(fk, line);
            int fi = 37 + k;
            e.Kanten[static_cast<std::size_t>(corner[k])].info = GetFieldStr(fi, line);
        }
        return;
    }
    // Without a record the eight angles are 0.
    e.GWlinks = e.GWrechts = e.GWvorne = e.GWhinten = Currency();
    e.GWEcke1 = e.GWEcke2 = e.GWEcke3 = e.GWEcke4 = Currency();
}

void readElement(const std::string& line, const std::string& material, Companion& companion, bool hasCompanion,
                 TExportRunData& data)
{
    // Field layout of an "E" line: 2 Nr, 3 ElNr, 4 AufPos, 5 stuck, 6 - 7 extra length and width,
    // 20 - 21 optimised length and width. Fields 22 - 24 and 38 are skipped by resetting f.
    auto e = std::make_unique<TSTKL>();
    InitSTKL(*e);
    // The material of the last '"' line before this element, empty if none came first.
    e->Plakb = material;
    int f = 2;
    e->Nr = GetFieldInt(f, line);
    e->ElNr = GetFieldInt(f, line);
    e->AufPos = GetFieldStr(f, line);
    e->stuck = GetFieldInt(f, line);
    e->Zuslange = tenths(GetFieldCurr(f, line));
    e->Zusbreite = tenths(GetFieldCurr(f, line));
    for (int s = 0; s < 4; ++s) // fields 8 - 11
        e->Kanten[static_cast<std::size_t>(SideEdge[s])].saum = tenths(GetFieldCurr(f, line));
    for (int s = 0; s < 4; ++s) // 12 - 15
        e->Kanten[static_cast<std::size_t>(SideEdge[s])].dicke = tenths(GetFieldCurr(f, line));
    for (int s = 0; s < 4; ++s) // 16 - 19
        e->Kanten[static_cast<std::size_t>(SideEdge[s])].art = GetFieldInt(f, line);
    e->Optlange = tenths(GetFieldCurr(f, line));
    e->Optbreite = tenths(GetFieldCurr(f, line));
    f = 25;
    e->Auftrag = GetFieldStr(f, line);
    e->Teilbez = GetFieldStr(f, line);
    for (int s = 0; s < 4; ++s) // 27 - 30
        e->Kanten[static_cast<std::size_t>(SideEdge[s])].kb = GetFieldStr(f, line);
    for (int s = 0; s < 4; ++s) // 31 - 34
        e->Kanten[static_cast<std::size_t>(SideEdge[s])].info = GetFieldStr(f, line);
    e->Belagikb = GetFieldStr(f, line);
    e->Belagakb = GetFieldStr(f, line);
    e->Zusinfo = GetFieldStr(f, line);
    f = 39;
    for (int s = 0; s < 4; ++s) // 39 - 42
        e->Kanten[static_cast<std::size_t>(SideEdge[s])].Ub = tenths(GetFieldCurr(f, line));
    // Fields 43 - 50: VR, HR, VL, HL, then MV, MH, ML, MR; field 51 is TInfo2 and field 52 TInfo1,
    // in that order.
    e->KanteAusbVR = GetFieldInt(f, line);
    e->KanteAusbHR = GetFieldInt(f, line);
    e->KanteAusbVL = GetFieldInt(f, line);
    e->KanteAusbHL = GetFieldInt(f, line);
    e->KanteAusbMV = GetFieldInt(f, line);
    e->KanteAusbMH = GetFieldInt(f, line);
    e->KanteAusbML = GetFieldInt(f, line);
    e->KanteAusbMR = GetFieldInt(f, line);
    e->TInfo2 = GetFieldStr(f, line);
    e->TInfo1 = GetFieldStr(f, line);
    e->Gehrung1L = tenths(GetFieldCurr(f, line));
    e->Gehrung1Q = tenths(GetFieldCurr(f, line));
    e->Gehrung2L = tenths(GetFieldCurr(f, line));
    e->Gehrung2Q = tenths(GetFieldCurr(f, line));
    e->Gehrung3L = tenths(GetFieldCurr(f, line));
    e->Gehrung3Q = tenths(GetFieldCurr(f, line));
    e->Gehrung4L = tenths(GetFieldCurr(f, line));
    e->Gehrung4Q = tenths(GetFieldCurr(f, line));
    // Without any companion file the angles and corner edges stay as InitSTKL set them; a
    // companion without this element's record zeroes the angles.
    if (hasCompanion)
        readCompanion(companion, *e);
    // Elements keep the order of the files and of their lines, and that order is the Index seen by
    // VarValue.
    data.Ord.Elemente.push_back(std::move(e));
}

std::string intText(std::int64_t v) { return std::to_string(v); }

} // namespace

void TExportRunData::Clear()
{
    // Each material's boards are cleared before the materials themselves; PlanCount is not part of
    // Data and is reset by the caller.
    RestList.clear();
    Ord.Elemente.clear();
    for (auto& m : Ord.Materialien)
        m->ExpPlatten.clear();
    Ord.Materialien.clear();
    Ord.Name = "";
    Skipped.clear();
    Refused.clear();
}

void ReadExportResultFile(const std::string& Path, TMOrd& Mat, TExportRunData& Data, int& PlanCount)
{
    std::string bytes;
    if (!readBytes(Path, bytes)) {
        Data.Skipped.push_back(Path);
        return;
    }
    // Only the first 'A' line after the start or after an 'e' line sets PlanCount; later 'A' lines
    // of the same block are ignored.
    bool countTaken = false;
    std::string line;
    for (TTextLines lines(bytes); lines.Next(line);) {
        if (line.empty())
            continue;
        switch (line[0]) {
        case 'A':
            if (!countTaken) {
                PlanCount = GetTagInt(line, "S");
                countTaken = true;
            }
            break;
        case 'e':
            countTaken = false;
            break;
        case 'K':
            if (HasTag(line, "R")) {
                TRest r;
                // Tag "R" carries the number, its 2nd and 3rd values the length and width in
                // tenths; the count is the plan count of the current block.
                r.Nr = GetTagInt(line, "R");
                r.Lange = tenthsInt(GetTagIntN(line, "R", 2));
                r.Breite = tenthsInt(GetTagIntN(line, "R", 3));
                r.Stuck = PlanCount;
                Data.RestList.push_back(r);
            }
            break;
        case 'M':
            // A board line needs an "i" count of at least 1 and a second character. That character
            // names the tag holding the number: with "MF" the number comes from tag "F" and takes
            // the "MVL1" label, and any other letter takes the remnant label.
            if (GetTagInt(line, "i") >= 1 && line.size() > 1) {
                TExpFM b;
                const std::string letter = line.substr(1, 1);
                b.Nr = GetTagInt(line, letter);
                b.Art = letter == "F" ? LangText("Konfig", "MVL1") : LangText("Auftr", "Rest");
                b.Lange = tenthsInt(GetTagInt(line, "L"));
                b.Breite = tenthsInt(GetTagInt(line, "B"));
                b.Stuck = GetTagInt(line, "i");
                // Dicke and the Bes values are not read here and keep TExpFM's initial values.
                Mat.ExpPlatten.push_back(std::move(b));
            }
            break;
        default:
            break;
        }
    }
}

void ReadExportOrderFile(const std::string& Path, TExportRunData& Data, int& PlanCount)
{
    std::string bytes;
    if (!readBytes(Path, bytes)) {
        Data.Skipped.push_back(Path);
        return;
    }
    // Counted before any row is built, as the order window counts them.
    if (const std::size_t rows = Data.Ord.Elemente.size() + CountOrderRows(bytes); rows > MaxOrderRows) {
        Data.Refused = TooManyOrderRowsMessage(fileNamePart(Path), rows);
        return;
    }
    // The companion file: the extension's first character becomes "Z".
    Companion companion;
    bool hasCompanion = false;
    const std::string name = fileNamePart(Path);
    const std::size_t dot = name.rfind('.');
    // "Kueche.S01" looks for "Kueche.Z01" in the same folder, whatever its case; a name without a
    // dot, or ending in one, has no companion.
    if (dot != std::string::npos && dot + 1 < name.size()) {
        std::string zname = name;
        zname[dot + 1] = 'Z';
        const std::string zpath = findFileNoCase(folderPart(Path), zname);
        hasCompanion = !zpath.empty() && readBytes(zpath, companion.bytes);
    }
    std::string line;
    if (hasCompanion) {
        // The numbers of the elements, whose records are looked for.
        std::unordered_set<int> numbers;
        for (TTextLines lines(bytes); lines.Next(line);)
            if (!line.empty() && line[0] == 'E') {
                int f = 2;
                numbers.insert(GetFieldInt(f, line));
            }
        companion.records = companionRecords(companion.bytes, numbers);
        // Assigned only now, after companion.bytes holds the whole file.
        companion.lines = TTextLines(companion.bytes);
    }
    std::string material;
    for (TTextLines lines(bytes); lines.Next(line);) {
        if (line.empty())
            continue;
        if (line[0] == '"') {
            // Field 3 is the material and field 5 the NC base name; field 4 is skipped.
            int f = 3;
            material = GetFieldStr(f, line);
            f = 5;
            const std::string nc = GetFieldStr(f, line);
            auto m = std::make_unique<TMOrd>();
            m->Material = material;
            m->NCName = nc;
            // The NC base name comes from the file: it names a file of the
            // NC folder only when it is a plain name.
            const std::string ncrName = nc + ".ncr";
            if (!nc.empty() && isPlainFileName(ncrName)) {
                const std::string ncr = findFileNoCase(NCDatenPfad, ncrName);
                if (!ncr.empty())
                    ReadExportResultFile(ncr, *m, Data, PlanCount);
            }
            Data.Ord.Materialien.push_back(std::move(m));
        } else if (line[0] == 'E') {
            // The material passes through ShortString<63> before it is stored on the element.
            readElement(line, ShortString<63>(material).str(), companion, hasCompanion, Data);
        }
    }
}

bool ReadExportOrder(const std::string& ChosenPath, TExportRunData& Data)
{
    // Data is cleared first, so a false return leaves it empty.
    Data.Clear();
    if (!fileExists(ChosenPath))
        return false;
    Data.Ord.Name = TrimText(baseNamePart(ChosenPath));
    const std::string folder = folderPart(ChosenPath);
    // The order's files are all of one save: another instance's save of
    // the order is waited for (and one that was interrupted completed), and
    // none begins until they are read.
    FileGroupLock reading;
    // A refusal still returns true: true only means the chosen file exists, and callers check
    // Refused.
    if (std::string refused = LockOrderForReading(reading, ChosenPath, TOrderCopy::Export); !refused.empty()) {
        Data.Clear();
        Data.Refused = std::move(refused);
        return true;
    }
    // A save interrupted where it cannot be finished here leaves files of
    // two saves: nothing of them is exported.
    if (!takeBackInterruptedSave(folder, baseNamePart(ChosenPath))) {
        Data.Refused = OrderSaveInterruptedMessage(folder, baseNamePart(ChosenPath), TOrderCopy::Export);
        return true;
    }
    int planCount = 0;
    // For "Kueche.S01" the pattern is "Kueche.S*", which also matches the collective ".S00",
    // skipped below.
    for (const std::string& name : listFilesNoCase(folder, fileNamePart(changeFileExt(ChosenPath, ".S*")))) {
        const std::size_t dot = name.rfind('.');
        // The collective order of the same name is no material of the order.
        if (dot != std::string::npos && equalsNoCase(std::string_view(name).substr(dot), ".S00"))
            continue;
        ReadExportOrderFile(joinPath(folder, name), Data, planCount);
        // Refused carries the message across Clear, and the remaining files are not read.
        if (!Data.Refused.empty()) {
            // Nothing of an order too large to hold is kept.
            const std::string why = Data.Refused;
            Data.Clear();
            Data.Refused = why;
            break;
        }
    }
    return true;
}

std::string VarValue(const TExportRunData& Data, const std::string& Name, int Index, int Board)
{
    // The checks below depend on the enum ranges: remnants are tested first, then materials,
    // because each test only asks for v at or above the start of its block.
    const int v = VarIndex(Name);
    if (v < 0)
        return {};
    // The order name needs no Index.
    if (v == vAufkb)
        return Data.Ord.Name;
    if (v >= vRestNr) {
        if (Index < 0 || Index >= static_cast<int>(Data.RestList.size()))
            return {};
        const TRest& r = Data.RestList[static_cast<std::size_t>(Index)];
        switch (v) {
        case vRestNr: return intText(r.Nr);
        case vRestStk: return intText(r.Stuck);
        case vRestLg: return CurrToStr(r.Lange);
        default: return CurrToStr(r.Breite);
        }
    }
    if (v >= vMatbez) {
        if (Index < 0 || Index >= static_cast<int>(Data.Ord.Materialien.size()))
            return {};
        const TMOrd& m = *Data.Ord.Materialien[static_cast<std::size_t>(Index)];
        // The material name needs only Index; every other material variable also needs a board at
        // Board.
        if (v == vMatbez)
            return m.Material;
        if (Board < 0 || Board >= static_cast<int>(m.ExpPlatten.size()))
            return {};
        const TExpFM& b = m.ExpPlatten[static_cast<std::size_t>(Board)];
        switch (v) {
        case vMatart: return b.Art;
        case vMatNr: return intText(b.Nr);
        case vMatStuck: return intText(b.Stuck);
        case vMatLg: return CurrToStr(b.Lange);
        case vMatBr: return CurrToStr(b.Breite);
        case vMatDicke: return CurrToStr(b.Dicke);
        case vMatBesvorne: return CurrToStr(b.Besvorne);
        case vMatBeshinten: return CurrToStr(b.Beshinten);
        case vMatBeslinks: return CurrToStr(b.Beslinks);
        default: return CurrToStr(b.Besrechts);
        }
    }
    // Element variables.
    if (Index < 0 || Index >= static_cast<int>(Data.Ord.Elemente.size()))
        return {};
    const TSTKL& e = *Data.Ord.Elemente[static_cast<std::size_t>(Index)];
    if (v >= vSideFirst && v < vAusbGWVL) {
        // Six variables per edge: v = 41 gives 31, group 5, k 1, so CornerEdge[1] (hinten rechts)
        // and its info.
        const int group = (v - vSideFirst) / 6;
        const int k = (v - vSideFirst) % 6;
        const int edge = group < 4 ? SideEdge[group] : CornerEdge[group - 4];
        const TKante& kante = e.Kanten[static_cast<std::size_t>(edge)];
        switch (k) {
        case 0: return kante.kb;
        case 1: return kante.info;
        case 2: return intText(kante.art);
        case 3: return CurrToStr(kante.dicke);
        case 4: return CurrToStr(kante.saum);
        default: return CurrToStr(kante.Ub);
        }
    }
    switch (v) {
    case vPlakb: return e.Plakb;
    case vAuftrag: return e.Auftrag;
    case vElnr: return intText(e.ElNr);
    case vStuck: return intText(e.stuck);
    case vZusLange: return CurrToStr(e.Zuslange);
    case vZusBreite: return CurrToStr(e.Zusbreite);
    case vOptLange: return CurrToStr(e.Optlange);
    case vOptBreite: return CurrToStr(e.Optbreite);
    case vTeilbez: return e.Teilbez;
    case vAusbGWVL: return intText(e.KanteAusbGWVL);
    case vAusbGWVR: return intText(e.KanteAusbGWVR);
    case vAusbGWHL: return intText(e.KanteAusbGWHL);
    case vAusbGWHR: return intText(e.KanteAusbGWHR);
    case vBelagikb: return e.Belagikb;
    case vBelagakb: return e.Belagakb;
    case vAufpos: return e.AufPos;
    case vZusinfo: return e.Zusinfo;
    case vAusbVL: return intText(e.KanteAusbVL);
    case vAusbVR: return intText(e.KanteAusbVR);
    case vAusbHL: return intText(e.KanteAusbHL);
    case vAusbHR: return intText(e.KanteAusbHR);
    case vAusbMV: return intText(e.KanteAusbMV);
    case vAusbMH: return intText(e.KanteAusbMH);
    case vAusbML: return intText(e.KanteAusbML);
    case vAusbMR: return intText(e.KanteAusbMR);
    case vGehrung1L: return CurrToStr(e.Gehrung1L);
    case vGehrung1Q: return CurrToStr(e.Gehrung1Q);
    case vGehrung2L: return CurrToStr(e.Gehrung2L);
    case vGehrung2Q: return CurrToStr(e.Gehrung2Q);
    case vGehrung3L: return CurrToStr(e.Gehrung3L);
    case vGehrung3Q: return CurrToStr(e.Gehrung3Q);
    case vGehrung4L: return CurrToStr(e.Gehrung4L);
    case vGehrung4Q: return CurrToStr(e.Gehrung4Q);
    case vGWhinten: return CurrToStr(e.GWhinten);
    case vGWvorne: return CurrToStr(e.GWvorne);
    case vGWlinks: return CurrToStr(e.GWlinks);
    case vGWrechts: return CurrToStr(e.GWrechts);
    // lihi is corner 2, livo 1, rehi 3 and revo 4, as readCompanion stores them.
    case vGWlihi: return CurrToStr(e.GWEcke2);
    case vGWlivo: return CurrToStr(e.GWEcke1);
    case vGWrehi: return CurrToStr(e.GWEcke3);
    case vGWrevo: return CurrToStr(e.GWEcke4);
    case vTInfo1: return e.TInfo1;
    case vTInfo2: return e.TInfo2;
    default: return {};
    }
}

std::string FormatVar(const TexpDef& Def, const std::string& Name, const std::string& Raw)
{
    const int i = FindVar(Def, Name);
    if (i < 0)
        return {};
    const TImpDat& v = Def.Vars[static_cast<std::size_t>(i)];
    // Text is case-mapped (Allklein wins over Allgross), cut to Dim characters, then padded to
    // MinFeldbreite. A Dim that is not a positive number gives empty text. "Seitenwand" with Dim
    // "5", MinFeldbreite 8 and no Linksb gives "   Seite"; a text longer than MinFeldbreite is not
    // cut to it.
    if (v.Art == ArtText) {
        std::string t = Raw;
        if (v.Allklein)
            t = mapCase(t, false);
        else if (v.Allgross)
            t = mapCase(t, true);
        const int n = StrToIntStrict(v.Dim);
        t = n > 0 ? leftChars(t, static_cast<std::size_t>(n)) : std::string();
        const std::size_t len = charCount(t);
        if (v.MinFeldbreite > 0 && len < static_cast<std::size_t>(v.MinFeldbreite)) {
            const std::string pad(static_cast<std::size_t>(v.MinFeldbreite) - len, ' ');
            t = v.Linksb ? t + pad : pad + t;
        }
        return t;
    }
    if (v.Art == ArtInteger)
        return placeRight(Raw, v.MinFeldbreite);
    // Decimal.
    Currency value = TextToCurr(Raw);
    const std::string dim = TrimText(v.Dim);
    std::string text;
    bool valid = true;
    // Dim is an operator followed by an operand. 12.5 with "*2" becomes 25, and with Nachkomma 2
    // and MinFeldbreite 7 it is printed with two decimals, padded on the left to 7 characters. Any
    // other first character leaves the value unchanged.
    if (!dim.empty()) {
        const Currency operand = TextToCurr(dim.substr(1));
        switch (dim[0]) {
        case '*': value = Currency::mul(value, operand); break;
        case '+': value = value + operand; break;
        case '-': value = value - operand; break;
        case '/':
            // A division by zero has no value: the field stays blank.
            if (operand.raw == 0)
                valid = false;
            else
                value = Currency::div(value, operand);
            break;
        default: break;
        }
    }
    if (valid) {
        // Nachkomma is clamped to 0 - 18 decimals.
        const int decimals = v.Nachkomma < 0 ? 0 : (v.Nachkomma > 18 ? 18 : v.Nachkomma);
        text = value.format(decimals, DecimalSeparator());
    }
    return placeRight(text, v.MinFeldbreite);
}

void ExpandTemplate(const TExportRunData& Data, const TexpDef& Def, const std::string& Template, int Index, int Board,
                    int LiRand, std::vector<std::string>& Lines)
{
    // A negative LiRand gives no margin.
    const std::string margin(LiRand > 0 ? static_cast<std::size_t>(LiRand) : 0, ' ');
    const std::size_t n = Template.size();
    std::string current;
    std::size_t i = 0;
    while (i < n) {
        const char c = Template[i];
        if (c != '{') {
            current.push_back(c);
            ++i;
            continue;
        }
        // "{@}" ends the current line, which is added even when blank; "A{x}{@}B" yields "A" plus
        // the value of x, then "B".
        if (Template.compare(i, 3, "{@}") == 0) {
            Lines.push_back(margin + current);
            current.clear();
            i += 3;
            continue;
        }
        // With fewer than two characters after "{" there is no room for a name and a "}", so
        // nothing is looked up. Otherwise the first "}" closes the name, even when another "{"
        // comes before it.
        const std::size_t close = i + 2 >= n ? std::string::npos : Template.find('}', i + 1);
        if (close == std::string::npos) {
            ++i; // a "{" without "}" after it is dropped
            continue;
        }
        const std::string name = TrimText(Template.substr(i + 1, close - i - 1));
        // An unknown name adds nothing, since VarValue and FormatVar both give empty text.
        current += FormatVar(Def, name, VarValue(Data, name, Index, Board));
        i = close + 1;
    }
    // The text after the last "{@}" is added only when it holds more than blanks.
    if (!isBlank(current))
        Lines.push_back(margin + current);
}

std::vector<std::string> ExpandAllTemplates(const TExportRunData& Data, const TexpDef& Def, const IniStore& Driver)
{
    std::vector<std::string> lines;
    // The margin comes from GLOBAL/LiRand in the driver's file, held to 0 - MaxLeftMargin.
    const int liRand = std::clamp(ReadIniInt("GLOBAL", "LiRand", 0, Driver.fileName()), 0, MaxLeftMargin);
    auto expand = [&](const char* key, int index, int board) {
        ExpandTemplate(Data, Def, ReadTemplate(Driver, key), index, board, liRand, lines);
    };
    // Header and footer templates are expanded with Index 0 and no board.
    expand("Header_Auftrag", 0, -1);
    const int elements = static_cast<int>(Data.Ord.Elemente.size());
    const int rests = static_cast<int>(Data.RestList.size());
    for (std::size_t m = 0; m < Data.Ord.Materialien.size(); ++m) {
        expand("Header_Material", 0, -1);
        const int boards = static_cast<int>(Data.Ord.Materialien[m]->ExpPlatten.size());
        for (int b = 0; b < boards; ++b)
            expand("Zeile_Material", static_cast<int>(m), b);
        expand("Header_Teile", 0, -1);
        // The element and remnant lists are the whole order's and are repeated under each
        // material; with no materials only the order header and footer are expanded.
        for (int e = 0; e < elements; ++e)
            expand("Zeile_Teile", e, -1);
        expand("Footer_Teile", 0, -1);
        expand("Header_Reste", 0, -1);
        for (int r = 0; r < rests; ++r)
            expand("Zeile_Reste", r, -1);
        expand("Footer_Reste", 0, -1);
        expand("Footer_Material", 0, -1);
    }
    expand("Footer_Auftrag", 0, -1);
    return lines;
}

bool RunExport(const std::string& DriverFile, const std::string& ChosenPath, TexpDef& Def, TExportRunData& Data,
               std::vector<std::string>& Lines)
{
    Lines.clear();
    Data.Clear();
    if (!fileExists(ChosenPath))
        return false;
    // The return of ReadExportOrder is not needed: the file was just found to exist, and a refusal
    // shows in Data.Refused.
    ReadExportFormats(DriverFile, Def);
    ReadExportOrder(ChosenPath, Data);
    if (!Data.Refused.empty())
        return false;
    // The driver is loaded in the system code page, the one the output is written in.
    const IniStore driver = IniStore::load(DriverFile, systemCodePage());
    Lines = ExpandAllTemplates(Data, Def, driver);
    return true;
}

std::string ExportOutputPath(const std::string& FileName)
{
    // The name is checked trimmed, but FileName is joined as given.
    if (TrimText(FileName).empty() || !isPlainFileName(FileName))
        return {};
    return joinPath(withTrailingSlash(Datenexportpfad), FileName);
}

bool WriteExportLines(const std::string& Path, const std::vector<std::string>& Lines, int* ErrorNumber)
{
    std::string bytes;
    for (const std::string& line : Lines) {
        // Each line is encoded and ends in CR LF, the last one too; no lines give an empty file.
        bytes += encodeCodePage(line, systemCodePage());
        bytes += "\r\n";
    }
    return writeFileAtomic(Path, bytes, ErrorNumber);
}

} // namespace velto::ExportUnit
