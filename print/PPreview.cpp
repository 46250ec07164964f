/*
 * Shows report pages in a preview window with thumbnails, page tabs and zoom buttons, and prints
 * them through a replaceable TPrintUi that runs the print dialog and the file chooser. PrintUi
 * creates the Qt-based TQtPrintUi on first use unless SetPrintUi has installed another. TPPForm
 * builds all its widgets in its constructor and keeps the page tabs in step with the preview's
 * page count, using syncingTabs_ so that tab changes it makes itself are not sent back to the
 * preview. Printing applies the stored printer definition, runs the dialog, stores the definition,
 * asks before replacing an existing PDF file, then prints all pages or a range under a busy
 * cursor. OpenForPrinting shows the progress panel and makes the window the active preview;
 * PrintingDone hides the panel.
 */
#include "print/PPreview.h"

#include "common/Language.h"
#include "controls/ZEQBox.h"
#include "controls/ZEQCheckbox.h"
#include "controls/ZEQPages.h"
#include "controls/ZEQRadioButton.h"
#include "print/PrintPreview.h"
#include "print/PrinterDef.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QSplitter>
#include <QTabBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace velto {

namespace {

// Qt's print dialog, when Print is pressed in its PDF mode, asks in a box
// of its own before a file that exists is replaced, and for a name typed
// without a folder it looks in the working folder while the PDF goes into
// the home folder. The preview asks instead, about the file the printer
// writes, once the dialog is closed. No option of the dialog turns its
// question off, so its Print button is led to accept() alone, which takes
// over the choices. False where the dialog is not built that way: it then
// asks itself.
bool LeaveReplaceQuestionToPreview(QPrintDialog& Dialog)
{
    // Removes every connection from the button box's accepted signal to the dialog; false when
    // there is no button box or nothing was connected.
    auto* buttons = Dialog.findChild<QDialogButtonBox*>();
    if (!buttons || !QObject::disconnect(buttons, &QDialogButtonBox::accepted, &Dialog, nullptr))
        return false;
    // Print now only accepts the dialog, so it closes without checking the output file.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &Dialog, &QDialog::accept);
    return true;
}

class TQtPrintUi : public TPrintUi {
public:
    // From and To go in as the range limits and come out as the chosen range; AllPages comes out
    // true unless a page range was chosen.
    bool RunPrintDialog(QWidget* Parent, QPrinter& Printer, bool WithRange, int& From, int& To,
                        bool& AllPages) override
    {
        QPrintDialog dlg(&Printer, Parent);
        // Printing to a file is always offered; a page range only when WithRange is set.
        QAbstractPrintDialog::PrintDialogOptions o = QAbstractPrintDialog::PrintToFile;
        if (WithRange) {
            o |= QAbstractPrintDialog::PrintPageRange;
            // The range limits and the initial range are both From..To, with all pages
            // preselected.
            dlg.setMinMax(From, To);
            dlg.setFromTo(From, To);
            dlg.setPrintRange(QAbstractPrintDialog::AllPages);
        }
        dlg.setOptions(o);
        const bool previewAsks = LeaveReplaceQuestionToPreview(dlg);
        // Reset on every run, so an answer from an earlier dialog never carries over.
        replaceConfirmed_ = false;
        if (dlg.exec() != QDialog::Accepted)
            return false;
        // Otherwise the dialog asked in its PDF mode, and Yes let it close.
        replaceConfirmed_ = !previewAsks && Printer.outputFormat() == QPrinter::PdfFormat;
        // Any choice other than a page range, such as a selection or the current page, counts as
        // all pages.
        AllPages = !WithRange || dlg.printRange() != QAbstractPrintDialog::PageRange;
        if (!AllPages) {
            // From and To are only overwritten for a page range; otherwise they keep the values
            // passed in.
            From = dlg.fromPage();
            To = dlg.toPage();
        }
        return true;
    }

    std::string ChoosePreviewFile(QWidget* Parent) override
    {
        // Returns an empty string on cancel or when no file is selected; callers treat that as
        // cancel.
        QFileDialog dlg(Parent, QStringLiteral("Load Preview"));
        dlg.setFileMode(QFileDialog::ExistingFile);
        dlg.setDefaultSuffix(QStringLiteral("ppv"));
        dlg.setNameFilters({QStringLiteral("Print Preview Files (*.ppv)"), QStringLiteral("All Files (*)")});
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return {};
        return dlg.selectedFiles().front().toStdString();
    }

    // True only when the last accepted dialog asked about replacing the PDF itself.
    bool ConfirmedReplacingFile() const override { return replaceConfirmed_; }

private:
    bool replaceConfirmed_ = false;
};

std::unique_ptr<TPrintUi>& UiSlot()
{
    // Created on first use and held for the program's lifetime.
    static std::unique_ptr<TPrintUi> ui;
    return ui;
}

// The busy cursor for the lifetime of the guard, restored on every path.
struct TBusyCursor {
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
};

// Small pictures for the picture buttons, drawn here.
QImage ButtonPicture(int Kind)
{
    // A 24 by 24 white picture; Kind 0 and 1 draw a printer, 2 and 3 arrows across and up, and any
    // other value a page.
    QImage img(24, 24, QImage::Format_RGB16);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QPen(Qt::black, 2));
    switch (Kind) {
    case 0: // printer
    case 1: // printer with settings
        p.drawRect(4, 10, 16, 8);
        p.drawRect(7, 4, 10, 6);
        // Filled white first so the paper covers the printer's body where they overlap.
        p.fillRect(7, 16, 10, 5, Qt::white);
        p.drawRect(7, 16, 10, 5);
        if (Kind == 1) {
            p.setPen(QPen(Qt::darkGray, 2));
            p.drawLine(15, 13, 19, 13);
        }
        break;
    case 2: // page width
        p.drawLine(3, 12, 21, 12);
        p.drawLine(3, 12, 7, 8);
        p.drawLine(3, 12, 7, 16);
        p.drawLine(21, 12, 17, 8);
        p.drawLine(21, 12, 17, 16);
        break;
    case 3: // page height
        p.drawLine(12, 3, 12, 21);
        p.drawLine(12, 3, 8, 7);
        p.drawLine(12, 3, 16, 7);
        p.drawLine(12, 21, 8, 17);
        p.drawLine(12, 21, 16, 17);
        break;
    default: // whole page
        p.drawRect(6, 3, 12, 18);
        p.drawLine(9, 8, 15, 8);
        p.drawLine(9, 12, 15, 12);
        break;
    }
    return img;
}

TZEQRPanelClickBm* MakePictureButton(QWidget* Parent, const char* Name, int Kind, int W, int H)
{
    auto* b = new TZEQRPanelClickBm(Parent);
    b->setObjectName(QString::fromLatin1(Name));
    b->setFixedSize(W, H);
    b->SetColor(ButtonColor);
    b->SetRBorderStyle(r3D);
    // The picture is centred: a 60 by 60 button puts it at (18, 18), a 36 by 36 one at (6, 6).
    b->ShowPicture(ButtonPicture(Kind), {(W - 24) / 2, (H - 24) / 2});
    ApplyTouchButtonConvention(b);
    return b;
}

} // namespace

TPrintUi& PrintUi()
{
    auto& ui = UiSlot();
    // With no interface installed, or after SetPrintUi(nullptr), the Qt default is created here.
    if (!ui)
        ui = std::make_unique<TQtPrintUi>();
    return *ui;
}

void SetPrintUi(std::unique_ptr<TPrintUi> Ui) { UiSlot() = std::move(Ui); }

// Runs the dialog without a page range and stores the printer definition only when it is accepted;
// cancel returns false and stores nothing.
bool RunPrinterSetup(QWidget* Parent)
{
    ApplyPrinterDef();
    int from = 1, to = 1;
    bool all = true;
    if (!PrintUi().RunPrintDialog(Parent, CurrentPrinter(), false, from, to, all))
        return false;
    StorePrinterDef();
    return true;
}

TPPForm::TPPForm(QWidget* Owner) : QWidget(Owner, Qt::Window)
{
    setObjectName(QStringLiteral("PPForm"));
    setWindowTitle(QStringLiteral("Print Preview"));
    // A closed preview is freed with its pages; ActivePreview forgets it.
    setAttribute(Qt::WA_DeleteOnClose);
    // Drops are filtered in dragEnterEvent and dropEvent.
    setAcceptDrops(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    ThumbnailPreview = new TThumbnailPreview(Splitter1);
    ThumbnailPreview->setMinimumWidth(110);
    auto* right = new QWidget(Splitter1);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    PrintPreview = new TPrintPreview(right);
    PageNavigator = new QTabBar(right);
    PageNavigator->setObjectName(QStringLiteral("PageNavigator"));
    PageNavigator->setShape(QTabBar::RoundedSouth);
    PageNavigator->setExpanding(false);
    PageNavigator->setUsesScrollButtons(true);
    rightLayout->addWidget(PrintPreview, 1);
    rightLayout->addWidget(PageNavigator);
    Splitter1->addWidget(ThumbnailPreview);
    Splitter1->addWidget(right);
    Splitter1->setCollapsible(0, false);
    Splitter1->setStretchFactor(1, 1);
    // Thumbnails start 115 pixels wide; extra width goes to the page view.
    Splitter1->setSizes({115, 685});
    outer->addWidget(Splitter1, 1);

    auto* bottom = new QHBoxLayout();
    ZEQRPanelBm1 = MakePictureButton(this, "ZEQRPanelBm1", 0, 60, 60);
    DruckerSetup = MakePictureButton(this, "DruckerSetup", 1, 60, 60);
    bottom->addWidget(ZEQRPanelBm1);
    bottom->addWidget(DruckerSetup);

    GroupBox1 = new TZEQRPanel(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setFixedHeight(60);
    auto* zoomLayout = new QHBoxLayout(GroupBox1);
    zoomLayout->setContentsMargins(6, 4, 6, 4);
    auto radio = [&](TZEQRadioButton*& r, const char* name, const char* caption) {
        r = new TZEQRadioButton(GroupBox1);
        r->setObjectName(QString::fromLatin1(name));
        r->SetCaption(caption);
        r->SetCaptionLeft(32);
        // Narrow enough that the whole bar fits an 800 pixel wide screen.
        r->setFixedSize(caption[0] ? 78 : 70, 50);
        zoomLayout->addWidget(r);
    };
    radio(pro25, "pro25", "25%");
    radio(pro50, "pro50", "50%");
    radio(pro100, "pro100", "100%");
    radio(pro150, "pro150", "150%");
    radio(pro200, "pro200", "200%");
    radio(prowidth, "prowidth", "");
    radio(proheigth, "proheigth", "");
    radio(prowholepage, "prowholepage", "");
    // The picture buttons sit inside their radio buttons, right of the 32-pixel caption offset, at
    // (32, 7).
    ZEQRPanelBm3 = MakePictureButton(prowidth, "ZEQRPanelBm3", 2, 36, 36);
    ZEQRPanelBm4 = MakePictureButton(proheigth, "ZEQRPanelBm4", 3, 36, 36);
    ZEQRPanelBm5 = MakePictureButton(prowholepage, "ZEQRPanelBm5", 4, 36, 36);
    for (TZEQRPanelClickBm* b : {ZEQRPanelBm3, ZEQRPanelBm4, ZEQRPanelBm5})
        b->move(32, 7);
    bottom->addWidget(GroupBox1);
    bottom->addStretch(1);
    outer->addLayout(bottom);

    // Each zoom radio button and the picture button inside it select the
    // same zoom; the touch radio group keeps the checked state itself.
    struct TZoomLink {
        QWidget* Radio;
        void (TPPForm::*Handler)();
    };
    // Each zoom radio button paired with its handler.
    const TZoomLink links[] = {{pro25, &TPPForm::Zoom25Click},         {pro50, &TPPForm::Zoom50Click},
                               {pro100, &TPPForm::Zoom100Click},       {pro150, &TPPForm::Zoom150Click},
                               {pro200, &TPPForm::Zoom200Click},       {prowidth, &TPPForm::ZoomPageWidthClick},
                               {proheigth, &TPPForm::ZoomPageHeightClick},
                               {prowholepage, &TPPForm::ZoomWholePageClick}};
    for (const TZoomLink& l : links) {
        // The member pointer is copied so that each callback calls its own handler.
        auto handler = l.Handler;
        static_cast<TZEQRadioButton*>(l.Radio)->OnClick = [this, handler](QObject*) { (this->*handler)(); };
    }
    // The picture button checks its radio button as a press on it would.
    ZEQRPanelBm3->OnClick = [this](QObject*) {
        CheckRadioButton(prowidth);
        ZoomPageWidthClick();
    };
    ZEQRPanelBm4->OnClick = [this](QObject*) {
        CheckRadioButton(proheigth);
        ZoomPageHeightClick();
    };
    ZEQRPanelBm5->OnClick = [this](QObject*) {
        CheckRadioButton(prowholepage);
        ZoomWholePageClick();
    };
    ZEQRPanelBm1->OnClick = [this](QObject*) { FilePrintClick(); };
    DruckerSetup->OnClick = [this](QObject*) { DruckerSetupClick(); };

    // The print progress panel stays hidden until OpenForPrinting centres and shows it.
    DruckPanel = new TZEQRPanel(this);
    DruckPanel->setObjectName(QStringLiteral("DruckPanel"));
    DruckPanel->setGeometry(0, 0, 300, 60);
    DruckPanel->hide();
    DruckBar = new TZEQProgressBar(DruckPanel);
    DruckBar->setObjectName(QStringLiteral("DruckBar"));
    DruckBar->setGeometry(10, 20, 280, 20);
    DruckBar->SetMaxvalue(100);
    DruckBar->ProgressColor = clNavy;
    DruckBar->BackColor = clWhite;

    // The File menu is not shown; its commands work from the keyboard.
    FileOpen = new QAction(QStringLiteral("Open..."), this);
    FileOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    FilePrint = new QAction(QStringLiteral("Print..."), this);
    FilePrint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    FileExit = new QAction(QStringLiteral("Exit"), this);
    FileExit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    for (QAction* a : {FileOpen, FilePrint, FileExit}) {
        // Window shortcuts, so the keys work while the window is active although the actions sit
        // in no visible menu.
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    connect(FileOpen, &QAction::triggered, this, [this] { FileOpenClick(); });
    connect(FilePrint, &QAction::triggered, this, [this] { FilePrintClick(); });
    connect(FileExit, &QAction::triggered, this, [this] { FileExitClick(); });

    ThumbnailPreview->SetPrintPreview(PrintPreview);
    connect(PrintPreview, &TPrintPreview::Change, this, [this] { PrintPreviewChange(); });
    // Changes caused by PrintPreviewChange itself are ignored, so they do not set the preview's
    // page again.
    connect(PageNavigator, &QTabBar::currentChanged, this, [this](int) {
        if (!syncingTabs_)
            PageNavigatorChange();
    });

    // Checks the radio button matching the preview's zoom and enables Print as pages and printer
    // allow.
    ZoomPopupClick();
    FilePopupClick();
    resize(800, 600);
    // Placed after the resize to 800 by 600, so the size is clamped to the screen before the
    // window is shown.
    PlaceOnScreen(Owner);
    show();
}

void TPPForm::PlaceOnScreen(QWidget* Owner)
{
    // Centred on its owner's window, and whole on that screen's free area
    // (room left for the window frame): a preview opened from a window
    // near the bottom of a small screen would otherwise hang off it.
    QScreen* screen = Owner ? Owner->screen() : this->screen();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    const int frameTop = 30, frameSide = 4;
    // Width is capped at the free width less both side frames, but never below the minimum size
    // hint: 800 pixels free allow 792.
    const int w = std::min(width(), std::max(minimumSizeHint().width(), free.width() - 2 * frameSide));
    // Height is capped at the free height less the top and bottom frames: 600 free allow 566.
    const int h = std::min(height(), free.height() - frameTop - frameSide);
    resize(w, std::max(h, minimumSizeHint().height()));
    const QPoint centre = Owner ? Owner->window()->frameGeometry().center() : free.center();
    // The upper bound is kept at least the lower one, so a window as wide as the free area goes to
    // the left edge: free 0..799 and width 792 give 4.
    const int x = std::clamp(centre.x() - width() / 2, free.left() + frameSide,
                             std::max(free.left() + frameSide, free.right() + 1 - frameSide - width()));
    const int y = std::clamp(centre.y() - height() / 2, free.top() + frameTop,
                             std::max(free.top() + frameTop, free.bottom() + 1 - frameSide - height()));
    // x and y are the client area's position; move takes the frame's corner, so the assumed frame
    // sizes are subtracted.
    move(x - frameSide, y - frameTop);
}

TPPForm::~TPPForm() = default;

void TPPForm::PrintPreviewChange()
{
    // Tab changes made below are not passed back to the preview.
    syncingTabs_ = true;
    const int pages = PrintPreview->TotalPages();
    // Tabs are numbered from 1 and added or removed at the end until they match the page count.
    while (PageNavigator->count() < pages)
        PageNavigator->addTab(QString::number(PageNavigator->count() + 1));
    while (PageNavigator->count() > pages)
        PageNavigator->removeTab(PageNavigator->count() - 1);
    // The preview counts pages from 1, the tab bar from 0.
    if (PrintPreview->CurrentPage() >= 1)
        PageNavigator->setCurrentIndex(PrintPreview->CurrentPage() - 1);
    syncingTabs_ = false;
    // A change in the page count can switch Print on or off.
    FilePopupClick();
    update();
}

void TPPForm::PageNavigatorChange() { PrintPreview->SetCurrentPage(PageNavigator->currentIndex() + 1); }

// Print is enabled only with a printer installed and at least one page.
void TPPForm::FilePopupClick() { FilePrint->setEnabled(PrinterInstalled() && PrintPreview->TotalPages() >= 1); }

void TPPForm::Zoom25Click() { PrintPreview->SetZoom(25); }
void TPPForm::Zoom50Click() { PrintPreview->SetZoom(50); }
void TPPForm::Zoom100Click() { PrintPreview->SetZoom(100); }
void TPPForm::Zoom150Click() { PrintPreview->SetZoom(150); }
void TPPForm::Zoom200Click() { PrintPreview->SetZoom(200); }
void TPPForm::ZoomPageWidthClick() { PrintPreview->SetZoomState(TPrintPreview::zsZoomToWidth); }
void TPPForm::ZoomPageHeightClick() { PrintPreview->SetZoomState(TPrintPreview::zsZoomToHeight); }
void TPPForm::ZoomWholePageClick() { PrintPreview->SetZoomState(TPrintPreview::zsZoomToFit); }

// Checks the radio button that matches the preview's zoom state; a free zoom other than the five
// percentages leaves r null.
void TPPForm::ZoomPopupClick()
{
    TZEQRadioButton* r = nullptr;
    switch (PrintPreview->ZoomState()) {
    case TPrintPreview::zsZoomOther:
        switch (PrintPreview->Zoom()) {
        case 25: r = pro25; break;
        case 50: r = pro50; break;
        case 100: r = pro100; break;
        case 150: r = pro150; break;
        case 200: r = pro200; break;
        default: break;
        }
        break;
    case TPrintPreview::zsZoomToWidth: r = prowidth; break;
    case TPrintPreview::zsZoomToHeight: r = proheigth; break;
    case TPrintPreview::zsZoomToFit: r = prowholepage; break;
    }
    CheckRadioButton(r);
}

void TPPForm::FilePrintClick()
{
    const int pages = PrintPreview->TotalPages();
    // Without a printer or pages, the window just closes.
    if (PrinterInstalled() && pages >= 1) {
        int from = 1, to = pages;
        bool all = true;
        ApplyPrinterDef();
        QPrinter& printer = CurrentPrinter();
        if (PrintUi().RunPrintDialog(this, printer, true, from, to, all)) {
            StorePrinterDef();
            // A PDF file of that name is replaced only when the user agrees,
            // asked once; No ends the command as Cancel does.
            if (!PrintUi().ConfirmedReplacingFile() && !MayReplacePdfFile(printer)) {
                close();
                return;
            }
            bool printed = false;
            {
                TBusyCursor busy;
                // The document name is the window title and the name of the preview file opened
                // through Open, empty if none was.
                printer.setDocName(windowTitle() + QStringLiteral(" - ") + QString::fromStdString(openFileName_));
                // Either all pages or the range From..To chosen in the dialog.
                printed = all ? PrintPreview->Print(printer) : PrintPreview->PrintPages(printer, from, to);
            }
            // A print that did not come out keeps the pages on screen, so
            // that the user can choose another printer or file and retry.
            if (!printed) {
                // The message names the PDF file or the printer that failed.
                const QString target = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName()
                                                                                      : printer.printerName();
                TZEQBox box(this);
                box.MessageBox(LangText("Druck", "Druckfehler") + " " + target.toStdString(), MsgBoxCaption,
                               MB_OK | MB_ICONERROR);
                return;
            }
        }
    }
    // Reached after a successful print or a cancelled dialog.
    close();
}

bool TPPForm::MayReplacePdfFile(const QPrinter& Printer)
{
    // Only PDF output to a regular file that already exists is asked about; anything else may be
    // written.
    if (Printer.outputFormat() != QPrinter::PdfFormat)
        return true;
    const QString file = Printer.outputFileName();
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return true;
    const std::string shown = QFileInfo(file).fileName().toStdString();
    TZEQBox box(this);
    // The file's name without its folder is the box's caption; only Yes allows the replace.
    return box.MessageBox(file.toStdString() + "  " + FileExist1 + "\r" + FileExist2, shown,
                          MB_YESNO | MB_ICONWARNING)
           == IDYES;
}

void TPPForm::FileExitClick() { close(); }

void TPPForm::DruckerSetupClick() { RunPrinterSetup(this); }

bool TPPForm::LoadPreviewFile(const std::string& Path)
{
    // The busy cursor is shown only while loading, and is gone before any error box.
    bool ok = false;
    {
        TBusyCursor busy;
        ok = PrintPreview->LoadFromFile(Path);
    }
    if (!ok) {
        TZEQBox box(this);
        box.MessageBox(NoZugriff + " " + Path, MsgBoxCaption, MB_OK | MB_ICONERROR);
    }
    return ok;
}

void TPPForm::FileOpenClick()
{
    const std::string path = PrintUi().ChoosePreviewFile(this);
    if (path.empty())
        return;
    // Remembered before loading, even when the load then fails; it is used in the print document's
    // name.
    openFileName_ = path;
    LoadPreviewFile(path);
}

void TPPForm::dragEnterEvent(QDragEnterEvent* e)
{
    // Any drag carrying URLs is accepted here; dropEvent checks what it carries.
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

void TPPForm::dropEvent(QDropEvent* e)
{
    // Only the first URL is used, and only when it is a local file.
    const QList<QUrl> urls = e->mimeData()->urls();
    if (urls.isEmpty() || !urls.front().isLocalFile())
        return;
    const QString path = urls.front().toLocalFile();
    // Longer paths than the window's drop buffer held are not taken.
    if (path.size() > 512)
        return;
    e->acceptProposedAction();
    LoadPreviewFile(path.toStdString());
}

TPPForm* TPPForm::OpenForPrinting(QWidget* Owner)
{
    // The constructor already shows the window; it deletes itself when closed, so the returned
    // pointer is only valid until then.
    auto* preview = new TPPForm(Owner);
    if (preview->DruckBar)
        preview->DruckBar->SetProgress(0);
    if (preview->DruckPanel) {
        preview->DruckPanel->move((preview->width() - preview->DruckPanel->width()) / 2,
                                  (preview->height() - preview->DruckPanel->height()) / 2);
        preview->DruckPanel->show();
    }
    // Makes this window's preview the active one.
    ActivePreview = preview->PrintPreview;
    return preview;
}

void TPPForm::PrintingDone()
{
    // Hides the progress panel shown by OpenForPrinting.
    if (DruckPanel)
        DruckPanel->hide();
}

bool TPPForm::PrintingPanelShown() const { return DruckPanel && DruckPanel->isVisible(); }

} // namespace velto
