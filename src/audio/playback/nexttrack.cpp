/*
 * Chooses which item plays next and prepares the current item for playing. The TPlaybackOptions
 * setters store a flag and then report a tag through changed. PickNextTrack takes the head of the
 * playback queue when there is one; otherwise it steps through the current playlist with
 * FindPlayableItem and applies repeat track, repeat list and shuffle. The shuffle pick comes from
 * GetRandomTrackIndex, which reuses the choice stored in TSelectedRandomTrack while the item at
 * that index is unchanged. ExpandCurrentItem replaces a folder or playlist-file item with its
 * tracks and runs command items, returning 0, 1 or 2 to the caller.
 */
#include "audio/playback/nexttrack.h"

#include "audio/playback/playbackqueue.h"
#include "audio/playlist/item_origin.h"
#include "audio/playlist/playlist.h"
#include "core/items/basetype.h"
#include "core/util/mz_datetime.h"
#include "core/items/ov_commands.h"
#include "core/items/ov_filetypes.h"
#include "core/items/ov_macros.h"
#include "core/items/ov_specialitems.h"

#include <QFileInfo>

// Each setter stores its flag before reporting, so an OnChanged listener already reads the new
// value.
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

// Sets all four flags at once and sends a single "Opt:All" report instead of four.
void TPlaybackOptions::SetOptions(bool ARepeatTrack, bool AShuffle, bool ARepeatList, bool ABreak)
{
    FRepeatTrack = ARepeatTrack;
    FShuffle = AShuffle;
    FRepeatList = ARepeatList;
    FBreak = ABreak;
    changed("Opt:All");
}

void TSelectedRandomTrack::InitSelector(TPlaylist *APlaylist)
{
    // The selector is created on first use, with weighted selection.
    if (!Selector)
        Selector = std::make_unique<TTrackSelector>(stWeighted);
    // The selector is resized when the count differs or the playlist is a different one, even if
    // that playlist has the same count.
    if (APlaylist->Count() != Selector->TrackCount() || APlaylist != Playlist)
        Selector->SetTrackCount(APlaylist->Count());
    Playlist = APlaylist;
}

// The step happens before the test, so AIndex itself is never returned. Starting at -1 with +1
// tests index 0 first. On failure ALast holds the first out-of-range index: with 5 items, starting
// at 3 with item 4 unplayable, ALast ends at 5 and the result is -1.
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

// The bounds check lets a -1 from FindPlayableItem count as not scheduled.
bool scheduledAt(const TPlaylist *P, int Index)
{
    return Index >= 0 && Index < P->Count() && P->GetPlaylistItem(Index)->Scheduled;
}

// This is the selector's check callback. It needs UserData to be the playlist, which
// GetRandomTrackIndex sets just before SelectTrack.
void acceptPlayable(TTrackSelector *ASender, int AIndex, bool &AResult)
{
    AResult = static_cast<TPlaylist *>(ASender->UserData)->GetPlaylistItem(AIndex)->Playable();
}

} // namespace

int GetRandomTrackIndex(TNextTrackState &AState)
{
    TPlaylist *pl = AState.CurrentPlaylist;
    TSelectedRandomTrack &rt = *AState.RandomTrack;
    // PickNextTrack stores both Index and ItemId, so repeated calls before the track starts return
    // the same pick.
    if (rt.Index >= 0 && rt.Index < pl->Count() && pl->GetPlaylistItem(rt.Index)->ItemId == rt.ItemId)
        return rt.Index;
    // An empty playlist returns -1 before the selector is created or resized.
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

    // The queue takes priority. Cleanup runs first so the head refers to an item its playlist
    // still holds, and Get(false) leaves that entry in the queue.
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
    // With no playlist, both AItem and APlaylist come back null.
    if (!pl) {
        opt.FManualNext = false;
        return;
    }
    const int count = pl->Count();
    int idx = pl->CurrentTrackIndex();
    // These values are taken before idx moves: whether the current item and the next playable one
    // are scheduled, and where that search ended.
    const bool curSched = scheduledAt(pl, idx);
    int last = 0;
    const int nxt = FindPlayableItem(pl, idx, +1, last);
    const bool nextSched = scheduledAt(pl, nxt);
    // Repeat track is ignored for a manual next.
    bool repeat = opt.RepeatTrack() && !opt.FManualNext;

    if (idx == -1) {
        idx = AState.LastStartedIndex == -2 ? -1 : AState.LastStartedIndex;
        // One playable step back, so the step forward lands on the item now standing where the last
        // started one stood.
        if ((!opt.Break() || !opt.FManualNext) && idx >= 0 && !pl->CurrentTrack() && !repeat)
            idx = FindPlayableItem(pl, idx, -1, last);
        // The search end becomes the resume point, so the repeat-list test below does not act on
        // the backward search.
        last = idx;
    }
    // Command items are never repeated, even with repeat track on.
    if (repeat && pl->CurrentTrack() && IsKnownCommand(pl->CurrentTrack()->FN))
        repeat = false;
    // With no start index the search always goes forward, so repeat with nothing current starts at
    // the first playable item.
    if (!repeat || idx == -1)
        idx = FindPlayableItem(pl, idx, +1, last);
    // When the search ran past the end (last == count), repeat list restarts from the top.
    if (opt.RepeatList() && last >= count)
        idx = FindPlayableItem(pl, -1, +1, last);
    // Shuffle applies only when not repeating, with repeat list off, and when the next playable
    // item is not scheduled. A scheduled current item keeps the list order, wrapping to index 0
    // past the end.
    if (opt.Shuffle() && !repeat && !opt.RepeatList() && count > 0 && !nextSched) {
        if (!curSched)
            idx = GetRandomTrackIndex(AState);
        else if (last >= count)
            idx = 0;
        AState.RandomTrack->Index = idx;
    }
    // An idx of -1 or one out of range leaves AItem null.
    if (idx >= 0 && idx < count) {
        AItem = pl->GetPlaylistItem(idx);
        AState.RandomTrack->ItemId = AItem->ItemId;
    }
    // Reached on every path, so a manual next affects only one choice.
    opt.FManualNext = false;
}

QString ResolveItemFileName(const QString &AFN, bool APreload, TTrackListBase *ATrackList)
{
    QString result = AFN;
    // URLs are not macro-expanded. The track-list test below reads the original AFN, not the
    // expanded name.
    if (!IsURL(AFN))
        result = ExpandDateMacros(AFN, false, APreload);
    if (IsTrackListItem(AFN) && ATrackList)
        result = ATrackList->TrackSelected(AFN) ? ATrackList->GetNextTrack(AFN, false, true) : QString();
    return result;
}

namespace {

void report(const TExpandContext &C, const QString &Text, int Type)
{
    if (C.Report)
        C.Report(Text, Type);
}

bool isExpandable(const QString &D)
{
    // Requires a local M3U file or an existing folder. The empty check keeps QFileInfo from
    // testing an empty path.
    return (IsM3UFile(D) && !IsURL(D)) || (!D.isEmpty() && QFileInfo(D).isDir());
}

} // namespace

uint8_t ExpandCurrentItem(TExpandContext &AContext, QString &AFN)
{
    constexpr int MaxNesting = 10;
    TPlaylist *pl = AContext.Playlist;
    if (!pl)
        return 1;
    // Pass 0 expands the current item's file. Pass 1 works on AFN when it is not empty (the
    // playlist a command returned, after the continue below), otherwise on the current item's
    // file.
    for (int pass = 0; pass < 2; ++pass) {
        TPlaylistItem *cur = pl->CurrentTrack();
        QString d = (pass == 1 && !AFN.isEmpty()) ? AFN : (cur ? cur->FN : QString());
        int expansions = 0;
        bool circular = false;
        while (isExpandable(d)) {
            if (AContext.GetFileAllowDelete)
                AContext.GetFileAllowDelete(d);
            cur = pl->CurrentTrack();
            const int idx = pl->CurrentTrackIndex();
            // This is read before DelTrack removes the item it tests.
            const bool queued = AContext.Queue && cur && AContext.Queue->Queued(pl, cur);
            const bool isFolder = QFileInfo(d).isDir();
            // What a remote item expands into is the remote interface's too.
            const orvanta::TRemoteItemsScope remoteScope(orvanta::IsRemoteItem(cur));
            TPlaylistAddParams params;
            if (cur) {
                params.BroadcastTitle = cur->BroadcastTitle;
                params.Scheduled = cur->Scheduled;
            }
            params.IsFolder = isFolder;
            params.Position = idx;
            // The item is deleted and its tracks are inserted at the same position, carrying over
            // its broadcast title and scheduled flag.
            if (idx >= 0)
                pl->DelTrack(idx);
            report(AContext, (isFolder ? QStringLiteral("Inserting from folder: ") : QStringLiteral("Inserting playlist: ")) + d, 2);
            const int n = pl->InsertTracks(d, params);
            report(AContext, QStringLiteral("Inserted %1 tracks.").arg(n), 2);
            if (!QFileInfo::exists(d))
                report(AContext, QStringLiteral("Playlist/folder does not exist: %1").arg(d), 0);
            // Only when the queue is not empty, the inserted tracks after the first are queued.
            // With idx 3 and n 4, items 4, 5 and 6 are added, and item 3 becomes current.
            if (queued && n > 0 && AContext.Queue->Count() > 0)
                for (int k = idx + 1; k <= idx + n - 1 && k < pl->Count(); ++k)
                    AContext.Queue->Add(pl, pl->GetPlaylistItem(k));
            // When nothing was inserted, an index of 1 or more, or a list left empty at index 0,
            // returns 2. Index 0 with items remaining, or index -1, returns 1.
            if (n <= 0) {
                if (idx == pl->Count() || idx >= 1) {
                    // Go on with the item that now stands where the empty one stood.
                    if (AContext.SetLastStartedIndex)
                        AContext.SetLastStartedIndex(idx);
                    return 2;
                }
                return 1;
            }
            if (idx < 0 || idx >= pl->Count()) {
                pl->SetCurrentTrack(nullptr);
                return 1;
            }
            // The first inserted track becomes current, and its file is tested again so that
            // nested playlists expand too.
            pl->SetCurrentTrack(pl->GetPlaylistItem(idx));
            AFN = pl->CurrentTrack()->FN;
            d = AFN;
            // After 10 expansions in one pass the loop stops. The command check below still runs,
            // and then the call returns 2.
            if (++expansions >= MaxNesting) {
                report(AContext, QStringLiteral("Possible circular playlist reference detected."), 0);
                circular = true;
                break;
            }
        }

        cur = pl->CurrentTrack();
        if (cur && IsCommandFile(cur->FN) && AContext.ExecCmd) {
            // Drops the 8-character suffix to get the command line.
            const QString cmd = cur->FN.left(cur->FN.size() - 8);
            const TCommandKind kind = ParseCommandLine(cmd).Kind;
            if (kind != ckNone) {
                report(AContext, QStringLiteral("Command: ") + cmd, 3);
                // Outside a secondary player, "next" and "play" are refused and playback goes on
                // with the next item.
                if ((kind == ckNext || kind == ckPlay) && !AContext.IsSecondary) {
                    report(AContext, QStringLiteral("This command is not supported in the playlist."), 0);
                    return 2;
                }
                const bool remote = orvanta::IsRemoteItem(cur); // cur may be removed just below
                if (kind == ckStop && AContext.AutoRemoveStop)
                    pl->Remove(cur);
                const TScheduleCmdRes res = remote ? orvanta::ExecRemoteItemCmd(cmd, -1) : AContext.ExecCmd(cmd, -1);
                if (!res.ErrMsg.isEmpty())
                    report(AContext, res.ErrMsg, 0);
                // Stop and fade-out stop playback, and commands that return no file go on. A
                // returned file that is not a playlist, or any file on pass 1, is played as AFN.
                if (kind == ckStop || kind == ckFadeOut)
                    return 1;
                if (!CommandKindReturnsFile(kind))
                    return 2;
                AFN = res.StrRes;
                if (!IsM3UFile(AFN) || pass == 1)
                    return 0;
                if (!pl->CurrentTrack())
                    return 1;
                continue; // the second pass expands the returned playlist in place of the command item
            }
        }
        if (circular)
            return 2;
    }
    return 0;
}
