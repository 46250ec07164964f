// The seam between the run driver / board pass and the planning steps that
// fill a rectangle, finish and refill a raw plan, record a plan and count its
// repetitions.
//
// The board pass (BoardPass.cpp) and the run driver (RunDriver.cpp) call the
// steps only through TPlanSteps. The library's own steps are KernelPlanSteps;
// a test hands TOptiThread a scripted implementation instead. Every step gets
// the kernel object so that it can read and write the thread's state (the job,
// working copies, prepared lists, candidate lists, switches of the strategy).
#pragma once

#include "kernel/KernelTypes.h"

namespace kalvi {

class TOptiThread;

// The generator settings of one rectangle, as the single-board plan hands them
// on. Each step takes the fields its own argument list names.
struct TPatternSettings {
    TOptionString Optionen;      // option string
    bool Getauscht = false;      // swapped axes: the plan orientation (1 loads orientation B)
    bool FullFlag = true;        // fill flag of the strip builders; also the final-leftover switch
    int32_t LangeSchwelle = 0;   // length threshold
    bool AltStart = false;       // alternative-start flag
    int32_t ErsteVariante = 1;
    int32_t LetzteVariante = 1;
    int32_t ErsteGruppe = 0;     // first group level
    double Restbedarf = 0.0;     // remaining demand R (m^2)
    bool GrossTeil = false;      // large-part flag
};

class TPlanSteps {
public:
    virtual ~TPlanSteps() = default;

    // Whether the strategy runs may go to the worker pool, where every worker
    // plans with steps of the library's own. Only the library's steps say
    // so: other steps (a test's script) see every call, in run order.
    virtual bool RunsOnWorkers() const { return false; }

    // BuildBoardPattern: fills the rectangle Lange x Breite. On a positive
    // result Offen, Plan and Platziert hold the best candidate; Verbrauch and
    // Tiefe always hold the best candidate's consumed area and depth reserve
    // (the rectangle's area and 0 when nothing was kept).
    virtual double BuildBoardPattern(TOptiThread& T, int32_t Lange, int32_t Breite, TCounts& Offen,
                                     TGrafikListe& Plan, TCounts& Platziert, const TPatternSettings& S,
                                     double& Verbrauch, int32_t& Tiefe) = 0;

    // FinishPlanStrips: refills rest columns of neighbouring strips together.
    virtual double FinishPlanStrips(TOptiThread& T, TGrafikListe& Plan, TCounts& Offen, TCounts& Platziert,
                                    const TPatternSettings& S, int32_t& Tiefe) = 0;

    // RefillAreas: lends the rectangle's final leftover to the strips.
    virtual double RefillAreas(TOptiThread& T, int32_t Breite, TCounts& Offen, TGrafikListe& Plan,
                               TCounts& Platziert, const TPatternSettings& S, double& Verbrauch,
                               int32_t& Tiefe) = 0;

    // RefillLeftovers: refills the plan's areas from one pool (B or C);
    // High is the count arrays' high index.
    virtual double RefillLeftovers(TOptiThread& T, TGrafikListe& Plan, TCounts& Offen, TCounts& Platziert,
                                   const TPatternSettings& S, int32_t& Tiefe, int32_t High) = 0;

    // FillWithFillerParts: fills leftover areas with filler parts.
    virtual double FillWithFillerParts(TOptiThread& T, TCounts& FullOffen, TGrafikListe& Plan,
                                       TCounts& FullPlatziert, const TPatternSettings& S, int32_t& Tiefe) = 0;

    // RefillBoardPlan: merges strips with a common empty area and refills it.
    virtual double RefillBoardPlan(TOptiThread& T, TCounts& Offen, TGrafikListe& Plan, TCounts& Platziert,
                                   int32_t PlattenIndex, bool Getauscht, int32_t ErsteVariante,
                                   int32_t LetzteVariante) = 0;

    // AnalysePlan: turns the raw plan into the recorded plan; may toggle the
    // orientation; returns the usable offcut area (m^2).
    virtual double AnalysePlan(TOptiThread& T, int32_t PlattenIndex, uint8_t& Gedreht, TGrafikListe& Plan) = 0;

    // RepeatCount: boards to cut with the plan, at most Anzahl; books pieces.
    virtual int32_t RepeatCount(TOptiThread& T, int32_t Anzahl, TGrafikListe& Plan) = 0;

    // LengthModePass: one pass of the length mode over boards of one type.
    virtual double LengthModePass(TOptiThread& T, TCounts& Offen, int32_t High, int32_t Typ, int32_t& Anzahl,
                                  double& Restflache, double& Plattenflache, uint8_t& Gedreht,
                                  int32_t& PlattenIndex, TGrafikListe& Plan) = 0;
};

// The library's steps. The pattern generators, finishing, refills, recording
// and length mode are built on this class; until a step exists it places
// nothing (result 0) and leaves its arguments as they came.
class KernelPlanSteps : public TPlanSteps {
public:
    bool RunsOnWorkers() const override { return true; }
    double BuildBoardPattern(TOptiThread& T, int32_t Lange, int32_t Breite, TCounts& Offen, TGrafikListe& Plan,
                             TCounts& Platziert, const TPatternSettings& S, double& Verbrauch,
                             int32_t& Tiefe) override;
    double FinishPlanStrips(TOptiThread& T, TGrafikListe& Plan, TCounts& Offen, TCounts& Platziert,
                            const TPatternSettings& S, int32_t& Tiefe) override;
    double RefillAreas(TOptiThread& T, int32_t Breite, TCounts& Offen, TGrafikListe& Plan, TCounts& Platziert,
                       const TPatternSettings& S, double& Verbrauch, int32_t& Tiefe) override;
    double RefillLeftovers(TOptiThread& T, TGrafikListe& Plan, TCounts& Offen, TCounts& Platziert,
                           const TPatternSettings& S, int32_t& Tiefe, int32_t High) override;
    double FillWithFillerParts(TOptiThread& T, TCounts& FullOffen, TGrafikListe& Plan, TCounts& FullPlatziert,
                               const TPatternSettings& S, int32_t& Tiefe) override;
    double RefillBoardPlan(TOptiThread& T, TCounts& Offen, TGrafikListe& Plan, TCounts& Platziert,
                           int32_t PlattenIndex, bool Getauscht, int32_t ErsteVariante,
                           int32_t LetzteVariante) override;
    double AnalysePlan(TOptiThread& T, int32_t PlattenIndex, uint8_t& Gedreht, TGrafikListe& Plan) override;
    int32_t RepeatCount(TOptiThread& T, int32_t Anzahl, TGrafikListe& Plan) override;
    double LengthModePass(TOptiThread& T, TCounts& Offen, int32_t High, int32_t Typ, int32_t& Anzahl,
                          double& Restflache, double& Plattenflache, uint8_t& Gedreht, int32_t& PlattenIndex,
                          TGrafikListe& Plan) override;
};

} // namespace kalvi
