// A temporary folder as a path ending with "/", removed with everything in
// it when the test ends.
#pragma once

#include <QTemporaryDir>

#include <string>

namespace velto::test {

struct TempFolder {
    QTemporaryDir dir;
    std::string path() const { return dir.path().toStdString() + "/"; }
    std::string file(const std::string& name) const { return path() + name; }
};

} // namespace velto::test
