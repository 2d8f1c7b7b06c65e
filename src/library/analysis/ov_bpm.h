#pragma once

// A file's tempo in beats per minute, through SoundTouch's BPM detector. Files shorter than a minute are
// not analysed; from four minutes on only 0:30 to 4:00 is read.

#include "library/analysis/analysis_stop.h"
#include "library/analysis/decode_pass.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace soundtouch {
class BPMDetect;
}

class TBpmSink : public IAnalysisSink
{
public:
    TBpmSink();
    ~TBpmSink() override;
    bool Start(std::uint32_t ARate, std::uint32_t AChannels, std::int64_t ALengthFrames) override;
    std::int64_t FirstFrame() const override { return FFirst; }
    std::int64_t EndFrame() const override { return FEnd; }
    bool Add(const float *ASamples, std::int64_t AFrom, std::uint32_t AFrames) override;
    // False when the detector found no tempo (or never ran).
    bool Bpm(int &ABpm) const;

private:
    std::unique_ptr<soundtouch::BPMDetect> FDetect;
    std::int64_t FFirst = 0;
    std::int64_t FEnd = 0;
};

// True with ABpm = the detected tempo rounded to an integer (halves to even). False, ABpm untouched, for a
// file that cannot be decoded, is shorter than 60 s, or in which no tempo was found.
bool GetFileBpm(const QString &AFileName, int &ABpm, const TAnalysisStopQuery &AStop);

// The detector's answer as stored: 0 (none) gives false.
bool RoundBpm(float ADetected, int &ABpm);
