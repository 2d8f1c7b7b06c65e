#pragma once

// The pre-listen player: one small tool window ("Monitor") that plays a file, stream or special item on the
// Prelisten output without touching the main player, with a progress bar that seeks, a time display, a
// volume, Stop, optional previous/next through the caller's list, an automatic next track after N seconds
// and two boxes that mute the playlist and the monitor output while it plays. At most one exists; opening
// another file replaces it. This is the window's logic and control state; a window registered with
// SetPrelistenViewFactory shows it. Main thread only.

#include "audio/engine/audio_msgthread.h"
#include "core/items/basetype.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

class TAudio;
class TPlayback;
class TPlaybackEngine;

struct TPrelistenMuteHandlers
{
    std::function<bool()> IsPlaylistMuted;
    std::function<bool()> IsMonitorMuted;
    std::function<void()> TogglePlaylistMute;
    std::function<void()> ToggleMonitorMute;
};
// Registered once by the main window; a missing query hides its box.
void SetPrelistenMuteHandlers(const TPrelistenMuteHandlers &AHandlers);

// The main player (its stream manager makes the engines) and the audio device object; both may be nullptr.
void SetPrelistenEngine(TPlayback *AMainPlayer, TAudio *AAudio);

class TPrelistenFrm : public QObject
{
    Q_OBJECT
public:
    TPrelistenFrm();
    ~TPrelistenFrm() override;

    // The window shows: device check and the first play; a failure closes it after 100 ms.
    void Shown();
    void Close();
    void StopClick() { Close(); }
    // Previous (-1) or next (+1).
    void PrevNextClick(int ATag);
    void ProgressMouseDown(int X, int AWidth);
    void VolumeChange(int APosition);
    void NextAfterChange(bool AChecked, int ASeconds);
    void MutePlaylistClick(bool AChecked);
    void MuteMonitorClick(bool AChecked);

    // Control state.
    QString Caption = QStringLiteral("Monitor");
    QString TitleText;
    QString TimeText;
    int Progress = 0;
    int Volume = 100;
    bool PrevNextVisible = false;
    bool NextAfterChecked = false;
    int NextAfterSec = 10;
    bool MutePlaylistVisible = false, MutePlaylistEnabled = false, MutePlaylistChecked = false;
    bool MuteMonitorVisible = false, MuteMonitorEnabled = false, MuteMonitorChecked = false;
    int Left = 0, Top = 0; // where the window stands (the window keeps them current)

    std::uint32_t PlaybackMixer = 0;
    TPlaybackEngine *Player() const { return FPlayer.get(); }
    int Idx() const { return FIdx; }
    bool InitDone() const { return FInitDone; }
    bool Closed() const { return FClosed; }
    QTimer tmrPlayback, tmrNextTrack, tmrClose;

Q_SIGNALS:
    void Changed();
    // The window closes; the object is freed after the current message.
    void Closing();

private:
    friend void ShowPrelisten(const QString &, IPrelistenTrackEnum *);
    bool CheckPreviewDevice(int &ACode) const;
    bool PlayCurrentFile();
    void CloseDeferred();
    void SetCaptionFromFile();
    void RearmNextTrack();
    void PlaybackTimer();
    void StreamNotice(int AKind);

    std::unique_ptr<TPlaybackEngine> FPlayer;
    int FIdx = -1;
    bool FInitDone = false;
    bool FClosed = false;
    QString FFileName;
    IPrelistenTrackEnum *FEnum = nullptr;
    std::unique_ptr<orvanta::TMsgWindow> FWnd;
};

// Raises std::runtime_error "Playback is not configured." without a main player.
void ShowPrelisten(const QString &FileName, IPrelistenTrackEnum *Enum);
void ClosePrelisten();
TPrelistenFrm *PrelistenWindow();
// The window side: shows a new pre-listen object (and calls Shown when it appears); without one the object
// runs without a window and Shown is called at once.
void SetPrelistenViewFactory(std::function<void(TPrelistenFrm *)> AFactory);
// Opens the sound-card settings, asked after a file failed to play.
void SetPrelistenSettingsOpener(std::function<void()> AOpen);
// The Prelisten slot shares its device with another used slot (same method and device).
bool IsPreviewDeviceShared();
// "mm:ss", "h:mm:ss" from one hour on, "––:––" for 0 or less.
QString PrelistenTimeText(int AMs);
