#include "app/KonfigForm.h"

#include "common/AppState.h"
#include "app/MainForm.h"
#include "common/Defaults.h"
#include "common/Ini.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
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

namespace velto {

namespace {

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

std::string S(const QString& s)
{
    return s.toStdString();
}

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

// A touch button that shows a picture instead of a caption.
void Pictured(TZEQRPanelClickBm* b, const char* picture)
{
    b->Bmp16Arr.BitMapAdd(ControlPicture(QString::fromLatin1(picture)));
    b->SetBmpIndex(0);
    b->SetBmpTransparent(true);
    b->SetBmpOffX(34);
    b->SetBmpOffY(6);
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

void TFormKonfig::BuildControls()
{
    setObjectName(QStringLiteral("FormKonfig"));
    auto name = [](QObject* o, const char* n) { o->setObjectName(QString::fromLatin1(n)); };
    auto label = [&](QWidget* parent, const char* n, int x, int y, int w = 180) {
        auto* l = new QLabel(parent);
        name(l, n);
        l->setGeometry(x, y, w, 22);
        return l;
    };
    auto edit = [&](QWidget* parent, const char* n, int x, int y, int w, int maxLen) {
        auto* e = new QLineEdit(parent);
        name(e, n);
        e->setGeometry(x, y, w, 26);
        if (maxLen > 0)
            e->setMaxLength(maxLen);
        e->installEventFilter(this);
        return e;
    };
    auto number = [&](QWidget* parent, const char* n, int x, int y, double lo, double hi, int dec) {
        auto* m = new TMmInch(parent);
        name(m, n);
        m->setGeometry(x, y, 100, 26);
        m->SetValDezMM(dec);
        m->SetMaxValue(hi);
        m->SetMinValue(lo);
        return m;
    };
    auto button = [&](QWidget* parent, const char* n, int x, int y, int w, int h) {
        auto* b = new TZEQRPanelClickBm(parent);
        name(b, n);
        b->setGeometry(x, y, w, h);
        b->SetRBorderStyle(r3D);
        b->SetColor(ButtonColor);
        b->SetTabStop(true);
        b->SetCaptionLeft(8);
        b->SetCaptionTop(std::max(2, h / 2 - 9));
        ApplyTouchButtonConvention(b, true);
        return b;
    };
    auto check = [&](QWidget* parent, const char* n, int x, int y, int w = 260) {
        auto* c = new TZEQCheckbox(parent);
        name(c, n);
        c->setGeometry(x, y, w, 28);
        c->SetCaptionLeft(28);
        c->SetCaptionTop(5);
        return c;
    };
    auto radio = [&](QWidget* parent, const char* n, int x, int y, int w = 120) {
        auto* r = new TZEQRadioButton(parent);
        name(r, n);
        r->setGeometry(x, y, w, 28);
        r->SetCaptionLeft(28);
        r->SetCaptionTop(5);
        return r;
    };
    auto group = [&](QWidget* parent, const char* n, int x, int y, int w, int h) {
        auto* g = new QGroupBox(parent);
        name(g, n);
        g->setGeometry(x, y, w, h);
        return g;
    };
    auto page = [&](TZEQSeiteControl* control, const char* n) {
        auto* p = new TZEQSeite(control);
        name(p, n);
        p->SetColor(14139050);
        return p;
    };

    PageControl1 = new TZEQSeiteControl(this);
    name(PageControl1, "PageControl1");
    PageControl1->SetColor(14139050);
    KSSyst = page(PageControl1, "KSSyst");
    PKopfeinst = page(PageControl1, "PKopfeinst");
    KSMasch = page(PageControl1, "KSMasch");
    KSMat = page(PageControl1, "KSMat");
    KSAuftr = page(PageControl1, "KSAuftr");

    // System page: folders, unit, keyboard, backup, colours.
    GBSyspfad = group(KSSyst, "GBSyspfad", 8, 8, 620, 200);
    LBLStucklist = label(GBSyspfad, "LBLStucklist", 10, 24);
    EStucklist = edit(GBSyspfad, "EStucklist", 190, 22, 360, 0);
    Button1 = button(GBSyspfad, "Button1", 556, 22, 50, 28);
    LBLMatlist = label(GBSyspfad, "LBLMatlist", 10, 58);
    EMatlist = edit(GBSyspfad, "EMatlist", 190, 56, 360, 0);
    Button2 = button(GBSyspfad, "Button2", 556, 56, 50, 28);
    LBLDatexp = label(GBSyspfad, "LBLDatexp", 10, 92);
    EDatExp = edit(GBSyspfad, "EDatExp", 190, 90, 360, 0);
    Button4 = button(GBSyspfad, "Button4", 556, 90, 50, 28);
    Label28 = label(GBSyspfad, "Label28", 10, 126);
    EDatImp = edit(GBSyspfad, "EDatImp", 190, 124, 360, 0);
    Button5 = button(GBSyspfad, "Button5", 556, 124, 50, 28);
    label199 = label(GBSyspfad, "label199", 10, 160);
    EDatDisk = edit(GBSyspfad, "EDatDisk", 190, 158, 360, 0);
    ZEQRPanelClickBm5 = button(GBSyspfad, "ZEQRPanelClickBm5", 556, 158, 50, 28);
    int tag = 0;
    for (TZEQRPanelClickBm* b : {Button1, Button2, Button4, Button5, ZEQRPanelClickBm5}) {
        static const int Tags[] = {1, 2, 4, 5, 6};
        const int t = Tags[tag++];
        b->setProperty("Tag", t);
        b->SetCaption("...");
        b->OnClick = [this, t](QObject*) { ButtonOrdnerClick(t); };
    }
    Masssystem = group(KSSyst, "Masssystem", 640, 8, 140, 90);
    Masssystemmm = radio(Masssystem, "Masssystemmm", 8, 22);
    Masssysteminch = radio(Masssystem, "Masssysteminch", 8, 54);
    Masssystemmm->OnClick = [this](QObject*) { MasssystemClick(false); };
    Masssysteminch->OnClick = [this](QObject*) { MasssystemClick(false); };
    Masssystem->hide();
    Touchtast = check(KSSyst, "Touchtast", 8, 216);
    Savekonfig = button(KSSyst, "Savekonfig", 8, 252, 240, 41);
    Loadkonfig = button(KSSyst, "Loadkonfig", 256, 252, 240, 41);
    Savekonfig->OnClick = [this](QObject*) { SavekonfigClick(); };
    Loadkonfig->OnClick = [this](QObject*) { LoadkonfigClick(); };
    GroupBox8 = group(KSSyst, "GroupBox8", 8, 300, 400, 100);
    Label93 = label(GroupBox8, "Label93", 10, 28);
    Label95 = label(GroupBox8, "Label95", 10, 64);
    auto colorButton = [&](const char* n, int y) {
        auto* b = new TZEQRPanelClickBm(GroupBox8);
        name(b, n);
        b->setGeometry(200, y, 80, 30);
        b->SetRBorderStyle(r3D);
        b->SetTabStop(true);
        // The colour buttons show their colour; focus is a frame along the edge.
        b->OnEnter = [b](QObject*) { b->SetRBorderStyle(rSingle); };
        b->OnExit = [b](QObject*) { b->SetRBorderStyle(r3D); };
        b->OnKeyPress = [b](QObject*, char32_t& key) {
            if (key == 13 && b->isVisible())
                b->Click();
        };
        return b;
    };
    ZEQRPanelClickBm1 = colorButton("ZEQRPanelClickBm1", 24);
    ZEQRPanelClickBm3 = colorButton("ZEQRPanelClickBm3", 60);
    ZEQRPanelClickBm1->OnClick = [this](QObject*) { ZEQRPanelClickBm1Click(); };
    ZEQRPanelClickBm3->OnClick = [this](QObject*) { ZEQRPanelClickBm3Click(); };

    // Print settings page: the page header of the reports.
    PrintMasserung = check(PKopfeinst, "PrintMasserung", 8, 8, 400);
    GbKopf = group(PKopfeinst, "GbKopf", 8, 40, 780, 60);
    Kopfzeile = edit(GbKopf, "Kopfzeile", 8, 22, 240, 0);
    ZEQRPanelClickBm11 = button(GbKopf, "ZEQRPanelClickBm11", 252, 22, 40, 28);
    Kopfmitte = new QComboBox(GbKopf);
    name(Kopfmitte, "Kopfmitte");
    Kopfmitte->setEditable(true);
    Kopfmitte->setInsertPolicy(QComboBox::NoInsert);
    Kopfmitte->addItem(QStringLiteral("SZ (Page number)"));
    Kopfmitte->setGeometry(300, 22, 220, 28);
    Kopfrechts = new QComboBox(GbKopf);
    name(Kopfrechts, "Kopfrechts");
    Kopfrechts->setEditable(true);
    Kopfrechts->setInsertPolicy(QComboBox::NoInsert);
    Kopfrechts->addItems({QStringLiteral("DT(Date Time)"), QStringLiteral("TD (Time Date)")});
    Kopfrechts->setGeometry(530, 22, 220, 28);
    GbLogo = group(PKopfeinst, "GbLogo", 8, 104, 380, 150);
    Picture = edit(GbLogo, "Picture", 8, 22, 250, 0);
    ZEQRPanelClickBm6 = button(GbLogo, "ZEQRPanelClickBm6", 262, 22, 40, 28);
    Image1 = new QLabel(GbLogo);
    name(Image1, "Image1");
    Image1->setGeometry(310, 22, 62, 62);
    Image1->setScaledContents(true);
    Label101 = label(GbLogo, "Label101", 8, 56, 60);
    Imxpos = number(GbLogo, "Imxpos", 70, 54, -1000, 1000, 0);
    Label102 = label(GbLogo, "Label102", 8, 86, 60);
    Imypos = number(GbLogo, "Imypos", 70, 84, -1000, 1000, 0);
    Label103 = label(GbLogo, "Label103", 176, 86, 60);
    Imlange = number(GbLogo, "Imlange", 240, 84, -1000, 1000, 0);
    Label104 = label(GbLogo, "Label104", 176, 116, 60);
    Imbreite = number(GbLogo, "Imbreite", 240, 114, -1000, 1000, 0);
    for (TMmInch* m : {Imxpos, Imypos, Imlange, Imbreite})
        m->setFixedWidth(70);
    QGroupBox** textGroups[] = {&GBText1, &GBText2, &GBText3, &GbText4};
    QLineEdit** texts[] = {&Text1, &Text2, &Text3, &Text4};
    static const char* const GroupNames[] = {"GBText1", "GBText2", "GBText3", "GbText4"};
    static const char* const TextNames[] = {"Text1", "Text2", "Text3", "Text4"};
    static const char* const FontNames[] = {"ZEQRPanelClickBm12", "ZEQRPanelClickBm13", "ZEQRPanelClickBm14",
                                            "ZEQRPanelClickBm15"};
    for (int i = 0; i < 4; ++i) {
        *textGroups[i] = group(PKopfeinst, GroupNames[i], 396 + (i % 2) * 196, 104 + (i / 2) * 76, 190, 70);
        *texts[i] = edit(*textGroups[i], TextNames[i], 8, 26, 130, 0);
        FontButtons[i] = button(*textGroups[i], FontNames[i], 142, 26, 40, 28);
    }
    GbUberschrift = group(PKopfeinst, "GbUberschrift", 8, 262, 780, 100);
    Uberschrift = edit(GbUberschrift, "Uberschrift", 282, 22, 110, 0);
    Uberschrift->setText(QStringLiteral("XXXXXXXXXXXXXXX"));
    Uberschrift->setEnabled(false);
    Uberschriftfont = button(GbUberschrift, "Uberschriftfont", 396, 22, 40, 28);
    POS = group(GbUberschrift, "POS", 8, 56, 760, 40);
    POSButtons[0] = radio(POS, "ZEQRadioButton1", 8, 8);
    POSButtons[1] = radio(POS, "ZEQRadioButton2", 268, 8);
    POSButtons[2] = radio(POS, "ZEQRadioButton3", 548, 8);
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

    // Machine page.
    Label1 = label(KSMasch, "Label1", 8, 12, 240);
    maxSchnittlange = number(KSMasch, "maxSchnittlange", 250, 10, 10, 9999.9, 1);
    Label2 = label(KSMasch, "Label2", 8, 46, 240);
    maxSchnittbreite = number(KSMasch, "maxSchnittbreite", 250, 44, 10, 9999.9, 1);
    Label3 = label(KSMasch, "Label3", 8, 80, 240);
    Sageblattstarke = number(KSMasch, "Sageblattstarke", 250, 78, 0.001, 100, 1);
    Label39 = label(KSMasch, "Label39", 8, 114, 240);
    STDSlinks = number(KSMasch, "STDSlinks", 250, 112, 0, 999.9, 1);
    Label18 = label(KSMasch, "Label18", 8, 148, 240);
    aussenlange = number(KSMasch, "aussenlange", 250, 146, 10, 9999.9, 1);

    // Material page.
    Drehbarkeit = group(KSMat, "Drehbarkeit", 8, 8, 380, 60);
    Drehbarkeitnein = radio(Drehbarkeit, "Drehbarkeitnein", 8, 24);
    Drehbarkeitja = radio(Drehbarkeit, "Drehbarkeitja", 130, 24);
    Drehbarkeitwahlfrei = radio(Drehbarkeit, "Drehbarkeitwahlfrei", 252, 24);
    for (int i = 0; i < 10; ++i) {
        const std::string ln = "Label" + std::to_string(8 + i);
        const std::string en = "INfo" + std::to_string(i + 1);
        InfoLabels[i] = label(KSMat, ln.c_str(), 400, 8 + i * 30, 130);
        INfo[i] = edit(KSMat, en.c_str(), 530, 6 + i * 30, 250, 200);
    }
    Reservieren = check(KSMat, "Reservieren", 8, 72, 380);
    GroupBoxSTD = group(KSMat, "GroupBoxSTD", 8, 104, 380, 80);
    Label31 = label(GroupBoxSTD, "Label31", 8, 22, 120);
    STDlange = number(GroupBoxSTD, "STDlange", 130, 20, 0, 9999999, 1);
    Label32 = label(GroupBoxSTD, "Label32", 8, 52, 120);
    STDBreite = number(GroupBoxSTD, "STDBreite", 130, 50, 0, 9999.9, 1);
    GroupBox3 = group(KSMat, "GroupBox3", 8, 190, 380, 130);
    Label48 = label(GroupBox3, "Label48", 8, 22, 120);
    STDStk = number(GroupBox3, "STDStk", 130, 20, 0, 9999, 0);
    Label71 = label(GroupBox3, "Label71", 8, 52, 120);
    STDPrioritat = number(GroupBox3, "STDPrioritat", 130, 50, 0, 100, 0);
    Label50 = label(GroupBox3, "Label50", 8, 82, 120);
    STDminSTk = number(GroupBox3, "STDminSTk", 130, 80, 0, 9999, 0);
    STDVerwenden = check(GroupBox3, "STDVerwenden", 240, 20, 130);
    GroupBox3->hide();
    GroupBox6 = group(KSMat, "GroupBox6", 8, 190, 380, 200);
    Label33 = label(GroupBox6, "Label33", 8, 22, 120);
    Flange = number(GroupBox6, "Flange", 130, 20, 0, 9999.9, 1);
    Label37 = label(GroupBox6, "Label37", 8, 52, 120);
    Fbreite = number(GroupBox6, "Fbreite", 130, 50, 0, 9999.9, 1);
    Label67 = label(GroupBox6, "Label67", 8, 82, 120);
    FmaxZahl = number(GroupBox6, "FmaxZahl", 130, 80, 0, 9999, 0);
    Label66 = label(GroupBox6, "Label66", 8, 112, 120);
    FBezeichnung = edit(GroupBox6, "FBezeichnung", 130, 110, 240, 35);
    Fdrehbar = check(GroupBox6, "Fdrehbar", 8, 142, 170);
    Fverwenden = check(GroupBox6, "Fverwenden", 190, 142, 170);

    // Order page with its own pages.
    PageControl2 = new TZEQSeiteControl(KSAuftr);
    name(PageControl2, "PageControl2");
    PageControl2->SetColor(14139050);
    // The inner page control fills the order page whenever that page is
    // laid out, also while it is hidden behind another page.
    KSAuftr->OnResize = [this](QObject*) { PageControl2->setGeometry(KSAuftr->contentsRect()); };
    TabSheet14 = page(PageControl2, "TabSheet14");
    KSAuftrEingabe = page(PageControl2, "KSAuftrEingabe");
    KSAuftrEinst = page(PageControl2, "KSAuftrEinst");
    KSAuftrEinst->SetPageVisible(false);
    Label84 = label(TabSheet14, "Label84", 8, 12, 160);
    ElemNr = number(TabSheet14, "ElemNr", 170, 10, 0, 10000, 0);
    Label85 = label(TabSheet14, "Label85", 8, 46, 160);
    PosNr = edit(TabSheet14, "PosNr", 170, 44, 240, 35);
    Label86 = label(TabSheet14, "Label86", 8, 80, 160);
    Material = edit(TabSheet14, "Material", 170, 78, 240, 35);
    Label87 = label(TabSheet14, "Label87", 8, 114, 160);
    Bezeichnung = edit(TabSheet14, "Bezeichnung", 170, 112, 240, 35);
    Label88 = label(TabSheet14, "Label88", 8, 148, 160);
    Stk = number(TabSheet14, "Stk", 170, 146, 0, 99999, 0);
    Label51 = label(TabSheet14, "Label51", 8, 182, 160);
    Lange = number(TabSheet14, "Lange", 170, 180, 0, 9999.9, 1);
    Label75 = label(TabSheet14, "Label75", 8, 216, 160);
    Breite = number(TabSheet14, "Breite", 170, 214, 0, 9999.9, 1);
    Drehbar = check(TabSheet14, "Drehbar", 8, 250, 200);

    InputOptionGrid = new QTableWidget(InputOptionRows, 5, KSAuftrEingabe);
    name(InputOptionGrid, "InputOptionGrid");
    InputOptionGrid->setGeometry(8, 8, 300, 8 * 24 + 30);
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
    {
        // Selected cells: the focused one in the panel colour, the others in
        // the grid's colour with window text.
        QPalette pal = InputOptionGrid->palette();
        pal.setColor(QPalette::Highlight, FromBGR(14139050));
        pal.setColor(QPalette::HighlightedText, pal.color(QPalette::WindowText));
        InputOptionGrid->setPalette(pal);
    }
    connect(InputOptionGrid, &QTableWidget::cellDoubleClicked, this,
            [this](int r, int c) { InputOptionGridDblClick(r, c); });
    InputOptionGrid->installEventFilter(this);

    Label4 = label(KSAuftrEinst, "Label4", 8, 12, 160);
    Serienfaktor = number(KSAuftrEinst, "Serienfaktor", 170, 10, 0, 99, 0);
    ErsterStreifenzuerst = check(KSAuftrEinst, "ErsterStreifenzuerst", 8, 46, 400);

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

    Okbutton = button(this, "Okbutton", 0, 0, 100, 44);
    CancelButton = button(this, "CancelButton", 0, 0, 100, 44);
    Pictured(Okbutton, "btn_ok");
    Pictured(CancelButton, "btn_cancel");
    Okbutton->OnClick = [this](QObject*) { okButtonClick(); };
    CancelButton->OnClick = [this](QObject*) { CancelButtonClick(); };

    // Folder picker.
    pnlseltree = new TZEQRPanel(this);
    name(pnlseltree, "pnlseltree");
    pnlseltree->SetColor(14139050);
    pnlseltree->SetRBorderStyle(r3D);
    pnlseltree->setGeometry(100, 40, 500, 440);
    Label72 = label(pnlseltree, "Label72", 12, 8, 470);
    shellmodel = new QFileSystemModel(this);
    shellmodel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    shellmodel->setRootPath(QStringLiteral("/"));
    shelltree = new QTreeView(pnlseltree);
    name(shelltree, "shelltree");
    shelltree->setModel(shellmodel);
    for (int c = 1; c < shellmodel->columnCount(); ++c)
        shelltree->hideColumn(c);
    shelltree->setHeaderHidden(true);
    shelltree->setGeometry(12, 34, 476, 340);
    Buttonok = button(pnlseltree, "Buttonok", 12, 384, 100, 44);
    Buttoncancel = button(pnlseltree, "Buttoncancel", 388, 384, 100, 44);
    Pictured(Buttonok, "btn_ok");
    Pictured(Buttoncancel, "btn_cancel");
    Buttonok->OnClick = [this](QObject*) { ButtonokClick(); };
    Buttoncancel->OnClick = [this](QObject*) { ButtoncancelClick(); };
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
    auto set = [](QWidget* w, const std::string& text) {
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
    };
    set(KSAuftr, LangText("FormMain", "Order"));
    set(KSSyst, LangText("Konfig", "Systemeinstellungen"));
    set(KSMat, LangText("Konfig", "STKL3"));
    set(KSMasch, LangText("Konfig", "Maschinendaten"));
    set(GBSyspfad, LangText("Konfig", "Systempfade"));
    set(LBLStucklist, LangText("Konfig", "Stucklisten"));
    set(LBLMatlist, LangText("Konfig", "Materiallisten"));
    set(LBLDatexp, LangText("Konfig", "Datenexporte"));
    set(Label28, LangText("Konfig", "Datenimporte"));
    set(label199, LangText("Auftr", "Diskdrive"));
    set(Masssystem, LangText("Konfig", "Masseinheit"));
    set(Masssystemmm, LangText("Konfig", "mm"));
    set(Masssysteminch, LangText("Konfig", "inch"));
    set(Savekonfig, LangText("Konfig", "Savekonfig"));
    set(Loadkonfig, LangText("Konfig", "Loadkonfig"));
    set(GroupBox8, LangText("Konfig", "Grafikfarben"));
    set(Label93, LangText("Konfig", "Elementfarbe"));
    set(Label95, LangText("Konfig", "Fullteilfarbe"));
    for (int i = 0; i < 10; ++i)
        set(InfoLabels[i], LangText("Auftr", "info" + std::to_string(i + 1)));
    set(KSAuftrEinst, LangText("Konfig", "Auftragsoptionen1"));
    set(KSAuftrEingabe, LangText("Konfig", "Eingabeoptionen"));
    set(Label1, LangText("Konfig", "maxSchnittlange"));
    set(Label2, LangText("Konfig", "maxSchnittbreite"));
    set(Label3, LangText("Konfig", "Sageblattstarke"));
    set(Label4, LangText("Auftr", "Serienfaktor"));
    set(ErsterStreifenzuerst, LangText("Konfig", "ErsterStreifenzuerst"));
    set(Reservieren, LangText("auftr", "Reservieren"));
    QLabel* stkl[] = {Label84, Label85, Label86, Label87, Label88};
    for (int i = 0; i < 5; ++i)
        set(stkl[i], LangText("Konfig", "STKL" + std::to_string(i + 1)));
    set(Label51, LangText("Konfig", "STKL6"));
    set(Label75, LangText("Konfig", "STKL7"));
    set(Drehbar, LangText("Konfig", "drehbar"));
    set(TabSheet14, LangText("Konfig", "Standardelement"));
    set(GroupBox3, LangText("Auftr", "Standardmaterial"));
    set(GroupBoxSTD, LangText("Auftr", "Standardmaterial"));
    set(Label39, LangText("Konfig", "Besaumung"));
    set(Label31, LangText("Auftr", "Lange"));
    set(Label32, LangText("Auftr", "Breite"));
    set(Label48, LangText("Auftr", "Stk"));
    set(Label71, LangText("Konfig", "Prioritat"));
    set(Label50, LangText("Konfig", "MinStk"));
    set(STDVerwenden, LangText("Konfig", "zurOptimierungverwenden"));
    set(Label18, LangText("Konfig", "Tischaussenlange"));
    set(GroupBox6, LangText("Konfig", "Fullteile"));
    set(Label33, LangText("Auftr", "Lange"));
    set(Label37, LangText("Auftr", "Breite"));
    set(Label66, LangText("Auftr", "Bezeichnung"));
    set(Fdrehbar, LangText("Konfig", "drehbar"));
    set(Fverwenden, LangText("Konfig", "verwenden"));
    set(Label67, LangText("Konfig", "maxstk"));
    set(Drehbarkeit, LangText("Konfig", "BSTKL7"));
    set(Drehbarkeitwahlfrei, LangText("Auftr", "wahlfrei"));
    set(Drehbarkeitja, LangText("Auftr", "ja"));
    set(Drehbarkeitnein, LangText("Auftr", "nein"));
    set(PKopfeinst, LangText("Konfig", "Druckeinstellung"));
    set(GbLogo, LangText("Konfig", "Logo"));
    QGroupBox* textGroups[] = {GBText1, GBText2, GBText3, GbText4};
    for (int i = 0; i < 4; ++i)
        set(textGroups[i], LangText("Konfig", "Text" + std::to_string(i + 1)));
    set(Label101, LangText("Konfig", "B3"));
    set(Label102, LangText("Konfig", "B4"));
    set(Label103, LangText("Konfig", "BT4"));
    set(Label104, LangText("Konfig", "BT5"));
    set(PrintMasserung, LangText("Konfig", "Masserungdrucken"));
    for (QLabel* l : UnitLabels)
        l->setText(Q(MassText));
    for (int r = 0; r < InputOptionRows; ++r)
        InputOptionGrid->item(r, 0)->setText(Q(LangText("Konfig", "STKL" + std::to_string(r + 1))));
}

// ------------------------------------------------------------ values

void TFormKonfig::LoadSettings()
{
    settings_ = ReadKonfigSettings(KonfigDatei);
    const TKonfigSettings& s = settings_;
    EStucklist->setText(Q(s.Stucklistenpfad));
    EMatlist->setText(Q(s.Materiallistenpfad));
    EDatExp->setText(Q(s.Datenexportpfad));
    EDatImp->setText(Q(s.Importpfad));
    EDatDisk->setText(Q(s.Diskdrive));
    // Any unit other than 0 is inches, as everywhere else in the program.
    SetRadioIndex(Masssystem, s.Masseinheit != 0 ? 1 : 0);
    Touchtast->SetChecked(s.Touchkeyboard);
    elementColor_ = s.Elementfarbe;
    fillerColor_ = s.Fullteilfarbe;
    PaintColorButtons();
    PrintMasserung->SetChecked(s.PrintBackground);
    maxSchnittlange->SetValue(s.maxSchnittlange);
    maxSchnittbreite->SetValue(s.maxSchnittbreite);
    Sageblattstarke->SetValue(s.Sageblattstarke);
    STDSlinks->SetValue(s.STDSlinks);
    aussenlange->SetValue(s.aussenlange);
    SetRadioIndex(Drehbarkeit, s.Drehbarkeit);
    for (int i = 0; i < 10; ++i)
        INfo[i]->setText(Q(s.Info[static_cast<std::size_t>(i)]));
    Reservieren->SetChecked(s.Reservieren);
    STDlange->SetValue(s.STDlange);
    STDBreite->SetValue(s.STDBreite);
    STDStk->SetValue(s.STDStk);
    STDminSTk->SetValue(s.STDminSTk);
    STDPrioritat->SetValue(s.STDPrioritat);
    STDVerwenden->SetChecked(s.STDVerwenden);
    Flange->SetValue(s.Flange);
    Fbreite->SetValue(s.Fbreite);
    FmaxZahl->SetValue(s.FmaxZahl);
    FBezeichnung->setText(Q(s.FBezeichnung));
    Fdrehbar->SetChecked(s.Fdrehbar);
    Fverwenden->SetChecked(s.Fverwenden);
    Serienfaktor->SetValue(s.Serienfaktor);
    ErsterStreifenzuerst->SetChecked(s.ErsterStreifenzuerst);
    ElemNr->SetValue(s.ElemNr);
    PosNr->setText(s.PosNrEmpty ? QString() : QString::number(s.PosNr));
    Material->setText(Q(s.Material));
    Bezeichnung->setText(Q(s.Bezeichnung));
    Stk->SetValue(s.Stk);
    Lange->SetValue(s.Lange);
    Breite->SetValue(s.Breite);
    Drehbar->SetChecked(s.Drehbar);
    LoadPrintHeader();
}

void TFormKonfig::SaveSettings()
{
    TKonfigSettings& s = settings_;
    s.Stucklistenpfad = S(EStucklist->text());
    s.Materiallistenpfad = S(EMatlist->text());
    s.Datenexportpfad = S(EDatExp->text());
    s.Importpfad = S(EDatImp->text());
    s.Diskdrive = S(EDatDisk->text());
    s.Masseinheit = GetRadioIndex(Masssystem);
    s.Touchkeyboard = Touchtast->Checked();
    s.Elementfarbe = elementColor_;
    s.Fullteilfarbe = fillerColor_;
    s.PrintBackground = PrintMasserung->Checked();
    s.maxSchnittlange = maxSchnittlange->Value();
    s.maxSchnittbreite = maxSchnittbreite->Value();
    s.Sageblattstarke = Sageblattstarke->Value();
    s.STDSlinks = STDSlinks->Value();
    s.aussenlange = aussenlange->Value();
    s.Drehbarkeit = GetRadioIndex(Drehbarkeit);
    for (int i = 0; i < 10; ++i)
        s.Info[static_cast<std::size_t>(i)] = S(INfo[i]->text());
    s.Reservieren = Reservieren->Checked();
    s.STDlange = STDlange->Value();
    s.STDBreite = STDBreite->Value();
    s.STDStk = static_cast<int>(std::trunc(STDStk->Value()));
    s.STDminSTk = static_cast<int>(std::trunc(STDminSTk->Value()));
    s.STDPrioritat = static_cast<int>(std::trunc(STDPrioritat->Value()));
    s.STDVerwenden = STDVerwenden->Checked();
    s.Flange = Flange->Value();
    s.Fbreite = Fbreite->Value();
    s.FmaxZahl = static_cast<int>(std::trunc(FmaxZahl->Value()));
    s.FBezeichnung = S(FBezeichnung->text());
    s.Fdrehbar = Fdrehbar->Checked();
    s.Fverwenden = Fverwenden->Checked();
    s.Serienfaktor = static_cast<int>(std::trunc(Serienfaktor->Value()));
    s.ErsterStreifenzuerst = ErsterStreifenzuerst->Checked();
    s.ElemNr = ElemNr->Value();
    s.PosNr = StrToIntStrict(S(PosNr->text()));
    s.PosNrEmpty = PosNr->text().trimmed().isEmpty();
    s.Material = S(Material->text());
    s.Bezeichnung = S(Bezeichnung->text());
    s.Stk = Stk->Value();
    s.Lange = Lange->Value();
    s.Breite = Breite->Value();
    s.Drehbar = Drehbar->Checked();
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
