// Helpers shared by the order-file tests: a temporary folder, file bytes and
// a message box that records what it was asked and answers as told
// (tests/support/RecordingUi.h).
#pragma once

#include "tests/support/FileBytes.h"
#include "tests/support/RecordingUi.h"


#include <QDir>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace velto::test {

inline std::string fixtureDir()
{
    return std::string(VELTO_TEST_DIR) + "/fixtures/";
}

struct TempFolder {
    QTemporaryDir dir;
    std::string path() const { return dir.path().toStdString() + "/"; }
    std::string file(const std::string& name) const { return path() + name; }
    // Copies every file of a fixture folder into this folder.
    void copyFixtures(const std::string& sub) const
    {
        QDir src(QString::fromStdString(fixtureDir() + sub));
        for (const QString& f : src.entryList(QDir::Files))
            writeBytes(file(f.toStdString()), readBytes(src.filePath(f).toStdString()));
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const QString& f : QDir(dir.path()).entryList(QDir::Files, QDir::Name))
            out.push_back(f.toStdString());
        return out;
    }
};

} // namespace velto::test
