#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace orvanta {

// The decoder behind a track's waveform: one channel of float samples (all channels mixed down) at the
// file's own rate, block by block. Used from one worker thread at a time.
class WaveformPeakSource
{
public:
    virtual ~WaveformPeakSource() = default;
    // False with a message when the file cannot be decoded.
    virtual bool open(const QString &fileName, QString *error) = 0;
    virtual int sampleRate() const = 0;
    // Up to maxSamples mono samples into buffer: the count, 0 at the end of the file, -1 on a failed read.
    virtual long long read(float *buffer, long long maxSamples) = 0;
};

using WaveformPeakSourceFactory = std::function<std::unique_ptr<WaveformPeakSource>()>;

// The sound library's decoding file stream, folded to one channel.
std::unique_ptr<WaveformPeakSource> makeSoundlibPeakSource();

} // namespace orvanta
