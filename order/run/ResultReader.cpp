#include "order/run/ResultReader.h"

#include "common/Language.h"
#include "common/Defaults.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/Units.h"
#include "order/files/OrderFiles.h"
#include "platform/CodePage.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace velto {

namespace {

// Bounds that no result of a real order reaches; a file beyond them is
// damaged and gives no plans (instead of exhausting memory or time).
constexpr int MaxPlans = 10000;              // plans of one material
constexpr int MaxStripPieces = 10000;        // pieces of one K line (item S)
constexpr std::size_t MaxPieces = 500000;    // pieces of all plans of a file

struct Damaged {};

// Tenths of a millimetre to millimetres (exact).
Currency mmFromTenths(int64_t t) { return Currency::fromTenths(t); }

// The first character (not byte) of a text.
std::string firstChar(const std::string& s)
{
    if (s.empty())
        return {};
    return s.substr(0, std::min(s.size(), utf8Length(static_cast<unsigned char>(s[0]))));
}

struct EdgeLetters {
    std::string v, h, l, r;
    EdgeLetters()
        : v(firstChar(LangText("AUFTR", "vorne"))), h(firstChar(LangText("AUFTR", "hinten"))),
          l(firstChar(LangText("AUFTR", "links"))), r(firstChar(LangText("AUFTR", "rechts")))
    {
    }
};

// The four-character edge code: a position holds the side's letter when the
// side has an edge text, else a blank.
std::string edgeCode(const EdgeLetters& E, const std::string& v, const std::string& h, const std::string& l,
                     const std::string& r)
{
    std::string code;
    code += v.empty() ? std::string(" ") : E.v;
    code += h.empty() ? std::string(" ") : E.h;
    code += l.empty() ? std::string(" ") : E.l;
    code += r.empty() ? std::string(" ") : E.r;
    return code;
}

void readHeader(TMOrd& M, const std::string& line)
{
    M.Materialstarke = GetTagCurr(line, "D") / 10;
    M.ErgebnisWert1 = GetTagCurr(line, "s") / 10;
    M.ErgebnisWert2 = static_cast<int32_t>(GetTagCurr(line, "M").toInt());
}

void readPartDescription(TMOrd& M, const std::string& line, const EdgeLetters& E)
{
    TPlanInfo p;
    p.TeilId = GetTagInt(line, "I");
    p.ElNr = GetTagInt(line, "Z");
    const std::string flags = GetTagStr(line, "F");
    p.Typ = 1;
    if (flags.size() > 2 && flags[2] == '1')
        p.Typ = 2;
    if (flags.size() > 3 && flags[3] == '1')
        p.Typ = 3;
    p.Anzahl1 = GetTagInt(line, "s");
    p.Anzahl2 = p.Anzahl1;
    p.Wert_o = GetTagInt(line, "o");
    p.Bezeichnung = GetTagStr(line, "z");
    p.PosText = GetTagStr(line, "p");
    const std::string l = GetTagStr(line, "l"), r = GetTagStr(line, "r");
    const std::string v = GetTagStr(line, "v"), h = GetTagStr(line, "h");
    p.Kantencode = edgeCode(E, v, h, l, r);
    p.KanteL = l;
    p.KanteR = r;
    p.KanteV = v;
    p.KanteH = h;
    p.Lange = mmFromTenths(GetTagInt(line, "H"));
    p.Breite = mmFromTenths(GetTagInt(line, "W"));
    p.DickeV = mmFromTenths(GetTagIntN(line, "d", 1));
    p.DickeH = mmFromTenths(GetTagIntN(line, "d", 2));
    p.DickeL = mmFromTenths(GetTagIntN(line, "d", 3));
    p.DickeR = mmFromTenths(GetTagIntN(line, "d", 4));
    M.PlanInfos.push_back(p);
}

void readBoard(TMOrd& M, const std::string& line)
{
    const int used = GetTagInt(line, "i");
    if (used < 1)
        return;
    TBenutztePlatte b;
    b.Art = line.size() > 1 ? line.substr(1, 1) : std::string();
    // The number directly after the kind letter.
    std::string num;
    for (std::size_t i = 2; i < line.size() && ((line[i] >= '0' && line[i] <= '9') || (i == 2 && line[i] == '-'));
         ++i)
        num += line[i];
    b.Nr = StrToIntStrict(num);
    b.Anzahl = used;
    b.Lange = mmFromTenths(GetTagInt(line, "L"));
    b.Breite = mmFromTenths(GetTagInt(line, "B"));
    b.WertT = mmFromTenths(GetTagInt(line, "T"));
    M.BenutztePlatten.push_back(b);
}

// The totals line, into the totals fields the writer takes its items from.
void readTotals(TMOrd& M, const std::string& line)
{
    TZeitdaten& z = M.Zeitdaten;
    auto secs = [&](const char* tag) { return DigitsToSeconds(GetTagStr(line, tag)); };
    auto amount = [&](const char* tag) { return Currency::fromInt(GetTagInt(line, tag)) / 100; };
    auto whole = [&](const char* tag) { return Currency::fromInt(GetTagInt(line, tag)); };
    z.SumH1 = Currency::fromInt(secs("Z"));
    z.SumI2 = secs("S");
    z.SumI3 = secs("H");
    z.SumI4 = secs("B");
    z.SumH2 = Currency::fromInt(secs("z"));
    z.SumI6 = secs("s");
    z.SumI7 = secs("h");
    z.SumI8 = secs("b");
    z.SumH3 = Currency::fromInt(secs("p"));
    z.SumI10 = secs("c");
    z.SumI11 = secs("w");
    z.SumI12 = secs("a");
    z.SumI1 = static_cast<int32_t>(amount("K").toInt());
    z.SumI5 = static_cast<int32_t>(amount("k").toInt());
    z.SumI9 = static_cast<int32_t>(amount("g").toInt());
    z.SumG1 = whole("L");
    z.SumG2 = whole("l");
    z.SumG3 = whole("f");
    z.SumG4 = whole("d");
}

// The first part description of each part id, and the pieces read so far.
struct ReadState {
    std::unordered_map<int32_t, std::size_t> infoOf;
    std::size_t pieces = 0;
};

const TPlanInfo* findInfo(const TMOrd& M, const ReadState& R, int32_t id)
{
    const auto it = R.infoOf.find(id);
    return it == R.infoOf.end() ? nullptr : &M.PlanInfos[it->second];
}

// Item S of a K line: the number of its pieces (0 counts as 1). A count
// no strip holds marks the file as damaged.
int stripCount(const std::string& line, ReadState& R)
{
    int S = GetTagInt(line, "S");
    if (S == 0)
        S = 1;
    if (S < 0 || S > MaxStripPieces || R.pieces + static_cast<std::size_t>(S) > MaxPieces)
        throw Damaged{};
    R.pieces += static_cast<std::size_t>(S);
    return S;
}

// Pieces of a K line that places parts.
void readPartStrip(TMOrd& M, ReadState& R, TSchnittplan& plan, const std::string& line)
{
    const int S = stripCount(line, R);
    const int32_t id = GetTagInt(line, "I");
    const TPlanInfo* info = findInfo(M, R, id);
    const Currency g1 = mmFromTenths(GetTagIntN(line, "G", 1));
    const Currency g2 = mmFromTenths(GetTagIntN(line, "G", 2));
    const Currency g3 = mmFromTenths(GetTagIntN(line, "G", 3));
    const Currency g4 = mmFromTenths(GetTagIntN(line, "G", 4));
    const int g5 = GetTagIntN(line, "G", 5);
    const Currency k = M.ErgebnisWert1;
    for (int j = 0; j < S; ++j) {
        TVTeil t;
        t.TeilId = id;
        t.Nr = id;
        if (info) {
            t.Nr = info->ElNr;
            t.Typ = info->Typ;
            t.AnzahlPlan = info->Anzahl1;
            t.Teilanzahl = info->Anzahl2;
            t.PosText = info->PosText.str();
            t.Bezeichnung = info->Bezeichnung.str();
            t.Kantencode = info->Kantencode.str();
            t.KanteL = info->KanteL.str();
            t.KanteR = info->KanteR.str();
            t.KanteV = info->KanteV.str();
            t.KanteH = info->KanteH.str();
            t.Lange = info->Lange;
            t.Breite = info->Breite;
            t.DickeV = info->DickeV;
            t.DickeH = info->DickeH;
            t.DickeL = info->DickeL;
            t.DickeR = info->DickeR;
            if (t.Typ == 1)
                t.Art = "E";
            else if (t.Typ == 2)
                t.Art = "B";
            else if (t.Typ == 3)
                t.Art = "F";
        }
        if (g5 == 1) {
            const Currency step = ((g4 - g2) - k * S) / S;
            t.X1 = g1;
            t.X2 = g3 - k;
            t.Y1 = g2 + (k + step) * (S - j - 1);
            t.Y2 = g4 - (k + step) * j - k;
            t.Stapelrichtung = 0;
        } else {
            const Currency step = ((g3 - g1) - k * S) / S;
            t.X1 = g1 + (k + step) * (S - j - 1);
            t.X2 = g3 - (k + step) * j - k;
            t.Y1 = g2;
            t.Y2 = g4 - k;
            t.Stapelrichtung = 1;
        }
        if (t.Typ == 3) {
            TFullteilEintrag f;
            f.Nr = t.Nr;
            f.Lange = t.Lange;
            f.Breite = t.Breite;
            f.Anzahl = 1;
            M.Fullteilliste.push_back(f);
        }
        plan.Teile.push_back(std::move(t));
    }
}

// A K line that records a remnant.
void readRemnantStrip(TMOrd& M, ReadState& R, TSchnittplan& plan, const std::string& line)
{
    const int S = stripCount(line, R);
    TNeuerRest r;
    r.Nr = GetTagIntN(line, "R", 1);
    r.Lange = mmFromTenths(GetTagIntN(line, "R", 2));
    r.Breite = mmFromTenths(GetTagIntN(line, "R", 3));
    r.Anzahl = plan.Anzahl;
    M.NeueReste.push_back(r);
    for (int j = 0; j < S; ++j) {
        TVTeil t;
        t.Typ = 4;
        t.Art = "R";
        t.Nr = r.Nr;
        t.Lange = r.Lange;
        t.Breite = r.Breite;
        t.X1 = mmFromTenths(GetTagIntN(line, "G", 1));
        t.Y1 = mmFromTenths(GetTagIntN(line, "G", 2));
        t.X2 = t.X1 + r.Lange;
        t.Y2 = t.Y1 + r.Breite;
        plan.Teile.push_back(std::move(t));
    }
}

void readPlanHead(const TMOrd& M, TSchnittplan& plan, const std::string& line)
{
    plan.Anzahl = GetTagInt(line, "S");
    const std::string f = GetTagStr(line, "f");
    plan.Kennzeichen = f.size() > 3 && f[3] == '1';
    plan.Lange = mmFromTenths(GetTagInt(line, "L"));
    plan.Breite = mmFromTenths(GetTagInt(line, "B"));
    plan.PlattenNr = GetTagInt(line, "Z");
    plan.PlattenArt = "";
    for (const TBenutztePlatte& b : M.BenutztePlatten) {
        if (b.Nr != plan.PlattenNr)
            continue;
        if ((b.Lange == plan.Lange && b.Breite == plan.Breite) || (b.Lange == plan.Breite && b.Breite == plan.Lange)) {
            plan.PlattenArt = b.Art.str();
            break;
        }
    }
}

// Counts on the plan: every piece gains the number of pieces of its plan
// with the same kind letter and id (itself included).
void countPieces(TSchnittplan& plan)
{
    std::unordered_map<std::string, int32_t> count;
    auto key = [](const TVTeil& t) {
        std::string k = t.Art.str();
        k += '\0';
        k += std::to_string(t.Nr);
        return k;
    };
    for (const TVTeil& t : plan.Teile)
        ++count[key(t)];
    for (TVTeil& t : plan.Teile)
        t.AnzahlPlan += count[key(t)];
}

// The integers of the fields 2, 5, 8 ... of a line (as GetFieldInt takes
// them) in one walk, at most Count of them.
std::vector<int32_t> everyThirdField(const std::string& line, int Count)
{
    std::vector<int32_t> out;
    std::size_t i = 0;
    while (i < line.size() && line[i] == ' ')
        ++i;
    int quotes = 0;
    int separators = 0;
    int wanted = 1; // separators before field 2
    for (; i < line.size() && static_cast<int>(out.size()) < Count; ++i) {
        const char c = line[i];
        if (c == '"')
            ++quotes;
        if (c != ' ' || quotes % 2 != 0)
            continue;
        ++separators;
        if (separators == wanted) {
            std::size_t p = i + 1;
            while (p < line.size() && line[p] == ' ')
                ++p;
            std::size_t e = p;
            while (e < line.size() && std::strchr("-0123456789", line[e]) != nullptr)
                ++e;
            out.push_back(StrToIntStrict(line.substr(p, e - p)));
            wanted += 3;
        }
        if (i + 1 < line.size() && line[i + 1] == ' ')
            --separators; // a run of blanks counts once
    }
    // Fields the line does not have read as 0.
    out.resize(static_cast<std::size_t>(Count), 0);
    return out;
}

void clearResults(TMOrd& M)
{
    M.PlanInfos.clear();
    M.BenutztePlatten.clear();
    M.Fullteilliste.clear();
    M.NeueReste.clear();
    M.Schnittplane.clear();
}

} // namespace

std::string CuttingPlanFile(const TMOrd& M, const std::string& NcFolder)
{
    const std::string name = M.NCName.str() + ".ncr";
    if (M.NCName.str().empty() || !isPlainFileName(name))
        return {};
    return findFileNoCase(NcFolder, name);
}

TNcrRead ReadCuttingPlanFile(TMOrd& M, const std::string& Path)
{
    clearResults(M);
    if (Path.empty())
        return TNcrRead::Missing;
    // The file is taken in at once: its lines are gone through twice and
    // the plans read from their offsets, with no system call per line.
    std::string file;
    if (!readFileBytes(Path, file))
        return TNcrRead::Missing;
    const std::size_t size = file.size();

    std::string line;
    TTextLines(file).Next(line);
    if (line.empty())
        return TNcrRead::EmptyStart;

    // First pass: the plan index.
    std::vector<int32_t> offsets;
    for (TTextLines lines(file); lines.Next(line);) {
        if (line.empty() || line[0] != 'T')
            continue;
        int field = 1;
        int n = GetFieldInt(field, line);
        // Each placeholder takes 15 characters of the line: a damaged count
        // cannot ask for more plans than the line holds.
        n = std::clamp<int>(n, 0, static_cast<int>(line.size() / 15));
        if (n > MaxPlans)
            return TNcrRead::Damaged;
        offsets = everyThirdField(line, n);
        break;
    }
    M.Schnittplane.assign(offsets.size(), TSchnittplan());
    for (std::size_t i = 0; i < offsets.size(); ++i)
        M.Schnittplane[i].Position = offsets[i];

    // Second pass: header, part descriptions, boards, totals.
    const EdgeLetters letters;
    for (TTextLines lines(file); lines.Next(line);) {
        if (line.empty())
            continue;
        const char c = line[0];
        if (c == 'e')
            break;
        switch (c) {
        case 'H':
            readHeader(M, line);
            break;
        case 'I':
            readPartDescription(M, line, letters);
            break;
        case 'M':
            readBoard(M, line);
            break;
        case 'R':
            readTotals(M, line);
            break;
        case 'Z':
            LoadZeitdaten(M.Zeitdaten, KonfigDatei);
            break;
        default:
            break;
        }
    }

    ReadState state;
    for (std::size_t i = 0; i < M.PlanInfos.size(); ++i)
        state.infoOf.emplace(M.PlanInfos[i].TeilId, i);
    // The plans, each from its offset up to its end line. Plans do not
    // overlap, so their lines together are no longer than the file; offsets
    // that make them read the same lines again and again are damage.
    const std::size_t maxLineBytes = 2 * size + 4096;
    std::size_t lineBytes = 0;
    try {
        for (TSchnittplan& plan : M.Schnittplane) {
            // An offset outside the file leaves the plan empty.
            if (plan.Position < 1 || static_cast<std::size_t>(plan.Position) > size)
                continue;
            bool headSeen = false;
            TTextLines lines(file, static_cast<std::size_t>(plan.Position - 1));
            for (std::size_t at = lines.Position(); lines.Next(line); at = lines.Position()) {
                lineBytes += lines.Position() - at;
                if (lineBytes > maxLineBytes)
                    throw Damaged{};
                if (line.empty())
                    continue;
                plan.Zeilen.push_back(line);
                const char c = line[0];
                if (c == 'A' && !headSeen) {
                    readPlanHead(M, plan, line);
                    headSeen = true;
                } else if (c == 'K') {
                    if (HasTag(line, "I"))
                        readPartStrip(M, state, plan, line);
                    else if (HasTag(line, "R"))
                        readRemnantStrip(M, state, plan, line);
                } else if (c == 'e') {
                    countPieces(plan);
                    break;
                }
            }
        }
    } catch (const Damaged&) {
        clearResults(M);
        return TNcrRead::Damaged;
    }
    return TNcrRead::Read;
}

bool LoadCuttingPlanResults(TOrdDat& Ord, const std::string& NcFolder)
{
    const std::string folder = NcFolder.empty() ? NCDatenPfad : NcFolder;
    bool shown = false;
    bool stop = false;
    for (auto& m : Ord.Materialien) {
        if (!m)
            continue;
        if (stop) {
            clearResults(*m);
            continue;
        }
        switch (ReadCuttingPlanFile(*m, CuttingPlanFile(*m, folder))) {
        case TNcrRead::Read:
            shown = true;
            break;
        case TNcrRead::EmptyStart:
            stop = true;
            break;
        case TNcrRead::Missing:
        case TNcrRead::Damaged:
            break;
        }
    }
    return shown;
}

} // namespace velto
