// The library's planning steps. The pattern generators, plan finishing,
// refills, filler parts, plan recording, repetition count and length mode are
// built here on top of the board pass; a step that does not exist yet places
// nothing and leaves its arguments as they came.
#include "kernel/PlanSteps.h"

#include "kernel/OptiThread.h"

namespace kalvi {

double KernelPlanSteps::BuildBoardPattern(TOptiThread&, int32_t Lange, int32_t Breite, TCounts&, TGrafikListe&,
                                          TCounts&, const TPatternSettings&, double& Verbrauch, int32_t& Tiefe)
{
    Verbrauch = static_cast<double>(Area(Lange, Breite));
    Tiefe = 0;
    return 0.0;
}

double KernelPlanSteps::FinishPlanStrips(TOptiThread&, TGrafikListe&, TCounts&, TCounts&, const TPatternSettings&,
                                         int32_t&)
{
    return 0.0;
}

double KernelPlanSteps::RefillAreas(TOptiThread&, int32_t, TCounts&, TGrafikListe&, TCounts&,
                                    const TPatternSettings&, double&, int32_t&)
{
    return 0.0;
}

double KernelPlanSteps::RefillLeftovers(TOptiThread&, TGrafikListe&, TCounts&, TCounts&, const TPatternSettings&,
                                        int32_t&, int32_t)
{
    return 0.0;
}

double KernelPlanSteps::FillWithFillerParts(TOptiThread&, TCounts&, TGrafikListe&, TCounts&,
                                            const TPatternSettings&, int32_t&)
{
    return 0.0;
}

double KernelPlanSteps::RefillBoardPlan(TOptiThread&, TCounts&, TGrafikListe&, TCounts&, int32_t, bool, int32_t,
                                        int32_t)
{
    return 0.0;
}

double KernelPlanSteps::AnalysePlan(TOptiThread&, int32_t, uint8_t&, TGrafikListe&)
{
    return 0.0;
}

int32_t KernelPlanSteps::RepeatCount(TOptiThread&, int32_t Anzahl, TGrafikListe&)
{
    return Anzahl;
}

double KernelPlanSteps::LengthModePass(TOptiThread&, TCounts&, int32_t, int32_t, int32_t& Anzahl, double& Restflache,
                                       double& Plattenflache, uint8_t& Gedreht, int32_t&, TGrafikListe&)
{
    Anzahl = 0;
    Restflache = 0.0;
    Plattenflache = 0.0;
    Gedreht = 1;
    return 0.0;
}

} // namespace kalvi
