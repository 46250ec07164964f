#include "exchange/ExportForm.h"

#include "ExportFixture.h"
#include "ExportFormProbe.h"

#include "controls/MmInch.h"
#include "controls/ZEQBox.h"
#include "controls/ZEQTouchDlg.h"
#include "controls/ZeqGrundEl.h"
#include "print/PPreview.h"
#include "print/PrintPreview.h"
#include "common/FileMessages.h"
#include "tests/support/ShortRows.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>

using namespace velto;
using namespace velto::ExportUnit;
using namespace velto::test;
using P = TFormExportProbe;

namespace {

// Records the texts of the message boxes and answers them in turn (OK when
// no answer is left).
struct Boxes {
    std::vector<std::string> texts;
    std::deque<int> answers;
    Boxes()
    {
        TZEQBox::SetResponder([this](TZEQMBox& box) {
            texts.push_back(box.Text());
            if (answers.empty())
                return IDOK;
            const int a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    ~Boxes() { TZEQBox::SetResponder(nullptr); }
};

struct FormFixture : OrderFixture {
    Boxes boxes;
    QPointer<TFormExport> form = new TFormExport;
    std::deque<std::string> files; // answers of the file dialogs; empty = cancelled
    FormFixture()
    {
        TreiberPfad = t.path();
        Stucklistenpfad = orders;
        Datenexportpfad = t.path();
        form->ExecuteDialog = [this](TZEQTouchDlg& d) {
            if (files.empty())
                return false;
            d.FileName = files.front();
            files.pop_front();
            return true;
        };
    }
    ~FormFixture()
    {
        if (form) {
            P::ExportPending(*form) = false;
            delete form;
        }
    }
    int rowOf(const std::string& name) const
    {
        for (int r = 0; r < P::Varlist(*form)->rowCount(); ++r)
            if (P::Varlist(*form)->item(r, 0)->text().toStdString() == "{" + name + "}")
                return r;
        return -1;
    }
    TImpDat& var(const std::string& name) { return P::ExpDef(*form).Vars[static_cast<std::size_t>(FindVar(P::ExpDef(*form), name))]; }
};

} // namespace

TEST(ExportForm, CreationListAndFilters)
{
    FormFixture f;
    TFormExport& w = *f.form;
    EXPECT_TRUE(P::Treiberdefpnl(w)->isHidden());
    EXPECT_TRUE(P::ExpPnl(w)->isHidden());
    EXPECT_EQ(P::Varlist(w)->rowCount(), 107);
    EXPECT_EQ(P::Varlist(w)->item(0, 0)->text().toStdString(), "{Aufkb}");
    EXPECT_EQ(P::Label19(w)->text().toStdString(), LangText("Export", "Exptreiber"));
    EXPECT_EQ(P::Template(w, "Zeile_Teile")->objectName(), QStringLiteral("Zeile_Teile"));

    // Integers only: the list shows them in table order.
    P::CheckBox1(w)->setChecked(false);
    P::CheckBox3(w)->setChecked(false);
    w.CheckBox1Click();
    EXPECT_EQ(P::Varlist(w)->item(0, 0)->text().toStdString(), "{Elnr}");
    EXPECT_EQ(w.VarAtRow(1), FindVar(P::ExpDef(w), "Stuck"));
    // No filter: an empty list, and the format panel does not open.
    P::CheckBox2(w)->setChecked(false);
    w.CheckBox1Click();
    EXPECT_EQ(P::Varlist(w)->rowCount(), 0);
    w.VarformatClick();
    EXPECT_TRUE(P::Varformatpnl(w)->isHidden());
}

TEST(ExportForm, FormatPanelByKindAndPaste)
{
    FormFixture f;
    TFormExport& w = *f.form;
    // Decimal: width, decimals and calculation.
    P::Varlist(w)->setCurrentCell(f.rowOf("ZusLange"), 1);
    w.VarformatClick();
    ASSERT_FALSE(P::Varformatpnl(w)->isHidden());
    EXPECT_FALSE(P::Varlist(w)->isEnabled());
    EXPECT_TRUE(P::rechenop(w)->isEnabled());
    EXPECT_FALSE(P::maxlen(w)->Enabled());
    EXPECT_FALSE(P::linksbund(w)->isEnabled());
    P::minlen(w)->SetValue(8.7); // cut to a whole number
    P::nachkomma(w)->SetValue(2);
    P::rechenop(w)->setText("*2");
    w.ZEQRPanelClickBm11Click();
    EXPECT_TRUE(P::Varformatpnl(w)->isHidden());
    EXPECT_TRUE(P::Varlist(w)->isEnabled());
    EXPECT_EQ(f.var("ZusLange").MinFeldbreite, 8);
    EXPECT_EQ(f.var("ZusLange").Nachkomma, 2);
    EXPECT_EQ(f.var("ZusLange").Dim, "*2");

    // Text: width, maximum length and the three switches; cancel keeps all.
    P::Varlist(w)->setCurrentCell(f.rowOf("Teilbez"), 1);
    w.VarformatClick();
    EXPECT_FALSE(P::rechenop(w)->isEnabled());
    EXPECT_TRUE(P::maxlen(w)->Enabled());
    P::maxlen(w)->SetValue(12);
    P::linksbund(w)->SetChecked(true);
    w.ZEQRPanelClickBm5Click();
    EXPECT_EQ(f.var("Teilbez").Dim, "");
    w.VarformatClick();
    P::maxlen(w)->SetValue(12);
    P::linksbund(w)->SetChecked(true);
    w.ZEQRPanelClickBm11Click();
    EXPECT_EQ(f.var("Teilbez").Dim, "12");
    EXPECT_TRUE(f.var("Teilbez").Linksb);

    // Integer: only the width.
    P::Varlist(w)->setCurrentCell(f.rowOf("Elnr"), 1);
    w.VarformatClick();
    EXPECT_FALSE(P::nachkomma(w)->Enabled());
    EXPECT_TRUE(P::minlen(w)->Enabled());
    w.ZEQRPanelClickBm5Click();

    // Copy the text format, paste it onto a decimal: the digits become a
    // calculation text that calculates nothing; the kind stays.
    P::Varlist(w)->setCurrentCell(f.rowOf("Teilbez"), 1);
    w.PopupMenu1Popup();
    EXPECT_FALSE(P::Varinsert(w)->isEnabled());
    w.VarcopyClick();
    w.PopupMenu1Popup();
    EXPECT_TRUE(P::Varinsert(w)->isEnabled());
    P::Varlist(w)->setCurrentCell(f.rowOf("OptLange"), 1);
    w.VarinsertClick();
    EXPECT_EQ(f.var("OptLange").Dim, "12");
    EXPECT_TRUE(f.var("OptLange").Linksb);
    EXPECT_EQ(f.var("OptLange").Art, ArtDecimal);
}

// The count fields show whole numbers and the driver keeps whole numbers:
// a pasted fraction is kept as the field shows it, not cut to the number
// below.
TEST(ExportForm, ACountFieldKeepsWhatItShows)
{
    FormFixture f;
    TFormExport& w = *f.form;
    P::Varlist(w)->setCurrentCell(f.rowOf("ZusLange"), 1);
    w.VarformatClick();
    struct Case {
        TMmInch* field;
        const char* pasted;
        const char* shown;
    } const cases[] = {{P::minlen(w), "8.7", "9"}, {P::nachkomma(w), "2.5", "3"}, {P::LiRand(w), "3.5", "4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field->objectName().toStdString());
        c.field->selectAll();
        QApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
        QTest::keyClick(c.field, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(c.field, Qt::Key_Return);
        EXPECT_EQ(c.field->TextVal(), c.shown);
    }
    w.ZEQRPanelClickBm11Click();
    EXPECT_EQ(f.var("ZusLange").MinFeldbreite, 9);
    EXPECT_EQ(f.var("ZusLange").Nachkomma, 3);
    EXPECT_EQ(static_cast<int>(P::LiRand(w)->Value()), 4);
}

TEST(ExportForm, DriverPageSaveAndOpen)
{
    FormFixture f;
    TFormExport& w = *f.form;
    w.ZEQRPanelClickBm2Click();
    EXPECT_FALSE(P::Treiberdefpnl(w)->isHidden());

    // Without an output name nothing is written.
    f.files = {f.t.file("neu")};
    w.ZEQRPanelClickBm4Click();
    ASSERT_EQ(f.boxes.texts.size(), 1u);
    EXPECT_EQ(f.boxes.texts[0], LangText("Export", "DefFilename"));
    EXPECT_EQ(f.files.size(), 1u); // no dialog was opened
    EXPECT_FALSE(QFile::exists(QString::fromStdString(f.t.file("neu.exp"))));

    P::Expfile(w)->setText("ergebnis.txt");
    P::LiRand(w)->SetValue(3);
    P::Template(w, "Zeile_Teile")->setPlainText("{Elnr};{Teilbez}\n\n");
    w.ZEQRPanelClickBm4Click();
    EXPECT_EQ(P::Template(w, "Zeile_Teile")->toPlainText(), QStringLiteral("{Elnr};{Teilbez}"));
    const std::string path = f.t.file("neu.exp");
    ASSERT_TRUE(QFile::exists(QString::fromStdString(path)));
    EXPECT_NE(readBytes(path).find("Zeile_Teile=\"{Elnr};{Teilbez}{@}\r\n"), std::string::npos);

    // A new driver from the export page clears the templates and keeps
    // the output name and the margin.
    w.ZEQRPanelClickBm9Click();
    w.ZEQRPanelClickBm2Click();
    EXPECT_TRUE(P::Template(w, "Zeile_Teile")->toPlainText().isEmpty());
    EXPECT_EQ(P::Expfile(w)->text(), QStringLiteral("ergebnis.txt"));
    // Opening reads it back; a missing file is named.
    f.files = {path};
    w.ZEQRPanelClickBm3Click();
    EXPECT_EQ(P::Template(w, "Zeile_Teile")->toPlainText(), QStringLiteral("{Elnr};{Teilbez}"));
    EXPECT_EQ(static_cast<int>(P::LiRand(w)->Value()), 3);
    f.files = {f.t.file("fehlt.exp")};
    w.ZEQRPanelClickBm3Click();
    EXPECT_EQ(f.boxes.texts.back(), "fehlt.exp\r" + NotExist1);
}

TEST(ExportForm, RunWriteAndClose)
{
    FormFixture f;
    TFormExport& w = *f.form;
    w.ZEQRPanelClickBm9Click();
    EXPECT_FALSE(P::ExpPnl(w)->isHidden());

    // No driver chosen: a message, no run.
    f.files = {f.orders + "Kunde.S01"};
    w.ZEQRPanelClickBm16Click();
    EXPECT_EQ(f.boxes.texts.back(), LangText("Export", "KeinTreiber"));
    EXPECT_FALSE(P::ExportPending(w));
    EXPECT_TRUE(P::Vorschau(w)->toPlainText().isEmpty());

    f.files = {f.t.file("test.exp")};
    w.ZEQRPanelClickBm13Click();
    EXPECT_EQ(P::Vexptreiber(w)->text(), QStringLiteral("test.exp"));
    EXPECT_EQ(P::Exportfilename(w)->text(), QStringLiteral("out.txt"));
    f.files = {f.orders + "Kunde.S01"};
    w.ZEQRPanelClickBm16Click();
    EXPECT_TRUE(P::ExportPending(w));
    EXPECT_TRUE(P::Vorschau(w)->toPlainText().startsWith(QStringLiteral("  Auftrag Kunde\n  Material Eiche [  ]")));

    // A name that leaves the export folder is refused and nothing is written.
    const std::size_t before = f.boxes.texts.size();
    P::Exportfilename(w)->setText("../out.txt");
    EXPECT_FALSE(w.ZEQRPanelClickBm14Click());
    ASSERT_EQ(f.boxes.texts.size(), before + 1);
    EXPECT_EQ(f.boxes.texts.back(), "Der Name der Exportdatei darf keinen Ordner enthalten:\r../out.txt");
    P::Exportfilename(w)->setText("out.txt");
    ASSERT_TRUE(w.ZEQRPanelClickBm14Click());
    EXPECT_EQ(readBytes(f.t.file("out.txt")).substr(0, 17), "  Auftrag Kunde\r\n");
    // Overwriting asks; No keeps the file.
    writeBytes(f.t.file("out.txt"), "alt");
    f.boxes.answers = {IDNO};
    EXPECT_FALSE(w.ZEQRPanelClickBm14Click());
    EXPECT_EQ(readBytes(f.t.file("out.txt")), "alt");
    EXPECT_TRUE(P::ExportPending(w)); // writing does not change it

    // Closing asks once: Cancel keeps the window, the next close does not ask.
    const std::size_t asked = f.boxes.texts.size();
    f.boxes.answers = {IDCANCEL};
    w.show();
    EXPECT_FALSE(w.close());
    EXPECT_EQ(f.boxes.texts.size(), asked + 1);
    EXPECT_EQ(f.boxes.texts.back(), LangText("Export", "SpeichernAsk"));
    EXPECT_FALSE(P::ExportPending(w));
    EXPECT_TRUE(w.close());
    EXPECT_EQ(f.boxes.texts.size(), asked + 1);
}

// An order of more parts-list rows than the program holds is not read:
// the message names the file that takes it past the bound and the count,
// and nothing of the order is shown or kept for writing.
TEST(ExportForm, AnOrderOfMoreRowsThanTheProgramHoldsIsRefused)
{
    FormFixture f;
    TFormExport& w = *f.form;
    writeBytes(f.orders + "Gross.S01", ShortRowsOrderFile(1));
    writeBytes(f.orders + "Gross.S02", ShortRowsOrderFile(MaxOrderRows, "Buche"));
    w.ZEQRPanelClickBm9Click();
    f.files = {f.t.file("test.exp"), f.orders + "Gross.S01"};
    w.ZEQRPanelClickBm13Click();
    w.ZEQRPanelClickBm16Click();
    EXPECT_EQ(f.boxes.texts, std::vector<std::string>{TooManyOrderRowsMessage("Gross.S02", MaxOrderRows + 1)});
    EXPECT_FALSE(P::ExportPending(w));
    EXPECT_TRUE(P::Vorschau(w)->toPlainText().isEmpty());
    EXPECT_TRUE(P::PreviewLines(w).empty());
}

TEST(ExportForm, DoubleClickInsertsReferenceAtCaret)
{
    FormFixture f;
    TFormExport& w = *f.form;
    w.ZEQRPanelClickBm2Click();
    w.VarlistDblClick(); // no editor entered yet: nothing happens
    QPlainTextEdit* e = P::Template(w, "Zeile_Teile");
    e->setPlainText("ab\ncd\n");
    P::LastRich(w) = e;
    QTextCursor c = e->textCursor();
    c.setPosition(1); // between "a" and "b"
    e->setTextCursor(c);
    P::Varlist(w)->setCurrentCell(f.rowOf("ZusLange"), 1);
    w.VarlistDblClick();
    EXPECT_EQ(e->toPlainText(), QStringLiteral("a{ZusLange} b\ncd\n"));
    c.movePosition(QTextCursor::End); // the empty place after the last line
    e->setTextCursor(c);
    P::Varlist(w)->setCurrentCell(f.rowOf("ZusLange"), 1); // the list was refreshed
    w.VarlistDblClick();
    EXPECT_EQ(e->toPlainText(), QStringLiteral("a{ZusLange} b\ncd\n{ZusLange} "));
}

TEST(ExportForm, MissingManual)
{
    FormFixture f;
    ProgPfad = f.t.path();
    f.form->ZEQRPanelClickBm7Click();
    ASSERT_FALSE(f.boxes.texts.empty());
    EXPECT_EQ(f.boxes.texts.back(), LangText("Error", "NoManual"));
}

TEST(ExportForm, PrintPreviewTakesAllLines)
{
    FormFixture f;
    TFormExport& w = *f.form;
    for (int i = 0; i < 150; ++i)
        P::PreviewLines(w).push_back("Zeile " + std::to_string(i));
    w.ZEQRPanelClickBm15Click();
    auto* pp = w.findChild<TPPForm*>();
    ASSERT_NE(pp, nullptr);
    // 150 lines of a 10-point font do not fit on one page.
    EXPECT_GE(pp->Preview()->TotalPages(), 2);
    EXPECT_FALSE(pp->Preview()->Printing());
    delete pp;
}

// Bad drivers: a driver file that has gone, and one whose output name leads
// out of the export folder, give messages and write nothing.
TEST(ExportForm, BadDriversWriteNothing)
{
    FormFixture f;
    TFormExport& w = *f.form;
    w.ZEQRPanelClickBm9Click();
    writeBytes(f.t.file("weg.exp"), "[GLOBAL]\r\nExpfile=x.txt\r\n");
    f.files = {f.t.file("weg.exp")};
    w.ZEQRPanelClickBm13Click();
    QFile::remove(QString::fromStdString(f.t.file("weg.exp")));
    f.files = {f.orders + "Kunde.S01"};
    w.ZEQRPanelClickBm16Click();
    EXPECT_EQ(f.boxes.texts.back(), "weg.exp\r" + NotExist1);
    EXPECT_FALSE(P::ExportPending(w));

    QDir(QString::fromStdString(f.t.path())).mkpath("export");
    Datenexportpfad = f.t.file("export/");
    writeBytes(f.t.file("boese.exp"), std::string(Driver).replace(0, 27, "[GLOBAL]\r\nExpfile=../boese.txt\r\n"));
    f.files = {f.t.file("boese.exp")};
    w.ZEQRPanelClickBm13Click();
    EXPECT_EQ(P::Exportfilename(w)->text(), QStringLiteral("../boese.txt"));
    f.files = {f.orders + "Kunde.S01"};
    w.ZEQRPanelClickBm16Click();
    ASSERT_TRUE(P::ExportPending(w));
    EXPECT_FALSE(w.ZEQRPanelClickBm14Click());
    EXPECT_EQ(f.boxes.texts.back(), "Der Name der Exportdatei darf keinen Ordner enthalten:\r../boese.txt");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(f.t.file("boese.txt"))));
}
