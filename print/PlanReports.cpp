#include "print/PlanReports.h"

#include "common/Ini.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/Records.h"
#include "common/Units.h"
#include "controls/ZEQBmps.h"
#include "controls/ZEQCheckbox.h"
#include "print/PPreview.h"
#include "print/PrintPage.h"
#include "print/PrintPreview.h"
#include "print/PrinterDef.h"

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

TPageCursor& C() { return PageCursor; }

std::string Def(const std::string& Section, const std::string& Key)
{
    return ReadIniStr(Section, Key, "", PrintDefDatei);
}

std::string Kopf(const std::string& Section, const std::string& Key)
{
    return ReadIniStr(Section, Key, "", PrintKopfDatei);
}

std::string Length(Currency mm) { return FormatLength(MMToDisplay(mm)); }

TMOrd* CurrentMaterial(TOrdDat& Order)
{
    const int i = C().MaterialIndex;
    if (i < 0 || i >= static_cast<int>(Order.Materialien.size()))
        return nullptr;
    return Order.Materialien[static_cast<size_t>(i)].get();
}

TSchnittplan* CurrentPlan(TOrdDat& Order)
{
    TMOrd* m = CurrentMaterial(Order);
    const int k = C().PlanIndex;
    if (!m || k < 0 || k >= static_cast<int>(m->Schnittplane.size()))
        return nullptr;
    return &m->Schnittplane[static_cast<size_t>(k)];
}

// The header-block title suffix of a plan page: " <plan> <order>".
std::string PlanTitle(TOrdDat& Order)
{
    return " " + std::to_string(C().PlanIndex + 1) + " " + Order.Name.str();
}

void BottomRule()
{
    TPageCanvas& c = ReportCanvas();
    c.MoveTo(MmToUnits(6), C().PageHeight - 1);
    c.LineTo(C().PageWidth, C().PageHeight - 1);
}

bool SameSize(const TVTeil& a, const TVTeil& b)
{
    return (a.Lange == b.Lange && a.Breite == b.Breite) || (a.Lange == b.Breite && a.Breite == b.Lange);
}

bool SamePart(const TVTeil& a, const TVTeil& b)
{
    return a.Kantencode.str() == b.Kantencode.str() && a.Nr == b.Nr && a.PosText.str() == b.PosText.str() &&
           a.TeilId == b.TeilId && SameSize(a, b);
}

QColor Colour(TColor c) { return ToQColor(c); }

void Progress(TZEQProgressBar* Bar, int& Value, int Step)
{
    Value += Step;
    SetBarProgress(Bar, Value);
}

} // namespace

int LayoutLineCount(const std::string& Section, const std::string& Prefix, int First, int Last,
                    bool NonNegativeColumn)
{
    int count = 1;
    for (int n = First; n <= Last; ++n) {
        const std::string v = Def(Section, Prefix + std::to_string(n));
        if (NonNegativeColumn && GetLabelInt(3, 1, v) < 0)
            continue;
        count = std::max(count, GetLabelInt(4, 1, v));
    }
    return count;
}

void PrintPlanInfoRow(int LineCount, const std::string& Section, TOrdDat& Order)
{
    TMOrd* m = CurrentMaterial(Order);
    TSchnittplan* plan = CurrentPlan(Order);
    if (!m || !plan)
        return;
    TTableBody body;
    body.Section = Section;
    body.Prefix = "SPLANP";
    body.LineCount = LineCount;
    body.FirstKey = 1;
    body.LastKey = 5;
    body.Rows = 1;
    body.Field = [m, plan](int, int field) -> std::optional<std::string> {
        switch (field) {
        case 1: return m->Material.str();
        case 2: return plan->PlattenArt.str() + " " + std::to_string(plan->PlattenNr);
        case 3: return Length(plan->Kennzeichen ? plan->Breite : plan->Lange);
        case 4: return Length(plan->Kennzeichen ? plan->Lange : plan->Breite);
        case 5: return std::to_string(plan->Anzahl);
        default: return std::nullopt;
        }
    };
    const std::string extra = " " + Order.Name.str();
    body.PageBreak = [LineCount, Section, extra] { TableBodyPageBreak(LineCount, Section, "SPLANP", "", extra); };
    PrintTableBody(body);
}

void DrawPlanGraphic(TOrdDat& Order, TZEQBmp16Array* SurfaceImages, TColor ElementColour, TColor BlockColour,
                     TColor FillerColour, TColor RemnantColour)
{
    TMOrd* mat = CurrentMaterial(Order);
    TSchnittplan* plan = CurrentPlan(Order);
    if (!mat || !plan)
        return;
    // A board without length or width (a damaged result file) has no
    // drawing; its parts are still listed.
    if (plan->Lange.raw <= 0 || plan->Breite.raw <= 0)
        return;
    TPageCanvas& c = ReportCanvas();
    const QBrush savedBrush = c.Brush();
    const int pw = C().PageWidth;
    const int gap = C().LineGap;

    const long double L = static_cast<long double>(plan->Lange.raw) / Currency::Scale;
    const long double W = static_cast<long double>(plan->Breite.raw) / Currency::Scale;
    const long long r = std::llrint(10000.0L * L / W);
    long long w = 0, d = 0, m = 0;
    if (r >= 13589) {
        w = static_cast<long long>(std::trunc(pw - pw / 3.0L));
        d = static_cast<long long>(std::trunc(w / static_cast<long double>(r) * 10000.0L));
        m = std::llrint(w / L * 10000.0L);
    } else {
        d = static_cast<long long>(std::trunc(pw - pw / 3.0L));
        w = static_cast<long long>(std::trunc(r * static_cast<long double>(d) / 10000.0L));
        m = std::llrint(d / W * 10000.0L);
    }
    const int y0 = C().CursorY;
    // The drawing is sized from the page width; on a page that is wider
    // than high (landscape) that would run past the bottom, so it shrinks
    // to end 10 mm above the page bottom, keeping the board's proportions.
    const long long room = C().PageHeight - y0 - MmToUnits(10);
    if (d > room && room > 0) {
        w = w * room / d;
        m = m * room / d;
        d = room;
    }
    const int x0 = static_cast<int>((pw - w) / 2);

    if (ReadIniBool("SPLAN", "Background", true, KonfigDatei) && SurfaceImages) {
        const int surface = mat->ErgebnisWert2;
        const int index = surface >= 1 && surface <= 3 ? surface - 1 : 0;
        if (index < SurfaceImages->BitMaps.Count()) {
            const TZEQBmp16* holder = SurfaceImages->BitMaps.Holder(index);
            if (holder && !holder->IsEmpty())
                c.StretchDraw(QRect(QPoint(x0, y0), QPoint(static_cast<int>(x0 + w - 1), static_cast<int>(y0 + d - 1))),
                              holder->BitMap());
        }
    }

    const auto scaled = [m](Currency v) {
        return static_cast<int>(std::trunc(static_cast<long double>(v.raw) / Currency::Scale * m / 10000.0L));
    };
    QColor brushColour = savedBrush.color();
    for (const TVTeil& part : plan->Teile) {
        c.SetPenColor(Qt::black);
        c.SetFontColor(Qt::black);
        const int a = scaled(part.X1), b = scaled(part.Y1), cc = scaled(part.X2);
        int e = scaled(part.Y2);
        if (e > d)
            e = static_cast<int>(d);
        Qt::BrushStyle style = Qt::SolidPattern;
        switch (part.Typ) {
        case 1: brushColour = Colour(ElementColour); style = Qt::SolidPattern; break;
        case 2: brushColour = Colour(BlockColour); style = Qt::DiagCrossPattern; break;
        case 3: brushColour = Colour(FillerColour); style = Qt::BDiagPattern; break;
        case 4: brushColour = Colour(RemnantColour); style = Qt::FDiagPattern; break;
        default: style = c.Brush().style(); break;
        }
        c.SetBrush(brushColour, style);
        c.Rectangle(x0 + a, y0 + b, x0 + cc, y0 + e);

        c.SetFontName("Arial");
        c.SetFontSize(10);
        c.SetFontStyle({});
        c.TextOut(x0 + a + gap, y0 + b + gap, part.Kantencode.str() + std::to_string(part.Nr));

        const std::string len = Length(part.Lange), wid = Length(part.Breite);
        int n = 1;
        for (int size = 10; size != 4; size -= 2) {
            c.SetFontSize(size);
            const std::string text = len + "x" + wid;
            const int h = c.TextHeight(text);
            const int x = x0 + a + gap;
            const int y = y0 + b + h + n * gap;
            if (c.TextWidth(text) <= cc - a - gap && e - b - gap - h >= h) {
                c.TextOut(x, y, text);
                break;
            }
            std::string first, second;
            if (part.Typ == 4)
                first = part.Lange >= part.Breite ? len + "x" + wid : wid + "x" + len;
            else {
                first = len + "x";
                second = wid;
            }
            if (c.TextWidth(first + second) <= cc - a - gap && e - b - 2 * (h + gap) >= h) {
                c.TextOut(x, y, first);
                if (!second.empty())
                    c.TextOut(x, y + h, second);
                break;
            }
            n = 2;
        }
        c.SetBrush(brushColour, Qt::SolidPattern);
    }
    C().CursorY += static_cast<int>(d);
    c.SetBrush(savedBrush.color(), c.Brush().style());
    c.SetPenColor(Qt::black);
    c.SetFontColor(Qt::black);
}

void PrintPlanPartRows(int LineCount, int PartCount, const std::string& Section, TOrdDat& Order)
{
    TSchnittplan* plan = CurrentPlan(Order);
    if (!plan)
        return;
    std::vector<TVTeil>& parts = plan->Teile;
    const int count = std::min(PartCount, static_cast<int>(parts.size()));

    // Each group of equal parts is printed once, at its last member.
    std::vector<int> printed;
    std::vector<int> group;
    for (int j = 0; j < count; ++j) {
        TVTeil& part = parts[static_cast<size_t>(j)];
        bool print = true;
        if (part.AnzahlPlan == 0)
            part.AnzahlPlan = 1;
        else if (part.AnzahlPlan != 1)
            for (int k = j + 1; k < count; ++k)
                if (SamePart(part, parts[static_cast<size_t>(k)])) {
                    print = false;
                    break;
                }
        if (!print)
            continue;
        int equal = 1;
        for (int k = 0; k < count; ++k)
            if (k != j && SamePart(part, parts[static_cast<size_t>(k)]))
                ++equal;
        printed.push_back(j);
        group.push_back(equal);
    }

    TTableBody body;
    body.Section = Section;
    body.Prefix = "SPLAN";
    body.LineCount = LineCount;
    body.FirstKey = 1;
    body.LastKey = 14;
    body.Rows = static_cast<int>(printed.size());
    body.Field = [&](int row, int field) -> std::optional<std::string> {
        const TVTeil& p = parts[static_cast<size_t>(printed[static_cast<size_t>(row)])];
        switch (field) {
        case 1: return p.Kantencode.str() + " " + std::to_string(p.Nr);
        case 2: return p.PosText.str();
        case 3: return p.Bezeichnung.str();
        case 4: return std::to_string(static_cast<long long>(plan->Anzahl) * group[static_cast<size_t>(row)]);
        case 5: return Length(p.Lange);
        case 6: return Length(p.Breite);
        case 7: return p.KanteV.str();
        case 8: return p.KanteH.str();
        case 9: return p.KanteL.str();
        case 10: return p.KanteR.str();
        case 11: return Length(p.DickeV);
        case 12: return Length(p.DickeH);
        case 13: return Length(p.DickeL);
        case 14: return Length(p.DickeR);
        default: return std::nullopt;
        }
    };
    const std::string extra = PlanTitle(Order);
    body.PageBreak = [Section, extra] {
        TableBodyPageBreak(LayoutLineCount(Section, "SPLANH", 1, 14), Section, "SPlan", "", extra);
    };
    PrintTableBody(body);
}

void PrintCuttingPlans(const std::string& Section, TOrdDat& Order, TZEQBmp16Array* SurfaceImages,
                       TColor ElementColour, TColor BlockColour, TColor FillerColour, TColor RemnantColour,
                       const std::vector<bool>& Materials, TZEQProgressBar* ProgressBar)
{
    PageCursor = TPageCursor{};
    C().ReportPreview = ActivePreview;
    if (!C().ReportPreview)
        return;
    ApplyPrinterDef();
    C().PageNo = 1;
    C().ReportPreview->BeginDoc();
    // An empty selection prints nothing, so its step does not matter.
    const int step = Materials.empty() ? 0 : 50 / static_cast<int>(Materials.size());
    int progress = 0;
    bool first = true;
    for (int i = 0; i < static_cast<int>(Materials.size()); ++i) {
        Progress(ProgressBar, progress, step);
        if (!Materials[static_cast<size_t>(i)] || i >= static_cast<int>(Order.Materialien.size()))
            continue;
        C().MaterialIndex = i;
        TMOrd& mat = *Order.Materialien[static_cast<size_t>(i)];
        for (int k = 0; k < static_cast<int>(mat.Schnittplane.size()); ++k) {
            C().PlanIndex = k;
            if (!first)
                C().ReportPreview->NewPage();
            first = false;
            PageFrame();
            DrawPageHeaderLine();
            DrawHeaderBlock(Section, PlanTitle(Order));

            PrintTableHeads(LayoutLineCount(Section, "SPLANPH", 1, 5), Section, "SPLANP", "", true);
            PrintPlanInfoRow(LayoutLineCount(Section, "SPLANP", 1, 5), Section, Order);

            C().CursorY = MmToUnits(GetLabelInt(1, 70, Def(Section, "GRAFIK")));
            DrawPlanGraphic(Order, SurfaceImages, ElementColour, BlockColour, FillerColour, RemnantColour);

            PrintTableHeads(LayoutLineCount(Section, "SPLANH", 1, 10), Section, "SPLAN", "", false);
            const int parts = static_cast<int>(mat.Schnittplane[static_cast<size_t>(k)].Teile.size());
            PrintPlanPartRows(LayoutLineCount(Section, "SPLAN", 1, 10), parts, Section, Order);

            BottomRule();
            Progress(ProgressBar, progress, step);
        }
    }
    C().ReportPreview->EndDoc();
}

void PrintPressPlans(const std::string& Section, TOrdDat& Order, const std::vector<bool>& Materials,
                     TZEQProgressBar* ProgressBar)
{
    PageCursor = TPageCursor{};
    C().ReportPreview = ActivePreview;
    if (!C().ReportPreview)
        return;
    ApplyPrinterDef();
    C().PageNo = 1;
    C().ReportPreview->BeginDoc();
    bool started = false, needPage = false;
    const int step = Materials.empty() ? 0 : 50 / static_cast<int>(Materials.size());
    int progress = 0;
    TPageCanvas& c = ReportCanvas();
    for (int i = 0; i < static_cast<int>(Materials.size()); ++i) {
        Progress(ProgressBar, progress, step);
        if (!Materials[static_cast<size_t>(i)] || i >= static_cast<int>(Order.Materialien.size()))
            continue;
        C().MaterialIndex = i;
        TMOrd& mat = *Order.Materialien[static_cast<size_t>(i)];
        if (started)
            needPage = true;
        else
            C().CursorX = C().CursorY = 0;
        for (int j = 0; j < static_cast<int>(mat.Schnittplane.size()); ++j) {
            C().PlanIndex = j;
            const TSchnittplan& plan = mat.Schnittplane[static_cast<size_t>(j)];
            started = true;
            // The material title goes below the page header line, which
            // the header editor places where the title would otherwise
            // print over it.
            if (needPage) {
                BottomRule();
                C().ReportPreview->NewPage();
                PageFrame();
                DrawPageHeaderLine();
                C().CursorY = C().HeaderLineBottom;
                needPage = false;
            } else {
                const QRect area = C().ReportPreview->PrintableArea();
                C().PageWidth = area.width();
                C().PageHeight = area.height();
                if (j == 0) {
                    DrawPageHeaderLine();
                    C().CursorY = std::max(C().CursorY, C().HeaderLineBottom);
                }
            }
            const std::string k7 = Kopf("KOPF", "7");
            if (j == 0) {
                long long presses = 0;
                for (const TSchnittplan& p : mat.Schnittplane)
                    presses += p.Anzahl;
                c.SetFontName(GetLabelValue(1, k7));
                c.SetFontSize(GetLabelInt(2, 24, k7));
                c.SetFontStyle(TextToFontStyle(GetLabelValue(3, k7)));
                C().CursorY += MmToUnits(10);
                c.TextOut(MmToUnits(6), C().CursorY,
                          Order.Name.str() + " - " + mat.Material.str() + " - " + std::to_string(presses) +
                              " Presses");
            }
            const std::string lang = Kopf(Section + "KOPF", "text");
            TFontStyles bold;
            bold.Bold = true;
            c.SetFontName(GetLabelValue(1, k7));
            c.SetFontSize(14);
            c.SetFontStyle(bold);
            C().CursorY += MmToUnits(10);
            c.TextOut(MmToUnits(6), C().CursorY,
                      LangText(GetLabelValue(1, lang), GetLabelValue(2, lang)) + " " + std::to_string(j + 1) +
                          "  - x" + std::to_string(plan.Anzahl));
            C().CursorY -= MmToUnits(4);

            PrintTableHeads(LayoutLineCount(Section, "SPLANH", 1, 10, true), Section, "SPLAN", "", false);
            PrintPlanPartRows(LayoutLineCount(Section, "SPLAN", 1, 10), static_cast<int>(plan.Teile.size()),
                              Section, Order);
            if (C().CursorY + MmToUnits(55) > C().PageHeight)
                needPage = true;
            Progress(ProgressBar, progress, step);
        }
        BottomRule();
    }
    C().ReportPreview->EndDoc();
}

} // namespace velto
