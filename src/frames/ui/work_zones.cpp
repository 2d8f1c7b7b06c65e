/*
 * Keeps one TZoneView per work zone, indexed 0 to 2 and tied to the profile's Zone2, Zone3 and
 * ZoneD tab lists, cart panel sets and saved tab indexes. SetZone creates a zone's view, and
 * RebuildZones, LoadZonesState and SaveZonesState walk the zones that exist. UpdateTabVars picks
 * the current zone that the Cmd methods act on. The cart commands act on the cart panel of the tab
 * the zone's model names, and do nothing when there is none. Without a profile every lookup
 * returns null.
 */
#include "frames/ui/work_zones.h"

#include "controls/mz_page_control.h"
#include "controls/qv_smart_tabs.h"
#include "core/settings/com_playlisttab.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_utils_msgbox.h"
#include "frames/ui/cart_wall_files.h"
#include "frames/ui/frm_resizecart.h"
#include "frames/ui/zone_view.h"
#include "player/cart/cart_panel.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// The profile field holding a zone's saved tab index; null without a profile or for an index
// outside 0 to 2.
int *zoneTabIndex(int AZone)
{
    if (!Profile)
        return nullptr;
    switch (AZone) {
    case 0: return &Profile->Zone2TabIndex;
    case 1: return &Profile->Zone3TabIndex;
    case 2: return &Profile->ZoneDTabIndex;
    default: return nullptr;
    }
}

} // namespace

TZoneHandler::TZoneHandler() = default;
TZoneHandler::~TZoneHandler() = default;

TPlaylistTabs *TZoneHandler::ZoneTabs(int AZone)
{
    if (!Profile)
        return nullptr;
    switch (AZone) {
    case 0: return Profile->Zone2Tabs;
    case 1: return Profile->Zone3Tabs;
    case 2: return Profile->ZoneDTabs;
    default: return nullptr;
    }
}

TCartPanelSet *TZoneHandler::ZoneCartSet(int AZone)
{
    if (!Profile)
        return nullptr;
    switch (AZone) {
    case 0: return Profile->CartPanelSetZ2;
    case 1: return Profile->CartPanelSetZ3;
    case 2: return Profile->CartPanelSetZD;
    default: return nullptr;
    }
}

void TZoneHandler::SetZone(int AZone, TqvSmartTabs *AStrip, TMzPageControl2 *APages, QWidget *ADialogParent)
{
    if (AZone < 0 || AZone > 2 || !AStrip || !APages)
        return;
    // A second call for the same zone replaces its view; the tab list is looked up through the
    // profile on each call, so the view always sees the profile's current list.
    FZones[std::size_t(AZone)] =
        std::make_unique<TZoneView>(AStrip, APages, [AZone] { return ZoneTabs(AZone); }, ADialogParent);
    FParents[std::size_t(AZone)] = ADialogParent;
    // Zones 0 and 1 keep the statistics period; zone 2 does not.
    FZones[std::size_t(AZone)]->KeepsStatsPeriod = AZone != 2;
}

void TZoneHandler::RemoveZone(int AZone)
{
    if (AZone >= 0 && AZone <= 2)
        FZones[std::size_t(AZone)].reset();
}

TZoneView *TZoneHandler::Zone(int AZone) const
{
    return AZone >= 0 && AZone <= 2 ? FZones[std::size_t(AZone)].get() : nullptr;
}

TZoneView *TZoneHandler::current() const
{
    return Zone(FCurrent);
}

QWidget *TZoneHandler::dialogParent() const
{
    return FParents[std::size_t(FCurrent)];
}

void TZoneHandler::RebuildZones()
{
    for (int z = 0; z < 3; ++z) {
        TZoneView *zone = Zone(z);
        if (!zone)
            continue;
        // The model is rebuilt first, so the caption and page counts below are current.
        zone->Model().Rebuild();
        const int *saved = zoneTabIndex(z);
        // The saved index is used only when it names both a caption and a page; a saved 5 with 4
        // tabs shows tab 0.
        zone->ShowPage(saved && *saved >= 0 && *saved < zone->CaptionCount() && *saved < zone->PageCount()
                           ? *saved
                           : 0);
    }
}

void TZoneHandler::LoadZonesState()
{
    for (int z = 0; z < 3; ++z)
        if (TZoneView *zone = Zone(z))
            zone->LoadState(ZoneCartSet(z));
}

void TZoneHandler::SaveZonesState()
{
    for (int z = 0; z < 3; ++z) {
        TZoneView *zone = Zone(z);
        if (!zone)
            continue;
        zone->SaveState(ZoneCartSet(z));
        if (int *saved = zoneTabIndex(z))
            *saved = zone->Pages()->ActivePageIndex();
    }
}

void TZoneHandler::UpdateTabVars(int AZone)
{
    // An out-of-range zone leaves the current zone unchanged.
    if (AZone >= 0 && AZone <= 2)
        FCurrent = AZone;
}

void TZoneHandler::CmdAddTab(int ATabType)
{
    // OnTabAdded fires only when the model reports that a tab was added.
    if (TZoneView *zone = current(); zone && zone->Model().CmdAddTab(ATabType) && OnTabAdded)
        OnTabAdded();
}

void TZoneHandler::CmdRename()
{
    if (TZoneView *zone = current())
        zone->Model().CmdRename();
}

void TZoneHandler::CmdDelete()
{
    if (TZoneView *zone = current())
        zone->Model().CmdDelete();
}

void TZoneHandler::CmdResetBgColor()
{
    // false targets the background colour and true the font colour, here and in the three commands
    // below.
    if (TZoneView *zone = current())
        zone->Model().CmdResetColor(false);
}

void TZoneHandler::CmdSetBgColor()
{
    if (TZoneView *zone = current())
        zone->Model().CmdSetColor(false);
}

void TZoneHandler::CmdResetFontColor()
{
    if (TZoneView *zone = current())
        zone->Model().CmdResetColor(true);
}

void TZoneHandler::CmdSetFontColor()
{
    if (TZoneView *zone = current())
        zone->Model().CmdSetColor(true);
}

TCartPanel *TZoneHandler::ActedCartPanel() const
{
    TZoneView *zone = current();
    // No current zone, or an index below 0 for the acted cart tab, gives null, so the cart
    // commands then do nothing.
    const int idx = zone ? zone->Model().ActedCartTab() : -1;
    return idx >= 0 ? zone->CartPanel(idx) : nullptr;
}

void TZoneHandler::CmdGridResize()
{
    if (TCartPanel *cp = ActedCartPanel())
        ChangeCartGridSize(cp);
}

void TZoneHandler::CmdOneCartAtTime(bool AOn)
{
    if (TCartPanel *cp = ActedCartPanel())
        cp->OneAtATime = AOn;
}

void TZoneHandler::CmdHotKeyModifier(int AModifier)
{
    if (TCartPanel *cp = ActedCartPanel())
        cp->SetHotKeyBase(AModifier);
}

void TZoneHandler::CmdLoad()
{
    if (TCartPanel *cp = ActedCartPanel())
        orvanta::AskLoadCartWall(dialogParent(), *cp);
}

void TZoneHandler::CmdSave()
{
    if (TCartPanel *cp = ActedCartPanel())
        orvanta::AskSaveCartWall(dialogParent(), *cp);
}

void TZoneHandler::MoveTab(int AZone, int AFrom, int ATo)
{
    // An unknown zone is ignored.
    if (TZoneView *zone = Zone(AZone))
        zone->Model().MoveTab(AFrom, ATo);
}
