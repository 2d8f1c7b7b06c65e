#pragma once

// The add-tab menu of a work zone, shared by the main window's zones and the "Additional" window: every tab
// kind but the playlist, the web browser last after a separator. Main thread only.

#include <array>
#include <functional>

class QMenu;

// The items' object names, in menu order: AUX player, cart wall, search, scheduler, file explorer, notepad,
// statistics, song requests, playback queue, web browser.
using TZoneAddMenuNames = std::array<const char *, 10>;

// Fills AMenu; each item carries its kind as data and calls AOnAdd with it.
void FillZoneAddMenu(QMenu *AMenu, const TZoneAddMenuNames &ANames, const std::function<void(int AKind)> &AOnAdd);
