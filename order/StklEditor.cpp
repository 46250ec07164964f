/*
 * Supplies the order editor's row and cell logic. It reads the column layouts of the parts list (8
 * columns) and the second list (12 columns) from the desk and status ini files, turns row fields
 * into cell text and back, caps and commits typed cells, and checks keys by column kind. Rows are
 * sorted in step with their key texts, and copied and pasted with ids not yet in the order. Each
 * paste brings the per-material records in line with the rows' materials. It also reads a material
 * file's rotation value, and loads an order's settings and overwrites the fixed ones.
 */
#include "order/StklEditor.h"

#include "order/files/OrderLoadFixups.h"

#include "materials/MaterialFile.h"
#include "common/Defaults.h"
#include "common/FieldText.h"
#include "common/Ini.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/Units.h"
#include "order/files/OrderFiles.h"
#include "platform/SafeFile.h"

#include <QString>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace velto {

// Fills entries 0 to 7 for columns 1 to 8. Position comes from the desk file's STKL<n> (default
// "<n> 60") and kind from the status file's STKL<n> (default KindText). Input mode and skip are
// the two parts of the desk file's IOL<n> (default "2 -1").
void ReadStklColumnMap(TStklColumnMap& Map, const std::string& DeskFile, const std::string& StatusFile)
{
    for (int n = 1; n <= 8; ++n) {
        TStklColumn& c = Map[static_cast<std::size_t>(n - 1)];
        const std::string key = std::to_string(n);
        c.Nr = n;
        c.Pos = LayoutColPos(ReadIniStr("Auftrag", "STKL" + key, key + " 60", DeskFile));
        c.Kind = ReadIniInt("Auftrag", "STKL" + key, KindText, StatusFile);
        const std::string iol = ReadIniStr("Auftrag", "IOL" + key, "2 -1", DeskFile);
        c.InputMode = LayoutColPos(iol);
        c.Skip = LayoutColWidth(iol);
    }
}

// Same as the parts list for 12 columns, without input mode or skip.
void ReadMvlColumnMap(TMvlColumnMap& Map, const std::string& DeskFile, const std::string& StatusFile)
{
    for (int n = 1; n <= 12; ++n) {
        TMvlColumn& c = Map[static_cast<std::size_t>(n - 1)];
        const std::string key = std::to_string(n);
        c.Nr = n;
        c.Pos = LayoutColPos(ReadIniStr("Auftrag", "MVL" + key, key + " 60", DeskFile));
        c.Kind = ReadIniInt("Auftrag", "MVL" + key, KindText, StatusFile);
    }
}

// ---- Cells ----

std::string StklCellText(const TSTKL& Row, int n)
{
    // Lengths are formatted with FormatStoredLength, the same text StoreLengthText compares
    // against. Turnable shows "X" or nothing, and unknown columns show empty text.
    switch (n) {
    case StklElnr: return std::to_string(Row.ElNr);
    case StklAufpos: return Row.AufPos.str();
    case StklPlakb: return Row.Plakb.str();
    case StklTeilbez: return Row.Teilbez.str();
    case StklStuck: return std::to_string(Row.stuck);
    case StklZuslange: return FormatStoredLength(Row.Zuslange);
    case StklZusbreite: return FormatStoredLength(Row.Zusbreite);
    case StklDrehbar: return Row.drehbar ? "X" : "";
    default: return {};
    }
}

namespace {

// A length cell's text taken back into the row. The text the cell shows for
// the length leaves it exactly as it is: taken back through the shown
// decimals an inch would move it (800 mm shows 31.496 in, which is
// 799.9984 mm, and the order file would cut that to 799.9), and every Enter
// or move through the cell would lose a little more. Any other text keeps
// what the order file holds of it (KeptLength), so the cell shows after
// Enter what the file gives back.
void StoreLengthText(Currency& Length, const std::string& Text)
{
    if (Text != FormatStoredLength(Length))
        Length = KeptLength(TextToCurr(Text));
}

} // namespace

void StoreStklCell(TSTKL& Row, int n, const std::string& Typed)
{
    // Line breaks are removed before any column takes the text.
    const std::string Text = SingleLineText(Typed); // a line break would cut the row's line in the file
    switch (n) {
    case StklElnr: Row.ElNr = StrToIntStrict(Text); break;
    case StklAufpos: Row.AufPos = Text; break;
    case StklPlakb: Row.Plakb = Text; break;
    case StklTeilbez: Row.Teilbez = Text; break;
    case StklStuck: Row.stuck = StrToIntStrict(Text); break;
    // A changed cut size also sets the optimised size, so the two stay equal after an edit.
    case StklZuslange:
        StoreLengthText(Row.Zuslange, Text);
        Row.Optlange = Row.Zuslange;
        break;
    case StklZusbreite:
        StoreLengthText(Row.Zusbreite, Text);
        Row.Optbreite = Row.Zusbreite;
        break;
    // Only an exact "X" marks the row turnable.
    case StklDrehbar: Row.drehbar = Text == "X"; break;
    default: break;
    }
}

// Input mode 2 prefills nothing. Mode 1 with a row above copies that cell, and the element number
// counts on: "41" above gives "42". Mode 0, and mode 1 on the first row, take the default row's
// text, except the turnable column. Any other mode prefills nothing.
std::string PrefillCell(int n, int InputMode, const std::string* Above)
{
    if (InputMode == 2)
        return {};
    if (InputMode == 1 && Above) {
        if (n == StklElnr)
            return std::to_string(StrToIntStrict(*Above) + 1);
        return *Above;
    }
    if (InputMode != 0 && InputMode != 1)
        return {};
    if (n == StklDrehbar)
        return {};
    TSTKL def = DefSTKL;
    return StklCellText(def, n);
}

namespace {

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "Ä" is two bytes and counts
// as one.
std::size_t charCount(const std::string& s)
{
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}


} // namespace

// Number columns are capped silently; only cutting a text sets Beep. A length is typed in the
// display unit, compared in millimetres against 99999, and replaced by that limit shown in the
// display unit.
std::string LimitStklCell(int n, const std::string& Text, bool& Beep)
{
    Beep = false;
    switch (n) {
    case StklElnr:
        return StrToIntStrict(Text) > 10000 ? std::string("10000") : Text;
    case StklStuck:
        return StrToIntStrict(Text) > 99999 ? std::string("99999") : Text;
    case StklZuslange:
    case StklZusbreite: {
        const Currency limit = Currency::fromInt(99999);
        if (DisplayToMM(TextToCurr(Text)) > limit)
            return CurrToStr(MMToDisplay(limit));
        return Text;
    }
    case StklAufpos:
    case StklPlakb:
    case StklTeilbez:
        // The rows hold 35, 63 and 63 characters; every text column is kept
        // to the smallest of them, so that a text never changes on its way
        // into the row and back.
        if (charCount(Text) > 35) {
            Beep = true;
            return ShortString<35>(Text).str();
        }
        return Text;
    default:
        return Text;
    }
}

// Empty text keeps Remembered and sets MovesOnly. A trimmed text that is blank or holds anything
// but digits becomes "0", so "-5" gives "0". The result is the plain number, so "007" gives "7".
std::string CommitIntegerText(const std::string& Text, const std::string& Remembered, bool& MovesOnly)
{
    MovesOnly = false;
    if (Text.empty()) {
        MovesOnly = true;
        return Remembered;
    }
    std::string t = TrimText(Text);
    if (t.empty() || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12 sees an impossible overlap in the inlined copy of std::string's
// assignment (a false positive of -Wrestrict).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
        t = "0";
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    int v = 0;
    // Since t holds only digits here, from_chars fails only when the number does not fit an int,
    // and then Remembered is kept.
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size())
        return Remembered;
    return std::to_string(v);
}

// Empty text keeps Remembered with MovesOnly. Any other text is parsed, cut as the order file
// keeps it, and formatted back.
std::string CommitLengthText(const std::string& Text, const std::string& Remembered, bool& MovesOnly)
{
    MovesOnly = false;
    if (Text.empty()) {
        MovesOnly = true;
        return Remembered;
    }
    return FormatStoredLength(KeptLength(TextToCurr(Text)));
}

// Character 8 is backspace. Integer columns take digits, and length columns also a comma or a dot.
// Every other kind accepts any character.
bool KindAcceptsChar(int Kind, char32_t Ch)
{
    const bool digit = Ch >= U'0' && Ch <= U'9';
    switch (Kind) {
    case KindInteger: return Ch == 8 || digit;
    case KindLength: return Ch == 8 || digit || Ch == U',' || Ch == U'.';
    default: return true;
    }
}

// ---- Rows ----

namespace {

// -1, 0, 1: text order by upper-cased characters, a text before its longer
// extensions (so an empty text first) in both directions.
int compareText(const std::string& a, const std::string& b, bool descending)
{
    // Upper-cased UTF-16 code units are compared. Descending flips only the first differing
    // character, so "AB" sorts before "ABC" either way. Ascending, "a" against "B" compares "A"
    // with "B" and gives -1.
    const QString A = QString::fromStdString(a).toUpper();
    const QString B = QString::fromStdString(b).toUpper();
    const qsizetype n = std::min(A.size(), B.size());
    for (qsizetype i = 0; i < n; ++i)
        if (A[i] != B[i]) {
            const bool less = A[i].unicode() < B[i].unicode();
            return (less != descending) ? -1 : 1;
        }
    if (A.size() == B.size())
        return 0;
    return A.size() < B.size() ? -1 : 1;
}

// Whether a must come after b in the wanted order.
bool outOfOrder(int Kind, const std::string& a, const std::string& b, bool descending)
{
    // Integer and length keys compare as numbers; ascending tick keys put unticked rows first. An
    // unknown kind is never out of order, so it leaves the rows as they are.
    switch (Kind) {
    case KindInteger: {
        const int x = StrToIntStrict(a), y = StrToIntStrict(b);
        return descending ? x < y : x > y;
    }
    case KindLength: {
        const Currency x = TextToCurr(a), y = TextToCurr(b);
        return descending ? x < y : x > y;
    }
    case KindText: return compareText(a, b, descending) > 0;
    case KindTick: {
        const bool x = a == "X", y = b == "X";
        return descending ? (!x && y) : (x && !y);
    }
    default: return false;
    }
}

} // namespace

// A bubble sort that swaps only strictly misordered neighbours, so rows with equal keys keep their
// order. Keys is taken by value and swapped in step with the rows. Only the first min(rows, keys)
// rows take part; the rest stay in place.
void SortStklRows(TOrdDat& Ord, std::vector<std::string> Keys, int Kind, bool Descending)
{
    auto& rows = Ord.Elemente;
    const std::size_t n = std::min(rows.size(), Keys.size());
    if (Kind == KindNone || n < 2)
        return;
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (std::size_t i = 0; i + 1 < n; ++i)
            if (outOfOrder(Kind, Keys[i], Keys[i + 1], Descending)) {
                std::swap(Keys[i], Keys[i + 1]);
                std::swap(rows[i], rows[i + 1]);
                swapped = true;
            }
    }
}

namespace {

// The highest row id of the order (0 without rows).
int HighestRowId(const TOrdDat& Ord)
{
    // Starts at 0, so an order without rows, or with only negative ids, gives 0.
    int id = 0;
    for (const auto& r : Ord.Elemente)
        id = std::max(id, r->Nr);
    return id;
}

} // namespace

// Normally hands out the ids just above the highest, so highest 10 and Count 3 give 11, 12 and 13.
// When that would pass the int32 maximum, it searches upward from 1 for ids no row holds, and it
// can then return fewer than Count.
std::vector<int32_t> FreeRowIds(const TOrdDat& Ord, std::size_t Count)
{
    constexpr int32_t largest = std::numeric_limits<int32_t>::max();
    const int32_t highest = HighestRowId(Ord);
    std::vector<int32_t> ids;
    ids.reserve(Count);
    if (Count <= static_cast<std::size_t>(largest - highest)) {
        for (std::size_t i = 1; i <= Count; ++i)
            ids.push_back(highest + static_cast<int32_t>(i));
        return ids;
    }
    std::unordered_set<int32_t> taken;
    for (const auto& r : Ord.Elemente)
        taken.insert(r->Nr);
    for (int32_t id = 1; ids.size() < Count && id < largest; ++id)
        if (!taken.count(id))
            ids.push_back(id);
    return ids;
}

void CopyStklRows(const TOrdDat& Ord, const std::vector<int>& Rows, std::vector<std::unique_ptr<TSTKL>>& Clipboard)
{
    // The clipboard holds only this copy's rows.
    Clipboard.clear();
    // Ids are reserved for every requested row at once, so the copies get distinct ids no row of
    // the order holds. An index out of range is skipped and uses no id.
    const std::vector<int32_t> ids = FreeRowIds(Ord, Rows.size());
    std::size_t copied = 0;
    for (int r : Rows) {
        if (r < 0 || r >= static_cast<int>(Ord.Elemente.size()))
            continue;
        auto copy = std::make_unique<TSTKL>(*Ord.Elemente[static_cast<std::size_t>(r)]);
        // A copy is never marked as a block part.
        copy->Blockteil = false;
        copy->Nr = ids[copied++];
        Clipboard.push_back(std::move(copy));
    }
}

void PasteStklRows(TOrdDat& Ord, const std::vector<std::unique_ptr<TSTKL>>& Clipboard, int Before)
{
    auto& rows = Ord.Elemente;
    // Before is clamped into 0..size, so a negative or too large index pastes at the start or end.
    Before = std::clamp(Before, 0, static_cast<int>(rows.size()));
    auto at = rows.begin() + Before;
    // The clipboard stays unchanged, so it can be pasted again; each paste inserts fresh copies in
    // clipboard order.
    for (const auto& c : Clipboard) {
        auto copy = std::make_unique<TSTKL>(*c);
        // Companion lines find their row by id: a second paste of the same
        // rows must not give two rows one id.
        const bool taken = std::any_of(rows.begin(), rows.end(), [&](const auto& r) { return r->Nr == copy->Nr; });
        if (taken)
            copy->Nr = FreeRowIds(Ord, 1).front();
        // The insert may invalidate at, so the iterator it returns, moved past the new row, is
        // kept.
        at = rows.insert(at, std::move(copy)) + 1;
    }
    // Every pasted material gets a record; records no row uses any more are then removed.
    for (const auto& c : Clipboard)
        AddMaterialRecordIfMissing(Ord, c->Plakb.str());
    RemoveUnusedMaterialRecords(Ord);
}

// ---- Per-material records ----

void InitMaterialRecord(TMOrd& M, const std::string& Material)
{
    // A new record for Material, with an empty second text and the default material thickness.
    InitNewMOrd(M, Material, std::string(), DefMatParam.Materialstarke);
}

void AddMaterialRecordIfMissing(TOrdDat& Ord, const std::string& Material)
{
    // A record already matched by SameTextTrim prevents a duplicate; a new one stores the trimmed
    // name.
    for (const auto& m : Ord.Materialien)
        if (SameTextTrim(m->Material.str(), Material))
            return;
    auto m = std::make_unique<TMOrd>();
    InitMaterialRecord(*m, TrimText(Material));
    Ord.Materialien.push_back(std::move(m));
}

void RemoveUnusedMaterialRecords(TOrdDat& Ord)
{
    // A record counts as used while any row's material matches it by SameTextTrim.
    auto used = [&](const TMOrd& m) {
        return std::any_of(Ord.Elemente.begin(), Ord.Elemente.end(),
                           [&](const auto& r) { return SameTextTrim(r->Plakb.str(), m.Material.str()); });
    };
    auto& ms = Ord.Materialien;
    ms.erase(std::remove_if(ms.begin(), ms.end(), [&](const auto& m) { return !used(*m); }), ms.end());
}

// Returns -1 when the material has no file path, the file cannot be opened, or no line starts with
// 'P'. Otherwise it returns field 1 of the first 'P' line.
int ReadMaterialRotation(const std::string& Material)
{
    const std::string path = MaterialFilePath(Material);
    if (path.empty())
        return -1;
    const int fd = openFileForReading(path);
    if (fd < 0)
        return -1;
    int result = -1;
    std::string line;
    for (TFileLines lines(fd); lines.Next(line);) {
        if (!line.empty() && line[0] == 'P') {
            int field = 1;
            result = GetFieldInt(field, line);
            break;
        }
    }
    ::close(fd);
    return result;
}

// ---- Order settings ----

void LoadOrderSettings(TOrdParam& P, const std::string& K)
{
    // A value that is NaN, infinite, or 9e14 or more in size becomes zero instead of being
    // converted.
    auto number = [&](const char* s, const char* k, double def = 0.0) {
        const double v = ReadIniFloat(s, k, K, def);
        if (!std::isfinite(v) || std::fabs(v) >= 9.0e14)
            return Currency();
        return Currency::fromDouble(v);
    };
    auto flag = [&](const char* s, const char* k, bool def) { return ReadIniBool(s, k, def, K); };

    // The keys of the default order settings, then what differs for an
    // order and the one key only the order reads.
    LoadOrdParamDefaults(P, K);
    // A series factor of 0 read from the defaults becomes 1.
    if (P.Serienfaktor == 0)
        P.Serienfaktor = 1;
    P.Schnittstufe = ReadIniInt("Auftrag", "Schnittstufe", 0, K);
    P.maxAbfalllange = number("MaterialOpti1", "maxAbfalllange", 100.0);
    P.verwertbareRestlange = number("MaterialOpti1", "verwertbareRestlange", 10.0);
    P.FSohneVorritzer = flag("Auftrag", "FSohneVorritzer", true);

    P.OrdSchalter1 = false;
    P.OrdZahl3 = 2;
    // The machine values, read the same way after an order file is read.
    ReloadMachineSettings(P, K);
}

// Overwrites these fields whatever P held, and is called again each time the settings page stores
// into P. An order stored this way therefore has Schnittstufe, maxAbfalllange and
// verwertbareRestlange at zero, even though LoadOrderSettings read them.
void StoreFixedOrderSettings(TOrdParam& P)
{
    P.SVElemente = P.Ausschieben = P.Grundstellung = P.AnleimerinZangen = true;
    P.Bezeichnungsliste = P.ErsterStreifenzuerst = true;
    P.Zuschnittetiketten = P.Formatschnittetiketten = P.Restetiketten = false;
    P.VorritzsageLQ = P.VorritzsageQ = P.Seitendruck = P.Finger = P.Fverwenden = false;
    P.Querausrichter = P.Resteverwenden = P.Restezuerst = P.Materialparameterverwenden = false;
    P.DefSagedrehzahl = P.DefSchnittgeschwindigkeit = P.Langsausrichter = P.Abfallklappe = false;
    P.Sageblattkuhlung = P.OrdSchalter1 = false;
    P.Restlage = 0;
    P.Nachschnittab = P.SPFSStreifenbreite = P.SPFSSaumung = Currency();
    P.Schnittstufe = 0;
    P.Beschickung = 0;
    P.maxAbfalllange = P.verwertbareRestlange = P.Schnittgeschwindigkeit = Currency();
    P.Zusatztext = "";
    P.RestLange = P.RestFlache = Currency::fromInt(9999);
    P.fachdrehen = 8;
    P.Optimierungsstufe = 3;
    P.maxGehrungswinkel = DefOrdParam.maxGehrungswinkel;
}

} // namespace velto
