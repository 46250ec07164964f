// The benchmarks' deterministic number source (no distribution objects,
// whose output the standard does not fix): the same seed gives the same jobs
// on every machine.
#pragma once

#include <cstdint>

struct Lcg {
    uint64_t s;
    uint32_t Next()
    {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(s >> 33);
    }
    int32_t Range(int32_t lo, int32_t hi) { return lo + static_cast<int32_t>(Next() % static_cast<uint32_t>(hi - lo + 1)); }
    // True with the given chance in percent.
    bool Chance(int percent) { return static_cast<int>(Next() % 100) < percent; }
};
