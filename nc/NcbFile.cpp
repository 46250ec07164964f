#include "nc/NcbFile.h"

#include <cerrno>

#include "nc/PartsListTest.h"

namespace velto {

namespace {

// A side whose edge is clamped in the tongs while the block is cut: an
// edge of kind 1 when edges are glued in the tongs, otherwise any other
// kind.
bool Clamped(const TSTKL& Row, int Side, bool AnleimerinZangen)
{
    const TKante& k = Row.Kanten[static_cast<std::size_t>(Side)];
    if (k.kb.empty())
        return false;
    return AnleimerinZangen ? k.art == 1 : k.art != 1;
}

std::string G(const TOSchnittliste& c)
{
    return " G" + std::to_string(c.X1) + " " + std::to_string(c.Y1) + " " + std::to_string(c.X2) + " " +
           std::to_string(c.Y2) + " " + BoolDigit(c.Richtung == 0);
}

} // namespace

bool NcbProcessingFlag(const TSTKL& Row)
{
    const Currency zero;
    const Currency l[4] = {Row.Gehrung1LK, Row.Gehrung2LK, Row.Gehrung3LK, Row.Gehrung4LK};
    const Currency q[4] = {Row.Gehrung1QK, Row.Gehrung2QK, Row.Gehrung3QK, Row.Gehrung4QK};
    for (int n = 0; n < 4; ++n)
        if (l[n] != zero && q[n] > zero)
            return true;
    for (int side : {KanteVorne, KanteHinten, KanteLinks, KanteRechts})
        if (Row.Kanten[static_cast<std::size_t>(side)].saum != zero)
            return true;
    return Row.FensterDaten || Row.NutDaten || Row.GWDaten;
}

bool BuildBlockCuts(TONCGlobal& NcState, int BlockIndex, const TOrdDat& Order, bool& Turned, const TSTKL& Row,
                    const TOptiDat& Job, CutTreeList& List, bool ErsterStreifenzuerst)
{
    Turned = false;
    List.clear();
    if (BlockIndex < 0 || static_cast<std::size_t>(BlockIndex) >= Order.Blocke.size() || !Order.Blocke[BlockIndex])
        return false;
    const TBlock& block = *Order.Blocke[static_cast<std::size_t>(BlockIndex)];
    const Currency kerf = Order.Param.Sageblattstarke;

    List = BlockCutList(block, kerf, true);

    // Edge allowances: what an edge adds beyond its trim widens the members
    // at that side, and the block by the edge and its trim.
    auto allowance = [&](int side, int32_t& u, int32_t& a) {
        const TKante& k = Row.Kanten[static_cast<std::size_t>(side)];
        const int32_t thickness = JobTenths(k.dicke);
        a = JobTenths(k.saum);
        u = thickness - a;
    };
    int32_t u = 0, a = 0;
    allowance(KanteLinks, u, a);
    for (std::size_t i = 1; i < List.size(); ++i) {
        TGrafikElement& m = List[i];
        if (m.X == 0) {
            m.Breite += u;
            m.X += a;
        } else {
            m.X += u + a;
        }
    }
    List[0].Breite += u + a;
    allowance(KanteRechts, u, a);
    for (std::size_t i = 1; i < List.size(); ++i)
        if (List[i].X + List[i].Breite == List[0].Breite)
            List[i].Breite += u;
    List[0].Breite += u + a;
    allowance(KanteHinten, u, a);
    for (std::size_t i = 1; i < List.size(); ++i) {
        TGrafikElement& m = List[i];
        if (m.Y == 0) {
            m.Lange += u;
            m.Y += a;
        } else {
            m.Y += u + a;
        }
    }
    List[0].Lange += u + a;
    allowance(KanteVorne, u, a);
    for (std::size_t i = 1; i < List.size(); ++i)
        if (List[i].Y + List[i].Lange == List[0].Lange)
            List[i].Lange += u;
    List[0].Lange += u + a;

    const bool zangen = Order.Param.AnleimerinZangen;
    const bool left = Clamped(Row, KanteLinks, zangen), right = Clamped(Row, KanteRechts, zangen);
    const bool back = Clamped(Row, KanteHinten, zangen), front = Clamped(Row, KanteVorne, zangen);

    // The block turned by 90 degrees, computed from the values before the
    // turn; the clamped side decides which way it turns.
    CutTreeList turned = TurnedCutList(List, left || !right);
    // Half turn when only the front side is clamped.
    if (!back && front)
        for (std::size_t i = 1; i < List.size(); ++i) {
            TGrafikElement& m = List[i];
            m.X = List[0].Breite - (m.X + m.Breite);
            m.Y = List[0].Lange - (m.Y + m.Lange);
        }

    int32_t lenO = 0, cutsO = 0, passesO = 0;
    int32_t lenT = 0, cutsT = 0, passesT = 0;
    const bool okO = TraverseCutTree(NcState, Job, List, lenO, cutsO, passesO, ErsterStreifenzuerst);
    TONCGlobal local;
    const bool okT = TraverseCutTree(local, Job, turned, lenT, cutsT, passesT, ErsterStreifenzuerst);
    if (!okO && !okT)
        return false;
    // Both cut: the turned block wins on fewer cuts, else on fewer passes,
    // else on a shorter cut length (so it can win on passes even with more
    // cuts); on a tie the block keeps its own orientation.
    const bool takeT = !okO || (okT && (cutsT < cutsO || passesT < passesO || lenT < lenO));
    if (takeT) {
        NcState.Schnittliste = local.Schnittliste;
        NcState.LetzterIndex = local.LetzterIndex;
        Turned = true;
    }
    return true;
}

void WriteBlockProgram(NcFile& F, const TONCGlobal& NcState, int ProgramNo, int Quantity, bool Turned,
                       int32_t BlockWidth, int32_t BlockLength, const TOptiDat& Job)
{
    const int32_t kerf = Job.Schnittbreite;
    bool firstA = true;
    for (int32_t i = 0; i <= NcState.LetzterIndex && static_cast<std::size_t>(i) < NcState.Schnittliste.size(); ++i) {
        const TOSchnittliste& c = NcState.Schnittliste[static_cast<std::size_t>(i)];
        const std::string level = " s" + NcPad(c.Ebene, 2) + " e";
        switch (c.Art) {
        case 1:
        case 2: {
            std::string f = "1000000000000000";
            if (c.Art == 2)
                f[0] = '0';
            if (c.Randflag)
                f[2] = '1';
            if (Turned)
                f[3] = '1';
            std::string s = "A0 000 P" + std::to_string(ProgramNo) + " M" + std::to_string(c.Wert) + G(c) + " f\"" +
                            f + "\"";
            if (firstA) {
                const int32_t l = Turned ? BlockLength - kerf : BlockWidth - kerf;
                const int32_t b = Turned ? BlockWidth - kerf : BlockLength - kerf;
                s += " S" + std::to_string(Quantity) + " L" + std::to_string(l) + " B" + std::to_string(b);
                firstA = false;
            } else {
                s += " S1";
            }
            F.line(s + level);
            break;
        }
        case 6:
            F.line("P0 000 M" + std::to_string(c.Wert) + G(c) + " f\"1000\" S1" + level);
            break;
        case 4:
        case 5: {
            std::string s = "K0 000 M" + std::to_string(c.Wert) + (c.Art == 5 ? " S0" : " S1") + G(c);
            // A finished strip names its part; one without a part (or
            // whose member got no part line) names none rather than -1,
            // which no part line carries.
            if (c.Fertig && c.TeilRef >= 0)
                s += " I" + std::to_string(c.TeilRef);
            s += std::string(" f\"") + (c.Art == 4 ? "1000" : "0000") + "\"";
            F.line(s + level);
            break;
        }
        default:
            break; // the traversal produces no other kinds
        }
    }
    F.line("e");
}

bool WriteNcbFile(TONCGlobal& NcState, TOrdDat& Order, const TMatDat& Material, const TOptiDat& Job,
                  std::vector<TSTKL>& ElementList, const std::string& BaseName, const std::string& OrderFileName,
                  const std::string& OrderName, const std::string& MaterialName, const NcContext& Ctx)
{
    if (ElementList.empty())
        return true;
    const std::string path = NcFilePath(Ctx.NcFolder, BaseName + ".ncb");
    NcFile F(Ctx.CodePage);
    WriteNcFileStart(F, Ctx, "", 3, Job);
    WriteNcHeaderLine(F, Ctx, path, OrderName, MaterialName, OrderFileName, Job, Order, Material, true, false);

    for (auto& b : Order.Blocke)
        if (b)
            for (TBlockTeil& t : b->Teile)
                t.NCTeilNr = -1;

    const int32_t entries = Job.Teile.Data ? Job.Teile.Count : 0;
    int partNo = 0;
    for (int32_t k = 0; k < entries; ++k) {
        const TOptiTeil& t = Job.Teile.Data[k];
        const int32_t next = t.Reserved36[0];
        if (t.Reserved80 == 1 || next <= 0)
            continue;
        // The row index comes from the job: one outside the parts list
        // fails the file instead of reading past it.
        if (t.Zeilenindex < 0 || static_cast<std::size_t>(t.Zeilenindex) >= Order.Elemente.size() ||
            !Order.Elemente[static_cast<std::size_t>(t.Zeilenindex)]) {
            ShowNcFileError(Ctx, EINVAL, path);
            return false;
        }
        TSTKL& row = *Order.Elemente[static_cast<std::size_t>(t.Zeilenindex)];
        ++partNo;
        WriteNcPartLine(F, partNo, next, t.Stuckzahl + next, row, false, NcbProcessingFlag(row));
        for (auto& b : Order.Blocke)
            if (b)
                for (TBlockTeil& m : b->Teile)
                    if (m.TeilNr == t.TeilNr)
                        m.NCTeilNr = partNo;
    }

    std::size_t indexPos = WriteNcIndexLine(F, static_cast<int>(ElementList.size()));
    const Currency kerf = Order.Param.Sageblattstarke;
    std::size_t nextRow = 0;
    int program = 0;
    for (int32_t k = 0; k < entries; ++k) {
        const TOptiTeil& t = Job.Teile.Data[k];
        if (t.Reserved80 != 1)
            continue;
        if (nextRow >= ElementList.size())
            break;
        const TSTKL& row = ElementList[nextRow++];
        if (t.Zeilenindex >= 0 && static_cast<std::size_t>(t.Zeilenindex) < Order.Blocke.size() &&
            Order.Blocke[static_cast<std::size_t>(t.Zeilenindex)])
            PlaceBlockMembers(*Order.Blocke[static_cast<std::size_t>(t.Zeilenindex)], kerf);
        CutTreeList list;
        bool turned = false;
        if (!BuildBlockCuts(NcState, t.Zeilenindex, Order, turned, row, Job, list, Ctx.Settings.ErsterStreifenzuerst))
            continue; // no program; its placeholder stays "00000000"
        if (!PatchPlanOffset(F, indexPos)) {
            ShowNcFileError(Ctx, EINVAL, path);
            return false;
        }
        WriteBlockProgram(F, NcState, ++program, t.Stuckzahl, turned, list[0].Breite, list[0].Lange, Job);
    }
    F.line("E");
    return CommitNcFile(Ctx, F, path);
}

} // namespace velto
