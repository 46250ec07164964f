// Record defaults: the new parts-list element, the mitre lengths over the
// edge, the configuration defaults and the material helpers.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/Defaults.h"
#include "common/Ini.h"
#include "common/Records.h"
#include "platform/IniStore.h"

using namespace velto;

namespace {

// Turns a length in millimetres into the fixed-point Currency the records use, four decimals per
// unit, so every expected value below can be written as a plain decimal.
Currency mm(double v)
{
    // Adds or subtracts 0.5 before the truncating cast, so the value rounds half away from zero.
    // Without this, a product that lands just below an integer would truncate one raw unit short:
    // 1.6771 * 10000 can come out as 16770.99... Example: mm(-2) gives -20000.5, which truncates
    // to -20000.
    return Currency::fromRaw(static_cast<std::int64_t>(v * 10000.0 + (v < 0 ? -0.5 : 0.5)));
}

// Writes the given bytes unchanged into a file inside the temporary directory and returns the full
// path, so a test controls every byte it loads, CR LF line ends included.
std::string writeFile(const QTemporaryDir& dir, const std::string& name, const std::string& bytes)
{
    const std::string path = dir.path().toStdString() + "/" + name;
    // Binary mode keeps "\r\n" from being translated on any platform. The stream closes when out
    // leaves scope, before anyone reads the file.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return path;
}

std::string shippedKonfig()
{
    // VELTO_SOURCE_DIR comes from the build, so the tests read the Konfig.txt in the source tree
    // rather than a copy next to the test binary.
    return std::string(VELTO_SOURCE_DIR) + "/data/Daten/Konfig.txt";
}

} // namespace

// ---------------------------------------------------------------------------
// InitSTKL

TEST(InitSTKL, NewElementTakesTheDefaultsAndTheInitialValues)
{
    // DefSTKL is a global shared by every test in this binary. It is reset to a fresh TSTKL first
    // so that no field set by an earlier test or load reaches InitSTKL here.
    DefSTKL = TSTKL();
    DefSTKL.ElNr = 7;
    DefSTKL.AufPos = "P1";
    DefSTKL.Plakb = "Spanplatte";
    DefSTKL.Teilbez = "Seite";
    DefSTKL.stuck = 4;
    DefSTKL.Zuslange = mm(720.5);
    DefSTKL.Zusbreite = mm(560);
    DefSTKL.drehbar = true;
    DefSTKL.FSWZ = true;
    // With verwenden false no default edge trim reaches the element; the trims are covered
    // separately by SideTrimsFollowVerwenden.
    DefSTKL.verwenden = false;

    // The element is prefilled with non-default values so the checks can tell which fields
    // InitSTKL keeps (Nr, EtikTyp), which it takes from DefSTKL and which it resets (Status,
    // ZeilenNr, Blockteil, Nuten).
    TSTKL e;
    e.Nr = 12;
    e.EtikTyp = 3;
    e.Status = 16;
    e.ZeilenNr = 5;
    e.Blockteil = true;
    e.Nuten.push_back(TNut{});
    InitSTKL(e);

    EXPECT_EQ(e.Nr, 12);
    EXPECT_EQ(e.EtikTyp, 3);
    EXPECT_EQ(e.ElNr, 7);
    EXPECT_EQ(e.AufPos.str(), "P1");
    EXPECT_EQ(e.Plakb.str(), "Spanplatte");
    EXPECT_EQ(e.Teilbez.str(), "Seite");
    EXPECT_EQ(e.stuck, 4);
    EXPECT_EQ(e.Zuslange, mm(720.5));
    // The optimised sizes Optlange and Optbreite start as copies of the default Zuslange and
    // Zusbreite.
    EXPECT_EQ(e.Optlange, mm(720.5));
    EXPECT_EQ(e.Optbreite, mm(560));
    EXPECT_TRUE(e.drehbar);
    EXPECT_TRUE(e.FSWZ);
    // Zahl1 and Zahl2 come out as 1 although neither the element nor DefSTKL sets them, so
    // InitSTKL writes them itself.
    EXPECT_EQ(e.Zahl1, 1);
    EXPECT_EQ(e.Zahl2, 1);
    EXPECT_EQ(e.Status, 0);
    EXPECT_EQ(e.ZeilenNr, 0);
    EXPECT_FALSE(e.Blockteil);
    EXPECT_TRUE(e.Nuten.empty());
    EXPECT_TRUE(e.OptStatus);
    // Every one of the element's edges gets art 2, regardless of the default record.
    for (const TKante& k : e.Kanten)
        EXPECT_EQ(k.art, 2);
    // The mitre and corner processing codes (the GW and M fields) start at 3, which
    // MitreLengthsOverEdge treats as no processing. The four side codes start at 1.
    for (int code : {e.KanteAusbGWHL, e.KanteAusbGWHR, e.KanteAusbGWVL, e.KanteAusbGWVR, e.KanteAusbMV,
                     e.KanteAusbMH, e.KanteAusbML, e.KanteAusbMR})
        EXPECT_EQ(code, 3);
    for (int code : {e.KanteAusbVL, e.KanteAusbHL, e.KanteAusbHR, e.KanteAusbVR})
        EXPECT_EQ(code, 1);
}

TEST(InitSTKL, SideTrimsFollowVerwenden)
{
    // Runs the same setup once with verwenden false and once with true. SCOPED_TRACE tags any
    // failure with the flag value.
    for (bool verwenden : {false, true}) {
        SCOPED_TRACE(verwenden);
        DefSTKL = TSTKL();
        DefSTKL.verwenden = verwenden;
        // Each of the eight edges gets a distinct trim, from 1.5 for edge 0 up to 8.5 for edge 7,
        // so a trim copied to the wrong edge would show.
        for (int e = 0; e < 8; ++e)
            DefSTKL.Kanten[e].saum = mm(1.5 + e); // corners set too: they must not be taken
        TSTKL elem;
        InitSTKL(elem);
        EXPECT_EQ(elem.verwenden, verwenden);
        for (int e = 0; e < 8; ++e) {
            // Indices up to KanteHinten count as side edges and the rest as corners. Only side
            // trims may be taken, and only when verwenden is true. Example: with verwenden true,
            // edge 0 expects mm(1.5), while an edge past KanteHinten expects zero.
            const bool side = e <= KanteHinten;
            EXPECT_EQ(elem.Kanten[e].saum, verwenden && side ? mm(1.5 + e) : Currency()) << "edge " << e;
        }
    }
}

// ---------------------------------------------------------------------------
// Mitre lengths over the edge

TEST(MitreLengthsOverEdge, FormulaAndConditions)
{
    // One table row holds the mitre length L and width Q, the processing code K, the edge
    // thickness d, and the expected lengths over the edge LK and QK, all in mm.
    struct Case {
        double L, Q;
        int K;
        double d;
        double LK, QK;
    };
    // The rows fit LK = L + d * sqrt(1 + (L/Q)^2) and QK = Q + d * sqrt(1 + (Q/L)^2), rounded to
    // four decimals. Example: L 100 and Q 50 give L/Q = 2, so LK = 100 + 1.5 * sqrt(5) = 103.3541
    // and QK = 50 + 1.5 * sqrt(1.25) = 51.6771. Codes 0, 1 and 2 apply the formula. Code 3 or 4,
    // or a zero L, Q or d, returns the inputs.
    const Case cases[] = {
        // 1.5 * sqrt(5) = 3.354101..., 1.5 * sqrt(1.25) = 1.677050983 -> 1.6771
        {100, 50, 2, 1.5, 103.3541, 51.6771},
        {100, 50, 0, 1.5, 103.3541, 51.6771},
        {100, 100, 1, 2, 102.8284, 102.8284}, // 2 * sqrt(2) = 2.828427
        {100, 50, 3, 1.5, 100, 50},           // code 3: no processing
        {100, 50, 4, 1.5, 100, 50},
        {0, 50, 2, 1.5, 0, 50},
        {100, 0, 2, 1.5, 100, 0},
        {100, 50, 2, 0, 100, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.L << " " << c.Q << " K" << c.K << " d" << c.d);
        Currency lk, qk;
        // lk and qk are output parameters that start at zero. The code 3 and 4 rows expect 100 and
        // 50, so the function writes the unchanged inputs into them rather than leaving them zero.
        MitreLengthsOverEdge(mm(c.L), mm(c.Q), c.K, mm(c.d), lk, qk);
        EXPECT_EQ(lk, mm(c.LK));
        EXPECT_EQ(qk, mm(c.QK));
    }
}

TEST(MitreLengthsOverEdge, EachMitreUsesItsOwnCornerEdgeAndCode)
{
    TSTKL e;
    // A square 100 by 100 mitre at every corner makes the factor sqrt(1 + 1) = sqrt(2) for both
    // lengths, so the expected values differ only by each corner's d.
    e.Gehrung1L = e.Gehrung2L = e.Gehrung3L = e.Gehrung4L = mm(100);
    e.Gehrung1Q = e.Gehrung2Q = e.Gehrung3Q = e.Gehrung4Q = mm(100);
    // Code 1 turns processing on for all four mitres. Mitre 1 reads KanteAusbGWVL, 2 reads GWHL, 3
    // reads GWHR and 4 reads GWVR, as the second half of the test confirms for mitre 3.
    e.KanteAusbGWVL = e.KanteAusbGWHL = e.KanteAusbGWHR = e.KanteAusbGWVR = 1;
    // d = |dicke - saum|: 1 for vorne-links, 2 hinten-links, 3 hinten-rechts,
    // 4 vorne-rechts (saum above dicke there); the side edges must not count.
    e.Kanten[KanteVorneLinks].dicke = mm(1);
    e.Kanten[KanteHintenLinks].dicke = mm(2);
    e.Kanten[KanteHintenRechts].dicke = mm(3);
    // Only saum is set on this corner, so d = |0 - 4| = 4; the difference is taken as an absolute
    // value.
    e.Kanten[KanteVorneRechts].saum = mm(4);
    // A large thickness on a side edge. No expected value contains 9 * sqrt(2), so side edges feed
    // none of the mitres.
    e.Kanten[KanteLinks].dicke = mm(9);
    ComputeMitreLengthsOverEdge(e);
    // 100 + d * sqrt(2)
    EXPECT_EQ(e.Gehrung1LK, mm(101.4142));
    EXPECT_EQ(e.Gehrung1QK, mm(101.4142));
    EXPECT_EQ(e.Gehrung2LK, mm(102.8284));
    EXPECT_EQ(e.Gehrung3QK, mm(104.2426));
    // Mitre 4: 100 + 4 * 1.41421356 = 105.65685, which rounds to 105.6569.
    EXPECT_EQ(e.Gehrung4LK, mm(105.6569));

    // Running the computation again with code 3 on mitre 3 resets its lengths to the plain 100
    // instead of keeping 104.2426 from the first run. Mitre 2 keeps its processed value.
    e.KanteAusbGWHR = 3; // mitre 3 without processing keeps its lengths
    ComputeMitreLengthsOverEdge(e);
    EXPECT_EQ(e.Gehrung3LK, mm(100));
    EXPECT_EQ(e.Gehrung3QK, mm(100));
    EXPECT_EQ(e.Gehrung2LK, mm(102.8284));
}

// ---------------------------------------------------------------------------
// LoadKonfigDefaults

TEST(LoadKonfigDefaults, MissingFileGivesTheBuiltInDefaults)
{
    // The temporary directory starts empty, so a Konfig.txt inside it does not exist and the
    // loader must fall back to its built-in values.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Values from an earlier load must all be replaced ...
    LoadKonfigDefaults(shippedKonfig());
    // ... also those of the keys only an order used to read.
    DefOrdParam.aussenlange = mm(1234);
    // These order fields are given non-default values after a real load, so the checks below show
    // that a load without a file resets them as well.
    DefOrdParam.Schnittgeschwindigkeit = mm(7);
    DefOrdParam.AnleimerinZangen = false;
    DefOrdParam.AnschnittohneSeitendruck = false;
    DefOrdParam.FSohneVorritzer = true;
    // This path names a file that is never created in the fresh directory.
    LoadKonfigDefaults(dir.path().toStdString() + "/Konfig.txt");

    EXPECT_EQ(DefSTD.Lange, Currency());
    EXPECT_EQ(DefSTD.Stuck, Currency());
    EXPECT_EQ(DefSTD.Prioritat, 0);
    EXPECT_EQ(DefSTD.Nr, 0);
    // The built-in board name is the text "0", not empty, while the filler part's name starts
    // empty.
    EXPECT_EQ(DefSTD.Bezeichnung, "0");
    EXPECT_TRUE(DefSTD.STDverwenden);
    EXPECT_EQ(DefRest.Stuck, 0);
    EXPECT_EQ(DefRest.Lange, Currency());
    EXPECT_TRUE(DefRest.Resteverwenden);
    EXPECT_TRUE(DefFullteil.Drehbar);
    EXPECT_TRUE(DefFullteil.Fverwenden);
    EXPECT_TRUE(DefFullteil.Bezeichnung.empty());

    // Every Boolean listed for the material parameters defaults to true when there is no file, and
    // the numeric fields listed default to zero.
    const TMatParam& m = DefMatParam;
    for (bool b : {m.Resteverwenden, m.Restezuerst, m.Fverwenden, m.DefSchnittgeschwindigkeit, m.DefSagedrehzahl,
                   m.Softforming, m.Restezusammen, m.Abfallezusammen, m.Plattensaumungaus, m.Querausrichter,
                   m.Sageblattkuhlung, m.VorritzsageLQ, m.Seitendruck, m.VorritzsageQ, m.Langsausrichter,
                   m.Abfallklappe, m.Finger})
        EXPECT_TRUE(b);
    EXPECT_EQ(m.Materialstarke, Currency());
    EXPECT_EQ(m.RestBlinks, Currency());
    EXPECT_EQ(m.SagedrehzahlHS, Currency());
    EXPECT_EQ(m.Anschnitt, 0);
    EXPECT_EQ(m.Beschickung, 0);
    EXPECT_EQ(m.Minstuckzahl, 0);
    EXPECT_EQ(m.Drehbarkeit, 0);

    const TOrdParam& o = DefOrdParam;
    for (bool b : {o.Resteverwenden, o.Restezuerst, o.Fverwenden, o.DefSchnittgeschwindigkeit, o.DefSagedrehzahl,
                   o.Plattensaumungaus, o.Materialparameterverwenden, o.Querausrichter, o.Sageblattkuhlung,
                   o.VorritzsageLQ, o.Seitendruck, o.VorritzsageQ, o.Langsausrichter, o.Abfallklappe, o.Finger,
                   o.Stufenlos, o.Bezeichnungsliste, o.Kantenliste, o.Belagsliste, o.SVElemente, o.Ausschieben,
                   o.Grundstellung, o.ErsterStreifenzuerst})
        EXPECT_TRUE(b);
    EXPECT_FALSE(o.Zuschnittetiketten);
    EXPECT_FALSE(o.Formatschnittetiketten);
    EXPECT_FALSE(o.Restetiketten);
    // Not every order default is zero or false: there are 8 cut heights, Festwert is 2, and, as
    // checked below, the cutting speed is 10.
    EXPECT_EQ(o.Schnitthohen, 8);
    EXPECT_EQ(o.Festwert, 2);
    EXPECT_TRUE(o.Zusatztext.empty());
    EXPECT_EQ(o.Serienfaktor, 0);
    EXPECT_EQ(o.Restezusammen, 0);
    EXPECT_EQ(o.Sageblattstarke, Currency());
    EXPECT_EQ(o.maxSchnittlange, Currency());
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(o.Stufe[i], Currency());
    EXPECT_EQ(o.aussenlange, Currency());
    // This field was set to 7 before the load, so 10 here is the built-in value and not a
    // leftover.
    EXPECT_EQ(o.Schnittgeschwindigkeit, mm(10));
    EXPECT_TRUE(o.AnleimerinZangen);
    EXPECT_TRUE(o.AnschnittohneSeitendruck);
    EXPECT_EQ(o.Schnittstufe, 0);
    EXPECT_FALSE(o.FSohneVorritzer);

    EXPECT_EQ(DefSTKL.ElNr, 0);
    EXPECT_EQ(DefSTKL.stuck, 0);
    EXPECT_TRUE(DefSTKL.AufPos.empty());
    EXPECT_TRUE(DefSTKL.Plakb.empty());
    EXPECT_EQ(DefSTKL.Kanten[KanteLinks].saum, Currency());
    EXPECT_TRUE(DefSTKL.drehbar);
    EXPECT_TRUE(DefSTKL.verwenden);
    EXPECT_TRUE(DefSTKL.FSWZ);
    // STDBezLen and STDBezNumeric are globals outside the default records, and the load resets
    // them too: 20 and false when there is no file.
    EXPECT_EQ(STDBezLen, 20);
    EXPECT_FALSE(STDBezNumeric);
}

TEST(LoadKonfigDefaults, KeyTypesAndTextCapacities)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 210 characters with umlauts (one byte each in the file's code page).
    std::string longName;
    // Builds a 210-byte name from 21 copies of a 10-byte chunk written in the file's single-byte
    // code page, so the loader has to convert it to UTF-8.
    for (int i = 0; i < 21; ++i)
        longName += "F\xFCllteil\xE4\xDF";
    // 40 characters, more than the position field can hold.
    std::string longPos(40, 'P');
    // The lines end with CR LF. The values probe each key kind: Stuck as a whole number in one
    // section and as an integer in another, fractions in integer keys, 1e300 beyond the Currency
    // range, exponent notation, a negative integer, and a value below the last decimal.
    const std::string file = writeFile(dir, "Konfig.txt",
                                       "[STDMaterial]\r\nStuck=3\r\nLange=2800.55\r\n"
                                       "[Reste]\r\nStuck=3\r\nBlinks=12.5\r\nbrechts=7.9\r\nLange=1e300\r\nFlache=1e3\r\n"
                                       "[Fullteile]\r\nBezeichnung=" + longName + "\r\n"
                                       "[MaterialOpti1]\r\nRestezusammen=False\r\nAbfallezusammen=1\r\n"
                                       "Anschnitt=-1\r\nverwertbareRestlange=0.00004\r\n"
                                       "[Auftrag]\r\nRestezusammen=2\r\nAbfallezusammen=3\r\n"
                                       "Restetiketten=true\r\n"
                                       "[Maschine]\r\nmaxSchnittlange=3200\r\nSagedrehzahlHS=4500\r\n"
                                       "Sageblattstarke=4.4\r\nStufe8=80.25\r\nSchnitthohen=3\r\n"
                                       "[STDElement]\r\nPosNr=" + longPos + "\r\nverwenden=False\r\nSlinks=2\r\n");
    LoadKonfigDefaults(file);

    // A whole-number key stores its integer scaled to fixed point: 3 becomes raw 30000, the same
    // as mm(3).
    EXPECT_EQ(DefSTD.Stuck.raw, 30000); // integer x 10000
    EXPECT_EQ(DefSTD.Lange, mm(2800.55));
    EXPECT_EQ(DefRest.Stuck, 3);        // plain integer
    EXPECT_EQ(DefMatParam.RestBlinks, mm(12.5));
    // The same Blinks=12.5 is read as a number for the material record and as an integer for the
    // order record, where the fraction is dropped. So 12.5 gives 12, and 7.9 gives 7 rather than
    // 8.
    EXPECT_EQ(DefOrdParam.RestBlinks, mm(12)); // read as an integer for the order settings
    EXPECT_EQ(DefMatParam.RestBrechts, mm(7.9));
    EXPECT_EQ(DefOrdParam.RestBrechts, mm(7));
    // 1e300 mm does not fit the fixed-point range, so the field is left at zero instead of being
    // clamped.
    EXPECT_EQ(DefMatParam.RestLange, Currency()); // beyond the fixed-point range
    // Exponent notation is accepted: 1e3 reads as 1000.
    EXPECT_EQ(DefOrdParam.RestFlache, mm(1000));

    // Counts the characters of the UTF-8 text by counting each byte that is not a continuation
    // byte (top bits 10). The 210 source characters must come out as 200, so the name keeps at
    // most 200 characters.
    std::size_t chars = 0;
    for (unsigned char c : DefFullteil.Bezeichnung.str())
        chars += (c & 0xC0) != 0x80;
    EXPECT_EQ(chars, 200u);
    // The first 13 bytes must be the UTF-8 form of the first 10-byte chunk, so the conversion
    // keeps the characters in order.
    EXPECT_EQ(DefFullteil.Bezeichnung.str().substr(0, 13), "F\xC3\xBCllteil\xC3\xA4\xC3\x9F");
    // The 40-character position number is cut to its first 35 characters.
    EXPECT_EQ(DefSTKL.AufPos.str(), std::string(35, 'P'));

    // Restezusammen and Abfallezusammen are Booleans in MaterialOpti1 but integers in Auftrag. A
    // "1" reads as true for the Boolean.
    EXPECT_FALSE(DefMatParam.Restezusammen); // Boolean in MaterialOpti1
    EXPECT_TRUE(DefMatParam.Abfallezusammen);
    EXPECT_EQ(DefOrdParam.Restezusammen, 2); // integer in Auftrag
    EXPECT_EQ(DefOrdParam.Abfallezusammen, 3);
    EXPECT_EQ(DefMatParam.Anschnitt, -1);
    EXPECT_EQ(DefOrdParam.Anschnitt, -1);
    // 0.00004 is 0.4 of the smallest raw unit, so it rounds down to raw 0.
    EXPECT_EQ(DefMatParam.verwertbareRestlange, Currency::fromRaw(0)); // 0.4 of the last decimal
    EXPECT_TRUE(DefOrdParam.Restetiketten);
    EXPECT_EQ(DefOrdParam.maxSchnittlange, mm(3200));
    EXPECT_EQ(DefMatParam.SagedrehzahlHS, mm(4500));
    EXPECT_EQ(DefOrdParam.Sageblattstarke, mm(4.4));
    EXPECT_EQ(DefOrdParam.Stufe[8], mm(80.25));
    EXPECT_EQ(DefOrdParam.Schnitthohen, 3);

    // verwenden False: a new element has no edge trims although Slinks is set.
    EXPECT_EQ(DefSTKL.Kanten[KanteLinks].saum, mm(2));
    // Slinks=2 did reach the default record, yet a new element built while verwenden is false ends
    // with every trim at zero.
    TSTKL e;
    InitSTKL(e);
    for (const TKante& k : e.Kanten)
        EXPECT_EQ(k.saum, Currency());
}

// Ties the loader to the values in the shipped Konfig.txt, so any edit of that file has to be
// mirrored here.
TEST(LoadKonfigDefaults, ShippedKonfigFillsTheRecordsWithItsValues)
{
    const std::string file = shippedKonfig();
    ASSERT_TRUE(std::filesystem::exists(file));
    LoadKonfigDefaults(file);

    EXPECT_EQ(DefSTD.Lange, mm(2800));
    EXPECT_EQ(DefSTD.Breite, mm(2070));
    // Stuck is a whole-number key, so the file's 10 compares equal to mm(10).
    EXPECT_EQ(DefSTD.Stuck, mm(10));
    EXPECT_EQ(DefSTD.Blinks, mm(10));
    EXPECT_EQ(DefSTD.Prioritat, 1);
    EXPECT_EQ(DefMatParam.Minstuckzahl, 1);
    EXPECT_EQ(DefRest.Stuck, 1);
    EXPECT_EQ(DefMatParam.RestLange, mm(300));
    // Flache keeps its fraction, 0.25, because it is read as a number.
    EXPECT_EQ(DefOrdParam.RestFlache, mm(0.25));
    EXPECT_EQ(DefMatParam.RestBvorne, mm(5));
    EXPECT_EQ(DefFullteil.Lange, mm(600));
    EXPECT_EQ(DefFullteil.MaxStuckzahl, 20);
    // The expected text is UTF-8, while the file holds the name in its single-byte code page.
    EXPECT_EQ(DefFullteil.Bezeichnung.str(), "F\xC3\xBCllteil"); // decoded from the file's code page
    // One Fverwenden key fills the filler-part, material and order records alike, so all three are
    // false.
    EXPECT_FALSE(DefFullteil.Fverwenden);
    EXPECT_FALSE(DefMatParam.Fverwenden);
    EXPECT_FALSE(DefOrdParam.Fverwenden);
    EXPECT_EQ(DefMatParam.Anschnitt, 2);
    EXPECT_EQ(DefMatParam.Optimierungsstufe, 1);
    EXPECT_FALSE(DefMatParam.Softforming);
    EXPECT_FALSE(DefMatParam.Sageblattkuhlung);
    EXPECT_EQ(DefMatParam.maxAbfalllange, mm(100));
    EXPECT_EQ(DefOrdParam.verwertbareRestlange, mm(10));
    EXPECT_EQ(DefMatParam.Beschickung, 1);
    EXPECT_EQ(DefMatParam.Drehbarkeit, 1);
    EXPECT_EQ(DefMatParam.SagedrehzahlVS, mm(8000));
    EXPECT_EQ(DefOrdParam.Plattenstapel, 1);
    EXPECT_EQ(DefOrdParam.maxSchnitthohe, mm(80));
    EXPECT_EQ(DefOrdParam.maxSchnittlange, mm(2800));
    EXPECT_EQ(DefOrdParam.maxSchnittbreite, mm(2070));
    EXPECT_EQ(DefOrdParam.Sageblattstarke, mm(4.4));
    EXPECT_EQ(DefOrdParam.Stufe[2], mm(19));
    EXPECT_EQ(DefOrdParam.Schnitthohen, 8);
    EXPECT_EQ(DefOrdParam.maxGehrungswinkel, mm(45));
    EXPECT_EQ(DefOrdParam.Serienfaktor, 1);
    EXPECT_EQ(DefOrdParam.Restezusammen, 1);
    // Restezusammen from MaterialOpti1 is a Boolean and is true here, while the Auftrag key of the
    // same name reads as the integer 1.
    EXPECT_TRUE(DefMatParam.Restezusammen);
    EXPECT_EQ(DefSTKL.stuck, 1);
    EXPECT_EQ(DefSTKL.Kanten[KanteHinten].saum, mm(2));
    // The shipped file has verwenden false, so new elements take no edge trims even though Shinten
    // is 2.
    EXPECT_FALSE(DefSTKL.verwenden);
    EXPECT_FALSE(DefSTKL.FSWZ);
    EXPECT_TRUE(DefSTKL.drehbar);
}

namespace {

// How a key is read: a number in mm, a whole number stored fixed-point, an
// integer, a Boolean or a text.
enum class KeyKind { Number, Whole, Integer, Flag, Text };

// The Shown overloads render each field type as text, so one EXPECT_EQ can compare a field of any
// type with a value read from the file. A Currency shows as its raw integer, so the comparison is
// exact to the last decimal.
std::string Shown(Currency c) { return std::to_string(c.raw); }
std::string Shown(int32_t i) { return std::to_string(i); }
// Booleans print as "1" and "0".
std::string Shown(bool b) { return b ? "1" : "0"; }
template <std::size_t N>
std::string Shown(const ShortString<N>& s)
{
    // Short texts compare by their UTF-8 content.
    return s.str();
}

// The value a field must hold after loading File, by the key's kind.
std::string Expected(const std::string& File, const char* Section, const char* Key, KeyKind Kind)
{
    // Reads the key straight from the file and converts it the way the field's kind requires. A
    // missing key yields 0, false or an empty text.
    switch (Kind) {
    // Number keys go through a double and Currency::fromDouble, so a fraction is kept to four
    // decimals.
    case KeyKind::Number: return Shown(Currency::fromDouble(ReadIniFloat(Section, Key, File, 0.0)));
    // Whole keys are read as an integer first and scaled afterwards, so a fraction in the file is
    // dropped before scaling.
    case KeyKind::Whole: return Shown(Currency::fromInt(ReadIniInt(Section, Key, 0, File)));
    case KeyKind::Integer: return Shown(ReadIniInt(Section, Key, 0, File));
    case KeyKind::Flag: return Shown(ReadIniBool(Section, Key, false, File));
    // Text is returned exactly as ReadIniStr gives it, with no length limit applied.
    case KeyKind::Text: return ReadIniStr(Section, Key, "", File);
    }
    // Reached only for a value outside the five enumerators, since every case returns.
    return {};
}

// Pairs a default field with the section, key and kind that configure it. Field reads the global
// when called, so calling it after each load shows that load's value.
struct KonfigField {
    const char* Section;
    const char* Key;
    KeyKind Kind;
    std::function<std::string()> Field;
};

// Builds a capture-free lambda that evaluates expr on each call. It is undefined right after the
// table so it does not leak into later code.
#define FIELD(expr) [] { return Shown(expr); }
using K = KeyKind;

// Every default field with the key that configures it.
const std::vector<KonfigField>& KonfigFields()
{
    // Built once on the first call and kept for the whole run. A key appears in several rows when
    // it fills several records, and it can have a different kind per record: Reste Blinks is
    // Number for DefMatParam and Whole for DefOrdParam.
    static const std::vector<KonfigField> fields = {
        {"STDMaterial", "Lange", K::Number, FIELD(DefSTD.Lange)},
        {"STDMaterial", "Breite", K::Number, FIELD(DefSTD.Breite)},
        {"STDMaterial", "Blinks", K::Number, FIELD(DefSTD.Blinks)},
        {"STDMaterial", "Brechts", K::Number, FIELD(DefSTD.Brechts)},
        {"STDMaterial", "Bvorne", K::Number, FIELD(DefSTD.Bvorne)},
        {"STDMaterial", "Bhinten", K::Number, FIELD(DefSTD.Bhinten)},
        {"STDMaterial", "Stuck", K::Whole, FIELD(DefSTD.Stuck)},
        {"STDMaterial", "Resstuck", K::Integer, FIELD(DefSTD.Resstuck)},
        {"STDMaterial", "Prioritat", K::Integer, FIELD(DefSTD.Prioritat)},
        {"STDMaterial", "STDverwenden", K::Flag, FIELD(DefSTD.STDverwenden)},
        {"STDMaterial", "Minstuckzahl", K::Integer, FIELD(DefMatParam.Minstuckzahl)},
        {"Reste", "Stuck", K::Integer, FIELD(DefRest.Stuck)},
        {"Reste", "ResStuck", K::Integer, FIELD(DefRest.ResStuck)},
        {"Reste", "Resteverwenden", K::Flag, FIELD(DefRest.Resteverwenden)},
        {"Reste", "Resteverwenden", K::Flag, FIELD(DefMatParam.Resteverwenden)},
        {"Reste", "Resteverwenden", K::Flag, FIELD(DefOrdParam.Resteverwenden)},
        {"Reste", "Blinks", K::Number, FIELD(DefMatParam.RestBlinks)},
        {"Reste", "Brechts", K::Number, FIELD(DefMatParam.RestBrechts)},
        {"Reste", "Bvorne", K::Number, FIELD(DefMatParam.RestBvorne)},
        {"Reste", "Bhinten", K::Number, FIELD(DefMatParam.RestBhinten)},
        {"Reste", "Blinks", K::Whole, FIELD(DefOrdParam.RestBlinks)},
        {"Reste", "Brechts", K::Whole, FIELD(DefOrdParam.RestBrechts)},
        {"Reste", "Bvorne", K::Whole, FIELD(DefOrdParam.RestBvorne)},
        {"Reste", "Bhinten", K::Whole, FIELD(DefOrdParam.RestBhinten)},
        {"Reste", "Lange", K::Number, FIELD(DefMatParam.RestLange)},
        {"Reste", "Lange", K::Number, FIELD(DefOrdParam.RestLange)},
        {"Reste", "Flache", K::Number, FIELD(DefMatParam.RestFlache)},
        {"Reste", "Flache", K::Number, FIELD(DefOrdParam.RestFlache)},
        {"Reste", "Restezuerst", K::Flag, FIELD(DefMatParam.Restezuerst)},
        {"Reste", "Restezuerst", K::Flag, FIELD(DefOrdParam.Restezuerst)},
        {"Fullteile", "Lange", K::Number, FIELD(DefFullteil.Lange)},
        {"Fullteile", "Breite", K::Number, FIELD(DefFullteil.Breite)},
        {"Fullteile", "MaxStuckzahl", K::Integer, FIELD(DefFullteil.MaxStuckzahl)},
        {"Fullteile", "IstStuckzahl", K::Integer, FIELD(DefFullteil.IstStuckzahl)},
        {"Fullteile", "Bezeichnung", K::Text, FIELD(DefFullteil.Bezeichnung)},
        {"Fullteile", "Drehbar", K::Flag, FIELD(DefFullteil.Drehbar)},
        {"Fullteile", "Fverwenden", K::Flag, FIELD(DefFullteil.Fverwenden)},
        {"Fullteile", "Fverwenden", K::Flag, FIELD(DefMatParam.Fverwenden)},
        {"Fullteile", "Fverwenden", K::Flag, FIELD(DefOrdParam.Fverwenden)},
        {"MaterialOpti1", "Materialstarke", K::Number, FIELD(DefMatParam.Materialstarke)},
        {"MaterialOpti1", "Nachschnittab", K::Number, FIELD(DefMatParam.Nachschnittab)},
        {"MaterialOpti1", "Nachschnittab", K::Number, FIELD(DefOrdParam.Nachschnittab)},
        {"MaterialOpti1", "Nachschnittmass", K::Number, FIELD(DefMatParam.Nachschnittmass)},
        {"MaterialOpti1", "SPFSStreifenbreite", K::Number, FIELD(DefMatParam.SPFSStreifenbreite)},
        {"MaterialOpti1", "SPFSStreifenbreite", K::Number, FIELD(DefOrdParam.SPFSStreifenbreite)},
        {"MaterialOpti1", "SPFSSaumung", K::Number, FIELD(DefMatParam.SPFSSaumung)},
        {"MaterialOpti1", "SPFSSaumung", K::Number, FIELD(DefOrdParam.SPFSSaumung)},
        {"MaterialOpti1", "DefSchnittgeschwindigkeit", K::Flag, FIELD(DefMatParam.DefSchnittgeschwindigkeit)},
        {"MaterialOpti1", "DefSchnittgeschwindigkeit", K::Flag, FIELD(DefOrdParam.DefSchnittgeschwindigkeit)},
        {"MaterialOpti1", "DefSagedrehzahl", K::Flag, FIELD(DefMatParam.DefSagedrehzahl)},
        {"MaterialOpti1", "DefSagedrehzahl", K::Flag, FIELD(DefOrdParam.DefSagedrehzahl)},
        {"MaterialOpti1", "Anschnitt", K::Integer, FIELD(DefMatParam.Anschnitt)},
        {"MaterialOpti1", "Anschnitt", K::Integer, FIELD(DefOrdParam.Anschnitt)},
        {"MaterialOpti1", "Optimierungsstufe", K::Integer, FIELD(DefMatParam.Optimierungsstufe)},
        {"MaterialOpti1", "Optimierungsstufe", K::Integer, FIELD(DefOrdParam.Optimierungsstufe)},
        {"MaterialOpti1", "fachdrehen", K::Integer, FIELD(DefMatParam.fachdrehen)},
        {"MaterialOpti1", "fachdrehen", K::Integer, FIELD(DefOrdParam.fachdrehen)},
        {"MaterialOpti1", "Softforming", K::Flag, FIELD(DefMatParam.Softforming)},
        {"MaterialOpti1", "Restezusammen", K::Flag, FIELD(DefMatParam.Restezusammen)},
        {"MaterialOpti1", "Abfallezusammen", K::Flag, FIELD(DefMatParam.Abfallezusammen)},
        {"MaterialOpti1", "Plattensaumungaus", K::Flag, FIELD(DefMatParam.Plattensaumungaus)},
        {"MaterialOpti1", "Plattensaumungaus", K::Flag, FIELD(DefOrdParam.Plattensaumungaus)},
        {"MaterialOpti1", "maxAbfalllange", K::Number, FIELD(DefMatParam.maxAbfalllange)},
        {"MaterialOpti1", "maxAbfalllange", K::Number, FIELD(DefOrdParam.maxAbfalllange)},
        {"MaterialOpti1", "verwertbareRestlange", K::Number, FIELD(DefMatParam.verwertbareRestlange)},
        {"MaterialOpti1", "verwertbareRestlange", K::Number, FIELD(DefOrdParam.verwertbareRestlange)},
        {"MaterialOpti1", "Plattenstapel", K::Integer, FIELD(DefOrdParam.Plattenstapel)},
        {"MaterialOpti1", "Materialparameterverwenden", K::Flag, FIELD(DefOrdParam.Materialparameterverwenden)},
        {"MaterialOpti2", "Querausrichter", K::Flag, FIELD(DefMatParam.Querausrichter)},
        {"MaterialOpti2", "Querausrichter", K::Flag, FIELD(DefOrdParam.Querausrichter)},
        {"MaterialOpti2", "Sageblattkuhlung", K::Flag, FIELD(DefMatParam.Sageblattkuhlung)},
        {"MaterialOpti2", "Sageblattkuhlung", K::Flag, FIELD(DefOrdParam.Sageblattkuhlung)},
        {"MaterialOpti2", "VorritzsageLQ", K::Flag, FIELD(DefMatParam.VorritzsageLQ)},
        {"MaterialOpti2", "VorritzsageLQ", K::Flag, FIELD(DefOrdParam.VorritzsageLQ)},
        {"MaterialOpti2", "Seitendruck", K::Flag, FIELD(DefMatParam.Seitendruck)},
        {"MaterialOpti2", "Seitendruck", K::Flag, FIELD(DefOrdParam.Seitendruck)},
        {"MaterialOpti2", "VorritzsageQ", K::Flag, FIELD(DefMatParam.VorritzsageQ)},
        {"MaterialOpti2", "VorritzsageQ", K::Flag, FIELD(DefOrdParam.VorritzsageQ)},
        {"MaterialOpti2", "Langsausrichter", K::Flag, FIELD(DefMatParam.Langsausrichter)},
        {"MaterialOpti2", "Langsausrichter", K::Flag, FIELD(DefOrdParam.Langsausrichter)},
        {"MaterialOpti2", "Abfallklappe", K::Flag, FIELD(DefMatParam.Abfallklappe)},
        {"MaterialOpti2", "Abfallklappe", K::Flag, FIELD(DefOrdParam.Abfallklappe)},
        {"MaterialOpti2", "Finger", K::Flag, FIELD(DefMatParam.Finger)},
        {"MaterialOpti2", "Finger", K::Flag, FIELD(DefOrdParam.Finger)},
        {"MaterialOpti2", "Beschickung", K::Integer, FIELD(DefMatParam.Beschickung)},
        {"MaterialOpti2", "Beschickung", K::Integer, FIELD(DefOrdParam.Beschickung)},
        {"MaterialOpti2", "Drehbarkeit", K::Integer, FIELD(DefMatParam.Drehbarkeit)},
        {"Maschine", "SagedrehzahlHS", K::Whole, FIELD(DefMatParam.SagedrehzahlHS)},
        {"Maschine", "SagedrehzahlVS", K::Whole, FIELD(DefMatParam.SagedrehzahlVS)},
        {"Maschine", "maxSchnitthohe", K::Whole, FIELD(DefOrdParam.maxSchnitthohe)},
        {"Maschine", "maxSchnittlange", K::Whole, FIELD(DefOrdParam.maxSchnittlange)},
        {"Maschine", "maxSchnittbreite", K::Whole, FIELD(DefOrdParam.maxSchnittbreite)},
        {"Maschine", "Sageblattstarke", K::Number, FIELD(DefOrdParam.Sageblattstarke)},
        {"Maschine", "Schnittgeschwindigkeit", K::Number, FIELD(DefOrdParam.Schnittgeschwindigkeit)},
        {"Maschine", "Stufenlos", K::Flag, FIELD(DefOrdParam.Stufenlos)},
        {"Maschine", "Stufe1", K::Number, FIELD(DefOrdParam.Stufe[1])},
        {"Maschine", "Stufe2", K::Number, FIELD(DefOrdParam.Stufe[2])},
        {"Maschine", "Stufe3", K::Number, FIELD(DefOrdParam.Stufe[3])},
        {"Maschine", "Stufe4", K::Number, FIELD(DefOrdParam.Stufe[4])},
        {"Maschine", "Stufe5", K::Number, FIELD(DefOrdParam.Stufe[5])},
        {"Maschine", "Stufe6", K::Number, FIELD(DefOrdParam.Stufe[6])},
        {"Maschine", "Stufe7", K::Number, FIELD(DefOrdParam.Stufe[7])},
        {"Maschine", "Stufe8", K::Number, FIELD(DefOrdParam.Stufe[8])},
        {"Maschine", "Schnitthohen", K::Integer, FIELD(DefOrdParam.Schnitthohen)},
        {"Maschine", "maxGehrungswinkel", K::Number, FIELD(DefOrdParam.maxGehrungswinkel)},
        {"Maschine", "aussenlange", K::Number, FIELD(DefOrdParam.aussenlange)},
        {"Auftrag", "Serienfaktor", K::Integer, FIELD(DefOrdParam.Serienfaktor)},
        {"Auftrag", "Bezeichnungsliste", K::Flag, FIELD(DefOrdParam.Bezeichnungsliste)},
        {"Auftrag", "Kantenliste", K::Flag, FIELD(DefOrdParam.Kantenliste)},
        {"Auftrag", "Belagsliste", K::Flag, FIELD(DefOrdParam.Belagsliste)},
        {"Auftrag", "Restlage", K::Integer, FIELD(DefOrdParam.Restlage)},
        {"Auftrag", "Zuschnittetiketten", K::Flag, FIELD(DefOrdParam.Zuschnittetiketten)},
        {"Auftrag", "Formatschnittetiketten", K::Flag, FIELD(DefOrdParam.Formatschnittetiketten)},
        {"Auftrag", "Restetiketten", K::Flag, FIELD(DefOrdParam.Restetiketten)},
        {"Auftrag", "Restezusammen", K::Integer, FIELD(DefOrdParam.Restezusammen)},
        {"Auftrag", "Abfallezusammen", K::Integer, FIELD(DefOrdParam.Abfallezusammen)},
        {"Auftrag", "SVElemente", K::Flag, FIELD(DefOrdParam.SVElemente)},
        {"Auftrag", "Ausschieben", K::Flag, FIELD(DefOrdParam.Ausschieben)},
        {"Auftrag", "Grundstellung", K::Flag, FIELD(DefOrdParam.Grundstellung)},
        {"Auftrag", "ErsterStreifenzuerst", K::Flag, FIELD(DefOrdParam.ErsterStreifenzuerst)},
        {"Auftrag", "FertigSchnittzuschlaglangs", K::Number, FIELD(DefOrdParam.FertigSchnittzuschlaglangs)},
        {"Auftrag", "Fertigschnittzuschlagquer", K::Number, FIELD(DefOrdParam.Fertigschnittzuschlagquer)},
        {"Auftrag", "AnleimerinZangen", K::Flag, FIELD(DefOrdParam.AnleimerinZangen)},
        {"Auftrag", "Schnittstufe", K::Integer, FIELD(DefOrdParam.Schnittstufe)},
        {"Auftrag", "AnschnittohneSeitendruck", K::Flag, FIELD(DefOrdParam.AnschnittohneSeitendruck)},
        {"STDElement", "ElemNr", K::Integer, FIELD(DefSTKL.ElNr)},
        {"STDElement", "PosNr", K::Text, FIELD(DefSTKL.AufPos)},
        {"STDElement", "Material", K::Text, FIELD(DefSTKL.Plakb)},
        {"STDElement", "Bezeichnung", K::Text, FIELD(DefSTKL.Teilbez)},
        {"STDElement", "STK", K::Integer, FIELD(DefSTKL.stuck)},
        {"STDElement", "Lange", K::Number, FIELD(DefSTKL.Zuslange)},
        {"STDElement", "Breite", K::Number, FIELD(DefSTKL.Zusbreite)},
        {"STDElement", "Slinks", K::Number, FIELD(DefSTKL.Kanten[KanteLinks].saum)},
        {"STDElement", "Srechts", K::Number, FIELD(DefSTKL.Kanten[KanteRechts].saum)},
        {"STDElement", "Svorne", K::Number, FIELD(DefSTKL.Kanten[KanteVorne].saum)},
        {"STDElement", "Shinten", K::Number, FIELD(DefSTKL.Kanten[KanteHinten].saum)},
        {"STDElement", "drehbar", K::Flag, FIELD(DefSTKL.drehbar)},
        {"STDElement", "verwenden", K::Flag, FIELD(DefSTKL.verwenden)},
        {"STDElement", "FSWZ", K::Flag, FIELD(DefSTKL.FSWZ)},
    };
    // Returned by reference to the single static vector, so the begin and end iterators taken in
    // two separate calls below refer to the same vector.
    return fields;
}
#undef FIELD

// The shipped file with every value of the default sections changed: flags
// flipped, numbers raised by 1, texts lengthened. A field that no key fills
// keeps the value of the load before and shows up against this file.
std::string ChangedKonfig(const std::string& Bytes)
{
    // Only these headers, matched byte for byte including the brackets, turn changes on. Keys in
    // any other section are copied as they are.
    static const std::set<std::string> defaults = {"[STDMaterial]", "[Reste]", "[Fullteile]", "[MaterialOpti1]",
                                                   "[MaterialOpti2]", "[Maschine]", "[Auftrag]", "[STDElement]"};
    // Splits on '\n' and drops a trailing '\r' from each line, then writes every line back with CR
    // LF, so the output uses CR LF whatever the input used.
    std::istringstream in(Bytes);
    std::string out, line;
    bool inDefaults = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto eq = line.find('=');
        // A line starting with '[' is a section header and decides whether the keys after it are
        // changed. Lines without '=' are copied unchanged.
        if (!line.empty() && line[0] == '[') {
            inDefaults = defaults.count(line) > 0;
        } else if (inDefaults && eq != std::string::npos) {
            const std::string v = line.substr(eq + 1);
            char* end = nullptr;
            // strtod parses as much of the value as it can and leaves end at the first character
            // it did not use.
            const double d = std::strtod(v.c_str(), &end);
            std::string changed;
            // Only the exact texts True and False are flipped.
            if (v == "True" || v == "False")
                changed = v == "True" ? "False" : "True";
            else if (!v.empty() && end && *end == '\0')
                changed = v.find('.') == std::string::npos ? std::to_string(static_cast<long>(d) + 1)
                                                           : std::to_string(d + 1);
            else
                changed = v + "X";
            line = line.substr(0, eq + 1) + changed;
        }
        // Headers and untouched lines are kept too, so the changed file still has the same
        // sections and keys.
        out += line + "\r\n";
    }
    return out;
}

} // namespace

// Loads the shipped file, then the changed copy, and compares every table field with a direct read
// of its key. Every value in the changed copy differs, so a field the loader never fills would
// still hold the shipped value and fail on the second load.
TEST(LoadKonfigDefaults, EveryDefaultFieldTakesItsKey)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Read in binary so that the CR LF line ends reach ChangedKonfig unchanged.
    std::ifstream in(shippedKonfig(), std::ios::binary);
    const std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(shipped.empty());
    const std::string changed = writeFile(dir, "Konfig.txt", ChangedKonfig(shipped));

    // Order matters here: the shipped file loads first, so the changed copy's load has values to
    // overwrite.
    for (const std::string& file : {shippedKonfig(), changed}) {
        LoadKonfigDefaults(file);
        for (const KonfigField& f : KonfigFields())
            EXPECT_EQ(f.Field(), Expected(file, f.Section, f.Key, f.Kind))
                << "[" << f.Section << "] " << f.Key << " in " << file;
    }

    // Every key the shipped file gives in these sections configures a field,
    // except FSohneVorritzer, which each order reads for itself, and the
    // window settings (piece colours, booking) kept in the order section.
    const auto readElsewhere = [](const std::string& key) {
        // Key names are compared ignoring case.
        for (const char* k : {"FSohneVorritzer", "elementfarbe", "Fullteilfarbe", "Restfarbe", "Reservieren"})
            if (QString::fromStdString(key).compare(QString::fromUtf8(k), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // Loads the shipped file to list the keys each default section actually holds.
    const IniStore ini = IniStore::load(shippedKonfig(), 1252);
    for (const char* section : {"STDMaterial", "Reste", "Fullteile", "MaterialOpti1", "MaterialOpti2", "Maschine",
                                "Auftrag", "STDElement"})
        for (const std::string& key : ini.keys(section)) {
            // A key counts as covered when any table row has the same section and key, both
            // compared ignoring case. A key known neither to the table nor to readElsewhere fails
            // with its section and name.
            const bool covered = std::any_of(KonfigFields().begin(), KonfigFields().end(), [&](const KonfigField& f) {
                return QString::fromUtf8(f.Section).compare(QString::fromUtf8(section), Qt::CaseInsensitive) == 0
                       && QString::fromStdString(key).compare(QString::fromUtf8(f.Key), Qt::CaseInsensitive) == 0;
            });
            EXPECT_TRUE(covered || readElsewhere(key)) << "[" << section << "] " << key << " fills no field";
        }
    // FSohneVorritzer is still false after both loads, the value the missing-file test shows as
    // its built-in default.
    EXPECT_FALSE(DefOrdParam.FSohneVorritzer);
}

// Checks System settings of the shipped file that the loader tests do not use: both list folders
// exist under data, OfficeMode is 1, and Masseinheit is 0.
TEST(ShippedKonfig, FoldersExistAndOfficeModeIsTheDefault)
{
    const std::string file = shippedKonfig();
    const std::string dataDir = std::string(VELTO_SOURCE_DIR) + "/data/";
    for (const char* key : {"Stucklistenpfad", "Materiallistenpfad"}) {
        // The folder values are relative to the data directory. An empty value stops the check
        // with ASSERT, because the directory test would otherwise pass on the data directory
        // itself.
        const std::string folder = ReadIniStr("System", key, "", file);
        ASSERT_FALSE(folder.empty()) << key;
        EXPECT_TRUE(std::filesystem::is_directory(dataDir + folder)) << key << " = " << folder;
    }
    EXPECT_EQ(ReadIniInt("System", "OfficeMode", 0, file), 1);
    // The fallback -1 differs from the expected 0, so a missing key fails instead of passing by
    // default.
    EXPECT_EQ(ReadIniInt("System", "Masseinheit", -1, file), 0);

    // Every line ends with CR LF.
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    // Every '\n' must come right after a '\r'. The i > 0 test stops a '\n' at the first byte from
    // reading before the buffer, and that case fails as a bare LF.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at byte " << i;
        }
    }
    // The file must also end with a line end, so its last line is complete. bytes is known not to
    // be empty here, so back() is valid.
    EXPECT_EQ(bytes.back(), '\n');
}

// ---------------------------------------------------------------------------
// Material helpers

TEST(MaterialHelpers, InitMatParamKeepsPriceLengthsAndTolerances)
{
    // DefMatParam is a shared global. It is reset and then given non-default values, including 99
    // for the three fields InitMatParam must keep from the material, so a copy from the defaults
    // would show.
    DefMatParam = TMatParam();
    DefMatParam.Materialstarke = mm(1.5);
    DefMatParam.Nachschnittmass = mm(-2);
    DefMatParam.RestLange = mm(300);
    DefMatParam.RestBhinten = mm(5);
    DefMatParam.Anschnitt = 2;
    DefMatParam.Beschickung = 4;
    DefMatParam.Finger = true;
    DefMatParam.Drehbarkeit = 2;
    DefMatParam.Minstuckzahl = 3;
    DefMatParam.SagedrehzahlVS = mm(8000);
    DefMatParam.Preis = mm(99);
    DefMatParam.verwertbareRestlange = mm(99);
    DefMatParam.maxAbfalllange = mm(99);

    // The material carries its own price, usable rest length, maximum waste length and both
    // tolerances, plus other parameters and info texts that are expected to be replaced.
    TMatDat mat;
    mat.Name = "Spanplatte";
    mat.Platten.push_back(TSTD{});
    mat.Param.Preis = mm(12.5);
    mat.Param.verwertbareRestlange = mm(10);
    mat.Param.maxAbfalllange = mm(100);
    mat.Param.ToleranzLangs = mm(1);
    mat.Param.ToleranzQuer = mm(2);
    mat.Param.Materialstarke = mm(18);
    mat.Param.Restezusammen = true;
    for (int i = 1; i <= 10; ++i)
        mat.Param.Info[i] = "info";

    // InitMatParam takes the parameters from DefMatParam except the price, usable rest length,
    // maximum waste length and the two tolerances, which stay. Restezusammen true on the material
    // becomes the default false, and the ten info texts are cleared.
    InitMatParam(mat);
    EXPECT_EQ(mat.Param.Preis, mm(12.5));
    EXPECT_EQ(mat.Param.verwertbareRestlange, mm(10));
    EXPECT_EQ(mat.Param.maxAbfalllange, mm(100));
    EXPECT_EQ(mat.Param.ToleranzLangs, mm(1));
    EXPECT_EQ(mat.Param.ToleranzQuer, mm(2));
    // Materialstarke was 18 on the material and comes back as the default 1.5.
    EXPECT_EQ(mat.Param.Materialstarke, mm(1.5));
    EXPECT_EQ(mat.Param.Nachschnittmass, mm(-2));
    EXPECT_EQ(mat.Param.RestLange, mm(300));
    EXPECT_EQ(mat.Param.RestBhinten, mm(5));
    EXPECT_EQ(mat.Param.Anschnitt, 2);
    EXPECT_EQ(mat.Param.Beschickung, 4);
    EXPECT_TRUE(mat.Param.Finger);
    EXPECT_FALSE(mat.Param.Restezusammen);
    EXPECT_EQ(mat.Param.Drehbarkeit, 2);
    EXPECT_EQ(mat.Param.Minstuckzahl, 3);
    EXPECT_EQ(mat.Param.SagedrehzahlVS, mm(8000));
    for (int i = 1; i <= 10; ++i)
        EXPECT_TRUE(mat.Param.Info[i].empty()) << i;
    // Only Param changes; the name and the board list stay as they were.
    EXPECT_EQ(mat.Name.str(), "Spanplatte");
    EXPECT_EQ(mat.Platten.size(), 1u);
}

TEST(MaterialHelpers, InitSTDBoardAndLists)
{
    // Resets the shared DefSTD, then fills the fields that InitSTDBoard should copy.
    DefSTD = TSTD();
    DefSTD.Lange = mm(2800);
    DefSTD.Breite = mm(2070);
    DefSTD.Stuck = mm(5);
    DefSTD.Resstuck = 1;
    DefSTD.Prioritat = 2;
    DefSTD.Blinks = mm(10);
    DefSTD.Bhinten = mm(15);
    DefSTD.STDverwenden = true;
    DefSTD.Bezeichnung = "0";

    TSTD board;
    board.Nr = 4;
    // Every listed field comes from DefSTD, while the board number set before the call stays 4.
    InitSTDBoard(board);
    EXPECT_EQ(board.Nr, 4);
    EXPECT_EQ(board.Bezeichnung, "0");
    EXPECT_EQ(board.Lange, mm(2800));
    EXPECT_EQ(board.Breite, mm(2070));
    EXPECT_EQ(board.Stuck, mm(5));
    EXPECT_EQ(board.Resstuck, 1);
    EXPECT_EQ(board.Prioritat, 2);
    EXPECT_EQ(board.Blinks, mm(10));
    EXPECT_EQ(board.Bhinten, mm(15));
    EXPECT_TRUE(board.STDverwenden);

    TMatDat mat;
    // CreateMatLists runs before the board, rest and filler-part lists are filled, and
    // FreeMatLists leaves all three empty afterwards.
    CreateMatLists(mat);
    mat.Platten.push_back(board);
    mat.Reste.push_back(TRest{});
    mat.Fullteile.push_back(TFullteil{});
    FreeMatLists(mat);
    EXPECT_TRUE(mat.Platten.empty());
    EXPECT_TRUE(mat.Reste.empty());
    EXPECT_TRUE(mat.Fullteile.empty());
}
