// The import command offers the installed drivers as the dialog's filters,
// the configured driver first.
#include "app/MainForm.h"
#include "common/Paths.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

using namespace velto;

namespace {

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

TEST(ImportCommand, DriversAreOfferedConfiguredFirstThenByName)
{
    QTemporaryDir dir;
    const std::string prog = dir.path().toStdString() + "/";
    QDir().mkpath(QString::fromStdString(prog + "Daten"));
    QDir().mkpath(QString::fromStdString(prog + "Treiber"));
    writeFile(prog + "Treiber/alpha.ueb", "[Daten]\r\nName=Alpha CSV\r\nStkliste=C:\\Listen\\*.csv\r\n");
    writeFile(prog + "Treiber/Beta.ueb", "[Daten]\r\nName=Beta\r\nStkliste=*.txt\r\n");
    writeFile(prog + "Treiber/notes.txt", "not a driver");
    writeFile(prog + "Daten/Konfig.txt", "[System]\r\nTreiber=Beta.ueb\r\n");
    InitPaths(prog);

    const std::vector<TImportChoice> choices = ImportDriverChoices();
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[0].File, "Beta.ueb");
    EXPECT_EQ(choices[0].Filter, "Beta|*.txt");
    EXPECT_EQ(choices[1].File, "alpha.ueb");
    EXPECT_EQ(choices[1].Filter, "Alpha CSV|*.csv"); // only the file-name part of the pattern

    // A configured name that leaves the driver folder is not offered first.
    writeFile(prog + "Daten/Konfig.txt", "[System]\r\nTreiber=../Daten/Konfig.txt\r\n");
    const std::vector<TImportChoice> plain = ImportDriverChoices();
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain[0].File, "alpha.ueb");
}
