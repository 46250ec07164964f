// Reading an order: its files (.S0n with their .N0n, .F0n and .Z0n
// companions) into an order document, and the records a reader creates.
#include "order/OrderFileParts.h"

#include "order/CollectiveOrder.h"

#include "common/Defaults.h"
#include "common/FileMessages.h"
#include "common/FieldText.h"
#include "common/Ini.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/Units.h"
#include "platform/CaseFold.h"
#include "platform/FileRegistry.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <unistd.h>

namespace velto {

using namespace orderfiles;

TOrderDoc::~TOrderDoc()
{
    ReleaseFile();
}

void TOrderDoc::ReleaseFile()
{
    if (!HeldFile.empty())
        FileRegistry::instance().release(HeldFile, this);
    HeldFile.clear();
}

namespace {

Currency tenths(int Field, const std::string& Line)
{
    return GetFieldCurr(Field, Line) / 10;
}

Currency units(int Field, const std::string& Line, int Factor)
{
    return GetFieldCurr(Field, Line) / Factor;
}

int intField(int Field, const std::string& Line)
{
    return GetFieldInt(Field, Line);
}

std::string strField(int Field, const std::string& Line)
{
    return GetFieldStr(Field, Line);
}

std::string extensionOf(const std::string& Path)
{
    const std::string name = fileNamePart(Path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// The bytes of a file of the order; false (errno set) when it cannot be
// read. Only a plain file is read: a pipe or a folder standing at the
// file's name is refused, not waited for, and so is a file larger than any
// order's. Its lines are read from the bytes one at a time (TTextLines):
// no line takes memory of its own.
bool readAllBytes(const std::string& Path, std::string& Bytes)
{
    int err = 0;
    if (!readFileBytes(Path, Bytes, &err)) {
        errno = err;
        return false;
    }
    return true;
}

// A companion file's bytes. Present false when it does not exist; false
// (errno set, Path the file) when it exists but cannot be read.
bool readCompanion(const std::string& OrderFile, char Letter, std::string& Bytes, bool& Present, std::string& Path)
{
    Path = resolveNoCase(CompanionFileName(OrderFile, Letter));
    Present = !Path.empty();
    return !Present || readAllBytes(Path, Bytes);
}

void makeUntitled(TOrderDoc& Doc)
{
    Doc.ReleaseFile();
    Doc.OrderFileName = UnbekanntName;
    Doc.Ord.Name = UnbekanntName;
    Doc.Ord.AuftrDatei = UnbekanntName;
}

// ---- Reading the lines ----

void readELine(const std::string& L, TSTKL& E)
{
    E.Nr = intField(2, L);
    E.ElNr = intField(3, L);
    E.AufPos = strField(4, L);
    E.stuck = intField(5, L);
    E.Zuslange = tenths(6, L);
    E.Zusbreite = tenths(7, L);
    // side edges in the file's order: vorne, hinten, links, rechts
    static constexpr int side[4] = {KanteVorne, KanteHinten, KanteLinks, KanteRechts};
    for (int i = 0; i < 4; ++i) {
        E.Kanten[side[i]].saum = tenths(8 + i, L);
        E.Kanten[side[i]].dicke = tenths(12 + i, L);
        E.Kanten[side[i]].art = intField(16 + i, L);
        E.Kanten[side[i]].kb = strField(27 + i, L);
        E.Kanten[side[i]].info = strField(31 + i, L);
        E.Kanten[side[i]].Ub = tenths(39 + i, L);
    }
    E.Optlange = tenths(20, L);
    E.Optbreite = tenths(21, L);
    E.Zahl1 = intField(22, L);
    E.Zahl2 = intField(23, L);
    E.Status = intField(24, L);
    E.Auftrag = strField(25, L);
    E.Teilbez = strField(26, L);
    E.Belagikb = strField(35, L);
    E.Belagakb = strField(36, L);
    E.Zusinfo = strField(37, L);
    int d = 0;
    E.drehbar = GetFieldDigit(38, d, L) == 1;
    E.verwenden = GetFieldDigit(38, d, L) == 1;
    E.OptStatus = GetFieldDigit(38, d, L) == 1;
    E.FSWZ = GetFieldDigit(38, d, L) == 1;
    E.KanteAusbVR = intField(43, L);
    E.KanteAusbHR = intField(44, L);
    E.KanteAusbVL = intField(45, L);
    E.KanteAusbHL = intField(46, L);
    E.KanteAusbMV = intField(47, L);
    E.KanteAusbMH = intField(48, L);
    E.KanteAusbML = intField(49, L);
    E.KanteAusbMR = intField(50, L);
    E.TInfo1 = strField(51, L);
    E.TInfo2 = strField(52, L);
    E.Gehrung1L = tenths(53, L);
    E.Gehrung1Q = tenths(54, L);
    E.Gehrung2L = tenths(55, L);
    E.Gehrung2Q = tenths(56, L);
    E.Gehrung3L = tenths(57, L);
    E.Gehrung3Q = tenths(58, L);
    E.Gehrung4L = tenths(59, L);
    E.Gehrung4Q = tenths(60, L);
}

bool bothAboveZero(Currency L, Currency Q)
{
    return L.raw > 0 && Q.raw > 0;
}

bool is12(int v)
{
    return v == 1 || v == 2;
}

// Corner edges in the order of the .Z line: hinten-links, hinten-rechts,
// The companion lines of a file by the row id they belong to, in file
// order, so that reading a row looks at its own lines only. A line is kept
// as the offset where it starts in the file's bytes, and only when a row
// of the order file has its id: lines that no row reads (a damaged file of
// a million lines) take no memory.
static_assert(MaxReadFileBytes <= std::numeric_limits<std::uint32_t>::max());
using LineIndex = std::unordered_map<int32_t, std::vector<std::uint32_t>>;

// Indexes the non-empty lines of Bytes (those with the tag only, when Tag
// is given) under the id in their field IdField, and calls Each with every
// non-empty line.
template <class Fn>
LineIndex indexLines(std::string_view Bytes, int IdField, const char* Tag, const std::unordered_set<int32_t>& RowIds,
                     Fn&& Each)
{
    LineIndex index;
    std::string line;
    TTextLines lines(Bytes);
    for (std::size_t at = lines.Position(); lines.Next(line); at = lines.Position()) {
        if (line.empty())
            continue;
        Each(line);
        if (Tag && !HasTag(line, Tag))
            continue;
        const int32_t id = intField(IdField, line);
        if (RowIds.count(id))
            index[id].push_back(static_cast<std::uint32_t>(at));
    }
    return index;
}

const std::vector<std::uint32_t>* linesOf(const LineIndex& Index, int32_t Id)
{
    const auto it = Index.find(Id);
    return it == Index.end() ? nullptr : &it->second;
}

// The line that starts at offset At of the file Lines reads.
const std::string& lineAt(TTextLines& Lines, std::uint32_t At, std::string& Line)
{
    Lines.Seek(At);
    Lines.Next(Line);
    return Line;
}

// The extra machining of a row from its .Z line (the first one of its id
// that has a G tag).
void readZLine(const std::string& L, TSTKL& E, TOrdDat& Ord)
{
    auto hundredths = [&](int item) { return Currency::fromRaw(static_cast<std::int64_t>(GetTagIntN(L, "G", item)) * 100); };
    E.GWlinks = hundredths(2);
    E.GWrechts = hundredths(3);
    E.GWvorne = hundredths(4);
    E.GWhinten = hundredths(5);
    E.GWEcke1 = hundredths(6); // vorne-links
    E.GWEcke2 = hundredths(7); // hinten-links
    E.GWEcke4 = hundredths(8); // vorne-rechts
    E.GWEcke3 = hundredths(9); // hinten-rechts
    auto code = [&](int item) { const int v = GetTagIntN(L, "K", item); return v == 0 ? 3 : v; };
    E.KanteAusbGWHL = code(2);
    E.KanteAusbGWHR = code(3);
    E.KanteAusbGWVL = code(4);
    E.KanteAusbGWVR = code(5);
    for (int i = 0; i < 4; ++i) {
        TKante& k = E.Kanten[cornerEdge[i]];
        k.saum = Currency::fromTenths(GetTagIntN(L, "K", 6 + i));
        k.dicke = Currency::fromTenths(GetTagIntN(L, "K", 10 + i));
        k.Ub = Currency::fromTenths(GetTagIntN(L, "K", 14 + i));
        k.art = GetTagIntN(L, "K", 18 + i);
        k.kb = strField(33 + i, L);
        k.info = strField(37 + i, L);
    }
    Ord.Param.ErsterStreifenzuerst = GetTagIntN(L, "Z", 2) == 1;
    const int z = GetTagIntN(L, "z", 2);
    E.ZeilenNr = z != 0 ? z : static_cast<int32_t>(Ord.Elemente.size()) + 1;
    ComputeMitreLengthsOverEdge(E);
}

void readSettings1(const std::string& L, TOrdParam& P)
{
    P.Plattenstapel = intField(0, L);
    P.Schnittstufe = intField(2, L);
    P.FertigSchnittzuschlaglangs = tenths(3, L);
    P.Fertigschnittzuschlagquer = tenths(4, L);
    P.RestBrechts = tenths(5, L);
    P.RestBlinks = tenths(6, L);
    P.RestBhinten = tenths(7, L);
    P.RestBvorne = tenths(8, L);
    P.RestLange = tenths(9, L);
    P.RestFlache = units(10, L, 1000);
    P.Nachschnittab = tenths(11, L);
    P.aussenlange = tenths(12, L);
    P.SPFSStreifenbreite = tenths(13, L);
    P.SPFSSaumung = tenths(14, L);
    P.Sageblattstarke = units(15, L, 100);
    P.maxSchnittlange = tenths(16, L);
    P.maxSchnittbreite = tenths(17, L);
    P.Serienfaktor = intField(18, L);
    if (P.Serienfaktor == 0)
        P.Serienfaktor = 1;
    P.verwertbareRestlange = tenths(19, L);
    P.maxAbfalllange = tenths(20, L);
}

void readSettings2(const std::string& L, TOrdParam& P)
{
    P.Beschickung = intField(0, L);
    P.Festwert = intField(3, L);
    P.Bezeichnungsliste = intField(4, L) == 1;
    P.Kantenliste = intField(5, L) == 1;
    P.Belagsliste = intField(7, L) == 1;
    P.Anschnitt = intField(8, L);
    P.Restlage = intField(9, L);
    P.AnleimerinZangen = intField(10, L) != 1;
    P.OrdSchalter1 = intField(11, L) != 1;
    P.OrdZahl2 = intField(12, L);
    int d = 0;
    auto next = [&]() { return GetFieldDigit(13, d, L); };
    auto b = [&]() { return next() == 1; };
    P.Ausschieben = b();          // 1
    P.Grundstellung = b();        // 2
    P.VorritzsageLQ = b();        // 3
    P.VorritzsageQ = b();         // 4
    P.Seitendruck = b();          // 5
    P.Finger = b();               // 6
    P.OrdSchalter2 = b();         // 7
    P.Zuschnittetiketten = b();   // 8
    P.Formatschnittetiketten = b(); // 9
    P.Restetiketten = b();        // 10
    P.OrdSchalter3 = b();         // 11
    P.Langsausrichter = b();      // 12
    P.Querausrichter = b();       // 13
    next();                       // 14
    next();                       // 15
    P.Resteverwenden = b();       // 16
    P.OrdZahl3 = next();          // 17
    P.OrdZahl4 = next();          // 18
    P.fachdrehen = next();        // 19
    next();                       // 20
    P.Optimierungsstufe = next(); // 21
    for (int i = 22; i <= 30; ++i)
        next();
    P.Restezuerst = b();          // 31
    P.OrdZahl5 = next();          // 32
    P.Plattensaumungaus = b();    // 33
    P.DefSchnittgeschwindigkeit = b(); // 34
    P.DefSagedrehzahl = b();      // 35
    P.Restezusammen = next();     // 36
    P.Abfallezusammen = next();   // 37
    P.Materialparameterverwenden = b(); // 38
    P.Fverwenden = b();           // 39
    P.Abfallklappe = b();         // 40
    P.SVElemente = b();           // 41
    P.Sageblattkuhlung = b();     // 42
    P.Zusatztext = strField(14, L);
}

std::string numbersBeyondMessage(const std::string& File, const std::string& Line)
{
    return fileNamePart(File) + " " + LangText("Auftr", "ZahlZuGross") + "\r" + cutToChars(Line, 80);
}

TMOrd* findMaterial(TOrdDat& Ord, const std::string& Material)
{
    for (auto& m : Ord.Materialien)
        if (SameTextTrim(m->Material.str(), Material))
            return m.get();
    return nullptr;
}

} // namespace

// ---- Reading ----

void LoadZeitdaten(TZeitdaten& Z, const std::string& KonfigFile)
{
    auto t = [&](const char* key) { return Currency::fromTenths(ReadIniInt("Zeitdaten", key, 0, KonfigFile)); };
    Z.Maschinennummer = ReadIniInt("Zeitdaten", "Maschinennummer", 0, KonfigFile);
    Z.SchnittkostenproSTd = Currency::fromRaw(static_cast<std::int64_t>(ReadIniInt("Zeitdaten", "SchnittkostenproSTd", 0, KonfigFile)) * 100);
    Z.BZRohplatte = t("BZRohplatte");
    Z.BZFertigschnitt = t("BZFertigschnitt");
    Z.Wendezeit = t("Wendezeit");
    Z.SWGvor = t("SWGvor");
    Z.SWGruck = t("SWGruck");
    Z.BAGvor = t("BAGvor");
    Z.BAGruck = t("BAGruck");
    Z.Schnittlangenoffset = t("Schnittlangenoffset");
    Z.Restschnittbereich = t("Restschnittbereich");
    Z.SDKollision = t("SDKollision");
    Z.SDUberbreite = t("SDUberbreite");
    Z.Zschliessen = t("Zschliessen");
    Z.Zoffnen = t("Zoffnen");
    Z.DBhebensenken = t("DBhebensenken");
    Z.Sagewagen = t("Sagewagen");
    Z.SDheben = t("SDheben");
    Z.SDsenken = t("SDsenken");
    Z.RSBzeit = t("RSBzeit");
    Z.PosZ = t("PosZ");
    Z.maxSchnitthohe = t("maxSchnitthohe");
    Z.maxFrastiefe = t("maxFrastiefe");
    Z.RustZeitWSchnitt = t("RustZeitWSchnitt");
    Z.PosZeitWSchnitt = t("PosZeitWSchnitt");
}

void InitNewMOrd(TMOrd& M, const std::string& Material, const std::string& NCName, Currency Thickness)
{
    M = TMOrd();
    M.Zustand = -1;
    M.Material = Material;
    M.NCName = NCName;
    M.Materialstarke = Thickness;
    M.STDLange = DefSTD.Lange;
    M.STDBreite = DefSTD.Breite;
    M.STDPrioritat = DefSTD.Prioritat;
    M.STDBlinks = DefSTD.Blinks;
    M.STDBrechts = DefSTD.Brechts;
    M.STDBvorne = DefSTD.Bvorne;
    M.STDBhinten = DefSTD.Bhinten;
    M.Param = DefMatParam;
    M.Kennzahl = 1;
    if (!KonfigDatei.empty())
        LoadZeitdaten(M.Zeitdaten, KonfigDatei);
}

std::size_t CountOrderRows(std::string_view Bytes)
{
    // A row's line starts with E in every code page: the bytes need no
    // decoding to be counted.
    std::size_t rows = 0;
    std::string_view L;
    for (TTextLines lines(Bytes, 0, false); lines.Next(L);)
        rows += !L.empty() && L[0] == 'E';
    return rows;
}

void MakeRowIdsUnique(TOrdDat& Ord)
{
    auto& rows = Ord.Elemente;
    int32_t C = 1;
    for (const auto& r : rows)
        C = std::max(C, r->Nr);
    // Block members by material and row id, built at the first repeated id.
    // A member that followed one row's new id is not found again under the
    // old one, just as a pass over every block would not find it.
    std::unordered_map<std::string, std::unordered_map<int32_t, std::vector<TBlockTeil*>>> members;
    bool indexed = false;
    auto materialKey = [](const std::string& m) {
        return QString::fromStdString(TrimText(m)).toCaseFolded().toStdString();
    };
    std::unordered_set<int32_t> seen;
    std::unordered_set<int32_t> allIds;
    int32_t freeId = 1;
    for (auto& r : rows) {
        TSTKL& row = *r;
        if (seen.insert(row.Nr).second)
            continue;
        if (!indexed) {
            for (auto& b : Ord.Blocke)
                for (auto& t : b->Teile)
                    members[materialKey(b->Material.str())][t.TeilNr].push_back(&t);
            indexed = true;
        }
        const int32_t oldId = row.Nr;
        int32_t newId = 0;
        if (C < std::numeric_limits<int32_t>::max()) {
            newId = C + 1;
        } else {
            // No id above the largest one: the lowest one no row has.
            if (allIds.empty())
                for (const auto& other : rows)
                    allIds.insert(other->Nr);
            while (allIds.count(freeId))
                ++freeId;
            newId = freeId;
            allIds.insert(newId);
        }
        const auto m = members.find(materialKey(row.Plakb.str()));
        if (m != members.end()) {
            const auto old = m->second.find(oldId);
            if (old != m->second.end()) {
                std::vector<TBlockTeil*> moved = std::move(old->second);
                m->second.erase(old);
                for (TBlockTeil* t : moved)
                    t->TeilNr = newId;
                m->second[newId] = std::move(moved);
            }
        }
        row.Nr = newId;
        seen.insert(newId);
        C = std::max(C, newId);
    }
}

void SortRowsByListPos(TOrdDat& Ord)
{
    std::stable_sort(Ord.Elemente.begin(), Ord.Elemente.end(),
                     [](const auto& a, const auto& b) { return a->ZeilenNr < b->ZeilenNr; });
}


namespace {

// One pass of the per-file loop. NCOverride is used in a collective order.
bool loadOneFile(TOrderDoc& Doc, const std::string& FileName, bool Collective, const std::string* NCOverride,
                 TOrderUi* Ui)
{
    TOrdDat& Ord = Doc.Ord;
    // Not read while another process saves the order: the file and its
    // companions are of one save.
    FileGroupLock reading;
    if (const std::string refused = LockOrderForReading(reading, FileName); !refused.empty()) {
        ShowMessage(Ui, refused, MsgBoxCaption, MbIconError);
        makeUntitled(Doc);
        return false;
    }
    // FindOrderFiles has looked for the journal in any letter case already.
    finishFileGroup(orderJournal(folderPart(FileName), baseNamePart(FileName)));
    const bool first = !Collective && SameTextTrim(extensionOf(FileName), ".S01");
    const bool writable = ::access(FileName.c_str(), W_OK) == 0;
    if (first) {
        // The first file is held while the window lives: deny-write when it
        // may be written, shared read-only otherwise.
        FileRegistry& reg = FileRegistry::instance();
        if (!fileExists(FileName)) {
            ShowMessage(Ui, NoZugriff, MsgBoxCaption, MbIconError);
            makeUntitled(Doc);
            return false;
        }
        if (!Doc.HeldFile.empty() && Doc.HeldFile != FileName)
            Doc.ReleaseFile();
        if (!reg.acquire(FileName, &Doc, writable ? FileShare::DenyWrite : FileShare::ReadOnly)) {
            ShowMessage(Ui, fileNamePart(FileName) + " " + Writeprotect1, MsgBoxCaption, MbOk);
            makeUntitled(Doc);
            return false;
        }
        Doc.HeldFile = FileName;
        Doc.OrderFileName = FileName;
    }
    // A file that cannot be read stops the reading; one larger than any
    // order's is named.
    auto unreadable = [&](const std::string& Path) {
        const int err = errno;
        ShowMessage(Ui, NotReadMessage(fileNamePart(Path), err, NoZugriff), MsgBoxCaption, MbIconError);
        makeUntitled(Doc);
        return false;
    };
    std::string bytes;
    if (!readAllBytes(FileName, bytes))
        return unreadable(FileName);
    // An order with more rows than the program holds is refused before any
    // row is built, its companions not even read: 64 MB of short rows
    // would take gigabytes as rows.
    if (const std::size_t rows = Ord.Elemente.size() + CountOrderRows(bytes); rows > MaxOrderRows) {
        ShowMessage(Ui, TooManyOrderRowsMessage(fileNamePart(FileName), rows), MsgBoxCaption, MbIconError);
        makeUntitled(Doc);
        return false;
    }
    std::string nBytes, zBytes, fBytes;
    bool hasN = false, hasZ = false, hasF = false;
    std::string companion;
    if (!readCompanion(FileName, 'N', nBytes, hasN, companion) || !readCompanion(FileName, 'Z', zBytes, hasZ, companion)
        || !readCompanion(FileName, 'F', fBytes, hasF, companion))
        return unreadable(companion);
    // The ids of the rows, whose companion lines are kept.
    std::unordered_set<int32_t> rowIds;
    {
        std::string L;
        for (TTextLines lines(bytes); lines.Next(L);)
            if (!L.empty() && L[0] == 'E')
                rowIds.insert(intField(2, L));
    }
    // A number beyond 32 bits reads as 0 (or as a value no field takes):
    // the file is said so, and a save asks before it writes what was read.
    std::string beyond;
    auto checkNumbers = [&beyond](const std::string& Line) {
        if (beyond.empty() && HoldsNumberBeyond32Bits(Line))
            beyond = Line;
    };
    const LineIndex nIndex = indexLines(nBytes, 0, nullptr, rowIds, checkNumbers);
    const LineIndex zIndex = indexLines(zBytes, 2, "G", rowIds, checkNumbers);
    const LineIndex fIndex = indexLines(fBytes, 0, nullptr, rowIds, checkNumbers);
    TTextLines nLines(nBytes), zLines(zBytes), fLines(fBytes);
    std::string n, z, f; // a companion line read again
    std::vector<ReadBeyond> beyondLines;
    const std::string shownName = fileNamePart(FileName);
    auto noteBeyond = [&](char Kind, const std::string& Line, char Companion = 0) -> ReadBeyond* {
        if (!HoldsNumberBeyond32Bits(Line))
            return nullptr;
        ReadBeyond b;
        b.kind = Kind;
        b.file = Companion ? fileNamePart(CompanionFileName(FileName, Companion)) : shownName;
        b.line = Line;
        beyondLines.push_back(std::move(b));
        return &beyondLines.back();
    };
    // The last header line read.
    std::string header;
    bool hasHeader = false;

    std::string material;
    Currency thickness;
    std::string ncName;
    bool anyRow = false;
    // Rows or blocks read under the current material (before any header:
    // under the empty one).
    bool anyContent = false;
    TBlock* openBlock = nullptr;
    const std::string fileBase = baseNamePart(FileName);
    const std::size_t rowsBefore = Ord.Elemente.size();
    const std::size_t blocksBefore = Ord.Blocke.size();

    // The non-empty lines counted from 0: the settings lines are the 5th
    // and the 6th.
    std::size_t i = 0;
    std::string L;
    for (TTextLines lines(bytes); lines.Next(L);) {
        if (L.empty())
            continue;
        if (i == 4)
            readSettings1(L, Ord.Param);
        else if (i == 5)
            readSettings2(L, Ord.Param);
        const char c = L[0];
        if (i == 4 || i == 5 || c == '"' || c == 'E' || c == 'B')
            checkNumbers(L);
        if (i == 4 || i == 5)
            noteBeyond(i == 4 ? '1' : '2', L);
        if (c == '"') {
            const std::string next = cutToChars(strField(3, L), 63);
            // The file keeps one material: rows under another header would
            // have no file to be saved to and be lost with the next save.
            if (anyContent && !SameTextTrim(next, material)) {
                Ord.Elemente.resize(rowsBefore);
                Ord.Blocke.resize(blocksBefore);
                ShowMessage(Ui,
                            "Die Auftragsdatei " + fileNamePart(FileName)
                                + " ist beschädigt (Zeilen vor der Kopfzeile oder mehrere Kopfzeilen) und wird "
                                  "nicht geöffnet!",
                            MsgBoxCaption, MbIconError);
                makeUntitled(Doc);
                return false;
            }
            material = next;
            thickness = tenths(4, L);
            header = L;
            hasHeader = true;
            if (!Collective)
                ncName = strField(5, L);
        } else if (c == 'E') {
            auto row = std::make_unique<TSTKL>();
            TSTKL& E = *row;
            InitSTKL(E);
            E.Plakb = material;
            readELine(L, E);
            E.AuftrName = fileBase;
            E.GehrungDaten = bothAboveZero(E.Gehrung1L, E.Gehrung1Q) || bothAboveZero(E.Gehrung2L, E.Gehrung2Q)
                || bothAboveZero(E.Gehrung3L, E.Gehrung3Q) || bothAboveZero(E.Gehrung4L, E.Gehrung4Q);
            if (ReadBeyond* b = noteBeyond('E', L))
                b->row = &E;
            if (hasN) {
                E.Nuten.clear();
                if (const auto* own = linesOf(nIndex, E.Nr))
                    for (const std::uint32_t at : *own) {
                        lineAt(nLines, at, n);
                        if (ReadBeyond* b = noteBeyond('N', n, 'N')) {
                            b->row = &E;
                            b->index = E.Nuten.size();
                        }
                        TNut t;
                        t.NutArt = intField(5, n);
                        t.NutWert1 = tenths(6, n);
                        t.NutWert2 = tenths(7, n);
                        t.NutWert3 = tenths(8, n);
                        t.NutWert4 = tenths(9, n);
                        t.NutWert6 = tenths(10, n);
                        t.NutZahl = intField(11, n);
                        t.NutWert5 = tenths(12, n);
                        E.Nuten.push_back(t);
                    }
                E.NutDaten = !E.Nuten.empty();
            }
            const std::vector<std::uint32_t>* zOwn = hasZ ? linesOf(zIndex, E.Nr) : nullptr;
            if (zOwn) {
                lineAt(zLines, zOwn->front(), z);
                readZLine(z, E, Ord);
                if (ReadBeyond* b = noteBeyond('Z', z, 'Z'))
                    b->row = &E;
            } else {
                E.GWhinten = E.GWvorne = E.GWlinks = E.GWrechts = Currency();
                E.GWEcke1 = E.GWEcke2 = E.GWEcke3 = E.GWEcke4 = Currency();
            }
            E.GWDaten = E.GWhinten.raw != 0 || E.GWvorne.raw != 0 || E.GWlinks.raw != 0 || E.GWrechts.raw != 0
                || E.GWEcke1.raw != 0 || E.GWEcke2.raw != 0 || E.GWEcke3.raw != 0 || E.GWEcke4.raw != 0;
            E.AusbDaten = is12(E.KanteAusbML) || is12(E.KanteAusbMR) || is12(E.KanteAusbMV) || is12(E.KanteAusbMH)
                || is12(E.KanteAusbGWHL) || is12(E.KanteAusbGWHR) || is12(E.KanteAusbGWVL) || is12(E.KanteAusbGWVR);
            if (hasF) {
                std::size_t filled = 0;
                if (const auto* own = linesOf(fIndex, E.Nr))
                    for (const std::uint32_t at : *own) {
                        if (filled >= E.Fenster.size())
                            break;
                        lineAt(fLines, at, f);
                        // A line without both sizes is no window: the writer
                        // never writes one, so it takes no entry either (it
                        // would be dropped at the next save and the windows
                        // after it would move up one entry).
                        TFenster w;
                        w.FensterWert1 = tenths(6, f);
                        w.FensterWert2 = tenths(7, f);
                        w.FensterWert4 = tenths(8, f);
                        w.FensterWert3 = tenths(9, f);
                        if (w.FensterWert3.raw <= 0 || w.FensterWert4.raw <= 0)
                            continue;
                        if (ReadBeyond* b = noteBeyond('F', f, 'F')) {
                            b->row = &E;
                            b->index = filled;
                        }
                        E.Fenster[filled++] = w;
                    }
                for (std::size_t k = filled; k < E.Fenster.size(); ++k)
                    E.Fenster[k] = TFenster();
                E.FensterDaten = filled > 0;
            }
            Ord.Elemente.push_back(std::move(row));
            anyRow = true;
            anyContent = true;
        } else if (c == 'B') {
            anyContent = true;
            const int nr = intField(2, L);
            if (openBlock && openBlock->Nr == nr) {
                TBlockTeil t;
                t.BlockNr = nr;
                t.TeilNr = intField(3, L);
                t.Lange = tenths(4, L);
                t.Breite = tenths(5, L);
                t.Schalter = intField(8, L) == 1;
                openBlock->Teile.push_back(t);
                if (ReadBeyond* b = noteBeyond('b', L)) {
                    b->block = openBlock;
                    b->index = openBlock->Teile.size() - 1;
                }
            } else {
                auto b = std::make_unique<TBlock>();
                b->Nr = nr;
                b->Lange = tenths(4, L);
                b->Breite = tenths(5, L);
                b->Stuck = intField(6, L);
                const int bits = intField(7, L);
                b->Kante1 = (bits & 1) != 0;
                b->Kante2 = (bits & 2) != 0;
                b->Kante3 = (bits & 4) != 0;
                b->Kante4 = (bits & 8) != 0;
                b->Material = material;
                openBlock = b.get();
                if (ReadBeyond* r = noteBeyond('B', L))
                    r->block = openBlock;
                Ord.Blocke.push_back(std::move(b));
            }
        }
        ++i;
    }

    if (NCOverride)
        ncName = *NCOverride;
    if (anyRow) {
        if (TMOrd* m = findMaterial(Ord, material)) {
            m->NCName = ncName;
        } else {
            auto rec = std::make_unique<TMOrd>();
            InitNewMOrd(*rec, material, ncName, thickness);
            // The header's thickness is taken by a new record only.
            if (hasHeader)
                if (ReadBeyond* b = noteBeyond('H', header))
                    b->material = rec.get();
            Ord.Materialien.push_back(std::move(rec));
        }
    }
    if (!beyond.empty()) {
        if (Doc.NumberBeyondRange.empty())
            Doc.NumberBeyondRange = beyond;
        ShowMessage(Ui, numbersBeyondMessage(FileName, beyond), MsgBoxCaption, MbIconInformation);
    }
    MakeRowIdsUnique(Ord);
    SortRowsByListPos(Ord);
    // The settings line reads a series factor of 0 as 1; an order without
    // that line (or read into a document with no settings yet, as a
    // collective order is) holds the same, so that what is cut and what is
    // read back after a save agree.
    if (Ord.Param.Serienfaktor == 0)
        Ord.Param.Serienfaktor = 1;
    noteUnreadLines(Doc, beyondLines);
    return true;
}

} // namespace

bool LoadOrderFile(TOrderDoc& Doc, const std::string& FileName, bool Collective, TOrderUi* Ui)
{
    Doc.CollectiveOrders.clear();
    if (Collective)
        return LoadCollectiveOrder(Doc, FileName, Ui);
    return loadOneFile(Doc, FileName, false, nullptr, Ui);
}

bool LoadOrderFileOfCollective(TOrderDoc& Doc, const std::string& FileName, const std::string& NCName, TOrderUi* Ui)
{
    return loadOneFile(Doc, FileName, true, &NCName, Ui);
}

} // namespace velto
