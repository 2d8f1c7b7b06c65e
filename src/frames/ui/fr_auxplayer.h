#pragma once

// An auxiliary player tab: its own playlist view bound to its own player on its own output, transport,
// now-playing bar, volume, playlist files with a shared history, and the main playlist's attenuation while
// it plays. The logic without a window is in frames/auxplayer.

#include "services/frames/playlist_frame.h"

#include <QWidget>

#include <cstdint>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;
class TMzButton;
class TMzTrack;
class TNowPlayingBar;
class TPlayback;
class TPlaylistFr;
class TPlaylistTab;

namespace orvanta {
class TAuxAttenuation;
class TAuxPlaylistFrame;
} // namespace orvanta

class TAuxPlayerFr : public QWidget, public IAuxPlayer
{
    Q_OBJECT
public:
    explicit TAuxPlayerFr(QWidget *AParent = nullptr);
    ~TAuxPlayerFr() override;

    // The tab record that keeps the settings; set before Init, LoadSettings and SaveSettings.
    TPlaylistTab *Tab = nullptr;

    // The player on the tab's output and the view bound to it; once, after Tab was set.
    void Init();
    void LoadSettings();
    void SaveSettings();
    void UpdateColors();
    void UpdateAutoAmp(const TFXParams &AParams) override;
    void LoadButtonStyles(bool AAlignOnly) override;

    TPlayback *Playback() const { return FPlayback.get(); }
    TPlaylistFr *View() const { return FFrame; }
    orvanta::TAuxPlaylistFrame &ListFrame() const { return *FList; }
    bool Attenuating() const;

    // Transport and toolbar.
    void btPlayClick();
    void btPauseClick();
    void btStopClick();
    void btNextClick();
    void tbVolPosChange();
    // A click at AX of the bar: a right click seeks while playing or paused.
    void NowPlayingBar1MouseUp(Qt::MouseButton AButton, int AX);
    void NowPlayingBar1Click();
    void ToolButton3Click();
    void ToolButton4Click();
    bool ToolButton6Click();
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton7Click();
    // Opens AFileName; AAddToHistory records it in the profile's history.
    void OpenAuxPlaylist(const QString &AFileName, bool AAddToHistory);
    void mLoadHistoryListClick(int AIndex);
    void tmrPlaybackTimer();
    void tmrPlaylistAttTimer();

    QToolBar *ToolBar1;
    QAction *ToolButton3, *ToolButton4, *ToolButton6, *ToolButton1, *ToolButton2, *ToolButton7;
    QMenu *PopupMenu2;
    TNowPlayingBar *NowPlayingBar1;
    QWidget *MzPanel1;
    QWidget *Panel3;
    TMzButton *btPlay, *btNext, *btStop, *btRepeat, *btPause, *btBreak, *btPrevTrack;
    QWidget *pnTime;
    QLabel *edToEnd2;
    QLabel *EdToEnd;
    QWidget *MzPanel2;
    TMzTrack *tbVol;
    QTimer *tmrPlayback;
    QTimer *tmrPlaylistAtt;
    QString FCurPlaylist;

protected:
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    void CreateAuxPlayback();
    void BindAuxPlayback();
    void ApplyAuxRepeatBreak();
    void ApplyAuxTabSettings();
    void RebuildHistoryMenu();
    void RepeatClick(TMzButton *AClicked);
    void OnAfterPlay(bool AError);
    void OnStop();
    void FollowAttenuation();
    void UpdateTimeVisibility();

    std::unique_ptr<orvanta::TAuxPlaylistFrame> FList;
    std::unique_ptr<orvanta::TAuxAttenuation> FAtt;
    std::unique_ptr<TPlayback> FPlayback;
    std::uint32_t FPlaybackMixer = 0;
    TPlaylistFr *FFrame = nullptr; // child of MzPanel1
};

// The work zones' seam: the frame of an aux tab filling APage (its Tab := ATab, then Init), and the tab's
// state into and out of its record (the frame, given itself or its page, bound to ATab again). Save and load
// do nothing without an aux frame.
TAuxPlayerFr *CreateAuxTabFrame(QWidget *APage, TPlaylistTab *ATab);
void SaveAuxTabState(QWidget *AFrameOrPage, TPlaylistTab *ATab);
void LoadAuxTabState(QWidget *AFrameOrPage, TPlaylistTab *ATab);
