#pragma once

// The concrete engines: one source opened as a decoding stream, optionally inside a small mixer of its
// own (for overlays and start delays), gain stages and ramps as DSPs, and marks as syncs. Callbacks only
// queue notices (PostEngineNotice); the engine's window hands them to the engine on the main thread.

#include "audio/engine/audio_engine.h"
#include "audio/engine/engine_notices.h"
#include "platform/soundlib/sl_types.h"

#include <atomic>
#include <memory>
#include <vector>

class TSliderDSPData;

namespace orvanta {
struct TRampState;
struct TCueGate;
struct TDurationWatch;

// Names the engine's running ramp to a fade-out armed at a mark, which starts from its value on the audio
// thread. Every state it named stays alive with it, so that thread never reads a freed one.
struct TRampChain
{
    std::atomic<TRampState *> Running{nullptr};
    std::vector<std::shared_ptr<TRampState>> Keep; // main thread only
    void Publish(const TSliderDSPData *ARunning);
};

// Starts an armed ramp from channel frame AFrame (negative: with the next block); false when it had
// started already. Lock-free, for mix-time syncs.
bool StartRampAt(TRampState &AState, std::int64_t AFrame);
} // namespace orvanta

// One volume ramp (fade) on one channel, run by a DSP. An armed ramp (AArmedIn set) is a fade-out that waits
// on its channel until it is started at a frame, then runs from the value of the chain's running ramp.
class TSliderDSPData
{
public:
    TSliderDSPData(double AStart, int ADuration, bool AReverse, orvanta::HWND AWnd, std::uint32_t AChan,
                   const sl::ChannelInfo &AChanInfo, TCrossfadeCurveShape ACurve, bool AStopOnFadeOutEnd = true,
                   std::shared_ptr<orvanta::TRampChain> AArmedIn = nullptr);
    ~TSliderDSPData();
    TSliderDSPData(const TSliderDSPData &) = delete;
    TSliderDSPData &operator=(const TSliderDSPData &) = delete;

    bool Active() const { return FChan != 0 && FDSPHandle != 0; }
    void Stop();
    // The engine freed its channels: the ramp no longer touches the handle.
    void ForgetChannel() { FChan = 0; }
    std::uint32_t Chan() const { return FChan; }
    double Value() const;
    bool Reverse() const;
    bool StopOnFadeOutEnd() const { return FStopOnFadeOutEnd; }
    const std::shared_ptr<orvanta::TRampState> &State() const { return FState; }
    // Armed ramps: the length it will run once started; starting it with the next block from AStart (false
    // when it had started already); whether it started.
    void SetArmedDuration(int ADuration);
    bool StartNow(double AStart);
    bool Started() const;

private:
    std::shared_ptr<orvanta::TRampState> FState;
    std::uint32_t FDSPHandle = 0;
    std::uint32_t FChan = 0;
    bool FStopOnFadeOutEnd = true;
};

class TPlaybackEngineBass : public TPlaybackEngine
{
public:
    // How far ahead of its mark the mix event is posted.
    static constexpr int kMixLeadMs = 500;

    TPlaybackEngineBass(const QString &AFN, std::uint32_t AMixer);
    ~TPlaybackEngineBass() override;

    void SetTimeMark(TTimeMarkType AIndex, int Value) override;
    std::int64_t GetAJBeforeStart() const override;
    std::int64_t GetAJRemain() const override;
    void InitPlayback() override;
    void Play() override;
    void Stop() override;
    void FadeIn() override;
    void FadeOut() override;
    void Pause(int AFadeLen) override;
    void Unpause(int AFadeLen) override;
    int GetPlaybackPos() const override;
    void SetPlaybackPos(int Value) override;
    int GetPlaybackLen() const override { return FLength; }
    double GetVolume() const override { return CurrentRampValue(-1); }
    void ProcessTimeMarks() override;
    void SetDurationLimit(int AEventID, int ADurationLimit) override;
    std::uint32_t StreamHandle() const override { return Stream(); }

    std::uint32_t Stream() const { return FMixer ? FMixer : FStream; }
    std::uint32_t SourceStream() const { return FStream; }
    orvanta::HWND IntWnd() const;

    void StartFadeIn(int ADuration);
    void StartFadeOut(int ADuration, bool AStopAtEnd);
    double CurrentRampValue(double ADefault) const;
    void CancelPauseRamps();
    // The fade-out of the fade-out mark: takes over the ramp armed at the mark.
    void FadeOutAtMark();

    // True while engine messages are on their way to the main thread.
    static bool CheckQueuedEvents();

protected:
    virtual std::int64_t GetPosAdjust() const { return 0; }
    virtual void DoEnd();
    virtual void DoMix();
    virtual void FreeStreams();
    // Opens the source: sets FStream (0 on failure) and FLength.
    virtual void DoCreate() = 0;
    virtual int GetLastError() const;

    void Notice(const orvanta::engine::TNotice &ANotice);
    void SetAllSyncs();
    void RemoveSyncs();
    void EnsureMixer();
    bool IsWithoutDuration() const;
    std::int64_t MsToStreamBytes(std::int64_t AMs) const;
    // Repositions the cue-out gate after the source moved to AStreamBytes.
    void GateMoved(std::int64_t AStreamBytes);
    void SetEndSync();

    sl::ChannelInfo FChanInfo;
    std::uint32_t FStream = 0;
    std::uint32_t FMixer = 0;
    int FLength = 0;
    bool FNoDuration = false;

private:
    void SetCueOutSync();
    void SetMixSync();
    void SetFadeOutSync();
    void SetOutroSync();
    std::uint32_t SetPosSync(std::int64_t AMs, orvanta::engine::TNotice ANotice);
    std::uint32_t SetMixAheadSync(std::int64_t AMarkMs);
    // Play() queued the source for a later frame that the player mixer has not reached yet.
    bool WaitingForStart() const;
    void RemoveSync(std::uint32_t &AHandle);
    void SeekToCueIn();
    void SmoothSeek(std::int64_t ABytes);
    void ApplyOverlays();
    void ApplyBed();
    void ApplyVoiceover();
    void ApplyAutoIntro();
    void ApplyStartDelay();
    void PlaceSource(std::int64_t AStartMs);
    std::uint32_t AddPreampDsp(std::uint32_t AChan, const std::shared_ptr<TPreampValues> &APreamp, int APriority);
    void ScheduleOverlay(std::uint32_t AChan, std::int64_t APos, int ALen, bool AIsAutoIntro);
    void ApplyDuckEnvelope();
    void PreampChanged();
    void RampDone(TSliderDSPData *ARamp);
    void PublishRunningRamp();
    bool NothingLeftToFade() const;
    // The fade-out ramp of the fade-out mark, waiting on Stream() until its sync starts it on the mark's sample.
    void ArmFadeOut();
    int PreloadTime() const;
    bool IsMixDown() const;
    std::int64_t MixerBytes(std::int64_t AMs) const;

    std::unique_ptr<orvanta::TMsgWindow> FIntWnd;
    std::uint32_t FSyncMix = 0, FSyncPreload = 0, FSyncEnd = 0, FSyncCueOut = 0, FSyncFadeOut = 0, FSyncOutro = 0;
    bool FEndSyncCalled = false, FFadeOutSyncCalled = false, FOutroSyncCalled = false, FMixSyncCalled = false,
         FDurationEventCalled = false, FPreloadSyncCalled = false;
    std::vector<std::unique_ptr<TSliderDSPData>> FSliders;
    std::shared_ptr<orvanta::TRampChain> FRampChain = std::make_shared<orvanta::TRampChain>();
    std::unique_ptr<TSliderDSPData> FArmedFadeOut;
    std::uint32_t FVOChan = 0;
    std::shared_ptr<TPreampValues> FVOPreamp;
    std::uint32_t FAJChan = 0;
    int FAJLen = 0;
    std::int64_t FAJPosStart = 0;
    std::shared_ptr<TPreampValues> FAJPreamp;
    bool FRegularSeek = false;
    std::shared_ptr<orvanta::TDurationWatch> FDurationLimitData;
    std::shared_ptr<orvanta::TCueGate> FGate;
    std::uint32_t FSilenceChan = 0;
    // Mixer start of the source inside the engine mixer (ms) and the duck intervals (mixer ms).
    std::int64_t FSourceStartMs = 0;
    struct TDuck
    {
        std::int64_t Start, Len;
        bool IsAutoIntro;
    };
    std::vector<TDuck> FDucks;
};

class TPlaybackEngineFile : public TPlaybackEngineBass
{
public:
    using TPlaybackEngineBass::TPlaybackEngineBass;

protected:
    void DoCreate() override;
};

class TPlaybackEngineDTMF : public TPlaybackEngineBass
{
public:
    using TPlaybackEngineBass::TPlaybackEngineBass;

protected:
    void DoCreate() override;
};

// Reports positions shifted by an offset instead of seeking the source.
class TPlaybackEngineBassCustomSeek : public TPlaybackEngineBass
{
public:
    using TPlaybackEngineBass::TPlaybackEngineBass;
    int GetPlaybackPos() const override;
    void SetPlaybackPos(int Value) override;

protected:
    std::int64_t GetPosAdjust() const override { return FPosAdjust; }
    std::int64_t FPosAdjust = 0;
};

class TPlaybackEnginePause : public TPlaybackEngineBassCustomSeek
{
public:
    using TPlaybackEngineBassCustomSeek::TPlaybackEngineBassCustomSeek;

protected:
    void DoCreate() override;
};

class TNetworkStream;
class QTimer;

// A network stream: the source is a mixer into which the network stream adds its channel once connected.
class TPlaybackEngineURL : public TPlaybackEngineBassCustomSeek
{
public:
    TPlaybackEngineURL(const QString &AFN, std::uint32_t AMixer);
    ~TPlaybackEngineURL() override;

    TPlayerKind GetKind() const override { return pkNetworkStream; }
    void SetPlaybackPos(int Value) override;
    // The player calls it once the stream reports that it is connected.
    void StartChecker();
    bool CheckStream() const;
    QString NSStatus() const;
    QString NSSongTitle() const;
    QString NSStreamName() const;
    int NSErrCode() const;
    QByteArray NSArtwork() const;
    bool SilenceWhileLoading = false;

protected:
    void DoCreate() override;
    void DoEnd() override;
    void DoMix() override;
    void FreeStreams() override;

private:
    void Connect();
    void CheckTimerTick();
    std::unique_ptr<TNetworkStream> FNetworkStream;
    std::unique_ptr<QTimer> FCheckTimer;
    std::uint32_t FLoadingSilence = 0; // sounds while the stream connects
    int FLastErrCode = 0;              // of a stream that failed and is gone
};

// Endless silence (44.1 kHz stereo, decode).
std::uint32_t CreateSilenceStream();

namespace orvanta {
// Starts the summed playing time of a scheduled event's duration limit from 0 (when the event starts again).
void ResetDurationLimit(int AEventID);
double DurationLimitTotal(int AEventID);
} // namespace orvanta
