#include "nc/NcrFile.h"

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <string_view>

#include "nc/CutSequence.h"
#include "nc/NcSyntax.h"
#include "platform/CodePage.h"

namespace velto {

namespace {

// raw / divisor to the nearest integer, halves to even.
int64_t RoundDiv(int64_t raw, int64_t divisor)
{
    // The divisor must be positive. Example: 25 / 10 gives 2 and 35 / 10 gives 4, since .5 goes to
    // the even neighbour. For -35 / 10, q = -3 and r = -5, so q steps away from zero to -4.
    int64_t q = raw / divisor;
    int64_t r = raw % divisor;
    const int64_t twice = 2 * (r < 0 ? -r : r);
    if (twice > divisor || (twice == divisor && (q % 2 != 0)))
        q += raw < 0 ? -1 : 1;
    return q;
}

// True for a mitre corner (nonzero LK leg and positive QK leg), any nonzero seam, or any window,
// groove or corner-angle data. WriteNcPartLine gets it as its last flag.
bool NeedsProcessing(const TSTKL& e)
{
    const Currency zero;
    const bool mitre = (e.Gehrung1LK != zero && e.Gehrung1QK > zero) || (e.Gehrung2LK != zero && e.Gehrung2QK > zero) ||
                       (e.Gehrung3LK != zero && e.Gehrung3QK > zero) || (e.Gehrung4LK != zero && e.Gehrung4QK > zero);
    const bool seams = e.Kanten[KanteVorne].saum != zero || e.Kanten[KanteHinten].saum != zero ||
                       e.Kanten[KanteLinks].saum != zero || e.Kanten[KanteRechts].saum != zero;
    return mitre || seams || e.FensterDaten || e.NutDaten || e.GWDaten;
}

// The I line of a composite element: the element's own line with the
// block's number, the entry's quantity, fixed flags, the corner codes as
// stored and no mitres.
std::string CompositeLine(int partNo, int32_t blockNr, int32_t quantity, TSTKL& e)
{
    const TKante& kv = e.Kanten[KanteVorne];
    const TKante& kh = e.Kanten[KanteHinten];
    const TKante& kl = e.Kanten[KanteLinks];
    const TKante& kr = e.Kanten[KanteRechts];
    // A side with no edge code gets 3. Otherwise an odd kind gives 2 and an even kind gives 1, so
    // kind 2 gives 1 and kind 1 gives 2. The four middle codes are stored into the run element
    // itself before they are written.
    auto side = [&](int s, int32_t art) { return e.Kanten[s].kb.empty() ? 3 : art % 2 + 1; };
    e.KanteAusbMV = side(KanteVorne, kv.art);
    e.KanteAusbMH = side(KanteHinten, kh.art);
    e.KanteAusbML = side(KanteLinks, kl.art);
    e.KanteAusbMR = side(KanteRechts, kr.art);
    // H and W repeat the length and width, and o repeats the quantity. The flag string varies only
    // in its second digit, which is set when the element may be turned.
    std::string s = "I" + std::to_string(partNo) + " Z" + std::to_string(blockNr) + " s" + std::to_string(quantity) +
                    " L" + NcTenthsText(e.Zuslange) + " B" + NcTenthsText(e.Zusbreite) + " H" +
                    NcTenthsText(e.Zuslange) + " W" + NcTenthsText(e.Zusbreite) + " p\"" + NcText(e.AufPos) + "\" u\"" +
                    NcText(e.Auftrag) + "\" z\"" + NcText(e.Teilbez) + "\" o" + std::to_string(quantity) + " F\"0" +
                    (e.drehbar ? "1" : "0") + "101\" S00000";
    s += " v\"" + NcText(kv.kb) + "\" h\"" + NcText(kh.kb) + "\" l\"" + NcText(kl.kb) + "\" r\"" + NcText(kr.kb) + "\"";
    s += " d" + NcTenthsText(kv.dicke) + " " + NcTenthsText(kh.dicke) + " " + NcTenthsText(kl.dicke) + " " +
         NcTenthsText(kr.dicke);
    s += " k" + std::to_string(kv.art) + " " + std::to_string(kh.art) + " " + std::to_string(kl.art) + " " +
         std::to_string(kr.art);
    s += " U" + NcTenthsText(kv.Ub) + " " + NcTenthsText(kh.Ub) + " " + NcTenthsText(kl.Ub) + " " + NcTenthsText(kr.Ub);
    s += " K" + std::to_string(e.KanteAusbVL) + " " + std::to_string(e.KanteAusbVR) + " " +
         std::to_string(e.KanteAusbHL) + " " + std::to_string(e.KanteAusbHR) + " " + std::to_string(e.KanteAusbMV) +
         " " + std::to_string(e.KanteAusbMH) + " " + std::to_string(e.KanteAusbML) + " " +
         std::to_string(e.KanteAusbMR);
    // Eight zero mitre values, as composite lines carry no mitres.
    s += " g0 0 0 0 0 0 0 0";
    s += " i\"" + NcText(e.Belagikb) + "\" a\"" + NcText(e.Belagakb) + "\" w\"" + NcText(e.Zusinfo) + "\" E\"" +
         NcText(e.AuftrName) + "\" x\"" + NcText(e.TInfo1) + "\" \"" + NcText(e.TInfo2) + "\" e";
    return s;
}

std::string FillerLine(int partNo, const TFullteil& f, int32_t quantity)
{
    // A filler line has no order data and no edges. It has edge kinds 2, codes 6 and 3 and a flag
    // string "0x010", where x is the filler's turn flag.
    return "I" + std::to_string(partNo) + " Z" + std::to_string(f.Nr) + " s" + std::to_string(quantity) + " L" +
           NcTenthsText(f.Lange) + " B" + NcTenthsText(f.Breite) + " H" + NcTenthsText(f.Lange) + " W" +
           NcTenthsText(f.Breite) + " p\"\" u\"\" z\"" + NcText(f.Bezeichnung) + "\" o" + std::to_string(quantity) +
           " F\"0" + (f.Drehbar ? "1" : "0") + "010\" S00000" + " v\"\" h\"\" l\"\" r\"\"" + " d0 0 0 0" + " k2 2 2 2" +
           " U0 0 0 0" + " K6 6 6 6 3 3 3 3" + " g0 0 0 0 0 0 0 0" + " i\"\" a\"\" w\"\" E\"\" x\"\" \"\"" + " e";
}

// The board index that element 0 of a plan names, or -1 when it is no
// whole number inside the job's board array.
int BoardIndex(const TGrafikElement& head, const TOptiDat& job)
{
    // The negated comparison also rejects NaN. 2.0 with four boards gives 2, while 2.5 or 4.0
    // gives -1.
    const double w = head.Wert;
    if (!job.Platten.Data || !(w >= 0.0) || w != std::trunc(w) || w >= static_cast<double>(job.Platten.Count))
        return -1;
    return static_cast<int>(w);
}

// Direction 0 writes "1"; any other value writes "0".
std::string DirDigit(uint8_t direction) { return direction == 0 ? "1" : "0"; }

// Writes the lines of one plan from the NC state's cut list.
void WritePlanProgram(TONCGlobal& st, int planNo, int32_t repetitions, NcFile& F, const TMatDat& material,
                      bool turned, const TOptiPlatte& board, const NcSettings& settings, bool& ok)
{
    // Finished part cuts that are not residues take the instance text that AssignPartInstances
    // built for their TeilRef. A TeilRef outside the text list leaves the cut's text as it was.
    const int32_t last = st.LetzterIndex;
    for (int32_t i = 0; i <= last; ++i) {
        TOSchnittliste& e = st.Schnittliste[static_cast<std::size_t>(i)];
        if ((e.Art == 4 || e.Art == 5) && e.Fertig && e.RestNr == 0 && e.TeilRef >= 0 &&
            e.TeilRef < static_cast<int32_t>(st.TeilTexte.size()))
            e.Text = st.TeilTexte[static_cast<std::size_t>(e.TeilRef)];
    }
    // Neighbouring part cuts (kind 4 or 5) that agree in kind, finished flag, value, direction,
    // text and residue number become one entry. It counts them and covers the union of their
    // rectangles. Any other kind is copied unchanged and ends the run, since its kind differs.
    std::vector<TOSchnittliste> merged;
    for (int32_t i = 0; i <= last; ++i) {
        const TOSchnittliste& e = st.Schnittliste[static_cast<std::size_t>(i)];
        if (e.Art == 4 || e.Art == 5) {
            if (!merged.empty()) {
                TOSchnittliste& m = merged.back();
                if (m.Art == e.Art && m.Fertig == e.Fertig && m.Wert == e.Wert && m.Richtung == e.Richtung &&
                    m.Text == e.Text && m.RestNr == e.RestNr) {
                    m.Anzahl += 1;
                    m.X1 = std::min(m.X1, e.X1);
                    m.Y1 = std::min(m.Y1, e.Y1);
                    m.X2 = std::max(m.X2, e.X2);
                    m.Y2 = std::max(m.Y2, e.Y2);
                    continue;
                }
            }
            merged.push_back(e);
            merged.back().Anzahl = 1;
        } else {
            merged.push_back(e);
        }
    }

    std::string boardRef;
    // A board of nonzero type is named by its row index plus one. A type 0 board is a residue
    // named by the material's residue number. A residue index outside the list sets ok to false
    // before any line of the plan is written.
    if (board.Typ != 0) {
        boardRef = " K1 Z" + std::to_string(board.Zeilenindex + 1);
    } else {
        if (board.Zeilenindex < 0 || board.Zeilenindex >= static_cast<int32_t>(material.Reste.size())) {
            ok = false;
            return;
        }
        boardRef = " K2 Z" + std::to_string(material.Reste[static_cast<std::size_t>(board.Zeilenindex)].Nr);
    }

    bool firstA = true;
    for (const TOSchnittliste& e : merged) {
        const std::string rect = std::to_string(e.X1) + " " + std::to_string(e.Y1) + " " + std::to_string(e.X2) + " " +
                                 std::to_string(e.Y2) + " " + DirDigit(e.Richtung);
        // Kinds 1 to 3 are A lines. The flag string starts "1..." and its first digit is cleared
        // for kind 2. Digit 3 marks an edge cut, digit 4 a turned plan and digit 10 kind 3.
        if (e.Art >= 1 && e.Art <= 3) {
            std::string f = "1000000000000000";
            if (e.Art == 2)
                f[0] = '0';
            if (e.Randflag)
                f[2] = '1';
            if (turned)
                f[3] = '1';
            if (e.Art == 3)
                f[9] = '1';
            std::string s = "A0 000" + boardRef + " P" + std::to_string(planNo) + " M" + std::to_string(e.Wert) + " G" +
                            rect + " f\"" + f + "\"";
            if (firstA) {
                // T: the board's number in whole units, only where designations
                // are numbers; t: its text, always.
                const int32_t L = turned ? board.Breite : board.Lange;
                // On a turned plan the board's length and width are swapped.
                const int32_t B = turned ? board.Lange : board.Breite;
                s += " S" + std::to_string(repetitions) + " L" + std::to_string(L) + " B" + std::to_string(B) + " T" +
                     std::to_string(settings.STDBezNumeric ? board.PlattenNr / 10 : 0) + " t\"" +
                     BoardNumberText(board.PlattenNr) + "\"";
                firstA = false;
            } else {
                s += " S1";
            }
            s += " s" + NcPad(e.Ebene, 2) + " e";
            F.line(s);
        } else if (e.Art == 4 || e.Art == 5 || e.Art == 7 || e.Art == 8) {
            std::string s = "K0 000 M" + std::to_string(e.Wert);
            s += (e.Art == 5 || e.Art == 8) ? " S0" : " S" + std::to_string(e.Anzahl);
            s += " G" + rect;
            // Only finished cuts carry a tail. A part cut writes its instance text, made of "
            // I<n>" items, directly after the rectangle. A residue writes R with its number, width
            // and length.
            if (e.Fertig) {
                if (e.RestNr <= 0)
                    s += e.Text;
                else
                    s += " R" + std::to_string(e.RestNr) + " " + std::to_string(e.RestBreite) + " " +
                         std::to_string(e.RestLange);
            }
            s += std::string(" f\"") + ((e.Art == 7 || e.Art == 8) ? "0010" : "0000") + "\" s" + NcPad(e.Ebene, 2) +
                 " e";
            F.line(s);
        }
    }
    F.line("e");
}

void ClearWork(TONCGlobal& st)
{
    // Leaves the NC state without cut list or part texts, so a later plan or file starts empty.
    st.Schnittliste.clear();
    st.LetzterIndex = -1;
    st.TeilTexte.clear();
    st.TeilEintrage.clear();
}

} // namespace

NcPlans CopyPlans(const TGrafikListeDArray& Plans)
{
    NcPlans out;
    // A null plan array gives no plans. A plan with a null element array stays in the list as an
    // empty plan, which WriteNcrFile then refuses.
    for (int32_t p = 0; p < Plans.Count && Plans.Data; ++p) {
        const TGrafikListeArray& plan = Plans.Data[p];
        out.emplace_back();
        if (plan.Data)
            out.back().assign(plan.Data, plan.Data + plan.Count);
    }
    return out;
}

std::string KernelVersionText(const TOptiErgebins& Result)
{
    // The version is length-prefixed: byte 0 holds the length, capped at the array size less one.
    // The text after it is decoded from the system code page.
    const std::size_t n = std::min<std::size_t>(Result.Version[0], sizeof(Result.Version) - 1);
    return decodeCodePage(std::string_view(reinterpret_cast<const char*>(Result.Version + 1), n), systemCodePage());
}

std::string NcMachineLine(const TZeitdaten& z)
{
    // Time values are the raw currency value divided by 1000 and cost per hour by 100, both
    // rounded half to even. A raw 12345 gives 12.
    auto t = [](Currency c, int digits) { return NcPad(RoundDiv(c.raw, 1000), digits); };
    std::string s = "ZM" + NcPad(z.Maschinennummer, 3) + " K" + NcPad(RoundDiv(z.SchnittkostenproSTd.raw, 100), 8) +
                    " S" + t(z.SWGvor, 4) + " s" + t(z.SWGruck, 4) + " B" + t(z.BAGvor, 4) + " b" + t(z.BAGruck, 4);
    s += " O" + t(z.Schnittlangenoffset, 5) + " R" + t(z.Restschnittbereich, 5) + " k" + t(z.SDKollision, 5) + " m" +
         t(z.SDUberbreite, 5) + " C" + t(z.maxSchnitthohe, 4) + " F" + t(z.maxFrastiefe, 4);
    // The field between RSBzeit and PosZ is cleared before it is written.
    s += " T" + t(z.BZRohplatte, 4) + " t" + t(z.BZFertigschnitt, 4) + " w" + t(z.Wendezeit, 4) + " Z" +
         t(z.Zschliessen, 4) + " z" + t(z.Zoffnen, 4) + " D" + t(z.DBhebensenken, 4) + " W" + t(z.Sagewagen, 4) +
         " H" + t(z.SDheben, 4) + " h" + t(z.SDsenken, 4) + " r" + t(z.RSBzeit, 4) + " A" + NcPad(0, 4) + " P" +
         t(z.PosZ, 4) + " e";
    return s;
}

std::string NcTotalsLine(const TZeitdaten& z)
{
    // h divides the raw value by 100 and g by 10000, both rounded half to even. i writes the
    // integer as it is.
    auto h = [](Currency c, int d) { return NcPad(RoundDiv(c.raw, 100), d); };
    auto g = [](Currency c, int d) { return NcPad(RoundDiv(c.raw, 10000), d); };
    auto i = [](int32_t v, int d) { return NcPad(v, d); };
    std::string s = "RZ" + h(z.SumH1, 8) + " K" + i(z.SumI1, 11) + " L" + g(z.SumG1, 10) + " S" + i(z.SumI2, 8) +
                    " H" + i(z.SumI3, 8) + " B" + i(z.SumI4, 8);
    s += " z" + h(z.SumH2, 8) + " k" + i(z.SumI5, 11) + " l" + g(z.SumG2, 10) + " f" + g(z.SumG3, 10) + " s" +
         i(z.SumI6, 8) + " h" + i(z.SumI7, 8) + " b" + i(z.SumI8, 8);
    s += " p" + h(z.SumH3, 8) + " g" + i(z.SumI9, 11) + " d" + g(z.SumG4, 10) + " c" + i(z.SumI10, 8) + " w" +
         i(z.SumI11, 8) + " a" + i(z.SumI12, 8) + " e";
    return s;
}

// Rewrites the Index of each part and filler element of a plan. Before, it is the entry's
// Zahlindex. After, it is the position of the element's instance text in the NC state, or -1. Each
// call consumes Verbraucht, so it must run once per plan.
void AssignPartInstances(TONCGlobal& st, std::vector<TGrafikElement>& Plan, TOptiDat& Job)
{
    if (Plan.empty())
        return;
    // The head's Index is the number of repetitions of the plan.
    const int32_t R = Plan[0].Index;
    for (std::size_t i = 1; i < Plan.size(); ++i) {
        TGrafikElement& el = Plan[i];
        TDynArray<TOptiTeil>* entries = el.Art == 2 ? &Job.Teile : el.Art == 14 ? &Job.Fullteile : nullptr;
        if (!entries)
            continue;
        std::string text;
        int32_t firstTaken = -1;
        // Example with 3 repetitions and entries A (2 free) and B (5 free). A cannot take all 3,
        // so it gives two instances one by one. B then gives one, and bulk is no longer tried once
        // something is taken. The text is " I<A> I<A> I<B>". Repetitions beyond all free room stay
        // unassigned.
        if (Job.OhneAnzahlPrufung) {
            // Spread the plan's repetitions over the entries of the part:
            // the first entry with room for all takes them at once,
            // otherwise one instance at a time.
            int32_t n = R;
            for (int32_t k = 0; k < entries->Count && entries->Data && n > 0; ++k) {
                TOptiTeil& t = entries->Data[k];
                if (t.Zahlindex != el.Index)
                    continue;
                if (firstTaken < 0 && t.Stuckzahl >= t.Verbraucht + n) {
                    text += " I" + std::to_string(t.Reserved0);
                    t.Verbraucht += n;
                    n = 0;
                    firstTaken = k;
                    break;
                }
                while (t.Verbraucht < t.Stuckzahl && n > 0) {
                    text += " I" + std::to_string(t.Reserved0);
                    t.Verbraucht += 1;
                    n -= 1;
                    if (firstTaken < 0)
                        firstTaken = k;
                }
            }
        } else {
            for (int32_t k = 0; k < entries->Count && entries->Data; ++k) {
                TOptiTeil& t = entries->Data[k];
                if (t.Zahlindex == el.Index && t.Stuckzahl >= t.Verbraucht + R) {
                    text += " I" + std::to_string(t.Reserved0);
                    t.Verbraucht += R;
                    firstTaken = k;
                    break;
                }
            }
        }
        // TeilEintrage records the first entry taken, beside the text at the same position.
        if (firstTaken >= 0) {
            st.TeilEintrage.push_back(firstTaken);
            st.TeilTexte.push_back(text);
            el.Index = static_cast<int32_t>(st.TeilTexte.size()) - 1;
        } else {
            // No entry: the element must not point at another part's text.
            el.Index = -1;
        }
    }
}

bool WriteNcrFile(TONCGlobal& NcState, TOrdDat& Order, const TMatDat& Material, NcPlans& Plans, TOptiDat& Job,
                  std::vector<TSTKL>& RunElements, const std::string& MaterialName, const std::string& OrderName,
                  const std::string& OrderFileName, const std::string& BaseName, uint8_t MaterialFlag,
                  const NcContext& Ctx)
{
    (void)MaterialFlag; // carried for the caller; the file does not depend on it
    // Returns false without showing an error when there are no plans.
    NcState.Schnittmodus = 0;
    const std::string path = NcFilePath(Ctx.NcFolder, BaseName + ".ncr");
    if (Plans.empty())
        return false;

    // Each later check that fails clears the work lists, shows a file error for the path and
    // returns false.
    auto fail = [&]() {
        ClearWork(NcState);
        ShowNcFileError(Ctx, EINVAL, path);
        return false;
    };

    // Every plan must name a board entry of the job before anything is
    // counted or written.
    for (const auto& plan : Plans)
        if (plan.empty() || BoardIndex(plan[0], Job) < 0)
            return fail();

    NcFile F(Ctx.CodePage);
    // A null board array counts as zero boards. The start line receives this count plus 6.
    const int32_t boards = Job.Platten.Data ? Job.Platten.Count : 0;
    WriteNcFileStart(F, Ctx, Ctx.KernelVersion, boards + 6, Job);
    F.line("Sc0 d0 b0 p0 s0 l0 F0 0 0 0 e");
    F.line(NcMachineLine(NcState.Zeitdaten));
    F.line(NcTotalsLine(NcState.Zeitdaten));

    // Each plan adds its repetitions to its board's use, before the board lines write that use as
    // the i item.
    for (const auto& plan : Plans)
        Job.Platten.Data[BoardIndex(plan[0], Job)].Verbraucht += plan[0].Index;

    for (int32_t b = 0; b < boards; ++b) {
        const TOptiPlatte& p = Job.Platten.Data[b];
        std::string s;
        // Type 1 boards write an MF line with their row number plus one. Every other type is a
        // residue, written as MR with the material's residue number, fixed priority 100 and T0.
        if (p.Typ == 1) {
            // T and t: the number the board's designation stands for, in
            // tenths and as its text (the width 2070 mm: T20700 t"2070";
            // 2044.7 mm: T20447 t"2044.7").
            const int64_t priority = std::llrint(p.Prioritat * 100.0);
            s = "MF" + std::to_string(p.Zeilenindex + 1);
            s += " L" + std::to_string(p.Lange) + " B" + std::to_string(p.Breite) + " s" + std::to_string(p.Bestand) +
                 " i" + std::to_string(p.Verbraucht) + " a" + std::to_string(Job.Richtung + 1) + " v" +
                 std::to_string(p.RandB1) + " h" + std::to_string(p.RandB2) + " l" + std::to_string(p.RandL1) + " r" +
                 std::to_string(p.RandL2) + " p" + std::to_string(priority) + " T" + std::to_string(p.PlattenNr) +
                 " t\"" + BoardNumberText(p.PlattenNr) + "\" e";
        } else {
            if (p.Zeilenindex < 0 || p.Zeilenindex >= static_cast<int32_t>(Material.Reste.size()))
                return fail();
            s = "MR" + std::to_string(Material.Reste[static_cast<std::size_t>(p.Zeilenindex)].Nr);
            s += " L" + std::to_string(p.Lange) + " B" + std::to_string(p.Breite) + " s" + std::to_string(p.Bestand) +
                 " i" + std::to_string(p.Verbraucht) + " a" + std::to_string(Job.Richtung + 1) + " v" +
                 std::to_string(p.RandB1) + " h" + std::to_string(p.RandB2) + " l" + std::to_string(p.RandL1) + " r" +
                 std::to_string(p.RandL2) + " p100 T0 e";
        }
        F.line(s);
    }

    WriteNcHeaderLine(F, Ctx, path, OrderName, MaterialName, OrderFileName, Job, Order, Material, false, false);

    int partNo = 0;
    for (int32_t k = 0; k < Job.Teile.Count && Job.Teile.Data; ++k) {
        TOptiTeil& t = Job.Teile.Data[k];
        // Entries without a quantity get Reserved0 -1 and no line. Later, AssignPartInstances can
        // still pick them when its room test passes.
        if (t.Stuckzahl < 1) {
            t.Reserved0 = -1;
            continue;
        }
        // Composite entries take their element from the run elements via Reserved12 and their
        // number from the block at Zeilenindex. Both indexes are checked first.
        if (t.Reserved80 == 1) {
            const int32_t run = t.Reserved12;
            if (run < 0 || run >= static_cast<int32_t>(RunElements.size()) || t.Zeilenindex < 0 ||
                t.Zeilenindex >= static_cast<int32_t>(Order.Blocke.size()) || !Order.Blocke[t.Zeilenindex])
                return fail();
            t.Reserved0 = ++partNo;
            F.line(CompositeLine(partNo, Order.Blocke[t.Zeilenindex]->Nr, t.Stuckzahl,
                                 RunElements[static_cast<std::size_t>(run)]));
        } else {
            if (t.Zeilenindex < 0 || t.Zeilenindex >= static_cast<int32_t>(Order.Elemente.size()) ||
                !Order.Elemente[t.Zeilenindex])
                return fail();
            TSTKL& e = *Order.Elemente[t.Zeilenindex];
            t.Reserved0 = ++partNo;
            // The first quantity is the entry's count; the second is the element's count times the
            // series factor.
            WriteNcPartLine(F, partNo, t.Stuckzahl, e.stuck * Order.Param.Serienfaktor, e, e.FSWZ, NeedsProcessing(e));
        }
    }
    // Fillers follow the parts, and their numbers continue from the last part number.
    for (int32_t k = 0; k < Job.Fullteile.Count && Job.Fullteile.Data; ++k) {
        TOptiTeil& t = Job.Fullteile.Data[k];
        if (t.Stuckzahl < 1) {
            t.Reserved0 = -1;
            continue;
        }
        if (t.Zeilenindex < 0 || t.Zeilenindex >= static_cast<int32_t>(Material.Fullteile.size()))
            return fail();
        t.Reserved0 = ++partNo;
        F.line(FillerLine(partNo, Material.Fullteile[static_cast<std::size_t>(t.Zeilenindex)], t.Stuckzahl));
    }

    std::size_t indexPos = WriteNcIndexLine(F, static_cast<int>(Plans.size()));

    // Residue numbering and part texts start afresh for this file.
    NcState.NachsteRestNr = 1;
    NcState.NeueReste.clear();
    NcState.TeilTexte.clear();
    NcState.TeilEintrage.clear();
    int planNo = 0;

    // Instances are handed out in plan order, before any plan is written, so a plan's cut texts do
    // not depend on the board order below.
    for (auto& plan : Plans)
        if (plan[0].Index > 0)
            AssignPartInstances(NcState, plan, Job);

    for (int32_t b = 0; b < boards; ++b) {
        // Boards with no use are skipped, so their plans are not written.
        const TOptiPlatte board = Job.Platten.Data[b];
        if (board.Verbraucht < 1)
            continue;
        for (int turned = 0; turned <= 1; ++turned) {
            for (auto& plan : Plans) {
                TGrafikElement& head = plan[0];
                // A plan is written in the pass of its own board and turn flag. Zeroing its Index
                // afterwards marks it as done.
                if (head.Index <= 0 || BoardIndex(head, Job) != b || (head.Gedreht != 0) != (turned != 0))
                    continue;
                const std::size_t slot = indexPos;
                if (!PatchPlanOffset(F, indexPos))
                    return fail();
                const std::size_t start = F.byteCount();
                ++planNo;
                // In mode 0 the minimum residue width is set to the board's width before each cut
                // list is built.
                if (Job.Modus == 0)
                    Job.MinRestBreite = board.Breite;
                BuildCutList(NcState, board, plan.data(), static_cast<int32_t>(plan.size()), Material, Order, Job,
                             Ctx.Settings);
                bool ok = true;
                WritePlanProgram(NcState, planNo, head.Index, F, Material, head.Gedreht != 0, board,
                                 Ctx.Settings, ok);
                if (!ok)
                    return fail();
                ClearEmptyPlanOffset(F, slot, start);
                head.Index = 0;
            }
        }
    }

    F.line("E");
    // The work lists are cleared before the commit, so they are empty whether or not the commit
    // succeeds.
    ClearWork(NcState);
    if (!CommitNcFile(Ctx, F, path))
        return false;
    return true;
}

} // namespace velto
