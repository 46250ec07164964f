// Reading input lines: field extraction, line skipping, header captions and
// the structured fields (grooves, windows, blocks).

#include "ImportRunProbe.h"
#include "ImportSupport.h"

#include "common/Units.h"

#include <gtest/gtest.h>

using namespace velto;
using namespace velto::test;
using Probe = TImportRunProbe;

namespace {

TImpDat def(int column, int length = 0, Currency factor = Currency::fromInt(1))
{
    TImpDat d;
    d.Name = "x";
    d.Column = column;
    d.Length = length;
    d.Factor = factor;
    d.Undefined = !(column != 0 && length != 0);
    return d;
}

// Puts text at position pos (from 1) of line, widening it with blanks.
void place(std::string& line, std::size_t pos, const std::string& text)
{
    if (line.size() < pos - 1 + text.size())
        line.resize(pos - 1 + text.size(), ' ');
    line.replace(pos - 1, text.size(), text);
}

// Runs a driver over one input file and returns the run.
void importFile(TImportRun& run, ProgramFolder& pf, const std::string& driverText, const std::string& input,
                RecordingUi* ui = nullptr)
{
    writeBytes(pf.driver("t.ueb"), driverText);
    writeBytes(pf.file("in.txt"), input);
    ASSERT_TRUE(run.ReadDriver("T.UEB"));
    run.LoadFieldDefinitions();
    run.ReadFiles({pf.file("in.txt")}, ui);
}

} // namespace

TEST(ImportRead, SeparatedFieldsDropQuotesWithoutHonouringThem)
{
    ProgramFolder pf;
    TImportRun run;
    Probe::Driver(run).Separator = ";";
    Probe::CurrentLine(run) = "A;;\"B;C\"";
    EXPECT_EQ(run.GetFieldValue(def(1)), "A");
    EXPECT_EQ(run.GetFieldValue(def(2)), "");
    EXPECT_EQ(run.GetFieldValue(def(3)), "B");
    EXPECT_EQ(run.GetFieldValue(def(4)), "C");
    EXPECT_EQ(run.GetFieldValue(def(5)), "");
    EXPECT_EQ(run.GetFieldValue(def(-1)), "");

    Probe::CurrentLine(run) = " 125 ;x";
    SetDecimalSeparator(",");
    EXPECT_EQ(run.GetFieldValue(def(1, 0, Currency::fromDouble(0.1))), "12,5");
    SetDecimalSeparator(".");
    EXPECT_EQ(run.GetFieldValue(def(1, 0, Currency::fromInt(2))), "250");
}

TEST(ImportRead, FixedColumnsAndCodePage)
{
    ProgramFolder pf;
    TImportRun run;
    Probe::CurrentLine(run) = "ABCD\"FG";
    EXPECT_EQ(run.GetFieldValue(def(4, 10)), "D\"FG"); // past the line end: up to the end, quotes kept
    EXPECT_EQ(run.GetFieldValue(def(9, 2)), "");
    EXPECT_EQ(run.GetFieldValue(def(2)), "");        // a position without a length reads empty
    // An undefined field gives its default.
    TImpDat stuck;
    stuck.Name = "Stuck";
    DefSTKL.stuck = 4;
    EXPECT_EQ(run.GetFieldValue(stuck), "4");

    // OEM input: positions count the 8-bit characters.
    Probe::Driver(run).Ascii = true;
    Probe::CurrentLine(run) = "x\x8E" "yz";
    EXPECT_EQ(run.GetFieldValue(def(2, 2)), "\xC3\x84y"); // "Äy"
}

TEST(ImportRead, SkipsStartAndHeaderLinesAndSemicolonRows)
{
    ProgramFolder pf;
    const std::string drv = "[Daten]\r\nSeparator=;\r\nStart=2\r\nHeader=1\r\n"
                            "[Stuckliste]\r\nZuslange=1\r\nZusbreite=2\r\nTeilbez=3\r\n";
    // Parsed in separated mode only because the header mode ignores values;
    // Header here counts lines only, so the definitions are set by hand.
    TImportRun run;
    writeBytes(pf.driver("t.ueb"), drv);
    writeBytes(pf.file("in.txt"), "s1\r\n\r\ns2\n999;999;header\r\n100;50;a\r\n;;;;\r\n200;60;b\r\n"
                                  + std::string(100, ';') + "\r\n");
    ASSERT_TRUE(run.ReadDriver("t.ueb"));
    run.LoadFieldDefinitions();
    run.SetCaptionColumn("Zuslange", 1);
    run.SetCaptionColumn("Zusbreite", 2);
    run.SetCaptionColumn("Teilbez", 3);
    ASSERT_TRUE(run.ReadImportFile(pf.file("in.txt"), false, nullptr));
    ASSERT_EQ(run.Elemente().size(), 2u); // the 100 semicolons make an element of size 0, which is dropped
    EXPECT_EQ(run.Elemente()[0]->Teilbez.str(), "a");
    EXPECT_EQ(run.Elemente()[0]->Nr, 1);
    EXPECT_EQ(run.Elemente()[1]->Teilbez.str(), "b");
    EXPECT_EQ(run.Elemente()[1]->Zusbreite, Currency::fromInt(60));

    // A row of semicolons is counted for Start.
    TImportRun run2;
    importFile(run2, pf, "[Daten]\r\nSeparator=;\r\nStart=1\r\n[Stuckliste]\r\nZuslange=1\r\nZusbreite=2\r\n",
               ";;;;\r\n100;50\r\n");
    EXPECT_EQ(run2.Elemente().size(), 1u);
}

TEST(ImportRead, HeaderCaptionsSetTheColumns)
{
    ProgramFolder pf;
    TImportRun run;
    importFile(run, pf, "[Daten]\r\nSeparator=\";\"\r\nHeader=1\r\n[Stuckliste]\r\nStuck=9\r\n",
               "x; stuck ;Zuslange;;ZUSBREITE;Unbekannt\r\n"
               "a;3;100;zz;50;q\r\n"
               "b;Zuslange;200;;60\r\n");
    ASSERT_EQ(run.Elemente().size(), 2u);
    EXPECT_EQ(run.STKLDef()[IFStuck].Column, 2);
    EXPECT_EQ(run.Elemente()[0]->stuck, 3);
    EXPECT_EQ(run.Elemente()[0]->Zuslange, Currency::fromInt(100));
    EXPECT_EQ(run.Elemente()[0]->Zusbreite, Currency::fromInt(50)); // the empty caption still counts
    // A data value that equals a key does not move that key's column.
    EXPECT_EQ(run.Elemente()[1]->Zuslange, Currency::fromInt(200));
}

TEST(ImportRead, ElementFieldsAndEdgeKinds)
{
    ProgramFolder pf;
    TImportRun run;
    importFile(run, pf,
               "[Daten]\r\nSeparator=;\r\n[Stuckliste]\r\nAufkb=1\r\nPlakb=2\r\nZuslange=3\r\nZusbreite=4\r\n"
               "Kantevkb=5\r\nKantevart=6\r\nKantehkb=7\r\nKantehart=8\r\nKantelkb=9\r\nKantelart=10\r\n"
               "Kanterart=11\r\nKantevsaum=12\r\nGWhili=13\r\nGWvoli=14\r\nTeilbez=15\r\n",
               "A/1:b;Ei.che;500;300;K1;Ux;K2;u;K3;;2;0;45;30;" + std::string(70, 'T') + "\r\n"
               "A/1:b;Ei.che;500;300;;2;;;;;;1.5;;;\r\n");
    ASSERT_EQ(run.Elemente().size(), 2u);
    const TSTKL& e = *run.Elemente()[0];
    EXPECT_EQ(e.Aufkb.str(), "A_1_b");
    EXPECT_EQ(e.Plakb.str(), "Ei_che");
    EXPECT_EQ(e.Kanten[KanteVorne].art, 2);  // "U..." with a code
    EXPECT_EQ(e.KanteAusbMV, 1);
    EXPECT_EQ(e.Kanten[KanteHinten].art, 1); // lower-case "u" is no U
    EXPECT_EQ(e.KanteAusbMH, 2);
    EXPECT_EQ(e.Kanten[KanteLinks].art, 1);  // empty kind reads "0"
    EXPECT_EQ(e.KanteAusbML, 2);
    EXPECT_EQ(e.Kanten[KanteRechts].art, 1); // no code: kind 1, 3, whatever the kind says
    EXPECT_EQ(e.KanteAusbMR, 3);
    EXPECT_EQ(e.GWEcke2, Currency::fromInt(45)); // GWhili: back-left
    EXPECT_EQ(e.GWEcke1, Currency::fromInt(30)); // GWvoli: front-left
    EXPECT_EQ(e.Teilbez.str(), std::string(63, 'T'));
    EXPECT_FALSE(e.verwenden);
    EXPECT_TRUE(run.Elemente()[1]->verwenden); // a trim allowance above 0
    EXPECT_EQ(run.Elemente()[1]->Kanten[KanteVorne].art, 1);
    EXPECT_EQ(run.Elemente()[1]->KanteAusbMV, 3);
    EXPECT_EQ(run.Auftrage(), std::vector<std::string>{"A_1_b"});
}

TEST(ImportRead, FixedLayoutGroovesWindowsAndBlocks)
{
    ProgramFolder pf;
    std::string line;
    place(line, 1, "0500");
    place(line, 5, "0300");
    // Grooves at 10: count, then 49 positions per groove.
    place(line, 10, "02,");
    std::size_t p = 13;
    for (int g = 0; g < 2; ++g) {
        const int b = g * 10;
        place(line, p, std::to_string(1 + g) + ",");
        p += 2;
        for (int v = 2; v <= 6; ++v, p += 7)
            place(line, p, std::to_string(100 + b + v) + ",");
        place(line, p, std::to_string(7 + b) + ",");
        p += 5;
        place(line, p, std::to_string(108 + b) + ",");
        p += 7;
    }
    // Windows at 120: count 1, four lengths.
    place(line, 120, "01,000010,000020,000030,000040,");
    // A block at 160 with W 2: 2 members of 48 positions.
    place(line, 160, "2,"); // W counts the separator
    std::size_t q = 162;
    for (int m = 0; m < 2; ++m) {
        place(line, q, m == 0 ? "0007" : "0008");
        place(line, q + 5, "001000");
        place(line, q + 12, "000800");
        place(line, q + 19, "0003");
        place(line, q + 24, "1 0 1 1");
        place(line, q + 32, m == 0 ? "000400" : "000500");
        place(line, q + 39, "000300");
        place(line, q + 46, "1");
        q += 48;
    }
    TImportRun run;
    importFile(run, pf,
               "[Daten]\r\n[Stuckliste]\r\nZuslange=1,4\r\nZusbreite=5,4\r\nNutDaten=10,100\r\n"
               "FensterDaten=120,40\r\nBlockDaten=160,2\r\n",
               line + "\r\n" + line.substr(0, 4) + "0000" + line.substr(8) + "\r\n");

    ASSERT_EQ(run.Elemente().size(), 1u); // the second line has width 0
    const TSTKL& e = *run.Elemente()[0];
    ASSERT_EQ(e.Nuten.size(), 2u);
    const TNut& n = e.Nuten[1];
    EXPECT_EQ(n.NutArt, 2);
    EXPECT_EQ(n.NutWert2, Currency::fromInt(112));
    EXPECT_EQ(n.NutWert1, Currency::fromInt(113));
    EXPECT_EQ(n.NutWert4, Currency::fromInt(114));
    EXPECT_EQ(n.NutWert3, Currency::fromInt(115));
    EXPECT_EQ(n.NutWert6, Currency::fromInt(116));
    EXPECT_EQ(n.NutZahl, 17);
    EXPECT_EQ(n.NutWert5, Currency::fromInt(118));
    EXPECT_TRUE(e.FensterDaten);
    EXPECT_EQ(e.Fenster[0].FensterWert4, Currency::fromInt(40));
    EXPECT_EQ(e.Fenster[1].FensterWert1, Currency());
    EXPECT_TRUE(e.verwenden);

    // The dropped element's block went with it.
    ASSERT_EQ(run.Blocke().size(), 1u);
    const TBlock& b = *run.Blocke()[0];
    EXPECT_EQ(b.Nr, 8); // the last member's values stay
    EXPECT_EQ(b.Lange, Currency::fromInt(1000));
    EXPECT_EQ(b.Stuck, 3);
    EXPECT_TRUE(b.Kante1);
    EXPECT_FALSE(b.Kante2);
    EXPECT_TRUE(b.Kante4);
    ASSERT_EQ(b.Teile.size(), 2u);
    EXPECT_EQ(b.Teile[1].Lange, Currency::fromInt(500));
    EXPECT_EQ(b.Teile[1].MemberNr, 2);
    EXPECT_EQ(b.Teile[1].TeilNr, e.Nr);
    EXPECT_TRUE(b.Teile[1].Schalter);
}

TEST(ImportRead, SeparatedGroovesAndCountsThroughAFactor)
{
    ProgramFolder pf;
    TImportRun run;
    // Lengths in centimetres: the factor scales them, counts are divided back.
    importFile(run, pf,
               "[Daten]\r\nSeparator=;\r\n[Stuckliste]\r\nZuslange=1\r\nZusbreite=2\r\nNutDaten=3:*10\r\n",
               "50;30;1;4;1;2;3;4;5;3;6\r\n");
    ASSERT_EQ(run.Elemente().size(), 1u);
    ASSERT_EQ(run.Elemente()[0]->Nuten.size(), 1u);
    const TNut& n = run.Elemente()[0]->Nuten[0];
    EXPECT_EQ(n.NutArt, 4);
    EXPECT_EQ(n.NutWert2, Currency::fromInt(10));
    EXPECT_EQ(n.NutWert6, Currency::fromInt(50));
    EXPECT_EQ(n.NutZahl, 3);
    EXPECT_EQ(n.NutWert5, Currency::fromInt(60));
}

// A count beyond three digits (a block of 1000 members in a field five wide)
// is damaged: the row keeps no block and says why.
TEST(ImportRead, ACountBeyondThreeDigitsIsSaidAndReadAsZero)
{
    ProgramFolder pf;
    TImportRun damaged;
    importFile(damaged, pf, "[Daten]\r\n[Stuckliste]\r\nZuslange=1,4\r\nZusbreite=5,4\r\nBlockDaten=10,5\r\n",
               "05000300 1000,\r\n");
    ASSERT_EQ(damaged.Elemente().size(), 1u);
    EXPECT_TRUE(damaged.Blocke().empty());
    ASSERT_EQ(damaged.Notes().size(), 1u);
    EXPECT_FALSE(damaged.Notes()[0].Dropped);
    EXPECT_EQ(damaged.Notes()[0].Reason, "BlockDaten 1000 " + LangText("FORMMAIN", "ImpZahlbereich"));
}

TEST(ImportRead, MaterialsAndBoards)
{
    ProgramFolder pf; // default board 2800 x 2070
    TImportRun run;
    importFile(run, pf,
               "[Daten]\r\nSeparator=;\r\nMatliste=mat.txt\r\n[Stuckliste]\r\nPlakb=1\r\nZuslange=2\r\n"
               "Zusbreite=3\r\n[Materialliste]\r\nMAufkb=1\r\nLange=2\r\nBreite=3\r\nMStuck=4\r\nDicke=5\r\n"
               "MDrehbar=6\r\nBeslinks=7\r\n",
               "");
    writeBytes(pf.file("mat.txt"), "Eiche;3000;2000;5;19;1;12\r\neiche;3000;2000;7;19;0;0\r\nEiche;0;0;0;19;0;0\r\n"
                                   "EICHE;0;0;0;19;0\r\nBuche;0;0;0;16;2\r\n;1000;1000\r\n");
    writeBytes(pf.file("teile.txt"), "Buche;0;300\r\nBuche;400;300\r\n");
    // Elements without a size still create their material (no material list).
    TImportRun run2;
    importFile(run2, pf, "[Daten]\r\nSeparator=;\r\n[Stuckliste]\r\nPlakb=1\r\nZuslange=2\r\nZusbreite=3\r\n"
                         "[Materialliste]\r\nLange=4\r\n",
               "Kiefer;0;300\r\n");
    EXPECT_TRUE(run2.Elemente().empty());
    ASSERT_EQ(run2.Materialien().size(), 1u);
    EXPECT_EQ(run2.Materialien()[0]->Material.str(), "Kiefer");
    ASSERT_EQ(run2.Materialien()[0]->Platten.size(), 1u);
    EXPECT_EQ(run2.Materialien()[0]->Platten[0].Lange, Currency::fromInt(2800));

    run.ReadFiles({pf.file("teile.txt"), pf.file("mat.txt")}, nullptr);
    ASSERT_EQ(run.Elemente().size(), 1u);
    ASSERT_EQ(run.Materialien().size(), 2u);
    const TMOrd& eiche = *run.Materialien()[0];
    EXPECT_EQ(eiche.Material.str(), "Eiche");
    EXPECT_EQ(eiche.Materialstarke, Currency::fromInt(19));
    ASSERT_EQ(eiche.Platten.size(), 2u); // the same size once; 0 x 0 takes the default board once
    EXPECT_EQ(eiche.Platten[0].Stuck, Currency::fromInt(5));
    EXPECT_EQ(eiche.Platten[0].Blinks, Currency::fromInt(12));
    EXPECT_EQ(eiche.Platten[0].Prioritat, 100);
    EXPECT_EQ(eiche.Platten[1].Lange, Currency::fromInt(2800));
    EXPECT_EQ(eiche.Platten[1].Stuck, DefSTD.Stuck);
    EXPECT_EQ(eiche.Drehbarkeit, 0); // the last board added said 0
    const TMOrd& buche = *run.Materialien()[1];
    EXPECT_EQ(buche.Material.str(), "Buche");
    EXPECT_EQ(buche.Drehbarkeit, 0);
    // The line without a name takes the material of the element built last.
    EXPECT_EQ(buche.Platten.size(), 2u);
}
