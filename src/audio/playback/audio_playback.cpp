/*
 * Runs a player: picks and starts playlist items as audio engine streams, keeps the history of
 * started tracks, and passes volume, fade, pause and stop on to every stream the stream manager
 * holds. Play shifts the started-track history, lets ExpandCurrentItem handle special items, reads
 * tags (from a matching preload when there is one), updates play counts, applies the file type's
 * skip rules and hands over to StartStream. StartStream creates or adopts the engine, sets its
 * marks, gains and bed, and starts it. Moving on is requested by posting a notice to the message
 * window, so the next start runs later on the main thread, not inside the current call.
 */
#include "audio/playback/audio_playback.h"

#include "audio/engine/audio_autoamp.h"
#include "audio/engine/audio_msgthread.h"
#include "audio/playback/audio_playback_debuglog.h"
#include "audio/playback/audio_playback_preload.h"
#include "audio/engine/audio_preamp.h"
#include "audio/playback/playbackqueue.h"
#include "audio/playlist/playlist_generation.h"
#include "audio/playlist/trackinfoloader.h"
#include "core/settings/basetype_settings.h"
#include "core/settings/com_filetypes.h"
#include "core/settings/com_fxparams.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_datetime.h"
#include "core/items/ov_audiohelpers.h"
#include "core/items/ov_commands.h"
#include "core/items/ov_filetypes.h"
#include "core/items/ov_macros.h"
#include "core/items/ov_specialitems.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>

#include <stdexcept>

using orvanta::PlaybackDebugLog;

// ---- started and preloaded tracks ---------------------------------------------------------------------

void TPlaybackStartedTrack::Init()
{
    // Leaves OriginalItem as it is, unlike Reset, which leaves Index instead.
    Item.reset();
    Index = -1;
    Playlist = nullptr;
}

void TPlaybackStartedTrack::Reset()
{
    Item.reset();
    OriginalItem = nullptr;
    Playlist = nullptr;
}

// Item becomes this object's own clone, so later edits to the playlist item do not reach it.
// OriginalItem keeps pointing at the playlist's item.
void TPlaybackStartedTrack::Update(TPlaylist *APlaylist, TPlaylistItem *AItem, int AIndex)
{
    Reset();
    OriginalItem = AItem;
    OriginalIndex = AIndex;
    Item = AItem ? AItem->Clone() : nullptr;
    Playlist = APlaylist;
}

// Copies every field and clones the item, so both objects own separate clones.
void TPlaybackStartedTrack::Assign(const TPlaybackStartedTrack &ASource)
{
    if (&ASource == this)
        return;
    OriginalItem = ASource.OriginalItem;
    OriginalIndex = ASource.OriginalIndex;
    Index = ASource.Index;
    Playlist = ASource.Playlist;
    FileType = ASource.FileType;
    Item = ASource.Item ? ASource.Item->Clone() : nullptr;
}

bool TPreloadedTrack::Check(const QString &AFN, int AItemId) const
{
    // The preload only counts when the name matches ignoring case, the item id matches and an
    // engine was actually created.
    return !FN.isEmpty() && FN.compare(AFN, Qt::CaseInsensitive) == 0 && ItemId == AItemId && E;
}

void TPreloadedTrack::Reset(bool AFree)
{
    T.Reset();
    TagReadRes = 0;
    FN.clear();
    ItemId = -1;
    NeedSendTitle = false;
    StreamTitle.clear();
    // With AFree false the three pointers are released without being deleted. StartStream calls it
    // this way after moving the engine and track data out.
    if (AFree) {
        E.reset();
        TrackData.reset();
        Artwork.reset();
    } else {
        (void)E.release();
        (void)TrackData.release();
        (void)Artwork.release();
    }
}

// ---- helpers --------------------------------------------------------------------------------------------

bool orvanta::IsPlainFile(const QString &AFN)
{
    // A plain file is any name that is none of the special kinds listed here; only such names get
    // tags written and track data scanned.
    return !(IsURL(AFN) || IsCDAudioTrack(AFN) || IsVideoFile(AFN) || IsLineIn(AFN) || IsPauseItem(AFN)
             || IsDTMFItem(AFN) || IsTTSItem(AFN) || IsSayTimeItem(AFN) || IsKnownCommand(AFN) || IsCommandFile(AFN)
             || IsM3UFile(AFN) || IsTeaserItem(AFN));
}

namespace {

// Keeps the newest five play stamps, newest first, joined by CR LF. A sixth push drops the oldest
// line.
QString PushPlayedHistory(const QString &AHistory, const QString &AStamp)
{
    QStringList lines = AHistory.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    lines.prepend(AStamp);
    while (lines.size() > 5)
        lines.removeLast();
    return lines.join(QStringLiteral("\r\n"));
}

// Default-constructed file type returned when no list is available.
const TPlFileType &GeneralFileType()
{
    static const TPlFileType ft;
    return ft;
}

const TPlayerSettings &DefaultPlayerSettings()
{
    static const TPlayerSettings s;
    return s;
}

} // namespace

const TPlayerSettings &TPlayback::Settings() const
{
    // Explicit player settings win, then the player ini, then built-in defaults.
    if (PlayerSettings)
        return *PlayerSettings;
    if (PlayerIni)
        return *PlayerIni;
    return DefaultPlayerSettings();
}

const TProfileSettings *TPlayback::Profile() const
{
    return ProfileSettings;
}

const TPlFileType &TPlayback::FileType(int AIndex) const
{
    // Out-of-range indexes fall back to type 1 when the list has more than one entry. Example:
    // with 4 types, index 7 gives Items(1).
    if (FileTypes && AIndex >= 0 && AIndex < FileTypes->Count())
        return *FileTypes->Items(AIndex);
    if (FileTypes && FileTypes->Count() > 1)
        return *FileTypes->Items(1);
    return GeneralFileType();
}

int TPlayback::FileTypeIndexOf(const QString &AFN, const QString &ATitle, const QString &AIdentifier) const
{
    // Names that match no type get index 1.
    if (FileTypes)
        return orvanta::fileTypeIndexIn(*FileTypes, AFN, ATitle, AIdentifier, 1);
    return GetFileTypeIndex(AFN, ATitle, AIdentifier, 1);
}

void TPlayback::PostNextTrackMsg(TNextTrackWay AWay)
{
    // Inside a start on a mix mark: the item after this one takes over the mark.
    if (FMixStartFrame >= 0)
        FRetryMixFrame = FMixStartFrame;
    // The notice is handled later on the main thread, not inside this call.
    orvanta::PostNotice(FWnd.get(), TNextTrackDue{AWay});
}

void TPlayback::PeekNextTrack(TPlaylistItem *&AItem, TPlaylist *&APlaylist)
{
    PlaybackDebugLog("PkNextTrack");
    // The state points at the live options, queue and random pick, so a peek still cleans the
    // queue and records the shuffle pick that the real choice will then reuse.
    TNextTrackState st = NextTrackState();
    // Only a look ahead: a pending manual next stays pending for the real choice.
    const bool manual = FOptions.FManualNext;
    PickNextTrack(st, AItem, APlaylist);
    FOptions.FManualNext = manual;
}

TNextTrackState TPlayback::NextTrackState()
{
    TNextTrackState s;
    s.Options = &FOptions;
    s.Queue = FPlaybackQueue.get();
    s.CurrentPlaylist = FCurrentPlaylist;
    s.LastStartedIndex = FLastStarted.Index;
    s.RandomTrack = &FRandomTrack;
    return s;
}

// ---- creation and destruction --------------------------------------------------------------------------

TPlayback::TPlayback(std::uint32_t AMixer, TTrackListBase *ATrackList, TGetCurrentTime AGetTimeFunc)
    : FGetCurrentTime(std::move(AGetTimeFunc)), FTrackList(ATrackList)
{
    PlaybackDebugLog("PlaybackInit");
    FStreamManager = std::make_unique<TStreamManager>(AMixer);
    FStreamManager->Playback = this;
    FWnd = std::make_unique<orvanta::TMsgWindow>();
    // Notice handling is set up right after the message window exists and before any timer or
    // worker can post through it.
    ListenToNotices();
    FLastStarted.Init();
    FPrevTrack.Init();
    FPrevTrack2.Init();
    FPreloaded.Reset(false);

    FNextTrackTimer = std::make_unique<QTimer>();
    FNextTrackTimer->setInterval(50);
    // The window is the connection's context object, so the timers stop reaching this player once
    // FWnd is destroyed.
    QObject::connect(FNextTrackTimer.get(), &QTimer::timeout, FWnd.get(), [this] { NextTrackTimerTick(); });
    FPlaybackQueue = std::make_unique<TPlaybackQueue>();
    FPlaybackQueue->OnChange = [this] { QueueChanged(); };
    FEvalNextTrackTimer = std::make_unique<QTimer>();
    FEvalNextTrackTimer->setInterval(100);
    QObject::connect(FEvalNextTrackTimer.get(), &QTimer::timeout, FWnd.get(),
                     [this] { Guarded([this] { EvalNextTrackTimerTick(); }); });
    // Any option change logs its tag and drops the cached next track so it is chosen again.
    FOptions.OnChanged = [this](const char *ATag) {
        PlaybackDebugLog(ATag);
        InvalidateNextTrack();
    };
    FRelayInfo = std::make_unique<TPlaylistItem>();

    for (auto *s : {&FVolSliderStream, &FVolSliderMic, &FVolSliderVT, &FVolSliderCustom}) {
        *s = std::make_unique<TVolumeSlider>();
        (*s)->OnSliderUpdate = [this](TVolumeSlider *ASender) { SliderUpdate(ASender); };
    }
    // The update thread gets all four sliders before each slider is given it and before it starts.
    FSliderUpdateThrd = std::make_unique<TSliderUpdateThread>(TVolumeSliderArr{
        FVolSliderStream.get(), FVolSliderMic.get(), FVolSliderVT.get(), FVolSliderCustom.get()});
    for (auto *s : {FVolSliderStream.get(), FVolSliderMic.get(), FVolSliderVT.get(), FVolSliderCustom.get()})
        s->SetUpdateThread(FSliderUpdateThrd.get());
    FSliderUpdateThrd->start();

    FPreloadWorker = std::make_unique<orvanta::TPreloadWorker>([this](std::unique_ptr<orvanta::TPreloadResult> R) {
        PreloadReady(std::move(R));
    });
}

TPlayback::~TPlayback()
{
    PlaybackDebugLog("PlaybackDone");
    // Callbacks are cleared first, so queue or option changes during teardown do not call back
    // into a half-destroyed player.
    FPlaybackQueue->OnChange = nullptr;
    FOptions.OnChanged = nullptr;
    // A playlist that outlives its player must not call it any more.
    for (TPlaylist *pl : TPlaylist::AllPlaylists())
        if (pl->Playback() == this)
            pl->SetPlayback(nullptr);
    // The preload worker goes before the preloaded data and stream manager its results would be
    // delivered to.
    FPreloadWorker.reset();
    // Stops the thread without waiting on a main-thread call it may be making.
    FSliderUpdateThrd.reset();
    FPreloaded.Reset(true);
    FCurrentArtwork.reset();
    FLastStarted.Reset();
    FPrevTrack.Reset();
    FPrevTrack2.Reset();
    FStreamManager.reset();
    FNextTrackTimer.reset();
    FEvalNextTrackTimer.reset();
    FWnd.reset();
    FPlaybackQueue.reset();
    FTrackData.reset();
}

// ---- properties ---------------------------------------------------------------------------------------------

orvanta::HWND TPlayback::Wnd() const
{
    return FWnd ? FWnd->Handle() : 0;
}

int TPlayback::CurrentItemId() const
{
    return FCurrentPlaylist && FCurrentPlaylist->CurrentTrack() ? FCurrentPlaylist->CurrentTrack()->ItemId : -1;
}

double TPlayback::CurrentTime() const
{
    return FGetCurrentTime ? FGetCurrentTime() : NowDateTime();
}

TPlaylistItem *TPlayback::CurrentTrack() const
{
    // A missing playlist throws instead of returning null.
    if (!FCurrentPlaylist)
        throw std::runtime_error("Playlist not assigned.");
    return FCurrentPlaylist->CurrentTrack();
}

void TPlayback::SetCurrentPlaylist(TPlaylist *APlaylist)
{
    // A null playlist throws, and nothing is changed.
    if (!APlaylist)
        throw std::invalid_argument("Null assign to current playlist");
    // Switching playlists clears the old one's current track, forgets the last started index and
    // drops the cached next track.
    if (FCurrentPlaylist && FCurrentPlaylist != APlaylist) {
        FCurrentPlaylist->SetCurrentTrack(nullptr);
        FLastStarted.SetIndex(-1);
        PlaybackDebugLog("ChangeCurrentPlaylist");
        FCurrentPlaylist = APlaylist;
        InvalidateNextTrack();
    }
    FCurrentPlaylist = APlaylist;
    // The generation is bumped and listeners are told even when the same playlist is set again.
    BumpPlaylistGeneration();
    if (OnCurrentPlaylistChange)
        OnCurrentPlaylistChange(this);
}

int TPlayback::PlaybackPos() const
{
    return MainStream() ? MainStream()->GetPlaybackPos() : 0;
}

void TPlayback::SetPlaybackPos(int AValue)
{
    if (MainStream())
        MainStream()->SetPlaybackPos(AValue);
}

int TPlayback::PlaybackLen() const
{
    return MainStream() ? MainStream()->GetPlaybackLen() : 0;
}

int TPlayback::PlaybackEndPos() const
{
    return MainStream() ? MainStream()->GetPlaybackEndPos() : 0;
}

int TPlayback::PlaybackMixPos() const
{
    return MainStream() ? MainStream()->GetPlaybackMixPos() : 0;
}

TPlaybackState TPlayback::PlaybackState() const
{
    return MainStream() ? MainStream()->PlaybackState() : psNone;
}

void TPlayback::SetStreamVolume(double AValue)
{
    // The value is stored and applied to every stream that exists now.
    FStreamVolume = AValue;
    for (const auto &e : FStreamManager->List())
        e->Preamp()->SetByIndex(TPreampValues::Volume, AValue);
}

void TPlayback::SetStreamMicAtt(double AValue)
{
    FStreamMicAtt = AValue;
    for (const auto &e : FStreamManager->List())
        e->Preamp()->SetByIndex(TPreampValues::Mic, AValue);
}

void TPlayback::SetStreamGainVT(double AValue)
{
    FStreamGain2 = AValue;
    // Voice-track streams keep their own Gain2 and are left alone here.
    for (const auto &e : FStreamManager->List())
        if (!e->IsVoicetrack())
            e->Preamp()->SetByIndex(TPreampValues::Gain2, AValue);
}

void TPlayback::SetStreamGain(double AValue)
{
    FStreamGain = AValue;
    for (const auto &e : FStreamManager->List())
        e->Preamp()->SetByIndex(TPreampValues::Gain, AValue);
}

void TPlayback::SetStreamMute(bool AValue)
{
    FStreamMute = AValue;
    for (const auto &e : FStreamManager->List())
        e->Preamp()->SetMute(AValue);
}

void TPlayback::SetOnGetStreamType(TStreamEngineGetStreamTypeEvent AValue)
{
    FStreamManager->OnGetStreamType = std::move(AValue);
}

void TPlayback::StartVTSlider(double ATarget, int ADurationMs)
{
    // Ramps from the current Gain2 to ATarget; each step comes back through SliderUpdate into
    // SetStreamGainVT.
    FVolSliderVT->StartSlider(FStreamGain2, ATarget, ADurationMs);
}

void TPlayback::SliderUpdate(TVolumeSlider *ASender)
{
    // Routes a slider's new position by which slider sent it; the custom slider is only passed on
    // to OnCustomSlider.
    const double pos = ASender->Position();
    if (ASender == FVolSliderStream.get())
        SetStreamVolume(pos);
    else if (ASender == FVolSliderMic.get())
        SetStreamMicAtt(pos);
    else if (ASender == FVolSliderVT.get())
        SetStreamGainVT(pos);
    else if (ASender == FVolSliderCustom.get() && OnCustomSlider)
        OnCustomSlider(this, pos);
}

// ---- operations ---------------------------------------------------------------------------------------------

void TPlayback::DoReportEvent(const QString &AMsg, int AType)
{
    if (OnReportEvent)
        OnReportEvent(AMsg, AType);
}

void TPlayback::FadeOutAll(int AFadeLen)
{
    for (const auto &e : FStreamManager->List()) {
        // Every stream gets the same fade length before fading, whatever its own mark was.
        e->SetTimeMark(tmFadeOutDuration, AFadeLen);
        e->FadeOut();
    }
}

bool TPlayback::IsPlaycountAllowed()
{
    // The hook is only asked when counting is already allowed, and it may change the answer
    // through the reference.
    bool allow = PlaycountUpdate && !FMixDown;
    if (allow && OnAllowUpdatePlaycount)
        OnAllowUpdatePlaycount(this, allow);
    return allow;
}

bool TPlayback::ApplySkipRules(const TPlFileType &AFt, QString &AMsg)
{
    const TPlaylistItem *cur = FCurrentPlaylist->CurrentTrack();
    // Rule 1: skip a non-scheduled track that follows a scheduled one. Repeat Track does not
    // override this rule.
    if (FPrevTrack.Item && FPrevTrack.Item->Scheduled && AFt.SkipAfterScheduled && !cur->Scheduled) {
        AMsg = QStringLiteral(
            "The track was skipped because the \"Skip after scheduled tracks\" option is enabled for the file type.");
        return true;
    }
    // Rule 2: skip after listed file types; types 0 and 1 never count. Repeat Track overrides it
    // and reports that.
    if (AFt.SkipAfterFileTypes && FPrevTrack.FileType >= 2
        && AFt.SkipFTList.contains(FileType(FPrevTrack.FileType).Name, Qt::CaseInsensitive)) {
        if (FOptions.RepeatTrack()) {
            DoReportEvent(QStringLiteral("File type option \"Skip after set file types\" was ignored because Repeat "
                                         "Track is enabled."),
                          1);
        } else {
            AMsg = QStringLiteral("The track was skipped because the \"Skip after set file types\" option is enabled "
                                  "for the file type.");
            return true;
        }
    }
    // Rule 3 peeks at what would play next, using the tag file name when set, else the item name.
    if (AFt.SkipBeforeFileTypes) {
        TPlaylistItem *item = nullptr;
        TPlaylist *pl = nullptr;
        PeekNextTrack(item, pl);
        if (item && pl) {
            const int idx = FileTypeIndexOf(item->T.Filename.isEmpty() ? item->FN : item->T.Filename,
                                            item->TrackTitle, item->T.Identifier);
            if (idx >= 2 && AFt.SkipBeforeFTList.contains(FileType(idx).Name, Qt::CaseInsensitive)) {
                if (FOptions.RepeatTrack()) {
                    DoReportEvent(QStringLiteral("File type option \"Skip before set file types\" was ignored because "
                                                 "Repeat Track is enabled."),
                                  1);
                } else {
                    AMsg = QStringLiteral("The track was skipped because the \"Skip before set file types\" option "
                                          "is enabled for the file type.");
                    return true;
                }
            }
        }
    }
    return false;
}

void TPlayback::Play(int AFadeLen, bool AManual)
{
    PlaybackDebugLog("Play");
    if (!FCurrentPlaylist)
        throw std::runtime_error("Playlist not assigned.");
    // A video in the main stream forces a cut: other streams stop at once instead of fading.
    if (MainStream() && MainStream()->GetKind() == pkVideo)
        AFadeLen = 0;
    // A negative fade length leaves other streams alone; PlayPrevious uses -1 because Prev has
    // already faded them.
    if (AFadeLen >= 0)
        FadeOutAll(AFadeLen);
    // A manual start drops any pending start delay and mix-mark retry.
    if (AManual) {
        FDelayTrackStart = 0;
        FRetryMixFrame = -1;
    }
    FStopFlag = false;
    FExpectedPlaying = true;
    FNextTrackTimer->stop();
    FCurrentPlaylist->ClearScheduledTracks(stPlayed);
    // The previous playlist is only touched if it still exists.
    if (FLastStarted.Playlist && TPlaylist::AllPlaylists().contains(FLastStarted.Playlist))
        FLastStarted.Playlist->RemovePlayedTrack();

    // FPrevTrack always takes the last started track; FPrevTrack2 only does when there was a real
    // item, so it keeps the last actual track across empty starts.
    FPrevTrack.Assign(FLastStarted);
    if (FLastStarted.OriginalItem)
        FPrevTrack2.Assign(FLastStarted);
    FLastStarted.Update(FCurrentPlaylist, FCurrentPlaylist->CurrentTrack(), FCurrentPlaylist->CurrentTrackIndex());
    FRandomTrack.Index = -1;
    InvalidateNextTrack();
    FCurrentArtwork.reset();

    if (!FCurrentPlaylist->CurrentTrack()) {
        if (OnStop)
            OnStop(this, false);
        return;
    }
    FPlaybackQueue->Delete(FCurrentPlaylist, FCurrentPlaylist->CurrentTrack());
    FCurrentPlaylist->ResetSchedulerExpires(-1);
    QString FN = FCurrentPlaylist->CurrentTrack()->FN;

    TExpandContext ctx;
    ctx.Playlist = FCurrentPlaylist;
    ctx.Queue = FPlaybackQueue.get();
    ctx.GetFileAllowDelete = FExternalProcs.GetFileAllowDelete;
    ctx.ExecCmd = FExternalProcs.ExecCmd;
    ctx.IsSecondary = FExternalProcs.IsSecondary;
    ctx.AutoRemoveStop = Profile() && Profile()->AutoRemoveStop;
    ctx.Report = [this](const QString &AText, int AType) { DoReportEvent(AText, AType); };
    ctx.SetLastStartedIndex = [this](int AIndex) { FLastStarted.SetIndex(AIndex); };
    // 1 means stop, 2 means move on to the next item, and anything else means play the current
    // item, which may since have changed.
    const uint8_t res = ExpandCurrentItem(ctx, FN);
    if (MarkAsPlayed && FCurrentPlaylist->CurrentTrack())
        FCurrentPlaylist->CurrentTrack()->Played = true;
    if (res == 1) {
        if (OnStop)
            OnStop(this, false);
        return;
    }
    if (res == 2) {
        PostNextTrackMsg(TNextTrackWay::TimerClearMixGuard);
        return;
    }
    TPlaylistItem *item = FCurrentPlaylist->CurrentTrack();
    if (!item)
        throw std::runtime_error("CurrentTrack is not assigned (#1).");

    if (!IsURL(FN))
        FN = ExpandDateMacros(FN, false, false);
    if (IsTrackListItem(FN) && FTrackList) {
        FN = FTrackList->GetNextTrack(FN, true, false);
        // A track list that yields nothing moves on to the next item.
        if (FN.isEmpty()) {
            PostNextTrackMsg(TNextTrackWay::Timer);
            return;
        }
    }

    const TPlayerSettings &settings = Settings();
    if (settings.SendTrackArtwork || (settings.ArtworkExport && !IsNonFileItem(FN)))
        FCurrentArtwork = std::make_unique<QByteArray>();

    // The playlist's duration is restored after the tag read, so the read cannot overwrite it.
    const qint64 duration = item->T.Duration;
    int tagRes;
    // A matching preload supplies the tags, and its artwork when artwork is wanted, without
    // reading the file again.
    if (FPreloaded.Check(FN, item->ItemId)) {
        tagRes = FPreloaded.TagReadRes;
        item->T = FPreloaded.T;
        if (FCurrentArtwork && FPreloaded.Artwork)
            FCurrentArtwork = std::move(FPreloaded.Artwork);
    } else {
        tagRes = orvanta::readTrackInfo(FN, item->T);
    }
    item->T.Duration = duration;

    TPlaylistEntry copy = item->T;
    item->TrackTitle = GetTrackDisplayTitle(copy, QString(), false);
    if (tagRes & trTag)
        item->InfoLoaded = true;
    FCurrentFileType = FileTypeIndexOf(FN, item->TrackTitle, copy.Identifier);
    const TPlFileType &ft = FileType(FCurrentFileType);

    // Counted only when the read result carries trAdd, the player allows it and the file type does
    // not opt out. Tags are written back only to plain and video files.
    if ((tagRes & trAdd) && IsPlaycountAllowed() && !ft.DoNotUpdatePlaycount) {
        const double now = CurrentTime();
        copy.PlayCount += 1;
        copy.DateLastPlayed = DateTimeToQt(now).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        copy.LastPlayedHistory = PushPlayedHistory(copy.LastPlayedHistory, copy.DateLastPlayed);
        item->LastPlayed = now;
        if (orvanta::IsPlainFile(FN) || IsVideoFile(FN))
            orvanta::writeTrackInfo(FN, copy);
    }

    item->T = copy;
    const int curIdx = FCurrentPlaylist->CurrentTrackIndex();
    // Recorded again with the updated tags, the file type and the index, so skip rules see the
    // item as it now stands.
    FLastStarted.Update(FCurrentPlaylist, item, curIdx);
    FLastStarted.SetFileType(FCurrentFileType);
    FLastStarted.SetIndex(curIdx);

    QString skipMsg;
    // Manual starts bypass the skip rules. A skipped track still fires OnBeforePlay with true,
    // then moves on at once.
    if (!AManual && ApplySkipRules(ft, skipMsg)) {
        if (OnBeforePlay)
            OnBeforePlay(this, true);
        DoReportEvent(skipMsg, 1);
        PostNextTrackMsg(TNextTrackWay::Now);
        return;
    }
    StartStream(FN, FCurrentFileType);
}

void TPlayback::StartStream(const QString &AFN, int AFileType)
{
    // Mix event states are reset for the new stream.
    FMixEventRepeatState = -1;
    FMixEventBreakState = -1;
    TPlaylistItem *item = FCurrentPlaylist->CurrentTrack();
    const TPlFileType &ft = FileType(AFileType);

    std::unique_ptr<TTrackData> preloadedData;
    bool needSendTitle = false;
    QString streamTitle;
    TPlaybackEngine *E;
    if (FPreloaded.Check(AFN, item->ItemId)) {
        E = FStreamManager->AdoptStream(std::move(FPreloaded.E));
        needSendTitle = FPreloaded.NeedSendTitle;
        streamTitle = FPreloaded.StreamTitle;
        preloadedData = std::move(FPreloaded.TrackData);
        FPreloaded.Reset(false);
    } else {
        // A preload still on its way is of no use now.
        ++FPreloadGeneration;
        if (OnBeforeCreateStream)
            OnBeforeCreateStream(this);
        E = FStreamManager->NewStream(AFN);
    }
    if (item->DurationLimit != 0)
        E->SetDurationLimit(item->EventId, item->DurationLimit);
    // The engine's length replaces the stored duration, except on error or for a video that
    // reports under 1.
    if (E->ErrorCode() == 0 && (!IsVideoFile(AFN) || E->GetPlaybackLen() >= 1))
        item->T.Duration = E->GetPlaybackLen();
    // OnBeforePlay fires even when the engine failed; the error is reported after it.
    if (OnBeforePlay)
        OnBeforePlay(this, false);
    if (E->ErrorCode() != 0) {
        const int code = int(E->ErrorCode());
        DoReportEvent(QString::asprintf("Unable to play! Error code %d (%s).", code,
                                        qPrintable(GetAudioErrorText(code, false))),
                      0);
        PostNextTrackMsg(TNextTrackWay::Timer);
        return;
    }
    E->SetItem(item->T);
    const bool hadPreloadedData = preloadedData != nullptr;
    // Preloaded track data was scanned already, so scanning below is skipped for it; ReplayGain is
    // still read for every plain file.
    FTrackData = hadPreloadedData ? std::move(preloadedData) : std::make_unique<TTrackData>();

    if (orvanta::IsPlainFile(AFN)) {
        E->SetHasReplayGain(ReadReplayGain(item->T, Settings(), *FTrackData));
        if (!hadPreloadedData)
            ScanTrackData(item->T.Filename.isEmpty() ? AFN : item->T.Filename, *item,
                          GetMixScanThreshold(*item, AFN, ft, FileType(1)), Settings(), Profile(), *FTrackData);
    }

    TTrackMarks marks;
    CalcTrackMarks(*item, ft, FTrackData.get(), Profile(), E->GetPlaybackLen(), marks);
    // A voice track is recognised by its file type or by the file itself, and adjusts the marks
    // before they are applied.
    if (ft.VoiceTrack || IsVoiceTrack(AFN, &item->T)) {
        E->SetIsVoicetrack(true);
        ApplyVoiceTrackStart(marks, E);
    }
    E->SetTimeMark(tmFadeIn, marks.FadeIn);
    E->SetTimeMark(tmFadeOut, marks.FadeOut);
    E->SetTimeMark(tmFadeOutDuration, marks.FadeOutDuration);
    E->SetTimeMark(tmMix, marks.Mix);
    E->SetTimeMark(tmCueIn, marks.CueIn);
    E->SetTimeMark(tmCueOut, marks.CueOut);
    E->SetTimeMark(tmLen, marks.Len);
    E->SetTimeMark(tmOutro, item->T.Outro);

    TPreampValues *p = E->Preamp();
    p->SetByIndex(TPreampValues::ReplayGain, FTrackData->ReplayGain);
    p->SetByIndex(TPreampValues::TagLevel, item->T.Level);
    p->SetByIndex(TPreampValues::SegueLevel, item->Level);
    p->SetByIndex(TPreampValues::FileType, ft.Amp);

    TPlaybackBed &bed = E->Bed();
    // A voice-track bed is left as the engine set it. Otherwise one bed file is picked at random
    // from the lines of BedFilename; no lines gives an empty name.
    if (!bed.IsVTBed) {
        bed.Enabled = ft.UseBed;
        if (bed.Enabled) {
            const QStringList beds = ft.BedFilename.split(QRegularExpression(QStringLiteral("[\r\n]+")),
                                                          Qt::SkipEmptyParts);
            bed.FN = beds.isEmpty() ? QString() : beds.at(int(QRandomGenerator::global()->bounded(beds.size())));
            bed.Level = ft.BedLevel;
        }
    }
    // Wiring comes before Play so the engine's first notices already reach this player.
    WireEngine(E);
    if (OnPlayerCreated)
        OnPlayerCreated(this, E);

    bool error = false;
    try {
        E->SetScheduledStart(FMixStartFrame);
        // A failure to start is reported and moves on, but the steps below still run and
        // OnAfterPlay receives the error.
        E->Play();
    } catch (const EAudioException &ex) {
        DoReportEvent(QStringLiteral("Unable to play: ") + ex.Message(), 0);
        PostNextTrackMsg(TNextTrackWay::Timer);
        error = true;
    }
    FStreamManager->UpdateVTLevels();
    FStreamManager->UpdateMicBed();
    // The started-track copy takes the tags that now hold the engine's length.
    if (FLastStarted.Item)
        FLastStarted.Item->T = item->T;
    UpdateStartTime(FCurrentPlaylist, FCurrentPlaylist->CurrentTrackIndex(), true);
    item->TrackTitle = GetTrackDisplayTitle(item->T, QString(), false);
    if (OnAfterPlay)
        OnAfterPlay(this, error);
    // A network stream whose preload saw a title shows that title at once.
    if (needSendTitle && E->GetKind() == pkNetworkStream && OnPlayingTitleUpdate) {
        item->TrackTitle = streamTitle;
        OnPlayingTitleUpdate(this);
    }
}

void TPlayback::Stop(int AFadeOutMs)
{
    PlaybackDebugLog("Stop");
    FExpectedPlaying = false;
    FDelayTrackStart = 0;
    FRetryMixFrame = -1;
    if (FLastStarted.OriginalItem)
        FPrevTrack2.Assign(FLastStarted);
    FLastStarted.Reset();
    FCurrentArtwork.reset();
    // Without a started track the file type returns to 1.
    FCurrentFileType = 1;
    // A second Stop while the stop flag is set stops every stream at once. The first Stop clears
    // the current track and fades only streams that are playing when a fade length is given. Play
    // clears the flag.
    if (FStopFlag) {
        for (const auto &e : FStreamManager->List())
            e->Stop();
    } else {
        FStopFlag = true;
        if (FCurrentPlaylist)
            FCurrentPlaylist->SetCurrentTrack(nullptr);
        for (const auto &e : FStreamManager->List()) {
            if (AFadeOutMs > 0 && e->PlaybackState() == psPlay) {
                e->SetTimeMark(tmFadeOutDuration, AFadeOutMs);
                e->FadeOut();
            } else {
                e->Stop();
            }
        }
    }
    if (OnStop)
        OnStop(this, false);
    InvalidateNextTrack();
    FStreamManager->CleanupStreams();
}

void TPlayback::Pause(int AFadeLen)
{
    PlaybackDebugLog("Pause");
    FExpectedPlaying = false;
    for (const auto &e : FStreamManager->List())
        e->Pause(AFadeLen);
}

void TPlayback::Unpause(int AFadeLen)
{
    PlaybackDebugLog("Unpause");
    FExpectedPlaying = true;
    for (const auto &e : FStreamManager->List())
        e->Unpause(AFadeLen);
}

void TPlayback::Next(int AFadeLen)
{
    PlaybackDebugLog("Next");
    FDelayTrackStart = 0;
    FRetryMixFrame = -1;
    FadeOutAll(AFadeLen);
    // The flag makes PickNextTrack ignore Repeat Track for this choice.
    FOptions.FManualNext = true;
    EvalNextTrack();
    PlayNextTrack();
}

void TPlayback::Prev(int AFadeLen)
{
    PlaybackDebugLog("Prev");
    FDelayTrackStart = 0;
    FRetryMixFrame = -1;
    FadeOutAll(AFadeLen);
    PlayPrevious();
}

void TPlayback::PlayPrevious()
{
    if (!FCurrentPlaylist || !FCurrentPlaylist->CurrentTrack())
        return;
    const int idx = FCurrentPlaylist->CurrentTrackIndex();
    // The first item, or no current index, has nothing before it.
    if (idx < 1)
        return;
    int last = 0;
    const int prev = FindPlayableItem(FCurrentPlaylist, idx, -1, last);
    if (prev < 0)
        return;
    FCurrentPlaylist->SetCurrentTrack(FCurrentPlaylist->GetPlaylistItem(prev));
    InvalidateNextTrack();
    // Not manual, so skip rules apply; -1 avoids a second fade, as Prev already faded.
    Play(-1, false);
}

void TPlayback::Shutdown()
{
    // The flag is global, not per player, and info loading stops on every playlist.
    PlaylistShuttingDown = true;
    for (TPlaylist *pl : TPlaylist::AllPlaylists())
        pl->StopInfoLoad();
}

bool TPlayback::IsShutdown()
{
    return PlaylistShuttingDown;
}

void TPlayback::EnableDebugLog(const QString &ADir)
{
    orvanta::EnablePlaybackDebugLog(ADir);
}

void TPlayback::UpdateAutoAmp(const TFXParams &AValue)
{
    for (const auto &e : FStreamManager->List()) {
        TAutoAmp *a = e->AutoAmp();
        // Engines without an auto-amp are skipped; the others get the preset and are switched on
        // or off.
        if (!a)
            continue;
        a->Preset = AValue.AutoAmpPreset;
        if (AValue.AutoAmpOn)
            a->Add();
        else
            a->Delete();
        a->Update();
    }
}

void TPlayback::ResetPlaylists()
{
    PlaybackDebugLog("RstPl");
    // Only forgets the playlists; no stream is stopped.
    FCurrentPlaylist = nullptr;
    FNextPlaylist = nullptr;
    FNextTrack = nullptr;
}

void TPlayback::UpdateTrackInfoByFilename(const QString &AFN)
{
    // Only playlists bound to this player are searched. Matches are compared ignoring case, and
    // each playlist reloads info once, whatever the number of matches.
    for (TPlaylist *pl : TPlaylist::AllPlaylists()) {
        if (pl->Playback() != this)
            continue;
        bool found = false;
        for (int i = 0; i < pl->Count(); ++i) {
            TPlaylistItem *it = pl->GetPlaylistItem(i);
            if (it->FN.compare(AFN, Qt::CaseInsensitive) == 0) {
                it->InfoLoaded = false;
                found = true;
            }
        }
        if (found)
            pl->LoadTrackInfo();
    }
}

void TPlayback::ResetRelayInfo()
{
    FRelayInfo = std::make_unique<TPlaylistItem>();
}

bool TPlayback::VoicetrackNow() const
{
    auto vt = [](const TPlaylistItem *AItem) { return AItem && IsVoiceTrack(AItem->T.Filename, &AItem->T); };
    // True when the previous, current or next item is a voice track.
    return vt(FPrevTrack.Item.get()) || (FCurrentPlaylist && vt(FCurrentPlaylist->CurrentTrack())) || vt(FNextTrack);
}

void TPlayback::UpdateStartTime(TPlaylist *APlaylist, int AStartTrack, bool AUpdateCurrent)
{
    TStartTimeContext c;
    c.CurrentPlaylist = FCurrentPlaylist;
    c.Shuffle = FOptions.Shuffle();
    c.PlaybackPosMs = PlaybackPos();
    c.CountStartTimeFor = Settings().CountStartTimeFor;
    c.Profile = Profile();
    // The callbacks capture this, so they must not run after the player is destroyed.
    c.FileTypeOf = [this](const TPlaylistItem &AItem) {
        return &FileType(FileTypeIndexOf(AItem.T.Filename, AItem.TrackTitle, AItem.T.Identifier));
    };
    c.Now = [this] { return CurrentTime(); };
    ::UpdateStartTime(c, APlaylist, AStartTrack, AUpdateCurrent);
}

void TPlayback::ResetStartTime(TPlaylist *APlaylist, bool AResetAll)
{
    ::ResetStartTime(APlaylist ? APlaylist : FCurrentPlaylist, AResetAll);
}
