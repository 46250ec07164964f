#include "app/HilfeForm.h"

#include "app/AppPictures.h"
#include "app/AppState.h"
#include "app/KernelVersion.h"
#include "controls/LanguageFont.h"
#include "app/RtfText.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "controls/ZEQBmps.h"
#include "controls/ZEQPages.h"
#include "order/AuftrForm.h"

#include <QCloseEvent>
#include <QFile>
#include <QGroupBox>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace velto {

namespace {

void SetColor(QWidget* w, int color)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, ToQColor(color));
    pal.setColor(QPalette::Window, ToQColor(color));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

} // namespace

std::vector<std::string> InfoMemoLines(const VersionBlock& Kernel)
{
    std::vector<std::string> lines;
    lines.push_back(LangText("FormInfo", "Pgm") + ": " + ProgName + " " + ProgVersion);
    lines.emplace_back();
    lines.emplace_back();
    lines.emplace_back(27, '=');
    lines.push_back(LangText("FormInfo", "Kernel") + ":");
    if (Kernel.translations.empty())
        return lines;
    const std::string prefix = VersionBlock::stringPrefix(Kernel.translations.front());
    static const char* const Names[] = {"CompanyName",      "FileDescription", "FileVersion",  "InternalName",
                                        "LegalCopyright",   "LegalTradeMarks", "OriginalFileName",
                                        "ProductName",      "ProductVersion",  "Comments"};
    for (const char* name : Names) {
        auto value = Kernel.query(prefix + name);
        if (!value)
            continue;
        std::string v = *value;
        if (const auto at = v.find("Plattensägen"); at != std::string::npos)
            v = v.substr(0, at) + "Membranpressen";
        if (TrimText(v).empty())
            continue;
        lines.push_back("      " + LangText("FormInfo", name) + ": " + v);
    }
    return lines;
}

TFormHilfe::TFormHilfe(QWidget* Owner, const VersionBlock& Kernel) : QWidget(Owner, Qt::Widget)
{
    FormCreate(Kernel);
}

TFormHilfe::TFormHilfe(QWidget* Owner) : QWidget(Owner, Qt::Widget)
{
    FormCreate(ReadKernelVersionBlock(KernelLibraryPath()));
}

TFormHilfe::~TFormHilfe()
{
    InfoOpen = false;
    if (MaximizeActiveChildHook)
        MaximizeActiveChildHook();
}

void TFormHilfe::FormCreate(const VersionBlock& Kernel)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("FormHilfe"));
    SetColor(this, 14139050);

    Adresse = new QTextEdit(this);
    Adresse->setObjectName(QStringLiteral("Adresse"));
    Adresse->setReadOnly(true);
    Adresse->setAcceptRichText(false);
    Adresse->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Adresse->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SetColor(Adresse, 14408667);

    GroupBox2 = new QGroupBox(this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    zImage1 = new TzImage(GroupBox2);
    zImage1->setObjectName(QStringLiteral("zImage1"));
    zImage1->SetStretch(true);
    zImage1->zBitMap.SetBitMap(ToRgb565(BannerPicture(287, 115)));
    zImage2 = new TzImage(GroupBox2);
    zImage2->setObjectName(QStringLiteral("zImage2"));
    zImage2->SetStretch(true);
    zImage2->zBitMap.SetBitMap(ToRgb565(EmblemPicture(43)));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SetColor(Memo1, 14408667);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto makeButton = [this](const char* name, const char* picture) {
        auto* b = new TZEQRPanelClickBm(GroupBox1);
        b->setObjectName(QString::fromLatin1(name));
        b->SetRBorderStyle(r3D);
        b->SetColor(ButtonColor);
        b->SetTabStop(true);
        if (picture) {
            b->Bmp16Arr.BitMapAdd(ControlPicture(QString::fromLatin1(picture)));
            b->SetBmpIndex(0);
            b->SetBmpTransparent(true);
            b->SetBmpOffX(34);
            b->SetBmpOffY(6);
        }
        ApplyTouchButtonConvention(b, true);
        return b;
    };
    ZEQRPanelClickBm1 = makeButton("ZEQRPanelClickBm1", nullptr);
    ZEQRPanelClickBm1->SetCaptionLeft(12);
    ZEQRPanelClickBm1->SetCaptionTop(12);
    ZEQRPanelClickBm1->FontColor = clGray;
    // Printing needs the print preview, which comes with the printing work.
    ZEQRPanelClickBm1->setEnabled(false);
    cmdOK = makeButton("cmdOK", "btn_ok");
    cmdOK->OnClick = [this](QObject*) { cmdOKClick(); };

    // 1. Font, mode, open flag.
    ApplyLanguageFont(this);
    if (!OfficeMode)
        setWindowState(Qt::WindowMaximized);
    InfoOpen = true;
    // 2. Caption.
    setWindowTitle(QString::fromStdString(LangText("FORMINFO", "Titel")));
    ZEQRPanelClickBm1->SetCaption(LangText("FORMINFO", "Drucken"));
    // 3. Manufacturer text; an unreadable file leaves the box empty.
    QFile rtf(QString::fromStdString(SprachenPfad + "Hersteller.rtf"));
    if (rtf.open(QIODevice::ReadOnly))
        Adresse->setPlainText(QString::fromStdString(RtfToPlainText(rtf.readAll().toStdString())));
    // 4. Program and kernel versions.
    QStringList lines;
    for (const std::string& l : InfoMemoLines(Kernel))
        lines << QString::fromStdString(l);
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    resize(890, 560);
}

void TFormHilfe::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    const int W = width(), H = height();
    Adresse->setGeometry(8, 8, 283, 167);
    GroupBox2->setGeometry(W - 8 - 300, 8, 300, 167);
    zImage1->setGeometry(6, 6, 287, 115);
    zImage2->setGeometry(300 - 6 - 43, 167 - 6 - 45, 43, 45);
    GroupBox1->setGeometry(0, H - 56, W, 56);
    cmdOK->setGeometry(W - 8 - 100, 6, 100, 44);
    ZEQRPanelClickBm1->setGeometry(8, 6, 100, 44);
    Memo1->setGeometry(8, 183, W - 16, std::max(20, H - 56 - 8 - 183));
}

void TFormHilfe::cmdOKClick()
{
    // As an MDI child the window closes with its frame.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        close();
}

void TFormHilfe::closeEvent(QCloseEvent* e)
{
    InfoOpen = false;
    QWidget::closeEvent(e);
}

} // namespace velto
