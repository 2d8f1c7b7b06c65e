/*
 * Decides which playlist item plays next and holds the playback options that steer that choice.
 * PickNextTrack takes the head of an active playback queue first. Otherwise it walks the current
 * playlist with FindPlayableItem and applies repeat-track, repeat-list and shuffle. Shuffle draws
 * through the weighted selector in TSelectedRandomTrack, whose remembered Index and ItemId let a
 * later call return the same pick. The option setters report each change through changed with a
 * short tag, and ResolveItemFileName turns an item's stored name into the name to open.
 */
#include "audio/nexttrack.h"

#include "audio/playbackqueue.h"
#include "audio/playlist.h"
#include "core/basetype.h"
#include "core/mz_datetime.h"
#include "core/ov_commands.h"
#include "core/ov_macros.h"
#include "core/ov_specialitems.h"

void TPlaybackOptions::SetShuffle(bool AValue)
{
    FShuffle = AValue;
    changed("Opt:Shf");
}

void TPlaybackOptions::SetRepeatList(bool AValue)
{
    FRepeatList = AValue;
    changed("Opt:Rpl");
}

void TPlaybackOptions::SetBreak(bool AValue)
{
    FBreak = AValue;
    changed("Opt:Brk");
}

void TPlaybackOptions::SetRepeatTrack(bool AValue)
{
    FRepeatTrack = AValue;
    changed("Opt:Rpt");
}

// Sets all four flags first and then reports one change tagged "Opt:All", so listeners hear of the
// whole set once instead of four times.
void TPlaybackOptions::SetOptions(bool ARepeatTrack, bool AShuffle, bool ARepeatList, bool ABreak)
{
    FRepeatTrack = ARepeatTrack;
    FShuffle = AShuffle;
    FRepeatList = ARepeatList;
    FBreak = ABreak;
    changed("Opt:All");
}

// Creates the weighted selector on first use and binds it to APlaylist.
void TSelectedRandomTrack::InitSelector(TPlaylist *APlaylist)
{
    if (!Selector)
        Selector = std::make_unique<TTrackSelector>(stWeighted);
    // The selector is only resized when the playlist is another one or its item count changed;
    // otherwise it keeps whatever it holds between draws.
    if (APlaylist->Count() != Selector->TrackCount() || APlaylist != Playlist)
        Selector->SetTrackCount(APlaylist->Count());
    Playlist = APlaylist;
}

// Starts one step past AIndex, never at it, and returns the first playable index, or -1 once it
// leaves the list. ALast gets the last index tried, even an out-of-range one, so callers can tell
// running off the end: with 5 items, AIndex 4 and AStep +1 it tries 5, sets ALast to 5 and returns
// -1.
int FindPlayableItem(const TPlaylist *APlaylist, int AIndex, int AStep, int &ALast)
{
    for (;;) {
        AIndex += AStep;
        ALast = AIndex;
        if (AIndex < 0 || AIndex >= APlaylist->Count())
            return -1;
        if (APlaylist->GetPlaylistItem(AIndex)->Playable())
            return AIndex;
    }
}

namespace {

bool scheduledAt(const TPlaylist *P, int Index)
{
    return Index >= 0 && Index < P->Count() && P->GetPlaylistItem(Index)->Scheduled;
}

// Selector callback: UserData is the playlist set by GetRandomTrackIndex, so the selector only
// settles on playable items.
void acceptPlayable(TTrackSelector *ASender, int AIndex, bool &AResult)
{
    AResult = static_cast<TPlaylist *>(ASender->UserData)->GetPlaylistItem(AIndex)->Playable();
}

} // namespace

int GetRandomTrackIndex(TNextTrackState &AState)
{
    TPlaylist *pl = AState.CurrentPlaylist;
    TSelectedRandomTrack &rt = *AState.RandomTrack;
    // A pick still standing at its index with the same ItemId is reused, so a look-ahead and the
    // real choice that follows it name the same random track.
    if (rt.Index >= 0 && rt.Index < pl->Count() && pl->GetPlaylistItem(rt.Index)->ItemId == rt.ItemId)
        return rt.Index;
    if (pl->Count() == 0)
        return -1;
    rt.InitSelector(pl);
    rt.Selector->OnCheckTrack = acceptPlayable;
    rt.Selector->UserData = pl;
    return rt.Selector->SelectTrack(NowDateTime());
}

void PickNextTrack(TNextTrackState &AState, TPlaylistItem *&AItem, TPlaylist *&APlaylist)
{
    TPlaybackOptions &opt = *AState.Options;
    AItem = nullptr;
    APlaylist = AState.CurrentPlaylist;

    // An active queue wins over every playlist rule and also consumes a pending manual next.
    if (AState.Queue) {
        AState.Queue->Cleanup();
        if (AState.Queue->ActiveQueue()) {
            const TPlaybackQueueItem head = AState.Queue->Get(false);
            APlaylist = head.Playlist;
            AItem = head.Item;
            opt.FManualNext = false;
            return;
        }
    }
    TPlaylist *pl = AState.CurrentPlaylist;
    if (!pl) {
        opt.FManualNext = false;
        return;
    }
    const int count = pl->Count();
    int idx = pl->CurrentTrackIndex();
    const bool curSched = scheduledAt(pl, idx);
    int last = 0;
    const int nxt = FindPlayableItem(pl, idx, +1, last);
    const bool nextSched = scheduledAt(pl, nxt);
    // A manual next overrides repeat-track, so Next always moves on.
    bool repeat = opt.RepeatTrack() && !opt.FManualNext;

    // No current track: continue from where the last started item stood, where -2 counts as no
    // such index.
    if (idx == -1) {
        idx = AState.LastStartedIndex == -2 ? -1 : AState.LastStartedIndex;
        // One playable step back, so the step forward lands on the item now standing where the last
        // started one stood.
        if ((!opt.Break() || !opt.FManualNext) && idx >= 0 && !pl->CurrentTrack() && !repeat)
            idx = FindPlayableItem(pl, idx, -1, last);
        last = idx;
    }
    // A current item whose name is a known command is never repeated; the walk moves past it.
    if (repeat && pl->CurrentTrack() && IsKnownCommand(pl->CurrentTrack()->FN))
        repeat = false;
    // With repeat on and a current track, idx stays put and the same item plays again.
    if (!repeat || idx == -1)
        idx = FindPlayableItem(pl, idx, +1, last);
    // Example: 3 items and current index 2. The forward step tries 3, so last is 3 and the walk
    // restarts from -1, giving the first playable item.
    if (opt.RepeatList() && last >= count)
        idx = FindPlayableItem(pl, -1, +1, last);
    // Shuffle is skipped when the next item is scheduled, so scheduled items keep their order.
    // After a scheduled current item, order is kept too, except that running off the end goes back
    // to index 0.
    if (opt.Shuffle() && !repeat && !opt.RepeatList() && count > 0 && !nextSched) {
        if (!curSched)
            idx = GetRandomTrackIndex(AState);
        else if (last >= count)
            idx = 0;
        AState.RandomTrack->Index = idx;
    }
    if (idx >= 0 && idx < count) {
        AItem = pl->GetPlaylistItem(idx);
        // The ItemId is the other half of GetRandomTrackIndex's reuse check.
        AState.RandomTrack->ItemId = AItem->ItemId;
    }
    // The manual flag is consumed on every path that reaches a choice.
    opt.FManualNext = false;
}

// Expands date macros except in URLs. A track-list name becomes that list's next track, or empty
// when its list is not selected. The track-list test is made on the unexpanded name.
QString ResolveItemFileName(const QString &AFN, bool APreload, TTrackListBase *ATrackList)
{
    QString result = AFN;
    if (!IsURL(AFN))
        result = ExpandDateMacros(AFN, false, APreload);
    if (IsTrackListItem(AFN) && ATrackList)
        result = ATrackList->TrackSelected(AFN) ? ATrackList->GetNextTrack(AFN, false, true) : QString();
    return result;
}
