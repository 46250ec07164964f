#include "app/KonfigForm.h"

#include "common/AppState.h"
#include "app/MainForm.h"
#include "common/Defaults.h"
#include "common/Ini.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/QtText.h"
#include "common/Units.h"
#include "controls/LanguageFont.h"
#include "controls/MmInch.h"
#include "controls/ZEQBox.h"
#include "controls/ZEQCheckbox.h"
#include "controls/ZEQPages.h"
#include "controls/ZEQRadioButton.h"
#include "controls/ZEQSeiten.h"
#include "platform/PathUtil.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QTableWidget>
#include <QTreeView>

#include <cmath>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <variant>

namespace velto {

namespace {

QColor FromBGR(int c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

int ToBGR(const QColor& c)
{
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

TFormKonfig::TColorChooser& ColorChooser()
{
    static TFormKonfig::TColorChooser chooser;
    return chooser;
}

const char* const X = "    X";

// Visits a variant with one lambda per alternative.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// A touch button that shows a picture instead of a caption.
void Pictured(TZEQRPanelClickBm* b, const char* picture)
{
    b->ShowPicture(ControlPicture(QString::fromLatin1(picture)), {34, 6});
}

// Text of an input-option cell holding the mark.
bool HoldsX(const QTableWidgetItem* item)
{
    return item && item->text() == QLatin1String(X);
}

} // namespace

void TFormKonfig::SetColorChooser(TColorChooser Chooser)
{
    ColorChooser() = std::move(Chooser);
}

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
    FolderPickerOpen = false;
}

// ------------------------------------------------------------ creation

QWidget* TFormKonfig::Control(const TKonfigControl& Row)
{
    return std::visit([](auto** slot) -> QWidget* { return *slot; }, Row.Slot);
}

void TFormKonfig::BuildControls()
{
    setObjectName(QStringLiteral("FormKonfig"));
    controls_ = KonfigControlTable(*this);
    std::unordered_map<std::string, QWidget*> byName{{"", this}};
    for (const TKonfigControl& row : controls_) {
        QWidget* parent = byName.at(row.Parent);
        // The member's type is the control's class.
        QWidget* w = std::visit(
            [parent](auto** slot) -> QWidget* {
                *slot = new std::remove_pointer_t<std::remove_pointer_t<decltype(slot)>>(parent);
                return *slot;
            },
            row.Slot);
        w->setObjectName(QString::fromLatin1(row.Name));
        StyleControl(row, w);
        if (!row.Geometry.isNull())
            w->setGeometry(row.Geometry);
        byName[row.Name] = w;
    }
    WireControls();
    SetUpInputOptionGrid();

    // Unit labels beside the length controls. Each holds millimetres and
    // shows the configured unit (the unit step applies it).
    TMmInch* lengths[LengthFields] = {Lange,     Breite,          STDlange,         STDBreite,       STDSlinks,  Flange,
                                      Fbreite,   maxSchnittlange, maxSchnittbreite, Sageblattstarke, aussenlange};
    for (int i = 0; i < LengthFields; ++i) {
        lengths_[i] = lengths[i];
        auto* l = new QLabel(lengths[i]->parentWidget());
        l->setObjectName(QStringLiteral("Unit") + lengths[i]->objectName());
        l->setGeometry(lengths[i]->x() + lengths[i]->width() + 6, lengths[i]->y() + 2, 40, 22);
        UnitLabels[i] = l;
    }
}

void TFormKonfig::StyleControl(const TKonfigControl& Row, QWidget* W)
{
    switch (Row.Kind) {
    case TKonfigKind::PageControl: static_cast<TZEQSeiteControl*>(W)->SetColor(TouchFocusColor); break;
    case TKonfigKind::Page: static_cast<TZEQSeite*>(W)->SetColor(TouchFocusColor); break;
    case TKonfigKind::Picture: static_cast<QLabel*>(W)->setScaledContents(true); break;
    case TKonfigKind::Edit: {
        auto* e = static_cast<QLineEdit*>(W);
        if (Row.Limits.Max > 0)
            e->setMaxLength(static_cast<int>(Row.Limits.Max));
        e->installEventFilter(this);
        break;
    }
    case TKonfigKind::Number: {
        auto* m = static_cast<TMmInch*>(W);
        m->SetValDezMM(Row.Limits.Decimals);
        m->SetMaxValue(Row.Limits.Max);
        m->SetMinValue(Row.Limits.Min);
        break;
    }
    case TKonfigKind::Combo: {
        auto* c = static_cast<QComboBox*>(W);
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        break;
    }
    case TKonfigKind::Button: {
        auto* b = static_cast<TZEQRPanelClickBm*>(W);
        b->SetRBorderStyle(r3D);
        b->SetColor(ButtonColor);
        b->SetTabStop(true);
        b->SetCaptionLeft(8);
        b->SetCaptionTop(std::max(2, Row.Geometry.height() / 2 - 9));
        ApplyTouchButtonConvention(b, true);
        break;
    }
    case TKonfigKind::ColorButton: {
        auto* b = static_cast<TZEQRPanelClickBm*>(W);
        b->SetRBorderStyle(r3D);
        b->SetTabStop(true);
        // The colour buttons show their colour; focus is a frame along the edge.
        b->OnEnter = [b](QObject*) { b->SetRBorderStyle(rSingle); };
        b->OnExit = [b](QObject*) { b->SetRBorderStyle(r3D); };
        b->OnKeyPress = [b](QObject*, char32_t& key) {
            if (key == 13 && b->isVisible())
                b->Click();
        };
        break;
    }
    case TKonfigKind::Check:
    case TKonfigKind::Radio: {
        auto* i = static_cast<TZEQIndicatorBase*>(W);
        i->SetCaptionLeft(28);
        i->SetCaptionTop(5);
        break;
    }
    case TKonfigKind::Panel: {
        auto* p = static_cast<TZEQRPanel*>(W);
        p->SetColor(TouchFocusColor);
        p->SetRBorderStyle(r3D);
        break;
    }
    case TKonfigKind::FolderTree: {
        auto* t = static_cast<QTreeView*>(W);
        shellmodel = new QFileSystemModel(this);
        shellmodel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
        shellmodel->setRootPath(QStringLiteral("/"));
        t->setModel(shellmodel);
        for (int c = 1; c < shellmodel->columnCount(); ++c)
            t->hideColumn(c);
        t->setHeaderHidden(true);
        break;
    }
    case TKonfigKind::Group:
    case TKonfigKind::Label:
    case TKonfigKind::Grid: break;
    }
}

void TFormKonfig::WireControls()
{
    int tag = 0;
    for (TZEQRPanelClickBm* b : {Button1, Button2, Button4, Button5, ZEQRPanelClickBm5}) {
        static const int Tags[] = {1, 2, 4, 5, 6};
        const int t = Tags[tag++];
        b->setProperty("Tag", t);
        b->SetCaption("...");
        b->OnClick = [this, t](QObject*) { ButtonOrdnerClick(t); };
    }
    Masssystemmm->OnClick = [this](QObject*) { MasssystemClick(false); };
    Masssysteminch->OnClick = [this](QObject*) { MasssystemClick(false); };
    Masssystem->hide();
    Savekonfig->OnClick = [this](QObject*) { SavekonfigClick(); };
    Loadkonfig->OnClick = [this](QObject*) { LoadkonfigClick(); };
    ZEQRPanelClickBm1->OnClick = [this](QObject*) { ZEQRPanelClickBm1Click(); };
    ZEQRPanelClickBm3->OnClick = [this](QObject*) { ZEQRPanelClickBm3Click(); };

    Kopfmitte->addItem(QStringLiteral("SZ (Page number)"));
    Kopfrechts->addItems({QStringLiteral("DT(Date Time)"), QStringLiteral("TD (Time Date)")});
    Uberschrift->setText(QStringLiteral("XXXXXXXXXXXXXXX"));
    Uberschrift->setEnabled(false);
    POSButtons[0]->SetCaption("|<<");
    POSButtons[1]->SetCaption(">|<");
    POSButtons[2]->SetCaption(">>|");
    for (int i = 0; i < 3; ++i)
        POSButtons[i]->OnClick = [this, i](QObject*) { ZEQRadioButton3Click(i); };
    // Font buttons: Tag 0 header line, 1 ... 4 free texts, 5 title.
    TZEQRPanelClickBm* fontButtons[] = {ZEQRPanelClickBm11, FontButtons[0], FontButtons[1], FontButtons[2],
                                        FontButtons[3], Uberschriftfont};
    for (int t = 0; t < 6; ++t) {
        TZEQRPanelClickBm* b = fontButtons[t];
        b->setProperty("Tag", t);
        b->SetCaption("...");
        b->OnClick = [this, t](QObject*) {
            QLineEdit* targets[] = {Kopfzeile, Text1, Text2, Text3, Text4, Uberschrift};
            bool ok = false;
            const QFont f = QFontDialog::getFont(&ok, targets[t]->font(), this);
            if (!ok)
                return;
            targets[t]->setFont(f);
            if (t == 0) {
                Kopfmitte->setFont(f);
                Kopfrechts->setFont(f);
            }
        };
    }
    ZEQRPanelClickBm6->SetCaption("...");
    ZEQRPanelClickBm6->OnClick = [this](QObject*) {
        const QString file = QFileDialog::getOpenFileName(this, QString(), Q(ImagesPfad),
                                                          QStringLiteral("*.bmp *.jpg *.jpeg *.png"));
        if (file.isEmpty())
            return;
        QImage img(file);
        if (img.isNull())
            return;
        Image1->setPixmap(QPixmap::fromImage(img));
        const std::string shortName = fileNamePart(S(file));
        Picture->setText(Q(shortName));
        const std::string target = ImagesPfad + shortName;
        if (!fileExists(target))
            img.save(Q(target));
    };

    GroupBox3->hide();
    // The inner page control fills the order page whenever that page is
    // laid out, also while it is hidden behind another page.
    KSAuftr->OnResize = [this](QObject*) { PageControl2->setGeometry(KSAuftr->contentsRect()); };
    KSAuftrEinst->SetPageVisible(false);

    Pictured(Okbutton, "btn_ok");
    Pictured(CancelButton, "btn_cancel");
    Okbutton->OnClick = [this](QObject*) { okButtonClick(); };
    CancelButton->OnClick = [this](QObject*) { CancelButtonClick(); };
    Pictured(Buttonok, "btn_ok");
    Pictured(Buttoncancel, "btn_cancel");
    Buttonok->OnClick = [this](QObject*) { ButtonokClick(); };
    Buttoncancel->OnClick = [this](QObject*) { ButtoncancelClick(); };
}

void TFormKonfig::SetUpInputOptionGrid()
{
    InputOptionGrid->setRowCount(InputOptionRows);
    InputOptionGrid->setColumnCount(5);
    InputOptionGrid->verticalHeader()->hide();
    InputOptionGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    InputOptionGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    InputOptionGrid->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("  Std."), QStringLiteral(" Copy"), QStringLiteral("Empty"), QStringLiteral(" Skip")});
    static const int Widths[] = {120, 40, 40, 40, 40};
    for (int c = 0; c < 5; ++c)
        InputOptionGrid->setColumnWidth(c, Widths[c]);
    for (int r = 0; r < InputOptionRows; ++r) {
        InputOptionGrid->setRowHeight(r, 24);
        for (int c = 0; c < 5; ++c)
            InputOptionGrid->setItem(r, c, new QTableWidgetItem());
    }
    // Selected cells: the focused one in the panel colour, the others in the
    // grid's colour with window text.
    QPalette pal = InputOptionGrid->palette();
    pal.setColor(QPalette::Highlight, FromBGR(TouchFocusColor));
    pal.setColor(QPalette::HighlightedText, pal.color(QPalette::WindowText));
    InputOptionGrid->setPalette(pal);
    connect(InputOptionGrid, &QTableWidget::cellDoubleClicked, this,
            [this](int r, int c) { InputOptionGridDblClick(r, c); });
    InputOptionGrid->installEventFilter(this);
}

void TFormKonfig::FormCreate()
{
    setAttribute(Qt::WA_DeleteOnClose);
    BuildControls();

    // 1. Font, mode, keyboard option.
    ApplyLanguageFont(this);
    if (!OfficeMode)
        setWindowState(Qt::WindowMaximized);
    Touchtast->setVisible(!OfficeMode);
    // 2. Open flag and caption.
    KonfigOpen = true;
    setWindowTitle(Q(LangText("FORMMAIN", "MMKonfigKonfig")));
    // 3. Start pages; the picker hidden.
    PageControl1->SetActivePage(KSSyst);
    PageControl2->SetActivePage(TabSheet14);
    pnlseltree->hide();
    // 4. Texts and values.
    ApplyLanguageTexts();
    LoadSettings();
    LoadInputOptions();
    // 5. The unit step once in forced mode.
    KonfigReady = true;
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
    for (const TKonfigControl& row : controls_) {
        if (!row.Caption.Key)
            continue;
        QWidget* w = Control(row);
        const std::string text = LangText(row.Caption.Section, row.Caption.Key);
        if (auto* l = qobject_cast<QLabel*>(w))
            l->setText(Q(text));
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            g->setTitle(Q(text));
        else if (auto* s = qobject_cast<TZEQSeite*>(w))
            s->SetCaption(text);
        else if (auto* i = qobject_cast<TZEQIndicatorBase*>(w))
            i->SetCaption(text);
        else if (auto* b = qobject_cast<TZEQRPanelBm*>(w))
            b->SetCaption(text);
    }
    for (QLabel* l : UnitLabels)
        l->setText(Q(MassText));
    for (int r = 0; r < InputOptionRows; ++r)
        InputOptionGrid->item(r, 0)->setText(Q(LangText("Konfig", "STKL" + std::to_string(r + 1))));
}

// ------------------------------------------------------------ values

void TFormKonfig::LoadSettings()
{
    settings_ = ReadKonfigSettings(KonfigDatei);
    TKonfigSettings& s = settings_;
    for (const TKonfigControl& row : controls_) {
        QWidget* w = Control(row);
        std::visit(Overloaded{
                       [](std::monostate) {},
                       [&](std::string TKonfigSettings::*f) { static_cast<QLineEdit*>(w)->setText(Q(s.*f)); },
                       [&](bool TKonfigSettings::*f) { static_cast<TZEQIndicatorBase*>(w)->SetChecked(s.*f); },
                       [&](double TKonfigSettings::*f) { static_cast<TMmInch*>(w)->SetValue(s.*f); },
                       [&](int TKonfigSettings::*f) {
                           if (auto* m = qobject_cast<TMmInch*>(w))
                               m->SetValue(s.*f);
                           else
                               SetRadioIndex(w, s.*f);
                       },
                       [&](TInfoText t) { static_cast<QLineEdit*>(w)->setText(Q(s.Info[t.Index])); },
                   },
                   row.Setting);
    }
    // Any unit other than 0 is inches, as everywhere else in the program.
    SetRadioIndex(Masssystem, s.Masseinheit != 0 ? 1 : 0);
    elementColor_ = s.Elementfarbe;
    fillerColor_ = s.Fullteilfarbe;
    PaintColorButtons();
    PosNr->setText(s.PosNrEmpty ? QString() : QString::number(s.PosNr));
    LoadPrintHeader();
}

void TFormKonfig::SaveSettings()
{
    TKonfigSettings& s = settings_;
    for (const TKonfigControl& row : controls_) {
        QWidget* w = Control(row);
        std::visit(Overloaded{
                       [](std::monostate) {},
                       [&](std::string TKonfigSettings::*f) { s.*f = S(static_cast<QLineEdit*>(w)->text()); },
                       [&](bool TKonfigSettings::*f) { s.*f = static_cast<TZEQIndicatorBase*>(w)->Checked(); },
                       [&](double TKonfigSettings::*f) { s.*f = static_cast<TMmInch*>(w)->Value(); },
                       [&](int TKonfigSettings::*f) {
                           if (auto* m = qobject_cast<TMmInch*>(w))
                               s.*f = static_cast<int>(std::trunc(m->Value()));
                           else
                               s.*f = GetRadioIndex(w);
                       },
                       [&](TInfoText t) { s.Info[t.Index] = S(static_cast<QLineEdit*>(w)->text()); },
                   },
                   row.Setting);
    }
    s.Masseinheit = GetRadioIndex(Masssystem);
    s.Elementfarbe = elementColor_;
    s.Fullteilfarbe = fillerColor_;
    s.PosNr = StrToIntStrict(S(PosNr->text()));
    s.PosNrEmpty = PosNr->text().trimmed().isEmpty();
    WriteKonfigSettings(s, KonfigDatei);
    // The folders take effect at once.
    Stucklistenpfad = ConfiguredFolder(FolderForIni(s.Stucklistenpfad), ProgPfad, ProgPfad);
    Materiallistenpfad = ConfiguredFolder(FolderForIni(s.Materiallistenpfad), ProgPfad, ProgPfad);
    ImportPfad = ConfiguredFolder(FolderForIni(s.Importpfad), ProgPfad, ProgPfad);
    SavePrintHeader();
}

void TFormKonfig::PaintColorButtons()
{
    ZEQRPanelClickBm1->SetColor(elementColor_);
    ZEQRPanelClickBm3->SetColor(fillerColor_);
}

// ------------------------------------------------------------ unit step

void TFormKonfig::MasssystemClick(bool Forced)
{
    if (!KonfigReady)
        return;
    const int unit = Masssysteminch->Checked() ? 1 : 0;
    // The unit is written as soon as it is chosen, and inches once more when
    // the dialog opens.
    const bool write = unit == 1 ? Forced || ReadIniInt("System", "Masseinheit", 1, KonfigDatei) != 1
                                 : ReadIniInt("System", "Masseinheit", 0, KonfigDatei) != 0;
    if (write) {
        WriteIniInt("System", "Masseinheit", unit, KonfigDatei);
        LoadMasseinheit();
    }
    if (write || Forced) {
        // The length fields hold millimetres: only what they show changes.
        for (TMmInch* m : lengths_)
            ShowInDisplayUnit(*m);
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
    SaveSettings();
    SaveInputOptions();
    LoadKonfigDefaults(KonfigDatei);
    RequestRestart();
    CloseDialog();
}

void TFormKonfig::CancelButtonClick()
{
    TZEQBox box(this);
    if (box.MessageBox(LangText("Konfig", "SpeichernAsk"), "", MB_YESNO | MB_ICONQUESTION) == IDYES) {
        SaveSettings();
        SaveInputOptions();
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

void TFormKonfig::ZEQRPanelClickBm1Click()
{
    int c = elementColor_;
    bool ok = false;
    if (ColorChooser()) {
        ok = ColorChooser()(c);
    } else {
        const QColor q = QColorDialog::getColor(FromBGR(c), this);
        ok = q.isValid();
        c = ToBGR(q);
    }
    if (ok) {
        elementColor_ = c;
        PaintColorButtons();
    }
}

void TFormKonfig::ZEQRPanelClickBm3Click()
{
    int c = fillerColor_;
    bool ok = false;
    if (ColorChooser()) {
        ok = ColorChooser()(c);
    } else {
        const QColor q = QColorDialog::getColor(FromBGR(c), this);
        ok = q.isValid();
        c = ToBGR(q);
    }
    if (ok) {
        fillerColor_ = c;
        PaintColorButtons();
    }
}

// ------------------------------------------------------------ folder picker

void TFormKonfig::OpenFolderPicker(int Target)
{
    if (FolderPickerOpen)
        return;
    FolderPickerOpen = true;
    pnlseltree->show();
    pnlseltree->raise();
    shelltree->setFocus();
    PageControl1->setEnabled(false);
    FolderPickerTarget = Target;
    switch (Target) {
    case 1: Label72->setText(Q(LangText("Konfig", "Stucklistpfad"))); break;
    case 2: Label72->setText(Q(LangText("Konfig", "Matlistpfad"))); break;
    case 4: Label72->setText(Q(LangText("Konfig", "Exportpfad"))); break;
    case 5: Label72->setText(Q(LangText("Konfig", "Datenimporte"))); break;
    case 6: Label72->setText(Q(LangText("Auftr", "Diskdrive"))); break;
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

std::string TFormKonfig::SelectedFolder() const
{
    const QModelIndex i = shelltree->currentIndex();
    if (!i.isValid())
        return {};
    return shellmodel->filePath(i).toStdString();
}

void TFormKonfig::SelectFolder(const std::string& Folder)
{
    const QModelIndex i = shellmodel->index(Q(Folder));
    if (i.isValid()) {
        shelltree->setCurrentIndex(i);
        shelltree->scrollTo(i);
    }
}

void TFormKonfig::ButtonokClick()
{
    FolderPickerOpen = false;
    const std::string selected = SelectedFolder();
    PickedFolder = selected.empty() ? std::string() : withTrailingSlash(selected);
    bool restored = false;
    if (!PickedFolder.empty()) {
        switch (FolderPickerTarget) {
        case 1: EStucklist->setText(Q(PickedFolder)); break;
        case 2: EMatlist->setText(Q(PickedFolder)); break;
        case 4: EDatExp->setText(Q(PickedFolder)); break;
        case 5: EDatImp->setText(Q(PickedFolder)); break;
        case 6: EDatDisk->setText(Q(PickedFolder)); break;
        case 9: BackupKonfig(PickedFolder); break;
        case 10:
            RestoreKonfig(PickedFolder);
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
    FolderPickerOpen = false;
    PageControl1->setEnabled(true);
    pnlseltree->hide();
}

// ------------------------------------------------------------ input options

bool TFormKonfig::OptionX(int Row, int Col) const
{
    return HoldsX(InputOptionGrid->item(Row, Col));
}

void TFormKonfig::SetOptionX(int Row, int Col, bool On)
{
    InputOptionGrid->item(Row, Col)->setText(On ? QLatin1String(X) : QString());
}

void TFormKonfig::LoadInputOptions()
{
    const auto options = ReadInputOptions(DesktopPfad);
    for (int r = 0; r < InputOptionRows; ++r) {
        const TInputOption& o = options[static_cast<std::size_t>(r)];
        for (int c = 1; c <= 3; ++c)
            SetOptionX(r, c, o.Mode + 1 == c);
        SetOptionX(r, 4, o.Skip);
    }
}

void TFormKonfig::SaveInputOptions()
{
    std::array<TInputOption, InputOptionRows> options;
    for (int r = 0; r < InputOptionRows; ++r) {
        TInputOption& o = options[static_cast<std::size_t>(r)];
        o.Mode = OptionX(r, 1) ? 0 : OptionX(r, 2) ? 1 : 2;
        o.Skip = OptionX(r, 4);
    }
    WriteInputOptions(options, DesktopPfad);
}

void TFormKonfig::InputOptionGridDblClick(int Row, int Col)
{
    if (Row < 0 || Row >= InputOptionRows)
        return;
    if (Col == 4) {
        SetOptionX(Row, 4, !OptionX(Row, 4));
    } else if (Col >= 1 && Col <= 3) {
        for (int c = 1; c <= 3; ++c)
            SetOptionX(Row, c, c == Col);
    }
}

void TFormKonfig::InputOptionKey(int Key, bool Keypad)
{
    const int r = InputOptionGrid->currentRow();
    const int c = InputOptionGrid->currentColumn();
    if (r < 0 || c < 0)
        return;
    if (Key == Qt::Key_Space) {
        InputOptionGridDblClick(r, c);
    } else if (Keypad && (Key == Qt::Key_1 || Key == Qt::Key_0)) {
        if (c >= 1 && c <= 3) {
            for (int k = 1; k <= 3; ++k)
                SetOptionX(r, k, k == c);
        } else if (c == 4) {
            SetOptionX(r, 4, Key == Qt::Key_1);
        }
    }
}

// ------------------------------------------------------------ print header

void TFormKonfig::ZEQRadioButton3Click(int Index)
{
    static const int EditLeft[] = {22, 282, 562};
    static const int ButtonLeft[] = {136, 396, 676};
    if (Index < 0 || Index > 2)
        return;
    Uberschrift->move(EditLeft[Index], Uberschrift->y());
    Uberschriftfont->move(ButtonLeft[Index], Uberschriftfont->y());
}

namespace {

QFont HeaderFont(const std::string& Item, const QFont& Base)
{
    QFont f = Base;
    const std::string name = GetLabelValue(1, Item);
    if (!name.empty())
        f.setFamily(Q(name));
    const int size = GetLabelInt(2, 8, Item);
    if (size > 0)
        f.setPointSize(size);
    const TFontStyles st = TextToFontStyle(GetLabelValue(3, Item));
    f.setBold(st.Bold);
    f.setItalic(st.Italic);
    f.setUnderline(st.Underline);
    f.setStrikeOut(st.StrikeOut);
    return f;
}

std::string FontStyleToText(const QFont& f)
{
    std::string s;
    if (f.bold())
        s += "fsbold,";
    if (f.italic())
        s += "fsitalic,";
    if (f.underline())
        s += ",fsUnderline,";
    if (f.strikeOut())
        s += "fsStrikeOut";
    if (!s.empty() && s.back() == ',')
        s.back() = ' ';
    return s;
}

std::string FontItems(const QFont& f)
{
    return "SCHRIFT:" + S(f.family()) + "; SIZE:" + std::to_string(f.pointSize()) + "; STYLE:" + FontStyleToText(f);
}

} // namespace

void TFormKonfig::LoadPrintHeader()
{
    const std::string& F = PrintKopfDatei;
    const std::string line = ReadIniStr("KOPFZEILE", "1", "", F);
    const QFont hf = HeaderFont(line, Kopfzeile->font());
    for (QWidget* w : {static_cast<QWidget*>(Kopfzeile), static_cast<QWidget*>(Kopfmitte),
                       static_cast<QWidget*>(Kopfrechts)})
        w->setFont(hf);
    Kopfzeile->setText(Q(GetLabelValue(4, line)));
    const std::string centre = GetLabelValue(5, line);
    if (centre == "SZ")
        Kopfmitte->setCurrentIndex(0);
    else
        Kopfmitte->setEditText(Q(centre));
    const std::string right = GetLabelValue(6, line);
    if (right == "DT")
        Kopfrechts->setCurrentIndex(0);
    else if (right == "TD")
        Kopfrechts->setCurrentIndex(1);
    else
        Kopfrechts->setEditText(Q(right));

    const std::string logo = ReadIniStr("KOPF", "1", "", F);
    const std::string pic = GetLabelValue(1, logo);
    Picture->setText(Q(pic));
    if (!pic.empty()) {
        const std::string inImages = ImagesPfad + pic;
        QImage img;
        if (fileExists(inImages))
            img.load(Q(inImages));
        else if (fileExists(pic))
            img.load(Q(pic));
        if (!img.isNull())
            Image1->setPixmap(QPixmap::fromImage(img));
    }
    Imxpos->SetValue(GetLabelInt(2, 0, logo));
    Imypos->SetValue(GetLabelInt(3, 0, logo));
    Imlange->SetValue(GetLabelInt(4, 0, logo));
    Imbreite->SetValue(GetLabelInt(5, 0, logo));

    QLineEdit* texts[] = {Text1, Text2, Text3, Text4};
    for (int i = 0; i < 4; ++i) {
        const std::string item = ReadIniStr("KOPF", std::to_string(i + 2), "", F);
        texts[i]->setText(Q(GetLabelValue(4, item)));
        texts[i]->setFont(HeaderFont(item, texts[i]->font()));
    }
    const std::string title = ReadIniStr("KOPF", "7", "", F);
    Uberschrift->setFont(HeaderFont(title, Uberschrift->font()));
    const int pos = GetLabelInt(6, 0, title);
    const int index = pos == 0 ? 1 : pos == 1 ? 0 : 2;
    SetRadioIndex(POS, index);
    ZEQRadioButton3Click(index);
}

void TFormKonfig::SavePrintHeader()
{
    const std::string centre = Kopfmitte->currentIndex() == 0 && Kopfmitte->currentText() == Kopfmitte->itemText(0)
                                   ? std::string("SZ")
                                   : S(Kopfmitte->currentText());
    std::string right = S(Kopfrechts->currentText());
    if (Kopfrechts->currentText() == Kopfrechts->itemText(0))
        right = "DT";
    else if (Kopfrechts->currentText() == Kopfrechts->itemText(1))
        right = "TD";
    WriteIniStr("KOPFZEILE", "1",
                FontItems(Kopfzeile->font()) + "; T1:" + S(Kopfzeile->text()) + "; T2:" + centre + "; T3:" + right +
                    "; POSY:9;",
                PrintKopfDatei);
    SaveHeaderBlock("KOPF");
}

void TFormKonfig::SaveHeaderBlock(const std::string& Section)
{
    const std::string& F = PrintKopfDatei;
    auto mm = [](TMmInch* m) { return std::to_string(static_cast<long long>(std::trunc(m->Value()))); };
    WriteIniStr(Section, "1",
                "PICTURE:" + S(Picture->text()) + "; POSX:" + mm(Imxpos) + "; POSY:" + mm(Imypos) +
                    "; LENGTH:" + mm(Imlange) + "; WIDTH:" + mm(Imbreite) + ";",
                F);
    static const char* const Positions[] = {"; POSX:50; POSY:18;", "; POSX:110; POSY:18;", "; POSX:50; POSY:27;",
                                            "; POSX:110; POSY:27;"};
    QLineEdit* texts[] = {Text1, Text2, Text3, Text4};
    for (int i = 0; i < 4; ++i)
        WriteIniStr(Section, std::to_string(i + 2),
                    FontItems(texts[i]->font()) + "; TEXT:" + S(texts[i]->text()) + Positions[i], F);
    const std::string old7 = ReadIniStr(Section, "7", "", F);
    const std::string keep4 = GetLabelValue(4, old7);
    const std::string keep5 = GetLabelValue(5, old7);
    const int index = GetRadioIndex(POS);
    const std::string align = index == 0 ? "1" : index == 1 ? "0" : "2";
    WriteIniStr(Section, "6", "POSY:37; XSTART:6; XEND:-1; WIDTH:10", F);
    WriteIniStr(Section, "7",
                FontItems(Uberschrift->font()) + "; SEKTION:" + keep4 + "; KEY:" + keep5 + "; POS:" + align +
                    "; POSY:38;",
                F);
}

// ------------------------------------------------------------ edits

bool TFormKonfig::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == InputOptionGrid && Event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(Event);
        const bool keypad = k->modifiers() & Qt::KeypadModifier;
        if (k->key() == Qt::Key_Space || (keypad && (k->key() == Qt::Key_0 || k->key() == Qt::Key_1))) {
            InputOptionKey(k->key(), keypad);
            return true;
        }
        return QWidget::eventFilter(Watched, Event);
    }
    auto* e = qobject_cast<QLineEdit*>(Watched);
    if (!e)
        return QWidget::eventFilter(Watched, Event);
    const bool confirming = e == EStucklist || e == EMatlist || e == EDatExp || e == FBezeichnung || e == PosNr ||
                            e == Bezeichnung || e == Material;
    switch (Event->type()) {
    case QEvent::FocusIn:
        if (confirming)
            EditOldText = S(e->text());
        break;
    case QEvent::FocusOut:
        if (confirming) {
            if (!EditConfirmed)
                e->setText(Q(EditOldText));
            EditConfirmed = false;
        }
        break;
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(Event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (confirming)
                EditConfirmed = true;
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
