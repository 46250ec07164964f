/*
 * Draws the cutting-time report onto preview pages, one page per ticked material that the order
 * holds: the order header, optionally a machine-data block, then a result block per cut kind and a
 * summed block. In summary mode it instead draws one table of time and cost for all ticked
 * materials. Every position and font comes from keys in PrintDefDatei under Section, read through
 * Def. Field 1 of a key is x in mm, 2 the downward step in mm, 3 the font size, 4 the font style,
 * 5 the column group and 6 the language key. PlaceListValue turns one such key into a cursor move,
 * and PrintBlock calls it once for heads and once for values.
 */
#include "print/TimeReport.h"

#include "common/Ini.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/Units.h"
#include "print/PPreview.h"
#include "print/PrintPage.h"
#include "print/PrintPreview.h"
#include "print/PrinterDef.h"

#include <algorithm>
#include <array>

namespace velto {

namespace {

// Missing keys come back as the empty string, which the GetLabel helpers then read with their own
// defaults.
std::string Def(const std::string& Section, const std::string& Key)
{
    return ReadIniStr(Section, Key, "", PrintDefDatei);
}

// Style comes from field 4 and size from field 3, with size 8 when the field is absent.
void SetKeyFont(TPageCursor& Cur, const std::string& Value)
{
    TPageCanvas& c = ReportCanvas(Cur);
    c.SetFontStyle(TextToFontStyle(GetLabelValue(4, Value)));
    c.SetFontSize(GetLabelInt(3, 8, Value));
}

// One printed value: Text is right-aligned at the key's x, and Unit, when not empty, is written 80
// units to the right of that x.
struct TValue {
    std::string Text;
    std::string Unit;
};

// Heads (left-aligned language texts) and then values (right-aligned at
// the key's x, the unit 80 units further) of one block.
void PrintBlock(TPageCursor& Cur, const std::string& Section, const std::string& HeadPrefix,
                const std::string& ValuePrefix, const std::vector<TValue>& Values)
{
    // count, group and groupTop are the running state that PlaceListValue advances key by key; one
    // Values entry places one head and one value.
    TPageCanvas& c = ReportCanvas(Cur);
    const int top = Cur.CursorY;
    int count = 1, group = 1, groupTop = top;
    for (size_t n = 0; n < Values.size(); ++n) {
        const std::string key = PlaceListValue(Cur, count, group, groupTop, HeadPrefix, Section);
        c.TextOut(Cur.CursorX, Cur.CursorY, LangText("AUFTR", GetLabelValue(6, key)));
    }
    // The value pass restarts from the same top, first key and group as the head pass; without
    // this reset the values would continue below the heads.
    Cur.CursorY = top;
    count = 1;
    group = 1;
    groupTop = top;
    for (const TValue& v : Values) {
        PlaceListValue(Cur, count, group, groupTop, ValuePrefix, Section);
        // Right alignment: the text starts one text width left of the key's x, so its right edge
        // sits on that x.
        c.TextOut(Cur.CursorX - c.TextWidth(v.Text), Cur.CursorY, v.Text);
        if (!v.Unit.empty())
            c.TextOut(Cur.CursorX + 80, Cur.CursorY, v.Unit);
    }
}

// Seconds and money: one decimal in either unit.
std::string Dec1(Currency v) { return FormatDecimal1(v); }
// Metres (speeds in metres per minute, cut lengths in metres) as yards in
// inch mode, matching MeterText.
std::string Metres(Currency v) { return FormatLength(LengthMToDisplay(v)); }

// The order here must match the numbering of the SZBH/SZB keys: 15 listed entries plus the 10
// appended times give 25 values, keys 1 to 25.
std::vector<TValue> MachineValues(const TZeitdaten& z)
{
    const std::string sek = LangText("Auftr", "Sek");
    std::vector<TValue> v = {
        {std::to_string(z.Maschinennummer), ""},
        {Dec1(z.SchnittkostenproSTd), LangText("Auftr", "EuroproStd")},
        {Dec1(z.BZRohplatte), sek},
        {Dec1(z.BZFertigschnitt), sek},
        {Dec1(z.Wendezeit), sek},
        {Metres(z.SWGvor), MeterproMinuteText},
        {Metres(z.SWGruck), MeterproMinuteText},
        {Metres(z.BAGvor), MeterproMinuteText},
        {Metres(z.BAGruck), MeterproMinuteText},
        {FormatStoredLength(z.maxSchnitthohe), MassText},
        {FormatStoredLength(z.maxFrastiefe), MassText},
        {FormatStoredLength(z.Schnittlangenoffset), MassText},
        {FormatStoredLength(z.SDKollision), MassText},
        {FormatStoredLength(z.SDUberbreite), MassText},
        {FormatStoredLength(z.Restschnittbereich), MassText},
    };
    // Ten further times, each printed with one decimal and the seconds unit.
    for (Currency t : {z.Zschliessen, z.Zoffnen, z.DBhebensenken, z.Sagewagen, z.SDheben, z.SDsenken, z.RSBzeit,
                       z.PosZ, z.RustZeitWSchnitt, z.PosZeitWSchnitt})
        v.push_back({Dec1(t), sek});
    return v;
}

// Seven values per cut kind, matching SZBERGH/SZBERG keys 1 to 7: time, cost, length, second
// length and three part times. The lengths are divided by 1000 before conversion to display units.
// Without SecondLength, the second length prints as a zero value rather than being left out.
std::vector<TValue> ResultValues(const TSchnittzeit& s, bool SecondLength)
{
    const std::string hms = LangText("Auftr", "stdminsek");
    return {
        {SecondsToHMS(s.Zeit), hms},
        {Dec1(s.Kosten), LangText("Auftr", "Euro")},
        {Metres(s.Lange / 1000), MeterText},
        {Metres(SecondLength ? s.Lange2 / 1000 : Currency()), MeterText},
        {SecondsToHMS(s.Teilzeiten[0]), hms},
        {SecondsToHMS(s.Teilzeiten[1]), hms},
        {SecondsToHMS(s.Teilzeiten[2]), hms},
    };
}

// Sums every entry of Schnittzeiten, not only the four kinds that the detailed report shows.
int TotalTime(const TMOrd& m)
{
    int t = 0;
    for (const TSchnittzeit& s : m.Schnittzeiten)
        t += s.Zeit;
    return t;
}

// Starts from a default-constructed Currency and adds each entry's cost.
Currency TotalCost(const TMOrd& m)
{
    Currency k;
    for (const TSchnittzeit& s : m.Schnittzeiten)
        k = k + s.Kosten;
    return k;
}

// Three columns at 10, 60 and 130 mm: material, time, cost. Heads and totals use the SZBERGH1
// font, the material rows use the SZBERG1 font. The two heads' texts come from field 6 of SZBERGH1
// and SZBERGH2.
void PrintSummary(TPageCursor& Cur, const std::string& Section, const TOrdDat& Order, const TPrintChoices& Materials)
{
    TPageCanvas& c = ReportCanvas(Cur);
    const std::string head = Def(Section, "SZBERGH1");
    const std::string head2 = Def(Section, "SZBERGH2");
    const std::string value = Def(Section, "SZBERG1");
    SetKeyFont(Cur, head);
    Cur.CursorY += MmToUnits(1);
    c.TextOut(MmToUnits(10), Cur.CursorY, LangText("KONFIG", "STKL3"));
    c.TextOut(MmToUnits(60), Cur.CursorY, LangText("AUFTR", GetLabelValue(6, head)));
    c.TextOut(MmToUnits(130), Cur.CursorY, LangText("AUFTR", GetLabelValue(6, head2)));
    const std::string euro = LangText("Auftr", "Euro");
    int time = 0;
    Currency cost;
    // Null entries and materials not ticked in Materials are skipped, so the totals cover only the
    // printed rows.
    for (const auto& m : Order.Materialien) {
        if (!m || !ChoiceChecked(Materials, m->Material.str()))
            continue;
        Cur.CursorY += MmToUnits(5);
        SetKeyFont(Cur, value);
        c.TextOut(MmToUnits(10), Cur.CursorY, m->Material.str());
        c.TextOut(MmToUnits(60), Cur.CursorY, SecondsToHMS(TotalTime(*m)));
        c.TextOut(MmToUnits(130), Cur.CursorY, Dec1(TotalCost(*m)) + "  " + euro);
        time += TotalTime(*m);
        cost = cost + TotalCost(*m);
    }
    Cur.CursorY += MmToUnits(5);
    DrawPageRule(Cur, Cur.CursorY);
    Cur.CursorY += MmToUnits(4);
    SetKeyFont(Cur, head);
    c.TextOut(MmToUnits(60), Cur.CursorY, SecondsToHMS(time));
    c.TextOut(MmToUnits(130), Cur.CursorY, Dec1(cost) + "  " + euro);
}

} // namespace

// The first key (Count 1) sets Group and records GroupTop, so it never jumps. Example: keys 1 to 3
// are in group 1 and key 4 is in group 2. At key 4 the cursor returns to GroupTop, takes key 4's x
// and steps down by its field 2. A key with a lower group than Group just continues downward.
// Count advances even for a missing key, so later keys keep their numbers.
std::string PlaceListValue(TPageCursor& Cur, int& Count, int& Group, int& GroupTop, const std::string& KeyPrefix,
                           const std::string& Section)
{
    const std::string key = Def(Section, KeyPrefix + std::to_string(Count));
    if (Count == 1) {
        Group = GetLabelInt(5, 1, key);
        GroupTop = Cur.CursorY;
    }
    if (!key.empty()) {
        SetKeyFont(Cur, key);
        Cur.CursorX = MmToUnits(GetLabelInt(1, 20, key));
        const int group = GetLabelInt(5, 1, key);
        if (Group < group) {
            Cur.CursorY = GroupTop;
            Group = group;
        }
        Cur.CursorY += MmToUnits(GetLabelInt(2, 20, key));
    }
    ++Count;
    return key;
}

// Nothing is drawn when BeginDocument fails. MODE 0 gives the detailed pages, any other value the
// summary. PrintVorg 1 adds the machine-data block.
void PrintCuttingTime(const std::string& Section, const TOrdDat& Order, const TPrintChoices& Materials,
                      TZEQProgressBar* ProgressBar)
{
    TPageCursor cur;
    if (!BeginDocument(cur))
        return;
    TPageCanvas& c = ReportCanvas(cur);
    const int mode = ReadIniInt(Section, "MODE", 0, PrintDefDatei);
    const int printVorg = ReadIniInt(Section, "PrintVorg", 0, PrintDefDatei);
    int entries = 0;
    bool first = true;
    bool done = false;
    TFontStyles bold;
    bold.Bold = true;
    // Progress counts every choice, ticked or not, so the bar reaches 100 at the last entry. done
    // ends the loop once the summary has been drawn.
    for (const TPrintChoice& choice : Materials) {
        if (done)
            break;
        SetBarProgress(ProgressBar, ProgressShare(++entries, static_cast<long long>(Materials.size()), 100));
        if (!choice.Checked)
            continue;
        // Each order material whose name matches the choice gets its own page. A new page is
        // started before every page but the first, so no blank leading page appears.
        for (const auto& mp : Order.Materialien) {
            if (!mp || !SameTextTrim(mp->Material.str(), choice.Name))
                continue;
            const TMOrd& m = *mp;
            if (!first)
                cur.ReportPreview->NewPage();
            first = false;
            PageFrame(cur);
            DrawPageHeaderLine(cur);
            DrawHeaderBlock(cur, Section, " " + Order.Name.str());
            cur.CursorY += MmToUnits(8);
            c.SetFontStyle(bold);
            c.SetFontSize(14);
            // The material title appears only on detailed pages; the summary table names the
            // materials itself.
            if (mode == 0)
                c.TextOut(InsideLeft(cur, MmToUnits(2)), cur.CursorY,
                          LangText("Konfig", "STKL3") + ":  " + m.Material.str());
            cur.CursorY += MmToUnits(6);
            DrawPageRule(cur, cur.CursorY);
            // The gap after the machine block is field 2 of SZB25, 6 mm when absent.
            if (printVorg == 1) {
                PrintBlock(cur, Section, "SZBH", "SZB", MachineValues(m.Zeitdaten));
                cur.CursorY += MmToUnits(GetLabelInt(2, 6, Def(Section, "SZB25")));
                DrawPageRule(cur, cur.CursorY);
                cur.CursorY += MmToUnits(3);
            } else {
                cur.CursorY += MmToUnits(6);
            }
            // The summary covers all ticked materials at once, so it is drawn under the first
            // page's header. Both loops then end.
            if (mode != 0) {
                PrintSummary(cur, Section, Order, Materials);
                done = true;
                break;
            }
            // The first four labels pair with KindIndex; the fifth is the total, which is built up
            // in all during the first four passes and must therefore come last.
            static const char* const Kinds[] = {"Rohschnitt", "Blockschnitt", "Formatschnitt", "Winkelschnitt",
                                                "alleZuschnitte"};
            static const int KindIndex[] = {SchnittRoh, SchnittBlock, SchnittFormat, SchnittGehrung};
            TSchnittzeit all;
            for (int k = 0; k < 5; ++k) {
                c.SetFontStyle(TFontStyles{});
                c.SetFontStyle(bold);
                c.SetFontSize(12);
                c.TextOut(InsideLeft(cur, MmToUnits(5)), cur.CursorY, LangText("Auftr", Kinds[k]));
                cur.CursorY += MmToUnits(1);
                if (k < 4) {
                    const TSchnittzeit& s = m.Schnittzeiten[static_cast<size_t>(KindIndex[k])];
                    // Only the format cut has a second length, so the total's Lange2 carries just
                    // that cut's value.
                    const bool second = KindIndex[k] == SchnittFormat;
                    PrintBlock(cur, Section, "SZBERGH", "SZBERG", ResultValues(s, second));
                    all.Zeit += s.Zeit;
                    all.Kosten = all.Kosten + s.Kosten;
                    all.Lange = all.Lange + s.Lange;
                    if (second)
                        all.Lange2 = all.Lange2 + s.Lange2;
                    for (size_t t = 0; t < 3; ++t)
                        all.Teilzeiten[t] += s.Teilzeiten[t];
                } else {
                    PrintBlock(cur, Section, "SZBERGH", "SZBERG", ResultValues(all, true));
                }
                // The gap after a block is field 2 of SZBERG7. The rule lies 7 mm below the
                // cursor, and the cursor then moves 10 mm (7 after the total) so the next title
                // sits below the rule.
                cur.CursorY += MmToUnits(GetLabelInt(2, 20, Def(Section, "SZBERG7")));
                DrawPageRule(cur, cur.CursorY + MmToUnits(7));
                cur.CursorY += MmToUnits(k < 4 ? 10 : 7);
            }
        }
    }
    // The document is finished even when no material matched.
    EndReport(cur);
}

} // namespace velto
