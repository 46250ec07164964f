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

// The page cursor of the document being drawn; every report resets it
// when it begins.
struct TPageCursor {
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

inline TPageCursor PageCursor;

// Whole millimetres in canvas units, the fraction cut off toward zero.
int MmToUnits(int Mm);

// The canvas of the page being drawn (the report's preview must be set).
TPageCanvas& ReportCanvas();

// ReportPreview := ActivePreview, the stored printer put into force,
// PageNo := 1, a fresh document, page frame, header line and header block.
// False (and nothing drawn) when no preview is active.
bool BeginReport(const std::string& Section, const std::string& ExtraText);
// Cursor to the corner and the page size from the printable area.
void PageFrame();
// The bottom rule at the page's last line, then the end of the document.
void EndReport();

void DrawPageHeaderLine();
void DrawHeaderBlock(const std::string& Section, const std::string& ExtraText);
// One cell: Align 0 centred, 1 left, 2 right in a cell of Width canvas
// units starting at X; any other alignment draws nothing. Y is the top.
void PrintCellText(const std::string& Text, int Y, int X, const std::string& Style, const std::string& FontName,
                   int Size, int Align, int Width);
void DrawRuledLine(const std::string& Section, const std::string& Key);
void PrintTableHeads(int LineCount, const std::string& Section, const std::string& Prefix, const std::string& Title,
                     bool NewTable);
// After a text line: the height of the current font plus the line gap.
void AdvanceLine();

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
void PrintTableBody(const TTableBody& Body);

// The page break inside a table body: new page, header line, header block
// and the heads of the table at the table top.
void TableBodyPageBreak(int LineCount, const std::string& Section, const std::string& Prefix,
                        const std::string& Title, const std::string& ExtraText);

// Progress bars only take values within their range.
void SetBarProgress(TZEQProgressBar* Bar, int Value);

} // namespace velto
