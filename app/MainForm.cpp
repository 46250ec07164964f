// The main window's life: creation in the order of its steps, the start
// timer with the splash window and the mode, the stored size, the
// command-line order, the mail list and the shutdown; its event filter hands
// each event to the part of the window whose control it concerns.
#include "app/MainForm.h"

#include "app/HilfeForm.h"
#include "app/QtTranslations.h"
#include "app/Startform.h"
#include "common/AppState.h"
#include "common/Defaults.h"
#include "common/FileMessages.h"
#include "common/Ini.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Paths.h"
#include "common/QtText.h"
#include "common/Version.h"
#include "controls/LanguageFont.h"
#include "controls/ZEQBox.h"
#include "controls/ZEQPages.h"
#include "platform/CodePage.h"
#include "platform/IniStore.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTimer>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace velto {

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
    ui_.Timer1->start();
    ui_.Timer2->start();
}

TFormMain::~TFormMain()
{
    // The lists the window owns; the radio buttons live only while the
    // language panel is open.
    RowClipboard.clear();
    CollectiveEntries.clear();
    MailAdressen.clear();
    ui_.LanguageButtons.clear();
    if (FormMain == this)
        FormMain = nullptr;
}

// ------------------------------------------------------------ FormCreate

void TFormMain::FormCreate(const std::string& ProgramFolder)
{
    InitPaths(ProgramFolder.empty() ? S(QCoreApplication::applicationDirPath()) : ProgramFolder);
    steps_.push_back("paths");
    ButtonColor = TouchButtonColor;
    ButtonFocusColor = TouchFocusColor;
    steps_.push_back("colours");
    Dragging = false;
    WindowSized = false;
    LoadKonfigDefaults(KonfigDatei);
    steps_.push_back("defaults");
    Spracheladen();
    // Qt's own dialogs speak the program's language too.
    UseQtTranslationsOfActiveLanguage();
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
    for (QWidget* p : {static_cast<QWidget*>(ui_.AuftrMenu), static_cast<QWidget*>(ui_.MatMenu),
                       static_cast<QWidget*>(ui_.KonfigMenu), static_cast<QWidget*>(ui_.FenstMenu)})
        p->hide();
    steps_.push_back("panels");
    LayoutMenuBar();
    steps_.push_back("menus");
    FillDeskBoxes();
    ui_.Panel2->hide();
    ui_.Panel3->hide();
    ui_.pnlSammelOrder->hide();
    steps_.push_back("desk lists");
    ui_.MMKeyboard->setVisible(ReadIniBool("System", "Touchkeyboard", false, KonfigDatei));
    steps_.push_back("keyboard button");
}

// ------------------------------------------------------------ start-up

void TFormMain::showEvent(QShowEvent* e)
{
    TVNForm1::showEvent(e);
    // Nothing of the window is seen until the start timer sizes it.
    if (!SplashShown && ui_.Timer2->isActive())
        resize(1, 1);
}

namespace {

// A settings file far larger than any was not read, and the program runs on
// its defaults: once the window shows, the operator is told which.
void SayTooLargeSettings(TZEQBox& Box)
{
    for (const std::string& f : {KonfigDatei, IniDatei, SprachDatei})
        if (IniFileTooLarge(f))
            Box.MessageBox(FileTooLargeMessage(f, IniStore::MaxFileBytes), MsgBoxCaption, MB_ICONERROR);
}

} // namespace

void TFormMain::Timer2Timer()
{
    if (!SplashShown) {
        SplashShown = true;
        ui_.Timer2->setInterval(1500);
        splash_ = new TFormStart(this);
        splash_->show();
        splash_->raise();
        return;
    }
    ui_.Timer2->stop();
    if (TFormStart* s = findChild<TFormStart*>()) {
        s->close();
        s->deleteLater();
    }
    splash_ = nullptr;
    const QSize screenSize = screen() ? screen()->geometry().size() : QSize(800, 600);
    if (OfficeMode) {
        ui_.MMKeyboard->hide();
        ui_.Label4->hide();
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
        SayTooLargeSettings(*ui_.ZEQBox1);
        OpenCommandLineOrder();
    } else {
        showMaximized();
        ui_.MaxButton->hide();
        ui_.MaxButton->setEnabled(false);
        ui_.MinButton->hide();
        ui_.MinButton->setEnabled(false);
        if (ReadIniBool("System", "Touchkeyboard", false, KonfigDatei))
            StartKeyboard();
        else
            ui_.MMKeyboard->hide();
        PlaceTitleArea();
        SayTooLargeSettings(*ui_.ZEQBox1);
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
    // Nor smaller than 640 x 480 (a stored 1 x 1 opened a window of a few
    // pixels), unless the screen itself is smaller.
    return QSize(std::clamp(w, std::min(640, bound.width()), bound.width()),
                 std::clamp(h, std::min(480, bound.height()), bound.height()));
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
    const int fd = openFileForReading(MailDatei);
    if (fd < 0)
        return;
    std::string line;
    for (TFileLines lines(fd); lines.Next(line);)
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
    if (!WindowSized || ui_.Timer2->isActive())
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
    ui_.Timer1->stop();
    ui_.Timer2->stop();
    closing_ = true;
    e->accept();
}

// ------------------------------------------------------------ events

bool TFormMain::eventFilter(QObject* o, QEvent* e)
{
    // Each part of the window answers for the events of its own controls;
    // no answer: not one of them.
    for (auto part : {&TFormMain::ClientEvent, &TFormMain::MenuPanelEvent, &TFormMain::LanguageButtonEvent,
                      &TFormMain::DeskBoxEvent, &TFormMain::TitleEvent})
        if (const std::optional<bool> handled = (this->*part)(o, e))
            return *handled;
    return TVNForm1::eventFilter(o, e);
}

} // namespace velto
