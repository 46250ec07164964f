// The board pass: plan every eligible board of one type, choose the best
// candidate and its repetition count; and the single-board plan with its
// orientations and split boards.
#include "kernel/OptiThread.h"

#include "kernel/Bands.h"

#include <algorithm>

namespace kalvi {

// Euclid's remainder loop; the order of a and b does not matter. For a = 12, b = 8: r = 4 gives
// (8, 4), then r = 0 gives (4, 0), so the result is 4. With b = 0 it returns a as it is.
int32_t Gcd(int32_t a, int32_t b)
{
    while (b != 0) {
        const int32_t r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// The greatest common divisor of the positive counts at indices 0 to High; counts of zero or below
// are skipped. A single positive count gives 1, not itself, because folded stays false. For counts
// {4, 0, 6, 8}: divisor 4, then gcd(6, 4) = 2, then gcd(8, 2) = 2, so the result is 2. It returns
// early once the divisor reaches 1.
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

// Plain sum of the counts; negative counts lower it.
int32_t Total(const TCounts& c)
{
    int32_t s = 0;
    for (int32_t v : c)
        s += v;
    return s;
}

// Divides each count by z with integer truncation (7 / 3 = 2), so a share can drop a count to 0; z
// must be at least 1.
TCounts DivCounts(const TCounts& c, int32_t z)
{
    TCounts r(c.size());
    for (size_t i = 0; i < c.size(); ++i)
        r[i] = c[i] / z;
    return r;
}

// Adds element by element over the shorter of the two lengths.
void AddCounts(TCounts& into, const TCounts& add)
{
    for (size_t i = 0; i < into.size() && i < add.size(); ++i)
        into[i] += add[i];
}

// One kept board candidate.
struct TBoardBest {
    // Da is false until Evaluate keeps the first candidate, so that candidate is taken without
    // comparison. Score is 1 - priority + waste. Z is the divisor the kept candidate was planned
    // with.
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

// Rejects values that are not positive, NaN included. It then prefers the higher value, then the
// lower consumed area, then the larger depth reserve. Values are compared rounded by R7, so tiny
// differences count as ties.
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

// One board pass: every eligible board of the type is planned (once, and
// for a share of the demand when the counts have a common divisor), the best
// candidate is kept, and its repetition count taken out of the pools.
class TBoardPassRun {
public:
    // UnpassendPass is set when the pass's option string equals this exact one. In that case
    // FirstGroup and the completion test in Evaluate read the Unpassend list instead of TeileA1.
    TBoardPassRun(TOptiThread& t, const TPassPools& pools, const TPassSettings& s)
        : T(t), J(*t.Job), K(J.Schnittbreite), Pools(pools), S(s), UnpassendPass(s.Optionen == TOptionString("00000001"))
    {
    }

    // Every board is planned first, so Best holds the winner over all boards before any pool is
    // touched. If no candidate had a positive value, an empty result is returned.
    TPassResult Run()
    {
        for (int32_t b = 0; b < static_cast<int32_t>(T.ArbPlatten.size()); ++b)
            PlanBoardOfType(b);
        TPassResult r;
        if (!(Best.Wert > 0.0))
            return r;
        r.Anzahl = RepetitionCount();
        // A plan cut on no board would be chosen again and again.
        if (r.Anzahl < 1)
            throw KernelFault("repetition count below 1");
        r.Plan = std::move(Best.Plan);
        if (r.Plan.empty())
            r.Plan.push_back(Element(ART_STREIFEN, 0, 0, 0, 0));
        // The plan's header element carries the repetition count in Index, the board index in Wert
        // and the orientation in Gedreht.
        r.Plan[0].Index = r.Anzahl;
        r.Plan[0].Wert = static_cast<double>(Best.Platte);
        r.Plan[0].Gedreht = Best.Gedreht;
        // Each placed count, times the repetition count, is taken out of the matching pass pool.
        auto take = [&](TCounts& pool, const TCounts& platziert) {
            for (size_t i = 0; i < platziert.size() && i < pool.size(); ++i)
                pool[i] -= platziert[i] * r.Anzahl;
        };
        take(Pools.A, Best.P.PlA);
        take(Pools.B, Best.P.PlB);
        take(Pools.C, Best.P.PlC);
        take(Pools.Full, Best.P.PlFull);
        r.Wert = Best.Wert;
        r.PlattenIndex = Best.Platte;
        r.Gedreht = Best.Gedreht;
        r.Plattenflache = Best.Flache;
        r.Restflache = Best.Rest;
        return r;
    }

private:
    // Board b, when it is of the pass's type, has stock and takes the first
    // open part.
    void PlanBoardOfType(int32_t b)
    {
        const TOptiPlatte& p = T.ArbPlatten[b];
        // Pass type 0 takes only type-0 boards and pass type 2 only type-2 boards. Any other pass
        // type takes every board of positive type.
        if (p.Bestand <= 0)
            return;
        if (S.Plattentyp == 0 ? p.Typ != 0 : (S.Plattentyp == 2 ? p.Typ != 2 : p.Typ <= 0))
            return;
        // The first-part fit test is skipped for type-0 boards and for forced type-0 or type-2
        // runs.
        const bool ohneTest = (S.Plattentyp == 0 && J.Typ0Erzwingen) || (S.Plattentyp == 2 && J.Typ2Lauf) || p.Typ == 0;
        if (!ohneTest && !FirstOpenPartFits(p))
            return;
        const int32_t ersteGruppe = FirstGroup();
        const double flache = static_cast<double>(Area(p.Lange, p.Breite));
        TOptiThread::TPools P;
        TGrafikListe plan;
        uint8_t gedreht = 0;
        int32_t tiefe = 0;

        // For a series, z starts at min(Serienteiler, stock) and counts down; with Serienteiler 4
        // and stock 3 it tries 3, 2, then 1. A z is accepted when its plan fills more than 0.8 of
        // the board area, or when z reaches 1. An empty share leaves v at 0, and Evaluate ignores
        // that.
        if (J.SerieAktiv && J.Serienteiler > 1) {
            // Series: the largest share of the demand whose plan fills the
            // board well enough.
            for (int32_t z = std::min(J.Serienteiler, p.Bestand);; --z) {
                double v = 0.0;
                P.A = DivCounts(Pools.A, z);
                if (Total(P.A) > 0)
                    v = Candidate(b, z, ersteGruppe, P, plan, gedreht, tiefe);
                if (Div(v, flache) > 0.8L || z <= 1) {
                    Evaluate(v, P, plan, b, gedreht, tiefe, flache, z);
                    return;
                }
            }
        }
        // Without a series there is always a candidate for the full demand. A board with more than
        // one in stock may get a second candidate planned for a share.
        const double v = Candidate(b, 1, ersteGruppe, P, plan, gedreht, tiefe);
        Evaluate(v, P, plan, b, gedreht, tiefe, flache, 1);
        if (p.Bestand > 1) {
            const int32_t z = CommonDivisor(p, flache);
            if (z > 1) {
                const double w = Candidate(b, z, ersteGruppe, P, plan, gedreht, tiefe);
                Evaluate(w, P, plan, b, gedreht, tiefe, flache, z);
            }
        }
    }

    // The board takes the first open part of the prepared list, upright or
    // (rotatable) turned.
    bool FirstOpenPartFits(const TOptiPlatte& p) const
    {
        // Only the first open entry of the list decides. The usable sizes are the board less both
        // margins plus one kerf. If no entry is open the test passes.
        for (const TArbEintrag& e : T.TeileA1) {
            if (Pools.A[e.Nr] <= 0)
                continue;
            const int32_t W = p.Breite - p.RandB1 - p.RandB2 + K;
            const int32_t L = p.Lange - p.RandL1 - p.RandL2 + K;
            return (W >= e.Mass1 && L >= e.Mass2) || (e.Drehbar && W >= e.Mass2 && L >= e.Mass1);
        }
        return true;
    }

    // The lowest group among the open entries, in list order, stopping at a
    // group below 1.
    int32_t FirstGroup() const
    {
        // When MaxGruppe is 0 or below it is returned unchanged without scanning. The scan stops
        // early once a group below 1 is found, since nothing lower matters.
        int32_t ersteGruppe = T.MaxGruppe;
        if (T.MaxGruppe > 0) {
            for (const TArbEintrag& e : UnpassendPass ? T.Unpassend : T.TeileA1) {
                if (Pools.A[e.Nr] > 0 && e.Gruppe < ersteGruppe)
                    ersteGruppe = e.Gruppe;
                if (ersteGruppe < 1)
                    break;
            }
        }
        return ersteGruppe;
    }

    // The divisor of a second candidate planned for a share of the demand
    // (counts div z), or 1 when there is none: the counts' common divisor,
    // lowered when a board takes more than one share, and only when a share
    // fills the board to 0.8 of what its smallest part leaves.
    int32_t CommonDivisor(const TOptiPlatte& p, double flache) const
    {
        const TCounts& a = Pools.A;
        // For counts {6, 9} and stock 5: gcd 3, so z = 3.
        int32_t z = std::min(CountsGcd(a, static_cast<int32_t>(a.size()) - 1), p.Bestand);
        if (z <= 1)
            return 1;
        // S sums the area of one share (counts div z) over TeileA1, and m is the smallest part
        // area in that share. 999999 stands only until the first part lowers it.
        double S = 0.0, m = 999999.0;
        for (const TArbEintrag& e : T.TeileA1) {
            const int32_t c = a[e.Nr] / z;
            if (c <= 0)
                continue;
            const double area = static_cast<double>(Area(e.Mass1, e.Mass2));
            AddTo(S, static_cast<Ext>(c) * area);
            m = std::min(m, area);
        }
        // n is how many shares of that area fit on the board, rounded. If more than one fits, z is
        // divided by the largest factor from n down to 2 that divides it. For z = 6 and n = 3, z
        // becomes 2, so one share is a third of the demand and roughly fills the board.
        const long long n = llrintl(Div(flache, S));
        if (n > 1) {
            for (long long c = n; c >= 2; --c)
                if (z % c == 0) {
                    z = static_cast<int32_t>(z / c);
                    break;
                }
            if (z <= 1)
                return 1;
        }
        // The lowered share must still hold a part. Its area must then reach 0.8 of the board area
        // less the smallest part, or no share candidate is planned.
        if (Total(DivCounts(a, z)) == 0)
            return 1;
        double summe = 0.0;
        for (const TArbEintrag& e : T.TeileA1)
            AddTo(summe, Area(e.Mass1, e.Mass2) * (a[e.Nr] / z));
        if (Div(summe, static_cast<Ext>(flache) - m) < 0.8L)
            return 1;
        return z;
    }

    // One candidate: pools div z, the single-board plan, the board refill.
    double Candidate(int32_t b, int32_t z, int32_t ersteGruppe, TOptiThread::TPools& P, TGrafikListe& plan,
                     uint8_t& gedreht, int32_t& tiefe)
    {
        // Every pool is divided by z and every placed count starts at zero. That way the plan's
        // placed counts are those of one board, which RepetitionCount later multiplies.
        P.A = DivCounts(Pools.A, z);
        P.B = DivCounts(Pools.B, z);
        P.C = DivCounts(Pools.C, z);
        P.Full = DivCounts(Pools.Full, z);
        P.PlA.assign(P.A.size(), 0);
        P.PlB.assign(P.B.size(), 0);
        P.PlC.assign(P.C.size(), 0);
        P.PlFull.assign(P.Full.size(), 0);
        plan.clear();
        tiefe = 0;
        gedreht = 0;
        double v = T.PlanBoard(b, gedreht, P, plan, S.Optionen, tiefe, S.OptionenHalten, S.AltStart, S.Richtung,
                               S.ErsteVariante, S.LetzteVariante, ersteGruppe, S.GrossTeil);
        // The board refill runs only on a plan with a positive value, and its value is added to
        // the plan's value.
        if (v > 0.0)
            v = static_cast<double>(static_cast<Ext>(v) + T.Steps->RefillBoardPlan(T, P.A, plan, P.PlA, b,
                                                                                   gedreht != 0, S.ErsteVariante,
                                                                                   S.LetzteVariante));
        return v;
    }

    // Keeps the candidate when it beats the best: it finishes the demand
    // (not in type-0 passes), then the smaller score (priority and waste),
    // the larger offcut area, the larger depth reserve.
    void Evaluate(double wert, TOptiThread::TPools& P, TGrafikListe& plan, int32_t b, uint8_t gedreht, int32_t tiefe,
                  double flache, int32_t z)
    {
        // A value that is not positive, including the empty series share, is never kept.
        if (!(wert > 0.0))
            return;
        double rest = 0.0, teile = 0.0;
        // Parts add their area. Offcuts count with their sizes less one kerf, and only if they
        // reach the minimum area and the minimum sizes. With RestQuer set, the orientation of
        // those sizes is fixed by gedreht; without it, either orientation may match. Usable
        // offcuts other than the final one are marked ART_NUTZREST in the plan itself.
        for (TGrafikElement& e : plan) {
            if (e.Art == ART_TEIL) {
                AddTo(teile, Area(e.Lange, e.Breite));
            } else if (e.Art == ART_REST_X || e.Art == ART_REST_Y || e.Art == ART_ENDREST) {
                const int32_t l = e.Lange - K;
                const int32_t w = e.Breite - K;
                if (!(Area(l, w) >= static_cast<Ext>(J.MinRestFlache)))
                    continue;
                const bool paar0 = l >= J.MinRestBreite && w >= J.MinRestLange;
                const bool paar1 = l >= J.MinRestLange && w >= J.MinRestBreite;
                const bool nutzbar = J.RestQuer ? (gedreht == 0 ? paar0 : paar1) : (paar0 || paar1);
                if (!nutzbar)
                    continue;
                if (e.Art != ART_ENDREST)
                    e.Art = ART_NUTZREST;
                AddTo(rest, Area(l, w));
            }
        }
        // fertig means the share leaves no open count: in the Unpassend pass only over Unpassend
        // entries, otherwise over every count.
        bool fertig = true;
        if (UnpassendPass) {
            for (const TArbEintrag& e : T.Unpassend)
                if (P.A[e.Nr] > 0)
                    fertig = false;
        } else {
            for (int32_t c : P.A)
                if (c > 0)
                    fertig = false;
        }
        // For priority 0.5 and parts covering 70% of the board, waste is 0.3 and score is 1 - 0.5
        // + 0.3 = 0.8; lower scores win.
        const Ext waste = 1.0L - Div(teile, flache);
        const Ext score = 1.0L - static_cast<Ext>(T.ArbPlatten[b].Prioritat) + waste;
        bool keep;
        // Outside type-0 passes, a candidate that finishes the demand beats one that does not,
        // before any score is compared.
        if (!Best.Da)
            keep = true;
        else if (S.Plattentyp != 0 && fertig != Best.Fertig)
            keep = fertig;
        else if (R7(score) != R7(Best.Score))
            keep = R7(score) < R7(Best.Score);
        else if (R4(rest) != R4(Best.Rest))
            keep = R4(rest) > R4(Best.Rest);
        else
            keep = tiefe > Best.Tiefe;
        if (!keep)
            return;
        Best.Da = true;
        Best.Score = static_cast<double>(score);
        Best.P = P;
        Best.Plan = plan;
        Best.Wert = wert;
        Best.Platte = b;
        Best.Gedreht = gedreht;
        Best.Rest = rest;
        Best.Tiefe = tiefe;
        Best.Flache = flache;
        Best.Fertig = fertig;
        Best.Z = z;
    }

    // The boards the best plan is cut on: no more than any pool holds for
    // the pieces it places, nor the board's stock; a whole number of series.
    int32_t RepetitionCount() const
    {
        // 1000000 only caps the count before the first limit applies. For each placed piece, n is
        // at most pool / placed: a pool of 10 with 3 placed allows 3. The board stock then limits
        // n, and a series rounds n down to a multiple of Z (3 with Z = 2 gives 2). The result can
        // be 0, which Run rejects.
        int32_t n = 1000000;
        auto limit = [&](const TCounts& pool, const TCounts& platziert) {
            for (size_t i = 0; i < platziert.size() && i < pool.size(); ++i)
                if (platziert[i] > 0)
                    n = std::min(n, pool[i] / platziert[i]);
        };
        limit(Pools.A, Best.P.PlA);
        limit(Pools.B, Best.P.PlB);
        limit(Pools.C, Best.P.PlC);
        limit(Pools.Full, Best.P.PlFull);
        n = std::min(n, T.ArbPlatten[Best.Platte].Bestand);
        if (J.SerieAktiv)
            n = (n / Best.Z) * Best.Z;
        return n;
    }

    TOptiThread& T;
    const TOptiDat& J;
    const int32_t K;   // kerf
    const TPassPools& Pools;
    const TPassSettings& S;
    const bool UnpassendPass;
    TBoardBest Best;
};

} // namespace

// Each call builds a fresh run object, so no kept best survives between passes.
TPassResult TOptiThread::BoardPass(const TPassPools& Pools, const TPassSettings& S)
{
    return TBoardPassRun(*this, Pools, S).Run();
}

double TOptiThread::PlanBoard(int32_t b, uint8_t& Gedreht, TPools& P, TGrafikListe& Plan,
                              const TOptionString& Optionen, int32_t& Tiefe, bool OptionenHalten, bool AltStart,
                              int32_t Richtung, int32_t ErsteVariante, int32_t LetzteVariante, int32_t ErsteGruppe,
                              bool GrossTeil)
{
    const TOptiDat& j = *Job;
    const TOptiPlatte& p = ArbPlatten[b];
    const int32_t k = j.Schnittbreite;
    // Board area scaled by 1e-8, the scale compared against RemainingPartsArea below.
    const double flache = static_cast<double>(static_cast<Ext>(p.Breite) * 1e-8L * static_cast<Ext>(p.Lange));
    Tiefe = 0;
    const double R = RemainingPartsArea();

    TPatternSettings S;
    S.Optionen = Optionen;
    // When the board's area times 1.5 reaches the remaining demand, the option string is replaced
    // by a fixed one. This does not happen when the caller holds its options or uses the Unpassend
    // string.
    if (!(Optionen == TOptionString("00000001")) && static_cast<Ext>(flache) * 1.5L >= R && !OptionenHalten)
        S.Optionen = TOptionString("11111110");
    // AltStart is forced on when four boards' area exceeds the remaining demand.
    S.AltStart = (static_cast<Ext>(flache) * 4.0L > R) ? true : AltStart;
    S.ErsteVariante = ErsteVariante;
    S.LetzteVariante = LetzteVariante;
    S.ErsteGruppe = ErsteGruppe;
    S.Restbedarf = R;
    S.GrossTeil = GrossTeil;

    // A board whose margins leave no length or width yields 0, and Plan and the pools stay as the
    // caller gave them.
    if (p.Lange - p.RandL1 - p.RandL2 <= 0 || p.Breite - p.RandB1 - p.RandB2 <= 0)
        return 0.0;

    // With trimming, each edge margin is raised to at least half the trim width.
    auto raise = [&](int32_t rand) { return (j.Besaumung > 0) ? std::max(rand, j.Besaumbreite / 2) : rand; };
    const int32_t high = static_cast<int32_t>(P.A.size()) - 1;

    TOrientBest best;
    // best.Wert starts at 0, so any orientation with a positive value is kept first.
    best.Verbrauch = flache;

    // Plans one rectangle (or band) on the given pools; the placed counts
    // start at 0. Returns the value; pools, placed counts, plan, consumed
    // area and depth reserve are updated in place.
    auto planRect = [&](int32_t a, int32_t breite, uint8_t o, TPools& Q, bool fill, int32_t schwelle,
                        bool refillAreas, TGrafikListe& plan, double& verbrauch, int32_t& tiefe) {
        // The plan is reset to a single header and the placed counts to zero. Each later step runs
        // only while the value is positive: strips, optional area refill, B and C leftovers, then
        // filler parts from Full.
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
        // Each orientation plans on a copy of the pools, so an orientation that loses consumes
        // nothing.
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
        // Two attempts are made; the second also runs the area refill on each band. Both are
        // compared through BetterOrientation like whole rectangles.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            TGrafikListe comb;
            TGrafikElement kopf = Element(ART_STREIFEN, gesamt, breite, 0, 0);
            kopf.Gedreht = 1;
            comb.push_back(kopf);
            int32_t offset = 0;
            double wert = 0.0, verbrauch = 0.0;
            int32_t tiefe = 0;
            // rest is the board length still free along the split; each closed band subtracts what
            // it and its separator take.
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
            // Close the band and append it to the combined plan; the rest of
            // the board shrinks by what the band and its separator take. A
            // band reaches from the leading trim, or from the separator
            // before it, at most to the machine limit.
            int32_t davor = zweiterRand;
            // The band may reach the machine limit plus a kerf, less what lies before it: the
            // second margin for the first band, and the previous separator for later bands.
            // planRect resets Q's placed counts per band, so they are summed into plA to plFull
            // here. Q's open counts carry on, so each band plans on what earlier bands left.
            auto closeAndAppend = [&](bool letztes) {
                const TBandEnde ende =
                    CloseBand(band, letztes, j, Besaumzugabe, breite, MaxMass + k - davor, offset, comb);
                davor = ende.Trenner;
                if (ende.Verlangert)
                    bandVerbrauch = static_cast<double>(static_cast<Ext>(bandVerbrauch) + Besaumzugabe);
                rest -= ende.Verbraucht();
                AddCounts(plA, Q.PlA);
                AddCounts(plB, Q.PlB);
                AddCounts(plC, Q.PlC);
                AddCounts(plFull, Q.PlFull);
                wert = static_cast<double>(static_cast<Ext>(wert) + bandWert);
                verbrauch = static_cast<double>(static_cast<Ext>(verbrauch) + bandVerbrauch);
                tiefe = std::max(tiefe, bandTiefe);
                return ende.Trenner;
            };
            auto someOpen = [&] {
                for (int32_t c : Q.A)
                    if (c > 0)
                        return true;
                return false;
            };

            // For MaxMass 3000, kerf 4, margin 10 and Besaumzugabe 20 with trimming: 3000 + 4 - 10
            // - 10 = 2984.
            int32_t ausdehnung = MaxMass + k - zweiterRand - ((j.Besaumung > 0) ? Besaumzugabe / 2 : 0);
            planBand(ausdehnung, false, rest, attempt == 2);
            while (someOpen() && bandWert > 0.0) {
                const int32_t sep = closeAndAppend(false);
                // If the rest plus the separator still exceeds the machine limit, another full
                // band follows. Otherwise the rest becomes one final band, planned with fill,
                // refill and its own extent as threshold, and the loop ends.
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
            // The band that ends the loop is closed as the last band, without a separator. A final
            // band that could not be planned adds nothing, and its predecessor keeps its
            // separator.
            if (bandWert > 0.0)
                closeAndAppend(true);
            // Board length that no band used becomes an end offcut at the current offset.
            if (rest >= 1) {
                TGrafikElement e = Element(ART_ENDREST, rest, comb[0].Breite, 0, offset);
                comb.push_back(e);
            }
            if (BetterOrientation(wert, verbrauch, tiefe, best)) {
                best.Wert = wert;
                best.Verbrauch = verbrauch;
                best.Tiefe = tiefe;
                best.Gedreht = o;
                // The pools are those left after all bands, and the placed counts are the per-band
                // sums.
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

    // Upright planning needs both the job and the call to allow direction 0 or 2, and the board
    // length within both machine limits. A board whose width past the first raised margin exceeds
    // MaxMass is split into bands.
    if ((j.Richtung == 0 || j.Richtung == 2) && (Richtung == 0 || Richtung == 2) && p.Lange <= j.MaxMass2 &&
        p.Lange <= j.MaxMass1) {
        const int32_t breite = p.Lange - p.RandL1 - p.RandL2 + k;
        const int32_t b1 = raise(p.RandB1), b2 = raise(p.RandB2);
        if (p.Breite - b1 > MaxMass)
            split(p.Breite - b1 - b2 + k, breite, 0, b2);
        else
            rectangle(p.Breite - b1 - b2 + k, breite, 0);
    }
    // The turned orientation mirrors this with length and width exchanged. Its bands start after
    // the first length margin.
    if ((j.Richtung == 1 || j.Richtung == 2) && (Richtung == 1 || Richtung == 2) && p.Breite <= j.MaxMass2 &&
        p.Breite <= j.MaxMass1) {
        const int32_t breite = p.Breite - p.RandB1 - p.RandB2 + k;
        const int32_t l1 = raise(p.RandL1), l2 = raise(p.RandL2);
        if (p.Lange - l2 > MaxMass)
            split(p.Lange - l1 - l2 + k, breite, 1, l1);
        else
            rectangle(p.Lange - l1 - l2 + k, breite, 1);
    }

    // Results are written back only for a positive value; Tiefe was already set to 0 above.
    if (best.Wert > 0.0) {
        P = std::move(best.P);
        Plan = std::move(best.Plan);
        Gedreht = best.Gedreht;
        Tiefe = best.Tiefe;
    }
    return best.Wert;
}

} // namespace kalvi
