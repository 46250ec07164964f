// Import driver files: section Daten and the field definition syntax.

#include "ImportSupport.h"

#include "exchange/ImportDriver.h"

#include <gtest/gtest.h>

using namespace velto;
using namespace velto::test;

namespace {

// A non-empty Separator makes fields separated, where a length counts for nothing; fixedLayout
// leaves it empty, so columns are fixed and a length is kept.
TImportDriver separated() { TImportDriver d; d.Separator = ";"; return d; }
TImportDriver fixedLayout() { return TImportDriver(); }

} // namespace

// Factor.raw is the factor times 10000: /10 gives 1000, *1000 gives 10000000, /3 gives 3333, and
// /32 gives 312.5, rounded to 313. For /20001 the 0.49996 rounds to 0, and a zero factor becomes
// 1.0, as /0 and *0 leave it.
TEST(ImportDriver, FieldDefinitionSyntax)
{
    struct Case {
        const char* value;
        bool fixed;
        int column, length;
        int64_t factorRaw;
        bool undefined;
    } cases[] = {
        {"5", false, 5, 0, 10000, true},
        {"12,8", false, 12, 0, 10000, true},          // a length means nothing when separated
        {"12,8:/10", true, 12, 8, 1000, false},
        {"12, 8 :/ 10", true, 12, 8, 1000, false},
        {"3:*1000", false, 3, 0, 10000000, true},
        {"  4 !comment", true, 4, 0, 10000, true},
        {"3:/0", false, 3, 0, 10000, true},
        {"3:*0", false, 3, 0, 10000, true},
        {"3:/3", false, 3, 0, 3333, true},
        {"3:x/2", false, 3, 0, 5000, true},           // characters before the operator are passed over
        {"/3", false, 0, 0, 10000, true},             // only a colon introduces a factor
        {"7", true, 7, 0, 10000, true},
        {"1:/32", false, 1, 0, 313, true},            // an exact half rounds away from zero
        {"1:/20000", false, 1, 0, 1, true},
        {"1:/20001", false, 1, 0, 10000, true},       // 0 becomes 1.0
        {"1:/-4", false, 1, 0, -2500, true},
        {"99999999999", false, 0, 0, 10000, true},    // no Int32: no column
        {"", true, 0, 0, 10000, true},
    };
    // In this table Undefined is false only where a fixed layout also got a length.
    for (const Case& c : cases) {
        TImpDat d;
        ParseFieldDefinition(c.value, "Stuck", c.fixed ? fixedLayout() : separated(), d);
        // Names the value being parsed in any failure message of this pass.
        SCOPED_TRACE(c.value);
        EXPECT_EQ(d.Name, "Stuck");
        EXPECT_EQ(d.Column, c.column);
        EXPECT_EQ(d.Length, c.length);
        EXPECT_EQ(d.Factor.raw, c.factorRaw);
        EXPECT_EQ(d.Undefined, c.undefined);
    }
}

TEST(ImportDriver, HeaderModeIgnoresTheValues)
{
    TImportDriver d = separated();
    d.Header = 1;
    TImpDat def;
    // With Header set, the text is not parsed at all: column and length stay 0 and the factor 1.
    ParseFieldDefinition("12,8:/10", "Zuslange", d, def);
    EXPECT_EQ(def.Column, 0);
    EXPECT_EQ(def.Length, 0);
    EXPECT_EQ(def.Factor, Currency::fromInt(1));
    EXPECT_TRUE(def.Undefined);
}

// Section and key names match without regard to case ([daten], SEPARATOR, stuck), and quotes
// around the separator are dropped.
TEST(ImportDriver, ReadsSectionDatenAndTheDefinitions)
{
    ProgramFolder pf;
    writeBytes(pf.driver("a.ueb"), "[daten]\r\nname=Liste A\r\nSEPARATOR=\";\"\r\nHeader=0\r\nStart=2\r\n"
                                   "ASCII=1\r\nKonvEXE=conv\r\n[Stuckliste]\r\nstuck=4\r\nZuslange=6:*10\r\n"
                                   "[Materialliste]\r\nLange=2\r\n");
    writeBytes(pf.driver("b.ueb"), "[Daten]\r\nSeparator=;\r\n");
    writeBytes(pf.driver("c.ueb"), "[Daten]\r\nSeparator=\r\n");

    const TImportDriver a = ReadImportDriver(pf.driver("a.ueb"));
    EXPECT_EQ(a.Name, "Liste A");
    EXPECT_EQ(a.Separator, ";");
    EXPECT_EQ(a.Start, 2);
    EXPECT_TRUE(a.Ascii);
    EXPECT_EQ(a.KonvEXE, "conv");
    // a.ueb has no KonvStklistext, so .csv is the default.
    EXPECT_EQ(a.KonvStklistext, ".csv");
    EXPECT_EQ(ReadImportDriver(pf.driver("b.ueb")).Separator, ";");
    EXPECT_EQ(ReadImportDriver(pf.driver("c.ueb")).Separator, "");

    // A driver file that does not exist gives an empty driver rather than an error.
    const TImportDriver missing = ReadImportDriver(pf.driver("none.ueb"));
    EXPECT_EQ(missing.Name, "");
    EXPECT_EQ(missing.Separator, "");

    TImportSTKLDef s;
    TImportMATDef m;
    LoadFieldDefinitions(pf.driver("a.ueb"), a, s, m);
    EXPECT_EQ(s[IFStuck].Column, 4);
    EXPECT_EQ(s[IFZuslange].Factor, Currency::fromInt(10));
    EXPECT_EQ(s[IFZuslange].Name, "Zuslange");
    // Elnr is not in a.ueb, so its column stays 0, while every field still gets its name,
    // BlockDaten and Besvorne included.
    EXPECT_EQ(s[IFElnr].Column, 0);
    EXPECT_EQ(m[IMLange].Column, 2);
    EXPECT_EQ(s[IFBlockDaten].Name, "BlockDaten");
    EXPECT_EQ(m[IMBesvorne].Name, "Besvorne");
}

TEST(ImportDriver, DefaultValues)
{
    ProgramFolder pf; // shipped defaults: board 2800 x 2070, 10 boards, trims 10
    // GetDefaultValue looks at the name only, trimmed and without regard to case, so " stuck "
    // gives the same 3.
    auto def = [](const char* name) {
        TImpDat d;
        d.Name = name;
        return GetDefaultValue(d);
    };
    // DefSTKL is global state; setting it here is what makes Stuck read 3.
    DefSTKL.stuck = 3;
    EXPECT_EQ(def("Stuck"), "3");
    EXPECT_EQ(def(" stuck "), "3");
    EXPECT_EQ(def("OptStatus"), "1");
    EXPECT_EQ(def("Kantevart"), "0");
    EXPECT_EQ(def("Kantehkb"), "");
    EXPECT_EQ(def("KanteAusbHL"), "1");
    EXPECT_EQ(def("KanteAusbMR"), "3");
    EXPECT_EQ(def("GWvoli"), "0");
    EXPECT_EQ(def("EtikTyp"), "");
    EXPECT_EQ(def("Lange"), "2800");
    EXPECT_EQ(def("MStuck"), "10");
    EXPECT_EQ(def("Beshinten"), "10");
    DefMatParam.Materialstarke = Currency::fromDouble(18.9);
    // 18.9 gives 18: the fraction of the thickness is dropped, not rounded.
    EXPECT_EQ(def("Dicke"), "18");
    // A name without a default gives an empty text.
    EXPECT_EQ(def("Unbekannt"), "");
}
