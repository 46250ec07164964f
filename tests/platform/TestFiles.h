// Small helpers for tests that work on files in a temporary folder.
#pragma once

#include "tests/support/FileBytes.h"

#include <QTemporaryDir>
#include <fstream>
#include <iterator>
#include <string>

namespace velto::test {

// A temporary folder as a path ending with "/".
struct TempFolder {
    QTemporaryDir dir;
    std::string path() const { return dir.path().toStdString() + "/"; }
    std::string file(const std::string& name) const { return path() + name; }
};

} // namespace velto::test
