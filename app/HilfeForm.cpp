#include "app/HilfeForm.h"

#include "app/AppPictures.h"
#include "common/AppState.h"
#include "app/KernelVersion.h"
#include "controls/LanguageFont.h"
#include "app/RtfText.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "platform/SafeFile.h"
#include "controls/TouchStyle.h"
#include "controls/ZEQBmps.h"
#include "controls/ZEQPages.h"
#include "order/OrderButtonPictures.h"
#include "print/PPreview.h"
#include "print/PrintPreview.h"
#include "print/PrinterDef.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextBrowser>
#include <QTextLayout>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>
#include <memory>

namespace velto {

namespace {

void SetColor(QWidget* w, int color)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, ToQColor(color));
    pal.setColor(QPalette::Window, ToQColor(color));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

// The size a font has on the page canvas: point sizes become canvas units;
// screen pixel sizes are taken at 96 per inch.
QFont CanvasFont(QFont f)
{
    double units = 0;
    if (f.pointSizeF() > 0)
        units = f.pointSizeF() * CanvasUnitsPerInch / 72.0;
    else if (f.pixelSize() > 0)
        units = f.pixelSize() * CanvasUnitsPerInch / 96.0;
    else
        units = 10.0 * CanvasUnitsPerInch / 72.0;
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(units))));
    // Layout widths must not depend on the screen's hinting.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// A touch button of the information and manual windows: raised, in the
// button colour, reached by Tab, optionally with a picture.
TZEQRPanelClickBm* MakeWindowButton(QWidget* Parent, const char* Name, const char* Picture)
{
    auto* b = new TZEQRPanelClickBm(Parent);
    b->setObjectName(QString::fromLatin1(Name));
    b->SetRBorderStyle(r3D);
    b->SetColor(ButtonColor);
    b->SetTabStop(true);
    if (Picture)
        b->ShowPicture(ControlPicture(QString::fromLatin1(Picture)), {34, 6});
    ApplyTouchButtonConvention(b, true);
    return b;
}

} // namespace

int RenderRichText(TPrintPreview& Preview, const QTextDocument& Text, const QRect& Area)
{
    std::unique_ptr<QTextDocument> doc(Text.clone());
    // Every piece of text gets its font in canvas units.
    const QFont base = Text.defaultFont();
    doc->setDefaultFont(CanvasFont(base));
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            QTextCharFormat fmt = frag.charFormat();
            // What the text does not set comes from the document's font.
            QFont f = fmt.font().resolve(base);
            if (!fmt.hasProperty(QTextFormat::FontPointSize) && !fmt.hasProperty(QTextFormat::FontPixelSize)) {
                if (base.pointSizeF() > 0)
                    f.setPointSizeF(base.pointSizeF());
                else
                    f.setPixelSize(base.pixelSize());
            }
            fmt.setFont(CanvasFont(f), QTextCharFormat::FontPropertiesAll);
            QTextCursor c(doc.get());
            c.setPosition(frag.position());
            c.setPosition(frag.position() + frag.length(), QTextCursor::KeepAnchor);
            c.setCharFormat(fmt);
        }
    }
    doc->setDocumentMargin(0);
    const int pageHeight = std::max(1, Area.height());
    // With a page size the layout moves a line that would cross a page's
    // end onto the next page.
    doc->setPageSize(QSizeF(std::max(1, Area.width()), pageHeight));
    QAbstractTextDocumentLayout* layout = doc->documentLayout();

    int pages = 1;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QRectF blockBox = layout->blockBoundingRect(b);
        QTextLayout* tl = b.layout();
        if (!tl)
            continue;
        for (int i = 0; i < tl->lineCount(); ++i) {
            const QTextLine line = tl->lineAt(i);
            const double top = blockBox.top() + line.y();
            const int page = std::max(0, static_cast<int>(std::floor(top / pageHeight)));
            while (pages < page + 1) {
                Preview.NewPage();
                ++pages;
            }
            const int y = Area.top() + static_cast<int>(std::lround(top - static_cast<double>(page) * pageHeight));
            const int lineStart = b.position() + line.textStart();
            const int lineEnd = lineStart + line.textLength();
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment frag = it.fragment();
                if (!frag.isValid())
                    continue;
                const int from = std::max(lineStart, frag.position());
                const int to = std::min(lineEnd, frag.position() + frag.length());
                if (from >= to)
                    continue;
                QString piece = frag.text().mid(from - frag.position(), to - from);
                // Line separators and paragraph ends are no glyphs.
                piece.replace(QChar::LineSeparator, QLatin1Char(' '));
                piece.replace(QChar::ParagraphSeparator, QLatin1Char(' '));
                while (!piece.isEmpty() && piece.back().isSpace())
                    piece.chop(1);
                if (piece.trimmed().isEmpty())
                    continue;
                const QTextCharFormat fmt = frag.charFormat();
                TPageOp op;
                op.Kind = TPageOp::opText;
                op.Font = fmt.font();
                op.Pen = QPen(fmt.foreground().style() == Qt::NoBrush ? QColor(Qt::black) : fmt.foreground().color());
                op.Text = piece;
                const int x = Area.left() + static_cast<int>(std::lround(blockBox.left() + line.cursorToX(from - b.position())));
                // The cell's top: the line's baseline less the font's ascent.
                const int ascent = QFontMetrics(op.Font).ascent();
                const int cellTop = y + static_cast<int>(std::lround(line.ascent())) - ascent;
                op.Box = QRect(x, cellTop, QFontMetrics(op.Font).horizontalAdvance(piece),
                               QFontMetrics(op.Font).height());
                Preview.DrawPage().Ops.push_back(std::move(op));
            }
        }
    }
    return pages;
}

std::vector<std::string> InfoMemoLines(const VersionBlock& Kernel)
{
    std::vector<std::string> lines;
    lines.push_back(LangText("FormInfo", "Pgm") + ": " + ProgName + " " + ProgVersion);
    lines.emplace_back();
    lines.emplace_back();
    lines.emplace_back(27, '=');
    lines.push_back(LangText("FormInfo", "Kernel") + ":");
    if (Kernel.translations.empty())
        return lines;
    const std::string prefix = VersionBlock::stringPrefix(Kernel.translations.front());
    static const char* const Names[] = {"CompanyName",      "FileDescription", "FileVersion",  "InternalName",
                                        "LegalCopyright",   "LegalTradeMarks", "OriginalFileName",
                                        "ProductName",      "ProductVersion",  "Comments"};
    for (const char* name : Names) {
        auto value = Kernel.query(prefix + name);
        if (!value)
            continue;
        std::string v = *value;
        if (const auto at = v.find("Plattensägen"); at != std::string::npos)
            v = v.substr(0, at) + "Membranpressen";
        if (TrimText(v).empty())
            continue;
        lines.push_back("      " + LangText("FormInfo", name) + ": " + v);
    }
    return lines;
}

TFormHilfe::TFormHilfe(QWidget* Owner, const VersionBlock& Kernel) : QWidget(Owner, Qt::Widget)
{
    FormCreate(Kernel);
}

TFormHilfe::TFormHilfe(QWidget* Owner) : QWidget(Owner, Qt::Widget)
{
    FormCreate(ReadKernelVersionBlock(KernelLibraryPath()));
}

TFormHilfe::~TFormHilfe()
{
    InfoOpen = false;
}

void TFormHilfe::FormCreate(const VersionBlock& Kernel)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("FormHilfe"));
    SetColor(this, TouchFocusColor);

    Adresse = new QTextEdit(this);
    Adresse->setObjectName(QStringLiteral("Adresse"));
    Adresse->setReadOnly(true);
    Adresse->setAcceptRichText(false);
    Adresse->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Adresse->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SetColor(Adresse, 14408667);

    GroupBox2 = new QGroupBox(this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    zImage1 = new TzImage(GroupBox2);
    zImage1->setObjectName(QStringLiteral("zImage1"));
    zImage1->SetStretch(true);
    zImage1->zBitMap.SetBitMap(ToRgb565(BannerPicture(287, 115)));
    zImage2 = new TzImage(GroupBox2);
    zImage2->setObjectName(QStringLiteral("zImage2"));
    zImage2->SetStretch(true);
    zImage2->zBitMap.SetBitMap(ToRgb565(EmblemPicture(43)));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SetColor(Memo1, 14408667);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    ZEQRPanelClickBm1 = MakeWindowButton(GroupBox1, "ZEQRPanelClickBm1", nullptr);
    ZEQRPanelClickBm1->SetCaptionLeft(12);
    ZEQRPanelClickBm1->SetCaptionTop(12);
    ZEQRPanelClickBm1->OnClick = [this](QObject*) { Button1Click(); };
    cmdOK = MakeWindowButton(GroupBox1, "cmdOK", "btn_ok");
    cmdOK->OnClick = [this](QObject*) { cmdOKClick(); };

    DruckRichedit = new QTextEdit(this);
    DruckRichedit->setObjectName(QStringLiteral("DruckRichedit"));
    DruckRichedit->hide();

    // 1. Font, mode, open flag.
    ApplyLanguageFont(this);
    if (!OfficeMode)
        setWindowState(Qt::WindowMaximized);
    InfoOpen = true;
    // 2. Caption.
    setWindowTitle(QString::fromStdString(LangText("FORMINFO", "Titel")));
    ZEQRPanelClickBm1->SetCaption(LangText("FORMINFO", "Drucken"));
    // 3. Manufacturer text; an unreadable file leaves the box empty.
    if (std::string rtf; readFileBytes(SprachenPfad + "Hersteller.rtf", rtf))
        Adresse->setPlainText(QString::fromStdString(RtfToPlainText(rtf)));
    // 4. Program and kernel versions.
    QStringList lines;
    for (const std::string& l : InfoMemoLines(Kernel))
        lines << QString::fromStdString(l);
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    resize(890, 560);
}

void TFormHilfe::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    const int W = width(), H = height();
    Adresse->setGeometry(8, 8, 283, 167);
    GroupBox2->setGeometry(W - 8 - 300, 8, 300, 167);
    zImage1->setGeometry(6, 6, 287, 115);
    zImage2->setGeometry(300 - 6 - 43, 167 - 6 - 45, 43, 45);
    GroupBox1->setGeometry(0, H - 56, W, 56);
    cmdOK->setGeometry(W - 8 - 100, 6, 100, 44);
    ZEQRPanelClickBm1->setGeometry(8, 6, 100, 44);
    Memo1->setGeometry(8, 183, W - 16, std::max(20, H - 56 - 8 - 183));
}

TPPForm* TFormHilfe::Button1Click()
{
    // 1. The printout: manufacturer text, two empty lines, the memo.
    QStringList lines;
    const QString address = Adresse->toPlainText();
    if (!address.isEmpty())
        lines << address.split(QLatin1Char('\n'));
    lines << QString() << QString();
    lines << Memo1->toPlainText().split(QLatin1Char('\n'));
    DruckRichedit->clear();
    DruckRichedit->setPlainText(lines.join(QLatin1Char('\n')));
    // 2. The stored printer sets the paper.
    ApplyPrinterDef();
    // 3. The preview window receives the document.
    auto* preview = new TPPForm(this);
    TPrintPreview& pp = *preview->Preview();
    ActivePreview = &pp;
    pp.BeginDoc();
    RenderRichText(pp, *DruckRichedit->document(), pp.DrawingArea());
    pp.EndDoc();
    return preview;
}

void TFormHilfe::cmdOKClick()
{
    // As an MDI child the window closes with its frame.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        close();
}

void TFormHilfe::closeEvent(QCloseEvent* e)
{
    InfoOpen = false;
    QWidget::closeEvent(e);
}

std::string ManualFileInside(const std::string& HelpFolder, const std::string& Path)
{
    const QString root = QFileInfo(QString::fromStdString(HelpFolder)).canonicalFilePath();
    const QFileInfo file(QString::fromStdString(Path));
    const QString canonical = file.canonicalFilePath();
    if (root.isEmpty() || canonical.isEmpty() || !file.isFile() || !canonical.startsWith(root + QLatin1Char('/')))
        return std::string();
    return canonical.toStdString();
}

namespace {

// The manual's browser: pages, pictures and style sheets are read only from
// inside the Help folder, and a link leads only to a page there.
class TManualBrowser : public QTextBrowser {
public:
    TManualBrowser(std::string HelpFolder, QWidget* Parent) : QTextBrowser(Parent), help_(std::move(HelpFolder))
    {
        setOpenExternalLinks(false);
        setOpenLinks(false);
        connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& Link) {
            const QUrl target = source().resolved(Link);
            if (!Inside(target).isEmpty())
                setSource(target);
        });
    }

    QVariant loadResource(int, const QUrl& Name) override
    {
        const QUrl url = Name.isRelative() ? source().resolved(Name) : Name;
        const QString file = Inside(url);
        // Read here rather than by the browser: a pipe standing in the
        // Help folder is never waited for.
        std::string bytes;
        if (file.isEmpty() || !readFileBytes(file.toStdString(), bytes))
            return QVariant();
        return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }

private:
    QString Inside(const QUrl& Url) const
    {
        if (!Url.isLocalFile())
            return QString();
        return QString::fromStdString(ManualFileInside(help_, Url.toLocalFile().toStdString()));
    }

    std::string help_;
};

} // namespace

bool ShowManual(QWidget* Owner, const std::string& Path)
{
    const std::string help = ProgPfad + "Help";
    const std::string file = ManualFileInside(help, Path);
    if (file.empty())
        return false;
    if (std::string page; !readFileBytes(file, page) || page.empty())
        return false;
    // One manual window: a second call brings the open one forward.
    auto* window = Owner ? Owner->findChild<QWidget*>(QStringLiteral("ManualWindow"), Qt::FindDirectChildrenOnly)
                         : nullptr;
    QTextBrowser* browser = nullptr;
    if (window) {
        browser = window->findChild<QTextBrowser*>();
    } else {
        window = new QWidget(Owner, Qt::Window);
        window->setObjectName(QStringLiteral("ManualWindow"));
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        browser = new TManualBrowser(help, window);
        layout->addWidget(browser);
        // Its own close button below the text, for a touch screen where
        // there is no key to press and no window frame to close it by.
        auto* bar = new QWidget(window);
        SetColor(bar, TouchFocusColor);
        auto* row = new QHBoxLayout(bar);
        row->setContentsMargins(8, 6, 8, 6);
        row->addStretch(1);
        TZEQRPanelClickBm* close = MakeWindowButton(bar, "ManualClose", nullptr);
        close->setFixedHeight(44);
        close->resize(120, 44);
        SetOrderButtonCaption(close, LangText("FORMMAIN", "MMschließen"));
        close->OnClick = [window](QObject*) { window->close(); };
        row->addWidget(close);
        layout->addWidget(bar);
        // The whole window on the owner's screen, with room above it for a
        // window manager's title bar: on a small screen (800 x 600) the
        // text gets shorter rather than the close button leaving the screen.
        const QScreen* screen = Owner ? Owner->screen() : QGuiApplication::primaryScreen();
        const QRect free = screen ? screen->availableGeometry() : QRect(0, 0, 760, 640);
        constexpr int TitleBar = 40;
        const QSize size = QSize(760, 600).boundedTo(QSize(free.width(), free.height() - TitleBar));
        window->resize(size);
        window->move(free.left() + (free.width() - size.width()) / 2,
                     free.top() + TitleBar + (free.height() - TitleBar - size.height()) / 2);
        // A window of its own, closed as any other: Escape, and Alt+F4
        // also where no window manager closes it.
        for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_F4)}) {
            auto* close = new QShortcut(keys, window);
            close->setContext(Qt::WindowShortcut);
            QObject::connect(close, &QShortcut::activated, window, &QWidget::close);
        }
        // Owned by the program (it goes with the main window) but not held
        // above it: the operator switches between manual and program.
        window->winId();
        if (QWindow* handle = window->windowHandle())
            handle->setTransientParent(nullptr);
    }
    browser->setSource(QUrl::fromLocalFile(QString::fromStdString(file)));
    if (browser->document()->isEmpty()) {
        window->close();
        return false;
    }
    window->setWindowTitle(browser->documentTitle());
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

} // namespace velto
