#include "order/AuftrForm.h"

#include "common/AppState.h"
#include "materials/MaterialFile.h"
#include "nc/PartsListTest.h"
#include "common/Defaults.h"
#include "common/Ini.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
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
#include "order/CollectiveOrder.h"
#include "order/Consumption.h"
#include "order/DeskGrid.h"
#include "order/ErrorPanel.h"
#include "order/OrderLoadFixups.h"
#include "order/OrderMaterials.h"
#include "order/OrderButtonPictures.h"
#include "order/ResultsPage.h"
#include "order/RunController.h"
#include "order/RunPanel.h"
#include "order/SettingsPage.h"
#include "order/OrderWidgets.h"
#include "platform/FileRegistry.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"
#include "platform/CodePage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace velto {

namespace {

constexpr TColor FormColor = OrderFormColor;

QString Q(const std::string& s) { return OrderQ(s); }
std::string S(const QString& s) { return OrderS(s); }

TZEQRPanelClickBm* MakeButton(QWidget* parent, const char* name, QRect geo, bool shown = true)
{
    return MakeOrderButton(parent, name, geo, shown);
}

void Bind(TZEQRPanelClickBm* b, std::function<void()> f) { BindClick(b, std::move(f)); }

bool IsArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

bool IsModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta;
}

std::string Utf8(char32_t ch)
{
    return S(QString::fromUcs4(&ch, 1));
}

std::string DropLastChar(const std::string& s)
{
    std::size_t e = s.size();
    while (e > 0 && (static_cast<unsigned char>(s[e - 1]) & 0xC0) == 0x80)
        --e;
    return e > 0 ? s.substr(0, e - 1) : std::string();
}

} // namespace

// ---------------------------------------------------------------- UI adapter

class TFormAuftr::WindowUi : public TOrderUi {
public:
    explicit WindowUi(TFormAuftr* f) : f_(f) {}
    int MessageBox(const std::string& Text, const std::string& Caption, int Flags) override
    {
        return f_->ZEQBox1->MessageBox(Text, Caption, Flags);
    }
    // Another material file for a material whose file is missing.
    bool ChooseMaterialFile(const std::string& InitialDir, const std::string& Title, std::string& FileName) override
    {
        TZEQTouchDlg& d = *f_->SaveMatDialog;
        d.SetInitialDir(InitialDir);
        d.Title = Title;
        d.FileName.clear();
        d.LargeFont = !OfficeMode;
        if (!d.Execute() || d.FileName.empty())
            return false;
        FileName = d.FileName;
        return true;
    }

private:
    TFormAuftr* f_;
};

// ---------------------------------------------------------------- the grid

TStklGrid::TStklGrid(TFormAuftr* Form, QWidget* Parent) : QTableWidget(Parent), form_(Form)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsMovable(true);
}

void TStklGrid::keyPressEvent(QKeyEvent* e)
{
    // While a combo lies over the cell, the keys are its keys, also when
    // they reach the grid (a key sent to the grid, or the grid refocused).
    for (QComboBox* box : {form_->Material, form_->Bezeichnung})
        if (!box->isHidden()) {
            QApplication::sendEvent(box->lineEdit(), e);
            return;
        }
    bool consumed = false;
    form_->GridSTKLKeyDown(e, consumed);
    if (consumed)
        return;
    const int key = e->key();
    char32_t ch = KeyChar(e);
    if (key == Qt::Key_Backspace)
        ch = 8;
    if (key == Qt::Key_Delete || key == Qt::Key_Escape || key == Qt::Key_Tab)
        ch = 0;
    if (ch != 0 && !(e->modifiers() & Qt::ControlModifier)) {
        form_->STKLGridKeyPress(ch);
        return;
    }
    if (IsArrow(key) || key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End
        || key == Qt::Key_Tab)
        QTableWidget::keyPressEvent(e);
}

void TStklGrid::keyReleaseEvent(QKeyEvent* e)
{
    if (form_)
        form_->STKLGridKeyUp();
    QTableWidget::keyReleaseEvent(e);
}

void TStklGrid::focusInEvent(QFocusEvent* e)
{
    QTableWidget::focusInEvent(e);
    if (form_)
        form_->STKLGridEnter();
}

void TStklGrid::focusOutEvent(QFocusEvent* e)
{
    QTableWidget::focusOutEvent(e);
    if (form_)
        form_->STKLGridExit();
}

void TStklGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    QTableWidget::mouseDoubleClickEvent(e);
    form_->STKLGridDblClick();
}

void TStklGrid::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::RightButton) {
        const QModelIndex i = indexAt(e->position().toPoint());
        if (i.isValid() && i.row() < form_->RowCount() && !selectionModel()->isSelected(i))
            setCurrentCell(i.row(), i.column());
        if (form_->PumZusatdat)
            form_->PumZusatdat->popup(e->globalPosition().toPoint());
        return;
    }
    QTableWidget::mousePressEvent(e);
    // A click on another cell hides the combos; with the extra-data panel
    // open the panel's page keeps the focus.
    if (!form_->Zusatzdaten->isHidden())
        form_->Zusatzdaten->setFocus();
}

void TStklGrid::mouseReleaseEvent(QMouseEvent* e)
{
    QTableWidget::mouseReleaseEvent(e);
    form_->UpdateScrollGauges(this);
}

// ---------------------------------------------------------------- creation

struct TFormAuftr::Layouts {
    TGridLayout Stkl{"Auftrag", "STKL", 8, {}, {}};
};

TFormAuftr::TFormAuftr(QWidget* Owner)
    : QWidget(Owner, Qt::Widget), layouts_(new Layouts), ui_(std::make_unique<WindowUi>(this))
{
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

    BookingEnabled = ReadIniBool("Auftrag", "Reservieren", false, KonfigDatei);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Page = new TZEQSeiteControl(this);
    Page->setObjectName(QStringLiteral("Page"));
    Page->SetColor(FormColor);
    layout->addWidget(Page);
    AuftrStucklist = new TZEQSeite(Page);
    AuftrStucklist->setObjectName(QStringLiteral("AuftrStucklist"));
    Settings = new TSettingsPage(Page);
    AuftrEinst2 = Settings;

    Label151 = new QLabel(this);
    Label151->setObjectName(QStringLiteral("Label151"));
    QFont lf(Q(StdFont));
    lf.setBold(true);
    Label151->setFont(lf);
    Label151->setStyleSheet(QStringLiteral("color: grey"));

    BuildStucklistPage();
    BuildSettingsPage();
    run_ = std::make_unique<TRunController>(doc_, this);
    run_->Ui = ui_.get();
    Results = new TResultsPage(doc_, *run_, Page);
    AuftrErgebniss = Results;
    Materialien = Results->Materialien;
    ButtonSPlan = Results->ButtonSPlan;
    ButtonEAInf = Results->ButtonEAInf;
    SPlan = Results->SPlan;
    SchnittplanBox = Results->SchnittplanBox;
    Platte = Results->Platte;
    Matverbrauchsinfo = Results->Matverbrauchsinfo;
    MVLGrid = Results->MVLGrid;
    MVLSpaltenea = Results->MVLSpaltenea;
    BuildPanels();

    ZEQRPanelClickBm8 = MakeButton(this, "ZEQRPanelClickBm8", QRect(width() - 5 - 30, 2, 30, 30));
    ZEQRPanelClickBm8->SetCaption("X");
    Bind(ZEQRPanelClickBm8, [this] { close(); });

    // Step 4: without booking the booking group stays hidden.
    GroupBox1->setVisible(BookingEnabled);
    if (OfficeMode) {
        for (QComboBox* c : {Material, Bezeichnung}) {
            QFont f = c->font();
            f.setPointSize(10);
            c->setFont(f);
        }
    }
    Page->SetActivePage(AuftrStucklist);

    OrderFileHandle = -1;
    ++AuftrFormCount;
    Tag = AuftrFormCount;
    setObjectName(AuftrFormCount > 1 ? QStringLiteral("FormAuftr_%1").arg(AuftrFormCount - 1)
                                     : QStringLiteral("FormAuftr"));
    setWindowTitle(Q(LangText("FormMain", "MMAuftr")));
    ShowExtraDataPanel(false);
    ApplyLanguageTexts();
    SettingsEditsActive = false;

    doc_.OrderFileName = UnbekanntName;
    LoadDesignationList();
    LoadCoatingList();
    FillMaterialCombo();
    Blockfarbe = ReadIniInt("Auftrag", "blockfarbe", 12639424, KonfigDatei);
    Fullteilfarbe = ReadIniInt("Auftrag", "fullteilfarbe", 12632256, KonfigDatei);
    Elementfarbe = ReadIniInt("Auftrag", "elementfarbe", 15780518, KonfigDatei);
    Restfarbe = ReadIniInt("Auftrag", "restfarbe", 8421376, KonfigDatei);
    Results->Colours = {Blockfarbe, Fullteilfarbe, Elementfarbe, Restfarbe};

    ReloadLayout();
    SetOrderStripPictures(this);
    UpdateScrollGauges(STKLGrid);
    UpdateScrollGauges(MVLGrid);
    UpdateScrollGauges(ErrorGrid);
}

void TFormAuftr::BuildPanels()
{
    RunPnl = new TRunPanel(*run_, this);
    MatWahlOPtiPnl = RunPnl;
    OMaterialien = RunPnl->OMaterialien;
    OptiBar = RunPnl->OptiBar;
    OptiMeldung = RunPnl->OptiMeldung;
    Button2 = RunPnl->Button2;
    Button3 = RunPnl->Button3;
    Button4 = RunPnl->Button4;
    abwahl1 = RunPnl->abwahl1;
    connect(RunPnl, &TRunPanel::startRequested, this, [this](const std::vector<std::string>& t) { StartRun(t); });
    connect(RunPnl, &TRunPanel::closed, this, [this] { RunPanelClosed(); });
    connect(RunPnl, &TRunPanel::finished, this, [this] { RunSucceeded(); });

    Errors = new TErrorPanel(*run_, this);
    Errorpnl = Errors;
    ErrorGrid = Errors->ErrorGrid;
    Button7 = Errors->Button7;
    Button8 = Errors->Button8;
    connect(RunPnl, &TRunPanel::failedWithErrors, Errors, &TErrorPanel::FillErrorGrid);
    connect(Errors, &TErrorPanel::elementChosen, this, [this](int id) { ShowErrorRow(id); });
    connect(Errors, &TErrorPanel::blockChosen, this, [this] { ChosenErrorRow = -1; FillStklGrid(); });
    connect(Errors, &TErrorPanel::emptyRowChosen, this, [this] { ChosenErrorRow = -1; FillStklGrid(); });
}

void TFormAuftr::BuildStucklistPage()
{
    auto* strip = new QWidget(AuftrStucklist);
    strip->setObjectName(QStringLiteral("StripPanel"));
    strip->setFixedWidth(33);
    int y = 0;
    auto add = [&](TZEQRPanelClickBm*& b, const char* name, bool shown) {
        b = MakeButton(strip, name, QRect(1, y, 31, 31), shown);
        if (!shown)
            b->setEnabled(false);
        y += 33;
    };
    add(optibutton, "optibutton", true);
    add(zusdatbutton, "zusdatbutton", false);
    add(matbutton, "matbutton", true);
    add(testbutton, "testbutton", false);
    add(errorlistbutton, "errorlistbutton", false);
    add(copybutton, "copybutton", true);
    add(pastebutton, "pastebutton", true);
    add(delbutton, "delbutton", true);
    add(printbutton, "printbutton", true);
    add(Listdef, "Listdef", false);
    Listdef->setEnabled(true);
    add(Sortauf, "Sortauf", true);
    add(Sortab, "Sortab", true);
    // The print selection, which the main window gives every order window,
    // enables and binds it.
    printbutton->setEnabled(false);
    Bind(optibutton, [this] { AMOptiOptiClick(); });
    Bind(zusdatbutton, [this] { PumZuInfClick(); });
    Bind(matbutton, [this] { Material1Click(); });
    Bind(testbutton, [this] { AMOptiTestenClick(); });
    Bind(errorlistbutton, [this] { AMOptiFehlerlistClick(); });
    Bind(copybutton, [this] { KopieZeileClick(); });
    Bind(pastebutton, [this] { PasteZeileClick(); });
    Bind(delbutton, [this] { DelZeileClick(); });
    Bind(Sortauf, [this] { Sortieren1Click(); });
    Bind(Sortab, [this] { Sortierenabsteigend1Click(); });
    Bind(Listdef, [this] {
        SPaltenPOPUP->popup(mapToGlobal(QPoint(33, 0)));
    });

    STKLGrid = new TStklGrid(this, AuftrStucklist);
    STKLGrid->setObjectName(QStringLiteral("STKLGrid"));
    Grid = STKLGrid;
    connect(STKLGrid, &QTableWidget::currentCellChanged, this,
            [this](int r, int c, int pr, int pc) { GridSelectCell(r, c, pr, pc); });
    connect(STKLGrid->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { CommitStklGrid(); });

    QFont cf(Q(StdFont));
    cf.setBold(true);
    cf.setPixelSize(15);
    Bezeichnung = new QComboBox(STKLGrid->viewport());
    Bezeichnung->setObjectName(QStringLiteral("Bezeichnung"));
    Bezeichnung->setEditable(true);
    Bezeichnung->setInsertPolicy(QComboBox::NoInsert);
    Bezeichnung->setFont(cf);
    Bezeichnung->hide();
    Bezeichnung->installEventFilter(this);
    Bezeichnung->lineEdit()->installEventFilter(this);
    Material = new QComboBox(STKLGrid->viewport());
    Material->setObjectName(QStringLiteral("Material"));
    Material->setEditable(true);
    Material->setInsertPolicy(QComboBox::NoInsert);
    Material->setFont(cf);
    Material->hide();
    Material->installEventFilter(this);
    Material->lineEdit()->installEventFilter(this);

    Zusatzdaten = new QWidget(AuftrStucklist);
    Zusatzdaten->setObjectName(QStringLiteral("Zusatzdaten"));
    auto* zl = new QVBoxLayout(Zusatzdaten);
    auto edit = [&](QLineEdit*& e, const char* name, int max) {
        e = new QLineEdit(Zusatzdaten);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(max);
        e->installEventFilter(this);
        zl->addWidget(e);
    };
    edit(AuftrInfo, "AuftrInfo", 35);
    edit(Zusatzinfo, "Zusatzinfo", 35);
    edit(Info1, "Info1", 50);
    edit(Info2, "Info2", 50);
    edit(Einzelauftragsnummer, "Einzelauftragsnummer", 25);
    Einzelauftragsnummer->hide();
    ZEQRPanelClickBm52 = MakeButton(Zusatzdaten, "ZEQRPanelClickBm52", QRect(0, 0, 31, 31));
    zl->addWidget(ZEQRPanelClickBm52);
    Bind(ZEQRPanelClickBm52, [this] { ZusatzdatenButton1Click(); });

    auto* area = new QWidget(AuftrStucklist);
    auto* row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(strip);
    row->addWidget(STKLGrid, 1);
    // The splitter between the grid and the extra-data panel; its handle
    // goes with the panel.
    Splitter5 = new QSplitter(Qt::Vertical, AuftrStucklist);
    Splitter5->setObjectName(QStringLiteral("Splitter5"));
    Splitter5->setChildrenCollapsible(false);
    Splitter5->addWidget(area);
    Splitter5->addWidget(Zusatzdaten);
    Splitter5->setStretchFactor(0, 1);
    connect(Splitter5, &QSplitter::splitterMoved, this, [this] { zusatzHeight_ = Zusatzdaten->height(); });
    auto* page = new QVBoxLayout(AuftrStucklist);
    page->addWidget(Splitter5, 1);

    PumZusatdat = new QMenu(this);
    PumZusatdat->setObjectName(QStringLiteral("PumZusatdat"));
    SPaltenPOPUP = new QMenu(this);
    SPaltenPOPUP->setObjectName(QStringLiteral("SPaltenPOPUP"));
}

void TFormAuftr::BuildSettingsPage()
{
    TSettingsPage* p = Settings;
    maxSchnittlange = p->maxSchnittlange;
    maxSchnittbreite = p->maxSchnittbreite;
    aussenlange = p->aussenlange;
    Sageblattstarke = p->Sageblattstarke;
    STDSlinks = p->STDSlinks;
    Serienfaktor = p->Serienfaktor;
    connect(p, &TSettingsPage::settingsEdited, this, [this] { StoreOrderSettings(); });

    Booking = new TBookingGroup(doc_, ui_.get(), p);
    Booking->setGeometry(450, 20, 400, 400);
    GroupBox1 = Booking;
    BuchenButton = Booking->BuchenButton;
    Materialbuchen = Booking->Materialbuchen;
    Fullteilebuchen = Booking->Fullteilebuchen;
    BuchungsMaterialien = Booking->BuchungsMaterialien;
}

TFormAuftr::~TFormAuftr()
{
    // The grid outlives this part of the window; focus changes while the
    // widgets are taken down no longer reach it.
    if (STKLGrid)
        STKLGrid->Detach();
    // A run still going on is stopped before the order it works on goes.
    run_.reset();
    if (!closing_ && AuftrFormCount > 0)
        --AuftrFormCount;
    delete layouts_;
}

// ---------------------------------------------------------------- order

void TFormAuftr::SetOrderFileName(const std::string& FileName)
{
    fileName_ = FileName;
    doc_.OrderFileName = FileName;
    doc_.Ord.AuftrDatei = FileName;
    std::string name = fileNamePart(FileName);
    if (const auto dot = name.rfind('.'); dot != std::string::npos)
        name.erase(dot);
    orderName_ = ShortString<200>(name).str();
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

void TFormAuftr::CreateMissingMaterialFiles()
{
    velto::CreateMissingMaterialFiles(doc_.Ord, ui_.get());
}

void TFormAuftr::OrderLoaded()
{
    FinishOrderRead(doc_.Ord, KonfigDatei);
    if (doc_.CollectiveShown)
        fileName_ = doc_.OrderFileName;
    for (const auto& r : doc_.Ord.Elemente)
        AddMaterialRecordIfMissing(doc_.Ord, r->Plakb.str());
    FillStklGrid();
    ShowOrderSettings();
    SettingsEditsActive = true;
    Booking->FillBookingList();
    Results->LoadResults();
    UpdateScrollGauges(STKLGrid);
}

void TFormAuftr::NewOrder(const std::string& FileName)
{
    SetOrderFileName(FileName);
    LoadOrderSettings();
    ShowOrderSettings();
    SettingsEditsActive = true;
    StoreOrderSettings();
    FillStklGrid();
}

bool TFormAuftr::SaveOrder()
{
    if (doc_.CollectiveShown)
        return false;
    CommitStklGrid();
    std::string target = fileName_;
    if (target.empty() || SameTextTrim(target, UnbekanntName)) {
        std::string chosen;
        if (!SaveOrdDialog || !SaveOrdDialog(chosen) || chosen.empty())
            return false;
        std::string base = fileNamePart(chosen);
        if (const auto dot = base.rfind('.'); dot != std::string::npos)
            base.erase(dot);
        if (!IsValidOrderName(base)) {
            ZEQBox1->MessageBox(NoCreat1 + " " + base + " " + NoCreat2, MsgBoxCaption, MB_ICONERROR);
            return false;
        }
        const std::string folder = folderPart(chosen).empty() ? Stucklistenpfad : folderPart(chosen);
        target = joinPath(folder, base + ".S01");
        if (fileExists(target)) {
            const std::string shown = fileNamePart(target);
            if (ZEQBox1->MessageBox(shown + "  " + FileExist1 + "\r" + FileExist2, shown, MB_YESNO | MB_ICONWARNING)
                != IDYES)
                return false;
        }
    }
    return SaveOrderFile(target);
}

bool TFormAuftr::SaveOrderFile(std::string& FileName)
{
    if (doc_.CollectiveShown)
        return false;
    CommitStklGrid();
    if (!velto::SaveOrderFile(doc_, FileName, ui_.get()))
        return false;
    if (FileName != fileName_)
        SetOrderFileName(FileName);
    return true;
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
    return f.size() >= 4 && wildcardMatchNoCase(f.substr(f.size() - 4), ".S00");
}

// ---------------------------------------------------------------- settings

void TFormAuftr::ShowOrderSettings() { Settings->ShowOrderSettings(doc_.Ord.Param); }

void TFormAuftr::StoreOrderSettings()
{
    if (!SettingsEditsActive)
        return;
    Settings->StoreOrderSettings(doc_.Ord.Param);
    CommitStklGrid();
}

void TFormAuftr::ApplyLanguageTexts()
{
    auto t = [](const char* s, const char* k) { return LangText(s, k); };
    auto tip = [](TZEQRPanelClickBm* b, const std::string& text) { b->setToolTip(Q(text)); };
    AuftrStucklist->SetCaption(t("Auftr", "Stucklist"));
    Settings->ApplyLanguageTexts();
    Results->ApplyLanguageTexts();
    tip(optibutton, t("Auftr", "Optimierens"));
    tip(zusdatbutton, t("Auftr", "Zusatzeinst"));
    tip(matbutton, t("FORMMAIN", "MMMatOffnen"));
    tip(copybutton, t("Auftr", "copyzeile"));
    tip(pastebutton, t("Auftr", "pastezeile"));
    tip(delbutton, t("Auftr", "Delzeile"));
    tip(printbutton, t("Auftr", "Drucken"));
    tip(errorlistbutton, t("Auftr", "Fehlerliste"));
    tip(testbutton, t("Auftr", "Stucklisttesten"));
    tip(Listdef, t("Konfig", "Spalte"));
    tip(Sortauf, t("Auftr", "Sortauf"));
    tip(Sortab, t("Auftr", "Sortab"));
    Errors->ApplyLanguageTexts();
    RunPnl->ApplyLanguageTexts();
    AuftrInfo->setPlaceholderText(Q(t("Auftr", "Auftragsinfo")));
    Zusatzinfo->setPlaceholderText(Q(t("Auftr", "Zusatzinfo")));
    Info1->setPlaceholderText(Q(t("Auftr", "Info1")));
    Info2->setPlaceholderText(Q(t("Auftr", "Info2")));
    Einzelauftragsnummer->setPlaceholderText(Q(t("Auftr", "Einzelauftragsnummer")));
    Booking->ApplyLanguageTexts();
    PumZusatdat->clear();
    auto item = [this](const std::string& text, std::function<void()> f) {
        QAction* a = PumZusatdat->addAction(Q(text));
        connect(a, &QAction::triggered, this, f);
        return a;
    };
    QAction* zu = item(t("Auftr", "Zusatzeinst"), [this] { PumZuInfClick(); });
    zu->setVisible(false);
    zu->setEnabled(false);
    item(t("Konfig", "STKL3"), [this] { Material1Click(); });
    item(t("Auftr", "copyzeile"), [this] { KopieZeileClick(); });
    item(t("Auftr", "pastezeile"), [this] { PasteZeileClick(); });
    item(t("Auftr", "Delzeile"), [this] { DelZeileClick(); });
    Spaltenea = PumZusatdat->addMenu(Q(t("Konfig", "Spalte")));
    item(t("Auftr", "Sortauf"), [this] { Sortieren1Click(); });
    item(t("Auftr", "Sortab"), [this] { Sortierenabsteigend1Click(); });
}

void TFormAuftr::LoadDesignationList()
{
    const int fd = ::open(BezeichnungDatei.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    QStringList items;
    std::string line;
    while (ReadFileLine(fd, line) >= 1)
        items << Q(line);
    ::close(fd);
    items.sort(Qt::CaseInsensitive);
    Bezeichnung->addItems(items);
}

void TFormAuftr::LoadCoatingList()
{
    const int fd = ::open(BelagDatei.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    std::string line;
    while (ReadFileLine(fd, line) >= 1)
        doc_.Ord.Belage.emplace_back(line);
    ::close(fd);
}

void TFormAuftr::FillMaterialCombo()
{
    Material->clear();
    for (const std::string& f : listFilesNoCase(Materiallistenpfad, "*.vmf")) {
        std::string name = f;
        if (const auto dot = name.rfind('.'); dot != std::string::npos)
            name.erase(dot);
        Material->addItem(Q(name));
    }
    MatListChanged = false;
}

// ---------------------------------------------------------------- layout

void TFormAuftr::LoadColumnLayout()
{
    // Commit what the grid shows before its columns move.
    if (STKLGrid->rowCount() > 0 && SettingsEditsActive)
        CommitStklGrid();
    LoadGridLayout(*STKLGrid, layouts_->Stkl, DesktopPfad);
    FitDefaultColumnsToTitles();
    Results->LoadColumnLayout(DesktopPfad);
    BuildColumnMenus();
}

void TFormAuftr::FitDefaultColumnsToTitles()
{
    // A column the layout file says nothing about gets the default width,
    // which would cut most titles: it is widened to show its title. Widths
    // the layout file gives are kept as they are.
    auto& cols = layouts_->Stkl.Columns;
    QHeaderView* h = STKLGrid->horizontalHeader();
    for (std::size_t c = 0; c < cols.Key.size() && c < cols.Width.size(); ++c) {
        const int n = cols.Key[c];
        if (n < 1 || cols.Width[c] < 0
            || !ReadIniStr("Auftrag", "STKL" + std::to_string(n), "", DesktopPfad).empty())
            continue;
        const QString text = STKLGrid->model()->headerData(static_cast<int>(c), Qt::Horizontal).toString();
        const int title = h->fontMetrics().horizontalAdvance(text)
                          + 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h) + 6;
        if (title > cols.Width[c]) {
            cols.Width[c] = title;
            STKLGrid->setColumnWidth(static_cast<int>(c), title);
        }
    }
}

void TFormAuftr::BuildColumnMenus()
{
    // The column submenu of the grid's popup and the column popup of the
    // strip's Listdef button hold the same items.
    const auto& keys = layouts_->Stkl.Columns.Key;
    for (auto [menu, prefix] : {std::pair{Spaltenea, "STKLp"}, std::pair{SPaltenPOPUP, "STKLpx"}}) {
        if (!menu)
            continue;
        menu->clear();
        for (std::size_t c = 0; c < keys.size(); ++c) {
            const int n = keys[c];
            if (n < 1)
                continue;
            QAction* a = menu->addAction(Q(LangText("Konfig", "STKL" + std::to_string(n))));
            a->setObjectName(Q(prefix + std::to_string(n)));
            a->setCheckable(true);
            a->setChecked(!STKLGrid->isColumnHidden(static_cast<int>(c)));
            connect(a, &QAction::triggered, this, [this, n] { ToggleColumn(n); });
        }
    }
}

void TFormAuftr::ToggleColumn(int n)
{
    const int c = GridColumn(n);
    if (c < 0)
        return;
    const bool show = STKLGrid->isColumnHidden(c);
    STKLGrid->setColumnHidden(c, !show);
    if (show)
        STKLGrid->setColumnWidth(c, 60);
    // Both column menus show the column's new state.
    for (QMenu* menu : {Spaltenea, SPaltenPOPUP})
        for (const std::string& name : {"STKLp" + std::to_string(n), "STKLpx" + std::to_string(n)})
            if (QAction* a = menu ? menu->findChild<QAction*>(Q(name)) : nullptr)
                a->setChecked(show);
}

void TFormAuftr::ReloadLayout()
{
    ReadStklColumnMap(stklMap_, DesktopPfad, StatusDatei);
    ReadMvlColumnMap(mvlMap_, DesktopPfad, StatusDatei);
    LoadColumnLayout();
    zusatzHeight_ = std::max(0, ReadIniInt("Auftrag", "SplitterZusDatGrosse", 381, DesktopPfad));
    FillStklGrid();
    UpdateScrollGauges(STKLGrid);
    UpdateScrollGauges(MVLGrid);
    UpdateScrollGauges(ErrorGrid);
}

void TFormAuftr::SaveColumnLayout(const std::string& DeskFile)
{
    SaveGridLayout(*STKLGrid, layouts_->Stkl, DeskFile);
    Results->SaveColumnLayout(DeskFile);
    WriteIniInt("Auftrag", "SplitterZusDatGrosse", zusatzHeight_, DesktopPfad);
}

int TFormAuftr::LogicalColumn(int Col) const
{
    const auto& keys = layouts_->Stkl.Columns.Key;
    if (Col < 0 || Col >= static_cast<int>(keys.size()))
        return 0;
    return std::max(0, keys[static_cast<std::size_t>(Col)]);
}

int TFormAuftr::GridColumn(int n) const
{
    const auto& keys = layouts_->Stkl.Columns.Key;
    const auto it = std::find(keys.begin(), keys.end(), n);
    return it == keys.end() ? -1 : static_cast<int>(it - keys.begin());
}

int TFormAuftr::ColumnKind(int Col) const
{
    const int n = LogicalColumn(Col);
    return n > 0 ? stklMap_[static_cast<std::size_t>(n - 1)].Kind : KindText;
}

// ---------------------------------------------------------------- cells

void TFormAuftr::SetCell(int Row, int Col, const std::string& Text)
{
    if (Row < 0 || Col < 0 || Row >= STKLGrid->rowCount() || Col >= STKLGrid->columnCount())
        return;
    QTableWidgetItem* it = STKLGrid->item(Row, Col);
    if (!it) {
        it = new QTableWidgetItem;
        STKLGrid->setItem(Row, Col, it);
    }
    it->setText(Q(Text));
    if (LogicalColumn(Col) == StklDrehbar) {
        it->setTextAlignment(Qt::AlignCenter);
        QFont f = it->font();
        f.setBold(true);
        it->setFont(f);
    }
}

std::string TFormAuftr::Cell(int Row, int Col) const
{
    const QTableWidgetItem* it = STKLGrid->item(Row, Col);
    return it ? S(it->text()) : std::string();
}

std::string TFormAuftr::CellText(int Row, int n) const
{
    const int c = GridColumn(n);
    return c < 0 ? std::string() : Cell(Row, c);
}

void TFormAuftr::SetCursor(int Row, int Col)
{
    STKLGrid->setCurrentCell(Row, Col);
}

void TFormAuftr::CloseEditor()
{
    editorOpen_ = false;
}

void TFormAuftr::RememberCell()
{
    rememberedCol_ = STKLGrid->currentColumn();
    rememberedRow_ = STKLGrid->currentRow();
    rememberedText_ = Cell(rememberedRow_, rememberedCol_);
}

void TFormAuftr::FillStklGrid()
{
    filling_ = true;
    const int col = STKLGrid->currentColumn();
    const int top = STKLGrid->currentRow();
    STKLGrid->clearContents();
    const int count = RowCount();
    STKLGrid->setRowCount(count + 1);
    Label151->setText(Q(std::to_string(count) + " " + LangText("Auftr", "Elemente")));
    Label151->adjustSize();
    Label151->move(width() - Label151->width() - 45, 8);
    for (int i = 0; i < count; ++i)
        for (int n = 1; n <= 8; ++n) {
            const int c = GridColumn(n);
            if (c >= 0)
                SetCell(i, c, StklCellText(*doc_.Ord.Elemente[static_cast<std::size_t>(i)], n));
        }
    for (int c = 0; c < STKLGrid->columnCount(); ++c)
        if (!STKLGrid->item(count, c))
            STKLGrid->setItem(count, c, new QTableWidgetItem);
    // Rows drawn in the colours of the extra-data row and the chosen error row.
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < STKLGrid->columnCount(); ++c)
            if (QTableWidgetItem* it = STKLGrid->item(i, c)) {
                it->setForeground(i + 1 == ChosenErrorRow ? Qt::red : Qt::black);
                if (!Zusatzdaten->isHidden() && i + 1 == ExtraDataRow)
                    it->setBackground(ToQColor(FormColor));
            }
    editing_ = false;
    CloseEditor();
    const int row = top >= 0 && top < STKLGrid->rowCount() ? top : STKLGrid->rowCount() - 1;
    STKLGrid->setCurrentCell(row, std::max(0, col));
    filling_ = false;
}

void TFormAuftr::CommitStklGrid()
{
    if (!commitFlag_)
        return;
    for (int i = 0; i < RowCount() && i < STKLGrid->rowCount(); ++i)
        for (int n = 1; n <= 8; ++n) {
            const int c = GridColumn(n);
            if (c >= 0)
                StoreStklCell(*doc_.Ord.Elemente[static_cast<std::size_t>(i)], n, Cell(i, c));
        }
}

void TFormAuftr::STKLGridSetEditText(int Col, int Row, const std::string& Text)
{
    if (doc_.CollectiveShown) {
        editing_ = false;
        CloseEditor();
        return;
    }
    const int n = LogicalColumn(Col);
    if (n > 0) {
        bool beep = false;
        const std::string limited = LimitStklCell(n, Text, beep);
        if (beep)
            Beep();
        if (limited != Text)
            SetCell(Row, Col, limited);
        CommitStklGrid();
    }
}

bool TFormAuftr::RowInBlock(int Row) const
{
    return Row >= 0 && Row < RowCount() && doc_.Ord.Elemente[static_cast<std::size_t>(Row)]->Blockteil;
}

void TFormAuftr::BlockMessage()
{
    ZEQBox1->MessageBox(ElistBlockteil, ProgName, MB_ICONINFORMATION);
}

// ---------------------------------------------------------------- keys

void TFormAuftr::GridSTKLKeyDown(QKeyEvent* e, bool& Consumed)
{
    const int key = e->key();
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const int row = STKLGrid->currentRow();
    const int col = STKLGrid->currentColumn();
    const bool withinRows = row >= 0 && row < RowCount();
    const int n = LogicalColumn(col);
    // 1. The editor is locked.
    if (!Zusatzdaten->isHidden() || doc_.CollectiveShown) {
        editing_ = false;
        CloseEditor();
        Consumed = true;
        return;
    }
    // 2.
    if (ChosenErrorRow != -1) {
        ChosenErrorRow = -1;
        FillStklGrid();
    }
    editing_ = ColumnKind(col) != KindTick;
    if (key == Qt::Key_Shift)
        editing_ = false;
    // 3. The combo boxes of the designation and material columns: a key
    // opens the list over the cell. A typed character becomes the combo's
    // text, as it would replace the text of any other cell; other keys open
    // it on the cell's text. Tab and Escape move on or leave as elsewhere.
    const bool opensCombo = !ctrl && !IsArrow(key) && !IsModifierKey(key) && key != Qt::Key_Tab
                            && key != Qt::Key_Backtab && key != Qt::Key_Escape;
    if (opensCombo && withinRows) {
        QComboBox* box = ComboOfColumn(n);
        // An open editor holding text in the designation column keeps its
        // text (the key goes on).
        if (box == Bezeichnung && editorOpen_ && !TrimText(Cell(row, col)).empty())
            box = nullptr;
        if (box && box->isHidden()) {
            Consumed = true;
            if (RowInBlock(row)) {
                editing_ = false;
                BlockMessage();
                return;
            }
            const char32_t ch = KeyChar(e);
            const QString typed = ch >= 32 ? e->text() : QString();
            PlaceComboOverCell(box, typed.isEmpty() ? nullptr : &typed);
            return;
        }
    }
    // 4.
    if (ctrl) {
        switch (key) {
        case Qt::Key_O: AMOptiOptiClick(); Consumed = true; return;
        case Qt::Key_M: Material1Click(); Consumed = true; return;
        case Qt::Key_C: KopieZeileClick(); Consumed = true; return;
        case Qt::Key_V: PasteZeileClick(); Consumed = true; return;
        default: break;
        }
    }
    // 5. Tick keys.
    if (ColumnKind(col) == KindTick && withinRows
        && (key == Qt::Key_Space || key == Qt::Key_1 || key == Qt::Key_0)) {
        if (n == StklDrehbar) {
            TSTKL& r = *doc_.Ord.Elemente[static_cast<std::size_t>(row)];
            const bool value = key == Qt::Key_Space ? !r.drehbar : key == Qt::Key_1;
            r.drehbar = value;
            SetCell(row, col, value ? "X" : "");
        }
        Consumed = true;
        return;
    }
    // 6.
    if (key == Qt::Key_Delete) {
        if (!editorOpen_ && RowCount() > 0 && withinRows)
            DeleteRows(true);
        Consumed = true;
        return;
    }
    // 7. Enter, and Tab as well, takes the cell and moves on along the
    // Enter path.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || (key == Qt::Key_Tab && !ctrl)) && withinRows) {
        EnterPressed = true;
        const std::string text = Cell(row, col);
        bool movesOnly = false;
        switch (ColumnKind(col)) {
        case KindInteger:
            SetCell(row, col, CommitIntegerText(text, rememberedText_, movesOnly));
            break;
        case KindLength:
            SetCell(row, col, CommitLengthText(text, rememberedText_, movesOnly));
            break;
        case KindText:
            if (n == StklTeilbez)
                AddDesignation(text);
            else if (n == StklPlakb) {
                AddMaterialRecordIfMissing(doc_.Ord, TrimText(text));
                doc_.Ord.Elemente[static_cast<std::size_t>(row)]->Plakb = TrimText(text);
                RemoveUnusedMaterialRecords(doc_.Ord);
            }
            break;
        default:
            break;
        }
        AdvanceStklCell();
        CommitStklGrid();
        editing_ = false;
        Consumed = true;
        return;
    }
    // 8.
    EnterPressed = false;
    if (key == Qt::Key_Backspace || IsArrow(key))
        editing_ = true;
}

void TFormAuftr::NewRowFromKey()
{
    auto r = std::make_unique<TSTKL>();
    InitSTKL(*r);
    r->drehbar = false;
    // The next id after the highest: the last row in list order need not
    // hold the highest id, and companion lines find rows by id.
    r->Nr = HighestRowId(doc_.Ord) + 1;
    doc_.Ord.Elemente.push_back(std::move(r));
    const int row = RowCount() - 1;
    filling_ = true;
    STKLGrid->insertRow(row);
    for (int c = 0; c < STKLGrid->columnCount(); ++c)
        STKLGrid->setItem(row, c, new QTableWidgetItem);
    PrefillNewRow(row);
    const int c1 = GridColumn(StklElnr);
    if (stklMap_[0].InputMode == 1 && RowCount() >= 2 && c1 >= 0) {
        const int prev = doc_.Ord.Elemente[static_cast<std::size_t>(row - 1)]->ElNr;
        SetCell(row, c1, std::to_string(prev + 1));
    }
    CommitStklGrid();
    STKLGrid->setCurrentCell(row, STKLGrid->currentColumn());
    filling_ = false;
    ApplyMaterialRotation(doc_.Ord.Elemente.back()->Plakb.str());
    AddMaterialRecordIfMissing(doc_.Ord, doc_.Ord.Elemente.back()->Plakb.str());
    RemoveUnusedMaterialRecords(doc_.Ord);
    Label151->setText(Q(std::to_string(RowCount()) + " " + LangText("Auftr", "Elemente")));
}

void TFormAuftr::PrefillNewRow(int Row)
{
    for (int n = 1; n <= 8; ++n) {
        const int c = GridColumn(n);
        if (c < 0)
            continue;
        const std::string above = Row > 0 ? Cell(Row - 1, c) : std::string();
        const int mode = stklMap_[static_cast<std::size_t>(n - 1)].InputMode;
        SetCell(Row, c, PrefillCell(n, mode, Row > 0 ? &above : nullptr));
    }
}

void TFormAuftr::STKLGridKeyPress(char32_t Key)
{
    if (doc_.CollectiveShown) {
        editing_ = false;
        CloseEditor();
        return;
    }
    int row = STKLGrid->currentRow();
    const int col = STKLGrid->currentColumn();
    if (row == RowCount() && newRowFlag_) {
        NewRowFromKey();
        row = STKLGrid->currentRow();
        // The first key of a new row in a combo column opens the list with
        // the key as its text.
        if (QComboBox* box = ComboOfColumn(LogicalColumn(col)); box && Key >= 32 && row < RowCount()) {
            const QString typed = QString::fromUcs4(&Key, 1);
            PlaceComboOverCell(box, &typed);
            return;
        }
    }
    if (row >= RowCount() || col < 0)
        return;
    const int kind = ColumnKind(col);
    const bool accepted = KindAcceptsChar(kind, Key) && !(kind == KindText && Key == 13);
    if (!accepted) {
        editing_ = false;
        CloseEditor();
        return;
    }
    if (RowCount() > 0 && Zusatzdaten->isHidden() && RowInBlock(row)) {
        editing_ = false;
        BlockMessage();
        FillStklGrid();
        return;
    }
    if (kind == KindTick)
        return;
    editing_ = true;
    // The in-place editor: the first character replaces the cell's text.
    if (Key == 13 || Key == 27 || Key == 9)
        return;
    std::string text;
    if (!editorOpen_) {
        RememberCell();
        editorOpen_ = true;
        text = Key == 8 ? std::string() : Utf8(Key);
    } else {
        text = Cell(row, col);
        text = Key == 8 ? DropLastChar(text) : text + Utf8(Key);
    }
    SetCell(row, col, text);
    STKLGridSetEditText(col, row, text);
}

void TFormAuftr::STKLGridKeyUp()
{
    newRowFlag_ = true;
    if (doc_.CollectiveShown) {
        editing_ = false;
        CloseEditor();
    }
}

void TFormAuftr::STKLGridEnter()
{
    if (doc_.CollectiveShown) {
        editing_ = false;
        CloseEditor();
        return;
    }
    newRowFlag_ = true;
}

void TFormAuftr::STKLGridExit()
{
    // The combos take the focus while their cell stays remembered.
    QWidget* f = QApplication::focusWidget();
    if (f && (Bezeichnung->isAncestorOf(f) || Material->isAncestorOf(f) || f == Bezeichnung || f == Material))
        return;
    rememberedCol_ = -1;
    rememberedRow_ = -1;
    rememberedText_.clear();
}

void TFormAuftr::GridSelectCell(int Row, int Col, int PrevRow, int PrevCol)
{
    if (filling_ || Row < 0 || Col < 0)
        return;
    // 1. Hidden columns cannot be selected.
    if (STKLGrid->isColumnHidden(Col)) {
        const int step = Col > PrevCol ? 1 : -1;
        for (int c = Col + step; c >= 0 && c < STKLGrid->columnCount(); c += step)
            if (!STKLGrid->isColumnHidden(c)) {
                STKLGrid->setCurrentCell(Row, c);
                return;
            }
        for (int c = Col - step; c >= 0 && c < STKLGrid->columnCount(); c -= step)
            if (!STKLGrid->isColumnHidden(c)) {
                STKLGrid->setCurrentCell(Row, c);
                return;
            }
        return;
    }
    // 2.
    if (doc_.CollectiveShown) {
        editing_ = false;
        CloseEditor();
        return;
    }
    const bool moved = Row != PrevRow || Col != PrevCol;
    if (moved)
        CloseEditor();
    // 3.
    if (Col != rememberedCol_ || Row != rememberedRow_) {
        if (!Bezeichnung->hasFocus() && !Bezeichnung->lineEdit()->hasFocus())
            Bezeichnung->hide();
        if (!Material->hasFocus() && !Material->lineEdit()->hasFocus())
            Material->hide();
    }
    // 4. An edit left without Enter is undone in the grid and in the row.
    if (rememberedCol_ >= 0 && rememberedRow_ >= 0 && moved) {
        if (Row < RowCount() && !EnterPressed && !rememberedText_.empty()
            && (rememberedRow_ != Row || rememberedCol_ != Col) && rememberedRow_ < RowCount()) {
            SetCell(rememberedRow_, rememberedCol_, rememberedText_);
            CommitStklGrid();
            rememberedCol_ = rememberedRow_ = -1;
            rememberedText_.clear();
        }
    }
    // 5.
    if (!Zusatzdaten->isHidden() && Row + 1 != ExtraDataRow) {
        if (Row >= RowCount()) {
            ShowExtraDataPanel(false);
        } else {
            StoreRowInfo();
            ExtraDataRow = Row + 1;
            ShowRowInfo();
        }
    }
}

void TFormAuftr::AdvanceStklCell()
{
    editing_ = false;
    CloseEditor();
    QHeaderView* h = STKLGrid->horizontalHeader();
    const int C = STKLGrid->columnCount();
    int row = STKLGrid->currentRow();
    int v = h->visualIndex(STKLGrid->currentColumn());
    auto finish = [&](int r, int visual) {
        filling_ = true;
        STKLGrid->setCurrentCell(r, h->logicalIndex(std::clamp(visual, 0, C - 1)));
        filling_ = false;
        RememberCell();
    };
    if (v == C - 1) {
        finish(row >= STKLGrid->rowCount() - 1 ? 0 : row + 1, 0);
        return;
    }
    for (int k = 1; k <= C - 1; ++k) {
        for (int n = 1; n <= 8; ++n) {
            const int gc = GridColumn(n);
            if (gc < 0)
                continue;
            const TStklColumn& m = stklMap_[static_cast<std::size_t>(n - 1)];
            const int vn = h->visualIndex(gc);
            const bool hidden = STKLGrid->isColumnHidden(gc);
            if (vn == C - 1 || hidden) {
                if (m.Skip == 1) {
                    newRowFlag_ = false;
                    finish(std::min(row + 1, STKLGrid->rowCount() - 1), 0);
                    return;
                }
                v = C - 1;
            }
            if (vn == v + k) {
                if (m.Skip == -1 && !hidden) {
                    finish(row, vn);
                    return;
                }
                break;
            }
        }
    }
    finish(row, v);
}

// ---------------------------------------------------------------- combos

QComboBox* TFormAuftr::ComboOfColumn(int n) const
{
    if (n == StklPlakb)
        return Material;
    if (n == StklTeilbez && doc_.Ord.Param.Bezeichnungsliste)
        return Bezeichnung;
    return nullptr;
}

void TFormAuftr::PlaceComboOverCell(QComboBox* Box, const QString* Typed)
{
    const int row = STKLGrid->currentRow(), col = STKLGrid->currentColumn();
    RememberCell();
    const QRect r = STKLGrid->visualRect(STKLGrid->model()->index(row, col));
    if (Box == Material && MatListChanged)
        FillMaterialCombo();
    // At least wide enough for the longest entry: a narrow column must not
    // cut the names the list offers.
    const int width = std::max(STKLGrid->columnWidth(col), Box->sizeHint().width());
    Box->setGeometry(r.left(), r.top(), width, std::max(r.height(), 24));
    Box->view()->setMinimumWidth(width);
    Box->setEditText(Typed ? *Typed : Q(Cell(row, col)));
    Box->show();
    Box->raise();
    Box->setFocus();
    if (!Typed)
        Box->lineEdit()->selectAll();
}

void TFormAuftr::HideCombo(QComboBox* Box)
{
    // The grid takes the focus before the combo goes: a focused widget that
    // hides passes the focus on with a Tab, which the grid would take as a
    // move to the next cell.
    const QScopedValueRollback closing(comboClosing_, true);
    QWidget* f = QApplication::focusWidget();
    if (f && (f == Box || Box->isAncestorOf(f)))
        STKLGrid->setFocus();
    Box->hide();
}

bool TFormAuftr::AddDesignation(const std::string& Text)
{
    if (TrimText(Text).empty())
        return false;
    for (int i = 0; i < Bezeichnung->count(); ++i)
        if (SameTextTrim(S(Bezeichnung->itemText(i)), Text))
            return false;
    Bezeichnung->addItem(Q(Text));
    Bezeichnung->model()->sort(0);
    return true;
}

void TFormAuftr::DesignationEnter()
{
    const int row = rememberedRow_, col = rememberedCol_;
    const std::string text = S(Bezeichnung->currentText());
    if (row >= 0 && row < RowCount() && col >= 0) {
        SetCell(row, col, text);
        doc_.Ord.Elemente[static_cast<std::size_t>(row)]->Teilbez = text;
    }
    AddDesignation(text);
    HideCombo(Bezeichnung);
    STKLGrid->setFocus();
    AdvanceStklCell();
}

void TFormAuftr::MaterialEnter()
{
    const int row = rememberedRow_, col = rememberedCol_;
    const std::string text = S(Material->currentText());
    if (row >= 0 && row < RowCount() && col >= 0) {
        SetCell(row, col, text);
        doc_.Ord.Elemente[static_cast<std::size_t>(row)]->Plakb = text;
    }
    materialFlag_ = true;
    TListExit();
}

void TFormAuftr::TListExit()
{
    if (Material->isHidden())
        return;
    HideCombo(Material);
    const int row = rememberedRow_;
    if (materialFlag_ && row >= 0 && row < RowCount()) {
        const std::string text = S(Material->currentText());
        AddMaterialRecordIfMissing(doc_.Ord, text);
        doc_.Ord.Elemente[static_cast<std::size_t>(row)]->Plakb = text;
        ApplyMaterialRotation(text);
        RemoveUnusedMaterialRecords(doc_.Ord);
    }
    materialFlag_ = false;
    STKLGrid->setFocus();
    STKLGrid->raise();
    if (row >= 0)
        STKLGrid->setCurrentCell(row, rememberedCol_);
    AdvanceStklCell();
}

void TFormAuftr::ApplyMaterialRotation(const std::string& Material)
{
    const int v = ReadMaterialRotation(TrimText(Material));
    const int row = STKLGrid->currentRow();
    if (v < 0 || row < 0 || row >= RowCount())
        return;
    TSTKL& r = *doc_.Ord.Elemente[static_cast<std::size_t>(row)];
    if (v == 0)
        r.drehbar = false;
    else if (v == 1 || v == 2)
        r.drehbar = true;
    const int c = GridColumn(StklDrehbar);
    if (c >= 0)
        SetCell(row, c, r.drehbar ? "X" : "");
}

bool TFormAuftr::eventFilter(QObject* o, QEvent* e)
{
    const bool bez = o == Bezeichnung || o == Bezeichnung->lineEdit();
    const bool mat = o == Material || o == Material->lineEdit();
    if ((bez || mat) && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const int key = k->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) {
            if (bez)
                DesignationEnter();
            else
                MaterialEnter();
            return true;
        }
        if (key == Qt::Key_Escape) {
            if (mat) {
                Material->setEditText(QString());
                materialFlag_ = false;
                TListExit();
            } else {
                HideCombo(Bezeichnung);
                STKLGrid->setFocus();
            }
            return true;
        }
        if (key == Qt::Key_Delete && bez && Bezeichnung->currentIndex() >= 0) {
            Bezeichnung->removeItem(Bezeichnung->currentIndex());
            return true;
        }
    }
    if ((bez || mat) && e->type() == QEvent::MouseButtonDblClick) {
        if (bez)
            DesignationEnter();
        else
            MaterialEnter();
        return true;
    }
    if (e->type() == QEvent::FocusOut && !comboClosing_
        && (o == Bezeichnung->lineEdit() || o == Material->lineEdit())) {
        QWidget* f = QApplication::focusWidget();
        const bool inside = f && (f == Bezeichnung || f == Material || Bezeichnung->isAncestorOf(f)
                                  || Material->isAncestorOf(f) || (f->window() != window()));
        if (!inside) {
            if (mat)
                TListExit();
            else if (!Bezeichnung->isHidden()) {
                HideCombo(Bezeichnung);
                AdvanceStklCell();
                STKLGrid->setFocus();
            }
        }
    }
    // The extra-data edits: Enter moves on like Tab; leaving stores.
    for (QLineEdit* ed : {AuftrInfo, Zusatzinfo, Info1, Info2, Einzelauftragsnummer}) {
        if (o != ed)
            continue;
        if (e->type() == QEvent::FocusOut)
            StoreRowInfo();
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                PostTab(false);
                return true;
            }
            if (k->key() == Qt::Key_Z && (k->modifiers() & Qt::ControlModifier)) {
                ZusatzdatenButton1Click();
                return true;
            }
        }
    }
    return QWidget::eventFilter(o, e);
}

void TFormAuftr::STKLGridDblClick()
{
    if (!Zusatzdaten->isHidden())
        return;
    const int row = STKLGrid->currentRow(), col = STKLGrid->currentColumn();
    if (RowInBlock(row)) {
        CloseEditor();
        BlockMessage();
        FillStklGrid();
        return;
    }
    if (row == RowCount()) {
        STKLGridKeyPress(13);
        UpdateScrollGauges(STKLGrid);
    }
    const int n = LogicalColumn(col);
    const int r = STKLGrid->currentRow();
    if (r < RowCount()) {
        if (n == StklTeilbez && doc_.Ord.Param.Bezeichnungsliste)
            PlaceComboOverCell(Bezeichnung);
        else if (n == StklPlakb)
            PlaceComboOverCell(Material);
        else if (ColumnKind(col) == KindTick) {
            SetCell(r, col, Cell(r, col) == "X" ? "" : "X");
            CommitStklGrid();
        }
    }
    ChosenErrorRow = -1;
    STKLGrid->viewport()->update();
}

// ---------------------------------------------------------------- row commands

std::vector<int> TFormAuftr::SelectedRows() const
{
    std::vector<int> rows;
    for (const QTableWidgetSelectionRange& r : STKLGrid->selectedRanges())
        for (int i = r.topRow(); i <= r.bottomRow(); ++i)
            if (i < RowCount() && std::find(rows.begin(), rows.end(), i) == rows.end())
                rows.push_back(i);
    if (rows.empty() && STKLGrid->currentRow() >= 0 && STKLGrid->currentRow() < RowCount())
        rows.push_back(STKLGrid->currentRow());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TFormAuftr::KopieZeileClick()
{
    if (!Zusatzdaten->isHidden() || doc_.CollectiveShown || RowCount() == 0)
        return;
    CopyStklRows(doc_.Ord, SelectedRows(), RowClipboard());
}

void TFormAuftr::PasteZeileClick()
{
    if (!Zusatzdaten->isHidden() || doc_.CollectiveShown || RowClipboard().empty())
        return;
    const int row = STKLGrid->currentRow();
    CommitStklGrid();
    PasteStklRows(doc_.Ord, RowClipboard(), row < 0 ? RowCount() : row);
    FillStklGrid();
    UpdateScrollGauges(STKLGrid);
    STKLGrid->setCurrentCell(std::max(0, row), std::max(0, STKLGrid->currentColumn()));
}

void TFormAuftr::DeleteRows(bool AskFirst)
{
    if (RowCount() == 0)
        return;
    if (AskFirst && ZEQBox1->MessageBox(loschenAsk, MsgBoxCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    CommitStklGrid();
    const std::vector<int> rows = SelectedRows();
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (RowInBlock(*it)) {
            BlockMessage();
            continue;
        }
        doc_.Ord.Elemente.erase(doc_.Ord.Elemente.begin() + *it);
    }
    RemoveUnusedMaterialRecords(doc_.Ord);
    commitFlag_ = false;
    FillStklGrid();
    commitFlag_ = true;
    UpdateScrollGauges(STKLGrid);
}

void TFormAuftr::DelZeileClick()
{
    if (!Zusatzdaten->isHidden())
        return;
    const int row = STKLGrid->currentRow();
    if (row < 0 || row >= RowCount())
        return;
    DeleteRows(true);
}

void TFormAuftr::SortCurrentColumn(bool Descending)
{
    const int col = STKLGrid->currentColumn();
    const int n = LogicalColumn(col);
    const int kind = n > 0 ? stklMap_[static_cast<std::size_t>(n - 1)].Kind : KindNone;
    CommitStklGrid();
    std::vector<std::string> keys;
    for (int i = 0; i < RowCount(); ++i)
        keys.push_back(Cell(i, col));
    SortStklRows(doc_.Ord, keys, kind, Descending);
    FillStklGrid();
}

void TFormAuftr::Sortieren1Click() { SortCurrentColumn(false); }
void TFormAuftr::Sortierenabsteigend1Click() { SortCurrentColumn(true); }

void TFormAuftr::Material1Click()
{
    MatListChanged = true;
    const int row = STKLGrid->currentRow();
    ExtraDataRow = row + 1;
    if (row < 0 || row >= RowCount())
        return;
    const std::string material = TrimText(doc_.Ord.Elemente[static_cast<std::size_t>(row)]->Plakb.str());
    if (!MaterialFileExists(material))
        return;
    const std::string file = MaterialFilePath(material);
    bool readOnly = false;
    int fd = -1;
    // Read/write with writers denied: not when another window or program
    // holds the file.
    if (FileRegistry::instance().mayWrite(file))
        fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        if (ZEQBox1->MessageBox(file + " " + Writeprotect1 + "\r" + writeprotect2, MsgBoxCaption,
                                MB_YESNO | MB_ICONWARNING)
            != IDYES)
            return;
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            ZEQBox1->MessageBox(NoZugriff, MsgBoxCaption, MB_ICONERROR);
            return;
        }
        readOnly = true;
    }
    if (OpenMaterialWindow)
        OpenMaterialWindow(file, fd, readOnly);
    else
        ::close(fd);
}

// ---------------------------------------------------------------- extra data

void TFormAuftr::PumZuInfClick()
{
    if (!Zusatzdaten->isHidden()) {
        ZusatzdatenButton1Click();
        return;
    }
    if (doc_.CollectiveShown)
        return;
    HideCombo(Bezeichnung);
    HideCombo(Material);
    const int row = STKLGrid->currentRow();
    if (RowCount() == 0 || row < 0 || row >= RowCount())
        return;
    ShowExtraDataPanel(true);
    Splitter5->setSizes({std::max(0, Splitter5->height() - zusatzHeight_), zusatzHeight_});
    ExtraDataRow = row + 1;
    CloseEditor();
    ShowRowInfo();
    FillStklGrid();
    AuftrInfo->setFocus();
}

void TFormAuftr::ZusatzdatenButton1Click()
{
    StoreRowInfo();
    ShowExtraDataPanel(false);
    const int col = std::max(0, STKLGrid->currentColumn());
    STKLGrid->setFocus();
    FillStklGrid();
    if (ExtraDataRow >= 1)
        STKLGrid->setCurrentCell(ExtraDataRow - 1, col);
}

void TFormAuftr::ShowExtraDataPanel(bool Shown)
{
    Zusatzdaten->setVisible(Shown);
    Splitter5->handle(1)->setVisible(Shown);
}

void TFormAuftr::ShowRowInfo()
{
    if (ExtraDataRow < 1 || ExtraDataRow > RowCount())
        return;
    const TSTKL& r = *doc_.Ord.Elemente[static_cast<std::size_t>(ExtraDataRow - 1)];
    AuftrInfo->setText(Q(r.Auftrag.str()));
    Zusatzinfo->setText(Q(r.Zusinfo.str()));
    Info1->setText(Q(r.TInfo1.str()));
    Info2->setText(Q(r.TInfo2.str()));
    Einzelauftragsnummer->setText(Q(r.AuftrName.str()));
}

void TFormAuftr::StoreRowInfo()
{
    if (!!Zusatzdaten->isHidden() || ExtraDataRow < 1 || ExtraDataRow > RowCount())
        return;
    TSTKL& r = *doc_.Ord.Elemente[static_cast<std::size_t>(ExtraDataRow - 1)];
    r.Auftrag = S(AuftrInfo->text());
    r.Zusinfo = S(Zusatzinfo->text());
    r.TInfo1 = S(Info1->text());
    r.TInfo2 = S(Info2->text());
    r.AuftrName = S(Einzelauftragsnummer->text());
}

void TFormAuftr::UpdateScrollGauges(QTableWidget* G)
{
    // A grid with touch strips has its scroll bars switched off and the
    // strips follow it by themselves; this brings them up to date at once.
    // Without strips, Qt's own bars are shown when the grid does not fit.
    if (!G)
        return;
    if (auto* strips = G->findChild<TTouchScrollStrips*>(QString(), Qt::FindDirectChildrenOnly)) {
        strips->Update();
        return;
    }
    G->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    G->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

// ---------------------------------------------------------------- run

bool TFormAuftr::ResultsShown() const { return run_ && run_->ResultsShown; }

std::vector<std::unique_ptr<TSTKL>>& TFormAuftr::RowClipboard()
{
    static std::vector<std::unique_ptr<TSTKL>> own;
    return SharedRowClipboard ? *SharedRowClipboard : own;
}

bool TFormAuftr::SaveBeforeRun()
{
    if (doc_.CollectiveShown)
        return true;
    if (SameTextTrim(fileName_.empty() ? doc_.OrderFileName : fileName_, UnbekanntName) || fileName_.empty())
        return SaveOrder();
    if (!SaveOrder()) {
        // The order could not be written: the run goes on with the order in
        // memory, but the user learns that the files were not saved.
        ZEQBox1->MessageBox(NoCreat1 + " " + fileNamePart(fileName_) + " " + NoCreat2, MsgBoxCaption, MB_ICONERROR);
    }
    return true;
}

void TFormAuftr::AMOptiOptiClick()
{
    if (!MatWahlOPtiPnl->isHidden() || run_->Running())
        return;
    CommitStklGrid();
    std::vector<std::string> materials;
    TOrdParam& P = doc_.Ord.Param;
    TestLange = P.maxSchnittlange - Currency::fromInt(1);
    TestBreite = P.maxSchnittbreite - Currency::fromInt(1);
    run_->Rand = Currency::fromDouble(STDSlinks->Value());
    if (!run_->OpenPanel(materials)) {
        AMOptiFehlerlistClick();
        return;
    }
    if (!SaveBeforeRun())
        return;
    infoPanelWasVisible_ = !Zusatzdaten->isHidden();
    Page->setEnabled(false);
    RunPnl->Open(materials);
}

void TFormAuftr::AMOptiTestenClick()
{
    TOrdParam& P = doc_.Ord.Param;
    TestLange = P.maxSchnittlange - Currency::fromInt(1);
    TestBreite = P.maxSchnittbreite - Currency::fromInt(1);
    run_->Rand = Currency::fromDouble(STDSlinks->Value());
    if (run_->TestMaterials())
        AMOptiFehlerlistClick();
}

void TFormAuftr::AMOptiFehlerlistClick() { Errors->ShowErrors(); }
void TFormAuftr::Button7Click() { Errors->Button7Click(); }
void TFormAuftr::Button2Click() { RunPnl->Button2Click(); }
void TFormAuftr::abwahl1Click() { RunPnl->abwahl1Click(); }
void TFormAuftr::Button3Click() { RunPnl->Button3Click(); }
void TFormAuftr::Button4Click() { RunPnl->Button4Click(); }
void TFormAuftr::ButtonSPlanClick() { Results->ButtonSPlanClick(); }
void TFormAuftr::ButtonEAInfClick() { Results->ButtonEAInfClick(); }
void TFormAuftr::MaterialienClick() { Results->MaterialienClick(); }
void TFormAuftr::BuchenButtonClick() { Booking->BuchenButtonClick(); }

void TFormAuftr::ShowErrorRow(int Id)
{
    for (int i = 0; i < RowCount(); ++i)
        if (doc_.Ord.Elemente[static_cast<std::size_t>(i)]->Nr == Id) {
            ChosenErrorRow = i + 1;
            Page->SetActivePage(AuftrStucklist);
            FillStklGrid();
            STKLGrid->setCurrentCell(i, std::max(0, STKLGrid->currentColumn()));
            STKLGrid->setFocus();
            return;
        }
}

void TFormAuftr::StartRun(const std::vector<std::string>& Ticked)
{
    Results->ClearForRun();
    FillStklGrid();
    run_->Rand = Currency::fromDouble(STDSlinks->Value());
    run_->Aussenlange = Currency::fromDouble(aussenlange->Value());
    run_->Start(Ticked);
}

void TFormAuftr::RunPanelClosed()
{
    Page->setEnabled(true);
    Booking->FillBookingList();
    Results->FillResults();
}

void TFormAuftr::RunSucceeded()
{
    RunPanelClosed();
    if (ResultsShown()) {
        Page->SetActivePage(AuftrErgebniss);
        Results->ButtonSPlanClick();
    }
}

// ---------------------------------------------------------------- window

void TFormAuftr::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!orderName_.empty())
        setWindowTitle(Q(OrderCaption + " " + orderName_));
    STKLGrid->setFocus();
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
    if (AuftrFormCount <= 0)
        return true;
    if (!MatWahlOPtiPnl->isHidden() || run_->Running())
        return false;
    if (!doc_.CollectiveShown) {
        const int a = ZEQBox1->MessageBox(LangText("Auftr", "SpeichernAsk"), LangText("Mat", "Speichern"),
                                          MB_YESNOCANCEL | MB_ICONQUESTION);
        if (a == IDCANCEL || a == 0)
            return false;
        if (a == IDYES && !SaveOrder())
            return false;
    }
    return true;
}

void TFormAuftr::FormClose()
{
    if (BookingEnabled) {
        const bool open = std::any_of(doc_.Ord.Buchungen.begin(), doc_.Ord.Buchungen.end(),
                                      [](const TBuchung& b) { return !b.Gebucht; });
        if (open
            && ZEQBox1->MessageBox(LangText("Auftr", "BuchenAsk"), LangText("Auftr", "offenebuchungen"),
                                   MB_YESNO | MB_ICONQUESTION)
                   == IDYES) {
            Booking->BookAll();
        }
    }
    // The designation and coating lists go back through the safe writer:
    // a failed write keeps the previous list.
    const int cp = systemCodePage();
    std::string bytes;
    for (int i = 0; i < Bezeichnung->count(); ++i)
        bytes += encodeCodePage(S(Bezeichnung->itemText(i)), cp) + "\r\n";
    if (!BezeichnungDatei.empty())
        writeFileAtomic(BezeichnungDatei, bytes);
    if (!BelagDatei.empty() && fileExists(BelagDatei)) {
        bytes.clear();
        for (const auto& b : doc_.Ord.Belage)
            bytes += encodeCodePage(b.str(), cp) + "\r\n";
        writeFileAtomic(BelagDatei, bytes);
    }
    if (OrderFileHandle >= 0) {
        ::close(OrderFileHandle);
        OrderFileHandle = -1;
    }
    doc_.ReleaseFile();
    setWindowTitle(QString());
}

void TFormAuftr::closeEvent(QCloseEvent* e)
{
    if (closing_) {
        e->accept();
        return;
    }
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    closing_ = true;
    if (AuftrFormCount > 0)
        --AuftrFormCount;
    FormClose();
    e->accept();
}

} // namespace velto
