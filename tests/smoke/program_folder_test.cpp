#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

// The build lays out a runnable program folder: the three deliverables and
// the shipped data side by side.
TEST(ProgramFolder, HoldsBinariesAndData)
{
    const QDir bin(QStringLiteral(VELTO_BIN_DIR));
    for (const char* name : {"velto_plan", "libKalvi.so", "KXDAT2CSV"})
        EXPECT_TRUE(QFileInfo::exists(bin.filePath(QString::fromLatin1(name)))) << name;
    for (const char* dir : {"Daten", "SPRACHEN", "Treiber", "NCDaten", "Images", "Help"})
        EXPECT_TRUE(QFileInfo(bin.filePath(QString::fromLatin1(dir))).isDir()) << dir;
}
