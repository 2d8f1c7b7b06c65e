/*
 * The constructor precomputes a Hann window, twiddle factors and a bit-reversal permutation.
 * Magnitudes then reorders the windowed samples, runs in-place radix-2 butterflies over the member
 * buffers FRe and FIm, and scales the first half of the spectrum. Because those buffers are
 * shared, one object serves one transform at a time.
 */
#include "core/util/real_fft.h"

#include <cmath>
#include <numbers>

namespace orvanta {

TRealFft::TRealFft(int ASize)
    : FSize(ASize), FWindow(ASize), FCos(ASize / 2), FSin(ASize / 2), FRev(ASize), FRe(ASize), FIm(ASize)
{
    for (int i = 0; i < ASize; ++i)
        FWindow[i] = float(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / ASize));
    for (int i = 0; i < ASize / 2; ++i) {
        FCos[i] = float(std::cos(2 * std::numbers::pi * i / ASize));
        FSin[i] = float(-std::sin(2 * std::numbers::pi * i / ASize));
    }
    int bits = 0;
    // bits is the base-2 logarithm of the size: a size of 8 gives 3, so index 3 (011) maps to 6
    // (110).
    while ((1 << bits) < ASize)
        ++bits;
    for (int i = 0; i < ASize; ++i) {
        int r = 0;
        for (int b = 0; b < bits; ++b)
            r |= ((i >> b) & 1) << (bits - 1 - b);
        FRev[i] = r;
    }
}

void TRealFft::Magnitudes(const float *AIn, float *AOut)
{
    const int n = FSize;
    for (int i = 0; i < n; ++i) {
        // Scattering each sample into its bit-reversed slot lets the butterflies below work in
        // place and leave the result in natural order.
        FRe[FRev[i]] = AIn[i] * FWindow[i];
        FIm[FRev[i]] = 0;
    }
    for (int len = 2; len <= n; len <<= 1) {
        const int half = len / 2;
        // step strides the half-size twiddle tables: for len 2 only k 0 is used (factor 1), and
        // for len n every entry is used.
        const int step = n / len;
        for (int start = 0; start < n; start += len) {
            for (int k = 0; k < half; ++k) {
                const float wr = FCos[k * step], wi = FSin[k * step];
                const int a = start + k, b = a + half;
                const float tr = FRe[b] * wr - FIm[b] * wi;
                const float ti = FRe[b] * wi + FIm[b] * wr;
                FRe[b] = FRe[a] - tr;
                FIm[b] = FIm[a] - ti;
                FRe[a] += tr;
                FIm[a] += ti;
            }
        }
    }
    // The Hann window halves a centred sine's peak to A times n/4, so scaling by 2/n reads A/2.
    const float scale = 2.0f / float(n);
    for (int i = 0; i < n / 2; ++i)
        AOut[i] = std::sqrt(FRe[i] * FRe[i] + FIm[i] * FIm[i]) * scale;
}

} // namespace orvanta
