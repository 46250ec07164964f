// The exhaustive length combination: fill one length with pieces of a few
// lengths, each available a limited number of times, leaving the least
// remainder.
//
// The result is defined by the depth-first enumeration (LengthCombinationPlain):
// every depth tries its counts from the largest down, the last entry takes
// the most that fits, and only a strictly smaller remainder replaces the
// best. So the result is the smallest reachable remainder and, among the
// count vectors that reach it, the one found first: the largest count of
// entry 0, then of entry 1, and so on.
//
// The enumeration can take about 10^9 steps for narrow pieces of equal length.
// LengthCombination finds the same vector without enumerating: it computes
// which fills the entries d..last can reach (a bit set per suffix), takes the
// largest reachable fill, and rebuilds the vector entry by entry, each time
// with the largest count from which the rest can still reach that fill. When
// the bit sets would be too large it enumerates with bounds that cannot drop
// the first best leaf, and it looks at the abort byte while doing so.
#include "kernel/PatternWork.h"

#include <numeric>

namespace kalvi {

namespace {

int32_t StartCount(int32_t rest, const TLngOptiEintrag& e)
{
    // Counts never go below 0: a negative length to fill or a negative
    // available count takes the piece 0 times.
    int32_t t = rest > 0 ? rest / e.Lange : 0;
    if (t > e.Anzahl)
        t = e.Anzahl;
    return t < 0 ? 0 : t;
}

bool Usable(int32_t letzter, const TLngOptiListeArray& l)
{
    if (letzter < 0 || letzter >= static_cast<int32_t>(l.size()))
        return false;
    for (int32_t i = 0; i <= letzter; ++i)
        if (l[i].Lange <= 0)
            return false;
    return true;
}

void Plain(int32_t d, int32_t rest, int32_t letzter, int32_t& bestRest, TLngOptiListeArray& l)
{
    TLngOptiEintrag& e = l[d];
    int32_t t = StartCount(rest, e);
    e.Versuch = t;
    if (d < letzter) {
        for (;;) {
            Plain(d + 1, rest - t * e.Lange, letzter, bestRest, l);
            if (t == 0)
                break;
            e.Versuch = --t;
        }
        e.Versuch = 0;
        return;
    }
    const int32_t r = rest - t * e.Lange;
    if (r < bestRest) {
        for (int32_t i = 0; i <= letzter; ++i)
            l[i].Best = l[i].Versuch;
        bestRest = r;
    }
}

// Bounded enumeration for lengths too large for the bit sets. A subtree is
// skipped only when none of its leaves can leave strictly less than the best
// so far, so the first best leaf is still the one found.
struct Pruned {
    TLngOptiListeArray& l;
    int32_t letzter;
    int32_t& bestRest;
    const volatile uint8_t* abbruch;
    std::vector<long long> kapazitat;   // most that entries d..last can fill
    std::vector<int32_t> teiler;        // gcd of the lengths d..last
    long long schritte = 0;
    bool stop = false;

    void Run(int32_t d, int32_t rest)
    {
        if (stop)
            return;
        const long long untergrenze = std::max<long long>(rest - kapazitat[d], rest > 0 ? rest % teiler[d] : rest);
        if (untergrenze >= bestRest)
            return;
        TLngOptiEintrag& e = l[d];
        int32_t t = StartCount(rest, e);
        e.Versuch = t;
        if (d < letzter) {
            for (;;) {
                Run(d + 1, rest - t * e.Lange);
                if (t == 0 || stop || bestRest == 0)
                    break;
                e.Versuch = --t;
            }
            e.Versuch = 0;
            return;
        }
        if ((++schritte & 0xFFFFF) == 0 && abbruch &&
            __atomic_load_n(const_cast<const uint8_t*>(abbruch), __ATOMIC_RELAXED))
            stop = true;
        const int32_t r = rest - t * e.Lange;
        if (r < bestRest) {
            for (int32_t i = 0; i <= letzter; ++i)
                l[i].Best = l[i].Versuch;
            bestRest = r;
        }
    }
};

// set |= set << s over w words.
void ShiftOr(uint64_t* set, size_t w, long long s)
{
    const size_t ws = static_cast<size_t>(s / 64);
    const unsigned bs = static_cast<unsigned>(s % 64);
    if (ws >= w)
        return;
    for (size_t i = w; i-- > ws;) {
        uint64_t v = set[i - ws] << bs;
        if (bs != 0 && i - ws >= 1)
            v |= set[i - ws - 1] >> (64 - bs);
        set[i] |= v;
    }
}

bool Test(const uint64_t* set, long long bit) { return (set[bit / 64] >> (bit % 64)) & 1u; }

} // namespace

void LengthCombinationPlain(int32_t Tiefe, int32_t Rest, int32_t& Letzter, int32_t& BestRest,
                            TLngOptiListeArray& Liste)
{
    if (!Usable(Letzter, Liste) || Tiefe < 0 || Tiefe > Letzter)
        return;
    Plain(Tiefe, Rest, Letzter, BestRest, Liste);
}

void LengthCombination(int32_t Tiefe, int32_t Rest, int32_t& Letzter, int32_t& BestRest, TLngOptiListeArray& Liste,
                       const volatile uint8_t* Abbruch, std::vector<uint64_t>* Bits)
{
    if (!Usable(Letzter, Liste) || Tiefe < 0 || Tiefe > Letzter)
        return;
    const int32_t n = Letzter + 1;
    if (Tiefe != 0 || Rest <= 0 || n == 1) {
        // A single path (nothing fits, or one entry), or a call from inside
        // the walk: the plain enumeration is short or exact by definition.
        Plain(Tiefe, Rest, Letzter, BestRest, Liste);
        return;
    }

    // The trial counts end as the enumeration leaves them: 0 before the last
    // entry, and the last entry's count at the final leaf (all others 0).
    auto finishTrials = [&] {
        for (int32_t i = 0; i < Letzter; ++i)
            Liste[i].Versuch = 0;
        Liste[Letzter].Versuch = StartCount(Rest, Liste[Letzter]);
    };

    const size_t w = static_cast<size_t>(Rest) / 64 + 1;
    const size_t sets = static_cast<size_t>(n) + 1;
    if (w * sets > (size_t{1} << 20)) {
        Pruned p{Liste, Letzter, BestRest, Abbruch, {}, {}};
        p.kapazitat.assign(sets, 0);
        p.teiler.assign(sets, 0);
        for (int32_t i = Letzter; i >= 0; --i) {
            p.kapazitat[i] = p.kapazitat[i + 1] + static_cast<long long>(StartCount(Rest, Liste[i])) * Liste[i].Lange;
            p.teiler[i] = std::gcd(p.teiler[i + 1], Liste[i].Lange);
        }
        p.Run(0, Rest);
        finishTrials();
        return;
    }

    std::vector<uint64_t> local;
    std::vector<uint64_t>& bits = Bits ? *Bits : local;
    bits.assign(w * sets, 0);
    const uint64_t topMask = (Rest % 64 == 63) ? ~uint64_t{0} : ((uint64_t{1} << (Rest % 64 + 1)) - 1);
    // Set i: the fills entries i..last can reach, each at most its start
    // count for the whole length (a count never exceeds that at any depth).
    uint64_t* s = bits.data() + static_cast<size_t>(n) * w;
    s[0] = 1;
    for (int32_t i = Letzter; i >= 0; --i) {
        uint64_t* d = bits.data() + static_cast<size_t>(i) * w;
        std::copy(d + w, d + 2 * w, d);
        int32_t c = StartCount(Rest, Liste[i]);
        // Bounded multiples by binary splitting: 1, 2, 4 ... pieces, then the rest.
        for (int32_t part = 1; c > 0; part *= 2) {
            const int32_t take = std::min(part, c);
            ShiftOr(d, w, static_cast<long long>(take) * Liste[i].Lange);
            d[w - 1] &= topMask;
            c -= take;
        }
    }
    long long fill = Rest;
    while (fill > 0 && !Test(bits.data(), fill))
        --fill;
    const int32_t minRest = Rest - static_cast<int32_t>(fill);
    if (minRest < BestRest) {
        long long ziel = fill;
        int32_t rest = Rest;
        for (int32_t i = 0; i < Letzter; ++i) {
            const TLngOptiEintrag& e = Liste[i];
            const uint64_t* next = bits.data() + static_cast<size_t>(i + 1) * w;
            int32_t t = StartCount(rest, e);
            if (t > ziel / e.Lange)
                t = static_cast<int32_t>(ziel / e.Lange);
            while (t > 0 && !Test(next, ziel - static_cast<long long>(t) * e.Lange))
                --t;
            Liste[i].Versuch = t;
            ziel -= static_cast<long long>(t) * e.Lange;
            rest -= t * e.Lange;
        }
        const int32_t t = StartCount(rest, Liste[Letzter]);
        if (rest - t * Liste[Letzter].Lange != minRest)
            throw KernelFault("length combination: rebuilt counts miss the best fill");
        Liste[Letzter].Versuch = t;
        for (int32_t i = 0; i <= Letzter; ++i)
            Liste[i].Best = Liste[i].Versuch;
        BestRest = minRest;
    }
    finishTrials();
}

} // namespace kalvi
