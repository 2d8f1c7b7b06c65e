#pragma once

// The main playlist's part of ending an event by its end-DTMF sequence: the run of items carrying the
// sequence that is playing is skipped, and every item carrying it is deleted. Main thread only.

#include <QString>

#include <functional>

class TPlaylist;

struct TDtmfExitResult
{
    bool Skipped = false;  // the playing run was marked played
    bool Started = false;  // the first item after the run was started
    int Deleted = 0;
    // The event log gets "Event ended by DTMF [..]".
    bool Logged() const { return Skipped || Deleted > 0; }
    // The next-track command is due: the run reached the list's end.
    bool NeedNextTrack() const { return Deleted > 0 && Skipped && !Started; }
};

// ADtmf is compared without regard to case. APlayCurrent starts the playlist's (new) current track. Nothing
// changes when the playlist has no current track.
TDtmfExitResult ProcessDtmfExitOn(TPlaylist &APlaylist, const QString &ADtmf, const std::function<void()> &APlayCurrent);
