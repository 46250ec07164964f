// Information window, splash, manufacturer text reader, kernel version
// lines and the language font.
#include "AppFixture.h"

#include "app/HilfeForm.h"
#include "app/KernelVersion.h"
#include "app/LanguageFont.h"
#include "app/RtfText.h"
#include "controls/ZEQPages.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QTextEdit>

using namespace velto;
using namespace velto::testing;

namespace {

const KalviVersionString* FakeTable(uint32_t* translation, int32_t* count)
{
    static const KalviVersionString table[] = {
        {"CompanyName", "Velto"},
        {"FileDescription", "Optimierung für Plattensägen XY"},
        {"FileVersion", "1.0.1.27"},
        {"InternalName", "   "},
        {"ProductName", "Kalvi"},
    };
    *translation = 0x0407 | (1252u << 16);
    *count = 5;
    return table;
}

} // namespace

TEST_F(AppTest, InfoMemoLines)
{
    Start();
    const std::vector<std::string> bare = InfoMemoLines(VersionBlock{});
    ASSERT_EQ(bare.size(), 5u);
    EXPECT_EQ(bare[0], LangText("FormInfo", "Pgm") + ": " + ProgName + " " + ProgVersion);
    EXPECT_EQ(bare[1], "");
    EXPECT_EQ(bare[3], std::string(27, '='));
    EXPECT_EQ(bare[4], LangText("FormInfo", "Kernel") + ":");

    const std::vector<std::string> lines = InfoMemoLines(VersionBlockFrom(&FakeTable));
    ASSERT_EQ(lines.size(), 9u); // the blank InternalName is left out
    EXPECT_EQ(lines[5], "      " + LangText("FormInfo", "CompanyName") + ": Velto");
    EXPECT_EQ(lines[6], "      " + LangText("FormInfo", "FileDescription") + ": Optimierung für Membranpressen");
    EXPECT_EQ(lines[8], "      " + LangText("FormInfo", "ProductName") + ": Kalvi");
    // A library without the export gives no version block.
    EXPECT_TRUE(ReadKernelVersionBlock(folder_ + "nothing.so").empty());
}

TEST(RtfText, PlainTextOfTheSubset)
{
    EXPECT_EQ(RtfToPlainText("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0;}"
                             "{\\*\\generator x;}\\f0 Stra\\'dfe 1\\par\n"
                             "{\\b fett} \\{x\\} a\\tab b\\par \\u8364?uro}"),
              "Straße 1\nfett {x} a\tb\n€uro");
    EXPECT_EQ(RtfToPlainText("no rtf"), "no rtf");
    const std::string shipped = ReadAll(std::string(VELTO_SOURCE_DIR) + "/data/SPRACHEN/Hersteller.rtf");
    EXPECT_NE(RtfToPlainText(shipped).find("für die Plattenbearbeitung"), std::string::npos);
}

TEST_F(AppTest, InfoWindowIsOneAtATime)
{
    TFormMain* w = Start();
    ShowActive();
    w->MMHilfeInfoClick();
    ASSERT_TRUE(InfoOpen);
    auto* info = qobject_cast<TFormHilfe*>(w->ActiveChild());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->windowTitle().toStdString(), LangText("FORMINFO", "Titel"));
    EXPECT_NE(info->Adresse->toPlainText().indexOf(QStringLiteral("Plattenbearbeitung")), -1);
    EXPECT_TRUE(info->Memo1->toPlainText().startsWith(QString::fromStdString(LangText("FormInfo", "Pgm"))));
    EXPECT_FALSE(info->ZEQRPanelClickBm1->isEnabled()); // printing comes with the print preview

    w->MMHilfeInfoClick();
    EXPECT_EQ(w->MDIClient->subWindowList().size(), 1);
    w->MMKonfigClick();
    EXPECT_FALSE(w->MMHilfeInfo->isEnabled());
    EXPECT_FALSE(w->MMKonfigSprach->isEnabled());
    w->MenuExit();

    info->cmdOK->Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(InfoOpen);
    EXPECT_TRUE(w->MDIClient->subWindowList().isEmpty());
}

namespace {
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
