/*
 * Runs fades as per-channel DSPs and builds the engine's own mixer of overlays, start silence and
 * ducking, plus per-event duration totals. A TSliderDSPData creates a TRampState that it shares
 * with its DSP lambda; the DSP's process/run scale each block, and finish posts TRampDone, which
 * RampDone handles on the main thread by ending or pausing the channel and then removing the DSP.
 * The last entry of FSliders is the running ramp, which PublishRunningRamp hands to the TRampChain
 * so that an armed fade-out started by a mix-time sync can read its level. ApplyOverlays adds bed,
 * voiceover, auto intro and start delay in that order, then ApplyDuckEnvelope places the overlays
 * and shapes the music under them once the source's mixer start is final.
 */
#include "audio/engine/audio_enginebass.h"

#include "audio/engine/audio_preamp.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_files.h"
#include "core/items/ov_audiohelpers.h"
#include "core/items/ov_filetypes.h"
#include "core/items/ov_specialitems.h"
#include "platform/soundlib/soundlib.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>

namespace en = orvanta::engine;

namespace orvanta {

// What the ramp DSP reads and writes; shared with the DSP so it outlives a removal in flight.
struct TRampState
{
    // Sentinels at the two ends of the int64 range, so no real channel frame can be mistaken for
    // "not yet" or "the next block".
    static constexpr std::int64_t kHeld = std::numeric_limits<std::int64_t>::max();
    static constexpr std::int64_t kNow = std::numeric_limits<std::int64_t>::min();

    // FFrames counts interleaved samples (rate times channels), not frames: 500 ms at 48000 Hz
    // stereo gives 48000, and FCurFrame advances once per sample.
    double FStep = 0;
    std::int64_t FCurFrame = 0;
    std::int64_t FFrames = 1;
    double FStartValue = 0;
    TCrossfadeCurveShape FCurve = csLine;
    bool FDone = false;
    // Atomic because the main thread reads it through Value() and CurrentRampValue while the DSP
    // writes it.
    std::atomic<float> Value{0};
    bool Reverse = false;
    HWND Wnd = 0;
    TSliderDSPData *Owner = nullptr; // named in the notice when done, never dereferenced here
    std::uint32_t Rate = 0, Channels = 0;
    // A fade-out that pauses its channel; set before the chain publishes the ramp.
    bool PausesChannel = false;
    // Channel frame of the first sample the ramp acts on (kNow: the next block; kHeld: not yet), and of the
    // first sample it no longer acts on (kHeld: none; kNow: at once).
    std::atomic<std::int64_t> StartAt{kNow};
    std::atomic<std::int64_t> EndAt{kHeld};
    bool FStarted = false; // the DSP's
    // An armed fade-out: starts from the value of the chain's running ramp, over DurationMs.
    std::shared_ptr<TRampChain> Chain;
    std::atomic<int> DurationMs{0};
    std::atomic<float> FromValue{-1}; // started from the main thread: its start value

    // For a linear fade-out from 0.8 over 500 ms at 48000 Hz stereo, FFrames is 48000 and FStep is
    // -0.8/48000, so 0 is reached on the last sample; the curves ignore FStep and use x = t/N.
    void Setup(double AStart, int ADuration)
    {
        FStartValue = AStart;
        Value.store(float(AStart), std::memory_order_relaxed);
        // The floor of 1 keeps the divisions below finite when the duration or the rate is 0.
        FFrames = std::max<std::int64_t>(1, std::llround(ADuration / 1000.0 * Rate * Channels));
        if (FCurve == csLine)
            FStep = Reverse ? -AStart / double(FFrames) : (1 - AStart) / double(FFrames);
        else
            FStep = 1.0 / double(FFrames);
    }

    // The armed fade-out starts at AFrame: from the running ramp's value, which it replaces when that is a
    // pause ramp (as starting a fade-out on the main thread cancels the pause ramps).
    void Begin(std::int64_t AFrame)
    {
        // A non-negative FromValue was stored by StartNow; otherwise the value comes from the
        // running ramp, or 1.0 when there is none.
        double start = FromValue.load(std::memory_order_relaxed);
        TRampState *r = Chain->Running.load(std::memory_order_acquire);
        if (start < 0)
            start = r && r != this ? r->Value.load(std::memory_order_relaxed) : 1.0;
        // Only a ramp that pauses its channel is cut off at AFrame; any other running ramp keeps
        // acting.
        if (r && r != this) {
            if (r->PausesChannel)
                r->EndAt.store(AFrame, std::memory_order_relaxed);
        }
        Setup(start, DurationMs.load(std::memory_order_relaxed));
    }

    // dspBlockFrame gives the channel frame of the block's first frame (negative when unknown).
    // With StartAt 1000, block 960 and 512 frames, from is 40; with StartAt 1500 the whole block
    // is skipped, since 1500 >= 1472.
    void process(float *AFrames, std::uint32_t AFrameCount, std::uint32_t ACh)
    {
        const std::int64_t block = sl::dspBlockFrame();
        std::int64_t from = 0, to = AFrameCount;
        if (!FStarted) {
            const std::int64_t at = StartAt.load(std::memory_order_acquire);
            if (at == kHeld)
                return;
            if (at != kNow && block >= 0) {
                if (at >= block + to)
                    return;
                from = std::max<std::int64_t>(0, at - block);
            }
            FStarted = true;
            if (Chain)
                Begin(block >= 0 ? block + from : kNow);
        }
        // With EndAt 1200 and block 960, only frames before 240 are ramped; a block wholly past
        // the end passes through untouched.
        const std::int64_t end = EndAt.load(std::memory_order_relaxed);
        if (end != kHeld) {
            if (block < 0 || end <= block + from)
                return;
            to = std::min<std::int64_t>(to, end - block);
        }
        // Samples are interleaved, so the offset and the count are both multiplied by the channel
        // count.
        run(AFrames + from * ACh, std::uint32_t((to - from) * ACh));
    }

    // Once done, a fade-out keeps writing silence until RampDone removes the DSP; a finished
    // fade-in leaves samples as they are.
    void run(float *s, std::uint32_t n)
    {
        if (FDone) {
            if (Reverse)
                std::fill(s, s + n, 0.0f);
            return;
        }
        float value = Value.load(std::memory_order_relaxed);
        // A ramp already at its end value (say, a fade-in started at 1) finishes at once, so the
        // engine still gets its notice.
        if ((!Reverse && value >= 1.0f) || (Reverse && value <= 0.0f)) {
            finish(s, n, value);
            return;
        }
        const double S = FStartValue;
        const double N = double(FFrames);
        for (std::uint32_t i = 0; i < n; ++i) {
            // The ramp ends on its own sample, not with the block: past its end a curve turns back.
            if (FCurFrame > FFrames) {
                finish(s + i, n - i, Reverse ? 0.0f : 1.0f);
                return;
            }
            // Each sample is scaled before the value advances, so the channels of one frame get
            // slightly different values.
            s[i] = float(double(s[i]) * value);
            const double t = double(FCurFrame);
            const double x = std::clamp(t / N, 0.0, 1.0);
            double v = value;
            switch (FCurve) {
            case csLine:
                // At t = FFrames this reaches exactly 1 (forward) or 0 (reverse).
                v = S + FStep * t;
                break;
            case csParabolaDown:
                // Forward rises fast, then flattens: with S=0.5 and x=0.5 it gives 1-0.5*0.25 =
                // 0.875; reverse falls slowly at first, from S to 0.
                v = Reverse ? S - S * x * x : 1 - (1 - S) * (x - 1) * (x - 1);
                break;
            case csParabolaUp:
                // The mirror shapes: reverse drops fast (S=0.8, x=0.5 gives 0.2); forward rises
                // slowly at first.
                v = Reverse ? S * (x - 1) * (x - 1) : S + (1 - S) * x * x;
                break;
            }
            // The clamp keeps rounding from taking the gain outside 0..1.
            value = float(std::clamp(v, 0.0, 1.0));
            FCurFrame = FCurFrame + 1;
        }
        Value.store(value, std::memory_order_relaxed);
    }

    // The ramp is over: the rest of the block at the end value, and the engine told once.
    void finish(float *s, std::uint32_t n, float AValue)
    {
        // FDone is set first, so later blocks take the early branch in run. Wnd stays 0 for an
        // inert ramp, which therefore never posts.
        FDone = true;
        if (Reverse)
            std::fill(s, s + n, 0.0f);
        Value.store(AValue, std::memory_order_relaxed);
        if (Wnd)
            orvanta::PostEngineNotice(Wnd, en::TNotice(en::TRampDone{Owner}));
    }
};

// Only a swap from kHeld succeeds, so whichever of the sync or StartNow comes first fixes the
// start; the other gets false. A negative frame becomes kNow.
bool StartRampAt(TRampState &AState, std::int64_t AFrame)
{
    std::int64_t held = TRampState::kHeld;
    return AState.StartAt.compare_exchange_strong(held, AFrame < 0 ? TRampState::kNow : AFrame,
                                                  std::memory_order_acq_rel);
}

// Adds a block's duration to its event's total; raises the notice once the limit is passed.
struct TDurationWatch
{
    // Compared with the running total, which counts seconds.
    double FLimit = 0;
    // One total per event ID, shared by every watch of that event, so several plays add up.
    std::atomic<double> *FTotal = nullptr;
    HWND FWnd = 0;
    double FSecondsPerFrame = 0;
    std::atomic<bool> FDone{false};
};

namespace {
// Guards gTotals only; the totals themselves are atomics.
std::mutex gTotalsLock;
// Entries are never removed, so the DSPs hold stable pointers to them.
std::map<int, std::unique_ptr<std::atomic<double>>> gTotals;

// The first use of an ID inserts an empty slot and fills it with a zero total; the unique_ptr
// keeps the returned pointer stable as the map grows.
std::atomic<double> *totalOf(int AEventID)
{
    std::lock_guard g(gTotalsLock);
    auto &slot = gTotals[AEventID];
    if (!slot)
        slot = std::make_unique<std::atomic<double>>(0.0);
    return slot.get();
}
} // namespace

// Also creates the total when the event has none yet.
void ResetDurationLimit(int AEventID)
{
    totalOf(AEventID)->store(0.0);
}

double DurationLimitTotal(int AEventID)
{
    return totalOf(AEventID)->load();
}

} // namespace orvanta

// Value and Reverse are set even for an inert ramp, so Value() returns AStart while Active() stays
// false.
TSliderDSPData::TSliderDSPData(double AStart, int ADuration, bool AReverse, orvanta::HWND AWnd, std::uint32_t AChan,
                               const sl::ChannelInfo &AChanInfo, TCrossfadeCurveShape ACurve, bool AStopOnFadeOutEnd,
                               std::shared_ptr<orvanta::TRampChain> AArmedIn)
    : FState(std::make_shared<orvanta::TRampState>()), FStopOnFadeOutEnd(AStopOnFadeOutEnd)
{
    auto &st = *FState;
    st.Value = float(AStart);
    st.Reverse = AReverse;
    // A fade-out that does not end playback is a pause ramp; CancelPauseRamps and Begin pick these
    // out.
    st.PausesChannel = AReverse && !AStopOnFadeOutEnd;
    if (AChanInfo.rate == 0)
        return; // inert: no fade, no notice
    st.Rate = AChanInfo.rate;
    st.Channels = AChanInfo.channels;
    st.FCurve = ACurve;
    // Called after Rate and Channels are set, since FFrames depends on them.
    st.Setup(AStart, ADuration);
    // An armed ramp waits at kHeld and touches no sample; DurationMs is kept so Begin can set it
    // up again from the value it finds at its start.
    if (AArmedIn) {
        st.Chain = std::move(AArmedIn);
        st.DurationMs = ADuration;
        st.StartAt = orvanta::TRampState::kHeld;
    }
    st.Wnd = AWnd;
    st.Owner = this;
    FChan = AChan;
    // The lambda holds its own shared_ptr, so the state outlives this object while a removal is in
    // flight.
    auto state = FState;
    FDSPHandle = sl::channelSetDsp(
        AChan, [state](sl::Handle, sl::Handle, float *s, std::uint32_t f, std::uint32_t c) { state->process(s, f, c); },
        1);
}

TSliderDSPData::~TSliderDSPData()
{
    Stop();
}

// Zeroing the handle makes a second Stop do nothing; after ForgetChannel no removal is attempted,
// since Active() is false.
void TSliderDSPData::Stop()
{
    if (Active())
        sl::channelRemoveDsp(FChan, FDSPHandle);
    FDSPHandle = 0;
}

double TSliderDSPData::Value() const
{
    return FState->Value.load();
}

bool TSliderDSPData::Reverse() const
{
    return FState->Reverse;
}

void TSliderDSPData::SetArmedDuration(int ADuration)
{
    FState->DurationMs.store(ADuration);
}

// FromValue is stored before the swap so Begin sees it; if the sync started the ramp first, this
// returns false and the ramp keeps the level it took from the chain.
bool TSliderDSPData::StartNow(double AStart)
{
    if (Started())
        return false;
    FState->FromValue.store(float(AStart), std::memory_order_relaxed);
    return orvanta::StartRampAt(*FState, -1);
}

bool TSliderDSPData::Started() const
{
    return FState->StartAt.load() != orvanta::TRampState::kHeld;
}

// Keep holds every published state, so the raw pointer in Running stays valid after its slider is
// erased. The armed ramp is left out, since keeping it would make chain and state hold each other.
void orvanta::TRampChain::Publish(const TSliderDSPData *ARunning)
{
    const std::shared_ptr<TRampState> *state = ARunning ? &ARunning->State() : nullptr;
    // The armed fade-out is not kept: it holds the chain, and nothing reads it through the chain but itself.
    if (state && !(*state)->Chain && std::find(Keep.begin(), Keep.end(), *state) == Keep.end())
        Keep.push_back(*state);
    Running.store(state ? state->get() : nullptr, std::memory_order_release);
}

// The last slider is the running ramp; a stopped or inert one yields ADefault (-1 from GetVolume).
double TPlaybackEngineBass::CurrentRampValue(double ADefault) const
{
    if (!FSliders.empty() && FSliders.back()->Active())
        return FSliders.back()->Value();
    return ADefault;
}

void TPlaybackEngineBass::PublishRunningRamp()
{
    FRampChain->Publish(!FSliders.empty() && FSliders.back()->Active() ? FSliders.back().get() : nullptr);
}

// Erasing from the back keeps the remaining indices valid; destroying a slider removes its DSP.
// Only pause ramps go, because others keep the default StopOnFadeOutEnd of true.
void TPlaybackEngineBass::CancelPauseRamps()
{
    for (int i = int(FSliders.size()) - 1; i >= 0; --i)
        if (!FSliders[size_t(i)]->StopOnFadeOutEnd())
            FSliders.erase(FSliders.begin() + i);
    PublishRunningRamp();
}

static TCrossfadeCurveShape crossfadeCurve()
{
    return PlayerIni ? PlayerIni->CrossfadeCurve : csParabolaDown;
}

// The level is read before the pause ramps are cancelled, so a fade-in that interrupts a pause
// continues from where the fade-out had got to. A zero duration just cancels them.
void TPlaybackEngineBass::StartFadeIn(int ADuration)
{
    const double s = CurrentRampValue(0);
    CancelPauseRamps();
    if (ADuration <= 0)
        return;
    FSliders.push_back(
        std::make_unique<TSliderDSPData>(s, ADuration, false, IntWnd(), Stream(), FChanInfo, crossfadeCurve()));
    PublishRunningRamp();
}

// True when the engine mixer has no sources left, or when Stream() is no longer a valid handle.
bool TPlaybackEngineBass::NothingLeftToFade() const
{
    if (FMixer && sl::mixerSourceCount(FMixer) == 0 && sl::lastError() == sl::Error::Ok)
        return true;
    sl::channelState(Stream());
    return sl::lastError() == sl::Error::Handle;
}

// With nothing left to play, a stopping fade-out is skipped and the end is reported directly. A
// negative duration becomes 0, a ramp one sample long.
void TPlaybackEngineBass::StartFadeOut(int ADuration, bool AStopAtEnd)
{
    const double s = CurrentRampValue(1);
    CancelPauseRamps();
    if (AStopAtEnd && NothingLeftToFade()) {
        orvanta::PostEngineNotice(IntWnd(), en::TNotice(en::TEndDue{}));
        return;
    }
    FSliders.push_back(std::make_unique<TSliderDSPData>(s, std::max(ADuration, 0), true, IntWnd(), Stream(), FChanInfo,
                                                        crossfadeCurve(), AStopAtEnd));
    PublishRunningRamp();
}

// At most one armed ramp, and none once the mark has fired; its start value of 1.0 is replaced in
// Begin.
void TPlaybackEngineBass::ArmFadeOut()
{
    if (FArmedFadeOut || FFadeOutSyncCalled || !Stream())
        return;
    FArmedFadeOut = std::make_unique<TSliderDSPData>(1.0, GetTimeMark(tmFadeOutDuration), true, IntWnd(), Stream(),
                                                     FChanInfo, crossfadeCurve(), true, FRampChain);
}

// The flag makes a second call do nothing. Without a usable armed ramp (none armed, or inert for a
// zero rate) a plain fade-out is started instead.
void TPlaybackEngineBass::FadeOutAtMark()
{
    if (FFadeOutSyncCalled)
        return;
    FFadeOutSyncCalled = true;
    if (!FArmedFadeOut || !FArmedFadeOut->Active()) {
        StartFadeOut(GetTimeMark(tmFadeOutDuration), true);
        return;
    }
    // Normally the sync started it on the mark's sample already; this only catches a mark without one.
    FArmedFadeOut->StartNow(CurrentRampValue(1));
    // Cancelled after StartNow, so the level handed to it still reflects any pause ramp.
    CancelPauseRamps();
    if (NothingLeftToFade()) {
        orvanta::PostEngineNotice(IntWnd(), en::TNotice(en::TEndDue{}));
        return;
    }
    // Moving it into FSliders makes it the running ramp and lets RampDone find it.
    FSliders.push_back(std::move(FArmedFadeOut));
    PublishRunningRamp();
}

// Pointers are only compared, so a notice for a ramp that was erased meanwhile is ignored.
void TPlaybackEngineBass::RampDone(TSliderDSPData *ARamp)
{
    auto it = std::find_if(FSliders.begin(), FSliders.end(), [ARamp](const auto &r) { return r.get() == ARamp; });
    if (it == FSliders.end())
        return;
    // Act before removing the DSP: until then the finished fade-out keeps the channel silent.
    if (ARamp->Reverse() && ARamp->Value() <= 0) {
        if (ARamp->StopOnFadeOutEnd()) {
            DoEnd();
        } else if (ARamp->Chan()) {
            sl::mixerSourceFlags(ARamp->Chan(), sl::SourceFlag::Paused, sl::SourceFlag::Paused);
        }
    }
    // The slider stays in FSliders but becomes inactive, so CurrentRampValue falls back to its
    // default.
    ARamp->Stop();
    PublishRunningRamp();
}

// Copies the main preamp's mixed level into Gain2 of each overlay preamp, so overlays follow the
// track's level.
void TPlaybackEngineBass::PreampChanged()
{
    const double l = FPreamp->GetLevelForMixed();
    for (auto *p : {FAJPreamp.get(), FVOPreamp.get(), FBedPreamp.get()})
        if (p)
            p->SetByIndex(TPreampValues::Gain2, l);
}

// The order matters: overlays may delay the source via PlaceSource, a start delay then sets it
// again, and the duck envelope needs the final FSourceStartMs.
void TPlaybackEngineBass::ApplyOverlays()
{
    if (GetKind() == pkVideo)
        return;
    FDucks.clear();
    FSourceStartMs = 0;
    ApplyBed();
    ApplyVoiceover();
    ApplyAutoIntro();
    ApplyStartDelay();
    ApplyDuckEnvelope();
}

// The bed loops, and lengthBytes bounds it to the playback end position. The error code is read
// before the stream is freed.
void TPlaybackEngineBass::ApplyBed()
{
    if (!FBed.Enabled || FBed.FN.isEmpty())
        return;
    const sl::Handle s = sl::streamCreateFile(FBed.FN.toStdString(), 0, 0,
                                              sl::StreamFlag::Decode | sl::StreamFlag::Float | sl::StreamFlag::Loop);
    if (!s)
        return;
    EnsureMixer();
    FBedPreamp = std::make_shared<TPreampValues>();
    FBedPreamp->SetByIndex(TPreampValues::Gain, FBed.Level);
    PreampChanged();
    AddPreampDsp(s, FBedPreamp, 0);
    sl::SourceOptions o;
    o.flags = sl::SourceFlag::AutoFree;
    o.lengthBytes = MixerBytes(GetPlaybackEndPos());
    if (!sl::mixerAddChannel(FMixer, s, o)) {
        const int code = int(sl::lastError());
        sl::channelFree(s);
        throw EAudioException(code);
    }
}

// Skipped when inserts are off, no item, a negative insert position, unparsable params,
// voicetracking now, or a draw above Probability (30 plays on draws 1..30 of 100).
void TPlaybackEngineBass::ApplyVoiceover()
{
    if (!VoiceInsertsOn || !FItem || FItem->VoiceIns < 0)
        return;
    TVIParams vi;
    if (!ParseVIParams(FItem->VoiceInsParams, vi))
        return;
    if (FPlayback && FPlayback->VoicetrackNow())
        return;
    if (int(QRandomGenerator::global()->bounded(1, 101)) > vi.Probability)
        return;
    QString file = vi.Path;
    if (QFileInfo(vi.Path).isDir()) {
        const QStringList files =
            GetFilesInFolder(vi.Path, false, [](const QString &f) { return IsPlayableSearchRec(QFileInfo(f)); });
        if (files.isEmpty())
            return;
        file = files.at(int(QRandomGenerator::global()->bounded(qsizetype(files.size()))));
    }
    const sl::Handle s = sl::streamCreateFile(file.toStdString(), 0, 0, sl::StreamFlag::Decode | sl::StreamFlag::Float);
    if (!s)
        return;
    FVOPos = FItem->VoiceIns;
    FVOLen = int(std::lround(sl::channelBytesToSeconds(s, sl::channelLength(s)) * 1000.0));
    // Position 1 makes the insert end at VoiceIns: VoiceIns 20000 with a 5000 ms file starts at
    // 15000.
    if (vi.Position == 1)
        FVOPos -= FVOLen;
    const int cueIn = GetTimeMark(tmCueIn);
    // Both tests mean the insert would end before cue-in; it is then dropped.
    if ((vi.Position == 1 && FItem->VoiceIns < cueIn) || (vi.Position == 0 && FItem->VoiceIns + FVOLen < cueIn)) {
        sl::channelFree(s);
        FVOPos = 0;
        FVOLen = 0;
        return;
    }
    FVOPreamp = std::make_shared<TPreampValues>();
    PreampChanged();
    AddPreampDsp(s, FVOPreamp, 2);
    FVOChan = s;
    ScheduleOverlay(s, FVOPos, FVOLen, false);
}

// The overlay ends at Pos; StartAt first turns a position counted from the intro's start into its
// end, once, by clearing the flag. An intro ending before cue-in is dropped.
void TPlaybackEngineBass::ApplyAutoIntro()
{
    if (!FAutoIntro.Enabled)
        return;
    const sl::Handle s =
        sl::streamCreateFile(FAutoIntro.FN.toStdString(), 0, 0, sl::StreamFlag::Decode | sl::StreamFlag::Float);
    if (!s)
        return;
    FAJLen = int(std::lround(sl::channelBytesToSeconds(s, sl::channelLength(s)) * 1000.0));
    if (FAutoIntro.StartAt) {
        FAutoIntro.SetPos(FAJLen + FAutoIntro.Pos);
        FAutoIntro.StartAt = false;
    }
    const std::int64_t e = FAutoIntro.Pos;
    if (e < GetTimeMark(tmCueIn)) {
        sl::channelFree(s);
        FAJLen = 0;
        return;
    }
    FAJPreamp = std::make_shared<TPreampValues>();
    double g = 0;
    if (PlayerIni && GetEntryReplayGain(FAutoIntro.T, PlayerIni->ReplayGainType, PlayerIni->ReplayGainPreampRG,
                                        PlayerIni->ReplayGainPreampNoRG, g))
        FAJPreamp->SetByIndex(TPreampValues::ReplayGain, g);
    FAJPreamp->SetByIndex(TPreampValues::TagLevel, FAutoIntro.T.Level);
    PreampChanged();
    AddPreampDsp(s, FAJPreamp, 2);
    FAJChan = s;
    // An end at 8000 with a 3000 ms intro starts the overlay at track 5000.
    ScheduleOverlay(s, e - FAJLen, FAJLen, true);
    FAJPosStart = e - FAJLen;
}

// An overlay starting at or before cue-in delays the track by the gap: cue-in 2000 and APos -1000
// put the source at mixer 3000 ms, with the overlay at 0.
void TPlaybackEngineBass::ScheduleOverlay(std::uint32_t AChan, std::int64_t APos, int ALen, bool AIsAutoIntro)
{
    EnsureMixer();
    const int cueIn = GetTimeMark(tmCueIn);
    const bool atOnce = cueIn >= APos;
    if (atOnce)
        PlaceSource(std::abs(APos - cueIn));
    // The overlay's place in the engine mixer is fixed once every offset is known (ApplyDuckEnvelope).
    FDucks.push_back({APos, ALen, AIsAutoIntro});
    Q_UNUSED(AChan);
}

// The source is removed and added again with a start offset, so a second call replaces the first
// placement.
void TPlaybackEngineBass::PlaceSource(std::int64_t AStartMs)
{
    FSourceStartMs = AStartMs;
    sl::mixerRemoveChannel(FStream);
    // The track starts at its sample; its own fade-in is what softens it.
    sl::SourceOptions o;
    o.flags = sl::SourceFlag::AutoFree | sl::SourceFlag::NoRampIn;
    o.startBytes = MixerBytes(AStartMs);
    if (!sl::mixerAddChannel(FMixer, FStream, o))
        throw EAudioException(int(sl::lastError()));
}

namespace {
// Start silence of a start delay: ABytes of zeros, then the end.
sl::Handle silenceOf(std::int64_t ABytes)
{
    // The counter is shared with the callback; counts are cut to whole 8-byte stereo float frames,
    // and the end flag goes with the last chunk. 1000 ms gives 352800 bytes.
    auto left = std::make_shared<std::int64_t>(ABytes);
    return sl::streamCreate(44100, 2, sl::StreamFlag::Decode | sl::StreamFlag::Float,
                            [left](void *buf, std::uint32_t bytes) -> std::uint32_t {
                                const auto n = std::uint32_t(std::min<std::int64_t>(*left, bytes)) & ~7u;
                                std::memset(buf, 0, n);
                                *left -= n;
                                return *left <= 0 ? (n | sl::StreamProcEnd) : n;
                            });
}
} // namespace

// The source waits FStartDelay ms in the mixer behind silence of the same length; when the silence
// channel is freed after its end, a sync posts TStartSilenceEnd.
void TPlaybackEngineBass::ApplyStartDelay()
{
    if (FStartDelay <= 0)
        return;
    FSilenceNow = true;
    EnsureMixer();
    PlaceSource(FStartDelay);
    const std::int64_t bytes = std::int64_t(std::llround(FStartDelay / 1000.0 * 44100)) * 8;
    const sl::Handle silence = silenceOf(bytes);
    if (!silence)
        throw EAudioException(int(sl::lastError()));
    const orvanta::HWND wnd = IntWnd();
    sl::channelSetSync(silence, sl::SyncType::Free, 0, 0,
                       [wnd](sl::Handle, sl::Handle, std::uint32_t) { orvanta::PostEngineNotice(wnd, en::TNotice(en::TStartSilenceEnd{})); });
    sl::SourceOptions o;
    o.flags = sl::SourceFlag::AutoFree;
    if (!sl::mixerAddChannel(FMixer, silence, o)) {
        const int code = int(sl::lastError());
        sl::channelFree(silence);
        throw EAudioException(code);
    }
    FSilenceChan = silence;
}

// Attenuation comes from dB (default -4). An overlay not at once starts at FSourceStartMs + Start
// - cueIn: source at 0, cue-in 1000 and Start 6000 give mixer 5000 ms.
void TPlaybackEngineBass::ApplyDuckEnvelope()
{
    if (FDucks.empty())
        return;
    const int cueIn = GetTimeMark(tmCueIn);
    const double att = DBToAmp(PlayerIni ? PlayerIni->MusicAttForVT : -4);
    const double fade = PlayerIni ? PlayerIni->MusicAttForVTFade : 600;
    struct TSpan
    {
        double s, e;
        bool atOnce;
    };
    std::vector<TSpan> spans;
    std::vector<double> points{0};
    for (const TDuck &d : FDucks) {
        const bool atOnce = cueIn >= d.Start;
        const double start = atOnce ? 0.0 : double(FSourceStartMs + d.Start - cueIn);
        const sl::Handle ch = d.IsAutoIntro ? FAJChan : FVOChan;
        sl::SourceOptions o;
        o.flags = sl::SourceFlag::AutoFree;
        o.startAtBytes = MixerBytes(std::int64_t(start));
        if (!sl::mixerAddChannel(FMixer, ch, o))
            throw EAudioException(int(sl::lastError()));
        if (d.IsAutoIntro) {
            const int fin = PlayerIni ? PlayerIni->AutoIntroFadeIn : 150;
            const int fout = PlayerIni ? PlayerIni->AutoIntroFadeOut : 200;
            // The intro fades in over fin ms (50 when non-positive), holds, and fades out over its
            // last fout ms.
            const std::vector<sl::EnvelopeNode> env{{0, 0.0f},
                                                    {MixerBytes(fin <= 0 ? 50 : fin), 1.0f},
                                                    {MixerBytes(std::max<std::int64_t>(0, d.Len - fout)), 1.0f},
                                                    {MixerBytes(d.Len), 0.0f}};
            if (!sl::mixerSetEnvelope(ch, env))
                throw EAudioException(int(sl::lastError()));
        }
        const TSpan sp{start, start + d.Len, atOnce};
        spans.push_back(sp);
        // The gain changes slope only at these points; 0 is always kept as the first node.
        for (double p : {sp.s, sp.s + fade, sp.e - fade, sp.e})
            if (p > 0)
                points.push_back(p);
    }
    // Music under the overlays: down over the fade when one starts, back up over the fade before it ends.
    auto gain = [&](double t) {
        double g = 1.0;
        for (const TSpan &sp : spans) {
            double down = sp.atOnce || t >= sp.s + fade ? att : t <= sp.s ? 1.0 : 1.0 + (att - 1.0) * (t - sp.s) / fade;
            double up = t <= sp.e - fade ? att : t >= sp.e ? 1.0 : att + (1.0 - att) * (t - (sp.e - fade)) / fade;
            g = std::min(g, std::max(down, up));
        }
        return g;
    };
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    std::vector<sl::EnvelopeNode> nodes;
    // Nodes are placed relative to the source's start, as the envelope is on FStream; earlier
    // points are dropped except the first, which becomes a node at 0 with the gain at the source's
    // start.
    for (double p : points) {
        const double rel = p - double(FSourceStartMs);
        if (rel < 0 && p != points.front())
            continue;
        nodes.push_back({MixerBytes(std::int64_t(std::max(0.0, rel))), float(gain(std::max(p, double(FSourceStartMs))))});
    }
    sl::mixerSetEnvelope(FStream, nodes);
}

// -1 without a running intro; otherwise the ms until it starts, never negative.
std::int64_t TPlaybackEngineBass::GetAJBeforeStart() const
{
    if (!FAJChan || sl::channelState(FAJChan) == sl::ChannelState::Stopped)
        return -1;
    return std::max<std::int64_t>(0, FAJPosStart - GetPlaybackPos());
}

// -1 when no intro is in a mixer or its position fails; otherwise its length minus the ms played.
std::int64_t TPlaybackEngineBass::GetAJRemain() const
{
    if (!FAJChan || sl::mixerOf(FAJChan) == 0)
        return -1;
    const std::int64_t p = sl::channelPosition(FAJChan);
    if (p < 0)
        return -1;
    return FAJLen - std::int64_t(sl::channelBytesToSeconds(FAJChan, p) * 1000.0);
}

// The event ID is kept even without a stream. The priority-0 DSP leaves samples untouched and adds
// each block's seconds to the shared total: 1024 frames at 48000 Hz add about 0.0213 s. FDone
// limits each watch to one notice.
void TPlaybackEngineBass::SetDurationLimit(int AEventID, int ADurationLimit)
{
    FDurationLimitEventId = AEventID;
    if (!FStream)
        return;
    auto w = std::make_shared<orvanta::TDurationWatch>();
    w->FLimit = ADurationLimit;
    w->FTotal = orvanta::totalOf(AEventID);
    w->FWnd = IntWnd();
    w->FSecondsPerFrame = FChanInfo.rate ? 1.0 / FChanInfo.rate : 0.0;
    FDurationLimitData = w;
    sl::channelSetDsp(
        FStream,
        [w](sl::Handle, sl::Handle, float *, std::uint32_t frames, std::uint32_t) {
            if (w->FDone.load(std::memory_order_relaxed))
                return;
            const double add = frames * w->FSecondsPerFrame;
            const double total = w->FTotal->fetch_add(add) + add;
            if (total > w->FLimit) {
                w->FDone.store(true);
                orvanta::PostEngineNotice(w->FWnd, en::TNotice(en::TDurationLimitReached{}));
            }
        },
        0);
}
