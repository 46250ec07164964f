#include "tests/support/kernel/ScriptedSteps.h"

namespace kalvitest {

using namespace kalvi;

// Stacks full-width strips along Y; each strip's height comes from the first open entry that fits
// the remaining length, and parts are then placed left to right inside it. Example: Lange 100,
// Breite 50, one entry 30x20 with 2 open gives a strip of 30 at y 0, parts at x 0 and 20, a REST_X
// 30x10 at x 40, and an ENDREST 70x50 at y 30. maxParts 0 means no limit.
double ScriptedSteps::Shelf(TOptiThread& T, const TArbListe& list, int32_t art, int32_t Lange, int32_t Breite,
                            TCounts& Offen, TGrafikListe& Plan, TCounts& Platziert, double& Verbrauch, int maxParts)
{
    const std::vector<TOptiTeil>& teile = (art == ART_FULLTEIL) ? T.ArbFullteile : T.ArbTeile;
    // Works on copies so that a failed attempt leaves the caller's counts untouched.
    TCounts offen = Offen, platziert = Platziert;
    TGrafikListe plan;
    TGrafikElement kopf = Element(ART_STREIFEN, Lange, Breite, 0, 0);
    plan.push_back(kopf);
    double wert = 0.0, verbrauch = 0.0;
    int placed = 0;
    int32_t y = 0;
    // First open entry that fits h <= maxH, w <= maxW, turned only when
    // rotatable; returns the entry index and its (h, w).
    auto pick = [&](int32_t maxH, int32_t maxW, int32_t& h, int32_t& w) -> int {
        for (size_t i = 0; i < list.size(); ++i) {
            const TArbEintrag& e = list[i];
            if (offen[e.Nr] <= 0)
                continue;
            if (e.Mass1 <= maxH && e.Mass2 <= maxW) {
                h = e.Mass1;
                w = e.Mass2;
                return static_cast<int>(i);
            }
            if (e.Drehbar == 1 && e.Mass2 <= maxH && e.Mass1 <= maxW) {
                h = e.Mass2;
                w = e.Mass1;
                return static_cast<int>(i);
            }
        }
        return -1;
    };
    for (;;) {
        if (maxParts > 0 && placed >= maxParts)
            break;
        int32_t h, w;
        if (pick(Lange - y, Breite, h, w) < 0)
            break;
        const int32_t streifen = h;
        plan.push_back(Element(ART_STREIFEN, streifen, Breite, 0, y));
        int32_t x = 0;
        for (;;) {
            if (maxParts > 0 && placed >= maxParts)
                break;
            const int i = pick(streifen, Breite - x, h, w);
            if (i < 0)
                break;
            const TArbEintrag& e = list[i];
            TGrafikElement t = Element(art, h, w, x, y);
            t.Index = e.Nr;
            t.Wert = teile[e.Nr].Gewicht;
            plan.push_back(t);
            // The part's column below a shorter part becomes a REST_Y area.
            if (h < streifen)
                plan.push_back(Element(ART_REST_Y, streifen - h, w, x, y + h));
            --offen[e.Nr];
            ++platziert[e.Nr];
            wert += teile[e.Nr].Gewicht;
            ++placed;
            x += w;
        }
        if (x < Breite)
            plan.push_back(Element(ART_REST_X, streifen, Breite - x, x, y));
        y += streifen;
        AddTo(verbrauch, Area(streifen, Breite));
    }
    if (y < Lange)
        plan.push_back(Element(ART_ENDREST, Lange - y, Breite, 0, y));
    // Nothing of positive weight placed: Offen, Platziert and Plan stay as given, and Verbrauch is
    // the whole rectangle.
    if (!(wert > 0.0)) {
        Verbrauch = static_cast<double>(Area(Lange, Breite));
        return 0.0;
    }
    Offen = offen;
    Platziert = platziert;
    Plan = std::move(plan);
    Verbrauch = verbrauch;
    return wert;
}

double ScriptedSteps::BuildBoardPattern(TOptiThread& T, int32_t Lange, int32_t Breite, TCounts& Offen,
                                        TGrafikListe& Plan, TCounts& Platziert, const TPatternSettings& S,
                                        double& Verbrauch, int32_t& Tiefe)
{
    // Offen is captured as on entry, before the hook or Shelf changes it.
    PatternCall call{Lange, Breite, S, Offen, 0.0};
    double v;
    Tiefe = 0;
    if (Pattern) {
        v = Pattern(T, Lange, Breite, Offen, Plan, Platziert, S, Verbrauch, Tiefe);
    } else {
        // Options "00000001" select the Unpassend lists, and Getauscht selects the B lists.
        const bool unpassend = S.Optionen == TOptionString("00000001");
        const TArbListe& list =
            unpassend ? (S.Getauscht ? T.UnpassendB : T.Unpassend) : (S.Getauscht ? T.TeileB1 : T.TeileA1);
        v = Shelf(T, list, ART_TEIL, Lange, Breite, Offen, Plan, Platziert, Verbrauch, MaxPartsPerRect);
    }
    call.Result = v;
    Calls.push_back(std::move(call));
    return v;
}

double ScriptedSteps::FillWithFillerParts(TOptiThread& T, TCounts& FullOffen, TGrafikListe& Plan,
                                          TCounts& FullPlatziert, const TPatternSettings& S, int32_t&)
{
    if (!FillFillers || FullOffen.empty() || !S.FullFlag)
        return 0.0;
    // Only the first end rest with positive length is filled; Shelf's own header is dropped and
    // its elements are shifted down by the rest's Y.
    for (size_t i = 1; i < Plan.size(); ++i) {
        if (Plan[i].Art != ART_ENDREST || Plan[i].Lange <= 0)
            continue;
        const TGrafikElement rest = Plan[i];
        TGrafikListe fill;
        double verbrauch = 0.0;
        const double v = Shelf(T, S.Getauscht ? T.FullB1 : T.FullA1, ART_FULLTEIL, rest.Lange, rest.Breite,
                               FullOffen, fill, FullPlatziert, verbrauch, 0);
        // Shelf commits nothing on failure, so FullOffen and Plan stay unchanged here.
        if (!(v > 0.0))
            return 0.0;
        // The end rest is kept with length 0 so its room counts as used.
        Plan[i].Lange = 0;
        for (size_t e = 1; e < fill.size(); ++e) {
            fill[e].Y += rest.Y;
            Plan.push_back(fill[e]);
        }
        return v;
    }
    return 0.0;
}

double ScriptedSteps::AnalysePlan(TOptiThread& T, int32_t PlattenIndex, uint8_t& Gedreht, TGrafikListe& Plan)
{
    ++AnalyseCalls;
    if (OnAnalyse)
        OnAnalyse(T, Plan);
    const TOptiDat& j = *T.Job;
    const TOptiPlatte& p = T.ArbPlatten[PlattenIndex];
    auto raise = [&](int32_t r) { return j.Besaumung > 0 ? std::max(r, j.Besaumbreite / 2) : r; };
    const bool turned = Gedreht != 0;
    // With trimming on, the leading margin is raised to at least half of Besaumbreite.
    const int32_t lead = raise(turned ? p.RandL1 : p.RandB2);
    TGrafikListe out;
    TGrafikElement kopf = Plan[0];
    kopf.Lange = (turned ? p.Lange : p.Breite) + j.Schnittbreite;
    kopf.Breite = (turned ? p.Breite : p.Lange) + j.Schnittbreite;
    out.push_back(kopf);
    for (size_t i = 1; i < Plan.size(); ++i) {
        TGrafikElement e = Plan[i];
        // End rests, columns and empty rest areas are dropped; every other element moves down by
        // the leading margin and loses its turn flag.
        if (e.Art == ART_ENDREST || e.Art == ART_SPALTE)
            continue;
        if ((e.Art == ART_REST_X || e.Art == ART_REST_Y || e.Art == ART_NUTZREST) && (e.Lange <= 0 || e.Breite <= 0))
            continue;
        e.Y += lead;
        e.Gedreht = 0;
        out.push_back(e);
    }
    Plan = std::move(out);
    return 0.0;
}

int32_t ScriptedSteps::RepeatCount(TOptiThread& T, int32_t Anzahl, TGrafikListe& Plan)
{
    RepeatRequests.push_back(Anzahl);
    // Without a Repeat hook the requested count passes through unchanged.
    return Repeat ? Repeat(T, Anzahl, Plan) : Anzahl;
}

} // namespace kalvitest
