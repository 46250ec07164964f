#include "common/Defaults.h"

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
    Currency number(const char* section, const char* key) const
    {
        const double v = ReadIniFloat(section, key, file_, 0.0);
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
    DefOrdParam.Resteverwenden = resteverwenden;
    // The remnant trims keep their fractions for the material and lose them
    // for the order settings (read there as integers).
    DefMatParam.RestBlinks = k.number("Reste", "Blinks");
    DefMatParam.RestBrechts = k.number("Reste", "Brechts");
    DefMatParam.RestBvorne = k.number("Reste", "Bvorne");
    DefMatParam.RestBhinten = k.number("Reste", "Bhinten");
    DefOrdParam.RestBlinks = k.wholeNumber("Reste", "Blinks");
    DefOrdParam.RestBrechts = k.wholeNumber("Reste", "Brechts");
    DefOrdParam.RestBvorne = k.wholeNumber("Reste", "Bvorne");
    DefOrdParam.RestBhinten = k.wholeNumber("Reste", "Bhinten");
    DefMatParam.RestLange = DefOrdParam.RestLange = k.number("Reste", "Lange");
    DefMatParam.RestFlache = DefOrdParam.RestFlache = k.number("Reste", "Flache");
    DefMatParam.Restezuerst = DefOrdParam.Restezuerst = k.flag("Reste", "Restezuerst", true);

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
    DefOrdParam.Fverwenden = fverwenden;

    // MaterialOpti1
    DefMatParam.Materialstarke = k.number("MaterialOpti1", "Materialstarke");
    DefMatParam.Nachschnittab = DefOrdParam.Nachschnittab = k.number("MaterialOpti1", "Nachschnittab");
    DefMatParam.Nachschnittmass = k.number("MaterialOpti1", "Nachschnittmass");
    DefMatParam.SPFSStreifenbreite = DefOrdParam.SPFSStreifenbreite =
        k.number("MaterialOpti1", "SPFSStreifenbreite");
    DefMatParam.SPFSSaumung = DefOrdParam.SPFSSaumung = k.number("MaterialOpti1", "SPFSSaumung");
    DefMatParam.DefSchnittgeschwindigkeit = DefOrdParam.DefSchnittgeschwindigkeit =
        k.flag("MaterialOpti1", "DefSchnittgeschwindigkeit", true);
    DefMatParam.DefSagedrehzahl = DefOrdParam.DefSagedrehzahl = k.flag("MaterialOpti1", "DefSagedrehzahl", true);
    DefMatParam.Anschnitt = DefOrdParam.Anschnitt = k.integer("MaterialOpti1", "Anschnitt");
    DefMatParam.Optimierungsstufe = DefOrdParam.Optimierungsstufe = k.integer("MaterialOpti1", "Optimierungsstufe");
    DefMatParam.fachdrehen = DefOrdParam.fachdrehen = k.integer("MaterialOpti1", "fachdrehen");
    DefMatParam.Softforming = k.flag("MaterialOpti1", "Softforming", true);
    DefMatParam.Restezusammen = k.flag("MaterialOpti1", "Restezusammen", true);
    DefMatParam.Abfallezusammen = k.flag("MaterialOpti1", "Abfallezusammen", true);
    DefMatParam.Plattensaumungaus = DefOrdParam.Plattensaumungaus = k.flag("MaterialOpti1", "Plattensaumungaus", true);
    DefMatParam.maxAbfalllange = DefOrdParam.maxAbfalllange = k.number("MaterialOpti1", "maxAbfalllange");
    DefMatParam.verwertbareRestlange = DefOrdParam.verwertbareRestlange =
        k.number("MaterialOpti1", "verwertbareRestlange");
    DefOrdParam.Plattenstapel = k.integer("MaterialOpti1", "Plattenstapel");
    DefOrdParam.Materialparameterverwenden = k.flag("MaterialOpti1", "Materialparameterverwenden", true);

    // MaterialOpti2
    DefMatParam.Querausrichter = DefOrdParam.Querausrichter = k.flag("MaterialOpti2", "Querausrichter", true);
    DefMatParam.Sageblattkuhlung = DefOrdParam.Sageblattkuhlung = k.flag("MaterialOpti2", "Sageblattkuhlung", true);
    DefMatParam.VorritzsageLQ = DefOrdParam.VorritzsageLQ = k.flag("MaterialOpti2", "VorritzsageLQ", true);
    DefMatParam.Seitendruck = DefOrdParam.Seitendruck = k.flag("MaterialOpti2", "Seitendruck", true);
    DefMatParam.VorritzsageQ = DefOrdParam.VorritzsageQ = k.flag("MaterialOpti2", "VorritzsageQ", true);
    DefMatParam.Langsausrichter = DefOrdParam.Langsausrichter = k.flag("MaterialOpti2", "Langsausrichter", true);
    DefMatParam.Abfallklappe = DefOrdParam.Abfallklappe = k.flag("MaterialOpti2", "Abfallklappe", true);
    DefMatParam.Finger = DefOrdParam.Finger = k.flag("MaterialOpti2", "Finger", true);
    DefMatParam.Beschickung = DefOrdParam.Beschickung = k.integer("MaterialOpti2", "Beschickung");
    DefMatParam.Drehbarkeit = k.integer("MaterialOpti2", "Drehbarkeit");

    // Maschine
    DefMatParam.SagedrehzahlHS = k.wholeNumber("Maschine", "SagedrehzahlHS");
    DefMatParam.SagedrehzahlVS = k.wholeNumber("Maschine", "SagedrehzahlVS");
    DefOrdParam.maxSchnitthohe = k.wholeNumber("Maschine", "maxSchnitthohe");
    DefOrdParam.maxSchnittlange = k.wholeNumber("Maschine", "maxSchnittlange");
    DefOrdParam.maxSchnittbreite = k.wholeNumber("Maschine", "maxSchnittbreite");
    DefOrdParam.Sageblattstarke = k.number("Maschine", "Sageblattstarke");
    DefOrdParam.Stufenlos = k.flag("Maschine", "Stufenlos", true);
    static const char* const stufeKeys[8] = {"Stufe1", "Stufe2", "Stufe3", "Stufe4",
                                             "Stufe5", "Stufe6", "Stufe7", "Stufe8"};
    for (int i = 0; i < 8; ++i)
        DefOrdParam.Stufe[i + 1] = k.number("Maschine", stufeKeys[i]);
    DefOrdParam.Schnitthohen = k.integer("Maschine", "Schnitthohen", 8);
    DefOrdParam.maxGehrungswinkel = k.number("Maschine", "maxGehrungswinkel");

    // Auftrag
    DefOrdParam.Serienfaktor = k.integer("Auftrag", "Serienfaktor");
    DefOrdParam.Bezeichnungsliste = k.flag("Auftrag", "Bezeichnungsliste", true);
    DefOrdParam.Kantenliste = k.flag("Auftrag", "Kantenliste", true);
    DefOrdParam.Belagsliste = k.flag("Auftrag", "Belagsliste", true);
    DefOrdParam.Restlage = k.integer("Auftrag", "Restlage");
    DefOrdParam.Zuschnittetiketten = k.flag("Auftrag", "Zuschnittetiketten", false);
    DefOrdParam.Formatschnittetiketten = k.flag("Auftrag", "Formatschnittetiketten", false);
    DefOrdParam.Restetiketten = k.flag("Auftrag", "Restetiketten", false);
    // Integers here, Booleans of the same name in MaterialOpti1.
    DefOrdParam.Restezusammen = k.integer("Auftrag", "Restezusammen");
    DefOrdParam.Abfallezusammen = k.integer("Auftrag", "Abfallezusammen");
    DefOrdParam.SVElemente = k.flag("Auftrag", "SVElemente", true);
    DefOrdParam.Ausschieben = k.flag("Auftrag", "Ausschieben", true);
    DefOrdParam.Grundstellung = k.flag("Auftrag", "Grundstellung", true);
    DefOrdParam.ErsterStreifenzuerst = k.flag("Auftrag", "ErsterStreifenzuerst", true);
    DefOrdParam.Festwert = 2;
    DefOrdParam.Zusatztext = "";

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
