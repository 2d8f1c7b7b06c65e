#pragma once

// One player: plays the items of its current playlist one after the other through playback engines that
// feed one mixer, and cross-fades from each track into the next at the marks of the track.

#include "audio/engine/audio_streammanager.h"
#include "audio/playback/nexttrack.h"
#include "audio/playlist/playlist.h"
#include "audio/playback/trackmarks.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QTimer;
class TFileTypesArray;
class TPlFileType;
class TPlayback;
class TPlaybackQueue;
class TPlayerSettings;
class TProfileSettings;
class TSilenceDetectorBase;
class TSliderUpdateThread;
class TVolumeSlider;
struct TFXParams;

namespace orvanta {
class TMsgWindow;
class TPreloadWorker;
struct TPreloadResult;
} // namespace orvanta

using TGetCurrentTime = std::function<double()>;
using TPlaybackAfterPlayEvent = std::function<void(TPlayback *ASender, bool AError)>;
using TPlaybackBeforePlayEvent = std::function<void(TPlayback *ASender, bool ASkipped)>;
using TPlaybackStopEvent = std::function<void(TPlayback *ASender, bool ABreak)>;
using TPlaybackNotifyEvent = std::function<void(TPlayback *ASender)>;
using TPlaybackQueueChangeEventProc = std::function<void()>;
using TPlaylistChangeEvent = std::function<void(TPlayback *ASender, TPlaylist *APlaylist)>;
using TPlayerCreatedEvent = std::function<void(TPlayback *ASender, TPlaybackEngine *APlayer)>;
using TReportEvent = std::function<void(const QString &AMsg, int AType)>;
using TPlaybackCustomSliderEvent = std::function<void(TPlayback *ASender, double APosition)>;
using TPlaybackAllowPlaycountEvent = std::function<void(TPlayback *ASender, bool &AllowUpdatePlaycount)>;
using TGetFileAllowDeleteProc = std::function<void(const QString &AFileName)>;

// A track this player started: the playlist's own item and a private copy of it.
class TPlaybackStartedTrack
{
public:
    TPlaylistItem *OriginalItem = nullptr;
    int OriginalIndex = -1;
    std::unique_ptr<TPlaylistItem> Item;
    int Index = -1;
    TPlaylist *Playlist = nullptr;
    int FileType = 1;

    void Init();
    // Keeps Index, OriginalIndex and FileType.
    void Reset();
    void Update(TPlaylist *APlaylist, TPlaylistItem *AItem, int AIndex);
    void Assign(const TPlaybackStartedTrack &ASource);
    void SetIndex(int AValue) { Index = AValue; }
    void SetFileType(int AValue) { FileType = AValue; }
};

// The engine, tags and scan made ahead for the next item. It belongs to one item: its file name and its
// ItemId, never a pointer, say whether a start may use it.
class TPreloadedTrack
{
public:
    QString FN;
    int ItemId = -1;
    std::unique_ptr<TPlaybackEngine> E;
    TPlaylistEntry T;
    int TagReadRes = 0;
    bool NeedSendTitle = false;
    QString StreamTitle;
    std::unique_ptr<TTrackData> TrackData;
    std::unique_ptr<QByteArray> Artwork;

    // FN equal to AFN (case ignored), the same item, and an engine.
    bool Check(const QString &AFN, int AItemId) const;
    // Without AFree the caller has taken E, TrackData and Artwork over.
    void Reset(bool AFree);
};

struct TPlaybackExternalProcs
{
    TGetFileAllowDeleteProc GetFileAllowDelete;
    TExecCmdHandler ExecCmd;
    bool IsSecondary = false;

    void Init(TExecCmdHandler AExecCmd, TGetFileAllowDeleteProc AGetFileAllowDelete)
    {
        ExecCmd = std::move(AExecCmd);
        GetFileAllowDelete = std::move(AGetFileAllowDelete);
        IsSecondary = false;
    }
    void SetIsSecondary() { IsSecondary = true; }
};

// Main thread only.
class TPlayback : public TPlaylistPlayer, public orvanta::IEnginePlayer
{
public:
    TPlayback(std::uint32_t AMixer, TTrackListBase *ATrackList, TGetCurrentTime AGetTimeFunc);
    ~TPlayback() override;
    TPlayback(const TPlayback &) = delete;
    TPlayback &operator=(const TPlayback &) = delete;

    void Play(int AFadeLen, bool AManual);
    void Stop(int AFadeOutMs);
    void Pause(int AFadeLen);
    void Unpause(int AFadeLen);
    void Next(int AFadeLen);
    void Prev(int AFadeLen);
    void UpdateCurrentTrackMixFade(bool ARescan);
    void UpdateStartTime(TPlaylist *APlaylist, int AStartTrack, bool AUpdateCurrent);
    void ResetStartTime(TPlaylist *APlaylist, bool AResetAll);
    void UpdateAutoAmp(const TFXParams &AValue);
    void DoReportEvent(const QString &AMsg, int AType) override;
    void ResetPlaylists();
    void UpdateTrackInfoByFilename(const QString &AFN);
    void ResetRelayInfo();
    bool VoicetrackNow() const override;
    void InvalidateNextTrack();
    void EvalNextTrack();

    static void Shutdown();
    static bool IsShutdown();
    // Writes the tags of the players into "playbackdebuglog.txt" in ADir.
    static void EnableDebugLog(const QString &ADir);

    // TPlaylistPlayer
    TPlaylist *CurrentPlaylist() const override { return FCurrentPlaylist; }
    TPlaylistItem *NextTrack() const override { return FNextTrack; }
    int LastStartedIndex() const override { return FLastStarted.Index; }
    void SetLastStartedIndex(int AIndex) override { FLastStarted.SetIndex(AIndex); }
    int LastStartedOriginalIndex() const override { return FLastStarted.OriginalIndex; }
    const TPlaylistItem *LastStartedOriginalItem() const override { return FLastStarted.OriginalItem; }
    bool RepeatList() const override { return FOptions.RepeatList(); }
    TPlaybackQueue *PlaybackQueue() const override { return FPlaybackQueue.get(); }
    void PlaylistChanged(TPlaylist *APlaylist) override;
    void NextTrackUpdated() override;
    TTrackListBase *TrackList() const override { return FTrackList; }

    // IEnginePlayer
    orvanta::HWND Wnd() const override;
    bool MixDown() const override { return FMixDown; }
    int CurrentItemId() const override;
    double StreamGain() const override { return FStreamGain; }
    double StreamVolume() const override { return FStreamVolume; }
    const TPlayerSettings *EngineSettings() const override { return &Settings(); }
    double StreamMicAtt() const override { return FStreamMicAtt; }
    double StreamGainVT() const override { return FStreamGain2; }
    bool StreamMute() const override { return FStreamMute; }
    TMicrophoneBase *Microphone() const override { return FMicrophone; }
    void StartVTSlider(double ATarget, int ADurationMs) override;
    TInputManager *InputManager() const override { return FInputManager; }
    double CurrentTime() const override;

    // Raises "Null assign to current playlist" for null.
    void SetCurrentPlaylist(TPlaylist *APlaylist);
    // Raises "Playlist not assigned." without a current playlist.
    TPlaylistItem *CurrentTrack() const;
    TPlaylist *NextPlaylist() const { return FNextPlaylist; }
    void SetNextPlaylist(TPlaylist *AValue) { FNextPlaylist = AValue; }

    TPlaybackOptions &Options() { return FOptions; }
    TStreamManager *StreamManager() const { return FStreamManager.get(); }
    TPlaybackExternalProcs &ExternalProcs() { return FExternalProcs; }
    const TGetCurrentTime &GetCurrentTime() const { return FGetCurrentTime; }
    TVolumeSlider *VolSliderStream() const { return FVolSliderStream.get(); }
    TVolumeSlider *VolSliderMic() const { return FVolSliderMic.get(); }
    TVolumeSlider *VolSliderVT() const { return FVolSliderVT.get(); }
    TVolumeSlider *VolSliderCustom() const { return FVolSliderCustom.get(); }
    bool StopFlag() const { return FStopFlag; }
    bool ExpectedPlaying() const { return FExpectedPlaying; }
    int CurrentFileType() const { return FCurrentFileType; }
    const QByteArray *CurrentArtwork() const { return FCurrentArtwork.get(); }
    const TPlaybackStartedTrack &LastStarted() const { return FLastStarted; }
    const TPlaybackStartedTrack &PrevTrack() const { return FPrevTrack; }
    const TPlaybackStartedTrack &PrevTrack2() const { return FPrevTrack2; }
    const TPlaylistItem *RelayInfo() const { return FRelayInfo.get(); }
    const TPreloadedTrack &Preloaded() const { return FPreloaded; }
    // A preload is being prepared off the main thread.
    bool PreloadPending() const;

    int PlaybackPos() const;
    void SetPlaybackPos(int AValue);
    int PlaybackLen() const;
    int PlaybackEndPos() const;
    int PlaybackMixPos() const;
    TPlaybackState PlaybackState() const;
    TPlaybackEngine *MainStream() const { return FStreamManager->MainStream(); }

    void SetStreamVolume(double AValue);
    void SetStreamMicAtt(double AValue);
    void SetStreamGainVT(double AValue);
    void SetStreamGain(double AValue);
    void SetStreamMute(bool AValue);
    void SetOnGetStreamType(TStreamEngineGetStreamTypeEvent AValue);

    bool PlaycountUpdate = true;
    bool MarkAsPlayed = true;
    bool UseProfileBreak1 = true;
    TFileTypesArray *FileTypes = nullptr;
    TPlayerSettings *PlayerSettings = nullptr;
    TProfileSettings *ProfileSettings = nullptr;
    TSilenceDetectorBase *SilenceDetector = nullptr;
    TInputManager *FInputManager = nullptr;
    TMicrophoneBase *FMicrophone = nullptr;
    bool FMixDown = false;

    TPlaybackAfterPlayEvent OnAfterPlay;
    TPlaybackBeforePlayEvent OnBeforePlay;
    TPlaybackStopEvent OnStop;
    TPlaybackQueueChangeEventProc OnPlaybackQueueChange;
    TPlaybackNotifyEvent OnNextTrackUpdate;
    TPlaylistChangeEvent OnPlaylistChange;
    TPlaybackNotifyEvent OnPlayingTitleUpdate;
    TPlayerCreatedEvent OnPlayerCreated;
    TPlaybackNotifyEvent OnNetStreamReady;
    TPlaybackNotifyEvent OnOutroMark;
    TPlaybackNotifyEvent OnBeforeCreateStream;
    TPlaybackNotifyEvent OnCurrentPlaylistChange;
    TReportEvent OnReportEvent;
    TPlaybackCustomSliderEvent OnCustomSlider;
    TPlaybackNotifyEvent OnTrackEnd;
    TPlaybackNotifyEvent OnStreamInfoUpdate;
    TPlaybackAllowPlaycountEvent OnAllowUpdatePlaycount;
    TPlaybackNotifyEvent OnDurationLimit;

private:
    friend struct TPlaybackAccess;

    // Track start (audio_playback.cpp)
    void StartStream(const QString &AFN, int AFileType);
    void FadeOutAll(int AFadeLen);
    void PlayPrevious();
    bool IsPlaycountAllowed();
    const TPlFileType &FileType(int AIndex) const;
    int FileTypeIndexOf(const QString &AFN, const QString &ATitle, const QString &AIdentifier) const;
    const TPlayerSettings &Settings() const;
    const TProfileSettings *Profile() const;
    // The next track is taken by the next-track timer, at once (a skipped item), or by the timer with the
    // guard against repeated mix events cleared (an item that expanded into others).
    enum class TNextTrackWay { Timer, Now, TimerClearMixGuard };
    struct TNextTrackDue
    {
        TNextTrackWay Way = TNextTrackWay::Timer;
    };
    void PostNextTrackMsg(TNextTrackWay AWay);
    bool ApplySkipRules(const TPlFileType &AFt, QString &AMsg);
    void SliderUpdate(TVolumeSlider *ASender);
    TNextTrackState NextTrackState();
    // The item that would follow now, without consuming a pending manual next.
    void PeekNextTrack(TPlaylistItem *&AItem, TPlaylist *&APlaylist);

    // Engine events, evaluation and timers (audio_playback_events.cpp)
    void WireEngine(TPlaybackEngine *E);
    void HandleMixEvent(TPlaybackEngine *AEngine);
    void ServeMixEvent(TPlaybackEngine *AEngine, bool AFromEngine);
    void HandleTrackEnd(TPlaybackEngine *AEngine);
    void HandlePreloadEvent(TPlaybackEngine *AEngine);
    void HandleDurationLimit(TPlaybackEngine *AEngine);
    void HandleOutroEvent(TPlaybackEngine *AEngine);
    void HandleStartSilenceEnd(TPlaybackEngine *AEngine);
    void HandleEngineUpdate(TPlaybackEngine *AEngine);
    void HandleStreamNotice(int AKind, int AItemId);
    void HandleNextTrackDue(TNextTrackWay AWay);
    void HandleTrackListSelected();
    void PlayNextTrack();
    void AdvanceToNextTrack();
    void EvalNextTrackTimerTick();
    void NextTrackTimerTick();
    void ProcessNextTrack();
    void QueueChanged();
    // The handlers of the notices posted to the player's window.
    void ListenToNotices();
    void Guarded(const std::function<void()> &AProc);
    void PreloadReady(std::unique_ptr<orvanta::TPreloadResult> AResult);

    // Voice-track timing and the playing track's marks (audio_playback_marks.cpp)
    void ApplyVoiceTrackStart(TTrackMarks &AMarks, TPlaybackEngine *AEngine);
    void ApplyVoiceTrackMix(TTrackMarks &AMarks, const TPlaylistItem &AItem, TPlaybackEngine *AEngine);

    std::int64_t FPrevMixEventTS = 0;
    int FNextTrackCount = 0;
    TPlaylist *FCurrentPlaylist = nullptr;
    TPlaylist *FNextPlaylist = nullptr;
    std::unique_ptr<TStreamManager> FStreamManager;
    TPlaylistItem *FNextTrack = nullptr;
    QString FLastNextTrackFN;
    bool FStopFlag = false;
    bool FExpectedPlaying = false;
    TGetCurrentTime FGetCurrentTime;
    int FCurrentFileType = 1;
    std::unique_ptr<QByteArray> FCurrentArtwork;
    std::unique_ptr<QTimer> FNextTrackTimer;
    bool FInNextTrackTimer = false;
    bool FInEvalNextTrackTimer = false;
    std::unique_ptr<TPlaybackQueue> FPlaybackQueue;
    std::unique_ptr<QTimer> FEvalNextTrackTimer;
    TPlaybackOptions FOptions;
    std::unique_ptr<TTrackData> FTrackData;
    TPlaybackStartedTrack FLastStarted;
    TPlaybackStartedTrack FPrevTrack;
    std::unique_ptr<TPlaylistItem> FRelayInfo;
    std::unique_ptr<TVolumeSlider> FVolSliderStream;
    std::unique_ptr<TVolumeSlider> FVolSliderMic;
    std::unique_ptr<TVolumeSlider> FVolSliderVT;
    std::unique_ptr<TVolumeSlider> FVolSliderCustom;
    std::unique_ptr<TSliderUpdateThread> FSliderUpdateThrd;
    double FStreamVolume = 100.0;
    double FStreamMicAtt = 0;
    double FStreamGain2 = 0;
    double FStreamGain = 0;
    int FDelayTrackStart = 0;
    TPlaybackExternalProcs FExternalProcs;
    TPreloadedTrack FPreloaded;
    TSelectedRandomTrack FRandomTrack;
    int FMixEventRepeatState = -1;
    int FMixEventBreakState = -1;
    std::unique_ptr<orvanta::TMsgWindow> FWnd;
    TTrackListBase *FTrackList;
    TPlaybackStartedTrack FPrevTrack2;
    bool FStreamMute = false;
    // The mixer frame at which a start served from an engine's mix event begins (-1: at once).
    std::int64_t FMixStartFrame = -1;
    // That frame, kept for the next-item path that follows an item which did not start (a failed or skipped
    // item, a command), so the item after it still begins on the mark.
    std::int64_t FRetryMixFrame = -1;
    // Preloads in flight: only the answer to the latest request is taken.
    std::unique_ptr<orvanta::TPreloadWorker> FPreloadWorker;
    std::uint64_t FPreloadGeneration = 0;
};

namespace orvanta {
// A file the player scans, gives replay gain and updates after a play: no URL, CD track, video, line input,
// special item, command, playlist file or teaser.
bool IsPlainFile(const QString &AFN);
} // namespace orvanta
