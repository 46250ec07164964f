// The configuration dialog headless: open it on a fixture program folder,
// change values with keys and clicks, confirm or cancel, and check
// Konfig.txt, the layout file, the reloaded defaults and the restart request.
#include "KonfigFixture.h"

#include "app/MainForm.h"
#include "tests/app/MainWindowAccess.h"
#include "common/Records.h"
#include "common/Units.h"
#include "controls/MmInch.h"
#include "controls/ZEQCheckbox.h"
#include "controls/ZEQPages.h"
#include "controls/ZEQRadioButton.h"
#include "controls/ZEQSeiten.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>
#include <QTreeView>

#include <set>

using namespace velto;
using namespace velto::testing;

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
    EXPECT_TRUE(KonfigReady);
    EXPECT_EQ(f->windowTitle().toStdString(), LangText("FORMMAIN", "MMKonfigKonfig"));
    EXPECT_EQ(f->PageControl1->ActivePage(), f->KSSyst);
    EXPECT_EQ(f->PageControl2->ActivePage(), f->TabSheet14);
    // The order page's inner pages fill it, though it was laid out hidden.
    f->PageControl1->SetActivePage(f->KSAuftr);
    QApplication::processEvents();
    EXPECT_EQ(f->PageControl2->geometry(), f->KSAuftr->contentsRect());
    EXPECT_GT(f->PageControl2->height(), f->height() / 2);
    EXPECT_TRUE(f->ElemNr->isVisible());
    f->PageControl1->SetActivePage(f->KSSyst);
    EXPECT_FALSE(f->pnlseltree->isVisible());
    EXPECT_FALSE(f->Masssystem->isVisibleTo(f));
    EXPECT_FALSE(f->Touchtast->isVisibleTo(f)); // office mode
    EXPECT_FALSE(f->KSAuftrEinst->PageVisible());
    EXPECT_EQ(f->EStucklist->text().toStdString(), "Auftraege/");
    EXPECT_DOUBLE_EQ(f->STDlange->Value(), 2800);
    EXPECT_DOUBLE_EQ(f->Sageblattstarke->Value(), 4.4);
    EXPECT_EQ(f->STDlange->TextVal(), FormatFixed(2800, 1));
    EXPECT_TRUE(f->Drehbarkeitja->Checked()); // Drehbarkeit=1
    EXPECT_EQ(f->INfo[2]->text().toStdString(), "Oberfläche");
    EXPECT_EQ(f->FBezeichnung->text().toStdString(), "Füllteil");
    EXPECT_EQ(f->UnitLabels[0]->text().toStdString(), "mm");
    // Colour buttons painted in the default colours.
    EXPECT_EQ(f->ZEQRPanelClickBm1->Color(), 15780518);
    EXPECT_EQ(f->ZEQRPanelClickBm3->Color(), 12632256);
    // Input options: no IOL keys in the layout file gives "Empty" for every row.
    for (int r = 0; r < InputOptionRows; ++r) {
        EXPECT_EQ(f->InputOptionGrid->item(r, 3)->text(), QStringLiteral("    X"));
        EXPECT_TRUE(f->InputOptionGrid->item(r, 4)->text().isEmpty());
    }
    EXPECT_EQ(f->InputOptionGrid->item(0, 0)->text().toStdString(), LangText("Konfig", "STKL1"));
}

TEST_F(KonfigFormTest, OkWritesTheChangesKeepsEveryOtherLineAndRequestsARestart)
{
    const std::vector<std::string> before = Lines(ReadAll(Konfig()));
    TFormKonfig* f = Open();
    TypeNumber(f->STDlange, "2500");
    TypeNumber(f->Flange, "700.5");
    TypeNumber(f->maxSchnittlange, "3100");
    TypeText(f->Material, "Spanplatte", true);
    TypeText(f->INfo[0], "Hersteller X", true);
    PageOf(f->Fverwenden);
    QTest::mouseClick(f->Fverwenden, Qt::LeftButton);
    QTest::mouseClick(f->Drehbarkeitwahlfrei, Qt::LeftButton);
    // Input options: row 3 with "Std." and "Skip"; row 5 "Copy".
    f->InputOptionGridDblClick(2, 1);
    f->InputOptionGridDblClick(2, 4);
    f->InputOptionGridDblClick(4, 2);
    TFormKonfig::SetColorChooser([](int& c) {
        c = 255;
        return true;
    });
    f->ZEQRPanelClickBm1Click();
    EXPECT_EQ(f->ZEQRPanelClickBm1->Color(), 255);

    f->Okbutton->Click();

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

TEST_F(KonfigFormTest, ConfirmingTheShippedSettingsUnchangedRewritesNothing)
{
    // Every shipped value lies within its field's range and is written back
    // in the form it is stored in, so Konfig.txt stays byte for byte what
    // was shipped.
    const std::string konfig = ReadAll(Konfig());
    Open()->Okbutton->Click();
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
    EXPECT_TRUE(f->Masssysteminch->Checked());
    EXPECT_EQ(MassDezimal, 3);
    EXPECT_EQ(f->UnitLabels[2]->text().toStdString(), "inch");
    // Every length field holds millimetres and shows inches, the outer
    // table length too.
    EXPECT_EQ(f->STDlange->TextVal(), FormatFixed(110.2362, 3));
    EXPECT_DOUBLE_EQ(f->STDlange->Value(), 2800);
    EXPECT_EQ(f->aussenlange->TextVal(), FormatFixed(110.2362, 3));
    EXPECT_EQ(f->UnitLabels[TFormKonfig::LengthFields - 1]->text().toStdString(), "inch");
    EXPECT_EQ(f->Sageblattstarke->TextVal(), FormatFixed(0.173, 3));
    f->Okbutton->Click();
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
    TypeNumber(f->maxSchnittlange, "50");
    TypeNumber(f->STDSlinks, "0.5");
    TypeNumber(f->aussenlange, "100");
    EXPECT_DOUBLE_EQ(f->maxSchnittlange->Value(), 1270);
    EXPECT_FALSE(f->maxSchnittlange->OutOfRange());
    f->Okbutton->Click();
    EXPECT_EQ(Ini("Maschine", "maxSchnittlange"), "1270.0");
    EXPECT_EQ(Ini("STDMaterial", "Blinks"), "12.7");
    EXPECT_EQ(Ini("Maschine", "aussenlange"), "2540.0");
}

TEST_F(KonfigFormTest, ConfirmedEditsKeepTheirTextOthersReturnToTheFormerOne)
{
    TFormKonfig* f = Open();
    // Left by touching another control without Enter: the old text returns.
    TypeText(f->EStucklist, "/tmp/elsewhere", false);
    f->EMatlist->setFocus();
    EXPECT_EQ(f->EStucklist->text().toStdString(), "Auftraege/");
    // With Enter it stays, and the focus moves on.
    TypeText(f->EStucklist, "/tmp/orders", true);
    EXPECT_NE(QApplication::focusWidget(), f->EStucklist);
    EXPECT_EQ(f->EStucklist->text().toStdString(), "/tmp/orders");
    // A field without confirmation keeps typed text anyway.
    TypeText(f->EDatImp, "/tmp/import", false);
    f->EMatlist->setFocus();
    EXPECT_EQ(f->EDatImp->text().toStdString(), "/tmp/import");
    f->Okbutton->Click();
    EXPECT_EQ(Ini("System", "Stucklistenpfad"), "/tmp/orders/");
    EXPECT_EQ(Ini("System", "ImportPfad"), "/tmp/import/");
    EXPECT_EQ(Stucklistenpfad, "/tmp/orders/");
    EXPECT_EQ(ImportPfad, "/tmp/import/");
}

TEST_F(KonfigFormTest, PositionNumberIsAnIntegerAndNonNumbersBecomeZero)
{
    WriteIniStr("STDElement", "PosNr", "A-12", Konfig());
    TFormKonfig* f = Open();
    EXPECT_EQ(f->PosNr->text().toStdString(), "0");
    f->Okbutton->Click();
    EXPECT_EQ(Ini("STDElement", "PosNr"), "0");
}

TEST_F(KonfigFormTest, CancelAsksAndSavesOnlyOnYes)
{
    const std::string before = ReadAll(Konfig());
    TFormKonfig* f = Open();
    TypeNumber(f->STDlange, "1234");
    answer_ = IDNO;
    f->CancelButton->Click();
    EXPECT_EQ(answers_, 1);
    EXPECT_EQ(lastMessage_, LangText("Konfig", "SpeichernAsk"));
    EXPECT_EQ(ReadAll(Konfig()), before);
    EXPECT_FALSE(RestartRequest);
    EXPECT_FALSE(KonfigOpen);

    f = Open();
    TypeNumber(f->STDlange, "1234");
    answer_ = IDYES;
    f->CancelButton->Click();
    EXPECT_EQ(Ini("STDMaterial", "Lange"), "1234.0");
    EXPECT_TRUE(RestartRequest);
    EXPECT_EQ(DefSTD.Lange, Currency::fromInt(1234));
}

TEST_F(KonfigFormTest, FolderPickerFillsThePathAndKeepsTheFirstTarget)
{
    const std::string target = folder_ + "Auftraege";
    TFormKonfig* f = Open();
    f->Button2->Click(); // material folder
    EXPECT_TRUE(FolderPickerOpen);
    EXPECT_TRUE(f->pnlseltree->isVisible());
    EXPECT_FALSE(f->PageControl1->isEnabled());
    EXPECT_EQ(f->Label72->text().toStdString(), LangText("Konfig", "Matlistpfad"));
    f->Savekonfig->Click(); // ignored while the picker is open
    EXPECT_EQ(FolderPickerTarget, 2);
    f->SelectFolder(target);
    f->Buttonok->Click();
    EXPECT_FALSE(FolderPickerOpen);
    EXPECT_FALSE(f->pnlseltree->isVisible());
    EXPECT_TRUE(f->PageControl1->isEnabled());
    EXPECT_EQ(f->EMatlist->text().toStdString(), target + "/");

    f->Button1->Click();
    f->Buttoncancel->Click();
    EXPECT_EQ(f->EStucklist->text().toStdString(), "Auftraege/");
}

TEST_F(KonfigFormTest, BackupThenRestoreBringsTheFilesBackAndRestarts)
{
    const std::string backup = folder_ + "Sicherung";
    std::filesystem::create_directory(backup);
    const std::string saved = ReadAll(KonfigDatei);
    TFormKonfig* f = Open();
    f->Savekonfig->Click();
    EXPECT_EQ(FolderPickerTarget, 9);
    f->SelectFolder(backup);
    f->Buttonok->Click();
    EXPECT_EQ(ReadAll(backup + "/Konfig.txt"), saved);
    EXPECT_FALSE(RestartRequest);

    WriteIniStr("STDMaterial", "Lange", "1.0", KonfigDatei);
    f->Loadkonfig->Click();
    EXPECT_EQ(FolderPickerTarget, 10);
    f->SelectFolder(backup);
    f->Buttonok->Click();
    EXPECT_EQ(ReadAll(KonfigDatei), saved);
    EXPECT_TRUE(RestartRequest);
    EXPECT_EQ(RestartTicks, 0);
    EXPECT_FALSE(KonfigOpen);
}

TEST_F(KonfigFormTest, InputOptionKeysFollowTheDoubleClickRules)
{
    WriteIniStr("Auftrag", "IOL2", "1 1", DesktopPfad);
    TFormKonfig* f = Open();
    PageOf(f->InputOptionGrid);
    QTableWidget* g = f->InputOptionGrid;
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
    f->InputOptionGridDblClick(1, 0); // the name column does nothing
    EXPECT_TRUE(x(1, 1));
    // "Std." wins whatever the other columns hold.
    g->item(1, 3)->setText(QStringLiteral("    X"));
    f->SaveInputOptions();
    EXPECT_EQ(ReadIniStr("Auftrag", "IOL2", "", DesktopPfad), "0 -1");
}

TEST_F(KonfigFormTest, PrintHeaderLoadsAndSavesThePageItems)
{
    WriteAll(PrintKopfDatei,
             "[KOPFZEILE]\r\n1=SCHRIFT:Arial; SIZE:10; STYLE:fsBold; T1:Firma; T2:Seite; T3:TD; POSY:5;\r\n"
             "2=LINE\r\n[KOPF]\r\n7=SCHRIFT:Arial; SIZE:20; STYLE:; SEKTION:Auftr; KEY:Titel; POS:1; POSY:30;\r\n"
             "3=SCHRIFT:Arial; SIZE:9; STYLE:; TEXT:Hallo; POSX:1; POSY:2;\r\n");
    TFormKonfig* f = Open();
    EXPECT_EQ(f->Kopfzeile->text().toStdString(), "Firma");
    EXPECT_TRUE(f->Kopfzeile->font().bold());
    EXPECT_EQ(f->Kopfmitte->currentText().toStdString(), "Seite");
    EXPECT_EQ(f->Kopfrechts->currentIndex(), 1);
    EXPECT_EQ(f->Text2->text().toStdString(), "Hallo");
    EXPECT_TRUE(f->POSButtons[0]->Checked()); // stored 1 = left
    EXPECT_EQ(f->Uberschrift->x(), 22);
    f->Okbutton->Click();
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
    dialog->Okbutton->Click();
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
    ASSERT_TRUE(f->Touchtast->isVisibleTo(f));
    EXPECT_FALSE(f->Touchtast->Checked());
    QTest::mouseClick(f->Touchtast, Qt::LeftButton);
    f->Okbutton->Click();
    EXPECT_EQ(Ini("System", "Touchkeyboard"), "True");
    OfficeMode = true;
}
