/*
 * Draws the parts that every report shares onto the canvas of the active print preview: the
 * drawing area of the page cursor, the header line and header block laid out by the header file,
 * and tables whose heads and bodies are laid out by the definition file. BeginReport starts a
 * document and draws the first page's headers. PrintTableHeads sets the cursor's line gap and
 * draws the column heads. PrintTableBody then prints the rows and calls the body's PageBreak, such
 * as TableBodyPageBreak, when a row ends near the bottom. EndReport draws the bottom rule and
 * closes the document. Every position goes through the TPageCursor, whose CursorY only moves down
 * and whose PageLeft, PageWidth and PageHeight bound the texts and rules.
 */
#include "print/PrintPage.h"

#include "common/Ini.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/Units.h"
#include "controls/ZEQBmps.h"
#include "controls/ZEQCheckbox.h"
#include "platform/PathUtil.h"
#include "print/PPreview.h"
#include "print/PrintPreview.h"
#include "print/PrinterDef.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cstdlib>

namespace velto {

namespace {

// One item string of the header layout file, with an empty string as the default.
std::string Kopf(const std::string& Section, const std::string& Key)
{
    return ReadIniStr(Section, Key, "", PrintKopfDatei);
}

std::string Def(const std::string& Section, const std::string& Key)
{
    return ReadIniStr(Section, Key, "", PrintDefDatei);
}

// Item N of a layout value by its position, where the first item is number 1; ItemInt falls back
// to Default.
std::string Item(int N, const std::string& Value) { return GetLabelValue(N, Value); }
int ItemInt(int N, int Default, const std::string& Value) { return GetLabelInt(N, Default, Value); }

void SetFont(TPageCursor& Cur, const std::string& Name, int Size, const std::string& Style)
{
    TPageCanvas& c = ReportCanvas(Cur);
    c.SetFontName(Name);
    c.SetFontSize(Size);
    c.SetFontStyle(TextToFontStyle(Style));
}

// Half the difference, cut toward zero as the layouts expect (also when
// the text is wider than the room).
int Centred(int Room, int Width) { return (Room - Width) / 2; }

// The x of a text of width Width centred on the drawing area.
int PageCentred(const TPageCursor& Cur, int Width)
{
    // Room is measured from PageLeft to the right edge. For example, with PageLeft 500, PageWidth
    // 20500 and Width 2000, x = 500 + 9000 = 9500.
    return Cur.PageLeft + Centred(Cur.PageWidth - Cur.PageLeft, Width);
}

// A horizontal rule from x1 to x2 (-1: the page's right edge) at y, kept
// on the drawing area.
void Rule(TPageCursor& Cur, int X1Mm, int X2Mm, int PenWidth, int Y)
{
    TPageCanvas& c = ReportCanvas(Cur);
    // The max keeps the bounds of std::clamp in order even when PageWidth lies left of PageLeft,
    // because clamp needs lo <= hi.
    const auto inside = [&Cur](int X) { return std::clamp(X, Cur.PageLeft, std::max(Cur.PageLeft, Cur.PageWidth)); };
    c.MoveTo(inside(MmToUnits(X1Mm)), Y);
    c.SetPenWidth(PenWidth);
    c.LineTo(inside(X2Mm == -1 ? Cur.PageWidth : MmToUnits(X2Mm)), Y);
}

// The longest beginning of Text that, followed by "…", is at most Room
// wide in the canvas's current font; Text itself when it fits, nothing
// when not even "…" fits.
std::string FitText(const TPageCanvas& Canvas, const std::string& Text, int Room)
{
    if (Canvas.TextWidth(Text) <= Room)
        return Text;
    static const std::string Ellipsis = "\u2026";
    const QString whole = QString::fromStdString(Text);
    // Cut at whole characters: the width grows with the length, so the
    // longest fitting beginning is found by halving.
    qsizetype lo = 0, hi = whole.size();
    // lo is always a length known to fit (0 is taken as a start) and hi the largest length that
    // may fit. Rounding mid up makes the loop end. For example, with 10 characters of which 6 plus
    // "…" fit: mid 5 fits, 8 does not, 6 fits, 7 does not, so lo = 6.
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (Canvas.TextWidth(whole.left(mid).toStdString() + Ellipsis) <= Room)
            lo = mid;
        else
            hi = mid - 1;
    }
    // lo 0 means that not even one character plus "…" fits. The result is then "…" alone, or
    // nothing when even that is too wide.
    if (lo == 0 && Canvas.TextWidth(Ellipsis) > Room)
        return {};
    return whole.left(lo).toStdString() + Ellipsis;
}

// The logo file: in the images folder first, then as a path of its own.
std::string LogoFile(const std::string& Name)
{
    // The images folder is searched first, ignoring case, then the name is tried as given, then as
    // resolved ignoring case. The result is empty when none of these exists.
    std::string inImages = findFileNoCase(ImagesPfad, Name);
    if (!inImages.empty() && fileExists(inImages))
        return inImages;
    if (fileExists(Name))
        return Name;
    const std::string other = resolveNoCase(Name);
    if (!other.empty() && fileExists(other))
        return other;
    return {};
}

QImage LoadLogo(const std::string& Path)
{
    QByteArray format;
    QImage img = ReadPictureFile(Path, &format);
    if (img.isNull())
        return img;
    // Bitmaps are drawn transparent: the colour of their bottom left pixel
    // lets the page show through. JPEG pictures are drawn as they are.
    if (format != "jpeg" && format != "jpg") {
        // The key colour is read before the conversion. The mask compares only the RGB bits, so
        // alpha plays no part, and each matching pixel becomes 0, which is fully transparent.
        const QRgb key = img.pixel(0, img.height() - 1);
        img = img.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF))
                    line[x] = 0;
        }
    }
    return img;
}

} // namespace

// The clamp comes first so that the product fits in long long. Multiplying by 10 and dividing by
// 254 replaces the division by 25.4. Example at 2540 units per inch: 10 mm gives 2540 × 100 / 254
// = 1000. Negative values are cut toward zero.
int MmToUnits(int Mm)
{
    // Trunc(U * mm / 25.4) at U = 2540: exact in integers.
    const long long mm = std::clamp(Mm, -MaxLayoutMm, MaxLayoutMm);
    return static_cast<int>(CanvasUnitsPerInch * mm * 10 / 254);
}

// The caller must have set ReportPreview; BeginDocument does this.
TPageCanvas& ReportCanvas(TPageCursor& Cur) { return Cur.ReportPreview->Canvas(); }

void SetBarProgress(TZEQProgressBar* Bar, int Value)
{
    if (!Bar)
        return;
    // A bar whose maximum is not positive is treated as running from 0 to 100.
    const int max = Bar->Maxvalue() > 0 ? Bar->Maxvalue() : 100;
    Bar->SetProgress(std::clamp(Value, 0, max));
}

int ProgressShare(long long Done, long long Total, int Whole)
{
    if (Total <= 0)
        return 0;
    // The multiplication comes before the division. For example, Done 3, Total 250 and Whole 100
    // give 300 / 250 = 1.
    return static_cast<int>(Done * Whole / Total);
}

void PageSize(TPageCursor& Cur)
{
    const QRect area = Cur.ReportPreview->PrintableArea();
    const QRect drawing = Cur.ReportPreview->DrawingArea();
    Cur.PageLeft = drawing.left();
    // PageWidth and PageHeight are the x and y of the right and bottom edges, measured from the
    // paper's corner; they are not extents measured from PageLeft.
    Cur.PageWidth = std::min(area.width(), drawing.left() + drawing.width());
    Cur.PageHeight = std::min(area.height(), drawing.top() + drawing.height());
}

void PageFrame(TPageCursor& Cur)
{
    Cur.CursorX = 0;
    Cur.CursorY = 0;
    PageSize(Cur);
}

int InsideLeft(const TPageCursor& Cur, int X) { return std::max(X, Cur.PageLeft); }

bool BeginDocument(TPageCursor& Cur)
{
    // The whole cursor is reset, so no line gap, row height or index stays over from an earlier
    // report.
    Cur = TPageCursor{};
    Cur.ReportPreview = ActivePreview;
    if (!Cur.ReportPreview)
        return false;
    // The printer setting is applied before BeginDoc, because BeginDoc takes its paper size from
    // the current printer.
    ApplyPrinterDef();
    Cur.PageNo = 1;
    Cur.ReportPreview->BeginDoc();
    return true;
}

bool BeginReport(TPageCursor& Cur, const std::string& Section, const std::string& ExtraText)
{
    if (!BeginDocument(Cur))
        return false;
    // The frame is set after BeginDocument because the drawing area depends on the paper that
    // BeginDoc has just read.
    PageFrame(Cur);
    DrawPageHeaderLine(Cur);
    DrawHeaderBlock(Cur, Section, ExtraText);
    return true;
}

void DrawPageRule(TPageCursor& Cur, int Y)
{
    TPageCanvas& c = ReportCanvas(Cur);
    // The rule starts at 6 mm, or at PageLeft when that lies further right.
    c.MoveTo(InsideLeft(Cur, MmToUnits(6)), Y);
    c.LineTo(Cur.PageWidth, Y);
}

void DrawBottomRule(TPageCursor& Cur) { DrawPageRule(Cur, Cur.PageHeight - 1); }

void EndReport(TPageCursor& Cur)
{
    if (!Cur.ReportPreview)
        return;
    DrawBottomRule(Cur);
    Cur.ReportPreview->EndDoc();
}

void DrawPageHeaderLine(TPageCursor& Cur)
{
    // The canvas fonts are Unicode fonts, so the language's character set
    // needs no setting of its own.
    TPageCanvas& c = ReportCanvas(Cur);
    const std::string v = Kopf("KOPFZEILE", "1");
    // The items of the header line are read by position: 1 font, 2 size (default 8), 3 style, 4
    // left text, 5 centre text ("SZ" for the page number), 6 right text ("DT" or "TD" for date and
    // time) and 7 y in mm (default 5).
    SetFont(Cur, Item(1, v), ItemInt(2, 8, v), Item(3, v));
    const int y = MmToUnits(ItemInt(7, 5, v));

    c.TextOut(InsideLeft(Cur, MmToUnits(6)), y, Item(4, v));

    std::string centre = Item(5, v);
    if (centre == "SZ")
        centre = "-" + std::to_string(Cur.PageNo) + "-";
    // The page number is incremented after each header line is drawn, so it always holds the
    // number of the next page.
    ++Cur.PageNo;
    c.TextOut(PageCentred(Cur, c.TextWidth(centre)), y, centre);

    std::string right = Item(6, v);
    const QLocale loc = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    const std::string date = loc.toString(now.date(), QLocale::ShortFormat).toStdString();
    const std::string time = loc.toString(now.time(), QLocale::ShortFormat).toStdString();
    if (right == "DT")
        right = date + "/" + time;
    else if (right == "TD")
        right = time + "/" + date;
    // The right text ends exactly at the page's right edge.
    c.TextOut(Cur.PageWidth - c.TextWidth(right), y, right);
    // TextHeight does not depend on the text, so this is the y plus the height of the current
    // font.
    Cur.HeaderLineBottom = y + c.TextHeight(Item(4, v) + centre + right);

    DrawRuledLine(Cur, "KOPFZEILE", "2");
    const std::string rule = Kopf("KOPFZEILE", "2");
    // The y of the rule counts only when the rule is configured, and the lower of the two
    // positions is kept.
    if (!Item(1, rule).empty())
        Cur.HeaderLineBottom = std::max(Cur.HeaderLineBottom, MmToUnits(ItemInt(1, 0, rule)));
}

void DrawHeaderBlock(TPageCursor& Cur, const std::string& Section, const std::string& ExtraText)
{
    TPageCanvas& c = ReportCanvas(Cur);

    const std::string logo = Kopf("KOPF", "1");
    const std::string logoName = Item(1, logo);
    if (!logoName.empty()) {
        const std::string path = LogoFile(logoName);
        // A picture that cannot be read is left out like a missing one, so
        // that the report is still drawn to its end.
        const QImage img = path.empty() ? QImage() : LoadLogo(path);
        if (!img.isNull()) {
            // The logo items are: 1 file, 2 left mm, 3 top mm, 4 width mm and 5 height mm, with a
            // default size of 20 × 20 mm.
            const int left = MmToUnits(ItemInt(2, 0, logo));
            const int top = MmToUnits(ItemInt(3, 0, logo));
            const int right = left + MmToUnits(ItemInt(4, 20, logo));
            const int bottom = top + MmToUnits(ItemInt(5, 20, logo));
            // QRect built from two points includes both corners, so one unit is taken off each to
            // keep the width and height exact.
            c.StretchDraw(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), img);
        }
    }

    // Keys 2 to 5 are free texts: items 1 to 3 give the font, 4 the text, and 5 and 6 the x and y
    // in mm. A key without text is skipped.
    for (const char* key : {"2", "3", "4", "5"}) {
        const std::string v = Kopf("KOPF", key);
        const std::string text = Item(4, v);
        if (text.empty())
            continue;
        SetFont(Cur, Item(1, v), ItemInt(2, 12, v), Item(3, v));
        c.TextOut(MmToUnits(ItemInt(5, 0, v)), MmToUnits(ItemInt(6, 0, v)), text);
    }

    DrawRuledLine(Cur, "KOPF", "6");

    const std::string t = Kopf("KOPF", "7");
    const std::string lang = Kopf(Section + "KOPF", "text");
    SetFont(Cur, Item(1, t), ItemInt(2, 24, t), Item(3, t));
    // The title's language entry comes from Section + "KOPF", where items 1 and 2 select the text,
    // and ExtraText is appended to it.
    const std::string title = LangText(Item(1, lang), Item(2, lang)) + ExtraText;
    const int y = MmToUnits(ItemInt(7, 20, t));
    const int w = c.TextWidth(title);
    int x = 0;
    // Item 6 sets the alignment: 2 right-aligned, 1 at PageLeft, and any other value centred on
    // the drawing area.
    switch (ItemInt(6, 0, t)) {
    case 2: x = Cur.PageWidth - w; break;
    case 1: x = Cur.PageLeft; break;
    default: x = PageCentred(Cur, w); break;
    }
    c.TextOut(x, y, title);
    // The cursor is left at the top of the title. PrintTableHeads moves it when it starts a new
    // table.
    Cur.CursorY = y;

    DrawRuledLine(Cur, "KOPF", "8");
}

void DrawRuledLine(TPageCursor& Cur, const std::string& Section, const std::string& Key)
{
    const std::string v = Kopf(Section, Key);
    if (Item(1, v).empty())
        return;
    // The items of a ruled line are: 1 y mm (without it no line is drawn), 2 x1 mm, 3 x2 mm (-1
    // for the right edge) and 4 pen width.
    Rule(Cur, ItemInt(2, 0, v), ItemInt(3, 0, v), ItemInt(4, 0, v), MmToUnits(ItemInt(1, 0, v)));
}

void PrintCellText(TPageCursor& Cur, const std::string& Text, int Y, int X, const std::string& Style,
                   const std::string& FontName, int Size, int Align, int Width)
{
    // The cursor keeps the arguments of the last cell drawn.
    Cur.CellText = Text;
    Cur.CellStyle = Style;
    Cur.CellFontName = FontName;
    Cur.CellFontSize = Size;
    Cur.CellAlign = Align;
    Cur.CellWidth = Width;
    SetFont(Cur, FontName, Size, Style);
    TPageCanvas& c = ReportCanvas(Cur);
    // The part of the cell on the drawing area. Left and right aligned
    // texts keep 5 units clear of the cell's sides.
    const int left = std::max(X, Cur.PageLeft);
    const int right = std::min(X + Width, Cur.PageWidth);
    switch (Align) {
    case 0: {
        // A centred text uses the whole visible part of the cell, with no side clearance.
        const std::string text = FitText(c, Text, right - left);
        c.TextOut(left + Centred(right - left, c.TextWidth(text)), Y, text);
        break;
    }
    // For example, a cell at X 1000 with Width 3000 that lies fully on the page draws from 1005
    // and cuts the text to 2990 units.
    case 1: c.TextOut(left + 5, Y, FitText(c, Text, right - left - 10)); break;
    case 2: {
        const std::string text = FitText(c, Text, right - left - 10);
        c.TextOut(right - c.TextWidth(text) - 5, Y, text);
        break;
    }
    default: break;
    }
}

void AdvanceLine(TPageCursor& Cur)
{
    // A negative size is drawn as a font of that size, and advances as one.
    const long long size = std::abs(ReportCanvas(Cur).FontSize());
    // Points are converted to canvas units and truncated. At 2540 units per inch, 10 pt is 352
    // units, and the line gap is added to that.
    Cur.CursorY += static_cast<int>(size * CanvasUnitsPerInch / 72) + Cur.LineGap;
}

std::vector<TColumnKey> ReadColumnKeys(const std::string& Section, const std::string& Prefix, int First, int Last)
{
    std::vector<TColumnKey> keys;
    for (int n = First; n <= Last; ++n) {
        std::string v = Def(Section, Prefix + std::to_string(n));
        // A number without a key is no column of the table.
        if (!v.empty())
            keys.push_back({n, std::move(v)});
    }
    return keys;
}

std::vector<TColumnKey> LineColumns(const std::vector<TColumnKey>& Keys, int Line)
{
    std::vector<std::pair<int, const TColumnKey*>> found;
    for (const TColumnKey& k : Keys) {
        const int column = ItemInt(3, 1, k.Value);
        if (ItemInt(4, 1, k.Value) == Line && column >= 1)
            found.emplace_back(column, &k);
    }
    // Keys are in number order, so the stable sort keeps the lower number
    // first within a column.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TColumnKey> line;
    int last = 0;
    for (const auto& [column, key] : found) {
        // Only the first key of each column is kept, which is the lowest number because of the
        // stable sort.
        if (column == last)
            continue;
        last = column;
        line.push_back(*key);
    }
    return line;
}

void PrintTableHeads(TPageCursor& Cur, int LineCount, const std::string& Section, const std::string& Prefix,
                     const std::string& Title, bool NewTable)
{
    TPageCanvas& c = ReportCanvas(Cur);
    const std::string def = Def(Section, "DEF");
    Cur.CursorX = 0;
    // The DEF items are: 1 table top y mm, 2 line gap mm (both default 80) and 3 left margin mm
    // (default 10).
    const int margin = MmToUnits(ItemInt(3, 10, def));
    // Rows only ever move down the page, so that every table body reaches
    // the page bottom and breaks there: a negative gap counts as none.
    Cur.LineGap = MmToUnits(std::max(0, ItemInt(2, 80, def)));

    if (NewTable) {
        Cur.CursorY = MmToUnits(ItemInt(1, 80, def));
    } else {
        // A table that continues on the page starts 10 mm below the cursor. When less than 30 mm
        // would remain, it moves to a new page at the table top, without new headers.
        Cur.CursorY += MmToUnits(10);
        if (Cur.CursorY + MmToUnits(30) >= Cur.PageHeight) {
            Cur.ReportPreview->NewPage();
            Cur.CursorY = MmToUnits(ItemInt(1, 80, def));
        }
    }

    if (!Title.empty()) {
        const std::string t = Def(Section, "TABTITLE");
        // The TABTITLE items are: 1 x offset mm, 2 font, 3 size and 4 style.
        Cur.CursorX += MmToUnits(ItemInt(1, 80, t));
        SetFont(Cur, Item(2, t), ItemInt(3, 12, t), Item(4, t));
        c.TextOut(Cur.CursorX, Cur.CursorY, Title);
        AdvanceLine(Cur);
    }

    const std::string line1 = Def(Section, "LINE1");
    // LINE1 gives the rule's x1, x2 and pen in items 1 to 3. LINE2 below reads the same values
    // from items 2 to 4.
    Rule(Cur, ItemInt(1, 0, line1), ItemInt(2, 0, line1), ItemInt(3, 0, line1), Cur.CursorY);
    Cur.CursorY += Cur.LineGap;

    // The head keys are Prefix + "H" 1 to 30, laid out with the same items as the body keys.
    const std::vector<TColumnKey> heads = ReadColumnKeys(Section, Prefix + "H", 1, 30);
    for (int line = 1; line <= std::min(LineCount, MaxTableLines); ++line) {
        Cur.CursorX = margin;
        for (const TColumnKey& key : LineColumns(heads, line)) {
            const std::string& v = key.Value;
            Cur.CursorX += MmToUnits(ItemInt(1, 0, v));
            // Each head shows a language text of the Konfig section. Its number is item 9, or the
            // key's own number when item 9 is missing. Item 1 is the gap before the cell, item 2
            // the width and items 5 to 8 the font and alignment.
            const std::string text = LangText("Konfig", Prefix + std::to_string(ItemInt(9, key.Number, v)));
            const int width = MmToUnits(ItemInt(2, 10, v));
            PrintCellText(Cur, text, Cur.CursorY + Cur.LineGap, Cur.CursorX, Item(7, v), Item(5, v), ItemInt(6, 10, v),
                          ItemInt(8, 0, v), width);
            Cur.CursorX += width;
        }
        AdvanceLine(Cur);
    }

    const std::string line2 = Def(Section, "LINE2");
    Rule(Cur, ItemInt(2, 0, line2), ItemInt(3, 0, line2), ItemInt(4, 0, line2), Cur.CursorY + Cur.LineGap);
    Cur.CursorY += Cur.LineGap;
}

void TableBodyPageBreak(TPageCursor& Cur, int LineCount, const std::string& Section, const std::string& Prefix,
                        const std::string& Title, const std::string& ExtraText)
{
    // The page is started like the first one except for the bottom rule, and the table heads are
    // redrawn at the table top.
    Cur.ReportPreview->NewPage();
    DrawPageHeaderLine(Cur);
    DrawHeaderBlock(Cur, Section, ExtraText);
    PrintTableHeads(Cur, LineCount, Section, Prefix, Title, true);
}

void PrintTableBody(TPageCursor& Cur, const TTableBody& Body)
{
    Cur.RowMaxHeight = 0;
    SetBarProgress(Body.Bar, 0);
    // The layout of the table is read once; its rows all print alike.
    const std::vector<TColumnKey> keys = ReadColumnKeys(Body.Section, Body.Prefix, Body.FirstKey, Body.LastKey);
    std::vector<std::vector<TColumnKey>> lines;
    // Each of the body's text lines keeps its columns, read once for every row.
    for (int line = 1; line <= std::min(Body.LineCount, MaxTableLines); ++line)
        lines.push_back(LineColumns(keys, line));
    const int margin = MmToUnits(ItemInt(3, 10, Def(Body.Section, "DEF")));
    const std::string line1 = Def(Body.Section, "LINE1");
    for (int row = 0; row < Body.Rows; ++row) {
        // Each row moves the bar its share of the whole, so that long
        // tables advance it too.
        SetBarProgress(Body.Bar, ProgressShare(row + 1, Body.Rows, 100));
        Cur.RowStartY = Cur.CursorY;
        for (const std::vector<TColumnKey>& columns : lines) {
            Cur.CursorX = margin;
            bool printed = false;
            for (const TColumnKey& key : columns) {
                const std::string& v = key.Value;
                // A cell's field number is item 9, or the column number (item 3) when item 9 is
                // missing.
                const int field = ItemInt(9, ItemInt(3, 1, v), v);
                // Without a Field function every cell is empty.
                const std::optional<std::string> text = Body.Field ? Body.Field(row, field) : std::nullopt;
                Cur.CursorX += MmToUnits(ItemInt(1, 0, v));
                const int width = MmToUnits(ItemInt(2, 10, v));
                PrintCellText(Cur, text.value_or(std::string()), Cur.CursorY + Cur.LineGap, Cur.CursorX, Item(7, v),
                              Item(5, v), ItemInt(6, 10, v), ItemInt(8, 0, v), width);
                Cur.CursorX += width;
                // A text line advances the cursor only when at least one of its cells had a value,
                // so a line of value-less fields takes no height.
                printed = printed || text.has_value();
            }
            if (printed)
                AdvanceLine(Cur);
        }
        Cur.CursorY += Cur.LineGap;
        Cur.RowEndY = Cur.CursorY;
        // RowMaxHeight holds the tallest row so far on this run. A break happens when less room
        // remains than that height.
        Cur.RowMaxHeight = std::max(Cur.RowMaxHeight, Cur.RowEndY - Cur.RowStartY);

        Rule(Cur, ItemInt(1, 0, line1), ItemInt(2, 0, line1), ItemInt(3, 0, line1), Cur.CursorY);

        // No break follows the last row. Without a PageBreak function the rows stay on the current
        // page.
        if (Cur.CursorY + Cur.RowMaxHeight >= Cur.PageHeight && row + 1 < Body.Rows && Body.PageBreak)
            Body.PageBreak();
    }
    // The bar ends at 100 even when there are no rows.
    SetBarProgress(Body.Bar, 100);
}

} // namespace velto
