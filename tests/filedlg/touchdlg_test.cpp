// The touch file dialog driven headless: through the responder (the real
// window shown without a modal loop) and once through its modal loop.
#include "controls/ZEQTouchDlg.h"

#include "common/Language.h"
#include "controls/LanguageFont.h"

#include "common/Ini.h"
#include "common/Paths.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <sys/stat.h>

using namespace velto;

namespace {

void Touch(const std::string& path, const std::string& text = "x")
{
    std::ofstream(path) << text;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::string Read(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Names(const TShellListView& list)
{
    std::vector<std::string> out;
    for (int r = 0; r < list.Count(); ++r)
        out.push_back(list.DisplayName(r));
    return out;
}

void SendMouse(QWidget* w, QEvent::Type type, QPoint pos)
{
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

const char* const OrderFilter = "Auftragsdateien (*.S01)|*.S01|Alle Dateien (*.*)|*.*";

class TouchDlg : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = tmp.path().toStdString();
        orders = root + "/Auftraege";
        ::mkdir(orders.c_str(), 0777);
        ::mkdir((root + "/prog").c_str(), 0777);
        savedProg = ProgPfad;
        ProgPfad = root + "/prog/";
    }
    void TearDown() override
    {
        ProgPfad = savedProg;
        TZEQTouchDlg::SetResponder({});
        TZEQBox::SetResponder({});
    }
    // Messages the dialog shows, answered with Answer.
    void CatchMessages(int Answer = IDOK)
    {
        TZEQBox::SetResponder([this, Answer](TZEQMBox& box) {
            messages.push_back(box.Label1->text().toStdString());
            return Answer;
        });
    }

    QTemporaryDir tmp;
    std::string root, orders, savedProg;
    std::vector<std::string> messages;
};

} // namespace

TEST_F(TouchDlg, SaveModeTakesTheNameWithoutTheFilterExtension)
{
    TZEQTouchDlg dlg;
    dlg.Filter = OrderFilter;
    dlg.Title = "Auftrag speichern";
    dlg.SetInitialDir(orders + "/");
    EXPECT_EQ(dlg.InitialDir(), orders);
    dlg.FileName = "/irgendwo/Alt.S01";
    TZEQTouchDlg::SetResponder([&](TTouchDlgForm& f) {
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.size(), QSize(769, 367));
        EXPECT_EQ(f.Titelleiste->Caption(), "Auftrag speichern");
        EXPECT_EQ(f.CurrentFolder(), orders);
        EXPECT_TRUE(f.Edit1->isEnabled());
        EXPECT_EQ(f.Edit1->text(), "Alt.S01");
        EXPECT_EQ(f.FilterComboBox1->count(), 2);
        EXPECT_EQ(f.FilterComboBox1->currentText(), "Auftragsdateien (*.S01)");
        f.Edit1->clear();
        QTest::keyClicks(f.Edit1, "Test.s01");
        QTest::keyClick(f.Edit1, Qt::Key_Return);
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.FileName, orders + "/Test");
    EXPECT_EQ(dlg.FilterIndex, 1);
    EXPECT_EQ(dlg.Form(), nullptr);
}

TEST_F(TouchDlg, RefusedSaveNameKeepsTheDialogAndItsFolder)
{
    ::mkdir((orders + "/Kunde").c_str(), 0777);
    CatchMessages();
    TZEQTouchDlg dlg;
    dlg.Filter = OrderFilter;
    dlg.SetInitialDir(orders);
    TZEQTouchDlg::SetResponder([&](TTouchDlgForm& f) {
        f.SetTreeViewPfad(orders + "/Kunde", f.ShellTreeView1);
        f.FilterComboBox1->setCurrentIndex(1);
        f.FilterComboBox1Change();
        f.Edit1->setText("Te.st");
        f.OKBtnClick();
        ASSERT_EQ(messages, std::vector<std::string>{"\".\" :not allowed in filename!"});
        EXPECT_TRUE(f.isVisible());
        EXPECT_FALSE(f.CloseAllowed());
        // Closing by the window manager is refused until OK or Cancel.
        f.close();
        EXPECT_TRUE(f.isVisible());
        // The message changed neither the folder nor the filter.
        EXPECT_EQ(f.CurrentFolder(), orders + "/Kunde");
        EXPECT_EQ(f.FilterComboBox1->currentIndex(), 1);
        f.Edit1->setText("  Gut  ");
        f.OKBtnClick();
    });
    EXPECT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.FileName, orders + "/Kunde/Gut");
    EXPECT_EQ(dlg.FilterIndex, 2);
}

TEST_F(TouchDlg, OpenModeChoosesSeveralFilesInListOrder)
{
    Touch(orders + "/a.S01");
    Touch(orders + "/b.S01");
    Touch(orders + "/c.vmf");
    TZEQTouchDlg dlg;
    dlg.Filter = OrderFilter;
    dlg.Opendialog = true;
    dlg.Multiselect = true;
    dlg.SetInitialDir(orders);
    TZEQTouchDlg::SetResponder([&](TTouchDlgForm& f) {
        EXPECT_FALSE(f.Edit1->isEnabled());
        TShellListView* list = f.ShellListView1;
        ASSERT_EQ(Names(*list), (std::vector<std::string>{"a.S01", "b.S01"}));
        EXPECT_FALSE(f.SelectNames({"a.S01", "c.vmf"}));
        ASSERT_TRUE(f.SelectNames({"a.S01", "b.S01"}));
        EXPECT_EQ(f.Edit1->text(), "a.S01;b.S01");
        QTest::mouseClick(f.OKBtn, Qt::LeftButton, Qt::NoModifier, QPoint(20, 15));
    });
    EXPECT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.Files, (std::vector<std::string>{orders + "/a.S01", orders + "/b.S01"}));
    EXPECT_EQ(dlg.FileName, orders + "/b.S01");
}

TEST_F(TouchDlg, ListFollowsTheFilterAndFoldersAreNeverChosen)
{
    for (const char* f : {"Auftrag1.S01", "auftrag2.s01", "Auftrag1.N01", "x.vmf", "Makefile", ".hidden.S01"})
        Touch(orders + "/" + f);
    ::mkdir((orders + "/sub").c_str(), 0777);
    ::mkdir((orders + "/Kunde.2023").c_str(), 0777);
    TZEQTouchDlg dlg;
    dlg.Filter = OrderFilter;
    dlg.Opendialog = true;
    dlg.SetInitialDir(orders);
    TZEQTouchDlg::SetResponder([&](TTouchDlgForm& f) {
        TShellListView* list = f.ShellListView1;
        EXPECT_EQ(Names(*list), (std::vector<std::string>{"Kunde.2023", "sub", ".hidden.S01", "Auftrag1.S01",
                                                          "auftrag2.s01", "Makefile"}));
        f.FilterComboBox1->setCurrentIndex(1);
        f.FilterComboBox1Change();
        EXPECT_EQ(list->Count(), 8);
        EXPECT_EQ(dlg.FilterIndex, 2);
        // Double-clicking a folder leaves the dialog open and chooses nothing.
        list->Select({list->RowOf("Kunde.2023")}, list->RowOf("Kunde.2023"));
        f.ShellListView1DblClick();
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(dlg.Files.empty());
        EXPECT_EQ(f.Edit1->text(), "");
        // Arrow keys choose the entry they move to.
        list->Select({list->RowOf("x.vmf")}, list->RowOf("x.vmf"));
        QTest::keyRelease(list->ActiveView(), Qt::Key_Down);
        EXPECT_EQ(f.Edit1->text(), "x.vmf");
        // A double click on a file chooses it and ends the dialog.
        list->Select({list->RowOf("Makefile")}, list->RowOf("Makefile"));
        f.ShellListView1DblClick();
    });
    EXPECT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.Files, std::vector<std::string>{orders + "/Makefile"});
}

TEST_F(TouchDlg, EscapeCancelsFromEveryField)
{
    Touch(orders + "/a.S01");
    enum Target { Edit, List, Tree, FolderBox, FilterBox };
    for (Target t : {Edit, List, Tree, FolderBox, FilterBox}) {
        TZEQTouchDlg dlg;
        dlg.Filter = OrderFilter;
        dlg.SetInitialDir(orders);
        TZEQTouchDlg::SetResponder([&](TTouchDlgForm& f) {
            f.Edit1->setText("Name");
            QWidget* w = t == Edit        ? static_cast<QWidget*>(f.Edit1)
                         : t == List      ? static_cast<QWidget*>(f.ShellListView1->ActiveView())
                         : t == Tree      ? static_cast<QWidget*>(f.ShellTreeView1)
                         : t == FolderBox ? static_cast<QWidget*>(f.ShellComboBox1)
                                          : static_cast<QWidget*>(f.FilterComboBox1);
            QTest::keyClick(w, Qt::Key_Escape);
            EXPECT_FALSE(f.isVisible()) << t;
        });
        EXPECT_FALSE(dlg.Execute()) << t;
    }
}

TEST_F(TouchDlg, LayoutFileIsReadAtActivationAndWrittenAtTheEnd)
{
    const std::string file = root + "/prog/TouchDLGFile.ini";
    TZEQTouchDlg dlg;
    dlg.SetInitialDir(orders);
    TZEQTouchDlg::SetResponder([&](TTouchDlgForm& f) {
        EXPECT_EQ(TTouchDlgForm::LayoutFile(), file);
        EXPECT_EQ(f.TreeWidth(), 259);
        EXPECT_TRUE(f.ShellListView1->Details());
        f.CancelBtnClick();
    });
    EXPECT_FALSE(dlg.Execute());
    EXPECT_EQ(ReadIniInt("width", "treeview", 0, file), 259);
    EXPECT_EQ(ReadIniInt("width", "viewstyle", 0, file), 1);
    EXPECT_GT(ReadIniInt("width", "col0", 0, file), 0);

    WriteIniInt("width", "treeview", 200, file);
    WriteIniInt("width", "viewstyle", 2, file);
    WriteIniInt("width", "col0", 150, file);
    WriteIniInt("width", "col1", 3, file);
    WriteIniInt("width", "col2", 900, file);
    TZEQTouchDlg::SetResponder([&](TTouchDlgForm& f) {
        EXPECT_EQ(f.TreeWidth(), 200);
        EXPECT_FALSE(f.ShellListView1->Details());
        EXPECT_EQ(f.ShellListView1->ColumnWidth(0), 150);
        EXPECT_EQ(f.ShellListView1->ColumnWidth(1), 5);
        EXPECT_EQ(f.ShellListView1->ColumnWidth(2), 424);
        f.DetailsClick();
        f.SetTreeWidth(230);
        f.CancelBtnClick();
    });
    dlg.Execute();
    EXPECT_EQ(ReadIniInt("width", "treeview", 0, file), 230);
    EXPECT_EQ(ReadIniInt("width", "viewstyle", 0, file), 1);
    EXPECT_EQ(ReadIniInt("width", "col0", 0, file), 150);
}

TEST_F(TouchDlg, CopyAndPasteAnOrderWithItsCompanion)
{
    const std::string other = root + "/Ziel";
    ::mkdir(other.c_str(), 0777);
    Touch(orders + "/Auftrag1.S01", "new");
    Touch(orders + "/Auftrag1.N01", "companion");
    Touch(orders + "/Auftrag10.S01");
    Touch(other + "/Auftrag1.S01", "old");
    CatchMessages();
    TZEQTouchDlg dlg;
    dlg.Filter = OrderFilter;
    dlg.Opendialog = true;
    dlg.CopySameNameFiles = true;
    dlg.SetInitialDir(orders);
    TZEQTouchDlg::SetResponder([&](TTouchDlgForm& f) {
        TShellListView* list = f.ShellListView1;
        const int r = list->RowOf("Auftrag1.S01");
        list->Select({r}, r);
        f.CopyFClick();
        EXPECT_EQ(f.CopyList(), (std::vector<std::string>{orders + "/Auftrag1.N01", orders + "/Auftrag1.S01"}));
        f.SetTreeViewPfad(other, f.ShellTreeView1);
        EXPECT_EQ(f.CurrentFolder(), other);
        f.PasteClick();
        EXPECT_EQ(Names(*list), (std::vector<std::string>{"Auftrag1(1).S01", "Auftrag1.S01"}));
        f.CancelBtnClick();
    });
    EXPECT_FALSE(dlg.Execute());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Read(other + "/Auftrag1.S01"), "old");
    EXPECT_EQ(Read(other + "/Auftrag1(1).S01"), "new");
    EXPECT_EQ(Read(other + "/Auftrag1(1).N01"), "companion");
    EXPECT_FALSE(Exists(other + "/Auftrag10.S01"));
}

TEST_F(TouchDlg, RenameInPlaceRenamesTheFamilyAndReturnsTheNewName)
{
    Touch(orders + "/a.S01");
    Touch(orders + "/a.N01");
    Touch(orders + "/x.S01");
    CatchMessages();
    TZEQTouchDlg dlg;
    dlg.Filter = OrderFilter;
    dlg.Opendialog = true;
    dlg.SetInitialDir(orders);
    TZEQTouchDlg::SetResponder([&](TTouchDlgForm& f) {
        TShellListView* list = f.ShellListView1;
        auto renameTo = [&](const char* from, const char* to) {
            const int r = list->RowOf(from);
            list->Select({r}, r);
            f.ShellListView1Click();
            f.RenameClick();
            EXPECT_EQ(f.RenameIndex(), r);
            auto* editor = qobject_cast<QLineEdit*>(list->Editor());
            ASSERT_NE(editor, nullptr);
            editor->selectAll();
            QTest::keyClicks(editor, to);
            QTest::keyClick(editor, Qt::Key_Return);
        };
        // A name in the way: refused with a message, nothing moves, the
        // dialog stays.
        renameTo("a.S01", "x.S01");
        EXPECT_EQ(messages, std::vector<std::string>{"File could not be renamed!"});
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.RenameIndex(), -1);
        EXPECT_TRUE(Exists(orders + "/a.S01"));
        // A free name: the family follows, and Enter ends the dialog.
        renameTo("a.S01", "b.S01");
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_TRUE(dlg.Execute());
    EXPECT_TRUE(Exists(orders + "/b.S01"));
    EXPECT_TRUE(Exists(orders + "/b.N01"));
    EXPECT_FALSE(Exists(orders + "/a.S01"));
    EXPECT_FALSE(Exists(orders + "/a.N01"));
    EXPECT_EQ(dlg.Files, std::vector<std::string>{orders + "/b.S01"});
}

TEST_F(TouchDlg, DeleteAndNewFolder)
{
    Touch(orders + "/a.S01");
    Touch(orders + "/a.N01");
    Touch(orders + "/x.S01");
    ::mkdir((orders + "/Alt").c_str(), 0777);
    Touch(orders + "/Alt/y.S01");
    TZEQTouchDlg dlg;
    dlg.Filter = OrderFilter;
    dlg.Opendialog = true;
    dlg.CopySameNameFiles = true;
    dlg.SetInitialDir(orders);
    int answer = IDNO;
    TZEQBox::SetResponder([&](TZEQMBox& box) {
        messages.push_back(box.Label1->text().toStdString());
        return answer;
    });
    TZEQTouchDlg::SetResponder([&](TTouchDlgForm& f) {
        TShellListView* list = f.ShellListView1;
        auto select = [&](const char* name) {
            const int r = list->RowOf(name);
            list->Select({r}, r);
        };
        select("a.S01");
        f.DeleteClick();
        EXPECT_TRUE(messages.empty());
        // A folder goes only after the question is answered with Yes.
        select("Alt");
        f.DeleteClick();
        EXPECT_EQ(messages.size(), 1u);
        EXPECT_TRUE(Exists(orders + "/Alt/y.S01"));
        answer = IDYES;
        f.DeleteClick();
        f.NewFolderClick();
        f.NewFolderClick();
        EXPECT_EQ(Names(*list), (std::vector<std::string>{"New Folder", "New Folder(1)", "x.S01"}));
        f.CancelBtnClick();
    });
    EXPECT_FALSE(dlg.Execute());
    EXPECT_FALSE(Exists(orders + "/a.S01"));
    EXPECT_FALSE(Exists(orders + "/a.N01"));
    EXPECT_FALSE(Exists(orders + "/Alt"));
    EXPECT_TRUE(Exists(orders + "/x.S01"));
}

TEST_F(TouchDlg, TreeStartsAtTheNearestExistingFolderAndTheParentButtonGoesUp)
{
    ::mkdir((orders + "/Kunde").c_str(), 0777);
    TZEQTouchDlg dlg;
    dlg.SetInitialDir(orders + "/Kunde/fehlt/auch");
    TZEQTouchDlg::SetResponder([&](TTouchDlgForm& f) {
        // A missing InitialDir falls back to the program folder.
        EXPECT_EQ(f.CurrentFolder(), root + "/prog");
        f.SetTreeViewPfad(orders + "/Kunde/fehlt/auch", f.ShellTreeView1);
        EXPECT_EQ(f.CurrentFolder(), orders + "/Kunde");
        ASSERT_NE(f.ShellTreeView1->currentItem(), nullptr);
        EXPECT_EQ(TShellTree::PathOf(f.ShellTreeView1->currentItem()), orders + "/Kunde");
        EXPECT_EQ(f.ShellComboBox1->currentData().toString().toStdString(), orders + "/Kunde");
        f.BitBtn1Click();
        EXPECT_EQ(f.CurrentFolder(), orders);
        // The folder box lists the folder's parents and the places, and
        // choosing one moves the tree and the list.
        EXPECT_GE(f.ShellComboBox1->findData(QString::fromStdString(root)), 0);
        EXPECT_GE(f.ShellComboBox1->findData(QStringLiteral("/")), 0);
        const int i = f.ShellComboBox1->findData(QString::fromStdString(root + "/prog"));
        ASSERT_GE(i, 0);
        f.ShellComboBox1->setCurrentIndex(i);
        emit f.ShellComboBox1->activated(i);
        EXPECT_EQ(f.CurrentFolder(), root + "/prog");
        EXPECT_EQ(TShellTree::PathOf(f.ShellTreeView1->currentItem()), root + "/prog");
        // Choosing a node in the tree shows its folder.
        f.ShellTreeView1->setCurrentItem(f.ShellTreeView1->topLevelItem(0));
        EXPECT_EQ(f.CurrentFolder(), TShellTree::PathOf(f.ShellTreeView1->topLevelItem(0)));
        f.CancelBtnClick();
    });
    dlg.Execute();
}

TEST_F(TouchDlg, FontsButtonsAndTitleDrag)
{
    TZEQTouchDlg dlg;
    dlg.foname = "Liberation Sans";
    dlg.acharset = 238;
    TZEQTouchDlg::SetResponder([&](TTouchDlgForm& f) {
        EXPECT_EQ(f.Edit1->font().family(), "Liberation Sans");
        EXPECT_EQ(f.Edit1->font().pixelSize(), 19);
        EXPECT_EQ(f.ShellComboBox1->font().family(), "Liberation Sans");
        EXPECT_TRUE(f.ShellComboBox1->font().bold());
        EXPECT_EQ(f.ShellListView1->font().pointSize(), 10);
        EXPECT_EQ(f.ZEQBox1->foname, "Liberation Sans");
        EXPECT_EQ(f.ZEQBox1->acharset, 238);
        EXPECT_EQ(f.Rename->toolTip(), "Rename");
        EXPECT_EQ(f.BitBtn->toolTip(), "Preview Folder");
        EXPECT_EQ(f.OKBtn->geometry(), QRect(578, 278, 177, 33));
        EXPECT_EQ(f.Delete->geometry(), QRect(720, 234, 35, 35));
        // The touch-button convention: pressed while held, focus colour on entry.
        SendMouse(f.Liste, QEvent::MouseButtonPress, QPoint(5, 5));
        EXPECT_EQ(f.Liste->RBorderStyle(), r3Di);
        SendMouse(f.Liste, QEvent::MouseButtonRelease, QPoint(5, 5));
        EXPECT_EQ(f.Liste->RBorderStyle(), r3D);
        EXPECT_FALSE(f.ShellListView1->Details());
        // Dragging the title bar moves the window by the pointer's way.
        const QPoint start = f.pos();
        SendMouse(f.Titelleiste, QEvent::MouseButtonPress, QPoint(10, 10));
        SendMouse(f.Titelleiste, QEvent::MouseMove, QPoint(30, 15));
        SendMouse(f.Titelleiste, QEvent::MouseButtonRelease, QPoint(30, 15));
        EXPECT_EQ(f.pos(), start + QPoint(20, 5));
        SendMouse(f.Titelleiste, QEvent::MouseMove, QPoint(50, 15));
        EXPECT_EQ(f.pos(), start + QPoint(20, 5));
        f.CancelBtnClick();
    });
    dlg.Execute();
    dlg.foname.clear();
    TZEQTouchDlg::SetResponder([&](TTouchDlgForm& f) {
        EXPECT_EQ(f.Edit1->font().family().toLower(), "arial");
        EXPECT_EQ(f.ZEQBox1->acharset, 1);
    });
    EXPECT_FALSE(dlg.Execute()); // left open by the responder: cancelled
}

TEST_F(TouchDlg, ModalLoopEndsByOk)
{
    TZEQTouchDlg dlg;
    dlg.Filter = "Materialdateien (*.vmf)|*.vmf";
    dlg.SetInitialDir(orders);
    QTimer::singleShot(0, [&] {
        TTouchDlgForm* f = dlg.Form();
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->isModal());
        QTest::keyClicks(f->Edit1, "Spanplatte.VMF");
        QTest::keyClick(f->Edit1, Qt::Key_Return);
    });
    EXPECT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.FileName, orders + "/Spanplatte");
}

TEST_F(TouchDlg, LanguageFontReachesTheWindowsDialogs)
{
    QWidget window;
    auto* dlg = new TZEQTouchDlg(&window);
    ApplyLanguageFont(&window);
    EXPECT_EQ(dlg->foname, "arial");
    EXPECT_EQ(dlg->acharset, SprachCharset);
}
