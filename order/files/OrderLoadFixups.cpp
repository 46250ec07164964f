/*
 * Marks each order row that some block lists as a member and re-reads the order's machine values
 * from the configuration file. FinishOrderRead does the marking first, then the re-read.
 */
#include "order/files/OrderLoadFixups.h"

#include "common/Ini.h"
#include "common/LineReader.h"

#include <algorithm>
#include <cmath>

namespace velto {

bool IsBlockMember(const TBlock& Block, const TSTKL& Row)
{
    // Materials are compared ignoring surrounding blanks, and a row matches a part when that
    // part's TeilNr equals the row's Nr.
    return SameTextTrim(Block.Material.str(), Row.Plakb.str())
        && std::any_of(Block.Teile.begin(), Block.Teile.end(), [&](const TBlockTeil& t) { return t.TeilNr == Row.Nr; });
}

void MarkBlockMembers(TOrdDat& Ord)
{
    // Each row is set to true or false, so no mark from an earlier pass survives.
    for (auto& row : Ord.Elemente)
        row->Blockteil = std::any_of(Ord.Blocke.begin(), Ord.Blocke.end(),
                                     [&](const auto& b) { return IsBlockMember(*b, *row); });
}

void ReloadMachineSettings(TOrdParam& P, const std::string& K)
{
    // Reads key k in section s of K, with def as its default.
    auto number = [&](const char* s, const char* k, double def) {
        const double v = ReadIniFloat(s, k, K, def);
        // Values beyond the fixed-point range read as 0, as in the defaults.
        if (!std::isfinite(v) || std::fabs(v) >= 9.0e14)
            return Currency();
        return Currency::fromDouble(v);
    };
    P.Stufenlos = ReadIniBool("Maschine", "Stufenlos", true, K);
    const double h = ReadIniFloat("Maschine", "Schnitthohen", K, 0.0);
    // A non-finite value or one outside the int32 range becomes 0; otherwise it is truncated, so
    // 3.9 becomes 3 and -3.9 becomes -3.
    P.Schnitthohen = std::isfinite(h) && std::fabs(h) < 2.0e9 ? static_cast<int32_t>(std::trunc(h)) : 0;
    for (int i = 1; i <= 8; ++i)
        P.Stufe[static_cast<std::size_t>(i)] = number("Maschine", ("Stufe" + std::to_string(i)).c_str(), 0.0);
    P.Schnittgeschwindigkeit = number("Maschine", "Schnittgeschwindigkeit", 10.0);
    P.maxGehrungswinkel = number("Maschine", "maxGehrungswinkel", 0.0);
    P.FSohneVorritzer = ReadIniBool("Auftrag", "FSohneVorritzer", true, K);
    P.AnschnittohneSeitendruck = ReadIniBool("Auftrag", "AnschnittohneSeitendruck", true, K);
    // This runs after Schnitthohen is read, so Schnittstufe is capped by the new value.
    if (P.Schnittstufe > P.Schnitthohen)
        P.Schnittstufe = P.Schnitthohen;
    P.OrdZahl4 = 1;
}

void FinishOrderRead(TOrdDat& Ord, const std::string& KonfigFile)
{
    MarkBlockMembers(Ord);
    ReloadMachineSettings(Ord.Param, KonfigFile);
}

} // namespace velto
