#pragma once

// The frames of the work-zone tab kinds that other areas build (web, queue, notes, aux player, search,
// scheduler, explorer, statistics, requests), declared below them and registered by their owners. A kind
// with nothing registered gets an empty page and keeps its tab record as it was. Main thread only.

#include <functional>

class QWidget;
class TPlaylistTab;

namespace orvanta {

struct TZoneTabFrameKind
{
    // Creates the frame of ATab filling APage (the page's first child) and returns it. AFromProfile: the
    // page is rebuilt from the profile (false: the user just added the tab).
    std::function<QWidget *(QWidget *APage, TPlaylistTab *ATab, bool AFromProfile)> Create;
    // Copy the frame's view state into its tab record before the profile is written, and back after the
    // profile was read. Either may be empty.
    std::function<void(QWidget *AFrame, TPlaylistTab *ATab)> Save;
    std::function<void(QWidget *AFrame, TPlaylistTab *ATab)> Load;
};

// A record without Create removes the kind. Kinds outside the tab-kind list are ignored.
void RegisterZoneTabKind(int AKind, TZoneTabFrameKind AFuncs);
// nullptr when nothing is registered for the kind.
const TZoneTabFrameKind *ZoneTabKind(int AKind);

} // namespace orvanta
