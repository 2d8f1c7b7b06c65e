// The data module's timers, tray icon, resume point and queue-mode copy.

#include "player/core/dm_player.h"

#include "player/ov_relay.h"

#include "audio/engine/audio_enginebass.h"

#include "audio/device/audio_device.h"
#include "audio/device/silence_detector.h"
#include "audio/playback/audio_playback.h"
#include "audio/playback/eventlog_hook.h"
#include "services/broadcast/broadcast_services.h"
#include "core/items/ov_specialitems.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_playlisttab.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/settings/com_systemini.h"
#include "core/util/mz_datetime.h"
#include "core/util/mz_utils_msgbox.h"
#include "services/frames/playlist_frame.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/player_globals.h"
#include "player/core/tray_host.h"
#include "player/hooks/track_hooks.h"
#include "player/resume/resume_point.h"
#include "services/remote/uac.h"

#include <QFileInfo>
#include <QTimer>

#include <cmath>

namespace {
// An engine that is not a URL engine counts as alive; a URL engine answers through CheckStream.
bool NetworkStreamAlive(TPlaybackEngine *AEngine)
{
    const auto *url = dynamic_cast<const TPlaybackEngineURL *>(AEngine);
    return !url || url->CheckStream();
}
} // namespace

void TdmPlayer::SetTrayIconHost(std::unique_ptr<ITrayIcon> AHost)
{
    FTray = std::move(AHost);
    if (!FTray)
        return;
    // The callbacks capture this; the tray is freed in Destroy, while the module still exists.
    FTray->OnRestore = [this] { RestoreMainWindow(); };
    FTray->OnExit = [this] { TrayExit(); };
}

void TdmPlayer::SetTrayIcon()
{
    if (FTray)
        FTray->Show(ProductTitle);
}

void TdmPlayer::UpdateTrayHint(const QString &ATrackTitle)
{
    // A blank or whitespace-only title is shown as "Orvanta"; the title from the profile file name
    // follows in brackets.
    const QString title = ATrackTitle.trimmed().isEmpty() ? QStringLiteral("Orvanta") : ATrackTitle;
    QString hint = QStringLiteral("%1 (%2)").arg(title, GetTitleFromFileName(ProfileFileName));
    if (PlayerIni && PlayerIni->bEnableBroadcast) {
        IBroadcastServices *b = orvanta::BroadcastServices();
        // With broadcasting on, the total and peak listener counts follow language strings 39 and
        // 40; without broadcast services both counts are 0.
        hint += QStringLiteral(" (%1: %2 %3: %4)")
                    .arg(LangStrings[39])
                    .arg(b ? b->GetTotalListeners() : 0)
                    .arg(LangStrings[40])
                    .arg(b ? b->GetPeakListeners() : 0);
    }
    if (PlayerIni && !PlayerIni->UserTrayText.isEmpty())
        hint = QStringLiteral("%1 %2").arg(PlayerIni->UserTrayText, hint);
    if (FTray)
        FTray->SetHint(hint);
}

void TdmPlayer::SetPlaylistResumePoint(bool bEmpty)
{
    // Nothing is saved unless resume is active or the watchdog is on.
    if (!ResumeActive && !(SystemIni && SystemIni->IsWatchdog))
        return;
    TResumePoint point;
    TPlaylist *playlist = MainPlayer ? MainPlayer->CurrentPlaylist() : nullptr;
    TPlaylistItem *current = playlist ? playlist->CurrentTrack() : nullptr;
    // With bEmpty the file name stays empty while position and index are still stored.
    if (current && !bEmpty)
        point.FileName = current->FN;
    point.Pos = MainPlayer && MainPlayer->MainStream() ? MainPlayer->PlaybackPos() : 0;
    // Idx is -1 when there is no current track.
    point.Idx = current ? playlist->IndexOf(current) : -1;
    // A failed save leaves FResumePlaylistSaved as it was, and the playlist is not written.
    if (!SaveResumePoint(ResumePlaybackIniFileName, point))
        return;
    if (PlaybackControl && !ProfileFileName.isEmpty()) {
        const int tab = PlaybackControl->CurPlaylistIdx();
        if (IPlaylistFrame *frame = PlaybackControl->CurPlaylistFr(); frame && tab >= 0) {
            const QFileInfo fi(ProfileFileName);
            // The playlist goes beside the profile as its base name, an underscore, the tab index
            // and .m3u: profile /x/main.ini with tab 2 gives /x/main_2.m3u.
            const QString m3u = fi.path() + QLatin1Char('/') + fi.completeBaseName() +
                                QStringLiteral("_%1.m3u").arg(tab);
            if (!frame->SavePlaylist(m3u))
                return;
        }
    }
    FResumePlaylistSaved = true;
}

void TdmPlayer::SetEncoderTitleUpdateTimer()
{
    if (!PlayerIni)
        return;
    // The period is in seconds, at least 1: 0 or a negative value gives 1000 ms, 30 gives 30000
    // ms.
    tmrEncoderTitleUpdate->setInterval(qMax(1, PlayerIni->BroadcastTitleUpdatePeriod) * 1000);
    // Only update type 1 runs the periodic title resend; any other type stops the timer.
    if (PlayerIni->BroadcastTitleUpdateType == 1)
        tmrEncoderTitleUpdate->start();
    else
        tmrEncoderTitleUpdate->stop();
}

void TdmPlayer::SyncPlaylistQueueMode()
{
    if (!Profile || !PlaybackControl)
        return;
    // The profile's tabs are walked by index, and each tab's QueueMode is copied to the playlist
    // of the frame with the same index; a tab without a frame or playlist is skipped.
    for (int i = 0; i < Profile->PlaylistTabs->Count(); ++i)
        if (IPlaylistFrame *frame = PlaybackControl->GetPlaylistFrByIdx(i); frame && frame->Playlist())
            frame->Playlist()->SetQueueMode(Profile->PlaylistTabs->Items(i)->QueueMode);
}

void TdmPlayer::StartEncoderSetTitleTimer()
{
    tmrEncoderSetTitle->start();
}

void TdmPlayer::StartUpdateTrackInfoTimer()
{
    tmrUpdateTrackInfo->start();
}

void TdmPlayer::SilenceBeforeCheck(bool &AAbort)
{
    // While a relay is active, the silence check is aborted.
    AAbort = IsRelayActive();
}

void TdmPlayer::TrayExit()
{
    // The close permission is needed; without it the tray exit is ignored.
    if (!UACHasPerm(ucClose, true))
        return;
    // ExitMode 2 marks an exit from the tray.
    ExitMode = 2;
    if (OnCloseMainWindow)
        OnCloseMainWindow();
}

void TdmPlayer::DeviceCheck()
{
    // The check runs only while the main stream plays and the device stall check is on in the
    // system settings.
    if (!MainPlayer || !MainPlayer->MainStream() || !Audio || !SystemIni || !SystemIni->DeviceStallCheck)
        return;
    if (MainPlayer->PlaybackState() != psPlay)
        return;
    TPlaybackEngine *engine = MainPlayer->MainStream();
    if (engine->GetKind() == pkNetworkStream) {
        // A network stream that is down is reconnecting, not a stalled device.
        if (OnCheckStream ? !OnCheckStream(engine) : !NetworkStreamAlive(engine))
            return;
    }
    // Stalled means no output request for more than 30 s: with the last request at 100000 ms, a
    // check at 125000 returns and one at 131000 reinitialises.
    if (TickCount64() - TAudio::GetLastOutputRequestTick() <= 30000)
        return;
    ReportPlaybackText(QStringLiteral("Main device appears to be stalled. Reinitializing."));
    // The main outputs are reinitialised, and slot 0's result then tells success or failure.
    Audio->InitMainOutputs(0);
    const TSplitterArray outs = Audio->Outputs();
    if (outs.isEmpty())
        return;
    if (outs[0].InitResult != 0) {
        ReportPlaybackText(QStringLiteral("Unable to reinit main device, error %1").arg(outs[0].InitResult));
    } else {
        WriteLog(QStringLiteral("Main device started successfully."));
        // Slot 0's stored volume is applied again after the reinit.
        Audio->SetVolume(0, outs[0].Volume);
    }
}

void TdmPlayer::UpdateTrackInfoTimer()
{
    // Stopped first, so each start gives one update.
    tmrUpdateTrackInfo->stop();
    if (MainPlayer && MainPlayer->MainStream())
        MainPlayer->UpdateTrackInfoByFilename(MainPlayer->MainStream()->FN());
}

void TdmPlayer::EncoderSetTitleTimer()
{
    tmrEncoderSetTitle->stop();
    if (IBroadcastServices *b = orvanta::BroadcastServices())
        b->ResendCastTitle();
}

void TdmPlayer::EncoderTitleUpdateTimer()
{
    if (!MainPlayer)
        return;
    if (IsRelayActive()) {
        if (const TPlaylistItem *relay = MainPlayer->RelayInfo())
            UpdateCastTitle(relay, false);
    } else if (CanSendCurrentTitle() && MainPlayer->CurrentPlaylist() && MainPlayer->CurrentPlaylist()->CurrentTrack()) {
        UpdateCastTitle(MainPlayer->CurrentPlaylist()->CurrentTrack(), false);
    }
}

void TdmPlayer::UpdateSilenceDetector()
{
    if (!Profile || !MainPlayer || !Audio)
        return;
    if (Profile->QOn) {
        // The detector is created on the main mixer once and then reconfigured on later calls.
        if (!FSilenceDetector)
            FSilenceDetector = std::make_unique<TSilenceDetector>(Audio->MainMixer());
        FSilenceDetector->OnSilence = [] {
            if (PlaybackControl)
                PlaybackControl->OnSilence();
        };
        FSilenceDetector->SetDuration(Profile->QInterval * 1000);
        // The linear threshold becomes decibels: 0.1 gives -20 and 1 gives 0; zero or below gives
        // -101.
        FSilenceDetector->SetThreshold(Profile->QThreshold > 0 ? 20 * std::log10(Profile->QThreshold) : -101);
        FSilenceDetector->OnBeforeCheck = [this](TSilenceDetector *, bool &AAbort) { SilenceBeforeCheck(AAbort); };
    } else {
        FSilenceDetector.reset();
    }
    // Both the global and the player point at the owned detector, or at null while it is off.
    SilenceDetector = FSilenceDetector.get();
    MainPlayer->SilenceDetector = SilenceDetector;
}

void TdmPlayer::SchedulerCheckQueue()
{
    // FInCheckQueueTimer stops re-entry, for instance from the playback started inside the loop.
    if (!MainPlayer || FInCheckQueueTimer || !MainPlayer->CurrentPlaylist())
        return;
    FInCheckQueueTimer = true;
    // The guard clears the flag on every way out, by return or by exception.
    struct Guard {
        bool &Flag;
        ~Guard() { Flag = false; }
    } guard{FInCheckQueueTimer};
    TPlaylist *p = MainPlayer->CurrentPlaylist();
    if (!p->CheckHasUnplayedScheduledTracks())
        return;
    constexpr int kWindow = 7500;
    // Each call scans one window from FScheduleCheckPos. With 20000 items, the calls scan 0–7500,
    // 7500–15000 and 15000–19999, and then the position wraps to 0 because 22500 ≥ 20000.
    const int start = qMax(FScheduleCheckPos, 0);
    const int end = qMin(start + kWindow, p->Count() - 1);
    FScheduleCheckPos += kWindow;
    if (FScheduleCheckPos >= p->Count())
        FScheduleCheckPos = 0;
    const TDateTime now = StationNow();
    int i = start;
    // When the window's first item has expired, the scan restarts from 0, so earlier expired items
    // are handled too.
    if (i < p->Count() && p->GetPlaylistItem(i)->Expires != 0 && now > p->GetPlaylistItem(i)->Expires)
        i = 0;
    bool deleted = false;
    // BeginUpdate and EndUpdate bracket the deletions; the catch makes EndUpdate run before the
    // rethrow.
    p->BeginUpdate();
    try {
        while (i <= end && i >= 0 && i < p->Count()) {
            const TPlaylistItem *item = p->GetPlaylistItem(i);
            if (item->Expires != 0 && now > item->Expires) {
                // An expired item with an expire action has its schedule reset and playback
                // started at it, which ends the scan; one without an action is deleted.
                if (item->ExpireAction != 0) {
                    p->ResetSchedulerExpires(i);
                    if (PlaybackControl)
                        PlaybackControl->DoStartPlayback(i, Profile ? Profile->NextTrackFadeOut : 0);
                    WriteLog(QStringLiteral("Starting event playback according to the \"maximum time wait\" option."),
                             rtScheduler);
                    break;
                }
                p->DelTrack(i);
                deleted = true;
                // There is no ++i, because the next item has shifted into index i.
                continue;
            }
            ++i;
        }
    } catch (...) {
        p->EndUpdate(false);
        throw;
    }
    p->EndUpdate(false);
    if (deleted)
        WriteLog(QStringLiteral("Deleting event from the playlist according to the \"maximum time wait\" option."),
                 rtScheduler);
}
