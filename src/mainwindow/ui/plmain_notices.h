#pragma once

// What the main window's own parts tell its stages, posted to the window (core/util/mz_notice.h).

namespace orvanta {

// The profile's load has ended: the interface follows the profile, once the load's own events have run.
struct TAfterProfileLoad
{
};
// The left panel was resized: the control panel below keeps its room.
struct TLeftPanelResized
{
};
// The program starts locked: the login comes once the window is up.
struct TRequireLogin
{
};

} // namespace orvanta
