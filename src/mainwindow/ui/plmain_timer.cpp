// The main window's wiring to the main player: its events handed to the on-air panel, the transport, the
// status bar and the playlist pages; the playlist statistics, the DTMF exit and the scheduler's state.

#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/main_left_panel.h"
#include "mainwindow/ui/main_onair_panel.h"
#include "mainwindow/ui/main_profiles.h"
#include "mainwindow/ui/main_status_bar.h"
#include "mainwindow/ui/main_transport.h"

#include "audio/playback/audio_playback.h"
#include "audio/playback/eventlog_hook.h"
#include "audio/playlist/playlist.h"
#include "controls/mz_button.h"
#include "controls/mz_progress_bar.h"
#include "controls/now_playing_bar.h"
#include "controls/thrd_waveform.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "mainwindow/onair/dtmf_exit.h"
#include "mainwindow/view/view_rules.h"
#include "player/core/player_globals.h"
#include "player/overlay/ov_overlay.h"
#include "services/frames/playlist_frame.h"
#include "services/scheduler/scheduler_services.h"
#include "services/settingsui/settings_windows.h"

#include <QBoxLayout>
#include <QLabel>
#include <QTimer>

// The statistics label's text follows the playback control's summary; an empty summary hides the
// label instead of leaving a blank space in the status area.
void TForm1::PlaylistStatsUpdated(const QString &AStats)
{
    lbTracks->setText(AStats);
    lbTracks->setVisible(!AStats.isEmpty());
}

// Routes the main player's custom slider to the transport, and the playback control's statistics,
// playback events and playlist changes to this window's handlers. Each hook is set only when its
// object exists; with a null object nothing is connected for it.
void TForm1::ConnectPlayer()
{
    if (MainPlayer)
        MainPlayer->OnCustomSlider = [this](TPlayback *, double APos) { Transport->CustomSliderChanged(APos); };
    if (PlaybackControl) {
        PlaybackControl->OnStatsUpdate = [this](const QString &AText) { PlaylistStatsUpdated(AText); };
        PlaybackControl->OnPlaybackEvent = [this](TPlaybackControl *AControl, TPlaybackNotifyType AEvent) {
            DoPlaybackEvent(AControl, AEvent);
        };
        PlaybackControl->OnCurPlaylistChange = [this](int AIndex) { CurPlaylistChanged(AIndex); };
    }
}

// The first switch updates the on-air panel, transport and status bar for the event. The second
// one then refreshes the playlist view for the events that change what plays or which list is
// current, so the view sees the state the first switch left.
void TForm1::DoPlaybackEvent(TPlaybackControl *, TPlaybackNotifyType AEvent)
{
    switch (AEvent) {
    case plnPlay:
        // A new track releases Repeat only when the "disable repeat on next" option is checked.
        // The intro-captured flag is cleared so the new track starts uncaptured.
        if (Transport->miDisableRptOnNext->isChecked() && Transport->btRepeat->Down())
            Transport->btRepeat->SetDown(false);
        OnAir->FIntroCaptured = false;
        break;
    case plnAfterPlay:
        OnAir->TrackStarted();
        break;
    case plnStop:
        // Stopping clears the now-playing display, empties the intro bar and stops the waveform.
        OnAir->ShowStopped();
        OnAir->FIntroCaptured = false;
        OnAir->ShowIntroBar(0);
        StopTrackWaveform();
        break;
    case plnPause:
        OnAir->pbIntro->Pause();
        break;
    case plnUnpause:
        OnAir->pbIntro->Unpause();
        break;
    case plnSelectionChange:
        if (PlaybackControl && PlaybackControl->PlaylistFr()) {
            IPlaylistFrame *f = PlaybackControl->PlaylistFr();
            const int row = f->FocusedRow();
            // FocusedRow can be negative, or past the end of a changed list; only a row inside the
            // playlist updates the status text and the notes window's track.
            if (f->Playlist() && row >= 0 && row < f->Playlist()->Count())
            {
                MainStatus->lbStatus0->setText(f->Playlist()->GetPlaylistItem(row)->FN);
                if (ISettingsWindows *w = orvanta::SettingsWindows())
                    w->SetNotesTrack(f->Playlist()->GetPlaylistItem(row)->FN);
            }
        }
        // This runs even when no valid row is focused. QTimer::start restarts a running timer, so
        // quick selection changes push the tag refresh back.
        LeftPanel->tmrUpdateTagInfo->start();
        break;
    case plnNextTrackUpdated:
        OnAir->UpdateNPBarMarkers();
        if (PlaybackControl) {
            OnAir->lNextTrack->SetTitle(PlaybackControl->GetNextTrackTitle());
            OnAir->lNextTrack->setToolTip(OnAir->lNextTrack->Title());
        }
        break;
    case plnPlayingTitleUpdate:
        if (OnAir->CurrentTrackItem())
            OnAir->UpdatePlayingTitle(true);
        break;
    case plnPlaylistChanged:
        // A playlist change asks for a profile auto-save, re-syncs the active list index, then
        // re-selects the tab stored as the profile's last one.
        Profiles->RequestProfileAutoSave();
        if (PlaybackControl)
            PlaybackControl->UpdateActiveListIdx();
        if (Profile)
            CurPlaylistChanged(Profile->LastPlaylistTabIndex);
        break;
    case plnOutro:
        OnAir->IntroCapture();
        break;
    case plnCurrentPlaylistChange:
        if (Profile)
            CurPlaylistChanged(Profile->LastPlaylistTabIndex);
        break;
    case plnTrackEnd:
        // Brings the Break button in line with the player's break option, only when the two
        // differ.
        if (MainPlayer && Transport->btBreak->Down() != MainPlayer->Options().Break())
            Transport->btBreak->SetDown(MainPlayer->Options().Break());
        break;
    case plnBreak:
        OnAir->SelectAfterBreak();
        break;
    case plnStreamInfoUpdate:
        // Repaints and re-marks only while a track item is shown and the player has a main stream.
        if (OnAir->CurrentTrackItem() && MainPlayer->MainStream()) {
            if (IPlaylistFrame *f = PlaybackControl ? PlaybackControl->CurPlaylistFr() : nullptr)
                f->RepaintTree();
            OnAir->UpdateNPBarMarkers();
        }
        break;
    default:
        break;
    }
    switch (AEvent) {
    case plnPlay:
    case plnAfterPlay:
    case plnStop:
    case plnPlaylistChanged:
    case plnTrackEnd:
    case plnCurrentPlaylistChange:
        RefreshPlaylistView();
        break;
    default:
        break;
    }
}

void TForm1::AutoPanelSize()
{
    // Nothing is re-split while the width is the one last split, or without a profile.
    if (width() == FLastAutoPanelSizeWidth || !Profile)
        return;
    // The width is recorded before splitting, so the next call at the same width returns early.
    FLastAutoPanelSizeWidth = width();
    // The three panels ignore their size hints, so their stretch factors are their widths: the window can
    // still be made narrower, and the next resize splits it again.
    const int w = OnAir->Panel15->width() - OnAir->Splitter3->width() - OnAir->Splitter4->width();
    // Example: w = 1000, NPPanelProp0 = 0.25, NPPanelProp1 = 0.3 gives last 250, next 300, centre
    // 450. The centre is 120 or more, so edToEnd2 shows unless the style is minimal.
    const int last = int(w * Profile->NPPanelProp0);
    const int next = int(w * Profile->NPPanelProp1);
    const int centre = w - last - next;
    auto *bars = static_cast<QBoxLayout *>(OnAir->Panel15->layout());
    // A stretch factor of 0 would make the box layout fall back to size hints, so each share is
    // kept at 1 or more.
    bars->setStretchFactor(OnAir->pnLastTrack, std::max(last, 1));
    bars->setStretchFactor(OnAir->pnNowPlaying, std::max(centre, 1));
    bars->setStretchFactor(OnAir->pnNextTrack, std::max(next, 1));
    OnAir->edToEnd2->setVisible(centre >= 120 && FTopPanelStyle != orvanta::view::npsMinimal);
}

void TForm1::ProcessDTMFExit(const QString &DE)
{
    // Overlays closed by this DTMF code are closed first, whether or not a playlist exists.
    if (OverlayManager)
        OverlayManager->CloseByDtmf(DE);
    TPlaylist *pl = MainPlayer ? MainPlayer->CurrentPlaylist() : nullptr;
    if (!pl)
        return;
    // When the code's handling needs it, the callback starts the next track with the profile's
    // fade-out, or with none when there is no profile.
    const TDtmfExitResult r = ProcessDtmfExitOn(*pl, DE, [] {
        MainPlayer->Play(Profile ? Profile->NextTrackFadeOut : 0, false);
    });
    if (r.NeedNextTrack() && PlaybackControl)
        PlaybackControl->DoNextTrack();
    if (r.Logged())
        WriteLog(QStringLiteral("Event ended by DTMF [%1]").arg(DE), rtScheduler);
}

void TForm1::SchedulerStateChanged()
{
    // The caption follows every state change. A log line is written only while the main timer
    // runs, scheduler services exist and the scheduler is not suspended. Its text is one of two
    // language strings, chosen by whether the state is on.
    UpdateCaption();
    const ISchedulerServices *s = orvanta::SchedulerServices();
    if (!OnAir->maintimer->isActive() || !s || s->SchedulerOn() == sosSuspended)
        return;
    WriteLog(QStringLiteral("%1: %2").arg(ScheduleItemCaption(),
                                          s->SchedulerOn() == sosOn ? LangStrings[7] : LangStrings[8]),
             rtScheduler);
}
