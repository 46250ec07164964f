// The touch file dialog driven headless: through the responder (the real
// window shown without a modal loop) and once through its modal loop.
#include "controls/ZEQTouchDlg.h"

#include "common/Language.h"
#include "controls/LanguageFont.h"

#include "common/Ini.h"
#include "common/Paths.h"
#include "tests/support/ControlsProbe.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace velto;
using Dlg = TTouchDlgProbe;

namespace {

// Creates or truncates the file with the text. The stream closes at the end of the statement.
void Touch(const std::string& path, const std::string& text = "x")
{
    std::ofstream(path) << text;
}

// lstat, so a link counts as present itself.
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

// Collects the display names in row order, so comparisons check the order too.
std::vector<std::string> Names(const TShellListView& list)
{
    std::vector<std::string> out;
    for (int r = 0; r < list.Count(); ++r)
        out.push_back(list.DisplayName(r));
    return out;
}

// Delivers the event synchronously, so its effect can be checked on the next line. A release
// carries no held buttons.
void SendMouse(QWidget* w, QEvent::Type type, QPoint pos)
{
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Two filter pairs. FilterIndex counts them from 1.
const char* const OrderFilter = "Auftragsdateien (*.S01)|*.S01|Alle Dateien (*.*)|*.*";

class TouchDlg : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets fresh folders under its own temporary root.
        root = tmp.path().toStdString();
        orders = root + "/Auftraege";
        ::mkdir(orders.c_str(), 0777);
        ::mkdir((root + "/prog").c_str(), 0777);
        // ProgPfad is pointed at the temporary "prog" folder. The layout file and the fallback
        // start folder then land there.
        savedProg = ProgPfad;
        ProgPfad = root + "/prog/";
    }
    void TearDown() override
    {
        // Restores ProgPfad and clears both responders, so no later test runs this test's lambdas.
        ProgPfad = savedProg;
        TZEQTouchDlg::SetResponder({});
        TZEQBox::SetResponder({});
    }
    // Messages the dialog shows, answered with Answer.
    void CatchMessages(int Answer = IDOK)
    {
        // Records each message text and returns Answer instead of showing a box.
        TZEQBox::SetResponder([this, Answer](TZEQMBox& box) {
            messages.push_back(box.Text());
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
    // The trailing delimiter is trimmed, as InitialDir() then shows.
    dlg.SetInitialDir(orders + "/");
    EXPECT_EQ(dlg.InitialDir(), orders);
    // Only the name part of FileName reaches the edit field; its folder is not used.
    dlg.FileName = "/irgendwo/Alt.S01";
    // With a responder set, Execute shows the form, runs the lambda and returns without a modal
    // loop.
    TZEQTouchDlg::SetResponder([&](TTouchDlgForm& f) {
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.size(), QSize(769, 367));
        EXPECT_EQ(Dlg::Titelleiste(f)->Caption(), "Auftrag speichern");
        EXPECT_EQ(f.CurrentFolder(), orders);
        EXPECT_TRUE(Dlg::Edit1(f)->isEnabled());
        EXPECT_EQ(Dlg::Edit1(f)->text(), "Alt.S01");
        EXPECT_EQ(Dlg::FilterComboBox1(f)->count(), 2);
        EXPECT_EQ(Dlg::FilterComboBox1(f)->currentText(), "Auftragsdateien (*.S01)");
        Dlg::Edit1(f)->clear();
        // The lower-case ".s01" still matches the filter extension and is stripped.
        QTest::keyClicks(Dlg::Edit1(f), "Test.s01");
        QTest::keyClick(Dlg::Edit1(f), Qt::Key_Return);
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_TRUE(dlg.Execute());
    // FileName is the current folder joined with the name, without its extension.
    EXPECT_EQ(dlg.FileName, orders + "/Test");
    EXPECT_EQ(dlg.FilterIndex, 1);
    // The form no longer exists once Execute has returned.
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
        f.SetTreeViewPfad(orders + "/Kunde", Dlg::ShellTreeView1(f));
        Dlg::FilterComboBox1(f)->setCurrentIndex(1);
        // The change handler is called directly after the index is set.
        f.FilterComboBox1Change();
        Dlg::Edit1(f)->setText("Te.st");
        // "Te.st" is refused because of its dot, and the message is answered through
        // CatchMessages.
        f.OKBtnClick();
        ASSERT_EQ(messages, std::vector<std::string>{"\".\" :not allowed in filename!"});
        EXPECT_TRUE(f.isVisible());
        // While CloseAllowed is false, a close request from the window manager does not close the
        // form.
        EXPECT_FALSE(f.CloseAllowed());
        // Closing by the window manager is refused until OK or Cancel.
        f.close();
        EXPECT_TRUE(f.isVisible());
        // The message changed neither the folder nor the filter.
        EXPECT_EQ(f.CurrentFolder(), orders + "/Kunde");
        EXPECT_EQ(Dlg::FilterComboBox1(f)->currentIndex(), 1);
        // Surrounding blanks are trimmed, giving "Gut".
        Dlg::Edit1(f)->setText("  Gut  ");
        f.OKBtnClick();
    });
    EXPECT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.FileName, orders + "/Kunde/Gut");
    // The second filter was chosen, so FilterIndex is 2.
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
        // In open mode the name field cannot be typed into.
        EXPECT_FALSE(Dlg::Edit1(f)->isEnabled());
        TShellListView* list = Dlg::ShellListView1(f);
        // "c.vmf" does not match "*.S01" and is not listed.
        ASSERT_EQ(Names(*list), (std::vector<std::string>{"a.S01", "b.S01"}));
        // Selection fails when any name is not in the list.
        EXPECT_FALSE(f.SelectNames({"a.S01", "c.vmf"}));
        ASSERT_TRUE(f.SelectNames({"a.S01", "b.S01"}));
        // Chosen names are joined with ';' in the edit field.
        EXPECT_EQ(Dlg::Edit1(f)->text(), "a.S01;b.S01");
        QTest::mouseClick(Dlg::OKBtn(f), Qt::LeftButton, Qt::NoModifier, QPoint(20, 15));
    });
    EXPECT_TRUE(dlg.Execute());
    // Files keeps list order, and FileName holds the last of them.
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
        TShellListView* list = Dlg::ShellListView1(f);
        // Folders come first, then matching files. Hidden files are shown. "Auftrag1.N01" and
        // "x.vmf" are filtered out, while "Makefile" passes for having no extension.
        EXPECT_EQ(Names(*list), (std::vector<std::string>{"Kunde.2023", "sub", ".hidden.S01", "Auftrag1.S01",
                                                          "auftrag2.s01", "Makefile"}));
        Dlg::FilterComboBox1(f)->setCurrentIndex(1);
        f.FilterComboBox1Change();
        // With "*.*" all six files and both folders are listed.
        EXPECT_EQ(list->Count(), 8);
        // FilterIndex already follows the change while the form is still open.
        EXPECT_EQ(dlg.FilterIndex, 2);
        // Double-clicking a folder leaves the dialog open and chooses nothing.
        list->Select({list->RowOf("Kunde.2023")}, list->RowOf("Kunde.2023"));
        f.ShellListView1DblClick();
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(dlg.Files.empty());
        EXPECT_EQ(Dlg::Edit1(f)->text(), "");
        // Arrow keys choose the entry they move to.
        list->Select({list->RowOf("x.vmf")}, list->RowOf("x.vmf"));
        // Only a key release is sent. The edit field then takes the selected entry.
        QTest::keyRelease(list->ActiveView(), Qt::Key_Down);
        EXPECT_EQ(Dlg::Edit1(f)->text(), "x.vmf");
        // A double click on a file chooses it and ends the dialog.
        list->Select({list->RowOf("Makefile")}, list->RowOf("Makefile"));
        // A file, unlike a folder, ends the dialog on a double click.
        f.ShellListView1DblClick();
    });
    EXPECT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.Files, std::vector<std::string>{orders + "/Makefile"});
}

// Typing a name into the list selects its entry; Enter opens what the list
// shows selected, in the details and in the list view, as arrow keys do.
TEST_F(TouchDlg, EnterOpensTheEntryATypedNameSelected)
{
    for (const char* f : {"Auftrag1.S01", "Beta.S01", "Gamma.S01"})
        Touch(orders + "/" + f);
    struct Case {
        const char* why;
        bool details;
        const char* clicked; // an entry chosen first, or none
        const char* typed;
        std::string file;
    } const cases[] = {
        {"details, a name typed", true, nullptr, "Be", orders + "/Beta.S01"},
        {"list, a name typed", false, nullptr, "ga", orders + "/Gamma.S01"},
        {"details, typed after a click", true, "Auftrag1.S01", "g", orders + "/Gamma.S01"},
    };
    // Each case uses a fresh dialog.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TZEQTouchDlg dlg;
        dlg.Filter = OrderFilter;
        dlg.Opendialog = true;
        dlg.Multiselect = true;
        dlg.SetInitialDir(orders);
        TZEQTouchDlg::SetResponder([&](TTouchDlgForm& f) {
            TShellListView* list = Dlg::ShellListView1(f);
            // The view style is chosen before ActiveView is taken, since the typing and Enter must
            // reach the view in use.
            if (c.details)
                f.DetailsClick();
            else
                f.ListeClick();
            QAbstractItemView* view = list->ActiveView();
            view->setFocus();
            if (c.clicked) {
                // The typed search then replaces this selection, which is why "g" ends on
                // "Gamma.S01".
                ASSERT_TRUE(f.SelectNames({c.clicked}));
            }
            // Typing selects by a leading part of the name, ignoring case ("ga" finds
            // "Gamma.S01").
            QTest::keyClicks(view, QString::fromLatin1(c.typed));
            ASSERT_EQ(list->SelectedRows().size(), 1u);
            EXPECT_EQ(list->PathAt(list->SelectedRows().front()), c.file);
            // Enter opens the selected entry and closes the form.
            QTest::keyClick(view, Qt::Key_Return);
            EXPECT_FALSE(f.isVisible());
        });
        EXPECT_TRUE(dlg.Execute());
        EXPECT_EQ(dlg.Files, std::vector<std::string>{c.file});
        EXPECT_EQ(dlg.FileName, c.file);
    }

    // In save mode the name field keeps the name typed there.
    TZEQTouchDlg save;
    save.Filter = OrderFilter;
    save.SetInitialDir(orders);
    TZEQTouchDlg::SetResponder([&](TTouchDlgForm& f) {
        // The name is typed into the name field before the list gets focus.
        QTest::keyClicks(Dlg::Edit1(f), "Neu");
        QAbstractItemView* view = Dlg::ShellListView1(f)->ActiveView();
        view->setFocus();
        // "Be" would select "Beta.S01" in the list, yet the saved name stays "Neu".
        QTest::keyClicks(view, "Be");
        QTest::keyClick(view, Qt::Key_Return);
    });
    EXPECT_TRUE(save.Execute());
    EXPECT_EQ(save.FileName, orders + "/Neu");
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
            // A name in the field must not turn Escape into a success.
            Dlg::Edit1(f)->setText("Name");
            QWidget* w = t == Edit        ? static_cast<QWidget*>(Dlg::Edit1(f))
                         : t == List      ? static_cast<QWidget*>(Dlg::ShellListView1(f)->ActiveView())
                         : t == Tree      ? static_cast<QWidget*>(Dlg::ShellTreeView1(f))
                         : t == FolderBox ? static_cast<QWidget*>(Dlg::ShellComboBox1(f))
                                          : static_cast<QWidget*>(Dlg::FilterComboBox1(f));
            // Escape is sent to each of the five widgets in turn, and each must hide the form.
            QTest::keyClick(w, Qt::Key_Escape);
            EXPECT_FALSE(f.isVisible()) << t;
        });
        EXPECT_FALSE(dlg.Execute()) << t;
    }
}

TEST_F(TouchDlg, LayoutFileIsReadAtActivationAndWrittenAtTheEnd)
{
    // The layout file sits in ProgPfad, here the temporary "prog" folder.
    const std::string file = root + "/prog/TouchDLGFile.ini";
    TZEQTouchDlg dlg;
    dlg.SetInitialDir(orders);
    TZEQTouchDlg::SetResponder([&](TTouchDlgForm& f) {
        EXPECT_EQ(TTouchDlgForm::LayoutFile(), file);
        // With no layout file the tree is 259 wide and the list shows details.
        EXPECT_EQ(f.TreeWidth(), 259);
        EXPECT_TRUE(Dlg::ShellListView1(f)->Details());
        f.CancelBtnClick();
    });
    EXPECT_FALSE(dlg.Execute());
    // The layout is written even when the dialog is cancelled. Details is stored as viewstyle 1.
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
        // viewstyle 2 turns details off.
        EXPECT_FALSE(Dlg::ShellListView1(f)->Details());
        EXPECT_EQ(Dlg::ShellListView1(f)->ColumnWidth(0), 150);
        // The stored 3 is raised to 5 and 900 is capped at 424. Only col0 is taken as stored.
        EXPECT_EQ(Dlg::ShellListView1(f)->ColumnWidth(1), 5);
        EXPECT_EQ(Dlg::ShellListView1(f)->ColumnWidth(2), 424);
        f.DetailsClick();
        // Changes made while the form is open are what gets written when it ends.
        f.SetTreeWidth(230);
        f.CancelBtnClick();
    });
    dlg.Execute();
    EXPECT_EQ(ReadIniInt("width", "treeview", 0, file), 230);
    EXPECT_EQ(ReadIniInt("width", "viewstyle", 0, file), 1);
    // col0 keeps the 150 read at activation.
    EXPECT_EQ(ReadIniInt("width", "col0", 0, file), 150);
}

// The list's heads and kinds are those of Qt's own file views in the
// language of Qt's translations in force, and follow a switch of it. A size
// is shown whole, also where the layout file keeps its column narrower.
TEST_F(TouchDlg, ListSpeaksTheLanguageInForceAndShowsSizesWhole)
{
    // The test is skipped where Qt's German catalogue cannot be loaded.
    QTranslator german;
    if (!german.load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        GTEST_SKIP() << "Qt's German translations are not installed";
    Touch(orders + "/Gross.S01");
    // Gives the file a size that takes several thousand KB to show.
    ASSERT_EQ(::truncate((orders + "/Gross.S01").c_str(), 14 * 1000 * 1000 + 480 * 1000), 0);
    Touch(orders + "/Makefile");
    ::mkdir((orders + "/Kunde").c_str(), 0777);
    // The layout file keeps the size column at 40, which a size this long does not fit.
    WriteIniInt("width", "col1", 40, root + "/prog/TouchDLGFile.ini");

    struct Texts {
        std::vector<std::string> Heads, Kinds; // Kinds: folder, S01 file, file
    };
    const Texts deutsch{{"Name", "Größe", "Typ", "Änderungsdatum"}, {"Ordner", "S01 Datei", "Datei"}};
    const Texts english{{"Name", "Size", "Type", "Date Modified"}, {"File Folder", "S01 File", "File"}};
    // Checks the four column heads and the type column of a folder, an S01 file and a file without
    // an extension.
    const auto expectTexts = [](TShellListView* list, const Texts& t) {
        for (int c = 0; c < TShellListView::ColCount; ++c)
            EXPECT_EQ(list->Model()->horizontalHeaderItem(c)->text().toStdString(), t.Heads[c]) << c;
        const int rows[] = {list->RowOf("Kunde"), list->RowOf("Gross.S01"), list->RowOf("Makefile")};
        for (int i = 0; i < 3; ++i) {
            ASSERT_GE(rows[i], 0) << i;
            EXPECT_EQ(list->Model()->item(rows[i], TShellListView::ColType)->text().toStdString(), t.Kinds[i]);
        }
    };

    QCoreApplication::installTranslator(&german);
    // The guard removes the translator even when an assertion leaves the lambda early. Removing it
    // a second time after the switch only returns false.
    const auto noGerman = qScopeGuard([&] { QCoreApplication::removeTranslator(&german); });
    TZEQTouchDlg dlg;
    dlg.Filter = "Alle Dateien (*.*)|*.*";
    dlg.SetInitialDir(orders);
    TZEQTouchDlg::SetResponder([&](TTouchDlgForm& f) {
        TShellListView* list = Dlg::ShellListView1(f);
        {
            SCOPED_TRACE("German");
            expectTexts(list, deutsch);
        }
        const QString size = list->Model()->item(list->RowOf("Gross.S01"), TShellListView::ColSize)->text();
        EXPECT_TRUE(size.endsWith(QStringLiteral(" KB"))) << size.toStdString();
        // The size column is widened past the stored 40 until the size text fits.
        EXPECT_LE(QFontMetrics(list->DetailsView()->font()).horizontalAdvance(size),
                  list->ColumnWidth(TShellListView::ColSize))
            << size.toStdString();
        QCoreApplication::removeTranslator(&german);
        // Lets the language change events be handled, so the list retranslates before the next
        // check.
        QCoreApplication::processEvents();
        {
            SCOPED_TRACE("English after the switch");
            expectTexts(list, english);
        }
        f.CancelBtnClick();
    });
    EXPECT_FALSE(dlg.Execute());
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
    // With CopySameNameFiles set, copying takes every file of the base name along.
    dlg.CopySameNameFiles = true;
    dlg.SetInitialDir(orders);
    TZEQTouchDlg::SetResponder([&](TTouchDlgForm& f) {
        TShellListView* list = Dlg::ShellListView1(f);
        const int r = list->RowOf("Auftrag1.S01");
        list->Select({r}, r);
        f.CopyFClick();
        // The family is gathered in name order, and "Auftrag10.S01" is not part of it.
        EXPECT_EQ(f.CopyList(), (std::vector<std::string>{orders + "/Auftrag1.N01", orders + "/Auftrag1.S01"}));
        f.SetTreeViewPfad(other, Dlg::ShellTreeView1(f));
        EXPECT_EQ(f.CurrentFolder(), other);
        f.PasteClick();
        // Both files got "(1)" because the target held "Auftrag1.S01". The companion is hidden by
        // the filter.
        EXPECT_EQ(Names(*list), (std::vector<std::string>{"Auftrag1(1).S01", "Auftrag1.S01"}));
        f.CancelBtnClick();
    });
    EXPECT_FALSE(dlg.Execute());
    // Pasting into an occupied folder shows no message.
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
        TShellListView* list = Dlg::ShellListView1(f);
        // Selects the row, opens the in-place editor, replaces its text and confirms with Return.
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
        // "x.S01" exists, so the rename is refused with this message.
        EXPECT_EQ(messages, std::vector<std::string>{"File could not be renamed!"});
        EXPECT_TRUE(f.isVisible());
        // The editor is closed after the failure.
        EXPECT_EQ(f.RenameIndex(), -1);
        EXPECT_TRUE(Exists(orders + "/a.S01"));
        // A free name: the family follows, and Enter ends the dialog.
        renameTo("a.S01", "b.S01");
        // After a successful rename, Return also ends the dialog.
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_TRUE(dlg.Execute());
    EXPECT_TRUE(Exists(orders + "/b.S01"));
    EXPECT_TRUE(Exists(orders + "/b.N01"));
    EXPECT_FALSE(Exists(orders + "/a.S01"));
    EXPECT_FALSE(Exists(orders + "/a.N01"));
    // Files holds the new name.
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
    // Questions are answered with No until the test switches answer to Yes.
    int answer = IDNO;
    TZEQBox::SetResponder([&](TZEQMBox& box) {
        messages.push_back(box.Text());
        return answer;
    });
    TZEQTouchDlg::SetResponder([&](TTouchDlgForm& f) {
        TShellListView* list = Dlg::ShellListView1(f);
        auto select = [&](const char* name) {
            const int r = list->RowOf(name);
            list->Select({r}, r);
        };
        select("a.S01");
        // A file is deleted without a question. With CopySameNameFiles set, its companion goes
        // too.
        f.DeleteClick();
        EXPECT_TRUE(messages.empty());
        // A folder goes only after the question is answered with Yes.
        select("Alt");
        // A folder first asks. The No answer leaves it and its file in place.
        f.DeleteClick();
        EXPECT_EQ(messages.size(), 1u);
        EXPECT_TRUE(Exists(orders + "/Alt/y.S01"));
        answer = IDYES;
        // Yes removes the folder together with its file.
        f.DeleteClick();
        f.NewFolderClick();
        f.NewFolderClick();
        // The new folders are listed before the remaining file.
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
        f.SetTreeViewPfad(orders + "/Kunde/fehlt/auch", Dlg::ShellTreeView1(f));
        // A missing path leads to the nearest existing parent, and the tree, list and folder box
        // all follow.
        EXPECT_EQ(f.CurrentFolder(), orders + "/Kunde");
        ASSERT_NE(Dlg::ShellTreeView1(f)->currentItem(), nullptr);
        EXPECT_EQ(TShellTree::PathOf(Dlg::ShellTreeView1(f)->currentItem()), orders + "/Kunde");
        EXPECT_EQ(Dlg::ShellComboBox1(f)->currentData().toString().toStdString(), orders + "/Kunde");
        // BitBtn1 goes up one folder.
        f.BitBtn1Click();
        EXPECT_EQ(f.CurrentFolder(), orders);
        // The folder box lists the folder's parents and the places, and
        // choosing one moves the tree and the list.
        EXPECT_GE(Dlg::ShellComboBox1(f)->findData(QString::fromStdString(root)), 0);
        EXPECT_GE(Dlg::ShellComboBox1(f)->findData(QStringLiteral("/")), 0);
        const int i = Dlg::ShellComboBox1(f)->findData(QString::fromStdString(root + "/prog"));
        ASSERT_GE(i, 0);
        Dlg::ShellComboBox1(f)->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, so the signal is emitted by hand to run the
        // handler.
        emit Dlg::ShellComboBox1(f)->activated(i);
        EXPECT_EQ(f.CurrentFolder(), root + "/prog");
        EXPECT_EQ(TShellTree::PathOf(Dlg::ShellTreeView1(f)->currentItem()), root + "/prog");
        // Choosing a node in the tree shows its folder.
        Dlg::ShellTreeView1(f)->setCurrentItem(Dlg::ShellTreeView1(f)->topLevelItem(0));
        EXPECT_EQ(f.CurrentFolder(), TShellTree::PathOf(Dlg::ShellTreeView1(f)->topLevelItem(0)));
        f.CancelBtnClick();
    });
    dlg.Execute();
}

TEST_F(TouchDlg, FontsButtonsAndTitleDrag)
{
    TZEQTouchDlg dlg;
    dlg.foname = "Liberation Sans";
    // acharset is passed on unchanged to the dialog's message box.
    dlg.acharset = 238;
    TZEQTouchDlg::SetResponder([&](TTouchDlgForm& f) {
        EXPECT_EQ(Dlg::Edit1(f)->font().family(), "Liberation Sans");
        EXPECT_EQ(Dlg::Edit1(f)->font().pixelSize(), 19);
        EXPECT_EQ(Dlg::ShellComboBox1(f)->font().family(), "Liberation Sans");
        EXPECT_TRUE(Dlg::ShellComboBox1(f)->font().bold());
        EXPECT_EQ(Dlg::ShellListView1(f)->font().pointSize(), 10);
        EXPECT_EQ(Dlg::ZEQBox1(f)->foname, "Liberation Sans");
        EXPECT_EQ(Dlg::ZEQBox1(f)->acharset, 238);
        EXPECT_EQ(Dlg::Rename(f)->toolTip(), "Rename");
        EXPECT_EQ(Dlg::BitBtn(f)->toolTip(), "Preview Folder");
        // Fixed geometry of the touch layout.
        EXPECT_EQ(Dlg::OKBtn(f)->geometry(), QRect(578, 278, 177, 33));
        EXPECT_EQ(Dlg::Delete(f)->geometry(), QRect(720, 234, 35, 35));
        // The touch-button convention: pressed while held, focus colour on entry.
        SendMouse(Dlg::Liste(f), QEvent::MouseButtonPress, QPoint(5, 5));
        // While the button is held it is drawn r3Di, and after the release it is drawn r3D again.
        EXPECT_EQ(Dlg::Liste(f)->RBorderStyle(), r3Di);
        SendMouse(Dlg::Liste(f), QEvent::MouseButtonRelease, QPoint(5, 5));
        EXPECT_EQ(Dlg::Liste(f)->RBorderStyle(), r3D);
        // The press and release act as a click on Liste, which turns details off.
        EXPECT_FALSE(Dlg::ShellListView1(f)->Details());
        // Dragging the title bar moves the window by the pointer's way.
        const QPoint start = f.pos();
        SendMouse(Dlg::Titelleiste(f), QEvent::MouseButtonPress, QPoint(10, 10));
        SendMouse(Dlg::Titelleiste(f), QEvent::MouseMove, QPoint(30, 15));
        SendMouse(Dlg::Titelleiste(f), QEvent::MouseButtonRelease, QPoint(30, 15));
        // The window moved by the pointer's way between press and release, (20, 5).
        EXPECT_EQ(f.pos(), start + QPoint(20, 5));
        SendMouse(Dlg::Titelleiste(f), QEvent::MouseMove, QPoint(50, 15));
        // A move after the release no longer drags the window.
        EXPECT_EQ(f.pos(), start + QPoint(20, 5));
        f.CancelBtnClick();
    });
    dlg.Execute();
    // An empty font name falls back to arial with acharset 1.
    dlg.foname.clear();
    TZEQTouchDlg::SetResponder([&](TTouchDlgForm& f) {
        EXPECT_EQ(Dlg::Edit1(f)->font().family().toLower(), "arial");
        EXPECT_EQ(Dlg::ZEQBox1(f)->acharset, 1);
    });
    // The responder leaves the form open, so Execute returns false.
    EXPECT_FALSE(dlg.Execute()); // left open by the responder: cancelled
}

TEST_F(TouchDlg, ModalLoopEndsByOk)
{
    TZEQTouchDlg dlg;
    dlg.Filter = "Materialdateien (*.vmf)|*.vmf";
    dlg.SetInitialDir(orders);
    // No responder is set, so Execute runs the real modal loop. The zero timer fires inside that
    // loop.
    QTimer::singleShot(0, [&] {
        TTouchDlgForm* f = dlg.Form();
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->isModal());
        QTest::keyClicks(Dlg::Edit1(*f), "Spanplatte.VMF");
        QTest::keyClick(Dlg::Edit1(*f), Qt::Key_Return);
    });
    EXPECT_TRUE(dlg.Execute());
    // ".VMF" is stripped despite its case.
    EXPECT_EQ(dlg.FileName, orders + "/Spanplatte");
}

TEST_F(TouchDlg, LanguageFontReachesTheWindowsDialogs)
{
    QWidget window;
    // The window owns the dialog and deletes it.
    auto* dlg = new TZEQTouchDlg(&window);
    ApplyLanguageFont(&window);
    // ApplyLanguageFont sets arial and SprachCharset on the dialog child.
    EXPECT_EQ(dlg->foname, "arial");
    EXPECT_EQ(dlg->acharset, SprachCharset);
}
