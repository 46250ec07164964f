// The file a window holds is that file under any spelling: on a folder that
// takes names without regard to letter case (a FAT stick, a Windows share),
// an order opened from "kunde1.s01" is saved as "kunde1.S01", the window's
// own hold on the file being no hold of another window or process.
#include "FilesSupport.h"

#include "tests/support/OrderGen.h"
#include "order/files/OrderFiles.h"
#include "platform/FileRegistry.h"
#include "tests/support/CaseInsensitiveFolder.h"

#include <gtest/gtest.h>

using namespace velto;
using namespace velto::test;

TEST(HeldFile, AnOrderOpenedUnderAnotherSpellingIsSavedOnAFolderIgnoringCase)
{
    CaseInsensitiveFolder folder;
    SKIP_WITHOUT_CASE_INSENSITIVE_FOLDER(folder);
    constexpr int Rows = 12;
    // The order's first file spelt in lower case, as another tool wrote it.
    {
        TOrderDoc doc;
        test::fillOrder(doc, Rows, 2, 1);
        ASSERT_TRUE(SaveOrderFile(doc, folder.file("kunde1.S01"), nullptr));
    }
    const std::string bytes = readBytes(folder.file("kunde1.S01"));
    ASSERT_EQ(::unlink(folder.file("kunde1.S01").c_str()), 0);
    writeBytes(folder.file("kunde1.s01"), bytes);

    TOrderDoc doc;
    ASSERT_TRUE(OpenOrderFiles(doc, folder.file("kunde1.s01"), nullptr));
    test::fillOrder(doc, Rows, 2, 2);
    RecordingUi ui;
    EXPECT_TRUE(SaveOrderFile(doc, folder.file("kunde1.S01"), &ui));
    EXPECT_EQ(ui.texts, std::vector<std::string>{});
    // The window holds the file once, and nobody else may write it.
    EXPECT_EQ(FileRegistry::instance().filesOf(&doc).size(), 1u);
    EXPECT_FALSE(FileRegistry::instance().mayWrite(folder.file("KUNDE1.S01")));
    doc.ReleaseFile();
    EXPECT_FALSE(FileRegistry::instance().isOpen(folder.file("kunde1.s01")));

    TOrderDoc again;
    ASSERT_TRUE(OpenOrderFiles(again, folder.file("Kunde1.S01"), nullptr));
    EXPECT_EQ(test::orderVersion(again, Rows, 2), 2);
}
