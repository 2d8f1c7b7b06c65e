/*
 * TLoudnessSink measures a file's integrated loudness with libebur128 as the decode pass feeds it.
 * GetFileLoudness runs a pass with that sink and turns the result into the gain that reaches a
 * target. TState owns the ebur128 state and destroys it.
 */
#include "library/analysis/ov_normalize.h"

#include <ebur128.h>

#include <cmath>

struct TLoudnessSink::TState
{
    ebur128_state *S = nullptr;
    ~TState()
    {
        if (S)
            ebur128_destroy(&S);
    }
};

TLoudnessSink::TLoudnessSink() : FState(std::make_unique<TState>()) {}

TLoudnessSink::~TLoudnessSink() = default;

bool TLoudnessSink::Start(std::uint32_t ARate, std::uint32_t AChannels, std::int64_t)
{
    // A fresh state for each Start means a sink used for another file starts from zero; the
    // previous state is destroyed.
    FState = std::make_unique<TState>();
    // Mode I: integrated loudness (with the momentary measurement it builds on).
    FState->S = ebur128_init(AChannels, ARate, EBUR128_MODE_I);
    return FState->S != nullptr;
}

bool TLoudnessSink::Add(const float *ASamples, std::int64_t, std::uint32_t AFrames)
{
    return FState->S && ebur128_add_frames_float(FState->S, ASamples, AFrames) == EBUR128_SUCCESS;
}

bool TLoudnessSink::Loudness(double &ALufs) const
{
    return FState->S && ebur128_loudness_global(FState->S, &ALufs) == EBUR128_SUCCESS;
}

bool GainForLoudness(double ALufs, double ATarget, double &AGain)
{
    // The gain in dB: a target of -18 against a measured -12 gives -6. A loudness of -infinity
    // gives an infinite gain and false.
    const double gain = ATarget - ALufs;
    if (!std::isfinite(gain))
        return false;
    AGain = gain;
    return true;
}

bool GetFileLoudness(const QString &AFileName, double ATarget, double &AGain, const TAnalysisStopQuery &AStop)
{
    TLoudnessSink sink;
    const TDecodePassResult r = DecodeForAnalysis(AFileName, {&sink}, AStop);
    double lufs = 0;
    // Unlike the tempo, a stopped pass gives no loudness, since only part of the file was
    // measured.
    if (!r.Ok || r.Stopped || !sink.Loudness(lufs))
        return false;
    return GainForLoudness(lufs, ATarget, AGain);
}
