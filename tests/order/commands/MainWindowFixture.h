// The main window on a program folder of the test's own, for the order
// commands. Each fixture fills the folder and answers file choices through
// ChooseFiles; message boxes are answered here, with answers_ in turn and
// then OK, and what they said is kept in messages_.
#pragma once

#include "app/MainForm.h"
#include "tests/support/MainWindowAccess.h"
#include "common/AppState.h"
#include "common/Language.h"
#include "common/Paths.h"
#include "controls/ZEQBox.h"
#include "controls/ZEQTouchDlg.h"
#include "order/AuftrForm.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace velto::test {

struct Message {
    std::string text, caption;
};

class MainWindowTest : public ::testing::Test {
protected:
    // The main window on prog_, once the fixture has filled the folder.
    void StartMainWindow()
    {
        OfficeMode = true;
        AuftrFormCount = 0;
        MatFormCount = MatStammCount = 0;
        KonfigOpen = InfoOpen = false;
        TZEQBox::SetResponder([this](TZEQMBox& box) {
            messages_.push_back({box.Text(), box.Caption()});
            if (answers_.empty())
                return IDOK;
            const int a = answers_.front();
            answers_.pop_front();
            return a;
        });
        main_ = new TFormMain(prog_);
        main_->setAttribute(Qt::WA_DeleteOnClose, false);
        ui().Timer1->stop();
        ui().Timer2->stop();
    }

    void TearDown() override
    {
        if (main_) {
            for (QMdiSubWindow* sw : ui().MDIClient->subWindowList())
                delete sw;
            delete main_;
        }
        TZEQBox::SetResponder(nullptr);
        TZEQTouchDlg::SetResponder({});
        ReloadLanguageFile();
    }

    // The controls of the window under test.
    TMainControls& ui() const { return testing::Ui(main_); }

    std::string Order(const std::string& name) const { return Stucklistenpfad + name; }
    TFormAuftr* Active() const { return qobject_cast<TFormAuftr*>(main_->ActiveChild()); }
    bool Said(const std::string& part) const
    {
        for (const Message& m : messages_)
            if (m.text.find(part) != std::string::npos)
                return true;
        return false;
    }

    QTemporaryDir dir_;
    std::string prog_ = dir_.path().toStdString() + "/";
    TFormMain* main_ = nullptr;
    std::vector<Message> messages_;
    std::deque<int> answers_;
};

} // namespace velto::test
