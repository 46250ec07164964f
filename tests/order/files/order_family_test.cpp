// An order's files as one whole: saves that fail or are interrupted,
// write-protected files and files whose rows have no file to go back to.
#include "order/files/OrderFiles.h"

#include "TestSupport.h"
#include "tests/support/FailWrites.h"

#include "common/FileMessages.h"
#include "common/Language.h"
#include "platform/SafeFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

using namespace velto;
using namespace velto::test;

namespace {

std::map<std::string, std::string> snapshot(const TempFolder& t)
{
    std::map<std::string, std::string> out;
    for (const QString& f : QDir(t.dir.path()).entryList(QDir::Files | QDir::Hidden))
        out[f.toStdString()] = readBytes(t.file(f.toStdString()));
    return out;
}

// Opens the golden order and changes a value of every row, so that every
// file of the order changes with a save.
void openChanged(TOrderDoc& doc, const TempFolder& t)
{
    ASSERT_TRUE(OpenOrderFiles(doc, t.file("Kunde1.S01"), nullptr));
    for (auto& r : doc.Ord.Elemente) {
        r->stuck += 1;
        r->GWlinks = Currency::fromInt(5);
    }
}

} // namespace

TEST(OrderFamily, AFailedFileKeepsTheWholePreviousOrder)
{
    // A full disk at the first file, at the second material's file, at a
    // companion of it, and at the journal that puts them in place: each
    // time every file of the order stays as it was, no temporary file is
    // left, and the save names what it could not write and the system's
    // reason.
    const std::string full = "\r" + std::string(std::strerror(ENOSPC));
    struct Case {
        const char* failing;
        std::string message;
    };
    for (const Case& c : {Case{"Kunde1.S01", NoCreat1 + " Kunde1.S01 " + NoCreat2 + full},
                          Case{"Kunde1.S02", "Material Buche \u00c4\u00d6 16 konnte nicht gespeichert werden!" + full},
                          Case{"Kunde1.Z02",
                               "Zusatzbearbeitungen des Materials Buche \u00c4\u00d6 16 konnten nicht gespeichert werden!"
                                   + full},
                          Case{".Kunde1.journal", TextWithName("ERROR", "ProtokollNichtAngelegt", "Kunde1") + "\r"
                                                      + LangText("ERROR", "NichtGespeichert") + full}}) {
        TempFolder t;
        copyFixtures(t, "golden");
        const auto before = snapshot(t);
        TOrderDoc doc;
        openChanged(doc, t);
        RecordingUi ui;
        {
            FailWrites full(c.failing);
            EXPECT_FALSE(SaveOrderFile(doc, t.file("Kunde1.S01"), &ui)) << c.failing;
        }
        EXPECT_EQ(snapshot(t), before) << c.failing;
        EXPECT_EQ(ui.texts, std::vector<std::string>{c.message}) << c.failing;
        // The document still holds its file and saves once there is room.
        EXPECT_EQ(doc.HeldFile, t.file("Kunde1.S01"));
        EXPECT_TRUE(SaveOrderFile(doc, t.file("Kunde1.S01"), &ui)) << c.failing;
        EXPECT_NE(readBytes(t.file("Kunde1.S02")), before.at("Kunde1.S02"));
        EXPECT_NE(readBytes(t.file("Kunde1.Z01")), before.at("Kunde1.Z01"));
    }
}

TEST(OrderFamily, AnInterruptedSaveIsCompletedWhenTheOrderIsOpened)
{
    TempFolder t;
    copyFixtures(t, "golden");
    // Saved elsewhere for the new contents of every file.
    TempFolder saved;
    copyFixtures(saved, "golden");
    {
        TOrderDoc doc;
        openChanged(doc, saved);
        doc.Ord.Materialien.pop_back(); // the second material goes
        ASSERT_TRUE(SaveOrderFile(doc, saved.file("Kunde1.S01"), nullptr));
    }
    // The save was killed after its journal: the first file is in place,
    // the extra-machining file still waits beside the old one, and the
    // files of the dropped material are still there.
    writeBytes(t.file("Kunde1.S01"), readBytes(saved.file("Kunde1.S01")));
    writeBytes(t.file(".Kunde1.Z01.qwertzui1.tmp"), readBytes(saved.file("Kunde1.Z01")));
    writeBytes(t.file(".Kunde1.F01.asdfghjk2.tmp"), readBytes(saved.file("Kunde1.F01")));
    writeBytes(t.file(".Kunde1.journal"), "velto-file-group 1\n"
                                          "R\t.Kunde1.S01.yxcvbnm03.tmp\tKunde1.S01\n"
                                          "R\t.Kunde1.Z01.qwertzui1.tmp\tKunde1.Z01\n"
                                          "R\t.Kunde1.F01.asdfghjk2.tmp\tKunde1.F01\n"
                                          "D\tKunde1.S02\nD\tKunde1.Z02\n");
    TOrderDoc doc;
    ASSERT_TRUE(OpenOrderFiles(doc, t.file("Kunde1.S01"), nullptr));
    EXPECT_EQ(snapshot(t), snapshot(saved));
    ASSERT_EQ(doc.Ord.Materialien.size(), 1u);
    for (const auto& r : doc.Ord.Elemente)
        EXPECT_EQ(r->GWlinks, Currency::fromInt(5));
}

// A write-protected file, or folder (named by the order's first file),
// refuses the save. Permissions hold for every user the tests may run as:
// the save looks at them itself.
TEST(OrderFamily, AWriteProtectedFileRefusesTheSave)
{
    for (const char* protectedFile : {"Kunde1.S01", "Kunde1.Z02", "Kunde1.N01", ""}) {
        TempFolder t;
        copyFixtures(t, "golden");
        TOrderDoc doc;
        openChanged(doc, t);
        // Grooves dropped: the .N01 file would be removed.
        for (auto& r : doc.Ord.Elemente)
            r->Nuten.clear();
        const bool folder = *protectedFile == '\0';
        ::chmod(folder ? t.path().c_str() : t.file(protectedFile).c_str(), folder ? 0555 : 0444);
        const auto before = snapshot(t);
        RecordingUi ui;
        EXPECT_FALSE(SaveOrderFile(doc, t.file("Kunde1.S01"), &ui)) << protectedFile;
        EXPECT_EQ(snapshot(t), before) << protectedFile;
        ASSERT_EQ(ui.texts.size(), 1u) << protectedFile;
        // A folder, named by the order's first file, is said to deny
        // writing.
        EXPECT_EQ(ui.texts[0], folder ? "Kunde1.S01 " + Writeprotect1 + "\r" + std::strerror(EACCES)
                                      : std::string(protectedFile) + " " + Writeprotect1);
        ::chmod(t.path().c_str(), 0755);
    }
}

// Damaged files: rows with no file to go back to refuse the file, said
// once; whatever else opens saves to files that open again without a word
// and save again byte for byte, with what the opening told (NUL bytes left
// out of the texts, a window the writer would write with a size 0 not
// read, an optimisation size written as 0 taken as none).
TEST(OrderFamily, DamagedFilesAreRefusedOrSaveToFilesThatReadBackAsWritten)
{
    const LanguageFileScope english{std::string(VELTO_SOURCE_DIR) + "/data/SPRACHEN/English.txt"};
    const std::string header = "\"Zuta2000\" 1 \"Eiche\" 190 \"nc\" 100 e\r\n";
    const std::string head = header + "A 0 e\r\nF\r\nF\r\n"
                             "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 0\r\n0 1 0 0 0 0 0 0 0 0 0 0 \"0\" \"\"\r\n";
    const std::string row = "E 1 1 \"p\" 1 1000 500\r\n";
    const std::string row2 = "E 2 1 \"q\" 1 1000 500\r\n";
    const std::string nul(1, '\0');
    const std::string nulHeader = "\"Zuta2000\" 1 \"Eiche\" 190 \"A#Ei\x03" + nul + nul + nul + " che\" 100 e";
    const std::string nulNc = "\"Zuta2000\" 1 \"Eiche\" 190 \"Kunde" + nul + "#Eiche\" 100 e";
    const std::string cutRow = "E 2 1 \"p" + std::string(300, '\0');
    const std::string notes = " " + LangText("Auftr", "NulImText") + "\r";
    struct Case {
        const char* what;
        std::map<std::string, std::string> files; // by extension
        bool refused;
        std::vector<std::string> told;
        std::size_t rows = 2;
        std::map<std::string, std::string> saved = {}; // a line each saved file holds, by extension
    };
    const Case cases[] = {
        {"row before the header", {{"S01", row + head + row}}, true, {}},
        {"block before the header", {{"S01", "B 1 0 10 10 1 0 0\r\n" + head + row}}, true, {}},
        {"second material", {{"S01", head + row + "\"Zuta2000\" 1 \"Buche\" 160 \"nc\" 100 e\r\n" + row}}, true, {}},
        {"same material again", {{"S01", head + row + "\"Zuta2000\" 1 \" eiche\" 190 \"nc\" 100 e\r\n" + row}}, false, {}},
        {"no header at all", {{"S01", row + row}}, false, {}},
        // The header line is written first: with a NUL byte in it the
        // saved order would no longer open.
        {"NUL bytes in the NC name of a later header line",
         {{"S01", head + nulHeader + "\r\n" + row + row2}},
         false,
         {"A.S01" + notes + "\"Zuta2000\" 1 \"Eiche\" 190 \"A#Ei\x03 che\" 100 e"},
         2,
         {{"S01", "\"Zuta2000\" 1 \"Eiche\" 190 \"A#Ei\x03 che\" 100 e\r\n"}}},
        {"a NUL byte in the NC name, more outside any text",
         {{"S01", head + nulNc + "\r\n" + row + "E 2 1 \"q\" 1 1000 500 \"T\" \x1f" + nul + nul + "00\r\n"}},
         false,
         {"A.S01" + notes + "\"Zuta2000\" 1 \"Eiche\" 190 \"Kunde#Eiche\" 100 e"},
         2,
         {{"S01", "\"Zuta2000\" 1 \"Eiche\" 190 \"Kunde#Eiche\" 100 e\r\n"}}},
        {"a tail of zeros after a power failure",
         {{"S01", head + row + cutRow}},
         false,
         {"A.S01" + notes + "E 2 1 \"p"},
         2,
         {{"S01", "E 2 1 \"p\" 0 0 0 "}}},
        // A size the writer writes as 0: the line was written, and the
        // reading of the saved order took the next window in its place.
        {"a window size below a tenth of a millimetre",
         {{"S01", head + row + row2}, {"F01", "1 1 0 1 1 500 600 0.5 400 0 1 0\r\n1 1 0 2 1 1500 600 200 200 0 1 0\r\n"}},
         false,
         {},
         2,
         {{"F01", "1 1 0 1 1 1500 600 200 200 0 1 0\r\n"}}},
        // Written as 0 it read back as none, and was written with the cut
        // size the next time.
        {"optimisation sizes below a tenth of a millimetre",
         {{"S01", head + "E 1 1 \"p\" 1 1000 500 0 0 0 0 0 0 0 0 0 0 0 0 0.5 ,9\r\n" + row2}},
         false,
         {},
         2,
         {{"S01", "E 1 1 \"p\" 1 1000 500 0 0 0 0 0 0 0 0 0 0 0 0 1000 500 "}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder t;
        for (const auto& [ext, bytes] : c.files)
            writeBytes(t.file("A." + ext), bytes);
        TOrderDoc doc;
        RecordingUi ui;
        EXPECT_EQ(OpenOrderFiles(doc, t.file("A.S01"), &ui), !c.refused);
        if (c.refused) {
            EXPECT_EQ(ui.texts.size(), 1u);
            EXPECT_EQ(doc.OrderFileName, UnbekanntName);
            EXPECT_TRUE(doc.Ord.Elemente.empty());
            EXPECT_TRUE(doc.Ord.Blocke.empty());
            continue;
        }
        EXPECT_EQ(ui.texts, c.told);
        // Every row is written back, and what is read back saves as it was
        // written.
        ASSERT_TRUE(SaveOrderFile(doc, t.file("A.S01"), nullptr));
        doc.ReleaseFile();
        const auto saved = snapshot(t);
        for (const auto& [ext, line] : c.saved)
            EXPECT_NE(saved.at("A." + ext).find(line), std::string::npos) << ext << ": " << saved.at("A." + ext);
        TOrderDoc again;
        RecordingUi reopening;
        ASSERT_TRUE(OpenOrderFiles(again, t.file("A.S01"), &reopening));
        EXPECT_TRUE(reopening.texts.empty());
        EXPECT_EQ(again.Ord.Elemente.size(), c.rows);
        ASSERT_TRUE(SaveOrderFile(again, t.file("A.S01"), nullptr));
        EXPECT_EQ(snapshot(t), saved);
    }
}

TEST(OrderFamily, RowIdsStayUniqueAtTheLargestId)
{
    TOrdDat ord;
    for (int id : {2147483647, 2147483647, 1}) {
        auto r = std::make_unique<TSTKL>();
        r->Nr = id;
        ord.Elemente.push_back(std::move(r));
    }
    TOrderReading(ord).MakeAddedRowIdsUnique();
    EXPECT_EQ(ord.Elemente[0]->Nr, 2147483647);
    EXPECT_EQ(ord.Elemente[1]->Nr, 2);
    EXPECT_EQ(ord.Elemente[2]->Nr, 1);
}

// Order X (X.S01 ...) and collective order X (X.S00) would write the same NC
// programs, as would orders whose names differ only in characters that NC
// program names cannot hold: a name is free for an order or a collective
// order unless a file of the other kind, or of its own kind spelt otherwise,
// holds it. The save refuses such a name and leaves the folder as it was.
TEST(OrderFamily, OrdersAndCollectiveOrdersKeepNamesOfTheirOwn)
{
    TempFolder t;
    copyFixtures(t, "golden");
    for (const char* f : {"Mix.S00", "A_B.S01", "A_B.N01", "Kasten.S01.bak", "Kasten.txt", "Leer.S"})
        writeBytes(t.file(f), "x");
    struct Case {
        const char* base;
        bool collective;
        const char* taken; // file named in the refusal; empty: free
    };
    for (const Case c : {
             Case{"Kunde1", false, ""},          // the order itself: replaced
             Case{"KUNDE1", false, ""},          // letter case aside
             Case{"Kunde1", true, "Kunde1.S01"}, // a collective under an order's name
             Case{"Mix", false, "Mix.S00"},      // an order under a collective's name
             Case{"mix", false, "Mix.S00"},
             Case{"Mix", true, ""},              // the collective itself: replaced
             Case{"A:B", false, "A_B.S01"},      // other spelling, same NC programs
             Case{"A?B", true, "A_B.S01"},
             Case{"A_B", false, ""},
             Case{"Kasten", true, ""},           // no order or collective files
             Case{"Leer", false, ""},
             Case{"Neu", false, ""},
         }) {
        const std::string expected = *c.taken ? t.file(c.taken) : std::string();
        EXPECT_EQ(OrderBaseNameTaken(t.path(), c.base, c.collective), expected) << c.base << " " << c.collective;
    }
    EXPECT_EQ(NcNamesakes(t.path(), "a:b"), (std::vector<std::string>{t.file("A_B.S01")}));

    // An order saved as "Mix" or as "A:B": refused with the file named.
    TOrderDoc doc;
    ASSERT_TRUE(OpenOrderFiles(doc, t.file("Kunde1.S01"), nullptr));
    const auto before = snapshot(t);
    for (const char* as : {"Mix", "A:B"}) {
        RecordingUi ui;
        EXPECT_FALSE(SaveOrderFile(doc, t.file(std::string(as) + ".S01"), &ui)) << as;
        EXPECT_EQ(snapshot(t), before) << as;
        ASSERT_EQ(ui.texts.size(), 1u) << as;
        EXPECT_EQ(ui.texts[0], BaseNameTakenMessage(t.file(as == std::string("Mix") ? "Mix.S00" : "A_B.S01")));
        EXPECT_EQ(ui.texts[0].rfind(as == std::string("Mix") ? "Mix.S00  " : "A_B.S01  ", 0), 0u) << ui.texts[0];
    }
    EXPECT_EQ(doc.Ord.Name.str(), "Kunde1");
    EXPECT_TRUE(SaveOrderFile(doc, t.file("Kunde1.S01"), nullptr));
}
