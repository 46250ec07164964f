// Import output: material files created and merged, orders written per
// order key, the questions on the way, failures that write nothing, and
// blocks written so that their orders open again.

#include "ImportSupport.h"

#include "common/FileMessages.h"
#include "common/Language.h"
#include "common/Units.h"
#include "materials/MaterialFile.h"
#include "order/files/OrderFiles.h"
#include "platform/FileRegistry.h"
#include "tests/support/FailWrites.h"
#include "tests/support/MaterialLists.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

using namespace velto;
using namespace velto::test;

namespace {

std::vector<std::string> linesOf(const std::string& bytes)
{
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", from);
        out.push_back(bytes.substr(from, end - from));
        if (end == std::string::npos)
            break;
        from = end + 2;
    }
    return out;
}

std::vector<std::string> tokens(const std::string& line)
{
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string t; in >> t;)
        out.push_back(t);
    return out;
}

std::size_t linesTagged(const std::vector<std::string>& lines, char tag)
{
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(tag); });
}

const char* const PartsDriver =
    "[Daten]\r\nName=Teileliste\r\nSeparator=;\r\n"
    "[Stuckliste]\r\nAufkb=1\r\nPlakb=2\r\nElnr=3\r\nStuck=4\r\nZuslange=5\r\nZusbreite=6\r\nOptlange=7\r\n"
    "Kantelsaum=8\r\nKanteldicke=9\r\nTeilbez=10\r\nNutDaten=12\r\n[Materialliste]\r\nDicke=11\r\n";

const char* const PartsList = "K1;Eiche;1;2;500;300;600;2;1;Seite;19;0\r\n"
                              "K1;Buche;2;1;400;200;450;0;0;Boden;16;1;4;10;20;30;40;5;2;6\r\n"
                              "K2;Eiche;3;1;700;100;0;0;0;Fach;19;0\r\n";

// A program folder with the parts driver and the material files of Eiche
// and Buche, so that an import asks nothing about materials.
void addDriverAndMaterials(const ProgramFolder& pf)
{
    writeBytes(pf.driver("teile.ueb"), PartsDriver);
    writeBytes(pf.material("Eiche.vmf"), "O1000 0 0 0 0 0\r\n");
    writeBytes(pf.material("Buche.vmf"), "O1000 0 0 0 0 0\r\n");
}

// Imports List through the parts driver, answering the order dialog with
// Orders in turn (then cancelling) and every question with Yes.
RecordingUi importList(const ProgramFolder& pf, const std::string& List, std::deque<std::string> Orders,
                       const std::string& Driver = "teile.ueb", const std::string& File = "teile.csv")
{
    writeBytes(pf.file(File), List);
    RecordingUi ui;
    ui.orders = std::move(Orders);
    std::vector<std::string> files{pf.file(File)};
    TImportRun run;
    run.ImportFiles(Driver, files, &ui);
    return ui;
}

} // namespace

TEST(ImportOutput, NewMaterialsAndOrdersPerOrderKey)
{
    ProgramFolder pf;
    writeBytes(pf.driver("teile.ueb"), PartsDriver);
    writeBytes(pf.file("teile.csv"), PartsList);
    RecordingUi ui; // answers Yes: both material files are created
    ui.orders = {pf.order("K1"), pf.order("K2")};
    std::vector<std::string> files{pf.file("teile.csv")};
    TImportRun run;
    run.ImportFiles("teile.ueb", files, &ui);

    EXPECT_EQ(ui.proposed, (std::vector<std::string>{"K1", "K2"}));
    ASSERT_EQ(ui.texts.size(), 2u);
    EXPECT_EQ(ui.texts[0], "Die Materialdatei \"Eiche\" existiert nicht.\rSoll sie angelegt werden?");
    EXPECT_EQ(pf.names(Materiallistenpfad), (std::vector<std::string>{"Buche.vmf", "Eiche.vmf"}));
    EXPECT_EQ(pf.names(Stucklistenpfad),
              (std::vector<std::string>{"K1.N02", "K1.S01", "K1.S02", "K1.Z01", "K1.Z02", "K2.S01", "K2.Z01"}));

    // A new material file: no corrections, the rotatability of the import,
    // the boards found with the standard-board settings.
    const auto mat = linesOf(readBytes(pf.material("Eiche.vmf")));
    ASSERT_EQ(mat.size(), 15u);
    EXPECT_EQ(mat[0], "O1000 0 0 0 0 0");
    EXPECT_EQ(mat[1], "P1");
    EXPECT_EQ(mat[13], "B50 50 50 50");
    EXPECT_EQ(mat[14], "M28000 20700 100 100 100 100 100 100 0 0 \"0\"");

    // The order file: header with the thickness and no NC name, the
    // standard-board defaults in the F lines, elements with 1 1 0.
    const auto k1 = linesOf(readBytes(pf.order("K1.S01")));
    ASSERT_EQ(k1.size(), 7u);
    EXPECT_EQ(k1[0], "\"Zuta2000\" 1 \"Eiche\" 190 \"\" 100 e");
    EXPECT_EQ(k1[1], "A 0 e");
    EXPECT_EQ(k1[2], "F -1 28000 20700 10 1 100 100 100 100");
    EXPECT_EQ(k1[3], "F 0 0 0 0 0 0 0 0 0");
    const auto e1 = tokens(k1[6]);
    EXPECT_EQ(e1[1], "1");
    EXPECT_EQ(e1[5], "5000");
    EXPECT_EQ(e1[19], "5010"); // Optlange = Zuslange + Kantelsaum - Kanteldicke
    EXPECT_EQ(e1[20], "3000"); // Optbreite 0 takes Zusbreite
    EXPECT_EQ(e1[21] + e1[22] + e1[23], "110");
    const auto k2 = linesOf(readBytes(pf.order("K1.S02")));
    EXPECT_EQ(k2[0], "\"Zuta2000\" 1 \"Buche\" 160 \"\" 100 e");
    EXPECT_EQ(tokens(k2[6])[19], "4000");
    EXPECT_EQ(readBytes(pf.order("K1.N02")), "2 2 0 0 4 200 100 400 300 50 2 60\r\n");

    // The order reads back as one order of two materials.
    TOrderDoc doc;
    ASSERT_TRUE(OpenOrderFiles(doc, pf.order("K1.S01"), nullptr));
    ASSERT_EQ(doc.Ord.Elemente.size(), 2u);
    ASSERT_EQ(doc.Ord.Materialien.size(), 2u);
    EXPECT_EQ(doc.Ord.Elemente[1]->Nuten.size(), 1u);
    EXPECT_EQ(doc.Ord.Elemente[0]->stuck, 2);
    EXPECT_EQ(doc.Ord.Elemente[0]->Teilbez.str(), "Seite");
}

TEST(ImportOutput, MergeKeepsTheFileAndReplacesCounts)
{
    ProgramFolder pf;
    DefSTD.Blinks = DefSTD.Brechts = DefSTD.Bvorne = DefSTD.Bhinten = Currency();
    const std::string before = "O1000 5 -3 1250 10 10\r\nP2\r\n1 \"eins\"\r\n2 \"\"\r\n3 \"\"\r\n4 \"\"\r\n5 \"\"\r\n"
                               "6 \"\"\r\n7 \"\"\r\n8 \"\"\r\n9 \"\"\r\nA \"zehn\"\r\n"
                               "Q3000 250 0 -3 0 0 \"21100000000000000001\" 1000 100\r\nB5 5 5 5\r\n"
                               "M28000 20700 30 1 100 100 100 100 0 0 \"Std\"\r\n"
                               "R1 5000 600 2 0 2\r\nF1 \"Leiste\" 6000 1000 20 3 1 0\r\n";
    auto importBoards = [&](const std::string& driver, const std::string& list) {
        writeBytes(pf.material("eiche.VMF"), before);
        writeBytes(pf.driver("m.ueb"), driver);
        writeBytes(pf.file("mat.txt"), list);
        RecordingUi ui;
        std::vector<std::string> files{pf.file("mat.txt")};
        TImportRun run;
        run.ImportFiles("m.ueb", files, &ui);
        EXPECT_TRUE(ui.texts.empty());
        return linesOf(readBytes(pf.material("eiche.VMF")));
    };

    // Separated: the known size takes the new count and keeps its trims;
    // a new size is not added to a file that has boards.
    auto lines = importBoards("[Daten]\r\nSeparator=;\r\nMatliste=mat.txt\r\n[Materialliste]\r\nMAufkb=1\r\n"
                              "Lange=2\r\nBreite=3\r\nMStuck=4\r\n",
                              "Eiche;2800;2070;5\r\nEiche;3000;2000;2\r\n");
    const auto old = linesOf(before);
    ASSERT_EQ(lines.size(), old.size());
    for (std::size_t i = 0; i < old.size(); ++i) {
        if (i != 14) {
            EXPECT_EQ(lines[i], old[i]);
        }
    }
    EXPECT_EQ(lines[14], "M28000 20700 50 1 100 100 100 100 0 0 \"Std\"");

    // Fixed columns with a board length: new sizes are appended.
    lines = importBoards("[Daten]\r\nMatliste=mat.txt\r\n[Materialliste]\r\nMAufkb=1,5\r\nLange=7,4\r\n"
                         "Breite=12,4\r\nMStuck=17,2\r\n",
                         "Eiche 2800 2070 5\r\nEiche 3000 2000 2\r\n");
    ASSERT_EQ(lines.size(), old.size() + 1);
    EXPECT_EQ(lines[15], "M30000 20000 20 1 0 0 0 0 0 0 \"0\"");
    EXPECT_EQ(lines[16], old[15]);

    // A write-protected material file is not merged into (its mode is
    // checked: tests may run as root).
    writeBytes(pf.material("eiche.VMF"), before);
    ::chmod(pf.material("eiche.VMF").c_str(), 0444);
    writeBytes(pf.driver("m.ueb"), "[Daten]\r\nSeparator=;\r\nMatliste=mat.txt\r\n[Materialliste]\r\nMAufkb=1\r\n"
                                   "Lange=2\r\nBreite=3\r\nMStuck=4\r\n");
    writeBytes(pf.file("mat.txt"), "Eiche;2800;2070;5\r\n");
    RecordingUi ui;
    std::vector<std::string> files{pf.file("mat.txt")};
    TImportRun run;
    run.ImportFiles("m.ueb", files, &ui);
    ASSERT_EQ(ui.texts.size(), 1u);
    EXPECT_NE(ui.texts[0].find("eiche.VMF " + Writeprotect1), std::string::npos);
    EXPECT_EQ(readBytes(pf.material("eiche.VMF")), before);
    ::chmod(pf.material("eiche.VMF").c_str(), 0644);
}

TEST(ImportOutput, AMaterialFileFullerThanTheListsIsNotWrittenShorter)
{
    const char* const Driver = "[Daten]\r\nSeparator=;\r\nMatliste=mat.txt\r\n[Materialliste]\r\nMAufkb=1\r\n"
                               "Lange=2\r\nBreite=3\r\nMStuck=4\r\n";
    for (const ListCounts& c : ListLimitCases()) {
        SCOPED_TRACE(c.name());
        ProgramFolder pf;
        const std::string before = "O1000 0 0 0 0 0\r\nP0\r\n" + ListLines(c);
        writeBytes(pf.material("Eiche.vmf"), before);
        writeBytes(pf.driver("m.ueb"), Driver);
        writeBytes(pf.file("mat.txt"), "Eiche;2800;2070;7\r\nBuche;2800;2070;3\r\n");
        RecordingUi ui; // answers Yes: Buche is created
        std::vector<std::string> files{pf.file("mat.txt")};
        TImportRun run;
        run.ImportFiles("m.ueb", files, &ui);

        // The other material is written either way.
        EXPECT_EQ(pf.names(Materiallistenpfad), (std::vector<std::string>{"Buche.vmf", "Eiche.vmf"}));
        const std::string after = readBytes(pf.material("Eiche.vmf"));
        if (c.over) {
            EXPECT_EQ(after, before);
            ASSERT_EQ(ui.texts.size(), 2u);
            EXPECT_EQ(ui.texts[0], "Eiche.vmf " + ImportTextOverfullMaterial());
            continue;
        }
        // Merged: the imported count replaces the board's count, and every
        // board, remnant and filler line stays.
        EXPECT_EQ(ui.texts.size(), 1u) << "only the question for Buche";
        const auto lines = linesOf(after);
        EXPECT_EQ(tokens(lines[14])[2], "70");
        EXPECT_EQ(linesTagged(lines, 'M'), c.boards);
        EXPECT_EQ(linesTagged(lines, 'R'), c.remnants);
        EXPECT_EQ(linesTagged(lines, 'F'), c.fillers);
    }
}

TEST(ImportOutput, BoardsBeyondWhatAMaterialFileHoldsWriteNothing)
{
    // Fixed columns with a board length: new sizes are appended to a file
    // with boards, and a new file gets every size.
    const char* const Driver = "[Daten]\r\nMatliste=mat.txt\r\n[Materialliste]\r\nMAufkb=1,5\r\nLange=7,4\r\n"
                               "Breite=12,4\r\nMStuck=17,2\r\n";
    struct Case {
        const char* why;
        int fileBoards; // -1: no file yet
        int sizes;      // distinct board sizes imported
        bool taken;
    } const cases[] = {
        {"a new file at the limit", -1, 50, true},
        {"a new file, one more", -1, 51, false},
        {"a file filled to the limit", 49, 1, true},
        {"a full file and one more", 50, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ProgramFolder pf;
        const std::string before =
            c.fileBoards < 0 ? std::string() : "O1000 0 0 0 0 0\r\nP0\r\n" + ListLines({std::size_t(c.fileBoards), 0, 0, false});
        if (c.fileBoards >= 0)
            writeBytes(pf.material("Eiche.vmf"), before);
        writeBytes(pf.driver("m.ueb"), Driver);
        std::string list;
        for (int i = 0; i < c.sizes; ++i)
            list += "Eiche " + std::to_string(1000 + i) + " 2070 5\r\n";
        writeBytes(pf.file("mat.txt"), list);
        RecordingUi ui; // answers Yes: a missing file is created
        std::vector<std::string> files{pf.file("mat.txt")};
        TImportRun run;
        run.ImportFiles("m.ueb", files, &ui);

        if (c.taken) {
            EXPECT_EQ(linesTagged(linesOf(readBytes(pf.material("Eiche.vmf"))), 'M'), MaxMatPlatten);
            continue;
        }
        ASSERT_FALSE(ui.texts.empty());
        EXPECT_EQ(ui.texts.back(), "Eiche.vmf: " + ImportTextTooManyBoards());
        if (c.fileBoards < 0)
            EXPECT_TRUE(pf.names(Materiallistenpfad).empty());
        else
            EXPECT_EQ(readBytes(pf.material("Eiche.vmf")), before);
    }
}

TEST(ImportOutput, AnotherMaterialChosenInstead)
{
    ProgramFolder pf;
    writeBytes(pf.material("Ahorn.vmf"), "O1000 0 0 0 0 0\r\nP0\r\n");
    writeBytes(pf.driver("teile.ueb"), PartsDriver);
    writeBytes(pf.file("teile.csv"), "K1;Eiche;1;2;500;300;600;2;1;Seite;19;0\r\n");
    RecordingUi ui;
    ui.answers = {IdNo};
    ui.chosenMaterial = Materiallistenpfad + "ahorn";
    ui.orders = {pf.order("K1")};
    std::vector<std::string> files{pf.file("teile.csv")};
    TImportRun run;
    run.ImportFiles("teile.ueb", files, &ui);

    EXPECT_EQ(readBytes(pf.material("Ahorn.vmf")), "O1000 0 0 0 0 0\r\nP0\r\n");
    EXPECT_EQ(pf.names(Materiallistenpfad), std::vector<std::string>{"Ahorn.vmf"});
    EXPECT_EQ(linesOf(readBytes(pf.order("K1.S01")))[0], "\"Zuta2000\" 1 \"Ahorn\" 190 \"\" 100 e");
}

TEST(ImportOutput, OverwriteQuestionAndHeldOrders)
{
    ProgramFolder pf;
    writeBytes(pf.driver("teile.ueb"), PartsDriver);
    writeBytes(pf.file("teile.csv"), "K1;Eiche;1;2;500;300;600;2;1;Seite;19;0\r\n");
    writeBytes(pf.material("Eiche.vmf"), "O1000 0 0 0 0 0\r\n");
    writeBytes(pf.order("k1.s01"), "alt\r\n");
    auto run = [&](std::deque<int> answers) {
        RecordingUi ui;
        ui.answers = answers;
        ui.orders = {pf.order("K1"), pf.order("K1")};
        std::vector<std::string> files{pf.file("teile.csv")};
        TImportRun r;
        r.ImportFiles("teile.ueb", files, &ui);
        return ui.texts;
    };

    // No: nothing is written, and the dialog is not opened again.
    auto texts = run({IdNo});
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "k1.s01  EXISTS1\rEXISTS2");
    EXPECT_EQ(readBytes(pf.order("k1.s01")), "alt\r\n");

    // Yes while another window holds the order: the old file stays.
    int holder = 0;
    ASSERT_TRUE(FileRegistry::instance().acquire(pf.order("k1.s01"), &holder, FileShare::DenyWrite));
    texts = run({IdYes});
    FileRegistry::instance().releaseAll(&holder);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1], "k1.s01 WRITEPROTECT");
    EXPECT_EQ(readBytes(pf.order("k1.s01")), "alt\r\n");

    // Yes: the existing file (found without regard to case) is replaced.
    texts = run({IdYes});
    EXPECT_EQ(texts.size(), 1u);
    EXPECT_EQ(linesOf(readBytes(pf.order("k1.s01")))[1], "A 0 e");
    EXPECT_EQ(pf.names(Stucklistenpfad), (std::vector<std::string>{"k1.Z01", "k1.s01"}));
}

// Writing settles the lengths of the order's elements; when the first name
// chosen cannot be written, the second try writes them settled once, and
// the run's elements are as read afterwards.
TEST(ImportOutput, ASecondTryWritesTheLengthsSettledOnce)
{
    ProgramFolder pf;
    writeBytes(pf.driver("teile.ueb"), PartsDriver);
    // Optlange 0 becomes Zuslange; a second settling would add the edge.
    writeBytes(pf.file("teile.csv"), "K1;Eiche;1;2;500;300;0;2;1;Seite;19;0\r\n");
    RecordingUi ui;
    ui.orders = {pf.file("fehlt/K1"), pf.order("K1")};
    std::vector<std::string> files{pf.file("teile.csv")};
    TImportRun run;
    run.ImportFiles("teile.ueb", files, &ui);

    ASSERT_EQ(ui.proposed.size(), 2u);
    TOrderDoc doc;
    ASSERT_TRUE(OpenOrderFiles(doc, pf.order("K1.S01"), nullptr));
    ASSERT_EQ(doc.Ord.Elemente.size(), 1u);
    EXPECT_EQ(doc.Ord.Elemente[0]->Optlange, Currency::fromInt(500));
    EXPECT_EQ(doc.Ord.Elemente[0]->Zahl1, 1);
    ASSERT_EQ(run.Elemente().size(), 1u);
    EXPECT_EQ(run.Elemente()[0]->Optlange, Currency());
}

TEST(ImportOutput, BadInputWritesNothing)
{
    ProgramFolder pf;
    writeBytes(pf.driver("teile.ueb"), PartsDriver);
    RecordingUi ui;
    ui.orders = {pf.order("K1")};

    // An input file that cannot be read.
    std::vector<std::string> files{pf.file("fehlt.csv")};
    TImportRun run;
    run.ImportFiles("teile.ueb", files, &ui);
    EXPECT_EQ(ui.texts, std::vector<std::string>{"NOACCESS fehlt.csv"});

    // A driver name that leaves the driver folder.
    writeBytes(pf.file("teile.csv"), PartsList);
    files = {pf.file("teile.csv")};
    TImportRun run2;
    run2.ImportFiles("../teile.ueb", files, &ui);

    // An order name that would leave the order folder.
    writeBytes(pf.file("nameless.csv"), "..;Eiche;1;2;500;300;600;2;1;Seite;19;0\r\n");
    RecordingUi ui3;
    ui3.answers = {IdCancel};
    ui3.orders = {pf.order("a/../../b")};
    files = {pf.file("nameless.csv")};
    TImportRun run3;
    run3.ImportFiles("teile.ueb", files, &ui3);
    EXPECT_EQ(run3.Auftrage(), std::vector<std::string>{"__"});

    EXPECT_TRUE(pf.names(Materiallistenpfad).empty());
    EXPECT_TRUE(pf.names(Stucklistenpfad).empty());
}

// An order key named like a collective order already in the order folder:
// its NC programs would be the collective's, so the name is refused, the
// dialog opens again, and another name is written. The collective and its
// programs stay as they were.
TEST(ImportOutput, OthersProgramsStayWhenTheOrderIsNamedLikeACollective)
{
    ProgramFolder pf;
    writeBytes(pf.driver("teile.ueb"), PartsDriver);
    writeBytes(pf.file("teile.csv"), "K1;Eiche;1;2;500;300;600;2;1;Seite;19;0\r\n");
    writeBytes(pf.material("Eiche.vmf"), "O1000 0 0 0 0 0\r\n");
    const std::string collective = "\"Zuta2000\" 0 \"\" 0 \"\" 100 e\r\nS \"Other.S01\"\r\n";
    writeBytes(pf.order("k1.S00"), collective);
    RecordingUi ui;
    ui.orders = {pf.order("K1"), pf.order("K2")};
    std::vector<std::string> files{pf.file("teile.csv")};
    TImportRun r;
    r.ImportFiles("teile.ueb", files, &ui);

    ASSERT_EQ(ui.proposed.size(), 2u);
    ASSERT_FALSE(ui.texts.empty());
    EXPECT_EQ(ui.texts[0], BaseNameTakenMessage(pf.order("k1.S00")));
    EXPECT_EQ(readBytes(pf.order("k1.S00")), collective);
    EXPECT_EQ(pf.names(Stucklistenpfad), (std::vector<std::string>{"K2.S01", "K2.Z01", "k1.S00"}));
}

// An import over an existing order replaces it whole: no file of the
// older order (another material, a groove, in any spelling) stays beside
// the new one, which would give back the old rows and put the old groove
// on the new part.
TEST(ImportOutput, AnImportOverAnOrderLeavesNoFileOfTheOldOrder)
{
    ProgramFolder pf;
    addDriverAndMaterials(pf);
    EXPECT_EQ(importList(pf,
                         "K1;Eiche;1;2;500;300;600;2;1;Seite;19;1;4;10;20;30;40;5;2;6\r\n"
                         "K1;Buche;2;1;400;200;450;0;0;Boden;16;0\r\n",
                         {pf.order("K1")})
                  .texts,
              std::vector<std::string>{});
    ASSERT_EQ(pf.names(Stucklistenpfad),
              (std::vector<std::string>{"K1.N01", "K1.S01", "K1.S02", "K1.Z01", "K1.Z02"}));
    // Companions another tool spelt in lower case are the order's too.
    writeBytes(pf.order("k1.n01"), readBytes(pf.order("K1.N01")));
    ASSERT_EQ(std::remove(pf.order("K1.N01").c_str()), 0);

    const auto texts = importList(pf, "K1;Eiche;1;3;500;300;600;2;1;Seite;19;0\r\n", {pf.order("K1")}).texts;
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "K1.S01  EXISTS1\rEXISTS2");
    EXPECT_EQ(pf.names(Stucklistenpfad), (std::vector<std::string>{"K1.S01", "K1.Z01"}));
    TOrderDoc doc;
    ASSERT_TRUE(OpenOrderFiles(doc, pf.order("K1.S01"), nullptr));
    ASSERT_EQ(doc.Ord.Elemente.size(), 1u);
    EXPECT_EQ(doc.Ord.Elemente[0]->Plakb.str(), "Eiche");
    EXPECT_EQ(doc.Ord.Elemente[0]->stuck, 3);
    EXPECT_TRUE(doc.Ord.Elemente[0]->Nuten.empty());
    EXPECT_FALSE(doc.Ord.Elemente[0]->NutDaten);
    ASSERT_EQ(doc.Ord.Materialien.size(), 1u);
}

// The new order goes in whole or not at all: a file that cannot be written
// keeps every file of the old order as it was, and the message names what
// was not written and the system's reason.
TEST(ImportOutput, AnOrderThatCannotBeWrittenWholeKeepsTheOldOne)
{
    const std::string full = "\r" + std::string(std::strerror(ENOSPC));
    struct Case {
        const char* failing;
        std::string message;
    };
    for (const Case& c : {Case{"K1.S01", "WRITEPROTECT" + full},
                          Case{"K1.Z02", "Zusatzbearbeitungen des Materials Buche konnten nicht gespeichert werden!" + full}}) {
        ProgramFolder pf;
        addDriverAndMaterials(pf);
        std::map<std::string, std::string> old;
        for (const char* f : {"K1.S01", "K1.S02", "K1.N01", "K1.Z01", "K1.Z02", "K1.Z03"})
            writeBytes(pf.order(f), old[f] = std::string("alt ") + f);
        RecordingUi ui;
        {
            FailWrites diskFull(c.failing);
            ui = importList(pf, PartsList, {pf.order("K1"), pf.order("K2")});
        }
        ASSERT_EQ(ui.texts.size(), 2u) << c.failing;
        EXPECT_EQ(ui.texts[1], c.message);
        for (const auto& [name, bytes] : old)
            EXPECT_EQ(readBytes(pf.order(name)), bytes) << c.failing << " " << name;
        // The next order key goes on.
        EXPECT_EQ(ui.proposed, (std::vector<std::string>{"K1", "K2"}));
        EXPECT_EQ(pf.names(Stucklistenpfad).size(), old.size() + 2) << c.failing;
    }
}

// A material whose order file, or a companion whose file, cannot be made
// (a folder stands at its name) is left out and said; the rest of the
// order is written.
TEST(ImportOutput, AFileThatCannotBeMadeLeavesOutItsMaterialOrCompanion)
{
    ProgramFolder pf;
    addDriverAndMaterials(pf);
    ASSERT_EQ(::mkdir(pf.order("K1.S02").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(pf.order("K1.N01").c_str(), 0755), 0);
    const RecordingUi ui = importList(pf,
                                      "K1;Eiche;1;2;500;300;600;2;1;Seite;19;1;4;10;20;30;40;5;2;6\r\n"
                                      "K1;Buche;2;1;400;200;450;0;0;Boden;16;0\r\n",
                                      {pf.order("K1")});

    EXPECT_EQ(ui.texts, (std::vector<std::string>{
                            "Nuten des Materials Eiche konnten nicht gespeichert werden!\r" + NotAPlainFileMessage("K1.N01"),
                            "Material Buche konnte nicht gespeichert werden!\r" + NotAPlainFileMessage("K1.S02")}));
    EXPECT_EQ(pf.names(Stucklistenpfad), (std::vector<std::string>{"K1.S01", "K1.Z01"}));
    TOrderDoc doc;
    ASSERT_TRUE(OpenOrderFiles(doc, pf.order("K1.S01"), nullptr));
    ASSERT_EQ(doc.Ord.Elemente.size(), 1u);
    EXPECT_EQ(doc.Ord.Elemente[0]->Plakb.str(), "Eiche");
}

// Every text of a part at its full length gives order files larger than
// the list they come from. An import of such parts within the row bound
// whose order file would pass what the readers take writes nothing and
// says why, so that no order is written that cannot be opened again.
TEST(ImportOutput, AnOrderThatCouldNotBeOpenedAgainIsNotWritten)
{
    ProgramFolder pf;
    writeBytes(pf.driver("voll.ueb"),
               "[Daten]\r\nName=Voll\r\nSeparator=;\r\n"
               "[Stuckliste]\r\nAufkb=1\r\nPlakb=2\r\nElnr=3\r\nStuck=4\r\nZuslange=5\r\nZusbreite=6\r\n"
               "Teilbez=7\r\nAufpos=8\r\nBelagikb=9\r\nBelagakb=10\r\nZusinfo=11\r\nTInfo1=12\r\nTInfo2=13\r\n"
               "Kantevkb=14\r\nKantevinfo=15\r\nKantehkb=16\r\nKantehinfo=17\r\n"
               "Kantelkb=18\r\nKantelinfo=19\r\nKanterkb=20\r\nKanterinfo=21\r\n"
               "[Materialliste]\r\nDicke=22\r\n");
    writeBytes(pf.material("Eiche.vmf"), "O1000 0 0 0 0 0\r\n");
    const std::string row = [] {
        std::string r = "K1;Eiche;1;1;500;300";
        for (int width : {63, 35, 35, 35, 35, 50, 50, 63, 63, 63, 63, 63, 63, 63, 63})
            r += ";" + std::string(width, 'x');
        return r + ";19\r\n";
    }();
    auto import = [&](std::size_t Rows, const std::string& Order) {
        std::string list;
        list.reserve(Rows * row.size());
        for (std::size_t i = 0; i < Rows; ++i)
            list += row;
        writeBytes(pf.file("voll.csv"), list);
        RecordingUi ui;
        ui.orders = {pf.order(Order)};
        std::vector<std::string> files{pf.file("voll.csv")};
        TImportRun run;
        run.ImportFiles("voll.ueb", files, &ui);
        return ui.texts;
    };
    // The bytes each part takes in the order file, from a small import.
    ASSERT_EQ(import(100, "Probe"), std::vector<std::string>{});
    const std::size_t perRow = readBytes(pf.order("Probe.S01")).size() / 100;
    const std::size_t rows = MaxReadFileBytes / perRow + 1;
    ASSERT_LE(rows, MaxOrderRows);
    ASSERT_LT(rows * row.size(), static_cast<std::size_t>(MaxReadFileBytes)) << "the list itself would be refused";

    const auto texts = import(rows, "Voll");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].starts_with("Voll.S01 würde größer als 64 MB")) << texts[0];
    EXPECT_EQ(pf.names(Stucklistenpfad), (std::vector<std::string>{"Probe.S01", "Probe.Z01"}));
}

namespace {

// The blocks of an order and their members, one text each, in list order.
std::vector<std::string> blockTexts(const TOrdDat& Ord)
{
    std::vector<std::string> out;
    for (const auto& b : Ord.Blocke) {
        out.push_back("block " + std::to_string(b->Nr) + " " + b->Material.str() + " " + CurrToStr(b->Lange) + " x "
                      + CurrToStr(b->Breite) + " count " + std::to_string(b->Stuck) + " edges "
                      + std::to_string(b->Kante1) + std::to_string(b->Kante2) + std::to_string(b->Kante3)
                      + std::to_string(b->Kante4));
        for (const TBlockTeil& t : b->Teile)
            out.push_back("member of " + std::to_string(t.BlockNr) + ": row " + std::to_string(t.TeilNr) + " "
                          + CurrToStr(t.Lange) + " x " + CurrToStr(t.Breite) + " flag " + std::to_string(t.Schalter));
    }
    return out;
}

// Imports 200 rows of material Eiche in fixed columns, each with its own
// composite block numbered 1 of five members: as order K1, or with
// LastApart the last row as order K2 of its own. Row r's block is
// (2000 + r) x 800, count r % 7 + 1, with edge flag k (1 ... 4) set when bit
// k - 1 of r is; its member m (0 ... 4) is 100 (m + 1) x (50 + r) with the
// flag set on every second member.
RecordingUi import200RowsWithBlockOne(const ProgramFolder& pf, bool LastApart = false)
{
    auto digits = [](int v, std::size_t n) {
        const std::string s = std::to_string(v);
        return std::string(n - s.size(), '0') + s;
    };
    std::string list;
    for (int r = 1; r <= 200; ++r) {
        std::string line = std::string("05000300Eiche") + (LastApart && r == 200 ? "K2" : "K1") + "5,";
        std::string edges;
        for (int k = 0; k < 4; ++k)
            edges += (r >> k & 1) ? "1 " : "0 ";
        for (int m = 0; m < 5; ++m) {
            line += "0001 " + digits(2000 + r, 6) + " 000800 " + digits(r % 7 + 1, 4) + " " + edges
                + digits(100 * (m + 1), 6) + " " + digits(50 + r, 6) + " " + (m % 2 ? "1" : "0");
            line.resize(17 + 48 * (m + 1), ' ');
        }
        list += line + "\r\n";
    }
    writeBytes(pf.driver("block.ueb"), "[Daten]\r\n[Stuckliste]\r\nZuslange=1,4\r\nZusbreite=5,4\r\nPlakb=9,5\r\n"
                                       "Aufkb=14,2\r\nBlockDaten=16,2\r\n");
    writeBytes(pf.material("Eiche.vmf"), "O1000 0 0 0 0 0\r\n");
    return importList(pf, list, {pf.order("K1"), pf.order("K2")}, "block.ueb", "block.txt");
}

// The blocks of rows First ... Last of import200RowsWithBlockOne, as
// blockTexts gives them.
std::vector<std::string> blocksOf200Rows(int First = 1, int Last = 200)
{
    std::vector<std::string> out;
    for (int r = First; r <= Last; ++r) {
        std::string edges;
        for (int k = 0; k < 4; ++k)
            edges += std::to_string(r >> k & 1);
        out.push_back("block 1 Eiche " + std::to_string(2000 + r) + " x 800 count " + std::to_string(r % 7 + 1)
                      + " edges " + edges);
        for (int m = 0; m < 5; ++m)
            out.push_back("member of 1: row " + std::to_string(r) + " " + std::to_string(100 * (m + 1)) + " x "
                          + std::to_string(50 + r) + " flag " + std::to_string(m % 2));
    }
    return out;
}

} // namespace

// The import writes each row's block into its own order's file of the
// row's material: a block line for each row's block, also where the rows'
// blocks have one number, each followed by its members. Each opens as the
// block it was written as, with its own size, count, edge flags and
// members; none is made a member of the block before it. Saved by the
// order window and opened again, the order holds the same blocks, in the
// same lines.
TEST(ImportOutput, BlocksOfOneNumberFromManyRowsOpenAsWritten)
{
    struct Case {
        const char* why;
        bool lastApart;
        const char* order;
        int first, last; // the rows of the order
        const char* firstBlock; // the lines of its first block and member
    } const cases[] = {
        {"one order of 200 rows", false, "K1.S01", 1, 200,
         "\r\nB 1 0 20010 8000 2 1 0\r\nB 1 1 1000 510 0 0 0\r\n"},
        {"an order of 199 rows beside one of one row", true, "K1.S01", 1, 199,
         "\r\nB 1 0 20010 8000 2 1 0\r\nB 1 1 1000 510 0 0 0\r\n"},
        {"an order of one row beside one of 199", true, "K2.S01", 200, 200,
         "\r\nB 1 0 22000 8000 5 8 0\r\nB 1 200 1000 2500 0 0 0\r\n"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> expected = blocksOf200Rows(c.first, c.last);
        ProgramFolder pf;
        ASSERT_EQ(import200RowsWithBlockOne(pf, c.lastApart).texts, std::vector<std::string>{}) << c.why;
        const std::string imported = readBytes(pf.order(c.order));
        ASSERT_NE(imported.find(c.firstBlock), std::string::npos) << c.why;
        {
            TOrderDoc doc;
            RecordingUi opening;
            EXPECT_TRUE(OpenOrderFiles(doc, pf.order(c.order), &opening)) << c.why;
            EXPECT_EQ(opening.texts, std::vector<std::string>{}) << c.why;
            EXPECT_EQ(doc.Ord.Elemente.size(), static_cast<std::size_t>(c.last - c.first + 1)) << c.why;
            EXPECT_EQ(blockTexts(doc.Ord), expected) << c.why;
            RecordingUi saving;
            ASSERT_TRUE(SaveOrderFile(doc, pf.order(c.order), &saving)) << c.why;
            EXPECT_EQ(saving.texts, std::vector<std::string>{}) << c.why;
        }
        const std::string saved = readBytes(pf.order(c.order));
        EXPECT_EQ(saved.substr(saved.find("\r\nB ")), imported.substr(imported.find("\r\nB "))) << c.why;
        TOrderDoc again;
        ASSERT_TRUE(OpenOrderFiles(again, pf.order(c.order), nullptr)) << c.why;
        EXPECT_EQ(blockTexts(again.Ord), expected) << c.why;
    }
}

// Two orders whose rows of two materials, taken in turn, each have a block,
// all blocks of one number: each order file holds the blocks of its own
// rows, and every member refers to the row its block was made from, a row
// of that file. A row dropped for its size of 0 is named before anything
// is written, and its block is in no file.
TEST(ImportOutput, EachOrderFileHoldsTheBlocksOfItsOwnRows)
{
    struct Row {
        const char* order;
        const char* material;
        bool sized;
    } const rows[] = {
        {"AA", "Eiche", true}, {"BB", "Eiche", true}, {"AA", "Eiche", true},
        {"AA", "Buche", true}, {"BB", "Eiche", false}, {"AA", "Eiche", true},
        {"BB", "Buche", true}, {"AA", "Eiche", true}, {"BB", "Eiche", true},
    };
    // Line n: a row 100n long, 300 wide (0 when not sized), with a block
    // 1000 + n long of one member 10n long.
    std::string list;
    for (int n = 1; n <= 9; ++n) {
        const Row& r = rows[n - 1];
        char line[80];
        std::snprintf(line, sizeof line, "%04d%s%s%s1,0001 %06d 000500 0001 0 0 0 0 %06d 000200 0\r\n", 100 * n,
                      r.sized ? "0300" : "0000", r.material, r.order, 1000 + n, 10 * n);
        list += line;
    }
    ProgramFolder pf;
    writeBytes(pf.driver("block.ueb"), "[Daten]\r\n[Stuckliste]\r\nZuslange=1,4\r\nZusbreite=5,4\r\nPlakb=9,5\r\n"
                                       "Aufkb=14,2\r\nBlockDaten=16,2\r\n");
    writeBytes(pf.material("Eiche.vmf"), "O1000 0 0 0 0 0\r\n");
    writeBytes(pf.material("Buche.vmf"), "O1000 0 0 0 0 0\r\n");
    writeBytes(pf.file("blocks.txt"), list);
    RecordingUi ui;
    ui.orders = {pf.order("AA"), pf.order("BB")};
    std::vector<std::string> files{pf.file("blocks.txt")};
    TImportRun run;
    run.ImportFiles("block.ueb", files, &ui);

    ASSERT_EQ(run.Notes().size(), 1u);
    EXPECT_EQ(run.Notes()[0].Line, 5);
    EXPECT_TRUE(run.Notes()[0].Dropped);
    ASSERT_EQ(ui.texts.size(), 1u);
    EXPECT_NE(ui.texts[0].find(ImportNoteText(run.Notes()[0])), std::string::npos) << ui.texts[0];
    EXPECT_EQ(pf.names(Stucklistenpfad), (std::vector<std::string>{"AA.S01", "AA.S02", "AA.Z01", "AA.Z02", "BB.S01",
                                                                   "BB.S02", "BB.Z01", "BB.Z02"}));

    // Each file as written: its rows and its blocks, by the lines they
    // came from.
    auto linesIn = [&](const std::string& File) {
        std::string out;
        for (const std::string& l : linesOf(readBytes(pf.order(File)))) {
            const auto t = tokens(l);
            if (t.size() > 5 && t[0] == "E")
                out += "row " + std::to_string(std::stoi(t[5]) / 1000) + " ";
            else if (t.size() > 3 && t[0] == "B" && t[2] == "0")
                out += "block " + std::to_string(std::stoi(t[3]) / 10 - 1000) + " ";
        }
        return out;
    };
    EXPECT_EQ(linesIn("AA.S01"), "row 1 row 3 row 6 row 8 block 1 block 3 block 6 block 8 ");
    EXPECT_EQ(linesIn("AA.S02"), "row 4 block 4 ");
    EXPECT_EQ(linesIn("BB.S01"), "row 2 row 9 block 2 block 9 ");
    EXPECT_EQ(linesIn("BB.S02"), "row 7 block 7 ");

    // Opened as the order window opens them: every member refers to a row
    // of the order, the one its block came from, of the block's material.
    const std::map<std::string, std::vector<std::string>> expected = {
        {"AA", {"block 1 Eiche: row 1 Eiche", "block 3 Eiche: row 3 Eiche", "block 6 Eiche: row 6 Eiche",
                "block 8 Eiche: row 8 Eiche", "block 4 Buche: row 4 Buche"}},
        {"BB", {"block 2 Eiche: row 2 Eiche", "block 9 Eiche: row 9 Eiche", "block 7 Buche: row 7 Buche"}},
    };
    for (const auto& [order, blocks] : expected) {
        TOrderDoc doc;
        RecordingUi opening;
        ASSERT_TRUE(OpenOrderFiles(doc, pf.order(order + ".S01"), &opening)) << order;
        EXPECT_EQ(opening.texts, std::vector<std::string>{}) << order;
        EXPECT_EQ(doc.Ord.Elemente.size(), blocks.size()) << order;
        std::vector<std::string> got;
        for (const auto& b : doc.Ord.Blocke) {
            std::string text = "block " + std::to_string(b->Lange.toInt() - 1000) + " " + b->Material.str() + ":";
            for (const TBlockTeil& t : b->Teile) {
                const auto own = std::find_if(doc.Ord.Elemente.begin(), doc.Ord.Elemente.end(),
                                              [&](const auto& e) { return e->Nr == t.TeilNr; });
                text += own == doc.Ord.Elemente.end()
                    ? " no row"
                    : " row " + std::to_string((*own)->Zuslange.toInt() / 100) + " " + (*own)->Plakb.str();
            }
            got.push_back(text);
        }
        EXPECT_EQ(got, blocks) << order;
    }
}
