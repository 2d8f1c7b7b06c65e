#pragma once

// Expected start times of a playlist view's items: from the player while it plays the list, from a time
// the operator fixed on an item, or every second from now (continuous mode); and the time the start-time
// dialog proposes and returns. Main thread only.

#include "core/util/mz_datetime.h"

class TPlaylist;

namespace orvanta::playlistview {

// After a rebuild and after track information was loaded.
void UpdateStartTimes(TPlaylist &APlaylist);
// One tick of the continuous mode: from AFromRow (-1: the first item) at the current time, unless the
// player plays or pauses this list.
void ContinuousStartTimes(TPlaylist &APlaylist, int AFromRow);
// Fixes ATime on row ARow (the fixed times of the other items go) and computes the times from it; a row
// outside the list only clears the fixed times.
void FixStartTime(TPlaylist &APlaylist, int ARow, TDateTime ATime);

// The last time confirmed in the start-time dialog during this run (0: none yet).
TDateTime LastStartTime();
// What the dialog shows first: the last confirmed time, or the next full hour after ANow (00:00 of the
// same day during hour 23).
TDateTime ProposedStartTime(TDateTime ANow);
// The dialog's result for a confirmed time of day: midnight becomes 2 ms past it (0 means cancelled); it
// becomes the last confirmed time.
TDateTime ConfirmStartTime(TDateTime APicked);

} // namespace orvanta::playlistview
