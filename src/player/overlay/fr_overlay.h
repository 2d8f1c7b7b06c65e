#pragma once

// One overlay player: plays a file, a folder or an M3U/M3U8 playlist over the main playlist with a player of
// its own, ducking or pausing the main playlist (and muting a running relay) by the overlay manager's rules
// while it plays, bringing the main playlist back near its end and asking the manager to remove it when its
// playback is over. A scheduled overlay may wait for the main track to end within a maximum wait. This is
// the frame's logic; its window shows ProgressPos, VolumePos and the playlist and calls the handlers.
// Main thread only.

#include "core/items/basetype.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>

class TOverlayItem;
class TOverlayManager;
class TPlayback;
class TPlaybackEngine;
class TPlaylist;
class TPlaylistItem;


class TOverlayPlaybackFr : public QObject
{
    Q_OBJECT
public:
    explicit TOverlayPlaybackFr(TOverlayManager *AManager, QObject *AOwner = nullptr);
    ~TOverlayPlaybackFr() override;

    // Builds the player and loads the content; set FN, StreamType, SlideTime, PauseFlag and DurationLimit
    // first. False when the output could not be opened: the overlay then cannot play.
    bool Init();
    void StartPlayback();
    // Stop button, a close request and destruction: stops, unregisters, restores the main playlist and asks
    // the manager to drop the page. Running it again is harmless.
    void StopOverlayPlayer();
    // Queues a close request (the frame stops itself after the current message).
    void PostClose();

    TPlayback *Playback() const { return FPlayback.get(); }
    TPlaylist *Playlist() const { return FPlaylist.get(); }
    bool PauseFlag = false;
    QString FN;
    TOverlayStreamType StreamType = stJingle;
    int SlideTime = 0;
    QString DtmfOut;
    // Station time at which the maximum wait ends; 0 none; 1.0 asks for a start at the first wait tick.
    TDateTime Expires = 0;
    int ExpireAction = 0;
    TOverlayItem *RefOverlay = nullptr;
    QString TabName;
    // The main player's current item when the overlay opened (a scheduled overlay waits for it to change).
    const TPlaylistItem *MainPlCurrentTrack = nullptr;
    int DurationLimit = 0;
    bool Mute() const { return FMute; }
    void SetMute(bool B);

    // The window's controls: progress 0..1000 (a click seeks), the overlay's own volume 0..100.
    int ProgressPos() const { return FProgress; }
    int VolumePos() const { return FVolume; }
    void tbVolumeChange(int APosition);
    void pbMouseDown(int X, int AWidth);

    QTimer tmrPlayback;
    QTimer tmrDone;
    QTimer tmrWait;

Q_SIGNALS:
    // The playlist, the current row or the progress changed: the window repaints.
    void Changed();

private:
    void LoadOverlayContent();
    void ApplyPlaylistOverrides(bool AStarting);
    void RestorePlaylistOverrides();
    void SlideMainTo(int ATarget);
    void UnregisterOverlay();
    void StartAfterWait();
    void tmrPlaybackTimer();
    void tmrDoneTimer();
    void tmrWaitTimer();
    void OnPlayerCreated(TPlaybackEngine *APlayer);
    void OverlayBeforePlay();
    void OverlayNetStreamReady();
    void OverlayBeforeCreateStream();

    TOverlayManager *FManager;
    std::unique_ptr<TPlayback> FPlayback;
    std::unique_ptr<TPlaylist> FPlaylist;
    std::uint32_t FPlaybackMixer = 0;
    bool FPlaybackEndFlag = false;
    bool FMute = false;
    bool FStopped = false;
    int FProgress = 0;
    int FVolume = 100;
};
