// The tests' stand-in for the planning steps that later work builds (pattern
// generators, finishing, refills, recording, repetition count). It plugs into
// the kernel's TPlanSteps seam like the library's own steps.
//
// By default the stand-in generator packs shelves: strips stacked along Y,
// each as long as its first part, parts side by side along X with an area
// above shorter parts, an area at the strip's end and a final leftover. Its
// recording puts the header at the board's size plus one kerf and shifts the
// plan by the leading trim. Every call is logged; each step can be replaced
// by a script.
#pragma once

#include "kernel/OptiThread.h"
#include "kernel/PlanSteps.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace kalvitest {

struct PatternCall {
    int32_t Lange = 0, Breite = 0;
    kalvi::TPatternSettings S;
    kalvi::TCounts Offen;
    double Result = 0.0;
};

class ScriptedSteps : public kalvi::TPlanSteps {
public:
    using PatternFn = std::function<double(kalvi::TOptiThread&, int32_t, int32_t, kalvi::TCounts&,
                                           kalvi::TGrafikListe&, kalvi::TCounts&, const kalvi::TPatternSettings&,
                                           double&, int32_t&)>;

    // Scripts (empty = the stand-in's own behaviour).
    PatternFn Pattern;
    std::function<int32_t(kalvi::TOptiThread&, int32_t, kalvi::TGrafikListe&)> Repeat;
    std::function<void(kalvi::TOptiThread&, kalvi::TGrafikListe&)> OnAnalyse;
    // Length mode: (kernel, open counts, board type, out count, out board area,
    // out board index, plan) -> value.
    std::function<double(kalvi::TOptiThread&, kalvi::TCounts&, int32_t, int32_t&, double&, int32_t&,
                         kalvi::TGrafikListe&)>
        LengthPass;
    int MaxPartsPerRect = 0;   // > 0 limits the shelf packer's pieces per rectangle
    bool FillFillers = true;   // fill the final leftover with filler parts

    // Log (written on the worker; read after the result arrived).
    std::vector<PatternCall> Calls;
    int AnalyseCalls = 0;
    std::vector<int32_t> RepeatRequests;

    // The shelf packer over one candidate list; kind 2 or 14 elements.
    static double Shelf(kalvi::TOptiThread& T, const kalvi::TArbListe& list, int32_t art, int32_t Lange,
                        int32_t Breite, kalvi::TCounts& Offen, kalvi::TGrafikListe& Plan, kalvi::TCounts& Platziert,
                        double& Verbrauch, int maxParts);

    double BuildBoardPattern(kalvi::TOptiThread& T, int32_t Lange, int32_t Breite, kalvi::TCounts& Offen,
                             kalvi::TGrafikListe& Plan, kalvi::TCounts& Platziert, const kalvi::TPatternSettings& S,
                             double& Verbrauch, int32_t& Tiefe) override;
    double FinishPlanStrips(kalvi::TOptiThread&, kalvi::TGrafikListe&, kalvi::TCounts&, kalvi::TCounts&,
                            const kalvi::TPatternSettings&, int32_t&) override
    {
        return 0.0;
    }
    double RefillAreas(kalvi::TOptiThread&, int32_t, kalvi::TCounts&, kalvi::TGrafikListe&, kalvi::TCounts&,
                       const kalvi::TPatternSettings&, double&, int32_t&) override
    {
        return 0.0;
    }
    double RefillLeftovers(kalvi::TOptiThread&, kalvi::TGrafikListe&, kalvi::TCounts&, kalvi::TCounts&,
                           const kalvi::TPatternSettings&, int32_t&, int32_t) override
    {
        return 0.0;
    }
    double FillWithFillerParts(kalvi::TOptiThread& T, kalvi::TCounts& FullOffen, kalvi::TGrafikListe& Plan,
                               kalvi::TCounts& FullPlatziert, const kalvi::TPatternSettings& S,
                               int32_t& Tiefe) override;
    double RefillBoardPlan(kalvi::TOptiThread&, kalvi::TCounts&, kalvi::TGrafikListe&, kalvi::TCounts&, int32_t,
                           bool, int32_t, int32_t) override
    {
        return 0.0;
    }
    double AnalysePlan(kalvi::TOptiThread& T, int32_t PlattenIndex, uint8_t& Gedreht,
                       kalvi::TGrafikListe& Plan) override;
    int32_t RepeatCount(kalvi::TOptiThread& T, int32_t Anzahl, kalvi::TGrafikListe& Plan) override;
    double LengthModePass(kalvi::TOptiThread& T, kalvi::TCounts& Offen, int32_t, int32_t Typ, int32_t& Anzahl,
                          double& Restflache, double& Plattenflache, uint8_t& Gedreht, int32_t& PlattenIndex,
                          kalvi::TGrafikListe& Plan) override
    {
        Anzahl = 0;
        Restflache = Plattenflache = 0.0;
        Gedreht = 1;
        LengthTypes.push_back(Typ);
        return LengthPass ? LengthPass(T, Offen, Typ, Anzahl, Plattenflache, PlattenIndex, Plan) : 0.0;
    }
    std::vector<int32_t> LengthTypes;
};

} // namespace kalvitest
