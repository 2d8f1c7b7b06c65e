#pragma once

#include "core/items/basetype.h"
#include "core/items/ov_playliststate.h"
#include "core/util/mz_datetime.h"

#include <QList>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class QThread;
class QTimer;
class TPlaylist;
class TPlaylistItem;
class TPlaybackQueue;

enum TPlaylistItemKind { ikTrack, ikComment };
enum TPlaylistItemFlag { ifDuplicate = 1, ifNonExistent = 2 };
using TPlaylistItemFlags = int;
enum TPlaylistStateLoadFlag { lfLoadScheduled = 1, lfLoadPlayed = 2 };
using TPlaylistStateLoadFlags = int;
enum TPlaylistInfoLoadState { lsLoading, lsLoaded, lsDone, lsNeedUpdate };
enum TPlaylistClearFlag { cfAll, cfAbove, cfBelow };
enum TPlaylistScheduledTrackType { stAll, stPlayed };

struct TPlaylistScheduleCheckData
{
    bool HasScheduledTracks = false;
    bool HasExpirationTracks = false;
    int64_t TS = -1;
};

struct TScheduleDelRes
{
    int DeletedBeforePlaying = 0;
    bool PlayingDeleted = false;
};

using TPlaylistSortComparer = std::function<int(int AColumn, const TPlaylistItem &A, const TPlaylistItem &B)>;

// The copies one undo point made, allocated together.
struct TPlaylistUndoBlock;

// One item's copy in an undo point; the block lives while any of its copies is held.
struct TPlaylistUndoCopy
{
    std::shared_ptr<const TPlaylistUndoBlock> Block;
    const TPlaylistItem *Item = nullptr;
};

// One line of a playlist: a file, URL, special item or comment, with its metadata, per-item marks,
// scheduling data and its state in the running show.
// The saved state (played and scheduled marks, cue, fade and mix points, level) is the base part, so a
// ".state" file and the item exchange it as one value.
class TPlaylistItem : public orvanta::PlaylistItemState
{
public:
    TPlaylistItem();
    ~TPlaylistItem();
    TPlaylistItem(const TPlaylistItem &) = delete;
    TPlaylistItem &operator=(const TPlaylistItem &) = delete;

    // A new item (new ItemId) with the metadata, marks, title and kind of this one, but not its show state.
    std::unique_ptr<TPlaylistItem> Clone() const;
    void FreeNextTrackT() { NextTrackT.reset(); }
    int GetTrackStartPos() const;
    int64_t GetTrackEndPos() const;
    int64_t GetDuration() const;
    QString GetFilename() const;
    bool Playable() const { return Kind == ikTrack; }
    int GetFileTypeIndex() const;

    TPlaylistEntry T;
    std::unique_ptr<TPlaylistEntry> NextTrackT;
    QString FN;
    int ItemId;
    bool InfoLoaded = false;
    QString TrackTitle;
    TDateTime StartTime = -1.0;
    bool KeepStartTime = false;
    TDateTime TempStartTime = -1.0;
    TDateTime LastPlayed = 0;
    int Listeners = -1;
    int EventId = 0;
    int DurationLimit = 0;
    QString DTMFExit;
    QString BroadcastTitle;
    TDateTime Expires = 0;
    int ExpireAction = 0;
    int FadeInFixed = -1;
    int FadeOutFixed = -1;
    TPlaylistItemFlags ItemFlags = 0;
    TPlaylistItemKind Kind = ikTrack;

private:
    friend class TPlaylist;
    // True when AOther holds what Clone copies of this item, value for value.
    bool SameCloneState(const TPlaylistItem &AOther) const;
    // Gives AOther what Clone copies of this item.
    void CopyCloneStateTo(TPlaylistItem &AOther) const;
    // The copy an undo point holds of this item, reused by the next undo point while the item still matches
    // it: an undo point costs what changed since the last one.
    TPlaylistUndoCopy FUndoCopy;
};

struct TPlaylistAddParams
{
    int Position = -1;
    bool Shuffle = false;
    bool IsFolder = false;
    bool Scheduled = false;
    QString BroadcastTitle;
    QString UserDir;
    TPlaylistStateLoadFlags LoadFlags = 0;
    int EventId = 0;
    int DurationLimit = 0;
    QString DTMFExit;
    TDateTime Expires = 0;
    int ExpireAction = 0;
    bool PlaylistDirectInput = false;

    void Init() { *this = TPlaylistAddParams(); }
};

// What a playlist needs of the player it is bound to (the player implements it).
class TPlaylistPlayer
{
public:
    virtual ~TPlaylistPlayer() = default;
    virtual TPlaylist *CurrentPlaylist() const = 0;
    virtual TPlaylistItem *NextTrack() const = 0;
    virtual int LastStartedIndex() const = 0;
    virtual void SetLastStartedIndex(int AIndex) = 0;
    virtual int LastStartedOriginalIndex() const = 0;
    virtual const TPlaylistItem *LastStartedOriginalItem() const = 0;
    virtual bool RepeatList() const = 0;
    virtual TPlaybackQueue *PlaybackQueue() const = 0;
    virtual void PlaylistChanged(TPlaylist *APlaylist) = 0;
    virtual void NextTrackUpdated() = 0;
    // The player's track-list source; may be null.
    virtual TTrackListBase *TrackList() const = 0;
};

// The ordered items a player plays. Main thread only.
class TPlaylist
{
public:
    TPlaylist();
    ~TPlaylist();
    TPlaylist(const TPlaylist &) = delete;
    TPlaylist &operator=(const TPlaylist &) = delete;

    int Count() const { return int(FItems.size()); }
    // Throws std::out_of_range outside 0..Count-1.
    TPlaylistItem *GetPlaylistItem(int AIndex) const;
    int IndexOf(const TPlaylistItem *AItem) const;
    TPlaylistItem *GetItemById(int AId) const;

    void AddItem(std::unique_ptr<TPlaylistItem> AItem);
    void InsertItem(std::unique_ptr<TPlaylistItem> AItem, int APos);
    void AddTrack(const QString &AFN, const TPlaylistAddParams &AParams);
    // Number of entries inserted, or -1 when the playlist file is missing, too large or unreadable (the
    // playlist is then unchanged).
    int InsertTracks(const QString &AFN, TPlaylistAddParams AParams);
    void DelTrack(int AIndex);
    int Remove(const TPlaylistItem *AItem);
    void Move(int CurIndex, int NewIndex);
    void Exchange(int AIndex1, int AIndex2);
    void Relocate(const QVector<int> &AIndexes, int ADelta);
    void SortList(int ASortColumn, int ASortDirection, const TPlaylistSortComparer &AComparer);
    // Puts the items in AOrder (position k takes the item now at AOrder[k]) with an undo point; false, and
    // nothing changed, when AOrder does not name every position exactly once.
    bool Reorder(const std::vector<int> &AOrder);

    void AddUndo();
    bool CanUndo() const { return !FUndoList.empty(); }
    void Undo();

    void ClearPlaylist(TPlaylistClearFlag AClearFlag);
    TScheduleDelRes ClearScheduledTracks(TPlaylistScheduledTrackType T);
    bool RemovePlayedTrack();
    void ResetSchedulerExpires(int AStart);
    bool CheckHasUnplayedScheduledTracks();

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate(bool ANotChanged);

    TPlaylistItem *CurrentTrack() const { return FCurrentTrack; }
    void SetCurrentTrack(TPlaylistItem *AItem);
    int CurrentTrackIndex();
    void NotifyUpdated();

    TPlaylistPlayer *Playback() const { return FPlayback; }
    void SetPlayback(TPlaylistPlayer *APlayback) { FPlayback = APlayback; }
    const TPlaylistScheduleCheckData &ScheduleCheckData() const { return FScheduleCheck; }
    int64_t LastChanged() const { return FLastChanged; }
    // The playlist file last loaded whole into this playlist (empty for none); the remote playlist reply
    // names it.
    const QString &LoadedFileName() const { return FLoadedFileName; }
    void SetLoadedFileName(const QString &AFileName);
    bool QueueMode() const { return FQueueMode; }
    void SetQueueMode(bool AValue) { FQueueMode = AValue; }
    int PlaylistId() const { return FPlaylistId; }

    // Track information: the loader starts 100 ms after the last of a burst of changes; a stopped one is
    // freed in the background, never waited for. The two events tell observers about starts and stops.
    void LoadTrackInfo() { ScheduleInfoLoad(); }
    // Stops the pending and the running load (the loader is let go, not waited for).
    void StopInfoLoad();
    void InfoLoadTrackUpdated(int AIndex);
    TPlaylistInfoLoadState InfoLoadState() const { return FInfoLoadState; }
    void SetInfoLoadStateDone(bool AAlways);
    void SetInfoLoadStateNeedUpdate(bool AForce);
    int LastUpdatedTrackIdx() const { return FLastUpdatedTrackIdx; }
    bool InfoLoadPending() const;
    std::function<void(TPlaylist *)> OnStartInfoLoad;
    std::function<void(TPlaylist *)> OnStopInfoLoad;

    std::function<void()> OnPlaylistChange;
    std::function<void()> OnPlaylistUpdated;
    std::function<void(TPlaylist *)> OnCurrentTrackChanged;
    std::function<void(unsigned)> OnTrackInfoUpdated;
    std::function<void(TPlaylist *)> OnTracksInfoLoaded;

    // Every live playlist.
    static const QList<TPlaylist *> &AllPlaylists();

private:
    void BeforeChange() { StopInfoLoad(); }
    void Changed();
    void ScheduleInfoLoad();
    void StartInfoLoad();
    void CheckIndex(int AIndex, int ACount) const;
    void DeleteScheduledItem(int AIndex, int &ADeleted, TScheduleDelRes &ARes);
    void ApplyStateFile(const QString &AFileName, int AStartIndex, const QVector<int> &AFileIndexes,
                        TPlaylistStateLoadFlags AFlags);

    std::vector<std::unique_ptr<TPlaylistItem>> FItems;
    std::unique_ptr<QTimer> FInfoLoadTimer;
    std::unique_ptr<QThread> FInfoLoadThrd;
    bool FInInfoLoadTimer = false;
    int FUpdateCount = 0;
    TPlaylistItem *FCurrentTrack = nullptr;
    int FCurrentTrackIdx = -1;
    int FLastUpdatedTrackIdx = -1;
    TPlaylistInfoLoadState FInfoLoadState = lsDone;
    std::vector<std::vector<TPlaylistUndoCopy>> FUndoList; // newest first; copies, never live items
    TPlaylistPlayer *FPlayback = nullptr;
    TPlaylistScheduleCheckData FScheduleCheck;
    int64_t FLastChanged = 0;
    QString FLoadedFileName;
    bool FDestroying = false;
    bool FQueueMode = false;
    int FPlaylistId;
};

// Set by the player's shutdown: playlists stop loading and notifying.
extern bool PlaylistShuttingDown;

// Seconds (single precision) to whole milliseconds, truncated.
int SecondsToMs(float ASeconds);
