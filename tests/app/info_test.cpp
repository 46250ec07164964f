// Information window, splash, manufacturer text reader, kernel version
// lines and the language font.
#include "tests/support/AppFixture.h"

#include "app/HilfeForm.h"
#include "tests/support/InfoWindowProbe.h"
#include "app/KernelVersion.h"
#include "controls/LanguageFont.h"
#include "app/RtfText.h"
#include "controls/ZEQPages.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBrowser>
#include <QTextEdit>
#include <QWindow>

using namespace velto;
using InfoProbe = TInfoWindowProbe;
using namespace velto::testing;

namespace {

// A library file's bytes with the version table somewhere inside.
std::string FakeLibrary()
{
    using namespace std::string_literals;
    // The version table lies between unrelated bytes: the tag, a translation string, then name and
    // value pairs each ending in NUL, and a closing NUL.
    return "\x7f" "ELF...code..."s + std::string(KalviVersionTag) + "040704e4\0"s
        + "CompanyName\0Velto\0"s + "FileDescription\0Optimierung f\u00fcr Plattens\u00e4gen XY\0"s
        + "FileVersion\0" "1.0.1.27\0"s + "InternalName\0   \0"s + "ProductName\0Kalvi\0"s + "\0...more code"s;
}

} // namespace

// Without a version block there are five lines: the program line, a blank line, one further line,
// a rule of 27 '=' and the kernel heading.
TEST_F(AppTest, InfoMemoLines)
{
    Start();
    const std::vector<std::string> bare = InfoMemoLines(VersionBlock{});
    ASSERT_EQ(bare.size(), 5u);
    EXPECT_EQ(bare[0], LangText("FormInfo", "Pgm") + ": " + ProgName + " " + ProgVersion);
    EXPECT_EQ(bare[1], "");
    EXPECT_EQ(bare[3], std::string(27, '='));
    EXPECT_EQ(bare[4], LangText("FormInfo", "Kernel") + ":");

    const std::vector<std::string> lines = InfoMemoLines(VersionBlockFromFileBytes(FakeLibrary()));
    // Five fixed lines plus one per non-blank pair: company, description, file version and product
    // make 9, with the company at index 5 and the product at index 8.
    ASSERT_EQ(lines.size(), 9u); // the blank InternalName is left out
    EXPECT_EQ(lines[5], "      " + LangText("FormInfo", "CompanyName") + ": Velto");
    EXPECT_EQ(lines[6], "      " + LangText("FormInfo", "FileDescription") + ": Optimierung für Membranpressen");
    EXPECT_EQ(lines[8], "      " + LangText("FormInfo", "ProductName") + ": Kalvi");
    // A missing library, bytes without the tag, or a table cut short give
    // no version block.
    EXPECT_TRUE(ReadKernelVersionBlock(folder_ + "nothing.so").empty());
    EXPECT_TRUE(VersionBlockFromFileBytes("no table here").empty());
    const std::string lib = FakeLibrary();
    // Cut just before the product's value, the table is incomplete and yields no block at all
    // rather than a partial one.
    EXPECT_TRUE(VersionBlockFromFileBytes(lib.substr(0, lib.find("Kalvi"))).empty());
}

// The built kernel library carries its table in the file.
TEST(KernelVersion, TheBuiltLibraryCarriesItsTable)
{
    // The real built library has exactly one translation, and its string entries are addressed
    // under the prefix that stringPrefix builds from it.
    const VersionBlock block = ReadKernelVersionBlock(VELTO_BIN_DIR "/libKalvi.so");
    ASSERT_EQ(block.translations.size(), 1u);
    const std::string prefix = VersionBlock::stringPrefix(block.translations[0]);
    EXPECT_EQ(prefix, "\\StringFileInfo\\040704e4\\");
    EXPECT_EQ(block.query(prefix + "InternalName"), std::optional<std::string>("Kalvi"));
    EXPECT_TRUE(block.query(prefix + "FileVersion").has_value());
}

TEST(RtfText, PlainTextOfTheSubset)
{
    EXPECT_EQ(RtfToPlainText("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0;}"
                             "{\\*\\generator x;}\\f0 Stra\\'dfe 1\\par\n"
                             "{\\b fett} \\{x\\} a\\tab b\\par \\u8364?uro}"),
              "Straße 1\nfett {x} a\tb\n€uro");
    // Text without an RTF header passes through unchanged.
    EXPECT_EQ(RtfToPlainText("no rtf"), "no rtf");
    const std::string shipped = ReadAll(std::string(VELTO_SOURCE_DIR) + "/data/SPRACHEN/Hersteller.rtf");
    EXPECT_NE(RtfToPlainText(shipped).find("für die Plattenbearbeitung"), std::string::npos);
}

TEST_F(AppTest, InfoWindowIsOneAtATime)
{
    TFormMain* w = Start();
    ShowActive();
    w->MMHilfeInfoClick();
    // InfoOpen is the flag that keeps the window single; a second click must not add a sub-window.
    ASSERT_TRUE(InfoOpen);
    auto* info = qobject_cast<TFormHilfe*>(w->ActiveChild());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->windowTitle().toStdString(), LangText("FORMINFO", "Titel"));
    EXPECT_NE(InfoProbe::Adresse(info)->toPlainText().indexOf(QStringLiteral("Plattenbearbeitung")), -1);
    EXPECT_TRUE(InfoProbe::Memo1(info)->toPlainText().startsWith(QString::fromStdString(LangText("FormInfo", "Pgm"))));
    EXPECT_TRUE(InfoProbe::ZEQRPanelClickBm1(info)->isEnabled());

    w->MMHilfeInfoClick();
    EXPECT_EQ(ui().MDIClient->subWindowList().size(), 1);
    w->MMKonfigClick();
    // While configuration mode is open, the info and language menu entries are disabled; MenuExit
    // leaves that mode before OK is pressed.
    EXPECT_FALSE(ui().MMHilfeInfo->isEnabled());
    EXPECT_FALSE(ui().MMKonfigSprach->isEnabled());
    w->MenuExit();

    InfoProbe::cmdOK(info)->Click();
    // Pending deferred deletions are flushed before checking that the flag is cleared and the MDI
    // area is empty.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(InfoOpen);
    EXPECT_TRUE(ui().MDIClient->subWindowList().isEmpty());
}

namespace {
// A subclass of QLineEdit, used to show that ApplyLanguageFont changes only widgets of the exact
// listed classes and leaves subclasses alone.
class OwnEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
};
} // namespace

TEST(LanguageFont, ExactClassesOnly)
{
    QWidget form;
    auto* edit = new QLineEdit(&form);
    edit->setFont(QFont(QStringLiteral("Courier")));
    auto* own = new OwnEdit(&form);
    own->setFont(QFont(QStringLiteral("Courier")));
    auto* button = new TZEQRPanelClickBm(&form);
    button->setFont(QFont(QStringLiteral("Courier")));
    ApplyLanguageFont(&form);
    EXPECT_EQ(edit->font().family(), QStringLiteral("arial"));
    EXPECT_EQ(button->font().family(), QStringLiteral("arial"));
    EXPECT_EQ(own->font().family(), QStringLiteral("Courier"));
}

TEST_F(AppTest, TheManualOpensInAWindowOfTheProgramOrSaysWhyNot)
{
    TFormMain* w = Start();
    ShowActive();
    // The shipped manual, in the language's folder, shown by the program.
    w->MMHILFEHandbuchClick();
    EXPECT_EQ(answers_, 0) << lastMessage_;
    auto* manual = w->findChild<QWidget*>(QStringLiteral("ManualWindow"));
    ASSERT_NE(manual, nullptr);
    EXPECT_TRUE(manual->isVisible());
    auto* browser = manual->findChild<QTextBrowser*>();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Material")));
    // Asked again: the same window.
    w->MMHILFEHandbuchClick();
    EXPECT_EQ(w->findChildren<QWidget*>(QStringLiteral("ManualWindow")).size(), 1);
    // A window beside the program, not held above it.
    ASSERT_NE(manual->windowHandle(), nullptr);
    // No transient parent means the window manager does not keep the manual above the main window.
    EXPECT_EQ(manual->windowHandle()->transientParent(), nullptr);

    // Links: one inside the Help folder is followed; one leading out of it
    // (to a page or to a picture) reaches nothing.
    WriteAll(folder_ + "Geheim.html", "<html><body>Geheimnis</body></html>");
    WriteAll(folder_ + "Help/Deutsch/Seite2.html", "<html><body>Zweite Seite</body></html>");
    const QUrl here = browser->source();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(manual));
    // A link leaving the Help folder neither changes the source nor loads its text. loadResource
    // refuses it too, so pictures cannot reach outside either.
    emit browser->anchorClicked(QUrl(QStringLiteral("../../Geheim.html")));
    EXPECT_EQ(browser->source(), here);
    EXPECT_FALSE(browser->toPlainText().contains(QStringLiteral("Geheimnis")));
    EXPECT_FALSE(browser->loadResource(QTextDocument::HtmlResource, QUrl(QStringLiteral("../../Geheim.html"))).isValid());
    emit browser->anchorClicked(QUrl(QStringLiteral("Seite2.html")));
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Zweite Seite")));

    // Escape closes it, as Alt+F4 does.
    manual->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(manual));
    QTest::keyClick(browser, Qt::Key_Escape);
    QTRY_VERIFY(w->findChild<QWidget*>(QStringLiteral("ManualWindow")) == nullptr);
    w->MMHILFEHandbuchClick();
    manual = w->findChild<QWidget*>(QStringLiteral("ManualWindow"));
    ASSERT_NE(manual, nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowActive(manual));
    QTest::keyClick(manual->findChild<QTextBrowser*>(), Qt::Key_F4, Qt::AltModifier);
    QTRY_VERIFY(w->findChild<QWidget*>(QStringLiteral("ManualWindow")) == nullptr);

    // Its own close button lies whole on the screen (the test screen is
    // 800 x 600), with room above the window for a title bar; a touch
    // closes the window.
    w->MMHILFEHandbuchClick();
    manual = w->findChild<QWidget*>(QStringLiteral("ManualWindow"));
    ASSERT_NE(manual, nullptr);
    auto* close = manual->findChild<TZEQRPanelClickBm*>(QStringLiteral("ManualClose"));
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->isVisible());
    EXPECT_EQ(close->Caption(), LangText("FORMMAIN", "MMschließen"));
    const QRect screen = manual->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(QRect(close->mapToGlobal(QPoint(0, 0)), close->size())))
        << screen.width() << "x" << screen.height();
    // At least 20 pixels above the window keep room for a title bar on the 800 x 600 test screen.
    EXPECT_GE(manual->geometry().top(), screen.top() + 20);
    QTest::mouseClick(close, Qt::LeftButton, {}, QPoint(10, 10));
    QTRY_VERIFY(w->findChild<QWidget*>(QStringLiteral("ManualWindow")) == nullptr);

    // A manual that cannot be read is told as such.
    WriteAll(folder_ + "Help/Deutsch/Handbuch.html", "");
    w->MMHILFEHandbuchClick();
    EXPECT_EQ(answers_, 1);
    EXPECT_EQ(lastMessage_, LangText("Error", "NoHelpExe"));
}
