/*
 * Tests the preview window and its document: drawing, navigating and printing page ranges into a
 * PDF file, saving and loading preview files, tabs, thumbnails and zoom, and the questions shown
 * around printing. The fixture installs a scripted UI that answers the print dialog and the file
 * choice, and sends the current printer's output to out.pdf in the test folder, where PdfPageCount
 * reads it back. Windows that go away after a print are only gone once FlushDeletes has delivered
 * the deferred deletes, so each QPointer is checked after that call.
 */
#include "PrintFixture.h"
#include "tests/support/PdfPages.h"
#include "tests/support/PreviewWindowProbe.h"

#include "common/Ini.h"
#include "controls/ZEQBox.h"
#include "controls/ZEQPages.h"
#include "controls/ZEQRadioButton.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace velto;
using namespace velto::testing;
using PreviewProbe = TPreviewWindowProbe;

namespace {

// Draws a document of `pages` pages, each with its number as text.
void DrawPages(TPrintPreview& p, int pages)
{
    // BeginDoc leaves one open page, so NewPage is called only from the second page on; calling it
    // for the first page too would put an empty page in front.
    p.BeginDoc();
    for (int i = 1; i <= pages; ++i) {
        if (i > 1)
            p.NewPage();
        p.Canvas().SetFontName("Arial");
        p.Canvas().SetFontSize(40);
        // The canvas position (2000, 2000) is what DocumentPagesNavigationAndPrintRange expects as
        // the top left of the "Seite 4" text.
        p.Canvas().TextOut(2000, 2000, "Seite " + std::to_string(i));
        p.Canvas().MoveTo(1000, 5000);
        p.Canvas().SetPenWidth(50);
        p.Canvas().LineTo(20000, 5000);
    }
    p.EndDoc();
}

using test::PdfPageCount;

// RunPrintDialog plays the print dialog: it notes the offered range, writes From and To back as
// the chosen range only when Ok is set and All is not, sets all to All on every call, and returns
// Ok as accept or cancel. ChoosePreviewFile hands back File as the chosen name.
class TScriptedUi : public TPrintUi {
public:
    bool Ok = true;
    bool All = true;
    int From = 0, To = 0;
    int OfferedFrom = 0, OfferedTo = 0;
    std::string File;
    bool RunPrintDialog(QWidget*, QPrinter&, bool WithRange, int& from, int& to, bool& all) override
    {
        // The offered range is noted only when the caller asks for one, so OfferedFrom and
        // OfferedTo stay 0 otherwise.
        if (WithRange) {
            OfferedFrom = from;
            OfferedTo = to;
        }
        // On cancel or a whole-document print, from and to keep the values the caller offered.
        if (Ok && !All) {
            from = From;
            to = To;
        }
        all = All;
        return Ok;
    }
    std::string ChoosePreviewFile(QWidget*) override { return File; }
};

class PreviewWindow : public PrintFixture {
protected:
    void SetUp() override
    {
        PrintFixture::SetUp();
        // The raw pointer is taken before the unique_ptr is moved into SetPrintUi, which leaves
        // `ui` empty; tests script their answers through ui_.
        auto ui = std::make_unique<TScriptedUi>();
        ui_ = ui.get();
        SetPrintUi(std::move(ui));
        pdf_ = QString::fromStdString(folder_ + "out.pdf");
        // Every print through CurrentPrinter lands in pdf_, unless a test sets another output
        // name.
        CurrentPrinter().setOutputFormat(QPrinter::PdfFormat);
        CurrentPrinter().setOutputFileName(pdf_);
    }
    TScriptedUi* ui_ = nullptr;
    QString pdf_;
};

// Posted DeferredDelete events are otherwise handled only by a running event loop; sending them
// here destroys windows scheduled with deleteLater, so QPointer checks that follow see null.
void FlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

TEST_F(PreviewWindow, DocumentPagesNavigationAndPrintRange)
{
    TPrintPreview p;
    p.UsePrinterOptions = false;
    QSignalSpy changes(&p, &TPrintPreview::Change);
    DrawPages(p, 5);
    EXPECT_GT(changes.count(), 0);
    ASSERT_EQ(p.TotalPages(), 5);
    EXPECT_EQ(p.CurrentPage(), 1);
    EXPECT_EQ(FindText(p.Page(3), "Seite 4")->Box.topLeft(), QPoint(2000, 2000));
    // SetCurrentPage clamps to the last page: 99 with five pages gives 5.
    p.SetCurrentPage(4);
    EXPECT_EQ(p.CurrentPage(), 4);
    p.SetCurrentPage(99);
    EXPECT_EQ(p.CurrentPage(), 5);

    // Begin document discards the pages and opens one empty page.
    DrawPages(p, 2);
    EXPECT_EQ(p.TotalPages(), 2);
    DrawPages(p, 5);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf_);
    // The range is inclusive: pages 2 to 3 give two PDF pages.
    ASSERT_TRUE(p.PrintPages(printer, 2, 3));
    EXPECT_EQ(PdfPageCount(pdf_), 2);
    // Print writes all five pages into the same file, replacing the two-page one.
    ASSERT_TRUE(p.Print(printer));
    EXPECT_EQ(PdfPageCount(pdf_), 5);
}

TEST_F(PreviewWindow, PreviewFilesRoundTrip)
{
    TPrintPreview p;
    p.UsePrinterOptions = false;
    DrawPages(p, 3);
    const std::string file = folder_ + "plan.ppv";
    ASSERT_TRUE(p.SaveToFile(file));

    TPrintPreview q;
    DrawPages(q, 1);
    WriteFile("kaputt.ppv", "no preview");
    // A load that fails leaves the one page already shown in place.
    EXPECT_FALSE(q.LoadFromFile(folder_ + "kaputt.ppv"));
    EXPECT_EQ(q.TotalPages(), 1); // the shown pages stay
    ASSERT_TRUE(q.LoadFromFile(file));
    ASSERT_EQ(q.TotalPages(), 3);
    EXPECT_EQ(q.PaperSize(), QSize(21000, 29700));
    const TPageOp* t = FindText(q.Page(2), "Seite 3");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Font.pixelSize(), FindText(p.Page(2), "Seite 3")->Font.pixelSize());
    // The loaded pages must render to the same image at 300 as the pages that were saved.
    EXPECT_EQ(q.RenderPage(2, 300), p.RenderPage(2, 300));
}

TEST_F(PreviewWindow, TabsThumbnailsAndZoom)
{
    QPointer<TPPForm> w = new TPPForm(nullptr);
    // The preview lays out on the fake printer's paper, whichever that is.
    DrawPages(*w->Preview(), 5);
    EXPECT_EQ(PreviewProbe::PageNavigator(w)->count(), 5);
    EXPECT_EQ(PreviewProbe::PageNavigator(w)->tabText(4), QString("5"));
    EXPECT_EQ(PreviewProbe::ThumbnailPreview(w)->count(), 5);
    EXPECT_TRUE(PreviewProbe::FilePrint(w)->isEnabled());

    // Tab indexes count from 0 and page numbers from 1: index 2 is page 3, thumbnail row 4 is page
    // 5, and the tab bar follows the thumbnail choice.
    PreviewProbe::PageNavigator(w)->setCurrentIndex(2);
    EXPECT_EQ(w->Preview()->CurrentPage(), 3);
    PreviewProbe::ThumbnailPreview(w)->setCurrentRow(4);
    EXPECT_EQ(w->Preview()->CurrentPage(), 5);
    EXPECT_EQ(PreviewProbe::PageNavigator(w)->currentIndex(), 4);

    // The preview starts fitted to the window, and says so.
    EXPECT_TRUE(PreviewProbe::prowholepage(w)->Checked());
    EXPECT_FALSE(PreviewProbe::pro100(w)->Checked());
    QTest::mouseClick(PreviewProbe::pro50(w), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(w->Preview()->ZoomState(), TPrintPreview::zsZoomOther);
    EXPECT_EQ(w->Preview()->Zoom(), 50);
    EXPECT_TRUE(PreviewProbe::pro50(w)->Checked());
    const double half = w->Preview()->ViewScale();
    w->Zoom200Click();
    // From 50 per cent, the 200 per cent choice scales by 200 / 50 = 4.
    EXPECT_DOUBLE_EQ(w->Preview()->ViewScale(), 4 * half);
    PreviewProbe::ZEQRPanelBm3(w)->Click();
    EXPECT_EQ(w->Preview()->ZoomState(), TPrintPreview::zsZoomToWidth);
    EXPECT_TRUE(PreviewProbe::prowidth(w)->Checked());

    // A shorter document takes tabs away.
    DrawPages(*w->Preview(), 2);
    EXPECT_EQ(PreviewProbe::PageNavigator(w)->count(), 2);
    EXPECT_EQ(PreviewProbe::ThumbnailPreview(w)->count(), 2);

    // "Print..." needs a printer and a page.
    printers_->Names.clear();
    // With no printer names left, opening the file menu works out again whether "Print..." can be
    // used, and disables it.
    w->FilePopupClick();
    EXPECT_FALSE(PreviewProbe::FilePrint(w)->isEnabled());
    delete w;
}

TEST_F(PreviewWindow, PrintRangeStoresPrinterAndClosesTheWindow)
{
    printers_->Current = "Plotter";
    WriteFile("Daten/PrinterDef.txt", "[DRUCKER]\r\nName=Plotter\r\n");
    QPointer<TPPForm> w = new TPPForm(nullptr);
    DrawPages(*w->Preview(), 5);
    // The scripted dialog chooses pages 2 to 3 out of the offered 1 to 5, so the PDF gets two
    // pages.
    ui_->All = false;
    ui_->From = 2;
    ui_->To = 3;
    w->FilePrintClick();
    EXPECT_EQ(ui_->OfferedFrom, 1);
    EXPECT_EQ(ui_->OfferedTo, 5);
    EXPECT_EQ(PdfPageCount(pdf_), 2);
    EXPECT_EQ(CurrentPrinter().docName(), QString("Print Preview - "));
    // The printer that was printed to is written back to PrinterDef.txt.
    EXPECT_EQ(ReadIniStr("DRUCKER", "Name", "", DatenPfad + "PrinterDef.txt"), "Plotter");
    FlushDeletes();
    EXPECT_TRUE(w.isNull());
}

TEST_F(PreviewWindow, CancelPrintsNothingAndStillCloses)
{
    WriteFile("Daten/PrinterDef.txt", "[DRUCKER]\r\nName=Plotter\r\n");
    const std::string before = ReadFile("Daten/PrinterDef.txt");
    QPointer<TPPForm> w = new TPPForm(nullptr);
    // Pointing ActivePreview at this window's preview lets the test see it cleared when the window
    // is destroyed.
    ActivePreview = w->Preview();
    DrawPages(*w->Preview(), 5);
    ui_->Ok = false;
    w->FilePrintClick();
    EXPECT_FALSE(QFile::exists(pdf_));
    // A cancelled print leaves PrinterDef.txt byte for byte as it was, yet the window still goes.
    EXPECT_EQ(ReadFile("Daten/PrinterDef.txt"), before);
    FlushDeletes();
    EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(ActivePreview.isNull()); // the closed preview is forgotten
}

TEST_F(PreviewWindow, OpenAndDropPreviewFiles)
{
    TPrintPreview source;
    source.UsePrinterOptions = false;
    DrawPages(source, 3);
    ASSERT_TRUE(source.SaveToFile(folder_ + "drei.ppv"));
    // The same source is redrawn and saved again, so the two files differ in their page counts,
    // three and four.
    DrawPages(source, 4);
    ASSERT_TRUE(source.SaveToFile(folder_ + "vier.ppv"));

    QPointer<TPPForm> w = new TPPForm(nullptr);
    ui_->File = folder_ + "drei.ppv";
    w->FileOpenClick();
    EXPECT_EQ(w->Preview()->TotalPages(), 3);
    EXPECT_EQ(PreviewProbe::PageNavigator(w)->count(), 3);
    EXPECT_EQ(w->OpenFileName(), folder_ + "drei.ppv");

    QMimeData mime;
    // Of the two dropped files, the first, with four pages, is the one shown, as the page counts
    // after the drop prove.
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder_ + "vier.ppv")),
                  QUrl::fromLocalFile(QString::fromStdString(folder_ + "drei.ppv"))});
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Straight to the window, as the platform hands over a finished drop.
    static_cast<QObject*>(w.data())->event(&drop);
    EXPECT_EQ(w->Preview()->TotalPages(), 4);
    EXPECT_EQ(PreviewProbe::PageNavigator(w)->count(), 4);
    EXPECT_EQ(PreviewProbe::ThumbnailPreview(w)->count(), 4);

    // An unreadable file leaves the pages and says so.
    int boxes = 0;
    // The responder counts message boxes and answers OK, so the failing open shows its box without
    // waiting for a user.
    TZEQBox::SetResponder([&](TZEQMBox&) {
        ++boxes;
        return IDOK;
    });
    WriteFile("kaputt.ppv", "x");
    ui_->File = folder_ + "kaputt.ppv";
    w->FileOpenClick();
    // The responder captures `boxes` by reference, so it is removed before the test goes on.
    TZEQBox::SetResponder(nullptr);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(w->Preview()->TotalPages(), 4);
    delete w;
}


TEST_F(PreviewWindow, FailedPrintSaysSoAndKeepsThePreview)
{
    // A path through folders that do not exist makes the PDF write fail.
    const QString unwritable = QString::fromStdString(folder_ + "no/such/folder/out.pdf");
    CurrentPrinter().setOutputFileName(unwritable);
    QPointer<TPPForm> w = new TPPForm(nullptr);
    DrawPages(*w->Preview(), 3);
    std::vector<std::string> messages;
    TZEQBox::SetResponder([&](TZEQMBox& box) {
        messages.push_back(box.Text());
        return IDOK;
    });
    w->FilePrintClick();
    TZEQBox::SetResponder(nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(LangText("Druck", "Druckfehler")), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find(unwritable.toStdString()), std::string::npos) << messages[0];
    FlushDeletes();
    // Unlike a print that succeeds or is cancelled, a failed print keeps the window open and its
    // pages.
    ASSERT_FALSE(w.isNull());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->Preview()->TotalPages(), 3);

    // Printing again to a file that can be written closes the window.
    CurrentPrinter().setOutputFileName(pdf_);
    w->FilePrintClick();
    EXPECT_EQ(PdfPageCount(pdf_), 3);
    FlushDeletes();
    EXPECT_TRUE(w.isNull());
}

// A print into a PDF file that exists asks first, as the program asks for
// its own files: No prints nothing and keeps the file and the pages on
// screen; Yes replaces the file. A new file is written without a question.
TEST_F(PreviewWindow, AsksBeforeAnExistingPdfIsReplaced)
{
    // Loads the texts FileExist1 and FileExist2 that the question is checked for.
    LoadSharedMessageTexts();
    struct Question {
        std::string Text, Caption;
        int Icon;
    };
    std::vector<Question> questions;
    int answer = IDNO;
    TZEQBox::SetResponder([&](TZEQMBox& box) {
        questions.push_back({box.Text(), box.Caption(), box.IconIndex()});
        return answer;
    });
    // The guard removes the responder even when an ASSERT leaves the test early.
    const auto noResponder = qScopeGuard([] { TZEQBox::SetResponder(nullptr); });

    QPointer<TPPForm> w = new TPPForm(nullptr);
    DrawPages(*w->Preview(), 2);
    // out.pdf does not exist yet, so no question is asked.
    w->FilePrintClick();
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(PdfPageCount(pdf_), 2);
    FlushDeletes();
    EXPECT_TRUE(w.isNull());

    // Kept to show that the No answer leaves the file's bytes untouched.
    const std::string first = ReadFile("out.pdf");
    w = new TPPForm(nullptr);
    DrawPages(*w->Preview(), 3);
    w->FilePrintClick();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].Text.find(pdf_.toStdString()), std::string::npos) << questions[0].Text;
    EXPECT_NE(questions[0].Text.find(FileExist1), std::string::npos) << questions[0].Text;
    EXPECT_NE(questions[0].Text.find(FileExist2), std::string::npos) << questions[0].Text;
    EXPECT_EQ(questions[0].Caption, "out.pdf");
    EXPECT_EQ(questions[0].Icon, 2); // warning
    EXPECT_EQ(ReadFile("out.pdf"), first);
    // No ends the command as Cancel does: the preview closes.
    FlushDeletes();
    EXPECT_TRUE(w.isNull());

    answer = IDYES;
    w = new TPPForm(nullptr);
    DrawPages(*w->Preview(), 3);
    w->FilePrintClick();
    // Yes is asked again (two questions in all) and then replaces the file with three pages.
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(PdfPageCount(pdf_), 3);
    FlushDeletes();
    EXPECT_TRUE(w.isNull());
}

// Qt's own print dialog leaves that question to the program, which asks
// once about the file the printer writes: Print on an existing PDF file
// closes the dialog without a box of Qt's. A name without a folder names a
// file in the home folder, where the PDF goes, whatever the working folder.
TEST_F(PreviewWindow, QtPrintDialogLeavesTheReplaceQuestionToTheProgram)
{
    // Without the scripted UI the real QPrintDialog runs, so the timer below has to press its
    // buttons.
    SetPrintUi(nullptr);
    LoadSharedMessageTexts();
    std::vector<std::string> questions;
    int answer = IDNO;
    TZEQBox::SetResponder([&](TZEQMBox& box) {
        questions.push_back(box.Text());
        return answer;
    });
    const auto noResponder = qScopeGuard([] { TZEQBox::SetResponder(nullptr); });
    // Print pressed once in each dialog; a box of Qt's is noted and
    // answered Yes.
    int dialogs = 0, qtBoxes = 0;
    QPointer<QPrintDialog> pressed;
    QTimer driver;
    // Every 20 ms a visible QMessageBox is answered Yes and counted, which the test expects never
    // to happen; otherwise Print is clicked once in each newly seen QPrintDialog, and `pressed`
    // keeps the same dialog from being clicked twice.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        const QWidgetList tops = QApplication::topLevelWidgets();
        for (QWidget* top : tops)
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
                ++qtBoxes;
                box->done(QMessageBox::Yes);
                return;
            }
        for (QWidget* top : tops)
            if (auto* dialog = qobject_cast<QPrintDialog*>(top); dialog && dialog->isVisible() && dialog != pressed) {
                ++dialogs;
                pressed = dialog;
                // Queued: the box the click may open runs a loop of its
                // own, in which this timer has to go on.
                QMetaObject::invokeMethod(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), "click",
                                          Qt::QueuedConnection);
                return;
            }
    });
    driver.start(20);

    // The home folder is the test's folder; the working folder another one.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QByteArray home = qgetenv("HOME");
    const QString working = QDir::currentPath();
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", home);
        QDir::setCurrent(working);
    });
    // HOME becomes the test folder while the working folder moves elsewhere; the guard above
    // restores both however the test ends.
    qputenv("HOME", QByteArray::fromStdString(folder_));
    QDir::setCurrent(elsewhere.path());

    // A full path and a bare name are each tried; the bare name must resolve to the home folder,
    // so both questions name pdf_.
    for (const QString& name : {pdf_, QStringLiteral("out.pdf")}) {
        SCOPED_TRACE(name.toStdString());
        CurrentPrinter().setOutputFormat(QPrinter::PdfFormat);
        CurrentPrinter().setOutputFileName(name);
        // A file is always in place beforehand, so each round has to ask.
        WriteFile("out.pdf", "old");
        questions.clear();
        dialogs = qtBoxes = 0;
        for (const int a : {IDNO, IDYES}) {
            answer = a;
            QPointer<TPPForm> w = new TPPForm(nullptr);
            DrawPages(*w->Preview(), 2);
            w->FilePrintClick();
            EXPECT_EQ(qtBoxes, 0);
            // Questions add up over both answers: one after No, two after Yes.
            ASSERT_EQ(questions.size(), a == IDNO ? 1u : 2u);
            // The question text carries the full path, two spaces, then FileExist1.
            EXPECT_NE(questions.back().find(pdf_.toStdString() + "  " + FileExist1), std::string::npos)
                << questions.back();
            if (a == IDNO)
                EXPECT_EQ(ReadFile("out.pdf"), "old");
            else
                EXPECT_EQ(PdfPageCount(pdf_), 2);
            // No ends the command as Cancel does: the preview closes.
            FlushDeletes();
            EXPECT_TRUE(w.isNull());
        }
        // Each answer round opens one dialog, two per name.
        EXPECT_EQ(dialogs, 2);
        // Nothing may be written into the working folder.
        EXPECT_FALSE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("out.pdf"))));
    }
}

TEST_F(PreviewWindow, OpensWholeOnTheScreenOfItsOwner)
{
    QWidget owner;
    const QRect free = owner.screen()->availableGeometry();
    // The owner sits 100 pixels above the bottom of the free screen area, so a window placed just
    // below it would not fit.
    owner.setGeometry(free.left(), free.bottom() - 100, 300, 80);
    owner.show();
    QPointer<TPPForm> w = new TPPForm(&owner);
    EXPECT_GE(w->geometry().top(), free.top());
    EXPECT_LE(w->geometry().bottom(), free.bottom());
    EXPECT_GE(w->geometry().left(), free.left());
    delete w;
}

TEST_F(PreviewWindow, EveryZoomChoiceFitsAnEightHundredPixelWindow)
{
    QPointer<TPPForm> w = new TPPForm(nullptr);
    w->resize(800, 600);
    QCoreApplication::processEvents();
    // The window's minimum width must fit into 800 pixels, and each of these zoom controls must
    // end within the window's width.
    EXPECT_LE(w->minimumSizeHint().width(), 800);
    for (QWidget* r : {static_cast<QWidget*>(PreviewProbe::pro25(w)), static_cast<QWidget*>(PreviewProbe::prowholepage(w)),
                       static_cast<QWidget*>(PreviewProbe::ZEQRPanelBm5(w))}) {
        // mapTo gives the control's position in window coordinates, so its right edge compares
        // with the window's width.
        const QRect placed(r->mapTo(w, QPoint(0, 0)), r->size());
        EXPECT_LE(placed.right(), w->width()) << r->objectName().toStdString();
    }
    delete w;
}
