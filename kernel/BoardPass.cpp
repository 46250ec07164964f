// The board pass: plan every eligible board of one type, choose the best
// candidate and its repetition count; and the single-board plan with its
// orientations and split boards.
#include "kernel/OptiThread.h"

#include <algorithm>

namespace kalvi {

int32_t Gcd(int32_t a, int32_t b)
{
    while (b != 0) {
        const int32_t r = a % b;
        a = b;
        b = r;
    }
    return a;
}

int32_t CountsGcd(const TCounts& Counts, int32_t High)
{
    if (High < 1)
        return 1;
    int32_t divisor = 0;
    bool folded = false;
    for (int32_t i = 0; i <= High && i < static_cast<int32_t>(Counts.size()); ++i) {
        const int32_t c = Counts[i];
        if (c <= 0)
            continue;
        if (divisor == 0) {
            divisor = c;
            continue;
        }
        divisor = Gcd(std::max(divisor, c), std::min(divisor, c));
        folded = true;
        if (divisor == 1)
            return 1;
    }
    return folded ? divisor : 1;
}

namespace {

int32_t Total(const TCounts& c)
{
    int32_t s = 0;
    for (int32_t v : c)
        s += v;
    return s;
}

TCounts DivCounts(const TCounts& c, int32_t z)
{
    TCounts r(c.size());
    for (size_t i = 0; i < c.size(); ++i)
        r[i] = c[i] / z;
    return r;
}

void AddCounts(TCounts& into, const TCounts& add)
{
    for (size_t i = 0; i < into.size() && i < add.size(); ++i)
        into[i] += add[i];
}

// One kept board candidate.
struct TBoardBest {
    bool Da = false;
    double Score = 0.0;
    double Wert = 0.0;
    double Rest = 0.0;
    double Flache = 0.0;
    int32_t Tiefe = 0;
    int32_t Platte = 0;
    uint8_t Gedreht = 0;
    bool Fertig = false;
    int32_t Z = 1;
    TOptiThread::TPools P;
    TGrafikListe Plan;
};

// The best orientation (or split attempt) of the single-board plan.
struct TOrientBest {
    double Wert = 0.0;
    double Verbrauch = 0.0;
    int32_t Tiefe = 0;
    uint8_t Gedreht = 0;
    TOptiThread::TPools P;
    TGrafikListe Plan;
};

bool BetterOrientation(double v, double verbrauch, int32_t tiefe, const TOrientBest& best)
{
    if (!(v > 0.0))
        return false;
    if (R7(v) != R7(best.Wert))
        return R7(v) > R7(best.Wert);
    if (R7(verbrauch) != R7(best.Verbrauch))
        return R7(verbrauch) < R7(best.Verbrauch);
    return tiefe > best.Tiefe;
}

} // namespace

double TOptiThread::BoardPass(TCounts& PoolA, TCounts& PoolB, TCounts& PoolC, TGrafikListe& Plan,
                              int32_t& PlattenIndex, uint8_t& Gedreht, const TOptionString& Optionen,
                              double& Plattenflache, double& Restflache, int32_t& Anzahl, int32_t Plattentyp,
                              TCounts& FullPool, bool OptionenHalten, bool AltStart, int32_t Richtung,
                              int32_t ErsteVariante, int32_t LetzteVariante, bool GrossTeil)
{
    const TOptiDat& j = *Job;
    const int32_t k = j.Schnittbreite;
    const bool unpassendPass = (Optionen == TOptionString("00000001"));
    Plattenflache = 0.0;
    Restflache = 0.0;
    Anzahl = 0;
    TBoardBest best;

    auto evaluate = [&](double wert, TPools& P, TGrafikListe& plan, int32_t b, uint8_t gedreht, int32_t tiefe,
                        double flache, int32_t z) {
        if (!(wert > 0.0))
            return;
        double rest = 0.0, teile = 0.0;
        for (TGrafikElement& e : plan) {
            if (e.Art == ART_TEIL) {
                AddTo(teile, Area(e.Lange, e.Breite));
            } else if (e.Art == ART_REST_X || e.Art == ART_REST_Y || e.Art == ART_ENDREST) {
                const int32_t l = e.Lange - k;
                const int32_t w = e.Breite - k;
                if (!(Area(l, w) >= static_cast<Ext>(j.MinRestFlache)))
                    continue;
                const bool paar0 = l >= j.MinRestBreite && w >= j.MinRestLange;
                const bool paar1 = l >= j.MinRestLange && w >= j.MinRestBreite;
                const bool nutzbar = j.RestQuer ? (gedreht == 0 ? paar0 : paar1) : (paar0 || paar1);
                if (!nutzbar)
                    continue;
                if (e.Art != ART_ENDREST)
                    e.Art = ART_NUTZREST;
                AddTo(rest, Area(l, w));
            }
        }
        bool fertig = true;
        if (unpassendPass) {
            for (const TArbEintrag& e : Unpassend)
                if (P.A[e.Nr] > 0)
                    fertig = false;
        } else {
            for (int32_t c : P.A)
                if (c > 0)
                    fertig = false;
        }
        const Ext waste = 1.0L - Div(teile, flache);
        const Ext score = 1.0L - static_cast<Ext>(ArbPlatten[b].Prioritat) + waste;
        bool keep;
        if (!best.Da)
            keep = true;
        else if (Plattentyp != 0 && fertig != best.Fertig)
            keep = fertig;
        else if (R7(score) != R7(best.Score))
            keep = R7(score) < R7(best.Score);
        else if (R4(rest) != R4(best.Rest))
            keep = R4(rest) > R4(best.Rest);
        else
            keep = tiefe > best.Tiefe;
        if (!keep)
            return;
        best.Da = true;
        best.Score = static_cast<double>(score);
        best.P = P;
        best.Plan = plan;
        best.Wert = wert;
        best.Platte = b;
        best.Gedreht = gedreht;
        best.Rest = rest;
        best.Tiefe = tiefe;
        best.Flache = flache;
        best.Fertig = fertig;
        best.Z = z;
    };

    // One candidate: pools div z, the single-board plan, the board refill.
    auto candidate = [&](int32_t b, int32_t z, int32_t ersteGruppe, TPools& P, TGrafikListe& plan,
                         uint8_t& gedreht, int32_t& tiefe) {
        P.A = DivCounts(PoolA, z);
        P.B = DivCounts(PoolB, z);
        P.C = DivCounts(PoolC, z);
        P.Full = DivCounts(FullPool, z);
        P.PlA.assign(P.A.size(), 0);
        P.PlB.assign(P.B.size(), 0);
        P.PlC.assign(P.C.size(), 0);
        P.PlFull.assign(P.Full.size(), 0);
        plan.clear();
        tiefe = 0;
        gedreht = 0;
        double v = PlanBoard(b, gedreht, P, plan, Optionen, tiefe, OptionenHalten, AltStart, Richtung, ErsteVariante,
                             LetzteVariante, ersteGruppe, GrossTeil);
        if (v > 0.0)
            v = static_cast<double>(static_cast<Ext>(v) + Steps->RefillBoardPlan(*this, P.A, plan, P.PlA, b,
                                                                                 gedreht != 0, ErsteVariante,
                                                                                 LetzteVariante));
        return v;
    };

    for (int32_t b = 0; b < static_cast<int32_t>(ArbPlatten.size()); ++b) {
        const TOptiPlatte& p = ArbPlatten[b];
        if (p.Bestand <= 0)
            continue;
        if (Plattentyp == 0 ? p.Typ != 0 : (Plattentyp == 2 ? p.Typ != 2 : p.Typ <= 0))
            continue;
        const bool ohneTest = (Plattentyp == 0 && j.Typ0Erzwingen) || (Plattentyp == 2 && j.Typ2Lauf) || p.Typ == 0;
        if (!ohneTest) {
            for (const TArbEintrag& e : TeileA1) {
                if (PoolA[e.Nr] <= 0)
                    continue;
                const int32_t W = p.Breite - p.RandB1 - p.RandB2 + k;
                const int32_t L = p.Lange - p.RandL1 - p.RandL2 + k;
                const bool passt = (W >= e.Mass1 && L >= e.Mass2) || (e.Drehbar && W >= e.Mass2 && L >= e.Mass1);
                if (!passt)
                    goto naechstePlatte;
                break;
            }
        }
        {
            int32_t ersteGruppe = MaxGruppe;
            if (MaxGruppe > 0) {
                for (const TArbEintrag& e : unpassendPass ? Unpassend : TeileA1) {
                    if (PoolA[e.Nr] > 0 && e.Gruppe < ersteGruppe)
                        ersteGruppe = e.Gruppe;
                    if (ersteGruppe < 1)
                        break;
                }
            }
            const double flache = static_cast<double>(Area(p.Lange, p.Breite));
            TPools P;
            TGrafikListe plan;
            uint8_t gedreht = 0;
            int32_t tiefe = 0;

            if (j.SerieAktiv && j.Serienteiler > 1) {
                int32_t z = std::min(j.Serienteiler, p.Bestand);
                for (;;) {
                    double v = 0.0;
                    P.A = DivCounts(PoolA, z);
                    if (Total(P.A) > 0)
                        v = candidate(b, z, ersteGruppe, P, plan, gedreht, tiefe);
                    const Ext ertrag = Div(v, flache);
                    if (ertrag > 0.8L || z <= 1) {
                        evaluate(v, P, plan, b, gedreht, tiefe, flache, z);
                        break;
                    }
                    --z;
                }
            } else {
                double v = candidate(b, 1, ersteGruppe, P, plan, gedreht, tiefe);
                evaluate(v, P, plan, b, gedreht, tiefe, flache, 1);
                if (p.Bestand > 1) {
                    int32_t z = std::min(CountsGcd(PoolA, static_cast<int32_t>(PoolA.size()) - 1), p.Bestand);
                    if (z <= 1)
                        goto naechstePlatte;
                    double S = 0.0, m = 999999.0;
                    for (const TArbEintrag& e : TeileA1) {
                        const int32_t c = PoolA[e.Nr] / z;
                        if (c <= 0)
                            continue;
                        const double a = static_cast<double>(Area(e.Mass1, e.Mass2));
                        AddTo(S, static_cast<Ext>(c) * a);
                        m = std::min(m, a);
                    }
                    const long long n = llrintl(Div(flache, S));
                    if (n > 1) {
                        for (long long c = n; c >= 2; --c)
                            if (z % c == 0) {
                                z = static_cast<int32_t>(z / c);
                                break;
                            }
                        if (z <= 1)
                            goto naechstePlatte;
                    }
                    TCounts teilA = DivCounts(PoolA, z);
                    if (Total(teilA) == 0)
                        goto naechstePlatte;
                    double summe = 0.0;
                    for (const TArbEintrag& e : TeileA1)
                        AddTo(summe, Area(e.Mass1, e.Mass2) * (PoolA[e.Nr] / z));
                    if (Div(summe, static_cast<Ext>(flache) - m) < 0.8L)
                        goto naechstePlatte;
                    v = candidate(b, z, ersteGruppe, P, plan, gedreht, tiefe);
                    evaluate(v, P, plan, b, gedreht, tiefe, flache, z);
                }
            }
        }
    naechstePlatte:;
    }

    if (!(best.Wert > 0.0))
        return 0.0;

    int32_t n = 1000000;
    auto limit = [&](const TCounts& pool, const TCounts& platziert) {
        for (size_t i = 0; i < platziert.size() && i < pool.size(); ++i)
            if (platziert[i] > 0)
                n = std::min(n, pool[i] / platziert[i]);
    };
    limit(PoolA, best.P.PlA);
    limit(PoolB, best.P.PlB);
    limit(PoolC, best.P.PlC);
    limit(FullPool, best.P.PlFull);
    n = std::min(n, ArbPlatten[best.Platte].Bestand);
    if (j.SerieAktiv)
        n = (n / best.Z) * best.Z;
    // A plan cut on no board would be chosen again and again.
    if (n < 1)
        throw KernelFault("repetition count below 1");

    Plan = std::move(best.Plan);
    if (Plan.empty())
        Plan.push_back(Element(ART_STREIFEN, 0, 0, 0, 0));
    Plan[0].Index = n;
    Plan[0].Wert = static_cast<double>(best.Platte);
    Plan[0].Gedreht = best.Gedreht;
    auto take = [&](TCounts& pool, const TCounts& platziert) {
        for (size_t i = 0; i < platziert.size() && i < pool.size(); ++i)
            pool[i] -= platziert[i] * n;
    };
    take(PoolA, best.P.PlA);
    take(PoolB, best.P.PlB);
    take(PoolC, best.P.PlC);
    take(FullPool, best.P.PlFull);
    PlattenIndex = best.Platte;
    Gedreht = best.Gedreht;
    Plattenflache = best.Flache;
    Restflache = best.Rest;
    Anzahl = n;
    return best.Wert;
}

double TOptiThread::PlanBoard(int32_t b, uint8_t& Gedreht, TPools& P, TGrafikListe& Plan,
                              const TOptionString& Optionen, int32_t& Tiefe, bool OptionenHalten, bool AltStart,
                              int32_t Richtung, int32_t ErsteVariante, int32_t LetzteVariante, int32_t ErsteGruppe,
                              bool GrossTeil)
{
    const TOptiDat& j = *Job;
    const TOptiPlatte& p = ArbPlatten[b];
    const int32_t k = j.Schnittbreite;
    const double flache = static_cast<double>(static_cast<Ext>(p.Breite) * 1e-8L * static_cast<Ext>(p.Lange));
    Tiefe = 0;
    const double R = RemainingPartsArea();

    TPatternSettings S;
    S.Optionen = Optionen;
    if (!(Optionen == TOptionString("00000001")) && static_cast<Ext>(flache) * 1.5L >= R && !OptionenHalten)
        S.Optionen = TOptionString("11111110");
    S.AltStart = (static_cast<Ext>(flache) * 4.0L > R) ? true : AltStart;
    S.ErsteVariante = ErsteVariante;
    S.LetzteVariante = LetzteVariante;
    S.ErsteGruppe = ErsteGruppe;
    S.Restbedarf = R;
    S.GrossTeil = GrossTeil;

    if (p.Lange - p.RandL1 - p.RandL2 <= 0 || p.Breite - p.RandB1 - p.RandB2 <= 0)
        return 0.0;

    auto raise = [&](int32_t rand) { return (j.Besaumung > 0) ? std::max(rand, j.Besaumbreite / 2) : rand; };
    const int32_t high = static_cast<int32_t>(P.A.size()) - 1;

    TOrientBest best;
    best.Verbrauch = flache;

    // Plans one rectangle (or band) on the given pools; the placed counts
    // start at 0. Returns the value; pools, placed counts, plan, consumed
    // area and depth reserve are updated in place.
    auto planRect = [&](int32_t a, int32_t breite, uint8_t o, TPools& Q, bool fill, int32_t schwelle,
                        bool refillAreas, TGrafikListe& plan, double& verbrauch, int32_t& tiefe) {
        plan.assign(1, TGrafikElement{});
        Q.PlA.assign(Q.A.size(), 0);
        Q.PlB.assign(Q.B.size(), 0);
        Q.PlC.assign(Q.C.size(), 0);
        Q.PlFull.assign(Q.Full.size(), 0);
        TPatternSettings s = S;
        s.Getauscht = o != 0;
        s.FullFlag = fill;
        s.LangeSchwelle = schwelle;
        Ext v = Steps->BuildBoardPattern(*this, a, breite, Q.A, plan, Q.PlA, s, verbrauch, tiefe);
        if (v > 0.0L)
            v += Steps->FinishPlanStrips(*this, plan, Q.A, Q.PlA, s, tiefe);
        if (v > 0.0L && refillAreas)
            v += Steps->RefillAreas(*this, breite, Q.A, plan, Q.PlA, s, verbrauch, tiefe);
        if (v > 0.0L) {
            Steps->RefillLeftovers(*this, plan, Q.B, Q.PlB, s, tiefe, high);
            Steps->RefillLeftovers(*this, plan, Q.C, Q.PlC, s, tiefe, high);
        }
        if (v > 0.0L)
            Steps->FillWithFillerParts(*this, Q.Full, plan, Q.PlFull, s, tiefe);
        return static_cast<double>(v);
    };

    auto rectangle = [&](int32_t a, int32_t breite, uint8_t o) {
        TPools Q = P;
        TGrafikListe plan;
        double verbrauch = 0.0;
        int32_t tiefe = 0;
        const double v = planRect(a, breite, o, Q, true, a, true, plan, verbrauch, tiefe);
        if (BetterOrientation(v, verbrauch, tiefe, best)) {
            best.Wert = v;
            best.Verbrauch = verbrauch;
            best.Tiefe = tiefe;
            best.Gedreht = o;
            best.P = std::move(Q);
            best.Plan = std::move(plan);
        }
    };

    // A board wider than the machine cuts in one piece: bands side by side.
    auto split = [&](int32_t gesamt, int32_t breite, uint8_t o, int32_t zweiterRand) {
        for (int attempt = 1; attempt <= 2; ++attempt) {
            TGrafikListe comb;
            TGrafikElement kopf = Element(ART_STREIFEN, gesamt, breite, 0, 0);
            kopf.Gedreht = 1;
            comb.push_back(kopf);
            int32_t offset = 0;
            double wert = 0.0, verbrauch = 0.0;
            int32_t tiefe = 0;
            int32_t rest = gesamt;
            TPools Q = P;
            TCounts plA(Q.A.size(), 0), plB(Q.B.size(), 0), plC(Q.C.size(), 0), plFull(Q.Full.size(), 0);

            TGrafikListe band;
            double bandWert = 0.0, bandVerbrauch = 0.0;
            int32_t bandTiefe = 0;
            auto planBand = [&](int32_t ausdehnung, bool fill, int32_t schwelle, bool refill) {
                bandVerbrauch = 0.0;
                bandTiefe = 0;
                bandWert = planRect(ausdehnung, breite, o, Q, fill, schwelle, refill, band, bandVerbrauch, bandTiefe);
            };
            auto separatorElement = [&](int32_t art, int32_t lange, int32_t y) {
                TGrafikElement e = Element(art, lange, breite, 0, y);
                e.Gedreht = 1;
                return e;
            };
            // Close the band (shift it, drop or convert its final leftover,
            // add the separator) and append it to the combined plan.
            auto closeAndAppend = [&](bool letztes) {
                int32_t sep = 0;
                TGrafikListe el;
                for (size_t i = 1; i < band.size(); ++i) {
                    TGrafikElement e = band[i];
                    if (e.Art == ART_ENDREST) {
                        if (!letztes)
                            continue;
                        e.Art = ART_RESTSTREIFEN;
                        e.Lange = 0;
                    }
                    e.Y += offset;
                    el.push_back(e);
                }
                for (const TGrafikElement& e : el)
                    if (e.Art == ART_STREIFEN || e.Art == ART_RESTSTREIFEN)
                        offset += e.Lange;
                if (!letztes) {
                    if (j.Besaumung <= 0) {
                        el.push_back(separatorElement(ART_RESTSTREIFEN, j.Blockung, offset));
                        offset += j.Blockung;
                        sep = j.Blockung;
                    } else if (!el.empty() && el.back().Art == ART_SCHNITT) {
                        TGrafikElement& schnitt = el.back();
                        schnitt.Lange /= 2;
                        const int32_t halb = schnitt.Lange;
                        const int32_t y = schnitt.Y + halb;
                        TGrafikElement kopie = schnitt;
                        kopie.Y = y;
                        el.push_back(separatorElement(ART_RESTSTREIFEN, 0, y));
                        el.push_back(kopie);
                        sep = halb;
                    } else {
                        const int32_t halb = Besaumzugabe / 2;
                        el.push_back(separatorElement(ART_SCHNITT, halb, offset));
                        offset += halb;
                        el.push_back(separatorElement(ART_RESTSTREIFEN, 0, offset));
                        el.push_back(separatorElement(ART_SCHNITT, halb, offset));
                        offset += halb;
                        for (size_t i = el.size(); i-- > 0;)
                            if (el[i].Art == ART_STREIFEN) {
                                el[i].Lange += Besaumzugabe;
                                break;
                            }
                        bandVerbrauch = static_cast<double>(static_cast<Ext>(bandVerbrauch) + Besaumzugabe);
                        sep = halb;
                    }
                }
                for (const TGrafikElement& e : el) {
                    comb.push_back(e);
                    if (e.Art == ART_STREIFEN || e.Art == ART_RESTSTREIFEN)
                        rest -= e.Lange;
                }
                AddCounts(plA, Q.PlA);
                AddCounts(plB, Q.PlB);
                AddCounts(plC, Q.PlC);
                AddCounts(plFull, Q.PlFull);
                wert = static_cast<double>(static_cast<Ext>(wert) + bandWert);
                verbrauch = static_cast<double>(static_cast<Ext>(verbrauch) + bandVerbrauch);
                tiefe = std::max(tiefe, bandTiefe);
                return sep;
            };
            auto someOpen = [&] {
                for (int32_t c : Q.A)
                    if (c > 0)
                        return true;
                return false;
            };

            int32_t ausdehnung = MaxMass + k - zweiterRand - ((j.Besaumung > 0) ? Besaumzugabe / 2 : 0);
            planBand(ausdehnung, false, rest, attempt == 2);
            while (someOpen() && bandWert > 0.0) {
                const int32_t sep = closeAndAppend(false);
                if (MaxMass < rest + sep) {
                    ausdehnung = MaxMass - sep - ((j.Besaumung > 0) ? j.Besaumbreite / 2 : 0);
                    planBand(ausdehnung, false, rest, attempt == 2);
                } else {
                    ausdehnung = rest - ((j.Besaumung > 0) ? j.Besaumbreite / 2 : 0);
                    bandWert = 0.0;
                    if (ausdehnung > 0)
                        planBand(ausdehnung, true, ausdehnung, true);
                    break;
                }
            }
            if (bandWert > 0.0)
                closeAndAppend(true);
            if (rest >= 1) {
                TGrafikElement e = Element(ART_ENDREST, rest, comb[0].Breite, 0, offset);
                comb.push_back(e);
            }
            if (BetterOrientation(wert, verbrauch, tiefe, best)) {
                best.Wert = wert;
                best.Verbrauch = verbrauch;
                best.Tiefe = tiefe;
                best.Gedreht = o;
                best.P.A = Q.A;
                best.P.B = Q.B;
                best.P.C = Q.C;
                best.P.Full = Q.Full;
                best.P.PlA = plA;
                best.P.PlB = plB;
                best.P.PlC = plC;
                best.P.PlFull = plFull;
                best.Plan = std::move(comb);
            }
        }
    };

    if ((j.Richtung == 0 || j.Richtung == 2) && (Richtung == 0 || Richtung == 2) && p.Lange <= j.MaxMass2 &&
        p.Lange <= j.MaxMass1) {
        const int32_t breite = p.Lange - p.RandL1 - p.RandL2 + k;
        const int32_t b1 = raise(p.RandB1), b2 = raise(p.RandB2);
        if (p.Breite - b1 > MaxMass)
            split(p.Breite - b1 - b2 + k, breite, 0, b2);
        else
            rectangle(p.Breite - b1 - b2 + k, breite, 0);
    }
    if ((j.Richtung == 1 || j.Richtung == 2) && (Richtung == 1 || Richtung == 2) && p.Breite <= j.MaxMass2 &&
        p.Breite <= j.MaxMass1) {
        const int32_t breite = p.Breite - p.RandB1 - p.RandB2 + k;
        const int32_t l1 = raise(p.RandL1), l2 = raise(p.RandL2);
        if (p.Lange - l2 > MaxMass)
            split(p.Lange - l1 - l2 + k, breite, 1, l1);
        else
            rectangle(p.Lange - l1 - l2 + k, breite, 1);
    }

    if (best.Wert > 0.0) {
        P = std::move(best.P);
        Plan = std::move(best.Plan);
        Gedreht = best.Gedreht;
        Tiefe = best.Tiefe;
    }
    return best.Wert;
}

} // namespace kalvi
