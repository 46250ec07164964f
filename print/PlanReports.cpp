/*
 * Prints cutting-plan reports of an order into the cursor's report preview. One report gives each
 * plan its own page with an info row, a scaled drawing of the board and its parts, and a parts
 * table. The other runs the press plans of each material on after one another, each with its parts
 * table. Both walk a flag list that runs parallel to the order's materials and set the cursor's
 * MaterialIndex and PlanIndex. The row and drawing helpers find the material and plan through
 * those indexes and do nothing when either is out of range. Layouts and texts come from the print
 * definition and header ini files, and table rows go through TTableBody, whose page-break callback
 * repeats the heads.
 */
#include "print/PlanReports.h"

#include "common/Ini.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/Records.h"
#include "common/Units.h"
#include "controls/ZEQBmps.h"
#include "controls/ZEQCheckbox.h"
#include "order/run/PlanLabels.h"
#include "print/PPreview.h"
#include "print/PrintPage.h"
#include "print/PrintPreview.h"
#include "print/PrinterDef.h"

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

// Reads Key of Section from the print definition file, with an empty default.
std::string Def(const std::string& Section, const std::string& Key)
{
    return ReadIniStr(Section, Key, "", PrintDefDatei);
}

// Reads Key of Section from the print header file, with an empty default.
std::string Kopf(const std::string& Section, const std::string& Key)
{
    return ReadIniStr(Section, Key, "", PrintKopfDatei);
}

// Null for a MaterialIndex outside Order.Materialien, so callers test one pointer instead of
// indexing.
TMOrd* CurrentMaterial(const TPageCursor& Cur, TOrdDat& Order)
{
    const int i = Cur.MaterialIndex;
    if (i < 0 || i >= static_cast<int>(Order.Materialien.size()))
        return nullptr;
    return Order.Materialien[static_cast<size_t>(i)].get();
}

// The plan at PlanIndex of the current material, or null when either index is out of range; the
// plan helpers then print nothing.
TSchnittplan* CurrentPlan(const TPageCursor& Cur, TOrdDat& Order)
{
    TMOrd* m = CurrentMaterial(Cur, Order);
    const int k = Cur.PlanIndex;
    if (!m || k < 0 || k >= static_cast<int>(m->Schnittplane.size()))
        return nullptr;
    return &m->Schnittplane[static_cast<size_t>(k)];
}

// The header-block title suffix of a plan page: " <plan> <order>".
std::string PlanTitle(const TPageCursor& Cur, const TOrdDat& Order)
{
    return " " + std::to_string(Cur.PlanIndex + 1) + " " + Order.Name.str();
}

// Equal in either orientation, so 600 x 300 matches 300 x 600 and a rotated part counts as the
// same size.
bool SameSize(const TVTeil& a, const TVTeil& b)
{
    return (a.Lange == b.Lange && a.Breite == b.Breite) || (a.Lange == b.Breite && a.Breite == b.Lange);
}

// Two parts are equal for the parts list when kind, number, position text and part id match and
// SameSize holds.
bool SamePart(const TVTeil& a, const TVTeil& b)
{
    return a.Art.str() == b.Art.str() && a.Nr == b.Nr && a.PosText.str() == b.PosText.str() &&
           a.TeilId == b.TeilId && SameSize(a, b);
}

QColor Colour(TColor c) { return ToQColor(c); }

// The plan reports move the bar by half of one entry's share for each
// entry of the print selection and for each plan printed (so it may pass
// 100, where it stops).
void Progress(TZEQProgressBar* Bar, int& Steps, int Entries)
{
    ++Steps;
    SetBarProgress(Bar, ProgressShare(Steps, Entries, 50));
}

// The label and the size text of a piece whose rectangle is Box.
//
// The label, kind letter and number, is printed in Arial 10 point one line
// gap inside the top left corner of every piece, however small, so that
// each piece can be found on paper by its label. Only where it would run
// past the right edge of the page does it move left, to end there.
//
// The size text goes below the label at the first of 10, 8 and 6 points at
// which it fits the piece. At each size "length x width" is tried on one
// line, then the alternative in the room of two lines: for a remnant its
// larger side first on one line, for any other piece "length x" over
// "width". Once tried, the alternative stands in for the one-line text at
// the smaller sizes: a remnant's is then tried on one line first, another
// piece's words go on one line as before. A piece too small at 6 points
// shows its label only.
void DrawPieceTexts(TPageCanvas& c, const TVTeil& Part, const QRect& Box, int Gap, int PageRight)
{
    c.SetFontName("Arial");
    c.SetFontStyle({});
    c.SetFontSize(10);
    const std::string label = PieceLabel(Part);
    // The label starts Gap inside the box but never further right than PageRight minus its width.
    c.TextOut(std::min(Box.left() + Gap, PageRight - c.TextWidth(label)), Box.top() + Gap, label);

    // The room and height of the box decide which size and layout of the size text fit.
    const int room = Box.right() - Box.left() - Gap;
    const int height = Box.bottom() - Box.top();
    const std::string length = FormatStoredLength(Part.Lange), width = FormatStoredLength(Part.Breite);
    std::vector<std::string> alternative;
    if (Part.Typ == 4)
        alternative = {Part.Lange >= Part.Breite ? length + "x" + width : width + "x" + length};
    else
        alternative = {length + "x", width};
    std::vector<std::string> text = {length + "x" + width};
    const auto wholeWidth = [&c](const std::vector<std::string>& lines) {
        int w = 0;
        for (const std::string& line : lines)
            w = std::max(w, c.TextWidth(line));
        return w;
    };
    // n counts the gaps above the size text: one on the 10-point try, two afterwards, so at 8 and
    // 6 points the text sits a further Gap lower.
    int n = 1;
    // Tries 10, 8 and 6 points; after 6 the loop ends and only the label stays.
    for (int points = 10; points != 4; points -= 2) {
        c.SetFontSize(points);
        // h comes from the first line of the current text, which after the first pass is the
        // alternative's first line.
        const int h = c.TextHeight(text.front());
        const int x = Box.left() + Gap, y = Box.top() + h + n * Gap;
        std::string line;
        for (const std::string& part : text)
            line += part;
        // One line needs the label line, a gap and one more line: with h 40 and Gap 10 the box
        // must be at least 90 high.
        if (c.TextWidth(line) <= room && height - Gap - h >= h) {
            c.TextOut(x, y, line);
            return;
        }
        text = alternative;
        // The alternative needs height for the label and two lines with their gaps, 140 for h 40
        // and Gap 10, even for a remnant whose alternative is a single line.
        if (wholeWidth(text) <= room && height - 2 * (h + Gap) >= h) {
            // Lines are printed h apart, starting where the one-line text would go.
            for (size_t k = 0; k < text.size(); ++k)
                c.TextOut(x, y + static_cast<int>(k) * h, text[k]);
            return;
        }
        n = 2;
    }
}

} // namespace

// The number of lines a table row takes: the largest value GetLabelInt reads at position 4 of the
// entries Prefix+First to Prefix+Last, never less than 1. With NonNegativeColumn, entries whose
// position 3 reads negative are left out of the count.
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

// Prints a one-row table of the current plan from keys SPLANP1 to SPLANP5: material, board kind
// and number, the two sides and the count. When Kennzeichen is set, the sides are given width
// first, so a board of length 2800 and width 2070 prints 2070 then 2800.
void PrintPlanInfoRow(TPageCursor& Cur, int LineCount, const std::string& Section, TOrdDat& Order)
{
    TMOrd* m = CurrentMaterial(Cur, Order);
    TSchnittplan* plan = CurrentPlan(Cur, Order);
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
        case 3: return FormatStoredLength(plan->Kennzeichen ? plan->Breite : plan->Lange);
        case 4: return FormatStoredLength(plan->Kennzeichen ? plan->Lange : plan->Breite);
        case 5: return std::to_string(plan->Anzahl);
        default: return std::nullopt;
        }
    };
    const std::string extra = " " + Order.Name.str();
    // A page break repeats the SPLANP heads, with the order name after the title.
    body.PageBreak = [&Cur, LineCount, Section, extra] {
        TableBodyPageBreak(Cur, LineCount, Section, "SPLANP", "", extra);
    };
    PrintTableBody(Cur, body);
}

// Draws the current plan's board at Cur.CursorY, optionally on a surface image, with each part as
// a filled or hatched rectangle with its texts, then moves CursorY below the drawing.
void DrawPlanGraphic(TPageCursor& Cur, TOrdDat& Order, TZEQBmp16Array* SurfaceImages, TColor ElementColour,
                     TColor BlockColour, TColor FillerColour, TColor RemnantColour)
{
    TMOrd* mat = CurrentMaterial(Cur, Order);
    TSchnittplan* plan = CurrentPlan(Cur, Order);
    if (!mat || !plan)
        return;
    // A board without length or width (a damaged result file) has no
    // drawing; its parts are still listed.
    if (plan->Lange.raw <= 0 || plan->Breite.raw <= 0)
        return;
    TPageCanvas& c = ReportCanvas(Cur);
    const QBrush savedBrush = c.Brush();
    // The drawing is sized from the width of the page's drawing area.
    const int pw = Cur.PageWidth - Cur.PageLeft;

    // L and W are the board's sides in whole units, from the stored raw values divided by
    // Currency::Scale.
    const long double L = static_cast<long double>(plan->Lange.raw) / Currency::Scale;
    const long double W = static_cast<long double>(plan->Breite.raw) / Currency::Scale;
    // r is length over width in ten-thousandths: a 2800 x 1400 board gives 20000.
    const long long r = std::llrint(10000.0L * L / W);
    long long w = 0, d = 0, m = 0;
    // At r of 13589 or more the width w is two thirds of pw and the depth d follows from r; below
    // it d is fixed and w follows. m is drawing units per board unit times 10000. With pw 3000 and
    // a 2800 x 1400 board: w 2000, d 1000, m 7143.
    if (r >= 13589) {
        w = static_cast<long long>(std::trunc(pw - pw / 3.0L));
        d = static_cast<long long>(std::trunc(w / static_cast<long double>(r) * 10000.0L));
        m = std::llrint(w / L * 10000.0L);
    } else {
        // With pw 3000 and a 2800 x 2070 board: r 13527, d 2000, w 2705, m 9662.
        d = static_cast<long long>(std::trunc(pw - pw / 3.0L));
        w = static_cast<long long>(std::trunc(r * static_cast<long double>(d) / 10000.0L));
        m = std::llrint(d / W * 10000.0L);
    }
    const int y0 = Cur.CursorY;
    // The drawing is sized from the page width; on a page that is wider
    // than high (landscape) that would run past the bottom, so it shrinks
    // to end 10 mm above the page bottom, keeping the board's proportions.
    const long long room = Cur.PageHeight - y0 - MmToUnits(10);
    // w and m shrink by the same integer ratio room/d, so parts stay in proportion: with room 500
    // for d 1000, w 2000 becomes 1000 and m 7143 becomes 3571. A room of zero or less leaves the
    // size as it is.
    if (d > room && room > 0) {
        w = w * room / d;
        m = m * room / d;
        d = room;
    }
    // The drawing is centred across the drawing area.
    const int x0 = Cur.PageLeft + static_cast<int>((pw - w) / 2);

    // The surface image is drawn only when the SPLAN Background setting (on by default) holds and
    // images are given. ErgebnisWert2 values 1 to 3 pick image 0 to 2 and any other value picks
    // image 0; a missing or empty image leaves the board bare.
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

    // Board units to drawing units: with m 7143, a part edge at 1400 lands 1000 from the board's
    // corner.
    const auto scaled = [m](Currency v) {
        return static_cast<int>(std::trunc(static_cast<long double>(v.raw) / Currency::Scale * m / 10000.0L));
    };
    QColor brushColour = savedBrush.color();
    for (const TVTeil& part : plan->Teile) {
        c.SetPenColor(Qt::black);
        c.SetFontColor(Qt::black);
        const int a = scaled(part.X1), b = scaled(part.Y1), cc = scaled(part.X2);
        // The bottom edge is held at the drawing's depth d.
        int e = scaled(part.Y2);
        if (e > d)
            e = static_cast<int>(d);
        Qt::BrushStyle style = Qt::SolidPattern;
        // Types 1 to 4 take the element, block, filler and remnant colours with their hatches. Any
        // other type keeps the colour of the previous part (the saved brush's for the first) and
        // the canvas's current brush style.
        switch (part.Typ) {
        case 1: brushColour = Colour(ElementColour); style = Qt::SolidPattern; break;
        case 2: brushColour = Colour(BlockColour); style = Qt::DiagCrossPattern; break;
        case 3: brushColour = Colour(FillerColour); style = Qt::BDiagPattern; break;
        case 4: brushColour = Colour(RemnantColour); style = Qt::FDiagPattern; break;
        default: style = c.Brush().style(); break;
        }
        c.SetBrush(brushColour, style);
        c.Rectangle(x0 + a, y0 + b, x0 + cc, y0 + e);
        QRect box;
        box.setCoords(x0 + a, y0 + b, x0 + cc, y0 + e);
        DrawPieceTexts(c, part, box, Cur.LineGap, Cur.PageWidth);
        c.SetBrush(brushColour, Qt::SolidPattern);
    }
    // The tables that follow start below the drawing.
    Cur.CursorY += static_cast<int>(d);
    // The saved brush colour comes back for the rest of the page.
    c.SetBrush(savedBrush.color(), c.Brush().style());
    c.SetPenColor(Qt::black);
    c.SetFontColor(Qt::black);
}

// Prints the parts table of the current plan over its first PartCount parts, one row for each part
// kept.
void PrintPlanPartRows(TPageCursor& Cur, int LineCount, int PartCount, const std::string& Section, TOrdDat& Order)
{
    TSchnittplan* plan = CurrentPlan(Cur, Order);
    if (!plan)
        return;
    std::vector<TVTeil>& parts = plan->Teile;
    // PartCount above the plan's part count is cut to it.
    const int count = std::min(PartCount, static_cast<int>(parts.size()));

    // Each group of equal parts is printed once, at its last member.
    std::vector<int> printed;
    std::vector<int> group;
    for (int j = 0; j < count; ++j) {
        TVTeil& part = parts[static_cast<size_t>(j)];
        // Only a part whose AnzahlPlan is neither 0 nor 1 is dropped when an equal part follows
        // it. A 0 is written back into the plan as 1, and such a part prints as its own row.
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
        // equal counts every equal part in the range, before and after j: four equal parts give 4.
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
    // The callback captures locals by reference; this holds because PrintTableBody runs before the
    // function returns.
    body.Field = [&](int row, int field) -> std::optional<std::string> {
        const TVTeil& p = parts[static_cast<size_t>(printed[static_cast<size_t>(row)])];
        switch (field) {
        case 1: return p.Art.str() + " " + std::to_string(p.Nr);
        case 2: return p.PosText.str();
        case 3: return p.Bezeichnung.str();
        // The quantity is the plan's count times the group size: a plan run 3 times with 4 equal
        // parts gives 12. The product is formed in long long.
        case 4: return std::to_string(static_cast<long long>(plan->Anzahl) * group[static_cast<size_t>(row)]);
        case 5: return FormatStoredLength(p.Lange);
        case 6: return FormatStoredLength(p.Breite);
        case 7: return p.KanteV.str();
        case 8: return p.KanteH.str();
        case 9: return p.KanteL.str();
        case 10: return p.KanteR.str();
        case 11: return FormatStoredLength(p.DickeV);
        case 12: return FormatStoredLength(p.DickeH);
        case 13: return FormatStoredLength(p.DickeL);
        case 14: return FormatStoredLength(p.DickeR);
        default: return std::nullopt;
        }
    };
    const std::string extra = PlanTitle(Cur, Order);
    // A page break repeats the SPlan heads, counted over SPLANH1 to SPLANH14, with plan number and
    // order name after the title.
    body.PageBreak = [&Cur, Section, extra] {
        TableBodyPageBreak(Cur, LayoutLineCount(Section, "SPLANH", 1, 14), Section, "SPlan", "", extra);
    };
    PrintTableBody(Cur, body);
}

// Gives every plan of each chosen material its own page: header, info row, drawing and parts
// table, ending with the bottom rule.
void PrintCuttingPlans(const std::string& Section, TOrdDat& Order, TZEQBmp16Array* SurfaceImages,
                       TColor ElementColour, TColor BlockColour, TColor FillerColour, TColor RemnantColour,
                       const std::vector<bool>& Materials, TZEQProgressBar* ProgressBar)
{
    TPageCursor cur;
    // When BeginDocument fails, nothing is drawn and EndDoc is not called.
    if (!BeginDocument(cur))
        return;
    const int entries = static_cast<int>(Materials.size());
    int steps = 0;
    bool first = true;
    for (int i = 0; i < entries; ++i) {
        Progress(ProgressBar, steps, entries);
        // Entries not chosen, and entries beyond the order's materials, still move the bar.
        if (!Materials[static_cast<size_t>(i)] || i >= static_cast<int>(Order.Materialien.size()))
            continue;
        cur.MaterialIndex = i;
        TMOrd& mat = *Order.Materialien[static_cast<size_t>(i)];
        for (int k = 0; k < static_cast<int>(mat.Schnittplane.size()); ++k) {
            cur.PlanIndex = k;
            // Every plan after the first starts a new page, so the first plan uses the page
            // BeginDocument opened.
            if (!first)
                cur.ReportPreview->NewPage();
            first = false;
            PageFrame(cur);
            DrawPageHeaderLine(cur);
            DrawHeaderBlock(cur, Section, PlanTitle(cur, Order));

            PrintTableHeads(cur, LayoutLineCount(Section, "SPLANPH", 1, 5), Section, "SPLANP", "", true);
            PrintPlanInfoRow(cur, LayoutLineCount(Section, "SPLANP", 1, 5), Section, Order);

            // The drawing starts at the millimetre value at position 1 of the GRAFIK entry (70 by
            // default), wherever the tables above ended.
            cur.CursorY = MmToUnits(GetLabelInt(1, 70, Def(Section, "GRAFIK")));
            DrawPlanGraphic(cur, Order, SurfaceImages, ElementColour, BlockColour, FillerColour, RemnantColour);

            PrintTableHeads(cur, LayoutLineCount(Section, "SPLANH", 1, 10), Section, "SPLAN", "", false);
            const int parts = static_cast<int>(mat.Schnittplane[static_cast<size_t>(k)].Teile.size());
            PrintPlanPartRows(cur, LayoutLineCount(Section, "SPLAN", 1, 10), parts, Section, Order);

            DrawBottomRule(cur);
            // A second step for each plan, so the bar may pass 100 when there are many plans.
            Progress(ProgressBar, steps, entries);
        }
    }
    cur.ReportPreview->EndDoc();
}

// Lists the plans of each chosen material one after another, each with a heading and its parts
// table. Each material after the first printed one starts a new page, and so does a plan that
// follows one leaving less than 55 mm below it.
void PrintPressPlans(const std::string& Section, TOrdDat& Order, const std::vector<bool>& Materials,
                     TZEQProgressBar* ProgressBar)
{
    TPageCursor cur;
    if (!BeginDocument(cur))
        return;
    bool started = false, needPage = false;
    const int entries = static_cast<int>(Materials.size());
    int steps = 0;
    TPageCanvas& c = ReportCanvas(cur);
    for (int i = 0; i < entries; ++i) {
        Progress(ProgressBar, steps, entries);
        if (!Materials[static_cast<size_t>(i)] || i >= static_cast<int>(Order.Materialien.size()))
            continue;
        cur.MaterialIndex = i;
        TMOrd& mat = *Order.Materialien[static_cast<size_t>(i)];
        // A material after one that began printing asks for a new page; before any, the cursor
        // starts at the page origin.
        if (started)
            needPage = true;
        else
            cur.CursorX = cur.CursorY = 0;
        for (int j = 0; j < static_cast<int>(mat.Schnittplane.size()); ++j) {
            cur.PlanIndex = j;
            const TSchnittplan& plan = mat.Schnittplane[static_cast<size_t>(j)];
            started = true;
            // The material title goes below the page header line, which
            // the header editor places where the title would otherwise
            // print over it.
            if (needPage) {
                DrawBottomRule(cur);
                cur.ReportPreview->NewPage();
                PageFrame(cur);
                DrawPageHeaderLine(cur);
                cur.CursorY = cur.HeaderLineBottom;
                needPage = false;
            } else {
                // Without a pending break, this is the document's first page or a later plan on
                // the same page. Only the first plan of the first printed material draws the
                // header line here.
                PageSize(cur);
                if (j == 0) {
                    DrawPageHeaderLine(cur);
                    cur.CursorY = std::max(cur.CursorY, cur.HeaderLineBottom);
                }
            }
            const std::string k7 = Kopf("KOPF", "7");
            const int left = InsideLeft(cur, MmToUnits(6));
            if (j == 0) {
                // The title's total adds up the counts of all plans: plans run 3 and 2 times give
                // "5 Presses".
                long long presses = 0;
                for (const TSchnittplan& p : mat.Schnittplane)
                    presses += p.Anzahl;
                // Header entry 7 gives the font: name at position 1, size at position 2 (24 by
                // default), style at position 3.
                c.SetFontName(GetLabelValue(1, k7));
                c.SetFontSize(GetLabelInt(2, 24, k7));
                c.SetFontStyle(TextToFontStyle(GetLabelValue(3, k7)));
                cur.CursorY += MmToUnits(10);
                c.TextOut(left, cur.CursorY,
                          Order.Name.str() + " - " + mat.Material.str() + " - " + std::to_string(presses) +
                              " Presses");
            }
            // The plan heading's word comes from the section's header entry "text" through
            // LangText.
            const std::string lang = Kopf(Section + "KOPF", "text");
            TFontStyles bold;
            bold.Bold = true;
            c.SetFontName(GetLabelValue(1, k7));
            c.SetFontSize(14);
            c.SetFontStyle(bold);
            cur.CursorY += MmToUnits(10);
            c.TextOut(left, cur.CursorY,
                      LangText(GetLabelValue(1, lang), GetLabelValue(2, lang)) + " " + std::to_string(j + 1) +
                          "  - x" + std::to_string(plan.Anzahl));
            cur.CursorY -= MmToUnits(4);

            // Only here are heads with a negative position 3 left out of the line count.
            PrintTableHeads(cur, LayoutLineCount(Section, "SPLANH", 1, 10, true), Section, "SPLAN", "", false);
            PrintPlanPartRows(cur, LayoutLineCount(Section, "SPLAN", 1, 10), static_cast<int>(plan.Teile.size()),
                              Section, Order);
            // Less than 55 mm left below the table puts the next plan on a new page.
            if (cur.CursorY + MmToUnits(55) > cur.PageHeight)
                needPage = true;
            Progress(ProgressBar, steps, entries);
        }
        // Each material ends with the bottom rule, even one without plans.
        DrawBottomRule(cur);
    }
    // The document is closed once every entry has been walked.
    cur.ReportPreview->EndDoc();
}

} // namespace velto
