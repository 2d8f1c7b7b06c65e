/*
 * Runs one decoding pass and shares it among the analysis sinks. It opens the file as a float
 * decoding stream and asks each sink in Start whether it takes part. It seeks to the earliest
 * frame any active sink wants and reads blocks until the latest end any sink wants. Each sink gets
 * only the part of each block inside its own range. TStreamHandle frees the stream on every
 * return.
 */
#include "library/analysis/decode_pass.h"

#include "platform/soundlib/soundlib.h"

#include <algorithm>

IAnalysisSink::~IAnalysisSink() = default;

namespace {

// Frees the stream on every path.
struct TStreamHandle
{
    // 0 means no stream was created, so there is nothing to free.
    sl::Handle H = 0;
    ~TStreamHandle()
    {
        if (H)
            sl::channelFree(H);
    }
};

QString soundlibError(const char *AWhat)
{
    return QStringLiteral("%1 (%2)").arg(QLatin1String(AWhat), QLatin1String(sl::errorName(sl::lastError())));
}

// A file may end a little before its announced length (estimates of some containers); more than this
// much short, it was cut off.
bool endsEarly(std::int64_t AFrames, std::int64_t ADeclared, std::uint32_t ARate)
{
    // An unknown length (-1) or a zero length never counts as ending early.
    if (ADeclared <= 0)
        return false;
    const std::int64_t missing = ADeclared - AFrames;
    // A file counts as short when more than one second and more than 5% of the declared length are
    // missing. At 44100 Hz with 8,820,000 declared frames, ending at 8,700,000 is accepted, but
    // ending at 8,000,000 (820,000 × 20 > 8,820,000) is not.
    return missing > std::int64_t(ARate) && missing * 20 > ADeclared;
}

} // namespace

TDecodePassResult DecodeForAnalysis(const QString &AFileName, const std::vector<IAnalysisSink *> &ASinks,
                                    const TAnalysisStopQuery &AStop)
{
    TDecodePassResult r;
    TStreamHandle stream;
    stream.H = sl::streamCreateFile(AFileName.toStdString(), 0, 0, sl::StreamFlag::Decode | sl::StreamFlag::Float);
    if (!stream.H) {
        r.Error = soundlibError("the file cannot be decoded");
        return r;
    }
    sl::ChannelInfo info;
    if (!sl::channelInfo(stream.H, info) || info.channels == 0 || info.rate == 0) {
        r.Error = soundlibError("the stream format cannot be read");
        return r;
    }
    r.Rate = info.rate;
    r.Channels = info.channels;
    const std::int64_t bytes = sl::channelLength(stream.H);
    // The length is in bytes of 4-byte float samples; a negative length means unknown and becomes
    // -1.
    r.DeclaredFrames = bytes < 0 ? -1 : bytes / (4 * std::int64_t(info.channels));

    std::vector<IAnalysisSink *> active;
    for (IAnalysisSink *s : ASinks)
        if (s->Start(info.rate, info.channels, r.DeclaredFrames))
            active.push_back(s);
    if (active.empty()) {
        r.Ok = true;
        return r;
    }
    // The range read is the union of the sinks' ranges, including any gap between them.
    std::int64_t from = std::numeric_limits<std::int64_t>::max();
    std::int64_t to = 0;
    for (IAnalysisSink *s : active) {
        from = std::min(from, s->FirstFrame());
        to = std::max(to, s->EndFrame());
    }
    // Positions are byte offsets, so the frame is multiplied by 4 bytes times the channel count.
    if (from > 0 && !sl::channelSetPosition(stream.H, from * 4 * std::int64_t(info.channels))) {
        r.Error = soundlibError("the stream cannot be positioned");
        return r;
    }
    // True when some sink kept the default EndFrame, that is, it wants the file to its end.
    const bool toTheEnd = to == std::numeric_limits<std::int64_t>::max();

    std::vector<float> buf(kAnalysisBlockFloats);
    // Blocks hold whole frames only: 16384 frames for stereo, and 5461 for six channels.
    const std::uint32_t blockFrames = kAnalysisBlockFloats / info.channels;
    std::int64_t pos = from;
    while (pos < to) {
        const std::int64_t got = sl::channelGetData(stream.H, buf.data(), blockFrames * info.channels * 4);
        // A negative read with the Ended error is a normal end; any other error fails with Frames
        // at the last good position.
        if (got < 0 && sl::lastError() != sl::Error::Ended) {
            r.Frames = pos;
            r.Error = soundlibError("decoding failed");
            return r;
        }
        if (got <= 0)
            break;
        const auto frames = std::uint32_t(got / (4 * std::int64_t(info.channels)));
        for (IAnalysisSink *s : active) {
            // Clips the block to the sink's range. For example, a block at frame 1,320,000 of
            // 16,384 frames, with the sink starting at 1,323,000, hands 13,384 frames from offset
            // 3000 frames.
            const std::int64_t a = std::max(pos, s->FirstFrame());
            const std::int64_t b = std::min(pos + frames, s->EndFrame());
            if (a < b && !s->Add(buf.data() + (a - pos) * info.channels, a, std::uint32_t(b - a))) {
                r.Frames = pos + frames;
                r.Error = QStringLiteral("the analysis failed");
                return r;
            }
        }
        pos += frames;
        // Stop is checked after each block, and Stopped is set only if reading had not already
        // reached the end of the range.
        if (AStop()) {
            r.Stopped = pos < to;
            break;
        }
    }
    r.Frames = pos;
    // The damage check runs only for a sink reading to the end, when the loop ended by itself; a
    // stream running dry before the end leaves pos short.
    if (toTheEnd && !r.Stopped && endsEarly(pos, r.DeclaredFrames, info.rate)) {
        r.Error = QStringLiteral("the file ends at %1 s of its %2 s")
                      .arg(double(pos) / info.rate, 0, 'f', 1)
                      .arg(double(r.DeclaredFrames) / info.rate, 0, 'f', 1);
        return r;
    }
    r.Ok = true;
    return r;
}
