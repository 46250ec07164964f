// The dialog's file work without the window.
#include "controls/ZEQTouchDlgFiles.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace velto;

namespace {

// Creates or truncates the file and writes the text. The temporary stream is closed at the end of
// the statement, so the bytes are on disk before the next call reads them.
void Touch(const std::string& path, const std::string& text = "x")
{
    std::ofstream(path) << text;
}

// Uses lstat rather than stat, so a symbolic link counts as present in its own right, whatever it
// points to.
bool Exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Reads the whole file. A file that cannot be opened yields an empty string.
std::string Read(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(DlgFiles, FilterPairsAndDescriptionExtension)
{
    // Description and mask alternate between '|' separators, so these four fields make two
    // entries.
    const auto f = ParseDlgFilter("Auftragsdateien (*.S01)|*.S01|Alle Dateien (*.*)|*.*");
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].Description, "Auftragsdateien (*.S01)");
    EXPECT_EQ(f[0].Mask, "*.S01");
    EXPECT_EQ(f[1].Mask, "*.*");
    EXPECT_TRUE(ParseDlgFilter("").empty());
    // A trailing '|' after the last mask adds no empty entry.
    EXPECT_EQ(ParseDlgFilter("Materialdateien (*.vmf)|*.vmf|").size(), 1u);
    // A text with no '|' still gives one entry, with an empty mask.
    const auto odd = ParseDlgFilter("Nur Text");
    ASSERT_EQ(odd.size(), 1u);
    EXPECT_EQ(odd[0].Mask, "");

    // The extension comes from inside the parentheses of the description. Blanks in there are
    // dropped, so "(* .vmf )" gives ".vmf". "*.*" gives ".*", and no parenthesis gives an empty
    // string.
    EXPECT_EQ(FilterDescriptionExt("Auftragsdateien (*.S01)"), ".S01");
    EXPECT_EQ(FilterDescriptionExt("Materialdateien (* .vmf )"), ".vmf");
    EXPECT_EQ(FilterDescriptionExt("Alle Dateien (*.*)"), ".*");
    EXPECT_EQ(FilterDescriptionExt("ohne Klammer"), "");
}

TEST(DlgFiles, ExtensionAndBaseNameFromTheLastDot)
{
    struct Case {
        const char* name;
        const char* base;
        const char* ext;
    } cases[] = {
        {"Auftrag1.S01", "Auftrag1", ".S01"},
        {"a.b.S01", "a.b", ".S01"},
        {"/x.y/Makefile", "Makefile", ""},
        {".profile", ".profile", ""},
        {".cfg.ini", ".cfg", ".ini"},
        {"Ende.", "Ende", "."},
    };
    // Only the last path component counts. A dot in a folder name is ignored, and a single leading
    // dot is part of the name, so ".profile" has no extension. A trailing dot alone is the
    // extension.
    for (const Case& c : cases) {
        EXPECT_EQ(DlgFileExt(c.name), c.ext) << c.name;
        EXPECT_EQ(DlgBaseName(c.name), c.base) << c.name;
    }
}

TEST(DlgFiles, InitialDirLosesOneTrailingDelimiterButNotAtARoot)
{
    // At most one delimiter is dropped, and a bare root such as "/" or "C:\" keeps its own.
    EXPECT_EQ(TrimInitialDir("/data/orders/"), "/data/orders");
    EXPECT_EQ(TrimInitialDir("/data/orders"), "/data/orders");
    EXPECT_EQ(TrimInitialDir("/"), "/");
    EXPECT_EQ(TrimInitialDir("C:\\"), "C:\\");
    EXPECT_EQ(TrimInitialDir("C:\\Daten\\"), "C:\\Daten");
    EXPECT_EQ(TrimInitialDir(""), "");
}

TEST(DlgFiles, MaskShowsFoldersFilesWithoutExtensionAndItsOwnExtension)
{
    struct Case {
        const char* mask;
        const char* name;
        bool folder;
        bool shown;
    } cases[] = {
        {"*.S01", "Auftrag1.S01", false, true},  {"*.S01", "auftrag2.s01", false, true},
        {"*.S01", "Auftrag1.N01", false, false}, {"*.S01", "x.vmf", false, false},
        {"*.S01", "Makefile", false, true},      {"*.S01", "sub", true, true},
        {"*.S01", "Kunde.2023", true, true},     {"*.*", "x.vmf", false, true},
        {"*", "x.vmf", false, true},             {"", "x.vmf", false, true},
        {"*.vmf", "Spanplatte.VMF", false, true},
    };
    // Matching ignores case. Folders are always shown, even when their names have a dot. Files
    // without an extension pass any mask, and "*.*", "*" and an empty mask show everything.
    for (const Case& c : cases)
        EXPECT_EQ(DlgMaskShows(c.mask, c.name, c.folder), c.shown) << c.mask << " " << c.name;
}

TEST(DlgFiles, SaveNameLosesTheFilterExtensionAndRefusesTheTenCharacters)
{
    struct Case {
        const char* typed;
        const char* ext;
        const char* name;
        char bad;
    } cases[] = {
        {"Test.s01", ".S01", "Test", 0},     {"Test.S01", ".S01", "Test", 0}, {"Test", ".S01", "Test", 0},
        {"Te.st", ".S01", "Te.st", '.'},     {"a.S01.S01", ".S01", "a.S01", '.'},
        {"Test.vmf", ".S01", "Test.vmf", '.'}, {"a/b", ".S01", "a/b", '/'},  {"a\\b", "", "a\\b", '\\'},
        {"x\"y", "", "x\"y", '"'},           {"a*b", "", "a*b", '*'},         {"a:b", "", "a:b", ':'},
        {"a<b", "", "a<b", '<'},             {"a>b", "", "a>b", '>'},         {"a?b", "", "a?b", '?'},
        {"a|b", "", "a|b", '|'},             {"Küche 12", ".S01", "Küche 12", 0},
    };
    // The filter extension is stripped once, ignoring case, and only then are the characters
    // checked. So "a.S01.S01" keeps one ".S01", and its dot is then refused. The return value is
    // the first forbidden character, or 0 when the name is accepted. Blanks and umlauts pass.
    for (const Case& c : cases) {
        std::string n = c.typed;
        EXPECT_EQ(CheckSaveName(n, c.ext), c.bad) << c.typed;
        EXPECT_EQ(n, c.name) << c.typed;
    }
    EXPECT_EQ(NotAllowedMessage('.'), "\".\" :not allowed in filename!");
}

TEST(DlgFiles, PasteRenamesCompanionsTogetherAndNeverReusesATarget)
{
    // The lambda reads the set by reference, so the later changes to the set change what
    // PasteTargets sees as taken.
    std::set<std::string> disk = {"/B/Auftrag1.S01"};
    auto taken = [&](const std::string& p) { return disk.count(p) > 0; };
    // An order file and its companion into a folder that holds the order.
    EXPECT_EQ(PasteTargets({"/A/Auftrag1.S01", "/A/Auftrag1.N01"}, "/B", taken),
              (std::vector<std::string>{"/B/Auftrag1(1).S01", "/B/Auftrag1(1).N01"}));
    // The companion listed first is renamed along with the file that is in
    // the way.
    EXPECT_EQ(PasteTargets({"/A/Auftrag1.N01", "/A/Auftrag1.S01"}, "/B", taken),
              (std::vector<std::string>{"/B/Auftrag1(1).N01", "/B/Auftrag1(1).S01"}));
    // A name that exists again grows another "(1)".
    disk.insert("/B/Auftrag1(1).S01");
    // "(1)" is appended to the whole base name again rather than counted up to "(2)".
    EXPECT_EQ(PasteTargets({"/A/Auftrag1.S01"}, "/B", taken), (std::vector<std::string>{"/B/Auftrag1(1)(1).S01"}));
    // Two copied files whose targets meet: the later one moves on instead of
    // both landing on one name.
    disk = {"/B/a.S01"};
    // The first file's free target "a(1).S01" is also the second file's own name, so the second
    // has to move on to "a(1)(1).S01".
    EXPECT_EQ(PasteTargets({"/A/a.S01", "/A/a(1).S01"}, "/B", taken),
              (std::vector<std::string>{"/B/a(1).S01", "/B/a(1)(1).S01"}));
    // Nothing in the way: the names stay.
    disk.clear();
    EXPECT_EQ(PasteTargets({"/A/x.vmf"}, "/B", taken), (std::vector<std::string>{"/B/x.vmf"}));
    // Into the folder the files come from: copies beside the originals.
    disk = {"/A/x.S01", "/A/x.N01"};
    // Pasting into the source folder finds the originals themselves in the way, so both copies are
    // renamed together.
    EXPECT_EQ(PasteTargets({"/A/x.S01", "/A/x.N01"}, "/A", taken),
              (std::vector<std::string>{"/A/x(1).S01", "/A/x(1).N01"}));
}

TEST(DlgFiles, FilesOnDisk)
{
    // The temporary folder and everything in it are removed when tmp goes out of scope.
    QTemporaryDir tmp;
    const std::string d = tmp.path().toStdString();
    Touch(d + "/Auftrag1.S01", "order");
    Touch(d + "/auftrag1.n01");
    Touch(d + "/Auftrag10.S01");
    Touch(d + "/Other.S01");
    ::mkdir((d + "/Auftrag1.dir").c_str(), 0777);

    // The family: same base name in any case, regular files only.
    EXPECT_EQ(SameBaseNameFiles(d, "AUFTRAG1"), (std::vector<std::string>{d + "/auftrag1.n01", d + "/Auftrag1.S01"}));
    // The lookup ignores case, so "AUFTRAG1.s01" matches "Auftrag1.S01".
    EXPECT_TRUE(NameTakenNoCase(d + "/AUFTRAG1.s01"));
    EXPECT_FALSE(NameTakenNoCase(d + "/Auftrag2.S01"));

    // Copying never overwrites, also not a name that differs only in case.
    EXPECT_FALSE(CopyFileNoOverwrite(d + "/Other.S01", d + "/AUFTRAG1.S01"));
    // The target differed only in case from an existing file, and that file's content is
    // unchanged.
    EXPECT_EQ(Read(d + "/Auftrag1.S01"), "order");
    EXPECT_TRUE(CopyFileNoOverwrite(d + "/Auftrag1.S01", d + "/Copy.S01"));
    EXPECT_EQ(Read(d + "/Copy.S01"), "order");

    // Renaming a family keeps each extension; a name in the way stops the
    // whole rename before anything moves.
    EXPECT_FALSE(RenameFamily(d, "Auftrag1", "Other"));
    // The refused rename moved neither member of the family.
    EXPECT_TRUE(Exists(d + "/Auftrag1.S01"));
    EXPECT_TRUE(Exists(d + "/auftrag1.n01"));
    // A new name holding a path component is refused.
    EXPECT_FALSE(RenameFamily(d, "Auftrag1", "../escape"));
    // Each file keeps its own extension, in its own case ("Kueche.n01").
    EXPECT_TRUE(RenameFamily(d, "Auftrag1", "Kueche"));
    EXPECT_TRUE(Exists(d + "/Kueche.S01"));
    EXPECT_TRUE(Exists(d + "/Kueche.n01"));
    // "Auftrag10" has a different base name, and the folder "Auftrag1.dir" is not a regular file,
    // so neither belongs to the family.
    EXPECT_TRUE(Exists(d + "/Auftrag10.S01"));
    EXPECT_TRUE(Exists(d + "/Auftrag1.dir"));

    // Deleting a family or a single file.
    DeleteFileOrFamily(d + "/Kueche.S01", false);
    // With false, only the named file goes and its companion stays.
    EXPECT_FALSE(Exists(d + "/Kueche.S01"));
    EXPECT_TRUE(Exists(d + "/Kueche.n01"));
    Touch(d + "/Kueche.S01");
    // With true, every file of the base name goes.
    DeleteFileOrFamily(d + "/Kueche.S01", true);
    EXPECT_FALSE(Exists(d + "/Kueche.S01"));
    EXPECT_FALSE(Exists(d + "/Kueche.n01"));
    EXPECT_TRUE(Exists(d + "/Auftrag10.S01"));
}

TEST(DlgFiles, NewFolderNamesAndFailure)
{
    QTemporaryDir tmp;
    const std::string d = tmp.path().toStdString();
    // Returns the path it created. Later names get "(n)" appended.
    EXPECT_EQ(CreateNewFolder(d), d + "/New Folder");
    EXPECT_EQ(CreateNewFolder(d), d + "/New Folder(1)");
    // A plain file with the next name is skipped like a folder, and the count goes on past it.
    Touch(d + "/New Folder(2)"); // a file of that name is in the way as well
    EXPECT_EQ(CreateNewFolder(d), d + "/New Folder(3)");
    // A parent that is a file: the attempts end at once.
    Touch(d + "/plain");
    // A parent that is a file or does not exist makes the call return an empty string.
    EXPECT_EQ(CreateNewFolder(d + "/plain"), "");
    EXPECT_EQ(CreateNewFolder(d + "/missing"), "");
}

TEST(DlgFiles, DeletingAFolderTakesItsFilesButNotWhatLinksPointTo)
{
    QTemporaryDir tmp;
    const std::string d = tmp.path().toStdString();
    ::mkdir((d + "/keep").c_str(), 0777);
    Touch(d + "/keep/precious.S01");
    ::mkdir((d + "/victim").c_str(), 0777);
    Touch(d + "/victim/a.S01");
    Touch(d + "/victim/.hidden");
    // The link inside the folder points at a file outside it.
    ASSERT_EQ(::symlink((d + "/keep/precious.S01").c_str(), (d + "/victim/link.S01").c_str()), 0);
    std::vector<std::string> failed;
    // Hidden files and the link itself are removed, and the folder too. The call then returns true
    // with nothing listed as failed.
    EXPECT_TRUE(DeleteFolderFiles(d + "/victim", failed));
    EXPECT_TRUE(failed.empty());
    EXPECT_FALSE(Exists(d + "/victim"));
    // Only the link was removed, not its target.
    EXPECT_TRUE(Exists(d + "/keep/precious.S01"));

    // A folder with a subfolder loses its files and stays.
    ::mkdir((d + "/outer").c_str(), 0777);
    ::mkdir((d + "/outer/inner").c_str(), 0777);
    Touch(d + "/outer/x.S01");
    Touch(d + "/outer/inner/y.S01");
    // The subfolder is not descended into, so the folder stays and the call returns false.
    EXPECT_FALSE(DeleteFolderFiles(d + "/outer", failed));
    EXPECT_FALSE(Exists(d + "/outer/x.S01"));
    EXPECT_TRUE(Exists(d + "/outer/inner/y.S01"));
}

TEST(DlgFiles, PlacesEndWithTheRootAndHoldEachFolderOnce)
{
    // The root must come last and no path may appear twice.
    const auto places = DlgPlaces();
    ASSERT_FALSE(places.empty());
    EXPECT_EQ(places.back().Path, "/");
    std::set<std::string> paths;
    for (const auto& p : places)
        EXPECT_TRUE(paths.insert(p.Path).second) << p.Path;
    EXPECT_TRUE(CheckDriveReady("/"));
}
