// A program folder of its own for each test: a copy of the shipped data,
// and the shared state of the main window reset.
#pragma once

#include "tests/support/FileBytes.h"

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
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace velto::testing {

inline std::string ReadAll(const std::string& path) { return test::readBytes(path); }

inline void WriteAll(const std::string& path, const std::string& bytes) { test::writeBytes(path, bytes); }

class AppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        folder_ = dir_.path().toStdString() + "/";
        std::filesystem::copy(std::string(VELTO_SOURCE_DIR) + "/data", folder_,
                              std::filesystem::copy_options::recursive);
        OfficeMode = true;
        MatFormCount = MatStammCount = 0;
        KonfigOpen = InfoOpen = false;
        RestartRequest = false;
        RestartTicks = 0;
        RestartAfterExit = false;
        WindowSized = false;
        MailAdressen.clear();
        answers_ = 0;
        TZEQBox::SetResponder([this](TZEQMBox& box) {
            lastMessage_ = box.Text();
            ++answers_;
            return answer_;
        });
    }

    void TearDown() override
    {
        delete main_;
        main_ = nullptr;
        TZEQBox::SetResponder(nullptr);
        ReloadLanguageFile();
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

    std::string Konfig() const { return folder_ + "Daten/Konfig.txt"; }

    QTemporaryDir dir_;
    std::string folder_;
    TFormMain* main_ = nullptr;
    int answer_ = IDNO;
    int answers_ = 0;
    std::string lastMessage_;
};

} // namespace velto::testing
