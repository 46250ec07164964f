#include "common/Defaults.h"

#include <algorithm>
#include <cmath>

#include "common/Ini.h"

namespace velto {

TSTD DefSTD;
TRest DefRest;
TFullteil DefFullteil;
TMatParam DefMatParam;
TOrdParam DefOrdParam;
TSTKL DefSTKL;

int32_t STDBezLen = 0;
bool STDBezNumeric = false;

namespace {

// Reads the keys of one configuration file in the four ways the defaults
// are stored.
class KonfigReader {
public:
    explicit KonfigReader(const std::string& file) : file_(file) {}

    // A decimal number in millimetres (or the key's own unit), taken to
    // four decimals, halves to even.
    Currency number(const char* section, const char* key, double def = 0.0) const
    {
        const double v = ReadIniFloat(section, key, file_, def);
        // Values beyond the fixed-point range ("1e300") cannot come from a
        // sane configuration; they read as 0 like any other unusable number
        // instead of overflowing.
        if (!std::isfinite(v) || std::fabs(v) >= 9.0e14)
            return Currency();
        return Currency::fromDouble(v);
    }
    int32_t integer(const char* section, const char* key, int32_t def = 0) const
    {
        return ReadIniInt(section, key, def, file_);
    }
    // A whole number stored in the fixed-point type.
    Currency wholeNumber(const char* section, const char* key) const
    {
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

} // namespace

void LoadOrdParamDefaults(TOrdParam& P, const std::string& KonfigFile)
{
    const KonfigReader k(KonfigFile);
    P.Resteverwenden = k.flag("Reste", "Resteverwenden", true);
    // The remnant trims lose their fractions here (read as integers); the
    // material settings keep them.
    P.RestBlinks = k.wholeNumber("Reste", "Blinks");
    P.RestBrechts = k.wholeNumber("Reste", "Brechts");
    P.RestBvorne = k.wholeNumber("Reste", "Bvorne");
    P.RestBhinten = k.wholeNumber("Reste", "Bhinten");
    P.RestLange = k.number("Reste", "Lange");
    P.RestFlache = k.number("Reste", "Flache");
    P.Restezuerst = k.flag("Reste", "Restezuerst", true);
    P.Fverwenden = k.flag("Fullteile", "Fverwenden", true);
    P.Nachschnittab = k.number("MaterialOpti1", "Nachschnittab");
    P.SPFSStreifenbreite = k.number("MaterialOpti1", "SPFSStreifenbreite");
    P.SPFSSaumung = k.number("MaterialOpti1", "SPFSSaumung");
    P.DefSchnittgeschwindigkeit = k.flag("MaterialOpti1", "DefSchnittgeschwindigkeit", true);
    P.DefSagedrehzahl = k.flag("MaterialOpti1", "DefSagedrehzahl", true);
    P.Anschnitt = k.integer("MaterialOpti1", "Anschnitt");
    P.Optimierungsstufe = k.integer("MaterialOpti1", "Optimierungsstufe");
    P.fachdrehen = k.integer("MaterialOpti1", "fachdrehen");
    P.Plattensaumungaus = k.flag("MaterialOpti1", "Plattensaumungaus", true);
    P.maxAbfalllange = k.number("MaterialOpti1", "maxAbfalllange");
    P.verwertbareRestlange = k.number("MaterialOpti1", "verwertbareRestlange");
    P.Plattenstapel = k.integer("MaterialOpti1", "Plattenstapel");
    P.Materialparameterverwenden = k.flag("MaterialOpti1", "Materialparameterverwenden", true);
    P.Querausrichter = k.flag("MaterialOpti2", "Querausrichter", true);
    P.Sageblattkuhlung = k.flag("MaterialOpti2", "Sageblattkuhlung", true);
    P.VorritzsageLQ = k.flag("MaterialOpti2", "VorritzsageLQ", true);
    P.Seitendruck = k.flag("MaterialOpti2", "Seitendruck", true);
    P.VorritzsageQ = k.flag("MaterialOpti2", "VorritzsageQ", true);
    P.Langsausrichter = k.flag("MaterialOpti2", "Langsausrichter", true);
    P.Abfallklappe = k.flag("MaterialOpti2", "Abfallklappe", true);
    P.Finger = k.flag("MaterialOpti2", "Finger", true);
    P.Beschickung = k.integer("MaterialOpti2", "Beschickung");
    P.maxSchnitthohe = k.wholeNumber("Maschine", "maxSchnitthohe");
    P.maxSchnittlange = k.wholeNumber("Maschine", "maxSchnittlange");
    P.maxSchnittbreite = k.wholeNumber("Maschine", "maxSchnittbreite");
    P.Sageblattstarke = k.number("Maschine", "Sageblattstarke");
    P.Stufenlos = k.flag("Maschine", "Stufenlos", true);
    static const char* const stufeKeys[8] = {"Stufe1", "Stufe2", "Stufe3", "Stufe4",
                                             "Stufe5", "Stufe6", "Stufe7", "Stufe8"};
    for (int i = 0; i < 8; ++i)
        P.Stufe[i + 1] = k.number("Maschine", stufeKeys[i]);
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
    P.Schnittstufe = std::min(k.integer("Auftrag", "Schnittstufe"), P.Schnitthohen);
    P.FSohneVorritzer = false;
    P.Festwert = 2;
    P.Zusatztext = "";
}

void LoadKonfigDefaults(const std::string& KonfigFile)
{
    const KonfigReader k(KonfigFile);

    // STDMaterial
    DefSTD.Nr = 0;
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
    DefMatParam.Minstuckzahl = k.integer("STDMaterial", "Minstuckzahl");

    // Reste
    DefRest.Nr = 0;
    DefRest.Lange = Currency();
    DefRest.Breite = Currency();
    DefRest.Stuck = k.integer("Reste", "Stuck");
    DefRest.ResStuck = k.integer("Reste", "ResStuck");
    const bool resteverwenden = k.flag("Reste", "Resteverwenden", true);
    DefRest.Resteverwenden = resteverwenden;
    DefMatParam.Resteverwenden = resteverwenden;
    // The remnant trims keep their fractions for the material.
    DefMatParam.RestBlinks = k.number("Reste", "Blinks");
    DefMatParam.RestBrechts = k.number("Reste", "Brechts");
    DefMatParam.RestBvorne = k.number("Reste", "Bvorne");
    DefMatParam.RestBhinten = k.number("Reste", "Bhinten");
    DefMatParam.RestLange = k.number("Reste", "Lange");
    DefMatParam.RestFlache = k.number("Reste", "Flache");
    DefMatParam.Restezuerst = k.flag("Reste", "Restezuerst", true);

    // Fullteile
    DefFullteil.Lange = k.number("Fullteile", "Lange");
    DefFullteil.Breite = k.number("Fullteile", "Breite");
    DefFullteil.MaxStuckzahl = k.integer("Fullteile", "MaxStuckzahl");
    DefFullteil.IstStuckzahl = k.integer("Fullteile", "IstStuckzahl");
    DefFullteil.Bezeichnung = k.text("Fullteile", "Bezeichnung");
    DefFullteil.Drehbar = k.flag("Fullteile", "Drehbar", true);
    const bool fverwenden = k.flag("Fullteile", "Fverwenden", true);
    DefFullteil.Fverwenden = fverwenden;
    DefMatParam.Fverwenden = fverwenden;

    // MaterialOpti1
    DefMatParam.Materialstarke = k.number("MaterialOpti1", "Materialstarke");
    DefMatParam.Nachschnittab = k.number("MaterialOpti1", "Nachschnittab");
    DefMatParam.Nachschnittmass = k.number("MaterialOpti1", "Nachschnittmass");
    DefMatParam.SPFSStreifenbreite = k.number("MaterialOpti1", "SPFSStreifenbreite");
    DefMatParam.SPFSSaumung = k.number("MaterialOpti1", "SPFSSaumung");
    DefMatParam.DefSchnittgeschwindigkeit = k.flag("MaterialOpti1", "DefSchnittgeschwindigkeit", true);
    DefMatParam.DefSagedrehzahl = k.flag("MaterialOpti1", "DefSagedrehzahl", true);
    DefMatParam.Anschnitt = k.integer("MaterialOpti1", "Anschnitt");
    DefMatParam.Optimierungsstufe = k.integer("MaterialOpti1", "Optimierungsstufe");
    DefMatParam.fachdrehen = k.integer("MaterialOpti1", "fachdrehen");
    DefMatParam.Softforming = k.flag("MaterialOpti1", "Softforming", true);
    DefMatParam.Restezusammen = k.flag("MaterialOpti1", "Restezusammen", true);
    DefMatParam.Abfallezusammen = k.flag("MaterialOpti1", "Abfallezusammen", true);
    DefMatParam.Plattensaumungaus = k.flag("MaterialOpti1", "Plattensaumungaus", true);
    DefMatParam.maxAbfalllange = k.number("MaterialOpti1", "maxAbfalllange");
    DefMatParam.verwertbareRestlange = k.number("MaterialOpti1", "verwertbareRestlange");

    // MaterialOpti2
    DefMatParam.Querausrichter = k.flag("MaterialOpti2", "Querausrichter", true);
    DefMatParam.Sageblattkuhlung = k.flag("MaterialOpti2", "Sageblattkuhlung", true);
    DefMatParam.VorritzsageLQ = k.flag("MaterialOpti2", "VorritzsageLQ", true);
    DefMatParam.Seitendruck = k.flag("MaterialOpti2", "Seitendruck", true);
    DefMatParam.VorritzsageQ = k.flag("MaterialOpti2", "VorritzsageQ", true);
    DefMatParam.Langsausrichter = k.flag("MaterialOpti2", "Langsausrichter", true);
    DefMatParam.Abfallklappe = k.flag("MaterialOpti2", "Abfallklappe", true);
    DefMatParam.Finger = k.flag("MaterialOpti2", "Finger", true);
    DefMatParam.Beschickung = k.integer("MaterialOpti2", "Beschickung");
    DefMatParam.Drehbarkeit = k.integer("MaterialOpti2", "Drehbarkeit");

    // Maschine
    DefMatParam.SagedrehzahlHS = k.wholeNumber("Maschine", "SagedrehzahlHS");
    DefMatParam.SagedrehzahlVS = k.wholeNumber("Maschine", "SagedrehzahlVS");

    // The order settings of a new order.
    LoadOrdParamDefaults(DefOrdParam, KonfigFile);

    // STDElement
    DefSTKL.Nr = 0;
    DefSTKL.Aufkb = "";
    DefSTKL.ElNr = k.integer("STDElement", "ElemNr");
    DefSTKL.AufPos = k.text("STDElement", "PosNr");
    DefSTKL.Plakb = k.text("STDElement", "Material");
    DefSTKL.Teilbez = k.text("STDElement", "Bezeichnung");
    DefSTKL.stuck = k.integer("STDElement", "STK");
    DefSTKL.Zuslange = k.number("STDElement", "Lange");
    DefSTKL.Zusbreite = k.number("STDElement", "Breite");
    DefSTKL.Kanten[KanteLinks].saum = k.number("STDElement", "Slinks");
    DefSTKL.Kanten[KanteRechts].saum = k.number("STDElement", "Srechts");
    DefSTKL.Kanten[KanteVorne].saum = k.number("STDElement", "Svorne");
    DefSTKL.Kanten[KanteHinten].saum = k.number("STDElement", "Shinten");
    DefSTKL.drehbar = k.flag("STDElement", "drehbar", true);
    DefSTKL.verwenden = k.flag("STDElement", "verwenden", true);
    DefSTKL.FSWZ = k.flag("STDElement", "FSWZ", true);

    STDBezLen = 20;
    STDBezNumeric = false;
}

void InitSTKL(TSTKL& Elem)
{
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

    Elem.Optlange = DefSTKL.Zuslange;
    Elem.Optbreite = DefSTKL.Zusbreite;

    Elem.Zahl1 = 1;
    Elem.Zahl2 = 1;
    for (TKante& kante : Elem.Kanten)
        kante.art = 2;
    if (Elem.verwenden) {
        for (int e : {KanteLinks, KanteRechts, KanteVorne, KanteHinten})
            Elem.Kanten[e].saum = DefSTKL.Kanten[e].saum;
    }
    Elem.KanteAusbGWHL = Elem.KanteAusbGWHR = Elem.KanteAusbGWVL = Elem.KanteAusbGWVR = 3;
    Elem.KanteAusbMV = Elem.KanteAusbMH = Elem.KanteAusbML = Elem.KanteAusbMR = 3;
    Elem.KanteAusbVL = Elem.KanteAusbHL = Elem.KanteAusbHR = Elem.KanteAusbVR = 1;
    Elem.OptStatus = true;
}

void CreateMatLists(TMatDat& Mat)
{
    Mat.Platten.clear();
    Mat.Reste.clear();
    Mat.Fullteile.clear();
}

void FreeMatLists(TMatDat& Mat)
{
    std::vector<TSTD>().swap(Mat.Platten);
    std::vector<TRest>().swap(Mat.Reste);
    std::vector<TFullteil>().swap(Mat.Fullteile);
}

void InitMatParam(TMatDat& Mat)
{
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
    for (auto& line : p.Info)
        line = "";
}

void InitSTDBoard(TSTD& Board)
{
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

} // namespace velto
