#include "print/PrintPage.h"

#include "common/Ini.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/Units.h"
#include "controls/ZEQCheckbox.h"
#include "platform/PathUtil.h"
#include "print/PPreview.h"
#include "print/PrintPreview.h"
#include "print/PrinterDef.h"

#include <QDateTime>
#include <QImageReader>
#include <QLocale>

#include <algorithm>

namespace velto {

namespace {

TPageCursor& C() { return PageCursor; }

std::string Kopf(const std::string& Section, const std::string& Key)
{
    return ReadIniStr(Section, Key, "", PrintKopfDatei);
}

std::string Def(const std::string& Section, const std::string& Key)
{
    return ReadIniStr(Section, Key, "", PrintDefDatei);
}

std::string Item(int N, const std::string& Value) { return GetLabelValue(N, Value); }
int ItemInt(int N, int Default, const std::string& Value) { return GetLabelInt(N, Default, Value); }

void SetFont(const std::string& Name, int Size, const std::string& Style)
{
    TPageCanvas& c = ReportCanvas();
    c.SetFontName(Name);
    c.SetFontSize(Size);
    c.SetFontStyle(TextToFontStyle(Style));
}

// Half the difference, cut toward zero as the layouts expect (also when
// the text is wider than the room).
int Centred(int Room, int Width) { return (Room - Width) / 2; }

// A horizontal rule from x1 to x2 (-1: the page's right edge) at y.
void Rule(int X1Mm, int X2Mm, int PenWidth, int Y)
{
    TPageCanvas& c = ReportCanvas();
    c.MoveTo(MmToUnits(X1Mm), Y);
    c.SetPenWidth(PenWidth);
    c.LineTo(X2Mm == -1 ? C().PageWidth : MmToUnits(X2Mm), Y);
}

// The logo file: in the images folder first, then as a path of its own.
std::string LogoFile(const std::string& Name)
{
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
    QImageReader reader(QString::fromStdString(Path));
    const QByteArray format = reader.format().toLower();
    QImage img = reader.read();
    if (img.isNull())
        return img;
    // Bitmaps are drawn transparent: the colour of their bottom left pixel
    // lets the page show through. JPEG pictures are drawn as they are.
    if (format != "jpeg" && format != "jpg") {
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

int MmToUnits(int Mm)
{
    // Trunc(U * mm / 25.4) at U = 2540: exact in integers.
    return static_cast<int>(static_cast<long long>(CanvasUnitsPerInch) * Mm * 10 / 254);
}

TPageCanvas& ReportCanvas() { return C().ReportPreview->Canvas(); }

void SetBarProgress(TZEQProgressBar* Bar, int Value)
{
    if (!Bar)
        return;
    const int max = Bar->Maxvalue() > 0 ? Bar->Maxvalue() : 100;
    Bar->SetProgress(std::clamp(Value, 0, max));
}

void PageFrame()
{
    C().CursorX = 0;
    C().CursorY = 0;
    const QRect area = C().ReportPreview->PrintableArea();
    C().PageWidth = area.width();
    C().PageHeight = area.height();
}

bool BeginReport(const std::string& Section, const std::string& ExtraText)
{
    C() = TPageCursor{};
    C().ReportPreview = ActivePreview;
    if (!C().ReportPreview)
        return false;
    ApplyPrinterDef();
    C().PageNo = 1;
    C().ReportPreview->BeginDoc();
    PageFrame();
    DrawPageHeaderLine();
    DrawHeaderBlock(Section, ExtraText);
    return true;
}

void EndReport()
{
    if (!C().ReportPreview)
        return;
    TPageCanvas& c = ReportCanvas();
    c.MoveTo(MmToUnits(6), C().PageHeight - 1);
    c.LineTo(C().PageWidth, C().PageHeight - 1);
    C().ReportPreview->EndDoc();
}

void DrawPageHeaderLine()
{
    // The canvas fonts are Unicode fonts, so the language's character set
    // needs no setting of its own.
    TPageCanvas& c = ReportCanvas();
    const std::string v = Kopf("KOPFZEILE", "1");
    SetFont(Item(1, v), ItemInt(2, 8, v), Item(3, v));
    const int y = MmToUnits(ItemInt(7, 5, v));

    c.TextOut(MmToUnits(6), y, Item(4, v));

    std::string centre = Item(5, v);
    if (centre == "SZ")
        centre = "-" + std::to_string(C().PageNo) + "-";
    ++C().PageNo;
    c.TextOut(Centred(C().PageWidth, c.TextWidth(centre)), y, centre);

    std::string right = Item(6, v);
    const QLocale loc = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    const std::string date = loc.toString(now.date(), QLocale::ShortFormat).toStdString();
    const std::string time = loc.toString(now.time(), QLocale::ShortFormat).toStdString();
    if (right == "DT")
        right = date + "/" + time;
    else if (right == "TD")
        right = time + "/" + date;
    c.TextOut(C().PageWidth - c.TextWidth(right), y, right);
    C().HeaderLineBottom = y + c.TextHeight(Item(4, v) + centre + right);

    DrawRuledLine("KOPFZEILE", "2");
    const std::string rule = Kopf("KOPFZEILE", "2");
    if (!Item(1, rule).empty())
        C().HeaderLineBottom = std::max(C().HeaderLineBottom, MmToUnits(ItemInt(1, 0, rule)));
}

void DrawHeaderBlock(const std::string& Section, const std::string& ExtraText)
{
    TPageCanvas& c = ReportCanvas();

    const std::string logo = Kopf("KOPF", "1");
    const std::string logoName = Item(1, logo);
    if (!logoName.empty()) {
        const std::string path = LogoFile(logoName);
        // A picture that cannot be read is left out like a missing one, so
        // that the report is still drawn to its end.
        const QImage img = path.empty() ? QImage() : LoadLogo(path);
        if (!img.isNull()) {
            const int left = MmToUnits(ItemInt(2, 0, logo));
            const int top = MmToUnits(ItemInt(3, 0, logo));
            const int right = left + MmToUnits(ItemInt(4, 20, logo));
            const int bottom = top + MmToUnits(ItemInt(5, 20, logo));
            c.StretchDraw(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), img);
        }
    }

    for (const char* key : {"2", "3", "4", "5"}) {
        const std::string v = Kopf("KOPF", key);
        const std::string text = Item(4, v);
        if (text.empty())
            continue;
        SetFont(Item(1, v), ItemInt(2, 12, v), Item(3, v));
        c.TextOut(MmToUnits(ItemInt(5, 0, v)), MmToUnits(ItemInt(6, 0, v)), text);
    }

    DrawRuledLine("KOPF", "6");

    const std::string t = Kopf("KOPF", "7");
    const std::string lang = Kopf(Section + "KOPF", "text");
    SetFont(Item(1, t), ItemInt(2, 24, t), Item(3, t));
    const std::string title = LangText(Item(1, lang), Item(2, lang)) + ExtraText;
    const int y = MmToUnits(ItemInt(7, 20, t));
    const int w = c.TextWidth(title);
    int x = 0;
    switch (ItemInt(6, 0, t)) {
    case 2: x = C().PageWidth - w; break;
    case 1: x = 0; break;
    default: x = Centred(C().PageWidth, w); break;
    }
    c.TextOut(x, y, title);
    C().CursorY = y;

    DrawRuledLine("KOPF", "8");
}

void DrawRuledLine(const std::string& Section, const std::string& Key)
{
    const std::string v = Kopf(Section, Key);
    if (Item(1, v).empty())
        return;
    Rule(ItemInt(2, 0, v), ItemInt(3, 0, v), ItemInt(4, 0, v), MmToUnits(ItemInt(1, 0, v)));
}

void PrintCellText(const std::string& Text, int Y, int X, const std::string& Style, const std::string& FontName,
                   int Size, int Align, int Width)
{
    TPageCursor& cur = C();
    cur.CellText = Text;
    cur.CellStyle = Style;
    cur.CellFontName = FontName;
    cur.CellFontSize = Size;
    cur.CellAlign = Align;
    cur.CellWidth = Width;
    SetFont(FontName, Size, Style);
    TPageCanvas& c = ReportCanvas();
    const int w = c.TextWidth(Text);
    switch (Align) {
    case 0: c.TextOut(X + Centred(Width, w), Y, Text); break;
    case 1: c.TextOut(X + 5, Y, Text); break;
    case 2: c.TextOut(X + Width - w - 5, Y, Text); break;
    default: break;
    }
}

void AdvanceLine()
{
    const long long size = ReportCanvas().FontSize();
    C().CursorY += static_cast<int>(size * CanvasUnitsPerInch / 72) + C().LineGap;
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
        if (column == last)
            continue;
        last = column;
        line.push_back(*key);
    }
    return line;
}

void PrintTableHeads(int LineCount, const std::string& Section, const std::string& Prefix, const std::string& Title,
                     bool NewTable)
{
    TPageCursor& cur = C();
    TPageCanvas& c = ReportCanvas();
    const std::string def = Def(Section, "DEF");
    cur.CursorX = 0;
    const int margin = MmToUnits(ItemInt(3, 10, def));
    cur.LineGap = MmToUnits(ItemInt(2, 80, def));

    if (NewTable) {
        cur.CursorY = MmToUnits(ItemInt(1, 80, def));
    } else {
        cur.CursorY += MmToUnits(10);
        if (cur.CursorY + MmToUnits(30) >= cur.PageHeight) {
            cur.ReportPreview->NewPage();
            cur.CursorY = MmToUnits(ItemInt(1, 80, def));
        }
    }

    if (!Title.empty()) {
        const std::string t = Def(Section, "TABTITLE");
        cur.CursorX += MmToUnits(ItemInt(1, 80, t));
        SetFont(Item(2, t), ItemInt(3, 12, t), Item(4, t));
        c.TextOut(cur.CursorX, cur.CursorY, Title);
        AdvanceLine();
    }

    const std::string line1 = Def(Section, "LINE1");
    Rule(ItemInt(1, 0, line1), ItemInt(2, 0, line1), ItemInt(3, 0, line1), cur.CursorY);
    cur.CursorY += cur.LineGap;

    const std::vector<TColumnKey> heads = ReadColumnKeys(Section, Prefix + "H", 1, 30);
    for (int line = 1; line <= std::min(LineCount, MaxTableLines); ++line) {
        cur.CursorX = margin;
        for (const TColumnKey& key : LineColumns(heads, line)) {
            const std::string& v = key.Value;
            cur.CursorX += MmToUnits(ItemInt(1, 0, v));
            const std::string text = LangText("Konfig", Prefix + std::to_string(ItemInt(9, key.Number, v)));
            const int width = MmToUnits(ItemInt(2, 10, v));
            PrintCellText(text, cur.CursorY + cur.LineGap, cur.CursorX, Item(7, v), Item(5, v), ItemInt(6, 10, v),
                          ItemInt(8, 0, v), width);
            cur.CursorX += width;
        }
        AdvanceLine();
    }

    const std::string line2 = Def(Section, "LINE2");
    Rule(ItemInt(2, 0, line2), ItemInt(3, 0, line2), ItemInt(4, 0, line2), cur.CursorY + cur.LineGap);
    cur.CursorY += cur.LineGap;
}

void TableBodyPageBreak(int LineCount, const std::string& Section, const std::string& Prefix,
                        const std::string& Title, const std::string& ExtraText)
{
    C().ReportPreview->NewPage();
    DrawPageHeaderLine();
    DrawHeaderBlock(Section, ExtraText);
    PrintTableHeads(LineCount, Section, Prefix, Title, true);
}

void PrintTableBody(const TTableBody& Body)
{
    TPageCursor& cur = C();
    cur.RowMaxHeight = 0;
    SetBarProgress(Body.Bar, 0);
    // The layout of the table is read once; its rows all print alike.
    const std::vector<TColumnKey> keys = ReadColumnKeys(Body.Section, Body.Prefix, Body.FirstKey, Body.LastKey);
    std::vector<std::vector<TColumnKey>> lines;
    for (int line = 1; line <= std::min(Body.LineCount, MaxTableLines); ++line)
        lines.push_back(LineColumns(keys, line));
    const int margin = MmToUnits(ItemInt(3, 10, Def(Body.Section, "DEF")));
    const std::string line1 = Def(Body.Section, "LINE1");
    for (int row = 0; row < Body.Rows; ++row) {
        // Each row moves the bar its share of the whole, so that long
        // tables advance it too.
        SetBarProgress(Body.Bar, static_cast<int>((row + 1LL) * 100 / Body.Rows));
        cur.RowStartY = cur.CursorY;
        for (const std::vector<TColumnKey>& columns : lines) {
            cur.CursorX = margin;
            bool printed = false;
            for (const TColumnKey& key : columns) {
                const std::string& v = key.Value;
                const int field = ItemInt(9, ItemInt(3, 1, v), v);
                const std::optional<std::string> text = Body.Field ? Body.Field(row, field) : std::nullopt;
                cur.CursorX += MmToUnits(ItemInt(1, 0, v));
                const int width = MmToUnits(ItemInt(2, 10, v));
                PrintCellText(text.value_or(std::string()), cur.CursorY + cur.LineGap, cur.CursorX, Item(7, v),
                              Item(5, v), ItemInt(6, 10, v), ItemInt(8, 0, v), width);
                cur.CursorX += width;
                printed = printed || text.has_value();
            }
            if (printed)
                AdvanceLine();
        }
        cur.CursorY += cur.LineGap;
        cur.RowEndY = cur.CursorY;
        cur.RowMaxHeight = std::max(cur.RowMaxHeight, cur.RowEndY - cur.RowStartY);

        Rule(ItemInt(1, 0, line1), ItemInt(2, 0, line1), ItemInt(3, 0, line1), cur.CursorY);

        if (cur.CursorY + cur.RowMaxHeight >= cur.PageHeight && row + 1 < Body.Rows && Body.PageBreak)
            Body.PageBreak();
    }
    SetBarProgress(Body.Bar, 100);
}

} // namespace velto
