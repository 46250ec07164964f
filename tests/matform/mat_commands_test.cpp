// The material overview and the main window's material commands.
#include "MatFixture.h"
#include "tests/support/ControlsProbe.h"
#include "tests/support/MatWindowProbe.h"

#include "app/MainForm.h"
#include "tests/support/MainWindowAccess.h"
#include "app/MatStammForm.h"
#include "app/MenuRules.h"
#include "controls/ZEQPages.h"
#include "controls/ZEQTouchDlg.h"
#include "materials/MaterialFile.h"
#include "platform/PathUtil.h"
#include "print/PPreview.h"
#include "print/PrintPreview.h"

#include <QLineEdit>
#include <QTimer>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>

#include <sys/stat.h>

using namespace velto;
using namespace velto::testing;
using Probe = TMatWindowProbe;

namespace {

// Gives a tree node's first-column caption as a std::string, so captions can be compared with the
// expected texts directly.
std::string Text(QTreeWidgetItem* i) { return i->text(0).toStdString(); }

} // namespace

TEST_F(MatTest, OverviewListsMaterialsWithTheirFormats)
{
    WriteAll(MatFile("Spanplatte.vmf"),
             Lines({"O1000 180 0 0 0 0", "M28000 20700 50 0 0 0 0 0 0 0 \"a\"", "M0 20700 10 0 0 0 0 0 0 0 \"b\""}));
    WriteAll(MatFile("Birke (roh).vmf"), Lines({"O1000 5 0 0 0 0", "M12345 6000 10 0 0 0 0 0 0 0 \"c\""}));
    WriteAll(MatFile("notes.txt"), "x");
    TFormMatStamm v;
    // Constructing the overview raises MatStammCount to one.
    EXPECT_EQ(MatStammCount, 1);
    EXPECT_EQ(v.windowTitle().toStdString(), LangText("FormMain", "MMMat"));
    // The tree is filled only by this scan, not by the constructor alone.
    v.ScanMaterialFiles();
    QTreeWidget* t = Probe::TreeView1(&v);
    ASSERT_EQ(t->topLevelItemCount(), 2);
    // Listed by name.
    EXPECT_EQ(Text(t->topLevelItem(0)), "Birke (roh) (0.5 mm)");
    QTreeWidgetItem* span = t->topLevelItem(1);
    EXPECT_EQ(Text(span), "Spanplatte (18 mm)");
    ASSERT_EQ(span->childCount(), 1); // the board of length 0 is left out
    // M values are tenths of a millimetre, shown in metres: 28000 gives 2.8, 20700 gives 2.07, and
    // the count field 50 is shown as 5.
    EXPECT_EQ(Text(span->child(0)), LangText("Konfig", "STKL5") + ": 5   2.8" + MeterText + "   2.07" + MeterText);
    // The substr skips the translated label, so only the numbers of the Birke (roh) board are
    // compared: 12345 gives 1.2345 and 6000 gives 0.6.
    EXPECT_EQ(Text(t->topLevelItem(0)->child(0)).substr(LangText("Konfig", "STKL5").size()),
              ": 1   1.2345" + MeterText + "   0.6" + MeterText);

    // Delete from a format node removes its material; a name with "(" is
    // its own file, not one cut at the bracket.
    WriteAll(MatFile("Birke.vmf"), Lines({"O1000 5 0 0 0 0"}));
    // The selected node is the format child, not the material node itself.
    t->setCurrentItem(t->topLevelItem(0)->child(0));
    v.LoschenClick();
    EXPECT_FALSE(fileExists(MatFile("Birke (roh).vmf")));
    EXPECT_TRUE(fileExists(MatFile("Birke.vmf")));
    ASSERT_EQ(t->topLevelItemCount(), 1);
    // The overview's Mats list shrinks together with the tree.
    EXPECT_EQ(v.Mats.size(), 1u);
}

TEST_F(MatTest, OverviewOpensAMaterialAndCannotDeleteAHeldOne)
{
    const std::string path = MatFile("Spanplatte.vmf");
    WriteAll(path, Lines(FixtureLines()));
    TFormMatStamm v;
    v.ScanMaterialFiles();
    TFormMat* opened = nullptr;
    // The factory hook lets the test hold the opened window, and turning off WA_DeleteOnClose
    // leaves the deletes below as its only deletion.
    v.CreateMaterialWindow = [&] {
        opened = new TFormMat(nullptr);
        opened->setAttribute(Qt::WA_DeleteOnClose, false);
        return opened;
    };
    Probe::TreeView1(&v)->setCurrentItem(Probe::TreeView1(&v)->topLevelItem(0));
    v.OffnenClick();
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(MatListChanged);
    EXPECT_EQ(opened->Mat().Platten.size(), 2u);
    EXPECT_EQ(opened->FileName(), path);
    // The registry holds the path for as long as the window is open.
    EXPECT_TRUE(FileRegistry::instance().isOpen(path));

    // Held by the window: delete fails silently and the node stays.
    v.LoschenClick();
    EXPECT_TRUE(fileExists(path));
    EXPECT_EQ(Probe::TreeView1(&v)->topLevelItemCount(), 1);
    EXPECT_TRUE(messages_.empty());

    // A second open finds it held: the question, then read-only.
    TFormMat* first = opened;
    // No declines the read-only open, so no new window is created and opened still points at the
    // first one.
    answer_ = IDNO;
    v.OffnenClick();
    EXPECT_EQ(opened, first);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], path + " " + Writeprotect1 + "\n" + writeprotect2);
    // Yes opens a second, read-only window on the same held file.
    answer_ = IDYES;
    v.OffnenClick();
    ASSERT_NE(opened, first);
    EXPECT_EQ(opened->Mat().Platten.size(), 2u);
    delete opened;
    delete first;
    // The registry releases the path only after both holders are deleted, and only then does
    // delete succeed.
    EXPECT_FALSE(FileRegistry::instance().isOpen(path));
    v.LoschenClick();
    EXPECT_FALSE(fileExists(path));
    EXPECT_EQ(Probe::TreeView1(&v)->topLevelItemCount(), 0);
}

// Adds a main window whose file chooser can be scripted on top of the material fixture.
class MatMainTest : public MatTest {
protected:
    TFormMain* Start()
    {
        main_ = new TFormMain(folder_);
        main_->setAttribute(Qt::WA_DeleteOnClose, false);
        // Both timers are stopped so that no timer work runs in the middle of a test.
        Ui(main_).Timer1->stop();
        Ui(main_).Timer2->stop();
        // The paths of the test folder again (the main window computed them).
        SetDecimalSeparator(".");
        return main_;
    }
    // The MDI subwindows are deleted first, then the main window, and the base fixture's teardown
    // runs last.
    void TearDown() override
    {
        if (main_) {
            for (QMdiSubWindow* sw : Ui(main_).MDIClient->subWindowList())
                delete sw;
            delete main_;
        }
        MatTest::TearDown();
    }
    TFormMain* main_ = nullptr;
    std::vector<std::string> choice_;
    int chosen_ = 0;
    // Replaces the file chooser. Each call is counted in chosen_ and must ask in
    // Materiallistenpfad. An empty list returns false, which acts as a cancelled choice.
    void OfferFiles(std::vector<std::string> files)
    {
        choice_ = std::move(files);
        main_->ChooseFiles = [this](const std::string&, const std::string& dir, const std::string&, bool,
                                    std::vector<std::string>& out) {
            ++chosen_;
            EXPECT_EQ(dir, Materiallistenpfad);
            out = choice_;
            return !choice_.empty();
        };
    }
};

TEST_F(MatMainTest, NewSaveAsSaveAndCloseThroughTheMainWindow)
{
    TFormMain* m = Start();
    EXPECT_TRUE(CommandBuilt("MMMatNeu"));
    EXPECT_TRUE(CommandBuilt("MMMatOffnen"));
    m->MMMatNeuClick();
    ASSERT_EQ(MatFormCount, 1);
    auto* w = qobject_cast<TFormMat*>(m->ActiveChild());
    ASSERT_NE(w, nullptr);
    // A new material window is counted as a material child.
    EXPECT_EQ(m->ChildKind(w), TChildKind::Material);
    EXPECT_TRUE(MatListChanged);

    // Save without a file runs Save as in the touch file dialog; cancelled,
    // nothing is written.
    std::string title;
    // The responder records the dialog title and cancels the dialog, so this save writes nothing.
    TZEQTouchDlg::SetResponder([&](TTouchDlgForm& f) {
        title = f.Component()->Title;
        f.CancelBtnClick();
    });
    m->MMMatSaveClick();
    EXPECT_EQ(title, Ui(m).MMMatSave->Caption());
    // A handle of -1 means the window holds no file.
    EXPECT_EQ(w->GetFileHandle(), -1);
    EXPECT_TRUE(listFilesNoCase(Materiallistenpfad, "*.vmf").empty());

    // A name typed in the dialog gets the extension .vmf.
    TZEQTouchDlg::SetResponder([](TTouchDlgForm& f) {
        // The name is typed without an extension, and the save adds .vmf.
        TTouchDlgProbe::Edit1(f)->setText(QStringLiteral("Eiche"));
        f.OKBtnClick();
    });
    m->MMMatSaveClick();
    // Clearing the responder stops later touch dialogs from being answered automatically.
    TZEQTouchDlg::SetResponder(nullptr);
    const std::string path = Materiallistenpfad + "Eiche.vmf";
    ASSERT_TRUE(fileExists(path));
    EXPECT_GE(w->GetFileHandle(), 0);
    EXPECT_EQ(w->Mat().Name.str(), "Eiche");
    EXPECT_EQ(w->windowTitle().toStdString(), w->MatCaption + " Eiche");
    TMatDat back;
    ASSERT_TRUE(ReadMaterialFile(path, back));
    EXPECT_EQ(back.Param.Materialstarke, DefMatParam.Materialstarke);

    // A second window cannot save over the file the first one holds.
    m->MMMatNeuClick();
    auto* w2 = qobject_cast<TFormMat*>(m->ActiveChild());
    ASSERT_NE(w2, w);
    const std::string before = ReadAll(path);
    // Yes is given and the path held by w is offered, yet the save is refused: the file is
    // unchanged, messages_[1] is Writeprotect1, and w2 still holds no file.
    answer_ = IDYES;
    OfferFiles({path});
    m->MMMatSaveAsClick();
    EXPECT_EQ(chosen_, 1);
    EXPECT_EQ(ReadAll(path), before);
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_EQ(messages_[1], Writeprotect1);
    EXPECT_EQ(w2->GetFileHandle(), -1);

    // Close of the active material window, answered No.
    answer_ = IDNO;
    // Answered No, the active window w2 closes without saving, which leaves w as the only material
    // window and the active child.
    m->MMMatExitClick();
    QApplication::processEvents();
    EXPECT_EQ(MatFormCount, 1);
    EXPECT_EQ(m->ActiveChild(), w);
}

TEST_F(MatMainTest, OpenSkipsMissingFilesAndAsksForWriteProtectedOnes)
{
    TFormMain* m = Start();
    const std::string a = MatFile("A.vmf"), b = MatFile("B.vmf");
    WriteAll(a, Lines(FixtureLines()));
    WriteAll(b, Lines({"O1000 5 0 0 0 0"}));
    ::chmod(a.c_str(), 0444);
    // The list holds a missing path, A, and B under a different case of its name and extension.
    OfferFiles({MatFile("missing.vmf"), a, MatFile("b.VMF")});
    answer_ = IDNO;
    m->MMMatoffnenClick();
    // The missing file is skipped, A is refused by the answer, B opens
    // (found without regard to case).
    ASSERT_EQ(MatFormCount, 1);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], a + " " + Writeprotect3 + "\n" + writeprotect2);
    auto* w = qobject_cast<TFormMat*>(m->ActiveChild());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->FileName(), b);

    answer_ = IDYES;
    OfferFiles({a});
    m->MMMatoffnenClick();
    ASSERT_EQ(MatFormCount, 2);
    auto* ro = qobject_cast<TFormMat*>(m->ActiveChild());
    EXPECT_EQ(ro->Mat().Platten.size(), 2u);
    EXPECT_TRUE(FileRegistry::instance().mayWrite(a, nullptr)); // read-only holders share
    ::chmod(a.c_str(), 0644);

    // Machine mode: one material window at a time.
    OfficeMode = false;
    m->MMMatNeuClick();
    EXPECT_EQ(MatFormCount, 2);
}

TEST_F(MatMainTest, OverviewFromTheMainWindowOnlyOnce)
{
    TFormMain* m = Start();
    WriteAll(MatFile("A.vmf"), Lines(FixtureLines()));
    // The overview opens as an MDI child of the main window.
    m->MMMATSTAMMClick();
    ASSERT_EQ(MatStammCount, 1);
    auto* v = qobject_cast<TFormMatStamm*>(m->ActiveChild());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(m->ChildKind(v), TChildKind::Other); // not taken for a material window
    EXPECT_EQ(Probe::TreeView1(v)->topLevelItemCount(), 1);
    // A second click adds no second subwindow.
    m->MMMATSTAMMClick();
    EXPECT_EQ(Ui(m).MDIClient->subWindowList().size(), 1);
    Probe::TreeView1(v)->setCurrentItem(Probe::TreeView1(v)->topLevelItem(0));
    // A material opened from the overview becomes the main window's active material child.
    v->OffnenClick();
    EXPECT_EQ(MatFormCount, 1);
    EXPECT_NE(qobject_cast<TFormMat*>(m->ActiveChild()), nullptr);
}

// The overview's print button prints the listed materials into a preview
// of its own.
TEST_F(MatTest, OverviewPrintsItsListIntoAPreview)
{
    WriteAll(MatFile("Spanplatte.vmf"), Lines({"O1000 180 0 0 0 0", "M28000 20700 50 0 0 0 0 0 0 0 \"a\""}));
    TFormMatStamm v;
    v.ScanMaterialFiles();
    // The print button is enabled once the scan has listed a material.
    ASSERT_TRUE(Probe::ZEQRPanelClickBm5(&v)->isEnabled());
    v.ZEQRPanelClickBm15Click();
    // The preview window is created as a child of the overview.
    TPPForm* preview = v.findChild<TPPForm*>();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(ActivePreview);
    // The global ActivePreview points at this form's preview, which holds at least one page.
    EXPECT_EQ(ActivePreview, preview->Preview());
    EXPECT_GE(ActivePreview->TotalPages(), 1);
    EXPECT_FALSE(preview->PrintingPanelShown());
}
