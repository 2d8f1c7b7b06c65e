#pragma once

// A file's integrated loudness (EBU R 128, through libebur128) and the gain that brings it to a target.

#include "library/analysis/analysis_stop.h"
#include "library/analysis/decode_pass.h"

#include <QString>

#include <cstdint>
#include <memory>

// Integrated loudness of the frames it is given.
class TLoudnessSink : public IAnalysisSink
{
public:
    TLoudnessSink();
    ~TLoudnessSink() override;
    bool Start(std::uint32_t ARate, std::uint32_t AChannels, std::int64_t ALengthFrames) override;
    bool Add(const float *ASamples, std::int64_t AFrom, std::uint32_t AFrames) override;
    // False when nothing was measured; ALufs may be -inf (silence).
    bool Loudness(double &ALufs) const;

private:
    struct TState;
    std::unique_ptr<TState> FState;
};

// True with AGain = ATarget - integrated loudness (dB). False, AGain untouched, when the file cannot be
// decoded, the reading was stopped or the loudness is not a finite number (a silent file).
bool GetFileLoudness(const QString &AFileName, double ATarget, double &AGain, const TAnalysisStopQuery &AStop);

// The gain for a measured loudness; false when that gives no usable number.
bool GainForLoudness(double ALufs, double ATarget, double &AGain);
