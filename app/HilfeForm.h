// The information window: the manufacturer text, the program's name and
// version and the version of the kernel library. An MDI child of the main
// window; at most one exists (InfoOpen).
#pragma once

#include "common/Version.h"

#include <QWidget>

#include <string>
#include <vector>

class QGroupBox;
class QPlainTextEdit;
class QRect;
class QTextDocument;
class QTextEdit;

namespace velto {

class TPPForm;
class TPrintPreview;
class TZEQRPanelClickBm;
class TzImage;

// Lays the rich text out on pages of the preview's open document: Area
// (canvas units) is the part of each page written on; pages are added as
// the text needs them. Point sizes become their size on paper. Returns the
// number of pages the text took (at least one).
int RenderRichText(TPrintPreview& Preview, const QTextDocument& Text, const QRect& Area);

// The lines of the information memo: program line, two empty lines, the
// rule of 27 "=", the kernel header and the kernel's version lines from
// Kernel (none for an empty block).
std::vector<std::string> InfoMemoLines(const VersionBlock& Kernel);

// The file Path when it exists and lies inside the folder HelpFolder once
// links and ".." are resolved (its canonical path); empty otherwise. The
// manual's name comes from velto_plan.ini and its links from the manual:
// neither reaches a file outside the program's Help folder.
std::string ManualFileInside(const std::string& HelpFolder, const std::string& Path);

// Shows the manual (an HTML file of the Help folder) in a window of its
// own, owned by Owner but not kept above it, closed by Escape or Alt+F4,
// with its links followed inside it as long as they stay in the Help
// folder; no other program is needed. False when the file cannot be read,
// lies outside the Help folder or holds no text, so that the caller can
// tell the user.
bool ShowManual(QWidget* Owner, const std::string& Path);

class TFormHilfe : public QWidget {
    Q_OBJECT
public:
    // Owner: the main window. Kernel: the kernel library's version block.
    explicit TFormHilfe(QWidget* Owner, const VersionBlock& Kernel);
    // Reads the kernel's version block from the program folder.
    explicit TFormHilfe(QWidget* Owner = nullptr);
    ~TFormHilfe() override;

    // Print: the manufacturer text, two empty lines and the memo in a new
    // print-preview window, which it returns.
    TPPForm* Button1Click();
    void cmdOKClick();

protected:
    void closeEvent(QCloseEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    friend struct TInfoWindowProbe;

    void FormCreate(const VersionBlock& Kernel);

    QTextEdit* Adresse = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    TzImage* zImage1 = nullptr;
    TzImage* zImage2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    TZEQRPanelClickBm* ZEQRPanelClickBm1 = nullptr; // print
    TZEQRPanelClickBm* cmdOK = nullptr;             // close
    // Invisible; the printout is assembled in it.
    QTextEdit* DruckRichedit = nullptr;
};

} // namespace velto
