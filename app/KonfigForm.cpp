#include "app/KonfigForm.h"

#include "app/KonfigControls.h"
#include "app/KonfigFolderPicker.h"
#include "app/KonfigMachinePage.h"
#include "app/KonfigMaterialPage.h"
#include "app/KonfigOrderPage.h"
#include "app/KonfigPrintPage.h"
#include "app/KonfigSystemPage.h"
#include "app/MainForm.h"
#include "common/AppState.h"
#include "common/Defaults.h"
#include "common/FieldText.h"
#include "common/FileMessages.h"
#include "common/Ini.h"
#include "common/Language.h"
#include "common/Paths.h"
#include "common/QtText.h"
#include "controls/LanguageFont.h"
#include "controls/ZEQBox.h"
#include "controls/ZEQPages.h"
#include "controls/ZEQSeiten.h"
#include "platform/PathUtil.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>

#include <algorithm>

namespace velto {

TFormKonfig::TFormKonfig(QWidget* Owner) : QWidget(Owner, Qt::Widget)
{
    FormCreate();
}

TFormKonfig::~TFormKonfig()
{
    if (!closed_) {
        KonfigOpen = false;
        LoadMasseinheit();
    }
}

// ------------------------------------------------------------ creation

void TFormKonfig::BuildControls()
{
    setObjectName(QStringLiteral("FormKonfig"));
    PageControl1 = new TZEQSeiteControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->SetColor(TouchFocusColor);
    // The pages in the order of their tabs, which is also the order the Tab
    // key takes through their controls.
    KSSyst = new TKonfigSystemPage(PageControl1);
    PKopfeinst = new TKonfigPrintPage(PageControl1);
    KSMasch = new TKonfigMachinePage(PageControl1);
    KSMat = new TKonfigMaterialPage(PageControl1);
    KSAuftr = new TKonfigOrderPage(PageControl1);
    for (TKonfigPage* page : Pages())
        page->WatchEdits(this);

    // OK and Cancel, placed by the dialog's size.
    TKonfigControlSet buttons;
    buttons.Build({{TKonfigKind::Button, &Okbutton, "Okbutton", "", {0, 0, 100, 44}},
                   {TKonfigKind::Button, &CancelButton, "CancelButton", "", {0, 0, 100, 44}}},
                  this);
    ShowButtonPicture(Okbutton, "btn_ok");
    ShowButtonPicture(CancelButton, "btn_cancel");
    Okbutton->OnClick = [this](QObject*) { okButtonClick(); };
    CancelButton->OnClick = [this](QObject*) { CancelButtonClick(); };

    // The folder picker, shown over the pages.
    pnlseltree = new TKonfigFolderPicker(this);

    connect(KSSyst, &TKonfigSystemPage::folderButtonClicked, this, &TFormKonfig::ButtonOrdnerClick);
    connect(KSSyst, &TKonfigSystemPage::backupClicked, this, &TFormKonfig::SavekonfigClick);
    connect(KSSyst, &TKonfigSystemPage::restoreClicked, this, &TFormKonfig::LoadkonfigClick);
    connect(KSSyst, &TKonfigSystemPage::unitClicked, this, [this] { MasssystemClick(false); });
    connect(pnlseltree, &TKonfigFolderPicker::okClicked, this, &TFormKonfig::ButtonokClick);
    connect(pnlseltree, &TKonfigFolderPicker::cancelClicked, this, &TFormKonfig::ButtoncancelClick);
}

std::array<TKonfigPage*, 5> TFormKonfig::Pages() const
{
    return {KSSyst, PKopfeinst, KSMasch, KSMat, KSAuftr};
}

void TFormKonfig::FormCreate()
{
    setAttribute(Qt::WA_DeleteOnClose);
    BuildControls();

    // 1. Font, mode, keyboard option.
    ApplyLanguageFont(this);
    if (!OfficeMode)
        setWindowState(Qt::WindowMaximized);
    KSSyst->ShowKeyboardOption(!OfficeMode);
    // 2. Open flag and caption.
    KonfigOpen = true;
    setWindowTitle(Q(LangText("FORMMAIN", "MMKonfigKonfig")));
    // 3. Start pages; the picker hidden.
    PageControl1->SetActivePage(KSSyst);
    KSAuftr->ShowStandardElementPage();
    pnlseltree->hide();
    // 4. Texts and values.
    ApplyLanguageTexts();
    LoadSettings();
    KSAuftr->LoadInputOptions();
    // 5. The unit step once in forced mode.
    konfigReady_ = true;
    MasssystemClick(true);
    resize(800, 560);
}

void TFormKonfig::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    const int W = width(), H = height();
    PageControl1->setGeometry(0, 0, W, std::max(100, H - 56));
    Okbutton->move(W - 8 - 100 - 108, H - 50);
    CancelButton->move(W - 8 - 100, H - 50);
}

void TFormKonfig::ApplyLanguageTexts()
{
    for (TKonfigPage* page : Pages())
        page->ApplyLanguageTexts();
}

// ------------------------------------------------------------ values

void TFormKonfig::LoadSettings()
{
    settings_ = ReadKonfigSettings(KonfigDatei);
    for (TKonfigPage* page : Pages())
        page->LoadSettings(settings_);
    PKopfeinst->LoadPrintHeader();
}

void TFormKonfig::SayNotWritten(const std::string& File, const std::string& Lacks, int Err)
{
    // What the user can act on: characters to replace, something other than
    // a plain file at the name, another save of the file at the same time.
    const std::string name = fileNamePart(File);
    TZEQBox box(this);
    box.MessageBox(Lacks.empty() ? NotWrittenMessage(name, Err, NoCreat1 + " " + name + " " + NoCreat2)
                                 : UnwritableCharactersMessage(name, Lacks),
                   MsgBoxCaption, MB_OK | MB_ICONERROR);
}

bool TFormKonfig::SaveSettings()
{
    TKonfigSettings& s = settings_;
    for (TKonfigPage* page : Pages())
        page->SaveSettings(s);
    // A file that cannot be written is named before the dialog would close
    // and the program restart, which would otherwise drop what was typed
    // without a word; the dialog stays open. A character the code page lacks
    // (in a field, or in a file an editor saved as UTF-8) is named, as the
    // order and material saves name it.
    int err = 0;
    if (!WriteKonfigSettings(s, KonfigDatei, &err)) {
        SayNotWritten(KonfigDatei, KonfigUnwritableCharacters(s, KonfigDatei), err);
        return false;
    }
    // The folders take effect at once.
    Stucklistenpfad = ConfiguredFolder(FolderForIni(s.Stucklistenpfad), ProgPfad, ProgPfad);
    Materiallistenpfad = ConfiguredFolder(FolderForIni(s.Materiallistenpfad), ProgPfad, ProgPfad);
    ImportPfad = ConfiguredFolder(FolderForIni(s.Importpfad), ProgPfad, ProgPfad);
    // The page header and the input options live in files of their own.
    if (!PKopfeinst->SavePrintHeader(&err)) {
        SayNotWritten(PrintKopfDatei, PKopfeinst->UnwritableHeaderCharacters(), err);
        return false;
    }
    if (!KSAuftr->SaveInputOptions(&err)) {
        SayNotWritten(DesktopPfad, {}, err);
        return false;
    }
    return true;
}

// ------------------------------------------------------------ unit step

void TFormKonfig::MasssystemClick(bool Forced)
{
    if (!konfigReady_)
        return;
    const int unit = KSSyst->InchChosen() ? 1 : 0;
    // The unit is written as soon as it is chosen, and inches once more when
    // the dialog opens.
    const bool write = unit == 1 ? Forced || ReadIniInt("System", "Masseinheit", 1, KonfigDatei) != 1
                                 : ReadIniInt("System", "Masseinheit", 0, KonfigDatei) != 0;
    if (write) {
        WriteIniInt("System", "Masseinheit", unit, KonfigDatei);
        LoadMasseinheit();
    }
    if (write || Forced) {
        for (TKonfigPage* page : Pages())
            page->ShowLengthsInDisplayUnit();
        ApplyLanguageTexts();
    }
}

// ------------------------------------------------------------ buttons

void TFormKonfig::RequestRestart()
{
    RestartTicks = 0;
    RestartRequest = true;
}

void TFormKonfig::okButtonClick()
{
    // Not written: the dialog stays open with what was typed.
    if (!SaveSettings())
        return;
    LoadKonfigDefaults(KonfigDatei);
    RequestRestart();
    CloseDialog();
}

void TFormKonfig::CancelButtonClick()
{
    TZEQBox box(this);
    if (box.MessageBox(LangText("Konfig", "SpeichernAsk"), "", MB_YESNO | MB_ICONQUESTION) == IDYES) {
        if (!SaveSettings())
            return;
        RequestRestart();
    }
    // The defaults follow the file in both cases (the unit step may have
    // written it).
    LoadKonfigDefaults(KonfigDatei);
    CloseDialog();
}

void TFormKonfig::CloseDialog()
{
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        close();
}

void TFormKonfig::closeEvent(QCloseEvent* e)
{
    if (!closed_) {
        closed_ = true;
        KonfigOpen = false;
        LoadMasseinheit();
    }
    QWidget::closeEvent(e);
}

// ------------------------------------------------------------ folder picker

void TFormKonfig::OpenFolderPicker(int Target)
{
    if (folderPickerOpen_)
        return;
    folderPickerOpen_ = true;
    pnlseltree->Open();
    PageControl1->setEnabled(false);
    folderPickerTarget_ = Target;
    switch (Target) {
    case 1: pnlseltree->SetTitle(LangText("Konfig", "Stucklistpfad")); break;
    case 2: pnlseltree->SetTitle(LangText("Konfig", "Matlistpfad")); break;
    case 4: pnlseltree->SetTitle(LangText("Konfig", "Exportpfad")); break;
    case 5: pnlseltree->SetTitle(LangText("Konfig", "Datenimporte")); break;
    case 6: pnlseltree->SetTitle(LangText("Auftr", "Diskdrive")); break;
    default: break;
    }
}

void TFormKonfig::ButtonOrdnerClick(int Tag)
{
    OpenFolderPicker(Tag);
}

void TFormKonfig::SavekonfigClick()
{
    OpenFolderPicker(9);
}

void TFormKonfig::LoadkonfigClick()
{
    OpenFolderPicker(10);
}

void TFormKonfig::ButtonokClick()
{
    folderPickerOpen_ = false;
    const std::string selected = pnlseltree->SelectedFolder();
    const std::string picked = selected.empty() ? std::string() : withTrailingSlash(selected);
    bool restored = false;
    if (!picked.empty()) {
        switch (folderPickerTarget_) {
        case 1:
        case 2:
        case 4:
        case 5:
        case 6: KSSyst->SetFolder(folderPickerTarget_, picked); break;
        case 9: BackupKonfig(picked); break;
        case 10:
            RestoreKonfig(picked);
            // The restored mail list replaces the one in memory, which the
            // program writes back when it ends for the restart.
            if (FormMain) {
                MailAdressen.clear();
                FormMain->LoadMailList();
            }
            restored = true;
            break;
        default: break;
        }
    }
    PageControl1->setEnabled(true);
    pnlseltree->hide();
    if (restored) {
        RequestRestart();
        CloseDialog();
    }
}

void TFormKonfig::ButtoncancelClick()
{
    folderPickerOpen_ = false;
    PageControl1->setEnabled(true);
    pnlseltree->hide();
}

// ------------------------------------------------------------ edits

bool TFormKonfig::eventFilter(QObject* Watched, QEvent* Event)
{
    auto* e = qobject_cast<QLineEdit*>(Watched);
    if (!e)
        return QWidget::eventFilter(Watched, Event);
    const auto pages = Pages();
    const bool confirming =
        std::any_of(pages.begin(), pages.end(), [e](const TKonfigPage* p) { return p->ConfirmsEdit(e); });
    switch (Event->type()) {
    case QEvent::FocusIn:
        if (confirming)
            editOldText_ = S(e->text());
        break;
    case QEvent::FocusOut:
        if (confirming) {
            if (!editConfirmed_)
                e->setText(Q(editOldText_));
            editConfirmed_ = false;
        }
        break;
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(Event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (confirming)
                editConfirmed_ = true;
            // Enter moves on to the next control.
            focusNextChild();
            return true;
        }
        break;
    }
    default: break;
    }
    return QWidget::eventFilter(Watched, Event);
}

} // namespace velto
