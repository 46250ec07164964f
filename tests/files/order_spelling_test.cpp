// An order is one order whatever the spelling of its files: a save over
// files another tool spelt otherwise leaves one file per material and
// companion, on an ordinary folder and on one that takes names without
// regard to letter case (a FAT stick, a Windows share), and the order
// reads back as saved.
#include "FilesSupport.h"

#include "common/Language.h"
#include "order/files/OrderFiles.h"
#include "platform/CaseFold.h"
#include "platform/FileRegistry.h"
#include "platform/PathUtil.h"
#include "tests/support/CaseInsensitiveFolder.h"
#include "tests/support/OrderGen.h"
#include "tests/support/OtherProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

using namespace velto;
using namespace velto::test;

namespace {

constexpr int Rows = 9;

// The order's files in Folder by their names in lower case, with their
// bytes; the order's hidden lock is left out.
std::map<std::string, std::string> orderFilesIn(const std::string& Folder)
{
    std::map<std::string, std::string> out;
    for (const std::string& name : listFilesNoCase(Folder, "*")) {
        if (name.starts_with("."))
            continue;
        EXPECT_EQ(out.count(foldCase(name)), 0u) << name << " twice";
        out[foldCase(name)] = readBytes(Folder + name);
    }
    return out;
}

// Rewrites every file of the order Folder/Base whose extension is one of
// Lower under its name in lower case, as another tool would have left it.
void spellInLowerCase(const std::string& Folder, const std::string& Base, std::initializer_list<const char*> Lower)
{
    for (const char* ext : Lower) {
        const std::string upper = Folder + Base + ext;
        const std::string bytes = readBytes(upper);
        ASSERT_FALSE(bytes.empty()) << upper;
        ASSERT_EQ(std::remove(upper.c_str()), 0) << upper;
        writeBytes(Folder + foldCase(Base + ext), bytes);
    }
}

// The files a save of version Version of the generated order writes, made
// in a folder of their own.
std::map<std::string, std::string> filesOfASave(int Materials, int Version)
{
    TempFolder t;
    EXPECT_TRUE(saveGeneratedOrder(t.file("x.S01"), Version, Materials, Rows));
    std::map<std::string, std::string> out;
    for (const auto& [name, bytes] : orderFilesIn(t.path()))
        out["kunde1" + name.substr(1)] = bytes;
    return out;
}

} // namespace

// The order's first file spelt "kunde1.s01" by another tool, on an ordinary
// folder: saved as kunde1.S01, no older first file stays beside it (which
// would give material 1's rows twice), and the window holds the new file
// only.
TEST(OrderSpelling, AnOrderOpenedFromAnotherSpellingSavesAsOneOrder)
{
    TempFolder t;
    ASSERT_TRUE(saveGeneratedOrder(t.file("Kunde1.S01"), 1, 2, Rows));
    spellInLowerCase(t.path(), "Kunde1", {".S01", ".S02", ".N01", ".N02", ".F01", ".F02", ".Z01", ".Z02"});

    TOrderDoc doc;
    ASSERT_TRUE(OpenOrderFiles(doc, t.file("kunde1.s01"), nullptr));
    ASSERT_EQ(test::orderVersion(doc, Rows, 2), 1);
    test::fillOrder(doc, Rows, 2, 2);
    RecordingUi ui;
    // The name the window gives the order: its base name with ".S01".
    ASSERT_TRUE(SaveOrderFile(doc, t.file("kunde1.S01"), &ui));
    EXPECT_EQ(ui.texts, std::vector<std::string>{});

    EXPECT_EQ(orderFilesIn(t.path()), filesOfASave(2, 2));
    // The window's hold moved to the new file; the old one is held by
    // nobody.
    EXPECT_EQ(FileRegistry::instance().filesOf(&doc),
              std::vector<std::string>{FileRegistry::canonical(t.file("kunde1.S01"))});
    EXPECT_FALSE(FileRegistry::instance().isOpen(t.file("kunde1.s01")));
    EXPECT_FALSE(FileRegistry::instance().mayWrite(t.file("kunde1.S01")));
    doc.ReleaseFile();
    EXPECT_EQ(wholeOrderVersion(t.file("kunde1.S01"), 2, Rows), 2);
}

// A file of the order in another spelling that another window, or another
// instance of the program, holds is neither replaced nor removed: the save
// is refused, and nothing changes.
TEST(OrderSpelling, AnotherSpellingHeldElsewhereRefusesTheSave)
{
    for (const bool otherInstance : {false, true}) {
        SCOPED_TRACE(otherInstance ? "another instance" : "another window");
        TempFolder t;
        ASSERT_TRUE(saveGeneratedOrder(t.file("Kunde1.S01"), 1, 2, Rows));
        spellInLowerCase(t.path(), "Kunde1", {".S01"});
        const auto before = orderFilesIn(t.path());
        int otherWindow = 0;
        OtherProcess other([&](OtherProcess& self) {
            if (!otherInstance || !FileRegistry::instance().acquire(t.file("kunde1.s01"), &self, FileShare::DenyWrite))
                return 1;
            self.say('h');
            char c;
            self.hear(c);
            return 0;
        });
        char held = 0;
        if (otherInstance)
            ASSERT_TRUE(other.listen(held));
        else
            ASSERT_TRUE(FileRegistry::instance().acquire(t.file("kunde1.s01"), &otherWindow, FileShare::DenyWrite));

        TOrderDoc doc;
        test::fillOrder(doc, Rows, 1, 2);
        RecordingUi ui;
        EXPECT_FALSE(SaveOrderFile(doc, t.file("Kunde1.S01"), &ui));
        FileRegistry::instance().releaseAll(&otherWindow);
        EXPECT_EQ(ui.texts, std::vector<std::string>{"kunde1.s01 " + Writeprotect1});
        EXPECT_EQ(orderFilesIn(t.path()), before);
        EXPECT_TRUE(FileRegistry::instance().filesOf(&doc).empty());
    }
}

// On a folder that takes "Kunde1.Z01" and "kunde1.z01" for one file, an
// order whose companions another tool spelt in lower case is saved whole:
// changed or not, and after a run, which saves under the name the order was
// read from. Every file the save writes is there with its new bytes.
TEST(OrderSpelling, AnOrderSavesWholeOnAFolderIgnoringCase)
{
    struct Case {
        const char* what;
        int version;        // what the order holds when saved
        bool underReadName; // the save after a run
    };
    for (const Case c : {Case{"unchanged", 1, false}, Case{"changed", 2, false}, Case{"after a run", 2, true}}) {
        SCOPED_TRACE(c.what);
        CaseInsensitiveFolder folder;
        SKIP_WITHOUT_CASE_INSENSITIVE_FOLDER(folder);
        ASSERT_TRUE(saveGeneratedOrder(folder.file("Kunde1.S01"), 1, 2, Rows));
        spellInLowerCase(folder.path(), "Kunde1", {".N01", ".N02", ".F01", ".Z01", ".Z02"});

        TOrderDoc doc;
        ASSERT_TRUE(OpenOrderFiles(doc, folder.file("Kunde1.S01"), nullptr));
        if (c.version != 1)
            test::fillOrder(doc, Rows, 2, c.version);
        RecordingUi ui;
        ASSERT_TRUE(SaveOrderFile(doc, c.underReadName ? doc.OrderFileName : folder.file("Kunde1.S01"), &ui));
        EXPECT_EQ(ui.texts, std::vector<std::string>{});
        EXPECT_EQ(orderFilesIn(folder.path()), filesOfASave(2, c.version));
        doc.ReleaseFile();
        EXPECT_EQ(wholeOrderVersion(folder.file("KUNDE1.S01"), 2, Rows), c.version);
    }
}
