#pragma once

// When each item command of the playlist view's menu may be used, from the focused item and the selection.
// Window-free: the view gathers the facts, applies the state to its actions when the menu opens.

#include <QString>

class TPlaylist;

namespace orvanta::playlistview {

struct TItemMenuFacts
{
    bool Focused = false;
    QString FN;                     // the focused item's name
    bool Playable = false;          // the focused item can be played
    bool TrackListSelected = false; // a track-list item whose source already has a track picked
    int ItemsAfter = 0;             // items after the focused one
    int SelectedCount = 0;
    bool HasOverrides = false; // a crossfade override on the focused item
    bool InQueue = false;      // the focused item waits in the play queue
    bool PlayerOnThisList = false; // the player plays this list and is expected to go on
};

struct TItemMenuState
{
    bool StartTimeVisible = true, StartTimeEnabled = false;
    bool ExpandVisible = false;
    bool CueBenchEnabled = false, ConvertEnabled = false, PrelistenEnabled = false;
    bool SegueEnabled = false, Segue3Enabled = false;
    bool RemoveCrossfadeVisible = false;
    bool QueueAddEnabled = false, QueueRemoveVisible = false, QueueRemoveEnabled = false;
    bool OpenLocationEnabled = false, RatingEnabled = false, FileTypeEnabled = false;
    bool MoveUnderEnabled = false, RenameEnabled = false;

    bool operator==(const TItemMenuState &) const = default;
};

// The menu's state from the facts. Without a focused row the visibilities of "Expand playlist" and
// "Remove from playback queue" stay as they were in APrevious.
TItemMenuState ItemMenuState(const TItemMenuFacts &AFacts, const TItemMenuState &APrevious);

// The facts of the playlist's row AFocused (-1: none); the queue and player facts are left to the caller.
TItemMenuFacts ItemMenuFacts(const TPlaylist &APlaylist, int AFocused, int ASelectedCount);

} // namespace orvanta::playlistview
