/*
 * Keeps an ordered list of playlist and item pairs. Every change goes through Changed, which bumps
 * the playlist generation and calls OnChange. Get(false) reads the head and Get(true) removes it.
 * Pause hides every entry from Get and ActiveQueue and blocks AddScheduled, but Add, AddFirst and
 * Insert still add entries. Cleanup is the only place where entries are checked against the live
 * playlists.
 */
#include "audio/playback/playbackqueue.h"

#include "audio/playlist/playlist.h"

#include <stdexcept>

void TPlaybackQueue::Add(TPlaylist *LV, TPlaylistItem *Item)
{
    FList.append({LV, Item, false});
    Changed();
}

void TPlaybackQueue::AddFirst(TPlaylist *LV, TPlaylistItem *Item)
{
    FList.prepend({LV, Item, false});
    Changed();
}

void TPlaybackQueue::Insert(int AIndex, const TPlaybackQueueItem &AValue)
{
    if (AIndex < 0 || AIndex > FList.size())
        throw std::out_of_range("Queue index out of range");
    FList.insert(AIndex, AValue);
    Changed();
}

// Invalid input or a paused queue adds nothing and reports no change. With AfterScheduled,
// insertion goes after the leading run of scheduled entries, otherwise at the front. Unless
// OnlyFirst is set, the following items with the same EventId come too: if items 5 to 7 share an
// event, Idx 5 inserts 5, 6 and 7 in order.
void TPlaybackQueue::AddScheduled(TPlaylist *LV, int Idx, bool AfterScheduled, bool OnlyFirst)
{
    if (!LV || Idx < 0 || Idx >= LV->Count() || FPauseQueue)
        return;
    int p = 0;
    if (AfterScheduled)
        while (p < FList.size() && FList[p].Scheduled)
            ++p;
    int last = Idx;
    if (!OnlyFirst) {
        const int event = LV->GetPlaylistItem(Idx)->EventId;
        while (last + 1 < LV->Count() && LV->GetPlaylistItem(last + 1)->EventId == event)
            ++last;
    }
    for (int j = Idx; j <= last; ++j)
        FList.insert(p++, {LV, LV->GetPlaylistItem(j), true});
    Changed();
}

void TPlaybackQueue::Delete(TPlaylist *LV, const TPlaylistItem *Item)
{
    const auto removed = FList.removeIf([&](const TPlaybackQueueItem &e) {
        return e.Playlist == LV && (!Item || e.Item == Item);
    });
    // A change is reported only when something was removed.
    if (removed > 0)
        Changed();
}

void TPlaybackQueue::Delete(int AIndex)
{
    if (AIndex < 0 || AIndex >= FList.size())
        throw std::out_of_range("Queue index out of range");
    FList.removeAt(AIndex);
    Changed();
}

void TPlaybackQueue::Clear()
{
    FList.clear();
    Changed();
}

TPlaybackQueueItem TPlaybackQueue::Get(bool Delete)
{
    if (!ActiveQueue())
        return {};
    const TPlaybackQueueItem head = FList.first();
    if (Delete) {
        FList.removeFirst();
        Changed();
    }
    return head;
}

TPlaybackQueueItem TPlaybackQueue::GetItem(int AIndex) const
{
    if (AIndex < 0 || AIndex >= FList.size())
        throw std::out_of_range("Queue index out of range");
    return FList[AIndex];
}

bool TPlaybackQueue::Queued(const TPlaylist *LV, const TPlaylistItem *Item) const
{
    for (const TPlaybackQueueItem &e : FList)
        if (e.Playlist == LV && e.Item == Item)
            return true;
    return false;
}

bool TPlaybackQueue::QueuedScheduledOnly() const
{
    // An empty queue does not count as scheduled-only.
    if (FList.isEmpty())
        return false;
    for (const TPlaybackQueueItem &e : FList)
        if (!e.Scheduled)
            return false;
    return true;
}

void TPlaybackQueue::Cleanup()
{
    if (FList.isEmpty())
        return;
    QList<TPlaylist *> live;
    if (OnGetPlaylistList)
        OnGetPlaylistList(live);
    else
        live = TPlaylist::AllPlaylists();
    const auto before = FList.size();
    // Iterating backward keeps removeAt from shifting indices still to be checked. The contains
    // test comes first, so a playlist that is gone is never dereferenced.
    for (auto i = FList.size() - 1; i >= 0; --i) {
        const TPlaybackQueueItem &e = FList[i];
        if (!live.contains(e.Playlist) || e.Playlist->IndexOf(e.Item) < 0)
            FList.removeAt(i);
    }
    if (FList.size() != before)
        Changed();
}

void TPlaybackQueue::SetPause(bool AValue)
{
    // The change is reported even when the value is the same.
    FPauseQueue = AValue;
    Changed();
}
