/*
 * Works out, after a run, what a material used: per used board its board, parts and remnant areas,
 * waste share and values, plus totals (MaterialConsumption), and per row edge the strip length
 * (EdgeConsumption). Both rebuild their lists in the matching TMOrd, so calling them again
 * replaces the earlier results rather than adding to them. ConsumptionGridTexts only formats what
 * MaterialConsumption stored, so it must run after it. The price per square metre comes from
 * ReadMaterialPrice, which reads the first line of the material file.
 */
#include "order/run/Consumption.h"

#include "materials/MaterialFile.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Units.h"
#include "platform/SafeFile.h"

#include <cmath>

#include <unistd.h>

namespace velto {

namespace {

// Length × width in m2 (mm × mm / 1 000 000), rounded once to four
// decimals, halves to even.
Currency areaM2(Currency L, Currency W)
{
    return Currency::mulDivInt(L, W, 1000000);
}

// Waste share in percent: the board area neither parts nor remnants cover, over the board area.
// For example, board 5 m2, parts 3.5, remnants 1 gives 0.5 × 100 / 5 = 10. A zero board area gives
// 0 rather than dividing by zero.
Currency share(Currency Board, Currency Parts, Currency Rest)
{
    if (Board.raw == 0)
        return Currency();
    return Currency::div((Board - Parts - Rest) * 100, Board);
}

} // namespace

bool ReadMaterialPrice(const std::string& Path, Currency& Price)
{
    const int fd = openFileForReading(Path);
    if (fd < 0)
        return false;
    std::string line;
    const bool got = ReadFileLine(fd, line) > 0;
    ::close(fd);
    if (!got || line.empty() || line[0] != 'O')
        return false;
    int f = 4;
    // The file's value is divided by 100 to give the price per square metre.
    Price = GetFieldCurr(f, line) / 100;
    return true;
}

void MaterialConsumption(TOrdDat& Ord, const std::string& Material, const std::string& MaterialFolder)
{
    for (auto& rec : Ord.Materialien) {
        TMOrd& M = *rec;
        if (!SameMaterial(M.Material.str(), Material))
            continue;
        M.Materialverbrauch.clear();
        Currency sumBoard, sumParts, sumRest;
        const std::string path = MaterialFilePath(M.Material.str(), MaterialFolder);
        // One price for every board of the material: its file is read once.
        Currency price;
        // When there are no boards, no path or no price line, the entries keep their default price
        // and M.Preis keeps whatever it held before. The totals below still multiply by it.
        const bool priced = !M.BenutztePlatten.empty() && !path.empty() && ReadMaterialPrice(path, price);
        for (const TBenutztePlatte& b : M.BenutztePlatten) {
            TMatVerbrauch e;
            if (priced) {
                e.Preis = price;
                M.Preis = price;
            }
            e.Name = (b.Art == "R" ? LangText("Auftr", "Rest") : LangText("Konfig", "MVL1")) + std::to_string(b.Nr);
            e.Anzahl = b.Anzahl;
            // Every board is taken at the order's outer length; only the width comes from the used
            // board.
            e.Lange = Ord.Param.aussenlange;
            e.Breite = b.WertT;
            const Currency one = areaM2(e.Lange, e.Breite);
            // Only the cutting plans of this board (same kind and number) add to the entry. Each
            // area counts as often as the plan runs: 2800 × 2070 mm is 5.796 m2, and a plan run 3
            // times adds 17.388.
            for (const TSchnittplan& p : M.Schnittplane) {
                if (!(p.PlattenArt == b.Art.str()) || p.PlattenNr != b.Nr)
                    continue;
                e.Plattenflache += one * p.Anzahl;
                for (const TVTeil& t : p.Teile) {
                    const Currency a = areaM2(t.Lange, t.Breite) * p.Anzahl;
                    // Parts of type 4 are remnants; every other part counts as used area.
                    if (t.Typ == 4)
                        e.Restflache += a;
                    else
                        e.Teileflache += a;
                }
            }
            e.Abfallanteil = share(e.Plattenflache, e.Teileflache, e.Restflache);
            sumBoard += e.Plattenflache;
            sumParts += e.Teileflache;
            sumRest += e.Restflache;
            M.Materialverbrauch.push_back(e);
        }
        M.SumPlattenflache = sumBoard;
        M.SumTeileflache = sumParts;
        M.SumRestflache = sumRest;
        // The values come from the summed areas times the price, not from summing the rounded
        // per-entry values.
        M.Plattenwert = sumBoard * M.Preis;
        M.Teilewert = sumParts * M.Preis;
        M.Restwert = sumRest * M.Preis;
        M.Abfallanteil = share(sumBoard, sumParts, sumRest);
    }
}

void EdgeConsumption(TOrdDat& Ord, const std::string& Material)
{
    TMOrd* M = nullptr;
    for (auto& rec : Ord.Materialien)
        if (SameMaterial(rec->Material.str(), Material)) {
            M = rec.get();
            break;
        }
    if (!M)
        return;
    // Only the first matching record receives the list; rows are matched against the same name.
    M->Kantenverbrauch.clear();
    for (const auto& row : Ord.Elemente) {
        const TSTKL& E = *row;
        if (!SameMaterial(E.Plakb.str(), Material))
            continue;
        // Edges 1, 2 lie along the width (left, right), 3, 4 along the length
        // (front, back), 5 .. 8 are the corner edges hinten-links,
        // hinten-rechts, vorne-links, vorne-rechts. An edge's state is its
        // processing code (3: no edge); corners 1 .. 4 lie between edges 1/4,
        // 2/4, 2/3 and 1/3.
        const TKante* k[9] = {nullptr, &E.Kanten[KanteLinks], &E.Kanten[KanteRechts], &E.Kanten[KanteVorne],
                              &E.Kanten[KanteHinten], &E.Kanten[KanteHintenLinks], &E.Kanten[KanteHintenRechts],
                              &E.Kanten[KanteVorneLinks], &E.Kanten[KanteVorneRechts]};
        const int state[9] = {0, E.KanteAusbML, E.KanteAusbMR, E.KanteAusbMV, E.KanteAusbMH,
                              E.KanteAusbGWHL, E.KanteAusbGWHR, E.KanteAusbGWVL, E.KanteAusbGWVR};
        const int corner[5] = {0, E.KanteAusbHL, E.KanteAusbHR, E.KanteAusbVR, E.KanteAusbVL};
        // A crossing edge of kind 1 lengthens this edge by its thickness minus its saum when the
        // corner between them has code v1 or v2. Otherwise nothing is added.
        auto extra = [&](int edge, int c, int v1, int v2) {
            if (k[edge]->art == 1 && (corner[c] == v1 || corner[c] == v2))
                return k[edge]->dicke - k[edge]->saum;
            return Currency();
        };
        auto diag = [](Currency a, Currency b) {
            const long double x = static_cast<long double>(a.raw) / 10000.0L;
            const long double y = static_cast<long double>(b.raw) / 10000.0L;
            // The mitre edge is the diagonal of its two mitre lengths, computed in long double and
            // rounded to the nearest raw unit: 300 and 400 give 500.
            return Currency::fromRaw(llrintl(std::sqrt(x * x + y * y) * 10000.0L));
        };
        auto length = [&](int edge) -> Currency {
            switch (edge) {
            // Edge 1 meets edge 4 at corner 1 and edge 3 at corner 4, as the corner layout above
            // gives.
            case 1: return k[1]->Ub + E.Optbreite + extra(4, 1, 1, 5) + extra(3, 4, 1, 5);
            case 2: return k[2]->Ub + E.Optbreite + extra(4, 2, 1, 5) + extra(3, 3, 1, 5);
            case 3: return k[3]->Ub + E.Optlange + extra(1, 4, 2, 5) + extra(2, 3, 2, 5);
            case 4: return k[4]->Ub + E.Optlange + extra(1, 1, 2, 5) + extra(2, 2, 2, 5);
            case 5: return diag(E.Gehrung2L, E.Gehrung2Q) + k[5]->Ub;
            case 6: return diag(E.Gehrung3Q, E.Gehrung3L) + k[6]->Ub;
            case 7: return diag(E.Gehrung1L, E.Gehrung1Q) + k[7]->Ub;
            default: return diag(E.Gehrung4L, E.Gehrung4Q) + k[8]->Ub;
            }
        };
        // This order puts edge 8 (vorne-rechts) before edge 7 in the list. Edges whose state is 3
        // or more have no strip.
        for (int edge : {1, 2, 3, 4, 5, 6, 8, 7}) {
            if (state[edge] >= 3)
                continue;
            TKantenVerbrauch v;
            v.Bezeichnung = k[edge]->kb.str();
            v.Code = k[edge]->art;
            v.Dicke = k[edge]->dicke;
            // The row's length counts once per piece.
            v.Gesamtlange = length(edge) * E.stuck;
            M->Kantenverbrauch.push_back(v);
        }
    }
}

std::vector<std::array<std::string, 12>> ConsumptionGridTexts(const TOrdDat& Ord, const std::string& Material)
{
    std::vector<std::array<std::string, 12>> rows;
    const TMOrd* M = nullptr;
    for (const auto& rec : Ord.Materialien)
        if (SameMaterial(rec->Material.str(), Material)) {
            M = rec.get();
            break;
        }
    if (!M)
        return rows;
    for (const TMatVerbrauch& e : M->Materialverbrauch) {
        std::array<std::string, 12> r;
        r[0] = e.Name.str();
        r[1] = FormatStoredLength(e.Lange);
        r[2] = FormatStoredLength(e.Breite);
        r[3] = std::to_string(e.Anzahl);
        r[4] = FormatArea(AreaToDisplay(e.Plattenflache));
        r[5] = FormatArea(AreaToDisplay(e.Teileflache));
        r[6] = FormatArea(AreaToDisplay(e.Restflache));
        // A percentage is no length: one decimal in either unit.
        r[7] = FormatDecimal1(e.Abfallanteil);
        r[8] = FormatPrice(e.Preis);
        // The price is per square metre in either unit, so the values come
        // from the areas in square metres, as the totals do.
        r[9] = FormatPrice(e.Preis * e.Plattenflache);
        r[10] = FormatPrice(e.Preis * e.Teileflache);
        r[11] = FormatPrice(e.Preis * e.Restflache);
        rows.push_back(r);
    }
    // The totals row leaves the name, length, width, count and price columns empty.
    std::array<std::string, 12> total;
    total[4] = FormatArea(AreaToDisplay(M->SumPlattenflache));
    total[5] = FormatArea(AreaToDisplay(M->SumTeileflache));
    total[6] = FormatArea(AreaToDisplay(M->SumRestflache));
    total[7] = FormatDecimal1(M->Abfallanteil);
    total[9] = FormatPrice(M->Plattenwert);
    total[10] = FormatPrice(M->Teilewert);
    total[11] = FormatPrice(M->Restwert);
    rows.push_back(total);
    return rows;
}

} // namespace velto
