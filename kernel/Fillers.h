// The row fillers and the recursive block filler, written once over an axis
// policy so that the column family (the same steps with X and Y, Lange and
// Breite, and area kinds 3 and 4 exchanged) instantiates the same code.
//
// Axis policy Ax (see RowAxis):
//   Len / Wid   an element's extent along the band's length (rows: Lange)
//               and across it (rows: Breite);
//   Pa / Pq     its position along Len (rows: Y) and along Wid (rows: X);
//   M1 / M2     an upright entry's size along Len (rows: Mass1) and Wid;
//   Beside      the kind of an area further along Wid (rows: 3), Above the
//               kind of an area further along Len (rows: 4);
//   RepeatAlways  copies of the start part are set at once whatever its
//               GrossTeil (rows: false);
//   BudgetOffset  added to Modus for the comparing fillers' depth budget
//               and their tries' first depth reserve (rows: 0).
// A piece lies upright when M1 runs along Len; it may lie turned only when
// its Drehbar is exactly 1. Upright keeps its meaning under the mirror.
//
// Lists hold positions, never pointers: they grow while positions are held.
#pragma once

#include "kernel/OptiThread.h"
#include "kernel/PatternWork.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

namespace kalvi {

// RepeatAlways false means RowFrom sets further copies of the start part only when the caller
// passes large or the part's GrossTeil is 0. BudgetOffset 0 gives the comparing fillers Modus
// itself as their depth budget and as each try's first reserve.
struct RowAxis {
    static int32_t& Len(TGrafikElement& e) { return e.Lange; }
    static int32_t& Wid(TGrafikElement& e) { return e.Breite; }
    static int32_t& Pa(TGrafikElement& e) { return e.Y; }
    static int32_t& Pq(TGrafikElement& e) { return e.X; }
    static int32_t M1(const TArbEintrag& e) { return e.Mass1; }
    static int32_t M2(const TArbEintrag& e) { return e.Mass2; }
    static constexpr int32_t Beside = ART_REST_X;
    static constexpr int32_t Above = ART_REST_Y;
    static constexpr bool RepeatAlways = false;
    static constexpr int32_t BudgetOffset = 0;
};

// All members are static and work on a TGrafikListe of positions. Areas are open while Gedreht is
// 0 and are closed by setting it to 1. Every count change goes through Use or Apply into
// W.Aenderungen, so a comparing filler can run a try, keep what it changed and take it back with
// Undo to the mark.
template <class Ax>
struct Fillers {
    // ---- small helpers ----
    static bool Open(const TGrafikElement& e) { return e.Gedreht == 0; }

    // Appends an element after position count (the last used one).
    static int32_t Append(TGrafikListe& l, int32_t& count, const TGrafikElement& e)
    {
        // count is the last used position. Growing 11 beyond it keeps later appends from resizing
        // each time: size 5 and count 4 give count 5 and size 16.
        ++count;
        if (static_cast<int32_t>(l.size()) <= count)
            l.resize(static_cast<size_t>(count) + 11);
        l[count] = e;
        return count;
    }
    // Sizes the list once for `more` appends after count, with the same margin as Append. For
    // example, size 10, count 6 and more 5 need 12 places, so the list grows to 22.
    static void Room(TGrafikListe& l, int32_t count, long long more)
    {
        if (static_cast<long long>(l.size()) < count + more + 1)
            l.resize(static_cast<size_t>(count + more + 11));
    }

    // Turned swaps which size runs along Len. Gedreht 1 here closes the element for Open, so a
    // piece is never taken for an open area; it does not record the turn.
    static TGrafikElement Piece(const TArbEintrag& e, bool turned, int32_t pa, int32_t pq)
    {
        TGrafikElement x{};
        x.Art = ART_TEIL;
        x.Index = e.Nr;
        Ax::Len(x) = turned ? Ax::M2(e) : Ax::M1(e);
        Ax::Wid(x) = turned ? Ax::M1(e) : Ax::M2(e);
        Ax::Pa(x) = pa;
        Ax::Pq(x) = pq;
        x.Gedreht = 1;
        x.Wert = e.Gewicht;
        return x;
    }
    // Index -1 and Gedreht 0 from the value-initialisation make a fresh, open area.
    static TGrafikElement Area(int32_t art, int32_t pa, int32_t pq, int32_t len, int32_t wid)
    {
        TGrafikElement x{};
        x.Art = art;
        x.Index = -1;
        Ax::Pa(x) = pa;
        Ax::Pq(x) = pq;
        Ax::Len(x) = len;
        Ax::Wid(x) = wid;
        return x;
    }

    // ---- the work counts: changed in place, every change noted ----
    // cnt[nr] -= k.
    static void Use(TPatternWork& W, TCounts& cnt, int32_t nr, int32_t k)
    {
        // A zero use writes no journal entry.
        if (k == 0)
            return;
        // The count before the change is journaled, so Undo can restore it.
        W.Aenderungen.push_back({nr, cnt[nr]});
        cnt[nr] -= k;
    }
    // Takes back every change made since mark.
    static void Undo(TPatternWork& W, TCounts& cnt, size_t mark)
    {
        // Popping in reverse restores an entry changed several times to its earliest noted value,
        // which is its count at mark.
        while (W.Aenderungen.size() > mark) {
            const TZahlAenderung& a = W.Aenderungen.back();
            cnt[a.Nr] = a.Vorher;
            W.Aenderungen.pop_back();
        }
    }
    // The counts now of the entries changed since mark, once each, by entry.
    static void Changed(const TPatternWork& W, const TCounts& cnt, size_t mark, TZahlStaende& out)
    {
        out.clear();
        for (size_t i = mark; i < W.Aenderungen.size(); ++i)
            out.push_back({W.Aenderungen[i].Nr, cnt[W.Aenderungen[i].Nr]});
        // Duplicates of an entry carry the same current count, so keeping any one of them after
        // the sort is correct.
        std::sort(out.begin(), out.end(), [](const TZahlStand& a, const TZahlStand& b) { return a.Nr < b.Nr; });
        out.erase(std::unique(out.begin(), out.end(), [](const TZahlStand& a, const TZahlStand& b) { return a.Nr == b.Nr; }),
                  out.end());
    }
    // Sets the counts of s, noted.
    static void Apply(TPatternWork& W, TCounts& cnt, const TZahlStaende& s)
    {
        // Only counts that differ are journaled, so a best try reapplied by Finish can still be
        // taken back by an outer Undo.
        for (const TZahlStand& z : s)
            if (cnt[z.Nr] != z.Zahl) {
                W.Aenderungen.push_back({z.Nr, cnt[z.Nr]});
                cnt[z.Nr] = z.Zahl;
            }
    }

    // k pieces side by side along Wid from the area's Pq; the area narrows.
    static void SideBySide(TPatternWork& W, TGrafikListe& l, int32_t& count, int32_t area, const TArbEintrag& e,
                           bool turned, int32_t k, TCounts& cnt, double& weight)
    {
        // For example, a width of 300 with k 3 in an area of width 1000 at Pq 0 puts pieces at 0,
        // 300 and 600 and leaves an area of width 100 at 900. Every caller takes k as Wid / across
        // capped by the count, so the width never goes below zero.
        const int32_t across = turned ? Ax::M1(e) : Ax::M2(e);
        Room(l, count, k);
        for (int32_t j = 0; j < k; ++j)
            Append(l, count, Piece(e, turned, Ax::Pa(l[area]), Ax::Pq(l[area]) + j * across));
        Use(W, cnt, e.Nr, k);
        AddTo(weight, static_cast<Ext>(k) * e.Gewicht);
        Ax::Wid(l[area]) -= k * across;
        Ax::Pq(l[area]) += k * across;
    }
    // k pieces on top of each other along Len from the area's Pa; the area shortens.
    static void Stacked(TPatternWork& W, TGrafikListe& l, int32_t& count, int32_t area, const TArbEintrag& e,
                        bool turned, int32_t k, TCounts& cnt, double& weight)
    {
        // Same as SideBySide along the other axis: with length 400 and k 2, pieces go at Pa and
        // Pa+400, and the area starts 800 further on.
        const int32_t along = turned ? Ax::M2(e) : Ax::M1(e);
        Room(l, count, k);
        for (int32_t j = 0; j < k; ++j)
            Append(l, count, Piece(e, turned, Ax::Pa(l[area]) + j * along, Ax::Pq(l[area])));
        Use(W, cnt, e.Nr, k);
        AddTo(weight, static_cast<Ext>(k) * e.Gewicht);
        Ax::Len(l[area]) -= k * along;
        Ax::Pa(l[area]) += k * along;
    }

    // An entry with the area's exact Len that fits across it (upright first).
    static bool SameLen(const TArbEintrag& e, TGrafikElement& a, bool& turned)
    {
        // Upright is tried first. The turned test needs Drehbar exactly 1, as in every fit test
        // here.
        if (Ax::M1(e) == Ax::Len(a) && Ax::M2(e) <= Ax::Wid(a)) {
            turned = false;
            return true;
        }
        if (e.Drehbar == 1 && Ax::M2(e) == Ax::Len(a) && Ax::M1(e) <= Ax::Wid(a)) {
            turned = true;
            return true;
        }
        return false;
    }

    // The smallest size of any entry of the list (both orientations), known
    // while the generator's lists stay as they are; 0 (no shortcut) otherwise.
    static int32_t SmallestSide(TOptiThread& T, const TArbListe& kand)
    {
        // The result is cached per list address while MemoAktiv. Returning 0 when it is off makes
        // FillBlock's shortcut test fail for any non-negative area.
        TPatternWork& W = T.Muster;
        if (!W.MemoAktiv)
            return 0;
        for (const auto& [list, side] : W.KleinsteSeite)
            if (list == &kand)
                return side;
        int32_t side = std::numeric_limits<int32_t>::max();
        for (const TArbEintrag& e : kand)
            side = std::min(side, std::min(e.Mass1, e.Mass2));
        // An empty list gives the largest int32_t, so FillBlock closes any area at once.
        if (kand.empty())
            side = std::numeric_limits<int32_t>::max();
        W.KleinsteSeite.emplace_back(&kand, side);
        return side;
    }

    // ---- FillBlock ----
    static double FillBlock(TOptiThread& T, TCounts& cnt, int32_t G, int32_t& reserve, int32_t n, int32_t& count,
                            TGrafikListe& l, int32_t A, const TArbListe& kand)
    {
        TPatternWork& W = T.Muster;
        // A grid of several columns or rows is kept only when its count of copies across reaches
        // Blockfaktor plus the count along.
        const int32_t bf = T.Blockfaktor;
        double weight = 0.0;
        bool nothing = true;
        // F is the area the second level works on. It stays A when no area above the grid is made.
        int32_t F = A;
        const int32_t L0 = Ax::Len(l[A]), W0 = Ax::Wid(l[A]);
        const int32_t nk = static_cast<int32_t>(kand.size());
        // No piece of the list fits across the area's smaller side: the scan
        // below would find nothing; close the area at once.
        if (std::min(L0, W0) < SmallestSide(T, kand)) {
            l[A].Gedreht = 1;
            return 0.0;
        }

        // Upright first: M2 across, M1 along. Turned only with Drehbar exactly 1.
        auto fits = [&](const TArbEintrag& e, int32_t len, int32_t wid, bool& turned) {
            if (Ax::M2(e) <= wid && Ax::M1(e) <= len) {
                turned = false;
                return true;
            }
            if (e.Drehbar == 1 && Ax::M2(e) <= len && Ax::M1(e) <= wid) {
                turned = true;
                return true;
            }
            return false;
        };

        int32_t p = -1;
        bool pTurned = false;
        for (int32_t i = 0; i < nk; ++i) {
            const TArbEintrag& e = kand[i];
            bool t;
            // The scan takes the first entry in list order that fits and has stock. It notes that
            // something fits even when that entry's group is above G and is skipped.
            if (!fits(e, L0, W0, t) || cnt[e.Nr] < 1)
                continue;
            nothing = false;
            if (e.Gruppe > G)
                continue;
            p = i;
            pTurned = t;
            break;
        }
        // A level is used when something fits, also when every fitting part
        // belongs to a higher group; the second level then works on A itself.
        if (!nothing) {
            // n is this level's depth budget. The reserve keeps the smallest budget left anywhere
            // in the search.
            --n;
            if (n < reserve)
                reserve = n;
        }
        if (p >= 0) {
            const TArbEintrag& P = kand[p];
            const int32_t a = pTurned ? Ax::M2(P) : Ax::M1(P);
            const int32_t c = pTurned ? Ax::M1(P) : Ax::M2(P);
            // lz is the number of copies along the length. For example, L0 2000, a 600 and count 5
            // give 3. The count is at least 1 and a is at most L0, so lz is at least 1.
            long long lz = std::min<long long>(L0 / a, cnt[P.Nr]);
            long long m = W0 / c;
            // For example, W0 1800 and c 400 give m 4. With bf 0 and lz 3, m is kept, but a count
            // of 5 below 12 gives m = 5/3 = 1, which is below 3, so m becomes 1.
            if (m < bf + lz || n < 1)
                m = 1;
            else if (cnt[P.Nr] < m * lz) {
                m = cnt[P.Nr] / lz;
                if (m < bf + lz)
                    m = 1;
            }
            // A part as long as the area leaves nothing above it, so a single column is set.
            if (L0 == a)
                m = 1;
            const int32_t pa = Ax::Pa(l[A]), pq = Ax::Pq(l[A]);
            Room(l, count, m * lz);
            for (long long t = 0; t < m; ++t)
                for (long long u = 0; u < lz; ++u)
                    Append(l, count, Piece(P, pTurned, pa + static_cast<int32_t>(u * a),
                                           pq + static_cast<int32_t>(t * c)));
            Use(W, cnt, P.Nr, static_cast<int32_t>(m * lz));
            // The weight is assigned rather than added because this is the first thing placed in
            // this call.
            weight = static_cast<double>(static_cast<Ext>(m * lz) * P.Gewicht);
            bool appended = false;
            // The area above the grid is m*c wide and L0 - lz*a long. For example, m 1, lz 3, a
            // 600 and L0 2000 give an area of length 200 at pa+1800. It is closed at once when its
            // length is zero.
            if (m > 1 || L0 > lz * a) {
                TGrafikElement f = Area(Ax::Above, pa + static_cast<int32_t>(lz * a), pq,
                                        L0 - static_cast<int32_t>(lz * a), static_cast<int32_t>(m * c));
                f.Gedreht = Ax::Len(f) == 0 ? 1 : 0;
                F = Append(l, count, f);
                appended = true;
            }
            // A keeps the strip beside the grid: its kind becomes Beside and it starts m*c further
            // across.
            l[A].Art = Ax::Beside;
            Ax::Wid(l[A]) = W0 - static_cast<int32_t>(m * c);
            Ax::Pq(l[A]) = pq + static_cast<int32_t>(m * c);
            if (Ax::Wid(l[A]) == 0)
                l[A].Gedreht = 1;
            // Without an area above the grid, the strip beside it is left for the caller's loop to
            // fill again.
            if (!appended)
                return weight;
            // Column completion: parts exactly as wide as the area above the grid.
            for (int32_t i = 0; i < nk; ++i) {
                const TArbEintrag& e = kand[i];
                bool turned;
                // Only parts exactly as wide as F stack along its length; the group limit is G.
                if (Ax::M2(e) == Ax::Wid(l[F]) && Ax::M1(e) <= Ax::Len(l[F]))
                    turned = false;
                else if (e.Drehbar == 1 && Ax::M1(e) == Ax::Wid(l[F]) && Ax::M2(e) <= Ax::Len(l[F]))
                    turned = true;
                else
                    continue;
                if (cnt[e.Nr] <= 0 || e.Gruppe > G)
                    continue;
                const int32_t along = turned ? Ax::M2(e) : Ax::M1(e);
                const int32_t k = std::min(Ax::Len(l[F]) / along, cnt[e.Nr]);
                Stacked(W, l, count, F, e, turned, k, cnt, weight);
                if (Ax::Len(l[F]) == 0) {
                    l[F].Gedreht = 1;
                    return weight;
                }
            }
        }
        // A is closed only when no part fits at all. If fitting parts were all above G, control
        // goes on to the second level with F equal to A.
        if (nothing) {
            l[A].Gedreht = 1;
            return weight;
        }
        if (n <= 0)
            return weight;

        while (Open(l[F])) {
            nothing = true;
            int32_t q = -1, v = G;
            bool qTurned = false;
            // Group levels rise from G to MaxGruppe until a fitting part is allowed. The inner
            // breaks skip the ++v, so v stays the level that allowed it and is used for the row
            // completion.
            for (v = G; v <= T.MaxGruppe && q < 0; ++v) {
                for (int32_t i = 0; i < nk; ++i) {
                    const TArbEintrag& e = kand[i];
                    bool t;
                    if (!fits(e, Ax::Len(l[F]), Ax::Wid(l[F]), t) || cnt[e.Nr] < 1)
                        continue;
                    nothing = false;
                    if (e.Gruppe > v)
                        continue;
                    q = i;
                    qTurned = t;
                    break;
                }
                // When nothing fits at all, higher levels cannot help, so the search stops early.
                if (q < 0 && nothing)
                    break;
                if (q >= 0)
                    break;
            }
            // Nothing fits, or what fits belongs to a group above every level
            // (filler parts keep their groups): the area is done.
            if (q < 0) {
                l[F].Gedreht = 1;
                break;
            }
            const TArbEintrag& Q = kand[q];
            if (n - 1 < reserve)
                reserve = n - 1;
            const int32_t a = qTurned ? Ax::M2(Q) : Ax::M1(Q);
            const int32_t c = qTurned ? Ax::M1(Q) : Ax::M2(Q);
            // k copies across and r rows along. For example, Wid 1000 and c 300 give k 3, and Len
            // 1500 and a 500 give r 3. A count of 7 below 9 gives r 2, which is below bf+3 with bf
            // 0, so r becomes 1.
            long long k = std::min<long long>(Ax::Wid(l[F]) / c, cnt[Q.Nr]);
            long long r = Ax::Len(l[F]) / a;
            if (r < bf + k || n < 2)
                r = 1;
            else if (cnt[Q.Nr] < r * k) {
                r = cnt[Q.Nr] / k;
                if (r < bf + k)
                    r = 1;
            }
            const int32_t pa = Ax::Pa(l[F]), pq = Ax::Pq(l[F]);
            // The extra place is for the beside area S.
            Room(l, count, r * k + 1);
            for (long long t = 0; t < r; ++t)
                for (long long u = 0; u < k; ++u)
                    Append(l, count, Piece(Q, qTurned, pa + static_cast<int32_t>(t * a),
                                           pq + static_cast<int32_t>(u * c)));
            Use(W, cnt, Q.Nr, static_cast<int32_t>(r * k));
            AddTo(weight, static_cast<Ext>(r * k) * Q.Gewicht);
            int32_t S = -1;
            // S takes the width left beside the grid over the grid's length. It is made even at
            // zero width when r exceeds 1, and is then closed at once.
            if (r > 1 || k * c < Ax::Wid(l[F])) {
                TGrafikElement s = Area(Ax::Beside, pa, pq + static_cast<int32_t>(k * c),
                                        static_cast<int32_t>(r * a), Ax::Wid(l[F]) - static_cast<int32_t>(k * c));
                s.Gedreht = Ax::Wid(s) == 0 ? 1 : 0;
                S = Append(l, count, s);
            }
            // F moves past the rows just set and closes at length zero, which ends the while loop.
            Ax::Len(l[F]) -= static_cast<int32_t>(r * a);
            Ax::Pa(l[F]) += static_cast<int32_t>(r * a);
            if (Ax::Len(l[F]) == 0)
                l[F].Gedreht = 1;
            if (S >= 0 && Open(l[S])) {
                // Row completion: parts exactly as long as the area beside the grid.
                for (int32_t i = 0; i < nk; ++i) {
                    const TArbEintrag& e = kand[i];
                    bool turned;
                    if (Ax::M2(e) <= Ax::Wid(l[S]) && Ax::M1(e) == Ax::Len(l[S]))
                        turned = false;
                    else if (e.Drehbar == 1 && Ax::M2(e) == Ax::Len(l[S]) && Ax::M1(e) <= Ax::Wid(l[S]))
                        turned = true;
                    else
                        continue;
                    // Row completion allows parts up to the level v where the grid part was found,
                    // which may be above G.
                    if (cnt[e.Nr] <= 0 || e.Gruppe > v)
                        continue;
                    const int32_t across = turned ? Ax::M1(e) : Ax::M2(e);
                    const int32_t k2 = std::min(Ax::Wid(l[S]) / across, cnt[e.Nr]);
                    SideBySide(W, l, count, S, e, turned, k2, cnt, weight);
                    if (Ax::Wid(l[S]) == 0) {
                        l[S].Gedreht = 1;
                        break;
                    }
                }
            }
            // A zero result closes S and ends the loop; a positive one repeats on what is left of
            // S. The budget drops by one for each nesting.
            while (S >= 0 && Open(l[S]) && n > 1) {
                const double res = FillBlock(T, cnt, G, reserve, n - 1, count, l, S, kand);
                if (res == 0.0)
                    l[S].Gedreht = 1;
                AddTo(weight, res);
            }
        }
        return weight;
    }

    // ---- one row ----
    static const TArbListe& Selected(TOptiThread& T, int sel)
    {
        // Any selector other than 0, 1 or 2 picks KandD2.
        switch (sel) {
        case 0: return T.Kand1;
        case 1: return T.KandD1;
        case 2: return T.Kand2;
        default: return T.KandD2;
        }
    }

    // ExtendRow: lengthens the row so that parts up to 10 mm longer than its
    // first part can fill the remainder.
    static void ExtendRow(TCounts& cnt, int32_t G, int32_t fullLen, int32_t& count, TGrafikListe& l, int32_t rem,
                          const TArbListe& kand)
    {
        // L is the remainder's length, set by RowFrom to the first part's length. Only the first
        // entry with stock, its group allowed and a suitable k decides, whether or not it
        // lengthens.
        const int32_t L = Ax::Len(l[rem]);
        for (const TArbEintrag& e : kand) {
            if (cnt[e.Nr] <= 0 || e.Gruppe > G)
                continue;
            // Up to 100 beyond L is allowed. For example, L 600 and M1 350 give k = 700/350 = 2,
            // so the new length is 700.
            const long long k = std::min<long long>((static_cast<long long>(L) + 100) / Ax::M1(e), cnt[e.Nr]);
            if (k <= 0 || k * Ax::M1(e) > fullLen || Ax::M2(e) > Ax::Wid(l[rem]))
                continue;
            const int32_t neu = static_cast<int32_t>(k * Ax::M1(e));
            // If the copies fit within L, nothing is gained, and the row is left as it is.
            if (neu <= L)
                return;
            Ax::Len(l[0]) = neu;
            Ax::Len(l[rem]) = neu;
            // The band covers the added length over the part of the row already filled, from the
            // row's Pq to the remainder's Pq. It gets kind Above.
            TGrafikElement band = l[0];
            band.Art = Ax::Above;
            Ax::Pa(band) += L;
            Ax::Len(band) = neu - L;
            Ax::Wid(band) = Ax::Pq(l[rem]) - Ax::Pq(l[0]);
            Append(l, count, band);
            return;
        }
    }

    // Parts of exactly the remainder's length, in the combination that leaves
    // the least width, then greedily.
    static double ByLengthCombination(TOptiThread& T, int32_t rem, int32_t start, int32_t G, TCounts& cnt,
                                      const TArbListe& kand, int32_t& count, TGrafikListe& l)
    {
        TPatternWork& W = T.Muster;
        TLngOptiListeArray& lng = W.Lng;
        lng.clear();
        W.LngIndex.clear();
        W.LngDreh.clear();
        // At most seven candidates of exactly the remainder's length, from start on, are
        // collected. LngIndex and LngDreh keep each one's list position and turn, since lng holds
        // only sizes and counts.
        for (int32_t i = start; i < static_cast<int32_t>(kand.size()); ++i) {
            const TArbEintrag& e = kand[i];
            bool turned;
            if (!SameLen(e, l[rem], turned) || cnt[e.Nr] <= 0 || e.Gruppe > G)
                continue;
            TLngOptiEintrag c;
            c.Nr = e.Nr;
            c.Lange = turned ? Ax::M1(e) : Ax::M2(e);
            c.Andere = turned ? Ax::M2(e) : Ax::M1(e);
            c.Gewicht = e.Gewicht;
            c.Anzahl = cnt[e.Nr];
            c.Versuch = cnt[e.Nr];
            c.Best = 0;
            lng.push_back(c);
            W.LngIndex.push_back(i);
            W.LngDreh.push_back(turned ? 1 : 0);
            if (lng.size() == 7)
                break;
        }
        double weight = 0.0;
        if (!lng.empty()) {
            int32_t last = static_cast<int32_t>(lng.size()) - 1;
            // The combination search starts from the whole remaining width and writes its chosen
            // counts into each candidate's Best.
            int32_t best = Ax::Wid(l[rem]);
            LengthCombination(0, Ax::Wid(l[rem]), last, best, lng, T.Control ? &T.Control->Abbruch : nullptr,
                              &W.Bits);
            for (size_t j = 0; j < lng.size(); ++j)
                if (lng[j].Best > 0)
                    SideBySide(W, l, count, rem, kand[W.LngIndex[j]], W.LngDreh[j] != 0, lng[j].Best, cnt, weight);
        }
        // A greedy pass then fills what width is left with any exact-length parts still in stock.
        for (int32_t i = start; i < static_cast<int32_t>(kand.size()); ++i) {
            const TArbEintrag& e = kand[i];
            bool turned;
            if (!SameLen(e, l[rem], turned) || cnt[e.Nr] <= 0 || e.Gruppe > G)
                continue;
            const int32_t across = turned ? Ax::M1(e) : Ax::M2(e);
            SideBySide(W, l, count, rem, e, turned, std::min(Ax::Wid(l[rem]) / across, cnt[e.Nr]), cnt, weight);
            if (Ax::Wid(l[rem]) == 0) {
                l[rem].Gedreht = 1;
                break;
            }
        }
        return weight;
    }

    // FillRowFrom (byLength false) and FillRowFromByLength (true).
    static double RowFrom(TOptiThread& T, int32_t start, TCounts& cnt, bool large, int32_t G, bool ownList,
                          int32_t& reserve, double& remArea, int sel, int32_t budget, TGrafikListe& l,
                          const TArbListe& kand, bool byLength)
    {
        TPatternWork& W = T.Muster;
        double weight = 0.0;
        remArea = 0.0;
        int32_t count = 0;
        TGrafikElement R = l[0];
        int32_t p = -1;
        // Only an upright fit is tried for the start part, with stock and its group allowed.
        for (int32_t i = start; i < static_cast<int32_t>(kand.size()); ++i) {
            const TArbEintrag& e = kand[i];
            if (Ax::M2(e) <= Ax::Wid(R) && Ax::M1(e) <= Ax::Len(R) && cnt[e.Nr] >= 1 && e.Gruppe <= G) {
                p = i;
                break;
            }
        }
        if (p < 0) {
            // With no start part, the whole free rectangle counts as remainder and the list
            // shrinks back to it.
            remArea = static_cast<double>(kalvi::Area(R.Lange, R.Breite));
            l.resize(1);
            return 0.0;
        }
        const TArbEintrag& P = kand[p];
        const int32_t fullLen = Ax::Len(l[0]);
        if (l.size() < 10)
            l.resize(10);
        // The row's length becomes the start part's M1; its width stays the free rectangle's. l[1]
        // is the start part and l[2] the remainder beside it.
        Ax::Len(l[0]) = Ax::M1(P);
        l[1] = Piece(P, false, Ax::Pa(l[0]), Ax::Pq(l[0]));
        Use(W, cnt, P.Nr, 1);
        weight = P.Gewicht;
        l[2] = l[0];
        l[2].Art = Ax::Beside;
        Ax::Wid(l[2]) -= Ax::M2(P);
        Ax::Pq(l[2]) += Ax::M2(P);
        l[2].Gedreht = 0;
        count = 2;
        const int32_t rem = 2;
        if (Ax::Wid(l[rem]) == 0) {
            l[rem].Gedreht = 1;
            l.resize(3);
            return weight;
        }
        // One level is spent on the row itself; FillBlock gets the rest as its budget.
        --budget;
        if (budget < reserve)
            reserve = budget;

        auto remainder = [&] {
            if (budget < 1)
                return;
            const TArbListe& selList = Selected(T, sel);
            // With its own list, blocks are tried from kand first. The remainder is then reopened
            // because FillBlock closes it when nothing fits, so the selected list still gets a
            // turn.
            if (ownList) {
                while (Open(l[rem])) {
                    const double r = FillBlock(T, cnt, G, reserve, budget, count, l, rem, kand);
                    if (r == 0.0)
                        break;
                    AddTo(weight, r);
                }
                l[rem].Gedreht = 0;
            } else {
                ExtendRow(cnt, G, fullLen, count, l, rem, selList);
            }
            while (Open(l[rem])) {
                const double r = FillBlock(T, cnt, G, reserve, budget, count, l, rem, selList);
                if (r == 0.0)
                    break;
                AddTo(weight, r);
            }
        };

        if (!byLength) {
            // One copy is already used, so k counts further copies within both the width left and
            // the stock.
            if (Ax::RepeatAlways || large || P.GrossTeil == 0) {
                const int32_t k = std::min(Ax::Wid(l[rem]) / Ax::M2(P), cnt[P.Nr]);
                if (k > 0) {
                    SideBySide(W, l, count, rem, P, false, k, cnt, weight);
                    if (Ax::Wid(l[rem]) == 0) {
                        l[rem].Gedreht = 1;
                        l.resize(static_cast<size_t>(count) + 1);
                        return weight;
                    }
                }
            }
            // Exact-length parts come from the whole list, not from start.
            for (const TArbEintrag& e : kand) {
                bool turned;
                if (!SameLen(e, l[rem], turned) || cnt[e.Nr] <= 0 || e.Gruppe > G)
                    continue;
                const int32_t across = turned ? Ax::M1(e) : Ax::M2(e);
                SideBySide(W, l, count, rem, e, turned, std::min(Ax::Wid(l[rem]) / across, cnt[e.Nr]), cnt, weight);
                if (Ax::Wid(l[rem]) == 0) {
                    l[rem].Gedreht = 1;
                    break;
                }
            }
            if (Open(l[rem]))
                remainder();
        } else {
            AddTo(weight, ByLengthCombination(T, rem, p, G, cnt, kand, count, l));
            if (Ax::Wid(l[rem]) == 0)
                l[rem].Gedreht = 1;
            else
                remainder();
        }
        // The remainder's area is Lange by Breite, so it does not depend on the axis.
        remArea = static_cast<double>(kalvi::Area(l[rem].Lange, l[rem].Breite));
        // The list is cut to the positions used.
        l.resize(static_cast<size_t>(count) + 1);
        return weight;
    }

    // ---- comparing fillers ----
    struct Best {
        double Wert = 0.0, Ratio = 0.0, Rest = 0.0;
    };
    // Value per area of the row element, whose length RowFrom set to the start part's length.
    static double Ratio(double v, const TGrafikElement& h) { return static_cast<double>(Div(v, kalvi::Area(h.Lange, h.Breite))); }

    // KeepBetterRow: ratio, then remainder area, then depth reserve.
    static bool BetterRow(double v, double ratio, double rest, int32_t res, const Best& b, int32_t bestRes)
    {
        // Values compared through R7 that come out equal count as ties and fall through to the
        // next key. A larger remainder wins a ratio tie. Equal tries keep the earlier one, since
        // only strictly better tries replace it.
        if (!(v > 0.0))
            return false;
        if (R7(ratio) != R7(b.Ratio))
            return R7(ratio) > R7(b.Ratio);
        if (R7(rest) != R7(b.Rest))
            return R7(rest) > R7(b.Rest);
        return res > bestRes;
    }
    // KeepBetterRowByValue: value, then ratio, then depth reserve.
    static bool BetterByValue(double v, double ratio, int32_t res, const Best& b, int32_t bestRes)
    {
        if (!(v > 0.0))
            return false;
        if (R7(v) != R7(b.Wert))
            return R7(v) > R7(b.Wert);
        if (R7(ratio) != R7(b.Ratio))
            return R7(ratio) > R7(b.Ratio);
        return res > bestRes;
    }

    // A try starts from the free rectangle alone and the counts at mark.
    static void Reset(TFillScratch& s, const TGrafikElement& R)
    {
        // Capacity is reserved once, so repeated tries reuse the buffer.
        if (s.Liste.capacity() < 100)
            s.Liste.reserve(100);
        s.Liste.assign(1, R);
    }
    // The try just made becomes the best: its list and the counts it changed.
    static void Take(TPatternWork& W, TFillScratch& s, const TCounts& cnt, size_t mark, Best& b, double v,
                     double ratio, double rest, int32_t res, int32_t& reserve)
    {
        // The counts changed are saved before the caller's Undo reverts them. The swap hands the
        // old best list to the next try, which Reset overwrites.
        Changed(W, cnt, mark, s.Best);
        std::swap(s.BestListe, s.Liste);
        b.Wert = v;
        b.Ratio = ratio;
        b.Rest = rest;
        reserve = res;
    }
    static double Finish(TPatternWork& W, TFillScratch& s, const Best& b, TCounts& cnt, TGrafikListe& l)
    {
        // The best try's counts are reapplied through the journal, so an enclosing try can still
        // undo them. The function returns 0 when no try scored.
        if (b.Wert > 0.0) {
            Apply(W, cnt, s.Best);
            std::swap(l, s.BestListe);
        }
        return b.Wert > 0.0 ? b.Wert : 0.0;
    }

    // FillRowPair: two rows from the start entry, remainders filled from the
    // row's own list (selectors 0 and 1).
    static double FillRowPair(TOptiThread& T, int32_t start, TCounts& cnt, int32_t G, int32_t& reserve,
                              TGrafikListe& l, const TArbListe& kand)
    {
        TPatternWork& W = T.Muster;
        TScratchScope s(W);
        const size_t mark = W.Aenderungen.size();
        const TGrafikElement R = l[0];
        const int32_t modus = T.Job->Modus + Ax::BudgetOffset;
        // The reserve reports the depth left by the kept try and stays 0 if no try scores.
        reserve = 0;
        Best b;
        for (int sel = 0; sel <= 1; ++sel) {
            Reset(*s, R);
            int32_t res = modus;
            double rest = 0.0;
            // Large is passed as true, so copies of the start part are always set beside it.
            const double v = RowFrom(T, start, cnt, true, G, true, res, rest, sel, modus, s->Liste, kand, false);
            if (v > 0.0) {
                const double ratio = Ratio(v, s->Liste[0]);
                if (BetterRow(v, ratio, rest, res, b, reserve))
                    Take(W, *s, cnt, mark, b, v, ratio, rest, res, reserve);
            }
            // Each try starts again from the counts at mark.
            Undo(W, cnt, mark);
        }
        return Finish(W, *s, b, cnt, l);
    }

    // FillRowBest: selectors 0 to 3, each plain and (alternative start) by
    // length combination.
    static bool SameElement(const TGrafikElement& a, const TGrafikElement& b)
    {
        // Wert is compared bytewise, so the match is exact to the bit.
        return a.Art == b.Art && a.Index == b.Index && a.Lange == b.Lange && a.Breite == b.Breite && a.X == b.X &&
               a.Y == b.Y && a.Gedreht == b.Gedreht && std::memcmp(&a.Wert, &b.Wert, sizeof(double)) == 0;
    }
    static uint64_t HashCounts(const TZahlStaende& c)
    {
        // A 64-bit FNV-style mix of each entry's number and count. It only narrows the search: a
        // match also needs the stored counts to equal the current ones.
        uint64_t h = 1469598103934665603ull;
        for (const TZahlStand& z : c)
            h = (((h ^ static_cast<uint32_t>(z.Nr)) * 1099511628211ull) ^ static_cast<uint32_t>(z.Zahl)) *
                1099511628211ull;
        return h;
    }

    static double FillRowBest(TOptiThread& T, int32_t start, TCounts& cnt, bool large, int32_t G, bool alt,
                              int32_t& reserve, TGrafikListe& l, const TArbListe& kand)
    {
        TPatternWork& W = T.Muster;
        // Memoisation applies only to the row axis.
        if constexpr (std::is_same_v<Ax, RowAxis>) {
            if (W.MemoAktiv) {
                // The counts as they differ from the search's open counts.
                Changed(W, cnt, 0, W.MemoStand);
                const uint64_t h = HashCounts(W.MemoStand);
                for (size_t i = 0; i < W.MemoUsed; ++i) {
                    const TPatternWork::TRowMemo& m = W.Memo[i];
                    // A hit needs the same list, start, group, flags, free rectangle and counts.
                    if (m.Gultig && m.Hash == h && m.Kand == &kand && m.Start == start && m.Gruppe == G && m.GrossTeil == large &&
                        m.AltStart == alt && SameElement(m.R, l[0]) && m.In == W.MemoStand) {
                        // A hit replays the stored reserve, and for a positive value the counts
                        // changed and the row.
                        reserve = m.Tiefe;
                        if (m.Wert > 0.0) {
                            Apply(W, cnt, m.Out);
                            l = m.Row;
                        }
                        return m.Wert;
                    }
                }
                // Kept in a fixed number of slots, replaced in turn.
                constexpr size_t slots = 128;
                if (W.Memo.size() < slots)
                    W.Memo.resize(slots);
                const size_t slot = W.MemoNext;
                // Slots are reused round-robin, so the oldest of 128 is replaced.
                W.MemoNext = (W.MemoNext + 1) % slots;
                W.Memo[slot].Gultig = false;   // not valid while it is being made
                // The swap moves the key into the slot without copying; MemoStand is rebuilt on
                // the next call.
                W.Memo[slot].In.swap(W.MemoStand);
                // The free rectangle is saved before the fill changes l.
                const TGrafikElement R = l[0];
                const size_t mark = W.Aenderungen.size();
                const double v = FillRowBestComputed(T, start, cnt, large, G, alt, reserve, l, kand);
                TPatternWork::TRowMemo& m = W.Memo[slot];
                W.MemoUsed = std::min(W.MemoUsed + 1, slots);
                m.Kand = &kand;
                m.Start = start;
                m.Gruppe = G;
                m.GrossTeil = large;
                m.AltStart = alt;
                m.R = R;
                m.Hash = h;
                m.Gultig = true;
                m.Wert = v;
                m.Tiefe = reserve;
                if (v > 0.0) {
                    // Out holds the counts the fill changed, which Apply replays on a hit.
                    Changed(W, cnt, mark, m.Out);
                    m.Row = l;
                }
                return v;
            }
        }
        return FillRowBestComputed(T, start, cnt, large, G, alt, reserve, l, kand);
    }

    static double FillRowBestComputed(TOptiThread& T, int32_t start, TCounts& cnt, bool large, int32_t G, bool alt,
                                      int32_t& reserve, TGrafikListe& l, const TArbListe& kand)
    {
        TPatternWork& W = T.Muster;
        TScratchScope s(W);
        const size_t mark = W.Aenderungen.size();
        const TGrafikElement R = l[0];
        const int32_t modus = T.Job->Modus + Ax::BudgetOffset;
        reserve = 0;
        Best b;
        auto attempt = [&](int sel, bool byLength) {
            Reset(*s, R);
            int32_t res = modus;
            double rest = 0.0;
            // With RepeatAlways the start part's copies are always set, whatever large says.
            const double v = RowFrom(T, start, cnt, Ax::RepeatAlways ? true : large, G, false, res, rest, sel, modus,
                                     s->Liste, kand, byLength);
            if (v > 0.0) {
                const double ratio = Ratio(v, s->Liste[0]);
                if (BetterRow(v, ratio, rest, res, b, reserve))
                    Take(W, *s, cnt, mark, b, v, ratio, rest, res, reserve);
            }
            Undo(W, cnt, mark);
        };
        // Up to eight tries, each plain and, with alt, by length combination. On a tie the
        // earliest kept try wins.
        for (int sel = 0; sel <= 3; ++sel) {
            attempt(sel, false);
            if (alt)
                attempt(sel, true);
        }
        return Finish(W, *s, b, cnt, l);
    }

    // FillRowBestOfSix: the best row started from each of six thread lists.
    static double FillRowBestOfSix(TOptiThread& T, TCounts& cnt, int32_t G, bool alt, int32_t& reserve,
                                   TGrafikListe& l)
    {
        TPatternWork& W = T.Muster;
        TScratchScope s(W);
        const size_t mark = W.Aenderungen.size();
        TGrafikElement R = l[0];
        reserve = 0;
        Best b;
        const TArbListe* lists[6] = {&T.KandG, &T.KandDG, &T.Kand1S, &T.KandD1S, &T.Kand2S, &T.KandD2S};
        for (const TArbListe* lp : lists) {
            const TArbListe& kand = *lp;
            Reset(*s, R);
            int32_t pos = -1;
            for (int32_t i = 0; i < static_cast<int32_t>(kand.size()); ++i) {
                const TArbEintrag& e = kand[i];
                // Only the start part's upright length is checked here; RowFrom checks width and
                // the rest from that position.
                if (cnt[e.Nr] > 0 && e.Gruppe <= G && Ax::M1(e) <= Ax::Len(R)) {
                    pos = i;
                    break;
                }
            }
            if (pos < 0)
                continue;
            int32_t res = 0;
            // FillRowBest may answer from the memo on the row axis.
            const double v = FillRowBest(T, pos, cnt, true, G, alt, res, s->Liste, kand);
            if (v > 0.0) {
                const double ratio = Ratio(v, s->Liste[0]);
                if (BetterByValue(v, ratio, res, b, reserve))
                    Take(W, *s, cnt, mark, b, v, ratio, 0.0, res, reserve);
            }
            // Each list's try starts again from the counts at mark.
            Undo(W, cnt, mark);
        }
        return Finish(W, *s, b, cnt, l);
    }
};

using RowFillers = Fillers<RowAxis>;

} // namespace kalvi
