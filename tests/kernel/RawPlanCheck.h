// Checks a raw (working) plan: every part, filler part and area of positive
// size lies inside the header and no two of them overlap; counts the pieces
// per index.
#pragma once

#include "kernel/KernelTypes.h"

#include <map>
#include <string>

namespace kalvitest {

inline std::string RawPlanFaults(const kalvi::TGrafikListe& p)
{
    std::string f;
    if (p.empty())
        return "empty plan\n";
    const TGrafikElement& h = p[0];
    auto covers = [](int32_t art) {
        return art == ART_TEIL || art == ART_FULLTEIL || art == ART_REST_X || art == ART_REST_Y ||
               art == ART_NUTZREST || art == ART_ENDREST;
    };
    for (size_t i = 1; i < p.size(); ++i) {
        const TGrafikElement& a = p[i];
        if (!covers(a.Art) || a.Lange <= 0 || a.Breite <= 0)
            continue;
        if (a.X < h.X || a.Y < h.Y || a.X + a.Breite > h.X + h.Breite || a.Y + a.Lange > h.Y + h.Lange)
            f += "element " + std::to_string(i) + " outside the header\n";
        for (size_t j = i + 1; j < p.size(); ++j) {
            const TGrafikElement& b = p[j];
            if (!covers(b.Art) || b.Lange <= 0 || b.Breite <= 0)
                continue;
            if (a.X < b.X + b.Breite && b.X < a.X + a.Breite && a.Y < b.Y + b.Lange && b.Y < a.Y + a.Lange)
                f += "elements " + std::to_string(i) + " and " + std::to_string(j) + " overlap\n";
        }
    }
    return f;
}

inline std::map<int32_t, int> PieceCount(const kalvi::TGrafikListe& p, int32_t art = ART_TEIL)
{
    std::map<int32_t, int> c;
    for (size_t i = 1; i < p.size(); ++i)
        if (p[i].Art == art)
            ++c[p[i].Index];
    return c;
}

} // namespace kalvitest
