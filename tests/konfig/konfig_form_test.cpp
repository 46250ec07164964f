// The configuration dialog headless: open it on a fixture program folder,
// change values with keys and clicks, confirm or cancel, and check
// Konfig.txt, the layout file, the reloaded defaults and the restart request.
#include "KonfigFixture.h"
#include "tests/support/KonfigProbe.h"

#include "app/MainForm.h"
#include "tests/support/MainWindowAccess.h"
#include "common/FieldText.h"
#include "common/FileMessages.h"
#include "common/Language.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"
#include "common/Records.h"
#include "common/Units.h"
#include "controls/MmInch.h"
#include "controls/ZEQCheckbox.h"
#include "controls/ZEQPages.h"
#include "controls/ZEQRadioButton.h"
#include "controls/ZEQSeiten.h"

#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>
#include <QTreeView>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

using namespace velto;
using namespace velto::testing;
using P = velto::TKonfigProbe;

namespace {

std::vector<std::string> Lines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::string line;
    for (char c : bytes) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

class KonfigFormTest : public KonfigTest {
protected:
    void TearDown() override
    {
        delete form_.data();
        KonfigTest::TearDown();
    }

    TFormKonfig* Open()
    {
        form_ = new TFormKonfig();
        form_->setAttribute(Qt::WA_DeleteOnClose, false);
        form_->show();
        form_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form_));
        return form_;
    }

    // Types a new value into a number field and confirms it with Enter.
    void TypeNumber(TMmInch* m, const char* text)
    {
        PageOf(m);
        m->setFocus();
        QTest::keyClicks(m, QString::fromLatin1(text));
        QTest::keyClick(m, Qt::Key_Return);
    }

    // Shows the page that holds w, so that it can take the focus.
    void PageOf(QWidget* w)
    {
        for (QWidget* p = w; p; p = p->parentWidget()) {
            if (auto* page = qobject_cast<TZEQSeite*>(p))
                page->PageControl()->SetActivePage(page);
        }
    }

    void TypeText(QLineEdit* e, const char* text, bool enter)
    {
        PageOf(e);
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, QString::fromUtf8(text));
        if (enter)
            QTest::keyClick(e, Qt::Key_Return);
    }

    std::string Ini(const char* section, const char* key) const
    {
        return ReadIniStr(section, key, "<none>", Konfig());
    }

    QPointer<TFormKonfig> form_;
};

} // namespace

TEST_F(KonfigFormTest, OpensWithTheStoredValuesOnTheSystemPage)
{
    TFormKonfig* f = Open();
    EXPECT_TRUE(KonfigOpen);
    EXPECT_TRUE(f->KonfigReady());
    EXPECT_EQ(f->windowTitle().toStdString(), LangText("FORMMAIN", "MMKonfigKonfig"));
    EXPECT_EQ(P::PageControl1(f)->ActivePage(), P::KSSyst(f));
    EXPECT_EQ(P::PageControl2(f)->ActivePage(), P::TabSheet14(f));
    // The order page's inner pages fill it, though it was laid out hidden.
    P::PageControl1(f)->SetActivePage(P::KSAuftr(f));
    QApplication::processEvents();
    EXPECT_EQ(P::PageControl2(f)->geometry(), P::KSAuftr(f)->contentsRect());
    EXPECT_GT(P::PageControl2(f)->height(), f->height() / 2);
    EXPECT_TRUE(P::ElemNr(f)->isVisible());
    P::PageControl1(f)->SetActivePage(P::KSSyst(f));
    EXPECT_FALSE(P::pnlseltree(f)->isVisible());
    EXPECT_FALSE(P::Masssystem(f)->isVisibleTo(f));
    EXPECT_FALSE(P::Touchtast(f)->isVisibleTo(f)); // office mode
    EXPECT_FALSE(P::KSAuftrEinst(f)->PageVisible());
    EXPECT_EQ(P::EStucklist(f)->text().toStdString(), "Auftraege/");
    EXPECT_DOUBLE_EQ(P::STDlange(f)->Value(), 2800);
    EXPECT_DOUBLE_EQ(P::Sageblattstarke(f)->Value(), 4.4);
    EXPECT_EQ(P::STDlange(f)->TextVal(), FormatFixed(2800, 1));
    EXPECT_TRUE(P::Drehbarkeitja(f)->Checked()); // Drehbarkeit=1
    EXPECT_EQ(P::INfo(f, 2)->text().toStdString(), "Oberfläche");
    EXPECT_EQ(P::FBezeichnung(f)->text().toStdString(), "Füllteil");
    EXPECT_EQ(P::UnitLabel(f, "Lange")->text().toStdString(), "mm");
    // Colour buttons painted in the default colours.
    EXPECT_EQ(P::ZEQRPanelClickBm1(f)->Color(), 15780518);
    EXPECT_EQ(P::ZEQRPanelClickBm3(f)->Color(), 12632256);
    // Input options: no IOL keys in the layout file gives "Empty" for every row.
    for (int r = 0; r < InputOptionRows; ++r) {
        EXPECT_EQ(P::InputOptionGrid(f)->item(r, 3)->text(), QStringLiteral("    X"));
        EXPECT_TRUE(P::InputOptionGrid(f)->item(r, 4)->text().isEmpty());
    }
    EXPECT_EQ(P::InputOptionGrid(f)->item(0, 0)->text().toStdString(), LangText("Konfig", "STKL1"));
}

TEST_F(KonfigFormTest, OkWritesTheChangesKeepsEveryOtherLineAndRequestsARestart)
{
    const std::vector<std::string> before = Lines(ReadAll(Konfig()));
    TFormKonfig* f = Open();
    TypeNumber(P::STDlange(f), "2500");
    TypeNumber(P::Flange(f), "700.5");
    TypeNumber(P::maxSchnittlange(f), "3100");
    TypeText(P::Material(f), "Spanplatte", true);
    TypeText(P::INfo(f, 0), "Hersteller X", true);
    PageOf(P::Fverwenden(f));
    QTest::mouseClick(P::Fverwenden(f), Qt::LeftButton);
    QTest::mouseClick(P::Drehbarkeitwahlfrei(f), Qt::LeftButton);
    // Input options: row 3 with "Std." and "Skip"; row 5 "Copy".
    P::InputOptionMarks(f)->InputOptionGridDblClick(2, 1);
    P::InputOptionMarks(f)->InputOptionGridDblClick(2, 4);
    P::InputOptionMarks(f)->InputOptionGridDblClick(4, 2);
    SetKonfigColorChooser([](int& c) {
        c = 255;
        return true;
    });
    P::KSSyst(f)->ZEQRPanelClickBm1Click();
    EXPECT_EQ(P::ZEQRPanelClickBm1(f)->Color(), 255);

    P::Okbutton(f)->Click();

    EXPECT_EQ(Ini("STDMaterial", "Lange"), "2500.0");
    EXPECT_EQ(Ini("Fullteile", "Lange"), "700.5");
    EXPECT_EQ(Ini("Maschine", "maxSchnittlange"), "3100.0");
    EXPECT_EQ(Ini("STDElement", "Material"), "Spanplatte");
    EXPECT_EQ(Ini("Mat", "info1"), "Hersteller X");
    EXPECT_EQ(Ini("Fullteile", "Fverwenden"), "True");
    EXPECT_EQ(Ini("MaterialOpti2", "Drehbarkeit"), "2");
    EXPECT_EQ(Ini("Auftrag", "elementfarbe"), "255");
    EXPECT_EQ(Ini("System", "Stucklistenpfad"), "Auftraege/");
    EXPECT_EQ(ReadIniStr("Auftrag", "IOL3", "", DesktopPfad), "0 1");
    EXPECT_EQ(ReadIniStr("Auftrag", "IOL5", "", DesktopPfad), "1 -1");
    EXPECT_EQ(ReadIniStr("Auftrag", "IOL1", "", DesktopPfad), "2 -1");

    // Every line of a section the dialog does not edit, and every key it
    // does not write, is still there unchanged.
    const std::vector<std::string> after = Lines(ReadAll(Konfig()));
    const std::set<std::string> now(after.begin(), after.end());
    for (const char* kept : {"[MAIN]", "Width=1024", "Height=768", "OfficeMode=1", "NCDateienpfad=NCDaten",
                             "Resstuck=0", "Schnitthohen=8", "Stufe3=25.0", "IstStuckzahl=0", "Slinks=2.0",
                             "verwenden=False", "SagedrehzahlHS=4500", "Restezusammen=1"})
        EXPECT_TRUE(now.count(kept)) << kept;
    bool inReste = false;
    for (const std::string& l : before) {
        if (!l.empty() && l[0] == '[') {
            inReste = l == "[Reste]" || l == "[MaterialOpti1]";
        } else if (inReste) {
            EXPECT_TRUE(now.count(l)) << l;
        }
    }

    // Defaults reloaded, restart requested, dialog gone.
    EXPECT_EQ(DefSTD.Lange, Currency::fromInt(2500));
    EXPECT_EQ(DefFullteil.Lange, Currency::fromRaw(7005000));
    EXPECT_EQ(std::string(DefSTKL.Plakb.c_str()), "Spanplatte");
    EXPECT_TRUE(RestartRequest);
    EXPECT_EQ(RestartTicks, 0);
    EXPECT_FALSE(KonfigOpen);
    EXPECT_FALSE(f->isVisible());
}

TEST_F(KonfigFormTest, EachColourButtonTakesAConfirmedColourAndKeepsItsOwnOnCancel)
{
    TFormKonfig* f = Open();
    int offered = -1;
    bool confirm = false;
    SetKonfigColorChooser([&](int& c) {
        offered = c;
        c = 0x123456;
        return confirm;
    });
    // Cancelled: the dialog was offered the button's colour and changes nothing.
    QTest::mouseClick(P::ZEQRPanelClickBm3(f), Qt::LeftButton);
    EXPECT_EQ(offered, 12632256);
    EXPECT_EQ(P::ZEQRPanelClickBm3(f)->Color(), 12632256);
    // Confirmed: only the button clicked takes the colour.
    confirm = true;
    QTest::mouseClick(P::ZEQRPanelClickBm3(f), Qt::LeftButton);
    EXPECT_EQ(P::ZEQRPanelClickBm3(f)->Color(), 0x123456);
    EXPECT_EQ(P::ZEQRPanelClickBm1(f)->Color(), 15780518);
    P::Okbutton(f)->Click();
    EXPECT_EQ(Ini("Auftrag", "Fullteilfarbe"), std::to_string(0x123456));
    EXPECT_EQ(Ini("Auftrag", "elementfarbe"), "15780518");
}

TEST_F(KonfigFormTest, ConfirmingTheShippedSettingsUnchangedRewritesNothing)
{
    // Every shipped value lies within its field's range and is written back
    // in the form it is stored in, so Konfig.txt stays byte for byte what
    // was shipped.
    const std::string konfig = ReadAll(Konfig());
    P::Okbutton(Open())->Click();
    EXPECT_EQ(ReadAll(Konfig()), konfig);
}

TEST_F(KonfigFormTest, InchModeKeepsEveryStoredLengthWhenConfirmedUnchanged)
{
    struct Key { const char* section; const char* key; const char* value; };
    const Key keys[] = {
        {"STDMaterial", "Lange", "2800.0"}, {"STDMaterial", "Breite", "12.7"}, {"STDMaterial", "Blinks", "0.1"},
        {"Fullteile", "Lange", "600.0"},    {"Fullteile", "Breite", "3.3"},    {"Maschine", "Sageblattstarke", "4.4"},
        {"Maschine", "maxSchnittlange", "3200.0"}, {"Maschine", "maxSchnittbreite", "2070.0"},
        {"STDElement", "Lange", "999.9"},   {"STDElement", "Breite", "0.0"},   {"Maschine", "aussenlange", "2800.0"},
    };
    for (const Key& k : keys)
        WriteIniStr(k.section, k.key, k.value, Konfig());
    WriteIniInt("System", "Masseinheit", 1, Konfig());
    LoadMasseinheit();

    TFormKonfig* f = Open();
    EXPECT_TRUE(P::Masssysteminch(f)->Checked());
    EXPECT_EQ(MassDezimal, 3);
    EXPECT_EQ(P::UnitLabel(f, "STDlange")->text().toStdString(), "inch");
    // Every length field holds millimetres and shows inches, the outer
    // table length too.
    EXPECT_EQ(P::STDlange(f)->TextVal(), FormatFixed(110.2362, 3));
    EXPECT_DOUBLE_EQ(P::STDlange(f)->Value(), 2800);
    EXPECT_EQ(P::aussenlange(f)->TextVal(), FormatFixed(110.2362, 3));
    EXPECT_EQ(P::UnitLabel(f, "aussenlange")->text().toStdString(), "inch");
    EXPECT_EQ(P::Sageblattstarke(f)->TextVal(), FormatFixed(0.173, 3));
    P::Okbutton(f)->Click();
    for (const Key& k : keys)
        EXPECT_EQ(Ini(k.section, k.key), k.value) << k.section << " " << k.key;
    EXPECT_EQ(Ini("System", "Masseinheit"), "1");
}

TEST_F(KonfigFormTest, InchModeTakesTypedInchesAsMillimetres)
{
    WriteIniInt("System", "Masseinheit", 1, Konfig());
    LoadMasseinheit();
    TFormKonfig* f = Open();
    // The ranges are millimetres: 50 inches of cut length is no clamp to
    // the 9999.9 of the field, and half an inch of margin is 12.7 mm.
    TypeNumber(P::maxSchnittlange(f), "50");
    TypeNumber(P::STDSlinks(f), "0.5");
    TypeNumber(P::aussenlange(f), "100");
    EXPECT_DOUBLE_EQ(P::maxSchnittlange(f)->Value(), 1270);
    EXPECT_FALSE(P::maxSchnittlange(f)->OutOfRange());
    P::Okbutton(f)->Click();
    EXPECT_EQ(Ini("Maschine", "maxSchnittlange"), "1270.0");
    EXPECT_EQ(Ini("STDMaterial", "Blinks"), "12.7");
    EXPECT_EQ(Ini("Maschine", "aussenlange"), "2540.0");
}

// Every length field of the dialog in both units, and the whole numbers: a
// value typed (or pasted) finer than Konfig.txt keeps it is kept as the file
// keeps it, lengths in tenths of a millimetre (rounded as shown, an exact
// half away from zero), whole numbers whole, and shown so at once. Enter
// on it unchanged keeps it, the file gets it, and the dialog opened again
// shows it as it did.
TEST_F(KonfigFormTest, BothUnitsATypedValueShowsWhatTheFileKeeps)
{
    struct Field {
        const char *name, *section, *key;
        bool length, small; // small: a length field below 110 inches
    } const fields[] = {
        {"maxSchnittlange", "Maschine", "maxSchnittlange", true, false},
        {"maxSchnittbreite", "Maschine", "maxSchnittbreite", true, false},
        {"Sageblattstarke", "Maschine", "Sageblattstarke", true, true},
        {"STDSlinks", "STDMaterial", "Blinks", true, true},
        {"aussenlange", "Maschine", "aussenlange", true, false},
        {"STDlange", "STDMaterial", "Lange", true, false},
        {"STDBreite", "STDMaterial", "Breite", true, false},
        {"Flange", "Fullteile", "Lange", true, false},
        {"Fbreite", "Fullteile", "Breite", true, false},
        {"Lange", "STDElement", "Lange", true, false},
        {"Breite", "STDElement", "Breite", true, false},
        {"ElemNr", "STDElement", "ElemNr", false, false},
        {"Stk", "STDElement", "Stk", false, false},
        {"FmaxZahl", "Fullteile", "MaxStuckzahl", false, false},
    };
    struct Entry {
        const char* typed;
        bool pasted;
        const char* shown;
        const char* written;
    };
    // Millimetres show one decimal and take no second one but by pasting;
    // three inch decimals are finer than the file's tenths (110.2 in is
    // 2799.08 mm, 0.050 in is 1.27 mm).
    auto entry = [](const Field& f, bool inch) -> Entry {
        if (!f.length)
            return {"12.7", true, "13", "13"};
        if (!inch)
            return {"10.45", true, "10.5", "10.5"};
        return f.small ? Entry{"0.050", false, "0.051", "1.3"} : Entry{"110.2", false, "110.201", "2799.1"};
    };
    auto shown = [](std::string text) {
        if (const auto dot = text.find('.'); dot != std::string::npos)
            text.replace(dot, 1, DecimalSeparator());
        return text;
    };
    for (const bool inch : {false, true}) {
        SCOPED_TRACE(inch ? "inch" : "mm");
        WriteIniInt("System", "Masseinheit", inch ? 1 : 0, Konfig());
        LoadMasseinheit();
        TFormKonfig* f = Open();
        for (const Field& field : fields) {
            SCOPED_TRACE(field.name);
            const Entry e = entry(field, inch);
            auto* m = f->findChild<TMmInch*>(QString::fromLatin1(field.name));
            ASSERT_NE(m, nullptr);
            if (e.pasted) {
                PageOf(m);
                m->setFocus();
                QApplication::clipboard()->setText(QString::fromLatin1(e.typed));
                QTest::keyClick(m, Qt::Key_V, Qt::ControlModifier);
                QTest::keyClick(m, Qt::Key_Return);
            } else {
                TypeNumber(m, e.typed);
            }
            EXPECT_EQ(m->TextVal(), shown(e.shown));
            const double kept = m->Value();
            for (int round = 0; round < 3; ++round) {
                m->setFocus();
                QTest::keyClick(m, Qt::Key_Return);
            }
            EXPECT_EQ(m->Value(), kept);
        }
        P::Okbutton(f)->Click();
        delete form_.data();
        f = Open();
        for (const Field& field : fields) {
            SCOPED_TRACE(field.name);
            const Entry e = entry(field, inch);
            EXPECT_EQ(Ini(field.section, field.key), e.written);
            PageOf(f->findChild<TMmInch*>(QString::fromLatin1(field.name)));
            EXPECT_EQ(f->findChild<TMmInch*>(QString::fromLatin1(field.name))->TextVal(), shown(e.shown));
        }
        f->close();
        delete form_.data();
    }
}

TEST_F(KonfigFormTest, ConfirmedEditsKeepTheirTextOthersReturnToTheFormerOne)
{
    TFormKonfig* f = Open();
    // Left by touching another control without Enter: the old text returns.
    TypeText(P::EStucklist(f), "/tmp/elsewhere", false);
    P::EMatlist(f)->setFocus();
    EXPECT_EQ(P::EStucklist(f)->text().toStdString(), "Auftraege/");
    // With Enter it stays, and the focus moves on.
    TypeText(P::EStucklist(f), "/tmp/orders", true);
    EXPECT_NE(QApplication::focusWidget(), P::EStucklist(f));
    EXPECT_EQ(P::EStucklist(f)->text().toStdString(), "/tmp/orders");
    // A field without confirmation keeps typed text anyway.
    TypeText(P::EDatImp(f), "/tmp/import", false);
    P::EMatlist(f)->setFocus();
    EXPECT_EQ(P::EDatImp(f)->text().toStdString(), "/tmp/import");
    P::Okbutton(f)->Click();
    EXPECT_EQ(Ini("System", "Stucklistenpfad"), "/tmp/orders/");
    EXPECT_EQ(Ini("System", "ImportPfad"), "/tmp/import/");
    EXPECT_EQ(Stucklistenpfad, "/tmp/orders/");
    EXPECT_EQ(ImportPfad, "/tmp/import/");
}

TEST_F(KonfigFormTest, PositionNumberIsAnIntegerAndNonNumbersBecomeZero)
{
    WriteIniStr("STDElement", "PosNr", "A-12", Konfig());
    TFormKonfig* f = Open();
    EXPECT_EQ(P::PosNr(f)->text().toStdString(), "0");
    P::Okbutton(f)->Click();
    EXPECT_EQ(Ini("STDElement", "PosNr"), "0");
}

TEST_F(KonfigFormTest, CancelAsksAndSavesOnlyOnYes)
{
    const std::string before = ReadAll(Konfig());
    TFormKonfig* f = Open();
    TypeNumber(P::STDlange(f), "1234");
    answer_ = IDNO;
    P::CancelButton(f)->Click();
    EXPECT_EQ(answers_, 1);
    EXPECT_EQ(lastMessage_, LangText("Konfig", "SpeichernAsk"));
    EXPECT_EQ(ReadAll(Konfig()), before);
    EXPECT_FALSE(RestartRequest);
    EXPECT_FALSE(KonfigOpen);

    f = Open();
    TypeNumber(P::STDlange(f), "1234");
    answer_ = IDYES;
    P::CancelButton(f)->Click();
    EXPECT_EQ(Ini("STDMaterial", "Lange"), "1234.0");
    EXPECT_TRUE(RestartRequest);
    EXPECT_EQ(DefSTD.Lange, Currency::fromInt(1234));
}

// A configuration file that an editor saved as UTF-8 with a character the
// code page lacks cannot be written back: OK names the character, leaves the
// file as it was and keeps the dialog open with what was typed, instead of
// restarting the program without it. A character typed into a text is named
// the same way.
TEST_F(KonfigFormTest, OkThatCannotWriteSaysWhyAndKeepsTheDialog)
{
    const std::string utf8 = "\xEF\xBB\xBF[Mat]\r\ninfo10=\xCE\xA9mega\r\n[STDMaterial]\r\nLange=2800.0\r\n";
    test::writeBytes(Konfig(), utf8);
    TFormKonfig* f = Open();
    EXPECT_EQ(P::INfo(f, 9)->text().toStdString(), "Ωmega");
    TypeNumber(P::STDlange(f), "2500");
    P::Okbutton(f)->Click();
    EXPECT_EQ(lastMessage_, UnwritableCharactersMessage("Konfig.txt", "Ω"));
    EXPECT_EQ(ReadAll(Konfig()), utf8);
    EXPECT_FALSE(RestartRequest);
    EXPECT_TRUE(KonfigOpen);
    EXPECT_TRUE(f->isVisible());

    // The text put right in the dialog: the next OK writes it.
    TypeText(P::INfo(f, 9), "Omega", true);
    P::Okbutton(f)->Click();
    EXPECT_EQ(Ini("Mat", "info10"), "Omega");
    EXPECT_EQ(Ini("STDMaterial", "Lange"), "2500.0");
    EXPECT_TRUE(RestartRequest);
}

// The page header and the input options have files of their own: one that
// cannot be written is named, and the dialog stays open without a restart.
TEST_F(KonfigFormTest, OkThatCannotWriteTheHeaderOrTheLayoutSaysWhichAndKeepsTheDialog)
{
    for (const bool header : {true, false}) {
        SCOPED_TRACE(header ? "header text the code page lacks" : "layout file is a folder");
        RestartRequest = false;
        WriteAll(PrintKopfDatei, "[KOPFZEILE]\r\n1=SCHRIFT:Arial; SIZE:10; STYLE:; T1:Firma; T2:SZ; T3:DT; POSY:9;\r\n");
        const std::string headerBefore = ReadAll(PrintKopfDatei);
        if (!header) {
            std::filesystem::remove(DesktopPfad);
            std::filesystem::create_directory(DesktopPfad);
        }
        TFormKonfig* f = Open();
        if (header)
            P::Kopfzeile(f)->setText(QString::fromUtf8("Firma \xCE\xA9"));
        P::Okbutton(f)->Click();
        EXPECT_EQ(lastMessage_, header ? UnwritableCharactersMessage(fileNamePart(PrintKopfDatei), "\xCE\xA9")
                                       : NotAPlainFileMessage(fileNamePart(DesktopPfad)));
        if (header) {
            EXPECT_EQ(ReadAll(PrintKopfDatei), headerBefore);
        }
        EXPECT_FALSE(RestartRequest);
        EXPECT_TRUE(KonfigOpen);
        EXPECT_TRUE(f->isVisible());
        delete form_.data();
    }
}

// OK onto a Konfig.txt that cannot be written says what the user can act
// on: something other than a plain file stands at its name (a pipe, a link
// to a device, a folder: each left as it is), another save of the file
// replaced it at the same moment, or the system's reason (a file that is a
// mount point refuses the rename: busy, and no other save is suggested).
// The dialog stays open with what was typed, and the program does not
// restart.
TEST_F(KonfigFormTest, OkThatCannotWriteKonfigSaysWhatStandsThereOrThatAnotherSaveReplacedIt)
{
    const std::string konfig = Konfig();
    std::optional<SafeFileWriteHook> hook;
    auto failWith = [&hook](int Err) {
        return [&hook, Err] {
            hook.emplace([Err](const std::string& File) { return fileNamePart(File) == "Konfig.txt" ? Err : 0; });
        };
    };
    const struct {
        const char* what;
        std::function<void()> make;
        std::string message;
        bool hooked = false; // the file stays; the writer's hook fails the save
    } cases[] = {
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(konfig.c_str(), 0600), 0); }, NotAPlainFileMessage("Konfig.txt")},
        {"a link to a device", [&] { ASSERT_EQ(::symlink("/dev/null", konfig.c_str()), 0); },
         NotAPlainFileMessage("Konfig.txt")},
        {"a folder", [&] { ASSERT_TRUE(std::filesystem::create_directory(konfig)); }, NotAPlainFileMessage("Konfig.txt")},
        // Another save put its file in place right after this one's (as a
        // save racing this one does; the writer's hook stands in for it).
        {"another save at the same time", failWith(SavedMeanwhileError), SavedMeanwhileMessage("Konfig.txt"), true},
        // A Konfig.txt bind-mounted into a container refuses the rename
        // (EBUSY), a full disk the write: the file's name and the reason.
        {"a mount point", failWith(EBUSY),
         NoCreat1 + " Konfig.txt " + NoCreat2 + "\r" + std::strerror(EBUSY), true},
        {"a full disk", failWith(ENOSPC),
         NoCreat1 + " Konfig.txt " + NoCreat2 + "\r" + std::strerror(ENOSPC), true},
    };
    const std::string shipped = ReadAll(konfig);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(konfig);
        WriteAll(konfig, shipped);
        TFormKonfig* f = Open();
        if (!c.hooked)
            std::filesystem::remove(konfig);
        c.make();
        struct stat before {};
        ASSERT_EQ(::lstat(konfig.c_str(), &before), 0);
        TypeNumber(P::STDlange(f), "2500");
        RestartRequest = false;
        lastMessage_.clear();
        P::Okbutton(f)->Click();
        hook.reset();
        EXPECT_EQ(lastMessage_, c.message);
        EXPECT_FALSE(RestartRequest);
        EXPECT_TRUE(f->isVisible());
        struct stat after {};
        ASSERT_EQ(::lstat(konfig.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        delete form_.data();
        if (!std::filesystem::is_directory(std::filesystem::symlink_status(konfig)))
            std::filesystem::remove(konfig);
        else
            std::filesystem::remove_all(konfig);
    }
}

TEST_F(KonfigFormTest, FolderPickerFillsThePathAndKeepsTheFirstTarget)
{
    const std::string target = folder_ + "Auftraege";
    TFormKonfig* f = Open();
    P::Button2(f)->Click(); // material folder
    EXPECT_TRUE(f->FolderPickerOpen());
    EXPECT_TRUE(P::pnlseltree(f)->isVisible());
    EXPECT_FALSE(P::PageControl1(f)->isEnabled());
    EXPECT_EQ(P::Label72(f)->text().toStdString(), LangText("Konfig", "Matlistpfad"));
    P::Savekonfig(f)->Click(); // ignored while the picker is open
    EXPECT_EQ(f->FolderPickerTarget(), 2);
    P::pnlseltree(f)->SelectFolder(target);
    P::Buttonok(f)->Click();
    EXPECT_FALSE(f->FolderPickerOpen());
    EXPECT_FALSE(P::pnlseltree(f)->isVisible());
    EXPECT_TRUE(P::PageControl1(f)->isEnabled());
    EXPECT_EQ(P::EMatlist(f)->text().toStdString(), target + "/");

    P::Button1(f)->Click();
    P::Buttoncancel(f)->Click();
    EXPECT_EQ(P::EStucklist(f)->text().toStdString(), "Auftraege/");
}

TEST_F(KonfigFormTest, BackupThenRestoreBringsTheFilesBackAndRestarts)
{
    const std::string backup = folder_ + "Sicherung";
    std::filesystem::create_directory(backup);
    const std::string saved = ReadAll(KonfigDatei);
    TFormKonfig* f = Open();
    P::Savekonfig(f)->Click();
    EXPECT_EQ(f->FolderPickerTarget(), 9);
    P::pnlseltree(f)->SelectFolder(backup);
    P::Buttonok(f)->Click();
    EXPECT_EQ(ReadAll(backup + "/Konfig.txt"), saved);
    EXPECT_FALSE(RestartRequest);

    WriteIniStr("STDMaterial", "Lange", "1.0", KonfigDatei);
    P::Loadkonfig(f)->Click();
    EXPECT_EQ(f->FolderPickerTarget(), 10);
    P::pnlseltree(f)->SelectFolder(backup);
    P::Buttonok(f)->Click();
    EXPECT_EQ(ReadAll(KonfigDatei), saved);
    EXPECT_TRUE(RestartRequest);
    EXPECT_EQ(RestartTicks, 0);
    EXPECT_FALSE(KonfigOpen);
}

TEST_F(KonfigFormTest, InputOptionKeysFollowTheDoubleClickRules)
{
    WriteIniStr("Auftrag", "IOL2", "1 1", DesktopPfad);
    TFormKonfig* f = Open();
    PageOf(P::InputOptionGrid(f));
    QTableWidget* g = P::InputOptionGrid(f);
    auto x = [g](int r, int c) { return g->item(r, c)->text() == QStringLiteral("    X"); };
    EXPECT_TRUE(x(1, 2));
    EXPECT_TRUE(x(1, 4));
    g->setFocus();
    g->setCurrentCell(1, 4);
    QTest::keyClick(g, Qt::Key_Space); // toggles Skip off
    EXPECT_FALSE(x(1, 4));
    QTest::keyClick(g, Qt::Key_1, Qt::KeypadModifier);
    EXPECT_TRUE(x(1, 4));
    QTest::keyClick(g, Qt::Key_0, Qt::KeypadModifier);
    EXPECT_FALSE(x(1, 4));
    g->setCurrentCell(1, 1);
    QTest::keyClick(g, Qt::Key_0, Qt::KeypadModifier); // like keypad 1 in 1 ... 3
    EXPECT_TRUE(x(1, 1));
    EXPECT_FALSE(x(1, 2));
    P::InputOptionMarks(f)->InputOptionGridDblClick(1, 0); // the name column does nothing
    EXPECT_TRUE(x(1, 1));
    // "Std." wins whatever the other columns hold.
    g->item(1, 3)->setText(QStringLiteral("    X"));
    EXPECT_TRUE(P::KSAuftr(f)->SaveInputOptions());
    EXPECT_EQ(ReadIniStr("Auftrag", "IOL2", "", DesktopPfad), "0 -1");
}

TEST_F(KonfigFormTest, PrintHeaderLoadsAndSavesThePageItems)
{
    WriteAll(PrintKopfDatei,
             "[KOPFZEILE]\r\n1=SCHRIFT:Arial; SIZE:10; STYLE:fsBold; T1:Firma; T2:Seite; T3:TD; POSY:5;\r\n"
             "2=LINE\r\n[KOPF]\r\n7=SCHRIFT:Arial; SIZE:20; STYLE:; SEKTION:Auftr; KEY:Titel; POS:1; POSY:30;\r\n"
             "3=SCHRIFT:Arial; SIZE:9; STYLE:; TEXT:Hallo; POSX:1; POSY:2;\r\n");
    TFormKonfig* f = Open();
    EXPECT_EQ(P::Kopfzeile(f)->text().toStdString(), "Firma");
    EXPECT_TRUE(P::Kopfzeile(f)->font().bold());
    EXPECT_EQ(P::Kopfmitte(f)->currentText().toStdString(), "Seite");
    EXPECT_EQ(P::Kopfrechts(f)->currentIndex(), 1);
    EXPECT_EQ(P::Text2(f)->text().toStdString(), "Hallo");
    EXPECT_TRUE(P::POSButton(f, 0)->Checked()); // stored 1 = left
    EXPECT_EQ(P::Uberschrift(f)->x(), 22);
    P::Okbutton(f)->Click();
    const std::string header = ReadIniStr("KOPFZEILE", "1", "", PrintKopfDatei);
    EXPECT_NE(header.find("; T1:Firma; T2:Seite; T3:TD; POSY:9;"), std::string::npos) << header;
    EXPECT_EQ(ReadIniStr("KOPFZEILE", "2", "", PrintKopfDatei), "LINE");
    EXPECT_NE(ReadIniStr("KOPF", "3", "", PrintKopfDatei).find("TEXT:Hallo; POSX:110; POSY:18;"), std::string::npos);
    const std::string title = ReadIniStr("KOPF", "7", "", PrintKopfDatei);
    EXPECT_NE(title.find("; SEKTION:Auftr; KEY:Titel; POS:1; POSY:38;"), std::string::npos) << title;
    EXPECT_EQ(ReadIniStr("KOPF", "6", "", PrintKopfDatei), "POSY:37; XSTART:6; XEND:-1; WIDTH:10");
}

TEST_F(KonfigFormTest, TheMainWindowOpensOneDialogFromItsMenu)
{
    auto* main = new TFormMain(folder_);
    main->setAttribute(Qt::WA_DeleteOnClose, false);
    Ui(main).Timer1->stop();
    Ui(main).Timer2->stop();
    main->resize(1024, 700);
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    main->MMKonfigClick();
    ASSERT_TRUE(Ui(main).MMKOnfigKOnfig->isEnabled());
    Ui(main).MMKOnfigKOnfig->Click();
    ASSERT_TRUE(KonfigOpen);
    auto* dialog = qobject_cast<TFormKonfig*>(main->ActiveChild());
    ASSERT_NE(dialog, nullptr);
    main->MMKonfigClick();
    EXPECT_FALSE(Ui(main).MMKOnfigKOnfig->isEnabled());
    main->MMKonfigClick();
    P::Okbutton(dialog)->Click();
    QApplication::processEvents();
    EXPECT_FALSE(KonfigOpen);
    EXPECT_TRUE(RestartRequest);
    delete main;
    FormMain = nullptr;
}

TEST_F(KonfigFormTest, MachineModeOffersTheKeyboardOption)
{
    OfficeMode = false;
    TFormKonfig* f = Open();
    ASSERT_TRUE(P::Touchtast(f)->isVisibleTo(f));
    EXPECT_FALSE(P::Touchtast(f)->Checked());
    QTest::mouseClick(P::Touchtast(f), Qt::LeftButton);
    P::Okbutton(f)->Click();
    EXPECT_EQ(Ini("System", "Touchkeyboard"), "True");
    OfficeMode = true;
}
