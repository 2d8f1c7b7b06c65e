/*
 * Puts a due event's content into playback. Over-the-air events open an overlay player. Other
 * events get an insert position in the main player's current playlist, worked out from the
 * delete-previous, clear, queue, voice-track and end-of-playlist options. A playlist file or
 * folder, or a single item, is inserted there, then handed to the playback queue or started as the
 * options and player state require. Failures are logged and noted, not thrown.
 */
#include "scheduler/engine/scheduler.h"

#include "audio/engine/audio_engine.h"
#include "audio/playback/audio_playback.h"
#include "audio/playback/eventlog_hook.h"
#include "audio/playback/playbackqueue.h"
#include "audio/playlist/item_origin.h"
#include "audio/playlist/playlist.h"
#include "core/items/ov_filetypes.h"
#include "core/items/ov_macros.h"
#include "core/items/ov_specialitems.h"
#include "core/schedule/schedule.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "player/overlay/fr_overlay.h"
#include "player/overlay/ov_overlay.h"
#include "player/tracklist_unit.h"
#include "scheduler/engine/event_origin.h"
#include "scheduler/events/event_text.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace orvanta::scheduler {

namespace {

// A source with this prefix is stripped of it, needs no listed event, and is inserted with default
// event options.
const QLatin1String kApiTemp("*api_temp*");

int clampTo(int AValue, int ALow, int AHigh)
{
    return std::max(ALow, std::min(AValue, AHigh));
}

// Opens the event's overlay player over the air.
void openOverlay(const TSchedule &E, const QString &ASource, int AIndex, TDateTime AExpires)
{
    if (!OverlayManager) {
        NoteEventFailure(QStringLiteral("No overlay player can be opened"));
        return;
    }
    QString item = ResolveTrackListFile(ASource);
    // A TTS item resolves to its text file, with title macros expanded from the current track when
    // there is one.
    if (IsTTSItem(item)) {
        item = ResolveTTSTextFile(item);
        if (MainPlayer && MainPlayer->CurrentTrack())
            item = ExpandTitleMacros(item, MainPlayer->CurrentTrack()->T, 0);
    }
    TOverlayPlaybackFr *wnd =
        OverlayManager->NewPlaybackWnd(item, QStringLiteral("Schedule: ") + orvanta::itemNamePart(ASource),
                                       E.MuteLev, Profile ? Profile->ScheduleFadeTime : 0, stSchedule, AIndex);
    if (!wnd) {
        NoteEventFailure(QStringLiteral("No overlay player can be opened"));
        return;
    }
    if (E.DTMFExitOn)
        wnd->DtmfOut = E.DTMFExitString;
    wnd->Expires = AExpires;
    // With wait action 1, a current track that ends within the wait limit sets Expires to 1.0
    // instead of the computed time.
    if (E.MaxTimeWaitOn && E.MaxTimeWaitAction == 1 && MainPlayer && MainPlayer->CurrentTrack()) {
        const qint64 left = MainPlayer->CurrentTrack()->GetTrackEndPos() - MainPlayer->PlaybackPos();
        if (left < qint64(E.MaxTimeWaitSec) * 1000)
            wnd->Expires = 1.0;
    }
    wnd->ExpireAction = E.MaxTimeWaitAction;
    if (E.MaxTimeWaitOn)
        wnd->tmrWait.start();
    else
        wnd->tmrWait.stop();
}

} // namespace

int TScheduler::InsertEventContent(TSchedule &AEvent, QString ASource, int AIndex)
{
    const bool apiTemp = ASource.startsWith(kApiTemp);
    if (FEvents.IndexOf(&AEvent) < 0 && !apiTemp) {
        WriteLog(QStringLiteral("Unable to load generated playlist: Event does not exist"), rtError);
        NoteEventFailure(QStringLiteral("Unable to load generated playlist: Event does not exist"));
        return 0;
    }
    if (apiTemp)
        ASource.remove(0, kApiTemp.size());
    TSchedule defaults;
    const TSchedule &E = apiTemp ? defaults : AEvent;

    const TPlaybackState state = MainPlayer ? MainPlayer->PlaybackState() : psNone;
    const bool micOn = Profile && Profile->DoNotStartEventsWhenMicOn && GetPlayerForm() &&
                       GetPlayerForm()->GetMicButtonState();
    // For playlist inserts, skip only blocks starting playback; the content is still inserted.
    const bool skip = micOn || (E.DoNotRunIfStopped && state != psPlay) ||
                      (Profile && Profile->DonotStartEventsWhenPaused && state == psPause);
    // The wait limit as a day fraction: 90 s gives Now() + 90 / 86400. Without a limit it is 0.
    const TDateTime expires = E.MaxTimeWaitOn ? Now() + E.MaxTimeWaitSec / 86400.0 : 0;
    // What a remote-made event, or any event started from outside, puts in is the remote interface's, also
    // in the overlay player it opens.
    const orvanta::TRemoteItemsScope remoteItems(EventOrigin(E) == coRemote);

    // Over-the-air events never touch the playlist and return 0, whether skipped or opened.
    if (E.Above) {
        if (skip)
            WriteLog(QStringLiteral("Event skipped: ") + orvanta::itemNamePart(ASource), rtScheduler);
        else
            openOverlay(E, ASource, AIndex, expires);
        return 0;
    }

    if (IsGeneratorPlaylistFile(ASource))
        WriteLog(QStringLiteral("Loading generated playlist"), rtScheduler);
    else if (ASource.compare(TempEventPlaylistName(), Qt::CaseInsensitive) != 0)
        WriteLog(QStringLiteral("Schedule: %1%2")
                     .arg(E.TaskName.isEmpty() ? QString() : QStringLiteral("[%1] ").arg(E.TaskName),
                          FormatEventSourceForLog(ASource)),
                 rtScheduler, ASource);

    TPlaylist *pl = MainPlayer ? MainPlayer->CurrentPlaylist() : nullptr;
    if (!pl) {
        const QString why = QStringLiteral("Event \"%1\" was not inserted: no playlist is playing").arg(GetEventCaption(E));
        WriteLog(why, rtError);
        NoteEventFailure(why);
        return 0;
    }
    const int current = pl->CurrentTrackIndex();
    const bool hasCurrent = current >= 0;
    // Inserts at the current track. With no current track but a track started earlier, it inserts
    // just after that one.
    int pos = current;
    int lastStarted = MainPlayer->LastStartedIndex();
    if (lastStarted != -1 && !hasCurrent)
        pos = lastStarted + 1;
    TScheduleDelRes del;
    // Deleting scheduled tracks shifts indexes. pos moves back by the number deleted before the
    // playing one; failing that it takes the new current track, and failing that it goes after the
    // last started track if that changed.
    if (E.DelPrev && !E.ClearMainPlaylist) {
        const int before = lastStarted;
        del = pl->ClearScheduledTracks(stAll);
        LastEventTitle.clear();
        lastStarted = MainPlayer->LastStartedIndex();
        const int cur = pl->CurrentTrackIndex();
        if (del.DeletedBeforePlaying != 0)
            pos -= del.DeletedBeforePlaying;
        else if (cur >= 0)
            pos = cur;
        else if (lastStarted != before && lastStarted != -1)
            pos = lastStarted + 1;
    }
    if (E.ClearMainPlaylist)
        pl->ClearPlaylist(cfAll);
    const int cur = pl->CurrentTrackIndex();
    // 1 when inserting at the playing track, so the content lands just after it. It is added to
    // Position and later to pos.
    int atCurrent = pos == cur ? 1 : 0;
    pos = std::min(pos, pl->Count());
    // No current track and none started leaves -1, which becomes the top of the list.
    if (pos == -1) {
        pos = 0;
        atCurrent = 0;
    }
    // Queue mode walks past the scheduled items after the current one, so the event joins the end
    // of that block. With current 4 and items 5 and 6 scheduled, j becomes 7. If item 5 is not
    // scheduled, j falls back to pos.
    if (!E.DelPrev && !E.Imm && E.Enqueue) {
        int j = pos + (cur >= 0 ? 1 : 0);
        while (j >= 0 && j < pl->Count() && pl->GetPlaylistItem(j)->Scheduled) {
            atCurrent = 0;
            ++j;
        }
        if (cur >= 0 && j == pos + 1 && j < pl->Count() && !pl->GetPlaylistItem(j)->Scheduled)
            j = pos;
        pos = clampTo(j, 0, pl->Count());
    }
    bool voiceSkipped = false;
    // Unless immediate, an insert position on a voice track moves one past it.
    if (!E.Imm && pos >= 0 && pos < pl->Count()) {
        TPlaylistItem *at = pl->GetPlaylistItem(pos);
        if (IsVoiceTrack(at->FN, &at->T)) {
            pos = clampTo(pos + 1, 0, pl->Count());
            voiceSkipped = true;
        }
    }
    if (E.AddToPlaylistEnd)
        pos = pl->Count();

    // Playback starts for immediate events, or when the player is not playing, unless skip holds.
    bool startPlayback = (E.Imm || state != psPlay) && !skip;
    TPlaylistAddParams params;
    params.Init();
    params.Scheduled = !E.DoNotMarkAsScheduled;
    if (E.DTMFExitOn)
        params.DTMFExit = E.DTMFExitString;
    params.Expires = expires;
    params.ExpireAction = E.MaxTimeWaitAction;
    params.Shuffle = E.Shuffle;
    params.Position = pos + atCurrent;
    // Each insertion gets a new event id.
    params.EventId = FNextEventId++;
    params.DurationLimit = E.IsDurationLimit ? E.DurationLimit : 0;
    if (E.TaskNameAsTitle)
        params.BroadcastTitle = E.TaskName;

    pl->AddUndo();
    const bool isFolder = QFileInfo(ASource).isDir();
    // M3U files and folders that are not URLs insert their tracks, and anything else is added as
    // one item.
    if ((IsM3UFile(ASource) || isFolder) && !IsURL(ASource)) {
        params.IsFolder = isFolder;
        const int inserted = pl->InsertTracks(ASource, params);
        if (inserted < 0)
            NoteEventFailure(QStringLiteral("The playlist %1 could not be read").arg(ASource));
        const int n = std::max(0, inserted);
        QString line = QStringLiteral("Inserted %1 tracks from %2").arg(n).arg(orvanta::itemNamePart(ASource));
        TPlaybackQueue *queue = MainPlayer->PlaybackQueue();
        if (queue && queue->ActiveQueue())
            line += QStringLiteral(" (queue size: %1)").arg(queue->Count());
        WriteLog(line, rtScheduler, ASource);
        // A playlist fetched by "getfile ... /delete" is used once its tracks are in.
        if (dmPlayer && dmPlayer->MarkGetfilePlayed)
            dmPlayer->MarkGetfilePlayed(ASource);
        // An empty or unreadable playlist starts nothing, and a generated playlist file is deleted
        // once read.
        startPlayback = startPlayback && n > 0;
        if (IsGeneratorPlaylistFile(ASource))
            QFile::remove(ASource);
    } else {
        pl->AddTrack(ASource, params);
    }
    // pos now indexes the first inserted item.
    pos += atCurrent;

    if (pos >= 0 && pos < pl->Count()) {
        TPlaybackQueue *queue = MainPlayer->PlaybackQueue();
        const bool activeQueue = queue && queue->ActiveQueue();
        const bool onlyFirst = !activeQueue;
        // The insert is queued when the playing track was deleted and no start follows, or when an
        // active queue holds more than scheduled items. Without an active queue only the first
        // item is queued.
        bool toQueue = !startPlayback && E.DelPrev && del.PlayingDeleted;
        toQueue = toQueue || (activeQueue && !queue->QueuedScheduledOnly());
        if (toQueue && queue) {
            // Steps back onto the voice track that was skipped over.
            if (voiceSkipped && pos > 0)
                --pos;
            queue->AddScheduled(pl, pos, E.Enqueue, onlyFirst);
            MainPlayer->SetLastStartedIndex(pos);
        }
    }
    if (startPlayback && PlaybackControl && pl->Count() > 0)
        PlaybackControl->DoStartPlayback(clampTo(pos, 0, pl->Count() - 1), Profile ? Profile->NextTrackFadeOut : 0);

    LastEventTitle = E.TaskName.isEmpty() ? GetTitleFromFileName(ASource) : E.TaskName;
    FState.DoUpdateStatus();
    InvalidateViews();
    // 1 means content went into the playlist, and every early return gives 0.
    return 1;
}

} // namespace orvanta::scheduler
