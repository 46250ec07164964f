// The print-preview window: the windows that print create it, point
// ActivePreview at its preview control and let a report draw into it. It
// shows the pages with thumbnails, zoom choice and a page navigator,
// prints them on the chosen printer, chooses the printer and opens preview
// files (open command and dropped files).
#pragma once

#include "print/PrintPreview.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>

class QAction;
class QPrinter;
class QSplitter;
class QTabBar;

namespace velto {

class TZEQProgressBar;
class TZEQRPanel;
class TZEQRPanelClickBm;
class TZEQRadioButton;

// The dialogs the preview window and the printer set-up open; tests put in
// answers of their own.
class TPrintUi {
public:
    virtual ~TPrintUi() = default;
    // The print dialog on Printer. With a page range: From/To hold the
    // range offered (1 … page count) and return the choice, AllPages
    // whether all pages were chosen. False when cancelled.
    virtual bool RunPrintDialog(QWidget* Parent, QPrinter& Printer, bool WithRange, int& From, int& To,
                                bool& AllPages) = 0;
    // The "Load Preview" dialog; empty when cancelled.
    virtual std::string ChoosePreviewFile(QWidget* Parent) = 0;
    // Whether the last print dialog asked itself before the file it prints
    // into is replaced, so that the caller does not ask again.
    virtual bool ConfirmedReplacingFile() const { return false; }
};

// The dialogs in use; SetPrintUi(nullptr) restores the standard ones.
TPrintUi& PrintUi();
void SetPrintUi(std::unique_ptr<TPrintUi> Ui);

// The printer dialog of the preview window and of the main window's print
// menu: the stored printer in force, the dialog, and on OK the choice kept
// in PrinterDef.txt. Returns whether OK was pressed.
bool RunPrinterSetup(QWidget* Parent);

class TPPForm : public QWidget {
    Q_OBJECT
public:
    // Owner: the calling window; the preview window is visible at once.
    explicit TPPForm(QWidget* Owner = nullptr);
    ~TPPForm() override;

    // The steps every report caller takes: a preview owned by Owner, its
    // progress bar at 0, the printing panel shown in its middle, and the
    // preview made the one the reports draw on.
    static TPPForm* OpenForPrinting(QWidget* Owner);
    // Hides the printing panel once the report is drawn.
    void PrintingDone();

    // The preview control that receives the document (PrintPreview).
    TPrintPreview* Preview() const { return PrintPreview; }
    // The progress bar reports move (DruckBar); callers set it to 0 before
    // drawing.
    TZEQProgressBar* ProgressBar() const { return DruckBar; }
    // The printing panel is shown: a report is being drawn.
    bool PrintingPanelShown() const;

    // The file name of the last preview file opened (empty when none).
    const std::string& OpenFileName() const { return openFileName_; }

    void PageNavigatorChange();
    void PrintPreviewChange();
    void FileOpenClick();
    void FilePrintClick();
    void FileExitClick();
    void Zoom25Click();
    void Zoom50Click();
    void Zoom100Click();
    void Zoom150Click();
    void Zoom200Click();
    void ZoomPageWidthClick();
    void ZoomPageHeightClick();
    void ZoomWholePageClick();
    void FilePopupClick();
    void ZoomPopupClick();
    void DruckerSetupClick();
    // Loads a preview file in place of the shown pages, with the busy cursor.
    bool LoadPreviewFile(const std::string& Path);

protected:
    void dragEnterEvent(QDragEnterEvent*) override;
    void dropEvent(QDropEvent*) override;

private:
    friend struct TPreviewWindowProbe;

    void PlaceOnScreen(QWidget* Owner);
    // For PDF output into a file that exists: whether the user lets it be
    // replaced (the program's overwrite question). True for other output.
    bool MayReplacePdfFile(const QPrinter& Printer);

    TThumbnailPreview* ThumbnailPreview = nullptr;
    QSplitter* Splitter1 = nullptr;
    TPrintPreview* PrintPreview = nullptr;
    QTabBar* PageNavigator = nullptr;
    TZEQRPanelClickBm* ZEQRPanelBm1 = nullptr; // print
    TZEQRPanelClickBm* DruckerSetup = nullptr;
    TZEQRPanel* GroupBox1 = nullptr;
    TZEQRadioButton *pro25 = nullptr, *pro50 = nullptr, *pro100 = nullptr, *pro150 = nullptr, *pro200 = nullptr,
                    *prowidth = nullptr, *proheigth = nullptr, *prowholepage = nullptr;
    TZEQRPanelClickBm *ZEQRPanelBm3 = nullptr, *ZEQRPanelBm4 = nullptr, *ZEQRPanelBm5 = nullptr;
    TZEQProgressBar* DruckBar = nullptr;
    // Shown centred while a report is drawn.
    TZEQRPanel* DruckPanel = nullptr;
    QAction *FileOpen = nullptr, *FilePrint = nullptr, *FileExit = nullptr;

    std::string openFileName_;
    bool syncingTabs_ = false;
};

// The preview control that the report routines draw on; it forgets a
// preview window that has been closed.
inline QPointer<TPrintPreview> ActivePreview;

} // namespace velto
