// An order holds at most MaxOrderRows parts-list rows: a file that would
// give it more (alone, with the files of the order read before it, or with
// the other orders of a collective order) is refused with the count and the
// bound, before any of its rows is built.

#include "TestSupport.h"

#include "common/FileMessages.h"
#include "common/Language.h"
#include "common/Paths.h"
#include "order/files/OrderFiles.h"
#include "platform/FileRegistry.h"
#include "tests/support/ShortRows.h"

#include <gtest/gtest.h>

#include <QScopedValueRollback>

using namespace velto;
using namespace velto::test;

TEST(OrderRowBound, OnlyLinesStartingWithEAreRows)
{
    struct Case {
        const char* why;
        std::string bytes;
        std::size_t rows;
    } const cases[] = {
        {"nothing", "", 0},
        {"header, settings, blocks and lower-case e are no rows",
         "\"Zuta2000\" 1 \"E\" 190 \"\" 100 e\r\nA 0 e\r\nF\r\nF\r\n1 0\r\n0 1\r\nE 1\r\nE 2\r\nB 1 0 10 10 1 0 0\r\ne 3\r\n", 2},
        {"a blank before the E", " E 1\r\nE 2\r\n", 1},
        {"empty lines and a last line without a line feed", "E 1\n\n\r\nE 2", 2},
        {"a carriage return is dropped wherever it stands", "\rE 1\r\nE\r 2\r\n", 2},
        {"lone carriage returns end lines in a file without line feeds", "E 1\rE 2\rx\r", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountOrderRows(c.bytes), c.rows) << c.why;
}

TEST(OrderRowBound, AnOrderOfMoreRowsIsRefusedWithTheCountAndNothingOfTheFileIsRead)
{
    TempFolder t;
    const QScopedValueRollback folder(Stucklistenpfad, t.path());
    writeBytes(t.file("Gross.S01"), ShortRowsOrderFile(MaxOrderRows + 1));
    writeBytes(t.file("Zwei.S01"), ShortRowsOrderFile(1));
    writeBytes(t.file("Zwei.S02"), ShortRowsOrderFile(MaxOrderRows, "Buche"));
    writeBytes(t.file("Sammel.S00"), "\"Zuta2000\" 1 \"---\" 0 \"\" 100 e\r\nA 1 e\r\n"
                                     "LA \"Zwei.S01\" M\"Eiche\" N\"\" e\r\nLA \"Zwei.S02\" M\"Buche\" N\"\" e\r\n");
    struct Case {
        const char* why;
        std::string open;
        bool collective;
        std::string refused; // the file named
        std::size_t rowsKept; // of the files read before it
    } const cases[] = {
        {"one file above the bound", "Gross.S01", false, "Gross.S01", 0},
        {"the second file of an order takes it above the bound", "Zwei.S01", false, "Zwei.S02", 1},
        {"the second order of a collective order", "Sammel.S00", true, "Zwei.S02", 1},
    };
    for (const Case& c : cases) {
        TOrderDoc doc;
        RecordingUi ui;
        const bool read = c.collective ? LoadOrderFile(doc, t.file(c.open), true, &ui)
                                       : OpenOrderFiles(doc, t.file(c.open), &ui);
        EXPECT_FALSE(read) << c.why;
        ASSERT_EQ(ui.texts.size(), 1u) << c.why;
        EXPECT_EQ(ui.texts[0], TooManyOrderRowsMessage(c.refused, MaxOrderRows + 1)) << c.why;
        EXPECT_EQ(doc.Ord.Elemente.size(), c.rowsKept) << c.why;
        EXPECT_EQ(doc.OrderFileName, UnbekanntName) << c.why;
        // The file a window holds its order by is not held for one that
        // will not show it.
        EXPECT_TRUE(doc.HeldFile.empty()) << c.why;
        EXPECT_FALSE(FileRegistry::instance().isOpen(t.file(c.open))) << c.why;
    }
}
