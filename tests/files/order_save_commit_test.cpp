// The moment an order's files are put in place: one that cannot take its
// place leaves the old order whole and is said, and an order of many
// materials needs no more than a few open files.
#include "FilesSupport.h"

#include "common/FileMessages.h"
#include "common/Language.h"
#include "common/Paths.h"
#include "platform/FileGroup.h"
#include "platform/PathUtil.h"
#include "platform/SafeFile.h"
#include "tests/support/ImmutableFile.h"
#include "tests/support/OtherProcess.h"
#include "tests/support/ShippedData.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <set>
#include <sys/resource.h>

using namespace velto;
using namespace velto::test;

namespace {

constexpr int Rows = 300;

// A program folder of its own, for the texts the user sees.
struct ProgramFolder {
    TempFolder root;
    std::string orders;
    ProgramFolder()
    {
        copyShippedDataWithoutSample(root.path());
        InitPaths(root.path());
        ReloadLanguageFile();
        LoadSharedMessageTexts();
        orders = Stucklistenpfad;
    }
    ~ProgramFolder() { ReloadLanguageFile(); }
};

} // namespace

// The names of a snapshot's entries.
std::vector<std::string> namesIn(const std::map<std::string, std::string>& Entries)
{
    std::vector<std::string> out;
    for (const auto& [name, what] : Entries)
        out.push_back(name);
    return out;
}

// One file of the order refuses its rename when the files are put in place
// (a mount point: busy; an immutable file, or one another machine holds
// open on a share: not permitted), whether it is a file replaced or one of
// a material the order no longer has: every file of the old order is as it
// was, byte for byte, nothing of the save is left beside it, the user is
// told which file and why, and the order opens as it was.
TEST(OrderSave, AnOrderFileThatCannotTakeItsPlaceLeavesTheOldOrderWhole)
{
    ProgramFolder prog;
    const std::string order = prog.orders + "Stress.S01";
    ASSERT_TRUE(saveGeneratedOrder(order, 1, 3, Rows));
    const auto before = snapshot(prog.orders);
    auto expectOldOrder = [&] {
        const auto after = snapshot(prog.orders);
        EXPECT_EQ(namesIn(after), namesIn(before));
        EXPECT_TRUE(after == before) << "a file of the order changed";
        EXPECT_EQ(wholeOrderVersion(order, 3, Rows), 1);
    };
    // The message says what could not be done with the file.
    auto refusal = [](const char* File, const char* Done, int Err) {
        return std::vector<std::string>{"Die Datei " + std::string(File) + " kann nicht " + Done + " werden.\r"
                                        + std::strerror(Err)};
    };
    const struct {
        const char* file;
        int err;
        const char* done;
    } cases[] = {{"Stress.N02", EBUSY, "angelegt"}, {"Stress.S01", EPERM, "angelegt"}, {"Stress.Z03", EBUSY, "entfernt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        RecordingUi ui;
        {
            const SafeFilePutHook refuse([&](const std::string& f) { return fileNamePart(f) == c.file ? c.err : 0; });
            EXPECT_FALSE(saveGeneratedOrder(order, 2, 2, Rows, &ui)); // the third material's files would go
        }
        EXPECT_EQ(ui.texts, refusal(c.file, c.done, c.err));
        expectOldOrder();
    }
    // The same with a file that is immutable, where the file system has
    // them.
    const ImmutableFile held(prog.orders + "Stress.N02");
    if (held.made()) {
        SCOPED_TRACE("immutable Stress.N02");
        RecordingUi ui;
        EXPECT_FALSE(saveGeneratedOrder(order, 2, 2, Rows, &ui));
        EXPECT_EQ(ui.texts, refusal("Stress.N02", "ersetzt", EPERM));
        expectOldOrder();
    }
}

// The disk reports an error while the order's files are put in place: the
// old order stays whole, and the user is told that saving met it.
TEST(OrderSave, ADiskErrorWhileSavingLeavesTheOldOrderAndSaysSo)
{
    ProgramFolder prog;
    const std::string order = prog.orders + "Stress.S01";
    ASSERT_TRUE(saveGeneratedOrder(order, 1, 3, Rows));
    RecordingUi ui;
    {
        const SafeFileSyncHook failing([](const std::string&) { return EIO; });
        EXPECT_FALSE(saveGeneratedOrder(order, 2, 3, Rows, &ui));
    }
    EXPECT_EQ(ui.texts, std::vector<std::string>{"Der Datenträger meldete beim Speichern einen Fehler.\rDer Auftrag wurde "
                                                 "nicht gespeichert, seine bisherigen Dateien sind unverändert.\r"
                                                 + std::string(std::strerror(EIO))});
    EXPECT_EQ(wholeOrderVersion(order, 3, Rows), 1);
}

// Once the save is decided, the older version of Stress.S01 set aside
// cannot be removed (it was made immutable meanwhile): the order is saved,
// and the user is warned that this file's previous version stays hidden
// beside it and why. The next opening removes it.
TEST(OrderSave, AnOlderFileThatCannotBeRemovedAfterTheSaveIsSaid)
{
    ProgramFolder prog;
    const std::string order = prog.orders + "Stress.S01";
    ASSERT_TRUE(saveGeneratedOrder(order, 1, 3, Rows));
    RecordingUi ui;
    std::unique_ptr<ImmutableFile> held;
    {
        // The first step that names a file a second time drops the older
        // files: the commit is decided by then.
        std::set<std::string> named;
        const SafeFilePutHook hook([&](const std::string& f) {
            if (!named.insert(f).second && !held)
                for (const std::string& name : hiddenEntries(prog.orders))
                    if (name.starts_with(".Stress.S01.") && name.ends_with(".old"))
                        held = std::make_unique<ImmutableFile>(prog.orders + name);
            return 0;
        });
        EXPECT_TRUE(saveGeneratedOrder(order, 2, 3, Rows, &ui));
    }
    ASSERT_TRUE(held);
    if (!held->made())
        GTEST_SKIP() << "no immutable files here (needs root on a file system that has them)";
    EXPECT_EQ(ui.texts, std::vector<std::string>{TextWithNames("ERROR", "AltesNichtEntfernt", {"Stress", "Stress.S01"})
                                                 + "\r" + std::strerror(EPERM)});
    EXPECT_EQ(ui.flags, std::vector<int>{MbIconWarning});
    held.reset();
    EXPECT_EQ(wholeOrderVersion(order, 3, Rows), 2);
    EXPECT_EQ(hiddenEntries(prog.orders), std::vector<std::string>{});
}

// An order of 100 materials (400 files) is saved by a process that may open
// 64 files, and opens whole.
TEST(OrderSave, AnOrderOfManyMaterialsIsSavedWithFewOpenFiles)
{
    TempFolder t;
    const std::string order = t.file("Stress.S01");
    OtherProcess save([&](OtherProcess&) {
        struct rlimit low {64, 64};
        if (::setrlimit(RLIMIT_NOFILE, &low) != 0)
            return 2;
        RecordingUi ui;
        return saveGeneratedOrder(order, 7, 100, Rows, &ui) && ui.texts.empty() ? 0 : 1;
    });
    EXPECT_EQ(save.finish(), 0);
    EXPECT_EQ(wholeOrderVersion(order, 100, Rows), 7);
}

// An order name so long that a name the save makes beside the order's
// files would pass the longest name the folder takes (255 bytes): the
// journal (the name + 9), the journal while it is written (+ 26), and the
// files while they are staged or set aside (+ 20 and more). The save
// refuses with that reason, before anything is written; a name one byte
// shorter is saved.
TEST(OrderSave, ANameTooLongForTheJournalIsRefusedAsSuch)
{
    {
        ProgramFolder saved;
        const std::string name(229, 'k');
        RecordingUi ui;
        EXPECT_TRUE(saveGeneratedOrder(saved.orders + name + ".S01", 1, 1, Rows, &ui));
        EXPECT_EQ(ui.texts, std::vector<std::string>{});
        EXPECT_EQ(wholeOrderVersion(saved.orders + name + ".S01", 1, Rows), 1);
    }
    ProgramFolder prog;
    for (const std::size_t length : {230u, 235u, 240u, 246u, 250u, 251u}) {
        SCOPED_TRACE(length);
        const std::string name(length, 'k');
        RecordingUi ui;
        EXPECT_FALSE(saveGeneratedOrder(prog.orders + name + ".S01", 1, 1, Rows, &ui));
        EXPECT_EQ(ui.texts, std::vector<std::string>{name + ".S01\r" + LangText("ERROR", "NameZuLang") + "\r"
                                                     + "Der Auftrag wurde nicht gespeichert, seine bisherigen Dateien "
                                                       "sind unverändert.\r"
                                                     + std::strerror(ENAMETOOLONG)});
        EXPECT_TRUE(snapshot(prog.orders).empty());
    }
}
