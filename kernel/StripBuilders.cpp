// The strip builders and builder 3's re-cut of its plan.
#include "kernel/StripBuilders.h"

#include "kernel/Fillers.h"

#include <algorithm>

namespace kalvi {

namespace {

// Try fills from the entry, Next skips it, and Leave ends the scan.
enum class Laenge { Try, Next, Leave };

// The length test of an entry of length m1 against the free length cur.
Laenge LengthTest(int32_t cur, int32_t schwelle, int32_t m1, bool builder1, bool fill)
{
    // Example: with a free length of 800 and a threshold of 500, an entry of 700 is tried and one
    // of 900 is skipped.
    if (cur >= schwelle)
        return m1 <= cur ? Laenge::Try : Laenge::Next;
    // Below the threshold, an entry longer than the threshold is skipped by builder 1 or in fill
    // mode; the other callers stop scanning.
    if (m1 > schwelle)
        return (builder1 || fill) ? Laenge::Next : Laenge::Leave;
    if (m1 <= cur)
        return Laenge::Try;
    // Below the threshold, an entry no longer than the threshold that does not fit in the free
    // length ends the scan.
    return Laenge::Leave;
}

enum class Go { Next, Again, Leave };

// The level loop: v from the first group level to MaxGruppe, each scanning
// the list from its first entry. act returns what to do after an entry.
template <class Qual, class Act>
void LevelLoop(int32_t first, int32_t maxG, const TArbListe& list, Qual qualifies, Act act)
{
    const int32_t n = static_cast<int32_t>(list.size());
    for (int32_t v = first; v <= maxG; ++v) {
        for (int32_t i = 0; i < n;) {
            if (!qualifies(list[i], v)) {
                ++i;
                continue;
            }
            const Go g = act(i, v);
            if (g == Go::Leave)
                return;
            if (g == Go::Next)
                ++i;
        }
    }
}

TGrafikElement Header(int32_t art, int32_t lange, int32_t breite)
{
    TGrafikElement e = Element(art, lange, breite, 0, 0);
    e.Gedreht = 1;
    return e;
}

// The state of one builder call.
struct Builder {
    TOptiThread& T;
    TPatternWork& W;
    const int32_t L, B;
    const bool trims;   // builders 1 and 2 insert trim cuts
    // remaining is the length of the rectangle not yet given to strips. schwelle drops by the same
    // lengths, and s drops by one per strip.
    int32_t remaining, schwelle, s;
    int32_t& reserve;
    int32_t sinceTrim = 0;
    int32_t strips = 0;
    bool largeUsed = false;
    TCounts& work;

    Builder(TOptiThread& t, int32_t l, int32_t b, bool tr, int32_t schw, int32_t si, int32_t& res,
            const TCounts& open)
        : T(t), W(t.Muster), L(l), B(b), trims(tr), remaining(l), schwelle(schw), s(si), reserve(res),
          work(t.Muster.BuilderWork)
    {
        reserve = 0;
        work = open;
        W.Aenderungen.clear();
        W.Streifen.clear();
        W.StreifenStart.clear();
        ResetFree();
    }

    // The free area is one strip header of the remaining length and the full width. Its value is
    // the area of the whole rectangle, not of the rest.
    void ResetFree()
    {
        TGrafikElement f = Header(ART_STREIFEN, remaining, B);
        f.Wert = static_cast<double>(Area(L, B));
        W.Frei.assign(1, f);
    }
    // The pass condition holds for pass 0 while s is above 0 and for pass 1 only while s is
    // exactly 1. Leaving after a strip applies on pass 1 always and on pass 0 once s has dropped
    // below 1.
    bool PassCondition(uint8_t pass) const { return (pass == 0 && s > 0) || (pass == 1 && s == 1); }
    bool LeaveAfterStrip(uint8_t pass) const { return (pass == 0 && s < 1) || pass == 1; }

    // A trim cut at the end of the last strip. It takes no more than the
    // length left: a cut reaching past the rectangle would run past the
    // board once later steps move the strips (plan finishing stacks them
    // anew) or the recording lays them out.
    void AppendTrimCut()
    {
        if (remaining <= 0)
            return;
        // Example: with a trim allowance of 10 and 6 left, the cut is 6 long. It sits at the end
        // of the last strip, and that strip's header grows by its length.
        const int32_t z = std::min(T.Besaumzugabe, remaining);
        TGrafikElement& hdr = W.Streifen[W.StreifenStart.back()];
        TGrafikElement cut = Header(ART_SCHNITT, z, B);
        cut.Y = hdr.Lange;
        hdr.Lange += z;
        W.Streifen.push_back(cut);
        sinceTrim = 0;
        remaining -= z;
        schwelle -= z;
    }

    void AppendStrip(double r, int32_t fres)
    {
        reserve = std::max(reserve, fres);
        ++strips;
        --s;
        // The filler leaves the length of the strip it built in the free area's header.
        const int32_t len = W.Frei[0].Lange;
        remaining -= len;
        schwelle -= len;
        if (trims)
            sinceTrim += len;
        const int32_t start = static_cast<int32_t>(W.Streifen.size());
        W.StreifenStart.push_back(start);
        W.Streifen.insert(W.Streifen.end(), W.Frei.begin(), W.Frei.end());
        W.Streifen[start].Wert = r;
        // Example: with Besaumung 1000 and strips of 400, 400 and 300, the running length reaches
        // 1100 at the third strip, so a trim cut follows it.
        if (trims && T.Job->Besaumung > 0 && sinceTrim >= T.Job->Besaumung)
            AppendTrimCut();
        ResetFree();
    }

    double Close(TGrafikListe& plan, TCounts& open, TCounts& placed, double& consumed, bool recut)
    {
        // Strips taken since the last trim cut get a final cut.
        if (trims && sinceTrim > 0 && T.Job->Besaumung > 0)
            AppendTrimCut();
        double result = 0.0;
        consumed = 0.0;
        for (int32_t st : W.StreifenStart) {
            const TGrafikElement& h = W.Streifen[st];
            AddTo(result, h.Wert);
            // The consumed area counts each strip header, trim cuts included.
            AddTo(consumed, Area(h.Lange, h.Breite));
        }
        plan.resize(1);
        plan[0] = Header(ART_STREIFEN, L, B);
        int32_t y = 0;
        const size_t n = W.StreifenStart.size();
        for (size_t k = 0; k < n; ++k) {
            const size_t a = W.StreifenStart[k];
            const size_t e = (k + 1 < n) ? W.StreifenStart[k + 1] : W.Streifen.size();
            for (size_t i = a; i < e; ++i) {
                plan.push_back(W.Streifen[i]);
                plan.back().Y += y;
            }
            // Strips are stacked along the length. Each element's Y is relative to its strip, so
            // the strip's start is added, and the next strip starts after this header's length,
            // which includes its trim.
            y += W.Streifen[a].Lange;
        }
        if (remaining > 0)
            plan.push_back(Header(ART_ENDREST, remaining, B)), plan.back().Y = y;
        // Only builder 3 asks for the re-cut, and only when some strip has a value.
        if (recut && result > 0.0)
            RecutStrips(T, plan);
        // Each part element stands for one piece, taken from the open counts and added to the
        // placed ones.
        for (const TGrafikElement& e : plan)
            if (e.Art == ART_TEIL) {
                open[e.Index] -= 1;
                placed[e.Index] += 1;
            }
        return result;
    }

    // Phase 1 of builders 2 and 3: one strip from list 1 (list 2 under the
    // pass condition).
    void PhaseOne(const TArbListe& list, int32_t first, bool fill, bool alt, bool large, bool noteOnTry)
    {
        // PhaseOne takes at most one strip: every tried entry ends the loop, whether its fill
        // succeeds or not.
        LevelLoop(
            first, T.MaxGruppe, list, [&](const TArbEintrag& e, int32_t v) { return work[e.Nr] > 0 && e.Gruppe <= v; },
            [&](int32_t i, int32_t v) {
                const TArbEintrag& e = list[i];
                const Laenge t = LengthTest(W.Frei[0].Lange, schwelle, e.Mass1, false, fill);
                if (t == Laenge::Next)
                    return Go::Next;
                if (t == Laenge::Leave)
                    return Go::Leave;
                // Builder 3 marks a large part as used as soon as one is tried, even if no strip
                // results.
                if (noteOnTry && e.GrossTeil == 1)
                    largeUsed = true;
                if (remaining >= 0) {
                    int32_t fres = 0;
                    const double r = RowFillers::FillRowBest(T, i, work, large, v, alt, fres, W.Frei, list);
                    if (r > 0.0) {
                        AppendStrip(r, fres);
                        if (e.GrossTeil == 1)
                            largeUsed = true;
                    }
                }
                return Go::Leave;
            });
    }

    // A strip phase of builders 2 and 3 over list with the large-part rule.
    // After a strip: leaveAfter() leaves, restart() leaves and asks for a
    // restart of the phases, otherwise the entry is tested again.
    template <class LeaveFn>
    void StripPhase(const TArbListe& list, int32_t first, bool fill, bool alt, bool large, LeaveFn leaveAfter)
    {
        // After a strip the same entry is tested again, so one entry may give several strips in a
        // row. A fill without value ends the phase.
        LevelLoop(
            first, T.MaxGruppe, list,
            [&](const TArbEintrag& e, int32_t v) {
                // Once a large part's strip is taken, only entries that are not large parts
                // qualify, unless large parts are allowed.
                return work[e.Nr] > 0 && e.Gruppe <= v && (large || !largeUsed || e.GrossTeil == 0);
            },
            [&](int32_t i, int32_t v) {
                const TArbEintrag& e = list[i];
                const Laenge t = LengthTest(W.Frei[0].Lange, schwelle, e.Mass1, false, fill);
                if (t == Laenge::Next)
                    return Go::Next;
                if (t == Laenge::Leave || remaining < 0)
                    return Go::Leave;
                int32_t fres = 0;
                const double r = RowFillers::FillRowBest(T, i, work, large, v, alt, fres, W.Frei, list);
                if (!(r > 0.0))
                    return Go::Leave;
                AppendStrip(r, fres);
                if (e.GrossTeil == 1)
                    largeUsed = true;
                return leaveAfter() ? Go::Leave : Go::Again;
            });
    }

    void ClosingFill(bool alt)
    {
        // Strips of the best of six fills follow until the length is used up or a fill gives
        // nothing.
        while (remaining > 0) {
            int32_t fres = 0;
            const double r = RowFillers::FillRowBestOfSix(T, work, T.MaxGruppe, alt, fres, W.Frei);
            if (!(r > 0.0))
                break;
            AppendStrip(r, fres);
        }
    }
};

} // namespace

// Builder 1 works on KandUD and KandU with paired row fills. Prioritat gives the pieces of KandU
// entries that the final plan placed, the difference between the open counts at the start and at
// the end.
double BuildStripsSimple(TOptiThread& T, int32_t Lange, int32_t Breite, TCounts& Offen, TGrafikListe& Plan,
                         int32_t s, TCounts& Platziert, double& Verbrauch, bool Fill, int32_t& Tiefe,
                         int32_t& Prioritat, int32_t Schwelle, bool AltStart, uint8_t Pass, int32_t ErsteGruppe)
{
    TPatternWork& W = T.Muster;
    W.Startzahl.clear();
    for (const TArbEintrag& e : T.KandU)
        W.Startzahl.push_back(Offen[e.Nr]);
    Builder b(T, Lange, Breite, true, Schwelle, s, Tiefe, Offen);
    Prioritat = 0;
    Verbrauch = 0.0;
    double summe = 0.0;
    auto strip = [&](const TArbListe& list, int32_t i) {
        if (b.remaining < 0)
            return false;
        int32_t fres = 0;
        const double r = RowFillers::FillRowPair(T, i, b.work, ErsteGruppe, fres, W.Frei, list);
        if (!(r > 0.0))
            return false;
        b.AppendStrip(r, fres);
        AddTo(summe, r);
        return true;
    };
    // Phase A (KandUD) and phase B (KandU); B goes back to A after a strip
    // when the pass flag is 1 and s is 1.
    for (bool again = true; again;) {
        again = false;
        // After a strip the same entry is tested again, with no ++i.
        if (b.PassCondition(Pass)) {
            const TArbListe& list = T.KandUD;
            for (int32_t i = 0; i < static_cast<int32_t>(list.size());) {
                const TArbEintrag& e = list[i];
                if (b.work[e.Nr] <= 0) {
                    ++i;
                    continue;
                }
                const Laenge t = LengthTest(W.Frei[0].Lange, b.schwelle, e.Mass1, true, Fill);
                if (t == Laenge::Next) {
                    ++i;
                    continue;
                }
                if (t == Laenge::Leave || !strip(list, i) || b.LeaveAfterStrip(Pass))
                    break;
            }
        }
        const TArbListe& list = T.KandU;
        for (int32_t i = 0; i < static_cast<int32_t>(list.size());) {
            const TArbEintrag& e = list[i];
            if (b.work[e.Nr] < 1) {
                ++i;
                continue;
            }
            const Laenge t = LengthTest(W.Frei[0].Lange, b.schwelle, e.Mass1, true, Fill);
            if (t == Laenge::Next) {
                ++i;
                continue;
            }
            if (t == Laenge::Leave || !strip(list, i))
                break;
            // On pass 1, once s has fallen to 1, the cycle starts again from phase A.
            if (Pass == 1 && b.s == 1) {
                again = true;
                break;
            }
        }
    }
    // The closing fill runs only when some strip was already taken.
    if (Fill && summe > 0.0) {
        while (b.remaining > 0) {
            int32_t fres = 0;
            const double r = RowFillers::FillRowBestOfSix(T, b.work, T.MaxGruppe, AltStart, fres, W.Frei);
            if (!(r > 0.0))
                break;
            b.AppendStrip(r, fres);
            AddTo(summe, r);
        }
    }
    // With no strip the plan shrinks to its header and Tiefe is reset. Offen is left untouched,
    // since all trial fills used the work copy.
    if (!(summe > 0.0)) {
        Plan.resize(1);
        Plan[0] = Header(ART_STREIFEN, Lange, Breite);
        Tiefe = 0;
        return 0.0;
    }
    const double result = b.Close(Plan, Offen, Platziert, Verbrauch, false);
    for (size_t k = 0; k < T.KandU.size(); ++k)
        Prioritat += W.Startzahl[k] - Offen[T.KandU[k].Nr];
    return result;
}

double BuildStripsGrouped(TOptiThread& T, int32_t Lange, int32_t Breite, TCounts& Offen, TGrafikListe& Plan,
                          int32_t s, TCounts& Platziert, double& Verbrauch, bool Fill, int32_t& Tiefe,
                          int32_t Schwelle, bool AltStart, uint8_t Pass, const TArbListe& L1, const TArbListe& L2,
                          const TArbListe& L3, const TArbListe& L4, int32_t ErsteGruppe, bool GrossTeil)
{
    Builder b(T, Lange, Breite, true, Schwelle, s, Tiefe, Offen);
    Verbrauch = 0.0;
    // The first strip comes from L2 when the pass condition holds, otherwise from L1.
    b.PhaseOne(b.PassCondition(Pass) ? L2 : L1, ErsteGruppe, Fill, AltStart, GrossTeil, false);
    for (bool again = true; again;) {
        again = false;
        if (b.PassCondition(Pass))
            b.StripPhase(L4, ErsteGruppe, Fill, AltStart, GrossTeil, [&] { return b.LeaveAfterStrip(Pass); });
        b.StripPhase(L3, ErsteGruppe, Fill, AltStart, GrossTeil, [&] {
            if (Pass == 1 && b.s == 1) {
                again = true;
                return true;
            }
            return false;
        });
    }
    if (Fill)
        b.ClosingFill(AltStart);
    return b.Close(Plan, Offen, Platziert, Verbrauch, false);
}

double BuildStripsCrossed(TOptiThread& T, int32_t Lange, int32_t Breite, TCounts& Offen, TGrafikListe& Plan,
                          int32_t s, TCounts& Platziert, double& Verbrauch, bool Fill, int32_t& Tiefe,
                          int32_t Schwelle, bool AltStart, uint8_t Pass, const TArbListe& L1, const TArbListe& L2,
                          const TArbListe& L3, const TArbListe& L4, int32_t ErsteGruppe, bool GrossTeil)
{
    // Builder 3 works only in a mode above 1 without trimming. Otherwise it returns 0 and leaves
    // the plan as it was.
    if (!(T.Job->Modus > 1 && T.Job->Besaumung < 1)) {
        Verbrauch = 0.0;
        Tiefe = 0;
        return 0.0;
    }
    TPatternWork& W = T.Muster;
    // trims is false here, so no trim cuts are inserted.
    Builder b(T, Lange, Breite, false, Schwelle, s, Tiefe, Offen);
    Verbrauch = 0.0;
    b.PhaseOne(b.PassCondition(Pass) ? L2 : L1, ErsteGruppe, Fill, AltStart, GrossTeil, true);

    // The column block over the remaining length.
    TGrafikElement block = Header(ART_STREIFEN, b.remaining, Breite);
    // Columns are cut across the width of a block whose length is what phase one left.
    int32_t remW = Breite;
    W.Block.clear();
    W.SpalteStart.clear();
    auto resetFree = [&] {
        TGrafikElement f = block;
        f.Breite = remW;
        W.Frei.assign(1, f);
    };
    resetFree();
    auto appendColumn = [&](double r, int32_t fres) {
        b.reserve = std::max(b.reserve, fres);
        --b.s;
        // Each column takes the width the column fill reports in the free area's header, and its
        // elements keep X relative to the column.
        remW -= W.Frei[0].Breite;
        const int32_t start = static_cast<int32_t>(W.Block.size());
        W.SpalteStart.push_back(start);
        W.Block.insert(W.Block.end(), W.Frei.begin(), W.Frei.end());
        W.Block[start].Wert = r;
        resetFree();
    };
    auto column = [&](const TArbListe& list, int32_t i, int32_t v) {
        // Without a column fill set, no column is built.
        if (remW < 0 || !W.FillColumnBest)
            return false;
        int32_t fres = 0;
        TFillCall c{i, &b.work, GrossTeil, v, AltStart, &fres, &W.Frei, &list};
        const double r = W.FillColumnBest(T, c);
        if (!(r > 0.0))
            return false;
        appendColumn(r, fres);
        if (list[i].GrossTeil == 1)
            b.largeUsed = true;
        return true;
    };
    auto columnPhase = [&](const TArbListe& list, auto leaveAfter) {
        LevelLoop(
            ErsteGruppe, T.MaxGruppe, list,
            [&](const TArbEintrag& e, int32_t v) {
                return b.work[e.Nr] > 0 && e.Gruppe <= v && (GrossTeil || !b.largeUsed || e.GrossTeil == 0);
            },
            [&](int32_t i, int32_t v) {
                // An entry whose second size is wider than the width left is skipped, not ended
                // on.
                if (list[i].Mass2 > remW)
                    return Go::Next;
                if (!column(list, i, v))
                    return Go::Leave;
                return leaveAfter() ? Go::Leave : Go::Again;
            });
    };
    for (bool again = true; again;) {
        again = false;
        // Column phases take L3 under the pass condition and then L4.
        if (b.PassCondition(Pass))
            columnPhase(L3, [&] { return b.LeaveAfterStrip(Pass); });
        columnPhase(L4, [&] {
            if (Pass == 1 && b.s == 1) {
                again = true;
                return true;
            }
            return false;
        });
    }
    // Best-of-six columns fill the rest of the width while at least 1 is left.
    while (remW >= 1 && W.FillColumnBestOfSix) {
        int32_t fres = 0;
        TFillCall c{0, &b.work, true, T.MaxGruppe, AltStart, &fres, &W.Frei, nullptr};
        const double r = W.FillColumnBestOfSix(T, c);
        if (!(r > 0.0))
            break;
        appendColumn(r, fres);
    }

    // The block becomes one strip, shortened by the end band that every
    // column leaves empty at the far end: the shortest area above a column's
    // pieces (kind 4) that ends there. In each column the first such area
    // gives up the band, and so does every further one of positive size
    // (a column may end in more than one). No other element of positive size
    // may reach into the band, or it would lie outside the shortened strip:
    // such an element narrows the band.
    const size_t nc = W.SpalteStart.size();
    if (nc > 0) {
        auto colEnd = [&](size_t k) { return (k + 1 < nc) ? W.SpalteStart[k + 1] : static_cast<int32_t>(W.Block.size()); };
        auto endArea = [&](const TGrafikElement& e) { return e.Art == ART_REST_Y && e.Y + e.Lange == block.Lange; };
        auto solid = [](const TGrafikElement& e) { return e.Lange > 0 && e.Breite > 0; };
        // Example: in a block 1000 long, one column ends with an end area of 200, another with one
        // of 150, and a part there ends at 900, so the band is min(200, 150, 100) = 100.
        int32_t band = block.Lange;
        for (size_t k = 0; k < nc; ++k)
            for (int32_t i = W.SpalteStart[k]; i < colEnd(k); ++i) {
                const TGrafikElement& e = W.Block[i];
                if (endArea(e))
                    band = std::min(band, e.Lange);
                else if (i > W.SpalteStart[k] && solid(e))
                    band = std::min(band, block.Lange - (e.Y + e.Lange));
            }
        if (band > 0) {
            for (size_t k = 0; k < nc; ++k) {
                // Column headers lose the band too, so every column ends where the shortened strip
                // ends.
                W.Block[W.SpalteStart[k]].Lange -= band;
                bool first = true;
                for (int32_t i = W.SpalteStart[k] + 1; i < colEnd(k); ++i) {
                    TGrafikElement& e = W.Block[i];
                    if (endArea(e) && (first || solid(e))) {
                        e.Lange -= band;
                        first = false;
                    }
                }
            }
            block.Lange -= band;
        }
        // The block is added as a strip by hand, outside AppendStrip, so s does not drop again;
        // the columns already lowered it.
        ++b.strips;
        b.remaining -= block.Lange;
        b.schwelle -= block.Lange;
        TGrafikElement h = Header(ART_STREIFEN, block.Lange, block.Breite);
        double wert = 0.0;
        // The strip's value is the sum of its columns' values.
        for (size_t k = 0; k < nc; ++k)
            AddTo(wert, W.Block[W.SpalteStart[k]].Wert);
        h.Wert = wert;
        const int32_t start = static_cast<int32_t>(W.Streifen.size());
        W.StreifenStart.push_back(start);
        W.Streifen.push_back(h);
        int32_t x = 0;
        for (size_t k = 0; k < nc; ++k) {
            // The column headers become column elements whose value now sits in the strip header.
            W.Block[W.SpalteStart[k]].Art = ART_SPALTE;
            W.Block[W.SpalteStart[k]].Wert = 0.0;
            const int32_t breite = W.Block[W.SpalteStart[k]].Breite;
            for (int32_t i = W.SpalteStart[k]; i < colEnd(k); ++i) {
                W.Streifen.push_back(W.Block[i]);
                // Each column is moved across by the widths of the columns before it.
                W.Streifen.back().X += x;
            }
            x += breite;
        }
        // The width that no column used becomes a cross area along the full strip length.
        if (remW > 0) {
            TGrafikElement a = Header(ART_REST_X, block.Lange, remW);
            a.X = x;
            W.Streifen.push_back(a);
        }
    }
    if (Fill) {
        // The free area is rebuilt from the shortened remaining length before the closing fill.
        b.ResetFree();
        b.ClosingFill(AltStart);
    }
    return b.Close(Plan, Offen, Platziert, Verbrauch, true);
}

void SortPlanElements(TGrafikListe& Plan)
{
    // A simple exchange sort of every element after the header: by Y, then X. At equal Y, when b's
    // X is not smaller, a strip header is moved forward, and so is a column header that stands
    // behind anything but a strip header. Example: a part and a strip header both at Y = 0 and X =
    // 0 end with the header first.
    const size_t n = Plan.size();
    for (size_t i = 1; i + 1 < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            const TGrafikElement& a = Plan[i];
            const TGrafikElement& b = Plan[j];
            const bool swap = b.Y < a.Y || (b.Y == a.Y && b.X < a.X) ||
                              (b.Y == a.Y && b.X >= a.X && (b.Art == ART_STREIFEN || (b.Art == ART_SPALTE && a.Art != ART_STREIFEN)));
            if (swap)
                std::swap(Plan[i], Plan[j]);
        }
}

void MergeFullLengthAreas(TGrafikListe& Plan)
{
    // Walks the plan in runs that start at an element and end before the next strip header or end
    // leftover. Cross areas of positive size that span the full length of the run's first element
    // are merged into one.
    const int32_t n = static_cast<int32_t>(Plan.size());
    std::vector<int32_t> full;
    std::vector<int32_t> x0;
    int32_t h = 0;
    while (h < n) {
        int32_t next = h + 1;
        while (next < n && Plan[next].Art != ART_STREIFEN && Plan[next].Art != ART_ENDREST)
            ++next;
        full.clear();
        for (int32_t i = h + 1; i < next; ++i) {
            const TGrafikElement& e = Plan[i];
            if ((e.Art == ART_REST_X || e.Art == ART_REST_Y) && e.Lange > 0 && e.Breite > 0 && e.Lange == Plan[h].Lange)
                full.push_back(i);
        }
        if (full.size() >= 2) {
            int32_t right = full[0];
            for (int32_t f : full)
                if (Plan[f].X > Plan[right].X)
                    right = f;
            // The merged area takes the place of the rightmost one; an element
            // beyond it would be covered, so such a run stays as it is.
            bool beyond = false;
            for (int32_t i = h + 1; i < next; ++i)
                if (Plan[i].X > Plan[right].X && std::find(full.begin(), full.end(), i) == full.end())
                    beyond = true;
            if (!beyond) {
                x0.assign(static_cast<size_t>(next - h), 0);
                for (int32_t i = h + 1; i < next; ++i)
                    x0[i - h] = Plan[i].X;
                int32_t summe = 0;
                for (int32_t f : full)
                    summe += Plan[f].Breite;
                for (int32_t i = h + 1; i < next; ++i)
                    for (int32_t f : full)
                        if (x0[f - h] < x0[i - h])
                            Plan[i].X -= Plan[f].Breite;
                // Areas given up keep width 0; RecutStrips drops every element of zero size after
                // merging.
                for (int32_t f : full)
                    Plan[f].Breite = 0;
                Plan[right].Breite = summe;
            }
        }
        h = next;
    }
}

void RecutStrips(TOptiThread& T, TGrafikListe& Plan)
{
    TPatternWork& W = T.Muster;
    SortPlanElements(Plan);
    // Areas, strip headers and columns do not fix cut positions; every other element does.
    auto solid = [](const TGrafikElement& e) {
        return e.Art != ART_STREIFEN && e.Art != ART_REST_X && e.Art != ART_REST_Y && e.Art != ART_SPALTE;
    };
    std::vector<int32_t>& cuts = W.Schnitte;
    cuts.clear();
    const size_t n = Plan.size();
    for (size_t i = 1; i < n; ++i) {
        if (!solid(Plan[i]))
            continue;
        // A start or end of a solid element becomes a cut position unless another solid element
        // spans it strictly, so no cut runs through a piece.
        for (int32_t pos : {Plan[i].Y, Plan[i].Y + Plan[i].Lange}) {
            bool crossed = false;
            for (size_t j = 1; j < n && !crossed; ++j)
                if (j != i && solid(Plan[j]) && Plan[j].Y < pos && pos < Plan[j].Y + Plan[j].Lange)
                    crossed = true;
            if (!crossed)
                cuts.push_back(pos - Plan[0].Y);
        }
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    // With fewer than two cut positions there is no band; the plan stays sorted but uncut.
    if (cuts.size() < 2)
        return;
    TGrafikListe& neu = W.Recut;
    neu.assign(1, Plan[0]);
    bool changed = false;
    // Example: a strip header from Y = 0 with length 500, holding parts at 0 to 300 and 300 to
    // 500, gives cuts at 0, 300 and 500. The header is split into pieces of 300 and 200, one per
    // band.
    for (size_t k = 0; k + 1 < cuts.size(); ++k) {
        const int32_t c = cuts[k], d = cuts[k + 1];
        for (size_t i = 1; i < n; ++i) {
            const TGrafikElement& e = Plan[i];
            const int32_t end = e.Y + e.Lange;
            if (e.Y >= c && end <= d) {
                neu.push_back(e);
            } else if (e.Y < c && end > c) {
                TGrafikElement x = e;
                x.Y = c;
                x.Lange = std::min(d, end) - c;
                neu.push_back(x);
                changed = true;
            } else if (e.Y >= c && e.Y < d && end > d) {
                TGrafikElement x = e;
                x.Lange = d - e.Y;
                neu.push_back(x);
                changed = true;
            }
        }
    }
    // When no element was split, the plan keeps the form from the first sort.
    if (!changed)
        return;
    MergeFullLengthAreas(neu);
    Plan.clear();
    for (const TGrafikElement& e : neu)
        if (e.Lange > 0 && e.Breite > 0)
            Plan.push_back(e);
    // Merging and dropping changed the order, so the plan is sorted again.
    SortPlanElements(Plan);
}

} // namespace kalvi
