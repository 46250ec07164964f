#include "exchange/ExportRun.h"

#include "ExportFixture.h"

#include "order/files/OrderFiles.h"
#include "platform/IniStore.h"
#include "tests/support/OrderSaveHeld.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace velto;
using namespace velto::ExportUnit;
using namespace velto::test;

TEST(ExportRun, ReadsOrderCompanionAndResult)
{
    OrderFixture f;
    TExportRunData d;
    ASSERT_TRUE(ReadExportOrder(f.orders + "Kunde.S01", d));
    EXPECT_EQ(d.Ord.Name.str(), "Kunde");
    ASSERT_EQ(d.Ord.Materialien.size(), 2u); // the .S00 is left out
    EXPECT_EQ(d.Ord.Materialien[0]->Material.str(), "Eiche");
    EXPECT_EQ(d.Ord.Materialien[0]->NCName.str(), "Kunde#Eiche");
    ASSERT_EQ(d.Ord.Materialien[0]->ExpPlatten.size(), 1u);
    const TExpFM& b = d.Ord.Materialien[0]->ExpPlatten[0];
    EXPECT_EQ(b.Nr, 1);
    EXPECT_EQ(b.Art, "Format-");
    EXPECT_EQ(b.Lange, Currency::fromInt(2800));
    EXPECT_EQ(b.Breite, Currency::fromInt(2070));
    EXPECT_EQ(b.Stuck, 3);
    EXPECT_TRUE(d.Ord.Materialien[1]->ExpPlatten.empty());
    ASSERT_EQ(d.RestList.size(), 2u);
    EXPECT_EQ(d.RestList[0].Nr, 9);
    EXPECT_EQ(d.RestList[0].Stuck, 0); // before the first plan
    EXPECT_EQ(d.RestList[1].Nr, 4);
    EXPECT_EQ(d.RestList[1].Stuck, 3);
    EXPECT_EQ(d.RestList[1].Breite, Currency::fromTenths(6005));

    ASSERT_EQ(d.Ord.Elemente.size(), 3u);
    const TSTKL& e = *d.Ord.Elemente[0];
    EXPECT_EQ(e.Nr, 12);
    EXPECT_EQ(e.Plakb.str(), "Eiche");
    EXPECT_EQ(e.AufPos.str(), "Pos 3");
    EXPECT_EQ(e.Auftrag.str(), "A-7");
    EXPECT_EQ(e.Kanten[KanteVorne].saum, Currency::fromInt(1));
    EXPECT_EQ(e.Kanten[KanteVorne].dicke, Currency::fromInt(2));
    EXPECT_EQ(e.Kanten[KanteVorne].art, 1);
    EXPECT_EQ(e.Kanten[KanteVorne].Ub, Currency::fromTenths(5));
    EXPECT_EQ(e.KanteAusbVR, 1);
    EXPECT_EQ(e.KanteAusbHR, 2);
    EXPECT_EQ(e.TInfo1.str(), "t1");
    EXPECT_EQ(e.TInfo2.str(), "t2");
    EXPECT_EQ(e.Gehrung1L, Currency::fromInt(450));
    // companion values
    EXPECT_EQ(e.GWlinks, Currency::fromInt(45));
    EXPECT_EQ(e.GWEcke3, Currency::fromRaw(125000)); // GWrehi 12.5
    EXPECT_EQ(e.KanteAusbGWHL, 3);
    EXPECT_EQ(e.KanteAusbGWHR, 3); // 0 becomes 3
    EXPECT_EQ(e.KanteAusbGWVL, 1);
    EXPECT_EQ(e.Kanten[KanteVorneLinks].saum, Currency::fromInt(1));
    EXPECT_EQ(e.Kanten[KanteVorneLinks].dicke, Currency::fromInt(2));
    EXPECT_EQ(e.Kanten[KanteVorneLinks].art, 1);
    EXPECT_EQ(e.Kanten[KanteVorneLinks].kb.str(), "KVL");
    EXPECT_EQ(e.Kanten[KanteVorneLinks].info.str(), "info vl");
    EXPECT_EQ(e.Kanten[KanteHintenLinks].art, 2);
    EXPECT_EQ(d.Ord.Elemente[2]->Plakb.str(), "Buche");
    EXPECT_EQ(d.Ord.Elemente[2]->Zusbreite, Currency::fromTenths(4005));

    // A chosen file that does not exist reads nothing.
    EXPECT_FALSE(ReadExportOrder(f.orders + "Fehlt.S01", d));
    EXPECT_TRUE(d.Ord.Materialien.empty());
}

// The whole output of the fixture, derived by hand from the driver above:
// margin 2; Header_Material shows the first material and no board (MatNr of
// width 2 is two blanks); every material block repeats all three elements
// and both remnants; Buche has no result, so no board lines. Element 12:
// Teilbez "Deckel" upper-cased, cut to 4 and left-aligned in 6; ZusLange
// 500 with 1 decimal in 7; ZusBreite 300 * 2 with 2 decimals in 8; corner
// kb "KVL"; GWlinks 45 in 3; GWrehi 12.5 with 2 decimals in 6; the code 0
// became 3; Zusinfo keeps its "{@}". Element 13 has no companion record, so
// its angles are 0 and its corner code stays 3. The order footer gives
// "Ende", an empty line with the margin, and "xy" from "x{y".
TEST(ExportRun, GoldenOutput)
{
    OrderFixture f;
    TexpDef def;
    BuildVarTable(def);
    TExportRunData d;
    std::vector<std::string> lines;
    ASSERT_TRUE(RunExport(f.t.file("test.exp"), f.orders + "Kunde.S01", def, d, lines));
    const std::string elements = "   100|DECK  |  500,0|  600,00|KVL| 45| 12,50|3|Eiche|z{@}i\n"
                                 "   101|BODE  |  600,0|  800,00||  0|  0,00|3|Eiche|\n"
                                 "     7|      |  800,0|  801,00||  0|  0,00|3|Buche|\n";
    const std::string rests = "  Reste:\n"
                              "  R9   77,7x 55,5 0\n"
                              "  R4 1200,0x600,5 3\n";
    const std::string expected = "  Auftrag Kunde\n"
                                 "  Material Eiche [  ]\n"
                                 "  Format- 1;  2800;2070,0;3\n" +
                                 elements + rests + "  --\n" +
                                 "  Material Eiche [  ]\n" + elements + rests + "  --\n" +
                                 "  Ende\n"
                                 "  \n"
                                 "  xy\n";
    std::string got;
    for (const std::string& l : lines)
        got += l + "\n";
    EXPECT_EQ(got, expected);

    // Written byte for byte in the code page, CR LF after every line.
    Datenexportpfad = f.t.path();
    const std::string out = ExportOutputPath("out.txt");
    EXPECT_EQ(out, f.t.file("out.txt"));
    ASSERT_TRUE(WriteExportLines(out, lines));
    std::string crlf = expected;
    for (std::size_t p = 0; (p = crlf.find('\n', p)) != std::string::npos; p += 2)
        crlf.replace(p, 1, "\r\n");
    EXPECT_EQ(readBytes(out), crlf);
}

TEST(ExportRun, OrderWithoutMaterialsAndMissingDriver)
{
    OrderFixture f;
    writeBytes(f.orders + "Leer.S01", "E 1 7 \"P1\" 3 8000 4005\r\n");
    TexpDef def;
    BuildVarTable(def);
    TExportRunData d;
    std::vector<std::string> lines;
    ASSERT_TRUE(RunExport(f.t.file("test.exp"), f.orders + "Leer.S01", def, d, lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"  Auftrag Leer", "  Ende", "  ", "  xy"}));
    // Without a driver every template is empty.
    ASSERT_TRUE(RunExport(f.t.file("fehlt.exp"), f.orders + "Kunde.S01", def, d, lines));
    EXPECT_TRUE(lines.empty());
}

TEST(ExportRun, FormatVarTable)
{
    GlobalsGuard g;
    SetDecimalSeparator(".");
    struct Case {
        const char* name;
        const char* dim;
        int minFeld, nachkomma;
        bool linksb, gross, klein;
        const char* raw;
        const char* out;
    };
    const Case cases[] = {
        {"ZusLange", "", 10, 2, false, false, false, "1234.5", "   1234.50"},
        {"ZusLange", "*2", 5, 0, false, false, false, "100", "  200"},
        {"ZusLange", " -0.5", 5, 1, false, false, false, "100", " 99.5"},
        {"ZusLange", "+0,25", 6, 2, false, false, false, "100", "100.25"},
        {"ZusLange", "/3", 8, 4, false, false, false, "100", " 33.3333"},
        {"ZusLange", "/3", 5, 4, false, false, false, "100", ".3333"}, // keeps the last 5 characters
        {"ZusLange", "/0", 4, 1, false, false, false, "100", "    "},      // no value: blanks
        {"ZusLange", "x2", 5, 0, false, false, false, "100", "  100"},     // no operator
        {"ZusLange", "", 6, 1, false, false, false, "1200,25", "1200.3"},   // halves away from zero
        {"ZusLange", "", 0, 1, false, false, false, "1", ""},
        {"Elnr", "", 3, 0, false, false, false, "12345", "345"},
        {"Elnr", "", 0, 0, false, false, false, "12345", ""},
        {"Elnr", "", 4, 0, false, false, false, "-12", " -12"},
        {"Teilbez", "5", 8, 0, false, false, false, "Schrank", "   Schra"},
        {"Teilbez", "5", 8, 0, true, false, false, "Schrank", "Schra   "},
        {"Teilbez", "", 3, 0, false, false, false, "Schrank", "   "}, // Dim 0 gives an empty text
        {"Teilbez", "abc", 0, 0, false, false, false, "Schrank", ""},
        {"Teilbez", "6", 0, 0, false, true, false, "straße", "STRAßE"},
        {"Teilbez", "6", 0, 0, false, true, true, "ÄRGER", "ärger"}, // Allklein wins
        {"Teilbez", "3", 0, 0, false, true, false, "µm", "µM"},       // no capital of µ in the code page
        {"Unbekannt", "9", 5, 0, false, false, false, "x", ""},
    };
    for (const Case& c : cases) {
        TexpDef def;
        BuildVarTable(def);
        const int i = FindVar(def, c.name);
        if (i >= 0) {
            TImpDat& v = def.Vars[static_cast<std::size_t>(i)];
            v.Dim = c.dim;
            v.MinFeldbreite = c.minFeld;
            v.Nachkomma = c.nachkomma;
            v.Linksb = c.linksb;
            v.Allgross = c.gross;
            v.Allklein = c.klein;
        }
        EXPECT_EQ(FormatVar(def, c.name, c.raw), c.out) << c.name << " " << c.dim << " " << c.raw;
    }
}

TEST(ExportRun, ExpandTemplateSyntax)
{
    GlobalsGuard g;
    TexpDef def;
    BuildVarTable(def);
    def.Vars[0].Dim = "50"; // Aufkb
    TExportRunData d;
    d.Ord.Name = "A{@}b}";
    struct Case { const char* tpl; int margin; std::vector<std::string> out; };
    const std::vector<Case> cases = {
        {"a{b", 0, {"ab"}},
        {"{@}{@}", 1, {" ", " "}},
        {"x{Aufkb}y", 0, {"xA{@}b}y"}},          // a value is not scanned again
        {"[{Unbekannt}][{}]{@}", 0, {"[][]"}},
        {"a{", 0, {"a"}},
        {"{a", 0, {"a"}},                         // "{" among the last two characters
        {"   {@}  ", 2, {"     "}},               // a blank rest is no line
        {"", 0, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        ExpandTemplate(d, def, c.tpl, 0, -1, c.margin, lines);
        EXPECT_EQ(lines, c.out) << c.tpl;
    }
}

TEST(ExportRun, OutputNameStaysInTheExportFolder)
{
    GlobalsGuard g;
    Datenexportpfad = "/tmp/velto-export-x/";
    EXPECT_EQ(ExportOutputPath("a.txt"), "/tmp/velto-export-x/a.txt");
    for (const char* bad : {"", "   ", "../a.txt", "sub/a.txt", "..", "/etc/passwd", "a\\b.txt"})
        EXPECT_EQ(ExportOutputPath(bad), "") << bad;
}

// The shipped example driver reads and expands over the fixture order.
TEST(ExportRun, ShippedExampleDriver)
{
    OrderFixture f;
    SetDecimalSeparator(".");
    TexpDef def;
    BuildVarTable(def);
    TExportRunData d;
    std::vector<std::string> lines;
    const std::string driver = std::string(VELTO_SOURCE_DIR) + "/data/Treiber/Beispiel.exp";
    ASSERT_TRUE(RunExport(driver, f.orders + "Kunde.S01", def, d, lines));
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Auftrag;Kunde");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "Material;Eiche");
    EXPECT_EQ(lines[3], "Platte;Format-   1;  2800.0;  2070.0;   3");
    EXPECT_EQ(lines[4], "Elnr;Pos;Bezeichnung;Stück;Länge;Breite");
    EXPECT_EQ(lines[5], "   100;Pos 3;Deckel;   2;   500.0;   300.0");
    EXPECT_EQ(lines.back(), "Ende");
}

// The order's files are read while no save of it is under way: while
// another instance saves the order for the whole wait, nothing of it is
// exported and the user is told why; once the save is done, it is read.
TEST(ExportRun, AnOrderAnotherInstanceIsSavingIsNotExported)
{
    OrderFixture f;
    const OrderLockWaitScope wait(std::chrono::milliseconds(100));
    OtherProcess saving([&](OtherProcess& P) { return HoldOrderSave(P, f.orders, "Kunde"); });
    char c = 0;
    ASSERT_TRUE(saving.listen(c));
    TexpDef def;
    TExportRunData d;
    std::vector<std::string> lines;
    EXPECT_FALSE(RunExport(f.t.file("test.exp"), f.orders + "Kunde.S01", def, d, lines));
    EXPECT_EQ(d.Refused, "Kunde.S01 wird gerade von einer anderen Instanz des Programms gespeichert oder gelesen, "
                         "und das ist nicht innerhalb weniger Sekunden fertig geworden.\r"
                         "Der Auftrag wurde nicht exportiert. Bitte gleich noch einmal exportieren.");
    EXPECT_TRUE(d.Ord.Elemente.empty());
    EXPECT_TRUE(d.Ord.Materialien.empty());
    EXPECT_TRUE(lines.empty());
    saving.tell('e');
    EXPECT_EQ(saving.finish(), 0);
    EXPECT_TRUE(RunExport(f.t.file("test.exp"), f.orders + "Kunde.S01", def, d, lines));
    EXPECT_EQ(d.Ord.Materialien.size(), 2u);
}
