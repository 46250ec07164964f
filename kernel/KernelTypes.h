// The kernel's working types and its arithmetic rules.
//
// Lengths are Int32 tenths of a millimetre, areas Double square metres.
// Floating expressions are evaluated in x86-64 extended precision
// (long double) in the written operand order and stored to double where a
// Double is kept; rounding goes half to even (llrintl), never std::round.
#pragma once

#include "kernel/KalviInterface.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace kalvi {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the kernel's arithmetic needs x86 extended precision");

using Ext = long double;

// A working plan: element 0 is the board or rectangle header.
using TGrafikListe = std::vector<TGrafikElement>;
// Counts indexed by a part's (or filler part's) Nr.
using TCounts = std::vector<int32_t>;

// The working entry of a part or filler part.
struct TArbEintrag {
    int32_t Nr = 0;        // index into ArbTeile (ArbFullteile) and the count arrays
    int32_t Mass1 = 0;     // first size, kerf included; 0 marks an entry removed by merging
    int32_t Mass2 = 0;     // second size, kerf included
    int32_t Gruppe = 0;
    double Gewicht = 0.0;
    uint8_t Drehbar = 0;   // may be turned
    uint8_t GrossTeil = 0; // written per rectangle by PartWeight
};
// The lists hold one entry per part many times over: kept small.
static_assert(sizeof(TArbEintrag) == 32);
using TArbListe = std::vector<TArbEintrag>;

// The 8-character option string ("0"/"1"); position k (1-based) switches
// search position k of the board pattern generator on.
struct TOptionString {
    std::array<char, 8> c{'0', '0', '0', '0', '0', '0', '0', '0'};
    TOptionString() = default;
    TOptionString(std::string_view s)
    {
        for (size_t i = 0; i < 8 && i < s.size(); ++i)
            c[i] = s[i];
    }
    bool On(int position) const { return c[position - 1] == '1'; }
    std::string_view View() const { return {c.data(), c.size()}; }
    bool operator==(const TOptionString&) const = default;
};

// Raised inside a run for what must not go on silently (a division by zero,
// an index outside the job). The worker turns it into Status -1, Code -1.
struct KernelFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Raised inside a run when the caller's stop is seen in a long step (list
// preparation, a pattern search); the run ends as a stop after a plan does.
struct TStopp {};

// The kernel's one sort: for each position i, every later entry that ranks
// strictly before entry i is exchanged with it (entry i's key is read again
// after each exchange). Equal entries may change places; planning depends on
// exactly this order, so std::sort and std::stable_sort must not stand in.
template <typename T, typename Before>
void ExchangeSort(std::vector<T>& l, Before before)
{
    const size_t n = l.size();
    for (size_t i = 0; i + 1 < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (before(l[j], l[i]))
                std::swap(l[i], l[j]);
}

// How the kernel compares floating values where a rule does not round them:
// a value kept in a Double field (Gewicht, a stored area) is compared as the
// stored double; a value that exists only as an expression (an open area
// Mass2 * 1e-8 * Mass1 * Offen, an offcut's area) is computed and compared
// in long double, unrounded, in the written operand order. Scores, values,
// ratios and areas that a rule compares "rounded" go through R7 / R4.

// A value's bits as unsigned integers that compare as the values do (-0
// counts as +0; there are no NaNs where keys are compared): a double in one
// word, an x86 extended value as sign and exponent, then significand.
inline uint64_t OrderBits(double x)
{
    if (x == 0.0)
        x = 0.0;
    uint64_t b = 0;
    std::memcpy(&b, &x, sizeof b);
    return (b >> 63) ? ~b : (b | (uint64_t{1} << 63));
}
inline std::pair<uint64_t, uint64_t> OrderBits(Ext x)
{
    if (x == 0.0L)
        x = 0.0L;
    unsigned char raw[sizeof(Ext)] = {};
    std::memcpy(raw, &x, 10);
    uint64_t significand = 0;
    uint16_t signExponent = 0;
    std::memcpy(&significand, raw, 8);
    std::memcpy(&signExponent, raw + 8, 2);
    if (signExponent & 0x8000u)
        return {static_cast<uint64_t>(~signExponent & 0x7FFFu), ~significand};
    return {static_cast<uint64_t>(signExponent) | 0x8000u, significand};
}

// Guarded division in extended precision.
inline Ext Div(Ext a, Ext b)
{
    if (b == 0.0L || std::isnan(b) || std::isnan(a))
        throw KernelFault("division by zero");
    return a / b;
}

// Compared values: x * 1e7 (values, scores, ratios) and x * 1e4 (areas of
// solutions and offcuts), rounded half to even.
inline long long R7(Ext x) { return llrintl(x * 10000000.0L); }
inline long long R4(Ext x) { return llrintl(x * 10000.0L); }

// area := a * 1e-8 * b in the written order.
inline Ext Area(int32_t a, int32_t b) { return static_cast<Ext>(a) * 1e-8L * static_cast<Ext>(b); }

// A Double accumulator: each addition is done in extended precision and
// stored back to double, as a Double variable keeps it.
inline void AddTo(double& sum, Ext term) { sum = static_cast<double>(static_cast<Ext>(sum) + term); }

// A plan element with every field cleared, Index -1.
inline TGrafikElement Element(int32_t art, int32_t lange, int32_t breite, int32_t x, int32_t y)
{
    TGrafikElement e{};
    e.Art = art;
    e.Index = -1;
    e.Lange = lange;
    e.Breite = breite;
    e.X = x;
    e.Y = y;
    return e;
}

} // namespace kalvi
