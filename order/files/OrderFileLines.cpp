// The lines of an order's files as a save writes them, and the values an
// order was read with otherwise than its files held them (numbers beyond 32
// bits), which a save asks about before it writes them.
#include "order/files/OrderFileParts.h"

#include "common/LineReader.h"
#include "common/Units.h"
#include "common/Version.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <unordered_map>
#include <unordered_set>

namespace velto {

using namespace orderfiles;

namespace {

std::string num(std::int64_t v)
{
    return std::to_string(v);
}

// Text as it may stand between the double quotes of a line: the files have
// no escape for a quote or a line break, and a NUL byte is no character of
// a text (the readers leave it out, and refuse a header line holding one).
std::string q(const std::string& Text)
{
    // A quote becomes an apostrophe and CR or LF become a blank, so the text can neither close its
    // field nor end the line early. For example, a"b is written as "a'b".
    std::string out = "\"";
    for (char c : Text)
        if (c != '\0')
            out += c == '"' ? '\'' : (c == '\r' || c == '\n') ? ' ' : c;
    out += '"';
    return out;
}

char flag(bool b)
{
    return b ? '1' : '0';
}

} // namespace

namespace orderfiles {

// A row belongs to material M when its Plakb and M's Material are the same text as SameTextTrim
// compares them.
bool rowOf(const TSTKL& E, const TMOrd& M)
{
    return SameTextTrim(E.Plakb.str(), M.Material.str());
}

std::string settings1(const TOrdParam& P)
{
    // Blank-separated integers with no leading blank. Lengths are in tenths, RestFlache in
    // thousandths and Sageblattstarke in hundredths, which are the scales readSettings1 divides
    // by.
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
    // d is the digit run written as one quoted field. Its positions are the ones readSettings2
    // walks with next().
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
    // Positions 14 and 15 are written as fixed zeros, and readSettings2 skips them.
    d += "00";
    b(P.Resteverwenden);
    i(P.OrdZahl3);
    i(P.OrdZahl4);
    i(P.fachdrehen);
    // Position 20 is always written as 1.
    d += '1';
    i(P.Optimierungsstufe);
    // Positions 22 to 30 are written as nine zeros.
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
    // The fixed 1 after Beschickung and the fixed 0 before Belagsliste are fields 1 and 6, which
    // readSettings2 does not read. AnleimerinZangen and OrdSchalter1 are written inverted, true as
    // 0.
    return num(P.Beschickung) + " 1 " + num(P.Festwert) + " " + flag(P.Bezeichnungsliste) + " " + flag(P.Kantenliste)
        + " 0 " + flag(P.Belagsliste) + " " + num(P.Anschnitt) + " " + num(P.Restlage) + " "
        + (P.AnleimerinZangen ? "0" : "1") + " " + (P.OrdSchalter1 ? "0" : "1") + " " + num(P.OrdZahl2) + " \"" + d
        + "\" " + q(P.Zusatztext.str());
}

std::string eLine(const TSTKL& E)
{
    static constexpr int side[4] = {KanteVorne, KanteHinten, KanteLinks, KanteRechts};
    // Field 0 is the tag E. The following fields are in the order readELine reads them.
    std::string s = "E " + num(E.Nr) + " " + num(E.ElNr) + " " + q(E.AufPos.str()) + " " + num(E.stuck) + " "
        + num(E.Zuslange.toTenths()) + " " + num(E.Zusbreite.toTenths());
    for (int k : side)
        s += " " + num(E.Kanten[k].saum.toTenths());
    for (int k : side)
        s += " " + num(E.Kanten[k].dicke.toTenths());
    for (int k : side)
        s += " " + num(E.Kanten[k].art);
    s += " " + num(optimisationSize(E.Optlange, E.Zuslange).toTenths()) + " "
        + num(optimisationSize(E.Optbreite, E.Zusbreite).toTenths()) + " " + num(E.Zahl1) + " "
        + num(E.Zahl2) + " " + num(E.Status) + " " + q(E.Auftrag.str()) + " " + q(E.Teilbez.str());
    for (int k : side)
        s += " " + q(E.Kanten[k].kb.str());
    for (int k : side)
        s += " " + q(E.Kanten[k].info.str());
    // The four flags form one quoted field (38), in the order drehbar, verwenden, OptStatus, FSWZ.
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
    // The row's Z line also starts with "E" and the row number. Its values follow under the G, K,
    // Z and z tags that readZLine looks up.
    std::string s = "E " + num(E.Nr) + " G";
    // The corners are written in the order Ecke1, Ecke2, Ecke4, Ecke3, which is the item order
    // readZLine reads back.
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
    // The order-wide ErsterStreifen flag is repeated on each row's line, and Pos is the row's
    // place. writtenLine passes 0 for Pos.
    s += " Z " + std::string(1, flag(ErsterStreifen)) + " z " + num(static_cast<std::int64_t>(Pos));
    return s;
}

std::string headerLine(const TMOrd& M)
{
    // A quoted tag with OrderFileVersion, then material, thickness in tenths and NC name. The 1,
    // 100 and e are constants, and holdsNoValue skips fields 1, 2, 6 and 7 of an H line.
    return "\"Zuta" + num(OrderFileVersion) + "\" 1 " + q(M.Material.str()) + " " + num(M.Materialstarke.toTenths()) + " "
        + q(M.NCName.str()) + " 100 e";
}

int edgeBits(const TBlock& b)
{
    // Kante1 to Kante4 become bits 1, 2, 4 and 8. Kante1 with Kante3 gives 5.
    return (b.Kante1 ? 1 : 0) | (b.Kante2 ? 2 : 0) | (b.Kante3 ? 4 : 0) | (b.Kante4 ? 8 : 0);
}

std::string blockLine(const TBlock& b)
{
    // A block's own line has member number 0 in its second field, where memberLine writes the
    // member's TeilNr.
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
    // NutWert6 is written before NutZahl, and NutWert5 comes last.
    return num(E.Nr) + " 2 0 0 " + num(n.NutArt) + " " + num(n.NutWert1.toTenths()) + " " + num(n.NutWert2.toTenths())
        + " " + num(n.NutWert3.toTenths()) + " " + num(n.NutWert4.toTenths()) + " " + num(n.NutWert6.toTenths()) + " "
        + num(n.NutZahl) + " " + num(n.NutWert5.toTenths());
}

bool holdsWindow(const TSTKL& E, std::size_t Slot)
{
    // A window is written only when the row has window data, the slot exists and both of its sizes
    // pass windowSizeWritten; otherwise the save writes no line for it.
    return E.FensterDaten && Slot < E.Fenster.size() && windowSizeWritten(E.Fenster[Slot].FensterWert3)
        && windowSizeWritten(E.Fenster[Slot].FensterWert4);
}

std::string windowLine(const TSTKL& E, std::size_t Slot)
{
    const TFenster& w = E.Fenster[Slot];
    // The slot is written 1-based, so slot 0 gives 1. FensterWert4 comes before FensterWert3.
    return num(E.Nr) + " 1 0 " + num(static_cast<std::int64_t>(Slot + 1)) + " 1 " + num(w.FensterWert1.toTenths()) + " "
        + num(w.FensterWert2.toTenths()) + " " + num(w.FensterWert4.toTenths()) + " " + num(w.FensterWert3.toTenths())
        + " 0 1 0";
}

} // namespace orderfiles

namespace {

// ---- Values read otherwise than their files held them ----

// The fields of a line as the readers count them: separated by blanks
// outside double quotes, a run of blanks counting once.
std::vector<std::string> lineFields(const std::string& Line)
{
    // For example, E 1 "a b"  2 gives the fields E, 1, "a b" and 2. The quote characters stay
    // inside their field.
    std::vector<std::string> out;
    std::string field;
    bool quoted = false;
    for (char c : Line) {
        if (c == '"')
            quoted = !quoted;
        // A blank inside quotes is kept as part of the field, and a blank outside quotes only ends
        // a field that is not empty.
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
    // For example, "-00123.5" gives "-123" and "abc" gives "0".
    std::size_t i = 0;
    const bool negative = !Field.empty() && Field[0] == '-';
    if (negative)
        ++i;
    while (i < Field.size() && Field[i] == '0')
        ++i;
    const std::size_t from = i;
    while (i < Field.size() && std::isdigit(static_cast<unsigned char>(Field[i])))
        ++i;
    // With no digits after the zeros the result is "0", so "0", "000" and "-0" all compare equal.
    if (i == from)
        return "0";
    return (negative ? "-" : "") + Field.substr(from, i - from);
}

// Fields that hold no value of the order: ids the writer gives anew,
// constants, a line's place.
bool holdsNoValue(char Kind, std::size_t Field)
{
    // Field numbers are 1-based, as fieldsReadOtherwise counts them. A kind not listed has no such
    // fields.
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
    // Dispatches on the line kind that a ReadBeyond entry holds. A missing row, material or block,
    // or an index beyond the grooves or members, gives an empty line.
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
    // The counter is process-wide and atomic, so each call gets a new mark. The first mark is 1,
    // which keeps 0 free to mean that a row or material has none.
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

} // namespace

namespace {

// The fields of a line read with a number beyond 32 bits that the order,
// as read, holds otherwise: each with the text a save writes for it. Empty
// when the order holds the line as read.
std::vector<std::pair<std::size_t, std::string>> fieldsReadOtherwise(const TOrdDat& Ord, const ReadBeyond& b,
                                                                      const std::string& Line)
{
    // Field f of the line as read is compared with field f of the line a save would write now, up
    // to the shorter of the two. For example, a read field "4294967296" whose written text is "0"
    // is kept as (f, "0").
    std::vector<std::pair<std::size_t, std::string>> out;
    const std::vector<std::string> read = lineFields(Line);
    const std::vector<std::string> written = lineFields(writtenLine(Ord, b.kind, b.row, b.material, b.block, b.index));
    for (std::size_t f = 1; f <= read.size() && f <= written.size(); ++f) {
        const std::string& r = read[f - 1];
        // A field is skipped when it holds no value of the order, holds no number beyond 32 bits,
        // or leads with the same integer as the written field.
        if (holdsNoValue(b.kind, f) || !HoldsNumberBeyond32Bits(r) || leadingInteger(r) == leadingInteger(written[f - 1]))
            continue;
        out.emplace_back(f, written[f - 1]);
    }
    return out;
}

} // namespace

namespace orderfiles {

std::size_t countUnreadLines(const TOrdDat& Ord, const std::vector<ReadBeyond>& Lines, const ReadLineText& Text)
{
    // Counts lines rather than fields. Text fills file and line for each entry, and the two
    // strings are reused from one entry to the next.
    std::size_t count = 0;
    std::string file, line;
    for (const ReadBeyond& b : Lines) {
        Text(b, file, line);
        count += !fieldsReadOtherwise(Ord, b, line).empty();
    }
    return count;
}

void noteUnreadLines(TOrderDoc& Doc, const std::vector<ReadBeyond>& Lines, const ReadLineText& Text)
{
    // Only lines with at least one field read otherwise are kept. Each entry stores the fields'
    // written texts so that FirstUnchangedLine can compare them later.
    for (const ReadBeyond& b : Lines) {
        TUnreadLine u;
        Text(b, u.File, u.Line);
        u.Fields = fieldsReadOtherwise(Doc.Ord, b, u.Line);
        if (u.Fields.empty())
            continue;
        u.Kind = b.kind;
        if (b.row) {
            // A row or material gets a mark the first time one of its lines is noted, so later
            // lines of it share that mark.
            if (b.row->ReadMark == 0)
                b.row->ReadMark = nextReadMark();
            u.Mark = b.row->ReadMark;
        }
        if (b.material) {
            if (b.material->ReadMark == 0)
                b.material->ReadMark = nextReadMark();
            u.Mark = b.material->ReadMark;
        }
        // Only the block pointer is kept. FirstUnchangedLine uses it only after finding it among
        // the order's blocks.
        u.Block = b.block;
        u.Index = b.index;
        Doc.UnreadLines.push_back(std::move(u));
    }
}

} // namespace orderfiles

const TUnreadLine* FirstUnchangedLine(TOrderDoc& Doc)
{
    // Drops every noted field whose written text no current line of the order holds at that place,
    // and every line left with no fields. The first line that remains is returned, or null when
    // none does.
    if (Doc.UnreadLines.empty())
        return nullptr;
    const TOrdDat& Ord = Doc.Ord;
    // This is a multimap because several rows may carry one mark. Rows without a mark are left
    // out.
    std::unordered_multimap<std::uint64_t, const TSTKL*> rows;
    for (const auto& r : Ord.Elemente)
        if (r->ReadMark != 0)
            rows.emplace(r->ReadMark, r.get());
    // The blocks the order still holds, looked up for each line of a block.
    std::unordered_set<const TBlock*> blocks;
    for (const auto& b : Ord.Blocke)
        blocks.insert(b.get());
    auto& lines = Doc.UnreadLines;
    for (auto u = lines.begin(); u != lines.end();) {
        // Every line the value is written to now: a copied row holds it too.
        std::vector<std::vector<std::string>> now;
        auto add = [&](const TSTKL* Row, const TMOrd* Material, const TBlock* Block) {
            if (std::string l = writtenLine(Ord, u->Kind, Row, Material, Block, u->Index); !l.empty())
                now.push_back(lineFields(l));
        };
        // The settings lines exist once for the whole order.
        if (u->Kind == '1' || u->Kind == '2') {
            add(nullptr, nullptr, nullptr);
        } else if (u->Kind == 'H') {
            for (const auto& m : Ord.Materialien)
                if (m->ReadMark == u->Mark)
                    add(nullptr, m.get(), nullptr);
        } else if (u->Kind == 'B' || u->Kind == 'b') {
            // A block the order no longer holds adds no line, so all of that entry's fields are
            // dropped.
            if (blocks.count(u->Block))
                add(nullptr, nullptr, u->Block);
        } else {
            // The remaining kinds (E, Z, N, F) belong to rows, so every row with the entry's mark
            // adds its line.
            const auto [from, to] = rows.equal_range(u->Mark);
            for (auto r = from; r != to; ++r)
                add(r->second, nullptr, nullptr);
        }
        // A field stays only when some current line writes the same text at the same field number.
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

} // namespace velto
