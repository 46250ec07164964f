// The kernel's exchange sort (see ExchangeSort in KernelTypes.h) without its
// O(n^2) comparisons, with the identical result, and a stop check for long
// lists.
#pragma once

#include "kernel/KernelTypes.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

namespace kalvi {

// A binary-indexed (Fenwick) tree over the places 0..n-1 of a list, each
// present or not: adds a place, counts the present places up to one, and
// finds the k-th present place, each in O(log n). The exact exchange sort
// keeps in it the places of the entries ranking before a class.
class TBinaryIndexedTree {
public:
    explicit TBinaryIndexedTree(int32_t n) { Reset(n); }
    // Positions 0..n-1, none present.
    void Reset(int32_t size)
    {
        n = size;
        f.assign(static_cast<size_t>(n) + 1, 0);
        top = 1;
        total = 0;
        while ((top << 1) <= n)
            top <<= 1;
    }
    void Add(int32_t pos)
    {
        for (int32_t i = pos + 1; i <= n; i += i & -i)
            ++f[i];
        ++total;
    }
    int32_t Total() const { return total; }
    // Present positions at or below pos.
    int32_t Upto(int32_t pos) const
    {
        int32_t c = 0;
        for (int32_t i = pos + 1; i > 0; i -= i & -i)
            c += f[i];
        return c;
    }
    // The k-th present position (k from 1).
    int32_t Select(int32_t k) const
    {
        int32_t pos = 0;
        for (int32_t step = top; step > 0; step >>= 1)
            if (pos + step <= n && f[pos + step] < k) {
                pos += step;
                k -= f[pos];
            }
        return pos;   // 0-based position of the k-th
    }

private:
    int32_t n = 0, top = 1, total = 0;
    std::vector<int32_t> f;
};

// Rank classes of the entries Items under Before (a strict weak order):
// Before(a, b) exactly when class(a) < class(b).
template <typename T, typename Before>
std::vector<int32_t> RankClasses(const std::vector<T>& Items, Before before)
{
    std::vector<int32_t> idx(Items.size());
    std::iota(idx.begin(), idx.end(), 0);
    std::sort(idx.begin(), idx.end(), [&](int32_t a, int32_t b) { return before(Items[a], Items[b]); });
    std::vector<int32_t> cls(Items.size());
    int32_t c = 0;
    for (size_t k = 0; k < idx.size(); ++k) {
        if (k > 0 && before(Items[idx[k - 1]], Items[idx[k]]))
            ++c;
        cls[idx[k]] = c;
    }
    return cls;
}

// The exchange sort's order within runs of equal entries. Folge holds the
// positions 0..n-1 of a list sorted by rank, equal entries next to each
// other (Same(a, b) says whether positions a and b rank equal); each run of
// equal entries is put into the order the exchange sort leaves it in.
// Poll() is called now and then and may throw to stop.
//
// The result is sorted, so only the order within each class of equal entries
// is in question. Take one class c: call L the entries ranking before it and
// E its own. Each step i puts the least entry left at i; the entries it
// exchanges on the way are the successive strict minima of the scan. While L
// entries are left, the first E entry from i is exchanged exactly when it
// comes before the first L entry, and then it moves into that L entry's
// place, past the E entries in between; the other E entries stay. Whatever
// happens, the first L place stops holding an L entry, and every other place
// holding an L entry keeps holding one (the L entries only move along their
// own places). So the places of L entries are used up in increasing order,
// one a step, and from the first of them beyond the first E entry on, every
// step moves the foremost E entry into the next such place. Once no L entry
// is left, the E entries come out in the order of their places. That order
// is worked out per class from the places of the L entries alone, in
// O(moves log n).
struct TTieScratch {
    TBinaryIndexedTree PlacesL{0};
    struct Token {
        int32_t Pos, Entry;
    };
    std::vector<Token> Moved;           // E entries moved, in the order of their places
    std::vector<int32_t> Run;           // the class's places in increasing order
    std::vector<int32_t> L;             // the places of L entries beyond the class's first place
    std::vector<std::pair<int32_t, int32_t>> Runs;   // [start, end) of the runs to order
    std::vector<uint8_t> Seen;          // places of the entries before a run

    // The places of the entries ranking before the classes, noted one by
    // one: for a few classes in a byte per place (each class then passes
    // over the places), for many in the binary-indexed tree.
    void StartSeeing(int32_t n, bool many)
    {
        Tree = many;
        if (Tree)
            PlacesL.Reset(n);
        else
            Seen.assign(static_cast<size_t>(n), 0);
    }
    void See(int32_t place)
    {
        if (Tree)
            PlacesL.Add(place);
        else
            Seen[place] = 1;
    }
    // L: the places seen beyond first, increasing.
    void SeenBeyond(int32_t first)
    {
        L.clear();
        if (Tree) {
            for (int32_t r = PlacesL.Upto(first) + 1; r <= PlacesL.Total(); ++r)
                L.push_back(PlacesL.Select(r));
        } else {
            for (int32_t q = first + 1; q < static_cast<int32_t>(Seen.size()); ++q)
                if (Seen[q])
                    L.push_back(q);
        }
    }

private:
    bool Tree = false;
};

// Orders the run folge[s, e) (equal entries, the places of L entries beyond
// its first place in x.L, increasing).
template <typename Poll>
void OrderRun(std::vector<int32_t>& folge, int32_t s, int32_t e, Poll poll, TTieScratch& x, int64_t& steps)
{
    std::sort(folge.begin() + s, folge.begin() + e);
    x.Run.assign(folge.begin() + s, folge.begin() + e);
    const std::vector<int32_t>& idx = x.Run;
    const int32_t m = e - s;
    x.Moved.clear();
    size_t head = 0;   // first of Moved still in front
    int32_t k = 0;     // first E entry not moved yet
    for (int32_t a : x.L) {
        if ((++steps & 4095) == 0)
            poll();
        TTieScratch::Token t;
        if (head < x.Moved.size() && (k == m || x.Moved[head].Pos < idx[k]))
            t = x.Moved[head++];
        else
            t = {idx[k], idx[k]}, ++k;
        x.Moved.push_back({a, t.Entry});
    }
    // Merge the moved entries and the unmoved ones by place.
    int32_t o = s;
    while (head < x.Moved.size() || k < m) {
        if (k == m || (head < x.Moved.size() && x.Moved[head].Pos < idx[k]))
            folge[o++] = x.Moved[head++].Entry;
        else
            folge[o++] = idx[k++];
    }
}

template <typename Same, typename Poll>
void TieOrder(std::vector<int32_t>& folge, Same same, Poll poll, TTieScratch& x)
{
    const int32_t n = static_cast<int32_t>(folge.size());
    x.Runs.clear();
    for (int32_t s = 0; s < n;) {
        int32_t e = s + 1;
        while (e < n && same(folge[s], folge[e]))
            ++e;
        if (e - s > 1)
            x.Runs.push_back({s, e});
        s = e;
    }
    if (x.Runs.empty())
        return;
    int64_t steps = 0;
    x.StartSeeing(n, x.Runs.size() > 8);
    int32_t done = 0;
    for (const auto& [s, e] : x.Runs) {
        for (; done < s; ++done)
            x.See(folge[done]);
        x.SeenBeyond(*std::min_element(folge.begin() + s, folge.begin() + e));
        OrderRun(folge, s, e, poll, x, steps);
    }
}

// The exchange sort's result in O(n log n) plus the moves of equal entries.
template <typename T, typename Before, typename Poll>
void ExchangeSortExact(std::vector<T>& l, Before before, Poll poll)
{
    const int32_t n = static_cast<int32_t>(l.size());
    if (n < 32) {
        ExchangeSort(l, before);
        return;
    }
    const std::vector<int32_t> cls = RankClasses(l, before);
    if (std::is_sorted(cls.begin(), cls.end()))
        return;   // no later entry ranks before an earlier one: nothing is exchanged
    std::vector<int32_t> idx(static_cast<size_t>(n));
    std::iota(idx.begin(), idx.end(), 0);
    std::sort(idx.begin(), idx.end(), [&](int32_t a, int32_t b) { return cls[a] != cls[b] ? cls[a] < cls[b] : a < b; });
    TTieScratch x;
    TieOrder(idx, [&](int32_t a, int32_t b) { return cls[a] == cls[b]; }, poll, x);
    std::vector<T> out;
    out.reserve(static_cast<size_t>(n));
    for (int32_t i : idx)
        out.push_back(l[i]);
    l.swap(out);
}

} // namespace kalvi
