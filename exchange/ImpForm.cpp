/*
 * Builds the import window and lets it serve the import run as its user interface. FormCreate lays
 * out three side-by-side lists with captions, a note list, a hidden OK button, a message box and
 * two save dialogs at fixed positions within DesignSize. ImportFiles drives run_ through reading
 * the driver, converting, loading field definitions and reading the files. It then fills the lists
 * and has run_ report its notes and write materials and orders. The run is given this window as
 * its TImportUi and gets its answers through MessageBox, ChooseMaterialFile, ChooseOrderFile and
 * NamedNotes, which use the box and the dialogs created here.
 */
#include "exchange/ImpForm.h"

#include "common/AppState.h"
#include "common/Language.h"
#include "controls/LanguageFont.h"
#include "controls/TouchStyle.h"
#include "controls/ZEQBox.h"
#include "controls/ZEQPages.h"
#include "controls/ZEQTouchDlg.h"
#include "platform/PathUtil.h"

#include <QLabel>
#include <QListWidget>

namespace velto {

TFormImp::TFormImp(QWidget* Owner) : QWidget(Owner, Qt::Widget)
{
    // Closing deletes the window, so the close() of the OK button also destroys run_ along with
    // every control.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("FormImp"));
    FormCreate();
}

namespace {

// One size serves both the resize in FormCreate and sizeHint, so the laid-out controls and the
// size reported to the frame agree.
const QSize DesignSize(660, 560);

} // namespace

QSize TFormImp::sizeHint() const
{
    return DesignSize;
}

void TFormImp::FormCreate()
{
    resize(DesignSize);

    // Every label is 20 pixels high and parented to the window, which deletes it with itself.
    auto label = [this](const char* name, int x, int y, int width, const std::string& text) {
        auto* l = new QLabel(QString::fromStdString(text), this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(x, y, width, 20);
        return l;
    };
    auto list = [this](const char* name, int x, int y, int width, int height) {
        auto* l = new QListWidget(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(x, y, width, height);
        // Display only.
        l->setEnabled(false);
        return l;
    };
    Label1 = label("Label1", 8, 8, 200, LangText("FormMain", "choosedFiles"));
    Label2 = label("Label2", 224, 8, 200, LangText("FormMain", "auftrage"));
    Label3 = label("Label3", 440, 8, 200, LangText("FormMain", "Materialien"));
    // The notes caption sits at y 340, just below the three lists, which start at y 32 and are 300
    // high, so they end at 332.
    Label4 = label("Label4", 8, 340, 632, ImportTextNotes());
    Importdateien = list("Importdateien", 8, 32, 200, 300);
    Auftrage = list("Auftrage", 224, 32, 200, 300);
    Materialien = list("Materialien", 440, 32, 200, 300);
    // Only 516 wide (x 8 to 524) so that the OK button at x 540 to 640, y 494 to 544, fits beside
    // it; the list itself runs from y 364 to 544.
    Hinweise = list("Hinweise", 8, 364, 516, 180);
    // A long list is read by scrolling, although the list takes no input;
    // a long note wraps instead of running out of sight.
    Hinweise->setEnabled(true);
    Hinweise->setFocusPolicy(Qt::NoFocus);
    Hinweise->setSelectionMode(QAbstractItemView::NoSelection);
    Hinweise->setWordWrap(true);
    Hinweise->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    ZeqaTast1 = new TZEQRPanelClickBm(this);
    ZeqaTast1->setObjectName(QStringLiteral("ZeqaTast1"));
    ZeqaTast1->setGeometry(540, 494, 100, 50);
    ZeqaTast1->SetRBorderStyle(r3D);
    ZeqaTast1->SetColor(ButtonColor);
    ZeqaTast1->FontColor = clWhite;
    ZeqaTast1->SetCaption("OK");
    ZeqaTast1->SetCaptionLeft(38);
    ZeqaTast1->SetCaptionTop(16);
    ZeqaTast1->SetTabStop(true);
    ApplyTouchButtonConvention(ZeqaTast1, false);
    ZeqaTast1->OnClick = [this](QObject* s) { ZeqaTast1Click(s); };
    // Hidden until ImportFiles has finished, so OK is offered only after the run.
    ZeqaTast1->hide();

    ZEQBox1 = new TZEQBox(this);
    SaveOrdDialog = new TZEQTouchDlg(this);
    SaveOrdDialog->Filter = "Auftragsdateien (*.S01)|*.S01";
    SaveOrdDialog->Title = "Auftrag speichern";
    SaveOrdDialog->Opendialog = false;
    SaveOrdDialog->CopySameNameFiles = true;
    SaveOrdDialog->Multiselect = false;
    SaveMatDialog = new TZEQTouchDlg(this);
    SaveMatDialog->Filter = "Foliendateien (*.vmf)|*.vmf";
    SaveMatDialog->Title = "Material speichern";
    SaveMatDialog->Opendialog = false;
    SaveMatDialog->Multiselect = false;
    // Both dialogs take the large font except in OfficeMode.
    for (TZEQTouchDlg* d : {SaveOrdDialog, SaveMatDialog})
        d->LargeFont = !OfficeMode;

    // Applied last, once every control above exists.
    ApplyLanguageFont(this);
}

void TFormImp::FillOrderList()
{
    // Clears first, since ImportFiles calls this twice and the second call must replace the names
    // of the first, not append to them.
    Auftrage->clear();
    for (const std::string& k : run_.Auftrage())
        Auftrage->addItem(QString::fromStdString(k));
}

void TFormImp::FillNoteList()
{
    // A damaged input gives a note for nearly every line: the run holds the
    // first of them, which the list names, and counts the others.
    const TImportNotes& notes = run_.Notes();
    for (const TImportNote& n : notes)
        Hinweise->addItem(QString::fromStdString(ImportNoteText(n)));
    // Example: 250 notes of which 40 are held give 40 lines, then one line of "(+210" followed by
    // the translated text and ")".
    if (notes.size() > notes.held())
        Hinweise->addItem(QString::fromStdString("(+" + std::to_string(notes.size() - notes.held()) + " "
                                                 + LangText("FORMMAIN", "ImpNichtAufgefuehrt") + ")"));
}

std::size_t TFormImp::NamedNotes() const
{
    // The message box shows the heading and each note in up to two lines,
    // the two counts in one each; the notes get the lines left over.
    constexpr int CaptionLines = 2, CountLines = 2, LinesPerNote = 2;
    // Example: a box of 20 text lines leaves 16 for notes, so 8 are named; a box of 3 lines leaves
    // -1, so none are.
    const int left = ZEQBox1->TextLines() - CaptionLines - CountLines;
    return left > 0 ? static_cast<std::size_t>(left / LinesPerNote) : 0;
}

void TFormImp::ImportFiles(const std::string& DriverFile, QStringList& Files)
{
    std::vector<std::string> files;
    for (const QString& f : Files) {
        files.push_back(f.toStdString());
        // The list shows only each file's name part; the full paths go to the run.
        Importdateien->addItem(QString::fromStdString(fileNamePart(f.toStdString())));
    }

    if (run_.ReadDriver(DriverFile)) {
        setWindowTitle(QString::fromStdString(run_.Driver().Name));
        // The converter may replace, drop or clear the files; Files is rewritten from the result
        // so that the caller sees what was actually read.
        const bool convertible = run_.RunConverter(files, this);
        Files.clear();
        for (const std::string& f : files)
            Files.push_back(QString::fromStdString(f));
        // Field definitions are loaded only when the files can be read, before ReadFiles.
        if (convertible)
            run_.LoadFieldDefinitions();
        // A refused reading has said why, and leaves nothing to list or write.
        if (convertible && run_.ReadFiles(files, this)) {
            FillOrderList();
            for (const auto& m : run_.Materialien())
                Materialien->addItem(QString::fromStdString(m->Material.str()));
            FillNoteList();
            // The list is on screen while the message names what it holds.
            run_.TellNotes(this);
            run_.WriteMaterials(this);
            run_.WriteOrders(this);
            // Renamed materials show their new names.
            FillOrderList();
        }
    }

    // Reached on every path, also when the driver or the files could not be read, so the window
    // can always be closed with OK.
    ZeqaTast1->show();
    ZeqaTast1->setFocus();
}

void TFormImp::ZeqaTast1Click(QObject*)
{
    close();
}

int TFormImp::MessageBox(const std::string& Text, const std::string& Caption, int Flags)
{
    // Every message of the run goes through the window's one message box.
    return ZEQBox1->MessageBox(Text, Caption, Flags);
}

bool TFormImp::ChooseMaterialFile(const std::string& InitialDir, const std::string& Title, std::string& FileName)
{
    SaveMatDialog->SetInitialDir(InitialDir);
    SaveMatDialog->Title = Title;
    // The material dialog proposes no name; FileName is written only when the dialog is confirmed.
    SaveMatDialog->FileName.clear();
    if (!SaveMatDialog->Execute())
        return false;
    FileName = SaveMatDialog->FileName;
    return true;
}

bool TFormImp::ChooseOrderFile(const std::string& InitialDir, const std::string& Title, std::string& FileName)
{
    SaveOrdDialog->SetInitialDir(InitialDir);
    SaveOrdDialog->Title = Title;
    // FileName is in and out: its name part is proposed in the dialog, and on cancel it stays as
    // it came in.
    SaveOrdDialog->FileName = fileNamePart(FileName);
    if (!SaveOrdDialog->Execute())
        return false;
    FileName = SaveOrdDialog->FileName;
    return true;
}

} // namespace velto
