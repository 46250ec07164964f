// Helpers shared by the order-file tests: a temporary folder with the
// fixtures copied into it, file bytes and a message box that records what
// it was asked and answers as told (tests/support/RecordingUi.h).
#pragma once

#include "tests/support/FileBytes.h"
#include "tests/support/RecordingUi.h"
#include "tests/support/TempFolder.h"

#include <QDir>

#include <string>

namespace velto::test {

inline std::string fixtureDir()
{
    return std::string(VELTO_TEST_DIR) + "/fixtures/";
}

// Copies every file of a fixture folder into Folder.
inline void copyFixtures(const TempFolder& Folder, const std::string& Sub)
{
    QDir src(QString::fromStdString(fixtureDir() + Sub));
    for (const QString& f : src.entryList(QDir::Files))
        writeBytes(Folder.file(f.toStdString()), readBytes(src.filePath(f).toStdString()));
}

} // namespace velto::test
