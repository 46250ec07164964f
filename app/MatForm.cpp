/*
 * Builds the material window and runs its file cycle. Two pages show the material record mat_
 * (boards and settings, then filler parts) through models built over mat_, plus a close button. A
 * window is filled by SetMaterialFileName followed by ReadMaterialFile or NewMaterial; both set
 * loaded_, and only after that does ReadBackSettings copy the controls into the record.
 * WriteMaterialFile writes the record, reopens the file and keeps it registered as held.
 * closeEvent asks about saving, lowers MatFormCount once and releases the file; the destructor
 * does the same for a window that is destroyed without being closed.
 */
#include "app/MatForm.h"

#include "common/AppState.h"
#include "common/Defaults.h"
#include "common/FileMessages.h"
#include "common/FieldText.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/QtText.h"
#include "common/ShortString.h"
#include "controls/LanguageFont.h"
#include "controls/MmInch.h"
#include "controls/TouchStyle.h"
#include "controls/ZEQBox.h"
#include "controls/ZEQCheckbox.h"
#include "controls/ZEQPages.h"
#include "controls/ZEQSeiten.h"
#include "platform/CodePage.h"
#include "platform/FileRegistry.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"
#include "print/ListReports.h"
#include "print/PPreview.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velto {

TFormMat::TFormMat(QWidget* Owner) : QWidget(Owner, Qt::Widget)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // MatFormCount counts open material windows. With one window already open it becomes 2, so
    // this window is named FormMat_1 and gets Tag 2; the first window is plain FormMat.
    ++MatFormCount;
    setObjectName(MatFormCount > 1 ? QStringLiteral("FormMat_%1").arg(MatFormCount - 1) : QStringLiteral("FormMat"));
    Tag = MatFormCount;
    // The lists exist before the two models are built over mat_, and the destructor frees them
    // only after the grids that read them are gone.
    CreateMatLists(mat_);
    boards_ = new TBoardModel(mat_, this);
    fillers_ = new TFillerModel(mat_, this);

    ZEQBox1 = new TZEQBox(this);
    ZEQBox1->setObjectName(QStringLiteral("ZEQBox1"));
    ZEQBox1->Color1 = TouchFocusColor;
    ZEQBox1->Color2 = TouchButtonColor;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new TZEQSeiteControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    outer->addWidget(PageControl1);
    TabSheet1 = new TMatBoardPage(boards_, ZEQBox1, PageControl1);
    TabSheet3 = new TMatFillerPage(fillers_, ZEQBox1, PageControl1);
    // Leaving the settings on either page writes the controls back into the record, which has no
    // effect until a material is loaded.
    TabSheet1->OnSettingsLeft = [this] { ReadBackSettings(); };
    TabSheet3->OnSettingsLeft = [this] { ReadBackSettings(); };

    // The close button at the top right.
    Panel1 = new TZEQRPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->resize(60, 50);
    ZEQRPanelClickBm2 = new TZEQRPanelClickBm(Panel1);
    ZEQRPanelClickBm2->setObjectName(QStringLiteral("ZEQRPanelClickBm2"));
    ZEQRPanelClickBm2->setGeometry(4, 3, 52, 44);
    ZEQRPanelClickBm2->SetRBorderStyle(r3D);
    ZEQRPanelClickBm2->SetColor(ButtonColor);
    ZEQRPanelClickBm2->SetCaption("X");
    ApplyTouchButtonConvention(ZEQRPanelClickBm2, true);
    ZEQRPanelClickBm2->OnClick = [this](QObject*) {
        // Inside an MDI subwindow the frame is closed, so the whole child closes; without one the
        // widget closes itself. Either way closeEvent asks about saving.
        if (auto* sw = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sw->close();
        else
            close();
    };
    Panel1->raise();

    ApplyLanguageFont(this);
    PageControl1->SetActivePage(TabSheet1);
    setWindowTitle(Q(LangText("FORMMAIN", "MMMat")));
    ApplyLanguageTexts();
    LoadLayout();
    LoadDesignations();
}

TFormMat::~TFormMat()
{
    // The pages and their grids go first: they look at the material.
    delete PageControl1;
    PageControl1 = nullptr;
    TabSheet1 = nullptr;
    TabSheet3 = nullptr;
    // closing_ is still false only when no close was accepted. counted_ makes sure MatFormCount is
    // lowered once, whether closeEvent or the destructor gets there first.
    if (!closing_) {
        // Destroyed without being closed (its owner went first).
        ReleaseFile();
        if (!counted_) {
            counted_ = true;
            --MatFormCount;
        }
    }
    FreeMatLists(mat_);
}

void TFormMat::ApplyLanguageTexts()
{
    MatCaption = LangText("Konfig", "STKL3");
    TabSheet1->SetCaption(MatCaption);
    TabSheet3->SetCaption(LangText("Konfig", "Fullteile"));
    TabSheet1->ApplyLanguageTexts();
    TabSheet3->ApplyLanguageTexts();
}

// ---------------------------------------------------------------- layout

void TFormMat::SaveLayout(const std::string& DeskFile)
{
    TabSheet1->BoardPanel()->SaveLayout(DeskFile);
    TabSheet3->FillerPanel()->SaveLayout(DeskFile);
}

void TFormMat::LoadLayout()
{
    TabSheet1->BoardPanel()->LoadLayout();
    TabSheet3->FillerPanel()->LoadLayout();
}

// ---------------------------------------------------------------- file

void TFormMat::SetNameFromPath()
{
    std::string name = fileNamePart(path_);
    // "Oak.vmf" gives "Oak". A name whose only dot is its first character is kept whole, because
    // dot > 0 fails.
    if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.erase(dot);
    mat_.Name = name;
    setToolTip(Q(name));
    setWindowTitle(Q(MatCaption + " " + name));
}

void TFormMat::SetMaterialFileName(const std::string& FileName)
{
    path_ = FileName;
    SetNameFromPath();
    LoadLayout();
}

void TFormMat::KeepFile(int Handle, int Share)
{
    handle_ = Handle;
    // The descriptor is stored even when negative, but only a valid descriptor with a known path
    // is registered.
    if (Handle >= 0 && !path_.empty())
        FileRegistry::instance().acquire(path_, this, static_cast<FileShare>(Share));
}

void TFormMat::ReleaseFile()
{
    // Every registration this window holds is dropped, and handle_ is set to -1, so a second call
    // closes nothing.
    FileRegistry::instance().releaseAll(this);
    if (handle_ >= 0)
        ::close(handle_);
    handle_ = -1;
}

std::string TFormMat::OverflowMessage() const
{
    std::string text;
    // Each part starts with the file name, and the parts are joined with "\r".
    auto say = [&](const std::string& What) { text += (text.empty() ? "" : "\r") + fileNamePart(path_) + " " + What; };
    if (overflow_.Lines())
        say(LangText("Mat", "ZuVieleZeilen"));
    // The line that held the too-large number is shown cut to 80 characters.
    if (overflow_.Numbers > 0)
        say(LangText("Mat", "ZahlZuGross") + "\r" + cutToChars(overflow_.NumberLine, 80));
    return text;
}

void TFormMat::ReadMaterialFile(int Handle, bool ReadOnly)
{
    // With a negative Handle nothing is read, and the window shows mat_ as it already is.
    KeepFile(Handle, static_cast<int>(ReadOnly ? FileShare::ReadOnly : FileShare::DenyWrite));
    if (Handle >= 0)
        velto::ReadMaterialFile(Handle, mat_, &overflow_);
    ShowMaterial();
    // Set only after the controls show the record, so ReadBackSettings cannot copy half-filled
    // controls into it.
    loaded_ = true;
    // A save would drop the lines beyond the lists or write 0 for a number
    // beyond 32 bits: the operator is told now, and no save writes the file.
    if (overflow_.Any())
        ZEQBox1->MessageBox(OverflowMessage(), MsgBoxCaption, MB_ICONWARNING);
    // Settings beyond what the number edits take show held to the edits'
    // range; the record keeps them unless the operator enters new ones.
    const std::vector<std::string> beyond = TabSheet1->ValuesBeyondEdits(mat_.Param);
    if (!beyond.empty()) {
        std::string text = fileNamePart(path_) + " " + LangText("Mat", "WerteAusserhalb");
        for (const std::string& b : beyond)
            text += "\r" + b;
        ZEQBox1->MessageBox(text, MsgBoxCaption, MB_ICONINFORMATION);
    }
}

bool TFormMat::WriteMaterialFile(const std::string& FileName, int& Handle)
{
    // A designation still open in its box goes into the record before anything is checked or
    // written.
    TakeDesignationBox();
    if (overflow_.Any()) {
        // A descriptor the caller opened is closed, and the caller gets the window's own
        // descriptor back; nothing is written.
        if (Handle >= 0 && Handle != handle_)
            ::close(Handle);
        Handle = handle_;
        ZEQBox1->MessageBox(OverflowMessage(), MsgBoxCaption, MB_ICONERROR);
        return false;
    }
    // The caller brought a new descriptor, so the window lets go of its old one.
    if (Handle != handle_)
        ReleaseFile();
    if (!FileName.empty() && FileName != path_) {
        // Saving under another name drops the registration of the old path.
        FileRegistry::instance().releaseAll(this);
        path_ = FileName;
    }
    // Failure path: the caller's descriptor is closed, the window's file is released and Handle
    // becomes -1, so the window holds no file afterwards.
    auto giveUp = [&](const std::string& message) {
        if (Handle >= 0 && Handle != handle_)
            ::close(Handle);
        ReleaseFile();
        Handle = -1;
        ZEQBox1->MessageBox(message, MsgBoxCaption, MB_ICONERROR);
        return false;
    };
    // The name goes with the path, whether or not the file can be written.
    SetNameFromPath();
    ReadBackSettings();
    // A character the code page cannot hold is refused before anything is
    // written, never replaced.
    if (const std::string unwritable = UnwritableMaterialCharacters(mat_); !unwritable.empty()) {
        // This refusal leaves both descriptors and registrations as they were.
        ZEQBox1->MessageBox(UnwritableCharactersMessage(fileNamePart(path_), unwritable), MsgBoxCaption, MB_ICONERROR);
        return false;
    }

    const std::string name = fileNamePart(path_);
    struct stat st {};
    // Whether the file already exists decides between rewriting it and creating it, and also which
    // message a failure gets.
    const bool exists = ::stat(path_.c_str(), &st) == 0;
    // A write-protected file, or one that another window holds, stays as it is.
    if (path_.empty() || isWriteProtected(path_) || !FileRegistry::instance().mayWrite(path_, this))
        return giveUp(path_ + " " + Writeprotect1);
    int err = 0;
    const bool written = exists ? velto::WriteMaterialFile(path_, mat_, &err) : CreateMaterialFile(path_, mat_, &err);
    if (!written) {
        // A device, a pipe or a folder at the name (or where a link there
        // leads) is said so; it is never written over.
        const std::string otherwise = exists ? path_ + " " + Writeprotect1 : NoCreat1 + " " + name + " " + NoCreat2;
        return giveUp(NotWrittenMessage(path_, err, otherwise));
    }
    // After a successful write, both old descriptors are closed and the file is opened again for
    // update. If that open fails, handle_ and Handle end up -1 while the result is still true.
    if (Handle >= 0 && Handle != handle_)
        ::close(Handle);
    if (handle_ >= 0)
        ::close(handle_);
    handle_ = -1;
    const int fd = openFileForUpdate(path_);
    // After a save the window holds its new file shared with nobody.
    KeepFile(fd, static_cast<int>(FileShare::Exclusive));
    Handle = handle_;
    // What was saved stands: a cell being typed in shows what the file got.
    for (TMatGridPanel* p : {TabSheet1->BoardPanel(), TabSheet3->FillerPanel()})
        p->EditSaved();
    return true;
}

void TFormMat::NewMaterial()
{
    // Name and caption become UnbekanntName. InitMatParam then fills the settings from the
    // configuration defaults, and four of them are cleared afterwards.
    SetMaterialFileName(UnbekanntName);
    InitMatParam(mat_);
    // A new material starts with gap correction, price and tolerances 0.
    mat_.Param.Nachschnittmass = Currency();
    mat_.Param.Preis = Currency();
    mat_.Param.ToleranzLangs = Currency();
    mat_.Param.ToleranzQuer = Currency();
    ShowMaterial();
    loaded_ = true;
}

// ---------------------------------------------------------------- record and controls

void TFormMat::ShowMaterial()
{
    // The models are reset so the grids read the lists again before the settings, the filler flag
    // and the column widths follow.
    boards_->Reset();
    fillers_->Reset();
    TabSheet1->ShowSettings(mat_.Param);
    TabSheet3->ShowFillersUsed(mat_.Param.Fverwenden);
    for (TMatGridPanel* p : {TabSheet1->BoardPanel(), TabSheet3->FillerPanel()}) {
        p->FitDefaultColumns();
        p->UpdateScrollers();
    }
}

void TFormMat::ReadBackSettings()
{
    // Before a load the controls do not hold the record, so they must not overwrite it.
    if (!loaded_)
        return;
    TabSheet1->TakeSettings(mat_.Param);
    mat_.Param.Fverwenden = TabSheet3->FillersUsed();
}

void TFormMat::TakeDesignationBox()
{
    TabSheet3->FillerPanel()->TakeDesignationBox();
}

// ---------------------------------------------------------------- designation list

void TFormMat::LoadDesignations()
{
    QComboBox* box = TabSheet3->FillerPanel()->Designations();
    box->clear();
    const int fd = openFileForReading(BezeichnungDatei);
    // With no designation file the box simply stays empty.
    if (fd < 0)
        return;
    std::string line;
    for (TFileLines lines(fd); lines.Next(line);)
        box->addItem(Q(line));
    ::close(fd);
}

void TFormMat::SaveDesignations()
{
    // No file name means the list is kept only in memory.
    if (BezeichnungDatei.empty())
        return;
    const QComboBox* box = TabSheet3->FillerPanel()->Designations();
    std::string bytes;
    for (int i = 0; i < box->count(); ++i)
        bytes += encodeCodePage(S(box->itemText(i)), systemCodePage()) + "\r\n";
    writeFileAtomic(BezeichnungDatei, bytes);
}

// ---------------------------------------------------------------- printing

void TFormMat::MatMPPrintClick()
{
    // Text still in the designation box and in the settings controls goes into the record before
    // it is printed.
    TakeDesignationBox();
    ReadBackSettings();
    auto* preview = TPPForm::OpenForPrinting(this);
    PrintMaterialList("STD", mat_, preview->ProgressBar());
    preview->PrintingDone();
}

// ---------------------------------------------------------------- lifecycle

bool TFormMat::AskSave()
{
    // Without SaveRequest, a window that holds no file (a new material, say) cannot save, so the
    // close is refused. The copy h lets the write see the window's own descriptor.
    if (SaveRequest)
        return SaveRequest(*this);
    if (handle_ < 0)
        return false;
    int h = handle_;
    return WriteMaterialFile(path_, h);
}

void TFormMat::closeEvent(QCloseEvent* e)
{
    // The question comes each time a material window closes.
    if (!closing_ && MatFormCount > 0) {
        const int answer = ZEQBox1->MessageBox(LangText("Mat", "SpeichernAsk"), LangText("Mat", "Speichern"),
                                               MB_YESNOCANCEL | MB_ICONQUESTION);
        // An answer of 0 is treated like Cancel, and the window stays open.
        if (answer == IDCANCEL || answer == 0) {
            e->ignore();
            return;
        }
        // A material whose save failed stays open, so that nothing is lost.
        if (answer == IDYES && !AskSave()) {
            e->ignore();
            return;
        }
    }
    // From here on the destructor neither releases the file nor counts the window again.
    closing_ = true;
    if (!counted_) {
        counted_ = true;
        --MatFormCount;
    }
    ReleaseFile();
    SaveDesignations();
    setWindowTitle(QString());
    mat_.Name = UnbekanntName;
    e->accept();
}

void TFormMat::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Name and caption are worked out again from the path, which may have been set before the
    // window was shown.
    SetNameFromPath();
}

void TFormMat::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (Panel1) {
        // Keeps the close button at the top right, 5 px from the edge and above the pages.
        Panel1->move(width() - Panel1->width() - 5, 0);
        Panel1->raise();
    }
    // TabSheet1 is null once the destructor has deleted the pages, so a late resize does not reach
    // the grids.
    if (TabSheet1) {
        TabSheet1->BoardPanel()->UpdateScrollers();
        TabSheet3->FillerPanel()->UpdateScrollers();
    }
}

} // namespace velto
