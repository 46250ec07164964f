// What one row of an input becomes: an element with its edges, grooves,
// windows and composite block, and the material with the board the row
// gives.
#include "exchange/ImportRun.h"
#include "exchange/ImportRunShared.h"

#include "common/Defaults.h"
#include "common/Language.h"
#include "common/LineReader.h"
#include "common/Units.h"

namespace velto {

namespace {

// The edge-kind rule of one side.
void applyEdgeKind(TKante& Kante, const std::string& KindText, int32_t& AusbM)
{
    const std::string kind = KindText.empty() ? std::string("0") : KindText;
    if (Kante.kb.empty()) {
        Kante.art = 1;
        AusbM = 3;
    } else if (kind == "2" || kind[0] == 'U') {
        Kante.art = 2;
        AusbM = 1;
    } else {
        Kante.art = 1;
        AusbM = 2;
    }
}

} // namespace

bool TImportRun::readElementLine(std::string& Why)
{
    // What the row counts for when it is dropped: its material (the
    // material step takes it) and its finished size. A row without a
    // finished size is dropped, and nothing else of it is kept (the notes on
    // its other values neither), so the rest is read only for a row that is
    // taken: a damaged input of a million lines that are no rows is read at
    // the cost of these three fields a line. A size that is read at all
    // holds no number beyond its range, so reading it first adds no note.
    const ShortString<63> plakb(SafeFileName(value(IFPlakb)));
    const Currency zuslange = curr(IFZuslange);
    const Currency zusbreite = curr(IFZusbreite);
    if (zuslange.raw == 0 || zusbreite.raw == 0) {
        lastPlakb_ = plakb.str();
        haveElement_ = true;
        // An element without a finished size is dropped, and its block with
        // it: the next element takes its number, so the block would name the
        // wrong element.
        Why.clear();
        for (int f : {IFZuslange, IFZusbreite})
            if ((f == IFZuslange ? zuslange : zusbreite).raw == 0)
                Why += (Why.empty() ? "" : "; ") + zeroSizeReason(f);
        return false;
    }

    auto elem = std::make_unique<TSTKL>();
    TSTKL& E = *elem;
    InitSTKL(E);
    E.Nr = static_cast<int32_t>(elemente_.size() + 1);

    E.Aufkb = SafeFileName(value(IFAufkb));
    E.Plakb = plakb;
    E.Auftrag = value(IFAuftrag);
    E.ElNr = integer(IFElnr);
    E.stuck = integer(IFStuck);
    E.Zuslange = zuslange;
    E.Zusbreite = zusbreite;
    E.Optlange = curr(IFOptlange);
    E.Optbreite = curr(IFOptbreite);
    E.drehbar = TextToBool(value(IFDrehbar));
    E.OptStatus = TextToBool(value(IFOptStatus));
    E.Teilbez = value(IFTeilbez);

    struct Side {
        int kante;
        int32_t TSTKL::*ausbM;
    };
    const Side sides[4] = {{KanteVorne, &TSTKL::KanteAusbMV}, {KanteHinten, &TSTKL::KanteAusbMH},
                           {KanteLinks, &TSTKL::KanteAusbML}, {KanteRechts, &TSTKL::KanteAusbMR}};
    for (int s = 0; s < 4; ++s) {
        const int base = IFKantevkb + 6 * s;
        TKante& K = E.Kanten[static_cast<std::size_t>(sides[s].kante)];
        K.kb = value(base);
        K.info = value(base + 1);
        applyEdgeKind(K, value(base + 2), E.*(sides[s].ausbM));
        K.dicke = curr(base + 3);
        K.saum = curr(base + 4);
        K.Ub = curr(base + 5);
    }

    E.Belagikb = value(IFBelagikb);
    E.Belagakb = value(IFBelagakb);
    E.AufPos = value(IFAufpos);
    E.Zusinfo = value(IFZusinfo);
    E.KanteAusbVL = integer(IFKanteAusbVL);
    E.KanteAusbVR = integer(IFKanteAusbVR);
    E.KanteAusbHL = integer(IFKanteAusbHL);
    E.KanteAusbHR = integer(IFKanteAusbHR);
    E.Gehrung1L = curr(IFGehrung1L);
    E.Gehrung1Q = curr(IFGehrung1Q);
    E.Gehrung2L = curr(IFGehrung2L);
    E.Gehrung2Q = curr(IFGehrung2Q);
    E.Gehrung3L = curr(IFGehrung3L);
    E.Gehrung3Q = curr(IFGehrung3Q);
    E.Gehrung4L = curr(IFGehrung4L);
    E.Gehrung4Q = curr(IFGehrung4Q);
    E.GWlinks = curr(IFGWlinks);
    E.GWrechts = curr(IFGWrechts);
    E.GWvorne = curr(IFGWvorne);
    E.GWhinten = curr(IFGWhinten);
    // Corner angles: back-left, back-right, front-right, front-left.
    E.GWEcke2 = curr(IFGWhili);
    E.GWEcke3 = curr(IFGWhire);
    E.GWEcke4 = curr(IFGWvore);
    E.GWEcke1 = curr(IFGWvoli);
    E.TInfo1 = value(IFTInfo1);
    E.TInfo2 = value(IFTInfo2);
    E.EtikTyp = integer(IFEtikTyp);
    E.FSWZ = DefSTKL.FSWZ;

    const bool separated = !inputSeparator().empty();

    // Grooves: a count, then eight values per groove.
    const TImpDat& nd = stklDef_[IFNutDaten];
    E.Nuten.clear();
    if (nd.Column > 0) {
        const int n = countOf(currOf(GetSubFieldValue(nd, 0, 2), nd.Name), nd);
        int off = separated ? 1 : 3;
        auto next = [&](int width, int step) {
            const Currency v = currOf(GetSubFieldValue(nd, off, width), nd.Name);
            off += separated ? 1 : step;
            return v;
        };
        // An integer of a groove: the integer part of the value divided by
        // the factor; one beyond 32 bits reads as 0.
        auto whole = [&](int width, int step) {
            const Currency v = next(width, step);
            const int64_t i = intPartOf(v, nd);
            if (i >= INT32_MIN && i <= INT32_MAX)
                return static_cast<int32_t>(i);
            valueNotes_.push_back(nd.Name + " " + std::to_string(i) + " " + texts_.Zahlbereich);
            return int32_t{0};
        };
        for (int g = 0; g < n; ++g) {
            TNut nut;
            nut.NutArt = whole(1, 2);
            nut.NutWert2 = next(6, 7);
            nut.NutWert1 = next(6, 7);
            nut.NutWert4 = next(6, 7);
            nut.NutWert3 = next(6, 7);
            nut.NutWert6 = next(6, 7);
            nut.NutZahl = whole(4, 5);
            nut.NutWert5 = next(6, 7);
            E.Nuten.push_back(nut);
        }
        E.NutDaten = !E.Nuten.empty();
    }

    // Windows: a count, then four lengths per window; an element has five
    // window slots, further windows are ignored.
    const TImpDat& fd = stklDef_[IFFensterDaten];
    if (fd.Column > 0) {
        const int n = countOf(currOf(GetSubFieldValue(fd, 0, 2), fd.Name), fd);
        if (n > 0) {
            int off = separated ? 1 : 3;
            for (int w = 0; w < n && w < static_cast<int>(E.Fenster.size()); ++w) {
                Currency* vals[4] = {&E.Fenster[static_cast<std::size_t>(w)].FensterWert1,
                                     &E.Fenster[static_cast<std::size_t>(w)].FensterWert2,
                                     &E.Fenster[static_cast<std::size_t>(w)].FensterWert3,
                                     &E.Fenster[static_cast<std::size_t>(w)].FensterWert4};
                for (Currency* v : vals) {
                    *v = currOf(GetSubFieldValue(fd, off, 6), fd.Name);
                    off += separated ? 1 : 7;
                }
            }
            E.FensterDaten = true;
        }
    }

    E.verwenden = false;
    for (int k : {KanteVorne, KanteHinten, KanteLinks, KanteRechts})
        if (E.Kanten[static_cast<std::size_t>(k)].saum.raw > 0)
            E.verwenden = true;
    if (!E.Nuten.empty() || E.FensterDaten)
        E.verwenden = true;

    // A composite block: a member count, then 48 positions per member.
    std::unique_ptr<TBlock> block;
    const TImpDat& bd = stklDef_[IFBlockDaten];
    if (bd.Column > 0) {
        const int W = bd.Length;
        const int n = countOf(currOf(GetSubFieldValue(bd, 0, W), bd.Name), bd);
        if (n > 0) {
            block = std::make_unique<TBlock>();
            block->Material = E.Plakb.str();
            int off = W;
            auto next = [&](int width, int step) {
                const std::string v = GetSubFieldValue(bd, off, width);
                off += step;
                return v;
            };
            auto length = [&](int width, int step) { return currOf(next(width, step), bd.Name); };
            auto whole = [&](int width, int step) { return intOf(next(width, step), bd.Name); };
            for (int m = 0; m < n; ++m) {
                block->Nr = whole(4, 5);
                block->Lange = length(6, 7);
                block->Breite = length(6, 7);
                block->Stuck = whole(4, 5);
                block->Kante1 = whole(1, 2) == 1;
                block->Kante2 = whole(1, 2) == 1;
                block->Kante3 = whole(1, 2) == 1;
                block->Kante4 = whole(1, 2) == 1;
                TBlockTeil t;
                t.BlockNr = block->Nr;
                t.TeilNr = E.Nr;
                t.AufPos = E.AufPos.str();
                t.Drehbar = E.drehbar;
                t.Optlange = E.Optlange;
                t.Optbreite = E.Optbreite;
                t.MemberNr = static_cast<int32_t>(block->Teile.size() + 1);
                t.Lange = length(6, 7);
                t.Breite = length(6, 7);
                t.Schalter = whole(1, 2) == 1;
                block->Teile.push_back(t);
            }
            for (TBlockTeil& t : block->Teile)
                t.BlockNr = block->Nr;
        }
    }

    lastPlakb_ = E.Plakb.str();
    haveElement_ = true;
    if (block)
        blocke_.push_back(std::move(block));
    elemente_.push_back(std::move(elem));
    ++builtRecords_;
    elementRows_.push_back(row_);
    return true;
}

// The field's text as the row gives it, before the definition's factor.
std::string TImportRun::unscaledValue(const TImpDat& Def, const std::string* Default) const
{
    TImpDat unscaled = Def;
    unscaled.Factor = Currency::fromInt(1);
    return fieldValue(unscaled, Default);
}

std::string TImportRun::zeroSizeReason(int Field) const
{
    const TImpDat& d = stklDef_[static_cast<std::size_t>(Field)];
    const std::string* def = &stklDefaults_[static_cast<std::size_t>(Field)];
    const std::string text = unscaledValue(d, def);
    const std::string scaled = fieldValue(d, def);
    Currency parsed;
    if (beyondCurrency(text) || beyondCurrency(scaled))
        return d.Name + " " + (beyondCurrency(text) ? text : scaled) + " " + texts_.Zahlbereich;
    if (text.empty())
        return d.Name + " " + texts_.Fehlt;
    if (!TryTextToCurr(text, parsed))
        return d.Name + " \"" + text + "\" " + texts_.KeineZahl;
    return d.Name + " " + texts_.IstNull;
}

void TImportRun::readMaterialLine(bool HaveMaterialList)
{
    std::string name;
    if (HaveMaterialList)
        name = SafeFileName(matValue(IMMAufkb));
    if (name.empty() || !HaveMaterialList) {
        // A material-list line without a name before any element has no
        // material to belong to.
        if (!haveElement_)
            return;
        name = lastPlakb_;
    }
    TMaterialEntry* entry = findMaterial(name);
    if (!entry) {
        auto m = std::make_unique<TMOrd>();
        m->Material = name;
        m->Materialstarke = matCurr(IMDicke);
        m->Zustand = -1;
        m->Kennzahl = 1;
        entry = &materialIndex_[sameTextKey(m->Material.str())];
        entry->Mat = m.get();
        materialien_.push_back(std::move(m));
        ++builtRecords_;
    }
    TMOrd* mat = entry->Mat;

    // The sizes of the material's boards are kept beside it, so that a long
    // list of boards is not searched for every line.
    const Currency L = matCurr(IMLange);
    const Currency W = matCurr(IMBreite);
    if (entry->Sizes.count({L.raw, W.raw})
        || (L.raw == 0 && W.raw == 0 && entry->Sizes.count({DefSTD.Lange.raw, DefSTD.Breite.raw})))
        return;
    auto orDef = [](Currency v, Currency d) { return v.raw == 0 ? d : v; };
    TSTD b;
    b.Nr = static_cast<int32_t>(mat->Platten.size() + 1);
    b.Lange = orDef(L, DefSTD.Lange);
    b.Breite = orDef(W, DefSTD.Breite);
    const int stuck = matInt(IMMStuck);
    b.Stuck = stuck == 0 ? DefSTD.Stuck : Currency::fromInt(stuck);
    b.Bezeichnung = DefSTD.Bezeichnung;
    b.Prioritat = 100;
    b.Blinks = orDef(matCurr(IMBeslinks), DefSTD.Blinks);
    b.Brechts = orDef(matCurr(IMBesrechts), DefSTD.Brechts);
    b.Bhinten = orDef(matCurr(IMBeshinten), DefSTD.Bhinten);
    b.Bvorne = orDef(matCurr(IMBesvorne), DefSTD.Bvorne);
    b.STDverwenden = true;
    mat->Platten.push_back(b);
    ++builtRecords_;
    entry->Sizes.insert({b.Lange.raw, b.Breite.raw});
    mat->Drehbarkeit = matInt(IMMDrehbar) == 1 ? 1 : 0;
}

TImportRun::TMaterialEntry* TImportRun::findMaterial(const std::string& Name)
{
    const auto m = materialIndex_.find(sameTextKey(Name));
    return m == materialIndex_.end() ? nullptr : &m->second;
}

void TImportRun::indexMaterials()
{
    materialIndex_.clear();
    for (const auto& m : materialien_) {
        TMaterialEntry& e = materialIndex_[sameTextKey(m->Material.str())];
        if (e.Mat)
            continue; // a later namesake: the first one is found, as a search in list order finds it
        e.Mat = m.get();
        for (const TSTD& b : m->Platten)
            e.Sizes.insert({b.Lange.raw, b.Breite.raw});
    }
}

} // namespace velto
