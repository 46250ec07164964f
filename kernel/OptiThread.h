// TOptiThread: the kernel object behind the exports. One worker thread that
// sleeps until a job is started, runs it and reports, plus all state of a
// run: the job's working copies, count pools, prepared lists, the candidate
// lists of the pattern generators and the run driver's bookkeeping.
//
// Planning code (this file's methods and the TPlanSteps implementations) runs
// on the worker thread only and reads and writes the public fields freely.
#pragma once

#include "kernel/KalviInterface.h"
#include "kernel/KernelTypes.h"
#include "kernel/PatternWork.h"
#include "kernel/PlanSteps.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace kalvi {

// The settings of strategy s (1..72).
struct TStrategy {
    TOptionString Optionen;
    uint8_t GrossTeil = 1;          // large-part flag
    uint8_t OptionenHalten = 0;     // keep-options switch
    uint8_t OhneSeitenGewicht = 0;
    uint8_t ProStuckGewicht = 0;
    uint8_t AltStart = 0;           // alternative-start flag
    int32_t ErsteVariante = 1;
    int32_t LetzteVariante = 1;
};
TStrategy StrategyFor(int32_t s);

// Greatest common divisor (Euclid) and the divisor of the positive counts
// of Counts[0..High]; 1 when fewer than two counts are positive.
int32_t Gcd(int32_t a, int32_t b);
int32_t CountsGcd(const TCounts& Counts, int32_t High);

// The version text of the result record.
inline constexpr std::string_view KalviVersion = "QVR V1.0.1.27 02-10-2008";

// Result of the run driver's inner steps: go on, or the caller stopped.
enum class TLauf { Weiter, Stopp };

class TParallelRuns;

// The job's array as the thread's own working copy (empty when the job
// gives none).
template <class Array, class Vector>
void CopyJobArray(const Array& Arr, Vector& Into)
{
    Into.assign(Arr.Data, Arr.Data + ((Arr.Data && Arr.Count > 0) ? Arr.Count : 0));
}

// What the part-list builder works out alike in every run of a job: the
// merge pass and the lists in order 1 and 2. Only the weights differ from
// strategy to strategy (see TOptiThread::BuildPartLists).
struct TPartListStore {
    size_t Teile = 0;                      // ArbTeile entries it was made from
    TArbListe A1, AD1, A2, AD2, B1, BD1, B2, BD2;
    TCounts Offen, OffenMinder, OffenMehr;
    std::vector<int32_t> Zahlindex;        // ArbTeile's Zahlindex after merging
};

// How many workers run the strategies: the cores this process may use,
// capped by the environment variable KALVI_THREADS (1 runs them one after
// the other on the kernel's own thread).
int32_t StrategyWorkers();
// Each worker holds every list of a run, some 2 KB an entry: a job of
// Entries entries gets at most so many workers that all of them together
// hold no more than WorkerEntries entries, and never more than its runs.
inline constexpr int64_t WorkerEntries = 200000;
int32_t WorkersFor(int32_t Workers, int32_t Runs, int64_t Entries);

// What a board pass plans with: the strategy's generator settings, the
// direction and the board type (0, 1 or 2).
struct TPassSettings {
    TOptionString Optionen;
    int32_t Plattentyp = 1;
    bool OptionenHalten = false;
    bool AltStart = false;
    int32_t Richtung = 1;
    int32_t ErsteVariante = 1;
    int32_t LetzteVariante = 1;
    bool GrossTeil = false;
};

// The pools a board pass plans from: the open counts (A), the pieces that
// may be left unmade (B), the extra pieces allowed (C) and the filler
// parts'. The pass takes the chosen plan's pieces out of them.
struct TPassPools {
    TCounts& A;
    TCounts& B;
    TCounts& C;
    TCounts& Full;
};

// The plan a board pass chose; a value of 0 means none, with every other
// field at its default.
struct TPassResult {
    double Wert = 0.0;
    TGrafikListe Plan;
    int32_t PlattenIndex = 0;
    uint8_t Gedreht = 0;
    double Plattenflache = 0.0;   // the board's area
    double Restflache = 0.0;      // the plan's usable offcuts
    int32_t Anzahl = 0;           // boards cut to it
};

// A snapshot of the run (SaveRunState / RestoreRunState).
struct TRunSnapshot {
    std::vector<TOptiPlatte> ArbPlatten;
    TCounts Offen, OffenMinder, OffenMehr, FullOffen;
    std::vector<TOptiTeil> ArbTeile, ArbFullteile;
    int32_t PlanAnzahl = 0;
    size_t KandidatLange = 0;
    double Zahler = 0.0, A = 0.0, B = 0.0;
};

class TOptiThread {
public:
    static constexpr std::chrono::milliseconds StandardLeerlauf{50000};

    // Create: stores the message procedure, starts the worker one priority
    // step below normal. Steps default to the library's KernelPlanSteps;
    // tests pass scripted steps and a shorter idle time-out.
    TOptiThread(KalviMsgProc Proc, void* Context, std::unique_ptr<TPlanSteps> Steps = nullptr,
                std::chrono::milliseconds Leerlauf = StandardLeerlauf);
    // Destroy: stops a running job, ends the worker and frees the result.
    ~TOptiThread();
    TOptiThread(const TOptiThread&) = delete;
    TOptiThread& operator=(const TOptiThread&) = delete;

    // StartJob (KalviStart): non-zero when the worker took the job.
    int32_t StartJob(TOptiControl* Control, TOptiDat* Job);

    const TOptiErgebins& Ergebnis() const { return Erg; }
    bool Beendet() const;   // the worker has ended (time-out or end signal)
    // Wait until the worker has ended, or until it has no job started or
    // running; false when the time limit came first.
    bool WaitEnded(std::chrono::milliseconds Limit) const;
    bool WaitIdle(std::chrono::milliseconds Limit) const;
    bool Busy() const { return BusyFlag.load(std::memory_order_acquire) != 0; }

    // ---- Run of one job (worker thread; public so that tests drive it) ----
    // Runs the whole job synchronously on the calling thread: normalisation,
    // strategies, end evaluation, write-back, result message.
    void RunJob(TOptiControl* Control, TOptiDat* Job);

    // Job normalisation and preparation.
    void NormaliseJob();
    // Lays each turnable part of Parts (the parts or the fillers) with its
    // longer side across, weighs it and returns the weight of all pieces.
    double WeighParts(std::vector<TOptiTeil>& Parts);
    void BuildPartLists();
    template <typename Poll>
    void FinishPartLists(Poll poll);
    void BuildFillerLists();
    void BuildLengthLists();
    bool FindUnfittableParts(const TCounts& OffenIn);
    double Type0StockArea() const;
    double RemainingPartsArea() const;
    double PartWeight(int32_t a, int32_t b, int32_t c, int32_t d, int32_t n, TArbEintrag* Eintrag);

    // Board pass: plans every eligible board of the settings' type, keeps the
    // best candidate and takes its repetition count out of the pools.
    TPassResult BoardPass(const TPassPools& Pools, const TPassSettings& S);
    // The single-board plan.
    struct TPools {   // one candidate's pools and placed counts
        TCounts A, B, C, Full;
        TCounts PlA, PlB, PlC, PlFull;
    };
    double PlanBoard(int32_t b, uint8_t& Gedreht, TPools& P, TGrafikListe& Plan, const TOptionString& Optionen,
                     int32_t& Tiefe, bool OptionenHalten, bool AltStart, int32_t Richtung, int32_t ErsteVariante,
                     int32_t LetzteVariante, int32_t ErsteGruppe, bool GrossTeil);

    // Run driver. RunBoardMode leaves the choice of the best run to
    // EvaluateRun; RunState is the run's state 0, 1 or 2 and ChooseRun the
    // choice for the state in LetzterZustand.
    TLauf RunStrategies();
    TLauf RunStrategiesParallel(int32_t Workers);
    TLauf RunBoardMode(int32_t s, int32_t d, int32_t r);
    TLauf RunLengthMode();
    TLauf RecordPlan(TGrafikListe& Plan, int32_t PlattenIndex, uint8_t Gedreht, int32_t n, double Plattenflache,
                     double Wert);
    void EvaluateRun();
    int32_t RunState() const;
    void ChooseRun();
    bool CompareSolutions() const;
    void KeepBestSolution();
    void SaveRunState();
    void RestoreRunState();
    void WriteBack();
    bool SomePartOpen() const;
    // Throws TStopp when the caller has set Abbruch (long steps poll it).
    void CheckStop() const;

    // ---- Job and settings ----
    TOptiDat* Job = nullptr;
    TOptiControl* Control = nullptr;
    KalviMsgProc Proc = nullptr;
    void* Context = nullptr;
    std::unique_ptr<TPlanSteps> Steps;
    // Workers for the strategies; 0 = StrategyWorkers(). Runs go parallel only
    // with the library's own steps (scripted test steps keep their order).
    int32_t Threads = 0;

    int32_t MaxMass = 0;
    int32_t Besaumzugabe = 0;
    int32_t Blockfaktor = 1;
    int32_t MaxGruppe = 0;
    uint8_t OhneSeitenGewicht = 0;
    uint8_t ProStuckGewicht = 0;

    // ---- Working copies and counts, set up at the start of every run ----
    std::vector<TOptiTeil> ArbTeile, ArbFullteile;
    // Every entry's Zahlindex once a run of the job has merged equal parts
    // and filler parts (the same in every run); empty until then. The
    // write-back takes them, so a run stopped before its own merge still
    // reports the entries the result's plans count on.
    std::vector<int32_t> ZahlindexTeile, ZahlindexFull;
    void NoteMerges();
    std::vector<TOptiPlatte> ArbPlatten;
    TCounts Offen, OffenMinder, OffenMehr, FullOffen;

    // Prepared part lists and their filler twins.
    TArbListe TeileA1, TeileAD1, TeileA2, TeileAD2, TeileAG, TeileADG;
    TArbListe TeileB1, TeileBD1, TeileB2, TeileBD2, TeileBG, TeileBDG;
    TArbListe FullA1, FullAD1, FullA2, FullAD2, FullAG, FullADG;
    TArbListe FullB1, FullBD1, FullB2, FullBD2, FullBG, FullBDG;
    TArbListe Unpassend, UnpassendD, UnpassendB, UnpassendBD;
    TArbListe FullUnpassend, FullUnpassendD, FullUnpassendB, FullUnpassendBD;

    // Candidate lists of the pattern generators.
    TArbListe Kand1, KandD1, Kand2, KandD2, KandG, KandDG, Kand1S, KandD1S, Kand2S, KandD2S, KandM, KandDM,
        KandU, KandUD;
    // Scratch of the pattern generators, builders and fillers (PatternWork.h).
    TPatternWork Muster;

    // ---- Run state ----
    std::vector<TGrafikListe> Kandidat;   // candidate solution: plans of the current run
    int32_t PlanAnzahl = 0;               // plan count
    double A = 0.0;                       // used board area
    double B = 0.0;                       // offcut area
    double Zahler = 0.0, Nenner = 0.0;    // progress numerator and denominator
    int32_t LetzterZustand = 0;           // last state 0, 1, 2
    int32_t BestZustand = -1, BestStrategie = 0, BestPlanAnzahl = 0;
    double BestA = 0.0, BestB = 0.0;
    int32_t Strategie = 1;
    TRunSnapshot Snapshot;
    int32_t LetzteAnzahl = 0;             // repetition count of the last recorded plan
    // The part lists common to the job's runs, once made (reset per job).
    std::shared_ptr<const TPartListStore> TeileVorrat;
    // Makes TeileVorrat before the runs share it.
    void PreparePartListStore();

    // A planning context of a parallel run: its own copy of the job record
    // (steps change fields of it for a while), the shared run state and the
    // number of the run it computes.
    TOptiDat JobKopie{};
    TParallelRuns* Gemeinsam = nullptr;
    int32_t Lauf = 0;

    // The result and the plans it points to.
    TOptiErgebins Erg{};
    std::vector<TGrafikListe> PlaneSpeicher;
    std::vector<TGrafikListeArray> PlaneKopf;

    // A planning context for one worker of a parallel run: no thread of its
    // own; settings of the normalised job taken from Haupt.
    struct TNurPlanung {};
    TOptiThread(TNurPlanung, const TOptiThread& Haupt);

private:
    void Execute();
    void PublishPlane();
    void ResetResult();

    std::chrono::milliseconds Leerlauf;
    mutable std::mutex M;
    mutable std::condition_variable Cv;   // start and end signals; a job's end; the worker's end
    bool EndeSignal = false, StartSignal = false, Geschlossen = false;
    TOptiControl* NeuControl = nullptr;
    TOptiDat* NeuJob = nullptr;
    std::atomic<uint8_t> BusyFlag{0};
    bool NurPlanung = false;
    std::thread Worker;
};

} // namespace kalvi
