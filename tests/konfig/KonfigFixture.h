// A program folder of its own for each test: a copy of the shipped data,
// the paths computed from it and the shared state reset.
#pragma once

#include "tests/support/FileBytes.h"

#include "common/AppState.h"
#include "app/KonfigControls.h"
#include "app/KonfigForm.h"
#include "common/Defaults.h"
#include "common/Ini.h"
#include "common/Language.h"
#include "common/Paths.h"
#include "controls/ZEQBox.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace velto::testing {

inline std::string ReadAll(const std::string& path) { return test::readBytes(path); }

inline void WriteAll(const std::string& path, const std::string& bytes) { test::writeBytes(path, bytes); }

class KonfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        folder_ = dir_.path().toStdString() + "/";
        std::filesystem::copy(std::string(VELTO_SOURCE_DIR) + "/data", folder_,
                              std::filesystem::copy_options::recursive);
        OfficeMode = true;
        KonfigOpen = false;
        RestartRequest = false;
        RestartTicks = 5;
        InitPaths(folder_);
        ReloadLanguageFile();
        LoadKonfigDefaults(KonfigDatei);
        answers_ = 0;
        TZEQBox::SetResponder([this](TZEQMBox& box) {
            lastMessage_ = box.Text();
            ++answers_;
            return answer_;
        });
    }

    void TearDown() override
    {
        TZEQBox::SetResponder(nullptr);
        SetKonfigColorChooser(nullptr);
        ReloadLanguageFile();
    }

    std::string Konfig() const { return folder_ + "Daten/Konfig.txt"; }

    QTemporaryDir dir_;
    std::string folder_;
    int answer_ = IDNO;
    int answers_ = 0;
    std::string lastMessage_;
};

} // namespace velto::testing
