/*
 * Holds a playlist as a vector of owned items and carries out its edits, sorting, scheduled-track
 * cleanup, undo and background track-info loading. Each edit ends in Changed. Changed stamps
 * FLastChanged and clears the cached current index, and outside BeginUpdate/EndUpdate and shutdown
 * it tells the view and the playback. It then restarts a 100 ms single-shot timer whose timeout
 * starts a TTrackInfoLoader, which reports back through InfoLoadTrackUpdated. Undo points share
 * per-item copies kept in blocks, and a copy is reused while its item is unchanged. A
 * mutex-guarded, process-wide registry records which items came from the remote interface and
 * holds the executor for their commands.
 */
#include "audio/playlist/playlist.h"
#include "audio/playlist/item_origin.h"

#include "audio/playback/audio_playback_debuglog.h"
#include "audio/playlist/m3u.h"
#include "audio/playlist/playlist_generation.h"
#include "audio/playback/playbackqueue.h"
#include "audio/playlist/trackinfoloader.h"
#include "audio/playlist/undo_block.h"
#include "audio/playlist/undo_memory.h"
#include "core/util/mz_utils_thread.h"
#include "core/items/ov_filetypes.h"
#include "core/items/ov_macros.h"
#include "core/items/ov_playliststate.h"
#include "core/items/ov_specialitems.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <mutex>
#include <stdexcept>

// When set, Changed skips its notifications and info loading, StartInfoLoad does nothing, and
// loader reports are ignored.
bool PlaylistShuttingDown = false;

namespace {

int NextPlaylistId = 0;
int NextPlaylistItemId = 0;

// Every constructed playlist registers here and its destructor removes it; it is a function-local
// static, so it exists before the first playlist does.
QList<TPlaylist *> &livePlaylists()
{
    static QList<TPlaylist *> all;
    return all;
}

// The live items the remote interface put in (TRemoteItemsScope), and the scopes open now.
struct TRemoteItems
{
    // Lock guards Items, Scopes and Exec alike. Items holds bare addresses, and each item's
    // destructor removes its own, so a later item built at the same address is not taken for
    // remote.
    std::mutex Lock;
    QSet<const TPlaylistItem *> Items;
    // Counts the active scopes open now across all threads and playlists, not per playlist.
    int Scopes = 0;
    TExecCmdHandler Exec;
};

TRemoteItems &remoteItems()
{
    static TRemoteItems r;
    return r;
}

void markRemote(const TPlaylistItem *AItem, bool ARemote)
{
    TRemoteItems &r = remoteItems();
    std::lock_guard g(r.Lock);
    // Items are only ever added here, never removed, so marking goes one way; while any scope is
    // open, every item any playlist adds is marked.
    if (ARemote || r.Scopes > 0)
        r.Items.insert(AItem);
}

} // namespace

namespace orvanta {

TRemoteItemsScope::TRemoteItemsScope(bool AActive) : FActive(AActive)
{
    // An inactive scope touches nothing, so callers can pass a condition instead of branching.
    if (FActive) {
        std::lock_guard g(remoteItems().Lock);
        ++remoteItems().Scopes;
    }
}

TRemoteItemsScope::~TRemoteItemsScope()
{
    if (FActive) {
        std::lock_guard g(remoteItems().Lock);
        --remoteItems().Scopes;
    }
}

bool IsRemoteItem(const TPlaylistItem *AItem)
{
    std::lock_guard g(remoteItems().Lock);
    return AItem && remoteItems().Items.contains(AItem);
}

void SetRemoteItemExecutor(TExecCmdHandler AExec)
{
    std::lock_guard g(remoteItems().Lock);
    remoteItems().Exec = std::move(AExec);
}

TScheduleCmdRes ExecRemoteItemCmd(const QString &ACmd, int AIdx)
{
    TExecCmdHandler exec;
    {
        std::lock_guard g(remoteItems().Lock);
        // The handler is copied out under the lock and called after the lock is released, so a
        // handler that itself calls IsRemoteItem or SetRemoteItemExecutor does not block on the
        // same mutex.
        exec = remoteItems().Exec;
    }
    if (exec)
        return exec(ACmd, AIdx);
    // With no executor installed, the command is refused with code -1 and a message that names it.
    TScheduleCmdRes res;
    res.Code = -1;
    res.ErrMsg = QStringLiteral("Command refused: \"%1\". This player does not run the commands the remote "
                                "interface put in.")
                     .arg(ACmd);
    return res;
}

} // namespace orvanta

int SecondsToMs(float ASeconds)
{
    // Truncates toward zero: 2.5 gives 2500 and 1.9999 gives 1999.
    return int(ASeconds * 1000.0f);
}

// ---- TPlaylistItem ------------------------------------------------------------------------------------

TPlaylistItem::TPlaylistItem()
    : ItemId(NextPlaylistItemId++)
{
    // T.Duration starts at -1, not 0; GetTrackEndPos falls back to it when no cue-out is set.
    T.Duration = -1;
}

TPlaylistItem::~TPlaylistItem()
{
    TRemoteItems &r = remoteItems();
    std::lock_guard g(r.Lock);
    r.Items.remove(this);
}

std::unique_ptr<TPlaylistItem> TPlaylistItem::Clone() const
{
    // The clone is a new item with a new ItemId; fields that CopyCloneStateTo does not copy, such
    // as EventId, Expires and Played, keep a new item's defaults.
    auto c = std::make_unique<TPlaylistItem>();
    CopyCloneStateTo(*c);
    return c;
}

void TPlaylistItem::CopyCloneStateTo(TPlaylistItem &AOther) const
{
    // This list must match SameCloneState field for field, or AddUndo would reuse an undo copy
    // that differs from its item.
    AOther.T = T;
    AOther.FN = FN;
    AOther.InfoLoaded = InfoLoaded;
    AOther.TrackTitle = TrackTitle;
    AOther.LastPlayed = LastPlayed;
    AOther.Scheduled = Scheduled;
    AOther.BroadcastTitle = BroadcastTitle;
    AOther.CueIn = CueIn;
    AOther.CueOut = CueOut;
    AOther.FadeIn = FadeIn;
    AOther.FadeOut = FadeOut;
    AOther.Mix = Mix;
    AOther.Level = Level;
    AOther.Kind = Kind;
    AOther.DurationLimit = DurationLimit;
    // A copy is what its original is, whatever scope is open (undo points copy the operator's items too).
    if (orvanta::IsRemoteItem(this))
        markRemote(&AOther, true);
}

namespace {

// Shared text (the common case: the copy was made from this item) is told by its address alone.
bool sameText(const QString &A, const QString &B)
{
    // Null and empty text differ here, so a null title never equals an empty one.
    return A.isNull() == B.isNull() && ((A.constData() == B.constData() && A.size() == B.size()) || A == B);
}

bool sameEntry(const TPlaylistEntry &A, const TPlaylistEntry &B)
{
    // A new field of the entry must be compared here too, or an undo point could keep an old value of it.
    static_assert(sizeof(TPlaylistEntry) == 688, "compare the new field of TPlaylistEntry in sameEntry");
    for (std::size_t i = 0; i < A.OVField.size(); ++i)
        if (!sameText(A.OVField[i], B.OVField[i]))
            return false;
    return sameText(A.Title, B.Title) && sameText(A.Artist, B.Artist) && sameText(A.Album, B.Album)
           && sameText(A.Year, B.Year) && sameText(A.Comment, B.Comment) && sameText(A.Genre, B.Genre)
           && sameText(A.Filename, B.Filename) && A.Duration == B.Duration && A.FileSize == B.FileSize
           && A.Bitrate == B.Bitrate && sameText(A.BPM, B.BPM) && A.Rating == B.Rating && A.Gender == B.Gender
           && sameText(A.DateAdded, B.DateAdded) && sameText(A.DateLastPlayed, B.DateLastPlayed)
           && sameText(A.LastPlayedHistory, B.LastPlayedHistory) && A.PlayCount == B.PlayCount && A.Intro == B.Intro
           && A.Outro == B.Outro && A.CueIn == B.CueIn && A.CueOut == B.CueOut && A.FadeIn == B.FadeIn
           && A.FadeOut == B.FadeOut && A.MixPoint == B.MixPoint && A.HookIn == B.HookIn && A.HookOut == B.HookOut
           && A.VoiceIns == B.VoiceIns && sameText(A.VoiceInsParams, B.VoiceInsParams) && A.Level == B.Level
           && A.DisableSong == B.DisableSong && sameText(A.Language, B.Language) && sameText(A.StartDate, B.StartDate)
           && sameText(A.EndDate, B.EndDate) && sameText(A.Identifier, B.Identifier)
           && sameText(A.ReplayGain_T, B.ReplayGain_T) && sameText(A.ReplayGain_A, B.ReplayGain_A)
           && sameText(A.TagsList, B.TagsList) && A.SkipReport == B.SkipReport && A.Priority == B.Priority
           && A.TrackId == B.TrackId;
}

} // namespace

bool TPlaylistItem::SameCloneState(const TPlaylistItem &AOther) const
{
    // The fields Clone copies.
    return FadeIn == AOther.FadeIn && FadeOut == AOther.FadeOut && CueIn == AOther.CueIn && CueOut == AOther.CueOut
           && Mix == AOther.Mix && Level == AOther.Level && Scheduled == AOther.Scheduled && Kind == AOther.Kind
           && InfoLoaded == AOther.InfoLoaded && LastPlayed == AOther.LastPlayed
           && DurationLimit == AOther.DurationLimit && sameText(FN, AOther.FN) && sameText(TrackTitle, AOther.TrackTitle)
           && sameText(BroadcastTitle, AOther.BroadcastTitle) && sameEntry(T, AOther.T);
}

int TPlaylistItem::GetTrackStartPos() const
{
    // The item's own cue-in wins when it is 0 or more, then the entry's, else 0; for example item
    // -1 and entry 1200 give 1200.
    return CueIn >= 0 ? CueIn : T.CueIn >= 0 ? T.CueIn : 0;
}

// Example: item cue-out -1, entry cue-out 0 and duration 180000 give 180000.
int64_t TPlaylistItem::GetTrackEndPos() const
{
    // A stored cue-out of 0 is an entry read without marks (an M3U line), not a track that ends at once.
    return CueOut >= 0 ? CueOut : T.CueOut > 0 ? T.CueOut : T.Duration;
}

int64_t TPlaylistItem::GetDuration() const
{
    // URLs and pause items take their length from their name through GetItemDurationSuffix. Every
    // other item plays from start to end, so 1200 to 180000 gives 178800 ms.
    if (IsURL(FN) || IsPauseItem(FN))
        return GetItemDurationSuffix(FN);
    return GetTrackEndPos() - GetTrackStartPos();
}

QString TPlaylistItem::GetFilename() const
{
    return NextTrackT ? NextTrackT->Filename : FN;
}

int TPlaylistItem::GetFileTypeIndex() const
{
    return ::GetFileTypeIndex(T.Filename, TrackTitle, T.Identifier, 1);
}

// ---- TPlaylist ----------------------------------------------------------------------------------------

TPlaylist::TPlaylist()
    : FInfoLoadTimer(std::make_unique<QTimer>())
    , FPlaylistId(NextPlaylistId++)
{
    // Every ScheduleInfoLoad restarts it, so a burst of changes starts one load 100 ms after the
    // last of them.
    FInfoLoadTimer->setSingleShot(true);
    FInfoLoadTimer->setInterval(100);
    QObject::connect(FInfoLoadTimer.get(), &QTimer::timeout, [this] {
        // Keeps the timeout from running again while StartInfoLoad is still inside an earlier run.
        if (FInInfoLoadTimer)
            return;
        FInInfoLoadTimer = true;
        StartInfoLoad();
        FInInfoLoadTimer = false;
    });
    livePlaylists().append(this);
}

TPlaylist::~TPlaylist()
{
    // The timer is stopped and FDestroying set before the loader is let go, so neither a new load
    // nor a late InfoLoadTrackUpdated touches a playlist being destroyed.
    FInfoLoadTimer->stop();
    FDestroying = true;
    StopInfoLoad();
    livePlaylists().removeOne(this);
}

const QList<TPlaylist *> &TPlaylist::AllPlaylists()
{
    return livePlaylists();
}

void TPlaylist::CheckIndex(int AIndex, int ACount) const
{
    // Insert positions pass Count() + 1 as ACount, so appending at Count() is allowed.
    if (AIndex < 0 || AIndex >= ACount)
        throw std::out_of_range(QStringLiteral("Argument out of range (%1, count %2)").arg(AIndex).arg(ACount).toStdString());
}

TPlaylistItem *TPlaylist::GetPlaylistItem(int AIndex) const
{
    CheckIndex(AIndex, Count());
    return FItems[size_t(AIndex)].get();
}

int TPlaylist::IndexOf(const TPlaylistItem *AItem) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == AItem)
            return int(i);
    return -1;
}

TPlaylistItem *TPlaylist::GetItemById(int AId) const
{
    for (const auto &it : FItems)
        if (it->ItemId == AId)
            return it.get();
    return nullptr;
}

void TPlaylist::AddItem(std::unique_ptr<TPlaylistItem> AItem)
{
    BeforeChange();
    // markRemote marks the item only while a remote scope is open.
    markRemote(AItem.get(), false);
    FItems.push_back(std::move(AItem));
    Changed();
}

void TPlaylist::InsertItem(std::unique_ptr<TPlaylistItem> AItem, int APos)
{
    CheckIndex(APos, Count() + 1);
    BeforeChange();
    markRemote(AItem.get(), false);
    FItems.insert(FItems.begin() + APos, std::move(AItem));
    Changed();
}

void TPlaylist::AddTrack(const QString &AFN, const TPlaylistAddParams &AParams)
{
    // A position below -1 throws before any change; -1, or any position at or past Count(),
    // appends.
    if (AParams.Position < -1)
        throw std::out_of_range("Argument out of range");
    BeforeChange();
    auto item = std::make_unique<TPlaylistItem>();
    item->FN = AFN;
    item->T.Filename = AFN;
    // The display title is built from the entry, which knows only the file name here;
    // InfoLoadTrackUpdated rebuilds it once the loader has read the file.
    item->TrackTitle = GetTrackDisplayTitle(item->T, QString(), false);
    item->Scheduled = AParams.Scheduled;
    item->BroadcastTitle = AParams.BroadcastTitle;
    item->EventId = AParams.EventId;
    item->DTMFExit = AParams.DTMFExit;
    item->Expires = AParams.Expires;
    item->ExpireAction = AParams.ExpireAction;
    item->DurationLimit = AParams.DurationLimit;
    markRemote(item.get(), false);
    if (IsCommentItem(AFN))
        item->Kind = ikComment;
    if (AParams.Position == -1 || AParams.Position >= Count())
        FItems.push_back(std::move(item));
    else
        FItems.insert(FItems.begin() + AParams.Position, std::move(item));
    Changed();
}

int TPlaylist::InsertTracks(const QString &AFN, TPlaylistAddParams AParams)
{
    BeforeChange();
    BeginUpdate();
    QString fn = AFN;
    // A name with one leading "/" is an absolute path here; a leading backslash still means the user folder.
    if (!AParams.PlaylistDirectInput && IsRelativeTrackPath(fn) && !fn.startsWith(QLatin1Char('/'))
        && !AParams.UserDir.isEmpty()) {
        if (fn.size() > 1 && fn.startsWith(QLatin1Char('\\')))
            fn.remove(0, 1);
        fn = AParams.UserDir + fn;
    }

    // The whole file is read and parsed before the first item is inserted: a file that fails leaves the
    // playlist as it was. Only names and titles are kept: full entries would double a long playlist's memory.
    QVector<orvanta::M3UItem> entries;
    if (AParams.IsFolder) {
        TPlaylistEntryArr files;
        ListFolderEntries(fn, files);
        entries.reserve(files.size());
        for (const TPlaylistEntry &e : std::as_const(files))
            entries.append({e.Filename, QString(), QString(), 0});
        // A folder name ending in "/" always inserts its files in random order.
        if (fn.size() > 1 && fn.endsWith(QLatin1Char('/')))
            AParams.Shuffle = true;
    } else if (orvanta::parseM3UItems(fn, entries, AParams.PlaylistDirectInput) < 0) {
        // A failed read returns -1 before any item is added; EndUpdate still closes the update
        // begun above.
        EndUpdate(false);
        return -1;
    }

    QVector<int> fileIndex(entries.size());
    for (int i = 0; i < fileIndex.size(); ++i)
        fileIndex[i] = i;
    // A Fisher-Yates shuffle of the entries and their original positions together, so fileIndex[k]
    // stays the file position of the k-th inserted item. For three entries, swapping 2 with 0
    // gives entries c, b, a and fileIndex 2, 1, 0.
    if (AParams.Shuffle)
        for (qsizetype i = entries.size() - 1; i >= 1; --i) {
            const auto j = qsizetype(QRandomGenerator::global()->bounded(quint32(i + 1)));
            std::swap(entries[i], entries[j]);
            std::swap(fileIndex[i], fileIndex[j]);
        }

    const int result = int(entries.size());
    // This is the index of the first inserted item; a position past the end clamps to Count(),
    // where AddTrack appends too.
    const int start = AParams.Position == -1 ? Count() : std::min(AParams.Position, Count());
    const QString callerTitle = AParams.BroadcastTitle;
    for (const orvanta::M3UItem &e : std::as_const(entries)) {
        AParams.BroadcastTitle = callerTitle;
        // The caller's title is restored for every entry first. Pause, URL and line-in entries of
        // a playlist file then take their "#EXTINF" title as broadcast title when the caller gave
        // none.
        if (!AParams.IsFolder && callerTitle.isEmpty()
            && (IsPauseItem(e.Filename) || IsURL(e.Filename) || IsLineIn(e.Filename)))
            AParams.BroadcastTitle = e.Title;
        AddTrack(e.Filename, AParams);
        // Advancing the position keeps the entries in order instead of putting each one before the
        // previous.
        if (AParams.Position != -1)
            ++AParams.Position;
    }
    entries = {}; // gone before the state file is read
    // Only a real playlist file has a state file; folders and direct text do not.
    if (!AParams.IsFolder && !AParams.PlaylistDirectInput)
        ApplyStateFile(fn, start, fileIndex, AParams.LoadFlags);
    EndUpdate(false);
    return result;
}

void TPlaylist::ApplyStateFile(const QString &AFileName, int AStartIndex, const QVector<int> &AFileIndexes,
                               TPlaylistStateLoadFlags AFlags)
{
    // Nothing changes when no state is found for this file.
    const auto states = orvanta::loadPlaylistStateFor(AFileName, Count(), AStartIndex, int(AFileIndexes.size()));
    if (!states)
        return;
    const int flags = ((AFlags & lfLoadScheduled) ? orvanta::lfScheduled : 0) | ((AFlags & lfLoadPlayed) ? orvanta::lfPlayed : 0);
    for (int k = 0; k < AFileIndexes.size(); ++k) {
        TPlaylistItem *item = GetPlaylistItem(AStartIndex + k);
        // The inserted item at AStartIndex + k gets the record of its original file position
        // AFileIndexes[k], which undoes the shuffle.
        const orvanta::PlaylistItemState &rec = (*states)[AFileIndexes[k]];
        orvanta::applyPlaylistItemState(rec, flags, *item);
    }
}

void TPlaylist::DelTrack(int AIndex)
{
    BeforeChange();
    CheckIndex(AIndex, Count());
    // The current-track pointer is cleared before erase destroys the item, so it is not left
    // pointing at the destroyed item.
    if (FItems[size_t(AIndex)].get() == FCurrentTrack)
        FCurrentTrack = nullptr;
    FItems.erase(FItems.begin() + AIndex);
    Changed();
}

int TPlaylist::Remove(const TPlaylistItem *AItem)
{
    BeforeChange();
    const int idx = IndexOf(AItem);
    if (idx >= 0) {
        if (AItem == FCurrentTrack)
            FCurrentTrack = nullptr;
        FItems.erase(FItems.begin() + idx);
    }
    Changed();
    return idx;
}

void TPlaylist::Move(int CurIndex, int NewIndex)
{
    CheckIndex(CurIndex, Count());
    CheckIndex(NewIndex, Count());
    BeforeChange();
    // NewIndex counts in the list after the removal, so Move(0, 2) on a, b, c, d gives b, c, a, d.
    auto item = std::move(FItems[size_t(CurIndex)]);
    FItems.erase(FItems.begin() + CurIndex);
    FItems.insert(FItems.begin() + NewIndex, std::move(item));
    Changed();
}

void TPlaylist::Exchange(int AIndex1, int AIndex2)
{
    CheckIndex(AIndex1, Count());
    CheckIndex(AIndex2, Count());
    BeforeChange();
    std::swap(FItems[size_t(AIndex1)], FItems[size_t(AIndex2)]);
    Changed();
}

void TPlaylist::Relocate(const QVector<int> &AIndexes, int ADelta)
{
    for (int k = 0; k < AIndexes.size(); ++k) {
        const int to = AIndexes[k] + ADelta;
        // Every source and target must be in range and the sources must not descend; otherwise
        // nothing changes.
        if (to < 0 || to >= Count() || AIndexes[k] < 0 || AIndexes[k] >= Count() || (k > 0 && AIndexes[k] < AIndexes[k - 1]))
            return;
    }
    BeforeChange();
    std::vector<std::unique_ptr<TPlaylistItem>> taken(size_t(AIndexes.size()));
    // Items are taken from the back so earlier indexes stay valid, then reinserted front to back
    // at index plus ADelta. For example a, b, c, d, e with indexes 1, 2 and delta 2 gives a, d, e,
    // b, c.
    for (auto k = AIndexes.size() - 1; k >= 0; --k) {
        taken[size_t(k)] = std::move(FItems[size_t(AIndexes[k])]);
        FItems.erase(FItems.begin() + AIndexes[k]);
    }
    for (qsizetype k = 0; k < AIndexes.size(); ++k)
        FItems.insert(FItems.begin() + AIndexes[k] + ADelta, std::move(taken[size_t(k)]));
    Changed();
}

void TPlaylist::SortList(int ASortColumn, int ASortDirection, const TPlaylistSortComparer &AComparer)
{
    AddUndo();
    // The sort is stable, so equal items keep their order; an ASortDirection of -1 flips the
    // comparer's sign and reverses the order.
    std::stable_sort(FItems.begin(), FItems.end(), [&](const auto &a, const auto &b) {
        return AComparer(ASortColumn, *a, *b) * ASortDirection < 0;
    });
    Changed();
}

bool TPlaylist::Reorder(const std::vector<int> &AOrder)
{
    // AOrder[k] is the old index of the item placed at k and must be a permutation; otherwise the
    // result is false and no undo point is made. For example 2, 0, 1 on a, b, c gives c, a, b.
    if (AOrder.size() != FItems.size())
        return false;
    std::vector<char> seen(FItems.size(), 0);
    for (int at : AOrder) {
        if (at < 0 || std::size_t(at) >= FItems.size() || seen[std::size_t(at)])
            return false;
        seen[std::size_t(at)] = 1;
    }
    AddUndo();
    std::vector<std::unique_ptr<TPlaylistItem>> items;
    items.reserve(FItems.size());
    for (int at : AOrder)
        items.push_back(std::move(FItems[std::size_t(at)]));
    FItems = std::move(items);
    Changed();
    return true;
}

void TPlaylist::AddUndo()
{
    // An unchanged item shares the copy the last undo point made of it; the changed and new items are copied
    // into one block, so even the first point after a load is one allocation, not one per item. A copy in a
    // block that is mostly let go is made again, so a few old items do not keep a large block alive.
    const auto reusable = [](const TPlaylistItem &AItem) {
        const TPlaylistUndoCopy &c = AItem.FUndoCopy;
        // A copy is reused only while its block is held at least once for every eight copies it
        // holds and the item still equals its copy. For a block of 800, 100 holders keep it
        // reusable and 99 do not.
        return c.Item && std::size_t(c.Block.use_count()) * 8 >= c.Block->Size && AItem.SameCloneState(*c.Item);
    };
    std::vector<std::size_t> fresh;
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (!reusable(*FItems[i]))
            fresh.push_back(i);
    if (!fresh.empty()) {
        // All items that need a copy share one new block, and each points its FUndoCopy at its own
        // slot.
        auto block = std::make_shared<TPlaylistUndoBlock>(fresh.size());
        for (std::size_t k = 0; k < fresh.size(); ++k) {
            TPlaylistItem &it = *FItems[fresh[k]];
            it.CopyCloneStateTo(block->Items[k]);
            it.FUndoCopy = {block, &block->Items[k]};
        }
    }
    std::vector<TPlaylistUndoCopy> snapshot;
    snapshot.reserve(FItems.size());
    for (const auto &it : FItems)
        snapshot.push_back(it->FUndoCopy);
    // At most five undo points are kept, newest first; the oldest is dropped.
    if (FUndoList.size() >= 5)
        FUndoList.pop_back();
    FUndoList.insert(FUndoList.begin(), std::move(snapshot));
}

void TPlaylist::Undo()
{
    if (!CanUndo())
        return;
    // The loader is stopped before the items it was started for are destroyed.
    StopInfoLoad();
    FItems.clear();
    for (const TPlaylistUndoCopy &copy : FUndoList.front()) {
        // Each restored item is a clone with a new ItemId; keeping its FUndoCopy lets the next
        // AddUndo reuse the copy while the item stays unchanged.
        FItems.push_back(copy.Item->Clone());
        FItems.back()->FUndoCopy = copy; // holds what the copy holds
    }
    FUndoList.erase(FUndoList.begin());
    FCurrentTrack = nullptr;
    FCurrentTrackIdx = -1;
    Changed();
}

void TPlaylist::ClearPlaylist(TPlaylistClearFlag AClearFlag)
{
    BeforeChange();
    // cfAbove removes the items before the current track, and any other flag except cfAll removes
    // those after it; without a current track, only cfAll removes anything.
    if (AClearFlag == cfAll) {
        FItems.clear();
        FCurrentTrack = nullptr;
    } else if (FCurrentTrack) {
        const int cur = CurrentTrackIndex();
        if (cur >= 0) {
            if (AClearFlag == cfAbove)
                FItems.erase(FItems.begin(), FItems.begin() + cur);
            else
                FItems.erase(FItems.begin() + cur + 1, FItems.end());
        }
    }
    FCurrentTrackIdx = -1;
    // When this is the playback's current playlist and its last started index is set, that index
    // becomes -2.
    if (FPlayback && FPlayback->CurrentPlaylist() == this && FPlayback->LastStartedIndex() != -1)
        FPlayback->SetLastStartedIndex(-2);
    if (FPlayback && FPlayback->PlaybackQueue())
        FPlayback->PlaybackQueue()->Cleanup();
    Changed();
}

void TPlaylist::DeleteScheduledItem(int AIndex, int &ADeleted, TScheduleDelRes &ARes)
{
    if (FItems[size_t(AIndex)].get() == FCurrentTrack) {
        ARes.DeletedBeforePlaying = ADeleted;
        ARes.PlayingDeleted = true;
    }
    // The playback's last started index moves down one when the deleted item is at or before it.
    if (FPlayback && FPlayback->LastStartedIndex() >= AIndex)
        FPlayback->SetLastStartedIndex(FPlayback->LastStartedIndex() - 1);
    DelTrack(AIndex);
    ++ADeleted;
}

TScheduleDelRes TPlaylist::ClearScheduledTracks(TPlaylistScheduledTrackType T)
{
    TScheduleDelRes res;
    int deleted = 0;
    BeginUpdate();
    if (T == stAll) {
        for (int i = 0; i < Count();) {
            if (FItems[size_t(i)]->Scheduled)
                DeleteScheduledItem(i, deleted, res);
            else
                ++i;
        }
    } else {
        // An event counts as finished only when every scheduled item of it is played or unplayable
        // and none is current. The first item sets the value, and later items can only turn true
        // into false.
        QHash<int, bool> finished;
        for (const auto &it : FItems) {
            if (!it->Scheduled)
                continue;
            const bool isCurrent = it.get() == FCurrentTrack;
            const bool done = (it->Played || !it->Playable()) && !isCurrent;
            const auto f = finished.constFind(it->EventId);
            if (f == finished.constEnd() || *f)
                finished[it->EventId] = done;
        }
        for (int i = 0; i < Count();) {
            const TPlaylistItem &it = *FItems[size_t(i)];
            // Example: an event with one played item and one current item keeps both.
            if (it.Scheduled && (it.Played || !it.Playable()) && finished.value(it.EventId))
                DeleteScheduledItem(i, deleted, res);
            else
                ++i;
        }
    }
    // The deletions ran inside the update, so their Changed calls only stamped the list; the
    // single notification comes here, and none comes when nothing was deleted.
    EndUpdate(deleted == 0);
    return res;
}

bool TPlaylist::RemovePlayedTrack()
{
    if (!FQueueMode || !FPlayback || FPlayback->RepeatList())
        return false;
    const TPlaylistItem *orig = FPlayback->LastStartedOriginalItem();
    int idx = FPlayback->LastStartedOriginalIndex();
    // The remembered index is used only while it still holds the same item; otherwise the item is
    // searched for.
    if (!(idx >= 0 && idx < Count() && FItems[size_t(idx)].get() == orig))
        idx = IndexOf(orig);
    if (idx == -1)
        return false;
    TPlaylistItem *item = FItems[size_t(idx)].get();
    if (!item->Played || item == FCurrentTrack || item == FPlayback->NextTrack()
        || (FPlayback->PlaybackQueue() && FPlayback->PlaybackQueue()->Queued(this, item)))
        return false;
    DelTrack(idx);
    return true;
}

void TPlaylist::ResetSchedulerExpires(int AStart)
{
    if (AStart == -1)
        AStart = CurrentTrackIndex();
    if (AStart == -1)
        return;
    CheckIndex(AStart, Count());
    // The block is the run of items from AStart onward with the same Expires value; an Expires of
    // 0 or less clears nothing.
    const TDateTime block = FItems[size_t(AStart)]->Expires;
    if (block <= 0)
        return;
    for (int i = AStart; i < Count() && FItems[size_t(i)]->Expires == block; ++i)
        FItems[size_t(i)]->Expires = 0;
}

bool TPlaylist::CheckHasUnplayedScheduledTracks()
{
    // The result is cached per FLastChanged, which rises with every Changed call, so any edit
    // makes the next call scan again; the scan stops once both flags are found.
    if (FScheduleCheck.TS == FLastChanged)
        return FScheduleCheck.HasScheduledTracks;
    bool sched = false, expires = false;
    for (const auto &it : FItems) {
        sched = sched || (it->Scheduled && !it->Played);
        expires = expires || it->Expires != 0;
        if (sched && expires)
            break;
    }
    FScheduleCheck = {sched, expires, FLastChanged};
    return sched;
}

void TPlaylist::EndUpdate(bool ANotChanged)
{
    // Extra calls cannot push the count below 0; only the call that closes the outermost update
    // calls Changed, and only when ANotChanged is false.
    const int was = FUpdateCount;
    if (FUpdateCount > 0)
        --FUpdateCount;
    if (was == 1 && !ANotChanged)
        Changed();
}

void TPlaylist::SetCurrentTrack(TPlaylistItem *AItem)
{
    BumpPlaylistGeneration();
    FCurrentTrackIdx = -1;
    FCurrentTrack = AItem;
    if (OnCurrentTrackChanged)
        OnCurrentTrackChanged(this);
}

int TPlaylist::CurrentTrackIndex()
{
    if (FCurrentTrackIdx != -1)
        return FCurrentTrackIdx;
    if (!FCurrentTrack)
        return -1;
    const int idx = IndexOf(FCurrentTrack);
    // -1 marks the cache as empty, so a track that is not found is searched for again on every
    // call.
    if (idx >= 0)
        FCurrentTrackIdx = idx;
    return idx;
}

void TPlaylist::NotifyUpdated()
{
    BumpPlaylistGeneration();
    if (OnPlaylistUpdated)
        OnPlaylistUpdated();
}

void TPlaylist::SetLoadedFileName(const QString &AFileName)
{
    if (FLoadedFileName == AFileName)
        return;
    FLoadedFileName = AFileName;
    BumpPlaylistGeneration();
}

void TPlaylist::Changed()
{
    static int64_t stamp = 0;
    // A strictly rising stamp, so two changes within one millisecond still invalidate the caches.
    FLastChanged = std::max<int64_t>(TickCount64(), ++stamp);
    BumpPlaylistGeneration();
    // stamp is shared by every playlist, so stamps keep rising across playlists: a tick of 5000
    // with stamp 5000 gives 5001.
    stamp = FLastChanged;
    FCurrentTrackIdx = -1;
    // Keeps the playback's last started index on the current track after the list has changed.
    if (FPlayback && FPlayback->CurrentPlaylist() == this && FCurrentTrack)
        FPlayback->SetLastStartedIndex(CurrentTrackIndex());
    // Inside an update or during shutdown the stamp still advances, so caches are invalidated even
    // though nobody is notified.
    if (FUpdateCount > 0 || PlaylistShuttingDown)
        return;
    if (OnPlaylistChange) {
        OnPlaylistChange();
        // A list shown in a view is one an operator sorts and pastes into: its next undo point's memory is
        // made ready while nobody waits.
        orvanta::playlistundo::PrepareLarge(FItems.size() * sizeof(TPlaylistItem));
    }
    if (FPlayback) {
        FPlayback->PlaylistChanged(this);
        if (FPlayback->PlaybackQueue())
            FPlayback->PlaybackQueue()->Cleanup();
    }
    ScheduleInfoLoad();
}

void TPlaylist::ScheduleInfoLoad()
{
    FInfoLoadTimer->start();
}

bool TPlaylist::InfoLoadPending() const
{
    // True only while the timer waits, not while a loader runs.
    return FInfoLoadTimer->isActive();
}

namespace {
void debugTag(const char *AFormat, int A, int B = 0)
{
    if (orvanta::PlaybackDebugLogOn())
        orvanta::PlaybackDebugLog(QByteArray(QString::asprintf(AFormat, A, B).toUtf8()).constData());
}
} // namespace

void TPlaylist::StartInfoLoad()
{
    debugTag("StartIL[%d]", FPlaylistId);
    if (PlaylistShuttingDown)
        return;
    // Any running loader is handed off first. The new one gets this playlist and the playback's
    // track list, or null when there is no playback.
    StopInfoLoad();
    FInfoLoadState = lsLoading;
    FInfoLoadThrd = std::make_unique<TTrackInfoLoader>(this, FPlayback ? FPlayback->TrackList() : nullptr);
    FInfoLoadThrd->start();
    if (OnStartInfoLoad)
        OnStartInfoLoad(this);
}

void TPlaylist::StopInfoLoad()
{
    FInfoLoadTimer->stop();
    if (FInfoLoadThrd) {
        debugTag("StopIL[%d]", FPlaylistId);
        // Ownership of the loader passes to FreeThreadInBackground; OnStopInfoLoad fires only when
        // there was a loader.
        FreeThreadInBackground(std::move(FInfoLoadThrd), 0);
        if (OnStopInfoLoad)
            OnStopInfoLoad(this);
    }
}

void TPlaylist::InfoLoadTrackUpdated(int AIndex)
{
    if (FDestroying || PlaylistShuttingDown)
        return;
    // An index in range means one track has been read: its display title is rebuilt and the
    // playback is told if it is the next track. -1 means the whole pass has ended, and any other
    // index is ignored.
    if (AIndex >= 0 && AIndex < Count()) {
        FLastUpdatedTrackIdx = AIndex;
        BumpPlaylistGeneration();
        TPlaylistItem *item = FItems[size_t(AIndex)].get();
        item->TrackTitle = GetTrackDisplayTitle(item->T, QString(), false);
        if (OnTrackInfoUpdated)
            OnTrackInfoUpdated(unsigned(AIndex));
        if (FPlayback && FPlayback->NextTrack() == item) {
            debugTag("NtInfoUpdate[%d,%d]", FPlaylistId, AIndex);
            FPlayback->NextTrackUpdated();
        }
    } else if (AIndex == -1) {
        FInfoLoadState = lsLoaded;
        FLastUpdatedTrackIdx = -1;
        if (OnTracksInfoLoaded)
            OnTracksInfoLoaded(this);
    }
}

void TPlaylist::SetInfoLoadStateDone(bool AAlways)
{
    // lsLoaded turns into lsDone; AAlways forces lsDone from any state.
    if (AAlways || FInfoLoadState == lsLoaded)
        FInfoLoadState = lsDone;
}

void TPlaylist::SetInfoLoadStateNeedUpdate(bool AForce)
{
    // lsDone turns into lsNeedUpdate; AForce forces lsNeedUpdate from any state.
    if (AForce || FInfoLoadState == lsDone)
        FInfoLoadState = lsNeedUpdate;
}
