#pragma once

// The playback engine interface: one engine plays one source into a mixer and fires events at its
// marks; the stream manager is one player's list of engines.

#include "audio/engine/audio_msgthread.h"
#include "audio/engine/audio_trackscanner.h"
#include "core/items/basetype.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TAutoAmp;
class TPreampValues;
class TPlaybackEngine;
class TMicrophoneBase;
class TInputManager;
class TPlaylist;
class TPlayerSettings;

enum TTimeMarkType { tmFadeIn, tmFadeOut, tmFadeOutDuration, tmMix, tmCueIn, tmCueOut, tmLen, tmOutro, tmEndSilence };
enum TPlaybackState { psNone, psPlay, psPause, psEnd };
enum TPlayerKind { pkDefault, pkNetworkStream, pkLineInput, pkVideo };

using TPlaybackEvent = std::function<void(TPlaybackEngine *ASender)>;
using TPlaybackEngineFactory = std::function<TPlaybackEngine *(const QString &AFN, std::uint32_t AMixer)>;
// The hook may replace the engine factory chosen for a file name.
using TStreamEngineGetStreamTypeEvent = std::function<void(const QString &AFN, TPlaybackEngineFactory &AType)>;

namespace orvanta {

// What an engine needs of the player that owns it; the player implements it.
class IEnginePlayer
{
public:
    virtual ~IEnginePlayer() = default;
    virtual HWND Wnd() const = 0;
    virtual bool MixDown() const = 0;
    virtual bool VoicetrackNow() const = 0;
    // ItemId of the current item of the current playlist; -1 without one.
    virtual int CurrentItemId() const = 0;
    virtual double StreamGain() const = 0;
    virtual double StreamVolume() const = 0;
    virtual double StreamMicAtt() const = 0;
    virtual double StreamGainVT() const = 0;
    virtual bool StreamMute() const = 0;
    virtual TMicrophoneBase *Microphone() const = 0;
    // Ramps the VT slider (stage Gain2 of the music engines) from its current value to ATarget dB.
    virtual void StartVTSlider(double ATarget, int ADurationMs) = 0;
    virtual void DoReportEvent(const QString &AText, int AType) = 0;
    // What the special engines read of the player: its playlist, the index of the track started last,
    // its line and microphone inputs and its clock (a date-time).
    virtual TPlaylist *CurrentPlaylist() const { return nullptr; }
    virtual int LastStartedIndex() const { return -1; }
    virtual TInputManager *InputManager() const { return nullptr; }
    virtual double CurrentTime() const;
    // The settings the player's engines read (network options); nullptr: the player settings' defaults.
    virtual const TPlayerSettings *EngineSettings() const { return nullptr; }
};

} // namespace orvanta

class TPlaybackBed
{
public:
    bool Enabled = false;
    QString FN;
    double Level = 0;
    bool IsVTBed = false;
};

class TPlaybackEngine
{
public:
    TPlaybackEngine(const QString &AFN, std::uint32_t AMixer);
    virtual ~TPlaybackEngine();
    TPlaybackEngine(const TPlaybackEngine &) = delete;
    TPlaybackEngine &operator=(const TPlaybackEngine &) = delete;

    virtual int GetTimeMark(TTimeMarkType AIndex) const;
    // Raises for tmEndSilence, which is read only.
    virtual void SetTimeMark(TTimeMarkType AIndex, int Value);
    virtual TPlayerKind GetKind() const { return pkDefault; }
    virtual std::int64_t GetAJBeforeStart() const = 0;
    virtual std::int64_t GetAJRemain() const = 0;
    virtual void InitPlayback() = 0;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual void FadeIn() = 0;
    virtual void FadeOut() = 0;
    virtual void Pause(int AFadeLen) = 0;
    virtual void Unpause(int AFadeLen) = 0;
    virtual int GetPlaybackPos() const = 0;
    virtual void SetPlaybackPos(int Value) = 0;
    virtual int GetPlaybackLen() const = 0;
    virtual int GetPlaybackEndPos() const { return GetTimeMark(tmCueOut); }
    virtual int GetPlaybackMixPos() const { return GetPlaybackLen() - GetTimeMark(tmMix); }
    virtual double GetVolume() const = 0;
    virtual void ProcessTimeMarks() = 0;
    virtual void SetDurationLimit(int AEventID, int ADurationLimit) = 0;
    // The channel that carries the engine's sound (its own mixer or its source); 0 before opening.
    virtual std::uint32_t StreamHandle() const { return 0; }

    void ScanTrack(const TPlaylistEntry &AT, bool ACutSilence);
    orvanta::HWND GetWnd() const;

    TPlaybackState PlaybackState() const { return FPlaybackState; }
    TPreampValues *Preamp() const { return FPreamp.get(); }
    TPreampValues *BedPreamp() const { return FBedPreamp.get(); }
    TAutoAmp *AutoAmp() const { return FAutoAmp.get(); }
    std::uint32_t ErrorCode() const { return FErrorCode; }
    const QString &FN() const { return FFN; }
    int ItemId() const { return FItemId; }
    void SetItemId(int AValue) { FItemId = AValue; }
    const TPlaylistEntry *Item() const { return FItem.get(); }
    void SetItem(const TPlaylistEntry &AItem) { FItem = std::make_unique<TPlaylistEntry>(AItem); }
    bool HasReplayGain() const { return FHasReplayGain; }
    void SetHasReplayGain(bool AValue) { FHasReplayGain = AValue; }
    TPlaybackBed &Bed() { return FBed; }
    std::int64_t VOPos() const { return FVOPos; }
    int VOLen() const { return FVOLen; }
    bool IsVoicetrack() const { return FIsVoicetrack; }
    void SetIsVoicetrack(bool AValue) { FIsVoicetrack = AValue; }
    bool SilenceNow() const { return FSilenceNow; }
    orvanta::IEnginePlayer *Playback() const { return FPlayback; }
    void SetPlayback(orvanta::IEnginePlayer *AValue) { FPlayback = AValue; }
    int DurationLimitEventId() const { return FDurationLimitEventId; }
    int StartDelay() const { return FStartDelay; }
    void SetStartDelay(int AValue) { FStartDelay = AValue; }
    const TAJParams &AutoIntro() const { return FAutoIntro; }
    void SetAutoIntro(const TAJParams &AValue) { FAutoIntro = AValue; }
    bool Loop() const { return FLoop; }
    virtual void SetLoop(bool AValue) { FLoop = AValue; }
    const TTrackScanData &ScanData() const { return FScanData; }
    void SetWnd(orvanta::HWND AWnd) { FWnd = AWnd; }
    // The mix event is posted ahead of the mix mark; this is the absolute frame of the player mixer at which
    // the mark falls (-1: not known, the next item then starts when the event arrives).
    std::int64_t MixTargetFrame() const { return FMixTargetFrame; }
    // Play() starts the source at this absolute frame of the player mixer (-1: at once); a frame already
    // passed starts it at once.
    void SetScheduledStart(std::int64_t AFrame) { FScheduledStart = AFrame; }
    std::int64_t ScheduledStart() const { return FScheduledStart; }

    TPlaybackEvent OnMixEvent;
    TPlaybackEvent OnEndEvent;
    TPlaybackEvent OnOutroEvent;
    TPlaybackEvent OnStartSilenceEnd;
    TPlaybackEvent OnPreloadEvent;
    TPlaybackEvent OnUpdate;
    TPlaybackEvent OnDurationLimit;

protected:
    std::array<int, tmEndSilence> FTimeMarks;
    std::unique_ptr<TAutoAmp> FAutoAmp;
    TPlaybackBed FBed;
    std::shared_ptr<TPreampValues> FPreamp;
    int FStartDelay = 0;
    orvanta::HWND FWnd = 0;
    int FItemId = -1;
    orvanta::IEnginePlayer *FPlayback = nullptr;
    TTrackScanData FScanData;
    bool FHasReplayGain = false;
    TAJParams FAutoIntro;
    std::unique_ptr<TPlaylistEntry> FItem;
    bool FLoop = false;
    bool FIsVoicetrack = false;
    int FDurationLimitEventId = -1;
    std::int64_t FVOPos = 0;
    int FVOLen = 0;
    QString FFN;
    std::uint32_t FPlaybackMixer;
    std::uint32_t FErrorCode = 0;
    TPlaybackState FPlaybackState = psNone;
    std::shared_ptr<TPreampValues> FBedPreamp;
    bool FSilenceNow = false;
    std::int64_t FMixTargetFrame = -1;
    std::int64_t FScheduledStart = -1;
};

// Process-wide switch of voice inserts ("enablevo"/"disablevo").
extern bool VoiceInsertsOn;
// Called after an engine freed its channels (the scheduler's clean-up of played downloads).
extern std::function<void()> OnEngineStreamsFreed;
