/*
 * Records report drawing as lists of page operations and shows, prints, renders and stores them.
 * TPageCanvas keeps the current font, pen, brush and pen position, and appends each line,
 * rectangle, text or image as a TPageOp to the page that its TPrintPreview returns from DrawPage.
 * ReplayPage plays a page's operations on any QPainter: the screen view, a printer or an image.
 * TPrintPreview holds the pages from BeginDoc to EndDoc, shows the current page scaled in a scroll
 * area, prints page ranges, and writes or reads the pages through a QDataStream. A change of the
 * pages or of the current page emits Change, which TThumbnailPreview follows to rebuild or
 * reselect its page icons, using Generation to notice replaced pages even when their count stays
 * the same.
 */
#include "print/PrintPreview.h"

#include "common/Language.h"
#include "common/Units.h"
#include "print/PrinterDef.h"
#include "platform/SafeFile.h"

#include <QDataStream>
#include <QFile>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QResizeEvent>
#include <QSaveFile>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <limits>

#include <unistd.h>

namespace velto {

// ---------------------------------------------------------------- fonts

QString CanvasFontFamily(const std::string& Name)
{
    // An empty or blank name falls back to StdFont.
    QString n = QString::fromStdString(Name).trimmed();
    if (n.isEmpty())
        n = QString::fromStdString(StdFont);
    // The layouts name the Windows sans-serif faces; the metric-compatible
    // faces stand in for them so that widths come out as laid out.
    const QString l = n.toLower();
    if (l == QLatin1String("arial") || l == QLatin1String("helvetica") || l == QLatin1String("ms sans serif"))
        return QStringLiteral("Liberation Sans");
    if (l == QLatin1String("times new roman"))
        return QStringLiteral("Liberation Serif");
    if (l == QLatin1String("courier new") || l == QLatin1String("courier"))
        return QStringLiteral("Liberation Mono");
    return n;
}

// ---------------------------------------------------------------- canvas

void TPageCanvas::SetFontName(const std::string& Name) { fontName_ = Name; }
// Negative sizes are kept within the bound; Font and AdvanceLine use the absolute value.
void TPageCanvas::SetFontSize(int Points) { fontSize_ = std::clamp(Points, -MaxFontPoints, MaxFontPoints); }
void TPageCanvas::SetFontStyle(const TFontStyles& Style)
{
    bold_ = Style.Bold;
    italic_ = Style.Italic;
    underline_ = Style.Underline;
    strikeOut_ = Style.StrikeOut;
}
void TPageCanvas::SetFontColor(const QColor& Color) { fontColor_ = Color; }

QFont TPageCanvas::Font() const
{
    QFont f(CanvasFontFamily(fontName_));
    // The height a font of this size has on a device of the canvas's units
    // per inch, rounded as font heights are.
    const long long units = std::llround(static_cast<double>(std::abs(fontSize_)) * CanvasUnitsPerInch / 72.0);
    // The height is at least 1, so a size of 0 still gives a valid font.
    f.setPixelSize(static_cast<int>(std::max(1LL, units)));
    f.setBold(bold_);
    f.setItalic(italic_);
    f.setUnderline(underline_);
    f.setStrikeOut(strikeOut_);
    // Layout widths must not depend on the screen's hinting.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

// A width of 0 is Qt's cosmetic pen, drawn one device pixel wide.
void TPageCanvas::SetPenWidth(int Width) { pen_.setWidth(std::max(0, Width)); }
void TPageCanvas::SetPenColor(const QColor& Color) { pen_.setColor(Color); }
void TPageCanvas::SetBrush(const QColor& Color, Qt::BrushStyle Style) { brush_ = QBrush(Color, Style); }

void TPageCanvas::MoveTo(int X, int Y) { penPos_ = QPoint(X, Y); }

void TPageCanvas::LineTo(int X, int Y)
{
    TPageOp op;
    op.Kind = TPageOp::opLine;
    // The box keeps the start and end points as given, without normalising them, so topLeft and
    // bottomRight give back the line's ends in replay.
    op.Box = QRect(penPos_, QPoint(X, Y));
    op.Pen = pen_;
    Add(std::move(op));
    penPos_ = QPoint(X, Y);
}

void TPageCanvas::Rectangle(int X1, int Y1, int X2, int Y2)
{
    TPageOp op;
    op.Kind = TPageOp::opRect;
    // The second corner is exclusive, while the QRect corner is inclusive, hence the -1.
    op.Box = QRect(QPoint(X1, Y1), QPoint(X2 - 1, Y2 - 1));
    op.Pen = pen_;
    op.Brush = brush_;
    Add(std::move(op));
}

void TPageCanvas::TextOut(int X, int Y, const std::string& Text)
{
    // Empty text records no operation.
    if (Text.empty())
        return;
    TPageOp op;
    op.Kind = TPageOp::opText;
    const QFont f = Font();
    const QString t = QString::fromStdString(Text);
    // The box stores the measured size, but replay uses only its top left corner.
    op.Box = QRect(X, Y, TextWidth(Text), TextHeight(Text));
    op.Pen = QPen(fontColor_);
    op.Font = f;
    op.Text = t;
    Add(std::move(op));
}

int TPageCanvas::TextWidth(const std::string& Text) const
{
    return QFontMetrics(Font()).horizontalAdvance(QString::fromStdString(Text));
}

int TPageCanvas::TextHeight(const std::string& Text) const
{
    (void)Text;
    // The font's full height, whatever the text is.
    return QFontMetrics(Font()).height();
}

void TPageCanvas::StretchDraw(const QRect& Target, const QImage& Picture)
{
    if (Picture.isNull())
        return;
    TPageOp op;
    op.Kind = TPageOp::opImage;
    op.Box = Target;
    op.Image = Picture;
    Add(std::move(op));
}

void TPageCanvas::Reset()
{
    fontName_.clear();
    fontSize_ = 10;
    bold_ = italic_ = underline_ = strikeOut_ = false;
    fontColor_ = Qt::black;
    pen_ = QPen(Qt::black, 0);
    brush_ = QBrush(Qt::white, Qt::SolidPattern);
    penPos_ = {};
}

// Drawing goes to the last page of the open document, or to the scratch page.
void TPageCanvas::Add(TPageOp&& op) { owner_->DrawPage().Ops.push_back(std::move(op)); }

// ---------------------------------------------------------------- replay

void ReplayPage(const TPreviewPage& Page, QPainter& P)
{
    // A pen thinner than a device pixel still draws one pixel, as printers
    // draw hairlines.
    const double scale = std::abs(P.worldTransform().m11());
    const auto pen = [scale](QPen pen) {
        if (pen.widthF() * scale < 1.0)
            pen.setWidth(0);
        return pen;
    };
    for (const TPageOp& op : Page.Ops) {
        switch (op.Kind) {
        case TPageOp::opLine:
            P.setPen(pen(op.Pen));
            P.drawLine(op.Box.topLeft(), op.Box.bottomRight());
            break;
        case TPageOp::opRect:
            P.setPen(pen(op.Pen));
            P.setBrush(op.Brush);
            P.drawRect(op.Box);
            break;
        case TPageOp::opText: {
            P.setPen(op.Pen);
            P.setFont(op.Font);
            const int ascent = QFontMetrics(op.Font).ascent();
            // Y is the top of the text, so the ascent moves it down to the baseline that drawText
            // expects.
            P.drawText(QPoint(op.Box.left(), op.Box.top() + ascent), op.Text);
            break;
        }
        case TPageOp::opImage:
            P.drawImage(op.Box, op.Image);
            break;
        default:
            break;
        }
    }
}

// ---------------------------------------------------------------- page view

namespace {

// The widget inside the scroll area that shows the current page.
class TPageView : public QWidget {
public:
    explicit TPageView(TPrintPreview* Preview) : QWidget(nullptr), preview_(Preview) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Dark));
        // Without a current page only the dark background is drawn.
        if (preview_->CurrentPage() < 1)
            return;
        const double s = preview_->ViewScale();
        const QSize paper = preview_->PaperSize();
        const QRect sheet(Margin, Margin, static_cast<int>(paper.width() * s), static_cast<int>(paper.height() * s));
        p.fillRect(sheet, Qt::white);
        p.setPen(Qt::black);
        p.drawRect(sheet.adjusted(0, 0, -1, -1));
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setClipRect(sheet);
        // Translating before scaling keeps the margin in screen pixels while the page operations
        // stay in canvas units.
        p.translate(Margin, Margin);
        p.scale(s, s);
        ReplayPage(preview_->Page(preview_->CurrentPage() - 1), p);
    }

public:
    static constexpr int Margin = 8;

private:
    TPrintPreview* preview_;
};

constexpr quint32 PreviewMagic = 0x56505056; // "VPPV"
constexpr quint32 PreviewVersion = 1;

} // namespace

TPrintPreview::TPrintPreview(QWidget* Parent) : QScrollArea(Parent), canvas_(this)
{
    setObjectName(QStringLiteral("PrintPreview"));
    view_ = new TPageView(this);
    setWidget(view_);
    setWidgetResizable(false);
    setAlignment(Qt::AlignCenter);
    // Paper sizes are kept in hundredths of a millimetre (UpdatePaper multiplies millimetres by
    // 100), so this default is 210 × 297 mm.
    paper_ = QSize(21000, 29700);
    printable_ = QRect(QPoint(0, 0), paper_);
    Relayout();
}

TPrintPreview::~TPrintPreview() = default;

void TPrintPreview::UpdatePaper()
{
    QSize paper(21000, 29700);
    QPoint offset(0, 0);
    // The printer's page layout is used only when printer options are enabled and a printer is
    // installed; otherwise the default paper with no offset is used.
    if (UsePrinterOptions && PrinterInstalled()) {
        QPageLayout l = CurrentPrinter().pageLayout();
        l.setUnits(QPageLayout::Millimeter);
        const QRectF full = l.fullRect(QPageLayout::Millimeter);
        const QMarginsF m = l.minimumMargins();
        paper = QSize(static_cast<int>(std::lround(full.width() * 100)), static_cast<int>(std::lround(full.height() * 100)));
        offset = QPoint(static_cast<int>(std::lround(m.left() * 100)), static_cast<int>(std::lround(m.top() * 100)));
    }
    paper_ = paper;
    // The right and bottom margins are taken as equal to the left and top ones.
    printable_ = QRect(offset.x(), offset.y(), paper.width() - 2 * offset.x(), paper.height() - 2 * offset.y());
}

QRect TPrintPreview::DrawingArea() const
{
    // The rectangle keeps PageMargin away from every paper edge; its corners are inclusive, hence
    // the -1.
    const QRect inside(QPoint(PageMargin, PageMargin),
                       QPoint(paper_.width() - PageMargin - 1, paper_.height() - PageMargin - 1));
    return printable_ & inside;
}

void TPrintPreview::BeginDoc()
{
    UpdatePaper();
    pages_.clear();
    // Every document starts with one empty page for the first drawing.
    pages_.emplace_back();
    canvas_.Reset();
    open_ = true;
    current_ = 1;
    // The generation changes with each new or finished document, so thumbnails are rebuilt even
    // when the page count stays the same.
    ++generation_;
    Relayout();
    emit Change();
}

void TPrintPreview::NewPage()
{
    // A page requested outside a document starts a new document instead.
    if (!open_) {
        BeginDoc();
        return;
    }
    pages_.emplace_back();
    canvas_.Reset();
    emit Change();
}

void TPrintPreview::EndDoc()
{
    open_ = false;
    ++generation_;
    if (current_ < 1 && !pages_.empty())
        current_ = 1;
    Relayout();
    view_->update();
    emit Change();
}

TPreviewPage& TPrintPreview::DrawPage()
{
    if (!open_ || pages_.empty()) {
        // Drawing outside a document lands on a page nobody sees.
        return scratch_;
    }
    return pages_.back();
}

void TPrintPreview::SetCurrentPage(int Page)
{
    if (pages_.empty())
        return;
    // The page number is kept within the existing pages, and an unchanged page emits nothing.
    Page = std::clamp(Page, 1, TotalPages());
    if (Page == current_)
        return;
    current_ = Page;
    view_->update();
    emit Change();
}

void TPrintPreview::SetZoom(int Percent)
{
    // The zoom is kept between 1 and 1000 percent, and choosing a zoom turns off the fit modes.
    zoom_ = std::clamp(Percent, 1, 1000);
    zoomState_ = zsZoomOther;
    Relayout();
}

void TPrintPreview::SetZoomState(TZoomState State)
{
    zoomState_ = State;
    Relayout();
}

double TPrintPreview::ViewScale() const
{
    // Real size on the screen at 100 %.
    const double real = logicalDpiX() / static_cast<double>(CanvasUnitsPerInch);
    const double w = std::max(1, paper_.width());
    const double h = std::max(1, paper_.height());
    const QSize vp = viewport()->size();
    // The available room is at least 16 pixels, so a tiny viewport still gives a positive scale.
    const double availW = std::max(16, vp.width() - 2 * TPageView::Margin);
    const double availH = std::max(16, vp.height() - 2 * TPageView::Margin);
    switch (zoomState_) {
    case zsZoomToWidth:
        return availW / w;
    case zsZoomToHeight:
        return availH / h;
    case zsZoomToFit:
        return std::min(availW / w, availH / h);
    default:
        return real * zoom_ / 100.0;
    }
}

void TPrintPreview::Relayout()
{
    const double s = ViewScale();
    // The view is the scaled paper plus the margin on each side, and the scroll area scrolls it
    // because it is not resized to the viewport.
    view_->resize(static_cast<int>(paper_.width() * s) + 2 * TPageView::Margin,
                  static_cast<int>(paper_.height() * s) + 2 * TPageView::Margin);
    view_->update();
}

void TPrintPreview::resizeEvent(QResizeEvent* e)
{
    QScrollArea::resizeEvent(e);
    // Only the fit modes depend on the viewport size, so a fixed zoom keeps its layout on resize.
    if (zoomState_ != zsZoomOther)
        Relayout();
}

bool TPrintPreview::PrintPages(QPrinter& Printer, int From, int To)
{
    From = std::max(From, 1);
    To = std::min(To, TotalPages());
    // The range is clamped to the existing pages, and an empty range prints nothing and returns
    // false.
    if (From > To)
        return false;
    // Page coordinates start at the paper's corner, as they were laid out.
    Printer.setFullPage(true);
    QPainter p;
    if (!p.begin(&Printer))
        return false;
    // Each axis is scaled from canvas units to the printer's device units on its own.
    const double sx = Printer.logicalDpiX() / static_cast<double>(CanvasUnitsPerInch);
    const double sy = Printer.logicalDpiY() / static_cast<double>(CanvasUnitsPerInch);
    for (int i = From; i <= To; ++i) {
        // A new sheet starts before every page except the first. If that fails, the painter is
        // ended and false is returned.
        if (i > From && !Printer.newPage()) {
            p.end();
            return false;
        }
        // save and restore keep the scale from adding up from one page to the next.
        p.save();
        p.scale(sx, sy);
        ReplayPage(pages_[static_cast<size_t>(i - 1)], p);
        p.restore();
    }
    return p.end();
}

QImage TPrintPreview::RenderPage(int Index, int WidthPixels) const
{
    if (Index < 0 || Index >= TotalPages() || paper_.width() <= 0)
        return {};
    // The page is scaled to the requested width, and the height follows the paper's proportions
    // with at least 1 pixel.
    const double s = WidthPixels / static_cast<double>(paper_.width());
    QImage img(WidthPixels, std::max(1, static_cast<int>(paper_.height() * s)), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.scale(s, s);
    ReplayPage(pages_[static_cast<size_t>(Index)], p);
    return img;
}

bool TPrintPreview::SaveToFile(const std::string& Path) const
{
    // QSaveFile replaces the target only at commit, so a failed write leaves the old file
    // unchanged.
    QSaveFile f(QString::fromStdString(Path));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QDataStream s(&f);
    // The stream version is fixed so that LoadFromFile reads the same encoding.
    s.setVersion(QDataStream::Qt_6_4);
    // The file order is: magic, version, paper, printable area and page count, then for each page
    // its operation count and each operation's fields. LoadFromFile reads in exactly this order.
    s << PreviewMagic << PreviewVersion << paper_ << printable_ << static_cast<qint32>(pages_.size());
    for (const TPreviewPage& page : pages_) {
        s << static_cast<qint32>(page.Ops.size());
        for (const TPageOp& op : page.Ops)
            s << static_cast<qint32>(op.Kind) << op.Box << op.Pen << op.Brush << op.Font << op.Text << op.Image;
    }
    if (s.status() != QDataStream::Ok)
        return false;
    return f.commit();
}

bool TPrintPreview::LoadFromFile(const std::string& Path)
{
    // Streamed, never read whole: its size is not bounded, but only a plain
    // file is opened (a pipe at its name is never waited for).
    const int fd = openFileForReading(Path, std::numeric_limits<long long>::max());
    QFile f;
    if (fd < 0 || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        // QFile did not take the descriptor, so it is closed here.
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    QDataStream s(&f);
    s.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0, version = 0;
    QSize paper;
    QRect printable;
    qint32 count = 0;
    s >> magic >> version >> paper >> printable >> count;
    // Any bad header or read error returns false before the preview changes, because the pages are
    // collected in a local vector first.
    if (s.status() != QDataStream::Ok || magic != PreviewMagic || version != PreviewVersion || count < 0)
        return false;
    std::vector<TPreviewPage> pages;
    for (qint32 i = 0; i < count; ++i) {
        qint32 ops = 0;
        s >> ops;
        if (s.status() != QDataStream::Ok || ops < 0)
            return false;
        TPreviewPage page;
        for (qint32 k = 0; k < ops; ++k) {
            TPageOp op;
            qint32 kind = 0;
            s >> kind >> op.Box >> op.Pen >> op.Brush >> op.Font >> op.Text >> op.Image;
            if (s.status() != QDataStream::Ok)
                return false;
            // The kind is stored as read; ReplayPage skips kinds that it does not know.
            op.Kind = kind;
            page.Ops.push_back(std::move(op));
        }
        pages.push_back(std::move(page));
    }
    pages_ = std::move(pages);
    paper_ = paper;
    printable_ = printable;
    // A loaded document is closed, so later drawing goes to the scratch page until BeginDoc.
    open_ = false;
    ++generation_;
    // The current page is 0 when the file holds no pages.
    current_ = pages_.empty() ? 0 : 1;
    Relayout();
    emit Change();
    return true;
}

// ---------------------------------------------------------------- thumbnails

TThumbnailPreview::TThumbnailPreview(QWidget* Parent) : QListWidget(Parent)
{
    setObjectName(QStringLiteral("ThumbnailPreview"));
    setViewMode(QListView::IconMode);
    setFlow(QListView::TopToBottom);
    setWrapping(false);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setIconSize(QSize(80, 113));
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        // The updating_ guard keeps Refresh's own setCurrentRow from changing the preview's page
        // in return.
        if (!updating_ && preview_ && row >= 0)
            preview_->SetCurrentPage(row + 1);
    });
}

void TThumbnailPreview::SetPrintPreview(TPrintPreview* Preview)
{
    // The connections to the previous preview are dropped so that its Change signals no longer
    // reach this list.
    if (preview_)
        disconnect(preview_, nullptr, this, nullptr);
    preview_ = Preview;
    if (preview_)
        connect(preview_, &TPrintPreview::Change, this, &TThumbnailPreview::Refresh);
    Refresh();
}

void TThumbnailPreview::Refresh()
{
    updating_ = true;
    // While the preview is printing, the list shows no pages.
    const int pages = preview_ && !preview_->Printing() ? preview_->TotalPages() : 0;
    const int generation = preview_ ? preview_->Generation() : -1;
    // The icons are rebuilt only when the page count or the generation differs; otherwise only the
    // selection is synchronised.
    if (count() != pages || generation != generation_) {
        generation_ = generation;
        clear();
        for (int i = 0; i < pages; ++i) {
            auto* item = new QListWidgetItem(QString::number(i + 1), this);
            // Each icon is the page rendered at the icon width, with a dark grey frame.
            QImage page = preview_->RenderPage(i, iconSize().width());
            QPainter frame(&page);
            frame.setPen(Qt::darkGray);
            frame.drawRect(page.rect().adjusted(0, 0, -1, -1));
            frame.end();
            item->setIcon(QIcon(QPixmap::fromImage(page)));
        }
    }
    // The row of the current page is selected when that page is in the list.
    if (preview_ && preview_->CurrentPage() >= 1 && preview_->CurrentPage() <= count())
        setCurrentRow(preview_->CurrentPage() - 1);
    updating_ = false;
}

} // namespace velto
