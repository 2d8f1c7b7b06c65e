// The player's reaction to its engines, the lazy choice of the next item, its timers and its window.

#include "audio/engine/audio_enginebass.h"
#include "audio/engine/audio_msgthread.h"
#include "audio/playback/audio_playback.h"
#include "audio/playback/audio_playback_debuglog.h"
#include "audio/playback/audio_playback_preload.h"
#include "audio/playback/playbackqueue.h"
#include "audio/stream/http_fetch.h"
#include "audio/stream/network_stream.h"
#include "core/settings/basetype_settings.h"
#include "core/settings/com_filetypes.h"
#include "core/util/mz_datetime.h"
#include "core/items/ov_audiohelpers.h"
#include "core/items/ov_filetypes.h"
#include "core/items/ov_macros.h"
#include "core/items/ov_specialitems.h"

#include <QTimer>

#include <typeinfo>

using orvanta::PlaybackDebugLog;

// Only exceptions derived from std::exception become a report; any other exception still leaves
// the handler.
void TPlayback::Guarded(const std::function<void()> &AProc)
{
    // These run from the event loop: an error becomes a report line instead of ending the program.
    try {
        AProc();
    } catch (const std::exception &e) {
        DoReportEvent(QString::fromUtf8(e.what()), 0);
    }
}

// Each of the seven engine callbacks runs through Guarded. A mix event that comes from the engine
// passes true, which lets ServeMixEvent take the engine's own mix frame.
void TPlayback::WireEngine(TPlaybackEngine *E)
{
    E->OnMixEvent = [this](TPlaybackEngine *A) { Guarded([&] { ServeMixEvent(A, true); }); };
    E->OnEndEvent = [this](TPlaybackEngine *A) { Guarded([&] { HandleTrackEnd(A); }); };
    E->OnOutroEvent = [this](TPlaybackEngine *A) { Guarded([&] { HandleOutroEvent(A); }); };
    E->OnUpdate = [this](TPlaybackEngine *A) { Guarded([&] { HandleEngineUpdate(A); }); };
    E->OnStartSilenceEnd = [this](TPlaybackEngine *A) { Guarded([&] { HandleStartSilenceEnd(A); }); };
    E->OnPreloadEvent = [this](TPlaybackEngine *A) { Guarded([&] { HandlePreloadEvent(A); }); };
    E->OnDurationLimit = [this](TPlaybackEngine *A) { Guarded([&] { HandleDurationLimit(A); }); };
}

// ---- mix point and track end ----------------------------------------------------------------------------

void TPlayback::HandleMixEvent(TPlaybackEngine *AEngine)
{
    // Mix events that do not come from the engine, such as the next-track timer, pass false, so
    // the start frame is FRetryMixFrame instead of the engine's mark.
    ServeMixEvent(AEngine, false);
}

void TPlayback::ServeMixEvent(TPlaybackEngine *AEngine, bool AFromEngine)
{
    // These are the options at the mix point. HandleTrackEnd compares them with the options at
    // track end to find repeat or break switched on or off in between.
    FMixEventRepeatState = FOptions.RepeatTrack() ? 1 : 0;
    FMixEventBreakState = FOptions.Break() ? 1 : 0;
    // This guards against floods of mix events. With events at 0, 200, 400 and 600 ms the count
    // goes 0, 1, 2, 3. At 600 the timestamp stays at 400 and the next item is deferred to the
    // timer. The first event a second or more after the last stored timestamp sets the count back
    // to 0.
    const std::int64_t now = TickCount64();
    if (now - FPrevMixEventTS < 1000)
        ++FNextTrackCount;
    else
        FNextTrackCount = 0;
    if (FNextTrackCount < 3)
        FPrevMixEventTS = now;
    // The count above is updated before this filter, so mix events from other engines also count
    // toward the flood guard.
    if (AEngine && AEngine != MainStream())
        return;
    // Started from the main engine's own mix event, or after items that did not start since, the next item
    // begins at the exact frame of the mark.
    const std::int64_t mark = AFromEngine && AEngine ? AEngine->MixTargetFrame() : FRetryMixFrame;
    FRetryMixFrame = -1;
    // With break on, no next item is started. Without an engine, track-end handling runs here with
    // null, which HandleTrackEnd treats like the main stream.
    if (FOptions.Break()) {
        FExpectedPlaying = false;
        if (!AEngine)
            HandleTrackEnd(nullptr);
        return;
    }
    if (FNextTrackCount < 3 || FMixDown) {
        // FMixStartFrame is set only around PlayNextTrack and is cleared on both paths, including
        // an exception, so it never outlives this call.
        FMixStartFrame = mark;
        try {
            PlayNextTrack();
        } catch (...) {
            FMixStartFrame = -1;
            throw;
        }
        FMixStartFrame = -1;
    } else {
        // The mark is kept for the retry. HandleNextTrackDue restarts FNextTrackTimer, and its
        // tick reaches HandleMixEvent, which reads the mark back.
        FRetryMixFrame = mark;
        PostNextTrackMsg(TNextTrackWay::Timer);
    }
}

void TPlayback::PlayNextTrack()
{
    // If the evaluation timer has not fired yet, the next item is chosen now, synchronously.
    if (!FNextTrack)
        EvalNextTrack();
    AdvanceToNextTrack();
    Play(-1, false);
}

void TPlayback::AdvanceToNextTrack()
{
    // Without a next playlist the current one stays. When the playlist really changes, the old one
    // loses its current track, FLastStarted forgets its index, and the change callback fires once.
    if (FNextPlaylist) {
        if (FCurrentPlaylist && FCurrentPlaylist != FNextPlaylist) {
            FCurrentPlaylist->SetCurrentTrack(nullptr);
            FLastStarted.SetIndex(-1);
        }
        const bool changed = FCurrentPlaylist != FNextPlaylist;
        FCurrentPlaylist = FNextPlaylist;
        if (changed && OnCurrentPlaylistChange)
            OnCurrentPlaylistChange(this);
    }
    if (FCurrentPlaylist)
        FCurrentPlaylist->SetCurrentTrack(FNextTrack);
    PlaybackDebugLog("SNT");
    // This clears FNextTrack and restarts the evaluation timer. When no playlist is current it
    // does nothing.
    InvalidateNextTrack();
}

void TPlayback::HandleTrackEnd(TPlaybackEngine *AEngine)
{
    // A network stream that ended shows its plain display title again instead of the stream title.
    if (AEngine && AEngine->GetKind() == pkNetworkStream && FCurrentPlaylist) {
        if (TPlaylistItem *it = FCurrentPlaylist->GetItemById(AEngine->ItemId())) {
            it->TrackTitle = GetTrackDisplayTitle(it->T, QString(), false);
            FCurrentPlaylist->NotifyUpdated();
        }
    }
    if (!AEngine || AEngine == MainStream()) {
        if (FOptions.Break()) {
            if (FCurrentPlaylist) {
                FCurrentPlaylist->SetCurrentTrack(nullptr);
                // FExpectedPlaying was already cleared in ServeMixEvent when break was on at the
                // mix point. This covers break switched on after it.
                if (FMixEventBreakState == 0)
                    FExpectedPlaying = false;
                // Removing the played item moves the later items down by one, so FLastStarted's
                // index moves with them.
                if (FCurrentPlaylist->RemovePlayedTrack())
                    FLastStarted.SetIndex(FLastStarted.Index - 1);
            }
            FEvalNextTrackTimer->stop();
            if (OnStop)
                OnStop(this, true);
        }
        // This queues a timer-driven next item when repeat is on now but was off at the last mix
        // point, or when break was on at that mix point (so no item was started) and is off now.
        if ((FOptions.RepeatTrack() && FMixEventRepeatState == 0) || (!FOptions.Break() && FMixEventBreakState == 1))
            PostNextTrackMsg(TNextTrackWay::Timer);
        // A break that comes from the profile's Break1 setting, with UseProfileBreak1 set, is
        // switched off once the item it stopped has ended.
        if (FOptions.Break() && Profile() && Profile()->Break1 && UseProfileBreak1)
            FOptions.SetBreak(false);
    }
    // These run after every track end, from any engine or from none.
    FStreamManager->UpdateVTLevels();
    FStreamManager->UpdateMicBed();
    // The deletion callback is asked only when an engine is known, with that engine's file name.
    if (FExternalProcs.GetFileAllowDelete && AEngine)
        FExternalProcs.GetFileAllowDelete(AEngine->FN());
    if (OnTrackEnd)
        OnTrackEnd(this);
}

// ---- preload ------------------------------------------------------------------------------------------------

void TPlayback::HandlePreloadEvent(TPlaybackEngine *AEngine)
{
    if (AEngine != MainStream())
        return;
    // The reset and the generation bump come before every early return. So even when preload is
    // off or there is no candidate, an older result still on its way is dropped by PreloadReady.
    FPreloaded.Reset(true);
    ++FPreloadGeneration; // an answer still on its way is dropped
    const TPlayerSettings &settings = Settings();
    if (!settings.Preload)
        return;
    // The candidate is the chosen next item or, failing that, a peek. A peek that yields no
    // playlist counts as no candidate.
    TPlaylistItem *cand = FNextTrack;
    if (!cand) {
        TPlaylist *pl = nullptr;
        PeekNextTrack(cand, pl);
        if (!pl)
            cand = nullptr;
    }
    if (!cand)
        return;
    // Skipped are non-URL items under network-only preload, video and line-in items, the item
    // already current, and items carrying a NextTrackT.
    if (settings.PreloadNetworkOnly && !IsURL(cand->FN))
        return;
    if (IsVideoFile(cand->FN) || IsLineIn(cand->FN))
        return;
    if (FCurrentPlaylist && cand == FCurrentPlaylist->CurrentTrack())
        return;
    if (cand->NextTrackT)
        return;
    const QString FN = ResolveItemFileName(cand->FN, true, FTrackList);
    if (FN.isEmpty())
        return;

    auto job = std::make_unique<orvanta::TPreloadResult>();
    job->Generation = FPreloadGeneration;
    job->FN = FN;
    job->ItemId = cand->ItemId;
    job->T = cand->T;
    job->T.Filename = FN;
    // Only plain files get a scan. The settings and profile values it needs are copied into
    // private objects, and the item is cloned, so the worker reads nothing that the main thread
    // may change.
    if (orvanta::IsPlainFile(FN)) {
        job->Scan = true;
        const int ft = FileTypeIndexOf(FN, cand->TrackTitle, cand->T.Identifier);
        job->MixThreshold = GetMixScanThreshold(*cand, FN, FileType(ft), FileType(1));
        job->Item = cand->Clone();
        job->Settings = std::make_unique<TPlayerSettings>();
        job->Settings->Threshold = settings.Threshold;
        job->Settings->ThresholdEnd = settings.ThresholdEnd;
        job->Settings->PrescanMP3 = settings.PrescanMP3;
        job->Settings->ReplayGainType = settings.ReplayGainType;
        job->Settings->ReplayGainPreampRG = settings.ReplayGainPreampRG;
        job->Settings->ReplayGainPreampNoRG = settings.ReplayGainPreampNoRG;
        if (Profile()) {
            job->Profile = std::make_unique<TProfileSettings>();
            job->Profile->CutSilence = Profile()->CutSilence;
        }
    }
    // The engine is made here on the main thread, detached from the stream manager's list.
    job->E = FStreamManager->NewDetachedStream(FN);
    job->E->SetItemId(cand->ItemId);
    // A file engine only opens its file, which the worker may do; other sources are opened here.
    job->OpenEngine = typeid(*job->E) == typeid(TPlaybackEngineFile);
    if (!job->OpenEngine)
        job->E->InitPlayback();
    // An artwork buffer is allocated only when track artwork is to be sent or, for file items,
    // exported.
    if (settings.SendTrackArtwork || (settings.ArtworkExport && !IsNonFileItem(FN)))
        job->Artwork = std::make_unique<QByteArray>();
    // Submit counts the job as pending. The result comes back on the main thread through
    // PreloadReady.
    FPreloadWorker->Submit(std::move(job));
}

// Results without an engine are dropped as well. A dropped result is freed with everything it
// holds when the pointer goes out of scope.
void TPlayback::PreloadReady(std::unique_ptr<orvanta::TPreloadResult> AResult)
{
    // Late or for another item: freed here, on the main thread.
    if (AResult->Generation != FPreloadGeneration || !AResult->E)
        return;
    // The reset comes first so fields of an earlier preload do not survive next to the new ones.
    FPreloaded.Reset(true);
    FPreloaded.FN = AResult->FN;
    FPreloaded.ItemId = AResult->ItemId;
    FPreloaded.E = std::move(AResult->E);
    FPreloaded.T = AResult->T;
    FPreloaded.TagReadRes = AResult->TagReadRes;
    FPreloaded.TrackData = std::move(AResult->TrackData);
    FPreloaded.Artwork = std::move(AResult->Artwork);
}

// ---- other engine events ------------------------------------------------------------------------------------

void TPlayback::HandleDurationLimit(TPlaybackEngine *AEngine)
{
    if (OnDurationLimit)
        OnDurationLimit(this);
    if (!FCurrentPlaylist)
        return;
    const int fade = AEngine->GetTimeMark(tmFadeOutDuration);
    const int eventId = AEngine->DurationLimitEventId();
    // A negative current index starts the walk at 0.
    int i = std::max(0, FCurrentPlaylist->CurrentTrackIndex());
    for (; i < FCurrentPlaylist->Count(); ++i) {
        TPlaylistItem *it = FCurrentPlaylist->GetPlaylistItem(i);
        if (it->EventId != eventId)
            break;
        it->Played = true;
    }
    if (i < FCurrentPlaylist->Count()) {
        FCurrentPlaylist->SetCurrentTrack(FCurrentPlaylist->GetPlaylistItem(i));
        Play(fade, false);
    } else {
        Stop(fade);
    }
}

void TPlayback::HandleOutroEvent(TPlaybackEngine *AEngine)
{
    // Only the main stream's outro mark and info updates reach the callbacks; those of other
    // engines are ignored.
    if (AEngine && AEngine == MainStream() && OnOutroMark)
        OnOutroMark(this);
}

void TPlayback::HandleStartSilenceEnd(TPlaybackEngine *)
{
    // These are the same refreshes as at track end, for every engine.
    FStreamManager->UpdateVTLevels();
    FStreamManager->UpdateMicBed();
}

void TPlayback::HandleEngineUpdate(TPlaybackEngine *AEngine)
{
    if (AEngine && AEngine == MainStream() && OnStreamInfoUpdate)
        OnStreamInfoUpdate(this);
}

// ---- next-item evaluation -------------------------------------------------------------------------------------

void TPlayback::InvalidateNextTrack()
{
    // Without a current playlist FNextTrack is kept and no evaluation is scheduled. Restarting a
    // running QTimer restarts its interval, so a burst of invalidations leads to one evaluation
    // after the last.
    if (!FCurrentPlaylist)
        return;
    PlaybackDebugLog("InvNextTrack");
    FNextTrack = nullptr;
    FEvalNextTrackTimer->start();
}

void TPlayback::EvalNextTrackTimerTick()
{
    // A tick is ignored when the timer was stopped meanwhile, for example by EvalNextTrack running
    // synchronously from PlayNextTrack.
    if (!FEvalNextTrackTimer->isActive())
        return;
    FEvalNextTrackTimer->stop();
    // The flag prevents a second evaluation from starting while one is running. It is cleared on
    // the exception path too, or evaluation would never run again.
    if (FInEvalNextTrackTimer)
        return;
    FInEvalNextTrackTimer = true;
    try {
        if (!FNextTrack)
            EvalNextTrack();
    } catch (...) {
        FInEvalNextTrackTimer = false;
        throw;
    }
    FInEvalNextTrackTimer = false;
}

void TPlayback::EvalNextTrack()
{
    PlaybackDebugLog("ENTIn");
    FEvalNextTrackTimer->stop();
    // With break on and no manual next, no pick is made and FNextTrack is left as it is.
    if (!FOptions.Break() || FOptions.FManualNext) {
        PlaybackDebugLog("PkNextTrack");
        TNextTrackState st = NextTrackState();
        PickNextTrack(st, FNextTrack, FNextPlaylist);
    }
    if (FNextTrack) {
        const bool isCurrent = FNextPlaylist && FNextTrack == FNextPlaylist->CurrentTrack();
        // The item that is already playing keeps its T.Filename; any other next item has it reset
        // to its FN.
        if (!isCurrent)
            FNextTrack->T.Filename = FNextTrack->FN;
        // The comparison ignores case. For example, "a.tl" and "A.TL" keep the old track list,
        // while a different name invalidates it in FTrackList.
        if (!FLastNextTrackFN.isEmpty() && FLastNextTrackFN.compare(FNextTrack->FN, Qt::CaseInsensitive) != 0) {
            if (FTrackList)
                FTrackList->InvalidateTL(FLastNextTrackFN);
            FLastNextTrackFN.clear();
        }
        // A track-list item is resolved asynchronously. Its title is cleared and its name
        // remembered, and NextTrackUpdated is left to HandleTrackListSelected, which is fed by the
        // window's TTrackListSelected messages.
        if (IsTrackListItem(FNextTrack->FN) && FTrackList) {
            if (!isCurrent)
                FNextTrack->TrackTitle.clear();
            FLastNextTrackFN = FNextTrack->FN;
            FTrackList->GetNextTrackThrd(FWnd.get(), FNextTrack->FN, false, false);
            return;
        }
    }
    FLastNextTrackFN.clear();
    PlaybackDebugLog("ENTOut(2)");
    NextTrackUpdated();
}

void TPlayback::NextTrackUpdated()
{
    PlaybackDebugLog("NextTrackUpdated");
    // The playing track's mix and fade marks depend on the next item (voice-track timing,
    // DoNotMix, command files), so they are recomputed before listeners hear of the change.
    UpdateCurrentTrackMixFade(false);
    if (OnNextTrackUpdate)
        OnNextTrackUpdate(this);
}

// ---- next-track timer and the window ------------------------------------------------------------------------

void TPlayback::NextTrackTimerTick()
{
    // Only a tick of a running timer counts, so a stale tick after a stop does nothing.
    if (FNextTrackTimer->isActive())
        Guarded([this] { ProcessNextTrack(); });
}

void TPlayback::ProcessNextTrack()
{
    FNextTrackTimer->stop();
    if (FInNextTrackTimer)
        return;
    FInNextTrackTimer = true;
    try {
        // Finished streams are cleaned up before the mix event. The mix event runs only when no
        // stop was requested and passes false, so a deferred mark in FRetryMixFrame is used.
        FStreamManager->DoCleanupStreams();
        if (!FStopFlag)
            HandleMixEvent(MainStream());
    } catch (...) {
        FInNextTrackTimer = false;
        throw;
    }
    FInNextTrackTimer = false;
}

void TPlayback::ListenToNotices()
{
    // Every window message handler goes through Guarded, so an exception is reported instead of
    // escaping the event loop.
    FWnd->On<TNetworkStream::TNotice>([this](const TNetworkStream::TNotice &ANotice) {
        Guarded([&] { HandleStreamNotice(ANotice.Kind, ANotice.StreamID); });
    });
    FWnd->On<TNextTrackDue>([this](const TNextTrackDue &ADue) { Guarded([&] { HandleNextTrackDue(ADue.Way); }); });
    FWnd->On<TTrackListSelected>([this](const TTrackListSelected &) { Guarded([&] { HandleTrackListSelected(); }); });
}

void TPlayback::HandleNextTrackDue(TNextTrackWay AWay)
{
    // Now runs the next item at once. The other ways go through FNextTrackTimer.
    if (AWay == TNextTrackWay::Now) {
        ProcessNextTrack();
        return;
    }
    if (AWay == TNextTrackWay::TimerClearMixGuard)
        FPrevMixEventTS = 0;
    FNextTrackTimer->start();
}

void TPlayback::HandleTrackListSelected()
{
    // With a next item its info is marked unloaded and reloaded through its playlist. Otherwise
    // the update is reported straight away.
    if (FNextPlaylist && FNextTrack) {
        FNextTrack->InfoLoaded = false;
        FNextPlaylist->LoadTrackInfo();
    } else {
        PlaybackDebugLog("TLReady(2)");
        NextTrackUpdated();
    }
}

// ---- network-stream notices ---------------------------------------------------------------------------------

void TPlayback::HandleStreamNotice(int AKind, int AItemId)
{
    // Every notice resets the silence detector, even one for an unknown stream.
    if (SilenceDetector)
        SilenceDetector->Reset();
    const int preloadedId = FPreloaded.E ? FPreloaded.E->ItemId() : -1;
    TPlaybackEngine *E = nullptr;
    bool preloaded = false;
    // A managed network stream with this id is preferred, unless it is the preloaded engine. The
    // preloaded engine is used only when no managed stream matches, and then it is flagged as
    // preloaded.
    for (const auto &e : FStreamManager->List())
        if (e->ItemId() == AItemId && e->GetKind() == pkNetworkStream && e->ItemId() != preloadedId) {
            E = e.get();
            break;
        }
    if (!E && FPreloaded.E && preloadedId == AItemId && FPreloaded.E->GetKind() == pkNetworkStream) {
        E = FPreloaded.E.get();
        preloaded = true;
    }
    if (!E)
        return;
    auto *url = dynamic_cast<TPlaybackEngineURL *>(E);
    const QString nsStatus = url ? url->NSStatus() : QString();
    const QString nsSongTitle = url ? url->NSSongTitle() : QString();
    const QString nsStreamName = url ? url->NSStreamName() : QString();
    TPlaylistItem *item = FCurrentPlaylist ? FCurrentPlaylist->GetItemById(AItemId) : nullptr;
    switch (AKind) {
    // A status is shown in brackets before the URL or the hide-URL text. For example, status
    // Connecting and text S give "[Connecting] S".
    case 0:
        if (item) {
            const QString shown = Profile() && Profile()->GetHideStreamURL() ? Settings().StrStreamHideURL
                                                                             : orvanta::RedactUrl(StripItemDurationSuffix(item->FN));
            const QString &status = nsStatus;
            item->TrackTitle = status.isEmpty() ? shown : QStringLiteral("[%1] %2").arg(status, shown);
            FCurrentPlaylist->NotifyUpdated();
        }
        break;
    case 1:
        if (url)
            url->StartChecker();
        // Only an engine from the stream manager's list is faded in; the preloaded one is not.
        if (!preloaded)
            E->FadeIn();
        if (OnNetStreamReady)
            OnNetStreamReady(this);
        if (item && item == FNextTrack) {
            PlaybackDebugLog("NtInfoUpdate-NetStream");
            NextTrackUpdated();
        }
        break;
    case 3:
        if (item) {
            const bool withName = Profile() && Profile()->IncludeStreamNameInTitle;
            QString text;
            // With the stream name, an empty or blank song title shows the name alone; otherwise
            // the text is "song (name)".
            if (withName)
                text = nsSongTitle.trimmed().isEmpty()
                           ? nsStreamName
                           : QStringLiteral("%1 (%2)").arg(nsSongTitle, nsStreamName);
            else
                text = nsSongTitle;
            // FCurrentPlaylist is non-null here because item was found through it. A broadcast
            // title wins for the playing item and for the preloaded one.
            if ((item == FCurrentPlaylist->CurrentTrack() || (preloaded && item->ItemId == preloadedId))
                && !item->BroadcastTitle.isEmpty())
                text = item->BroadcastTitle;
            item->TrackTitle = text;
            if (preloaded) {
                // For a preloaded stream the title is also kept in FPreloaded, flagged to be sent
                // later.
                FPreloaded.NeedSendTitle = true;
                FPreloaded.StreamTitle = text;
            }
            FCurrentPlaylist->NotifyUpdated();
            if (E == MainStream() && OnPlayingTitleUpdate)
                OnPlayingTitleUpdate(this);
        }
        break;
    case 4: {
        // Without a URL engine the reported code is 0.
        const int code = url ? url->NSErrCode() : 0;
        DoReportEvent(QString::asprintf("Unable to play! Error code %d (%s).", code,
                                        qPrintable(GetAudioErrorText(code, false))),
                      0);
        break;
    }
    default:
        break;
    }
}

// ---- playlist and queue notifications ---------------------------------------------------------------------

void TPlayback::PlaylistChanged(TPlaylist *APlaylist)
{
    // Only the current or next playlist invalidates the next item. Every change is passed on to
    // OnPlaylistChange.
    if (APlaylist && APlaylist == FCurrentPlaylist) {
        PlaybackDebugLog("CurPlUpd");
        InvalidateNextTrack();
    } else if (APlaylist && APlaylist == FNextPlaylist) {
        PlaybackDebugLog("NxtPlUpd");
        InvalidateNextTrack();
    }
    if (OnPlaylistChange)
        OnPlaylistChange(this, APlaylist);
}

void TPlayback::QueueChanged()
{
    PlaybackDebugLog("QueueUpd");
    InvalidateNextTrack();
    QList<TPlaylist *> done;
    // Each distinct playlist named in the queue is notified once. Playlists no longer in
    // AllPlaylists are skipped.
    for (int i = 0; i < FPlaybackQueue->Count(); ++i) {
        TPlaylist *pl = FPlaybackQueue->GetItem(i).Playlist;
        if (pl && !done.contains(pl) && TPlaylist::AllPlaylists().contains(pl)) {
            done.append(pl);
            pl->NotifyUpdated();
        }
    }
    if (OnPlaybackQueueChange)
        OnPlaybackQueueChange();
}

bool TPlayback::PreloadPending() const
{
    // This is true while any submitted job has not yet been handed back.
    return FPreloadWorker->Pending() > 0;
}
