#pragma once

// The tab commands of work zones 2 and 3 and of the "Additional" window, carried out by the work-zone
// frames; the main window only routes its menus and tab-bar events here. Main thread only.

class IZoneHandler
{
public:
    virtual ~IZoneHandler();
    // Points the commands at zone AZone: 0 zone 2, 1 zone 3, 2 the "Additional" window.
    virtual void UpdateTabVars(int AZone) = 0;
    // The commands act on the zone's acted-on tab (its bar's RightClickTabIdx).
    virtual void CmdAddTab(int ATabType) = 0;
    virtual void CmdRename() = 0;
    virtual void CmdDelete() = 0;
    virtual void CmdResetBgColor() = 0;
    virtual void CmdSetBgColor() = 0;
    virtual void CmdResetFontColor() = 0;
    virtual void CmdSetFontColor() = 0;
    virtual void CmdGridResize() = 0;
    virtual void CmdOneCartAtTime(bool AOn) = 0;
    virtual void CmdLoad() = 0;
    virtual void CmdSave() = 0;
    virtual void CmdHotKeyModifier(int AModifier) = 0;
    // The zone's tab bar moved a caption from AFrom to ATo: its tab and page follow.
    virtual void MoveTab(int AZone, int AFrom, int ATo) = 0;
};

namespace orvanta {
// nullptr until the work-zone frames exist; not owned.
IZoneHandler *ZoneHandler();
void SetZoneHandler(IZoneHandler *AHandler);
} // namespace orvanta
