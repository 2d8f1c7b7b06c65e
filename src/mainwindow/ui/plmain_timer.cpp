// The main window's periodic displays: the 100 ms main timer, the blinking time-to-end label, the clock and
// the slower labels, the music level and the upcoming-event bar.

#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/main_status_bar.h"

#include "audio/engine/audio_autoamp.h"
#include "audio/engine/audio_engine.h"
#include "audio/engine/audio_preamp.h"
#include "audio/playback/audio_playback.h"
#include "audio/playlist/playlist.h"
#include "audio/playlist/tracklistbase.h"
#include "controls/now_playing_bar.h"
#include "core/schedule/schedule.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "mainwindow/onair/time_texts.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "scheduler/engine/scheduler.h"
#include "services/scheduler/scheduler_services.h"
#include "scheduler/ui/fr_scheduler.h"

#include <QLabel>
#include <QTimer>


void TForm1::PlaylistStatsUpdated(const QString &AStats)
{
    lbTracks->setText(AStats);
    lbTracks->setVisible(!AStats.isEmpty());
}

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

void TForm1::DoPlaybackEvent(TPlaybackControl *, TPlaybackNotifyType AEvent)
{
    switch (AEvent) {
    case plnPlay:
        if (Transport->miDisableRptOnNext->isChecked() && Transport->btRepeat->Down())
            Transport->btRepeat->SetDown(false);
        FIntroCaptured = false;
        break;
    case plnAfterPlay:
        TrackStarted();
        break;
    case plnStop:
        ShowStopped();
        FIntroCaptured = false;
        ShowIntroBar(0);
        StopTrackWaveform();
        break;
    case plnPause:
        pbIntro->Pause();
        break;
    case plnUnpause:
        pbIntro->Unpause();
        break;
    case plnSelectionChange:
        if (PlaybackControl && PlaybackControl->PlaylistFr()) {
            IPlaylistFrame *f = PlaybackControl->PlaylistFr();
            const int row = f->FocusedRow();
            if (f->Playlist() && row >= 0 && row < f->Playlist()->Count())
            {
                MainStatus->lbStatus0->setText(f->Playlist()->GetPlaylistItem(row)->FN);
                if (ISettingsWindows *w = orvanta::SettingsWindows())
                    w->SetNotesTrack(f->Playlist()->GetPlaylistItem(row)->FN);
            }
        }
        tmrUpdateTagInfo->start();
        break;
    case plnNextTrackUpdated:
        UpdateNPBarMarkers();
        if (PlaybackControl) {
            lNextTrack->SetTitle(PlaybackControl->GetNextTrackTitle());
            lNextTrack->setToolTip(lNextTrack->Title());
        }
        break;
    case plnPlayingTitleUpdate:
        if (CurrentTrackItem())
            UpdatePlayingTitle(true);
        break;
    case plnPlaylistChanged:
        RequestProfileAutoSave();
        if (PlaybackControl)
            PlaybackControl->UpdateActiveListIdx();
        if (Profile)
            CurPlaylistChanged(Profile->LastPlaylistTabIndex);
        break;
    case plnOutro:
        IntroCapture();
        break;
    case plnCurrentPlaylistChange:
        if (Profile)
            CurPlaylistChanged(Profile->LastPlaylistTabIndex);
        break;
    case plnTrackEnd:
        if (MainPlayer && Transport->btBreak->Down() != MainPlayer->Options().Break())
            Transport->btBreak->SetDown(MainPlayer->Options().Break());
        break;
    case plnBreak:
        SelectAfterBreak();
        break;
    case plnStreamInfoUpdate:
        if (CurrentTrackItem() && mainEngine()) {
            if (IPlaylistFrame *f = PlaybackControl ? PlaybackControl->CurPlaylistFr() : nullptr)
                f->RepaintTree();
            UpdateNPBarMarkers();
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
    if (width() == FLastAutoPanelSizeWidth || !Profile)
        return;
    FLastAutoPanelSizeWidth = width();
    // The three panels ignore their size hints, so their stretch factors are their widths: the window can
    // still be made narrower, and the next resize splits it again.
    const int w = Panel15->width() - Splitter3->width() - Splitter4->width();
    const int last = int(w * Profile->NPPanelProp0);
    const int next = int(w * Profile->NPPanelProp1);
    const int centre = w - last - next;
    auto *bars = static_cast<QBoxLayout *>(Panel15->layout());
    bars->setStretchFactor(pnLastTrack, std::max(last, 1));
    bars->setStretchFactor(pnNowPlaying, std::max(centre, 1));
    bars->setStretchFactor(pnNextTrack, std::max(next, 1));
    edToEnd2->setVisible(centre >= 120 && FTopPanelStyle != orvanta::view::npsMinimal);
}

void TForm1::ProcessDTMFExit(const QString &DE)
{
    if (OverlayManager)
        OverlayManager->CloseByDtmf(DE);
    TPlaylist *pl = MainPlayer ? MainPlayer->CurrentPlaylist() : nullptr;
    if (!pl)
        return;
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
    UpdateCaption();
    const ISchedulerServices *s = orvanta::SchedulerServices();
    if (!maintimer->isActive() || !s || s->SchedulerOn() == sosSuspended)
        return;
    WriteLog(QStringLiteral("%1: %2").arg(ScheduleItemCaption(),
                                          s->SchedulerOn() == sosOn ? LangStrings[7] : LangStrings[8]),
             rtScheduler);
}
