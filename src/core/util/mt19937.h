#pragma once

#include <cstdint>

// 32-bit Mersenne Twister with the state layout and output of the published reference implementation.
struct TMTState
{
    static constexpr int N = 624;
    uint32_t mt[N] = {};
    int mti = N + 1; // N + 1: not seeded yet; the first draw seeds with 5489 as the reference does
    uint32_t LastOutput = 0;
};

// Plain operations on one state; the caller owns any locking.
void MTInit(TMTState &State, uint32_t Seed);
uint32_t MTNextOf(TMTState &State);
double MTRandomRealOf(TMTState &State);

// The program-wide generator. Every call below locks it, so the main thread and selection threads may
// draw at the same time; MTRandomReal takes its two words under one lock.
void MTSeedFromRuntime();
uint32_t MTNext();
double MTRandomReal();   // [0, 1) with 53-bit resolution
int64_t MTRandomInt(int64_t n); // 0..n-1

namespace orvanta {
// Reseeds the shared generator with a fixed seed (reproducible runs and tests).
void mtSeedShared(uint32_t Seed);
} // namespace orvanta
