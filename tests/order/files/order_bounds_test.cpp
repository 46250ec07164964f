// What an order holds besides its rows is bounded too: blocks, the block
// members of a file, the grooves of a row and of a file, and the values
// read otherwise than their files held them. A file past a bound is refused
// before it takes memory, with a message that names what there is too much
// of; any file a reader takes ends within memory; and what the program
// saves opens again, also a block of every member a file holds.

#include "TestSupport.h"

#include "common/Language.h"
#include "common/Paths.h"
#include "order/files/OrderFiles.h"
#include "platform/FileRegistry.h"
#include "platform/SafeFile.h"
#include "tests/support/LimitedProcess.h"
#include "tests/support/OrderGen.h"
#include "tests/support/ShortRows.h"

#include <gtest/gtest.h>


#include <map>

using namespace velto;
using namespace velto::test;

namespace {

const std::string Header = OrderFileHeader();

// Rows "E 1" ... "E Count".
std::string rows(std::size_t Count)
{
    return GeneratedLines(Count, [](std::size_t i) { return "E " + std::to_string(i); });
}

// Blocks of one member line each ("B 1", "B 1 1", "B 2", "B 2 1" ...):
// Members members (of row 1) in blocks of PerBlock.
std::string members(std::size_t Members, std::size_t PerBlock)
{
    std::string s;
    for (std::size_t m = 0; m < Members; ++m) {
        const std::string nr = std::to_string(m / PerBlock + 1);
        if (m % PerBlock == 0)
            s += "B " + nr + "\r\n";
        s += "B " + nr + " 1\r\n";
    }
    return s;
}

// Groove lines: PerRow for each of the rows 1 ... Rows, each holding Values
// after the id.
std::string grooves(std::size_t Rows, std::size_t PerRow, const std::string& Values = " 2 0 0 1")
{
    std::string s;
    for (std::size_t r = 1; r <= Rows; ++r)
        for (std::size_t g = 0; g < PerRow; ++g)
            s += std::to_string(r) + Values + "\r\n";
    return s;
}

// The order files of one case, by extension.
using Files = std::map<std::string, std::string>;

// The German texts.
class OrderBounds : public ::testing::Test {
    const LanguageFileScope german_{std::string(VELTO_SOURCE_DIR) + "/data/SPRACHEN/Deutsch.txt"};
};

} // namespace

// A file one past a bound is refused, named, with nothing of it kept; one
// at the bound opens whole.
TEST_F(OrderBounds, AFileOfMoreThanAnOrderHoldsIsRefusedAndNamesWhat)
{
    const std::size_t blockBound = MaxOrderBlocks, grooveBound = MaxRowGrooves;
    const std::string end = ", mehr als das Programm in einem Auftrag oder Sammelauftrag hält. Der Auftrag wird nicht "
                            "geöffnet.";
    struct Case {
        const char* why;
        Files files;
        std::string refusal; // empty: the order opens
    } const cases[] = {
        {"blocks at the bound", {{"S01", Header + rows(1) + members(blockBound, 1)}}, ""},
        {"one block more",
         {{"S01", Header + rows(1) + members(blockBound + 1, 1)}},
         "A.S01 ergäbe für den Auftrag mehr als 100000 Blöcke" + end},
        {"more members than a file holds, in blocks of 1000",
         {{"S01", Header + rows(1) + members(MaxFileMembers + 1, 1000)}},
         "A.S01 hat mehr als 3947580 Blockteile, mehr als eine Auftragsdatei halten kann. Der Auftrag wird nicht "
         "geöffnet."},
        {"more members than a file holds, in one block",
         {{"S01", Header + rows(1) + members(MaxFileMembers + 1, MaxFileMembers + 1)}},
         "A.S01 hat mehr als 3947580 Blockteile, mehr als eine Auftragsdatei halten kann. Der Auftrag wird nicht "
         "geöffnet."},
        {"grooves of a row at the bound", {{"S01", Header + rows(1)}, {"N01", grooves(1, grooveBound)}}, ""},
        {"one groove more",
         {{"S01", Header + rows(2)},
          {"N01", grooves(1, 1) + GeneratedLines(grooveBound + 1, [](std::size_t) { return "2 2 0 0 1"; })}},
         "A.N01 hat mehr als 999 Nuten für eine Stücklistenzeile (Nr. 2), mehr als eine Zeile haben kann. Der "
         "Auftrag wird nicht geöffnet."},
        {"more grooves than a file holds, each row's within the bound",
         {{"S01", Header + rows(MaxFileGrooves / grooveBound + 1)},
          {"N01", grooves(MaxFileGrooves / grooveBound + 1, grooveBound, "")}},
         "A.N01 ergäbe mehr als 2684354 Nuten, mehr als eine Nutdatei halten kann. Der Auftrag wird nicht geöffnet."},
        {"rows of one id each take the id's grooves",
         {{"S01", Header + GeneratedLines(2688, [](std::size_t) { return "E 1"; })}, {"N01", grooves(1, grooveBound, "")}},
         "A.N01 ergäbe mehr als 2684354 Nuten, mehr als eine Nutdatei halten kann. Der Auftrag wird nicht geöffnet."},
        {"more values read otherwise than an order holds",
         {{"S01", Header + rows(101)}, {"N01", grooves(101, 991, " 2 0 0 3000000000")}},
         "A.S01 ergäbe für den Auftrag mehr als 100000 Zeilen mit Zahlen über 32 Bit, die das Programm nicht "
         "aufnehmen kann. Der Auftrag wird nicht geöffnet."},
    };
    for (const Case& c : cases) {
        TempFolder t;
        for (const auto& [ext, bytes] : c.files)
            writeBytes(t.file("A." + ext), bytes);
        TOrderDoc doc;
        RecordingUi ui;
        const bool read = OpenOrderFiles(doc, t.file("A.S01"), &ui);
        if (c.refusal.empty()) {
            EXPECT_TRUE(read) << c.why;
            EXPECT_TRUE(ui.texts.empty()) << c.why << ": " << (ui.texts.empty() ? "" : ui.texts[0]);
            continue;
        }
        EXPECT_FALSE(read) << c.why;
        EXPECT_EQ(ui.texts, std::vector<std::string>{c.refusal}) << c.why;
        EXPECT_TRUE(doc.Ord.Elemente.empty() && doc.Ord.Blocke.empty() && doc.Ord.Materialien.empty()) << c.why;
        EXPECT_TRUE(doc.UnreadLines.empty()) << c.why;
        EXPECT_EQ(doc.OrderFileName, UnbekanntName) << c.why;
        EXPECT_FALSE(FileRegistry::instance().isOpen(t.file("A.S01"))) << c.why;
    }
}

// Inside the address space a workshop computer gives a program (1.5 GB),
// every order file a reader takes (64 MB at most) ends with the order or
// with the message that refuses it, never in an abort for want of memory:
// unbounded, 64 MB of member lines of one block took 2.8 GB. Lines as the
// save writes them open, also when all members are of one block.
TEST_F(OrderBounds, FilesUnderTheBoundEndWithinMemoryWhateverTheirLines)
{
    if (UnderSanitizers)
        GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
    // The files are made for each kind and gone before the reading, which
    // has the whole address space to itself.
    for (const ManyLines kind : AllManyLines) {
        const char* why = ManyLinesName(kind);
        TempFolder t;
        for (const auto& [ext, bytes] : OrderFilesOfManyLines(kind, static_cast<std::size_t>(MaxReadFileBytes)))
            writeBytes(t.file("A." + ext), bytes);
        // 0: opened, 1: refused with one message, 3: neither.
        const ChildEnd end = inside1_5GB([&] {
            TOrderDoc doc;
            RecordingUi ui;
            const bool read = OpenOrderFiles(doc, t.file("A.S01"), &ui);
            return read && ui.texts.empty() ? 0 : !read && ui.texts.size() == 1 ? 1 : 3;
        });
        ASSERT_NE(end.code, -1) << why << ": ended by a signal";
        EXPECT_NE(end.code, 4) << why << ": out of memory";
        EXPECT_EQ(end.code, ManyLinesAsSaved(kind) ? 0 : 1) << why << ": 0 opened, 1 refused, 3 neither";
    }
}

// An order of one material whose rows fill every text to its capacity:
// at 67,500 rows its order file passes 64 MB. The save either writes it so
// that it opens again whole, or refuses it, says why and leaves the order on
// disk as it was; it never writes what the open refuses.
TEST_F(OrderBounds, AnOrderTheProgramSavesOpensAgain)
{
    TempFolder t;
    const std::string order = t.file("Voll.S01");
    TOrderDoc doc;
    fillOrder(doc, 10, 1, 1);
    ASSERT_TRUE(SaveOrderFile(doc, order, nullptr));
    doc.ReleaseFile();
    const std::map<std::string, std::string> before = [&] {
        std::map<std::string, std::string> files;
        for (const std::string& f : t.names())
            files[f] = readBytes(t.file(f));
        return files;
    }();

    fillOrder(doc, 67500, 1, 2);
    fillEveryText(doc);
    RecordingUi ui;
    if (SaveOrderFile(doc, order, &ui)) {
        doc.ReleaseFile();
        TOrderDoc again;
        RecordingUi opening;
        EXPECT_TRUE(OpenOrderFiles(again, order, &opening)) << (opening.texts.empty() ? "" : opening.texts[0]);
        EXPECT_EQ(again.Ord.Elemente.size(), 67500u);
        return;
    }
    EXPECT_EQ(ui.texts, std::vector<std::string>{
                            "Voll.S01 würde größer als 64 MB und könnte dann nicht wieder geöffnet werden. Der Auftrag "
                            "wird nicht gespeichert, seine Dateien bleiben, wie sie sind. Bitte Texte kürzen oder den "
                            "Auftrag teilen."});
    EXPECT_TRUE(doc.SaveDeclined);
    for (const auto& [name, bytes] : before)
        EXPECT_EQ(readBytes(t.file(name)), bytes) << name;
    EXPECT_EQ(t.names().size(), before.size());
}
