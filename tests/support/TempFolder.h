// A temporary folder as a path ending with "/", removed with everything in
// it when the test ends.
#pragma once

#include <QDir>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace velto::test {

struct TempFolder {
    QTemporaryDir dir;
    std::string path() const { return dir.path().toStdString() + "/"; }
    std::string file(const std::string& name) const { return path() + name; }
    // The names of the plain files in it, sorted by name.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const QString& f : QDir(dir.path()).entryList(QDir::Files, QDir::Name))
            out.push_back(f.toStdString());
        return out;
    }
};

} // namespace velto::test
