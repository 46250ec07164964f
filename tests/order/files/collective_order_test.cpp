/*
 * Tests of collective orders, the .S00 files that list other order files. They check which order
 * files are offered as candidates and how each is labelled, and what list is written for a chosen
 * set. They check that opening one merges the listed orders into one document that shares material
 * records, and that saving rewrites only the list. They also check that a listed name cannot reach
 * outside the order folder, and that a list longer than MaxCollectiveEntries is refused by both
 * opening and the copy to a medium, within a memory limit.
 */
#include "order/files/CollectiveOrder.h"

#include "TestSupport.h"

#include "common/Language.h"
#include "common/Paths.h"
#include "order/files/CopyToMedium.h"
#include "tests/support/LimitedProcess.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace velto;
using namespace velto::test;

namespace {

// Builds a minimal order file: the material is the third field of the header line, the NC name the
// fifth, then fixed lines and the given rows. The candidate labels and the written LA lines are
// checked against these two fields.
std::string orderFile(const std::string& material, const std::string& nc, const std::string& rows)
{
    return "\"Zuta2000\" 1 \"" + material + "\" 190 \"" + nc
        + "\" 100 e\r\nA 0 e\r\nF\r\nF\r\n1 0 0 0 0 0 0 0 0 0 0 0 0 0 440 28000 20700 1 0 0\r\n"
          "0 1 0 0 0 0 0 0 0 1 1 0 \"000000000000000000010000000000000000000000\" \"\"\r\n"
        + rows;
}

// Puts the global Stucklistenpfad back when the scope ends, so a test that points it at its
// temporary folder leaves the old path behind, even when an ASSERT returns early.
struct StucklistenpfadGuard {
    std::string old = Stucklistenpfad;
    ~StucklistenpfadGuard() { Stucklistenpfad = old; }
};

} // namespace

TEST(CollectiveOrder, ComposeListAndWrite)
{
    TempFolder t;
    writeBytes(t.file("b.S01"), orderFile("Buche", "b#Buche", ""));
    writeBytes(t.file("a.S02"), orderFile(" Eiche ", "a#Eiche", ""));
    writeBytes(t.file("a.S01"), orderFile("Kiefer", "a#Kiefer", ""));
    // Of these six files the list keeps four. The .S00 file and the name with a quote are left
    // out, while the header-less ohne.S01 stays with an empty material.
    writeBytes(t.file("x.S00"), "old");
    writeBytes(t.file("ohne.S01"), "E 1\r\n");
    writeBytes(t.file("q\"uote.S01"), "");
    const auto list = ListCollectiveCandidates(t.path());
    ASSERT_EQ(list.size(), 4u);
    // Items are ordered by base name and then extension, and the label shows the material trimmed:
    // " Eiche " becomes "(Eiche)".
    EXPECT_EQ(CollectiveItemText(list[0]), "a.S01   (Kiefer)");
    EXPECT_EQ(CollectiveItemText(list[1]), "a.S02   (Eiche)");
    EXPECT_EQ(CollectiveItemText(list[2]), "b.S01   (Buche)");
    EXPECT_EQ(CollectiveItemText(list[3]), "ohne.S01   ()");

    // The second item and the file without header; a missing file is left out.
    ASSERT_TRUE(WriteCollectiveOrderFile(t.file("neu.S00"), {"a.S02", "ohne.S01", "fehlt.S01"}, t.path()));
    // The written list keeps the material untrimmed, and a file without a header gives empty M and
    // N fields.
    EXPECT_EQ(readBytes(t.file("neu.S00")), "\"Zuta2000\" 1 \"---\" 0 \"\" 100 e\r\nA 1 e\r\n"
                                            "LA \"a.S02\" M\" Eiche \" N\"a#Eiche\" e\r\n"
                                            "LA \"ohne.S01\" M\"\" N\"\" e\r\n");
}

TEST(CollectiveOrder, OpenSharesMaterialsAndRewritesAfterRun)
{
    TempFolder t;
    StucklistenpfadGuard guard;
    Stucklistenpfad = t.path();
    const std::string rowsA = "E 1 1 \"a\" 1 1000 1000\r\n";
    const std::string rowsB = "E 1 2 \"b\" 2 2000 1000\r\n";
    writeBytes(t.file("a.S01"), orderFile("Eiche", "a#Eiche", rowsA));
    // The material differs from a.S01's only in letter case, yet both orders share one material
    // record.
    writeBytes(t.file("b.S01"), orderFile("eiche", "b#eiche", rowsB));
    ASSERT_TRUE(WriteCollectiveOrderFile(t.file("s.S00"), {"a.S01", "b.S01"}, t.path()));
    const std::string before = readBytes(t.file("a.S01"));

    TOrderDoc doc;
    RecordingUi ui;
    ASSERT_TRUE(LoadOrderFile(doc, t.file("s.S00"), true, &ui));
    EXPECT_TRUE(doc.CollectiveShown);
    EXPECT_EQ(doc.OrderFileName, "s.S00");
    ASSERT_EQ(doc.CollectiveOrders.size(), 2u);
    ASSERT_EQ(doc.Ord.Elemente.size(), 2u);
    ASSERT_EQ(doc.Ord.Materialien.size(), 1u);          // one record for both orders
    EXPECT_EQ(doc.Ord.Materialien[0]->NCName.str(), "b#eiche"); // the listed name of the last file
    EXPECT_EQ(doc.Ord.Elemente[0]->AuftrName.str(), "a");
    EXPECT_EQ(doc.Ord.Elemente[1]->AuftrName.str(), "b");
    EXPECT_NE(doc.Ord.Elemente[0]->Nr, doc.Ord.Elemente[1]->Nr);

    // A new NC name on the shared record is written to both LA lines, while each line keeps its
    // own material spelling.
    doc.Ord.Materialien[0]->NCName = "s#Eiche";
    ASSERT_TRUE(SaveCollectiveOrderFile(doc, &ui));
    EXPECT_EQ(readBytes(t.file("s.S00")), "\"Zuta2000\" 1 \"---\" 0 \"\" 100 e\r\nA 1 e\r\n"
                                          "LA \"a.S01\" M\"Eiche\" N\"s#Eiche\" e\r\n"
                                          "LA \"b.S01\" M\"eiche\" N\"s#Eiche\" e\r\n");
    EXPECT_EQ(readBytes(t.file("a.S01")), before); // the listed orders stay as they are
}

TEST(CollectiveOrder, ListedNamesCannotLeaveTheOrderFolder)
{
    TempFolder outside;
    TempFolder t;
    StucklistenpfadGuard guard;
    Stucklistenpfad = t.path();
    writeBytes(outside.file("x.S01"), orderFile("Eiche", "x#Eiche", "E 1 1 \"a\" 1 1000 1000\r\n"));
    // Builds "../<last folder of outside>/x.S01". path() ends in '/', so rfind from size()-2 finds
    // the slash before the last part: "/tmp/abc/" gives rfind at 4 and "abc/", hence
    // "../abc/x.S01".
    const std::string rel = "../" + outside.path().substr(outside.path().rfind('/', outside.path().size() - 2) + 1) + "x.S01";
    writeBytes(t.file("s.S00"), "\"Zuta2000\" 1 \"---\" 0 \"\" 100 e\r\nA 1 e\r\nLA \"" + rel + "\" M\"Eiche\" N\"\" e\r\n");
    TOrderDoc doc;
    RecordingUi ui;
    // The escaping name makes the whole load fail, and no rows are left in the document.
    EXPECT_FALSE(LoadOrderFile(doc, t.file("s.S00"), true, &ui));
    EXPECT_TRUE(doc.Ord.Elemente.empty());

    // An empty collective order opens as an empty document.
    writeBytes(t.file("leer.S00"), "\"Zuta2000\" 1 \"---\" 0 \"\" 100 e\r\nA 1 e\r\n");
    TOrderDoc empty;
    EXPECT_TRUE(LoadOrderFile(empty, t.file("leer.S00"), true, &ui));
    EXPECT_TRUE(empty.Ord.Elemente.empty());
    EXPECT_TRUE(empty.CollectiveShown);
}

// A collective order listing more order files than the program holds in
// one is refused with a message that says so, before its files are read
// one by one (a damaged file repeating one name) and, at 64 MB of short
// lines, within the memory a workshop computer gives a program: unbounded,
// 64 MB of "L" lines ran out of 1.5 GB. The copy to the medium refuses it
// the same way and copies nothing.
TEST(CollectiveOrder, OneListingMoreOrderFilesThanItHoldsIsRefused)
{
    const LanguageFileScope german{std::string(VELTO_SOURCE_DIR) + "/data/SPRACHEN/Deutsch.txt"};
    TempFolder t;
    StucklistenpfadGuard guard;
    Stucklistenpfad = t.path();
    const std::string head = "\"Zuta2000\" 1 \"---\" 0 \"\" 100 e\r\nA 1 e\r\n";
    const std::string refusal = "s.S00 führt mehr als 100000 Auftragsdateien auf, mehr als das Programm in einem "
                                "Sammelauftrag hält. Er wird nicht gelesen.";
    writeBytes(t.file("x.S01"), orderFile("Eiche", "x#Eiche", "E 1 1 \"a\" 1 1000 1000\r\n"));
    std::string list = head;
    // i runs from 0 to MaxCollectiveEntries inclusive, one line more than the limit.
    for (std::size_t i = 0; i <= MaxCollectiveEntries; ++i)
        list += "LA \"x.S01\" M\"Eiche\" N\"\" e\r\n";
    writeBytes(t.file("s.S00"), list);
    TOrderDoc doc;
    RecordingUi ui;
    EXPECT_FALSE(LoadOrderFile(doc, t.file("s.S00"), true, &ui));
    EXPECT_EQ(ui.texts, std::vector<std::string>{refusal});
    EXPECT_TRUE(doc.Ord.Elemente.empty());
    EXPECT_TRUE(doc.CollectiveOrders.empty());

    const std::string medium = t.file("Medium/");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(medium)));
    ui.texts.clear();
    EXPECT_TRUE(CopyOrdersToMedium({t.file("s.S00")}, t.path(), medium, "Title", &ui).Copied.empty());
    EXPECT_EQ(ui.texts, std::vector<std::string>{refusal});
    EXPECT_TRUE(QDir(QString::fromStdString(medium)).isEmpty());

    // The memory-limited child below would fail under the sanitizers for reasons other than the
    // file.
    if (UnderSanitizers)
        GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
    std::string lines = head;
    lines.reserve(static_cast<std::size_t>(MaxReadFileBytes));
    // Appends 3-byte "L\r\n" lines while the next one still fits, so the file stays within
    // MaxReadFileBytes.
    while (lines.size() + 3 <= static_cast<std::size_t>(MaxReadFileBytes))
        lines += "L\r\n";
    writeBytes(t.file("s.S00"), lines);
    // Assigning a new string releases the reserved buffer, which clear() would keep.
    lines = std::string();
    const ChildEnd end = inside1_5GB([&] {
        TOrderDoc read;
        RecordingUi said;
        // The child ends with 0 only when the load fails with exactly the refusal message, and
        // with 3 otherwise.
        return !LoadOrderFile(read, t.file("s.S00"), true, &said) && said.texts == std::vector<std::string>{refusal}
            ? 0
            : 3;
    });
    // -1 is checked as an end by signal and 4 as an end out of memory, each reported apart from a
    // wrong result.
    ASSERT_NE(end.code, -1) << "ended by a signal";
    EXPECT_NE(end.code, 4) << "out of memory";
    EXPECT_EQ(end.code, 0) << "not refused with its message";
}
