// What may stand at a journal's name when an order or a material is saved:
// a save never writes, tidies or waits outside the order's own files.
#include "FilesSupport.h"

#include "tests/support/OrderGen.h"
#include "materials/MaterialFile.h"
#include "order/files/OrderFiles.h"

#include <QDir>

#include <gtest/gtest.h>

#include <sys/time.h>

using namespace velto;
using namespace velto::test;

namespace {

constexpr int Rows = 30;
constexpr int Materials = 3;

void makeOld(const std::string& Path)
{
    struct timeval tv[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    ::lutimes(Path.c_str(), tv);
}

// The folder without the order's own files (its family, journal and
// temporary files).
std::map<std::string, std::string> notOfTheOrder(const std::string& Folder)
{
    auto all = snapshot(Folder);
    std::erase_if(all, [](const auto& e) {
        return e.first.starts_with("Stress.") || e.first.starts_with(".Stress.");
    });
    return all;
}

} // namespace

TEST(OrderSave, JournalIsAPlainFileOfItsFolderAndNothingOutsideChanges)
{
    struct Case {
        const char* what;
        // Plants the thing; order, outside and material folders given.
        std::function<void(const std::string& O, const std::string& X, const std::string& M)> plant;
        bool refused; // the save refuses (the order keeps its first version)
        const char* shown = ".Stress.journal"; // the name the refusal says
    };
    const Case cases[] = {
        {"link to a file outside",
         [](auto& O, auto& X, auto&) { ::symlink((X + "victim.txt").c_str(), (O + ".Stress.journal").c_str()); },
         true},
        {"link to a folder outside",
         [](auto& O, auto& X, auto&) { ::symlink((X + "dir").c_str(), (O + ".Stress.journal").c_str()); }, true},
        {"pipe", [](auto& O, auto&, auto&) { ::mkfifo((O + ".Stress.journal").c_str(), 0600); }, true},
        {"folder", [](auto& O, auto&, auto&) { ::mkdir((O + ".Stress.journal").c_str(), 0700); }, true},
        {"link to a pipe",
         [](auto& O, auto& X, auto&) { ::symlink((X + "pipe").c_str(), (O + ".Stress.journal").c_str()); }, true},
        {"journal naming another order's file",
         [](auto& O, auto&, auto&) { writeBytes(O + ".Stress.journal", "velto-file-group 1\nD\tOther.S01\n"); },
         false},
        {"material folder journal naming another material",
         [](auto&, auto&, auto& M) { writeBytes(M + ".x.journal", "velto-file-group 1\nD\tMat2.vmf\n"); }, false},
        {"link and pipe named like another order's journal",
         [](auto& O, auto& X, auto& M) {
             ::symlink((X + "victim.txt").c_str(), (O + ".Other.journal").c_str());
             ::mkfifo((M + ".Mat2.journal").c_str(), 0600);
         },
         false},
        // The same at the name of the order's lock, which keeps other saves
        // of the order out meanwhile.
        {"lock: link to a file outside",
         [](auto& O, auto& X, auto&) { ::symlink((X + "victim.txt").c_str(), (O + ".stress.lock").c_str()); }, true,
         ".stress.lock"},
        {"lock: link to a pipe",
         [](auto& O, auto& X, auto&) { ::symlink((X + "pipe").c_str(), (O + ".stress.lock").c_str()); }, true,
         ".stress.lock"},
        {"lock: pipe", [](auto& O, auto&, auto&) { ::mkfifo((O + ".stress.lock").c_str(), 0600); }, true,
         ".stress.lock"},
        {"lock: folder", [](auto& O, auto&, auto&) { ::mkdir((O + ".stress.lock").c_str(), 0700); }, true,
         ".stress.lock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder root;
        const std::string O = root.file("Auftraege/"), X = root.file("outside/"), M = root.file("Material/");
        for (const char* sub : {"Auftraege", "outside/dir", "Material"})
            QDir().mkpath(QString::fromStdString(root.file(sub)));
        writeBytes(X + "victim.txt", "a file of the user's own\n");
        writeBytes(X + "dir/inside.txt", "kept\n");
        // Named like a temporary file of the safe writer, and old: only the
        // tidying of the outside folder could take it.
        writeBytes(X + ".notes.txt.abcdefghi.tmp", "notes\n");
        makeOld(X + ".notes.txt.abcdefghi.tmp");
        ::mkfifo((X + "pipe").c_str(), 0600);
        ::symlink((X + "victim.txt").c_str(), (X + "link").c_str());
        writeBytes(O + "Other.S01", "another order\r\n");
        TMatDat mat;
        mat.Param.Info[1] = "Mat";
        writeBytes(M + "Mat1.vmf", FormatMaterialFile(mat));
        writeBytes(M + "Mat2.vmf", FormatMaterialFile(mat));
        // The first version is saved elsewhere and copied in: the save under
        // test is the first to write into these folders, and so the first
        // to tidy them.
        QDir().mkpath(QString::fromStdString(root.file("seed")));
        ASSERT_TRUE(saveGeneratedOrder(root.file("seed/Stress.S01"), 1, Materials, Rows));
        for (const auto& [name, what] : snapshot(root.file("seed/")))
            writeBytes(O + name, what.substr(5));
        c.plant(O, X, M);

        const auto outside = snapshot(X);
        const auto others = notOfTheOrder(O);
        const auto mat2 = readBytes(M + "Mat2.vmf");
        RecordingUi ui;
        bool saved = false, matSaved = false;
        const std::vector<std::string> pipes = {O + ".Stress.journal", O + ".stress.lock", X + "pipe",
                                                M + ".Mat2.journal"};
        EXPECT_TRUE(endsWithoutWaiting(
            [&] {
                saved = saveGeneratedOrder(O + "Stress.S01", 2, Materials, Rows, &ui);
                mat.Param.Info[1] = "Mat neu";
                matSaved = WriteMaterialFile(M + "Mat1.vmf", mat);
            },
            pipes));

        EXPECT_EQ(snapshot(X), outside);
        auto othersNow = notOfTheOrder(O);
        EXPECT_EQ(othersNow, others);
        EXPECT_EQ(readBytes(M + "Mat2.vmf"), mat2);
        EXPECT_TRUE(matSaved);
        EXPECT_EQ(saved, !c.refused);
        EXPECT_EQ(wholeOrderVersion(O + "Stress.S01", Materials, Rows), c.refused ? 1 : 2);
        if (c.refused) {
            EXPECT_EQ(ui.texts.size(), 1u);
            if (!ui.texts.empty()) {
                EXPECT_EQ(ui.texts[0].rfind(std::string(c.shown) + "\r", 0), 0u) << ui.texts[0];
            }
        } else {
            EXPECT_TRUE(ui.texts.empty());
        }
        // No temporary file of the save is left behind.
        for (const auto& [name, what] : snapshot(O))
            EXPECT_FALSE(name.ends_with(".tmp")) << name;
    }
}
