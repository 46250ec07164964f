// A program folder of its own for each test: a copy of the shipped data,
// and the shared state of the main window reset.
#pragma once

#include "tests/support/ShippedFolderFixture.h"

#include "common/AppState.h"
#include "app/MainForm.h"
#include "app/QtTranslations.h"
#include "tests/support/MainWindowAccess.h"
#include "common/Ini.h"
#include "common/Language.h"
#include "common/Paths.h"
#include "controls/ZEQBox.h"
#include "order/AuftrForm.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace velto::testing {

class AppTest : public ShippedFolderTest {
protected:
    void SetUp() override
    {
        ShippedFolderTest::SetUp();
        OfficeMode = true;
        MatFormCount = MatStammCount = 0;
        KonfigOpen = InfoOpen = false;
        RestartRequest = false;
        RestartTicks = 0;
        RestartAfterExit = false;
        WindowSized = false;
        MailAdressen.clear();
    }

    void TearDown() override
    {
        delete main_;
        main_ = nullptr;
        ShippedFolderTest::TearDown();
        // Qt's own texts back in English for the next test.
        UseQtTranslations(std::string());
    }

    // The main window on the test folder, its timers stopped so that the
    // tests drive them.
    TFormMain* Start()
    {
        main_ = new TFormMain(folder_);
        main_->setAttribute(Qt::WA_DeleteOnClose, false);
        ui().Timer1->stop();
        ui().Timer2->stop();
        main_->Arguments = QStringList{QStringLiteral("velto_plan")};
        return main_;
    }

    // Shown at a usable size and active, so that focus moves as it would.
    void ShowActive()
    {
        main_->resize(1024, 700);
        main_->show();
        main_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main_));
    }

    // The controls of the window under test.
    TMainControls& ui() const { return Ui(main_); }

    TFormMain* main_ = nullptr;
};

} // namespace velto::testing
