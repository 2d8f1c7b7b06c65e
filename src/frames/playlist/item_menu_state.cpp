/*
 * Derives the enabled and visible flags of the playlist view's item menu from facts about the
 * focused row. ItemMenuFacts reads the row from the playlist, and ItemMenuState turns the facts
 * into the state. The caller fills in the queue, player and track-list facts between the two
 * calls.
 */
#include "frames/playlist/item_menu_state.h"

#include "audio/playlist/playlist.h"
#include "core/items/ov_filetypes.h"
#include "core/items/ov_specialitems.h"

namespace orvanta::playlistview {

namespace {

// Audio files and the pseudo items that play as sound can be pre-listened; video, playlist files, commands
// and pauses cannot.
bool prelistenable(const QString &N)
{
    if (!IsNonFileItem(N))
        return IsExtInList(orvanta::itemExtension(N), AudioExtensions()) && !IsVideoFile(N);
    return IsTrackListItem(N) || IsURL(N) || IsLineIn(N) || IsTTSItem(N) || IsDTMFItem(N) || IsTeaserItem(N)
           || IsSayTimeItem(N);
}

} // namespace

TItemMenuState ItemMenuState(const TItemMenuFacts &F, const TItemMenuState &APrevious)
{
    TItemMenuState s;
    // These two are carried over so that, with no focused row, they keep their last value; every
    // other flag starts from its default.
    s.ExpandVisible = APrevious.ExpandVisible;
    s.QueueRemoveVisible = APrevious.QueueRemoveVisible;
    s.StartTimeVisible = !F.PlayerOnThisList;
    s.StartTimeEnabled = F.Focused;
    const QString &N = F.FN;
    const bool pseudo = IsNonFileItem(N);
    const bool trackList = IsTrackListItem(N);
    const bool fileItem = !pseudo && F.Playable;
    if (F.Focused) {
        s.ExpandVisible = IsM3UFile(N);
        s.CueBenchEnabled = fileItem || trackList;
        s.ConvertEnabled = !pseudo;
        s.PrelistenEnabled = F.Playable && prelistenable(N);
        // Segue needs one item after the focused one and Segue3 needs two: focused on the last of
        // ten rows, ItemsAfter is 0 and both stay off.
        s.SegueEnabled = fileItem && F.ItemsAfter >= 1;
        s.Segue3Enabled = fileItem && F.ItemsAfter >= 2;
        s.RemoveCrossfadeVisible = F.SelectedCount > 1 || F.HasOverrides;
        s.QueueAddEnabled = F.Playable;
        s.QueueRemoveVisible = F.InQueue;
    }
    s.OpenLocationEnabled = F.Focused && (!pseudo || trackList);
    s.RatingEnabled = F.Focused && (!pseudo || (trackList && F.TrackListSelected));
    s.FileTypeEnabled = s.RatingEnabled;
    s.QueueRemoveEnabled = F.Focused;
    s.MoveUnderEnabled = F.Focused;
    s.RenameEnabled = F.Focused;
    return s;
}

TItemMenuFacts ItemMenuFacts(const TPlaylist &APlaylist, int AFocused, int ASelectedCount)
{
    TItemMenuFacts f;
    f.SelectedCount = ASelectedCount;
    const TPlaylistItem *it = AFocused >= 0 && AFocused < APlaylist.Count() ? APlaylist.GetPlaylistItem(AFocused) : nullptr;
    // For an out-of-range row only the selection count is set, so the menu state treats it as
    // having no focused row.
    if (!it)
        return f;
    f.Focused = true;
    f.FN = it->FN;
    f.Playable = it->Playable();
    f.ItemsAfter = APlaylist.Count() - 1 - AFocused;
    f.HasOverrides = it->FadeIn >= 0 || it->FadeOut >= 0 || it->CueIn >= 0 || it->CueOut >= 0 || it->Mix >= 0
                     || it->Level != 0;
    return f;
}

} // namespace orvanta::playlistview
