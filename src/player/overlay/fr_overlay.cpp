/*
 * Plays one overlay over the main playlist. Init picks a mixer, builds a TPlayback bound to the
 * frame's own TPlaylist and loads FN into it. StartPlayback then applies the manager's rules to
 * the main playlist (duck, pause, relay mute) and starts the first item; it is called directly or
 * from the wait timer once the main track changes or the maximum wait runs out. Three timers drive
 * the run: tmrPlayback tracks progress and slides the main playlist back near the end, tmrDone
 * posts a close once playback is no longer running, and tmrWait waits for the main track.
 * StopOverlayPlayer removes the frame's list entry and restores the main playlist; the manager
 * frees the frame on its delayed tab update.
 */
#include "player/overlay/fr_overlay.h"

#include "audio/device/audio_device.h"
#include "audio/engine/audio_preamp.h"
#include "audio/playback/audio_playback.h"
#include "audio/playback/eventlog_hook.h"
#include "audio/playlist/playlist.h"
#include "audio/video/audio_enginevideo.h"
#include "core/items/ov_filetypes.h"
#include "core/items/ov_macros.h"
#include "core/items/ov_specialitems.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/settings/com_sounddevice.h"
#include "core/settings/com_systemini.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/dm_player.h"
#include "player/core/output_device.h"
#include "player/core/player_globals.h"
#include "player/core/secondary_env.h"
#include "player/ov_overlay_list.h"
#include "player/ov_relay.h"
#include "player/overlay/ov_overlay.h"
#include "player/tracklist.h"

#include <QFileInfo>

namespace {

int profileScheduleFade()
{
    // Fallback fade time used when no profile is loaded; it serves both the main playlist's pause
    // and unpause and the near-end check in tmrPlaybackTimer.
    return Profile ? Profile->ScheduleFadeTime : 600;
}

} // namespace

TOverlayPlaybackFr::TOverlayPlaybackFr(TOverlayManager *AManager, QObject *AOwner)
    : QObject(AOwner), FManager(AManager), FPlaylist(std::make_unique<TPlaylist>())
{
    // Every playlist change (content, update or one track's info) becomes one Changed signal, so
    // the window repaints from the frame's state.
    FPlaylist->OnPlaylistChange = [this] { Q_EMIT Changed(); };
    FPlaylist->OnPlaylistUpdated = [this] { Q_EMIT Changed(); };
    FPlaylist->OnTrackInfoUpdated = [this](unsigned) { Q_EMIT Changed(); };
    tmrPlayback.setInterval(50);
    tmrDone.setInterval(1000);
    tmrWait.setInterval(100);
    // The timers are only connected here; StartPlayback starts tmrPlayback and tmrDone, and
    // tmrWaitTimer restarts tmrDone when the wait ends.
    connect(&tmrPlayback, &QTimer::timeout, this, [this] { tmrPlaybackTimer(); });
    connect(&tmrDone, &QTimer::timeout, this, [this] { tmrDoneTimer(); });
    connect(&tmrWait, &QTimer::timeout, this, [this] { tmrWaitTimer(); });
}

TOverlayPlaybackFr::~TOverlayPlaybackFr()
{
    // Stopping first removes the list entry and restores the main playlist while FPlayback and
    // FPlaylist still exist.
    StopOverlayPlayer();
    // FPlaylist was handed a pointer to FPlayback in Init; it is cleared before FPlayback is
    // destroyed, and the playback goes before the playlist it plays.
    FPlaylist->SetPlayback(nullptr);
    FPlayback.reset();
    FPlaylist.reset();
}

bool TOverlayPlaybackFr::Init()
{
    const TSystemIni *sys = SystemIni;
    // A jingles device counts only when its slot exists in the system settings and is not marked
    // odNotUsed.
    const bool jinglesDevice = sys && osJingles < sys->OutputDevice->Count() &&
                               sys->OutputDevice->Items(osJingles)->DevType != TSoundDevice::odNotUsed;
    // Mixer 0 means the overlay plays into one of the environment's mixers, chosen below, instead
    // of a device of its own.
    if (StreamType == stSchedule || !jinglesDevice)
        FPlaybackMixer = 0;
    else
        InitOutputDevice(FPlaybackMixer, 0, osJingles, false);
    // A jingles device that failed leaves no mixer to play into: the overlay is not built on it.
    if (FPlaybackMixer == kFailedMixer) {
        WriteLog(QStringLiteral("Overlay not played: the %1 output device could not be opened (%2)")
                     .arg(OutputSlotName(osJingles), FN),
                 rtError, FN);
        // No FPlayback is built, so StartPlayback later only posts a close and the main playlist
        // is not touched.
        return false;
    }
    std::uint32_t mixer = FPlaybackMixer;
    // With no own mixer, scheduled overlays, and jingles when the player processes jingles, go to
    // the music mixer; any other overlay goes to the main mixer.
    if (!mixer)
        mixer = (StreamType == stSchedule || (PlayerIni && PlayerIni->ProcessJingles)) ? EnvMusicMixer() : EnvMainMixer();

    FPlayback = std::make_unique<TPlayback>(mixer, MainTrackList, [] { return StationNow(); });
    FPlayback->PlayerSettings = PlayerIni;
    FPlayback->ProfileSettings = Profile;
    FPlayback->FileTypes = Profile ? Profile->FileTypes : nullptr;
    FPlayback->FInputManager = Audio;
    FPlaylist->SetPlayback(FPlayback.get());

    FPlayback->OnBeforePlay = [this](TPlayback *, bool) { OverlayBeforePlay(); };
    FPlayback->OnNetStreamReady = [this](TPlayback *) { OverlayNetStreamReady(); };
    FPlayback->OnPlayerCreated = [this](TPlayback *, TPlaybackEngine *E) { OnPlayerCreated(E); };
    if (PlaybackControl)
        FPlayback->SetOnGetStreamType(
            [](const QString &AFN, TPlaybackEngineFactory &AType) { PlaybackControl->OnGetStreamType(AFN, AType); });
    FPlayback->OnBeforeCreateStream = [this](TPlayback *) { OverlayBeforeCreateStream(); };
    // Command items in the overlay's playlist run through the player core as overlay commands with
    // their index; getfile items are marked played through the same callback used for M3U files
    // below.
    FPlayback->ExternalProcs().Init(
        [](const QString &ACmd, int AIdx) {
            return dmPlayer ? dmPlayer->Exec(ParseCommand(ACmd, coOverlay, AIdx)) : TScheduleCmdRes{};
        },
        [](const QString &AFN) {
            if (dmPlayer && dmPlayer->MarkGetfilePlayed)
                dmPlayer->MarkGetfilePlayed(AFN);
        });
    FPlayback->ExternalProcs().SetIsSecondary();
    // The overlay's player has no report line of its own: what it reports as an error (a refused or failed
    // command item, its own or one the remote interface put in, a missing playlist) goes to the event log.
    FPlayback->OnReportEvent = [](const QString &AMsg, int AType) {
        if (AType == 0)
            WriteLog(AMsg, rtError);
    };
    // The overlay starts with the main player's stream gain, so both play at the same level.
    if (TPlayback *m = EnvMainPlayer())
        FPlayback->SetStreamGain(m->StreamGain());
    LoadOverlayContent();
    return true;
}

void TOverlayPlaybackFr::LoadOverlayContent()
{
    TPlaylistAddParams params;
    params.DurationLimit = DurationLimit;
    const QFileInfo fi(FN);
    // Local folders and M3U files are expanded into several items; IsFolder is set only for a real
    // directory. Anything else, a single file or a URL, becomes one item.
    if ((fi.isDir() && !IsURL(FN)) || IsM3UFile(FN)) {
        params.IsFolder = fi.isDir();
        FPlaylist->InsertTracks(FN, params);
    } else {
        FPlaylist->AddTrack(FN, params);
    }
    if (IsM3UFile(FN) && dmPlayer && dmPlayer->MarkGetfilePlayed)
        dmPlayer->MarkGetfilePlayed(FN);
    // Local items get a title made from the file name with date macros expanded; URLs keep the
    // title the playlist gave them.
    for (int i = 0; i < FPlaylist->Count(); ++i) {
        TPlaylistItem *it = FPlaylist->GetPlaylistItem(i);
        if (!IsURL(it->FN))
            it->TrackTitle = ExpandDateMacros(GetTitleFromFileName(it->FN), false, false);
    }
    Q_EMIT Changed();
}

void TOverlayPlaybackFr::SetMute(bool B)
{
    // The flag is kept even without a player, because NewPlaybackWnd sets the mute before Init;
    // StartPlayback applies it again.
    FMute = B;
    if (FPlayback)
        FPlayback->SetStreamMute(B);
}

void TOverlayPlaybackFr::StartPlayback()
{
    // tmrDone runs in every case: once playback is in any state other than psPlay, it posts a
    // close within about a second.
    tmrDone.start();
    if (!FPlayback) {
        // Nothing could be built to play: the overlay ends at once and the main playlist is left as it was.
        PostClose();
        return;
    }
    // Applies a mute that was set before FPlayback existed.
    SetMute(FMute);
    ApplyPlaylistOverrides(true);
    // Jingle overlays use the profile's fixed jingle fades for every item, with no mix.
    if (StreamType == stJingle && Profile)
        for (int i = 0; i < FPlaylist->Count(); ++i) {
            TPlaylistItem *it = FPlaylist->GetPlaylistItem(i);
            it->FadeInFixed = Profile->JingleFadeIn;
            it->FadeOutFixed = Profile->JingleFadeOut;
            it->Mix = 0;
        }
    tmrPlayback.start();
    // An empty playlist plays nothing; the close is then left to tmrDone.
    if (FPlaylist->Count() > 0) {
        FPlayback->SetCurrentPlaylist(FPlaylist.get());
        FPlaylist->SetCurrentTrack(FPlaylist->GetPlaylistItem(0));
        FPlayback->Play(0, true);
    }
    // Scheduled overlays keep the stream at its own level and show 100; other overlays start at
    // the profile's jingle volume.
    if (StreamType == stSchedule) {
        FVolume = 100;
    } else {
        FVolume = Profile ? Profile->JinglVolume : 100;
        FPlayback->SetStreamVolume(FVolume);
    }
    Q_EMIT Changed();
}

void TOverlayPlaybackFr::SlideMainTo(int ATarget)
{
    TPlayback *m = EnvMainPlayer();
    // Slides the main player's volume from its current level to ATarget over SlideTime. Nothing
    // happens when the main player has no volume slider.
    if (m && m->VolSliderStream())
        m->VolSliderStream()->StartSlider(m->StreamVolume(), ATarget, SlideTime);
}

void TOverlayPlaybackFr::ApplyPlaylistOverrides(bool AStarting)
{
    // When the first item is a URL, the main playlist is left alone until the stream is ready;
    // OverlayNetStreamReady applies the rules then.
    if (AStarting && FPlaylist->Count() > 0 && IsURL(FPlaylist->GetPlaylistItem(0)->FN))
        return;
    TPlayback *m = EnvMainPlayer();
    // The target comes from every list entry, this one included (nullptr excludes none). A pausing
    // overlay never ducks the main playlist; it pauses it instead, and only if it is playing.
    if (!PauseFlag)
        SlideMainTo(FManager->GetPlaylistVolume(nullptr));
    if (PauseFlag && m && m->PlaybackState() == psPlay)
        m->Pause(profileScheduleFade());
    SetRelayMute(FManager->GetOverrideRelayState(nullptr));
}

// Runs after UnregisterOverlay, so the volume, pause and relay state come only from the entries
// that remain.
void TOverlayPlaybackFr::RestorePlaylistOverrides()
{
    TPlayback *m = EnvMainPlayer();
    SlideMainTo(FManager->GetPlaylistVolume(nullptr));
    // Unpauses only when no remaining entry asks for a pause and the main player is actually
    // paused.
    if (!FManager->GetPlaylistPause(nullptr) && m && m->PlaybackState() == psPause)
        m->Unpause(profileScheduleFade());
    SetRelayMute(FManager->GetOverrideRelayState(nullptr));
}

void TOverlayPlaybackFr::UnregisterOverlay()
{
    // RefOverlay is cleared before the entry is deleted, which makes a second StopOverlayPlayer
    // skip this step. The entry is deleted without a tab update; the delayed update below frees
    // the page.
    if (!RefOverlay)
        return;
    TOverlayItem *item = RefOverlay;
    RefOverlay = nullptr;
    FManager->DelFromList(item, false);
}

void TOverlayPlaybackFr::StopOverlayPlayer()
{
    tmrPlayback.stop();
    tmrWait.stop();
    // Fades out only when something was started, using the profile's overlay fade-out or 400.
    if (FPlayback && FPlayback->CurrentPlaylist())
        FPlayback->Stop(Profile ? Profile->OverlayFadeOut : 400);
    UnregisterOverlay();
    RestorePlaylistOverrides();
    // The frame is freed later, by the timer's update, not while this method is still running on
    // it.
    FManager->DelayedUpdateOverlayTabs();
    FStopped = true;
}

void TOverlayPlaybackFr::PostClose()
{
    // Queued, so the frame is never stopped and then freed from inside one of its own timer slots
    // or player callbacks.
    QMetaObject::invokeMethod(this, [this] { StopOverlayPlayer(); }, Qt::QueuedConnection);
}

void TOverlayPlaybackFr::tmrPlaybackTimer()
{
    if (!FPlayback || !FPlayback->CurrentPlaylist())
        return;
    const int len = FPlayback->PlaybackLen();
    const int pos = FPlayback->PlaybackPos();
    if (len > 0) {
        // Progress in thousandths, for example pos 30000 of len 120000 gives 250; the window is
        // told only when the value changes.
        const int p = int(double(pos) / len * 1000);
        if (p != FProgress) {
            FProgress = p;
            Q_EMIT Changed();
        }
    }
    TPlaylist *pl = FPlayback->CurrentPlaylist();
    TPlaybackEngine *e = FPlayback->MainStream();
    // Fires once per run, when the last item is within the fade time of its end and is not a
    // network stream. Example: end 180000, pos 179500 leaves 500, which is at most 600. The main
    // playlist then slides to the volume the other entries ask for (this frame excluded), ahead of
    // the close.
    if (!FPlaybackEndFlag && e && FPlayback->PlaybackEndPos() - pos <= profileScheduleFade() &&
        pl->CurrentTrack() && pl->IndexOf(pl->CurrentTrack()) == pl->Count() - 1 && e->GetKind() != pkNetworkStream &&
        len > 0) {
        SlideMainTo(FManager->GetPlaylistVolume(this));
        FPlaybackEndFlag = true;
    }
}

void TOverlayPlaybackFr::tmrDoneTimer()
{
    // Any state other than psPlay counts as done, a pause included.
    if (FPlayback && FPlayback->PlaybackState() != psPlay)
        PostClose();
}

void TOverlayPlaybackFr::tmrWaitTimer()
{
    // With Expires 1.0 the first tick is already past it.
    const bool expired = StationNow() > Expires;
    if (expired) {
        tmrWait.stop();
        tmrDone.start();
        // ExpireAction 0 drops the event, 1 starts it anyway; any other value falls through to the
        // main-track check below.
        if (ExpireAction == 0) {
            WriteLog(QStringLiteral("Deleting overlay event according to the \"maximum time wait\" option."),
                     rtScheduler);
            PostClose();
            return;
        }
        if (ExpireAction == 1) {
            StartAfterWait();
            return;
        }
    }
    TPlayback *m = EnvMainPlayer();
    TPlaylist *mpl = m ? m->CurrentPlaylist() : nullptr;
    const TPlaylistItem *cur = mpl ? mpl->CurrentTrack() : nullptr;
    // The wait ends when the main player has no current track, is not expected to be playing, had
    // no track when the overlay opened, or has moved to another item.
    if (!cur || !m->ExpectedPlaying() || !MainPlCurrentTrack || cur != MainPlCurrentTrack) {
        tmrWait.stop();
        tmrDone.start();
        StartAfterWait();
    }
}

void TOverlayPlaybackFr::StartAfterWait()
{
    // The start requested with Expires 1.0 is not logged.
    if (Expires != 1.0)
        WriteLog(QStringLiteral("Starting overlay event playback according to the \"maximum time wait\" option."),
                 rtScheduler);
    StartPlayback();
}

void TOverlayPlaybackFr::OnPlayerCreated(TPlaybackEngine *APlayer)
{
    // Only scheduled overlays get the profile's overlay fades, written into each new engine as it
    // is created.
    if (StreamType != stSchedule || !FPlayback || !FPlayback->CurrentPlaylist() || !APlayer || !Profile)
        return;
    TPlaylist *pl = FPlayback->CurrentPlaylist();
    const int idx = pl->CurrentTrack() ? pl->IndexOf(pl->CurrentTrack()) : -1;
    // The first item fades in and the last fades out; a single item gets both.
    if (idx == 0)
        APlayer->SetTimeMark(tmFadeIn, Profile->OverlayFadeIn);
    if (idx == pl->Count() - 1) {
        APlayer->SetTimeMark(tmFadeOut, Profile->OverlayFadeOut);
        APlayer->SetTimeMark(tmFadeOutDuration, Profile->OverlayFadeOut);
    }
}

void TOverlayPlaybackFr::OverlayBeforePlay()
{
    Q_EMIT Changed();
    TPlaylist *pl = FPlayback ? FPlayback->CurrentPlaylist() : nullptr;
    TPlaylistItem *cur = pl ? pl->CurrentTrack() : nullptr;
    if (!cur)
        return;
    // A single item that is FN itself is not logged again, because the manager already logged it.
    // Otherwise the log reads, for example, "[A] 2/5 Title".
    if (pl->Count() > 1 || cur->FN != FN)
        WriteLog(QStringLiteral("[A] %1/%2 %3").arg(pl->IndexOf(cur) + 1).arg(pl->Count()).arg(GetTitleFromFileName(cur->FN)),
                 rtNone, cur->FN);
}

void TOverlayPlaybackFr::OverlayNetStreamReady()
{
    // Applies the main-playlist rules that ApplyPlaylistOverrides(true) put off for a URL.
    ApplyPlaylistOverrides(false);
}

void TOverlayPlaybackFr::OverlayBeforeCreateStream()
{
    TPlaylist *pl = FPlayback ? FPlayback->CurrentPlaylist() : nullptr;
    // A video item asks the video engine for the secondary surface before its stream is built.
    if (pl && pl->CurrentTrack() && IsVideoFile(pl->CurrentTrack()->FN))
        TPlaybackEngineVideoVLC::SetSecondarySurface(true);
}

void TOverlayPlaybackFr::tbVolumeChange(int APosition)
{
    FVolume = APosition;
    // A jingle's volume is saved in the profile, so the next jingle starts at it.
    if (StreamType == stJingle && Profile)
        Profile->JinglVolume = APosition;
    if (FPlayback)
        FPlayback->SetStreamVolume(APosition);
}

void TOverlayPlaybackFr::pbMouseDown(int X, int AWidth)
{
    // A zero width would divide by zero; the click is ignored.
    if (AWidth <= 0)
        return;
    if (FPlayback && FPlayback->CurrentPlaylist())
        FPlayback->SetPlaybackPos(int(double(X) * 1000 / AWidth * FPlayback->PlaybackLen() / 1000));
    FProgress = int(double(X) * 1000 / AWidth);
    Q_EMIT Changed();
}
