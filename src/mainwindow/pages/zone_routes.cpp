/*
 * Forwards a zone menu command or a tab move to the work-zone handler. The handler is first
 * pointed at the zone's tabs, then runs the command. Commands that change the saved layout, and
 * every tab move, ask for a delayed profile save through the optional hooks. The layout-changing
 * commands are adding, renaming and deleting a tab and resizing the grid.
 */
#include "mainwindow/pages/zone_routes.h"

#include "services/frames/zone_handler.h"

namespace {

// Both hooks are optional; an empty one is skipped.
void callHook(const std::function<void()> &AHook)
{
    if (AHook)
        AHook();
}

} // namespace

void RouteZoneCommand(IZoneHandler *AHandler, int AZone, TZoneCommand ACommand, int AArg,
                      const TZoneRouteHooks &AHooks)
{
    if (!AHandler)
        return;
    // The Cmd calls take no zone argument, so the handler's tab state for AZone is loaded before
    // any of them.
    AHandler->UpdateTabVars(AZone);
    bool save = false;
    switch (ACommand) {
    case TZoneCommand::AddTab:
        AHandler->CmdAddTab(AArg);
        save = true;
        break;
    case TZoneCommand::Rename:
        AHandler->CmdRename();
        save = true;
        break;
    case TZoneCommand::Delete:
        // The pre-listen window is closed before the handler deletes the tab.
        callHook(AHooks.ClosePrelisten);
        AHandler->CmdDelete();
        save = true;
        break;
    case TZoneCommand::ResetBgColor:
        AHandler->CmdResetBgColor();
        break;
    case TZoneCommand::SetBgColor:
        AHandler->CmdSetBgColor();
        break;
    case TZoneCommand::ResetFontColor:
        AHandler->CmdResetFontColor();
        break;
    case TZoneCommand::SetFontColor:
        AHandler->CmdSetFontColor();
        break;
    case TZoneCommand::GridResize:
        AHandler->CmdGridResize();
        save = true;
        break;
    case TZoneCommand::OneCartAtTime:
        AHandler->CmdOneCartAtTime(AArg != 0);
        break;
    case TZoneCommand::Load:
        AHandler->CmdLoad();
        break;
    case TZoneCommand::Save:
        AHandler->CmdSave();
        break;
    case TZoneCommand::HotKeyModifier:
        AHandler->CmdHotKeyModifier(AArg);
        break;
    }
    // Colour, one-cart, load, save and hot-key commands leave save false, so they request no
    // profile save here.
    if (save)
        callHook(AHooks.RequestProfileAutoSave);
}

void RouteZoneTabMove(IZoneHandler *AHandler, int AZone, int AFrom, int ATo, const TZoneRouteHooks &AHooks)
{
    if (!AHandler)
        return;
    AHandler->MoveTab(AZone, AFrom, ATo);
    callHook(AHooks.RequestProfileAutoSave);
}
