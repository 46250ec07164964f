/*
 * Implements the order window: the constructor builds the parts-list, settings and results pages,
 * the floating run and error panels, and wires their signals to the window's handlers. File work
 * goes to the order file layer through WindowUi, which counts the messages it shows. Opening goes
 * OpenOrder (or the main window's own calls) → OrderLoaded, which fills the grid and the pages. A
 * run goes AMOptiOptiClick → SaveBeforeRun → run panel → StartRun → RunSucceeded or
 * RunPanelClosed. Closing goes closeEvent → FormCloseQuery → FormClose, and AuftrFormCount is
 * lowered once, either there or in the destructor, with closing_ choosing which.
 */
#include "order/AuftrForm.h"

#include "common/AppState.h"
#include "materials/MaterialFile.h"
#include "common/Defaults.h"
#include "common/Ini.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/QtText.h"
#include "common/Units.h"
#include "common/Version.h"
#include "controls/LanguageFont.h"
#include "controls/MmInch.h"
#include "controls/ZEQBox.h"
#include "controls/TouchScrollStrip.h"
#include "controls/ZEQCheckbox.h"
#include "controls/ZEQPages.h"
#include "controls/ZEQSeiten.h"
#include "controls/ZEQTouchDlg.h"
#include "order/files/CollectiveOrder.h"
#include "order/run/Consumption.h"
#include "order/DeskGrid.h"
#include "order/ErrorPanel.h"
#include "order/files/OrderLoadFixups.h"
#include "order/files/OrderMaterials.h"
#include "order/OrderButtonPictures.h"
#include "order/ResultsPage.h"
#include "order/run/RunController.h"
#include "order/RunPanel.h"
#include "order/SettingsPage.h"
#include "order/OrderWidgets.h"
#include "platform/FileRegistry.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"
#include "platform/CodePage.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace velto {

namespace {

constexpr TColor FormColor = OrderFormColor;

TZEQRPanelClickBm* MakeButton(QWidget* parent, const char* name, QRect geo, bool shown = true)
{
    return MakeOrderButton(parent, name, geo, shown);
}

void Bind(TZEQRPanelClickBm* b, std::function<void()> f) { BindClick(b, std::move(f)); }

} // namespace

// ---------------------------------------------------------------- UI adapter

class TFormAuftr::WindowUi : public TOrderUi {
public:
    explicit WindowUi(TFormAuftr* f) : f_(f) {}
    // Each message counts in Shown before it is shown, so FileMessagesShown can tell whether the
    // file layer said anything during a call.
    int MessageBox(const std::string& Text, const std::string& Caption, int Flags) override
    {
        ++Shown;
        return f_->ZEQBox1->MessageBox(Text, Caption, Flags);
    }
    // Another material file for a material whose file is missing.
    bool ChooseMaterialFile(const std::string& InitialDir, const std::string& Title, std::string& FileName) override
    {
        TZEQTouchDlg& d = *f_->SaveMatDialog;
        d.SetInitialDir(InitialDir);
        d.Title = Title;
        // The name is cleared first so that a choice made in an earlier call is not returned when
        // the dialog is left without one.
        d.FileName.clear();
        d.LargeFont = !OfficeMode;
        // A cancelled dialog and one that returns an empty name both count as no choice, and
        // FileName is left as it was.
        if (!d.Execute() || d.FileName.empty())
            return false;
        FileName = d.FileName;
        return true;
    }

    // Messages shown through this adapter since the window was built; it is never reset, so
    // callers compare two readings of it.
    int Shown = 0;

private:
    TFormAuftr* f_;
};

// ---------------------------------------------------------------- creation

TFormAuftr::TFormAuftr(QWidget* Owner)
    : QWidget(Owner, Qt::Widget), ui_(std::make_unique<WindowUi>(this))
{
    // An accepted close deletes the window, so the destructor follows closeEvent; closing_ keeps
    // AuftrFormCount from being lowered twice.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(919, 683);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(FormColor));
    setPalette(pal);
    ApplyLanguageFont(this);

    ZEQBox1 = new TZEQBox(this);
    ZEQBox1->Color1 = FormColor;
    ZEQBox1->Color2 = OrderButtonColor;
    ZEQBox1->acharset = 0;
    SaveMatDialog = new TZEQTouchDlg(this);
    SaveMatDialog->setObjectName(QStringLiteral("SaveMatDialog"));
    SaveMatDialog->Filter = "Materialdateien (*.vmf)|*.vmf";
    SaveMatDialog->Title = "Material speichern";
    SaveMatDialog->Opendialog = false;

    bookingEnabled_ = ReadIniBool("Auftrag", "Reservieren", false, KonfigDatei);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Page = new TZEQSeiteControl(this);
    Page->setObjectName(QStringLiteral("Page"));
    Page->SetColor(FormColor);
    layout->addWidget(Page);
    // The parts-list page exists before the settings, results and panels, because BuildPanels
    // connects the error panel to its ClearErrorRow slot.
    BuildStucklistPage();
    AuftrEinst2 = new TSettingsPage(Page);

    Label151 = new QLabel(this);
    Label151->setObjectName(QStringLiteral("Label151"));
    QFont lf(Q(StdFont));
    lf.setBold(true);
    Label151->setFont(lf);
    Label151->setStyleSheet(QStringLiteral("color: grey"));

    // BuildSettingsPage works on AuftrEinst2, so it has to come after that page is created above.
    BuildSettingsPage();
    // run_ has to exist before the results page and the panels, which all take *run_ in their
    // constructors.
    run_ = std::make_unique<TRunController>(doc_, this);
    run_->SetUi(ui_.get());
    AuftrErgebniss = new TResultsPage(doc_, *run_, Page);
    BuildPanels();

    // The close button sits 5 px from the right edge; resizeEvent uses the same formula to keep it
    // there.
    ZEQRPanelClickBm8 = MakeButton(this, "ZEQRPanelClickBm8", QRect(width() - 5 - 30, 2, 30, 30));
    ZEQRPanelClickBm8->SetCaption("X");
    Bind(ZEQRPanelClickBm8, [this] { close(); });

    // Without booking the booking group stays hidden.
    GroupBox1->setVisible(bookingEnabled_);
    Page->SetActivePage(AuftrStucklist);

    OrderFileHandle = -1;
    // The count is raised here and lowered once on close. For example, with one window already
    // open this one gets Tag 2 and the object name FormAuftr_1.
    ++AuftrFormCount;
    Tag = AuftrFormCount;
    setObjectName(AuftrFormCount > 1 ? QStringLiteral("FormAuftr_%1").arg(AuftrFormCount - 1)
                                     : QStringLiteral("FormAuftr"));
    setWindowTitle(Q(LangText("FormMain", "MMAuftr")));
    // Every page and panel whose texts this sets has been built by now.
    ApplyLanguageTexts();
    // The settings page may report edits before any settings are shown; while this is false,
    // StoreOrderSettings ignores them and Ord.Param is left alone.
    SettingsEditsActive = false;

    // The order stays untitled (UnbekanntName) until SetOrderFileName, so its first save goes
    // through SaveOrdDialog.
    doc_.OrderFileName = UnbekanntName;
    AuftrStucklist->LoadDesignationList();
    LoadCoatingList();
    AuftrStucklist->FillMaterialCombo();
    // The four plan colours come from the configuration and fall back to the member defaults; they
    // reach the results page just below.
    Blockfarbe = ReadIniInt("Auftrag", "blockfarbe", 12639424, KonfigDatei);
    Fullteilfarbe = ReadIniInt("Auftrag", "fullteilfarbe", 12632256, KonfigDatei);
    Elementfarbe = ReadIniInt("Auftrag", "elementfarbe", 15780518, KonfigDatei);
    Restfarbe = ReadIniInt("Auftrag", "restfarbe", 8421376, KonfigDatei);
    AuftrErgebniss->SetColours(BoardColours());

    ReloadLayout();
    SetOrderStripPictures(this);
    UpdateScrollGauges();
}

void TFormAuftr::BuildPanels()
{
    MatWahlOPtiPnl = new TRunPanel(*run_, this);
    connect(MatWahlOPtiPnl, &TRunPanel::startRequested, this, [this](const std::vector<std::string>& t) { StartRun(t); });
    connect(MatWahlOPtiPnl, &TRunPanel::closed, this, [this] { RunPanelClosed(); });
    connect(MatWahlOPtiPnl, &TRunPanel::finished, this, [this] { RunSucceeded(); });

    Errorpnl = new TErrorPanel(*run_, this);
    // The floating panels keep the tab row in view.
    const auto freeTop = [this] { return Page->mapTo(this, QPoint(0, 0)).y() + Page->TabHeight(); };
    MatWahlOPtiPnl->FreeTop = freeTop;
    Errorpnl->FreeTop = freeTop;
    // A run that left faulty rows out shows them, each with its reason.
    connect(MatWahlOPtiPnl, &TRunPanel::failedWithErrors, Errorpnl, &TErrorPanel::ShowErrors);
    connect(Errorpnl, &TErrorPanel::elementChosen, this, [this](int id) {
        ShowPartsListPage();
        AuftrStucklist->ShowErrorRow(id);
    });
    // A block shows in the parts list as its member rows: the first one is
    // shown as a faulty row is.
    connect(Errorpnl, &TErrorPanel::blockChosen, this, [this](int, int memberRow) {
        // A block with no member row to show clears the parts list's error mark instead of
        // switching pages.
        if (memberRow < 0) {
            AuftrStucklist->ClearErrorRow();
            return;
        }
        ShowPartsListPage();
        AuftrStucklist->ShowErrorRowAt(memberRow);
    });
    connect(Errorpnl, &TErrorPanel::emptyRowChosen, AuftrStucklist, &TStklPage::ClearErrorRow);
}

void TFormAuftr::BuildStucklistPage()
{
    AuftrStucklist = new TStklPage(doc_, ZEQBox1, Page);
    // The lambda reads SharedRowClipboard each time it is called, so a list the main window
    // assigns after construction still takes effect.
    AuftrStucklist->SharedRowClipboard = [this] { return SharedRowClipboard; };
    connect(AuftrStucklist, &TStklPage::rowCountChanged, this, [this](int count) {
        Label151->setText(Q(std::to_string(count) + " " + LangText("Auftr", "Elemente")));
        Label151->adjustSize();
        // The row-count label is kept 45 px from the right edge, the same place resizeEvent moves
        // it to.
        Label151->move(width() - Label151->width() - 45, 8);
    });
    connect(AuftrStucklist, &TStklPage::runRequested, this, [this] { AMOptiOptiClick(); });
    connect(AuftrStucklist, &TStklPage::testRequested, this, [this] { AMOptiTestenClick(); });
    connect(AuftrStucklist, &TStklPage::errorListRequested, this, [this] { AMOptiFehlerlistClick(); });
    connect(AuftrStucklist, &TStklPage::scrollGaugesStale, this, [this] { AuftrStucklist->UpdateScrollGauges(); });
    connect(AuftrStucklist, &TStklPage::materialWindowRequested, this,
            [this](const std::string& file, int fd, bool readOnly) {
                // The descriptor is handed to the material window; with no handler set it is
                // closed here so that it is not left open.
                if (OpenMaterialWindow)
                    OpenMaterialWindow(file, fd, readOnly);
                else
                    ::close(fd);
            });
}

void TFormAuftr::BuildSettingsPage()
{
    TSettingsPage* p = AuftrEinst2;
    connect(p, &TSettingsPage::settingsEdited, this, [this] { StoreOrderSettings(); });

    GroupBox1 = new TBookingGroup(doc_, ui_.get(), p);
    // The booking group is a child of the settings page at a fixed place; the constructor hides it
    // when booking is off.
    GroupBox1->setGeometry(450, 20, 400, 400);
}

TFormAuftr::~TFormAuftr()
{
    // The parts-list page outlives this part of the window; focus changes
    // while the widgets are taken down no longer reach it or the order.
    if (AuftrStucklist)
        AuftrStucklist->Detach();
    // A run still going on is stopped before the order it works on goes.
    run_.reset();
    // Lowers the count only when closeEvent has not already done so, for example when the window
    // is deleted without a close event.
    if (!closing_ && AuftrFormCount > 0)
        --AuftrFormCount;
}

// ---------------------------------------------------------------- order

void TFormAuftr::SetOrderFileName(const std::string& FileName)
{
    fileName_ = FileName;
    doc_.OrderFileName = FileName;
    // The window's name, the document's file name and the order's AuftrDatei are kept the same;
    // the title and column layout then follow the new name.
    doc_.Ord.AuftrDatei = FileName;
    orderName_ = ShortString<200>(baseNamePart(FileName)).str();
    doc_.Ord.Name = orderName_;
    setWindowTitle(Q(OrderCaption + " " + orderName_));
    LoadColumnLayout();
}

void TFormAuftr::LoadOrderSettings()
{
    velto::LoadOrderSettings(doc_.Ord.Param, KonfigDatei);
}

bool TFormAuftr::LoadOrderFile(std::string& FileName, bool Collective)
{
    if (Collective)
        return LoadCollectiveOrder(doc_, FileName, ui_.get());
    return velto::LoadOrderFile(doc_, FileName, false, ui_.get());
}

bool TFormAuftr::OpenOrder(const std::string& AnyOrderFile)
{
    // The window always takes the name of the order's .S01 file in the given file's folder; for
    // example /x/A.S03 gives /x/A.S01.
    SetOrderFileName(joinPath(folderPart(AnyOrderFile), baseNamePart(AnyOrderFile) + ".S01"));
    LoadOrderSettings();
    // On failure the window is named but OrderLoaded is not run, so the grid and pages are not
    // filled from the files.
    if (!OpenOrderFiles(doc_, AnyOrderFile, ui_.get()))
        return false;
    CreateMissingMaterialFiles();
    OrderLoaded();
    return true;
}

void TFormAuftr::CreateMissingMaterialFiles()
{
    velto::CreateMissingMaterialFiles(doc_.Ord, ui_.get());
}

void TFormAuftr::OrderLoaded()
{
    FinishOrderRead(doc_.Ord, KonfigDatei);
    // A collective order's name is the one the load put in the document, so the window takes it
    // over.
    if (doc_.CollectiveShown)
        fileName_ = doc_.OrderFileName;
    // Every material named by a row gets a material record if the order has none for it.
    for (const auto& r : doc_.Ord.Elemente)
        AddMaterialRecordIfMissing(doc_.Ord, r->Plakb.str());
    AuftrStucklist->FillStklGrid();
    AuftrStucklist->FitDefaultColumnsToRows();
    ShowOrderSettings();
    // Editing is allowed only now that the page shows this order's settings.
    SettingsEditsActive = true;
    GroupBox1->FillBookingList();
    AuftrErgebniss->LoadResults();
    AuftrStucklist->UpdateScrollGauges();
}

void TFormAuftr::NewOrder(const std::string& FileName)
{
    SetOrderFileName(FileName);
    LoadOrderSettings();
    ShowOrderSettings();
    SettingsEditsActive = true;
    // Storing right after showing writes the settings the page shows into the new order's Param.
    StoreOrderSettings();
    AuftrStucklist->FillStklGrid();
}

bool TFormAuftr::SaveOrder() { return SaveOrder(*ui_); }

bool TFormAuftr::SaveOrder(TOrderUi& Ui)
{
    // A collective order is never saved from its window.
    if (doc_.CollectiveShown)
        return false;
    std::string target = fileName_;
    // An untitled order needs a name: without SaveOrdDialog, or when it is cancelled or returns
    // nothing, the save stops with false.
    if (target.empty() || SameTextTrim(target, UnbekanntName)) {
        std::string chosen;
        if (!SaveOrdDialog || !SaveOrdDialog(chosen) || chosen.empty())
            return false;
        const std::string base = baseNamePart(chosen);
        if (!IsValidOrderName(base)) {
            Ui.MessageBox(NoCreat1 + " " + base + " " + NoCreat2, MsgBoxCaption, MbIconError);
            return false;
        }
        // A name without a folder is saved in Stucklistenpfad; for example, Kitchen becomes
        // Stucklistenpfad/Kitchen.S01.
        const std::string folder = folderPart(chosen).empty() ? Stucklistenpfad : folderPart(chosen);
        target = joinPath(folder, base + ".S01");
        if (fileExists(target)) {
            const std::string shown = fileNamePart(target);
            // This question goes through ZEQBox1 and not through Ui, so it is neither held nor
            // counted in FileMessagesShown.
            if (ZEQBox1->MessageBox(shown + "  " + FileExist1 + "\r" + FileExist2, shown, MB_YESNO | MB_ICONWARNING)
                != IDYES)
                return false;
        }
    }
    return SaveOrderFile(target, Ui);
}

int TFormAuftr::FileMessagesShown() const { return ui_->Shown; }

bool TFormAuftr::SaveOrderFile(std::string& FileName) { return SaveOrderFile(FileName, *ui_); }

bool TFormAuftr::SaveOrderFile(std::string& FileName, TOrderUi& Ui)
{
    if (doc_.CollectiveShown)
        return false;
    if (!velto::SaveOrderFile(doc_, FileName, &Ui))
        return false;
    // After a successful write, typing is ended and the window is renamed only when the path
    // differs from the current one.
    AuftrStucklist->EndTyping();
    if (FileName != fileName_)
        SetOrderFileName(FileName);
    return true;
}

void TFormAuftr::ReleaseOrderFile()
{
    // The handle is closed only when one is kept, and it is reset to -1 so that a second release
    // does nothing.
    if (OrderFileHandle >= 0) {
        ::close(OrderFileHandle);
        OrderFileHandle = -1;
    }
    doc_.ReleaseFile();
}

void TFormAuftr::GetOrderFileName(std::string& Name) const
{
    Name = fileName_.empty() ? UnbekanntName : fileName_;
}

bool TFormAuftr::IsCollective() const
{
    if (doc_.CollectiveShown)
        return true;
    const std::string& f = fileName_.empty() ? doc_.OrderFileName : fileName_;
    // Matches the last four characters regardless of case, so A.s00 counts as collective; names
    // shorter than four characters never do.
    return f.size() >= 4 && wildcardMatchNoCase(f.substr(f.size() - 4), ".S00");
}

// ---------------------------------------------------------------- settings

void TFormAuftr::ShowOrderSettings() { AuftrEinst2->ShowOrderSettings(doc_.Ord.Param); }

void TFormAuftr::StoreOrderSettings()
{
    // Edits reported before the settings were shown would overwrite Param with the page's
    // defaults.
    if (!SettingsEditsActive)
        return;
    AuftrEinst2->StoreOrderSettings(doc_.Ord.Param);
}

void TFormAuftr::ApplyLanguageTexts()
{
    AuftrStucklist->ApplyLanguageTexts();
    AuftrEinst2->ApplyLanguageTexts();
    AuftrErgebniss->ApplyLanguageTexts();
    Errorpnl->ApplyLanguageTexts();
    MatWahlOPtiPnl->ApplyLanguageTexts();
    GroupBox1->ApplyLanguageTexts();
}

void TFormAuftr::LoadCoatingList()
{
    const int fd = openFileForReading(BelagDatei);
    // With no coating file, Belage is left unchanged; lines are appended, so each call adds to the
    // list and does not replace it.
    if (fd < 0)
        return;
    std::string line;
    for (TFileLines lines(fd); lines.Next(line);)
        doc_.Ord.Belage.emplace_back(line);
    ::close(fd);
}

// ---------------------------------------------------------------- layout

void TFormAuftr::LoadColumnLayout()
{
    AuftrStucklist->LoadColumnLayout();
    AuftrErgebniss->LoadColumnLayout(DesktopPfad);
}

void TFormAuftr::ReloadLayout()
{
    // The column map is read before the grids reload, and the results page reloads its layout from
    // the same folder.
    ReadMvlColumnMap(mvlMap_, DesktopPfad, StatusDatei);
    AuftrStucklist->ReloadLayout();
    AuftrErgebniss->LoadColumnLayout(DesktopPfad);
    UpdateScrollGauges();
}

void TFormAuftr::SaveColumnLayout(const std::string& DeskFile)
{
    AuftrStucklist->SaveColumnLayout(DeskFile);
    AuftrErgebniss->SaveColumnLayout(DeskFile);
}

void TFormAuftr::UpdateScrollGauges()
{
    // The grids' touch strips follow them by themselves; this brings them
    // up to date at once.
    AuftrStucklist->UpdateScrollGauges();
    AuftrErgebniss->UpdateScrollGauges();
    Errorpnl->UpdateScrollGauges();
}

// ---------------------------------------------------------------- run

bool TFormAuftr::ResultsShown() const { return run_ && run_->ResultsShown(); }

bool TFormAuftr::SaveBeforeRun()
{
    // A collective order's rows are the files it lists, which its window
    // does not change: there is nothing to save before its run.
    if (doc_.CollectiveShown)
        return true;
    // The run writes the saw's programs for the rows this window holds, so
    // it starts only once the order's files hold them too: otherwise the
    // saw would cut a parts list that no file keeps, and the order on disk
    // would name programs of another list. A save that did not land has
    // said why, or the operator stopped it (a dialog cancelled, No); one
    // that failed without a word is told here. Its messages are held until
    // it ends, so that the last one says, in the same box, that the run was
    // not started; where the operator stopped it, nothing more is said.
    const int shown = FileMessagesShown();
    // Messages of the save are held by this wrapper until Show, so the last one can carry the note
    // that the run was not started.
    HeldMessagesUi saving(ui_.get());
    if (SaveOrder(saving)) {
        saving.Show();
        return true;
    }
    // A fallback message is given only when the save said nothing, was not declined and the order
    // has a real name. An untitled order whose dialog was cancelled gets no message.
    if (!saving.Holds() && FileMessagesShown() == shown && !doc_.SaveDeclined && !fileName_.empty()
        && !SameTextTrim(fileName_, UnbekanntName))
        saving.MessageBox(NoCreat1 + " " + fileNamePart(fileName_) + " " + NoCreat2 + "\r"
                              + LangText("ERROR", "NichtGespeichert"),
                          MsgBoxCaption, MbIconError);
    // The note is added only when a message is held; after a silent stop, Show gets an empty text.
    saving.Show(saving.Holds() ? LangText("ERROR", "LaufNichtGestartet") : "");
    return false;
}

void TFormAuftr::AMOptiOptiClick()
{
    // A second request is ignored while the run panel is open or a run is going on.
    if (!MatWahlOPtiPnl->isHidden() || run_->Running())
        return;
    std::vector<std::string> materials;
    // The current margin is passed before OpenPanel, so the check behind it works with the page's
    // value.
    run_->SetRand(AuftrEinst2->Rand());
    // When the panel cannot open, the error list is shown and the order is not saved.
    if (!run_->OpenPanel(materials)) {
        AMOptiFehlerlistClick();
        return;
    }
    // The save comes after the panel check and before the pages are disabled, so a failed save
    // leaves the window usable.
    if (!SaveBeforeRun())
        return;
    // The pages stay disabled until RunPanelClosed enables them again.
    Page->setEnabled(false);
    MatWahlOPtiPnl->Open(materials);
}

void TFormAuftr::AMOptiTestenClick()
{
    run_->SetRand(AuftrEinst2->Rand());
    // The error panel is shown only when TestMaterials returns true.
    if (run_->TestMaterials())
        AMOptiFehlerlistClick();
}

void TFormAuftr::AMOptiFehlerlistClick() { Errorpnl->ShowErrors(); }
void TFormAuftr::Button7Click() { Errorpnl->Button7Click(); }
void TFormAuftr::Button2Click() { MatWahlOPtiPnl->Button2Click(); }
void TFormAuftr::abwahl1Click() { MatWahlOPtiPnl->abwahl1Click(); }
void TFormAuftr::Button3Click() { MatWahlOPtiPnl->Button3Click(); }
void TFormAuftr::Button4Click() { MatWahlOPtiPnl->Button4Click(); }
void TFormAuftr::ButtonSPlanClick() { AuftrErgebniss->ButtonSPlanClick(); }
void TFormAuftr::ButtonEAInfClick() { AuftrErgebniss->ButtonEAInfClick(); }
void TFormAuftr::MaterialienClick() { AuftrErgebniss->MaterialienClick(); }
void TFormAuftr::BuchenButtonClick() { GroupBox1->BuchenButtonClick(); }

void TFormAuftr::ShowPartsListPage()
{
    // Chosen after a run: the idle run panel is closed first (as its cancel
    // button does), so that the parts list can be worked on.
    if (!MatWahlOPtiPnl->isHidden() && !run_->Running())
        MatWahlOPtiPnl->Button4Click();
    Page->SetActivePage(AuftrStucklist);
}

void TFormAuftr::StartRun(const std::vector<std::string>& Ticked)
{
    // Old results are cleared and the grid is refilled, and the margin and outer length are read
    // from the settings page just before the run starts.
    AuftrErgebniss->ClearForRun();
    AuftrStucklist->FillStklGrid();
    run_->SetRand(AuftrEinst2->Rand());
    run_->SetAussenlange(AuftrEinst2->Aussenlange());
    run_->Start(Ticked);
}

void TFormAuftr::RunPanelClosed()
{
    Page->setEnabled(true);
    GroupBox1->FillBookingList();
    AuftrErgebniss->FillResults();
}

void TFormAuftr::RunSucceeded()
{
    // A successful run also closes the panel's work; the results page and its plan come up only
    // when results are shown.
    RunPanelClosed();
    if (ResultsShown()) {
        Page->SetActivePage(AuftrErgebniss);
        AuftrErgebniss->ButtonSPlanClick();
    }
}

// ---------------------------------------------------------------- window

void TFormAuftr::FocusPages() { Page->setFocus(Qt::OtherFocusReason); }

int TFormAuftr::MessageBox(const std::string& Text, const std::string& Caption, int Flags)
{
    return ZEQBox1->MessageBox(Text, Caption, Flags);
}

void TFormAuftr::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The title is set again with the order's name whenever the window is shown, once a name
    // exists.
    if (!orderName_.empty())
        setWindowTitle(Q(OrderCaption + " " + orderName_));
    AuftrStucklist->FocusGrid();
}

void TFormAuftr::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (ZEQRPanelClickBm8)
        ZEQRPanelClickBm8->move(width() - 5 - ZEQRPanelClickBm8->width(), 2);
    if (Label151)
        Label151->move(width() - Label151->width() - 45, 8);
}

bool TFormAuftr::FormCloseQuery()
{
    // With no order window counted, the close is accepted without a question.
    if (AuftrFormCount <= 0)
        return true;
    // The window cannot close while the run panel is open or a run is going on.
    if (!MatWahlOPtiPnl->isHidden() || run_->Running())
        return false;
    if (!doc_.CollectiveShown) {
        const int a = ZEQBox1->MessageBox(LangText("Auftr", "SpeichernAsk"), LangText("Mat", "Speichern"),
                                          MB_YESNOCANCEL | MB_ICONQUESTION);
        // A box closed without an answer (0) counts as Cancel.
        if (a == IDCANCEL || a == 0)
            return false;
        // Not saved (refused, or Save As cancelled): the window stays open.
        if (a == IDYES && !(SaveOrderCommand ? SaveOrderCommand() : SaveOrder()))
            return false;
    }
    return true;
}

void TFormAuftr::FormClose()
{
    if (bookingEnabled_) {
        // The question is asked only when booking is on and at least one booking is not yet
        // booked.
        const bool open = std::any_of(doc_.Ord.Buchungen.begin(), doc_.Ord.Buchungen.end(),
                                      [](const TBuchung& b) { return !b.Gebucht; });
        if (open
            && ZEQBox1->MessageBox(LangText("Auftr", "BuchenAsk"), LangText("Auftr", "offenebuchungen"),
                                   MB_YESNO | MB_ICONQUESTION)
                   == IDYES) {
            GroupBox1->BookAll();
        }
    }
    // The designation and coating lists go back through the safe writer:
    // a failed write keeps the previous list.
    const int cp = systemCodePage();
    std::string bytes;
    for (const std::string& d : AuftrStucklist->DesignationList())
        bytes += encodeCodePage(d, cp) + "\r\n";
    // The designation list is written whenever its path is set; the coating list only when its
    // file already exists, so a missing one is not created.
    if (!BezeichnungDatei.empty())
        writeFileAtomic(BezeichnungDatei, bytes);
    if (!BelagDatei.empty() && fileExists(BelagDatei)) {
        bytes.clear();
        for (const auto& b : doc_.Ord.Belage)
            bytes += encodeCodePage(b.str(), cp) + "\r\n";
        writeFileAtomic(BelagDatei, bytes);
    }
    ReleaseOrderFile();
    // The order file is released and the title cleared before the window is deleted.
    setWindowTitle(QString());
}

void TFormAuftr::closeEvent(QCloseEvent* e)
{
    // Once a close has been accepted, a further close event is accepted without asking again.
    if (closing_) {
        e->accept();
        return;
    }
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    closing_ = true;
    // The count is lowered here; closing_ then keeps the destructor from lowering it again.
    if (AuftrFormCount > 0)
        --AuftrFormCount;
    FormClose();
    e->accept();
}

} // namespace velto
