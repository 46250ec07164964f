// The main window: start-up order, single instance, menus and their timer,
// window list, language switch, stored size, restart and shutdown.
#include "tests/support/AppFixture.h"

#include "app/AppStart.h"
#include "app/MenuRules.h"
#include "app/SingleInstance.h"
#include "common/Version.h"
#include "controls/ZEQPages.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velto;
using namespace velto::testing;

namespace {

std::string Caption(TZEQRPanelClickBm* b)
{
    return b->Caption();
}

// An environment variable as it was, back however the test ends.
class EnvironmentScope {
public:
    explicit EnvironmentScope(const char* Name)
        : name_(Name), set_(qEnvironmentVariableIsSet(Name)), value_(qgetenv(Name))
    {
    }
    ~EnvironmentScope() { set_ ? qputenv(name_, value_) : qunsetenv(name_); }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    const char* name_;
    bool set_;
    QByteArray value_;
};

} // namespace

TEST_F(AppTest, StartUpRunsTheStepsInOrderAndShowsGermanTexts)
{
    TFormMain* w = Start();
    const std::vector<std::string> expected = {
        "paths",   "colours", "defaults",  "language", "fonts",  "captions",   "version",        "caption",
        "clipboard", "mode",  "mail list", "panels",   "menus",  "desk lists", "keyboard button"};
    EXPECT_EQ(w->CreationSteps(), expected);
    EXPECT_EQ(ProgPfad, folder_);
    EXPECT_EQ(ButtonColor, 11764830);
    EXPECT_EQ(ButtonFocusColor, 14139050);
    EXPECT_TRUE(OfficeMode);
    // The shipped German file, decoded from its code page.
    EXPECT_EQ(Caption(ui().MMAuftr), "Auftrag");
    EXPECT_EQ(Caption(ui().MMAuftrOffnen), "Auftrag öffnen");
    EXPECT_EQ(Caption(ui().MMAuftrExit), "Schließen");
    EXPECT_EQ(NotExist1, "Die Datei existiert nicht.");
    EXPECT_EQ(w->windowTitle().toStdString(), ProgName + " " + ProgVersion);
    EXPECT_EQ(ProgName, "velto-plan");
    // Menu bar: each button as wide as its caption + offset + 20, side by side.
    EXPECT_EQ(ui().MMMat->x(), ui().MMAuftr->width());
    EXPECT_EQ(ui().MMKonfig->x(), ui().MMMat->x() + ui().MMMat->width());
    EXPECT_EQ(ui().KonfigMenu->x(), ui().MMKonfig->x());
    EXPECT_EQ(ui().MMAuftr->width(), ui().MMAuftr->fontMetrics().horizontalAdvance(QStringLiteral("Auftrag"))
                                         + ui().MMAuftr->CaptionLeft() + 20);
    EXPECT_FALSE(ui().AuftrMenu->isVisible());
    EXPECT_FALSE(ui().Panel2->isVisibleTo(w));
}

TEST_F(AppTest, MachineModeComesFromKonfig)
{
    WriteIniInt("System", "OfficeMode", 0, Konfig());
    Start();
    EXPECT_FALSE(OfficeMode);
}

TEST(SingleInstance, SecondInstanceIsRefusedWithTheText)
{
    QTemporaryDir dir;
    const std::string lock = dir.path().toStdString() + "/velto-plan.lock";
    TInstanceLock first;
    ASSERT_TRUE(first.Acquire(lock));

    // Another process is turned away while the lock is held.
    const pid_t pid = ::fork();
    if (pid == 0) {
        TInstanceLock other;
        ::_exit(other.Acquire(lock) ? 0 : 3);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 3);

    std::string shown;
    EXPECT_FALSE(GuardSingleInstance(lock, [&](const std::string& t) { shown = t; }));
    EXPECT_EQ(shown, "velto-plan läuft bereits!!!!!\r\nvelto-plan already runs!!!!!");

    // Released (as the restart does before it starts the new instance), the
    // next one gets it.
    first.Release();
    EXPECT_TRUE(GuardSingleInstance(lock, [&](const std::string&) { ADD_FAILURE(); }));
    InstanceMutex.Release();
}

// The lock is in $XDG_RUNTIME_DIR where that folder exists or can be made;
// otherwise in Qt's runtime folder in the temporary folder.
TEST(SingleInstance, TheLockIsInTheRuntimeFolderThatCanBeHad)
{
    QTemporaryDir dir, tmp;
    const EnvironmentScope runtime("XDG_RUNTIME_DIR"), temp("TMPDIR");
    qputenv("TMPDIR", tmp.path().toLocal8Bit());
    const passwd* user = ::getpwuid(::geteuid());
    ASSERT_NE(user, nullptr);
    const std::string fallback = tmp.path().toStdString() + "/runtime-" + user->pw_name + "/velto-plan.lock";
    const QString base = dir.path();
    struct Case { const char* why; QString runtime, folder; } const cases[] = {
        {"a folder that exists", base, base},
        {"a folder that does not exist yet", base + "/new", base + "/new"},
        {"a folder that cannot be made", base + "/no/such", QString()},
        {"not set", QString(), QString()},
    };
    for (const Case& c : cases) {
        if (c.runtime.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", c.runtime.toLocal8Bit());
        const std::string expected = c.folder.isNull() ? fallback : (c.folder + "/velto-plan.lock").toStdString();
        EXPECT_EQ(InstanceLockPath(), expected) << c.why;
    }
}

TEST(MenuRules, EnableTables)
{
    TMenuState none;
    auto a = AuftrMenuRules(none);
    EXPECT_FALSE(a["MMAuftrExit"]);
    EXPECT_FALSE(a["MMAuftrSave"]);
    EXPECT_TRUE(a["MMAMAUFTRDISK"]);
    EXPECT_TRUE(a["MMAMSammelauftrag"]);

    TMenuState collective;
    collective.AuftrForms = 1;
    collective.Children = 1;
    collective.Active = TChildKind::Order;
    collective.ActiveCollective = true;
    a = AuftrMenuRules(collective);
    EXPECT_FALSE(a["MMAuftrSave"]);
    EXPECT_FALSE(a["MMAuftrSaveAs"]);
    EXPECT_TRUE(a["MMAuftrExit"]);
    EXPECT_FALSE(a["MMAMAUFTRDISK"]);
    collective.ActiveCollective = false;
    EXPECT_TRUE(AuftrMenuRules(collective)["MMAuftrSave"]);

    TMenuState machine = collective;
    machine.Office = false;
    EXPECT_FALSE(MatMenuRules(machine)["MMMatNeu"]);
    EXPECT_FALSE(MatMenuRules(machine)["MMMatOffnen"]);
    EXPECT_TRUE(MatMenuRules(collective)["MMMatNeu"]);

    auto k = KonfigMenuRules(collective);
    EXPECT_FALSE(k["MMKonfigSprach"]);
    EXPECT_TRUE(k["MMHillfeSaveTab"]);
    EXPECT_TRUE(k["MMMDi"]);
    TMenuState info;
    info.InfoOpen = true;
    info.Children = 1;
    info.Active = TChildKind::Other;
    k = KonfigMenuRules(info);
    EXPECT_FALSE(k["MMHilfeInfo"]);
    EXPECT_FALSE(k["MMKonfigSprach"]);
    EXPECT_FALSE(k["MMHillfeSaveTab"]);

    // Print panel: "0" always, "2" for an order window, "1" for a material window.
    auto p = PrintPanelRules(none);
    EXPECT_TRUE(p.Shown["DruckerSetup"]);
    EXPECT_FALSE(p.Shown["AMStuckl"]);
    EXPECT_FALSE(p.Shown["MatMPPrint"]);
    p = PrintPanelRules(collective);
    EXPECT_TRUE(p.Shown["AMStuckl"]);
    EXPECT_FALSE(p.Shown["MatMPPrint"]);
    TMenuState mat;
    mat.Children = 1;
    mat.Active = TChildKind::Material;
    EXPECT_TRUE(PrintPanelRules(mat).Shown["MatMPPrint"]);
    EXPECT_FALSE(PrintPanelRules(mat).Shown["AMSchnitt"]);
    EXPECT_TRUE(PrintPanelRules(info).Keep);
}

TEST_F(AppTest, PanelsOpenCloseAndHideOnTheTimer)
{
    TFormMain* w = Start();
    ShowActive();

    // The F keys work as the bar buttons.
    ui().Auftrag1->trigger();
    EXPECT_TRUE(ui().AuftrMenu->isVisible());
    // Commands their rules do not offer (save without an order) are
    // present, disabled, grey.
    EXPECT_TRUE(ui().MMAuftrNeu->isEnabled());
    EXPECT_TRUE(ui().MMAuftrSave->isVisible());
    EXPECT_FALSE(ui().MMAuftrSave->isEnabled());
    EXPECT_EQ(ui().MMAuftrSave->FontColor, clGray);
    EXPECT_EQ(ui().AuftrMenu->height(), 9 * 41);
    ui().Auftrag1->trigger();
    EXPECT_FALSE(ui().AuftrMenu->isVisible());

    // Opening one panel closes the other.
    ui().Material1->trigger();
    EXPECT_TRUE(ui().MatMenu->isVisible());
    EXPECT_EQ(ui().MatMenu->height(), 5 * 41); // the two hidden items do not count
    ui().Konfiguration1->trigger();
    EXPECT_FALSE(ui().MatMenu->isVisible());
    ASSERT_TRUE(ui().KonfigMenu->isVisible());
    EXPECT_TRUE(ui().MMKonfigSprach->isEnabled());
    EXPECT_TRUE(ui().MMHilfeInfo->isEnabled());
    EXPECT_FALSE(ui().MMMDi->isEnabled()); // no children
    EXPECT_TRUE(ui().MMKOnfigKOnfig->isEnabled());
    // The focus is on the first enabled item, so the timer keeps it open.
    EXPECT_EQ(QApplication::focusWidget(), ui().MMKOnfigKOnfig);
    w->Timer1Timer();
    EXPECT_TRUE(ui().KonfigMenu->isVisible());

    // Escape on an item closes its panel.
    QTest::keyClick(ui().MMKonfigSprach, Qt::Key_Escape);
    EXPECT_FALSE(ui().KonfigMenu->isVisible());

    // The focus leaves the panel: the 500 ms timer hides it.
    ui().Konfiguration1->trigger();
    ASSERT_TRUE(ui().KonfigMenu->isVisible());
    ui().MDIClient->setFocus();
    QSignalSpy tick(ui().Timer1, &QTimer::timeout); // recorded after the window's own handler
    ui().Timer1->start();
    ASSERT_TRUE(tick.wait(5000));
    EXPECT_FALSE(ui().KonfigMenu->isVisible());

    // Print panel without children: only the printer setup row.
    ui().Timer1->stop();
    ui().Fenster1->trigger();
    EXPECT_TRUE(ui().FenstMenu->isVisible());
    EXPECT_TRUE(ui().DruckerSetup->isVisibleTo(ui().FenstMenu));
    EXPECT_FALSE(ui().AMStuckl->isVisibleTo(ui().FenstMenu));
    EXPECT_EQ(ui().FenstMenu->height(), 41 + 1);
    ui().ende->trigger(); // F5 closes the main window
    EXPECT_FALSE(w->isVisible());
}

TEST_F(AppTest, WindowListShowsEightChildrenActiveFirstAndTellsEqualCaptionsApart)
{
    TFormMain* w = Start();
    ShowActive();
    std::vector<TFormAuftr*> orders;
    for (int i = 0; i < 9; ++i) {
        TFormAuftr* o = w->CreateOrderWindow();
        o->setWindowTitle(QStringLiteral("Auftrag %1").arg(i < 2 ? 0 : i)); // two equal captions
        orders.push_back(o);
    }
    EXPECT_EQ(AuftrFormCount, 9);
    const std::vector<QWidget*> list = w->ChildWindows();
    ASSERT_EQ(list.size(), 9u);
    EXPECT_EQ(list[0], orders[8]); // the active one first, then by stacking order
    EXPECT_EQ(list[1], orders[7]);

    ui().Konfiguration1->trigger();
    ASSERT_TRUE(ui().MMMDi->isEnabled());
    ui().MDI1->trigger();
    ASSERT_TRUE(ui().MDIMenu->isVisible());
    EXPECT_TRUE(ui().KonfigMenu->isVisible());
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(ui().f[i]->isVisibleTo(ui().MDIMenu));
        EXPECT_EQ(ui().f[i]->Caption(), list[static_cast<std::size_t>(i)]->windowTitle().toStdString());
    }
    EXPECT_EQ(ui().MDIMenu->height(), 8 * 41);
    EXPECT_EQ(ui().MDIMenu->geometry().bottom(), ui().KonfigMenu->geometry().bottom());
    EXPECT_EQ(ui().MDIMenu->x(), ui().KonfigMenu->x() + ui().KonfigMenu->width());
    EXPECT_EQ(QApplication::focusWidget(), ui().f[0]);

    // "Auftrag 0" twice: the item with Tag 8 shows the window that got Tag 8.
    EXPECT_EQ(ui().f[7]->Caption(), "Auftrag 0");
    w->f1Click(ui().f[7]);
    EXPECT_FALSE(ui().MDIMenu->isVisible());
    EXPECT_EQ(w->ActiveChild(), list[7]);

    // The timer keeps the active order window maximised and shows its caption.
    w->Timer1Timer();
    EXPECT_TRUE(ui().MDIClient->currentSubWindow()->isMaximized());
    EXPECT_EQ(ui().InfLbl->text(), list[7]->windowTitle());

    // Closing a window lowers the count.
    orders[3]->parentWidget()->close();
    QApplication::processEvents();
    EXPECT_EQ(AuftrFormCount, 8);

    // When a child goes, the one that becomes active is shown maximised
    // (the timer, which would do it too, is stopped).
    ui().Timer1->stop();
    for (QMdiSubWindow* sw : ui().MDIClient->subWindowList())
        sw->showNormal();
    w->ActiveChild()->parentWidget()->close();
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_NE(w->ActiveChild(), nullptr);
    EXPECT_TRUE(w->ActiveChild()->parentWidget()->isMaximized());
}

TEST_F(AppTest, LanguageSwitchRetranslatesAtOnce)
{
    TFormMain* w = Start();
    ShowActive();
    w->SprachClick();
    ASSERT_EQ(ui().LanguageButtons.size(), 2u);
    EXPECT_TRUE(ui().Sprachpnl->isVisible());
    EXPECT_FALSE(ui().ZEQRPanelClickBm1->isEnabled());
    EXPECT_TRUE(ui().LanguageButtons[0]->isChecked());
    EXPECT_EQ(ui().LanguageButtons[0]->text(), QStringLiteral("Deutsch"));
    EXPECT_EQ(QApplication::focusWidget(), ui().LanguageButtons[0]);
    QRadioButton* focused = ui().LanguageButtons[0];
    EXPECT_EQ(focused->palette().color(focused->backgroundRole()), QColor(255, 255, 223));
    EXPECT_EQ(ui().LanguageButtons[1]->palette().color(focused->backgroundRole()), QColor(170, 190, 215));

    // Escape cancels: nothing changes.
    QTest::keyClick(ui().LanguageButtons[0], Qt::Key_Escape);
    EXPECT_FALSE(ui().Sprachpnl->isVisible());
    EXPECT_TRUE(ui().LanguageButtons.empty());
    EXPECT_EQ(ui().MMAuftr->Caption(), "Auftrag");

    w->SprachClick();
    ui().LanguageButtons[1]->setChecked(true);
    ui().ZEQRPanelClickBm9->Click();
    EXPECT_FALSE(ui().Sprachpnl->isVisible());
    EXPECT_TRUE(ui().ZEQRPanelClickBm1->isEnabled());
    EXPECT_EQ(ui().MMAuftr->Caption(), "Order");
    EXPECT_EQ(ui().Label7->text(), QStringLiteral("Language"));
    EXPECT_EQ(OrderCaption, "Order");
    EXPECT_EQ(ReadIniStr("SPRACHE", "AktSprachFile", "", IniDatei), "English");
    EXPECT_EQ(ui().MMAuftr->width(), ui().MMAuftr->fontMetrics().horizontalAdvance(QStringLiteral("Order"))
                                         + ui().MMAuftr->CaptionLeft() + 20);

    // Opened again, the panel selects the new language.
    w->SprachClick();
    EXPECT_TRUE(ui().LanguageButtons[1]->isChecked());
    w->SprachCancel();
}

// Qt's own dialogs speak the program's language: at start and when the
// language is switched in place. Without Qt's translation for a language
// they stay in English and the program goes on.
TEST_F(AppTest, QtDialogsFollowTheProgramsLanguage)
{
    const auto cancelOfPrintDialog = [] {
        QPrinter printer;
        QPrintDialog dialog(&printer);
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        return buttons && buttons->button(QDialogButtonBox::Cancel)
                   ? buttons->button(QDialogButtonBox::Cancel)->text().toStdString()
                   : std::string("(no button)");
    };
    const auto qt = [](const char* context, const char* text) {
        return QCoreApplication::translate(context, text).toStdString();
    };
    TFormMain* w = Start();
    EXPECT_EQ(cancelOfPrintDialog(), "Abbrechen");
    EXPECT_EQ(qt("QPrintDialog", "&Print"), "&Drucken");

    ShowActive();
    w->SprachClick();
    ui().LanguageButtons[1]->setChecked(true);
    ui().ZEQRPanelClickBm9->Click();
    EXPECT_EQ(cancelOfPrintDialog(), "Cancel");
    EXPECT_EQ(qt("QPrintDialog", "&Print"), "&Print");
    w->SprachClick();
    ui().LanguageButtons[0]->setChecked(true);
    ui().ZEQRPanelClickBm9->Click();
    EXPECT_EQ(cancelOfPrintDialog(), "Abbrechen");

    // No translation file where they are looked for, or a language Qt does
    // not know: Qt's English, and nothing else changes.
    EXPECT_FALSE(UseQtTranslations("Deutsch", QString::fromStdString(folder_)));
    EXPECT_EQ(cancelOfPrintDialog(), "Cancel");
    EXPECT_FALSE(UseQtTranslations("Klingonisch"));
    EXPECT_EQ(qt("QPrintDialog", "&Print"), "&Print");
    EXPECT_EQ(ui().MMAuftr->Caption(), "Auftrag");

    // The names a language of the list may go by.
    const std::pair<const char*, QLocale::Language> names[] = {
        {"Deutsch", QLocale::German}, {"english", QLocale::English}, {" Français ", QLocale::French},
        {"German", QLocale::German},  {"Klingonisch", QLocale::AnyLanguage}, {"", QLocale::AnyLanguage}};
    for (const auto& [name, language] : names)
        EXPECT_EQ(QtLanguageOf(name), language) << name;
}

TEST_F(AppTest, OfficeModeSizeIsStoredInKonfig)
{
    WriteIniInt("MAIN", "Width", 700, Konfig());
    WriteIniInt("MAIN", "Height", 500, Konfig());
    TFormMain* w = Start();
    w->show();
    ui().Timer2->start();
    w->Timer2Timer(); // splash
    EXPECT_TRUE(TFormMainTestAccess::SplashShown(*w));
    EXPECT_TRUE(w->findChild<QWidget*>(QStringLiteral("FormStart")));
    // A resize before the second tick stores nothing.
    w->resize(640, 480);
    QApplication::processEvents();
    EXPECT_EQ(ReadIniInt("MAIN", "Width", 0, Konfig()), 700);

    w->Timer2Timer();
    EXPECT_FALSE(ui().Timer2->isActive());
    EXPECT_TRUE(WindowSized);
    EXPECT_EQ(w->size(), QSize(700, 500));
    EXPECT_EQ(w->pos(), QPoint(0, 0));
    EXPECT_FALSE(ui().MMKeyboard->isVisibleTo(w));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w->findChild<QWidget*>(QStringLiteral("FormStart")));

    w->resize(720, 530);
    QApplication::processEvents();
    EXPECT_EQ(ReadIniInt("MAIN", "Width", 0, Konfig()), 720);
    EXPECT_EQ(ReadIniInt("MAIN", "Height", 0, Konfig()), 530);
}

TEST_F(AppTest, StoredSizeBeyondTheScreenOrNotPositiveKeepsTheWindowOnTheScreen)
{
    const QSize avail = QGuiApplication::primaryScreen()->availableGeometry().size();
    ASSERT_GE(avail.width(), 800);
    ASSERT_GE(avail.height(), 600);
    struct Case {
        const char* why;
        const char* width;
        const char* height;
        QSize expected;
    };
    const Case cases[] = {
        {"what a user stores", "700", "500", {700, 500}},
        {"a huge size", "30000", "30000", avail},
        {"the largest Integer", "2147483647", "2147483647", avail},
        {"just beyond the Integer range (the default)", "2147483648", "2147483648", {800, 600}},
        {"far beyond it", "99999999999999999999", "-99999999999999999999", {800, 600}},
        {"the smallest Integer", "-2147483648", "-2147483648", {800, 600}},
        {"negative", "-1", "-600", {800, 600}},
        {"zero", "0", "0", {800, 600}},
        {"letters", "breit", "hoch", {800, 600}},
        {"one side too large", "640", "123456", {640, avail.height()}},
        {"too small to be seen", "1e9", "1e9", {640, 480}},
        {"one side too small", "700", "100", {700, 480}},
    };
    for (const Case& c : cases) {
        WriteIniStr("MAIN", "Width", c.width, Konfig());
        WriteIniStr("MAIN", "Height", c.height, Konfig());
        TFormMain* w = Start();
        w->show();
        w->Timer2Timer();
        w->Timer2Timer();
        EXPECT_EQ(w->size(), c.expected) << c.why;
        EXPECT_EQ(w->pos(), QGuiApplication::primaryScreen()->availableGeometry().topLeft()) << c.why;
        delete main_;
        main_ = nullptr;
    }
    // Without a screen area to go by, the default bounds the size.
    EXPECT_EQ(StoredWindowSize(30000, -5, QSize()), QSize(800, 600));
    EXPECT_EQ(StoredWindowSize(640, 480, QSize()), QSize(640, 480));
    // A screen smaller than the lower bound bounds the size as well.
    EXPECT_EQ(StoredWindowSize(10, 10, QSize(600, 400)), QSize(600, 400));
}

TEST_F(AppTest, StoredScreenSizeOpensMaximisedAndMachineModeStoresNothing)
{
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    WriteIniInt("MAIN", "Width", screen.width(), Konfig());
    WriteIniInt("MAIN", "Height", screen.height(), Konfig());
    {
        TFormMain* w = Start();
        w->show();
        w->Timer2Timer();
        w->Timer2Timer();
        EXPECT_TRUE(w->isMaximized());
        delete main_;
        main_ = nullptr;
    }
    WriteIniInt("System", "OfficeMode", 0, Konfig());
    WriteIniInt("MAIN", "Width", 640, Konfig());
    WindowSized = false;
    TFormMain* w = Start();
    w->show();
    w->Timer2Timer();
    w->Timer2Timer();
    EXPECT_TRUE(w->isMaximized());
    EXPECT_FALSE(WindowSized);
    EXPECT_FALSE(ui().MaxButton->isVisibleTo(w));
    EXPECT_FALSE(ui().MinButton->isEnabled());
    w->showNormal();
    w->resize(500, 400);
    QApplication::processEvents();
    EXPECT_EQ(ReadIniInt("MAIN", "Width", 0, Konfig()), 640);
}

TEST_F(AppTest, CommandLineOrderOpensAnOrderWindow)
{
    TFormMain* w = Start();
    // A missing file opens nothing.
    w->OpenCommandLineOrder({QStringLiteral("velto_plan"), QString::fromStdString(folder_ + "Auftraege/none.S01")});
    EXPECT_EQ(AuftrFormCount, 0);
    // An existing file without .S siblings: a window with its name, nothing loaded.
    WriteAll(folder_ + "Auftraege/Kitchen 12.txt", "x\r\n");
    w->OpenCommandLineOrder(
        {QStringLiteral("velto_plan"), QString::fromStdString(folder_ + "Auftraege/Kitchen 12.txt")});
    ASSERT_EQ(AuftrFormCount, 1);
    auto* order = qobject_cast<TFormAuftr*>(w->ActiveChild());
    ASSERT_TRUE(order);
    EXPECT_EQ(order->OrderName(), "Kitchen 12");
    EXPECT_EQ(order->windowTitle(), QStringLiteral("Auftrag Kitchen 12"));
    EXPECT_TRUE(order->Doc().Ord.Materialien.empty());
}

TEST_F(AppTest, RestartOnTheSecondTickAfterTheRequest)
{
    TFormMain* w = Start();
    int restarts = 0;
    w->RestartHook = [&] { ++restarts; };
    RestartRequest = true;
    RestartTicks = 0;
    w->Timer1Timer();
    EXPECT_EQ(restarts, 0);
    w->Timer1Timer();
    EXPECT_EQ(restarts, 1);
    EXPECT_TRUE(w->RestartPending());
    w->Timer1Timer();
    EXPECT_EQ(restarts, 1);
}

namespace {

class Refusing : public QWidget {
public:
    bool refuse = true;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        if (refuse)
            e->ignore();
        else
            e->accept();
    }
};

} // namespace

TEST_F(AppTest, ShutdownStopsWhenAChildRefusesAndWritesTheMailList)
{
    WriteAll(folder_ + "Daten/Mailadressen.txt", "a@example.org\nb@example.org\n");
    TFormMain* w = Start();
    ASSERT_EQ(MailAdressen.size(), 2u);
    ShowActive();
    auto* child = new Refusing;
    w->AddChild(child);
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    child->refuse = false;
    EXPECT_TRUE(w->close());
    EXPECT_EQ(ReadAll(folder_ + "Daten/Mailadressen.txt"), "a@example.org\r\nb@example.org\r\n");
}

TEST_F(AppTest, KeyboardButtonTogglesBetween800x600AndTheWorkArea)
{
    TFormMain* w = Start();
    w->show();
    w->resize(1000, 700);
    w->l1Click();
    EXPECT_EQ(ui().Client->size(), QSize(800, 600));
    w->l1Click();
    EXPECT_EQ(ui().Client->size(), QGuiApplication::primaryScreen()->availableGeometry().size());
}

TEST_F(AppTest, MenuCommandsActOnTheActiveChildOfTwo)
{
    TFormMain* w = Start();
    ShowActive();
    w->MMMatNeuClick();
    w->MMAuftrNeuClick();
    auto* order = qobject_cast<TFormAuftr*>(w->ActiveChild());
    ASSERT_NE(order, nullptr);
    ASSERT_EQ(MatFormCount, 1);
    order->setFocus();

    // The menu bar and its items take the focus; the order stays the
    // window the commands act on, and nothing else comes forward.
    std::vector<QWidget*> asked; // the active child when a file name is asked for
    w->ChooseFiles = [&](const std::string&, const std::string&, const std::string&, bool,
                         std::vector<std::string>&) {
        asked.push_back(w->ActiveChild());
        return false;
    };
    QTest::mouseClick(ui().MMAuftr, Qt::LeftButton);
    ASSERT_TRUE(ui().AuftrMenu->isVisible());
    EXPECT_EQ(w->ActiveChild(), order);
    ASSERT_TRUE(ui().MMAuftrSave->isEnabled());
    QTest::mouseClick(ui().MMAuftrSave, Qt::LeftButton);
    EXPECT_EQ(asked, std::vector<QWidget*>{order}); // an unsaved order goes to Save as
    EXPECT_EQ(w->ActiveChild(), order);
    EXPECT_EQ(ui().MDIClient->subWindowList(QMdiArea::StackingOrder).last()->widget(), order);

    // The other way round: the material window active, the material menu's
    // Save as asks for a material name, the order menu's Save does nothing.
    QWidget* mat = w->ChildWindows()[1];
    ui().MDIClient->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(mat->parentWidget()));
    ASSERT_EQ(w->ActiveChild(), mat);
    QTest::mouseClick(ui().MMMat, Qt::LeftButton);
    ASSERT_TRUE(ui().MatMenu->isVisible());
    QTest::mouseClick(ui().MMMatSaveAs, Qt::LeftButton);
    EXPECT_EQ(asked, (std::vector<QWidget*>{order, mat}));
    EXPECT_EQ(w->ActiveChild(), mat);
    QTest::mouseClick(ui().MMAuftr, Qt::LeftButton);
    QTest::mouseClick(ui().MMAuftrSave, Qt::LeftButton);
    EXPECT_EQ(asked.size(), 2u);
    w->Timer1Timer();
    EXPECT_EQ(w->ActiveChild(), mat);
}
