// The main window's order commands, driven headless: file choices answered
// through ChooseFiles, message boxes through the box's responder.
#include "common/AppState.h"
#include "app/MainForm.h"
#include "app/MatForm.h"
#include "app/MenuRules.h"
#include "app/RemovableMedium.h"
#include "common/FileMessages.h"
#include "common/Ini.h"
#include "common/Language.h"
#include "common/Paths.h"
#include "common/Version.h"
#include "controls/ZEQBox.h"
#include "controls/ZEQPages.h"
#include "controls/ZEQTouchDlg.h"
#include "order/AuftrForm.h"
#include "order/StklEditor.h"
#include "platform/FileRegistry.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"
#include "tests/order/commands/MainWindowFixture.h"
#include "tests/support/ControlsProbe.h"
#include "tests/support/FileBytes.h"
#include "tests/support/OrderWindowProbe.h"
#include "tests/support/ShortRows.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

using namespace velto;
using test::readBytes;
using test::writeBytes;
using Probe = TOrderWindowProbe;

namespace {

class OrderCmdTest : public test::MainWindowTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        std::filesystem::copy(std::string(VELTO_SOURCE_DIR) + "/data", prog_,
                              std::filesystem::copy_options::recursive);
        for (const char* sub : {"Auftraege", "Material", "NCDaten", "Medium"})
            QDir().mkpath(QString::fromStdString(prog_ + sub));
        const std::string fx = std::string(VELTO_SOURCE_DIR) + "/tests/run/fixtures/";
        for (const auto& [from, to] : {std::pair{"order", "Auftraege/"}, std::pair{"material", "Material/"}})
            for (const auto& e : std::filesystem::directory_iterator(fx + from))
                writeBytes(prog_ + to + e.path().filename().string(), readBytes(e.path().string()));
        StartMainWindow();
        main_->ChooseFiles = [this](const std::string& title, const std::string& dir, const std::string& filter,
                                    bool multi, std::vector<std::string>& out) {
            titles_.push_back(title);
            EXPECT_EQ(dir, Stucklistenpfad);
            EXPECT_EQ(multi, filter.find("*.S00") != std::string::npos); // open dialogs take several
            if (choices_.empty())
                return false;
            out = choices_.front();
            choices_.pop_front();
            return !out.empty();
        };
    }

    TFormAuftr* OpenOrder(const std::string& file)
    {
        choices_.push_back({file});
        main_->MMAuftroffnenClick();
        return Active();
    }

    // The order Run1 copied into the order folder's subfolder Sub; that
    // folder, ending with "/".
    std::string CopyOrderInto(const std::string& Sub) const
    {
        const std::string folder = Stucklistenpfad + Sub + "/";
        QDir().mkpath(QString::fromStdString(folder));
        for (const char* f : {"Run1.S01", "Run1.S02"})
            writeBytes(folder + f, readBytes(Order(f)));
        return folder;
    }

    std::deque<std::vector<std::string>> choices_;
    std::vector<std::string> titles_;
};

TEST_F(OrderCmdTest, NewOrderIsSavedThroughTheDialogReopenedAndClosed)
{
    main_->MMAuftrNeuClick();
    TFormAuftr* w = Active();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(AuftrFormCount, 1);
    std::string name;
    w->GetOrderFileName(name);
    EXPECT_EQ(name, UnbekanntName);

    // Untitled: save asks for a name (the touch dialog's save mode gives
    // folder and name without extension).
    choices_.push_back({Stucklistenpfad + "Neu"});
    main_->MMAuftrSaveClick();
    ASSERT_EQ(titles_.size(), 1u);
    EXPECT_EQ(titles_.back(), "Auftrag speichern");
    EXPECT_TRUE(fileExists(Order("Neu.S01")));
    EXPECT_EQ(w->OrderName(), "Neu");
    EXPECT_TRUE(FileRegistry::instance().isOpen(Order("Neu.S01")));

    // Now it has its file: save writes it without asking.
    main_->MMAuftrSaveClick();
    EXPECT_EQ(titles_.size(), 1u);
    EXPECT_TRUE(messages_.empty());

    // Close: the save question answered No.
    answers_ = {IDNO};
    main_->MMAuftrExitClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(AuftrFormCount, 0);
    EXPECT_FALSE(FileRegistry::instance().isOpen(Order("Neu.S01")));

    TFormAuftr* again = OpenOrder(Order("Neu.S01"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->OrderName(), "Neu");
    EXPECT_EQ(titles_.back(), LangText("FORMMAIN", "OpenAuftr"));
}

TEST_F(OrderCmdTest, UntitledOrderClosedWithSaveIsNamedThroughTheDialog)
{
    main_->MMAuftrNeuClick();
    choices_.push_back({Stucklistenpfad + "Zu"});
    answers_ = {IDYES};
    main_->MMAuftrExitClick();
    ASSERT_EQ(titles_.size(), 1u);
    EXPECT_EQ(titles_.back(), "Auftrag speichern");
    EXPECT_TRUE(fileExists(Order("Zu.S01")));
    EXPECT_EQ(AuftrFormCount, 0);
}

// Closing with "Yes" saves as the Save command does: an order whose folder
// became write-protected is not written there; the operator is told so,
// by the order's file and the reason, and offered Save As. Cancelling that
// keeps the window with its order. Save As into the same folder is refused
// too, and the window keeps its file; the next close says again why it asks
// for a name. Another name saves the order there and the window closes. (The
// folder is protected by its permissions, which hold for every user the
// tests may run as.)
TEST_F(OrderCmdTest, ClosingInAReadOnlyFolderSaysWriteProtectedAndOffersSaveAs)
{
    const std::string folder = CopyOrderInto("Nur lesen");
    TFormAuftr* w = OpenOrder(folder + "Run1.S01");
    ASSERT_NE(w, nullptr);
    const int rows = w->RowCount();
    const std::string before = readBytes(folder + "Run1.S01");
    ::chmod(folder.c_str(), 0555);

    // The window's own close button, "Yes", then Save As cancelled.
    messages_.clear();
    const std::size_t asked = titles_.size();
    answers_ = {IDYES};
    QTest::mouseClick(Probe::ZEQRPanelClickBm8(w), Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::processEvents();
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_EQ(messages_[0].text, LangText("Auftr", "SpeichernAsk"));
    const std::string folderProtected = folder + "Run1.S01 " + Writeprotect1 + "\r" + std::strerror(EACCES);
    EXPECT_EQ(messages_[1].text, folderProtected);
    EXPECT_EQ(messages_[1].caption, MsgBoxCaption);
    ASSERT_EQ(titles_.size(), asked + 1);
    EXPECT_EQ(titles_.back(), "Auftrag speichern");
    EXPECT_EQ(AuftrFormCount, 1);
    EXPECT_EQ(Active(), w);
    EXPECT_EQ(w->RowCount(), rows);
    EXPECT_EQ(readBytes(folder + "Run1.S01"), before);

    // Save As given the same folder, overwriting: refused there as well,
    // and the window still holds its file.
    messages_.clear();
    answers_ = {IDYES, IDOK, IDYES};
    choices_.push_back({folder + "Run1"});
    main_->MMAuftrExitClick();
    QCoreApplication::processEvents();
    ASSERT_EQ(messages_.size(), 4u);
    EXPECT_EQ(messages_[1].text, folderProtected);
    EXPECT_EQ(messages_[3].text, "Run1.S01 " + Writeprotect1 + "\r" + std::strerror(EACCES));
    EXPECT_EQ(AuftrFormCount, 1);
    EXPECT_EQ(w->Doc().HeldFile, folder + "Run1.S01");
    EXPECT_EQ(readBytes(folder + "Run1.S01"), before);

    // Closed again: Save As follows, and the operator is told why, once.
    messages_.clear();
    answers_ = {IDYES};
    main_->MMAuftrExitClick();
    QCoreApplication::processEvents();
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_EQ(messages_[1].text, folderProtected);
    EXPECT_EQ(titles_.size(), asked + 3);
    EXPECT_EQ(AuftrFormCount, 1);

    // Closed again, saved under another name: written there, and closed.
    messages_.clear();
    answers_ = {IDYES};
    choices_.push_back({Stucklistenpfad + "Gerettet"});
    main_->MMAuftrExitClick();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Said(Writeprotect1));
    EXPECT_EQ(AuftrFormCount, 0);
    EXPECT_TRUE(fileExists(Order("Gerettet.S01")));
    EXPECT_TRUE(fileExists(Order("Gerettet.S02")));
    EXPECT_EQ(readBytes(folder + "Run1.S01"), before);
    ::chmod(folder.c_str(), 0755);
}

// A folder that takes no file, as a read-only file system does: a
// read-only bind mount of it where the test may mount (root), else every
// write of the safe writer in it refused with EROFS.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const std::string& Folder) : folder_(Folder)
    {
        mounted_ = ::mount(folder_.c_str(), folder_.c_str(), nullptr, MS_BIND, nullptr) == 0;
        if (mounted_ && ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            ::umount(folder_.c_str());
            mounted_ = false;
        }
        if (!mounted_)
            hook_.emplace([this](const std::string& f) { return f.starts_with(folder_) ? EROFS : 0; });
    }
    ~ReadOnlyFolder()
    {
        if (mounted_)
            ::umount(folder_.c_str());
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    bool mounted() const { return mounted_; }

private:
    std::string folder_;
    bool mounted_ = false;
    std::optional<SafeFileWriteHook> hook_;
};

// Saving into a folder on a read-only file system: the save and the save
// as name the file and give the system's reason, and nothing is written.
TEST_F(OrderCmdTest, ASaveOnAReadOnlyFileSystemSaysWhy)
{
    const std::string folder = CopyOrderInto("Stick");
    TFormAuftr* w = OpenOrder(folder + "Run1.S01");
    ASSERT_NE(w, nullptr);
    const std::string before = readBytes(folder + "Run1.S01");
    const std::string readOnly = std::strerror(EROFS);
    {
        ReadOnlyFolder ro(folder);
        SCOPED_TRACE(ro.mounted() ? "a read-only mount" : "EROFS from the writer");
        messages_.clear();
        choices_.push_back({folder + "Neu"});
        main_->MMAuftrSaveClick();
        ASSERT_EQ(messages_.size(), 2u);
        // The plain save: a mount is seen before anything is written, the
        // writer's refusal when the first file is written.
        EXPECT_EQ(messages_[0].text, ro.mounted() ? folder + "Run1.S01 " + Writeprotect1 + "\r" + readOnly
                                                  : NoCreat1 + " Run1.S01 " + NoCreat2 + "\r" + readOnly);
        // Save As offered, into the same folder.
        EXPECT_EQ(messages_[1].text, NoCreat1 + " Neu.S01 " + NoCreat2 + "\r" + readOnly);
        EXPECT_EQ(readBytes(folder + "Run1.S01"), before);
        EXPECT_FALSE(fileExists(folder + "Neu.S01"));
        EXPECT_EQ(w->Doc().HeldFile, folder + "Run1.S01");
    }
    answers_ = {IDNO};
    main_->MMAuftrExitClick();
    QCoreApplication::processEvents();
}

// An order whose file held a quantity beyond 32 bits (read as 0): Save
// asks before it writes the 0, and No ends the command (no Save As). Once
// the quantity is typed anew, Save As and Save write it without a question.
TEST_F(OrderCmdTest, AQuantityReadAs0IsSavedWithoutAQuestionOnceCorrected)
{
    std::string order = readBytes(Order("Run1.S01"));
    order.replace(order.find("\"Pos 1\" 4 8000"), 15, "\"Pos 1\" 4294967296 8000");
    writeBytes(Order("Run1.S01"), order);
    TFormAuftr* w = OpenOrder(Order("Run1.S01"));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text.rfind("Run1.S01 " + LangText("Auftr", "ZahlZuGross") + "\r", 0), 0u);

    messages_.clear();
    const std::size_t asked = titles_.size();
    answers_ = {IDNO};
    main_->MMAuftrSaveClick();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text.rfind("Run1.S01 " + LangText("Auftr", "ZahlZuGrossSpeichern") + "\r", 0), 0u);
    EXPECT_EQ(titles_.size(), asked);
    EXPECT_EQ(readBytes(Order("Run1.S01")), order);

    w->show();
    Probe::STKLGrid(w)->setFocus();
    Probe::STKLGrid(w)->setCurrentCell(0, w->StklPage()->GridColumn(StklStuck));
    QTest::keyClicks(Probe::STKLGrid(w), QStringLiteral("3"));
    QTest::keyClick(Probe::STKLGrid(w), Qt::Key_Return);
    messages_.clear();
    choices_.push_back({Stucklistenpfad + "Korrigiert"});
    main_->MMAuftrSaveAsClick();
    EXPECT_TRUE(messages_.empty()) << messages_.front().text;
    EXPECT_NE(readBytes(Order("Korrigiert.S01")).find("\"Pos 1\" 3 8000"), std::string::npos);
    EXPECT_EQ(w->OrderName(), "Korrigiert");
    main_->MMAuftrSaveClick();
    EXPECT_TRUE(messages_.empty()) << messages_.front().text;
    EXPECT_EQ(titles_.size(), asked + 1);
}

// A Save As that the save refuses with its own reason (a character the
// code page lacks) says that reason alone, not also that the file "cannot
// be created"; one that fails without a reason of its own (a folder standing
// at the first file's name) still says that nothing was saved.
TEST_F(OrderCmdTest, SaveAsThatRefusesSaysWhyOnce)
{
    TFormAuftr* w = OpenOrder(Order("Run1.S01"));
    ASSERT_NE(w, nullptr);
    w->Doc().Ord.Elemente[0]->Teilbez = "Seite Ω";
    messages_.clear();
    choices_.push_back({Stucklistenpfad + "Neu"});
    main_->MMAuftrSaveAsClick();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text.rfind("Neu.S01\r", 0), 0u) << messages_[0].text;
    EXPECT_NE(messages_[0].text.find("Ω"), std::string::npos);
    EXPECT_FALSE(fileExists(Order("Neu.S01")));

    w->Doc().Ord.Elemente[0]->Teilbez = "Seite";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Order("Ordner.S01"))));
    messages_.clear();
    choices_.push_back({Stucklistenpfad + "Ordner"});
    main_->MMAuftrSaveAsClick();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, NotAPlainFileMessage("Ordner.S01"));
}

// A material whose name holds characters the order files' code page
// lacks: Save names the characters and the material, says that the order
// was not saved and that the material is to be renamed, and offers no other
// name, which would not help. A part name's characters still lead to Save
// As, as an order name may be what holds them.
TEST_F(OrderCmdTest, SaveRefusedForAMaterialNameAsksToRenameItAndOffersNoOtherName)
{
    TFormAuftr* w = OpenOrder(Order("Run1.S01"));
    ASSERT_NE(w, nullptr);
    w->Doc().Ord.Elemente[0]->Plakb = "Łódź 19";
    AddMaterialRecordIfMissing(w->Doc().Ord, "Łódź 19");
    const auto before = test::folderBytes(Stucklistenpfad);
    messages_.clear();
    const std::size_t asked = titles_.size();
    main_->MMAuftrSaveClick();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, "Run1.S03\r" + LangText("ERROR", "Zeichensatz1") + " Ł ź\r"
                                     + LangText("ERROR", "MaterialZeichen1") + "\r\"Łódź 19\"\r"
                                     + LangText("ERROR", "NichtGespeichert") + "\r"
                                     + LangText("ERROR", "MaterialZeichen2"));
    EXPECT_EQ(titles_.size(), asked);
    EXPECT_EQ(test::folderBytes(Stucklistenpfad), before);

    // Set back to another material, the row leaves the record of "Łódź 19"
    // unused: it holds nothing, and it no longer stops the save.
    w->Doc().Ord.Elemente[0]->Plakb = "Eiche 19";
    ASSERT_EQ(w->Doc().Ord.Materialien.back()->Material.str(), "Łódź 19");
    messages_.clear();
    main_->MMAuftrSaveClick();
    EXPECT_TRUE(messages_.empty()) << (messages_.empty() ? "" : messages_[0].text);
    EXPECT_EQ(w->Doc().Ord.Materialien.size(), 2u);
    EXPECT_EQ(titles_.size(), asked);
    const auto saved = test::folderBytes(Stucklistenpfad);
    w->Doc().Ord.Elemente[0]->Teilbez = "Seite Ω";
    messages_.clear();
    main_->MMAuftrSaveClick();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].text.find("Ω"), std::string::npos);
    EXPECT_EQ(titles_.size(), asked + 1);
    EXPECT_EQ(test::folderBytes(Stucklistenpfad), saved);
}

TEST_F(OrderCmdTest, OpenReadsEveryFileOfTheOrderAndSaveAsCopiesIt)
{
    TFormAuftr* w = OpenOrder(Order("Run1.S02")); // any file of the order opens all of it
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->OrderName(), "Run1");
    const int rows = w->RowCount();
    EXPECT_GT(rows, 0);
    EXPECT_EQ(w->Doc().Ord.Materialien.size(), 2u);
    EXPECT_TRUE(FileRegistry::instance().isOpen(Order("Run1.S01")));

    // A second window cannot open the order the first one holds, by any
    // of its files.
    const int before = AuftrFormCount;
    for (const char* f : {"Run1.S01", "Run1.S02"}) {
        messages_.clear();
        OpenOrder(Order(f));
        EXPECT_EQ(AuftrFormCount, before) << f;
        EXPECT_TRUE(Said(LangText("FORMMAIN", "Writeprotect1"))) << f;
    }
    EXPECT_EQ(Active(), w);

    // Save as: the order family under the new name, the window keeps it,
    // and its columns stay as wide as the rows made them on opening.
    const auto widths = [&] {
        std::vector<int> out;
        const QTableView* g = Probe::STKLGrid(w);
        for (int c = 0; c < g->model()->columnCount(); ++c)
            out.push_back(g->columnWidth(c));
        return out;
    };
    const std::vector<int> opened = widths();
    messages_.clear();
    choices_.push_back({Stucklistenpfad + "Kopie"});
    main_->MMAuftrSaveAsClick();
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(widths(), opened);
    EXPECT_TRUE(fileExists(Order("Kopie.S01")));
    EXPECT_TRUE(fileExists(Order("Kopie.S02")));
    EXPECT_EQ(w->OrderName(), "Kopie");
    EXPECT_TRUE(FileRegistry::instance().isOpen(Order("Kopie.S01")));
    EXPECT_FALSE(FileRegistry::instance().isOpen(Order("Run1.S01")));

    answers_ = {IDNO};
    main_->MMAuftrExitClick();
    QCoreApplication::processEvents();
    TFormAuftr* copy = OpenOrder(Order("Kopie.S01"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->RowCount(), rows);
}

// The command line opens an order as the Open command does: only the
// order's own files (no backup copy beside them), and not an order another
// window holds.
TEST_F(OrderCmdTest, CommandLineOpensTheOrderAsTheOpenCommandDoes)
{
    TFormAuftr* opened = OpenOrder(Order("Run1.S01"));
    ASSERT_NE(opened, nullptr);
    const int rows = opened->RowCount();
    ASSERT_GT(rows, 0);
    answers_ = {IDNO};
    main_->MMAuftrExitClick();
    QCoreApplication::processEvents();
    ASSERT_EQ(AuftrFormCount, 0);

    writeBytes(Order("Run1.S01.bak"), readBytes(Order("Run1.S01")));
    writeBytes(Order("Run1.S00"), "");
    messages_.clear();
    main_->OpenCommandLineOrder({QStringLiteral("velto_plan"), QString::fromStdString(Order("Run1.S02"))});
    TFormAuftr* w = Active();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(w->OrderName(), "Run1");
    EXPECT_EQ(w->RowCount(), rows);
    EXPECT_EQ(w->Doc().Ord.Materialien.size(), 2u);
    EXPECT_TRUE(FileRegistry::instance().isOpen(Order("Run1.S01")));

    // Held by that window: refused with the message, no second window.
    main_->OpenCommandLineOrder({QStringLiteral("velto_plan"), QString::fromStdString(Order("Run1.S01"))});
    EXPECT_EQ(AuftrFormCount, 1);
    EXPECT_TRUE(Said(Writeprotect1));
    // A collective order is not opened as an order.
    main_->OpenCommandLineOrder({QStringLiteral("velto_plan"), QString::fromStdString(Order("Run1.S00"))});
    EXPECT_EQ(AuftrFormCount, 1);
}

// An order is its family of files: the order dialogs copy, paste and
// delete the companion files with the order file.
TEST_F(OrderCmdTest, OrderDialogsTakeTheWholeFamily)
{
    main_->ChooseFiles = nullptr;
    std::vector<bool> family;
    TZEQTouchDlg::SetResponder([&](TTouchDlgForm& f) {
        family.push_back(f.Component()->CopySameNameFiles);
        f.CancelBtnClick();
    });
    main_->MMAuftroffnenClick();
    main_->MMAMAUFTRDISKClick();
    main_->MMAuftrNeuClick();
    main_->MMAuftrSaveAsClick();
    EXPECT_EQ(family, (std::vector<bool>{true, true, true}));

    // Copy and paste in the order folder gives a second family; deleting
    // its order file takes the companions too.
    const std::string folder = Stucklistenpfad.substr(0, Stucklistenpfad.size() - 1);
    TZEQTouchDlg::SetResponder([&](TTouchDlgForm& f) {
        TShellListView* list = TTouchDlgProbe::ShellListView1(f);
        f.SetTreeViewPfad(folder, TTouchDlgProbe::ShellTreeView1(f));
        int r = list->RowOf("Run1.S01");
        ASSERT_GE(r, 0);
        list->Select({r}, r);
        f.CopyFClick();
        f.PasteClick();
        for (const char* copied : {"Run1(1).S01", "Run1(1).S02", "Run1(1).N01", "Run1(1).Z02"})
            EXPECT_TRUE(fileExists(Order(copied))) << copied;
        r = list->RowOf("Run1(1).S01");
        ASSERT_GE(r, 0);
        list->Select({r}, r);
        f.DeleteClick();
        f.CancelBtnClick();
    });
    main_->MMAuftroffnenClick();
    TZEQTouchDlg::SetResponder({});
    for (const char* gone : {"Run1(1).S01", "Run1(1).S02", "Run1(1).N01", "Run1(1).Z02"})
        EXPECT_FALSE(fileExists(Order(gone))) << gone;
    EXPECT_TRUE(fileExists(Order("Run1.N01")));
}

// A save as that stops (the overwrite question answered No, the file
// refused) leaves the window holding its order's file: no other instance
// opens the order while the window shows it, and the next save saves there
// without asking for a name.
TEST_F(OrderCmdTest, ASaveAsThatStopsKeepsTheWindowsFile)
{
    TFormAuftr* w = OpenOrder(Order("Run1.S01"));
    ASSERT_NE(w, nullptr);
    const std::string old = readBytes(Order("Run1.S01"));
    const std::string held = FileRegistry::canonical(Order("Run1.S01"));
    writeBytes(Order("Alt.S01"), "alt\r\n");
    ::chmod(Order("Alt.S01").c_str(), 0444);
    struct Case {
        const char* name;
        int answer;
        const char* said; // the last message, in part
    };
    for (const Case c : {Case{"Run1", IDNO, "FileExist1"}, Case{"Alt", IDYES, "Writeprotect1"}}) {
        messages_.clear();
        choices_.push_back({Stucklistenpfad + c.name});
        answers_ = {c.answer};
        main_->MMAuftrSaveAsClick();
        ASSERT_FALSE(messages_.empty()) << c.name;
        EXPECT_NE(messages_.back().text.find(LangText("FORMMAIN", c.said)), std::string::npos) << c.name;
        EXPECT_EQ(FileRegistry::instance().filesOf(&w->Doc()), std::vector<std::string>{held}) << c.name;
        EXPECT_FALSE(FileRegistry::instance().mayWrite(Order("Run1.S01"))) << c.name;
        EXPECT_EQ(readBytes(Order("Run1.S01")), old) << c.name;
        EXPECT_EQ(readBytes(Order("Alt.S01")), "alt\r\n") << c.name;
    }

    // The next save writes the order where it was, without a dialog.
    const std::size_t asked = titles_.size();
    w->Doc().Ord.Elemente[0]->stuck += 1;
    messages_.clear();
    main_->MMAuftrSaveClick();
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(titles_.size(), asked);
    EXPECT_NE(readBytes(Order("Run1.S01")), old);
    EXPECT_EQ(w->OrderName(), "Run1");
    ::chmod(Order("Alt.S01").c_str(), 0644);
}

TEST_F(OrderCmdTest, SaveAsOntoAnOrderAnotherWindowHoldsIsRefused)
{
    TFormAuftr* held = OpenOrder(Order("Run1.S01"));
    ASSERT_NE(held, nullptr);
    main_->MMAuftrNeuClick();
    TFormAuftr* w = Active();
    ASSERT_NE(w, held);
    const std::string old = readBytes(Order("Run1.S01"));
    choices_.push_back({Stucklistenpfad + "Run1.S01"});
    answers_ = {IDYES};
    main_->MMAuftrSaveAsClick();
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_EQ(messages_[1].text,
              "Die Datei " + Order("Run1.S01") + "\rwird verwendet und kann nicht überschrieben werden.");
    EXPECT_EQ(messages_[1].caption, ProgName);
    EXPECT_EQ(readBytes(Order("Run1.S01")), old);
    EXPECT_TRUE(fileExists(Order("Run1.S02")));
}

TEST_F(OrderCmdTest, OpenHandlesProtectedMissingAndCollectiveFiles)
{
    // Write-protected, question answered No: opened without a probe.
    ::chmod(Order("Run1.S01").c_str(), 0444);
    ::chmod(Order("Run1.S02").c_str(), 0444);
    answers_ = {IDNO};
    TFormAuftr* w = OpenOrder(Order("Run1.S01"));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].text.find(Writeprotect3), std::string::npos);
    EXPECT_GT(w->RowCount(), 0);
    // Its save cannot write over the protected file: it says why, then
    // asks for a name.
    messages_.clear();
    main_->MMAuftrSaveClick();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, Order("Run1.S01") + " " + Writeprotect1);
    EXPECT_EQ(messages_[0].caption, MsgBoxCaption);
    EXPECT_EQ(titles_.back(), "Auftrag speichern");
    ::chmod(Order("Run1.S01").c_str(), 0644);
    ::chmod(Order("Run1.S02").c_str(), 0644);
    delete w->parentWidget();

    // Opened freely, then one of its files became write-protected: the same.
    w = OpenOrder(Order("Run1.S01"));
    ASSERT_NE(w, nullptr);
    ::chmod(Order("Run1.S02").c_str(), 0444);
    messages_.clear();
    const std::size_t asked = titles_.size();
    main_->MMAuftrSaveClick();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, Order("Run1.S02") + " " + Writeprotect1);
    EXPECT_EQ(titles_.size(), asked + 1);
    ::chmod(Order("Run1.S02").c_str(), 0644);
    delete w->parentWidget();

    // A missing file, answered No: a new untitled order.
    messages_.clear();
    answers_ = {IDNO};
    OpenOrder(Order("Fehlt.S01"));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text.rfind("Fehlt.S01\r" + NotExist1, 0), 0u);
    std::string name;
    Active()->GetOrderFileName(name);
    EXPECT_EQ(name, UnbekanntName);
    EXPECT_FALSE(fileExists(Order("Fehlt.S01")));

    // Answered Yes: the file is created and the order named after it.
    answers_ = {IDYES};
    OpenOrder(Order("Fehlt.S01"));
    EXPECT_TRUE(fileExists(Order("Fehlt.S01")));
    EXPECT_EQ(Active()->OrderName(), "Fehlt");

    // Answered Yes where it cannot be created: the message, and no window
    // is left without an order.
    int count = AuftrFormCount;
    messages_.clear();
    answers_ = {IDYES};
    OpenOrder(prog_ + "Fehlt/Auftrag.S01");
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_EQ(messages_[1].text, NoCreat1 + " Auftrag.S01 " + NoCreat2);
    EXPECT_EQ(AuftrFormCount, count);

    // A collective order stops the command: no window for it or later files.
    writeBytes(Order("Sammel.S00"), "");
    choices_.push_back({Order("Sammel.S00"), Order("Fehlt.S01")});
    main_->MMAuftroffnenClick();
    EXPECT_EQ(AuftrFormCount, count);
}

// An order of more rows than the program holds opens no window, whether
// chosen in the dialog, named on the command line or listed by a
// collective order; the message names its rows and the bound.
TEST_F(OrderCmdTest, AnOrderOfMoreRowsThanTheProgramHoldsOpensNoWindow)
{
    writeBytes(Order("Gross.S01"), test::ShortRowsOrderFile(MaxOrderRows + 1));
    writeBytes(Order("Sammel.S00"),
               "\"Zuta2000\" 1 \"---\" 0 \"\" 100 e\r\nA 1 e\r\nLA \"Gross.S01\" M\"Eiche\" N\"\" e\r\n");
    const std::string refused = TooManyOrderRowsMessage("Gross.S01", MaxOrderRows + 1);
    EXPECT_NE(refused.find(std::to_string(MaxOrderRows + 1)), std::string::npos) << refused;
    EXPECT_NE(refused.find(std::to_string(MaxOrderRows)), std::string::npos) << refused;
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"open command", [&] { OpenOrder(Order("Gross.S01")); }},
        {"command line",
         [&] { main_->OpenCommandLineOrder({QStringLiteral("velto_plan"), QString::fromStdString(Order("Gross.S01"))}); }},
        {"collective order", [&] { EXPECT_EQ(main_->OpenCollectiveOrder(Order("Sammel.S00")), nullptr); }},
    };
    for (const auto& [way, open] : ways) {
        messages_.clear();
        open();
        QCoreApplication::processEvents();
        EXPECT_EQ(AuftrFormCount, 0) << way;
        EXPECT_TRUE(ui().MDIClient->subWindowList().isEmpty()) << way;
        ASSERT_EQ(messages_.size(), 1u) << way;
        EXPECT_EQ(messages_[0].text, refused) << way;
        EXPECT_FALSE(FileRegistry::instance().isOpen(Order("Gross.S01"))) << way;
    }
}

TEST_F(OrderCmdTest, CopyToMediumTakesTheOrderAndItsNCFiles)
{
    const std::string medium = prog_ + "Medium/";
    WriteIniStr("system", "Diskdrive", medium, KonfigDatei);
    for (const char* f : {"Run1#Eiche 19.ncr", "Run1#Eiche 19.ncg", "Run1#Buche 16.ncr", "Other#Eiche 19.ncr"})
        writeBytes(NCDatenPfad + f, f);
    writeBytes(Order("Run1.pdf"), "pdf");
    writeBytes(Order("Run10.S01"), "not this order");

    choices_.push_back({Order("Run1.S01")});
    main_->MMAMAUFTRDISKClick();
    EXPECT_TRUE(messages_.empty());
    for (const char* f : {"Run1.S01", "Run1.S02", "Run1.N01", "Run1.Z02", "Run1.pdf", "Run1#Eiche 19.ncr",
                          "Run1#Eiche 19.ncg", "Run1#Buche 16.ncr"})
        EXPECT_TRUE(fileExists(medium + f)) << f;
    EXPECT_EQ(readBytes(medium + "Run1.S01"), readBytes(Order("Run1.S01")));
    EXPECT_FALSE(fileExists(medium + "Run10.S01"));
    EXPECT_FALSE(fileExists(medium + "Other#Eiche 19.ncr"));

    // Collective orders: only the first chosen is copied, with the programs
    // each line names (those of another order too); an NC name leading out
    // of the NC folder copies nothing.
    writeBytes(prog_ + "secret.ncr", "x");
    writeBytes(NCDatenPfad + "S1#Buche 16.ncr", "S1");
    writeBytes(Order("S1.S00"), "L \"Run1.S01\" \"Eiche 19\" \"Other#Eiche 19\"\r\nL \"x\" \"y\" \"../secret\"\r\n"
                                "L \"Run1.S02\" \"Buche 16\" \"S1#Buche 16\"\r\n");
    writeBytes(Order("S2.S00"), "");
    choices_.push_back({Order("S1.S00"), Order("S2.S00")});
    main_->MMAMAUFTRDISKClick();
    EXPECT_TRUE(fileExists(medium + "S1.S00"));
    EXPECT_TRUE(fileExists(medium + "S1#Buche 16.ncr"));
    EXPECT_EQ(readBytes(medium + "Other#Eiche 19.ncr"), "Other#Eiche 19.ncr");
    EXPECT_FALSE(fileExists(medium + "secret.ncr"));
    EXPECT_FALSE(fileExists(medium + "S2.S00"));

    // A missing medium: the error naming the setting and its folder,
    // nothing copied.
    WriteIniStr("system", "Diskdrive", prog_ + "NoMedium/", KonfigDatei);
    choices_.push_back({Order("Run1.S01")});
    main_->MMAMAUFTRDISKClick();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, "Zugriff verweigert\rDiskettenlaufwerk: " + prog_ + "NoMedium/");
    EXPECT_EQ(messages_[0].caption, NoZugriff);
    EXPECT_FALSE(fileExists(prog_ + "NoMedium/Run1.S01"));

    // A drive letter or nothing configured, and no medium plugged in: said
    // so in as many words.
    main_->RemovableMedia = [] { return std::vector<std::string>(); };
    for (const char* setting : {"A:\\", ""}) {
        messages_.clear();
        WriteIniStr("system", "Diskdrive", setting, KonfigDatei);
        choices_.push_back({Order("Run1.S01")});
        main_->MMAMAUFTRDISKClick();
        ASSERT_EQ(messages_.size(), 1u) << setting;
        EXPECT_EQ(messages_[0].text, "Kein Wechseldatenträger gefunden: bitte einen Datenträger einstecken.")
            << setting;
    }
}

// The medium holds an older copy of the order: a third material, grooves
// and extra machining on material 2, files in other spellings. The order
// copied now has two materials, no companions on material 2 and a window on
// material 1: afterwards the medium holds its files only, and the order
// read there is the one copied, not a mix with the older copy.
TEST_F(OrderCmdTest, ACopyToTheMediumLeavesNoFileOfAnOlderCopy)
{
    const std::string medium = prog_ + "Medium/";
    WriteIniStr("system", "Diskdrive", medium, KonfigDatei);
    auto replaced = [](std::string Text, const std::string& From, const std::string& To) {
        for (std::size_t at = Text.find(From); at != std::string::npos; at = Text.find(From, at + To.size()))
            Text.replace(at, From.size(), To);
        return Text;
    };
    for (const char* f : {"Run1.S01", "Run1.S02", "Run1.N02", "Run1.Z01", "Run1.Z02"})
        writeBytes(medium + f, readBytes(Order(f)));
    writeBytes(medium + "RUN1.N01", readBytes(Order("Run1.N01")));
    writeBytes(medium + "run1.s03", replaced(replaced(readBytes(Order("Run1.S02")), "Buche 16", "Kiefer 19"), "E 12 ", "E 13 "));
    writeBytes(medium + "Run1.z03", replaced(readBytes(Order("Run1.Z02")), "E 12 ", "E 13 "));
    ASSERT_TRUE(std::filesystem::remove(Order("Run1.N02")));
    ASSERT_TRUE(std::filesystem::remove(Order("Run1.Z02")));
    writeBytes(Order("Run1.F01"), "11 1 0 1 1 500 600 300 400 0 1 0\r\n");

    choices_.push_back({Order("Run1.S01")});
    main_->MMAMAUFTRDISKClick();
    EXPECT_TRUE(messages_.empty()) << messages_[0].text;
    std::vector<std::string> onMedium;
    for (const auto& e : std::filesystem::directory_iterator(medium))
        onMedium.push_back(e.path().filename().string());
    std::sort(onMedium.begin(), onMedium.end());
    const std::vector<std::string> order = {"Run1.F01", "Run1.N01", "Run1.S01", "Run1.S02", "Run1.Z01"};
    EXPECT_EQ(onMedium, order);
    for (const std::string& f : order)
        EXPECT_EQ(readBytes(medium + f), readBytes(Order(f))) << f;

    // Opened as the user opens it: every row, groove, window and extra
    // machining as the order has them.
    auto orderText = [&](const std::string& File) {
        TFormAuftr* w = OpenOrder(File);
        std::string text;
        if (!w)
            return text;
        TOrdDat& ord = w->Doc().Ord;
        for (std::size_t k = 0; k < ord.Materialien.size(); ++k)
            text += FormatOrderFile(ord, k) + FormatGrooveFile(ord, k) + FormatWindowFile(ord, k)
                + FormatExtraFile(ord, k);
        return text;
    };
    const std::string copied = orderText(Order("Run1.S01"));
    EXPECT_NE(copied.find("Buche 16"), std::string::npos);
    EXPECT_EQ(orderText(medium + "Run1.S01"), copied);
}

// A drive letter or no setting means the first mounted removable medium;
// a folder is taken as it is.
TEST(RemovableMedium, TargetFolder)
{
    const std::vector<std::string> media = {"/media/werk/STICK", "/media/werk/CARD/"};
    struct Case {
        const char* why;
        const char* configured;
        std::vector<std::string> media;
        const char* target;
    } const cases[] = {
        {"nothing configured", "", media, "/media/werk/STICK/"},
        {"a drive letter", "A:\\", media, "/media/werk/STICK/"},
        {"a bare drive letter", " a: ", media, "/media/werk/STICK/"},
        {"a folder on a drive", "E:\\Auftraege\\", media, "/media/werk/STICK/Auftraege/"},
        {"a folder", "/mnt/usb", media, "/mnt/usb/"},
        {"a folder, no medium", "/mnt/usb/", {}, "/mnt/usb/"},
        {"a drive letter, no medium", "A:\\", {}, ""},
        {"nothing, no medium", "", {}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MediumFolder(c.configured, c.media), c.target) << c.why;
}

TEST_F(OrderCmdTest, ManualIsLookedForInTheLanguageFolder)
{
    std::vector<std::string> opened;
    main_->OpenDocument = [&](const std::string& path) {
        opened.push_back(path);
        return opened.size() == 1;
    };
    WriteIniStr("HELP", "Manual", "Velto.pdf", IniDatei);
    main_->MMHILFEHandbuchClick();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, LangText("Error", "NoManual"));
    EXPECT_EQ(messages_[0].caption, LangText("Error", "Fehler"));

    QDir().mkpath(QString::fromStdString(ProgPfad + "Help/Deutsch"));
    writeBytes(ProgPfad + "Help/Deutsch/Velto.pdf", "%PDF");
    main_->MMHILFEHandbuchClick();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], ProgPfad + "Help/Deutsch/Velto.pdf");
    EXPECT_EQ(messages_.size(), 1u);
    // No program to show it.
    main_->MMHILFEHandbuchClick();
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_EQ(messages_[1].text, LangText("Error", "NoHelpExe"));
}

TEST_F(OrderCmdTest, TheManualSettingReachesNoFileOutsideTheHelpFolder)
{
    std::vector<std::string> opened;
    main_->OpenDocument = [&](const std::string& path) {
        opened.push_back(path);
        return true;
    };
    QDir().mkpath(QString::fromStdString(ProgPfad + "Help/Deutsch/Bilder"));
    writeBytes(ProgPfad + "Help/Deutsch/Bilder/Seite.html", "<p>x</p>");
    writeBytes(ProgPfad + "Geheim.html", "<p>secret</p>");
    std::filesystem::create_symlink(ProgPfad + "Geheim.html", ProgPfad + "Help/Deutsch/Link.html");
    struct Case {
        const char* why;
        const char* manual;
        bool shown;
    };
    const Case cases[] = {
        {"the shipped manual", "Handbuch.html", true},
        {"a page below the language folder", "Bilder/Seite.html", true},
        {"another language's manual, still in Help", "../English/Handbuch.html", true},
        {"up out of Help", "../../Geheim.html", false},
        {"up out of Help into the data folder", "../../Daten/Konfig.txt", false},
        {"an absolute path", "/etc/passwd", false},
        {"a link leading out of Help", "Link.html", false},
        {"a folder, not a file", "Bilder", false},
        {"a drive path from another system", "C:\\Handbuch\\Handbuch.html", false},
    };
    for (const Case& c : cases) {
        opened.clear();
        messages_.clear();
        WriteIniStr("HELP", "Manual", c.manual, IniDatei);
        main_->MMHILFEHandbuchClick();
        EXPECT_EQ(opened.size(), c.shown ? 1u : 0u) << c.why;
        if (!c.shown) {
            ASSERT_EQ(messages_.size(), 1u) << c.why;
            EXPECT_EQ(messages_[0].text, LangText("Error", "NoManual")) << c.why;
        }
    }
}

TEST_F(OrderCmdTest, OrderWindowOpensItsMaterialInAMaterialWindow)
{
    TFormAuftr* w = OpenOrder(Order("Run1.S01"));
    ASSERT_NE(w, nullptr);
    Probe::STKLGrid(w)->setCurrentCell(0, 0);
    const std::string material = w->Doc().Ord.Elemente[0]->Plakb.str();
    w->StklPage()->Material1Click();
    auto* m = qobject_cast<TFormMat*>(main_->ActiveChild());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(MatFormCount, 1);
    EXPECT_EQ(m->FileName(), Materiallistenpfad + material + ".vmf");
    EXPECT_FALSE(m->Mat().Platten.empty());
}

TEST_F(OrderCmdTest, OrderCommandsAreOfferedByTheirRules)
{
    for (const char* item : {"MMAuftrNeu", "MMAuftrOffnen", "MMAuftrSave", "MMAuftrSaveAs", "MMAuftrExit",
                             "MMAMAUFTRDISK", "MMHilfeHandbuch", "MMAuftrImport"})
        EXPECT_TRUE(CommandBuilt(item)) << item;
    EXPECT_FALSE(CommandBuilt("MMMatAkt"));
    main_->resize(1024, 700);
    main_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main_));
    main_->MMAuftrClick();
    EXPECT_TRUE(ui().MMAuftrNeu->isEnabled());
    EXPECT_TRUE(ui().MMAMAUFTRDISK->isEnabled());
    EXPECT_FALSE(ui().MMAuftrSave->isEnabled());
    main_->MMAuftrClick();
    main_->MMAuftrNeuClick();
    main_->MMAuftrClick();
    EXPECT_TRUE(ui().MMAuftrSave->isEnabled());
    EXPECT_FALSE(ui().MMAMAUFTRDISK->isEnabled());
}

} // namespace

TEST_F(OrderCmdTest, AnOrderClosedByItsOwnButtonLeavesTheMaterialWindowInView)
{
    main_->resize(1024, 700);
    main_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main_));
    TFormAuftr* w = OpenOrder(Order("Run1.S01"));
    ASSERT_NE(w, nullptr);
    Probe::STKLGrid(w)->setCurrentCell(0, 0);
    w->StklPage()->Material1Click();
    auto* m = qobject_cast<TFormMat*>(main_->ActiveChild());
    ASSERT_NE(m, nullptr);
    // Back to the order, closed by its X without saving.
    ui().MDIClient->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
    answers_ = {IDNO, IDNO};
    QTest::mouseClick(Probe::ZEQRPanelClickBm8(w), Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_COMPARE(ui().MDIClient->subWindowList().size(), 1);
    auto* frame = qobject_cast<QMdiSubWindow*>(m->parentWidget());
    ASSERT_NE(frame, nullptr);
    QTRY_VERIFY(frame->isMaximized());
    EXPECT_EQ(ui().MDIClient->activeSubWindow(), frame);
    EXPECT_TRUE(m->isVisible());
}
