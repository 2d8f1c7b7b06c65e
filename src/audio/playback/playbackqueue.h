#pragma once

#include "audio/playlist/playlist_generation.h"

#include <QList>

#include <functional>

class TPlaylist;
class TPlaylistItem;

struct TPlaybackQueueItem
{
    TPlaylist *Playlist = nullptr;
    TPlaylistItem *Item = nullptr;
    bool Scheduled = false;
};

// Items, possibly of several playlists, played before the playlist's own order goes on. Refers to the
// playlists and items without owning them. Main thread only.
class TPlaybackQueue
{
public:
    void Add(TPlaylist *LV, TPlaylistItem *Item);
    void AddFirst(TPlaylist *LV, TPlaylistItem *Item);
    void Insert(int AIndex, const TPlaybackQueueItem &AValue);
    void AddScheduled(TPlaylist *LV, int Idx, bool AfterScheduled, bool OnlyFirst);
    // Every entry of Item in LV; with Item null every entry of LV.
    void Delete(TPlaylist *LV, const TPlaylistItem *Item);
    void Delete(int AIndex);
    void Clear();
    // The head entry (empty when the queue is empty or paused); with Delete it is removed.
    TPlaybackQueueItem Get(bool Delete);
    TPlaybackQueueItem GetItem(int AIndex) const;
    bool Queued(const TPlaylist *LV, const TPlaylistItem *Item) const;
    bool QueuedScheduledOnly() const;
    bool ActiveQueue() const { return !FList.isEmpty() && !FPauseQueue; }
    // Drops entries whose playlist is gone or no longer holds their item.
    void Cleanup();

    int Count() const { return int(FList.size()); }
    bool Pause() const { return FPauseQueue; }
    void SetPause(bool AValue);

    // The live playlists; without it, Cleanup checks against every live playlist.
    std::function<void(QList<TPlaylist *> &AList)> OnGetPlaylistList;
    std::function<void()> OnChange;

private:
    void Changed()
    {
        BumpPlaylistGeneration();
        if (OnChange)
            OnChange();
    }

    bool FPauseQueue = false;
    QList<TPlaybackQueueItem> FList;
};
