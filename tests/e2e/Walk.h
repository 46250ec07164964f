// The user's walk through the program: the real main window on a copy of the
// laid-out program folder (build/bin, with the real kernel library), driven
// by clicks and keys as a user drives it.
#pragma once

#include "tests/support/AppFixture.h"
#include "tests/support/ControlsProbe.h"
#include "tests/support/OrderWindowProbe.h"

#include "app/MatForm.h"
#include "controls/ZEQSeiten.h"
#include "controls/ZEQTouchDlg.h"
#include "order/ResultsPage.h"
#include "order/run/RunController.h"
#include "order/RunPanel.h"
#include "order/StklEditor.h"
#include "print/PPreview.h"
#include "print/PrinterDef.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QSignalSpy>

#include <deque>
#include <filesystem>

namespace velto::testing {

using Probe = TOrderWindowProbe;

class Walk : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        namespace fs = std::filesystem;
        // The program folder as the build lays it out; the order, material
        // and NC folders as shipped (a run by hand may have left files in
        // build/bin).
        fs::copy(VELTO_BIN_DIR, folder_, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        for (const char* sub : {"Auftraege", "Material", "NCDaten"}) {
            fs::remove_all(folder_ + sub);
            fs::copy(std::string(VELTO_SOURCE_DIR) + "/data/" + sub, folder_ + sub, fs::copy_options::recursive);
        }
        AuftrFormCount = 0;
        TZEQBox::SetResponder([this](TZEQMBox& box) {
            messages_.push_back(box.Text());
            if (answers_.empty())
                return IDYES;
            const int a = answers_.front();
            answers_.pop_front();
            return a;
        });
        // The touch file dialog: the name the user types, then OK.
        TZEQTouchDlg::SetResponder([this](TTouchDlgForm& dlg) {
            ++dialogs_;
            if (typed_.empty())
                return;
            if (TTouchDlgProbe::Edit1(dlg)->isEnabled()) {
                // Save: the name typed.
                TTouchDlgProbe::Edit1(dlg)->setFocus();
                TTouchDlgProbe::Edit1(dlg)->selectAll();
                QTest::keyClicks(TTouchDlgProbe::Edit1(dlg), QString::fromStdString(typed_));
            } else {
                // Open: the file touched in the list.
                TShellListView* list = TTouchDlgProbe::ShellListView1(dlg);
                const int row = list->RowOf(typed_);
                EXPECT_GE(row, 0) << typed_;
                list->Select({row}, row);
                dlg.ShellListView1Click();
            }
            QTest::mouseClick(TTouchDlgProbe::OKBtn(dlg), Qt::LeftButton, {}, QPoint(5, 5));
            typed_.clear();
        });
    }

    void TearDown() override
    {
        TZEQTouchDlg::SetResponder(nullptr);
        SetPrintUi(nullptr);
        AppTest::TearDown();
    }

    // The program as started from its folder, shown and active.
    TFormMain* Open()
    {
        Start();
        main_->resize(1280, 960);
        main_->show();
        main_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(main_));
        return main_;
    }

    // A menu command: the bar button, then the item.
    void Menu(TZEQRPanelClickBm* bar, TZEQRPanelClickBm* item)
    {
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(10, 10));
        ASSERT_TRUE(item->isVisible()) << item->objectName().toStdString();
        ASSERT_TRUE(item->isEnabled()) << item->objectName().toStdString();
        QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(10, 10));
    }

    // A touch button clicked.
    static void Click(TZEQRPanelClickBm* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5)); }

    // Text typed key by key into whatever has the focus (a grid's first key
    // opens its cell editor, which takes the rest).
    static void Type(const char* text)
    {
        for (const char* c = text; *c; ++c)
            QTest::keyClick(QApplication::focusWidget(), *c);
    }

    // Saves the active order through the menu and the touch file dialog.
    void SaveOrderAs(const std::string& name)
    {
        typed_ = name;
        Menu(ui().MMAuftr, ui().MMAuftrSaveAs);
    }

    // Opens an order through the menu and the touch file dialog.
    TFormAuftr* OpenOrder(const std::string& name)
    {
        typed_ = name;
        Menu(ui().MMAuftr, ui().MMAuftrOffnen);
        return qobject_cast<TFormAuftr*>(main_->ActiveChild());
    }

    // Runs the optimisation of every material of the order as the user
    // does: the run command, the material panel's start button, then waits
    // for the run's end. True when it succeeded.
    bool RunOrder(TFormAuftr* w)
    {
        Click(Probe::optibutton(w));
        if (w->RunPanel()->isHidden())
            return false;
        Click(Probe::Button3(w));
        if (!w->Run())
            return false;
        QSignalSpy finished(w->Run(), &TRunController::runFinished);
        if (w->Run()->Running() && !finished.wait(120000))
            return false;
        // The panel closes once the run's messages are through.
        if (!QTest::qWaitFor([&] { return w->RunPanel()->isHidden(); }, 10000))
            return false;
        return finished.isEmpty() || finished.front().at(0).toBool();
    }

    // The cutting plans of every material of the order: their count per
    // material, as the results page lists them.
    static std::vector<int> PlansShown(TFormAuftr* w)
    {
        std::vector<int> counts;
        for (int i = 0; i < Probe::Materialien(w)->count(); ++i) {
            Probe::Materialien(w)->setCurrentIndex(i);
            counts.push_back(Probe::SchnittplanBox(w)->count());
        }
        return counts;
    }

    std::string Material(const std::string& name) const { return ReadAll(folder_ + "Material/" + name + ".vmf"); }

    std::vector<std::string> messages_;
    std::deque<int> answers_;
    std::string typed_;
    int dialogs_ = 0;
};

} // namespace velto::testing
