// Refill of leftover areas.
//
// RefillAreas lends the final leftover behind the last strip to every strip:
// each strip grows by it, the areas at the strip's end are refilled in the
// longer space, and the strip keeps only the extra length its fills use.
//
// RefillBoardPlan puts strips with an empty area at the same place across
// the board behind each other, so that their areas form one long area, which
// is filled turned by 90 degrees or kept as one larger offcut.
#include "kernel/Refill.h"

#include "kernel/StepSupport.h"

#include <algorithm>

namespace kalvi {

namespace {

// True when e's far edge along Y lies exactly at y; for example, Y=400 with Lange=600 ends at
// 1000. Used to find elements that touch a strip's end or a fill frame's end.
bool EndsAt(const TGrafikElement& e, int32_t y) { return e.Y + e.Lange == y; }

// Takes the settings by value, so the caller's copy stays as it is. The nested fills of both
// refills start at group level T.MaxGruppe, with remaining demand 999999 and the large-part flag
// on.
TPatternSettings FillSettings(const TOptiThread& T, TPatternSettings s)
{
    s.ErsteGruppe = T.MaxGruppe;
    s.Restbedarf = 999999.0;
    s.GrossTeil = true;
    return s;
}

} // namespace

double RefillAreas(TOptiThread& T, int32_t Breite, TCounts& Offen, TGrafikListe& Plan, TCounts& Platziert,
                   const TPatternSettings& S, double& Verbrauch, int32_t& Tiefe)
{
    TOptiDat& job = *T.Job;
    // Nothing is lent in modes below 2, with a positive trim, or for an empty plan. Index 0 is the
    // plan's own header and is never searched or moved.
    if (job.Modus < 2 || job.Besaumung > 0 || Plan.empty())
        return 0.0;
    size_t rest = 0;
    for (size_t i = 1; i < Plan.size() && rest == 0; ++i)
        if (Plan[i].Art == ART_ENDREST)
            rest = i;
    if (rest == 0 || Plan[rest].Lange <= 0)
        return 0.0;
    // Besaumung is held at 0 while this call makes its nested BuildBoardPattern calls.
    TJobFieldGuard trim(job.Besaumung, 0);

    // m is the length still on loan to the strips that follow; m0 keeps the starting value so the
    // consumed area can be booked at the end.
    int32_t m = Plan[rest].Lange;
    const int32_t m0 = m;
    double result = 0.0;
    TGrafikListe neu{Plan[0]};
    neu.reserve(Plan.size() * 2 + 8);
    // e is the current strip's end Y before it grows, and shift is how far every later element
    // moves down. r is the smallest leftover the current strip's fills left, which is the part of
    // the loan the strip hands back.
    int32_t e = 0, shift = 0, r = m;
    // loan and filled run in parallel: each entry is an element that grew by m, and whether a fill
    // replaced it.
    std::vector<size_t> loan;          // indexes into neu
    std::vector<bool> filled;
    TGrafikListe fills;                // frames (kind 1) and the fills' elements
    bool hasFill = false;

    // The strip before keeps the extra length its fills use; `from` is the
    // plan element just copied (the next strip header or the leftover).
    auto closeStrip = [&](size_t from) {
        // Worked example: m=300 and one fill leaves a leftover of 120, so r=120. The header and
        // unfilled areas keep 180 of the loan, filled areas drop to length 0, later elements move
        // 180 down, and m becomes 120 for the following strips.
        if (hasFill) {
            for (size_t k = 0; k < loan.size(); ++k) {
                if (filled[k])
                    neu[loan[k]].Lange = 0;
                else
                    neu[loan[k]].Lange -= r;
            }
            // Removes the element pushed just before closeStrip ran, so that the fill elements
            // come in front of it; it is pushed again below with the updated shift.
            neu.pop_back();
            int32_t frameEnd = 0;
            for (const TGrafikElement& f : fills) {
                if (f.Art == ART_STREIFEN) {
                    frameEnd = f.Y + f.Lange;
                    continue;
                }
                TGrafikElement c = f;
                // Fill elements that reach their frame's end give back the unused r as well,
                // matching the shortened strip.
                if (EndsAt(c, frameEnd))
                    c.Lange -= r;
                neu.push_back(c);
            }
            shift += m - r;
            m = r;
            TGrafikElement again = Plan[from];
            again.Y += shift;
            neu.push_back(again);
        } else {
            // Without a fill, r still equals m, so every loaned element returns to its length
            // before the loan.
            for (size_t k : loan)
                neu[k].Lange -= r;
        }
        hasFill = false;
        loan.clear();
        filled.clear();
        fills.clear();
    };

    const TPatternSettings s = FillSettings(T, S);
    size_t i = 1;
    for (; i < Plan.size(); ++i) {
        TGrafikElement c = Plan[i];
        c.Y += shift;
        neu.push_back(c);
        const int32_t art = c.Art;
        if (art == ART_STREIFEN) {
            closeStrip(i);
            TGrafikElement& strip = neu.back();
            e = strip.Y + strip.Lange;
            // The strip grows by the whole remaining loan; its header is the first loaned element.
            strip.Lange += m;
            loan.assign(1, neu.size() - 1);
            filled.assign(1, false);
            r = m;
        } else if ((art == ART_TEIL || art == ART_FULLTEIL) && EndsAt(c, e) && !loan.empty()) {
            // A part reaching the strip's end gets a new rest area of length m behind it, so that
            // space also shrinks back by r when the strip closes; this area is never filled.
            TGrafikElement a = Element(ART_REST_Y, m, c.Breite, c.X, c.Y + c.Lange);
            a.Gedreht = 1;
            neu.push_back(a);
            loan.push_back(neu.size() - 1);
            filled.push_back(false);
        } else if (IsArea(art) && EndsAt(c, e) && c.Breite > 0 && c.Lange > 0 && !loan.empty()) {
            const size_t idx = neu.size() - 1;
            loan.push_back(idx);
            filled.push_back(false);
            // The area at the strip's end is stretched into the loaned length and filled at once.
            neu[idx].Lange += m;
            const TGrafikElement area = neu[idx];
            TPatternSettings fs = s;
            fs.LangeSchwelle = area.Lange;
            TGrafikListe fill = FreshPlan(area.Lange, area.Breite);
            // A fresh count array per fill keeps a failed fill from touching Platziert; only a
            // positive result is added.
            TCounts platziert(Platziert.size(), 0);
            double verbrauch = 0.0;
            int32_t tiefe = 0;
            const double v =
                T.Steps->BuildBoardPattern(T, area.Lange, area.Breite, Offen, fill, platziert, fs, verbrauch, tiefe);
            if (v > 0.0) {
                filled.back() = true;
                hasFill = true;
                AddTo(result, v);
                // The depth reserve passed up is one below the nested fill's reserve.
                Tiefe = std::min(Tiefe, tiefe - 1);
                AddCounts(Platziert, platziert);
                // The frame records the fill's rectangle at the area's position; closeStrip reads
                // the frame's end to know which fill elements touch the strip end.
                TGrafikElement frame = Element(ART_STREIFEN, fill[0].Lange, fill[0].Breite, area.X, area.Y);
                fills.push_back(frame);
                bool leftover = false;
                for (size_t k = 1; k < fill.size(); ++k) {
                    TGrafikElement f = fill[k];
                    if (f.Art != ART_TEIL && f.Art != ART_FULLTEIL && !IsAreaOrLeftover(f.Art))
                        continue;
                    // The fill's own final leftover becomes an ordinary rest area, and its length
                    // bounds what the strip hands back.
                    if (f.Art == ART_ENDREST) {
                        f.Art = ART_REST_Y;
                        r = std::min(r, f.Lange);
                        leftover = true;
                    }
                    f.X += area.X;
                    f.Y += area.Y;
                    fills.push_back(f);
                }
                // A fill with no leftover uses the whole loan, so the strip keeps all of m and
                // later strips get nothing.
                if (!leftover)
                    r = 0;
            }
        } else if (art == ART_ENDREST) {
            closeStrip(i);
            // The final leftover, already moved by shift, keeps only what is left of the loan.
            neu.back().Lange = m;
            break;
        }
    }
    // What lies behind the leftover stays where it was: the loan came out of
    // the leftover only. (Dropping it would lose pieces the counts hold.)
    for (++i; i < Plan.size(); ++i)
        neu.push_back(Plan[i]);
    Plan = std::move(neu);
    DropEmptyAreas(Plan);
    // Books the lent length the strips kept, times the plan width. For example, m0=3000, m=1200
    // and Breite=20000 give 1800*20000*1e-8 = 0.36.
    AddTo(Verbrauch, static_cast<Ext>(m0 - m) * 1e-8L * static_cast<Ext>(Breite));
    return result;
}

// Decides whether an area of width b and length l counts as an offcut. One kerf is taken off each
// side, and the width gains the board's far edge margin for the orientation; for example, b=5000,
// kerf 40 and margin 20 give w=4980.
bool MergedAreaUsable(const TOptiThread& T, int32_t b, int32_t l, int32_t PlattenIndex, bool Getauscht)
{
    const TOptiDat& j = *T.Job;
    const TOptiPlatte& p = T.ArbPlatten[PlattenIndex];
    const int32_t k = j.Schnittbreite;
    const int32_t w = b - k + (Getauscht ? p.RandB2 : p.RandL2);
    const int32_t h = l - k;
    bool ok;
    // With RestQuer at 0, either orientation may meet the minimum width and length; otherwise
    // Getauscht fixes which side must meet which minimum.
    if (j.RestQuer == 0)
        ok = (w >= j.MinRestBreite && h >= j.MinRestLange) || (w >= j.MinRestLange && h >= j.MinRestBreite);
    else if (!Getauscht)
        ok = h >= j.MinRestBreite && w >= j.MinRestLange;
    else
        ok = w >= j.MinRestBreite && h >= j.MinRestLange;
    // The area, using the same 1e-8 factor, must also reach MinRestFlache.
    return ok && static_cast<Ext>(h) * 1e-8L * static_cast<Ext>(w) >= static_cast<Ext>(j.MinRestFlache);
}

double RefillBoardPlan(TOptiThread& T, TCounts& Offen, TGrafikListe& Plan, TCounts& Platziert, int32_t PlattenIndex,
                       bool Getauscht, int32_t ErsteVariante, int32_t LetzteVariante)
{
    TOptiDat& job = *T.Job;
    if (job.Modus < 2 || Plan.empty())
        return 0.0;
    // MergedAreaUsable indexes T.ArbPlatten with this index, so the index is checked once up
    // front.
    if (PlattenIndex < 0 || PlattenIndex >= static_cast<int32_t>(T.ArbPlatten.size()))
        throw KernelFault("board index out of range");
    TJobFieldGuard trim(job.Besaumung, 0);

    // Gedreht serves here as the mark of a strip already placed in a group, so it is first cleared
    // on every element of positive size.
    for (TGrafikElement& e : Plan)
        if (e.Breite > 0 && e.Lange > 0)
            e.Gedreht = 0;

    // Trim cuts out of the strips: the cut nearest to the strip header before
    // it counts.
    auto trims = [&](TGrafikListe& p, int sign) {
        // Walking backwards, a cut element sets the pending length, and the next strip header met
        // (the nearest one before the cut) takes it. Sign -1 takes the trim out of the strips
        // before grouping, and +1 puts it back at the end.
        int32_t pending = 0;
        bool have = false;
        for (size_t i = p.size(); i-- > 0;) {
            if (p[i].Art == ART_SCHNITT) {
                pending = p[i].Lange;
                have = true;
            } else if (p[i].Art == ART_STREIFEN && have) {
                p[i].Lange += sign * pending;
                have = false;
            }
        }
    };
    trims(Plan, -1);

    const auto isContent = [](int32_t art) { return art == ART_TEIL || art == ART_FULLTEIL || IsArea(art); };
    const size_t n = Plan.size();
    auto contentEnd = [&](size_t header) {
        size_t k = header + 1;
        while (k < n && isContent(Plan[k].Art))
            ++k;
        return k;   // first element after the content
    };

    TPatternSettings s;
    s.Optionen = TOptionString("11111110");
    // The merged area is filled turned by 90 degrees, so the nested fill gets the opposite
    // orientation.
    s.Getauscht = !Getauscht;
    s.FullFlag = true;
    s.AltStart = false;
    s.ErsteVariante = ErsteVariante;
    s.LetzteVariante = LetzteVariante;
    s = FillSettings(T, s);

    TGrafikListe neu{Plan[0]};
    neu.reserve(n + 16);
    // yN is where the next strip starts in the new order; copied marks content that already went
    // along with a strip, so the outer loop skips it.
    int32_t yN = 0;
    double result = 0.0;
    bool changed = false;
    std::vector<bool> copied(n, false);

    for (size_t v = 1; v < n;) {
        // Strips already grouped fail this test and are dropped here, because they were copied
        // with their group.
        if (!(Plan[v].Art == ART_STREIFEN && Plan[v].Gedreht == 0)) {
            // Content went with its strip; anything else (and content no
            // strip took along, so no piece is lost) is copied as it stands.
            if (Plan[v].Art != ART_STREIFEN && (!isContent(Plan[v].Art) || !copied[v]))
                neu.push_back(Plan[v]);
            ++v;
            continue;
        }
        // A strip starts a group.
        TGrafikElement& first = Plan[v];
        first.Gedreht = 1;
        // Each group's first strip moves to yN, closing up behind the previous group.
        int32_t shift = yN - first.Y;
        const size_t kopf = neu.size();
        {
            TGrafikElement c = first;
            c.Y += shift;
            neu.push_back(c);
        }
        int32_t stripCount = 1, usable = 0, groupLength = first.Lange;
        bool found = false;
        int32_t fx = 0, fb = 0, fl = 0;
        size_t fIdx = 0;
        const size_t ende = contentEnd(v);
        for (size_t k = v + 1; k < ende; ++k) {
            copied[k] = true;
            TGrafikElement c = Plan[k];
            c.Y += shift;
            neu.push_back(c);
            // Only an area at the strip's start that spans the strip's full length can be joined;
            // if there are several, the last one is used.
            if (IsArea(c.Art) && Plan[k].Y == first.Y && Plan[k].Lange == first.Lange) {
                found = true;
                fx = c.X;
                fb = c.Breite;
                fl = c.Lange;
                fIdx = neu.size() - 1;
                if (MergedAreaUsable(T, c.Breite, c.Lange, PlattenIndex, Getauscht))
                    ++usable;
            }
        }
        yN += first.Lange;
        int32_t combined = fl;
        std::vector<size_t> deleted;   // joined headers and their areas (indexes into neu)
        if (found && fb > 0) {
            size_t w = ende;
            // Only the run of strips directly following is searched, and a non-strip element ends
            // it. A strip without a matching area at the same X and width stays in place for a
            // later turn of the outer loop.
            while (w < n && Plan[w].Art == ART_STREIFEN) {
                TGrafikElement& st = Plan[w];
                const size_t we = contentEnd(w);
                size_t match = 0;
                if (st.Gedreht == 0)
                    for (size_t k = w + 1; k < we; ++k) {
                        const TGrafikElement& a = Plan[k];
                        if ((a.Art == ART_REST_X || a.Art == ART_NUTZREST) && a.Y == st.Y && a.Lange == st.Lange &&
                            a.X == fx && a.Breite == fb) {
                            match = k;
                            break;
                        }
                    }
                if (match) {
                    ++stripCount;
                    if (MergedAreaUsable(T, Plan[match].Breite, Plan[match].Lange, PlattenIndex, Getauscht))
                        ++usable;
                    // A joined strip moves directly behind the group, and its header and matching
                    // area are noted for removal in case the group merges.
                    shift = yN - st.Y;
                    st.Gedreht = 1;
                    for (size_t k = w; k < we; ++k) {
                        copied[k] = true;
                        TGrafikElement c = Plan[k];
                        c.Y += shift;
                        neu.push_back(c);
                        if (k == w || k == match)
                            deleted.push_back(neu.size() - 1);
                    }
                    groupLength += st.Lange;
                    combined += Plan[match].Lange;
                    yN += st.Lange;
                }
                w = we;
            }
        }
        if (stripCount > 1) {
            const TGrafikElement area = neu[fIdx];
            TPatternSettings fs = s;
            fs.LangeSchwelle = area.Breite;
            // The fill rectangle is combined long in the turned axes; for example, two strips
            // whose areas are 800 and 600 long give combined 1400.
            TGrafikListe fill = FreshPlan(area.Breite, combined);
            TCounts platziert(Platziert.size(), 0);
            double verbrauch = 0.0;
            int32_t tiefe = 0;
            const double val =
                T.Steps->BuildBoardPattern(T, area.Breite, combined, Offen, fill, platziert, fs, verbrauch, tiefe);
            bool merge = false;
            if (val > 0.0) {
                for (TGrafikElement f : fill) {
                    // Swapping the coordinates turns each fill element back into the plan's axes,
                    // so the X and Y rest kinds swap too. Frames are dropped, and any other
                    // non-part kind becomes a rest area.
                    std::swap(f.X, f.Y);
                    std::swap(f.Lange, f.Breite);
                    if (f.Art == ART_REST_X)
                        f.Art = ART_REST_Y;
                    else if (f.Art == ART_REST_Y)
                        f.Art = ART_REST_X;
                    if (f.Art == ART_STREIFEN)
                        continue;
                    if (f.Art != ART_TEIL && f.Art != ART_FULLTEIL && !IsArea(f.Art))
                        f.Art = ART_REST_Y;
                    f.X += area.X;
                    f.Y += area.Y;
                    neu.push_back(f);
                }
                AddCounts(Platziert, platziert);
                // With a successful fill, the first area itself is replaced and removed.
                deleted.push_back(fIdx);
                AddTo(result, val);
                merge = true;
            } else if (usable > 0 && usable == stripCount) {
                // With no fill and every strip's area usable on its own, the merge happens only
                // when NachfullOption is set.
                merge = job.NachfullOption != 0;
            } else {
                // Otherwise the strips merge only if the combined area is usable as one offcut.
                merge = MergedAreaUsable(T, fb, combined, PlattenIndex, Getauscht);
            }
            if (merge) {
                // The first header spans the whole group; without a fill, the first area becomes
                // the one larger offcut.
                neu[kopf].Lange = groupLength;
                if (!(val > 0.0))
                    neu[fIdx].Lange = combined;
                for (size_t d : deleted)
                    neu[d].Art = ART_ENTFERNT;
                changed = true;
            }
        }
        v = ende;
    }
    // If no group merged, neu is discarded and Plan keeps its original order; only the Gedreht
    // marks and the trim round trip touched it.
    if (changed) {
        TGrafikListe out;
        out.reserve(neu.size());
        for (size_t i = 0; i < neu.size(); ++i)
            if (i == 0 || neu[i].Art != ART_ENTFERNT)
                out.push_back(neu[i]);
        Plan = std::move(out);
    }
    trims(Plan, +1);
    return result;
}

} // namespace kalvi
