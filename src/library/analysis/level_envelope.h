#pragma once

// The peak level of a file over short stretches, kept while it is decoded, from which the audible start
// and end and the mix point are found afterwards for any threshold and level (the level the loudness
// analysis of the same pass sets is known only at its end).

#include "library/analysis/decode_pass.h"

#include <cstdint>
#include <vector>

class TLevelEnvelopeSink : public IAnalysisSink
{
public:
    // Stretches start at AStretchFrames frames and double when more than AMaxStretches would be needed.
    explicit TLevelEnvelopeSink(std::uint32_t AStretchFrames = 64, std::size_t AMaxStretches = 1u << 20);

    bool Start(std::uint32_t ARate, std::uint32_t AChannels, std::int64_t ALengthFrames) override;
    bool Add(const float *ASamples, std::int64_t AFrom, std::uint32_t AFrames) override;

    std::uint32_t Rate() const { return FRate; }
    std::int64_t Frames() const { return FFrames; }
    std::uint32_t StretchFrames() const { return FStretch; }
    // First frame of the first stretch whose peak exceeds AThreshold; Frames() when none does.
    std::int64_t FirstAbove(float AThreshold) const;
    // The frame after the last stretch whose peak exceeds AThreshold; -1 when none does.
    std::int64_t EndOfLastAbove(float AThreshold) const;

private:
    void Halve();

    std::uint32_t FRate = 0;
    std::uint32_t FChannels = 0;
    std::uint32_t FStretch;
    std::size_t FMax;
    std::int64_t FFrames = 0;
    std::vector<float> FPeaks;
};

// Cue and mix points as the track scanner reports them, found in an envelope.
struct TSilenceScan
{
    double StartSec = 0;  // where the audible part starts, 25 ms ahead of it
    double EndSec = 0;    // where the trailing silence begins
    double LengthSec = 0;
};

// AThresholdStart/End are linear magnitudes; ALevel (dB, limited to -50..50) scales the samples first.
TSilenceScan ScanSilence(const TLevelEnvelopeSink &AEnv, double AThresholdStart, double AThresholdEnd,
                         double ALevel);
// The last moment louder than AThreshold within the final minute, in ms counted from the end.
std::int64_t ScanMixPoint(const TLevelEnvelopeSink &AEnv, double AThreshold, double ALevel);
