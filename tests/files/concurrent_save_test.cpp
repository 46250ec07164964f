// Two saves of one file at the same moment, as two programs (or two
// threads) may make them: every save puts a whole file in place, and the
// one whose file another save replaced right after says so (another save
// of the file was under way), never an error about links, never a bare
// "write failed". The file is whole: the contents of one of the saves.
#include "FilesSupport.h"

#include "common/FileMessages.h"
#include "common/Language.h"
#include "materials/MaterialFile.h"
#include "platform/IniStore.h"
#include "platform/SafeFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <set>
#include <thread>

using namespace velto;
using namespace velto::test;

TEST(Saves, TwoSavesOfOneFileAtOnceSayThatAnotherSaveReplacedIt)
{
    TempFolder t;
    struct Kind {
        const char* what;
        std::string file;
        // Saves version V; false with the error number in Err.
        std::function<bool(const std::string& File, int V, int& Err)> save;
        // The version the file holds, -1 when it holds none whole.
        std::function<int(const std::string& File)> version;
    };
    const Kind kinds[] = {
        {"a material file", t.file("Eiche.vmf"),
         [](const std::string& File, int V, int& Err) {
             TMatDat mat;
             mat.Param.Info[1] = "v" + std::to_string(V);
             return WriteMaterialFile(File, mat, &Err);
         },
         [](const std::string& File) {
             TMatDat mat;
             if (!ReadMaterialFile(File, mat))
                 return -1;
             const std::string v = mat.Param.Info[1].str();
             return v.size() > 1 && v[0] == 'v' ? std::stoi(v.substr(1)) : -1;
         }},
        {"a settings file", t.file("Konfig.txt"),
         [](const std::string& File, int V, int& Err) {
             IniStore store = IniStore::fromBytes("[System]\r\n", File, 1252);
             store.setValue("System", "Version", std::to_string(V));
             store.setValue("System", "Ende", "1");
             return store.save(&Err);
         },
         [](const std::string& File) {
             const IniStore store = IniStore::load(File, 1252);
             return store.value("System", "Ende") == "1" ? std::stoi(store.value("System", "Version").value_or("-1"))
                                                          : -1;
         }},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.what);
        // Two savers, each until one of its saves was overtaken (or a bound
        // that the race never comes near).
        std::atomic<int> overtaken{0};
        std::set<int> errors[2];
        auto saver = [&](int Who) {
            for (int i = 0; i < 20000 && overtaken.load() < 2; ++i) {
                int err = 0;
                if (!k.save(k.file, Who * 100000 + i, err)) {
                    errors[Who].insert(err);
                    if (isSavedMeanwhileError(err))
                        ++overtaken;
                }
            }
        };
        std::thread a(saver, 0), b(saver, 1);
        a.join();
        b.join();
        EXPECT_GE(overtaken.load(), 1);
        for (const std::set<int>& e : errors)
            for (const int err : e)
                EXPECT_TRUE(isSavedMeanwhileError(err)) << err;
        EXPECT_GE(k.version(k.file), 0);
        // Nothing but the file is left in the folder.
        EXPECT_EQ(snapshot(t.path()).size(), static_cast<std::size_t>(&k - kinds + 1));
    }
    // What the user is told: another save replaced the file at the same time.
    EXPECT_EQ(NotWrittenMessage("Eiche.vmf", SavedMeanwhileError, "other"),
              "Eiche.vmf " + LangText("ERROR", "GleichzeitigErsetzt"));
}

// A save refused for a reason of the system is told with that reason, and a
// busy file (a mount point refuses the rename) is not taken for another
// save of it: the writer's own result is no error number.
TEST(Saves, ARefusedSaveSaysTheSystemsReasonAndABusyFileIsNoOtherSave)
{
    const struct {
        int err;
        std::string message;
    } cases[] = {
        {EBUSY, "not written\r" + std::string(std::strerror(EBUSY))}, // "Device or resource busy"
        {ENOSPC, "not written\r" + std::string(std::strerror(ENOSPC))},
        {SavedMeanwhileError, "Kanten.txt " + LangText("ERROR", "GleichzeitigErsetzt")},
        {EISDIR, "Kanten.txt " + LangText("ERROR", "KeineDatei")},
        {0, "not written"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NotWrittenMessage("Kanten.txt", c.err, "not written"), c.message) << c.err;
        EXPECT_EQ(isSavedMeanwhileError(c.err), c.err == SavedMeanwhileError) << c.err;
    }
}
