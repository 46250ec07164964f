// A program folder of its own for each test: a copy of the shipped data,
// the paths computed from it and the shared state reset.
#pragma once

#include "tests/support/ShippedFolderFixture.h"

#include "common/AppState.h"
#include "app/KonfigControls.h"
#include "app/KonfigForm.h"
#include "common/Defaults.h"
#include "common/Ini.h"
#include "common/Language.h"
#include "common/Paths.h"
#include "controls/ZEQBox.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace velto::testing {

class KonfigTest : public ShippedFolderTest {
protected:
    void SetUp() override
    {
        ShippedFolderTest::SetUp();
        if (HasFatalFailure())
            return;
        OfficeMode = true;
        KonfigOpen = false;
        RestartRequest = false;
        RestartTicks = 5;
        InitPaths(folder_);
        ReloadLanguageFile();
        LoadKonfigDefaults(KonfigDatei);
    }

    void TearDown() override
    {
        SetKonfigColorChooser(nullptr);
        ShippedFolderTest::TearDown();
    }
};

} // namespace velto::testing
