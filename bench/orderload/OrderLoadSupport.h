// What the order-opening benchmarks share: a program folder of the
// shipped data and a recorder of the readings' messages.
#pragma once

#include "common/Defaults.h"
#include "common/Language.h"
#include "common/Paths.h"
#include "order/files/OrderUi.h"

#include <QTemporaryDir>

#include <filesystem>
#include <string>

namespace velto {

// The message boxes of a reading, answered OK: how many, and the first.
struct Messages : TOrderUi {
    int count = 0;
    std::string first;
    int MessageBox(const std::string& Text, const std::string&, int) override
    {
        if (count++ == 0)
            first = Text;
        return IdOk;
    }
};

// A program folder for the reading: a copy of the shipped data, whose
// language file gives the messages their texts.
inline void programFolder(const QTemporaryDir& Dir)
{
    const std::string root = Dir.path().toStdString() + "/";
    std::filesystem::copy(VELTO_SOURCE_DIR "/data", root, std::filesystem::copy_options::recursive);
    for (const char* sub : {"Auftraege", "Material", "NCDaten"})
        std::filesystem::create_directories(root + sub);
    InitPaths(root);
    ReloadLanguageFile();
    LoadSharedMessageTexts();
    LoadKonfigDefaults(KonfigDatei);
}

} // namespace velto
