/*
 * Computes each element corner's mitre lengths measured over its edge. ComputeMitreLengthsOverEdge
 * takes each corner's code and its edge's absolute thickness/trim difference and passes them to
 * MitreLengthsOverEdge, which adds a term computed in long double and rounded back to fixed point.
 */
#include "common/Records.h"

#include <cmath>

namespace velto {

namespace {

long double toLong(Currency c)
{
    return static_cast<long double>(c.raw) / static_cast<long double>(Currency::Scale);
}

// The term d * sqrt(1 + (a/b)^2), taken to four decimals, halves to even
// (the default rounding mode of llrintl).
Currency overEdgeTerm(Currency a, Currency b, Currency d)
{
    const long double r = toLong(a) / toLong(b);
    const long double term = toLong(d) * std::sqrt(1.0L + r * r);
    return Currency::fromRaw(std::llrint(term * static_cast<long double>(Currency::Scale)));
}

} // namespace

void MitreLengthsOverEdge(Currency L, Currency Q, int32_t K, Currency d, Currency& LK, Currency& QK)
{
    // Requiring both lengths to be nonzero keeps overEdgeTerm from dividing by zero. Example: L=3,
    // Q=4, d=1 gives LK=3+1.25=4.25 and QK=4+1.6667=5.6667.
    if (K < 3 && L.raw != 0 && Q.raw != 0) {
        LK = L + overEdgeTerm(L, Q, d);
        QK = Q + overEdgeTerm(Q, L, d);
    } else {
        LK = L;
        QK = Q;
    }
}

void ComputeMitreLengthsOverEdge(TSTKL& Elem)
{
    auto diff = [&](int edge) {
        const Currency v = Elem.Kanten[edge].dicke - Elem.Kanten[edge].saum;
        // The absolute value keeps d non-negative when the trim exceeds the thickness.
        return v.raw < 0 ? -v : v;
    };
    // Each mitre takes the code and edge of its own corner: 1 VL, 2 HL, 3 HR, 4 VR.
    MitreLengthsOverEdge(Elem.Gehrung1L, Elem.Gehrung1Q, Elem.KanteAusbGWVL, diff(KanteVorneLinks),
                         Elem.Gehrung1LK, Elem.Gehrung1QK);
    MitreLengthsOverEdge(Elem.Gehrung2L, Elem.Gehrung2Q, Elem.KanteAusbGWHL, diff(KanteHintenLinks),
                         Elem.Gehrung2LK, Elem.Gehrung2QK);
    MitreLengthsOverEdge(Elem.Gehrung3L, Elem.Gehrung3Q, Elem.KanteAusbGWHR, diff(KanteHintenRechts),
                         Elem.Gehrung3LK, Elem.Gehrung3QK);
    MitreLengthsOverEdge(Elem.Gehrung4L, Elem.Gehrung4Q, Elem.KanteAusbGWVR, diff(KanteVorneRechts),
                         Elem.Gehrung4LK, Elem.Gehrung4QK);
}

} // namespace velto
