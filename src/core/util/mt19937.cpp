/*
 * Implements the Mersenne Twister generator on a TMTState owned by the caller, plus one shared
 * generator guarded by a mutex behind MTNext, MTRandomReal and MTRandomInt. MTInit fills the
 * N-word table from a seed and marks it used up. The next MTNextOf then regenerates the table
 * before tempering a word. MTRandomRealOf joins two outputs into a double. mtSeedShared and
 * MTSeedFromRuntime seed the shared state.
 */
#include "core/util/mt19937.h"

#include <chrono>
#include <mutex>

namespace {

constexpr int M = 397;
constexpr uint32_t MatrixA = 0x9908b0dfu;
constexpr uint32_t UpperMask = 0x80000000u;
constexpr uint32_t LowerMask = 0x7fffffffu;

std::mutex &sharedLock()
{
    static std::mutex m;
    return m;
}

TMTState &SharedMT()
{
    static TMTState s;
    return s;
}

} // namespace

void MTInit(TMTState &State, uint32_t Seed)
{
    State.mt[0] = Seed;
    for (int i = 1; i < TMTState::N; ++i)
        State.mt[i] = 1812433253u * (State.mt[i - 1] ^ (State.mt[i - 1] >> 30)) + uint32_t(i);
    State.mti = TMTState::N;
}

uint32_t MTNextOf(TMTState &State)
{
    constexpr int N = TMTState::N;
    static constexpr uint32_t mag01[2] = {0u, MatrixA};
    uint32_t *mt = State.mt;
    if (State.mti >= N) {
        // A state whose mti is N + 1 is seeded with 5489 before the table is made; MTInit itself
        // leaves mti at N.
        if (State.mti == N + 1)
            MTInit(State, 5489u);
        int kk = 0;
        // Regeneration runs in three parts. The first N − M words read ahead at kk + M, the next
        // words wrap round to kk + M − N, and the last word pairs with mt[0]. Each step joins the
        // top bit of one word with the low 31 bits of the next.
        for (; kk < N - M; ++kk) {
            const uint32_t y = (mt[kk] & UpperMask) | (mt[kk + 1] & LowerMask);
            mt[kk] = mt[kk + M] ^ (y >> 1) ^ mag01[y & 1u];
        }
        for (; kk < N - 1; ++kk) {
            const uint32_t y = (mt[kk] & UpperMask) | (mt[kk + 1] & LowerMask);
            mt[kk] = mt[kk + (M - N)] ^ (y >> 1) ^ mag01[y & 1u];
        }
        const uint32_t y = (mt[N - 1] & UpperMask) | (mt[0] & LowerMask);
        mt[N - 1] = mt[M - 1] ^ (y >> 1) ^ mag01[y & 1u];
        State.mti = 0;
    }
    uint32_t y = mt[State.mti++];
    y ^= (y >> 11);
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= (y >> 18);
    // Keeps the value just returned, after tempering.
    State.LastOutput = y;
    return y;
}

double MTRandomRealOf(TMTState &State)
{
    // a holds the top 27 bits and b the top 26 bits. a × 2^26 + b is a 53-bit integer, and scaling
    // it by 2^−53 gives a double in [0, 1) at full double precision.
    const uint32_t a = MTNextOf(State) >> 5;
    const uint32_t b = MTNextOf(State) >> 6;
    return (a * 67108864.0 + b) * (1.0 / 9007199254740992.0);
}

void MTSeedFromRuntime()
{
    // The clock seeds the generator once per start, as the runtime's own generator would be seeded.
    const auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
    // Folding the high 32 bits of the tick count into the low 32 keeps a change in either half in
    // the seed.
    orvanta::mtSeedShared(uint32_t(uint64_t(ticks) ^ (uint64_t(ticks) >> 32)));
}

uint32_t MTNext()
{
    std::lock_guard<std::mutex> g(sharedLock());
    return MTNextOf(SharedMT());
}

double MTRandomReal()
{
    // Both outputs are drawn under one lock, so no other thread takes an output between them.
    std::lock_guard<std::mutex> g(sharedLock());
    return MTRandomRealOf(SharedMT());
}

int64_t MTRandomInt(int64_t n)
{
    // Truncation toward zero gives 0..n−1 for a positive n: n = 6 with a real of 0.999 gives 5.
    return int64_t(double(n) * MTRandomReal());
}

namespace orvanta {
void mtSeedShared(uint32_t Seed)
{
    std::lock_guard<std::mutex> g(sharedLock());
    MTInit(SharedMT(), Seed);
}
} // namespace orvanta
