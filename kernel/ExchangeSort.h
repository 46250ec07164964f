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

// Positions 0..n-1, each present or not: count up to a position, and the
// k-th present position.
class TPresence {
public:
    explicit TPresence(int32_t n) : n(n), f(static_cast<size_t>(n) + 1, 0)
    {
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
    int32_t n, top = 1, total = 0;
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

// The exchange sort's result. Poll() is called now and then and may throw
// to stop.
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

    TPresence placesL(n);
    std::vector<T> out;
    out.reserve(static_cast<size_t>(n));
    struct Token {
        int32_t Pos, Entry;
    };
    std::vector<Token> moved;   // E entries moved, in the order of their places
    int64_t steps = 0;
    for (int32_t s = 0; s < n;) {
        int32_t e = s + 1;
        while (e < n && cls[idx[e]] == cls[idx[s]])
            ++e;
        if (e - s == 1) {
            out.push_back(l[idx[s]]);
        } else {
            // E entries at their places, idx[s..e) in increasing order.
            moved.clear();
            size_t head = 0;   // first of `moved` still in front
            int32_t k = s;     // first E entry not moved yet
            for (int32_t r = placesL.Upto(idx[s]) + 1; r <= placesL.Total(); ++r) {
                if ((++steps & 4095) == 0)
                    poll();
                const int32_t a = placesL.Select(r);
                Token t;
                if (head < moved.size() && (k == e || moved[head].Pos < idx[k]))
                    t = moved[head++];
                else
                    t = {idx[k], idx[k]}, ++k;
                moved.push_back({a, t.Entry});
            }
            // Merge the moved entries and the unmoved ones by place.
            size_t h = head;
            while (h < moved.size() || k < e) {
                if (k == e || (h < moved.size() && moved[h].Pos < idx[k]))
                    out.push_back(l[moved[h++].Entry]);
                else
                    out.push_back(l[idx[k++]]);
            }
        }
        for (int32_t q = s; q < e; ++q)
            placesL.Add(idx[q]);
        s = e;
    }
    l.swap(out);
}

} // namespace kalvi
