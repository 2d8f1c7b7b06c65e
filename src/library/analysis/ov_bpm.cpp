/*
 * TBpmSink feeds the pass's samples within a fixed frame range into SoundTouch's BPMDetect,
 * created anew in each Start. GetFileBpm runs a pass with this sink alone, and RoundBpm turns the
 * detector's float into a stored integer.
 */
#include "library/analysis/ov_bpm.h"

#include <BPMDetect.h>

#include <cmath>

namespace {
constexpr std::int64_t kMinSeconds = 60;
constexpr std::int64_t kSkipFromSeconds = 240; // files this long are read from kSkipSeconds on
constexpr std::int64_t kSkipSeconds = 30;
constexpr std::int64_t kEndSeconds = 240;
} // namespace

TBpmSink::TBpmSink() = default;
TBpmSink::~TBpmSink() = default;

bool TBpmSink::Start(std::uint32_t ARate, std::uint32_t AChannels, std::int64_t ALengthFrames)
{
    FDetect.reset();
    const std::int64_t rate = ARate;
    // This also declines an unknown length (-1), since -1 is below any minimum.
    if (ALengthFrames < kMinSeconds * rate)
        return false;
    // A 300 s file at 44100 Hz is read from frame 1,323,000 to 10,584,000; a 200 s file is read
    // from 0.
    FFirst = ALengthFrames >= kSkipFromSeconds * rate ? kSkipSeconds * rate : 0;
    FEnd = kEndSeconds * rate;
    FDetect = std::make_unique<soundtouch::BPMDetect>(int(AChannels), int(ARate));
    return true;
}

bool TBpmSink::Add(const float *ASamples, std::int64_t, std::uint32_t AFrames)
{
    // Without a detector, Start declined or was never called, so taking samples fails the pass.
    if (!FDetect)
        return false;
    FDetect->inputSamples(ASamples, int(AFrames));
    return true;
}

bool TBpmSink::Bpm(int &ABpm) const
{
    return FDetect && RoundBpm(FDetect->getBpm(), ABpm);
}

bool RoundBpm(float ADetected, int &ABpm)
{
    if (!(ADetected > 0) || !std::isfinite(ADetected))
        return false;
    // Halves go to the even neighbour, whatever the thread's rounding mode.
    const double x = ADetected;
    double r = std::floor(x);
    const double frac = x - r;
    // For example, 120.5 gives 120, 121.5 gives 122 and 120.6 gives 121.
    if (frac > 0.5 || (frac == 0.5 && std::fmod(r, 2.0) != 0.0))
        r += 1.0;
    ABpm = int(r);
    return true;
}

bool GetFileBpm(const QString &AFileName, int &ABpm, const TAnalysisStopQuery &AStop)
{
    TBpmSink sink;
    // A stopped reading still gives the tempo of what was read.
    return DecodeForAnalysis(AFileName, {&sink}, AStop).Ok && sink.Bpm(ABpm);
}
