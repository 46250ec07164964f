/*
 * Loads the workshop defaults from the configuration file into the global default records and
 * copies them into each new element, board, material or order material. KonfigReader turns each
 * key into a number, an integer, a flag or a text. The SharedKey tables send one read value into
 * both the order settings and the material parameters through pointers to members.
 * LoadKonfigDefaults has to run before the Init functions, because they copy whatever the globals
 * hold at the time they are called.
 */
#include "common/Defaults.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "common/Ini.h"

namespace velto {

TSTD DefSTD;
TRest DefRest;
TFullteil DefFullteil;
TMatParam DefMatParam;
TOrdParam DefOrdParam;
TSTKL DefSTKL;

// Not read from the file: LoadKonfigDefaults sets both to fixed values at its end.
int32_t STDBezLen = 0;
bool STDBezNumeric = false;

namespace {

// Reads the keys of one configuration file in the four ways the defaults
// are stored.
class KonfigReader {
public:
    // Only a reference to the file name is kept, so the string must outlive the reader. The
    // temporary reader in LoadOrdParamDefaults lives until that call returns.
    explicit KonfigReader(const std::string& file) : file_(file) {}

    // A decimal number in millimetres (or the key's own unit), taken to
    // four decimals, halves to even.
    Currency number(const char* section, const char* key, double def = 0.0) const
    {
        // ReadIniFloat takes the file before the default, while ReadIniInt and ReadIniBool take
        // the default first.
        const double v = ReadIniFloat(section, key, file_, def);
        // Values beyond the fixed-point range ("1e300") cannot come from a
        // sane configuration; they read as 0 like any other unusable number
        // instead of overflowing.
        if (!std::isfinite(v) || std::fabs(v) >= 9.0e14)
            return Currency();
        // The bound of 9.0e14 times 10000 is 9.0e18, which stays below the int64 maximum of about
        // 9.22e18. For example, 3.2 becomes raw 32000.
        return Currency::fromDouble(v);
    }
    // A missing key gives def, which is 0 unless the caller passes one. The Schnitthohen key, for
    // instance, is read with a default of 8.
    int32_t integer(const char* section, const char* key, int32_t def = 0) const
    {
        return ReadIniInt(section, key, def, file_);
    }
    // A whole number stored in the fixed-point type.
    Currency wholeNumber(const char* section, const char* key) const
    {
        // The integer is scaled without rounding: 15 gives raw 150000. A missing key gives 0.
        return Currency::fromInt(ReadIniInt(section, key, 0, file_));
    }
    bool flag(const char* section, const char* key, bool def) const
    {
        return ReadIniBool(section, key, def, file_);
    }
    std::string text(const char* section, const char* key) const
    {
        return ReadIniStr(section, key, "", file_);
    }

private:
    const std::string& file_;
};

// A key that feeds the order settings of a new order and the material
// parameters alike: read once, stored into both.
template <class T>
struct SharedKey {
    const char* Section;
    const char* Key;
    T TOrdParam::*Ord;
    T TMatParam::*Mat;
};

// Switches missing from the file are on.
constexpr SharedKey<bool> SharedFlags[] = {
    {"Reste", "Resteverwenden", &TOrdParam::Resteverwenden, &TMatParam::Resteverwenden},
    {"Reste", "Restezuerst", &TOrdParam::Restezuerst, &TMatParam::Restezuerst},
    {"Fullteile", "Fverwenden", &TOrdParam::Fverwenden, &TMatParam::Fverwenden},
    {"MaterialOpti1", "DefSchnittgeschwindigkeit", &TOrdParam::DefSchnittgeschwindigkeit,
     &TMatParam::DefSchnittgeschwindigkeit},
    {"MaterialOpti1", "DefSagedrehzahl", &TOrdParam::DefSagedrehzahl, &TMatParam::DefSagedrehzahl},
    {"MaterialOpti1", "Plattensaumungaus", &TOrdParam::Plattensaumungaus, &TMatParam::Plattensaumungaus},
    {"MaterialOpti2", "Querausrichter", &TOrdParam::Querausrichter, &TMatParam::Querausrichter},
    {"MaterialOpti2", "Sageblattkuhlung", &TOrdParam::Sageblattkuhlung, &TMatParam::Sageblattkuhlung},
    {"MaterialOpti2", "VorritzsageLQ", &TOrdParam::VorritzsageLQ, &TMatParam::VorritzsageLQ},
    {"MaterialOpti2", "Seitendruck", &TOrdParam::Seitendruck, &TMatParam::Seitendruck},
    {"MaterialOpti2", "VorritzsageQ", &TOrdParam::VorritzsageQ, &TMatParam::VorritzsageQ},
    {"MaterialOpti2", "Langsausrichter", &TOrdParam::Langsausrichter, &TMatParam::Langsausrichter},
    {"MaterialOpti2", "Abfallklappe", &TOrdParam::Abfallklappe, &TMatParam::Abfallklappe},
    {"MaterialOpti2", "Finger", &TOrdParam::Finger, &TMatParam::Finger},
};

// Read through number() with a default of 0, so these values are kept to four decimals.
constexpr SharedKey<Currency> SharedNumbers[] = {
    {"Reste", "Lange", &TOrdParam::RestLange, &TMatParam::RestLange},
    {"Reste", "Flache", &TOrdParam::RestFlache, &TMatParam::RestFlache},
    {"MaterialOpti1", "Nachschnittab", &TOrdParam::Nachschnittab, &TMatParam::Nachschnittab},
    {"MaterialOpti1", "SPFSStreifenbreite", &TOrdParam::SPFSStreifenbreite, &TMatParam::SPFSStreifenbreite},
    {"MaterialOpti1", "SPFSSaumung", &TOrdParam::SPFSSaumung, &TMatParam::SPFSSaumung},
    {"MaterialOpti1", "maxAbfalllange", &TOrdParam::maxAbfalllange, &TMatParam::maxAbfalllange},
    {"MaterialOpti1", "verwertbareRestlange", &TOrdParam::verwertbareRestlange, &TMatParam::verwertbareRestlange},
};

// Read through integer() with a default of 0.
constexpr SharedKey<int32_t> SharedIntegers[] = {
    {"MaterialOpti1", "Anschnitt", &TOrdParam::Anschnitt, &TMatParam::Anschnitt},
    {"MaterialOpti1", "Optimierungsstufe", &TOrdParam::Optimierungsstufe, &TMatParam::Optimierungsstufe},
    {"MaterialOpti1", "fachdrehen", &TOrdParam::fachdrehen, &TMatParam::fachdrehen},
    {"MaterialOpti2", "Beschickung", &TOrdParam::Beschickung, &TMatParam::Beschickung},
};

// Stores each key of Keys, read by Read, into the order settings and, when
// given, the material parameters.
template <class T, std::size_t N, class Reader>
void LoadShared(const SharedKey<T> (&Keys)[N], Reader Read, TOrdParam& P, TMatParam* Mat)
{
    // Each key is read once, so the order settings and the material parameters always get the same
    // value.
    for (const SharedKey<T>& s : Keys) {
        const T v = Read(s.Section, s.Key);
        P.*s.Ord = v;
        // With a null Mat, as LoadOrdParamDefaults passes it, only the order settings change.
        if (Mat)
            Mat->*s.Mat = v;
    }
}

// The order settings from the file; the keys they share with the material
// parameters go into Mat as well when it is given.
void LoadOrdParam(const KonfigReader& k, TOrdParam& P, TMatParam* Mat)
{
    // Flags are read with a default of true, which is how a missing switch comes out on.
    LoadShared(SharedFlags, [&](const char* sec, const char* key) { return k.flag(sec, key, true); }, P, Mat);
    LoadShared(SharedNumbers, [&](const char* sec, const char* key) { return k.number(sec, key); }, P, Mat);
    LoadShared(SharedIntegers, [&](const char* sec, const char* key) { return k.integer(sec, key); }, P, Mat);

    // The remnant trims lose their fractions here (read as integers); the
    // material parameters keep them.
    P.RestBlinks = k.wholeNumber("Reste", "Blinks");
    P.RestBrechts = k.wholeNumber("Reste", "Brechts");
    P.RestBvorne = k.wholeNumber("Reste", "Bvorne");
    P.RestBhinten = k.wholeNumber("Reste", "Bhinten");
    P.Plattenstapel = k.integer("MaterialOpti1", "Plattenstapel");
    P.Materialparameterverwenden = k.flag("MaterialOpti1", "Materialparameterverwenden", true);
    P.maxSchnitthohe = k.wholeNumber("Maschine", "maxSchnitthohe");
    P.maxSchnittlange = k.wholeNumber("Maschine", "maxSchnittlange");
    P.maxSchnittbreite = k.wholeNumber("Maschine", "maxSchnittbreite");
    P.Sageblattstarke = k.number("Maschine", "Sageblattstarke");
    P.Stufenlos = k.flag("Maschine", "Stufenlos", true);
    // The eight keys Stufe1 to Stufe8 go to Stufe[1] to Stufe[8]. Stufe[0] is never written here,
    // so the array needs at least nine entries.
    static const char* const stufeKeys[8] = {"Stufe1", "Stufe2", "Stufe3", "Stufe4",
                                             "Stufe5", "Stufe6", "Stufe7", "Stufe8"};
    for (int i = 0; i < 8; ++i)
        P.Stufe[i + 1] = k.number("Maschine", stufeKeys[i]);
    // This default of 8 applies only when the key is missing. It has to be read before
    // Schnittstufe, which is capped by it.
    P.Schnitthohen = k.integer("Maschine", "Schnitthohen", 8);
    P.maxGehrungswinkel = k.number("Maschine", "maxGehrungswinkel");
    P.Serienfaktor = k.integer("Auftrag", "Serienfaktor");
    P.Bezeichnungsliste = k.flag("Auftrag", "Bezeichnungsliste", true);
    P.Kantenliste = k.flag("Auftrag", "Kantenliste", true);
    P.Belagsliste = k.flag("Auftrag", "Belagsliste", true);
    P.Restlage = k.integer("Auftrag", "Restlage");
    P.Zuschnittetiketten = k.flag("Auftrag", "Zuschnittetiketten", false);
    P.Formatschnittetiketten = k.flag("Auftrag", "Formatschnittetiketten", false);
    P.Restetiketten = k.flag("Auftrag", "Restetiketten", false);
    // Integers here, Booleans of the same name in MaterialOpti1.
    P.Restezusammen = k.integer("Auftrag", "Restezusammen");
    P.Abfallezusammen = k.integer("Auftrag", "Abfallezusammen");
    P.SVElemente = k.flag("Auftrag", "SVElemente", true);
    P.Ausschieben = k.flag("Auftrag", "Ausschieben", true);
    P.Grundstellung = k.flag("Auftrag", "Grundstellung", true);
    P.ErsterStreifenzuerst = k.flag("Auftrag", "ErsterStreifenzuerst", true);
    // The machine and order keys that new orders and the import take from
    // here as well: the NC files put kind-1 edges by AnleimerinZangen and
    // start the first cut by AnschnittohneSeitendruck. FSohneVorritzer is
    // the one key left to each order: the defaults keep it off.
    P.Schnittgeschwindigkeit = k.number("Maschine", "Schnittgeschwindigkeit", 10.0);
    P.aussenlange = k.number("Maschine", "aussenlange");
    P.FertigSchnittzuschlaglangs = k.number("Auftrag", "FertigSchnittzuschlaglangs");
    P.Fertigschnittzuschlagquer = k.number("Auftrag", "Fertigschnittzuschlagquer");
    P.AnleimerinZangen = k.flag("Auftrag", "AnleimerinZangen", true);
    P.AnschnittohneSeitendruck = k.flag("Auftrag", "AnschnittohneSeitendruck", true);
    // Schnittstufe is capped at the Schnitthohen value read above. A Schnittstufe of 10 with
    // Schnitthohen 8 gives 8, and a missing Schnittstufe gives 0.
    P.Schnittstufe = std::min(k.integer("Auftrag", "Schnittstufe"), P.Schnitthohen);
    P.FSohneVorritzer = false;
    // Festwert and Zusatztext are also fixed values, whatever the file holds.
    P.Festwert = 2;
    P.Zusatztext = "";
}

} // namespace

// Touches only the passed order settings. Neither the global defaults nor any material parameters
// change.
void LoadOrdParamDefaults(TOrdParam& P, const std::string& KonfigFile)
{
    LoadOrdParam(KonfigReader(KonfigFile), P, nullptr);
}

void LoadKonfigDefaults(const std::string& KonfigFile)
{
    // Shared by every read below. It keeps a reference to KonfigFile, which lives for the whole
    // call.
    const KonfigReader k(KonfigFile);

    // The order settings of a new order, with the keys they share with the
    // material parameters.
    LoadOrdParam(k, DefOrdParam, &DefMatParam);

    // STDMaterial
    DefSTD.Nr = 0;
    // The board size and trims keep their decimals, but Stuck below is read as a whole number.
    DefSTD.Lange = k.number("STDMaterial", "Lange");
    DefSTD.Breite = k.number("STDMaterial", "Breite");
    DefSTD.Blinks = k.number("STDMaterial", "Blinks");
    DefSTD.Brechts = k.number("STDMaterial", "Brechts");
    DefSTD.Bvorne = k.number("STDMaterial", "Bvorne");
    DefSTD.Bhinten = k.number("STDMaterial", "Bhinten");
    DefSTD.Stuck = k.wholeNumber("STDMaterial", "Stuck");
    DefSTD.Resstuck = k.integer("STDMaterial", "Resstuck");
    DefSTD.Prioritat = k.integer("STDMaterial", "Prioritat");
    DefSTD.STDverwenden = k.flag("STDMaterial", "STDverwenden", true);
    DefSTD.Bezeichnung.assign(1, '0'); // the text of one digit zero
    // The material's minimum piece count comes from the STDMaterial section, not from the material
    // sections.
    DefMatParam.Minstuckzahl = k.integer("STDMaterial", "Minstuckzahl");

    // Reste
    DefRest.Nr = 0;
    // The remnant's size is not read from the file: each load sets it to zero.
    DefRest.Lange = Currency();
    DefRest.Breite = Currency();
    DefRest.Stuck = k.integer("Reste", "Stuck");
    DefRest.ResStuck = k.integer("Reste", "ResStuck");
    // This copies the value that LoadOrdParam has just stored into DefMatParam, so it must stay
    // after that call.
    DefRest.Resteverwenden = DefMatParam.Resteverwenden;
    // The remnant trims keep their fractions for the material.
    DefMatParam.RestBlinks = k.number("Reste", "Blinks");
    DefMatParam.RestBrechts = k.number("Reste", "Brechts");
    DefMatParam.RestBvorne = k.number("Reste", "Bvorne");
    DefMatParam.RestBhinten = k.number("Reste", "Bhinten");

    // Fullteile
    DefFullteil.Lange = k.number("Fullteile", "Lange");
    DefFullteil.Breite = k.number("Fullteile", "Breite");
    DefFullteil.MaxStuckzahl = k.integer("Fullteile", "MaxStuckzahl");
    DefFullteil.IstStuckzahl = k.integer("Fullteile", "IstStuckzahl");
    DefFullteil.Bezeichnung = k.text("Fullteile", "Bezeichnung");
    DefFullteil.Drehbar = k.flag("Fullteile", "Drehbar", true);
    // Like Resteverwenden above, this depends on the shared flags having been loaded first.
    DefFullteil.Fverwenden = DefMatParam.Fverwenden;

    // MaterialOpti1
    DefMatParam.Materialstarke = k.number("MaterialOpti1", "Materialstarke");
    DefMatParam.Nachschnittmass = k.number("MaterialOpti1", "Nachschnittmass");
    DefMatParam.Softforming = k.flag("MaterialOpti1", "Softforming", true);
    // These are flags in the material parameters, while the order settings read integer keys of
    // the same names from section Auftrag.
    DefMatParam.Restezusammen = k.flag("MaterialOpti1", "Restezusammen", true);
    DefMatParam.Abfallezusammen = k.flag("MaterialOpti1", "Abfallezusammen", true);

    // MaterialOpti2
    DefMatParam.Drehbarkeit = k.integer("MaterialOpti2", "Drehbarkeit");

    // Maschine
    DefMatParam.SagedrehzahlHS = k.wholeNumber("Maschine", "SagedrehzahlHS");
    DefMatParam.SagedrehzahlVS = k.wholeNumber("Maschine", "SagedrehzahlVS");

    // STDElement
    DefSTKL.Nr = 0;
    // The order code of the default element is always empty.
    DefSTKL.Aufkb = "";
    DefSTKL.ElNr = k.integer("STDElement", "ElemNr");
    DefSTKL.AufPos = k.text("STDElement", "PosNr");
    DefSTKL.Plakb = k.text("STDElement", "Material");
    DefSTKL.Teilbez = k.text("STDElement", "Bezeichnung");
    DefSTKL.stuck = k.integer("STDElement", "STK");
    DefSTKL.Zuslange = k.number("STDElement", "Lange");
    DefSTKL.Zusbreite = k.number("STDElement", "Breite");
    // Read per edge. InitSTKL copies these trims only when the default element's verwenden flag is
    // set.
    DefSTKL.Kanten[KanteLinks].saum = k.number("STDElement", "Slinks");
    DefSTKL.Kanten[KanteRechts].saum = k.number("STDElement", "Srechts");
    DefSTKL.Kanten[KanteVorne].saum = k.number("STDElement", "Svorne");
    DefSTKL.Kanten[KanteHinten].saum = k.number("STDElement", "Shinten");
    DefSTKL.drehbar = k.flag("STDElement", "drehbar", true);
    DefSTKL.verwenden = k.flag("STDElement", "verwenden", true);
    DefSTKL.FSWZ = k.flag("STDElement", "FSWZ", true);

    // The designation length of 20 and the non-numeric designation are fixed here, whatever the
    // file holds.
    STDBezLen = 20;
    STDBezNumeric = false;
}

void InitSTKL(TSTKL& Elem)
{
    // Nr and EtikTyp are saved before the element is reset to a default-constructed TSTKL and
    // restored after. Every other field loses its old value.
    const int32_t nr = Elem.Nr;
    const int32_t etikTyp = Elem.EtikTyp;
    Elem = TSTKL();
    Elem.Nr = nr;
    Elem.EtikTyp = etikTyp;

    Elem.ElNr = DefSTKL.ElNr;
    Elem.AufPos = DefSTKL.AufPos;
    Elem.Plakb = DefSTKL.Plakb;
    Elem.Teilbez = DefSTKL.Teilbez;
    Elem.stuck = DefSTKL.stuck;
    Elem.Zuslange = DefSTKL.Zuslange;
    Elem.Zusbreite = DefSTKL.Zusbreite;
    Elem.drehbar = DefSTKL.drehbar;
    Elem.verwenden = DefSTKL.verwenden;
    Elem.FSWZ = DefSTKL.FSWZ;

    // The optimised size starts equal to the default cut size.
    Elem.Optlange = DefSTKL.Zuslange;
    Elem.Optbreite = DefSTKL.Zusbreite;

    Elem.Zahl1 = 1;
    Elem.Zahl2 = 1;
    // Every edge gets kind 2, whatever the defaults say.
    for (TKante& kante : Elem.Kanten)
        kante.art = 2;
    // Elem.verwenden has just been copied from DefSTKL. When it is off, the edge trims keep the
    // values of a default-constructed TSTKL.
    if (Elem.verwenden) {
        for (int e : {KanteLinks, KanteRechts, KanteVorne, KanteHinten})
            Elem.Kanten[e].saum = DefSTKL.Kanten[e].saum;
    }
    // Fixed edge codes: 3 for these eight fields and 1 for the four below. None of them comes from
    // the file.
    Elem.KanteAusbGWHL = Elem.KanteAusbGWHR = Elem.KanteAusbGWVL = Elem.KanteAusbGWVR = 3;
    Elem.KanteAusbMV = Elem.KanteAusbMH = Elem.KanteAusbML = Elem.KanteAusbMR = 3;
    Elem.KanteAusbVL = Elem.KanteAusbHL = Elem.KanteAusbHR = Elem.KanteAusbVR = 1;
    Elem.OptStatus = true;
}

void CreateMatLists(TMatDat& Mat)
{
    // clear() empties the lists but keeps their storage.
    Mat.Platten.clear();
    Mat.Reste.clear();
    Mat.Fullteile.clear();
}

void FreeMatLists(TMatDat& Mat)
{
    // Swapping with empty vectors also gives up the storage that clear() would keep.
    std::vector<TSTD>().swap(Mat.Platten);
    std::vector<TRest>().swap(Mat.Reste);
    std::vector<TFullteil>().swap(Mat.Fullteile);
}

void InitMatParam(TMatDat& Mat)
{
    // Fields are copied one by one rather than by assigning the whole record, so every field not
    // named here keeps the material's own value.
    TMatParam& p = Mat.Param;
    const TMatParam& d = DefMatParam;
    p.Materialstarke = d.Materialstarke;
    p.RestLange = d.RestLange;
    p.RestFlache = d.RestFlache;
    p.RestBlinks = d.RestBlinks;
    p.RestBrechts = d.RestBrechts;
    p.RestBvorne = d.RestBvorne;
    p.RestBhinten = d.RestBhinten;
    p.Nachschnittab = d.Nachschnittab;
    p.Nachschnittmass = d.Nachschnittmass;
    p.SPFSStreifenbreite = d.SPFSStreifenbreite;
    p.SPFSSaumung = d.SPFSSaumung;
    p.DefSchnittgeschwindigkeit = d.DefSchnittgeschwindigkeit;
    p.DefSagedrehzahl = d.DefSagedrehzahl;
    p.Anschnitt = d.Anschnitt;
    p.Optimierungsstufe = d.Optimierungsstufe;
    p.fachdrehen = d.fachdrehen;
    p.Softforming = d.Softforming;
    p.Restezusammen = d.Restezusammen;
    p.Abfallezusammen = d.Abfallezusammen;
    p.Plattensaumungaus = d.Plattensaumungaus;
    p.Querausrichter = d.Querausrichter;
    p.Sageblattkuhlung = d.Sageblattkuhlung;
    p.VorritzsageLQ = d.VorritzsageLQ;
    p.Seitendruck = d.Seitendruck;
    p.VorritzsageQ = d.VorritzsageQ;
    p.Langsausrichter = d.Langsausrichter;
    p.Abfallklappe = d.Abfallklappe;
    p.Finger = d.Finger;
    p.Beschickung = d.Beschickung;
    p.Resteverwenden = d.Resteverwenden;
    p.Restezuerst = d.Restezuerst;
    p.Fverwenden = d.Fverwenden;
    p.Minstuckzahl = d.Minstuckzahl;
    p.Drehbarkeit = d.Drehbarkeit;
    p.SagedrehzahlHS = d.SagedrehzahlHS;
    p.SagedrehzahlVS = d.SagedrehzahlVS;
    // Each of the info texts is set to empty.
    for (auto& line : p.Info)
        line = "";
}

void InitSTDBoard(TSTD& Board)
{
    // Nr is not copied, so the board keeps its number.
    Board.Lange = DefSTD.Lange;
    Board.Breite = DefSTD.Breite;
    Board.Stuck = DefSTD.Stuck;
    Board.Resstuck = DefSTD.Resstuck;
    Board.Prioritat = DefSTD.Prioritat;
    Board.Blinks = DefSTD.Blinks;
    Board.Brechts = DefSTD.Brechts;
    Board.Bvorne = DefSTD.Bvorne;
    Board.Bhinten = DefSTD.Bhinten;
    Board.STDverwenden = DefSTD.STDverwenden;
    Board.Bezeichnung = DefSTD.Bezeichnung;
}

void InitMOrdSTDBoard(TMOrd& M)
{
    M.STDLange = DefSTD.Lange;
    M.STDBreite = DefSTD.Breite;
    M.STDPrioritat = DefSTD.Prioritat;
    M.STDBlinks = DefSTD.Blinks;
    M.STDBrechts = DefSTD.Brechts;
    M.STDBvorne = DefSTD.Bvorne;
    M.STDBhinten = DefSTD.Bhinten;
}

void LoadZeitdaten(TZeitdaten& Z, const std::string& KonfigFile)
{
    // Each time value is stored in the file as an integer number of tenths. For example, 25 gives
    // 2.5 (raw 25000), and a missing key gives 0.
    auto t = [&](const char* key) { return Currency::fromTenths(ReadIniInt("Zeitdaten", key, 0, KonfigFile)); };
    Z.Maschinennummer = ReadIniInt("Zeitdaten", "Maschinennummer", 0, KonfigFile);
    // This cost is stored as an integer number of hundredths: 1250 gives 12.50 (raw 125000). The
    // value is widened to 64 bits before it is multiplied by 100.
    Z.SchnittkostenproSTd = Currency::fromRaw(static_cast<std::int64_t>(ReadIniInt("Zeitdaten", "SchnittkostenproSTd", 0, KonfigFile)) * 100);
    Z.BZRohplatte = t("BZRohplatte");
    Z.BZFertigschnitt = t("BZFertigschnitt");
    Z.Wendezeit = t("Wendezeit");
    Z.SWGvor = t("SWGvor");
    Z.SWGruck = t("SWGruck");
    Z.BAGvor = t("BAGvor");
    Z.BAGruck = t("BAGruck");
    Z.Schnittlangenoffset = t("Schnittlangenoffset");
    Z.Restschnittbereich = t("Restschnittbereich");
    Z.SDKollision = t("SDKollision");
    Z.SDUberbreite = t("SDUberbreite");
    Z.Zschliessen = t("Zschliessen");
    Z.Zoffnen = t("Zoffnen");
    Z.DBhebensenken = t("DBhebensenken");
    Z.Sagewagen = t("Sagewagen");
    Z.SDheben = t("SDheben");
    Z.SDsenken = t("SDsenken");
    Z.RSBzeit = t("RSBzeit");
    Z.PosZ = t("PosZ");
    Z.maxSchnitthohe = t("maxSchnitthohe");
    Z.maxFrastiefe = t("maxFrastiefe");
    Z.RustZeitWSchnitt = t("RustZeitWSchnitt");
    Z.PosZeitWSchnitt = t("PosZeitWSchnitt");
}

} // namespace velto
