/*
 * Plays one source through the sound library. InitPlayback opens the source and puts a TCueGate
 * DSP on it. Play seeks to cue-in, adds the preamp DSP, arms a sync for each mark, and adds the
 * source to the player mixer, optionally from a scheduled frame. The syncs run in the mixing
 * thread and only post notices to the engine's message window. Notice then handles them on the
 * main thread, and once-only flags make repeated notices harmless. FreeStreams frees every channel
 * and ends playback.
 */
#include "audio/engine/audio_enginebass.h"

#include "audio/engine/audio_autoamp.h"
#include "audio/engine/audio_preamp.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "platform/soundlib/soundlib.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace en = orvanta::engine;

namespace orvanta {

// Silences the source after its cue-out at the exact sample. Only the DSP writes Pos; the main thread
// hands a new position over through PendingPos after a seek.
struct TCueGate
{
    // -1 means no handover is pending. The exchange takes each new position exactly once.
    std::atomic<std::int64_t> PendingPos{-1};
    // The largest value means there is no cue-out, so nothing is silenced.
    std::atomic<std::int64_t> EndFrame{std::numeric_limits<std::int64_t>::max()};
    std::int64_t Pos = 0;

    void process(float *s, std::uint32_t frames, std::uint32_t ch)
    {
        const std::int64_t p = PendingPos.exchange(-1, std::memory_order_acq_rel);
        if (p >= 0)
            Pos = p;
        const std::int64_t end = EndFrame.load(std::memory_order_relaxed);
        // For example, with Pos 1000, a block of 512 frames and end 1200, the block is zeroed from
        // frame 200 on. If Pos is already past the end, from is 0 and the whole block is silenced.
        if (Pos + frames > end) {
            const std::int64_t from = std::max<std::int64_t>(0, end - Pos);
            std::fill(s + from * ch, s + std::int64_t(frames) * ch, 0.0f);
        }
        Pos += frames;
    }
};

} // namespace orvanta

namespace {

bool isMpeg(sl::CodecType c)
{
    return c == sl::CodecType::Mp1 || c == sl::CodecType::Mp2 || c == sl::CodecType::Mp3;
}

} // namespace

TPlaybackEngineBass::TPlaybackEngineBass(const QString &AFN, std::uint32_t AMixer) : TPlaybackEngine(AFN, AMixer)
{
    // Syncs post their notices to this window, and it hands each one to Notice on the main thread.
    FIntWnd = std::make_unique<orvanta::TMsgWindow>();
    FIntWnd->On<en::TNotice>([this](const en::TNotice &n) { Notice(n); });
    FPreamp->OnChange = [this] { PreampChanged(); };
}

TPlaybackEngineBass::~TPlaybackEngineBass()
{
    // Notices still on their way are dropped with the window.
    FIntWnd.reset();
    // FreeStreams still runs after the window is gone, so it also calls OnEngineStreamsFreed
    // during destruction.
    FreeStreams();
    FSliders.clear();
}

orvanta::HWND TPlaybackEngineBass::IntWnd() const
{
    return FIntWnd ? FIntWnd->Handle() : 0;
}

bool TPlaybackEngineBass::CheckQueuedEvents()
{
    return TMsgThread::Count() != 0;
}

int TPlaybackEngineBass::GetLastError() const
{
    return int(sl::lastError());
}

int TPlaybackEngineBass::PreloadTime() const
{
    return PlayerIni ? PlayerIni->PreloadTime : 5000;
}

bool TPlaybackEngineBass::IsMixDown() const
{
    return FPlayback && FPlayback->MixDown();
}

// Converts at the source's own format. MixerBytes does the same for the engine mixer. Negative
// results are clamped to 0.
std::int64_t TPlaybackEngineBass::MsToStreamBytes(std::int64_t AMs) const
{
    return std::max<std::int64_t>(0, sl::channelSecondsToBytes(FStream, AMs / 1000.0));
}

std::int64_t TPlaybackEngineBass::MixerBytes(std::int64_t AMs) const
{
    return std::max<std::int64_t>(0, sl::channelSecondsToBytes(FMixer, AMs / 1000.0));
}

// A network stream of unknown length, or a source flagged as having no duration, gets no position
// syncs and no cue gate end.
bool TPlaybackEngineBass::IsWithoutDuration() const
{
    return (GetKind() == pkNetworkStream && FLength == 0) || FNoDuration;
}

// On success, the channel info is cached for the frame size that later conversions need, and the
// gate DSP is added at priority 1000. On failure, the library error is recorded and the engine is
// marked ended.
void TPlaybackEngineBass::InitPlayback()
{
    DoCreate();
    if (FStream) {
        sl::channelInfo(FStream, FChanInfo);
        FGate = std::make_shared<orvanta::TCueGate>();
        auto gate = FGate;
        sl::channelSetDsp(
            FStream, [gate](sl::Handle, sl::Handle, float *s, std::uint32_t f, std::uint32_t c) { gate->process(s, f, c); },
            1000);
        return;
    }
    FErrorCode = std::uint32_t(GetLastError());
    FPlaybackState = psEnd;
}

void TPlaybackEngineBass::GateMoved(std::int64_t AStreamBytes)
{
    // Frame size is bytes per sample times channels: at 16-bit stereo that is 4, so byte 441000 is
    // frame 110250. The max with 1 keeps the divisor above zero when the channel count is 0.
    const std::int64_t fb = std::int64_t(FChanInfo.bytesPerSample) * std::max<std::uint32_t>(1, FChanInfo.channels);
    if (FGate)
        FGate->PendingPos.store(AStreamBytes / fb);
}

// Creates the engine's own mixer at most once, at the source's rate and channel count. It throws
// if the source already sits in a mixer or if creating or plugging in fails.
void TPlaybackEngineBass::EnsureMixer()
{
    if (FMixer)
        return;
    if (sl::mixerOf(FStream) != 0)
        throw EAudioException(int(sl::Error::Already), QStringLiteral("Stream already uses a mixer."));
    FMixer = sl::mixerCreate(FChanInfo.rate, FChanInfo.channels,
                             sl::StreamFlag::Decode | sl::StreamFlag::Float | sl::StreamFlag::MixerEnd);
    if (!FMixer)
        throw EAudioException(int(sl::lastError()));
    // The track starts at full level on its first sample, as it does without a mixer of its own.
    sl::SourceOptions o;
    o.flags = sl::SourceFlag::AutoFree | sl::SourceFlag::NoRampIn;
    if (!sl::mixerAddChannel(FMixer, FStream, o))
        throw EAudioException(int(sl::lastError()));
}

void TPlaybackEngineBass::Play()
{
    // Syncs are armed before the source joins the player mixer, so none of their positions can
    // pass unseen. The preamp DSP goes on at priority 2.
    ApplyOverlays();
    SeekToCueIn();
    AddPreampDsp(Stream(), FPreamp, 2);
    SetAllSyncs();
    FadeIn();
    sl::SourceOptions o;
    o.flags = sl::SourceFlag::NoRampIn;
    sl::ChannelInfo mi;
    if (FScheduledStart >= 0 && sl::channelInfo(FPlaybackMixer, mi))
        o.startAtBytes = FScheduledStart * std::int64_t(mi.bytesPerSample) * std::max<std::uint32_t>(1, mi.channels);
    if (!sl::mixerAddChannel(FPlaybackMixer, Stream(), o)) {
        FPlaybackState = psEnd;
        throw EAudioException(int(sl::lastError()));
    }
    FPlaybackState = psPlay;
    ProcessTimeMarks();
    // When the time left before the mix mark is shorter than the preload time, the preload
    // position would come before the start, so the notice is posted at once. For example: length
    // 4000, mix 500 and preload 5000 give -1500.
    if (FLength - GetTimeMark(tmMix) - PreloadTime() <= 0 && GetKind() != pkNetworkStream && !IsWithoutDuration() &&
        !IsMixDown())
        orvanta::PostEngineNotice(IntWnd(), en::TNotice(en::TPreloadDue{}));
}

void TPlaybackEngineBass::SeekToCueIn()
{
    const int cueIn = GetTimeMark(tmCueIn);
    // A cue-in of zero or less means playback starts at the beginning, so only the gate is told
    // position 0.
    if (cueIn <= 0) {
        GateMoved(0);
        return;
    }
    const std::int64_t b = MsToStreamBytes(cueIn);
    if (isMpeg(FChanInfo.codec)) {
        // Decode up to the cue-in so the decoder arrives there settled.
        const std::int64_t n = std::clamp<std::int64_t>(MsToStreamBytes(3000), 0, b);
        sl::channelSetPosition(FStream, b - n);
        GateMoved(b - n);
        std::vector<char> scratch(size_t(std::min<std::int64_t>(n, 1 << 20)) + 1);
        for (std::int64_t left = n; left > 0;) {
            const std::int64_t got =
                sl::channelGetData(FStream, scratch.data(), std::uint32_t(std::min<std::int64_t>(left, 1 << 20)));
            if (got <= 0)
                break;
            left -= got;
        }
        return;
    }
    sl::channelSetPosition(FStream, b);
    GateMoved(b);
}

std::uint32_t TPlaybackEngineBass::AddPreampDsp(std::uint32_t AChan, const std::shared_ptr<TPreampValues> &APreamp,
                                                int APriority)
{
    // The DSP holds its own copy of the shared pointer, so the values outlive the caller's
    // reference.
    std::shared_ptr<TPreampValues> p = APreamp;
    sl::ChannelInfo info;
    sl::channelInfo(AChan, info);
    // Preamp, mute and the other stages change in steps: the ramp carries each over a few milliseconds.
    auto ramp = std::make_shared<sl::GainRamp>(float(p->GetSampleMultiplier()));
    // A channel that reports rate 0 is timed as 44.1 kHz.
    const std::uint32_t rampFrames = sl::gainRampFrames(info.rate ? info.rate : 44100);
    return sl::channelSetDsp(
        AChan,
        [p, ramp, rampFrames](sl::Handle, sl::Handle, float *s, std::uint32_t frames, std::uint32_t ch) {
            // Each block takes the latest multiplier as the new target. Once the ramp rests at
            // unity, the samples are left untouched.
            ramp->setTarget(float(p->GetSampleMultiplier()), rampFrames);
            if (!ramp->unity())
                ramp->apply(s, frames, ch);
        },
        APriority);
}

// Every sync of an engine runs at its sample in the pull and only queues its message: the messages keep the
// order of their samples, and what must happen on the sample is prepared ahead and only started there.
std::uint32_t TPlaybackEngineBass::SetPosSync(std::int64_t AMs, en::TNotice ANotice)
{
    // Returns 0, meaning no sync, when there is no duration or no stream. The notice is captured
    // by value and posted as it is.
    if (IsWithoutDuration() || !FStream)
        return 0;
    const orvanta::HWND wnd = IntWnd();
    return sl::channelSetSync(FStream, sl::SyncType::Position, MsToStreamBytes(AMs),
                              sl::SyncFlag::OneTime | sl::SyncFlag::MixTime,
                              [wnd, ANotice](sl::Handle, sl::Handle, std::uint32_t) { orvanta::PostEngineNotice(wnd, ANotice); });
}

std::uint32_t TPlaybackEngineBass::SetMixAheadSync(std::int64_t AMarkMs)
{
    if (IsWithoutDuration() || !FStream)
        return 0;
    // The mix event goes out kMixLeadMs ahead of the mark, carrying the player mixer's frame of the mark, so
    // the next track can be queued to start on that exact sample however late the main thread handles it.
    const std::int64_t fb = std::int64_t(FChanInfo.bytesPerSample) * std::max<std::uint32_t>(1, FChanInfo.channels);
    const std::int64_t markFrame = MsToStreamBytes(AMarkMs) / fb;
    const std::int64_t cur = std::max<std::int64_t>(0, sl::channelPosition(FStream)) / fb;
    // If, say, the lead is 22050 frames and the mark falls at frame 441000, the sync goes at
    // 418950. If playback is already past that point, it moves to the next frame but never beyond
    // the mark.
    std::int64_t syncFrame = markFrame - MsToStreamBytes(kMixLeadMs) / fb;
    if (syncFrame <= cur)
        syncFrame = std::min(cur + 1, markFrame);
    sl::ChannelInfo mi;
    const bool known = sl::channelInfo(FPlaybackMixer, mi);
    // Without mixer info, the mixer is passed as 0, and the callback then sends -1 as the frame.
    const std::int64_t mixerFb = known ? std::int64_t(mi.bytesPerSample) * std::max<std::uint32_t>(1, mi.channels) : 1;
    const std::int64_t ahead = markFrame - syncFrame;
    const orvanta::HWND wnd = IntWnd();
    const std::uint32_t mixer = known ? FPlaybackMixer : 0;
    return sl::channelSetSync(FStream, sl::SyncType::Position, syncFrame * fb, sl::SyncFlag::OneTime | sl::SyncFlag::MixTime,
                              [wnd, mixer, mixerFb, ahead](sl::Handle, sl::Handle, std::uint32_t) {
                                  // The library maps the mark through every mixer on the way, resampling included.
                                  const std::int64_t pos = mixer ? sl::mixerCallerPosition(mixer, ahead) : -1;
                                  orvanta::PostEngineNotice(wnd, en::TNotice(en::TMixDue{pos >= 0 ? pos / mixerFb : -1}));
                              });
}

bool TPlaybackEngineBass::WaitingForStart() const
{
    // This is true only while the engine is playing or paused and the player mixer has not yet
    // reached the scheduled frame.
    if (FScheduledStart < 0 || FPlaybackState == psNone || FPlaybackState == psEnd)
        return false;
    sl::ChannelInfo mi;
    if (!sl::channelInfo(FPlaybackMixer, mi))
        return false;
    const std::int64_t fb = std::int64_t(mi.bytesPerSample) * std::max<std::uint32_t>(1, mi.channels);
    return sl::channelPosition(FPlaybackMixer) / fb < FScheduledStart;
}

void TPlaybackEngineBass::RemoveSync(std::uint32_t &AHandle)
{
    // Zeroing the handle lets the caller re-arm the sync, and lets a later RemoveSync skip it.
    if (AHandle)
        sl::channelRemoveSync(FStream, AHandle);
    AHandle = 0;
}

void TPlaybackEngineBass::SetCueOutSync()
{
    RemoveSync(FSyncCueOut);
    // The end notice and the gate's silence both start at the cue-out shifted by GetPosAdjust. The
    // gate is disabled when cue-out is 0 or less, or when there is no duration.
    FSyncCueOut = SetPosSync(GetTimeMark(tmCueOut) - GetPosAdjust(), en::TEndDue{});
    if (FGate) {
        const int cueOut = GetTimeMark(tmCueOut);
        const std::int64_t fb = std::int64_t(FChanInfo.bytesPerSample) * std::max<std::uint32_t>(1, FChanInfo.channels);
        FGate->EndFrame.store(cueOut > 0 && !IsWithoutDuration() ? MsToStreamBytes(cueOut - GetPosAdjust()) / fb
                                                                 : std::numeric_limits<std::int64_t>::max());
    }
}

void TPlaybackEngineBass::SetEndSync()
{
    RemoveSync(FSyncEnd);
    // The end sync is a one-time sync, so DoEnd re-arms it for each loop.
    if (FNoDuration || !FStream)
        return;
    const orvanta::HWND wnd = IntWnd();
    FSyncEnd = sl::channelSetSync(FStream, sl::SyncType::End, 0, sl::SyncFlag::OneTime | sl::SyncFlag::MixTime,
                                  [wnd](sl::Handle, sl::Handle, std::uint32_t) { orvanta::PostEngineNotice(wnd, en::TNotice(en::TEndDue{})); });
}

void TPlaybackEngineBass::SetMixSync()
{
    RemoveSync(FSyncMix);
    RemoveSync(FSyncPreload);
    // Both positions are counted back from the length. Length 180000, mix 8000, adjust 0 and
    // preload 5000 put the mix at 172000 and the preload at 167000. No preload sync is armed in
    // mix-down.
    const std::int64_t mixMs = std::int64_t(FLength) - GetTimeMark(tmMix) - GetPosAdjust();
    FSyncMix = SetMixAheadSync(mixMs);
    if (!IsMixDown())
        FSyncPreload = SetPosSync(mixMs - PreloadTime(), en::TPreloadDue{});
}

void TPlaybackEngineBass::SetFadeOutSync()
{
    RemoveSync(FSyncFadeOut);
    const std::int64_t ms = std::int64_t(FLength) - GetTimeMark(tmFadeOut) - GetPosAdjust();
    if (IsWithoutDuration() || !FStream)
        return;
    // Without an armed ramp, the sync only posts a notice, and FadeOutAtMark handles the fade.
    ArmFadeOut();
    if (!FArmedFadeOut) {
        FSyncFadeOut = SetPosSync(ms, en::TFadeOutDue{});
        return;
    }
    // The sync starts the armed ramp on the mark's sample: in the source's frames, or in the engine mixer's
    // when the ramp sits on that.
    const std::int64_t fb = std::int64_t(FChanInfo.bytesPerSample) * std::max<std::uint32_t>(1, FChanInfo.channels);
    const std::int64_t frame = MsToStreamBytes(ms) / fb;
    sl::ChannelInfo mi;
    // The engine mixer's position is used only when the mixer exists and reports its info;
    // otherwise the ramp starts at the source frame itself.
    const std::uint32_t mixer = FMixer && sl::channelInfo(FMixer, mi) ? FMixer : 0;
    const std::int64_t mixerFb = mixer ? std::int64_t(mi.bytesPerSample) * std::max<std::uint32_t>(1, mi.channels) : 1;
    const std::shared_ptr<orvanta::TRampState> ramp = FArmedFadeOut->State();
    const orvanta::HWND wnd = IntWnd();
    FSyncFadeOut = sl::channelSetSync(FStream, sl::SyncType::Position, frame * fb,
                                      sl::SyncFlag::OneTime | sl::SyncFlag::MixTime,
                                      [ramp, wnd, mixer, mixerFb, frame](sl::Handle, sl::Handle, std::uint32_t) {
                                          const std::int64_t pos = mixer ? sl::mixerCallerPosition(mixer) : frame;
                                          // A mixer that reports no position starts the ramp with
                                          // -1, the same value ProcessTimeMarks uses for a mark at
                                          // the start.
                                          orvanta::StartRampAt(*ramp, pos < 0 ? -1 : mixer ? pos / mixerFb : pos);
                                          orvanta::PostEngineNotice(wnd, en::TNotice(en::TFadeOutDue{}));
                                      });
}

void TPlaybackEngineBass::SetOutroSync()
{
    RemoveSync(FSyncOutro);
    // An outro mark under 1 ms means there is no outro.
    if (GetTimeMark(tmOutro) >= 1)
        FSyncOutro = SetPosSync(std::int64_t(FLength) - GetTimeMark(tmOutro) - GetPosAdjust(), en::TOutroDue{});
}

void TPlaybackEngineBass::SetAllSyncs()
{
    SetCueOutSync();
    SetEndSync();
    SetMixSync();
    SetFadeOutSync();
    SetOutroSync();
}

void TPlaybackEngineBass::RemoveSyncs()
{
    // Setting this flag makes DoMix ignore any mix notice still in the queue after the syncs are
    // gone.
    FMixSyncCalled = true;
    RemoveSync(FSyncMix);
    RemoveSync(FSyncEnd);
    RemoveSync(FSyncCueOut);
    RemoveSync(FSyncOutro);
    RemoveSync(FSyncPreload);
}

void TPlaybackEngineBass::SetTimeMark(TTimeMarkType AIndex, int Value)
{
    TPlaybackEngine::SetTimeMark(AIndex, Value);
    // Before Play, or after the end, only the value is stored; Play's SetAllSyncs picks it up
    // later. While playing, the matching sync is re-armed.
    if (!FStream || FPlaybackState == psNone || FPlaybackState == psEnd)
        return;
    switch (AIndex) {
    case tmFadeOut:
        SetFadeOutSync();
        break;
    case tmFadeOutDuration:
        // A new fade-out duration only changes the ramp that is already armed; the sync keeps its
        // position.
        if (FArmedFadeOut)
            FArmedFadeOut->SetArmedDuration(Value);
        break;
    case tmMix:
        SetMixSync();
        break;
    case tmCueOut:
        SetCueOutSync();
        break;
    case tmOutro:
        SetOutroSync();
        break;
    default:
        break;
    }
}

void TPlaybackEngineBass::ProcessTimeMarks()
{
    // Handles marks that fall at or before the first sample. A mix mark equal to the length gives
    // 0, so the mix notice goes out at once and carries the scheduled start frame.
    if (GetKind() == pkNetworkStream || IsWithoutDuration())
        return;
    // Marks at the start take effect with the first sample: the next item starts with this one (on its
    // scheduled frame when it has one), the fade-out from the first block on.
    if (FLength - GetTimeMark(tmMix) < 1)
        orvanta::PostEngineNotice(IntWnd(), en::TNotice(en::TMixDue{FScheduledStart >= 0 ? FScheduledStart : -1}));
    if (FLength - GetTimeMark(tmFadeOut) < 1) {
        if (FArmedFadeOut)
            orvanta::StartRampAt(*FArmedFadeOut->State(), -1);
        orvanta::PostEngineNotice(IntWnd(), en::TNotice(en::TFadeOutDue{}));
    }
}

void TPlaybackEngineBass::Stop()
{
    FreeStreams();
}

void TPlaybackEngineBass::FadeIn()
{
    StartFadeIn(GetTimeMark(tmFadeIn));
}

void TPlaybackEngineBass::FadeOut()
{
    // Queued to start later: nothing has sounded yet, so there is nothing to fade.
    if (WaitingForStart()) {
        Stop();
        return;
    }
    RemoveSyncs();
    // The syncs are removed first so that no mix, end or cue-out notice from the old marks fires
    // during the fade.
    StartFadeOut(GetTimeMark(tmFadeOutDuration), true);
}

void TPlaybackEngineBass::Pause(int AFadeLen)
{
    // An ended engine ignores pause. Without a fade length, or while still waiting to start, the
    // source is paused at once through its mixer flag.
    if (FPlaybackState == psEnd)
        return;
    FPlaybackState = psPause;
    if (AFadeLen != 0 && !WaitingForStart())
        StartFadeOut(AFadeLen, false);
    else
        sl::mixerSourceFlags(Stream(), sl::SourceFlag::Paused, sl::SourceFlag::Paused);
}

void TPlaybackEngineBass::Unpause(int AFadeLen)
{
    if (FPlaybackState == psEnd)
        return;
    FPlaybackState = psPlay;
    // The pause flag is cleared before the fade-in starts, so the fade begins from where playback
    // stopped.
    sl::mixerSourceFlags(Stream(), 0, sl::SourceFlag::Paused);
    StartFadeIn(AFadeLen);
}

int TPlaybackEngineBass::GetPlaybackPos() const
{
    const std::int64_t p = sl::channelPosition(FStream);
    // A negative position, from a failed query, reads as 0 ms.
    if (p < 0)
        return 0;
    return int(sl::channelBytesToSeconds(FStream, p) * 1000.0);
}

void TPlaybackEngineBass::SetPlaybackPos(int Value)
{
    const std::int64_t b = MsToStreamBytes(Value);
    bool smooth = PlayerIni && PlayerIni->SmoothSeek && FPlaybackState == psPlay &&
                  !sl::channelIsSliding(FStream, sl::Attribute::Volume);
    // FRegularSeek forces one hard seek and then clears itself; DoEnd sets it for looping.
    if (FRegularSeek) {
        FRegularSeek = false;
        smooth = false;
    }
    if (smooth)
        SmoothSeek(b);
    sl::channelSetPosition(FStream, b);
    GateMoved(b);
    if (smooth) {
        float v = 1.0f;
        if (!sl::channelGetAttribute(FStream, sl::Attribute::Volume, v))
            v = 1.0f;
        // After a smooth jump, the source restarts silent and returns to its previous volume over
        // 500 ms.
        sl::channelSetAttribute(FStream, sl::Attribute::Volume, 0.0f);
        sl::channelSlideAttribute(FStream, sl::Attribute::Volume, v, 500);
    }
}

void TPlaybackEngineBass::SmoothSeek(std::int64_t)
{
    // The old position fades out from a copy of the next second while the source jumps and fades in.
    const sl::Handle push = sl::streamCreatePush(FChanInfo.rate, FChanInfo.channels,
                                                 sl::StreamFlag::Decode | sl::StreamFlag::Float);
    if (!push)
        return;
    float v = 1.0f;
    if (!sl::channelGetAttribute(FStream, sl::Attribute::Volume, v))
        v = 1.0f;
    sl::channelSetAttribute(push, sl::Attribute::Volume, v);
    const std::int64_t n = sl::channelSecondsToBytes(FStream, 1.0);
    if (n <= 0) {
        sl::channelFree(push);
        return;
    }
    std::vector<char> buf(static_cast<size_t>(n));
    const std::int64_t got = sl::channelGetData(FStream, buf.data(), std::uint32_t(n));
    sl::streamPutData(push, buf.data(), std::uint32_t(std::max<std::int64_t>(0, got)), true);
    sl::SourceOptions o;
    o.flags = sl::SourceFlag::AutoFree;
    sl::mixerAddChannel(FPlaybackMixer, push, o);
    sl::channelSlideAttribute(push, sl::Attribute::Volume, 0.0f, 500);
}

void TPlaybackEngineBass::DoMix()
{
    // Only the first call fires OnMixEvent; RemoveSyncs also sets the flag.
    if (FMixSyncCalled)
        return;
    FMixSyncCalled = true;
    if (OnMixEvent)
        OnMixEvent(this);
}

void TPlaybackEngineBass::DoEnd()
{
    if (FEndSyncCalled)
        return;
    // Looping seeks back to 0 with a hard seek and re-arms the one-time end sync, and does not
    // end.
    if (FLoop) {
        FRegularSeek = true;
        SetPlaybackPos(0);
        SetEndSync();
        return;
    }
    FEndSyncCalled = true;
    // Fires the mix first, so the next item is started even if the mix sync never came.
    DoMix();
    FPlaybackState = psEnd;
    if (OnEndEvent)
        OnEndEvent(this);
    FreeStreams();
}

void TPlaybackEngineBass::FreeStreams()
{
    // Syncs are removed while the stream handle is still valid. Each channel is then freed and
    // zeroed, which makes a second call free nothing.
    if (FStream)
        RemoveSyncs();
    for (std::uint32_t *h : {&FStream, &FVOChan, &FAJChan, &FSilenceChan, &FMixer}) {
        if (*h)
            sl::channelFree(*h);
        *h = 0;
    }
    FPlaybackState = psEnd;
    // Ramps and sliders drop their channel handles so they no longer touch freed channels.
    for (auto &r : FSliders)
        r->ForgetChannel();
    if (FArmedFadeOut)
        FArmedFadeOut->ForgetChannel();
    PublishRunningRamp();
    if (OnEngineStreamsFreed)
        OnEngineStreamsFreed();
}

// Sends each notice type to its handler. The Called flags make a repeated notice a no-op, and a
// mix frame below 0 leaves the last target frame in place.
void TPlaybackEngineBass::Notice(const en::TNotice &ANotice)
{
    struct TVisit
    {
        TPlaybackEngineBass &E;
        void operator()(const en::TMixDue &AMix) const
        {
            if (AMix.Frame >= 0)
                E.FMixTargetFrame = AMix.Frame;
            E.DoMix();
        }
        void operator()(const en::TEndDue &) const { E.DoEnd(); }
        void operator()(const en::TFadeOutDue &) const { E.FadeOutAtMark(); }
        void operator()(const en::TRampDone &ADone) const { E.RampDone(ADone.Ramp); }
        void operator()(const en::TOutroDue &) const
        {
            if (!E.FOutroSyncCalled) {
                E.FOutroSyncCalled = true;
                if (E.OnOutroEvent)
                    E.OnOutroEvent(&E);
            }
        }
        void operator()(const en::TStartSilenceEnd &) const
        {
            E.FSilenceNow = false;
            // The silence channel is zeroed here without being freed.
            E.FSilenceChan = 0;
            if (E.OnStartSilenceEnd)
                E.OnStartSilenceEnd(&E);
        }
        void operator()(const en::TPreloadDue &) const
        {
            // A preload notice is ignored in mix-down, including one posted directly by Play.
            if (!E.FPreloadSyncCalled && !E.IsMixDown()) {
                E.FPreloadSyncCalled = true;
                if (E.OnPreloadEvent)
                    E.OnPreloadEvent(&E);
            }
        }
        void operator()(const en::TDurationLimitReached &) const
        {
            if (!E.FDurationEventCalled) {
                E.FDurationEventCalled = true;
                if (E.OnDurationLimit)
                    E.OnDurationLimit(&E);
            }
        }
    };
    std::visit(TVisit{*this}, ANotice);
}
