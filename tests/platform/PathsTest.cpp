/*
 * Checks how InitPaths fills the global path and unit variables from a temporary program folder,
 * with an optional Konfig.txt under Daten and an optional velto_plan.ini. A helper builds each
 * folder layout, and each test calls InitPaths and then compares the globals. The last test checks
 * ConfiguredFolder alone, with fixed base and program folders.
 */
#include "TestFiles.h"

#include "common/Paths.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace velto;
using velto::test::TempFolder;
using velto::test::writeBytes;

namespace {

// An empty konfig or ini string means that file is not created, so the defaults take effect.
void makeProgramFolder(const TempFolder& tmp, const std::string& konfig, const std::string& ini = "")
{
    QDir(QString::fromStdString(tmp.path())).mkpath("Daten");
    QDir(QString::fromStdString(tmp.path())).mkpath("SPRACHEN");
    if (!konfig.empty())
        writeBytes(tmp.file("Daten/Konfig.txt"), konfig);
    if (!ini.empty())
        writeBytes(tmp.file("velto_plan.ini"), ini);
}

} // namespace

TEST(Paths, WithoutConfigurationEveryFolderIsTheProgramFolder)
{
    TempFolder tmp;
    makeProgramFolder(tmp, "");
    // ProgPfad is expected to equal tmp.path(), which the other expectations join directly with
    // "Daten/", so InitPaths must add the trailing "/" itself.
    InitPaths(tmp.dir.path().toStdString()); // without the trailing "/"
    const std::string p = tmp.path();
    EXPECT_EQ(ProgPfad, p);
    EXPECT_EQ(DatenPfad, p + "Daten/");
    EXPECT_EQ(IniDatei, p + "velto_plan.ini");
    EXPECT_EQ(KonfigDatei, p + "Daten/Konfig.txt");
    EXPECT_EQ(DesktopPfad, p + "Daten/Tabellen.desk");
    EXPECT_EQ(StatusDatei, p + "Daten/Status.txt");
    EXPECT_EQ(PrintKopfDatei, p + "Daten/PrintKopf.txt");
    EXPECT_EQ(ImagesPfad, p + "Images/");
    EXPECT_EQ(SprachenPfad, p + "SPRACHEN/");
    EXPECT_EQ(TreiberPfad, p + "Treiber/");
    EXPECT_EQ(SprachDatei, p + "SPRACHEN/Deutsch.txt");
    EXPECT_EQ(NCDatenPfad, p + "NCDaten/");
    // None of these five folders is configured, so each one falls back to the program folder.
    for (const std::string* folder : {&Stucklistenpfad, &Materiallistenpfad, &ImportPfad, &Datenexportpfad, &Modulpfad})
        EXPECT_EQ(*folder, p);
    EXPECT_EQ(Masseinheit, 0);
    EXPECT_EQ(MassDezimal, 1);
    EXPECT_EQ(MassText, "mm");
}

TEST(Paths, ConfiguredFoldersOnLinux)
{
    TempFolder tmp;
    const std::string p = tmp.path();
    makeProgramFolder(tmp,
                      "[System]\r\n"
                      "Stucklistenpfad=\r\n"                // empty: the program folder, never "/"
                      "Materiallistenpfad=Material\r\n"     // relative: under the program folder
                      "ImportPfad=C:\\Import\\\r\n"         // a Windows drive: not meaningful here
                      "Datenexportpfad=" + p + "Export\r\n" // absolute, "/" appended
                      "Modulpfad=Module\\Sub\\\r\n"         // backslashes from Windows
                      "NCDateienpfad=/anderswo/\r\n"        // no effect
                      "DesktopPfad=Daten\\meine.DESK\r\n"
                      "Masseinheit=2\r\n",
                      "[SPRACHE]\r\nAktSpracheFile=english.TXT\r\n");
    // These files on disk differ in letter case from the configured "meine.DESK" and
    // "english.TXT", and the results use the disk's spelling.
    writeBytes(p + "Daten/Meine.desk", "");
    writeBytes(p + "SPRACHEN/English.txt", "");
    InitPaths(p);
    EXPECT_EQ(Stucklistenpfad, p);
    EXPECT_EQ(Materiallistenpfad, p + "Material/");
    EXPECT_EQ(ImportPfad, p);
    EXPECT_EQ(Datenexportpfad, p + "Export/");
    EXPECT_EQ(Modulpfad, p + "Module/Sub/");
    // NCDatenPfad stays the program folder's NCDaten even though NCDateienpfad is set to
    // "/anderswo/".
    EXPECT_EQ(NCDatenPfad, p + "NCDaten/");
    EXPECT_EQ(DesktopPfad, p + "Daten/Meine.desk"); // found without regard to case
    EXPECT_EQ(SprachDatei, p + "SPRACHEN/English.txt");
    // Any unit value but 0 is inches, for conversions and formatting alike.
    EXPECT_EQ(Masseinheit, 1);
    EXPECT_EQ(MassDezimal, 3);
    EXPECT_EQ(MassText, "inch");
}

TEST(Paths, DesktopFileThatDoesNotExist)
{
    TempFolder tmp;
    makeProgramFolder(tmp, "[System]\nDesktopPfad=/gibt/es/nicht.desk\n");
    InitPaths(tmp.path());
    // The configured desktop file does not exist, so the default Daten/Tabellen.desk is kept.
    EXPECT_EQ(DesktopPfad, tmp.path() + "Daten/Tabellen.desk");
}

TEST(Paths, ConfiguredFolderRule)
{
    const struct {
        const char* value;
        const char* result;
    } cases[] = {
        {"", "/prog/"},         {"   ", "/prog/"},     {"C:\\Stkl\\", "/prog/"}, {"c:", "/prog/"},
        {"\\\\server\\share", "/prog/"},                 {"/data/orders", "/data/orders/"},
        {"/data/orders/", "/data/orders/"},              {"orders", "/base/orders/"},
        {"..\\orders", "/orders/"},                      {"\\Stkl", "/Stkl/"},
    };
    // Relative values resolve under the second argument, while blank, drive and UNC values give
    // the third. For example, "..\\orders" becomes "/base/../orders" and then "/orders/".
    for (const auto& c : cases)
        EXPECT_EQ(ConfiguredFolder(c.value, "/base/", "/prog/"), c.result) << c.value;
}
