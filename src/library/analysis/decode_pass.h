#pragma once

// One decoding pass over a file through the sound library (a decoding stream, no device): every block of
// float samples is handed to each analysis that wants it, so a file is decoded once for all of them.

#include "library/analysis/analysis_stop.h"

#include <QString>

#include <cstdint>
#include <limits>
#include <vector>

class IAnalysisSink
{
public:
    virtual ~IAnalysisSink();
    // Called once the stream is open; false when this analysis has nothing to do on the file (it then
    // gets no samples).
    virtual bool Start(std::uint32_t ARate, std::uint32_t AChannels, std::int64_t ALengthFrames) = 0;
    // The frames it needs: [FirstFrame, EndFrame).
    virtual std::int64_t FirstFrame() const { return 0; }
    virtual std::int64_t EndFrame() const { return std::numeric_limits<std::int64_t>::max(); }
    // Interleaved samples of AFrames frames starting at frame AFrom; false fails the pass.
    virtual bool Add(const float *ASamples, std::int64_t AFrom, std::uint32_t AFrames) = 0;
};

struct TDecodePassResult
{
    bool Ok = false;      // the file opened and every wanted frame was read and taken
    bool Stopped = false; // the stop query ended the reading early
    QString Error;        // why it failed
    std::uint32_t Rate = 0;
    std::uint32_t Channels = 0;
    std::int64_t Frames = 0;         // frames decoded (up to where the reading ended)
    std::int64_t DeclaredFrames = -1; // the length the stream announced at opening
};

// Samples per block read from the stream (131072 bytes of float).
constexpr std::uint32_t kAnalysisBlockFloats = 32768;

// Decodes AFileName for ASinks. When a sink wants the file to its end, a file that ends well before the
// length it announced counts as damaged (Ok false). Sinks that decline in Start are left out; with none
// left, nothing is decoded and the result is Ok.
TDecodePassResult DecodeForAnalysis(const QString &AFileName, const std::vector<IAnalysisSink *> &ASinks,
                                    const TAnalysisStopQuery &AStop);
