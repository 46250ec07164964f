// The filler-part pattern generator and the fill of a plan's leftover areas
// with filler parts.
#include "kernel/FillerParts.h"

#include "kernel/BoardPattern.h"
#include "kernel/OptiThread.h"
#include "kernel/StepSupport.h"

namespace kalvi {

double BuildFillerPattern(TOptiThread& T, int32_t Lange, int32_t Breite, TCounts& Offen, TGrafikListe& Plan,
                          TCounts& Platziert, const TPatternSettings& S, double& Verbrauch, int32_t& Tiefe)
{
    // The board's search on the filler lists. The builders' group phases
    // start at level 100, above every group, so only their closing fills
    // place pieces; large parts are always repeated across a row; the
    // priority lists are empty, so position 8 compares like the others.
    TPatternSource Q;
    Q.Listen = {&T.FullA1, &T.FullAD1, &T.FullA2, &T.FullAD2, &T.FullAG, &T.FullADG,
                &T.FullB1, &T.FullBD1, &T.FullB2, &T.FullBD2, &T.FullBG, &T.FullBDG};
    Q.Unpassend = {&T.FullUnpassend, &T.FullUnpassendD, &T.FullUnpassendB, &T.FullUnpassendBD};
    Q.Teile = &T.ArbFullteile;
    Q.Pool = &T.FullOffen;
    Q.Gross = true;
    Q.ErsteGruppe = 100;
    Q.ErsteStreifenJePosition = true;
    Q.Prioritat = false;
    return BuildPattern(T, Lange, Breite, Offen, Plan, Platziert, S, Verbrauch, Tiefe, Q);
}

double FillWithFillerParts(TOptiThread& T, TCounts& FullOffen, TGrafikListe& Plan, TCounts& FullPlatziert,
                           const TPatternSettings& S, int32_t& Tiefe, const TFillerPattern& Muster)
{
    if (FullOffen.empty() || Plan.empty())
        return 0.0;
    const TFillerPattern gen = Muster ? Muster : TFillerPattern(&BuildFillerPattern);
    const int32_t modus = T.Job->Modus;
    TPatternSettings s = S;
    s.FullFlag = true;

    TGrafikListe neu;
    neu.reserve(Plan.size() + 16);
    TCounts work, platziert;
    TGrafikListe kand;
    auto fill = [&](const TGrafikElement& area, const TOptionString& opt, double& verbrauch, int32_t& tiefe) {
        work = FullOffen;
        platziert.assign(FullPlatziert.size(), 0);
        kand = FreshPlan(area.Lange, area.Breite);
        s.Optionen = opt;
        s.LangeSchwelle = area.Lange;
        return gen(T, area.Lange, area.Breite, work, kand, platziert, s, verbrauch, tiefe);
    };
    {
        TJobFieldGuard trim(T.Job->Besaumung, 0);
        const TOptionString alle("11111110");
        for (size_t i = 0; i < Plan.size(); ++i) {
            const TGrafikElement area = Plan[i];
            neu.push_back(area);
            if (i == 0 || !IsArea(area.Art) || area.Lange <= 0 || area.Breite <= 0)
                continue;
            double verbrauch = 0.0;
            int32_t tiefe = 0;
            const double v = fill(area, alle, verbrauch, tiefe);
            if (!(v > 0.0) || (modus < 2 && !OneRowFill(kand, area.Lange)))
                continue;
            // InsertFillerPlan: the fill replaces the area.
            neu.pop_back();
            for (const TGrafikElement& c : kand) {
                if (c.Art != ART_TEIL && !IsAreaOrLeftover(c.Art))
                    continue;
                TGrafikElement e = c;
                e.X += area.X;
                e.Y += area.Y;
                if (e.Art == ART_TEIL)
                    e.Art = ART_FULLTEIL;
                else if (e.Art == ART_ENDREST)
                    e.Art = ART_REST_Y;
                neu.push_back(e);
            }
            FullOffen = work;
            AddCounts(FullPlatziert, platziert);
            if (modus >= 2)
                Tiefe = std::min(Tiefe, tiefe - 1);
        }
    }
    double result = 0.0;
    if (S.FullFlag) {
        for (size_t i = 1; i < neu.size(); ++i) {
            if (neu[i].Art != ART_ENDREST)
                continue;
            if (neu[i].Lange > 0) {
                const TGrafikElement rest = neu[i];
                double verbrauch = 0.0;
                int32_t tiefe = 0;
                const double v = fill(rest, S.Optionen, verbrauch, tiefe);
                if (v > 0.0) {
                    neu[i].Lange = 0;
                    // The leftover lies at the rectangle's X; its X is added
                    // with its Y so a fill can never land beside it.
                    for (size_t k = 1; k < kand.size(); ++k) {
                        TGrafikElement e = kand[k];
                        e.X += rest.X;
                        e.Y += rest.Y;
                        if (e.Art == ART_TEIL)
                            e.Art = ART_FULLTEIL;
                        neu.push_back(e);
                    }
                    FullOffen = work;
                    AddCounts(FullPlatziert, platziert);
                    result = v;
                    Tiefe = std::min(Tiefe, tiefe - 1);
                }
            }
            break;
        }
    }
    Plan = std::move(neu);
    DropEmptyAreas(Plan);
    return result;
}

} // namespace kalvi
