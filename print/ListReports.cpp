/*
 * Prints list reports of materials, of one material's boards and filler parts, of an order's parts
 * list, of consumption and of faulty elements onto report pages. Each report starts with
 * BeginReport and prints nothing when that fails, then draws table heads and hands a TTableBody to
 * PrintTableBody, then calls EndReport. A TTableBody bundles the layout section, key prefix and
 * range, the row count, a Field callback that yields one cell's text by row and field number, and
 * a PageBreak callback that redraws the heads on a new page. The material master list instead
 * draws text itself, moving the cursor's CursorY and starting new pages on its own. Line counts
 * come from LayoutLineCount over the section's head and body keys.
 */
#include "print/ListReports.h"

#include "common/Ini.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/Units.h"
#include "controls/ZEQCheckbox.h"
#include "order/run/Consumption.h"
#include "print/PlanReports.h"
#include "print/PrintPage.h"
#include "print/PrintPreview.h"

#include <algorithm>

namespace velto {

namespace {

// Cell text for a yes/no field: "X" when set, and no value at all when not.
std::optional<std::string> Flag(bool b)
{
    if (b)
        return std::string("X");
    return std::nullopt;
}

// The body's line count: the larger of the heads' count and its own keys.
int BodyLines(int HeadLines, const std::string& Section, const std::string& Prefix, int First, int Last)
{
    // Example: three head lines and five body keys in the layout give a body of five lines.
    return std::max(HeadLines, LayoutLineCount(Section, Prefix, First, Last));
}

// The body line count of the STD table: heads STDH1..12, body keys STD1..20.
int StdLines(const std::string& Section)
{
    return BodyLines(LayoutLineCount(Section, "STDH", 1, 12), Section, "STD", 1, 20);
}

// The body line count of the filler parts table: heads FH1..8, body keys F1..8.
int FullteilLines(const std::string& Section)
{
    return BodyLines(LayoutLineCount(Section, "FH", 1, 8), Section, "F", 1, 8);
}

} // namespace

// Scans the whole selection and stops at the first ticked match, so duplicates do no harm; an
// empty selection or one with nothing ticked gives false.
bool ChoiceChecked(const TPrintChoices& Materials, const std::string& Name)
{
    for (const TPrintChoice& c : Materials)
        if (c.Checked && SameTextTrim(c.Name, Name))
            return true;
    return false;
}

// ------------------------------------------------------------ material master list

void PrintMaterialMasterList(const std::string& Section, const std::vector<TMats>& Materials,
                             TZEQProgressBar* ProgressBar)
{
    // Draws each material's name and its format lines directly on the canvas, breaking pages by
    // itself rather than through a table body.
    TPageCursor cur;
    // A report that cannot begin leaves the progress bar untouched.
    if (!BeginReport(cur, Section, ""))
        return;
    TPageCanvas& c = ReportCanvas(cur);
    // Material names 2 mm from the left of the drawing area, their formats
    // 2 mm further in.
    const int nameX = InsideLeft(cur, 200), formatX = nameX + 200;
    // The bar counts materials: each one printed moves it on by one.
    if (ProgressBar) {
        ProgressBar->SetMaxvalue(static_cast<int>(Materials.size()));
        SetBarProgress(ProgressBar, 0);
    }
    TFontStyles bold;
    bold.Bold = true;
    const TFontStyles plain;
    // The line step is the text height in the current font, so it changes with each SetFontSize;
    // the size is always set before the cursor moves.
    const auto sdf = [&c] { return c.TextHeight("sdf"); };
    // Breaks once the cursor reaches the last twentieth of the page: with a page height of 2000
    // the break comes at CursorY 1900. The new page gets its frame, header line and header block,
    // and the cursor moves down two 14-point lines.
    const auto pageEnd = [&] {
        if (cur.CursorY < cur.PageHeight - cur.PageHeight / 20)
            return;
        DrawBottomRule(cur);
        cur.ReportPreview->NewPage();
        PageFrame(cur);
        DrawPageHeaderLine(cur);
        DrawHeaderBlock(cur, Section, "");
        c.SetFontSize(14);
        cur.CursorY += 2 * sdf();
    };
    // Moves down first and checks for a page break before drawing, so no line lands below the
    // limit; the font is set afterwards because a break leaves it at 14 points.
    const auto formatLine = [&](const std::string& text) {
        cur.CursorY += sdf();
        pageEnd();
        c.SetFontSize(12);
        c.SetFontStyle(plain);
        c.TextOut(formatX, cur.CursorY, text);
    };
    int progress = 0;
    for (const TMats& m : Materials) {
        c.SetFontSize(14);
        c.SetFontStyle(bold);
        // Two lines of space before each name, checked for a break before the name is drawn.
        cur.CursorY += 2 * sdf();
        pageEnd();
        c.TextOut(nameX, cur.CursorY, m.Name);
        c.SetFontSize(12);
        c.SetFontStyle(bold);
        cur.CursorY += sdf();
        if (!m.Formate.empty()) {
            // Board sizes in metres, or yards in inch mode, as the material
            // overview shows them.
            for (const TFormats& f : m.Formate)
                formatLine(LangText("Konfig", "STD1") + ": " + std::to_string(f.Nr) + " " +
                           LangText("Konfig", "STKL5") + ": " + CurrToStr(f.Stuck) + "   " +
                           CurrToStr(LengthMToDisplay(f.Lange / 1000)) + " " + MeterText + "   " +
                           CurrToStr(LengthMToDisplay(f.Breite / 1000)) + " " + MeterText);
            // One blank line after the format block.
            cur.CursorY += sdf();
        }
        if (!m.Formate2.empty()) {
            c.SetFontSize(12);
            c.SetFontStyle(bold);
            cur.CursorY += sdf();
            // The heading for the second format list, drawn in bold above its lines.
            c.TextOut(formatX, cur.CursorY, LangText("Mat", "RFormate"));
            for (const TFormats& f : m.Formate2)
                formatLine(LangText("Konfig", "F1") + ": " + std::to_string(f.Nr) + " " + LangText("Konfig", "R4") +
                           ": " + CurrToStr(f.Stuck) + "   " + CurrToStr(MMToDisplay(f.Lange)) + " x " +
                           CurrToStr(MMToDisplay(f.Breite)) + " " + MassText);
            cur.CursorY += sdf();
        }
        // Checked again after each material so that the next one starts on a fresh page when this
        // one ended near the bottom.
        pageEnd();
        SetBarProgress(ProgressBar, ++progress);
    }
    EndReport(cur);
}

// ------------------------------------------------------------ one material

void PrintStdRows(TPageCursor& Cur, int LineCount, int RowCount, const std::string& Section, const TMatDat& Material,
                  TZEQProgressBar* ProgressBar)
{
    // Field keeps a reference to this vector, so the body has to be printed before the function
    // returns, as it is.
    const std::vector<TSTD>& boards = Material.Platten;
    TTableBody body;
    body.Section = Section;
    body.Prefix = "STD";
    body.LineCount = LineCount;
    body.FirstKey = 1;
    body.LastKey = 12;
    // Capped by the number of boards, so a RowCount larger than the data never indexes past the
    // end.
    body.Rows = std::min(RowCount, static_cast<int>(boards.size()));
    body.Bar = ProgressBar;
    // Maps field numbers 1..12 to the board's members; any other number gives no value.
    body.Field = [&boards](int row, int field) -> std::optional<std::string> {
        const TSTD& b = boards[static_cast<size_t>(row)];
        switch (field) {
        case 1: return std::to_string(b.Nr);
        case 2: return FormatStoredLength(b.Lange);
        case 3: return FormatStoredLength(b.Breite);
        case 4: return CurrToStr(b.Stuck);
        case 5: return std::to_string(b.Resstuck);
        case 6: return std::to_string(b.Prioritat);
        // The board's trims, which the material window shows under the same
        // headings (the remnants' trims are not the boards').
        case 7: return FormatStoredLength(b.Blinks);
        case 8: return FormatStoredLength(b.Brechts);
        case 9: return FormatStoredLength(b.Bvorne);
        case 10: return FormatStoredLength(b.Bhinten);
        case 11: return Flag(b.STDverwenden);
        case 12: return b.Bezeichnung;
        default: return std::nullopt;
        }
    };
    // The material name with a leading space, passed to each page break so that continuation pages
    // carry it.
    const std::string extra = " " + Material.Name.str();
    // Section and the name are copied into the callback; only the cursor is held by reference.
    body.PageBreak = [&Cur, Section, extra] {
        TableBodyPageBreak(Cur, LayoutLineCount(Section, "STDH", 1, 12), Section, "STD",
                           LangText("KONFIG", "Standardmaterial"), extra);
    };
    PrintTableBody(Cur, body);
}

void PrintFullteilRows(TPageCursor& Cur, int LineCount, int RowCount, const std::string& Section,
                       const TMatDat& Material, TZEQProgressBar* ProgressBar)
{
    // Field keeps a reference to this vector, so the body has to be printed before the function
    // returns.
    const std::vector<TFullteil>& parts = Material.Fullteile;
    TTableBody body;
    body.Section = Section;
    body.Prefix = "F";
    body.LineCount = LineCount;
    body.FirstKey = 1;
    body.LastKey = 8;
    body.Rows = std::min(RowCount, static_cast<int>(parts.size()));
    body.Bar = ProgressBar;
    body.Field = [&parts](int row, int field) -> std::optional<std::string> {
        const TFullteil& f = parts[static_cast<size_t>(row)];
        switch (field) {
        case 1: return std::to_string(f.Nr);
        // An empty name gives no value rather than an empty text.
        case 2:
            if (f.Bezeichnung.str().empty())
                return std::nullopt;
            return f.Bezeichnung.str();
        case 3: return FormatStoredLength(f.Lange);
        case 4: return FormatStoredLength(f.Breite);
        case 5: return std::to_string(f.MaxStuckzahl);
        case 6: return std::to_string(f.IstStuckzahl);
        case 7: return Flag(f.Drehbar);
        case 8: return Flag(f.Fverwenden);
        default: return std::nullopt;
        }
    };
    const std::string extra = " " + Material.Name.str();
    body.PageBreak = [&Cur, Section, extra] {
        TableBodyPageBreak(Cur, LayoutLineCount(Section, "FH", 1, 6), Section, "F", LangText("KONFIG", "Fullteile"),
                           extra);
    };
    PrintTableBody(Cur, body);
}

// One report with two tables, the standard boards first and then the filler parts, both labelled
// with the material name.
void PrintMaterialList(const std::string& Section, const TMatDat& Material, TZEQProgressBar* ProgressBar)
{
    TPageCursor cur;
    if (!BeginReport(cur, Section, " " + Material.Name.str()))
        return;
    // The bar is reset here and set to 100 at the end; both bodies also get it.
    SetBarProgress(ProgressBar, 0);
    // Of the shown calls, only the first table of a report passes true as the last argument.
    PrintTableHeads(cur, LayoutLineCount(Section, "STDH", 1, 12), Section, "STD",
                    LangText("KONFIG", "Standardmaterial"), true);
    PrintStdRows(cur, StdLines(Section), static_cast<int>(Material.Platten.size()), Section, Material, ProgressBar);
    PrintTableHeads(cur, LayoutLineCount(Section, "FH", 1, 8), Section, "F", LangText("KONFIG", "Fullteile"), false);
    PrintFullteilRows(cur, FullteilLines(Section), static_cast<int>(Material.Fullteile.size()), Section, Material,
                      ProgressBar);
    SetBarProgress(ProgressBar, 100);
    EndReport(cur);
}

// ------------------------------------------------------------ parts list

void PrintStklRows(TPageCursor& Cur, int LineCount, int RowCount, const std::string& Section, const TOrdDat& Order,
                   const TPrintChoices& Materials, TZEQProgressBar* ProgressBar)
{
    // Collects the elements to print: only among the first RowCount, only non-null ones, and only
    // those whose material is ticked in the selection.
    std::vector<const TSTKL*> rows;
    const int count = std::min(RowCount, static_cast<int>(Order.Elemente.size()));
    for (int i = 0; i < count; ++i) {
        const TSTKL* e = Order.Elemente[static_cast<size_t>(i)].get();
        if (e && ChoiceChecked(Materials, e->Plakb.str()))
            rows.push_back(e);
    }
    // The maximum is the number of all elements, while the bar advances by printed row.
    if (ProgressBar) {
        ProgressBar->SetMaxvalue(static_cast<int>(Order.Elemente.size()));
        SetBarProgress(ProgressBar, 0);
    }
    // The highest row reached so far; Field is called once per cell, so it moves the bar only on
    // the first cell of a new row.
    int reached = -1;
    TTableBody body;
    body.Section = Section;
    body.Prefix = "STKL";
    body.LineCount = LineCount;
    body.FirstKey = 1;
    body.LastKey = 30;
    // No Bar is set on the body: Field moves the progress bar itself.
    body.Rows = static_cast<int>(rows.size());
    body.Field = [&rows, &reached, ProgressBar](int row, int field) -> std::optional<std::string> {
        if (row > reached) {
            reached = row;
            SetBarProgress(ProgressBar, row + 1);
        }
        const TSTKL& e = *rows[static_cast<size_t>(row)];
        // The element's edges, indexed by the edge constants.
        const auto& k = e.Kanten;
        switch (field) {
        case 1: return std::to_string(e.ElNr);
        case 2: return e.AufPos.str();
        case 3: return e.Plakb.str();
        case 4: return e.Teilbez.str();
        case 5: return std::to_string(e.stuck);
        case 6: return FormatStoredLength(e.Zuslange);
        case 7: return FormatStoredLength(e.Zusbreite);
        case 8: return Flag(e.drehbar);
        case 9: return Flag(e.verwenden);
        case 10: return FormatStoredLength(k[KanteLinks].saum);
        case 11: return FormatStoredLength(k[KanteRechts].saum);
        case 12: return FormatStoredLength(k[KanteVorne].saum);
        case 13: return FormatStoredLength(k[KanteHinten].saum);
        case 14: return Flag(e.FensterDaten);
        case 15: return Flag(e.NutDaten);
        case 16: return Flag(e.AusbDaten);
        case 17: return Flag(e.GehrungDaten);
        case 18: return Flag(e.Blockteil);
        case 19: return e.Belagikb.str();
        case 20: return e.Belagakb.str();
        case 21: return Flag(e.GWDaten);
        case 22: return k[KanteVorne].kb.str();
        case 23: return k[KanteHinten].kb.str();
        case 24: return k[KanteLinks].kb.str();
        case 25: return k[KanteRechts].kb.str();
        case 26: return k[KanteHintenLinks].kb.str();
        case 27: return k[KanteHintenRechts].kb.str();
        case 28: return k[KanteVorneRechts].kb.str();
        case 29: return k[KanteVorneLinks].kb.str();
        // Fields 30 to 33 print as empty texts.
        case 30: case 31: case 32: case 33: return std::string();
        case 34: return FormatStoredLength(e.Optlange);
        case 35: return FormatStoredLength(e.Optbreite);
        case 36: return FormatStoredLength(k[KanteVorne].dicke);
        case 37: return FormatStoredLength(k[KanteHinten].dicke);
        case 38: return FormatStoredLength(k[KanteLinks].dicke);
        case 39: return FormatStoredLength(k[KanteRechts].dicke);
        case 40: return k[KanteVorne].kb.str();
        case 41: return k[KanteHinten].kb.str();
        case 42: return k[KanteLinks].kb.str();
        case 43: return k[KanteRechts].kb.str();
        default: return std::nullopt;
        }
    };
    // The order name with a leading space, repeated on continuation pages.
    const std::string extra = " " + Order.Name.str();
    body.PageBreak = [&Cur, Section, extra] {
        TableBodyPageBreak(Cur, LayoutLineCount(Section, "STKLH", 1, 30), Section, "STKL", "", extra);
    };
    PrintTableBody(Cur, body);
    // Set to 100 once the body is done, whatever the count of printed rows.
    SetBarProgress(ProgressBar, 100);
}

void PrintStklList(const std::string& Section, const TOrdDat& Order, const TPrintChoices& Materials,
                   TZEQProgressBar* ProgressBar)
{
    TPageCursor cur;
    if (!BeginReport(cur, Section, " " + Order.Name.str()))
        return;
    // Heads STKLH1..30; the body gets the larger of this count and its own keys STKL1..30.
    const int heads = LayoutLineCount(Section, "STKLH", 1, 30);
    PrintTableHeads(cur, heads, Section, "STKL", "", true);
    if (Section == "STKL")
        PrintStklRows(cur, BodyLines(heads, Section, "STKL", 1, 30), static_cast<int>(Order.Elemente.size()), Section,
                      Order, Materials, ProgressBar);
    EndReport(cur);
}

// ------------------------------------------------------------ consumption and faults

void PrintMvlRows(TPageCursor& Cur, int LineCount, int RowCount, const std::string& Section, const TOrdDat& Order,
                  const TMOrd& Material, TZEQProgressBar* ProgressBar)
{
    // The texts as the consumption page shows them: entry rows, then totals.
    std::vector<std::array<std::string, 12>> texts = ConsumptionGridTexts(Order, Material.Material.str());
    // The number of consumption entries, used when the grid yields no texts.
    const int entries = static_cast<int>(Material.Materialverbrauch.size());
    // With no texts, one blank row per entry plus one for the totals keeps the row count: three
    // entries give four empty rows.
    if (texts.empty())
        texts.resize(static_cast<size_t>(entries) + 1);
    const int rows = std::min(RowCount, static_cast<int>(texts.size()));
    // The last printed row counts as the totals row: with four rows, row 3 is printed in blue.
    const int totals = rows - 1;
    TPageCanvas& c = ReportCanvas(Cur);
    int reached = -1;
    TTableBody body;
    body.Section = Section;
    body.Prefix = "MVL";
    body.LineCount = LineCount;
    body.FirstKey = 1;
    body.LastKey = 12;
    body.Rows = rows;
    body.Bar = ProgressBar;
    // Sets the colour on each call, blue for the totals row and black for the others, and records
    // the current row for the page break.
    body.Field = [&texts, &reached, &c, totals](int row, int field) -> std::optional<std::string> {
        reached = row;
        c.SetFontColor(row == totals ? QColor(Qt::blue) : QColor(Qt::black));
        // Field numbers 1..12 map to array indexes 0..11.
        if (field < 1 || field > 12)
            return std::nullopt;
        return texts[static_cast<size_t>(row)][static_cast<size_t>(field - 1)];
    };
    const std::string extra = " " + Order.Name.str();
    const std::string title = Material.Material.str();
    // The totals row stays with the last entry row.
    body.PageBreak = [&Cur, Section, extra, title, &reached, totals, &c] {
        // Once the last entry row (totals - 1) or the totals row has been reached, no break
        // happens: with totals 3, reaching row 2 suppresses it.
        if (reached >= totals - 1)
            return;
        // Black again before the heads of the new page are drawn.
        c.SetFontColor(Qt::black);
        TableBodyPageBreak(Cur, LayoutLineCount(Section, "MVLH", 1, 12), Section, "MVL", title, extra);
    };
    PrintTableBody(Cur, body);
    // Leaves the canvas in black for whatever is printed next.
    c.SetFontColor(Qt::black);
}

void PrintErrorRows(TPageCursor& Cur, int LineCount, int RowCount, const std::string& Section,
                    const TErrorArray& Errors, TZEQProgressBar* ProgressBar)
{
    TTableBody body;
    body.Section = Section;
    body.Prefix = "ERR";
    body.LineCount = LineCount;
    body.FirstKey = 1;
    body.LastKey = 4;
    body.Rows = std::min(RowCount, static_cast<int>(Errors.size()));
    body.Bar = ProgressBar;
    // Fields 1..4 are the error's id, name, info and text.
    body.Field = [&Errors](int row, int field) -> std::optional<std::string> {
        const TError& e = Errors[static_cast<size_t>(row)];
        switch (field) {
        case 1: return std::to_string(e.Id);
        case 2: return e.Name;
        case 3: return e.Info;
        case 4: return e.Text;
        default: return std::nullopt;
        }
    };
    // The heads are redrawn without a title or an extra text.
    body.PageBreak = [&Cur, Section] {
        TableBodyPageBreak(Cur, LayoutLineCount(Section, "ERRH", 1, 4), Section, "ERR", "", "");
    };
    PrintTableBody(Cur, body);
}

void PrintMvlOrErrorList(const std::string& Section, const TOrdDat& Order, const TErrorArray& Errors,
                         const TPrintChoices& Materials, TZEQProgressBar* ProgressBar)
{
    TPageCursor cur;
    if (!BeginReport(cur, Section, " " + Order.Name.str()))
        return;
    SetBarProgress(ProgressBar, 0);
    if (Section == "MVL") {
        const int heads = LayoutLineCount(Section, "MVLH", 1, 12);
        const int lines = BodyLines(heads, Section, "", 1, 4);
        // True only until the first table has been printed.
        bool first = true;
        // Loops over the selection first, so tables follow the selection's order; a material
        // matching several ticked entries prints once for each.
        for (const TPrintChoice& choice : Materials) {
            if (!choice.Checked)
                continue;
            for (const auto& m : Order.Materialien) {
                // Null entries and materials that do not match the ticked name are skipped.
                if (!m || !SameTextTrim(m->Material.str(), choice.Name))
                    continue;
                PrintTableHeads(cur, heads, Section, "MVL", m->Material.str(), first);
                first = false;
                // One row more than the entries, for the totals row.
                PrintMvlRows(cur, lines, static_cast<int>(m->Materialverbrauch.size()) + 1, Section, Order, *m,
                             ProgressBar);
            }
        }
    } else if (Section == "ERR") {
        // For "ERR" the heads are counted from keys H1..8.
        const int heads = LayoutLineCount(Section, "H", 1, 8);
        PrintTableHeads(cur, heads, Section, "ERR", "", true);
        PrintErrorRows(cur, BodyLines(heads, Section, "", 1, 4), static_cast<int>(Errors.size()), Section, Errors,
                       ProgressBar);
    }
    // The bar ends at 100 for every section, including those with nothing printed.
    SetBarProgress(ProgressBar, 100);
    EndReport(cur);
}

} // namespace velto
