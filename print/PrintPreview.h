// The preview control that every report draws into, and its thumbnail
// strip. A document is a list of pages; each page records what is drawn on
// it as a display list in canvas units (hundredths of a millimetre, origin
// at the paper's top left corner), so that it can be shown at any zoom,
// printed at any printer resolution and stored in a preview file.
#pragma once

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QListWidget>
#include <QPen>
#include <QScrollArea>

#include <string>
#include <vector>

class QPainter;
class QPrinter;

namespace velto {

// Logical units per inch of the page canvas.
inline constexpr int CanvasUnitsPerInch = 2540;
// Printers cannot print at the very edge of the paper: everything drawn
// keeps at least this far inside each edge.
inline constexpr int PageMargin = 500;
// The largest font size in points. Its letters are a third of a metre
// tall, and the heights and widths of its texts stay far inside int.
inline constexpr int MaxFontPoints = 1000;

// One drawing operation of a page. Every operation carries the pen, brush
// or font it was drawn with, so it can be replayed on its own.
struct TPageOp {
    enum TKind : int { opLine = 1, opRect = 2, opText = 3, opImage = 4 };
    int Kind = opLine;
    QRect Box;         // line: from top-left to bottom-right corner; text: top-left at Box.topLeft()
    QPen Pen;
    QBrush Brush;
    QFont Font;
    QString Text;
    QImage Image;
};

struct TPreviewPage {
    std::vector<TPageOp> Ops;
};

class TPrintPreview;
struct TFontStyles;

// The drawing surface of the current page. Font, pen and brush persist
// within one page, as the reports rely on.
class TPageCanvas {
public:
    explicit TPageCanvas(TPrintPreview* Owner) : owner_(Owner) {}

    // Fonts by name (empty: the standard font), size in points and style.
    // A size beyond MaxFontPoints either way counts as that bound.
    void SetFontName(const std::string& Name);
    void SetFontSize(int Points);
    void SetFontStyle(const TFontStyles& Style);
    void SetFontColor(const QColor& Color);
    const std::string& FontName() const { return fontName_; }
    int FontSize() const { return fontSize_; }
    // The font as it is drawn: pixel size in canvas units.
    QFont Font() const;

    void SetPenWidth(int Width);
    void SetPenColor(const QColor& Color);
    int PenWidth() const { return pen_.width(); }
    void SetBrush(const QColor& Color, Qt::BrushStyle Style);
    const QBrush& Brush() const { return brush_; }

    void MoveTo(int X, int Y);
    void LineTo(int X, int Y);
    QPoint PenPos() const { return penPos_; }
    // Outline with the pen, filled with the brush; right and bottom exclusive.
    void Rectangle(int X1, int Y1, int X2, int Y2);
    // Text with its cell's top left corner at (X, Y).
    void TextOut(int X, int Y, const std::string& Text);
    int TextWidth(const std::string& Text) const;
    int TextHeight(const std::string& Text) const;
    void StretchDraw(const QRect& Target, const QImage& Picture);

    int PixelsPerInch() const { return CanvasUnitsPerInch; }

    // Back to the state of a fresh page.
    void Reset();

private:
    void Add(TPageOp&& op);

    TPrintPreview* owner_;
    std::string fontName_;
    int fontSize_ = 10;
    bool bold_ = false, italic_ = false, underline_ = false, strikeOut_ = false;
    QColor fontColor_ = Qt::black;
    QPen pen_ = QPen(Qt::black, 0);
    QBrush brush_ = QBrush(Qt::white, Qt::SolidPattern);
    QPoint penPos_;
};

// Font families the layouts name that are found under another name here.
QString CanvasFontFamily(const std::string& Name);

// Replays a page on a painter whose coordinates are canvas units.
void ReplayPage(const TPreviewPage& Page, QPainter& Painter);

class TPrintPreview : public QScrollArea {
    Q_OBJECT
public:
    enum TZoomState { zsZoomOther, zsZoomToWidth, zsZoomToHeight, zsZoomToFit };

    explicit TPrintPreview(QWidget* Parent = nullptr);
    ~TPrintPreview() override;

    // The paper size and the printable offsets follow the current printer.
    bool UsePrinterOptions = true;

    // Discards all pages and opens a first, empty page.
    void BeginDoc();
    // Finishes the current page and opens a fresh one.
    void NewPage();
    // Finishes the last page; the view shows the pages.
    void EndDoc();
    bool Printing() const { return open_; }
    TPageCanvas& Canvas() { return canvas_; }

    // Paper size and printable rectangle (paper less the printer's physical
    // offsets on each side) in canvas units.
    QSize PaperSize() const { return paper_; }
    QRect PrintableArea() const { return printable_; }
    // Where reports draw: the printable area, kept PageMargin inside every
    // edge of the paper.
    QRect DrawingArea() const;
    // Takes the paper and offsets from the current printer (or A4 without
    // offsets when UsePrinterOptions is off).
    void UpdatePaper();

    int TotalPages() const { return static_cast<int>(pages_.size()); }
    const TPreviewPage& Page(int Index) const { return pages_.at(static_cast<size_t>(Index)); }
    // 1-based; 0 while there are no pages.
    int CurrentPage() const { return current_; }
    void SetCurrentPage(int Page);

    int Zoom() const { return zoom_; }
    void SetZoom(int Percent);
    TZoomState ZoomState() const { return zoomState_; }
    void SetZoomState(TZoomState State);
    // Screen pixels per canvas unit at the current zoom.
    double ViewScale() const;

    // Pages From .. To (1-based, clipped to the document) on the printer,
    // which must be set up; false when nothing could be printed.
    bool PrintPages(QPrinter& Printer, int From, int To);
    bool Print(QPrinter& Printer) { return PrintPages(Printer, 1, TotalPages()); }

    // The page rendered into an image of the given width in pixels.
    QImage RenderPage(int Index, int WidthPixels) const;

    // Preview files: our own page store. Load replaces all pages; both
    // return false when the file cannot be read or written.
    bool LoadFromFile(const std::string& Path);
    bool SaveToFile(const std::string& Path) const;

    // The page being drawn (for the canvas).
    TPreviewPage& DrawPage();
    // Changes whenever the document's pages are replaced or completed.
    int Generation() const { return generation_; }

signals:
    // Pages were added or replaced, or the current page changed.
    void Change();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void Relayout();

    std::vector<TPreviewPage> pages_;
    TPreviewPage scratch_;
    TPageCanvas canvas_;
    QSize paper_;
    QRect printable_;
    bool open_ = false;
    int current_ = 0;
    int generation_ = 0;
    int zoom_ = 100;
    TZoomState zoomState_ = zsZoomToFit;
    QWidget* view_ = nullptr;
};

// The thumbnail strip: one small picture per page of its preview; choosing
// one makes that page current.
class TThumbnailPreview : public QListWidget {
    Q_OBJECT
public:
    explicit TThumbnailPreview(QWidget* Parent = nullptr);
    void SetPrintPreview(TPrintPreview* Preview);
    TPrintPreview* PrintPreview() const { return preview_; }
    // Rebuilds the pictures from the preview's pages.
    void Refresh();

private:
    TPrintPreview* preview_ = nullptr;
    int generation_ = -1;
    bool updating_ = false;
};

} // namespace velto
