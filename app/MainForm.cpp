#include "app/MainForm.h"

#include "app/AppPictures.h"
#include "common/AppState.h"
#include "app/DeskLayout.h"
#include "app/HilfeForm.h"
#include "app/MatForm.h"
#include "app/KonfigForm.h"
#include "controls/LanguageFont.h"
#include "app/Startform.h"
#include "print/PPreview.h"
#include "print/PrintSelection.h"
#include "common/Defaults.h"
#include "common/Ini.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/Version.h"
#include "controls/ZEQBox.h"
#include "controls/ZEQPages.h"
#include "controls/ZEQSeiten.h"
#include "exchange/ImpForm.h"
#include "order/AuftrForm.h"
#include "platform/CodePage.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace velto {

namespace {

constexpr int BarHeight = 41;
constexpr int ItemHeight = 41;
constexpr TColor MainColor = 14139050;
constexpr TColor PanelColor = 11764830;
constexpr TColor RadioFocusColor = 14680063;

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

std::string S(const QString& s)
{
    return s.toStdString();
}

bool SameNoCase(const std::string& a, const std::string& b)
{
    return QString::compare(Q(a).trimmed(), Q(b).trimmed(), Qt::CaseInsensitive) == 0;
}

bool StartsNoCase(const QString& name, const QString& prefix)
{
    return name.trimmed().left(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

void SetBackground(QWidget* w, TColor c)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, ToQColor(c));
    pal.setColor(w->backgroundRole(), ToQColor(c)); // Button for buttons
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

// The system's time format without the time-zone part.
QString ClockText()
{
    QString fmt = QLocale::system().timeFormat(QLocale::LongFormat);
    fmt.remove(QLatin1Char('t'));
    return QLocale::system().toString(QTime::currentTime(), fmt.trimmed());
}

QImage TitleButtonPicture(int kind)
{
    QImage img(27, 27, QImage::Format_RGB16);
    img.fill(ToQColor(ButtonColor));
    QPainter p(&img);
    p.setPen(QPen(Qt::white, 2));
    switch (kind) {
    case 0: p.drawLine(7, 19, 20, 19); break;           // minimise
    case 1: p.drawRect(7, 7, 13, 12); break;            // maximise
    default:
        p.drawLine(7, 7, 20, 20);
        p.drawLine(20, 7, 7, 20);                        // close
    }
    return img;
}

QImage KeyboardPicture()
{
    QImage img(33, 23, QImage::Format_RGB16);
    img.fill(ToQColor(ButtonColor));
    QPainter p(&img);
    p.setPen(Qt::white);
    p.drawRect(1, 1, 30, 20);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 6; ++c)
            p.fillRect(4 + c * 5, 4 + r * 5, 3, 3, Qt::white);
    return img;
}

QImage DeletePicture()
{
    QImage img(32, 32, QImage::Format_RGB16);
    img.fill(ToQColor(ButtonColor));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2));
    p.drawRect(9, 10, 14, 17);
    p.drawLine(6, 8, 26, 8);
    p.drawLine(13, 5, 19, 5);
    p.drawLine(13, 13, 13, 24);
    p.drawLine(19, 13, 19, 24);
    return img;
}

} // namespace

// ------------------------------------------------------------ construction

TFormMain::TFormMain(const std::string& ProgramFolder, QWidget* parent) : TVNForm1(parent)
{
    FormMain = this;
    setObjectName(QStringLiteral("FormMain"));
    setAttribute(Qt::WA_DeleteOnClose);
    Arguments = QCoreApplication::arguments();
    BuildControls();
    FormCreate(ProgramFolder);
    // The manual is shown by the program itself, so that it opens on a
    // machine without a desktop's document viewer.
    OpenDocument = [this](const std::string& Path) { return ShowManual(this, Path); };
    RestartHook = [this] {
        RestartAfterExit = true;
        close();
    };
    Timer1->start();
    Timer2->start();
}

TFormMain::~TFormMain()
{
    // The lists the window owns; the radio buttons live only while the
    // language panel is open.
    RowClipboard.clear();
    CollectiveEntries.clear();
    MailAdressen.clear();
    LanguageButtons.clear();
    if (FormMain == this)
        FormMain = nullptr;
}

TZEQRPanelClickBm* TFormMain::MakeButton(QWidget* parent, const char* name)
{
    auto* b = new TZEQRPanelClickBm(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->SetRBorderStyle(r3D);
    b->SetColor(ButtonColor);
    b->FontColor = clWhite;
    b->SetCaptionLeft(10);
    b->SetCaptionTop(11);
    b->SetTabStop(true);
    ApplyTouchButtonConvention(b, false);
    return b;
}

TZEQRPanelClickBm* TFormMain::MakePanel(const char* name, int width)
{
    auto* p = new TZEQRPanelClickBm(Client);
    p->setObjectName(QString::fromLatin1(name));
    p->SetRBorderStyle(r3Dr);
    p->SetColor(PanelColor);
    p->setGeometry(0, BarHeight - 1, width, ItemHeight);
    // A panel whose items are all disabled holds the focus itself, so that
    // the housekeeping timer leaves it open while it is looked at.
    p->setFocusPolicy(Qt::ClickFocus);
    p->installEventFilter(this);
    p->hide();
    return p;
}

TZEQRPanelClickBm* TFormMain::MakeItem(TZEQRPanelClickBm* panel, const char* name)
{
    auto* b = MakeButton(panel, name);
    const int index = static_cast<int>(panel->findChildren<TZEQRPanelClickBm*>(Qt::FindDirectChildrenOnly).size()) - 1;
    b->setGeometry(0, index * ItemHeight, panel->width(), ItemHeight);
    SetupItem(b);
    panel->resize(panel->width(), (index + 1) * ItemHeight);
    return b;
}

bool TFormMain::IsMenuPanel(const QWidget* w) const
{
    return w && (w == AuftrMenu || w == MatMenu || w == KonfigMenu || w == FenstMenu || w == MDIMenu);
}

void TFormMain::SetupItem(TZEQRPanelClickBm* item)
{
    auto up = item->OnMouseUp;
    item->OnMouseUp = [this, item, up](QObject* s, Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
        if (up)
            up(s, b, m, x, y);
        // The window-list item keeps its panel open.
        if (item != MMMDi && item->isVisible() && IsMenuPanel(item->parentWidget()))
            item->parentWidget()->hide();
    };
    const bool listItem = item->parentWidget() == MDIMenu;
    item->OnKeyPress = [this, item, listItem](QObject*, char32_t& key) {
        QWidget* parent = item->parentWidget();
        if (key != 13 || !parent || !parent->isVisible())
            return;
        item->Click();
        if (item == MMMDi)
            return;
        parent->hide();
        if (listItem)
            KonfigMenu->hide();
    };
    item->OnKeyDown = [this, item, listItem](QObject*, int& key, Qt::KeyboardModifiers) {
        QWidget* parent = item->parentWidget();
        if (key != Qt::Key_Escape || !parent || !parent->isVisible())
            return;
        if (item == MMMDi) {
            KonfigMenu->hide();
            return;
        }
        parent->hide();
        if (listItem)
            KonfigMenu->hide();
    };
}

void TFormMain::BuildControls()
{
    Client = new QWidget(this);
    Client->setObjectName(QStringLiteral("Client"));
    SetBackground(Client, MainColor);
    setCentralWidget(Client);
    Client->installEventFilter(this);
    QFont font(QStringLiteral("arial"));
    font.setPointSize(12);
    Client->setFont(font);

    // Menu bar with the four menu buttons, the keyboard button and the title area.
    ZEQRPanelClickBm1 = new TZEQRPanelClickBm(Client);
    ZEQRPanelClickBm1->setObjectName(QStringLiteral("ZEQRPanelClickBm1"));
    ZEQRPanelClickBm1->SetRBorderStyle(r3D);
    ZEQRPanelClickBm1->SetColor(ButtonColor);
    ZEQRPanelClickBm1->setGeometry(0, 0, 890, BarHeight);
    auto barButton = [this](const char* name, void (TFormMain::*handler)()) {
        auto* b = MakeButton(ZEQRPanelClickBm1, name);
        b->setGeometry(0, 0, 100, BarHeight);
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
        b->OnClick = [this, handler](QObject*) { (this->*handler)(); };
        return b;
    };
    MMAuftr = barButton("MMAuftr", &TFormMain::MMAuftrClick);
    MMMat = barButton("MMMat", &TFormMain::MMMatClick);
    MMKonfig = barButton("MMKonfig", &TFormMain::MMKonfigClick);
    MMFenst = barButton("MMFenst", &TFormMain::MMFenstClick);
    MMKeyboard = barButton("MMKeyboard", &TFormMain::l1Click);
    MMKeyboard->Bmp16Arr.BitMapAdd(KeyboardPicture());
    MMKeyboard->SetBmpIndex(0);
    MMKeyboard->SetBmpOffX(8);
    MMKeyboard->SetBmpOffY(9);

    ZEQRPanelClick1 = new TZEQRPanelClick(ZEQRPanelClickBm1);
    ZEQRPanelClick1->setObjectName(QStringLiteral("ZEQRPanelClick1"));
    ZEQRPanelClick1->SetRBorderStyle(r3D);
    ZEQRPanelClick1->SetColor(ButtonColor);
    auto label = [this](QWidget* parent, const char* name) {
        auto* l = new QLabel(parent);
        l->setObjectName(QString::fromLatin1(name));
        l->setTextFormat(Qt::PlainText);
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(pal);
        l->installEventFilter(this);
        return l;
    };
    Label3 = label(ZEQRPanelClick1, "Label3");
    InfLbl = label(ZEQRPanelClick1, "InfLbl");
    Label4 = label(ZEQRPanelClick1, "Label4");
    Label4->setText(QStringLiteral("F5"));
    auto titleButton = [this](const char* name, int kind) {
        auto* b = MakeButton(ZEQRPanelClick1, name);
        b->Bmp16Arr.BitMapAdd(TitleButtonPicture(kind));
        b->SetBmpIndex(0);
        b->SetBmpOffX(6);
        b->SetBmpOffY(5);
        return b;
    };
    MinButton = titleButton("MinButton", 0);
    MaxButton = titleButton("MaxButton", 1);
    ZEQRPanelClickBm2 = titleButton("ZEQRPanelClickBm2", 2);
    MinButton->OnClick = [this](QObject*) { showMinimized(); };
    MaxButton->OnClick = [this](QObject*) { isMaximized() ? showNormal() : showMaximized(); };
    ZEQRPanelClickBm2->OnClick = [this](QObject*) { close(); };

    // Title-bar dragging and double-click (office mode).
    for (TZEQRPanel* p : {static_cast<TZEQRPanel*>(ZEQRPanelClickBm1), static_cast<TZEQRPanel*>(ZEQRPanelClick1)}) {
        p->OnMouseDown = [this](QObject*, Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
            if (b == Qt::LeftButton)
                TitleMouseDown(x, y);
        };
        p->OnMouseMove = [this](QObject*, Qt::KeyboardModifiers, int x, int y) { TitleMouseMove(x, y); };
        p->OnMouseUp = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { Dragging = false; };
        p->OnMouseLeave = [this](QObject*) { Dragging = false; };
    }
    ZEQRPanelClickBm1->installEventFilter(this);
    ZEQRPanelClick1->installEventFilter(this);

    MDIClient = new QMdiArea(Client);
    MDIClient->setObjectName(QStringLiteral("MDIClient"));
    MDIClient->setBackground(ToQColor(MainColor));
    MDIClient->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MDIClient->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(MDIClient, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sw) {
        if (sw)
            lastActive_ = sw;
    });

    // Drop-down panels.
    AuftrMenu = MakePanel("AuftrMenu", 249);
    MMAuftrNeu = MakeItem(AuftrMenu, "MMAuftrNeu");
    MMAuftrOffnen = MakeItem(AuftrMenu, "MMAuftrOffnen");
    MMAMSammelauftrag = MakeItem(AuftrMenu, "MMAMSammelauftrag");
    MMAMSOrdoffnen = MakeItem(AuftrMenu, "MMAMSOrdoffnen");
    MMAuftrSave = MakeItem(AuftrMenu, "MMAuftrSave");
    MMAuftrSaveAs = MakeItem(AuftrMenu, "MMAuftrSaveAs");
    MMAMAUFTRDISK = MakeItem(AuftrMenu, "MMAMAUFTRDISK");
    MMAuftrImport = MakeItem(AuftrMenu, "MMAuftrImport");
    MMAuftrExit = MakeItem(AuftrMenu, "MMAuftrExit");
    MMAuftrNeu->OnClick = [this](QObject*) { MMAuftrNeuClick(); };
    MMAuftrImport->OnClick = [this](QObject*) { MMAuftrImportClick(); };
    MMAuftrOffnen->OnClick = [this](QObject*) { MMAuftroffnenClick(); };
    MMAuftrSave->OnClick = [this](QObject*) { MMAuftrSaveClick(); };
    MMAuftrSaveAs->OnClick = [this](QObject*) { MMAuftrSaveAsClick(); };
    MMAMAUFTRDISK->OnClick = [this](QObject*) { MMAMAUFTRDISKClick(); };
    MMAuftrExit->OnClick = [this](QObject*) { MMAuftrExitClick(); };
    MMAMSammelauftrag->OnClick = [this](QObject*) { MMAMSammelauftragClick(); };
    MMAMSOrdoffnen->OnClick = [this](QObject*) { MMAMSOrdoffnenClick(); };

    MatMenu = MakePanel("MatMenu", 289);
    MMMatNeu = MakeItem(MatMenu, "MMMatNeu");
    MMMatOffnen = MakeItem(MatMenu, "MMMatOffnen");
    MMMatSave = MakeItem(MatMenu, "MMMatSave");
    MMMatSaveAs = MakeItem(MatMenu, "MMMatSaveAs");
    MMMatExit = MakeItem(MatMenu, "MMMatExit");
    MMMATSTAMM = MakeItem(MatMenu, "MMMATSTAMM");
    MMMatAkt = MakeItem(MatMenu, "MMMatAkt");
    MMMatAkt->OnClick = [this](QObject*) { MMMatAktClick(); };
    // Present but never shown.
    MMMATSTAMM->hide();
    MMMatAkt->hide();
    MMMatNeu->OnClick = [this](QObject*) { MMMatNeuClick(); };
    MMMatOffnen->OnClick = [this](QObject*) { MMMatoffnenClick(); };
    MMMatSave->OnClick = [this](QObject*) { MMMatSaveClick(); };
    MMMatSaveAs->OnClick = [this](QObject*) { MMMatSaveAsClick(); };
    MMMatExit->OnClick = [this](QObject*) { MMMatExitClick(); };
    MMMATSTAMM->OnClick = [this](QObject*) { MMMATSTAMMClick(); };

    KonfigMenu = MakePanel("KonfigMenu", 285);
    MMKOnfigKOnfig = MakeItem(KonfigMenu, "MMKOnfigKOnfig");
    MMKonfigSprach = MakeItem(KonfigMenu, "MMKonfigSprach");
    MMHilfeHandbuch = MakeItem(KonfigMenu, "MMHilfeHandbuch");
    MMHilfeInfo = MakeItem(KonfigMenu, "MMHilfeInfo");
    MMKonfigLoadTab = MakeItem(KonfigMenu, "MMKonfigLoadTab");
    MMHillfeSaveTab = MakeItem(KonfigMenu, "MMHillfeSaveTab");
    MMMDi = MakeItem(KonfigMenu, "MMMDi");
    MMKOnfigKOnfig->OnClick = [this](QObject*) {
        // The configuration dialog, unless it is open already.
        MenuExit();
        if (!KonfigOpen)
            AddChild(new TFormKonfig(this));
    };
    MMKonfigSprach->OnClick = [this](QObject*) { SprachClick(); };
    MMHilfeInfo->OnClick = [this](QObject*) { MMHilfeInfoClick(); };
    MMHilfeHandbuch->OnClick = [this](QObject*) { MMHILFEHandbuchClick(); };
    MMKonfigLoadTab->OnClick = [this](QObject*) { MMKonfigLoadTabClick(); };
    MMHillfeSaveTab->OnClick = [this](QObject*) { MMHilfeParaubernahmeClick(); };
    MMMDi->OnClick = [this](QObject*) { MMMDiClick(); };
    MMMDi->OnMouseUp = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        if (MMMDi->isVisible())
            MMMDi->SetRBorderStyle(r3D);
    };

    FenstMenu = MakePanel("FenstMenu", 225);
    DruckerSetup = MakeItem(FenstMenu, "DruckerSetup");
    DruckerSetup->OnClick = [this](QObject*) {
        MenuExit();
        RunPrinterSetup(this);
    };
    MatMPPrint = MakeItem(FenstMenu, "MatMPPrint");
    AMStuckl = MakeItem(FenstMenu, "AMStuckl");
    AMSchnitt = MakeItem(FenstMenu, "AMSchnitt");
    AMMatverblist = MakeItem(FenstMenu, "AMMatverblist");
    AMPressplanp = MakeItem(FenstMenu, "AMPressplanp");
    AMfehlerlist = MakeItem(FenstMenu, "AMfehlerlist");
    for (TZEQRPanelClickBm* b : {DruckerSetup, MatMPPrint, AMStuckl, AMSchnitt, AMMatverblist, AMPressplanp, AMfehlerlist})
        b->setProperty("HelpKeyword", Q(PrintItemKeyword(S(b->objectName()))));
    MatMPPrint->OnClick = [this](QObject*) { MatMPPrintClick(); };
    // The order reports run on the active order window's print selection.
    const auto orderPrint = [this](void (TPrintSelection::*Command)()) {
        MenuExit();
        if (auto* order = qobject_cast<TFormAuftr*>(ActiveChild()))
            if (TPrintSelection* sel = PrintSelectionOf(order))
                (sel->*Command)();
    };
    AMStuckl->OnClick = [orderPrint](QObject*) { orderPrint(&TPrintSelection::AMStucklClick); };
    AMSchnitt->OnClick = [orderPrint](QObject*) { orderPrint(&TPrintSelection::AMschnittClick); };
    AMMatverblist->OnClick = [orderPrint](QObject*) { orderPrint(&TPrintSelection::AMMatverblistClick); };
    AMPressplanp->OnClick = [orderPrint](QObject*) { orderPrint(&TPrintSelection::ZEQRPanelClickBm5Click); };
    AMfehlerlist->OnClick = [orderPrint](QObject*) { orderPrint(&TPrintSelection::AMfehlerlistClick); };

    MDIMenu = MakePanel("MDIMenu", 225);
    for (int i = 0; i < 8; ++i) {
        const std::string name = "f" + std::to_string(i + 1);
        f[i] = MakeItem(MDIMenu, name.c_str());
        f[i]->setProperty("Tag", i + 1);
        TZEQRPanelClickBm* item = f[i];
        f[i]->OnClick = [this, item](QObject*) { f1Click(item); };
    }

    // Table-layout panels.
    auto deskPanel = [this](const char* name, const char* labelName, const char* boxName, QLabel*& label,
                            QComboBox*& box) {
        auto* p = new TZEQRPanel(Client);
        p->setObjectName(QString::fromLatin1(name));
        p->SetRBorderStyle(r3Dr);
        p->SetColor(PanelColor);
        p->resize(360, 150);
        label = new QLabel(p);
        label->setObjectName(QString::fromLatin1(labelName));
        label->setTextFormat(Qt::PlainText);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(pal);
        label->setGeometry(12, 8, 336, 26);
        box = new QComboBox(p);
        box->setObjectName(QString::fromLatin1(boxName));
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setGeometry(12, 38, 336, 34);
        p->hide();
        return p;
    };
    auto deskButton = [this](TZEQRPanel* panel, const char* name, const QImage& picture, int x,
                             std::function<void()> action) {
        auto* b = MakeButton(panel, name);
        b->Bmp16Arr.BitMapAdd(picture);
        b->SetBmpIndex(0);
        b->SetBmpTransparent(true);
        b->setGeometry(x, 84, 100, 56);
        b->SetBmpOffX(30);
        b->SetBmpOffY(10);
        b->OnClick = [action](QObject*) { action(); };
        b->OnKeyDown = [b, panel](QObject*, int& key, Qt::KeyboardModifiers) {
            if (key == Qt::Key_Escape && b->isVisible())
                panel->hide();
        };
        return b;
    };
    Panel2 = deskPanel("Panel2", "Label5", "ComboBox1", Label5, ComboBox1);
    ZEQRPanelClickBm3 = deskButton(Panel2, "ZEQRPanelClickBm3", ControlPicture(QStringLiteral("btn_ok")), 12,
                                   [this] { ZEQRPanelClickBm3Click(); });
    ZEQRPanelClickBm11 = deskButton(Panel2, "ZEQRPanelClickBm11", DeletePicture(), 130,
                                    [this] { ZEQRPanelClickBm11Click(); });
    bmpnlesc = deskButton(Panel2, "bmpnlesc", ControlPicture(QStringLiteral("btn_cancel")), 248,
                          [this] { Panel2->hide(); });
    Panel3 = deskPanel("Panel3", "Label6", "ComboBox2", Label6, ComboBox2);
    ZEQRPanelClickBm6 = deskButton(Panel3, "ZEQRPanelClickBm6", ControlPicture(QStringLiteral("btn_ok")), 12,
                                   [this] { ZEQRPanelClickBm6Click(); });
    ZEQRPanelClickBm10 = deskButton(Panel3, "ZEQRPanelClickBm10", DeletePicture(), 130,
                                    [this] { ZEQRPanelClickBm10Click(); });
    ZEQRPanelClickBm7 = deskButton(Panel3, "ZEQRPanelClickBm7", ControlPicture(QStringLiteral("btn_cancel")), 248,
                                   [this] { Panel3->hide(); });
    // Enter in a name box acts as the panel's first button.
    for (QComboBox* box : {ComboBox1, ComboBox2})
        box->installEventFilter(this);

    BuildSammelPanel();

    // Language panel.
    Sprachpnl = new TZEQRPanel(Client);
    Sprachpnl->setObjectName(QStringLiteral("Sprachpnl"));
    Sprachpnl->SetRBorderStyle(r3Dr);
    Sprachpnl->SetColor(PanelColor);
    Sprachpnl->resize(300, 330);
    Label7 = new QLabel(Sprachpnl);
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->setTextFormat(Qt::PlainText);
    {
        QPalette pal = Label7->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        Label7->setPalette(pal);
    }
    Label7->setGeometry(12, 8, 276, 26);
    ScrollBox1 = new QScrollArea(Sprachpnl);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setGeometry(12, 38, 276, 214);
    ScrollBox1->setWidgetResizable(true);
    {
        auto* inner = new QWidget;
        SetBackground(inner, MainColor);
        ScrollBox1->setWidget(inner);
    }
    ZEQRPanelClickBm9 = MakeButton(Sprachpnl, "ZEQRPanelClickBm9");
    ZEQRPanelClickBm9->Bmp16Arr.BitMapAdd(ControlPicture(QStringLiteral("btn_ok")));
    ZEQRPanelClickBm9->SetBmpIndex(0);
    ZEQRPanelClickBm9->SetBmpTransparent(true);
    ZEQRPanelClickBm9->SetBmpOffX(30);
    ZEQRPanelClickBm9->SetBmpOffY(10);
    ZEQRPanelClickBm9->setGeometry(12, 262, 130, 56);
    ZEQRPanelClickBm9->OnClick = [this](QObject*) { SprachOk(); };
    ZEQRPanelClickBm8 = MakeButton(Sprachpnl, "ZEQRPanelClickBm8");
    ZEQRPanelClickBm8->Bmp16Arr.BitMapAdd(ControlPicture(QStringLiteral("btn_cancel")));
    ZEQRPanelClickBm8->SetBmpIndex(0);
    ZEQRPanelClickBm8->SetBmpTransparent(true);
    ZEQRPanelClickBm8->SetBmpOffX(45);
    ZEQRPanelClickBm8->SetBmpOffY(10);
    ZEQRPanelClickBm8->setGeometry(158, 262, 130, 56);
    ZEQRPanelClickBm8->OnClick = [this](QObject*) { SprachCancel(); };
    Sprachpnl->hide();

    ZEQBox1 = new TZEQBox(this);
    ZEQBox1->setObjectName(QStringLiteral("ZEQBox1"));
    ZEQBox1->Color1 = MainColor;
    ZEQBox1->Color2 = PanelColor;

    Timer1 = new QTimer(this);
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &TFormMain::Timer1Timer);
    Timer2 = new QTimer(this);
    Timer2->setInterval(2);
    connect(Timer2, &QTimer::timeout, this, &TFormMain::Timer2Timer);

    // The invisible shortcut menu.
    auto shortcut = [this](const char* name, QKeySequence key, std::function<void()> action) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, [action] { action(); });
        addAction(a);
        return a;
    };
    Auftrag1 = shortcut("Auftrag1", QKeySequence(Qt::Key_F1), [this] { MMAuftrClick(); });
    Material1 = shortcut("Material1", QKeySequence(Qt::Key_F2), [this] { MMMatClick(); });
    Konfiguration1 = shortcut("Konfiguration1", QKeySequence(Qt::Key_F3), [this] { MMKonfigClick(); });
    Fenster1 = shortcut("Fenster1", QKeySequence(Qt::Key_F4), [this] { MMFenstClick(); });
    ende = shortcut("ende", QKeySequence(Qt::Key_F5), [this] { close(); });
    MDI1 = shortcut("MDI1", QKeySequence(Qt::Key_F6), [this] { MMMDiClick(); });
    MenuTaste = shortcut("MenuTaste", QKeySequence(Qt::SHIFT | Qt::Key_F6), [this] { MenuTasteClick(); });

    resize(890, 609);
}

// ------------------------------------------------------------ FormCreate

void TFormMain::FormCreate(const std::string& ProgramFolder)
{
    InitPaths(ProgramFolder.empty() ? S(QCoreApplication::applicationDirPath()) : ProgramFolder);
    steps_.push_back("paths");
    ButtonColor = 11764830;
    ButtonFocusColor = 14139050;
    steps_.push_back("colours");
    Dragging = false;
    WindowSized = false;
    LoadKonfigDefaults(KonfigDatei);
    steps_.push_back("defaults");
    Spracheladen();
    steps_.push_back("language");
    ApplyLanguageFont(this);
    steps_.push_back("fonts");
    ApplyLanguageTexts();
    steps_.push_back("captions");
    ReadVersionInfo();
    steps_.push_back("version");
    setWindowTitle(Q(ProgName + " " + ProgVersion));
    steps_.push_back("caption");
    RowClipboard.clear();
    steps_.push_back("clipboard");
    OfficeMode = ReadOfficeMode(KonfigDatei);
    steps_.push_back("mode");
    LoadMailList();
    steps_.push_back("mail list");
    for (QWidget* p : {static_cast<QWidget*>(AuftrMenu), static_cast<QWidget*>(MatMenu),
                       static_cast<QWidget*>(KonfigMenu), static_cast<QWidget*>(FenstMenu)})
        p->hide();
    steps_.push_back("panels");
    LayoutMenuBar();
    steps_.push_back("menus");
    FillDeskBoxes();
    Panel2->hide();
    Panel3->hide();
    pnlSammelOrder->hide();
    steps_.push_back("desk lists");
    MMKeyboard->setVisible(ReadIniBool("System", "Touchkeyboard", false, KonfigDatei));
    steps_.push_back("keyboard button");
}

void TFormMain::ApplyLanguageTexts()
{
    ZEQRPanelClickBm1->hide();
    auto set = [](TZEQRPanelClickBm* b, const std::string& text) { b->SetCaption(text); };
    set(MMAuftr, LangText("FORMMAIN", "MMAuftr"));
    set(MMAuftrOffnen, LangText("FORMMAIN", "MMAuftroffnen"));
    set(MMAuftrNeu, LangText("FORMMAIN", "MMAuftrNeu"));
    set(MMAuftrImport, LangText("FORMMAIN", "MMAuftrImport"));
    set(MMAuftrExit, LangText("FORMMAIN", "MMschließen"));
    set(MMMatExit, LangText("FORMMAIN", "MMschließen"));
    set(MMAuftrSave, LangText("FORMMAIN", "Save"));
    set(MMAuftrSaveAs, LangText("FORMMAIN", "saveas"));
    set(MMMatSave, LangText("FORMMAIN", "save"));
    set(MMMatSaveAs, LangText("FORMMAIN", "saveas"));
    set(MMMATSTAMM, LangText("mat", "Matstamm"));
    set(MMMDi, LangText("FORMMAIN", "MMFenster"));
    set(DruckerSetup, LangText("Auftr", "Druckersetup"));
    set(AMStuckl, LangText("Auftr", "Stucklist"));
    set(MatMPPrint, LangText("Mat", "Matdrucken"));
    set(AMSchnitt, LangText("Auftr", "Schnittplan"));
    set(AMMatverblist, LangText("Auftr", "Materialverbrauchl"));
    set(AMfehlerlist, LangText("Auftr", "Fehlerliste"));
    set(AMPressplanp, LangText("Auftr", "Pressplanstkllist"));
    set(MMMat, LangText("FORMMAIN", "MMMat"));
    set(MMMatNeu, LangText("FORMMAIN", "MMMatNeu"));
    set(MMMatOffnen, LangText("FORMMAIN", "MMMatOffnen"));
    set(MMKonfig, LangText("FORMMAIN", "MMKonfig"));
    set(MMKOnfigKOnfig, LangText("FORMMAIN", "MMKonfigKonfig"));
    set(MMKonfigSprach, LangText("FORMMAIN", "MMKonfigSprach"));
    Label7->setText(Q(LangText("FORMMAIN", "MMKonfigSprach")));
    set(MMAMAUFTRDISK, LangText("auftr", "AuftrtoDisk"));
    set(MMFenst, LangText("FORMMAIN", "MMFenst"));
    set(MMHilfeInfo, LangText("FORMMAIN", "MMHilfeInfo"));
    set(MMHilfeHandbuch, LangText("FORMMAIN", "MMHandbuch"));
    set(MMMatAkt, LangText("Auftr", "MatStammakutualisieren"));
    set(MMHillfeSaveTab, LangText("FORMMAIN", "MMSaveDesign"));
    set(MMKonfigLoadTab, LangText("FORMMAIN", "MMLoadDesign"));
    set(Button3, LangText("FORMMAIN", "cancel"));
    set(Button1, LangText("FORMMAIN", "SOrdoffnen"));
    set(Button2, LangText("FORMMAIN", "SOrdspeichern"));
    Label1->setText(Q(LangText("FORMMAIN", "SOrderstellen")));
    Label2->setText(Q(LangText("FORMMAIN", "Ordwahlen")));
    set(MMAMSammelauftrag, LangText("FormMain", "SOrderstellen"));
    set(MMAMSOrdoffnen, LangText("FOrmMain", "SOrdoffnen"));
    Label6->setText(Q(MMKonfigLoadTab->Caption()));
    Label5->setText(Q(MMHillfeSaveTab->Caption()));

    LoadSharedMessageTexts();
    LayoutMenuBar();
    ZEQRPanelClickBm1->show();
}

void TFormMain::LayoutMenuBar()
{
    for (TZEQRPanelClickBm* b : {MMAuftr, MMMat, MMKonfig, MMFenst}) {
        const int w = b->fontMetrics().horizontalAdvance(Q(b->Caption())) + b->CaptionLeft() + 20;
        b->resize(w, BarHeight);
    }
    int x = MMAuftr->width();
    MMAuftr->move(0, 0);
    AuftrMenu->move(0, AuftrMenu->y());
    MMMat->move(x, 0);
    MatMenu->move(x, MatMenu->y());
    x += MMMat->width();
    MMKonfig->move(x, 0);
    KonfigMenu->move(x, KonfigMenu->y());
    x += MMKonfig->width();
    MMFenst->move(x, 0);
    FenstMenu->move(x, FenstMenu->y());
    x += MMFenst->width();
    MDIMenu->move(x, MDIMenu->y());
    MMKeyboard->setGeometry(x, 0, 49, BarHeight);
    PlaceTitleArea();
}

void TFormMain::PlaceTitleArea()
{
    const int left = MMKeyboard->x() + (MMKeyboard->isVisibleTo(ZEQRPanelClickBm1) ? MMKeyboard->width() : 0);
    const int w = std::max(0, ZEQRPanelClickBm1->width() - left);
    ZEQRPanelClick1->setGeometry(left, 0, w, BarHeight);
    const int bw = 39;
    int right = w - 2;
    for (TZEQRPanelClickBm* b : {ZEQRPanelClickBm2, MaxButton, MinButton}) {
        if (!b->isVisibleTo(ZEQRPanelClick1))
            continue;
        right -= bw;
        b->setGeometry(right, 1, bw, BarHeight - 2);
    }
    if (Label4->isVisibleTo(ZEQRPanelClick1)) {
        right -= 30;
        Label4->setGeometry(right, 0, 26, BarHeight);
    }
    Label3->setGeometry(10, 0, 90, BarHeight);
    InfLbl->setGeometry(104, 0, std::max(0, right - 108), BarHeight);
}

// The client area's picture, centred below the menu bar.
void TFormMain::UpdateBackground()
{
    const QSize size = MDIClient->viewport()->size();
    if (size.isEmpty())
        return;
    QPixmap back(size);
    back.fill(ToQColor(MainColor));
    QPainter p(&back);
    const QImage picture = BannerPicture(464, 215);
    p.setOpacity(0.6);
    p.drawImage((size.width() - picture.width()) / 2, (size.height() - picture.height()) / 2, picture);
    p.end();
    MDIClient->setBackground(QBrush(back));
}

// ------------------------------------------------------------ start-up

void TFormMain::showEvent(QShowEvent* e)
{
    TVNForm1::showEvent(e);
    // Nothing of the window is seen until the start timer sizes it.
    if (!SplashShown && Timer2->isActive())
        resize(1, 1);
}

void TFormMain::Timer2Timer()
{
    if (!SplashShown) {
        SplashShown = true;
        Timer2->setInterval(1500);
        splash_ = new TFormStart(this);
        splash_->show();
        splash_->raise();
        return;
    }
    Timer2->stop();
    if (TFormStart* s = findChild<TFormStart*>()) {
        s->close();
        s->deleteLater();
    }
    splash_ = nullptr;
    const QSize screenSize = screen() ? screen()->geometry().size() : QSize(800, 600);
    if (OfficeMode) {
        MMKeyboard->hide();
        Label4->hide();
        SetSizeable(true);
        const int W = ReadIniInt("MAIN", "Width", 800, KonfigDatei);
        const int H = ReadIniInt("MAIN", "Height", 600, KonfigDatei);
        const QRect available = screen() ? screen()->availableGeometry() : QRect(0, 0, 800, 600);
        if (W == screenSize.width() && H == screenSize.height()) {
            showNormal();
            resize(StoredWindowSize(800, 600, available.size()));
            showMaximized();
        } else {
            resize(StoredWindowSize(W, H, available.size()));
        }
        WindowSized = true;
        if (!isMaximized())
            move(available.topLeft());
        PlaceTitleArea();
        OpenCommandLineOrder();
    } else {
        showMaximized();
        MaxButton->hide();
        MaxButton->setEnabled(false);
        MinButton->hide();
        MinButton->setEnabled(false);
        if (ReadIniBool("System", "Touchkeyboard", false, KonfigDatei))
            StartKeyboard();
        else
            MMKeyboard->hide();
        PlaceTitleArea();
        OpenCommandLineOrder();
    }
}

QSize StoredWindowSize(int Width, int Height, const QSize& Available)
{
    // A window larger than the screen cannot be seen whole and costs memory
    // for every pixel of it (a stored 30000 x 30000 took gigabytes).
    const QSize bound = Available.isValid() && !Available.isEmpty() ? Available : QSize(800, 600);
    const int w = Width > 0 ? Width : 800;
    const int h = Height > 0 ? Height : 600;
    return QSize(std::min(w, bound.width()), std::min(h, bound.height()));
}

void TFormMain::StartKeyboard()
{
    // The on-screen keyboard program of the program folder, started with no
    // arguments and never through a shell.
    const std::string program = ProgPfad + "ZEQTouchKey";
    if (!fileExists(program) || ::access(program.c_str(), X_OK) != 0)
        return;
    KeyboardProcess = new QProcess(this);
    KeyboardProcess->setProgram(Q(program));
    KeyboardProcess->start();
    activateWindow();
}

// The command-line form is with the other order commands.
void TFormMain::OpenCommandLineOrder()
{
    OpenCommandLineOrder(Arguments);
}

void TFormMain::LoadMailList()
{
    const int fd = ::open(MailDatei.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    std::string line;
    while (ReadFileLine(fd, line) >= 1)
        MailAdressen.push_back(line);
    ::close(fd);
}

void TFormMain::SaveMailList()
{
    std::string bytes;
    for (const std::string& a : MailAdressen)
        bytes += encodeCodePage(a, systemCodePage()) + "\r\n";
    writeFileAtomic(MailDatei, bytes);
}

void TFormMain::resizeEvent(QResizeEvent* e)
{
    TVNForm1::resizeEvent(e);
    if (!WindowSized || Timer2->isActive())
        return;
    if (isMaximized()) {
        const QSize s = screen() ? screen()->geometry().size() : size();
        WriteIniInt("Main", "Width", s.width(), KonfigDatei);
        WriteIniInt("Main", "Height", s.height(), KonfigDatei);
    } else {
        WriteIniInt("Main", "Width", width(), KonfigDatei);
        WriteIniInt("Main", "Height", height(), KonfigDatei);
    }
}

void TFormMain::closeEvent(QCloseEvent* e)
{
    // Every child is asked to close, in the window list's order; one that
    // refuses (its save question answered Cancel) keeps the program running.
    const std::vector<QWidget*> children = ChildWindows();
    for (QWidget* child : children) {
        QWidget* sw = child->parentWidget();
        if (!(sw ? sw->close() : child->close())) {
            RestartAfterExit = false;
            e->ignore();
            return;
        }
    }
    if (KeyboardProcess && KeyboardProcess->state() != QProcess::NotRunning) {
        KeyboardProcess->terminate();
        if (!KeyboardProcess->waitForFinished(1000))
            KeyboardProcess->kill();
    }
    SaveMailList();
    Timer1->stop();
    Timer2->stop();
    closing_ = true;
    e->accept();
}

// ------------------------------------------------------------ children

QMdiSubWindow* TFormMain::AddChild(QWidget* Child)
{
    Child->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sw = MDIClient->addSubWindow(Child, Qt::FramelessWindowHint);
    sw->setAttribute(Qt::WA_DeleteOnClose);
    ApplyLanguageFont(Child);
    if (qobject_cast<TFormImp*>(Child)) {
        sw->move(0, 0);
        sw->show();
    } else {
        sw->showMaximized();
    }
    MDIClient->setActiveSubWindow(sw);
    // When a child goes (also by its own close button, which closes the
    // child and not its frame), its empty frame goes with it, and the one
    // that becomes active is shown maximised.
    connect(Child, &QObject::destroyed, this, [this] {
        QTimer::singleShot(0, this, [this] {
            for (QMdiSubWindow* frame : MDIClient->subWindowList())
                if (!frame->widget())
                    delete frame;
            if (!MDIClient->activeSubWindow() && !MDIClient->subWindowList().isEmpty())
                MDIClient->setActiveSubWindow(MDIClient->subWindowList(QMdiArea::StackingOrder).last());
            MaximizeActiveChild();
        });
    });
    return sw;
}

std::vector<QWidget*> TFormMain::ChildWindows() const
{
    std::vector<QWidget*> list;
    const QList<QMdiSubWindow*> stack = MDIClient->subWindowList(QMdiArea::StackingOrder);
    QWidget* current = ActiveChild();
    if (current)
        list.push_back(current);
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if ((*it)->widget() != current && (*it)->widget())
            list.push_back((*it)->widget());
    return list;
}

QWidget* TFormMain::ActiveChild() const
{
    // The current sub-window stays current while a message box or dialog
    // is active, which the commands and the timer need.
    QMdiSubWindow* sw = MDIClient->currentSubWindow();
    const auto list = MDIClient->subWindowList(QMdiArea::StackingOrder);
    if (!sw && lastActive_ && list.contains(lastActive_.data()))
        sw = lastActive_.data();
    if (!sw && !list.isEmpty())
        sw = list.last();
    return sw ? sw->widget() : nullptr;
}

TChildKind TFormMain::ChildKind(const QWidget* Child) const
{
    if (!Child)
        return TChildKind::None;
    if (StartsNoCase(Child->objectName(), QStringLiteral("FormAuftr")))
        return TChildKind::Order;
    if (StartsNoCase(Child->objectName(), QStringLiteral("Formmat")))
        return TChildKind::Material;
    if (qobject_cast<const TFormImp*>(Child))
        return TChildKind::Import;
    return TChildKind::Other;
}

TMenuState TFormMain::MenuState() const
{
    TMenuState s;
    s.AuftrForms = AuftrFormCount;
    s.MatForms = MatFormCount;
    s.MatStamm = MatStammCount;
    s.KonfigOpen = KonfigOpen;
    s.InfoOpen = InfoOpen;
    s.Office = OfficeMode;
    s.Children = static_cast<int>(MDIClient->subWindowList().size());
    QWidget* active = ActiveChild();
    s.Active = ChildKind(active);
    if (auto* order = qobject_cast<TFormAuftr*>(active))
        s.ActiveCollective = order->IsCollective();
    s.SammelPanelVisible = !pnlSammelOrder->isHidden();
    return s;
}

TFormAuftr* TFormMain::CreateOrderWindow()
{
    auto* w = new TFormAuftr(this);
    w->SaveOrdDialog = [this](std::string& FileName) { return ChooseOrderSaveName(FileName); };
    w->SharedRowClipboard = &RowClipboard;
    // The material command opens the row's material in a material window.
    w->OpenMaterialWindow = [this](const std::string& FileName, int Handle, bool ReadOnly) {
        TFormMat* m = CreateMaterialWindow();
        m->SetMaterialFileName(FileName);
        m->ReadMaterialFile(Handle, ReadOnly);
    };
    // The order reports and the window's print button.
    PrintSelectionOf(w);
    AddChild(w);
    return w;
}

void TFormMain::MaximizeActiveChild()
{
    if (MDIClient->subWindowList().isEmpty())
        return;
    QWidget* active = ActiveChild();
    if (auto* sw = active ? qobject_cast<QMdiSubWindow*>(active->parentWidget()) : nullptr; sw && !sw->isMaximized())
        sw->showMaximized();
}

// ------------------------------------------------------------ menus

void TFormMain::MenuExit()
{
    for (QWidget* p : {static_cast<QWidget*>(AuftrMenu), static_cast<QWidget*>(MatMenu),
                       static_cast<QWidget*>(KonfigMenu), static_cast<QWidget*>(FenstMenu),
                       static_cast<QWidget*>(MDIMenu)})
        p->hide();
}

void TFormMain::ApplyRules(const TEnableMap& rules)
{
    for (const auto& [name, enabled] : rules) {
        auto* item = Client->findChild<TZEQRPanelClickBm*>(Q(name));
        if (!item)
            continue;
        const bool on = enabled && CommandBuilt(name);
        item->setEnabled(on);
        item->FontColor = on ? clWhite : clGray;
        item->update();
    }
}

void TFormMain::StackItems(TZEQRPanelClickBm* panel, bool OnlyVisible)
{
    int y = 0;
    for (auto* item : panel->findChildren<TZEQRPanelClickBm*>(Qt::FindDirectChildrenOnly)) {
        if (OnlyVisible && !item->isVisibleTo(panel))
            continue;
        item->setGeometry(0, y, panel->width(), ItemHeight);
        y += ItemHeight;
    }
    panel->resize(panel->width(), std::max(y, 1));
}

namespace {

// Focus to the first enabled (and visible) item in creation order; the
// panel itself when none can take it.
void FocusFirstItem(QWidget* panel)
{
    for (auto* item : panel->findChildren<TZEQRPanelClickBm*>(Qt::FindDirectChildrenOnly))
        if (item->isEnabled() && item->isVisibleTo(panel)) {
            item->setFocus(Qt::OtherFocusReason);
            return;
        }
    panel->setFocus(Qt::OtherFocusReason);
}

} // namespace

void TFormMain::FocusActivePage()
{
    if (MDIClient->subWindowList().isEmpty())
        return;
    QWidget* active = ActiveChild();
    if (auto* order = qobject_cast<TFormAuftr*>(active)) {
        order->FocusPages();
    } else if (ChildKind(active) == TChildKind::Material) {
        if (auto* page = active->findChild<QWidget*>(QStringLiteral("PageControl1")))
            page->setFocus(Qt::OtherFocusReason);
    }
}

void TFormMain::MMAuftrClick()
{
    AuftrMenu->setVisible(!AuftrMenu->isVisible());
    if (AuftrMenu->isVisible()) {
        MatMenu->hide();
        KonfigMenu->hide();
        FenstMenu->hide();
        MDIMenu->hide();
        AuftrMenu->raise();
        ApplyRules(AuftrMenuRules(MenuState()));
        StackItems(AuftrMenu, true);
        FocusFirstItem(AuftrMenu);
    } else {
        FocusActivePage();
    }
}

void TFormMain::MMMatClick()
{
    MatMenu->setVisible(!MatMenu->isVisible());
    if (MatMenu->isVisible()) {
        AuftrMenu->hide();
        KonfigMenu->hide();
        FenstMenu->hide();
        MDIMenu->hide();
        MatMenu->raise();
        ApplyRules(MatMenuRules(MenuState()));
        StackItems(MatMenu, true);
        FocusFirstItem(MatMenu);
    } else {
        FocusActivePage();
    }
}

void TFormMain::MMKonfigClick()
{
    MDIMenu->hide();
    KonfigMenu->setVisible(!KonfigMenu->isVisible());
    if (KonfigMenu->isVisible()) {
        AuftrMenu->hide();
        MatMenu->hide();
        FenstMenu->hide();
        KonfigMenu->raise();
        ApplyRules(KonfigMenuRules(MenuState()));
        FocusFirstItem(KonfigMenu);
    } else {
        FocusActivePage();
    }
}

void TFormMain::MMFenstClick()
{
    AuftrMenu->hide();
    MatMenu->hide();
    KonfigMenu->hide();
    MDIMenu->hide();
    if (FenstMenu->isVisible()) {
        FenstMenu->hide();
    } else {
        const TPrintPanelChoice choice = PrintPanelRules(MenuState());
        if (!choice.Keep) {
            for (const auto& [name, shown] : choice.Shown) {
                auto* item = FenstMenu->findChild<TZEQRPanelClickBm*>(Q(name));
                const bool on = shown && CommandBuilt(name);
                item->setVisible(shown);
                item->setEnabled(on);
                item->SetTabStop(on);
                item->FontColor = on ? clWhite : clGray;
            }
            StackItems(FenstMenu, true);
        } else {
            // Only the first row of the panel shows.
            FenstMenu->resize(FenstMenu->width(), ItemHeight);
        }
        FenstMenu->resize(FenstMenu->width(), FenstMenu->height() + 1);
        FenstMenu->show();
        FenstMenu->raise();
    }
    if (FenstMenu->isVisible())
        FocusFirstItem(FenstMenu);
    else
        FocusActivePage();
}

void TFormMain::MMMDiClick()
{
    MDIMenu->move(KonfigMenu->x() + KonfigMenu->width(), MDIMenu->y());
    const std::vector<QWidget*> children = ChildWindows();
    if (children.empty()) {
        MDIMenu->hide();
        return;
    }
    MDIMenu->setVisible(!MDIMenu->isVisible());
    if (!MDIMenu->isVisible())
        return;
    AuftrMenu->hide();
    MatMenu->hide();
    FenstMenu->hide();
    for (TZEQRPanelClickBm* item : f)
        item->hide();
    int height = 0;
    for (int i = 0; i < 8 && i < static_cast<int>(children.size()); ++i) {
        QWidget* child = children[static_cast<std::size_t>(i)];
        f[i]->SetCaption(S(child->windowTitle()));
        f[i]->setGeometry(0, height, MDIMenu->width(), ItemHeight);
        f[i]->setEnabled(true);
        f[i]->FontColor = clWhite;
        f[i]->show();
        child->setProperty("Tag", i + 1);
        height += f[0]->height();
    }
    MDIMenu->resize(MDIMenu->width(), height);
    MDIMenu->move(MDIMenu->x(), KonfigMenu->y() + KonfigMenu->height() - height);
    MDIMenu->raise();
    if (f[0]->isVisibleTo(MDIMenu))
        f[0]->setFocus(Qt::OtherFocusReason);
}

void TFormMain::f1Click(TZEQRPanelClickBm* Item)
{
    MenuExit();
    const std::string caption = Item->Caption();
    const int tag = Item->property("Tag").toInt();
    for (QWidget* child : ChildWindows()) {
        if (SameNoCase(S(child->windowTitle()), caption) && child->property("Tag").toInt() == tag) {
            if (auto* sw = qobject_cast<QMdiSubWindow*>(child->parentWidget())) {
                MDIClient->setActiveSubWindow(sw);
                sw->show();
            }
            return;
        }
    }
}

void TFormMain::Timer1Timer()
{
    if (RestartRequest) {
        if (RestartTicks == 1) {
            RestartRequest = false;
            restartPending_ = true;
            if (RestartHook)
                RestartHook();
            return;
        }
        ++RestartTicks;
    }
    Label3->setText(ClockText());
    if (QWidget* active = ActiveChild(); active && !MDIClient->subWindowList().isEmpty()) {
        if (ChildKind(active) != TChildKind::Import)
            MaximizeActiveChild();
        InfLbl->setText(active->windowTitle());
    } else {
        InfLbl->setText(QString());
    }
    const bool anyOpen = AuftrMenu->isVisible() || MatMenu->isVisible() || KonfigMenu->isVisible() ||
                         FenstMenu->isVisible();
    if (anyOpen) {
        QWidget* focus = QApplication::focusWidget();
        const bool onItem = focus && (IsMenuPanel(focus->parentWidget()) || IsMenuPanel(focus));
        if (!onItem)
            MenuExit();
    }
}

void TFormMain::l1Click()
{
    const QSize client = Client->size();
    const QSize frame = size() - client;
    if (client == QSize(800, 600)) {
        const QSize work = screen() ? screen()->availableGeometry().size() : QSize(800, 600);
        resize(work + frame);
    } else {
        resize(QSize(800, 600) + frame);
    }
    update();
}

void TFormMain::MMHilfeInfoClick()
{
    MenuExit();
    if (InfoOpen)
        return;
    AddChild(new TFormHilfe(this));
}

void TFormMain::MenuTasteClick()
{
    PostTab(false);
}

// ------------------------------------------------------------ title area

void TFormMain::TitleMouseDown(int X, int Y)
{
    if (!OfficeMode)
        return;
    Dragging = true;
    DragStartX = X;
    DragStartY = Y;
}

void TFormMain::TitleMouseMove(int X, int Y)
{
    if (!OfficeMode || !Dragging)
        return;
    move(x() + X - DragStartX, y() + Y - DragStartY);
}

void TFormMain::TitleDblClick()
{
    if (!OfficeMode)
        return;
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

// ------------------------------------------------------------ language panel

void TFormMain::SprachClick()
{
    MenuExit();
    FreeLanguageButtons();
    QWidget* inner = ScrollBox1->widget();
    std::string current = fileNamePart(SprachDatei);
    if (const auto dot = current.rfind('.'); dot != std::string::npos)
        current.erase(dot);
    int remembered = 0;
    int index = 0;
    for (const TSprach& s : Sprachen) {
        auto* b = new QRadioButton(Q(s.Name), inner);
        b->setObjectName(QStringLiteral("Sprache%1").arg(index + 1));
        QFont f = b->font();
        f.setPointSize(14);
        b->setFont(f);
        b->setGeometry(0, index * 25, inner->width(), 25);
        b->setFocusPolicy(Qt::StrongFocus);
        b->setAutoFillBackground(true);
        SetBackground(b, MainColor);
        b->installEventFilter(this);
        if (SameNoCase(s.Name, current)) {
            b->setChecked(true);
            remembered = index;
        }
        b->show();
        LanguageButtons.push_back(b);
        ++index;
    }
    inner->setMinimumHeight(index * 25);
    const QSize c = Client->size();
    Sprachpnl->move(static_cast<int>(c.width() / 2.0 - Sprachpnl->width() / 2.0),
                    static_cast<int>(c.height() / 2.0 - Sprachpnl->height() / 2.0));
    Sprachpnl->show();
    Sprachpnl->raise();
    ZEQRPanelClickBm1->setEnabled(false);
    if (!LanguageButtons.empty())
        LanguageButtons[static_cast<std::size_t>(remembered)]->setFocus(Qt::OtherFocusReason);
}

void TFormMain::SprachOk()
{
    ZEQRPanelClickBm1->setEnabled(true);
    for (std::size_t i = 0; i < LanguageButtons.size() && i < Sprachen.size(); ++i)
        if (LanguageButtons[i]->isChecked()) {
            SetActiveLanguage(Sprachen[i]);
            break;
        }
    ApplyLanguageFont(this);
    ApplyLanguageTexts();
    Sprachpnl->hide();
    FreeLanguageButtons();
}

void TFormMain::SprachCancel()
{
    ZEQRPanelClickBm1->setEnabled(true);
    Sprachpnl->hide();
    FreeLanguageButtons();
}

void TFormMain::FreeLanguageButtons()
{
    for (QRadioButton* b : LanguageButtons) {
        b->removeEventFilter(this);
        b->hide();
        b->deleteLater();
    }
    LanguageButtons.clear();
}

// ------------------------------------------------------------ table layouts

void TFormMain::FillDeskBoxes()
{
    ComboBox1->clear();
    ComboBox2->clear();
    for (const std::string& name : ListLayoutNames()) {
        ComboBox1->addItem(Q(name));
        ComboBox2->addItem(Q(name));
    }
}

void TFormMain::OpenDeskPanel(TZEQRPanel* Panel, QComboBox* Box, bool Refill)
{
    if (Refill)
        FillDeskBoxes();
    std::string current = fileNamePart(DesktopPfad);
    if (const auto dot = current.rfind('.'); dot != std::string::npos)
        current.erase(dot);
    for (int i = 0; i < Box->count(); ++i)
        if (SameNoCase(S(Box->itemText(i)), current)) {
            Box->setCurrentIndex(i);
            break;
        }
    Panel->move(static_cast<int>(Client->width() / 2.0 - Panel->width() / 2.0),
                static_cast<int>(height() / 2.0 - Panel->height() / 2.0));
    Panel->show();
    Panel->raise();
    Box->setFocus(Qt::OtherFocusReason);
}

void TFormMain::MMHilfeParaubernahmeClick()
{
    MenuExit();
    const TChildKind kind = ChildKind(ActiveChild());
    if (kind != TChildKind::Order && kind != TChildKind::Material)
        return;
    OpenDeskPanel(Panel2, ComboBox1, true);
}

void TFormMain::MMKonfigLoadTabClick()
{
    MenuExit();
    OpenDeskPanel(Panel3, ComboBox2, !ListLayoutNames().empty());
}

void TFormMain::ZEQRPanelClickBm3Click()
{
    Panel2->hide();
    const std::string name = S(ComboBox1->currentText());
    if (!IsValidLayoutName(name)) {
        // A layout name becomes a file name in the data folder.
        ZEQBox1->MessageBox(LangText("FormMain", "DesknameUngueltig"), "VELTO-PLAN", MB_ICONERROR);
        return;
    }
    if (!PrepareLayoutSave(name))
        return;
    QWidget* active = ActiveChild();
    if (auto* order = qobject_cast<TFormAuftr*>(active))
        order->SaveColumnLayout(DesktopPfad);
    else if (auto* mat = qobject_cast<TFormMat*>(active))
        mat->SaveLayout(DesktopPfad);
}

void TFormMain::ZEQRPanelClickBm6Click()
{
    Panel3->hide();
    SelectLayout(S(ComboBox2->currentText()));
    if (auto* order = qobject_cast<TFormAuftr*>(ActiveChild()))
        order->ReloadLayout();
    else if (auto* mat = qobject_cast<TFormMat*>(ActiveChild()))
        mat->LoadLayout();
}

void TFormMain::DeleteDeskLayout(QComboBox* Box)
{
    const std::string name = S(Box->currentText());
    if (!IsValidLayoutName(name)) {
        ZEQBox1->MessageBox(LangText("FormMain", "DesknameUngueltig"), "VELTO-PLAN", MB_ICONERROR);
        return;
    }
    if (ZEQBox1->MessageBox(LangText("FormMain", "Dateiloschen1") + " " + name, "VELTO-PLAN", 52) != IDYES)
        return;
    if (!DeleteLayoutFile(name))
        return;
    const int index = Box->findText(Q(name), Qt::MatchFixedString);
    Box->setEditText(QString());
    if (index >= 0)
        Box->removeItem(index);
    Box->setEditText(QString());
}

void TFormMain::ZEQRPanelClickBm11Click()
{
    DeleteDeskLayout(ComboBox1);
}

void TFormMain::ZEQRPanelClickBm10Click()
{
    DeleteDeskLayout(ComboBox2);
}

// ------------------------------------------------------------ events

bool TFormMain::eventFilter(QObject* o, QEvent* e)
{
    if (o == Client) {
        if (e->type() == QEvent::Resize) {
            const QSize s = Client->size();
            ZEQRPanelClickBm1->setGeometry(0, 0, s.width(), BarHeight);
            PlaceTitleArea();
            MDIClient->setGeometry(0, BarHeight, s.width(), std::max(0, s.height() - BarHeight));
            UpdateBackground();
        } else if (e->type() == QEvent::MouseButtonPress) {
            MenuExit();
        }
        return false;
    }
    if (e->type() == QEvent::Hide && o->isWidgetType() && IsMenuPanel(static_cast<QWidget*>(o))) {
        // A panel that hides with the focus would hand it to the next widget
        // in the chain, which may lie in another child window and make that
        // one active: the focus goes back to the child the user worked in.
        auto* panel = static_cast<QWidget*>(o);
        QWidget* focus = QApplication::focusWidget();
        if (focus && (focus == panel || panel->isAncestorOf(focus)))
            if (QWidget* active = ActiveChild())
                (active->focusWidget() ? active->focusWidget() : active)->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (auto* radio = qobject_cast<QRadioButton*>(o)) {
        if (e->type() == QEvent::FocusIn)
            SetBackground(radio, RadioFocusColor);
        else if (e->type() == QEvent::FocusOut)
            SetBackground(radio, MainColor);
        else if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                radio->setChecked(true);
                SprachOk();
                return true;
            }
            if (k->key() == Qt::Key_Escape) {
                SprachCancel();
                return true;
            }
        }
        return false;
    }
    if (o == ComboBox1 || o == ComboBox2) {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Escape) {
                (o == ComboBox1 ? Panel2 : Panel3)->hide();
                return true;
            }
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                o == ComboBox1 ? ZEQRPanelClickBm3Click() : ZEQRPanelClickBm6Click();
                return true;
            }
        }
        return false;
    }
    if (o == AuftrMenu && e->type() == QEvent::FocusOut) {
        // AuftrMenuExit: the focus left the order panel for good.
        QWidget* focus = QApplication::focusWidget();
        if (!focus || (focus != AuftrMenu && !AuftrMenu->isAncestorOf(focus)))
            AuftrMenu->hide();
        return false;
    }
    if (auto* w = qobject_cast<QWidget*>(o); w && IsMenuPanel(w) && e->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
            w->hide();
            return true;
        }
        return false;
    }
    if ((o == ZEQRPanelClickBm1 || o == ZEQRPanelClick1) && e->type() == QEvent::MouseButtonDblClick) {
        TitleDblClick();
        return false;
    }
    if (o == Label3 || o == InfLbl) {
        // Only mouse events are taken as such.
        auto mouse = [e] { return static_cast<QMouseEvent*>(e); };
        switch (e->type()) {
        case QEvent::MouseButtonPress:
            if (mouse()->button() == Qt::LeftButton)
                TitleMouseDown(mouse()->position().toPoint().x(), mouse()->position().toPoint().y());
            return false;
        case QEvent::MouseMove:
            TitleMouseMove(mouse()->position().toPoint().x(), mouse()->position().toPoint().y());
            return false;
        case QEvent::MouseButtonRelease:
        case QEvent::Leave: Dragging = false; return false;
        case QEvent::MouseButtonDblClick: TitleDblClick(); return false;
        default: return false;
        }
    }
    return TVNForm1::eventFilter(o, e);
}

} // namespace velto
