// What every report shares: the page cursor, the conversion of layout
// millimetres into canvas units, the page header line and header block of
// PrintKopf.txt, the table primitives laid out by PrintDef.txt and the
// row-and-page-break discipline of every table body.
//
// Layout values are INI strings of items ("label:value;label:value;...")
// read by position; every value is read from its file when it is needed.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velto {

class TPrintPreview;
class TPageCanvas;
class TZEQProgressBar;

// The page cursor of the document being drawn. Each report owns one for
// the time it draws and hands it to the primitives below.
struct TPageCursor {
    // The drawing area of the page: texts and rules keep within PageLeft …
    // PageWidth and above PageHeight (see PageFrame).
    int PageLeft = 0;
    int PageWidth = 0;
    int PageHeight = 0;
    int CursorX = 0;
    int CursorY = 0;
    int LineGap = 0;
    int PageNo = 1;
    int RowStartY = 0, RowEndY = 0, RowMaxHeight = 0;
    int CellWidth = 0, CellFontSize = 0, CellAlign = 0;
    std::string CellFontName, CellStyle, CellText;
    TPrintPreview* ReportPreview = nullptr;
    // The lowest y of the last page header line: its texts and its rule.
    int HeaderLineBottom = 0;
    // The material and plan the plan reports are printing.
    int MaterialIndex = 0;
    int PlanIndex = 0;
};

// Whole millimetres in canvas units, the fraction cut off toward zero. A
// value beyond MaxLayoutMm either way counts as that bound: no paper is
// that large, and the positions of a page summed from such values stay
// far inside the range of int.
inline constexpr int MaxLayoutMm = 10000;
int MmToUnits(int Mm);

// The canvas of the page being drawn (the report's preview must be set).
TPageCanvas& ReportCanvas(TPageCursor& Cur);

// A fresh cursor on ActivePreview, the stored printer put into force,
// PageNo := 1 and a fresh document. False (nothing begun) when no preview
// is active.
bool BeginDocument(TPageCursor& Cur);
// BeginDocument, then page frame, header line and header block.
bool BeginReport(TPageCursor& Cur, const std::string& Section, const std::string& ExtraText);
// Cursor to the corner and the page's drawing area (PageSize).
void PageFrame(TPageCursor& Cur);
// The drawing area from the preview's: PageLeft its left edge, PageWidth
// and PageHeight the width and height of the printable area (which starts
// at the paper's corner), narrowed to the drawing area's right and bottom.
void PageSize(TPageCursor& Cur);
// X moved right where it lies left of the drawing area.
int InsideLeft(const TPageCursor& Cur, int X);
// A rule from 6 mm to the right edge at Y, with the pen as last set.
void DrawPageRule(TPageCursor& Cur, int Y);
// That rule at the page's last line.
void DrawBottomRule(TPageCursor& Cur);
// The bottom rule, then the end of the document.
void EndReport(TPageCursor& Cur);

void DrawPageHeaderLine(TPageCursor& Cur);
void DrawHeaderBlock(TPageCursor& Cur, const std::string& Section, const std::string& ExtraText);
// One cell: Align 0 centred, 1 left, 2 right in a cell of Width canvas
// units starting at X; any other alignment draws nothing. Y is the top. A
// text wider than its cell (or than the part of the cell on the drawing
// area) is cut and ends in "…", so that it never runs into the next column.
void PrintCellText(TPageCursor& Cur, const std::string& Text, int Y, int X, const std::string& Style,
                   const std::string& FontName, int Size, int Align, int Width);
void DrawRuledLine(TPageCursor& Cur, const std::string& Section, const std::string& Key);
void PrintTableHeads(TPageCursor& Cur, int LineCount, const std::string& Section, const std::string& Prefix,
                     const std::string& Title, bool NewTable);
// After a text line: the height of the current font plus the line gap.
void AdvanceLine(TPageCursor& Cur);

// A table row has at most this many text lines: no table has more column
// keys than that, so no real layout numbers a line higher. Keys on a later
// line are not printed, and a larger line count is cut to it.
inline constexpr int MaxTableLines = 30;

// One column key of a table: its number and its item list.
struct TColumnKey {
    int Number = 0;
    std::string Value;
};
// The non-empty keys Prefix + First … Last of Section, read once for a
// table, in key order.
std::vector<TColumnKey> ReadColumnKeys(const std::string& Section, const std::string& Prefix, int First, int Last);
// The keys that print text line Line (item 4), in column order (item 3,
// from 1 up). Of two keys for one column the lower number prints; columns
// without a key leave no gap, so the column numbers need not be dense.
std::vector<TColumnKey> LineColumns(const std::vector<TColumnKey>& Keys, int Line);

// A table body as every report prints it. Field(row, field) gives the
// text of a field, or nothing for a field that prints no value (a clear
// flag, a number outside the table's fields). PageBreak runs when a row
// ends too near the page bottom and more rows follow.
struct TTableBody {
    std::string Section;
    std::string Prefix;
    int LineCount = 1;
    int FirstKey = 1;
    int LastKey = 30;
    int Rows = 0;
    std::function<std::optional<std::string>(int Row, int Field)> Field;
    std::function<void()> PageBreak;
    TZEQProgressBar* Bar = nullptr;
};
void PrintTableBody(TPageCursor& Cur, const TTableBody& Body);

// The page break inside a table body: new page, header line, header block
// and the heads of the table at the table top.
void TableBodyPageBreak(TPageCursor& Cur, int LineCount, const std::string& Section, const std::string& Prefix,
                        const std::string& Title, const std::string& ExtraText);

// Progress bars only take values within their range.
void SetBarProgress(TZEQProgressBar* Bar, int Value);
// Done of Total steps as a share of Whole, cut toward zero; 0 without
// steps. Unlike Done × (Whole / Total) it does not stay 0 when there are
// more steps than Whole.
int ProgressShare(long long Done, long long Total, int Whole);

} // namespace velto
