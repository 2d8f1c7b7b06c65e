#pragma once

// The spectrum of one block (the spectrum view, tone detection): a Hann-windowed real FFT of a
// power-of-two size N giving N/2 magnitudes, scaled so that a sine of amplitude A centred on a bin reads
// A / 2 there. Tables are made once; a transform allocates nothing.

#include <vector>

namespace orvanta {

class TRealFft
{
public:
    explicit TRealFft(int ASize);
    int Size() const { return FSize; }
    // AIn: Size() samples; AOut: Size() / 2 magnitudes.
    void Magnitudes(const float *AIn, float *AOut);

private:
    int FSize;
    std::vector<float> FWindow, FCos, FSin;
    std::vector<int> FRev;
    std::vector<float> FRe, FIm;
};

} // namespace orvanta
