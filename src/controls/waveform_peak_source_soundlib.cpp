// Decoding for the waveform through the sound library: a decoding file stream folded to one float channel
// at the file's own rate.
#include "controls/waveform_peak_source.h"

#include "platform/soundlib/soundlib.h"

#include <QFile>

#include <algorithm>

namespace orvanta {

namespace {

// Reads a decoding stream that the sound library opens as mono float, so the bytes it returns are
// already samples.
class SoundlibPeakSource final : public WaveformPeakSource
{
public:
    // The stream is freed only if open created one.
    ~SoundlibPeakSource() override
    {
        if (FStream)
            sl::channelFree(FStream);
    }

    bool open(const QString &fileName, QString *error) override
    {
        FStream = sl::streamCreateFile(QFile::encodeName(fileName).toStdString(), 0, 0,
                                       sl::StreamFlag::Decode | sl::StreamFlag::Float | sl::StreamFlag::Mono);
        sl::ChannelInfo info;
        // Open fails unless the stream reports a nonzero rate and exactly one channel, since read
        // assumes one float per sample.
        if (!FStream || !sl::channelInfo(FStream, info) || info.rate == 0 || info.channels != 1) {
            if (error)
                *error = QStringLiteral("Cannot decode %1: %2")
                             .arg(fileName, QString::fromLatin1(sl::errorName(sl::lastError())));
            return false;
        }
        FRate = int(info.rate);
        return true;
    }

    int sampleRate() const override { return FRate; }

    long long read(float *buffer, long long maxSamples) override
    {
        // Once the end is seen, further calls return 0 without touching the library.
        if (FEnded || maxSamples <= 0)
            return 0;
        // channelGetData counts bytes in 32 bits: one read stays well below that.
        constexpr long long kMaxSamplesPerCall = 1 << 20;
        constexpr long long kBytes = sizeof(float);
        // The cap is 1048576 samples (4 MiB), so a request for 3 million samples reads at most
        // 1048576, and the caller asks again for the rest.
        const long long want = std::min(maxSamples, kMaxSamplesPerCall);
        const std::int64_t got = sl::channelGetData(FStream, buffer, std::uint32_t(want * kBytes));
        if (got < 0) {
            // A negative count means the end of the file only when the library's last error says
            // the stream ended; any other error returns -1.
            if (sl::lastError() != sl::Error::Ended)
                return -1;
            FEnded = true;
            return 0;
        }
        // Converts the byte count into whole float samples.
        return got / kBytes;
    }

private:
    sl::Handle FStream = 0;
    int FRate = 0;
    bool FEnded = false;
};

} // namespace

std::unique_ptr<WaveformPeakSource> makeSoundlibPeakSource()
{
    return std::make_unique<SoundlibPeakSource>();
}

} // namespace orvanta
