// Small helpers shared by the finishing, refill, filler-part and length-mode
// steps.
#pragma once

#include "kernel/KernelTypes.h"
#include "kernel/OptiThread.h"

namespace kalvi {

// Holds a job field at a value for a while and puts the caller's value back
// on every exit, exceptions included, so a failed step never leaves the
// caller's job changed.
class TJobFieldGuard {
public:
    TJobFieldGuard(int32_t& field, int32_t value) : Field(field), Saved(field) { Field = value; }
    ~TJobFieldGuard() { Field = Saved; }
    void Restore() { Field = Saved; }
    TJobFieldGuard(const TJobFieldGuard&) = delete;
    TJobFieldGuard& operator=(const TJobFieldGuard&) = delete;

private:
    int32_t& Field;
    int32_t Saved;
};

inline bool IsArea(int32_t art) { return art == ART_REST_X || art == ART_REST_Y || art == ART_NUTZREST; }
inline bool IsAreaOrLeftover(int32_t art) { return IsArea(art) || art == ART_ENDREST; }

// A fresh plan for a generator call: the rectangle header alone.
inline TGrafikListe FreshPlan(int32_t Lange, int32_t Breite)
{
    TGrafikElement e = Element(ART_STREIFEN, Lange, Breite, 0, 0);
    e.Gedreht = 1;
    return TGrafikListe{e};
}

// Whether some part still has an open count.
inline bool SomeOpen(const TCounts& c)
{
    for (int32_t v : c)
        if (v > 0)
            return true;
    return false;
}

// Drops areas and leftovers (3, 4, 9, 10) whose Lange or Breite is below 1
// and removed entries (-1); keeps the order.
inline void DropEmptyAreas(TGrafikListe& Plan)
{
    TGrafikListe out;
    out.reserve(Plan.size());
    for (size_t i = 0; i < Plan.size(); ++i) {
        const TGrafikElement& e = Plan[i];
        if (i > 0 && e.Art == ART_ENTFERNT)
            continue;
        if (i > 0 && IsAreaOrLeftover(e.Art) && (e.Lange < 1 || e.Breite < 1))
            continue;
        out.push_back(e);
    }
    Plan = std::move(out);
}

inline void AddCounts(TCounts& into, const TCounts& add)
{
    for (size_t i = 0; i < into.size() && i < add.size(); ++i)
        into[i] += add[i];
}

// The modes 0/1 rule for a fill of an area: every part and area of the fill
// (kinds 2, 3, 4, 9) has the area's length, so the fill stays one row.
inline bool OneRowFill(const TGrafikListe& fill, int32_t Lange)
{
    for (size_t i = 1; i < fill.size(); ++i) {
        const int32_t a = fill[i].Art;
        if ((a == ART_TEIL || IsArea(a)) && fill[i].Lange != Lange)
            return false;
    }
    return true;
}

} // namespace kalvi
