#include "order/OrderFiles.h"

#include "order/CollectiveOrder.h"

#include "common/Defaults.h"
#include "common/FileMessages.h"
#include "common/FieldText.h"
#include "common/Ini.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/Units.h"
#include "common/Version.h"
#include "platform/CaseFold.h"
#include "platform/CodePage.h"
#include "platform/FileRegistry.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"

#include <QString>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include <fcntl.h>
#include <unistd.h>

namespace velto {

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

std::string num(std::int64_t v)
{
    return std::to_string(v);
}

// Text as it may stand between the double quotes of a line: the files have
// no escape for a quote or a line break.
std::string q(const std::string& Text)
{
    std::string out = "\"";
    for (char c : Text)
        out += c == '"' ? '\'' : (c == '\r' || c == '\n') ? ' ' : c;
    out += '"';
    return out;
}

char flag(bool b)
{
    return b ? '1' : '0';
}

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

// The name part before the extension is exactly Base, letter case aside
// (a listing by pattern also matches names where Base holds "*" or "?").
bool hasBase(const std::string& Name, const std::string& Base)
{
    if (Name.size() <= Base.size())
        return false;
    for (std::size_t i = 0; i < Base.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(Name[i])) != std::tolower(static_cast<unsigned char>(Base[i])))
            return false;
    return true;
}

bool isOrderExtension(const std::string& Ext)
{
    if (Ext.size() < 3 || Ext[0] != '.' || (Ext[1] != 'S' && Ext[1] != 's'))
        return false;
    for (std::size_t i = 2; i < Ext.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(Ext[i])))
            return false;
    return true;
}

// The non-empty lines of a file, as ReadFileLine gives them (line ends by
// its rule, decoded as the file announces), read in one go. False (errno
// set) when it cannot be read: a pipe or a folder standing at an order
// file's name is refused, not waited for, and so is a file larger than any
// order's.
bool readAllLines(const std::string& Path, std::vector<std::string>& Lines)
{
    std::string bytes;
    int err = 0;
    if (!readFileBytes(Path, bytes, &err)) {
        errno = err;
        return false;
    }
    Lines = DecodeLines(bytes, true);
    return true;
}

// A companion file's lines. Present false when it does not exist; false
// (errno set, Path the file) when it exists but cannot be read.
bool readCompanion(const std::string& OrderFile, char Letter, std::vector<std::string>& Lines, bool& Present,
                   std::string& Path)
{
    Path = resolveNoCase(CompanionFileName(OrderFile, Letter));
    Present = !Path.empty();
    return !Present || readAllLines(Path, Lines);
}

void makeUntitled(TOrderDoc& Doc)
{
    Doc.ReleaseFile();
    Doc.OrderFileName = UnbekanntName;
    Doc.Ord.Name = UnbekanntName;
    Doc.Ord.AuftrDatei = UnbekanntName;
}

// The journal of an order's save: hidden, beside the order's files.
std::string orderJournal(const std::string& Folder, const std::string& Base)
{
    return joinPath(Folder, "." + Base + ".journal");
}

} // namespace

// A save that was interrupted once all its new files were written is
// completed before the order is read or written again, so that the files
// are all of one save.
void finishInterruptedSave(const std::string& Folder, const std::string& Base)
{
    const std::string journal = findFileNoCase(Folder.empty() ? "./" : Folder, "." + Base + ".journal");
    if (!journal.empty())
        finishFileGroup(journal);
}

namespace {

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
// vorne-links, vorne-rechts.
constexpr int cornerEdge[4] = {KanteHintenLinks, KanteHintenRechts, KanteVorneLinks, KanteVorneRechts};

// The companion lines of a file by the row id they belong to, in file
// order, so that reading a row looks at its own lines only.
using LineIndex = std::unordered_map<int32_t, std::vector<std::size_t>>;

LineIndex indexLines(const std::vector<std::string>& Lines, int IdField, const char* Tag)
{
    LineIndex index;
    for (std::size_t i = 0; i < Lines.size(); ++i)
        if (!Tag || HasTag(Lines[i], Tag))
            index[intField(IdField, Lines[i])].push_back(i);
    return index;
}

const std::vector<std::size_t>* linesOf(const LineIndex& Index, int32_t Id)
{
    const auto it = Index.find(Id);
    return it == Index.end() ? nullptr : &it->second;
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

// ---- Names ----

std::string OrderFileExtension(int k)
{
    if (k <= 9)
        return ".S0" + std::to_string(k < 1 ? 1 : k);
    return ".S" + std::to_string(k);
}

std::string CompanionFileName(const std::string& OrderFile, char Letter)
{
    const std::size_t slash = OrderFile.rfind('/');
    const std::size_t dot = OrderFile.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 >= OrderFile.size())
        return OrderFile;
    std::string out = OrderFile;
    out[dot + 1] = Letter;
    return out;
}

bool IsValidOrderName(const std::string& Name)
{
    if (Name.empty() || Name.find("..") != std::string::npos)
        return false;
    for (unsigned char c : Name)
        if (c == '/' || c == '\\' || c == '"' || c < 0x20 || c == 0x7f)
            return false;
    return isPlainFileName(Name);
}

std::vector<std::string> FindOrderFiles(const std::string& Folder, const std::string& Base)
{
    std::vector<std::string> out;
    if (!IsValidOrderName(Base))
        return out;
    finishInterruptedSave(Folder, Base);
    for (const std::string& name : listFilesNoCase(Folder, Base + ".S*")) {
        if (!hasBase(name, Base))
            continue;
        const std::string ext = name.substr(Base.size());
        if (!isOrderExtension(ext))
            continue;
        if (ext == ".S00" || ext == ".s00")
            continue;
        out.push_back(joinPath(Folder, name));
    }
    return out;
}

namespace {

// The part of the NC programs' names that an order or collective order
// named Base gives them, compared without regard to case.
std::string ncNameKey(const std::string& Base)
{
    return foldCase(NCBaseName(Base, std::string()));
}

} // namespace

std::vector<std::string> NcNamesakes(const std::string& Folder, const std::string& Base)
{
    std::vector<std::string> out;
    const std::string folder = Folder.empty() ? std::string("./") : Folder;
    const std::string key = ncNameKey(Base);
    for (const std::string& name : listFilesNoCase(folder, "*.S*")) {
        const std::size_t dot = name.rfind('.');
        if (dot == std::string::npos || !isOrderExtension(name.substr(dot)))
            continue;
        if (ncNameKey(name.substr(0, dot)) == key)
            out.push_back(joinPath(folder, name));
    }
    return out;
}

std::string OrderBaseNameTaken(const std::string& Folder, const std::string& Base, bool Collective)
{
    for (const std::string& path : NcNamesakes(Folder, Base)) {
        const std::string name = fileNamePart(path);
        const std::size_t dot = name.rfind('.');
        const bool collective = name.compare(dot + 2, std::string::npos, "00") == 0;
        if (collective != Collective || !equalsNoCase(name.substr(0, dot), Base))
            return path;
    }
    return std::string();
}

std::string BaseNameTakenMessage(const std::string& Taken)
{
    return fileNamePart(Taken) + "  " + FileExist1 + "\r" + LangText("FORMMAIN", "NameVergeben");
}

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

// A line read with a number beyond 32 bits, and what it was read into.
struct ReadBeyond {
    char kind = 0; // as TUnreadLine::Kind
    TSTKL* row = nullptr;
    TMOrd* material = nullptr;
    TBlock* block = nullptr;
    std::size_t index = 0;
    std::string file;
    const std::string* line = nullptr;
};

// Notes in Doc the fields of Lines that the order, as read, holds otherwise
// than the file did (defined with the writer, whose lines it compares).
void noteUnreadLines(TOrderDoc& Doc, const std::vector<ReadBeyond>& Lines);

// One pass of the per-file loop. NCOverride is used in a collective order.
bool loadOneFile(TOrderDoc& Doc, const std::string& FileName, bool Collective, const std::string* NCOverride,
                 TOrderUi* Ui)
{
    TOrdDat& Ord = Doc.Ord;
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
    std::vector<std::string> lines;
    if (!readAllLines(FileName, lines))
        return unreadable(FileName);
    std::vector<std::string> nLines, zLines, fLines;
    bool hasN = false, hasZ = false, hasF = false;
    std::string companion;
    if (!readCompanion(FileName, 'N', nLines, hasN, companion) || !readCompanion(FileName, 'Z', zLines, hasZ, companion)
        || !readCompanion(FileName, 'F', fLines, hasF, companion))
        return unreadable(companion);
    const LineIndex nIndex = indexLines(nLines, 0, nullptr);
    const LineIndex zIndex = indexLines(zLines, 2, "G");
    const LineIndex fIndex = indexLines(fLines, 0, nullptr);
    // A number beyond 32 bits reads as 0 (or as a value no field takes):
    // the file is said so, and a save asks before it writes what was read.
    std::string beyond;
    auto checkNumbers = [&beyond](const std::string& Line) {
        if (beyond.empty() && HoldsNumberBeyond32Bits(Line))
            beyond = Line;
    };
    for (const std::vector<std::string>* companion : {&nLines, &zLines, &fLines})
        for (const std::string& l : *companion)
            checkNumbers(l);
    std::vector<ReadBeyond> beyondLines;
    const std::string shownName = fileNamePart(FileName);
    auto noteBeyond = [&](char Kind, const std::string& Line, char Companion = 0) -> ReadBeyond* {
        if (!HoldsNumberBeyond32Bits(Line))
            return nullptr;
        ReadBeyond b;
        b.kind = Kind;
        b.file = Companion ? fileNamePart(CompanionFileName(FileName, Companion)) : shownName;
        b.line = &Line;
        beyondLines.push_back(b);
        return &beyondLines.back();
    };
    const std::string* header = nullptr;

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

    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& L = lines[i];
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
            header = &L;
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
                    for (std::size_t li : *own) {
                        const std::string& n = nLines[li];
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
            const std::vector<std::size_t>* zOwn = hasZ ? linesOf(zIndex, E.Nr) : nullptr;
            if (zOwn) {
                readZLine(zLines[zOwn->front()], E, Ord);
                if (ReadBeyond* b = noteBeyond('Z', zLines[zOwn->front()], 'Z'))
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
                    for (std::size_t li : *own) {
                        if (filled >= E.Fenster.size())
                            break;
                        const std::string& f = fLines[li];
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
            if (header)
                if (ReadBeyond* b = noteBeyond('H', *header))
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

// ---- Writing ----

namespace {

bool rowOf(const TSTKL& E, const TMOrd& M)
{
    return SameTextTrim(E.Plakb.str(), M.Material.str());
}

std::string settings1(const TOrdParam& P)
{
    std::string s;
    auto add = [&](std::int64_t v) { if (!s.empty()) s += ' '; s += num(v); };
    add(P.Plattenstapel);
    add(P.Schnittstufe);
    add(P.FertigSchnittzuschlaglangs.toTenths());
    add(P.Fertigschnittzuschlagquer.toTenths());
    add(P.RestBrechts.toTenths());
    add(P.RestBlinks.toTenths());
    add(P.RestBhinten.toTenths());
    add(P.RestBvorne.toTenths());
    add(P.RestLange.toTenths());
    add(P.RestFlache.toThousandths());
    add(P.Nachschnittab.toTenths());
    add(P.aussenlange.toTenths());
    add(P.SPFSStreifenbreite.toTenths());
    add(P.SPFSSaumung.toTenths());
    add(P.Sageblattstarke.toHundredths());
    add(P.maxSchnittlange.toTenths());
    add(P.maxSchnittbreite.toTenths());
    add(P.Serienfaktor);
    add(P.verwertbareRestlange.toTenths());
    add(P.maxAbfalllange.toTenths());
    return s;
}

std::string settings2(const TOrdParam& P)
{
    std::string d;
    auto b = [&](bool v) { d += flag(v); };
    auto i = [&](int v) { d += num(v); };
    b(P.Ausschieben);
    b(P.Grundstellung);
    b(P.VorritzsageLQ);
    b(P.VorritzsageQ);
    b(P.Seitendruck);
    b(P.Finger);
    b(P.OrdSchalter2);
    b(P.Zuschnittetiketten);
    b(P.Formatschnittetiketten);
    b(P.Restetiketten);
    b(P.OrdSchalter3);
    b(P.Langsausrichter);
    b(P.Querausrichter);
    d += "00";
    b(P.Resteverwenden);
    i(P.OrdZahl3);
    i(P.OrdZahl4);
    i(P.fachdrehen);
    d += '1';
    i(P.Optimierungsstufe);
    d += "000000000";
    b(P.Restezuerst);
    i(P.OrdZahl5);
    b(P.Plattensaumungaus);
    b(P.DefSchnittgeschwindigkeit);
    b(P.DefSagedrehzahl);
    i(P.Restezusammen);
    i(P.Abfallezusammen);
    b(P.Materialparameterverwenden);
    b(P.Fverwenden);
    b(P.Abfallklappe);
    b(P.SVElemente);
    b(P.Sageblattkuhlung);
    return num(P.Beschickung) + " 1 " + num(P.Festwert) + " " + flag(P.Bezeichnungsliste) + " " + flag(P.Kantenliste)
        + " 0 " + flag(P.Belagsliste) + " " + num(P.Anschnitt) + " " + num(P.Restlage) + " "
        + (P.AnleimerinZangen ? "0" : "1") + " " + (P.OrdSchalter1 ? "0" : "1") + " " + num(P.OrdZahl2) + " \"" + d
        + "\" " + q(P.Zusatztext.str());
}

std::string eLine(const TSTKL& E)
{
    static constexpr int side[4] = {KanteVorne, KanteHinten, KanteLinks, KanteRechts};
    std::string s = "E " + num(E.Nr) + " " + num(E.ElNr) + " " + q(E.AufPos.str()) + " " + num(E.stuck) + " "
        + num(E.Zuslange.toTenths()) + " " + num(E.Zusbreite.toTenths());
    for (int k : side)
        s += " " + num(E.Kanten[k].saum.toTenths());
    for (int k : side)
        s += " " + num(E.Kanten[k].dicke.toTenths());
    for (int k : side)
        s += " " + num(E.Kanten[k].art);
    // A row without optimisation sizes is written with its cut sizes.
    const Currency optL = E.Optlange.raw == 0 ? E.Zuslange : E.Optlange;
    const Currency optB = E.Optbreite.raw == 0 ? E.Zusbreite : E.Optbreite;
    s += " " + num(optL.toTenths()) + " " + num(optB.toTenths()) + " " + num(E.Zahl1) + " "
        + num(E.Zahl2) + " " + num(E.Status) + " " + q(E.Auftrag.str()) + " " + q(E.Teilbez.str());
    for (int k : side)
        s += " " + q(E.Kanten[k].kb.str());
    for (int k : side)
        s += " " + q(E.Kanten[k].info.str());
    s += " " + q(E.Belagikb.str()) + " " + q(E.Belagakb.str()) + " " + q(E.Zusinfo.str()) + " \"" + flag(E.drehbar)
        + flag(E.verwenden) + flag(E.OptStatus) + flag(E.FSWZ) + "\"";
    for (int k : side)
        s += " " + num(E.Kanten[k].Ub.toTenths());
    s += " " + num(E.KanteAusbVR) + " " + num(E.KanteAusbHR) + " " + num(E.KanteAusbVL) + " " + num(E.KanteAusbHL);
    s += " " + num(E.KanteAusbMV) + " " + num(E.KanteAusbMH) + " " + num(E.KanteAusbML) + " " + num(E.KanteAusbMR);
    s += " " + q(E.TInfo1.str()) + " " + q(E.TInfo2.str());
    for (Currency g : {E.Gehrung1L, E.Gehrung1Q, E.Gehrung2L, E.Gehrung2Q, E.Gehrung3L, E.Gehrung3Q, E.Gehrung4L,
                       E.Gehrung4Q})
        s += " " + num(g.toTenths());
    return s;
}

std::string zLine(const TSTKL& E, bool ErsterStreifen, std::size_t Pos)
{
    std::string s = "E " + num(E.Nr) + " G";
    for (Currency a : {E.GWlinks, E.GWrechts, E.GWvorne, E.GWhinten, E.GWEcke1, E.GWEcke2, E.GWEcke4, E.GWEcke3})
        s += " " + num(a.toHundredths());
    s += " K " + num(E.KanteAusbGWHL) + " " + num(E.KanteAusbGWHR) + " " + num(E.KanteAusbGWVL) + " "
        + num(E.KanteAusbGWVR);
    for (int k : cornerEdge)
        s += " " + num(E.Kanten[k].saum.toTenths());
    for (int k : cornerEdge)
        s += " " + num(E.Kanten[k].dicke.toTenths());
    for (int k : cornerEdge)
        s += " " + num(E.Kanten[k].Ub.toTenths());
    for (int k : cornerEdge)
        s += " " + num(E.Kanten[k].art);
    for (int k : cornerEdge)
        s += " " + q(E.Kanten[k].kb.str());
    for (int k : cornerEdge)
        s += " " + q(E.Kanten[k].info.str());
    s += " Z " + std::string(1, flag(ErsterStreifen)) + " z " + num(static_cast<std::int64_t>(Pos));
    return s;
}

std::string headerLine(const TMOrd& M)
{
    return "\"Zuta" + num(OrderFileVersion) + "\" 1 " + q(M.Material.str()) + " " + num(M.Materialstarke.toTenths()) + " "
        + q(M.NCName.str()) + " 100 e";
}

int edgeBits(const TBlock& b)
{
    return (b.Kante1 ? 1 : 0) | (b.Kante2 ? 2 : 0) | (b.Kante3 ? 4 : 0) | (b.Kante4 ? 8 : 0);
}

std::string blockLine(const TBlock& b)
{
    return "B " + num(b.Nr) + " 0 " + num(b.Lange.toTenths()) + " " + num(b.Breite.toTenths()) + " " + num(b.Stuck)
        + " " + num(edgeBits(b)) + " 0";
}

std::string memberLine(const TBlock& b, const TBlockTeil& t)
{
    return "B " + num(b.Nr) + " " + num(t.TeilNr) + " " + num(t.Lange.toTenths()) + " " + num(t.Breite.toTenths())
        + " 0 0 " + flag(t.Schalter);
}

std::string grooveLine(const TSTKL& E, const TNut& n)
{
    return num(E.Nr) + " 2 0 0 " + num(n.NutArt) + " " + num(n.NutWert1.toTenths()) + " " + num(n.NutWert2.toTenths())
        + " " + num(n.NutWert3.toTenths()) + " " + num(n.NutWert4.toTenths()) + " " + num(n.NutWert6.toTenths()) + " "
        + num(n.NutZahl) + " " + num(n.NutWert5.toTenths());
}

// A window slot that holds a window (both sizes above 0) of a row that has
// windows.
bool holdsWindow(const TSTKL& E, std::size_t Slot)
{
    return E.FensterDaten && Slot < E.Fenster.size() && E.Fenster[Slot].FensterWert3.raw > 0
        && E.Fenster[Slot].FensterWert4.raw > 0;
}

std::string windowLine(const TSTKL& E, std::size_t Slot)
{
    const TFenster& w = E.Fenster[Slot];
    return num(E.Nr) + " 1 0 " + num(static_cast<std::int64_t>(Slot + 1)) + " 1 " + num(w.FensterWert1.toTenths()) + " "
        + num(w.FensterWert2.toTenths()) + " " + num(w.FensterWert4.toTenths()) + " " + num(w.FensterWert3.toTenths())
        + " 0 1 0";
}

// ---- Values read otherwise than their files held them ----

// The fields of a line as the readers count them: separated by blanks
// outside double quotes, a run of blanks counting once.
std::vector<std::string> lineFields(const std::string& Line)
{
    std::vector<std::string> out;
    std::string field;
    bool quoted = false;
    for (char c : Line) {
        if (c == '"')
            quoted = !quoted;
        if (c == ' ' && !quoted) {
            if (!field.empty())
                out.push_back(std::move(field));
            field.clear();
            continue;
        }
        field += c;
    }
    if (!field.empty())
        out.push_back(std::move(field));
    return out;
}

// The integer a field starts with, without leading zeros: what a reader
// takes of it. The decimals of a length do not count.
std::string leadingInteger(const std::string& Field)
{
    std::size_t i = 0;
    const bool negative = !Field.empty() && Field[0] == '-';
    if (negative)
        ++i;
    while (i < Field.size() && Field[i] == '0')
        ++i;
    const std::size_t from = i;
    while (i < Field.size() && std::isdigit(static_cast<unsigned char>(Field[i])))
        ++i;
    if (i == from)
        return "0";
    return (negative ? "-" : "") + Field.substr(from, i - from);
}

// Fields that hold no value of the order: ids the writer gives anew,
// constants, a line's place.
bool holdsNoValue(char Kind, std::size_t Field)
{
    auto in = [Field](std::initializer_list<std::size_t> fields) {
        return std::find(fields.begin(), fields.end(), Field) != fields.end();
    };
    switch (Kind) {
    case '2':
        return in({2, 6});
    case 'H':
        return in({1, 2, 6, 7});
    case 'E':
        return in({1, 2});
    case 'N':
        return in({1, 2, 3, 4});
    case 'F':
        return in({1, 2, 3, 4, 5, 10, 11, 12});
    case 'Z':
        return in({1, 2, 3, 12, 41, 43, 44});
    case 'B':
        return in({1, 2, 3, 8});
    case 'b':
        return in({1, 2, 6, 7});
    default:
        return false;
    }
}

// The line a save writes for one thing the order holds; empty when it
// holds none there (a groove, window or member that is gone).
std::string writtenLine(const TOrdDat& Ord, char Kind, const TSTKL* Row, const TMOrd* Material, const TBlock* Block,
                        std::size_t Index)
{
    switch (Kind) {
    case '1':
        return settings1(Ord.Param);
    case '2':
        return settings2(Ord.Param);
    case 'H':
        return Material ? headerLine(*Material) : std::string();
    case 'E':
        return Row ? eLine(*Row) : std::string();
    case 'Z':
        // The row's place (its last field) holds no value of its own.
        return Row ? zLine(*Row, Ord.Param.ErsterStreifenzuerst, 0) : std::string();
    case 'N':
        return Row && Index < Row->Nuten.size() ? grooveLine(*Row, Row->Nuten[Index]) : std::string();
    case 'F':
        return Row && holdsWindow(*Row, Index) ? windowLine(*Row, Index) : std::string();
    case 'B':
        return Block ? blockLine(*Block) : std::string();
    case 'b':
        return Block && Index < Block->Teile.size() ? memberLine(*Block, Block->Teile[Index]) : std::string();
    default:
        return std::string();
    }
}

std::uint64_t nextReadMark()
{
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

void noteUnreadLines(TOrderDoc& Doc, const std::vector<ReadBeyond>& Lines)
{
    for (const ReadBeyond& b : Lines) {
        const std::vector<std::string> read = lineFields(*b.line);
        const std::vector<std::string> written =
            lineFields(writtenLine(Doc.Ord, b.kind, b.row, b.material, b.block, b.index));
        TUnreadLine u;
        for (std::size_t f = 1; f <= read.size() && f <= written.size(); ++f) {
            const std::string& r = read[f - 1];
            if (holdsNoValue(b.kind, f) || !HoldsNumberBeyond32Bits(r)
                || leadingInteger(r) == leadingInteger(written[f - 1]))
                continue;
            u.Fields.emplace_back(f, written[f - 1]);
        }
        if (u.Fields.empty())
            continue;
        u.Kind = b.kind;
        if (b.row) {
            if (b.row->ReadMark == 0)
                b.row->ReadMark = nextReadMark();
            u.Mark = b.row->ReadMark;
        }
        if (b.material) {
            if (b.material->ReadMark == 0)
                b.material->ReadMark = nextReadMark();
            u.Mark = b.material->ReadMark;
        }
        u.Block = b.block;
        u.Index = b.index;
        u.File = b.file;
        u.Line = *b.line;
        Doc.UnreadLines.push_back(std::move(u));
    }
}

// The files of the order Base in Folder now on disk: <Base>.S, .N, .F and
// .Z followed by digits, letter case aside; not the collective order .S00.
std::vector<std::string> familyFiles(const std::string& Folder, const std::string& Base)
{
    std::vector<std::string> out;
    for (const std::string& name : listFilesNoCase(Folder, Base + ".*")) {
        if (!hasBase(name, Base))
            continue;
        const std::string ext = name.substr(Base.size());
        if (ext.size() < 3 || ext[0] != '.')
            continue;
        const char L = static_cast<char>(std::toupper(static_cast<unsigned char>(ext[1])));
        if (L != 'S' && L != 'N' && L != 'F' && L != 'Z')
            continue;
        const std::string digits = ext.substr(2);
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            continue;
        if (digits == "00")
            continue; // a collective order, not part of this order
        out.push_back(joinPath(Folder, name));
    }
    return out;
}

} // namespace

void RemoveDuplicateMaterials(TOrdDat& Ord)
{
    auto& m = Ord.Materialien;
    for (std::size_t i = 0; i < m.size(); ++i)
        for (std::size_t j = m.size(); j-- > i + 1;)
            if (SameTextTrim(m[j]->Material.str(), m[i]->Material.str()))
                m.erase(m.begin() + static_cast<std::ptrdiff_t>(j));
}

std::string FormatOrderFile(TOrdDat& Ord, std::size_t k)
{
    const TMOrd& M = *Ord.Materialien[k];
    std::string out;
    auto line = [&](const std::string& l) { out += l; out += "\r\n"; };
    line(headerLine(M));
    line("A 0 e");
    line("F");
    line("F");
    line(settings1(Ord.Param));
    line(settings2(Ord.Param));
    for (auto& row : Ord.Elemente) {
        TSTKL& E = *row;
        if (!rowOf(E, M))
            continue;
        if (E.Optlange.raw == 0)
            E.Optlange = E.Zuslange;
        if (E.Optbreite.raw == 0)
            E.Optbreite = E.Zusbreite;
        line(eLine(E));
    }
    for (const auto& b : Ord.Blocke) {
        if (!SameTextTrim(b->Material.str(), M.Material.str()))
            continue;
        line(blockLine(*b));
        for (const TBlockTeil& t : b->Teile)
            line(memberLine(*b, t));
    }
    return out;
}

std::string FormatGrooveFile(const TOrdDat& Ord, std::size_t k)
{
    const TMOrd& M = *Ord.Materialien[k];
    std::string out;
    for (const auto& row : Ord.Elemente) {
        if (!rowOf(*row, M))
            continue;
        for (const TNut& n : row->Nuten)
            out += grooveLine(*row, n) + "\r\n";
    }
    return out;
}

std::string FormatWindowFile(const TOrdDat& Ord, std::size_t k)
{
    const TMOrd& M = *Ord.Materialien[k];
    std::string out;
    for (const auto& row : Ord.Elemente) {
        if (!rowOf(*row, M))
            continue;
        for (std::size_t s = 0; s < row->Fenster.size(); ++s)
            if (holdsWindow(*row, s))
                out += windowLine(*row, s) + "\r\n";
    }
    return out;
}

std::string FormatExtraFile(const TOrdDat& Ord, std::size_t k)
{
    const TMOrd& M = *Ord.Materialien[k];
    std::string out;
    for (std::size_t i = 0; i < Ord.Elemente.size(); ++i) {
        const TSTKL& E = *Ord.Elemente[i];
        if (rowOf(E, M))
            out += zLine(E, Ord.Param.ErsterStreifenzuerst, i + 1) + "\r\n";
    }
    return out;
}

const TUnreadLine* FirstUnchangedLine(TOrderDoc& Doc)
{
    if (Doc.UnreadLines.empty())
        return nullptr;
    const TOrdDat& Ord = Doc.Ord;
    std::unordered_multimap<std::uint64_t, const TSTKL*> rows;
    for (const auto& r : Ord.Elemente)
        if (r->ReadMark != 0)
            rows.emplace(r->ReadMark, r.get());
    auto& lines = Doc.UnreadLines;
    for (auto u = lines.begin(); u != lines.end();) {
        // Every line the value is written to now: a copied row holds it too.
        std::vector<std::vector<std::string>> now;
        auto add = [&](const TSTKL* Row, const TMOrd* Material, const TBlock* Block) {
            if (std::string l = writtenLine(Ord, u->Kind, Row, Material, Block, u->Index); !l.empty())
                now.push_back(lineFields(l));
        };
        if (u->Kind == '1' || u->Kind == '2') {
            add(nullptr, nullptr, nullptr);
        } else if (u->Kind == 'H') {
            for (const auto& m : Ord.Materialien)
                if (m->ReadMark == u->Mark)
                    add(nullptr, m.get(), nullptr);
        } else if (u->Kind == 'B' || u->Kind == 'b') {
            for (const auto& b : Ord.Blocke)
                if (b.get() == u->Block)
                    add(nullptr, nullptr, b.get());
        } else {
            const auto [from, to] = rows.equal_range(u->Mark);
            for (auto r = from; r != to; ++r)
                add(r->second, nullptr, nullptr);
        }
        std::erase_if(u->Fields, [&](const auto& f) {
            return std::none_of(now.begin(), now.end(), [&](const std::vector<std::string>& l) {
                return f.first <= l.size() && l[f.first - 1] == f.second;
            });
        });
        if (u->Fields.empty())
            u = lines.erase(u);
        else
            ++u;
    }
    return lines.empty() ? nullptr : &lines.front();
}

bool SaveOrderFile(TOrderDoc& Doc, const std::string& FileName, TOrderUi* Ui)
{
    Doc.SaveDeclined = false;
    TOrdDat& Ord = Doc.Ord;
    RemoveDuplicateMaterials(Ord);
    const std::string base = baseNamePart(FileName);
    if (!IsValidOrderName(base)) {
        ShowMessage(Ui, NoCreat1 + " " + fileNamePart(FileName) + " " + NoCreat2, MsgBoxCaption, MbIconError);
        return false;
    }
    const std::string folder = folderPart(FileName);
    // Not under the name of a collective order, nor of another order whose
    // name gives the same NC programs: the runs of the two would delete and
    // overwrite each other's programs.
    if (const std::string taken = OrderBaseNameTaken(folder, base, false); !taken.empty()) {
        ShowMessage(Ui, BaseNameTakenMessage(taken), MsgBoxCaption, MbIconError);
        return false;
    }
    const std::string stem = joinPath(folder, base);
    FileRegistry& reg = FileRegistry::instance();

    // Another window's order that holds this file is not overwritten.
    const std::string first = stem + OrderFileExtension(1);
    if (!reg.mayWrite(first, &Doc)) {
        ShowMessage(Ui, fileNamePart(first) + " " + Writeprotect1, MsgBoxCaption, MbOk);
        return false;
    }
    finishInterruptedSave(folder, base);
    // Nothing is written in a write-protected folder (no write permission
    // for anyone: a protection that holds for an administrator as well).
    if (isWriteProtected(folder.empty() ? "./" : folder)) {
        ShowMessage(Ui, fileNamePart(first) + " " + Writeprotect1, MsgBoxCaption, MbOk);
        return false;
    }
    // A write-protected file of the order is neither replaced nor removed.
    const std::vector<std::string> old = familyFiles(folder, base);
    for (const std::string& path : old)
        if (isWriteProtected(path)) {
            ShowMessage(Ui, fileNamePart(path) + " " + Writeprotect1, MsgBoxCaption, MbOk);
            return false;
        }
    // Nothing is written while a link, folder or pipe stands at the journal's
    // name.
    if (!journalIsUsable(orderJournal(folder, base))) {
        ShowMessage(Ui, "." + base + ".journal\r" + LangText("ERROR", "JournalNichtDatei1") + "\r"
                        + LangText("ERROR", "JournalNichtDatei2"), MsgBoxCaption, MbIconError);
        return false;
    }
    // Values read as 0 from numbers beyond 32 bits and not changed since
    // are written only when the operator agrees.
    if (const TUnreadLine* u = FirstUnchangedLine(Doc)) {
        if (ShowMessage(Ui, u->File + " " + LangText("Auftr", "ZahlZuGrossSpeichern") + "\r" + cutToChars(u->Line, 80),
                        MsgBoxCaption, MbYesNoWarning)
            != IdYes) {
            Doc.SaveDeclined = true;
            return false;
        }
    }

    // Every file's bytes first. A character the code page cannot hold would
    // be replaced for good: the first file holding one is reported and
    // nothing is written.
    struct OrderFileBytes {
        std::string path, bytes;
        std::string failure; // said when it cannot be written; empty: the caller reports it
    };
    std::vector<OrderFileBytes> files;
    auto encode = [&](const std::string& Path, const std::string& Utf8, std::string Failure) {
        std::string bytes, unwritable;
        if (!encodeCodePageChecked(Utf8, systemCodePage(), bytes, unwritable)) {
            ShowMessage(Ui, UnwritableCharactersMessage(fileNamePart(Path), unwritable), MsgBoxCaption, MbIconError);
            return false;
        }
        files.push_back({Path, std::move(bytes), std::move(Failure)});
        return true;
    };
    if (Ord.Materialien.empty())
        files.push_back({first, std::string(), std::string()});
    for (std::size_t k = 0; k < Ord.Materialien.size(); ++k) {
        const std::string material = Ord.Materialien[k]->Material.str();
        const std::string path = stem + OrderFileExtension(static_cast<int>(k + 1));
        // A failed first file is the caller's to report.
        if (!encode(path, FormatOrderFile(Ord, k),
                    k > 0 ? "Material " + material + " konnte nicht gespeichert werden!" : std::string()))
            return false;
        struct Companion {
            char letter;
            std::string text;
            const char* what;
        };
        const Companion companions[3] = {
            {'N', FormatGrooveFile(Ord, k), "Nuten des Materials "},
            {'F', FormatWindowFile(Ord, k), "Fenster des Materials "},
            {'Z', FormatExtraFile(Ord, k), "Zusatzbearbeitungen des Materials "},
        };
        for (const Companion& c : companions)
            if (!c.text.empty()
                && !encode(CompanionFileName(path, c.letter), c.text,
                           std::string(c.what) + material + " konnten nicht gespeichert werden!"))
                return false;
    }

    // The order is written whole or not at all: every file is written
    // beside its old version first, and only then are they all put in place
    // and the files of materials, grooves or windows the order no longer has
    // removed (see SafeFileGroup).
    SafeFileGroup group(orderJournal(folder, base));
    std::vector<std::string> written;
    for (const OrderFileBytes& f : files) {
        if (!group.add(f.path, f.bytes)) {
            // A device, a pipe or a folder standing at the name (or where a
            // link there leads) is named, whichever file it is.
            if (isNotAPlainFileError(group.error()))
                ShowMessage(Ui, NotAPlainFileMessage(fileNamePart(f.path)), MsgBoxCaption, MbIconError);
            else if (!f.failure.empty())
                ShowMessage(Ui, f.failure, ProgName, MbIconInformation);
            return false;
        }
        written.push_back(f.path);
    }
    for (const std::string& path : old)
        if (std::find(written.begin(), written.end(), path) == written.end() && !reg.isOpen(path))
            group.remove(path);
    if (!group.commit())
        return false;
    // The files hold what the order holds now.
    Doc.UnreadLines.clear();

    if (FileName != Doc.OrderFileName) {
        Doc.ReleaseFile();
        Doc.OrderFileName = FileName;
        Doc.Ord.Name = base;
        Doc.Ord.AuftrDatei = FileName;
    }
    if (reg.acquire(first, &Doc, FileShare::DenyWrite))
        Doc.HeldFile = first;
    else
        Doc.HeldFile.clear();
    return true;
}

} // namespace velto
