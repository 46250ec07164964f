// An order file's lines read into records, field by field: the rows' .E
// lines, the extra machining of their .Z lines and the order's two settings
// lines. Only the line format is here; which file holds which line, and
// what the reading makes of a damaged file, is OrderFileRead's.
#include "order/files/OrderFileParts.h"

#include "common/FieldText.h"
#include "common/LineReader.h"

#include <cstdint>

namespace velto::orderfiles {

// Returns the field's value divided by ten, because the files hold lengths in tenths: a field of
// 125 gives 12.5. This is the reverse of the writers' toTenths.
Currency tenths(int Field, const std::string& Line)
{
    return GetFieldCurr(Field, Line) / 10;
}

// Used for values the files hold at another scale. readSettings1 passes 1000 for RestFlache and
// 100 for Sageblattstarke, which settings1 writes with toThousandths and toHundredths.
Currency units(int Field, const std::string& Line, int Factor)
{
    return GetFieldCurr(Field, Line) / Factor;
}

int intField(int Field, const std::string& Line)
{
    return GetFieldInt(Field, Line);
}

// Returns the field's text without any NUL byte. NulDropped is the flag WithoutNul reports
// through, and readELine shares one flag across all its text fields.
std::string textField(int Field, const std::string& Line, bool& NulDropped)
{
    return WithoutNul(GetFieldStr(Field, Line), NulDropped);
}

// Field numbers follow the order in which eLine writes the row. The result is the shared NUL flag,
// so the caller learns whether any text of the line lost a byte.
bool readELine(const std::string& L, TSTKL& E)
{
    bool nul = false;
    auto text = [&](int Field, const std::string& Line) { return textField(Field, Line, nul); };
    E.Nr = intField(2, L);
    E.ElNr = intField(3, L);
    E.AufPos = text(4, L);
    E.stuck = intField(5, L);
    E.Zuslange = tenths(6, L);
    E.Zusbreite = tenths(7, L);
    // side edges in the file's order: vorne, hinten, links, rechts
    static constexpr int side[4] = {KanteVorne, KanteHinten, KanteLinks, KanteRechts};
    // For side i, seam is field 8+i, thickness 12+i, kind 16+i, kb 27+i, info 31+i and Ub 39+i.
    // For example, links (i = 2) reads fields 10, 14, 18, 29, 33 and 41.
    for (int i = 0; i < 4; ++i) {
        E.Kanten[side[i]].saum = tenths(8 + i, L);
        E.Kanten[side[i]].dicke = tenths(12 + i, L);
        E.Kanten[side[i]].art = intField(16 + i, L);
        E.Kanten[side[i]].kb = text(27 + i, L);
        E.Kanten[side[i]].info = text(31 + i, L);
        E.Kanten[side[i]].Ub = tenths(39 + i, L);
    }
    E.Optlange = tenths(20, L);
    E.Optbreite = tenths(21, L);
    E.Zahl1 = intField(22, L);
    E.Zahl2 = intField(23, L);
    E.Status = intField(24, L);
    E.Auftrag = text(25, L);
    E.Teilbez = text(26, L);
    E.Belagikb = text(35, L);
    E.Belagakb = text(36, L);
    E.Zusinfo = text(37, L);
    // Field 38 is one quoted run of four digits, and d is the position that each GetFieldDigit
    // call moves on. A run of "1010" sets drehbar and OptStatus and clears verwenden and FSWZ.
    int d = 0;
    E.drehbar = GetFieldDigit(38, d, L) == 1;
    E.verwenden = GetFieldDigit(38, d, L) == 1;
    E.OptStatus = GetFieldDigit(38, d, L) == 1;
    E.FSWZ = GetFieldDigit(38, d, L) == 1;
    E.KanteAusbVR = intField(43, L);
    E.KanteAusbHR = intField(44, L);
    E.KanteAusbVL = intField(45, L);
    E.KanteAusbHL = intField(46, L);
    E.KanteAusbMV = intField(47, L);
    E.KanteAusbMH = intField(48, L);
    E.KanteAusbML = intField(49, L);
    E.KanteAusbMR = intField(50, L);
    E.TInfo1 = text(51, L);
    E.TInfo2 = text(52, L);
    E.Gehrung1L = tenths(53, L);
    E.Gehrung1Q = tenths(54, L);
    E.Gehrung2L = tenths(55, L);
    E.Gehrung2Q = tenths(56, L);
    E.Gehrung3L = tenths(57, L);
    E.Gehrung3Q = tenths(58, L);
    E.Gehrung4L = tenths(59, L);
    E.Gehrung4Q = tenths(60, L);
    return nul;
}

// The values are read by tag (G, K, Z, z) rather than by plain field position. The corner edges'
// texts are the only plain fields, 33 to 40. The return value is the NUL flag, as in readELine.
bool readZLine(const std::string& L, TSTKL& E, TOrdDat& Ord)
{
    bool nul = false;
    // G items hold hundredths, as zLine writes them with toHundredths. The item is widened to 64
    // bits before the multiplication, so the product cannot overflow int.
    auto hundredths = [&](int item) { return Currency::fromRaw(static_cast<std::int64_t>(GetTagIntN(L, "G", item)) * 100); };
    E.GWlinks = hundredths(2);
    E.GWrechts = hundredths(3);
    E.GWvorne = hundredths(4);
    E.GWhinten = hundredths(5);
    E.GWEcke1 = hundredths(6); // vorne-links
    E.GWEcke2 = hundredths(7); // hinten-links
    E.GWEcke4 = hundredths(8); // vorne-rechts
    E.GWEcke3 = hundredths(9); // hinten-rechts
    // A K code of 0 is read as 3. For example, K items "0 2 ..." give KanteAusbGWHL 3 and
    // KanteAusbGWHR 2.
    auto code = [&](int item) { const int v = GetTagIntN(L, "K", item); return v == 0 ? 3 : v; };
    E.KanteAusbGWHL = code(2);
    E.KanteAusbGWHR = code(3);
    E.KanteAusbGWVL = code(4);
    E.KanteAusbGWVR = code(5);
    // For corner i, K items 6+i, 10+i, 14+i and 18+i hold seam, thickness, Ub and kind. This
    // matches the four groups zLine writes after the four codes.
    for (int i = 0; i < 4; ++i) {
        TKante& k = E.Kanten[cornerEdge[i]];
        k.saum = Currency::fromTenths(GetTagIntN(L, "K", 6 + i));
        k.dicke = Currency::fromTenths(GetTagIntN(L, "K", 10 + i));
        k.Ub = Currency::fromTenths(GetTagIntN(L, "K", 14 + i));
        k.art = GetTagIntN(L, "K", 18 + i);
        k.kb = textField(33 + i, L, nul);
        k.info = textField(37 + i, L, nul);
    }
    // This is an order-wide setting held on every row's Z line, so each Z line read overwrites it
    // and the last one read decides.
    Ord.Param.ErsterStreifenzuerst = GetTagIntN(L, "Z", 2) == 1;
    const int z = GetTagIntN(L, "z", 2);
    // When z is 0 or missing, the row takes the place after the rows already in Ord.Elemente. With
    // 4 rows read, it gets 5.
    E.ZeilenNr = z != 0 ? z : static_cast<int32_t>(Ord.Elemente.size()) + 1;
    // Must run after the corner edges above are filled, because the mitre lengths are derived over
    // the edges.
    ComputeMitreLengthsOverEdge(E);
    return nul;
}

void readSettings1(const std::string& L, TOrdParam& P)
{
    // Field 1 is not read. Each length field is turned from tenths as in tenths().
    P.Plattenstapel = intField(0, L);
    P.Schnittstufe = intField(2, L);
    P.FertigSchnittzuschlaglangs = tenths(3, L);
    P.Fertigschnittzuschlagquer = tenths(4, L);
    P.RestBrechts = tenths(5, L);
    P.RestBlinks = tenths(6, L);
    P.RestBhinten = tenths(7, L);
    P.RestBvorne = tenths(8, L);
    P.RestLange = tenths(9, L);
    P.RestFlache = units(10, L, 1000);
    P.Nachschnittab = tenths(11, L);
    P.aussenlange = tenths(12, L);
    P.SPFSStreifenbreite = tenths(13, L);
    P.SPFSSaumung = tenths(14, L);
    P.Sageblattstarke = units(15, L, 100);
    P.maxSchnittlange = tenths(16, L);
    P.maxSchnittbreite = tenths(17, L);
    P.Serienfaktor = intField(18, L);
    // A zero or missing factor is kept as 1, so the order never holds a Serienfaktor of 0.
    if (P.Serienfaktor == 0)
        P.Serienfaktor = 1;
    P.verwertbareRestlange = tenths(19, L);
    P.maxAbfalllange = tenths(20, L);
}

bool readSettings2(const std::string& L, TOrdParam& P)
{
    // Fields 1 and 6 are not read. Field 13 is the quoted digit run, and field 14 is the extra
    // text.
    P.Beschickung = intField(0, L);
    P.Festwert = intField(3, L);
    P.Bezeichnungsliste = intField(4, L) == 1;
    P.Kantenliste = intField(5, L) == 1;
    P.Belagsliste = intField(7, L) == 1;
    P.Anschnitt = intField(8, L);
    P.Restlage = intField(9, L);
    // Inverted: a 1 in the file means false, matching settings2, which writes 0 for true.
    P.AnleimerinZangen = intField(10, L) != 1;
    P.OrdSchalter1 = intField(11, L) != 1;
    P.OrdZahl2 = intField(12, L);
    int d = 0;
    // Each next() takes one digit of field 13 and moves d on. b() reads that digit as a flag, and
    // the trailing comments give each digit's position.
    auto next = [&]() { return GetFieldDigit(13, d, L); };
    auto b = [&]() { return next() == 1; };
    P.Ausschieben = b();          // 1
    P.Grundstellung = b();        // 2
    P.VorritzsageLQ = b();        // 3
    P.VorritzsageQ = b();         // 4
    P.Seitendruck = b();          // 5
    P.Finger = b();               // 6
    P.OrdSchalter2 = b();         // 7
    P.Zuschnittetiketten = b();   // 8
    P.Formatschnittetiketten = b(); // 9
    P.Restetiketten = b();        // 10
    P.OrdSchalter3 = b();         // 11
    P.Langsausrichter = b();      // 12
    P.Querausrichter = b();       // 13
    // Positions 14 and 15 carry nothing for the order; settings2 writes a fixed "00" there.
    next();                       // 14
    next();                       // 15
    P.Resteverwenden = b();       // 16
    P.OrdZahl3 = next();          // 17
    P.OrdZahl4 = next();          // 18
    P.fachdrehen = next();        // 19
    // settings2 writes a fixed 1 at position 20, and it is skipped here.
    next();                       // 20
    P.Optimierungsstufe = next(); // 21
    // Positions 22 to 30 are the nine fixed zeros settings2 writes.
    for (int i = 22; i <= 30; ++i)
        next();
    P.Restezuerst = b();          // 31
    P.OrdZahl5 = next();          // 32
    P.Plattensaumungaus = b();    // 33
    P.DefSchnittgeschwindigkeit = b(); // 34
    P.DefSagedrehzahl = b();      // 35
    P.Restezusammen = next();     // 36
    P.Abfallezusammen = next();   // 37
    P.Materialparameterverwenden = b(); // 38
    P.Fverwenden = b();           // 39
    P.Abfallklappe = b();         // 40
    P.SVElemente = b();           // 41
    P.Sageblattkuhlung = b();     // 42
    bool nul = false;
    P.Zusatztext = textField(14, L, nul);
    // Reports whether Zusatztext lost a NUL byte.
    return nul;
}

} // namespace velto::orderfiles
