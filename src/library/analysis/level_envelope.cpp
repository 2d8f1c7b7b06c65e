/*
 * Records a peak magnitude for each stretch of FStretch frames as samples arrive. When the list
 * would exceed FMax entries, Halve merges neighbouring stretches and doubles the stretch length.
 * Memory stays bounded for any file length, at the cost of coarser positions. The scan functions
 * search the list afterwards, dividing thresholds by the level's gain and turning frame positions
 * into seconds or milliseconds.
 */
#include "library/analysis/level_envelope.h"

#include <algorithm>
#include <cmath>

// At least one frame per stretch and two stretches, so Halve always shrinks the list.
TLevelEnvelopeSink::TLevelEnvelopeSink(std::uint32_t AStretchFrames, std::size_t AMaxStretches)
    : FStretch(std::max<std::uint32_t>(1, AStretchFrames)), FMax(std::max<std::size_t>(2, AMaxStretches))
{
}

bool TLevelEnvelopeSink::Start(std::uint32_t ARate, std::uint32_t AChannels, std::int64_t)
{
    FRate = ARate;
    FChannels = AChannels;
    FFrames = 0;
    FPeaks.clear();
    return true;
}

void TLevelEnvelopeSink::Halve()
{
    // The new size is half the old, rounded up; for example, 5 peaks become 3. An odd last peak is
    // paired with 0, which never exceeds a magnitude.
    const std::size_t n = (FPeaks.size() + 1) / 2;
    for (std::size_t i = 0; i < n; ++i)
        FPeaks[i] = std::max(FPeaks[2 * i], 2 * i + 1 < FPeaks.size() ? FPeaks[2 * i + 1] : 0.0f);
    FPeaks.resize(n);
    FStretch *= 2;
}

bool TLevelEnvelopeSink::Add(const float *ASamples, std::int64_t, std::uint32_t AFrames)
{
    std::uint32_t f = 0;
    while (f < AFrames) {
        // After a Halve the index is recomputed with the doubled stretch, which is why the loop
        // continues.
        const auto index = std::size_t(FFrames / FStretch);
        if (index >= FPeaks.size()) {
            if (FPeaks.size() >= FMax) {
                Halve();
                continue;
            }
            FPeaks.push_back(0.0f);
        }
        // Frames left in the current stretch; with a stretch of 64 and FFrames at 100, the index
        // is 1 and 28 frames are left.
        const std::int64_t left = std::int64_t(index + 1) * FStretch - FFrames;
        const auto n = std::uint32_t(std::min<std::int64_t>(AFrames - f, left));
        const float *s = ASamples + std::size_t(f) * FChannels;
        float peak = FPeaks[index];
        // The peak is taken over every channel's samples alike.
        for (std::size_t k = 0, count = std::size_t(n) * FChannels; k < count; ++k)
            peak = std::max(peak, std::fabs(s[k]));
        FPeaks[index] = peak;
        f += n;
        FFrames += n;
    }
    return true;
}

std::int64_t TLevelEnvelopeSink::FirstAbove(float AThreshold) const
{
    for (std::size_t i = 0; i < FPeaks.size(); ++i)
        if (FPeaks[i] > AThreshold)
            return std::int64_t(i) * FStretch;
    return FFrames;
}

std::int64_t TLevelEnvelopeSink::EndOfLastAbove(float AThreshold) const
{
    for (std::size_t i = FPeaks.size(); i-- > 0;)
        if (FPeaks[i] > AThreshold)
            return std::min(FFrames, std::int64_t(i + 1) * FStretch);
    return -1;
}

namespace {

// Converts dB to a linear gain: 6 dB gives about 2.0.
double ampOf(double ALevel) { return std::pow(10.0, std::clamp(ALevel, -50.0, 50.0) / 20.0); }

} // namespace

TSilenceScan ScanSilence(const TLevelEnvelopeSink &AEnv, double AThresholdStart, double AThresholdEnd,
                         double ALevel)
{
    TSilenceScan r;
    if (AEnv.Rate() == 0)
        return r;
    const double amp = ampOf(ALevel);
    const double rate = AEnv.Rate();
    // Dividing the threshold by the gain equals scaling every sample by it, because sample × amp >
    // t exactly when sample > t / amp.
    const std::int64_t found = AEnv.FirstAbove(float(AThresholdStart / amp));
    // Backs off 25 ms, which is 1102 frames at 44100 Hz. When the sound starts earlier than that,
    // it backs off half of found, so the start never goes negative.
    std::int64_t backOff = std::int64_t(0.025 * rate);
    if (found < backOff)
        backOff = found / 2;
    r.StartSec = double(found - backOff) / rate;
    // The end never precedes the start; when nothing exceeds the end threshold (-1), the end is
    // the start.
    const std::int64_t end = std::max(AEnv.EndOfLastAbove(float(AThresholdEnd / amp)), found);
    r.EndSec = double(end) / rate;
    r.LengthSec = double(AEnv.Frames()) / rate;
    return r;
}

std::int64_t ScanMixPoint(const TLevelEnvelopeSink &AEnv, double AThreshold, double ALevel)
{
    if (AEnv.Rate() == 0)
        return -1;
    // The window is the start of the final minute, or 0 for shorter files. The result is therefore
    // at most 60000 ms: a 200 s file whose last loud stretch ends at 195 s gives 5000.
    const std::int64_t window = std::max<std::int64_t>(0, AEnv.Frames() - std::int64_t(60) * AEnv.Rate());
    const std::int64_t found = std::max(AEnv.EndOfLastAbove(float(AThreshold / ampOf(ALevel))), window);
    return std::int64_t(double(AEnv.Frames() - found) / AEnv.Rate() * 1000.0);
}
