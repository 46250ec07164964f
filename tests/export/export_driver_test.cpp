#include "exchange/ExportDriver.h"

#include "ExportSupport.h"

#include "common/Ini.h"
#include "platform/CodePage.h"
#include "platform/IniStore.h"

#include <gtest/gtest.h>

using namespace velto;
using namespace velto::ExportUnit;
using namespace velto::test;

namespace {

std::string repeatText(std::size_t n)
{
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s.push_back(static_cast<char>('a' + i % 26));
    return s;
}

} // namespace

TEST(ExportDriver, VarTableHasTheFixedNamesKindsAndDescriptions)
{
    GlobalsGuard g;
    TexpDef def;
    BuildVarTable(def);
    ASSERT_EQ(def.Vars.size(), 107u);
    struct Row { int pos; const char* name; int art; };
    const Row rows[] = {
        {0, "Aufkb", ArtText},        {3, "Elnr", ArtInteger},         {5, "ZusLange", ArtDecimal},
        {10, "Kantevkb", ArtText},    {12, "Kantevart", ArtInteger},   {15, "KantevUb", ArtDecimal},
        {33, "KanterUb", ArtDecimal}, {34, "Kantevlkb", ArtText},      {40, "Kantehrkb", ArtText},
        {57, "KantevrUb", ArtDecimal}, {58, "KanteAusbGWVL", ArtInteger}, {74, "Gehrung1L", ArtDecimal},
        {89, "GWrevo", ArtDecimal},   {92, "Matbez", ArtText},         {103, "RestNr", ArtInteger},
        {106, "RestBr", ArtDecimal},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(def.Vars[static_cast<std::size_t>(r.pos)].Name, r.name);
        EXPECT_EQ(def.Vars[static_cast<std::size_t>(r.pos)].Art, r.art) << r.name;
    }
    // Descriptions join one to four language texts with blanks.
    EXPECT_EQ(def.Vars[3].Beschreibung, LangText("Konfig", "STKL1"));
    EXPECT_EQ(def.Vars[34].Beschreibung,
              LangText("Konfig", "KVL1") + " " + LangText("Auftr", "vorne") + " " + LangText("Auftr", "links"));
    // Names match ignoring case and outer blanks.
    EXPECT_EQ(FindVar(def, " zuslange "), 5);
    EXPECT_EQ(FindVar(def, "Zus Lange"), -1);
}

TEST(ExportDriver, TemplateLinesJoinAndSplit)
{
    // Trailing empty lines are lost, a line of blanks comes back empty.
    std::vector<std::string> lines = {"  a", "   ", "b", "", ""};
    const std::string j = JoinTemplateLines(lines);
    EXPECT_EQ(j, "  a{@}{@}b{@}");
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_EQ(SplitTemplateText(j), (std::vector<std::string>{"  a", "", "b"}));
    // Text after the last "{@}" is a line unless it is blank.
    EXPECT_EQ(SplitTemplateText("x{@}y"), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(SplitTemplateText("x{@}  "), (std::vector<std::string>{"x"}));
    EXPECT_EQ(SplitTemplateText("{a{@}"), (std::vector<std::string>{"{a"}));
}

// Lengths of J around the piece size: which keys are written, and the text
// read back. Each key holds a quote and 253 characters of J when read.
TEST(ExportDriver, TemplatePiecesRoundTrip)
{
    TempFolder t;
    struct Case { std::size_t len; int keys; };
    const Case cases[] = {{0, 1}, {253, 1}, {254, 2}, {506, 2}, {507, 3}, {3000, 12}};
    for (const Case& c : cases) {
        const std::string path = t.file("t.exp");
        IniStore s = IniStore::fromBytes("", path, 1252);
        // J always ends in "{@}"; a blank and a quote at piece borders survive.
        std::string j = c.len == 0 ? std::string() : repeatText(c.len - 3) + "{@}";
        if (c.len > 300) {
            j[252] = ' ';
            j[253] = '"';
        }
        WriteTemplate(s, "Zeile_Teile", j);
        ASSERT_TRUE(s.save());
        const IniStore r = IniStore::load(path, 1252);
        int keys = 0;
        for (int k = 0; k < 20; ++k)
            if (r.value("CONFIG", k == 0 ? "Zeile_Teile" : "Zeile_Teile" + std::to_string(k)))
                ++keys;
        EXPECT_EQ(keys, c.keys) << c.len;
        // Pieces beyond key10 are read as well: nothing is lost.
        EXPECT_EQ(ReadTemplate(r, "Zeile_Teile"), j) << c.len;
    }
}

TEST(ExportDriver, WriteThenReadWholeDriver)
{
    GlobalsGuard g;
    TempFolder t;
    TexpDef def;
    BuildVarTable(def);
    def.Vars[5].MinFeldbreite = 8;  // ZusLange
    def.Vars[5].Nachkomma = 2;
    def.Vars[5].Dim = "*2";
    def.Vars[9].Dim = "12";         // Teilbez
    def.Vars[9].Linksb = true;
    def.Vars[9].Allgross = true;
    def.Vars[3].MinFeldbreite = 4;  // Elnr
    def.Vars[3].Dim = "ignored";    // an integer's Dim is neither written nor read

    TExportDriver d;
    d.Global = {"out.txt", "Arial", "10", true, 3};
    d.Templates[2] = {"{Elnr} {ZusLange}", ""}; // Zeile_Teile
    d.Templates[9] = {"Kopf"};                   // Header_Auftrag
    const std::string path = t.file("neu.exp");
    ASSERT_TRUE(WriteExportDriver(path, d, def));

    const std::string bytes = readBytes(path);
    // GLOBAL, then CONFIG in the fixed order, then the variable sections in
    // table order with their keys in the fixed order.
    const std::string head = "[GLOBAL]\r\nExpfile=out.txt\r\nFontName=Arial\r\nFontsize=10\r\nFontbold=True\r\n"
                             "LiRand=3\r\n\r\n[CONFIG]\r\nHeader_Teile=\r\nFooter_Teile=\r\n"
                             "Zeile_Teile=\"{Elnr} {ZusLange}{@}\r\nHeader_Material=\r\nFooter_Material=\r\n"
                             "Zeile_Material=\r\nHeader_Reste=\r\nFooter_Reste=\r\nZeile_Reste=\r\n"
                             "Header_Auftrag=\"Kopf{@}\r\nFooter_Auftrag=\r\n\r\n"
                             "[Aufkb]\r\nName=Aufkb\r\nArt=0\r\nMinFeldbreite=0\r\nLinksb=False\r\nAllgross=False\r\n"
                             "Allklein=False\r\nDim=\r\n";
    EXPECT_EQ(bytes.substr(0, head.size()), head);
    EXPECT_NE(bytes.find("[Elnr]\r\nName=Elnr\r\nArt=1\r\nMinFeldbreite=4\r\n\r\n[Stuck]"), std::string::npos);
    EXPECT_NE(bytes.find("[ZusLange]\r\nName=ZusLange\r\nArt=2\r\nMinFeldbreite=8\r\nDim=*2\r\nNachkomma=2\r\n"),
              std::string::npos);
    EXPECT_EQ(d.Templates[2].size(), 1u); // the editor lost its empty last line

    // Reading for editing.
    TexpDef back;
    BuildVarTable(back);
    back.Vars[3].MinFeldbreite = 99; // overwritten by the file
    TExportDriver rd;
    ReadExportDriver(path, rd, back);
    EXPECT_EQ(rd.Global.Expfile, "out.txt");
    EXPECT_EQ(rd.Global.FontName, "Arial");
    EXPECT_EQ(rd.Global.Fontsize, "10");
    EXPECT_TRUE(rd.Global.Fontbold);
    EXPECT_EQ(rd.Global.LiRand, 3);
    EXPECT_EQ(rd.Templates[2], (std::vector<std::string>{"{Elnr} {ZusLange}"}));
    EXPECT_EQ(rd.Templates[9], (std::vector<std::string>{"Kopf"}));
    EXPECT_TRUE(rd.Templates[0].empty());
    EXPECT_EQ(back.Vars[3].MinFeldbreite, 4);
    EXPECT_EQ(back.Vars[3].Dim, "");
    EXPECT_EQ(back.Vars[5].Dim, "*2");
    EXPECT_EQ(back.Vars[5].Nachkomma, 2);
    EXPECT_EQ(back.Vars[9].Dim, "12");
    EXPECT_TRUE(back.Vars[9].Linksb);
    EXPECT_TRUE(back.Vars[9].Allgross);
    EXPECT_FALSE(back.Vars[9].Allklein);

    // The export page reads "FontBold", the key the driver page writes as
    // "Fontbold".
    const TExportPageSettings p = ReadExportPageSettings(path);
    EXPECT_EQ(p.Expfile, "out.txt");
    EXPECT_EQ(p.Fontsize, 10);
    EXPECT_TRUE(p.FontBold);
}

// Driver files read for formats: a table of hand-written files.
TEST(ExportDriver, ReadFormatsTable)
{
    GlobalsGuard g;
    TempFolder t;
    struct Case {
        const char* text;
        int var;        // position in the table
        int minFeld, nachkomma;
        const char* dim;
        bool linksb;
    };
    const Case cases[] = {
        // keys in any case, sections in any case
        {"[teilbez]\r\nMINFELDBREITE=7\r\nlinksb=1\r\ndim=5\r\n", 9, 7, 0, "5", true},
        // a decimal reads Dim and Nachkomma, not Linksb
        {"[ZusLange]\nDim= -0.5 \nNachkomma=3\nLinksb=True\nMinFeldbreite=x\n", 5, 0, 3, "-0.5", false},
        // a missing section leaves the defaults
        {"[GLOBAL]\r\nExpfile=a\r\n", 9, 0, 0, "", false},
        // a section naming no variable is ignored; the integer reads only its width
        {"[Unbekannt]\r\nMinFeldbreite=5\r\n[Elnr]\r\nMinFeldbreite=12abc\r\nDim=3\r\nNachkomma=4\r\n", 3, 12, 0, "",
         false},
        // a width beyond what the driver page allows is taken as its largest
        {"[Elnr]\r\nMinFeldbreite=2000000000\r\n", 3, MaxFieldWidth, 0, "", false},
        {"[Elnr]\r\nMinFeldbreite=-7\r\n", 3, 0, 0, "", false},
        // a missing file
        {nullptr, 5, 0, 0, "", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = t.file("d" + std::to_string(n++) + ".exp");
        if (c.text)
            writeBytes(path, c.text);
        TexpDef def;
        BuildVarTable(def);
        def.Vars[static_cast<std::size_t>(c.var)].MinFeldbreite = 42;
        ReadExportFormats(path, def);
        const TImpDat& v = def.Vars[static_cast<std::size_t>(c.var)];
        EXPECT_EQ(v.MinFeldbreite, c.minFeld) << n;
        EXPECT_EQ(v.Nachkomma, c.nachkomma) << n;
        EXPECT_EQ(v.Dim, c.dim) << n;
        EXPECT_EQ(v.Linksb, c.linksb) << n;
    }
}
