// Plan recording: turns a raw board plan into the recorded plan (board
// header, edge trims, packed and merged strips, the board's rest as a strip
// extension or an offcut candidate, a one-strip plan possibly turned) and
// sums the usable offcuts.
#include "kernel/PlanRecording.h"

#include "kernel/OptiThread.h"

#include <algorithm>

namespace kalvi {

namespace {

// One cut across a strip's first row: Pos is its X position, and Flache marks whether it touches
// an area.
struct TSchnitt {
    int32_t Pos = 0;
    uint8_t Flache = 0;   // the cut runs through an area or along its edge
};
using TSchnitte = std::vector<TSchnitt>;

// Only the X and Y rest areas count here; IsAnyArea also takes ART_NUTZREST, so a usable offcut
// passes IsAnyArea but not IsArea.
bool IsArea(int32_t art) { return art == ART_REST_X || art == ART_REST_Y; }
bool IsAnyArea(int32_t art) { return IsArea(art) || art == ART_NUTZREST; }
bool IsStrip(int32_t art) { return art == ART_STREIFEN || art == ART_VERBUND; }
// A range test, so it depends on the numeric order of the kind constants: every kind numbered from
// ART_RESTSTREIFEN to ART_SCHNITT_HINTEN counts as a cut or rest.
bool IsCutOrRest(int32_t art) { return art >= ART_RESTSTREIFEN && art <= ART_SCHNITT_HINTEN; }
bool IsPiece(int32_t art) { return art == ART_TEIL || art == ART_FULLTEIL; }
// The far end of an element along Y, where the next strip or row begins.
int32_t End(const TGrafikElement& e) { return e.Y + e.Lange; }

// Builds an element through Element and sets its Gedreht to the given flag. Every element Rebuild
// copies therefore gets 0 there.
TGrafikElement Make(int32_t art, int32_t lange, int32_t breite, int32_t x, int32_t y, uint8_t flag)
{
    TGrafikElement e = Element(art, lange, breite, x, y);
    e.Gedreht = flag;
    return e;
}

// Records one board plan. Analyse calls Rebuild, which runs Board, GroupEqualStrips,
// MergeEqualStrips, SpreadRest and GiveRestToStrip in that order. Analyse may then transpose the
// raw plan and call Rebuild a second time.
struct Recorder {
    TOptiThread& T;
    const TOptiDat& j;
    int32_t b;
    // A reference to the caller's Gedreht: when Analyse turns the plan, the toggled value reaches
    // the caller, and Board picks the orientation from it.
    uint8_t& flag;
    // Set once Analyse has turned the plan. After that, Rebuild skips MergeEqualStrips.
    bool turned = false;
    // Strip count and part count of the last merge group MergeEqualStrips accepted, or what
    // Analyse sets for a one-strip plan. Analyse reads them in its turning test.
    int32_t mergeN = 0, mergeP = 0;
    // The kerf (Schnittbreite). Offcut removes it from both sizes, and Rebuild adds it to the
    // board's extents.
    int32_t k;

    // Board extents and trims in the current orientation.
    int32_t yExt = 0, xExt = 0, lead = 0, endTrim = 0, xTrims = 0;
    // The longest band the machine cuts in one piece (the length mode cuts
    // its sections to MaxMass1), and whether the board, without the trim at
    // its end, is longer: then it is planned in bands, and a plan that keeps
    // a single band has no rest strip left to say so.
    int32_t limit = 0;
    bool split = false;

    Recorder(TOptiThread& t, int32_t board, uint8_t& f) : T(t), j(*t.Job), b(board), flag(f), k(t.Job->Schnittbreite) {}

    // The offcut test (kerf off both sizes).
    bool Offcut(int32_t L, int32_t W) const
    {
        // Kerf off both sizes. For example, 1004 x 504 with k = 4 is tested as 1000 x 500.
        const int32_t l = L - k, w = W - k;
        const bool p1 = l >= j.MinRestLange && w >= j.MinRestBreite;
        const bool p0 = l >= j.MinRestBreite && w >= j.MinRestLange;
        // With RestQuer the orientation is fixed: a turned plan (flag set) needs l against
        // MinRestLange, an unturned one needs it against MinRestBreite. Without RestQuer either
        // orientation passes.
        const bool size = j.RestQuer ? (flag ? p1 : p0) : (p0 || p1);
        // The product is formed in long long before scaling by 1e-8, so large sizes do not
        // overflow int32. For example, 1000 x 500 gives 0.005, which is compared with
        // MinRestFlache.
        return size && static_cast<Ext>(static_cast<long long>(l) * w) * 1e-8L >= static_cast<Ext>(j.MinRestFlache);
    }

    void Board()
    {
        const TOptiPlatte& p = T.ArbPlatten[b];
        // Flag 0 runs the strips across the board's width (yExt = Breite). Flag 1 swaps the
        // extents and the trims that go with them.
        if (flag == 0) {
            yExt = p.Breite;
            xExt = p.Lange;
            lead = p.RandB2;
            endTrim = p.RandB1;
            xTrims = p.RandL1 + p.RandL2;
        } else {
            yExt = p.Lange;
            xExt = p.Breite;
            lead = p.RandL1;
            endTrim = p.RandL2;
            xTrims = p.RandB1 + p.RandB2;
        }
        // With edge trimming on, each end keeps at least half the trim width, even where the
        // board's own trim is smaller.
        if (j.Besaumung > 0) {
            lead = std::max(lead, j.Besaumbreite / 2);
            endTrim = std::max(endTrim, j.Besaumbreite / 2);
        }
        // Mode 0 is bounded by MaxMass1. Every other mode uses the thread's MaxMass.
        limit = j.Modus == 0 ? j.MaxMass1 : T.MaxMass;
        // Worked out in long long. For example, yExt 4100, endTrim 10 and limit 3000 give 4090 >
        // 3000, so the board is split.
        split = static_cast<long long>(yExt) - endTrim > limit;
    }

    // Where the plan's last band starts: at its last rest strip, or at the
    // plan's start when it has none.
    static int32_t LastBandStart(const TGrafikListe& l)
    {
        // Walks from the back down to index 1, so the header at index 0 is never read.
        for (size_t i = l.size(); i-- > 1;)
            if (l[i].Art == ART_RESTSTREIFEN)
                return l[i].Y;
        return 0;
    }

    // ---- cut positions of a strip's first row ----
    // Returns the part count; cuts receives the sorted positions.
    int32_t StripCutPositions(const TGrafikListe& l, size_t strip, size_t end, TSchnitte& cuts) const
    {
        // Looks only at elements whose Y equals the strip's own Y. Elements in later rows matter
        // only through blocked and areaAt.
        cuts.clear();
        int32_t parts = 0;
        const int32_t y = l[strip].Y;
        // A position strictly inside a non-area element of the strip, in any row, would cut that
        // element. Such a position yields no cut.
        auto blocked = [&](int32_t x) {
            for (size_t i = strip + 1; i < end; ++i)
                if (!IsArea(l[i].Art) && l[i].X < x && x < l[i].X + l[i].Breite)
                    return true;
            return false;
        };
        // A position strictly inside an area, or on its left edge, marks the cut as running
        // through or along that area.
        auto areaAt = [&](int32_t x) {
            for (size_t i = strip + 1; i < end; ++i)
                if (IsArea(l[i].Art) && ((l[i].X < x && x < l[i].X + l[i].Breite) || l[i].X == x))
                    return true;
            return false;
        };
        for (size_t i = strip + 1; i < end; ++i) {
            const TGrafikElement& e = l[i];
            if (e.Y != y)
                continue;
            bool counted = false;
            if (!blocked(e.X)) {
                // Only a left edge can carry the area mark; a right edge always records 0.
                cuts.push_back({e.X, static_cast<uint8_t>(areaAt(e.X) ? 1 : 0)});
                // A piece is counted once if either of its edges yields a cut, even when both do.
                if (IsPiece(e.Art)) {
                    ++parts;
                    counted = true;
                }
            }
            if (!blocked(e.X + e.Breite)) {
                cuts.push_back({e.X + e.Breite, 0});
                if (IsPiece(e.Art) && !counted)
                    ++parts;
            }
        }
        // Sorted by position and then folded so that duplicates merge, with their area marks ORed.
        // For example, pieces at X 0 (width 500) and X 500 (width 300) give 0, 500, 500, 800,
        // which folds to 0, 500, 800.
        std::stable_sort(cuts.begin(), cuts.end(), [](const TSchnitt& a, const TSchnitt& c) { return a.Pos < c.Pos; });
        TSchnitte u;
        for (const TSchnitt& c : cuts) {
            if (!u.empty() && u.back().Pos == c.Pos)
                u.back().Flache |= c.Flache;
            else
                u.push_back(c);
        }
        cuts.swap(u);
        return parts;
    }

    static bool SameCutPositions(const TSchnitte& a, const TSchnitte& c)
    {
        // Two empty lists never match, so strips without free cuts are neither grouped nor merged.
        // Only positions are compared, not the area marks.
        if (a.size() != c.size() || a.empty())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].Pos != c[i].Pos)
                return false;
        return true;
    }
    static int32_t CountAreaCuts(const TSchnitte& a)
    {
        int32_t n = 0;
        // Starts at index 1: the first cut, the strip's leading edge, never counts.
        for (size_t i = 1; i < a.size(); ++i)
            if (a[i].Flache)
                ++n;
        return n;
    }

    // End of a strip's content: up to the next strip (merged or not), cut,
    // rest strip or removed element.
    static size_t ContentEnd(const TGrafikListe& l, size_t strip)
    {
        size_t e = strip + 1;
        // Pieces, areas and any other kinds outside these groups stay part of the strip's content.
        while (e < l.size() && !IsStrip(l[e].Art) && !IsCutOrRest(l[e].Art) && l[e].Art != ART_ENTFERNT)
            ++e;
        return e;
    }

    // ---- GroupEqualStrips ----
    void GroupEqualStrips(TGrafikListe& l) const
    {
        // Rebuilds the list so that strips with the same cut positions as an earlier strip follow
        // it directly, within the stretch up to the next cut or rest strip. Y is packed anew from
        // the first element's Y.
        if (l.size() < 2)
            return;
        TGrafikListe out;
        out.reserve(l.size());
        out.push_back(l[0]);
        int32_t pack = l[1].Y;
        // A trim cut (kind 6) occupies the end of the strip it follows and
        // moves with that strip, placed at its end: its own Y may be stale (a
        // refill that joins strips copies trim cuts without a shift). It
        // stays in the input as a cut, which bounds the search for equal
        // strips as before.
        std::vector<uint8_t> cutTaken(l.size(), 0);
        TSchnitte ref, other;
        // Copies the strip and its content to pack and marks the originals ART_ENTFERNT, so that
        // the main loop and later ContentEnd calls skip them.
        auto move = [&](size_t s) {
            const size_t e = ContentEnd(l, s);
            const int32_t shift = pack - l[s].Y;
            for (size_t i = s; i < e; ++i) {
                out.push_back(l[i]);
                out.back().Y += shift;
                l[i].Art = ART_ENTFERNT;
            }
            // The first of the e - s elements just copied is the strip itself, so pack advances by
            // the strip's length.
            pack += out[out.size() - (e - s)].Lange;
            if (e < l.size() && l[e].Art == ART_SCHNITT) {
                out.push_back(l[e]);
                // The trim cut is placed inside the strip's end: for a strip ending at 1200 and a
                // cut of length 10, the cut's Y becomes 1190.
                out.back().Y = pack - l[e].Lange;
                cutTaken[e] = 1;
            }
        };
        for (size_t i = 1; i < l.size(); ++i) {
            if (l[i].Art == ART_ENTFERNT || cutTaken[i])
                continue;
            // Cuts, rest strips and other top-level elements are kept in order and packed at the
            // running position.
            if (l[i].Art != ART_STREIFEN) {
                out.push_back(l[i]);
                out.back().Y = pack;
                pack += l[i].Lange;
                continue;
            }
            const size_t e = ContentEnd(l, i);
            StripCutPositions(l, i, e, ref);
            move(i);
            // The search stops at the first cut or rest strip. A strip whose trim cut follows it
            // directly therefore finds no companion, because the cut is still a cut in l.
            for (size_t s = e; s < l.size(); ++s) {
                if (IsCutOrRest(l[s].Art))
                    break;
                if (l[s].Art != ART_STREIFEN)
                    continue;
                StripCutPositions(l, s, ContentEnd(l, s), other);
                if (SameCutPositions(ref, other))
                    move(s);
            }
        }
        l.swap(out);
    }

    // ---- MergeEqualStrips ----
    static bool MergeSavesCuts(int32_t n, int32_t p, int32_t c, int32_t d, int32_t e, int32_t blockung)
    {
        // Fewer than two strips, or a reference without parts, never merges.
        if (n < 2 || p < 1)
            return false;
        // f is 2 when there are X trims, 1 when the reference has area cuts, otherwise 0.
        int32_t f = (e > 0) ? 2 : 0;
        if (c > 0 && f == 0)
            f = 1;
        // Area cuts reach n or more, so n is taken off them once.
        if (d >= n)
            d -= n;
        long long left, right;
        if (blockung > 0) {
            left = p + 1 + f + static_cast<long long>(p) * (n + 2);
            right = n + d + static_cast<long long>(n) * (p + f) + 2LL * d - 2;
        } else {
            left = p + 1 + f + static_cast<long long>(n) * p + std::max(c - 1, 0);
            right = n + d + static_cast<long long>(n) * (p + f) + d - 2;
        }
        // Accepted when left < right. For example, n 4, p 1, X trims 10, c 0, d 0 and no Blockung
        // give f 2, left 8 and right 14, so the merge is accepted.
        return left < right;
    }

    // Joins runs of consecutive strips with equal cut positions into one ART_VERBUND strip. This
    // happens only from Modus 2 on, and only when MergeSavesCuts accepts the run.
    void MergeEqualStrips(TGrafikListe& l, int32_t e)
    {
        if (j.Modus <= 1 || l.size() < 2)
            return;
        TGrafikListe out;
        out.reserve(l.size());
        out.push_back(l[0]);
        bool open = false;
        size_t groupStart = 0;
        int32_t groupN = 0, refP = 0, d = 0;
        TSchnitte ref, cuts;
        bool refCuts = false;
        TGrafikListe merged;
        auto close = [&] {
            // The unmerged strips of the group are already in out. An accepted group replaces them
            // from groupStart with the merged copy, and mergeN/mergeP keep the values of the last
            // group accepted.
            if (open && MergeSavesCuts(groupN, refP, CountAreaCuts(ref), d, e, j.Blockung)) {
                out.resize(groupStart);
                out.insert(out.end(), merged.begin(), merged.end());
                mergeN = groupN;
                mergeP = refP;
            }
            open = false;
        };
        size_t i = 1;
        while (i < l.size()) {
            if (l[i].Art != ART_STREIFEN) {
                close();
                out.push_back(l[i]);
                ++i;
                continue;
            }
            // A strip's span here takes pieces and all area kinds, without stopping at other kinds
            // as ContentEnd does.
            size_t end = i + 1;
            while (end < l.size() && (IsPiece(l[end].Art) || IsAnyArea(l[end].Art)))
                ++end;
            int32_t parts = 0;
            for (size_t x = i + 1; x < end; ++x)
                if (IsPiece(l[x].Art))
                    ++parts;
            // With X trims, or an area of nonzero width in the strip's first row, the part count
            // is the number of pieces with a free cut rather than all pieces.
            bool special = e != 0;
            for (size_t x = i + 1; x < end; ++x)
                if (IsArea(l[x].Art) && l[x].Breite > 0 && l[x].Y == l[i].Y)
                    special = true;
            const int32_t cutParts = StripCutPositions(l, i, end, cuts);
            if (special)
                parts = cutParts;
            const bool hasCuts = !cuts.empty();
            // The join needs an open group, free cuts on both sides, the same positions, and a
            // combined length below MaxMass2. The sum is worked out in long long.
            const bool join = open && refCuts && hasCuts && static_cast<long long>(l[i].Lange) + merged[0].Lange < j.MaxMass2 &&
                              SameCutPositions(ref, cuts);
            if (join) {
                // The strip is also appended unchanged, so a group that close rejects stays as
                // separate strips.
                out.insert(out.end(), l.begin() + static_cast<long>(i), l.begin() + static_cast<long>(end));
                merged[0].Art = ART_VERBUND;
                merged[0].Lange += l[i].Lange;
                ++groupN;
                for (size_t x = i + 1; x < end; ++x) {
                    const TGrafikElement& a = l[x];
                    if (IsPiece(a.Art)) {
                        merged.push_back(a);
                        continue;
                    }
                    bool extended = false;
                    for (size_t m = 1; m < merged.size(); ++m) {
                        TGrafikElement& ma = merged[m];
                        // An area continues an earlier one only if it has the same kind, or both
                        // are area kinds, and starts where that one ends with the same X and
                        // width. A NUTZREST part turns the whole area into NUTZREST.
                        const bool kinds = ma.Art == a.Art || (IsAnyArea(ma.Art) && IsAnyArea(a.Art));
                        // Only an area in the same place across the strip continues it.
                        if (kinds && End(ma) == a.Y && ma.Breite == a.Breite && ma.X == a.X) {
                            ma.Lange += a.Lange;
                            if (a.Art == ART_NUTZREST)
                                ma.Art = ART_NUTZREST;
                            extended = true;
                            break;
                        }
                    }
                    if (!extended)
                        merged.push_back(a);
                }
                // The reference keeps the union of the area marks, position by position, and d
                // accumulates the area cuts of every joined strip.
                for (size_t c = 1; c < ref.size() && c < cuts.size(); ++c)
                    ref[c].Flache |= cuts[c].Flache;
                d += CountAreaCuts(cuts);
            } else {
                // A strip that does not match closes the previous group and opens a new one with
                // itself as reference.
                close();
                open = true;
                groupStart = out.size();
                ref = cuts;
                refCuts = hasCuts;
                refP = parts;
                d = CountAreaCuts(cuts);
                groupN = 1;
                merged.assign(l.begin() + static_cast<long>(i), l.begin() + static_cast<long>(end));
                out.insert(out.end(), l.begin() + static_cast<long>(i), l.begin() + static_cast<long>(end));
            }
            i = end;
        }
        close();
        l.swap(out);
    }

    // ---- SpreadRestOverMergedStrips: returns the length used ----
    int32_t SpreadRest(TGrafikListe& l, int32_t A)
    {
        // Without Blockung, or without rest to spread, merged strips just go back to plain strips
        // and nothing is used.
        if (j.Blockung == 0 || A == 0) {
            for (TGrafikElement& e : l)
                if (e.Art == ART_VERBUND)
                    e.Art = ART_STREIFEN;
            return 0;
        }
        const int32_t start = A;
        // A share below BlockungMin becomes 0, and any larger share is capped at Blockung.
        auto bounded = [&](int32_t v) {
            if (v < j.BlockungMin)
                return 0;
            return std::min(v, j.Blockung);
        };
        // Merged strips that have not received an extra yet, in the plan and
        // in the current section. A section ends at a rest strip, which
        // closes a band of a split board: every merged strip of such a
        // section shares the room the band has left up to the machine limit,
        // so that no band grows past it. On a split board the last band
        // (behind the last rest strip, or the only band when the plan keeps
        // no rest strip) is bounded alike, up to the end of its last strip or
        // cut; a board in one piece only by its rest.
        int32_t waiting = 0;
        // Banded when the board is split or the plan keeps any rest strip.
        bool bands = split;
        for (size_t i = 1; i < l.size(); ++i) {
            if (l[i].Art == ART_VERBUND)
                ++waiting;
            bands = bands || l[i].Art == ART_RESTSTREIFEN;
        }
        int32_t sectionStart = 0, sectionWaiting = 0;
        size_t closing = 0;   // the rest strip that ends the section, or l.size()
        // Read anew for each strip, so it reflects the shifts made for earlier strips. Without a
        // closing rest strip it is the end of the last strip or cut.
        auto sectionEnd = [&]() -> int32_t {
            if (closing < l.size())
                return l[closing].Y;
            for (size_t x = l.size(); x-- > 1;)
                if (IsStrip(l[x].Art) || IsCutOrRest(l[x].Art))
                    return End(l[x]);
            return sectionStart;
        };
        auto openSection = [&](size_t from) {
            sectionWaiting = 0;
            closing = from;
            for (; closing < l.size() && l[closing].Art != ART_RESTSTREIFEN; ++closing)
                if (l[closing].Art == ART_VERBUND)
                    ++sectionWaiting;
        };
        openSection(1);
        for (size_t i = 1; i < l.size(); ++i) {
            if (l[i].Art == ART_RESTSTREIFEN) {
                sectionStart = l[i].Y;
                openSection(i + 1);
                continue;
            }
            if (l[i].Art != ART_VERBUND)
                continue;
            // Each merged strip becomes a plain strip here, whether it receives an extra or not.
            l[i].Art = ART_STREIFEN;
            const int32_t kk = 2 * waiting;
            // Each strip grows by twice the share. For example, A 600 with 3 waiting gives 600 / 6
            // = 100, capped at 80 if Blockung is 80: the strip grows by 160, leaving 440 for the
            // next.
            int32_t extra = kk > 0 ? bounded(A / kk) : 0;
            const size_t end = ContentEnd(l, i);
            if (bands) {
                // In a banded plan the share is bounded as well by what the section has left up to
                // the machine limit, divided among the merged strips still waiting in it.
                const int32_t room = std::min(limit - (sectionEnd() - sectionStart), A);
                const int32_t jj = 2 * sectionWaiting;
                const int32_t e2 = jj > 0 ? bounded(room / jj) : 0;
                extra = std::min(extra, e2);
            }
            // A strip that gets nothing stays counted in waiting and sectionWaiting, so the shares
            // of later strips stay smaller.
            if (extra <= 0)
                continue;
            --waiting;
            --sectionWaiting;
            const int32_t oldEnd = End(l[i]);
            l[i].Lange += 2 * extra;
            A -= 2 * extra;
            // Areas reaching the strip's old end grow along with it, and everything behind the
            // strip moves down by the same amount.
            for (size_t x = i + 1; x < end; ++x)
                if (IsAnyArea(l[x].Art) && End(l[x]) == oldEnd)
                    l[x].Lange += 2 * extra;
            for (size_t x = end; x < l.size(); ++x)
                l[x].Y += 2 * extra;
        }
        return start - A;
    }

    // ---- GiveRestToStrip ----
    void GiveRestToStrip(TGrafikListe& l, int32_t& u)
    {
        // Only from Modus 2 on, with RestZuStreifen set, and only when the rest u exceeds the end
        // trim.
        if (j.Modus <= 1 || j.RestZuStreifen == 0 || endTrim >= u)
            return;
        const int32_t r = u - endTrim;
        {
            // A rest that, across the board's full X extent, is itself an offcut stays as the
            // board's rest. Unlike Offcut, this test does not take the kerf off xExt.
            const int32_t rl = r - k;
            const bool p1 = rl >= j.MinRestLange && xExt >= j.MinRestBreite;
            const bool p0 = rl >= j.MinRestBreite && xExt >= j.MinRestLange;
            const bool size = j.RestQuer ? (flag ? p1 : p0) : (p0 || p1);
            if (size && static_cast<Ext>(rl) * static_cast<Ext>(xExt) * 1e-8L >= static_cast<Ext>(j.MinRestFlache))
                return;
        }
        long long bestScore = 0;
        size_t winner = 0;
        // Only strips of the last band are looked at: the scan stops at the last rest strip.
        for (size_t i = l.size(); i-- > 1;) {
            if (l[i].Art == ART_RESTSTREIFEN)
                break;
            if (!IsStrip(l[i].Art))
                continue;
            const size_t end = ContentEnd(l, i);
            long long score = 0;
            // A strip scores the widths of its areas that reach its end and would become offcuts
            // with r added. The highest score wins, and on a tie the strip found first from the
            // back keeps it.
            for (size_t x = i + 1; x < end; ++x)
                if (IsAnyArea(l[x].Art) && End(l[x]) == End(l[i]) && Offcut(l[x].Lange + r, l[x].Breite))
                    score += l[x].Breite;
            if (score > bestScore) {
                bestScore = score;
                winner = i;
            }
        }
        if (bestScore <= 0)
            return;
        const int32_t oldEnd = End(l[winner]);
        const size_t end = ContentEnd(l, winner);
        TGrafikListe out(l.begin(), l.begin() + static_cast<long>(winner));
        TGrafikElement s = l[winner];
        s.Lange += r;
        out.push_back(s);
        for (size_t x = winner + 1; x < end; ++x) {
            TGrafikElement e = l[x];
            // Areas at the strip's end grow by r and turn into NUTZREST when they now pass as an
            // offcut.
            if (IsAnyArea(e.Art) && End(e) == oldEnd) {
                e.Lange += r;
                if (Offcut(e.Lange, e.Breite))
                    e.Art = ART_NUTZREST;
            }
            out.push_back(e);
            // Below each piece that ends at the strip's end, a new Y rest of length r and the
            // piece's width fills the added length.
            if (IsPiece(e.Art) && End(e) == oldEnd)
                out.push_back(Make(ART_REST_Y, r, e.Breite, e.X, oldEnd, 1));
        }
        for (size_t x = end; x < l.size(); ++x) {
            out.push_back(l[x]);
            out.back().Y += r;
        }
        l.swap(out);
        // The whole rest has gone to the strip, and only the end trim is left.
        u = endTrim;
    }

    // ---- RebuildPlan ----
    TGrafikListe Rebuild(const TGrafikListe& raw)
    {
        Board();
        // The header gets the extents plus one kerf each. For example, a width of 2070 with k 4
        // gives H 2074.
        const int32_t H = yExt + k, G = xExt + k;
        TGrafikListe l;
        l.reserve(raw.size() + 8);
        TGrafikElement h = raw[0];
        h.Lange = H;
        h.Breite = G;
        l.push_back(h);
        int32_t m = 0;
        // With trimming the leading trim becomes a front cut; without it, a leading edge becomes a
        // rest candidate. Either way the raw plan's Y values move down by m.
        if (j.Besaumung > 0) {
            l.push_back(Make(ART_SCHNITT_VORN, lead, G, 0, 0, 0));
            m = lead;
        } else if (lead > 0) {
            l.push_back(Make(ART_RESTKANDIDAT, lead, G, 0, 0, 0));
            m = lead;
        }
        int32_t o = m;
        // o tracks the end of the strips and rest strips; pieces and trim cuts do not advance it.
        for (size_t i = 1; i < raw.size(); ++i) {
            const TGrafikElement& r = raw[i];
            TGrafikElement c = Make(r.Art, r.Lange, r.Breite, r.X, r.Y + m, 0);
            switch (r.Art) {
            case ART_STREIFEN:
                c.Breite = G;
                o += r.Lange;
                break;
            case ART_TEIL:
            case ART_NUTZREST:
            case ART_FULLTEIL:
                c.Index = r.Index;
                break;
            case ART_REST_X:
            case ART_REST_Y:
                // Areas with no length or width are dropped.
                if (r.Lange <= 0 || r.Breite <= 0)
                    continue;
                break;
            case ART_RESTSTREIFEN:
                c.Breite = G;
                o += r.Lange;
                // A trim cut directly before a rest strip becomes a back cut.
                if (l.back().Art == ART_SCHNITT)
                    l.back().Art = ART_SCHNITT_HINTEN;
                break;
            case ART_SCHNITT:
                // A trim cut keeps its own length: it occupies the end of the
                // strip before it.
                c.Breite = G;
                // A trim cut directly after a rest strip becomes a front cut.
                if (l.back().Art == ART_RESTSTREIFEN)
                    c.Art = ART_SCHNITT_VORN;
                break;
            // Any kind not listed here is not copied into the recorded plan.
            default:
                continue;
            }
            l.push_back(c);
        }
        // Cuts and rest strips at the plan's end are removed, each taking its length off o.
        while (l.size() > 1 && IsCutOrRest(l.back().Art)) {
            o -= l.back().Lange;
            l.pop_back();
        }
        if (j.Besaumung > 0) {
            int32_t len = H - o;
            // A rest longer than the end trim keeps only half the trim width as the back cut. For
            // example, H 2810, o 2000, endTrim 10 and Besaumbreite 20 give a cut of 10 at 2000.
            // Otherwise the cut takes all that is left.
            if (endTrim < H - o)
                len = j.Besaumbreite / 2;
            l.push_back(Make(ART_SCHNITT_HINTEN, len, G, 0, o, 0));
            o += len;
        }
        GroupEqualStrips(l);
        if (!turned)
            MergeEqualStrips(l, xTrims);
        // On a split board the trailing trim cut ends the last band: it takes
        // no more than the band has left up to the machine limit and its cut.
        // The bands are planned with room for the separator's cut behind
        // their strips, which is shorter than this one when the first band
        // turns out to be the only one.
        if (split && j.Besaumung > 0 && l.back().Art == ART_SCHNITT_HINTEN) {
            TGrafikElement& c = l.back();
            // For example, a last band starting at 0 with limit 3000 and k 4 gives 3004: a cut at
            // 2990 of length 20 is shortened to 14.
            const long long reach = static_cast<long long>(LastBandStart(l)) + limit + k;
            if (c.Y <= reach && static_cast<long long>(c.Y) + c.Lange > reach)
                c.Lange = static_cast<int32_t>(reach - c.Y);
        }
        auto lastEnd = [&](int32_t fallback) {
            for (size_t i = l.size(); i-- > 1;)
                if (IsStrip(l[i].Art) || IsCutOrRest(l[i].Art))
                    return End(l[i]);
            return fallback;
        };
        // A plan without strips or cuts has its rest from the leading trim on.
        int32_t u = H - lastEnd(m);
        // Only the rest beyond the end trim is spread over merged strips; u then loses whatever
        // the strips took.
        const int32_t A = std::max(u - endTrim, 0);
        u -= SpreadRest(l, A);
        if (j.Besaumung == 0) {
            int32_t stripEnd = 0;
            bool seen = false, restMet = false;
            size_t restPos = 0;
            // From the back, this finds the end of the last strip and the last rest strip, if
            // there is one.
            for (size_t i = l.size(); i-- > 1;) {
                if (IsStrip(l[i].Art) && !seen) {
                    stripEnd = End(l[i]);
                    seen = true;
                }
                if (l[i].Art == ART_RESTSTREIFEN) {
                    restMet = true;
                    restPos = i;
                    break;
                }
            }
            // The band that takes the rest must stay within the machine
            // limit. On a split board whose plan keeps no rest strip, that is
            // its only band, from the plan's start.
            bool give = !restMet || restPos == 1;
            // The rest is given without a length check when there is no rest strip on an unsplit
            // board, or when the rest strip is the first element.
            if ((restMet && !give) || (split && !restMet)) {
                // D is the last band's length with the rest added: the last strip's end (or 0),
                // plus u, minus the rest strip's Y (or 0).
                const long long D =
                    static_cast<long long>(seen ? stripEnd : 0) + u - (restMet ? l[restPos].Y : 0);
                give = D <= T.MaxMass && D <= j.MaxMass2;
            }
            if (give)
                GiveRestToStrip(l, u);
        }
        // A rest left over becomes a rest candidate behind the last strip or cut, or behind the
        // leading trim when there is neither.
        if (u > 0)
            l.push_back(Make(ART_RESTKANDIDAT, u, G, 0, lastEnd(m), 0));
        return l;
    }

    // ---- turning ----
    static void PlanCutPositions(const TGrafikListe& l, std::vector<int32_t>& pos)
    {
        pos.clear();
        // Takes the start and end of every non-area element that lies strictly inside no other
        // non-area element, measured from the header's Y.
        for (size_t i = 1; i < l.size(); ++i) {
            if (IsArea(l[i].Art))
                continue;
            for (int32_t p : {l[i].Y, End(l[i])}) {
                bool inside = false;
                for (size_t x = 1; x < l.size() && !inside; ++x)
                    if (!IsArea(l[x].Art) && l[x].Y < p && p < End(l[x]))
                        inside = true;
                if (!inside)
                    pos.push_back(p - l[0].Y);
            }
        }
        // Fewer than two positions cannot bound a strip, so the list is left empty.
        if (pos.size() < 2) {
            pos.clear();
            return;
        }
        std::sort(pos.begin(), pos.end());
        pos.erase(std::unique(pos.begin(), pos.end()), pos.end());
    }

    // Turns a raw plan by a quarter. Strips, rest strips, merged strips, ART_SPALTE and empty
    // elements are dropped, and strips are rebuilt between the cut positions of what is left.
    TGrafikListe Transpose(const TGrafikListe& raw)
    {
        const int32_t hw = raw[0].Breite;
        TGrafikListe l;
        TGrafikElement h = raw[0];
        // flag has already been toggled by Analyse, so the header carries the new orientation.
        h.Gedreht = flag;
        std::swap(h.Lange, h.Breite);
        l.push_back(h);
        for (size_t i = 1; i < raw.size(); ++i) {
            const TGrafikElement& r = raw[i];
            if (r.Art == ART_STREIFEN || r.Art == ART_RESTSTREIFEN || r.Art == ART_VERBUND || r.Art == ART_SPALTE ||
                r.Lange == 0 || r.Breite == 0)
                continue;
            TGrafikElement c = r;
            if (r.Art == ART_REST_X)
                c.Art = ART_REST_Y;
            else if (r.Art == ART_REST_Y || r.Art == ART_ENDREST)
                c.Art = ART_REST_X;
            c.Lange = r.Breite;
            c.Breite = r.Lange;
            c.X = r.Y;
            // X becomes the old Y, and Y is mirrored across the old width. For example, hw 2070
            // with a piece at X 100 of width 500 gives Y 1470.
            c.Y = hw - r.X - r.Breite;
            l.push_back(c);
        }
        std::vector<int32_t> pos;
        PlanCutPositions(l, pos);
        for (int32_t p : pos) {
            const int32_t abs = p + l[0].Y;
            const size_t n = l.size();
            // n is fixed before the loop, so halves appended for this position are split only by
            // later positions.
            for (size_t i = 1; i < n; ++i) {
                if (!IsAnyArea(l[i].Art) || !(l[i].Y < abs && abs < End(l[i])))
                    continue;
                TGrafikElement second = l[i];
                second.Y = abs;
                second.Lange = End(l[i]) - abs;
                l[i].Lange = abs - l[i].Y;
                l.push_back(second);
            }
        }
        // One strip between each pair of neighbouring positions, full width, with flag 1.
        for (size_t q = 0; q + 1 < pos.size(); ++q)
            l.push_back(Make(ART_STREIFEN, pos[q + 1] - pos[q], l[0].Breite, 0, pos[q] + l[0].Y, 1));
        // Ordered by Y, a strip before the other elements at the same Y, then by X. Each strip is
        // then followed by its content.
        std::stable_sort(l.begin() + 1, l.end(), [](const TGrafikElement& a, const TGrafikElement& c) {
            if (a.Y != c.Y)
                return a.Y < c.Y;
            const bool sa = a.Art == ART_STREIFEN, sc = c.Art == ART_STREIFEN;
            if (sa != sc)
                return sa;
            return a.X < c.X;
        });
        // Drop what lies before the first strip; the first strip starts at 0.
        size_t first = 1;
        while (first < l.size() && l[first].Art != ART_STREIFEN)
            ++first;
        TGrafikListe out;
        out.push_back(l[0]);
        if (first < l.size()) {
            const int32_t y0 = l[first].Y;
            for (size_t i = first; i < l.size(); ++i) {
                out.push_back(l[i]);
                out.back().Y -= y0;
            }
        }
        // Drop strips that hold nothing but areas, closing the gap.
        TGrafikListe res;
        res.push_back(out[0]);
        // back sums the lengths of the strips dropped so far; later elements move up by it.
        int32_t back = 0;
        for (size_t i = 1; i < out.size();) {
            size_t e = i + 1;
            while (e < out.size() && out[e].Art != ART_STREIFEN)
                ++e;
            // A strip with no content at all also counts as holding only areas and is dropped.
            bool onlyAreas = out[i].Art == ART_STREIFEN;
            for (size_t x = i + 1; x < e && onlyAreas; ++x)
                if (!IsAnyArea(out[x].Art))
                    onlyAreas = false;
            if (onlyAreas) {
                back += out[i].Lange;
            } else {
                for (size_t x = i; x < e; ++x) {
                    res.push_back(out[x]);
                    res.back().Y -= back;
                }
            }
            i = e;
        }
        return res;
    }

    // Records the plan in place and returns the summed area of its usable offcuts.
    double Analyse(TGrafikListe& raw)
    {
        TGrafikListe w = Rebuild(raw);
        // In mode 0 this writes the job's MinRestFlache. j refers to the same job, so every later
        // Offcut test uses the new value.
        if (j.Modus == 0)
            T.Job->MinRestFlache = static_cast<double>(static_cast<Ext>(j.MinRestLange) * static_cast<Ext>(xExt) * 1e-8L);
        bool request = false;
        // Without a merge, a plan of exactly one strip with no cut, rest strip or rest candidate
        // before its end asks for turning. It also needs an area as long as the raw header, or an
        // already turned plan.
        if (mergeN == 0) {
            int32_t strips = 0;
            bool fullArea = false, reachedEnd = true;
            for (size_t i = 1; i < w.size(); ++i) {
                const int32_t a = w[i].Art;
                if (IsCutOrRest(a) || a == ART_RESTKANDIDAT) {
                    reachedEnd = false;
                    break;
                }
                if (IsStrip(a)) {
                    if (++strips == 2) {
                        reachedEnd = false;
                        break;
                    }
                }
                if (IsAnyArea(a) && w[i].Lange == raw[0].Lange)
                    fullArea = true;
            }
            if (reachedEnd && strips == 1 && (fullArea || flag == 1)) {
                mergeN = 1;
                mergeP = 0;
                request = true;
            }
        }
        // Turning also needs exactly one strip before any cut, rest strip or offcut-sized rest
        // candidate, board extents within MaxMass2 and MaxMass1, and mergeP < mergeN. With mergeN
        // 0 that last test fails.
        if (j.Richtung == 2 || request) {
            int32_t count = 0;
            for (size_t i = 1; i < w.size(); ++i) {
                const int32_t a = w[i].Art;
                if (IsStrip(a) && ++count == 2)
                    break;
                if (IsCutOrRest(a) || (a == ART_RESTKANDIDAT && Offcut(w[i].Lange, w[i].Breite))) {
                    count = 99;
                    break;
                }
            }
            if (count == 1 && j.MaxMass2 >= yExt && j.MaxMass1 >= xExt && mergeP < mergeN) {
                turned = true;
                flag = flag ? 0 : 1;
                // The raw plan, not the rebuilt one, is transposed and then rebuilt under the new
                // flag, which also re-runs Board.
                TGrafikListe t = Transpose(raw);
                w = Rebuild(t);
            }
        }
        double flache = 0.0;
        // Counts every area, end rest and rest candidate that passes Offcut, with the kerf off
        // both sizes.
        for (const TGrafikElement& e : w) {
            const int32_t a = e.Art;
            if ((IsAnyArea(a) || a == ART_ENDREST || a == ART_RESTKANDIDAT) && Offcut(e.Lange, e.Breite))
                AddTo(flache, static_cast<Ext>(e.Lange - k) * static_cast<Ext>(e.Breite - k) * 1e-8L);
        }
        // The caller's plan receives the recorded plan.
        raw.swap(w);
        return flache;
    }
};

} // namespace

// Throws KernelFault for an empty plan or a board index outside ArbPlatten. Gedreht may come back
// toggled when the plan was turned.
double AnalysePlan(TOptiThread& T, int32_t PlattenIndex, uint8_t& Gedreht, TGrafikListe& Plan)
{
    if (Plan.empty() || PlattenIndex < 0 || PlattenIndex >= static_cast<int32_t>(T.ArbPlatten.size()))
        throw KernelFault("plan without a board");
    Recorder r(T, PlattenIndex, Gedreht);
    return r.Analyse(Plan);
}

} // namespace kalvi
