#pragma once

// The main player's controller: sits between the main player and the main window's playlist pages. It
// knows which tab the player plays and which one the user looks at, runs the transport for user actions
// and commands, hooks every event of the main player to add the application's work (event log, history,
// titles, resume point) and re-publishes them to the main window as one event. Main thread only.

#include "audio/engine/audio_engine.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

class IPlaylistFrame;
class IPlaylistPages;
class TPlayback;
class TPlaylist;
class TPlaylistItem;

enum TPlaybackNotifyType {
    plnPlay,
    plnAfterPlay,
    plnStop,
    plnPause,
    plnUnpause,
    plnColumnsChange,
    plnSelectionChange,
    plnNextTrackUpdated,
    plnPlayingTitleUpdate,
    plnPlaylistChanged,
    plnOutro,
    plnCurrentPlaylistChange,
    plnTrackEnd,
    plnBreak,
    plnStreamInfoUpdate,
    plnDurationLimit
};
enum TTrackScrollType { tscPrev, tscCurrent, tscNext };
enum TMoveSelectionKind { msAlways, msWhenPlaying, msNone };

class TPlaybackControl;
using TPlaybackControlEvent = std::function<void(TPlaybackControl *ASender, TPlaybackNotifyType AEventType)>;
using TPlaylistStatsUpdateEvent = std::function<void(const QString &AStats)>;
using TChangeCurrentPlaylistNotify = std::function<void(int ANewIndex)>;

class TPlaybackControl
{
public:
    TPlaybackControl();
    // Unhooks the player and the registered frames (neither is owned).
    ~TPlaybackControl();
    TPlaybackControl(const TPlaybackControl &) = delete;
    TPlaybackControl &operator=(const TPlaybackControl &) = delete;

    void DoPlay();
    void DoStartPlayback(int AIndex, int AFadeLen);
    void DoStop(TMoveSelectionKind AMoveSelection, int AFadeDuration = -1);
    void DoPause(int AFadeDuration = -1);
    void DoNextTrack();
    void DoPrevTrack();
    void PlayActiveTab();
    void OnGetStreamType(const QString &AFN, TPlaybackEngineFactory &AType);

    void InitPage(IPlaylistFrame *AFrame);
    // Forgets a frame the main window frees.
    void DonePage(IPlaylistFrame *AFrame);
    IPlaylistFrame *GetPlaylistFrByIdx(int AIndex) const;
    IPlaylistFrame *GetPlaylistFrByPlaylist(const TPlaylist *APlaylist, int &AIndex) const;
    bool CheckPlaylistPlayable(const TPlaylist *APlaylist) const;
    void UpdateActiveListIdx();
    static int GetItemDuration(const TPlaylistItem &Track, bool UseMix);
    void ScrollToTrack(TTrackScrollType AType, bool ASelect, bool ASwitchTab);
    void UpdatePlaylistStats();
    void ResetStatsData();
    void OnSilence();
    QString GetNextTrackTitle() const;
    QList<TPlaylist *> GetPlayablePlaylists() const;

    int CurPlaylistIdx() const;
    void SetCurPlaylistIdx(int AIndex);
    IPlaylistFrame *CurPlaylistFr() const;
    int PlaylistIdx() const;
    void SetPlaylistIdx(int AValue);
    IPlaylistFrame *PlaylistFr() const { return GetPlaylistFrByIdx(-1); }

    TPlayback *MainPlayback() const { return FMainPlayback; }
    void SetMainPlayback(TPlayback *APlayback);

    IPlaylistPages *PageControl = nullptr;
    TPlaybackControlEvent OnPlaybackEvent;
    TPlaylistStatsUpdateEvent OnStatsUpdate;
    TChangeCurrentPlaylistNotify OnCurPlaylistChange;

private:
    void Notify(TPlaybackNotifyType AType);
    bool ValidTab(int AIndex) const;
    IPlaylistFrame *FrameOf(int AIndex) const;
    void LogTrackStart(bool ASkipped);
    void HandleBeforePlay(bool ASkipped);
    void HandlePlayerCreated(TPlaybackEngine *AEngine);
    void HandleAfterPlay(bool AError);
    void HandleStop(bool ABreak);
    void HandleNextTrackUpdate();
    void HandleStreamInfoUpdate();
    void HandlePlaylistDoubleClick(IPlaylistFrame *AFrame);
    void UpdateSelectionStats();
    void Unhook();

    std::int64_t FStatsUpdateTS = 0;
    int FStatsUpdatePos = 0;
    QString FStatsUpdatePlus;
    std::int64_t FStatsUpdateTotal = 0;
    QString FStatsWording; // the shared texts the counts were worded in
    QList<IPlaylistFrame *> FFrames;
    QString FTracksCntString;
    TPlayback *FMainPlayback = nullptr;
    bool FNeedToSendCurrentTrackInfo = false;
};

// The silence detector of the main mix per the profile (created, re-set or freed).
void UpdateSilenceDetector();
