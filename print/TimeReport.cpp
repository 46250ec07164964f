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

TPageCursor& C() { return PageCursor; }

std::string Def(const std::string& Section, const std::string& Key)
{
    return ReadIniStr(Section, Key, "", PrintDefDatei);
}

void Rule(int Y)
{
    TPageCanvas& c = ReportCanvas();
    c.MoveTo(MmToUnits(6), Y);
    c.LineTo(C().PageWidth, Y);
}

void SetKeyFont(const std::string& Value)
{
    TPageCanvas& c = ReportCanvas();
    c.SetFontStyle(TextToFontStyle(GetLabelValue(4, Value)));
    c.SetFontSize(GetLabelInt(3, 8, Value));
}

struct TValue {
    std::string Text;
    std::string Unit;
};

// Heads (left-aligned language texts) and then values (right-aligned at
// the key's x, the unit 80 units further) of one block.
void PrintBlock(const std::string& Section, const std::string& HeadPrefix, const std::string& ValuePrefix,
                const std::vector<TValue>& Values)
{
    TPageCanvas& c = ReportCanvas();
    const int top = C().CursorY;
    int count = 1, group = 1, groupTop = top;
    for (size_t n = 0; n < Values.size(); ++n) {
        const std::string key = PlaceListValue(count, group, groupTop, HeadPrefix, Section);
        c.TextOut(C().CursorX, C().CursorY, LangText("AUFTR", GetLabelValue(6, key)));
    }
    C().CursorY = top;
    count = 1;
    group = 1;
    groupTop = top;
    for (const TValue& v : Values) {
        PlaceListValue(count, group, groupTop, ValuePrefix, Section);
        c.TextOut(C().CursorX - c.TextWidth(v.Text), C().CursorY, v.Text);
        if (!v.Unit.empty())
            c.TextOut(C().CursorX + 80, C().CursorY, v.Unit);
    }
}

std::string Dec1(Currency v) { return FormatDecimal1(v); }
std::string Len(Currency mm) { return FormatLength(MMToDisplay(mm)); }
std::string Speed(Currency v) { return FormatLength(LengthMToDisplay(v)); }

std::vector<TValue> MachineValues(const TZeitdaten& z)
{
    const std::string sek = LangText("Auftr", "Sek");
    std::vector<TValue> v = {
        {std::to_string(z.Maschinennummer), ""},
        {Dec1(z.SchnittkostenproSTd), LangText("Auftr", "EuroproStd")},
        {Dec1(z.BZRohplatte), sek},
        {Dec1(z.BZFertigschnitt), sek},
        {Dec1(z.Wendezeit), sek},
        {Speed(z.SWGvor), MeterproMinuteText},
        {Speed(z.SWGruck), MeterproMinuteText},
        {Speed(z.BAGvor), MeterproMinuteText},
        {Speed(z.BAGruck), MeterproMinuteText},
        {Len(z.maxSchnitthohe), MassText},
        {Len(z.maxFrastiefe), MassText},
        {Len(z.Schnittlangenoffset), MassText},
        {Len(z.SDKollision), MassText},
        {Len(z.SDUberbreite), MassText},
        {Len(z.Restschnittbereich), MassText},
    };
    for (Currency t : {z.Zschliessen, z.Zoffnen, z.DBhebensenken, z.Sagewagen, z.SDheben, z.SDsenken, z.RSBzeit,
                       z.PosZ, z.RustZeitWSchnitt, z.PosZeitWSchnitt})
        v.push_back({Dec1(t), sek});
    return v;
}

std::vector<TValue> ResultValues(const TSchnittzeit& s, bool SecondLength)
{
    const std::string hms = LangText("Auftr", "stdminsek");
    return {
        {SecondsToHMS(s.Zeit), hms},
        {FormatLength(s.Kosten), LangText("Auftr", "Euro")},
        {FormatLength(MMToDisplay(s.Lange / 1000)), MeterText},
        {FormatLength(MMToDisplay(SecondLength ? s.Lange2 / 1000 : Currency())), MeterText},
        {SecondsToHMS(s.Teilzeiten[0]), hms},
        {SecondsToHMS(s.Teilzeiten[1]), hms},
        {SecondsToHMS(s.Teilzeiten[2]), hms},
    };
}

int TotalTime(const TMOrd& m)
{
    int t = 0;
    for (const TSchnittzeit& s : m.Schnittzeiten)
        t += s.Zeit;
    return t;
}

Currency TotalCost(const TMOrd& m)
{
    Currency k;
    for (const TSchnittzeit& s : m.Schnittzeiten)
        k = k + s.Kosten;
    return k;
}

void PrintSummary(const std::string& Section, const TOrdDat& Order, const TPrintChoices& Materials)
{
    TPageCanvas& c = ReportCanvas();
    const std::string head = Def(Section, "SZBERGH1");
    const std::string head2 = Def(Section, "SZBERGH2");
    const std::string value = Def(Section, "SZBERG1");
    SetKeyFont(head);
    C().CursorY += MmToUnits(1);
    c.TextOut(MmToUnits(10), C().CursorY, LangText("KONFIG", "STKL3"));
    c.TextOut(MmToUnits(60), C().CursorY, LangText("AUFTR", GetLabelValue(6, head)));
    c.TextOut(MmToUnits(130), C().CursorY, LangText("AUFTR", GetLabelValue(6, head2)));
    const std::string euro = LangText("Auftr", "Euro");
    int time = 0;
    Currency cost;
    for (const auto& m : Order.Materialien) {
        if (!m || !ChoiceChecked(Materials, m->Material.str()))
            continue;
        C().CursorY += MmToUnits(5);
        SetKeyFont(value);
        c.TextOut(MmToUnits(10), C().CursorY, m->Material.str());
        c.TextOut(MmToUnits(60), C().CursorY, SecondsToHMS(TotalTime(*m)));
        c.TextOut(MmToUnits(130), C().CursorY, FormatLength(TotalCost(*m)) + "  " + euro);
        time += TotalTime(*m);
        cost = cost + TotalCost(*m);
    }
    C().CursorY += MmToUnits(5);
    Rule(C().CursorY);
    C().CursorY += MmToUnits(4);
    SetKeyFont(head);
    c.TextOut(MmToUnits(60), C().CursorY, SecondsToHMS(time));
    c.TextOut(MmToUnits(130), C().CursorY, FormatLength(cost) + "  " + euro);
}

} // namespace

std::string PlaceListValue(int& Count, int& Group, int& GroupTop, const std::string& KeyPrefix,
                           const std::string& Section)
{
    const std::string key = Def(Section, KeyPrefix + std::to_string(Count));
    if (Count == 1) {
        Group = GetLabelInt(5, 1, key);
        GroupTop = C().CursorY;
    }
    if (!key.empty()) {
        TPageCanvas& c = ReportCanvas();
        c.SetFontStyle(TextToFontStyle(GetLabelValue(4, key)));
        c.SetFontSize(GetLabelInt(3, 8, key));
        C().CursorX = MmToUnits(GetLabelInt(1, 20, key));
        const int group = GetLabelInt(5, 1, key);
        if (Group < group) {
            C().CursorY = GroupTop;
            Group = group;
        }
        C().CursorY += MmToUnits(GetLabelInt(2, 20, key));
    }
    ++Count;
    return key;
}

void PrintCuttingTime(const std::string& Section, const TOrdDat& Order, const TPrintChoices& Materials,
                      TZEQProgressBar* ProgressBar)
{
    PageCursor = TPageCursor{};
    C().ReportPreview = ActivePreview;
    if (!C().ReportPreview)
        return;
    ApplyPrinterDef();
    C().PageNo = 1;
    C().ReportPreview->BeginDoc();
    TPageCanvas& c = ReportCanvas();
    // An empty selection prints nothing, so its step does not matter.
    const int step = Materials.empty() ? 0 : 100 / static_cast<int>(Materials.size());
    const int mode = ReadIniInt(Section, "MODE", 0, PrintDefDatei);
    const int printVorg = ReadIniInt(Section, "PrintVorg", 0, PrintDefDatei);
    int progress = 0;
    bool first = true;
    bool done = false;
    TFontStyles bold;
    bold.Bold = true;
    for (const TPrintChoice& choice : Materials) {
        if (done)
            break;
        progress += step;
        SetBarProgress(ProgressBar, progress);
        if (!choice.Checked)
            continue;
        for (const auto& mp : Order.Materialien) {
            if (!mp || !SameTextTrim(mp->Material.str(), choice.Name))
                continue;
            const TMOrd& m = *mp;
            if (!first)
                C().ReportPreview->NewPage();
            first = false;
            PageFrame();
            DrawPageHeaderLine();
            DrawHeaderBlock(Section, " " + Order.Name.str());
            C().CursorY += MmToUnits(8);
            c.SetFontStyle(bold);
            c.SetFontSize(14);
            if (mode == 0)
                c.TextOut(MmToUnits(2), C().CursorY, LangText("Konfig", "STKL3") + ":  " + m.Material.str());
            C().CursorY += MmToUnits(6);
            Rule(C().CursorY);
            if (printVorg == 1) {
                PrintBlock(Section, "SZBH", "SZB", MachineValues(m.Zeitdaten));
                C().CursorY += MmToUnits(GetLabelInt(2, 6, Def(Section, "SZB25")));
                Rule(C().CursorY);
                C().CursorY += MmToUnits(3);
            } else {
                C().CursorY += MmToUnits(6);
            }
            if (mode != 0) {
                PrintSummary(Section, Order, Materials);
                done = true;
                break;
            }
            static const char* const Kinds[] = {"Rohschnitt", "Blockschnitt", "Formatschnitt", "Winkelschnitt",
                                                "alleZuschnitte"};
            static const int KindIndex[] = {SchnittRoh, SchnittBlock, SchnittFormat, SchnittGehrung};
            TSchnittzeit all;
            for (int k = 0; k < 5; ++k) {
                c.SetFontStyle(TFontStyles{});
                c.SetFontStyle(bold);
                c.SetFontSize(12);
                c.TextOut(MmToUnits(5), C().CursorY, LangText("Auftr", Kinds[k]));
                C().CursorY += MmToUnits(1);
                if (k < 4) {
                    const TSchnittzeit& s = m.Schnittzeiten[static_cast<size_t>(KindIndex[k])];
                    const bool second = KindIndex[k] == SchnittFormat;
                    PrintBlock(Section, "SZBERGH", "SZBERG", ResultValues(s, second));
                    all.Zeit += s.Zeit;
                    all.Kosten = all.Kosten + s.Kosten;
                    all.Lange = all.Lange + s.Lange;
                    if (second)
                        all.Lange2 = all.Lange2 + s.Lange2;
                    for (size_t t = 0; t < 3; ++t)
                        all.Teilzeiten[t] += s.Teilzeiten[t];
                } else {
                    PrintBlock(Section, "SZBERGH", "SZBERG", ResultValues(all, true));
                }
                C().CursorY += MmToUnits(GetLabelInt(2, 20, Def(Section, "SZBERG7")));
                Rule(C().CursorY + MmToUnits(7));
                C().CursorY += MmToUnits(k < 4 ? 10 : 7);
            }
        }
    }
    EndReport();
}

} // namespace velto
