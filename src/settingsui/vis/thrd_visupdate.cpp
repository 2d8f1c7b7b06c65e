/*
 * Measures the main mixer's output for the visualisation. TVisMeter builds a decoding mixer fed by
 * slave splits of the programme or a line input, and of the microphone mixer, then pulls samples
 * from it for a spectrum and for peak or RMS levels. TVisTimer::run owns one meter and loops about
 * every 33 ms, handing results to the IVisSink on the main thread. Each level hand-over brings
 * back the sink's mode, the RMS flag and the local mic mute for later passes. StartVisTimer and
 * StopVisTimer keep the single running thread in g_vis.
 */
#include "settingsui/vis/thrd_visupdate.h"

#include "audio/device/audio_device.h"
#include "audio/device/mz_input.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "core/util/mz_utils_thread.h"
#include "platform/soundlib/soundlib.h"
#include "player/core/player_globals.h"
#include "services/settingsui/vis_sink.h"
#include "core/util/real_fft.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr quint32 kFloatDecode = sl::StreamFlag::Float | sl::StreamFlag::Decode;
constexpr int kPassMs = 33;
constexpr int kBarValues = 512;
// Spectrum values are capped at this magnitude before they reach the sink.
constexpr float kBarCap = 5.0f;

std::atomic<int> g_levelMeterRms{0};
std::unique_ptr<TVisTimer> g_vis;

} // namespace

// For example, 44100 and 48000 Hz give 512, 88200 Hz gives 1024 and 192000 Hz gives 2048.
int VisFftSize(quint32 ARate)
{
    if (ARate < 50400)
        return 512;
    return ARate <= 96000 ? 1024 : 2048;
}

TVisMeter::TVisMeter(quint32 AMainMixer, quint32 AMicMixer, quint32 ASource, bool AUseProgramme)
{
    sl::ChannelInfo info;
    // Without a readable main mixer the meter stays invalid: FMixer 0 makes every read return
    // zeros.
    if (!AMainMixer || !sl::channelInfo(AMainMixer, info) || info.rate == 0)
        return;
    FChannels = std::max<quint32>(1, info.channels);
    FMixer = sl::mixerCreate(info.rate, FChannels, kFloatDecode | sl::StreamFlag::MixerNonStop);
    if (!FMixer)
        return;
    const sl::SourceOptions downmix{sl::SourceFlag::Downmix | sl::SourceFlag::AutoFree | sl::SourceFlag::NoRampIn};
    quint32 source = ASource;
    // An explicit source wins; the programme split is made only when no source is given and the
    // programme is wanted.
    if (!source && AUseProgramme)
        source = FSourceSplit = sl::splitCreate(AMainMixer, kFloatDecode | sl::StreamFlag::Slave);
    if (source)
        sl::mixerAddChannel(FMixer, source, downmix);
    if (AMicMixer)
        FMicSplit = sl::splitCreate(AMicMixer, kFloatDecode | sl::StreamFlag::Slave);
    const int fft = VisFftSize(info.rate);
    FFft = std::make_unique<orvanta::TRealFft>(fft);
    FFFTData.assign(std::size_t(fft / 2), 0.0f);
    FMono.assign(std::size_t(fft), 0.0f);
    // About 30 ms of frames: at 48000 Hz that is 1440. With two channels FBuffer then holds
    // max(1440, 512) × 2 = 2880 floats, enough for either kind of read.
    FLevelFrames = std::max<quint32>(1, quint32(std::lround(info.rate * 0.03)));
    FBuffer.assign(std::size_t(std::max<quint32>(FLevelFrames, quint32(fft))) * FChannels, 0.0f);
}

TVisMeter::~TVisMeter()
{
    // The sources go with the mixer when they are in it; a second free of a freed handle does nothing.
    if (FMixer)
        sl::channelFree(FMixer);
    if (FSourceSplit)
        sl::channelFree(FSourceSplit);
    if (FMicSplit)
        sl::channelFree(FMicSplit);
}

void TVisMeter::SetMicIncluded(bool AOn)
{
    if (!FMixer || !FMicSplit || AOn == FMicIn)
        return;
    FMicIn = AOn;
    if (AOn) {
        // Reset first, so the mic joins at the live edge rather than with what piled up while it
        // was out.
        sl::splitReset(FMicSplit);
        sl::mixerAddChannel(FMixer, FMicSplit, sl::SourceOptions{sl::SourceFlag::Downmix | sl::SourceFlag::NoRampIn});
    } else {
        sl::mixerRemoveChannel(FMicSplit);
    }
}

const std::vector<float> &TVisMeter::ReadFft()
{
    const int n = FFft ? FFft->Size() : 0;
    const std::int64_t got = FMixer ? sl::channelGetData(FMixer, FBuffer.data(), std::uint32_t(n * FChannels * sizeof(float))) : -1;
    if (got <= 0) {
        std::fill(FFFTData.begin(), FFFTData.end(), 0.0f);
        return FFFTData;
    }
    const std::size_t frames = std::size_t(got) / (FChannels * sizeof(float));
    for (int i = 0; i < n; ++i) {
        float sum = 0;
        // Frames past what was read stay 0, so a short read zero-pads the tail before the
        // transform; the channels are then averaged to mono.
        if (std::size_t(i) < frames)
            for (quint32 c = 0; c < FChannels; ++c)
                sum += FBuffer[std::size_t(i) * FChannels + c];
        FMono[std::size_t(i)] = sum / float(FChannels);
    }
    FFft->Magnitudes(FMono.data(), FFFTData.data());
    return FFFTData;
}

TVisLevels TVisMeter::ReadLevels(bool ARms)
{
    const std::int64_t got =
        FMixer ? sl::channelGetData(FMixer, FBuffer.data(), std::uint32_t(FLevelFrames * FChannels * sizeof(float))) : -1;
    if (got <= 0)
        return {};
    const std::size_t frames = std::size_t(got) / (FChannels * sizeof(float));
    // With mono input both sides read channel 0, so Left and Right come out equal.
    const quint32 right = FChannels >= 2 ? 1 : 0;
    float pl = 0, pr = 0;
    double ql = 0, qr = 0;
    for (std::size_t f = 0; f < frames; ++f) {
        const float l = FBuffer[f * FChannels], r = FBuffer[f * FChannels + right];
        pl = std::max(pl, std::fabs(l));
        pr = std::max(pr, std::fabs(r));
        ql += double(l) * l;
        qr += double(r) * r;
    }
    if (!ARms)
        return {pl, pr};
    // RMS is the root of the mean square over the frames read; samples that are all 0.5 give 0.5.
    return {float(std::sqrt(ql / double(frames))), float(std::sqrt(qr / double(frames)))};
}

void TVisMeter::ResetSplits()
{
    if (FSourceSplit)
        sl::splitReset(FSourceSplit);
    if (FMicSplit)
        sl::splitReset(FMicSplit);
    // A reset takes effect at the next pull: take it now, so the next pass reads what arrives meanwhile.
    if (FMixer)
        sl::channelGetData(FMixer, FBuffer.data(), FChannels * sizeof(float));
}

TVisTimer::TVisTimer(quint32 AMainMixer, quint32 AMicMixer, quint32 ASource, bool AUseProgramme)
    : FMainMixer(AMainMixer), FMicMixer(AMicMixer), FSrcChan(ASource), FUseProgramme(AUseProgramme)
{
    setObjectName(QStringLiteral("VisUpdate"));
    // Starting values for the first passes; HandOverLevels refreshes all three from the main
    // thread.
    FMicLocalMute = SystemIni && SystemIni->MicLocalMute;
    if (IVisSink *sink = orvanta::VisSink()) {
        FVisMode = sink->VisMode();
        SetLevelMeterRMS(sink->VisRms());
    }
}

TVisTimer::~TVisTimer()
{
    if (FSrcChan)
        sl::channelFree(FSrcChan);
}

void TVisTimer::run()
{
    orvanta::SetCurrentThreadName(QStringLiteral("VisUpdate"));
    TVisMeter meter(FMainMixer, FMicMixer, FSrcChan, FUseProgramme);
    try {
        for (int n = 0; !isInterruptionRequested(); ++n) {
            meter.SetMicIncluded(FMicLocalMute.load());
            if (FVisMode.load() == visSpectrum) {
                const std::vector<float> &fft = meter.ReadFft();
                if (!isInterruptionRequested())
                    HandOverSpectrum(fft);
            }
            // Levels are read on every pass, after the spectrum read, so each read takes its own
            // samples. Only even passes hand them over, about every 66 ms.
            const TVisLevels levels = meter.ReadLevels(g_levelMeterRms.load() != 0);
            if (n % 2 == 0 && !isInterruptionRequested())
                HandOverLevels(levels);
            // Every third pass (n = 0, 3, 6, …) both taps restart at the live edge.
            if (n % 3 == 0)
                meter.ResetSplits();
            FPasses.fetch_add(1);
            msleep(kPassMs);
        }
    } catch (const orvanta::EMainThreadCallAborted &) {
        // Stopped while a hand-over waited: it is dropped.
    }
}

void TVisTimer::HandOverLevels(TVisLevels ALevels)
{
    RunInMainThread([this, ALevels] {
        IVisSink *sink = orvanta::VisSink();
        if (!sink)
            return;
        sink->SetVisLevels(ALevels.Left, ALevels.Right);
        // Each level hand-over also carries the latest settings back, so a change made there
        // reaches the thread on a later pass.
        FMicLocalMute = SystemIni && SystemIni->MicLocalMute;
        FVisMode = sink->VisMode();
        SetLevelMeterRMS(sink->VisRms());
    });
}

void TVisTimer::HandOverSpectrum(const std::vector<float> &AValues)
{
    // At most 512 values go out: a 2048-point FFT gives 1024 magnitudes, and only the first 512
    // are sent.
    const int m = std::min(int(AValues.size()), kBarValues);
    float bar[kBarValues];
    for (int i = 0; i < m; ++i)
        bar[i] = std::min(std::fabs(AValues[std::size_t(i)]), kBarCap);
    // bar lives in this frame and is captured by reference, so the sink must have read it before
    // RunInMainThread returns.
    RunInMainThread([this, &bar, m] {
        // Checked again on the main thread, so a stop requested in the meantime sends nothing.
        if (IVisSink *sink = orvanta::VisSink(); sink && !isInterruptionRequested())
            sink->SetVisSpectrum(bar, m);
    });
}

void StartVisTimer()
{
    StopVisTimer();
    if (!Audio || !Audio->MainMixer())
        return;
    quint32 source = 0;
    // A VisSource at or after vsInput1 names a line input by its offset; anything before it gives
    // a negative line, which selects the programme.
    const int line = PlayerIni ? int(PlayerIni->VisSource) - int(vsInput1) : -1;
    if (line >= 0) {
        if (TMzInput *in = Audio->GetLine(line))
            source = in->CreateChan(kFloatDecode);
    }
    // The line input's channel passes to TVisTimer, which frees it in its destructor.
    g_vis = std::make_unique<TVisTimer>(Audio->MainMixer(), Audio->MicMixer(), source, line < 0);
    g_vis->start(QThread::LowPriority);
}

void StopVisTimer()
{
    if (!g_vis)
        return;
    orvanta::StopThread(g_vis.get(), -1);
    g_vis.reset();
}

void SetLevelMeterRMS(bool ARMS)
{
    g_levelMeterRms.store(ARMS ? 1 : 0);
}

TVisTimer *RunningVisTimer()
{
    return g_vis.get();
}
