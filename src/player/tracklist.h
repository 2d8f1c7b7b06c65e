#pragma once

// The program's one track-list source, reached by every player, the scheduler and the views through its
// abstract base. The track-list unit creates it at start-up and frees it at shutdown.

#include "core/items/basetype.h"
#include "core/util/mz_wndmsg.h"

extern TTrackListBase *MainTrackList;

namespace orvanta {
// Posted by GetNextTrackThrd to its receiver when the selection has ended; the choice is then read with
// TrackSelected and GetNextTrack.
constexpr int WM_TRACKLIST_SELECTED = WM_APP + 0xD6;
} // namespace orvanta
