// The run driver: strategy schedule, the pass cycle of one run, recording of
// board plans with progress and stop, and the choice of the best run.
#include "kernel/OptiThread.h"

#include "kernel/ParallelRuns.h"

#include <algorithm>

namespace kalvi {

// Maps strategy number s, counted from 1, to one of nine option variants k = (s-1)%9 and a block j
// = (s-1)/9. The bits of j switch the per-piece weight (bit 0), the alternative start (bit 1) and
// a second variant (bit 2). Example: s = 23 gives k = 4 and j = 2, so the strategy uses
// Varianten[4] with GrossTeil 1 and AltStart 1, and ProStuckGewicht stays 0 and LetzteVariante
// stays 1.
TStrategy StrategyFor(int32_t s)
{
    static constexpr std::string_view Varianten[9] = {"00010000", "00010000", "01010000", "10010000", "11010000",
                                                       "11110000", "11110010", "00001000", "00001000"};
    const int32_t k = (s - 1) % 9;
    const int32_t j = (s - 1) / 9;
    TStrategy t;
    t.Optionen = TOptionString(Varianten[k]);
    // Variants 0 and 1 share one option string; only GrossTeil tells them apart.
    t.GrossTeil = (k == 0) ? 0 : 1;
    t.OptionenHalten = (k == 8) ? 1 : 0;
    t.OhneSeitenGewicht = (k == 8) ? 1 : 0;
    t.ProStuckGewicht = (j & 1) ? 1 : 0;
    t.AltStart = (j & 2) ? 1 : 0;
    t.ErsteVariante = 1;
    t.LetzteVariante = (j & 4) ? 2 : 1;
    return t;
}

// Gives true as soon as any entry of TeileAG still has an open count above 0, and false for an
// empty list. The pass cycle uses it as its test that every part is placed.
bool TOptiThread::SomePartOpen() const
{
    for (const TArbEintrag& e : TeileAG)
        if (Offen[e.Nr] > 0)
            return true;
    return false;
}

namespace {

// How one round of the pass cycle ended.
enum class TRunde { Weiter, Fertig, Stopp };

// One round of the pass cycle over the board types that board mode and
// length mode share: type 0 first when the open parts fit into its stock (or
// when the job forces it; board mode only while type 0 has stock), then type
// 2 when the job asks for it, then one plan on type 1. Once every part is
// placed, the parts of the last type-1 plan, when it is cut only once and
// type 0 has stock, are planned again on type 0 boards.
template <class TypeLoop, class PassOne, class Record>
TRunde TypeCycleRound(TOptiThread& T, bool forceNeedsStock, TypeLoop& typeLoop, PassOne passOne, Record& record)
{
    // Both areas are taken once, at the start of the round. The retry test further down uses this
    // T0, the type-0 stock from before the round.
    const double T0 = T.Type0StockArea();
    const double R = T.RemainingPartsArea();
    // In board mode a forced type 0 also needs type-0 stock; length mode forces it regardless.
    const bool force = T.Job->Typ0Erzwingen && (!forceNeedsStock || T0 > 0.0);
    // Example: with R = 3.5 and T0 = 4.0 the open parts fit into the type-0 stock, so type 0 goes
    // first.
    if (R < T0 || force) {
        T.SaveRunState();
        // zeroArea true records type-0 plans with a board area of 0, so they add nothing to A,
        // which CompareSolutions keeps small.
        if (typeLoop(0, true) == TLauf::Stopp)
            return TRunde::Stopp;
        if (!T.SomePartOpen())
            return TRunde::Fertig;
    }
    if (T.Job->Typ2Lauf) {
        T.SaveRunState();
        if (typeLoop(2, false) == TLauf::Stopp)
            return TRunde::Stopp;
        if (!T.SomePartOpen())
            return TRunde::Fertig;
    }
    // The last snapshot is taken here, so RestoreRunState below undoes only the type-1 plan of
    // this round, not the type-0 or type-2 plans before it.
    T.SaveRunState();
    {
        const double v = passOne();
        // A value that is not positive, NaN included, means no plan and ends the run.
        if (!(v > 0.0))
            return TRunde::Fertig;
        if (record(v) == TLauf::Stopp)
            return TRunde::Stopp;
    }
    if (T.SomePartOpen())
        return TRunde::Weiter;
    // The retry happens only when the last recorded plan was cut once (RecordPlan sets
    // LetzteAnzahl) and type 0 had stock at the start of the round.
    if (T.LetzteAnzahl > 1 || T0 == 0.0)
        return TRunde::Fertig;
    // Undoes the type-1 plan: open counts, board stock, working parts, candidate plans and the
    // sums A, B and Zahler go back to the snapshot.
    T.RestoreRunState();
    if (typeLoop(0, true) == TLauf::Stopp)
        return TRunde::Stopp;
    if (!T.SomePartOpen())
        return TRunde::Fertig;
    // Whatever type 0 left open is placed by one more type-1 pass. Its plan is recorded only when
    // it is positive, and the round ends either way.
    const double v = passOne();
    if (v > 0.0 && record(v) == TLauf::Stopp)
        return TRunde::Stopp;
    return TRunde::Fertig;
}

} // namespace

TLauf TOptiThread::RunStrategies()
{
    // Strategies 1..Strategien, each once, or with Richtung 2 three times
    // with directions 0, 1 and 2; r counts the runs for the progress.
    const int32_t runs = Job->Strategien * ((Job->Richtung == 2) ? 3 : 1);
    // A thread count above 0 overrides StrategyWorkers(). Parallel runs also need more than one
    // worker and steps that can run on workers.
    const int32_t workers = WorkersFor(Threads > 0 ? Threads : StrategyWorkers(), runs,
                                       static_cast<int64_t>(Job->Teile.Count) + Job->Fullteile.Count);
    if (workers > 1 && Steps->RunsOnWorkers())
        return RunStrategiesParallel(workers);
    int32_t r = 0;
    for (int32_t s = 1; s <= Job->Strategien; ++s) {
        Strategie = s;
        for (int32_t k = 0; k < ((Job->Richtung == 2) ? 3 : 1); ++k) {
            const int32_t d = (Job->Richtung == 2) ? k : Job->Richtung;
            // r is incremented before the call, so the first run gets r = 1 and starts with Zahler
            // at 0.
            if (RunBoardMode(s, d, ++r) == TLauf::Stopp)
                return TLauf::Stopp;
            // Each run is judged against the best run so far as soon as it ends.
            EvaluateRun();
        }
    }
    return TLauf::Weiter;
}

TLauf TOptiThread::RunBoardMode(int32_t s, int32_t d, int32_t r)
{
    // Each run starts from the job's own arrays and from empty sums, so no state from the previous
    // strategy carries over.
    A = 0.0;
    B = 0.0;
    PlanAnzahl = 0;
    Kandidat.clear();

    CopyJobArray(Job->Teile, ArbTeile);
    CopyJobArray(Job->Platten, ArbPlatten);
    CopyJobArray(Job->Fullteile, ArbFullteile);

    const TStrategy st = StrategyFor(s);
    OhneSeitenGewicht = st.OhneSeitenGewicht;
    ProStuckGewicht = st.ProStuckGewicht;

    const double W = WeighParts(ArbTeile);
    // Nenner is the weight of all runs and Zahler the weight of the runs before this one.
    // RecordPlan adds n * Wert to Zahler, so the progress spans every run. Example: 4 strategies
    // with Richtung 2 make 12 runs, and run r = 5 starts at 4W out of 12W, shown as 33 %.
    Nenner = static_cast<double>(static_cast<Ext>(Job->Strategien) * W * ((Job->Richtung == 2) ? 3 : 1));
    Zahler = static_cast<double>(static_cast<Ext>(r - 1) * W);

    // The part lists are built after the parts are weighed, and the filler parts are weighed
    // before their lists.
    BuildPartLists();
    WeighParts(ArbFullteile);
    BuildFillerLists();
    NoteMerges();

    PlanAnzahl = 0;
    TPassResult gewahlt;
    const TPassPools pools{Offen, OffenMinder, OffenMehr, FullOffen};
    TPassSettings settings;
    settings.OptionenHalten = st.OptionenHalten;
    settings.AltStart = st.AltStart;
    settings.Richtung = d;
    settings.ErsteVariante = st.ErsteVariante;
    settings.LetzteVariante = st.LetzteVariante;
    settings.GrossTeil = st.GrossTeil;

    // The whole pass result stays in gewahlt, so recordAs must follow the pass whose plan it
    // records.
    auto pass = [&](int32_t typ, const TOptionString& opt) {
        settings.Plattentyp = typ;
        settings.Optionen = opt;
        gewahlt = BoardPass(pools, settings);
        return gewahlt.Wert;
    };
    auto recordAs = [&](double flache) {
        return RecordPlan(gewahlt.Plan, gewahlt.PlattenIndex, gewahlt.Gedreht, gewahlt.Anzahl, flache, gewahlt.Wert);
    };
    // Repeated passes over one board type, recording every positive plan.
    auto typeLoop = [&](int32_t typ, bool zeroArea) {
        for (;;) {
            if (!(pass(typ, st.Optionen) > 0.0))
                return TLauf::Weiter;
            if (recordAs(zeroArea ? 0.0 : gewahlt.Plattenflache) == TLauf::Stopp)
                return TLauf::Stopp;
        }
    };
    // The value argument is ignored; the board area of the last pass is recorded instead.
    auto record = [&](double) { return recordAs(gewahlt.Plattenflache); };

    for (;;) {
        // Parts that no other board can take get passes on type 0 with their own options. A pass
        // counts only when it lowers the open count of at least one of these parts; otherwise the
        // break ends the whole run without the type cycle.
        if (FindUnfittableParts(Offen)) {
            std::vector<int32_t> vorher;
            for (const TArbEintrag& e : Unpassend)
                vorher.push_back(Offen[e.Nr]);
            if (!(pass(0, TOptionString("00000001")) > 0.0))
                break;
            bool weniger = false;
            for (size_t i = 0; i < Unpassend.size(); ++i)
                if (Offen[Unpassend[i].Nr] < vorher[i])
                    weniger = true;
            if (!weniger)
                break;
            // The tiny positive area, unlike the 0 of the type-0 loops, makes A positive, which
            // ChooseRun asks of a run that leaves parts open.
            if (recordAs(1e-7) == TLauf::Stopp)
                return TLauf::Stopp;
            // The test for unfittable parts runs again after each such plan.
            continue;
        }
        const TRunde runde = TypeCycleRound(*this, true, typeLoop, [&] { return pass(1, st.Optionen); }, record);
        if (runde == TRunde::Stopp)
            return TLauf::Stopp;
        if (runde == TRunde::Fertig)
            break;
    }
    return TLauf::Weiter;
}

TLauf TOptiThread::RunLengthMode()
{
    A = 0.0;
    B = 0.0;
    PlanAnzahl = 0;
    Kandidat.clear();
    CopyJobArray(Job->Teile, ArbTeile);
    CopyJobArray(Job->Platten, ArbPlatten);
    ArbFullteile.clear();
    FullOffen.clear();
    OhneSeitenGewicht = 1;
    ProStuckGewicht = 0;

    // Strips run along the length: no part turns.
    for (TOptiTeil& t : ArbTeile)
        t.Drehbar = 0;
    const double W = WeighParts(ArbTeile);
    Nenner = W;
    BuildLengthLists();
    NoteMerges();

    TGrafikListe plan;
    int32_t platte = 0, n = 0;
    uint8_t gedreht = 0;
    double flache = 0.0, rest = 0.0;
    // The last index of Offen; it is -1 when there are no parts.
    const int32_t high = static_cast<int32_t>(Offen.size()) - 1;
    auto pass = [&](int32_t typ) {
        // The plan is cleared before each call, so it holds only this pass's plan. LengthModePass
        // writes n, rest, flache, gedreht and platte for the record.
        plan.clear();
        return Steps->LengthModePass(*this, Offen, high, typ, n, rest, flache, gedreht, platte, plan);
    };
    auto typeLoop = [&](int32_t typ, bool zeroArea) {
        for (;;) {
            const double v = pass(typ);
            if (!(v > 0.0))
                return TLauf::Weiter;
            if (RecordPlan(plan, platte, gedreht, n, zeroArea ? 0.0 : flache, v) == TLauf::Stopp)
                return TLauf::Stopp;
        }
    };
    auto record = [&](double v) { return RecordPlan(plan, platte, gedreht, n, flache, v); };

    for (;;) {
        const TRunde runde =
            TypeCycleRound(*this, false, typeLoop, [&] { return pass(1); }, record);
        if (runde == TRunde::Stopp)
            return TLauf::Stopp;
        if (runde == TRunde::Fertig)
            break;
    }
    EvaluateRun();
    return TLauf::Weiter;
}

TLauf TOptiThread::RecordPlan(TGrafikListe& Plan, int32_t PlattenIndex, uint8_t Gedreht, int32_t n,
                              double Plattenflache, double Wert)
{
    // A board index outside ArbPlatten or an empty plan raises a KernelFault before anything is
    // booked.
    if (PlattenIndex < 0 || PlattenIndex >= static_cast<int32_t>(ArbPlatten.size()) || Plan.empty())
        throw KernelFault("plan without a board");
    uint8_t orientierung = Gedreht;
    // AnalysePlan may change the plan and the orientation; its return value is added to B per
    // board.
    const double u = Steps->AnalysePlan(*this, PlattenIndex, orientierung, Plan);
    if (Plan.empty())
        throw KernelFault("empty recorded plan");

    if (Job->OhneAnzahlPrufung) {
        Plan[0].Index = n;
        Kandidat.push_back(Plan);
    } else {
        // Split into copies until the booked boards reach n; a count of 0
        // (no quantity allows even one more board) ends the splitting.
        int32_t gebucht = 0;
        // Example: for n = 5, RepeatCount may give 3 boards and then 2, which yields two copies
        // whose header Index holds 3 and 2. Each copy also keeps the Stufe that RepeatCount set.
        while (gebucht < n) {
            const int32_t m = Steps->RepeatCount(*this, n - gebucht, Plan);
            if (m <= 0)
                break;
            TGrafikListe kopie = Plan;
            kopie[0].Index = m;
            Kandidat.push_back(std::move(kopie));
            gebucht += m;
        }
    }
    ArbPlatten[PlattenIndex].Bestand -= n;
    ArbPlatten[PlattenIndex].Verbraucht += n;
    // PlanAnzahl counts the stored plan copies, not the boards.
    PlanAnzahl = static_cast<int32_t>(Kandidat.size());
    // TypeCycleRound reads this to decide whether a plan cut once may be redone on type 0.
    LetzteAnzahl = n;

    AddTo(Zahler, static_cast<Ext>(n) * Wert);
    AddTo(B, static_cast<Ext>(n) * u);
    AddTo(A, static_cast<Ext>(n) * Plattenflache);

    // Abbruch is read through an atomic reference with acquire, because the controlling side sets
    // it while the run goes on.
    std::atomic_ref<uint8_t> abbruch(Control->Abbruch);
    if (abbruch.load(std::memory_order_acquire)) {
        Erg.Code = KALVI_STOPPED;
        // The status is cleared only when the kept best run has state 0, with every part placed.
        if (BestZustand == 0)
            Erg.Status = 0;
        return TLauf::Stopp;
    }
    Ext p = Div(Zahler, Nenner) * 100.0L;
    // Example: Zahler 3 and Nenner 12 give 25; 99.9 becomes 99, and anything from 100 up gives
    // 100.
    int32_t prozent = (p >= 100.0L) ? 100 : static_cast<int32_t>(p);   // truncates
    if (prozent < 0)
        prozent = 0;
    if (Gemeinsam)   // a worker of a parallel run: the coordinator sends it
        return PlanRecorded(*Gemeinsam, Lauf, prozent);
    std::atomic_ref<int32_t>(Control->Prozent).store(prozent, std::memory_order_release);
    // The callback is skipped when a stop came in after the first check or when no callback is
    // set.
    if (!abbruch.load(std::memory_order_acquire) && Proc)
        Proc(Context, WM_OPTI, OPTI_PROGRESS, 0);
    return TLauf::Weiter;
}

// Gives 0 when every part is placed, 2 when parts are open and some board still has stock, and 1
// when parts are open and no stock is left. Lower is better in ChooseRun.
int32_t TOptiThread::RunState() const
{
    if (!SomePartOpen())
        return 0;
    for (const TOptiPlatte& p : ArbPlatten)
        if (p.Bestand > 0)
            return 2;
    return 1;
}

void TOptiThread::EvaluateRun()
{
    LetzterZustand = RunState();
    ChooseRun();
}

void TOptiThread::ChooseRun()
{
    // A complete run replaces the best run when the best run is incomplete, or when
    // CompareSolutions finds the new run better.
    if (LetzterZustand == 0) {
        if (BestZustand != 0 || CompareSolutions())
            KeepBestSolution();
        return;
    }
    // An incomplete run with no positive board area is never kept.
    if (!(A > 0.0))
        return;
    if (BestZustand < 0)
        KeepBestSolution();
    else if (BestZustand > 0) {
        // An incomplete run never replaces a complete best run (BestZustand 0), because neither
        // branch applies then.
        if (LetzterZustand < BestZustand || (LetzterZustand == BestZustand && CompareSolutions()))
            KeepBestSolution();
    }
}

// Compares the rounded values in order: the smaller A wins, then the larger B, then fewer plans.
// On a full tie it gives false, so the earlier run stays best.
bool TOptiThread::CompareSolutions() const
{
    if (R4(A) != R4(BestA))
        return R4(A) < R4(BestA);
    if (R4(B) != R4(BestB))
        return R4(B) > R4(BestB);
    return PlanAnzahl < BestPlanAnzahl;
}

void TOptiThread::KeepBestSolution()
{
    BestStrategie = Strategie;
    BestZustand = LetzterZustand;
    BestPlanAnzahl = PlanAnzahl;
    BestA = A;
    BestB = B;
    // The kept plans are copies. Only the header of each plan keeps its Stufe; every element
    // clears Reserved44.
    PlaneSpeicher = Kandidat;
    for (TGrafikListe& plan : PlaneSpeicher)
        for (size_t e = 0; e < plan.size(); ++e) {
            plan[e].Reserved44 = 0;
            if (e > 0)
                plan[e].Stufe = 0;
        }
    PublishPlane();
}

void TOptiThread::SaveRunState()
{
    Snapshot.ArbPlatten = ArbPlatten;
    Snapshot.Offen = Offen;
    Snapshot.OffenMinder = OffenMinder;
    Snapshot.OffenMehr = OffenMehr;
    Snapshot.FullOffen = FullOffen;
    Snapshot.ArbTeile = ArbTeile;
    Snapshot.ArbFullteile = ArbFullteile;
    Snapshot.PlanAnzahl = PlanAnzahl;
    // Only the length of Kandidat is saved, since plans are only appended between a save and a
    // restore; RestoreRunState cuts the list back to that length.
    Snapshot.KandidatLange = Kandidat.size();
    Snapshot.Zahler = Zahler;
    Snapshot.A = A;
    Snapshot.B = B;
}

void TOptiThread::RestoreRunState()
{
    ArbPlatten = Snapshot.ArbPlatten;
    Offen = Snapshot.Offen;
    OffenMinder = Snapshot.OffenMinder;
    OffenMehr = Snapshot.OffenMehr;
    FullOffen = Snapshot.FullOffen;
    ArbTeile = Snapshot.ArbTeile;
    ArbFullteile = Snapshot.ArbFullteile;
    PlanAnzahl = Snapshot.PlanAnzahl;
    if (Kandidat.size() > Snapshot.KandidatLange)
        Kandidat.resize(Snapshot.KandidatLange);
    Zahler = Snapshot.Zahler;
    A = Snapshot.A;
    B = Snapshot.B;
}

} // namespace kalvi
