// The material master import on a program folder of its own: the files it
// writes, the sections it takes, and the masters it refuses.
#include "tests/support/CaseInsensitiveFolder.h"
#include "tests/support/MatDatLines.h"
#include "tests/support/OtherProcess.h"
#include "tests/support/ShippedData.h"
#include "app/MainForm.h"
#include "exchange/MatDatImport.h"
#include "common/Defaults.h"
#include "common/Ini.h"
#include "common/Language.h"
#include "common/Paths.h"
#include "common/Units.h"
#include "materials/MaterialFile.h"
#include "controls/ZEQBox.h"
#include "platform/FileGroup.h"
#include "platform/FileRegistry.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"
#include "tests/support/MainWindowAccess.h"

#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/resource.h>

#include <sys/stat.h>

namespace velto {
namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void WriteAll(const std::string& path, const std::string& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
}

// Lines joined with LF (the reader takes LF and CR LF alike).
std::string Lines(std::initializer_list<const char*> lines, const char* end = "\n")
{
    std::string s;
    for (const char* l : lines)
        s += std::string(l) + end;
    return s;
}

const std::string FullMaster = Lines({
    "****////****Head",
    "Werk Nord",
    "Stand 2026-12-01",
    "****////****Mat",
    "NSpanplatte",
    "S180",
    "M1 28000 20700 50",
    "M2 41000 20700 0",
    "Xignored",
    "****////****Mat",
    "N  MDF roh  ",
    "S 185,5",
    "M1 28000 20700 10",
    "****////****Kant",
    "Kante 1 weiss",
    "Kante 2 Buche",
    "****////****Konfig",
    "[System]",
    "Stucklistenpfad=C:\\Fremd\\Auftraege",
    "Materiallistenpfad=C:\\Fremd\\Material",
    "NCDateienpfad=C:\\Fremd\\NC",
    "Masseinheit=1",
    "[Maschine]",
    "maxLange=4200",
    "****////****",
});

class MatDatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        folder_ = dir_.path().toStdString() + "/";
        test::copyShippedDataWithoutSample(folder_);
        std::filesystem::create_directories(folder_ + "Material");
        InitPaths(folder_);
        SetDecimalSeparator(",");
        mat_ = Materiallistenpfad;
        WriteAll(mat_ + "Alt.vmf", "O2 0\r\n");
        WriteAll(mat_ + "spanplatte.vmf", "O2 0\r\n"); // another spelling of a new name
        WriteAll(KantenDatei, "alte Kante\r\n");
        konfigBefore_ = ReadAll(KonfigDatei);
    }

    void TearDown() override { SetDecimalSeparator("."); }

    std::string Master(const std::string& bytes, const std::string& name = "Stamm.MATDAT")
    {
        WriteAll(folder_ + name, bytes);
        return folder_ + name;
    }

    // Nothing in the program folder changed by the import.
    void ExpectUnchanged()
    {
        EXPECT_EQ(listFilesNoCase(mat_, "*.vmf"), (std::vector<std::string>{"Alt.vmf", "spanplatte.vmf"}));
        EXPECT_EQ(ReadAll(KantenDatei), "alte Kante\r\n");
        EXPECT_EQ(ReadAll(KonfigDatei), konfigBefore_);
    }

    QTemporaryDir dir_;
    std::string folder_, mat_, konfigBefore_;
};

TEST_F(MatDatTest, FullMasterReplacesMaterialsEdgesAndKonfig)
{
    const TMatDatResult r = ImportMatDat(Master(FullMaster));
    ASSERT_EQ(r.Status, TMatDatStatus::Imported);

    // Exactly the new material files; the old ones (also the other spelling) are gone.
    EXPECT_EQ(listFilesNoCase(mat_, "*.vmf"), (std::vector<std::string>{"MDF roh.vmf", "Spanplatte.vmf"}));
    EXPECT_EQ(ReadAll(mat_ + "Spanplatte.vmf"), "O9999 180\r\nM1 28000 20700 50\r\nM2 41000 20700 0\r\n");
    // A fraction of a tenth with the system's decimal separator.
    EXPECT_EQ(ReadAll(mat_ + "MDF roh.vmf"), "O9999 185,5\r\nM1 28000 20700 10\r\n");

    EXPECT_EQ(ReadAll(KantenDatei), "Kante 1 weiss\r\nKante 2 Buche\r\n");

    // Konfig.txt: the master's lines, but the machine's own folders and unit.
    EXPECT_EQ(ReadIniInt("Maschine", "maxLange", 0, KonfigDatei), 4200);
    EXPECT_EQ(ReadIniStr("System", "Stucklistenpfad", "", KonfigDatei), Stucklistenpfad);
    EXPECT_EQ(ReadIniStr("System", "Materiallistenpfad", "", KonfigDatei), Materiallistenpfad);
    EXPECT_EQ(ReadIniStr("System", "NCDateienpfad", "", KonfigDatei), NCDatenPfad);
    EXPECT_EQ(ReadIniStr("System", "ImportPfad", "", KonfigDatei), ImportPfad);
    EXPECT_EQ(ReadIniStr("System", "Datenexportpfad", "", KonfigDatei), Datenexportpfad);
    EXPECT_EQ(ReadIniInt("System", "Masseinheit", 9, KonfigDatei), 0);
    const std::string konfig = ReadAll(KonfigDatei);
    EXPECT_EQ(konfig.rfind("[System]\r\n", 0), 0u);
    EXPECT_EQ(konfig.find("C:\\Fremd"), std::string::npos);
    EXPECT_NE(konfig.find("[Maschine]\r\nmaxLange=4200\r\n"), std::string::npos);

    EXPECT_EQ(r.Message, "Der Materialstamm:\r\rWerk Nord\rStand 2026-12-01\r\rwurde erfolgreich importiert!!!");
}

// The machine's mode, keyboard and medium are its own: the master's values
// do not replace them, and a key the machine never set stays unset.
TEST_F(MatDatTest, MachineKeepsItsModeKeyboardAndMedium)
{
    WriteIniStr("System", "OfficeMode", "0", KonfigDatei);
    WriteIniStr("System", "Touchkeyboard", "True", KonfigDatei);
    WriteIniStr("System", "Diskdrive", "/media/werk/STICK/", KonfigDatei);
    std::string master = FullMaster;
    const std::string systemKeys = "[System]\nOfficeMode=1\nTouchkeyboard=False\nDiskdrive=A:\\\n";
    master.replace(master.find("[System]\n"), 9, systemKeys);
    ASSERT_EQ(ImportMatDat(Master(master)).Status, TMatDatStatus::Imported);
    EXPECT_EQ(ReadIniInt("System", "OfficeMode", 1, KonfigDatei), 0);
    EXPECT_TRUE(ReadIniBool("System", "Touchkeyboard", false, KonfigDatei));
    EXPECT_EQ(ReadIniStr("System", "Diskdrive", "", KonfigDatei), "/media/werk/STICK/");

    // Now the machine has no medium set: the master's drive letter is not
    // taken over either.
    WriteAll(KonfigDatei, "[System]\r\nOfficeMode=0\r\n");
    ASSERT_EQ(ImportMatDat(Master(master)).Status, TMatDatStatus::Imported);
    EXPECT_EQ(ReadIniStr("System", "Diskdrive", "unset", KonfigDatei), "");
    EXPECT_EQ(ReadIniInt("System", "OfficeMode", 1, KonfigDatei), 0);
    EXPECT_FALSE(ReadIniBool("System", "Touchkeyboard", false, KonfigDatei));
}

TEST_F(MatDatTest, SectionRules)
{
    // CR LF lines; a lower-case Mat start with blanks; a bare delimiter ends
    // a section without starting one; a Mat after Kant and after Konfig is
    // not taken; a Mat without N gives a nameless material.
    TMatDatMaster m;
    ReadMatDatLines({"vorher",
                     "****////****HEAD",
                     "Kopf",
                     "  ****////****Kant", // blanks before it: a head line, no delimiter
                     "****////****",
                     "  ****////****mat  ",
                     "NEiche",
                     "****////****",
                     "NDazwischen",
                     "****////****Mat",
                     "S190",
                     "****////****Kant",
                     "K1",
                     "****////****Mat",
                     "NNachKant",
                     "****////****Konfig",
                     "[A]",
                     "****////****Mat",
                     "NNachKonfig",
                     "****////****"},
                    m);
    EXPECT_EQ(m.Head, (std::vector<std::string>{"Kopf", "  ****////****Kant"}));
    ASSERT_EQ(m.Mats.size(), 2u);
    EXPECT_EQ(m.Mats[0].Name, "Eiche");
    EXPECT_EQ(m.Mats[1].Name, "");
    EXPECT_EQ(m.Mats[1].Materialstarke, Currency::fromInt(19));
    EXPECT_EQ(m.Kant, std::vector<std::string>{"K1"});
    EXPECT_EQ(m.Konfig, std::vector<std::string>{"[A]"});

    // A Kant line ending in Mat is not examined as Mat; the Konfig start
    // after it still counts.
    TMatDatMaster k;
    ReadMatDatLines({"****////****Head", "****////****Kant", "K", "****////****Mat", "NX",
                     "****////****Konfig", "C"},
                    k);
    EXPECT_TRUE(k.Mats.empty());
    EXPECT_EQ(k.Konfig, std::vector<std::string>{"C"});
}

TEST_F(MatDatTest, BadNamesAreSkippedAndNeverLeaveTheFolder)
{
    const TMatDatResult r = ImportMatDat(Master(Lines(
        {"****////****Head", "H", "****////****Mat", "N../Ausserhalb", "S10", "****////****Mat", "NA/B",
         "****////****Mat", "S10", "****////****Mat", "NGut", "S10", "****////****Mat", "NGUT", "S20",
         "****////****Mat", "N..", "****////****Mat", "NA\\B"},
        "\r\n")));
    ASSERT_EQ(r.Status, TMatDatStatus::Imported);
    // Each is named with the reason instead of the plain success, the
    // first three in full and the others counted.
    EXPECT_EQ(r.Skipped.size(), 5u);
    EXPECT_EQ(r.Message, "Der Materialstamm:\rH\rwurde importiert, ohne diese Materialien:\r"
                         "\"../Ausserhalb\": kein gültiger Dateiname\r\"A/B\": kein gültiger Dateiname\r"
                         "\"\": kein gültiger Dateiname\r(+2 weitere)");
    EXPECT_EQ(listFilesNoCase(mat_, "*.vmf"), std::vector<std::string>{"Gut.vmf"});
    EXPECT_FALSE(std::filesystem::exists(folder_ + "Ausserhalb.vmf"));
    // Two spellings of one name: the first spelling, the later content, as a second write would give.
    EXPECT_EQ(ReadAll(mat_ + "Gut.vmf"), "O9999 20\r\n");
    // No Kant and no Konfig section: empty edge list, Konfig.txt with the machine's keys only.
    EXPECT_EQ(ReadAll(KantenDatei), "");
    EXPECT_EQ(ReadIniInt("System", "Masseinheit", 9, KonfigDatei), 0);
    EXPECT_EQ(ReadIniStr("System", "Materiallistenpfad", "", KonfigDatei), Materiallistenpfad);
}

// A material whose file cannot be made (a name too long for the folder, a
// folder or a pipe standing at its name) is left out and named with the
// reason; the rest of the master goes in whole, and the old files go.
TEST_F(MatDatTest, AMaterialWhoseFileCannotBeMadeIsSkippedAndTheRestImported)
{
    const std::string longName(260, 'L');
    const std::string notAFile = "statt der Datei steht dort ein Ordner oder Gerät";
    struct Case {
        const char* why;
        std::string name;
        std::string shown;
        std::function<void(const std::string& Path)> block;
        std::string reason;
    } const cases[] = {
        {"a name of 260 characters", longName, std::string(24, 'L') + "\u2026", [](const std::string&) {},
         std::strerror(ENAMETOOLONG)},
        {"a folder at its name", "Buche", "Buche",
         [](const std::string& Path) { std::filesystem::create_directory(Path); }, notAFile},
        {"a pipe at its name", "Ahorn", "Ahorn", [](const std::string& Path) { ::mkfifo(Path.c_str(), 0600); },
         notAFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string blocked = mat_ + c.name + ".vmf";
        c.block(blocked);
        std::string master = FullMaster;
        master.insert(master.find("****////****Kant"), "****////****Mat\nN" + c.name + "\nS190\nM1 1 1 1\n");
        const TMatDatResult r = ImportMatDat(Master(master));
        ASSERT_EQ(r.Status, TMatDatStatus::Imported);
        EXPECT_EQ(listFilesNoCase(mat_, "*.vmf"), (std::vector<std::string>{"MDF roh.vmf", "Spanplatte.vmf"}));
        EXPECT_EQ(ReadAll(KantenDatei), "Kante 1 weiss\r\nKante 2 Buche\r\n");
        EXPECT_EQ(r.Message, "Der Materialstamm:\rWerk Nord\rStand 2026-12-01\r"
                             "wurde importiert, ohne diese Materialien:\r\""
                                 + c.shown + "\": " + c.reason);
        std::error_code nothingThere;
        std::filesystem::remove(blocked, nothingThere);
    }
}

// The message of a master imported without some materials is not one the
// import always shows in German: in English it is English throughout.
TEST_F(MatDatTest, AMasterImportedWithoutAMaterialSaysSoWhollyInTheActiveLanguage)
{
    const LanguageFileScope english{std::string(VELTO_SOURCE_DIR) + "/data/SPRACHEN/English.txt"};
    std::string master = FullMaster;
    master.insert(master.find("****////****Kant"), "****////****Mat\nN\nS190\nM1 1 1 1\n");
    const TMatDatResult r = ImportMatDat(Master(master));
    ASSERT_EQ(r.Status, TMatDatStatus::Imported);
    EXPECT_EQ(r.Message, "The material master:\rWerk Nord\rStand 2026-12-01\r"
                         "was imported without these materials:\r\"\": not a valid file name");
}

// An old material file that cannot be removed (immutable, another user's)
// keeps the whole master out, and the message says that it could not be
// removed, not that a file could not be created.
TEST_F(MatDatTest, AnOldMaterialThatCannotBeRemovedKeepsTheOldMasterAndIsNamed)
{
    LoadSharedMessageTexts();
    const SafeFilePutHook refused([](const std::string& f) { return fileNamePart(f) == "Alt.vmf" ? EPERM : 0; });
    const TMatDatResult r = ImportMatDat(Master(FullMaster));
    EXPECT_EQ(r.Status, TMatDatStatus::NotWritten);
    EXPECT_EQ(r.Message, "Die Datei Alt.vmf kann nicht entfernt werden.\r" + std::string(std::strerror(EPERM))
                  + "\rDer Materialstamm wurde nicht importiert. Es wurde nichts geändert.");
    ExpectUnchanged();
}

// On a folder that takes "SPANPLATTE.VMF" and "Spanplatte.vmf" for one file
// (a FAT stick, a Windows share), the old files in other spellings are
// the new files once replaced: each material's file is there once, with
// its new bytes, and reads back whole.
TEST_F(MatDatTest, AMasterOverOtherSpellingsOnAFolderIgnoringCaseKeepsEveryNewFile)
{
    test::CaseInsensitiveFolder folder;
    SKIP_WITHOUT_CASE_INSENSITIVE_FOLDER(folder);
    Materiallistenpfad = folder.path();
    WriteAll(folder.file("SPANPLATTE.VMF"), "O2 0\r\n");
    WriteAll(folder.file("mdf roh.vmf"), "O2 0\r\n");
    WriteAll(folder.file("Alt.vmf"), "O2 0\r\n");

    const TMatDatResult r = ImportMatDat(Master(FullMaster));
    ASSERT_EQ(r.Status, TMatDatStatus::Imported) << r.Message;
    EXPECT_EQ(listFilesNoCase(folder.path(), "*.vmf").size(), 2u);
    EXPECT_EQ(ReadAll(folder.file("Spanplatte.vmf")), "O9999 180\r\nM1 28000 20700 50\r\nM2 41000 20700 0\r\n");
    EXPECT_EQ(ReadAll(folder.file("MDF roh.vmf")), "O9999 185,5\r\nM1 28000 20700 10\r\n");
    TMatDat mat;
    ASSERT_TRUE(ReadMaterialFile(folder.file("spanplatte.vmf"), mat));
    EXPECT_EQ(mat.Platten.size(), 2u);
}

TEST_F(MatDatTest, RefusedMastersChangeNothing)
{
    struct Case {
        const char* name;
        std::string file;
        TMatDatStatus status;
    };
    const std::string noMat = Lines({"****////****Head", "H", "****////****Kant", "K"});
    const std::string onlyBadNames = Lines({"****////****Head", "H", "****////****Mat", "S180", "M1 1 1 1"});
    const std::string noHead = Lines({"irgendein Text", "****////****Mat", "NEiche"});
    const Case cases[] = {
        {"empty", Master("", "leer.matdat"), TMatDatStatus::Malformed},
        {"no head", Master(noHead), TMatDatStatus::Malformed},
        {"no material", Master(noMat), TMatDatStatus::Malformed},
        {"no usable name", Master(onlyBadNames), TMatDatStatus::Malformed},
        {"wrong extension", Master(FullMaster, "Stamm.txt"), TMatDatStatus::WrongExtension},
        {"missing file", folder_ + "fehlt.MATDAT", TMatDatStatus::Unreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TMatDatResult r = ImportMatDat(c.file);
        EXPECT_EQ(r.Status, c.status);
        if (c.status == TMatDatStatus::Malformed) {
            EXPECT_NE(r.Message.find("Es wurde nichts ge"), std::string::npos) << r.Message;
        }
        ExpectUnchanged();
    }
    // No material whose file can be made: nothing is changed, and the
    // message says which and why.
    std::filesystem::create_directory(mat_ + "Blockiert.vmf");
    const TMatDatResult r =
        ImportMatDat(Master(Lines({"****////****Head", "H", "****////****Mat", "NBlockiert", "S10", "****////****Kant"})));
    EXPECT_EQ(r.Status, TMatDatStatus::NotWritten);
    EXPECT_EQ(r.Message, "\"Blockiert\": statt der Datei steht dort ein Ordner oder Gerät\r"
                         "Der Materialstamm wurde nicht importiert. Es wurde nichts geändert.");
    ExpectUnchanged();
}

TEST_F(MatDatTest, OpenMaterialWindowBlocksTheImport)
{
    static const int owner = 0;
    ASSERT_TRUE(FileRegistry::instance().acquire(mat_ + "Alt.vmf", &owner, FileShare::DenyWrite));
    const TMatDatResult r = ImportMatDat(Master(FullMaster));
    FileRegistry::instance().release(mat_ + "Alt.vmf", &owner);
    EXPECT_EQ(r.Status, TMatDatStatus::MaterialHeld);
    EXPECT_NE(r.Message.find("Alt.vmf"), std::string::npos);
    ExpectUnchanged();
}

TEST_F(MatDatTest, CommandReloadsDefaultsAlsoWhenCancelled)
{
    // Cancelled: no message, nothing written, the defaults read from Konfig.txt.
    WriteAll(KonfigDatei, "[Maschine]\r\nSchnitthohen=3\r\n");
    DefOrdParam = {};
    std::vector<std::pair<std::string, int>> shown;
    TMatDatUi ui;
    ui.ChooseFile = [](std::string&) { return false; };
    ui.Message = [&](const std::string& t, int f) { shown.emplace_back(t, f); };
    MatDatImportCommand(ui);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(ReadAll(KonfigDatei), "[Maschine]\r\nSchnitthohen=3\r\n");
    EXPECT_EQ(DefOrdParam.Schnitthohen, 3);

    // Imported: the success message with the information icon, and the
    // defaults of the new Konfig.txt.
    const std::string file = Master(FullMaster);
    ui.ChooseFile = [&](std::string& f) {
        f = file;
        return true;
    };
    MatDatImportCommand(ui);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].second, MB_ICONINFORMATION);
    EXPECT_NE(shown[0].first.find("wurde erfolgreich importiert!!!"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(mat_ + "Spanplatte.vmf"));
    EXPECT_EQ(DefOrdParam.Schnitthohen, 8); // the master's Konfig has no value
}

// What a folder holds, hidden files too: names and bytes.
std::map<std::string, std::string> Snapshot(const std::string& folder)
{
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        out[e.path().filename().string()] = e.is_regular_file() ? ReadAll(e.path().string()) : "(no plain file)";
    return out;
}

// The message of a master whose file could not be written: which file, the
// system's reason, and that nothing was imported.
std::string NotImportedMessage(const std::string& file, int err)
{
    return NoCreat1 + " " + file + " " + NoCreat2 + "\r" + std::strerror(err) + "\r"
        + LangText("MatDat", "NichtImportiert");
}

// The import as the operator runs it: the main window's command, the file
// chosen in its dialog, the message box answered.
class MatDatMainTest : public MatDatTest {
protected:
    TFormMain* Start()
    {
        main_ = new TFormMain(folder_);
        main_->setAttribute(Qt::WA_DeleteOnClose, false);
        testing::Ui(main_).Timer1->stop();
        testing::Ui(main_).Timer2->stop();
        main_->ChooseFiles = [this](const std::string&, const std::string&, const std::string&, bool,
                                    std::vector<std::string>& Files) {
            Files = {master_};
            return true;
        };
        TZEQBox::SetResponder([this](TZEQMBox& box) {
            shown_.push_back(box.Text());
            return IDOK;
        });
        return main_;
    }

    void TearDown() override
    {
        TZEQBox::SetResponder(nullptr);
        delete main_;
        MatDatTest::TearDown();
    }

    TFormMain* main_ = nullptr;
    std::string master_;
    std::vector<std::string> shown_;
};

// No room on the disk for one file of the new master, whichever it is: the
// old material files, Kanten.txt and Konfig.txt stay byte for byte, no
// temporary file is left, the message names the file and the reason, and
// no success is reported. That holds also where a material of the master
// is left out (a folder stands at its name); with room on the disk the
// rest goes in, and the box names the material left out.
TEST_F(MatDatMainTest, MaterialMasterImportOnAFullDiskKeepsTheOldMaster)
{
    TFormMain* m = Start();
    std::string master = FullMaster;
    master.insert(master.find("****////****Kant"), "****////****Mat\nNBuche\nS190\n");
    std::filesystem::create_directory(mat_ + "Buche.vmf");
    master_ = Master(master);
    const auto materials = Snapshot(mat_), data = Snapshot(folder_ + "Daten");
    for (const char* full : {"Spanplatte.vmf", "MDF roh.vmf", "Kanten.txt", "Konfig.txt"}) {
        SCOPED_TRACE(full);
        shown_.clear();
        {
            const SafeFileWriteHook noRoom([full](const std::string& File) { return fileNamePart(File) == full ? ENOSPC : 0; });
            m->MMMatAktClick();
        }
        EXPECT_EQ(Snapshot(mat_), materials);
        EXPECT_EQ(Snapshot(folder_ + "Daten"), data);
        ASSERT_EQ(shown_.size(), 1u);
        EXPECT_EQ(shown_[0], NotImportedMessage(full, ENOSPC));
    }

    // With room on the disk the same master goes in, but for Buche.
    shown_.clear();
    m->MMMatAktClick();
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0], "Der Materialstamm:\rWerk Nord\rStand 2026-12-01\r"
                         "wurde importiert, ohne diese Materialien:\r"
                         "\"Buche\": statt der Datei steht dort ein Ordner oder Gerät");
    EXPECT_EQ(listFilesNoCase(mat_, "*.vmf"), (std::vector<std::string>{"MDF roh.vmf", "Spanplatte.vmf"}));
    EXPECT_EQ(ReadAll(KantenDatei), "Kante 1 weiss\r\nKante 2 Buche\r\n");
}

// Every file was written, but one cannot take its place (a name that is a
// mount point refuses the rename: EBUSY): the files already put in place,
// replaced ones and new ones alike, get their old state back.
TEST_F(MatDatTest, AFileThatCannotTakeItsPlaceTakesBackTheOthers)
{
    LoadSharedMessageTexts();
    const std::string master = Master(FullMaster);
    const auto materials = Snapshot(mat_), data = Snapshot(folder_ + "Daten");
    // Konfig.txt is put in place first, Kanten.txt second, then the
    // materials in file order.
    for (const char* busy : {"Kanten.txt", "MDF roh.vmf"}) {
        SCOPED_TRACE(busy);
        TMatDatResult r;
        {
            const SafeFilePutHook mountPoint([busy](const std::string& File) { return fileNamePart(File) == busy ? EBUSY : 0; });
            r = ImportMatDat(master);
        }
        EXPECT_EQ(r.Status, TMatDatStatus::NotWritten);
        EXPECT_EQ(r.Message, NotImportedMessage(busy, EBUSY));
        EXPECT_EQ(Snapshot(mat_), materials);
        EXPECT_EQ(Snapshot(folder_ + "Daten"), data);
    }
}

// A master of 300 materials goes in whole in a process that may open 64
// files.
TEST_F(MatDatTest, AMasterOfManyMaterialsGoesInWithFewOpenFiles)
{
    std::string master = "****////****Head\nWerk Nord\n";
    for (int i = 1; i <= 300; ++i)
        master += "****////****Mat\nNPlatte " + std::to_string(i) + "\nS190\nM1 28000 20700 0\n";
    master += "****////****Kant\nKante 1\n****////****Konfig\n[Maschine]\nmaxLange=4200\n****////****\n";
    const std::string file = Master(master);
    test::OtherProcess import([&](test::OtherProcess&) {
        struct rlimit low {64, 64};
        if (::setrlimit(RLIMIT_NOFILE, &low) != 0)
            return 2;
        return ImportMatDat(file).Status == TMatDatStatus::Imported ? 0 : 1;
    });
    EXPECT_EQ(import.finish(), 0);
    EXPECT_EQ(listFilesNoCase(mat_, "*.vmf").size(), 300u);
    EXPECT_EQ(ReadAll(mat_ + "Platte 300.vmf"), "O9999 190\r\nM1 28000 20700 0\r\n");
}

// An import killed while it wrote left its temporary files, a full-size
// edge list among them; the next import removes them. One that a save
// still running holds stays.
TEST_F(MatDatTest, TemporaryFilesOfAKilledImportAreRemovedByTheNext)
{
    const std::string left = folderPart(KantenDatei) + ".Kanten.txt.abcdefgh1.tmp";
    const std::string leftMaterial = mat_ + ".Eiche.vmf.abcdefgh2.tmp";
    WriteAll(left, std::string(1 << 20, 'K'));
    WriteAll(leftMaterial, "O9999 190\r\n");
    SafeFileWriter running(mat_ + "Buche.vmf");
    ASSERT_TRUE(running.open() && running.write("O9999 190\r\n"));
    ASSERT_EQ(ImportMatDat(Master(FullMaster)).Status, TMatDatStatus::Imported);
    EXPECT_FALSE(std::filesystem::exists(left));
    EXPECT_FALSE(std::filesystem::exists(leftMaterial));
    EXPECT_TRUE(std::filesystem::exists(running.tempName()));
    EXPECT_TRUE(running.commit());
}

TEST(MatDatNames, ExtensionAndOLine)
{
    EXPECT_TRUE(IsMatDatFileName("/a/b/Stamm.MATDAT"));
    EXPECT_TRUE(IsMatDatFileName(" stamm.matdat  "));
    EXPECT_FALSE(IsMatDatFileName("stamm.matdat.txt"));
    EXPECT_FALSE(IsMatDatFileName("matdat"));
    SetDecimalSeparator(".");
    EXPECT_EQ(MatDatOLine(Currency::fromInt(18)), "O9999 180");
    EXPECT_EQ(MatDatOLine(Currency::fromRaw(185500)), "O9999 185.5");
    EXPECT_EQ(MatDatOLine(Currency::fromRaw(0)), "O9999 0");
}

} // namespace
} // namespace velto
