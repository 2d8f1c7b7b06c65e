/*
 * Runs the DTMF decoder's reader thread. It reads float blocks from the source (a line input's
 * channel or a URL stream) and pushes them into a push stream that feeds a mono mixer at kRate. It
 * then pulls kFftSize-sample frames from that mixer for the tone detector and adds each new digit
 * to the shared buffer. The push stream's DSP applies the channel mode before mixing, and the
 * mixer's DSP runs the shared delay line. Stop sets FStop, which wakes the waits and cancels a
 * pending URL fetch; the thread then detaches and frees what it made.
 */
#include "scheduler/dtmf/dtmf_checker.h"

#include "audio/stream/http_fetch.h"
#include "core/util/mz_datetime.h"
#include "platform/soundlib/soundlib.h"

#include <pthread.h>

#include <vector>

namespace orvanta::dtmf {

namespace {

constexpr std::uint32_t kDecFloat = sl::StreamFlag::Decode | sl::StreamFlag::Float;
constexpr std::uint32_t kQueueFrames = 4096; // analyse only with this much of the source waiting

// The channel-mode matrix in place on the source's interleaved block, before the mono mixer averages its
// channels: mode 0 (and any source that is not stereo) keeps the first channel, 1 the right, 3 the
// difference; 2 leaves the average.
void applyChannelMode(int AMode, float *AS, std::uint32_t AFrames, std::uint32_t AChannels)
{
    if (AChannels < 2)
        return;
    for (std::uint32_t i = 0; i < AFrames; ++i) {
        float *f = AS + std::size_t(i) * AChannels;
        if (AChannels == 2 && AMode == 1)
            f[0] = f[1];
        else if (AChannels == 2 && AMode == 3)
            f[1] = -f[1];
        else if (AChannels == 2 && AMode == 2)
            continue;
        else
            for (std::uint32_t c = 1; c < AChannels; ++c)
                f[c] = f[0];
    }
}

} // namespace

TDTMFChecker::TDTMFChecker(std::uint32_t ASourceChan, const QString &ASourceURL, const TDtmfSettings &ASettings,
                           TDigitBuffer &ADigits, TDelayLine &ADelay)
    : FSourceURL(ASourceURL), FSettings(ASettings), FDigits(ADigits), FDelay(ADelay), FSrcChan(ASourceChan),
      FDetector(ASettings.Threshold)
{
}

TDTMFChecker::~TDTMFChecker()
{
    // A source channel still held here (for example, the thread never ran) is freed after the
    // thread is joined.
    Stop();
    if (FSrcChan)
        sl::channelFree(FSrcChan);
}

void TDTMFChecker::Start()
{
    if (FThread.joinable())
        return;
    FThread = std::thread([this] { Run(); });
}

void TDTMFChecker::Stop()
{
    {
        // FStop is set under the wait lock, so a WaitStop cannot miss the notify between checking
        // its predicate and going to sleep.
        std::lock_guard<std::mutex> g(FWaitLock);
        FStop.store(true);
    }
    FWaitCv.notify_all();
    if (FThread.joinable())
        FThread.join();
}

bool TDTMFChecker::WaitStop(int AMs)
{
    std::unique_lock<std::mutex> l(FWaitLock);
    return FWaitCv.wait_for(l, std::chrono::milliseconds(AMs), [this] { return FStop.load(); });
}

QString TDTMFChecker::SourceStatus() const
{
    if (FSourceURL.isEmpty() || !FActive.load())
        return QStringLiteral("undefined");
    return QStringLiteral("[OK] ") + RedactUrl(FSourceURL);
}

QString TDTMFChecker::Warning() const
{
    std::lock_guard<std::mutex> g(FWarnLock);
    return FWarning;
}

bool TDTMFChecker::Connect()
{
    // The previous push stream and source are freed before a new stream opens, so reconnects do
    // not pile up channels.
    Detach();
    const QByteArray url = FSourceURL.toUtf8();
    sl::UrlCallbacks cb;
    cb.cancel = &FStop; // a stop must not wait for a dead server's time-out
    FSrcChan = sl::streamCreateUrl(std::string(url.constData(), std::size_t(url.size())), kDecFloat, std::move(cb));
    return FSrcChan != 0 && Attach();
}

bool TDTMFChecker::Attach()
{
    sl::ChannelInfo info;
    if (!FSrcChan || !sl::channelInfo(FSrcChan, info) || info.rate == 0 || info.channels == 0)
        return false;
    FSrcRate = info.rate;
    FSrcChannels = info.channels;
    // Samples decode to 4-byte floats, so a stereo frame takes 8 bytes.
    FFrameBytes = info.channels * 4;
    if (info.channels != 2 && FSettings.ChannelMode != 0) {
        std::lock_guard<std::mutex> g(FWarnLock);
        FWarning = QStringLiteral("Warning: DTMF source is not stereo. Stereo processing settings are ignored. "
                                  "Using left channel only. ");
    }
    // A mode the settings dialog does not offer attaches nothing: the decoder hears silence.
    if (info.channels == 2 && (FSettings.ChannelMode < 0 || FSettings.ChannelMode > 3))
        return true;
    FPush = sl::streamCreatePush(info.rate, info.channels, kDecFloat);
    if (!FPush)
        return false;
    // A source that is not stereo always uses mode 0, which is its first channel.
    const int mode = info.channels == 2 ? FSettings.ChannelMode : 0;
    sl::channelSetDsp(FPush,
                      [mode](sl::Handle, sl::Handle, float *s, std::uint32_t frames, std::uint32_t channels) {
                          applyChannelMode(mode, s, frames, channels);
                      },
                      0);
    sl::SourceOptions o;
    o.flags = sl::SourceFlag::NoRampIn;
    // The push stream joins the mixer stored in FMixer, so Attach must run after Run has created
    // that mixer.
    return sl::mixerAddChannel(FMixer.load(), FPush, o);
}

void TDTMFChecker::Detach()
{
    FActive.store(false);
    if (FPush) {
        sl::mixerRemoveChannel(FPush);
        sl::channelFree(FPush);
        FPush = 0;
    }
    if (FSrcChan) {
        sl::channelFree(FSrcChan);
        FSrcChan = 0;
    }
}

void TDTMFChecker::Analyse(bool ADrain)
{
    float frame[kFftSize];
    const std::uint32_t mixer = FMixer.load();
    for (;;) {
        if (FStop.load() || !FPush)
            return;
        const std::int64_t queued = sl::streamQueued(FPush);
        if (queued < 0)
            return;
        // Normally this waits until kQueueFrames source frames are queued. When draining, one
        // frame is enough, so the tail of an ended source still gets analysed.
        const std::int64_t need = ADrain ? std::int64_t(FFrameBytes) : std::int64_t(FFrameBytes) * kQueueFrames;
        if (queued < need)
            return;
        if (sl::channelGetData(mixer, frame, sizeof frame) != std::int64_t(sizeof frame))
            return;
        // FFrames counts mixer samples, and a digit is stamped with the end of its frame: start 0
        // gives kFftSize / kRate seconds.
        const qint64 start = FFrames.fetch_add(kFftSize);
        if (const char c = FDetector.Frame(frame))
            FDigits.Add({TickCount64(), double(start + kFftSize) / kRate, c});
    }
}

void TDTMFChecker::Run()
{
    pthread_setname_np(pthread_self(), "DtmfReader");
    const std::uint32_t mixer = sl::mixerCreate(kRate, 1, kDecFloat | sl::StreamFlag::MixerNonStop);
    FMixer.store(mixer);
    if (mixer)
        sl::channelSetDsp(mixer,
                          [this](sl::Handle, sl::Handle, float *s, std::uint32_t frames, std::uint32_t channels) {
                              FDelay.Process(s, std::size_t(frames) * channels);
                          },
                          0);
    const bool url = !FSourceURL.isEmpty();
    bool attached = mixer && (url ? Connect() : Attach());
    std::vector<float> buf;
    while (mixer && !FStop.load()) {
        if (!attached) {
            // A line input that cannot attach, or whose channel fails, ends the thread, and
            // Finished then returns true.
            if (!url)
                break;
            // The stream is not there (yet): try again after a second.
            Detach();
            if (WaitStop(1000))
                break;
            attached = Connect();
            continue;
        }
        // Each read takes about a tenth of a second and at least one frame. At 44100 Hz stereo
        // that is 4410 × 8 = 35280 bytes, or 8820 floats.
        const std::uint32_t chunk = std::max<std::uint32_t>(FFrameBytes, FSrcRate / 10 * FFrameBytes);
        buf.resize(chunk / 4);
        const std::int64_t got = sl::channelGetData(FSrcChan, buf.data(), chunk);
        if (got > 0) {
            FActive.store(true);
            if (FPush)
                sl::streamPutData(FPush, buf.data(), std::uint32_t(got));
            Analyse(false);
            // A live stream delivers in small blocks: do not spin on them.
            if (got < std::int64_t(chunk) / 2 && WaitStop(20))
                break;
        } else if (got == 0) {
            if (WaitStop(50))
                break;
        } else {
            // The source ended or failed: what it gave is analysed, then a stream reconnects.
            Analyse(true);
            attached = false;
        }
    }
    Detach();
    if (mixer)
        sl::channelFree(mixer);
    FMixer.store(0);
    // This is set last, so a true Finished means the mixer and the channels are already released.
    FFinished.store(true);
}

} // namespace orvanta::dtmf
