#pragma once

// The zone-2/3 and "Additional" menus and tab-bar events of the main window, routed to the work-zone
// handler, with the profile save they ask for. Main thread only.

#include <functional>

class IZoneHandler;

enum class TZoneCommand {
    AddTab,       // AArg: the tab kind
    Rename,
    Delete,
    ResetBgColor,
    SetBgColor,
    ResetFontColor,
    SetFontColor,
    GridResize,
    OneCartAtTime, // AArg: 1 on, 0 off
    Load,
    Save,
    HotKeyModifier // AArg: 0 off, 1 Ctrl, 3 Shift
};

struct TZoneRouteHooks
{
    std::function<void()> RequestProfileAutoSave;
    std::function<void()> ClosePrelisten;
};

// Does nothing without a handler.
void RouteZoneCommand(IZoneHandler *AHandler, int AZone, TZoneCommand ACommand, int AArg,
                      const TZoneRouteHooks &AHooks);
void RouteZoneTabMove(IZoneHandler *AHandler, int AZone, int AFrom, int ATo, const TZoneRouteHooks &AHooks);
