// Length mode: bar-like cutting of boards, one piece per strip, the lengths
// of a section chosen by the exhaustive length combination.
#include "kernel/LengthMode.h"

#include "kernel/Bands.h"
#include "kernel/PatternWork.h"
#include "kernel/StepSupport.h"

#include <algorithm>

namespace kalvi {

namespace {

// FirstPiece: the first piece by weight, then the rest of the section by
// the length combination, round after round.
double FirstPiece(TOptiThread& T, int32_t sectionLange, int32_t W, int32_t schwelle, TCounts& offen,
                  TCounts& platziert, TGrafikListe& plan)
{
    // KandG is reloaded from TeileAG by FillBarSection before each section, so every section scans
    // the same ordered candidates. Only entries whose Mass2 equals W (board width plus kerf) can
    // be cut.
    const TArbListe& kand = T.KandG;
    // work tracks the counts during the search, while offen is only booked at the end from the
    // finished plan.
    TCounts work = offen;
    int32_t frei = sectionLange;
    int32_t y = 0;
    double wert = 0.0;
    // Each placed piece adds a strip and a part at the running y, both turned. It then moves y and
    // shrinks frei by the piece's Mass1. Example: frei 2984 and Mass1 600 leave frei 2384 and y
    // 600.
    auto place = [&](const TArbEintrag& e) {
        TGrafikElement s = Element(ART_STREIFEN, e.Mass1, W, 0, y);
        s.Gedreht = 1;
        plan.push_back(s);
        TGrafikElement t = Element(ART_TEIL, e.Mass1, W, 0, y);
        t.Index = e.Nr;
        t.Gedreht = 1;
        t.Wert = e.Gewicht;
        plan.push_back(t);
        y += e.Mass1;
        frei -= e.Mass1;
        --work[e.Nr];
        AddTo(wert, e.Gewicht);
    };

    // Picks the first piece. When the section is at least schwelle long, the first open candidate
    // that fits is taken. Otherwise the first candidate no longer than schwelle decides alone: it
    // is taken only if it also fits frei, and the search stops either way.
    int32_t first = -1;
    for (int32_t i = 0; i < static_cast<int32_t>(kand.size()); ++i) {
        const TArbEintrag& e = kand[i];
        if (work[e.Nr] <= 0 || e.Mass2 != W)
            continue;
        if (frei >= schwelle) {
            if (e.Mass1 <= frei) {
                first = i;
                break;
            }
        } else if (e.Mass1 <= schwelle) {
            if (e.Mass1 <= frei)
                first = i;
            break;
        }
    }
    // With no first piece the plan gets nothing and the counts stay as they were, so the caller
    // sees 0 and keeps its state.
    if (first < 0)
        return 0.0;
    place(kand[first]);

    TLngOptiListeArray& liste = T.Muster.Lng;
    std::vector<int32_t>& pos = T.Muster.LngIndex;
    // A null control record passes a null flag, so LengthCombination then has nothing to poll.
    const volatile uint8_t* abbruch = T.Control ? &T.Control->Abbruch : nullptr;
    for (;;) {
        liste.clear();
        pos.clear();
        // Each round rebuilds up to 50 entries from index first onward, with counts taken from
        // work. Pieces placed in earlier rounds lower Anzahl here, and entries used up drop out.
        for (int32_t i = first; i < static_cast<int32_t>(kand.size()) && liste.size() < 50; ++i) {
            const TArbEintrag& e = kand[i];
            // Entries are filtered against the whole section length, not against frei; frei is
            // passed to LengthCombination as the capacity.
            if (work[e.Nr] <= 0 || e.Mass2 != W || e.Mass1 > sectionLange || e.Mass1 <= 0)
                continue;
            TLngOptiEintrag c;
            c.Nr = e.Nr;
            c.Lange = e.Mass1;
            c.Andere = e.Mass2;
            c.Gewicht = e.Gewicht;
            c.Anzahl = work[e.Nr];
            c.Versuch = work[e.Nr];
            liste.push_back(c);
            pos.push_back(i);
        }
        if (liste.empty())
            break;
        // The loop below reads each entry's Best as the number of pieces of that entry to place
        // this round.
        int32_t letzter = static_cast<int32_t>(liste.size()) - 1;
        int32_t best = frei;
        LengthCombination(0, frei, letzter, best, liste, abbruch, &T.Muster.Bits);
        // A round that places nothing ends the section: building the same
        // list again would choose nothing again, for ever.
        bool placed = false;
        for (size_t k = 0; k < liste.size(); ++k)
            for (int32_t c = 0; c < liste[k].Best; ++c) {
                place(kand[pos[k]]);
                placed = true;
            }
        if (!placed)
            break;
    }
    // Length not covered by pieces is kept as a turned end offcut at the running y.
    if (frei > 0) {
        TGrafikElement r = Element(ART_ENDREST, frei, W, 0, y);
        r.Gedreht = 1;
        plan.push_back(r);
    }
    // Starts at 1 because entry 0 is the head record, which LengthModePass later stamps with the
    // repetition count and the board. Only this section's parts are in the fresh plan, so each
    // part is booked exactly once.
    for (size_t i = 1; i < plan.size(); ++i)
        if (plan[i].Art == ART_TEIL) {
            --offen[plan[i].Index];
            ++platziert[plan[i].Index];
        }
    return wert;
}

// FillBarSection: one section of a board from fresh copies of the counts.
double FillBarSection(TOptiThread& T, int32_t lange, int32_t W, int32_t schwelle, TCounts& offen,
                      TCounts& platziert, TGrafikListe& plan)
{
    T.KandG = T.TeileAG;
    // Works on copies: when nothing is placed, offen, platziert and plan are left unchanged.
    // Platziert is replaced by this section's counts alone, not added to.
    TCounts o = offen;
    TCounts p(offen.size(), 0);
    TGrafikListe neu = FreshPlan(lange, W);
    const double v = FirstPiece(T, lange, W, schwelle, o, p, neu);
    if (v > 0.0) {
        offen = std::move(o);
        platziert = std::move(p);
        plan = std::move(neu);
    }
    return v;
}

} // namespace

double LengthStripFill(TOptiThread& T, int32_t Platte, TCounts& Offen, bool Reserve, TCounts& Platziert,
                       TGrafikListe& Plan)
{
    const TOptiDat& j = *T.Job;
    const TOptiPlatte& p = T.ArbPlatten[Platte];
    const int32_t k = j.Schnittbreite;
    // Pieces must match this width. Example: width 200 and kerf 4 give W 204.
    const int32_t W = p.Breite + k;
    // A board wider than either machine limit cannot be cut at all.
    if (p.Breite > j.MaxMass2 || p.Breite > j.MaxMass1)
        return 0.0;
    // With trimming, each end margin is at least half the trim width. Example: RandL1 5 and
    // Besaumbreite 20 give t1 10.
    auto raise = [&](int32_t r) { return j.Besaumung > 0 ? std::max(r, j.Besaumbreite / 2) : r; };
    const int32_t t1 = raise(p.RandL1), t2 = raise(p.RandL2);
    // A reserve request raises the end margin to ReserveLange, but never lowers it.
    int32_t endReserve = t2;
    if (Reserve && t2 < j.ReserveLange)
        endReserve = j.ReserveLange;
    // The usable length plus one kerf. Example: Lange 3000, endReserve 10, k 4, t1 10 give L 2984.
    const int32_t L = p.Lange - endReserve + k - t1;

    TCounts offen = Offen;
    TCounts platziert(Offen.size(), 0);
    // The whole board fits the machine: one section, whose threshold equals its length, so the
    // first piece is simply the first one that fits.
    if (p.Lange - endReserve <= j.MaxMass1) {
        TGrafikListe plan;
        const double v = FillBarSection(T, L, W, L, offen, platziert, plan);
        if (v > 0.0) {
            plan[0].Lange = L;
            Offen = std::move(offen);
            Platziert = std::move(platziert);
            Plan = std::move(plan);
        }
        return v;
    }

    // Longer than the machine takes in one piece: sections one after the
    // other along Y.
    TGrafikListe board = FreshPlan(L, W);
    // R is the board length still open, runY the running position, and t the separator of the last
    // band closed without being the last.
    int32_t R = L, runY = 0, t = 0;
    double wert = 0.0;
    TGrafikListe sec;
    TCounts secPlatziert;
    // A section reaches from the leading trim, or from the separator before
    // it, at most to the machine limit.
    int32_t davor = t1;
    auto closeAndAppend = [&](bool last) {
        // The band may reach at most MaxMass1 plus kerf beyond the separator before it. That
        // separator then becomes davor for the next band.
        const TBandEnde ende = CloseBand(sec, last, j, T.Besaumzugabe, W, j.MaxMass1 + k - davor, runY, board);
        davor = ende.Trenner;
        if (!last)
            t = ende.Trenner;
        R -= ende.Verbraucht();
        // Section counts go into platziert only when a band is closed, so a failed section adds
        // nothing.
        AddCounts(platziert, secPlatziert);
    };
    auto fillSection = [&](int32_t lange, int32_t schwelle) {
        sec.clear();
        secPlatziert.assign(Offen.size(), 0);
        // A section with no length is treated as a failed fill.
        if (lange <= 0)
            return 0.0;
        return FillBarSection(T, lange, W, schwelle, offen, secPlatziert, sec);
    };

    // The first section runs from the leading margin up to the machine limit, less half the trim
    // allowance. Its threshold is the whole remaining length R.
    double v = fillSection(j.MaxMass1 + k - t1 - (j.Besaumung > 0 ? T.Besaumzugabe / 2 : 0), R);
    while (SomeOpen(offen) && v > 0.0) {
        AddTo(wert, v);
        closeAndAppend(false);
        // The rest of the board, with its separator, is still longer than the machine limit, so
        // another full-length section follows.
        if (R + t > j.MaxMass1) {
            v = fillSection(j.MaxMass1 - t - (j.Besaumung > 0 ? j.Besaumbreite / 2 : 0), R);
        } else {
            // The rest fits in one piece. It becomes the last band, and v is reset to 0 so that
            // the close after the loop does not run a second time.
            const int32_t lange = R - (j.Besaumung > 0 ? j.Besaumbreite / 2 : 0);
            v = fillSection(lange, lange);
            if (v > 0.0) {
                AddTo(wert, v);
                closeAndAppend(true);
            }
            v = 0.0;
            break;
        }
    }
    // Reached when the parts ran out after a successful section that was not yet closed; it is
    // closed here as the last band.
    if (v > 0.0) {
        AddTo(wert, v);
        closeAndAppend(true);
    }
    if (R > 0) {
        TGrafikElement endrest = Element(ART_ENDREST, R, W, 0, runY);
        endrest.Gedreht = 1;
        board.push_back(endrest);
    }
    // Nothing was placed on any section: Offen and Platziert keep their values.
    if (!(wert > 0.0))
        return 0.0;
    Offen = std::move(offen);
    Platziert = std::move(platziert);
    Plan = std::move(board);
    return wert;
}

double LengthModePass(TOptiThread& T, TCounts& Offen, int32_t, int32_t Typ, int32_t& Anzahl, double& Restflache,
                      double& Plattenflache, uint8_t& Gedreht, int32_t& PlattenIndex, TGrafikListe& Plan)
{
    TOptiDat& j = *T.Job;
    Anzahl = 0;
    Restflache = 0.0;
    Plattenflache = 0.0;
    Gedreht = 1;
    // Lower scores are better, so bestScore starts high for the first kept board to replace it.
    double bestScore = 100.0, bestWert = 0.0, bestRest = 0.0;
    bool bestFertig = false;
    int32_t best = -1;
    TCounts bestPlatziert;
    TGrafikListe bestPlan;

    for (int32_t b = 0; b < static_cast<int32_t>(T.ArbPlatten.size()); ++b) {
        const TOptiPlatte& p = T.ArbPlatten[b];
        // Typ 0 admits only type-0 boards, Typ 2 only type-2 boards, and any other Typ admits
        // every board type above 0. Boards without stock are skipped.
        if (p.Bestand <= 0 || (Typ == 0 ? p.Typ != 0 : (Typ == 2 ? p.Typ != 2 : p.Typ <= 0)))
            continue;
        // Written into the shared job record for each board, before its fill. Example:
        // MinRestLange 500 and width 2000 give MinRestFlache 0.01.
        j.MinRestBreite = p.Breite;
        j.MinRestFlache = static_cast<double>(static_cast<Ext>(j.MinRestLange) * 1e-8L * static_cast<Ext>(p.Breite));

        TCounts offen = Offen, platziert(Offen.size(), 0);
        TGrafikListe plan;
        double v;
        {
            // Type-0 boards fill with ReserveLange set to 0. The retry condition endTrim <
            // ReserveLange then holds only for a negative end trim.
            TJobFieldGuard reserve(j.ReserveLange, p.Typ == 0 ? 0 : j.ReserveLange);
            v = LengthStripFill(T, b, offen, false, platziert, plan);
            const int32_t endTrim = j.Besaumung > 0 ? std::max(p.RandL2, j.Besaumbreite / 2) : p.RandL2;
            // The end offcut is too long to be waste but too short to serve as a reserve. The
            // board is then tried again with the end reserve raised to ReserveLange.
            if (v > 0.0 && endTrim < j.ReserveLange && plan.back().Art == ART_ENDREST &&
                plan.back().Lange > j.AbfallLange && plan.back().Lange < j.ReserveLange - endTrim) {
                TCounts o2 = Offen, p2(Offen.size(), 0);
                TGrafikListe plan2;
                const double v2 = LengthStripFill(T, b, o2, true, p2, plan2);
                if (v2 > 0.0) {
                    v = v2;
                    offen = std::move(o2);
                    platziert = std::move(p2);
                    plan = std::move(plan2);
                } else {
                    offen = Offen;
                    platziert.assign(Offen.size(), 0);
                    plan.clear();
                    v = LengthStripFill(T, b, offen, false, platziert, plan);
                }
            }
        }
        if (!(v > 0.0))
            continue;

        // EvaluateBar.
        double teile = 0.0, rest = 0.0;
        // Part and offcut areas use the same 1e-8 scale as the board area, so the ratios below are
        // unitless.
        for (TGrafikElement& e : plan) {
            if (e.Art == ART_TEIL) {
                AddTo(teile, static_cast<Ext>(static_cast<int64_t>(e.Lange) * e.Breite) * 1e-8L);
            } else if (e.Art == ART_REST_X || e.Art == ART_REST_Y || e.Art == ART_ENDREST) {
                // Only offcuts at least MinRestLange wide count as rest. Of those, all but the end
                // offcut are retyped as usable offcuts.
                if (e.Breite >= j.MinRestLange) {
                    AddTo(rest, static_cast<Ext>(static_cast<int64_t>(e.Lange) * e.Breite) * 1e-8L);
                    if (e.Art != ART_ENDREST)
                        e.Art = ART_NUTZREST;
                }
            }
        }
        const Ext flache = static_cast<Ext>(p.Breite) * 1e-8L * static_cast<Ext>(p.Lange);
        const Ext waste = 1.0L - Div(teile, flache);
        const bool fertig = !SomeOpen(offen);
        // Lower is better. Example: parts 0.045 on a 0.06 board give waste 0.25, and a priority of
        // 0.5 gives a score of 0.75.
        const Ext score = 1.0L - static_cast<Ext>(p.Prioritat) + waste;
        bool keep;
        // A board that finishes every open part wins first. Then the lower score rounded by R7
        // wins, then the larger rest rounded by R4. On a full tie the earlier board stays.
        if (fertig != bestFertig)
            keep = fertig;
        else if (R7(score) != R7(bestScore))
            keep = R7(score) < R7(bestScore);
        else
            keep = R4(rest) > R4(bestRest);
        if (!keep)
            continue;
        best = b;
        bestFertig = fertig;
        bestScore = static_cast<double>(score);
        bestWert = v;
        bestRest = rest;
        bestPlatziert = std::move(platziert);
        bestPlan = std::move(plan);
        Plattenflache = static_cast<double>(flache);
    }
    if (!(bestWert > 0.0) || best < 0)
        return 0.0;

    // The plan repeats as often as the open counts allow. Example: Offen {7, 3} with placed {2, 1}
    // gives 3, and a stock of 2 caps this at 2.
    int32_t n = 1000000;
    for (size_t i = 0; i < bestPlatziert.size() && i < Offen.size(); ++i)
        if (bestPlatziert[i] > 0)
            n = std::min(n, Offen[i] / bestPlatziert[i]);
    n = std::min(n, T.ArbPlatten[best].Bestand);
    if (n < 1)
        throw KernelFault("repetition count below 1");
    // The head record carries the repetition count in Index and the board number in Wert.
    bestPlan[0].Index = n;
    bestPlan[0].Wert = static_cast<double>(best);
    bestPlan[0].Gedreht = 1;
    // The outer pool loses each placed count times n. The returned value is that of a single
    // board.
    for (size_t i = 0; i < bestPlatziert.size() && i < Offen.size(); ++i)
        Offen[i] -= bestPlatziert[i] * n;
    Anzahl = n;
    Restflache = bestRest;
    PlattenIndex = best;
    Plan = std::move(bestPlan);
    return bestWert;
}

} // namespace kalvi
