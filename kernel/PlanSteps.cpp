// The library's planning steps. The pattern generators, plan finishing,
// refills, filler parts, plan recording, repetition count and length mode are
// built here on top of the board pass; a step that does not exist yet places
// nothing and leaves its arguments as they came.
#include "kernel/PlanSteps.h"

#include "kernel/BoardPattern.h"
#include "kernel/OptiThread.h"
#include "kernel/PlanRecording.h"
#include "kernel/FillerParts.h"
#include "kernel/LengthMode.h"
#include "kernel/PlanFinishing.h"
#include "kernel/Refill.h"
#include "kernel/RepeatCount.h"

namespace kalvi {

// Each KernelPlanSteps method forwards its arguments unchanged to the free function of the same
// name in namespace kalvi and returns that function's result. The reference arguments are passed
// straight through, so whatever the step writes lands directly in the caller's variables.
double KernelPlanSteps::BuildBoardPattern(TOptiThread& T, int32_t Lange, int32_t Breite, TCounts& Offen,
                                          TGrafikListe& Plan, TCounts& Platziert, const TPatternSettings& S,
                                          double& Verbrauch, int32_t& Tiefe)
{
    // The kalvi:: qualification is needed here. Inside a member function, the bare name would find
    // this member first, and the call would recurse on itself instead of reaching the step.
    return kalvi::BuildBoardPattern(T, Lange, Breite, Offen, Plan, Platziert, S, Verbrauch, Tiefe);
}

double KernelPlanSteps::FinishPlanStrips(TOptiThread& T, TGrafikListe& Plan, TCounts& Offen, TCounts& Platziert,
                                         const TPatternSettings& S, int32_t& Tiefe)
{
    return kalvi::FinishPlanStrips(T, Plan, Offen, Platziert, S, Tiefe);
}

// RefillAreas itself calls BuildBoardPattern through T.Steps, so a scripted implementation also
// sees those nested calls.
double KernelPlanSteps::RefillAreas(TOptiThread& T, int32_t Breite, TCounts& Offen, TGrafikListe& Plan,
                                    TCounts& Platziert, const TPatternSettings& S, double& Verbrauch, int32_t& Tiefe)
{
    return kalvi::RefillAreas(T, Breite, Offen, Plan, Platziert, S, Verbrauch, Tiefe);
}

double KernelPlanSteps::RefillLeftovers(TOptiThread& T, TGrafikListe& Plan, TCounts& Offen, TCounts& Platziert,
                                        const TPatternSettings& S, int32_t& Tiefe, int32_t High)
{
    return kalvi::RefillLeftovers(T, Plan, Offen, Platziert, S, Tiefe, High);
}

double KernelPlanSteps::FillWithFillerParts(TOptiThread& T, TCounts& FullOffen, TGrafikListe& Plan,
                                            TCounts& FullPlatziert, const TPatternSettings& S, int32_t& Tiefe)
{
    return kalvi::FillWithFillerParts(T, FullOffen, Plan, FullPlatziert, S, Tiefe);
}

// RefillBoardPlan throws KernelFault when PlattenIndex is not a valid index into T.ArbPlatten, and
// the exception passes through this forwarder.
double KernelPlanSteps::RefillBoardPlan(TOptiThread& T, TCounts& Offen, TGrafikListe& Plan, TCounts& Platziert,
                                        int32_t PlattenIndex, bool Getauscht, int32_t ErsteVariante,
                                        int32_t LetzteVariante)
{
    return kalvi::RefillBoardPlan(T, Offen, Plan, Platziert, PlattenIndex, Getauscht, ErsteVariante, LetzteVariante);
}

// Gedreht is taken by reference, so a toggle made while recording reaches the caller's flag.
double KernelPlanSteps::AnalysePlan(TOptiThread& T, int32_t PlattenIndex, uint8_t& Gedreht, TGrafikListe& Plan)
{
    return kalvi::AnalysePlan(T, PlattenIndex, Gedreht, Plan);
}

int32_t KernelPlanSteps::RepeatCount(TOptiThread& T, int32_t Anzahl, TGrafikListe& Plan)
{
    return kalvi::RepeatCount(T, Anzahl, Plan);
}

// Besides its result, LengthModePass reports through Anzahl, Restflache, Plattenflache, Gedreht,
// PlattenIndex and Plan, and all of them reach the caller untouched by this wrapper.
double KernelPlanSteps::LengthModePass(TOptiThread& T, TCounts& Offen, int32_t High, int32_t Typ, int32_t& Anzahl,
                                       double& Restflache, double& Plattenflache, uint8_t& Gedreht,
                                       int32_t& PlattenIndex, TGrafikListe& Plan)
{
    return kalvi::LengthModePass(T, Offen, High, Typ, Anzahl, Restflache, Plattenflache, Gedreht, PlattenIndex, Plan);
}

} // namespace kalvi
