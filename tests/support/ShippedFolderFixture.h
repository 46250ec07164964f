// A program folder of its own for each test, a copy of the shipped data,
// and message boxes answered with answer_, the last one's text kept.
#pragma once

#include "tests/support/FileBytes.h"

#include "common/Language.h"
#include "controls/ZEQBox.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace velto::testing {

inline std::string ReadAll(const std::string& path) { return test::readBytes(path); }

inline void WriteAll(const std::string& path, const std::string& bytes) { test::writeBytes(path, bytes); }

class ShippedFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        folder_ = dir_.path().toStdString() + "/";
        std::filesystem::copy(std::string(VELTO_SOURCE_DIR) + "/data", folder_,
                              std::filesystem::copy_options::recursive);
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
