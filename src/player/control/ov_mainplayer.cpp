/*
 * Binds the main playback to the playlist tabs: it finds the frame and tab that show a playlist,
 * starts, stops and pauses the main playback, and turns its events into Notify calls.
 * SetMainPlayback and InitPage install callbacks that capture this object, and Unhook clears them,
 * so the destructor unhooks before the object goes. FNeedToSendCurrentTrackInfo links the
 * after-play, stop and next-track events. The FStats fields carry the playlist statistics between
 * throttled calls of UpdatePlaylistStats, which builds the status text in chunks. Tabs are
 * resolved through the global PageControl and Profile, and most methods do nothing when either is
 * missing.
 */
#include "player/control/ov_mainplayer.h"
#include "player/ov_relay.h"

#include "audio/device/audio_device.h"
#include "audio/device/silence_detector.h"
#include "audio/engine/audio_enginespecial.h"
#include "audio/engine/audio_teaser.h"
#include "audio/playback/audio_autointro.h"
#include "audio/playback/audio_playback.h"
#include "audio/playback/eventlog_hook.h"
#include "audio/playback/playbackqueue.h"
#include "audio/playlist/playlist.h"
#include "audio/video/audio_enginevideo.h"
#include "core/items/ov_commands.h"
#include "core/items/ov_filetypes.h"
#include "core/items/ov_macros.h"
#include "core/items/ov_specialitems.h"
#include "core/settings/com_filetypes.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_playlisttab.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_datetime.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/mz_utils_thread.h"
#include "services/frames/playlist_frame.h"
#include "services/mainwindow/playlist_pages.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "player/core/ov_wndproc.h"
#include "player/core/player_notices.h"
#include "player/hooks/track_hooks.h"
#include "services/remote/uac.h"

#include <QFileInfo>

#include <cmath>

TPlaybackControl::TPlaybackControl() = default;

// Clears the captured-this callbacks before the object is freed, so neither the playback nor a
// frame calls into a dead object.
TPlaybackControl::~TPlaybackControl()
{
    Unhook();
}

// Resets the playback's event callbacks and the four frame callbacks InitPage set. FMainPlayback
// itself keeps its value.
void TPlaybackControl::Unhook()
{
    if (FMainPlayback) {
        TPlayback *p = FMainPlayback;
        p->SetOnGetStreamType(nullptr);
        p->OnBeforePlay = nullptr;
        p->OnPlayerCreated = nullptr;
        p->OnAfterPlay = nullptr;
        p->OnStop = nullptr;
        p->OnNextTrackUpdate = nullptr;
        p->OnPlayingTitleUpdate = nullptr;
        p->OnPlaylistChange = nullptr;
        p->OnOutroMark = nullptr;
        p->OnStreamInfoUpdate = nullptr;
        p->OnReportEvent = nullptr;
        p->OnCurrentPlaylistChange = nullptr;
        p->OnTrackEnd = nullptr;
        p->OnAllowUpdatePlaycount = nullptr;
        p->OnDurationLimit = nullptr;
        // The input manager link is cleared together with the callbacks.
        p->FInputManager = nullptr;
        SetNextTrackTitleProvider(nullptr);
    }
    // std::as_const keeps the loop from detaching the frame list before it is cleared.
    for (IPlaylistFrame *f : std::as_const(FFrames)) {
        f->OnPlaylistDoubleClick = nullptr;
        f->OnSelectionChange = nullptr;
        f->OnColumnsChange = nullptr;
        f->OnPlayColumnClick = nullptr;
    }
    FFrames.clear();
}

// Every playback and frame event goes out through this one callback, if one is set.
void TPlaybackControl::Notify(TPlaybackNotifyType AType)
{
    if (OnPlaybackEvent)
        OnPlaybackEvent(this, AType);
}

// ---- tabs and frames

bool TPlaybackControl::ValidTab(int AIndex) const
{
    // A tab counts only when its index lies within both the pages and the profile's tab list, its
    // TabType is 0, and its page has a frame.
    if (!PageControl || !Profile || AIndex < 0 || AIndex >= PageControl->PageCount() ||
        AIndex >= Profile->PlaylistTabs->Count())
        return false;
    // The TabType test runs before the frame lookup; a non-zero TabType never reaches PageFrame.
    return Profile->PlaylistTabs->Items(AIndex)->TabType == 0 && PageControl->PageFrame(AIndex);
}

IPlaylistFrame *TPlaybackControl::FrameOf(int AIndex) const
{
    return ValidTab(AIndex) ? PageControl->PageFrame(AIndex) : nullptr;
}

IPlaylistFrame *TPlaybackControl::GetPlaylistFrByIdx(int AIndex) const
{
    if (!PageControl)
        return nullptr;
    // -1 stands for the active page.
    return FrameOf(AIndex == -1 ? PageControl->ActivePage() : AIndex);
}

IPlaylistFrame *TPlaybackControl::GetPlaylistFrByPlaylist(const TPlaylist *APlaylist, int &AIndex) const
{
    // AIndex is -1 whenever no frame shows the playlist.
    AIndex = -1;
    if (!PageControl || !Profile)
        return nullptr;
    // Searches only indexes present in both the tab list and the pages; FrameOf skips tabs that
    // are not playlist tabs.
    for (int i = 0; i < Profile->PlaylistTabs->Count() && i < PageControl->PageCount(); ++i)
        if (IPlaylistFrame *f = FrameOf(i); f && f->Playlist() == APlaylist) {
            AIndex = i;
            return f;
        }
    return nullptr;
}

bool TPlaybackControl::CheckPlaylistPlayable(const TPlaylist *APlaylist) const
{
    int idx = -1;
    // Profile is non-null when a frame was found, since the lookup returns null without it.
    return GetPlaylistFrByPlaylist(APlaylist, idx) && !Profile->PlaylistTabs->Items(idx)->NonPlayable;
}

IPlaylistFrame *TPlaybackControl::CurPlaylistFr() const
{
    int idx = -1;
    // The frame showing the main playback's current playlist, or null when no tab shows it.
    return FMainPlayback ? GetPlaylistFrByPlaylist(FMainPlayback->CurrentPlaylist(), idx) : nullptr;
}

int TPlaybackControl::CurPlaylistIdx() const
{
    // Returns -1 when there is no main playback or when no tab shows its playlist.
    int idx = -1;
    if (FMainPlayback)
        GetPlaylistFrByPlaylist(FMainPlayback->CurrentPlaylist(), idx);
    return idx;
}

void TPlaybackControl::SetCurPlaylistIdx(int AIndex)
{
    // Refuses tabs that are not playlist tabs, tabs marked NonPlayable, and frames without a
    // playlist, leaving everything unchanged.
    IPlaylistFrame *f = FrameOf(AIndex);
    if (!f || !FMainPlayback || Profile->PlaylistTabs->Items(AIndex)->NonPlayable || !f->Playlist())
        return;
    FMainPlayback->SetCurrentPlaylist(f->Playlist());
    // Remembers the tab in the profile and then tells the main window through OnCurPlaylistChange.
    Profile->LastPlaylistTabIndex = AIndex;
    if (OnCurPlaylistChange)
        OnCurPlaylistChange(AIndex);
}

int TPlaybackControl::PlaylistIdx() const
{
    if (!PageControl)
        return -1;
    // Returns -1 when the visible page is not a playlist tab.
    const int active = PageControl->ActivePage();
    return FrameOf(active) ? active : -1;
}

void TPlaybackControl::SetPlaylistIdx(int AValue)
{
    // Only switches to an in-range page that is not already active, so no page change is signalled
    // for the current one.
    if (PageControl && AValue >= 0 && AValue < PageControl->PageCount() && AValue != PageControl->ActivePage())
        PageControl->SetActivePage(AValue);
}

void TPlaybackControl::UpdateActiveListIdx()
{
    // Keeps the profile's last tab unchanged when the current playlist has no tab.
    const int idx = CurPlaylistIdx();
    if (idx >= 0 && Profile)
        Profile->LastPlaylistTabIndex = idx;
}

void TPlaybackControl::InitPage(IPlaylistFrame *AFrame)
{
    // Each callback captures this; Unhook or DonePage must run before a frame outlives this
    // object.
    AFrame->OnPlaylistDoubleClick = [this](IPlaylistFrame *F) { HandlePlaylistDoubleClick(F); };
    // Only selection changes in the frame PlaylistFr returns are announced.
    AFrame->OnSelectionChange = [this](IPlaylistFrame *F) {
        if (F && F == PlaylistFr())
            Notify(plnSelectionChange);
    };
    AFrame->OnColumnsChange = [this](IPlaylistFrame *) { Notify(plnColumnsChange); };
    AFrame->OnPlayColumnClick = [this](IPlaylistFrame *) { PlayActiveTab(); };
    // Remembered so that Unhook can reach every hooked frame.
    FFrames.append(AFrame);
}

void TPlaybackControl::DonePage(IPlaylistFrame *AFrame)
{
    // Forgets the frame, but leaves the callbacks on it set.
    FFrames.removeAll(AFrame);
}

void TPlaybackControl::HandlePlaylistDoubleClick(IPlaylistFrame *AFrame)
{
    // Menu actions always go to the frame PlaylistFr returns, whichever frame was double-clicked.
    IPlaylistFrame *active = PlaylistFr();
    if (!Profile || !active)
        return;
    // 1 plays the active tab when rows are selected, 2 prelistens, 3 plays only in the current
    // playlist's frame and prelistens elsewhere, and 4 opens the cue menu entry. Other values do
    // nothing.
    switch (Profile->PlaylistDoubleClickFunction) {
    case 1:
        if (!active->SelectedRows().isEmpty())
            PlayActiveTab();
        break;
    case 2:
        active->RunMenuCommand(QStringLiteral("Prelisten"));
        break;
    case 3:
        if (AFrame == CurPlaylistFr())
            PlayActiveTab();
        else
            active->RunMenuCommand(QStringLiteral("Prelisten"));
        break;
    case 4:
        active->RunMenuCommand(QStringLiteral("Cue Bench..."));
        break;
    default:
        break;
    }
}

// ---- transport

void TPlaybackControl::DoPlay()
{
    // Listeners get plnPlay even when the playlist is empty and nothing starts.
    Notify(plnPlay);
    IPlaylistFrame *f = CurPlaylistFr();
    TPlaylist *p = FMainPlayback ? FMainPlayback->CurrentPlaylist() : nullptr;
    if (!p || p->Count() == 0)
        return;
    // The focused row of the current playlist's frame picks the track. A missing frame or an
    // out-of-range row falls back to the first item.
    int row = f ? f->FocusedRow() : -1;
    if (row >= p->Count())
        row = -1;
    TPlaylistItem *item = p->GetPlaylistItem(row >= 0 ? row : 0);
    // Playability is checked only for a focused row; the fallback to the first item skips that
    // test.
    if (row >= 0 && !item->Playable())
        return;
    p->SetCurrentTrack(item);
    // Starts with the profile's next-track fade, or 0 without a profile.
    FMainPlayback->Play(Profile ? Profile->NextTrackFadeOut : 0, true);
}

void TPlaybackControl::DoStartPlayback(int AIndex, int AFadeLen)
{
    // Starts the first playable item at or after AIndex; an out-of-range index or an empty list
    // does nothing.
    TPlaylist *p = FMainPlayback ? FMainPlayback->CurrentPlaylist() : nullptr;
    if (!p || AIndex < 0 || AIndex >= p->Count())
        return;
    // For example, with AIndex 2, items 2 and 3 unplayable and item 4 playable, item 4 starts.
    // With none playable up to the end, nothing plays.
    for (int i = AIndex; i < p->Count(); ++i)
        if (TPlaylistItem *item = p->GetPlaylistItem(i); item->Playable()) {
            p->SetCurrentTrack(item);
            FMainPlayback->Play(AFadeLen, true);
            return;
        }
}

void TPlaybackControl::DoStop(TMoveSelectionKind AMoveSelection, int AFadeDuration)
{
    if (!FMainPlayback)
        return;
    // Logs "Stop" only when the playback's stop flag is not already set, so repeated stops log
    // once.
    if (!FMainPlayback->StopFlag())
        WriteLog(QStringLiteral("Stop"), rtPlayback);
    IPlaylistFrame *f = CurPlaylistFr();
    TPlaylist *p = FMainPlayback->CurrentPlaylist();
    // The current row and state are read before Stop, which may change both.
    const int n = p && p->CurrentTrack() ? p->IndexOf(p->CurrentTrack()) : -1;
    const TPlaybackState state = FMainPlayback->PlaybackState();
    // msAlways always moves the selection, msWhenPlaying only with a current track while playing
    // or paused, and msNone never.
    const bool move = AMoveSelection == msAlways ||
                      (AMoveSelection == msWhenPlaying && n >= 0 && (state == psPlay || state == psPause));
    // -1 means the profile's stop fade, or 0 without a profile.
    if (AFadeDuration == -1)
        AFadeDuration = Profile ? Profile->StopFadeDuration : 0;
    FMainPlayback->Stop(AFadeDuration);
    if (p)
        FMainPlayback->ResetStartTime(p, false);
    if (!move || !f || !p)
        return;
    // Selects the row after the current one: current row 4 selects 5. Without a current track, the
    // last started item's original row is used.
    const int target = n >= 0 ? n + 1 : FMainPlayback->LastStarted().OriginalIndex;
    // A target past the end, for example 5 in a five-item list, leaves the selection alone.
    if (target >= 0 && target < p->Count())
        f->SelectOnly(target);
}

void TPlaybackControl::DoPause(int AFadeDuration)
{
    if (!FMainPlayback)
        return;
    // -1 takes the pause fade from the player settings.
    if (AFadeDuration == -1)
        AFadeDuration = PlayerIni ? PlayerIni->PauseFadeOut : 0;
    // Toggles between play and pause. In any other state nothing happens, so pause never starts
    // playback.
    switch (FMainPlayback->PlaybackState()) {
    case psPlay:
        FMainPlayback->Pause(AFadeDuration);
        FMainPlayback->UpdateStartTime(nullptr, -1, false);
        WriteLog(QStringLiteral("Pause"), rtPlayback);
        Notify(plnPause);
        break;
    case psPause:
        FMainPlayback->Unpause(AFadeDuration);
        FMainPlayback->UpdateStartTime(nullptr, -1, false);
        WriteLog(QStringLiteral("Unpause"), rtPlayback);
        Notify(plnUnpause);
        break;
    default:
        break;
    }
}

void TPlaybackControl::DoNextTrack()
{
    // Announces the play before moving on, using the profile's next-track fade.
    Notify(plnPlay);
    if (FMainPlayback)
        FMainPlayback->Next(Profile ? Profile->NextTrackFadeOut : 0);
}

void TPlaybackControl::DoPrevTrack()
{
    Notify(plnPlay);
    if (FMainPlayback)
        FMainPlayback->Prev(Profile ? Profile->NextTrackFadeOut : 0);
}

void TPlaybackControl::PlayActiveTab()
{
    // Makes the visible tab the current playlist and plays its focused row, if the tab allows
    // playback and the user has the playback right.
    if (!PageControl || !Profile)
        return;
    const int active = PageControl->ActivePage();
    // Tabs marked NonPlayable are refused before the permission check.
    if (active < 0 || active >= Profile->PlaylistTabs->Count() || Profile->PlaylistTabs->Items(active)->NonPlayable)
        return;
    // UACHasPerm is called with the playback right and true; without the right nothing changes.
    if (!UACHasPerm(ucPlayback, true))
        return;
    SetCurPlaylistIdx(active);
    // SetCurPlaylistIdx can refuse the tab, so playback starts only when the tab really became
    // current.
    if (CurPlaylistIdx() == active) {
        if (IPlaylistFrame *f = FrameOf(active))
            f->SetCurrentTrack();
        DoPlay();
    }
}

void TPlaybackControl::OnGetStreamType(const QString &AFN, TPlaybackEngineFactory &AType)
{
    // A special engine wins over a video engine. When neither claims the file, AType keeps the
    // value it came with.
    if (TPlaybackEngineFactory special = GetSpecialEngineClass(AFN))
        AType = std::move(special);
    else if (TPlaybackEngineFactory video = GetVideoEngineClass(AFN))
        AType = std::move(video);
}

// ---- the main player's events

void TPlaybackControl::SetMainPlayback(TPlayback *APlayback)
{
    // Storing null only clears the pointer; the old playback keeps its callbacks unless Unhook ran
    // first.
    FMainPlayback = APlayback;
    if (!APlayback)
        return;
    TPlayback *p = APlayback;
    // Every callback below that captures this must be cleared by Unhook before this object is
    // freed.
    p->SetOnGetStreamType([this](const QString &AFN, TPlaybackEngineFactory &AType) { OnGetStreamType(AFN, AType); });
    p->OnBeforePlay = [this](TPlayback *, bool ASkipped) { HandleBeforePlay(ASkipped); };
    p->OnPlayerCreated = [this](TPlayback *, TPlaybackEngine *E) { HandlePlayerCreated(E); };
    p->OnAfterPlay = [this](TPlayback *, bool AError) { HandleAfterPlay(AError); };
    p->OnStop = [this](TPlayback *, bool ABreak) { HandleStop(ABreak); };
    p->OnNextTrackUpdate = [this](TPlayback *) { HandleNextTrackUpdate(); };
    p->OnPlayingTitleUpdate = [this](TPlayback *P) {
        if (P->CurrentPlaylist() && P->CurrentPlaylist()->CurrentTrack())
            UpdateNowPlaying();
        Notify(plnPlayingTitleUpdate);
    };
    p->OnPlaylistChange = [this](TPlayback *, TPlaylist *) {
        ResetStatsData();
        UpdatePlaylistStats();
        if (dmPlayer)
            dmPlayer->ResumePlaylistSavedReset();
        UpdateActiveListIdx();
        Notify(plnPlaylistChanged);
    };
    p->OnOutroMark = [this](TPlayback *) { Notify(plnOutro); };
    p->OnStreamInfoUpdate = [this](TPlayback *) { HandleStreamInfoUpdate(); };
    // Falls back to the log when ReportPlayback throws std::runtime_error. Type 0 becomes an error
    // line and any other type a playback line.
    p->OnReportEvent = [](const QString &AMsg, int AType) {
        try {
            ReportPlayback(AMsg, AType);
        } catch (const std::runtime_error &) {
            WriteLog(AMsg, AType == 0 ? rtError : rtPlayback);
        }
    };
    p->OnCurrentPlaylistChange = [this](TPlayback *) {
        UpdateActiveListIdx();
        Notify(plnCurrentPlaylistChange);
    };
    p->OnTrackEnd = [this](TPlayback *) { Notify(plnTrackEnd); };
    // Play counts are not updated while a relay is active.
    p->OnAllowUpdatePlaycount = [](TPlayback *, bool &Allow) { Allow = !IsRelayActive(); };
    p->OnDurationLimit = [](TPlayback *) {
        WriteLog(QStringLiteral("Event duration limit reched. Playing next track."), rtScheduler);
    };
    // The playback queue draws its candidate playlists from the playable tabs.
    if (p->PlaybackQueue())
        p->PlaybackQueue()->OnGetPlaylistList = [this](QList<TPlaylist *> &AList) { AList = GetPlayablePlaylists(); };
    // The provider reads the title from the global MainPlayer through RunInMainThread, not from
    // FMainPlayback.
    SetNextTrackTitleProvider([] {
        return RunInMainThread([]() -> QString {
            if (!MainPlayer || !MainPlayer->NextTrack())
                return QString();
            return MainPlayer->NextTrack()->TrackTitle;
        });
    });
}

void TPlaybackControl::HandleBeforePlay(bool ASkipped)
{
    // Decides whether the starting item is logged before it plays.
    TPlaylist *p = FMainPlayback->CurrentPlaylist();
    const TPlaylistItem *item = p ? p->CurrentTrack() : nullptr;
    // Command files are checked by the kind named in their base name, extension removed.
    if (item && IsCommandFile(item->FN)) {
        const int code = ParseCommandKind(QFileInfo(item->FN).completeBaseName());
        // Only the kinds ckPlayRequestedSong and ckGetFile are logged; any other command file,
        // such as one naming ckStop, is not.
        if (code != ckPlayRequestedSong && code != ckGetFile)
            return;
    }
    LogTrackStart(ASkipped);
}

void TPlaybackControl::LogTrackStart(bool ASkipped)
{
    // Writes the log line for the starting track and, when enabled, its report entry.
    TPlaylist *p = FMainPlayback->CurrentPlaylist();
    const TPlaylistItem *item = p ? p->CurrentTrack() : nullptr;
    if (!item)
        return;
    // The tag's file name is preferred over the playlist name of the item.
    const QString fn = item->T.Filename.isEmpty() ? item->FN : item->T.Filename;
    QString title = item->TrackTitle;
    std::unique_ptr<TPlaylistEntry> report;
    // A report entry is built only when the settings ask for track info and the track was not
    // skipped.
    if (PlayerIni && PlayerIni->StoreTrackInfoInReport && !ASkipped) {
        report = std::make_unique<TPlaylistEntry>(item->T);
        report->Duration = item->GetDuration();
        // When both artist and title are blank, they are split from the title derived from the
        // file name.
        if (report->Artist.trimmed().isEmpty() && report->Title.trimmed().isEmpty())
            SplitArtistTitle(GetTitleFromFileName(fn), report->Artist, report->Title);
        const int ft = FMainPlayback->CurrentFileType();
        // A file type outside the profile's list, or no profile at all, counts as included in the
        // report.
        const bool include = !Profile || ft < 0 || ft >= Profile->FileTypes->Count() ||
                             Profile->FileTypes->Items(ft)->IncludeInReport;
        // Tracks played during a relay are marked to be skipped in the report.
        report->SkipReport = !include || IsRelayActive();
    }
    // Teaser and text-to-speech items log a title built from their item text instead of the track
    // title.
    if (TTeaser teaser; IsTeaserItem(item->FN) && ParseTeaserString(item->FN, teaser))
        title = FormatTeaserTitle(teaser);
    if (IsTTSItem(item->FN))
        title = QStringLiteral("TextToSpeech: ") + GetTTSText(item->FN);
    // The prefix uses the 1-based row: the first item shows "[1]  ".
    if (PlayerIni && PlayerIni->ShowTrackNumberInReport)
        title = QStringLiteral("[%1]  ").arg(p->IndexOf(item) + 1) + title;
    // A skipped track logs as a playback line, and a played one with rtNone and its report entry.
    WriteLog(title, ASkipped ? rtPlayback : rtNone, item->FN, report.get());
}

void TPlaybackControl::HandlePlayerCreated(TPlaybackEngine *AEngine)
{
    // Sets an auto intro on each newly created engine when the profile enables auto jingles,
    // except while a voice track plays.
    if (!Profile || !Profile->AutoJinglesEnabled || !AEngine || FMainPlayback->VoicetrackNow())
        return;
    TPlaylist *p = FMainPlayback->CurrentPlaylist();
    const TPlaylistItem *item = p ? p->CurrentTrack() : nullptr;
    // Generated items get no intro unless they are track-list items.
    if (!item || (IsGeneratedItem(AEngine->FN()) && !IsTrackListItem(AEngine->FN())))
        return;
    // Copies the tag and overrides its fade-in and cue-in with the engine's time marks, so the
    // choice uses the marks that will actually play.
    TPlaylistEntry entry = item->T;
    entry.FadeIn = AEngine->GetTimeMark(tmFadeIn);
    entry.CueIn = AEngine->GetTimeMark(tmCueIn);
    // The chooser also sees the file types of the last started and the previous track.
    orvanta::AutoIntroContext ctx;
    ctx.Profile = Profile;
    ctx.LastStartedFileType = FMainPlayback->LastStarted().FileType;
    ctx.PrevTrackFileType = FMainPlayback->PrevTrack().FileType;
    TAJParams params;
    ChooseAutoIntro(params, entry, ctx);
    AEngine->SetAutoIntro(params);
}

void TPlaybackControl::HandleAfterPlay(bool AError)
{
    // Marks that the track info is to be sent at the next next-track update, which comes after
    // this play.
    FNeedToSendCurrentTrackInfo = true;
    // A play that ended in error is not added to the history.
    if (!AError)
        AddCurrentTrackToHistory();
    FMainPlayback->UpdateAutoAmp(AutoAmpParams);
    if (OVWndProc)
        orvanta::PostNotice(OVWndProc, orvanta::player::TSetResumePoint{});
    if (dmPlayer)
        dmPlayer->StartUpdateTrackInfoTimer();
    Notify(plnAfterPlay);
}

void TPlaybackControl::HandleStop(bool ABreak)
{
    // A stop cancels a pending track-info send.
    FNeedToSendCurrentTrackInfo = false;
    Notify(plnStop);
    // A break stop is announced as plnStop followed by plnBreak.
    if (ABreak)
        Notify(plnBreak);
    if (dmPlayer)
        dmPlayer->SetPlaylistResumePoint(true);
}

void TPlaybackControl::HandleNextTrackUpdate()
{
    // Sends the current track info once per successful start, then clears the flag.
    if (FNeedToSendCurrentTrackInfo) {
        FNeedToSendCurrentTrackInfo = false;
        SendCurrentTrackInfo();
    }
    Notify(plnNextTrackUpdated);
}

void TPlaybackControl::HandleStreamInfoUpdate()
{
    TPlaylist *p = FMainPlayback->CurrentPlaylist();
    // The item's duration is replaced by the main stream's length when the stream reports it.
    if (TPlaylistItem *item = p ? p->CurrentTrack() : nullptr; item && FMainPlayback->MainStream())
        item->T.Duration = FMainPlayback->MainStream()->GetPlaybackLen();
    Notify(plnStreamInfoUpdate);
}

// ---- durations, titles, status text

int TPlaybackControl::GetItemDuration(const TPlaylistItem &Track, bool UseMix)
{
    // Returns the item's duration, less the mix overlap when UseMix asks for it. Negative or zero
    // durations come back unchanged.
    const qint64 d = Track.GetDuration();
    if (!UseMix || d <= 0 || !Profile)
        return int(d);
    // Short tracks, under ShortTrackDuration × 1000, keep their full length when the profile says
    // not to crossfade them.
    if (Profile->DoNotCrossfadeShortTracks && d < qint64(Profile->ShortTrackDuration) * 1000)
        return int(d);
    const int ft = GetFileTypeIndex(Track.FN, Track.T.Title, Track.T.Identifier, 1);
    if (ft < 0 || ft >= Profile->FileTypes->Count() || !Profile->FileTypes->Items(ft)->IsMix)
        return int(d);
    // For example, a duration of 200000 with a mix file type whose Mix is 5 gives 200000 − 5000 =
    // 195000. The result never goes below 0.
    return int(qMax<qint64>(0, d - qint64(Profile->FileTypes->Items(ft)->Mix * 1000)));
}

QString TPlaybackControl::GetNextTrackTitle() const
{
    // Empty when there is no playback or no next track.
    const TPlaylistItem *next = FMainPlayback ? FMainPlayback->NextTrack() : nullptr;
    if (!next)
        return QString();
    const TPlaylist *p = FMainPlayback->CurrentPlaylist();
    // When the next track is the current one again, the title comes from its NextTrackT entry when
    // it has one.
    if (p && next == p->CurrentTrack() && next->NextTrackT)
        return GetTrackDisplayTitle(*next->NextTrackT, QString(), false);
    return next->TrackTitle;
}

QList<TPlaylist *> TPlaybackControl::GetPlayablePlaylists() const
{
    // Lists the playlists of every tab that shows one and is not marked NonPlayable.
    QList<TPlaylist *> list;
    if (!PageControl)
        return list;
    for (int i = 0; i < PageControl->PageCount(); ++i)
        if (IPlaylistFrame *f = FrameOf(i); f && f->Playlist() && CheckPlaylistPlayable(f->Playlist()))
            list.append(f->Playlist());
    return list;
}

void TPlaybackControl::ResetStatsData()
{
    // The running position, total and "+" mark of the chunked duration count.
    FStatsUpdatePos = 0;
    FStatsUpdateTotal = 0;
    FStatsUpdatePlus.clear();
}

void TPlaybackControl::UpdatePlaylistStats()
{
    // Builds the status text for the visible playlist. The count's duration is summed in chunks
    // across throttled calls, following the playlist's info load state.
    if (!PageControl || !Profile)
        return;
    IPlaylistFrame *f = PlaylistFr();
    TPlaylist *p = f ? f->Playlist() : nullptr;
    // No playlist on the visible tab sends an empty status text.
    if (!p) {
        if (OnStatsUpdate)
            OnStatsUpdate(QString());
        return;
    }
    // A counted list keeps its text; one counted before a language was read is counted and worded again.
    const QString wording = LangStrings[3] + u'\n' + LangStrings[51];
    if (wording != FStatsWording) {
        FStatsWording = wording;
        // Only a finished list is counted again; a list still loading or counting carries on.
        if (p->InfoLoadState() == lsDone) {
            ResetStatsData();
            p->SetInfoLoadStateNeedUpdate(true);
            FStatsUpdateTS = 0;
        }
    }
    const TPlaylistInfoLoadState state = p->InfoLoadState();
    // Except for a finished list, the text is rebuilt from the label and item count on every call.
    // Then the state's suffix is appended.
    if (state != lsDone)
        FTracksCntString = QStringLiteral("%1: %2").arg(LangStrings[3]).arg(p->Count());
    const qint64 now = TickCount64();
    // Loaded and counting lists update at most every 49 ticks, others every 249. A throttled call
    // also skips the selection text.
    const qint64 wait = (state == lsLoaded || state == lsNeedUpdate) ? 49 : 249;
    if (now - FStatsUpdateTS <= wait)
        return;
    FStatsUpdateTS = now;
    switch (state) {
    // Shows progress while info is loading: 37 of 200 items gives 18.5, rounded to 19, so "
    // [...19%]" is shown. Progress never shows 100.
    case lsLoading: {
        ResetStatsData();
        const int n = p->Count();
        // An empty list shows 0% rather than dividing by zero.
        const int pct = n == 0 ? 0 : qBound(0, int(std::lround(p->LastUpdatedTrackIdx() * 100.0 / n)), 99);
        FTracksCntString += QStringLiteral(" [...%1%]").arg(pct);
        break;
    }
    case lsLoaded:
        // Info just finished loading: the count restarts from row 0 and the list is marked as
        // needing an update.
        ResetStatsData();
        p->SetInfoLoadStateNeedUpdate(true);
        [[fallthrough]];
    case lsNeedUpdate: {
        const int n = p->Count();
        // Each call counts up to 751 rows. With 2000 rows, the calls cover 0–750, then 751–1501,
        // then 1502–1999.
        const int from = FStatsUpdatePos == 0 ? 0 : FStatsUpdatePos + 1;
        // An empty list gives to = -1, so the loop is skipped and the list finishes at once with
        // total 0.
        const int to = qMin(from + 750, n - 1);
        bool allLoaded = true;
        for (int i = from; i <= to; ++i) {
            const TPlaylistItem *item = p->GetPlaylistItem(i);
            if (!item->Playable())
                continue;
            // The last row keeps its full length, since there is no next track to mix into.
            const int d = GetItemDuration(*item, i != n - 1);
            // An unknown, negative duration is left out of the total and marks it with "+".
            if (d < 0)
                FStatsUpdatePlus = QStringLiteral("+");
            else
                FStatsUpdateTotal += d;
            // Unplayable rows do not affect whether the list counts as fully loaded.
            allLoaded = allLoaded && item->InfoLoaded;
        }
        // qMax keeps the position at 0 for an empty list, where to is -1.
        FStatsUpdatePos = qMax(0, to);
        // Rows remain, so " [...]" marks an unfinished total.
        if (to < n - 1) {
            FTracksCntString += QStringLiteral(" [...]");
        } else {
            FTracksCntString += QStringLiteral(" [%1%2]").arg(FormatDuration(FStatsUpdateTotal, LangStrings[51]),
                                                              FStatsUpdatePlus);
            // The list is marked done, and fully loaded only when every counted playable row had
            // its info loaded.
            p->SetInfoLoadStateDone(allLoaded);
        }
        break;
    }
    case lsDone:
        break;
    }
    // Runs on every unthrottled call, so the selection text follows the new count.
    UpdateSelectionStats();
}

void TPlaybackControl::UpdateSelectionStats()
{
    // Sends the count text alone for fewer than two selected rows. For more, it appends "  |  ",
    // the row count and their summed duration.
    IPlaylistFrame *f = PlaylistFr();
    if (!f || !OnStatsUpdate)
        return;
    const QVector<int> rows = f->SelectedRows();
    if (rows.size() < 2) {
        OnStatsUpdate(FTracksCntString);
        return;
    }
    TPlaylist *p = f->Playlist();
    qint64 sum = 0;
    QString plus;
    int counted = 0;
    for (int row : rows) {
        // Stops after 10001 rows and marks the sum with "+", which bounds the work for large
        // selections.
        if (++counted > 10001) {
            plus = QStringLiteral("+");
            break;
        }
        // Rows outside the playlist are skipped but still counted in the row total.
        if (row < 0 || row >= p->Count())
            continue;
        // As in the playlist count, only the playlist's last row keeps its full length.
        const int d = GetItemDuration(*p->GetPlaylistItem(row), row != p->Count() - 1);
        if (d < 0)
            plus = QStringLiteral("+");
        else
            sum += d;
    }
    // The first arg fills %1. The row count fills %2, the lowest marker left, and the two-argument
    // arg fills %3 and %4.
    OnStatsUpdate(FTracksCntString + QStringLiteral("%1%2 [%3%4]")
                                         .arg(QStringLiteral("  |  "))
                                         .arg(rows.size())
                                         .arg(FormatDuration(sum, LangStrings[51]), plus));
}

void TPlaybackControl::ScrollToTrack(TTrackScrollType AType, bool ASelect, bool ASwitchTab)
{
    // Each target is shown by switching to its tab, optionally selecting the row and scrolling it
    // into view. A track with no tab or row shows nothing.
    if (!FMainPlayback)
        return;
    // Returns before changing tabs when the item is not found in a tab's playlist.
    auto show = [this](const TPlaylist *APlaylist, const TPlaylistItem *AItem, bool ASelectRow) {
        int tab = -1;
        IPlaylistFrame *f = APlaylist ? GetPlaylistFrByPlaylist(APlaylist, tab) : nullptr;
        const int row = f && AItem ? APlaylist->IndexOf(AItem) : -1;
        if (row < 0)
            return;
        // Switching the page happens before selection and scrolling, so the row is shown in the
        // visible frame.
        SetPlaylistIdx(tab);
        if (ASelectRow)
            f->SelectOnly(row);
        f->ScrollIntoView(row);
    };
    switch (AType) {
    case tscPrev: {
        // The previous track is always selected; it is found by its playlist and original item.
        const TPlaybackStartedTrack &prev = FMainPlayback->PrevTrack2();
        show(prev.Playlist, prev.OriginalItem, true);
        break;
    }
    case tscCurrent: {
        IPlaylistFrame *f = CurPlaylistFr();
        // Without ASwitchTab, the current track is shown only when its frame is already the
        // visible one.
        if (!ASwitchTab && PlaylistFr() != f)
            return;
        TPlaylist *p = FMainPlayback->CurrentPlaylist();
        show(p, p ? p->CurrentTrack() : nullptr, ASelect);
        break;
    }
    case tscNext:
        // The next track is always selected, in its own playlist's tab.
        show(FMainPlayback->NextPlaylist(), FMainPlayback->NextTrack(), true);
        break;
    }
}

// ---- silence detector

void TPlaybackControl::OnSilence()
{
    // Reacts to the silence detector with the profile's action, after logging it and sending a
    // notification.
    if (!Profile || !FMainPlayback)
        return;
    // The logged and notified action is the configured one, even when an empty playlist changes it
    // to 3 below.
    int action = Profile->QAction;
    const QString line = QStringLiteral("[silence detector]: action %1").arg(action);
    WriteLog(line, rtSystem);
    SendNotification(line, ntSilence);
    TPlaylist *p = FMainPlayback->CurrentPlaylist();
    // An empty current playlist with QLoadAuxWhenEmpty set always loads the aux list.
    if (Profile->QLoadAuxWhenEmpty && p && p->Count() == 0)
        action = 3;
    switch (action) {
    case 1: {
        // Action 1 restarts from the top when there is no current track or it is the last row;
        // otherwise it moves to the next track. Action 2 always restarts from the top.
        const TPlaylistItem *cur = p ? p->CurrentTrack() : nullptr;
        if (!cur || p->IndexOf(cur) == p->Count() - 1)
            DoStartPlayback(0, 0);
        else
            DoNextTrack();
        break;
    }
    case 2:
        DoStartPlayback(0, 0);
        break;
    case 3:
        if (IPlaylistFrame *f = CurPlaylistFr()) {
            // Loads the profile's aux list into the current playlist's frame, shuffled when
            // QShuffleAux is set, then starts from the first playable item. Without a current
            // frame nothing happens.
            const int n = f->LoadFromPlaylist(Profile->QList, Profile->QShuffleAux);
            WriteLog(QStringLiteral("[silence detector]: loaded %1 tracks").arg(n), rtSystem);
            DoStartPlayback(0, 0);
        }
        break;
    default:
        break;
    }
}

void UpdateSilenceDetector()
{
    // Does nothing while the player module does not exist.
    if (dmPlayer)
        dmPlayer->UpdateSilenceDetector();
}
