// The filler-part pattern generator and the fill of a plan's leftover areas
// with filler parts.
#include "kernel/FillerParts.h"

#include "kernel/BoardPattern.h"
#include "kernel/PatternWork.h"
#include "kernel/StepSupport.h"
#include "kernel/StripBuilders.h"

namespace kalvi {

namespace {

// The search of BuildFillerPattern. It differs from the board pattern
// generator's only where filler parts differ: the first strip count is set
// again at every pass 1 of positions 2 to 8, and position 8 compares like
// the others (the priority lists are empty).
struct FillerSearch {
    TOptiThread& T;
    TPatternWork& W;
    const int32_t L, B;
    const TCounts& offen;
    TGrafikListe& plan;
    const TPatternSettings& S;
    double& verbrauch;
    int32_t& tiefe;

    double bestWert = 0.0, bestRest = 0.0;
    int32_t bestFlachen = 0, bestS = 0;
    int32_t ersteStreifen = 0, passStreifen = 0;

    static int32_t StripCount(const TGrafikListe& p)
    {
        int32_t c = 0;
        for (size_t i = 1; i < p.size(); ++i)
            if (p[i].Art == ART_STREIFEN || p[i].Art == ART_SPALTE)
                ++c;
        return c;
    }

    void Compare(double wert, double cons, int32_t res, int32_t s)
    {
        if (!(wert > 0.0))
            return;
        const TOptiDat& j = *T.Job;
        const int32_t k = j.Schnittbreite;
        int32_t flachen = 0;
        double rest = 0.0;
        for (const TGrafikElement& e : W.Kandidat) {
            if (e.Art != ART_REST_X && e.Art != ART_REST_Y)
                continue;
            ++flachen;
            const int32_t l = e.Lange - k, w = e.Breite - k;
            bool size;
            if (j.RestQuer == 0)
                size = (l >= j.MinRestBreite && w >= j.MinRestLange) || (l >= j.MinRestLange && w >= j.MinRestBreite);
            else if (!S.Getauscht)
                size = l >= j.MinRestBreite && w >= j.MinRestLange;
            else
                size = l >= j.MinRestLange && w >= j.MinRestBreite;
            const Ext a = Area(l, w);
            if (size && a >= static_cast<Ext>(j.MinRestFlache))
                AddTo(rest, a);
        }
        cons = static_cast<double>(static_cast<Ext>(cons) - static_cast<Ext>(rest));
        bool keep;
        if (R7(wert) != R7(bestWert))
            keep = R7(wert) > R7(bestWert);
        else if (R7(cons) != R7(verbrauch))
            keep = R7(cons) < R7(verbrauch);
        else if (R7(rest) != R7(bestRest))
            keep = R7(rest) > R7(bestRest);
        else
            keep = res > tiefe || flachen < bestFlachen || (flachen == bestFlachen && s > bestS);
        if (keep) {
            W.BestOffen = W.WorkOffen;
            W.BestPlatziert = W.WorkPlatziert;
            plan.clear();
            plan.push_back(W.Kandidat[0]);
            for (size_t i = 1; i < W.Kandidat.size(); ++i)
                if (W.Kandidat[i].Art != ART_SPALTE)
                    plan.push_back(W.Kandidat[i]);
            bestWert = wert;
            verbrauch = cons;
            tiefe = res;
            bestS = s;
            bestRest = rest;
            bestFlachen = flachen;
        }
        passStreifen = StripCount(W.Kandidat);
    }

    void Evaluate(int position, int32_t variante, uint8_t pass, int32_t s)
    {
        W.Kandidat.resize(1);
        W.WorkPlatziert.assign(offen.size(), 0);
        W.WorkOffen = offen;
        double cons = 0.0;
        int32_t res = 0, prio = 0;
        double wert;
        constexpr int32_t ersteGruppe = 100;
        if (position == 8) {
            wert = BuildStripsSimple(T, L, B, W.WorkOffen, W.Kandidat, s, W.WorkPlatziert, cons, S.FullFlag, res, prio,
                                     S.LangeSchwelle, S.AltStart, pass, ersteGruppe);
        } else {
            static constexpr int paare[8][2] = {{0, 0}, {0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 1}, {2, 2}, {3, 3}};
            const TArbListe* a[4][2] = {
                {&T.KandG, &T.KandDG}, {&T.Kand1S, &T.KandD1S}, {&T.Kand2S, &T.KandD2S}, {&T.KandM, &T.KandDM}};
            const auto& p1 = a[paare[position][0]];
            const auto& p2 = a[paare[position][1]];
            auto builder = (variante == 2) ? &BuildStripsCrossed : &BuildStripsGrouped;
            wert = builder(T, L, B, W.WorkOffen, W.Kandidat, s, W.WorkPlatziert, cons, S.FullFlag, res,
                           S.LangeSchwelle, S.AltStart, pass, *p1[0], *p1[1], *p2[0], *p2[1], ersteGruppe, true);
        }
        Compare(wert, cons, res, s);
    }

    void Passes(int position, int32_t variante)
    {
        if (position >= 2)
            ersteStreifen = 0;
        int32_t s = 0;
        bestS = 0;
        passStreifen = 0;
        do {
            if (StripIndexUsable(s, W.Kandidat, T.ArbFullteile))
                Evaluate(position, variante, 0, s);
            if (ersteStreifen == 0)
                ersteStreifen = passStreifen;
            ++s;
        } while (s <= passStreifen + 1);
        if (ersteStreifen <= 1)
            return;
        s = 0;
        bestS = 0;
        passStreifen = 0;
        do {
            if (s != 1 && StripIndexUsable(s, W.Kandidat, T.ArbFullteile))
                Evaluate(position, variante, 1, s);
            ++s;
        } while (s <= passStreifen + 1);
    }
};

} // namespace

double BuildFillerPattern(TOptiThread& T, int32_t Lange, int32_t Breite, TCounts& Offen, TGrafikListe& Plan,
                          TCounts& Platziert, const TPatternSettings& S, double& Verbrauch, int32_t& Tiefe)
{
    TPatternWork& W = T.Muster;
    const size_t n = Offen.size();
    W.WorkOffen.assign(n, 0);
    W.BestOffen.assign(n, 0);
    W.WorkPlatziert.assign(n, 0);
    W.BestPlatziert.assign(n, 0);
    Verbrauch = static_cast<double>(Area(Lange, Breite));
    Tiefe = 0;

    const bool b = S.Getauscht;
    T.Kand1 = b ? T.FullB1 : T.FullA1;
    T.KandD1 = b ? T.FullBD1 : T.FullAD1;
    T.Kand2 = b ? T.FullB2 : T.FullA2;
    T.KandD2 = b ? T.FullBD2 : T.FullAD2;
    T.KandG = b ? T.FullBG : T.FullAG;
    T.KandDG = b ? T.FullBDG : T.FullADG;
    T.Kand1S = T.Kand1;
    T.KandD1S = T.KandD1;
    T.Kand2S = T.Kand2;
    T.KandD2S = T.KandD2;
    T.KandM = T.KandG;
    T.KandDM = T.KandDG;
    T.KandU = b ? T.FullUnpassendB : T.FullUnpassend;
    T.KandUD = b ? T.FullUnpassendBD : T.FullUnpassendD;

    TArbListe* all[14] = {&T.Kand1, &T.KandD1, &T.Kand2, &T.KandD2, &T.KandG, &T.KandDG, &T.Kand1S,
                          &T.KandD1S, &T.Kand2S, &T.KandD2S, &T.KandM, &T.KandDM, &T.KandU, &T.KandUD};
    for (TArbListe* l : all)
        FitCandidateList(*l, Breite, Lange);
    for (TArbListe* l : all)
        for (TArbEintrag& e : *l) {
            const TOptiTeil& t = T.ArbFullteile[e.Nr];
            T.PartWeight(t.Breite, t.Lange, Lange, Breite, T.FullOffen[e.Nr], &e);
        }
    ExchangeSort(T.Kand1S, CandidateOrder1);
    ExchangeSort(T.KandD1S, CandidateOrder1);
    ExchangeSort(T.Kand2S, CandidateOrder2);
    ExchangeSort(T.KandD2S, CandidateOrder2);
    ExchangeSort(T.KandG, CandidateOrderG);
    ExchangeSort(T.KandDG, CandidateOrderG);
    SortByDemand(T.KandM, T.FullOffen);
    SortByDemand(T.KandDM, T.FullOffen);
    ExchangeSort(T.KandU, CandidateOrder1);
    ExchangeSort(T.KandUD, CandidateOrder2);

    TGrafikElement kopf = Element(ART_STREIFEN, Lange, Breite, 0, 0);
    kopf.Gedreht = 1;
    W.Kandidat.assign(1, kopf);

    FillerSearch q{T, W, Lange, Breite, Offen, Plan, S, Verbrauch, Tiefe};
    for (int position = 1; position <= 7; ++position) {
        if (!S.Optionen.On(position))
            continue;
        for (int32_t v = S.ErsteVariante; v <= S.LetzteVariante; ++v)
            q.Passes(position, v);
    }
    if (S.Optionen.On(8))
        q.Passes(8, 0);
    if (q.bestWert > 0.0) {
        Offen = W.BestOffen;
        Platziert = W.BestPlatziert;
    }
    return q.bestWert > 0.0 ? q.bestWert : 0.0;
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
