#include "order/files/OrderFiles.h"

#include "TestSupport.h"

#include "common/Defaults.h"
#include "common/Language.h"
#include "common/Paths.h"
#include "platform/CodePage.h"
#include "platform/FileRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>

using namespace velto;
using namespace velto::test;

namespace {

Currency mm(double v) { return Currency::fromDouble(v); }

const TSTKL* row(const TOrdDat& o, int nr)
{
    for (const auto& r : o.Elemente)
        if (r->Nr == nr)
            return r.get();
    return nullptr;
}

} // namespace

TEST(OrderFiles, Names)
{
    EXPECT_EQ(OrderFileExtension(1), ".S01");
    EXPECT_EQ(OrderFileExtension(9), ".S09");
    EXPECT_EQ(OrderFileExtension(10), ".S10");
    EXPECT_EQ(OrderFileExtension(100), ".S100");
    EXPECT_EQ(CompanionFileName("/a/x.S03", 'N'), "/a/x.N03");
    EXPECT_EQ(CompanionFileName("/a.b/x.S100", 'Z'), "/a.b/x.Z100");
    for (const char* bad : {"", "..", "../x", "a/b", "a\\b", "a\"b", "x..y"})
        EXPECT_FALSE(IsValidOrderName(bad)) << bad;
    EXPECT_TRUE(IsValidOrderName("Kunde 1"));

    // The files a save of order "a" writes or removes, and no others.
    for (const char* mine : {"a.S01", "A.s02", "a.S100", "a.n01", "a.F03", "a.z10"})
        EXPECT_TRUE(IsOrderFamilyFile(mine, "a")) << mine;
    for (const char* other : {"a.S00", "a.N00", "a.Z00", "a.S", "a.SOA", "a.S01.bak", "a.X01", "ab.S01", "a", "b.S01"})
        EXPECT_FALSE(IsOrderFamilyFile(other, "a")) << other;

    TempFolder t;
    for (const char* f : {"a.S01", "A.s02", "a.S10", "a.S00", "a.N01", "a.Sx", "ab.S01", "a.vmf"})
        writeBytes(t.file(f), "");
    const auto files = FindOrderFiles(t.path(), "a");
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0], t.file("a.S01"));
    EXPECT_EQ(files[1], t.file("A.s02"));
    EXPECT_EQ(files[2], t.file("a.S10"));
}

TEST(OrderFiles, GoldenOrderReadsAndWritesBackByteIdentical)
{
    TempFolder t;
    copyFixtures(t, "golden");
    TOrderDoc doc;
    RecordingUi ui;
    ASSERT_TRUE(OpenOrderFiles(doc, t.file("Kunde1.S01"), &ui));
    EXPECT_TRUE(ui.texts.empty());
    EXPECT_EQ(doc.OrderFileName, t.file("Kunde1.S01"));
    EXPECT_EQ(doc.HeldFile, t.file("Kunde1.S01"));

    const TOrdDat& o = doc.Ord;
    ASSERT_EQ(o.Elemente.size(), 3u);
    // Sorted by the stored positions across both files.
    EXPECT_EQ(o.Elemente[0]->Nr, 10);
    EXPECT_EQ(o.Elemente[1]->Nr, 12);
    EXPECT_EQ(o.Elemente[2]->Nr, 11);
    ASSERT_EQ(o.Materialien.size(), 2u);
    EXPECT_EQ(o.Materialien[1]->Material.str(), "Buche ÄÖ 16");
    EXPECT_EQ(o.Materialien[1]->NCName.str(), "Kunde1#Buche ÄÖ 16");
    EXPECT_EQ(o.Materialien[0]->Materialstarke, mm(19));
    EXPECT_EQ(o.Materialien[0]->Zustand, -1);

    const TSTKL& r10 = *row(o, 10);
    EXPECT_EQ(r10.Plakb.str(), "Eiche 19");
    EXPECT_EQ(r10.AufPos.str(), "Pos 1");
    EXPECT_EQ(r10.Zuslange, mm(800));
    EXPECT_EQ(r10.Kanten[KanteVorne].saum, mm(1));
    EXPECT_EQ(r10.Kanten[KanteVorne].kb.str(), "ABS");
    EXPECT_EQ(r10.Belagikb.str(), "Weiß");
    EXPECT_TRUE(r10.drehbar);
    EXPECT_FALSE(r10.verwenden);
    EXPECT_TRUE(r10.OptStatus);
    EXPECT_EQ(r10.AuftrName.str(), "Kunde1");
    EXPECT_EQ(r10.Nuten.size(), 2u);
    EXPECT_TRUE(r10.NutDaten);
    EXPECT_EQ(r10.Nuten[0].NutWert3, mm(300));
    EXPECT_EQ(r10.Nuten[0].NutWert6, mm(5));
    EXPECT_EQ(r10.Nuten[0].NutWert5, mm(32));
    EXPECT_EQ(r10.GWEcke1, mm(45));
    EXPECT_TRUE(r10.GWDaten);
    EXPECT_TRUE(r10.GehrungDaten);
    EXPECT_TRUE(r10.AusbDaten);
    EXPECT_EQ(r10.Kanten[KanteVorneLinks].kb.str(), "KVL");
    EXPECT_EQ(r10.Kanten[KanteVorneLinks].info.str(), "info vl");
    EXPECT_EQ(r10.Kanten[KanteHintenLinks].Ub, mm(0.5));
    EXPECT_EQ(r10.Gehrung1L, mm(30));
    EXPECT_EQ(r10.Gehrung1LK, mm(31.25));
    EXPECT_EQ(r10.Gehrung1QK, mm(41.6667));
    EXPECT_EQ(r10.ZeilenNr, 1);

    const TSTKL& r11 = *row(o, 11);
    EXPECT_TRUE(r11.FensterDaten);
    EXPECT_EQ(r11.Fenster[0].FensterWert1, mm(50));
    EXPECT_EQ(r11.Fenster[0].FensterWert3, mm(40)); // the file holds Mass2 before Mass1
    EXPECT_EQ(r11.Fenster[0].FensterWert4, mm(30));
    EXPECT_EQ(r11.Fenster[2].FensterWert3.raw, 0);
    EXPECT_EQ(r11.GWlinks, mm(1.5));
    EXPECT_FALSE(row(o, 12)->NutDaten);

    ASSERT_EQ(o.Blocke.size(), 1u);
    EXPECT_EQ(o.Blocke[0]->Stuck, 2);
    EXPECT_TRUE(o.Blocke[0]->Kante1);
    EXPECT_FALSE(o.Blocke[0]->Kante2);
    EXPECT_TRUE(o.Blocke[0]->Kante3);
    ASSERT_EQ(o.Blocke[0]->Teile.size(), 2u);
    EXPECT_EQ(o.Blocke[0]->Teile[0].TeilNr, 10);
    EXPECT_TRUE(o.Blocke[0]->Teile[0].Schalter);

    const TOrdParam& p = o.Param;
    EXPECT_EQ(p.Plattenstapel, 2);
    EXPECT_EQ(p.RestFlache, mm(0.25));
    EXPECT_EQ(p.Sageblattstarke, mm(4.4));
    EXPECT_EQ(p.aussenlange, mm(200));
    EXPECT_EQ(p.maxSchnittlange, mm(2800));
    EXPECT_EQ(p.Serienfaktor, 3);
    EXPECT_EQ(p.maxAbfalllange, mm(1200));
    EXPECT_EQ(p.Festwert, 2);
    EXPECT_TRUE(p.Bezeichnungsliste);
    EXPECT_TRUE(p.AnleimerinZangen); // written inverted: 0 means set
    EXPECT_FALSE(p.OrdSchalter1);
    EXPECT_TRUE(p.Ausschieben);
    EXPECT_EQ(p.OrdZahl3, 2);
    EXPECT_EQ(p.fachdrehen, 3);
    EXPECT_EQ(p.Optimierungsstufe, 2);
    EXPECT_EQ(p.Restezusammen, 1);
    EXPECT_FALSE(p.Sageblattkuhlung);
    EXPECT_TRUE(p.SVElemente);
    EXPECT_TRUE(p.ErsterStreifenzuerst);
    EXPECT_EQ(p.Zusatztext.str(), "Text ä");

    // Save over the same files: every file comes back byte for byte.
    ASSERT_TRUE(SaveOrderFile(doc, t.file("Kunde1.S01"), &ui));
    for (const auto& name : t.names())
        EXPECT_EQ(readBytes(t.file(name)), readBytes(fixtureDir() + "golden/" + name)) << name;
    EXPECT_EQ(t.names().size(), 6u);

    // Save as another name writes the same contents there.
    ASSERT_TRUE(SaveOrderFile(doc, t.file("Kopie.S01"), &ui));
    EXPECT_EQ(doc.Ord.Name.str(), "Kopie");
    EXPECT_EQ(readBytes(t.file("Kopie.Z02")), readBytes(fixtureDir() + "golden/Kunde1.Z02"));
    EXPECT_EQ(doc.HeldFile, t.file("Kopie.S01"));
    EXPECT_FALSE(FileRegistry::instance().isOpen(t.file("Kunde1.S01")));
}

// A save writes each row and block into the file of the material record
// whose name it holds, trimmed and in any letter case, the same bytes as
// the rows compared with each record one by one give (FormatOrderFile
// ...), also with many spellings and records; a record that repeats an
// earlier one's name is dropped.
TEST(OrderFiles, RowsAndBlocksGoToTheirMaterialsFileInAnySpelling)
{
    const char* const records[] = {"Eiche 19", "Buche ÄÖ 16", " eiche 19", "Ÿpsilon", "straße", "STRASSE"};
    struct Row {
        const char* material;
        int file; // the record's file after the repeated one is dropped, from 0
    };
    const Row rows[] = {
        {"Eiche 19", 0}, {" EICHE 19\t", 0}, {"buche äö 16", 1}, {"ÿPSILON", 2},
        {"Straße ", 3},  {"strasse", 4},      {"STRASSE", 4},     {"eiche 19", 0},
    };
    TOrderDoc doc;
    doc.Ord.Param = DefOrdParam;
    for (const char* r : records) {
        auto m = std::make_unique<TMOrd>();
        m->Material = r;
        doc.Ord.Materialien.push_back(std::move(m));
    }
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        auto e = std::make_unique<TSTKL>();
        InitSTKL(*e);
        e->Nr = static_cast<int>(i + 1);
        e->Plakb = rows[i].material;
        e->Zuslange = e->Zusbreite = mm(100);
        TNut n;
        n.NutWert3 = mm(static_cast<double>(i + 1));
        e->Nuten.push_back(n);
        e->NutDaten = true;
        doc.Ord.Elemente.push_back(std::move(e));
    }
    for (const auto& [material, nr] : {std::pair{"BUCHE ÄÖ 16", 1}, std::pair{"eiche 19 ", 2}}) {
        auto b = std::make_unique<TBlock>();
        b->Material = material;
        b->Nr = nr;
        doc.Ord.Blocke.push_back(std::move(b));
    }
    TempFolder t;
    RecordingUi ui;
    ASSERT_TRUE(SaveOrderFile(doc, t.file("Viele.S01"), &ui)) << (ui.texts.empty() ? "" : ui.texts[0]);
    ASSERT_EQ(doc.Ord.Materialien.size(), 5u);
    for (std::size_t k = 0; k < 5; ++k) {
        const std::string ext = OrderFileExtension(static_cast<int>(k + 1));
        const std::string file = readBytes(t.file("Viele" + ext));
        for (std::size_t i = 0; i < std::size(rows); ++i)
            EXPECT_EQ(file.find("\r\nE " + std::to_string(i + 1) + " ") != std::string::npos,
                      rows[i].file == static_cast<int>(k))
                << ext << " row " << i + 1;
        EXPECT_EQ(file, encodeCodePage(FormatOrderFile(doc.Ord, k), systemCodePage())) << ext;
        EXPECT_EQ(readBytes(t.file("Viele.N" + ext.substr(2))),
                  encodeCodePage(FormatGrooveFile(doc.Ord, k), systemCodePage()))
            << ext;
        EXPECT_EQ(readBytes(t.file("Viele.Z" + ext.substr(2))),
                  encodeCodePage(FormatExtraFile(doc.Ord, k), systemCodePage()))
            << ext;
    }
    EXPECT_NE(readBytes(t.file("Viele.S01")).find("\r\nB 2 0 "), std::string::npos);
    EXPECT_NE(readBytes(t.file("Viele.S02")).find("\r\nB 1 0 "), std::string::npos);
}

TEST(OrderFiles, MalformedLinesReadWithoutCrash)
{
    TempFolder t;
    // LF only, a short E line, a missing closing quote, a decimal comma.
    writeBytes(t.file("m.S01"),
               "\"Zuta2000\" 1 \"Kiefer\" 190 \"m#Kiefer\" 100 e\n\nA 0 e\nF\nF\n"
               "1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
               "2\n"
               "E 5\n"
               "E 6 7 \"open 2 1234,5 500\n"
               "E 7 1 \"p\" 1 123.5 100\n"
               "B\nB 3\nB 3 7 10 10 0 0 1\nZ junk\n");
    writeBytes(t.file("m.Z01"), "E 7 G\nE\ngarbage \"\n");
    writeBytes(t.file("m.N01"), "7\n\n7 2 0 0 x\n");
    // A window line without sizes takes no entry (a save would drop it).
    writeBytes(t.file("m.F01"), "7 1 0 1 1 9 9 0 40 0 1 0\n7 1 0 2 1 1 2 3 4 0 1 0\n7\n");
    TOrderDoc doc;
    ASSERT_TRUE(OpenOrderFiles(doc, t.file("m.S01"), nullptr));
    const TOrdDat& o = doc.Ord;
    ASSERT_EQ(o.Elemente.size(), 3u);
    EXPECT_EQ(o.Param.Serienfaktor, 1); // 0 becomes 1
    const TSTKL* r5 = row(o, 5);
    ASSERT_NE(r5, nullptr);
    EXPECT_EQ(r5->stuck, 0);
    EXPECT_EQ(r5->Plakb.str(), "Kiefer");
    const TSTKL* r6 = row(o, 6);
    ASSERT_NE(r6, nullptr);
    EXPECT_EQ(r6->AufPos.str(), "open 2 1234,5 500"); // an unclosed text runs to the end
    const TSTKL* r7 = row(o, 7);
    ASSERT_NE(r7, nullptr);
    EXPECT_EQ(r7->Zuslange, mm(12.35)); // a decimal in a tenths field
    EXPECT_EQ(r7->Nuten.size(), 2u);
    EXPECT_EQ(r7->Fenster[0].FensterWert2, mm(0.2));
    EXPECT_EQ(r7->Fenster[1].FensterWert1.raw, 0);
    EXPECT_EQ(r7->KanteAusbGWHL, 3); // 0 in the file reads as 3
    ASSERT_EQ(o.Blocke.size(), 2u);
    EXPECT_EQ(o.Blocke[1]->Teile.size(), 1u);

    // Without a settings line the series factor is 1 as well, in memory
    // and after a save and a reopen.
    writeBytes(t.file("kurz.S01"), "\"Zuta2000\" 1 \"Kiefer\" 190 \"\" 100 e\r\nA 0 e\r\nE 8 1 \"p\" 1 5000 4000\r\n");
    TOrderDoc shortDoc;
    ASSERT_TRUE(OpenOrderFiles(shortDoc, t.file("kurz.S01"), nullptr));
    EXPECT_EQ(shortDoc.Ord.Param.Serienfaktor, 1);
    ASSERT_TRUE(SaveOrderFile(shortDoc, t.file("kurz.S01"), nullptr));
    shortDoc.ReleaseFile();
    TOrderDoc reread;
    ASSERT_TRUE(OpenOrderFiles(reread, t.file("kurz.S01"), nullptr));
    EXPECT_EQ(reread.Ord.Param.Serienfaktor, shortDoc.Ord.Param.Serienfaktor);

    // Line ends of CR alone (another system's file) separate the lines as
    // CR LF does.
    writeBytes(t.file("cr.S01"), "\"Zuta2000\" 1 \"Kiefer\" 190 \"\" 100 e\rA 0 e\rE 8 1 \"p\" 1 5000 4000\r"
                                 "E 9 1 \"q\" 1 6000 3000\r");
    TOrderDoc crDoc;
    ASSERT_TRUE(OpenOrderFiles(crDoc, t.file("cr.S01"), nullptr));
    ASSERT_EQ(crDoc.Ord.Elemente.size(), 2u);
    EXPECT_EQ(crDoc.Ord.Elemente[1]->Zusbreite, mm(300));

    // A file without E lines creates no per-material record.
    writeBytes(t.file("leer.S01"), "\"Zuta2000\" 1 \"X\" 0 \"\" 100 e\r\n");
    TOrderDoc empty;
    ASSERT_TRUE(OpenOrderFiles(empty, t.file("leer.S01"), nullptr));
    EXPECT_TRUE(empty.Ord.Materialien.empty());

    // A missing file untitles the document with a message.
    TOrderDoc none;
    RecordingUi ui;
    EXPECT_FALSE(LoadOrderFile(none, t.file("fehlt.S01"), false, &ui));
    EXPECT_EQ(ui.texts.size(), 1u);
    EXPECT_EQ(none.OrderFileName, UnbekanntName);
}

TEST(OrderFiles, RowIdsStayUniqueSoCompanionDataStaysWithItsRow)
{
    TempFolder t;
    // Two files whose rows both use id 1; the second file's row has a
    // groove, a window, a mitre angle and a block member.
    const std::string head2 = "A 0 e\r\nF\r\nF\r\n1 0 0 0 0 0 0 0 0 0 0 0 0 0 440 28000 20700 1 0 0\r\n"
                              "0 1 0 0 0 0 0 0 0 1 1 0 \"000000000000000000010000000000000000000000\" \"\"\r\n";
    writeBytes(t.file("d.S01"), "\"Zuta2000\" 1 \"A\" 190 \"d#A\" 100 e\r\n" + head2 + "E 1 1 \"a\" 1 1000 1000\r\n");
    writeBytes(t.file("d.S02"), "\"Zuta2000\" 1 \"B\" 190 \"d#B\" 100 e\r\n" + head2
                                    + "E 1 2 \"b\" 1 2000 2000\r\nB 4 0 4000 2000 1 0 0\r\nB 4 1 2000 2000 0 0 0\r\n");
    writeBytes(t.file("d.N02"), "1 2 0 0 7 1 2 3 4 5 1 6\r\n");
    writeBytes(t.file("d.F02"), "1 1 0 1 1 10 20 30 40 0 1 0\r\n");
    writeBytes(t.file("d.Z02"), "E 1 G 0 0 0 0 0 0 0 9000 K 3 3 3 3 0 0 0 0 0 0 0 0 0 0 0 0 2 2 2 2 \"\" \"\" \"\" \"\" \"\" \"\" \"\" \"\" Z 0 z 0\r\n");

    auto check = [](const TOrdDat& o) {
        ASSERT_EQ(o.Elemente.size(), 2u);
        const TSTKL* a = nullptr;
        const TSTKL* b = nullptr;
        for (const auto& r : o.Elemente)
            (r->Plakb.str() == "A" ? a : b) = r.get();
        ASSERT_TRUE(a && b);
        EXPECT_NE(a->Nr, b->Nr);
        EXPECT_TRUE(a->Nuten.empty());
        EXPECT_FALSE(a->FensterDaten);
        EXPECT_EQ(a->GWEcke3.raw, 0);
        ASSERT_EQ(b->Nuten.size(), 1u);
        EXPECT_EQ(b->Nuten[0].NutArt, 7);
        EXPECT_TRUE(b->FensterDaten);
        EXPECT_EQ(b->GWEcke3, mm(90));
        ASSERT_EQ(o.Blocke.size(), 1u);
        EXPECT_EQ(o.Blocke[0]->Teile[0].TeilNr, b->Nr);
    };
    {
        TOrderDoc doc;
        ASSERT_TRUE(OpenOrderFiles(doc, t.file("d.S01"), nullptr));
        check(doc.Ord);
        EXPECT_EQ(row(doc.Ord, 2)->Plakb.str(), "B"); // the largest id + 1
        ASSERT_TRUE(SaveOrderFile(doc, t.file("d.S01"), nullptr));
    }
    TOrderDoc again;
    ASSERT_TRUE(OpenOrderFiles(again, t.file("d.S01"), nullptr));
    check(again.Ord);
    EXPECT_EQ(readBytes(t.file("d.N02")), "2 2 0 0 7 1 2 3 4 5 1 6\r\n");
}

// A block line (0 where a member line names its row) opens a block also
// when the open block has its number: blocks of one number written one
// after another read back apart, each with its count, edges and members.
// No row keeps the id 0, so no member line names it. A row id beyond 32
// bits reads as 0: its line opens a block, and is written back as one.
TEST(OrderFiles, BlockLinesOfOneNumberEachOpenTheirBlock)
{
    TempFolder t;
    writeBytes(t.file("b.S01"), "\"Zuta2000\" 1 \"Eiche\" 190 \"b#Eiche\" 100 e\r\nA 0 e\r\n"
                                "E 0 1 \"a\" 1 1000 1000\r\nE 1 2 \"b\" 1 2000 2000\r\n"
                                "B 2 0 4000 2000 3 1 0\r\nB 2 1 2000 2000 0 0 0\r\n"
                                "B 2 0 5000 2500 4 8 0\r\nB 2 1 2500 2500 0 0 1\r\nB 2 4294967296 10 10 0 0 0\r\n"
                                "B 2 0 6000 3000 5 0 0\r\n");
    auto blocks = [](const TOrdDat& o) {
        std::vector<std::string> out;
        for (const auto& b : o.Blocke) {
            std::string s = std::to_string(b->Nr) + ": " + std::to_string(b->Stuck) + " "
                + std::to_string(b->Kante1) + std::to_string(b->Kante4);
            for (const TBlockTeil& m : b->Teile)
                s += " " + std::to_string(m.TeilNr);
            out.push_back(s);
        }
        return out;
    };
    const std::vector<std::string> expected{"2: 3 10 1", "2: 4 01 1", "2: 0 00", "2: 5 00"};
    {
        TOrderDoc doc;
        ASSERT_TRUE(OpenOrderFiles(doc, t.file("b.S01"), nullptr));
        EXPECT_EQ(blocks(doc.Ord), expected);
        // The row read with id 0 takes a new one.
        ASSERT_NE(row(doc.Ord, 2), nullptr);
        EXPECT_EQ(row(doc.Ord, 2)->AufPos.str(), "a");
        EXPECT_EQ(row(doc.Ord, 0), nullptr);
        RecordingUi ui;
        ui.answers = {IdYes}; // the number beyond 32 bits is written as 0
        ASSERT_TRUE(SaveOrderFile(doc, t.file("b.S01"), &ui));
    }
    EXPECT_NE(readBytes(t.file("b.S01"))
                  .find("\r\nB 2 0 4000 2000 3 1 0\r\nB 2 1 2000 2000 0 0 0\r\n"
                        "B 2 0 5000 2500 4 8 0\r\nB 2 1 2500 2500 0 0 1\r\nB 2 0 10 10 0 0 0\r\n"),
              std::string::npos)
        << readBytes(t.file("b.S01"));
    TOrderDoc again;
    ASSERT_TRUE(OpenOrderFiles(again, t.file("b.S01"), nullptr));
    EXPECT_EQ(blocks(again.Ord), expected);
}

TEST(OrderFiles, SaveRemovesFilesOfDroppedMaterialsOnly)
{
    TempFolder t;
    copyFixtures(t, "golden");
    for (const char* other : {"Kunde1.pdf", "Kunde1.vmf", "Kunde12.S01"})
        writeBytes(t.file(other), "keep");
    TOrderDoc doc;
    ASSERT_TRUE(OpenOrderFiles(doc, t.file("Kunde1.S01"), nullptr));
    // Drop the second material and the grooves of the first.
    doc.Ord.Materialien.pop_back();
    for (auto& r : doc.Ord.Elemente)
        r->Nuten.clear();
    ASSERT_TRUE(SaveOrderFile(doc, t.file("Kunde1.S01"), nullptr));
    const std::vector<std::string> expected = {"Kunde1.F01", "Kunde1.pdf", "Kunde1.S01",
                                               "Kunde1.vmf", "Kunde1.Z01", "Kunde12.S01"};
    auto names = t.names();
    std::sort(names.begin(), names.end());
    auto sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names, sorted);
    // A collective order of the order's name is no file of the order: the
    // save refuses the name and leaves it.
    writeBytes(t.file("Kunde1.S00"), "keep");
    EXPECT_FALSE(SaveOrderFile(doc, t.file("Kunde1.S01"), nullptr));
    EXPECT_EQ(readBytes(t.file("Kunde1.S00")), "keep");

    // An order whose name holds wildcard characters touches only its own files.
    TOrderDoc star;
    star.Ord.Materialien.push_back(std::make_unique<TMOrd>());
    ASSERT_TRUE(SaveOrderFile(star, t.file("Kunde*.S01"), nullptr));
    EXPECT_EQ(readBytes(t.file("Kunde12.S01")), "keep");
    EXPECT_TRUE(readBytes(t.file("Kunde1.Z01")).size() > 0);
    EXPECT_EQ(FindOrderFiles(t.path(), "Kunde*").size(), 1u);
}

TEST(OrderFiles, FailedSaveKeepsTheOldFiles)
{
    TempFolder t;
    copyFixtures(t, "golden");
    TOrderDoc doc;
    ASSERT_TRUE(OpenOrderFiles(doc, t.file("Kunde1.S01"), nullptr));
    // A folder that does not exist: nothing written, the first file fails.
    RecordingUi ui;
    EXPECT_FALSE(SaveOrderFile(doc, t.file("fehlt/Kunde1.S01"), &ui));
    EXPECT_EQ(readBytes(t.file("Kunde1.S01")), readBytes(fixtureDir() + "golden/Kunde1.S01"));
    // An unsafe name is refused with a message.
    EXPECT_FALSE(SaveOrderFile(doc, t.file("..S01"), &ui));
    EXPECT_FALSE(ui.texts.empty());
}

TEST(OrderFiles, OpenOrderHeldElsewhereIsRefused)
{
    TempFolder t;
    copyFixtures(t, "golden");
    TOrderDoc first;
    ASSERT_TRUE(OpenOrderFiles(first, t.file("Kunde1.S01"), nullptr));
    TOrderDoc second;
    RecordingUi ui;
    EXPECT_FALSE(OpenOrderFiles(second, t.file("Kunde1.S01"), &ui));
    ASSERT_EQ(ui.texts.size(), 1u);
    EXPECT_EQ(second.OrderFileName, UnbekanntName);
    // Saving the second document over the first one's files is refused too.
    second.Ord.Materialien.push_back(std::make_unique<TMOrd>());
    EXPECT_FALSE(SaveOrderFile(second, t.file("Kunde1.S01"), &ui));
    EXPECT_EQ(readBytes(t.file("Kunde1.S01")), readBytes(fixtureDir() + "golden/Kunde1.S01"));
}
