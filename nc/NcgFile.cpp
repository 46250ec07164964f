/*
 * Writes the mitre NC file. It picks the rows of the material that are neither excluded nor marked
 * with error 16 and that have at least one corner with two positive legs or a nonzero angle. It
 * writes the header and one part line per picked row, then one program per row. Each corner
 * section of a program is two lines: an A line with the part's size plus kerf, and a G0 line with
 * the corner's legs, P code, rectangle and angle. All legs-form sections come first, then all
 * angle-form sections, each in corner order 2, 1, 4, 3, with NcgTurnCode carrying one turn state
 * through a program.
 */
#include "nc/NcgFile.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "materials/MaterialFile.h"
#include "nc/NcSyntax.h"

namespace velto {

namespace {

// One corner of a part lying with its length along x, back-left corner at
// the origin.
struct Corner {
    Currency LegL;   // leg along the length
    Currency LegQ;   // leg across
    Currency Angle;  // degrees
    // P code 0 to 3 for corners 1 to 4; TurnPos pairs them crosswise (1, 0, 3, 2), and NcgTurnCode
    // compares it with the turn state.
    int Code;        // P item
    int TurnPos;
};

// Any number other than 1 to 3 reads corner 4.
Corner CornerOf(const TSTKL& E, int Number)
{
    switch (Number) {
    case 1: return {E.Gehrung1L, E.Gehrung1Q, E.GWEcke1, 0, 1};
    case 2: return {E.Gehrung2L, E.Gehrung2Q, E.GWEcke2, 1, 0};
    case 3: return {E.Gehrung3L, E.Gehrung3Q, E.GWEcke3, 2, 3};
    default: return {E.Gehrung4L, E.Gehrung4Q, E.GWEcke4, 3, 2};
    }
}

// A negative angle counts as legs form whatever the legs are, so each corner that
// NeedsMitreProgram accepts falls into exactly one of the two forms.
bool LegsForm(const Corner& c)
{
    const Currency zero;
    return (c.LegL > zero && c.LegQ > zero && !(c.Angle > zero)) || c.Angle < zero;
}

bool AngleForm(const Corner& c)
{
    return c.Angle > Currency();
}

// True for a corner with both legs positive or with any nonzero angle. Legs alone, with one of
// them zero and no angle, do not count.
bool NeedsMitreProgram(const TSTKL& E)
{
    const Currency zero;
    for (int k = 1; k <= 4; ++k) {
        const Corner c = CornerOf(E, k);
        if ((c.LegL > zero && c.LegQ > zero) || c.Angle != zero)
            return true;
    }
    return false;
}

} // namespace

// Angle sections (type 4 and up) add 4 and mirror a turn state of 0 to 3 as 3 - state. The
// distance d from TurnPos maps through {0, 1, 3, 2}, and a distance above 3 gives 0. For example,
// type 4, TurnPos 3 and state 1: state becomes 2, d is 1 and the code is 5. The state afterwards
// is the section type, not the turn position.
int NcgTurnCode(int SectionType, int TurnPos, int& TurnState)
{
    int base = 0;
    int state = TurnState;
    if (SectionType >= 4) {
        base = 4;
        if (state >= 0 && state <= 3)
            state = 3 - state;
    }
    const int d = std::abs(TurnPos - state);
    int code = 0;
    if (d <= 3) {
        static const int step[4] = {0, 1, 3, 2};
        code = base + step[d];
    }
    TurnState = SectionType;
    return code;
}

bool WriteNcgFile(TOrdDat& Order, const TMatDat& Material, const TOptiDat& Job, const std::string& BaseName,
                  const std::string& OrderFileName, const std::string& OrderName, const std::string& MaterialName,
                  const NcContext& Ctx)
{
    // Null rows, rows of other materials and rows with either status bit are skipped before the
    // mitre test.
    std::vector<TSTKL*> selected;
    for (auto& row : Order.Elemente) {
        if (!row || !SameMaterial(row->Plakb, MaterialName))
            continue;
        if (row->Status & (StklStatusAusgeschlossen | StklStatusFehler16))
            continue;
        if (NeedsMitreProgram(*row))
            selected.push_back(row.get());
    }
    // Nothing to write: returns true without creating or touching a file.
    if (selected.empty())
        return true;

    const std::string path = NcFilePath(Ctx.NcFolder, BaseName + ".ncg");
    NcFile F(Ctx.CodePage);
    WriteNcFileStart(F, Ctx, "", 3, Job);
    WriteNcHeaderLine(F, Ctx, path, OrderName, MaterialName, OrderFileName, Job, Order, Material, true, false);

    const int32_t serie = Order.Param.Serienfaktor;
    int partNo = 0;
    for (TSTKL* e : selected) {
        // The same count goes into both quantity fields of the part line, and again into the S
        // item of the program's first A line.
        const int count = serie * e->stuck;
        WriteNcPartLine(F, ++partNo, count, count, *e, false, false);
    }
    std::size_t indexPos = WriteNcIndexLine(F, static_cast<int>(selected.size()));

    const Currency kerf = Order.Param.Sageblattstarke;
    int program = 0;
    for (TSTKL* e : selected) {
        ++program;
        // The slot is kept before PatchPlanOffset moves indexPos on, so ClearEmptyPlanOffset can
        // refer back to this program's slot.
        const std::size_t slot = indexPos;
        if (!PatchPlanOffset(F, indexPos)) {
            ShowNcFileError(Ctx, EINVAL, path);
            return false;
        }
        const std::size_t start = F.byteCount();
        // Kerf-widened sizes: the corner rectangles and the G0 item of the A line use these, while
        // M, L and B keep the plain sizes.
        const Currency L1 = e->Zuslange + kerf; // L'
        const Currency B1 = e->Zusbreite + kerf; // B'
        int turnState = 0;
        bool first = true;

        auto section = [&](int cornerNo, int type) {
            const Corner c = CornerOf(*e, cornerNo);
            const Currency zero;
            Currency x1, y1, x2, y2;
            // Each rectangle spans from one corner's legs along the length and across it. Corner 1
            // is at x = 0 and y = B', corner 2 at the origin, corner 3 at x = L' and y = 0, and
            // corner 4 at L' and B'.
            switch (cornerNo) {
            case 1: x1 = zero; y1 = B1 - c.LegQ; x2 = c.LegL; y2 = B1; break;
            case 2: x1 = zero; y1 = c.LegQ; x2 = c.LegL; y2 = zero; break;
            case 3: x1 = L1 - c.LegL; y1 = zero; x2 = L1; y2 = c.LegQ; break;
            default: x1 = L1 - c.LegL; y1 = B1; x2 = L1; y2 = B1 - c.LegQ; break;
            }
            const int s = NcgTurnCode(type, c.TurnPos, turnState);
            // Only the first section of a program carries L, B and the full quantity. Every later
            // one gets S1.
            std::string a = "A0 000 P" + std::to_string(program) + " M" + NcTenthsText(e->Zusbreite);
            if (first)
                a += " L" + NcTenthsText(e->Zuslange) + " B" + NcTenthsText(e->Zusbreite) + " S" +
                     std::to_string(serie * e->stuck);
            else
                a += " S1";
            a += " f\"0000000000000000\" G0 " + NcTenthsText(B1) + " " + NcTenthsText(L1) + " " + NcTenthsText(B1) +
                 " 1 s" + std::to_string(s) + " e";
            F.line(a);
            first = false;
            // Legs-form sections write the legs as stored with the angle negated. Angle-form
            // sections swap the legs and keep the angle.
            const bool legs = type < 4;
            const Currency gl = legs ? c.LegL : c.LegQ;
            const Currency gb = legs ? c.LegQ : c.LegL;
            const Currency w = legs ? -c.Angle : c.Angle;
            F.line("G0 000 L" + NcTenthsText(gl) + " B" + NcTenthsText(gb) + " P" + std::to_string(c.Code) + " G" +
                   NcTenthsText(x1) + " " + NcTenthsText(y1) + " " + NcTenthsText(x2) + " " + NcTenthsText(y2) +
                   " 1 S1 W" + NcTenthsText(w) + " e");
        };

        // The section type is the position in this order, not the corner number. Corner 2 gives
        // type 0 or 4, corner 1 type 1 or 5, and so on.
        static const int order[4] = {2, 1, 4, 3};
        for (int i = 0; i < 4; ++i)
            if (LegsForm(CornerOf(*e, order[i])))
                section(order[i], i);
        for (int i = 0; i < 4; ++i)
            if (AngleForm(CornerOf(*e, order[i])))
                section(order[i], 4 + i);
        F.line("e");
        ClearEmptyPlanOffset(F, slot, start);
    }
    F.line("E");
    return CommitNcFile(Ctx, F, path);
}

} // namespace velto
